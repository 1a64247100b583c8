#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

// Profile and face bookkeeping: repeated segments, own curve copies, the correspondence between the
// result body's faces and the profile segments (and so the model faces), and the region faces that
// face the axis.
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVInterval.h"
#include "geometry/QVTolerance.h"
#include "millturn/profile/AAQVMillTurn.h"
#include "millturn/profile/SegmentGeometry.h"
#include "millturn/profile/TurnAxisRelations.h"
#include "millturn/profile/TurnedFaceTests.h"
#include "MIL/para/MDL/MILFace.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/geometry/TurnAxisGeometry.h"
#include "MIL/para/MDL/FaceLoopQueries.h"

namespace {

// 1 when the segment b lies on a, between a's ends: its two ends and the middle of its curve.
int LiesWithin(const QVProfileSegment* b, const QVProfileSegment* a) {
    return IsPointWithinSegment(a, SegmentStart(b)) && IsPointWithinSegment(a, SegmentEnd(b)) &&
           IsPointWithinSegment(a, SegmentCurveMiddle(b));
}

// 1 when the pieces, each lying on the straight segment, cover it from end to end.
int PiecesCoverLine(const QVProfileSegment* line, const std::vector<QVProfileSegment*>& pieces) {
    const QVPosition a = SegmentStart(line);
    const QVVector along = SegmentEnd(line) - a;
    const double length = along.len();
    if (length < 1e-12) return 0;
    const QVVector u = along / length;
    std::vector<std::pair<double, double>> spans;
    for (const QVProfileSegment* piece : pieces) {
        const double s = (SegmentStart(piece) - a) % u, e = (SegmentEnd(piece) - a) % u;
        spans.push_back({std::min(s, e), std::max(s, e)});
    }
    std::sort(spans.begin(), spans.end());
    double reached = 0.0;
    for (const auto& [low, high] : spans) {
        if (low > reached + 1e-8) return 0;
        reached = std::max(reached, high);
    }
    return reached > length - 1e-8 ? 1 : 0;
}

// 1 when an end of the segment meets no end of another segment of the list: a spur.
int HasFreeEnd(const QVProfileSegment* segment, const MillTurnSegmentList& list) {
    for (const QVPosition& end : {SegmentStart(segment), SegmentEnd(segment)}) {
        int met = 0;
        for (int i = 0; i < list.GetCount() && !met; ++i) {
            const QVProfileSegment* other = list[i];
            if (!other || other == segment) continue;
            met = end.is_pos_within_tol(SegmentStart(other), 1e-8) || end.is_pos_within_tol(SegmentEnd(other), 1e-8);
        }
        if (!met) return 1;
    }
    return 0;
}

}  // namespace

void AAQVMillTurn::RemoveDuplicateSegments() {
    if (!m_profile) return;
    const auto retire = [this](QVProfileSegment* segment) {
        m_profile->Remove(segment);
        m_ownedSegments.AddUnique(segment);
    };
    for (int i = 0; i < m_profile->GetCount() - 1; ++i) {
        const QVProfileSegment* A = (*m_profile)[i];
        if (!A) continue;
        const QVPosition as = SegmentStart(A);
        const QVPosition ae = SegmentEnd(A);
        for (int j = i + 1; j < m_profile->GetCount();) {
            QVProfileSegment* B = (*m_profile)[j];
            if (!B) {
                ++j;
                continue;
            }
            const QVPosition bs = SegmentStart(B);
            const QVPosition be = SegmentEnd(B);
            const int same = (as.is_pos_within_tol(bs, 1e-8) && ae.is_pos_within_tol(be, 1e-8)) ||
                             (as.is_pos_within_tol(be, 1e-8) && ae.is_pos_within_tol(bs, 1e-8));
            if (!same) {
                ++j;
                continue;
            }
            retire(B);
        }
    }
    // A boundary of the section runs over each stretch once, but a face whose edge lies in the
    // section plane can give a piece of its neighbour's line as well (on B-surfaces above all). A
    // straight segment that shorter ones lying on it cover from end to end gives way to them (the
    // finer faces); of pieces that do not cover it, those with a free end are such strays and go.
    // (Pieces whose ends both meet other segments belong to a chain of their own, as where the
    // section runs along the edges of faces that are not of revolution, and stay for the trace.)
    for (int i = 0; i < m_profile->GetCount(); ++i) {
        QVProfileSegment* A = (*m_profile)[i];
        if (!A || !IsStraightSegment(A)) continue;
        const double lengthA = GetProfileSegmentLength(A);
        std::vector<QVProfileSegment*> pieces;
        for (int j = 0; j < m_profile->GetCount(); ++j) {
            QVProfileSegment* B = (*m_profile)[j];
            if (B && B != A && GetProfileSegmentLength(B) < lengthA && LiesWithin(B, A)) pieces.push_back(B);
        }
        if (pieces.empty()) continue;
        if (PiecesCoverLine(A, pieces)) {
            retire(A);
            i = -1;  // the list changed under the walk: it starts again
            continue;
        }
        std::vector<QVProfileSegment*> strays;
        for (QVProfileSegment* piece : pieces)
            if (HasFreeEnd(piece, *m_profile)) strays.push_back(piece);
        if (strays.empty()) continue;
        for (QVProfileSegment* piece : strays) retire(piece);
        i = -1;
    }
}

