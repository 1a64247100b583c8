// The extended slot profile: a straight-walled pocket whose SSFs are round walls shows each of
// them as one arc of its bottom outline. The arcs are taken out: their neighbours are extended to
// meet, merged into one line or one arc, or the arc is closed by its chord, and a new planar sheet
// is made from the rewritten outline with the old sheet's edge-face map carried over.
#include <cmath>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVUnitVector.h"
#include "grouping/CMfgFeatureGrouper.h"
#include "grouping/SlotProfileSegments.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "profiles/builder/ProfileBuilder.h"

using slotprofile::ArcThrough;
using slotprofile::Coords;
using slotprofile::End;
using slotprofile::Meetings;
using slotprofile::NeighbourKind;
using slotprofile::Reshape;
using slotprofile::Start;

namespace {

int ParallelEitherWay(const QVVector& a, const QVVector& b) { return parallel(a, b) != 0 ? 1 : 0; }

// The circle of the segment's curve; 0 for a curve that is no circle (a free-form copy).
int CircleOf(const QVProfileSegment* s, QVPosition& centre, QVVector& axis, double& radius) {
    const QVCurve curve(s->GetCurve());
    if (GetCurveKind(curve) != 1)
        return 0;
    return curve.GetCircleParams(centre, axis, radius);
}

int FaceCone(int face, QVPosition& point, double& radius, QVUnitVector& axis) {
    double halfAngle = 0.0;
    const MILResult<int> r = MILFace(face).GetConeParams(point, radius, halfAngle, axis);
    return r.GetStatus() == MIL_OK ? 1 : 0;
}

QVTagList OuterCoEdges(int face) {
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    return outer;
}

} // namespace

int CMfgMcPocketMapper::ExtendSlotProfile(CMfgMcPocketInfo* record) {
    if (!record || record->m_pocketKind != 1 || record->m_ssfFaces.GetCount() == 0)
        return 0;
    if (!(record->m_draftAngle > -1e-8 && record->m_draftAngle < 1e-8) || record->m_cefFaces.GetCount() == 0)
        return 0;
    const AQVList<int>& csf = record->m_csfFaces;
    if (csf.GetCount() < 3) {
        int planar = 0;
        while (planar < csf.GetCount() && GetFaceSurfaceKind(QVFace(csf[planar])) == 0)
            ++planar;
        if (planar == csf.GetCount())
            return 0;
    }
    if (record->m_bottomBody == 0)
        return 0;
    AQVList<int> walls;
    for (int i = 0; i < record->m_ssfFaces.GetCount(); ++i) {
        const int face = record->m_ssfFaces[i];
        if (GetFaceSurfaceKind(QVFace(face)) != 1)
            return 0;
        const QVPosition p = GetFaceInteriorPoint(QVFace(face));
        const QVUnitVector n = McPocketRecognitionContext().GetFaceNormalAtPosition(QVFace(face), p);
        QVPosition a;
        double radius = 0.0;
        QVUnitVector d;
        if (!FaceCone(face, a, radius, d))
            return 0;
        const QVPosition foot = a + QVVector(d) * (QVVector(d) % (p - a));
        // A wall whose normal points away from its axis is convex: no round end of the slot.
        if (parallel(QVVector(normalise(p - foot)), QVVector(n)) == 1)
            return 0;
        walls.AddUnique(face);
    }
    if (walls.GetCount() != record->m_ssfFaces.GetCount())
        return 0;
    AQVList<int> arcs;
    if (MatchWallArcs(record->m_bottomBody, walls, arcs) != walls.GetCount())
        return 0;
    int sheet = 0;
    if (BuildExtendedSheet(record->m_bottomBody, arcs, sheet) != 1)
        return 0;
    AQVOrderedMap<int, int> map;
    const AQVOrderedMap<int, int> old = record->m_bottomEdgeFaceMap;
    TransferEdgeFaceMap(sheet, record->m_bottomBody, old, map);
    // The old sheet goes unless the pocket or the top profile still holds it.
    const int oldSheet = record->m_bottomBody;
    const bool held = oldSheet == record->m_topBody || (record->m_pocket && record->m_pocket->GetBodyTagRef() == oldSheet);
    if (!held && MDLIsEntity(oldSheet))
        QVBody(oldSheet).DeleteBody();
    record->m_ssfFaces.RemoveAll();
    record->m_bottomBody = sheet;
    record->m_bottomEdgeFaceMap = map;
    return 1;
}

