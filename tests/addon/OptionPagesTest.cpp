// The option pages at the level of the options record: what each page loads, stores and resets.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "AddonUiFixtures.h"
#include "addon/CYMFaceDirections.h"
#include "addon/CYMFeatureOptionsSheet.h"

namespace {

using uitest::MessageBoxes;
using uitest::TestFaces;

// Compares each component with an absolute tolerance of 1e-9, since a direction taken from a face
// is the result of arithmetic. The EXPECT macros do not stop at a mismatch, so one call can report
// x, y and z together. A failure is reported at a line in this helper, not at the calling test.
void ExpectDirection(const CMfgRecognitionOptions& o, double x, double y, double z) {
    double a, b, c;
    o.GetSetupDirection(a, b, c);
    EXPECT_NEAR(a, x, 1e-9);
    EXPECT_NEAR(b, y, 1e-9);
    EXPECT_NEAR(c, z, 1e-9);
}

// Reads the record anew at each call. A test that stores a page must therefore call it again,
// because a result taken earlier does not show what a later ExchangeOptions(1) wrote. HoleOf and
// TurnOf work the same way for their parts of the record.
GeneralRecognitionOptions MillOf(const CMfgRecognitionOptions& o) {
    GeneralRecognitionOptions g;
    o.GetMillOptions(g);
    return g;
}

HoleRecognitionOptions HoleOf(const CMfgRecognitionOptions& o) {
    HoleRecognitionOptions h;
    o.GetHoleOptions(h);
    return h;
}

CMfgTurnOptions TurnOf(const CMfgRecognitionOptions& o) {
    CMfgTurnOptions t;
    o.GetTurnOptions(t);
    return t;
}

// ---- hole page

TEST(HolePage, LoadsFromTheRecordAndStoresEveryFieldBack) {
    CMfgRecognitionOptions options;
    HoleRecognitionOptions h;
    // Boss 1 and partial hole 0 are the opposite of what SetDefaults gives on this page (0 and 1),
    // so the checks after construction can pass only if the constructor really read the record.
    h.SetBoss(1);
    h.SetPartialHole(0);
    h.SetMinimumWrapAngle(90.0);
    options.SetHoleOptions(h);
    CYMHoleControlDlg page(&options);
    EXPECT_EQ(page.m_boss, 1);
    EXPECT_EQ(page.m_partialHole, 0);
    EXPECT_EQ(page.m_minWrapAngle, 90.0);
    // This field was not set above, so the 5 is what a default-constructed HoleRecognitionOptions
    // carries.
    EXPECT_EQ(page.m_obstructionSamples, 5);

    // Each row pairs a page field with the getter that must return it after a store. The pointers
    // to members let one loop write and another one check, so covering a further int field takes
    // just one more row.
    struct IntCase {
        int CYMHoleControlDlg::*field;
        int (HoleRecognitionOptions::*get)() const;
    } ints[] = {{&CYMHoleControlDlg::m_sphericalHole, &HoleRecognitionOptions::GetSphericalHole},
                {&CYMHoleControlDlg::m_holeWithProtrusion, &HoleRecognitionOptions::GetHoleWithProtrusion},
                {&CYMHoleControlDlg::m_partialHoleInteraction, &HoleRecognitionOptions::GetPartialHoleWithInteraction},
                {&CYMHoleControlDlg::m_coaxialAcrossLayers, &HoleRecognitionOptions::GetCoaxialHoleChainsAcrossLayers},
                {&CYMHoleControlDlg::m_inaccessibleAsGrooves, &HoleRecognitionOptions::GetInaccessibleHolesAsGrooves},
                {&CYMHoleControlDlg::m_partialBoss, &HoleRecognitionOptions::GetPartialBoss},
                {&CYMHoleControlDlg::m_userCompoundHole, &HoleRecognitionOptions::GetUserDefinedCompoundHole},
                {&CYMHoleControlDlg::m_mixedTypeHole, &HoleRecognitionOptions::GetMixedTypeHole},
                {&CYMHoleControlDlg::m_voidRegion, &HoleRecognitionOptions::GetVoidRegion},
                {&CYMHoleControlDlg::m_matchingCoaxial, &HoleRecognitionOptions::GetMatchingCoaxialHoles},
                {&CYMHoleControlDlg::m_splitHoles, &HoleRecognitionOptions::GetSplitHoles},
                {&CYMHoleControlDlg::m_disconnectedHoles, &HoleRecognitionOptions::GetDisconnectedHoles},
                {&CYMHoleControlDlg::m_vertexPropagation, &HoleRecognitionOptions::GetVertexPropagation},
                {&CYMHoleControlDlg::m_splitInaccessibleChain, &HoleRecognitionOptions::GetSplitInaccessibleHoleChain},
                {&CYMHoleControlDlg::m_correctChainAxis, &HoleRecognitionOptions::GetCorrectHoleChainAxis},
                {&CYMHoleControlDlg::m_associateFillet, &HoleRecognitionOptions::GetAssociateFilletInformation},
                {&CYMHoleControlDlg::m_toleranceFactor, &HoleRecognitionOptions::GetToleranceFactor},
                {&CYMHoleControlDlg::m_obstructionSamples, &HoleRecognitionOptions::GetObstructionCheckSamples}};
    // Gives each row its own number: the first gets 11, m_toleranceFactor 27 and
    // m_obstructionSamples 28. If two fields were swapped on the way to the record, both getters
    // would return the wrong number, which a plain 1 in every field would not reveal. It also
    // shows that this page stores its switches as they are, without reducing them to 0 or 1.
    int value = 10;
    for (const IntCase& c : ints) page.*c.field = ++value;
    page.m_positionTolerance = 0.25;
    page.m_angleTolerance = 0.125;
    page.m_upperLimitDiameter = 40.0;
    // Differs from the 90.0 loaded above, so the later check cannot pass on the old value.
    page.m_minWrapAngle = 200.0;
    // Nothing reaches the record before the sheet stores the page.
    EXPECT_EQ(HoleOf(options).GetToleranceFactor(), 4);
    // The argument gives the direction of the transfer: 1 writes the page into the record, 0 fills
    // the page from the record.
    page.ExchangeOptions(1);
    const HoleRecognitionOptions stored = HoleOf(options);
    // The counter must start from 10 again and the loop must walk the table in the same order as
    // the writing loop, since the expected numbers are not kept in the rows.
    value = 10;
    for (const IntCase& c : ints) EXPECT_EQ((stored.*c.get)(), ++value);
    EXPECT_EQ(stored.GetHolePositionTolerance(), 0.25);
    EXPECT_EQ(stored.GetAngleTolerance(), 0.125);
    EXPECT_EQ(stored.GetUpperLimitDiameter(), 40.0);
    EXPECT_EQ(stored.GetMinimumWrapAngle(), 200.0);
}

TEST(HolePage, DefaultChangesThePageOnly) {
    CMfgRecognitionOptions options;
    // Boss 1 and tolerance factor 9 both differ from the page defaults 0 and 4. After SetDefaults
    // the page must show the defaults while the record still returns 1 and 9.
    HoleRecognitionOptions h;
    h.SetBoss(1);
    h.SetToleranceFactor(9);
    options.SetHoleOptions(h);
    CYMHoleControlDlg page(&options);
    page.SetDefaults();
    EXPECT_EQ(page.m_boss, 0);
    EXPECT_EQ(page.m_toleranceFactor, 4);
    EXPECT_EQ(page.m_partialHole, 1);
    EXPECT_EQ(page.m_upperLimitDiameter, 1000000.0);
    EXPECT_EQ(HoleOf(options).GetBoss(), 1);
    EXPECT_EQ(HoleOf(options).GetToleranceFactor(), 9);
}

// ---- main page

TEST(MainPage, StoresItsSwitchesValuesAndTheGenericMillingFlag) {
    CMfgRecognitionOptions options;
    // This flag lives with the caller and not in the options record. The page receives its address
    // and writes through it when it stores, so the variable must outlive the page.
    int genericMilling = 0;
    CYMMainControlDlg page(&options, &genericMilling);
    page.ExchangeOptions(0);
    // The record is untouched so far, so these are the values of a new CMfgRecognitionOptions. The
    // test later stores 0, 90.0 and 0 in the same three fields, so that none of the final checks
    // can pass on a starting value.
    EXPECT_EQ(page.m_simplifiedGeometry, 1);
    EXPECT_EQ(page.m_isolatedFilletAngle, 105.0);
    EXPECT_EQ(page.m_bodySense, 1);
    struct Case {
        int CYMMainControlDlg::*field;
        int (CMfgRecognitionOptions::*get)() const;
    } cases[] = {
        {&CYMMainControlDlg::m_fillets, &CMfgRecognitionOptions::GetRecognizeFillets},
        {&CYMMainControlDlg::m_chamfers, &CMfgRecognitionOptions::GetRecognizeChamfers},
        {&CYMMainControlDlg::m_overhangs, &CMfgRecognitionOptions::GetOverhangsAndMultilevelThroughPockets},
        {&CYMMainControlDlg::m_edgeFeatures, &CMfgRecognitionOptions::GetRecognizeEdgeFeatures},
        {&CYMMainControlDlg::m_cAxisFeatures, &CMfgRecognitionOptions::GetRecognizeCAxisFeatures},
        {&CYMMainControlDlg::m_perimeterFeatures, &CMfgRecognitionOptions::GetRecognizePerimeterFeatures},
        {&CYMMainControlDlg::m_fastRecognition, &CMfgRecognitionOptions::GetFastRecognition},
        {&CYMMainControlDlg::m_featureAxisCorrection, &CMfgRecognitionOptions::GetFeatureAxisCorrection},
        {&CYMMainControlDlg::m_millingCorrection, &CMfgRecognitionOptions::GetMillingInterpretationCorrection},
        {&CYMMainControlDlg::m_mergeIntersecting, &CMfgRecognitionOptions::GetMergeIntersectingPockets},
        {&CYMMainControlDlg::m_extendSlotProfile, &CMfgRecognitionOptions::GetExtendSlotProfile},
        {&CYMMainControlDlg::m_wallChain, &CMfgRecognitionOptions::GetUseWallChainInformation},
        {&CYMMainControlDlg::m_groupBySetup, &CMfgRecognitionOptions::GetGroupFeaturesInSetupDirection},
        {&CYMMainControlDlg::m_firingPoints, &CMfgRecognitionOptions::GetFiringPointCount},
    };
    // Sets m_firingPoints to 1 as well, although it is a count and not a switch. The assignment of
    // 250 has to come after this loop, or it would be lost.
    for (const Case& c : cases) page.*c.field = 1;
    page.m_simplifiedGeometry = 0;
    page.m_firingPoints = 250;
    page.m_isolatedFilletAngle = 90.0;
    page.m_islandChildCheck = 1;
    page.m_bodySense = 0;
    page.m_genericMilling = 1;
    page.m_edgeEdgeMapType = 1;
    page.ExchangeOptions(1);
    // Comparing the pointer to member picks out the one row with a different expectation: 250 for
    // the firing points, 1 for the rest.
    for (const Case& c : cases) EXPECT_EQ((options.*c.get)(), c.field == &CYMMainControlDlg::m_firingPoints ? 250 : 1);
    EXPECT_EQ(options.GetSimplifiedGeometry(), 0);
    EXPECT_EQ(options.GetIsolatedFilletAngle(), 90.0);
    // The island check is kept in the milling options, the same part of the record that the pocket
    // page writes, and not directly in CMfgRecognitionOptions like the switches in the table.
    EXPECT_EQ(MillOf(options).GetChildParentIslandCheck(), 1);
    BodyOrientationOptions sense;
    options.GetBodyOrientation(sense);
    EXPECT_EQ(sense.GetBodySense(), 0);
    EXPECT_EQ(genericMilling, 1);
    // Without a combo window the page's own type is kept.
    EXPECT_EQ(options.GetEdgeEdgeMapType(), 1);
}

TEST(MainPage, DefaultResetsThePageOnlySoThatCancelKeepsEverything) {
    CMfgRecognitionOptions options;
    options.SetRecognizeFillets(1);
    options.SetIsolatedFilletAngle(80.0);
    // The hole options and the set-up direction are not this page's own. They serve as witnesses
    // that neither the reset nor the store of the main page touches the rest of the record.
    HoleRecognitionOptions h;
    h.SetBoss(1);
    options.SetHoleOptions(h);
    options.SetSetupDirection(0, 0, 1);
    int genericMilling = 1;
    CYMMainControlDlg page(&options, &genericMilling);
    page.ExchangeOptions(0);
    page.SetDefaults();
    EXPECT_EQ(page.m_fillets, 0);
    EXPECT_EQ(page.m_isolatedFilletAngle, 105.0);
    // The generic-milling box is not a record option and keeps its value.
    EXPECT_EQ(page.m_genericMilling, 1);
    // Cancel: nothing is stored, nothing has changed.
    EXPECT_EQ(options.GetRecognizeFillets(), 1);
    EXPECT_EQ(options.GetIsolatedFilletAngle(), 80.0);
    EXPECT_EQ(HoleOf(options).GetBoss(), 1);
    // OK: the page's defaults go in, options of other pages and the set-up direction stay.
    page.ExchangeOptions(1);
    EXPECT_EQ(options.GetRecognizeFillets(), 0);
    EXPECT_EQ(options.GetIsolatedFilletAngle(), 105.0);
    EXPECT_EQ(HoleOf(options).GetBoss(), 1);
    ExpectDirection(options, 0, 0, 1);
    EXPECT_EQ(genericMilling, 1);
}

TEST(MainPage, APlanarClueFaceSetsBodySenseByItsOrientation) {
    const uitest::Faces& faces = TestFaces();
    struct Case {
        int face;
        int ticked;
        int stored;
        size_t messages;
    } cases[] = {
        {faces.top, 1, 1, 0},       // outward normal points away from the body's middle
        {faces.inverted, 1, 0, 0},  // the faces of this sheet point inwards
        {faces.inverted, 0, 0, 0},
        {faces.cylinder, 1, 1, 1},  // not planar: the message, and Body Sense as ticked
        {faces.cylinder, 0, 0, 1},
    };
    // Everything is built anew in each pass, so the message count applies to one case only. The
    // two rows with the inverted face store 0 whether the box is ticked or not, which shows that a
    // planar face overrides the tick. The two cylinder rows store the tick itself.
    for (const Case& c : cases) {
        MessageBoxes boxes;
        CMfgRecognitionOptions options;
        CYMMainControlDlg page(&options, nullptr);
        page.ExchangeOptions(0);
        // Has to follow the load, which would otherwise overwrite the tick with the record's
        // value. The null flag pointer above also shows that the page can load and store without a
        // generic-milling variable.
        page.m_bodySense = c.ticked;
        page.m_surfaceOrientation.AddFace(c.face);
        page.ExchangeOptions(1);
        BodyOrientationOptions sense;
        options.GetBodyOrientation(sense);
        EXPECT_EQ(sense.GetBodySense(), c.stored) << c.face << " " << c.ticked;
        // ASSERT leaves the test when the count is wrong, so the first text is never read from an
        // empty list.
        ASSERT_EQ(boxes.Texts().size(), c.messages);
        if (c.messages) {
            EXPECT_EQ(boxes.Texts()[0], "Selected Face is non-planar : Setup direction not set");
        }
    }
}

// ---- pocket page

TEST(PocketPage, StoresSwitchesDirectionsAndTheSetupClue) {
    const uitest::Faces& faces = TestFaces();
    MessageBoxes boxes;
    CMfgRecognitionOptions options;
    CYMPocketControlDlg page(&options);
    EXPECT_EQ(page.m_cornerProtrusion, 1);
    EXPECT_EQ(page.m_teeGroove, 0);
    page.m_teeGroove = 1;
    page.m_openSlotsWithIslands = 1;
    page.m_cornerIslandsInSlots = 0;
    page.m_setupAsFilter = 1;
    page.m_mcCornerThroughPocket = 1;
    page.m_preferredDirections.AddFace(faces.top);
    // A non-planar face among the preferred directions still takes up a place: the count becomes 2
    // and its direction is (0, 0, 0). It raises no message, unlike a non-planar set-up clue face,
    // which is why no text is expected after this store.
    page.m_preferredDirections.AddFace(faces.cylinder);
    page.m_setupClueFace.AddFace(faces.top);
    page.ExchangeOptions(1);
    const GeneralRecognitionOptions g = MillOf(options);
    EXPECT_EQ(g.GetRecognizeTeeGroove(), 1);
    EXPECT_EQ(g.GetOpenSlotsWithIslands(), 1);
    EXPECT_EQ(g.GetCornerIslandsInSlots(), 0);
    EXPECT_EQ(options.GetSetupDirectionSwitch(), 1);
    EXPECT_EQ(options.GetMcCornerThroughPocket(), 1);
    ASSERT_EQ(g.GetPreferredDirectionCount(), 2);
    // Holds three doubles per direction, here 2 * 3 = 6. GetPreferredDirections receives no buffer
    // size, so the array has to fit the count checked just before.
    double d[6];
    g.GetPreferredDirections(d);
    const double expected[6] = {0, 0, -1, 0, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(d[i], expected[i], 1e-9) << i;
    ExpectDirection(options, 0, 0, -1);
    EXPECT_TRUE(boxes.Texts().empty());

    // The page shows the stored TEE groove again when the sheet is built anew.
    CYMPocketControlDlg again(&options);
    EXPECT_EQ(again.m_teeGroove, 1);
    // A non-planar clue keeps the direction; an empty preferred list removes the directions.
    again.m_setupClueFace.AddFace(faces.cylinder);
    again.ExchangeOptions(1);
    ExpectDirection(options, 0, 0, -1);
    // The new page did not take over the two faces chosen on the first one. Its list starts empty
    // although the record held two directions, and so storing it brings the count from 2 to 0.
    EXPECT_EQ(MillOf(options).GetPreferredDirectionCount(), 0);
    // The same recorder has been active since the start of the test. As the first store left it
    // empty, the single text must come from the second store.
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0], "Selected Face is non-planar : Setup direction not set");
}

