// The planar side faces in the profile: the images of points and faces in the half plane, the
// curves fitted through them and along coedges, and the canvas with the images of a part's flats
// as holes, from which the angular sections start.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>
#include <gp_Pln.hxx>

#include "KernelFixtures.h"
#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "TurnedFixtures.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"
#include "turning/generator/TqvTurnProfileGenerator.h"

namespace sidefaces {

int ToBody(const TopoDS_Shape& shape) {
    mdltest::StartKernel();
    namespace bridge = kivu::pk::bridge;
    kivu::pk::store::Tag body = 0;
    return bridge::ShapeToBody(kivu::pk::store::TheSession(), shape, bridge::FromShapeOptions(), body).ok()
               ? static_cast<int>(body)
               : 0;
}

TopoDS_Shape ShaftAlongZ(double radius, double length) {
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), radius, length).Shape();
}

double FaceArea(const QVBody& body) {
    const QVFace face = body.GetFirstFace();
    return face.GetTag() ? face.GetArea(0.0) : 0.0;
}

QVBody Polygon(const std::vector<QVPosition>& points) {
    mdltest::StartKernel();
    const int n = static_cast<int>(points.size());
    const std::vector<int> kinds(points.size(), 0);
    const std::vector<double> radii(points.size(), 0.0);
    const std::vector<QVPosition> centres(points.size());
    QVModelOps ops;
    return ops.MakeSheetFromProfile(n, points.data(), QVUnitVector(0, 0, 1), kinds.data(), radii.data(),
                                    centres.data());
}

// A generator prepared on a shaft about the Z axis: its frame turns Z into X through (0.01, 0, 0).
struct Prepared {
    TqvTurnProfileGenerator generator;
    Prepared() {
        const int shaft = ToBody(ShaftAlongZ(10, 20));
        EXPECT_EQ(generator.PreparePart(QVBody(shaft), QVUnitVector(0, 0, 1), QVPosition()), 1);
        turntest::DeleteBody(shaft);
    }
};

TEST(HalfPlaneImages, PointsTurnAboutTheAxisIntoTheUpperHalfOfTheProfilePlane) {
    Prepared prepared;
    struct Case {
        std::vector<QVPosition> points;
        std::vector<QVPosition> images;
    };
    const std::vector<Case> cases{
        {{QVPosition(5, 0, -2)}, {QVPosition(5, 2, 0)}},
        {{QVPosition(5, -3, 4)}, {QVPosition(5, 5, 0)}},
        // A point on the axis keeps its place.
        {{QVPosition(7, 0, 0)}, {QVPosition(7, 0, 0)}},
        // An interior point repeating the last image is dropped; the first and last stay.
        {{QVPosition(1, 1, 0), QVPosition(1, 1, 0), QVPosition(2, 1, 0)}, {QVPosition(1, 1, 0), QVPosition(2, 1, 0)}},
        {{QVPosition(1, 1, 0), QVPosition(1, 1, 0)}, {QVPosition(1, 1, 0), QVPosition(1, 1, 0)}},
    };
    for (const Case& c : cases) {
        std::vector<QVPosition> images;
        prepared.generator.RotatePointsToProfilePlane(c.points, images);
        ASSERT_EQ(images.size(), c.images.size());
        for (std::size_t i = 0; i < images.size(); ++i)
            EXPECT_LT(images[i].distance(c.images[i]), 1e-9) << i;
    }
}

