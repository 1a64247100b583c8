// The settings record, the pocket feature, the working records and the clusters with the chainer.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "MilFixtures.h"
#include "PartBuilder.h"
#include "PocketTestSupport.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRecognitionSettings.h"
#include "pockets/model/McPocketRecords.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/model/QVMcPocketFeature.h"

using pockettest::Ints;
using pockettest::Items;

namespace {

// Reads the directions back through the raw-pointer copy call. That call gets no length, so the
// buffer has to be sized from the count first: three doubles per direction, so two directions give
// six values.
std::vector<double> Directions(const McPocketRecognitionSettings& s) {
    std::vector<double> out(static_cast<size_t>(s.GetPreferredDirectionCount()) * 3);
    s.CopyPreferredDirections(out.data());
    return out;
}

} // namespace

// The set-up direction counts only when its length is a number other than 0: a NaN or infinite
// component is no direction, whatever the other components hold; a tiny direction still is one.
TEST(McPocketRecognitionSettings, HasDirectionOnlyForAFiniteNonZeroLength) {
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    struct Case {
        QVVector direction;
        int has;
    };
    // 1e-12 shows that no length tolerance is applied at that size, and (0, -3, 4), of length 5,
    // that a direction need be neither normalized nor positive. In (0, nan, 1) one bad component
    // outweighs two good ones.
    const Case cases[] = {{QVVector(0, 0, 0), 0},   {QVVector(0, 0, 1), 1},     {QVVector(1e-12, 0, 0), 1},
                          {QVVector(0, -3, 4), 1},  {QVVector(nan, 0, 0), 0},   {QVVector(0, nan, 1), 0},
                          {QVVector(nan, nan, nan), 0}, {QVVector(inf, 0, 0), 0}, {QVVector(1, -inf, 0), 0}};
    for (const Case& c : cases) {
        McPocketRecognitionSettings s;
        // A new record is made for each case and starts without a direction, so the answer after
        // the setter can't be a leftover of the case before.
        EXPECT_EQ(s.HasDirection(), 0);
        s.SetMachiningDirection(c.direction);
        EXPECT_EQ(s.HasDirection(), c.has) << c.direction.x() << " " << c.direction.y() << " " << c.direction.z();
        EXPECT_EQ(McPocketRecognitionSettings(s).HasDirection(), c.has);
    }
}

TEST(McPocketRecognitionSettings, DefaultsAndDeepCopiesOfTheDirections) {
    McPocketRecognitionSettings fresh;
    EXPECT_EQ(fresh.GetRecognizeBlends(), 1);
    EXPECT_EQ(fresh.GetBodyOrientation(), 1);
    EXPECT_EQ(fresh.GetProfileMerging(), 1);
    EXPECT_EQ(fresh.GetAngleTolerance(), 0.1);
    // The default is the literal with 14 decimals, slightly below the double nearest to pi. Both
    // checks compare exactly, so putting a pi constant in its place would fail here and on the
    // next line.
    EXPECT_EQ(fresh.GetHoleMinimumWrapAngle(), 3.14159265358979);
    EXPECT_NE(fresh.GetHoleMinimumWrapAngle(), 3.141592653589793);
    // Copying a record without directions has to give a null pointer and count 0, not an allocated
    // array of no length.
    McPocketRecognitionSettings copy(fresh);
    EXPECT_EQ(copy.GetPreferredDirectionCount(), 0);
    EXPECT_EQ(copy.GetPreferredDirections(), nullptr);

    const double two[6] = {0, 0, 1, 1, 0, 0};
    McPocketRecognitionSettings* source = new McPocketRecognitionSettings;
    // Count and pointer only work together: a count of 0 with a valid array and a count of 2 with
    // a null array both leave the record without directions.
    source->SetPreferredDirections(0, two);
    source->SetPreferredDirections(2, nullptr);
    EXPECT_EQ(source->GetPreferredDirectionCount(), 0);
    EXPECT_EQ(source->GetPreferredDirections(), nullptr);
    source->SetPreferredDirections(2, two);
    McPocketRecognitionSettings target;
    // The target already holds three directions, so the assignment has to replace a longer array
    // with a shorter one and take over the count of 2 as well.
    const double three[9] = {1, 1, 1, 2, 2, 2, 3, 3, 3};
    target.SetPreferredDirections(3, three);
    target = *source;
    const McPocketRecognitionSettings copied(*source);
    // Different addresses rule out a shared array. The source is then overwritten and deleted, so
    // the assigned and the copy-constructed record can still give 0, 0, 1, 1, 0, 0 only from
    // arrays of their own.
    EXPECT_NE(target.GetPreferredDirections(), source->GetPreferredDirections());
    source->SetPreferredDirections(3, three);
    delete source;
    EXPECT_EQ(Directions(target), std::vector<double>(two, two + 6));
    EXPECT_EQ(Directions(copied), std::vector<double>(two, two + 6));
    McPocketRecognitionSettings& same = target;  // self-assignment through an alias, as the compiler accepts it
    // An assignment that releases its old array before reading the other side would lose the
    // directions here.
    target = same;
    EXPECT_EQ(target.GetPreferredDirectionCount(), 2);
}

