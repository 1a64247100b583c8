/*
 * Builds milling, edge and sweep features by hand and checks what their calls return after they
 * are scaled, nested, reversed or destroyed. Many tests use plain numbers as face tags and need no
 * solid body; the profile map and ray tests near the end build real geometry. Ownership is watched
 * through a pocket whose destructor increments a counter, so a missed or repeated deletion shows
 * as a wrong number. Getters append to the list they are given, which is why several tests pass in
 * a list that already has an entry.
 */
#include <gtest/gtest.h>

#include <memory>

#include "FeatureModelFixtures.h"
#include "ffeature/topology/PartBuilder.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgShape.h"
#include "featuremodel/CflRecords.h"

namespace {

using fmtest::Faces;
using fmtest::Items;

// A constant-radius edge fillet of the given radius.
CMfgFilletFeature* Fillet(double radius) {
    // The radius sits in this record, and the minimum radius getters of a milling feature work
    // from it: side fillets of 2.0 and 1.5 give 1.5.
    CflFeature* blend = new CflFeature(1, 1, nullptr, new CflConstEdgeFillet(radius, 0.0));
    CMfgFilletFeature* f = new CMfgFilletFeature;
    f->SetCflFeature(blend);
    return f;
}

CMfgPtrList List(std::initializer_list<void*> items) {
    CMfgPtrList list;
    // Entries go in as given, so a pointer named twice is listed twice; the container test with
    // the shared fillet relies on that.
    for (void* p : items) list.AddTail(p);
    return list;
}

// A pocket that counts its deletions.
class CountedPocket : public CMfgPocketFeature {
public:
    explicit CountedPocket(int* deaths) : m_deaths(deaths) {}
    // The override makes the count work for a delete through a base pointer too, which is how
    // parents and containers delete.
    ~CountedPocket() override { ++*m_deaths; }

private:
    // Borrowed: the counter must outlive the pocket, because the destructor writes through this
    // pointer.
    int* m_deaths;
};

TEST(MillingFeature, FaceSetsAddEachFaceOnceAndKeepSupportFacesOut) {
    CMfgPocketFeature p;
    p.SetCSFs(Faces({1, 2}));
    p.SetCEFs(Faces({3}));
    p.SetTFFs(Faces({2, 4}));
    p.SetSSFs(Faces({10}));
    p.SetSEFs(Faces({11}));
    p.SetVSFs(Faces({12}));
    p.SetEndFFs(Faces({5}));
    AQVList<int> faces = Faces({3});
    p.GetFaces(faces);
    // The 3 was in the list beforehand and stays first. The CSFs add 1 and 2, the CEF 3 is
    // skipped, the TFFs {2, 4} add only 4, and the end face 5 comes last. The support faces 10 to
    // 12 are missing.
    EXPECT_EQ(Items(faces), (std::vector<int>{3, 1, 2, 4, 5}));

    AQVList<int> all;
    p.GetAllFaces(all);
    // Here the support faces are included, ahead of the TFFs and in the order SSFs, VSFs, SEFs.
    // The end face 5 is not part of this result.
    EXPECT_EQ(Items(all), (std::vector<int>{1, 2, 3, 10, 12, 11, 4}));

    // The profile sheet faces keep duplicates, the other getters do not.
    p.SetProfileSheetFaces(Faces({7, 7}));
    // One 7 is already in the list and both stored ones are appended, which makes three.
    AQVList<int> sheet = Faces({7});
    p.GetProfileSheetFaces(sheet);
    EXPECT_EQ(Items(sheet), (std::vector<int>{7, 7, 7}));
    AQVList<int> csfs = Faces({1});
    p.GetCSFs(csfs);
    EXPECT_EQ(Items(csfs), (std::vector<int>{1, 2}));
}

TEST(MillingFeature, IslandsRefuseCyclesAndListNestedOnesBreadthFirst) {
    CMfgPocketFeature outer, p, q, r;
    EXPECT_EQ(outer.AddIsland(nullptr), 0);
    EXPECT_EQ(outer.AddIsland(&outer), 0);
    // r is nested in p before p joins outer, so the later attempts with r test a link that outer
    // has only through p.
    EXPECT_EQ(p.AddIsland(&r), 1);
    EXPECT_EQ(outer.AddIsland(&p), 1);
    EXPECT_EQ(outer.AddIsland(&q), 1);
    EXPECT_EQ(outer.AddIsland(&q), 0);  // already a direct island
    EXPECT_EQ(outer.AddIsland(&r), 0);  // an island of an island
    EXPECT_EQ(p.AddIsland(&outer), 0);  // outer holds p already
    EXPECT_EQ(r.AddIsland(&outer), 0);  // outer holds r two levels down
    EXPECT_EQ(outer.HasIslands(), 1);

    CMfgPtrList all;
    EXPECT_EQ(outer.GetIslands(all), 3);
    EXPECT_EQ(all.GetAt(all.FindIndex(0)), &p);
    EXPECT_EQ(all.GetAt(all.FindIndex(1)), &r);
    // The order is p, r, q: p is followed at once by its own island r, before the next direct
    // island q.
    EXPECT_EQ(all.GetAt(all.FindIndex(2)), &q);

    // These features live on the stack, so the links are undone before the destructors run;
    // otherwise a parent could try to delete an object that was never allocated with new.
    outer.RemoveIsland(&p);
    CMfgPtrList direct;
    EXPECT_EQ(outer.GetIslandList(direct), 1);
    outer.RemoveIsland(&q);
    p.RemoveIsland(&r);
}

TEST(MillingFeature, DestructionDeletesOwnedIslandsOnceAndLeavesOtherParentsClean) {
    int deaths = 0;
    CountedPocket* shared = new CountedPocket(&deaths);
    // The category decides ownership: an island of category 1 dies with its parent, one of
    // category 8 survives it.
    shared->SetCategory(1);
    CountedPocket* foreign = new CountedPocket(&deaths);
    foreign->SetCategory(8);  // not made by a milling module: only listed
    CMfgPocketFeature* first = new CMfgPocketFeature;
    CMfgPocketFeature second;
    first->AddIsland(shared);
    first->AddIsland(foreign);
    second.AddIsland(shared);
    delete first;
    // Only shared has died, once, although two pockets listed it.
    EXPECT_EQ(deaths, 1);
    CMfgPtrList left;
    // The dying island also left the list of its other parent; second would otherwise keep a
    // dangling pointer and use it in its own destructor.
    EXPECT_EQ(second.GetIslandList(left), 0);
    // The deleted parent did not own this one, so the test has to free it.
    delete foreign;
    EXPECT_EQ(deaths, 2);
}

TEST(MillingFeature, ScalingDoublesDepthAndComputedRadiiOnly) {
    CMfgSlotFeature s;
    s.SetSideFilletFeatures(List({Fillet(2.0), Fillet(1.5)}));
    s.SetBottomFilletFeatures(List({Fillet(0.5)}));
    s.SetMaxDepth(10.0);
    s.SetDraftAngle(0.1);
    const double axis[3] = {0, 0, 1};
    s.SetAxis(axis);
    s.SetUndercutWidth1(3.0);
    EXPECT_DOUBLE_EQ(s.GetMinSideFilletRadius(), 1.5);
    // The factor has to be set before ScaleParameters, which applies it.
    s.SetScaleFactor(2.0);
    s.ScaleParameters();
    EXPECT_DOUBLE_EQ(s.GetMaxDepth(), 20.0);
    // Lengths double: depth 10 to 20, side radius 1.5 to 3, bottom radius 0.5 to 1. The value -1
    // means that there is no fillet and must not become -2. The draft angle, the undercut width
    // and the axis keep their values.
    EXPECT_DOUBLE_EQ(s.GetMinSideFilletRadius(), 3.0);
    EXPECT_DOUBLE_EQ(s.GetMinBottomFilletRadius(), 1.0);
    EXPECT_DOUBLE_EQ(s.GetMinTopFilletRadius(), -1.0);  // no top fillets: still none
    EXPECT_DOUBLE_EQ(s.GetDraftAngle(), 0.1);
    EXPECT_DOUBLE_EQ(s.GetUndercutWidth1(), 3.0);
    double d[3];
    s.GetDirection(d);
    EXPECT_EQ(d[2], 1.0);
}

TEST(MillingFeature, ObstructionOnlyForNonBossesWithOneCef) {
    struct Case {
        int type;
        std::initializer_list<int> cefs;
        int expected;
    };
    // An end face found in the first list makes the feature obstructed, one found in the second
    // leaves it free, so no geometry is needed here.
    const AQVList<int> obstructed = Faces({1}), free = Faces({2});
    // Type 8 is the boss: it stays at 0 although its face 1 is in the obstructed list. The last
    // three cases have no single usable end face: none, two, or the tag 0.
    const Case cases[] = {
        {4, {1}, 1}, {6, {2}, 0}, {8, {1}, 0}, {4, {}, 0}, {4, {1, 2}, 0}, {4, {0}, 0},
    };
    CMfgFeatureFactory factory;
    for (const Case& c : cases) {
        std::unique_ptr<CMfgFeature> f(factory.CreateFeature(c.type, nullptr));
        CMfgMillingFeature* m = static_cast<CMfgMillingFeature*>(f.get());
        m->SetCEFs(Faces(c.cefs));
        CMfgMillingFeature::UpdateObstruction(m, obstructed, free, 0);
        EXPECT_EQ(m->GetObstructed(), c.expected) << c.type;
    }
    // A null feature is accepted; the check is only that the call returns.
    CMfgMillingFeature::UpdateObstruction(nullptr, obstructed, free, 1);

    // With the chain flag the chained interpretations are treated too, and a looping chain ends.
    CMfgPocketFeature* a = new CMfgPocketFeature;
    CMfgPocketFeature* b = new CMfgPocketFeature;
    a->SetCEFs(Faces({1}));
    b->SetCEFs(Faces({1}));
    a->SetNextFeature(b);
    // With the flag at 0 only the feature passed in is treated, so b keeps 0 until the second
    // call.
    CMfgMillingFeature::UpdateObstruction(a, obstructed, free, 0);
    EXPECT_EQ(b->GetObstructed(), 0);
    CMfgMillingFeature::UpdateObstruction(a, obstructed, free, 1);
    EXPECT_EQ(b->GetObstructed(), 1);
    // Frees b as well, since a feature owns what is chained behind it; deleting b here would be a
    // second deletion.
    delete a;
}

TEST(MillingFeature, ReversedInterpretationOnlyForThroughPocketsAndSlots) {
    CMfgPocketFeature blind;
    blind.SetEndType(1);
    // End type 1 is blind and 3 is through. The boss is refused in spite of its through end, and a
    // refusal chains nothing.
    EXPECT_EQ(blind.CreateReversedInterpretation(), 0);
    CMfgBossFeature boss;
    boss.SetEndType(3);
    EXPECT_EQ(boss.CreateReversedInterpretation(), 0);
    CMfgFeature* none = nullptr;
    boss.GetNextFeature(none);
    EXPECT_EQ(none, nullptr);

    CMfgSlotFeature slot;
    slot.SetCategory(2);
    slot.SetEndType(3);
    slot.SetSubType(4);
    slot.SetCSFs(Faces({1, 2}));
    slot.SetTFFs(Faces({5}));
    slot.SetBFFs(Faces({6}));
    slot.SetDraftAngle(0.2);
    slot.AddDraftEntry(new CMfgDraftEntry{0.3, 1, 1});
    const double axis[3] = {0, 1, 0};
    slot.SetAxis(axis);
    slot.SetMaxDepth(4.0);
    slot.SetTopFilletFeatures(List({Fillet(1.0)}));
    slot.SetObstructed(1);
    CMfgSlotFeature* former = new CMfgSlotFeature;
    // The slot already has a successor, so the reversed feature must be inserted between the two:
    // slot, made, former. Simply overwriting the link would lose former.
    slot.SetNextFeature(former);

    ASSERT_EQ(slot.CreateReversedInterpretation(), 1);
    CMfgFeature* made = nullptr;
    slot.GetNextFeature(made);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(made, former);
    CMfgFeature* after = nullptr;
    made->GetNextFeature(after);
    EXPECT_EQ(after, former);

    CMfgSlotFeature* r = dynamic_cast<CMfgSlotFeature*>(made);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->GetCategory(), 2);
    EXPECT_EQ(r->GetEndType(), 3);
    EXPECT_EQ(r->GetSubType(), 4);
    // Seen from the other side the taper changes sign, 0.2 to -0.2, and so does the angle of each
    // draft entry, while the depth is the same from both ends.
    EXPECT_DOUBLE_EQ(r->GetDraftAngle(), -0.2);
    EXPECT_DOUBLE_EQ(r->GetMaxDepth(), 4.0);
    // The slot was marked obstructed for its own direction; that result does not hold for the
    // opposite one, so it is not copied.
    EXPECT_EQ(r->GetObstructed(), 0);
    double d[3];
    r->GetDirection(d);
    EXPECT_EQ(d[1], -1.0);
    CMfgPtrList entries;
    ASSERT_EQ(r->GetDraftEntries(entries), 1);
    const CMfgDraftEntry* e = static_cast<const CMfgDraftEntry*>(entries.GetAt(entries.GetHeadPosition()));
    EXPECT_DOUBLE_EQ(e->angle, -0.3);
    EXPECT_EQ(e->face, 1);
    AQVList<int> tffs, bffs, csfs;
    r->GetTFFs(tffs);
    r->GetBFFs(bffs);
    r->GetCSFs(csfs);
    // Top and bottom change places: the 5 set as TFF is now a BFF and the 6 a TFF. The side faces
    // belong to neither end and keep their order.
    EXPECT_EQ(Items(tffs), (std::vector<int>{6}));
    EXPECT_EQ(Items(bffs), (std::vector<int>{5}));
    EXPECT_EQ(Items(csfs), (std::vector<int>{1, 2}));
    // The top fillets came over as bottom clones; the radii are computed anew from them.
    CMfgPtrList top, bottom;
    EXPECT_EQ(r->GetTopFilletFeatures(top), 0);
    EXPECT_EQ(r->GetBottomFilletFeatures(bottom), 1);
    EXPECT_DOUBLE_EQ(r->GetMinBottomFilletRadius(), 1.0);
    EXPECT_DOUBLE_EQ(r->GetMinTopFilletRadius(), -1.0);
}

