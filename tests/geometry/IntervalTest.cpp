/*
 * Pins down how an interval behaves when it is finite, one-sided, infinite or empty. An interval
 * stores a low, a high and a kind, and the kind decides which bounds count, so the number stored
 * for an open side is only a leftover. Empty is not a kind of its own: it is a finite interval
 * whose low exceeds its high, with 1 and 0 as the standard form. Construction and predicates are
 * checked first, then arithmetic, set operations, containment and ordering, which rely on those
 * rules.
 */
#include <gtest/gtest.h>

#include "geometry/QVInterval.h"

namespace {

// Kinds as stored, with both bounds.
void ExpectInterval(const QVInterval& i, double low, double high, eQVIntervalType kind) {
    EXPECT_EQ(i.type(), kind);
    // EXPECT_DOUBLE_EQ allows a few units of rounding and treats -0.0 as equal to 0.0, which the
    // negation case needs.
    EXPECT_DOUBLE_EQ(i.low(), low);
    EXPECT_DOUBLE_EQ(i.high(), high);
}

// INTERVAL_BY_BOUNDS derives the kind from which pointers are given, and a null pointer leaves
// that side open.
QVInterval Below(double low) { return QVInterval(INTERVAL_BY_BOUNDS, &low, nullptr); }
QVInterval Above(double high) { return QVInterval(INTERVAL_BY_BOUNDS, nullptr, &high); }
QVInterval Unbounded() { return QVInterval(INTERVAL_BY_BOUNDS, nullptr, nullptr); }

TEST(QVInterval, DefaultIsCanonicalEmpty) {
    QVInterval e;
    ExpectInterval(e, 1.0, 0.0, INTERVAL_FINITE);
    EXPECT_EQ(e.empty(), 1);
    // Length and midpoint come straight from the stored 1 and 0, giving 0 - 1 = -1 and 0.5, so
    // emptiness has to be tested before either is used.
    EXPECT_EQ(e.length(), -1.0);
    EXPECT_EQ(e.mid_pt(), 0.5);
    EXPECT_EQ(e.scalar(), 0);
    EXPECT_EQ(e.bounded(), 1);
    EXPECT_EQ(e.unbounded(), 0);
}

TEST(QVInterval, Constructors) {
    ExpectInterval(QVInterval(5.0, 2.0), 2, 5, INTERVAL_FINITE);
    EXPECT_EQ(QVInterval(3.0).scalar(), 1);
    double two = 2, five = 5, seven = 7;
    // A missing bound keeps its default, 1 for low and 0 for high, so the stored pair here is 2
    // and 0 although the interval is open above.
    ExpectInterval(QVInterval(INTERVAL_BY_BOUNDS, &two, nullptr), 2, 0, INTERVAL_FINITE_BELOW);
    ExpectInterval(QVInterval(INTERVAL_BY_BOUNDS, nullptr, &two), 1, 2, INTERVAL_FINITE_ABOVE);
    ExpectInterval(QVInterval(INTERVAL_BY_BOUNDS, nullptr, nullptr), 1, 0, INTERVAL_INFINITE);
    ExpectInterval(QVInterval(INTERVAL_BY_BOUNDS, &five, &two), 2, 5, INTERVAL_FINITE);
    ExpectInterval(QVInterval(INTERVAL_FINITE, &five, &two), 2, 5, INTERVAL_FINITE);
    // Bounds are put in order only for a finite result. A one-sided kind keeps 5 and 2 as given,
    // because swapping them would change the bound that counts.
    ExpectInterval(QVInterval(INTERVAL_FINITE_BELOW, &five, &two), 5, 2, INTERVAL_FINITE_BELOW);
    // With an explicit kind and one pointer, that value fills both bounds, even when the pointer
    // belongs to the side the kind leaves open.
    ExpectInterval(QVInterval(INTERVAL_FINITE_ABOVE, &seven, nullptr), 7, 7, INTERVAL_FINITE_ABOVE);
    ExpectInterval(QVInterval(INTERVAL_INFINITE, nullptr, &seven), 7, 7, INTERVAL_INFINITE);
    // An explicit finite kind without bounds is the empty interval, whereas INTERVAL_BY_BOUNDS
    // without bounds is infinite.
    ExpectInterval(QVInterval(INTERVAL_FINITE, nullptr, nullptr), 1, 0, INTERVAL_FINITE);
}

TEST(QVInterval, PredicatesByKind) {
    const struct {
        QVInterval i;
        // Expected answers for bounded below and above, then unbounded below and above. In each
        // row the second pair is the opposite of the first.
        int bb, ba, ub, ua;
    } cases[] = {
        {QVInterval(0, 1), 1, 1, 0, 0},
        {Below(2), 1, 0, 0, 1},
        {Above(2), 0, 1, 1, 0},
        {Unbounded(), 0, 0, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.i.bounded_below(), c.bb);
        EXPECT_EQ(c.i.bounded_above(), c.ba);
        EXPECT_EQ(c.i.unbounded_below(), c.ub);
        EXPECT_EQ(c.i.unbounded_above(), c.ua);
        // Below(2) stores 2 and 0, and Unbounded() stores 1 and 0, yet neither is empty, so
        // emptiness must look at the kind before comparing bounds.
        EXPECT_EQ(c.i.empty(), 0);
    }
    EXPECT_EQ(Below(2).finite_below(), 1);
    EXPECT_EQ(Above(2).finite_above(), 1);
    EXPECT_EQ(Unbounded().infinite(), 1);
    // Length is high minus low even for an open side, here 0 - 2, so it carries no meaning for a
    // one-sided interval.
    EXPECT_EQ(Below(2).length(), -2.0);
    EXPECT_EQ(QVInterval(1, 4).length(), 3.0);
    // The fraction is not clamped to 0..1: 1 + 2 * 3 = 7 lies beyond the upper end.
    EXPECT_EQ(QVInterval(1, 4).interpolate(2.0), 7.0);
    EXPECT_EQ(QVInterval(1, 4).start_pt(), 1.0);
    EXPECT_EQ(QVInterval(1, 4).end_pt(), 4.0);
    // Even kind 1 with the stored high below the low (set by hand) is empty; other kinds never are.
    QVInterval i(0, 1);
    // Unlike the constructor, the setter does not reorder, so low 3 stays above high 1.
    i.set_low(3);
    EXPECT_EQ(i.empty(), 1);
    QVInterval b = Below(5);
    EXPECT_EQ(b.empty(), 0);
}

TEST(QVInterval, ArithmeticWithNumbers) {
    QVInterval a(1, 2);
    ExpectInterval(a + 1.0, 2, 3, INTERVAL_FINITE);
    ExpectInterval(1.0 + a, 2, 3, INTERVAL_FINITE);
    ExpectInterval(a - 1.0, 0, 1, INTERVAL_FINITE);
    // A negative factor turns the bounds round: 1 and 2 become -1 and -2, which are stored as -2
    // and -1.
    ExpectInterval(a * -1.0, -2, -1, INTERVAL_FINITE);
    ExpectInterval(2.0 * a, 2, 4, INTERVAL_FINITE);
    ExpectInterval(a / 2.0, 0.5, 1, INTERVAL_FINITE);
    ExpectInterval(a / -2.0, -1, -0.5, INTERVAL_FINITE);
    // Division by zero does not fail. The kind becomes infinite and the stored bounds stay as they
    // were.
    EXPECT_EQ((a / 0.0).type(), INTERVAL_INFINITE);
    ExpectInterval(a / 0.0, 1, 2, INTERVAL_INFINITE);

    // Negation swaps the stored pair as well as the open side: 2 and 0 become -0 and -2.
    ExpectInterval(-Below(2), -0.0, -2, INTERVAL_FINITE_ABOVE);
    EXPECT_EQ((10.0 - Below(2)).type(), INTERVAL_FINITE_ABOVE);
    EXPECT_EQ((10.0 - Below(2)).high(), 8.0);
    EXPECT_EQ((Below(2) * -3.0).type(), INTERVAL_FINITE_ABOVE);
    EXPECT_EQ((Below(2) * -3.0).high(), -6.0);
    EXPECT_EQ((Above(2) / -1.0).type(), INTERVAL_FINITE_BELOW);

    // The empty interval is left as it is by negation, scaling and division.
    QVInterval e;
    // Plain negation would turn the stored 1 and 0 into -0 and -1, still empty but no longer the
    // standard form. Division by zero would even make it infinite.
    EXPECT_EQ(-e == e, 1);
    EXPECT_EQ(e * -2.0 == e, 1);
    EXPECT_EQ(e / 0.0 == e, 1);

    QVInterval c(1, 2);
    // Traced through the four steps: [2, 3], then [1.5, 2.5], then [3, 5], then [1, 5/3].
    c += 1.0;
    c -= 0.5;
    c *= 2.0;
    c /= 3.0;
    ExpectInterval(c, 1, 5.0 / 3.0, INTERVAL_FINITE);
}

TEST(QVInterval, ArithmeticBetweenIntervals) {
    ExpectInterval(QVInterval(1, 2) + QVInterval(3, 4), 4, 6, INTERVAL_FINITE);
    // Each bound subtracts the opposite one: 1 - 4 = -3 and 2 - 3 = -1.
    ExpectInterval(QVInterval(1, 2) - QVInterval(3, 4), -3, -1, INTERVAL_FINITE);
    EXPECT_EQ((QVInterval(1, 2) + QVInterval()).empty(), 1);
    EXPECT_EQ((QVInterval() + QVInterval(1, 2)).empty(), 1);
    // Kinds: a sum is bounded below only when both are; a difference takes the other's opposite side.
    EXPECT_EQ((QVInterval(1, 2) + Below(0)).type(), INTERVAL_FINITE_BELOW);
    EXPECT_EQ((QVInterval(1, 2) - Below(0)).type(), INTERVAL_FINITE_ABOVE);
    EXPECT_EQ((QVInterval(1, 2) - Above(0)).type(), INTERVAL_FINITE_BELOW);
    // One operand has no top and the other no bottom, so the sum is open both ways.
    EXPECT_EQ((Below(1) + Above(0)).type(), INTERVAL_INFINITE);
}

TEST(QVInterval, UnionAndIntersection) {
    // An empty operand has to be skipped. Merging its stored 1 and 0 as numbers would stretch an
    // interval such as [3, 4] down to 1.
    ExpectInterval(QVInterval(1, 2) | QVInterval(), 1, 2, INTERVAL_FINITE);
    ExpectInterval(QVInterval() | QVInterval(1, 2), 1, 2, INTERVAL_FINITE);
    QVInterval hull = QVInterval(0, 1) | Below(5);
    EXPECT_EQ(hull.type(), INTERVAL_FINITE_BELOW);
    EXPECT_EQ(hull.low(), 0.0);
    // The union is a hull, so the gap between 1 and 3 becomes part of it.
    ExpectInterval(QVInterval(0, 1) | QVInterval(3, 4), 0, 4, INTERVAL_FINITE);

    // Nearly touching ranges meet in their midpoint; disjoint ones give the canonical empty interval.
    ExpectInterval(QVInterval(0, 1) & QVInterval(1.0000005, 2), 1.00000025, 1.00000025, INTERVAL_FINITE);
    QVInterval apart = QVInterval(0, 1) & QVInterval(1.1, 2);
    ExpectInterval(apart, 1, 0, INTERVAL_FINITE);
    EXPECT_EQ(apart == QVInterval(), 1);
    ExpectInterval(QVInterval(0, 3) & QVInterval(1, 2), 1, 2, INTERVAL_FINITE);
    ExpectInterval(QVInterval(0, 1) & QVInterval(1, 2), 1, 1, INTERVAL_FINITE);
    EXPECT_EQ((QVInterval(0, 1) & QVInterval()).empty(), 1);
    EXPECT_EQ((QVInterval() & QVInterval(0, 1)).empty(), 1);
    // One-sided ranges take their bound from the other and become bounded.
    ExpectInterval(Below(2) & Above(5), 2, 5, INTERVAL_FINITE);
    ExpectInterval(Below(2) & QVInterval(0, 3), 2, 3, INTERVAL_FINITE);
    ExpectInterval(Unbounded() & QVInterval(0, 3), 0, 3, INTERVAL_FINITE);
    EXPECT_EQ((Below(2) & Below(4)).low(), 4.0);
    EXPECT_EQ((Below(2) & Below(4)).type(), INTERVAL_FINITE_BELOW);
    // The bounds would be 6 and 5. They must give the empty interval and not be swapped into [5,
    // 6].
    ExpectInterval(Below(6) & Above(5), 1, 0, INTERVAL_FINITE);

    QVInterval c(0, 1);
    // The hull is [0, 3], and the intersection then trims it on both sides.
    c |= QVInterval(2, 3);
    c &= QVInterval(0.5, 2.5);
    ExpectInterval(c, 0.5, 2.5, INTERVAL_FINITE);
}

TEST(QVInterval, Overlap) {
    // This is an overloaded operator that returns an int, so both operands are evaluated, unlike
    // with the built-in &&.
    EXPECT_EQ(QVInterval(0, 1) && QVInterval(1.0000005, 2), 1);
    EXPECT_EQ(QVInterval(1.0000005, 2) && QVInterval(0, 1), 1);
    EXPECT_EQ(QVInterval(0, 1) && QVInterval(1.1, 2), 0);
    EXPECT_EQ(QVInterval(0, 1) && QVInterval(), 0);
    EXPECT_EQ(QVInterval() && QVInterval(0, 1), 0);
    // Both ranges run down without limit, so they share values however far apart their upper
    // bounds lie.
    EXPECT_EQ(Above(-100) && Above(5), 1);
    EXPECT_EQ(Above(-100) && QVInterval(0, 1), 0);
    EXPECT_EQ(QVInterval(0, 1) && Above(-100), 0);
    EXPECT_EQ(Below(0.5) && QVInterval(0, 1), 1);
    EXPECT_EQ(Below(2) && QVInterval(0, 1), 0);
    EXPECT_EQ(Below(-5) && QVInterval(0, 1), 1);
    EXPECT_EQ(QVInterval(0, 0) && QVInterval(0, 0), 1);
}

TEST(QVInterval, Containment) {
    // The left side contains the right. A point 0.0000005 outside still counts and one 0.00001
    // outside does not, and the small slack applies at the low end too.
    EXPECT_EQ(QVInterval(0, 1) >> 1.0000005, 1);
    EXPECT_EQ(QVInterval(0, 1) >> 1.00001, 0);
    EXPECT_EQ(QVInterval(0, 1) >> -0.0000005, 1);
    EXPECT_EQ(1.0000005 << QVInterval(0, 1), 1);
    EXPECT_EQ(Below(2) >> 1e9, 1);
    EXPECT_EQ(Below(2) >> 1.0, 0);
    EXPECT_EQ(Unbounded() >> -1e9, 1);
    EXPECT_EQ(QVInterval() >> 0.5, 0);

    // The empty interval lies in every interval, the empty one included, and contains nothing else.
    EXPECT_EQ(QVInterval(0, 1) >> QVInterval(), 1);
    EXPECT_EQ(QVInterval() >> QVInterval(), 1);
    EXPECT_EQ(QVInterval() >> QVInterval(0, 1), 0);
    EXPECT_EQ(QVInterval(0, 1) >> QVInterval(0.2, 1.0000005), 1);
    EXPECT_EQ(QVInterval(0, 1) >> QVInterval(0.2, 1.1), 0);
    // A bounded interval cannot hold one that is open on a side, even though the low bound 0.5
    // lies inside.
    EXPECT_EQ(QVInterval(0, 1) >> Below(0.5), 0);
    EXPECT_EQ(Below(0) >> Below(0.5), 1);
    EXPECT_EQ(Below(0) >> Above(0.5), 0);
    EXPECT_EQ(Unbounded() >> Above(0.5), 1);
    EXPECT_EQ(QVInterval(0.2, 0.3) << QVInterval(0, 1), 1);
}

TEST(QVInterval, OrderComparisons) {
    QVInterval a(0, 1), b(1, 2);
    // The high of the left side is compared with the low of the right: 1 < 1 fails, while 1 <= 1
    // holds.
    EXPECT_EQ(a < b, 0);
    EXPECT_EQ(a <= b, 1);
    EXPECT_EQ(b > a, 0);
    EXPECT_EQ(b >= a, 1);
    EXPECT_EQ(QVInterval(0, 1) < QVInterval(1.5, 2), 1);
    // The stored high of Below(2) is 0, so comparing it without looking at the kind would wrongly
    // give 1.
    EXPECT_EQ(Below(2) < 7.0, 0); // not bounded above
    EXPECT_EQ(a < 1.5, 1);
    EXPECT_EQ(a < 1.0, 0);
    EXPECT_EQ(a <= 1.0, 1);
    EXPECT_EQ(b > 0.5, 1);
    EXPECT_EQ(b >= 1.0, 1);
    EXPECT_EQ(b > 1.0, 0);
    EXPECT_EQ(0.5 < b, 1);
    EXPECT_EQ(1.0 <= b, 1);
    EXPECT_EQ(1.0 < b, 0);
    EXPECT_EQ(1.5 > a, 1);
    EXPECT_EQ(1.0 >= a, 1);
    EXPECT_EQ(Above(3) < QVInterval(4, 5), 1);
    EXPECT_EQ(QVInterval(4, 5) > Above(3), 1);
    EXPECT_EQ(Unbounded() < QVInterval(4, 5), 0);
}

TEST(QVInterval, Equality) {
    double one = 1, zero = 0;
    QVInterval k2(INTERVAL_FINITE_BELOW, &zero, &one);
    EXPECT_EQ(k2 == QVInterval(0, 1), 0); // same bounds, other kind
    EXPECT_EQ(QVInterval(0, 1) == QVInterval(0, 2), 0);
    // The constructor sorts its bounds, so the argument order leaves no trace in the comparison.
    EXPECT_EQ(QVInterval(0, 1) == QVInterval(1, 0), 1);
    EXPECT_EQ(QVInterval(0, 1) != QVInterval(0, 2), 1);
}

} // namespace
