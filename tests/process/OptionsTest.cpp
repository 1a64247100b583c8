#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ProcessFixtures.h"
#include "process/CMfgRecognitionOptions.h"

namespace {

using Page = RecognitionOptionPage;

struct Expected {
    Page page;
    const char* caption;
    double value;         // the default as the entry reads it
    const char* tooltip;  // null for a control without a tip
};

// Every option the pages show, in the order of the pages' controls, with its caption and tip
// exactly as shown and its default.
const Expected kExpected[] = {
    {Page::Main, "Body Sense", 1, "Set here the body sense flag"},
    {Page::Main, "Fast Recognition", 0, "Allow quick recognition without using\nsuppression based techniques"},
    {Page::Main, "Overhangs And Multilevel Through Pocket", 0,
     "Recognize over hangs feature\nand multilevel through pocket feature"},
    {Page::Main, "Simplified Geometry", 1,
     "Allow use of simplified geometry\nIf unchecked then recognition will use\n"
     "kernel tolerance to simplify geometry\nand if checked then it will use well tested\n"
     "QV tolerance (relaxed kernel tolerance)\nis used for simplification of geometry"},
    {Page::Main, "Use Wall-Chain Information For Milling and Hole Feature", 0,
     "Allow use of wall chain information for milling and hole features "},
    {Page::Main, "Chamfers", 0, "Recognize chamfer feature"},
    {Page::Main, "Fillets", 0, "Recognize fillet feature"},
    {Page::Main, "Merge Intersecting Pocket/Slot Features", 0, "Allow merging of intersecting pocket/slot feature"},
    {Page::Main, "C-Axis Features ", 0, "Recognize C-Axis features"},
    {Page::Main, "Isolated Fillet Angle", 105.0,
     "Set here the angle for isolated fillet feature\nIt is the angle fillet is making with the support faces"},
    {Page::Main, "Feature Axis Correction", 0, "Allow correction of axis for through features"},
    {Page::Main, "Number Of Firing Points", 0, "Set here the number of ray firing points"},
    {Page::Main, "Edge Features", 0, "Recognize edge feature"},
    {Page::Main, "Perimeter Feature", 0, "Recognize perimeter feature"},
    {Page::Main, "Milling Interpretation Correction", 0,
     "Allow recognition of features with minimum\nnumber of setup directions"},
    {Page::Main, "Edge-Edge Map type", 0, "Displays the type of Edge-Edge Map to use"},
    {Page::Main, "Extend Slot Feature Profile", 0, nullptr},
    {Page::Main, "Group Features In Setup Direction", 0, nullptr},
    {Page::Main, "Checking Of Child/Parent Feature In Islands", 0,
     "Allow checking protrusion of islands of child feature into its parent feature"},
    {Page::Milling, "Open Slots With Islands", 0, "Recognize open slot feature with islands"},
    {Page::Milling, "Stepped Pocket As Island", 0, "Recognize stepped pocket feature as island feature "},
    {Page::Milling, "Corner Protrusion", 1, "Recognize corner protusion in slot feature"},
    {Page::Milling, "Base Body", 1, "Recognize Base-Body feature"},
    {Page::Milling, "Generic Protrusions", 0, "Allow generic protrusion(islands) in recognition"},
    {Page::Milling, "Corner Islands in Pockets", 1, "Allow corner islands in pocket feature recognition"},
    {Page::Milling, "Recursive Islands", 1, "Allow islands addition in an open slot recursively"},
    {Page::Milling, "Corner Islands in Slots", 1, "Allow corner islands in slot feature recognition"},
    {Page::Milling, "Non Uniform Draft Angle", 0, "Allow non uniform drafted pockets"},
    {Page::Milling, "Mill Turn Flats", 0, "Allow MillTurn flats in recognition"},
    {Page::Milling, "Isolated Corner Protrusions", 0, "Allow isolated corner protrusion in recognition"},
    {Page::Milling, "McCorner Through Pocket", 0, "Recognize Mc Corner through pocket"},
    {Page::Milling, "Recognize Through Slot", 1, nullptr},
    {Page::Milling, "Profile Merging", 1, nullptr},
    {Page::Milling, "Recognize TEE Groove", 0, nullptr},
    {Page::Milling, "Obstructed Feature", 0, nullptr},
    {Page::Milling, "Partial Visible Feature", 0, nullptr},
    {Page::Milling, "Create Open Cliff Slot Profile", 0, "Create profile for open cliff slot feature"},
    {Page::Milling, "Ignore Other Clue Directions", 0,
     "Ignore other direction features\nUse this along with the Setup Direction Clues"},
    {Page::Milling, "Use Setup As &Filter", 0, "Use setup provided only as a filter"},
    {Page::Milling, "Filter Pocket Without Profile", 0,
     "Allow filtering of pockets which do not have proper profile sheet information"},
    {Page::Milling, "Setup Clue Face", 0,
     "Select face on model and click on this list\nto use this face as setup clue face"},
    {Page::Milling, "Preferred Directions", 0,
     "Select different faces on model and click on this list\nto use these all faces as setup direction clues"},
    {Page::Milling, "Use setup as &filter", 0, nullptr},
    {Page::Milling, "Ignore All Other Directions", 0, nullptr},
    {Page::Debug, "Use McPocket", 1, nullptr},
    {Page::Debug, "Enable Fast Recognition", 0, nullptr},
    {Page::Debug, "Perform Axis Correction", 0, nullptr},
    {Page::Debug, "Island Protrusion", 0, nullptr},
    {Page::Turn, "Vee Grooves", 0, "Recognize Vee grooves"},
    {Page::Turn, "Radius Grooves", 0, "Recognize Radious grooves"},
    {Page::Turn, "DoveTail Grooves", 0, "Recognize Dove tail grooves"},
    {Page::Turn, "Contour Grooves", 1, "Recognize Contour grooves"},
    {Page::Turn, "Generic Grooves", 1, "Recognize Generic grooves"},
    {Page::Turn, "Uniform Groove Cluster", 1, "Recognize Uniform groove cluster"},
    {Page::Turn, "Ordered Groove Profile", 0, nullptr},
    {Page::Turn, "Lock Seats", 0, "Recognize Lock seats"},
    {Page::Turn, "Spherical Seats", 0, "Recognize Spherical seats"},
    {Page::Turn, "Face Feature", 0, "Recognize Face feature"},
    {Page::Turn, "Mill Turn Flats", 0, "Recognize Mill Turn Flats"},
    {Page::Turn, "Grooves With Multiple Children", 1, "Recognize grooves with multiple children"},
    {Page::Turn, "User Defined Compound Hole In Turn ID", 0, "Recognize user defined compound\nhole in turn ID"},
    {Page::Turn, "Group Turn Features In Block", 0, "Allow grouping of turn features in blocks"},
    {Page::Turn, "Suppress Fillets And Chamfers", 0, "Allow suppression of fillet/chamfer feature"},
    {Page::Turn, "Suprress Only 45-Degree Chamfers", 1,
     "Allow suppression of 45 degree chamfers\nFor enabling first enable suppression\nof fillet/chamfer feature"},
    {Page::Turn, "Join Disconnected ID Profile Segments", 0, "Allow joining of disconnected\nID profile segments"},
    {Page::Turn, "Max Groove Base Width", 0,
     "Enables check on maximum base width\nof a groove with the given value\n"
     "Groove will not be recognized if its base-width is\nmore than the value you have set"},
    {Page::Turn, "Chamfer To Groove Depth Ratio", 0.5,
     "It can be used to resolve ambiguity in the case\nwhere a groove has large chamfer/s inside it\n"
     "If the ratio exceeds the set limit\nthen such a groove will not be formed"},
    {Page::Turn, "Concave &angle for  groove signature", 0.0,
     "Set here the concave angle for groove signatures\nThe concave angle that must be conidered for\n"
     "convex end vertices of the groove signatures "},
    {Page::Turn, "Groove Lead Angle", 0,
     "Enables check on lead angle of a groove\nwith the given value\n"
     "Groove will not be recognized if its lead Angle is\nmore than the value you have set"},
    {Page::Turn, "Maximum Diameter For Hole Feature", 0.0,
     "Set here the cutoff diameter for holes\nHoles with diameter greater than the\n"
     "cutoff diameter then it will be given as\nid elements\nID elements with diameter less than\n"
     "the cutoff diameter will be returned\nas hole feature"},
    {Page::Turn, "Minimum Lock Seat Angle", 10.0, "Set here the minimum angle for lock seat feature"},
    {Page::Turn, "Maximum Lock Seat Angle", 45.0, "Set here the maximum angle for lock seat feature"},
    {Page::Turn, "Maximum Vee Groove Angle", 0,
     "Enables check on maximum angle of Vee groove\nVee Groove will not be recognized if its\n"
     "angle is more than the value you have set "},
    {Page::Turn, "Maximum Face Groove Base Width", 0,
     "Enables check on maximum base width\nof OD of a Face groove with the given value\n"
     "Groove will not be recognized if its base-width\nis more than the value you have set"},
    {Page::Turn, "Maximum Base Width Of ID Of A Groove ", 0,
     "Enables check on maximum base width\nof ID of a groove with the given value\n"
     "Groove will not be recognized if its base-width\nis more than the value you have set"},
    {Page::Turn, "Maximum Base Width Of OD Of A Groove ", 0,
     "Enables check on maximum base width\nof OD of a groove with the given value\n"
     "Groove will not be recognized if its base-width\nis more than the value you have set"},
    {Page::Sweep, "Sweep Tolerance", 0.01, "Set here the tolerance to be used in\nrecognition of the sweep feature"},
    {Page::Sweep, "Sweep Volume Type", 0, "Set here the volume type for the sweep feature\nCut or Boss sweep feature"},
    {Page::UserDefined, "Relax Surrounding Geometry", 0,
     "Relaxes the surroundings of the feature\ntemplate while recognizing features"},
    {Page::UserDefined, "Relax Geometry", 0, "Relaxes the geometry of the feature template while recognizing features"},
    {Page::UserDefined, "Ignore Inner Loop Pockets", 0,
     "Allow Ignore Inner Loop Pockets during User Defined Feature Recognition"},
    {Page::UserDefined, "Recognize Same Size Features", 0,
     "Recognize only same size and same shape features by UDF Recognition"},
    {Page::UserDefined, "Compute Feature Orientation", 0, "Allow Computation of Orientation of User Defined Features"},
    {Page::UserDefined, "Mark Same Sized Similar Features", 0,
     "Recognize similar features and mark those which are same sized."},
    {Page::Structural, "End Cut ", 0, "Recognize End Cut milling features"},
    {Page::Structural, "End Slots", 0, "Recognize End Slot milling features"},
    {Page::Structural, "Locking Features", 0, "Recognize locking features in milling features"},
    {Page::Structural, "Extrude Direction", 0,
     "Select a face on part and click on\nthis list to set extrude direction"},
    {Page::Pattern, "Linear Pattern", 1, "Recognize linear patterns"},
    {Page::Pattern, "Recatangular Pattern", 1, "Recognize rectangular patterns"},
    {Page::Pattern, "Circular Pattern", 1, "Recognize circular patterns"},
};

// A record in which every option shown on a page differs from its default.
void ChangeEverything(CMfgRecognitionOptions& o, StructuralFeatureOptions& structural) {
    GeneralRecognitionOptions g;
    o.GetMillOptions(g);
    g.SetNonUniformDraftAngle(1);
    g.SetUseMcPocket(0);
    g.SetCornerProtrusion(0);
    g.SetIgnoreOtherClueDirections(1);
    const double dirs[6] = {0, 0, 1, 1, 0, 0};
    g.SetPreferredDirections(2, dirs);
    g.SetCornerIslandsInPockets(0);
    g.SetCornerIslandsInSlots(0);
    g.SetIsolatedCornerProtrusions(1);
    g.SetFilterPocketWithoutProfile(1);
    g.SetBaseBody(0);
    g.SetOpenSlotsWithIslands(1);
    g.SetGenericProtrusions(1);
    g.SetMillTurnFlats(1);
    g.SetOpenCliffSlotProfile(1);
    g.SetSteppedPocketAsIsland(1);
    g.SetChildParentIslandCheck(1);
    g.SetPartialVisibleFeature(1);
    g.SetRecognizeThroughSlot(0);
    g.SetRecognizeTeeGroove(1);
    g.SetObstructedFeature(1);
    g.SetRecursiveIslands(0);
    g.SetProfileMerging(0);
    o.SetMillOptions(g);

    CMfgTurnOptions t;
    t.SetGroovesWithMultipleChildren(0);
    t.SetSuppressOnly45DegreeChamfers(0);
    t.SetUniformGrooveCluster(0);
    t.SetSuppressFilletsAndChamfers(1);
    t.SetGroupTurnFeaturesInBlock(1);
    t.SetJoinDisconnectedIdSegments(1);
    t.SetChamferToGrooveDepthRatio(0.7);
    t.SetGrooveConcaveAngle(30.0);
    t.SetMaxHoleDiameter(12.0);
    t.SetMaxGrooveBaseWidth(2.0);
    t.SetGrooveLeadAngle(5.0);
    t.SetVeeGrooves(1);
    t.SetDovetailGrooves(1);
    t.SetGenericGrooves(0);
    t.SetContourGrooves(0);
    t.SetProfileDefinitionFile("profiles.def");
    t.SetLockSeats(1);
    t.SetMinLockSeatAngle(11.0);
    t.SetMaxLockSeatAngle(44.0);
    t.SetSphericalSeats(1);
    t.SetMaxIdGrooveBaseWidth(1.0);
    t.SetMaxOdGrooveBaseWidth(1.5);
    t.SetMaxFaceGrooveBaseWidth(2.5);
    t.SetMaxVeeGrooveAngle(60.0);
    t.SetFaceFeature(1);
    t.SetRadiusGrooves(1);
    t.SetUserCompoundHoleInTurnId(1);
    t.SetOrderedGrooveProfile(1);
    o.SetTurnOptions(t);

    SweepRecognitionOptions s;
    s.SetSweepTolerance(0.5);
    s.SetSweepVolumeType(1);
    o.SetSweepOptions(s);
    BodyOrientationOptions b;
    b.SetBodySense(0);
    o.SetBodyOrientation(b);
    UdfRecognitionOptions u;
    u.SetRelaxSurroundingGeometry(1);
    u.SetRelaxGeometry(1);
    u.SetIgnoreInnerLoopPockets(1);
    u.SetRecognizeSameSizeFeatures(1);
    u.SetComputeFeatureOrientation(1);
    u.SetMarkSameSizedSimilarFeatures(1);
    o.SetUdfOptions(u);
    const double extrude[3] = {0, 0, -1};
    structural.SetExtrudeDirection(extrude);
    structural.SetEndCut(1);
    structural.SetEndSlots(1);
    structural.SetLockingFeatures(1);
    o.SetStructuralOptions(&structural);
    PatternRecognitionOptions p;
    p.SetLinearPattern(0);
    p.SetRectangularPattern(0);
    p.SetCircularPattern(0);
    o.SetPatternOptions(p);

    o.SetFastRecognition(1);
    o.SetOverhangsAndMultilevelThroughPockets(1);
    o.SetSimplifiedGeometry(0);
    o.SetSetupDirection(0, 0, -1);
    o.SetSetupDirectionSwitch(1);
    o.SetUseWallChainInformation(1);
    o.SetRecognizeChamfers(1);
    o.SetRecognizeFillets(1);
    o.SetMergeIntersectingPockets(1);
    o.SetRecognizeCAxisFeatures(1);
    o.SetMcCornerThroughPocket(1);
    o.SetIsolatedFilletAngle(90.0);
    o.SetFeatureAxisCorrection(1);
    o.SetFiringPointCount(50);
    o.SetRecognizeEdgeFeatures(1);
    o.SetRecognizePerimeterFeatures(1);
    o.SetMillingInterpretationCorrection(1);
    const int classII = 1;
    o.SetEdgeEdgeMapType(&classII);
    o.SetExtendSlotProfile(1);
    o.SetGroupFeaturesInSetupDirection(1);
}

TEST(RecognitionOptions, EveryPageOptionHasItsCaptionTipAndDefault) {
    int count = 0;
    const RecognitionOptionEntry* entries = GetRecognitionOptionEntries(count);
    const int expected = static_cast<int>(sizeof(kExpected) / sizeof(kExpected[0]));
    ASSERT_EQ(count, expected);
    const CMfgRecognitionOptions defaults;
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(kExpected[i].caption);
        EXPECT_STREQ(entries[i].caption, kExpected[i].caption);
        EXPECT_EQ(entries[i].page, kExpected[i].page);
        if (kExpected[i].tooltip)
            EXPECT_STREQ(entries[i].tooltip, kExpected[i].tooltip);
        else
            EXPECT_EQ(entries[i].tooltip, nullptr);
        EXPECT_DOUBLE_EQ(entries[i].read(defaults), kExpected[i].value);
    }
}