TEST(MillingFeature, ReverseOrientationTurnsThroughPocketsAndSlotsInPlace) {
    // Blind pockets, through bosses and C-axis features are refused and keep their axis.
    struct Refused {
        const char* what;
        std::unique_ptr<CMfgMillingFeature> feature;
        int endType;
    };
    Refused refused[] = {{"blind pocket", std::make_unique<CMfgPocketFeature>(), 1},
                         {"blind slot", std::make_unique<CMfgSlotFeature>(), 1},
                         {"through boss", std::make_unique<CMfgBossFeature>(), 3}};
    const double up[3] = {0, 0, 1};
    for (Refused& r : refused) {
        r.feature->SetEndType(r.endType);
        r.feature->SetAxis(up);
        // A refused call returns 0 and must leave the feature untouched, hence the check of the
        // axis after it.
        EXPECT_EQ(r.feature->ReverseOrientation(), 0) << r.what;
        double d[3];
        r.feature->GetDirection(d);
        EXPECT_EQ(d[2], 1.0) << r.what;
    }

    CMfgPocketFeature pocket;
    pocket.SetEndType(3);
    pocket.SetAxis(up);
    pocket.SetDraftAngle(0.2);
    pocket.AddDraftEntry(new CMfgDraftEntry{0.3, 7, 1});
    // The two ends get different values so that a swap can be told from a copy: 11 against 12
    // here, {5} against {6, 8} below.
    pocket.SetTopProfileSheet(11);
    pocket.SetBottomProfileSheet(12);
    CMfgShape* top = new CMfgShape;
    pocket.SetTopShape(top);
    pocket.SetTFFs(Faces({5}));
    pocket.SetBFFs(Faces({6, 8}));
    CMfgFeature* topFillet = Fillet(1.0);
    pocket.SetTopFilletFeatures(List({topFillet}));
    pocket.SetCSFs(Faces({1, 2}));
    // Asked before the turn on purpose: if this radius stayed with the top, the last radius checks
    // would find 1 there instead of -1.
    EXPECT_DOUBLE_EQ(pocket.GetMinTopFilletRadius(), 1.0);

    ASSERT_EQ(pocket.ReverseOrientation(), 1);
    double d[3];
    pocket.GetDirection(d);
    EXPECT_EQ(d[2], -1.0);
    EXPECT_DOUBLE_EQ(pocket.GetDraftAngle(), -0.2);
    CMfgPtrList entries;
    ASSERT_EQ(pocket.GetDraftEntries(entries), 1);
    EXPECT_DOUBLE_EQ(static_cast<const CMfgDraftEntry*>(entries.GetAt(entries.GetHeadPosition()))->angle, -0.3);
    EXPECT_EQ(pocket.GetTopProfileSheet(), 12);
    EXPECT_EQ(pocket.GetBottomProfileSheet(), 11);
    // Only the top had a shape, so the swap has to move the null as well. The bottom holds the
    // same object, not a clone, unlike the fillets of a reversed interpretation.
    EXPECT_EQ(pocket.GetTopShape(), nullptr);
    EXPECT_EQ(pocket.GetBottomShape(), top);
    AQVList<int> tffs, bffs, csfs;
    pocket.GetTFFs(tffs);
    pocket.GetBFFs(bffs);
    pocket.GetCSFs(csfs);
    EXPECT_EQ(Items(tffs), (std::vector<int>{6, 8}));
    EXPECT_EQ(Items(bffs), (std::vector<int>{5}));
    EXPECT_EQ(Items(csfs), (std::vector<int>{1, 2}));
    // The same fillet feature, now at the bottom (no copy), with its radius.
    CMfgPtrList topFillets, bottomFillets;
    EXPECT_EQ(pocket.GetTopFilletFeatures(topFillets), 0);
    ASSERT_EQ(pocket.GetBottomFilletFeatures(bottomFillets), 1);
    EXPECT_EQ(bottomFillets.GetAt(bottomFillets.GetHeadPosition()), topFillet);
    EXPECT_DOUBLE_EQ(pocket.GetMinBottomFilletRadius(), 1.0);
    EXPECT_DOUBLE_EQ(pocket.GetMinTopFilletRadius(), -1.0);
    // Turned twice, it is as it was.
    ASSERT_EQ(pocket.ReverseOrientation(), 1);
    pocket.GetDirection(d);
    EXPECT_EQ(d[2], 1.0);
    // A second turn brings back the same shape object, so nothing is lost or cloned on the way.
    EXPECT_EQ(pocket.GetTopShape(), top);

    // A slot with no sheets, shapes or fillets turns just as well; only its axis changes.
    CMfgSlotFeature slot;
    slot.SetEndType(3);
    slot.SetAxis(up);
    EXPECT_EQ(slot.ReverseOrientation(), 1);
    slot.GetDirection(d);
    EXPECT_EQ(d[2], -1.0);
}

