// The record of every user-settable recognition option. The option pages and selection dialogs
// fill it, the add-on keeps one per part and every recognition process works on its own copy.
// It is a plain value record: sub-records are held by value and copied member by member; the
// structural feature options are only referred to.
//
// Switches are ints used as booleans (1 on, 0 off); angles are in degrees. Everything the
// feature-model manager touches is defined here inline, so that the manager needs nothing but
// this header.
#pragma once

#include <cstring>
#include <string>

// The options of the "Hole Feature Options" page, carried from the page to the hole mappers,
// which fill the hole steps' own option records from them. A plain value record. Switches are
// ints (0 off); tolerances and diameters are in model units; MinimumWrapAngle is in degrees.
class HoleRecognitionOptions {
public:
    HoleRecognitionOptions() = default;
    HoleRecognitionOptions(const HoleRecognitionOptions&) = default;
    HoleRecognitionOptions& operator=(const HoleRecognitionOptions&) = default;
    ~HoleRecognitionOptions() = default;

    double GetHolePositionTolerance() const { return HolePositionTolerance; }
    void SetHolePositionTolerance(double v) { HolePositionTolerance = v; }
    double GetAngleTolerance() const { return AngleTolerance; }
    void SetAngleTolerance(double v) { AngleTolerance = v; }
    int GetToleranceFactor() const { return ToleranceFactor; }
    void SetToleranceFactor(int v) { ToleranceFactor = v; }
    int GetObstructionCheckSamples() const { return ObstructionCheckSamples; }
    void SetObstructionCheckSamples(int v) { ObstructionCheckSamples = v; }
    double GetUpperLimitDiameter() const { return UpperLimitDiameter; }
    void SetUpperLimitDiameter(double v) { UpperLimitDiameter = v; }
    int GetVertexPropagation() const { return VertexPropagation; }
    void SetVertexPropagation(int v) { VertexPropagation = v; }
    int GetSplitHoles() const { return SplitHoles; }
    void SetSplitHoles(int v) { SplitHoles = v; }
    int GetAssociateFilletInformation() const { return AssociateFilletInformation; }
    void SetAssociateFilletInformation(int v) { AssociateFilletInformation = v; }
    int GetUserDefinedCompoundHole() const { return UserDefinedCompoundHole; }
    void SetUserDefinedCompoundHole(int v) { UserDefinedCompoundHole = v; }
    int GetCoaxialHoleChainsAcrossLayers() const { return CoaxialHoleChainsAcrossLayers; }
    void SetCoaxialHoleChainsAcrossLayers(int v) { CoaxialHoleChainsAcrossLayers = v; }
    int GetMatchingCoaxialHoles() const { return MatchingCoaxialHoles; }
    void SetMatchingCoaxialHoles(int v) { MatchingCoaxialHoles = v; }
    int GetDisconnectedHoles() const { return DisconnectedHoles; }
    void SetDisconnectedHoles(int v) { DisconnectedHoles = v; }
    int GetSphericalHole() const { return SphericalHole; }
    void SetSphericalHole(int v) { SphericalHole = v; }
    int GetPartialHole() const { return PartialHole; }
    void SetPartialHole(int v) { PartialHole = v; }
    double GetMinimumWrapAngle() const { return MinimumWrapAngle; }
    void SetMinimumWrapAngle(double v) { MinimumWrapAngle = v; }
    int GetPartialHoleWithInteraction() const { return PartialHoleWithInteraction; }
    void SetPartialHoleWithInteraction(int v) { PartialHoleWithInteraction = v; }
    int GetHoleWithProtrusion() const { return HoleWithProtrusion; }
    void SetHoleWithProtrusion(int v) { HoleWithProtrusion = v; }
    int GetBoss() const { return Boss; }
    void SetBoss(int v) { Boss = v; }
    int GetMixedTypeHole() const { return MixedTypeHole; }
    void SetMixedTypeHole(int v) { MixedTypeHole = v; }
    int GetPartialBoss() const { return PartialBoss; }
    void SetPartialBoss(int v) { PartialBoss = v; }
    int GetVoidRegion() const { return VoidRegion; }
    void SetVoidRegion(int v) { VoidRegion = v; }
    int GetSplitInaccessibleHoleChain() const { return SplitInaccessibleHoleChain; }
    void SetSplitInaccessibleHoleChain(int v) { SplitInaccessibleHoleChain = v; }
    int GetCorrectHoleChainAxis() const { return CorrectHoleChainAxis; }
    void SetCorrectHoleChainAxis(int v) { CorrectHoleChainAxis = v; }
    int GetInaccessibleHolesAsGrooves() const { return InaccessibleHolesAsGrooves; }
    void SetInaccessibleHolesAsGrooves(int v) { InaccessibleHolesAsGrooves = v; }

