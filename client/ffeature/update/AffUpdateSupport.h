// Helpers shared by the sources of the feature-volume update: list access, the failure reports
// of the update (file "AffUpdate"), surface tests and the walk over a face's co-edge rings.
#pragma once

#include "containers/AQVLinList.h"
#include "geometry/QVVector.h"

class AQV_COEDGE;
class AQV_FACE;

namespace affupdate {

// Bound of every walk over lists, rings and chains.
constexpr int kMaxSteps = 1000000;

inline AQV_FACE* At(const AQV_Lin_List& list, int i) { return static_cast<AQV_FACE*>(list[i]); }

// "Null Pointer Access", or the text, as the update's failure report from the line.
void Report(int line);
void ReportText(const char* text, int line);

// 1 when the face's surface is a plane (surface kind 0).
int IsPlaneSurface(AQV_FACE* face);
// The plane normal or axis of the face's surface; 0 when the surface data cannot be had.
int SurfaceDirection(AQV_FACE* face, QVUnitVector& direction);

// Calls visit on every co-edge of every loop of the face until it answers true; 1 when it did.
template <class Visit>
int ForEachRingCoEdge(AQV_FACE* face, Visit visit);

}  // namespace affupdate

#include "ffeature/topology/AqvFace.h"

template <class Visit>
int affupdate::ForEachRingCoEdge(AQV_FACE* face, Visit visit) {
    if (!face) return 0;
    int loops = 0;
    for (AQV_LOOP* loop = face->m_loops; loop && loops < kMaxSteps; loop = loop->m_next, ++loops) {
        AQV_COEDGE* c = loop->m_ring;
        for (int step = 0; c && step < kMaxSteps; ++step) {
            if (visit(c)) return 1;
            c = c->m_next;
            if (c == loop->m_ring) break;
        }
    }
    return 0;
}
