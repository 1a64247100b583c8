#include "modelutil/FaceMeasures.h"

#include <cmath>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVSurface.h"
#include "MIL/para/MDL/QVVertex.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "pk/api/pk_oldstyle.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kMaxLoopWalk = 1000000;

int IsLive(int tag) {
    PK_LOGICAL_t is = PK_LOGICAL_false;
    return tag != 0 && PK_ENTITY_is(tag, &is) == PK_ERROR_no_errors && is == PK_LOGICAL_true ? 1 : 0;
}

}  // namespace

void CollectConcaveInnerLoops(const QVFace& face, QVTagList& loops) {
    if (!IsLive(face.GetTag())) return;
    QVTagList proper;
    GetFaceLoops(face, proper);
    for (int i = 0; i < proper.num_entry(); ++i) {
        const QVLoop loop(proper[i]);
        if (IsOuterLoop(loop)) continue;
        if (QVCoEdge(loop.GetFirstCoEdge().GetTag()).GetConvexity() == 1) loops.PushUnique(loop.GetTag());
    }
}

int GetLoopAdjacentFaces(const QVFace& face, const QVLoop& loop, QVTagList& faces, int throughVertices) {
    if (!IsLive(face.GetTag())) return 0;
    if (loop.IsNull()) return faces.num_entry();
    const QVCoEdge first(loop.GetFirstCoEdge().GetTag());
    QVCoEdge c = first;
    for (int n = 0; c.IsValid() && n < kMaxLoopWalk; ++n) {
        const QVVertex start = GetEdgeStartVertex(QVEdge(c.GetEdge().GetTag()));
        if (!throughVertices || start.IsNull()) {
            const QVFace across = c.GetAdjacentFace();
            if (across.IsValid()) faces.PushUnique(across.GetTag());
        } else {
            QVTagList edges;
            start.GetAllEdges(edges);
            for (int i = 0; i < edges.num_entry(); ++i) {
                QVFace a, b;
                GetEdgeFaces(QVEdge(edges[i]), a, b);
                if (a.IsValid() && a != face) faces.PushUnique(a.GetTag());
                if (b.IsValid() && b != face) faces.PushUnique(b.GetTag());
            }
        }
        c = c.GetNext();
        if (c == first) break;
    }
    return faces.num_entry();
}

QVCoEdge GetNearestCoEdgeOfFace(const QVFace& face, const QVPosition& point) {
    QVTagList loops;
    GetFaceLoops(face, loops);
    QVCoEdge best;
    double bestDistance = 0.0;
    for (int i = 0; i < loops.num_entry(); ++i) {
        QVTagList coedges;
        QVLoop(loops[i]).GetCoEdges(coedges);
        for (int j = 0; j < coedges.num_entry(); ++j) {
            const QVCoEdge c(coedges[j]);
            QVPosition closest(0.0, 0.0, 0.0);
            GetClosestPointOnEdge(QVEdge(c.GetEdge().GetTag()), point, closest, nullptr);
            const double d = point.distance(closest);
            if (best.IsNull() || d < bestDistance - QV_RESABS) {
                best = c;
                bestDistance = d;
            }
        }
    }
    return best;
}

int GetFaceUVCentrePoint(const QVFace& face, double& u, double& v, QVPosition& position, QVUnitVector& normal) {
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    GetFaceUVBox(face, u0, u1, v0, v1);
    u = 0.5 * (u0 + u1);
    v = 0.5 * (v0 + v1);
    GetSurfaceOfFace(face).Evaluate(u, v, position, normal);
    return 1;
}

int IsUVPointOnFace(const QVFace& face, double u, double v) {
    QVPosition p;
    QVUnitVector n;
    GetSurfaceOfFace(face).Evaluate(u, v, p, n);
    return IsPointOnFace(face, p, 0);
}

QVLoop* GetFaceLoopArray(const QVFace& face, int& count) {
    QVTagList loops;
    face.GetAllLoops(loops);
    count = loops.num_entry();
    QVLoop* out = new QVLoop[static_cast<size_t>(count > 0 ? count : 0)];
    for (int i = 0; i < count; ++i) out[i] = QVLoop(loops[i]);
    return out;
}

int GetFaceBSurfParams(const QVFace& face, int& uOrder, int& vOrder, int& uCount, int& vCount, int& uPeriodic,
                       int& vPeriodic, int& vertexDim, int& uKnotCount, double*& uKnots, int& vKnotCount,
                       double*& vKnots, int& poleCount, QVPosition*& poles, double*& weights) {
    uKnots = vKnots = weights = nullptr;
    poles = nullptr;
    const QVSurface surface = GetSurfaceOfFace(face);
    const MILResult<int> r = surface.GetBSurfParams(uOrder, vOrder, uCount, vCount, uPeriodic, vPeriodic, vertexDim,
                                                    uKnotCount, uKnots, vKnotCount, vKnots, poleCount, poles,
                                                    weights);
    return r.GetStatus() == MIL_OK && r.GetValue() == 1 ? 1 : 0;
}

