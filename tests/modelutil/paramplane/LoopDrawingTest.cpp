// Loops drawn in the parameter plane: co-edge sampling, polylines across a seam and through a
// pole, loop classes and the loop maps of a face.
#include <gtest/gtest.h>

#include <cmath>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "MilFixtures.h"
#include "ParamPlaneFixtures.h"
#include "modelutil/ParameterBoxSides.h"
#include "modelutil/TopologyAccessors.h"
#include "modelutil/paramplane/CoEdgeSampling.h"
#include "modelutil/paramplane/LoopPolylines.h"
#include "modelutil/paramplane/LoopUVMaps.h"
#include "pk/api/pk.h"

namespace {

constexpr double kPi = 3.141592653589793;

int Cylinder() { return mdltest::MakeCylinder(QVPosition(), QVVector(0, 0, 1), 2.0); }
int Sphere() { return mdltest::MakeSphere(QVPosition(), 2.0); }

// The cone of radius 2 at the origin opening along z; its apex is the low end of its v range.
int Cone(double& apexV) {
    const int cone = mdltest::MakeCone(QVPosition(), QVVector(0, 0, 1), 2.0, 0.3);
    PK_UVBOX_t box;
    PK_SURF_ask_uvbox(cone, &box);
    apexV = box.param[1];
    return cone;
}

QVLoop FirstLoop(int face) { return QVLoop(mdltest::LoopsOf(face).front()); }

CoEdgeUVMap Draw(const QVLoop& loop, int& loopClass) { return BuildLoopUVMap(loop, loopClass); }

}  // namespace

TEST(CoEdgeSampling, CountsFollowCurveAndFace) {
    const int annulus = uvtest::MakeAnnulusFace();
    ASSERT_NE(annulus, 0);
    const int cylinderFace = uvtest::SheetFace(Cylinder(), 0.0, 0.0, 1.0, 4.0);
    ASSERT_NE(cylinderFace, 0);
    const int circleOnPlane = uvtest::FinsOfFace(annulus)[0][0];
    const int arcOnCylinder = uvtest::FinNear(cylinderFace, 2.0 * std::cos(0.5), 2.0 * std::sin(0.5), 0.0);
    const int lineOnCylinder = uvtest::FinNear(cylinderFace, 2.0, 0.0, 2.0);
    struct Case {
        const char* what;
        int fin, mode;
        int count;
    } cases[] = {
        {"a full circle on a plane", circleOnPlane, 0, 11},
        {"a straight side in mode 1", lineOnCylinder, 1, 2},
        {"an arc on a cylinder in mode 1", arcOnCylinder, 1, 11},
        {"an arc on a cylinder, uniform", arcOnCylinder, 3, 11},
    };
    QVPositionList points;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(SampleCoEdgePoints(QVCoEdge(c.fin), &c.mode, points), c.count);
    }
    // The last sampling's points run from the co-edge's start to its end.
    EXPECT_EQ(*points.GetAtOrNull(0), QVCoEdge(arcOnCylinder).GetStartPos().Value());
    EXPECT_EQ(*points.GetAtOrNull(10), QVCoEdge(arcOnCylinder).GetEndPos().Value());
    // The planar samplers give nothing off a plane, the line sampler nothing for a curve.
    SampleCircularCoEdge(QVCoEdge(arcOnCylinder), points);
    EXPECT_EQ(points.num_entry(), 0);
    SampleLinearCoEdge(QVCoEdge(circleOnPlane), points);
    EXPECT_EQ(points.num_entry(), 0);
    // The prism's planar cap: a quarter arc turns 90 degrees, capped at 11 points.
    const miltest::Prism prism = miltest::MakeFilletedBlock();
    const int arcOnCap = uvtest::FinNear(prism.cap0, 8.0 + 2.0 * std::sqrt(0.5), 0.0, 8.0 + 2.0 * std::sqrt(0.5));
    const int zero = 0;
    EXPECT_EQ(SampleCoEdgePoints(QVCoEdge(arcOnCap), &zero, points), 11);
    // Arcs about the origin on a cap: one point per 6 degrees of turning, at least two.
    for (const auto& [degrees, count] : {std::pair<double, int>{9.0, 2}, {31.0, 6}}) {
        SCOPED_TRACE(degrees);
        const double a = degrees * kPi / 180.0;
        const miltest::Prism wedge = miltest::MakePrism(
            {miltest::Line(0, 0), miltest::Arc(10, 0, 0, 0, true), miltest::Line(10 * std::cos(a), 10 * std::sin(a))},
            4.0, true);
        const int arc = uvtest::FinNear(wedge.cap0, 10 * std::cos(a / 2), 0.0, 10 * std::sin(a / 2));
        EXPECT_EQ(SampleCoEdgePoints(QVCoEdge(arc), &zero, points), count);
    }
    // The list does not own its points: the caller frees them.
    points.ClearDeleteItems(1);
}

