/*
 * Runs template creation, recognition, feature placement and clue sets against a block whose faces
 * are picked out by normal direction. A test turns a face selection into a template, hands a list
 * of templates to a recognition run and inspects the features that come back, placing them in some
 * cases. What a test puts into the fixture's lists is released at teardown, features before
 * templates and the library last. The final two tests work without the fixture and cover starting
 * and ending the library and the id map.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "KernelFixtures.h"
#include "ProcessFixtures.h"
#include "udf/UdfAttribute.h"
#include "udf/UdfClueSetList.h"
#include "MIL/para/MDL/MDLAttribDef.h"
#include "udf/UdfPartLink.h"
#include "udf/UdfFeature.h"
#include "udf/UdfLibrary.h"
#include "udf/UdfTemplate.h"

using processtest::Faces;
using processtest::FaceWithNormal;
using processtest::Items;
using processtest::List;

namespace {

// The entry's name may be null, and building a std::string from a null pointer is undefined
// behaviour, so null becomes the empty string.
std::string EntryName(const QVOutcome& outcome) {
    const char* name = outcome.GetEntry().name;
    return name ? name : "";
}

// Every feature has its own faces: no face is a feature face of two features, and all together
// hold the given number of faces.
void ExpectDisjointFeatureFaces(const UdfFeatureList& features, int total) {
    // The faces of all features go into one list. Once it is sorted, equal tags lie side by side,
    // so adjacent_find reaching the end means no face occurs twice. Three features of two faces
    // each give the six entries expected on a cube.
    std::vector<int> all;
    for (int i = 0; i < features.GetCount(); ++i) {
        AQVList<int> faces;
        features[i]->GetFeatureFaces(faces);
        for (int j = 0; j < faces.GetCount(); ++j) all.push_back(faces[j]);
    }
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
    EXPECT_EQ(static_cast<int>(all.size()), total);
}

// Gives each test its own block and a freshly started library. Teardown also runs when an ASSERT
// leaves a test early, so anything already put into the lists is still released.
class UdfTemplates : public ::testing::Test {
protected:
    void SetUp() override {
        body = processtest::MakeBlock();
        // A start is refused while the library is running, so a run left over from elsewhere is
        // ended first.
        udf_terminate();
        ASSERT_TRUE(udf_initialize().IsOk());
        top = FaceWithNormal(body, 0, 0, 1);
        bottom = FaceWithNormal(body, 0, 0, -1);
        // The order is +x, +y, -x, -y: sides[0] and sides[2] are opposite each other, while
        // sides[0] and sides[1] share an edge. The tests rely on this when they choose connected
        // or separate faces.
        sides = {FaceWithNormal(body, 1, 0, 0), FaceWithNormal(body, 0, 1, 0), FaceWithNormal(body, -1, 0, 0),
                 FaceWithNormal(body, 0, -1, 0)};
        // Tag 0 is the kernel's null entity, here meaning that no face had the wanted normal.
        ASSERT_NE(top, 0);
        ASSERT_NE(bottom, 0);
    }
    void TearDown() override {
        // Features are made from templates, so they are deleted before them. The library is ended
        // after everything made through it is gone.
        UdfFeatureList leftover(features);
        udf_delete_features(leftover);
        udf_delete_templates(templates);
        for (int b : bodies) QVBody(b).DeleteBody();
        QVBody(body).DeleteBody();
        udf_terminate();
    }

    // A template made on the block from the faces; null when creation fails.
    UdfFacesetTemplate* Make(const AQVList<int>& faces, const char* name = "T", int sameSize = 0, int orient = 0) {
        UdfFacesetTemplateOptions options;
        options.SetSameSize(sameSize);
        options.SetComputeOrientation(orient);
        UdfFacesetTemplateData selection(body, faces, name, &options, nullptr);
        // The marks on the faces are what lets a later recognition tell the seed, the instance on
        // the template's own faces, from other instances.
        selection.SetMarkFaces(1);
        UdfFacesetTemplate* made = nullptr;
        if (!udf_create_template(&selection, &made).IsOk()) return nullptr;
        // From here the fixture's list owns the template. Callers may put the pointer into further
        // lists but must not delete it.
        templates.Append(made);
        return made;
    }

    int body = 0;
    int top = 0, bottom = 0;
    std::vector<int> sides;
    // Extra bodies made by a test. The block does not belong here, because teardown deletes it
    // separately.
    std::vector<int> bodies;
    // Make adds its templates itself; a test that calls udf_create_template or reads a file has to
    // append the result by hand.
    UdfTemplateList templates;
    UdfFeatureList features;
};

TEST_F(UdfTemplates, CreationReportsEmptyAndDisconnectedSelections) {
    struct Case {
        const char* what;
        int selectionBody;
        std::vector<int> faces;
        const char* entry;  // "" for success
    };
    // A selection must hold faces that form one connected patch. The two opposite sides fail alone
    // but pass with the top, which shares an edge with both. A missing body has an entry of its
    // own, different from the one for empty or disconnected faces.
    const std::vector<Case> cases = {
        {"no faces", body, {}, "UDF_ERROR_invalid_part"},
        {"top and bottom do not touch", body, {top, bottom}, "UDF_ERROR_invalid_part"},
        {"opposite sides joined through the top", body, {sides[0], sides[2], top},
         ""},
        {"two opposite sides alone", body, {sides[0], sides[2]}, "UDF_ERROR_invalid_part"},
        {"no body to build on", 0, {top, sides[0]}, "UDF_ERROR_cannot_create_template"},
        {"top and a side", body, {top, sides[0]}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AQVList<int> faces;
        for (int f : c.faces) faces.Append(f);
        UdfFacesetTemplateData selection(c.selectionBody, faces, "T", nullptr, nullptr);
        UdfFacesetTemplate* made = nullptr;
        const QVOutcome outcome = udf_create_template(&selection, &made);
        if (*c.entry) {
            EXPECT_EQ(EntryName(outcome), c.entry);
            // Dividing by 100 drops the last two digits, which tell the entries apart, and leaves
            // the category id plus one. Both kinds of failure in the table must therefore give the
            // same quotient.
            EXPECT_EQ(outcome.GetCode() / 100, UDF_ERROR_CATEGORY.GetId() + 1);
            EXPECT_EQ(made, nullptr);
        } else {
            EXPECT_TRUE(outcome.IsOk());
            ASSERT_NE(made, nullptr);
            templates.Append(made);
        }
    }
}

// Checks both directions of the match: which faces the seed found on the copy, and how the
// template's ids lead to them.
TEST_F(UdfTemplates, TheSeedIsFoundOnThePartAndOnACopyOfIt) {
    UdfFacesetTemplate* t = Make(List({top, sides[0]}), "Step", 0, 0);
    ASSERT_NE(t, nullptr);
    // The copy has to be taken after Make, because the marks on the template's faces travel with
    // it and let a seed be found on a body the template was not made from.
    const int copy = QVBody(body).Copy().GetTag();
    bodies.push_back(copy);
    // The test depends on Faces listing a body and its copy in the same order, so that one index
    // names corresponding faces in both.
    const std::vector<int> own = Faces(body), copied = Faces(copy);

    ASSERT_TRUE(udf_recognize_templates(copy, templates, features).IsOk());
    // The seed first, then the cube's other pairs of adjacent faces, each face in one feature.
    ASSERT_EQ(features.GetCount(), 3);
    ExpectDisjointFeatureFaces(features, 6);
    UdfFacesetFeature* seed = features[0];
    EXPECT_EQ(seed->IsSeedFeature(), 1);
    // The seed counts as same sized although the template was made with same size 0.
    EXPECT_EQ(seed->IsSameSized(), 1);
    EXPECT_STREQ(seed->GetFeatureName(), "Step");
    AQVList<int> found;
    seed->GetFeatureFaces(found);
    // The copy's faces at the positions of the template's faces.
    for (int i = 0; i < found.GetCount(); ++i) {
        // A face missing from the copy gives the index one past the end, 6 for a cube, and the
        // bound below rejects it before own is indexed.
        const auto at = std::find(copied.begin(), copied.end(), found[i]) - copied.begin();
        ASSERT_LT(at, static_cast<long>(own.size()));
        EXPECT_TRUE(at >= 0 && (own[static_cast<size_t>(at)] == top || own[static_cast<size_t>(at)] == sides[0]));
    }
    // The entity map pairs each template id with the copy's face.
    UdfEntityIdMap* map = seed->GetEntityMap();
    ASSERT_NE(map, nullptr);
    // Ids link the two bodies: this map turns a face of the block into an id, and the seed's map
    // turns that id into a face of the copy. For i = 0, the id of own[0] must lead to copied[0].
    UdfEntityIdMap* part = t->GetFacesetData()->GetIdMap(2);
    int faceIds = 0;
    for (size_t i = 0; i < own.size(); ++i) {
        const UdfEntityIdMap::Id id = part->GetId(own[i]);
        // Id 0 means that the map holds no id for the tag.
        if (id == 0) continue;
        ++faceIds;
        EXPECT_EQ(map->GetTag(id), copied[i]);
    }
    // All six faces of the block have ids, not just the two that were selected.
    EXPECT_EQ(faceIds, 6);

    // The template has met its seed: on the part itself the instance is found again, not as seed.
    UdfFeatureList again;
    udf_recognize_templates(body, templates, again);
    ASSERT_EQ(again.GetCount(), 3);
    for (int i = 0; i < again.GetCount(); ++i) {
        EXPECT_EQ(again[i]->IsSeedFeature(), 0);
        EXPECT_EQ(again[i]->IsSameSized(), 0);
    }
    for (int i = 1; i < features.GetCount(); ++i) EXPECT_EQ(features[i]->IsSeedFeature(), 0);
    // This list is local and teardown does not know it. Deleting the features also has to empty
    // the list, so that no dangling pointers stay in it.
    udf_delete_features(again);
    EXPECT_EQ(again.GetCount(), 0);
}

// The order of the templates in the list decides which of them gets the faces when several fit.
TEST_F(UdfTemplates, RecognitionFindsNothingElsewhereAndEarlierTemplatesWin) {
    UdfTemplateList run;
    run.Append(Make(List({top, sides[0]}), "First"));
    // A null entry in the middle must be passed over without stopping the templates after it.
    run.Append(nullptr);
    run.Append(Make(List({top, sides[0]}), "Second"));
    run.Append(Make(List({bottom, sides[1]}), "Third"));
    const int cylinder = processtest::MakeCylinder();
    bodies.push_back(cylinder);
    // The planar caps of a cylinder meet the curved wall and not each other, so no two planar
    // faces share an edge as the template's faces do.
    udf_recognize_templates(cylinder, run, features);
    EXPECT_EQ(features.GetCount(), 0);

    // Every pair of adjacent cube faces is an instance of each template: the first template takes
    // all six faces and leaves none to the others. Its own faces were marked again by the later
    // templates, so none of its features is its seed.
    udf_recognize_templates(body, run, features);
    ASSERT_EQ(features.GetCount(), 3);
    for (int i = 0; i < features.GetCount(); ++i) {
        EXPECT_STREQ(features[i]->GetFeatureName(), "First");
        EXPECT_EQ(features[i]->IsSeedFeature(), 0);
    }
    ExpectDisjointFeatureFaces(features, 6);
}

TEST_F(UdfTemplates, LocalRecognitionNeedsEveryTemplateFaceSelected) {
    Make(List({top, sides[0]}));
    udf_recognize_templates_local(body, List({top}), templates, features);
    EXPECT_EQ(features.GetCount(), 0);
    udf_recognize_templates_local(body, List({}), templates, features);
    EXPECT_EQ(features.GetCount(), 0);
    // The side touches both the top and the bottom, so two pairs would fit. Both need the side,
    // and a face goes into one feature, which leaves one instance.
    udf_recognize_templates_local(body, List({sides[0], top, bottom}), templates, features);
    EXPECT_EQ(features.GetCount(), 1);
}

TEST_F(UdfTemplates, OnlyOrientedSameSizeTemplatesGiveTheirFeaturesAPlacement) {
    struct Case {
        int sameSize, orient, placed;
    };
    // A placement needs both options. Dropping either one must leave all three features without
    // it, the seed included.
    for (const Case c : {Case{1, 1, 1}, Case{0, 1, 0}, Case{1, 0, 0}}) {
        SCOPED_TRACE(testing::Message() << "same size " << c.sameSize << ", orientation " << c.orient);
        // A list of its own keeps each round to its own template, while the fixture's list gathers
        // the templates of all rounds for deletion.
        UdfTemplateList one;
        one.Append(Make(List({top, sides[0]}), "T", c.sameSize, c.orient));
        UdfFeatureList found;
        udf_recognize_templates(body, one, found);
        ASSERT_EQ(found.GetCount(), 3);
        udf_compute_feature_orientations(found);
        for (int i = 1; i < found.GetCount(); ++i) EXPECT_EQ(found[i]->GetPlacement() != nullptr, c.placed == 1);
        // The seed's placement is the identity.
        UdfFeaturePlacement* placement = found[0]->GetPlacement();
        ASSERT_EQ(found[0]->IsSeedFeature(), 1);
        EXPECT_EQ(placement != nullptr, c.placed == 1);
        if (placement) {
            double r[9], t[3];
            ASSERT_EQ(placement->GetRotation(r), 1);
            ASSERT_EQ(placement->GetTranslation(t), 1);
            // The comparison is exact, without a tolerance, so a placement worked out from
            // geometry with rounding errors would not pass.
            EXPECT_EQ(std::vector<double>(r, r + 9), (std::vector<double>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
            EXPECT_EQ(std::vector<double>(t, t + 3), (std::vector<double>{0, 0, 0}));
        }
        // Found is local to the round, so its features are deleted here. The placement pointer
        // must not be used after this.
        udf_delete_features(found);
    }
}

TEST_F(UdfTemplates, TheClueSetListBuildsOneSetPerTemplateNameAndOnlyWhenAsked) {
    UdfFacesetTemplate* slot = Make(List({top, sides[0]}), "Slot", 1, 1);
    // A different pair of faces under a name that differs in case alone, so a shared set can come
    // from nothing but the name.
    UdfFacesetTemplate* upper = Make(List({bottom, sides[2]}), "SLOT", 1, 1);
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(upper, nullptr);
    UdfTemplateList one;
    one.Append(slot);
    udf_recognize_templates(body, one, features);
    ASSERT_EQ(features.GetCount(), 3);
    ASSERT_EQ(features[1]->IsSeedFeature(), 0);

    UdfClueSetList sets;
    // This is a reference to the options inside the live template, so a change here takes effect
    // at the next AddFeature.
    UdfFacesetTemplateOptions& options = slot->GetFacesetData()->GetOptions();
    // A template that does not ask for orientation gets no clue set.
    options.SetComputeOrientation(0);
    EXPECT_EQ(sets.AddFeature(features[1]), 0);
    EXPECT_EQ(sets.GetCount(), 0);
    EXPECT_EQ(features[1]->GetPlacement(), nullptr);
    options.SetComputeOrientation(1);
    // Adding the feature builds the set for its template and also places the feature.
    EXPECT_EQ(sets.AddFeature(features[1]), 1);
    EXPECT_NE(features[1]->GetPlacement(), nullptr);
    ASSERT_EQ(sets.GetCount(), 1);
    // Names that differ in letter case share the set: no second one is built.
    UdfOrientClueSet* first = nullptr;
    UdfOrientClueSet* second = nullptr;
    EXPECT_EQ(sets.FindOrCreateClueSet(slot, first), 1);
    EXPECT_EQ(sets.FindOrCreateClueSet(upper, second), 1);
    EXPECT_EQ(first, sets.GetAt(0));
    EXPECT_EQ(second, first);
    // All three are accepted, the seed and the feature added before included, and the set count
    // stays at one.
    EXPECT_EQ(sets.AddFeatures(features), 3);
    EXPECT_EQ(sets.GetCount(), 1);

    EXPECT_EQ(sets.AddFeature(nullptr), 0);
    // A failed lookup clears the caller's pointer. The set itself still exists, and second goes on
    // pointing to it in the calls below.
    EXPECT_EQ(sets.FindOrCreateClueSet(nullptr, first), 0);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(sets.PlaceFeatureByClueSet(nullptr, features[1]), 0);
    EXPECT_EQ(sets.PlaceFeatureByClueSet(second, nullptr), 0);

    // A template read from its file has no faces: asked without a feature to stand in for them,
    // it yields no set and the list stays as it was.
    const std::string path = ::testing::TempDir() + "clue_sets_slot.udf";
    ASSERT_TRUE(udf_write_feature_file(slot, path.c_str()).IsOk());
    UdfFacesetTemplate* read = nullptr;
    ASSERT_TRUE(udf_read_feature_file(path.c_str(), &read).IsOk());
    ASSERT_NE(read, nullptr);
    templates.Append(read);
    ASSERT_EQ(read->GetFacesetData()->GetFeatureFaceCount(), 0);
    // A new list is needed: sets already has a set under this name and could hand it out without
    // needing any faces.
    UdfClueSetList fresh;
    UdfOrientClueSet* none = nullptr;
    EXPECT_EQ(fresh.FindOrCreateClueSet(read, none), 0);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(fresh.GetCount(), 0);
}

TEST_F(UdfTemplates, ThePlacementOfTheSeedIsAlwaysTheIdentity) {
    UdfFacesetTemplate* t = Make(List({top, sides[0]}));
    ASSERT_NE(t, nullptr);
    // A quarter turn about z. Read row by row the matrix is 0 1 0, -1 0 0, 0 0 1, and it is
    // combined with a shift of 10 along x.
    QVMatrix turn;
    turn.set_element(0, 1, 1);
    turn.set_element(1, 0, -1);
    turn.set_element(2, 2, 1);
    const QVTransf moved(turn, QVVector(10, 0, 0), 1.0, 1, 0, 0);

    UdfFacesetFeature seed(t, List({top, sides[0]}), List({}), nullptr);
    // The first feature to claim the marked faces becomes the seed. The second has the same
    // template and faces but comes too late, so the order of the two claims matters.
    ASSERT_EQ(seed.ClaimSeedFaces(), 1);
    UdfFacesetFeature other(t, List({top, sides[0]}), List({}), nullptr);
    EXPECT_EQ(other.ClaimSeedFaces(), 0);
    ASSERT_EQ(seed.SetPlacementFromTransf(moved), 1);
    ASSERT_EQ(other.SetPlacementFromTransf(moved), 1);
    double r[9], v[3];
    seed.GetPlacement()->GetTranslation(v);
    seed.GetPlacement()->GetRotation(r);
    EXPECT_EQ(std::vector<double>(v, v + 3), (std::vector<double>{0, 0, 0}));
    // In the matrix passed in, this element is 1, so 0 shows that the turn was dropped along with
    // the shift.
    EXPECT_EQ(r[1], 0.0);
    other.GetPlacement()->GetTranslation(v);
    other.GetPlacement()->GetRotation(r);
    EXPECT_EQ(std::vector<double>(v, v + 3), (std::vector<double>{10, 0, 0}));
    EXPECT_EQ(std::vector<double>(r, r + 9), (std::vector<double>{0, 1, 0, -1, 0, 0, 0, 0, 1}));
    // An invalid placement yields nothing.
    UdfFeaturePlacement empty;
    EXPECT_EQ(empty.GetRotation(r), 0);
    EXPECT_EQ(empty.GetTranslation(nullptr), 0);
}

TEST_F(UdfTemplates, TheAngleFaceSetsBecomeBottomAndContourFaces) {
    UdfFacesetTemplateData selection(body, List({top, sides[0], sides[1]}), "T", nullptr, nullptr);
    // The face sides[1] is put into both sets on purpose. It stays in the first, which leaves
    // sides[0] alone in the second.
    selection.SetAngleFaceSets(List({top, sides[1]}), List({sides[1], sides[0]}));
    selection.SetMarkFaces(1);
    UdfFacesetTemplate* made = nullptr;
    ASSERT_TRUE(udf_create_template(&selection, &made).IsOk());
    templates.Append(made);
    AQVList<int> reference, variable;
    made->GetFacesetData()->GetAngleFaceSets(reference, variable);
    // A face in both sets counts only as a reference face.
    EXPECT_EQ(reference.GetCount(), 2);
    ASSERT_EQ(variable.GetCount(), 1);
    UdfFacesetTemplateData* data = made->GetFacesetData();
    // The stored tag is not compared with the block's face directly: map 0 gives its id, and map 2
    // turns that id into the face on the block.
    EXPECT_EQ(data->GetIdMap(2)->GetTag(data->GetIdMap(0)->GetId(variable[0])), sides[0]);

    // The seed and the opposite corner of the cube.
    udf_recognize_templates(body, templates, features);
    // Each instance takes the three faces around a corner, so two opposite corners use up all six
    // faces.
    ASSERT_EQ(features.GetCount(), 2);
    AQVList<int> bottomFaces, contour;
    features[1]->GetBottomAndContourFaces(bottomFaces, contour);
    EXPECT_EQ(bottomFaces.GetCount(), 2);
    EXPECT_EQ(contour.GetCount(), 1);
    // The lists are used again without being cleared. The count is 2 and not 4, so the call
    // replaces what they held.
    features[0]->GetBottomAndContourFaces(bottomFaces, contour);
    EXPECT_EQ(bottomFaces.GetCount(), 2);
    EXPECT_TRUE(bottomFaces.Find(top));
    EXPECT_TRUE(bottomFaces.Find(sides[1]));
    EXPECT_EQ(Items(contour), (std::vector<int>{sides[0]}));
}

TEST_F(UdfTemplates, SortingPutsTemplatesWithMoreFacesFirst) {
    UdfFacesetTemplate* three = Make(List({top, sides[0], sides[1]}));
    // Made between the other two, so the list starts as 3, 5, 4 faces and has to be reordered to
    // 5, 4, 3.
    UdfFacesetTemplate* five = Make(List({top, sides[0], sides[1], sides[2], sides[3]}));
    UdfFacesetTemplate* four = Make(List({top, sides[0], sides[1], sides[2]}));
    ASSERT_TRUE(three && four && five);
    udf_sort_templates(templates);
    ASSERT_EQ(templates.GetCount(), 3);
    EXPECT_EQ(templates[0], five);
    EXPECT_EQ(templates[1], four);
    EXPECT_EQ(templates[2], three);
    // Against a null template the comparison gives 0, so neither goes before the other.
    EXPECT_EQ(udf_compare_templates(three, nullptr), 0);
}

TEST(UdfLibrary, ASecondStartIsRefusedUntilTheEnd) {
    mdltest::StartKernel();
    udf_terminate();
    EXPECT_TRUE(udf_initialize().IsOk());
    const QVOutcome again = udf_initialize();
    EXPECT_STREQ(again.GetEntry().name, "UDF_ERROR_initialize_failed");
    // The refused start must leave the running library as it was.
    EXPECT_EQ(udf_is_initialized(), 1);
    EXPECT_TRUE(udf_terminate().IsOk());
    EXPECT_EQ(udf_is_initialized(), 0);
    EXPECT_TRUE(udf_initialize().IsOk());
    udf_terminate();
}

TEST(UdfEntityIdMap, IdsKeepTheirPlaceAndTagsFindTheirFirstId) {
    UdfEntityIdMap map;
    EXPECT_EQ(map.HasMap(), 0);
    EXPECT_EQ(map.GetTag(1), 0);
    map.Set(3, 30);
    map.Set(1, 10);
    map.Set(2, 30);
    // Tag 30 was stored under ids 3 and 2. Giving id 3 the tag 31 leaves id 2 as the one place for
    // 30, while the order of the ids stays 3, 1, 2 as first inserted.
    map.Set(3, 31);  // keeps its place
    EXPECT_EQ(map.GetId(30), 2);
    EXPECT_EQ(map.GetId(31), 3);
    UdfEntityIdMap::Id ids[3];
    ASSERT_EQ(map.GetIds(ids), 3);
    EXPECT_EQ(std::vector<UdfEntityIdMap::Id>(ids, ids + 3), (std::vector<UdfEntityIdMap::Id>{3, 1, 2}));
    EXPECT_EQ(map.RemoveTag(10), 1);
    EXPECT_EQ(map.RemoveTag(10), 0);
    UdfEntityIdMap copy(map);
    EXPECT_EQ(copy.GetCount(), 2);
    UdfEntityIdMap none;
    // Assigning an empty map removes the entries, but HasMap still answers 1, unlike a map that
    // never had an entry. HasMap is therefore no test for emptiness.
    copy = none;
    EXPECT_EQ(copy.GetCount(), 0);
    EXPECT_EQ(copy.HasMap(), 1);
}

}  // namespace