void AAQVMillTurn::CopySegmentCurves() {
    if (!m_profile) return;
    for (int i = 0; i < m_profile->GetCount(); ++i) {
        QVProfileSegment* s = (*m_profile)[i];
        if (!s) continue;
        QVCurve previous(s->GetCurve());
        const QVCurve copy = previous.Copy();
        if (copy.IsNull()) continue;
        s->SetCurve(copy.GetTag());
        // The segment owns its curve: an orphan copy it held is released (a curve still attached
        // to a body is refused by the kernel and stays).
        if (!previous.IsNull() && previous.GetTag() != copy.GetTag()) DeleteCurveEntity(previous);
    }
}

namespace {

// The circle through three points, running from the first through the second to the third; 0 for
// points on one line.
int CircleThroughPoints(const QVPosition& p1, const QVPosition& p2, const QVPosition& p3, QVPosition& centre,
                        QVUnitVector& axis, double& radius) {
    const QVVector a = p2 - p1;
    const QVVector b = p3 - p1;
    const QVVector n = a * b;
    const double nn = n % n;
    if (nn < 1e-20) return 0;
    // The circumcentre: p1 + (|a|^2 (b x n) + |b|^2 (n x a)) / (2 |n|^2).
    const QVVector offset = (1.0 / (2.0 * nn)) * ((a % a) * (b * n) + (b % b) * (n * a));
    centre = p1 + offset;
    radius = centre.distance(p1);
    axis = normalise(n);
    return 1;
}

// The exact curve of a segment through its ends: the line of a straight one; the arc of the
// meridian circle of a torus or sphere, from the start through the segment's intermediate point to
// the end, when all three lie on that circle. The null curve for any other segment.
QVCurve ExactSegmentCurve(const QVProfileSegment* s, const QVFace& face) {
    const QVCurve curve(s->GetCurve());
    const QVPosition a = SegmentStart(s);
    const QVPosition b = SegmentEnd(s);
    if (a.distance(b) <= QV_RESABS) return QVCurve();
    const int kind = GetCurveKind(curve);
    // A B-curve that runs straight (a cone's or a plane's section on B-surfaces) becomes its line.
    if (kind == 0 || IsStraightSegment(s)) return TheModelOps().CreateLine(a, b);
    if (face.IsNull()) return QVCurve();
    // The meridian's point half-way between the ends: of the two, the one on the face.
    const QVPosition chordMiddle = interpolate(0.5, a, b);
    QVPosition meridianCentre;
    double meridianRadius = 0.0;
    const int type = SimplifiedSurfaceType(face);
    if (type == 3) {
        QVPosition centre;
        double major = 0.0;
        QVUnitVector torusAxis;
        if (!MILFace(face.GetTag()).GetTorusParams(centre, major, meridianRadius, torusAxis).IsOk()) return QVCurve();
        const QVVector d = chordMiddle - centre;
        const QVUnitVector u = normalise(d - (d % QVVector(torusAxis)) * QVVector(torusAxis));
        meridianCentre = centre + major * QVVector(u);
    } else if (type == 2) {
        if (!MILFace(face.GetTag()).GetSphereParams(meridianCentre, meridianRadius).IsOk()) return QVCurve();
    } else {
        return QVCurve();
    }
    for (const QVPosition* p : {&a, &b})
        if (std::fabs(p->distance(meridianCentre) - meridianRadius) > 1e-6) return QVCurve();
    const QVUnitVector toMiddle = normalise(chordMiddle - meridianCentre);
    if (toMiddle.len() < 0.5) return QVCurve();
    QVPosition m = meridianCentre + meridianRadius * QVVector(toMiddle);
    if (IsPointOnFace(face, m, 0) != 1) {
        m = meridianCentre - meridianRadius * QVVector(toMiddle);
        if (IsPointOnFace(face, m, 0) != 1) return QVCurve();
    }
    QVPosition centre;
    QVUnitVector axis;
    double radius = 0.0;
    if (!CircleThroughPoints(a, m, b, centre, axis, radius)) return QVCurve();
    if (centre.distance(meridianCentre) > 1e-6) return QVCurve();
    // The arc lies in the profile plane exactly: its centre is put into the plane through the axis
    // and its ends, and it turns about that plane's normal.
    const QVPosition off = a.distance(TurnAxisFoot(a)) > b.distance(TurnAxisFoot(b)) ? a : b;
    const QVUnitVector planeNormal =
        normalise(QVVector(AAQVMillTurn::AxisDirection()) * QVVector(off - TurnAxisFoot(off)));
    if (planeNormal.len() < 0.5) return QVCurve();
    const QVUnitVector turn = QVVector(planeNormal) % QVVector(axis) < 0.0 ? -planeNormal : planeNormal;
    // The centre on the bisector of the chord nearest the meridian's centre, so that the arc passes
    // through both ends exactly (the kernel checks its edges' vertices against their curves).
    const QVPosition middle = interpolate(0.5, a, b);
    const QVUnitVector across = normalise(QVVector(planeNormal) * QVVector(b - a));
    if (across.len() < 0.5) return QVCurve();
    const QVPosition exactCentre = middle + ((meridianCentre - middle) % QVVector(across)) * QVVector(across);
    return TheModelOps().CreateCircle(exactCentre, turn, exactCentre.distance(a));
}

}  // namespace

