// The generator's curves along coedges and through points: a coedge's curve oriented with it and
// trimmed to its ends, and the line, arc or spline fitted through the images of sampled points.
#include <algorithm>
#include <cmath>
#include <vector>

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/SimGeomFit.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/generator/GeneratorSupport.h"
#include "turning/generator/TqvTurnProfileGenerator.h"

namespace {

// Replaces the curve by the trimmed one when there is one. A trimmed curve rests on the curve it
// trims, which the kernel keeps for as long as the trimmed curve lives: it is not deleted here.
void TakeTrimmed(QVCurve& curve, const QVPosition& first, const QVPosition& last) {
    QVCurve trimmed = MakeTrimmedCurve(curve, first, last);
    if (trimmed.GetTag() != 0) curve = trimmed;
}

// 1 when every point lies within the tolerance of the circle: the circle fit takes points near a
// circle for points on it, and an arc in place of the curve they sample would cut the region short.
int PointsOnCircle(const std::vector<QVPosition>& points, const QVPosition& centre, double radius, double tolerance) {
    for (const QVPosition& p : points)
        if (std::fabs(p.distance(centre) - radius) > tolerance) return 0;
    return 1;
}

}  // namespace

int TqvTurnProfileGenerator::OrientCurveAlongCoEdge(const QVCoEdge& coedge, QVCurve& curve) {
    const QVUnitVector along = coedge.GetStartTangent();
    const QVPosition start = GetCoEdgeStartPos(coedge);
    const QVCurve own = GetCurveOfEdge(coedge.GetEdge());
    const QVCurve& test = curve.GetTag() ? curve : own;
    double t = 0.0;
    QVUnitVector tangent(0.0, 0.0, 0.0);
    if (GetCurveParamAt(test, start, &t)) EvalCurveAt(test, t, &tangent);
    // A tangent that does not run with the coedge, or none, counts as running against it.
    const int with = parallel(QVVector(tangent), QVVector(along)) == 1;
    if (curve.GetTag() == 0) {
        curve = with ? own.Copy() : own.GetReversed();
    } else if (!with) {
        QVCurve reversed = curve.GetReversed();
        DeleteCurveEntity(curve);
        curve = reversed;
    }
    return 1;
}

int TqvTurnProfileGenerator::MakeTrimmedCoEdgeCurve(const QVCoEdge& coedge, QVCurve& curve) {
    if (coedge.GetTag() == 0) return 0;
    if (curve.GetTag() == 0) curve = GetCurveOfEdge(coedge.GetEdge()).Copy();
    OrientCurveAlongCoEdge(coedge, curve);
    double t0 = 0.0, t1 = 0.0;
    QVPosition start, end;
    if (!CoEdgeParamRange(coedge, t0, t1, &start, &end)) return 0;
    // The trimmed curve runs from the smaller parameter to the larger: on a closed curve whose
    // seam the coedge crosses that is the rest of the curve, so the coedge's stretch is taken
    // across the seam instead.
    double ts = 0.0, te = 0.0;
    QVCurve trimmed;
    if (IsCurvePeriodic(curve) && GetCurveParamAt(curve, start, &ts) && GetCurveParamAt(curve, end, &te) &&
        te < ts - 1e-12) {
        const double period = GetCurveEndParam(curve) - GetCurveStartParam(curve);
        if (period > 0.0) trimmed = MakeCurveSegment(curve, ts, te + period);
        if (trimmed.GetTag() && (GetCurveStartPos(trimmed).distance(start) > QV_RESABS ||
                                 GetCurveEndPos(trimmed).distance(end) > QV_RESABS)) {
            DeleteCurveEntity(trimmed);
            trimmed = QVCurve();
        }
        if (trimmed.GetTag() == 0) return 0;
        DeleteCurveEntity(curve);
    } else {
        trimmed = MakeTrimmedCurve(curve, start, end);
        if (trimmed.GetTag() == 0) return 0;
    }
    curve = trimmed;
    return 1;
}

int TqvTurnProfileGenerator::ArePointsOnChord(const QVPosition* points, int n, double tolerance) {
    if (points == nullptr || n <= 2) return 1;
    const QVPosition& first = points[0];
    const QVVector chord = points[n - 1] - first;
    for (int i = 1; i < n - 1; ++i) {
        const QVPosition foot = points[i].project(first, chord);
        if (points[i].distance(foot) > tolerance) return 0;
    }
    return 1;
}