TEST(RecognitionOptions, DefaultsBeyondThePageTable) {
    const CMfgRecognitionOptions o;
    EXPECT_EQ(o.GetBlankBodyGiven(), 0);
    EXPECT_EQ(o.GetBlankBody(), 0);
    EXPECT_EQ(o.GetStructuralOptions(), nullptr);
    GeneralRecognitionOptions g;
    o.GetMillOptions(g);
    EXPECT_EQ(g.GetFastRecognitionActive(), 0);
    double direction[3] = {9, 9, 9}, point[3] = {9, 9, 9};
    g.GetMillTurnAxis(direction, point);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(direction[i], 0.0);
        EXPECT_EQ(point[i], 0.0);
    }
    CMfgTurnOptions t;
    o.GetTurnOptions(t);
    EXPECT_EQ(t.GetProfileDefinitionFile(), nullptr);
    EXPECT_EQ(t.GetOptionalIntegerFlag(), 0);
    UdfRecognitionOptions u;
    o.GetUdfOptions(u);
    EXPECT_EQ(u.GetAngle(0), 0.0);
    EXPECT_EQ(u.GetAngle(1), 0.0);
    EXPECT_EQ(u.GetAngle(2), 180.0);
}

TEST(RecognitionOptions, AssignmentCarriesEveryMemberAndSharesStructuralOptions) {
    StructuralFeatureOptions structural;
    CMfgRecognitionOptions source;
    ChangeEverything(source, structural);
    CMfgRecognitionOptions copy;
    copy = source;
    const CMfgRecognitionOptions constructed(source);
    int count = 0;
    const RecognitionOptionEntry* entries = GetRecognitionOptionEntries(count);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(entries[i].caption);
        EXPECT_DOUBLE_EQ(entries[i].read(copy), entries[i].read(source));
        EXPECT_DOUBLE_EQ(entries[i].read(constructed), entries[i].read(source));
    }
    EXPECT_EQ(copy.GetStructuralOptions(), &structural);
    GeneralRecognitionOptions g;
    copy.GetMillOptions(g);
    double dirs[6] = {};
    ASSERT_EQ(g.GetPreferredDirections(dirs), 2);
    EXPECT_EQ(dirs[2], 1.0);
    EXPECT_EQ(dirs[3], 1.0);
}

