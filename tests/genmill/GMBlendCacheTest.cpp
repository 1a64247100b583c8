// The generic milling recognizer's chamfer and fillet cache: each face examined once, blends keyed
// by their first face, faces that key none entered with null, and everything released at the end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GMPhaseFixtures.h"
#include "PocketFixtures.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "genmill/GenerMillRecognizer.h"

namespace {

using gmfix::Sorted;
using gmfix::ToList;

// The bool parameter goes straight to MakeFilletedPocket, so each test runs on two builds of the
// pocket; true is the one reported as BSurfaces.
class GMBlendCache : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        part = pockettest::MakeFilletedPocket(GetParam());
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
        // valid body and at least one blend face.
        ASSERT_NE(part.body, 0);
        ASSERT_FALSE(part.blends.empty());
    }
    // The faces keyed to a blend.
    static std::vector<int> Keyed(GenerMillRecognizer& r) {
        std::vector<int> out;
        // GetNextAssoc fills in the pair and advances pos, which ends the loop when it turns null.
        // Entries holding a null blend are skipped, so the result can be shorter than the map's
        // count.
        AQVOrderedMap<int, CflFeature*>::POSITION pos = r.m_faceToCfl.GetStartPosition();
        while (pos) {
            int face = 0;
            CflFeature* blend = nullptr;
            r.m_faceToCfl.GetNextAssoc(pos, face, blend);
            if (blend) out.push_back(face);
        }
        return Sorted(out);
    }
    pockettest::PocketPart part;
};

TEST_P(GMBlendCache, EveryFaceGetsAKeyAndEachBlendIsKeyedByItsFirstFace) {
    GenerMillRecognizer r;
    r.EnsureBlendFeatures(ToList(part.faces));
    // Null entries count too: a face that keys no blend must still be entered, or it could not be
    // told from one not yet examined.
    EXPECT_EQ(r.m_faceToCfl.GetCount(), static_cast<int>(part.faces.size()));
    const std::vector<int> keyed = Keyed(r);
    // With no keyed faces the loops below would pass without checking anything.
    ASSERT_FALSE(keyed.empty());
    for (int face : keyed) {
        CflFeature* blend = nullptr;
        ASSERT_TRUE(r.m_faceToCfl.Lookup(face, blend));
        ASSERT_NE(blend->GetData(), nullptr);
        // A blend covering several faces is found only through the first in its list; keying it by
        // another would fail here.
        EXPECT_EQ(blend->GetData()->GetBlendFaces().FirstOrZero(), face);
        bool isBlendFace = false;
        for (int b : part.blends) isBlendFace = isBlendFace || b == face;
        EXPECT_TRUE(isBlendFace) << face;
    }
    // Walls, floor and top key nothing.
    for (int f : part.walls) EXPECT_EQ(std::count(keyed.begin(), keyed.end(), f), 0);
    EXPECT_EQ(std::count(keyed.begin(), keyed.end(), part.floor), 0);
    EXPECT_EQ(std::count(keyed.begin(), keyed.end(), part.top), 0);

    // The records built afterwards take their blend from the cache.
    r.m_faces = ToList(part.faces);
    for (int face : keyed) {
        const GenerMillFaceInfo* info = r.GetOrBuildFaceInfo(face);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->IsBlend(), 1);
    }
    // The floor has a cache entry, but a null one, so its record must not count as a blend.
    EXPECT_EQ(r.GetOrBuildFaceInfo(part.floor)->IsBlend(), 0);
    // The face records took their blends from the cache, so they are released while those blends
    // still exist.
    r.DeleteFaceInfos();
    r.DeleteBlendFeatures();
    EXPECT_EQ(r.m_faceToCfl.GetCount(), 0);
    EXPECT_EQ(r.m_faceInfos.GetCount(), 0);
}

TEST_P(GMBlendCache, AFaceKnownAlreadyIsNotExaminedAgain) {
    GenerMillRecognizer r;
    // Entered as examined and keying nothing: a second pass must not look at them.
    for (int f : part.blends) r.m_faceToCfl.SetAt(f, nullptr);
    r.EnsureBlendFeatures(ToList(part.blends));
    // Examining these faces again would replace some of the nulls with blends, and Keyed would no
    // longer be empty.
    EXPECT_TRUE(Keyed(r).empty());
    EXPECT_EQ(r.m_faceToCfl.GetCount(), static_cast<int>(part.blends.size()));
}

TEST_P(GMBlendCache, AFaceListedTwiceKeepsTheBlendItKeys) {
    // This recognizer serves only to find a face that keys a blend. The result holds plain face
    // numbers, so it outlives the release of the blends.
    GenerMillRecognizer first;
    first.EnsureBlendFeatures(ToList(part.faces));
    const std::vector<int> keyed = Keyed(first);
    ASSERT_FALSE(keyed.empty());
    first.DeleteBlendFeatures();

    GenerMillRecognizer r;
    AQVList<int> twice;
    twice.Add(keyed[0]);
    // The second entry meets a face already in the map and must not overwrite its blend with null.
    twice.Add(keyed[0]);
    r.EnsureBlendFeatures(twice);
    CflFeature* blend = nullptr;
    // Lookup also succeeds for a face entered with null, so the check on the pointer itself is
    // what proves the blend was kept.
    ASSERT_TRUE(r.m_faceToCfl.Lookup(keyed[0], blend));
    EXPECT_NE(blend, nullptr);
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, GMBlendCache, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             // The returned text becomes the last part of the test name, as in
                             // AnalyticAndBSurface/GMBlendCache.AFaceListedTwiceKeepsTheBlendItKeys/Analytic,
                             // so it must be unique for each value and free of spaces.
                             return std::string(info.param ? "BSurfaces" : "Analytic");
                         });

}  // namespace
