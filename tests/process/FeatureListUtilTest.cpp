/*
 * Exercises the handling of feature lists: ranking and reordering alternative interpretations,
 * turning features around, filtering by accepted directions, finding slot end walls, carrying
 * profile maps over to other edges, and the mapper base class. Alternatives hang behind a chosen
 * feature through its next pointer, and deleting the chosen one deletes those behind it, while the
 * lists hold plain pointers. Parent, child and island relations are stored on both features
 * involved, so the tests check both ends after each move. Cleanup therefore depends on which
 * feature heads a chain and who holds an island when the test ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "ProcessFixtures.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "modelutil/TopologyAccessors.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgCompoundHole.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/QVHoleRecords.h"
#include "process/CMfgFeatureListUtil.h"
#include "process/CMfgMappingContext.h"
#include "process/CMfgModuleMapper.h"

using processtest::List;
using processtest::Milling;

namespace {

// Stops after ten features, so a chain that was wrongly linked into a circle ends in a failed
// comparison instead of an endless loop.
std::vector<CMfgFeature*> Chain(CMfgFeature* first) {
    std::vector<CMfgFeature*> out;
    for (CMfgFeature* f = first; f && out.size() < 10;) {
        out.push_back(f);
        CMfgFeature* next = nullptr;
        f->GetNextFeature(next);
        f = next;
    }
    return out;
}

// Joins the features in the given order and ends the last one with null, which also clears a link
// it had before.
void Link(const std::vector<CMfgFeature*>& chain) {
    for (size_t i = 0; i < chain.size(); ++i) chain[i]->SetNextFeature(i + 1 < chain.size() ? chain[i + 1] : nullptr);
}

// A result of 1 means the first argument is preferred, -1 the second. Most cases set one property
// on one slot; the mixed ones fix the ranking: a deeper slot (9 against 1) still wins when the
// other has draft type 0, and an extrusion wins over SFFs.
TEST(CompareInterpretations, TheFirstCriterionThatDiffersDecides) {
    struct Case {
        const char* name;
        std::function<void(CMfgMillingFeature&)> setA, setB;
        int expected;  // for (a, b) with a in front of b in one chain
    } cases[] = {
        {"equal: the one nearer the front", [](CMfgMillingFeature&) {}, [](CMfgMillingFeature&) {}, 1},
        {"shallower first", [](CMfgMillingFeature& a) { a.SetMaxDepth(5); }, [](CMfgMillingFeature& b) { b.SetMaxDepth(3); }, -1},
        {"through before blind", [](CMfgMillingFeature& a) { a.SetEndType(1); }, [](CMfgMillingFeature& b) { b.SetEndType(3); }, -1},
        {"undrafted first, even by a hair",
         [](CMfgMillingFeature& a) { a.SetDraftAngle(1e-12); }, [](CMfgMillingFeature&) {}, -1},
        {"draft type before depth",
         [](CMfgMillingFeature& a) { a.SetMaxDepth(9); },
         [](CMfgMillingFeature& b) { b.SetMaxDepth(1); b.SetDraftType(0); }, 1},
        {"SFFs first", [](CMfgMillingFeature&) {}, [](CMfgMillingFeature& b) { b.SetSFFs(List({7})); }, -1},
        {"extrusion first", [](CMfgMillingFeature& a) { a.SetExtrusion(1); }, [](CMfgMillingFeature& b) { b.SetSFFs(List({7})); }, 1},
        {"groove sub-type first", [](CMfgMillingFeature&) {}, [](CMfgMillingFeature& b) { b.SetSubType(1); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* a = Milling<CMfgSlotFeature>({});
        auto* b = Milling<CMfgSlotFeature>({});
        c.setA(*a);
        c.setB(*b);
        // Both must stand in one chain before they are compared, because otherwise equal features
        // are decided by their place in it.
        a->SetNextFeature(b);
        EXPECT_EQ(CompareInterpretations(a, b), c.expected);
        // Swapping the arguments flips the sign for equal features too: the one in front gives 1,
        // the one behind gives -1.
        EXPECT_EQ(CompareInterpretations(b, a), -c.expected);
        delete a;  // with b
    }
    CMfgSlotFeature alone;
    // With one feature missing there is nothing to rank, and the answer is 0 from either side.
    EXPECT_EQ(CompareInterpretations(&alone, nullptr), 0);
    EXPECT_EQ(CompareInterpretations(nullptr, &alone), 0);
}

// Depth 2 beats depth 8, so the second alternative becomes the head. It must take over the list
// position as well as the parent and child entries, or the parent would go on pointing at a
// feature that is now a mere alternative.
TEST(OrderInterpretations, TheShallowerAlternativeTakesTheSlotsPlace) {
    CMfgPtrList features;
    auto* parent = Milling<CMfgPocketFeature>({1});
    auto* deep = Milling<CMfgSlotFeature>({2});
    auto* shallow = Milling<CMfgSlotFeature>({2});
    auto* single = Milling<CMfgSlotFeature>({3});
    deep->SetMaxDepth(8);
    shallow->SetMaxDepth(2);
    deep->SetNextFeature(shallow);
    // The relation is entered on both features; the code 2 given here has to turn up unchanged on
    // the new head.
    deep->AddParentFeature(parent, 2);
    parent->AddChildFeature(deep);
    features.AddTail(parent);
    features.AddTail(deep);
    features.AddTail(single);
    CMfgFeatureListUtil().OrderInterpretations(features);
    ASSERT_EQ(features.GetCount(), 3);
    // Index 1 is where the deep slot stood; its neighbours keep their places and the count stays
    // at three.
    EXPECT_EQ(features.GetAt(features.FindIndex(1)), shallow);
    EXPECT_EQ(features.GetAt(features.FindIndex(2)), single);
    EXPECT_EQ(Chain(shallow), (std::vector<CMfgFeature*>{shallow, deep}));
    int code = 0;
    EXPECT_EQ(shallow->GetParentRelation(parent, code), 1);
    EXPECT_EQ(code, 2);
    // The former head must have lost the relation, not just shared it.
    EXPECT_EQ(deep->GetParentRelation(parent, code), 0);
    CMfgPtrList children;
    parent->GetChildFeatures(children);
    EXPECT_TRUE(children.Find(shallow));
    EXPECT_FALSE(children.Find(deep));
    delete parent;
    delete shallow;  // with deep
    delete single;
}

// Depths 1, 9, 5 become 1, 5, 9. The result tells whether the head changed, so 0 does not mean
// that the chain was left untouched.
TEST(SortInterpretationChain, AChainThatKeepsItsHeadStillSortsTheRest) {
    auto* head = Milling<CMfgSlotFeature>({1});
    auto* deep = Milling<CMfgSlotFeature>({1});
    auto* middle = Milling<CMfgSlotFeature>({1});
    head->SetMaxDepth(1);
    deep->SetMaxDepth(9);
    middle->SetMaxDepth(5);
    Link({head, deep, middle});
    CMfgFeature* first = head;
    EXPECT_EQ(CMfgFeatureListUtil().SortInterpretationChain(first), 0);
    EXPECT_EQ(first, head);
    EXPECT_EQ(Chain(head), (std::vector<CMfgFeature*>{head, middle, deep}));
    // A chain of one has nothing to sort: the result is 0 and the pointer passed by reference
    // still names the same feature.
    CMfgFeature* lone = Milling<CMfgSlotFeature>({});
    CMfgFeature* keep = lone;
    EXPECT_EQ(CMfgFeatureListUtil().SortInterpretationChain(lone), 0);
    EXPECT_EQ(lone, keep);
    delete head;
    delete lone;
}

// The promoted member goes to the front while the others keep their order: chosen, middle, last
// becomes last, chosen, middle. This differs from a plain swap of the two, which would put middle
// before chosen.
TEST(PromoteInterpretation, TheMemberMovesToTheFrontAndTakesTheRelations) {
    auto* chosen = Milling<CMfgSlotFeature>({1});
    auto* middle = Milling<CMfgSlotFeature>({1});
    auto* last = Milling<CMfgSlotFeature>({1});
    Link({chosen, middle, last});
    auto* parent = Milling<CMfgPocketFeature>({2});
    auto* island = Milling<CMfgBossFeature>({3}, 4);  // category 4: not owned by the slot
    chosen->AddParentFeature(parent, 1);
    parent->AddChildFeature(chosen);
    chosen->AddIsland(island);
    island->AddParentFeature(chosen, 2);

    // Both pointers are handed over in variables of their own, because the call sets the first to
    // the new head and the test still needs the original names.
    CMfgFeature* c = chosen;
    CMfgFeature* m = last;
    CMfgFeatureListUtil().PromoteInterpretation(c, m);
    EXPECT_EQ(c, last);
    EXPECT_EQ(Chain(last), (std::vector<CMfgFeature*>{last, chosen, middle}));
    int code = 0;
    EXPECT_EQ(last->GetParentRelation(parent, code), 1);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(chosen->GetParentRelation(parent, code), 0);
    CMfgPtrList islands;
    last->GetIslandList(islands);
    EXPECT_TRUE(islands.Find(island));
    EXPECT_FALSE(chosen->HasIslands());
    // The island's own parent entry has to be redirected too, with its code 2 kept; otherwise it
    // would name the old head as its parent.
    EXPECT_EQ(island->GetParentRelation(last, code), 1);
    EXPECT_EQ(code, 2);
    EXPECT_EQ(island->GetParentRelation(chosen, code), 0);

    // Promoting the chosen one itself changes nothing.
    CMfgFeature* same = last;
    CMfgFeatureListUtil().PromoteInterpretation(c, same);
    EXPECT_EQ(Chain(last), (std::vector<CMfgFeature*>{last, chosen, middle}));
    // The island is deleted separately below, so it is detached before its holder goes.
    last->RemoveIsland(island);
    delete last;  // with chosen and middle
    delete parent;
    delete island;
}

// A reversal exchanges what belongs to the two ends (face ids 5 and 6, TFFs and BFFs, the top and
// bottom maps) and negates the direction and the draft angles. Doing it twice must therefore give
// back the starting state.
TEST(ReverseMillingFeature, TwoReversalsRestoreEveryEndDatum) {
    auto* f = Milling<CMfgPocketFeature>({1}, 0, 0, 0, 1);
    f->SetFaceIds5(List({5}));
    f->SetFaceIds6(List({6}));
    f->SetTFFs(List({7}));
    f->SetBFFs(List({8}));
    f->SetDraftAngle(0.2);
    f->SetTopProfileSheet(0);
    AQVOrderedMap<int, int> top;
    top.SetAt(11, 1);
    f->SetTopEdgeFaceMap(top);
    auto* taper = new CMfgDraftEntry;
    taper->angle = 0.3;
    // The pointer is kept to watch the angle: the reversal changes this very entry and does not
    // replace it.
    f->AddDraftEntry(taper);
    CMfgFeature* g = f;
    CMfgFeatureListUtil util;
    ASSERT_EQ(util.ReverseMillingFeature(g), 1);
    AQVList<int> five, tffs;
    f->GetFaceIds5(five);
    f->GetTFFs(tffs);
    EXPECT_EQ(processtest::Items(five), std::vector<int>{6});
    EXPECT_EQ(processtest::Items(tffs), std::vector<int>{8});
    double axis[3];
    f->GetDirection(axis);
    EXPECT_EQ(axis[2], -1.0);
    EXPECT_EQ(f->GetDraftAngle(), -0.2);
    EXPECT_EQ(taper->angle, -0.3);
    AQVOrderedMap<int, int> bottom;
    f->GetBottomProfile(bottom);
    // Edge 11 was entered in the top map, and after one reversal it is found in the bottom map.
    EXPECT_TRUE(bottom.Contains(11));

    ASSERT_EQ(util.ReverseMillingFeature(g), 1);
    // Emptied first, so that the comparison sees just what the next call delivers.
    five.RemoveAll();
    f->GetFaceIds5(five);
    EXPECT_EQ(processtest::Items(five), std::vector<int>{5});
    f->GetDirection(axis);
    EXPECT_EQ(axis[2], 1.0);
    // Exact comparison is right here, since negating a floating-point number twice gives the same
    // number.
    EXPECT_EQ(f->GetDraftAngle(), 0.2);
    EXPECT_EQ(taper->angle, 0.3);
    CMfgFeature* none = nullptr;
    EXPECT_EQ(util.ReverseMillingFeature(none), 0);
    delete f;
}

// The hole's direction is negated and the axis position changes places with the origin: z 10 and 0
// become 0 and 10. The lists and the bottom face of end 1 move to end 2 and the other way round,
// so an end that was empty leaves the opposite one empty.
TEST(ReverseSimpleHole, OnlyAChainOfOneHoleTurnsAround) {
    CMfgSimpleHole feature;
    auto* chain = new QVHoleChain;
    chain->direction[2] = 1.0;
    chain->axisPosition = QVPosition(0, 0, 10);
    chain->origin = QVPosition(0, 0, 0);
    auto* hole = new QVHoleFeature;
    hole->end1Faces = List({1});
    hole->end2Faces = List({2});
    hole->end1BottomFaces = List({3});
    hole->end1CoEdges = List({4});
    hole->end1BottomFace = 7;  // end 2 keeps its unset value 0
    hole->end1Type = 2;
    hole->end2Type = 3;
    chain->holes.Append(hole);
    feature.SetHoleChain(chain);
    CMfgFeature* f = &feature;
    CMfgFeatureListUtil util;
    ASSERT_EQ(util.ReverseSimpleHole(f), 1);
    EXPECT_EQ(chain->direction[2], -1.0);
    EXPECT_EQ(chain->axisPosition.z(), 0.0);
    EXPECT_EQ(chain->origin.z(), 10.0);
    EXPECT_EQ(processtest::Items(hole->end1Faces), std::vector<int>{2});
    EXPECT_EQ(processtest::Items(hole->end2Faces), std::vector<int>{1});
    EXPECT_EQ(processtest::Items(hole->end2BottomFaces), std::vector<int>{3});
    EXPECT_EQ(hole->end1BottomFaces.GetCount(), 0);
    EXPECT_EQ(processtest::Items(hole->end2CoEdges), std::vector<int>{4});
    EXPECT_EQ(hole->end1CoEdges.GetCount(), 0);
    EXPECT_EQ(hole->end1BottomFace, 0);
    EXPECT_EQ(hole->end2BottomFace, 7);
    EXPECT_EQ(hole->end1Type, 2);  // end types stay
    EXPECT_EQ(hole->end2Type, 3);

    // With a second hole in the chain the call refuses and changes nothing: the direction is still
    // the -1 of the first reversal.
    chain->holes.Append(new QVHoleFeature);
    EXPECT_EQ(util.ReverseSimpleHole(f), 0);
    EXPECT_EQ(chain->direction[2], -1.0);
    // A feature without a hole chain is refused in the same way as a null pointer.
    CMfgSimpleHole bare;
    CMfgFeature* b = &bare;
    EXPECT_EQ(util.ReverseSimpleHole(b), 0);
    CMfgFeature* none = nullptr;
    EXPECT_EQ(util.ReverseSimpleHole(none), 0);
    // A chain never deletes its holes.
    AQVList<QVHoleFeature*> holes(chain->holes);
    // The copy above keeps the pointers, and the chain lets go of them before they are freed, so
    // it holds no dangling ones when the feature is destroyed.
    chain->holes.RemoveAll();
    aqv_delete_hole_features(holes);
}

// The accepted direction is down. An upward pocket fails, but the same pocket with end type 3
// passes, and so does an upward boss; the downward pocket passes by its direction alone.
TEST(FeaturePostProcessor, DirectionsAcceptByTypeAndEndType) {
    CMfgFeaturePostProcessor post;
    const double down[3] = {0, 0, -1};
    post.SetDirections(1, down);
    auto* up = Milling<CMfgPocketFeature>({}, 0, 0, 0, 1);
    auto* throughUp = Milling<CMfgPocketFeature>({}, 0, 0, 0, 1);
    throughUp->SetEndType(3);
    auto* bossUp = Milling<CMfgBossFeature>({}, 0, 0, 0, 1);
    auto* pocketDown = Milling<CMfgPocketFeature>({}, 0, 0, 0, -1);
    EXPECT_EQ(post.IsDirectionAccepted(up), 0);
    EXPECT_EQ(post.IsDirectionAccepted(throughUp), 1);
    EXPECT_EQ(post.IsDirectionAccepted(bossUp), 1);
    EXPECT_EQ(post.IsDirectionAccepted(pocketDown), 1);
    EXPECT_EQ(post.IsDirectionAccepted(nullptr), 0);

    CMfgFeaturePostProcessor empty;
    // Without a direction in the table even the pocket that passed above is refused.
    EXPECT_EQ(empty.IsDirectionAccepted(pocketDown), 0);
    // More directions than the table holds keep the first ones.
    std::vector<double> many(3 * 25, 0.0);
    // The first of the 25 directions is (0, 0, 1); the others stay zero vectors, as the count is
    // what matters here.
    many[2] = 1.0;
    empty.SetDirections(25, many.data());
    EXPECT_EQ(empty.GetDirectionCount(), CMfgFeaturePostProcessor::kMaxDirections);
    for (CMfgFeature* f : std::vector<CMfgFeature*>{up, throughUp, bossUp, pocketDown}) delete f;
}

// Neither slot of the first chain points up, so the chain goes as a whole. In the second both
// point up, yet the alternative is dropped as well: removal leaves an accepted feature standing
// alone.
TEST(FeaturePostProcessor, RemovingDropsUnacceptedFeaturesAndAlternatives) {
    CMfgFeaturePostProcessor post;
    const double up[3] = {0, 0, 1};
    post.SetDirections(1, up);
    post.SetRemoveInvalid(1);
    auto* slotSideways = Milling<CMfgSlotFeature>({}, 0, 1, 0, 0);
    auto* slotOther = Milling<CMfgSlotFeature>({}, 0, 0, 1, 0);
    slotSideways->SetNextFeature(slotOther);
    auto* accepted = Milling<CMfgSlotFeature>({}, 0, 0, 0, 1);
    auto* alternative = Milling<CMfgSlotFeature>({}, 0, 0, 0, 1);
    accepted->SetNextFeature(alternative);
    CMfgPtrList features;
    features.AddTail(slotSideways);
    features.AddTail(accepted);
    post.Run(features);
    ASSERT_EQ(features.GetCount(), 1);
    EXPECT_EQ(features.GetAt(features.FindIndex(0)), accepted);
    EXPECT_EQ(Chain(accepted).size(), 1u);
    delete accepted;
}

TEST(FeaturePostProcessor, AnAcceptedAlternativeTakesThePlaceAndTheRelationsAreFoundAfresh) {
    const int block = processtest::MakeBlock();
    const std::vector<int> w = processtest::Faces(block);
    // A pocket chosen sideways with an upward alternative (pocket-pipeline features, category
    // 2); a boss stands on their floor, held as the chosen one's island and out of the list, as
    // the grouping of the run left it.
    auto* sideways = Milling<CMfgPocketFeature>({w[0]}, 2, 1, 0, 0);
    auto* upwards = Milling<CMfgPocketFeature>({w[0]}, 2, 0, 0, 1);
    auto* other = Milling<CMfgPocketFeature>({w[0]}, 2, 0, 1, 0);
    // The pockets name face w[1] as CEF and the boss names it as SEF. This common face is what
    // lets the boss be related again to whichever pocket ends up chosen.
    for (CMfgMillingFeature* f : {sideways, upwards, other}) f->SetCEFs(List({w[1]}));
    // The upward pocket stands last, behind another one that is not accepted, so the run has to
    // look past the first alternative.
    Link({sideways, other, upwards});
    auto* boss = Milling<CMfgBossFeature>({w[2]}, 0, 0, 0, 1);
    boss->SetSEFs(List({w[1]}));
    // Set on both sides by hand, as the run expects to find them; the boss itself is not put in
    // the list.
    ASSERT_EQ(sideways->AddIsland(boss), 1);
    boss->AddParentFeature(sideways, 2);
    // An accepted feature ahead of the pocket shows that the replacement goes to index 1 and not
    // to the front of the list.
    auto* before = Milling<CMfgPocketFeature>({w[3]}, 0, 0, 0, 1);
    CMfgPtrList features;
    features.AddTail(before);
    features.AddTail(sideways);

    CMfgFeaturePostProcessor post;
    const double up[3] = {0, 0, 1};
    post.SetDirections(1, up);
    post.Run(features);

    // The accepted one stands where the chosen one stood; the others follow in their old order.
    EXPECT_EQ(features.GetAt(features.FindIndex(0)), before);
    EXPECT_EQ(features.GetAt(features.FindIndex(1)), upwards);
    EXPECT_FALSE(features.Find(sideways));
    // The chain sideways, other, upwards turns into upwards, sideways, other.
    EXPECT_EQ(Chain(upwards), (std::vector<CMfgFeature*>{upwards, sideways, other}));
    // The old chosen one keeps no relation; the closing grouping relates the boss to the new one.
    CMfgPtrList islands, parents, children;
    sideways->GetIslandList(islands);
    sideways->GetChildFeatures(children);
    EXPECT_TRUE(islands.IsEmpty());
    EXPECT_TRUE(children.IsEmpty());
    boss->GetParentFeatures(parents);
    EXPECT_FALSE(parents.Find(sideways));
    EXPECT_TRUE(parents.Find(upwards));
    islands.RemoveAll();
    upwards->GetIslandList(islands);
    EXPECT_TRUE(islands.Find(boss));
    EXPECT_FALSE(features.Find(boss));
    // Without the remove flag nothing is deleted. A pocket-pipeline pocket owns its islands.
    features.RemoveAll();
    CMfgPtrList held;
    upwards->GetIslandList(held);
    std::vector<CMfgFeature*> all{before, upwards, sideways, other};
    // The boss is deleted here only if the pocket does not hold it; otherwise it would be freed
    // twice.
    if (!held.Find(boss)) all.push_back(boss);
    // The links are cut in a loop of their own before anything is deleted, because deleting a head
    // also deletes the features behind it, which are in this list themselves.
    for (CMfgFeature* f : all) f->SetNextFeature(nullptr);
    for (CMfgFeature* f : all) delete f;
}

// The pocket is of category 2 and owns the boss, so the boss must be released before the pocket is
// deleted or it would go with it. The list starts with the pocket alone and ends with the boss
// alone.
TEST(FeaturePostProcessor, TheIslandOfARemovedFeatureIsKept) {
    const int block = processtest::MakeBlock();
    const std::vector<int> w = processtest::Faces(block);
    // A pocket that no direction accepts holds an adopted boss standing on its floor.
    auto* rejected = Milling<CMfgPocketFeature>({w[0]}, 2, 1, 0, 0);
    rejected->SetCEFs(List({w[1]}));
    auto* boss = Milling<CMfgBossFeature>({w[2]}, 2, 0, 0, 1);
    boss->SetSEFs(List({w[1]}));
    ASSERT_EQ(rejected->AddIsland(boss), 1);
    boss->AddParentFeature(rejected, 2);
    CMfgPtrList features;
    features.AddTail(rejected);

    CMfgFeaturePostProcessor post;
    const double up[3] = {0, 0, 1};
    post.SetDirections(1, up);
    post.SetRemoveInvalid(1);
    post.Run(features);
    // The pocket is gone; the boss, accepted on its own, stands in the list.
    ASSERT_EQ(features.GetCount(), 1);
    EXPECT_EQ(features.GetAt(features.GetHeadPosition()), boss);
    CMfgPtrList parents;
    // No parent entry may remain, as it would point at the deleted pocket.
    EXPECT_EQ(boss->GetParentFeatures(parents), 0);
    delete boss;
}

// --- slot end walls and profile maps -----------------------------------------------------

TEST(SlotEndWalls, TheWallsOppositeTheOpenSideThatArePlanar) {
    const int block = processtest::MakeBlock();
    const int px = processtest::FaceWithNormal(block, 1, 0, 0), nx = processtest::FaceWithNormal(block, -1, 0, 0);
    const int py = processtest::FaceWithNormal(block, 0, 1, 0), ny = processtest::FaceWithNormal(block, 0, -1, 0);
    const int cylinder = processtest::MakeCylinder();
    int side = 0;
    // The side is the face that is neither of the two flat ends, which are recognised by their
    // normals.
    for (int f : processtest::Faces(cylinder))
        if (processtest::FaceWithNormal(cylinder, 0, 0, 1) != f && processtest::FaceWithNormal(cylinder, 0, 0, -1) != f)
            side = f;
    ASSERT_TRUE(px && nx && py && ny && side);
    struct Case {
        const char* name;
        int slotType;
        AQVList<int> csfs, ssfs;
        std::vector<int> walls;
        int result;
    } cases[] = {
        {"side slot: the one wall away from the open side", 1, List({py, ny, nx}), List({px}), {nx}, 1},
        {"corner slot with two walls", 2, List({py, nx}), AQVList<int>(), {py, nx}, 1},
        {"corner slot with three walls", 2, List({py, nx, ny}), AQVList<int>(), {}, 0},
        {"a cylindrical wall is dropped", 4, List({side}), AQVList<int>(), {}, 0},
    };
    CMfgFeatureListUtil util;
    // In the side slot py and ny both touch the open face px and nx does not, so nx alone is the
    // end wall. The corner slot returns its two walls in the order given, and a third wall makes
    // the call fail with an empty list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMfgSlotFeature slot;
        slot.SetSlotType(c.slotType);
        slot.SetCSFs(c.csfs);
        slot.SetSSFs(c.ssfs);
        AQVList<int> walls;
        EXPECT_EQ(util.FindSlotEndWalls(&slot, walls), c.result);
        EXPECT_EQ(processtest::Items(walls), c.walls);
    }
    AQVList<int> walls;
    EXPECT_EQ(util.FindSlotEndWalls(nullptr, walls), 0);
}

// Of the three entries one survives: key 1 becomes 100 and keeps its value 10. Key 2 has no
// translation, and key 0 is dropped even though the table translates it to 200.
TEST(ProfileMaps, KeysFollowTheEdgeTranslation) {
    CMfgFeatureListUtil util;
    AQVOrderedMap<int, int> in, out, translation;
    in.SetAt(1, 10);
    in.SetAt(2, 20);
    in.SetAt(0, 5);
    out.SetAt(7, 70);
    util.RemapProfileKeys(in, out, translation);  // no translation: unchanged
    EXPECT_TRUE(out.Contains(7));
    translation.SetAt(1, 100);
    translation.SetAt(0, 200);
    util.RemapProfileKeys(in, out, translation);
    // A count of one also shows that the earlier entry under 7 was replaced and not added to.
    ASSERT_EQ(out.GetCount(), 1);
    int value = 0;
    EXPECT_TRUE(out.Lookup(100, value));
    EXPECT_EQ(value, 10);
}

// With three walls the middle one counts as end wall when it is joined to both others, either by a
// shared edge or through a side fillet. The wall taken from a second block shares no edge with the
// first, so the fillet alone can join it.
TEST(SlotEndWalls, AMiddleWallJoinedThroughSideFilletsIsTheEndWall) {
    const int block = processtest::MakeBlock(), other = processtest::MakeBlock();
    const int px = processtest::FaceWithNormal(block, 1, 0, 0), nx = processtest::FaceWithNormal(block, -1, 0, 0);
    const int top = processtest::FaceWithNormal(block, 0, 0, 1);
    const int apart = processtest::FaceWithNormal(other, 0, 0, 1);  // meets neither wall
    CMfgFeatureListUtil util;
    CMfgSlotFeature slot;
    slot.SetSlotType(1);
    slot.SetCSFs(List({px, apart, nx}));
    {
        // Neither adjacent nor across a fillet: no wall qualifies as the middle one.
        AQVList<int> walls;
        int face = 0;
        EXPECT_EQ(util.FindMiddleClosedSideFace(&slot, face), 0);
        EXPECT_EQ(util.AreFacesJoined(px, apart, &slot), 0);
        EXPECT_EQ(util.AreFacesJoined(px, top, &slot), 1);  // adjacent
    }
    auto* fillet = new CMfgFilletFeature;
    // The fillet has px and nx on one side and the middle wall on the other, which joins the
    // middle wall to both neighbours at once.
    AQVList<int> one = List({px, nx}), two = List({apart});
    fillet->SetSideOneFaces(one);
    fillet->SetSideTwoFaces(two);
    CMfgPtrList fillets;
    fillets.AddTail(fillet);
    slot.SetSideFilletFeatures(fillets);
    EXPECT_EQ(util.AreFacesJoined(px, apart, &slot), 1);
    EXPECT_EQ(util.AreFacesJoined(apart, nx, &slot), 1);
    EXPECT_EQ(util.AreFacesJoined(px, nx, &slot), 0);  // both on one side of the fillet
    AQVList<int> walls;
    EXPECT_EQ(util.FindSlotEndWalls(&slot, walls), 1);
    EXPECT_EQ(processtest::Items(walls), (std::vector<int>{apart}));
}

// A copied sheet has edges of its own, so the keys of both maps must be moved from the source's
// edges to the matching ones of the copy. The match is checked by position, not by the order of
// the edges.
TEST(ProfileSheetCopy, TheMapsFollowTheCopysEdgesWhereverTheyLie) {
    const int block = processtest::MakeBlock();
    const int sheet = CreateFaceSheetBody(QVFace(processtest::FaceWithNormal(block, 0, 0, 1))).GetTag();
    ASSERT_NE(sheet, 0);
    const std::vector<int> edges = mdltest::EdgesOf(sheet);
    ASSERT_EQ(edges.size(), 4u);
    CMfgPocketFeature source, target;
    source.SetTopProfileSheet(sheet);
    AQVOrderedMap<int, int> faces, edgeEdges;
    // Values name the source edges so that the copy's keys can be checked against them.
    for (int e : edges) {
        faces.SetAt(e, e);
        // The negated tag tells the two maps apart and ties them together: both must give the same
        // source edge for a key of the copy.
        edgeEdges.SetAt(e, -e);
    }
    faces.SetAt(mdltest::EdgesOf(block)[0], 5);  // not an edge of the sheet: left out
    source.SetTopEdgeFaceMap(faces);
    source.SetTopEdgeEdgeMap(edgeEdges);
    CMfgFeatureListUtil util;
    // With the last argument 1 the source's top goes to the target's bottom; with 0, as further
    // down, the bottom goes to the top.
    ASSERT_EQ(util.CopyProfileSheetToOppositeEnd(&source, &target, 1), 1);
    const int copy = target.GetBottomProfileSheet();
    ASSERT_NE(copy, 0);
    EXPECT_NE(copy, sheet);
    EXPECT_EQ(target.GetTopProfileSheet(), 0);
    const std::vector<int> copied = mdltest::EdgesOf(copy);
    AQVOrderedMap<int, int> gotFaces, gotEdges;
    target.GetBottomProfile(gotFaces);
    target.GetBottomEdgeEdgeMap(gotEdges);
    // Five entries went in, and the one for an edge of the block itself is gone.
    ASSERT_EQ(gotFaces.GetCount(), 4);
    ASSERT_EQ(gotEdges.GetCount(), 4);
    for (auto pos = gotFaces.GetStartPosition(); pos;) {
        int key = 0, value = 0;
        gotFaces.GetNextAssoc(pos, key, value);
        EXPECT_NE(std::find(copied.begin(), copied.end(), key), copied.end());
        // The copy's edge lies where the source edge it stands for lies.
        EXPECT_LT((QVEdge(key).GetMidPos() - QVEdge(value).GetMidPos()).len(), 1e-9);
        int other = 0;
        ASSERT_TRUE(gotEdges.Lookup(key, other));
        // For a copied edge that stands for source edge 12, say, the first map holds 12 and the
        // second -12.
        EXPECT_EQ(other, -value);
    }
    // The bottom of a feature without one, and a missing feature, copy nothing.
    CMfgPocketFeature empty;
    // The source has no bottom sheet, so the call returns 0 and the target's top stays unset.
    EXPECT_EQ(util.CopyProfileSheetToOppositeEnd(&source, &empty, 0), 0);
    EXPECT_EQ(empty.GetTopProfileSheet(), 0);
    EXPECT_EQ(util.CopyProfileSheetToOppositeEnd(nullptr, &empty, 1), 0);
    EXPECT_EQ(util.CopyProfileSheetToOppositeEnd(&source, nullptr, 1), 0);
}

// --- module mapper base --------------------------------------------------------------------

class PlainMapper : public CMfgModuleMapper {
public:
    // The smallest mapper that works: it refuses a missing context before writing anything, and
    // otherwise passes the body through and adds one pocket.
    int Map(int* workBody, CMfgPtrList& features, int* outBody, CMfgMappingContext* context) override {
        if (!context) return 0;
        *outBody = *workBody;
        features.AddTail(Milling<CMfgPocketFeature>({}));
        return 1;
    }
};

TEST(ModuleMapper, TheBaseContract) {
    CMfgPtrList features;
    {
        PlainMapper mapper;
        EXPECT_EQ(mapper.GetLocalMode(), 0);
        EXPECT_EQ(mapper.GetBodySense(), 1);
        mapper.SetLocalMode(2);
        EXPECT_EQ(mapper.GetLocalMode(), 2);
        AQVList<int> faces = List({1, 2});
        int work = 5, out = 0;
        CMfgMappingContext context;
        // The inherited local mapping reports success without doing anything: the output body
        // stays 0 and no feature is added.
        EXPECT_EQ(mapper.MapLocal(faces, &work, features, &out, &context), 1);
        EXPECT_EQ(out, 0);
        EXPECT_EQ(features.GetCount(), 0);
        // A failed call must leave the output as it was, which the next check confirms.
        EXPECT_EQ(mapper.Map(&work, features, &out, nullptr), 0);
        EXPECT_EQ(out, 0);
        EXPECT_EQ(mapper.Map(&work, features, &out, &context), 1);
        EXPECT_EQ(out, 5);
        mapper.AddInputFeatures(features);
    }
    // The mapper is gone; its feature lives on with the caller.
    ASSERT_EQ(features.GetCount(), 1);
    // The list hands out an untyped pointer, so the cast back is needed before the feature can be
    // used or deleted.
    auto* f = static_cast<CMfgFeature*>(features.RemoveHead());
    EXPECT_EQ(f->GetType(), 4);
    delete f;
}

}  // namespace
