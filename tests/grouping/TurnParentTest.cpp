// Turn parent selection with a test turn source: the turned features lying on the faces where a
// hole chain or milling feature opens, and the rules that pick one of them as its parent.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "ProcessFixtures.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "featuremodel/QVHoleRecords.h"
#include "featuremodel/TurnRegions.h"
#include "grouping/CMfgFeatureGrouper.h"
#include "grouping/CMfgGroupingMapper.h"

namespace {

using processtest::List;

// The turned features listed on each face; the end-profile requests are counted.
class TestTurnSource : public CMfgTurnFeatureSource {
public:
    std::map<int, std::vector<CMfgFeature*>> listed;
    int endProfileRequests = 0;
    // A face without an entry gives 0 and leaves the output alone. Found features are appended, so
    // calls for several faces can gather into one list.
    int GetTurnedFeatures(int face, CMfgPtrList& out) override {
        auto it = listed.find(face);
        if (it == listed.end()) return 0;
        for (CMfgFeature* f : it->second) out.AddTail(f);
        return 1;
    }
    void MapEndProfileFaces(int, int, AQVList<int>&, int) override { ++endProfileRequests; }
};

// Tests fill source.listed with the turned features found on a face, build a feature whose end
// faces may be among those keys, and let Run link it. Face tags are plain numbers here, as no body
// stands behind them.
class TurnParents : public ::testing::Test {
protected:
    void TearDown() override {
        // The newest feature goes first, and the check skips any that no longer exist.
        for (auto it = owned.rbegin(); it != owned.rend(); ++it)
            if (CMfgFeature::IsLiveFeature(*it)) delete *it;
    }
    // Category 5 marks a turned feature. The radii are set top first, so a groove made with (8, 6)
    // narrows towards its bottom.
    template <class T>
    T* Turned(double top, double bottom) {
        T* t = new T;
        owned.push_back(t);
        t->SetCategory(5);
        t->SetTopRadius(top);
        t->SetBottomRadius(bottom);
        return t;
    }
    // A hole chain of one hole with the given end faces and end types (2: through).
    CMfgHoleChain* Hole(std::initializer_list<int> end1, std::initializer_list<int> end2, int type1, int type2) {
        // The chain is entered in owned, while its record and hole are handed on by pointer and
        // are not deleted by the fixture itself.
        auto* chain = new CMfgHoleChain;
        owned.push_back(chain);
        chain->SetCategory(0);
        auto* record = new QVHoleChain;
        auto* hole = new QVHoleFeature;
        hole->SetEnd1Faces(List(end1));
        hole->SetEnd2Faces(List(end2));
        // The wall face 900 is on neither end, so it cannot be mistaken for a face where the hole
        // opens.
        hole->faces = List({900});
        hole->SetEnd1Type(type1);
        hole->SetEnd2Type(type2);
        record->GetHoles().Append(hole);
        chain->SetHoleChain(record);
        return chain;
    }
    // The first list holds the walls and the second the floor; a test that needs end faces adds
    // them itself.
    CMfgPocketFeature* Pocket(std::initializer_list<int> csf, std::initializer_list<int> cef) {
        auto* p = new CMfgPocketFeature;
        owned.push_back(p);
        p->SetCategory(2);
        p->SetCSFs(List(csf));
        p->SetCEFs(List(cef));
        return p;
    }
    // Enters the relation on both features with code 2, the milling relation that the grouper then
    // keeps or removes.
    static void Link(CMfgFeature* parent, CMfgFeature* child) {
        child->AddParentFeature(parent, 2);
        parent->AddChildFeature(child);
    }
    // Gives the parents in list order, so one comparison checks both their number and which they
    // are.
    static std::vector<CMfgFeature*> ParentsOf(CMfgFeature* f) {
        CMfgPtrList l;
        f->GetParentFeatures(l);
        std::vector<CMfgFeature*> out;
        for (CMfgPtrList::POSITION pos = l.GetHeadPosition(); pos;) out.push_back(static_cast<CMfgFeature*>(l.GetNext(pos)));
        return out;
    }
    // The feature is the sole entry of the list, so its parents have to come from its existing
    // links or from the source. Fill source.listed before calling this.
    void Run(CMfgFeature* f) {
        CMfgPtrList features;
        features.AddTail(f);
        CMfgFeatureGrouper grouper;
        grouper.LinkTurnParents(features, &source, 0, &region);
    }

