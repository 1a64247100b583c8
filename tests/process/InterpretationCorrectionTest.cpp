// The milling interpretation correction on features made by hand: slots settled by their islands,
// through pockets following their fillets or their parents, and parents taking the direction most
// of their children share, with the fixed and settled marks each decision leaves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ProcessFixtures.h"
#include "featuremodel/CMfgCompoundHole.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/QVHoleRecords.h"
#include "MIL/para/MDL/QVBody.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgFeatureListUtil.h"
#include "process/CMfgMappingContext.h"
#include "process/CMfgModuleMapper.h"
#include "process/CMfgRecognitionOptions.h"

using processtest::List;

namespace {

// The values are used as indexes: they pick the row of the axes table in Make, and in
// ParentsTakeTheDirectionTheirChildrenShare they pick a member of the parent's chain. Reordering
// them means reordering both.
enum Dir { PZ, NZ, PX };

// The features of one test; every one is deleted at the end, chains unlinked first.
class Zoo {
public:
    ~Zoo() {
        // Two passes, so that the links are cleared while the features they point to still exist.
        // Unlinking and deleting in one pass would leave later features pointing at deleted ones.
        for (CMfgFeature* f : m_all) f->SetNextFeature(nullptr);
        for (CMfgFeature* f : m_all) delete f;
    }
    // A pocket or slot valid as an interpretation (both profile sheets, depth 5) with the axis.
    // Category 4: islands are listed, not owned.
    template <class T>
    T* Make(Dir dir, std::initializer_list<int> cefs = {}) {
        // One row per Dir value, in the order of the enum: PZ is +z, NZ is -z, PX is +x.
        const double axes[3][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}};
        T* f = processtest::Milling<T>({}, 4, axes[dir][0], axes[dir][1], axes[dir][2]);
        f->SetCEFs(List(cefs));
        f->SetTopProfileSheet(processtest::MakeBlock());
        f->SetBottomProfileSheet(processtest::MakeBlock());
        // Tests that need an invalid interpretation set this depth back to 0 afterwards.
        f->SetMaxDepth(5);
        // From here on the Zoo owns the feature, so tests must not delete it or hand it to
        // something that does.
        m_all.push_back(f);
        return f;
    }
    // A chain of interpretations, one per direction, of the class.
    template <class T>
    std::vector<CMfgFeature*> Chain(std::initializer_list<Dir> dirs) {
        std::vector<CMfgFeature*> chain;
        for (Dir d : dirs) chain.push_back(Make<T>(d));
        // Writing i + 1 < size() instead of i < size() - 1 keeps an empty chain from wrapping the
        // unsigned subtraction. The returned vector keeps the order of dirs even after the code
        // under test relinks the features, so tests can compare against it.
        for (size_t i = 0; i + 1 < chain.size(); ++i) chain[i]->SetNextFeature(chain[i + 1]);
        return chain;
    }

private:
    std::vector<CMfgFeature*> m_all;
};

// Sets the relation on both sides, since parent and child each keep their own list. The child's
// side also stores the code 1; islands in these tests are tied to their slot with code 2 instead.
void Relate(CMfgFeature* parent, CMfgFeature* child) {
    parent->AddChildFeature(child);
    child->AddParentFeature(parent, 1);
}

// Tells the three test directions apart by one number: 1 for PZ, -1 for NZ, 0 for PX. It cannot
// tell +x from another direction across z.
double AxisZ(CMfgFeature* f) {
    double d[3] = {0, 0, 0};
    f->GetDirection(d);
    return d[2];
}

// Follows the next links from f into a vector. The limit of 10 ends the walk on a chain that has
// become circular, so the comparison fails instead of the test hanging.
std::vector<CMfgFeature*> ChainOf(CMfgFeature* f) {
    std::vector<CMfgFeature*> out;
    for (; f && out.size() < 10;) {
        out.push_back(f);
        // Reset on each pass, so a call that writes nothing ends the walk instead of repeating the
        // last feature.
        CMfgFeature* next = nullptr;
        f->GetNextFeature(next);
        f = next;
    }
    return out;
}

// The index must exist in the list. A null entry comes back as null, which the last check of
// RunsTheThreeStepsAndAlwaysAnswersOne relies on.
CMfgFeature* At(CMfgPtrList& list, int i) { return static_cast<CMfgFeature*>(list.GetAt(list.FindIndex(i))); }

