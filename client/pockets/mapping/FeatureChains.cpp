// What a created feature needs beyond the copy of its record: the closed-feature parameters, the
// chains of features of one pocket by direction, the parallel through slots of a list and the
// boss child test.
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVVector.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

QVVector ChainDirectionOf(CMfgFeature* feature) {
    double d[3] = {0.0, 0.0, 0.0};
    feature->GetDirection(d);
    return QVVector(d[0], d[1], d[2]);
}

int ChainSameDirection(const QVVector& a, const QVVector& b) {
    return std::abs(a.x() - b.x()) < QV_RESABS && std::abs(a.y() - b.y()) < QV_RESABS &&
                   std::abs(a.z() - b.z()) < QV_RESABS
               ? 1
               : 0;
}

// Parallel in either sense; a feature without a direction is parallel to none.
bool ChainDirectionsParallel(const QVVector& a, const QVVector& b) {
    return a.len() >= QV_RESABS && b.len() >= QV_RESABS && parallel(a, b) != 0;
}

} // namespace

void CMfgMcPocketMapper::CollectCflBlendFaces(const AQVList<CflFeature*>& fillets, AQVList<int>& out) {
    for (int i = 0; i < fillets.GetCount(); ++i) {
        CflFeature* fillet = fillets[i];
        if (fillet && fillet->GetData() && fillet->GetData()->GetBlendFaces().GetCount() > 0)
            out.AddUnique(fillet->GetData()->GetBlendFaces()[0]);
    }
}

void CMfgMcPocketMapper::MapClosedPocketFilletLists(CMfgMcPocketInfo* record, CMfgFeature*& feature) {
    auto* milling = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!record || !milling)
        return;
    // The blends around the end faces' outer loops (A) and inner loops (B), as fillet features of
    // their own and as blend faces.
    AQVList<int> blendFacesA, blendFacesB;
    CollectCflBlendFaces(record->m_closedFilletsA, blendFacesA);
    CollectCflBlendFaces(record->m_closedFilletsB, blendFacesB);
    CMfgMillingFeatureParameterizer parameterizer;
    CMfgPtrList filletsA, filletsB;
    parameterizer.CreateBlendFeatures(record->m_closedFilletsA, filletsA);
    parameterizer.CreateBlendFeatures(record->m_closedFilletsB, filletsB);
    milling->SetClosedFilletFeaturesA(filletsA);
    milling->SetClosedFilletFeaturesB(filletsB);
    milling->SetClosedBlendFacesA(blendFacesA);
    milling->SetClosedBlendFacesB(blendFacesB);

    // The two end faces among the CSFs, along and against the profile vector; the taper across
    // the first one's inner loop (the loop value) and the machining type it gives (the loop mode).
    QVFace along, against;
    parameterizer.FindCsfAlongAxis(along, milling);
    parameterizer.FindCsfAgainstAxis(against, milling);
    parameterizer.SetAlongAxisFace(along);
    parameterizer.SetAgainstAxisFace(against);
    parameterizer.ComputeTaperAngle(milling);
    parameterizer.ComputeClosedMachiningType(milling);

    // A 2.5D closed feature is measured at both end faces' inner loops; the profile follows only
    // when both widths were measured. A feature whose widths cannot be measured, and a multi-axis
    // one, shows no axis and no taper. The height is the distance between the two end faces
    // whatever the widths give: the widths find walls only among the side faces, which a sharp
    // groove (its side faces are the blends around its end faces' outer loops) has none of, and
    // such a groove would otherwise show a height of 0.
    const int state = milling->GetClosedProfileState();
    bool measured = false;
    if (state == 0) {
        const int first = parameterizer.ComputeUnderCutWidth1(milling);
        const int second = parameterizer.ComputeUnderCutWidth2(milling);
        parameterizer.ComputeHeight(milling);
        measured = first == 1 && second == 1;
        if (measured)
            parameterizer.ComputeProfileSketchAndCentroid(milling);
    }
    if ((state == 0 && !measured) || state == 2) {
        static const double kNoVector[3] = {0.0, 0.0, 0.0};
        milling->SetProfileVector(kNoVector);
        milling->SetLoopValue(0.0);
    }
    milling->SetSubType(1);
}

int CMfgMcPocketMapper::BothThroughFeatures(CMfgFeature* a, CMfgFeature* b) {
    auto* ma = dynamic_cast<CMfgMillingFeature*>(a);
    auto* mb = dynamic_cast<CMfgMillingFeature*>(b);
    return ma && mb && ma->GetEndType() == mb->GetEndType() && ma->GetEndType() == 3 ? 1 : 0;
}

void CMfgMcPocketMapper::AppendFeaturesOfNewDirection(CMfgFeature*& first, CMfgFeature*& second) {
    if (!first || !second)
        return;
    CMfgFeature* previous = nullptr;
    CMfgFeature* current = first;
    for (int guard = 0; current && guard < 10000; ++guard) {
        CMfgFeature* next = nullptr;
        current->GetNextFeature(next);
        const QVVector d = ChainDirectionOf(current);
        int matched = 0;
        CMfgFeature* tail = nullptr;
        CMfgFeature* g = second;
        for (int inner = 0; g && inner < 10000; ++inner) {
            const QVVector e = ChainDirectionOf(g);
            if (g == current || ChainSameDirection(d, e) ||
                (ChainSameDirection(d, -1.0 * e) && BothThroughFeatures(current, g))) {
                matched = 1;
                break;
            }
            tail = g;
            CMfgFeature* after = nullptr;
            g->GetNextFeature(after);
            g = after;
        }
        if (matched || !tail) {
            previous = current;
            current = next;
            continue;
        }
        // The feature leaves the first chain whole: its predecessor (or the chain's head) skips
        // it, so that no feature is linked, and owned, from two places.
        if (previous)
            previous->SetNextFeature(next);
        else
            first = next;
        current->SetNextFeature(nullptr);
        tail->SetNextFeature(current);
        current = next;
    }
}

void CMfgMcPocketMapper::CollectParallelDirectionFeatures(const CMfgPtrList& features, CMfgPtrList& out) {
    for (auto a = features.GetHeadPosition(); a;) {
        auto* fa = static_cast<CMfgFeature*>(features.GetNext(a));
        if (!fa)
            continue;
        for (auto b = features.GetHeadPosition(); b;) {
            auto* fb = static_cast<CMfgFeature*>(features.GetNext(b));
            if (!fb || fb == fa || !ChainDirectionsParallel(ChainDirectionOf(fa), ChainDirectionOf(fb)))
                continue;
            if (!out.Find(fa))
                out.AddTail(fa);
            if (!out.Find(fb))
                out.AddTail(fb);
        }
    }
}

int CMfgMcPocketMapper::PocketHasBossChild(CMfgMcPocketInfo* record) {
    if (!record || !record->m_pocket)
        return 0;
    AQVList<QVMcPocketFeature*>& children = record->m_pocket->GetChildPockets();
    for (int i = 0; i < children.GetCount(); ++i)
        if (children[i] && children[i]->GetKind() == 4)
            return 1;
    return 0;
}
