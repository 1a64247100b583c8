// The faceset recognizer on plates with dovetail slots made with OCCT, each also as a B-surface
// copy: a template made from one slot finds all three, each once, with placements that differ by
// the slots' spacing; it finds nothing on a part without such slots; the template options change
// what is found (mirrored slots, slots of another size, orientation); a stop reply to UDF_CALLBACK
// ends the run; and the face-pair angle constraints keep or reject a candidate whose walls lean
// differently.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <set>
#include <string>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MilFixtures.h"
#include "PocketFixtures.h"
#include "UdfFixtures.h"
#include "udf/UdfAngleConstraints.h"
#include "udf/UdfFeature.h"
#include "udf/UdfLibrary.h"
#include "udf/UdfTemplate.h"
#include "udf/UdfRecognitionDrivers.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTransf.h"

using udftest::MakeSlotPlate;
using udftest::MakeThreeSlotPlate;
using udftest::Slot;
using udftest::SlotPlate;

namespace {

AQVList<int> SlotFaceList(const std::vector<int>& faces) {
    AQVList<int> list;
    for (const int f : faces) list.Append(f);
    return list;
}

std::set<int> FaceSet(UdfFacesetFeature* feature) {
    AQVList<int> faces;
    feature->GetFeatureFaces(faces);
    std::set<int> out;
    for (int i = 0; i < faces.GetCount(); ++i) out.insert(faces[i]);
    return out;
}

int g_callbacks = 0;
int g_stopAt = 0;

int StopAtCallback(int code, ...) {
    if (code != make_category_error_code(UDF_EVENT_CATEGORY, 1)) return 1;
    return ++g_callbacks >= g_stopAt ? 0 : 1;
}

class UdfRecognizer : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The library's attribute definitions live in the kernel session.
        miltest::StartKernel();
        udf_terminate();
        ASSERT_TRUE(udf_initialize().IsOk());
    }
    void TearDown() override {
        aqv_register_notifications(nullptr, nullptr);
        udf_delete_features(features);
        udf_delete_templates(templates);
        for (const int b : bodies) QVBody(b).DeleteBody();
        udf_terminate();
    }

    SlotPlate Keep(SlotPlate plate) {
        EXPECT_NE(plate.body, 0);
        bodies.push_back(plate.body);
        return plate;
    }

    // A template made on the plate from the faces of one slot; null when creation fails.
    UdfFacesetTemplate* Make(const SlotPlate& plate, int slot, const UdfFacesetTemplateOptions& options,
                             int markFaces = 1) {
        UdfFacesetTemplateData selection(plate.body, SlotFaceList(plate.slots[static_cast<std::size_t>(slot)]), "Dovetail",
                                         &options, nullptr);
        selection.SetMarkFaces(markFaces);
        UdfFacesetTemplate* made = nullptr;
        if (!udf_create_template(&selection, &made).IsOk()) return nullptr;
        templates.Append(made);
        return made;
    }

    static UdfFacesetTemplateOptions Oriented() {
        UdfFacesetTemplateOptions options;
        options.SetSameSize(1);
        options.SetComputeOrientation(1);
        return options;
    }

    // The slot of the plate whose faces the feature holds; -1 when none.
    static int SlotOf(const SlotPlate& plate, UdfFacesetFeature* feature) {
        const std::set<int> faces = FaceSet(feature);
        for (std::size_t i = 0; i < plate.slots.size(); ++i)
            if (faces == std::set<int>(plate.slots[i].begin(), plate.slots[i].end())) return static_cast<int>(i);
        return -1;
    }

    std::vector<int> bodies;
    UdfTemplateList templates;
    UdfFeatureList features;
};

