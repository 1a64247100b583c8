// The structural feature mapper: for a bar or beam (one profile extruded along a straight
// direction, with features machined into it) it finds the stock extrusion and the volumes removed
// from it, and runs the end-cut and locking-feature recognizers on them; those append their
// features to the caller's list. It runs only when one of "End Cut ", "Locking Features" or
// "End Slots" is on.
#pragma once

#include "containers/CMfgPtrList.h"
#include "genmill/structural/QVStructuralStock.h"
#include "geometry/QVVector.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"

class CMfgStructuralFeatMapper : public CMfgMcPocketMapper {
public:
    // 1 when the recognizers ran; 0 for a null context, no automatic process, all three switches
    // off, no stock or no removed volume, or a recognizer that failed. The stock and the removed
    // volumes are deleted on every road once found; the part is not changed and the out body is
    // not written.
    int Map(int* workBody, CMfgPtrList& features, int* outBody, CMfgMappingContext* context) override;

protected:
    // The extrude direction when the options give none: the direction of the part's longest
    // straight edge (the null vector for a part without one).
    virtual QVVector FindExtrudeDirection(int part);
    // The stock extrusion along the model's direction and the volumes removed from it into the
    // model; 1 when found.
    virtual int FindStockAndRemovedVolumes(QVStructuralModel& model);
    // The end-cut and locking-feature recognizers on the model into the list; 1 when they ran.
    virtual int RecognizeEndCuts(QVStructuralModel& model, CMfgPtrList& features);
    virtual int RecognizeLockingFeatures(QVStructuralModel& model, CMfgPtrList& features);
};
