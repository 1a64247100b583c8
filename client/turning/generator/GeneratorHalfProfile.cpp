// The generator's half profile: the profile sheet rebuilt from lines and arcs where the turned
// body's section has free-form edges, and the profile records read from the sheet's loop.
#include <algorithm>
#include <cmath>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/generator/GeneratorSupport.h"
#include "turning/generator/TqvTurnProfileGenerator.h"

namespace {

using namespace turngen;

// The centre and radius of the circle through three points of a plane of normal +Z; 0 when they
// are collinear. axis is +Z or -Z so that the circle runs from a through b to c.
int CircleThroughThree(const QVPosition& a, const QVPosition& b, const QVPosition& c, QVPosition& centre,
                       QVUnitVector& axis, double& radius) {
    const double d = 2.0 * (a.x() * (b.y() - c.y()) + b.x() * (c.y() - a.y()) + c.x() * (a.y() - b.y()));
    const double scale = std::max({a.distance(b), b.distance(c), a.distance(c)});
    if (std::fabs(d) <= 1e-12 * scale * scale) return 0;
    const double a2 = a.x() * a.x() + a.y() * a.y(), b2 = b.x() * b.x() + b.y() * b.y(),
                 c2 = c.x() * c.x() + c.y() * c.y();
    const double ux = (a2 * (b.y() - c.y()) + b2 * (c.y() - a.y()) + c2 * (a.y() - b.y())) / d;
    const double uy = (a2 * (c.x() - b.x()) + b2 * (a.x() - c.x()) + c2 * (b.x() - a.x())) / d;
    centre = QVPosition(ux, uy, a.z());
    radius = centre.distance(a);
    // Counter-clockwise about +Z from a through b to c when the turn a, b, c is to the left.
    axis = QVUnitVector(0.0, 0.0, d > 0.0 ? 1.0 : -1.0);
    return 1;
}

// What the coedge's points lie on: 0 the line through its ends, 1 the circle through its start,
// middle and end, -1 neither (within a millionth of its length, and never more than QV_RESABS).
int ShapeOfPoints(const QVCoEdge& coedge) {
    double t0 = 0.0, t1 = 0.0;
    QVPosition a, c;
    if (!CoEdgeParamRange(coedge, t0, t1, &a, &c)) return -1;
    const QVPosition b = coedge.GetMidPos();
    const double length = coedge.GetLength();
    const double tolerance = std::min(QV_RESABS, std::max(1e-9, 1e-6 * length));
    QVPosition centre;
    QVUnitVector axis(0.0, 0.0, 0.0);
    double radius = 0.0;
    const int circle = CircleThroughThree(a, b, c, centre, axis, radius);
    int onLine = 1, onCircle = circle;
    const QVVector chord = c - a;
    const double chordLength = chord.len();
    for (int k = 1; k < 8; ++k) {
        const QVPosition p = CoEdgePositionAtParam(coedge, t0 + (t1 - t0) * k / 8.0);
        if (chordLength > 0.0 && ((p - a) * chord).len() / chordLength > tolerance) onLine = 0;
        if (circle && std::fabs(p.distance(centre) - radius) > tolerance) onCircle = 0;
    }
    return onLine ? 0 : onCircle ? 1 : -1;
}

// Whether a coedge's curve becomes a line (0), an arc (1) or stays (2).
int ReplacementOf(const QVCoEdge& coedge, double shortEdgeLength) {
    const QVEdge edge = coedge.GetEdge();
    const int simple = GetEdgeCurveKind(edge);
    // A free-form edge whose points lie on a line or a circle is that line or arc, whatever the
    // face across it (a sheet's edge has none).
    if (simple != 0 && simple != 1) {
        const int shape = ShapeOfPoints(coedge);
        if (shape >= 0) return shape;
    }
    auto across = [&]() { return GetFaceSurfaceKind(coedge.GetAdjacentFace()); };
    if (simple == 1) {
        if (edge.GetLength() < shortEdgeLength - 1e-8) return across() == 3 ? 1 : 0;
        return 1;
    }
    if (simple == 0) return 0;
    const int face = across();
    if (face == 0 || face == 1) return 0;
    if (face == 3) return 1;
    return 2;
}

}  // namespace

