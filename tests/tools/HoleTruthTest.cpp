// The holes of real parts against a truth measured from their geometry with OCCT, apart from the
// recognizers: every bore (a concave cylinder closed round its axis, in one face or in pieces) of a
// real export is a hole segment of the recognition with its radius, its axis and, where the bore is
// one run square at both ends, its depth; and every cylindrical hole segment recognized lies on a
// concave cylinder that covers more than half a turn (a bore, or one that breaks out into a
// neighbouring feature). The truth of each part is written to the process's scratch folder.
#include <gtest/gtest.h>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Static.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Cylinder.hxx>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "recognize/RecognizeCommand.h"
#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

// A bore as the geometry gives it, in metres.
struct Bore {
    gp_Ax1 axis;
    double radius = 0;
    double from = 0, to = 0;  // the extent along the axis
    double sweep = 0;         // the angle its faces cover together
    bool squareEnds = true;   // every boundary edge a circle square to the axis or a line along it
    bool oneRun = true;       // every face spans the whole extent (pieces round the axis, not along it)
    int faces = 0;
    bool Closed() const { return sweep >= 2 * M_PI - 1e-6; }
    bool DepthKnown() const { return squareEnds && oneRun; }
    double Depth() const { return to - from; }
};

double Param(const gp_Ax1& axis, const gp_Pnt& p) { return gp_Vec(axis.Location(), p).Dot(gp_Vec(axis.Direction())); }

double DistanceToLine(const gp_Ax1& axis, const gp_Pnt& p) {
    const gp_Vec v(axis.Location(), p);
    return v.Crossed(gp_Vec(axis.Direction())).Magnitude();
}

// The length unit OCCT's reader gives its shapes in, in metres.
double ReaderUnit() {
    const char* unit = Interface_Static::CVal("xstep.cascade.unit");
    const std::string u = unit ? unit : "MM";
    if (u == "M") return 1.0;
    if (u == "CM") return 0.01;
    if (u == "INCH") return 0.0254;
    return 0.001;
}

// The bores of a shape: its concave cylinder faces grouped by axis line, radius and overlapping extent.
std::vector<Bore> Bores(const TopoDS_Shape& shape, double unit) {
    const double tol = 1e-6;
    std::vector<Bore> bores;
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(shape, TopAbs_FACE, faces);
    for (int i = 1; i <= faces.Extent(); ++i) {
        const TopoDS_Face& face = TopoDS::Face(faces(i));
        BRepAdaptor_Surface s(face);
        if (s.GetType() != GeomAbs_Cylinder) continue;
        const gp_Cylinder cyl = s.Cylinder();
        // Concave when the face's normal points at the axis.
        const double u = 0.5 * (s.FirstUParameter() + s.LastUParameter());
        const double v = 0.5 * (s.FirstVParameter() + s.LastVParameter());
        gp_Pnt p;
        gp_Vec du, dv;
        s.D1(u, v, p, du, dv);
        gp_Vec n = du.Crossed(dv);
        if (face.Orientation() == TopAbs_REVERSED) n.Reverse();
        const gp_Ax1 axis(gp_Pnt(cyl.Location().XYZ() * unit), cyl.Axis().Direction());
        const gp_Pnt pm(p.XYZ() * unit);
        const gp_Pnt foot = axis.Location().Translated(gp_Vec(axis.Direction()) * Param(axis, pm));
        if (n.Dot(gp_Vec(pm, foot)) <= 0) continue;
        double from = 1e300, to = -1e300;
        bool square = true;
        for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
            if (BRep_Tool::Degenerated(edge)) continue;
            BRepAdaptor_Curve c(edge);
            for (double t : {c.FirstParameter(), 0.5 * (c.FirstParameter() + c.LastParameter()), c.LastParameter()}) {
                const double a = Param(axis, gp_Pnt(c.Value(t).XYZ() * unit));
                from = std::min(from, a);
                to = std::max(to, a);
            }
            if (c.GetType() == GeomAbs_Circle)
                square = square && c.Circle().Axis().Direction().IsParallel(axis.Direction(), 1e-9);
            else if (c.GetType() == GeomAbs_Line)
                square = square && c.Line().Direction().IsParallel(axis.Direction(), 1e-9);
            else
                square = false;
        }
        const double radius = cyl.Radius() * unit;
        const double sweep = s.LastUParameter() - s.FirstUParameter();
        auto same = [&](const Bore& b) {
            return std::fabs(b.radius - radius) < tol && b.axis.Direction().IsParallel(axis.Direction(), 1e-9) &&
                   DistanceToLine(b.axis, axis.Location()) < tol;
        };
        auto it = std::find_if(bores.begin(), bores.end(), [&](const Bore& b) {
            if (!same(b)) return false;
            const double f = Param(b.axis, axis.Location().Translated(gp_Vec(axis.Direction()) * from));
            const double t = Param(b.axis, axis.Location().Translated(gp_Vec(axis.Direction()) * to));
            return std::max(std::min(f, t), b.from) <= std::min(std::max(f, t), b.to) + tol;
        });
        if (it != bores.end()) {
            const double f = Param(it->axis, axis.Location().Translated(gp_Vec(axis.Direction()) * from));
            const double t = Param(it->axis, axis.Location().Translated(gp_Vec(axis.Direction()) * to));
            const bool sameRun = std::fabs(std::min(f, t) - it->from) < tol && std::fabs(std::max(f, t) - it->to) < tol;
            it->oneRun = it->oneRun && sameRun;
            it->from = std::min(it->from, std::min(f, t));
            it->to = std::max(it->to, std::max(f, t));
            it->sweep += sweep;
            it->squareEnds = it->squareEnds && square;
            ++it->faces;
        } else {
            Bore b;
            b.axis = axis;
            b.radius = radius;
            b.from = from;
            b.to = to;
            b.sweep = sweep;
            b.squareEnds = square;
            b.faces = 1;
            bores.push_back(b);
        }
    }
    // Concave cylinders of half a turn or less are arcs (slot ends, rounded corners, letters), not holes.
    bores.erase(std::remove_if(bores.begin(), bores.end(), [](const Bore& b) { return b.sweep <= M_PI + 1e-6; }),
                bores.end());
    return bores;
}

