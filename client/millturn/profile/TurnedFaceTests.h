// Tests of faces of revolution against an axis that the mill-turn recognizer's face end finders use.
#pragma once

#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// The face's surface kind as the recognizer reads it (0 plane, 1 cylinder or cone, 2 sphere,
// 3 torus, 4 free-form, 5 undetermined): the approximated kind is replaced by the own classification.
int RecognizerSurfaceKind(const QVFace& face);
// The simplified surface type (0 to 6), 7 when it cannot be told.
int SimplifiedSurfaceType(const QVFace& face);
// 1 when a toroidal face or a surface of revolution does not keep one radial sense: with an axis,
// judged at sample points of the face; without one (null pointers), from the face normal at the
// mid points of its boundary coedges against the face's own axis. 0 for every other face.
int IsMixedRadialSenseFace(const QVFace& face, const QVPosition* axisPoint, const QVUnitVector* axisDirection);
// The coedges of the outer loops of a toroidal or revolved face split into the two groups at its
// two axial ends (the mid point's station nearer the low or the high end); 0 for other faces.
int SplitFaceEndCoEdges(const QVFace& face, QVTagList& first, QVTagList& second);
// The axis of a face of kind 1, 3 or 6 from its simplified parameters; 0 for other faces.
int GetTurnedFaceAxis(const QVFace& face, QVPosition& point, QVUnitVector& direction);
