// The final profile sheet of a pocket: the outline of its sheet on the cluster's bottom sheet made
// into a planar sheet at the pocket's position, with the wall face behind every edge, the corner
// edges at its corners and the walls sorted by the side they face.
#include <cmath>
#include <limits>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVVertex.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketSheetRecords.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"
#include "pockets/profiler/ProfilerSheetGrouping.h"
#include "pockets/profiler/ProfilerSupport.h"

namespace {

using mcprofiler::AsPosition;
using mcprofiler::UnitAxis;

// The boundary face map is keyed by edge tags while the loops hold coedge tags, so lookups go
// through this step.
int EdgeOf(int coedge) { return QVCoEdge(coedge).GetEdge().GetTag(); }

// One outer coedge with code 1 or 3 is enough; inner loops are not looked at.
int HasConcaveOuterCoEdge(const QVFace& face) {
    QVTagList outer;
    GetFaceLoopEdges(face, &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i) {
        const int code = QVCoEdge(outer[i]).GetConvexity();
        if (code == 1 || code == 3)
            return 1;
    }
    return 0;
}

int HasInnerLoop(const QVFace& face) {
    QVTagList inner;
    GetFaceLoopEdges(face, nullptr, &inner);
    return inner.num_entry() > 0 ? 1 : 0;
}

} // namespace

// The moved sheet's edges tied to the faces of the boundary edges that lie along the direction from
// them, each moved edge matched once; a tiny unmatched edge of a sheet with more edges takes the
// face of a mapped neighbour.
void McPocketProfiler::MapProfileEdgesToFaces(const QVTagList& boundary, const QVTagList& moved,
                                              const AQVOrderedMap<int, int>& faces, AQVOrderedMap<int, int>& out,
                                              const QVUnitVector& direction) {
    // Leaves out untouched; BuildFinalProfileSheet then sees fewer entries than edges and gives up
    // the sheet.
    if (boundary.num_entry() == 0 || boundary.num_entry() > moved.num_entry())
        return;
    // Matched edges are taken out of this working copy, so two boundary edges cannot claim the
    // same moved edge.
    QVTagList open = moved;
    for (int i = 0; i < boundary.num_entry(); ++i) {
        const QVPosition m = QVEdge(boundary[i]).GetMidPos();
        int hit = 0;
        // The tolerance grows tenfold per round and each round tries all open edges, so a close
        // match further down the list wins over a loose one nearer its start.
        for (double t = QV_RESNOR; hit == 0 && t < QV_RESABS; t *= 10.0) {
            for (int k = 0; k < open.num_entry() && hit == 0; ++k) {
                const QVVector offset = QVEdge(open[k]).GetMidPos() - m;
                const double length = offset.len();
                // c is the cosine between the offset and the direction, with its sign dropped so
                // that a move either way counts. For direction (0,0,1), offset (0,0,-5) gives 1
                // and matches, while (3,0,4) gives 0.8 and does not.
                const double c = length > 0.0 ? std::fabs((offset / length) % direction) : 0.0;
                if (1.0 - t < c && c < 1.0 + t)
                    hit = open[k];
            }
        }
        if (hit == 0)
            continue;
        // A boundary edge without a face still uses up its moved edge, which then has no entry in
        // out.
        int face = 0;
        if (faces.Lookup(boundary[i], face))
            out.SetAt(hit, face);
        open.remove(hit);
    }
    if (moved.num_entry() <= boundary.num_entry())
        return;
    for (int k = 0; k < open.num_entry(); ++k) {
        const QVEdge edge(open[k]);
        if (edge.GetLength() >= QV_RESABS)
            continue;
        const QVCoEdge first = GetEdgeFirstCoEdge(edge);
        // The next coedge is asked before the previous one. Faces set earlier in this pass count
        // too, so a tiny edge can pass its face on to a tiny neighbour handled after it.
        for (const QVCoEdge& next : {first.GetNext(), QVCoEdge(first.MILCoEdge::GetPrevious().GetTag())}) {
            int face = 0;
            if (!next.IsNull() && out.Lookup(next.GetEdge().GetTag(), face)) {
                out.SetAt(open[k], face);
                break;
            }
        }
    }
}

