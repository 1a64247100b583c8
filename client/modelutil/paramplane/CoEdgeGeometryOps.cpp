/*
 * Helpers for co-edges in model space and in a surface's parameter space: reference points, corner
 * normals, convexity tests, co-edges of a face's other loops, and shifts by whole periods. They
 * keep no state between calls and answer through output arguments, tag lists or 0/1 results. The
 * loop collectors take their loops from the topology accessors and add each walked co-edge once.
 * For periodic faces, ShiftCoEdgeParamsOntoPoint picks the one periodic coordinate and leaves the
 * stepping to ShiftPeriodicRangeOntoValue.
 */
#include "modelutil/paramplane/CoEdgeGeometryOps.h"

#include <cmath>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVHandleUtil.h"
#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/TopologyAccessors.h"
#include "modelutil/paramplane/LoopPolylines.h"
#include "modelutil/paramplane/ParamSpace.h"

namespace {

constexpr double kTenDegrees = 0.17453292519943295;
// Whole periods beyond this count are no shift onto a value of the same surface.
constexpr int kMaxPeriodSteps = 10000;

// True near either end or strictly between them, in either order: with s = 5 and e = 2, the value
// 3 passes the last test. A value exactly t from an end passes none.
bool OnRange(double v, double s, double e) {
    const double t = QV_PAR_EPS;
    return (s - t < v && v < s + t) || (e - t < v && v < e + t) || (s + t < v && v < e - t) ||
           (e + t < v && v < s - t);
}

// The convexity code of an edge as its first co-edge reports it.
int EdgeConvexity(const QVEdge& edge) { return GetEdgeFirstCoEdge(edge).GetConvexity(nullptr); }

// A point for which the surface gives no parameters is replaced by its closest surface point and
// tried once more.
int ParamsAt(const QVSurface& surface, const QVPosition& p, double uv[2]) {
    if (surface.GetParam(p, uv)) return 1;
    QVPosition closest;
    if (surface.GetClosestPoint(p, closest).GetStatus() != MIL_OK) return 0;
    return surface.GetParam(closest, uv);
}

}  // namespace

// On a face that is not planar the point depends only on the face's box and d, so all co-edges of
// that face share it.
void GetCoEdgeReferencePoint(const QVCoEdge& coedge, const QVUnitVector& d, QVPosition& point) {
    const QVFace face = coedge.GetFace();
    if (GetFaceSurfaceKind(face) == 0) {
        point = coedge.GetMidPos();
        return;
    }
    const QVBox box = face.GetBox();
    point = box.mid().project_on_plane(box.low(), d);
}

void GetCornerNormal(QVVector& normal, const QVPosition& a, const QVPosition& b, const QVPosition& d,
                     const QVPosition& o) {
    const QVVector va = a - o, vb = b - o, vd = d - o;
    const QVVector m1 = va * vb, m2 = vb * vd;
    // Squared lengths are compared with the squared tolerance, so a nearly straight corner is
    // ruled out before anything is normalised.
    const double eps2 = QV_PAR_EPS * QV_PAR_EPS;
    if (m1 % m1 > eps2) {
        normal = QVVector(normalise(m1));
    } else if (m2 % m2 > eps2) {
        normal = QVVector(normalise(m2));
    } else {
        normal = QVVector();
    }
}

// Only a turn pointing against the direction gives 0; one perpendicular to it still counts as
// along. A turn of (0,0,1) against (0,0,-1) gives -1 and so 0.
int AreCornerNormalsAlong(const QVPosition& a, const QVPosition& b, const QVPosition& d, const QVPosition& o,
                          const QVVector& direction) {
    const QVVector va = a - o, vb = b - o, vd = d - o;
    const QVVector u1(normalise(va * vb)), u2(normalise(vb * vd));
    return u1 % direction < -QV_PAR_EPS || u2 % direction < -QV_PAR_EPS ? 0 : 1;
}

