// The closed pockets of real parts against a truth measured from their geometry with OCCT, apart from
// the recognizers. A closed pocket, as the geometry gives it: a planar floor whose outer loop is bordered
// all round by walls that stand square on it (planes square to the floor, cylinders along its normal)
// and rise from it, every wall ending at one height above the floor, and not all of them one cylinder (a
// flat-bottomed hole). Every such floor must be a face of a recognized pocket or slot whose depth is
// that height, and the walls must be faces of that feature too. The truth of each part is written to
// the process's scratch folder.
#include <gtest/gtest.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"
#include "recognize/RecognizeCommand.h"

namespace {

namespace fs = std::filesystem;

constexpr double kTol = 1e-6;  // metres, and the sine of an angle for squareness

// A closed pocket as the geometry gives it: its floor and walls by their positions in the body's face
// list, its depth in metres.
struct Pocket {
    int floor = -1;
    std::vector<int> walls;
    double depth = 0;
    gp_Dir normal;
};

// The outward normal of a planar face.
gp_Dir OutwardNormal(const TopoDS_Face& face, const gp_Pln& plane) {
    gp_Dir n = plane.Axis().Direction();
    if (!plane.Direct()) n.Reverse();
    if (face.Orientation() == TopAbs_REVERSED) n.Reverse();
    return n;
}

// Heights above the floor's plane along its outward normal of a face's vertices and edge midpoints.
// `level` says whether every edge of the face that keeps one height keeps that of the floor or the
// top: a wall with a step in its outline (an edge part-way up) is not the wall of one pocket.
void HeightRange(const TopoDS_Face& face, const gp_Pnt& origin, const gp_Dir& n, double& low, double& high, bool& level) {
    low = 1e300;
    high = -1e300;
    std::vector<double> flat;  // the heights of the edges that keep one height
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
        const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
        if (BRep_Tool::Degenerated(edge)) continue;
        double a = 0, b = 0;
        const Handle(Geom_Curve) c = BRep_Tool::Curve(edge, a, b);
        if (c.IsNull()) continue;
        double lo = 1e300, hi = -1e300;
        for (double t : {a, 0.25 * (3 * a + b), 0.5 * (a + b), 0.25 * (a + 3 * b), b}) {
            const double h = gp_Vec(origin, c->Value(t)).Dot(gp_Vec(n));
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
        if (hi - lo < kTol) flat.push_back(0.5 * (lo + hi));
        low = std::min(low, lo);
        high = std::max(high, hi);
    }
    level = std::all_of(flat.begin(), flat.end(),
                        [&](double h) { return std::fabs(h - low) < kTol || std::fabs(h - high) < kTol; });
}

// A wall stands square on the floor: a plane whose normal is square to the floor's, or a cylinder
// whose axis is along it.
bool StandsSquare(const TopoDS_Face& face, const gp_Dir& n, bool& cylinder, gp_Ax1& axis, double& radius) {
    BRepAdaptor_Surface s(face, false);
    cylinder = false;
    if (s.GetType() == GeomAbs_Plane) return std::fabs(s.Plane().Axis().Direction().Dot(n)) < kTol;
    if (s.GetType() == GeomAbs_Cylinder) {
        cylinder = true;
        axis = s.Cylinder().Axis();
        radius = s.Cylinder().Radius();
        return axis.Direction().IsParallel(n, kTol);
    }
    return false;
}

// The closed pockets of a body, its faces given in the body's order.
std::vector<Pocket> ClosedPockets(const std::vector<TopoDS_Face>& faces, const TopoDS_Shape& body) {
    std::map<const TopoDS_TShape*, int> indexOf;
    for (size_t i = 0; i < faces.size(); ++i) indexOf[faces[i].TShape().get()] = static_cast<int>(i);
    TopTools_IndexedDataMapOfShapeListOfShape edgeFaces;
    TopExp::MapShapesAndAncestors(body, TopAbs_EDGE, TopAbs_FACE, edgeFaces);
    std::vector<Pocket> pockets;
    for (size_t i = 0; i < faces.size(); ++i) {
        const TopoDS_Face& floor = faces[i];
        BRepAdaptor_Surface s(floor, false);
        if (s.GetType() != GeomAbs_Plane) continue;
        const gp_Pln plane = s.Plane();
        const gp_Dir n = OutwardNormal(floor, plane);
        const gp_Pnt origin = plane.Location();
        const TopoDS_Wire outer = BRepTools::OuterWire(floor);
        if (outer.IsNull()) continue;
        Pocket pocket;
        pocket.floor = static_cast<int>(i);
        pocket.normal = n;
        bool closed = true, allOneCylinder = true, first = true;
        gp_Ax1 cylinderAxis;
        double cylinderRadius = 0, top = 0;
        std::set<int> walls;
        for (TopExp_Explorer e(outer, TopAbs_EDGE); e.More() && closed; e.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
            if (BRep_Tool::Degenerated(edge)) continue;
            const int at = edgeFaces.FindIndex(edge);
            if (at == 0) {
                closed = false;
                break;
            }
            int wall = -1;
            for (const TopoDS_Shape& f : edgeFaces(at)) {
                const auto it = indexOf.find(f.TShape().get());
                if (it != indexOf.end() && it->second != pocket.floor) wall = it->second;
            }
            if (wall < 0) {
                closed = false;
                break;
            }
            if (!walls.insert(wall).second) continue;
            const TopoDS_Face& w = faces[static_cast<size_t>(wall)];
            bool cylinder = false;
            gp_Ax1 axis;
            double radius = 0;
            double low = 0, high = 0;
            bool level = true;
            HeightRange(w, origin, n, low, high, level);
            // Square, rising from the floor and no lower than it, without a step.
            if (!StandsSquare(w, n, cylinder, axis, radius) || !level || low < -kTol || high < kTol) {
                closed = false;
                break;
            }
            if (first) top = high;
            else if (std::fabs(high - top) > kTol) closed = false;
            if (!cylinder) allOneCylinder = false;
            else if (first) {
                cylinderAxis = axis;
                cylinderRadius = radius;
            } else if (std::fabs(radius - cylinderRadius) > kTol ||
                       gp_Vec(cylinderAxis.Location(), axis.Location()).Crossed(gp_Vec(n)).Magnitude() > kTol) {
                allOneCylinder = false;
            }
            first = false;
        }
        if (!closed || walls.empty() || allOneCylinder) continue;
        pocket.walls.assign(walls.begin(), walls.end());
        pocket.depth = top;
        pockets.push_back(pocket);
    }
    return pockets;
}

std::string Describe(const Pocket& p) {
    char line[256];
    std::snprintf(line, sizeof line, "closed pocket: floor face %d, %zu walls, depth %.9g, normal (%.4g %.4g %.4g)", p.floor,
                  p.walls.size(), p.depth, p.normal.X(), p.normal.Y(), p.normal.Z());
    return line;
}

bool IsPocketOrSlot(const kivu::recognize::FeatureRecord& f) {
    return f.cls == "CMfgPocketFeature" || f.cls == "CMfgSlotFeature";
}

double DepthOf(const kivu::recognize::FeatureRecord& f) {
    for (const auto& [name, value] : f.parameters)
        if (name == "MaxDepth" || name == "Depth") return value;
    return f.milling ? f.milling->depth : -1;
}

bool HasFace(const kivu::recognize::FeatureRecord& f, int index) {
    return std::any_of(f.faces.begin(), f.faces.end(), [&](const auto& r) { return r.index == index; });
}

// The faces of every body of a file, in the order of the body's face list, as OCCT faces, and each body
// whole.
struct BodyFaces {
    std::vector<TopoDS_Face> faces;
    TopoDS_Shape shape;
};

std::vector<BodyFaces> ReadBodies(const std::string& file) {
    std::vector<BodyFaces> out;
    std::vector<PK_PART_t> parts;
    const kivu::pk::PartFileStatus st = kivu::pk::ReceivePartFile(file, &parts);
    EXPECT_FALSE(parts.empty()) << st.message;
    for (PK_BODY_t body : kivu::pk::BodiesOfParts(parts)) {
        int n = 0;
        PK_FACE_t* faces = nullptr;
        PK_BODY_ask_faces(body, &n, &faces);
        // The command recognizes the bodies that have faces, and only those.
        if (n == 0) continue;
        kivu::pk::bridge::ShapeMap map;
        BodyFaces b;
        if (!kivu::pk::bridge::BodyToShape(kivu::pk::store::TheSession(), body, map).ok()) {
            ADD_FAILURE() << "body " << body << " of " << file << " cannot be made an OCCT shape";
            PK_MEMORY_free(faces);
            out.push_back(b);
            continue;
        }
        b.shape = map.shape;
        for (int i = 0; i < n; ++i) b.faces.push_back(TopoDS::Face(map.ShapeOf(faces[i])));
        PK_MEMORY_free(faces);
        out.push_back(b);
    }
    if (!parts.empty()) PK_ENTITY_delete(static_cast<int>(parts.size()), parts.data());
    return out;
}

class PocketTruth : public ::testing::TestWithParam<const char*> {};

TEST_P(PocketTruth, EveryClosedPocketIsAPocketOrSlotOfItsDepth) {
    const fs::path file = fs::path(KIVU_DATA_DIR) / "step-real" / GetParam();
    ASSERT_TRUE(fs::exists(file)) << file;
    const std::vector<BodyFaces> bodies = ReadBodies(file.string());

    kivu::recognize::Request request;
    request.file = file.string();
    request.families = {"pockets"};
    request.familiesGiven = true;
    const kivu::recognize::Outcome outcome = kivu::recognize::Recognize(request);
    ASSERT_EQ(outcome.status, 0) << outcome.message;
    ASSERT_EQ(outcome.parts.size(), bodies.size());

    std::ofstream report(fs::path(kivu::test::ProcessTempDir()) / (file.stem().string() + "-pockets.txt"));
    size_t total = 0;
    for (size_t b = 0; b < bodies.size(); ++b) {
        ASSERT_EQ(static_cast<size_t>(outcome.parts[b].faces), bodies[b].faces.size());
        const std::vector<Pocket> truth = ClosedPockets(bodies[b].faces, bodies[b].shape);
        total += truth.size();
        for (const Pocket& p : truth) {
            report << "body " << b << ": " << Describe(p) << "\n";
            const auto& features = outcome.parts[b].features;
            const auto it = std::find_if(features.begin(), features.end(),
                                         [&](const auto& f) { return IsPocketOrSlot(f) && HasFace(f, p.floor); });
            if (it == features.end()) {
                ADD_FAILURE() << "body " << b << ": not a floor of a pocket or slot: " << Describe(p);
                continue;
            }
            EXPECT_NEAR(DepthOf(*it), p.depth, kTol) << "body " << b << ": feature " << it->id << ": " << Describe(p);
            for (int w : p.walls)
                EXPECT_TRUE(HasFace(*it, w)) << "body " << b << ": wall face " << w << " not in feature " << it->id << ": "
                                             << Describe(p);
        }
    }
    // The truth itself is not empty: every one of these parts has closed pockets.
    EXPECT_GT(total, 0u) << "no closed pocket in " << file;
}

// The NIST test parts, a SolidWorks board, an Onshape arm and four machined panels, all with closed
// pockets.
INSTANTIATE_TEST_SUITE_P(RealParts, PocketTruth,
                         ::testing::Values("nist_ctc_01_asme1_rd.stp", "nist_ftc_06_asme1_rd.stp", "nist_ftc_09_asme1_rd.stp",
                                           "odri-body_structure_top_master_board.STEP", "soarm-Upper_arm_SO101.step",
                                           "um2-1232-left-panel.STEP", "um2-1234-bottom-panel.STEP", "um3-1944-bottom-panel.STEP",
                                           "um3-1946-front-panel.step"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = fs::path(info.param).stem().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
