// The option table of the pages and the per-page reset of the recognition options record.
#include "featuremodel/CMfgRecognitionOptions.h"

#include <cmath>

#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// Compares the face's normal at the point with the given direction and can only change the sense
// to 0. When the input is unusable, or the two do not compare as -1, the sense keeps its earlier
// value, so a caller that needs a known result must set the sense first.
void BodyOrientationOptions::SetSenseFromClueFace(int face, const double point[3], const double direction[3]) {
    // Both arrays are read as three doubles, so a null one ends the call before any kernel query.
    if (!point || !direction) return;
    const QVVector given(direction[0], direction[1], direction[2]);
    // A zero vector has no direction to compare. The test is exact, so a very short vector still
    // goes on to the comparison.
    if (given.x() == 0.0 && given.y() == 0.0 && given.z() == 0.0) return;
    // The normal is taken at the given point because on a curved face it varies from place to
    // place.
    const QVUnitVector normal = QVFace(face).GetNormalAtPos(QVPosition(point[0], point[1], point[2]));
    const QVVector n(normal.x(), normal.y(), normal.z());
    // A zero normal means that the face gave no usable direction at the point, and the sense is
    // left alone.
    if (n.x() == 0.0 && n.y() == 0.0 && n.z() == 0.0) return;
    // Results other than -1 are not acted on: the sense is never set to 1 here.
    if (parallel(n, given) == -1) m_bodySense = 0;
}

