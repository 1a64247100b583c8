// The pocket marks on a pocket part made with OCCT: feature-face and support-face marks attached,
// found and removed, all or nothing, and never left naming a deleted feature; the chamfer/fillet
// face marks that own their features; the edge marks; the definitions of set-up and tear-down.
#include <gtest/gtest.h>

#include <functional>

#include "PocketFixtures.h"
#include "featuremodel/CflRecords.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRunCache.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"

namespace {

// Constructions minus deletions, so a return to 0 shows that whoever held a feature also deleted
// it.
int g_liveBlends = 0;

// A chamfer/fillet feature without data or geometry that counts the live ones.
class CountedBlend : public CflFeature {
public:
    CountedBlend() : CflFeature(1, 1, nullptr, nullptr) { ++g_liveBlends; }
    ~CountedBlend() override { --g_liveBlends; }
};

// Every test gets its own chamfered pocket part and starts and ends with the pipeline state reset,
// so a set-up made by one test does not carry into the next.
class PocketMarks : public ::testing::Test {
protected:
    void SetUp() override {
        ResetMcPocketPipelineState();
        g_liveBlends = 0;
        part = pockettest::MakeChamferedRimPocket();
        // The intact part has 15 faces: six of the block, the floor, four walls and four chamfers.
        // A failed build has none, and a fatal failure here keeps the test body from indexing
        // empty lists.
        ASSERT_GE(part.faces.size(), 10u);
    }
    void TearDown() override { ResetMcPocketPipelineState(); }
    // A pocket of the kind with walls 0 and 1 (list 1), the floor (list 4), wall 2 (list 7) and
    // the top (list 6).
    QVMcPocketFeature* Pocket(int kind) {
        // The caller owns the feature and has to delete it.
        auto* p = new QVMcPocketFeature;
        p->SetKind(kind);
        p->GetFaceList1().Add(part.walls[0]);
        p->GetFaceList1().Add(part.walls[1]);
        p->GetFaceList4().Add(part.floor);
        p->GetFaceList7().Add(part.walls[2]);
        p->GetFaceList6().Add(part.top);
        return p;
    }
    pockettest::PocketPart part;
};

// Gives null both for an unmarked face and for a mark without a feature.
QVMcPocketFeature* Owner(int face) {
    McPocketFeatureFaceAttrib* mark = GetMcPocketFeatureFaceAttrib(face);
    return mark ? mark->GetFeature() : nullptr;
}

} // namespace

// Walks two pockets with overlapping lists through attaching, removal and deletion. The first has
// kind 1 and marks lists 1, 4 and 7; the second has kind 2, shares wall 2 and the top with it, and
// must not take over a mark already there.
TEST_F(PocketMarks, AttachMarksTheFeatureFacesAndTheFirstFeatureToMarkAFaceKeepsIt) {
    QVMcPocketFeature* blind = Pocket(1);
    McPocketFeatureFaceAttrib* last = AttachMcPocketFeatureFaceAttribs(blind);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last, GetMcPocketFeatureFaceAttrib(part.walls[2])); // list 7 comes last
    for (int f : {part.floor, part.walls[0], part.walls[1], part.walls[2]})
        EXPECT_EQ(Owner(f), blind) << f;
    // The top is in list 6, which holds support faces, so this attach passes it by.
    EXPECT_EQ(Owner(part.top), nullptr);
    EXPECT_EQ(AttachMcPocketFeatureFaceAttribs(blind), last); // again: the same marks
    // Two walls from list 1, the floor and wall 2 make four; the second attach added none.
    EXPECT_EQ(CountMcPocketFeatureMarks(blind), 4);

    // A pocket of another kind leaves its floor unmarked and meets the first pocket's marks.
    QVMcPocketFeature* other = Pocket(2);
    // The second pocket now holds wall 3 in list 1, the top in list 4 and still wall 2 in list 7.
    other->GetFaceList1().RemoveAll();
    other->GetFaceList1().Add(part.walls[3]);
    other->GetFaceList4().RemoveAll();
    other->GetFaceList4().Add(part.top);
    // The result is the mark found on the last face, even though that mark belongs to the first
    // pocket; a non-null result therefore does not prove ownership.
    EXPECT_EQ(AttachMcPocketFeatureFaceAttribs(other), GetMcPocketFeatureFaceAttrib(part.walls[2]));
    EXPECT_EQ(Owner(part.walls[2]), blind);
    EXPECT_EQ(Owner(part.walls[3]), other);
    // Kind 2 leaves list 4 alone, so the top stays without a feature mark even though it is listed
    // there.
    EXPECT_EQ(Owner(part.top), nullptr);

    McPocketSupportFaceAttrib* support = AttachMcPocketSupportFaceAttribs(blind);
    ASSERT_NE(support, nullptr);
    EXPECT_EQ(support->GetFeature(), blind);
    EXPECT_EQ(GetMcPocketSupportFaceAttrib(part.top), support);

    // Removal takes every listed face's mark, list 4 whatever the kind; the features live on.
    RemoveMcPocketFeatureMarks(blind);
    for (int f : {part.floor, part.walls[0], part.walls[1], part.walls[2], part.top})
        EXPECT_EQ(GetMcPocketFeatureFaceAttrib(f) || GetMcPocketSupportFaceAttrib(f), false) << f;
    // Removal goes by feature: wall 3 belongs to the other pocket and keeps its mark.
    EXPECT_EQ(Owner(part.walls[3]), other);
    EXPECT_EQ(CountMcPocketFeatureMarks(blind), 0);
    EXPECT_EQ(blind->GetKind(), 1);
    delete blind;
    delete other;
    // Nothing removed this mark explicitly; deleting its feature did.
    EXPECT_EQ(Owner(part.walls[3]), nullptr);
}

