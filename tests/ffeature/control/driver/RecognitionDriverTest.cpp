// The recognition driver on OCCT blocks: a run works on a copy of the part, takes every feature
// volume off the copy (the volumes of the feature solids add up to the copy's change of volume) and
// leaves the part as it was; a null body is refused with its report; the link codes between
// features that share faces and the outline names that choose a shape follow their tables.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <filesystem>
#include <string>
#include <vector>

#include "MIL/para/MDL/MILEntity.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/RecognitionAttribs.h"
#include "PocketFixtures.h"
#include "ffeature/control/AqvAff.h"
#include "ffeature/control/AqvControls.h"
#include "ffeature/control/AqvNotification.h"
#include "ffeature/control/driver/RecognitionDriver.h"
#include "ffeature/control/extract/FeatureExtraction.h"
#include "ffeature/topology/AqvReport.h"
#include "parameterizers/QVOutlineShape.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"

namespace {

// Collects the message texts of a run and answers 1 to each notice, so it asks for no stop.
struct Recorder : CQVCallBackFunc {
    int OnNotify(QVCallBackRecord* record) override {
        // The null checks come first because a string cannot be built from a null pointer. The
        // text is copied, so it outlives the record.
        if (record->code == aqv_common_code("AQV_CALLBACK_MESSAGE") && record->info && record->info->GetData())
            texts.emplace_back(static_cast<const char*>(record->info->GetData()));
        return 1;
    }
    std::vector<std::string> texts;
};

double Volume(int body) {
    double v = 0.0;
    QVBody(body).GetVolume(v);
    return v;
}

// The switches the core pocket mapper sets for a run.
void MapperControls() {
    // The controls are global, so they are set before each test rather than relying on what an
    // earlier one left.
    aqv_set_control_state(AQV_CTRL_FeatureSubTypePreference, 1);
    aqv_set_control_state(AQV_CTRL_BlindType, 1);
    aqv_set_control_state(AQV_CTRL_ThroughType, 1);
    aqv_set_control_state(AQV_CTRL_DoubleBlindType, 0);
    aqv_set_control_state(AQV_CTRL_FilletedFeature, 0);
}

class Driver : public ::testing::Test {
protected:
    void SetUp() override {
        aqv_register_callback_object(&recorder);
        MapperControls();
    }
    // The recorder is a member of the fixture and dies with it, so the global pointer to it has to
    // be dropped here.
    void TearDown() override { aqv_register_callback_object(nullptr); }
    Recorder recorder;
};

TEST_F(Driver, ANullBodyIsRefusedWithItsReport) {
    int none = 0;
    AQV_Lin_List affs;
    int* cell = nullptr;
    // Even a refused run allocates the result cell. It holds 0, and the caller has to delete it.
    EXPECT_EQ(aqv_recognize_body(&none, &affs, &cell), 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(*cell, 0);
    delete cell;
    EXPECT_EQ(affs.num_entry(), 0);
    ASSERT_EQ(recorder.texts.size(), 1u);
    EXPECT_NE(recorder.texts[0].find("Body input to AQV is NULL. Terminating recognition!!"), std::string::npos);
    // The line number is part of the expected text, so reporting another number fails here.
    EXPECT_NE(recorder.texts[0].find("Line <103>"), std::string::npos);
}

TEST_F(Driver, TheFeatureVolumesAddUpToTheChangeOfTheWorkingCopy) {
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), gp_Pnt(40, 30, 10)).Shape();
    // The tool rises to z = 12, past the block's top at z = 10, so no tool face coincides with the
    // top. It removes 10 x 10 x 6 = 600.
    const TopoDS_Shape pocket = BRepPrimAPI_MakeBox(gp_Pnt(5, 5, 4), gp_Pnt(15, 15, 12)).Shape();
    // Running from z = -1 to z = 11, the cylinder passes both block faces and removes pi x 9 x 10,
    // about 282.7.
    const TopoDS_Shape hole =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(28, 15, -1), gp_Dir(0, 0, 1)), 3.0, 12.0).Shape();
    struct Part {
        const char* name;
        TopoDS_Shape shape;
        bool featured;
    };
    const std::vector<Part> parts = {
        {"plain block", block, false},
        {"block with a pocket and a hole", BRepAlgoAPI_Cut(BRepAlgoAPI_Cut(block, pocket).Shape(), hole).Shape(), true},
    };
    // Each part runs twice, as built and as a B-surface copy, and has to meet the same
    // expectations.
    for (bool nurbs : {false, true}) {
        for (const Part& p : parts) {
            SCOPED_TRACE(std::string(p.name) + (nurbs ? ", B-surface copy" : ""));
            int input = pockettest::ToBody(p.shape, nurbs);
            ASSERT_NE(input, 0);
            // The definitions are registered for this body before the run and released at the end
            // of each pass, so the next body starts afresh.
            RegisterRecognitionAttribDefs(MILEntity(input));
            const double before = Volume(input);
            AQV_Lin_List affs;
            int* cell = nullptr;
            ASSERT_EQ(aqv_recognize_body(&input, &affs, &cell), 1);
            ASSERT_NE(cell, nullptr);
            ASSERT_NE(*cell, 0);
            // The tag is taken out before the cell is freed; the body it names still exists and is
            // deleted further down.
            const int result = *cell;
            delete cell;
            // The part stays as it was.
            EXPECT_NEAR(Volume(input), before, 1e-9 * before);
            EXPECT_TRUE(QVBody(result).IsClean());
            // A depression's volume is filled into the copy, a protrusion's taken from it.
            double change = 0.0;
            // Signed sum over the features: sense 0 adds the solid's volume, any other sense
            // subtracts it. A null solid ends the test, since it would have no volume to count.
            for (int i = 0; i < affs.num_entry(); ++i) {
                auto* aff = static_cast<AQV_AFF*>(affs[i]);
                ASSERT_NE(aff->solid, 0);
                EXPECT_TRUE(QVBody(aff->solid).IsClean());
                change += aff->sense == 0 ? Volume(aff->solid) : -Volume(aff->solid);
            }
            // With pocket and hole both filled, the copy grows from about 11117.3 to 12000, and
            // the solids must give the same 882.7. The tolerance is relative to the size of the
            // body.
            EXPECT_NEAR(Volume(result) - before, change, 1e-9 * Volume(result));
            // The plain block must give no feature, so its change is 0 and the copy keeps its
            // volume.
            if (p.featured) EXPECT_GE(affs.num_entry(), 2);
            else EXPECT_EQ(affs.num_entry(), 0);
            // The features are freed one by one, and the result and the input are separate bodies,
            // so each needs its own delete.
            for (int i = 0; i < affs.num_entry(); ++i) aqv_free_aff(static_cast<AQV_AFF*>(affs[i]));
            QVBody(result).DeleteBody();
            QVBody(input).DeleteBody();
            ReleaseRecognitionAttribDefs();
        }
    }
}

