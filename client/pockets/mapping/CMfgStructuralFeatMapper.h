// The structural feature mapper: for a bar or beam (one profile extruded along a straight
// direction, with features machined into it) it finds the stock extrusion and the volumes removed
// from it, and runs the end-cut and locking-feature recognizers on them; those append their
// features to the caller's list. It runs only when one of "End Cut ", "Locking Features" or
// "End Slots" is on.
#pragma once

#include <vector>

#include "containers/CMfgPtrList.h"
#include "geometry/QVVector.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"

// The part, its stock extrusion and the volumes machined from it, as the structural recognizers
// read them. The model does not own the bodies; the mapper deletes the stock and the volumes.
struct QVStructuralModel {
    int part = 0;
    int stock = 0;
    std::vector<int> removedVolumes;
    QVVector direction = QVVector(1, 0, 0);
};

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
    // The stock extrusion along the direction and the volumes removed from it into the model; 1
    // when found. The structural stock finder is not part of this build: it finds no stock.
    virtual int FindStockAndRemovedVolumes(QVStructuralModel& model);
    // The end-cut and locking-feature recognizers on the model into the list; 1 when they ran.
    // Neither is part of this build: each runs and finds nothing.
    virtual int RecognizeEndCuts(QVStructuralModel& model, CMfgPtrList& features);
    virtual int RecognizeLockingFeatures(QVStructuralModel& model, CMfgPtrList& features);
};
