// Co-edge evaluation wrappers and sample records, the sorting and position containers of the
// geometry utilities, and the small geometry operations of the co-edge analyses.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "MilFixtures.h"
#include "ParamPlaneFixtures.h"
#include "containers/AQVList.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/paramplane/CoEdgeGeometryOps.h"

namespace {

// A negative result puts a behind b, the reverse of the qsort convention: (1, 5) gives -1 and 5
// comes out first. Equal values give 1, not 0.
int Descending(int a, int b) { return b > a ? -1 : 1; }

}  // namespace

TEST(CoEdgeSamples, WrappersAndRecords) {
    const int face = uvtest::SheetFace(mdltest::MakeCylinder(QVPosition(), QVVector(0, 0, 1), 2.0), 0.0, 0.0, 1.0, 4.0);
    const QVCoEdge c(uvtest::FinsOfFace(face)[0][0]);
    double t0 = 0.0, t1 = 0.0;
    QVPosition start, end;
    ASSERT_EQ(CoEdgeParamRange(c, t0, t1, &start, &end), 1);
    EXPECT_EQ(CoEdgePositionAtParam(c, t0), start);
    EXPECT_EQ(CoEdgePositionAtParam(c, t1), end);
    EXPECT_NEAR(QVVector(CoEdgeTangentAtParam(c, t0)).len(), 1.0, 1e-12);
    // Recognizable values: a co-edge whose tag is dead must return 0 and leave both outputs as
    // they were.
    double s0 = 7.0, s1 = 8.0;
    EXPECT_EQ(CoEdgeParamRange(QVCoEdge(mdltest::kDeadTag), s0, s1), 0);
    EXPECT_EQ(s0, 7.0);
    EXPECT_EQ(s1, 8.0);
    EXPECT_EQ(QVVector(CoEdgeTangentAtParam(QVCoEdge(mdltest::kDeadTag), 0.0)).len(), 0.0);
    // An empty handle matches the tag 0.
    EXPECT_EQ(HandleHasTag(QVCoEdge(), 0), 1);
    EXPECT_EQ(HandleHasTag(c, c.GetTag() + 1), 0);

    const CurveSurfaceSample empty;
    EXPECT_EQ(empty.IsValid(), 0);
    EXPECT_EQ(empty.Curve().parameter, 0.0);
    // Order -1 marks a sample without any evaluation, since 0 would already mean a position.
    EXPECT_EQ(empty.Surface().order, -1);
    EXPECT_EQ(empty.Surface().derivatives[4].len(), 0.0);
    // A sample to order 2: the derivatives of the cylinder of radius 2 at the co-edge's start.
    CurveSurfaceSample filled;
    // Fraction 0 is the start of the co-edge, which the position check below relies on.
    SampleCoEdgeAtFraction(c, 0.0, filled);
    ASSERT_EQ(filled.IsValid(), 1);
    EXPECT_EQ(filled.Surface().order, 2);
    EXPECT_NEAR(filled.Surface().derivatives[0].len(), 2.0, 1e-9);  // d/du of the angle
    EXPECT_NEAR(filled.Surface().derivatives[1].len(), 1.0, 1e-9);  // d/dv along the axis
    EXPECT_NEAR(filled.Surface().derivatives[2].len(), 2.0, 1e-9);  // d2/du2 towards the axis
    EXPECT_EQ(filled.GetPosition(), start);
    CurveSurfaceSample copy = filled;
    // Overwriting the copy must not reach the sample it was taken from.
    copy = CurveSurfaceSample();
    EXPECT_EQ(filled.IsValid(), 1);
    // On the cylinder of radius 2: curvature 1/2 around it, 0 along its axis, seen from outside.
    PrincipalCurvatures principal;
    ASSERT_EQ(ComputePrincipalCurvatures(filled.Surface(), principal), 1);
    // The order of the two curvatures is left open, so the larger one is taken as the one around
    // the cylinder. Its size is the second derivative over the squared first one, 2 / 4 = 0.5; the
    // sign depends on the side of the normal and is dropped.
    const bool aroundFirst = std::fabs(principal.curvature1) > std::fabs(principal.curvature2);
    EXPECT_NEAR(std::fabs(aroundFirst ? principal.curvature1 : principal.curvature2), 0.5, 1e-9);
    EXPECT_NEAR(aroundFirst ? principal.curvature2 : principal.curvature1, 0.0, 1e-9);
    const QVUnitVector along = aroundFirst ? principal.direction2 : principal.direction1;
    // The direction without curvature must be the cylinder's axis, in either sense, hence the
    // absolute value of the dot product.
    EXPECT_NEAR(std::fabs(QVVector(along) % QVVector(0, 0, 1)), 1.0, 1e-9);
    // A sphere is umbilic: both curvatures 1/r.
    const int sphere = mdltest::MakeSphere(QVPosition(), 4.0);
    SurfaceSample onSphere;
    ASSERT_EQ(SurfaceSampler().Sample(QVSurface(sphere), 2, QVParPosition(0.3, 0.2), onSphere), 1);
    ASSERT_EQ(ComputePrincipalCurvatures(onSphere, principal), 1);
    // The radius is 4, so both are 1 / 4. The directions go unchecked, because on a sphere no
    // direction stands out.
    EXPECT_NEAR(std::fabs(principal.curvature1), 0.25, 1e-9);
    EXPECT_NEAR(std::fabs(principal.curvature2), 0.25, 1e-9);
    SurfaceSample firstOrder;
    ASSERT_EQ(SurfaceSampler().Sample(QVSurface(sphere), 1, QVParPosition(0.3, 0.2), firstOrder), 1);
    EXPECT_EQ(firstOrder.order, 1);
    // Curvature needs second derivatives, so a sample of order 1 is refused although it is valid
    // itself.
    EXPECT_EQ(ComputePrincipalCurvatures(firstOrder, principal), 0);
    const PrincipalCurvatures k(0.5, QVUnitVector(1, 0, 0), -0.25, QVUnitVector(0, 1, 0));
    EXPECT_EQ(k.curvature1, 0.5);
    EXPECT_EQ(k.direction2.y(), 1.0);
    EXPECT_EQ(k.curvature2, -0.25);
}

