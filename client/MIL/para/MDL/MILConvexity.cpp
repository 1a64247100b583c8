// Edge convexity: the classification of the edge between a co-edge's face and the face across it.
#include <cmath>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILEdgeConvexity.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/MILSurface.h"
#include "MIL/para/MDL/MILVertex.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "containers/AQVLinList.h"

namespace {

constexpr double kTwoPi = 6.2831853071796;

}  // namespace

MILResult<double> MILCoEdge::GetNormalCurvature(double t) const {
    MILResult<double> result(0.0);
    QVPosition position;
    QVUnitVector tangent;
    const MILResult<int> evaluated = EvalAtParam(t, &position, &tangent, nullptr);
    if (evaluated.GetStatus() != MIL_OK) {
        result.SetStatus(evaluated.GetStatus());
        return result;
    }
    const MILFace face = GetFace();
    const MILResult<double> across = face.GetSurface().GetCurvatureAcross(position, tangent);
    if (across.GetStatus() != MIL_OK) {
        result.SetStatus(across.GetStatus());
        return result;
    }
    // The kernel's curvature is positive where the surface bends away from its normal, so a convex
    // blend is positive once the face sense is applied.
    const double k = across.GetValue();
    result.SetValue(face.MDLFace::GetSense().GetValue() == 1 ? k : -k);
    return result;
}

namespace {

// One side of an edge at a parameter of its co-edge: position, tangent and face normal as
// MILCoEdge::EvalAtParam gives them, then the curvature of the face across the edge as
// MILSurface::GetCurvatureAcross gives it. Both need the point's surface parameters, which are
// looked up once for the two.
class EdgeSide {
public:
    // Position and tangent (the status of that evaluation), then the normal there.
    MILResult<int> Locate(const MILCoEdge& coedge, double t);
    MILResult<int> FindNormal();
    MILResult<int> Evaluate(const MILCoEdge& coedge, double t) {
        const MILResult<int> located = Locate(coedge, t);
        return located.GetStatus() == MIL_OK ? FindNormal() : located;
    }
    MILResult<double> CurvatureAcross() const;

