// Neighbour acceptance: which faces next to a face of the turned region belong to the region. A
// neighbour must be turned about the axis; a cylindrical, conical or toroidal one must also be
// recognized as a hole or boss that no non-turned geometry cuts within its axial span; a planar one
// met across a convex edge must sit at an axial end of the face it is reached from. Every verdict
// is remembered, so each face is judged once per recognizer.
#include <cmath>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/MDLFace.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVSurface.h"
#include "Chamfil/Recognise/QVEdgeClassifier.h"
#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVIntersect3D.h"
#include "geometry/QVTolerance.h"
#include "holes/HoleEntryPoints.h"
#include "holes/recognizer/QVHoleRecognizer.h"
#include "millturn/profile/AAQVMillTurn.h"
#include "millturn/profile/TurnedFaceTests.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceInsidePoints.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/FaceRadii.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFaceUtil.h"

namespace {

// The axis end points of a face of revolution (both at the origin for other faces).
void GetFaceAxialEnds(const QVFace& face, const QVUnitVector& axis, QVPosition& e1, QVPosition& e2) {
    const MILFace f(face.GetTag());
    double r1 = 0.0;
    double r2 = 0.0;
    switch (SimplifiedSurfaceType(face)) {
    case 1:
        // The hole judging of the walk measures the same faces: one memo serves both.
        GetConeFaceEndRadii(face, e1, e2, r1, r2);
        break;
    case 3:
        GetToroidalFaceEndRadii(f, e1, e2, r1, r2);
        break;
    case 6:
        GetRevolvedFaceEndRadii(f, e1, e2, r1, r2);
        break;
    case 2:
        GetSphericalFaceEndRadii(f, axis, e1, e2, r1, r2);
        break;
    default:
        break;
    }
}

// 1 when one of the face's loops is a loop of a single vertex.
int HasVertexLoop(const QVFace& face) {
    QVTagList loops;
    MDLFace(face.GetTag()).GetAllLoops(loops);
    for (int i = 0; i < loops.GetCount(); ++i) {
        const QVLoop loop(loops[i]);
        if (loop.GetNumCoEdges() == 0 && RecognizerSurfaceKind(face) != 1) return 1;
    }
    return 0;
}

// 1 when every edge of the face's loops is a circle about the axis: the face is a whole ring of
// revolution that nothing cuts.
int IsWholeRing(const QVFace& face, const QVPosition& axisPoint, const QVUnitVector& axis) {
    QVTagList coedges;
    GetFaceAllLoopEdges(face, &coedges);
    if (coedges.GetCount() == 0) return 0;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        QVPosition centre;
        QVVector circleAxis;
        double radius = 0.0;
        if (!QVCoEdge(coedges[i]).GetEdge().GetCircleParams(centre, circleAxis, radius)) return 0;
        if (!IdenticalAxis(axisPoint, axis, centre, normalise(circleAxis), QV_RESABS)) return 0;
    }
    return 1;
}

// 1 when a coedge whose curve is no circle (a B-curve, as on a B-surface copy) still runs on a
// circle about the axis: its ends and its middle lie at one radius and one station on the axis,
// within the free-form position tolerance, away from the axis.
int RunsOnAxisCircle(const QVCoEdge& coedge, const QVPosition& axisPoint, const QVUnitVector& axis) {
    const QVPosition points[3] = {GetCoEdgeStartPos(coedge), coedge.GetMidPos(), GetCoEdgeEndPos(coedge)};
    double station[3];
    double radius[3];
    for (int i = 0; i < 3; ++i) {
        const QVPosition foot = points[i].project(axisPoint, axis);
        station[i] = (foot - axisPoint) % QVVector(axis);
        radius[i] = points[i].distance(foot);
    }
    const double tolerance = QV_SPLINE_POS_TOL;
    if (radius[1] <= tolerance || points[1].distance(points[0]) <= tolerance) return 0;
    for (int i = 0; i < 3; i += 2)
        if (std::fabs(station[i] - station[1]) > tolerance || std::fabs(radius[i] - radius[1]) > tolerance)
            return 0;
    return 1;
}

}  // namespace