TEST(McPocketRecord, StartsEmptyAndUnitesItsFaceLists) {
    McPocketRecord record;
    EXPECT_EQ(record.AuxValue, -1.0);
    EXPECT_EQ(record.BoundaryFins, nullptr);
    EXPECT_EQ(record.Kind, 0);
    // Neighbouring lists share one value, 2 and then 3, so joining them without a duplicate check
    // would give 1, 2, 2, 3, 3, 4.
    record.Faces3 = Ints({1, 2});
    record.Faces5 = Ints({2, 3});
    record.Faces6 = Ints({3, 4});
    // The 9 is there to be lost: the collecting calls replace what the target holds instead of
    // adding to it.
    AQVList<int> target = Ints({9});
    record.CollectFaces3And5And6(target);
    EXPECT_EQ(Items(target), (std::vector<int>{1, 2, 3, 4}));
    // List 6 goes in first with 3 and 4; of list 5 only the 2 is new, which gives 3, 4, 2. The 1
    // from the call before is gone, so the target was emptied again. Order matters to the
    // comparison.
    record.CollectFaces6And5(target);
    EXPECT_EQ(Items(target), (std::vector<int>{3, 4, 2}));
}

TEST(McPocketConvexityCodes, HalvesSwapOnlyForReversedSettingsWhileTheSwitchIsOn) {
    struct Case {
        int globalSwitch;
        int flag;
        int firstConvex;
    };
    // The halves swap only in the first case, with mode 3 on and flag 0. Flag 1 or a mode of 0 is
    // each enough to keep the usual codes.
    for (const Case c : {Case{1, 0, 1}, Case{1, 1, 0}, Case{0, 0, 0}, Case{0, 1, 0}}) {
        SetQVGlobalMode(3, c.globalSwitch);
        McPocketConvexityCodes table;
        McPocketConvexityCodes::Make(table, c.flag);
        // The mode is shared by the whole process, so it goes back to 1 before the checks. Left at
        // 0, it would change the codes that later tests get.
        SetQVGlobalMode(3, 1);
        const std::vector<int> got{table.ConvexCodes[0],  table.ConvexCodes[1],  table.ConvexCodes[2],
                                   table.ConcaveCodes[0], table.ConcaveCodes[1], table.ConcaveCodes[2]};
        // The first three numbers are the convex codes and the last three the concave ones.
        // Swapping exchanges the two halves and keeps the order inside each.
        const std::vector<int> usual{0, 2, 5, 1, 3, 6};
        const std::vector<int> swapped{1, 3, 6, 0, 2, 5};
        EXPECT_EQ(got, c.firstConvex == 1 ? swapped : usual) << c.globalSwitch << " " << c.flag;
    }
}

TEST(McPocketBottomFace, AreaInsideTheOuterLoopIsComputedOnce) {
    const topotest::Part part = topotest::MakeBlindPocket();
    // The last constructor argument ends up in Rank1, hence the conspicuous 100 here.
    McPocketBottomFace top(part.faces[0], 0, 0, 0, 0, 0, 0, AQVList<int>(), 0, 0, 100);
    EXPECT_EQ(top.Rank1, 100);
    EXPECT_NEAR(top.GetArea(), 100.0, 1e-6); // the rim's hole does not count
    // Face is public, but changing it does not renew the area: the first GetArea result is kept.
    // The floor would give 16, as the new record below shows, yet this one still answers 100. A
    // different face needs a new record.
    top.Face = QVFace(part.faces[1]);
    EXPECT_NEAR(top.GetArea(), 100.0, 1e-6);
    McPocketBottomFace floor(part.faces[1], 0, 0, 0, 0, 0, 0, AQVList<int>(), 0, 0, 1);
    EXPECT_NEAR(floor.GetArea(), 16.0, 1e-6);
}