QVPosition& ProjectPointOnPlane(QVPosition& out, const QVPosition& a, const QVPosition& origin,
                                const QVUnitVector& normal) {
    out = a.project_on_plane(origin, normal);
    return out;
}

// r is optional in two ways: a null pointer and a null handle are both left out of the comparison.
int HaveSameConvexity(const QVEdge& p, const QVEdge& q, const QVEdge* r) {
    const int cp = EdgeConvexity(p);
    if (EdgeConvexity(q) != cp) return 0;
    if (r && !r->IsNull() && EdgeConvexity(*r) != cp) return 0;
    return 1;
}

// The caller owns the new array and must release it with delete[], even when both counts are 0.
// When the result is 0, out is not touched.
int ConcatPositionArrays(int ka, const QVPosition* first, int kb, const QVPosition* second, QVPosition*& out) {
    if (!first || !second || ka < 0 || kb < 0) return 0;
    out = new QVPosition[static_cast<size_t>(ka) + static_cast<size_t>(kb)];
    for (int i = 0; i < ka; ++i) out[i] = first[i];
    for (int i = 0; i < kb; ++i) out[ka + i] = second[i];
    return 1;
}

// The first test has no lower bound, so any negative angle gives 1 too.
int IsAngleNearZero(const double* angle) {
    if (!angle) return 0;
    return *angle < kTenDegrees || QV_PI_2 - *angle < kTenDegrees ? 1 : 0;
}

// Without the flag inner is left alone and list gets the outer co-edges only. With it, everything
// in inner is appended to list, including entries the caller had there before.
void GetFaceLoopEdgeList(const int* allLoops, const QVFace& face, QVTagList& list, QVTagList& inner) {
    const bool all = allLoops && *allLoops;
    GetFaceLoopEdges(face, &list, all ? &inner : nullptr);
    if (all) AppendTagList(list, inner);
}

// The list is cleared only past this first test; for n up to 1, or a co-edge not on an outer loop,
// the caller's entries remain.
void GetOtherLoopsCoEdges(const QVCoEdge& coedge, const QVFace& face, int n, QVTagList& list) {
    if (n <= 1 || !IsOuterLoop(coedge.GetLoop())) return;
    list.clear();
    QVTagList loops;
    GetFaceLoops(face, loops);
    for (int i = 0; i < loops.num_entry(); ++i) {
        if (loops[i] == coedge.GetLoop().GetTag()) continue;
        for (const QVCoEdge& c : WalkLoopFrom(QVCoEdge(QVLoop(loops[i]).GetFirstCoEdge()))) AddUniqueTag(list, c.GetTag());
    }
}

// In a loop running 11, 12, 13, 14, two steps on from 11 give 13. The steps follow the loop
// itself; the list only serves for the count and the membership test.
int AddOppositeCoEdgeOfFourSidedLoop(const QVCoEdge& coedge, int, const QVTagList& coedges, QVTagList& out) {
    if (coedges.num_entry() != 4 || !coedges.find(coedge.GetTag())) return 0;
    AddUniqueTag(out, coedge.GetNext().GetNext().GetTag());
    return 1;
}

// Works only when the co-edge's loop borders exactly one face. A result of 1 says this held, even
// if there was no other loop to add.
int CollectFaceLoopCoEdgesExceptOwn(const QVCoEdge& coedge, const QVFace& face, QVTagList& out, int inner) {
    QVTagList faces;
    coedge.GetLoop().GetAdjacentFaces(faces);
    if (faces.num_entry() != 1) return 0;
    QVTagList outer, innerLoops;
    GetFaceOuterInnerLoops(face, &outer, inner ? &innerLoops : nullptr);
    AppendTagList(outer, innerLoops);
    const int own = coedge.GetLoop().GetTag();
    for (int i = 0; i < outer.num_entry(); ++i) {
        if (outer[i] == own) continue;
        for (const QVCoEdge& c : WalkLoopFrom(QVCoEdge(QVLoop(outer[i]).GetFirstCoEdge()))) AddUniqueTag(out, c.GetTag());
    }
    return 1;
}

