// The wall ring of a pocket record walked from the topology: the order around the floor, the
// edges between the walls, the winding by volume type, and the far side face of a through pocket.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "BlindFixtures.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"

namespace {

using blindtest::kUp;

struct SharpPocket {
    blindtest::Part part;
    int floor = 0;
    std::vector<int> walls; // y = 5, x = 15, y = 15, x = 5
};

SharpPocket MakeSharpPocket(bool nurbs) {
    SharpPocket s;
    s.part = blindtest::MakePart(blindtest::Shape::Sharp, nurbs);
    s.floor = blindtest::PlanarFace(s.part, kUp, QVPosition(10, 10, 5));
    s.walls = blindtest::PocketWalls(s.part);
    return s;
}

void FillRecord(const SharpPocket& s, int volumeType, CMfgMcPocketInfo& record) {
    for (int w : s.walls)
        record.m_csfFaces.Add(w);
    record.m_cefFaces.Add(s.floor);
    record.m_axis[2] = -1.0;
    record.m_volumeType = volumeType;
}

TEST(WallOrdering, TheRingRunsAroundTheFloorWithItsEdgesAndWindsByVolumeType) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const SharpPocket s = MakeSharpPocket(nurbs);
        ASSERT_NE(s.part.body, 0);
        ASSERT_NE(s.floor, 0);
        for (int volumeType : {1, 2}) {
            SCOPED_TRACE(volumeType);
            CMfgMcPocketMapper mapper;
            CMfgMcPocketInfo record;
            FillRecord(s, volumeType, record);
            ASSERT_EQ(mapper.OrderPocketWalls(&record), 1);
            ASSERT_EQ(record.m_ninthFaces.GetCount(), 4);
            ASSERT_EQ(record.m_eighthIds.GetCount(), 4);
            std::vector<int> ring;
            for (int i = 0; i < 4; ++i)
                ring.push_back(record.m_ninthFaces[i]);
            std::vector<int> sorted = ring, walls = s.walls;
            std::sort(sorted.begin(), sorted.end());
            std::sort(walls.begin(), walls.end());
            EXPECT_EQ(sorted, walls);
            // Consecutive walls meet at the listed edges; a reversed ring reads its edges backwards
            // too, so that edge i lies before wall i.
            for (int i = 0; i < 4; ++i) {
                const int other = volumeType == 1 ? ring[(i + 1) % 4] : ring[(i + 3) % 4];
                const QVCoEdge c = GetCoEdgeBetweenFaces(QVFace(ring[i]), QVFace(other), nullptr);
                ASSERT_FALSE(c.IsNull()) << i;
                EXPECT_EQ(c.GetEdge().GetTag(), record.m_eighthIds[i]) << i;
            }
            // A depression's first corner edge runs along the axis on its first wall; a protrusion's
            // against it.
            const QVCoEdge first = GetCoEdgeBetweenFaces(QVFace(ring[0]), QVFace(ring[1]), nullptr);
            const double d = first.GetMidTangent() % QVVector(0, 0, -1);
            if (volumeType == 1)
                EXPECT_GT(d, 0.0);
            else
                EXPECT_LT(d, 0.0);
            EXPECT_EQ(record.m_closedRing, 1);
        }
    }
}

TEST(WallOrdering, AGivenRingIsKeptAndAFloorMeetingAnUnlistedFaceOpensTheRing) {
    const SharpPocket s = MakeSharpPocket(false);
    ASSERT_NE(s.part.body, 0);
    CMfgMcPocketMapper mapper;
    {
        // Three of the four walls: the walk meets the fourth, which is no wall, and gives up.
        CMfgMcPocketInfo record;
        FillRecord(s, 1, record);
        record.m_csfFaces.Remove(s.walls[3]);
        EXPECT_EQ(mapper.OrderPocketWalls(&record), 0);
        EXPECT_EQ(record.m_closedRing, 0);
        EXPECT_EQ(record.m_ninthFaces.GetCount(), 0);
    }
}