TEST(CollectOverlappingFaces, AddsTheGivenFacesThenTheOverlappingCandidatesOnce) {
    const topotest::Part part = topotest::MakeBlindPocket();
    // The result list starts with the floor to show that the function adds to the list and doesn't
    // empty it. With no given faces there is nothing to overlap, so the first call leaves it as it
    // is.
    AQVList<int> result = Ints({part.faces[1]});
    CollectOverlappingFaces(Ints(part.faces), AQVList<int>(), result);
    EXPECT_EQ(Items(result), (std::vector<int>{part.faces[1]}));
    // The floor's box overlaps the four pocket walls only.
    CollectOverlappingFaces(Ints(part.faces), Ints({part.faces[1]}), result);
    // The floor and its four walls make 5. The floor is in the result already, is given again and
    // is among the candidates too, and still counts once.
    EXPECT_EQ(result.GetCount(), 5);
    EXPECT_TRUE(result.Find(part.faces[2]));
    EXPECT_FALSE(result.Find(part.faces[6]));
}

TEST(QVMcPocketFeature, DefaultsAndFaceListUnions) {
    QVMcPocketFeature pocket;
    EXPECT_EQ(pocket.GetAuxValue(), -1.0);
    EXPECT_EQ(pocket.GetAuxFlag2(), 1);
    EXPECT_EQ(pocket.GetId(), 0);
    EXPECT_EQ(pocket.GetKind(), 0);
    EXPECT_EQ(pocket.GetSheetBodyTag(), 0);
    EXPECT_EQ(pocket.GetSheetFaces(), nullptr);
    pocket.SetFaceList1(Ints({1, 2}));
    pocket.SetFaceList4(Ints({2, 3}));
    pocket.SetFaceList5(Ints({5}));
    pocket.SetFaceList6(Ints({5, 6}));
    // The 7 and 8 must vanish: CollectFaceLists1And4 replaces the content, while
    // AppendFaceLists5And6 keeps it and adds only what is new, so the 5 held by both lists enters
    // once.
    AQVList<int> target = Ints({7, 8});
    pocket.CollectFaceLists1And4(target);
    EXPECT_EQ(Items(target), (std::vector<int>{1, 2, 3}));
    pocket.AppendFaceLists5And6(target);
    EXPECT_EQ(Items(target), (std::vector<int>{1, 2, 3, 5, 6}));
    QVMcPocketFeature other;
    // The return value tells whether the list changed: 1 for the first add or removal, 0 when the
    // link was already there or already gone.
    EXPECT_EQ(pocket.AddFollowingPocket(&other), 1);
    EXPECT_EQ(pocket.AddFollowingPocket(&other), 0);
    EXPECT_EQ(pocket.RemoveFollowingPocket(&other), 1);
    EXPECT_EQ(pocket.RemoveFollowingPocket(&other), 0);
}

// The profiler's switches and pocket flags travel with copies; a cleared pocket has none left.
TEST(QVMcPocketFeature, ProfilerFlagsAndSheetAreCopiedAndCleared) {
    McPocketRecognitionSettings settings;
    EXPECT_EQ(settings.GetBuildSheetModel(), 1);
    EXPECT_EQ(settings.GetInvertedSide(), 1);
    EXPECT_EQ(settings.GetSplitSheets(), 0);
    // SplitSheets goes from its default 0 to 1, so an assignment that forgot it would leave the 0
    // and fail below. A new setting has to be added to the assignment in the same way.
    settings.SetReferenceBodyMode(1);
    settings.SetReferenceBodyTag(42);
    settings.SetSkipSheetModel(1);
    settings.SetSplitSheets(1);
    McPocketRecognitionSettings copied;
    copied = settings;
    EXPECT_EQ(copied.GetReferenceBodyMode(), 1);
    EXPECT_EQ(copied.GetReferenceBodyTag(), 42);
    EXPECT_EQ(copied.GetSkipSheetModel(), 1);
    EXPECT_EQ(copied.GetSplitSheets(), 1);

    QVMcPocketFeature pocket;
    pocket.SetBoundaryBlendFlag(1);
    pocket.SetSubKind(2);
    pocket.SetVisibleEdges(1);
    pocket.SetTwoWallSlot(1);
    pocket.SetWallLessMark(1);
    pocket.SetMarkB(1);
    pocket.SetMergedLevel(1);
    pocket.SetCoEdgeLoop(Ints({7, 8}));
    // The test hands this sheet over to the pocket and does not delete it.
    auto* sheet = new QVUtilSheetFeature;
    sheet->SetFaces(Ints({3}));
    pocket.SetSheetFeature(sheet);
    const QVMcPocketFeature copy(pocket);
    EXPECT_EQ(copy.GetBoundaryBlendFlag(), 1);
    EXPECT_EQ(copy.GetSubKind(), 2);
    EXPECT_EQ(copy.HasVisibleEdges(), 1);
    EXPECT_EQ(copy.IsTwoWallSlot(), 1);
    EXPECT_EQ(copy.GetWallLessMark(), 1);
    EXPECT_EQ(copy.GetMarkB(), 1);
    EXPECT_EQ(copy.IsMergedLevel(), 1);
    EXPECT_EQ(copy.HasCoEdgeLoop(), 1);
    ASSERT_NE(copy.GetSheetFeature(), nullptr);
    // The copy needs a sheet feature of its own with the same faces. A shared pointer would tie
    // the two pockets to one object.
    EXPECT_NE(copy.GetSheetFeature(), sheet);
    EXPECT_EQ(Items(copy.GetSheetFeature()->GetFaces()), (std::vector<int>{3}));
    // Clearing comes after the checks on the copy, since it wipes the flags and drops the sheet of
    // the original.
    pocket.Clear();
    EXPECT_EQ(pocket.GetBoundaryBlendFlag(), 0);
    EXPECT_EQ(pocket.GetMarkB(), 0);
    EXPECT_EQ(pocket.IsMergedLevel(), 0);
    EXPECT_EQ(pocket.HasCoEdgeLoop(), 0);
    EXPECT_EQ(pocket.GetSheetFeature(), nullptr);
}

