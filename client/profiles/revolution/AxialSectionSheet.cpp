#include "profiles/revolution/AxialSectionSheet.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILCurve.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILSurface.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVSurface.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/builder/ProfileBuilder.h"
#include "profiles/revolution/RevolutionGeometry.h"

namespace {

QVPosition SectionFoot(const QVPosition& p, const QVPosition& axisPoint, const QVVector& axis) {
    return p.project(axisPoint, axis);
}

double SectionDot(const QVVector& a, const QVVector& b) {
    return std::clamp(a % b, -1.0, 1.0);
}

bool SectionOpposite(double d) {
    return d > -1.0 - QV_RESABS && d < -1.0 + QV_RESABS;
}

bool SectionNearZero(double x) {
    return x > -QV_RESABS && x < QV_RESABS;
}

void SectionDeleteBody(int tag) {
    if (tag && MDLIsEntity(tag))
        QVBody(tag).DeleteBody();
}

bool SectionIsOnCurve(int edge, const QVPosition& p) {
    const MILCurve curve(QVEdge(edge).GetCurve().GetTag());
    const MILResult<int> r = curve.IsPointOnCurve(p);
    return r.GetStatus() == MIL_OK && r.GetValue() != 0;
}

void SectionEdgeEnds(int edge, QVPosition& start, QVPosition& end) {
    start = QVPosition();
    end = QVPosition();
    GetEdgeEndPoints(QVEdge(edge), &start, &end);
}

// A circle about the axis with its centre on it.
bool SectionIsAxisCircle(const QVCoEdge& fin, const QVVector& axis, const QVPosition& axisPoint) {
    if (fin.GetCircleParams(nullptr, nullptr) != 1)
        return false;
    QVPosition centre;
    QVVector circleAxis;
    double radius = 0.0;
    if (MILEdge(fin.GetEdge().GetTag()).GetCircleParams(centre, circleAxis, radius).GetStatus() != MIL_OK)
        return false;
    const QVVector u = normalise(circleAxis), v = normalise(axis);
    const QVVector reversed = -v;
    if (!(u == v || u == reversed))
        return false;
    return centre.is_on_line(QVUnitVector(v), axisPoint) != 0;
}

// The second way to the section ends: the face moved so that the axis is the X axis; the points of
// it nearest the two ends of its box along the axis, evaluated on the face's own surface.
int SectionEndsFromParameters(int face, const QVVector& axis, const QVPosition& axisPoint,
                              const QVPosition& reference, QVPosition& first, QVPosition& second) {
    QVBody sheet = CreateFaceSheetBody(QVFace(face));
    if (sheet.IsNull())
        return 0;
    int result = 0;
    QVTransf forward, inverse;
    sheet.AlignToXAxis(axisPoint, axis, forward, inverse);
    const QVFace moved = sheet.GetFirstFace();
    const QVBox box = MILFace(moved.GetTag()).GetBox().GetValue();
    const QVPosition high(box.high().x(), 0.0, 0.0), low(box.low().x(), 0.0, 0.0);
    const MILResult<QVPosition> onHigh = MILFace(moved.GetTag()).GetClosestPointOn(high);
    const MILResult<QVPosition> onLow = MILFace(moved.GetTag()).GetClosestPointOn(low);
    const QVSurface movedSurface(MILFace(moved.GetTag()).GetSurface().GetTag());
    double uvHigh[2] = {0, 0}, uvLow[2] = {0, 0};
    if (onHigh.GetStatus() == MIL_OK && onLow.GetStatus() == MIL_OK &&
        movedSurface.GetParam(onHigh.GetValue(), uvHigh) && movedSurface.GetParam(onLow.GetValue(), uvLow)) {
        const QVSurface own(MILFace(face).GetSurface().GetTag());
        QVPosition a, b;
        QVVector na, nb;
        if (own.EvalDerivatives(uvHigh[0], uvHigh[1], 0, 0, a, nullptr, na) &&
            own.EvalDerivatives(uvLow[0], uvLow[1], 0, 0, b, nullptr, nb)) {
            const int ra = RotatePointIntoAxialHalfPlane(a, axisPoint, axis, reference, first);
            const int rb = RotatePointIntoAxialHalfPlane(b, axisPoint, axis, reference, second);
            result = ra && rb ? 1 : 0;
        }
    }
    sheet.DeleteBody();
    return result;
}

// Profile segment of a curve between two points; the segment keeps its own copy of the curve.
QVProfileSegment* SectionSegment(const QVCurve& curve, const QVPosition& start, const QVPosition& end) {
    return new QVProfileSegment(curve.GetTag(), start.get_coords(), end.get_coords(), 0);
}

QVProfileSegment* SectionLine(const QVPosition& start, const QVPosition& end) {
    QVCurve line = TheModelOps().CreateLine(start, end);
    if (line.IsNull())
        return nullptr;
    QVProfileSegment* segment = SectionSegment(line, start, end);
    DeleteCurveEntity(line);
    return segment;
}

QVPosition SectionStartOf(const QVProfileSegment* s) {
    double p[3];
    s->GetStartPos(p);
    return QVPosition(p);
}

QVPosition SectionEndOf(const QVProfileSegment* s) {
    double p[3];
    s->GetEndPos(p);
    return QVPosition(p);
}

bool SectionAccepted(int body) {
    if (!body)
        return false;
    int valid = 0;
    const MILResult<int> checked = MDLBody(body).MILCheck(&valid);
    return checked.GetValue() != 0 && valid != 0;
}

} // namespace