TEST(MillingFeature, LeafLabels) {
    CMfgSlotFeature groove;
    groove.SetSubType(1);
    for (int machining : {0, 1, 2}) {
        groove.SetMachiningType(machining);
        // Subtype 1 outranks the machining type: all three values give the same text. The trailing
        // blank belongs to the label and is compared too.
        EXPECT_STREQ(GetMillingFeatureLabel(&groove), "Groove ");
    }
    CMfgSlotFeature slot;
    slot.SetMachiningType(2);
    EXPECT_STREQ(GetMillingFeatureLabel(&slot), "Multi Axis Slot ");
    CMfgCAxisFeature pocket(2);
    EXPECT_STREQ(GetMillingFeatureLabel(&pocket), "CAxis Pocket ");
    // The machining type 3 comes from the constructor; the test never sets it.
    EXPECT_EQ(pocket.GetMachiningType(), 3);
}

TEST(EdgeFeature, ScalesEndPositionsOnlyAndHasNoFaces) {
    CMfgEdgeFeature e;
    EXPECT_EQ(e.GetCategory(), 10);
    const double p1[3] = {1, 2, 3}, p2[3] = {-1, 0, 4}, up[3] = {0, 0, 1};
    e.SetEndPosition1(p1);
    e.SetEndPosition2(p2);
    e.SetSetupDirection1(up);
    e.SetScaleFactor(3.0);
    e.ScaleParameters();
    double q1[3], q2[3], s1[3];
    e.GetEndPosition1(q1);
    e.GetEndPosition2(q2);
    e.GetSetupDirection1(s1);
    // Positions are multiplied, 3 * 3 = 9 and -1 * 3 = -3, but the setup direction is a unit
    // vector and must stay one.
    EXPECT_EQ(q1[2], 9.0);
    EXPECT_EQ(q2[0], -3.0);
    EXPECT_EQ(s1[2], 1.0);
    AQVList<int> faces = Faces({4});
    e.GetFaces(faces);
    // The 4 passed in is still the only entry: GetFaces neither adds to the list nor clears it.
    EXPECT_EQ(faces.GetCount(), 1);
}

}  // namespace

