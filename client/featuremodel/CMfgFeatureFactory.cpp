#include "featuremodel/CMfgFeatureFactory.h"

#include "featuremodel/CMfgCompoundHole.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgFeatureInfo.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgHoleGrooveFeature.h"
#include "featuremodel/CMfgPerimeterFeature.h"

CMfgFeature* CMfgFeatureFactory::CreateFeature(int type, const char* name) {
    switch (type) {
        case 1: return new CMfgHoleFeature;
        case 2: return new CMfgHoleChain;
        case 11: return new CMfgCounterBoreHole;
        case 12: return new CMfgCounterDrillHole;
        case 13: return new CMfgCounterSunkHole;
        case 14: return new CMfgSimpleHole;
        case 15: return new CMfgTaperHole;
        case 16: return new CMfgUserDefinedCompoundHole(name);
        case 9:
        case 39: return new CMfgFilletFeature;
        case 40: return new CMfgCflChain;
        case 55: return new CMfgHoleGrooveFeature;
        case 56: return new CMfgPerimeterFeature;
        case 57: return new CMfgOpenProfileFeature;
        default: return nullptr;
    }
}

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
