// The strategy choice of blend-face removal and the geometry steps that every worker shares.
#include <cmath>

#include "Chamfil/Recognise/CflRemoveShared.h"
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/MDLEdge.h"
#include "MIL/para/MDL/MDLFace.h"
#include "MIL/para/MDL/MDLSurface.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEulerOps.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"

namespace {

// Supplies tag-based steps that walk loops, copy curves, slit edges and attach planes or lines,
// and picks the removal strategy from the curves of the spring coedges. The vertex map links
// several steps: CflRemovalRecordEnds or CflRemovalMoveVertex has to store both ends of an edge
// before CflRemovalPutMappedLine can draw its line. Between vectors, % is the dot product and *
// the cross product.
constexpr double kSharedPi = 3.14159265358979323846;

// The unit vector of v; the zero vector for a vector shorter than QV_RESNOR.
QVUnitVector SharedUnit(const QVVector& v) {
    const double length = v.len();
    if (length < QV_RESNOR)
        return QVUnitVector(QVNullVector);
    return QVUnitVector(v / length);
}

// The projection of x onto the plane through p with unit normal n.
QVPosition SharedProjectOntoPlane(const QVPosition& x, const QVPosition& p, const QVVector& n) {
    // The normal must have unit length, or the shift is scaled wrongly. With x (1,2,5), p at the
    // origin and n (0,0,1) the result is (1,2,0).
    return x - n * ((x - p) % n);
}

} // namespace

QVVector CflRemovalUnit(const QVVector& v) {
    const double length = v.len();
    return length < QV_RESNOR ? QVVector() : v / length;
}

int CflRemovalLineLineNearest(const QVPosition& p1, const QVVector& d1, const QVPosition& p2, const QVVector& d2,
                              QVPosition& out) {
    if ((d1 * d2).len() < QV_RESNOR)
        return 0;
    const QVVector w = p1 - p2;
    const double a = d1 % d1, b = d1 % d2, c = d2 % d2, d = d1 % w, e = d2 % w;
    const double denominator = a * c - b * b;
    // The denominator is the square of the cross product's length when d1 and d2 are taken as they
    // come, so it can fall below the tolerance although the test above passed: 0.001 becomes
    // 0.000001.
    if (std::fabs(denominator) < QV_RESNOR)
        return 0;
    // The directions need not be unit vectors. For p1 (0,0,0), d1 (1,0,0), p2 (3,4,0), d2 (0,1,0)
    // the factor is -4 and the point is (3,0,0).
    out = p2 + d2 * ((a * e - b * d) / denominator);
    return 1;
}

int CflRemovalLoopStart(const QVFace& face, QVCoEdge& start) {
    const QVLoop loop(face.MILFace::GetFirstLoop().GetTag());
    start = loop.IsNull() ? QVCoEdge() : loop.GetFirstCoEdge();
    if (start.IsNull())
        return 0;
    // The walk has to begin on this face; from a coedge of the neighbour, "next" would lead round
    // the neighbour's loop.
    if (start.GetFace().GetTag() != face.GetTag())
        start = QVCoEdge(start.GetPartner().GetTag());
    return 1;
}

AQVList<int> CflRemovalLoopCoEdges(const QVFace& face) {
    AQVList<int> coedges;
    QVCoEdge start;
    if (!CflRemovalLoopStart(face, start))
        return coedges;
    QVCoEdge c = start;
    // The normal end is the return to the start; the guard stops a chain that never comes back to
    // it.
    for (int guard = 0; guard < 100000 && !c.IsNull(); ++guard) {
        coedges.Append(c.GetTag());
        c = QVCoEdge(c.MILCoEdge::GetNext().GetTag());
        if (c == start)
            break;
    }
    return coedges;
}

bool CflRemovalIsPlanar(const QVFace& face) {
    int type = MIL_SURFACE_UNKNOWN, fromCache = 0;
    // A failed type query counts as not planar, so callers go on as for a curved face.
    return face.GetSurfaceType(type, fromCache).GetValue() == 1 && type == MIL_SURFACE_PLANE;
}

QVCurve CflRemovalCopyCoEdgeCurve(const QVCoEdge& coedge) {
    // The caller owns the copy and must either attach it or delete it.
    QVCurve copy = QVCurve(coedge.MILCoEdge::GetCurve().GetTag()).Copy();
    if (copy.IsNull())
        copy = QVCurve(QVEdge(coedge.GetEdge()).MILEdge::GetCurve().GetTag()).Copy();
    return copy;
}

