/*
 * Tests whether a blend stands free on the body by examining the edges round its first blend face.
 * HasForeignEdge filters those coedges down to the ones bent against the blend and hands each to
 * IsEdgeObstructing or, on a cliff blend, to IsCliffEdgeObstructing. The former weighs the blend's
 * depth against the distance to the opposite wall and then looks at the neighbouring corner. In
 * the vector expressions * is the cross product and % the dot product.
 */
#include "Chamfil/Recognise/CflBlendProbe.h"

#include <cmath>
#include <limits>

#include "Chamfil/Recognise/CflWorkAttribs.h"
#include "Chamfil/Recognise/QVEdgeClassifier.h"
#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVTolerance.h"
#include "modelutil/GeomUtil.h"

namespace {

// The shortest cross product of two unit tangents that counts as a corner.
constexpr double kProbeCornerSine = 0.1;
constexpr double kProbePi = 3.1415926535898;

// Gives 0 for a coedge without partner, so two such coedges compare as having the same face
// across.
int ProbeFaceAcross(int coedge) {
    const MILCoEdge partner = QVCoEdge(coedge).GetPartner();
    return partner.GetTag() == 0 ? 0 : QVCoEdge(partner.GetTag()).GetFace().GetTag();
}

// The coedges of every loop of the face, in loop order.
AQVList<int> ProbeCoEdgesOfFace(int face) {
    AQVList<int> out;
    AqvLinkList<int> coedges;
    MILFace(face).GetCoEdges(coedges);
    for (int i = 0; i < coedges.GetCount(); ++i)
        out.Append(coedges[i]);
    return out;
}

int ProbeCurveKindOf(int coedge) {
    return QVCoEdge(coedge).GetCurveCircleParams(nullptr, nullptr);
}

} // namespace

int CflBlendProbe::HasBlockedBoundary() const {
    CflFeatureData* data = m_feature ? m_feature->GetData() : nullptr;
    if (!data)
        return 0;
    const QVFace face(data->GetBlendFaces().FirstOrZero());
    AQVList<int> springs(data->GetSide1Edges());
    springs.AddAllUnique(data->GetSide2Edges());
    // A hole in the blend face blocks it; the rims of a band that winds round a periodic surface
    // (a fillet turned a whole revolution) are no holes, though neither is the face's outer loop.
    int loops = 0, inner = 0;
    for (MILLoop l = face.GetFirstLoop(); !l.IsNull(); l = l.GetNext()) {
        ++loops;
        // A loop counts as inner only when both queries succeed and agree; one whose query fails
        // cannot block the blend.
        const MILResult<int> external = l.IsExternal();
        const MILResult<int> hole = l.IsHole();
        if (external.GetStatus() == MIL_OK && external.GetValue() == 0 && hole.GetStatus() == MIL_OK &&
            hole.GetValue() == 1)
            ++inner;
    }
    if (inner > 0 && loops > 1)
        return 1;
    if (m_feature->GetType() == 2)
        return 0;
    CoEdgeProxyList boundary;
    FaceProxy(face).GetCoEdges(boundary);
    for (const CoEdgeProxy& s : boundary) {
        const MILCoEdge r = s.GetCoEdge().GetNext();
        if (!springs.Find(s.GetTag()) && !springs.Find(r.GetTag()))
            continue;
        // With one face across both edges the corner is passed over; this includes two edges that
        // both lack a partner.
        if (ProbeFaceAcross(s.GetTag()) == ProbeFaceAcross(r.GetTag()))
            continue;
        const QVVector t1 = s.GetCoEdge().MILCoEdge::GetEndTangent().GetValue();
        const QVVector n = s.GetCoEdge().GetEndFaceNormal().GetValue();
        const QVVector t2 = r.GetStartTangent().GetValue();
        const QVVector c = t1 * t2;
        // For unit tangents this length is the sine of the turn, so 0.1 drops turns below about
        // 5.7 degrees.
        if (c.len() < kProbeCornerSine)
            continue;
        // The sign tells the side of the turn. With n = (0,0,1) and t1 = (1,0,0), t2 = (0,-1,0)
        // gives c % n = -1 and blocks, while t2 = (0,1,0) gives +1 and does not.
        if (c % n <= -QV_RESABS)
            return 1;
    }
    return 0;
}

