// Chain extent measurement: how far the walls of a wall chain reach along a direction, the
// positions and coedges at the two ends, the opposite-face search that bounds a chain standing on a
// reprocessed face, and the trimming of convex round end faces from a chain.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketPartBox.h"
#include "pockets/model/McPocketRunCache.h"
#include "profiles/QVFaceUtil.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

double ExtentDistance(const QVPosition& a, const QVPosition& b) {
    const QVVector d = a - b;
    return std::sqrt(d % d);
}

int ExtentSame(const QVPosition& a, const QVPosition& b) {
    return ExtentDistance(a, b) <= QV_RESABS ? 1 : 0;
}

int ExtentCode(const QVCoEdge& c) {
    return c.IsNull() ? 8 : McPocketRunCache::GetEdgeConvexity(c.GetEdge());
}

QVTagList ExtentOuterCoEdges(const QVFace& face) {
    QVTagList coedges;
    const QVLoop loop = face.GetOuterLoop();
    if (!loop.IsNull())
        loop.GetCoEdges(coedges);
    return coedges;
}

// The extreme point of the face's outer boundary along v; near ties go to the farther point along
// the second direction, then along the third.
QVPosition ExtentExtremePosition(const QVFace& face, const QVUnitVector& v) {
    QVPosition inner = McPocketRunCache::GetFaceInnerPoint(face);
    const QVUnitVector r = normalise(inner - QVPosition(0, 0, 0));
    const QVUnitVector second = normalise(v * r);
    const QVUnitVector third = normalise(v * second);
    const QVUnitVector keys[3] = {v, second, third};
    QVPosition best;
    int have = 0;
    const QVTagList coedges = ExtentOuterCoEdges(face);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge c(coedges[i]);
        const QVPosition samples[3] = {GetCoEdgeStartPos(c), c.GetMidPos(), GetCoEdgeEndPos(c)};
        for (const QVPosition& p : samples) {
            if (!have) {
                best = p;
                have = 1;
                continue;
            }
            for (const QVUnitVector& k : keys) {
                const double d = (p - best) % k;
                if (d > QV_RESABS) {
                    best = p;
                    break;
                }
                if (d < -QV_RESABS)
                    break;
            }
        }
    }
    return best;
}

int ExtentEdgeHolds(const QVEdge& edge, const QVPosition& position) {
    QVBox box = GetEdgeBox(edge);
    box.expand(QV_RESABS);
    if (box.empty())
        return 0;
    const QVPosition lo = box.low();
    const QVPosition hi = box.high();
    if (position.x() < lo.x() || position.x() > hi.x() || position.y() < lo.y() || position.y() > hi.y() ||
        position.z() < lo.z() || position.z() > hi.z())
        return 0;
    QVPosition closest;
    double t = 0.0;
    return GetClosestPointOnEdge(edge, position, closest, &t) && ExtentSame(closest, position) ? 1 : 0;
}

// The parameter of the position on the measuring line.
struct ExtentMeasuringLine {
    QVPosition origin;
    QVUnitVector along;
    double At(const QVPosition& p) const { return (p - origin) % along; }
    QVPosition Project(const QVPosition& p) const { return origin + along * At(p); }
};

} // namespace

