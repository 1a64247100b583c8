// Boundary-edge tests of pocket construction: the direction of a face, the convexity of a
// record's corner edges, runs of listed loop coedges, collinear straight coedges and the choice of
// a boundary edge along a loop away from collinear neighbours and tangent junctions.
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeJunction.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/model/McPocketRecords.h"
#include "pockets/model/McPocketRunCache.h"

// Answers questions about face direction, edge convexity and the order of coedges along a loop,
// keeping no state of its own. SelectBoundaryEdge joins several of the helpers: it finds the
// coedge of an edge on the face of a coedge list, then walks the loop from there to a listed
// coedge on another line. The convexity tests accept codes 0 and 2 and reject the rest.
QVUnitVector GetFaceDirection(const QVFace& face) {
    if (face.IsNull())
        return QVUnitVector();
    if (GetFaceSurfaceKind(face) != 0)
        return face.GetNormalAtPos(McPocketRunCache::GetFaceInnerPoint(face));
    return face.GetPlaneNormal();
}

int AreCornerEdgesConvex(const McPocketRecord& record) {
    for (int i = 0; i < record.CornerEdges.GetCount(); ++i) {
        const QVCoEdge first = GetEdgeFirstCoEdge(QVEdge(record.CornerEdges[i]));
        // An edge without a coedge gets code 8, which fails the test below, so it makes the whole
        // record count as not convex. A record without corner edges returns 1.
        const int code = first.IsNull() ? 8 : McPocketRunCache::GetCoEdgeConvexity(first);
        if (code != 0 && code != 2)
            return 0;
    }
    return 1;
}

// Collects the unbroken run of listed coedges around the start, which is added without being
// looked up in the list. The out list doubles as the visited mark that ends the recursion on a
// closed loop, so entries already in it stop the walk. In a loop 1-2-3-4-5 with 1, 2 and 4 listed,
// starting at 1 yields 1 and 2.
void CollectChainedCoEdges(const QVCoEdge& coedge, const QVTagList& list, QVTagList& out) {
    if (coedge.IsNull())
        return;
    out.PushUnique(coedge.GetTag());
    for (const QVCoEdge& step : {CoEdgePrevious(coedge), coedge.GetNext()}) {
        if (!step.IsNull() && list.find(step.GetTag()) && !out.find(step.GetTag()))
            CollectChainedCoEdges(step, list, out);
    }
}

QVCoEdge GetEdgeCoEdgeOnListFace(const QVTagList& list, const QVEdge& edge) {
    if (list.num_entry() == 0 || edge.IsNull())
        return QVCoEdge();
    // The first entry's face stands for the whole list, so the listed coedges must lie on one
    // face.
    const QVFace face = QVCoEdge(list[0]).GetFace();
    const QVCoEdge first = GetEdgeFirstCoEdge(edge);
    if (first.IsNull() || face.IsNull())
        return QVCoEdge();
    if (first.GetFace().GetTag() == face.GetTag())
        return first;
    if (first.GetAdjacentFace().GetTag() == face.GetTag())
        return GetPartnerCoEdge(first);
    return QVCoEdge();
}

int AreCollinearLineCoEdges(const QVCoEdge& a, const QVCoEdge& b) {
    if (a.IsNull() || b.IsNull())
        return 0;
    const QVEdge ea = a.GetEdge();
    const QVEdge eb = b.GetEdge();
    const int kind = GetEdgeCurveKind(ea);
    if (kind != 0 || GetEdgeCurveKind(eb) != kind)
        return 0;
    QVPosition pa;
    QVPosition pb;
    QVVector da;
    QVVector db;
    if (!ea.GetLineParams(pa, da) || !eb.GetLineParams(pb, db))
        return 0;
    if (parallel(da, db, QV_SPLINE_POS_TOL) == 0)
        return 0;
    // Parallel directions are not enough. The lines y=0 and y=1 both run along x, but (0,0)
    // projects to (0,1) on the second, so they are rejected.
    return POSEQ(pa.project(pb, db), pa, QV_SPLINE_POS_TOL) ? 1 : 0;
}

int AreCoEdgesCollinear(const QVCoEdge& a, const QVCoEdge& b) {
    if (a.IsNull() || b.IsNull())
        return 0;
    const int kind = GetEdgeCurveKind(a.GetEdge());
    if (kind != 0 || GetEdgeCurveKind(b.GetEdge()) != kind)
        return 0;
    return AreCollinearLineCoEdges(a, b);
}

QVCoEdge FindNextNonCollinearListCoEdge(const QVTagList& list, const QVCoEdge& coedge) {
    if (coedge.IsNull() || list.num_entry() == 0)
        return QVCoEdge();
    const ModelQueryCoEdges junctions;
    const int backwards = junctions.ClassifyTangentCoEdgeJunction(coedge, coedge.GetNext()) == 1 ||
                          junctions.ClassifyTangentCoEdgeJunction(coedge, CoEdgePrevious(coedge)) == 1;
    QVCoEdge p = coedge;
    do {
        const int wasStart = p.GetTag() == coedge.GetTag();
        p = backwards ? CoEdgePrevious(p) : p.GetNext();
        if (p.IsNull())
            break;
        // The coedge right after the start is passed over even if it is listed: going forwards
        // from A in a loop A-B-C-D, C is the first that can be returned. After a full round a
        // listed curved start can come back itself, because curved coedges do not count as
        // collinear.
        if (list.find(p.GetTag()) && !wasStart && !AreCoEdgesCollinear(p, coedge))
            return p;
    } while (p.GetTag() != coedge.GetTag());
    return QVCoEdge();
}

int SelectBoundaryEdge(const QVTagList& list, const QVEdge& edge, QVEdge& chosen) {
    // The output is cleared first, so every return of 0 leaves it null. With a single listed
    // coedge the given edge is not consulted at all.
    chosen = QVEdge();
    if (list.num_entry() == 0)
        return 0;
    if (list.num_entry() == 1) {
        chosen = QVCoEdge(list[0]).GetEdge();
        return chosen.IsNull() ? 0 : 1;
    }
    if (edge.IsNull())
        return 0;
    const QVCoEdge c = GetEdgeCoEdgeOnListFace(list, edge);
    if (c.IsNull())
        return 0;
    const QVCoEdge p = FindNextNonCollinearListCoEdge(list, c);
    if (p.IsNull())
        return 0;
    chosen = p.GetEdge();
    return 1;
}

int IsConvexPlanarNeighbour(const AQVList<int>& faces, const QVFace& face) {
    if (faces.GetCount() == 0 || face.IsNull() || GetFaceSurfaceKind(face) != 0)
        return 0;
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    int borders = 0;
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVCoEdge c(outer[i]);
        const int code = McPocketRunCache::GetCoEdgeConvexity(c);
        // One outer coedge with another code rejects the face, even after a bordering face has
        // been found.
        if (code != 0 && code != 2)
            return 0;
        if (faces.Find(c.GetAdjacentFace().GetTag()))
            borders = 1;
    }
    return borders;
}