TEST_F(Driver, OnRealPartsEverySolidIsValidAndTheVolumesAddUp) {
    namespace fs = std::filesystem;
    // The session has to be running before a part file can be received.
    ASSERT_TRUE(kivu::pk::EnsureSession().ok());
    const fs::path dir = fs::path(KIVU_DATA_DIR) / "mfcad";
    int features = 0, run = 0;
    for (const char* name : {"0-0-0-3-4-23", "0-0-0-7-14-23", "0-0-1-4-12-23", "0-0-2-15-21-23", "0-0-4-6-7-23"}) {
        const fs::path file = dir / (std::string(name) + ".step");
        // A missing sample is passed over, so the test can run with some of the files or none.
        if (!fs::exists(file)) continue;
        SCOPED_TRACE(name);
        std::vector<PK_PART_t> parts;
        ASSERT_TRUE(kivu::pk::ReceivePartFile(file.string(), &parts).ok());
        // A file may give several bodies; each gets its own run, attribute definitions and volume
        // check.
        for (PK_BODY_t b : kivu::pk::BodiesOfParts(parts)) {
            int input = b;
            RegisterRecognitionAttribDefs(MILEntity(input));
            const double before = Volume(input);
            AQV_Lin_List affs;
            int* cell = nullptr;
            ASSERT_EQ(aqv_recognize_body(&input, &affs, &cell), 1);
            const int result = *cell;
            delete cell;
            ++run;
            EXPECT_TRUE(QVBody(result).IsClean());
            double change = 0.0;
            for (int i = 0; i < affs.num_entry(); ++i) {
                auto* aff = static_cast<AQV_AFF*>(affs[i]);
                ASSERT_NE(aff->solid, 0);
                EXPECT_TRUE(QVBody(aff->solid).IsClean());
                change += aff->sense == 0 ? Volume(aff->solid) : -Volume(aff->solid);
                ++features;
            }
            EXPECT_NEAR(Volume(result) - before, change, 1e-9 * Volume(result));
            EXPECT_NEAR(Volume(input), before, 1e-9 * before);
            for (int i = 0; i < affs.num_entry(); ++i) aqv_free_aff(static_cast<AQV_AFF*>(affs[i]));
            // Only the result is deleted here. The input belongs to the received part and goes
            // with it after the loop over the bodies.
            QVBody(result).DeleteBody();
            ReleaseRecognitionAttribDefs();
        }
        for (PK_PART_t p : parts) PK_ENTITY_delete(1, &p);
    }
    // Bodies are counted, not files, so the test is skipped only when nothing at all was
    // recognized on.
    if (run == 0) GTEST_SKIP() << "no sample parts in " << dir;
    // The total over all samples must be above zero; a single part without features is accepted.
    EXPECT_GT(features, 0);
}

