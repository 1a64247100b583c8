#include "pk/ops/SolidOrientation.h"

#include <TopExp_Explorer.hxx>

#include "pk/ops/ResultBodies.h"

namespace kivu::pk::ops {

namespace {

// One solid whose signed volume, summed from its faces' shares, lies above zero by far more than the
// sum can be off.
bool SolidOutward(const TopoDS_Shape& shape) {
  int solids = 0;
  for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More() && solids < 2; ex.Next()) ++solids;
  VolumeShares shares;
  return solids == 1 && SolidVolumeFromShares(shape, true, shares) &&
         shares.signed_volume > 1e-9 * (shares.spread + shares.closed);
}

}  // namespace

bool EverySolidOutward(const TopoDS_Shape& target, const TopTools_ListOfShape& tools) {
  if (!OutwardSolidsUnasked()) return false;
  if (!SolidOutward(target)) return false;
  for (TopTools_ListOfShape::Iterator it(tools); it.More(); it.Next())
    if (!SolidOutward(it.Value())) return false;
  return true;
}

bool& OutwardSolidsUnasked() {
  static bool on = true;
  return on;
}

}  // namespace kivu::pk::ops
