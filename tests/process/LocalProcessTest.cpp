/*
 * Drives local and interactive recognition on a six-faced block, with stub mappers standing in for
 * real recognition. Picks are given as faces of the reference body, while Run works on a copy of
 * it: the process asks its factory hook for a mapper, translates the picks to the copy and hands
 * them over. Face i of the block and face i of its copy correspond, and many expectations rest on
 * that order. The stubs write what they receive into storage owned by the test, so it can be read
 * after Run has returned. Filtering, trimming and C-axis splitting are also called directly on
 * hand-built features, which take no run at all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "KernelFixtures.h"
#include "ProcessFixtures.h"
#include "featuremodel/AqvProgress.h"
#include "ffeature/control/AqvNotification.h"
#include "geometry/QVTolerance.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgGenericMillingFeature.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/QVHoleRecords.h"
#include "process/CMfgInteractiveProcess.h"
#include "process/CMfgLocalProcess.h"
#include "process/CMfgMappingContext.h"
#include "process/CMfgModuleMapper.h"
#include "process/RecognitionLibrary.h"

using processtest::Faces;
using processtest::Items;
using processtest::List;
using processtest::Milling;

namespace {

// Puts a test in charge of which steps have a mapper. With no factory set, or for a kind the
// factory answers with null, CreateMapper gives null and that step contributes nothing, so a test
// names just the kinds it wants to watch.
class ProbeLocal : public CMfgLocalProcess {
public:
    std::function<CMfgModuleMapper*(CMfgMapperKind)> factory;
    // Hands out the process's own list, not a copy, so a test can plant features as if earlier
    // steps had found them. Planted features stay the test's to delete.
    CMfgPtrList& Accumulated() { return accumulated; }

protected:
    CMfgModuleMapper* CreateMapper(CMfgMapperKind kind) override { return factory ? factory(kind) : nullptr; }
};

// Builds a fresh block for each test and names four of its faces by their normals. top and bottom
// are opposite, as are side and other; top and side share an edge, which the widening and "beside
// a pick" cases depend on.
class LocalProcess : public ::testing::Test {
protected:
    void SetUp() override {
        body = processtest::MakeBlock();
        f = Faces(body);
        // Stops the test here if the block is not a plain six-faced one, since later code indexes
        // f by position.
        ASSERT_EQ(f.size(), 6u);
        // Defines the attribute type on the body before the tests that look for instances of it on
        // the faces and expect none to be left.
        DefineFaceFeatureAttrib(MILEntity(body));
        top = processtest::FaceWithNormal(body, 0, 0, 1);
        bottom = processtest::FaceWithNormal(body, 0, 0, -1);
        side = processtest::FaceWithNormal(body, 1, 0, 0);
        other = processtest::FaceWithNormal(body, -1, 0, 0);
        ASSERT_TRUE(top && bottom && side && other);
    }

public:
    // Public because the case table's lambdas read these through a LocalProcess reference. The
    // test classes derive from the fixture, and protected access from a derived class does not
    // reach through a base reference.
    int body = 0, top = 0, bottom = 0, side = 0, other = 0;
    std::vector<int> f;
};

// Covers the mode's range and its effect on the picks. After the out-of-range values 7 and -1 the
// mode still reads 1, the value it started with, and in that mode widening leaves the two picks as
// they are.
TEST_F(LocalProcess, SelectionModesAndWidening) {
    ProbeLocal p;
    EXPECT_EQ(p.GetSelectionMode(), 1);
    EXPECT_EQ(p.GetProcessType(), 1);
    p.SetSelectionMode(7);
    EXPECT_EQ(p.GetSelectionMode(), 1);
    p.SetSelectionMode(-1);
    EXPECT_EQ(p.GetSelectionMode(), 1);

    AQVList<int> picks = List({top, side});
    p.WidenPicks(picks);
    EXPECT_EQ(picks.GetCount(), 2);  // only "Include Neighbours" widens
    p.SetSelectionMode(CMfgLocalProcess::IncludeNeighbours);
    p.WidenPicks(picks);
    // Top and side share two neighbours; together with each other they reach all six faces once.
    EXPECT_EQ(picks.GetCount(), 6);
    // Sorting brings equal tags together, so std::unique returning the end shows that no face was
    // added twice. The count alone would not: it could also be six with one face repeated and
    // another absent.
    std::vector<int> items = Items(picks);
    std::sort(items.begin(), items.end());
    EXPECT_EQ(std::unique(items.begin(), items.end()), items.end());
}

// Each case maps one feature against the picks top and side. In mode 0 all its faces must be
// picked, so {top, bottom} is dropped; in mode 1 one picked face is enough, so the same set is
// kept. A feature without faces is dropped even in mode 1. With generic protrusions on, a boss on
// bottom, which touches the picked side, is kept as well, but a pocket there is not.
TEST_F(LocalProcess, PicksAndEarlierFeaturesFilterTheMappedFeatures) {
    struct Case {
        const char* name;
        int mode;
        int genericProtrusions;
        std::function<CMfgFeature*(LocalProcess&)> make;
        int kept;
    } cases[] = {
        {"face pick, all faces picked", 0, 0, [](LocalProcess& t) { return Milling<CMfgPocketFeature>({t.top}); }, 1},
        {"face pick, one face not picked", 0, 0,
         [](LocalProcess& t) { return Milling<CMfgPocketFeature>({t.top, t.bottom}); }, 0},
        {"smart pick, one face picked", 1, 0,
         [](LocalProcess& t) { return Milling<CMfgPocketFeature>({t.top, t.bottom}); }, 1},
        {"no faces", 1, 0, [](LocalProcess&) { return Milling<CMfgPocketFeature>({}); }, 0},
        {"boss beside a pick, no protrusions", 1, 0,
         [](LocalProcess& t) { return Milling<CMfgBossFeature>({t.bottom}); }, 0},
        {"boss beside a pick with generic protrusions", 1, 1,
         [](LocalProcess& t) { return Milling<CMfgBossFeature>({t.bottom}); }, 1},
        {"pocket beside a pick with generic protrusions", 1, 1,
         [](LocalProcess& t) { return Milling<CMfgPocketFeature>({t.bottom}); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeLocal p;
        CMfgRecognitionOptions o;
        GeneralRecognitionOptions g;
        // The mill options are read into a local, changed and written back, and then the whole set
        // is given to the process. That way the protrusion switch is the one setting that differs
        // from the defaults.
        o.GetMillOptions(g);
        g.SetGenericProtrusions(c.genericProtrusions);
        o.SetMillOptions(g);
        p.SetOptions(o);
        p.SetSelectionMode(c.mode);
        p.SetSelectedFaces(List({top, side}));
        CMfgPtrList mapped;
        mapped.AddTail(c.make(*this));
        // The filter edits the list in place. Features it drops are no longer the test's concern;
        // the loop below deletes just those still listed.
        p.FilterLocalFeatures(mapped);
        EXPECT_EQ(mapped.GetCount(), c.kept);
        while (!mapped.IsEmpty()) delete static_cast<CMfgFeature*>(mapped.RemoveHead());
    }
}

// Three decisions in one pass. The pocket on {top, bottom} fails the face pick because bottom is
// not picked; its island on {top} is then judged in its own right and passes. The slot on {side}
// is picked, but side already belongs to the earlier pocket, so it goes as a repeat. One feature
// is left, the island.
TEST_F(LocalProcess, ADroppedPocketsIslandsAreTestedInItsPlace) {
    ProbeLocal p;
    p.SetSelectionMode(CMfgLocalProcess::FacePick);
    p.SetSelectedFaces(List({top, side}));
    auto* earlier = Milling<CMfgPocketFeature>({side, other});
    p.Accumulated().AddTail(earlier);
    auto* pocket = Milling<CMfgPocketFeature>({top, bottom}, 1);
    auto* island = Milling<CMfgBossFeature>({top}, 4);
    auto* repeated = Milling<CMfgSlotFeature>({side});  // all its faces belong to the earlier pocket
    pocket->AddIsland(island);
    CMfgPtrList mapped;
    mapped.AddTail(pocket);
    mapped.AddTail(repeated);
    p.FilterLocalFeatures(mapped);
    ASSERT_EQ(mapped.GetCount(), 1);
    EXPECT_EQ(mapped.GetAt(mapped.FindIndex(0)), island);
    // No face may carry a feature attribute after the filter, or the next filtering would start
    // from marks of this one.
    for (int face : f) EXPECT_EQ(FindFaceFeatureAttrib(QVFace(face)), nullptr);
    delete island;
    // The process's list has to let go of the earlier pocket before the test deletes it; otherwise
    // the process would be left holding a dangling pointer.
    p.Accumulated().RemoveAll();
    delete earlier;
}

// Records the faces it is given and answers with one pocket on the first of them. Two such mappers
// in one run therefore produce the same pocket twice, which is what the repeat check needs.
class LocalMapper : public CMfgModuleMapper {
public:
    explicit LocalMapper(std::vector<AQVList<int>>& seen) : m_seen(seen) {}
    int Map(int*, CMfgPtrList&, int*, CMfgMappingContext*) override { return 0; }
    int MapLocal(AQVList<int>& faces, int* workBody, CMfgPtrList& features, int* outBody,
                 CMfgMappingContext* context) override {
        // Returns before recording anything when the context or the link to the process is absent.
        // The two entries the test expects in seen thus also prove that Run supplied both.
        if (!context || !m_localProcess) return 0;
        *outBody = *workBody;
        m_seen.push_back(faces);
        // A pocket on the first face given, named by its reference face.
        int reference = 0;
        // The context's map leads from a face of the working body to its reference face. Features
        // are named by reference faces, so they stay comparable with the picks and with features
        // of other steps.
        context->GetFaceMap().Lookup(faces[0], reference);
        features.AddTail(Milling<CMfgPocketFeature>({reference}));
        return 1;
    }
    std::vector<AQVList<int>>& m_seen;
};

// The picks are reference faces and the mappers must get their counterparts on the copy. Two kinds
// have a mapper, so two lists are recorded, yet the result is one feature because both pockets lie
// on the same reference face.
TEST_F(LocalProcess, MappersSeeThePicksOnTheWorkingBody) {
    const int working = QVBody(body).Copy().GetTag();
    const std::vector<int> w = Faces(working);
    std::vector<AQVList<int>> seen;
    ProbeLocal p;
    p.factory = [&](CMfgMapperKind kind) -> CMfgModuleMapper* {
        return kind == CMfgMapperKind::Hole || kind == CMfgMapperKind::McPocket ? new LocalMapper(seen) : nullptr;
    };
    // Given as side, top on purpose of the comparison below: the mappers see the body's face
    // order, whatever the order of picking.
    p.SetSelectedFaces(List({side, top}));
    int work = working, reference = body;
    CMfgPtrList features;
    EXPECT_EQ(p.Run(&work, features, &reference), 1);  // the second pocket repeats the first
    ASSERT_EQ(seen.size(), 2u);
    // The working counterparts of the picks, in the body's face order.
    std::vector<int> expected;
    for (size_t i = 0; i < f.size(); ++i)
        if (f[i] == side || f[i] == top) expected.push_back(w[i]);
    EXPECT_EQ(Items(seen[0]), expected);
    EXPECT_EQ(Items(seen[1]), expected);
    // The recognition depth is back at zero, so the run has closed what it opened.
    EXPECT_EQ(aqv_body_recognition_depth(), 0);
    while (!features.IsEmpty()) delete static_cast<CMfgFeature*>(features.RemoveHead());

    // Without picks no mapper runs.
    seen.clear();
    ProbeLocal none;
    // The copied factory still refers to the same seen, so a mapper of this second process would
    // leave its trace there.
    none.factory = p.factory;
    // Run can write another body into work, so the variable is set again before it is reused.
    work = working;
    EXPECT_EQ(none.Run(&work, features, &reference), 0);
    EXPECT_TRUE(seen.empty());
}

// While a mapper runs, the process's face list is the list that mapper was given on the working
// body; the axis flag is set only by an axis with a direction.
class RunFaceMapper : public CMfgModuleMapper {
public:
    explicit RunFaceMapper(std::vector<std::pair<std::vector<int>, std::vector<int>>>& seen) : m_seen(seen) {}
    int Map(int*, CMfgPtrList&, int*, CMfgMappingContext*) override { return 0; }
    int MapLocal(AQVList<int>& faces, int* workBody, CMfgPtrList&, int* outBody, CMfgMappingContext*) override {
        *outBody = *workBody;
        AQVList<int> run;
        // The process is reached through the mapper's link to it. If that link is null or not a
        // CMfgLocalProcess, run stays empty and the comparison in the test fails.
        if (auto* local = dynamic_cast<CMfgLocalProcess*>(m_localProcess)) local->GetFaceList(run);
        // First comes the list handed to the mapper, second the process's own list at that moment.
        m_seen.emplace_back(Items(faces), Items(run));
        return 0;
    }
    std::vector<std::pair<std::vector<int>, std::vector<int>>>& m_seen;
};

// Only the McPocket kind has a mapper here, so one pair is recorded.
TEST_F(LocalProcess, TheRunFaceListAndTheAxisFlag) {
    const int working = QVBody(body).Copy().GetTag();
    std::vector<std::pair<std::vector<int>, std::vector<int>>> seen;
    ProbeLocal p;
    p.factory = [&](CMfgMapperKind kind) -> CMfgModuleMapper* {
        return kind == CMfgMapperKind::McPocket ? new RunFaceMapper(seen) : nullptr;
    };
    p.SetSelectedFaces(List({side, top}));
    int work = working, reference = body;
    CMfgPtrList features;
    p.Run(&work, features, &reference);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].second, seen[0].first);
    // Without this size check two empty lists would pass as equal.
    EXPECT_EQ(seen[0].first.size(), 2u);

    const double x[3] = {1.0, 0.0, 0.0};
    const double zero[3] = {0.0, 0.0, 0.0};
    struct Case {
        const char* name;
        const double* direction;
        int flag;
    };
    for (const Case& c : {Case{"direction", x, 1}, Case{"null direction", zero, 0}, Case{"none", nullptr, 0}}) {
        // A new process for each row: with a shared one, the flag set by the first row could carry
        // over into the rows that expect 0. The zero vector passed second is just the axis point.
        CMfgLocalProcess local;
        EXPECT_EQ(local.GetAxisFlag(), 0) << c.name;
        local.SetCAxis(c.direction, zero);
        EXPECT_EQ(local.GetAxisFlag(), c.flag) << c.name;
    }
}

}  // namespace

namespace {

// Notes the shell and end face the process passes when it asks for a sweep mapper, and counts how
// often that mapper runs. The mapper adds one pocket without faces per call, so the result count
// follows the number of sweeps.
class SweepProbe : public CMfgInteractiveProcess {
public:
    std::vector<int> shellSeen;
    // Starts at -1 because 0 is a value the process really passes, for an end face it cannot
    // place. The two must stay distinguishable.
    int endSeen = -1;
    int mapped = 0;

protected:
    class Mapper : public CMfgModuleMapper {
    public:
        explicit Mapper(SweepProbe& p) : owner(p) {}
        int Map(int*, CMfgPtrList&, int*, CMfgMappingContext*) override { return 0; }
        int MapLocal(AQVList<int>&, int* workBody, CMfgPtrList& features, int* outBody,
                     CMfgMappingContext*) override {
            *outBody = *workBody;
            ++owner.mapped;
            features.AddTail(Milling<CMfgPocketFeature>({}));
            return 1;
        }
        SweepProbe& owner;
    };
    CMfgModuleMapper* CreateSweepMapper(const AQVList<int>& shell, int end) override {
        shellSeen = Items(shell);
        endSeen = end;
        return new Mapper(*this);
    }
};

// One process is run three times: without a sweep request, with one, and with an end face that is
// no face. Settings persist between the runs, so the shell and the request need not be given
// again.
TEST_F(LocalProcess, TheInteractiveSweepGetsThePicksOfTheWorkingBody) {
    const int working = QVBody(body).Copy().GetTag();
    const std::vector<int> w = Faces(working);
    // Finds a reference face's position in f and takes the face at the same position of the copy:
    // f[3] gives w[3]. It is valid just for faces of the block, since a tag not in f would index
    // past the end of w.
    auto at = [&](int face) { return w[std::find(f.begin(), f.end(), face) - f.begin()]; };
    SweepProbe p;
    EXPECT_EQ(p.GetProcessType(), 3);
    p.SetShellFaces(List({side, top}));
    const int end = bottom;
    p.SetEndFace(&end);
    int work = working, reference = body;
    CMfgPtrList features;
    // Shell and end face are set, yet no mapper runs until a sweep is requested.
    EXPECT_EQ(p.Run(&work, features, &reference), 0);  // no sweep asked for
    EXPECT_EQ(p.mapped, 0);
    p.SetSweepRequested(1);
    EXPECT_EQ(p.Run(&work, features, &reference), 1);
    // The shell keeps the order of picking, side before top, unlike the list a local run gives its
    // mappers, which follows the body's face order.
    EXPECT_EQ(p.shellSeen, (std::vector<int>{at(side), at(top)}));
    EXPECT_EQ(p.endSeen, at(bottom));
    const int stray = 0;
    p.SetEndFace(&stray);
    // The sweep still runs with tag 0 as end face, which reaches the mapper as 0. The result is 2
    // although the mapper added one pocket: the feature of the run before is still counted.
    EXPECT_EQ(p.Run(&work, features, &reference), 2);
    EXPECT_EQ(p.endSeen, 0);
    EXPECT_EQ(aqv_body_recognition_depth(), 0);
    while (!features.IsEmpty()) delete static_cast<CMfgFeature*>(features.RemoveHead());
}

// Checks that faces are paired by position, that unknown faces are skipped, and that pairs once
// made survive a second build.
TEST_F(LocalProcess, FaceCorrespondenceFollowsPositions) {
    // A copy corresponds face by face.
    int copy = QVBody(body).Copy().GetTag();
    ASSERT_NE(copy, 0);
    const std::vector<int> copyFaces = Faces(copy);
    {
        CMfgLocalProcess process;
        ASSERT_EQ(process.BuildFaceCorrespondence(&body, &copy), 1);
        AQVList<int> out;
        // The return value counts the faces given, not those translated. Three go in and 3 comes
        // back, but the unknown tag 987654 has no counterpart, so out holds two, in the order of
        // the input.
        EXPECT_EQ(process.TranslateFaces(List({f[2], 987654, f[0]}), out), 3);
        EXPECT_EQ(Items(out), (std::vector<int>{copyFaces[2], copyFaces[0]}));
        // A second build, against another block in the same place, keeps the entries made.
        int twin = processtest::MakeBlock();
        ASSERT_EQ(process.BuildFaceCorrespondence(&body, &twin), 1);
        out.RemoveAll();
        process.TranslateFaces(List({f[2]}), out);
        EXPECT_EQ(Items(out), (std::vector<int>{copyFaces[2]}));
    }
    {
        // Every face of A finds itself in A.
        CMfgLocalProcess process;
        ASSERT_EQ(process.BuildFaceCorrespondence(&body, &body), 1);
        AQVList<int> in, out;
        for (int face : f) in.Append(face);
        process.TranslateFaces(in, out);
        EXPECT_EQ(Items(out), f);
    }
    {
        CMfgLocalProcess process;
        int none = 0;
        // Tag 0 on either side or a null pointer makes the build fail with 0 and record no pairs.
        // Translating afterwards still returns the input count, 1, and leaves out empty, so
        // callers must look at the output list to see what was found.
        EXPECT_EQ(process.BuildFaceCorrespondence(&none, &body), 0);
        EXPECT_EQ(process.BuildFaceCorrespondence(&body, &none), 0);
        EXPECT_EQ(process.BuildFaceCorrespondence(nullptr, &body), 0);
        AQVList<int> out;
        EXPECT_EQ(process.TranslateFaces(List({f[0]}), out), 1);
        EXPECT_EQ(out.GetCount(), 0);
    }
}

// Reads the types in list order, so the comparisons check order as well as content.
std::vector<int> TypesOf(CMfgPtrList& list) {
    std::vector<int> types;
    for (CMfgPtrList::POSITION pos = list.GetHeadPosition(); pos;)
        types.push_back(static_cast<CMfgFeature*>(list.GetNext(pos))->GetType());
    return types;
}

// Two halves of the C-axis handling. The split keeps types 5, 52, 53 and 54 in the given list and
// moves 4 and 6 to the leftovers, both in their original order. The second half then drops
// leftovers that share a face with a later feature.
TEST(LocalProcessCAxis, SplitKeepsTheCAxisKindsAndClaimedFacesDropLeftovers) {
    CMfgPtrList features, leftovers;
    auto generic = [](CMfgGenericMillingFeature* f, int kind) {
        f->SetGenericKind(kind);
        return f;
    };
    const std::vector<CMfgFeature*> made = {
        CMfgFeatureFactory().CreateFeature(4, nullptr), CMfgFeatureFactory().CreateFeature(5, nullptr),
        CMfgFeatureFactory().CreateFeature(6, nullptr), generic(new CMfgGenericPocketFeature, 3),
        generic(new CMfgGenericBossFeature, 2), generic(new CMfgGenericSlotFeature, 2)};
    const int types[] = {4, 5, 6, 52, 53, 54};
    for (size_t i = 0; i < made.size(); ++i) {
        ASSERT_NE(made[i], nullptr) << types[i];
        // Ties each object to its entry in types, because the expectations after the split are
        // written in type numbers alone.
        ASSERT_EQ(made[i]->GetType(), types[i]);
        features.AddTail(made[i]);
    }
    CMfgLocalProcess::SplitCAxisFeatures(features, leftovers);
    EXPECT_EQ(TypesOf(features), (std::vector<int>{5, 52, 53, 54}));
    EXPECT_EQ(TypesOf(leftovers), (std::vector<int>{4, 6}));
    while (!features.IsEmpty()) delete static_cast<CMfgFeature*>(features.RemoveHead());
    while (!leftovers.IsEmpty()) delete static_cast<CMfgFeature*>(leftovers.RemoveHead());

    // A later feature claims faces 1 and 2: a leftover on face 2 goes, one on faces 3 and 4 stays.
    struct ClaimProbe : public CMfgLocalProcess {
        using CMfgLocalProcess::claimedFaces;
    } process;
    CMfgPtrList claimers;
    // The face numbers in this half are bare keys; no body is built, as claiming compares numbers
    // only.
    auto* claimer = Milling<CMfgPocketFeature>({1, 2});
    claimers.AddTail(claimer);
    process.RecordClaimedFaces(claimers);
    CMfgFeature* later = nullptr;
    // Each claimed face leads to the feature that claimed it, not just to a yes or no.
    ASSERT_TRUE(process.claimedFaces.Lookup(2, later));
    EXPECT_EQ(later, claimer);
    auto* free = Milling<CMfgPocketFeature>({3, 4});
    CMfgPtrList candidates;
    // One claimed face is enough to lose the feature: 9 is unclaimed, but 2 belongs to the
    // claimer.
    candidates.AddTail(Milling<CMfgSlotFeature>({9, 2}));
    candidates.AddTail(free);
    process.KeepUnclaimedFeatures(candidates);
    ASSERT_EQ(candidates.GetCount(), 1);
    EXPECT_EQ(candidates.GetAt(candidates.GetHeadPosition()), free);
    delete free;
    delete claimer;
}

}  // namespace

namespace {

// Pockets lose the faces held by earlier features, here top and side. {top, bottom} shrinks to
// {bottom} and stays; {top, side} shrinks to nothing and is removed, as is the pocket that had no
// faces to begin with; {other} is untouched. The slot keeps top, although that face is taken.
// Three of five remain, in their order.
TEST_F(LocalProcess, GenericMillingPocketsGiveUpTheFacesOfEarlierFeatures) {
    ProbeLocal p;
    auto* earlier = Milling<CMfgPocketFeature>({top}, 1);
    auto* prior = Milling<CMfgSlotFeature>({side}, 1);
    p.Accumulated().AddTail(earlier);
    CMfgPtrList priors;
    priors.AddTail(prior);
    // Prior features count just like accumulated ones. The pocket on {top, side} depends on it:
    // top is held by an accumulated pocket, side only by this prior slot.
    p.AddPriorFeatures(priors);

    auto* partly = Milling<CMfgPocketFeature>({top, bottom}, 4);
    auto* taken = Milling<CMfgPocketFeature>({top, side}, 4);
    auto* empty = Milling<CMfgPocketFeature>({}, 4);
    auto* slot = Milling<CMfgSlotFeature>({top}, 4);  // only pockets are trimmed
    auto* free = Milling<CMfgPocketFeature>({other}, 4);
    partly->SetCEFs(List({side}));
    CMfgPtrList mapped;
    for (CMfgFeature* feature : std::vector<CMfgFeature*>{partly, taken, empty, slot, free}) mapped.AddTail(feature);
    p.TrimGenericMillingPockets(mapped);
    ASSERT_EQ(mapped.GetCount(), 3);
    EXPECT_EQ(mapped.GetAt(mapped.FindIndex(0)), partly);
    EXPECT_EQ(mapped.GetAt(mapped.FindIndex(1)), slot);
    EXPECT_EQ(mapped.GetAt(mapped.FindIndex(2)), free);
    AQVList<int> left;
    partly->GetFaces(left);
    EXPECT_EQ(Items(left), (std::vector<int>{bottom}));
    AQVList<int> slotFaces;
    slot->GetFaces(slotFaces);
    EXPECT_EQ(Items(slotFaces), (std::vector<int>{top}));
    for (int face : f) EXPECT_EQ(FindFaceFeatureAttrib(QVFace(face)), nullptr);

    // Without earlier features nothing is trimmed, not even a pocket without faces.
    ProbeLocal fresh;
    CMfgPtrList alone;
    auto* bare = Milling<CMfgPocketFeature>({}, 4);
    alone.AddTail(bare);
    fresh.TrimGenericMillingPockets(alone);
    EXPECT_EQ(alone.GetCount(), 1);
    delete bare;
    while (!mapped.IsEmpty()) delete static_cast<CMfgFeature*>(mapped.RemoveHead());
    // Emptied before the deletes, so the process does not keep a pointer to the deleted pocket.
    p.Accumulated().RemoveAll();
    delete earlier;
    delete prior;
}

// A hole chain of category 0 on one face, its chain record still in the selection or not.
CMfgFeature* HoleChainOn(int face, int inSelection) {
    auto* chain = new CMfgHoleChain;
    chain->SetCategory(0);
    auto* record = new QVHoleChain;
    // This field of the chain record is what the collection reads as "in the selection".
    record->suppressible = inSelection;
    chain->SetHoleChain(record);
    auto* hole = new CMfgHoleFeature;
    auto* segment = new QVHoleFeature;
    segment->faces.Append(face);
    hole->SetHoleFeature(segment);
    CMfgPtrList holes;
    holes.AddTail(hole);
    // The list merely carries the hole to the chain. Callers delete the chain they get back and
    // never the hole or the two records by themselves.
    chain->AddHoleFeatures(holes);
    return chain;
}

// Records the faces it is given and, for a nonzero hole tag, adds a hole chain on that reference
// face. With 0 it adds nothing and serves as the observer of what the following step receives.
class HoleThenPocket : public CMfgModuleMapper {
public:
    HoleThenPocket(int hole, int inSelection, std::vector<AQVList<int>>& seen)
        : m_hole(hole), m_inSelection(inSelection), m_seen(seen) {}
    int Map(int*, CMfgPtrList&, int*, CMfgMappingContext*) override { return 0; }
    int MapLocal(AQVList<int>& faces, int* workBody, CMfgPtrList& features, int* outBody,
                 CMfgMappingContext*) override {
        *outBody = *workBody;
        m_seen.push_back(faces);
        if (m_hole) features.AddTail(HoleChainOn(m_hole, m_inSelection));
        return 1;
    }
    int m_hole, m_inSelection;
    std::vector<AQVList<int>>& m_seen;
};

// The hole step sees top and side in both rounds. With the chain's record in the selection, top is
// withheld from the next step, which gets side alone; otherwise the next step gets both again. The
// chain itself ends up in the results either way.
TEST_F(LocalProcess, FacesOfHoleChainsInTheSelectionAreNotHandedOn) {
    const int working = QVBody(body).Copy().GetTag();
    const std::vector<int> w = Faces(working);
    auto at = [&](int face) { return w[std::find(f.begin(), f.end(), face) - f.begin()]; };
    for (int inSelection : {1, 0}) {
        SCOPED_TRACE(inSelection);
        std::vector<AQVList<int>> seen;
        ProbeLocal p;
        p.factory = [&](CMfgMapperKind kind) -> CMfgModuleMapper* {
            if (kind == CMfgMapperKind::Hole) return new HoleThenPocket(top, inSelection, seen);
            if (kind == CMfgMapperKind::McPocket) return new HoleThenPocket(0, 0, seen);
            return nullptr;
        };
        p.SetSelectedFaces(List({top, side}));
        int work = working, reference = body;
        CMfgPtrList features;
        EXPECT_EQ(p.Run(&work, features, &reference), 1);
        ASSERT_EQ(seen.size(), 2u);
        std::vector<int> first = Items(seen[0]), second = Items(seen[1]);
        std::sort(first.begin(), first.end());
        std::sort(second.begin(), second.end());
        std::vector<int> both = {at(top), at(side)};
        std::sort(both.begin(), both.end());
        EXPECT_EQ(first, both);
        EXPECT_EQ(second, inSelection ? std::vector<int>{at(side)} : both);
        while (!features.IsEmpty()) delete static_cast<CMfgFeature*>(features.RemoveHead());
    }
    // The collection itself: only category-0 chains whose record is in the selection count.
    CMfgPtrList list;
    list.AddTail(HoleChainOn(top, 1));
    list.AddTail(HoleChainOn(side, 0));
    // In the selection but of category 1, so it must not count. With side ruled out by its record,
    // top is the one face left. The name hides the fixture's face tag other within this test.
    CMfgFeature* other = HoleChainOn(bottom, 1);
    other->SetCategory(1);
    list.AddTail(other);
    AQVList<int> faces;
    CMfgLocalProcess::CollectSelectedHoleFaces(list, faces);
    EXPECT_EQ(Items(faces), (std::vector<int>{top}));
    while (!list.IsEmpty()) delete static_cast<CMfgFeature*>(list.RemoveHead());
}

}  // namespace

namespace {

// Logs the body each step works on and reports m_out as the resulting body, or the body it was
// given when m_out is 0.
class BodyProbe : public CMfgModuleMapper {
public:
    BodyProbe(int out, std::vector<int>& bodies) : m_out(out), m_bodies(bodies) {}
    int Map(int*, CMfgPtrList&, int*, CMfgMappingContext*) override { return 0; }
    int MapLocal(AQVList<int>&, int* workBody, CMfgPtrList&, int* outBody, CMfgMappingContext* context) override {
        m_bodies.push_back(*workBody);
        *outBody = m_out ? m_out : *workBody;
        // A replacing mapper keys the context's face map by the new body's faces.
        int reference = context->GetReferenceBody();
        // The dead tag is left out because it has no faces to build a map from.
        if (m_out && m_out != mdltest::kDeadTag) context->SetFaceMap(context->BuildFaceMap(outBody, &reference));
        return 1;
    }
    int m_out;
    std::vector<int>& m_bodies;
};

// The second mapper's entry tells which body the process went on with: the replacement after a
// live tag, the working body after a dead one.
TEST_F(LocalProcess, AnOutBodyThatIsNoLiveBodyIsNotTaken) {
    const int working = QVBody(body).Copy().GetTag();
    const int replacement = QVBody(body).Copy().GetTag();
    struct Case {
        const char* name;
        int out;
        int next;
    } cases[] = {
        {"a live replacement is taken", replacement, replacement},
        {"a dead tag is ignored", mdltest::kDeadTag, working},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> bodies;
        ProbeLocal p;
        p.factory = [&](CMfgMapperKind kind) -> CMfgModuleMapper* {
            if (kind == CMfgMapperKind::Hole) return new BodyProbe(c.out, bodies);
            if (kind == CMfgMapperKind::McPocket) return new BodyProbe(0, bodies);
            return nullptr;
        };
        p.SetSelectedFaces(List({top}));
        int work = working, reference = body;
        CMfgPtrList features;
        p.Run(&work, features, &reference);
        EXPECT_EQ(bodies, (std::vector<int>{working, c.next}));
        // The caller's variable follows the same choice, so after Run it names the body that was
        // used last.
        EXPECT_EQ(work, c.next);
    }
}

}  // namespace

namespace {

// A generic milling step that hands out one C-axis feature and one plain generic pocket, and
// notes what the process tells it.
class AxisProbe : public CMfgModuleMapper {
public:
    // Kept apart from the mapper so that it can still be read once the run is over.
    struct Log {
        int axisGiven = 0;
        double direction[3] = {0, 0, 0};
        int useDirection = 0;
        std::vector<int> removedTypes;
    };
    explicit AxisProbe(Log& log) : m_log(log) {}
    int Map(int*, CMfgPtrList&, int*, CMfgMappingContext*) override { return 0; }
    int MapLocal(AQVList<int>&, int* workBody, CMfgPtrList& features, int* outBody, CMfgMappingContext*) override {
        *outBody = *workBody;
        // Type 5 is a C-axis kind and stays with that step; type 4 is not and becomes its
        // leftover.
        for (int type : {5, 4}) {
            CMfgFeature* made = CMfgFeatureFactory().CreateFeature(type, nullptr);
            made->SetCategory(4);
            features.AddTail(made);
        }
        return 1;
    }
    void SetSetupAxis(const double direction[3], const double[3]) override {
        m_log.axisGiven = 1;
        for (int i = 0; i < 3; ++i) m_log.direction[i] = direction[i];
    }
    void SetUseDirection(int value) override { m_log.useDirection = value; }
    // Takes over the features passed in: it empties the list and deletes them, noting each type
    // first, while the object still exists.
    void RemoveGenericFeatures(CMfgPtrList& features) override {
        while (!features.IsEmpty()) {
            auto* feature = static_cast<CMfgFeature*>(features.RemoveHead());
            m_log.removedTypes.push_back(feature->GetType());
            delete feature;
        }
    }
    Log& m_log;
};

// The C-axis step gets the process's axis and the switch to use it; the plain step gets neither.
// Only without a plain step does the C-axis mapper take back what its step leaves over.
TEST_F(LocalProcess, TheCAxisStepGetsTheAxisAndTakesBackItsLeftoversWithoutAPlainStep) {
    for (int genericMilling : {0, 1}) {
        SCOPED_TRACE(genericMilling);
        // Each mapper holds a reference to its log. Separate heap objects keep those references
        // valid when the vector grows; logs stored by value would move.
        std::vector<std::unique_ptr<AxisProbe::Log>> logs;
        ProbeLocal p;
        p.factory = [&](CMfgMapperKind kind) -> CMfgModuleMapper* {
            // The C-axis step and the plain step both ask for the GenericMilling kind, the C-axis
            // step first. So logs[0] belongs to the C-axis step and logs[1], if present, to the
            // plain one.
            if (kind != CMfgMapperKind::GenericMilling) return nullptr;
            logs.push_back(std::make_unique<AxisProbe::Log>());
            return new AxisProbe(*logs.back());
        };
        p.SetRecognizeHoles(0);
        p.SetRecognizeCompoundHoles(0);
        p.SetRecognizePockets(0);
        p.SetIncludeFilletedPockets(0);
        p.SetRecognizeCAxisFeatures(1);
        p.SetRecognizeGenericMilling(genericMilling);
        const double direction[3] = {0, 1, 0}, point[3] = {1, 2, 3};
        p.SetCAxis(direction, point);
        p.SetSelectedFaces(List({top, side}));
        int work = QVBody(body).Copy().GetTag(), reference = body;
        CMfgPtrList features;
        p.Run(&work, features, &reference);
        ASSERT_EQ(logs.size(), genericMilling ? 2u : 1u);
        EXPECT_EQ(logs[0]->axisGiven, 1);
        EXPECT_EQ(logs[0]->direction[1], 1.0);
        EXPECT_EQ(logs[0]->useDirection, 1);
        // Without the plain step the type 4 leftover goes back to the C-axis mapper for removal.
        // With it, nothing is handed back.
        EXPECT_EQ(logs[0]->removedTypes, genericMilling ? std::vector<int>{} : std::vector<int>{4});
        if (genericMilling) {
            EXPECT_EQ(logs[1]->axisGiven, 0);
            EXPECT_EQ(logs[1]->useDirection, 0);
        }
        while (!features.IsEmpty()) delete static_cast<CMfgFeature*>(features.RemoveHead());
    }
}

// A local run sets the comparison mode from its simplified-geometry option, and the mode stays so
// after the run.
TEST_F(LocalProcess, TheRunsGeometryModeStaysAfterIt) {
    for (const int simplified : {0, 1}) {
        const int working = QVBody(body).Copy().GetTag();
        ProbeLocal p;
        CMfgRecognitionOptions o;
        p.GetOptions(o);
        o.SetSimplifiedGeometry(simplified);
        p.SetOptions(o);
        p.SetSelectedFaces(List({side, top}));
        // Starts from the opposite of the expected mode: for simplified 0 the mode begins at 1 and
        // must end at 0. A run that never touched it would fail.
        ASSERT_EQ(SetQVGlobalMode(2, 1 - simplified), 1);
        int work = working, reference = body;
        CMfgPtrList features;
        p.Run(&work, features, &reference);
        int after = -1;
        GetQVGlobalMode(2, &after);
        // The mode is global, so it is set to 1 before the check and does not carry this test's
        // value into later ones.
        SetQVGlobalMode(2, 1);
        EXPECT_EQ(after, simplified);
        for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;)
            delete static_cast<CMfgFeature*>(features.GetNext(pos));
    }
}

}  // namespace
