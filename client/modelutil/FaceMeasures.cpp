#include "modelutil/FaceMeasures.h"

#include <cmath>
#include <memory>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/KernelGeometryOps.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVSurface.h"
#include "MIL/para/MDL/QVVertex.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"

#include <vector>

namespace {

constexpr int kMaxLoopWalk = 1000000;

}  // namespace

void CollectConcaveInnerLoops(const QVFace& face, QVTagList& loops) {
    if (!MDLIsEntity(face.GetTag())) return;
    QVTagList proper;
    GetFaceLoops(face, proper);
    for (int i = 0; i < proper.num_entry(); ++i) {
        const QVLoop loop(proper[i]);
        if (IsOuterLoop(loop)) continue;
        if (QVCoEdge(loop.GetFirstCoEdge().GetTag()).GetConvexity() == 1) loops.PushUnique(loop.GetTag());
    }
}

int GetLoopAdjacentFaces(const QVFace& face, const QVLoop& loop, QVTagList& faces, int throughVertices) {
    if (!MDLIsEntity(face.GetTag())) return 0;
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
    const int boxed = GetFaceUVBox(face, u0, u1, v0, v1);
    u = 0.5 * (u0 + u1);
    v = 0.5 * (v0 + v1);
    const int evaluated = GetSurfaceOfFace(face).Evaluate(u, v, position, normal);
    // A face whose parameter box or surface cannot be read has no centre to report.
    return boxed && evaluated == 1 ? 1 : 0;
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
    const int found = GetFaceBSurfParams(face, uo, vo, uc, vc, up, vp, dim, nuk, uk, nvk, vk, np, poles, w);
    const std::unique_ptr<double[]> uKnots(uk), vKnots(vk), weights(w);
    const std::unique_ptr<QVPosition[]> controlPoints(poles);
    if (!found || !weights) return 0;
    double retained = 0.0;
    for (int i = 0; i < np; ++i) {
        if (weights[i] > 1e-8 && (std::fabs(retained) < 1e-8 || std::fabs(weights[i] - 1.0) > 1e-8))
            retained = weights[i];
    }
    return retained > 1e-8 ? 1 : 0;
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

QVFace OffsetFaceSheet(const QVFace& face, double distance) {
    if (!MDLIsEntity(face.GetTag())) return QVFace();
    QVBody sheet = CreateFaceSheetBody(face);
    if (!MDLIsEntity(sheet.GetTag())) return QVFace();
    const int body = sheet.GetTag();
    if (OffsetBodyFaces(body, distance)) {
        const QVFace first(MDLBody(body).GetFirstFace().GetValue().GetTag());
        if (first.IsValid()) return first;
    }
    DeleteLiveEntity(body);
    return QVFace();
}

namespace {

// The solid swept from a wire of the loop's edges along the vector (no taper); 0 when the loop is
// null or the wire or the sweep cannot be made. Redundant topology of the solid is removed.
int SweepLoopAlong(const QVLoop& loop, const QVVector& path) {
    if (!MDLIsEntity(loop.GetTag())) return 0;
    QVTagList coedges;
    loop.GetCoEdges(coedges);
    std::vector<int> edges;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const int edge = QVCoEdge(coedges[i]).GetEdge().GetTag();
        if (edge != 0) edges.push_back(edge);
    }
    const int solid = SweepEdgesToSolid(edges, path);
    if (solid != 0) MDLBody(solid).RemoveRedundantTopology();
    return solid;
}

}  // namespace