TEST(RecognitionOptions, CopiedProfileFileOutlivesItsSource) {
    CMfgRecognitionOptions destination;
    {
        auto source = std::make_unique<CMfgRecognitionOptions>();
        CMfgTurnOptions t;
        t.SetProfileDefinitionFile("grooves.def");
        source->SetTurnOptions(t);
        destination = *source;
    }
    CMfgTurnOptions t;
    destination.GetTurnOptions(t);
    ASSERT_NE(t.GetProfileDefinitionFile(), nullptr);
    EXPECT_STREQ(t.GetProfileDefinitionFile(), "grooves.def");
    destination = CMfgRecognitionOptions();
    destination.GetTurnOptions(t);
    EXPECT_EQ(t.GetProfileDefinitionFile(), nullptr);
}

TEST(RecognitionOptions, TurnLimitsApplyOnlyOnceSet) {
    CMfgTurnOptions t;
    EXPECT_EQ(t.GetMaxVeeGrooveAngleFlag(), 0);
    t.SetMaxVeeGrooveAngle(60.0);
    EXPECT_EQ(t.GetMaxVeeGrooveAngleFlag(), 1);
    EXPECT_EQ(t.GetMaxVeeGrooveAngle(), 60.0);
    t.SetOptionalInteger(3);
    EXPECT_EQ(t.GetOptionalIntegerFlag(), 1);
    t = CMfgTurnOptions();
    EXPECT_EQ(t.GetMaxVeeGrooveAngleFlag(), 0);
    EXPECT_EQ(t.GetOptionalIntegerFlag(), 0);
}

