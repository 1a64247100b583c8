// The option table of the pages and the per-page reset of the recognition options record.
#include "process/CMfgRecognitionOptions.h"

#include <cmath>

#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// Turns the body sense to 0 when the face's normal at the given point opposes the given direction,
// and otherwise leaves it as it was. It never sets the sense to 1, so the value held before the
// call matters: a caller that wants a fresh answer has to put the starting sense in place first.
// Null pointers, a zero direction and a zero normal all end the call without a change and without
// a report, so the caller cannot tell these cases from agreement.
void BodyOrientationOptions::SetSenseFromClueFace(int face, const double point[3], const double direction[3]) {
    if (!point || !direction) return;
    const QVVector given(direction[0], direction[1], direction[2]);
    // A zero vector has no direction to compare. The test is exact, so a very short but nonzero
    // vector still goes on to the comparison; its length need not be 1.
    if (given.x() == 0.0 && given.y() == 0.0 && given.z() == 0.0) return;
    // The normal is taken at the given point, not once for the whole face, because on a curved
    // face it varies from place to place. The point should therefore lie on the face the user
    // picked.
    const QVUnitVector normal = QVFace(face).GetNormalAtPos(QVPosition(point[0], point[1], point[2]));
    const QVVector n(normal.x(), normal.y(), normal.z());
    // A zero normal means there is nothing to compare with, so the sense stays as it is.
    if (n.x() == 0.0 && n.y() == 0.0 && n.z() == 0.0) return;
    // Only the result -1 changes the sense. With a normal of (0, 0, 1), a direction of (0, 0, -5)
    // is opposed and gives 0, while a direction at an angle, such as (1, 0, 1), leaves the sense
    // alone.
    if (parallel(n, given) == -1) m_bodySense = 0;
}