TEST(PocketPage, MorePreferredFacesThanTheOptionsHoldAreCutWithAMessage) {
    const uitest::Faces& faces = TestFaces();
    struct Case {
        int faces;
        int stored;
        size_t messages;
    } cases[] = {{20, 20, 0}, {21, 20, 1}, {25, 20, 1}};
    for (const Case& c : cases) {
        MessageBoxes boxes;
        CMfgRecognitionOptions options;
        CYMPocketControlDlg page(&options);
        // Odd indexes add the side face and even ones the top face. With 21 faces the one left out
        // is index 20, a top face. Had the page kept the last 20 instead of the first, the final
        // place would hold a top face with x = 0, and the check on d[57] would fail.
        for (int i = 0; i < c.faces; ++i) page.m_preferredDirections.AddFace(i % 2 ? faces.side : faces.top);
        page.ExchangeOptions(1);
        const GeneralRecognitionOptions g = MillOf(options);
        EXPECT_EQ(g.GetPreferredDirectionCount(), c.stored) << c.faces;
        // Room for the maximum of 20 directions with three components each. The 20th starts at
        // index 19 * 3 = 57.
        double d[60];
        g.GetPreferredDirections(d);
        EXPECT_NEAR(d[57], -1.0, 1e-9);  // the 20th face is the side face: (-1, 0, 0)
        EXPECT_EQ(boxes.Texts().size(), c.messages) << c.faces;
    }
}