TEST(FittedCurves, ThroughPointsALineAnArcThroughTheMiddleOrASpline) {
    Prepared prepared;
    EXPECT_EQ(TqvTurnProfileGenerator::ArePointsOnChord(nullptr, 0, 1e-6), 1);
    const QVPosition edge[3] = {QVPosition(0, 0, 0), QVPosition(1, 0.5, 0), QVPosition(2, 0, 0)};
    EXPECT_EQ(TqvTurnProfileGenerator::ArePointsOnChord(edge, 3, 0.5), 1);
    EXPECT_EQ(TqvTurnProfileGenerator::ArePointsOnChord(edge, 3, 0.4999), 0);

    struct Case {
        const char* name;
        std::vector<QVPosition> points;
        int kind;  // of the fitted curve: 0 line, other values a curve through the points
    };
    std::vector<QVPosition> arc, parabola;
    for (int k = 0; k <= 8; ++k) {
        const double t = std::numbers::pi * k / 8.0;
        arc.push_back(QVPosition(5 + 2 * std::cos(t), 3 + 2 * std::sin(t), 0));
        parabola.push_back(QVPosition(k, 0.1 * k * k, 0));
    }
    const std::vector<Case> cases{
        {"collinear", {QVPosition(0, 1, 0), QVPosition(1, 2, 0), QVPosition(3, 4, 0)}, 0},
        {"upper half circle", arc, 1},
        {"lower half circle", {arc.rbegin(), arc.rend()}, 1},
        {"parabola", parabola, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const int untrimmed : {0, 1}) {
            QVCurve curve = prepared.generator.FitCurveThroughPoints(c.points, untrimmed);
            ASSERT_NE(curve.GetTag(), 0);
            if (c.kind == 0) {
                EXPECT_EQ(GetCurveKind(curve), 0);
            }
            // An untrimmed line runs on without end.
            if (untrimmed == 0 || c.kind != 0) {
                EXPECT_LT(GetCurveStartPos(curve).distance(c.points.front()), 1e-7);
                EXPECT_LT(GetCurveEndPos(curve).distance(c.points.back()), 1e-7);
            }
            // Every point lies on the curve: an arc the wrong way round would miss the middle.
            for (const QVPosition& p : c.points) {
                double t = 0.0;
                EXPECT_EQ(GetCurveParamAt(curve, p, &t), 1);
                EXPECT_LT(EvalCurveAt(curve, t).distance(p), 1e-5);
            }
            DeleteCurveEntity(curve);
        }
    }
    EXPECT_FALSE(prepared.generator.FitCurveThroughPoints({QVPosition(1, 1, 0)}, 0).GetTag());
}

TEST(FittedCurves, AnArcBulgesTowardThePointOnItsSideOfTheChord) {
    mdltest::StartKernel();
    QVModelOps ops;
    const QVPosition first(0, 0, 0), middle(1, 1, 0), last(2, 0, 0);
    // About +Z from (0, 0, 0) to (2, 0, 0) the arc passes (1, -1, 0); about -Z it passes (1, 1, 0).
    QVCurve below = ops.CreateArc(QVPosition(1, 0, 0), QVUnitVector(0, 0, 1), 1.0, first, last);
    QVCurve above = ops.CreateArc(QVPosition(1, 0, 0), QVUnitVector(0, 0, -1), 1.0, first, last);
    ASSERT_NE(below.GetTag(), 0);
    ASSERT_NE(above.GetTag(), 0);
    EXPECT_EQ(TqvTurnProfileGenerator::ArcBulgesTowardPoint(first, middle, last, above), 1);
    EXPECT_EQ(TqvTurnProfileGenerator::ArcBulgesTowardPoint(first, middle, last, below), 0);
    DeleteCurveEntity(below);
    DeleteCurveEntity(above);
}

