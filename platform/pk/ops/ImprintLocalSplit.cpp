// The general-fuse splitter run on only the faces near the imprinted edges, the rest of the body passed
// by, and the split shape brought back into the store with what the imprint added.
#include "pk/ops/ImprintSteps.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_set>

KIVU_OCCT_HEADERS_BEGIN
#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BndLib_Add3dCurve.hxx>
#include <Bnd_Box.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Precision.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops::imprinting {

namespace {

// The splitter's road through only some faces of a sheet or solid: the faces of the body in `map`
// whose boxes meet a tool edge's box (and which that edge does not surely keep away from,
// SurelyApartInPlane) are split alone, as a shell of their own in the body's order and
// orientation, and the body's shape is put together again with each of them replaced by its pieces
// in the order the splitter gives them. A face whose box misses every tool edge is left unsplit by the
// splitter on the whole body too, and so is every edge and vertex of it; the shape made here is the
// one the whole body's split gives. False, with `out` untouched, where that cannot be made sure of:
// the body is not one shell or one solid of one shell, every face takes part anyway, or the split
// changed an edge or vertex that a face left out also uses (then that face would have to be split
// too). Throws what OCCT throws; `fired` is set when the budget ran out.
bool SplitSomeFaces(const bridge::ShapeMap& map, const std::vector<TopoDS_Edge>& edges, double fuzzy,
                    TopoDS_Shape& out, opencascade::handle<BRepTools_History>& history, bool& fired) {
  if (!ImprintLocalSplits()) return false;
  TopoDS_Shape shell = map.shape;
  if (shell.ShapeType() == TopAbs_SOLID) {
    TopoDS_Iterator it(shell);
    if (!it.More()) return false;
    const TopoDS_Shape first = it.Value();
    it.Next();
    if (it.More() || first.ShapeType() != TopAbs_SHELL) return false;
    shell = first;
  }
  if (shell.ShapeType() != TopAbs_SHELL) return false;
  // Boxes grown by the largest tolerance of their vertices besides their own, and by the fuzzy
  // value: wider than the splitter's, which only ever meets shapes within their tolerances.
  auto grown_box = [&](const TopoDS_Shape& sh) {
    Bnd_Box box;
    BRepBndLib::Add(sh, box, false);
    box.SetGap(box.GetGap() + BRep_Tool::MaxTolerance(sh, TopAbs_VERTEX) + fuzzy + Precision::Confusion());
    return box;
  };
  std::vector<Bnd_Box> tool_boxes;
  for (const TopoDS_Edge& e : edges) tool_boxes.push_back(grown_box(e));
  // The box of each edge's curve and the largest tolerance of its vertices, made once for the two
  // faces that share the edge. A face on a plane has the union of its edges' curve boxes for its box,
  // grown by its own tolerance (as BRepBndLib makes it), and an edge without a polygon of its own that
  // same curve box; other faces and edges are boxed by BRepBndLib itself.
  struct EdgeBox {
    Bnd_Box curve;
    double vertex_tolerance = 0.0;
  };
  NCollection_DataMap<TopoDS_Shape, EdgeBox, TopTools_ShapeMapHasher> edge_boxes_made;
  auto edge_box = [&](const TopoDS_Edge& e) -> const EdgeBox& {
    if (const EdgeBox* made = edge_boxes_made.Seek(e)) return *made;
    EdgeBox b;
    BndLib_Add3dCurve::Add(BRepAdaptor_Curve(e), BRep_Tool::Tolerance(e), b.curve);
    // BRep_Tool::MaxTolerance's value, from the edge's vertices at hand rather than an explorer's
    // walk: every face of the body has its box made on every call.
    for (TopoDS_Iterator vi(e, false, false); vi.More(); vi.Next())
      b.vertex_tolerance = std::max(b.vertex_tolerance, BRep_Tool::Tolerance(TopoDS::Vertex(vi.Value())));
    return *edge_boxes_made.Bound(e, b);
  };
  auto grown_edge_box = [&](const TopoDS_Edge& e) {
    TopLoc_Location loc;
    if (!BRep_Tool::Polygon3D(e, loc).IsNull() || !BRep_Tool::IsGeometric(e)) return grown_box(e);
    const EdgeBox& b = edge_box(e);
    Bnd_Box box = b.curve;
    box.SetGap(box.GetGap() + b.vertex_tolerance + fuzzy + Precision::Confusion());
    return box;
  };
  // A face's box from its edges' when it lies on a plane and holds nothing but wires of edges (its
  // vertices then are its edges'), else BRepBndLib's.
  auto grown_face_box = [&](const TopoDS_Face& f) {
    TopLoc_Location loc;
    const opencascade::handle<Geom_Surface> surface = BRep_Tool::Surface(f, loc);
    if (surface.IsNull() || GeomAdaptor_Surface(surface).GetType() != GeomAbs_Plane) return grown_box(f);
    Bnd_Box box;
    double vertex_tolerance = 0.0;
    bool any = false;
    for (TopoDS_Iterator wi(f); wi.More(); wi.Next()) {
      if (wi.Value().ShapeType() != TopAbs_WIRE) return grown_box(f);
      for (TopoDS_Iterator ei(wi.Value()); ei.More(); ei.Next()) {
        if (ei.Value().ShapeType() != TopAbs_EDGE) return grown_box(f);
        const EdgeBox& b = edge_box(TopoDS::Edge(ei.Value()));
        box.Add(b.curve);
        vertex_tolerance = std::max(vertex_tolerance, b.vertex_tolerance);
        any = true;
      }
    }
    if (!any) return grown_box(f);
    box.Enlarge(BRep_Tool::Tolerance(f));
    box.SetGap(box.GetGap() + vertex_tolerance + fuzzy + Precision::Confusion());
    return box;
  };
  // The faces of the shell in order, each with whether it takes part.
  std::vector<std::pair<TopoDS_Shape, bool>> faces;
  TopoDS_Shell part;
  BRep_Builder bb;
  bb.MakeShell(part);
  int taking_part = 0;
  std::vector<size_t> apart;  // the tool edges known to lie apart from the face at hand
  for (TopoDS_Iterator it(shell); it.More(); it.Next()) {
    const TopoDS_Shape& f = it.Value();
    if (f.ShapeType() != TopAbs_FACE) return false;
    const Bnd_Box box = grown_face_box(TopoDS::Face(f));
    bool meets = false;
    std::optional<std::vector<Bnd_Box>> edge_boxes;  // the face's, made when first needed
    apart.clear();
    auto outside = [&](const TopoDS_Shape& vertex) {
      for (size_t j : apart)
        for (TopoDS_Iterator vi(edges[j], false, false); vi.More(); vi.Next())
          if (vi.Value().IsSame(vertex)) return true;
      return false;
    };
    for (size_t k = 0; k < edges.size() && !meets; ++k) {
      if (box.IsOut(tool_boxes[k])) {
        apart.push_back(k);
        continue;
      }
      if (!edge_boxes) {
        edge_boxes.emplace();
        for (TopExp_Explorer ex(f, TopAbs_EDGE); ex.More(); ex.Next())
          edge_boxes->push_back(grown_edge_box(TopoDS::Edge(ex.Current())));
      }
      meets = !SurelyApartInPlane(TopoDS::Face(f), *edge_boxes, edges[k], tool_boxes[k], outside);
      if (!meets) apart.push_back(k);
    }
    faces.emplace_back(f, meets);
    if (meets) {
      bb.Add(part, f);
      ++taking_part;
    }
  }
  if (taking_part == 0 || taking_part == static_cast<int>(faces.size())) return false;
  std::shared_ptr<Splitter> splitter;
  if (!BuildSplitter(part, edges, fuzzy, splitter)) {
    fired = true;
    return false;
  }
  if (!splitter->IsDone() || splitter->HasErrors()) return false;
  const opencascade::handle<BRepTools_History> h = splitter->History();
  // Edges and vertices of the faces left out must come through unchanged: the few the split changed
  // are looked for among them.
  TopTools_MapOfShape changed;
  std::unordered_set<const TopoDS_TShape*> changed_tshapes;
  for (const TopAbs_ShapeEnum type : {TopAbs_EDGE, TopAbs_VERTEX})
    for (TopExp_Explorer ex(part, type); ex.More(); ex.Next())
      if (h->IsRemoved(ex.Current()) || !h->Modified(ex.Current()).IsEmpty()) {
        changed.Add(ex.Current());
        changed_tshapes.insert(ex.Current().TShape().get());
      }
  if (!changed.IsEmpty())
    for (const auto& [f, meets] : faces)
      if (!meets && HoldsAny(f, changed, changed_tshapes)) return false;
  // The pieces of each face taking part, in the order and orientation of the split shell.
  TopTools_DataMapOfShapeInteger origin;
  std::vector<std::vector<TopoDS_Shape>> pieces(faces.size());
  for (size_t i = 0; i < faces.size(); ++i) {
    if (!faces[i].second) continue;
    const TopoDS_Shape& f = faces[i].first;
    if (h->IsRemoved(f)) return false;
    const TopTools_ListOfShape& images = h->Modified(f);
    if (images.IsEmpty()) origin.Bind(f, static_cast<int>(i));
    for (TopTools_ListOfShape::Iterator m(images); m.More(); m.Next()) origin.Bind(m.Value(), static_cast<int>(i));
  }
  for (TopExp_Explorer ex(splitter->Shape(), TopAbs_FACE); ex.More(); ex.Next()) {
    const int* i = origin.Seek(ex.Current());
    if (!i) return false;
    pieces[static_cast<size_t>(*i)].push_back(ex.Current());
  }
  TopoDS_Shell whole;
  bb.MakeShell(whole);
  for (size_t i = 0; i < faces.size(); ++i) {
    if (!faces[i].second) {
      bb.Add(whole, faces[i].first);
      continue;
    }
    if (pieces[i].empty()) return false;
    for (const TopoDS_Shape& p : pieces[i]) bb.Add(whole, p);
  }
  whole.Closed(BRep_Tool::IsClosed(whole));
  TopoDS_Shape body = whole;
  if (map.shape.ShapeType() == TopAbs_SOLID) {
    TopoDS_Solid solid;
    bb.MakeSolid(solid);
    bb.Add(solid, whole);
    body = solid;
  }
  // As the splitter hands back a split argument: in a compound of its own.
  TopoDS_Compound c;
  bb.MakeCompound(c);
  bb.Add(c, body);
  out = c;
  history = h;
  ++g_local_splits;
  return true;
}
}  // namespace

