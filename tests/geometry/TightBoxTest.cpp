/*
 * Checks the oriented box and the hull routines that fit it to points, using shapes whose areas
 * and volumes can be worked out by hand. A box consists of an origin and the far ends of three
 * edges, and it counts as set only once these are all given. Prism turns a planar outline into
 * transformed bottom and top points and offers them as a list and as a vector, one for each
 * fitting routine. Failing fits are given a box in a known state, to show that a refusal leaves it
 * alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "containers/AQVLinList.h"
#include "geometry/QV3DBox.h"
#include "geometry/QVConvexHull.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"

namespace {

void ExpectAt(const QVPosition& p, const QVPosition& q, double tol = 1e-9) {
    EXPECT_NEAR(p.x(), q.x(), tol);
    EXPECT_NEAR(p.y(), q.y(), tol);
    EXPECT_NEAR(p.z(), q.z(), tol);
}

QV3DBox UnitCube() {
    QV3DBox box;
    box.SetBoxOrigin(QVPosition(0, 0, 0));
    // The boundaries are the end points of the edges, not edge vectors; the two coincide here only
    // because the origin is zero.
    box.SetBoxBoundaries(QVPosition(1, 0, 0), QVPosition(0, 1, 0), QVPosition(0, 0, 1));
    return box;
}

TEST(TightBox, UnsetBoxMeasuresNothing) {
    QV3DBox box;
    EXPECT_EQ(box.IsBoxDataSet(), 0);
    EXPECT_EQ(box.GetXDirBoxLength(), 0);
    EXPECT_EQ(box.GetBoxVolume(), 0);
    EXPECT_TRUE(box.GetBoxZDir() == QVNullUnitVector);
    EXPECT_EQ(box.Transform(GetTranslateTransf(QVVector(1, 0, 0))), 0);
    EXPECT_EQ(box.Expand(1.0), 0);

    box.SetBoxOrigin(QVPosition(1, 2, 3));
    EXPECT_EQ(box.IsBoxDataSet(), 0);
    EXPECT_EQ(box.GetAreaOfXYDirRectangle(), 0);
    QVPosition o;
    // The origin can be read as soon as it is set, even though the box as a whole does not yet
    // count as set.
    EXPECT_EQ(box.GetBoxOrigin(o), 1);
    QVPosition x, y, z;
    EXPECT_EQ(box.GetBoxBoundaries(x, y, z), 0);

    // Measured from the origin (1, 2, 3), the edges are 2, 3 and 4 long, hence the area 2 * 3 = 6
    // and the volume 24.
    box.SetBoxBoundaries(QVPosition(3, 2, 3), QVPosition(1, 5, 3), QVPosition(1, 2, 7));
    EXPECT_EQ(box.IsBoxDataSet(), 1);
    EXPECT_DOUBLE_EQ(box.GetAreaOfXYDirRectangle(), 6);
    EXPECT_DOUBLE_EQ(box.GetBoxVolume(), 24);
    EXPECT_TRUE(box.GetBoxZDir() == QVZAxis);
}

TEST(TightBox, TransformMovesAllFourPoints) {
    QV3DBox box = UnitCube();
    // The left factor applies first: (1, 0, 0) turns to (0, 1, 0) and then shifts to (5, 1, 0). In
    // the other order it would end at (0, 6, 0).
    ASSERT_EQ(box.Transform(GetRotateTransf(QV_PI_by_2, QVZAxis) * GetTranslateTransf(QVVector(5, 0, 0))), 1);
    QVPosition o, x, y, z;
    box.GetBoxOrigin(o);
    box.GetBoxBoundaries(x, y, z);
    ExpectAt(o, QVPosition(5, 0, 0));
    ExpectAt(x, QVPosition(5, 1, 0));
    ExpectAt(y, QVPosition(4, 0, 0));
    ExpectAt(z, QVPosition(5, 0, 1));
}

TEST(TightBox, ExpandGrowsAboutTheCentre) {
    QV3DBox same = UnitCube();
    ASSERT_EQ(same.Expand(0.0), 1);
    QVPosition o, x, y, z;
    same.GetBoxOrigin(o);
    ExpectAt(o, QVPosition(0, 0, 0));

    // Half diagonal sqrt(3)/2 grows by sqrt(3): every edge scales by 3 about (0.5, 0.5, 0.5).
    QV3DBox box = UnitCube();
    ASSERT_EQ(box.Expand(1.0), 1);
    box.GetBoxOrigin(o);
    box.GetBoxBoundaries(x, y, z);
    // Each coordinate is scaled about 0.5: 0.5 - 3 * 0.5 = -1 and 0.5 + 3 * 0.5 = 2. The volume
    // grows by 3 cubed, to 27.
    ExpectAt(o, QVPosition(-1, -1, -1));
    ExpectAt(x, QVPosition(2, -1, -1));
    ExpectAt(y, QVPosition(-1, 2, -1));
    ExpectAt(z, QVPosition(-1, -1, 2));
    EXPECT_NEAR(box.GetBoxVolume(), 27, 1e-9);
}

TEST(TightBox, ExpandRefusesABoxWithoutExtent) {
    QV3DBox point;
    point.SetBoxOrigin(QVPosition(1, 2, 3));
    point.SetBoxBoundaries(QVPosition(1, 2, 3), QVPosition(1, 2, 3), QVPosition(1, 2, 3));
    // Expansion scales by new over old half diagonal, and the old one is 0 here. The call must
    // refuse, or the division would put infinities or NaN into the points.
    EXPECT_EQ(point.Expand(0.5), 0);
    QVPosition o, x, y, z;
    point.GetBoxOrigin(o);
    point.GetBoxBoundaries(x, y, z);
    for (const QVPosition& p : {o, x, y, z}) {
        EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()) && std::isfinite(p.z()));
        EXPECT_TRUE(p == QVPosition(1, 2, 3));
    }
}

// A prism over a planar outline, from z = 0 to z = height, moved by a transform.
struct Prism {
    Prism(const std::vector<QVPosition>& base, double height, const QVTransf& t = QVTransf()) {
        for (const QVPosition& b : base) {
            storage.push_back(b * t);
            storage.push_back(QVPosition(b.x(), b.y(), height) * t);
        }
        // Pointers are taken in a second pass, once storage has its final size, because push_back
        // can move the elements. For the same reason storage must not change afterwards, and a
        // copied Prism would have pointers into the source's storage.
        for (const QVPosition& p : storage) list.push(&p);
        for (QVPosition& p : storage) pointers.push_back(&p);
    }
    std::vector<QVPosition> storage;
    AqvLinkList<const QVPosition> list;
    std::vector<QVPosition*> pointers;
};

TEST(TightBox, BoxAlongUpAndDown) {
    // The fifth outline point lies inside the 4 by 3 rectangle and must not affect the area of 12.
    const Prism prism({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}, {2, 1, 0}}, 2.0);
    QVConvexHull hull;

    QV3DBox up;
    ASSERT_EQ(hull.FindTightBoundingBoxInUserDir(QVZAxis, prism.list, up), 1);
    EXPECT_NEAR(up.GetAreaOfXYDirRectangle(), 12, 1e-9);
    EXPECT_NEAR(up.GetZDirBoxLength(), 2, 1e-12);
    QVPosition o;
    up.GetBoxOrigin(o);
    EXPECT_NEAR(o.z(), 0, 1e-12);
    // On vectors % is the dot product, so 1 means the same direction and -1 the opposite one.
    EXPECT_NEAR(up.GetBoxZDir() % QVZAxis, 1, 1e-12);

    QV3DBox down;
    // The box origin lies at the low end along the given direction: looking down, that is z = 2,
    // and the Z edge runs to z = 0.
    ASSERT_EQ(hull.FindTightBoundingBoxInUserDir(-QVZAxis, prism.list, down), 1);
    EXPECT_NEAR(down.GetAreaOfXYDirRectangle(), 12, 1e-9);
    down.GetBoxOrigin(o);
    EXPECT_NEAR(o.z(), 2, 1e-12);
    QVPosition x, y, z;
    down.GetBoxBoundaries(x, y, z);
    EXPECT_NEAR(z.z(), 0, 1e-12);
    EXPECT_NEAR(down.GetBoxZDir() % QVZAxis, -1, 1e-12);
}

TEST(TightBox, BoxFollowsATurnedRectangle) {
    const QVTransf turn = GetRotateTransf(QV_PI / 6, QVZAxis) * GetTranslateTransf(QVVector(10, -3, 1));
    const Prism prism({{0, 0, 0}, {5, 0, 0}, {5, 2, 0}, {0, 2, 0}}, 1.5, turn);
    QV3DBox box;
    QVConvexHull hull;
    ASSERT_EQ(hull.FindTightBoundingBoxInUserDir(QVZAxis, prism.list, box), 1);
    EXPECT_NEAR(box.GetAreaOfXYDirRectangle(), 10, 1e-9);
    EXPECT_NEAR(box.GetBoxVolume(), 15, 1e-9);
    // A side of the rectangle, not a coordinate axis.
    const QVUnitVector side(std::cos(QV_PI / 6), std::sin(QV_PI / 6), 0);
    // Either box axis may follow the side, with either sign. An aligned box gives 1 + 0 = 1, while
    // any angle in between gives a sum above 1.
    EXPECT_NEAR(std::fabs(box.GetBoxXDir() % side) + std::fabs(box.GetBoxYDir() % side), 1, 1e-9);
    // The turned box gives cos 30° = 0.866 or sin 30° = 0.5 here.
    EXPECT_LT(std::fabs(box.GetBoxXDir() % QVXAxis), 0.9);
}

TEST(TightBox, LeastRectangleMayRestOnTheClosingEdge) {
    // The obtuse triangle's longest side runs from its last outline vertex back to its first; the
    // rectangles on the other two sides have areas 43.2 and 45.5, the one on that side 28.
    const Prism prism({{0, 0, 0}, {6, -1, 0}, {10, 3, 0}}, 1.0);
    QV3DBox box;
    QVConvexHull hull;
    ASSERT_EQ(hull.FindTightBoundingBoxInUserDir(QVZAxis, prism.list, box), 1);
    // The triangle's area is (6 * 3 + 10 * 1) / 2 = 14. The third vertex projects inside the
    // longest side, so the rectangle on it has twice that area.
    EXPECT_NEAR(box.GetAreaOfXYDirRectangle(), 28, 1e-9);
    EXPECT_NEAR(std::fabs(box.GetBoxXDir() % QVUnitVector(10, 3, 0)), 1, 1e-12);
}

TEST(TightBox, BoxAlongADirectionFailsWithoutAnOutline) {
    QVConvexHull hull;
    QV3DBox box = UnitCube();
    const Prism flat({{0, 0, 0}, {1, 1, 0}, {2, 2, 0}}, 1.0);  // a wall seen edge on
    EXPECT_EQ(hull.FindTightBoundingBoxInUserDir(QVZAxis, flat.list, box), 0);
    EXPECT_EQ(hull.FindTightBoundingBoxInUserDir(QVNullUnitVector, flat.list, box), 0);
    QVPosition x, y, z;
    box.GetBoxBoundaries(x, y, z);
    EXPECT_TRUE(x == QVPosition(1, 0, 0));
}

TEST(TightBox, TightestBoxOfATurnedBlock) {
    const QVTransf turn =
        GetRotateTransf(0.3, QVUnitVector(1, 1, 0)) * GetTranslateTransf(QVVector(-2, 5, 1));
    Prism block({{0, 0, 0}, {6, 0, 0}, {6, 2, 0}, {0, 2, 0}, {3, 1, 0}}, 3.0, turn);
    QVConvexHull hull;
    // Zero padding gives the bare block, 6 * 2 * 3 = 36.
    hull.SetPaddingValue(0.0);
    QV3DBox box;
    ASSERT_EQ(hull.FindTightestBoundingBox(block.pointers, box), 1);
    EXPECT_NEAR(box.GetBoxVolume(), 36, 1e-6);

    // An explicit padding grows the half diagonal by sqrt(3) times the padding.
    hull.SetPaddingValue(0.1);
    QV3DBox padded;
    ASSERT_EQ(hull.FindTightestBoundingBox(block.pointers, padded), 1);
    // The half diagonal is 0.5 * sqrt(49) = 3.5, so s is about 1.0495 and the padded volume about
    // 41.6.
    const double r = 0.5 * std::sqrt(36.0 + 4.0 + 9.0);
    const double s = (r + std::sqrt(3.0) * 0.1) / r;
    EXPECT_NEAR(padded.GetBoxVolume(), 36 * s * s * s, 1e-6);

    // Tolerances from the data: the padding is 0.01 of the least extent of the extreme points.
    hull.SetPaddingValue(-1.0);
    QV3DBox fromData;
    ASSERT_EQ(hull.FindTightestBoundingBox(block.pointers, fromData), 1);
    // Only bounds are checked, since the padding depends on the extents of the turned points. A
    // least extent of 2, for example, would give padding 0.02 and a volume of about 37.1.
    EXPECT_GT(fromData.GetBoxVolume(), 36);
    EXPECT_LT(fromData.GetBoxVolume(), 36 * 1.1);
}

TEST(TightBox, TightestBoxRejectsPaddingAndFailedHulls) {
    Prism block({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 1.0);
    QVConvexHull hull;
    QV3DBox box;
    // Unlike -1, these negative values are refused. NaN needs its own case because every ordered
    // comparison with it is false, so a plain test for negative values would miss it.
    for (double padding : {-0.5, -2.0, std::nan("")}) {
        hull.SetPaddingValue(padding);
        EXPECT_EQ(hull.FindTightestBoundingBox(block.pointers, box), 0) << padding;
    }
    EXPECT_EQ(box.IsBoxDataSet(), 0);

    std::vector<QVPosition> flat = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}, {2, 2, 0}};
    std::vector<QVPosition*> flatPointers;
    for (QVPosition& p : flat) flatPointers.push_back(&p);
    QV3DBox kept = UnitCube();
    // An accepted padding value is set again, so that the failure below comes from the coplanar
    // points, which span no solid hull.
    hull.SetPaddingValue(-1.0);
    EXPECT_EQ(hull.FindTightestBoundingBox(flatPointers, kept), 0);
    EXPECT_DOUBLE_EQ(kept.GetBoxVolume(), 1);
}

TEST(TightBox, TightestBoxReportsAHullWithoutAnyBox) {
    // A needle 5e-9 thick: its hull exists, but along every facet normal the points span less than
    // the 1e-8 band of the projection, so every candidate box is flat.
    std::vector<QVPosition> needle = {
        {0, 0, 0}, {1, 0, 0}, {0.25, 5e-9, 0}, {0.5, 0, 5e-9}, {0.75, 5e-9, 5e-9}};
    std::vector<QVPosition*> pointers;
    for (QVPosition& p : needle) pointers.push_back(&p);

    HullFitContext context;
    std::vector<const QVPosition*> hullPoints;
    std::vector<QVTessFacet*> facets;
    // Building the hull separately first shows that it succeeds, so the refusal further down comes
    // from the search for a box.
    ASSERT_EQ(QVConvexHull::ConvexHull3D(context, pointers, hullPoints, facets), 1);
    EXPECT_FALSE(facets.empty());
    // The facets are handed over to the caller, who must delete them.
    for (QVTessFacet* f : facets) delete f;

    QVConvexHull hull;
    hull.SetPaddingValue(-1.0);
    QV3DBox kept = UnitCube();
    EXPECT_EQ(hull.FindTightestBoundingBox(pointers, kept), 0);
    EXPECT_EQ(kept.IsBoxDataSet(), 1);
    EXPECT_DOUBLE_EQ(kept.GetBoxVolume(), 1);
}

}  // namespace