namespace {

using Page = RecognitionOptionPage;
using Options = CMfgRecognitionOptions;

// An option of a sub-record: read through the record's copy-out getter, reset by copying the
// member from the default record's sub-record.
#define SUB_OPTION(PAGE, CAPTION, TIP, TYPE, GETREC, SETREC, GET, SET)             \
    {PAGE, CAPTION, TIP,                                                           \
     [](const Options& o) {                                                        \
         TYPE r;                                                                   \
         o.GETREC(r);                                                              \
         return static_cast<double>(r.GET());                                      \
     },                                                                            \
     [](Options& o, const Options& d) {                                            \
         TYPE r, dr;                                                               \
         o.GETREC(r);                                                              \
         d.GETREC(dr);                                                             \
         r.SET(dr.GET());                                                          \
         o.SETREC(r);                                                              \
     }}
// NAME is pasted after Get and Set, so it must match an accessor pair of the general options
// exactly; a mismatch fails to compile. The page stays a parameter because these options appear on
// the main, milling, debug and turn pages alike.
#define GEN(PAGE, CAPTION, TIP, NAME) \
    SUB_OPTION(PAGE, CAPTION, TIP, GeneralRecognitionOptions, GetMillOptions, SetMillOptions, Get##NAME, Set##NAME)
// The page is fixed here, since every option held in the turn record is shown on the turn page.
// Limits with a set flag need TURN_LIMIT instead, because a plain setter call cannot unset them.
#define TURN(CAPTION, TIP, NAME) \
    SUB_OPTION(Page::Turn, CAPTION, TIP, CMfgTurnOptions, GetTurnOptions, SetTurnOptions, Get##NAME, Set##NAME)
// Each reset copies the user-defined record out, changes one member and stores it back, so the
// record's other options keep their current values.
#define UDF(CAPTION, TIP, NAME)                                                                              \
    SUB_OPTION(Page::UserDefined, CAPTION, TIP, UdfRecognitionOptions, GetUdfOptions, SetUdfOptions, Get##NAME, \
               Set##NAME)
// The entry reads and resets one switch of the pattern record; resetting the whole page therefore
// runs one copy-out and store for each switch.
#define PATTERN(CAPTION, TIP, NAME)                                                                               \
    SUB_OPTION(Page::Pattern, CAPTION, TIP, PatternRecognitionOptions, GetPatternOptions, SetPatternOptions, \
               Get##NAME, Set##NAME)
// The value is converted to double when read, so the tolerance and the volume type can share one
// entry form.
#define SWEEP(CAPTION, TIP, NAME)                                                                              \
    SUB_OPTION(Page::Sweep, CAPTION, TIP, SweepRecognitionOptions, GetSweepOptions, SetSweepOptions, Get##NAME, \
               Set##NAME)

// A single option of the record itself.
#define OPTION(PAGE, CAPTION, TIP, NAME)                                         \
    {PAGE, CAPTION, TIP, [](const Options& o) { return static_cast<double>(o.Get##NAME()); }, \
     [](Options& o, const Options& d) { o.Set##NAME(d.Get##NAME()); }}

// A turn limit: read as its set flag; reset by copying the whole limit (flag and value), which
// only an assignment of the turn record can unset.
#define TURN_LIMIT(CAPTION, TIP, NAME)                                                \
    {Page::Turn, CAPTION, TIP,                                                        \
     [](const Options& o) {                                                           \
         CMfgTurnOptions r;                                                           \
         o.GetTurnOptions(r);                                                         \
         return static_cast<double>(r.Get##NAME##Flag());                             \
     },                                                                               \
     [](Options& o, const Options& d) {                                               \
         CMfgTurnOptions r, dr;                                                       \
         o.GetTurnOptions(r);                                                         \
         d.GetTurnOptions(dr);                                                        \
         if (dr.Get##NAME##Flag() == r.Get##NAME##Flag()) {                           \
             if (r.Get##NAME##Flag()) r.Set##NAME(dr.Get##NAME());                    \
         } else if (dr.Get##NAME##Flag()) {                                           \
             r.Set##NAME(dr.Get##NAME());                                             \
         } else {                                                                     \
             CMfgTurnOptions cleared(dr);                                             \
             CopyTurnExcept##NAME(r, cleared);                                        \
             r = cleared;                                                             \
         }                                                                            \
         o.SetTurnOptions(r);                                                         \
     }}

// Copies every turn option but the named limit from `from` into `to` (whose limit stays).
void CopyTurnOptionsBut(const CMfgTurnOptions& from, CMfgTurnOptions& to, int skip) {
    // The options from here to the hole diameter carry no set flag and are copied unconditionally.
    // An option added to the turn record needs a line in this function, or resetting a limit to
    // unset would silently put that option back to its default.
    to.SetGroovesWithMultipleChildren(from.GetGroovesWithMultipleChildren());
    to.SetSuppressOnly45DegreeChamfers(from.GetSuppressOnly45DegreeChamfers());
    to.SetUniformGrooveCluster(from.GetUniformGrooveCluster());
    to.SetSuppressFilletsAndChamfers(from.GetSuppressFilletsAndChamfers());
    to.SetGroupTurnFeaturesInBlock(from.GetGroupTurnFeaturesInBlock());
    to.SetJoinDisconnectedIdSegments(from.GetJoinDisconnectedIdSegments());
    to.SetChamferToGrooveDepthRatio(from.GetChamferToGrooveDepthRatio());
    to.SetGrooveConcaveAngle(from.GetGrooveConcaveAngle());
    to.SetMaxHoleDiameter(from.GetMaxHoleDiameter());
    // Flagged limits are copied only when they are set in the source; otherwise the target keeps
    // what it had. The skip number names the one limit that is left out: 0 here, then 1 to 5
    // further down.
    if (skip != 0 && from.GetMaxGrooveBaseWidthFlag()) to.SetMaxGrooveBaseWidth(from.GetMaxGrooveBaseWidth());
    if (skip != 1 && from.GetGrooveLeadAngleFlag()) to.SetGrooveLeadAngle(from.GetGrooveLeadAngle());
    to.SetVeeGrooves(from.GetVeeGrooves());
    to.SetDovetailGrooves(from.GetDovetailGrooves());
    to.SetGenericGrooves(from.GetGenericGrooves());
    to.SetContourGrooves(from.GetContourGrooves());
    // The file goes along with the rest, so resetting a single limit does not lose it. ResetPage
    // clears it separately for the whole page.
    to.SetProfileDefinitionFile(from.GetProfileDefinitionFile());
    to.SetLockSeats(from.GetLockSeats());
    to.SetMinLockSeatAngle(from.GetMinLockSeatAngle());
    to.SetMaxLockSeatAngle(from.GetMaxLockSeatAngle());
    to.SetSphericalSeats(from.GetSphericalSeats());
    // The ID, OD and face groove widths are separate limits from the general groove width above,
    // each with its own flag and skip number.
    if (skip != 2 && from.GetMaxIdGrooveBaseWidthFlag()) to.SetMaxIdGrooveBaseWidth(from.GetMaxIdGrooveBaseWidth());
    if (skip != 3 && from.GetMaxOdGrooveBaseWidthFlag()) to.SetMaxOdGrooveBaseWidth(from.GetMaxOdGrooveBaseWidth());
    if (skip != 4 && from.GetMaxFaceGrooveBaseWidthFlag())
        to.SetMaxFaceGrooveBaseWidth(from.GetMaxFaceGrooveBaseWidth());
    // Take a current angle limit of 30 and a default that is unset. The target starts as a copy of
    // the default, skip 5 passes over this line, and the flag stays unset when the target replaces
    // the current record. Without the skip, the 30 would be copied back and the reset undone.
    if (skip != 5 && from.GetMaxVeeGrooveAngleFlag()) to.SetMaxVeeGrooveAngle(from.GetMaxVeeGrooveAngle());
    // This value also has a flag but no skip number, because no table entry resets it as a limit.
    if (from.GetOptionalIntegerFlag()) to.SetOptionalInteger(from.GetOptionalInteger());
    to.SetFaceFeature(from.GetFaceFeature());
    to.SetRadiusGrooves(from.GetRadiusGrooves());
    to.SetUserCompoundHoleInTurnId(from.GetUserCompoundHoleInTurnId());
    to.SetOrderedGrooveProfile(from.GetOrderedGrooveProfile());
}
// These wrappers exist for TURN_LIMIT, which builds the function name from the limit's NAME. A new
// limit needs a wrapper with exactly that name, an unused skip number and a matching guarded line
// in CopyTurnOptionsBut.
void CopyTurnExceptMaxGrooveBaseWidth(const CMfgTurnOptions& f, CMfgTurnOptions& t) { CopyTurnOptionsBut(f, t, 0); }
void CopyTurnExceptGrooveLeadAngle(const CMfgTurnOptions& f, CMfgTurnOptions& t) { CopyTurnOptionsBut(f, t, 1); }
void CopyTurnExceptMaxIdGrooveBaseWidth(const CMfgTurnOptions& f, CMfgTurnOptions& t) { CopyTurnOptionsBut(f, t, 2); }
void CopyTurnExceptMaxOdGrooveBaseWidth(const CMfgTurnOptions& f, CMfgTurnOptions& t) { CopyTurnOptionsBut(f, t, 3); }
// Number 4 must agree with the guard on the face groove width; a wrong number would leave out a
// different limit and copy this one back.
void CopyTurnExceptMaxFaceGrooveBaseWidth(const CMfgTurnOptions& f, CMfgTurnOptions& t) {
    CopyTurnOptionsBut(f, t, 4);
}
// The highest skip number in use is 5, so the next limit would take 6.
void CopyTurnExceptMaxVeeGrooveAngle(const CMfgTurnOptions& f, CMfgTurnOptions& t) { CopyTurnOptionsBut(f, t, 5); }

// Serves three table entries through one function: 0 reads the end cut switch, 1 the end slots,
// and any other number the locking features.
double StructuralSwitch(const Options& o, int which) {
    // The record holds only a pointer to the structural options, and it may be null. An absent
    // record reads as 0, the same as a switch that is off.
    const StructuralFeatureOptions* s = o.GetStructuralOptions();
    if (!s) return 0.0;
    return which == 0 ? s->GetEndCut() : which == 1 ? s->GetEndSlots() : s->GetLockingFeatures();
}
// Reduces the direction to its length so that it fits the table's single number: (3, 4, 0) reads
// as 5, and a unit vector as 1. The direction itself cannot be recovered from the result.
double StructuralDirection(const Options& o) {
    const StructuralFeatureOptions* s = o.GetStructuralOptions();
    // A missing record and a zero direction both read as 0, so a caller cannot tell them apart
    // here.
    if (!s) return 0.0;
    double d[3];
    s->GetExtrudeDirection(d);
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}
// The structural page holds a reference: its reset drops it (a default record refers to none).
void ResetStructural(Options& o, const Options& d) { o.SetStructuralOptions(d.GetStructuralOptions()); }

// Each row gives the page, the caption, the tip (null for none), a function that reads the option
// as a double and one that resets it from a default record. Several options have more than one
// row: fast recognition is on the main and debug pages, the mill turn flats on the milling and
// turn pages. Resetting one page therefore changes the value shown on the other. The four
// structural rows share one reset, so resetting any of them drops the whole structural record.
const RecognitionOptionEntry kEntries[] = {
    // "Corvane Options"
    SUB_OPTION(Page::Main, "Body Sense", "Set here the body sense flag", BodyOrientationOptions, GetBodyOrientation,
               SetBodyOrientation, GetBodySense, SetBodySense),
    OPTION(Page::Main, "Fast Recognition",
           "Allow quick recognition without using\nsuppression based techniques", FastRecognition),
    OPTION(Page::Main, "Overhangs And Multilevel Through Pocket",
           "Recognize over hangs feature\nand multilevel through pocket feature", OverhangsAndMultilevelThroughPockets),
    OPTION(Page::Main, "Simplified Geometry",
           "Allow use of simplified geometry\nIf unchecked then recognition will use\nkernel tolerance to simplify "
           "geometry\nand if checked then it will use well tested\nQV tolerance (relaxed kernel tolerance)\nis used "
           "for simplification of geometry",
           SimplifiedGeometry),
    OPTION(Page::Main, "Use Wall-Chain Information For Milling and Hole Feature",
           "Allow use of wall chain information for milling and hole features ", UseWallChainInformation),
    OPTION(Page::Main, "Chamfers", "Recognize chamfer feature", RecognizeChamfers),
    OPTION(Page::Main, "Fillets", "Recognize fillet feature", RecognizeFillets),
    OPTION(Page::Main, "Merge Intersecting Pocket/Slot Features", "Allow merging of intersecting pocket/slot feature",
           MergeIntersectingPockets),
    OPTION(Page::Main, "C-Axis Features ", "Recognize C-Axis features", RecognizeCAxisFeatures),
    OPTION(Page::Main, "Isolated Fillet Angle",
           "Set here the angle for isolated fillet feature\nIt is the angle fillet is making with the support faces",
           IsolatedFilletAngle),
    OPTION(Page::Main, "Feature Axis Correction", "Allow correction of axis for through features",
           FeatureAxisCorrection),
    OPTION(Page::Main, "Number Of Firing Points", "Set here the number of ray firing points", FiringPointCount),
    OPTION(Page::Main, "Edge Features", "Recognize edge feature", RecognizeEdgeFeatures),
    OPTION(Page::Main, "Perimeter Feature", "Recognize perimeter feature", RecognizePerimeterFeatures),
    OPTION(Page::Main, "Milling Interpretation Correction",
           "Allow recognition of features with minimum\nnumber of setup directions", MillingInterpretationCorrection),
    {Page::Main, "Edge-Edge Map type", "Displays the type of Edge-Edge Map to use",
     [](const Options& o) { return static_cast<double>(o.GetEdgeEdgeMapType()); },
     [](Options& o, const Options& d) {
         // The setter takes a pointer, so the default is first held in a local variable whose
         // address can be passed.
         const int type = d.GetEdgeEdgeMapType();
         o.SetEdgeEdgeMapType(&type);
     }},
    OPTION(Page::Main, "Extend Slot Feature Profile", nullptr, ExtendSlotProfile),
    OPTION(Page::Main, "Group Features In Setup Direction", nullptr, GroupFeaturesInSetupDirection),
    GEN(Page::Main, "Checking Of Child/Parent Feature In Islands",
        "Allow checking protrusion of islands of child feature into its parent feature", ChildParentIslandCheck),

    // "Pocket Feature Options" and its "Direction Controls"
    GEN(Page::Milling, "Open Slots With Islands", "Recognize open slot feature with islands", OpenSlotsWithIslands),
    GEN(Page::Milling, "Stepped Pocket As Island", "Recognize stepped pocket feature as island feature ",
        SteppedPocketAsIsland),
    GEN(Page::Milling, "Corner Protrusion", "Recognize corner protusion in slot feature", CornerProtrusion),
    GEN(Page::Milling, "Base Body", "Recognize Base-Body feature", BaseBody),
    GEN(Page::Milling, "Generic Protrusions", "Allow generic protrusion(islands) in recognition", GenericProtrusions),
    GEN(Page::Milling, "Corner Islands in Pockets", "Allow corner islands in pocket feature recognition",
        CornerIslandsInPockets),
    GEN(Page::Milling, "Recursive Islands", "Allow islands addition in an open slot recursively", RecursiveIslands),
    GEN(Page::Milling, "Corner Islands in Slots", "Allow corner islands in slot feature recognition",
        CornerIslandsInSlots),
    GEN(Page::Milling, "Non Uniform Draft Angle", "Allow non uniform drafted pockets", NonUniformDraftAngle),
    GEN(Page::Milling, "Mill Turn Flats", "Allow MillTurn flats in recognition", MillTurnFlats),
    GEN(Page::Milling, "Isolated Corner Protrusions", "Allow isolated corner protrusion in recognition",
        IsolatedCornerProtrusions),
    OPTION(Page::Milling, "McCorner Through Pocket", "Recognize Mc Corner through pocket", McCornerThroughPocket),
    GEN(Page::Milling, "Recognize Through Slot", nullptr, RecognizeThroughSlot),
    GEN(Page::Milling, "Profile Merging", nullptr, ProfileMerging),
    GEN(Page::Milling, "Recognize TEE Groove", nullptr, RecognizeTeeGroove),
    GEN(Page::Milling, "Obstructed Feature", nullptr, ObstructedFeature),
    GEN(Page::Milling, "Partial Visible Feature", nullptr, PartialVisibleFeature),
    GEN(Page::Milling, "Create Open Cliff Slot Profile", "Create profile for open cliff slot feature",
        OpenCliffSlotProfile),
    GEN(Page::Milling, "Ignore Other Clue Directions",
        "Ignore other direction features\nUse this along with the Setup Direction Clues", IgnoreOtherClueDirections),
    OPTION(Page::Milling, "Use Setup As &Filter", "Use setup provided only as a filter", SetupDirectionSwitch),
    GEN(Page::Milling, "Filter Pocket Without Profile",
        "Allow filtering of pockets which do not have proper profile sheet information", FilterPocketWithoutProfile),
    {Page::Milling, "Setup Clue Face",
     "Select face on model and click on this list\nto use this face as setup clue face",
     [](const Options& o) {
         // The row shows one number for three components, so it gives the length of the direction:
         // 0 when all are zero, 1 for a unit vector.
         double x, y, z;
         o.GetSetupDirection(x, y, z);
         return std::sqrt(x * x + y * y + z * z);
     },
     [](Options& o, const Options& d) {
         // The reset works on the components, not on the length that the read function returns, so
         // the default direction is restored exactly.
         double x, y, z;
         d.GetSetupDirection(x, y, z);
         // This replaces the direction alone; the switch that uses the setup as a filter has its
         // own rows and its own reset.
         o.SetSetupDirection(x, y, z);
     }},
    {Page::Milling, "Preferred Directions",
     "Select different faces on model and click on this list\nto use these all faces as setup direction clues",
     [](const Options& o) {
         // The general options are copied out whole just to get the count, so the row reads as the
         // number of preferred directions and not as the directions themselves.
         GeneralRecognitionOptions g;
         o.GetMillOptions(g);
         return static_cast<double>(g.GetPreferredDirectionCount());
     },
     [](Options& o, const Options& d) {
         // One copy holds the current options and the other the defaults. Only the preferred
         // directions are moved across, so the remaining general options keep their current
         // values.
         GeneralRecognitionOptions g, dg;
         o.GetMillOptions(g);
         d.GetMillOptions(dg);
         // Each direction takes three consecutive doubles, and the buffer has room for the largest
         // number that the record allows.
         double directions[3 * GeneralRecognitionOptions::kMaxPreferredDirections];
         // The count has to travel with the buffer: the array is not initialized, so entries
         // beyond the returned number must not be read.
         const int n = dg.GetPreferredDirections(directions);
         g.SetPreferredDirections(n, directions);
         // The changes so far were made to a local copy; without this call the record would keep
         // its old directions.
         o.SetMillOptions(g);
     }},
    OPTION(Page::Milling, "Use setup as &filter", nullptr, SetupDirectionSwitch),
    GEN(Page::Milling, "Ignore All Other Directions", nullptr, IgnoreOtherClueDirections),

    // "Debug Options" (no tips)
    GEN(Page::Debug, "Use McPocket", nullptr, UseMcPocket),
    OPTION(Page::Debug, "Enable Fast Recognition", nullptr, FastRecognition),
    OPTION(Page::Debug, "Perform Axis Correction", nullptr, FeatureAxisCorrection),
    GEN(Page::Debug, "Island Protrusion", nullptr, ChildParentIslandCheck),

    // "Turn Feature Options" and the advanced turn page
    TURN("Vee Grooves", "Recognize Vee grooves", VeeGrooves),
    TURN("Radius Grooves", "Recognize Radious grooves", RadiusGrooves),
    TURN("DoveTail Grooves", "Recognize Dove tail grooves", DovetailGrooves),
    TURN("Contour Grooves", "Recognize Contour grooves", ContourGrooves),
    TURN("Generic Grooves", "Recognize Generic grooves", GenericGrooves),
    TURN("Uniform Groove Cluster", "Recognize Uniform groove cluster", UniformGrooveCluster),
    TURN("Ordered Groove Profile", nullptr, OrderedGrooveProfile),
    TURN("Lock Seats", "Recognize Lock seats", LockSeats),
    TURN("Spherical Seats", "Recognize Spherical seats", SphericalSeats),
    TURN("Face Feature", "Recognize Face feature", FaceFeature),
    GEN(Page::Turn, "Mill Turn Flats", "Recognize Mill Turn Flats", MillTurnFlats),
    TURN("Grooves With Multiple Children", "Recognize grooves with multiple children", GroovesWithMultipleChildren),
    TURN("User Defined Compound Hole In Turn ID", "Recognize user defined compound\nhole in turn ID",
         UserCompoundHoleInTurnId),
    TURN("Group Turn Features In Block", "Allow grouping of turn features in blocks", GroupTurnFeaturesInBlock),
    TURN("Suppress Fillets And Chamfers", "Allow suppression of fillet/chamfer feature", SuppressFilletsAndChamfers),
    TURN("Suprress Only 45-Degree Chamfers",
         "Allow suppression of 45 degree chamfers\nFor enabling first enable suppression\nof fillet/chamfer feature",
         SuppressOnly45DegreeChamfers),
    TURN("Join Disconnected ID Profile Segments", "Allow joining of disconnected\nID profile segments",
         JoinDisconnectedIdSegments),
    TURN_LIMIT("Max Groove Base Width",
               "Enables check on maximum base width\nof a groove with the given value\nGroove will not be recognized "
               "if its base-width is\nmore than the value you have set",
               MaxGrooveBaseWidth),
    TURN("Chamfer To Groove Depth Ratio",
         "It can be used to resolve ambiguity in the case\nwhere a groove has large chamfer/s inside it\nIf the ratio "
         "exceeds the set limit\nthen such a groove will not be formed",
         ChamferToGrooveDepthRatio),
    TURN("Concave &angle for  groove signature",
         "Set here the concave angle for groove signatures\nThe concave angle that must be conidered for\nconvex end "
         "vertices of the groove signatures ",
         GrooveConcaveAngle),
    TURN_LIMIT("Groove Lead Angle",
               "Enables check on lead angle of a groove\nwith the given value\nGroove will not be recognized if its "
               "lead Angle is\nmore than the value you have set",
               GrooveLeadAngle),
    TURN("Maximum Diameter For Hole Feature",
         "Set here the cutoff diameter for holes\nHoles with diameter greater than the\ncutoff diameter then it will "
         "be given as\nid elements\nID elements with diameter less than\nthe cutoff diameter will be returned\nas "
         "hole feature",
         MaxHoleDiameter),
    TURN("Minimum Lock Seat Angle", "Set here the minimum angle for lock seat feature", MinLockSeatAngle),
    TURN("Maximum Lock Seat Angle", "Set here the maximum angle for lock seat feature", MaxLockSeatAngle),
    TURN_LIMIT("Maximum Vee Groove Angle",
               "Enables check on maximum angle of Vee groove\nVee Groove will not be recognized if its\nangle is more "
               "than the value you have set ",
               MaxVeeGrooveAngle),
    TURN_LIMIT("Maximum Face Groove Base Width",
               "Enables check on maximum base width\nof OD of a Face groove with the given value\nGroove will not be "
               "recognized if its base-width\nis more than the value you have set",
               MaxFaceGrooveBaseWidth),
    TURN_LIMIT("Maximum Base Width Of ID Of A Groove ",
               "Enables check on maximum base width\nof ID of a groove with the given value\nGroove will not be "
               "recognized if its base-width\nis more than the value you have set",
               MaxIdGrooveBaseWidth),
    TURN_LIMIT("Maximum Base Width Of OD Of A Groove ",
               "Enables check on maximum base width\nof OD of a groove with the given value\nGroove will not be "
               "recognized if its base-width\nis more than the value you have set",
               MaxOdGrooveBaseWidth),

    // "Sweep Feature Options"
    SWEEP("Sweep Tolerance", "Set here the tolerance to be used in\nrecognition of the sweep feature", SweepTolerance),
    SWEEP("Sweep Volume Type", "Set here the volume type for the sweep feature\nCut or Boss sweep feature",
          SweepVolumeType),

    // "User Defined Feature Options"
    UDF("Relax Surrounding Geometry", "Relaxes the surroundings of the feature\ntemplate while recognizing features",
        RelaxSurroundingGeometry),
    UDF("Relax Geometry", "Relaxes the geometry of the feature template while recognizing features", RelaxGeometry),
    UDF("Ignore Inner Loop Pockets", "Allow Ignore Inner Loop Pockets during User Defined Feature Recognition",
        IgnoreInnerLoopPockets),
    UDF("Recognize Same Size Features", "Recognize only same size and same shape features by UDF Recognition",
        RecognizeSameSizeFeatures),
    UDF("Compute Feature Orientation", "Allow Computation of Orientation of User Defined Features",
        ComputeFeatureOrientation),
    UDF("Mark Same Sized Similar Features", "Recognize similar features and mark those which are same sized.",
        MarkSameSizedSimilarFeatures),

    // "Structural Feature Options"
    {Page::Structural, "End Cut ", "Recognize End Cut milling features",
     [](const Options& o) { return StructuralSwitch(o, 0); }, ResetStructural},
    {Page::Structural, "End Slots", "Recognize End Slot milling features",
     [](const Options& o) { return StructuralSwitch(o, 1); }, ResetStructural},
    {Page::Structural, "Locking Features", "Recognize locking features in milling features",
     [](const Options& o) { return StructuralSwitch(o, 2); }, ResetStructural},
    {Page::Structural, "Extrude Direction", "Select a face on part and click on\nthis list to set extrude direction",
     StructuralDirection, ResetStructural},

    // "Pattern Recognition Options"
    PATTERN("Linear Pattern", "Recognize linear patterns", LinearPattern),
    PATTERN("Recatangular Pattern", "Recognize rectangular patterns", RectangularPattern),
    PATTERN("Circular Pattern", "Recognize circular patterns", CircularPattern),
};

}  // namespace

// Hands out the table itself, not a copy. It is static and constant, so the pointer stays valid
// for the whole run and the caller must not free it.
const RecognitionOptionEntry* GetRecognitionOptionEntries(int& count) {
    // The count comes from the array's size, so added or removed rows are picked up without
    // further changes. This works only where the array type is visible; on the returned pointer
    // the same expression would give a wrong number.
    count = static_cast<int>(sizeof(kEntries) / sizeof(kEntries[0]));
    return kEntries;
}

// Restores one page by running the reset of each table row on that page against a freshly built
// default record. Options on other pages keep their values unless they share a setting with a row
// of this page.
void CMfgRecognitionOptions::ResetPage(RecognitionOptionPage page) {
    // One default record serves all rows, so the default values are those of the constructor and
    // are not repeated in the table.
    const CMfgRecognitionOptions defaults;
    int count = 0;
    const RecognitionOptionEntry* entries = GetRecognitionOptionEntries(count);
    // The whole table is searched, so a page's rows need not stand together. Each reset reads the
    // current record again before storing it, which lets later rows build on the changes of
    // earlier ones.
    for (int i = 0; i < count; ++i)
        if (entries[i].page == page) entries[i].reset(*this, defaults);
    // No table row belongs to the hole page, so the loop does nothing for it and the whole hole
    // record is replaced here instead.
    if (page == RecognitionOptionPage::Hole) m_hole = defaults.m_hole;
    // The advanced turn page also shows the profile definition file.
    if (page == RecognitionOptionPage::Turn) m_turn.SetProfileDefinitionFile(nullptr);
}