TEST(PocketPage, DefaultChangesThePageAndEmptiesTheListsOnly) {
    const uitest::Faces& faces = TestFaces();
    CMfgRecognitionOptions options;
    GeneralRecognitionOptions g;
    // Base body 0 and the set-up switch 1 are the opposite of the page defaults 1 and 0, so a
    // reset that leaked into the record would show in the checks at the end.
    g.SetBaseBody(0);
    options.SetMillOptions(g);
    options.SetSetupDirectionSwitch(1);
    HoleRecognitionOptions h;
    h.SetBoss(1);
    options.SetHoleOptions(h);
    CYMPocketControlDlg page(&options);
    page.m_setupClueFace.AddFace(faces.top);
    page.SetDefaults();
    EXPECT_EQ(page.m_baseBody, 1);
    EXPECT_EQ(page.m_setupAsFilter, 0);
    EXPECT_EQ(page.m_setupClueFace.GetFaceCount(), 0);
    EXPECT_EQ(MillOf(options).GetBaseBody(), 0);
    EXPECT_EQ(options.GetSetupDirectionSwitch(), 1);
    EXPECT_EQ(HoleOf(options).GetBoss(), 1);
}

TEST(PocketDebugDialog, LoadsAndStoresItsSwitches) {
    CMfgRecognitionOptions options;
    GeneralRecognitionOptions g;
    // A 2 is used on purpose: the dialog turns it into 0, because here only 1 counts as on.
    g.SetUseMcPocket(2);
    g.SetChildParentIslandCheck(1);
    options.SetMillOptions(g);
    options.SetFastRecognition(1);
    options.SetMillingInterpretationCorrection(1);
    CYMPocketOptionDlg dialog(&options, nullptr);
    EXPECT_EQ(dialog.m_useMcPocket, 0);
    EXPECT_EQ(dialog.m_islandProtrusion, 1);
    EXPECT_EQ(dialog.m_fastRecognition, 1);
    dialog.m_useMcPocket = 1;
    dialog.m_axisCorrection = 1;
    dialog.m_overhangs = 1;
    // This dialog stores through StoreOptions and not through ExchangeOptions(1) like the pages of
    // the sheet.
    dialog.StoreOptions();
    EXPECT_EQ(MillOf(options).GetUseMcPocket(), 1);
    EXPECT_EQ(options.GetFeatureAxisCorrection(), 1);
    EXPECT_EQ(options.GetOverhangsAndMultilevelThroughPockets(), 1);
    // The dialog was not asked to change this switch. It was 1 before the dialog opened and must
    // survive the store.
    EXPECT_EQ(options.GetMillingInterpretationCorrection(), 1);
}

