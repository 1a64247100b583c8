// Whether the solids handed to a boolean face outward. OCCT's boolean asks of every solid it is given
// whether it is inside out, classifying a point at infinity against it; that builds a classifier of
// the whole solid, which on a body of hundreds of faces costs more than the rest of a small union.
// A body that is one solid of positive volume faces outward, so the question need not be asked of it.
// Internal to the kernel layer: includes OCCT headers.
#pragma once

#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Shape.hxx>

namespace kivu::pk::ops {

// Whether the target and every tool is one solid whose signed volume (summed from the faces' shares,
// as the boolean's verdict sums it) is positive. False for sheets, for several solids in one body and for a volume not above zero.
bool EverySolidOutward(const TopoDS_Shape& target, const TopTools_ListOfShape& tools);

// Switch of the road, on by default: when off, OCCT asks its question of every solid. Tests turn it
// off to compare with the boolean that asks.
bool& OutwardSolidsUnasked();

}  // namespace kivu::pk::ops