// Places an unusable tag before or after good faces. With the bad tag last, an attach that simply
// marked face by face would already have marked the walls and the floor, so those cases are the
// ones that show the all or nothing rule.
TEST_F(PocketMarks, AnAttachOverAListWithAFaceThatIsNoEntityMarksNothing) {
    struct Case {
        const char* name;
        int bad;
        int where; // 0 first in list 1, 1 last in list 7
    };
    // The offset of 100000 from the body's tag is meant to give a number that no entity of the
    // session has.
    for (const Case c : {Case{"tag 0 first", 0, 0}, Case{"tag 0 last", 0, 1},
                         Case{"no entity last", part.body + 100000, 1}}) {
        QVMcPocketFeature* p = Pocket(1);
        if (c.where == 0)
            p->GetFaceList1().InsertAt(c.bad, 0);
        else
            p->GetFaceList7().Add(c.bad);
        EXPECT_EQ(AttachMcPocketFeatureFaceAttribs(p), nullptr) << c.name;
        // The whole body is checked, not just the listed faces, so a stray mark anywhere shows up.
        for (int f : part.faces)
            EXPECT_EQ(GetMcPocketFeatureFaceAttrib(f), nullptr) << c.name << " " << f;
        // List 6 already holds the top, so here too a good face comes before the bad one.
        p->GetFaceList6().Add(c.bad);
        EXPECT_EQ(AttachMcPocketSupportFaceAttribs(p), nullptr) << c.name;
        EXPECT_EQ(GetMcPocketSupportFaceAttrib(part.top), nullptr) << c.name;
        delete p;
    }
}

TEST_F(PocketMarks, DeletingAFeatureTakesOffEveryMarkThatNamesItEvenOnFacesItsListsNoLongerHold) {
    QVMcPocketFeature* p = Pocket(1);
    ASSERT_NE(AttachMcPocketFeatureFaceAttribs(p), nullptr);
    ASSERT_NE(AttachMcPocketSupportFaceAttribs(p), nullptr);
    // The lists are changed behind the marks' back.
    p->GetFaceList1().RemoveAll();
    // After these calls only wall 2 is still listed, in list 7. The marks on walls 0 and 1, the
    // floor and the top can no longer be reached through the lists, so deletion has to find them
    // another way.
    p->GetFaceList6().RemoveAll();
    p->GetFaceList4().RemoveAll();
    delete p;
    for (int f : part.faces) {
        EXPECT_EQ(GetMcPocketFeatureFaceAttrib(f), nullptr) << f;
        EXPECT_EQ(GetMcPocketSupportFaceAttrib(f), nullptr) << f;
    }
    // Clear does the same.
    QVMcPocketFeature* q = Pocket(1);
    AttachMcPocketFeatureFaceAttribs(q);
    // Wall 2 is now marked but unlisted, and Clear must still free it while the feature itself
    // lives on.
    q->GetFaceList7().RemoveAll();
    q->Clear();
    EXPECT_EQ(GetMcPocketFeatureFaceAttrib(part.walls[2]), nullptr);
    EXPECT_EQ(CountMcPocketFeatureMarks(q), 0);
    delete q;
}

