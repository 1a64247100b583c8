// Display names and tree icons of the features, by type code.
#include "addon/YMQVModule.h"

#include "featuremodel/CMfgCompoundHole.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "featuremodel/CMfgUserFeature.h"

namespace {

const char* AxisKindName(CMfgFeature* feature, const char* plain, const char* threeAxis, const char* multiAxis) {
    CMfgMillingFeature* milling = dynamic_cast<CMfgMillingFeature*>(feature);
    const int kind = milling ? milling->GetMachiningType() : -1;
    return kind == 0 ? plain : kind == 1 ? threeAxis : kind == 2 ? multiAxis : "";
}

}  // namespace

CString YMQVModule::GetFeatureName(CMfgFeature* feature) {
    if (!feature) return CString();
    switch (feature->GetType()) {
        case 1: return "Hole ";
        case 2: return "HoleChain ";
        case 4: return AxisKindName(feature, "Pocket ", "3-Axis Pocket ", "Multi Axis Pocket ");
        case 5: {
            CMfgCAxisFeature* c = dynamic_cast<CMfgCAxisFeature*>(feature);
            const int kind = c ? c->GetCAxisKind() : 0;
            return kind == 2 ? "CAxis Pocket " : kind == 1 ? "CAxis Slot " : "CAxis Island ";
        }
        case 6: {
            CMfgMillingFeature* milling = dynamic_cast<CMfgMillingFeature*>(feature);
            if (milling && milling->GetSubType() == 1) return "Groove ";
            return AxisKindName(feature, "Slot ", "3-Axis Slot ", "Multi Axis Slot ");
        }
        case 7: return "McVolume ";
        case 8: return "Boss ";
        case 11: return "CounterBoreHole ";
        case 12: return "CounterDrillHole ";
        case 13: return "CounterSunkHole ";
        case 14: return "SimpleHole ";
        case 15: return "TaperHole ";
        case 19: return "Internal Element ";
        case 20: return "External Element ";
        case 22: return "Internal End Profile ";
        case 23: return "External End Profile ";
        case 24: {
            CMfgGrooveFeature* groove = dynamic_cast<CMfgGrooveFeature*>(feature);
            switch (groove ? groove->GetGrooveKind() : 0) {
                case 1: return "Groove ";
                case 2: return "Face Groove ";
                case 3: return "Neck Groove";
                case 4: return "Vee Groove ";
                case 5: return "Radius Groove ";
                case 6: return "DoveTail Groove ";
                case 7: return "Generic Groove ";
                default: return "";
            }
        }
        case 25: {
            CMfgSteppedGrooveFeature* stepped = dynamic_cast<CMfgSteppedGrooveFeature*>(feature);
            return stepped && stepped->GetFaceGrooveFlag() ? "Stepped Face Groove " : "Stepped Groove ";
        }
        case 26: return "Groove Profile ";
        case 27: return "Uniform Groove Cluster ";
        case 29: return "Turn Feature Block ";
        case 30: return "Left Face Profile";
        case 31: return "Right Face Profile";
        case 32: return "User Turn Profile";
        case 33: return "Lock Seat";
        case 34: return "Spherical Seat";
        case 35: {
            CMfgUserFeature* user = dynamic_cast<CMfgUserFeature*>(feature);
            const char* name = user ? user->GetTemplateName() : nullptr;
            return CString("User-Feature-") + (name ? name : "") + "-";
        }
        case 36: return "Linear-Pattern ";
        case 37: return "Rectangular-Pattern ";
        case 38: return "Circular-Pattern ";
        case 43: return "Locking Feature ";
        case 44: return "End Cut Feature";
        case 46: return "GenericMillingFeature ";
        case 47: return "MillingFeatureChain ";
        case 48: return "GenericBossFeature ";
        case 49: return "GenericSlotFeature ";
        case 50: return "GenericBlindPocketFeature ";
        case 51: return "GenericThroughPocketFeature ";
        case 52: return "GenericCAxisPocketFeature ";
        case 53: return "GenericCaxisIslandFeature ";
        case 54: return "GenericCAxisSlotFeature ";
        case 55: return "HoleGrooveFeature ";
        default: return CString();
    }
}

int YMQVModule::GetFeatureImage(CMfgFeature* feature) {
    if (!feature) return -1;
    const int type = feature->GetType();
    if (type == 1 || type == 4 || type == 5 || (type >= 46 && type <= 54)) return 4;
    if (type == 2 || (type >= 11 && type <= 15) || (type >= 36 && type <= 38)) return 2;
    if (type == 6 || type == 7 || type == 43) return 7;
    if (type == 8) return 6;
    if (type == 19 || type == 20 || (type >= 22 && type <= 27) || type == 29) return 15;
    if (type == 44) return 19;
    if (type == 45 || type == 55) return 236;
    return 0;
}