// Brings the result of an imprint on the body (converted as `map`; `history` from its shapes to the
// result's) back into the store, with what it added.
PK_ERROR_code_t BringBack(const char* fn, Tag body, const bridge::ShapeMap& map, const TopoDS_Shape& result,
                          BRepTools_History* history, Added& added) {
  store::Session& s = store::TheSession();
  const store::Body* b0 = s.Get<store::Body>(body);
  const std::unordered_set<Tag> edges_before(b0->edges.begin(), b0->edges.end()),
      faces_before(b0->faces.begin(), b0->faces.end()), vertices_before(b0->vertices.begin(), b0->vertices.end());
  try {
    bridge::FromShapeOptions o;
    o.replace = body;
    o.old_map = &map;
    o.history = history;
    o.merge_faces = false;
    Tag out = 0;
    const bridge::Status st = bridge::ShapeToBody(s, result, o, out);
    if (!st.ok()) return Fail(fn, st.code, body, st.message.c_str());
  } catch (const Standard_Failure& e) {
    return Fail(fn, PK_ERROR_operation_failed, body, e.GetMessageString());
  }
  // The new edges, vertices and faces, and the old faces that hold a new edge (those of the fins in
  // the new edges' rings), each in the body's order.
  const store::Body* b1 = s.Get<store::Body>(body);
  std::unordered_set<Tag> holding;
  for (Tag e : b1->edges) {
    if (edges_before.count(e)) continue;
    added.edges.push_back(e);
    for (Tag fin : store::EdgeFins(s, e))
      if (const store::Fin* f = s.Get<store::Fin>(fin))
        if (const store::Loop* l = s.Get<store::Loop>(f->loop)) holding.insert(l->face);
  }
  for (Tag f : b1->faces)
    if (!faces_before.count(f) || holding.count(f)) added.faces.push_back(f);
  for (Tag v : b1->vertices)
    if (!vertices_before.count(v)) added.vertices.push_back(v);
  for (Tag f : added.faces)
    if (!faces_before.count(f)) added.pieces.push_back(f);
  return PK_ERROR_no_errors;
}

