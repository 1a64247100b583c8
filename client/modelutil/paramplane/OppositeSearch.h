// The co-edges of a face that lie opposite a query co-edge across the face's material, found in
// the face's parameter plane: loops unwrapped into one period window, faces of a single loop, the
// query's own loop when it runs around a period, the facing test against every other co-edge, and
// the confirmation of the candidates.
#pragma once

#include "modelutil/paramplane/LoopUVMaps.h"

// simplified, classes and unsimplified come from BuildLoopUVMaps and SimplifyLoopUVMap; found and
// adjacent (the found co-edges next to the query in its loop) are appended to.
void FindOppositeCoEdgesInUV(const LoopUVMap& simplified, const LoopClassMap& classes, const LoopUVMap& unsimplified,
                             const QVCoEdge& query, QVTagList& found, QVTagList& adjacent);
// A gap segment (null candidate) brings the outer-loop co-edges at its first point, which need no
// confirmation.
void AcceptOppositeCoEdge(const QVCoEdge& candidate, const UVPolyline& polyline, const QVCoEdge& query,
                          QVTagList& found, QVTagList& certain, QVTagList& adjacent);
void FindOppositeCoEdgesOnSingleLoop(const LoopUVMap& unwrapped, const LoopClassMap& classes, const QVCoEdge& query,
                                     QVTagList& found, QVTagList& certain, QVTagList& adjacent);
void FindHalfPeriodOpposites(const QVCoEdge& query, const CoEdgeUVMap& map, const int* loopClass,
                             QVTagList& opposites, QVTagList& neighbours);
void GetHalfPeriodRanges(const QVCoEdge& query, const CoEdgeUVMap& map, const int* loopClass, QVInterval& up,
                         QVInterval& down);
QVInterval GetCoEdgeUVRange(const QVCoEdge& query, const CoEdgeUVMap& map, const int* loopClass);
QVInterval GetUVPolylineRange(const UVPolyline& polyline, const int* loopClass);
// Each single closed co-edge of the face with its partner.
void AddSingleClosedEdgeCoEdges(const QVFace& face, QVTagList& list);

// The query's own loop when it runs around a period: co-edges facing the query directly or across
// the seam, one period away.
void FindOppositeCoEdgesOnOwnLoop(const QVCoEdge& query, const CoEdgeUVMap& map, const int* loopClass,
                                  QVTagList& found, QVTagList& adjacent);
QVVector GetLoopPeriodVector(const CoEdgeUVMap& map, const int* loopClass);
// Keeps the found co-edges that span the query's reference point or share a wide parameter extent
// with it; all of them when none passes.
void ConfirmOppositeCoEdges(const QVCoEdge& query, const LoopUVMap& unwrapped, const LoopUVMap& unsimplified,
                            const QVTagList& certain, QVTagList& found, QVTagList& adjacent);

// Shared by the confirmation steps: 1 when the candidate polyline spans the query's reference
// point (at a tenth of the query polyline's length) along the query's direction.
int SpansReferencePoint(const UVPolyline& candidate, const UVPolyline& query);
// 1 when the common parameter box of the two polylines is wider in space, at the candidate's
// reference point, than a tenth of either space length.
int IsWideInSpace(const UVPolyline& candidate, const UVPolyline& query, double candidateLength, double queryLength,
                  const QVSurface& surface);