    double HolePositionTolerance = 0.001;
    double AngleTolerance = 0.001;
    int ToleranceFactor = 4;
    int ObstructionCheckSamples = 5;
    double UpperLimitDiameter = 1000000.0;
    int VertexPropagation = 0;
    int SplitHoles = 0;
    int AssociateFilletInformation = 0;
    int UserDefinedCompoundHole = 0;
    int CoaxialHoleChainsAcrossLayers = 0;
    int MatchingCoaxialHoles = 0;
    int DisconnectedHoles = 0;
    int SphericalHole = 0;
    int PartialHole = 1;
    double MinimumWrapAngle = 180.0;
    int PartialHoleWithInteraction = 0;
    int HoleWithProtrusion = 0;
    int Boss = 0;
    int MixedTypeHole = 0;
    int PartialBoss = 0;
    int VoidRegion = 0;
    int SplitInaccessibleHoleChain = 0;
    int CorrectHoleChainAxis = 0;
    int InaccessibleHolesAsGrooves = 0;
};

// Milling and pocket options (pocket page, debug page and the preferred directions).
class GeneralRecognitionOptions {
public:
    // The preferred-direction table has room for this many directions.
    static constexpr int kMaxPreferredDirections = 20;

    int GetNonUniformDraftAngle() const { return m_nonUniformDraftAngle; }
    void SetNonUniformDraftAngle(int v) { m_nonUniformDraftAngle = v; }
    int GetUseMcPocket() const { return m_useMcPocket; }
    void SetUseMcPocket(int v) { m_useMcPocket = v; }
    int GetCornerProtrusion() const { return m_cornerProtrusion; }
    void SetCornerProtrusion(int v) { m_cornerProtrusion = v; }
    int GetIgnoreOtherClueDirections() const { return m_ignoreOtherClueDirections; }
    void SetIgnoreOtherClueDirections(int v) { m_ignoreOtherClueDirections = v; }

    int GetPreferredDirectionCount() const { return m_preferredCount; }
    // Copies count directions (three doubles each) into the table. More than the table holds
    // keeps the first kMaxPreferredDirections; a negative count or a null array stores none.
    void SetPreferredDirections(int count, const double* directions) {
        if (count < 0 || !directions) count = 0;
        if (count > kMaxPreferredDirections) count = kMaxPreferredDirections;
        for (int i = 0; i < 3 * kMaxPreferredDirections; ++i) m_preferred[i] = i < 3 * count ? directions[i] : 0.0;
        m_preferredCount = count;
    }
    // Copies the stored directions into the caller's array (room for count x 3 doubles).
    int GetPreferredDirections(double* directions) const {
        if (directions)
            for (int i = 0; i < 3 * m_preferredCount; ++i) directions[i] = m_preferred[i];
        return m_preferredCount;
    }