TEST(QVMcPocketFeature, OwnsItsSheetBodyClonesAndFaceAttributes) {
    const topotest::Part part = topotest::MakeBlindPocket();
    auto* pocket = new QVMcPocketFeature;
    pocket->SetKind(1);
    pocket->SetFaceList1(Ints({part.faces[2], part.faces[3]}));
    pocket->SetFaceList4(Ints({part.faces[1]}));
    pocket->SetFaceList6(Ints({part.faces[0]}));
    // The attributes go onto the faces named in the pocket's lists, so the lists and the kind have
    // to be set before the two attach calls.
    AttachPocketFeatureFaceAttribs(pocket);
    AttachPocketSupportFaceAttribs(pocket);
    EXPECT_EQ(GetPocketFeature(part.faces[1]), pocket); // the floor of a kind 1 pocket
    EXPECT_EQ(GetSupportPocketFeature(part.faces[0]), pocket);
    // A copy of the body serves as the sheet because the pocket destroys its sheet body when it is
    // deleted. Handing over the part's own body would take the part away from the checks that
    // follow.
    const int sheet = QVBody(part.body).Copy().GetTag();
    pocket->SetSheetBodyTag(sheet);
    pocket->GetCflFeatures().Add(new CflFeature(1, 1, new CflFeatureData, new CflConstEdgeFillet(2.0, 1.5)));

    // Copying clones the sheet body under a new tag and clones the feature records. With shared
    // ones, deleting both pockets would release them twice.
    auto* copy = new QVMcPocketFeature(*pocket);
    EXPECT_NE(copy->GetSheetBodyTag(), sheet);
    EXPECT_NE(copy->GetSheetBodyTag(), 0);
    ASSERT_EQ(copy->GetCflFeatures().GetCount(), 1);
    EXPECT_NE(copy->GetCflFeatures()[0], pocket->GetCflFeatures()[0]);

    // Setting a face list takes the pocket's attributes off its faces, and not only off those of
    // that list: the floor belongs to list 4 and loses its attribute too. After changing a list,
    // the attributes have to be attached again.
    pocket->SetFaceList1(Ints({part.faces[4]}));
    EXPECT_EQ(GetPocketFeature(part.faces[2]), nullptr);
    EXPECT_EQ(GetPocketFeature(part.faces[1]), nullptr);
    // The original goes first, so whatever the copy still shows afterwards must be its own. A body
    // tag that reports no faces stands for a deleted body.
    delete pocket;
    EXPECT_EQ(QVBody(sheet).GetNumFaces(), 0);
    EXPECT_EQ(GetSupportPocketFeature(part.faces[0]), nullptr);
    const int copied = copy->GetSheetBodyTag();
    EXPECT_GT(QVBody(copied).GetNumFaces(), 0);
    EXPECT_NE(static_cast<CflConstEdgeFillet*>(copy->GetCflFeatures()[0]->GetGeom()), nullptr);
    delete copy;
    EXPECT_EQ(QVBody(copied).GetNumFaces(), 0);
    EXPECT_GT(QVBody(part.body).GetNumFaces(), 0);
}

