// The two profile sheets of a through pocket from its wall sections: the walls' extent along the
// axis, one section segment per wall at the deep end, the segments chained into one outline, the
// sheet it bounds, and its copy moved to the other end.
#include <cmath>
#include <vector>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "geometry/QVIntersect3D.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "geometry/QVUnitVector.h"
#include "grouping/CMfgFeatureGrouper.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

// The distance below which two section points count as one. It also pads the comparisons of
// lengths and of projected points in SampleAxialExtent.
constexpr double kSame = 1e-8;

QVPosition Start(const QVProfileSegment* s) {
    double p[3];
    s->GetStartPos(p);
    return QVPosition(p[0], p[1], p[2]);
}

QVPosition End(const QVProfileSegment* s) {
    double p[3];
    s->GetEndPos(p);
    return QVPosition(p[0], p[1], p[2]);
}

QVPosition Mid(const QVProfileSegment* s) {
    double p[3];
    s->GetMidPos(p);
    return QVPosition(p[0], p[1], p[2]);
}

void SetPos(QVProfileSegment* s, const QVPosition& a, const QVPosition& b) {
    const double pa[3] = {a.x(), a.y(), a.z()};
    const double pb[3] = {b.x(), b.y(), b.z()};
    s->SetStartPos(pa);
    s->SetEndPos(pb);
}

void SetMid(QVProfileSegment* s, const QVPosition& m) {
    const double pm[3] = {m.x(), m.y(), m.z()};
    s->SetMidPos(pm);
}

// The middle point stays as it is, so a turned arc still passes through the same three points,
// only backwards.
void SwapEnds(QVProfileSegment* s) {
    const QVPosition a = Start(s), b = End(s);
    SetPos(s, b, a);
}

// The test is made per coordinate, not on the distance: two points 0.9e-8 apart on each axis meet,
// though they lie about 1.56e-8 from each other.
bool Meet(const QVPosition& a, const QVPosition& b) {
    return std::fabs(a.x() - b.x()) < kSame && std::fabs(a.y() - b.y()) < kSame && std::fabs(a.z() - b.z()) < kSame;
}

// 1 when an end of the segment meets no end of any other segment of the list.
int HasFreeEnd(const AQVList<QVProfileSegment*>& segments, int index) {
    const QVProfileSegment* s = segments[index];
    // A segment that is alone in the list has nothing to meet, so its start already returns 1 and
    // a chain of one can begin there.
    for (const QVPosition& p : {Start(s), End(s)}) {
        bool met = false;
        for (int j = 0; j < segments.GetCount() && !met; ++j)
            if (j != index && (Meet(p, Start(segments[j])) || Meet(p, End(segments[j]))))
                met = true;
        if (!met)
            return 1;
    }
    return 0;
}

} // namespace

