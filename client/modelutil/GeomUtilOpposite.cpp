#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MDLShapeRevision.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVHandleUtil.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVSurface.h"
#include "geometry/QVParBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/ParameterWrap.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// The reference of a search: point R and unit direction T in parameter space, up vector U, and
// whether the side test applies.
struct Reference {
    QVPosition r;
    QVVector t;
    QVVector up{0.0, 0.0, 1.0};
    bool sideTest = false;
};

// Which form runs: the main search applies every ordering case and moves the reference.
struct Mode {
    bool full = false;        // cases 1 and 2 and the reference changes
    double acrossBelow = 0.0; // strict threshold of the main search
    bool strict = false;      // main search: s e < 1e-12; else <= 0
    double sideBelow = 0.0;   // reject when h < sideBelow
    bool sideTestOff = false;
};

QVPosition UV(const QVSurface& surface, const QVPosition& p) {
    double uv[2] = {0.0, 0.0};
    surface.GetParam(p, uv);
    return QVPosition(uv[0], uv[1], 0.0);
}

// One coordinate of the periodic ordering; s, e, m of the candidate and r of the reference.
void OrderCoordinate(double& s, double& e, double& m, double& r, double period, bool oneEdgeLoop, bool full) {
    const double tol = QV_RESABS;
    const double s0 = s, e0 = e;
    if (full && oneEdgeLoop && e - tol < s && s < e + tol && e < m - tol) {
        e += period;
        if (r < s0 + tol) r += period;
    } else if (full && oneEdgeLoop && e - tol < s && s < e + tol && m < e - tol) {
        s -= period;
        if (r > e0 - tol) r -= period;
    } else if (s < e - tol && e < m - tol) {
        s += period;
        if (full && r < s0 + tol) r += period;
    } else if (m < e - tol && e < s - tol) {
        s -= period;
        if (full && r > s0 - tol) r -= period;
    } else if (m < s - tol && s < e - tol) {
        e -= period;
        if (full && r > e0 - tol) r -= period;
    } else if (e < s - tol && s < m - tol) {
        e += period;
        if (full && r < e0 + tol) r += period;
    }
}

// Answers about entities kept while the kernel's shape revision stays the one they were found at: no
// topology or geometry has changed since, and no revision is handed out twice. An answer is kept
// only when it was read at one revision, about a tag that names an entity.
template <class T>
class KeptWhileShapesHold {
public:
    template <class Find>
    T Get(int tag, Find find) {
        const std::uint64_t now = MDLShapeRevision();
        if (now != 0 && now == m_at) {
            const auto it = m_kept.find(tag);
            if (it != m_kept.end()) return it->second;
        }
        const T answer = find();
        if (now != 0 && MDLShapeRevision() == now && MDLIsEntity(tag)) {
            if (m_at != now) {
                m_kept.clear();
                m_at = now;
            }
            m_kept.emplace(tag, answer);
        }
        return answer;
    }

private:
    std::uint64_t m_at = 0;
    std::unordered_map<int, T> m_kept;
};

// What a candidate brings to the tests whatever the reference: its start, end and middle in the
// parameter plane of its face and, on a surface other than a plane, the plane's ranges and whether
// its loop is of one edge. The searches from the co-edges of one face test the same candidates.
struct CandidateSpan {
    QVPosition s, e, m;
    bool plane = true;
    double uLength = 0.0, vLength = 0.0;
    bool oneEdge = false;
};

CandidateSpan SpanOf(const QVCoEdge& b) {
    static KeptWhileShapesHold<CandidateSpan> kept;
    return kept.Get(b.GetTag(), [&b] {
        CandidateSpan span;
        const QVFace face = b.GetFace();
        const QVSurface surface(face.GetSurface().GetTag());
        span.s = UV(surface, GetCoEdgeStartPos(b));
        span.e = UV(surface, GetCoEdgeEndPos(b));
        span.m = UV(surface, b.GetMidPos());
        int kind = 0;
        surface.GetType(&kind);
        if (kind != 0) {
            QVParBox box;
            surface.GetUVRange(box);
            span.plane = false;
            span.uLength = box.u_range().length();
            span.vLength = box.v_range().length();
            span.oneEdge = QVLoop(b.GetLoop().GetTag()).MDLLoop::GetNumEdges().GetValue() == 1;
        }
        return span;
    });
}

