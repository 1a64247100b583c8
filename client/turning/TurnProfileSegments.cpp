// Profile segments of turned features in model coordinates: made from profile edges and curves,
// oriented along the turning axis, filed by location, sorted, chained and joined.
#include <cmath>

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVTolerance.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/TqvEdgeElement.h"
#include "millturn/grooves/TqvTurnedProfile.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/CMfgTurnFeatureMapper.h"
#include "turning/TurnSegmentEnds.h"

namespace {

using turnseg::StartOf;
using turnseg::EndOf;

QVPosition MidChord(const QVProfileSegment* segment) {
    const QVPosition a = StartOf(segment), b = EndOf(segment);
    return QVPosition((a.x() + b.x()) / 2, (a.y() + b.y()) / 2, (a.z() + b.z()) / 2);
}

}  // namespace

double CMfgTurnFeatureMapper::AxialCoordinate(const QVPosition& point) const {
    const QVPosition origin(axisPoint);
    const QVVector d(axisDirection);
    return (point.x() - origin.x()) * d.x() + (point.y() - origin.y()) * d.y() + (point.z() - origin.z()) * d.z();
}

void CMfgTurnFeatureMapper::OrientSegmentAlongAxis(QVProfileSegment* segment) const {
    if (!segment) return;
    if (AxialCoordinate(StartOf(segment)) < AxialCoordinate(EndOf(segment)) - QV_RESABS)
        segment->ReverseProfileCurve(0);
}

int CMfgTurnFeatureMapper::ArePointsEqual(const QVPosition& a, const QVPosition& b) {
    return std::fabs(a.x() - b.x()) < QV_RESABS && std::fabs(a.y() - b.y()) < QV_RESABS &&
                   std::fabs(a.z() - b.z()) < QV_RESABS
               ? 1
               : 0;
}

QVProfileSegment* CMfgTurnFeatureMapper::MakeSegmentFromCurve(int curveTag, QVPosition& start, QVPosition& end,
                                                              const QVTransf& transform) {
    if (curveTag == 0) return nullptr;
    QVCurve copy = QVCurve(curveTag).Copy();
    if (copy.IsNull()) return nullptr;
    QVInterval range;
    QVBody wire;
    if (!GetCurveInterval(copy, range, &start, &end) || !MakeCurveWireBody(copy, range, wire)) {
        DeleteCurveEntity(copy);
        return nullptr;
    }
    QVProfileSegment* segment = nullptr;
    QVTagList edges;
    if (wire.MILBody::Transform(transform).IsOk() && wire.GetAllEdges(edges) && edges.GetCount() == 1) {
        const QVEdge edge(edges[0]);
        QVCurve curve(edge.GetEdgeCurve());
        QVCurve reversed;
        if (GetEdgeCurveOrientation(edge) == 0 && GetEdgeCurveKind(edge) != 0) {
            reversed = curve.GetReversed();
            if (!reversed.IsNull()) {
                curve = reversed;
                std::swap(start, end);
            }
        }
        start *= transform;
        end *= transform;
        const double s[3] = {start.x(), start.y(), start.z()}, e[3] = {end.x(), end.y(), end.z()};
        if (!curve.IsNull()) segment = new QVProfileSegment(curve.GetTag(), s, e, 0);
        if (!reversed.IsNull()) DeleteCurveEntity(reversed);
    }
    wire.DeleteBody();
    DeleteCurveEntity(copy);
    return segment;
}

QVProfileSegment* CMfgTurnFeatureMapper::MakeSegmentFromEdge(const TqvEdge& handle, const QVTransf& transform) {
    AaqvEdge* profileEdge = nullptr;
    handle.GetEntity(profileEdge);
    if (!profileEdge) return nullptr;
    const QVCoEdge coedge = profileEdge->GetCoEdge();
    if (coedge.IsNull()) return nullptr;
    const MILResult<QVPosition> s = coedge.MILCoEdge::GetStartPos(), e = coedge.MILCoEdge::GetEndPos();
    const QVEdge edge = coedge.GetEdge();
    if (edge.IsNull() || !s.IsOk() || !e.IsOk()) return nullptr;
    QVCurve copy = QVCurve(edge.GetEdgeCurve()).Copy();
    if (copy.IsNull()) return nullptr;
    // The copy runs the coedge's way: reversed when its tangent at the coedge's start points back.
    QVUnitVector along;
    double t = 0.0;
    const MILResult<QVUnitVector> tangent = coedge.MILCoEdge::GetStartTangent();
    if (tangent.IsOk() && GetCurveParamAt(copy, s.Value(), &t)) EvalCurveAt(copy, t, &along);
    if (tangent.IsOk() && (along % tangent.Value()) < 0.0) {
        QVCurve reversed = copy.GetReversed();
        if (!reversed.IsNull()) {
            DeleteCurveEntity(copy);
            copy = reversed;
        }
    }
    QVPosition start = s.Value(), end = e.Value();
    QVProfileSegment* segment = MakeSegmentFromCurve(copy.GetTag(), start, end, transform);
    DeleteCurveEntity(copy);
    return segment;
}