    int GetCornerIslandsInPockets() const { return m_cornerIslandsInPockets; }
    void SetCornerIslandsInPockets(int v) { m_cornerIslandsInPockets = v; }
    int GetCornerIslandsInSlots() const { return m_cornerIslandsInSlots; }
    void SetCornerIslandsInSlots(int v) { m_cornerIslandsInSlots = v; }
    int GetIsolatedCornerProtrusions() const { return m_isolatedCornerProtrusions; }
    void SetIsolatedCornerProtrusions(int v) { m_isolatedCornerProtrusions = v; }
    int GetFilterPocketWithoutProfile() const { return m_filterPocketWithoutProfile; }
    void SetFilterPocketWithoutProfile(int v) { m_filterPocketWithoutProfile = v; }
    int GetBaseBody() const { return m_baseBody; }
    void SetBaseBody(int v) { m_baseBody = v; }
    int GetOpenSlotsWithIslands() const { return m_openSlotsWithIslands; }
    void SetOpenSlotsWithIslands(int v) { m_openSlotsWithIslands = v; }
    int GetGenericProtrusions() const { return m_genericProtrusions; }
    void SetGenericProtrusions(int v) { m_genericProtrusions = v; }
    int GetMillTurnFlats() const { return m_millTurnFlats; }
    void SetMillTurnFlats(int v) { m_millTurnFlats = v; }
    int GetOpenCliffSlotProfile() const { return m_openCliffSlotProfile; }
    void SetOpenCliffSlotProfile(int v) { m_openCliffSlotProfile = v; }
    int GetSteppedPocketAsIsland() const { return m_steppedPocketAsIsland; }
    void SetSteppedPocketAsIsland(int v) { m_steppedPocketAsIsland = v; }
    int GetChildParentIslandCheck() const { return m_childParentIslandCheck; }
    void SetChildParentIslandCheck(int v) { m_childParentIslandCheck = v; }
    int GetPartialVisibleFeature() const { return m_partialVisibleFeature; }
    void SetPartialVisibleFeature(int v) { m_partialVisibleFeature = v; }
    int GetRecognizeThroughSlot() const { return m_recognizeThroughSlot; }
    void SetRecognizeThroughSlot(int v) { m_recognizeThroughSlot = v; }
    int GetRecognizeTeeGroove() const { return m_recognizeTeeGroove; }
    void SetRecognizeTeeGroove(int v) { m_recognizeTeeGroove = v; }
    int GetObstructedFeature() const { return m_obstructedFeature; }
    void SetObstructedFeature(int v) { m_obstructedFeature = v; }
    // Set by the feature-model manager before a run when fast recognition is on.
    int GetFastRecognitionActive() const { return m_fastRecognitionActive; }
    void SetFastRecognitionActive(int v) { m_fastRecognitionActive = v; }
    int GetRecursiveIslands() const { return m_recursiveIslands; }
    void SetRecursiveIslands(int v) { m_recursiveIslands = v; }
    // Direction, then point.
    void SetMillTurnAxis(const double direction[3], const double point[3]) {
        for (int i = 0; i < 3; ++i) {
            m_millTurnAxis[i] = direction ? direction[i] : 0.0;
            m_millTurnAxis[3 + i] = point ? point[i] : 0.0;
        }
    }
    void GetMillTurnAxis(double direction[3], double point[3]) const {
        for (int i = 0; i < 3; ++i) {
            if (direction) direction[i] = m_millTurnAxis[i];
            if (point) point[i] = m_millTurnAxis[3 + i];
        }
    }
    int GetProfileMerging() const { return m_profileMerging; }
    void SetProfileMerging(int v) { m_profileMerging = v; }

private:
    int m_nonUniformDraftAngle = 0;
    int m_useMcPocket = 1;
    int m_cornerProtrusion = 1;
    int m_ignoreOtherClueDirections = 0;
    int m_preferredCount = 0;
    double m_preferred[3 * kMaxPreferredDirections] = {};
    int m_cornerIslandsInPockets = 1;
    int m_cornerIslandsInSlots = 1;
    int m_isolatedCornerProtrusions = 0;
    int m_filterPocketWithoutProfile = 0;
    int m_baseBody = 1;
    int m_openSlotsWithIslands = 0;
    int m_genericProtrusions = 0;
    int m_millTurnFlats = 0;
    int m_openCliffSlotProfile = 0;
    int m_steppedPocketAsIsland = 0;
    int m_childParentIslandCheck = 0;
    int m_partialVisibleFeature = 0;
    int m_recognizeThroughSlot = 1;
    int m_recognizeTeeGroove = 0;
    int m_obstructedFeature = 0;
    int m_fastRecognitionActive = 0;
    int m_recursiveIslands = 1;
    double m_millTurnAxis[6] = {};
    int m_profileMerging = 1;
};