// An edge without a mapped face makes the answer 0, as does a differing curve kind on the same
// face; the caller then records the vertex between the two.
int McPocketProfiler::AreEdgesOnSameWall(int a, int b, McPocketSheetModel* model) {
    int fa = 0;
    int fb = 0;
    const AQVOrderedMap<int, int>& map = model->m_faceMaps[McBoundaryFaceMap];
    return GetEdgeCurveKind(QVEdge(a)) == GetEdgeCurveKind(QVEdge(b)) && map.Lookup(a, fa) && map.Lookup(b, fb) &&
                   fa == fb
               ? 1
               : 0;
}

// walls may hold a face twice. Faces met as 7, 8, 7 stay 7, 8, 7 if 7 is planar, has no inner loop
// and no concave outer coedge, and is not the wall of the loop's last edge. Otherwise the second 7
// is dropped.
void McPocketProfiler::CollectBoundaryWall(int face, int previous, int last, AQVList<int>& walls) {
    if (walls.Find(face) && face != last) {
        const QVFace f(face);
        QVPosition point;
        QVUnitVector normal;
        if (!HasInnerLoop(f) && GetPlanarFaceParams(f, point, normal) && !HasConcaveOuterCoEdge(f) && face != previous)
            walls.Add(face);
        return;
    }
    walls.AddUnique(face);
}

// Puts the wall into a or b by the side its normal faces, and the first list to take it keeps it.
// Returns 0 only for a planar wall whose normal has no part along across.
int McPocketProfiler::ClassifyWallFace(int face, int coedge, const QVUnitVector& normal, AQVList<int>& a,
                                       AQVList<int>& b) {
    const QVCoEdge c(coedge);
    QVVector tangent = c.GetMidTangent();
    if (m_settings.GetInvertedSide() == 0)
        tangent = -tangent;
    QVVector across = normal * tangent;
    const QVFace x(face);
    QVPosition point;
    QVUnitVector faceNormal;
    const int planar = GetPlanarFaceParams(x, point, faceNormal);
    if (!planar) {
        const QVPosition mid = c.GetEdge().GetMidPos();
        const MILResult<QVPosition> closest = MILFace(face).GetClosestPointOn(mid);
        QVPosition reference = closest.IsOk() ? closest.Value() : mid;
        // A wall point off the normal through the profile edge: the wall's nearest boundary edge
        // gives the reference instead.
        const QVVector offset = reference - mid;
        // The wall point is kept when it lies straight along the normal: offset (0,0,3) with
        // normal (0,0,1) passes, (3,0,4) gives 0.8 and is refined.
        if (offset.len() > 0.0 && std::fabs(std::fabs((offset / offset.len()) % normal) - 1.0) > 1e-8)
            RefineWallReference(x, c, normal, reference, across);
        // Must follow the refinement, since a curved wall's normal depends on the point where it
        // is taken.
        faceNormal = x.GetNormalAtPos(reference);
    }
    // With across (0,-1,0), a face normal (0,-1,0) gives 1 and goes to a, (0,1,0) gives -1 and
    // goes to b, and (0,0,1) gives 0. A curved wall near 0 goes to b unless a already has it.
    const double m = across % faceNormal;
    if (std::fabs(m) < QV_RESABS && planar)
        return 0;
    if (m > QV_RESABS && !b.Find(face)) {
        a.AddUnique(face);
        return 1;
    }
    if (!a.Find(face))
        b.AddUnique(face);
    return 1;
}

// Filtering walls, and not storing a and b directly, gives both lists the order and the repeats of
// walls, so any reversal has to come first.
void McPocketProfiler::StoreProfileWalls(QVMcPocketFeature* pocket, const AQVList<int>& walls, const AQVList<int>& a,
                                         const AQVList<int>& b) {
    AQVList<int> first;
    AQVList<int> third;
    for (int i = 0; i < walls.GetCount(); ++i) {
        if (a.Find(walls[i]))
            first.Add(walls[i]);
        if (b.Find(walls[i]))
            third.Add(walls[i]);
    }
    pocket->SetFaceList9(walls);
    pocket->SetFaceList1(first);
    pocket->SetFaceList3(third);
}