// Returns 1 once both sheets, their inner points and their edge maps are on the record. Every
// return of 0 comes before the first write to the record, so a refused record keeps the sheets it
// had.
int CMfgMcPocketMapper::MakeThroughProfileSheets(CMfgMcPocketInfo* record) {
    if (!record || record->m_draftAngle > 1e-8)
        return 0;
    // Each face gathered here gives one piece of the outline. The ssf and sef faces stay out until
    // the sheets exist, because a piece made from them would become part of the outline.
    AQVList<int> faces = record->m_csfFaces;
    faces.AddAll(record->m_bffFaces);
    faces.AddAll(record->m_sffFaces);
    faces.AddAll(record->m_tffFaces);
    faces.AddAll(record->m_vsfFaces);
    const QVUnitVector d(record->m_axis[0], record->m_axis[1], record->m_axis[2]);
    // With no faces the zero point is only a placeholder: no face gives no segment, the section
    // sheet comes back null and the method returns 0.
    const QVPosition origin = faces.GetCount() ? GetFaceInnerPoint(QVFace(faces[0])) : QVPosition(0, 0, 0);
    QVPosition far, near;
    FindAxialExtent(origin, d, faces, far, near);
    QVBody bottom;
    if (MakeSectionSheet(far, d, faces, bottom) != 1)
        return 0;
    // The copy is moved by near - far. With the far end at 30 along the axis and the near end at
    // 10, it moves 20 against the axis and keeps its shape, which is why a drafted pocket is
    // turned away at the top.
    QVBody top = bottom.Copy();
    if (top.IsNull() || top.Transform(GetTranslateTransf(near - far)).GetStatus() != MIL_OK) {
        if (!top.IsNull())
            top.DeleteBody();
        bottom.DeleteBody();
        return 0;
    }
    // The sheets of the record before (none, normally) give way.
    for (int* sheet : {&record->m_bottomBody, &record->m_topBody})
        if (*sheet != 0 && !(record->m_pocket && record->m_pocket->GetBodyTagRef() == *sheet))
            QVBody(*sheet).DeleteBody();
    // The new tags go in only after the loop above has read the old ones from these same fields. A
    // sheet that the pocket holds is not deleted; the record just stops pointing to it.
    record->m_bottomBody = bottom.GetTag();
    record->m_bottomCentroid = GetFaceInnerPoint(bottom.GetFirstFace());
    record->m_topBody = top.GetTag();
    record->m_topCentroid = GetFaceInnerPoint(top.GetFirstFace());
    // The outline's closing line comes from none of the wall faces, so the ssf and sef faces join
    // the candidates before the sheet edges are matched to faces.
    faces.AddAll(record->m_ssfFaces);
    faces.AddAll(record->m_sefFaces);
    CMfgFeatureGrouper grouper;
    AQVOrderedMap<int, int> bottomMap, topMap;
    grouper.MapSheetEdgesToFaces(record->m_bottomBody, faces, bottomMap);
    grouper.MapSheetEdgesToFaces(record->m_topBody, faces, topMap);
    record->m_bottomEdgeFaceMap = bottomMap;
    record->m_topEdgeFaceMap = topMap;
    return 1;
}

// The result is the span of one face, not of all of them together: faces reaching from 0 to 10 and
// from 5 to 12 along d give 0 to 10. On a tie the earlier face stays. A span no larger than
// QV_RESABS returns 0, though far and near may have been written by then.
int CMfgMcPocketMapper::FindFaceExtent(const QVPosition& origin, const QVUnitVector& d, const AQVList<int>& faces,
                                       QVPosition& far, QVPosition& near) {
    // Each face's extreme points along d from its edges (21 samples a curved edge); the face whose
    // extremes lie farthest apart gives the extent.
    double best = 0.0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList coedges;
        GetFaceAllLoopEdges(QVFace(faces[i]), &coedges);
        bool any = false;
        double lo = 0.0, hi = 0.0;
        for (int c = 0; c < coedges.GetCount(); ++c) {
            const MILCoEdge coedge(coedges[c]);
            QVPosition high, low;
            if (coedge.GetExtremePoints(d, high, low).GetStatus() != MIL_OK)
                continue;
            for (const QVPosition& p : {high, low}) {
                const double t = (p - origin) % d;
                // The first point sets both bounds, since any turns true only after both tests.
                // Otherwise a face lying between 40 and 50 would be measured from 0.
                if (!any || t < lo)
                    lo = t;
                if (!any || t > hi)
                    hi = t;
                any = true;
            }
        }
        if (any && hi - lo > best) {
            best = hi - lo;
            far = origin + hi * d;
            near = origin + lo * d;
        }
    }
    return best > QV_RESABS ? 1 : 0;
}