int RotatePointIntoAxialHalfPlane(const QVPosition& a, const QVPosition& b, const QVVector& axisDirection,
                                  const QVPosition& r, QVPosition& result) {
    if (axisDirection == QVNullVector)
        return 0;
    const QVPosition k = SectionFoot(r, b, axisDirection);
    const QVUnitVector u = normalise(r - k);
    if (u == QVNullUnitVector)
        return 0;
    const QVPosition q = SectionFoot(a, b, axisDirection);
    const double d = (a - q).len();
    result = q + d * u;
    return result.is_on_plane(r, normalise(u * axisDirection));
}

int GetFaceSectionEnds(int face, const QVVector& axisDirection, const QVPosition& axisPoint,
                       const QVPosition& reference, QVPosition& first, QVPosition& second) {
    AqvLinkList<int> ends;
    QVPosition movable = axisPoint;
    if (!GetFaceEndCoEdges(QVFace(face), ends, movable, axisDirection))
        return 0;
    int counted = 0;
    for (int i = 0; i < ends.num_entry(); ++i) {
        const QVCoEdge fin(ends[i]);
        if (!ends[i] || !SectionIsAxisCircle(fin, axisDirection, axisPoint))
            continue;
        const QVPosition middle = fin.GetMidPos();
        if (counted == 0) {
            RotatePointIntoAxialHalfPlane(middle, axisPoint, axisDirection, reference, first);
            counted = 1;
        } else {
            if (RotatePointIntoAxialHalfPlane(middle, axisPoint, axisDirection, reference, second))
                return 1;
            break;
        }
    }
    return SectionEndsFromParameters(face, axisDirection, axisPoint, reference, first, second);
}

int FindOverhangingSectionEnd(const QVPosition* points, int n, const QVVector& axisDirection,
                              const QVPosition& axisPoint, int* index) {
    if (!points || n < 1)
        return 0;
    for (int end = 0; end < 2; ++end) {
        const QVPosition& q = end == 0 ? points[0] : points[n];
        const QVUnitVector rq = normalise(q - SectionFoot(q, axisPoint, axisDirection));
        for (int j = 0; j < n; ++j) {
            const QVPosition& a = points[j];
            const QVPosition& b = points[j + 1];
            const QVPosition f = q.project(a, a - b);
            const QVUnitVector df = normalise(f - SectionFoot(f, axisPoint, axisDirection));
            const QVUnitVector e = normalise(f - f.project(q, axisDirection));
            if (!SectionOpposite(SectionDot(df, e)))
                continue;
            const QVUnitVector va = normalise(a - a.project(q, rq));
            const QVUnitVector vb = normalise(b - b.project(q, rq));
            if (!SectionOpposite(SectionDot(va, vb)))
                continue;
            if (index)
                *index = end == 0 ? 0 : n - 1;
            return 1;
        }
    }
    return 0;
}

int TrimOverhangingSectionEnds(AQVList<int>& faces, QVPosition*& points, AqvLinkList<int>& edges,
                               const QVVector& axisDirection, const QVPosition& axisPoint,
                               const AQVList<int>* protectedFaces) {
    int removed = 0;
    // Each round removes at least one edge, so the walk ends with the edges.
    while (edges.num_entry() > 0) {
        int k = -1;
        if (!FindOverhangingSectionEnd(points, edges.num_entry(), axisDirection, axisPoint, &k) || k < 0)
            break;
        if (k >= faces.GetCount())
            break;
        if (protectedFaces && protectedFaces->Find(faces[k]))
            break;
        edges.remove(edges[k]);
        faces.Remove(faces[k]);
        ++removed;
        if (k == 0)
            ++points;
        if (edges.num_entry() == 0)
            break;
        // The new end and the segment next to it: a segment running straight out from the axis to
        // the end goes as well.
        const int last = edges.num_entry();
        const int at = k == 0 ? 0 : last;
        const QVPosition& q = points[at];
        const QVPosition& neighbour = points[at == 0 ? 1 : at - 1];
        const QVUnitVector r1 = normalise(q - SectionFoot(q, axisPoint, axisDirection));
        const QVUnitVector r2 = normalise(q - neighbour);
        if (r1 == r2) {
            const int drop = k == 0 ? 0 : last - 1;
            if (drop >= faces.GetCount())
                break;
            edges.remove(edges[drop]);
            faces.Remove(faces[drop]);
            ++removed;
            if (k == 0)
                ++points;
        }
    }
    return removed;
}