namespace {

// The notification callback is a plain function that can't reach the fixture, so the count and the
// answer it gives live in globals, which SetUp resets for each test.
int g_chainEvents = 0;
int g_chainAnswer = 1;

// Counts only event 2 of the pocket category but gives the set answer to whatever event arrives.
// An answer of 1 lets the chaining go on, 0 stops it.
int CountChainEvents(int code, ...) {
    if (code == make_category_error_code(MCPOCKET_EVENT_CATEGORY, 2))
        ++g_chainEvents;
    return g_chainAnswer;
}

// Registers the counting callback around each test and cleans up the clusters a test collects.
// Tests hand pockets to the chainer or to a cluster, and what ends up in a cluster is deleted in
// TearDown.
class PocketChainer : public ::testing::Test {
protected:
    void SetUp() override {
        g_chainEvents = 0;
        g_chainAnswer = 1;
        aqv_register_notifications(CountChainEvents, nullptr);
    }
    void TearDown() override {
        aqv_register_notifications(nullptr, nullptr);
        // Pockets are deleted through the cluster that holds them, before the cluster itself. A
        // test must not delete a chained pocket as well, and has to delete those that reached no
        // cluster.
        for (int i = 0; i < clusters.GetCount(); ++i) {
            clusters[i]->GetPockets().DeleteAll();
            delete clusters[i];
        }
    }
    // A pocket kept when alone (it carries a wall face, or the flag that keeps it), or an empty one.
    static QVMcPocketFeature* Pocket(int kind, const QVVector& axis, int wall = -1) {
        auto* p = new QVMcPocketFeature;
        p->SetKind(kind);
        p->SetAxis(axis);
        // A positive wall is a face tag, the default -1 sets the keeping flag instead, and 0 sets
        // neither, which makes the empty pocket.
        if (wall > 0)
            p->GetFaceList1().Add(wall);
        if (wall < 0)
            p->SetAuxFlag4(1);
        return p;
    }
    // Grows over all Chain calls of a test, which is why the tests with several cases compare the
    // count with the one before the call.
    AQVList<QVMcPocketCluster*> clusters;
};

} // namespace

TEST_F(PocketChainer, GroupsByAxisWithinTheLinearResolution) {
    struct Case {
        double dy;
        int clusters;
    };
    // The axes (0, 0, 1) and (0, dy, 1) differ by dy alone. 0.00005 is within the limit and gives
    // one cluster, 0.0002 is beyond it and gives two.
    for (const Case c : {Case{0.00005, 1}, Case{0.0002, 2}}) {
        AQVList<QVMcPocketFeature*> pockets;
        pockets.Add(Pocket(1, QVVector(0, 0, 1)));
        pockets.Add(Pocket(1, QVVector(0, c.dy, 1)));
        McPocketChainer chainer;
        const int before = clusters.GetCount();
        EXPECT_EQ(chainer.Chain(pockets, clusters), 1);
        EXPECT_EQ(clusters.GetCount() - before, c.clusters) << c.dy;
    }
    // One cluster in the first case and two in the second make 3 events. Four pockets were
    // chained, so the events go by cluster and not by pocket.
    EXPECT_EQ(g_chainEvents, 3);
}

TEST_F(PocketChainer, KindsSevenAndEightStandAloneAndAreNotReported) {
    AQVList<QVMcPocketFeature*> pockets;
    // Both pockets have the same axis, so only the kind keeps them apart. This one is also empty
    // and is kept all the same.
    pockets.Add(Pocket(7, QVVector(0, 0, 1), 0));
    pockets.Add(Pocket(1, QVVector(0, 0, 1)));
    McPocketChainer chainer;
    EXPECT_EQ(chainer.Chain(pockets, clusters), 1);
    ASSERT_EQ(clusters.GetCount(), 2);
    EXPECT_EQ(clusters[0]->GetPockets()[0]->GetKind(), 7);
    EXPECT_EQ(clusters[1]->GetPockets()[0]->GetKind(), 1);
    // Two clusters but one event: the cluster of kind 7 is left out of the count.
    EXPECT_EQ(g_chainEvents, 1);
}