// Turned feature options. A limit is a set flag plus a value and applies only while set.
class CMfgTurnOptions {
public:
    CMfgTurnOptions() = default;
    CMfgTurnOptions(const CMfgTurnOptions&) = default;
    CMfgTurnOptions& operator=(const CMfgTurnOptions&) = default;
    ~CMfgTurnOptions() { FreeName(); }

    int GetGroovesWithMultipleChildren() const { return m_groovesWithMultipleChildren; }
    void SetGroovesWithMultipleChildren(int v) { m_groovesWithMultipleChildren = v; }
    int GetSuppressOnly45DegreeChamfers() const { return m_suppressOnly45; }
    void SetSuppressOnly45DegreeChamfers(int v) { m_suppressOnly45 = v; }
    int GetUniformGrooveCluster() const { return m_uniformGrooveCluster; }
    void SetUniformGrooveCluster(int v) { m_uniformGrooveCluster = v; }
    int GetSuppressFilletsAndChamfers() const { return m_suppressFilletsAndChamfers; }
    void SetSuppressFilletsAndChamfers(int v) { m_suppressFilletsAndChamfers = v; }
    int GetGroupTurnFeaturesInBlock() const { return m_groupInBlock; }
    void SetGroupTurnFeaturesInBlock(int v) { m_groupInBlock = v; }
    int GetJoinDisconnectedIdSegments() const { return m_joinIdSegments; }
    void SetJoinDisconnectedIdSegments(int v) { m_joinIdSegments = v; }
    double GetChamferToGrooveDepthRatio() const { return m_chamferToGrooveDepthRatio; }
    void SetChamferToGrooveDepthRatio(double v) { m_chamferToGrooveDepthRatio = v; }
    double GetGrooveConcaveAngle() const { return m_grooveConcaveAngle; }
    void SetGrooveConcaveAngle(double v) { m_grooveConcaveAngle = v; }
    double GetMaxHoleDiameter() const { return m_maxHoleDiameter; }
    void SetMaxHoleDiameter(double v) { m_maxHoleDiameter = v; }

    int GetMaxGrooveBaseWidthFlag() const { return m_maxGrooveBaseWidth.set; }
    double GetMaxGrooveBaseWidth() const { return m_maxGrooveBaseWidth.value; }
    void SetMaxGrooveBaseWidth(double v) { m_maxGrooveBaseWidth = {1, v}; }
    int GetGrooveLeadAngleFlag() const { return m_grooveLeadAngle.set; }
    double GetGrooveLeadAngle() const { return m_grooveLeadAngle.value; }
    void SetGrooveLeadAngle(double v) { m_grooveLeadAngle = {1, v}; }

    int GetVeeGrooves() const { return m_veeGrooves; }
    void SetVeeGrooves(int v) { m_veeGrooves = v; }
    int GetDovetailGrooves() const { return m_dovetailGrooves; }
    void SetDovetailGrooves(int v) { m_dovetailGrooves = v; }
    int GetGenericGrooves() const { return m_genericGrooves; }
    void SetGenericGrooves(int v) { m_genericGrooves = v; }
    int GetContourGrooves() const { return m_contourGrooves; }
    void SetContourGrooves(int v) { m_contourGrooves = v; }

    // The profile definition file; null when absent.
    const char* GetProfileDefinitionFile() const { return m_hasProfileFile ? m_profileFile.c_str() : nullptr; }
    // Keeps a private copy; null clears it.
    void SetProfileDefinitionFile(const char* text) {
        if (!text) {
            FreeName();
            return;
        }
        m_profileFile = text;
        m_hasProfileFile = 1;
    }
    void FreeName() {
        m_profileFile.clear();
        m_hasProfileFile = 0;
    }