int CflBlendProbe::HasForeignEdge() const {
    const CflGeom* geom = m_feature ? m_feature->GetGeom() : nullptr;
    const int angleType = geom ? geom->GetAngleType() : 0;
    if (angleType == 0)
        return 0;
    const bool convex = angleType == 2;
    CflFeatureData* data = m_feature->GetData();
    if (!data)
        return 0;
    const AQVList<int> edges = ProbeCoEdgesOfFace(data->GetBlendFaces().FirstOrZero());
    const AQVList<int>& cross = data->GetFourthIdList();
    const AQVList<int>& s1 = data->GetSide1Edges();
    const AQVList<int>& s2 = data->GetSide2Edges();
    const bool cliff = data->HasSupportOtherThan1Or4() != 0;
    AQVList<int> same;
    if (cliff)
        CollectSameCurveCoEdges(s2, same);
    const QVEdgeClassifier classifier;
    for (int i = 0; i < edges.GetCount(); ++i) {
        const int r = edges[i];
        if (cross.Find(r) || s1.Find(r) || s2.Find(r))
            continue;
        if (classifier.IsSmoothEdge(QVCoEdge(r).GetEdge()))
            continue;
        const int g = QVCoEdge(r).GetConvexity();
        const bool convexLike = g == 0 || g == 2 || g == 5 || g == 8;
        // Only edges bent the other way go on. For angle type 2, an edge of convexity 2 is true on
        // both sides and skipped; one of convexity 1 is false against true and gets tested.
        if (convexLike == convex)
            continue;
        if (cliff) {
            if (same.Find(r))
                continue;
            if (IsCliffEdgeObstructing(r, s1, s2))
                return 1;
        } else if (IsEdgeObstructing(r)) {
            return 1;
        }
    }
    return 0;
}

// A depth of 0 means there is nothing to compare, and the edge passes. The data record is read
// without a null test, so the caller has to check it first, as HasForeignEdge does.
int CflBlendProbe::IsEdgeObstructing(int coedge) const {
    CflFeatureData* data = m_feature->GetData();
    double depth = 0.0;
    if (m_feature->GetType() == 2) {
        depth = GetChamferDepth();
    } else if (m_feature->GetType() == 1) {
        depth = GetFilletDepth(coedge);
    } else {
        return 0;
    }
    if (depth == 0.0)
        return 0;
    double distance = 0.0;
    QVPosition wall;
    if (!FindOppositeWall(coedge, distance, wall))
        return 0;
    const QVCoEdge r(coedge);
    const QVPosition middle = r.GetMidPos();
    const QVVector n = MILCoEdge(coedge).GetMidFaceNormal().GetValue();
    const QVVector toMiddle = middle - wall;
    const QVUnitVector u(toMiddle.x(), toMiddle.y(), toMiddle.z());
    // Projects the depth on the direction from the wall to the edge's middle. Depth 2 with n % u =
    // 0.5 gives h = 1, so a wall at distance 0.8 obstructs and one at 1.5 does not.
    const double h = depth * (n % u);
    if (std::fabs(h) - QV_RESABS > std::fabs(distance))
        return 1;
    const int k1 = data->GetSide1Support(), k2 = data->GetSide2Support();
    const bool openOrBlend = k1 == 3 || k1 == 4 || k2 == 3 || k2 == 4;
    if (!openOrBlend && !IsNeighbourCornerOnFace(coedge))
        return 1;
    return 0;
}

