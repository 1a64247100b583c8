/*
 * Works out which wall face stands at each edge of a pocket's boundary and stores the result on
 * the feature as an edge-to-face map. Without a sheet body the boundary coedges give the answer
 * directly, and the keys are model edges. With a sheet the keys are the edges of its first face,
 * each matched by geometry against the boundary segments in their stored order, where the first
 * hit wins. The planar variant matches along the sheet's normal, so the sheet may lie at another
 * height than the boundary, and falls back to looser passes when too few edges match.
 */
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/MILCurve.h"
#include "MIL/para/MDL/QVHandleUtil.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "geometry/QVTolerance.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/QVMcPocketFeature.h"

#include <optional>

namespace {

const QVProfileSegment* SegmentOf(void* value) {
    return static_cast<const QVProfileSegment*>(value);
}

// The map read straight off the boundary coedges: edge -> the coedge's face, in segment order.
void ReadCoEdges(const McPocketBoundarySegments& segments, AQVOrderedMap<int, int>& map) {
    auto pos = segments.GetStartPosition();
    while (pos) {
        int coedge = 0;
        void* value = nullptr;
        segments.GetNextAssoc(pos, coedge, value);
        const QVCoEdge c(coedge);
        // When both coedges of an edge are in the boundary they share one key, and the face of the
        // later one stays.
        map.SetAt(c.GetEdge().GetTag(), c.GetFace().GetTag());
    }
}

// The edges of the sheet's first face and its plane normal.
void SheetEdges(const QVBody& sheet, QVTagList& edges, QVUnitVector& normal) {
    const QVFace face = sheet.GetFirstFace();
    GetFaceEdges(face, edges);
    normal = face.GetPlaneNormal();
}

int IsParallelTo(const QVVector& v, const QVUnitVector& n, double tolerance) {
    // A zero-length vector has no direction and is refused, so callers that want to accept
    // coinciding points must test for them separately.
    return v.len() > 0.0 && parallel(v, n, tolerance) != 0 ? 1 : 0;
}

QVVector Between(const QVPosition& a, const QVPosition& b) {
    return QVVector(a.x() - b.x(), a.y() - b.y(), a.z() - b.z());
}

// The face of the first boundary coedge whose segment has a curve and which `hits` accepts
// (called with the coedge and its segment); none when no coedge does.
template <class Hits> std::optional<int> FirstHitFace(const McPocketBoundarySegments& segments, Hits hits) {
    auto pos = segments.GetStartPosition();
    while (pos) {
        int coedge = 0;
        void* value = nullptr;
        segments.GetNextAssoc(pos, coedge, value);
        const QVProfileSegment* segment = SegmentOf(value);
        // The tests passed in build a curve from the segment, so segments without one never reach
        // them.
        if (!segment || segment->GetCurve() == 0)
            continue;
        const QVCoEdge c(coedge);
        if (hits(c, segment))
            return c.GetFace().GetTag();
    }
    // An empty result, rather than tag 0, lets Record tell a miss from a hit.
    return std::nullopt;
}

// Maps `edge` to the face found for it (0 when none was), and lists it as matched when one was.
void Record(int edge, const std::optional<int>& face, AQVOrderedMap<int, int>& map, QVTagList* matched) {
    // The edge gets its entry even on a miss, so each edge tried has a key. A later pass can
    // replace the 0, because a missed edge is not listed as matched.
    map.SetAt(edge, face.value_or(0));
    if (face && matched)
        AddUniqueTag(*matched, edge);
}

} // namespace

void McPocketRecognitionContext::BuildEdgeFaceMap(QVMcPocketFeature* feature,
                                                  const McPocketBoundarySegments& segments) const {
    if (!feature)
        return;
    AQVOrderedMap<int, int> map;
    const int sheetTag = feature->GetBodyTagRef();
    if (sheetTag == 0) {
        ReadCoEdges(segments, map);
    } else {
        QVTagList edges;
        QVUnitVector normal;
        SheetEdges(QVBody(sheetTag), edges, normal);
        for (int i = 0; i < edges.num_entry(); ++i) {
            const QVPosition m = QVEdge(edges[i]).GetMidPos();
            const std::optional<int> face =
                FirstHitFace(segments, [&](const QVCoEdge& c, const QVProfileSegment* segment) {
                    // The edge's middle must lie on the coedge's face, or on the segment's curve
                    // between the segment's ends. The curve test alone would also accept points
                    // beyond those ends.
                    return c.GetFace().IsPointOnFace(m, 0).GetValue() == 1 ||
                           (MILCurve(segment->GetCurve()).IsPointOnCurve(m).GetValue() == 1 &&
                            IsPositionOnSegment(segment, m));
                });
            Record(edges[i], face, map, nullptr);
        }
    }
    feature->SetEdgeFaceMap(map);
}

void McPocketRecognitionContext::BuildPlanarEdgeFaceMap(QVMcPocketFeature* feature,
                                                        const McPocketBoundarySegments& segments) const {
    if (!feature)
        return;
    AQVOrderedMap<int, int> map;
    const int sheetTag = feature->GetBodyTagRef();
    if (sheetTag == 0)
        ReadCoEdges(segments, map);
    else
        MatchSheetEdgesAlongNormal(QVBody(sheetTag), segments, map);
    // The map is handed over only after all passes, because they write into the same local map and
    // may replace its entries.
    feature->SetEdgeFaceMap(map);
}