void CMfgTurnFeatureMapper::MapProfileSegments(const TqvFeature* feature, AQVList<QVProfileSegment*>& segments) {
    if (!feature || !feature->GetFeature() || feature->GetEdgeCount() == 0) return;
    const QVTransf transform = feature->GetFeature()->GetPlacement();
    for (int i = 0; i < feature->GetEdgeCount(); ++i) {
        TqvEdge edge;
        feature->GetEdge(edge, i);
        QVProfileSegment* segment = MakeSegmentFromEdge(edge, transform);
        if (!segment) continue;
        segments.Append(segment);
        OrientSegmentAlongAxis(segment);
        AaqvEdge* profileEdge = nullptr;
        edge.GetEntity(profileEdge);
        SetSegmentConvexity(segment, profileEdge ? profileEdge->GetModelFace().GetTag() : 0);
        MapEdgeFacesToSegment(edge, segment);
    }
}

void CMfgTurnFeatureMapper::CollectEdgeSegments(const TqvFeature* feature, int first, int last,
                                                const QVTransf& transform, AQVList<int>& faces,
                                                AQVList<QVProfileSegment*>& segments) const {
    for (int i = first; i <= last; ++i) {
        TqvEdge edge;
        feature->GetEdge(edge, i);
        AaqvEdge* profileEdge = nullptr;
        edge.GetEntity(profileEdge);
        const int face = profileEdge ? profileEdge->GetModelFace().GetTag() : 0;
        if (face) faces.AddUnique(face);
        QVProfileSegment* segment = MakeSegmentFromEdge(edge, transform);
        if (!segment) continue;
        OrientSegmentAlongAxis(segment);
        SetSegmentConvexity(segment, face);
        segments.Append(segment);
    }
}

void CMfgTurnFeatureMapper::MapEdgeFacesToSegment(const TqvEdge& edge, QVProfileSegment* segment) {
    AaqvEdge* profileEdge = nullptr;
    edge.GetEntity(profileEdge);
    if (!segment || !profileEdge) return;
    AQVList<TqvEdgeElement*> elements;
    profileEdge->GetElements(elements);
    for (int i = 0; i < elements.GetCount(); ++i)
        if (elements[i] && !elements[i]->secondFace.IsNull())
            elementFaceSegments.SetAt(elements[i]->secondFace.GetTag(), segment);
}

int CMfgTurnFeatureMapper::SortSegmentsAlongAxis(AQVList<QVProfileSegment*>& segments) const {
    const int n = segments.GetCount();
    for (int i = 0; i < n; ++i) {
        if (!segments[i]) continue;
        double best = AxialCoordinate(MidChord(segments[i]));
        int at = -1;
        for (int j = i + 1; j < n; ++j) {
            if (!segments[j]) continue;
            const double c = AxialCoordinate(MidChord(segments[j]));
            if (best < c - QV_RESABS) {
                best = c;
                at = j;
            }
        }
        if (at >= 0) std::swap(segments[i], segments[at]);
    }
    return n;
}

void CMfgTurnFeatureMapper::ChainSegments(AQVList<QVProfileSegment*>& segments) const {
    const int n = segments.GetCount();
    if (n == 1) {
        OrientSegmentAlongAxis(segments[0]);
        return;
    }
    for (int i = 0; i + 1 < n; ++i) {
        QVProfileSegment* s = segments[i];
        QVProfileSegment* t = segments[i + 1];
        if (!s || !t) continue;
        const QVPosition ss = StartOf(s), se = EndOf(s), ts = StartOf(t), te = EndOf(t);
        if (ArePointsEqual(se, ts)) continue;
        if (ArePointsEqual(ss, ts)) s->ReverseProfileCurve(0);
        if (ArePointsEqual(se, te)) t->ReverseProfileCurve(0);
        if (ArePointsEqual(te, ss)) {
            s->ReverseProfileCurve(0);
            t->ReverseProfileCurve(0);
        }
    }
}

void CMfgTurnFeatureMapper::JoinSegmentsWithLines(AQVList<QVProfileSegment*>& segments) const {
    const int n = segments.GetCount();
    AQVList<QVProfileSegment*> joined;
    QVModelOps ops;
    for (int i = 0; i + 1 < n; ++i) {
        QVProfileSegment* s = segments[i];
        QVProfileSegment* t = segments[i + 1];
        if (!s || !t) continue;
        joined.Append(s);
        const QVPosition from = EndOf(s), to = StartOf(t);
        if (!ArePointsEqual(from, to)) {
            QVCurve line = ops.CreateLine(from, to);
            if (!line.IsNull()) {
                const double a[3] = {from.x(), from.y(), from.z()}, b[3] = {to.x(), to.y(), to.z()};
                joined.Append(new QVProfileSegment(line.GetTag(), a, b, 0));
                DeleteCurveEntity(line);
            }
        }
        if (i == n - 2) joined.Append(t);
    }
    if (joined.GetCount() > n) segments = joined;
}
