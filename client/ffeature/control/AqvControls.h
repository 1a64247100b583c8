// The process-wide recognition switches that the recognizers read while they run. They start
// with their defaults when the library loads and change only through the functions below; a value
// written by one run stays in force for later runs. Every control is an int switch except 410,
// the volume tolerance factor, a double.
#pragma once

// Control numbers: 0-5, 100-107, 150-154, 200-202, 300-306 and 400-413.
enum AQV_CONTROL_TYPE {
    // An application passes these numbers as plain ints to the functions at the end of this
    // header, so renumbering an entry would make existing callers switch something else. Give a
    // new control a number that no entry uses.
    AQV_CTRL_BreakChain = 0,
    AQV_CTRL_FTreeCreation = 1,
    AQV_CTRL_ChamfilAttribMigration = 2,
    AQV_CTRL_AqvVolumeIntrusionTest = 3,
    // Both drivers act on this when it is exactly 1: once init_dts has succeeded they count likely
    // features and send the count as AFF_POTENTIAL_FEAT_COUNT, before extraction starts. The count
    // is for the application; the extraction loops do not use it.
    AQV_CTRL_EstimateFeatures = 4,
    AQV_CTRL_FindGenericShapes = 5,
    AQV_CTRL_FeatureTypePreference = 100,
    AQV_CTRL_HoleFeatureTypePreference = 101,
    AQV_CTRL_HolePocketFeatureType = 102,
    AQV_CTRL_HoleRoundFeatureType = 103,
    AQV_CTRL_GrooveFeatureTypePreference = 104,
    AQV_CTRL_SlotFeatureTypePreference = 105,
    AQV_CTRL_SlotFeatureType = 106,
    AQV_CTRL_CornerSlotFeatureType = 107,
    AQV_CTRL_FeatureSubTypePreference = 150,
    AQV_CTRL_BlindType = 151,
    AQV_CTRL_DoubleBlindType = 152,
    AQV_CTRL_ThroughType = 153,
    AQV_CTRL_MultipleOpeningBlindPocket = 154,
    AQV_CTRL_FeatureVolumeTypePreference = 200,
    AQV_CTRL_DepressionType = 201,
    AQV_CTRL_ProtrusionType = 202,
    AQV_CTRL_NewVirtualFeatureTypePreference = 300,
    AQV_CTRL_GenericBlindHoleFeatureTypePreference = 301,
    AQV_CTRL_VBHPConcaveFeatureTypePreference = 302,
    AQV_CTRL_ThruSlotProtrusionFeatureTypePreference = 303,
    AQV_CTRL_VBHPOverhangFeatureTypePreference = 304,
    AQV_CTRL_GenThruFeatureTypePreference = 305,
    AQV_CTRL_VirtualThruHoleFeatureTypePreference = 306,
    // Read in FinishRun, after extraction: any non-zero value has a base extrude looked for on a
    // copy of the result body and, if one is found, pushed to the same list as the extracted
    // features.
    AQV_CTRL_RecogniseBaseFeature = 400,
    AQV_CTRL_MaxFeatureDepth = 401,
    AQV_CTRL_ThroughSlotWithNonPlanarTopCSF = 402,
    // Non-zero turns on the fillet preparation in the drivers. The release and detach functions
    // test it too and do nothing at 0, so it has to be still on when faces prepared under it are
    // released; otherwise their attributes stay.
    AQV_CTRL_FilletedFeature = 403,
    AQV_CTRL_SolidFaceNotFoundCheck = 404,
    AQV_CTRL_EnableAqvAssert = 405,
    AQV_CTRL_EnableFilletedFeatureAqvAssert = 406,
    AQV_CTRL_AllowCornerProtrusion = 407,
    // Takes effect at exactly 1, and then changes the caller's own body, since the clean-up runs
    // before the working copy is made.
    AQV_CTRL_AllowRemoveRedundantTopology = 408,
    AQV_CTRL_LocalFeatureFaceCheck = 409,
    // The number for the two value functions: aqv_ctrl_get_set_state answers it with 0 and leaves
    // old as it was.
    AQV_CTRL_VolToleranceFactor = 410,
    AQV_CTRL_ClosedContourCheck = 411,
    AQV_CTRL_MultiChainCsfCheck = 412,
    // Any non-zero value gives the extraction loops a third phase; at 0 they run two.
    AQV_CTRL_AdvanceRecognitionPhase = 413,
};

