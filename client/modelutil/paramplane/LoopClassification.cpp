#include "modelutil/paramplane/LoopClassification.h"

#include <cmath>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "geometry/QVTolerance.h"
#include "modelutil/ParameterBoxSides.h"
#include "modelutil/TopologyAccessors.h"
#include "modelutil/paramplane/LoopPolylines.h"

namespace {

QVFace FaceOf(const QVLoop& loop) { return QVFace(loop.GetFace().GetTag()); }

struct FaceSides {
    int periodicU = 0, periodicV = 0, pole = 6;
};

FaceSides SidesOf(const QVFace& face) {
    FaceSides s;
    ClassifySurfaceDegenerateSides(face, s.periodicU, s.periodicV, s.pole);
    return s;
}

// Shared by the surface rules: inner loops, then the two-outer-loop rule; 5 with `more` set when
// the rule for one outer loop must decide.
LoopUVClass ByOuterLoopCount(const QVLoop& loop, bool& oneOuter) {
    oneOuter = false;
    if (!IsOuterLoop(loop)) return LOOP_UV_INNER;
    const QVFace face = FaceOf(loop);
    const int outer = CountFaceOuterLoops(face);
    if (outer == 1) {
        oneOuter = true;
        return LOOP_UV_UNDETERMINED;
    }
    if (outer == 2) {
        const FaceSides s = SidesOf(face);
        if (s.periodicU && !s.periodicV) return LOOP_UV_WRAPS_U;
        if (s.periodicV && !s.periodicU) return LOOP_UV_WRAPS_V;
    }
    return LOOP_UV_UNDETERMINED;
}

LoopUVClass ByPoleContact(const QVLoop& loop) {
    if (IsSingleEdgeClosedLoop(loop)) return LOOP_UV_UNDETERMINED;
    const QVFace face = FaceOf(loop);
    const FaceSides s = SidesOf(face);
    QVParPosition poles[2];
    const int n = GetPoleParPositions(GetSurfaceOfFace(face), &s.pole, poles);
    for (int i = 0; i < n; ++i) {
        if (LoopTouchesParPosition(loop, poles[i])) return LOOP_UV_CLOSED;
    }
    return LOOP_UV_UNDETERMINED;
}

const UVPolyline* NullEntryThrough(const CoEdgeUVMap& map, const QVParPosition& p) {
    const UVPolyline* last = nullptr;
    const auto range = map.equal_range(QVCoEdge());
    for (auto it = range.first; it != range.second; ++it) {
        last = &it->second;
        bool hit = false;
        for (const QVParPosition& q : it->second) hit = hit || AreParPositionsEqual(q, p);
        if (hit) break;
    }
    return last;
}

const UVPolyline* FirstOf(const CoEdgeUVMap& map, const QVCoEdge& coedge) {
    const auto it = map.find(coedge);
    return it == map.end() ? nullptr : &it->second;
}

QVVector Segment(const QVParPosition& a, const QVParPosition& b) {
    return QVVector(b.u() - a.u(), b.v() - a.v(), 0.0);
}

// One co-edge that is its own successor on a closed edge (a ring without vertices, or one whose
// two ends are one vertex).
bool IsLoopOneClosedEdge(const QVLoop& loop) {
    const QVCoEdge c(loop.GetFirstCoEdge());
    if (c.IsNull() || c.GetNext().GetTag() != c.GetTag()) return false;
    const MILVertex start = c.GetStartVertex(), end = c.GetEndVertex();
    return start.IsNull() || start.GetTag() == end.GetTag();
}

}  // namespace

int CountFaceOuterLoops(const QVFace& face) {
    QVTagList outer;
    GetFaceOuterInnerLoops(face, &outer, nullptr);
    return outer.num_entry();
}

int IsSingleEdgeClosedLoop(const QVLoop& loop) {
    if (loop.IsNull()) return 0;
    if (IsLoopOneClosedEdge(loop)) return 1;
    QVTagList coedges;
    loop.GetCoEdges(coedges);
    if (coedges.num_entry() != 1) return 0;
    const QVCoEdge c(coedges[0]);
    const QVPosition mid = c.GetMidPos();
    return POSEQ(GetCoEdgeStartPos(c), mid, QV_POS_EPS) && POSEQ(GetCoEdgeEndPos(c), mid, QV_POS_EPS) ? 1 : 0;
}

