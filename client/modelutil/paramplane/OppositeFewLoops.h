// Quick answers of the opposite-coedge query for faces whose boundary makes the answer obvious: a
// closed co-edge by itself faces everything else on the face, a face's only loop of one co-edge
// faces itself, and on a face whose only loop has two co-edges each faces the other.
#pragma once

#include "modelutil/paramplane/LoopUVMaps.h"

// 1 with the answer appended (or, for a closed co-edge, put in place of the list's content); 0
// with the list untouched when the face has no such shape.
int FindTrivialOppositeCoEdges(const QVCoEdge& query, const char* keepNeighbours, QVTagList& answer);
int IsFirstOfSingleClosedLoop(const QVCoEdge& query);
// The co-edges of all the face's loops but the query and its partner.
QVTagList GetOtherFaceCoEdges(const QVFace& face, const QVCoEdge& query);
void RemoveSingleClosedLoops(QVTagList& loops);
int FaceHasOneShortLoop(const QVCoEdge& query);
int FaceHasOneTwoCoEdgeLoop(const QVCoEdge& query);
