// Pattern features sharing their members, and outline shapes copied by kind.
#include <gtest/gtest.h>

#include <memory>

#include "FeatureModelFixtures.h"
#include "featuremodel/CMfgPatternFeature.h"
#include "featuremodel/CMfgShape.h"

namespace {

// A member that reports its own deletion.
class Member : public CMfgFeature {
public:
    explicit Member(int* deletions) : m_deletions(deletions) {}
    // Runs for a delete through the base class too, so deletions made by a pattern are counted.
    ~Member() override { ++*m_deletions; }
    int GetType() override { return 14; }
    void GetFaces(AQVList<int>&) override {}

private:
    int* m_deletions;
};

using fmtest::Faces;

}  // namespace

TEST(PatternFeatureTest, MembersLiveAsLongAsOnePatternHoldsThem) {
    int deletions = 0;
    auto* shared = new Member(&deletions);
    auto* own = new Member(&deletions);
    CMfgPtrList first;
    first.AddTail(shared);
    first.AddTail(nullptr);
    first.AddTail(own);
    CMfgPtrList second;
    // shared is now in both lists, own only in the first; that difference decides who dies with
    // the linear pattern.
    second.AddTail(shared);

    const double axis[3] = {0, 0, 1};
    // The face list repeats 5 and 6 on purpose: the pattern has to drop the repeats when it hands
    // its faces out.
    auto* linear = new CMfgLinearPatternFeature(shared, first, Faces({5, 6, 5, 7, 6}), 12.5, axis);
    const double centre[3] = {1, 2, 3};
    auto* circular = new CMfgCircularPatternFeature(shared, second, Faces({5}), centre, 4.0, 0.5, axis);
    EXPECT_EQ(linear->GetCategory(), 7);
    // The null entry counts as a member, so the number is 3 with two real ones.
    EXPECT_EQ(linear->GetMemberCount(), 3);
    AQVList<int> faces;
    faces.Add(7);
    linear->GetFaces(faces);
    ASSERT_EQ(faces.GetCount(), 3);  // 7 already there; 5 and 6 once
    EXPECT_EQ(faces[1], 5);
    EXPECT_EQ(faces[2], 6);

    delete linear;
    EXPECT_EQ(deletions, 1);  // only the member no other pattern holds
    delete circular;
    // The circular pattern was the last holder of shared, so the member goes with it and the test
    // deletes nothing itself.
    EXPECT_EQ(deletions, 2);
}

TEST(PatternFeatureTest, ResetPatternDeletesNoMember) {
    int deletions = 0;
    auto* member = new Member(&deletions);
    CMfgPtrList members;
    members.AddTail(member);
    const double pitches[2] = {3, 4};
    const double axes[2][3] = {{1, 0, 0}, {0, 1, 0}};
    auto* grid = new CMfgRectangularPatternFeature(member, members, Faces({1, 2}), pitches, axes, 2, 3);
    double dir[3] = {9, 9, 9};
    // A grid has two axes and no single direction: the call returns 0 and leaves the caller's
    // array at 9.
    EXPECT_EQ(grid->GetDirection(dir), 0);
    EXPECT_EQ(dir[0], 9);
    grid->SetScaleFactor(2.0);
    grid->ScaleParameters();
    double p1 = 0, p2 = 0;
    grid->GetPitches(p1, p2);
    // Both pitches are lengths and double, 3 to 6 and 4 to 8.
    EXPECT_EQ(p1, 6);
    EXPECT_EQ(p2, 8);

    // Reset drops members and faces without deleting them, so from here on the member belongs to
    // the test again.
    grid->Reset();
    EXPECT_EQ(grid->IsValid(), 0);
    EXPECT_EQ(grid->GetMemberCount(), 0);
    AQVList<int> faces;
    grid->GetFaces(faces);
    EXPECT_EQ(faces.GetCount(), 0);
    delete grid;
    EXPECT_EQ(deletions, 0);
    // Deleting the emptied pattern took it out of the member's pattern list all the same.
    CMfgPtrList patterns;
    // A pattern left in this list would be a dangling pointer for the member's destructor, which
    // runs next.
    EXPECT_EQ(member->GetPatternFeatures(patterns), 0);
    delete member;
    EXPECT_EQ(deletions, 1);
}

