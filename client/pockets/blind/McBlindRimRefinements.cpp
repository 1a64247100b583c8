// Refinements of a pocket record's rim: walls standing square on the floor beyond a chamfer on the
// rim become walls of the pocket, the test of a rim that may carry such walls, and the test of
// whether faces imprinted on a face's outline split it cleanly.
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/blind/McBlindPocketRecognizer.h"

namespace {

// A null coedge gets code 8, which matches neither of the codes 0 and 1 that the callers test for.
int RimCode(const QVCoEdge& c) {
    return c.IsNull() ? 8 : McPocketRunCache::GetCoEdgeConvexity(c);
}

// The edges of the face's loops, each once.
QVTagList FaceBoundaryEdges(const QVFace& face) {
    QVTagList outer;
    QVTagList inner;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, &inner);
    // An edge used twice by the face, such as a seam, has two coedges in these lists, so
    // uniqueness is applied again on the edge tags below.
    outer.PushAllUnique(inner);
    QVTagList edges;
    for (int i = 0; i < outer.num_entry(); ++i)
        edges.PushUnique(QVCoEdge(outer[i]).GetEdge().GetTag());
    return edges;
}

int CountBodyFaces(const QVBody& body) {
    AqvLinkList<int> faces;
    body.GetAllFaces(faces);
    return faces.num_entry();
}

} // namespace

// The floor is represented by its first face. Non-planar faces and records without a floor give 0.
int IsWallPerpendicularToFloor(const McPocketRecord& record, const QVFace& face) {
    if (face.IsNull() || GetFaceSurfaceKind(face) != 0 || record.FloorFaces.GetCount() == 0)
        return 0;
    return perpendicular(face.GetPlaneNormal(), QVFace(record.FloorFaces[0]).GetPlaneNormal()) ? 1 : 0;
}

void CollectRimFacesAroundLoop(const McPocketRecord& record, const QVCoEdge& start, AQVList<int>& collected,
                               AQVList<int>& walls) {
    if (start.IsNull())
        return;
    // The walk begins after `start` and ends once `start` itself has been handled, so the whole
    // loop is visited. The guard ends the walk if the ring never returns to `start`.
    QVCoEdge r = start.GetNext();
    for (int guard = 0; !r.IsNull() && guard < 100000; ++guard) {
        const QVFace g = r.GetAdjacentFace();
        if (!g.IsNull()) {
            if (record.Faces9.Find(g.GetTag())) {
                collected.AddUnique(g.GetTag());
            } else if (!record.FloorFaces.Find(g.GetTag()) && RimCode(r) == 0 && IsWallPerpendicularToFloor(record, g)) {
                walls.AddUnique(g.GetTag());
                collected.AddUnique(g.GetTag());
            }
        }
        if (r == start)
            break;
        r = r.GetNext();
    }
}

// All or nothing: each present rim face must have been collected again. With rim 4, 7, collected
// 4, 9, 7 and new wall 9, the rim becomes 4, 9, 7; had 7 not been collected, the record would stay
// as it was.
void AdoptRimFaces(McPocketRecord& record, const AQVList<int>& walls, const AQVList<int>& collected) {
    if (walls.GetCount() == 0 || collected.GetCount() == 0)
        return;
    AQVList<int> kept(collected);
    kept.RemoveList(walls);
    for (int i = 0; i < record.Faces9.GetCount(); ++i)
        if (!kept.Find(record.Faces9[i]))
            return;
    record.Faces3.AddAllUnique(walls);
    record.Faces9 = collected;
}

// AuxFlag3 is raised by CollectRimFaces when a rim coedge resolves to a blend, so that step has to
// come first.
int IsSharpRimBoundary(const McPocketRecord& record, const QVTagList& boundary) {
    if (boundary.num_entry() == 0 || record.AuxFlag3 == 0 || record.IsOpen != 0 || record.Kind != 1)
        return 0;
    for (int i = 0; i < boundary.num_entry(); ++i) {
        const int code = RimCode(QVCoEdge(boundary[i]));
        if (code != 0 && code != 1)
            return 0;
    }
    return 1;
}