int CflRemovalSlitOntoPlane(const QVCoEdge& coedge, const QVSurface& plane, QVFace& face, QVEdge& edge) {
    // The slit comes first because it creates the face that receives the plane. It is not undone
    // here when the plane is refused, so 0 does not mean an unchanged body.
    return QVEulerOps().SlitEdge(coedge, face, edge) && QVGeomAttacher().AttachSurface(face, plane, 1) ? 1 : 0;
}

void CflRemovalIntersectCopies(const QVSurface& a, const QVSurface& b, QVTagList& curves) {
    QVSurface aCopy = a.IsNull() ? QVSurface() : a.Copy();
    QVSurface bCopy = b.IsNull() ? QVSurface() : b.Copy();
    if (aCopy.IsValid() && bCopy.IsValid())
        QVGeomUtil().SurfaceSurfaceXn(aCopy, bCopy, curves);
    // Each copy is checked by itself, since one may exist when the other could not be made.
    if (aCopy.IsValid())
        aCopy.Delete();
    if (bCopy.IsValid())
        bCopy.Delete();
}

AQVList<int> CflRemovalFaceEdges(int face) {
    QVTagList tags;
    MDLFace(face).GetEdges(tags);
    AQVList<int> edges;
    for (int i = 0; i < tags.GetCount(); ++i)
        edges.AddUnique(tags[i]);
    return edges;
}

AQVList<int> CflRemovalSpringEdges(const CflFeatureData& data) {
    AQVList<int> edges;
    for (const AQVList<int>* side : {&data.GetSide1Edges(), &data.GetSide2Edges()})
        for (int i = 0; i < side->GetCount(); ++i)
            edges.AddUnique(QVCoEdge((*side)[i]).GetEdge().GetTag());
    return edges;
}

void CflRemovalRecordEnds(const QVEdge& edge, CflRemovalVertexPositions& at) {
    const MILVertex ends[2] = {edge.MILEdge::GetStartVertex(), edge.MILEdge::GetEndVertex()};
    // A closed edge with one vertex at both ends leaves one entry in the map.
    for (const MILVertex& end : ends)
        at.SetAt(end.GetTag(), end.GetPoint().GetValue());
}

int CflRemovalMoveVertex(const MILVertex& vertex, const QVPosition& position, CflRemovalVertexPositions& at) {
    if (!QVGeomAttacher().AttachPoint(vertex, position))
        return 0;
    // Stored only after the move succeeded, so a refused move leaves the earlier entry in place.
    at.SetAt(vertex.GetTag(), position);
    return 1;
}

int CflRemovalPutPlane(const QVFace& face, const QVPosition& point, const QVVector& normal) {
    QVModelOps ops;
    QVSurface surface;
    if (!ops.CreatePlane(point, normal, surface) || surface.IsNull())
        return 0;
    return QVGeomAttacher().AttachSurface(face, surface, 1);
}

int CflRemovalPutMappedLine(const QVEdge& edge, const CflRemovalVertexPositions& at, int useResolution) {
    QVPosition from, to;
    if (!at.Lookup(edge.MILEdge::GetStartVertex().GetTag(), from) ||
        !at.Lookup(edge.MILEdge::GetEndVertex().GetTag(), to))
        return 0;
    QVModelOps ops;
    QVCurve line = ops.CreateLine(from, to);
    if (line.IsNull())
        return 0;
    return QVGeomAttacher().AttachCurve(edge, line, 1, useResolution);
}

// Returns a strategy code from 1 to 4, or 0 when none fits. Kind 3 is settled at once; kinds 1 and
// 2 depend on what GetCircleParams returns for the first spring coedge of each side.
int CflFilletRemover::ChooseStrategy(CflFeature* feature) const {
    if (!feature || !feature->GetGeom())
        return 0;
    const int kind = feature->GetGeom()->GetKind();
    if (kind == 3)
        return 2;
    if (kind != 1 && kind != 2)
        return 0;
    CflFeatureData* data = feature->GetData();
    if (!data)
        return 0;
    const AQVList<int> side1 = data->GetSide1Edges();
    const AQVList<int> side2 = data->GetSide2Edges();
    if (side1.GetCount() == 0 || side2.GetCount() == 0)
        return 0;
    const QVCoEdge first1(side1[0]), first2(side2[0]);
    QVPosition centre;
    double radius = 0.0;
    const int t1 = first1.GetCircleParams(&centre, &radius);
    QVPosition centre2;
    double radius2 = 0.0;
    const int t2 = first2.GetCircleParams(&centre2, &radius2);
    // This case accepts several coedges per side; the cases below need exactly one on each.
    if (t1 == 0 && t2 == 0)
        return 1;
    if (side1.GetCount() > 1 || side2.GetCount() > 1)
        return 0;
    const auto conic = [](int t) { return t == 1 || t == 2; };
    // Type 2 is in both groups, so the order of the tests matters: types 1 and 2 are handled as
    // conic, 2 and 4 give strategy 4, and 1 and 4 give 0.
    const auto freeForm = [](int t) { return t >= 2 && t <= 5; };
    if (conic(t1) && conic(t2)) {
        if (t1 == 2)
            return 3;
        const QVPosition s = first1.MILCoEdge::GetStartPos().GetValue();
        const QVPosition e = first1.MILCoEdge::GetEndPos().GetValue();
        if (s == e)
            return 3; // a full circle
        double cosine = SharedUnit(s - centre) % SharedUnit(e - centre);
        // Rounding can push the cosine just past 1, where acos gives no number and the comparison
        // below would choose 4.
        cosine = cosine > 1.0 ? 1.0 : (cosine < -1.0 ? -1.0 : cosine);
        // Perpendicular end radii give cosine 0 and strategy 3, the tolerance keeping the exact
        // quarter turn in; radii 120 degrees apart give -0.5 and strategy 4.
        return std::acos(cosine) < kSharedPi / 2.0 + QV_RESABS ? 3 : 4;
    }
    if (freeForm(t1) && freeForm(t2))
        return 4;
    return 0;
}