void CMfgMcPocketMapper::FindAxialExtent(const QVPosition& origin, const QVUnitVector& d, const AQVList<int>& faces,
                                         QVPosition& far, QVPosition& near) {
    // The kernel's face extremes first. A query the kernel refuses (and reports) hands the whole
    // list to the coedges' extremes: a span measured over only some of the faces is not the
    // widest. No direction (a face square to a section's axis) has no span there either.
    int failed = 0;
    // The kernel's answer is kept in locals, so that a query that failed for some faces leaves far
    // and near untouched for the next method.
    QVPosition upper, lower;
    if (FindWidestExtent(origin, QVVector(d), faces, upper, lower, &failed) == 1 && failed == 0) {
        // The span's ends are named from the origin; far is its end along d wherever the origin lies.
        const bool along = (upper - lower) % QVVector(d) >= 0.0;
        // With d = (0, 0, 1), upper at z = 2 and lower at z = 9, the product is -7, so far takes
        // lower. The sheet builder relies on this order to place the bottom sheet at the far end.
        far = along ? upper : lower;
        near = along ? lower : upper;
        return;
    }
    if (FindFaceExtent(origin, d, faces, far, near) == 1)
        return;
    // The last resort samples edges. An edge shared by two walls is reached through a coedge of
    // each, and AddUnique keeps it from being sampled twice.
    AQVList<int> edges;
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList coedges;
        GetFaceAllLoopEdges(QVFace(faces[i]), &coedges);
        for (int c = 0; c < coedges.GetCount(); ++c)
            edges.AddUnique(QVCoEdge(coedges[c]).GetEdge().GetTag());
    }
    SampleAxialExtent(origin, d, edges, far, near);
}

// Projects the samples onto the line through origin along d and widens the span near to far as
// they come. It returns 0 in every case, so the result is in far and near alone; far is written
// only once two different projections are found.
int CMfgMcPocketMapper::SampleAxialExtent(const QVPosition& origin, const QVUnitVector& d, const AQVList<int>& edges,
                                          QVPosition& far, QVPosition& near) {
    const double step = 0.0001;
    bool first = true, second = false;
    for (int i = 0; i < edges.GetCount(); ++i) {
        const QVEdge edge(edges[i]);
        int n = 1;
        if (GetEdgeCurveKind(edge) != 0) {
            const double length = edge.GetLength();
            // A curved edge is cut into pieces no longer than the step: a length of 0.00025 gives
            // 2 + 1 = 3 pieces and four samples. An edge of kind 0 keeps n = 1, which samples just
            // its two ends.
            n = (length < step - kSame || std::fabs(length - step) < kSame) ? 1 : static_cast<int>(length / step) + 1;
        }
        const MILCoEdge coedge(GetEdgeFirstCoEdge(edge).GetTag());
        double t0 = 0.0, t1 = 0.0;
        QVPosition p0, p1;
        if (coedge.GetStartEndParamsPos(&t0, &t1, &p0, &p1).GetStatus() != MIL_OK)
            continue;
        for (int j = 0; j <= n; ++j) {
            QVPosition point;
            if (coedge.EvalAtParam(t0 + j * (t1 - t0) / n, &point, nullptr, nullptr).GetStatus() != MIL_OK)
                continue;
            const QVPosition q = point.project(origin, d);
            if (first) {
                near = q;
                first = false;
                continue;
            }
            if (!second) {
                // Until a second, different projection turns up there is no direction to compare.
                // The first pair is then swapped if near to far does not run along d, and the
                // widening below depends on that order.
                if (q != near) {
                    far = q;
                    if (parallel(normalise(far - near), d) != 1) {
                        const QVPosition t = far;
                        far = near;
                        near = t;
                    }
                    second = true;
                }
                continue;
            }
            // A point on either end adds nothing, and it would leave a vector of almost no length
            // to normalise below.
            if ((q - far).len() < kSame || (q - near).len() < kSame)
                continue;
            // Directions from both ends to q tell where it lies. With near at 0 and far at 10, q
            // at 12 sees both along d and becomes far; q at -3 sees both against d and becomes
            // near; q at 4 sees them opposed and changes nothing.
            const QVVector u = normalise(q - far), w = normalise(q - near);
            if (parallel(u, w) == 1) {
                if (parallel(u, d) == 1)
                    far = q;
                else
                    near = q;
            }
        }
    }
    return 0;
}

