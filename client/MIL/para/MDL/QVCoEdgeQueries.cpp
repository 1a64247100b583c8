// The recognizer-level co-edge queries: topology as QV handles, convexity, the kind and circle of
// the edge's curve, the length, and pairwise tests between co-edges. None reports a status.
#include <cstdint>
#include <unordered_map>

#include "MIL/para/MDL/CSimGeom.h"
#include "MIL/para/MDL/CSimGeomCache.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MDLShapeRevision.h"
#include "MIL/para/MDL/MILEdgeConvexity.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/SimGeomFit.h"
#include "geometry/QVTolerance.h"
#include "geometry/SimGeomCache.h"

// Only the value is passed on, so a caller that must tell a failure from a real answer has to call
// the MILCoEdge method instead.
QVUnitVector QVCoEdge::GetStartTangent() const { return MILCoEdge::GetStartTangent().GetValue(); }

QVUnitVector QVCoEdge::GetEndTangent() const { return MILCoEdge::GetEndTangent().GetValue(); }

// The base handle is rewrapped by tag as the QV type; the same pattern serves the four getters
// below.
QVLoop QVCoEdge::GetLoop() const { return QVLoop(MILCoEdge::GetLoop().GetTag()); }

QVFace QVCoEdge::GetFace() const { return QVFace(MILCoEdge::GetFace().GetTag()); }

QVFace QVCoEdge::GetAdjacentFace() const { return QVFace(MILCoEdge::GetAdjacentFace().GetTag()); }

QVEdge QVCoEdge::GetEdge() const { return QVEdge(MILCoEdge::GetEdge().GetTag()); }

QVCurve QVCoEdge::GetCurve() const { return QVCurve(MILCoEdge::GetCurve().GetTag()); }

// The code and angle are preset to unclassified and 0, and the base's status is not looked at, so
// these presets are the answer if the base writes nothing. The local angle lets callers pass null.
int QVCoEdge::GetConvexity(double* angle) const {
    int code = EDGE_UNCLASSIFIED;
    double a = 0.0;
    MILCoEdge::GetMidConvexity(code, a);
    if (angle) *angle = a;
    return code;
}

int QVCoEdge::GetStartConvexity(double* angle) const {
    int code = EDGE_UNCLASSIFIED;
    double a = 0.0;
    MILCoEdge::GetStartConvexity(code, a);
    if (angle) *angle = a;
    return code;
}

int QVCoEdge::GetEndConvexity(double* angle) const {
    int code = EDGE_UNCLASSIFIED;
    double a = 0.0;
    MILCoEdge::GetEndConvexity(code, a);
    if (angle) *angle = a;
    return code;
}

int QVCoEdge::HasConcaveEdgeAtVertex(int selector) const {
    // The preset 4 is the cannot-tell answer and stands unless the base overwrites it.
    int answer = 4;
    MILCoEdge::HasConcaveEdgeAtVertex(selector, answer);
    return answer;
}

// Reads the type from the curve itself, where GetCircleParams goes through the edge. In both,
// centre and radius are written only for a circle, so callers must test the returned type before
// using them.
int QVCoEdge::GetCurveCircleParams(QVPosition* centre, double* radius) const {
    const MILCurve curve = MILCoEdge::GetEdge().GetCurve();
    if (curve.IsNull()) return MIL_CURVE_OTHER;
    int type = MIL_CURVE_OTHER;
    curve.GetType(type);
    if (type == MIL_CURVE_CIRCLE) {
        QVPosition c;
        QVVector axis;
        double r = 0.0;
        curve.GetCircleParams(c, axis, r);
        if (centre) *centre = c;
        if (radius) *radius = r;
    }
    return type;
}

int QVCoEdge::GetCircleParams(QVPosition* centre, double* radius) const {
    const MILEdge edge = MILCoEdge::GetEdge();
    if (edge.IsNull()) return MIL_CURVE_OTHER;
    int type = MIL_CURVE_OTHER;
    edge.GetCurveType(type, 0);
    if (type == MIL_CURVE_CIRCLE) {
        QVPosition c;
        QVVector axis;
        double r = 0.0;
        edge.GetCircleParams(c, axis, r);
        if (centre) *centre = c;
        if (radius) *radius = r;
    }
    return type;
}

