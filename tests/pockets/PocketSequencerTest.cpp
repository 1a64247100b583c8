// The sequencer on hand-made clusters whose pockets own faces of a pocket part made with OCCT:
// precedence from surrounding faces reaching another pocket's walls, from walls in another's
// side faces, and from the owners of opening and side faces; the order that places a pocket once
// all its preceding pockets are placed; cycles and self-relations appended last in axis order.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "PocketFixtures.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"

namespace {

// One pocket of a case: its height along the axis (0, 0, 1), and, by pocket index, the pockets
// whose wall its list 6 holds, whose wall its list 3 holds, and its kind.
struct ChainEntry {
    double z;
    std::vector<int> list6;
    std::vector<int> list3 = {};
    int kind = 1;
    int number = 0;
};

struct Case {
    const char* name;
    std::vector<ChainEntry> pockets;
    std::vector<int> order; // the pocket indices after sequencing
    std::vector<std::pair<int, int>> relations; // (earlier, later), exactly these
    int sortOnly = 0;
};

class PocketSequencer : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMcPocketPipelineState();
        part = pockettest::MakeChamferedRimPocket();
        ASSERT_GE(part.faces.size(), 8u);
    }
    void TearDown() override { ResetMcPocketPipelineState(); }
    pockettest::PocketPart part;
};

} // namespace

TEST_F(PocketSequencer, OrdersByPrecedenceAndAppendsCyclesInAxisOrder) {
    const std::vector<Case> cases = {
        {"one pocket is left alone", {{1, {}}}, {0}, {}},
        {"heights only", {{1, {}}, {3, {}}, {2, {}}}, {1, 2, 0}, {}},
        {"an opening face over the lower pocket's wall puts it later",
         {{1, {1}}, {3, {}}}, {0, 1}, {{0, 1}}},
        {"sort-only relates nothing", {{1, {1}}, {3, {}}}, {1, 0}, {}, 1},
        {"a chain against the heights", {{1, {1}}, {2, {2}}, {3, {}}}, {0, 1, 2}, {{0, 1}, {1, 2}}},
        {"a cycle and the pocket after it come last, in axis order",
         {{4, {1}}, {3, {2}}, {2, {0, 3}}, {1, {}}, {0, {}}},
         {4, 0, 1, 2, 3},
         {{0, 1}, {1, 2}, {2, 0}, {2, 3}}},
        {"mutual surroundings: the higher pocket is entered first, the other way is refused",
         {{2, {1}}, {1, {0}}}, {0, 1}, {{0, 1}}},
        {"a pocket of its own opening never becomes free", {{2, {0}}, {1, {}}}, {1, 0}, {{0, 0}}},
        {"surroundings reaching a wall make the face test's order", {{2, {}, {1}}, {1, {}}}, {0, 1}, {{0, 1}}},
        {"not for a kind-2 pocket: the owner of the side face comes first",
         {{2, {}, {1}}, {1, {}, {}, 2}}, {1, 0}, {{1, 0}}},
    };
    for (const Case& c : cases) {
        AQVList<QVMcPocketFeature*> pockets;
        for (size_t i = 0; i < c.pockets.size(); ++i) {
            auto* p = new QVMcPocketFeature;
            p->SetKind(c.pockets[i].kind);
            p->SetAxis(QVVector(0, 0, 1));
            p->SetReferencePoint(QVVector(0, 0, c.pockets[i].z));
            p->SetId(static_cast<int>(i) + 1);
            p->GetFaceList1().Add(part.faces[i]);
            for (int k : c.pockets[i].list6)
                p->GetFaceList6().Add(part.faces[static_cast<size_t>(k)]);
            for (int k : c.pockets[i].list3)
                p->GetFaceList3().Add(part.faces[static_cast<size_t>(k)]);
            pockets.Add(p);
        }
        for (int i = 0; i < pockets.GetCount(); ++i)
            ASSERT_NE(AttachMcPocketFeatureFaceAttribs(pockets[i]), nullptr);
        QVMcPocketCluster cluster(QVVector(0, 0, 1));
        cluster.SetPockets(pockets);
        McPocketSequencer sequencer;
        sequencer.SetSortOnly(c.sortOnly);
        EXPECT_EQ(sequencer.Sequence(&cluster), 1) << c.name;
        std::vector<int> order;
        for (int i = 0; i < cluster.GetPockets().GetCount(); ++i)
            order.push_back(cluster.GetPockets()[i]->GetId() - 1);
        EXPECT_EQ(order, c.order) << c.name;
        std::vector<std::pair<int, int>> relations;
        for (int i = 0; i < pockets.GetCount(); ++i) {
            AQVList<QVMcPocketFeature*>& later = pockets[i]->GetFollowingPockets();
            for (int k = 0; k < later.GetCount(); ++k) {
                relations.emplace_back(i, later[k]->GetId() - 1);
                EXPECT_EQ(later[k]->GetPrecedingPockets().Find(pockets[i]), 1) << c.name;
            }
        }
        std::sort(relations.begin(), relations.end());
        std::vector<std::pair<int, int>> expected = c.relations;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(relations, expected) << c.name;
        pockets.DeleteAll();
    }
    McPocketSequencer sequencer;
    EXPECT_EQ(sequencer.Sequence(nullptr), 0);
}
