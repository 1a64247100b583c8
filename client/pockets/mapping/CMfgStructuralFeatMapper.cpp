/*
 * Takes one part body through a single pass of Map: the switches and the extrude direction come
 * from the process options, the stock step fills a local model, and the requested recognizers read
 * that model in turn. The model is the only state these steps share. Features are translated
 * through the context only after the requested recognizers have succeeded, and the model's bodies
 * are deleted before the result is returned.
 */
#include "pockets/mapping/CMfgStructuralFeatMapper.h"

#include <cmath>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "process/CMfgMappingContext.h"
#include "process/CMfgProcess.h"

namespace {

void DeleteStructuralBody(int tag) {
    if (tag != 0 && MDLIsEntity(tag)) QVBody(tag).DeleteBody();
}

// Deletes the stock and the removed volumes of the model, once each.
void ReleaseStructuralModel(QVStructuralModel& model) {
    DeleteStructuralBody(model.stock);
    model.stock = 0;
    // The part is the caller's body, so it is spared even when its tag stands among the removed
    // volumes.
    for (int v : model.removedVolumes)
        if (v != model.part) DeleteStructuralBody(v);
    model.removedVolumes.clear();
}

} // namespace

QVVector CMfgStructuralFeatMapper::FindExtrudeDirection(int part) {
    QVTagList edges;
    QVBody(part).GetAllEdges(edges);
    double best = 0.0;
    QVVector direction(0, 0, 0);
    for (int i = 0; i < edges.GetCount(); ++i) {
        const QVEdge edge(edges[i]);
        if (GetEdgeCurveKind(edge) != 0) continue;
        QVPosition a, b;
        if (!GetEdgeEndPoints(edge, &a, &b)) continue;
        const QVVector d(b.x() - a.x(), b.y() - a.y(), b.z() - a.z());
        // A later edge must be longer by more than QV_RESABS to win, so edges of equal length
        // leave the first one in place: lengths 100, 250, 250 keep the second edge.
        if (d.len() > best + QV_RESABS) {
            best = d.len();
            direction = d;
        }
    }
    // best is the length of direction, so this gives a unit vector; a part without a usable
    // straight edge keeps the null vector and avoids a division by zero.
    if (best > 0.0) direction /= best;
    return direction;
}

int CMfgStructuralFeatMapper::FindStockAndRemovedVolumes(QVStructuralModel&) { return 0; }

int CMfgStructuralFeatMapper::RecognizeEndCuts(QVStructuralModel&, CMfgPtrList&) { return 1; }

int CMfgStructuralFeatMapper::RecognizeLockingFeatures(QVStructuralModel&, CMfgPtrList&) { return 1; }

int CMfgStructuralFeatMapper::Map(int* workBody, CMfgPtrList& features, int*, CMfgMappingContext* context) {
    if (!context) return 0;
    QVStructuralModel model;
    model.part = workBody ? *workBody : 0;
    if (!m_automaticProcess) return 0;
    CMfgRecognitionOptions options;
    m_automaticProcess->GetOptions(options);
    const StructuralFeatureOptions* structural = options.GetStructuralOptions();
    if (!structural) return 0;
    const int endCut = structural->GetEndCut() == 1;
    const int locking = structural->GetLockingFeatures() == 1;
    const int endSlots = structural->GetEndSlots() == 1;
    if (!endCut && !locking && !endSlots) return 0;
    if (model.part == 0) return 0;
    const CMfgFaceMap local = context->GetFaceMap();

    double d[3] = {0, 0, 0};
    structural->GetExtrudeDirection(d);
    QVVector direction(d[0], d[1], d[2]);
    // The option counts as unset only when all three components are near zero; otherwise it is
    // scaled to unit length, so (0, 0, 5) becomes (0, 0, 1).
    if (std::fabs(d[0]) < QV_RESABS && std::fabs(d[1]) < QV_RESABS && std::fabs(d[2]) < QV_RESABS)
        direction = FindExtrudeDirection(model.part);
    else
        direction /= direction.len();
    model.direction = direction;

    const int found = FindStockAndRemovedVolumes(model);
    int result = 0;
    if (found && !model.removedVolumes.empty()) {
        result = 1;
        if (endCut && !RecognizeEndCuts(model, features)) result = 0;
        // End slots have no recognizer call of their own: either switch starts this one, and a
        // failed end-cut step skips it.
        if (result && (locking || endSlots) && !RecognizeLockingFeatures(model, features)) result = 0;
        if (result) context->TranslateFeatureList(local, features);
    }
    // The stock and the volumes are the mapper's own on every road.
    ReleaseStructuralModel(model);
    return result;
}