QVBody TqvTurnProfileGenerator::RebuildFaceFromLinesAndArcs(const QVFace& face, int& replaced) const {
    replaced = 0;
    QVTagList coedges;
    GetFaceAllLoopEdges(face, &coedges);
    const int n = coedges.GetCount();
    if (n == 0) return QVBody();
    std::vector<double> corners(3 * static_cast<std::size_t>(n), 0.0);
    std::vector<int> curves(static_cast<std::size_t>(n), 0);
    int mode = 0;
    const int had = GetQVGlobalMode(2, &mode);
    SetQVGlobalMode(2, 1);
    QVModelOps ops;
    for (int i = 0; i < n; ++i) {
        const QVCoEdge coedge(coedges[i]);
        double t0 = 0.0, t1 = 0.0;
        QVPosition start, end;
        CoEdgeParamRange(coedge, t0, t1, &start, &end);
        const QVCurve own = GetCurveOfEdge(coedge.GetEdge());
        const int kind = own.GetTag() ? GetCurveKind(own) : 8;
        int as = kind == 0 ? 0 : kind == 1 ? 1 : kind == 2 ? 2 : -1;
        if (as < 0) {
            as = ReplacementOf(coedge, m_shortEdgeLength);
            if (as != 2) replaced = 1;
        }
        QVCurve curve;
        if (as == 0) {
            if (start.distance(end) > 1e-8) curve = ops.CreateLine(start, end);
        } else if (as == 1) {
            QVPosition centre;
            QVUnitVector axis(0.0, 0.0, 0.0);
            double radius = 0.0;
            if (CircleThroughThree(start, coedge.GetMidPos(), end, centre, axis, radius))
                curve = ops.CreateCircle(centre, axis, radius);
        } else {
            // The kept curve runs with its coedge, from this corner to the next.
            OrientCurveAlongCoEdge(coedge, curve);
        }
        corners[3 * static_cast<std::size_t>(i)] = start.x();
        corners[3 * static_cast<std::size_t>(i) + 1] = start.y();
        corners[3 * static_cast<std::size_t>(i) + 2] = start.z();
        curves[static_cast<std::size_t>(i)] = curve.GetTag();
    }
    SetQVGlobalMode(2, had ? mode : 0);
    QVBody sheet;
    if (replaced) {
        int complete = 1;
        for (const int c : curves) complete = complete && c != 0;
        if (complete)
            sheet = ops.MakeSheetFromCurves(n, curves.data(), corners.data(), face.GetPlaneNormal(), nullptr, 0.0);
        if (sheet.GetTag()) {
            // The curves are the sheet's now.
            RemoveBodyRedundantTopology(sheet);
            curves.assign(curves.size(), 0);
        }
    }
    // Curves that no sheet took.
    for (const int c : curves) {
        if (c == 0 || !MDLIsEntity(c)) continue;
        QVCurve curve(c);
        DeleteCurveEntity(curve);
    }
    return sheet;
}