double McBlindPocketRecognizer::MeasureChainExtent(const AQVList<int>& chain, const QVUnitVector& direction,
                                                 QVPosition& low, QVPosition& high, AQVList<int>& lowEnds,
                                                 AQVList<int>& highEnds) {
    low = QVPosition(0, 0, 0);
    high = QVPosition(0, 0, 0);
    lowEnds.RemoveAll();
    highEnds.RemoveAll();
    if (chain.GetCount() == 0 || (direction % direction) == 0.0)
        return 0.0;
    const QVBody body = m_body.IsNull() ? GetBodyOfFace(QVCoEdge(chain[0]).GetFace()) : m_body;
    QVBox box = body.IsNull() ? QVBox() : GetExtentBodyBox(body);
    if (box.empty())
        return 0.0;
    box.expand(ExtentDistance(box.high(), box.low()));
    ExtentMeasuringLine line;
    line.origin = box.low();
    line.along = direction;
    if (((line.origin + direction * ((box.high() - box.low()) % direction)) - line.origin) % direction < 0.0)
        line.along = -direction;

    const QVCoEdge first(chain[0]);
    const QVUnitVector n = first.GetFace().GetNormalAtPos(first.GetMidPos());
    const int sense = normalise(n * first.GetMidTangent()) % direction > 0.0 ? 1 : 0;
    const int clear = m_reprocessedFaces.GetCount() == 0 ? 1 : 0;

    const AQVList<int> faces = GetFacesOfCoEdges(chain);
    double reference = 0.0;
    for (int i = 0; i < faces.GetCount(); ++i)
        for (int j = i + 1; j < faces.GetCount(); ++j) {
            const QVTagList shared = McPocketRunCache::GetSharedEdges(QVFace(faces[i]), QVFace(faces[j]));
            for (int k = 0; k < shared.num_entry(); ++k) {
                const double length = QVCoEdge(shared[k]).GetLength();
                if (length > reference + QV_RESABS)
                    reference = length;
            }
        }

    double bestLow = DBL_MAX;
    double bestHigh = -DBL_MAX;
    double bound = DBL_MAX;
    QVPosition lowProjection(0, 0, 0);
    QVPosition highProjection(0, 0, 0);
    AQVList<int> measured;
    QVPosition e1;
    QVPosition e2;
    AQVList<int> h;
    AQVList<int> j;
    for (int i = 0; i < chain.GetCount(); ++i) {
        const QVCoEdge s(chain[i]);
        const QVFace f = s.GetFace();
        if (GetMcPocketFeatureFaceAttrib(f.GetTag()))
            continue;
        if (!measured.Find(f.GetTag())) {
            const QVUnitVector v = sense ? -direction : direction;
            e1 = ExtentExtremePosition(f, v);
            CollectExtremeCoEdges(f, direction, e1, h);
            if (h.GetCount() == 0)
                continue;
            e2 = ExtentExtremePosition(f, -v);
            CollectExtremeCoEdges(f, direction, e2, j);
            if (j.GetCount() == 0)
                continue;
        }
        const QVPosition q = line.Project(e1);
        const QVPosition p = line.Project(e2);
        const double span = ExtentDistance(p, q);
        if (span > 10.0 * reference + QV_RESABS)
            continue;
        if (!clear) {
            double distance = -DBL_MAX;
            if (!(bound > span)) {
                measured.AddUnique(f.GetTag());
                continue;
            }
            if (FindOppositeFaceDistance(q, p, chain, distance)) {
                if (distance < bound)
                    bound = distance;
                measured.AddUnique(f.GetTag());
                continue;
            }
        } else if (IsProbeBlockedAtCoEdge(q, p, s)) {
            low = QVPosition(0, 0, 0);
            high = QVPosition(0, 0, 0);
            lowEnds.RemoveAll();
            highEnds.RemoveAll();
            return 0.0;
        }
        // With the sense flag 0 the ends swap their roles.
        const QVPosition& highPoint = sense ? p : q;
        const QVPosition& lowPoint = sense ? q : p;
        const QVPosition& highExtreme = sense ? e2 : e1;
        const QVPosition& lowExtreme = sense ? e1 : e2;
        const AQVList<int>& highList = sense ? j : h;
        const AQVList<int>& lowList = sense ? h : j;
        const double tHigh = line.At(highPoint);
        const double tLow = line.At(lowPoint);
        if (tHigh > bestHigh && !ExtentSame(highPoint, highProjection)) {
            bestHigh = tHigh;
            highProjection = highPoint;
            high = highExtreme;
            highEnds = highList;
        } else if (tHigh == bestHigh || ExtentSame(highPoint, highProjection)) {
            highEnds.AddAllUnique(highList);
        }
        if (tLow < bestLow && !ExtentSame(lowPoint, lowProjection)) {
            bestLow = tLow;
            lowProjection = lowPoint;
            low = lowExtreme;
            lowEnds = lowList;
        } else if (tLow == bestLow || ExtentSame(lowPoint, lowProjection)) {
            lowEnds.AddAllUnique(lowList);
        }
        measured.AddUnique(f.GetTag());
    }
    double extent = ExtentDistance(line.Project(high), line.Project(low));
    if (extent <= QV_RESABS && bound < DBL_MAX)
        extent = MeasureBoundedEdgeRun(faces, bound, direction, low, high, lowEnds, highEnds, extent);
    return extent;
}