// 1 when candidate b passes the across and side tests against the reference.
int Passes(const QVCoEdge& b, Reference ref, const Mode& mode) {
    const CandidateSpan span = SpanOf(b);
    QVPosition s = span.s;
    QVPosition e = span.e;
    QVPosition m = span.m;
    if (!span.plane) {
        const bool oneEdge = span.oneEdge;
        double ru = ref.r.x(), rv = ref.r.y();
        double su = s.x(), eu = e.x(), mu = m.x(), sv = s.y(), ev = e.y(), mv = m.y();
        OrderCoordinate(su, eu, mu, ru, span.uLength, oneEdge, mode.full);
        OrderCoordinate(sv, ev, mv, rv, span.vLength, oneEdge, mode.full);
        s = QVPosition(su, sv, 0.0);
        e = QVPosition(eu, ev, 0.0);
        m = QVPosition(mu, mv, 0.0);
        ref.r = QVPosition(ru, rv, 0.0);
    }
    const double ps = normalise(s - ref.r) % ref.t;
    const double pe = normalise(e - ref.r) % ref.t;
    const double pm = normalise(m - ref.r) % ref.t;
    const bool across = mode.strict ? (ps * pe < 1e-12 || ps * pm < 1e-12) : (ps * pe <= 0.0 || ps * pm <= 0.0);
    if (!across) return 0;
    if (ref.sideTest && !mode.sideTestOff) {
        const double h = (ref.t * QVVector(normalise(m - ref.r))) % ref.up;
        if (h < mode.sideBelow) return 0;
    }
    return 1;
}

// Candidates: the co-edges of the outer loops, then (when asked) of the inner loops; value: 1
// when some inner co-edge was collected.
int Candidates(const QVFace& face, int includeInnerLoops, QVTagList& out) {
    QVTagList inner;
    GetFaceLoopEdges(face, &out, includeInnerLoops ? &inner : nullptr);
    AppendTagList(out, inner);
    return inner.num_entry() > 0 ? 1 : 0;
}

// Whether the side test applies on the face: its outer loop is not convex, or it has holes. The
// searches from a face's co-edges ask it one after the other, and the walk of the outer loop is
// costly on a face of many edges.
bool SideTestApplies(const QVFace& face) {
    static KeptWhileShapesHold<bool> kept;
    return kept.Get(face.GetTag(), [&face] {
        return IsOuterLoopConvex(face).GetValue() != 1 || face.GetNumInnerLoops() > 0;
    });
}

Reference MakeReference(const QVFace& face, const CoEdgeSurfaceSample& sample) {
    Reference ref;
    ref.r = QVPosition(sample.GetU(), sample.GetV(), 0.0);
    ref.t = GetSampleUVDirection(sample);
    if (face.GetSense().GetValue() == 0) ref.up = QVVector(0.0, 0.0, -1.0);
    ref.sideTest = SideTestApplies(face);
    return ref;
}

// When the loop borders a single face: every co-edge of the face's other loops is a result.
int SingleNeighbour(const QVFace& face, const MILLoop& loop, int includeInnerLoops, QVTagList& out) {
    QVTagList across;
    loop.GetAdjacentFaces(across);
    if (across.num_entry() != 1) return 0;
    QVTagList loops;
    GetFaceOuterInnerLoops(face, &loops, includeInnerLoops ? &loops : nullptr);
    loops.remove(loop.GetTag());
    for (int i = 0; i < loops.num_entry(); ++i) {
        QVTagList coedges;
        MILLoop(loops[i]).GetCoEdges(coedges);
        AppendTagList(out, coedges);
    }
    return 1;
}

CoEdgeSurfaceSample SampleAt(const QVCoEdge& a, double t, const QVFace& face) {
    CoEdgeSurfaceSample sample;
    GeomUtil().GetCoEdgeSampleOnFace(a, t, face, sample);
    return sample;
}

}  // namespace

void GeomUtil::FindOppositeCoEdges(const QVCoEdge& a, QVTagList* out, int includeInnerLoops, int noQuadShortcut,
                                   int noSideTest) const {
    if (!out) return;
    const QVFace face = a.GetFace();
    QVTagList candidates;
    const int innerCollected = Candidates(face, includeInnerLoops, candidates);
    const int outerLoops = GetFaceNumOuterLoops(face);
    if (outerLoops > 2) return;
    const MILLoop loop = a.GetLoop();
    if (outerLoops == 2 && IsOuterLoop(loop)) {
        candidates.clear();
        QVTagList loops;
        GetFaceLoops(face, loops);
        for (int i = 0; i < loops.num_entry(); ++i) {
            if (loops[i] == loop.GetTag()) continue;
            QVTagList coedges;
            MILLoop(loops[i]).GetCoEdges(coedges);
            candidates.PushAllUnique(coedges);
        }
    }
    if (outerLoops == 1 && candidates.num_entry() == 4 && !innerCollected && candidates.find(a.GetTag()) &&
        !noQuadShortcut) {
        AddUniqueTag(*out, a.GetNext().GetNext().GetTag());
        return;
    }
    CoEdgeSurfaceSample sample;
    GetCoEdgeMidSample(a, sample);
    const Reference ref = MakeReference(face, sample);
    if (SingleNeighbour(face, loop, includeInnerLoops, *out)) return;
    Mode mode;
    mode.full = true;
    mode.strict = true;
    mode.sideBelow = -QV_RESABS;
    mode.sideTestOff = noSideTest != 0;
    for (int i = 0; i < candidates.num_entry(); ++i) {
        const QVCoEdge b(candidates[i]);
        if (b == a) continue;
        if (Passes(b, ref, mode)) AddUniqueTag(*out, b.GetTag());
    }
}