namespace {

using Page = RecognitionOptionPage;
using Options = CMfgRecognitionOptions;

// An option of a sub-record: read through the record's copy-out getter, reset by copying the
// member from the default record's sub-record.
#define SUB_OPTION(PAGE, CAPTION, TYPE, GETREC, SETREC, GET, SET)                  \
    {PAGE, CAPTION,                                                                \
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
// The page is a parameter here, unlike in the next four macros, because the options of the mill
// record are spread over the main, milling and debug pages. NAME is pasted onto Get and Set, so it
// must match an accessor pair of GeneralRecognitionOptions exactly or the row does not compile.
#define GEN(PAGE, CAPTION, NAME) \
    SUB_OPTION(PAGE, CAPTION, GeneralRecognitionOptions, GetMillOptions, SetMillOptions, Get##NAME, Set##NAME)
// For turn options that have a plain value and no set flag. The reset takes the whole turn record
// out, changes one member and puts the record back, so the settings of the other rows survive. A
// limit with a flag needs TURN_LIMIT, since copying its value alone would lose the unset state.
#define TURN(CAPTION, NAME) \
    SUB_OPTION(Page::Turn, CAPTION, CMfgTurnOptions, GetTurnOptions, SetTurnOptions, Get##NAME, Set##NAME)
#define UDF(CAPTION, NAME) \
    SUB_OPTION(Page::UserDefined, CAPTION, UdfRecognitionOptions, GetUdfOptions, SetUdfOptions, Get##NAME, Set##NAME)
// The getter's result is cast to double in every row, so switches, counts and measures can be read
// through one function type.
#define PATTERN(CAPTION, NAME)                                                                                 \
    SUB_OPTION(Page::Pattern, CAPTION, PatternRecognitionOptions, GetPatternOptions, SetPatternOptions, Get##NAME, \
               Set##NAME)
#define SWEEP(CAPTION, NAME) \
    SUB_OPTION(Page::Sweep, CAPTION, SweepRecognitionOptions, GetSweepOptions, SetSweepOptions, Get##NAME, Set##NAME)

// A single option of the record itself.
#define OPTION(PAGE, CAPTION, NAME)                                              \
    {PAGE, CAPTION, [](const Options& o) { return static_cast<double>(o.Get##NAME()); }, \
     [](Options& o, const Options& d) { o.Set##NAME(d.Get##NAME()); }}

// A turn limit: read as its set flag; reset by copying the whole limit (flag and value), which
// only an assignment of the turn record can unset.
#define TURN_LIMIT(CAPTION, NAME)                                                     \
    {Page::Turn, CAPTION,                                                             \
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
    // In a limit reset, the target starts as a copy of the default record and receives the current
    // settings from here. A turn option added to CMfgTurnOptions must therefore be added to this
    // list as well; if it is left out, resetting a single limit would silently put that option
    // back to its default.
    to.SetGroovesWithMultipleChildren(from.GetGroovesWithMultipleChildren());
    to.SetSuppressOnly45DegreeChamfers(from.GetSuppressOnly45DegreeChamfers());
    to.SetUniformGrooveCluster(from.GetUniformGrooveCluster());
    to.SetSuppressFilletsAndChamfers(from.GetSuppressFilletsAndChamfers());
    to.SetGroupTurnFeaturesInBlock(from.GetGroupTurnFeaturesInBlock());
    to.SetJoinDisconnectedIdSegments(from.GetJoinDisconnectedIdSegments());
    to.SetChamferToGrooveDepthRatio(from.GetChamferToGrooveDepthRatio());
    to.SetGrooveConcaveAngle(from.GetGrooveConcaveAngle());
    to.SetMaxHoleDiameter(from.GetMaxHoleDiameter());
    // The flag is tested because calling the setter marks a limit as set. Suppose the defaults
    // leave both limits unset and the current record has a base width of 5 and a lead angle of 20.
    // With skip 0 the lead angle is copied here and the base width is passed over, so the result
    // has 20 for the angle and no base width limit.
    if (skip != 0 && from.GetMaxGrooveBaseWidthFlag()) to.SetMaxGrooveBaseWidth(from.GetMaxGrooveBaseWidth());
    if (skip != 1 && from.GetGrooveLeadAngleFlag()) to.SetGrooveLeadAngle(from.GetGrooveLeadAngle());
    to.SetVeeGrooves(from.GetVeeGrooves());
    to.SetDovetailGrooves(from.GetDovetailGrooves());
    to.SetGenericGrooves(from.GetGenericGrooves());
    to.SetContourGrooves(from.GetContourGrooves());
    // This has no row in the option table, so it is carried over here to keep a limit reset from
    // losing it. ResetPage clears it separately for the turn page.
    to.SetProfileDefinitionFile(from.GetProfileDefinitionFile());
    to.SetLockSeats(from.GetLockSeats());
    to.SetMinLockSeatAngle(from.GetMinLockSeatAngle());
    to.SetMaxLockSeatAngle(from.GetMaxLockSeatAngle());
    to.SetSphericalSeats(from.GetSphericalSeats());
    if (skip != 2 && from.GetMaxIdGrooveBaseWidthFlag()) to.SetMaxIdGrooveBaseWidth(from.GetMaxIdGrooveBaseWidth());
    if (skip != 3 && from.GetMaxOdGrooveBaseWidthFlag()) to.SetMaxOdGrooveBaseWidth(from.GetMaxOdGrooveBaseWidth());
    if (skip != 4 && from.GetMaxFaceGrooveBaseWidthFlag())
        to.SetMaxFaceGrooveBaseWidth(from.GetMaxFaceGrooveBaseWidth());
    if (skip != 5 && from.GetMaxVeeGrooveAngleFlag()) to.SetMaxVeeGrooveAngle(from.GetMaxVeeGrooveAngle());
    // This value has a set flag like the limits but no skip number, because no table row resets
    // it. It is carried over whenever it is set.
    if (from.GetOptionalIntegerFlag()) to.SetOptionalInteger(from.GetOptionalInteger());
    to.SetFaceFeature(from.GetFaceFeature());
    to.SetRadiusGrooves(from.GetRadiusGrooves());
    to.SetUserCompoundHoleInTurnId(from.GetUserCompoundHoleInTurnId());
    to.SetOrderedGrooveProfile(from.GetOrderedGrooveProfile());
}
// TURN_LIMIT builds the name of these six wrappers from its NAME argument, and each one turns that
// name into the skip number tested in CopyTurnOptionsBut. The compiler does not check the pairing:
// a wrong number would copy the very limit that is being cleared and drop another. A new limit
// needs a wrapper, an unused number and a guarded line in the copy function. The source record
// comes first and the target second.
void CopyTurnExceptMaxGrooveBaseWidth(const CMfgTurnOptions& f, CMfgTurnOptions& t) { CopyTurnOptionsBut(f, t, 0); }
void CopyTurnExceptGrooveLeadAngle(const CMfgTurnOptions& f, CMfgTurnOptions& t) { CopyTurnOptionsBut(f, t, 1); }
void CopyTurnExceptMaxIdGrooveBaseWidth(const CMfgTurnOptions& f, CMfgTurnOptions& t) { CopyTurnOptionsBut(f, t, 2); }
void CopyTurnExceptMaxOdGrooveBaseWidth(const CMfgTurnOptions& f, CMfgTurnOptions& t) { CopyTurnOptionsBut(f, t, 3); }
void CopyTurnExceptMaxFaceGrooveBaseWidth(const CMfgTurnOptions& f, CMfgTurnOptions& t) {
    CopyTurnOptionsBut(f, t, 4);
}
void CopyTurnExceptMaxVeeGrooveAngle(const CMfgTurnOptions& f, CMfgTurnOptions& t) { CopyTurnOptionsBut(f, t, 5); }

// The table passes 0 for the end cut, 1 for the end slots and 2 for the locking features; any
// number other than 0 and 1 reads the last. A result of 0.0 can mean that the switch is off or
// that no structural options are attached.
double StructuralSwitch(const Options& o, int which) {
    const StructuralFeatureOptions* s = o.GetStructuralOptions();
    if (!s) return 0.0;
    return which == 0 ? s->GetEndCut() : which == 1 ? s->GetEndSlots() : s->GetLockingFeatures();
}
// A row can report only one number, so the vector is reduced to its length: (0, 3, 4) reads as 5,
// and any unit vector reads as 1 wherever it points. The result tells whether a direction is
// given, not which one. Without structural options it is 0.
double StructuralDirection(const Options& o) {
    const StructuralFeatureOptions* s = o.GetStructuralOptions();
    if (!s) return 0.0;
    double d[3];
    s->GetExtrudeDirection(d);
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}
// The structural page holds a reference: its reset drops it (a default record refers to none).
void ResetStructural(Options& o, const Options& d) { o.SetStructuralOptions(d.GetStructuralOptions()); }

// Each row holds a page, a caption, a function that reads the option as a double and a function
// that resets it from a default record. Two captions may share one option: both fast recognition
// rows reset the same member, which is harmless because the second repeats the first. Sharing also
// crosses pages: the child/parent island check is on the main page and, as "Island Protrusion", on
// the debug page, so resetting either page resets it for both. All four structural rows replace
// the same reference, so resetting one resets them all.
const RecognitionOptionEntry kEntries[] = {
    // "Corvane Options"
    SUB_OPTION(Page::Main, "Body Sense", BodyOrientationOptions, GetBodyOrientation, SetBodyOrientation,
               GetBodySense, SetBodySense),
    OPTION(Page::Main, "Fast Recognition", FastRecognition),
    OPTION(Page::Main, "Enable Fast Recognition", FastRecognition),
    OPTION(Page::Main, "Overhangs And Multilevel Through Pocket", OverhangsAndMultilevelThroughPockets),
    OPTION(Page::Main, "Simplified Geometry", SimplifiedGeometry),
    OPTION(Page::Main, "Use Wall-Chain Information For Milling and Hole Feature", UseWallChainInformation),
    OPTION(Page::Main, "Chamfers", RecognizeChamfers),
    OPTION(Page::Main, "Fillets", RecognizeFillets),
    OPTION(Page::Main, "Merge Intersecting Pocket/Slot Features", MergeIntersectingPockets),
    OPTION(Page::Main, "C-Axis Features ", RecognizeCAxisFeatures),
    OPTION(Page::Main, "McCorner Through Pocket", McCornerThroughPocket),
    OPTION(Page::Main, "Isolated Fillet Angle", IsolatedFilletAngle),
    OPTION(Page::Main, "Feature Axis Correction", FeatureAxisCorrection),
    OPTION(Page::Main, "Perform Axis Correction", FeatureAxisCorrection),
    OPTION(Page::Main, "Number Of Firing Points", FiringPointCount),
    OPTION(Page::Main, "Edge Features", RecognizeEdgeFeatures),
    OPTION(Page::Main, "Perimeter Feature", RecognizePerimeterFeatures),
    OPTION(Page::Main, "Milling Interpretation Correction", MillingInterpretationCorrection),
    {Page::Main, "Edge-Edge Map type", [](const Options& o) { return static_cast<double>(o.GetEdgeEdgeMapType()); },
     [](Options& o, const Options& d) {
         // The setter takes an address instead of a value, so the default is put in a local
         // variable first. This is why the row is written out and does not use OPTION.
         const int type = d.GetEdgeEdgeMapType();
         o.SetEdgeEdgeMapType(&type);
     }},
    OPTION(Page::Main, "Extend Slot Feature Profile", ExtendSlotProfile),
    OPTION(Page::Main, "Group Features In Setup Direction", GroupFeaturesInSetupDirection),
    GEN(Page::Main, "Checking Of Child/Parent Feature In Islands", ChildParentIslandCheck),

    // Pocket page and its direction controls
    GEN(Page::Milling, "Non Uniform Draft Angle", NonUniformDraftAngle),
    GEN(Page::Milling, "Corner Protrusion", CornerProtrusion),
    GEN(Page::Milling, "Ignore Other Clue Directions", IgnoreOtherClueDirections),
    GEN(Page::Milling, "Ignore All Other Directions", IgnoreOtherClueDirections),
    OPTION(Page::Milling, "Use Setup As &Filter", SetupDirectionSwitch),
    OPTION(Page::Milling, "Use setup as &filter", SetupDirectionSwitch),
    {Page::Milling, "Setup Clue Face",
     [](const Options& o) {
         // The direction is read as its length, as for the structural direction: 0 when all three
         // components are zero, 1 for a unit vector.
         double x, y, z;
         o.GetSetupDirection(x, y, z);
         return std::sqrt(x * x + y * y + z * z);
     },
     [](Options& o, const Options& d) {
         // The reset copies the three components together, so the direction itself is restored and
         // not just the length that the reader reports.
         double x, y, z;
         d.GetSetupDirection(x, y, z);
         o.SetSetupDirection(x, y, z);
     }},
    {Page::Milling, "Preferred Directions",
     [](const Options& o) {
         // Only the number of directions is reported. Two lists of equal length but with different
         // directions read the same, so this value cannot show whether the list differs from the
         // default.
         GeneralRecognitionOptions g;
         o.GetMillOptions(g);
         return static_cast<double>(g.GetPreferredDirectionCount());
     },
     [](Options& o, const Options& d) {
         // The current record is fetched as well as the default one, so that only the direction
         // list is replaced and the other mill options stay. The buffer has room for the largest
         // list allowed, three doubles for each direction, and the count returned with the default
         // list is handed on with it.
         GeneralRecognitionOptions g, dg;
         o.GetMillOptions(g);
         d.GetMillOptions(dg);
         double directions[3 * GeneralRecognitionOptions::kMaxPreferredDirections];
         const int n = dg.GetPreferredDirections(directions);
         g.SetPreferredDirections(n, directions);
         o.SetMillOptions(g);
     }},
    GEN(Page::Milling, "Corner Islands in Pockets", CornerIslandsInPockets),
    GEN(Page::Milling, "Corner Islands in Slots", CornerIslandsInSlots),
    GEN(Page::Milling, "Isolated Corner Protrusions", IsolatedCornerProtrusions),
    GEN(Page::Milling, "Filter Pocket Without Profile", FilterPocketWithoutProfile),
    GEN(Page::Milling, "Base Body", BaseBody),
    GEN(Page::Milling, "Open Slots With Islands", OpenSlotsWithIslands),
    GEN(Page::Milling, "Generic Protrusions", GenericProtrusions),
    GEN(Page::Milling, "Mill Turn Flats", MillTurnFlats),
    GEN(Page::Milling, "Create Open Cliff Slot Profile", OpenCliffSlotProfile),
    GEN(Page::Milling, "Stepped Pocket As Island", SteppedPocketAsIsland),
    GEN(Page::Milling, "Partial Visible Feature", PartialVisibleFeature),
    GEN(Page::Milling, "Recognize Through Slot", RecognizeThroughSlot),
    GEN(Page::Milling, "Recognize TEE Groove", RecognizeTeeGroove),
    GEN(Page::Milling, "Obstructed Feature", ObstructedFeature),
    GEN(Page::Milling, "Recursive Islands", RecursiveIslands),
    GEN(Page::Milling, "Profile Merging", ProfileMerging),

    // "Debug Options"
    GEN(Page::Debug, "Use McPocket", UseMcPocket),
    GEN(Page::Debug, "Island Protrusion", ChildParentIslandCheck),

    // "Turn Feature Options" and the advanced turn page
    TURN("Grooves With Multiple Children", GroovesWithMultipleChildren),
    TURN("Suprress Only 45-Degree Chamfers", SuppressOnly45DegreeChamfers),
    TURN("Uniform Groove Cluster", UniformGrooveCluster),
    TURN("Suppress Fillets And Chamfers", SuppressFilletsAndChamfers),
    TURN("Group Turn Features In Block", GroupTurnFeaturesInBlock),
    TURN("Join Disconnected ID Profile Segments", JoinDisconnectedIdSegments),
    TURN("Chamfer To Groove Depth Ratio", ChamferToGrooveDepthRatio),
    TURN("Concave &angle for  groove signature", GrooveConcaveAngle),
    TURN("Maximum Diameter For Hole Feature", MaxHoleDiameter),
    TURN_LIMIT("Max Groove Base Width", MaxGrooveBaseWidth),
    TURN_LIMIT("Groove Lead Angle", GrooveLeadAngle),
    TURN("Vee Grooves", VeeGrooves),
    TURN("DoveTail Grooves", DovetailGrooves),
    TURN("Generic Grooves", GenericGrooves),
    TURN("Contour Grooves", ContourGrooves),
    TURN("Lock Seats", LockSeats),
    TURN("Minimum Lock Seat Angle", MinLockSeatAngle),
    TURN("Maximum Lock Seat Angle", MaxLockSeatAngle),
    TURN("Spherical Seats", SphericalSeats),
    TURN_LIMIT("Maximum Base Width Of ID Of A Groove ", MaxIdGrooveBaseWidth),
    TURN_LIMIT("Maximum Base Width Of OD Of A Groove ", MaxOdGrooveBaseWidth),
    TURN_LIMIT("Maximum Face Groove Base Width", MaxFaceGrooveBaseWidth),
    TURN_LIMIT("Maximum Vee Groove Angle", MaxVeeGrooveAngle),
    TURN("Face Feature", FaceFeature),
    TURN("Radius Grooves", RadiusGrooves),
    TURN("User Defined Compound Hole In Turn ID", UserCompoundHoleInTurnId),
    TURN("Ordered Groove Profile", OrderedGrooveProfile),

    // "Sweep Feature Options"
    SWEEP("Sweep Tolerance", SweepTolerance),
    SWEEP("Sweep Volume Type", SweepVolumeType),

    // "User Defined Feature Options"
    UDF("Relax Surrounding Geometry", RelaxSurroundingGeometry),
    UDF("Relax Geometry", RelaxGeometry),
    UDF("Ignore Inner Loop Pockets", IgnoreInnerLoopPockets),
    UDF("Recognize Same Size Features", RecognizeSameSizeFeatures),
    UDF("Compute Feature Orientation", ComputeFeatureOrientation),
    UDF("Mark Same Sized Similar Features", MarkSameSizedSimilarFeatures),

    // "Structural Feature Options"
    {Page::Structural, "Extrude Direction", StructuralDirection, ResetStructural},
    {Page::Structural, "End Cut ", [](const Options& o) { return StructuralSwitch(o, 0); }, ResetStructural},
    {Page::Structural, "End Slots", [](const Options& o) { return StructuralSwitch(o, 1); }, ResetStructural},
    {Page::Structural, "Locking Features", [](const Options& o) { return StructuralSwitch(o, 2); }, ResetStructural},

    // "Pattern Recognition Options"
    PATTERN("Linear Pattern", LinearPattern),
    PATTERN("Recatangular Pattern", RectangularPattern),
    PATTERN("Circular Pattern", CircularPattern),
};

}  // namespace

// The count is worked out from the array, so rows can be added or removed without changing a
// number here. The table is static and constant: the pointer stays valid for the whole run and the
// caller must not free it. The value passed in for count is overwritten.
const RecognitionOptionEntry* GetRecognitionOptionEntries(int& count) {
    count = static_cast<int>(sizeof(kEntries) / sizeof(kEntries[0]));
    return kEntries;
}

// Puts the options of one page back to their defaults by running the reset of each table row that
// belongs to it, in table order. Options without a row keep their values unless they are handled
// after the loop, so a new option on a page needs a row to take part. An option that also appears
// on another page changes there too.
void CMfgRecognitionOptions::ResetPage(RecognitionOptionPage page) {
    // A freshly constructed record is the source of every default, so changing an initial value in
    // the record's construction also changes what a reset restores.
    const CMfgRecognitionOptions defaults;
    int count = 0;
    const RecognitionOptionEntry* entries = GetRecognitionOptionEntries(count);
    for (int i = 0; i < count; ++i)
        if (entries[i].page == page) entries[i].reset(*this, defaults);
    // No table row belongs to the hole page, so the loop does nothing for it and the whole hole
    // record is replaced at once.
    if (page == RecognitionOptionPage::Hole) m_hole = defaults.m_hole;
    // The advanced turn page also shows the profile definition file.
    if (page == RecognitionOptionPage::Turn) m_turn.SetProfileDefinitionFile(nullptr);
}
