// Blend features of milling features made from chamfer and fillet results, and the removal of
// blends that lie within a face set.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../MIL/para/MDL/MilFixtures.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CflRecords.h"
#include "ParameterizerFixtures.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"

namespace {

// A fillet result on the blend face with the faces of its two sides.
CflFeature* FilletResult(int blend, std::vector<int> one, std::vector<int> two, bool withData = true) {
    // With withData false the result has a null data pointer but still carries its blend geometry,
    // which stands for an incomplete result.
    CflFeatureData* data = nullptr;
    if (withData) {
        data = new CflFeatureData;
        data->GetBlendFaces().Append(blend);
        for (int f : one) data->GetSide1Faces().Append(f);
        for (int f : two) data->GetSide2Faces().Append(f);
    }
    return new CflFeature(1, 1, data, paramtest::MakeBlendGeom(1, 1, {2.0, 0.0}));
}

AQVList<int> IntList(std::vector<int> items) {
    AQVList<int> list;
    for (int i : items) list.Append(i);
    return list;
}

}  // namespace

TEST(BlendFeatures, OneFilletFeaturePerCompleteResult) {
    std::unique_ptr<CflFeature> full(FilletResult(7, {1}, {2})), bare(FilletResult(8, {1}, {2}, false));
    AQVList<CflFeature*> results;
    // The null entry comes first, so a loop that ended at it would miss the complete result behind
    // it.
    results.Append(nullptr);
    results.Append(full.get());
    results.Append(bare.get());
    CMfgPtrList made;
    // The expected return is 3, the length of the list with its null entry, while made receives
    // one feature, from the result that has data.
    EXPECT_EQ(CMfgMillingFeatureParameterizer().CreateBlendFeatures(results, made), 3);
    ASSERT_EQ(made.GetCount(), 1);
    // The unique_ptr deletes the feature when the test ends. A static_cast checks nothing at run
    // time, so the casts rely on the element being a fillet feature.
    std::unique_ptr<CMfgFilletFeature> fillet(static_cast<CMfgFilletFeature*>(static_cast<CMfgFeature*>(made.ElementAt(0))));
    EXPECT_EQ(fillet->GetType(), 9);
    // The feature has to hold an object other than the one passed in, because full deletes its own
    // at the end of the test.
    EXPECT_NE(fillet->GetCflFeature(), full.get());
    AQVList<int> faces, one, two;
    fillet->GetBlendFaces(faces);
    fillet->GetSideOneFaces(one);
    fillet->GetSideTwoFaces(two);
    EXPECT_EQ(faces[0], 7);
    EXPECT_EQ(one[0], 1);
    EXPECT_EQ(two[0], 2);
    EXPECT_EQ(fillet->GetKind(), 1);
    EXPECT_EQ(full->GetData()->GetBlendFaces().GetCount(), 1);
}

TEST(BlendFeatures, EnclosedBlendsLeaveTheLists) {
    miltest::StartKernel();
    const miltest::Prism split = miltest::MakeSplitBlock();
    // In the third case left is missing from the faces but right is there, so left counts as
    // enclosed once sameSurface is 1.
    const int left = split.sides[0], right = split.sides[1], far = split.sides[3];
    struct Case {
        const char* what;
        std::vector<int> one, two, faces;
        int sameSurface;
        bool removed;
    } cases[] = {
        {"both sides in the faces", {left}, {far}, {left, far}, 0, true},
        {"a side outside the faces stays", {left}, {far}, {right, far}, 0, false},
        {"unless it lies on the surface of one of them", {left}, {far}, {right, far}, 1, true},
        {"empty sides never count as enclosed", {}, {}, {left, far}, 1, false},
    };
    CMfgMillingFeatureParameterizer p;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<CflFeature> r(FilletResult(50, c.one, c.two));
        AQVList<CflFeature*> results, kept;
        // Both lists hold the pointer that r owns, so taking it out of kept must leave the object
        // alive.
        results.Append(r.get());
        kept.Append(r.get());
        AQVList<int> blends = IntList({50});
        p.RemoveEnclosedBlends(results, IntList(c.faces), kept, blends, c.sameSurface);
        EXPECT_EQ(blends.GetCount(), c.removed ? 0 : 1);
        EXPECT_EQ(kept.GetCount(), c.removed ? 0 : 1);
    }

    // Two enclosed blends one after the other both go.
    std::unique_ptr<CflFeature> a(FilletResult(60, {left}, {far})), b(FilletResult(61, {far}, {left}));
    AQVList<CflFeature*> results, kept;
    results.Append(a.get());
    results.Append(b.get());
    kept = results;
    // 60 and 61 are neighbours, which catches a loop that skips an entry after removing one. 62
    // belongs to no result and therefore stays.
    AQVList<int> blends = IntList({60, 61, 62});
    p.RemoveEnclosedBlends(results, IntList({left, far}), kept, blends, 0);
    ASSERT_EQ(blends.GetCount(), 1);
    EXPECT_EQ(blends[0], 62);
    EXPECT_EQ(kept.GetCount(), 0);
}