// Runs up to three passes over the sheet's edges. The first wants the middles of sheet edge and
// coedge to lie one above the other along the normal, which fails when the two are split
// differently; the later passes use closest points instead of middles.
void McPocketRecognitionContext::MatchSheetEdgesAlongNormal(const QVBody& sheet,
                                                            const McPocketBoundarySegments& segments,
                                                            AQVOrderedMap<int, int>& map) const {
    if (sheet.IsNull())
        return;
    QVTagList edges;
    QVUnitVector normal;
    SheetEdges(sheet, edges, normal);
    QVTagList matched;
    for (int i = 0; i < edges.num_entry(); ++i) {
        const QVPosition m = QVEdge(edges[i]).GetMidPos();
        const std::optional<int> face =
            FirstHitFace(segments, [&](const QVCoEdge& c, const QVProfileSegment*) {
                return IsParallelTo(Between(m, c.GetMidPos()), normal, QV_RESABS) != 0;
            });
        Record(edges[i], face, map, &matched);
    }
    const int n = edges.num_entry();
    // One unmatched edge is tolerated and keeps face 0. With six edges the next pass runs at four
    // matches or fewer but not at five; with a single edge it never runs.
    if (matched.num_entry() < n - 1)
        MatchSheetEdgesToSegments(sheet, segments, matched, map);
    // The count is taken again, since the pass before may have added matches.
    if (matched.num_entry() < n - 1)
        MatchSheetEdgesToFaces(sheet, segments, matched, map);
}

void McPocketRecognitionContext::MatchSheetEdgesToSegments(const QVBody& sheet,
                                                           const McPocketBoundarySegments& segments,
                                                           QVTagList& matched,
                                                           AQVOrderedMap<int, int>& map) const {
    QVTagList edges;
    QVUnitVector normal;
    SheetEdges(sheet, edges, normal);
    for (int i = 0; i < edges.num_entry(); ++i) {
        // Edges settled by an earlier, stricter pass keep their face.
        if (FindTagInList(matched, edges[i]))
            continue;
        const QVCurve curve = QVEdge(edges[i]).GetCurve();
        if (curve.IsNull())
            continue;
        const std::optional<int> face = FirstHitFace(segments, [&](const QVCoEdge& c,
                                                                   const QVProfileSegment* segment) {
            const QVPosition w = c.GetMidPos();
            QVPosition q;
            // Here the coedge's middle is dropped onto the sheet edge's curve, so the sheet edge's
            // own middle no longer matters. The foot must lie along the normal, with a tolerance a
            // hundred times that of the first pass, and also within the segment.
            GetClosestPointOnCurve(curve, w, q, nullptr);
            return IsParallelTo(Between(w, q), normal, 100.0 * QV_RESABS) && IsPositionOnSegment(segment, q);
        });
        Record(edges[i], face, map, &matched);
    }
}

void McPocketRecognitionContext::MatchSheetEdgesToFaces(const QVBody& sheet,
                                                        const McPocketBoundarySegments& segments,
                                                        QVTagList& matched,
                                                        AQVOrderedMap<int, int>& map) const {
    QVTagList edges;
    QVUnitVector normal;
    SheetEdges(sheet, edges, normal);
    for (int i = 0; i < edges.num_entry(); ++i) {
        if (FindTagInList(matched, edges[i]))
            continue;
        const QVPosition m = QVEdge(edges[i]).GetMidPos();
        const std::optional<int> face =
            FirstHitFace(segments, [&](const QVCoEdge& c, const QVProfileSegment* segment) {
                QVPosition q;
                // The search is now turned round: the sheet edge's middle is dropped onto the
                // segment's curve, so a sheet edge covering only part of a segment can match.
                GetClosestPointOnCurve(MILCurve(segment->GetCurve()), m, q, nullptr);
                if (IsParallelTo(Between(m, q), normal, 100.0 * QV_RESABS) && IsPositionOnSegment(segment, q))
                    return true;
                // Last resort: the wall face itself is asked, which needs no fitting segment. The
                // edge's middle must lie on the face or be offset from it along the normal.
                const QVPosition r = c.GetFace().GetClosestPointOn(m).GetValue();
                // POSEQ covers the middle lying exactly on the face, where the difference vector
                // has no length and IsParallelTo would refuse it.
                return POSEQ(m, r, QV_RESABS) || IsParallelTo(Between(m, r), normal, 100.0 * QV_RESABS);
            });
        Record(edges[i], face, map, &matched);
    }
}

// Turns the segment's two end positions into parameters on its curve. On failure it returns 0 and
// leaves the interval as the caller passed it.
int McPocketRecognitionContext::GetSegmentParamInterval(const QVProfileSegment* segment,
                                                        QVInterval& interval) const {
    if (!segment)
        return 0;
    const QVCurve curve(segment->GetCurve());
    double s[3];
    double e[3];
    segment->GetStartPos(s);
    segment->GetEndPos(e);
    double ts = 0.0;
    double te = 0.0;
    if (!GetCurveParamAt(curve, QVPosition(s), &ts) || !GetCurveParamAt(curve, QVPosition(e), &te))
        return 0;
    interval = QVInterval(ts, te);
    return 1;
}

int McPocketRecognitionContext::IsPositionOnSegment(const QVProfileSegment* segment,
                                                    const QVPosition& position) const {
    QVInterval interval;
    if (!GetSegmentParamInterval(segment, interval))
        return 0;
    double t = 0.0;
    if (!GetCurveParamAt(QVCurve(segment->GetCurve()), position, &t))
        return 0;
    // The tolerance is added to the parameter at both ends, so a position right at a segment end
    // still counts.
    return interval.low() - QV_RESABS < t && t < interval.high() + QV_RESABS ? 1 : 0;
}
