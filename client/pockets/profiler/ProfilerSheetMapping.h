// The nearest floors under a boundary of a sheet face, and the pairing of a pocket's new sheet
// with the edges of a sheet face and the pocket's faces. Free functions without state.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class McPocketClusterInfo;
class McPocketSheetGraph;
class McPocketSheetModel;
class QVMcPocketFeature;
class QVUtilSheetFeature;

// --- Nearest floors under a boundary -------------------------------------------------------------
// The coedges of the inner loops of the faces, each once, in face order.
AQVList<int> CollectInnerLoopCoEdges(const AQVList<int>& faces);
// 1 when both pockets are present and their axes are parallel in either sense.
int HaveParallelAxes(QVMcPocketFeature* a, QVMcPocketFeature* b);
// The squared distance from the middle of the first coedge whose closest point on the face lies
// straight along the face's normal from it; 0 with the largest double when none does.
int GetFaceDistanceToCoEdges(const QVFace& face, const AQVList<int>& coedges, double& distance);
// GetFaceDistanceToCoEdges on the pocket's floor faces in order; the first answer counts.
int GetFloorDistanceToCoEdges(QVMcPocketFeature* pocket, const AQVList<int>& coedges, double& distance);
// Keeps the pockets (and, index by index, their util sheets) whose floor lies nearest to the
// coedges, within QV_RESABS on the squared distance. A pocket past the end of a shorter util sheet
// list has no util sheet and is passed over.
void KeepNearestFloorPockets(AQVList<QVMcPocketFeature*>& pockets, AQVList<QVUtilSheetFeature*>& sheets,
                             const AQVList<int>& coedges);
// The faces that the model's sheet edge map gives for the coedges' edges, each once.
AQVList<int> GetBoundaryEdgeFaces(const AQVList<int>& coedges, const McPocketSheetModel* model);

// --- Detaching pockets from the sheet model -------------------------------------------------------
// Takes the util sheet's faces, their edges and vertices out of the model's sheet maps and the
// util sheet out of the owner map and the util sheet list.
void RemoveUtilSheetFromModel(QVUtilSheetFeature* sheet, McPocketSheetModel* model);
// Takes the util sheet's faces out of the graph.
void RemoveFacesFromSheetGraph(QVUtilSheetFeature* sheet, McPocketSheetGraph* graph);
// Takes the vertices and edges of the sheet's first face out of the model's pocket maps.
void RemovePocketSheetTopology(const QVBody& sheet, McPocketSheetModel* model);
// For each pocket and its util sheet (index by index, as far as both lists go): the util sheet
// leaves the model and the graph, loses its faces and is deleted with the pocket's link to it; the
// pocket's sheet leaves the model's pocket maps and its edge-to-face map is emptied. Nothing
// without a cluster info holding a sheet model; the graph may be null.
void DetachPocketSheets(AQVList<QVMcPocketFeature*>& pockets, AQVList<QVUtilSheetFeature*>& sheets,
                        McPocketClusterInfo* info, McPocketSheetGraph* graph);

// --- Edge correspondence of a pocket's new sheet --------------------------------------------------
// Face edge tag -> list edge tag for every edge of the face with the same two ends as an edge of
// the list (either way round, within 1e-8); a later list edge replaces an earlier one.
AQVOrderedMap<int, int> MapCoincidentEdges(const QVTagList& edges, const QVFace& face);
// MapCoincidentEdges with the first face of the sheet, whose outer-loop coedges, plane normal and
// plane point go out; an empty map with the outputs unchanged for a sheet without a face.
AQVOrderedMap<int, int> MapSheetFaceEdges(const QVTagList& edges, const QVBody& sheet, QVTagList& coedges,
                                          QVUnitVector& normal, QVPosition& point);
// The edge that the map gives for the coedge's edge (recorded in `recorded` once), or the coedge's
// own edge when the map has no entry or a 0 for it.
QVEdge SubstituteMappedEdge(const QVCoEdge& coedge, const AQVOrderedMap<int, int>& map, QVTagList& recorded);
// Brings the sheet from the point's level to the pocket's origin level along its axis (no move
// when they agree), maps every sheet edge to the face that the sheet edge map gives for the listed
// edge straight along the axis from it (an empty map unless all are mapped) and makes the sheet
// the pocket's sheet. The pocket's own sheet may be passed: it is kept, not deleted.
AQVOrderedMap<int, int> MapPocketSheetEdges(QVMcPocketFeature* pocket,
                                            const AQVOrderedMap<int, int>& sheetEdgeFaces,
                                            const QVTagList& edges, const QVPosition& point, QVBody& sheet);
// Gives the pocket the results of its new sheet: the corner edges where consecutive side faces
// meet (the last with the first), the edge-to-face map, all faces as its ninth list, the
// first-list faces and the side faces as its third list.
void UpdatePocketFromSheet(const AQVList<int>& all, const AQVList<int>& sides, const AQVList<int>& first,
                           const AQVOrderedMap<int, int>& map, QVMcPocketFeature* pocket);
