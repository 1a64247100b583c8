/*
 * Exercises the values of a two-parameter (u, v) space: single parameters, vectors, unit
 * directions, positions and boxes. Vectors are displacements that move positions and boxes, and
 * directions are normalised when built, so a product with one yields a projection. A box is a pair
 * of intervals, one per axis, and takes over their rules for emptiness, touching tolerance, union
 * and intersection.
 */
#include <gtest/gtest.h>

#include "ToleranceGuard.h"
#include "geometry/QVParBox.h"
#include "geometry/QVParPosition.h"
#include "geometry/QVParVector.h"
#include "geometry/QVParameter.h"

namespace {

TEST(QVParameter, ArithmeticAndComparisons) {
    QVParameter p(2.0);
    QVParameter q = (p += 3.0);
    EXPECT_EQ(double(p), 5.0);
    EXPECT_EQ(double(q), 5.0);
    q += 1.0; // the returned copy is not the parameter
    EXPECT_EQ(double(p), 5.0);
    // Each step changes p itself, so the values chain: 5 - 1 = 4, 4 * 2 = 8, 8 / 4 = 2.
    EXPECT_EQ(double(p -= 1.0), 4.0);
    EXPECT_EQ(double(p *= 2.0), 8.0);
    EXPECT_EQ(double(p /= 4.0), 2.0);
    EXPECT_EQ(double(-p), -2.0);
    EXPECT_EQ(double(QVParameter()), 0.0);

    QVParameter two(2.0), three(3.0);
    EXPECT_EQ(two + three, 5.0);
    EXPECT_EQ(two - 1.0, 1.0);
    EXPECT_EQ(1.0 - two, -1.0);
    EXPECT_EQ(two * three, 6.0);
    EXPECT_EQ(three / two, 1.5);
    EXPECT_EQ(6.0 / three, 2.0);
    EXPECT_EQ(two < two, 0);
    EXPECT_EQ(two <= two, 1);
    EXPECT_EQ(two < 2.5, 1);
    EXPECT_EQ(2.5 > two, 1);
    EXPECT_EQ(three >= 3.0, 1);
    EXPECT_EQ(3.0 <= two, 0);
}

TEST(QVParVector, ArithmeticAndProducts) {
    QVParVector a(1, 0), b(0, 1);
    // Between vectors * is the scalar cross product du1 * dv2 - dv1 * du2, so swapping the
    // operands changes the sign, while % is the dot product.
    EXPECT_EQ(a * b, 1.0);
    EXPECT_EQ(b * a, -1.0);
    EXPECT_EQ(QVParVector(1, 2) % QVParVector(3, 4), 11.0);
    EXPECT_EQ(QVParVector(3, 4).len(), 5.0);
    // Step by step: -(1, 1) * 2 = (-2, -2), and taking away (1, 1) leaves (-3, -3).
    QVParVector c = -(a + b) * 2.0 - QVParVector(1, 1) / 1.0;
    EXPECT_EQ(double(c.du()), -3.0);
    EXPECT_EQ(double(c.dv()), -3.0);
    QVParVector d = 2.0 * a;
    // From (2, 0) the steps give (2, 1), (1, 1), (3, 3) and finally (2, 2).
    d += b;
    d -= a;
    d *= 3.0;
    d /= 1.5;
    EXPECT_EQ(double(d.du()), 2.0);
    EXPECT_EQ(double(d.dv()), 2.0);
    double raw[2] = {7, 8};
    EXPECT_EQ(double(QVParVector(raw).dv()), 8.0);
}

TEST(QVParDirection, NormalisesAgainstResnor) {
    ToleranceGuard guard;
    const struct {
        // Input components, then the expected ones. A length of 1e-10 collapses to the null
        // direction while 1e-9 still becomes a unit direction, so the cut-off lies between them. A
        // zero vector gives zeros instead of a division by zero.
        double u, v, eu, ev;
    } cases[] = {
        {3, 4, 0.6, 0.8}, {0, 0, 0, 0}, {1e-10, 0, 0, 0}, {1e-9, 0, 1, 0}, {0, -2, 0, -1},
    };
    for (const auto& c : cases) {
        QVParDirection d(c.u, c.v);
        EXPECT_DOUBLE_EQ(d.u(), c.eu) << c.u << "," << c.v;
        EXPECT_DOUBLE_EQ(d.v(), c.ev) << c.u << "," << c.v;
        // The same input goes through the vector and array constructors too, because each has to
        // apply the same cut-off.
        QVParDirection fromVector(QVParVector(c.u, c.v));
        EXPECT_DOUBLE_EQ(fromVector.u(), c.eu);
        double raw[2] = {c.u, c.v};
        EXPECT_DOUBLE_EQ(QVParDirection(raw).v(), c.ev);
    }
    QVParDirection n = -QVParDirection(3, 4);
    EXPECT_DOUBLE_EQ(n.u(), -0.6);
    EXPECT_DOUBLE_EQ(n.v(), -0.8);
    QVParVector asVector(QVParDirection(3, 4));
    EXPECT_DOUBLE_EQ(asVector.len(), 1.0);
}

TEST(QVParPosition, Arithmetic) {
    QVParPosition p(1, 2);
    QVParPosition q = p + QVParVector(2, 3);
    EXPECT_EQ(double(q.u()), 3.0);
    EXPECT_EQ(double(q.v()), 5.0);
    // Subtracting two positions yields a vector, not another position.
    QVParVector diff = q - p;
    EXPECT_EQ(double(diff.du()), 2.0);
    EXPECT_EQ(double(diff.dv()), 3.0);
    QVParPosition r = QVParVector(1, 1) + p - QVParVector(0, 2);
    EXPECT_EQ(double(r.u()), 2.0);
    EXPECT_EQ(double(r.v()), 1.0);
    EXPECT_EQ(p % QVParVector(3, 4), 11.0);
    EXPECT_EQ(QVParVector(3, 4) % p, 11.0);
    // The direction is stored as (0.6, 0.8), so the product is the projected length 0.6 + 1.6 =
    // 2.2, against 11 for the raw vector.
    EXPECT_DOUBLE_EQ(p % QVParDirection(3, 4), 2.2);
    EXPECT_DOUBLE_EQ(QVParDirection(3, 4) % p, 2.2);
    p += QVParVector(1, 1);
    p -= QVParVector(0, 3);
    EXPECT_EQ(double(p.u()), 2.0);
    EXPECT_EQ(double(p.v()), 0.0);
    double raw[2] = {4, 5};
    EXPECT_EQ(double(QVParPosition(raw).u()), 4.0);
}

TEST(QVParBox, RangesAndTests) {
    QVParBox e;
    EXPECT_EQ(e.u_range().empty(), 1);
    EXPECT_EQ(e.v_range().empty(), 1);
    // Both ranges hold the standard empty pair, so the low corner is at 1 and the high corner at
    // 0. Corners mean something only after the ranges are known not to be empty.
    EXPECT_EQ(double(e.low().u()), 1.0);
    EXPECT_EQ(double(e.high().v()), 0.0);

    // The corners need not be the lowest and highest: each axis is sorted by itself.
    QVParBox b(QVParPosition(2, 1), QVParPosition(0, 3));
    EXPECT_EQ(b.u_range() == QVInterval(0, 2), 1);
    EXPECT_EQ(b.v_range() == QVInterval(1, 3), 1);
    EXPECT_EQ(double(b.mid().u()), 1.0);
    EXPECT_EQ(double(b.mid().v()), 2.0);

    QVParBox slab(QVInterval(0, 2), QVInterval(5, 9));
    // Multiplying by a direction projects the box onto it. The v component is zero, so the range
    // [5, 9] adds nothing, and the reversed direction below mirrors the result to [-2, 0].
    EXPECT_EQ((QVParDirection(1, 0) % slab) == QVInterval(0, 2), 1);
    EXPECT_EQ((slab % QVParDirection(-1, 0)) == QVInterval(-2, 0), 1);

    QVParBox unit(QVInterval(0, 1), QVInterval(0, 1));
    // Boxes overlap only if they do so on both axes, and a gap of 0.0000005 still counts as
    // touching.
    EXPECT_EQ(unit && QVParBox(QVInterval(1.0000005, 2), QVInterval(0, 1)), 1);
    EXPECT_EQ(unit && QVParBox(QVInterval(1.1, 2), QVInterval(0, 1)), 0);
    EXPECT_EQ(unit >> QVParPosition(0.5, 1.0000005), 1);
    EXPECT_EQ(unit >> QVParPosition(0.5, 1.001), 0);
    EXPECT_EQ(QVParPosition(0.5, 0.5) << unit, 1);
    EXPECT_EQ(unit >> QVParBox(QVParPosition(0.2, 0.2)), 1);
    EXPECT_EQ(QVParBox(QVParPosition(0.2, 0.2), QVParPosition(0.4, 1.5)) << unit, 0);

    QVParBox moved = unit + QVParVector(1, 2);
    EXPECT_EQ(moved.low().u() == 1.0, 1);
    EXPECT_EQ((QVParVector(1, 2) + unit).high().v() == 3.0, 1);
    EXPECT_EQ((moved - QVParVector(1, 2)).u_range() == unit.u_range(), 1);
    QVParBox hull = unit | moved;
    EXPECT_EQ(hull.high().v() == 3.0, 1);
    QVParBox meet = unit & QVParBox(QVInterval(0.5, 4), QVInterval(-1, 0.25));
    EXPECT_EQ(meet.u_range() == QVInterval(0.5, 1), 1);
    EXPECT_EQ(meet.v_range() == QVInterval(0, 0.25), 1);
    QVParBox c = unit;
    // The hull is [0, 2] by [0, 3], the intersection cuts both axes to [0, 1.5], and the shifts
    // then move u up and v down by 1.
    c |= moved;
    c &= QVParBox(QVInterval(0, 1.5), QVInterval(0, 1.5));
    c += QVParVector(1, 0);
    c -= QVParVector(0, 1);
    EXPECT_EQ(c.u_range() == QVInterval(1, 2.5), 1);
    EXPECT_EQ(c.v_range() == QVInterval(-1, 0.5), 1);
    // A setter replaces one whole range, so a single axis can be emptied while the other keeps its
    // values.
    c.SetURange(QVInterval());
    EXPECT_EQ(c.u_range().empty(), 1);
    c.SetVRange(QVInterval(3.0));
    EXPECT_EQ(c.v_range().scalar(), 1);
}

} // namespace
