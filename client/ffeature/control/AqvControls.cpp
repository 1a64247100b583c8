/*
 * Holds the recognition switches as static members and gives access to them by numeric control
 * code. The integer switches share one function that looks up the cell for a code, reports its old
 * value and optionally overwrites it; the single double has its own getter and setter under code
 * 410. The free functions at the end are thin wrappers over these. The values are shared by the
 * whole process, so a change stays in force for later readers until someone sets it again.
 */
#include "ffeature/control/AqvControls.h"

// These are the values in force until a caller changes them. The switches for codes 0, 1, 401,
// 404, 407, 408 and 412 start at 1, the other integers at 0.
int aqv_controls::m_bBreakChain = 1;
int aqv_controls::m_bFTreeCreation = 1;
int aqv_controls::m_bChamfilAttribMigration = 0;
int aqv_controls::m_bAqvVolumeIntrusionTest = 0;
int aqv_controls::m_bEstimateFeatures = 0;
int aqv_controls::m_bFindGenericShapes = 0;
int aqv_controls::m_bFeatureTypePreference = 0;
int aqv_controls::m_bHoleFeatureTypePreference = 0;
int aqv_controls::m_bHolePocketFeatureType = 0;
int aqv_controls::m_bHoleRoundFeatureType = 0;
int aqv_controls::m_bGrooveFeatureTypePreference = 0;
int aqv_controls::m_bSlotFeatureTypePreference = 0;
int aqv_controls::m_bSlotFeatureType = 0;
int aqv_controls::m_bCornerSlotFeatureType = 0;
int aqv_controls::m_bFeatureSubTypePreference = 0;
int aqv_controls::m_bBlindType = 0;
int aqv_controls::m_bDoubleBlindType = 0;
int aqv_controls::m_bThroughType = 0;
int aqv_controls::m_MultipleOpeningBlindPocket = 0;
int aqv_controls::m_bFeatureVolumeTypePreference = 0;
int aqv_controls::m_bDepressionType = 0;
int aqv_controls::m_bProtrusionType = 0;
int aqv_controls::m_bNewVirtualFeatureTypePreference = 0;
int aqv_controls::m_bGenericBlindHoleFeatureTypePreference = 0;
int aqv_controls::m_bVBHPConcaveFeatureTypePreference = 0;
int aqv_controls::m_bThruSlotProtrusionFeatureTypePreference = 0;
int aqv_controls::m_bVBHPOverhangFeatureTypePreference = 0;
int aqv_controls::m_bGenThruFeatureTypePreference = 0;
int aqv_controls::m_bVirtualThruHoleFeatureTypePreference = 0;
int aqv_controls::m_bRecogniseBaseFeature = 0;
int aqv_controls::m_bMaxFeatureDepth = 1;
int aqv_controls::m_bThroughSlotWithNonPlanarTopCSF = 0;
int aqv_controls::m_bFilletedFeature = 0;
int aqv_controls::m_bSolidFaceNotFoundCheck = 1;
int aqv_controls::m_bEnableAqvAssert = 0;
int aqv_controls::m_bEnableFilletedFeatureAqvAssert = 0;
int aqv_controls::m_bAllowCornerProtrusion = 1;
int aqv_controls::m_bAllowRemoveRedundantTopology = 1;
int aqv_controls::m_bLocalFeatureFaceCheck = 0;
// The only double here; it cannot be reached through the int pointer of aqv_ctrl_get_set_state and
// therefore has separate access functions.
double aqv_controls::m_bVolToleranceFactor = 0.01;
int aqv_controls::m_bClosedContourCheck = 0;
int aqv_controls::m_bMultiChainCsfCheck = 1;
int aqv_controls::m_bAllowAdvanceRecognitionPhase = 0;

