// The option mapping of the four mapping entries: which recognition option reaches which pocket
// recognition setting through which entry, and when a setup direction is used.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "featuremodel/CMfgRecognitionOptions.h"
#include "geometry/QVUnitVector.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/pipeline/McPocketPipeline.h"

namespace {

// Each test puts values into CMfgRecognitionOptions, sends them through FillRunSettings for the
// four entries and reads the resulting McPocketRecognitionSettings back through its getters. No
// pocket is recognised and no body is built, so a failure points at the mapping itself. The tests
// walk this array by index, and its order is a rule they rely on: it matches the columns of the
// passes table, and checks such as e >= 2 or e == 3 pick entries by position. The fixture resets
// the pipeline state around every test.
constexpr McPocketMappingEntry kEntries[4] = {McPocketMappingEntry::Body, McPocketMappingEntry::Local,
                                              McPocketMappingEntry::Faces, McPocketMappingEntry::StepFaces};

// One line of the mapping table. The carried function returns 1 or 0, so its result compares
// directly with a passes column, whose order is that of kEntries. Rows that leave out the last
// member get onByDefault 0 from its initialiser.
struct OptionRow {
    std::string name;
    // Turns the option on (or to a value other than its default).
    std::function<void(CMfgRecognitionOptions&)> set;
    // 1 when the setting carries the option's value.
    std::function<int(const McPocketRecognitionSettings&)> carried;
    // Whether Map, MapLocal, MapFacesWithOptions and MapFacesWithStepOptions pass it on.
    int passes[4];
    // 1 when the option is on in default options already.
    int onByDefault = 0;
};

// Starts from the mill options already held, lets the edit change them, then stores them back. The
// edit works on a local object, so without the final set call it would never reach the options.
void Mill(CMfgRecognitionOptions& options, const std::function<void(GeneralRecognitionOptions&)>& edit) {
    GeneralRecognitionOptions mill;
    options.GetMillOptions(mill);
    edit(mill);
    options.SetMillOptions(mill);
}

class RunSettings : public ::testing::Test {
protected:
    // Resetting both before and after keeps state left by an earlier test out of this one, and
    // this one's out of the next.
    void SetUp() override { ResetMcPocketPipelineState(); }
    void TearDown() override { ResetMcPocketPipelineState(); }
};

} // namespace