// Follows one counted feature from refused attaches to its deletion along with the mark. A refused
// attach leaves the feature with the caller, which is why the same blend can be offered again
// after the set-up.
TEST_F(PocketMarks, ChamferAndFilletMarksNeedTheSetUpAndOwnTheirFeatures) {
    auto* blend = new CountedBlend;
    EXPECT_EQ(GetOrAddMcPocketCflFaceAttribute(part.blends[0], blend), nullptr); // before set-up
    EXPECT_EQ(GetOrAddMcPocketEdgeAttribute(1), nullptr);
    ASSERT_EQ(aqv_mcpocket_initialize().GetCode(), 0);
    // Face 0 is refused even after the set-up, and the blend is still the caller's.
    EXPECT_EQ(GetOrAddMcPocketCflFaceAttribute(0, blend), nullptr);
    McPocketCflFaceAttribute* mark = GetOrAddMcPocketCflFaceAttribute(part.blends[0], blend);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->GetCflFeature(), blend);
    // Asking with a null feature neither replaces the mark nor empties it.
    EXPECT_EQ(GetOrAddMcPocketCflFaceAttribute(part.blends[0], nullptr), mark); // kept
    EXPECT_EQ(GetMcPocketCflFaceAttribute(part.blends[0]), mark);

    // An empty feature list gives every listed face a mark holding nothing.
    AQVList<int> faces;
    // The floor has no mark yet and the chamfer face has one, so one call covers both making a
    // mark and keeping one.
    faces.Add(part.floor);
    faces.Add(part.blends[0]);
    AQVList<CflFeature*> none;
    MarkMcPocketCflFaces(faces, none);
    ASSERT_NE(GetMcPocketCflFaceAttribute(part.floor), nullptr);
    EXPECT_EQ(GetMcPocketCflFaceAttribute(part.floor)->GetCflFeature(), nullptr);
    EXPECT_EQ(GetMcPocketCflFaceAttribute(part.blends[0]), mark);

    RemoveMcPocketCflFaceAttribute(part.blends[0]);
    // The test never deletes the blend itself, so the count drops to 0 only because the mark takes
    // its feature with it.
    EXPECT_EQ(g_liveBlends, 0);
    EXPECT_EQ(GetMcPocketCflFaceAttribute(part.blends[0]), nullptr);
    RemoveMcPocketCflFaceAttribute(part.blends[0]); // nothing left: nothing happens

    // The body-wide removal, and nothing found after the tear-down.
    RemoveMcPocketCflFaceMarks(QVBody(part.body));
    EXPECT_EQ(GetMcPocketCflFaceAttribute(part.floor), nullptr);
    MarkMcPocketCflFaces(faces, none);
    ASSERT_NE(GetMcPocketCflFaceAttribute(part.floor), nullptr);
    aqv_mcpocket_terminate(0);
    EXPECT_EQ(GetMcPocketCflFaceAttribute(part.floor), nullptr);
}

// In a run the marks of the part's faces are kept between askings: every way of making, removing or
// deleting a mark is seen at the next asking, as the kernel holds the marks; another body's face is
// answered from the kernel and not kept.
TEST_F(PocketMarks, ChamferAndFilletMarksAskedInARunFollowEveryChange) {
    ASSERT_EQ(aqv_mcpocket_initialize().GetCode(), 0);
    // Same shape but a different body, so its faces lie outside the part of the run.
    const pockettest::PocketPart other = pockettest::MakeChamferedRimPocket();
    const McPocketRunCache::Scope run(part.body);
    // The pointer stays good for the whole test because the run's scope lasts to the end; the
    // nested scopes in heldMark end before it.
    McPocketRunCache* cache = McPocketRunCache::Active();
    ASSERT_NE(cache, nullptr);
    const auto heldMark = [](int face) {
        const McPocketRunCache::Scope none(0); // no run: the kernel's answer
        return GetMcPocketCflFaceAttribute(face);
    };
    AQVList<int> marked;
    marked.Add(part.floor);
    marked.Add(part.blends[1]);
    AQVList<CflFeature*> none;
    // The steps build on one another and have to stay in this order: the removal needs the mark
    // made before it, and the tear-down comes last because marks cannot be made after it.
    const struct {
        const char* step;
        std::function<void()> change;
    } steps[] = {
        {"nothing marked", [] {}},
        {"a mark with a feature", [&] { GetOrAddMcPocketCflFaceAttribute(part.blends[0], new CountedBlend); }},
        {"marks over a face list", [&] { MarkMcPocketCflFaces(marked, none); }},
        {"a mark removed", [&] { RemoveMcPocketCflFaceAttribute(part.blends[0]); }},
        {"a mark made again", [&] { AttachMcPocketCflFaceAttribute(part.blends[0], nullptr); }},
        {"another body's face marked", [&] { AttachMcPocketCflFaceAttribute(other.floor, nullptr); }},
        {"the body's marks removed", [&] { RemoveMcPocketCflFaceMarks(QVBody(part.body)); }},
        {"marks over a face list again", [&] { MarkMcPocketCflFaces(marked, none); }},
        {"the tear-down", [] { aqv_mcpocket_terminate(0); }},
    };
    int found = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.change();
        // The first asking after a change must not return an outdated answer; the second checks
        // the answer that was kept.
        for (int ask = 0; ask < 2; ++ask) {
            for (int face : part.faces) {
                EXPECT_EQ(GetMcPocketCflFaceAttribute(face), heldMark(face)) << face;
                // The entry is there for unmarked faces too, so "no mark" is also an answer the
                // run keeps.
                EXPECT_EQ(cache->cflFaceMarks.count(face), 1u) << face;
                found += heldMark(face) ? 1 : 0;
            }
            EXPECT_EQ(GetMcPocketCflFaceAttribute(other.floor), heldMark(other.floor));
            // A face of another body must leave no entry, whether it is marked or not.
            EXPECT_EQ(cache->cflFaceMarks.count(other.floor), 0u);
        }
    }
    // Without this the comparisons could all pass on null against null.
    EXPECT_GT(found, 0);
    // The one counted feature went with its mark in the removal step.
    EXPECT_EQ(g_liveBlends, 0);
}

