/*
 * Exercises an axis-aligned box held as one interval per axis, through construction, set
 * operators, containment, shifts, scaling, matrix images and free helper functions. The tests
 * share no boxes: they build their own, often from the unit cube, and pass results to two helpers
 * that compare corner positions or single ranges. Empty boxes matter throughout, since they must
 * be neutral in a union and overlap nothing. Overlap, containment and equality work within a
 * tolerance, so the inputs sit just inside and just outside it.
 */
#include <gtest/gtest.h>

#include "ToleranceGuard.h"
#include "geometry/QVBox.h"

namespace {

void ExpectPosition(const QVPosition& p, double x, double y, double z, double tol = 1e-12) {
    EXPECT_NEAR(p.x(), x, tol);
    EXPECT_NEAR(p.y(), y, tol);
    EXPECT_NEAR(p.z(), z, tol);
}

// A range whose type is not finite fails even if both ends match. The ends may differ by at most
// four units in the last place, unlike the absolute tolerance used for positions.
void ExpectRange(const QVInterval& r, double low, double high) {
    EXPECT_EQ(r.type(), INTERVAL_FINITE);
    EXPECT_DOUBLE_EQ(r.low(), low);
    EXPECT_DOUBLE_EQ(r.high(), high);
}

QVBox UnitCube() { return QVBox(QVPosition(0, 0, 0), QVPosition(1, 1, 1)); }

TEST(QVBox, ConstructionAndCorners) {
    // The empty state is an inverted range on each axis, low 1 above high 0, and the corners can
    // still be read.
    QVBox e;
    EXPECT_EQ(e.empty(), 1);
    ExpectPosition(e.low(), 1, 1, 1);
    ExpectPosition(e.high(), 0, 0, 0);

    // The corners come in mixed order and are sorted per axis: z values 5 and 1 become the range 1
    // to 5, with middle 3.
    QVBox b(QVPosition(2, 0, 5), QVPosition(0, 3, 1));
    ExpectRange(b.x_range(), 0, 2);
    ExpectRange(b.y_range(), 0, 3);
    ExpectRange(b.z_range(), 1, 5);
    ExpectPosition(b.mid(), 1, 1.5, 3);
    EXPECT_EQ(b.empty(), 0);

    QVBox point(QVPosition(1, 2, 3));
    EXPECT_EQ(point.x_range().scalar(), 1);
    ExpectPosition(point.high(), 1, 2, 3);

    QVBox r(QVInterval(0, 1), QVInterval(2, 3), QVInterval(4, 5));
    r.y_setrange(QVInterval());
    EXPECT_EQ(r.empty(), 1); // one empty range empties the box
    r.y_setrange(QVInterval(7, 8));
    ExpectRange(r.y_range(), 7, 8);
    r.x_setrange(QVInterval(-1, 0));
    r.z_setrange(QVInterval(9, 9));
    ExpectPosition(r.low(), -1, 7, 9);
}

TEST(QVBox, OverlapIntersectionAndUnion) {
    QVBox a = UnitCube();
    QVBox touching(QVPosition(1, 0, 0), QVPosition(2, 1, 1));
    EXPECT_EQ(a && touching, 1);
    // Sharing only the plane x = 1 counts as overlap, and the zero-width result is still not
    // empty.
    ExpectRange((a & touching).x_range(), 1, 1);
    EXPECT_EQ((a & touching).empty(), 0);
    EXPECT_EQ(a && (touching + QVVector(0.5e-6, 0, 0)), 1);
    EXPECT_EQ(a && (touching + QVVector(0.001, 0, 0)), 0);
    EXPECT_EQ((a & (touching + QVVector(0.001, 0, 0))).empty(), 1);
    EXPECT_EQ(a && QVBox(), 0);

    // Only the sides that must move do: x grows up to 3, y down to -1, and z = 0.5 already lies
    // inside.
    QVBox hull = a | QVBox(QVPosition(3, -1, 0.5));
    ExpectPosition(hull.low(), 0, -1, 0);
    ExpectPosition(hull.high(), 3, 1, 1);
    EXPECT_EQ((QVBox() | a) == a, 1);
    QVBox c = a;
    c |= touching;
    c &= QVBox(QVPosition(0.5, 0.5, 0.5), QVPosition(5, 5, 5));
    ExpectPosition(c.low(), 0.5, 0.5, 0.5);
    ExpectPosition(c.high(), 2, 1, 1);
}

TEST(QVBox, Containment) {
    QVBox a = UnitCube();
    EXPECT_EQ(a >> QVPosition(1.0000005, 0.5, 0.5), 1);
    EXPECT_EQ(a >> QVPosition(1.001, 0.5, 0.5), 0);
    EXPECT_EQ(QVPosition(0.5, 0.5, 0.5) << a, 1);
    EXPECT_EQ(a >> QVBox(QVPosition(0.2, 0.2, 0.2), QVPosition(0.8, 0.8, 1.0)), 1);
    EXPECT_EQ(a >> QVBox(QVPosition(0.2, 0.2, 0.2), QVPosition(0.8, 0.8, 1.1)), 0);
    EXPECT_EQ(QVBox(QVPosition(0.2, 0.2, 0.2)) << a, 1);
    EXPECT_EQ(QVBox() >> QVPosition(), 0);
}

TEST(QVBox, ShiftScaleAndOffset) {
    QVBox a = UnitCube();
    ExpectPosition((a + QVVector(1, 2, 3)).low(), 1, 2, 3);
    ExpectPosition((QVVector(1, 2, 3) + a).high(), 2, 3, 4);
    ExpectPosition((a - QVVector(1, 2, 3)).low(), -1, -2, -3);
    // A negative factor swaps the ends, so 0 to 1 becomes -2 to 0 rather than an inverted, empty
    // range.
    QVBox s = a * -2.0;
    ExpectRange(s.x_range(), -2, 0);
    ExpectPosition((2.0 * a).high(), 2, 2, 2);
    ExpectPosition((a / 2.0).high(), 0.5, 0.5, 0.5);
    EXPECT_EQ((a / 0.0).x_range().type(), INTERVAL_INFINITE);
    // The low corner goes (1, 1, 1), (1, 0, 1), (2, 0, 2), then (0.5, 0, 0.5).
    QVBox m = a;
    m += QVVector(1, 1, 1);
    m -= QVVector(0, 1, 0);
    m *= 2.0;
    m /= 4.0;
    ExpectPosition(m.low(), 0.5, 0, 0.5);

    QVBox grown = a;
    grown.offset(0.5);
    ExpectPosition(grown.low(), -0.5, -0.5, -0.5);
    ExpectPosition(grown.high(), 1.5, 1.5, 1.5);
    // Each side moves inwards by 1, so low 1 passes high 0 and the box becomes empty.
    QVBox shrunk = a;
    shrunk.offset(-1.0);
    EXPECT_EQ(shrunk.empty(), 1);
    QVBox expanded = a;
    expanded.expand(1.0);
    EXPECT_EQ(expanded == grown, 0);
    ExpectPosition(expanded.high(), 2, 2, 2);
    QVBox alongZ = a;
    alongZ.offset_along_z(2.0);
    alongZ.offset_along_x(-0.25);
    alongZ.offset_along_y(0.0);
    ExpectPosition(alongZ.low(), 0.25, 0, -2);
    ExpectPosition(alongZ.high(), 0.75, 1, 3);
}

TEST(QVBox, MatrixImageAndProjection) {
    // With row vectors this maps (x, y, z) to (-y, x, z), which relies on the elements not set
    // here being zero.
    QVMatrix m;
    m.set_element(0, 1, 1);
    m.set_element(1, 0, -1);
    m.set_element(2, 2, 1);
    QVBox image = UnitCube() * m;
    ExpectRange(image.x_range(), -1, 0);
    ExpectRange(image.y_range(), 0, 1);
    ExpectRange(image.z_range(), 0, 1);
    QVBox inPlace = UnitCube();
    inPlace *= m;
    EXPECT_EQ(inPlace == image, 1);
    // Every image of a point of the box lies in the image box.
    QVBox tall(QVPosition(-1, 2, 0), QVPosition(3, 5, 1));
    QVMatrix r = GetRotationMatrix(0.6, QVVector(1, 2, 2));
    QVBox rotated = tall * r;
    for (double x : {-1.0, 3.0})
        for (double y : {2.0, 5.0})
            for (double z : {0.0, 1.0})
                EXPECT_EQ(rotated >> (QVPosition(x, y, z) * r), 1);

    QVBox slab(QVPosition(2, 0, 0), QVPosition(3, 9, 9));
    ExpectRange(QVXAxis % slab, 2, 3);
    ExpectRange(slab % QVUnitVector(-1, 0, 0), -3, -2);
    // The direction is used as given, not normalised.
    ExpectRange(QVUnitVector(QVVector(2, 0, 0)) % slab, 4, 6);
}

TEST(QVBox, EqualityWithTolerances) {
    ToleranceGuard guard;
    QVBox a = UnitCube();
    // The gap of 0.00005 passes the default equality, while an explicit tolerance decides on its
    // own: 0.00001 rejects it and 0.0001 accepts it.
    QVBox b(QVPosition(0, 0, 0), QVPosition(1.00005, 1, 1));
    EXPECT_EQ(a == b, 1);
    EXPECT_EQ(a != b, 0);
    EXPECT_EQ(a.AreBoxSame(b, 0.00001), 0);
    EXPECT_EQ(a.AreBoxSame(b, 0.0001), 1);
    QVBox c(QVPosition(0, 0, 0), QVPosition(1.0002, 1, 1));
    EXPECT_EQ(a == c, 0);
    // Equality depends on state outside the boxes: the gap of 0.0002 was a difference before this
    // call and is none after it.
    ComputeQVTolerances(25.4);
    EXPECT_EQ(a == c, 1);
}

TEST(QVBox, FreeFunctions) {
    QVBox a = UnitCube();
    ExpectPosition(GetFarthestPointOnBoxAlongDirection(a, QVZAxis), 0, 1, 1); // first corner with z = 1
    ExpectPosition(GetFarthestPointOnBoxAlongDirection(a, QVXAxis), 1, 0, 0);
    ExpectPosition(GetFarthestPointOnBoxAlongDirection(a, QVUnitVector(-1, -1, -1)), 0, 0, 0);
    ExpectPosition(GetFarthestPointOnBoxAlongDirection(a, QVUnitVector(1, 1, 1)), 1, 1, 1);

    QVBox flat = GetProjectedBox(QVBox(QVPosition(0, 0, 0), QVPosition(2, 3, 4)), QVPosition(0, 0, 1), QVZAxis);
    ExpectRange(flat.x_range(), 0, 2);
    ExpectRange(flat.y_range(), 0, 3);
    ExpectRange(flat.z_range(), 1, 1);

    // No points gives a point box at the default position, not an empty box, so empty() cannot
    // tell a caller that the input was missing. A negative count behaves the same.
    EXPECT_EQ(CreateBoxFromPoints(nullptr, 0) == QVBox(QVPosition()), 1);
    EXPECT_EQ(CreateBoxFromPoints(nullptr, 0).empty(), 0);
    const QVPosition pts[] = {QVPosition(1, 5, -2), QVPosition(-3, 2, 0), QVPosition(0, 7, 4)};
    QVBox box = CreateBoxFromPoints(pts, 3);
    ExpectPosition(box.low(), -3, 2, -2);
    ExpectPosition(box.high(), 1, 7, 4);
    EXPECT_EQ(CreateBoxFromPoints(pts, 1) == QVBox(pts[0]), 1);
    EXPECT_EQ(CreateBoxFromPoints(pts, -4) == QVBox(QVPosition()), 1);
}

} // namespace
