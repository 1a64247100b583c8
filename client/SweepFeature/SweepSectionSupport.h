// Small geometry and topology helpers of the section-based recognition of swept cuts and of the
// closed and capped sweeps: end positions, touching tests, unit plane normals and angles in
// degrees.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "SweepFeature/SweepRecognizerSupport.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class WQCSweepFeature;

namespace sweep_section {

// The helpers both families of sources share.
using sweep_detail::IsPlanar;
using sweep_detail::OuterCoEdges;
using sweep_detail::ToList;
using sweep_detail::Within;

// The absolute tolerance that is not scaled with the part's units.
constexpr double kTightTolerance = 1e-8;

// Radians to degrees with the constant the recognizer measures its angles by.
double ToDegrees(double radians);
// The angle between the two vectors in degrees; 0 when either is null.
double AngleDegrees(const QVVector& a, const QVVector& b);
// The unit plane normal of a planar face (the zero vector for any other face).
QVUnitVector UnitPlaneNormal(int face);
// 1 when |a % b| lies within `tolerance` of 1.
int IsParallelUnit(const QVUnitVector& a, const QVUnitVector& b, double tolerance);
// The start and end positions of the edge.
void EdgeEnds(int edge, QVPosition& start, QVPosition& end);
// 1 when one of the four distances between the end points of the two edges is below QV_RESABS.
int EdgesTouch(int edgeA, int edgeB);
// The same for the edges of two co-edges.
int CoEdgesTouch(int a, int b);
// The chords of two edges (from their start and end positions) that meet at an end, both pointing
// away from the end they share; 0 when no two of their ends lie within QV_RESABS.
int ChordsFromSharedEnd(const QVPosition& sa, const QVPosition& ea, const QVPosition& sb, const QVPosition& eb,
                        QVVector& a, QVVector& b);
// The co-edges of the face's first outer loop (QVFace::GetOuterLoop), in loop order.
QVTagList FirstOuterLoopCoEdges(int face);
// 1 when the faces share an edge.
int ShareEdge(int a, int b);
// The convexity code of the co-edge of `face` that borders `other`; 8 when there is none.
int ConvexityToward(int face, int other);
// The interior point of the face.
QVPosition InteriorPoint(int face);
// 1 when the position lies on the face (its boundary counts).
int PointOnFace(int face, const QVPosition& point);
// Appends, in list order and each once, the planar faces that lie on the plane of `first` or of
// `second` (parallel within kTightTolerance, through the end face's interior point), until the
// output holds two faces.
void CollectEndPlaneFaces(const QVTagList& faces, int first, int second, QVTagList& out);
// Deletes the body when it is an entity; the handle becomes null.
void DeleteBodyIfAlive(QVBody& body);
void DeleteBodyIfAlive(int tag);
// Deletes every body of the list that is an entity, except `keep`.
void DeleteBodiesExcept(const QVTagList& bodies, int keep);
// Deletes the feature with the sheets and the path curves it references.
void DiscardSweepFeature(WQCSweepFeature* feature);

}  // namespace sweep_section
