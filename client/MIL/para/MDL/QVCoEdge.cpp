/*
 * Answers co-edge stepping and midpoint queries by calling the MIL base and rewrapping or
 * unpacking its result, dropping the status.
 */
#include "MIL/para/MDL/QVCoEdge.h"

QVCoEdge QVCoEdge::GetNext() const { return QVCoEdge(MILCoEdge::GetNext().GetTag()); }

QVPosition QVCoEdge::GetMidPos() const { return MILCoEdge::GetMidPos().GetValue(); }

QVUnitVector QVCoEdge::GetMidTangent() const { return MILCoEdge::GetMidTangent().GetValue(); }

QVCoEdge CoEdgePrevious(const QVCoEdge& coedge) { return QVCoEdge(coedge.MILCoEdge::GetPrevious().GetTag()); }
