// Small helpers of the groove geometry in the profile plane (X the turning axis through the
// origin, Y radial, Z normal): the fixed fine tolerance, the foot of a point on the axis, vertex
// positions and the neighbouring edges along the chain.
#pragma once

#include "geometry/QVPosition.h"
#include "millturn/grooves/AaqvEntity.h"

namespace aaqv {

// The fixed fine tolerance of end-point coincidence, on-curve tests and radius equality; no
// tolerance reset changes it.
constexpr double kFineTolerance = 1e-8;

inline QVPosition OnTurningAxis(const QVPosition& p) { return QVPosition(p.x(), 0.0, 0.0); }

// The position of a vertex entity; the origin for a null or non-vertex entity.
inline QVPosition PositionOf(const AaqvEntity* vertex) {
    return vertex && vertex->IsKind(2) ? static_cast<const AaqvVertex*>(vertex)->GetPosition() : QVPosition();
}

// The edge after (before) an edge along the chain; null where a link is missing.
inline AaqvEdge* EdgeAfter(const AaqvEntity* edge) {
    if (!edge || !edge->next || !edge->next->next || !edge->next->next->IsKind(1)) return nullptr;
    return static_cast<AaqvEdge*>(edge->next->next);
}
inline AaqvEdge* EdgeBefore(const AaqvEntity* edge) {
    if (!edge || !edge->prev || !edge->prev->prev || !edge->prev->prev->IsKind(1)) return nullptr;
    return static_cast<AaqvEdge*>(edge->prev->prev);
}

}  // namespace aaqv
