// Shape tests on grids sampled from analytic surfaces, and the list fits they build on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "MIL/para/MDL/SrGrid.h"

namespace {

using namespace sr;

using Surface = std::function<QVVector(double, double)>;

// Samples the surface on rows x columns parameters; derivatives, normals and iso-line curvatures
// by central differences.
std::unique_ptr<SrSampleGrid> Sample(const Surface& s, int rows, int columns, double u0, double u1,
                                     double v0, double v1) {
    // Rows and columns must each be at least 2, because the parameter step divides by rows - 1 and
    // columns - 1.
    auto grid = std::make_unique<SrSampleGrid>(rows, columns, QVInterval(u0, u1), QVInterval(v0, v1));
    // The second differences divide by h * h = 1e-8, so rounding of about 1e-16 in a position
    // grows to about 1e-8 in suu and svv. A much smaller step would drown them in noise. The
    // border nodes also evaluate the surface h outside the interval, so it must be defined
    // slightly past both ends.
    const double h = 1e-4;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            // The first factor is a double, so i / (rows - 1) is never cut to an integer. Row 0
            // lands on u0 and the last row on u1: four rows over 0 to 3 give 0, 1, 2, 3.
            const double u = u0 + (u1 - u0) * i / (rows - 1);
            const double v = v0 + (v1 - v0) * j / (columns - 1);
            SrSample& x = grid->At(i, j);
            x.parameters = QVParVector(u, v);
            // Declares the second derivatives below as present; the scaled profile test lowers
            // this to 1 to have them disregarded.
            x.order = 2;
            x.position = s(u, v);
            x.su = (s(u + h, v) - s(u - h, v)) / (2 * h);
            x.sv = (s(u, v + h) - s(u, v - h)) / (2 * h);
            x.suu = (s(u + h, v) - 2.0 * x.position + s(u - h, v)) / (h * h);
            x.svv = (s(u, v + h) - 2.0 * x.position + s(u, v - h)) / (h * h);
            // Between two vectors * is the cross product and % the dot product, here and in the
            // tests below.
            const QVVector n = x.su * x.sv;
            // At a pole one tangent vanishes and the cross product has no direction, so a
            // near-zero length is not normalised.
            x.normal = n.len() > 1e-12 ? QVVector(normalise(n)) : QVVector();
            // Curvature of a curve from its first two derivatives, |d1 x d2| / |d1|^3. A circle of
            // radius 2 traversed by angle has perpendicular derivatives of length 2, giving 4 / 8
            // = 0.5. A tangent shorter than 1e-9 gets the fixed value 10001.0 instead of a
            // division by almost nothing. The result is never negative, so it carries no bending
            // side.
            auto curvature = [](const QVVector& d1, const QVVector& d2) {
                const double l = d1.len();
                return l < 1e-9 ? 10001.0 : (d1 * d2).len() / (l * l * l);
            };
            x.curvature[0] = curvature(x.su, x.suu);
            x.curvature[1] = curvature(x.sv, x.svv);
            x.curvatureProduct = x.curvature[0] * x.curvature[1];
        }
    return grid;
}

// Rows of constant u are circles about the z axis at height u, and v is the angle. The radius is 1
// at u = 0 and grows by tan(halfAngle) per unit of height; a half angle of 0 gives the unit
// cylinder that several tests use.
QVVector Cone(double u, double v, double halfAngle) {
    const double r = 1.0 + u * std::tan(halfAngle);
    return QVVector(r * std::cos(v), r * std::sin(v), u);
}

}  // namespace

TEST(SrValueListTest, AppendGrowsPastCapacityWithoutLosingValues) {
    // Starting from capacity 1 forces the storage to grow while values are already in it, so a
    // growth step that failed to carry them over would show up in the read-back loop.
    SrValueList list(1);
    for (int i = 0; i < 40; ++i) list.Append(i);
    ASSERT_EQ(list.GetCount(), 40);
    EXPECT_GE(list.GetCapacity(), 40);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(list.GetAt(i), i);

    SrVectorList vectors(2);
    for (int i = 0; i < 9; ++i) vectors.Append(QVVector(i, 0, 0));
    EXPECT_EQ(vectors.GetCount(), 9);
    EXPECT_EQ(vectors.GetAt(8).x(), 8);
}