// The items become CMfgFeature* before they enter the list, which matches the cast in At. The list
// only refers to the features; their owner stays the Zoo or the test.
CMfgPtrList ListOf(std::initializer_list<CMfgFeature*> items) {
    CMfgPtrList list;
    for (CMfgFeature* f : items) list.AddTail(f);
    return list;
}

// The island stands on faces 20 and 21, which are the CEFs of second and not of first (10), so
// second must win. The expected 4 equals the number of listed features, not the three that end up
// settled: second, single and pocket.
TEST(SettleSlotsByIslands, TheInterpretationCarryingTheIslandsIsChosenFixedAndSettled) {
    Zoo zoo;
    auto* first = zoo.Make<CMfgSlotFeature>(PZ, {10});
    auto* second = zoo.Make<CMfgSlotFeature>(NZ, {20, 21});
    first->SetNextFeature(second);
    auto* island = zoo.Make<CMfgBossFeature>(PZ);
    island->SetSEFs(List({20, 21}));
    // Both interpretations list the same island. That fits the single delete in the Zoo only
    // because features of category 4 do not own their islands.
    ASSERT_EQ(first->AddIsland(island), 1);
    ASSERT_EQ(second->AddIsland(island), 1);
    // The parent relation starts at first with code 2. The checks below expect it to move to
    // second with the code unchanged.
    island->AddParentFeature(first, 2);

    // A slot whose second interpretation is invalid counts as one: it is only settled.
    auto* single = zoo.Make<CMfgSlotFeature>(PZ);
    auto* invalid = zoo.Make<CMfgSlotFeature>(NZ);
    invalid->SetMaxDepth(0);
    single->SetNextFeature(invalid);
    // A slot whose islands sit on none of its interpretations is left open.
    auto* open = zoo.Make<CMfgSlotFeature>(PZ, {30});
    auto* openOther = zoo.Make<CMfgSlotFeature>(NZ, {31});
    open->SetNextFeature(openOther);
    auto* stray = zoo.Make<CMfgBossFeature>(PZ);
    // Face 99 is in neither CEF set (30 and 31), so no interpretation can claim this island.
    stray->SetSEFs(List({99}));
    open->AddIsland(stray);
    openOther->AddIsland(stray);
    auto* pocket = zoo.Make<CMfgPocketFeature>(PZ);

    CMfgPtrList features = ListOf({first, single, open, pocket});
    EXPECT_EQ(CMfgFeatureListUtil().SettleSlotsByIslands(features), 4);

    // The chosen interpretation takes over the list position of the old chain head, and the old
    // head stays in the chain behind it.
    EXPECT_EQ(At(features, 0), second);
    EXPECT_EQ(ChainOf(second), (std::vector<CMfgFeature*>{second, first}));
    EXPECT_EQ(second->IsChainCollapsed(), 1);
    EXPECT_EQ(second->IsChainStopsHere(), 1);
    int code = 0;
    EXPECT_EQ(island->GetParentRelation(second, code), 1);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(island->GetParentRelation(first, code), 0);

    EXPECT_EQ(At(features, 1), single);
    EXPECT_EQ(single->IsChainStopsHere(), 1);
    EXPECT_EQ(single->IsChainCollapsed(), 0);

    EXPECT_EQ(At(features, 2), open);
    EXPECT_EQ(open->IsChainStopsHere(), 0);
    EXPECT_EQ(open->IsChainCollapsed(), 0);
    // Still two interpretations: leaving a slot open must not drop one from its chain.
    EXPECT_EQ(open->CountChainFeatures(1), 2);

    // A feature that is no slot is settled as well, without any island to decide it.
    EXPECT_EQ(pocket->IsChainStopsHere(), 1);
}