    int GetLockSeats() const { return m_lockSeats; }
    void SetLockSeats(int v) { m_lockSeats = v; }
    double GetMinLockSeatAngle() const { return m_minLockSeatAngle; }
    void SetMinLockSeatAngle(double v) { m_minLockSeatAngle = v; }
    double GetMaxLockSeatAngle() const { return m_maxLockSeatAngle; }
    void SetMaxLockSeatAngle(double v) { m_maxLockSeatAngle = v; }
    int GetSphericalSeats() const { return m_sphericalSeats; }
    void SetSphericalSeats(int v) { m_sphericalSeats = v; }

    int GetMaxIdGrooveBaseWidthFlag() const { return m_maxIdGrooveBaseWidth.set; }
    double GetMaxIdGrooveBaseWidth() const { return m_maxIdGrooveBaseWidth.value; }
    void SetMaxIdGrooveBaseWidth(double v) { m_maxIdGrooveBaseWidth = {1, v}; }
    int GetMaxOdGrooveBaseWidthFlag() const { return m_maxOdGrooveBaseWidth.set; }
    double GetMaxOdGrooveBaseWidth() const { return m_maxOdGrooveBaseWidth.value; }
    void SetMaxOdGrooveBaseWidth(double v) { m_maxOdGrooveBaseWidth = {1, v}; }
    int GetMaxFaceGrooveBaseWidthFlag() const { return m_maxFaceGrooveBaseWidth.set; }
    double GetMaxFaceGrooveBaseWidth() const { return m_maxFaceGrooveBaseWidth.value; }
    void SetMaxFaceGrooveBaseWidth(double v) { m_maxFaceGrooveBaseWidth = {1, v}; }
    int GetMaxVeeGrooveAngleFlag() const { return m_maxVeeGrooveAngle.set; }
    double GetMaxVeeGrooveAngle() const { return m_maxVeeGrooveAngle.value; }
    void SetMaxVeeGrooveAngle(double v) { m_maxVeeGrooveAngle = {1, v}; }
    int GetOptionalIntegerFlag() const { return m_optionalIntegerSet; }
    int GetOptionalInteger() const { return m_optionalInteger; }
    void SetOptionalInteger(int v) {
        m_optionalIntegerSet = 1;
        m_optionalInteger = v;
    }

    int GetFaceFeature() const { return m_faceFeature; }
    void SetFaceFeature(int v) { m_faceFeature = v; }
    int GetRadiusGrooves() const { return m_radiusGrooves; }
    void SetRadiusGrooves(int v) { m_radiusGrooves = v; }
    int GetUserCompoundHoleInTurnId() const { return m_userCompoundHoleInTurnId; }
    void SetUserCompoundHoleInTurnId(int v) { m_userCompoundHoleInTurnId = v; }
    int GetOrderedGrooveProfile() const { return m_orderedGrooveProfile; }
    void SetOrderedGrooveProfile(int v) { m_orderedGrooveProfile = v; }

private:
    struct Limit {
        int set = 0;
        double value = 0.0;
    };

    int m_groovesWithMultipleChildren = 1;
    int m_suppressOnly45 = 1;
    int m_uniformGrooveCluster = 1;
    int m_suppressFilletsAndChamfers = 0;
    int m_groupInBlock = 0;
    int m_joinIdSegments = 0;
    double m_chamferToGrooveDepthRatio = 0.5;
    double m_grooveConcaveAngle = 0.0;
    double m_maxHoleDiameter = 0.0;
    Limit m_maxGrooveBaseWidth;
    Limit m_grooveLeadAngle;
    int m_veeGrooves = 0;
    int m_dovetailGrooves = 0;
    int m_genericGrooves = 1;
    int m_contourGrooves = 1;
    std::string m_profileFile;
    int m_hasProfileFile = 0;
    int m_lockSeats = 0;
    double m_minLockSeatAngle = 10.0;
    double m_maxLockSeatAngle = 45.0;
    int m_sphericalSeats = 0;
    Limit m_maxIdGrooveBaseWidth;
    Limit m_maxOdGrooveBaseWidth;
    Limit m_maxFaceGrooveBaseWidth;
    Limit m_maxVeeGrooveAngle;
    int m_optionalIntegerSet = 0;
    int m_optionalInteger = 0;
    int m_faceFeature = 0;
    int m_radiusGrooves = 0;
    int m_userCompoundHoleInTurnId = 0;
    int m_orderedGrooveProfile = 0;
};