TEST(WallOrdering, GapsBetweenWallsAreFilledOnlyByListedBlendFaces) {
    // The four planar walls of a pocket with rounded vertical corners, in order around the floor:
    // no two of them meet, each pair is joined by one corner face.
    enum class Listed { Side, OtherBlend, Missing };
    struct Case {
        const char* name;
        Listed last; // where the corner after the last wall is listed; the others are side fillets
        int faces;
        int closed;
    };
    const Case cases[] = {
        {"every corner a side fillet", Listed::Side, 8, 1},
        {"one corner among the other blends", Listed::OtherBlend, 8, 1},
        {"one corner unlisted", Listed::Missing, 7, 0},
    };
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const blindtest::Part part = blindtest::MakePart(blindtest::Shape::CornerRadii, nurbs);
        ASSERT_NE(part.body, 0);
        const std::vector<int> walls = blindtest::PocketWalls(part);
        ASSERT_EQ(std::count(walls.begin(), walls.end(), 0), 0);
        // The corner between wall i and wall i + 1: the curved face that meets both.
        std::vector<int> corners;
        for (size_t i = 0; i < walls.size(); ++i) {
            const int a = walls[i], b = walls[(i + 1) % walls.size()];
            int corner = 0;
            for (int f : blindtest::CurvedFaces(part))
                if (!GetCoEdgeBetweenFaces(QVFace(f), QVFace(a), nullptr).IsNull() &&
                    !GetCoEdgeBetweenFaces(QVFace(f), QVFace(b), nullptr).IsNull())
                    corner = f;
            ASSERT_NE(corner, 0) << i;
            corners.push_back(corner);
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            CMfgMcPocketMapper mapper;
            CMfgMcPocketInfo record;
            for (size_t i = 0; i + 1 < corners.size(); ++i)
                record.m_sffFaces.Add(corners[i]);
            if (c.last == Listed::Side)
                record.m_sffFaces.Add(corners.back());
            else if (c.last == Listed::OtherBlend)
                record.m_otherBlendFaces.Add(corners.back());
            AQVList<int> ring;
            for (int w : walls)
                ring.Add(w);
            mapper.FillWallGaps(&record, ring);
            std::vector<int> expected;
            for (size_t i = 0; i < walls.size(); ++i) {
                expected.push_back(walls[i]);
                if (i + 1 < walls.size() || c.last != Listed::Missing)
                    expected.push_back(corners[i]);
            }
            ASSERT_EQ(ring.GetCount(), c.faces);
            std::vector<int> got;
            for (int i = 0; i < ring.GetCount(); ++i)
                got.push_back(ring[i]);
            EXPECT_EQ(got, expected);
            EXPECT_EQ(record.m_closedRing, c.closed);
        }
    }
}

TEST(WallOrdering, TheFarSideFaceIsTheFirstCoEdgesWhenNoLaterOneLiesFarther) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surfaces" : "analytic");
        const SharpPocket s = MakeSharpPocket(nurbs);
        ASSERT_NE(s.floor, 0);
        // The wall coedges along the floor, the one whose mid point lies farthest from the floor's
        // inner point first: no other lies as far along its direction, so its wall is the answer.
        const QVPosition p = GetFaceInnerPoint(QVFace(s.floor));
        std::vector<std::pair<double, int>> byDistance;
        for (int w : s.walls) {
            const int c = blindtest::CoEdgeTowards(w, s.floor);
            ASSERT_NE(c, 0);
            byDistance.push_back({(QVCoEdge(c).GetMidPos() - p).len(), c});
        }
        std::sort(byDistance.rbegin(), byDistance.rend());
        ASSERT_LT(byDistance[2].first, byDistance[0].first - 1e-6);
        QVTagList coedges;
        for (int i : {0, 3, 2})
            coedges.push(byDistance[static_cast<size_t>(i)].second);
        int chosen = 0;
        EXPECT_EQ(CMfgMcPocketMapper::FarthestCoEdgeFace(s.floor, coedges, chosen), 1);
        EXPECT_EQ(chosen, QVCoEdge(byDistance[0].second).GetFace().GetTag());
        const int a = byDistance[0].second;
        // A later coedge as far along wins: the floor's own coedge on the same edge.
        QVTagList tie;
        tie.push(a);
        tie.push(GetPartnerCoEdge(QVCoEdge(a)).GetTag());
        EXPECT_EQ(CMfgMcPocketMapper::FarthestCoEdgeFace(s.floor, tie, chosen), 1);
        EXPECT_EQ(chosen, s.floor);
        // No coedges: nothing.
        QVTagList none;
        EXPECT_EQ(CMfgMcPocketMapper::FarthestCoEdgeFace(s.floor, none, chosen), 0);
    }
}

} // namespace
