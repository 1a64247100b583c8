// The split of a plane face along curves in its plane: the steps in order
// (PlanarFaceSplitSteps.h), the split handed back as the splitter hands it, and the comparison of two
// splits by what they made of each face.
#include "pk/ops/PlanarFaceSplit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "pk/ops/Budget.h"
#include "pk/ops/PlanarFaceSplitSteps.h"

#include <BRepGProp.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Line.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Circ.hxx>
#include <gp_Lin.hxx>

namespace kivu::pk::ops {

namespace planar_split {

// The steps pass their results on through the object's members, so the order is fixed:
// LeaveOutCopies fills copy_of_, which the cutting steps read, and ClusterPoints needs the points
// the cuts recorded. ReadCurves appends to curves_ without clearing it, so a Split is run once.
// When `unchanged` is set, the return is true with `out` and `history` not written, and the caller
// must supply the result.
bool Split::Run(const TopoDS_Face& face_in, const std::vector<TopoDS_Edge>& edges, TopoDS_Shape& out,
                BRepTools_History& history) {
    // The face is read FORWARD because a TopoDS_Iterator composes the parent's orientation into
    // its children: a reversed face would flip each edge's forward_in_face. MakeFaces still gets
    // the face as given.
    if (!ReadCurves(TopoDS::Face(face_in.Oriented(TopAbs_FORWARD)), edges) || !LeaveOutCopies() || !CutWhereCurvesMeet() ||
        !ClusterPoints() || !PlaceVertices() || !CutPieces() || !TakeCoincidentPiecesOnce() ||
        !KeepPiecesInside() || !DropLoosePieces())
        return false;
    // Nothing imprinted bounds a face: the face stays as it was.
    if (unchanged)
        return true;
    // Relies on degree_ as DropLoosePieces left it. Where the imprinted piece at a cut was
    // dropped, the vertex is back to degree 2 and the two target pieces become one again; where
    // one kept piece ends, it has degree 3 and the cut stays.
    JoinTargetPieces();
    if (!LinkHalves() || !TraceCycles() || !NestCycles())
        return false;
    // The shapes: vertices, then the pieces' edges on their curves, then the faces.
    if (!MakeVertexShapes())
        return false;
    // No step can refuse from here on, so the history is first written once the split is certain
    // to succeed.
    MakeEdgeShapes(history);
    MakeFaces(face_in, out, history);
    return true;
}


std::atomic<long> g_made{0};

// Per target face: its pieces' count, areas, edges and their total length.
struct FaceSummary {
    int faces = 0, edges = 0;
    std::vector<double> areas;
    double length = 0.0;
};

// A removed face gives an empty summary with no faces, while a face without images stands for
// itself as its one piece.
FaceSummary Summarize(const TopoDS_Shape& face, const BRepTools_History& h) {
    FaceSummary s;
    std::vector<TopoDS_Shape> pieces;
    if (h.IsRemoved(face))
        return s;
    const TopTools_ListOfShape& images = h.Modified(face);
    if (images.IsEmpty())
        pieces.push_back(face);
    else
        for (TopTools_ListOfShape::Iterator it(images); it.More(); it.Next())
            pieces.push_back(it.Value());
    // The map tells shapes apart by IsSame, which ignores orientation, so an edge shared by two
    // neighbouring pieces counts once in both the edge count and the length.
    TopTools_IndexedMapOfShape edges;
    for (const TopoDS_Shape& p : pieces) {
        ++s.faces;
        GProp_GProps g;
        BRepGProp::SurfaceProperties(p, g);
        s.areas.push_back(std::abs(g.Mass()));
        for (TopExp_Explorer ex(p, TopAbs_EDGE); ex.More(); ex.Next())
            edges.Add(ex.Current());
    }
    // Vertices that only split an edge on one curve (two edges of one line or circle meet there and
    // nothing else) are merged away in the store: each takes one edge off the count.
    std::map<const TopoDS_TShape*, std::vector<int>> at_vertex;
    for (int k = 1; k <= edges.Extent(); ++k) {
        GProp_GProps g;
        BRepGProp::LinearProperties(edges(k), g);
        s.length += g.Mass();
        // A closed edge shows its one vertex twice, forward and reversed. This set enters the edge
        // once there, so a lone full circle gives its vertex a list of one and is not merged.
        TopTools_MapOfShape vs;
        for (TopExp_Explorer ex(edges(k), TopAbs_VERTEX); ex.More(); ex.Next())
            if (vs.Add(ex.Current()))
                at_vertex[ex.Current().TShape().get()].push_back(k);
    }
    // Returns 1 for a line, 2 for a circle and 0 for anything else, setting only the matching
    // output. The curve comes without the edge's location, which is applied here so that carriers
    // compare in one space.
    auto carrier = [](const TopoDS_Shape& e, gp_Lin& lin, gp_Circ& circ) -> int {
        double f = 0.0, l = 0.0;
        TopLoc_Location loc;
        Handle(Geom_Curve) c = BRep_Tool::Curve(TopoDS::Edge(e), loc, f, l);
        if (c.IsNull())
            return 0;
        while (c->DynamicType() == STANDARD_TYPE(Geom_TrimmedCurve))
            c = Handle(Geom_TrimmedCurve)::DownCast(c)->BasisCurve();
        if (c->DynamicType() == STANDARD_TYPE(Geom_Line)) {
            lin = Handle(Geom_Line)::DownCast(c)->Lin().Transformed(loc.Transformation());
            return 1;
        }
        if (c->DynamicType() == STANDARD_TYPE(Geom_Circle)) {
            circ = Handle(Geom_Circle)::DownCast(c)->Circ().Transformed(loc.Transformation());
            return 2;
        }
        return 0;
    };
    int merged = 0;
    for (const auto& [v, list] : at_vertex) {
        // A segment split at one point has two edges there and counts as one after merging; a
        // third edge ending at that point makes the list three long, and both halves count.
        if (list.size() != 2 || list[0] == list[1])
            continue;
        gp_Lin l0, l1;
        gp_Circ c0, c1;
        const int k0 = carrier(edges(list[0]), l0, c0), k1 = carrier(edges(list[1]), l1, c1);
        if (k0 == 0 || k0 != k1)
            continue;
        const bool one =
            k0 == 1
                ? l0.Direction().IsParallel(l1.Direction(), 1e-9) && l0.Distance(l1.Location()) < 1e-6
                : c0.Location().Distance(c1.Location()) < 1e-6 && std::abs(c0.Radius() - c1.Radius()) < 1e-6;
        if (one)
            ++merged;
    }
    s.edges = edges.Extent() - merged;
    // Sorted so that two splits listing the same pieces in different orders still compare area by
    // area.
    std::sort(s.areas.begin(), s.areas.end());
    return s;
}

} // namespace planar_split

bool PlanarFaceSplit(const TopoDS_Shape& body, const std::vector<TopoDS_Edge>& edges, TopoDS_Shape& out,
                     opencascade::handle<BRepTools_History>& history, std::string* why) {
    using namespace planar_split;
    auto refuse = [&](const char* reason) {
        if (why)
            *why = reason;
        return false;
    };
    if (edges.empty())
        return refuse("no edges");
    if (body.ShapeType() != TopAbs_SHELL)
        return refuse("not a shell");
    TopoDS_Iterator it(body);
    if (!it.More() || it.Value().ShapeType() != TopAbs_FACE)
        return refuse("not a shell of faces");
    const TopoDS_Face face = TopoDS::Face(it.Value());
    it.Next();
    if (it.More())
        return refuse("more than one face");
    // The split polls the budget in its longer loops, and running out comes back as an ordinary
    // refusal.
    OperationBudget budget("planar face split");
    Split split(kSmallestTolerance, budget);
    opencascade::handle<BRepTools_History> h = new BRepTools_History;
    TopoDS_Shape result;
    if (!split.Run(face, edges, result, *h))
        return refuse(split.why.c_str());
    // Run left the result null and the history empty here; an empty history reads as every face
    // being its own image.
    if (split.unchanged) {
        // As the splitter hands back a split argument: in a compound of its own.
        BRep_Builder bb;
        TopoDS_Compound c;
        bb.MakeCompound(c);
        bb.Add(c, body);
        result = c;
    }
    // The outputs are assigned only after the last possible refusal.
    out = result;
    history = h;
    // Unchanged faces count as made too.
    ++g_made;
    return true;
}

std::string CompareFaceSplits(const TopoDS_Shape& body, const BRepTools_History& ha,
                              const BRepTools_History& hb) {
    using namespace planar_split;
    std::string diff;
    int index = 0;
    for (TopExp_Explorer ex(body, TopAbs_FACE); ex.More(); ex.Next(), ++index) {
        const FaceSummary x = Summarize(ex.Current(), ha), y = Summarize(ex.Current(), hb);
        // The allowance is relative above 1 and absolute below it: a length of 250 may differ by
        // 2.5e-4, one of 0.01 by 1e-6.
        bool same = x.faces == y.faces && x.edges == y.edges &&
                    std::abs(x.length - y.length) <= 1e-6 * std::max(1.0, x.length);
        // Equal face counts mean equally long area lists, as Summarize adds one area per face, so
        // y.areas[k] is in range whenever `same` holds.
        for (size_t k = 0; same && k < x.areas.size(); ++k)
            same = std::abs(x.areas[k] - y.areas[k]) <= 1e-6 * std::max(1.0, x.areas[k]);
        if (same)
            continue;
        char buf[200];
        std::snprintf(buf, sizeof buf,
                      "face %d: %d faces, %d edges, length %.9g against %d faces, %d edges, length %.9g;",
                      index, x.faces, x.edges, x.length, y.faces, y.edges, y.length);
        diff += buf;
        // Areas are never negative, so -1 marks a missing piece: 2 and 3 against a single 5 print
        // as " 2/5 3/-1".
        for (size_t k = 0; k < std::max(x.areas.size(), y.areas.size()); ++k) {
            std::snprintf(buf, sizeof buf, " %.6g/%.6g", k < x.areas.size() ? x.areas[k] : -1.0,
                          k < y.areas.size() ? y.areas[k] : -1.0);
            diff += buf;
        }
        diff += "\n";
    }
    return diff;
}

// PlanarFaceSplit does not consult this switch itself; callers choosing between the two roads
// must.
bool& PlanarFaceSplits() {
    static bool on = true;
    return on;
}

bool& PlanarFaceSplitVerify() {
    // The environment is read once, at the first call; later changes go through the returned
    // reference. An unset or empty variable or exactly "0" means off, so "false" turns it on.
    static bool verify = [] {
        const char* v = std::getenv("KIVU_PLANAR_SPLIT_VERIFY");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return verify;
}

long PlanarFaceSplitsMade() {
    return planar_split::g_made.load();
}

} // namespace kivu::pk::ops
