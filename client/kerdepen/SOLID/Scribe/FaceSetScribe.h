// Scribing a feature face set against its region: at the places along the set's boundary where the
// face across changes between a region face and another face, and at tangent junctions of the
// boundary, the region face there is extended over its surface and imprinted on the feature faces,
// which split along it; the set takes the pieces, is pruned to the faces whose every edge borders
// a face of the set, a region face or a scribe edge, and loses the faces that meet the region
// across boundary edges of the convexity its kind names (kind 2 convex, kind 1 concave).
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVList.h"

class QVFeatureFaceSet;

class QVScribeOptions {
public:
    QVScribeOptions() = default;
    ~QVScribeOptions() { data = nullptr; }
    void* data = nullptr;        // not read by the scribing
    int regionTransitions = 1;   // scribe where the boundary passes between region and other faces
    int tangentJunctions = 1;    // scribe at tangent junctions of the boundary
};

// One place to scribe from: the region face and its co-edge on the set's boundary.
struct QVScribeSet {
    QVFace face;
    QVCoEdge coedge;
};

// The whole scribing with the two flags (region transitions, tangent junctions); 1 when there was
// nothing to scribe or the pruned set is closed.
int ScribeFaceSet(QVScribeOptions& options, QVFeatureFaceSet* set, const int flags[2]);
// The scribe entries: the primary ones at the scribe co-edges, the fallback ones at the region
// faces across the whole boundary (each region face once over both lists); 1 when scribe co-edges
// were found. The caller deletes the entries.
int CollectScribeSets(QVScribeOptions& options, QVFeatureFaceSet* set, AQVList<QVScribeSet*>& primary,
                      AQVList<QVScribeSet*>& fallback);
// Scribes from one entry: the new edges are added to the scribe edges; 1 when the imprint succeeded.
int ScribeFromSet(QVScribeOptions& options, QVFeatureFaceSet* set, const QVScribeSet* entry, AQVList<int>& edges);
// The face's surface as a sheet, cut by a block round its body and by the surfaces of the region
// faces met where its boundary passes to and from feature faces; `extended` is the piece of the
// sheet that holds the face. 1 with the sheet (the caller's) on success.
int ExtendFaceOverSurface(QVScribeOptions& options, const QVFace& face, const AQVList<int>& regionFaces,
                          const AQVList<int>& featureFaces, QVBody& sheet, QVFace& extended);
// A sheet over the whole parameter range of the face's surface, kept only when it has one face.
int MakeSurfaceSheet(QVScribeOptions& options, const QVFace& face, QVBody& sheet);
// 1 when every co-edge of the faces borders a face of the list, a region face or an allowed edge;
// with an offending list the check goes on and collects the faces that fail, without it returns 0
// at the first.
int CheckFaceSetClosure(QVScribeOptions& options, const AQVList<int>& faces, const AQVList<int>& regionFaces,
                        const AQVList<int>& allowedEdges, AQVList<int>* offending);
// Drops the faces that fail the closure check and keeps the rest when they are then closed.
int PruneUnclosedFaces(QVScribeOptions& options, QVFeatureFaceSet* set, const AQVList<int>& allowedEdges);
// The one-pass form: drops the faces that border a face outside the set and its region, whatever
// the result; returns the closure of the set before the pruning.
int PruneUnclosedFacesOnce(QVScribeOptions& options, QVFeatureFaceSet* set);
int CollectJunctionFaces(QVScribeOptions& options, QVFeatureFaceSet* set, AQVList<int>& faces);
int RemoveJunctionFaces(QVScribeOptions& options, QVFeatureFaceSet* set);
// The co-edges of the set's boundary loops, on the side of the set's faces, loop by loop in order.
int GetFaceSetBoundaryCoEdges(const AQVList<int>& faces, AQVList<int>& coedges);