// Searches from the partner coedge, so the candidates lie on the face across and not on the blend
// face. The outputs are written only when an edge is found; test the result before reading them.
int CflBlendProbe::FindOppositeWall(int coedge, double& distance, QVPosition& point) const {
    const MILCoEdge partner = QVCoEdge(coedge).GetPartner();
    if (partner.GetTag() == 0)
        return 0;
    const QVCoEdge q(partner.GetTag());
    QVTagList opposite;
    GeomUtil().FindOppositeCoEdges(q, &opposite, 1, 0, 0);
    const int next = q.GetNext().GetTag();
    const int previous = MILCoEdge(q.GetTag()).GetPrevious().GetTag();
    const QVPosition middle = q.GetMidPos();
    double best = std::numeric_limits<double>::max();
    int found = 0;
    for (int i = 0; i < opposite.GetCount(); ++i) {
        const int c = opposite[i];
        // The neighbours touch the edge at its ends, so on a short edge they could come out
        // nearest without standing opposite.
        if (c == next || c == previous)
            continue;
        QVPosition nearest;
        double t = 0.0;
        if (!QVCoEdge(c).GetEdge().GetClosestPointOn(middle, nearest, t).IsOk())
            continue;
        const double d = (nearest - middle).len();
        if (d < best) {
            best = d;
            point = nearest;
            found = 1;
        }
    }
    if (found)
        distance = best;
    return found;
}

double CflBlendProbe::GetChamferDepth() const {
    const CflGeom* geom = m_feature->GetGeom();
    if (!geom || geom->GetKind() != 4)
        return 0.0;
    const auto* chamfer = static_cast<const CflEdgeChamfer*>(geom);
    // The chamfer is the base of a triangle whose height is the depth, so width = depth * (cot a1
    // + cot a2). Width 2 with both angles pi/4 gives 2 / (1 + 1) = 1.
    const double sum = 1.0 / std::tan(chamfer->GetAngle1()) + 1.0 / std::tan(chamfer->GetAngle2());
    // Angles of a right angle each leave cotangents of 0: no corner to cut.
    return std::fabs(sum) < QV_RESNOR ? 0.0 : chamfer->GetWidth() / sum;
}

// Kind 3 brings no angle of its own and takes it from the face normals. Radius 10 with angle pi/2
// gives 10 * (1.41421 - 1), about 4.14.
double CflBlendProbe::GetFilletDepth(int coedge) const {
    const CflGeom* geom = m_feature->GetGeom();
    double radius = 0.0, angle = 0.0;
    if (geom && geom->GetKind() == 1) {
        radius = static_cast<const CflConstEdgeFillet*>(geom)->GetRadius();
        angle = static_cast<const CflConstEdgeFillet*>(geom)->GetAngle();
    } else if (geom && geom->GetKind() == 3) {
        radius = static_cast<const CflVertexFillet*>(geom)->GetRadius();
    } else {
        return 0.0;
    }
    if (angle == 0.0)
        angle = GetNormalTurnAngle(coedge);
    // At pi, cos(angle / 2) reaches 0 and the division below would blow up.
    if (std::fabs(angle - kProbePi) < QV_RESABS)
        return 0.0;
    return radius * (1.0 / std::cos(angle / 2.0) - 1.0);
}

// atan2 stays accurate near 0 and pi, where acos would lose digits. Equal normals, as on a plane,
// give 0 and with it a fillet depth of 0.
double CflBlendProbe::GetNormalTurnAngle(int coedge) const {
    const MILCoEdge c(coedge);
    const QVVector a = c.GetStartFaceNormal().GetValue();
    const QVVector b = c.GetEndFaceNormal().GetValue();
    return std::atan2((a * b).len(), a % b);
}