TEST_P(UdfRecognizer, ATemplateOfOneSlotFindsAllThreeEachOnce) {
    const SlotPlate plate = Keep(MakeThreeSlotPlate(GetParam()));
    ASSERT_NE(Make(plate, 1, UdfFacesetTemplateOptions()), nullptr);
    ASSERT_TRUE(udf_recognize_templates(plate.body, templates, features).IsOk());
    ASSERT_EQ(features.GetCount(), 3);
    // The seed, on the template's own slot, comes first.
    EXPECT_EQ(features[0]->IsSeedFeature(), 1);
    EXPECT_EQ(SlotOf(plate, features[0]), 1);
    std::set<int> slots;
    for (int i = 0; i < features.GetCount(); ++i) {
        slots.insert(SlotOf(plate, features[i]));
        if (i > 0) {
            EXPECT_EQ(features[i]->IsSeedFeature(), 0);
        }
        // Base faces: the two top strips beside the slot and the plate's front and back.
        AQVList<int> base;
        features[i]->GetBaseFaces(base);
        EXPECT_EQ(base.GetCount(), 4) << i;
        // The entity map names every template entity of the match: three faces, four base faces
        // and the edges of the match.
        ASSERT_NE(features[i]->GetEntityMap(), nullptr);
        EXPECT_GE(features[i]->GetEntityMap()->GetCount(), 7);
    }
    EXPECT_EQ(slots, (std::set<int>{0, 1, 2}));
}

TEST_P(UdfRecognizer, PlacementsDifferByTheSlotSpacing) {
    const SlotPlate plate = Keep(MakeThreeSlotPlate(GetParam()));
    // Made on a copy of the plate: no instance is the seed, so each gets its own frame.
    const SlotPlate copy = Keep(MakeThreeSlotPlate(GetParam()));
    ASSERT_NE(Make(copy, 0, Oriented(), 0), nullptr);
    ASSERT_TRUE(udf_recognize_templates(plate.body, templates, features).IsOk());
    ASSERT_EQ(features.GetCount(), 3);
    ASSERT_TRUE(udf_compute_feature_orientations(features).IsOk());
    double translation[3][3], rotation[3][9];
    for (int i = 0; i < 3; ++i) {
        const int slot = SlotOf(plate, features[i]);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(features[i]->IsSeedFeature(), 0);
        EXPECT_EQ(features[i]->IsSameSized(), 1);
        const UdfFeaturePlacement* placement = features[i]->GetPlacement();
        ASSERT_NE(placement, nullptr);
        ASSERT_EQ(placement->GetTranslation(translation[slot]), 1);
        ASSERT_EQ(placement->GetRotation(rotation[slot]), 1);
        double a[3], b[3], c[3];
        EXPECT_EQ(placement->GetAxes(a, b, c), 1);
    }
    for (int slot = 1; slot < 3; ++slot) {
        EXPECT_NEAR(translation[slot][0] - translation[0][0], 30.0 * slot, 1e-9);
        EXPECT_NEAR(translation[slot][1] - translation[0][1], 0.0, 1e-9);
        EXPECT_NEAR(translation[slot][2] - translation[0][2], 0.0, 1e-9);
        for (int k = 0; k < 9; ++k) EXPECT_NEAR(rotation[slot][k], rotation[0][k], 1e-9);
    }
}

TEST_P(UdfRecognizer, ATemplateMatchesNothingOnAPartWithoutItsSlots) {
    const SlotPlate plate = Keep(MakeThreeSlotPlate(GetParam()));
    ASSERT_NE(Make(plate, 0, UdfFacesetTemplateOptions()), nullptr);
    // Blind rectangular pockets as wide as a slot's floor: walls all round the floor.
    TopoDS_Shape shape = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(70, 30, 20)).Shape();
    for (const double x : {10.0, 40.0}) {
        BRepAlgoAPI_Cut cut(shape, BRepPrimAPI_MakeBox(gp_Pnt(x, 5, 12), gp_Pnt(x + 12, 25, 25)).Shape());
        ASSERT_TRUE(cut.IsDone());
        shape = cut.Shape();
    }
    const int pockets = pockettest::ToBody(shape, GetParam());
    ASSERT_NE(pockets, 0);
    bodies.push_back(pockets);
    ASSERT_TRUE(udf_recognize_templates(pockets, templates, features).IsOk());
    EXPECT_EQ(features.GetCount(), 0);

    // Rectangular slots of the same floor and depth differ from the template only by the lean of
    // their walls: angles held to 0.01 degree keep them out.
    std::vector<Slot> square(2);
    square[0].x = 20;
    square[1].x = 50;
    for (Slot& s : square) s.leftLean = s.rightLean = 0;
    const SlotPlate other = Keep(MakeSlotPlate(70, square, GetParam()));
    UdfFacesetTemplateOptions strict;
    strict.SetShape(0);
    strict.SetStrictAngle(1);
    UdfTemplateList one;
    one.Append(Make(plate, 0, strict, 0));
    ASSERT_TRUE(udf_recognize_templates(other.body, one, features).IsOk());
    EXPECT_EQ(features.GetCount(), 0);
    // With the angles relaxed they are instances.
    UdfTemplateList relaxed;
    relaxed.Append(templates[0]);
    ASSERT_TRUE(udf_recognize_templates(other.body, relaxed, features).IsOk());
    EXPECT_EQ(features.GetCount(), 2);
}