void AddChamferedRimWalls(McPocketRecord& record, const QVTagList& boundary) {
    if (boundary.num_entry() == 0 || record.AuxFlag3 == 0 || record.IsOpen == 1 || record.Kind == 4 ||
        record.Faces2.GetCount() != 0 || record.Faces7.GetCount() != 0)
        return;
    // The record is not touched during the loop; changes wait for AdoptRimFaces, which sees the
    // whole boundary.
    const AQVList<int> sides(record.Faces9);
    AQVList<int> collected;
    AQVList<int> walls;
    McPocketRecognitionContext context;
    for (int i = 0; i < boundary.num_entry(); ++i) {
        const QVCoEdge q(boundary[i]);
        QVCoEdge reached;
        CflFeature* blend = nullptr;
        int mark = 0;
        const int resolved = context.ResolveBlendedEdge(q, reached, blend, mark, 1);
        if (blend && blend->GetType() == 2 && resolved) {
            const QVCoEdge s = GetPartnerCoEdge(q);
            CflFeatureData* data = blend->GetData();
            // If the partner coedge is one of the chamfer's side edges, the loop around it is
            // searched for walls. Otherwise only its own face is considered, and only if already
            // in the rim.
            const int spring = data && (data->GetSide1Edges().Find(s.GetTag()) || data->GetSide2Edges().Find(s.GetTag()));
            if (spring)
                CollectRimFacesAroundLoop(record, s, collected, walls);
            else if (sides.Find(s.GetFace().GetTag()))
                collected.AddUnique(s.GetFace().GetTag());
        } else if (!reached.IsNull() && sides.Find(reached.GetFace().GetTag())) {
            collected.AddUnique(reached.GetFace().GetTag());
        }
    }
    AdoptRimFaces(record, walls, collected);
    free_pocket_recognition_context(&context);
}

// The caller owns the returned body and must delete it. A null face or one without edges gives a
// null body.
QVBody MakeReversedFaceSheet(const QVFace& face) {
    if (face.IsNull())
        return QVBody();
    const QVTagList edges = FaceBoundaryEdges(face);
    if (edges.num_entry() == 0)
        return QVBody();
    const QVUnitVector normal = face.GetPlaneNormal();
    return QVModelOps().MakeSheetFromEdges(edges, nullptr, 0, -normal, 0);
}

int HasSlitInnerLoop(const QVBody& body) {
    if (body.IsNull())
        return 0;
    const QVFace first = body.GetFirstFace();
    if (first.IsNull())
        return 0;
    QVTagList inner;
    GetFaceOuterInnerLoops(first, nullptr, &inner);
    for (int i = 0; i < inner.num_entry(); ++i) {
        QVTagList coedges;
        QVLoop(inner[i]).GetCoEdges(coedges);
        const int n = coedges.num_entry();
        // A slit shows as two successive coedges on one edge with opposite senses. The index wraps
        // from last to first, and n > 1 stops a lone coedge being compared with itself.
        for (int k = 0; k < n && n > 1; ++k) {
            const QVCoEdge a(coedges[k]);
            const QVCoEdge b(coedges[(k + 1) % n]);
            if (a.GetEdge() == b.GetEdge() && a.GetSense().GetValue() != b.GetSense().GetValue())
                return 1;
        }
    }
    return 0;
}

// The imprints are made on a temporary sheet. One face becoming two gives 1, unless a slit is left
// in an inner loop.
int DoFacesSplitFaceOutline(const AQVList<int>& faces, const QVFace& face) {
    QVBody sheet = MakeReversedFaceSheet(face);
    if (sheet.IsNull())
        return 0;
    const int before = CountBodyFaces(sheet);
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVBody tool = CreateFaceSheetBody(QVFace(faces[i]));
        if (tool.IsNull())
            continue;
        AqvLinkList<int> targets;
        AqvLinkList<int> tools;
        // Targets are gathered anew for each tool, since an earlier imprint may have divided the
        // sheet.
        sheet.GetAllFaces(targets);
        tool.GetAllFaces(tools);
        QVTagList a, b, c, d;
        QVModelOps().ImprintFaces(targets, tools, a, b, c, d);
        tool.DeleteBody();
    }
    // The result must be taken before the sheet is deleted.
    const int result = CountBodyFaces(sheet) != before && !HasSlitInnerLoop(sheet) ? 1 : 0;
    sheet.DeleteBody();
    return result;
}