TEST(GeomUtilContainers, SortingAndPositionArrays) {
    int values[] = {5, 1, 4};
    // Both bounds are indexes and inclusive; the second call sorts just the last two items.
    QuickSortInts(values, Descending, 0, 2);
    EXPECT_EQ(values[0], 5);
    EXPECT_EQ(values[1], 4);
    EXPECT_EQ(values[2], 1);
    int range[] = {3, 1, 2};
    QuickSortInts(range, Descending, 1, 2);
    EXPECT_EQ(range[0], 3);
    EXPECT_EQ(range[1], 2);
    EXPECT_EQ(range[2], 1);
    AQVList<int> list;
    for (int v : {5, 1, 4}) list.Add(v);
    // An end of -1 stands for the last item of the list.
    list.Sort(Descending, 0, -1);
    EXPECT_EQ(list[0], 5);
    EXPECT_EQ(list[2], 1);

    QVPositionArray array(1);
    array.Add(QVPosition(1, 0, 0));
    EXPECT_EQ(array.GetCapacity(), 1);
    // A full array doubles: the second position takes the capacity from 1 to 2, the third to 4,
    // the fourth still fits and the fifth makes it 8.
    for (int expected : {2, 4, 4, 8}) {
        array.Add(QVPosition());
        EXPECT_EQ(array.GetCapacity(), expected);
    }
    EXPECT_GE(QVPositionArray().GetCapacity(), 1);
    AqvLinkList<QVPosition> points;
    points.add(new QVPosition(1, 2, 3));
    points.add(nullptr);  // skipped
    EXPECT_EQ(points.num_entry(), 1);
    // An index past either end gives null instead of an item.
    EXPECT_EQ(points.GetAt(1), nullptr);
    EXPECT_EQ(points.GetAt(-1), nullptr);
    points.ClearDeleteItems(1);

    // Longest co-edge first.
    const miltest::Prism prism = miltest::MakeLBlock();
    AQVList<int> coedges;
    const auto loops = uvtest::FinsOfFace(prism.cap0);
    for (int fin : loops[0]) coedges.Add(fin);
    // The list holds tags, and the comparison looks up their lengths; the longest side of the L is
    // 10 and the shortest 4.
    coedges.Sort(CompareCoEdgeLengthsDescending, 0, -1);
    EXPECT_NEAR(QVCoEdge(coedges[0]).GetLength(), 10.0, 1e-9);
    EXPECT_NEAR(QVCoEdge(coedges[coedges.GetCount() - 1]).GetLength(), 4.0, 1e-9);
}

