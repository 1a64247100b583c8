/*
 * Checks how templates for holes and for face set features are made, listed, activated and ended.
 * Each kind has a library of the templates made and an active list that points to entries of it.
 * Both lists are null until they are created and again after they are ended, and calls made in
 * that state must fail quietly. Activating by name appends an entry to the active list, and
 * deactivating takes one off; neither changes the library. Because the lists belong to no single
 * process object, every test has to end them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MilFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "ProcessFixtures.h"
#include "containers/AQVLinList.h"
#include "featuremodel/CMfgFeatureManager.h"
#include "featuremodel/QVOutcome.h"
#include "geometry/QVTolerance.h"
#include "holes/compound/QVCompoundHoleTemplate.h"
#include "modelutil/FaceLoops.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/RecognitionLibrary.h"
#include "process/UdfTemplateDefinition.h"
#include "udf/UdfLibrary.h"
#include "udf/UdfTemplate.h"

using processtest::Faces;
using processtest::FaceWithNormal;
using processtest::List;

namespace {

// An outcome without an entry name gives an empty string, since a std::string can't be built from
// null. This is also how the table of cases writes success.
std::string EntryName(const QVOutcome& outcome) {
    const char* name = outcome.GetEntry().name;
    return name ? name : "";
}

// Entries are compared as addresses, so equal vectors mean the same templates in the same order. A
// null list counts as empty.
std::vector<void*> Items(AQV_Lin_List* list) {
    std::vector<void*> out;
    if (list)
        for (int i = 0; i < list->num_entry(); ++i) out.push_back((*list)[i]);
    return out;
}

// n faces of the body that hang together through shared edges, grown from its first face.
AQVList<int> ConnectedFaces(int body, int n) {
    AQVList<int> set;
    const std::vector<int> all = Faces(body);
    if (all.empty()) return set;
    set.Append(all[0]);
    // The set is result and queue at once: i walks over faces that are appended during the loop.
    // It ends at n faces or when no face has new neighbours, so a body with too few connected
    // faces gives fewer than n.
    for (int i = 0; i < set.GetCount() && set.GetCount() < n; ++i) {
        QVTagList neighbours;
        GetAdjacentFaces(MILFace(set[i]), neighbours);
        // AddUnique keeps faces already reached out of the queue. The count is tested again here
        // because one face may have more neighbours than are still wanted.
        for (int j = 0; j < neighbours.GetCount() && set.GetCount() < n; ++j) set.AddUnique(neighbours[j]);
    }
    return set;
}

class UserTemplates : public ::testing::Test {
protected:
    void SetUp() override {
        body = processtest::MakeBlock();
        top = FaceWithNormal(body, 0, 0, 1);
        bottom = FaceWithNormal(body, 0, 0, -1);
        side = FaceWithNormal(body, 1, 0, 0);
        other = FaceWithNormal(body, 0, 1, 0);
    }
    // Ends both kinds of lists whatever the test has started, so that the next test finds none.
    // The calls must therefore accept lists that were never made.
    void TearDown() override {
        process.EndUserFeatureTemplates();
        process.DeleteUserHoleTemplateLists();
        QVBody(body).DeleteBody();
    }
    CMfgAutomaticProcess process;
    int body = 0, top = 0, bottom = 0, side = 0, other = 0;
};

TEST_F(UserTemplates, HoleTemplatesAreActivatedByNameAndDeactivatedOneAtATime) {
    // Without lists neither defining nor activating has anything to work on. Both return 0 and
    // must not create the lists as a side effect.
    EXPECT_EQ(process.DefineUserHoleTemplate(body, List({side}), "Bore", 0), 0);
    EXPECT_EQ(process.ActivateUserHoleTemplate("Bore"), 0);
    EXPECT_EQ(CMfgProcess::GetActiveUserHoleTemplates(), nullptr);

    process.CreateUserHoleTemplateLists();
    AQV_Lin_List* library = CMfgProcess::GetUserHoleTemplateLibrary();
    ASSERT_NE(library, nullptr);
    const char* codes[] = {"+", "CYL", "TOR"};
    ASSERT_EQ(aqv_add_compound_hole_template(&library, "Bore", codes, 3, nullptr, nullptr, 0), 1);
    // Takes only the first two of the three codes, so Spot is a shorter template than Bore.
    ASSERT_EQ(aqv_add_compound_hole_template(&library, "Spot", codes, 2, nullptr, nullptr, 0), 1);
    QVCompoundHoleTemplate* bore = nullptr;
    const char* name = nullptr;
    ASSERT_EQ(aqv_get_compound_hole_template(library, 0, &bore, &name), 1);
    EXPECT_STREQ(name, "Bore");
    // The texts are stored as numbers in the order given: "+" as 7, "CYL" as 2 and "TOR" as 1.
    EXPECT_EQ(std::vector<int>(bore->GetCodes(), bore->GetCodes() + bore->GetCodeCount()), (std::vector<int>{7, 2, 1}));
    // With two entries the valid indexes are 0 and 1, so 2 is the first one refused.
    EXPECT_EQ(aqv_get_compound_hole_template(library, 2, &bore, &name), 0);

    // Fetched once: activation and deactivation change this list in place, so the pointer holds
    // until the lists are deleted.
    AQV_Lin_List* active = CMfgProcess::GetActiveUserHoleTemplates();
    EXPECT_EQ(process.ActivateUserHoleTemplate("Bore"), 1);
    EXPECT_EQ(process.ActivateUserHoleTemplate("Spot"), 1);
    EXPECT_EQ(process.ActivateUserHoleTemplate("Bore"), 1);
    EXPECT_EQ(process.ActivateUserHoleTemplate("bore"), 0);  // names compare exactly
    EXPECT_EQ(process.ActivateUserHoleTemplate(nullptr), 0);
    void* b = (*library)[0];
    void* s = (*library)[1];
    EXPECT_EQ(Items(active), (std::vector<void*>{b, s, b}));
    EXPECT_EQ(process.DeactivateUserHoleTemplate("Bore"), 1);
    // Bore was active twice, as b, s, b. Only the first entry goes, which leaves s, b, so Bore is
    // still active.
    EXPECT_EQ(Items(active), (std::vector<void*>{s, b}));
    EXPECT_EQ(process.DeactivateUserHoleTemplate("Missing"), 0);

    // Without a hole recognizer no template is made from faces; the library is kept as it was.
    const int hadName = aqv_get_library_name() != nullptr;
    EXPECT_EQ(process.DefineUserHoleTemplate(body, List({side}), "Taught", 0), 0);
    // If no library name was set before, the call above has set one, and the test takes it back. A
    // name that was already there belongs to someone else and stays.
    if (!hadName) {
        EXPECT_STREQ(aqv_get_library_name(), "Corvane");
        QVUnInitialize();
    }
    EXPECT_EQ(library->num_entry(), 2);

    // Frees the lists, so the local pointers library and active must not be used below; only the
    // static functions tell the state.
    process.DeleteUserHoleTemplateLists();
    EXPECT_EQ(CMfgProcess::GetUserHoleTemplateLibrary(), nullptr);
    EXPECT_EQ(CMfgProcess::GetActiveUserHoleTemplates(), nullptr);
    EXPECT_EQ(process.ActivateUserHoleTemplate("Spot"), 0);
}

TEST_F(UserTemplates, CreationOutcomesNameTheFailure) {
    struct Case {
        const char* what;
        int start;
        int body;
        std::vector<int> faces;
        const char* entry;  // "" for success
    };
    // The case that is not started has to come first, because the registry stays started for the
    // cases after it.
    const std::vector<Case> cases = {
        {"not started", 0, body, {top, side}, "MFG_UDF_ERROR_CANNOT_CREATE_TEMPLATE"},
        {"top and a side", 1, body, {top, side}, ""},
        {"top and bottom", 1, body, {top, bottom}, "MFG_UDF_ERROR_DISCONNECTED_FACE_TEMPLATE"},
        {"no faces", 1, body, {}, "MFG_UDF_ERROR_ZERO_FACE_TEMPLATE"},
        {"no body", 1, 0, {top, side}, "MFG_UDF_ERROR_CANNOT_CREATE_TEMPLATE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.start) process.StartUserFeatureTemplates();
        AQVList<int> faces;
        for (int f : c.faces) faces.Append(f);
        AQV_Lin_List* library = CMfgProcess::GetUserFeatureTemplateLibrary();
        // Read after the start call, so the check is relative: a failed creation leaves the count
        // as it is, a successful one adds exactly one.
        const int before = library ? library->num_entry() : 0;
        const QVOutcome outcome = process.CreateUserFeatureTemplate(c.body, faces, "temp-1");
        if (*c.entry) {
            EXPECT_EQ(EntryName(outcome), c.entry);
            // Integer division drops the last two digits of the code. With a category id of 5, for
            // example, codes from 600 to 699 would pass.
            EXPECT_EQ(outcome.GetCode() / 100, CORVANE_ERROR_CATEGORY.GetId() + 1);
            EXPECT_EQ(library ? library->num_entry() : 0, before);
        } else {
            EXPECT_EQ(outcome.GetCode(), 0);
            ASSERT_NE(library, nullptr);
            ASSERT_EQ(library->num_entry(), before + 1);
            auto* made = static_cast<UdfFacesetTemplate*>((*library)[before]);
            EXPECT_STREQ(made->GetFeatureName(), "temp-1");
            EXPECT_EQ(made->GetFacesetData()->GetMarkFaces(), 1);
        }
    }
    // Covers the failing cases too: an early return must not leave a recognition open on the body.
    EXPECT_EQ(aqv_body_recognition_depth(), 0);
}

TEST_F(UserTemplates, TemplateOptionsComeFromTheDefinitionOrElseFromTheProcess) {
    process.StartUserFeatureTemplates();
    CMfgRecognitionOptions options;
    // These are the fallback values. They differ from the second template's options in geometry
    // and angle 0, so that the source of each value can be told.
    UdfRecognitionOptions fromProcess;
    fromProcess.SetRelaxGeometry(1);
    fromProcess.SetAngle(0, 10.0);
    options.SetUdfOptions(fromProcess);
    process.SetOptions(options);

    UdfTemplateDefinition definition;
    definition.SetBody(body);
    definition.SetFaces(List({top, side}));
    // A name of 128 characters is refused as a whole and not cut off, so the definition is left
    // with an empty name.
    definition.SetName(std::string(128, 'x').c_str());  // too long: not stored
    EXPECT_STREQ(definition.GetName(), "");
    definition.SetName("own");
    // No options were set in this definition, so the template takes those of the process.
    ASSERT_TRUE(process.CreateUserFeatureTemplate(definition).IsOk());

    UdfRecognitionOptions given;
    given.SetRelaxSurroundingGeometry(1);
    given.SetIgnoreInnerLoopPockets(1);
    given.SetRecognizeSameSizeFeatures(1);
    given.SetComputeFeatureOrientation(1);
    given.SetMarkSameSizedSimilarFeatures(1);
    given.SetAngle(1, 30.0);
    given.SetAngle(2, 90.0);
    definition.SetOptions(given);
    // The same definition is used again, so body and faces carry over from the first template;
    // only what is set here changes.
    definition.SetName("given");
    // The first list becomes the reference angle set and the second the variable one. Both are
    // faces of the template itself.
    definition.SetFurtherFaces(List({top}), List({side}));
    ASSERT_TRUE(process.CreateUserFeatureTemplate(definition).IsOk());

    AQV_Lin_List* library = CMfgProcess::GetUserFeatureTemplateLibrary();
    ASSERT_EQ(library->num_entry(), 2);
    const UdfFacesetTemplateOptions& a = static_cast<UdfFacesetTemplate*>((*library)[0])->GetFacesetData()->GetOptions();
    EXPECT_EQ(a.GetShape(), 1);
    EXPECT_EQ(a.GetBase(), 0);
    // Angles are given in degrees and stored in radians: 10 degrees at index 0 become about
    // 0.1745. Index 2 was never set and shows its default of 180 degrees.
    EXPECT_DOUBLE_EQ(a.GetReferenceAngleTolerance(), 10.0 * QV_DEGREE_TO_RADIAN);
    EXPECT_DOUBLE_EQ(a.GetShapeAngleTolerance(), 180.0 * QV_DEGREE_TO_RADIAN);
    EXPECT_EQ(a.GetRelaxDirection(), 0);
    EXPECT_DOUBLE_EQ(a.GetDirectionTolerance(), 0.15);

    UdfFacesetTemplateData* data = static_cast<UdfFacesetTemplate*>((*library)[1])->GetFacesetData();
    const UdfFacesetTemplateOptions& b = data->GetOptions();
    // The process has relaxed geometry on, yet the value here is 0: a definition's own options
    // replace those of the process as a whole and are not merged with them. The reference angle of
    // 0 instead of 10 degrees below shows the same.
    EXPECT_EQ(b.GetShape(), 0);
    EXPECT_EQ(b.GetBase(), 1);
    EXPECT_EQ(b.GetIgnoreInnerLoopPockets(), 1);
    EXPECT_EQ(b.GetSameSize(), 1);
    EXPECT_EQ(b.GetComputeOrientation(), 1);
    EXPECT_EQ(b.GetMarkSameSized(), 1);
    EXPECT_DOUBLE_EQ(b.GetReferenceAngleTolerance(), 0.0);
    EXPECT_DOUBLE_EQ(b.GetVariableAngleTolerance(), 30.0 * QV_DEGREE_TO_RADIAN);
    EXPECT_DOUBLE_EQ(b.GetShapeAngleTolerance(), 90.0 * QV_DEGREE_TO_RADIAN);
    AQVList<int> reference, variable;
    data->GetAngleFaceSets(reference, variable);
    // The template's faces lie on its template body; the id maps lead back to the part's faces.
    auto partFace = [&](const AQVList<int>& faces) {
        std::vector<int> out;
        // Two steps: map 0 turns a tag on the template body into an id, and map 2 turns that id
        // into a tag on the part. Comparing tags directly would fail, as the two bodies have
        // different faces.
        for (int face : processtest::Items(faces)) out.push_back(data->GetIdMap(2)->GetTag(data->GetIdMap(0)->GetId(face)));
        return out;
    };
    EXPECT_EQ(partFace(reference), (std::vector<int>{top}));
    EXPECT_EQ(partFace(variable), (std::vector<int>{side}));
}

TEST_F(UserTemplates, FeatureTemplatesAreActivatedByNameAndSortedByFaceCount) {
    // The fixture's block has only six faces, too few for the template of seven.
    const int lblock = miltest::MakeLBlock().body;  // eight faces
    ASSERT_EQ(Faces(lblock).size(), 8u);
    process.StartUserFeatureTemplates();
    // Made in the order 3, 7, 5, which is sorted neither up nor down, so the order found later can
    // only come from the sort.
    for (const auto& [name, count] : std::vector<std::pair<const char*, int>>{{"three", 3}, {"seven", 7}, {"five", 5}}) {
        ASSERT_TRUE(process.CreateUserFeatureTemplate(lblock, ConnectedFaces(lblock, count), name).IsOk()) << name;
        EXPECT_EQ(process.ActivateUserFeatureTemplate(name), 1);
    }
    AQV_Lin_List* library = CMfgProcess::GetUserFeatureTemplateLibrary();
    AQV_Lin_List* active = CMfgProcess::GetSelectedFacesetTemplates();
    ASSERT_NE(active, nullptr);
    void* three = (*library)[0];
    void* seven = (*library)[1];
    void* five = (*library)[2];
    process.SortActiveUserFeatureTemplates();
    // The largest template comes first. The library itself keeps the order of creation.
    EXPECT_EQ(Items(active), (std::vector<void*>{seven, five, three}));

    // Activating twice appends the same template twice; deactivating removes the first only.
    EXPECT_EQ(process.ActivateUserFeatureTemplate("three"), 1);
    EXPECT_EQ(process.DeactivateUserFeatureTemplate("three"), 1);
    EXPECT_EQ(Items(active), (std::vector<void*>{seven, five, three}));
    EXPECT_EQ(process.ActivateUserFeatureTemplate(nullptr), 0);
    EXPECT_EQ(process.ActivateUserFeatureTemplate("Three"), 0);
    EXPECT_EQ(process.DeactivateUserFeatureTemplate("none"), 0);
    EXPECT_EQ(library->num_entry(), 3);

    process.EndUserFeatureTemplates();
    EXPECT_EQ(CMfgProcess::GetSelectedFacesetTemplates(), nullptr);
    EXPECT_EQ(CMfgProcess::GetUserFeatureTemplateLibrary(), nullptr);
    EXPECT_EQ(process.ActivateUserFeatureTemplate("five"), 0);
    // This body is not the fixture's, so the test deletes it, after the templates made from it are
    // ended.
    QVBody(lblock).DeleteBody();
}

TEST_F(UserTemplates, EndingTemplatesThatWereNeverStartedOnlyEndsTheLibrary) {
    // Brings the library to a known state, because it may still be running; the start that follows
    // is then a real one.
    udf_terminate();
    ASSERT_TRUE(udf_initialize().IsOk());
    // The library runs but no template lists exist. Ending must still shut the library down and
    // not stop early at the missing lists.
    process.EndUserFeatureTemplates();
    EXPECT_EQ(udf_is_initialized(), 0);
    EXPECT_EQ(CMfgProcess::GetUserFeatureTemplateLibrary(), nullptr);
    // Without an active list, sorting does nothing and deactivating returns 0.
    process.SortActiveUserFeatureTemplates();
    EXPECT_EQ(process.DeactivateUserFeatureTemplate("x"), 0);
    // Starting makes both lists and the library; the start leaves no recognition open.
    process.StartUserFeatureTemplates();
    EXPECT_EQ(udf_is_initialized(), 1);
    EXPECT_NE(CMfgProcess::GetSelectedFacesetTemplates(), nullptr);
    EXPECT_EQ(aqv_body_recognition_depth(), 0);
}

}  // namespace