// Every coedge of a bored shaft (lines, circles, seams, in both senses): its oriented curve starts
// where the coedge starts, running its way, and the trimmed one ends where it ends.
// Every coedge of a shaft with a flat (lines, arcs and circles, in both senses): its oriented
// curve starts where the coedge starts, running its way, and the trimmed one ends where it ends.
TEST(CoEdgeCurves, RunWithTheCoEdgeAndTrimToItsEnds) {
    const TopoDS_Shape flat = BRepAlgoAPI_Cut(ShaftAlongZ(10, 20), BRepPrimAPI_MakeBox(gp_Pnt(9, -11, 5), gp_Pnt(11, 11, 15)).Shape())
                                  .Shape();
    for (const int body : {ToBody(flat), turntest::BSurfaceCopyOf(ToBody(flat))}) {
        ASSERT_NE(body, 0);
        int checked = 0;
        for (const int f : mdltest::FacesOf(body)) {
            QVTagList coedges;
            GetFaceAllLoopEdges(QVFace(f), &coedges);
            for (int i = 0; i < coedges.GetCount(); ++i) {
                const QVCoEdge coedge(coedges[i]);
                QVCurve oriented;
                EXPECT_EQ(TqvTurnProfileGenerator::OrientCurveAlongCoEdge(coedge, oriented), 1);
                ASSERT_NE(oriented.GetTag(), 0);
                double t = 0.0;
                QVUnitVector tangent(0, 0, 0);
                ASSERT_EQ(GetCurveParamAt(oriented, GetCoEdgeStartPos(coedge), &t), 1);
                EvalCurveAt(oriented, t, &tangent);
                EXPECT_EQ(parallel(QVVector(tangent), QVVector(coedge.GetStartTangent())), 1);
                // A curve that runs with the coedge already is kept as it is.
                const int tag = oriented.GetTag();
                TqvTurnProfileGenerator::OrientCurveAlongCoEdge(coedge, oriented);
                EXPECT_EQ(oriented.GetTag(), tag);
                DeleteCurveEntity(oriented);

                QVCurve trimmed;
                const int tr = TqvTurnProfileGenerator::MakeTrimmedCoEdgeCurve(coedge, trimmed);
                if (tr &&
                    !GetCoEdgeStartPos(coedge).ArePosSame(GetCoEdgeEndPos(coedge), 1e-8)) {
                    EXPECT_LT(GetCurveStartPos(trimmed).distance(GetCoEdgeStartPos(coedge)), 1e-6);
                    EXPECT_LT(GetCurveEndPos(trimmed).distance(GetCoEdgeEndPos(coedge)), 1e-6);
                    ++checked;
                }
                if (trimmed.GetTag()) DeleteCurveEntity(trimmed);
            }
        }
        EXPECT_GT(checked, 0);
        turntest::DeleteBody(body);
    }
}

// A rectangle in the plane z = 3 whose sides run slant to the axis: the images of its slant sides,
// r = sqrt(y^2 + 9), are curved, and the region they bound has the area of the face's image.
TEST(FaceImages, TheImageOfASlantFaceBoundsWhatItSweeps) {
    Prepared prepared;
    const double c = std::cos(0.5), s = std::sin(0.5);
    // The rectangle 6 along and 2 across, turned by half a radian about z, from (2, 1, 3) on.
    auto corner = [&](double u, double v) { return QVPosition(2 + u * c - v * s, 1 + u * s + v * c, 3); };
    QVBody face = Polygon({corner(0, 0), corner(6, 0), corner(6, 2), corner(0, 2)});
    ASSERT_NE(face.GetTag(), 0);
    QVBody image;
    ASSERT_EQ(prepared.generator.MakeProfilePlaneSheetOfFace(face.GetFirstFace(), image), 1);
    // The image's area: the integral over the face of dr/dy = y / sqrt(y^2 + 9).
    double expected = 0.0;
    const int n = 400;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const QVPosition p = corner(6.0 * (i + 0.5) / n, 2.0 * (j + 0.5) / n);
            expected += p.y() / std::hypot(p.y(), 3.0) * (6.0 / n) * (2.0 / n);
        }
    EXPECT_NEAR(FaceArea(image), expected, 1e-4 * expected);
    QVBox box = image.GetBox();
    EXPECT_NEAR(box.low().z(), 0.0, 1e-7);
    EXPECT_NEAR(box.high().z(), 0.0, 1e-7);
    image.DeleteBody();
    face.DeleteBody();
}

struct SideCase {
    const char* name;
    int (*make)();
    // The area of the images of the flats (their mirrors below the axis counted); < 0: no result.
    double holes;
};

void PrintTo(const SideCase& c, std::ostream* os) { *os << c.name; }