TEST_P(UdfRecognizer, OptionsChangeWhatIsFound) {
    // Two slots of the template's size, a deeper one, and a mirrored one (walls leaning 10 and 20
    // degrees instead of 20 and 10).
    std::vector<Slot> slots(4);
    for (int i = 0; i < 4; ++i) {
        slots[static_cast<std::size_t>(i)].x = 15 + 30 * i;
        slots[static_cast<std::size_t>(i)].leftLean = 20;
        slots[static_cast<std::size_t>(i)].rightLean = 10;
    }
    slots[2].depth = 10;
    std::swap(slots[3].leftLean, slots[3].rightLean);
    const SlotPlate plate = Keep(MakeSlotPlate(120, slots, GetParam()));
    const SlotPlate source = Keep(MakeSlotPlate(120, slots, GetParam()));

    struct Case {
        const char* what;
        int sameSize, markSameSized, orientation;
        std::set<int> found;
        std::set<int> sameSized;
        int placed;
    };
    const std::vector<Case> cases = {
        {"any size", 0, 0, 0, {0, 1, 2, 3}, {}, 0},
        {"the template's size only", 1, 0, 0, {0, 1, 3}, {0, 1, 3}, 0},
        {"any size, the template's size marked", 0, 1, 0, {0, 1, 2, 3}, {0, 1, 3}, 0},
        {"the template's size, oriented", 1, 0, 1, {0, 1, 3}, {0, 1, 3}, 3},
        {"strict angles", 0, 0, 0, {0, 1, 2, 3}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UdfFacesetTemplateOptions options;
        if (std::string(c.what) == "strict angles") options.SetShape(0);
        options.SetSameSize(c.sameSize);
        options.SetMarkSameSized(c.markSameSized);
        options.SetComputeOrientation(c.orientation);
        UdfTemplateList one;
        one.Append(Make(source, 0, options, 0));
        ASSERT_NE(one[0], nullptr);
        UdfFeatureList found;
        ASSERT_TRUE(udf_recognize_templates(plate.body, one, found).IsOk());
        udf_compute_feature_orientations(found);
        std::set<int> slotsFound, sameSized;
        int placed = 0;
        for (int i = 0; i < found.GetCount(); ++i) {
            const int slot = SlotOf(plate, found[i]);
            slotsFound.insert(slot);
            if (found[i]->IsSameSized()) sameSized.insert(slot);
            placed += found[i]->GetPlacement() != nullptr;
        }
        EXPECT_EQ(found.GetCount(), static_cast<int>(c.found.size()));
        EXPECT_EQ(slotsFound, c.found);
        EXPECT_EQ(sameSized, c.sameSized);
        EXPECT_EQ(placed, c.placed);
        if (c.orientation) {
            // Slots 0 and 1 lie 30 apart and turned alike; the mirrored slot is turned otherwise.
            double t[4][3] = {}, r[4][9] = {};
            for (int i = 0; i < found.GetCount(); ++i) {
                const int slot = SlotOf(plate, found[i]);
                ASSERT_NE(found[i]->GetPlacement(), nullptr);
                found[i]->GetPlacement()->GetTranslation(t[slot]);
                found[i]->GetPlacement()->GetRotation(r[slot]);
            }
            EXPECT_NEAR(t[1][0] - t[0][0], 30, 1e-9);
            double same = 0, mirrored = 0;
            for (int k = 0; k < 9; ++k) {
                same = std::max(same, std::fabs(r[1][k] - r[0][k]));
                mirrored = std::max(mirrored, std::fabs(r[3][k] - r[0][k]));
            }
            EXPECT_LT(same, 1e-9);
            EXPECT_GT(mirrored, 0.1);
        }
        udf_delete_features(found);
    }
}

TEST_P(UdfRecognizer, AStopReplyToTheCallbackEndsTheRun) {
    const SlotPlate plate = Keep(MakeThreeSlotPlate(GetParam()));
    ASSERT_NE(Make(plate, 2, UdfFacesetTemplateOptions()), nullptr);
    g_callbacks = 0;
    g_stopAt = 1;
    aqv_register_notifications(StopAtCallback, nullptr);
    // Stopped before the first part node: only the seed, found before the walk, is handed over.
    ASSERT_TRUE(udf_recognize_templates(plate.body, templates, features).IsOk());
    EXPECT_EQ(g_callbacks, 1);
    ASSERT_EQ(features.GetCount(), 1);
    EXPECT_EQ(features[0]->IsSeedFeature(), 1);
    udf_delete_features(features);

    // Going on everywhere finds all three slots, none as the seed: the template met it already.
    g_callbacks = 0;
    g_stopAt = 1 << 30;
    ASSERT_TRUE(udf_recognize_templates(plate.body, templates, features).IsOk());
    EXPECT_EQ(features.GetCount(), 3);
    for (int i = 0; i < features.GetCount(); ++i) EXPECT_EQ(features[i]->IsSeedFeature(), 0);
    QVTagList faces;
    QVBody(plate.body).MILBody::GetAllFaces(faces);
    EXPECT_EQ(g_callbacks, faces.GetCount());
}

TEST_P(UdfRecognizer, LocalRecognitionKeepsToTheSelection) {
    const SlotPlate plate = Keep(MakeThreeSlotPlate(GetParam()));
    const SlotPlate copy = Keep(MakeThreeSlotPlate(GetParam()));
    ASSERT_NE(Make(copy, 0, UdfFacesetTemplateOptions(), 0), nullptr);
    // The faces of the middle slot and one wall of the last: only the middle slot.
    std::vector<int> picked = plate.slots[1];
    picked.push_back(plate.slots[2][0]);
    ASSERT_TRUE(udf_recognize_templates_local(plate.body, SlotFaceList(picked), templates, features).IsOk());
    ASSERT_EQ(features.GetCount(), 1);
    EXPECT_EQ(SlotOf(plate, features[0]), 1);
}

// The angle between the slot walls is the constraint: a part whose right wall leans 0.9 degree
// more keeps it within 1 degree (plus the slack of 0.01 degree), one whose wall leans 1.02 degree
// more does not; without an allowance there is no constraint.
TEST_P(UdfRecognizer, TheWallAngleConstraintKeepsOrRejectsACandidate) {
    Slot base;
    base.x = 20;
    const SlotPlate source = Keep(MakeSlotPlate(40, {base}, GetParam()));
    struct Case {
        double lean;
        double allowance;
        int found;
    };
    const std::vector<Case> cases = {{0.9, 1.0, 1}, {1.02, 1.0, 0}, {1.02, 0.0, 1}, {0.0, 1.0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "lean " << c.lean << ", allowance " << c.allowance);
        Slot leaning = base;
        leaning.rightLean += c.lean;
        const SlotPlate part = Keep(MakeSlotPlate(40, {leaning}, GetParam()));
        UdfFacesetTemplateOptions options;
        options.SetVariableAngleTolerance(c.allowance * 3.14159265358979 / 180);
        UdfFacesetTemplateData selection(source.body, SlotFaceList(source.slots[0]), "Dovetail", &options, nullptr);
        selection.SetAngleFaceSets(AQVList<int>(), SlotFaceList({source.slots[0][0], source.slots[0][2]}));
        UdfFacesetTemplate* made = nullptr;
        ASSERT_TRUE(udf_create_template(&selection, &made).IsOk());
        templates.Append(made);
        UdfTemplateList one;
        one.Append(made);
        UdfFeatureList found;
        udf_recognize_templates(part.body, one, found);
        EXPECT_EQ(found.GetCount(), c.found);
        const UdfAngleConstraintTable* table = made->GetFacesetRecognizer()->GetAngleTable();
        ASSERT_NE(table, nullptr);
        if (c.allowance > 0 && !GetParam()) {
            ASSERT_EQ(table->GetPairCount(), 1);
            const UdfFacePairAngle* pair = table->GetPair(0);
            EXPECT_EQ(pair->adjacent, 0);
            EXPECT_EQ(pair->kind_a, 0);
            // The outward normals of walls leaning 15 degrees each way meet at 150 degrees.
            EXPECT_NEAR(pair->angle, 150 * 3.14159265358979 / 180, 1e-9);
        }
        if (c.allowance == 0) {
            EXPECT_EQ(table->GetPairCount(), 0);
        }
        udf_delete_features(found);
    }
}

TEST_P(UdfRecognizer, ATemplateReadFromItsFeatureFileFindsAndPlacesEverySlot) {
    const SlotPlate plate = Keep(MakeThreeSlotPlate(GetParam()));
    UdfFacesetTemplate* made = Make(plate, 1, UdfFacesetTemplateOptions());
    ASSERT_NE(made, nullptr);
    const std::string path = ::testing::TempDir() + "dovetail.udf";
    ASSERT_TRUE(udf_write_feature_file(made, path.c_str()).IsOk());
    UdfFacesetTemplate* read = nullptr;
    ASSERT_TRUE(udf_read_feature_file(path.c_str(), &read).IsOk());
    ASSERT_NE(read, nullptr);
    UdfTemplateList one;
    one.Append(read);
    templates.Append(read);
    // The file holds no options: orientation is asked for here.
    ASSERT_NE(read->GetFacesetData(), nullptr);
    read->GetFacesetData()->GetOptions().SetSameSize(1);
    read->GetFacesetData()->GetOptions().SetComputeOrientation(1);
    ASSERT_TRUE(udf_recognize_templates(plate.body, one, features).IsOk());
    ASSERT_EQ(features.GetCount(), 3);
    ASSERT_TRUE(udf_compute_feature_orientations(features).IsOk());
    double t[3][3] = {}, r[3][9] = {};
    for (int i = 0; i < 3; ++i) {
        const int slot = SlotOf(plate, features[i]);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(features[i]->IsSeedFeature(), 0);
        ASSERT_NE(features[i]->GetPlacement(), nullptr);
        ASSERT_EQ(features[i]->GetPlacement()->GetTranslation(t[slot]), 1);
        ASSERT_EQ(features[i]->GetPlacement()->GetRotation(r[slot]), 1);
    }
    for (int slot = 1; slot < 3; ++slot) {
        EXPECT_NEAR(t[slot][0] - t[0][0], 30.0 * slot, 1e-9);
        EXPECT_NEAR(t[slot][1] - t[0][1], 0.0, 1e-9);
        EXPECT_NEAR(t[slot][2] - t[0][2], 0.0, 1e-9);
        for (int k = 0; k < 9; ++k) EXPECT_NEAR(r[slot][k], r[0][k], 1e-9);
    }
}

// The template's faces as a thin solid, and a body compared with it: a copy of the solid moved by
// the transform matches; one whose centroid lies 2e-4 off does not; a thickness within 1e-8 of 0
// is refused; face lists of equal length with a face of no partner do not pair.
TEST_P(UdfRecognizer, TheTemplateSolidMatchesItsMovedCopyOnly) {
    const SlotPlate plate = Keep(MakeThreeSlotPlate(GetParam()));
    UdfFacesetTemplate* made = Make(plate, 0, UdfFacesetTemplateOptions());
    ASSERT_NE(made, nullptr);
    UdfFacesetRecognizer* recognizer = made->GetFacesetRecognizer();
    ASSERT_EQ(recognizer->PrepareTemplateSolid(), 1);
    ASSERT_NE(recognizer->GetTemplateSheet(), 0);
    ASSERT_NE(recognizer->GetTemplateSolid(), 0);
    EXPECT_EQ(recognizer->ThickenTemplateSheet(5e-9, 2), 0);
    EXPECT_EQ(recognizer->ThickenTemplateSheet(0.5, 2), 1);
    EXPECT_EQ(recognizer->GetSheetThickness(), 0.5);

    const QVTransf moved = GetTranslateTransf(QVVector(30, 0, 0));
    QVBody copy = QVBody(recognizer->GetTemplateSolid()).Copy();
    ASSERT_FALSE(copy.IsNull());
    bodies.push_back(copy.GetTag());
    ASSERT_TRUE(copy.MILBody::Transform(moved).IsOk());
    EXPECT_EQ(recognizer->CompareWithTemplateSolid(copy.GetTag(), moved), 1);
    EXPECT_EQ(recognizer->CompareWithTemplateSolid(copy.GetTag(), GetTranslateTransf(QVVector(30.0002, 0, 0))), 0);
    EXPECT_EQ(recognizer->CompareWithTemplateSolid(0, moved), 0);

    QVTagList faces, others;
    QVBody(recognizer->GetTemplateSolid()).GetAllFaces(faces);
    ASSERT_GT(faces.GetCount(), 1);
    EXPECT_EQ(recognizer->MatchFacesByBoxOrPoint(faces, faces), 1);
    for (int i = 0; i + 1 < faces.GetCount(); ++i) others.push(faces[i]);
    others.push(plate.slots[2][0]);
    EXPECT_EQ(recognizer->MatchFacesByBoxOrPoint(faces, others), 0);
    others.push(faces[0]);
    EXPECT_EQ(recognizer->MatchFacesByBoxOrPoint(faces, others), 0);
}

// A template made on sharp rectangular slots, on a plate whose slot floors are rounded into their
// walls: the part graph does not hold it, until the rounds are bridged; then each slot is found and
// holds its two rounds.
TEST_P(UdfRecognizer, BridgedRoundsLetASharpTemplateFindRoundedSlots) {
    std::vector<Slot> slots(3);
    for (int i = 0; i < 3; ++i) {
        slots[static_cast<std::size_t>(i)].x = 15 + 30 * i;
        slots[static_cast<std::size_t>(i)].leftLean = slots[static_cast<std::size_t>(i)].rightLean = 0;
    }
    const SlotPlate sharp = Keep(MakeSlotPlate(90, slots, GetParam()));
    const SlotPlate rounded = Keep(MakeSlotPlate(90, slots, GetParam(), 1.0));
    ASSERT_EQ(rounded.fillets.size(), 6u);
    ASSERT_NE(Make(sharp, 0, UdfFacesetTemplateOptions(), 0), nullptr);
    for (const int blends : {0, 1}) {
        SCOPED_TRACE(blends ? "rounds bridged" : "rounds kept");
        UdfRecognitionContext context(rounded.body, 0);
        UdfFeatureList found;
        ASSERT_TRUE(RunUdfRecognition(&context, templates, found, &blends).IsOk());
        EXPECT_EQ(found.GetCount(), blends ? 3 : 0);
        std::set<int> rounds;
        for (int i = 0; i < found.GetCount(); ++i) {
            const AQVList<CflFeature*>& attached = found[i]->GetBlendFeatures();
            EXPECT_EQ(attached.GetCount(), 2) << i;
            for (int k = 0; k < attached.GetCount(); ++k)
                if (attached[k] && attached[k]->GetData() && attached[k]->GetData()->GetBlendFaces().GetCount() > 0)
                    rounds.insert(attached[k]->GetData()->GetBlendFaces()[0]);
        }
        if (blends) {
            EXPECT_EQ(rounds, std::set<int>(rounded.fillets.begin(), rounded.fillets.end()));
        }
        udf_delete_features(found);
    }
    // Around the faces of the middle slot only: that slot with its two rounds.
    UdfRecognitionContext context(rounded.body, 0);
    UdfPartGraph* graph = context.GetPartGraph();
    const std::set<int> picked(rounded.slots[1].begin(), rounded.slots[1].end());
    for (const udf_node* node : graph->GetNodes())
        if (!picked.count(node->GetFace().GetTag())) graph->SetNodeMark(node->GetKitNode(), 1);
    UdfFeatureList local;
    const int bridge = 1;
    ASSERT_TRUE(RunLocalUdfRecognition(&context, SlotFaceList(rounded.slots[1]), templates, local, &bridge).IsOk());
    ASSERT_EQ(local.GetCount(), 1);
    EXPECT_EQ(SlotOf(rounded, local[0]), 1);
    EXPECT_EQ(local[0]->GetBlendFeatures().GetCount(), 2);
    udf_delete_features(local);
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, UdfRecognizer, ::testing::Bool());

}  // namespace
