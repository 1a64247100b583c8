#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CollectorParts.h"
#include "MIL/para/MDL/QVBody.h"
#include "ffeature/confirm/FAtomicHoleFeature.h"
#include "ffeature/topology/GenHoleChain.h"
#include "ffeature/topology/StampRecords.h"
#include "holes/compound/InteractionInfoGenerator.h"

using comptest::CollectorPart;

namespace {

// Generic chains of one atomic hole each, over the faces of the radii given, in that order.
struct AtomicChains {
    AtomicChains(int body, std::vector<double> radii, int side = 1) {
        for (double radius : radii) {
            auto hole = std::make_unique<FAtomicHoleFeature>();
            hole->param = new FHoleParam();
            hole->param->side = side;
            for (int face : comptest::FacesOfRadius(body, radius)) hole->faces.Append(face);
            auto* chain = new GenHoleChain();
            chain->holes.Append(hole.get());
            chain->index = chains.GetCount();
            chains.Append(chain);
            holes.push_back(std::move(hole));
        }
    }
    ~AtomicChains() {
        for (int i = 0; i < chains.GetCount(); ++i) delete chains[i];
        ClearAllStamps();
    }
    std::vector<std::unique_ptr<FAtomicHoleFeature>> holes;
    AQVList<GenHoleChain*> chains;
};

std::vector<std::vector<int>> ExportedGroups(AQV_Lin_List& out) {
    std::vector<std::vector<int>> groups;
    for (int g = 0; g < out.num_entry(); ++g) {
        auto* list = static_cast<AQVList<int*>*>(out[g]);
        std::vector<int> group;
        for (int i = 0; i < list->GetCount(); ++i) {
            group.push_back(*(*list)[i]);
            delete (*list)[i];
        }
        delete list;
        groups.push_back(group);
    }
    return groups;
}

}  // namespace

// The bore and the drilled hole of a counterbore touch across the shoulder and form one group;
// two separate holes form a group each.
TEST(InteractionInfo, TouchingChainsShareAGroup) {
    const int counterbore = comptest::MakeCollectorPart(CollectorPart::Counterbore);
    ASSERT_NE(counterbore, 0);
    {
        AtomicChains chains(counterbore, {0.006, 0.003});
        std::unique_ptr<IIG_GenHole> generator(CreateInteractionGenerator(3));
        ASSERT_NE(generator, nullptr);
        AQV_Lin_List out;
        EXPECT_EQ(generator->GenerateGroups(&out, &chains.chains), 1);
        EXPECT_EQ(ExportedGroups(out), (std::vector<std::vector<int>>{{0, 1}}));
        ASSERT_NE(InteractionStamp::head, nullptr);
        EXPECT_EQ(InteractionStamp::head->type, 2);  // across the shoulder's outer loop
        generator->ClearInteractionInfo();
        EXPECT_EQ(InteractionStamp::head, nullptr);
    }
    const int two = comptest::MakeCollectorPart(CollectorPart::TwoHoles);
    ASSERT_NE(two, 0);
    AtomicChains separate(two, {0.003});
    // Both holes have radius 3: split them into one chain each.
    ASSERT_GE(separate.holes[0]->faces.GetCount(), 2);
    auto second = std::make_unique<FAtomicHoleFeature>();
    second->param = new FHoleParam();
    const int moved = separate.holes[0]->faces[separate.holes[0]->faces.GetCount() - 1];
    separate.holes[0]->faces.Remove(moved);
    second->faces.Append(moved);
    auto* chain = new GenHoleChain();
    chain->holes.Append(second.get());
    chain->index = 1;
    separate.chains.Append(chain);
    separate.holes.push_back(std::move(second));
    std::unique_ptr<IIG_GenHole> generator(CreateInteractionGenerator(3));
    AQV_Lin_List out;
    generator->GenerateGroups(&out, &separate.chains);
    EXPECT_EQ(ExportedGroups(out), (std::vector<std::vector<int>>{{0}, {1}}));
    EXPECT_EQ(CreateInteractionGenerator(2), nullptr);
}

// The groups' holes are deleted from the body and the body handed back; a kept chain takes the
// chains it touches across outer loops out with it; boss groups are left alone.
TEST(InteractionInfo, GroupsAreSuppressedUnlessKept) {
    struct Case {
        const char* what;
        std::vector<int> kept;
        int side;
        int facesAfter;  // 0: as before
    };
    for (const Case& c : {Case{"all", {}, 1, 6}, Case{"kept hole", {1}, 1, 0}, Case{"bosses", {}, 2, 0}}) {
        SCOPED_TRACE(c.what);
        const int body = comptest::MakeCollectorPart(CollectorPart::Counterbore);
        ASSERT_NE(body, 0);
        const int before = QVBody(body).GetNumFaces();
        AtomicChains chains(body, {0.006, 0.003}, c.side);
        AQVList<int> kinds;
        kinds.Append(3);
        AQVList<int*> kept, failed;
        for (int k : c.kept) kept.Append(new int(k));
        EXPECT_EQ(GenerateHoleInteractionInfo(&kinds, &failed, &kept, &chains.chains), body);
        EXPECT_EQ(QVBody(body).GetNumFaces(), c.facesAfter ? c.facesAfter : before);
        EXPECT_EQ(failed.GetCount(), 0);
        EXPECT_EQ(QVBody(body).IsClean(), 1);
        for (int i = 0; i < kept.GetCount(); ++i) delete kept[i];
        EXPECT_EQ(GetEntityStamps(chains.holes[0]->faces[0]), nullptr);  // stamps are dropped
    }
    AQVList<int> other;
    other.Append(2);
    AQVList<GenHoleChain*> none;
    EXPECT_EQ(GenerateHoleInteractionInfo(&other, nullptr, nullptr, &none), 0);
    EXPECT_EQ(GenerateHoleInteractionInfo(nullptr, nullptr, nullptr, &none), 0);
}
