// Small geometry and topology steps that several source files of blend-face removal share.
#pragma once

#include "Chamfil/Recognise/CflFilletRemover.h"

// The unit vector of v; the zero vector for a vector shorter than QV_RESNOR.
QVVector CflRemovalUnit(const QVVector& v);
// The point of the line (p2, d2) nearest the line (p1, d1); 0 for parallel lines.
int CflRemovalLineLineNearest(const QVPosition& p1, const QVVector& d1, const QVPosition& p2, const QVVector& d2,
                              QVPosition& out);

// The coedge that a walk round the face's first loop starts from: the loop's first coedge, or its
// partner when that lies on another face. 0 when the face has no loop or the loop no first coedge.
int CflRemovalLoopStart(const QVFace& face, QVCoEdge& start);
// The coedges of the face's first loop from that start on, by "next"; empty when there is none.
AQVList<int> CflRemovalLoopCoEdges(const QVFace& face);