    QVPosition position;
    QVUnitVector tangent;
    QVUnitVector normal;

private:
    MILCoEdge m_coedge;
    MILFace m_face;
    MILSurface m_surface;
    MILResult<int> m_param;
    double m_uv[2] = {0.0, 0.0};
};

MILResult<int> EdgeSide::Locate(const MILCoEdge& coedge, double t) {
    MILResult<int> result;
    QVUnitVector direction;
    const MILResult<int> info = coedge.MDLCoEdge::GetParamInfo(t, &position, &direction);
    result.SetStatus(info.GetStatus());
    if (info.GetStatus() != MIL_OK) return result;
    tangent = direction;
    m_coedge = coedge;
    result.SetValue(1);
    return result;
}

MILResult<int> EdgeSide::FindNormal() {
    MILResult<int> result;
    // The normal as MILFace::GetNormalAtPoint finds it: off the surface, at the face's nearest
    // point.
    m_face = m_coedge.GetFace();
    m_surface = m_face.GetSurface();
    m_param = m_surface.GetParam(position, m_uv);
    double uv[2] = {m_uv[0], m_uv[1]};
    if (m_param.GetValue() == 0) {
        const MILResult<QVPosition> nearest = m_face.GetClosestPointOn(position);
        if (nearest.GetStatus() != MIL_OK) {
            result.SetStatus(nearest.GetStatus());
            return result;
        }
        const MILResult<int> param = m_surface.GetParam(nearest.GetValue(), uv);
        if (param.GetStatus() != MIL_OK) {
            result.SetStatus(param.GetStatus());
            return result;
        }
    }
    QVPosition point;
    QVVector n;
    const MILResult<int> evaluated = m_surface.EvaluateDerivatives(uv[0], uv[1], 0, 0, point, nullptr, &n);
    if (evaluated.GetStatus() != MIL_OK) {
        result.SetStatus(evaluated.GetStatus());
        return result;
    }
    QVUnitVector unit(n);
    if (m_face.GetSense().GetValue() == 0) unit = -unit;
    normal = unit;
    result.SetValue(1);
    return result;
}

MILResult<double> EdgeSide::CurvatureAcross() const {
    MILResult<double> result(0.0);
    // Off the surface (or where its parameters cannot be found) the principal curvatures are
    // left at zero, and so is the curvature across.
    QVVector d1, d2;
    double k1 = 0.0, k2 = 0.0;
    if (m_param.GetStatus() != MIL_OK) {
        result.SetStatus(m_param.GetStatus());
        return result;
    }
    if (m_param.GetValue() != 0) {
        QVUnitVector n;
        const MILResult<int> evaluated = m_surface.EvalAtPos(m_uv[0], m_uv[1], d1, k1, d2, k2, n);
        if (evaluated.GetStatus() != MIL_OK) {
            result.SetStatus(evaluated.GetStatus());
            return result;
        }
    }
    // The normal curvature in the tangent direction perpendicular to the edge.
    const double a = tangent % d2;
    const double b = tangent % d1;
    const double k = k1 * a * a + k2 * b * b;
    // The kernel's curvature is positive where the surface bends away from its normal, so a convex
    // blend is positive once the face sense is applied.
    result.SetValue(m_face.MDLFace::GetSense().GetValue() == 1 ? k : -k);
    return result;
}

// Beyond this sine of the angle between the face normals an edge is sharp whatever the faces'
// curvatures: the curvature-scaled tolerance below reaches it only for a curvature of 1e6, a radius
// below the kernel's length resolution.
constexpr double kClearlySharp = 0.1;

// The code and angle of the edge between two evaluated sides.
void Classify(const EdgeSide& here, const EdgeSide& there, int& code, double& angle) {
    const QVUnitVector& tangent = here.tangent;
    const QVUnitVector& n1 = here.normal;
    const QVUnitVector& n2 = there.normal;
    const double s = (n1 * n2) % tangent;
    const double c = n1 % n2;
    // The curvatures across the edge (costly on free-form faces) only set the tolerance of the
    // sharp tests and decide smooth and folded edges, so a clearly sharp edge goes without them.
    double k1 = 0.0, k2 = 0.0, tol = 1e-11;
    if (std::fabs(s) <= kClearlySharp) {
        const MILResult<double> c1 = here.CurvatureAcross();
        const MILResult<double> c2 = there.CurvatureAcross();
        k1 = c1.GetStatus() == MIL_OK ? c1.GetValue() : 0.0;
        k2 = c2.GetStatus() == MIL_OK ? c2.GetValue() : 0.0;
        tol = std::sqrt(0.5 * (std::fabs(k1) + std::fabs(k2)) * 1e-8);
        if (tol < 1e-11) tol = 1e-11;
    }
    int found = EDGE_UNCLASSIFIED;
    if (s < -tol) {
        found = EDGE_CONCAVE;
    } else if (s > tol) {
        found = EDGE_CONVEX;
    } else {
        const double f = 1e-11 / 1e-8;
        const double m = 0.5 * (k1 + k2);
        if (c > 0.0) {
            if ((k1 > f && k2 > -f) || (k1 > -f && k2 > f)) {
                found = EDGE_SMOOTH_CONVEX;
            } else if ((k2 < -f && k1 < f) || (k2 < f && k1 < -f)) {
                found = EDGE_SMOOTH_CONCAVE;
            } else {
                found = m > f ? EDGE_SMOOTH_CONVEX : (m < -f ? EDGE_SMOOTH_CONCAVE : EDGE_SMOOTH_FLAT);
            }
        } else {
            found = m > f ? EDGE_FOLDED_CONCAVE : (m < -f ? EDGE_FOLDED_CONVEX : EDGE_FOLDED_FLAT);
        }
    }
    double a = 0.0;
    if (found != EDGE_SMOOTH_CONVEX && found != EDGE_SMOOTH_CONCAVE && found != EDGE_SMOOTH_FLAT) {
        a = std::atan2(s, c);
        if (a < 0.0) a += kTwoPi;
    }
    code = found;
    angle = a;
}

// Evaluates the partner's side at its parameter and classifies the edge between it and `here`.
MILResult<int> ClassifyAgainst(const EdgeSide& here, const MILCoEdge& partner, double tPartner, int& code,
                               double& angle) {
    MILResult<int> result;
    EdgeSide there;
    const MILResult<int> evaluatedThere = there.Evaluate(partner, tPartner);
    if (evaluatedThere.GetStatus() != MIL_OK) {
        result.SetStatus(evaluatedThere.GetStatus());
        return result;
    }
    Classify(here, there, code, angle);
    result.SetValue(1);
    return result;
}

}  // namespace

MILResult<int> MILCoEdge::GetConvexityAt(double t, double tPartner, int& code, double& angle) const {
    MILResult<int> result;
    const MILCoEdge partner = GetPartner();
    EdgeSide here;
    const MILResult<int> evaluatedHere = here.Evaluate(*this, t);
    if (evaluatedHere.GetStatus() != MIL_OK) {
        result.SetStatus(evaluatedHere.GetStatus());
        return result;
    }
    return ClassifyAgainst(here, partner, tPartner, code, angle);
}