// ---- turn page

TEST(TurnPage, LoadsShowsAndStoresTheTurnOptions) {
    CMfgRecognitionOptions options;
    CMfgTurnOptions t;
    t.SetSuppressFilletsAndChamfers(0);
    t.SetSuppressOnly45DegreeChamfers(1);
    t.SetMaxGrooveBaseWidth(2.5);
    t.SetProfileDefinitionFile("/data/profiles.def");
    options.SetTurnOptions(t);
    CYMTurnControlDlg page(&options);
    // With suppression off the 45-degree box shows unchecked and stores 0.
    EXPECT_EQ(page.m_suppressOnly45, 0);
    EXPECT_EQ(page.m_maxGrooveBaseWidth, 2.5);
    // Wrapping the path in std::string makes EXPECT_EQ compare the text. With plain character
    // pointers it would compare addresses.
    EXPECT_EQ(std::string(page.m_advanced.profileFile), "/data/profiles.def");
    page.m_maxGrooveBaseWidth = 0.0;    // 0 keeps the stored width
    page.m_grooveLeadAngle = 30.0;      // above 0: flag and value
    page.m_advanced.maxIdGrooveBaseWidth = 1.5;
    page.m_advanced.maxLockSeatAngle = 60.0;
    page.ExchangeOptions(1);
    const CMfgTurnOptions stored = TurnOf(options);
    EXPECT_EQ(stored.GetSuppressOnly45DegreeChamfers(), 0);
    EXPECT_EQ(stored.GetMaxGrooveBaseWidthFlag(), 1);
    EXPECT_EQ(stored.GetMaxGrooveBaseWidth(), 2.5);
    EXPECT_EQ(stored.GetGrooveLeadAngleFlag(), 1);
    EXPECT_EQ(stored.GetGrooveLeadAngle(), 30.0);
    EXPECT_EQ(stored.GetMaxIdGrooveBaseWidthFlag(), 1);
    // The maximum OD width was never entered, so its flag stays off although the ID width beside
    // it was stored with its flag on. The two limits are independent.
    EXPECT_EQ(stored.GetMaxOdGrooveBaseWidthFlag(), 0);
    EXPECT_EQ(stored.GetMaxLockSeatAngle(), 60.0);
    EXPECT_EQ(std::string(stored.GetProfileDefinitionFile()), "/data/profiles.def");
}