void AAQVMillTurn::StraightenLineSegments() {
    if (!m_profile) return;
    for (int i = 0; i < m_profile->GetCount(); ++i) {
        QVProfileSegment* s = (*m_profile)[i];
        if (!s) continue;
        int face = 0;
        m_segmentFaces.Lookup(s, face);
        QVCurve exact = ExactSegmentCurve(s, QVFace(face));
        if (exact.IsNull()) continue;
        QVCurve previous(s->GetCurve());
        s->SetCurve(exact.GetTag());
        DeleteCurveEntity(previous);
    }
}

void AAQVMillTurn::MatchResultFacesToSegments() {
    if (!m_profile) return;
    QVTagList faces;
    m_resultBody.GetAllFaces(faces);
    const int n = m_profile->GetCount();
    delete[] m_segmentUsed;
    m_segmentUsed = new int[n > 0 ? n : 1]();
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVFace R(faces[i]);
        QVProfileSegment* S = FindSegmentOfFace(R);
        if (!S) continue;
        int M = 0;
        if (!m_segmentFaces.Lookup(S, M) && !(m_includeNeighbourFaces && m_extraSegmentFaces.Lookup(S, M))) continue;
        m_resultFaceToModelFace[R.GetTag()] = M;
        m_modelFaceSegment[M] = S;
    }
    for (int j = 0; j < n; ++j) {
        if (m_segmentUsed[j]) continue;
        QVProfileSegment* s = (*m_profile)[j];
        int face = 0;
        if (s && m_segmentFaces.Lookup(s, face) && face != 0) m_unmatchedSegmentFaces[s] = face;
    }
    delete[] m_segmentUsed;
    m_segmentUsed = nullptr;
}

void AAQVMillTurn::CollectInwardRegionFaces(const AQVList<int>& faces, AQVList<int>& out) const {
    AQVList<int> T;
    for (int i = 0; i < faces.GetCount(); ++i)
        if (m_faces.Find(faces[i])) T.Append(faces[i]);
    AddInwardFaces(T, out);
}

void AAQVMillTurn::AddInwardFaces(const AQVList<int>& faces, AQVList<int>& out) const {
    for (int i = 0; i < faces.GetCount(); ++i)
        if (GetFaceSideAboutAxis(QVFace(faces[i]), s_axisPoint, s_axisDirection) == 2) out.Append(faces[i]);
}