TEST(CoEdgeSampling, SharpTurnsRefinedOnPeriodicFaces) {
    // A B-curve that doubles back twice: each reversal, about 176 degrees within one of the eleven
    // steps, gets ceil(176 / 60) - 1 = 2 more points, on a periodic face only.
    const std::vector<std::vector<double>> zigzag{{2, 0, 0}, {2, 1, 3}, {2, 0.5, 1}, {2, 1.5, 4}};
    const int onCylinder = uvtest::MakeBCurveFin(zigzag, true);
    const int onPlane = uvtest::MakeBCurveFin(zigzag, false);
    ASSERT_TRUE(onCylinder && onPlane);
    ASSERT_GT(GetEdgeCurveKind(QVCoEdge(onCylinder).GetEdge()), 2);
    QVPositionList points;
    SampleCoEdgeUniformly(QVCoEdge(onCylinder), points);
    EXPECT_EQ(points.num_entry(), 15);
    SampleCoEdgeUniformly(QVCoEdge(onPlane), points);
    EXPECT_EQ(points.num_entry(), 11);
    points.ClearDeleteItems(1);
}

TEST(LoopPolylines, JunctionsSeamAndPole) {
    // A rectangle on a plane: four two-point polylines meeting end to start, closing on the first.
    const miltest::Prism prism = miltest::MakeBlockPrism();
    int loopClass = -1;
    const QVLoop capLoop = FirstLoop(prism.cap1);
    const CoEdgeUVMap rectangle = Draw(capLoop, loopClass);
    EXPECT_EQ(loopClass, LOOP_UV_CLOSED);
    ASSERT_EQ(rectangle.size(), 4u);
    for (const auto& entry : rectangle) {
        EXPECT_EQ(entry.second.size(), 2u);
        const UVPolyline next = GetCoEdgeUVPolyline(entry.first.GetNext(), rectangle);
        EXPECT_TRUE(AreParPositionsEqual(entry.second.back(), next.front()));
    }

    // Across a cylinder's seam: no jump of a period between consecutive points.
    const int acrossSeam = uvtest::SheetFace(Cylinder(), -1.0, 0.0, 1.0, 4.0);
    ASSERT_NE(acrossSeam, 0);
    const CoEdgeUVMap seam = Draw(FirstLoop(acrossSeam), loopClass);
    EXPECT_EQ(loopClass, LOOP_UV_CLOSED);
    for (const auto& entry : seam) {
        for (size_t i = 1; i < entry.second.size(); ++i) {
            EXPECT_LT(std::fabs(entry.second[i].u() - entry.second[i - 1].u()), kPi);
        }
    }
    EXPECT_NEAR(GetCoEdgeUVMapBox(seam).u_range().length(), 2.0, 1e-9);

    // Through a cone's apex: the side at the apex collapses, its points land on the apex's side
    // of the box, and the jump along that side becomes a gap segment.
    double apexV = 0.0;
    const int cone = Cone(apexV);
    const int throughApex = uvtest::SheetFace(cone, 0.0, apexV, 1.0, 0.0);
    ASSERT_NE(throughApex, 0);
    int pu = 0, pv = 0, side = 6;
    ClassifySurfaceDegenerateSides(QVFace(throughApex), pu, pv, side);
    EXPECT_EQ(side, 3);
    const CoEdgeUVMap apex = Draw(FirstLoop(throughApex), loopClass);
    EXPECT_EQ(loopClass, LOOP_UV_CLOSED);
    const auto gaps = apex.equal_range(QVCoEdge());
    ASSERT_EQ(std::distance(gaps.first, gaps.second), 1);
    for (const QVParPosition& p : gaps.first->second) EXPECT_NEAR(p.v(), apexV, 1e-6);
    int noPole = 6;
    CoEdgeUVMap copy = apex;
    AddPoleGapSegments(FirstLoop(throughApex), &noPole, copy);
    EXPECT_EQ(copy.size(), apex.size());
}

