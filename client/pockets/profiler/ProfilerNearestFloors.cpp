// The floors of a cluster's pockets nearest to a boundary of a sheet face.
#include <limits>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"
#include "pockets/profiler/McPocketSheetGraph.h"
#include "pockets/profiler/ProfilerSheetMapping.h"

// Gathers coedge tags of the holes, not edge tags, with each tag entered once even if a face is
// listed twice.
AQVList<int> CollectInnerLoopCoEdges(const AQVList<int>& faces) {
    AQVList<int> out;
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList inner;
        GetFaceLoopEdges(QVFace(faces[i]), nullptr, &inner);
        for (int k = 0; k < inner.num_entry(); ++k)
            out.AddUnique(inner[k]);
    }
    return out;
}

int HaveParallelAxes(QVMcPocketFeature* a, QVMcPocketFeature* b) {
    if (!a || !b)
        return 0;
    return parallel(a->GetAxis(), b->GetAxis()) != 0 ? 1 : 0;
}

// The distance handed back is squared: a gap of 3 gives 9, so compare it with other results of
// this function and not with lengths. The first coedge whose middle lies straight off the face
// along its normal decides, and later ones are not measured. On 0 the distance is the largest
// double.
int GetFaceDistanceToCoEdges(const QVFace& face, const AQVList<int>& coedges, double& distance) {
    distance = std::numeric_limits<double>::max();
    if (face.IsNull())
        return 0;
    const QVUnitVector normal = face.GetPlaneNormal();
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge coedge(coedges[i]);
        if (coedge.IsNull())
            continue;
        const QVPosition middle = coedge.GetMidPos();
        const MILResult<QVPosition> closest = MILFace(face.GetTag()).GetClosestPointOn(middle);
        if (!closest.IsOk())
            continue;
        const QVVector offset = closest.Value() - middle;
        // A middle on the face has no direction to compare and is passed over. One beside the face
        // has its closest point on the boundary, off the normal, and fails the parallel test.
        if (offset.len() > 0.0 && parallel(offset, normal) != 0) {
            distance = offset % offset;
            return 1;
        }
    }
    return 0;
}

int GetFloorDistanceToCoEdges(QVMcPocketFeature* pocket, const AQVList<int>& coedges, double& distance) {
    distance = std::numeric_limits<double>::max();
    if (!pocket)
        return 0;
    const AQVList<int>& floors = pocket->GetFaceList4();
    // The first floor face with an answer decides, in list order. Each try resets the distance, so
    // a failed face leaves nothing behind for the next one.
    for (int i = 0; i < floors.GetCount(); ++i)
        if (GetFaceDistanceToCoEdges(QVFace(floors[i]), coedges, distance))
            return 1;
    return 0;
}

// Replaces both lists with the pockets whose floors are nearest to the coedges, together with
// their util sheets. Pockets for which no distance can be measured drop out, so both lists can
// come back empty.
void KeepNearestFloorPockets(AQVList<QVMcPocketFeature*>& pockets, AQVList<QVUtilSheetFeature*>& sheets,
                             const AQVList<int>& coedges) {
    double best = std::numeric_limits<double>::max();
    AQVList<QVMcPocketFeature*> keptPockets;
    AQVList<QVUtilSheetFeature*> keptSheets;
    for (int i = 0; i < pockets.GetCount(); ++i) {
        // The lists are index-aligned; a pocket without an entry in the util sheet list has no
        // util sheet to detach.
        if (i >= sheets.GetCount())
            break;
        double d = 0.0;
        if (!GetFloorDistanceToCoEdges(pockets[i], coedges, d))
            continue;
        // Ties join the kept pockets and a clearly smaller value starts the lists afresh. Squared
        // distances 9, 4, 4, 25 keep the first pocket, replace it by the second, add the third and
        // skip the fourth. A tie does not move the best value, so the window cannot creep from one
        // tie to the next.
        if (best - QV_RESABS < d && d < best + QV_RESABS) {
            keptPockets.AddUnique(pockets[i]);
            keptSheets.AddUnique(sheets[i]);
        } else if (d < best - QV_RESABS) {
            best = d;
            keptPockets.RemoveAll();
            keptSheets.RemoveAll();
            keptPockets.Add(pockets[i]);
            keptSheets.Add(sheets[i]);
        }
    }
    pockets = keptPockets;
    sheets = keptSheets;
}

// Looks up the faces recorded for the edges under the coedges. RemoveUtilSheetFromModel takes
// entries out of this same map, so ask before the sheets are detached. Edges without an entry are
// skipped.
AQVList<int> GetBoundaryEdgeFaces(const AQVList<int>& coedges, const McPocketSheetModel* model) {
    AQVList<int> faces;
    if (!model)
        return faces;
    const AQVOrderedMap<int, int>& sheetEdges = model->m_faceMaps[McBoundaryFaceMap];
    for (int i = 0; i < coedges.GetCount(); ++i) {
        int face = 0;
        if (sheetEdges.Lookup(QVCoEdge(coedges[i]).GetEdge().GetTag(), face))
            faces.AddUnique(face);
    }
    return faces;
}