int CMfgMcPocketMapper::MakeSectionSheet(const QVPosition& origin, const QVUnitVector& d, const AQVList<int>& faces,
                                         QVBody& sheet) {
    AQVList<QVProfileSegment*> segments;
    for (int i = 0; i < faces.GetCount(); ++i)
        segments.Add(MakeFaceSectionSegment(faces, d, origin, faces[i]));
    // This second list keeps hold of every face segment, because chaining empties the first one
    // when it fails. Without it those segments could no longer be deleted.
    AQVList<QVProfileSegment*> all = segments;
    ChainSectionSegments(segments);
    sheet = MakeSheetFromSegments(segments, d);
    // The closing line is the chain's own; the face segments are the list's.
    for (int i = 0; i < segments.GetCount(); ++i)
        if (!all.Find(segments[i]))
            all.Add(segments[i]);
    for (int i = 0; i < all.GetCount(); ++i)
        delete all[i];
    return sheet.IsNull() ? 0 : 1;
}

// Never returns null; the caller owns the segment, and MakeSectionSheet deletes it after the sheet
// is built.
QVProfileSegment* CMfgMcPocketMapper::MakeFaceSectionSegment(const AQVList<int>& faces, const QVUnitVector& d,
                                                             const QVPosition& origin, int face) {
    auto* s = new QVProfileSegment;
    const QVFace f(face);
    if (GetFaceSurfaceKind(f) == 0) {
        const QVUnitVector n = f.GetPlaneNormal();
        // The cross product is the direction in which the wall's plane cuts the section plane: a
        // normal of (1, 0, 0) and an axis of (0, 0, 1) give (0, -1, 0). The face's extent along
        // it, taken from a point in the section plane, becomes the segment.
        const QVUnitVector w = normalise(QVVector(n) * QVVector(d));
        const QVPosition c = GetFaceInnerPoint(f).project_on_plane(origin, d);
        AQVList<int> one;
        one.Add(face);
        QVPosition a, b;
        FindAxialExtent(c, w, one, a, b);
        SetPos(s, a, b);
        s->SetCurveType(CURVE_TYPE_LINE);
        return s;
    }
    MakeArcSectionSegment(faces, d, origin, face, s);
    s->SetCurveType(CURVE_TYPE_CIRCLE);
    return s;
}

void CMfgMcPocketMapper::MakeArcSectionSegment(const AQVList<int>& faces, const QVUnitVector& d,
                                                const QVPosition& origin, int face, QVProfileSegment* s) {
    if (!s || GetFaceSurfaceKind(QVFace(face)) != 1)
        return;
    // The arc pieces of the face's outer loop, walked from its start coedge, joined into one.
    int count = 0;
    // The call also sets count, which bounds the walk: the coedges of a loop form a ring, so
    // GetNext alone would not end it.
    QVCoEdge c = FindFirstArcAfterLine(faces, face, count);
    QVPosition start(0, 0, 0), end(0, 0, 0), mid(0, 0, 0);
    int found = 0;
    for (int i = 0; i < count && !c.IsNull(); ++i, c = c.GetNext()) {
        if (c.GetSimpleCurveKind(nullptr, nullptr) == 0)
            continue;
        // All points are brought into the section plane, so the arcs at the two ends of a wall
        // fall on each other and can be compared.
        const QVPosition a = GetCoEdgeStartPos(c).project_on_plane(origin, d);
        const QVPosition b = GetCoEdgeEndPos(c).project_on_plane(origin, d);
        const QVPosition m = c.GetMidPos().project_on_plane(origin, d);
        // A closed edge starts and ends at one point and gives no arc with two ends.
        if (Meet(a, b))
            continue;
        // Skips an arc with the same two ends as the one already held. On a quarter-round wall the
        // first arc runs from (10, 0) to (0, 10) and the one at the other end comes back from (0,
        // 10) to (10, 0). The found flag keeps the initial zero points from counting as ends.
        if ((Meet(a, start) || Meet(a, end)) && (Meet(b, start) || Meet(b, end)) && found)
            continue;
        if (!found) {
            start = a;
            end = b;
            mid = m;
            found = 1;
        } else {
            const QVPosition arc[3] = {a, b, m};
            MergeArcIntoSegmentPoints(arc, start, end, mid);
        }
    }
    SetPos(s, start, end);
    SetMid(s, mid);
}