// Reads of elements and nodes that are not there throw instead of reading outside the storage,
// and the analysis turns that into the answer no.
TEST(SrValueListTest, ReadsOutsideTheListsAndTheGridThrow) {
    SrValueList values(4);
    values.Push(1.5);
    EXPECT_EQ(values.At(0), 1.5);
    // The limit is the number of values held, not the room reserved: the capacity is 4 but only
    // index 0 is filled.
    EXPECT_THROW(values.At(1), std::out_of_range);
    EXPECT_THROW(values.At(-1), std::out_of_range);
    values.Clear();
    // Clearing makes even index 0 invalid again, although it was readable a moment before.
    EXPECT_THROW(values.At(0), std::out_of_range);
    SrVectorList vectors(4);
    EXPECT_THROW(vectors.At(0), std::out_of_range);
    vectors.Push(QVVector(1, 2, 3));
    EXPECT_EQ(vectors.At(0).z(), 3.0);
    EXPECT_THROW(vectors.GetAt(1), std::out_of_range);

    SrSampleGrid grid(3, 4);
    // (2, 3) is the last node of a grid with 3 rows and 4 columns, so the cases below begin one
    // step past it.
    EXPECT_NO_THROW(grid.SampleAt(2, 3));
    const struct {
        int i, j;
    } outside[] = {{3, 0}, {0, 4}, {-1, 0}, {0, -1}, {3, 4}};
    for (const auto& n : outside) {
        EXPECT_THROW(grid.SampleAt(n.i, n.j), std::out_of_range) << n.i << ", " << n.j;
        EXPECT_THROW(grid.SampleCopy(0, n.i, n.j), std::out_of_range) << n.i << ", " << n.j;
        EXPECT_THROW(grid.CurvatureAt(0, 0, n.i, n.j), std::out_of_range) << n.i << ", " << n.j;
    }
    // Transposed addressing swaps the indices: (3, 2) is row 2, column 3.
    EXPECT_NO_THROW(grid.SampleCopy(1, 3, 2));
    // Swapped, this asks for row 3, column 2, and row 3 does not exist, although (2, 3)
    // untransposed is a valid node.
    EXPECT_THROW(grid.SampleCopy(1, 2, 3), std::out_of_range);
    // Node (0, 0) exists, so it is the second argument that is refused: a sample has curvatures 0
    // and 1 only.
    EXPECT_THROW(grid.CurvatureAt(0, 2, 0, 0), std::out_of_range);
}