// Reads and, when asked, writes one integer switch. The code is first turned into a pointer to its
// cell, so that reading and writing are written once for all of them. A new switch needs a
// definition above and a case here, with a code not yet in use.
int aqv_controls::aqv_ctrl_get_set_state(int control, int& old, int set, int value) {
    int* cell = nullptr;
    switch (control) {
        case 0: cell = &m_bBreakChain; break;
        case 1: cell = &m_bFTreeCreation; break;
        case 2: cell = &m_bChamfilAttribMigration; break;
        case 3: cell = &m_bAqvVolumeIntrusionTest; break;
        case 4: cell = &m_bEstimateFeatures; break;
        case 5: cell = &m_bFindGenericShapes; break;
        case 100: cell = &m_bFeatureTypePreference; break;
        case 101: cell = &m_bHoleFeatureTypePreference; break;
        case 102: cell = &m_bHolePocketFeatureType; break;
        case 103: cell = &m_bHoleRoundFeatureType; break;
        case 104: cell = &m_bGrooveFeatureTypePreference; break;
        case 105: cell = &m_bSlotFeatureTypePreference; break;
        case 106: cell = &m_bSlotFeatureType; break;
        case 107: cell = &m_bCornerSlotFeatureType; break;
        case 150: cell = &m_bFeatureSubTypePreference; break;
        case 151: cell = &m_bBlindType; break;
        case 152: cell = &m_bDoubleBlindType; break;
        case 153: cell = &m_bThroughType; break;
        case 154: cell = &m_MultipleOpeningBlindPocket; break;
        case 200: cell = &m_bFeatureVolumeTypePreference; break;
        case 201: cell = &m_bDepressionType; break;
        case 202: cell = &m_bProtrusionType; break;
        case 300: cell = &m_bNewVirtualFeatureTypePreference; break;
        case 301: cell = &m_bGenericBlindHoleFeatureTypePreference; break;
        case 302: cell = &m_bVBHPConcaveFeatureTypePreference; break;
        case 303: cell = &m_bThruSlotProtrusionFeatureTypePreference; break;
        case 304: cell = &m_bVBHPOverhangFeatureTypePreference; break;
        case 305: cell = &m_bGenThruFeatureTypePreference; break;
        case 306: cell = &m_bVirtualThruHoleFeatureTypePreference; break;
        case 400: cell = &m_bRecogniseBaseFeature; break;
        case 401: cell = &m_bMaxFeatureDepth; break;
        case 402: cell = &m_bThroughSlotWithNonPlanarTopCSF; break;
        case 403: cell = &m_bFilletedFeature; break;
        case 404: cell = &m_bSolidFaceNotFoundCheck; break;
        case 405: cell = &m_bEnableAqvAssert; break;
        case 406: cell = &m_bEnableFilletedFeatureAqvAssert; break;
        case 407: cell = &m_bAllowCornerProtrusion; break;
        case 408: cell = &m_bAllowRemoveRedundantTopology; break;
        // Code 410 is left out on purpose of type: it names the double, so asking for it here ends
        // in the default branch and returns 0.
        case 409: cell = &m_bLocalFeatureFaceCheck; break;
        case 411: cell = &m_bClosedContourCheck; break;
        case 412: cell = &m_bMultiChainCsfCheck; break;
        case 413: cell = &m_bAllowAdvanceRecognitionPhase; break;
        // For an unknown code old is not touched, so a caller must check the result or initialise
        // its variable beforehand.
        default: return 0;
    }
    // Saved before the write so that the caller gets the previous value. Setting code 401 to 0
    // from its initial state gives old = 1 and leaves the cell at 0.
    old = *cell;
    // Only a set of exactly 1 writes, and the value is stored without a range check.
    if (set == 1) *cell = value;
    return 1;
}

// Any other code gives 0.0, which cannot be told from a stored 0.0.
double aqv_controls::aqv_ctrl_get_value(int control) { return control == 410 ? m_bVolToleranceFactor : 0.0; }

void aqv_controls::aqv_ctrl_set_value(int control, double value) {
    if (control == 410) m_bVolToleranceFactor = value;
}

int aqv_set_control_state(int control, int value) {
    int old = 0;
    // The previous value is dropped here; a caller that wants to restore it later has to read it
    // first with aqv_get_control_state.
    return aqv_controls::aqv_ctrl_get_set_state(control, old, 1, value);
}

// With set at 0 the last argument is ignored and the switch stays unchanged.
int aqv_get_control_state(int control, int& out) { return aqv_controls::aqv_ctrl_get_set_state(control, out, 0, 0); }

int aqv_set_control_value(int control, double value) {
    // Tested here because aqv_ctrl_set_value ignores other codes silently, and the caller would
    // not learn that nothing was stored.
    if (control != 410) return 0;
    aqv_controls::aqv_ctrl_set_value(control, value);
    return 1;
}

int aqv_get_control_value(int control, double& out) {
    out = aqv_controls::aqv_ctrl_get_value(control);
    return 1;
}