// Leaves the list either in order, each segment starting where the one before it ends, or empty,
// which yields no sheet. It deletes nothing: dropped segments still belong to MakeSectionSheet.
void CMfgMcPocketMapper::ChainSectionSegments(AQVList<QVProfileSegment*>& segments) {
    if (segments.GetCount() == 0)
        return;
    // The chain starts at a segment with a free end; a closed ring of segments has none.
    int startAt = -1;
    for (int i = 0; i < segments.GetCount() && startAt < 0; ++i)
        if (HasFreeEnd(segments, i))
            startAt = i;
    if (startAt < 0) {
        segments.RemoveAll();
        return;
    }
    AQVList<QVProfileSegment*> rest = segments;
    AQVList<QVProfileSegment*> chain;
    QVProfileSegment* current = rest[startAt];
    // remove takes a position, so the pointer is fetched first; afterwards the same index would
    // name the following segment.
    rest.remove(startAt);
    // The free end leads: the chain grows from the other end.
    {
        // HasFreeEnd promises one free end but not which. If the start is met by another segment,
        // the free one is the end, and a swap brings it to the front.
        bool startFree = true;
        for (int j = 0; j < rest.GetCount() && startFree; ++j)
            if (Meet(Start(current), Start(rest[j])) || Meet(Start(current), End(rest[j])))
                startFree = false;
        if (!startFree)
            SwapEnds(current);
    }
    chain.Add(current);
    while (rest.GetCount() > 0) {
        const QVPosition cs = Start(current), ce = End(current);
        int taken = -1;
        for (int j = 0; j < rest.GetCount() && taken < 0; ++j) {
            QVProfileSegment* t = rest[j];
            const QVPosition ts = Start(t), te = End(t);
            // Segments come from their faces in no common direction, so all four pairings are
            // tried. With the current piece running (0, 0) to (10, 0) and a candidate (10, 5) to
            // (10, 0), the ends meet and the candidate is turned to run (10, 0) to (10, 5).
            if (Meet(ce, ts)) {
                taken = j;
            } else if (Meet(ce, te)) {
                SwapEnds(t);
                taken = j;
            } else if (Meet(cs, ts)) {
                SwapEnds(current);
                taken = j;
            } else if (Meet(cs, te)) {
                SwapEnds(current);
                SwapEnds(t);
                taken = j;
            }
        }
        // Nothing left touches the current piece, so the walls form more than one run, as two
        // facing walls do, and no single outline exists.
        if (taken < 0) {
            segments.RemoveAll();
            return;
        }
        current = rest[taken];
        rest.remove(taken);
        chain.Add(current);
    }
    // The line spans the opening. Walls (0, 5) to (0, 0) to (10, 0) to (10, 5) are closed by (10,
    // 5) to (0, 5). MakeSectionSheet finds this segment missing from its own list and adds it
    // there to be deleted.
    if (chain.GetCount() > 1) {
        auto* closing = new QVProfileSegment;
        SetPos(closing, End(chain[chain.GetCount() - 1]), Start(chain[0]));
        closing->SetCurveType(CURVE_TYPE_LINE);
        chain.Add(closing);
    }
    segments = chain;
}