int TqvTurnProfileGenerator::ArcBulgesTowardPoint(const QVPosition& first, const QVPosition& middle,
                                                  const QVPosition& last, const QVCurve& arc) {
    const double t = 0.5 * (GetCurveStartParam(arc) + GetCurveEndParam(arc));
    const QVPosition q = EvalCurveAt(arc, t);
    const QVPosition m(0.5 * (first.x() + last.x()), 0.5 * (first.y() + last.y()), 0.5 * (first.z() + last.z()));
    const QVVector d = normalise(first - last);
    const QVVector a = middle - middle.project(m, d);
    const QVVector b = q - q.project(m, d);
    const double dot = QVVector(normalise(a)) % QVVector(normalise(b));
    if (dot > 1.0 - QV_RESABS && dot < 1.0 + QV_RESABS) return 1;
    const double la = a.len(), lb = b.len();
    return (la < 1e-8 && lb < QV_RESABS) || (lb < 1e-8 && la < QV_RESABS) ? 1 : 0;
}

QVCurve TqvTurnProfileGenerator::FitCurveThroughPoints(const std::vector<QVPosition>& points, int keepUntrimmed) const {
    const int n = static_cast<int>(points.size());
    if (n <= 1) return QVCurve();
    const QVPosition& first = points.front();
    const QVPosition& last = points.back();
    const double tolerance = 0.001 * m_modelUnit;
    QVModelOps ops;
    QVCurve curve;
    QVPosition centre;
    QVVector radius;
    QVUnitVector normal(0.0, 0.0, 0.0);
    if (ArePointsOnChord(points.data(), n, tolerance)) {
        curve = ops.CreateLine(first, last);
    } else if (FitCircleToPoints(points.data(), n, centre, radius, normal) && PointsOnCircle(points, centre, radius.len(), tolerance)) {
        const double r = radius.len();
        curve = ops.CreateArc(centre, normal, r, first, last);
        if (curve.GetTag()) TakeTrimmed(curve, first, last);
        // The arc about the normal runs the other way round when it bulges away from the points.
        if (curve.GetTag() == 0 || !ArcBulgesTowardPoint(first, points[static_cast<std::size_t>(n / 2)], last, curve)) {
            if (curve.GetTag()) DeleteCurveEntity(curve);
            curve = ops.CreateArc(centre, QVUnitVector(-QVVector(normal)), r, first, last);
            if (curve.GetTag()) TakeTrimmed(curve, first, last);
        }
    } else {
        curve = ops.CreateSplineThroughPoints(points.data(), n);
    }
    if (curve.GetTag() && keepUntrimmed != 1) TakeTrimmed(curve, first, last);
    return curve;
}

int TqvTurnProfileGenerator::HasFoldedEdge(const QVFace& face) {
    QVTagList outer;
    GetFaceLoopEdges(face, &outer, nullptr);
    for (int i = 0; i < outer.GetCount(); ++i) {
        const QVCoEdge coedge(outer[i]);
        const QVCoEdge partner = GetPartnerCoEdge(coedge);
        if (partner.GetTag() == 0) continue;
        double angle = 0.0;
        if (QVVector(CoEdgeFaceNormalAtMid(coedge)).angle(QVVector(CoEdgeFaceNormalAtMid(partner)), angle) &&
            angle > 170.0 * 3.14159265358979 / 180.0)
            return 1;
    }
    return 0;
}

int TqvTurnProfileGenerator::HasFoldedFace(const QVBody& body) {
    QVTagList faces;
    body.GetAllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i)
        if (HasFoldedEdge(QVFace(faces[i]))) return 1;
    return 0;
}

int TqvTurnProfileGenerator::IsTinyRoundFace(const QVFace& face, double area) {
    if (!(area < 1e-5 - 1e-8)) return 0;
    QVTagList coedges, edges;
    GetFaceAllLoopEdges(face, &coedges);
    for (int i = 0; i < coedges.GetCount(); ++i) edges.PushUnique(QVCoEdge(coedges[i]).GetEdge().GetTag());
    int circles = 0, lines = 0;
    for (int i = 0; i < edges.GetCount(); ++i) {
        const int kind = GetEdgeCurveKind(QVEdge(edges[i]));
        if (kind == 1) ++circles;
        if (kind == 0) ++lines;
    }
    return circles > 0 && lines <= circles ? 1 : 0;
}