// Answers 1 wherever the test does not apply or cannot be made, so a doubtful case does not count
// as an obstruction. Only a successful intersection without a point on the face gives 0.
int CflBlendProbe::IsNeighbourCornerOnFace(int coedge) const {
    const MILCoEdge partner = QVCoEdge(coedge).GetPartner();
    if (partner.GetTag() == 0)
        return 1;
    const MILCoEdge r2(partner.GetTag());
    const int s = r2.GetPrevious().GetTag();
    const int p = r2.GetNext().GetTag();
    const QVFace face = QVCoEdge(r2.GetTag()).GetFace();
    int type = 0, cached = 0;
    if (!MILFace(face.GetTag()).GetSurfaceType(type, cached).IsOk() || type != 0)
        return 1;
    const int k1 = ProbeCurveKindOf(s), k2 = ProbeCurveKindOf(p);
    if (!((k1 == 0 && k2 == 1) || (k1 == 1 && k2 == 0)))
        return 1;
    int count = 0;
    QVPosition* points = nullptr;
    if (!QVGeomUtil().CurveCurveXn(QVCoEdge(s).GetCurve(), QVCoEdge(p).GetCurve(), count, points))
        return 1;
    int onFace = 0;
    for (int i = 0; i < count && !onFace; ++i) {
        const MILResult<int> on = face.IsPointOnFace(points[i], 0);
        onFace = on.IsOk() && on.GetValue();
    }
    delete[] points;
    return onFace ? 1 : 0;
}

void CflBlendProbe::CollectSameCurveCoEdges(const AQVList<int>& side2, AQVList<int>& out) const {
    if (side2.GetCount() == 0)
        return;
    const QVCoEdge s(side2[0]);
    const int kind = ProbeCurveKindOf(s.GetTag());
    // For other curve kinds the list stays empty, and HasForeignEdge then exempts no edge through
    // it.
    if (kind != 0 && kind != 1)
        return;
    const QVCurve curve = s.GetCurve();
    const AQVList<int> coedges = ProbeCoEdgesOfFace(s.GetFace().GetTag());
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const int p = coedges[i];
        if (p == s.GetTag() ||
            (ProbeCurveKindOf(p) == kind && CurvesHaveSameGeometry(QVCoEdge(p).GetCurve(), curve)))
            out.Append(p);
    }
}

// The first spring of each side stands for that side, and the edge has to share an end with both.
// A step that fails before the final point test answers 0, so the edge passes.
int CflBlendProbe::IsCliffEdgeObstructing(int coedge, const AQVList<int>& side1,
                                          const AQVList<int>& side2) const {
    if (side1.GetCount() == 0 || side2.GetCount() == 0)
        return 0;
    const QVCoEdge r(coedge);
    const int across = ProbeFaceAcross(coedge);
    const QVCoEdge q(side1[0]);
    const QVCoEdge p(side2[0]);
    if (q.GetConvexity() == 4)
        return 0;
    const int support = ProbeFaceAcross(p.GetTag());
    QVPosition origin;
    QVUnitVector normal;
    int type = 0, cached = 0;
    if (!MILFace(support).GetSurfaceType(type, cached).IsOk() || type != 0)
        return 0;
    if (!MILFace(support).GetPlaneParams(origin, normal).IsOk())
        return 0;
    QVPosition p2, p1;
    const double tolerance = QV_RESABS;
    if (!FindCommonEndPosition(p.GetEdge(), r.GetEdge(), &p2, &tolerance))
        return 0;
    if (!FindCommonEndPosition(q.GetEdge(), r.GetEdge(), &p1, &tolerance))
        return 0;
    double t = 0.0;
    if (!r.GetEdge().GetCurve().GetParam(p1, t).IsOk())
        return 0;
    QVUnitVector d;
    r.EvalAtParam(t, nullptr, &d, nullptr);
    const QVVector nd = normal * d;
    // nd vanishes when the edge leaves at right angles to the support plane, and the factor below
    // divides by its length.
    if (nd.len() < QV_RESNOR)
        return 0;
    const QVVector offset = p2 - p1;
    // Slides from p1 along d until level with p2. With normal (0,0,1), p1 at the origin, d =
    // (1,0,0) and p2 = (3,2,0), nd is (0,1,0), normal * offset is (-2,3,0), the factor is 3 and x
    // = (3,0,0).
    const QVPosition x = p1 + d * (((normal * offset) % nd) / (nd.len() * nd.len()));
    const MILResult<int> on = MILFace(across).IsPointOnFace(x, 0);
    // A failed point test counts as a point off the face and answers 1, unlike the failures above.
    return on.IsOk() && on.GetValue() ? 0 : 1;
}