int SweepFaceToBody(const QVFace& face, const QVVector& direction, const double* length, QVBody& body) {
    body = QVBody();
    if (face.IsNull() || !length || direction.len() < QV_RESNOR) return 0;
    if (face.GetPlaneNormal().len() < QV_RESNOR) return 0;
    const QVVector path = normalise(direction) * *length;
    if (path.len() < QV_RESABS) return 0;
    QVTagList outer, inner;
    GetFaceOuterInnerLoops(face, &outer, &inner);
    if (outer.num_entry() == 0 && inner.num_entry() == 0) return 0;
    int solid = 0;
    if (outer.num_entry() > 0 && inner.num_entry() > 0) {
        for (int i = 0; i < outer.num_entry(); ++i) {
            const int swept = SweepLoopAlong(QVLoop(outer[i]), path);
            DeleteLiveEntity(solid);
            solid = swept;
            if (solid == 0) return 0;
        }
        std::vector<int> tools;
        for (int i = 0; i < inner.num_entry(); ++i) {
            const int tool = SweepLoopAlong(QVLoop(inner[i]), path);
            if (tool == 0) {
                for (int t : tools) DeleteLiveEntity(t);
                DeleteLiveEntity(solid);
                return 0;
            }
            tools.push_back(tool);
        }
        for (size_t t = 0; t < tools.size(); ++t) {
            MDLBody target(solid);
            AqvLinkList<int> results;
            const MILResult<int> cut = target.Subtract(MDLBody(tools[t]), results);
            if (cut.GetStatus() != MIL_OK || cut.GetValue() != 1 || !MDLIsEntity(target.GetTag())) {
                for (size_t k = t; k < tools.size(); ++k) DeleteLiveEntity(tools[k]);
                DeleteLiveEntity(target.GetTag());
                DeleteLiveEntity(solid);
                return 0;
            }
            solid = target.GetTag();
            DeleteLiveEntity(tools[t]);
        }
    } else {
        solid = SweepLoopAlong(GetFaceFirstLoop(face), path);
    }
    if (solid == 0) return 0;
    MDLBody(solid).RemoveRedundantTopology();
    body = QVBody(solid);
    return 1;
}

namespace {

// The co-edges of the face's outer loop in loop order; empty when the face has none.
std::vector<int> OuterLoopCoEdges(const QVFace& face) {
    std::vector<int> out;
    const MILLoop loop = GetOuterLoop(face);
    if (loop.IsNull()) return out;
    QVTagList coedges;
    loop.GetCoEdges(coedges);
    for (int i = 0; i < coedges.num_entry(); ++i) out.push_back(coedges[i]);
    return out;
}

}  // namespace

int CopySheetWithEdgeMap(const QVBody& sheet, QVBody& copy, AQVOrderedMap<int, int>& edgeMap) {
    copy = QVBody();
    if (!MDLIsEntity(sheet.GetTag()) || sheet.GetNumFaces() != 1) return 0;
    const std::vector<int> original = OuterLoopCoEdges(QVFace(MDLBody(sheet.GetTag()).GetFirstFace().GetValue().GetTag()));
    if (original.empty()) return 0;
    QVBody made = sheet.Copy();
    if (made.IsNull()) return 0;
    const std::vector<int> copied = OuterLoopCoEdges(QVFace(MDLBody(made.GetTag()).GetFirstFace().GetValue().GetTag()));
    const int n = static_cast<int>(original.size());
    int match = -1;
    int sense = 0;
    if (static_cast<int>(copied.size()) == n) {
        const QVCoEdge first(original[0]);
        const QVPosition s = GetCoEdgeStartPos(first), e = GetCoEdgeEndPos(first), m = first.GetMidPos();
        for (int k = 0; k < n && match < 0; ++k) {
            const QVCoEdge c(copied[static_cast<size_t>(k)]);
            if (!(c.GetMidPos() == m)) continue;
            if (GetCoEdgeStartPos(c) == s && GetCoEdgeEndPos(c) == e) {
                match = k;
                sense = 1;
            } else if (GetCoEdgeStartPos(c) == e && GetCoEdgeEndPos(c) == s) {
                match = k;
                sense = -1;
            }
        }
    }
    if (match < 0) {
        DeleteLiveEntity(made.GetTag());
        return 0;
    }
    for (int i = 0; i < n; ++i) {
        const int j = ((match + sense * i) % n + n) % n;
        edgeMap.SetAt(QVCoEdge(original[static_cast<size_t>(i)]).GetEdge().GetTag(),
                      QVCoEdge(copied[static_cast<size_t>(j)]).GetEdge().GetTag());
    }
    copy = made;
    return 1;
}