void TqvTurnProfileGenerator::RebuildHalfProfile(QVBody& profileSheet, QVBody& turnedBody) const {
    QVBody work = turnedBody.Copy();
    if (work.GetTag() == 0) return;
    QVTagList front, back;
    const int cut = work.Section(m_axisPoint, QVVector(0.0, 0.0, 1.0), front, back);
    // The section keeps the body as its first piece; every other piece is a new body.
    if (!front.find(work.GetTag()) && !back.find(work.GetTag())) DeleteQuietly(work);
    DeleteTagBodies(front);
    if (!cut || back.GetCount() == 0) {
        DeleteTagBodies(back);
        return;
    }
    QVBody half(back[0]);
    for (int i = 1; i < back.GetCount(); ++i) {
        QVBody other(back[i]);
        DeleteQuietly(other);
    }
    QVTagList upper, lower;
    const int cut2 = half.Section(m_axisPoint, QVVector(0.0, 1.0, 0.0), upper, lower);
    if (!upper.find(half.GetTag()) && !lower.find(half.GetTag())) DeleteQuietly(half);
    DeleteTagBodies(lower);
    if (!cut2 || upper.GetCount() == 0) {
        DeleteTagBodies(upper);
        return;
    }
    QVFace profileFace;
    QVTagList faces;
    QVBody(upper[0]).GetAllFaces(faces);
    for (int i = 0; i < faces.GetCount() && profileFace.GetTag() == 0; ++i) {
        const QVFace face(faces[i]);
        if (GetFaceSurfaceKind(face) != 0) continue;
        const QVUnitVector n = face.GetPlaneNormal();
        if ((QVVector(n) * QVVector(0.0, 0.0, 1.0)).len() < 1e-8) profileFace = face;
    }
    int replaced = 0;
    QVBody newSheet = profileFace.GetTag() ? RebuildFaceFromLinesAndArcs(profileFace, replaced) : QVBody();
    QVBody newTurned = newSheet.GetTag() ? MakeTurnedBody(newSheet) : QVBody();
    if (newSheet.GetTag() && newTurned.GetTag()) {
        DeleteQuietly(turnedBody);
        DeleteQuietly(profileSheet);
        turnedBody = newTurned;
        profileSheet = newSheet;
    } else {
        DeleteQuietly(newSheet);
        DeleteQuietly(newTurned);
    }
    DeleteTagBodies(upper);
}

int TqvTurnProfileGenerator::ReadHalfProfile(const QVBody& sheet, std::vector<HalfProfileSegment>& loop) {
    loop.clear();
    const QVFace face = sheet.GetFirstFace();
    const QVLoop outer = face.GetTag() ? face.GetOuterLoop() : QVLoop();
    if (outer.GetTag() == 0) return 0;
    QVTagList coedges;
    outer.GetCoEdges(coedges);
    const int n = coedges.GetCount();
    if (n < 2) return 0;
    auto flat = [](const QVPosition& p) { return QVPosition(p.x(), p.y(), 0.0); };
    for (int i = 0; i < n; ++i) {
        const QVCoEdge coedge(coedges[i]);
        HalfProfileSegment s;
        s.start = flat(GetCoEdgeStartPos(coedge));
        s.end = flat(GetCoEdgeStartPos(QVCoEdge(coedges[(i + 1) % n])));
        s.mid = flat(coedge.GetMidPos());
        const QVCurve curve = GetCurveOfEdge(coedge.GetEdge());
        QVPosition centre;
        QVVector axis;
        double radius = 0.0;
        if (curve.GetTag() && GetCurveKind(curve) == 1 && curve.GetCircleParams(centre, axis, radius)) {
            s.isArc = 1;
            s.centre = flat(centre);
            s.radius = radius;
        } else if (curve.GetTag() && GetCurveKind(curve) != 0 && ShapeOfPoints(coedge) == 1) {
            // A free-form edge on a circle: the arc through its start, middle and end.
            QVUnitVector sense(0.0, 0.0, 0.0);
            if (CircleThroughThree(s.start, s.mid, s.end, centre, sense, radius)) {
                s.isArc = 1;
                s.centre = flat(centre);
                s.radius = radius;
            }
        }
        loop.push_back(s);
    }
    // Counter-clockwise about +Z, as the swept volume's sign asks.
    if (HalfProfileSweptVolumeFactor(loop) < 0.0) {
        std::vector<HalfProfileSegment> reversed;
        for (auto it = loop.rbegin(); it != loop.rend(); ++it) {
            HalfProfileSegment s = *it;
            std::swap(s.start, s.end);
            reversed.push_back(s);
        }
        loop.swap(reversed);
    }
    return 1;
}