TEST(SrValueListTest, StatisticsWindowMeansAndRefine) {
    SrValueList empty(3);
    EXPECT_EQ(empty.GetMean(), 0.0);
    // The preset -7 shows that a check on an empty list answers 0 and leaves its output alone.
    double mean = -7;
    EXPECT_EQ(empty.AreAllNearMean(0.1, &mean), 0);
    EXPECT_EQ(empty.AreAllAtLeast(1), 0);
    EXPECT_EQ(mean, -7);

    SrValueList knots(8);
    for (double k : {0, 0, 0, 0, 1, 1, 1, 1}) knots.Append(k);
    // Averages three neighbouring knots at a time, leaving out the first and last knot of the
    // list. The windows are {0,0,0}, {0,0,1}, {0,1,1}, {1,1,1}, hence 8 - 3 - 1 = 4 means. The
    // caller owns the returned list.
    std::unique_ptr<SrValueList> greville(knots.GetWindowMeans(3));
    ASSERT_EQ(greville->GetCount(), 4);
    const double expected[] = {0, 1.0 / 3, 2.0 / 3, 1};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(greville->GetAt(i), expected[i], 1e-12);

    SrValueList values(3);
    for (double x : {10.0, 10.5, 9.6}) values.Append(x);
    // The tolerance is relative to the mean. The mean is 10.033 and the farthest value, 10.5, is
    // 0.467 away, about 4.7 percent: too far for 0.01, accepted for 0.1. As an absolute distance
    // 0.1 would refuse it too.
    EXPECT_EQ(values.AreAllNearMean(0.01, &mean), 0);
    EXPECT_EQ(values.AreAllNearMean(0.1, &mean), 1);
    EXPECT_NEAR(mean, 10.0333333, 1e-6);
    EXPECT_EQ(values.AreAllAtLeast(0), 1);
    EXPECT_EQ(values.AreAllAtMost(10), 0);

    // A refinement with no points between steps still appends one midpoint per step: more values
    // than the capacity it was sized with, all of them kept.
    SrValueList steps(3);
    for (double x : {0.0, 1.0, 3.0}) steps.Append(x);
    std::unique_ptr<SrValueList> refined(steps.Refine(0));
    ASSERT_EQ(refined->GetCount(), 4);
    // The order of the result is pinned as well: the step from 0 to 1 yields 1, 0 and the step
    // from 1 to 3 yields 3, 1, so the list does not ascend.
    EXPECT_EQ(refined->GetAt(0), 1.0);
    EXPECT_EQ(refined->GetAt(1), 0.0);
    EXPECT_EQ(refined->GetAt(2), 3.0);
    EXPECT_EQ(refined->GetAt(3), 1.0);
}

TEST(SrVectorListTest, CollinearFailsForAnyOrderWithOnePointOff) {
    std::vector<QVVector> points = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}};
    std::sort(points.begin(), points.end(),
              [](const QVVector& a, const QVVector& b) { return a.x() + 3 * a.y() < b.x() + 3 * b.y(); });
    int orders = 0;
    // The indices are permuted, not the points. They have to start in ascending order, since
    // next_permutation stops after the descending one; from any other start fewer than the 4! = 24
    // orders checked below would be visited.
    std::vector<int> index = {0, 1, 2, 3};
    do {
        SrVectorList list(4);
        for (int i : index) list.Append(points[i]);
        // Filled with nines so that a refusal that still wrote to its output would be noticed.
        SrPointDir line(QVVector(9, 9, 9), QVVector(9, 9, 9));
        EXPECT_EQ(list.IsCollinear(&line), 0);
        EXPECT_EQ(line.GetPoint().x(), 9);
        ++orders;
    } while (std::next_permutation(index.begin(), index.end()));
    EXPECT_EQ(orders, 24);

    SrVectorList onLine(3);
    // The points are deliberately out of order along the line: 2, 0, 5. Each unit of t moves by
    // (1, -1, 0), whose unit vector is the direction expected below.
    for (double t : {2.0, 0.0, 5.0}) onLine.Append(QVVector(1 + t, 2 - t, 3));
    SrPointDir line;
    ASSERT_EQ(onLine.IsCollinear(&line), 1);
    // The fit may return the direction either way round, so the absolute dot product of the two
    // unit vectors is compared with 1.
    EXPECT_NEAR(std::fabs(line.GetVector() % QVVector(1 / std::sqrt(2.0), -1 / std::sqrt(2.0), 0)), 1, 1e-9);

    SrVectorList samePoint(3);
    // Coincident points determine no direction, plane or circle, so all three fits answer 0 rather
    // than pick one. A null output is accepted when only the answer is wanted.
    for (int i = 0; i < 3; ++i) samePoint.Append(QVVector(1, 1, 1));
    EXPECT_EQ(samePoint.IsCollinear(nullptr), 0);
    EXPECT_EQ(samePoint.IsCoplanar(nullptr), 0);
    EXPECT_EQ(samePoint.IsOnCircle(nullptr), 0);
}