TEST_F(PocketChainer, AnEmptyPocketAloneIsDeletedAndLeavesTheCallersList) {
    struct Case {
        int kind;
        int keepUnmatched;
        int clusters;
    };
    // An empty pocket of kind 1 is dropped, one of kind 4 stays, and keeping unmatched pockets
    // saves kind 1 too. Chain returns 1 in each case, even when no cluster results.
    for (const Case c : {Case{1, 0, 0}, Case{4, 0, 1}, Case{1, 1, 1}}) {
        AQVList<QVMcPocketFeature*> pockets;
        pockets.Add(Pocket(c.kind, QVVector(1, 0, 0), 0));
        McPocketChainer chainer;
        chainer.SetKeepUnmatched(c.keepUnmatched);
        const int before = clusters.GetCount();
        EXPECT_EQ(chainer.Chain(pockets, clusters), 1);
        EXPECT_EQ(clusters.GetCount() - before, c.clusters);
        // The caller's list holds exactly the pockets that still exist.
        EXPECT_EQ(pockets.GetCount(), c.clusters) << c.kind << " " << c.keepUnmatched;
    }
}

TEST_F(PocketChainer, ANullPocketFirstOrAStopAnswerEndsChaining) {
    AQVList<QVMcPocketFeature*> withNull;
    withNull.Add(nullptr);
    McPocketChainer chainer;
    EXPECT_EQ(chainer.Chain(withNull, clusters), 0);
    EXPECT_EQ(clusters.GetCount(), 0);

    // With the answer 0 the first pocket is still chained and reported, and then the work ends
    // before the second. Chain returns 1 here as well, so its result does not reveal the stop.
    g_chainAnswer = 0;
    AQVList<QVMcPocketFeature*> pockets;
    QVMcPocketFeature* second = Pocket(1, QVVector(1, 0, 0));
    pockets.Add(Pocket(1, QVVector(0, 0, 1)));
    pockets.Add(second);
    EXPECT_EQ(chainer.Chain(pockets, clusters), 1);
    EXPECT_EQ(clusters.GetCount(), 1);
    EXPECT_EQ(g_chainEvents, 1);
    delete second; // not chained: still the caller's
}

TEST_F(PocketChainer, AdjacencyJoinsPocketsSharingAnEdgeAndRemovalUnlinks) {
    const topotest::Part part = topotest::MakeBlindPocket();
    QVMcPocketFeature* walls = Pocket(1, QVVector(0, 0, -1), part.faces[2]);
    // This pocket has no wall face and no flag; it owns only the floor face, in list 4. Being
    // found as a neighbour below shows that adjacency looks at that list too.
    QVMcPocketFeature* floor = Pocket(1, QVVector(0, 0, -1), 0);
    floor->GetFaceList4().Add(part.faces[1]);
    QVMcPocketFeature* apart = Pocket(1, QVVector(0, 0, -1), part.faces[6]);
    auto* cluster = new QVMcPocketCluster(QVVector(0, 0, -1));
    clusters.Add(cluster);
    // Without pockets there is nothing to build, and the call reports 0.
    EXPECT_EQ(cluster->BuildAdjacency(), 0);
    AQVList<QVMcPocketFeature*> pockets;
    pockets.Add(walls);
    pockets.Add(floor);
    pockets.Add(apart);
    cluster->SetPockets(pockets);
    EXPECT_EQ(cluster->BuildAdjacency(), 1);
    AQVList<QVMcPocketFeature*>* list = nullptr;
    ASSERT_TRUE(cluster->GetAdjacency().Lookup(walls, list));
    EXPECT_TRUE(list->Find(floor));
    EXPECT_FALSE(list->Find(apart));
    // The relation is entered from both sides, so either pocket finds the other.
    ASSERT_TRUE(cluster->GetAdjacency().Lookup(floor, list));
    EXPECT_TRUE(list->Find(walls));

    // The links are set by hand in both directions and form the row walls, floor, apart.
    walls->AddFollowingPocket(floor);
    floor->AddPrecedingPocket(walls);
    apart->AddPrecedingPocket(floor);
    floor->AddFollowingPocket(apart);
    // Taking out the middle pocket has to erase it from the lists of both neighbours, or they
    // would keep pointing to a pocket outside the cluster. The gap is not bridged: walls ends up
    // with no following pocket at all.
    cluster->RemovePocket(floor);
    EXPECT_EQ(cluster->GetPockets().GetCount(), 2);
    EXPECT_EQ(walls->GetFollowingPockets().GetCount(), 0);
    EXPECT_EQ(apart->GetPrecedingPockets().GetCount(), 0);
}
