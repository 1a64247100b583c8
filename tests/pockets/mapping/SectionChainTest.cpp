// The section outline of a through pocket: the wall segments chained from a free end and closed
// by a line, a closed ring or a gap giving no chain, and the circle through an arc's points.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "MIL/para/MDL/QVProfileSegment.h"
#include "geometry/QVUnitVector.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"

namespace {

QVProfileSegment* Line(double x0, double y0, double x1, double y1) {
    auto* s = new QVProfileSegment;
    const double a[3] = {x0, y0, 0.0}, b[3] = {x1, y1, 0.0};
    s->SetStartPos(a);
    s->SetEndPos(b);
    s->SetCurveType(CURVE_TYPE_LINE);
    return s;
}

std::vector<std::vector<double>> Ends(const AQVList<QVProfileSegment*>& chain) {
    std::vector<std::vector<double>> out;
    for (int i = 0; i < chain.GetCount(); ++i) {
        double a[3], b[3];
        chain[i]->GetStartPos(a);
        chain[i]->GetEndPos(b);
        out.push_back({a[0], a[1], b[0], b[1]});
    }
    return out;
}

TEST(SectionChain, AnOpenChainIsFollowedFromAFreeEndWhereverItIsListedAndClosedByALine) {
    // The three walls of a slot, (0,0)-(1,0)-(1,1)-(0,1), listed in several orders and senses.
    struct Wall {
        int index; // 0, 1, 2: the walls from (0,0) on
        bool reversed;
    };
    struct Case {
        const char* name;
        std::vector<Wall> order;
    };
    const Case cases[] = {{"in order", {{0, false}, {1, false}, {2, false}}},
                          {"inner wall first", {{1, false}, {0, false}, {2, false}}},
                          {"reversed, inner first", {{1, true}, {2, false}, {0, true}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double walls[3][4] = {{0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 1}};
        AQVList<QVProfileSegment*> segments;
        std::vector<std::unique_ptr<QVProfileSegment>> owned;
        for (size_t k = 0; k < c.order.size(); ++k) {
            const double* w = walls[c.order[k].index];
            QVProfileSegment* s = c.order[k].reversed ? Line(w[2], w[3], w[0], w[1]) : Line(w[0], w[1], w[2], w[3]);
            owned.emplace_back(s);
            segments.Add(s);
        }
        CMfgMcPocketMapper::ChainSectionSegments(segments);
        ASSERT_EQ(segments.GetCount(), 4);
        owned.emplace_back(segments[3]); // the closing line
        // A connected run of the three walls, closed from its last end back to its first start.
        const auto ends = Ends(segments);
        for (int i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(ends[static_cast<size_t>(i)][2], ends[static_cast<size_t>((i + 1) % 4)][0]) << i;
            EXPECT_DOUBLE_EQ(ends[static_cast<size_t>(i)][3], ends[static_cast<size_t>((i + 1) % 4)][1]) << i;
        }
        // The closing line joins the two free ends (0,0) and (0,1).
        const std::vector<double>& closing = ends[3];
        EXPECT_DOUBLE_EQ(closing[0], 0.0);
        EXPECT_DOUBLE_EQ(closing[2], 0.0);
        EXPECT_DOUBLE_EQ(std::abs(closing[1] - closing[3]), 1.0);
    }
}

TEST(SectionChain, AClosedRingOrAGapGivesNoChain) {
    std::vector<std::unique_ptr<QVProfileSegment>> owned;
    {
        AQVList<QVProfileSegment*> ring;
        for (QVProfileSegment* s : {Line(0, 0, 1, 0), Line(1, 0, 1, 1), Line(1, 1, 0, 1), Line(0, 1, 0, 0)}) {
            owned.emplace_back(s);
            ring.Add(s);
        }
        CMfgMcPocketMapper::ChainSectionSegments(ring);
        EXPECT_EQ(ring.GetCount(), 0);
    }
    {
        AQVList<QVProfileSegment*> gap;
        for (QVProfileSegment* s : {Line(0, 0, 1, 0), Line(1, 0, 1, 1), Line(5, 5, 6, 5)}) {
            owned.emplace_back(s);
            gap.Add(s);
        }
        CMfgMcPocketMapper::ChainSectionSegments(gap);
        EXPECT_EQ(gap.GetCount(), 0);
    }
}

TEST(SectionChain, TheCircleThroughThreePointsAndNoneThroughCollinearOnes) {
    QVPosition centre;
    QVUnitVector axis;
    double radius = 0.0;
    ASSERT_EQ(CMfgMcPocketMapper::CircleThroughThreePoints(QVPosition(3, 2, 1), QVPosition(2, 3, 1), QVPosition(1, 2, 1),
                                                           centre, axis, radius),
              1);
    EXPECT_NEAR((centre - QVPosition(2, 2, 1)).len(), 0.0, 1e-12);
    EXPECT_NEAR(radius, 1.0, 1e-12);
    EXPECT_NEAR(axis.z(), 1.0, 1e-12);
    EXPECT_EQ(CMfgMcPocketMapper::CircleThroughThreePoints(QVPosition(0, 0, 0), QVPosition(1, 1, 1), QVPosition(2, 2, 2),
                                                           centre, axis, radius),
              0);
}

} // namespace
