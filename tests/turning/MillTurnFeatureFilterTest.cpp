#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "process/MillTurnFeatureInfo.h"
#include "turning/CMfgMillTurnFeatureFilter.h"

namespace {

// A feature with mill-turn information: (2, 1) passes the type 3 test, (4, 0) does not; (5, 0)
// fails the type 4 test as well.
CMfgFeature* Informed(CMfgFeature* f, int relation, int parentKind) {
    auto* info = new CMfgMillTurnFeatureInfo;
    info->SetAxisRelation(relation);
    info->SetParentKind(parentKind);
    f->SetFeatureInfo(info);
    return f;
}

std::vector<CMfgFeature*> Chain(const std::vector<int>& accepted) {
    std::vector<CMfgFeature*> chain;
    for (int ok : accepted)
        chain.push_back(ok ? Informed(new CMfgPocketFeature, 2, 1) : Informed(new CMfgPocketFeature, 5, 0));
    for (size_t i = 0; i + 1 < chain.size(); ++i) chain[i]->SetNextFeature(chain[i + 1]);
    return chain;
}

void Release(CMfgPtrList& list) {
    while (!list.IsEmpty()) {
        auto* f = static_cast<CMfgFeature*>(list.RemoveHead());
        // The kept chain goes with its head.
        for (CMfgFeature* next = nullptr; f; f = next) {
            next = nullptr;
            f->GetNextFeature(next);
            f->SetNextFeature(nullptr);
            delete f;
        }
    }
}

// A pocket chain none of whose members the region type reaches goes whole: every member is
// deleted, none reaches the kept list.
TEST(MillTurnFeatureFilter, ARejectedChainIsDeletedWhole) {
    for (int mode : {3, 4}) {
        SCOPED_TRACE(mode);
        const std::vector<CMfgFeature*> chain = Chain({0, 0, 0});
        CMfgPtrList list, out;
        list.AddTail(chain[0]);
        CMfgMillTurnFeatureFilter filter;
        EXPECT_EQ(filter.Filter(list, mode, out), 1);
        EXPECT_EQ(out.GetCount(), 0);
        for (size_t i = 0; i < chain.size(); ++i) EXPECT_FALSE(CMfgFeature::IsLiveFeature(chain[i])) << "member " << i;
    }
}

// What each region type keeps: turned features (category 5) always; other features by the access
// tests; a chain by its first reachable member, which takes the head's place.
TEST(MillTurnFeatureFilter, KeptFeaturesByRegionType) {
    struct Case {
        std::string name;
        int mode;
        std::vector<int> chain;  // 1 for a reachable member
        int holeRelation;         // of a hole beside the chain
        std::vector<int> kept;   // chain members kept, in their new order
        int holeKept;
    } cases[] = {
        {"type 3, head reachable", 3, {1, 0, 1}, 3, {0, 2}, 1},
        {"type 3, second member takes the head's place", 3, {0, 1, 0}, 4, {1}, 0},
        {"type 4 keeps what is not of access class 5", 4, {0, 1}, 4, {1}, 1},
        {"type 1 keeps no milled feature", 1, {1, 1}, 3, {}, 0},
        {"other types keep everything", 0, {0, 1}, 5, {0, 1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CMfgFeature*> chain = Chain(c.chain);
        CMfgFeature* hole = Informed(new CMfgHoleFeature, c.holeRelation, 0);
        hole->SetCategory(0);
        auto* turned = new CMfgTurnFeature;
        turned->SetCategory(5);
        CMfgPtrList list, out;
        list.AddTail(turned);
        list.AddTail(chain[0]);
        list.AddTail(hole);
        CMfgMillTurnFeatureFilter filter;
        filter.Filter(list, c.mode, out);
        std::vector<CMfgFeature*> expected{turned};
        if (!c.kept.empty()) expected.push_back(chain[static_cast<size_t>(c.kept[0])]);
        if (c.holeKept) expected.push_back(hole);
        std::vector<CMfgFeature*> got;
        for (CMfgPtrList::POSITION pos = out.GetHeadPosition(); pos;)
            got.push_back(static_cast<CMfgFeature*>(out.GetNext(pos)));
        EXPECT_EQ(got, expected);
        // The kept chain is linked in its new order; every other member is gone.
        std::vector<CMfgFeature*> linked;
        if (!c.kept.empty())
            for (CMfgFeature* f = chain[static_cast<size_t>(c.kept[0])]; f && linked.size() < chain.size();) {
                linked.push_back(f);
                CMfgFeature* next = nullptr;
                f->GetNextFeature(next);
                f = next;
            }
        std::vector<CMfgFeature*> keptMembers;
        for (int i : c.kept) keptMembers.push_back(chain[static_cast<size_t>(i)]);
        EXPECT_EQ(linked, keptMembers);
        for (size_t i = 0; i < chain.size(); ++i) {
            bool kept = false;
            for (int k : c.kept) kept = kept || static_cast<size_t>(k) == i;
            EXPECT_EQ(CMfgFeature::IsLiveFeature(chain[i]) != 0, kept) << "member " << i;
        }
        EXPECT_EQ(CMfgFeature::IsLiveFeature(hole) != 0, c.holeKept != 0);
        Release(out);
    }
}

}  // namespace
