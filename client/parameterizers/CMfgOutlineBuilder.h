// The outline builder of milling features: gives a recognized pocket, slot or boss its bottom and
// top profile sheets when the mapper that made it has none. The feature's outline faces (its side
// walls, the side fillets between virtual walls, its side fillets and the faces of its supported
// bottom and top fillets) are ordered into a ring; the plane of each end cuts each face's surface
// (for a face that heads a fillet, the surface swept from the fillet's edge with its second side),
// the cut curves are joined at their corners into a closed profile, and the feature receives the
// two sheets, their edge-to-face maps and their shape descriptors.
//
// The cutting, cornering, sheet, map and shape steps are the fillet profile builder's; this
// builder chooses the outline faces and drives the pass. A short-lived stack object for one
// feature: it maps the first face of each supported fillet to that fillet (not owned).
#pragma once

#include "containers/AQVList.h"
#include "parameterizers/CMfgFilletProfileBuilder.h"

class CMfgFeature;
class CMfgMillingFeature;

class CMfgOutlineBuilder : public CMfgFilletProfileBuilder {
public:
    // The whole pass on a milling feature. 1 when the outlines were built (an end whose cut fails
    // keeps a null sheet); 0 for a null or non-milling feature, or outline faces that cannot be
    // ordered into a ring, and then nothing is stored on the feature.
    int BuildOutlines(CMfgFeature* feature);
    // Appends, each face once: the CSF, SSF and VSF faces, the SFF faces adjacent to more than one
    // VSF face, the SFF faces, then the faces of the supported bottom and top fillets (entering
    // each of those fillets under its first face). 0 for a null feature, else 1.
    int CollectOutlineFaces(CMfgMillingFeature* feature, AQVList<int>& faces);
    // For each fillet of the feature's bottom (top) fillet list whose support flag is set and that
    // has faces: its faces are appended (each once) and it is entered under its first face. A
    // fillet without support contributes nothing.
    void AddBottomFilletFaces(CMfgMillingFeature* feature, AQVList<int>& faces);
    void AddTopFilletFaces(CMfgMillingFeature* feature, AQVList<int>& faces);

private:
    void AddFilletFaces(const CMfgPtrList& fillets, AQVList<int>& faces);
};
