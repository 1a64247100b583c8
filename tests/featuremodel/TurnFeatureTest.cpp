/*
 * Exercises turned features, turn blocks, feature chains and user features without a kernel body,
 * since the face ids are plain integers made up by each test. The checks centre on two things:
 * face lists that come back in order without repeats, and who deletes what when features refer to
 * each other. Ownership is measured by wrapping features in a counting subclass and comparing the
 * tally before and after an owner goes out of scope. That tally must therefore be declared outside
 * the owner's scope.
 */
#include <gtest/gtest.h>

#include <vector>

#include "FeatureModelFixtures.h"
#include "featuremodel/CMfgFeatureContainer.h"
#include "featuremodel/CMfgTurnBlockFeature.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "featuremodel/CMfgUserFeature.h"

namespace {

using fmtest::Faces;
using fmtest::Items;

// Keeps the order given, which the tests rely on for face order and for the first groove found.
// Pointers are stored as void*, so the list itself carries no type and readers must cast back.
CMfgPtrList List(std::initializer_list<void*> items) {
    CMfgPtrList list;
    for (void* p : items) list.AddTail(p);
    return list;
}

// Turn kinds that count their deletions.
template <class Base>
class Counted : public Base {
public:
    // The counter is borrowed and is written during destruction, so it has to outlive the object.
    explicit Counted(int* deaths) : m_deaths(deaths) {}
    ~Counted() override { ++*m_deaths; }

private:
    int* m_deaths;
};

// Own faces 1, 2, 1 give 1, 2; the primary faces add 3, the other faces 4 and the element faces 5,
// because 2 and the second 3 are already present.
TEST(TurnFeature, FacesInListOrderEachOnceAndScalingChangesNothing) {
    CMfgExternalElement e;
    e.SetOwnFaces(Faces({1, 2, 1}));
    e.SetPrimaryFaces(Faces({2, 3}));
    e.SetOtherFaces(Faces({4}));
    e.SetElementFaces(Faces({3, 5}));
    AQVList<int> faces;
    e.GetFaces(faces);
    EXPECT_EQ(Items(faces), (std::vector<int>{1, 2, 3, 4, 5}));

    e.SetTopRadius(5.0);
    const double pos[3] = {1, 2, 3};
    e.SetTopRefPos(pos);
    // A factor of 2 would turn the radius 5 into 10 and the z of 3 into 6 if this feature scaled
    // its parameters.
    e.SetScaleFactor(2.0);
    e.ScaleParameters();
    EXPECT_EQ(e.GetTopRadius(), 5.0);
    double p[3];
    e.GetTopRefPos(p);
    EXPECT_EQ(p[2], 3.0);
}

TEST(TurnFeature, GrooveProfilePathFallsBackToTheFirstGrooveOnlyForType26) {
    CMfgGrooveFeature groove;
    QVProfileSegment* own = new QVProfileSegment;
    TurnSegmentList grooveProfile;
    grooveProfile.Append(own);
    groove.SetProfile(grooveProfile);
    CMfgExternalElement element;

    CMfgGrooveProfileFeature profile;
    // The element comes first on purpose: the lookup has to pass over it to reach the groove. With
    // no path profile set, the result is the groove's own segment pointer, not a copy.
    profile.SetMemberFeatures(List({&element, &groove}));
    TurnSegmentList path;
    profile.GetPathProfile(path);
    ASSERT_EQ(path.GetCount(), 1);
    EXPECT_EQ(path[0], own);

    CMfgUniformGrooveCluster cluster;
    // The member is the same groove with the same profile, so an empty result shows that this kind
    // has no fallback.
    cluster.SetMemberFeatures(List({&groove}));
    TurnSegmentList none;
    cluster.GetPathProfile(none);
    EXPECT_EQ(none.GetCount(), 0);

    // The path profile holds copies: setting it twice frees the first copies, and the caller
    // keeps the segments it passed.
    QVProfileSegment mine;
    TurnSegmentList given;
    given.Append(&mine);
    // The null entry is dropped, which is why one copy comes back from a list of two.
    given.Append(nullptr);
    EXPECT_EQ(profile.SetPathProfile(given), 1);
    EXPECT_EQ(profile.SetPathProfile(given), 1);
    TurnSegmentList copies;
    profile.GetPathProfile(copies);
    ASSERT_EQ(copies.GetCount(), 1);
    EXPECT_NE(copies[0], &mine);

    AQVOrderedMap<QVProfileSegment*, int> segmentFaces;
    segmentFaces.SetAt(&mine, 7);
    segmentFaces.SetAt(nullptr, 8);
    // Null keys are skipped and the second call replaces the first, so one entry remains. Its key
    // is a copy of the segment, hence looking up the original finds nothing.
    profile.SetSegmentFaces(segmentFaces);
    profile.SetSegmentFaces(segmentFaces);
    AQVOrderedMap<QVProfileSegment*, int> back;
    profile.GetSegmentFaces(back);
    EXPECT_EQ(back.GetCount(), 1);
    EXPECT_EQ(back.Contains(&mine), 0);
}

TEST(TurnFeature, MemberListsForgetDeletedMembers) {
    CMfgExternalEndProfileFeature end;
    CMfgExternalElement* element = new CMfgExternalElement;
    end.SetMemberFeatures(List({element}));
    // Deleting a member elsewhere must take it out of the list, or the profile would be left with
    // a dangling pointer.
    delete element;
    CMfgPtrList members;
    EXPECT_EQ(end.GetMemberFeatures(members), 0);
}

TEST(TurnFeature, UserTurnProfileNamesAndVertices) {
    CMfgUserTurnProfileFeature u;
    const char* names[] = {"A", "BC"};
    u.SetNameCount(2);
    u.SetNames(names);
    // The count tells the next SetNames how many entries to read; it does not clear or hide the
    // names already held, so indices 0 and 1 still answer afterwards and 2 gives null.
    u.SetNameCount(0);
    const char* others[] = {"X"};
    u.SetNames(others);  // a count of 0 keeps the names held
    EXPECT_STREQ(u.GetName(1), "BC");
    u.SetNames(nullptr);
    EXPECT_STREQ(u.GetName(0), "A");
    EXPECT_EQ(u.GetName(2), nullptr);

    double** vertices = new double*[2];
    vertices[0] = new double[3]{1, 2, 3};
    vertices[1] = new double[3]{4, 5, 6};
    // The array carries no length of its own, so the count is set before it.
    u.SetVertexCount(2);
    u.SetVertices(vertices);
    EXPECT_EQ(u.GetVertices()[1][2], 6.0);
}

TEST(TurnBlock, OwnsOnlyEndAndGrooveProfilesAndUnlinksThem) {
    int deaths = 0;
    auto* element = new Counted<CMfgExternalElement>(&deaths);
    auto* end = new Counted<CMfgExternalEndProfileFeature>(&deaths);
    element->SetOwnFaces(Faces({1, 2}));
    end->SetOwnFaces(Faces({2, 3}));
    CMfgExternalElement parent;
    parent.AddChildFeature(end);
    // The link is made in both directions, so deleting the end profile must also remove it from
    // the parent's children. The parent is declared before the block and outlives it.
    end->AddParentFeature(&parent, 1);
    {
        CMfgTurnBlockFeature block;
        EXPECT_EQ(block.GetType(), 29);
        EXPECT_EQ(block.GetCategory(), 5);
        block.SetMemberFeatures(List({element, end}));
        AQVList<int> faces;
        block.GetFaces(faces);
        EXPECT_EQ(Items(faces), (std::vector<int>{1, 2, 3}));

        // A second set: the first set's end profile goes, the element stays.
        auto* groove = new Counted<CMfgGrooveProfileFeature>(&deaths);
        groove->SetOwnFaces(Faces({9}));
        block.SetMemberFeatures(List({element, groove}));
        EXPECT_EQ(deaths, 1);
        CMfgPtrList children;
        EXPECT_EQ(parent.GetChildFeatures(children), 0);
        AQVList<int> second;
        block.GetFaces(second);
        EXPECT_EQ(Items(second), (std::vector<int>{1, 2, 9}));
    }
    // The first end profile made it 1 and the groove profile, deleted with the block, makes it 2.
    // The element is left for the test to delete.
    EXPECT_EQ(deaths, 2);
    delete element;
    EXPECT_EQ(deaths, 3);
}

TEST(TurnBlock, ContainerAndBlockDeleteSharedProfilesOnce) {
    int deaths = 0;
    {
        CMfgFeatureContainer container;
        // A block whose members are an element, an end profile without members of its own and an
        // end profile holding a groove profile of two grooves and an element.
        auto* element = new Counted<CMfgExternalElement>(&deaths);
        auto* emptyEnd = new Counted<CMfgExternalEndProfileFeature>(&deaths);
        auto* fullEnd = new Counted<CMfgInternalEndProfileFeature>(&deaths);
        auto* grooves = new Counted<CMfgGrooveProfileFeature>(&deaths);
        auto* g1 = new Counted<CMfgGrooveFeature>(&deaths);
        auto* g2 = new Counted<CMfgGrooveFeature>(&deaths);
        auto* inner = new Counted<CMfgInternalElement>(&deaths);
        // Profiles are nested from the inside out: grooves into the groove profile, that into the
        // full end profile, and that into the block.
        grooves->SetMemberFeatures(List({g1, g2}));
        fullEnd->SetMemberFeatures(List({grooves, inner}));
        auto* block = new Counted<CMfgTurnBlockFeature>(&deaths);
        block->SetMemberFeatures(List({element, emptyEnd, fullEnd}));
        container.AddFeature(block);
        CMfgPtrList turned;
        // A profile with members is replaced by those members, at every depth here, while one
        // without members is listed itself. The empty end profile is thus both a turned member and
        // owned by the block, the case where a double deletion could happen.
        EXPECT_EQ(container.GetTurnedMembers(turned), 5);  // element, empty end, g1, g2, inner
        EXPECT_TRUE(turned.Find(emptyEnd));
        EXPECT_FALSE(turned.Find(fullEnd));
        EXPECT_FALSE(turned.Find(grooves));
    }
    // Block, element, both end profiles, the groove profile, two grooves and the inner element:
    // each deleted exactly once (a second deletion would count again or fault).
    EXPECT_EQ(deaths, 8);
}

TEST(FeatureChain, OwnsItsMembersOnceAndReportsSharedFacesOnce) {
    int deaths = 0;
    auto* a = new Counted<CMfgExternalElement>(&deaths);
    auto* b = new Counted<CMfgExternalElement>(&deaths);
    a->SetOwnFaces(Faces({1, 2}));
    b->SetOwnFaces(Faces({2, 3}));
    {
        CMfgFeatureChain chain;
        chain.AddFeature(a);
        chain.AddFeature(b);
        // The repeated feature and the null are ignored, so four calls leave two members. Keeping
        // the repeat would delete the same feature twice when the chain goes.
        chain.AddFeature(a);
        chain.AddFeature(nullptr);
        CMfgPtrList members;
        EXPECT_EQ(chain.GetFeatures(members), 2);
        AQVList<int> faces;
        chain.GetFaces(faces);
        EXPECT_EQ(Items(faces), (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(chain.GetType(), 47);
    }
    EXPECT_EQ(deaths, 2);
}

TEST(UserFeature, NameCopyAndInverseCorrespondence) {
    CMfgUserFeature unnamed(nullptr);
    EXPECT_EQ(unnamed.GetTemplateName(), nullptr);
    char text[] = "Slot";
    CMfgUserFeature named(text);
    // Changing the caller's buffer after construction shows that the name was copied.
    text[0] = 'X';
    EXPECT_STREQ(named.GetTemplateName(), "Slot");
    named.SetFrame(new CMfgFeatureFrame);
    ASSERT_NE(named.GetFrame(), nullptr);
    EXPECT_EQ(named.GetFrame()->IsAbsoluteSet(), 0);
    EXPECT_EQ(named.GetFrame()->IsRelativeSet(), 0);

    AQVOrderedMap<int, int> forward;
    forward.SetAt(7, 9);
    // The pair 7 to 9 is returned as 9 to 7. It is merged into the caller's map: 4 to 4 stays, and
    // the old value 1 under key 9 is overwritten without moving the key from second place.
    named.SetFaceCorrespondence(forward);
    AQVOrderedMap<int, int> inverse;
    inverse.SetAt(4, 4);
    inverse.SetAt(9, 1);
    named.GetInverseFaceCorrespondence(inverse);
    ASSERT_EQ(inverse.GetCount(), 2);
    AQVOrderedMap<int, int>::POSITION pos = inverse.GetStartPosition();
    int key = 0, value = 0;
    inverse.GetNextAssoc(pos, key, value);
    EXPECT_EQ(key, 4);
    inverse.GetNextAssoc(pos, key, value);
    EXPECT_EQ(key, 9);
    EXPECT_EQ(value, 7);

    named.SetFeatureFaces(Faces({5, 6}));
    // The list starts with 6, so 5 is appended after it and 6 is not added again.
    AQVList<int> faces = Faces({6});
    named.GetFaces(faces);
    EXPECT_EQ(Items(faces), (std::vector<int>{6, 5}));
}

}  // namespace