TEST_F(RunSettings, EachEntryPassesItsOwnSubsetOfTheOptions) {
    const OptionRow rows[] = {
        {"overhangs",
         [](CMfgRecognitionOptions& o) { o.SetOverhangsAndMultilevelThroughPockets(1); },
         [](const McPocketRecognitionSettings& s) {
             // One option drives two settings here, so the row counts as carried only when both
             // are on.
             return s.GetMultilevelBlind() && s.GetMultilevelThrough();
         },
         {1, 0, 0, 0}},
        {"c-axis",
         [](CMfgRecognitionOptions& o) { o.SetRecognizeCAxisFeatures(1); },
         [](const McPocketRecognitionSettings& s) { return s.GetCAxisFeatures(); },
         {0, 0, 1, 0}},
        {"ignore clue directions",
         [](CMfgRecognitionOptions& o) {
             Mill(o, [](GeneralRecognitionOptions& m) { m.SetIgnoreOtherClueDirections(1); });
         },
         [](const McPocketRecognitionSettings& s) { return s.GetIgnoreOtherClueDirections(); },
         {1, 1, 1, 1}},
        {"generic protrusions",
         [](CMfgRecognitionOptions& o) {
             Mill(o, [](GeneralRecognitionOptions& m) { m.SetGenericProtrusions(1); });
         },
         [](const McPocketRecognitionSettings& s) { return s.GetGenericProtrusions(); },
         {1, 1, 1, 1}},
        {"mill turn flats",
         [](CMfgRecognitionOptions& o) {
             Mill(o, [](GeneralRecognitionOptions& m) { m.SetMillTurnFlats(1); });
         },
         [](const McPocketRecognitionSettings& s) { return s.GetMillTurnFlats(); },
         {0, 1, 1, 1}},
        {"profile merging off",
         [](CMfgRecognitionOptions& o) {
             // This row runs the other way round: the option is switched off and carried gives 1
             // for a setting of 0. For the last two entries the expected 0 therefore means that
             // merging stays on in the settings although the option turned it off.
             Mill(o, [](GeneralRecognitionOptions& m) { m.SetProfileMerging(0); });
         },
         [](const McPocketRecognitionSettings& s) { return s.GetProfileMerging() == 0 ? 1 : 0; },
         {1, 1, 0, 0}},
        {"non uniform draft",
         [](CMfgRecognitionOptions& o) {
             Mill(o, [](GeneralRecognitionOptions& m) { m.SetNonUniformDraftAngle(1); });
         },
         [](const McPocketRecognitionSettings& s) { return s.GetNonUniformDraftAngle(); },
         {1, 1, 0, 0}},
        {"fast recognition",
         [](CMfgRecognitionOptions& o) {
             Mill(o, [](GeneralRecognitionOptions& m) { m.SetFastRecognitionActive(1); });
         },
         [](const McPocketRecognitionSettings& s) { return s.GetFastRecognition(); },
         {1, 1, 0, 0}},
        {"corner through",
         [](CMfgRecognitionOptions& o) { o.SetMcCornerThroughPocket(1); },
         [](const McPocketRecognitionSettings& s) { return s.GetRecognizeCornerThroughPockets(); },
         {1, 1, 1, 1}},
        {"partial visible",
         [](CMfgRecognitionOptions& o) {
             Mill(o, [](GeneralRecognitionOptions& m) { m.SetPartialVisibleFeature(1); });
         },
         [](const McPocketRecognitionSettings& s) { return s.GetPartialVisibleFeatures(); },
         {1, 0, 0, 0}},
        {"through slots",
         [](CMfgRecognitionOptions& o) {
             // This option is on in default options already, so setting it changes nothing; the
             // trailing 1 in the row makes the default run expect the same passes values.
             Mill(o, [](GeneralRecognitionOptions& m) { m.SetRecognizeThroughSlot(1); });
         },
         [](const McPocketRecognitionSettings& s) { return s.GetRecognizeThroughSlots(); },
         {1, 0, 0, 0},
         1},
        {"tee grooves",
         [](CMfgRecognitionOptions& o) {
             Mill(o, [](GeneralRecognitionOptions& m) { m.SetRecognizeTeeGroove(1); });
         },
         [](const McPocketRecognitionSettings& s) { return s.GetRecognizeTeeGrooves(); },
         {1, 0, 0, 0}},
        {"obstructed",
         [](CMfgRecognitionOptions& o) {
             Mill(o, [](GeneralRecognitionOptions& m) { m.SetObstructedFeature(1); });
         },
         [](const McPocketRecognitionSettings& s) { return s.GetObstructedFeatures(); },
         {1, 0, 0, 0}},
        {"stepped pocket as island",
         [](CMfgRecognitionOptions& o) {
             // The value 2 is compared exactly, so a mapping that reduced the option to on or off
             // would fail the row.
             Mill(o, [](GeneralRecognitionOptions& m) { m.SetSteppedPocketAsIsland(2); });
         },
         [](const McPocketRecognitionSettings& s) { return s.GetSteppedPocketAsIsland() == 2 ? 1 : 0; },
         {0, 0, 0, 1}},
        {"turn axis",
         [](CMfgRecognitionOptions& o) {
             Mill(o, [](GeneralRecognitionOptions& m) {
                 // Direction and point differ, so an axis handed over with the two swapped would
                 // be noticed.
                 const double d[3] = {0, 0, 1}, p[3] = {1, 2, 3};
                 m.SetMillTurnAxis(d, p);
             });
         },
         [](const McPocketRecognitionSettings& s) {
             QVVector d, p;
             s.GetTurnAxis(d, p);
             return (d == QVVector(0, 0, 1) && p == QVVector(1, 2, 3)) ? 1 : 0;
         },
         {0, 1, 1, 1}},
        {"hole limits",
         [](CMfgRecognitionOptions& o) {
             HoleRecognitionOptions hole;
             o.GetHoleOptions(hole);
             // Both values differ from what default options give, 1000000 and 180, so finding them
             // in the settings shows that they came from these options.
             hole.SetUpperLimitDiameter(42.0);
             hole.SetMinimumWrapAngle(90.0);
             o.SetHoleOptions(hole);
         },
         [](const McPocketRecognitionSettings& s) {
             return s.GetHoleUpperLimitDiameter() == 42.0 && s.GetHoleMinimumWrapAngle() == 90.0 ? 1 : 0;
         },
         {1, 1, 1, 1}},
    };
    // A single mapper serves all rows and entries, so a value it kept from one call would show up
    // as a failure in a later one.
    CMfgMcPocketMapper mapper;
    for (const OptionRow& row : rows) {
        CMfgRecognitionOptions options;
        row.set(options);
        for (int e = 0; e < 4; ++e) {
            // Fresh settings for each entry, so a value written for the previous entry cannot pass
            // as this one's.
            McPocketRecognitionSettings settings;
            QVVector direction;
            mapper.FillRunSettings(kEntries[e], options, 0, 0, settings, direction);
            EXPECT_EQ(row.carried(settings), row.passes[e]) << row.name << " through entry " << e;
            // With default options, only an option that is on by default is carried.
            McPocketRecognitionSettings plain;
            mapper.FillRunSettings(kEntries[e], CMfgRecognitionOptions(), 0, 0, plain, direction);
            // For example, through slots with default options expects 1 for the Body entry and 0
            // for the other three, while overhangs expects 0 for all four.
            EXPECT_EQ(row.carried(plain), row.onByDefault ? row.passes[e] : 0)
                << row.name << " unset, entry " << e;
        }
    }
}

