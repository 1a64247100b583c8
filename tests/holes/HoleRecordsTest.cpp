// The hole records: copying, ownership of parameter, recess and body records, face and relation
// lists, chains and grooves, and the release functions.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "AllocationFailure.h"
#include "HoleFixtures.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleGrooveFeature.h"
#include "featuremodel/QVHoleRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"

namespace {

// Copies the entries into a std::vector so that one EXPECT_EQ checks length, order and values
// together; a list with the right tags in another order fails.
std::vector<int> RecordItems(const AQVList<int>& list) {
    std::vector<int> out;
    for (int i = 0; i < list.GetCount(); ++i) out.push_back(list[i]);
    return out;
}

AQVList<int> RecordTags(std::initializer_list<int> tags) {
    AQVList<int> list;
    for (int t : tags) list.Append(t);
    return list;
}

// Counts the destruction of parameter and recess records.
int g_deletedRecords = 0;
// Both counting records add to the same counter, so a test that reads it sets it to zero first.
// The override on the destructor compiles only while the base destructor is virtual, which
// deletion through a base pointer relies on.
struct CountedParam : QVHoleConeParam {
    using QVHoleConeParam::QVHoleConeParam;
    ~CountedParam() override { ++g_deletedRecords; }
};
struct CountedRecess : QVRecessFeature {
    ~CountedRecess() override { ++g_deletedRecords; }
};

// The caller deletes the hole; the parameter record belongs to the hole from SetHoleParam on and
// must not be deleted separately. Passing -1 for dz turns the axis round without moving its line.
QVHoleFeature* HoleOnAxis(const QVPosition& axisPoint, double dz) {
    auto* hole = new QVHoleFeature;
    auto* param = new QVHoleConeParam(hole);
    param->SetAxisPoint(axisPoint);
    param->SetAxis(0, 0, dz);
    hole->SetHoleParam(param);
    return hole;
}

// Reads the copy through dynamic_cast because a record copied as its base type would lose the half
// angle. The copy is deleted while the original is still alive, so a shared record would show in
// the last two checks.
TEST(HoleFeatureRecord, CopyOwnsItsOwnParameterRecordOfTheSameKind) {
    QVHoleFeature original;
    auto* cone = new QVHoleConeParam(&original);
    cone->SetHalfAngle(0.25);
    cone->SetRadius(3.0);
    original.SetHoleParam(cone);
    original.SetShape(3);

    QVHoleFeature* copy = new QVHoleFeature(original);
    ASSERT_NE(copy->GetHoleParam(), nullptr);
    EXPECT_NE(copy->GetHoleParam(), original.GetHoleParam());
    auto* copiedCone = dynamic_cast<QVHoleConeParam*>(copy->GetHoleParam());
    ASSERT_NE(copiedCone, nullptr);
    EXPECT_EQ(copiedCone->GetHalfAngle(), 0.25);
    EXPECT_EQ(copiedCone->GetRadius(), 3.0);
    // The back pointer has to be set anew on copying: a plain member copy would leave it naming
    // the original hole.
    EXPECT_EQ(copiedCone->GetFeature(), copy);
    EXPECT_EQ(copy->GetShape(), 3);
    delete copy;
    // The original's record is untouched by the copy's deletion.
    EXPECT_EQ(cone->GetHalfAngle(), 0.25);
    EXPECT_EQ(cone->GetFeature(), &original);
}

// An unset bottom face (0) in the source does not overwrite the target's. With source 0 and target
// 7 the result is 7; with source 5 and target 7 it is 5. Both ends follow the same rule, so each
// case sets both.
TEST(HoleFeatureRecord, AssignmentKeepsOwnBottomFacesWhenTheOtherHasNone) {
    struct Case {
        int sourceFace, targetFace, expected;
    } cases[] = {{0, 7, 7}, {5, 7, 5}, {5, 0, 5}, {0, 0, 0}};
    for (const Case& c : cases) {
        QVHoleFeature source, target;
        source.SetEnd1BottomFace(c.sourceFace);
        source.SetEnd2BottomFace(c.sourceFace);
        target.SetEnd1BottomFace(c.targetFace);
        target.SetEnd2BottomFace(c.targetFace);
        target = source;
        // The getter reports by its return value and writes the argument only if there is a face.
        // In the case {0, 0, 0} it returns 0 and face keeps its -1.
        int face = -1;
        EXPECT_EQ(target.GetEnd1BottomFace(face), c.expected ? 1 : 0);
        EXPECT_EQ(face, c.expected ? c.expected : -1);
        face = -1;
        EXPECT_EQ(target.GetEnd2BottomFace(face), c.expected ? 1 : 0);
    }
}

// Unlike the single bottom faces, the lists are taken over even when the source's list is empty:
// the target's ends-on entry is gone afterwards. The end faces are the union of both ends, so {3,
// 4} and {4, 5} give {3, 4, 5} with tag 4 once.
TEST(HoleFeatureRecord, AssignmentReplacesListsAndRebuildsTheEndFaces) {
    QVHoleFeature source, target, neighbour;
    source.SetFaces(RecordTags({1, 2}));
    source.SetEnd1Faces(RecordTags({3, 4}));
    source.SetEnd2Faces(RecordTags({4, 5}));
    source.AddCoaxialNeighbour(&neighbour);
    target.SetFaces(RecordTags({9}));
    target.AddEndsOn(&neighbour);
    target = source;
    EXPECT_EQ(RecordItems(target.GetFaces()), (std::vector<int>{1, 2}));
    EXPECT_EQ(RecordItems(target.endFaces), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(target.GetCoaxialNeighbours().GetCount(), 1);
    EXPECT_EQ(target.GetEndsOn().GetCount(), 0);
}

// The hole owns its record. Setting the same pointer again must not delete it, or the hole would
// be left holding a dead record; setting another one deletes the first, and the hole's destructor
// deletes the last, which gives the counts 0, 1 and 2.
TEST(HoleFeatureRecord, SettingARecordDeletesThePreviousOne) {
    g_deletedRecords = 0;
    {
        QVHoleFeature hole;
        auto* first = new CountedParam(&hole);
        hole.SetHoleParam(first);
        hole.SetHoleParam(first);  // the same record again: kept
        EXPECT_EQ(g_deletedRecords, 0);
        hole.SetHoleParam(new CountedParam(&hole));
        EXPECT_EQ(g_deletedRecords, 1);
    }
    EXPECT_EQ(g_deletedRecords, 2);
}

// The face lists overlap on purpose: {1, 2}, {3, 2} and {4, 3} merge to {1, 2, 3, 4}, each tag at
// its first place. With the flag set, the beyond-rim tags {2, 4} are taken out of that result and
// {1, 3} remains.
TEST(HoleFeatureRecord, EndAndAllFaceLists) {
    QVHoleFeature hole;
    hole.SetFaces(RecordTags({1, 2}));
    hole.SetEnd1BottomFaces(RecordTags({3, 2}));
    hole.SetEnd2BottomFaces(RecordTags({4, 3}));
    hole.SetBottomFacesBeyondRim(RecordTags({2, 4}));
    hole.SetEnd1Faces(RecordTags({10, 11}));
    hole.SetEnd2Faces(RecordTags({11, 12}));

    // The 99 is an old entry that must not survive: the call replaces the content of the list it
    // is given.
    AQVList<int> all = RecordTags({99});
    hole.GetAllFaces(all, 0);
    EXPECT_EQ(RecordItems(all), (std::vector<int>{1, 2, 3, 4}));
    // The beyond-rim face 2 is also one of the hole's own faces: it goes all the same.
    hole.GetAllFaces(all, 1);
    EXPECT_EQ(RecordItems(all), (std::vector<int>{1, 3}));
    EXPECT_EQ(RecordItems(hole.GetEndFaces()), (std::vector<int>{10, 11, 12}));
}

// Add and remove return 1 when they changed the list and 0 when there was nothing to do. Only the
// hole the call is made on changes.
TEST(HoleFeatureRecord, RelationListsHoldEachHoleOnce) {
    QVHoleFeature hole, other;
    EXPECT_EQ(hole.AddEndsOn(&other), 1);
    EXPECT_EQ(hole.AddEndsOn(&other), 0);
    EXPECT_EQ(hole.GetEndsOn().GetCount(), 1);
    EXPECT_EQ(other.GetEndedOnBy().GetCount(), 0);  // the inverse is the caller's task
    EXPECT_EQ(hole.RemoveEndsOn(&other), 1);
    EXPECT_EQ(hole.RemoveEndsOn(&other), 0);
}

// The profile points of torus and sphere records are made on first request.
int g_profileComputations = 0;
// Matches the signature of the profile computer and writes points that are easy to recognise. It
// uses the cast result directly, so the hole must already hold a torus record when a getter
// triggers it.
void FakeProfileArc(QVHoleFeature* hole) {
    ++g_profileComputations;
    auto* torus = dynamic_cast<QVHoleTorusParam*>(hole->GetHoleParam());
    torus->SetProfileCentre(QVPosition(1, 2, 3));
    torus->SetProfileStart(QVPosition(4, 5, 6));
}

// Each case calls two getters but expects at most one computation, because the first call fills
// both points. Shapes 5 and 8 trigger it, shapes 1 and 9 do not, and a record without an owner
// never does, even with shape 5.
TEST(HoleTorusRecord, ProfilePointsAreComputedOnceForTorusAndSphereShapesOnly) {
    // The computer is global to the program, so the previous one is kept here and put back at the
    // end for the tests that run later.
    const QVHoleProfileArcComputer saved = GetHoleProfileArcComputer();
    SetHoleProfileArcComputer(FakeProfileArc);
    struct Case {
        bool owner;
        int shape;
        int computations;
    } cases[] = {{false, 5, 0}, {true, 5, 1}, {true, 8, 1}, {true, 1, 0}, {true, 9, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        g_profileComputations = 0;
        QVHoleFeature hole;
        hole.SetShape(c.shape);
        // The owner given to the constructor is what counts: the record is placed in the hole in
        // every case, yet with a null owner it has no way to the hole and computes nothing.
        auto* torus = new QVHoleTorusParam(c.owner ? &hole : nullptr);
        hole.SetHoleParam(torus);
        // The getters write their argument even when nothing is computed: these nines must turn
        // into zeros in that case.
        QVPosition centre(9, 9, 9), start(9, 9, 9);
        torus->GetProfileCentre(centre);
        torus->GetProfileStart(start);
        EXPECT_EQ(g_profileComputations, c.computations);
        EXPECT_EQ(centre == (c.computations ? QVPosition(1, 2, 3) : QVPosition(0, 0, 0)), 1);
        EXPECT_EQ(start == (c.computations ? QVPosition(4, 5, 6) : QVPosition(0, 0, 0)), 1);
        // A copy reads the points through the getters.
        QVHoleTorusParam copy(*torus);
        EXPECT_EQ(copy.profileCentre == centre, 1);
    }
    SetHoleProfileArcComputer(saved);
}

// The return value is the number of holes marked, here 3, and the chain itself carries the mark as
// well.
TEST(HoleChainRecord, SuppressedMarkReachesEveryHole) {
    QVHoleFeature a, b, c;
    QVHoleChain chain;
    chain.GetHoles().Append(&a).Append(&b).Append(&c);
    EXPECT_EQ(chain.SetSuppressed(1), 3);
    EXPECT_EQ(chain.IsSuppressed(), 1);
    for (QVHoleFeature* h : {&a, &b, &c}) EXPECT_EQ(h->IsSuppressed(), 1);
}

// Tag 2 lies on both holes and is listed once, and the null entry between the holes is passed
// over. The groove brings 5 and 1; since 1 is already there, only 5 is added at the end.
TEST(HoleChainRecord, AllFacesAddNothingTheSecondTime) {
    QVHoleFeature a, b;
    a.SetFaces(RecordTags({1, 2}));
    b.SetFaces(RecordTags({2, 3}));
    b.SetEnd1BottomFaces(RecordTags({4}));
    QVHoleGrooveFeature groove;
    groove.SetAllFaces(RecordTags({5, 1}));
    QVHoleChain chain;
    chain.GetHoles().Append(&a).Append(nullptr).Append(&b);
    AQVList<QVHoleGrooveFeature*> grooves;
    grooves.Append(&groove);
    chain.SetGrooves(grooves);
    AQVList<int> faces;
    chain.GetAllFaces(faces, 0);
    chain.GetAllFaces(faces, 0);
    EXPECT_EQ(RecordItems(faces), (std::vector<int>{1, 2, 3, 4}));
    chain.GetAllFacesWithGrooves(faces, 0);
    EXPECT_EQ(RecordItems(faces), (std::vector<int>{1, 2, 3, 4, 5}));
}

// Coaxial means the same line in space, whatever the direction of the axes. Holes without a
// parameter record have no axis to compare and give 0.
TEST(HoleChainRecord, Coaxiality) {
    struct Case {
        const char* name;
        double bx, bdz;
        bool bHasParam;
        int expected;
    } cases[] = {
        {"opposite directions on one axis", 0.0, -1.0, true, 1},
        {"parallel axes 1 mm apart", 1.0, 1.0, true, 0},
        {"no parameter record", 0.0, 1.0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVHoleFeature* ha = HoleOnAxis(QVPosition(0, 0, 0), 1.0);
        // The point at z = 5 differs from the other hole's point, so the first case passes only if
        // the lines are compared and not the points on them.
        QVHoleFeature* hb = HoleOnAxis(QVPosition(c.bx, 0, 5), c.bdz);
        // Setting null removes the record that HoleOnAxis attached, and leaves the hole itself in
        // place.
        if (!c.bHasParam) hb->SetHoleParam(nullptr);
        QVHoleChain a, b;
        a.SetDirection(0, 0, 1);
        b.SetDirection(0, 0, c.bdz);
        a.GetHoles().Append(ha);
        b.GetHoles().Append(hb);
        EXPECT_EQ(AreChainsCoaxial(&a, &b), c.expected);
        delete ha;
        delete hb;
    }
    // A chain is coaxial with itself even when it has no holes, so no axis is needed for that
    // answer; a null partner gives 0.
    QVHoleChain lone;
    EXPECT_EQ(AreChainsCoaxial(&lone, &lone), 1);
    EXPECT_EQ(AreChainsCoaxial(&lone, nullptr), 0);
}

// The result has one entry for each relation, in the order in which they were added. The chain
// itself appears because own also ends on itself, and loose yields a null because it belongs to no
// chain, so callers must be ready for both.
TEST(HoleChainRecord, RelatedChainsAreUnfiltered) {
    QVHoleFeature own, other, loose;
    QVHoleChain chain, otherChain;
    own.SetChain(&chain);
    other.SetChain(&otherChain);
    chain.GetHoles().Append(&own);
    own.AddEndsOn(&other);
    own.AddEndsOn(&own);
    own.AddEndsOn(&loose);
    AQVList<QVHoleChain*>* related = chain.GetEndsOnChains();
    ASSERT_EQ(related->GetCount(), 3);
    EXPECT_EQ((*related)[0], &otherChain);
    EXPECT_EQ((*related)[1], &chain);
    EXPECT_EQ((*related)[2], nullptr);
    // The list is allocated for the caller, who deletes it; the chains it points to are not part
    // of that.
    delete related;
}

// The chain owns its recess: the second call deletes the first record, and the chain's destructor
// deletes the second.
TEST(HoleChainRecord, SettingARecessDeletesThePreviousOne) {
    g_deletedRecords = 0;
    {
        QVHoleChain chain;
        chain.SetRecess(new CountedRecess);
        chain.SetRecess(new CountedRecess);
        EXPECT_EQ(g_deletedRecords, 1);
    }
    EXPECT_EQ(g_deletedRecords, 2);
}

// Asks the kernel whether a tag still names a living entity, which makes it possible to check a
// deletion from outside the chain.
int RecordTagIsEntity(int tag) {
    PK_LOGICAL_t is = PK_LOGICAL_false;
    PK_ENTITY_is(tag, &is);
    return is ? 1 : 0;
}

// The chain deletes its volume body when another one is set and when it is destroyed itself.
// Setting the body it already has must leave that body alive, which the check after the repeated
// call shows.
TEST(HoleChainRecord, VolumeBodiesAreOwned) {
    const int first = holefixtures::MakeHoleFixture(holefixtures::HoleFixture::ThroughHole);
    const int second = holefixtures::MakeHoleFixture(holefixtures::HoleFixture::BlindFlat);
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    {
        QVHoleChain chain;
        chain.SetVolumeBody(first);
        chain.SetVolumeBody(first);
        EXPECT_EQ(RecordTagIsEntity(first), 1);
        chain.SetVolumeBody(second);
        EXPECT_EQ(RecordTagIsEntity(first), 0);
        EXPECT_EQ(RecordTagIsEntity(second), 1);
    }
    EXPECT_EQ(RecordTagIsEntity(second), 0);
}

// The single and the bulk call apply the same filter: null is ignored and a chain already listed
// is not added again. The bulk call brings a and b, and only b is new.
TEST(HoleGrooveRecord, ChainListsTakeEachChainOnceAndNoNull) {
    QVHoleChain a, b;
    QVHoleGrooveFeature groove;
    groove.AddEndingChain(nullptr);
    groove.AddEndingChain(&a);
    groove.AddEndingChain(&a);
    AQVList<QVHoleChain*> more;
    more.Append(&a).Append(&b);
    groove.AddEndingChains(more);
    AQVList<QVHoleChain*> got;
    groove.GetEndingChains(got);
    ASSERT_EQ(got.GetCount(), 2);
    EXPECT_EQ(got[0], &a);
    EXPECT_EQ(got[1], &b);
}

// Releasing chains deletes them and their grooves but not their holes, so the hole is released on
// its own afterwards. A null entry is accepted in both lists, and both lists are empty after the
// call.
TEST(HoleReleaseFunctions, ChainsGoWithTheirGroovesAndLeaveTheirHoles) {
    auto* hole = new QVHoleFeature;
    auto* chain = new QVHoleChain;
    chain->GetHoles().Append(hole);
    auto* groove = new QVHoleGrooveFeature;
    AQVList<QVHoleGrooveFeature*> grooves;
    grooves.Append(groove);
    chain->SetGrooves(grooves);
    // A groove feature of the feature model presents the groove.
    CMfgHoleGrooveFeature feature;
    // The feature only refers to the groove. When the groove is deleted with its chain, this
    // pointer must become null, since the feature lives on to the end of the test.
    feature.SetHoleGroove(groove);

    AQVList<QVHoleChain*> chains;
    chains.Append(nullptr).Append(chain);
    EXPECT_EQ(aqv_delete_hole_chains(chains).GetCode(), 0);
    EXPECT_EQ(chains.GetCount(), 0);
    EXPECT_EQ(feature.GetHoleGroove(), nullptr);
    // With the groove gone, GetFaces must leave the caller's list as it was, so the tag 1 put in
    // beforehand is still there and alone.
    AQVList<int> faces = RecordTags({1});
    feature.GetFaces(faces);
    EXPECT_EQ(RecordItems(faces), std::vector<int>{1});

    AQVList<QVHoleFeature*> holes;
    holes.Append(hole).Append(nullptr);
    EXPECT_EQ(aqv_delete_hole_features(holes).GetCode(), 0);
    EXPECT_EQ(holes.GetCount(), 0);
}

}  // namespace

namespace {

TEST(HoleReleaseFunctions, AfterAFailureTheListHoldsOnlyLivingChains) {
    // What deleting a chain without grooves allocates.
    AQVList<QVHoleChain*> probe;
    // Two chains are deleted and the count is halved below, which gives the allocations for one
    // chain. Measuring it keeps the test independent of how many there are.
    probe.Append(new QVHoleChain).Append(new QVHoleChain);
    const long before = holetest::AllocationCount();
    aqv_delete_hole_chains(probe);
    const long perChain = (holetest::AllocationCount() - before) / 2;

    auto* first = new QVHoleChain;
    auto* second = new QVHoleChain;
    // The groove gives the second chain a list whose copying needs memory, so the failure hits
    // this chain after the first has been deleted.
    second->grooves.Append(new QVHoleGrooveFeature);
    AQVList<QVHoleChain*> chains;
    chains.Append(first).Append(second);
    // The first chain goes; copying the second chain's groove list fails.
    holetest::FailAllocationAfter(perChain);
    const QVOutcome failed = aqv_delete_hole_chains(chains);
    // The failure is switched off before any check, because the checks and the second release call
    // need to allocate.
    holetest::FailAllocationAfter(-1);
    EXPECT_EQ(failed.GetCode(), 1200);
    // The first chain was deleted and must have left the list, or the second call would delete it
    // again. The second chain was not yet deleted, so it has to stay.
    ASSERT_EQ(chains.GetCount(), 1);
    EXPECT_EQ(chains[0], second);
    // A second call deletes what is left, and nothing twice.
    EXPECT_EQ(aqv_delete_hole_chains(chains).GetCode(), 0);
    EXPECT_EQ(chains.GetCount(), 0);
}

}  // namespace


namespace {

// Here the groove is deleted indirectly, by deleting the chain feature that holds the chain. The
// groove feature must lose its pointer in this way too, and GetPosition then leaves its argument
// unchanged.
TEST(HoleReleaseFunctions, AGrooveFeatureOutlivingItsChainFeatureForgetsTheGroove) {
    auto* groove = new QVHoleGrooveFeature;
    auto* chain = new QVHoleChain;
    chain->grooves.Append(groove);
    auto* chainFeature = new CMfgHoleChain;
    chainFeature->SetHoleChain(chain);
    CMfgHoleGrooveFeature grooveFeature;
    grooveFeature.SetGroove(groove);
    delete chainFeature;  // deletes the chain and its groove
    EXPECT_EQ(grooveFeature.GetHoleGroove(), nullptr);
    QVPosition position(1, 2, 3);
    grooveFeature.GetPosition(position);
    EXPECT_EQ(position == QVPosition(1, 2, 3), 1);
}

// The lengths of a mixed hole measured from its end boundaries: the through hole's wall runs from
// its bottom ring (z 0) to its top ring (z 20 mm); the end centres are moved to reach each case.
TEST(HoleFeatureRecord, SplitMixedHoleDepthMeasuresFromTheEndBoundaries) {
    const int body = holefixtures::MakeHoleFixture(holefixtures::HoleFixture::ThroughHole);
    ASSERT_NE(body, 0);
    int wall = 0;
    // Picks the face whose surface is a cylinder; its two loops give the two ring edges used as
    // end boundaries.
    for (int face : holefixtures::HoleFixtureFaces(body)) {
        PK_SURF_t surf = 0;
        PK_CLASS_t cls = 0;
        PK_FACE_ask_surf(face, &surf);
        PK_ENTITY_ask_class(surf, &cls);
        if (cls == PK_CLASS_cyl) wall = face;
    }
    QVTagList coedges;
    GetFaceAllLoopEdges(QVFace(wall), &coedges);
    ASSERT_EQ(coedges.num_entry(), 2);
    int bottom = coedges[0], top = coedges[1];
    // The order of the two edges is not relied on: they are sorted by the height of their
    // midpoints, so that bottom is the ring at z = 0.
    if (QVCoEdge(bottom).GetMidPos().z() > QVCoEdge(top).GetMidPos().z()) std::swap(bottom, top);

    const double mm = 0.001;
    struct Case {
        const char* name;
        int volumeType;
        int end2CoEdgeIsTop;  // both boundaries the top ring
        double e2, e1;        // end centres (mm on the axis)
        double length2, length1;
    } cases[] = {
        {"same boundary", 3, 1, 0, 20, 30, 30},
        {"boundary 2 at end 2", 3, 0, 0, 25, 25, 5},
        {"boundary 1 at end 1", 3, 0, -5, 20, 5, 25},
        {"neither", 3, 0, -5, 30, 5, 10},
        {"not mixed", 1, 0, 0, 20, -7, -7},
    };
    // In the case "boundary 2 at end 2", end 1 lies at 25 and the top ring at 20, so length 1 is 5
    // and length 2 is 25. In "neither", both ends lie beyond their rings: -5 to 0 gives 5, and 30
    // to 20 gives 10. With one ring for both ends, both lengths are the depth of 30.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVHoleFeature hole;
        hole.SetVolumeType(c.volumeType);
        auto* param = new QVHoleConeParam(&hole);
        param->SetAxis(0, 0, 1);
        param->SetEnd2AxisPoint(QVPosition(0, 0, c.e2 * mm));
        param->SetEnd1AxisPoint(QVPosition(0, 0, c.e1 * mm));
        // The depth is fixed at 30 and is not the distance between the end centres in any case, so
        // a result of 30 can only come from this value.
        param->SetDepth(30 * mm);
        hole.SetHoleParam(param);
        hole.end1CoEdges.Append(top);
        hole.end2CoEdges.Append(c.end2CoEdgeIsTop ? top : bottom);
        // The lengths start at -7, which no measurement yields; the "not mixed" case expects them
        // to come back untouched.
        double length2 = -7 * mm, length1 = -7 * mm;
        int side2 = -1, side1 = -1;
        SplitMixedHoleDepth(&hole, length2, length1, side2, side1);
        EXPECT_NEAR(length2, c.length2 * mm, 1e-9);
        EXPECT_NEAR(length1, c.length1 * mm, 1e-9);
    }
}

}  // namespace
