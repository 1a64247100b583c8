/*
 * Checks convex hulls in the plane and in space, from the angle measure and the two planar methods
 * up to outlines along a direction and triangulated solids. Inputs are mostly pointers to points
 * owned by the test, so some checks compare object identity and others compare coordinates.
 * Results handed over as raw pointers are freed by small owner types, which also work when a fatal
 * assertion leaves the test early. Degenerate input must be reported by a return value of 0, in
 * several cases with the output lists left as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "containers/AQVLinList.h"
#include "geometry/QVConvexHull.h"
#include "geometry/QVPlanarIntersect.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"

namespace {

// The list stores untyped pointers, so this cast holds only for lists filled with QVPosition
// objects. It returns the stored object itself, which lets tests compare addresses.
QVPosition* Item(const AQV_Lin_List& list, int i) { return static_cast<QVPosition*>(list[i]); }

std::vector<QVPosition> Contents(const AQV_Lin_List& list) {
    std::vector<QVPosition> out;
    for (int i = 0; i < list.num_entry(); ++i) out.push_back(*Item(list, i));
    return out;
}

// Order counts, so a correct hull that starts at another corner fails. The size check returns from
// this helper before the loop could index past the shorter vector, but the calling test carries
// on.
void ExpectSame(const std::vector<QVPosition>& got, const std::vector<QVPosition>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_TRUE(got[i] == expected[i]) << "at " << i << ": (" << got[i].x() << ", " << got[i].y() << ", "
                                           << got[i].z() << ")";
    }
}

TEST(ConvexHull, PaddingValue) {
    QVConvexHull hull;
    EXPECT_EQ(hull.GetPaddingValue(), 2.2250738585072014e-308);
    hull.SetPaddingValue(-3.0);
    EXPECT_EQ(hull.GetPaddingValue(), -3.0);
    QVConvexHull other;
    other = hull;
    EXPECT_EQ(other.GetPaddingValue(), -3.0);
}

TEST(ConvexHull, PlanarAngleIsCounterClockwise) {
    EXPECT_NEAR(QVConvexHull::PlanarAngle(QVVector(1, 0, 0), QVVector(0, 1, 0)), QV_PI_by_2, 1e-12);
    // Angles cover the full turn: from +x to -y is three quarters of it, about 4.712, not minus a
    // quarter. Swapping the arguments therefore gives the rest of the turn.
    EXPECT_NEAR(QVConvexHull::PlanarAngle(QVVector(1, 0, 0), QVVector(0, -1, 0)), 3 * 1.5707963267949, 1e-9);
    EXPECT_EQ(QVConvexHull::PlanarAngle(QVVector(1, 0, 0), QVVector(-2, 0, 0)), QV_PI);
    EXPECT_NEAR(QVConvexHull::PlanarAngle(QVVector(0, 3, 0), QVVector(0, 3, 0)), 0.0, 1e-12);
    // In the plane x = 0, counter-clockwise seen from +x.
    EXPECT_NEAR(QVConvexHull::PlanarAngle(QVVector(0, 1, 0), QVVector(0, 0, 1)), QV_PI_by_2, 1e-12);
    EXPECT_NEAR(QVConvexHull::PlanarAngle(QVVector(0, 0, 1), QVVector(0, 1, 0)), 3 * 1.5707963267949, 1e-9);
}

TEST(ConvexHull, FitConvexHull2DNeedsThreePoints) {
    QVPosition a(0, 0, 0), b(1, 0, 0), kept(7, 7, 0);
    AQV_Lin_List points, removed;
    points.push(&a);
    points.push(&b);
    removed.push(&kept);
    QVConvexHull hull;
    // The failing call must leave both lists alone, including the point already in the removed
    // list.
    EXPECT_EQ(hull.FitConvexHull2D(QVVector(1, 0, 0), points, removed), 0);
    ExpectSame(Contents(points), {a, b});
    ExpectSame(Contents(removed), {kept});
}

TEST(ConvexHull, FitConvexHull2DScansFromTheLeastAngleInAnyInputOrder) {
    std::vector<QVPosition> pts = {{4, 0, 0}, {0, 4, 0}, {0, 0, 0}, {1, 1, 0}};
    // The indices must start sorted, because next_permutation stops after the last ordering; from
    // here it visits all 24.
    std::vector<int> order = {0, 1, 2, 3};
    QVConvexHull hull;
    do {
        // The call moves entries from one list to the other, so both are rebuilt for each
        // ordering. The hull object is reused, which would expose state left over from an earlier
        // run.
        AQV_Lin_List points, removed;
        QVPosition earlier(9, 9, 0);
        removed.push(&earlier);
        for (int k : order) points.push(&pts[k]);
        ASSERT_EQ(hull.FitConvexHull2D(QVVector(1, 0, 0), points, removed), 1);
        // Going from (4, 0) over (1, 1) to (0, 4) gives the cross product (-3)(3) - (1)(-1) = -8,
        // a right turn, so (1, 1) is dropped.
        ExpectSame(Contents(points), {pts[0], pts[1], pts[2]});
        // The removed list keeps what it held and receives the caller's own object.
        ASSERT_EQ(removed.num_entry(), 2);
        EXPECT_EQ(Item(removed, 0), &earlier);
        EXPECT_EQ(Item(removed, 1), &pts[3]);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(ConvexHull, FitConvexHull2DTestsTheTurnsAroundTheClosingPair) {
    // (2, 1) has the least angle from +x about the origin, so the scan starts there although it
    // lies inside the triangle of the other three; only the turn at the closing pair shows it.
    QVPosition a(-6, -3, 0), b(6, 4, 0), inner(2, 1, 0), c(6, -6, 0);
    AQV_Lin_List points, removed;
    for (QVPosition* p : {&a, &b, &inner, &c}) points.push(p);
    QVConvexHull hull;
    ASSERT_EQ(hull.FitConvexHull2D(QVVector(1, 0, 0), points, removed), 1);
    // In angle order the points are inner, b, a, c. The turns at b, a and c are left turns, with
    // cross products 8, 120 and 72. At inner, coming from c and going on to b, it is (-4)(3) -
    // (7)(4) = -40, so a scan that never wraps round would keep it.
    ExpectSame(Contents(points), {b, a, c});
    ASSERT_EQ(removed.num_entry(), 1);
    EXPECT_EQ(Item(removed, 0), &inner);
}

TEST(ConvexHull, MonotoneChain) {
    // A square with a point on one side and a near-duplicate corner.
    std::vector<QVPosition> pts = {{2, 2, 0}, {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {0, 2, 0}, {2.00000005, 2, 0}};
    std::vector<QVPosition> outline;
    ASSERT_EQ(QVConvexHull::MonotoneChainHull2D(pts, outline), 1);
    // The outline runs counter-clockwise from the corner with least x and y. The point (1, 0)
    // makes no turn between its neighbours and is left out, and the two corners 5e-8 apart give
    // only one.
    ExpectSame(outline, {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});

    std::vector<QVPosition> collinear = {{0, 0, 0}, {1, 1, 0}, {2, 2, 0}, {3, 3, 0}};
    outline.clear();
    EXPECT_EQ(QVConvexHull::MonotoneChainHull2D(collinear, outline), 0);
    // The third point is about 1.4e-8 from the second, too close to count as another corner, so no
    // polygon remains.
    std::vector<QVPosition> twoAndANearOne = {{0, 0, 0}, {1, 0, 0}, {1.00000001, 0.00000001, 0}};
    outline.clear();
    EXPECT_EQ(QVConvexHull::MonotoneChainHull2D(twoAndANearOne, outline), 0);
}

TEST(ConvexHull, ProjectionAlongANearlyVerticalDirectionDoesNotRotate) {
    const QVPosition a(1, 2, 3), b(4, 5, 6), c(7, 8, 1);
    std::vector<const QVPosition*> pts = {&a, &b, &c};
    std::vector<QVPosition> work;
    QVTransf back;
    double zmin = 0, zmax = 0;
    // Starts at a value the call does not produce here, so the check for 1 proves that mode was
    // written.
    int mode = 7;
    QVUnitVector nearlyUp(0, 0, 1);
    nearlyUp.set_x(1e-9);
    ASSERT_EQ(QVConvexHull::ProjectAlongDirection(nearlyUp, pts, work, back, zmin, zmax, mode), 1);
    EXPECT_EQ(mode, 1);
    ExpectSame(work, {a, b, c});
    EXPECT_EQ(zmin, 1);
    EXPECT_EQ(zmax, 6);
    ASSERT_EQ(QVConvexHull::ProjectAlongDirection(-QVZAxis, pts, work, back, zmin, zmax, mode), 1);
    EXPECT_EQ(mode, -1);

    // Three points are still present here, so only the null direction can cause the failure. The
    // next call has a valid direction but two points.
    EXPECT_EQ(QVConvexHull::ProjectAlongDirection(QVNullUnitVector, pts, work, back, zmin, zmax, mode), 0);
    pts.pop_back();
    EXPECT_EQ(QVConvexHull::ProjectAlongDirection(QVZAxis, pts, work, back, zmin, zmax, mode), 0);
}

// The corners of an axis-aligned box, optionally turned and moved by a transform.
std::vector<QVPosition> BoxCorners(double dx, double dy, double dz, const QVTransf& t = QVTransf()) {
    std::vector<QVPosition> c;
    for (int i = 0; i < 8; ++i) {
        // Each bit of i selects one axis: i = 5 sets bits 0 and 2 and gives (dx, 0, dz) before the
        // transform.
        c.push_back(QVPosition((i & 1) ? dx : 0, (i & 2) ? dy : 0, (i & 4) ? dz : 0) * t);
    }
    return c;
}

// Owns the outline points placed in the list and deletes them when it goes out of scope.
class OutlineList {
public:
    ~OutlineList() { list.ClearDeleteItems(1); }
    AqvLinkList<QVPosition> list;
};

TEST(ConvexHull, OutlineAlongADirection) {
    std::vector<QVPosition> corners = BoxCorners(3, 2, 5);
    corners.push_back(QVPosition(1, 1, 2.5));  // inside
    AqvLinkList<const QVPosition> pts;
    // These are addresses inside the vector, so corners must not grow after this loop or they
    // would dangle.
    for (const QVPosition& p : corners) pts.push(&p);
    QVConvexHull hull;

    struct Case {
        QVUnitVector direction;
        double level;
    };
    // The outline lies at the lowest point along the direction. For -z that is the top of the box,
    // hence level 5, while the depth is 5 both ways.
    for (const Case& c : {Case{QVZAxis, 0.0}, Case{-QVZAxis, 5.0}}) {
        OutlineList outline;
        double depth = 0;
        ASSERT_EQ(hull.FindConvexHull2DInUserDir(c.direction, pts, outline.list, depth), 1);
        EXPECT_DOUBLE_EQ(depth, 5);
        ASSERT_EQ(outline.list.num_entry(), 4);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(outline.list[i]->z(), c.level, 1e-12);
        // Entries 0 and 2 are opposite corners, which fixes the starting point but leaves the
        // winding open.
        EXPECT_TRUE(*outline.list[0] == QVPosition(0, 0, c.level));
        EXPECT_TRUE(*outline.list[2] == QVPosition(3, 2, c.level));
    }

    // Along the x axis of a turned frame: the outline lies on the plane through the lowest point
    // along the direction and the depth is the extent along it.
    const QVUnitVector d(1, 1, 0);
    OutlineList outline;
    double depth = 0;
    ASSERT_EQ(hull.FindConvexHull2DInUserDir(d, pts, outline.list, depth), 1);
    // Along d the box reaches from 0 at the origin to (3 + 2) / sqrt(2), about 3.54.
    EXPECT_NEAR(depth, 5 / std::sqrt(2.0), 1e-9);
    // The silhouette is a 5/sqrt(2) by 5 rectangle; after the turn into the working frame, corners
    // projected onto its sides may stay in the outline as nearly collinear points.
    const int n = outline.list.num_entry();
    ASSERT_GE(n, 4);
    std::vector<QVPosition> polygon;
    for (int i = 0; i < n; ++i) {
        EXPECT_NEAR(*outline.list[i] % d, 0.0, 1e-9);
        polygon.push_back(*outline.list[i]);
    }
    // Nearly collinear extra points add no area, so this holds for any n. The positive sign also
    // shows that the outline runs counter-clockwise about d.
    EXPECT_NEAR(GetSignedAreaOfPolygon(n, polygon.data(), d), 25 / std::sqrt(2.0), 1e-9);

    // Too few points, a null direction.
    AqvLinkList<const QVPosition> two;
    two.push(&corners[0]);
    two.push(&corners[1]);
    // The list still holds the n points from above, which shows that a failed call neither clears
    // nor extends it.
    EXPECT_EQ(hull.FindConvexHull2DInUserDir(QVZAxis, two, outline.list, depth), 0);
    EXPECT_EQ(hull.FindConvexHull2DInUserDir(QVNullUnitVector, pts, outline.list, depth), 0);
    EXPECT_EQ(outline.list.num_entry(), n);
}

struct FacetsOwner {
    ~FacetsOwner() {
        for (QVTessFacet* f : facets) delete f;
    }
    std::vector<QVTessFacet*> facets;
};

TEST(ConvexHull, SpatialHullOfABoxWithInnerPoints) {
    // A rigid turn keeps lengths and areas, so the expected values can be taken from the unturned
    // 4 by 3 by 2 box.
    const QVTransf turn = GetRotateTransf(0.4, QVPosition(1, 1, 1), QVUnitVector(1, 2, 3));
    std::vector<QVPosition> pts = BoxCorners(4, 3, 2, turn);
    for (const QVPosition& inner : {QVPosition(1, 1, 1), QVPosition(2, 2, 0.5), QVPosition(3.5, 0.5, 1.5)}) {
        pts.push_back(inner * turn);
    }
    const QVPosition centre = QVPosition(2, 1.5, 1) * turn;
    std::vector<QVPosition*> ptrs;
    for (QVPosition& p : pts) ptrs.push_back(&p);

    HullFitContext context;
    std::vector<const QVPosition*> hullPoints;
    FacetsOwner owner;
    ASSERT_EQ(QVConvexHull::ConvexHull3D(context, ptrs, hullPoints, owner.facets), 1);
    // Each box face is two triangles, each facing out of the box.
    ASSERT_EQ(owner.facets.size(), 12u);
    double area = 0;
    for (const QVTessFacet* f : owner.facets) {
        // The faces lie 2, 1.5 and 1 from the centre, so an outward normal gives at least 1, less
        // rounding, and an inward one a negative value.
        EXPECT_GT((f->GetCentroid() - centre) % f->GetNormal(), 0.99);
        area += f->GetArea();
    }
    // The total is 2 * (12 + 8 + 6) = 52. An overlap or a gap between facets would change it.
    EXPECT_NEAR(area, 2 * (4 * 3 + 4 * 2 + 3 * 2), 1e-9);
    // Hull points: three corners per facet; no inner point and nothing left outside.
    ASSERT_EQ(hullPoints.size(), 36u);
    for (const QVPosition* p : hullPoints) {
        // The corners were pushed first, so they fill the first eight places. The call reorders
        // only the pointer array, which keeps this range valid.
        EXPECT_TRUE(std::find(pts.begin(), pts.begin() + 8, *p) != pts.begin() + 8);
    }
    // The caller's array is left sorted by z.
    for (size_t i = 1; i < ptrs.size(); ++i) EXPECT_LE(ptrs[i - 1]->z(), ptrs[i]->z());
}

TEST(ConvexHull, SpatialHullOfDegenerateSetsFails) {
    struct Case {
        const char* what;
        std::vector<QVPosition> pts;
    };
    // None of these sets encloses a volume. The repeated one has six entries but two distinct
    // points, so counting entries alone would not reject it.
    const Case cases[] = {
        {"collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {5, 5, 5}}},
        {"coplanar", {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}, {1, 1, 0}}},
        {"two distinct points repeated", {{0, 0, 0}, {1, 2, 3}, {0, 0, 0}, {1, 2, 3}, {1, 2, 3}, {0, 0, 0}}},
        {"empty", {}},
    };
    for (const Case& c : cases) {
        // The cases are const but the hull takes pointers to mutable points, so it works on a
        // copy.
        std::vector<QVPosition> pts = c.pts;
        std::vector<QVPosition*> ptrs;
        for (QVPosition& p : pts) ptrs.push_back(&p);
        HullFitContext context;
        std::vector<const QVPosition*> hullPoints;
        FacetsOwner owner;
        EXPECT_EQ(QVConvexHull::ConvexHull3D(context, ptrs, hullPoints, owner.facets), 0) << c.what;
        EXPECT_TRUE(owner.facets.empty()) << c.what;
    }
}

}  // namespace