// A cylindrical hole segment of the recognition.
struct Segment {
    gp_Ax1 axis;
    double radius = 0, depth = 0;
};

std::vector<Segment> RecognizedSegments(const kivu::recognize::Outcome& outcome) {
    std::vector<Segment> out;
    for (const auto& part : outcome.parts)
        for (const auto& f : part.features) {
            if (f.cls != "CMfgHoleFeature" || f.display != "Hole" || !f.axis) continue;
            double radius = 0, depth = 0, e1 = -1, e2 = -2, cone = 1;
            for (const auto& [name, value] : f.parameters) {
                if (name == "Radius") radius = value;
                if (name == "Depth") depth = value;
                if (name == "End1Radius") e1 = value;
                if (name == "End2Radius") e2 = value;
                if (name == "ConeHalfAngle") cone = value;
            }
            if (cone != 0 || std::fabs(e1 - e2) > 1e-9 || radius <= 0) continue;
            const auto& a = *f.axis;
            out.push_back({gp_Ax1(gp_Pnt(a.point[0], a.point[1], a.point[2]), gp_Dir(a.direction[0], a.direction[1], a.direction[2])),
                           radius, depth});
        }
    return out;
}

bool Matches(const Bore& b, const Segment& s) {
    return std::fabs(b.radius - s.radius) < 1e-6 && b.axis.Direction().IsParallel(s.axis.Direction(), 1e-6) &&
           DistanceToLine(b.axis, s.axis.Location()) < 1e-6;
}

bool MatchesWithDepth(const Bore& b, const Segment& s) {
    return Matches(b, s) && (!b.DepthKnown() || std::fabs(b.Depth() - s.depth) < 1e-6);
}

std::string Describe(const Bore& b) {
    char line[256];
    const gp_Pnt& p = b.axis.Location();
    const gp_Dir& d = b.axis.Direction();
    std::snprintf(line, sizeof line, "%s r %.6g depth %.6g%s axis (%.6g %.6g %.6g) along (%.4g %.4g %.4g), %d face(s), %.0f degrees",
                  b.Closed() ? "bore" : "open bore", b.radius, b.Depth(), b.DepthKnown() ? "" : " (not one run square at its ends)",
                  p.X(), p.Y(), p.Z(), d.X(), d.Y(), d.Z(), b.faces, b.sweep * 180 / M_PI);
    return line;
}

std::string Describe(const Segment& s) {
    char line[256];
    const gp_Pnt& p = s.axis.Location();
    const gp_Dir& d = s.axis.Direction();
    std::snprintf(line, sizeof line, "hole segment r %.6g depth %.6g axis (%.6g %.6g %.6g) along (%.4g %.4g %.4g)", s.radius,
                  s.depth, p.X(), p.Y(), p.Z(), d.X(), d.Y(), d.Z());
    return line;
}

class HoleTruth : public ::testing::TestWithParam<const char*> {};

TEST_P(HoleTruth, EveryBoreIsAHoleSegmentAndEverySegmentABore) {
    const fs::path file = fs::path(KIVU_DATA_DIR) / "step-real" / GetParam();
    ASSERT_TRUE(fs::exists(file)) << file;
    STEPControl_Reader reader;
    ASSERT_EQ(reader.ReadFile(file.string().c_str()), IFSelect_RetDone);
    reader.TransferRoots();
    const std::vector<Bore> truth = Bores(reader.OneShape(), ReaderUnit());
    ASSERT_FALSE(truth.empty()) << "no concave cylinder of more than half a turn in " << file;

    kivu::recognize::Request request;
    request.file = file.string();
    request.families = {"holes", "compound-holes"};
    request.familiesGiven = true;
    const kivu::recognize::Outcome outcome = kivu::recognize::Recognize(request);
    ASSERT_EQ(outcome.status, 0) << outcome.message;
    const std::vector<Segment> found = RecognizedSegments(outcome);

    std::ofstream report(fs::path(kivu::test::ProcessTempDir()) / (file.stem().string() + "-bores.txt"));
    for (const Bore& b : truth) {
        report << Describe(b) << "\n";
        if (!b.Closed()) continue;
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const Segment& s) { return MatchesWithDepth(b, s); }))
            << "not recognized: " << Describe(b);
    }
    // The truth itself is not empty: every one of these parts has drilled holes.
    EXPECT_GT(std::count_if(truth.begin(), truth.end(), [](const Bore& b) { return b.Closed(); }), 0) << "no bore in " << file;
    for (const Segment& s : found)
        EXPECT_TRUE(std::any_of(truth.begin(), truth.end(), [&](const Bore& b) { return Matches(b, s); }))
            << "no such bore: " << Describe(s);
}

// The NIST test parts, a SolidWorks board and plate, and the Creo hinge of seven bodies.
INSTANTIATE_TEST_SUITE_P(RealParts, HoleTruth,
                         ::testing::Values("nist_ctc_01_asme1_rd.stp", "nist_ctc_03_asme1_ap242-e2.stp",
                                           "nist_ftc_06_asme1_rd.stp", "nist_ftc_09_asme1_rd.stp",
                                           "odri-body_structure_top_master_board.STEP", "trimesh-base_interface_AP214.STEP",
                                           "framework-13_5_hinge_R_assy.stp"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = fs::path(info.param).stem().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
