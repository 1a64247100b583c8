// Slot profile extension on a slot outline with a notch: a 10 x 4 rectangle whose long lower side
// is interrupted by a half-circle of radius 1 bulging into the sheet.
#include <gtest/gtest.h>

#include <vector>

#include "GroupingFixtures.h"
#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "ProcessFixtures.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "grouping/CMfgFeatureGrouper.h"
#include "grouping/GrouperSupport.h"

namespace gs = groupingsupport;

namespace {

// The notched outline at height z, normal +z.
int NotchedSheet(double z) {
    mdltest::StartKernel();
    const QVPosition points[6] = {{0, 0, z}, {4, 0, z}, {6, 0, z}, {10, 0, z}, {10, 4, z}, {0, 4, z}};
    const int kinds[6] = {0, 1, 0, 0, 0, 0};
    const double radii[6] = {0, 1, 0, 0, 0, 0};
    const QVPosition centres[6] = {{0, 0, 0}, {5, 0, z}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    for (double sense : {1.0, -1.0}) {
        QVBody sheet = TheModelOps().MakeSheetFromProfile(6, points, QVUnitVector(0, 0, sense), kinds, radii, centres);
        if (sheet.IsNull()) continue;
        // The arc must bulge into the sheet: the notch's bottom (5, 1) lies outside it.
        const QVPosition inNotch(5, 0.5, z);
        if (!IsPointOnFace(QVFace(gs::FirstFaceOf(sheet.GetTag())), inNotch, 0)) return sheet.GetTag();
        sheet.DeleteBody();
    }
    return 0;
}

std::vector<int> EdgesOfSheet(int sheet) {
    QVTagList tags;
    QVBody(sheet).GetAllEdges(tags);
    std::vector<int> edges;
    for (int i = 0; i < tags.num_entry(); ++i) edges.push_back(tags[i]);
    return edges;
}

int IsArc(int edge) {
    QVPosition c;
    QVVector a;
    double r = 0.0;
    return QVEdge(edge).GetCircleParams(c, a, r);
}

class SlotProfiles : public ::testing::Test {
protected:
    void SetUp() override {
        model = groupingtest::MakeBlockPocket();
        // Edges of the block pocket: a concave one (floor to wall) and convex ones elsewhere.
        for (int e : mdltest::EdgesOf(model.body)) {
            const int code = GetEdgeFirstCoEdge(QVEdge(e)).GetConvexity();
            if (code == 1 && !concave) concave = e;
            if (code == 0) convex.push_back(e);
        }
        ASSERT_NE(concave, 0);
        ASSERT_GE(convex.size(), 4u);
    }
    // A blind slot with the notched outline at 0 and 3; every sheet edge is mapped to a model edge
    // (the arc to the given one, the others to convex edges not touching it) and to a face.
    CMfgSlotFeature* Slot(int arcModelEdge) {
        slot.SetEndType(1);
        slot.SetDraftAngle(0.0);
        const int bottom = NotchedSheet(0.0), top = NotchedSheet(3.0);
        slot.SetBottomProfileSheet(bottom);
        slot.SetTopProfileSheet(top);
        for (int sheet : {bottom, top}) {
            AQVOrderedMap<int, int> faces, edges;
            std::size_t k = 0;
            for (int e : EdgesOfSheet(sheet)) {
                faces[e] = 1000 + static_cast<int>(k);
                edges[e] = IsArc(e) ? arcModelEdge : Disjoint(arcModelEdge, k++);
            }
            if (sheet == bottom) {
                slot.SetBottomEdgeFaceMap(faces);
                slot.SetBottomEdgeEdgeMap(edges);
            } else {
                slot.SetTopEdgeFaceMap(faces);
                slot.SetTopEdgeEdgeMap(edges);
            }
        }
        return &slot;
    }
    // A convex model edge sharing no end with the given edge.
    int Disjoint(int edge, std::size_t skip) {
        std::size_t found = 0;
        for (int e : convex) {
            QVPosition p;
            if (e == edge || FindCommonEndPosition(QVEdge(e), QVEdge(edge), &p, nullptr)) continue;
            if (found++ == skip % 3) return e;
        }
        return convex.back();
    }

    groupingtest::BlockPocket model;
    int concave = 0;
    std::vector<int> convex;
    CMfgSlotFeature slot;
};

TEST_F(SlotProfiles, AnArcAlongAConvexEdgeGivesWayToOneLine) {
    CMfgSlotFeature* s = Slot(convex[0]);
    ASSERT_NE(s->GetBottomProfileSheet(), 0);
    ASSERT_EQ(EdgesOfSheet(s->GetBottomProfileSheet()).size(), 6u);
    const int oldBottom = s->GetBottomProfileSheet();
    CMfgPtrList features;
    features.AddTail(s);
    CMfgFeatureGrouper grouper;
    EXPECT_EQ(grouper.ExtendSlotProfiles(features), 1);
    ASSERT_NE(s->GetBottomProfileSheet(), oldBottom);
    // The notch is gone: four straight edges, the full rectangle, in both planes.
    for (int sheet : {s->GetBottomProfileSheet(), s->GetTopProfileSheet()}) {
        const std::vector<int> edges = EdgesOfSheet(sheet);
        EXPECT_EQ(edges.size(), 4u);
        for (int e : edges) EXPECT_FALSE(IsArc(e));
        EXPECT_NEAR(QVFace(gs::FirstFaceOf(sheet)).GetArea(), 40.0, 1e-6);
    }
    EXPECT_NEAR(QVBody(s->GetTopProfileSheet()).GetBox().low().z(), 3.0, 1e-6);
    AQVOrderedMap<int, int> edges;
    s->GetBottomEdgeEdgeMap(edges);
    EXPECT_GT(edges.GetCount(), 0);
}

TEST_F(SlotProfiles, SlotsAndArcsThatAreNotExtendedStay) {
    struct Case {
        const char* name;
        int concaveEdge;   // the arc runs along a concave model edge
        double draft;
        int endType;
    } cases[] = {
        {"an arc along a concave edge", 1, 0.0, 1},
        {"a drafted slot", 0, 0.1, 1},
        {"a through slot", 0, 0.0, 3},
    };
    for (const Case& c : cases) {
        CMfgSlotFeature* s = Slot(c.concaveEdge ? concave : convex[0]);
        s->SetDraftAngle(c.draft);
        s->SetEndType(c.endType);
        const int oldBottom = s->GetBottomProfileSheet(), oldTop = s->GetTopProfileSheet();
        CMfgPtrList features;
        features.AddTail(s);
        CMfgFeatureGrouper grouper;
        grouper.ExtendSlotProfiles(features);
        EXPECT_EQ(s->GetBottomProfileSheet(), oldBottom) << c.name;
        EXPECT_EQ(s->GetTopProfileSheet(), oldTop) << c.name;
        EXPECT_EQ(EdgesOfSheet(oldBottom).size(), 6u) << c.name;
        QVBody(oldBottom).DeleteBody();
        QVBody(oldTop).DeleteBody();
        s->SetBottomProfileSheet(0);
        s->SetTopProfileSheet(0);
    }
}

}  // namespace