int CMfgMcPocketMapper::MatchWallArcs(int sheet, const AQVList<int>& walls, AQVList<int>& arcs) {
    arcs.RemoveAll();
    const QVFace first = QVBody(sheet).GetFirstFace();
    if (first.IsNull())
        return 0;
    const QVTagList loop = OuterCoEdges(first.GetTag());
    const int n = loop.GetCount();
    std::vector<int> matched(static_cast<size_t>(n), 0);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const QVCoEdge c(loop[i]);
        int kind = c.GetCurveCircleParams(nullptr, nullptr);
        const bool simplified = kind != 0 && kind != 1;
        if (simplified)
            kind = c.GetSimpleCurveKind(nullptr, nullptr);
        if (kind != 1)
            continue;
        QVPosition centre;
        QVVector axis;
        double radius = 0.0;
        const int got = simplified ? c.GetEdge().GetCircleParams(centre, axis, radius)
                                   : c.GetCurve().GetCircleParams(centre, axis, radius);
        if (!got)
            continue;
        for (int w = 0; w < walls.GetCount(); ++w) {
            QVPosition a;
            double r = 0.0;
            QVUnitVector d;
            if (!FaceCone(walls[w], a, r, d))
                continue;
            if (IsSameCircle(axis, QVVector(d), centre, a, radius, r) == 1) {
                matched[static_cast<size_t>(i)] = 1;
                ++count;
                break;
            }
        }
    }
    for (int i = 0; i < n; ++i) {
        if (!matched[static_cast<size_t>(i)])
            continue;
        if (n > 1 && (matched[static_cast<size_t>((i + 1) % n)] || matched[static_cast<size_t>((i + n - 1) % n)]))
            return 0;
    }
    for (int i = 0; i < n; ++i)
        if (matched[static_cast<size_t>(i)])
            arcs.Add(loop[i]);
    return count;
}

int CMfgMcPocketMapper::BuildExtendedSheet(int sheet, const AQVList<int>& arcs, int& newSheet) {
    if (arcs.GetCount() == 0)
        return 0;
    const QVFace first = QVBody(sheet).GetFirstFace();
    if (first.IsNull())
        return 0;
    const QVTagList loop = OuterCoEdges(first.GetTag());
    const int m = loop.GetCount();
    int start = -1;
    for (int i = 0; i < m && start < 0; ++i)
        if (loop[i] == arcs[0])
            start = i;
    if (start < 0)
        return 0;
    // The segments of this rebuild: made here, freed here, and the two maps emptied, so that a
    // later rebuild starts from nothing.
    AQVList<QVProfileSegment*> made, profile;
    int complete = 1;
    for (int k = 0; k < m; ++k)
        if (!MakeCoEdgeSegment(loop[(start + k) % m], made))
            complete = 0;
    if (complete) {
        const int from = (start + m - 1) % m;
        for (int k = 0; k < m; ++k) {
            const int i = (from + k) % m;
            const int c = loop[i], next = loop[(i + 1) % m], previous = loop[(i + m - 1) % m];
            if (arcs.Find(previous) || arcs.Find(next))
                continue;
            if (arcs.Find(c)) {
                ReplaceWallArc(next, c, previous, profile);
            } else if (!usedSegmentMap.Contains(c)) {
                void* segment = nullptr;
                segmentMap.Lookup(c, segment);
                usedSegmentMap[c] = segment;
                if (segment)
                    profile.Append(static_cast<QVProfileSegment*>(segment));
            }
        }
    }
    QVBody body;
    const QVUnitVector normal = first.GetPlaneNormal();
    if (complete && normal.len() > 0.5) {
        if (profile.GetCount() == 1) {
            const int curve = profile[0]->GetCurve();
            double corner[3];
            profile[0]->GetStartPos(corner);
            body = TheModelOps().MakeSheetFromCurveList(1, &curve, corner, normal);
        } else if (profile.GetCount() > 1) {
            ProfileBuilder builder;
            if (builder.OrientClosedProfile(&profile, normal, &builder, 0, 0, 0.0, 0.0))
                body = builder.GetBody();
        }
    }
    DeleteQVProfile(made);
    segmentMap.RemoveAll();
    usedSegmentMap.RemoveAll();
    if (body.IsNull())
        return 0;
    newSheet = body.GetTag();
    return 1;
}