QVBody TqvTurnProfileGenerator::MakeBodyFromSheetOuterLoop(const QVBody& sheet) const {
    const QVFace face = sheet.GetTag() ? sheet.GetFirstFace() : QVFace();
    const QVLoop outer = face.GetTag() ? face.GetOuterLoop() : QVLoop();
    QVTagList coedges;
    if (outer.GetTag() == 0 || outer.GetCoEdges(coedges) == 0) return QVBody();
    // The runs of short edges merged where the region loses nothing by it; where no sheet comes of
    // that (a loop of short edges alone), the loop's own curves.
    QVBody merged = MakeSheetMergingShortEdges(outer, face.GetPlaneNormal());
    if (merged.GetTag()) return merged;
    const int n = coedges.GetCount();
    std::vector<int> curves;
    std::vector<double> corners;
    for (int i = 0; i < n; ++i) {
        const QVCoEdge coedge(coedges[i]);
        QVCurve curve;
        MakeTrimmedCoEdgeCurve(coedge, curve);
        curves.push_back(curve.GetTag());
        const QVPosition start = GetCoEdgeStartPos(coedge);
        corners.insert(corners.end(), {start.x(), start.y(), start.z()});
    }
    QVBody rebuilt;
    if (std::find(curves.begin(), curves.end(), 0) == curves.end()) {
        QVModelOps ops;
        rebuilt = ops.MakeSheetFromCurves(n, curves.data(), corners.data(), face.GetPlaneNormal(), nullptr, 0.0);
    }
    if (rebuilt.GetTag()) {
        RemoveBodyRedundantTopology(rebuilt);
        return rebuilt;
    }
    for (const int tag : curves) {
        QVCurve curve(tag);
        if (tag && MDLIsEntity(tag)) DeleteCurveEntity(curve);
    }
    return QVBody();
}

void TqvTurnProfileGenerator::OrientPointChain(std::vector<QVPosition>& points, const QVCoEdge& coedge) {
    if (points.size() < 2) return;
    if (!points.front().ArePosSame(GetCoEdgeStartPos(coedge), 1e-7)) std::reverse(points.begin(), points.end());
}

void TqvTurnProfileGenerator::JoinPointChain(std::vector<QVPosition>& chain, std::vector<QVPosition>& points) {
    if (points.size() < 2 || chain.size() < 2) return;
    if (points.back().ArePosSame(chain.back(), 1e-6) || points.back().ArePosSame(chain.front(), 1e-6))
        std::reverse(points.begin(), points.end());
    chain.insert(chain.end(), points.begin(), points.end());
}

QVCurve TqvTurnProfileGenerator::FitCurveToCoEdgeChain(const QVTagList& chain) const {
    const int c = chain.GetCount();
    if (c == 0) return QVCurve();
    if (c == 1) {
        QVCurve curve;
        MakeTrimmedCoEdgeCurve(QVCoEdge(chain[0]), curve);
        return curve;
    }
    const QVCoEdge firstCoEdge(chain[0]), lastCoEdge(chain[c - 1]);
    const QVPosition start = GetCoEdgeStartPos(firstCoEdge), end = GetCoEdgeEndPos(lastCoEdge);
    const int firstKind = firstCoEdge.GetSimpleCurveKind(nullptr, nullptr);
    const int lastKind = lastCoEdge.GetSimpleCurveKind(nullptr, nullptr);
    if (!(firstKind == 1 && lastKind == 1 && c == 3) && start.distance(end) < m_shortEdgeLength - 1e-8)
        return FitCurveThroughPoints({start, end}, 0);
    // The fit points F and the chain's points P. F starts at the chain's start, so that the curve
    // runs from the corner where the run begins (a line's own points start a quarter along it).
    std::vector<QVPosition> fit{start}, points;
    const double shortLimit = m_shortEdgeLength / 30.0;
    for (int i = 0; i < c; ++i) {
        const QVCoEdge coedge(chain[i]);
        if (coedge.GetTag() == 0) continue;
        const double length = coedge.GetLength();
        if (length < 1e-7 + 1e-8 && i > 0) continue;
        const QVPosition s = GetCoEdgeStartPos(coedge), e = GetCoEdgeEndPos(coedge);
        if (length < shortLimit + 1e-8) {
            if (i > 0) fit.push_back(s);
            points.push_back(s);
            points.push_back(e);
        } else if (coedge.GetSimpleCurveKind(nullptr, nullptr) == 0) {
            for (const double f : {0.25, 0.5, 0.75, 1.0}) {
                const QVPosition p = s + f * (e - s);
                points.push_back(p);
                if (f < 1.0) fit.push_back(p);
            }
        } else {
            QVCurve copy;
            if (!MakeTrimmedCoEdgeCurve(coedge, copy) && copy.GetTag() == 0) continue;
            std::vector<QVPosition> samples;
            const double t0 = GetCurveStartParam(copy), t1 = GetCurveEndParam(copy);
            constexpr int kPieces = 8;
            for (int k = 0; k <= kPieces; ++k) samples.push_back(EvalCurveAt(copy, t0 + (t1 - t0) * k / kPieces));
            DeleteCurveEntity(copy);
            if (i > 0) {
                JoinPointChain(points, samples);
            } else {
                OrientPointChain(samples, coedge);
                points.insert(points.end(), samples.begin(), samples.end());
            }
            if (!samples.empty()) samples.pop_back();
            // The first sample of the first coedge is the chain's start, already in F.
            fit.insert(fit.end(), samples.begin() + (i == 0 && !samples.empty() ? 1 : 0), samples.end());
        }
    }
    if (!points.empty()) fit.push_back(points.back());
    return FitCurveThroughPoints(fit, 0);
}