// Gives two ways to one set of static fields: the recognizers read a switch through its own
// getter, and callers go by control number. A new control needs an enum entry, a field, a getter
// and handling in the numbered functions, or its number counts as unknown there. The fields are
// plain statics without a lock, so write them while no other thread is running a recognition.
class aqv_controls {
public:
    // For an int control: writes its value into old, stores value when set is exactly 1, and
    // returns 1. For 410 and unknown numbers: touches nothing and returns 0.
    static int aqv_ctrl_get_set_state(int control, int& old, int set, int value);
    // The value of control 410; 0.0 for any other number.
    static double aqv_ctrl_get_value(int control);
    // Stores value in control 410; any other number changes nothing.
    static void aqv_ctrl_set_value(int control, double value);

    // The getters hand back the stored int as it is, with no clamping to 0 or 1, so the meaning of
    // a value such as 2 depends on the test at the place of use: the drivers compare some switches
    // with 1 and others with 0.
    static int getBreakChain() { return m_bBreakChain; }
    static int getFTreeCreation() { return m_bFTreeCreation; }
    static int getChamfilAttribMigration() { return m_bChamfilAttribMigration; }
    static int getAqvVolumeIntrusionTest() { return m_bAqvVolumeIntrusionTest; }
    static int getEstimateFeatures() { return m_bEstimateFeatures; }
    static int getFindGenericShapes() { return m_bFindGenericShapes; }
    static int getFeatureTypePreference() { return m_bFeatureTypePreference; }
    static int getHoleFeatureTypePreference() { return m_bHoleFeatureTypePreference; }
    static int getHolePocketFeatureType() { return m_bHolePocketFeatureType; }
    static int getHoleRoundFeatureType() { return m_bHoleRoundFeatureType; }
    static int getGrooveFeatureTypePreference() { return m_bGrooveFeatureTypePreference; }
    static int getSlotFeatureTypePreference() { return m_bSlotFeatureTypePreference; }
    static int getSlotFeatureType() { return m_bSlotFeatureType; }
    static int getCornerSlotFeatureType() { return m_bCornerSlotFeatureType; }
    static int getFeatureSubTypePreference() { return m_bFeatureSubTypePreference; }
    static int getBlindType() { return m_bBlindType; }
    static int getDoubleBlindType() { return m_bDoubleBlindType; }
    static int getThroughType() { return m_bThroughType; }
    static int getMultipleOpeningBlindPocket() { return m_MultipleOpeningBlindPocket; }
    static int getFeatureVolumeTypePreference() { return m_bFeatureVolumeTypePreference; }
    static int getDepressionType() { return m_bDepressionType; }
    static int getProtrusionType() { return m_bProtrusionType; }
    static int getNewVirtualFeatureTypePreference() { return m_bNewVirtualFeatureTypePreference; }
    static int getGenericBlindHoleFeatureTypePreference() { return m_bGenericBlindHoleFeatureTypePreference; }
    static int getVBHPConcaveFeatureTypePreference() { return m_bVBHPConcaveFeatureTypePreference; }
    static int getThruSlotProtrusionFeatureTypePreference() { return m_bThruSlotProtrusionFeatureTypePreference; }
    static int getVBHPOverhangFeatureTypePreference() { return m_bVBHPOverhangFeatureTypePreference; }
    static int getGenThruFeatureTypePreference() { return m_bGenThruFeatureTypePreference; }
    static int getVirtualThruHoleFeatureTypePreference() { return m_bVirtualThruHoleFeatureTypePreference; }
    static int getRecogniseBaseFeature() { return m_bRecogniseBaseFeature; }
    static int getMaxFeatureDepth() { return m_bMaxFeatureDepth; }
    static int getThroughSlotWithNonPlanarTopCSF() { return m_bThroughSlotWithNonPlanarTopCSF; }
    static int getFilletedFeature() { return m_bFilletedFeature; }
    static int getSolidFaceNotFoundCheck() { return m_bSolidFaceNotFoundCheck; }
    static int getEnableAqvAssert() { return m_bEnableAqvAssert; }
    static int getEnableFilletedFeatureAqvAssert() { return m_bEnableFilletedFeatureAqvAssert; }
    static int getAllowCornerProtrusion() { return m_bAllowCornerProtrusion; }
    static int getAllowRemoveRedundantTopology() { return m_bAllowRemoveRedundantTopology; }
    static int getLocalFeatureFaceCheck() { return m_bLocalFeatureFaceCheck; }
    static double getVolToleranceFactor() { return m_bVolToleranceFactor; }
    static int getClosedContourCheck() { return m_bClosedContourCheck; }
    static int getMultiChainCsfCheck() { return m_bMultiChainCsfCheck; }
    static int getAdvanceRecognitionPhase() { return m_bAllowAdvanceRecognitionPhase; }

private:
    // Static members declared like this need one definition each in a source file. A field added
    // here without one compiles, but fails to link once its getter is used.
    static int m_bBreakChain;
    static int m_bFTreeCreation;
    static int m_bChamfilAttribMigration;
    static int m_bAqvVolumeIntrusionTest;
    static int m_bEstimateFeatures;
    static int m_bFindGenericShapes;
    static int m_bFeatureTypePreference;
    static int m_bHoleFeatureTypePreference;
    static int m_bHolePocketFeatureType;
    static int m_bHoleRoundFeatureType;
    static int m_bGrooveFeatureTypePreference;
    static int m_bSlotFeatureTypePreference;
    static int m_bSlotFeatureType;
    static int m_bCornerSlotFeatureType;
    static int m_bFeatureSubTypePreference;
    static int m_bBlindType;
    static int m_bDoubleBlindType;
    static int m_bThroughType;
    static int m_MultipleOpeningBlindPocket;
    static int m_bFeatureVolumeTypePreference;
    static int m_bDepressionType;
    static int m_bProtrusionType;
    static int m_bNewVirtualFeatureTypePreference;
    static int m_bGenericBlindHoleFeatureTypePreference;
    static int m_bVBHPConcaveFeatureTypePreference;
    static int m_bThruSlotProtrusionFeatureTypePreference;
    static int m_bVBHPOverhangFeatureTypePreference;
    static int m_bGenThruFeatureTypePreference;
    static int m_bVirtualThruHoleFeatureTypePreference;
    static int m_bRecogniseBaseFeature;
    static int m_bMaxFeatureDepth;
    static int m_bThroughSlotWithNonPlanarTopCSF;
    static int m_bFilletedFeature;
    static int m_bSolidFaceNotFoundCheck;
    static int m_bEnableAqvAssert;
    static int m_bEnableFilletedFeatureAqvAssert;
    static int m_bAllowCornerProtrusion;
    static int m_bAllowRemoveRedundantTopology;
    static int m_bLocalFeatureFaceCheck;
    // A double, so the int reference of aqv_ctrl_get_set_state cannot be bound to it; 410
    // therefore goes through its own pair of functions.
    static double m_bVolToleranceFactor;
    static int m_bClosedContourCheck;
    static int m_bMultiChainCsfCheck;
    // The field behind getAdvanceRecognitionPhase. Its name has an extra Allow that the getter and
    // the enum entry lack, so a search for either of those names does not find it.
    static int m_bAllowAdvanceRecognitionPhase;
};

// The application's interface to the controls.
int aqv_set_control_state(int control, int value);
// Filleted in the recognition driver sets its variable to 0 before this call and ignores the
// return value, so a control that leaves out unwritten reads as off there.
int aqv_get_control_state(int control, int& out);
// 1 when control is 410 and the value was stored; 0 for every other number.
int aqv_set_control_value(int control, double value);
// Writes the double value (0.0 for any number but 410); always 1.
int aqv_get_control_value(int control, double& out);