TEST(RecognitionOptions, PreferredDirectionsAreBoundedByTheTable) {
    constexpr int kMax = GeneralRecognitionOptions::kMaxPreferredDirections;
    std::vector<double> many(3 * (kMax + 5));
    for (size_t i = 0; i < many.size(); ++i) many[i] = static_cast<double>(i);
    GeneralRecognitionOptions g;
    g.SetPreferredDirections(kMax + 5, many.data());
    EXPECT_EQ(g.GetPreferredDirectionCount(), kMax);
    // Room for exactly the table plus a guard that must stay untouched.
    std::vector<double> out(3 * kMax + 1, -1.0);
    EXPECT_EQ(g.GetPreferredDirections(out.data()), kMax);
    EXPECT_EQ(out[3 * kMax - 1], static_cast<double>(3 * kMax - 1));
    EXPECT_EQ(out[3 * kMax], -1.0);

    g.SetPreferredDirections(-1, many.data());
    EXPECT_EQ(g.GetPreferredDirectionCount(), 0);
    g.SetPreferredDirections(3, nullptr);
    EXPECT_EQ(g.GetPreferredDirectionCount(), 0);
}

// Captions naming one option: the same caption on two pages, or one of these pairs.
int SameOption(const char* a, const char* b) {
    static const char* const kAliases[][2] = {
        {"Fast Recognition", "Enable Fast Recognition"},
        {"Feature Axis Correction", "Perform Axis Correction"},
        {"Checking Of Child/Parent Feature In Islands", "Island Protrusion"},
        {"Ignore Other Clue Directions", "Ignore All Other Directions"},
        {"Use Setup As &Filter", "Use setup as &filter"},
    };
    if (std::strcmp(a, b) == 0) return 1;
    for (const auto& pair : kAliases)
        if ((std::strcmp(a, pair[0]) == 0 && std::strcmp(b, pair[1]) == 0) ||
            (std::strcmp(a, pair[1]) == 0 && std::strcmp(b, pair[0]) == 0))
            return 1;
    return 0;
}

