/*
 * Takes the faces of the set one by one and looks for a partner in a shrinking list of the body's
 * faces; the first face without a fitting one ends the search with 0.
 */
#include "patterns/FaceCounterparts.h"

#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"

int FacesHaveCounterparts(const AQVList<int>& faces, int sense, int body) {
    const AQVList<int> own = faces;
    QVTagList all;
    if (body) QVBody(body).GetAllFaces(all);
    std::vector<int> working;
    for (int i = 0; i < all.GetCount(); ++i) working.push_back(all[i]);
    // An empty set or a body without faces gives 0, not 1.
    if (own.GetCount() == 0 || working.empty()) return 0;
    for (int i = 0; i < own.GetCount(); ++i) {
        const QVFace f(own[i]);
        const QVPosition p = GetFaceInnerPoint(f);
        const QVUnitVector n = f.GetNormalAtPos(p);
        int found = -1;
        for (size_t k = 0; k < working.size() && found < 0; ++k) {
            const QVFace g(working[k]);
            if (AreFacesOnSameSurface(f, g) && IsPointOnFace(g, p, 0)) found = static_cast<int>(k);
        }
        if (found < 0) return 0;
        const QVFace g(working[static_cast<size_t>(found)]);
        working.erase(working.begin() + found);
        const int way = parallel(g.GetNormalAtPos(p), n);
        // The first candidate found is the one judged: a wrong direction or too small an area
        // returns 0 without trying the rest.
        if (!((way == -1 && sense == 1) || (way == 1 && sense == 2))) return 0;
        if (g.GetArea(0.1) < f.GetArea(0.1) - QV_RESABS) return 0;
    }
    return 1;
}
