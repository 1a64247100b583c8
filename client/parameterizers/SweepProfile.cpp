// The section profile of a swept face set at a plane.
#include <cmath>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MDLSurface.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVSurface.h"
#include "featuremodel/ProfileEdgeRecord.h"
#include "geometry/QVParBox.h"
#include "modelutil/ModelQueryBodies.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/QVPocketParameterizer.h"
#include "parameterizers/QVSweepParameterizer.h"
#include "profiles/ProfileBuilder.h"
#include "profiles/QVFaceUtil.h"
#include "profiles/QVRegion.h"

namespace {

// Each face of the edge (that of its first coedge and the one across) outside the set, once.
void SweepProfileFacesOutside(const QVEdge& edge, const AQVList<int>& faces, AQVList<int>& out) {
    const QVCoEdge c = GetEdgeFirstCoEdge(edge);
    // Tag 0 means there is no face on that side of the edge and is left out.
    for (const int f : {c.GetFace().GetTag(), c.GetAdjacentFace().GetTag()})
        if (f != 0 && !faces.Find(f)) out.AddUnique(f);
}

}  // namespace

int QVSweepParameterizer::MakeTrimmedSectionSheet(const QVPosition& point, const QVVector& normal,
                                                  const AQVList<int>& around, QVBody& trimmed) {
    QVModelOps ops;
    QVSurface plane;
    // Nothing has been made in the model yet if this fails; from here on each exit must delete the
    // plane.
    if (!ops.CreatePlane(point, normal, plane) || plane.IsNull()) return 0;
    QVParBox range;
    QVBody sheet;
    if (!MDLSurface(plane.GetTag()).GetUVRange(range).IsOk() || !ops.MakeSheetFromSurface(plane, range, sheet) ||
        sheet.IsNull()) {
        if (MDLIsEntity(plane.GetTag())) plane.Delete();
        return 0;
    }
    // The faces next to the sweep that the point lies on bound the section.
    AQVList<int> on;
    // Faces away from the point would enlarge the box and with it the section. If the point lies
    // on none of them, the list is empty and the box's faces are used below.
    for (int i = 0; i < around.GetCount(); ++i)
        if (IsPointOnFace(QVFace(around[i]), point, 0)) on.Append(around[i]);
    QVBox box = QVFaceUtil().FaceListBox(on);
    // Faces lying in the section plane give a box that is flat along the normal; this offset gives
    // it depth. For normal (0,0,-1) z gets 0.05 and x and y get nothing, then 0.001 is added by
    // expand. The normal is not scaled to length 1, so a length of 2 doubles the offset.
    const QVVector delta = normal * 0.05;
    box.offset_along_x(std::fabs(delta.x()));
    box.offset_along_y(std::fabs(delta.y()));
    box.offset_along_z(std::fabs(delta.z()));
    box.expand(0.001);
    // A plane square to the box (or turned about one of its axes) meets it in a rectangle of the
    // plane's parameters, made at once; any other plane, or an empty box, goes to the box's faces.
    int ok = !box.empty() && ops.MakeSheetOfPlaneInBox(plane, box, trimmed) && !trimmed.IsNull();
    // The sheet made above serves this second way alone; the first works from the plane itself.
    if (!ok) ok = ModelQueryBox().FindFaceBoundedByBoxImprint(box, sheet, trimmed);
    // The plane goes with the sheet.
    sheet.DeleteBody();
    // Deleting the sheet may already have removed the plane, so its tag is tested before it is
    // deleted.
    if (MDLIsEntity(plane.GetTag())) plane.Delete();
    return ok && !trimmed.IsNull() ? 1 : 0;
}

int QVSweepParameterizer::BuildSectionProfile(AQV_Lin_List& records, QVBody& trimmed, QVBody& body) {
    ProfileBuilder builder;
    QVSegmentList* segments = nullptr;
    const int r = builder.BuildProfileSegments(records, trimmed, segments, 0, 0, 0, 0, 0);
    // The body is copied while the builder that holds it still exists. For a result other than 1
    // the caller's body is not written.
    if (r == 1) builder.PeekBody().CopyOrNull(body);
    // The trimmed sheet is used up here whatever the result, so callers must not delete it again.
    if (!trimmed.IsNull()) trimmed.DeleteBody();
    ProfileBuilder::FreeProfileSegmentList(segments);
    ProfileBuilder::DeleteSectionRecords(records);
    // Segments that close into no sheet (a face of the chain whose bounds were not found) are no
    // profile: success means a body.
    if (r == 1 && body.IsNull()) return 0;
    return r;
}

