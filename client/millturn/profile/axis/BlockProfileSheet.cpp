// The closing of the block profile and its sheet: neighbouring segments are trimmed to their
// crossing or bridged by radial and axial connectors, the outline is joined to the axis at both
// ends and along it, the closed outline becomes a planar sheet, and the sheet's edges are mapped
// back to the part faces that made them.
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/MDLCurve.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVModelOpsSupport.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "geometry/QVIntersect3D.h"
#include "geometry/QVTolerance.h"
#include "millturn/profile/axis/AaqvBlockProfileBuilder.h"
#include "millturn/profile/axis/BlockProfileSupport.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/builder/ProfileBuilder.h"
#include "turning/callback/TurnAttributes.h"

using blockprofile::kFine;

namespace {

// The end of the segment that lies higher along the axis, and the lower one; with equal z (within
// t) the high end is the start.
const QVPosition& HighEnd(const TqvProfileSegmentRecord& s, double t) {
    return s.end.z() > s.start.z() + t ? s.end : s.start;
}
const QVPosition& LowEnd(const TqvProfileSegmentRecord& s, double t) {
    return s.end.z() > s.start.z() + t ? s.start : s.end;
}

// Moves the nearer end of the segment to p with its parameter.
void MoveEndTo(TqvProfileSegmentRecord& s, const QVPosition& p) {
    const int kind = s.GetCurveKind();
    if (kind == 0 || kind == 1) {
        s.Extend(p);
        return;
    }
    if (kind == 8)
        return;
    const bool high = s.start.distance(p) > s.end.distance(p) + kFine;
    double t = 0.0;
    const int found = GetCurveParamAt(s.GetCurve(), p, &t);
    if (high) {
        s.end = p;
        if (found)
            s.interval.set_high(t);
    } else {
        s.start = p;
        if (found)
            s.interval.set_low(t);
    }
}

int ContainsPoint(const TqvProfileSegmentRecord& s, const QVPosition& p) {
    if (s.GetCurveKind() == 0 || s.GetCurveKind() == 1)
        return s.Contains(p);
    // A free-form piece contains the points of its curve between its parameters.
    double t = 0.0;
    QVCurve curve = const_cast<TqvProfileSegmentRecord&>(s).GetCurve();
    if (!GetCurveParamAt(curve, p, &t))
        return 0;
    return t > s.interval.low() + kFine && t < s.interval.high() - kFine ? 1 : 0;
}

TqvProfileSegmentRecord Line(const QVPosition& a, const QVPosition& b) {
    TqvProfileSegmentRecord s;
    AaqvBlockProfileBuilder::MakeLineSegment(a, b, &s);
    return s;
}

} // namespace

void AaqvBlockProfileBuilder::SortBreakpoints(std::vector<double>& values, int first, int last) {
    if (first >= last || last >= static_cast<int>(values.size()))
        return;
    std::sort(values.begin() + first, values.begin() + last + 1);
}

int AaqvBlockProfileBuilder::MakeLineSegment(const QVPosition& a, const QVPosition& b,
                                             TqvProfileSegmentRecord* segment) {
    if (!segment)
        return 0;
    const QVCurve line = TheModelOps().CreateLine(a, b);
    double ta = 0.0, tb = 0.0;
    if (!line.IsNull()) {
        GetCurveParamAt(line, a, &ta);
        GetCurveParamAt(line, b, &tb);
    }
    if (tb > ta) {
        segment->interval = QVInterval(ta, tb);
        segment->start = a;
        segment->end = b;
    } else {
        segment->interval = QVInterval(tb, ta);
        segment->start = b;
        segment->end = a;
    }
    segment->SetCurve(line);
    return 1;
}

int AaqvBlockProfileBuilder::IntersectAndTrimSegments(TqvProfileSegmentRecord& A, TqvProfileSegmentRecord& B,
                                                      int trim) {
    int result = 0;
    QVPosition X;
    if (A.GetCurveKind() != 0 || B.GetCurveKind() != 0) {
        int count = 0;
        QVPosition* points = nullptr;
        if (!QVGeomUtil().CurveCurveXn(A.GetCurve(), B.GetCurve(), count, points) || count == 0) {
            delete[] points;
            return 0;
        }
        for (int i = 0; i < count && !result; ++i) {
            if (ContainsPoint(A, points[i]) && ContainsPoint(B, points[i])) {
                X = points[i];
                result = 1;
            }
        }
        delete[] points;
    } else {
        if (A.start.distance(A.end) < kFine || B.start.distance(B.end) < kFine)
            return 0;
        const QVUnitVector ua = normalise(A.end - A.start), ub = normalise(B.end - B.start);
        if (!QVIntersectLineLine(A.start, B.start, ua, ub, X))
            return 0;
        result = A.Contains(X) && B.Contains(X) ? 1 : 0;
    }
    if (trim && result) {
        MoveEndTo(A, X);
        MoveEndTo(B, X);
    }
    return result;
}