namespace {

// The kind of an edge's curve as the fit finds it, with the circle's centre and radius vector.
struct SimpleCurveFit {
    int kind = MIL_CURVE_OTHER;
    // Set only once the circle's values have been copied out. The kind alone is not enough: it can
    // say circle when the record is not a CSimGeomCircularCurve, and centre and radiusVector are
    // then mere defaults.
    bool circle = false;
    QVPosition centre;
    QVVector radiusVector;
};

// Turns the builder's code into a curve kind: 1 is a line, 2 a circle, and anything else keeps
// MIL_CURVE_OTHER. The record belongs to this function, so the circle's values are copied into the
// result before it is deleted.
SimpleCurveFit FitSimpleCurve(const MILEdge& edge) {
    SimpleCurveFit fit;
    CSimGeomCurve* record = nullptr;
    const int code = BuildSimGeomCurve(edge, 1, &record);
    if (code == 1) {
        fit.kind = MIL_CURVE_LINE;
    } else if (code == 2) {
        fit.kind = MIL_CURVE_CIRCLE;
        if (const auto* circle = dynamic_cast<const CSimGeomCircularCurve*>(record)) {
            QVPosition start, end, middle;
            QVUnitVector normal;
            circle->GetParams(fit.centre, fit.radiusVector, normal, start, end, middle);
            fit.circle = true;
        }
    }
    delete record;
    return fit;
}

// The fits by edge tag. A fit samples the edge's curve at 21 parameters and reads nothing else but
// the fit's tolerances, the comparison mode and the resolution tolerances: it is kept while the
// kernel's shape revision and all of those are what they were when it was made. The chamfer tests
// ask it of every edge of each face they look at, once per neighbour.
class KeptSimpleCurveFits {
public:
    // Returns a copy, so a later clearing of the map cannot affect a result already handed out.
    // There is no lock, so calls must not overlap.
    SimpleCurveFit Get(const MILEdge& edge) {
        const Settings now = Settings::Now();
        const int tag = edge.GetTag();
        // A revision of 0 is never matched or stored, so every call then fits afresh. It is also
        // the revision in a default m_at, which therefore cannot pass for a real one.
        if (now.revision != 0 && now == m_at) {
            const auto it = m_kept.find(tag);
            if (it != m_kept.end()) return it->second;
        }
        const SimpleCurveFit fit = FitSimpleCurve(edge);
        // The settings are read again after the fit: had one changed meanwhile, the result would
        // be filed under settings it was not made with. Null tags and tags that are no longer
        // entities are not kept either.
        if (tag != 0 && now.revision != 0 && Settings::Now() == now && MDLIsEntity(tag)) {
            // All kept fits share one set of settings. If they were made at revision 7 and the
            // revision is now 8, the lookup above is skipped and the first store empties the map
            // before moving m_at to 8.
            if (!(m_at == now)) {
                m_kept.clear();
                m_at = now;
            }
            // Caps the map at 65536 fits by dropping them all; this costs only repeated fitting,
            // not correctness.
            if (m_kept.size() >= (1u << 16)) m_kept.clear();
            m_kept.emplace(tag, fit);
        }
        return fit;
    }

private:
    // Whatever else a fit comes to depend on must be added here, in Now and in the comparison, or
    // stale fits would be returned. Now fills the fields by position, so its list has to follow
    // their order of declaration.
    struct Settings {
        std::uint64_t revision = 0;
        int compareMode = 0;
        double fitTolerance = 0.0, angularTolerance = 0.0, resabs = 0.0, resnor = 0.0;
        static Settings Now() {
            return Settings{MDLShapeRevision(), GetSimGeomCompareMode(), GetSimGeomFitTolerance(),
                            GetSimGeomAngularTolerance(), QV_RESABS, QV_RESNOR};
        }
        bool operator==(const Settings& o) const {
            return revision == o.revision && compareMode == o.compareMode && fitTolerance == o.fitTolerance &&
                   angularTolerance == o.angularTolerance && resabs == o.resabs && resnor == o.resnor;
        }
    };
    Settings m_at;
    std::unordered_map<int, SimpleCurveFit> m_kept;
};

}  // namespace

int QVCoEdge::GetSimpleCurveKind(QVPosition* centre, QVVector* radiusVector) const {
    // Must come before the lookup, because the fit tolerance is part of the settings that kept
    // fits are matched against. The value is not put back afterwards.
    SetSimGeomFitTolerance(0.001, 0);
    // One store serves all co-edges, so the two co-edges of an edge share a single fit through the
    // edge's tag.
    static KeptSimpleCurveFits kept;
    const SimpleCurveFit fit = kept.Get(MILCoEdge::GetEdge());
    if (fit.circle) {
        if (centre) *centre = fit.centre;
        if (radiusVector) *radiusVector = fit.radiusVector;
    }
    return fit.kind;
}

double QVCoEdge::GetLength() const {
    const MILEdge edge = MILCoEdge::GetEdge();
    return edge.IsNull() ? 0.0 : edge.GetLength().GetValue();
}

// Only end points are compared, not the curves between them: a line from A to B and an arc from B
// to A count as reversed.
int QVCoEdge::IsReverseOf(const QVCoEdge& other) const {
    QVPosition start, end, otherStart, otherEnd;
    GetStartEndParamsPos(nullptr, nullptr, &start, &end);
    other.GetStartEndParamsPos(nullptr, nullptr, &otherStart, &otherEnd);
    return (otherEnd.is_pos_within_tol(start, QV_RESABS) && otherStart.is_pos_within_tol(end, QV_RESABS)) ? 1 : 0;
}

int QVCoEdge::IsTangentTo(const QVCoEdge& other) const {
    double t0 = 0.0, t1 = 0.0, o0 = 0.0, o1 = 0.0;
    QVPosition s, e, os, oe;
    GetStartEndParamsPos(&t0, &t1, &s, &e);
    other.GetStartEndParamsPos(&o0, &o1, &os, &oe);
    double t = 0.0, o = 0.0;
    // The first coinciding pair decides, in the order start-start, start-end, end-start, end-end.
    // If this co-edge runs A to B and the other C to B, only the last test matches and both end
    // parameters are used. Co-edges that meet at both ends are judged at the first match alone.
    if (s == os) {
        t = t0, o = o0;
    } else if (s == oe) {
        t = t0, o = o1;
    } else if (e == os) {
        t = t1, o = o0;
    } else if (e == oe) {
        t = t1, o = o1;
    } else {
        return 0;
    }
    QVUnitVector mine, theirs;
    // Both tangents are taken at the shared point, each at its own co-edge's parameter; position
    // and normal are not needed.
    EvalAtParam(t, nullptr, &mine, nullptr);
    other.EvalAtParam(o, nullptr, &theirs, nullptr);
    return parallel(mine, theirs) != 0 ? 1 : 0;
}

int QVCoEdge::IsInSameLoop(const QVCoEdge& other, int mode) const {
    // The base takes the mode by address and is given that of the local parameter, so the caller's
    // own variable is out of reach.
    return MILCoEdge::IsInSameLoop(other, &mode).GetValue();
}

double QVCoEdge::GetNormalCurvature(double t) const { return MILCoEdge::GetNormalCurvature(t).GetValue(); }
