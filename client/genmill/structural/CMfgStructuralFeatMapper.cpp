/*
 * Carries one QVStructuralModel through a run: the part body and extrude direction go in first,
 * the stock finder adds the stock body and the removed volumes, and the recognizers then work on
 * the filled model and append to the caller's list. The steps are virtual, so a derived class can
 * replace one while Map keeps their order. Switches and options are tested before any geometry is
 * made, so the early returns leave nothing to delete.
 */
#include "genmill/structural/CMfgStructuralFeatMapper.h"

#include <cmath>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "genmill/structural/QVEndCutRecognizer.h"
#include "genmill/structural/QVLockingFeatureRecognizer.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "process/CMfgMappingContext.h"
#include "process/CMfgProcess.h"

namespace {

void DeleteStructuralBody(int tag) {
    if (tag != 0 && MDLIsEntity(tag)) QVBody(tag).DeleteBody();
}

// Deletes the stock and the removed volumes of the model, once each; the part stays.
void ReleaseStructuralModel(QVStructuralModel& model) {
    // A stock or volume that carries the part's own tag must be skipped, otherwise the caller's
    // body would be deleted with it.
    if (model.stockBody.GetTag() != model.partBody.GetTag()) DeleteStructuralBody(model.stockBody.GetTag());
    model.stockBody = QVBody();
    for (int i = 0; i < model.removedVolumes.num_entry(); ++i)
        if (model.removedVolumes[i] != model.partBody.GetTag()) DeleteStructuralBody(model.removedVolumes[i]);
    model.removedVolumes.clear();
}

} // namespace

QVVector CMfgStructuralFeatMapper::FindExtrudeDirection(int part) {
    return QVStructuralStockFinder().FindExtrudeDirection(QVBody(part));
}

int CMfgStructuralFeatMapper::FindStockAndRemovedVolumes(QVStructuralModel& model) {
    return QVStructuralStockFinder().FindStockAndRemovedVolumes(model.partBody, model.extrudeDirection,
                                                                model.removedVolumes, model.stockBody);
}

int CMfgStructuralFeatMapper::RecognizeEndCuts(QVStructuralModel& model, CMfgPtrList& features) {
    QVEndCutRecognizer recognizer;
    return recognizer.Recognize(model, features);
}

int CMfgStructuralFeatMapper::RecognizeLockingFeatures(QVStructuralModel& model, CMfgPtrList& features) {
    QVLockingFeatureRecognizer recognizer;
    return recognizer.Recognize(model, features);
}

int CMfgStructuralFeatMapper::Map(int* workBody, CMfgPtrList& features, int*, CMfgMappingContext* context) {
    if (!context) return 0;
    QVStructuralModel model;
    model.partBody = QVBody(workBody ? *workBody : 0);
    if (!m_automaticProcess) return 0;
    CMfgRecognitionOptions options;
    m_automaticProcess->GetOptions(options);
    const StructuralFeatureOptions* structural = options.GetStructuralOptions();
    if (!structural) return 0;
    const int endCut = structural->GetEndCut() == 1;
    const int locking = structural->GetLockingFeatures() == 1;
    const int endSlots = structural->GetEndSlots() == 1;
    if (!endCut && !locking && !endSlots) return 0;
    if (model.partBody.IsNull()) return 0;
    const CMfgFaceMap local = context->GetFaceMap();

    double d[3] = {0, 0, 0};
    structural->GetExtrudeDirection(d);
    QVVector direction(d[0], d[1], d[2]);
    // A direction with all three components below tolerance counts as not given; this also keeps
    // the division below away from a zero length. A given (0, 0, 5) becomes (0, 0, 1).
    if (std::fabs(d[0]) < QV_RESABS && std::fabs(d[1]) < QV_RESABS && std::fabs(d[2]) < QV_RESABS)
        direction = FindExtrudeDirection(model.partBody.GetTag());
    else
        direction /= direction.len();
    model.extrudeDirection = normalise(direction);

    const int found = FindStockAndRemovedVolumes(model);
    int result = 0;
    // Stock without a removed volume gives 0, yet still reaches the release at the end.
    if (found && model.removedVolumes.num_entry() > 0) {
        result = 1;
        // A failed end-cut run also skips the locking recognizer and the translation of the list.
        if (endCut && !RecognizeEndCuts(model, features)) result = 0;
        // Locking features and end slots share one recognizer, so either switch starts it.
        if (result && (locking || endSlots) && !RecognizeLockingFeatures(model, features)) result = 0;
        if (result) context->TranslateFeatureList(local, features);
    }
    // The stock and the volumes are the mapper's own on every road.
    ReleaseStructuralModel(model);
    return result;
}
