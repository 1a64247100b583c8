/*
 * Checks that a shape's faces are all planes, and holds the process-wide switch and counter that
 * PlanarFuse uses.
 */
#include "pk/ops/PlanarFuse.h"

#include <atomic>

#include <BRep_Tool.hxx>
#include <Geom_Plane.hxx>
#include <Geom_Surface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>

namespace kivu::pk::ops {

bool AllFacesOnPlanes(const TopoDS_Shape& shape) {
  if (shape.IsNull()) return false;
  bool any = false;
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    TopLoc_Location loc;
    const Handle(Geom_Surface)& surface = BRep_Tool::Surface(TopoDS::Face(ex.Current()), loc);
    // The exact type is compared, so a plane wrapped in a Geom_RectangularTrimmedSurface gives
    // false too.
    if (surface.IsNull() || surface->DynamicType() != STANDARD_TYPE(Geom_Plane)) return false;
    any = true;
  }
  return any;
}

namespace {
std::atomic<long> g_planar_fuses{0};
}  // namespace

long PlanarFusesRun() { return g_planar_fuses.load(); }

void CountPlanarFuse() { ++g_planar_fuses; }

// LeavePlanePCurves reads this when called, so a later change does not reach operations already
// told.
bool& PlanarFusesLeavePCurves() {
  static bool on = true;
  return on;
}

}  // namespace kivu::pk::ops