TEST(TurnPage, DefaultGivesVeeGroovesAndTheVeeAngleOnThePageOnly) {
    CMfgRecognitionOptions options;
    CYMTurnControlDlg page(&options);
    // Switched on first so that the 0 expected after SetDefaults proves a reset and not just an
    // untouched starting value.
    page.m_lockSeats = 1;
    page.SetDefaults();
    EXPECT_EQ(page.m_veeGrooves, 1);
    EXPECT_EQ(page.m_suppressOnly45, 1);
    EXPECT_EQ(page.m_lockSeats, 0);
    // A new record has vee grooves off, while the page default is on. The two sets of defaults
    // differ, so resetting and storing this page does not give the same result as a new
    // CMfgTurnOptions.
    EXPECT_EQ(TurnOf(options).GetVeeGrooves(), 0);
    page.ExchangeOptions(1);
    const CMfgTurnOptions stored = TurnOf(options);
    EXPECT_EQ(stored.GetVeeGrooves(), 1);
    EXPECT_EQ(stored.GetMaxVeeGrooveAngleFlag(), 1);
    EXPECT_EQ(stored.GetMaxVeeGrooveAngle(), 179.0);
}

// ---- structural, sweep, pattern and user-defined feature pages

TEST(StructuralPage, StoresOnlyWithASwitchOnAndTakesTheExtrudeFace) {
    const uitest::Faces& faces = TestFaces();
    MessageBoxes boxes;
    CMfgRecognitionOptions options;
    {
        CYMStructuralFeatControlDlg page(&options);
        page.m_extrudeFace.AddFace(faces.cylinder);
        page.ExchangeOptions(1);
        // With no switch on, the store ends without creating a structural record. The cylinder
        // face is not reported either, although the same face raises the message further down,
        // where a switch is on.
        EXPECT_EQ(options.GetStructuralOptions(), nullptr);
        EXPECT_TRUE(boxes.Texts().empty());
    }
    {
        CYMStructuralFeatControlDlg page(&options);
        page.m_endCut = 1;
        page.m_extrudeFace.AddFace(faces.side);
        page.ExchangeOptions(1);
        // ASSERT is needed because the pointer is dereferenced right after, and the case above
        // shows that it can be null.
        ASSERT_NE(options.GetStructuralOptions(), nullptr);
        double d[3];
        options.GetStructuralOptions()->GetExtrudeDirection(d);
        EXPECT_NEAR(d[0], -1.0, 1e-9);
        EXPECT_EQ(options.GetStructuralOptions()->GetEndCut(), 1);
    }
    {
        // The page opens unchecked whatever was stored, and a new store replaces the old record.
        CYMStructuralFeatControlDlg page(&options);
        EXPECT_EQ(page.m_endCut, 0);
        page.m_lockingFeatures = 1;
        page.m_extrudeFace.AddFace(faces.cylinder);
        page.ExchangeOptions(1);
        ASSERT_EQ(boxes.Texts().size(), 1u);
        const StructuralFeatureOptions* s = options.GetStructuralOptions();
        ASSERT_NE(s, nullptr);
        // The previous store had end cut 1. Getting 0 here shows that the record is replaced and
        // not merged. It is created even though the extrude face is non-planar and raised a
        // message.
        EXPECT_EQ(s->GetEndCut(), 0);
        EXPECT_EQ(s->GetLockingFeatures(), 1);
    }
    // The record holds the structural options by raw pointer, and this test releases them itself.
    // Setting the pointer to null afterwards keeps the options from pointing at freed memory.
    delete options.GetStructuralOptions();
    options.SetStructuralOptions(nullptr);
}