int CMfgMcPocketMapper::MakeCoEdgeSegment(int coedge, AQVList<QVProfileSegment*>& segments) {
    const QVCoEdge c(coedge);
    const QVCurve curve = c.GetCurve();
    if (curve.IsNull())
        return 0;
    double a[3], b[3];
    Coords(GetCoEdgeStartPos(c), a);
    Coords(GetCoEdgeEndPos(c), b);
    auto* segment = new QVProfileSegment(curve.GetTag(), a, b, 0);
    if (segment->GetCurve() == 0) {
        delete segment;
        return 0;
    }
    segments.Append(segment);
    segmentMap[coedge] = segment;
    return 1;
}

int CMfgMcPocketMapper::ReplaceWallArc(int next, int arc, int previous, AQVList<QVProfileSegment*>& profile) {
    void *vp = nullptr, *vc = nullptr, *vn = nullptr;
    segmentMap.Lookup(previous, vp);
    segmentMap.Lookup(arc, vc);
    segmentMap.Lookup(next, vn);
    auto* p = static_cast<QVProfileSegment*>(vp);
    auto* c = static_cast<QVProfileSegment*>(vc);
    auto* n = static_cast<QVProfileSegment*>(vn);
    if (!p || !c || !n)
        return 1;
    const QVPosition ps = Start(p), pe = End(p), ns = Start(n), ne = End(n);
    const QVPosition pm = QVCoEdge(previous).GetMidPos(), nm = QVCoEdge(next).GetMidPos();
    QVPosition o;
    QVVector oAxis;
    double r = 0.0;
    if (!CircleOf(c, o, oAxis, r)) {
        // A free-form arc: the circle fitted to its coedge.
        QVVector radial;
        if (QVCoEdge(arc).GetSimpleCurveKind(&o, &radial) == 1)
            r = radial.len();
    }
    QVModelOps& ops = TheModelOps();
    auto keepThree = [&]() {
        for (QVProfileSegment* s : {p, c, n})
            ReplaceSegmentInList(profile, s, 1);
    };
    // The three leave the profile and the merged segment takes the lowest place one of them held.
    auto merge = [&](QVProfileSegment* kept) {
        int at = -1;
        for (QVProfileSegment* s : {p, c, n}) {
            const int found = ReplaceSegmentInList(profile, s, 0);
            if (found >= 0 && (at < 0 || found < at))
                at = found;
        }
        if (at >= 0)
            profile.InsertAt(kept, at);
        else
            profile.Append(kept);
        segmentMap[previous] = kept;
        segmentMap[arc] = kept;
        segmentMap[next] = kept;
    };
    auto chord = [&]() {
        Reshape(c, ops.CreateLine(pe, ns), pe, ns);
        keepThree();
        segmentMap[previous] = p;
        segmentMap[arc] = c;
        segmentMap[next] = n;
    };
    const int kp = NeighbourKind(QVCoEdge(previous)), kn = NeighbourKind(QVCoEdge(next));
    if (kp == 0 && kn == 0) {
        const QVUnitVector tp = QVCoEdge(previous).GetMidTangent(), tn = QVCoEdge(next).GetMidTangent();
        if (ParallelEitherWay(QVVector(tp), QVVector(tn))) {
            if (ParallelEitherWay(QVVector(normalise(pm - nm)), QVVector(tp))) {
                Reshape(c, ops.CreateLine(ps, ne), ps, ne);
                merge(c);
            } else {
                chord();
            }
            return 1;
        }
        int ok = 0;
        const std::vector<QVPosition> xs = Meetings(p, n, ok);
        if (ok && !xs.empty() && xs[0].distance(o) <= r + 1e-8) {
            const QVPosition x = xs[0];
            Reshape(p, ops.CreateLine(ps, x), ps, x);
            Reshape(n, ops.CreateLine(x, ne), x, ne);
            ReplaceSegmentInList(profile, p, 1);
            ReplaceSegmentInList(profile, c, 0);
            ReplaceSegmentInList(profile, n, 1);
            segmentMap[previous] = p;
            segmentMap[next] = n;
            return 1;
        }
        // Lines that meet outside the arc's circle, or not at all: the chord closes the gap.
        chord();
        return 1;
    }
    int ok = 0;
    const std::vector<QVPosition> xs = Meetings(n, p, ok);
    if (!ok || (kp != 1 && kn != 1) || xs.empty()) {
        keepThree();
        return 1;
    }
    if (kp == 1 && kn == 1) {
        QVPosition cp, cn;
        QVVector ap, an;
        double rp = 0.0, rn = 0.0;
        if (CircleOf(p, cp, ap, rp) && CircleOf(n, cn, an, rn) && cp.distance(cn) < 10 * 1e-8 &&
            std::fabs(rp - rn) < 1e-8 && ParallelEitherWay(ap, an)) {
            const QVPosition end = p->GetCurve() == n->GetCurve() ? ps : ne;
            QVCurve merged = ArcThrough(cn, ap, rp, ps, end, nm);
            if (!merged.IsNull()) {
                Reshape(p, merged, ps, end);
                merge(p);
                return 1;
            }
        }
        keepThree();
        return 1;
    }
    // One line and one circle: both run on to their meeting point nearest the line's middle.
    const QVPosition lineMid = kn == 1 ? pm : nm;
    QVPosition x = xs[0];
    double best = x.distance(lineMid);
    for (size_t i = 1; i < xs.size(); ++i) {
        const double d = xs[i].distance(lineMid);
        if (d < best || std::fabs(d - best) < 1e-8) {
            if (d < best)
                best = d;
            x = xs[i];
        }
    }
    if (x.distance(o) > r + 1e-8) {
        keepThree();
        return 1;
    }
    QVPosition cc;
    QVVector ca;
    double cr = 0.0;
    if (kn == 1) {
        if (!CircleOf(n, cc, ca, cr)) {
            keepThree();
            return 1;
        }
        Reshape(p, ops.CreateLine(ps, x), ps, x);
        Reshape(n, ArcThrough(cc, ca, cr, x, ne, nm), x, ne);
    } else {
        if (!CircleOf(p, cc, ca, cr)) {
            keepThree();
            return 1;
        }
        Reshape(p, ArcThrough(cc, ca, cr, ps, x, pm), ps, x);
        Reshape(n, ops.CreateLine(x, ne), x, ne);
    }
    ReplaceSegmentInList(profile, p, 1);
    ReplaceSegmentInList(profile, c, 0);
    ReplaceSegmentInList(profile, n, 1);
    segmentMap[previous] = p;
    segmentMap[next] = n;
    return 1;
}