TEST(SrVectorListTest, CircleAndPlaneFits) {
    SrVectorList arc(7);
    for (int i = 0; i < 7; ++i) {
        // Angles run from 0 to 1.8 radians, so the centre and radius must come from part of a
        // circle.
        const double a = 0.3 * i;
        arc.Append(QVVector(5 + 2 * std::cos(a), -1, 4 + 2 * std::sin(a)));
    }
    SrCircle circle;
    ASSERT_EQ(arc.IsOnCircle(&circle), 1);
    EXPECT_NEAR(circle.GetRadius(), 2, 1e-9);
    EXPECT_NEAR((circle.GetCentre() - QVVector(5, -1, 4)).len(), 0, 1e-9);
    EXPECT_NEAR(std::fabs(circle.GetNormal().y()), 1, 1e-9);
    SrPointDir plane;
    ASSERT_EQ(arc.IsCoplanar(&plane), 1);
    EXPECT_NEAR(std::fabs(plane.GetVector().y()), 1, 1e-9);

    // Seen along y this point falls on the circle, at (5, -1, 6); only its distance of 0.5 from
    // the plane makes both fits fail.
    arc.Append(QVVector(5, -1.5, 6));  // off the plane
    EXPECT_EQ(arc.IsOnCircle(nullptr), 0);
    EXPECT_EQ(arc.IsCoplanar(nullptr), 0);

    // Nearly collinear points give a circle of enormous radius, which is refused.
    SrVectorList flat(3);
    flat.Append(QVVector(0, 0, 0));
    // A rise of 1e-7 over a half chord of 1 means a radius of about 1 / (2 * 1e-7) = 5,000,000.
    flat.Append(QVVector(1, 1e-7, 0));
    flat.Append(QVVector(2, 0, 0));
    EXPECT_EQ(flat.IsOnCircle(nullptr), 0);

    // Parallel lines have no single closest point; the answer expected for them is the zero
    // vector.
    EXPECT_EQ(GetClosestPointToLine(SrPointDir({0, 0, 0}, {1, 0, 0}), SrPointDir({0, 0, 5}, {1, 0, 0})).len(), 0);
    // The result lies on the second line, at its point nearest to the first: (3, 2, 0), not (3, 0,
    // 0).
    const QVVector p = GetClosestPointToLine(SrPointDir({0, 0, 0}, {1, 0, 0}), SrPointDir({3, 2, 5}, {0, 0, 1}));
    EXPECT_NEAR((p - QVVector(3, 2, 0)).len(), 0, 1e-12);
}

TEST(SrSampleGridTest, PlaneIsPlanarButNotConical) {
    auto grid = Sample([](double u, double v) { return QVVector(u, v, 2 * u - v + 1); }, 4, 5, 0, 3, -1, 1);
    SrPointDir plane;
    ASSERT_EQ(grid->IsPlanar(&plane), 1);
    // The surface z = 2u - v + 1 has a normal along (2, -1, -1); either sense is accepted.
    EXPECT_NEAR(std::fabs(normalise(plane.GetVector()) % normalise(QVVector(2, -1, -1))), 1, 1e-6);
    // The plane is anchored at an inner node, not at a corner: row 2 and column 2 give u = 2, v =
    // 0 and the position (2, 0, 5).
    EXPECT_NEAR((plane.GetPoint() - grid->At(2, 2).position).len(), 0, 1e-12);
    SrConeData cone;
    // No cone has this half angle, so finding it unchanged shows that the refusal wrote nothing
    // there.
    cone.halfAngle = -5;
    EXPECT_EQ(grid->IsConical(&cone), 0);
    EXPECT_EQ(cone.halfAngle, -5);
}