// Judges a turned neighbour of kind `kind`: 1 accepted, 0 rejected.
static int JudgeTurnedNeighbour(const AAQVMillTurn& recognizer, const QVFace& neighbour, int kind) {
    int accepted = 1;
    if (kind == 1 || kind == 3) {
        HoleRecognizerOptions options;
        options.SetRecognizeBoss(1);
        options.SetRecognizePartialBoss(1);
        options.SetRecognizeHoleWithProtrusion(1);
        options.SetRecognizePartialHoleWithInteraction(1);
        options.SetRecognizeMixedTypeHole(1);
        AQVList<int> faces;
        faces.Append(neighbour.GetTag());
        AQVList<QVHoleFeature*> holes;
        // The one face alone: the test asks whether that face is a hole or boss, not what it grows to.
        HoleGrowthSettings growth;
        growth.mode = 0;
        aqv_stop_notify_application();
        const QVOutcome outcome = aqv_recognize_holes_on_faces(faces, &holes, &options, &growth);
        aqv_restart_notify_application();
        if (outcome.IsOk() && holes.GetCount() > 0) {
            QVHoleFeature* first = holes[0];
            if (first && first->IsPartial() && recognizer.HasNonTurnedBoundary(first)) accepted = 0;
        } else if (kind == 3) {
            // A torus is no hole by itself: a whole ring about the axis, such as a fillet between
            // a shoulder and a diameter, belongs to the region like a torus closed at a vertex.
            accepted = HasVertexLoop(neighbour) ||
                       IsWholeRing(neighbour, AAQVMillTurn::AxisPoint(), AAQVMillTurn::AxisDirection());
        } else {
            accepted = 0;
        }
        aqv_delete_hole_features(holes);
    }
    aqv_clear_entity_list_cache();
    return accepted;
}

int AAQVMillTurn::AcceptNeighbourFaces(const QVFace& face, AQVList<int>& accepted, const AQVList<int>* within) {
    QVTagList outer;
    QVTagList inner;
    GetFaceLoopEdges(face, &outer, &inner);
    QVPosition E1;
    QVPosition E2;
    GetFaceAxialEnds(face, s_axisDirection, E1, E2);

    for (int i = 0; i < outer.GetCount(); ++i) {
        const QVCoEdge X(outer[i]);
        const QVFace N = X.GetAdjacentFace();
        if (N.IsNull()) continue;
        const int n = N.GetTag();
        if (m_rejectedNeighbours.Find(n)) continue;
        if (m_acceptedNeighbours.Find(n)) {
            accepted.AddUnique(n);
            continue;
        }
        if (within && !within->Find(n)) {
            const QVEdge edge = X.GetEdge();
            QVPosition centre;
            QVVector axis;
            double radius = 0.0;
            if (GetEdgeCurveKind(edge) == 1 && edge.GetCircleParams(centre, axis, radius) &&
                (axis == QVVector(s_axisDirection) || axis == QVVector(-s_axisDirection)) &&
                centre == centre.project(s_axisPoint, s_axisDirection))
                m_coaxialEdges.AddUnique(edge.GetTag());
            continue;
        }
        if (!IsTurnedFace(N)) continue;
        const int kind = RecognizerSurfaceKind(N);
        int convex = 0;
        if (kind == 0 && outer.GetCount() > 2 && GetSharedEdgeConvexity(face, N, convex) == 1 && convex == 1) {
            m_coaxialEdges.AddUnique(X.GetEdge().GetTag());
            const MILResult<QVPosition> inside = GetPointInsideFace(MILFace(n));
            QVPosition onPlane = inside.GetValue();
            if (inside.GetStatus() == 3) {
                const QVLoop loop = N.GetOuterLoop();
                if (!loop.IsNull()) onPlane = loop.GetFirstCoEdge().GetMidPos();
            }
            const QVPosition P = s_axisPoint.project_on_plane(onPlane, N.GetPlaneNormal());
            if (!(P == E1) && !(P == E2)) continue;
        }
        if (JudgeTurnedNeighbour(*this, N, kind)) {
            m_acceptedNeighbours.AddUnique(n);
            accepted.AddUnique(n);
        } else {
            m_rejectedNeighbours.AddUnique(n);
        }
    }

    const int faceType = SimplifiedSurfaceType(face);
    for (int i = 0; i < inner.GetCount(); ++i) {
        const QVCoEdge X(inner[i]);
        const QVFace N = X.GetAdjacentFace();
        if (N.IsNull()) continue;
        const int n = N.GetTag();
        if (m_rejectedNeighbours.Find(n)) continue;
        if (m_acceptedNeighbours.Find(n)) {
            accepted.AddUnique(n);
            continue;
        }
        if ((faceType == 1 || faceType == 3) && X.GetConvexity() == 0) {
            m_rejectedNeighbours.AddUnique(n);
            continue;
        }
        if (!IsTurnedFace(N)) continue;
        const int kind = RecognizerSurfaceKind(N);
        if (!JudgeTurnedNeighbour(*this, N, kind)) {
            m_rejectedNeighbours.AddUnique(n);
            continue;
        }
        if (kind == 0) {
            // A planar face reached through an inner loop belongs only when it leads on to a face
            // other than this one. It is held as accepted meanwhile, so that the walk through it
            // does not come back to it.
            m_acceptedNeighbours.AddUnique(n);
            AQVList<int> onward;
            AcceptNeighbourFaces(N, onward, within);
            m_acceptedNeighbours.Remove(n);
            int leadsOn = 0;
            for (int k = 0; k < onward.GetCount(); ++k)
                if (onward[k] != face.GetTag()) leadsOn = 1;
            if (!leadsOn) {
                m_rejectedNeighbours.AddUnique(n);
                continue;
            }
        }
        if (within && !within->Find(n)) {
            m_coaxialEdges.AddUnique(X.GetEdge().GetTag());
            m_rejectedNeighbours.AddUnique(n);
            continue;
        }
        m_acceptedNeighbours.AddUnique(n);
        accepted.AddUnique(n);
    }
    return accepted.GetCount();
}