TEST(SmallPages, DefaultResetsThePagesOnly) {
    CMfgRecognitionOptions options;
    SweepRecognitionOptions sweep;
    // The values set here all differ from the page defaults checked below, for example 0.5 against
    // 0.01 for the tolerance, so a reset page and an untouched record can be told apart.
    sweep.SetSweepTolerance(0.5);
    sweep.SetSweepVolumeType(1);
    options.SetSweepOptions(sweep);
    PatternRecognitionOptions pattern;
    pattern.SetCircularPattern(0);
    options.SetPatternOptions(pattern);
    UdfRecognitionOptions udf;
    udf.SetRelaxGeometry(1);
    // No page field carries this angle. It survives the later store only if the page starts from
    // the options already in the record and changes just its own fields, instead of writing a new
    // object.
    udf.SetAngle(2, 90.0);
    options.SetUdfOptions(udf);
    options.SetRecognizeFillets(1);

    CYMSweepControlDlg sweepPage(&options);
    CYMPatternControlDlg patternPage(&options);
    CYMUDFControlDlg udfPage(&options);
    sweepPage.SetDefaults();
    patternPage.SetDefaults();
    udfPage.SetDefaults();
    EXPECT_EQ(sweepPage.m_tolerance, 0.01);
    EXPECT_EQ(sweepPage.m_volumeType, 0);
    EXPECT_EQ(patternPage.m_circular, 1);
    EXPECT_EQ(udfPage.m_relaxGeometry, 0);
    // The record is as it was (a cancelled sheet loses nothing).
    SweepRecognitionOptions s;
    options.GetSweepOptions(s);
    EXPECT_EQ(s.GetSweepTolerance(), 0.5);
    PatternRecognitionOptions p;
    options.GetPatternOptions(p);
    EXPECT_EQ(p.GetCircularPattern(), 0);
    EXPECT_EQ(options.GetRecognizeFillets(), 1);
    // Stored, the defaults go in and the angle that no page shows stays.
    udfPage.ExchangeOptions(1);
    UdfRecognitionOptions u;
    options.GetUdfOptions(u);
    EXPECT_EQ(u.GetRelaxGeometry(), 0);
    EXPECT_EQ(u.GetAngle(2), 90.0);
}