TEST(SrSampleGridTest, ConesAndCylinderGiveTheirHalfAngle) {
    // The angle 0 puts the cylinder through the same checks: it counts as a cone whose half angle
    // is 0.
    for (double halfAngle : {0.0, 0.3, 0.7}) {
        SCOPED_TRACE(halfAngle);
        auto grid = Sample([&](double u, double v) { return Cone(u, v, halfAngle); }, 5, 7, 0, 1, 0, 2.5);
        EXPECT_EQ(grid->IsPlanar(nullptr), 0);
        EXPECT_EQ(grid->IsConical(nullptr), 1);
        SrConeData cone;
        ASSERT_EQ(grid->IsConical(&cone), 1);
        EXPECT_NEAR(cone.halfAngle, halfAngle, 1e-6);
        // The sense of the axis is left open here, because a cylinder has no wide end to fix it;
        // the branch below checks it for true cones.
        EXPECT_NEAR(std::fabs(cone.axis.z()), 1, 1e-6);
        EXPECT_EQ(cone.endIsoLine.GetKind(), 1);  // a circle across the generators
        EXPECT_EQ(cone.endPlanar, 1);
        EXPECT_EQ(cone.secondFlag, 0);
        if (halfAngle > 0) {
            // The wide end is the last circle; the axis points away from it, towards the apex.
            EXPECT_EQ(cone.endIsoLine.GetEnd(), 1);
            // Five rows make index 4 the last circle, at u = 1. For 0.3 its radius is 1 +
            // tan(0.3), about 1.309, against 1 at u = 0.
            EXPECT_EQ(cone.endIsoLine.GetIndex(), 4);
            EXPECT_DOUBLE_EQ(cone.endIsoLine.GetParameter(), 1.0);
            EXPECT_LT(cone.axis.z(), 0);
        }
    }
}

TEST(SrSampleGridTest, RevolvedSurfaceWithPoleIsRecognised) {
    // A dome about the z axis through (1, 2, 0): the first circle collapses to the pole.
    auto dome = [](double u, double v) {
        // The radius is 0 at u = 0, peaks at 1.5625 for u = 1.25 and is back to 1 at u = 2, so the
        // circles grow and then shrink. Recognition can't rely on a radius that changes steadily.
        const double r = u * (2.5 - u);
        return QVVector(1 + r * std::cos(v), 2 + r * std::sin(v), -u * u);
    };
    auto grid = Sample(dome, 6, 6, 0, 2, 0, 3);
    // The first argument is the kind of iso-line and the last its index. All nodes of row 0 fall
    // on (1, 2, 0), whereas row 1, at u = 0.4, has radius 0.84.
    EXPECT_EQ(grid->IsIsoLineDegenerate(SrIsoLine(1, -1, -1, 0)), 1);
    EXPECT_EQ(grid->IsIsoLineDegenerate(SrIsoLine(1, -1, -1, 1)), 0);
    SrRevolutionData revolution;
    ASSERT_EQ(grid->IsRevolved(&revolution), 1);
    EXPECT_NEAR(std::fabs(normalise(revolution.axisDirection).z()), 1, 1e-6);
    EXPECT_NEAR(revolution.axisPoint.x(), 1, 1e-6);
    EXPECT_NEAR(revolution.axisPoint.y(), 2, 1e-6);
    EXPECT_EQ(revolution.profileIsoLine.GetKind(), 0);
    EXPECT_EQ(revolution.profileFlag, 1);

    // Tilting every other circle breaks the common axis.
    auto wobbly = [&](double u, double v) {
        QVVector p = dome(u, v);
        // The rows sit at u = 0, 0.4, 0.8, 1.2, 1.6 and 2, so the last two are lifted. The lift is
        // proportional to the x offset from the axis, which keeps each of them planar but no
        // longer perpendicular to z.
        if (u > 1.5) p.z() += 0.3 * std::cos(v);
        return p;
    };
    EXPECT_EQ(Sample(wobbly, 6, 6, 0, 2, 0, 3)->IsRevolved(nullptr), 0);
}

