// Small geometry and topology steps that several source files of blend-face removal share.
#pragma once

#include "Chamfil/Recognise/CflFilletRemover.h"

class CflFeatureData;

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

// 1 when the face's surface type is a plane.
bool CflRemovalIsPlanar(const QVFace& face);
// A kernel copy of the coedge's own curve, or of its edge's curve when the coedge has none; null
// when neither can be copied.
QVCurve CflRemovalCopyCoEdgeCurve(const QVCoEdge& coedge);
// Slits the coedge's edge open on the coedge's side and gives the new face the plane (sense 1).
// 0 when the slit or the plane fails; the new face and edge are handed out.
int CflRemovalSlitOntoPlane(const QVCoEdge& coedge, const QVSurface& plane, QVFace& face, QVEdge& edge);
// Appends the curves where copies of the two surfaces meet; the copies are deleted again and the
// caller owns the curves. Nothing for a null surface.
void CflRemovalIntersectCopies(const QVSurface& a, const QVSurface& b, QVTagList& curves);

// The tags of the face's edges, each once.
AQVList<int> CflRemovalFaceEdges(int face);
// The tags of the edges of the record's side-1 and side-2 spring coedges, each once, side 1 first.
AQVList<int> CflRemovalSpringEdges(const CflFeatureData& data);

// A map from vertex tag to the position where the vertex is to end; the straight edges of a
// replaced corner run between the positions of their vertices.
using CflRemovalVertexPositions = AQVOrderedMap<int, QVPosition>;
// Stores the current points of the edge's start and end vertices.
void CflRemovalRecordEnds(const QVEdge& edge, CflRemovalVertexPositions& at);
// Moves the vertex to the position and stores that; 0 when the move is refused.
int CflRemovalMoveVertex(const MILVertex& vertex, const QVPosition& position, CflRemovalVertexPositions& at);
// The face gets the plane through the point with the normal (sense 1); 0 when the plane cannot be
// made or put on.
int CflRemovalPutPlane(const QVFace& face, const QVPosition& point, const QVVector& normal);
// The edge gets the line from the stored position of its start vertex to that of its end vertex,
// in its own sense (useResolution as for QVGeomAttacher::AttachCurve); 0 when a vertex has no
// stored position or the line cannot be made or put on.
int CflRemovalPutMappedLine(const QVEdge& edge, const CflRemovalVertexPositions& at, int useResolution);
