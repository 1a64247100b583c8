// Top fillet reclassification on the records of a pocket with filleted wall corners and floor: the
// blends handed over as top blends that are vertical corner blends between walls move to the side
// blends, in as many passes as it takes; the floor-corner blends between two floor blends move to
// the bottom blends.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "PocketFixtures.h"
#include "PocketTestSupport.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVBox.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "profiles/QVFaceUtil.h"

namespace {

CflFeature* ReviewBlend(int type, int blend, const std::vector<int>& side1, const std::vector<int>& side2) {
    auto* data = new CflFeatureData;
    data->GetBlendFaces().Append(blend);
    for (int f : side1) data->GetSide1Faces().Append(f);
    for (int f : side2) data->GetSide2Faces().Append(f);
    CflGeom* geom = type == 2 ? static_cast<CflGeom*>(new CflEdgeChamfer(45, 45, 1))
                              : static_cast<CflGeom*>(new CflConstEdgeFillet(1.5, 0));
    return new CflFeature(type, 1, data, geom);
}

std::vector<int> FacesAcrossOuterLoop(int face) {
    QVFaceUtil util;
    QVTagList outer;
    util.GetFaceOuterInnerEdges(face, &outer, nullptr);
    std::vector<int> out;
    for (int i = 0; i < outer.GetCount(); ++i) out.push_back(QVCoEdge(outer[i]).GetAdjacentFace().GetTag());
    return out;
}

bool HoldsFace(const std::vector<int>& v, int x) { return std::find(v.begin(), v.end(), x) != v.end(); }

struct ReviewedBlends {
    std::vector<int> corners, floorBlends, vertexBlends;
};

// The pocket's blends by where they lie: vertical corner blends reach the top (z = 10); floor blends
// run along a wall at the floor; the vertex blends sit in the floor corners.
ReviewedBlends SortReviewedBlends(const pockettest::PocketPart& part) {
    ReviewedBlends s;
    for (int b : part.blends) {
        const QVBox box = QVFace(b).GetBox();
        const double dx = box.high().x() - box.low().x(), dy = box.high().y() - box.low().y();
        if (box.high().z() > 9.9) s.corners.push_back(b);
        else if (dx > 3 || dy > 3) s.floorBlends.push_back(b);
        else s.vertexBlends.push_back(b);
    }
    return s;
}

} // namespace

TEST(TopFilletReclassification, CornerBlendsBetweenWallsMoveToTheSidesPassByPass) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const pockettest::PocketPart part = pockettest::MakeFilletedPocket(nurbs);
        ASSERT_NE(part.body, 0);
        const ReviewedBlends s = SortReviewedBlends(part);
        ASSERT_EQ(s.corners.size(), 4u);
        // Two corner blends: the first rests on two walls; the second rests on a wall and on the
        // first blend, which is a wall only once it is a side blend.
        const int a = s.corners[0];
        std::vector<int> wallsOfA;
        for (int f : FacesAcrossOuterLoop(a))
            if (HoldsFace(part.walls, f)) wallsOfA.push_back(f);
        ASSERT_EQ(wallsOfA.size(), 2u);
        int b = 0;
        for (int c : s.corners)
            if (c != a) b = c;
        std::vector<int> wallsOfB;
        for (int f : FacesAcrossOuterLoop(b))
            if (HoldsFace(part.walls, f)) wallsOfB.push_back(f);
        ASSERT_EQ(wallsOfB.size(), 2u);

        struct Case {
            const char* name;
            std::vector<int> cefs;
            int intB;
            bool aMoves, bMoves;
        };
        const std::vector<Case> cases = {
            {"a floor away from the blends", {part.floor}, 0, true, true},
            {"no CEF", {}, 0, false, false},
            {"the CEF is the top around the blends", {part.top}, 0, false, false},
            {"a record that keeps its top blends", {part.floor}, 1, false, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            CMfgMcPocketInfo record;
            record.m_ssfFaces = pockettest::Ints(part.walls);
            record.m_cefFaces = pockettest::Ints(c.cefs);
            record.m_pocketIntB = c.intB;
            // B comes first in the list and rests on A's blend face and one of its walls.
            CflFeature* fb = ReviewBlend(1, b, {a}, {wallsOfB[0]});
            CflFeature* fa = ReviewBlend(1, a, {wallsOfA[0]}, {wallsOfA[1]});
            record.m_topFillets.Append(fb);
            record.m_topFillets.Append(fa);
            record.m_tffFaces = pockettest::Ints({b, a});
            CMfgMcPocketMapper mapper;
            mapper.ReclassifyTopFillets(&record);
            EXPECT_EQ(static_cast<bool>(record.m_sffFaces.Find(a)), c.aMoves);
            EXPECT_EQ(static_cast<bool>(record.m_tffFaces.Find(a)), !c.aMoves);
            EXPECT_EQ(static_cast<bool>(record.m_sideFillets.Find(fa)), c.aMoves);
            EXPECT_EQ(static_cast<bool>(record.m_sffFaces.Find(b)), c.bMoves);
            EXPECT_EQ(static_cast<bool>(record.m_topFillets.Find(fb)), !c.bMoves);
            EXPECT_EQ(record.m_sideFillets.GetCount() + record.m_topFillets.GetCount(), 2);
            EXPECT_EQ(record.m_bffFaces.GetCount(), 0);
            delete fa;
            delete fb;
        }
    }
}

TEST(TopFilletReclassification, AFloorCornerBlendBetweenTwoFloorBlendsMovesToTheBottom) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const pockettest::PocketPart part = pockettest::MakeFilletedPocket(nurbs);
        ASSERT_NE(part.body, 0);
        const ReviewedBlends s = SortReviewedBlends(part);
        ASSERT_FALSE(s.vertexBlends.empty());
        const int corner = s.vertexBlends[0];
        std::vector<int> floorNeighbours;
        for (int f : FacesAcrossOuterLoop(corner))
            if (HoldsFace(s.floorBlends, f)) floorNeighbours.push_back(f);
        ASSERT_EQ(floorNeighbours.size(), 2u);
        struct Case {
            const char* name;
            std::vector<int> bffs;
            int type;
            bool moves;
        };
        const std::vector<Case> cases = {
            {"between its two floor blends", s.floorBlends, 1, true},
            {"only one of them a BFF", {floorNeighbours[0]}, 1, false},
            {"no BFF", {}, 1, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            CMfgMcPocketInfo record;
            record.m_ssfFaces = pockettest::Ints(part.walls);
            record.m_cefFaces = pockettest::Ints({part.floor});
            record.m_bffFaces = pockettest::Ints(c.bffs);
            CflFeature* f = ReviewBlend(c.type, corner, {floorNeighbours[0]}, {floorNeighbours[1]});
            record.m_topFillets.Append(f);
            record.m_tffFaces = pockettest::Ints({corner});
            CMfgMcPocketMapper mapper;
            mapper.ReclassifyTopFillets(&record);
            EXPECT_EQ(static_cast<bool>(record.m_bffFaces.Find(corner)), c.moves);
            EXPECT_EQ(static_cast<bool>(record.m_bottomFillets.Find(f)), c.moves);
            EXPECT_EQ(static_cast<bool>(record.m_topFillets.Find(f)), !c.moves);
            delete f;
        }
    }
}