// The pocket points +z and its parent -z, so a final -1 can come from the fillets or from the
// parent. The side answer tells which: 1 means that fillets at exactly one end of a through pocket
// decided, 0 that they did not.
TEST(AlignThroughFeatures, FilletsAtOneEndDecideBeforeTheParents) {
    struct Case {
        const char* name;
        int endType;
        bool bottomFillets, topFillets;
        int side;         // GetThroughPocketFilletSide's answer
        double finalZ;    // the pocket's axis afterwards (the parent would reverse it)
    } cases[] = {
        {"fillets only at the bottom: reversed", 3, true, false, 1, -1},
        {"fillets only at the top: left alone", 3, false, true, 1, 1},
        {"fillets at both ends: the parent decides", 3, true, true, 0, -1},
        {"no fillets: the parent decides", 3, false, false, 0, -1},
        {"blind: left alone", 1, true, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Zoo zoo;
        auto* parent = zoo.Make<CMfgPocketFeature>(NZ);
        auto* pocket = zoo.Make<CMfgPocketFeature>(PZ);
        pocket->SetEndType(c.endType);
        if (c.bottomFillets) pocket->SetBFFs(List({7}));
        if (c.topFillets) pocket->SetTFFs(List({8}));
        Relate(parent, pocket);
        int side = 0;
        // Asked before the alignment, because turning the pocket exchanges its fillet sets and
        // would change the answer.
        EXPECT_EQ(CMfgFeatureListUtil().GetThroughPocketFilletSide(pocket, side), c.side);
        // The side is 1 for fillets at the bottom and 0 for the top. It is also 0 when the fillets
        // do not decide, so it means something only together with the answer.
        EXPECT_EQ(side, c.side == 1 && c.bottomFillets ? 1 : 0);
        CMfgPtrList features = ListOf({parent, pocket});
        CMfgFeatureListUtil().AlignThroughFeaturesWithParents(features);
        EXPECT_EQ(AxisZ(pocket), c.finalZ);
        // Turning the pocket swaps its ends, so the bottom fillet face 7 must now be listed among
        // the top fillets.
        if (c.side == 1 && c.bottomFillets) {
            AQVList<int> tffs;
            pocket->GetTFFs(tffs);
            EXPECT_EQ(processtest::Items(tffs), std::vector<int>{7});
        }
    }
}

// Without draft the pocket turns only towards a parent direction opposite to its own. With draft
// 0.1 a parent along the same axis turns it either way, and with -0.1 it stays. The parent's first
// interpretation points +x, so a turn shows that the later interpretations were looked at too.
TEST(AlignThroughFeatures, DraftDecidesWhichParentDirectionsTurnAThroughPocket) {
    struct Case {
        const char* name;
        double draft;
        Dir parentSecond;  // the parent's second interpretation; its first points +x
        int parentType;
        double finalZ;
    } cases[] = {
        {"undrafted, parent against it", 0.0, NZ, 4, -1},
        {"undrafted, parent along it", 0.0, PZ, 4, 1},
        {"drafted, parent along it", 0.1, PZ, 4, -1},
        {"drafted, parent against it", 0.1, NZ, 6, -1},
        {"negative draft never turns", -0.1, NZ, 4, 1},
        {"a parent that is no pocket or slot is not asked", 0.0, NZ, 8, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Zoo zoo;
        // Types 6 and 8 select the slot and boss classes; any other value builds a pocket chain.
        std::vector<CMfgFeature*> parent =
            c.parentType == 6   ? zoo.Chain<CMfgSlotFeature>({PX, c.parentSecond})
            : c.parentType == 8 ? zoo.Chain<CMfgBossFeature>({PX, c.parentSecond})
                                : zoo.Chain<CMfgPocketFeature>({PX, c.parentSecond});
        auto* pocket = zoo.Make<CMfgPocketFeature>(PZ);
        pocket->SetEndType(3);
        pocket->SetDraftAngle(c.draft);
        Relate(parent[0], pocket);
        CMfgPtrList features = ListOf({parent[0], pocket});
        CMfgFeatureListUtil().AlignThroughFeaturesWithParents(features);
        EXPECT_EQ(AxisZ(pocket), c.finalZ);
        // A turn also flips the sign of the draft: 0.1 becomes -0.1. In the undrafted case the
        // expected value is -0.0, which compares equal to 0.0.
        EXPECT_EQ(pocket->GetDraftAngle(), c.finalZ < 0 ? -c.draft : c.draft);
    }
}

// The same rules as for pockets, with the cone's half angle in the place of the draft: at 0.1 the
// hole turns even though its parent points the same way. A blind hole, or one of two segments,
// stays as it is.
TEST(AlignThroughFeatures, ThroughSimpleHolesFollowTheirParentLikePockets) {
    struct Case {
        const char* name;
        int end1, end2, shape, segments;
        double halfAngle;
        Dir parent;
        double finalZ;  // the hole chain's direction afterwards
    } cases[] = {
        {"through, parent against it", 1, 2, 1, 1, 0.0, NZ, -1},
        {"through, parent along it", 1, 2, 1, 1, 0.0, PZ, 1},
        {"tapered through, parent along it", 2, 1, 3, 1, 0.1, PZ, -1},
        {"blind", 1, 1, 1, 1, 0.0, NZ, 1},
        {"two segments", 1, 2, 1, 2, 0.0, NZ, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes a new hole record with a cone along +z on each call. The chain and every member
        // feature need a record of their own, because they are released separately.
        auto segment = [&] {
            auto* hole = new QVHoleFeature;
            hole->end1Type = c.end1;
            hole->end2Type = c.end2;
            hole->shape = c.shape;
            auto* cone = new QVHoleConeParam(hole);
            cone->axis[2] = 1;
            cone->halfAngle = c.halfAngle;
            hole->param = cone;
            return hole;
        };
        CMfgSimpleHole hole;
        auto* chain = new QVHoleChain;
        chain->direction[2] = 1;
        // The chain's holes are not the chain's to delete.
        std::unique_ptr<QVHoleFeature> chainHole(segment());
        chain->holes.Append(chainHole.get());
        hole.SetHoleChain(chain);
        CMfgPtrList members;
        // Only the number of member features varies with the case; the chain holds one record even
        // when there are two segments.
        for (int i = 0; i < c.segments; ++i) {
            auto* member = new CMfgHoleFeature;
            member->SetHoleFeature(segment());
            members.AddTail(member);
        }
        hole.AddHoleFeatures(members);
        Zoo zoo;
        auto* parent = zoo.Make<CMfgPocketFeature>(c.parent);
        Relate(parent, &hole);
        CMfgPtrList features = ListOf({parent, &hole});
        CMfgFeatureListUtil().AlignThroughFeaturesWithParents(features);
        // The direction is read from the chain, which hole still holds at this point.
        EXPECT_EQ(chain->direction[2], c.finalZ);
        // The Zoo is declared after hole and so deletes the parent first, while hole still exists.
        // Both sides of the relation are removed here so that neither destructor meets a pointer
        // to the other.
        parent->RemoveChildFeature(&hole);
        hole.RemoveParentFeature(parent);
    }
}

// A parent with interpretations +z, -z, +x and four children. Child chains are given by their
// directions; the counts for the parent's interpretations follow from them.
struct VoteCase {
    const char* name;
    // One inner list per child, in chain order; {PZ, NZ} is a child with two interpretations,
    // which counts once for each direction.
    std::vector<std::vector<Dir>> children;
    bool ancestor;      // a root above the parent whose only interpretation points -z
    Dir chosen;         // the parent's chosen interpretation afterwards
};

// Counting example: children {PZ}, {NZ}, {PZ, NZ}, {PX} give +z two votes, -z two and +x one. The
// tie goes to +z, which comes first in the parent's chain, unless an ancestor pointing -z settles
// it the other way.
TEST(HarmonizeRelatedGroups, ParentsTakeTheDirectionTheirChildrenShare) {
    const VoteCase cases[] = {
        {"counts 3, 1, 1 decide", {{PZ}, {PZ}, {PZ, NZ}, {PX}}, false, PZ},
        {"counts 1, 2, 0 decide", {{PZ}, {NZ}, {NZ}}, false, NZ},
        {"counts 2, 2, 1 without ancestor: the first candidate", {{PZ}, {NZ}, {PZ, NZ}, {PX}}, false, PZ},
        {"counts 2, 2, 1 with an ancestor: its direction", {{PZ}, {NZ}, {PZ, NZ}, {PX}}, true, NZ},
    };
    for (const VoteCase& c : cases) {
        SCOPED_TRACE(c.name);
        Zoo zoo;
        // The order must follow the enum, because parent[c.chosen] below uses the direction as an
        // index.
        std::vector<CMfgFeature*> parent = zoo.Chain<CMfgSlotFeature>({PZ, NZ, PX});
        CMfgPtrList features;
        CMfgFeature* root = nullptr;
        if (c.ancestor) {
            root = zoo.Make<CMfgSlotFeature>(NZ);
            Relate(root, parent[0]);
            features.AddTail(root);
        }
        features.AddTail(parent[0]);
        std::vector<std::vector<CMfgFeature*>> kids;
        for (const std::vector<Dir>& dirs : c.children) {
            std::vector<CMfgFeature*> chain;
            for (Dir d : dirs) chain.push_back(zoo.Make<CMfgPocketFeature>(d));
            // Linked by hand because Chain takes an initializer_list, which cannot be made from
            // the vector in the case table.
            for (size_t i = 0; i + 1 < chain.size(); ++i) chain[i]->SetNextFeature(chain[i + 1]);
            Relate(parent[0], chain[0]);
            features.AddTail(chain[0]);
            kids.push_back(chain);
        }

        EXPECT_EQ(CMfgFeatureListUtil().HarmonizeRelatedGroups(features), 1);

        CMfgFeature* chosen = parent[c.chosen];
        // With an ancestor the root holds position 0, which moves the parent to 1 and the children
        // to the positions after it.
        const int at = c.ancestor ? 1 : 0;
        EXPECT_EQ(At(features, at), chosen);
        EXPECT_EQ(ChainOf(chosen).front(), chosen);
        EXPECT_EQ(chosen->IsChainCollapsed(), 1);
        if (root) {
            EXPECT_EQ(root->IsChainCollapsed(), 1);
        }
        // Every child's chain now starts with its interpretation along the parent's direction,
        // when it has one; each child hangs under the chosen interpretation.
        for (size_t k = 0; k < kids.size(); ++k) {
            CMfgFeature* head = At(features, at + 1 + static_cast<int>(k));
            // The first member with the parent's z component. Comparing z alone is enough because
            // the chosen direction is +z or -z in every case. A child without a match, such as
            // {PX}, is only checked for its relation to the parent.
            CMfgFeature* along = nullptr;
            for (CMfgFeature* m : kids[k])
                if (AxisZ(m) == AxisZ(chosen) && !along) along = m;
            if (along) {
                EXPECT_EQ(head, along) << "child " << k;
            }
            int code = 0;
            // The relation was made with parent[0]. When NZ is chosen, it must have moved to that
            // interpretation, and on the child's side to the new head of its chain.
            EXPECT_EQ(head->GetParentRelation(chosen, code), 1) << "child " << k;
        }
    }
}

TEST(HarmonizeRelatedGroups, NoMatchFixesParentAndChildrenUnlessSeveralParentsAsk) {
    Zoo zoo;
    // One parent: nothing of the child points along the parent, so both are fixed as they stand.
    std::vector<CMfgFeature*> parent = zoo.Chain<CMfgSlotFeature>({PZ, NZ});
    auto* child = zoo.Make<CMfgPocketFeature>(PX);
    Relate(parent[0], child);
    CMfgPtrList features = ListOf({parent[0], child});
    CMfgFeatureListUtil().HarmonizeRelatedGroups(features);
    EXPECT_EQ(parent[0]->IsChainCollapsed(), 1);
    EXPECT_EQ(child->IsChainCollapsed(), 1);
    // Fixing without a match leaves the order of the interpretations alone, so +z is still first.
    EXPECT_EQ(ChainOf(parent[0]), parent);

    // Two parents: the single call asked for one of them marks nothing ...
    std::vector<CMfgFeature*> left = zoo.Chain<CMfgSlotFeature>({PZ, NZ});
    std::vector<CMfgFeature*> right = zoo.Chain<CMfgSlotFeature>({PZ, NZ});
    auto* shared = zoo.Make<CMfgPocketFeature>(PX);
    Relate(left[0], shared);
    Relate(right[0], shared);
    CMfgPtrList all = ListOf({left[0], right[0], shared});
    CMfgPtrList group;
    // Gathers the group from the shared child, which reaches both parents; HarmonizeGroup below
    // works on this same list.
    CMfgFeature::CollectRelatedFeatures(shared, group, 3);
    CMfgFeature* p = left[0];
    CMfgPtrList children = ListOf({shared}), ancestors;
    EXPECT_EQ(CMfgFeatureListUtil().ChooseParentInterpretation(p, children, ancestors, all, group, 1), 0);
    // The child has a second parent that has not been asked yet, so fixing either feature now
    // would decide for right as well.
    EXPECT_EQ(left[0]->IsChainCollapsed(), 0);
    EXPECT_EQ(shared->IsChainCollapsed(), 0);
    // ... and the group step then fixes both parents and their child.
    EXPECT_EQ(CMfgFeatureListUtil().HarmonizeGroup(group, all), 1);
    EXPECT_EQ(left[0]->IsChainCollapsed(), 1);
    EXPECT_EQ(right[0]->IsChainCollapsed(), 1);
    EXPECT_EQ(shared->IsChainCollapsed(), 1);
}

// The two slots are each other's parent, so neither can serve as a root. The ordering answers 0
// and keeps the list as it was.
TEST(HarmonizeRelatedGroups, AGroupWithoutRootIsLeftAlone) {
    Zoo zoo;
    std::vector<CMfgFeature*> a = zoo.Chain<CMfgSlotFeature>({PZ, NZ});
    std::vector<CMfgFeature*> b = zoo.Chain<CMfgSlotFeature>({NZ, PZ});
    Relate(a[0], b[0]);
    Relate(b[0], a[0]);
    CMfgPtrList features = ListOf({a[0], b[0]});
    CMfgPtrList group;
    CMfgFeature::CollectRelatedFeatures(a[0], group, 3);
    EXPECT_EQ(CMfgFeatureListUtil().OrderGroupByLevels(group), 0);
    EXPECT_EQ(group.GetCount(), 2);
    EXPECT_EQ(At(group, 0), a[0]);
    // The answer is 1 although nothing gets changed or fixed, so it does not tell whether a group
    // was harmonized.
    EXPECT_EQ(CMfgFeatureListUtil().HarmonizeRelatedGroups(features), 1);
    for (CMfgFeature* f : {a[0], b[0]}) EXPECT_EQ(f->IsChainCollapsed(), 0);
    EXPECT_EQ(ChainOf(a[0]), a);
    EXPECT_EQ(ChainOf(b[0]), b);
}

TEST(OrderGroupByLevels, TheDeepestLevelComesFirstAndTheRootsLast) {
    Zoo zoo;
    auto* root = zoo.Make<CMfgPocketFeature>(PZ);
    auto* other = zoo.Make<CMfgPocketFeature>(PZ);
    auto* mid = zoo.Make<CMfgPocketFeature>(PZ);
    auto* leaf = zoo.Make<CMfgPocketFeature>(PZ);
    Relate(root, mid);
    Relate(mid, leaf);
    // The leaf now lies one level below other and two below root. The deeper level has to count,
    // or the leaf would come after mid, its own parent.
    Relate(other, leaf);
    CMfgPtrList group = ListOf({root, mid, other, leaf});
    ASSERT_EQ(CMfgFeatureListUtil().OrderGroupByLevels(group), 1);
    std::vector<CMfgFeature*> order;
    for (int i = 0; i < group.GetCount(); ++i) order.push_back(At(group, i));
    // Roots in reverse group order (other, root); the first level below them is leaf (from other)
    // and mid (from root), each moved to the front in turn.
    EXPECT_EQ(order, (std::vector<CMfgFeature*>{leaf, mid, other, root}));
}

TEST(CorrectMillingInterpretations, RunsTheThreeStepsAndAlwaysAnswersOne) {
    // An empty list also answers 1, so callers cannot read the result as a sign of change.
    Zoo zoo;
    CMfgPtrList empty;
    EXPECT_EQ(CMfgFeatureListUtil().CorrectMillingInterpretations(empty), 1);

    // The slot is decided by its island; the through pocket below the pocket turns with it.
    auto* first = zoo.Make<CMfgSlotFeature>(PZ, {10});
    auto* second = zoo.Make<CMfgSlotFeature>(NZ, {20});
    first->SetNextFeature(second);
    auto* island = zoo.Make<CMfgBossFeature>(NZ);
    island->SetSEFs(List({20}));
    first->AddIsland(island);
    second->AddIsland(island);
    island->AddParentFeature(first, 2);
    auto* parent = zoo.Make<CMfgPocketFeature>(NZ);
    auto* through = zoo.Make<CMfgPocketFeature>(PZ);
    through->SetEndType(3);
    Relate(parent, through);
    // The null entry checks that all three steps pass over it and leave it in its place.
    CMfgPtrList features = ListOf({first, parent, through, nullptr});
    EXPECT_EQ(CMfgFeatureListUtil().CorrectMillingInterpretations(features), 1);
    EXPECT_EQ(At(features, 0), second);
    EXPECT_EQ(second->IsChainStopsHere(), 1);
    // The pocket has no fillets and no draft, so its parent pointing -z turns it.
    EXPECT_EQ(AxisZ(through), -1);
    EXPECT_EQ(parent->IsChainCollapsed(), 1);  // a root of its group
    EXPECT_EQ(At(features, 3), nullptr);
}

// The core-pocket mapper of this run hands out one through pocket with fillets at its bottom only.
class ThroughPocketMapper : public CMfgModuleMapper {
public:
    // Keeps a reference to the caller's pointer, so Map can report the pocket it made. That
    // pointer has to outlive the mapper.
    explicit ThroughPocketMapper(CMfgMillingFeature*& made) : m_made(made) {}
    int Map(int* workBody, CMfgPtrList& features, int* out, CMfgMappingContext* context) override {
        *out = *workBody;
        // Without a context there is no face map to look the bottom face up in, so the body is
        // passed on and no feature is made.
        if (!context) return 0;
        const std::vector<int> faces = processtest::Faces(*workBody);
        int bottom = 0;
        // The run works on a copy of the block, so a face of the working body goes through the
        // context's face map first, and the pocket is given the face found there.
        context->GetFaceMap().Lookup(faces[0], bottom);
        auto* pocket = processtest::Milling<CMfgPocketFeature>({}, 1);
        pocket->SetEndType(3);
        pocket->SetBFFs(List({bottom}));
        // Both sheets and a depth, as in Make, so that the pocket counts as a valid
        // interpretation.
        pocket->SetTopProfileSheet(processtest::MakeBlock());
        pocket->SetBottomProfileSheet(processtest::MakeBlock());
        pocket->SetMaxDepth(5);
        features.AddTail(pocket);
        // The feature list now holds the pocket for the caller to delete; this pointer only
        // observes it.
        m_made = pocket;
        return 1;
    }

private:
    CMfgMillingFeature*& m_made;
};

class OnePocketProcess : public CMfgAutomaticProcess {
public:
    CMfgMillingFeature* made = nullptr;

protected:
    CMfgModuleMapper* CreateMapper(CMfgMapperKind kind) override {
        // Once made is set, further requests for the core-pocket mapper get null, as do the other
        // kinds, so a run produces a single pocket.
        return kind == CMfgMapperKind::CorePocket && !made ? new ThroughPocketMapper(made) : nullptr;
    }
};

TEST(AutomaticRunSteps, TheInterpretationCorrectionRunsWhenAskedFor) {
    const int block = processtest::MakeBlock();
    for (int asked : {0, 1}) {
        SCOPED_TRACE(asked);
        // Each pass gets a fresh copy to work on, while the block itself stays the reference body
        // for both.
        const int working = QVBody(block).Copy().GetTag();
        OnePocketProcess p;
        CMfgRecognitionOptions o;
        o.SetMillingInterpretationCorrection(asked);
        // The other axis correction is switched off so that a turned axis can only come from the
        // step under test.
        o.SetFeatureAxisCorrection(0);
        p.SetOptions(o);
        int work = working, reference = block;
        CMfgPtrList features;
        p.Run(&work, features, &reference);
        ASSERT_NE(p.made, nullptr);
        // Checked before the pocket is used, because a pocket that had left the list might no
        // longer exist.
        ASSERT_TRUE(features.Find(p.made));
        // The correction settles what it has seen and turns the pocket to its filleted end.
        EXPECT_EQ(p.made->IsChainStopsHere(), asked);
        // A through pocket with fillets only at its bottom is reversed, so +z becomes -z when the
        // correction is asked for.
        EXPECT_EQ(AxisZ(p.made), asked ? -1 : 1);
        while (!features.IsEmpty()) delete static_cast<CMfgFeature*>(features.RemoveHead());
    }
}

}  // namespace
