/*
 * Maps a numeric type code to a newly made feature object, and gives an existing feature an info
 * record picked by its category. The two steps are independent: making a feature attaches no info
 * to it. Nothing is kept between calls, so every result lives on only through the caller or the
 * feature that receives it.
 */
#include "featuremodel/CMfgFeatureFactory.h"

#include "featuremodel/CMfgCompoundHole.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureInfo.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgHoleGrooveFeature.h"
#include "featuremodel/CMfgGenericMillingFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgPerimeterFeature.h"
#include "featuremodel/CMfgSweepFeature.h"
#include "featuremodel/CMfgTurnFeature.h"

// The codes have gaps, for example 3, 10 and 29, and these reach the default branch. A caller that
// reads codes from data must therefore test the result for null before using it.
CMfgFeature* CMfgFeatureFactory::CreateFeature(int type, const char* name) {
    switch (type) {
        case 1: return new CMfgHoleFeature;
        case 2: return new CMfgHoleChain;
        case 4: return new CMfgPocketFeature;
        case 5: return new CMfgCAxisFeature(0);
        case 6: return new CMfgSlotFeature;
        case 7: return new CMfgMcVolFeature;
        case 8: return new CMfgBossFeature;
        case 11: return new CMfgCounterBoreHole;
        case 12: return new CMfgCounterDrillHole;
        case 13: return new CMfgCounterSunkHole;
        case 14: return new CMfgSimpleHole;
        case 15: return new CMfgTaperHole;
        case 16: return new CMfgUserDefinedCompoundHole(name);
        case 19: return new CMfgInternalElement;
        case 20: return new CMfgExternalElement;
        case 22: return new CMfgInternalEndProfileFeature;
        case 23: return new CMfgExternalEndProfileFeature;
        case 24: return new CMfgGrooveFeature;
        case 25: return new CMfgSteppedGrooveFeature;
        case 26: return new CMfgGrooveProfileFeature;
        case 27: return new CMfgUniformGrooveCluster;
        case 28: return new CMfgSweepFeature;
        case 30: return new CMfgLeftFaceFeature;
        case 31: return new CMfgRightFaceFeature;
        case 32: return new CMfgUserTurnProfileFeature;
        case 33: return new CMfgLockSeatFeature;
        case 34: return new CMfgSphericalSeatFeature;
        // Both codes make the same class and neither is passed to the constructor, so the new
        // object is not told which one was asked for.
        case 9:
        case 39: return new CMfgFilletFeature;
        case 40: return new CMfgCflChain;
        case 43: return new CMfgLockingFeature;
        case 44: return new CMfgEndCutFeature;
        case 45: return new CMfgEdgeFeature;
        case 46: return new CMfgGenericMillingFeature;
        case 55: return new CMfgHoleGrooveFeature;
        case 56: return new CMfgPerimeterFeature;
        case 57: return new CMfgOpenProfileFeature;
        default: return nullptr;
    }
}

// Categories 1 and 2 share the milling record. For a category outside 0 to 2 the null is still
// stored, so the feature then carries no info. The record points back to its feature, which owns
// it.
CMfgFeatureInfo* CMfgFeatureFactory::CreateFeatureInfo(CMfgFeature* feature) {
    if (!feature) return nullptr;
    CMfgFeatureInfo* info = nullptr;
    switch (feature->GetCategory()) {
        case 0: info = new CMfgDrillingFeatureInfo(feature); break;
        case 1:
        case 2: info = new CMfgMillingFeatureInfo(feature); break;
        default: break;
    }
    feature->SetFeatureInfo(info);
    return info;
}