double McBlindPocketRecognizer::MeasureBoundedEdgeRun(const AQVList<int>& faces, double bound,
                                                      const QVUnitVector& direction, QVPosition& low,
                                                      QVPosition& high, AQVList<int>& lowEnds,
                                                      AQVList<int>& highEnds, double extent) {
    // A wall stopped by a blocking face at once: the first run of edges shared by two consecutive
    // chain faces that fits below the blocking distance gives the extent instead.
    for (int i = 0; i + 1 < faces.GetCount(); ++i) {
        const QVTagList shared = McPocketRunCache::GetSharedEdges(QVFace(faces[i]), QVFace(faces[i + 1]));
        if (shared.num_entry() == 0)
            continue;
        const double total = GetCoEdgeTagListLength(shared);
        if (total > bound - QV_RESABS)
            continue;
        extent = total;
        lowEnds.RemoveAll();
        highEnds.RemoveAll();
        if (extent > QV_RESABS) {
            const QVCoEdge o(shared[0]);
            const QVCoEdge p(shared[shared.num_entry() - 1]);
            if (o.GetMidTangent() % direction > QV_RESABS) {
                low = GetCoEdgeStartPos(o);
                high = GetCoEdgeEndPos(p);
            } else {
                low = GetCoEdgeStartPos(p);
                high = GetCoEdgeEndPos(o);
            }
            const QVCoEdge lowCoEdge = (o.GetMidTangent() % direction > QV_RESABS) ? o : p;
            const QVCoEdge highCoEdge = (o.GetMidTangent() % direction > QV_RESABS) ? p : o;
            CollectConvexEdgeCoEdgesAtVertex(GetEdgeVertexAt(lowCoEdge, low), lowEnds);
            CollectConvexEdgeCoEdgesAtVertex(GetEdgeVertexAt(highCoEdge, high), highEnds);
        }
        break;
    }
    return extent;
}

QVBox McBlindPocketRecognizer::GetExtentBodyBox(const QVBody& body) {
    if (!m_extentBodyBox.active)
        return McPocketPartBox::Of(body);
    if (m_extentBodyBox.body != body.GetTag()) {
        m_extentBodyBox.box = McPocketPartBox::Of(body);
        m_extentBodyBox.body = body.GetTag();
    }
    return m_extentBodyBox.box;
}

void McBlindPocketRecognizer::CollectExtremeCoEdges(const QVFace& face, const QVUnitVector&,
                                                    const QVPosition& position, AQVList<int>& out) {
    out.RemoveAll();
    McPocketRecognitionContext context;
    CflFeature* blend = nullptr;
    const int isBlend = context.GetFaceCflFeature(face.GetTag(), blend) && blend ? 1 : 0;
    free_pocket_recognition_context(&context);
    const QVTagList outer = ExtentOuterCoEdges(face);
    if (isBlend) {
        AQVList<int> candidates;
        if (blend->GetData())
            candidates = blend->GetData()->GetFourthIdList();
        if (candidates.GetCount() == 0) {
            // The blend's cross edges: its outer coedges that are no spring edges to its supports.
            CflFeatureData* data = blend->GetData();
            for (int i = 0; i < outer.num_entry(); ++i) {
                const QVCoEdge c(outer[i]);
                const int partner = GetPartnerCoEdge(c).GetTag();
                const int across = GetPartnerCoEdge(c).GetFace().GetTag();
                if (data && (data->GetSide1Edges().Find(c.GetTag()) || data->GetSide2Edges().Find(c.GetTag()) ||
                             data->GetSide1Edges().Find(partner) || data->GetSide2Edges().Find(partner) ||
                             data->GetSide1Faces().Find(across) || data->GetSide2Faces().Find(across)))
                    continue;
                candidates.Add(outer[i]);
            }
        }
        for (int i = 0; i < candidates.GetCount(); ++i)
            if (candidates[i] != 0 && ExtentEdgeHolds(QVCoEdge(candidates[i]).GetEdge(), position))
                out.AddUnique(candidates[i]);
        return;
    }
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVCoEdge c(outer[i]);
        const int code = ExtentCode(c);
        if (code != 0 && code != 2)
            continue;
        if (!ExtentEdgeHolds(c.GetEdge(), position))
            continue;
        QVCoEdge across;
        m_context.FindOppositeCoEdgeAcrossBlends(c, across, 1, 0, 0, 0);
        if (across.IsNull())
            continue;
        const int acrossCode = ExtentCode(across);
        if (acrossCode == 0 || acrossCode == 2)
            out.AddUnique(c.GetTag());
    }
}