// A shaft of radius 10 and length 20 with a flat at x = 9 over z in [5, 15]: its image is the band
// from r = 9 to r = 10 over those 10 along the axis, and the mirror of it.
int Flat() {
    return ToBody(BRepAlgoAPI_Cut(ShaftAlongZ(10, 20), BRepPrimAPI_MakeBox(gp_Pnt(9, -11, 5), gp_Pnt(11, 11, 15)).Shape())
                      .Shape());
}
// A pocket 4 by 4 and 4 deep in the shaft: its floor and walls sweep nothing of their own.
int Pocket() {
    return ToBody(BRepAlgoAPI_Cut(ShaftAlongZ(10, 20), BRepPrimAPI_MakeBox(gp_Pnt(6, -2, 8), gp_Pnt(11, 2, 12)).Shape())
                      .Shape());
}
int PlainShaft() { return ToBody(ShaftAlongZ(10, 20)); }
int FlatBSurfaces() {
    const int flat = Flat();
    const int copy = turntest::BSurfaceCopyOf(flat);
    turntest::DeleteBody(flat);
    return copy;
}

class SideFaces : public ::testing::TestWithParam<SideCase> {};

TEST_P(SideFaces, TheCanvasHoldsTheImagesOfTheFlatsAsHoles) {
    const SideCase& c = GetParam();
    const int body = c.make();
    ASSERT_NE(body, 0);
    const int before = CountSessionParts();
    {
        TqvTurnProfileGenerator generator;
        generator.SetSectionSweep(1);
        ASSERT_EQ(generator.PreparePart(QVBody(body), QVUnitVector(0, 0, 1), QVPosition()), 1);
        QVBody result;
        const int made = generator.ProjectPlanarSideFaces(generator.GetPartBody(), result);
        if (c.holes < 0) {
            EXPECT_EQ(made, 0);
            EXPECT_EQ(result.GetTag(), 0);
        } else {
            ASSERT_EQ(made, 1);
            ASSERT_NE(result.GetTag(), 0);
            EXPECT_EQ(result.GetNumFaces(), 1);
            EXPECT_EQ(GetFaceNumOuterLoops(result.GetFirstFace()), 1);
            EXPECT_EQ(result.GetFirstFace().GetNumInnerLoops(), 2);
            // The canvas reaches 0.4 beyond the part's box on every side in the XY plane.
            const QVBox box = result.GetBox();
            const double canvasArea = (box.high().x() - box.low().x()) * (box.high().y() - box.low().y());
            EXPECT_NEAR(canvasArea - FaceArea(result), c.holes, 1e-6 * canvasArea);
            result.DeleteBody();
        }
    }
    // Nothing the run made is left behind.
    EXPECT_EQ(CountSessionParts(), before);
    turntest::DeleteBody(body);
}