int LoopTouchesParPosition(const QVLoop& loop, const QVParPosition& p) {
    QVPosition at;
    QVUnitVector normal;
    GetSurfaceOfFace(FaceOf(loop)).Evaluate(p.u(), p.v(), at, normal);
    QVTagList coedges;
    loop.GetCoEdges(coedges);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge c(coedges[i]);
        if (POSEQ(GetCoEdgeStartPos(c), at, QV_POS_EPS) || POSEQ(GetCoEdgeEndPos(c), at, QV_POS_EPS)) return 1;
    }
    return 0;
}

int GetPoleParPositions(const QVSurface& surface, const int* poleSide, QVParPosition positions[2]) {
    const int side = poleSide ? *poleSide : 6;
    QVParBox box;
    surface.GetUVRange(box);
    const QVInterval u = box.u_range(), v = box.v_range();
    int n = 0;
    if (side == 0 || side == 2) positions[n++] = QVParPosition(u.start_pt(), v.mid_pt());
    if (side == 1 || side == 2) positions[n++] = QVParPosition(u.end_pt(), v.mid_pt());
    if (n >= 1) return n;
    if (side == 3 || side == 5) positions[n++] = QVParPosition(u.mid_pt(), v.start_pt());
    if (side == 4 || side == 5) positions[n++] = QVParPosition(u.mid_pt(), v.end_pt());
    return n;
}

double SignedAngleAbout(const QVVector& a, const QVVector& b, const QVUnitVector& axis) {
    const QVUnitVector na = normalise(a), nb = normalise(b);
    double angle = 0.0;
    QVVector(na).angle(QVVector(nb), angle);
    const double side = QVVector(normalise(QVVector(na) * QVVector(nb))) % QVVector(axis);
    return side > 0.0 ? angle : -angle;
}

double GetUVPolylineTurningAngle(const UVPolyline& polyline, const QVUnitVector& axis) {
    double total = 0.0;
    for (size_t i = 0; i + 2 < polyline.size(); ++i) {
        const QVVector d1 = QVVector(normalise(Segment(polyline[i], polyline[i + 1])));
        const QVVector d2 = QVVector(normalise(Segment(polyline[i + 1], polyline[i + 2])));
        if (d1.len() < QV_RESNOR || d2.len() < QV_RESNOR) continue;
        total += SignedAngleAbout(d1, d2, axis);
    }
    return total;
}

double GetLoopUVTurningAngle(const QVLoop& loop, const CoEdgeUVMap& map) {
    double total = 0.0;
    const QVFace face = FaceOf(loop);
    const QVSurface surface = GetSurfaceOfFace(face);
    const FaceSides sides = SidesOf(face);
    const QVUnitVector axis = QVZAxis;
    const QVCoEdge first(loop.GetFirstCoEdge());
    if (first.IsNull()) return 0.0;
    QVParPosition p(0.0, 0.0);
    QVCoEdge s = first, r;
    // Every co-edge and gap is visited at most once in a well-formed map; the bound ends the walk
    // on any other.
    const size_t bound = 2 * map.size() + 2;
    size_t steps = 0;
    do {
        const UVPolyline* w = s.IsNull() ? NullEntryThrough(map, p) : FirstOf(map, s);
        // Polylines with fewer than two points carry no direction: the walk cannot go on.
        if (!w || w->size() < 2) break;
        total += GetUVPolylineTurningAngle(*w, axis);
        const QVParPosition b = w->back();
        const QVVector e = Segment((*w)[w->size() - 2], b);
        const UVPolyline* next = s.IsNull() ? FirstOf(map, r) : FirstOf(map, s.GetNext());
        if (!next || next->size() < 2) break;
        QVParPosition q = next->front();
        QVVector f = Segment(next->front(), (*next)[1]);
        bool gapFollows = false;
        if (!s.IsNull() && FindDegenerateSideOfPoint(surface, sides.pole, b, nullptr) &&
            !AreParPositionsEqual(b, next->front())) {
            q = b;
            f = Segment(b, next->front());
            gapFollows = true;
            r = s.GetNext();
        }
        if (AreParPositionsEqual(b, q)) total += SignedAngleAbout(e, f, axis);
        p = q;
        if (gapFollows) {
            s = QVCoEdge();
        } else if (s.IsNull()) {
            s = r;
        } else {
            s = s.GetNext();
        }
    } while (s.GetTag() != first.GetTag() && ++steps < bound);
    return total;
}

LoopUVClass ClassifyLoopOnCylinder(const QVLoop& loop) {
    if (GetFaceSurfaceKind(FaceOf(loop)) != 1) return LOOP_UV_UNDETERMINED;
    bool oneOuter = false;
    const LoopUVClass c = ByOuterLoopCount(loop, oneOuter);
    return oneOuter ? LOOP_UV_CLOSED : c;
}