int McBlindPocketRecognizer::FindOppositeFaceDistance(const QVPosition& first, const QVPosition& second,
                                                  const AQVList<int>& chain, double& distance) {
    distance = -DBL_MAX;
    if (m_reprocessedFaces.GetCount() == 0)
        return 0;
    const AQVList<int> chainFaces = GetFacesOfCoEdges(chain);
    AQVList<int> reprocessed;
    for (int i = 0; i < chainFaces.GetCount(); ++i)
        if (m_reprocessedFaces.Find(chainFaces[i]))
            reprocessed.Add(chainFaces[i]);
    if (reprocessed.GetCount() == 0)
        return 0;
    // The faces standing on the reprocessed faces that are neither chain faces nor beyond their
    // convex edges: the faces that may stop the walls.
    const AQVList<int> convexNeighbours = GetFacesAcrossConvexEdges(chainFaces);
    QVFaceUtil util;
    AQVList<int> standing;
    for (int i = 0; i < reprocessed.GetCount(); ++i) {
        QVTagList concave;
        util.FilterFaceLoopEdgesByConvexity(reprocessed[i], &concave, nullptr);
        for (int k = 0; k < concave.num_entry(); ++k) {
            const int across = GetPartnerCoEdge(QVCoEdge(concave[k])).GetFace().GetTag();
            if (across != 0 && !chainFaces.Find(across) && !convexNeighbours.Find(across))
                standing.AddUnique(across);
        }
    }
    PositionPair axis1;
    PositionPair axis2;
    if (!GetFlatBoxAxes(chain, axis1, axis2))
        return 0;
    const PositionPair probe(first, second);
    // Nearest first; equal distances keep the order in which the faces were met.
    std::multimap<double, int> kept;
    for (int i = 0; i < standing.GetCount(); ++i) {
        const QVFace face(standing[i]);
        double d = 0.0;
        if (FaceOpposesSegment(face, probe) && FaceBoxCornerInsideSegment(face, probe, &d) &&
            FaceBoxCornerInsideSegment(face, axis1) && FaceBoxCornerInsideSegment(face, axis2))
            kept.emplace(d, standing[i]);
    }
    for (const auto& [d, blocker] : kept) {
        for (int i = 0; i < chainFaces.GetCount(); ++i) {
            const QVFace wall(chainFaces[i]);
            const QVTagList shared = McPocketRunCache::GetSharedEdges(wall, QVFace(blocker));
            if (shared.num_entry() == 0)
                continue;
            const AQVList<int> convex = GetFaceConvexCoEdgesInList(wall, chain);
            for (int k = 0; k < shared.num_entry(); ++k) {
                if (CoEdgeEndFacesAlongSegment(QVCoEdge(shared[k]), convex, probe)) {
                    distance = d;
                    return 1;
                }
            }
        }
    }
    return 0;
}