class SweepRecognitionOptions {
public:
    double GetSweepTolerance() const { return m_tolerance; }
    void SetSweepTolerance(double v) { m_tolerance = v; }
    // 0 "Cut Sweep Volume", 1 "Boss Sweep Volume".
    int GetSweepVolumeType() const { return m_volumeType; }
    void SetSweepVolumeType(int v) { m_volumeType = v; }

private:
    double m_tolerance = 0.01;
    int m_volumeType = 0;
};

class BodyOrientationOptions {
public:
    // 1: the orientation of the body's faces is taken as given; 0: it cannot be trusted.
    int GetBodySense() const { return m_bodySense; }
    void SetBodySense(int v) { m_bodySense = v; }
    // Sense 0 when the face's outward normal at the point and the direction are both non-null and
    // opposite; otherwise the sense stays as it is.
    void SetSenseFromClueFace(int face, const double point[3], const double direction[3]);

private:
    int m_bodySense = 1;
};

// Switches are stored as given; the pages write exactly 0 or 1, and a switch counts as on only
// when it equals 1.
class UdfRecognitionOptions {
public:
    int GetRelaxSurroundingGeometry() const { return m_switches[0]; }
    void SetRelaxSurroundingGeometry(int v) { m_switches[0] = v; }
    int GetRelaxGeometry() const { return m_switches[1]; }
    void SetRelaxGeometry(int v) { m_switches[1] = v; }
    int GetIgnoreInnerLoopPockets() const { return m_switches[2]; }
    void SetIgnoreInnerLoopPockets(int v) { m_switches[2] = v; }
    int GetRecognizeSameSizeFeatures() const { return m_switches[3]; }
    void SetRecognizeSameSizeFeatures(int v) { m_switches[3] = v; }
    int GetComputeFeatureOrientation() const { return m_switches[4]; }
    void SetComputeFeatureOrientation(int v) { m_switches[4] = v; }
    int GetMarkSameSizedSimilarFeatures() const { return m_switches[5]; }
    void SetMarkSameSizedSimilarFeatures(int v) { m_switches[5] = v; }
    // Angles 0, 1, 2 in degrees.
    double GetAngle(int i) const { return i >= 0 && i < 3 ? m_angles[i] : 0.0; }
    void SetAngle(int i, double v) {
        if (i >= 0 && i < 3) m_angles[i] = v;
    }

private:
    int m_switches[6] = {0, 0, 0, 0, 0, 0};
    double m_angles[3] = {0.0, 0.0, 180.0};
};

// Made by the structural page on each save; options records only refer to it.
class StructuralFeatureOptions {
public:
    void GetExtrudeDirection(double d[3]) const {
        for (int i = 0; i < 3; ++i) d[i] = m_extrude[i];
    }
    void SetExtrudeDirection(const double d[3]) {
        for (int i = 0; i < 3; ++i) m_extrude[i] = d[i];
    }
    int GetEndCut() const { return m_endCut; }
    void SetEndCut(int v) { m_endCut = v; }
    int GetEndSlots() const { return m_endSlots; }
    void SetEndSlots(int v) { m_endSlots = v; }
    int GetLockingFeatures() const { return m_locking; }
    void SetLockingFeatures(int v) { m_locking = v; }

private:
    double m_extrude[3] = {0.0, 0.0, 0.0};
    int m_endCut = 0;
    int m_endSlots = 0;
    int m_locking = 0;
};

class PatternRecognitionOptions {
public:
    int GetLinearPattern() const { return m_linear; }
    void SetLinearPattern(int v) { m_linear = v; }
    int GetRectangularPattern() const { return m_rectangular; }
    void SetRectangularPattern(int v) { m_rectangular = v; }
    int GetCircularPattern() const { return m_circular; }
    void SetCircularPattern(int v) { m_circular = v; }

private:
    int m_linear = 1;
    int m_rectangular = 1;
    int m_circular = 1;
};