void BuildSectionProfileSheet(int& body, const AqvLinkList<int>& edges, const QVVector& normal,
                              const QVVector& axisDirection, const QVPosition& axisPoint, int closureMode) {
    body = 0;
    if (edges.num_entry() == 0)
        return;
    QVSegmentList* segments = new QVSegmentList;
    for (int i = 0; i < edges.num_entry(); ++i) {
        const QVEdge edge(edges[i]);
        QVCurve copy = QVCurve(edge.GetCurve().GetTag()).Copy();
        if (copy.IsNull())
            continue;
        if (!GetEdgeCurveOrientation(edge)) {
            QVCurve reversed = copy.GetReversed();
            DeleteCurveEntity(copy);
            copy = reversed;
            if (copy.IsNull())
                continue;
        }
        QVPosition start, end;
        SectionEdgeEnds(edges[i], start, end);
        segments->AddUnique(SectionSegment(copy, start, end));
        DeleteCurveEntity(copy);
    }

    ProfileBuilder builder;
    AQV_Lin_List chain;
    if (segments->GetCount() == 0 || !builder.ChainProfileSegments(segments, chain, nullptr)) {
        ProfileBuilder::FreeProfileSegmentList(segments);
        return;
    }
    QVSegmentList* ordered = new QVSegmentList;
    for (int i = 0; i < chain.num_entry(); ++i)
        ordered->AddUnique(static_cast<QVProfileSegment*>(chain[i]));
    segments->RemoveAll();
    delete segments;
    segments = ordered;
    const int closes = builder.AlignSegmentDirections(segments, 0.0);

    if (!closes) {
        const QVPosition s = SectionStartOf((*segments)[0]);
        const QVPosition e = SectionEndOf((*segments)[segments->GetCount() - 1]);
        const QVPosition h = s.project(axisPoint, axisDirection);
        const QVPosition l = e.project(axisPoint, axisDirection);
        const double m = (h - s).len(), o = (l - e).len(), t = (l - h).len();
        QVProfileSegment* front = nullptr;
        QVProfileSegment* back = nullptr;
        if (!((SectionNearZero(m) && SectionNearZero(o)) || SectionNearZero(t))) {
            if (closureMode == 0) {
                if (!SectionNearZero(m))
                    front = SectionLine(h, s);
                if (!SectionNearZero(o))
                    back = SectionLine(e, l);
            } else {
                QVUnitVector r = normalise(s - h);
                if (r == QVNullUnitVector)
                    r = normalise(e - l);
                const double w = std::fabs(o - m);
                if (o > m + QV_RESABS || m > o + QV_RESABS) {
                    const QVPosition q = o > m + QV_RESABS ? s + w * r : e + w * r;
                    front = SectionLine(q, s);
                    back = SectionLine(e, q);
                }
            }
        }
        if (front) {
            QVSegmentList* withFront = new QVSegmentList;
            withFront->Add(front);
            for (int i = 0; i < segments->GetCount(); ++i)
                withFront->AddUnique((*segments)[i]);
            segments->RemoveAll();
            delete segments;
            segments = withFront;
        }
        if (back)
            segments->Add(back);
    }

    if (builder.OrientClosedProfile(segments, normalise(normal), &builder, 1, 1, 0.0, 0.0)) {
        body = builder.GetBody().GetTag();
    }
    ProfileBuilder::FreeProfileSegmentList(segments);
}

