// In-place topology edits of a body through the kernel's Euler operations, and the re-attachment of
// points, curves and surfaces to the entities they change.
//
// Both classes hold no data: callers make them as locals around a sequence of calls. Every method
// answers 1 on success and 0 on failure; before anything else it checks that the handles it needs
// name kernel entities, and answers 0 without a kernel call when one does not. Out-arguments are
// written only on success. A coedge's start and end are taken in its own direction.
//
// The Euler operations stop at a failure without undoing what came before it (a caller that made
// a partition mark rolls back); a re-attachment of a curve or a surface that the kernel refuses is
// undone, so an edge or a face is never left without its geometry.
#pragma once

#include "MIL/para/MDL/MILVertex.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVSurface.h"
#include "containers/AQVLinList.h"
#include "geometry/QVPosition.h"

class QVGeomAttacher {
public:
    QVGeomAttacher() = default;

    // The face's surface becomes `surface`, with the face running with it when sense is not 0.
    // A refused attachment leaves the face on its former surface.
    int AttachSurface(const QVFace& face, const QVSurface& surface, int sense) const;
    // The edge's curve becomes `curve` (with sameSense 0 a reversed copy of it, and the given curve is
    // deleted: the caller passes a curve that it owns). The edge's vertices move to the nearest
    // points of the curve, its coedges lose their own curves, and the edge is repaired to 1e-5 (to
    // QV_RESABS when useResolution is not 0). A refused attachment leaves the edge, its vertices and
    // the given curve as they were.
    int AttachCurve(const QVEdge& edge, const QVCurve& curve, int sameSense, int useResolution) const;
    // As AttachCurve, but the edge's start and end vertices move to the given positions and no
    // repair follows.
    int AttachCurveAt(const QVEdge& edge, const QVCurve& curve, int sameSense, const QVPosition& start,
                      const QVPosition& end) const;
    // The vertex's point becomes a new point at the position.
    int AttachPoint(const MILVertex& vertex, const QVPosition& position) const;
    // 1 exactly when the kernel's precision reset of the edge answers that the edge is accurate.
    int ResetPrecision(const QVEdge& edge) const;
};

class QVEulerOps {
public:
    QVEulerOps() = default;

    // Merges the edge with the one other edge at the vertex; the given edge survives. With keepCurve
    // set, the surviving edge keeps (a copy of) its own former curve and the far vertex its former
    // position, whether or not the merge succeeded.
    int MergeEdgesAtVertex(const MILVertex& vertex, const QVEdge& edge, int keepCurve) const;
    // Deletes the edge, merging its other vertex into `vertex`, which keeps the other vertex's former
    // position.
    int MergeVertices(const QVEdge& edge, const MILVertex& vertex) const;
    // Deletes the edge together with `face` (either face of the edge); the other face takes over.
    int DeleteEdgeWithFace(const QVEdge& edge, const QVFace& face) const;
    // As DeleteEdgeWithFace for a face bounded by a ring edge; a face whose loop holds the edge and
    // one other edge is first made a ring.
    int DeleteRingFace(const QVEdge& edge, const QVFace& face) const;
    // Deletes an edge whose two coedges lie in one loop, splitting the loop; the new loop is handed out.
    int DeleteEdgeMakeLoop(const QVEdge& edge, QVLoop& newLoop) const;
    // Removes a face of no area bounded by the edge and one other edge between the same vertices.
    int UnslitFace(const QVFace& face, const QVEdge& edge) const;
    // Zips the second edge into the first (they follow each other at a vertex in one loop).
    int CloseZip(const QVEdge& first, const QVEdge& second) const;
    // Opens a slot along the edge at the end vertex of the coedge; the new vertex gets the position of
    // that end and the new edge a copy of the edge's curve.
    int OpenZip(const QVEdge& edge, const QVCoEdge& coedge, QVEdge& newEdge, MILVertex& newVertex) const;
    // Splits the vertex between the two coedges (both ending at it); the new vertex gets the vertex's
    // position, the new edge has no curve.
    int SplitVertex(const MILVertex& vertex, const QVCoEdge& first, const QVCoEdge& second, QVEdge& newEdge,
                    MILVertex& newVertex) const;
    // A new edge across the loop's face from vertex A to vertex B (both on the loop), splitting the face.
    int MakeEdgeFace(const QVLoop& loop, const MILVertex& a, const MILVertex& b, QVEdge& newEdge,
                     QVFace& newFace) const;
    // Splits the edge with a new vertex; `vertex`, an end of the edge, stays on the edge. No geometry
    // is attached: the caller gives the new vertex its point and the new edge its curve.
    int SplitEdge(const QVEdge& edge, const MILVertex& vertex, MILVertex& newVertex, QVEdge& newEdge) const;
    // Joins two loops of one face by a new edge from vertex A of the first to vertex B of the second.
    int DeleteMakeEdge(const QVLoop& first, const QVLoop& second, const MILVertex& a, const MILVertex& b,
                       QVEdge& newEdge) const;
    // Moves the loop (one of several of its face) into a new face of its own.
    int MakeFaceFromLoop(const QVLoop& loop, QVFace& newFace) const;
    // A new spur edge from the end vertex of the coedge into the loop's face, to a new vertex.
    int MakeEdge(const QVLoop& loop, const QVCoEdge& coedge, MILVertex& newVertex, QVEdge& newEdge) const;
    // Deletes a vertex of an isolated loop or the free end of a spur edge.
    int DeleteVertex(const MILVertex& vertex) const;
    // Deletes the faces, leaving the openings closed by faces without surfaces (one body must remain;
    // option is the kernel's local-check logical). Each of the nGroups edge groups names edges
    // around the openings: the faces that now close the openings beside them are appended to
    // `closingFaces`, each once.
    int DeleteFaces(const QVTagList& faces, int option, int nGroups, const QVTagList* groups,
                    QVTagList& closingFaces) const;
    // Slits the coedge's edge: the coedge moves to the new edge and a face of no area lies between.
    int SlitEdge(const QVCoEdge& coedge, QVFace& newFace, QVEdge& newEdge) const;
    // As SlitEdge, with the side named by `side`: 1 the coedge's own side, anything else its
    // partner's, told from where the coedge starts against where its edge starts (a closed edge
    // counts as running with its coedge).
    int SlitEdgeBySense(const QVCoEdge& coedge, int side, QVFace& newFace, QVEdge& newEdge) const;
    // Deletes the edge with the kernel's edge deletion (between two faces: the face of its second
    // coedge merges into the other).
    int DeleteEdge(const QVEdge& edge) const;
};