#include "MIL/para/MDL/QVProfileSegment.h"
#include "featuremodel/CMfgFeatureInfo.h"

namespace {

TEST(MillingFeatureInfo, AxisPointsNeedAMillingFeatureAndArraysAreTakenOver) {
    CMfgMillingFeatureInfo none(nullptr);
    QVPosition p(5, 5, 5), t(5, 5, 5);
    // On failure the call returns 0 and leaves the caller's points alone, so p keeps its 5.
    EXPECT_EQ(none.GetProfileAxisPoints(p, t), 0);
    EXPECT_EQ(p.x(), 5.0);
    CMfgEdgeFeature edge;
    CMfgMillingFeatureInfo other(&edge);
    EXPECT_EQ(other.GetProfileAxisPoints(p, t), 0);

    // Without profile sheets both centroids stay where they were: the axis point is the top one.
    CMfgPocketFeature pocket;
    const double axis[3] = {0, 0, 2};
    pocket.SetAxis(axis);
    CMfgMillingFeatureInfo info(&pocket);
    EXPECT_EQ(info.GetProfileAxisPoints(p, t), 1);
    // p came in with z = 5, so the 0 shows that the point was written even without sheets.
    EXPECT_EQ(p.z(), 0.0);

    info.SetFirstArray(2, new int[2]{1, 2});
    // The second array replaces the first. The test deletes neither, because info takes them over.
    info.SetFirstArray(1, new int[1]{7});
    const int* values = nullptr;
    ASSERT_EQ(info.GetFirstArray(&values), 1);
    EXPECT_EQ(values[0], 7);
    AQVList<QVProfileSegment*> lists[2];
    QVProfileSegment s;
    // The segment is a stack object: the lists carry only its address, and ownership does not go
    // with it.
    lists[1].Append(&s);
    info.SetProfileLists(2, lists);
    AQVList<QVProfileSegment*> out;
    EXPECT_EQ(info.GetProfileList(2, out), 1);
    // List numbers start at 1, so 2 is the last of the two lists and 3 is refused. The refused
    // call leaves out empty.
    EXPECT_EQ(info.GetProfileList(3, out), 0);
    EXPECT_EQ(out.GetCount(), 0);
}

}  // namespace