namespace {

// Classifies at the parameters that `pick` chooses on a co-edge and its partner.
template <class Pick>
MILResult<int> ConvexityWith(const MILCoEdge& coedge, int& code, double& angle, Pick pick) {
    MILResult<int> result;
    code = EDGE_UNCLASSIFIED;
    angle = 0.0;
    const MILCoEdge partner = coedge.GetPartner();
    if (partner.IsNull()) return result;
    double t = 0.0, tPartner = 0.0;
    bool classify = true;
    const MILResult<int> picked = pick(partner, t, tPartner, classify);
    if (picked.GetStatus() != MIL_OK) return picked;
    if (!classify) return result;
    const MILResult<int> classified = coedge.GetConvexityAt(t, tPartner, code, angle);
    if (classified.GetStatus() != MIL_OK) {
        result.SetStatus(classified.GetStatus());
        return result;
    }
    result.SetValue(1);
    return result;
}

}  // namespace

MILResult<int> MILCoEdge::GetStartConvexity(int& code, double& angle) const {
    return ConvexityWith(*this, code, angle, [&](const MILCoEdge& partner, double& t, double& tp, bool&) {
        MILResult<int> r = GetStartEndParamsPos(&t, nullptr, nullptr, nullptr);
        if (r.GetStatus() != MIL_OK) return r;
        return partner.GetStartEndParamsPos(nullptr, &tp, nullptr, nullptr);
    });
}

MILResult<int> MILCoEdge::GetEndConvexity(int& code, double& angle) const {
    return ConvexityWith(*this, code, angle, [&](const MILCoEdge& partner, double& t, double& tp, bool&) {
        MILResult<int> r = GetStartEndParamsPos(nullptr, &t, nullptr, nullptr);
        if (r.GetStatus() != MIL_OK) return r;
        return partner.GetStartEndParamsPos(&tp, nullptr, nullptr, nullptr);
    });
}

MILResult<int> MILCoEdge::GetMidConvexity(int& code, double& angle) const {
    MILResult<int> result;
    code = EDGE_UNCLASSIFIED;
    angle = 0.0;
    const MILCoEdge partner = GetPartner();
    if (partner.IsNull()) return result;
    // One look at the co-edge's ends gives its middle parameter and its end positions.
    double t0 = 0.0, t1 = 0.0;
    QVPosition start, end;
    MILResult<int> r = GetStartEndParamsPos(&t0, &t1, &start, &end);
    if (r.GetStatus() != MIL_OK) return r;
    // The middle is evaluated once, for the closed-co-edge test and for the classification.
    EdgeSide here;
    const MILResult<int> located = here.Locate(*this, 0.5 * (t0 + t1));
    if (located.GetStatus() != MIL_OK) {
        r.SetStatus(located.GetStatus());
        return r;
    }
    double tPartner = 0.0;
    if (start == end && start != here.position) {
        // A closed co-edge: the partner's own middle need not face this one's.
        QVPosition closest;
        if (!GetClosestPointOnCurve(partner.GetCurve(), here.position, closest, &tPartner)) return result;
    } else {
        const MILResult<double> partnerMid = partner.GetMidParam();
        if (partnerMid.GetStatus() != MIL_OK) {
            r.SetStatus(partnerMid.GetStatus());
            return r;
        }
        tPartner = partnerMid.GetValue();
    }
    const MILResult<int> normal = here.FindNormal();
    if (normal.GetStatus() != MIL_OK) {
        result.SetStatus(normal.GetStatus());
        return result;
    }
    return ClassifyAgainst(here, partner, tPartner, code, angle);
}

MILResult<int> MILCoEdge::HasConcaveEdgeAtVertex(int atEnd, int& answer) const {
    MILResult<int> result;
    answer = 4;
    const MILEdge edge = GetEdge();
    if (edge.IsNull()) return result;
    const MILVertex vertex = atEnd ? edge.GetEndVertex() : edge.GetStartVertex();
    if (vertex.IsNull()) return result;
    AqvLinkList<int> edges;
    vertex.GetAllEdges(edges);
    int found = 0;
    for (int i = 0; i < edges.num_entry() && !found; ++i) {
        AqvLinkList<int> coedges;
        MILEdge(edges[i]).GetAllCoEdges(coedges);
        for (int j = 0; j < coedges.num_entry() && !found; ++j) {
            int code = EDGE_UNCLASSIFIED;
            double angle = 0.0;
            MILCoEdge(coedges[j]).GetMidConvexity(code, angle);
            if (code == EDGE_CONCAVE) found = 1;
        }
    }
    answer = found;
    result.SetValue(1);
    return result;
}