TEST_F(RunSettings, FixedValuesAndTheFilletedModeFollowTheEntry) {
    CMfgMcPocketMapper mapper;
    mapper.SetBodySense(0);
    for (int mode : {0, 1}) {
        mapper.SetFilletedPocketMode(mode);
        for (int e = 0; e < 4; ++e) {
            McPocketRecognitionSettings s;
            QVVector direction;
            mapper.FillRunSettings(kEntries[e], CMfgRecognitionOptions(), 0, 0, s, direction);
            const bool faceEntry = e >= 2;
            // The first two entries follow the mapper's mode, whereas the two face entries
            // recognise blends even with mode 0.
            EXPECT_EQ(s.GetRecognizeBlends(), faceEntry ? 1 : mode) << e;
            EXPECT_EQ(s.GetHoleCheck(), 1) << e;
            EXPECT_EQ(s.GetBodyOrientation(), 0) << e;
            // The hole options' wrap angle (180 by default) replaces the settings' own default.
            EXPECT_DOUBLE_EQ(s.GetHoleMinimumWrapAngle(), 180.0) << e;
            EXPECT_DOUBLE_EQ(s.GetHoleUpperLimitDiameter(), 1000000.0) << e;
            EXPECT_DOUBLE_EQ(s.GetAngleTolerance(), e == 3 ? 0.0 : 0.1) << e;
            EXPECT_EQ(s.GetPreferredDirectionCount(), 0) << e;
            // With no preferred directions the pointer is null, so the count has to be checked
            // before indexing.
            EXPECT_EQ(s.GetPreferredDirections(), nullptr) << e;
        }
    }
}