namespace {

// The model's maps are keyed by edge, while the loops deliver coedges, hence the conversion. Hole
// edges are included, so that their entries are found as well.
QVTagList FaceEdgeTags(const QVFace& face) {
    QVTagList coedges;
    GetFaceAllLoopEdges(face, &coedges);
    QVTagList edges;
    for (int i = 0; i < coedges.num_entry(); ++i)
        edges.push(QVCoEdge(coedges[i]).GetEdge().GetTag());
    return edges;
}

} // namespace

// Takes a util sheet out of the model's edge, vertex, face and sheet records without deleting it.
// The keys are read from the sheet's faces, so the sheet must still list them and their topology
// must still exist.
void RemoveUtilSheetFromModel(QVUtilSheetFeature* sheet, McPocketSheetModel* model) {
    if (!sheet || !model)
        return;
    const AQVList<int>& faces = sheet->GetFaces();
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVFace face(faces[i]);
        const QVTagList edges = FaceEdgeTags(face);
        for (int e = 0; e < edges.num_entry(); ++e)
            model->m_faceMaps[McBoundaryFaceMap].RemoveKey(edges[e]);
        QVTagList vertices;
        GetFaceVertices(face, vertices);
        for (int v = 0; v < vertices.num_entry(); ++v)
            model->m_faceMaps[McCornerEdgeMap].RemoveKey(vertices[v]);
        model->m_faceSheets.RemoveKey(faces[i]);
    }
    model->m_sheetFeatures.RemoveKey(sheet);
    model->m_sheets.Remove(sheet);
}

// Reads the same face list as RemoveUtilSheetFromModel and so must also run before that list is
// emptied. A null graph is accepted and leaves nothing to do.
void RemoveFacesFromSheetGraph(QVUtilSheetFeature* sheet, McPocketSheetGraph* graph) {
    if (!sheet || !graph)
        return;
    const AQVList<int>& faces = sheet->GetFaces();
    for (int i = 0; i < faces.GetCount(); ++i) {
        graph->GetLevelMap().RemoveKey(faces[i]);
        graph->GetFaceSheets().RemoveKey(faces[i]);
    }
}

// Clears the profile maps, which are separate from the boundary and corner maps of the util
// sheets. The first face alone is visited; the body itself is not changed.
void RemovePocketSheetTopology(const QVBody& sheet, McPocketSheetModel* model) {
    if (!model || sheet.IsNull())
        return;
    const QVFace face = sheet.GetFirstFace();
    if (face.IsNull())
        return;
    QVTagList vertices;
    GetFaceVertices(face, vertices);
    for (int v = 0; v < vertices.num_entry(); ++v)
        model->m_faceMaps[McProfileVertexMap].RemoveKey(vertices[v]);
    const QVTagList edges = FaceEdgeTags(face);
    for (int e = 0; e < edges.num_entry(); ++e)
        model->m_faceMaps[McProfileEdgeMap].RemoveKey(edges[e]);
}

// Undoes the registration of each pocket's util sheet and profile sheet. The two lists are not
// altered, so the sheet pointers in them must not be used after the call. Without a sheet model
// nothing happens, while a null graph merely skips the graph's part.
void DetachPocketSheets(AQVList<QVMcPocketFeature*>& pockets, AQVList<QVUtilSheetFeature*>& sheets,
                        McPocketClusterInfo* info, McPocketSheetGraph* graph) {
    if (!info || !info->m_sheetModel)
        return;
    McPocketSheetModel* model = info->m_sheetModel;
    // Index-aligned lists: a pocket past the end of the util sheet list has nothing to detach.
    const int count = pockets.GetCount() < sheets.GetCount() ? pockets.GetCount() : sheets.GetCount();
    for (int i = 0; i < count; ++i) {
        QVMcPocketFeature* pocket = pockets[i];
        QVUtilSheetFeature* sheet = sheets[i];
        if (!pocket || !sheet)
            continue;
        // Both removals find their keys through the sheet's faces, so they come before the face
        // list is emptied and before the sheet is deleted.
        RemoveUtilSheetFromModel(sheet, model);
        RemoveFacesFromSheetGraph(sheet, graph);
        sheet->SetFaces(AQVList<int>());
        // The util sheet is deleted below: the list of util sheets queued for a final profile must
        // not keep it.
        model->m_mergedSheets.Remove(sheet);
        // Deletes the util sheet the pocket held, which is this one in the profiler's use.
        pocket->SetSheetFeature(nullptr);
        RemovePocketSheetTopology(QVBody(pocket->GetSheetBodyTag()), model);
        // The pocket keeps its sheet body, but the pairing of that sheet's edges with faces goes
        // along with the model's entries for them.
        pocket->SetEdgeFaceMap(AQVOrderedMap<int, int>());
    }
}