TEST(SrSampleGridTest, CurvatureSignsAndDevelopability) {
    auto cylinder = Sample([](double u, double v) { return Cone(u, v, 0); }, 4, 5, 0, 1, 0, 2);
    EXPECT_EQ(cylinder->IsDevelopable(), 1);
    // Starting at 9 shows that each of the three outputs is written. The straight u lines give 0
    // and the circles 1, and the combined sign is 1 although the product of the two curvatures is
    // 0.
    int s0 = 9, s1 = 9, combined = 9;
    cylinder->GetCurvatureSigns(s0, s1, combined);
    EXPECT_EQ(s0, 0);
    EXPECT_EQ(s1, 1);
    EXPECT_EQ(combined, 1);
    // Kind 0 runs along the axis at a fixed v and is straight; kind 1 is a circle at a fixed u.
    EXPECT_EQ(cylinder->IsIsoLineStraight(SrIsoLine(0, 0, -1, 2)), 1);
    EXPECT_EQ(cylinder->IsIsoLineStraight(SrIsoLine(1, 0, -1, 2)), 0);
    EXPECT_EQ(cylinder->FindFirstRegularIsoLine(0), 0);

    // The u range 0.5 to 1.5 stays clear of the pole at u = 0, so every sample has two usable
    // tangents.
    auto sphere = Sample([](double u, double v) {
        return QVVector(std::sin(u) * std::cos(v), std::sin(u) * std::sin(v), std::cos(u));
    }, 4, 4, 0.5, 1.5, 0, 1);
    EXPECT_EQ(sphere->IsDevelopable(), 0);
}