void GeomUtil::FindOppositeCoEdgesIfValid(const QVCoEdge& a, QVTagList* out, int) const {
    if (a.IsNull()) return;
    FindOppositeCoEdges(a, out, 0, 0, 0);
}

void GeomUtil::FindOppositeCoEdgesAtPoint(const QVCoEdge& a, QVTagList* out, const QVPosition& p,
                                          int includeInnerLoops) const {
    if (!out) return;
    const QVFace face = a.GetFace();
    QVTagList candidates;
    const int innerCollected = Candidates(face, includeInnerLoops, candidates);
    if (candidates.num_entry() == 4 && !innerCollected && candidates.find(a.GetTag())) {
        AddUniqueTag(*out, a.GetNext().GetNext().GetTag());
        return;
    }
    QVPosition closest;
    double t = 0.0;
    GetClosestPointOnEdge(QVEdge(a.GetEdge().GetTag()), p, closest, &t);
    // The reference frame at t, with (u, v) on a's own face.
    const CoEdgeSurfaceSample sample = SampleAt(a, t, face);
    const Reference ref = MakeReference(face, sample);
    if (SingleNeighbour(face, a.GetLoop(), includeInnerLoops, *out)) return;
    const Mode mode;
    for (int i = 0; i < candidates.num_entry(); ++i) {
        const QVCoEdge b(candidates[i]);
        if (b == a) continue;
        if (Passes(b, ref, mode)) AddUniqueTag(*out, b.GetTag());
    }
}

void GeomUtil::FindOppositeCoEdgesOnFace(const QVFace& face, QVTagList* out, const QVPosition& p,
                                         const QVUnitVector& d, int includeInnerLoops) const {
    if (!out) return;
    QVTagList candidates;
    Candidates(face, includeInnerLoops, candidates);
    const QVSurface surface(face.GetSurface().GetTag());
    double uv[2] = {0.0, 0.0};
    surface.GetParam(p, uv);
    SurfaceSample s;
    s.parPosition = QVParPosition(uv[0], uv[1]);
    QVUnitVector normal;
    surface.EvaluateFirstDerivatives(uv[0], uv[1], s.derivatives[0], s.derivatives[1], s.position, normal);
    s.normal = normal;
    s.order = 1;
    EdgeSample e;
    e.parameter = uv[0];
    e.position = p;
    e.tangent = d;
    const Reference ref = MakeReference(face, CoEdgeSurfaceSample(e, s));
    const MILLoop outer = GetOuterProperLoop(face);
    if (outer.IsValid() && SingleNeighbour(face, outer, includeInnerLoops, *out)) return;
    const Mode mode;
    for (int i = 0; i < candidates.num_entry(); ++i) {
        const QVCoEdge b(candidates[i]);
        if (Passes(b, ref, mode)) AddUniqueTag(*out, b.GetTag());
    }
}

QVCoEdge GeomUtil::GetCoEdgeAcrossSmoothEdge(const QVCoEdge& a, int stepAcross, int includeInnerLoops) const {
    const QVCoEdge partner = GetPartnerCoEdge(a);
    if (!stepAcross) return partner;
    const int code = QVCoEdge(a.GetEdge().GetFirstCoEdge().GetTag()).GetConvexity();
    if (code < 2 || code > 4) return partner;
    QVTagList opposite;
    FindOppositeCoEdges(partner, &opposite, includeInnerLoops, 0, 0);
    if (opposite.num_entry() == 0) return partner;
    return GetPartnerCoEdge(QVCoEdge(opposite[0]));
}

void UnwrapPeriodicParams(double* start, double* end, double* middle, double period) {
    if (!start || !end || !middle) return;
    constexpr double eps = 1e-11;
    double& s = *start;
    double& e = *end;
    double& m = *middle;
    if (IsParameterBetween(s, m, e, period)) return;
    const double h = period / 2.0;
    bool changed = false;
    if (std::fabs(m - s) > h + eps) {
        m = WrapParameterNear(m, s, period);
        changed = true;
    }
    if (std::fabs(e - m) > h + eps) {
        e = WrapParameterNear(e, m, period);
        changed = true;
    }
    if (!changed && (std::fabs(std::fabs(m - s) - h) < eps || std::fabs(std::fabs(e - m) - h) < eps)) {
        if (m - s > eps && e - m < -eps) {
            e += period;
            changed = true;
        } else if (m - s < -eps && e - m > eps) {
            e -= period;
            changed = true;
        }
    }
    if (changed && e + eps < s) std::swap(s, e);
}