int AAQVMillTurn::HasNonTurnedBoundary(const QVHoleFeature* hole) const {
    if (!hole) return 0;
    auto* h = const_cast<QVHoleFeature*>(hole);
    const AQVList<int>& faces = h->GetFaces();
    if (faces.GetCount() == 0) return 0;
    const QVFace S(faces[0]);
    AQVList<int> B;
    for (int f = 0; f < faces.GetCount(); ++f) {
        QVTagList outer;
        GetFaceLoopEdges(QVFace(faces[f]), &outer, nullptr);
        for (int i = 0; i < outer.GetCount(); ++i) B.AddUnique(outer[i]);
    }
    AQVList<int> A;
    for (int i = 0; i < B.GetCount(); ++i) {
        QVPosition centre;
        double radius = 0.0;
        const int circle = QVCoEdge(B[i]).GetCurveCircleParams(&centre, &radius) == 1;
        if (circle ? IdenticalAxis(s_axisPoint, s_axisDirection, centre, s_axisDirection, QV_RESABS)
                   : RunsOnAxisCircle(QVCoEdge(B[i]), s_axisPoint, s_axisDirection))
            A.Append(B[i]);
    }
    B.RemoveList(h->GetEnd1CoEdges());
    B.RemoveList(h->GetEnd2CoEdges());
    B.RemoveList(A);
    const QVHoleParam* param = h->GetHoleParam();
    if (!param) return 0;
    QVPosition first;
    QVPosition second;
    param->GetEnd1AxisPoint(first);
    param->GetEnd2AxisPoint(second);
    const QVPosition T1 = second.project(s_axisPoint, s_axisDirection);
    const QVPosition T2 = first.project(s_axisPoint, s_axisDirection);
    QVPosition D;
    QVPosition E;
    double bestD = 0.0;
    double bestE = 0.0;
    for (int i = 0; i < A.GetCount(); ++i) {
        const QVPosition foot = QVCoEdge(A[i]).GetMidPos().project(s_axisPoint, s_axisDirection);
        const double dD = foot.distance(T1);
        const double dE = foot.distance(T2);
        if (i == 0 || dD < bestD - 1e-8) {
            D = foot;
            bestD = dD;
        }
        if (i == 0 || dE < bestE - 1e-8) {
            E = foot;
            bestE = dE;
        }
    }
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    GetFaceUVBox(S, u0, u1, v0, v1);
    const QVSurface surface = GetSurfaceOfFace(S);
    for (int i = 0; i < B.GetCount(); ++i) {
        const QVCoEdge X(B[i]);
        const QVPosition mid = X.GetMidPos();
        const QVPosition M = mid.project(s_axisPoint, s_axisDirection);
        double uv[2] = {0.0, 0.0};
        surface.GetParam(mid, uv);
        const int onBorder = std::fabs(uv[0] - u0) < 1e-8 || std::fabs(uv[0] - u1) < 1e-8 ||
                             std::fabs(uv[1] - v0) < 1e-8 || std::fabs(uv[1] - v1) < 1e-8;
        if (!onBorder) continue;
        const QVVector dm = D - M;
        const QVVector em = E - M;
        auto isZero = [](const QVVector& v) {
            return std::fabs(v.x()) < 1e-8 && std::fabs(v.y()) < 1e-8 && std::fabs(v.z()) < 1e-8;
        };
        if (isZero(dm) || isZero(em)) return 1;
        if (parallel(dm, em) == 1 && !POSEQ(D, E, 1e-8)) continue;
        const int code = QVEdgeClassifier().GetEdgeConvexityCached(X.GetEdge());
        if (code == 1) return 1;
        if (code == 3) {
            const QVFace across = X.GetAdjacentFace();
            const int type = SimplifiedSurfaceType(across);
            if (!IsTurnedFace(across) && type != 4 && type != 2) return 1;
        }
    }
    return 0;
}