#include "featuremodel/CMfgFeatureContainer.h"

namespace {

TEST(MillingFeatureInContainer, IslandsAreDeletedOnceWhetherListedOrNot) {
    // Declared outside the block, so that it is still there when the container deletes its
    // features at the closing brace.
    int deaths = 0;
    {
        CMfgFeatureContainer c;
        CMfgPocketFeature* pocket = new CountedPocket(&deaths);
        CountedPocket* listed = new CountedPocket(&deaths);
        CountedPocket* unlisted = new CountedPocket(&deaths);
        CMfgPocketFeature* other = new CountedPocket(&deaths);
        CountedPocket* shared = new CountedPocket(&deaths);
        for (CMfgFeature* f : {static_cast<CMfgFeature*>(pocket), static_cast<CMfgFeature*>(listed),
                               static_cast<CMfgFeature*>(unlisted), static_cast<CMfgFeature*>(other),
                               static_cast<CMfgFeature*>(shared)})
            f->SetCategory(1);
        pocket->AddIsland(listed);
        pocket->AddIsland(unlisted);
        other->AddIsland(shared);
        c.AddFeature(pocket);
        c.AddFeature(listed);
        // shared comes before its parent, so the container meets the island first and its parent
        // must not delete it again.
        c.AddFeature(shared);  // listed and owned by its parent as well
        c.AddFeature(other);
        c.RemoveFeature(pocket);
        EXPECT_EQ(deaths, 2);  // the pocket and its unlisted island
        CMfgPtrList all;
        // listed outlives its parent because the container holds it too; shared and other were not
        // affected.
        EXPECT_EQ(c.GetAllFeatures(all), 3);
    }
    // Two deaths from the removal and three from the container make 5; a double deletion of shared
    // would give 6 or crash.
    EXPECT_EQ(deaths, 5);
}

}  // namespace

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVBody.h"
#include "pk/api/pk.h"

