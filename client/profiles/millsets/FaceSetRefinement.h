// Sorting the faces around a candidate generic milling face set into the lists of its record along
// the record's direction.
//
// The boundary fins of the face set are split into wall fins (running along the direction) and cap
// fins (running across it); the faces across them are classified by edge convexity and planarity
// into the record's lists; finally the faces of the set that the classified neighbours do not close
// off are set apart. Lists L1 to L8 are those of GenericMillFaceSet; L8 is never touched. The
// sense (0 or 1) says which convexity leads into the feature; any other sense classifies nothing.
// Each step changes the record only through the replacement of whole lists at its end.
#pragma once

#include "containers/AQVList.h"
#include "profiles/millsets/GenericMillFaceSet.h"
#include "profiles/sketch/SketchSegments.h"

// The five steps below in order: store, split, caps, walls, open faces.
void RefineFaceSetAlongDirection(GenericMillSketchFaceSet& record, const AQVList<int>& faces, int sense);

// L2 := the faces.
void StoreInputFaces(GenericMillFaceSet& record, const AQVList<int>& faces);

// Appends (unique) the boundary fins of the face set to wallFins or capFins. A circular edge is a
// cap fin when its axis is parallel to the direction; any other edge is a cap fin when the normal
// of the face across it leans at least as much towards the direction as the edge's tangent does.
// Nothing when the record has no direction or no point.
void SplitBoundaryFinsByDirection(const GenericMillSketchFaceSet& record, const AQVList<int>& faces,
                                  AQVList<int>& wallFins, AQVList<int>& capFins);

// Sorts the faces across the cap fins into L5 (bounding) or L3 (taken in with the feature).
void ClassifyCapNeighbours(GenericMillFaceSet& record, const AQVList<int>& faces, const AQVList<int>& capFins,
                           int sense);

// Sorts the faces across the wall fins into L4 (bounding) or L2 (taken in, out of L5). Nothing when
// the record has no direction or no point.
void ClassifyWallNeighbours(GenericMillSketchFaceSet& record, const AQVList<int>& faces,
                            const AQVList<int>& wallFins, int sense);

// L1 := the faces of L2 and L3 that are closed off by L5 and L4; the open ones of L2 go to L6,
// those of L3 to L7; L2 takes in L3, which is emptied.
void SettleOpenFaces(GenericMillFaceSet& record);