TEST(DriverLinks, SharedFacesGivePairedCodesAndTheHigherRankStays) {
    struct Row {
        int typeA, typeB, codeA, codeB;
    };
    // In a linked pair the two codes differ by 4, and swapping the types swaps the codes: 0 with 3
    // gives 6 and 2, 3 with 0 gives 2 and 6. Code 8 on both sides means no link, as for two equal
    // types.
    const std::vector<Row> rows = {
        {0, 4, 4, 0}, {0, 5, 4, 0}, {0, 3, 6, 2}, {1, 4, 5, 1}, {1, 3, 7, 3}, {3, 1, 3, 7},
        {3, 0, 2, 6}, {6, 1, 1, 5}, {7, 0, 0, 4}, {0, 0, 8, 8}, {5, 5, 8, 8}, {11, 1, 8, 8},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.typeA << " with " << r.typeB);
        // Starting from -1 shows that both codes are written even when the call returns 0.
        int a = -1, b = -1;
        EXPECT_EQ(aqv_entry_relation(r.typeA, r.typeB, &a, &b), r.codeA != 8 ? 1 : 0);
        EXPECT_EQ(a, r.codeA);
        EXPECT_EQ(b, r.codeB);
    }
    // The first argument is the new candidate, the second the code held so far. Code 8 gives way
    // from either side, as the last two calls show.
    EXPECT_EQ(aqv_prefer_relation(1, 0), 1);  // rank 3 over rank 2
    EXPECT_EQ(aqv_prefer_relation(2, 0), 0);  // rank 1 does not replace rank 2
    EXPECT_EQ(aqv_prefer_relation(3, 0), 3);  // on equal ranks the later candidate
    EXPECT_EQ(aqv_prefer_relation(6, 8), 6);
    EXPECT_EQ(aqv_prefer_relation(8, 5), 5);
}

TEST(DriverShapes, AShapeIsNamedOnlyWhenTheGivenOutlinesAgree) {
    // Two separate outlines carry the name CIRCLE, so agreement has to come from the names and not
    // from the same pointer.
    QVOutlineShape circle(0), rectangle(0), other(0);
    circle.SetName("CIRCLE");
    rectangle.SetName("RECTANGLE");
    other.SetName("CIRCLE");
    // A null outline is left out of the comparison, but with both null there is nothing to name
    // and the answer is 0.
    EXPECT_EQ(aqv_outlines_named(nullptr, nullptr, "CIRCLE"), 0);
    EXPECT_EQ(aqv_outlines_named(&circle, nullptr, "CIRCLE"), 1);
    EXPECT_EQ(aqv_outlines_named(nullptr, &circle, "CIRCLE"), 1);
    EXPECT_EQ(aqv_outlines_named(&circle, &other, "CIRCLE"), 1);
    // One matching outline is not enough: a circle and a rectangle together are refused under
    // either name.
    EXPECT_EQ(aqv_outlines_named(&circle, &rectangle, "CIRCLE"), 0);
    EXPECT_EQ(aqv_outlines_named(&circle, &rectangle, "RECTANGLE"), 0);
    // The end outlines of no feature are none.
    QVOutlineShape* first = &circle;
    // Both pointers start out set, so the nulls below prove that the call cleared them.
    QVOutlineShape* second = &circle;
    aqv_find_end_outlines(nullptr, &first, &second);
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second, nullptr);
}

}  // namespace