    TestTurnSource source;
    TqvRegionInfo region;
    std::vector<CMfgFeature*> owned;
};

TEST_F(TurnParents, AHoleOpeningOnAnExternalElementGetsIt) {
    auto* outer = Turned<CMfgExternalElement>(10, 10);
    source.listed[50] = {outer};
    // Face 50 is the second end and has a turned feature listed; face 60 at the first end has
    // none. One end with a candidate is enough.
    CMfgHoleChain* hole = Hole({60}, {50}, 1, 1);
    Run(hole);
    ASSERT_EQ(ParentsOf(hole), (std::vector<CMfgFeature*>{outer}));
    int code = -1;
    EXPECT_TRUE(hole->GetParentRelation(outer, code));
    // A turn parent is linked with code 0, where a milling parent has 2.
    EXPECT_EQ(code, 0);
    CMfgPtrList children;
    outer->GetChildFeatures(children);
    // The link must be readable from the parent too, not just from the hole.
    EXPECT_TRUE(children.Find(hole));
}

TEST_F(TurnParents, HoleChainsKeepOnlyMillingParentsHoldingTheirSecondEnd) {
    struct Case {
        const char* name;
        int end2;             // the face of the hole's second end
        int through;          // one hole, through at both ends
        bool keepsParent;
    } cases[] = {
        {"second end on the pocket's floor", 7, 0, true},
        {"second end elsewhere", 70, 0, false},
        {"through at both ends", 70, 1, true},
    };
    for (const Case& c : cases) {
        // Nothing is listed in the source, so the result depends on the rule for existing milling
        // parents alone. The pocket has wall 6 and floor 7: a second end on 7 keeps it, one on 70
        // does not.
        CMfgPocketFeature* pocket = Pocket({6}, {7});
        CMfgHoleChain* hole = Hole({60}, {c.end2}, c.through ? 2 : 1, c.through ? 2 : 1);
        Link(pocket, hole);
        Run(hole);
        EXPECT_EQ(ParentsOf(hole).size(), c.keepsParent ? 1u : 0u) << c.name;
        CMfgPtrList members;
        hole->GetInteractingFeatures(members);
        // A parent that is dropped is not forgotten but moves to the interacting features; one
        // that is kept must not appear there.
        EXPECT_EQ(members.Find(pocket) != nullptr, !c.keepsParent) << c.name;
    }
}

TEST_F(TurnParents, FeaturesWithoutTurnedCandidates) {
    // A turned feature looks for no parent; a pocket with one parent and nothing turned keeps it.
    auto* groove = Turned<CMfgGrooveFeature>(8, 6);
    auto* outer = Turned<CMfgExternalElement>(10, 10);
    source.listed[50] = {outer};
    Run(groove);
    EXPECT_TRUE(ParentsOf(groove).empty());

    CMfgPocketFeature* pocket = Pocket({6}, {7});
    // Face 51 is not a key of the source, so the pocket has an end face to look up but finds no
    // turned feature.
    pocket->SetSEFs(List({51}));
    CMfgPocketFeature* above = Pocket({1}, {2});
    Link(above, pocket);
    Run(pocket);
    EXPECT_EQ(ParentsOf(pocket), (std::vector<CMfgFeature*>{above}));
    CMfgPtrList children;
    above->GetChildFeatures(children);
    // The run must not enter the existing child a second time.
    EXPECT_EQ(children.GetCount(), 1);
}

TEST_F(TurnParents, InnerOrOuterElementByTheFeaturesKind) {
    struct Case {
        const char* name;
        int category;
        double draft;
        bool external;
    } cases[] = {
        {"generic milling", 4, 0.3, true},
        {"a pocket without draft", 2, 0.0, true},
    };
    for (const Case& c : cases) {
        auto* inner = Turned<CMfgInternalElement>(4, 4);
        auto* outer = Turned<CMfgExternalElement>(10, 10);
        CMfgPocketFeature* pocket = Pocket({6}, {7});
        pocket->SetCategory(c.category);
        pocket->SetDraftAngle(c.draft);
        CMfgPtrList candidates;
        // The inner element is put first although both cases expect the outer one, so taking the
        // head of the list would fail.
        candidates.AddTail(inner);
        candidates.AddTail(outer);
        CMfgFeatureGrouper grouper;
        CMfgFeature* chosen = nullptr;
        grouper.ChooseTurnParent(pocket, candidates, chosen);
        // The two elements have different types, so one is cast to their base to give the
        // conditional a common type.
        EXPECT_EQ(chosen, c.external ? static_cast<CMfgFeature*>(outer) : inner) << c.name;
    }
    // A single candidate of any kind is taken; several of no turned kind give none.
    CMfgPocketFeature* pocket = Pocket({6}, {7});
    CMfgPocketFeature* other = Pocket({8}, {9}), *third = Pocket({10}, {11});
    CMfgFeatureGrouper grouper;
    CMfgFeature* chosen = nullptr;
    CMfgPtrList one;
    one.AddTail(other);
    grouper.ChooseTurnParent(pocket, one, chosen);
    EXPECT_EQ(chosen, other);
    CMfgPtrList two;
    two.AddTail(other);
    two.AddTail(third);
    // The variable still holds the feature chosen above, so the call itself must write null when
    // it finds no parent.
    grouper.ChooseTurnParent(pocket, two, chosen);
    EXPECT_EQ(chosen, nullptr);
}

}  // namespace