int McBlindPocketRecognizer::IsProbeBlockedAtCoEdge(const QVPosition& first, const QVPosition& second,
                                                    const QVCoEdge& coedge) {
    const QVUnitVector n = normalise(second - first);
    if ((n % n) == 0.0 || coedge.IsNull())
        return 0;
    const QVPosition m = coedge.GetMidPos();
    const auto onPlane = [&](const QVPosition& x) { return x - n * ((x - m) % n); };
    const QVPosition a = onPlane(GetCoEdgeStartPos(coedge));
    const QVPosition b = onPlane(GetCoEdgeEndPos(coedge));
    if (ExtentSame(a, m) && ExtentSame(b, m))
        return 0;
    const QVTagList outer = ExtentOuterCoEdges(coedge.GetFace());
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVCoEdge k(outer[i]);
        const int code = ExtentCode(k);
        if (code != 1 && code != 3 && code != 6)
            continue;
        if (!CoEdgeTurnsAgainstSegment(k, PositionPair(first, second)))
            continue;
        const QVPosition points[3] = {GetCoEdgeStartPos(k), k.GetMidPos(), GetCoEdgeEndPos(k)};
        for (const QVPosition& x : points) {
            const QVPosition f = first + n * ((x - first) % n);
            if ((f - first) % (f - second) < -1e-8) {
                const QVPosition hx = onPlane(x);
                if ((hx - a) % (hx - b) < -1e-8)
                    return 1;
            }
        }
    }
    return 0;
}

void McBlindPocketRecognizer::TrimConvexEndFaces(AQVList<int>& chain) {
    if (chain.GetCount() == 0)
        return;
    AQVList<int> faces;
    for (int i = 0; i < chain.GetCount(); ++i)
        faces.AddUnique(QVCoEdge(chain[i]).GetFace().GetTag());
    const int ends[2] = {faces[0], faces[faces.GetCount() - 1]};
    for (int k = 0; k < 2; ++k) {
        if (k == 1 && ends[1] == ends[0])
            break;
        const QVFace face(ends[k]);
        if (GetFaceSurfaceKind(face) != 1)
            continue;
        QVPosition origin;
        double radius = 0.0;
        double half = 0.0;
        QVUnitVector axis;
        if (face.GetConeParams(origin, radius, half, axis).GetStatus() != 0)
            continue;
        const QVPosition inner = McPocketRunCache::GetFaceInnerPoint(face);
        const QVPosition onAxis = origin + axis * ((inner - origin) % axis);
        if (face.GetNormalAtPos(inner) % (inner - onAxis) <= 0.0)
            continue; // concave: the normal points at the axis
        const QVTagList outer = ExtentOuterCoEdges(face);
        for (int i = 0; i < outer.num_entry(); ++i)
            chain.Remove(outer[i]);
    }
}

namespace {

// The sheet the profile builder makes of the map's segments (reordered, trimmed and joined, an open
// outline closed): the null body when it makes none.
QVBody BuildProfileSheet(const McPocketBoundarySegments& profile, const QVUnitVector& direction) {
    QVSegmentList segments;
    auto pos = profile.GetStartPosition();
    while (pos) {
        int coedge = 0;
        void* segment = nullptr;
        profile.GetNextAssoc(pos, coedge, segment);
        if (segment)
            segments.Add(static_cast<QVProfileSegment*>(segment));
    }
    QVBody sheet;
    if (segments.GetCount() == 0)
        return sheet;
    // The builder reorders and trims the segments it is given: it works on a copy.
    ProfileBuilder builder;
    QVSegmentList* copy = builder.CopyProfile(&segments);
    if (!copy)
        return sheet;
    if (!builder.MakeProfileSheet(copy, direction, sheet, 1))
        sheet = QVBody();
    ProfileBuilder::FreeProfileSegmentList(copy);
    return sheet;
}

} // namespace

QVBody McBlindPocketRecognizer::MakeProfileSheet(const McPocketBoundarySegments& profile,
                                                 const QVUnitVector& direction) {
    // The segments' curves in chain order, an open outline closed by a line from its end to its
    // start, bound the sheet.
    std::vector<int> curves;
    std::vector<double> corners;
    int count = 0;
    QVBody sheet;
    if (GetProfileCurvesFromSegments(profile, curves, corners, count) && count > 0 &&
        std::find(curves.begin(), curves.end(), 0) == curves.end())
        sheet = TheModelOps().MakeSheetFromCurveList(count, curves.data(), corners.data(), direction);
    if (!sheet.IsNull())
        return sheet;
    for (int curve : curves) {
        QVCurve made(curve);
        if (curve)
            DeleteCurveEntity(made);
    }
    // The closing line crosses the outline (or turns against it): the builder, which joins and
    // closes the segments itself, still gives the section a sheet.
    return BuildProfileSheet(profile, direction);
}
