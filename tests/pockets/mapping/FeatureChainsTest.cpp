// Moving the members of one feature chain whose direction the other chain lacks to the end of the
// other chain: what moves, where it lands, and that every feature is then linked from one place
// only (each chain owns its members and deletes them with its head).
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

struct ChainEntry {
    char name;
    double direction[3];
    int endType;
};

// The chain of milling features in the order given (nullptr for an empty list).
CMfgFeature* MakeChain(const std::vector<ChainEntry>& entries, std::map<CMfgFeature*, char>& names) {
    CMfgFeatureFactory factory;
    CMfgFeature* head = nullptr;
    CMfgFeature* last = nullptr;
    for (const ChainEntry& s : entries) {
        auto* f = dynamic_cast<CMfgMillingFeature*>(factory.CreateFeature(4, nullptr));
        f->SetAxis(s.direction);
        f->SetEndType(s.endType);
        names[f] = s.name;
        if (last)
            last->SetNextFeature(f);
        else
            head = f;
        last = f;
    }
    return head;
}

std::string Names(CMfgFeature* head, std::map<CMfgFeature*, char>& names) {
    std::string out;
    for (CMfgFeature* f = head; f && out.size() < 20;) {
        out += names[f];
        CMfgFeature* next = nullptr;
        f->GetNextFeature(next);
        f = next;
    }
    return out;
}

} // namespace

TEST(FeatureChains, MembersOfANewDirectionMoveToTheOtherChainsEnd) {
    const ChainEntry aDown{'a', {0, 0, -1}, 1}, bX{'b', {1, 0, 0}, 1}, cDown{'c', {0, 0, -1}, 1};
    const ChainEntry dDown{'d', {0, 0, -1}, 1}, eY{'e', {0, 1, 0}, 1};
    const ChainEntry upThrough{'u', {0, 0, 1}, 3}, downThrough{'t', {0, 0, -1}, 3}, upBlind{'v', {0, 0, 1}, 1};
    struct Case {
        const char* name;
        std::vector<ChainEntry> first, second;
        std::string firstAfter, secondAfter;
    };
    const Case cases[] = {
        {"a middle member moves", {aDown, bX, cDown}, {dDown, eY}, "ac", "deb"},
        {"the head moves", {bX, aDown}, {dDown}, "a", "db"},
        {"every member moves", {bX, eY}, {dDown}, "", "dbe"},
        {"nothing new", {aDown, cDown}, {dDown, eY}, "ac", "de"},
        {"opposite through features match", {upThrough}, {downThrough}, "u", "t"},
        {"an opposite blind feature is new", {upBlind}, {downThrough}, "", "tv"},
    };
    for (const Case& c : cases) {
        std::map<CMfgFeature*, char> names;
        CMfgFeature* first = MakeChain(c.first, names);
        CMfgFeature* second = MakeChain(c.second, names);
        CMfgMcPocketMapper::AppendFeaturesOfNewDirection(first, second);
        EXPECT_EQ(Names(first, names), c.firstAfter) << c.name;
        EXPECT_EQ(Names(second, names), c.secondAfter) << c.name;
        // Deleting both heads deletes every feature exactly once.
        const size_t all = names.size();
        EXPECT_EQ(Names(first, names).size() + Names(second, names).size(), all) << c.name;
        delete first;
        delete second;
    }
}

TEST(FeatureChains, AMissingChainChangesNothing) {
    std::map<CMfgFeature*, char> names;
    const ChainEntry bX{'b', {1, 0, 0}, 1};
    CMfgFeature* first = MakeChain({bX}, names);
    CMfgFeature* none = nullptr;
    CMfgMcPocketMapper::AppendFeaturesOfNewDirection(first, none);
    EXPECT_EQ(Names(first, names), "b");
    EXPECT_EQ(none, nullptr);
    CMfgMcPocketMapper::AppendFeaturesOfNewDirection(none, first);
    EXPECT_EQ(Names(first, names), "b");
    delete first;
}

// The features whose directions are parallel to another one's, in either sense, taken pair by
// pair (the first of a pair, then its partner); a feature without a direction pairs with none.
TEST(FeatureChains, ParallelFeaturesAreCollectedPairByPair) {
    struct Case {
        const char* name;
        std::vector<ChainEntry> features;
        std::string collected;
    };
    const ChainEntry aX{'a', {1, 0, 0}, 3}, bY{'b', {0, 1, 0}, 3}, cMinusX{'c', {-1, 0, 0}, 3};
    const ChainEntry dY{'d', {0, 2, 0}, 3}, zero{'z', {0, 0, 0}, 3}, zero2{'y', {0, 0, 0}, 3};
    const std::vector<Case> cases = {
        {"a single feature", {aX}, ""},
        {"perpendicular features", {aX, bY}, ""},
        {"opposite features", {aX, cMinusX}, "ac"},
        {"two pairs, each pair together", {aX, bY, cMinusX, dY}, "acbd"},
        {"features without a direction", {zero, zero2, aX}, ""},
    };
    for (const Case& c : cases) {
        std::map<CMfgFeature*, char> names;
        CMfgPtrList list;
        std::vector<CMfgFeature*> made;
        for (const ChainEntry& e : c.features) {
            CMfgFeature* f = MakeChain({e}, names);
            made.push_back(f);
            list.AddTail(f);
        }
        CMfgPtrList out;
        CMfgMcPocketMapper::CollectParallelDirectionFeatures(list, out);
        std::string got;
        for (auto pos = out.GetHeadPosition(); pos;)
            got += names[static_cast<CMfgFeature*>(out.GetNext(pos))];
        EXPECT_EQ(got, c.collected) << c.name;
        for (CMfgFeature* f : made)
            delete f;
    }
}

// A record holds a boss when a pocket standing in its pocket (a child) is of kind 4; a kind-4
// pocket linked before it in the sequence is no child.
TEST(FeatureChains, ABossChildIsAContainedPocketOfKind4) {
    EXPECT_EQ(CMfgMcPocketMapper::PocketHasBossChild(nullptr), 0);
    CMfgMcPocketInfo record;
    EXPECT_EQ(CMfgMcPocketMapper::PocketHasBossChild(&record), 0);
    QVMcPocketFeature pocket, island, boss, before;
    island.SetKind(1);
    boss.SetKind(4);
    before.SetKind(4);
    record.m_pocket = &pocket;
    pocket.GetPrecedingPockets().Append(&before);
    pocket.GetChildPockets().Append(nullptr);
    pocket.GetChildPockets().Append(&island);
    EXPECT_EQ(CMfgMcPocketMapper::PocketHasBossChild(&record), 0);
    pocket.GetChildPockets().Append(&boss);
    EXPECT_EQ(CMfgMcPocketMapper::PocketHasBossChild(&record), 1);
    pocket.GetChildPockets().RemoveAll();
    pocket.GetPrecedingPockets().RemoveAll();
    record.m_pocket = nullptr;
}
