// The profile sheet of a single swept face that runs between two neighbours on one surface: the
// face across an edge through a given point, bounded by two co-edges, gives a closed two-segment
// profile that the profile builder turns into a planar sheet.
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "SweepFeature/SweepSectionSupport.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/builder/ProfileBuilder.h"

using namespace sweep_section;

namespace {

// A kernel copy of the co-edge's curve running the way the co-edge runs (the caller's).
QVCurve CopyCurveAlongCoEdge(const QVCoEdge& coedge) {
    const QVCurve curve = GetCurveOfEdge(coedge.GetEdge());
    QVCurve copy = curve.Copy();
    if (copy.IsNull()) return copy;
    double t = 0.0;
    QVPosition at;
    QVUnitVector tangent;
    if (!copy.GetParam(GetCoEdgeStartPos(coedge), t).IsOk() || !copy.EvalAtParam(t, at, tangent).IsOk())
        return copy;
    if (static_cast<const QVVector&>(tangent) % static_cast<const QVVector&>(coedge.GetStartTangent()) >= 0.0)
        return copy;
    QVCurve reversed = copy.GetReversed();
    DeleteCurveEntity(copy);
    return reversed;
}

}  // namespace

int WQCSweepRecognizer::CollectSameSurfaceNeighbourPair(const QVFace& face, AQVList<int>& out) {
    const QVTagList coedges = OuterCoEdges(face.GetTag());
    for (int i = 0; i < coedges.num_entry(); ++i)
        for (int k = 0; k < coedges.num_entry(); ++k) {
            if (k == i) continue;
            const QVFace a = QVCoEdge(coedges[i]).GetAdjacentFace();
            const QVFace b = QVCoEdge(coedges[k]).GetAdjacentFace();
            if (a.IsNull() || b.IsNull()) continue;
            if (a.GetTag() == b.GetTag() || AreFacesOnSameSurface(a, b)) {
                out.Append(a.GetTag());
                out.Append(b.GetTag());
                return 1;
            }
        }
    return 0;
}

int WQCSweepRecognizer::FindProfileCoEdges(const QVFace& face, const QVPosition& point, QVCoEdge& first,
                                           QVCoEdge& second) {
    AQVList<int> pair;
    if (!CollectSameSurfaceNeighbourPair(face, pair)) return 0;
    const QVTagList coedges = OuterCoEdges(face.GetTag());
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge c(coedges[i]);
        QVPosition closest;
        if (!GetClosestPointOnEdge(c.GetEdge(), point, closest, nullptr) || !(closest == point)) continue;
        const QVCoEdge partner = GetPartnerCoEdge(c);
        const int across = partner.GetFace().GetTag();
        if (partner.IsNull() || pair.Find(across)) continue;
        first = partner;
        second = partner.GetNext();
        break;
    }
    return 1;
}

int WQCSweepRecognizer::GetSingleFaceProfileBody(const QVFace& face, const QVPosition& point, const QVVector& normal,
                                                 QVBody& body) {
    QVCoEdge first, second;
    if (!FindProfileCoEdges(face, point, first, second) || first.IsNull() || second.IsNull()) return 0;
    const QVPosition start = GetCoEdgeStartPos(first);
    const QVPosition end = GetCoEdgeEndPos(first);
    QVCurve firstCurve = CopyCurveAlongCoEdge(first);
    QVCurve secondCurve = CopyCurveAlongCoEdge(second);
    QVCurve secondReversed = secondCurve.IsNull() ? QVCurve() : secondCurve.GetReversed();
    AQVList<QVProfileSegment*> segments;
    if (!firstCurve.IsNull() && !secondReversed.IsNull()) {
        const int a = firstCurve.GetTag();
        const int b = secondReversed.GetTag();
        segments.Append(new QVProfileSegment(a, start.get_coords(), end.get_coords(), 0));
        segments.Append(new QVProfileSegment(b, end.get_coords(), start.get_coords(), 0));
        ProfileBuilder builder;
        builder.OrientClosedProfile(&segments, normalise(normal), &builder, 0, 0, 0.0, 0.0);
        // The builder deletes its own sheet; the caller receives a copy.
        body = builder.GetBody();
    }
    DeleteQVProfile(segments);
    for (QVCurve* curve : {&firstCurve, &secondCurve, &secondReversed})
        if (!curve->IsNull()) DeleteCurveEntity(*curve);
    return 1;
}