TEST_F(RunSettings, StepValuesPassOnlyWithTheSteppedIslandKind) {
    CMfgMcPocketMapper mapper;
    // The cases show the step values passing independently: with kind 1, steps 0 and 4 arrive as 0
    // and 4, so a zero first step does not hold back the second. With kind 0, steps 3 and 4 both
    // arrive as 0.
    struct Case {
        int kind, stepA, stepB, wantA, wantB;
    } cases[] = {{0, 3, 4, 0, 0}, {1, 3, 4, 3, 4}, {1, 0, 4, 0, 4}, {2, 5, 0, 5, 0}};
    for (const Case& c : cases) {
        CMfgRecognitionOptions options;
        Mill(options, [&](GeneralRecognitionOptions& m) { m.SetSteppedPocketAsIsland(c.kind); });
        McPocketRecognitionSettings s;
        QVVector direction;
        mapper.FillRunSettings(McPocketMappingEntry::StepFaces, options, c.stepA, c.stepB, s, direction);
        EXPECT_EQ(s.GetSteppedPocketAsIsland(), c.kind);
        EXPECT_EQ(s.GetSteppedPocketFlag2(), c.wantA) << c.kind << " " << c.stepA;
        EXPECT_EQ(s.GetSteppedPocketFlag3(), c.wantB) << c.kind << " " << c.stepB;
        // The other entries never take the step values.
        mapper.FillRunSettings(McPocketMappingEntry::Faces, options, c.stepA, c.stepB, s, direction);
        // The same settings object is used again on purpose: in the case 1, 3, 4 it still holds 3
        // from the StepFaces call, so the Faces call must write 0 over it.
        EXPECT_EQ(s.GetSteppedPocketFlag2(), 0);
    }
}

TEST_F(RunSettings, PreferredDirectionsAreCappedAtTwenty) {
    CMfgMcPocketMapper mapper;
    // One below the cap, one exactly at it and one above it.
    for (int count : {1, 20, 25}) {
        std::vector<double> values;
        for (int i = 0; i < count; ++i) {
            values.push_back(0.0);
            values.push_back(0.0);
            // Even positions point down and odd ones up, which lets the check below tell which end
            // of the list was kept.
            values.push_back(i % 2 ? 1.0 : -1.0);
        }
        CMfgRecognitionOptions options;
        Mill(options, [&](GeneralRecognitionOptions& m) { m.SetPreferredDirections(count, values.data()); });
        for (int e = 0; e < 4; ++e) {
            McPocketRecognitionSettings s;
            QVVector direction;
            mapper.FillRunSettings(kEntries[e], options, 0, 0, s, direction);
            // This has to stop the test on failure, because the next line reads through the
            // pointer.
            ASSERT_EQ(s.GetPreferredDirectionCount(), count < 20 ? count : 20) << count;
            // Index 2 is the z of the first direction. With 25 given, keeping the last 20 would
            // start at position 5, which is odd and has z 1, so -1 shows that the first ones are
            // kept.
            EXPECT_DOUBLE_EQ(s.GetPreferredDirections()[2], -1.0);
        }
    }
}

TEST_F(RunSettings, SetupDirectionIsUsedUnlessNullOrAFilter) {
    CMfgMcPocketMapper mapper;
    // The length 1e-12 counts as null just as a zero vector does, and a switch of 1 keeps even the
    // valid direction (0, 0, -2) from being used.
    struct Case {
        double x, y, z;
        int filter, use;
    } cases[] = {{0, 0, 0, 0, 0}, {0, 0, -2, 0, 1}, {0, 0, -2, 1, 0}, {1e-12, 0, 0, 0, 0}, {1, 1, 0, 0, 1}};
    for (const Case& c : cases) {
        CMfgRecognitionOptions options;
        options.SetSetupDirection(c.x, c.y, c.z);
        options.SetSetupDirectionSwitch(c.filter);
        for (int e = 0; e < 4; ++e) {
            McPocketRecognitionSettings s;
            QVVector direction;
            // The return value tells whether the setup direction was used.
            EXPECT_EQ(mapper.FillRunSettings(kEntries[e], options, 0, 0, s, direction), c.use)
                << c.x << " " << c.z << " filter " << c.filter;
            QVVector machining;
            s.GetMachiningDirection(machining);
            if (c.use) {
                // The direction arrives with unit length: (0, 0, -2) becomes (0, 0, -1), and (1,
                // 1, 0) becomes about (0.707, 0.707, 0).
                EXPECT_TRUE(machining == normalise(QVVector(c.x, c.y, c.z)));
            } else {
                // An unused direction leaves the machining direction equal to a default vector,
                // also when a filter direction was given.
                EXPECT_TRUE(machining == QVVector());
            }
        }
    }
}