// Expects the pieces in chain order, because only the start point of each is handed over with its
// curve. Returns a null body when any piece has no curve or the sheet fails the check at the end.
QVBody CMfgMcPocketMapper::MakeSheetFromSegments(const AQVList<QVProfileSegment*>& segments, const QVUnitVector& d) {
    const int n = segments.GetCount();
    if (n == 0)
        return QVBody();
    std::vector<int> curves(static_cast<size_t>(n), 0);
    std::vector<double> points(3 * static_cast<size_t>(n), 0.0);
    QVModelOps ops;
    for (int i = 0; i < n; ++i) {
        const QVProfileSegment* s = segments[i];
        const QVPosition a = Start(s), b = End(s);
        if (s->GetCurveType() == CURVE_TYPE_LINE) {
            curves[static_cast<size_t>(i)] = ops.CreateLine(a, b).GetTag();
        } else if (s->GetCurveType() == CURVE_TYPE_CIRCLE) {
            QVPosition centre;
            QVUnitVector axis;
            double radius = 0.0;
            // The middle point picks the arc: from (1, 0) to (-1, 0), a middle of (0, 1) gives the
            // axis +z and a middle of (0, -1) gives -z.
            if (CircleThroughThreePoints(a, Mid(s), b, centre, axis, radius) == 1)
                curves[static_cast<size_t>(i)] = ops.CreateArc(centre, axis, radius, a, b).GetTag();
        }
        // An outline piece without a curve (a wall of no section kind, a full circle or three
        // collinear points) leaves the outline open: no sheet.
        if (curves[static_cast<size_t>(i)] == 0) {
            // The curves made so far belong to no sheet yet, so they are deleted here.
            for (int k = 0; k < i; ++k)
                if (curves[static_cast<size_t>(k)] != 0)
                    QVCurve(curves[static_cast<size_t>(k)]).DeleteCurve();
            return QVBody();
        }
        points[3 * static_cast<size_t>(i)] = a.x();
        points[3 * static_cast<size_t>(i) + 1] = a.y();
        points[3 * static_cast<size_t>(i) + 2] = a.z();
    }
    QVBody sheet = ops.MakeSheetFromCurveList(n, curves.data(), points.data(), d);
    if (sheet.IsNull())
        return sheet;
    // A profile sheet is one face bounded by edges that all lie on it.
    QVTagList faces, edges;
    sheet.GetAllFaces(faces);
    sheet.GetAllEdges(edges);
    bool sound = faces.GetCount() == 1 && edges.GetCount() > 0;
    for (int i = 0; i < edges.GetCount() && sound; ++i)
        sound = !GetEdgeFirstCoEdge(QVEdge(edges[i])).IsNull();
    // A sheet that fails is deleted here, so the caller has only a null body to test for.
    if (!sound) {
        sheet.DeleteBody();
        return QVBody();
    }
    return sheet;
}

// Finds the centre where the perpendicular bisectors of s-m and m-e cross. For (1, 0), (0, 1),
// (-1, 0) they cross at (0, 0), with radius 1 and axis +z. On 0 the outputs are not set, so they
// may be read only after a 1.
int CMfgMcPocketMapper::CircleThroughThreePoints(const QVPosition& s, const QVPosition& m, const QVPosition& e,
                                                 QVPosition& centre, QVUnitVector& axis, double& radius) {
    const QVUnitVector u = normalise(m - s), w = normalise(e - m);
    double c = u % w;
    // Rounding can push the product of two unit vectors just past 1. The clamp brings it back so
    // that the exact comparison below still recognises points on one line.
    if (c > 1.0)
        c = 1.0;
    if (c < -1.0)
        c = -1.0;
    if (c == 1.0 || c == -1.0)
        return 0;
    const QVUnitVector n = normalise(QVVector(u) * QVVector(w));
    const QVUnitVector b1 = normalise(QVVector(n) * QVVector(u));
    const QVUnitVector b2 = normalise(QVVector(n) * QVVector(w));
    const QVPosition p1 = s + 0.5 * (m - s);
    const QVPosition p2 = m + 0.5 * (e - m);
    QVPosition x;
    if (QVIntersectLineLine(p1, p2, b1, b2, x) == 0)
        return 0;
    centre = x;
    axis = normalise(QVVector(normalise(s - centre)) * QVVector(normalise(m - centre)));
    radius = (m - centre).len();
    return 1;
}