void CMfgMcPocketMapper::TransferEdgeFaceMap(int newSheet, int oldSheet, const AQVOrderedMap<int, int>& oldMap,
                                             AQVOrderedMap<int, int>& newMap) {
    const QVFace oldFace = QVBody(oldSheet).GetFirstFace(), newFace = QVBody(newSheet).GetFirstFace();
    if (oldFace.IsNull() || newFace.IsNull())
        return;
    QVTagList oldEdges, newEdges;
    GetFaceEdges(MILFace(oldFace.GetTag()), oldEdges);
    GetFaceEdges(MILFace(newFace.GetTag()), newEdges);
    std::vector<int> open;
    for (int i = 0; i < newEdges.GetCount(); ++i)
        open.push_back(newEdges[i]);
    for (int i = 0; i < oldEdges.GetCount(); ++i) {
        const QVPosition mid = QVEdge(oldEdges[i]).GetMidPos();
        for (auto it = open.begin(); it != open.end(); ++it) {
            QVPosition closest;
            double t = 0.0;
            if (!GetClosestPointOnEdge(QVEdge(*it), mid, closest, &t) || !(closest.distance(mid) < 100 * 1e-8))
                continue;
            int face = 0;
            if (oldMap.Lookup(oldEdges[i], face) && !newMap.Contains(*it))
                newMap.SetAt(*it, face);
            open.erase(it);
            break;
        }
    }
}