// The option pages; each "&Default" button resets the options of its own page.
enum class RecognitionOptionPage {
    Main,        // "Corvane Options"
    Milling,     // pocket page and its direction controls
    Debug,       // "Debug Options"
    Hole,        // "Hole Feature Options"
    Turn,        // "Turn Feature Options" and its advanced page
    Sweep,       // "Sweep Feature Options"
    UserDefined, // "User Defined Feature Options"
    Structural,  // "Structural Feature Options"
    Pattern      // "Pattern Recognition Options"
};

class CMfgRecognitionOptions {
public:
    CMfgRecognitionOptions() = default;
    CMfgRecognitionOptions(const CMfgRecognitionOptions& other) { *this = other; }
    CMfgRecognitionOptions& operator=(const CMfgRecognitionOptions&) = default;
    // Drops the structural reference without releasing it.
    ~CMfgRecognitionOptions() { m_structural = nullptr; }

    void GetMillOptions(GeneralRecognitionOptions& o) const { o = m_general; }
    void SetMillOptions(const GeneralRecognitionOptions& o) { m_general = o; }
    void GetHoleOptions(HoleRecognitionOptions& o) const { o = m_hole; }
    void SetHoleOptions(const HoleRecognitionOptions& o) { m_hole = o; }
    void GetTurnOptions(CMfgTurnOptions& o) const { o = m_turn; }
    void SetTurnOptions(const CMfgTurnOptions& o) { m_turn = o; }
    void GetSweepOptions(SweepRecognitionOptions& o) const { o = m_sweep; }
    void SetSweepOptions(const SweepRecognitionOptions& o) { m_sweep = o; }
    void GetBodyOrientation(BodyOrientationOptions& o) const { o = m_orientation; }
    void SetBodyOrientation(const BodyOrientationOptions& o) { m_orientation = o; }
    void GetUdfOptions(UdfRecognitionOptions& o) const { o = m_udf; }
    void SetUdfOptions(const UdfRecognitionOptions& o) { m_udf = o; }
    // The structural feature options referred to; null when none.
    StructuralFeatureOptions* GetStructuralOptions() const { return m_structural; }
    void SetStructuralOptions(StructuralFeatureOptions* o) { m_structural = o; }
    void GetPatternOptions(PatternRecognitionOptions& o) const { o = m_pattern; }
    void SetPatternOptions(const PatternRecognitionOptions& o) { m_pattern = o; }