TEST(UdfPage, OnlyAValueOfOneCountsAsOn) {
    CMfgRecognitionOptions options;
    UdfRecognitionOptions udf;
    // The rule is checked in both directions: the 2 is turned into 0 on loading, and the 5 set on
    // the page below becomes 0 on storing. The hole page differs, as it passes other numbers
    // through unchanged.
    udf.SetRelaxSurroundingGeometry(2);
    udf.SetComputeFeatureOrientation(1);
    options.SetUdfOptions(udf);
    CYMUDFControlDlg page(&options);
    EXPECT_EQ(page.m_relaxSurroundingGeometry, 0);
    EXPECT_EQ(page.m_computeFeatureOrientation, 1);
    page.m_markSameSizedSimilar = 5;
    page.ExchangeOptions(1);
    UdfRecognitionOptions stored;
    options.GetUdfOptions(stored);
    EXPECT_EQ(stored.GetRelaxSurroundingGeometry(), 0);
    EXPECT_EQ(stored.GetComputeFeatureOrientation(), 1);
    EXPECT_EQ(stored.GetMarkSameSizedSimilarFeatures(), 0);
}

// ---- the sheet

TEST(FeatureOptionsSheet, StoresThePagesInMemberOrder) {
    CMfgRecognitionOptions options;
    int genericMilling = 0;
    CYMFeatureOptionsSheet sheet("Feature Options", nullptr, 0, &options, &genericMilling);
    // "Mill Turn Flats" is on the pocket and the turn page: the turn page stores after the pocket page.
    sheet.m_pocket.m_millTurnFlats = 1;
    sheet.m_turn.m_millTurnFlats = 0;
    // The main page stores after the pocket page and keeps what the pocket page stored.
    sheet.m_pocket.m_baseBody = 0;
    // Base body and the island check sit in the same GeneralRecognitionOptions. For both to
    // survive, the main page must fetch the milling options when it stores. Writing back a copy
    // taken at load time would undo the pocket page's 0.
    sheet.m_main.m_islandChildCheck = 1;
    sheet.ExchangeOptions(1);
    const GeneralRecognitionOptions g = MillOf(options);
    EXPECT_EQ(g.GetMillTurnFlats(), 0);
    EXPECT_EQ(g.GetBaseBody(), 0);
    EXPECT_EQ(g.GetChildParentIslandCheck(), 1);

    // The same conflict with the values reversed. The first round (1, then 0) gives 0 and this one
    // (0, then 1) gives 1, so the turn page's value wins each time. Combining the two with AND
    // would fail here, and with OR in the first round.
    sheet.m_pocket.m_millTurnFlats = 0;
    sheet.m_turn.m_millTurnFlats = 1;
    sheet.ExchangeOptions(1);
    EXPECT_EQ(MillOf(options).GetMillTurnFlats(), 1);
}