QVProfileSegment* AAQVMillTurn::FindSegmentOfFace(const QVFace& face) {
    if (!m_profile) return nullptr;
    QVTagList edges;
    GetFaceEdges(face, edges);
    QVProfileSegment* result = nullptr;
    for (int i = 0; i < m_profile->GetCount() && !result; ++i) {
        if (m_segmentUsed && m_segmentUsed[i]) continue;
        QVProfileSegment* T = (*m_profile)[i];
        if (!T) continue;
        if (!m_segmentFaces.Contains(T) && !(m_includeNeighbourFaces && m_extraSegmentFaces.Contains(T))) continue;
        const QVPosition S = SegmentStart(T);
        const QVPosition E = SegmentEnd(T);
        const QVCurve curve(T->GetCurve());
        QVInterval I;
        if (!GetCurveInterval(curve, I, &S, &E)) continue;
        for (int k = 0; k < edges.GetCount(); ++k) {
            QVPosition A;
            QVPosition B;
            GetEdgeEndPoints(QVEdge(edges[k]), &A, &B);
            if (POSEQ(A, B, 1e-8)) continue;
            QVInterval ia;
            QVInterval ib;
            if (!GetCurveInterval(curve, ia, &S, &A) || !GetCurveInterval(curve, ib, &S, &B)) continue;
            const int aInside = (ia.low() > I.low() - QV_RESABS && ia.high() < I.high() + QV_RESABS) || A == S;
            const int bInside = (ib.low() > I.low() - QV_RESABS && ib.high() < I.high() + QV_RESABS) || B == S;
            if (aInside && bInside) {
                result = T;
                if (m_segmentUsed) m_segmentUsed[i] = 1;
                break;
            }
        }
    }
    if (!result) result = FindSegmentOnFace(face);
    return result;
}

// A face of revolution whose edges are all whole circles (a full turn leaves no edge along the
// profile) is matched to the first unclaimed segment that lies on it: its ends and its curve middle.
// The three points must lie in the face's box as well: the nearest point on such a face, bounded by
// circles alone, may be answered on its surface beyond the circles, and two stretches of one radius
// (a journal at each end, a shoulder repeated further along) would then both claim the first one's
// segment, leaving the other's face unmatched.
QVProfileSegment* AAQVMillTurn::FindSegmentOnFace(const QVFace& face) {
    const QVBox box = face.GetBox();
    for (int i = 0; i < m_profile->GetCount(); ++i) {
        if (m_segmentUsed && m_segmentUsed[i]) continue;
        QVProfileSegment* T = (*m_profile)[i];
        if (!T) continue;
        if (!m_segmentFaces.Contains(T) && !(m_includeNeighbourFaces && m_extraSegmentFaces.Contains(T))) continue;
        if (!(box >> SegmentStart(T)) || !(box >> SegmentEnd(T)) || !(box >> SegmentCurveMiddle(T))) continue;
        if (IsPointOnFace(face, SegmentCurveMiddle(T), 0) != 1) continue;
        if (IsPointOnFace(face, SegmentStart(T), 0) != 1 || IsPointOnFace(face, SegmentEnd(T), 0) != 1) continue;
        if (m_segmentUsed) m_segmentUsed[i] = 1;
        return T;
    }
    return nullptr;
}

void AAQVMillTurn::CollectUnmappedFaces() {
    if (!m_profile || m_resultBody.IsNull()) return;
    for (int i = 0; i < m_profile->GetCount(); ++i) {
        QVProfileSegment* T = (*m_profile)[i];
        if (!T) continue;
        if (m_segmentFaces.Contains(T) || m_auxSegmentFaces.Contains(T)) continue;
        if (m_includeNeighbourFaces && m_extraSegmentFaces.Contains(T)) continue;
        const QVCurve curve(T->GetCurve());
        const QVPosition S = SegmentStart(T);
        const QVPosition E = SegmentEnd(T);
        QVInterval I;
        if (!GetCurveInterval(curve, I, &S, &E)) continue;
        const QVPosition M = EvalCurveAt(curve, 0.5 * (I.low() + I.high()));
        QVPosition nearest;
        QVFace face;
        m_resultBody.GetNearestFace(nearest, M, face);
        if (!face.IsNull() && IsPointOnFace(face, M, 0) == 1) m_newResultFaces.AddUnique(face.GetTag());
    }
    // A gap that the sheet closed itself (two free ends of the profile joined by the sheet's own
    // edge, as across a bore broken by a socket) has no segment; its face stands for no model face
    // either.
    QVTagList faces;
    m_resultBody.GetAllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i)
        if (!m_resultFaceToModelFace.Contains(faces[i])) m_newResultFaces.AddUnique(faces[i]);
}