int* MakeAxialSectionSheet(int& body, AqvLinkList<int>& edges, AQVList<int>& faces, const QVVector& normal,
                           int closed, const QVVector& axisDirection, const QVPosition& axisPoint,
                           const AQVList<int>* protectedFaces, int closureMode) {
    body = 0;
    const int n = edges.num_entry();
    if (n == 0 || faces.GetCount() < n)
        return &body;
    std::vector<QVPosition> store(n + 3);
    QVPosition* points = store.data();
    int c = n;

    if (n == 1) {
        QVPosition s, e;
        SectionEdgeEnds(edges[0], s, e);
        QVPosition a, b;
        if (GetFaceSectionEnds(faces[0], axisDirection, axisPoint, s, a, b)) {
            points[0] = a;
            points[1] = b;
        } else {
            points[0] = s;
            points[1] = e;
        }
        c = closed ? 1 : 2;
    } else {
        for (int i = 0; i + 1 < n; ++i) {
            QVPosition si, ei, sj, ej;
            SectionEdgeEnds(edges[i], si, ei);
            SectionEdgeEnds(edges[i + 1], sj, ej);
            const QVPosition r = si.is_on_line(normalise(axisDirection), axisPoint) ? ei : si;
            QVPosition s1, t1, u2, w2;
            if (!GetFaceSectionEnds(faces[i], axisDirection, axisPoint, r, s1, t1) ||
                !SectionIsOnCurve(edges[i], s1) || !SectionIsOnCurve(edges[i], t1)) {
                s1 = si;
                t1 = ei;
            }
            if (!GetFaceSectionEnds(faces[i + 1], axisDirection, axisPoint, r, u2, w2) ||
                !SectionIsOnCurve(edges[i + 1], u2) || !SectionIsOnCurve(edges[i + 1], w2)) {
                u2 = sj;
                w2 = ej;
            }
            if (!(s1 == u2 || s1 == w2 || t1 == u2 || t1 == w2)) {
                s1 = si;
                t1 = ei;
                u2 = sj;
                w2 = ej;
            }
            QVPosition shared, free;
            if (s1 == u2 || s1 == w2) {
                shared = s1;
                free = t1;
            } else if (t1 == u2 || t1 == w2) {
                shared = t1;
                free = s1;
            } else {
                return &body;
            }
            points[i] = free;
            if (i == n - 2) {
                points[n - 1] = shared;
                if (!closed) {
                    points[n] = shared == u2 ? w2 : u2;
                    ++c;
                }
            }
        }
    }

    int last = c - 1;
    if (!closed && closureMode == 0) {
        const int removed =
            TrimOverhangingSectionEnds(faces, points, edges, axisDirection, axisPoint, protectedFaces);
        c -= removed;
        last -= removed;
    }
    if (last < 0 || edges.num_entry() == 0)
        return &body;
    const double along = axisDirection % (points[0] - points[last]);
    if (SectionNearZero(along))
        closed = 1;
    if (!closed && closureMode == 0) {
        const QVUnitVector axis = normalise(axisDirection);
        const QVPosition lastPoint = points[last];
        if (!lastPoint.is_on_line(axis, axisPoint))
            points[c++] = SectionFoot(lastPoint, axisPoint, axisDirection);
        if (!points[0].is_on_line(axis, axisPoint))
            points[c++] = SectionFoot(points[0], axisPoint, axisDirection);
    }

    int sheet = 0;
    BuildSectionProfileSheet(sheet, edges, normal, axisDirection, axisPoint, closureMode);
    if (!SectionAccepted(sheet)) {
        SectionDeleteBody(sheet);
        QVTagList list;
        for (int i = 0; i < edges.num_entry(); ++i)
            list.push(edges[i]);
        sheet = TheModelOps().MakeSheetFromEdges(list, points, c, normalise(normal), 0).GetTag();
        if (!SectionAccepted(sheet)) {
            SectionDeleteBody(sheet);
            sheet = 0;
        }
    }
    body = sheet;
    return &body;
}

int IsEdgeOnLine(int edge, const QVVector& direction, const QVPosition& point) {
    const MILEdge e(edge);
    const MILResult<QVPosition> s = e.GetStartPos(), t = e.GetEndPos(), m = e.GetMidPos();
    if (s.GetStatus() != MIL_OK || t.GetStatus() != MIL_OK || m.GetStatus() != MIL_OK)
        return 0;
    const QVUnitVector u = normalise(direction);
    return s.GetValue().is_on_line(u, point) && t.GetValue().is_on_line(u, point) &&
                   m.GetValue().is_on_line(u, point)
               ? 1
               : 0;
}

bool CheckFaceEndLevels(int face, const int* kind, int mode, const QVPosition& axisPoint,
                        const QVVector& axisDirection) {
    if (!kind || *kind != 6 || mode != 1)
        return true;
    AqvLinkList<int> fins;
    QVPosition movable = axisPoint;
    GetFaceEndCoEdges(QVFace(face), fins, movable, axisDirection);
    AqvLinkList<int> unique;
    for (int i = 0; i < fins.num_entry(); ++i)
        unique.PushUnique(fins[i]);
    int away = 0;
    for (int i = 1; i < unique.num_entry(); ++i) {
        const QVPosition foot = SectionFoot(QVCoEdge(unique[i]).GetMidPos(), axisPoint, axisDirection);
        if (foot.distance(axisPoint) < QV_RESABS)
            continue;
        if (++away == 2)
            return false;
    }
    return true;
}