int IsFaceSurfaceRational(const QVFace& face) {
    int uo = 0, vo = 0, uc = 0, vc = 0, up = 0, vp = 0, dim = 0, nuk = 0, nvk = 0, np = 0;
    double* uk = nullptr;
    double* vk = nullptr;
    double* w = nullptr;
    QVPosition* poles = nullptr;
    int rational = 0;
    if (GetFaceBSurfParams(face, uo, vo, uc, vc, up, vp, dim, nuk, uk, nvk, vk, np, poles, w) && w) {
        double retained = 0.0;
        for (int i = 0; i < np; ++i) {
            if (w[i] > 1e-8 && (std::fabs(retained) < 1e-8 || std::fabs(w[i] - 1.0) > 1e-8)) retained = w[i];
        }
        rational = retained > 1e-8 ? 1 : 0;
    }
    delete[] uk;
    delete[] vk;
    delete[] w;
    delete[] poles;
    return rational;
}

int SaveFaceAsPart(const QVFace& face, const char* fileName) {
    if (!fileName || !IsLive(face.GetTag())) return 0;
    const PK_FACE_t faces[1] = {face.GetTag()};
    PK_BODY_t sheet = PK_ENTITY_null;
    if (PK_FACE_make_sheet_body(1, faces, &sheet) != PK_ERROR_no_errors || sheet == PK_ENTITY_null) return 0;
    const int length = static_cast<int>(std::strlen(fileName));
    std::vector<char> key(fileName, fileName + length + 1);
    const int textParameter = KI_param_transmit_text_c;
    int ifail = 0;
    SESTPA(&sheet, &textParameter, &ifail);
    int saved = 1;
    SAVMOD(&sheet, &length, key.data(), &saved);
    // The sheet was made only to be written.
    PK_ENTITY_delete(1, &sheet);
    return saved == 0 ? 1 : 0;
}

namespace {

constexpr double kPi = 3.14159265358979;

int SameDirection(const QVVector& v, const QVVector& d) {
    const QVVector u = normalise(v);
    return std::fabs(u.x() - d.x()) < QV_RESABS && std::fabs(u.y() - d.y()) < QV_RESABS &&
                   std::fabs(u.z() - d.z()) < QV_RESABS
               ? 1
               : 0;
}

}  // namespace

double GetAdjacentFaceExtent(const QVFace& face, const QVFace& other, int wantConvex, int takeMinimum) {
    const QVCoEdge c = GetCoEdgeBetweenFaces(face, other, nullptr);
    double angle = 0.0;
    const int k = c.GetConvexity(&angle);
    if (k == 1) angle -= kPi;
    if (k == 0) angle += kPi;
    const double r = angle / kPi;
    int shared = -1;
    if (!GetSharedEdgeConvexity(other, face, shared)) return 0.0;
    if (!((wantConvex == 0 && k == 1) || (wantConvex == 1 && k == 0))) return 0.0;
    const bool convex = k == 0;
    int otherKind = 5;
    GetSurfaceOfFace(other).GetType(&otherKind);
    if (otherKind == 0 && GetFaceNumEdges(other) <= 2) return 0.0;

    const QVUnitVector n = face.GetPlaneNormal();
    const QVCoEdge b = GetPartnerCoEdge(c);
    const QVPosition base = GetCoEdgeStartPos(b);
    const QVVector d = convex ? QVVector(-n) : QVVector(n);

    QVTagList coedges;
    QVTagList loops;
    GetFaceLoops(other, loops);
    for (int i = 0; i < loops.num_entry(); ++i) QVLoop(loops[i]).GetCoEdges(coedges);

    const bool filterOnFace = std::fabs(r - 0.5) < QV_RESABS && GetFaceNumOuterLoops(other) == 1;
    bool haveStraight = false, haveCurved = false;
    double straight = 0.0;
    QVVector curved;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge e(coedges[i]);
        if (e == b) continue;
        QVPosition p = GetCoEdgeStartPos(e);
        QVPosition f = p.project(base, n);
        if (p == base || f == base) {
            p = GetCoEdgeEndPos(e);
            f = p.project(base, n);
            if (p == base || f == base) continue;
        }
        if (filterOnFace) {
            QVPosition planePoint;
            QVUnitVector planeNormal;
            if (!GetPlaneSurfaceParams(GetSurfaceOfFace(face), planePoint, planeNormal) &&
                !GetPlanarFaceParams(face, planePoint, planeNormal)) {
                continue;
            }
            if (IsPointOnFace(face, p.project_on_plane(planePoint, planeNormal), 0) != 1) continue;
        }
        if (e.GetCurveCircleParams(nullptr, nullptr) != 0) {
            QVPosition high, low;
            GetCoEdgeExtremesAlongDir(e, normalise(d), high, low);
            const QVVector v = low.project(base, n) - base;
            if (v.len() <= QV_RESABS) continue;
            if (!SameDirection(v, d)) continue;
            if (takeMinimum ? (!haveCurved || v.len() < curved.len())
                            : (!haveCurved || curved.len() == 0.0 || v.len() > curved.len())) {
                curved = v;
                haveCurved = true;
            }
        } else {
            const QVVector v = f - base;
            if (!SameDirection(v, d)) continue;
            if (takeMinimum ? (!haveStraight || v.len() < straight)
                            : (!haveStraight || straight == 0.0 || v.len() > straight)) {
                straight = v.len();
                haveStraight = true;
            }
        }
    }
    if (haveStraight && haveCurved) {
        return takeMinimum ? std::fmin(straight, curved.len()) : std::fmax(straight, curved.len());
    }
    if (haveStraight) return straight;
    if (haveCurved) return curved.len();
    return 0.0;
}