    int GetFastRecognition() const { return m_fastRecognition; }
    void SetFastRecognition(int v) { m_fastRecognition = v; }
    int GetOverhangsAndMultilevelThroughPockets() const { return m_overhangs; }
    void SetOverhangsAndMultilevelThroughPockets(int v) { m_overhangs = v; }
    int GetBlankBodyGiven() const { return m_blankBodyGiven; }
    void SetBlankBodyGiven(int v) { m_blankBodyGiven = v; }
    int GetSimplifiedGeometry() const { return m_simplifiedGeometry; }
    void SetSimplifiedGeometry(int v) { m_simplifiedGeometry = v; }
    void GetSetupDirection(double& x, double& y, double& z) const {
        x = m_setup[0];
        y = m_setup[1];
        z = m_setup[2];
    }
    void SetSetupDirection(double x, double y, double z) {
        m_setup[0] = x;
        m_setup[1] = y;
        m_setup[2] = z;
    }
    int GetSetupDirectionSwitch() const { return m_setupAsFilter; }
    void SetSetupDirectionSwitch(int v) { m_setupAsFilter = v; }
    int GetUseWallChainInformation() const { return m_useWallChain; }
    void SetUseWallChainInformation(int v) { m_useWallChain = v; }
    int GetRecognizeChamfers() const { return m_chamfers; }
    void SetRecognizeChamfers(int v) { m_chamfers = v; }
    int GetRecognizeFillets() const { return m_fillets; }
    void SetRecognizeFillets(int v) { m_fillets = v; }
    int GetMergeIntersectingPockets() const { return m_mergeIntersecting; }
    void SetMergeIntersectingPockets(int v) { m_mergeIntersecting = v; }
    int GetRecognizeCAxisFeatures() const { return m_cAxis; }
    void SetRecognizeCAxisFeatures(int v) { m_cAxis = v; }
    int GetMcCornerThroughPocket() const { return m_mcCornerThroughPocket; }
    void SetMcCornerThroughPocket(int v) { m_mcCornerThroughPocket = v; }
    int GetBlankBody() const { return m_blankBody; }
    void SetBlankBody(const int* body) { m_blankBody = body ? *body : 0; }
    double GetIsolatedFilletAngle() const { return m_isolatedFilletAngle; }
    void SetIsolatedFilletAngle(double v) { m_isolatedFilletAngle = v; }
    int GetFeatureAxisCorrection() const { return m_axisCorrection; }
    void SetFeatureAxisCorrection(int v) { m_axisCorrection = v; }
    int GetFiringPointCount() const { return m_firingPoints; }
    void SetFiringPointCount(int v) { m_firingPoints = v; }
    int GetRecognizeEdgeFeatures() const { return m_edgeFeatures; }
    void SetRecognizeEdgeFeatures(int v) { m_edgeFeatures = v; }
    int GetRecognizePerimeterFeatures() const { return m_perimeterFeatures; }
    void SetRecognizePerimeterFeatures(int v) { m_perimeterFeatures = v; }
    int GetMillingInterpretationCorrection() const { return m_interpretationCorrection; }
    void SetMillingInterpretationCorrection(int v) { m_interpretationCorrection = v; }
    // 0 "CLASS_I", 1 "CLASS_II".
    int GetEdgeEdgeMapType() const { return m_edgeEdgeMapType; }
    void SetEdgeEdgeMapType(const int* type) { m_edgeEdgeMapType = type ? *type : 0; }
    int GetExtendSlotProfile() const { return m_extendSlotProfile; }
    void SetExtendSlotProfile(int v) { m_extendSlotProfile = v; }
    int GetGroupFeaturesInSetupDirection() const { return m_groupInSetupDirection; }
    void SetGroupFeaturesInSetupDirection(int v) { m_groupInSetupDirection = v; }

    // Gives the options shown on the page their defaults and leaves every other option as it is.
    void ResetPage(RecognitionOptionPage page);

private:
    GeneralRecognitionOptions m_general;
    HoleRecognitionOptions m_hole;
    CMfgTurnOptions m_turn;
    SweepRecognitionOptions m_sweep;
    BodyOrientationOptions m_orientation;
    UdfRecognitionOptions m_udf;
    StructuralFeatureOptions* m_structural = nullptr;
    PatternRecognitionOptions m_pattern;
    int m_fastRecognition = 0;
    int m_overhangs = 0;
    int m_blankBodyGiven = 0;
    int m_simplifiedGeometry = 1;
    double m_setup[3] = {0.0, 0.0, 0.0};
    int m_setupAsFilter = 0;
    int m_useWallChain = 0;
    int m_chamfers = 0;
    int m_fillets = 0;
    int m_mergeIntersecting = 0;
    int m_cAxis = 0;
    int m_mcCornerThroughPocket = 0;
    int m_blankBody = 0;
    double m_isolatedFilletAngle = 105.0;
    int m_axisCorrection = 0;
    int m_firingPoints = 0;
    int m_edgeFeatures = 0;
    int m_perimeterFeatures = 0;
    int m_interpretationCorrection = 0;
    int m_edgeEdgeMapType = 0;
    int m_extendSlotProfile = 0;
    int m_groupInSetupDirection = 0;
};

// One option as a page shows it: its page, its caption, the tip its control shows (null when the
// control has none) and how to read it (as a double) and reset it from a default record. The
// table lists every option that a page shows; an option shown on two pages has an entry on each.
struct RecognitionOptionEntry {
    RecognitionOptionPage page;
    const char* caption;
    const char* tooltip;
    double (*read)(const CMfgRecognitionOptions&);
    void (*reset)(CMfgRecognitionOptions&, const CMfgRecognitionOptions& defaults);
};

// The table and its number of entries.
const RecognitionOptionEntry* GetRecognitionOptionEntries(int& count);