// Each zero sense flips the vector, so {0, 1} reverses it and {0, 0} leaves it as it was. senses
// must hold two entries.
void OrientVectorBySenses(QVVector& v, int, const int* senses) {
    if (!senses) return;
    if (senses[0] == 0) v = -v;
    if (senses[1] == 0) v = -v;
}

void ShiftPeriodicRangeOntoValue(const double* v, double* s, double* e, double* m, double a) {
    // Writing !(a > 0.0) also rejects a NaN period, which a <= 0.0 would let through.
    if (!v || !s || !e || !m || !(a > 0.0) || !std::isfinite(a)) return;
    const double t = QV_PAR_EPS, x = *v;
    if (OnRange(x, *s, *e)) return;
    // Steps are made on copies, so a search that fails leaves the caller's range unchanged. Range
    // 7 to 8 with middle 7.5, value 1 and period 6.28 becomes 0.72 to 1.72 with middle 1.22.
    double ws = *s, we = *e, wm = *m;
    for (int k = 0; k < kMaxPeriodSteps; ++k) {
        if (ws > x + t) {
            ws -= a;
            we -= a;
            wm -= a;
            // Both ends have jumped past the value, so it lies in a gap between two copies of the
            // range. Without this return the steps would go back and forth until the limit.
            if (x - t > ws && x - t > we) return;
        } else if (x - t > we) {
            ws += a;
            we += a;
            wm += a;
            if (ws > x + t && we > x + t) return;
        } else {
            // The value lies within t of an end without passing the range tests: no whole
            // period brings it on.
            return;
        }
        if (OnRange(x, ws, we)) {
            *s = ws;
            *e = we;
            *m = wm;
            return;
        }
    }
}

void ShiftCoEdgeParamsOntoPoint(const FacePeriodicityInfo* info, const QVPosition& p, QVPosition& s, QVPosition& m,
                                QVPosition& e) {
    // Nothing moves unless exactly one direction is periodic. The period is the length of that
    // direction's range in info, so this range must span one whole period.
    if (!info || info->periodicU == info->periodicV) return;
    const int axis = info->periodicU ? 0 : 1;
    const double period = axis == 0 ? info->uRange.length() : info->vRange.length();
    double v = axis == 0 ? p.x() : p.y();
    double ss = axis == 0 ? s.x() : s.y(), ee = axis == 0 ? e.x() : e.y(), mm = axis == 0 ? m.x() : m.y();
    ShiftPeriodicRangeOntoValue(&v, &ss, &ee, &mm, period);
    if (axis == 0) {
        s.x() = ss;
        e.x() = ee;
        m.x() = mm;
    } else {
        s.y() = ss;
        e.y() = ee;
        m.y() = mm;
    }
}

int CompareCoEdgeLengthsDescending(int a, int b) {
    auto length = [](int tag) {
        const QVCoEdge c(tag);
        double t0 = 0.0, t1 = 0.0;
        CoEdgeParamRange(c, t0, t1);
        // The parameters are put in ascending order first, so a co-edge whose range runs backwards
        // is measured like any other.
        return std::fabs(c.GetCurve().GetLength(std::fmin(t0, t1), std::fmax(t0, t1)));
    };
    return length(b) > length(a) ? -1 : 1;
}

// The three points are looked up independently; nothing here brings their parameters into the same
// period.
int GetCoEdgeSurfaceParams(const QVSurface& surface, const QVCoEdge& coedge, double start[2], double middle[2],
                           double end[2]) {
    ParamsAt(surface, GetCoEdgeStartPos(coedge), start);
    ParamsAt(surface, GetCoEdgeEndPos(coedge), end);
    return ParamsAt(surface, coedge.GetMidPos(), middle);
}
