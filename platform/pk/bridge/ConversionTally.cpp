/*
 * Keeps one tally for the process in a function-local static, built on first use, which the Add
 * functions increase.
 */
#include "pk/bridge/ConversionTally.h"

namespace kivu::pk::bridge {

namespace {

ConversionTally& TheConversionTally() {
  static ConversionTally tally;
  return tally;
}

}  // namespace

// Returns a copy, so an earlier reading stays fixed for subtracting.
ConversionTally ConversionTallyNow() { return TheConversionTally(); }

void AddToShapeConversion(double seconds) {
  ++TheConversionTally().to_shape;
  TheConversionTally().to_shape_seconds += seconds;
}

// Failed conversions count too, as ShapeToBody's timer calls this however it returns.
void AddFromShapeConversion(double seconds) {
  ++TheConversionTally().from_shape;
  TheConversionTally().from_shape_seconds += seconds;
}

void AddProjectedAhead(long n) { TheConversionTally().projected_ahead += n; }

void AddLaidOutAhead(long n) { TheConversionTally().laid_out_ahead += n; }

}  // namespace kivu::pk::bridge