int AaqvBlockProfileBuilder::ConnectSegments() {
    if (m_segments.GetCount() == 0)
        return 1;
    TqvProfileSegmentRecord prev = m_segments[0];
    QVPosition H = HighEnd(prev, kFine);
    for (int i = 1; i < m_segments.GetCount(); ++i) {
        TqvProfileSegmentRecord cur = m_segments[i];
        const QVPosition L = LowEnd(cur, kFine);
        if (!L.ArePosSame(H, kFine)) {
            if (IntersectAndTrimSegments(prev, cur, 1)) {
                m_segments[i] = cur;
                m_segments[i - 1] = prev;
            } else {
                int at = i;
                if (std::fabs(L.x() - H.x()) >= kFine) {
                    const double dz = std::fabs(L.z() - H.z());
                    const double z1 = dz >= kFine && dz < QV_RESABS ? L.z() : H.z();
                    m_segments.InsertAt(Line(QVPosition(H.x(), 0.0, H.z()), QVPosition(L.x(), 0.0, z1)), at);
                    ++i;
                }
                if (std::fabs(L.z() - H.z()) >= QV_RESABS) {
                    m_segments.InsertAt(Line(QVPosition(L.x(), 0.0, H.z()), QVPosition(L.x(), 0.0, L.z())),
                                        at);
                    ++i;
                }
            }
        }
        prev = m_segments[i];
        H = HighEnd(prev, kFine);
    }
    return 1;
}

int AaqvBlockProfileBuilder::CloseProfileToAxis(double t) {
    if (m_segments.GetCount() == 0)
        return 1;
    const QVPosition F = LowEnd(m_segments[0], t);
    const QVPosition L = HighEnd(m_segments[m_segments.GetCount() - 1], t);
    if (std::fabs(F.x()) >= QV_RESABS)
        m_segments.InsertAt(Line(QVPosition(0.0, 0.0, F.z()), F), 0);
    if (std::fabs(L.x()) >= QV_RESABS)
        m_segments.Add(Line(L, QVPosition(0.0, 0.0, L.z())));
    m_segments.Add(Line(QVPosition(0.0, 0.0, L.z()), QVPosition(0.0, 0.0, F.z())));
    return 1;
}

int AaqvBlockProfileBuilder::MakeProfileSheet(QVBody* sheet) {
    if (!sheet)
        return 0;
    auto* list = new AQVList<QVProfileSegment*>();
    for (int i = 0; i < m_segments.GetCount(); ++i) {
        TqvProfileSegmentRecord& s = m_segments[i];
        if (s.GetCurve().IsNull())
            continue;
        list->Add(new QVProfileSegment(s.GetCurve().GetTag(), s.start.get_coords(), s.end.get_coords(), 0));
    }
    ProfileBuilder builder;
    const int result =
        builder.OrientClosedProfile(list, QVUnitVector(0.0, 1.0, 0.0), &builder, 1, 0, 0.0, 0.0);
    QVBody made = builder.GetBody();
    *sheet = made.IsNull() ? QVBody() : made.Copy();
    if (!made.IsNull())
        made.DeleteBody();
    list->DeleteAll();
    delete list;
    return result;
}

namespace {

// The stretch along the axis (z of the axis frame) within which a point can lie on a segment's
// piece: the ends of a line's interval widened by what the interval's QV_RESABS slack moves along
// it, or the whole circle of an arc (whose interval may carry an offset and run over its seam),
// widened by the on-curve tolerance. Other curves, and lines without length, reach everywhere.
struct AxialReach {
    double low = 0.0;
    double high = 0.0;
    int everywhere = 1;
};

AxialReach ReachOf(TqvProfileSegmentRecord& s) {
    AxialReach r;
    QVCurve& curve = s.GetCurve();
    if (s.GetCurveKind() == 1) {
        QVPosition centre;
        QVVector axis;
        double radius = 0.0;
        if (!curve.GetCircleParams(centre, axis, radius)) return r;
        const double margin = 2.0 * kFine + 1e-9;
        r.low = centre.z() - radius - margin;
        r.high = centre.z() + radius + margin;
        r.everywhere = 0;
    } else if (s.GetCurveKind() == 0) {
        const double length = s.interval.high() - s.interval.low();
        if (!(length > 0.0)) return r;
        const QVPosition a = EvalCurveAt(curve, s.interval.low());
        const QVPosition b = EvalCurveAt(curve, s.interval.high());
        const double speed = (b - a).len() / length;
        const double margin = 2.0 * (speed * QV_RESABS + kFine) + 1e-9;
        r.low = std::min(a.z(), b.z()) - margin;
        r.high = std::max(a.z(), b.z()) + margin;
        r.everywhere = 0;
    }
    return r;
}

}  // namespace