TEST(FeatureOptionsSheet, ResetAllThenOkStoresEveryPagesDefaults) {
    CMfgRecognitionOptions options;
    options.SetRecognizeFillets(1);
    HoleRecognitionOptions h;
    h.SetBoss(1);
    options.SetHoleOptions(h);
    int genericMilling = 1;
    CYMFeatureOptionsSheet sheet("Feature Options", nullptr, 0, &options, &genericMilling);
    // No explicit load was made: building the sheet is enough to fill its pages from the record.
    EXPECT_EQ(sheet.m_main.m_fillets, 1);
    EXPECT_EQ(sheet.m_hole.m_boss, 1);
    sheet.ResetAll();
    // ResetAll changes the pages only, so leaving the sheet at this point without storing would
    // keep the old record.
    EXPECT_EQ(options.GetRecognizeFillets(), 1);
    sheet.ExchangeOptions(1);
    EXPECT_EQ(options.GetRecognizeFillets(), 0);
    EXPECT_EQ(HoleOf(options).GetBoss(), 0);
    // A new record has vee grooves off, so this 1 can come only from the turn page's defaults. It
    // proves that ResetAll reached that page too.
    EXPECT_EQ(TurnOf(options).GetVeeGrooves(), 1);
    EXPECT_EQ(genericMilling, 1);
}

}  // namespace