namespace {

// A sheet body of the planar end face of a cylinder, and that sheet's single edge.
int MakeDiscSheet(int& edge) {
    const int body = fmtest::MakeCylinder(1.0, 2.0);
    const AQVList<int> faces = fmtest::FacesOf(body);
    int sheet = 0;
    for (int i = 0; i < faces.GetCount() && sheet == 0; ++i) {
        const MILFace face(faces[i]);
        int type = 0, cached = 0;
        face.GetSurfaceType(type, cached);
        // Surface type 0 is the plane, so the curved side is passed over and the loop ends at the
        // first flat face.
        if (type == 0) sheet = face.CreateSheetBody().GetTag();
    }
    AqvLinkList<int> edges;
    QVBody(sheet).GetAllEdges(edges);
    // The 0 stands for a sheet without edges; the caller asserts against it.
    edge = edges.num_entry() > 0 ? edges[0] : 0;
    // The sheet is a body of its own and survives the deletion of the cylinder.
    QVBody(body).DeleteBody();
    return sheet;
}

TEST(MillingFeature, ReversedInterpretationCarriesTheProfileMapsToTheSheetCopy) {
    int edge = 0;
    const int sheet = MakeDiscSheet(edge);
    ASSERT_NE(sheet, 0);
    ASSERT_NE(edge, 0);
    CMfgPocketFeature pocket;
    pocket.SetEndType(3);
    pocket.SetTopProfileSheet(sheet);
    AQVOrderedMap<int, int> map;
    // The map is keyed by an edge of this sheet. The copied sheet has edges with other tags, so
    // the keys must be translated while the value 77 stays.
    map.SetAt(edge, 77);
    pocket.SetTopEdgeFaceMap(map);
    ASSERT_EQ(pocket.CreateReversedInterpretation(), 1);
    CMfgFeature* next = nullptr;
    pocket.GetNextFeature(next);
    CMfgMillingFeature* r = static_cast<CMfgMillingFeature*>(next);
    EXPECT_EQ(r->GetTopProfileSheet(), 0);
    const int copy = r->GetBottomProfileSheet();
    ASSERT_NE(copy, 0);
    // A separate copy lets each feature hold its own sheet.
    EXPECT_NE(copy, sheet);
    AQVOrderedMap<int, int> carried;
    r->GetBottomProfile(carried);
    ASSERT_EQ(carried.GetCount(), 1);
    AqvLinkList<int> copyEdges;
    QVBody(copy).GetAllEdges(copyEdges);
    // With one edge on each sheet there is no doubt which edge the carried entry has to name.
    ASSERT_EQ(copyEdges.num_entry(), 1);
    int value = 0;
    EXPECT_EQ(carried.Lookup(copyEdges[0], value), 1);
    EXPECT_EQ(value, 77);
}

}  // namespace

