// Bodies whose solids were found facing outward as they were made. A sweep or a spin measures the
// signed volume of every solid it builds and turns each one of negative volume, so the body it leaves
// cannot be inside out, and the body check need not measure the volume again. The note is a snapshot
// of the body's records: any later change to the body (a face deleted, a transform, a boolean, a
// reversal, a roll-back to another state) and the note no longer holds, so the check measures again.
#pragma once

#include "pk/store/Store.h"

namespace kivu::pk::ops {

// Notes that every solid of `body` faces outward as the body stands now.
void NoteOutwardSolids(const store::Session& s, store::Tag body);

// Whether `body` was noted facing outward and is unchanged since; false when the switch is off.
bool KnownOutwardSolids(const store::Session& s, store::Tag body);

// Switch of the road, on by default: when off, the check measures every solid's volume. Tests turn it
// off to compare with the check that measures.
bool& OutwardSolidsTrusted();

}  // namespace kivu::pk::ops