INSTANTIATE_TEST_SUITE_P(Flats, SideFaces,
                         ::testing::Values(SideCase{"Flat", &Flat, 20.0}, SideCase{"Pocket", &Pocket, -1.0},
                                           SideCase{"PlainShaft", &PlainShaft, -1.0},
                                           SideCase{"FlatBSurfaces", &FlatBSurfaces, 20.0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The images have a share of the sweep's time: with none, no image is made and nothing is left.
TEST(SideFacesTime, WithoutTimeForTheImagesTheCanvasGetsNone) {
    const int body = Flat();
    ASSERT_NE(body, 0);
    const int before = CountSessionParts();
    {
        TqvTurnProfileGenerator generator;
        generator.SetSectionSweep(1);
        generator.SetSectionSweepSeconds(0.0);
        ASSERT_EQ(generator.PreparePart(QVBody(body), QVUnitVector(0, 0, 1), QVPosition()), 1);
        QVBody result;
        EXPECT_EQ(generator.ProjectPlanarSideFaces(generator.GetPartBody(), result), 0);
        EXPECT_EQ(result.GetTag(), 0);
    }
    EXPECT_EQ(CountSessionParts(), before);
    turntest::DeleteBody(body);
}

// A wedge whose faces meet at its edge with normals more than 170 degrees apart is folded there.
TEST(FoldedFaces, AWedgeSharperThanTenDegreesIsFolded) {
    auto wedge = [](double degrees) {
        const double h = 10.0 * std::tan(degrees * std::numbers::pi / 180.0);
        BRepBuilderAPI_MakeWire wire;
        wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0)).Edge());
        wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(10, 0, 0), gp_Pnt(10, h, 0)).Edge());
        wire.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(10, h, 0), gp_Pnt(0, 0, 0)).Edge());
        return ToBody(BRepPrimAPI_MakePrism(BRepBuilderAPI_MakeFace(wire.Wire()).Face(), gp_Vec(0, 0, 5)).Shape());
    };
    struct Case {
        double degrees;
        int folded;
    };
    for (const Case c : {Case{5.0, 1}, Case{9.0, 1}, Case{11.0, 0}, Case{45.0, 0}}) {
        for (const int body : {wedge(c.degrees), turntest::BSurfaceCopyOf(wedge(c.degrees))}) {
            ASSERT_NE(body, 0);
            EXPECT_EQ(TqvTurnProfileGenerator::HasFoldedFace(QVBody(body)), c.folded) << c.degrees;
            turntest::DeleteBody(body);
        }
    }
    const int box = ToBody(BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(1, 2, 3)).Shape());
    EXPECT_EQ(TqvTurnProfileGenerator::HasFoldedFace(QVBody(box)), 0);
    turntest::DeleteBody(box);
}

// The rebuild from the outer loop fills the sheet's holes and keeps its outline, whatever its
// edges: lines, arcs across the seam of their circle and a whole circle.
TEST(OuterLoopSheets, TheRebuiltSheetIsTheOuterLoopsRegionWithoutHoles) {
    struct Case {
        const char* name;
        TopoDS_Face face;
        double area;
    };
    gp_Pln plane(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1));
    BRepBuilderAPI_MakeFace holed(plane, -4, 4, -2, 2);
    holed.Add(TopoDS::Wire(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(1, 0, 0), gp_Dir(0, 0, -1)), 1)).Edge()).Wire()));
    const TopoDS_Face disc = BRepBuilderAPI_MakeFace(BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 3)).Edge()).Wire()).Face();
    // A half disc whose arc crosses the seam of its circle (the circle starts along +X).
    const gp_Circ circle(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 3);
    BRepBuilderAPI_MakeWire half;
    half.Add(BRepBuilderAPI_MakeEdge(circle, gp_Pnt(0, -3, 0), gp_Pnt(0, 3, 0)).Edge());
    half.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 3, 0), gp_Pnt(0, -3, 0)).Edge());
    const std::vector<Case> cases{
        {"rectangle with a round hole", holed.Face(), 32.0},
        {"disc", disc, 9.0 * std::numbers::pi},
        {"half disc across the seam", BRepBuilderAPI_MakeFace(half.Wire(), Standard_True).Face(), 4.5 * std::numbers::pi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int body = ToBody(c.face);
        ASSERT_NE(body, 0);
        const double before = FaceArea(QVBody(body));
        QVBody rebuilt = TqvTurnProfileGenerator().MakeBodyFromSheetOuterLoop(QVBody(body));
        ASSERT_NE(rebuilt.GetTag(), 0);
        EXPECT_NEAR(FaceArea(rebuilt), c.area, 1e-6 * c.area);
        EXPECT_EQ(rebuilt.GetFirstFace().GetNumInnerLoops(), 0);
        EXPECT_EQ(FaceArea(QVBody(body)), before);
        rebuilt.DeleteBody();
        turntest::DeleteBody(body);
    }
    EXPECT_EQ(TqvTurnProfileGenerator().MakeBodyFromSheetOuterLoop(QVBody()).GetTag(), 0);
}

}  // namespace sidefaces
