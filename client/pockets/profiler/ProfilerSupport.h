// Small conversions shared by the profiler's sources.
#pragma once

#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

namespace mcprofiler {

inline QVUnitVector UnitAxis(const QVVector& v) { return QVUnitVector(v.x(), v.y(), v.z()); }

inline QVPosition AsPosition(const QVVector& v) { return QVPosition(v.x(), v.y(), v.z()); }

} // namespace mcprofiler