// Each sheet edge goes to the first segment, in segment order, on whose piece its middle lies. The
// segments that can hold a point at the middle's height are found through their axial reaches,
// sorted by their low ends, so that a profile of many steps is not searched through for every edge.
int AaqvBlockProfileBuilder::MapEdgesToFaces(const QVBody& sheet, AQVOrderedMap<int, int>* edgeFaceMap,
                                             AQVList<int>* sideTwoFaces, AQVList<int>* sideOneFaces) {
    if (!edgeFaceMap)
        return 0;
    std::vector<std::pair<AxialReach, int>> reaches;
    std::vector<int> everywhere;
    for (int k = 0; k < m_segments.GetCount(); ++k) {
        TqvProfileSegmentRecord& S = m_segments[k];
        if (S.face.IsNull() || S.GetCurve().IsNull())
            continue;
        const AxialReach r = ReachOf(S);
        if (r.everywhere)
            everywhere.push_back(k);
        else
            reaches.push_back({r, k});
    }
    std::sort(reaches.begin(), reaches.end(),
              [](const auto& a, const auto& b) { return a.first.low < b.first.low; });
    // The highest reach among the first i + 1 reaches: the backward scan from a height stops where no
    // earlier reach gets up to it.
    std::vector<double> highest(reaches.size());
    for (size_t i = 0; i < reaches.size(); ++i)
        highest[i] = i == 0 ? reaches[i].first.high : std::max(highest[i - 1], reaches[i].first.high);

    QVTagList edges;
    sheet.GetAllEdges(edges);
    std::vector<int> candidates;
    for (int i = 0; i < edges.GetCount(); ++i) {
        const QVPosition M = QVEdge(edges[i]).GetMidPos();
        const double z = M.z();
        candidates = everywhere;
        auto after = std::upper_bound(reaches.begin(), reaches.end(), z,
                                      [](double v, const auto& r) { return v < r.first.low; });
        for (auto j = after - reaches.begin() - 1; j >= 0 && highest[j] >= z; --j)
            if (reaches[j].first.high >= z)
                candidates.push_back(reaches[j].second);
        std::sort(candidates.begin(), candidates.end());
        for (const int k : candidates) {
            TqvProfileSegmentRecord& S = m_segments[k];
            double t = 0.0;
            if (!GetCurveParamAt(S.GetCurve(), M, &t))
                continue;
            if (!EvalCurveAt(S.GetCurve(), t).is_pos_within_tol(M, kFine))
                continue;
            const double lo = S.interval.low() - QV_RESABS, hi = S.interval.high() + QV_RESABS;
            int inside = t > lo && t < hi;
            if (!inside) {
                int closed = 0;
                double period = 0.0;
                GetClosedCurvePeriod(S.GetCurve(), closed, period);
                inside = closed && t + period > lo && t + period < hi;
            }
            if (!inside)
                continue;
            const QVFace F = PartFaceOf(S.face);
            edgeFaceMap->SetAt(edges[i], F.GetTag());
            if (S.faceClass == 1 && sideOneFaces)
                sideOneFaces->AddUnique(F.GetTag());
            if (S.faceClass == 2 && sideTwoFaces)
                sideTwoFaces->AddUnique(F.GetTag());
            break;
        }
    }
    return 1;
}

int AaqvBlockProfileBuilder::OrientAndFindStartCoEdge(QVBody& sheet, const QVVector& axisDir,
                                                      const QVPosition& axisPoint, int* startCoEdge) {
    if (!startCoEdge || sheet.IsNull() || axisDir.len() < QV_RESABS)
        return 0;
    const QVFace face = sheet.GetFirstFace();
    if (face.IsNull())
        return 0;
    const QVLoop loop = face.GetOuterLoop().IsNull() ? QVLoop(GetFaceFirstLoop(face)) : face.GetOuterLoop();
    QVTagList coedges;
    loop.GetCoEdges(coedges);
    const QVVector d = axisDir * (1.0 / axisDir.len());
    int axisIndex = -1;
    QVPosition s, e;
    for (int i = 0; i < coedges.GetCount() && axisIndex < 0; ++i) {
        const QVCoEdge k(coedges[i]);
        if (GetEdgeCurveKind(k.GetEdge()) != 0)
            continue;
        s = GetCoEdgeStartPos(k);
        e = GetCoEdgeEndPos(k);
        const QVVector a = (s - axisPoint) * d, b = (e - axisPoint) * d;
        if (a.len() < QV_RESABS && b.len() < QV_RESABS)
            axisIndex = i;
    }
    if (axisIndex < 0)
        return 0;
    const QVUnitVector along = normalise(e - s);
    if (!(QVVector(along) == d)) {
        // The face turns over, and with it the direction of its loop.
        modelops::ReverseSheet(sheet.GetTag());
        const QVFace reversed = sheet.GetFirstFace();
        const QVLoop again =
            reversed.GetOuterLoop().IsNull() ? QVLoop(GetFaceFirstLoop(reversed)) : reversed.GetOuterLoop();
        again.GetCoEdges(coedges);
        for (int i = 0; i < coedges.GetCount(); ++i) {
            const QVCoEdge k(coedges[i]);
            if (GetEdgeCurveKind(k.GetEdge()) != 0)
                continue;
            const QVVector a = (GetCoEdgeStartPos(k) - axisPoint) * d,
                           b = (GetCoEdgeEndPos(k) - axisPoint) * d;
            if (a.len() < QV_RESABS && b.len() < QV_RESABS) {
                *startCoEdge = k.GetNext().GetTag();
                return 1;
            }
        }
        return 0;
    }
    *startCoEdge = QVCoEdge(coedges[axisIndex]).GetNext().GetTag();
    return 1;
}