namespace {

TEST(MillingFeatureInContainer, FilletHeldByThePocketAndTheContainerIsDeletedOnce) {
    CMfgFeatureContainer c;
    CMfgFilletFeature* fillet = Fillet(1.0);
    fillet->SetCategory(9);
    CMfgPocketFeature* pocket = new CMfgPocketFeature;
    pocket->SetCategory(1);
    // The fillet is now listed twice here and once in the container. No count is checked: a second
    // deletion would show as a crash when c is destroyed.
    pocket->SetSideFilletFeatures(List({fillet, fillet}));
    c.AddFeature(fillet);
    c.AddFeature(pocket);
}

}  // namespace

#include "featuremodel/CMfgSweepFeature.h"

namespace {

TEST(SweepFeature, ScalesItsPathEndsOnlyAndOwnsItsSegments) {
    CMfgSweepFeature sweep;
    const double start[3] = {1, 2, 3}, end[3] = {4, 5, 6};
    sweep.SetStartPosition(start);
    sweep.SetEndPosition(end);
    sweep.SetMaxDepth(7.0);
    AQVList<QVProfileSegment*> path;
    path.Append(new QVProfileSegment);
    // A null segment is kept as an entry, so the count below is 3, and cleaning up has to cope
    // with it.
    path.Append(nullptr);
    path.Append(new QVProfileSegment);
    sweep.SetPathSegments(path);
    const int sheet = 0;
    sweep.SetStartProfile(&sheet);
    sweep.SetEndProfile(nullptr);
    sweep.SetScaleFactor(2.0);
    sweep.ScaleParameters();
    double s[3], e[3];
    sweep.GetStartPosition(s);
    sweep.GetEndPosition(e);
    EXPECT_EQ(s[2], 6.0);
    EXPECT_EQ(e[0], 8.0);
    // Unlike for the slot above, the depth is not scaled: only the path ends are, 3 to 6 and 4 to
    // 8.
    EXPECT_EQ(sweep.GetMaxDepth(), 7.0);
    EXPECT_EQ(sweep.GetPathSegments().GetCount(), 3);
    EXPECT_EQ(sweep.GetType(), 28);
}

}  // namespace

TEST(MillingFeature, ObstructionFollowsARayAlongTheEndFaceNormal) {
    // The blind pocket: a wall's outward normal looks at the opposite wall; the floor's looks out
    // through the opening, the bottom's away from the part.
    const topotest::Part part = topotest::MakeBlindPocket();
    // The indices depend on the order in which MakeBlindPocket lists its faces.
    const int floor = part.faces[1], wall = part.faces[2], bottom = part.faces[6];
    struct Case {
        int cef;
        int expected;
    } cases[] = {{wall, 1}, {floor, 0}, {bottom, 0}};
    for (const Case& c : cases) {
        CMfgPocketFeature pocket;
        pocket.SetCEFs(Faces({c.cef}));
        // Both lists are empty, so neither can settle the answer and the ray has to.
        CMfgMillingFeature::UpdateObstruction(&pocket, AQVList<int>(), AQVList<int>(), 0);
        EXPECT_EQ(pocket.GetObstructed(), c.expected) << c.cef;
    }
}
