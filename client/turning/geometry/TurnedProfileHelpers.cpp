/*
 * Unwraps the kernel's closest-point result into the caller's position and returns it.
 */
#include "turning/geometry/TurnedProfileHelpers.h"

QVPosition& CopyClosestPointOnFace(const QVFace& face, const QVPosition& position, QVPosition& out) {
    out = face.GetClosestPointOn(position).GetValue();
    return out;
}