TEST_F(PocketMarks, EdgeMarksAreMadeOnceAndRemoved) {
    // Edge marks need the set-up as well; without it the request below would give null.
    aqv_mcpocket_initialize();
    QVTagList edges;
    QVBody(part.body).GetAllEdges(edges);
    ASSERT_GT(edges.num_entry(), 0);
    const int edge = edges[0];
    EXPECT_EQ(GetMcPocketEdgeAttribute(edge), nullptr);
    McPocketEdgeAttribute* mark = GetOrAddMcPocketEdgeAttribute(edge);
    ASSERT_NE(mark, nullptr);
    // A second request hands back the existing mark instead of stacking another on the edge.
    EXPECT_EQ(GetOrAddMcPocketEdgeAttribute(edge), mark);
    EXPECT_EQ(GetMcPocketEdgeAttribute(edge), mark);
    RemoveMcPocketEdgeAttribute(edge);
    EXPECT_EQ(GetMcPocketEdgeAttribute(edge), nullptr);
    EXPECT_EQ(GetOrAddMcPocketEdgeAttribute(0), nullptr);
}

// These marks point at a visible-edge or visible-face record, and here they attach without
// aqv_mcpocket_initialize having been called.
TEST_F(PocketMarks, VisibleMarksCoverTheRecordsEdgesAndFacesAllOrNothing) {
    QVTagList edges;
    QVBody(part.body).GetAllEdges(edges);
    ASSERT_GE(edges.num_entry(), 2);
    QVVisibleEdge visibleEdge;
    visibleEdge.Edges.Add(edges[0]);
    visibleEdge.Edges.Add(edges[1]);
    McPocketVisibleEdgeAttrib* edgeMark = AttachMcPocketVisibleEdgeAttribs(&visibleEdge);
    ASSERT_NE(edgeMark, nullptr);
    // The attach returns the mark of the last edge in the record.
    EXPECT_EQ(GetMcPocketVisibleEdgeAttrib(edges[1]), edgeMark);
    // The mark refers to the record itself, not to a copy, so the record has to outlive any use of
    // the mark.
    EXPECT_EQ(GetMcPocketVisibleEdgeAttrib(edges[0])->GetVisibleEdge(), &visibleEdge);
    QVVisibleEdge other;
    other.Edges.Add(edges[0]);
    // The edge is already marked, so the call returns the existing mark, which still names the
    // first record.
    EXPECT_EQ(AttachMcPocketVisibleEdgeAttribs(&other)->GetVisibleEdge(), &visibleEdge); // kept
    RemoveMcPocketVisibleEdgeAttrib(edges[0]);
    EXPECT_EQ(GetMcPocketVisibleEdgeAttrib(edges[0]), nullptr);

    QVVisibleFace visibleFace;
    visibleFace.Faces.Add(part.floor);
    // The bad tag follows a good face, so a face-by-face attach would have left the floor marked.
    visibleFace.Faces.Add(0);
    EXPECT_EQ(AttachMcPocketVisibleFaceAttribs(&visibleFace), nullptr);
    EXPECT_EQ(GetMcPocketVisibleFaceAttrib(part.floor), nullptr);
    // Remove goes by value: it takes out the tag 0 and leaves the floor, so the next attach
    // succeeds.
    visibleFace.Faces.Remove(0);
    ASSERT_NE(AttachMcPocketVisibleFaceAttribs(&visibleFace), nullptr);
    EXPECT_EQ(GetMcPocketVisibleFaceAttrib(part.floor)->GetVisibleFace(), &visibleFace);
    RemoveMcPocketVisibleFaceAttrib(part.floor);
    EXPECT_EQ(GetMcPocketVisibleFaceAttrib(part.floor), nullptr);
    EXPECT_EQ(AttachMcPocketVisibleFaceAttribs(nullptr), nullptr);
}
