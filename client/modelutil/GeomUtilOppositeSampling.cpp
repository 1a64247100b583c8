#include <algorithm>
#include <cmath>

#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/QVHandleUtil.h"
#include "MIL/para/MDL/QVSurface.h"
#include "geometry/QVParBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/LoopSampling.h"
#include "modelutil/ParameterWrap.h"
#include "modelutil/TopologyAccessors.h"

namespace {

constexpr int kCurveSamples = 16;
constexpr int kMaxInserted = 1000;
constexpr int kMaxLoopCoEdges = 100000;

// The periods of the surface in u and v; 0 for a direction that does not close.
void Periods(const QVSurface& surface, double& pu, double& pv) {
    pu = pv = 0.0;
    int kind = 0;
    surface.GetType(&kind);
    if (kind == 0) return;
    QVParBox box;
    surface.GetUVRange(box);
    if (surface.IsPeriodic_U()) pu = box.u_range().length();
    if (surface.IsPeriodic_V()) pv = box.v_range().length();
}

QVPosition NearPoint(const QVPosition& p, const QVPosition& reference, double pu, double pv) {
    return QVPosition(pu > 0.0 ? WrapParameterNear(p.x(), reference.x(), pu) : p.x(),
                      pv > 0.0 ? WrapParameterNear(p.y(), reference.y(), pv) : p.y(), 0.0);
}

int CodeOf(const LoopCodes& codes, int loop) {
    const LoopCodes::const_iterator it = codes.find(loop);
    return it == codes.end() ? -1 : it->second;
}

}  // namespace

QVTagList GetLoopsToSample(const QVFace& face, const QVLoop& loop, int includeInner) {
    QVTagList loops;
    if (!loop.IsNull()) {
        loops.push(loop.GetTag());
        return loops;
    }
    QVTagList inner;
    GetFaceOuterInnerLoops(face, &loops, includeInner == 1 ? &inner : nullptr);
    if (includeInner == 1) AppendTagList(loops, inner);
    return loops;
}

void SampleLoops(const QVTagList& loops, LoopSamples& samples, LoopCodes& codes) {
    for (int l = 0; l < loops.num_entry(); ++l) {
        const QVLoop loop(loops[l]);
        LoopPolyline polyline;
        polyline.loop = loop.GetTag();
        codes[polyline.loop] = IsOuterLoop(loop) ? 0 : 1;
        const QVSurface surface(loop.GetFace().GetSurface().GetTag());
        double pu = 0.0, pv = 0.0;
        Periods(surface, pu, pv);
        QVTagList coedges;
        loop.GetCoEdges(coedges);
        for (int i = 0; i < coedges.num_entry() && i < kMaxLoopCoEdges; ++i) {
            const QVCoEdge coedge(coedges[i]);
            double t0 = 0.0, t1 = 0.0;
            if (!CoEdgeParamRange(coedge, t0, t1)) continue;
            const int n = coedge.GetSimpleCurveKind(nullptr, nullptr) == 0 ? 1 : kCurveSamples;
            for (int k = 0; k <= n; ++k) {
                double uv[2] = {0.0, 0.0};
                surface.GetParam(CoEdgePositionAtParam(coedge, t0 + (t1 - t0) * k / n), uv);
                QVPosition p(uv[0], uv[1], 0.0);
                if (!polyline.points.empty()) p = NearPoint(p, polyline.points.back().uv, pu, pv);
                polyline.points.push_back(LoopSamplePoint{coedge.GetTag(), p});
            }
        }
        samples.push_back(polyline);
    }
}

LoopSamples ResampleLoops(const LoopSamples& samples, double step) {
    if (!(step > 0.0)) return samples;
    LoopSamples out;
    for (const LoopPolyline& polyline : samples) {
        LoopPolyline dense;
        dense.loop = polyline.loop;
        for (size_t i = 0; i < polyline.points.size(); ++i) {
            const LoopSamplePoint& p = polyline.points[i];
            dense.points.push_back(p);
            if (i + 1 == polyline.points.size()) break;
            const QVPosition& q = polyline.points[i + 1].uv;
            const double length = (q - p.uv).len();
            // A length that is not a finite number adds no points.
            const int spans = std::isfinite(length) && length > step
                                   ? static_cast<int>(std::min(std::ceil(length / step), static_cast<double>(kMaxInserted)))
                                   : 1;
            for (int k = 1; k < spans; ++k) {
                const double f = static_cast<double>(k) / spans;
                dense.points.push_back(LoopSamplePoint{p.coedge, p.uv + (q - p.uv) * f});
            }
        }
        out.push_back(dense);
    }
    return out;
}

void RestrictTagList(QVTagList& list, const QVTagList& other) {
    QVTagList kept;
    for (int i = 0; i < list.num_entry(); ++i) {
        if (FindTagInList(other, list[i], nullptr)) kept.push(list[i]);
    }
    if (kept.num_entry() == 0) return;
    list = kept;
}