TEST(SrSampleGridTest, SampleFromDerivativesCarriesItsCurvatureProduct) {
    // Cylinder of radius 2 (u along the axis, v round it), sphere of radius 2, and a degenerate
    // sample whose u tangent vanishes: product 0, 1/4 and undefined.
    struct Case {
        // The first four entries are the u and v tangents, then the second derivatives along u and
        // along v. On the sphere both curvatures are 4 / 8 = 0.5, so the product is 0.25; on the
        // cylinder the u line contributes 0.
        QVVector d[5];
        double product;
    };
    const double undefined = UndefinedCurvature();
    const Case cases[] = {
        {{{0, 0, 1}, {0, 2, 0}, {0, 0, 0}, {-2, 0, 0}, {0, 0, 0}}, 0.0},
        {{{0, 0, -2}, {0, 2, 0}, {-2, 0, 0}, {-2, 0, 0}, {0, 0, 0}}, 0.25},
        {{{0, 0, 0}, {0, 2, 0}, {0, 0, 0}, {-2, 0, 0}, {0, 0, 0}}, undefined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        const SrSample sample(QVParVector(0, 0), QVVector(2, 0, 0), 2, c.d);
        EXPECT_NEAR(sample.curvatureProduct, c.product, 1e-12);
    }
    // A default sample reports an undefined product, not 0, which would pass for a cylinder's.
    EXPECT_EQ(SrSample().curvatureProduct, undefined);
}

TEST(SrSampleGridTest, ScaledProfilesOfConesCylindersAndSpheres) {
    // A cone's circles (kind 1) grow linearly along the axis; a cylinder's are all alike and
    // perpendicular to its normals; a wavy sheet has no profile that only scales.
    auto cone = Sample([](double u, double v) { return Cone(u, v, 0.3); }, 5, 6, 0, 2, 0, 2);
    SrScaledProfileData data;
    ASSERT_EQ(cone->IsScaledProfileAlong(1, &data), 1);
    // The radius goes from 1 at u = 0 to about 1.62 at u = 2, so the circles differ in scale while
    // their directions still agree.
    EXPECT_EQ(data.sameScale, 0);
    EXPECT_EQ(data.directionsAgree, 1);
    // The cone's normals lean out of the planes of its circles by the half angle; on the cylinder
    // below they lie in those planes.
    EXPECT_EQ(data.perpendicular, 0);
    EXPECT_EQ(data.firstIsoLine.GetKind(), 1);
    EXPECT_EQ(data.lastIsoLine.GetIndex(), cone->GetIsoLineCount(1) - 1);

    auto cylinder = Sample([](double u, double v) { return Cone(u, v, 0.0); }, 5, 6, 0, 2, 0, 2);
    SrScaledProfileData round;
    ASSERT_EQ(cylinder->IsScaledProfileAlong(1, &round), 1);
    EXPECT_EQ(round.sameScale, 1);
    EXPECT_EQ(round.perpendicular, 1);
    EXPECT_EQ(cylinder->IsScaledProfile(nullptr), 1);

    auto wavy = Sample([](double u, double v) { return QVVector(u, v, 0.3 * std::sin(2 * u) * std::cos(3 * v + u)); },
                       6, 6, 0, 2, 0, 2);
    SrScaledProfileData untouched;
    untouched.sameScale = 7;
    EXPECT_EQ(wavy->IsScaledProfile(&untouched), 0);
    EXPECT_EQ(untouched.sameScale, 7);

    // Without second derivatives nothing is told.
    auto flat = Sample([](double u, double v) { return QVVector(u, v, 0); }, 3, 3, 0, 1, 0, 1);
    // Only the order is lowered. The stored derivatives keep their values, so the refusal depends
    // on what the sample declares.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) flat->At(i, j).order = 1;
    EXPECT_EQ(flat->IsScaledProfile(nullptr), 0);
}

TEST(SrSampleGridTest, ExtrusionsToldByTheOtherDirectionsKnots) {
    // A cylinder patch: the straight direction is u (along the axis); the v knots decide.
    auto cylinder = Sample([](double u, double v) { return Cone(u, v, 0.0); }, 4, 5, 0, 1, 0, 2);
    // The direction is asked of the grid, and the knots go to the other one, 1 - d. Recording them
    // under d would leave the deciding direction without knots.
    const int d = cylinder->GetStraighterDirection();
    SrKnotData knots;
    knots.order = 3;
    knots.knots = {0, 0, 0, 0.5, 1, 1, 1};
    cylinder->SetKnotData(1 - d, knots);
    SrKnotExtrusionData data;
    ASSERT_EQ(cylinder->IsExtrudedByKnots(&data), 1);
    // Each distinct knot appears once and the last one is left out: {0, 0, 0, 0.5, 1, 1, 1} gives
    // 0 and 0.5.
    EXPECT_EQ(data.knots, (std::vector<double>{0, 0.5}));
    EXPECT_EQ(data.firstIsoLine.GetKind(), d);
    // The end iso-lines of kind d are the profile circles: neither straight nor of one way.
    EXPECT_EQ(data.firstFlag, 0);
    EXPECT_EQ(data.lastFlag, 0);
    // On a plane they are straight and run one way.
    auto plane = Sample([](double u, double v) { return QVVector(u, 2 * v, 1); }, 3, 4, 0, 1, 0, 1);
    plane->SetKnotData(1 - plane->GetStraighterDirection(), knots);
    SrKnotExtrusionData flat;
    ASSERT_EQ(plane->IsExtrudedByKnots(&flat), 1);
    EXPECT_EQ(flat.firstFlag, 3);
    EXPECT_EQ(flat.lastFlag, 3);

    // The two middle knots differ as doubles, so the repetition is found by tolerance, not
    // equality. The simple knot 0.5 was accepted above.
    knots.knots = {0, 0, 0, 0.5, 0.5 + 1e-8, 1, 1, 1};  // a repeated interior knot
    cylinder->SetKnotData(1 - d, knots);
    EXPECT_EQ(cylinder->IsExtrudedByKnots(nullptr), 0);
    cylinder->SetKnotData(1 - d, SrKnotData());  // no knots recorded
    EXPECT_EQ(cylinder->IsExtrudedByKnots(nullptr), 0);
}