TEST(ShapeTest, CopiesByKindKeepEveryField) {
    const CMfgShape unknown;
    EXPECT_EQ(unknown.GetKind(), 0);
    // Kind 0 has no copy, and neither has a null pointer; both give null, so callers must check
    // the result.
    EXPECT_EQ(CopyShape(&unknown), nullptr);
    EXPECT_EQ(CopyShape(nullptr), nullptr);

    const CMfgUShape u(10, 20, 0.1, 0.2, 1, 2, 3, 4);
    std::unique_ptr<CMfgShape> uCopy(CopyShape(&u));
    // The kind is asserted before the cast, because a static_cast to the wrong shape would read
    // foreign memory.
    ASSERT_EQ(uCopy->GetKind(), 5);
    const auto* uc = static_cast<CMfgUShape*>(uCopy.get());
    EXPECT_EQ(uc->GetAngle1(), 0.1);
    EXPECT_EQ(uc->GetAngle2(), 0.2);
    EXPECT_EQ(uc->GetRadius4(), 4);

    const double direction[3] = {0, 1, 0};
    const double centroid[3] = {5, 6, 7};
    const CMfgObroundShape obround(30, 10, 5, direction, centroid);
    std::unique_ptr<CMfgShape> oCopy(CopyShape(&obround));
    ASSERT_EQ(oCopy->GetKind(), 3);
    double d[3], c[3];
    static_cast<CMfgObroundShape*>(oCopy.get())->GetLengthDirection(d);
    static_cast<CMfgObroundShape*>(oCopy.get())->GetCentroid(c);
    EXPECT_EQ(d[1], 1);
    EXPECT_EQ(c[2], 7);

    // The arguments count from 1 to 13, so each getter must return the position of its argument:
    // 13 for the last radius and 5 for the offset. Two fields mixed up in the copy would show at
    // once.
    const CMfgTeeShape tee(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13);
    std::unique_ptr<CMfgShape> tCopy(CopyShape(&tee));
    EXPECT_EQ(static_cast<CMfgTeeShape*>(tCopy.get())->GetRadius8(), 13);
    EXPECT_EQ(static_cast<CMfgTeeShape*>(tCopy.get())->GetOffset(), 5);

    const CMfgRectangleShape rect(4, 3, 0.5, 1, 2, 3, 4);
    const CMfgCircleShape circle(2.5);
    const CMfgIrregularShape irregular(9, 8, 0.2, 0.0);
    const CMfgShape* shapes[] = {&rect, &circle, &irregular};
    const char* texts[] = {"RECTANGLE", "CIRCLE", "IRREGULAR"};
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<CMfgShape> copy(CopyShape(shapes[i]));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetKind(), shapes[i]->GetKind());
        // The text is looked up from the kind of the copy, so a wrong kind fails here as well.
        EXPECT_STREQ(GetShapeKindText(copy->GetKind()), texts[i]);
    }
    EXPECT_STREQ(GetShapeKindText(42), "UNKNOWN");
}

#include "featuremodel/CMfgGenericMillingFeature.h"

TEST(GenericMillingFeatureTest, TypeFollowsTheGenericKindAndListsAreCopied) {
    struct Case {
        // The type depends on both class and kind: kind 2 gives 53, 54 and 51. Kind 3 exists for
        // pockets only, and kinds outside the table, such as 0 and 4, give type 0.
        int kind, boss, slot, pocket;
    } cases[] = {{0, 0, 0, 0}, {1, 48, 49, 50}, {2, 53, 54, 51}, {3, 0, 0, 52}, {4, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        CMfgGenericBossFeature boss;
        CMfgGenericSlotFeature slot;
        CMfgGenericPocketFeature pocket;
        boss.SetGenericKind(c.kind);
        slot.SetGenericKind(c.kind);
        pocket.SetGenericKind(c.kind);
        EXPECT_EQ(boss.GetType(), c.boss);
        EXPECT_EQ(slot.GetType(), c.slot);
        EXPECT_EQ(pocket.GetType(), c.pocket);
    }
    CMfgGenericMillingFeature plain;
    // The base class has a type of its own without any kind being set.
    EXPECT_EQ(plain.GetType(), 46);

    AQVList<int> given;
    given.Add(3);
    given.Add(4);
    plain.SetCSFs(given);
    given.Add(5);  // the feature holds its own copy
    AQVList<int> faces;
    faces.Add(9);
    plain.GetFaces(faces);
    // The 9 was there already, then come 3 and 4. The 5 added after SetCSFs is missing.
    ASSERT_EQ(faces.GetCount(), 3);
    EXPECT_EQ(faces[0], 9);
    EXPECT_EQ(faces[2], 4);
    // Setting an empty list replaces the old faces, it does not add to them.
    plain.SetCSFs(AQVList<int>());
    AQVList<int> none;
    plain.GetFaces(none);
    EXPECT_EQ(none.GetCount(), 0);
}