// Returns 1 when the profile is stored and also when there is nothing to build: a sheet absent
// from m_mergedSheets or one without faces. 0 means the build failed.
int McPocketProfiler::BuildFinalProfileSheet(QVMcPocketFeature* pocket, McPocketSheetModel* model) {
    if (!pocket || !model || !pocket->GetSheetFeature())
        return 0;
    QVUtilSheetFeature* sheet = pocket->GetSheetFeature();
    if (!model->m_mergedSheets.Find(sheet))
        return 1;
    const AQVOrderedMap<int, int> corners = model->m_faceMaps[McCornerEdgeMap];
    const AQVOrderedMap<int, int> boundary = model->m_faceMaps[McBoundaryFaceMap];
    AQVList<int> loop;
    sheet->GetOuterBoundaryCoEdges(loop);
    // May add faces to the sheet and refill loop, so the plane, the count and the edges are read
    // after it.
    ExtendSheetWithFloorFaces(pocket, model, loop);
    if (sheet->GetFaces().GetCount() == 0)
        return 1;
    QVPosition p0;
    QVUnitVector normal;
    if (!GetPlanarFaceParams(QVFace(sheet->GetFaces()[0]), p0, normal) || loop.GetCount() == 0)
        return 0;
    if (m_settings.GetInvertedSide() == 0)
        normal = -normal;

    AQVList<int> walls;
    AQVList<int> a;
    AQVList<int> b;
    AQVList<int> vertices;
    const int n = loop.GetCount();
    int kept = 0;
    // Each pass handles the successor of edge i, wrapping at the end: with n = 4 the walls are
    // visited for edges 1, 2, 3, 0.
    for (int i = 0; i < n; ++i) {
        const int e = EdgeOf(loop[i]);
        const int next = loop[(i + 1) % n];
        const int e2 = EdgeOf(next);
        int wall = 0;
        if (boundary.Lookup(e2, wall)) {
            int previous = 0;
            boundary.Lookup(e, previous);
            boundary.Lookup(EdgeOf(loop[n - 1]), kept);
            CollectBoundaryWall(wall, previous, kept, walls);
            // A wall already in the pocket's first face list goes to a without a geometric test.
            if (pocket->GetFaceList1().Find(wall))
                a.AddUnique(wall);
            else if (ClassifyWallFace(wall, next, normal, a, b) == 0)
                continue;
        }
        // The vertex shared by the two edges counts as a corner when the wall or the curve kind
        // changes there.
        if (!AreEdgesOnSameWall(e, e2, model))
            vertices.AddUnique(QVCoEdge(next).MILCoEdge::GetStartVertex().GetTag());
    }
    AQVList<int> cornerEdges;
    for (int i = 0; i < vertices.GetCount(); ++i) {
        int edge = 0;
        if (corners.Lookup(vertices[i], edge))
            cornerEdges.AddUnique(edge);
    }
    const QVUnitVector axis = UnitAxis(pocket->GetAxis());
    // Both lists turn together so that corner edges and walls keep running the same way round.
    if (axis == normal) {
        cornerEdges.Reverse();
        walls.Reverse();
    }

    QVTagList loopEdges;
    for (int i = 0; i < n; ++i)
        loopEdges.push(EdgeOf(loop[i]));
    // The second try differs in its last argument alone.
    QVBody body = TheModelOps().MakeSheetFromEdges(loopEdges, nullptr, 0, normal, 0);
    if (body.IsNull())
        body = TheModelOps().MakeSheetFromEdges(loopEdges, nullptr, 0, normal, 1);
    if (body.IsNull() || body.GetNumFaces() == 0) {
        if (!body.IsNull())
            body.DeleteBody();
        return 0;
    }
    // The sheet comes onto the plane through the pocket position normal to its axis.
    MovePocketSheetToOrigin(pocket, body);

    // The edges are read after the move because the mapping compares their midpoints with those of
    // the original loop along the axis.
    QVTagList bodyEdges;
    body.GetAllEdges(bodyEdges);
    AQVOrderedMap<int, int> edgeFaces;
    MapProfileEdgesToFaces(loopEdges, bodyEdges, boundary, edgeFaces, axis);
    // Every edge of the sheet needs a face: with 6 edges and 5 mapped, the body is deleted before
    // anything is stored on the pocket.
    if (bodyEdges.num_entry() != edgeFaces.GetCount()) {
        body.DeleteBody();
        return 0;
    }
    // No step fails from here on, so the stored results belong to one build. The body is not
    // deleted, as the pocket now refers to it by tag.
    pocket->SetEdgeFaceMap(edgeFaces);
    pocket->SetSheetBodyTag(body.GetTag());
    pocket->SetCornerEdges(cornerEdges);
    StoreProfileWalls(pocket, walls, a, b);
    pocket->SetFaceList2(AQVList<int>());
    pocket->SetFaceList7(AQVList<int>());
    return 1;
}