TEST(CoEdgeGeometryOps, CornersAnglesAndPeriodShifts) {
    // QV_PI_2 is a full turn, two pi, and not half of pi. An angle just short of a full turn
    // therefore counts as near zero, while ten degrees no longer does.
    const double a = 0.1, b = QV_PI_2 - 0.1, ten = 0.17453292519943295;
    EXPECT_EQ(IsAngleNearZero(&a), 1);
    EXPECT_EQ(IsAngleNearZero(&b), 1);
    EXPECT_EQ(IsAngleNearZero(&ten), 0);

    // Starts with a nonzero value to show that points on one line with the corner set the normal
    // to zero.
    QVVector n(9, 9, 9);
    const QVPosition o;
    GetCornerNormal(n, QVPosition(1, 0, 0), QVPosition(2, 0, 0), QVPosition(3, 0, 0), o);
    EXPECT_EQ(n.len(), 0.0);
    GetCornerNormal(n, QVPosition(1, 0, 0), QVPosition(2, 0, 0), QVPosition(0, 3, 0), o);
    // The points lie up to 3 away from the corner, yet z is 1: the normal comes back with unit
    // length.
    EXPECT_NEAR(n.z(), 1.0, 1e-12);
    // Seen from +z the points go round the corner counterclockwise, from x over y to -x, so their
    // normals agree with +z and not with -z.
    EXPECT_EQ(AreCornerNormalsAlong(QVPosition(1, 0, 0), QVPosition(0, 1, 0), QVPosition(-1, 0, 0), o,
                                    QVVector(0, 0, 1)), 1);
    EXPECT_EQ(AreCornerNormalsAlong(QVPosition(1, 0, 0), QVPosition(0, 1, 0), QVPosition(-1, 0, 0), o,
                                    QVVector(0, 0, -1)), 0);
    QVPosition projected;
    EXPECT_EQ(ProjectPointOnPlane(projected, QVPosition(1, 2, 3), o, QVUnitVector(0, 0, 1)), QVPosition(1, 2, 0));

    const QVPosition first[] = {QVPosition(1, 0, 0)}, second[] = {QVPosition(2, 0, 0), QVPosition(3, 0, 0)};
    QVPosition* joined = nullptr;
    // The numbers are counts: none from the first array and two from the second, so index 1 holds
    // (3, 0, 0). The caller owns the result and frees it with delete[].
    ASSERT_EQ(ConcatPositionArrays(0, first, 2, second, joined), 1);
    EXPECT_EQ(joined[1], QVPosition(3, 0, 0));
    delete[] joined;
    // A count of 1 with a null array is refused.
    EXPECT_EQ(ConcatPositionArrays(1, first, 1, nullptr, joined), 0);

    struct Case {
        double v, s, e, period;
        double s1, e1;
    } cases[] = {
        {7.0, 0.0, 2.0, QV_PI_2, QV_PI_2, 2.0 + QV_PI_2},  // one period up
        {3.0, 0.0, 2.0, QV_PI_2, 0.0, 2.0},                // the first step passes the value
        {1.0, 0.0, 2.0, QV_PI_2, 0.0, 2.0},                // on the range already
        {50.0, 0.0, 2.0, 0.0, 0.0, 2.0},                   // no period: no shift, and it ends
        {1e300, 0.0, 2.0, 1e-300, 0.0, 2.0},               // out of reach: it ends
        {2.0 + 1e-11, 0.0, 2.0, QV_PI_2, 0.0, 2.0},        // exactly the tolerance from an end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        double s = c.s, e = c.e, m = 0.5 * (c.s + c.e);
        ShiftPeriodicRangeOntoValue(&c.v, &s, &e, &m, c.period);
        EXPECT_DOUBLE_EQ(s, c.s1);
        EXPECT_DOUBLE_EQ(e, c.e1);
    }
    // Parameters travel as positions with u in x and v in y. The face is periodic in v alone, so v
    // moves up by one period to reach 7, while u stays 5.
    FacePeriodicityInfo info;
    info.periodicV = 1;
    info.vRange = QVInterval(0.0, QV_PI_2);
    QVPosition s(5, 0, 0), m(5, 1, 0), e(5, 2, 0);
    ShiftCoEdgeParamsOntoPoint(&info, QVPosition(0, 7, 0), s, m, e);
    EXPECT_DOUBLE_EQ(s.y(), QV_PI_2);
    EXPECT_DOUBLE_EQ(s.x(), 5.0);

    // Edges of a block: every side edge is convex; a null third edge does not count.
    const miltest::Prism block = miltest::MakeBlockPrism();
    const QVEdge p(block.bottomEdges[0]), q(block.topEdges[1]);
    EXPECT_EQ(HaveSameConvexity(p, q, nullptr), 1);
    const miltest::Prism l = miltest::MakeLBlock();
    const QVEdge concave(l.lateralEdges[3]);
    // One concave edge is enough to break the match, even as the optional third one.
    EXPECT_EQ(HaveSameConvexity(p, q, &concave), 0);

    QVTagList list, inner;
    const int all = 1;
    GetFaceLoopEdgeList(&all, QVFace(block.cap0), list, inner);
    EXPECT_EQ(list.num_entry(), 4);
    QVTagList opposite;
    const QVCoEdge c(list[0]);
    EXPECT_EQ(AddOppositeCoEdgeOfFourSidedLoop(c, 0, list, opposite), 1);
    // In a loop of four sides the opposite one is two steps on.
    EXPECT_EQ(opposite[0], c.GetNext().GetNext().GetTag());
    QVVector v(1, 0, 0);
    const int senses[2] = {0, 1};
    OrientVectorBySenses(v, 0, senses);
    // These senses turn the vector round, from 1 to -1; without an array of senses it stays as it
    // is.
    EXPECT_EQ(v.x(), -1.0);
    OrientVectorBySenses(v, 0, nullptr);
    EXPECT_EQ(v.x(), -1.0);
}