int QVSweepParameterizer::BuildProfileFromWallLoop(QVUtilPocketFeature* record, const QVPosition& point,
                                                   const QVVector& normal, QVBody& body) {
    if (!record) return 0;
    AQVList<int> faces;
    faces.AddAllUnique(*record->GetWalls());
    faces.AddAllUnique(*record->GetSideFaces());
    faces.AddAllUnique(*record->GetWallBlends());
    if (faces.GetCount() == 0) return 0;
    QVPocketParameterizer pp;
    AQVList<int> ring;
    const int ok = pp.WalkWallLoop(record, ring);
    const int single = ring.GetCount() == 0 && faces.GetCount() == 1;
    // A ring must be non-empty and walked with success, unless there is one face in all. Three
    // faces with an empty ring fail; one face with an empty ring goes on as the single case.
    if (!((ring.GetCount() > 0 && ok) || faces.GetCount() == 1)) return 0;
    AQVList<int> around;
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList edges;
        GetFaceEdges(MILFace(faces[i]), edges);
        // Ring edges run between the walls and are skipped; the remaining edges lead to the faces
        // that bound the section, such as floors and ends.
        for (int k = 0; k < edges.num_entry(); ++k)
            if (!ring.Find(edges[k])) SweepProfileFacesOutside(QVEdge(edges[k]), faces, around);
    }
    QVBody trimmed;
    // The sheet is made before the records, so this early return has no records to free.
    if (!MakeTrimmedSectionSheet(point, normal, around, trimmed)) return 0;
    AQV_Lin_List records;
    if (single)
        records.add(new ProfileEdgeRecord(faces[0], point, point));
    else
        ProfileBuilder().FindFacesAtEdgeLoopCorners(ring, faces, records);
    return BuildSectionProfile(records, trimmed, body);
}

int QVSweepParameterizer::BuildProfileFromFaceChain(QVUtilPocketFeature* record, const QVPosition& point,
                                                    const QVVector& normal, QVBody& body) {
    if (!record) return 0;
    AQVList<int> faces;
    faces.AddAllUnique(*record->GetWalls());
    faces.AddAllUnique(*record->GetWallBlends());
    faces.AddAllUnique(*record->GetSideFaces());
    if (faces.GetCount() == 0) return 0;
    const AQVList<int>& sides = *record->GetSideFaces();
    AQVList<int> chain, ring;
    if (sides.GetCount() > 0) {
        int current = sides[0];
        chain.Append(current);
        // Takes the first unvisited face of the set across the outer loop and never steps back.
        // Side S1, walls W1 and W2 and side S2 in a row give S1, W1, W2, S2 and stop at four; a
        // face on a branch that was not taken is left out of the chain.
        while (chain.GetCount() < faces.GetCount()) {
            QVTagList outer;
            GetFaceLoopEdges(QVFace(current), &outer, nullptr);
            int next = 0;
            for (int k = 0; k < outer.num_entry() && !next; ++k) {
                const int across = QVCoEdge(outer[k]).GetAdjacentFace().GetTag();
                if (faces.Find(across) && !chain.Find(across)) next = across;
            }
            if (!next) break;
            chain.Append(next);
            current = next;
        }
    } else {
        // Without side faces there is no start for a chain, so the ring of wall edges is used,
        // accepted on the same terms as in BuildProfileFromWallLoop.
        const int ok = QVPocketParameterizer().WalkWallLoop(record, ring);
        if (!((ring.GetCount() > 0 && ok) || faces.GetCount() == 1)) return 0;
    }
    // The faces next to the walls' region across its boundary.
    AQVList<int> around;
    {
        // The region is built from the walls alone, so edges between two walls are not on its
        // boundary. Side faces and blends do lie across it, but they belong to the set and are
        // dropped by the test below.
        QVRegion region(*record->GetWalls(), 1);
        AQVList<QVBoundary*>& boundaries = region.GetBoundaryList();
        for (int b = 0; b < boundaries.GetCount(); ++b) {
            AQVList<int> edges;
            GetFinEdgeTags(*boundaries[b], edges);
            for (int k = 0; k < edges.GetCount(); ++k) {
                const QVCoEdge c = GetEdgeFirstCoEdge(QVEdge(edges[k]));
                const int f1 = c.GetFace().GetTag(), f2 = c.GetAdjacentFace().GetTag();
                if (faces.Find(f1) && !faces.Find(f2) && f2 != 0)
                    around.AddUnique(f2);
                else if (faces.Find(f2) && !faces.Find(f1) && f1 != 0)
                    around.AddUnique(f1);
            }
        }
    }
    QVBody trimmed;
    if (!MakeTrimmedSectionSheet(point, normal, around, trimmed)) return 0;
    AQV_Lin_List records;
    ProfileBuilder builder;
    // Tested first, so a set made of one side face gets the single record although its chain is
    // not empty.
    if (ring.GetCount() == 0 && faces.GetCount() == 1)
        records.add(new ProfileEdgeRecord(faces[0], point, point));
    else if (sides.GetCount() > 0)
        builder.ProcessFaceLoopCorners(chain, records, nullptr, 0);
    else
        builder.FindFacesAtEdgeLoopCorners(ring, faces, records);
    return BuildSectionProfile(records, trimmed, body);
}

int QVSweepParameterizer::BuildSweepProfile(QVUtilPocketFeature* record, const QVPosition& point,
                                            const QVVector& normal, QVBody& body, int* mode) {
    // The mode is read and not changed; a null pointer gives 0, like an unknown mode, with the
    // body left alone.
    if (!mode) return 0;
    if (*mode == 1) return BuildProfileFromWallLoop(record, point, normal, body);
    if (*mode == 0) return BuildProfileFromFaceChain(record, point, normal, body);
    return 0;
}
