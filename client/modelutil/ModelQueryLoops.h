// Model queries on the co-edges, loops and vertices of a face's boundary: convexity of a loop's
// co-edges, loops lying on, coinciding with or nesting in other loops, loop lists matched one to
// one, lists of a loop's entities, the gap at a vertex and the extreme vertices along a direction.
// Apart from CompareLoopSolids, which makes and deletes trial bodies, they only read the model. A
// null loop, co-edge or vertex gives the answer stated for it; kernel failures lead to 0.
//
// Convexity codes are those of QVCoEdge::GetConvexity: 0 convex, 1 concave, 2 smooth convex,
// 3 smooth concave, 4 smooth, 5 and 6 the convex and concave knife kinds, 7 a knife edge of
// neither kind, 8 not determined.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVVertex.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// Appends the co-edges of convex kind (codes 0, 2, 5) to convex and those of concave kind (1, 3,
// 6) to concave, in loop order; returns the number of co-edges of the loop.
int SplitLoopCoEdgesByConvexity(const QVLoop& loop, QVTagList& convex, QVTagList& concave);
// 0 as soon as a co-edge is convex or smooth convex (codes 0, 2); else 1.
int LoopHasNoConvexEdge(const QVLoop& loop);
// 1 when every co-edge is concave (code 1); also for a loop without co-edges.
int IsLoopAllConcave(const QVLoop& loop);
// 0 as soon as a co-edge is concave or smooth concave (codes 1, 3); else 1.
int LoopHasNoConcaveEdge(const QVLoop& loop);
// 1 when every co-edge that is not smooth (code 4) joins its faces at a right angle.
int AreLoopEdgesAtRightAngles(const QVLoop& loop);

// 1 when the start, end and middle of every co-edge of the loop, projected on the plane of the
// target's first co-edge's face (or of the face across it when that face is not planar), lie on
// the edges of the target. 0 for a loop without co-edges.
int LoopLiesOnLoop(const QVLoop& loop, const QVLoop& target);
// 1 when the position lies on the edge of one of the loop's co-edges.
int IsPositionOnLoopEdge(const QVPosition& position, const QVLoop& loop);
// 1 when the loops' boxes are equal and the first lies on the second.
int AreLoopsCoincident(const QVLoop& first, const QVLoop& second);
// 1 when the first loop's box contains the second's, -1 when the second's contains the first's,
// 0 otherwise (also when they do not overlap or a loop is null).
int CompareLoopBoxes(const QVLoop& first, const QVLoop& second);
// Thickens planar sheets of both loops (the face's normal) by *thickness to both sides and
// compares the two solids (CompareBodies): 1 when they coincide or one holds the other. Every
// trial body is deleted.
int CompareLoopSolids(const QVFace& face, const QVLoop& first, const QVLoop& second, const double* thickness,
                      double tolerance);
// 1 when the lists have the same length and every loop of the first has a loop of the second with
// coincident edges, each loop of the second used once (greedy, in list order).
int MatchLoopLists(const QVTagList& loops, const QVTagList& others);
// 1 when the edges of the two loops coincide one to one.
int AreLoopEdgesCoincident(const QVLoop& first, const QVLoop& second);

// Each appends to the list and returns the list's count: the faces across the loop's co-edges
// (each once), the co-edge tags in loop order, the edge tag of every co-edge (an edge met twice is
// added twice).
int GetLoopAdjacentFaceTags(const QVLoop& loop, AQVList<int>& out);
int GetLoopCoEdgeTags(const QVLoop& loop, AQVList<int>& out);
int GetLoopEdgeTags(const QVLoop& loop, AQVList<int>& out);

// The first co-edge (from the loop's first, once round) that is collinear with neither neighbour;
// the null co-edge when every co-edge has a collinear neighbour.
QVCoEdge FindNonCollinearCoEdge(const QVLoop& loop);
// On a planar face: sheet := a new planar sheet bounded by the loop's edges with the face's
// normal. On any other face (or when no sheet can be made) sheet is left as it was.
void MakeSheetFromPlanarLoop(const QVLoop& loop, QVBody& sheet);
// -1 for a null loop or one without co-edges; 0 for a single closed edge without vertices or when
// the loop has as many distinct vertices as co-edges; 1 otherwise.
int LoopVertexCountDiffers(const QVLoop& loop);
// 1 when every edge of the loop is a circle with the first one's centre, axis (either sense) and
// radius, within QV_RESABS; 0 for a null loop or a loop without co-edges.
int AreLoopEdgesConcentricCircles(const QVLoop& loop);
// gap := the largest distance from the vertex's point to the curves of its edges (0 without
// edges); 1, or 0 for a null vertex.
int GetVertexEdgeGap(const QVVertex& vertex, double& gap);
// The vertices (tags) whose points, projected on the line through point along direction, come
// first and last along the direction; 0 for fewer than two vertex tags.
int FindExtremeVerticesAlongDirection(const AQVList<int>& vertices, const QVVector& direction,
                                      const QVPosition& point, int& first, int& last);

// Two edge lists coincide when they have equal counts (and are not empty) and every edge of the
// first, in order, coincides with a remaining edge of the second, which is then used up. Two edges
// coincide when their boxes, middle points and curve kinds are equal and, for curves other than
// lines, circles and ellipses, their ends coincide either way round and nine points of the first
// edge at tenths of its parameter range lie on the second.
int AreEdgeListsCoincident(const AQVList<int>& first, const AQVList<int>& second);

// 1 when every co-edge of the face's first loop joins its faces at an angle that is, modulo a full
// turn, within QV_RESABS of a quarter or of three quarters of a turn; 0 at the first that fails.
int AreFaceLoopEdgesAtRightAngles(const QVFace& face);