void CollectOppositeBySamples(const LoopSamples& resampled, const LoopCodes&, const LoopSamples&, const QVCoEdge& a,
                              QVTagList& candidates, QVTagList& confirmed) {
    const QVFace face = a.GetFace();
    const QVSurface surface(face.GetSurface().GetTag());
    CoEdgeSurfaceSample sample;
    GeomUtil().GetCoEdgeMidSample(a, sample);
    if (!sample.IsValid()) return;
    const QVPosition r(sample.GetU(), sample.GetV(), 0.0);
    const QVVector t = GetSampleUVDirection(sample);
    if (t.len() < QV_RESNOR) return;
    const QVVector up = face.GetSense().GetValue() == 0 ? QVVector(0.0, 0.0, -1.0) : QVVector(0.0, 0.0, 1.0);
    const QVVector left = up * t;
    double pu = 0.0, pv = 0.0;
    Periods(surface, pu, pv);

    // Each crossing of the perpendicular on the face's side, with its distance from the reference.
    std::vector<std::pair<double, int>> crossings;
    for (const LoopPolyline& polyline : resampled) {
        for (size_t i = 0; i + 1 < polyline.points.size(); ++i) {
            const int coedge = polyline.points[i].coedge;
            if (coedge == a.GetTag()) continue;
            // The segment moved by whole periods next to the reference.
            const QVPosition p0 = polyline.points[i].uv;
            const QVPosition shifted = NearPoint(p0, r, pu, pv);
            const QVVector shift = shifted - p0;
            const QVPosition q0 = shifted;
            const QVPosition q1 = polyline.points[i + 1].uv + shift;
            const double s0 = (q0 - r) % t, s1 = (q1 - r) % t;
            if (s0 * s1 > 0.0 || (std::fabs(s0) < 1e-12 && std::fabs(s1) < 1e-12)) continue;
            const double f = std::fabs(s0 - s1) < 1e-12 ? 0.0 : s0 / (s0 - s1);
            const double h = (q0 + (q1 - q0) * f - r) % left;
            if (h > QV_RESABS) crossings.emplace_back(h, coedge);
        }
    }
    if (crossings.empty()) return;
    double nearest = crossings[0].first;
    for (const auto& c : crossings) nearest = std::min(nearest, c.first);
    for (const auto& c : crossings) {
        AddUniqueTag(candidates, c.second);
        if (c.first < nearest + 1e-6 * std::max(1.0, nearest)) AddUniqueTag(confirmed, c.second);
    }
}

void AddOppositeBySamples(const LoopSamples& resampled, const LoopCodes& codes, const LoopSamples&, const QVCoEdge& a,
                          QVTagList& candidates) {
    const int own = a.GetLoop().GetTag();
    int outer = 0;
    for (const LoopPolyline& polyline : resampled) outer += CodeOf(codes, polyline.loop) == 0 ? 1 : 0;
    if (outer != 2 || CodeOf(codes, own) != 0) return;
    for (const LoopPolyline& polyline : resampled) {
        if (polyline.loop == own || CodeOf(codes, polyline.loop) != 0) continue;
        for (const LoopSamplePoint& p : polyline.points) AddUniqueTag(candidates, p.coedge);
    }
}

int GeomUtil::FindOppositeCoEdgesByShape(const QVCoEdge& a, int, QVTagList& out) const {
    const QVFace face = a.GetFace();
    if (face.IsNull() || GetFaceNumOuterLoops(face) != 1 || face.GetNumInnerLoops() != 0) return 0;
    QVTagList coedges;
    GetFaceLoopEdges(face, &coedges, nullptr);
    if (coedges.num_entry() != 4 || !FindTagInList(coedges, a.GetTag(), nullptr)) return 0;
    AddUniqueTag(out, a.GetNext().GetNext().GetTag());
    return 1;
}

double GeomUtil::GetLoopSampleStep(const QVCoEdge& a, const LoopSamples& samples) const {
    if (GetFaceSurfaceKind(a.GetFace()) == 0) return -1.0;
    double longest = 0.0;
    for (const LoopPolyline& polyline : samples) {
        double length = 0.0;
        for (size_t i = 0; i + 1 < polyline.points.size(); ++i) {
            length += (polyline.points[i + 1].uv - polyline.points[i].uv).len();
        }
        longest = std::max(longest, length);
    }
    return std::max(longest / 10.0, 10.0 * QV_RESABS);
}

void GeomUtil::FindOppositeCoEdgesBySampling(const QVCoEdge& a, QVTagList* out, const unsigned char* options,
                                             LoopSampleCache& cache) const {
    if (!out) return;
    out->clear();
    const bool outerOnly = options && options[0] != 0;
    const bool restrict = options && options[1] != 0;
    const bool ownLoop = options && options[2] != 0;
    if (a.IsNull()) return;
    if (!ownLoop && FindOppositeCoEdgesByShape(a, restrict ? 1 : 0, *out)) return;

    int face = 0;
    LoopSamples samples;
    LoopCodes codes;
    const int own = a.GetFace().GetTag();
    if (!cache.IsEmpty()) cache.Load(face, samples, codes);
    // A cache filled on another face holds the wrong loops: a's face is sampled afresh.
    if (cache.IsEmpty() || face != own) {
        face = own;
        samples.clear();
        codes.clear();
        const QVTagList loops = GetLoopsToSample(QVFace(face), ownLoop ? QVLoop(a.GetLoop().GetTag()) : QVLoop(),
                                                 outerOnly ? 0 : 1);
        SampleLoops(loops, samples, codes);
        cache.Store(face, samples, codes);
    }
    const LoopSamples resampled = ResampleLoops(samples, GetLoopSampleStep(a, samples));
    QVTagList candidates, confirmed;
    CollectOppositeBySamples(resampled, codes, samples, a, candidates, confirmed);
    AddOppositeBySamples(resampled, codes, samples, a, candidates);
    for (int i = 0; i < candidates.num_entry(); ++i) AddUniqueTag(*out, candidates[i]);
    if (restrict) RestrictTagList(*out, confirmed);
}