LoopUVClass ClassifyLoopOnTorus(const QVLoop& loop) {
    if (GetFaceSurfaceKind(FaceOf(loop)) != 3) return LOOP_UV_UNDETERMINED;
    bool oneOuter = false;
    const LoopUVClass c = ByOuterLoopCount(loop, oneOuter);
    return oneOuter ? LOOP_UV_CLOSED : c;
}

LoopUVClass ClassifyLoopOnSphere(const QVLoop& loop) {
    if (GetFaceSurfaceKind(FaceOf(loop)) != 2) return LOOP_UV_UNDETERMINED;
    bool oneOuter = false;
    const LoopUVClass c = ByOuterLoopCount(loop, oneOuter);
    return oneOuter ? ByPoleContact(loop) : c;
}

LoopUVClass ClassifyLoopOnFreeForm(const QVLoop& loop) {
    const int kind = GetFaceSurfaceKind(FaceOf(loop));
    if (kind == 0 || kind == 1 || kind == 2 || kind == 3) return LOOP_UV_UNDETERMINED;
    bool oneOuter = false;
    const LoopUVClass c = ByOuterLoopCount(loop, oneOuter);
    if (!oneOuter) return c;
    const FaceSides s = SidesOf(FaceOf(loop));
    if (s.pole != 6 && (s.periodicU || s.periodicV)) return ByPoleContact(loop);
    return LOOP_UV_CLOSED;
}

LoopUVClass ClassifyLoopBySurface(const QVLoop& loop) {
    switch (GetFaceSurfaceKind(FaceOf(loop))) {
        case 0: return IsOuterLoop(loop) ? LOOP_UV_CLOSED : LOOP_UV_INNER;
        case 1: return ClassifyLoopOnCylinder(loop);
        case 2: return ClassifyLoopOnSphere(loop);
        case 3: return ClassifyLoopOnTorus(loop);
        default: return ClassifyLoopOnFreeForm(loop);
    }
}

LoopUVClass ClassifyLoopUV(const QVLoop& loop, const CoEdgeUVMap& map) {
    const LoopUVClass c = ClassifyLoopBySurface(loop);
    if (c != LOOP_UV_UNDETERMINED) return c;
    if (!IsOuterLoop(loop)) return LOOP_UV_INNER;
    const double turning = GetLoopUVTurningAngle(loop, map);
    const double tol = 10.0 * QV_RESNOR;
    if (std::fabs(turning) > QV_PI_2 - tol && std::fabs(turning) < QV_PI_2 + tol) return LOOP_UV_CLOSED;
    const FaceSides s = SidesOf(FaceOf(loop));
    const QVParBox f = GetFaceParBox(FaceOf(loop));
    const QVParBox l = GetCoEdgeUVMapBox(map);
    if (s.periodicU && !s.periodicV) {
        return IntervalLengthsEqual(f.u_range(), l.u_range()) ? LOOP_UV_WRAPS_U : LOOP_UV_UNDETERMINED;
    }
    if (s.periodicV && !s.periodicU) {
        return IntervalLengthsEqual(f.v_range(), l.v_range()) ? LOOP_UV_WRAPS_V : LOOP_UV_UNDETERMINED;
    }
    if (s.periodicU && s.periodicV) {
        const int a = IntervalNotShorter(l.u_range(), f.u_range());
        const int b = IntervalNotShorter(l.v_range(), f.v_range());
        if (a && b) return LOOP_UV_WRAPS_UV;
        if (b) return LOOP_UV_WRAPS_V;
        if (a) return LOOP_UV_WRAPS_U;
    }
    return LOOP_UV_UNDETERMINED;
}

CoEdgeUVMap BuildLoopUVMap(const QVLoop& loop, int& loopClass) {
    loopClass = LOOP_UV_UNDETERMINED;
    const QVCoEdge first(loop.GetFirstCoEdge());
    const FaceSides s = SidesOf(FaceOf(loop));
    CoEdgeUVMap map = BuildCoEdgeUVMap(first, &s.periodicU, &s.periodicV, &s.pole);
    if (!IsOuterLoop(loop)) {
        loopClass = LOOP_UV_INNER;
    } else if (s.pole != 6) {
        AddPoleGapSegments(loop, &s.pole, map);
    }
    if (loopClass == LOOP_UV_UNDETERMINED) loopClass = ClassifyLoopUV(loop, map);
    return map;
}
