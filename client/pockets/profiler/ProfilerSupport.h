// Small conversions shared by the profiler's sources.
#pragma once

#include "containers/AQVList.h"
#include "geometry/QVBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class QVFin;

namespace mcprofiler {

// The level of the top sheet of a cluster's sheet model.
constexpr int kTopSheetLevel = 2147483647;

inline QVUnitVector UnitAxis(const QVVector& v) { return QVUnitVector(v.x(), v.y(), v.z()); }

inline QVPosition AsPosition(const QVVector& v) { return QVPosition(v.x(), v.y(), v.z()); }

// The length of the box's diagonal; 0 for an empty box.
inline double Diagonal(const QVBox& box) { return box.empty() ? 0.0 : (box.high() - box.low()).len(); }

// Appends the edges of the fins, none when one of them has no curve of its own (a tolerant edge):
// no sheet can be bounded by them. The count of the list afterwards.
int GetBoundingEdgeTags(const AQVList<QVFin*>& fins, AQVList<int>& edges);

} // namespace mcprofiler