// Turns round the curve of an edge that fails its check. Edges that pass are left alone, and a
// refused attach does not stop the rest.
void CflFilletRemover::RepairEdgeCurves(const AQVList<int>& edges) const {
    const QVGeomAttacher attacher;
    for (int i = 0; i < edges.GetCount(); ++i) {
        const QVEdge edge(edges[i]);
        if (MDLEdge(edges[i]).Check().GetValue() == 1)
            continue;
        const QVCurve curve(edge.MILEdge::GetCurve().GetTag());
        if (curve.IsNull())
            continue;
        const QVCurve reversed = curve.GetReversed();
        if (reversed.IsNull())
            continue;
        (void)attacher.AttachCurve(edge, reversed, 1, 1);
    }
}

int CflFilletRemover::GetCoEdgeCorner(int coedge, QVPosition& corner) const {
    const QVCoEdge c(coedge);
    if (c.IsNull())
        return 0;
    const QVPosition s = c.MILCoEdge::GetStartPos().GetValue();
    const QVPosition e = c.MILCoEdge::GetEndPos().GetValue();
    const QVPosition m = c.MILCoEdge::GetMidPos().GetValue();
    const QVVector ts = c.MILCoEdge::GetStartTangent().GetValue();
    // Negated so that it leads back from the end, towards the meeting point with the start
    // tangent.
    const QVVector te = -c.MILCoEdge::GetEndTangent().GetValue();
    const QVUnitVector n = SharedUnit((s - m) * (e - m));
    // Both tangents are laid into the plane through s, m and e so that their lines can meet. The
    // factor 2 does not affect the direction, which is normalised.
    const QVUnitVector d1 = SharedUnit(SharedProjectOntoPlane(s + ts * 2.0, s, n) - s);
    const QVUnitVector d2 = SharedUnit(SharedProjectOntoPlane(e + te * 2.0, s, n) - e);
    // A straight coedge ends here, having no corner; the output stays untouched.
    if ((d1 * d2).len() < QV_RESNOR)
        return 0;
    // The point of the line (e, d2) nearest the line (s, d1).
    const QVVector w = s - e;
    const double b = d1 % d2, d = d1 % w, f = d2 % w;
    const double denominator = 1.0 - b * b;
    if (std::fabs(denominator) < QV_RESNOR)
        return 0;
    const double t = (f - b * d) / denominator;
    // For a quarter circle from (1,0) to (0,1) about the origin, d1 is (0,1), d2 is (1,0) and t is
    // 1, giving the corner (1,1).
    corner = e + d2 * t;
    return 1;
}

QVPosition CflFilletRemover::PointAlongToPlane(const QVUnitVector& normal, const QVPosition& point,
                                               const QVPosition& start, const QVUnitVector& direction,
                                               int* reached) const {
    if (reached)
        *reached = 1;
    const QVVector v = SharedProjectOntoPlane(start, point, normal) - start;
    const double h = v.len();
    // A start already on the plane counts as reached; without this exit its zero vector would give
    // cosine 0 and report failure.
    if (h < QV_RESNOR)
        return start;
    // |h / cos| with cos the cosine between the way to the plane and the direction; a direction
    // along the plane never gets there.
    const double cosine = SharedUnit(v) % direction;
    if (std::fabs(cosine) < 1e-8) {
        if (reached)
            *reached = 0;
        return start;
    }
    // With the plane 10 above the start and direction (0.6,0,0.8), the cosine is 0.8 and the
    // distance 12.5, so the point lies at (7.5,0,10) from the start.
    return start + direction * std::fabs(h / cosine);
}
