// Face sets grown from one face of a solid: the faces around a face's vertices, the chain of faces
// on one underlying surface, and the coplanar faces across a face's outer loop.
#pragma once

#include "containers/AQVList.h"

// Appends (unique) the faces that touch the face around its vertices. Every edge at a vertex of
// the face is looked at through its first fin: a face across one of the face's own edges is added
// only when the face's fin on that edge lies in its outer loop; the faces on both sides of any
// other edge are added. Edges without vertices (closed circles) add nothing.
void CollectFacesAroundFace(int face, AQVList<int>& faces);

// Appends (unique), depth first, every face reachable from the face through the faces around each
// face that lies on the same underlying surface as the face it was reached from, then the face
// itself. 0 for the null face, else 1.
int CollectRevolvedFaceChain(int face, AQVList<int>& faces);

// Adds the face, and then recursively the faces across the outer loop of each face added that have
// exactly one outer loop and lie on the face's surface. 1 when the start face has exactly one outer
// loop, else 0 (the face is added all the same).
int CollectCoplanarFacesAcrossOuterLoop(int face, AQVList<int>& faces);