TEST(LoopPolylines, SteppingOffAnEndStaysOnTheCoEdge) {
    const int face = uvtest::SheetFace(Cylinder(), 0.0, 0.0, 1.0, 4.0);
    const QVCoEdge c(uvtest::FinsOfFace(face)[0][0]);
    CurveSurfaceSample first, second;
    const double zero = 0.0;
    const double f1 = StepOffCoEdgeStart(c, &zero, c.GetStartPos().Value(), first);
    EXPECT_DOUBLE_EQ(f1, 0.04);
    // From the end itself every step stays at the end: the sixth fraction is kept, clamped to 1.
    const double one = 1.0;
    const double f2 = StepOffCoEdgeStart(c, &one, second.GetPosition(), second);
    EXPECT_DOUBLE_EQ(f2, 1.0);
    const double f3 = StepOffCoEdgeEnd(c, &zero, QVPosition(), second);
    EXPECT_DOUBLE_EQ(f3, 0.0);
    int low = 0, high = 4, none = 6;
    EXPECT_DOUBLE_EQ(ShiftParamAtPole(10.0, 1.0, 6.0, &low), -5.0);
    EXPECT_DOUBLE_EQ(ShiftParamAtPole(10.0, 1.0, 6.0, &high), 7.0);
    EXPECT_DOUBLE_EQ(ShiftParamAtPole(10.0, 1.0, 6.0, &none), 10.0);
    EXPECT_DOUBLE_EQ(ShiftParamAtPole(3.0, 1.0, 6.0, &high), 3.0);
}

TEST(LoopClassification, ClassesBySurfaceTurningAndExtent) {
    double apexV = 0.0;
    const int cone = Cone(apexV);
    mdltest::StartKernel();
    PK_AXIS2_sf_t basis{};
    basis.location = {0.0, 0.0, 0.0};
    basis.axis = {0.0, 0.0, 1.0};
    basis.ref_direction = {1.0, 0.0, 0.0};
    PK_BODY_t solid = 0;
    ASSERT_EQ(PK_BODY_create_solid_cyl(2.0, 4.0, &basis, &solid), PK_ERROR_no_errors);
    int side = 0;
    for (int f : mdltest::FacesOf(solid)) side = GetFaceSurfaceKind(QVFace(f)) == 1 ? f : side;
    ASSERT_NE(side, 0);
    const int annulus = uvtest::MakeAnnulusFace();
    const int sphereCap = uvtest::SheetFace(Sphere(), 0.0, 0.0, 2.0 * kPi, kPi / 2);
    const int sphereBand = uvtest::SheetFace(Sphere(), 0.0, -kPi / 2, 2.0 * kPi, 0.5);
    const int toPole = uvtest::SheetFace(Sphere(), 0.0, 0.0, 1.0, kPi / 2);
    ASSERT_TRUE(annulus && sphereCap && sphereBand && toPole);
    struct Case {
        const char* what;
        int face;
        int expected;
    } cases[] = {
        {"a cylinder between two circles", side, LOOP_UV_WRAPS_U},
        {"a rectangle on a cylinder", uvtest::SheetFace(Cylinder(), 0.0, 0.0, 1.0, 4.0), LOOP_UV_CLOSED},
        {"an annulus' outer circle", annulus, LOOP_UV_CLOSED},
        {"a sphere to its pole", toPole, LOOP_UV_CLOSED},
        {"a cone through its apex", uvtest::SheetFace(cone, 0.0, apexV, 1.0, 0.0), LOOP_UV_CLOSED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int loop : mdltest::LoopsOf(c.face)) {
            int loopClass = -1;
            Draw(QVLoop(loop), loopClass);
            const bool inner = mdltest::LoopType(loop) == PK_LOOP_type_inner_c;
            EXPECT_EQ(loopClass, inner ? LOOP_UV_INNER : c.expected);
        }
    }
    // A sphere through neither pole, bounded by one circle: the circle's polyline runs straight
    // across the whole u period instead of turning.
    for (const int face : {sphereCap, sphereBand}) {
        int loopClass = -1;
        const CoEdgeUVMap ring = Draw(FirstLoop(face), loopClass);
        EXPECT_NEAR(GetCoEdgeUVMapBox(ring).u_range().length(), 2.0 * kPi, 1e-6);
        EXPECT_NEAR(GetLoopUVTurningAngle(FirstLoop(face), ring), 0.0, 1e-9);
    }

    // Turning angles: a square counter-clockwise and clockwise about the z axis.
    const UVPolyline ccw{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}, {1, 0}};
    EXPECT_NEAR(GetUVPolylineTurningAngle(ccw, QVZAxis), 2.0 * kPi, 1e-12);
    const UVPolyline cw{{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}};
    EXPECT_NEAR(GetUVPolylineTurningAngle(cw, QVZAxis), -2.0 * kPi, 1e-12);
    const UVPolyline repeated{{0, 0}, {0, 0}, {1, 0}};
    EXPECT_DOUBLE_EQ(GetUVPolylineTurningAngle(repeated, QVZAxis), 0.0);
}