// The "&Default" button of one page gives that page's options their defaults and leaves the
// options of every other page as they were.
TEST(RecognitionOptions, ResettingAPageLeavesTheOtherPagesAlone) {
    const Page pages[] = {Page::Main,        Page::Milling,    Page::Debug,  Page::Turn,   Page::Sweep,
                          Page::UserDefined, Page::Structural, Page::Pattern};
    const CMfgRecognitionOptions defaults;
    int count = 0;
    const RecognitionOptionEntry* entries = GetRecognitionOptionEntries(count);
    for (Page page : pages) {
        SCOPED_TRACE(static_cast<int>(page));
        StructuralFeatureOptions structural;
        CMfgRecognitionOptions changed;
        ChangeEverything(changed, structural);
        CMfgRecognitionOptions o(changed);
        o.ResetPage(page);
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(entries[i].caption);
            // An option shown on two pages follows either page being reset.
            int onPage = 0;
            for (int j = 0; j < count; ++j)
                if (entries[j].page == page && SameOption(entries[i].caption, entries[j].caption)) onPage = 1;
            EXPECT_DOUBLE_EQ(entries[i].read(o), onPage ? entries[i].read(defaults) : entries[i].read(changed));
        }
        CMfgTurnOptions t;
        o.GetTurnOptions(t);
        if (page == Page::Turn)
            EXPECT_EQ(t.GetProfileDefinitionFile(), nullptr);
        else
            EXPECT_STREQ(t.GetProfileDefinitionFile(), "profiles.def");
    }
}

TEST(RecognitionOptions, AClueFaceFacingTheGivenDirectionMarksTheSenseUntrusted) {
    const int block = processtest::MakeBlock();
    const int top = processtest::FaceWithNormal(block, 0, 0, 1);
    ASSERT_NE(top, 0);
    const double onTop[3] = {5, 5, 10};
    struct Case {
        const char* name;
        int face;
        double direction[3];
        int sense;
    } cases[] = {
        {"null direction", top, {0, 0, 0}, 1},
        {"along the normal", top, {0, 0, 1}, 1},
        {"across the normal", top, {1, 0, 0}, 1},
        {"no face, no normal", 0, {0, 0, -1}, 1},
        {"against the normal", top, {0, 0, -1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BodyOrientationOptions b;
        b.SetSenseFromClueFace(c.face, onTop, c.direction);
        EXPECT_EQ(b.GetBodySense(), c.sense);
    }
}

}  // namespace