// Edges imprinted on the body (converted as `map`) by the general-fuse splitter: the faces they lie
// on are split, and where they close a loop on a face the face is split into the part inside and the
// rest. Ends of edges within `fuzzy` of each other or of an edge of the face meet there (0: the
// shapes' own tolerances). Where it can (SplitSomeFaces), the splitter works only on the faces near
// the edges; otherwise on the whole body.
PK_ERROR_code_t ImprintEdges(const char* fn, Tag body, const bridge::ShapeMap& map, const std::vector<TopoDS_Edge>& edges,
                             double fuzzy, Added& added) {
  TopoDS_Shape result;
  opencascade::handle<BRepTools_History> h;
  try {
    bool fired = false;
    if (!SplitSomeFaces(map, edges, fuzzy, result, h, fired)) {
      if (fired) return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
      std::shared_ptr<Splitter> splitter;
      if (!BuildSplitter(map.shape, edges, fuzzy, splitter))
        return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
      if (!splitter->IsDone() || splitter->HasErrors()) return Fail(fn, PK_ERROR_operation_failed, body, "the curve could not be imprinted");
      h = splitter->History();
      result = splitter->Shape();
    }
  } catch (const Standard_Failure& e) {
    return Fail(fn, PK_ERROR_operation_failed, body, e.GetMessageString());
  }
  return BringBack(fn, body, map, result, h.get(), added);
}

// A curve imprinted on the body by the general-fuse splitter: faces the curve lies on are split.
PK_ERROR_code_t ImprintEdge(const char* fn, Tag body, const TopoDS_Edge& edge, Added& added) {
  bridge::ShapeMap map;
  const bridge::Status st = bridge::BodyToShape(store::TheSession(), body, map);
  if (!st.ok()) return Fail(fn, st.code, body, st.message.c_str());
  return ImprintEdges(fn, body, map, {edge}, 0.0, added);
}

void HandOutResult(const Added& target, const Added& tool, PK_imprint_r_t* r) {
  if (!r) return;
  HandOut(target.edges, &r->n_target_edges, &r->target_edges);
  HandOut(tool.edges, &r->n_tool_edges, &r->tool_edges);
  HandOut(target.faces, &r->n_target_faces, &r->target_faces);
  HandOut(tool.faces, &r->n_tool_faces, &r->tool_faces);
}

}  // namespace kivu::pk::ops::imprinting