TEST(LoopUVMaps, LoopsToAnalyseAndLookups) {
    const int annulus = uvtest::MakeAnnulusFace();
    const char withInner = 1, outerOnly = 0;
    // Both loops are single closed co-edges: nothing to analyse.
    EXPECT_EQ(GetLoopsToAnalyse(QVFace(annulus), QVLoop(), &withInner).num_entry(), 0);
    const miltest::Prism prism = miltest::MakeBlockPrism();
    const QVLoop capLoop = FirstLoop(prism.cap0);
    EXPECT_EQ(GetLoopsToAnalyse(QVFace(prism.cap0), QVLoop(), &outerOnly).num_entry(), 1);
    EXPECT_EQ(GetLoopsToAnalyse(QVFace(prism.cap0), capLoop, &outerOnly)[0], capLoop.GetTag());
    EXPECT_EQ(GetLoopsToAnalyse(QVFace(annulus), FirstLoop(annulus), &withInner).num_entry(), 0);

    LoopClassMap classes;
    EXPECT_EQ(GetLoopClass(capLoop, classes), LOOP_UV_UNDETERMINED);
    EXPECT_EQ(AnyLoopWraps(classes), 0);
    QVTagList loops;
    loops.push(capLoop.GetTag());
    const LoopUVMap map = BuildLoopUVMaps(loops, classes);
    EXPECT_EQ(GetLoopClass(capLoop, classes), LOOP_UV_CLOSED);
    UVPolylineList polylines;
    const QVCoEdge first(capLoop.GetFirstCoEdge());
    GetCoEdgeUVPolylines(first, map, polylines);
    EXPECT_EQ(polylines.size(), 1u);
    EXPECT_EQ(GetLoopCoEdgeUVMap(capLoop, map).size(), 4u);
    EXPECT_TRUE(GetLoopCoEdgeUVMap(QVLoop(), map).empty());
    QVLoop reference;
    QVParBox box;
    int referenceClass = -1;
    FindReferenceLoop(map, classes, reference, box, referenceClass);
    EXPECT_EQ(reference.GetTag(), capLoop.GetTag());
    EXPECT_EQ(referenceClass, LOOP_UV_CLOSED);
    classes[capLoop] = LOOP_UV_INNER;
    FindReferenceLoop(map, classes, reference, box, referenceClass);
    EXPECT_TRUE(reference.IsNull());
    EXPECT_EQ(referenceClass, LOOP_UV_UNDETERMINED);

    QVTagList list, all;
    for (int t : {11, 12, 13}) {
        list.push(t);
        all.push(t);
    }
    RemoveTagsUnlessEmptied(list, all);
    EXPECT_EQ(list.num_entry(), 3);
    RemoveTagsOf(list, all);
    EXPECT_EQ(list.num_entry(), 0);

    FaceLoopUVCache cache;
    EXPECT_EQ(cache.IsEmpty(), 1);
    cache.Store(QVFace(prism.cap0), map, classes);
    EXPECT_EQ(cache.IsEmpty(), 0);
}
