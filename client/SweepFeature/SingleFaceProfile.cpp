// The profile sheet of a single swept face that runs between two neighbours on one surface: the
// loop of the face across an edge through a given point gives a closed profile that the profile
// builder turns into a planar sheet.
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVModelOps.h"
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

// The co-edges of the loop from `from` up to the one before `to`, in loop order; empty when the loop
// does not come round to `to`.
std::vector<QVCoEdge> LoopCoEdgesBetween(const QVCoEdge& from, const QVCoEdge& to) {
    std::vector<QVCoEdge> out;
    // The loop is finite; the bound guards against one that never returns to `to`.
    for (QVCoEdge c = from; !c.IsNull() && out.size() < 10000; c = c.GetNext()) {
        if (c.GetTag() == to.GetTag()) return out;
        out.push_back(c);
    }
    return {};
}

// 1 when the co-edges are straight and lie along the one line from the first one's start to the
// last one's end.
int AlongOneLine(const std::vector<QVCoEdge>& coedges) {
    if (coedges.empty()) return 0;
    const QVPosition a = GetCoEdgeStartPos(coedges.front()), b = GetCoEdgeEndPos(coedges.back());
    const double length = a.distance(b);
    if (length < QV_RESABS) return 0;
    const QVVector along = (b - a) / length;
    for (const QVCoEdge& c : coedges) {
        if (c.GetSimpleCurveKind(nullptr, nullptr) != 0) return 0;
        for (const QVPosition& p : {GetCoEdgeStartPos(c), GetCoEdgeEndPos(c)}) {
            const QVVector off = p - a;
            if ((off - along * (off % along)).len() > QV_RESABS) return 0;
        }
    }
    return 1;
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
    // The rest of the loop closes the profile from the first co-edge's end back to its start. It is
    // one co-edge, or a straight side in pieces (the store joins the pieces of a line, not those of
    // a B-curve copy of it): one line over the whole side. Either curve runs against the closing
    // segment, as the profile builder takes it.
    const std::vector<QVCoEdge> rest = LoopCoEdgesBetween(second, first);
    QVCurve secondCurve, secondReversed;
    if (rest.size() > 1 && AlongOneLine(rest)) {
        secondReversed = TheModelOps().CreateLine(start, end);
    } else {
        secondCurve = CopyCurveAlongCoEdge(second);
        if (!secondCurve.IsNull()) secondReversed = secondCurve.GetReversed();
    }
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
