/*
 * Exercises the position-list helpers on small hand-made sets: collinearity, extremes and sorting
 * along a direction, centroid, membership, deletion and unit conversion. A fixture owns the
 * positions and gives the list raw pointers to them, so results can be compared by address, which
 * shows that the caller's own entries come back. Calls that report a status give 1 for success and
 * 0 for refusal. The case that writes the process-wide unit factor first creates a guard that puts
 * it back.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ToleranceGuard.h"
#include "containers/AQVLinList.h"
#include "geometry/PointSetUtil.h"

namespace {

// A position list over positions the fixture owns; null entries stand for nullptr items.
class Positions {
public:
    // Addresses are taken only after m_owned is complete; if the vector grew later, its elements
    // could move and leave the list with dangling pointers.
    explicit Positions(std::initializer_list<QVPosition> ps) : m_owned(ps) {
        for (QVPosition& p : m_owned) list.push(&p);
    }
    // Indexes the owned positions in construction order, which sorting the list does not change,
    // while item() follows the list's current order. Comparing the two shows where an entry went.
    QVPosition* operator[](int i) { return &m_owned[i]; }
    QVPosition* item(int i) const { return static_cast<QVPosition*>(list[i]); }

    AQV_Lin_List list;

private:
    std::vector<QVPosition> m_owned;
};

// Dereferences every entry, so the list must hold no nullptr item.
std::vector<double> Xs(const AQV_Lin_List& list) {
    std::vector<double> xs;
    for (int i = 0; i < list.num_entry(); ++i) xs.push_back(static_cast<QVPosition*>(list[i])->x());
    return xs;
}

TEST(PointSetUtil, Collinearity) {
    PointSetUtil util;
    const QVPosition line[] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {5, 0, 0}, {3, 0.01, 0}};
    // A count of 4 leaves out the last position, which lies 0.01 off the x axis and makes the next
    // call fail.
    EXPECT_EQ(util.ArePositionsCollinear(line, 4), 1);
    EXPECT_EQ(util.ArePositionsCollinear(line, 5), 0);
    EXPECT_EQ(util.ArePositionsCollinear(line + 3, 2), 1);
    EXPECT_EQ(util.ArePositionsCollinear(nullptr, 3), 0);
    const QVPosition same[] = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
    // Coincident positions give no direction, yet they count as collinear.
    EXPECT_EQ(util.ArePositionsCollinear(same, 3), 1);
    // The farthest position sets the direction, whatever the order.
    const QVPosition diagonal[] = {{1, 1, 1}, {0, 0, 0}, {4, 4, 4}, {1, 1, 1}, {-2, -2, -2}};
    EXPECT_EQ(util.ArePositionsCollinear(diagonal, 5), 1);
}

TEST(PointSetUtil, ExtremePositionsAlongADirection) {
    PointSetUtil util;
    Positions pts{{2, 0, 0}, {0, 0, 0}, {5, 0, 0}, {1, 0, 0}};
    QVPosition *low = nullptr, *high = nullptr;
    ASSERT_EQ(util.FindExtremePositionsAlongDirection(QVVector(1, 0, 0), pts.list, low, high, 0), 1);
    EXPECT_EQ(low, pts[1]);
    EXPECT_EQ(high, pts[2]);
    // Along -x the positions measure -2, 0, -5 and -1, so the ends swap: x = 5 is now the low one.
    ASSERT_EQ(util.FindExtremePositionsAlongDirection(QVVector(-1, 0, 0), pts.list, low, high, 0), 1);
    EXPECT_EQ(low, pts[2]);
    EXPECT_EQ(high, pts[1]);

    // With projection the caller's entries come back, not their projections.
    Positions scattered{{2, 1, 0}, {0, 3, 0}, {5, -2, 0}};
    ASSERT_EQ(util.FindExtremePositionsAlongDirection(QVVector(1, 0, 0), scattered.list, low, high, 1), 1);
    EXPECT_EQ(low, scattered[1]);
    EXPECT_EQ(high, scattered[2]);

    // An unknown projection flag and a single position give nothing.
    EXPECT_EQ(util.FindExtremePositionsAlongDirection(QVVector(1, 0, 0), pts.list, low, high, 2), 0);
    // Both pointers still held results from the call before, so a refused call clears them instead
    // of leaving them stale.
    EXPECT_EQ(low, nullptr);
    EXPECT_EQ(high, nullptr);
    Positions one{{1, 1, 1}};
    EXPECT_EQ(util.FindExtremePositionsAlongDirection(QVVector(1, 0, 0), one.list, low, high, 0), 0);
}

TEST(PointSetUtil, SortAlongADirection) {
    PointSetUtil util;
    Positions pts{{2, 0, 0}, {0, 0, 0}, {5, 0, 0}, {1, 0, 0}};
    ASSERT_EQ(util.SortPositionsAlongDirection(QVVector(1, 0, 0), pts.list, 0), 1);
    EXPECT_EQ(Xs(pts.list), (std::vector<double>{0, 1, 2, 5}));
    ASSERT_EQ(util.SortPositionsAlongDirection(QVVector(-1, 0, 0), pts.list, 0), 1);
    EXPECT_EQ(Xs(pts.list), (std::vector<double>{5, 2, 1, 0}));

    // Off-line positions ordered by their projections; the list keeps the caller's entries.
    Positions scattered{{3, 7, 0}, {-1, -4, 2}, {10, 0, 0}, {0.5, 1, 1}};
    // The projections are 3, -1, 10 and 0.5, which puts the entries in the order 1, 3, 0, 2.
    ASSERT_EQ(util.SortPositionsAlongDirection(QVVector(1, 0, 0), scattered.list, 1), 1);
    ASSERT_EQ(scattered.list.num_entry(), 4);
    EXPECT_EQ(scattered.item(0), scattered[1]);
    EXPECT_EQ(scattered.item(1), scattered[3]);
    EXPECT_EQ(scattered.item(2), scattered[0]);
    EXPECT_EQ(scattered.item(3), scattered[2]);

    Positions one{{4, 0, 0}};
    // A single position is refused, and the list keeps its entry.
    EXPECT_EQ(util.SortPositionsAlongDirection(QVVector(1, 0, 0), one.list, 0), 0);
    EXPECT_EQ(one.list.num_entry(), 1);
    EXPECT_EQ(util.SortPositionsAlongDirection(QVVector(1, 0, 0), pts.list, 2), 0);
}

TEST(PointSetUtil, CentroidCountsNullEntries) {
    PointSetUtil util;
    Positions pts{{2, 0, 0}, {4, 6, 0}};
    pts.list.push(nullptr);
    QVPosition sum;
    util.ComputeCentroid(pts.list, sum);
    // The null entry adds nothing to the sum but does count in the divisor: (2 + 4) / 3 = 2 and (0
    // + 6) / 3 = 2.
    EXPECT_DOUBLE_EQ(sum.x(), 2);
    EXPECT_DOUBLE_EQ(sum.y(), 2);

    AQV_Lin_List empty;
    QVPosition untouched(7, 7, 7);
    // With no entries there is nothing to divide by, and the output keeps its earlier value.
    util.ComputeCentroid(empty, untouched);
    EXPECT_DOUBLE_EQ(untouched.x(), 7);
}

TEST(PointSetUtil, Membership) {
    PointSetUtil util;
    Positions a{{1, 2, 3}, {4, 5, 6}};
    Positions b{{4, 5, 6.00005}, {0, 0, 0}, {1, 2, 3}};
    b.list.push(nullptr);
    // Matching allows a small tolerance: 0.00001 off in x still counts, as does 0.00005 off in z
    // in the next containment test.
    EXPECT_EQ(util.ContainsPosition(QVPosition(1.00001, 2, 3), b.list), 1);
    EXPECT_EQ(util.ContainsPosition(QVPosition(9, 9, 9), b.list), 0);
    EXPECT_EQ(util.ContainsAllPositions(a.list, b.list), 1);
    // Containment is one-way: the origin in b has no match in a.
    EXPECT_EQ(util.ContainsAllPositions(b.list, a.list), 0);
    AQV_Lin_List empty;
    // An empty list is contained in any list, as no entry can fail the test.
    EXPECT_EQ(util.ContainsAllPositions(empty, a.list), 1);
}

TEST(PointSetUtil, DeletePositionsEmptiesTheList) {
    PointSetUtil util;
    AQV_Lin_List list;
    // The entries come from new because the call frees them; the fixture's positions, which live
    // inside a vector, must not be passed to it.
    list.push(new QVPosition(1, 0, 0));
    list.push(new QVPosition(2, 0, 0));
    util.DeletePositions(list);
    EXPECT_EQ(list.num_entry(), 0);
}

TEST(PointSetUtil, UnitConversion) {
    QVPosition out(9, 9, 9);
    ASSERT_EQ(PointSetUtil::ConvertPositionUnits(PointSetUtil::UNIT_INCH, PointSetUtil::UNIT_MILLIMETRE,
                                                 QVPosition(1, 2, 0), out),
              1);
    EXPECT_DOUBLE_EQ(out.x(), 25.4);
    EXPECT_DOUBLE_EQ(out.y(), 50.8);
    ASSERT_EQ(PointSetUtil::ConvertPositionUnits(1, 5, QVPosition(1, 0, 0), out), 1);
    EXPECT_DOUBLE_EQ(out.x(), 3.937e-05);  // the table's literal, not 1 / 25400
    ASSERT_EQ(PointSetUtil::ConvertPositionUnits(2, 2, QVPosition(3, 4, 5), out), 1);
    EXPECT_DOUBLE_EQ(out.z(), 5);

    out = QVPosition(9, 9, 9);
    // Unit code 0 is refused on either side, and the output is not written.
    EXPECT_EQ(PointSetUtil::ConvertPositionUnits(0, 2, QVPosition(1, 2, 3), out), 0);
    EXPECT_EQ(PointSetUtil::ConvertPositionUnits(2, 0, QVPosition(1, 2, 3), out), 0);
    EXPECT_DOUBLE_EQ(out.x(), 9);

    ToleranceGuard guard;
    UNIT_CONV_FACTOR = 25.4;
    PointSetUtil util;
    // Program units come from dividing by the factor: 25.4 / 25.4 = 1 and 50.8 / 25.4 = 2.
    util.ConvertToProgramUnits(QVPosition(25.4, 50.8, 0), out);
    EXPECT_DOUBLE_EQ(out.x(), 1);
    EXPECT_DOUBLE_EQ(out.y(), 2);
}

}  // namespace
