// Small helpers of the turned-profile model: the closest point of a face, a handle's tag against a
// value, and a value against a range.
#pragma once

#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVPosition.h"

// The point of the face nearest the position, written to `out` (the origin when the kernel finds
// none); returns `out`.
QVPosition& CopyClosestPointOnFace(const QVFace& face, const QVPosition& position, QVPosition& out);
// 1 when the handle holds another tag than the value.
template <class Handle>
int TagHandleDiffers(const Handle& handle, int tag) {
    return handle.GetTag() != tag ? 1 : 0;
}
// -1 when the value lies below the range, 1 above it, 0 inside (bounds included).
inline int IsOutsideRange(int value, int low, int high) { return value < low ? -1 : value > high ? 1 : 0; }
// Returns its argument.
template <class T>
T PassThrough(T value) {
    return value;
}
