// Substitute curves of the external edges: when an opening closes, the kept faces grow until they
// meet and the edges of the opening run on beyond their ends. Before a hole is solved the external
// faces' surfaces are extended and every external edge gets a curve that continues it (the
// isoparametric line it runs along on a smooth join, else the meeting of its two faces' surfaces);
// every closing step looks an edge's curve up through the table, and the solve attaches the table's
// curves to their edges once the openings are closed.
#include <algorithm>
#include <cmath>

#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/MDLCurve.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVEulerOps.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVSurface.h"
#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "kerdepen/SOLID/DeleteFaceCurveQueries.h"
#include "kerdepen/SOLID/DeleteFaceTopology.h"
#include "kerdepen/SOLID/QVDeleteFaceProblem.h"
#include "modelutil/TopologyAccessors.h"

using namespace deleteface;

namespace {


int IsSmooth(const QVCoEdge& c) {
    // Codes 2, 3 and 4 count as a smooth join. With any other code BuildSubstituteCurves goes
    // straight to the intersection of the two surfaces.
    const int code = c.GetConvexity();
    return code >= 2 && code <= 4 ? 1 : 0;
}

// The direction (0: u constant, 1: v constant) and parameter of the isoparametric line of the
// face's surface that the coedge runs along (within 1e-8): 1, else 0.
int IsoparametricCoEdge(const QVCoEdge& c, int& direction, double& parameter) {
    const QVSurface surface(FaceSurface(QVFace(FaceOf(c))));
    if (surface.GetTag() == 0) return 0;
    double uv[3][2];
    // Start, middle and end stand for the whole coedge, and a point that has no parameters on the
    // surface ends the test with 0.
    const QVPosition points[3] = {c.MILCoEdge::GetStartPos().GetValue(), c.MILCoEdge::GetMidPos().GetValue(),
                                  c.MILCoEdge::GetEndPos().GetValue()};
    for (int i = 0; i < 3; ++i)
        if (!surface.GetParam(points[i], uv[i])) return 0;
    for (int d = 0; d < 2; ++d) {
        // One parameter must hold still at all three points while the other differs between start
        // and end. Points (0.3, 0), (0.3, 0.5) and (0.3, 1) give direction 0 and parameter 0.3. A
        // coedge that returns to its starting parameters fails the second condition and gives 0.
        if (std::fabs(uv[0][d] - uv[1][d]) <= kCoincident && std::fabs(uv[0][d] - uv[2][d]) <= kCoincident &&
            std::fabs(uv[0][1 - d] - uv[2][1 - d]) > kCoincident) {
            direction = d;
            parameter = uv[1][d];
            return 1;
        }
    }
    return 0;
}

// The principal curvature of the coedge's face across the coedge at its middle, signed for the
// face's sense.
double CrossCurvature(const QVCoEdge& c) {
    const QVSurface surface(FaceSurface(QVFace(FaceOf(c))));
    QVVector d1, d2;
    double k1 = 0.0, k2 = 0.0;
    QVUnitVector n;
    const QVPosition mid = c.MILCoEdge::GetMidPos().GetValue();
    // A failed evaluation yields 0, which IsoparametricCurve reads as a flat side.
    if (!surface.EvalAtPos(mid, d1, k1, d2, k2, n)) return 0.0;
    const QVVector t = c.GetMidTangent();
    // These are the absolute cosines between each principal direction and the edge. A direction of
    // zero length counts as lying along the edge, so the other one is preferred.
    const double a1 = std::fabs(d1.len() > 0 ? (d1 / d1.len()) % t : 1.0);
    const double a2 = std::fabs(d2.len() > 0 ? (d2 / d2.len()) % t : 1.0);
    // The direction more nearly square to the edge supplies the curvature. For an edge along the
    // axis of a cylinder of radius 5, the cosines are 1 along the axis and 0 around it, so the
    // size is 0.2, not 0.
    const double k = a1 < a2 ? k1 : k2;
    return FaceSense(QVFace(FaceOf(c))) ? k : -k;
}

// The sense of the new curve against the edge: the edge's curve orientation, inverted when the
// new curve runs against the edge's curve at the edge's middle.
int SenseAgainstEdge(const QVEdge& edge, const QVCurve& curve) {
    const QVCurve own = GetCurveOfEdge(edge);
    const QVPosition mid = edge.GetMidPos();
    QVPosition a, b;
    QVVector ta, tb;
    int sense = GetEdgeCurveOrientation(edge) ? 1 : 0;
    // The tangents are compared at the points nearest the edge's middle, and a negative dot
    // product means opposite directions. If either curve cannot be evaluated there, the edge's own
    // orientation stands.
    if (CurveClosest(own, mid, a, nullptr, &ta) && CurveClosest(curve, mid, b, nullptr, &tb) && ta % tb < 0.0)
        sense = 1 - sense;
    return sense;
}

int PassesThrough(const QVCurve& curve, const QVPosition& p, double tolerance) {
    return CurveDistance(curve, p) <= tolerance ? 1 : 0;
}

int IsoparametricCurve(const QVEdge& edge, double tolerance, QVCurve& made) {
    const QVCoEdge c0(edge.GetFirstCoEdge().GetTag());
    const QVCoEdge c1 = Partner(c0);
    int dir[2] = {0, 0}, iso[2] = {0, 0};
    double par[2] = {0.0, 0.0};
    const QVCoEdge sides[2] = {c0, c1};
    for (int i = 0; i < 2; ++i) {
        const QVSurface s(FaceSurface(QVFace(FaceOf(sides[i]))));
        // A side with no face surface, or with a surface of type 0, offers no isoparametric line,
        // which leaves the choice to the other side.
        if (sides[i].GetTag() && s.GetTag() && s.GetType() != 0) iso[i] = IsoparametricCoEdge(sides[i], dir[i], par[i]);
    }
    if (!iso[0] && !iso[1]) return 0;
    int primary = iso[0] ? 0 : 1, secondary = -1;
    // When both sides qualify, the curved side is taken over the flat one, and between two curved
    // sides the one with the larger signed curvature. With 0 and 0.2 side 1 wins; with 0.2 and
    // -0.5 side 0 wins. Two flat or two equal sides give no preference, and the caller falls back
    // to the intersection.
    if (iso[0] && iso[1]) {
        const double k0 = CrossCurvature(c0), k1 = CrossCurvature(c1);
        const bool z0 = std::fabs(k0) < QV_RESABS, z1 = std::fabs(k1) < QV_RESABS;
        if (z0 && z1) return 0;
        if (z0) primary = 1;
        else if (z1) primary = 0;
        else if (k0 > k1) primary = 0;
        else if (k1 > k0) primary = 1;
        else return 0;
        secondary = 1 - primary;
    }
    QVCurve curve;
    QVSurface(FaceSurface(QVFace(FaceOf(sides[primary])))).MakeIsoparamCurve(curve, dir[primary], par[primary]);
    // The other side's line is tried if the preferred surface could not make one. With a single
    // qualifying side secondary is -1 and there is no second try.
    if (curve.GetTag() == 0 && secondary >= 0)
        QVSurface(FaceSurface(QVFace(FaceOf(sides[secondary])))).MakeIsoparamCurve(curve, dir[secondary], par[secondary]);
    if (curve.GetTag() == 0) return 0;
    QVPosition start, end;
    GetEdgeEndPoints(edge, &start, &end);
    // The line was derived from parameters, so it is measured against the real edge at three
    // points. A rejected curve is deleted here because nobody else holds its tag; an accepted one
    // passes to the caller.
    if (!PassesThrough(curve, edge.GetMidPos(), tolerance) || !PassesThrough(curve, start, tolerance) ||
        !PassesThrough(curve, end, tolerance)) {
        DeleteCurve(curve.GetTag());
        return 0;
    }
    made = curve;
    return 1;
}

int IntersectionCurve(const QVEdge& edge, double tolerance, QVCurve& made) {
    const QVCoEdge c0(edge.GetFirstCoEdge().GetTag());
    const int s0 = FaceSurface(QVFace(FaceOf(c0))), s1 = FaceSurface(QVFace(FaceOf(Partner(c0))));
    if (!s0 || !s1) return 0;
    QVTagList curves;
    if (!QVGeomUtil().SurfaceSurfaceXn(QVSurface(s0), QVSurface(s1), curves) || curves.GetCount() == 0) return 0;
    const QVPosition mid = edge.GetMidPos();
    int best = -1;
    double bestDistance = 0.0;
    // Several meeting curves are possible, as when a plane cuts a cylinder along two lines, and
    // the one nearest the edge's middle is taken. A lone curve needs no comparison. If a distance
    // cannot be found, best becomes -2 and none is used.
    for (int i = 0; i < curves.GetCount(); ++i) {
        QVPosition q;
        if (curves.GetCount() > 1 && !CurveClosest(QVCurve(curves[i]), mid, q)) {
            best = -2;
            break;
        }
        const double d = curves.GetCount() > 1 ? (q - mid).len() : 0.0;
        if (best == -1 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    // The chosen curve is copied before the whole result list is deleted, so one curve is left to
    // own.
    QVCurve copy = best >= 0 ? CopyCurve(QVCurve(curves[best])) : QVCurve();
    for (int i = 0; i < curves.GetCount(); ++i) DeleteCurve(curves[i]);
    if (copy.GetTag() == 0) return 0;
    // The nearest curve may still belong to another part of the meeting, so it has to pass through
    // the edge's middle.
    if (!PassesThrough(copy, mid, tolerance)) {
        DeleteCurve(copy.GetTag());
        return 0;
    }
    // Free-form surfaces meet along an approximated curve: where it runs along a straight line
    // through the edge's ends, that line is the exact continuation and takes its place.
    if (CurveType(copy) > 1) {
        QVPosition start, end;
        GetEdgeEndPoints(edge, &start, &end);
        // An edge whose ends lie within tolerance of each other defines no direction, so no line
        // is made and the meeting curve stays.
        QVCurve line = (end - start).len() > tolerance ? QVModelOps().CreateLine(start, end) : QVCurve();
        double low = 0.0, high = 0.0;
        int along = line.GetTag() != 0 && CurveInterval(copy, low, high);
        // Nine evenly spaced points are tested over the curve's full interval, beyond the edge as
        // well. An interval from 0 to 4 is sampled at 0, 0.5, 1 and so on up to 4, and one point
        // off the line keeps the curve.
        for (int i = 0; along && i <= 8; ++i) {
            QVPosition x;
            along = CurveAt(copy, low + (high - low) * i / 8.0, x) && CurveDistance(line, x) <= tolerance;
        }
        // Whichever of the two curves loses is deleted, so a single one reaches the caller.
        if (along) {
            DeleteCurve(copy.GetTag());
            copy = line;
        } else if (line.GetTag() != 0) {
            DeleteCurve(line.GetTag());
        }
    }
    made = copy;
    return 1;
}

QVPosition Lowest(const QVPosition& a, const QVPosition& b) {
    return QVPosition(std::min(a[0], b[0]), std::min(a[1], b[1]), std::min(a[2], b[2]));
}
QVPosition Highest(const QVPosition& a, const QVPosition& b) {
    return QVPosition(std::max(a[0], b[0]), std::max(a[1], b[1]), std::max(a[2], b[2]));
}

}  // namespace

int QVDeleteFaceProblem::BuildSubstituteCurves(QVLoopHole* hole) {
    if (hole == nullptr) return 0;
    // Every external face's surface is carried on over the box of the external faces, so that the
    // faces can grow over the opening (analytic surfaces are unbounded already).
    const std::vector<int> faces = m_externalFaces;
    // The box spans the external faces of all holes built so far, and not just those of this hole.
    QVBox box;
    int boxed = 0;
    for (int f : faces) {
        const QVBox b = QVFace(f).GetBox();
        box = boxed ? QVBox(Lowest(box.low(), b.low()), Highest(box.high(), b.high())) : b;
        boxed = 1;
    }
    // A small margin keeps the box from having zero thickness when the faces lie in one coordinate
    // plane.
    const QVVector grow(QV_RESABS, QV_RESABS, QV_RESABS);
    box = QVBox(box.low() - grow, box.high() + grow);
    for (int f : faces) {
        const int surface = FaceSurface(QVFace(f));
        // The list of extended surfaces stops a surface from being extended again when the next
        // hole is prepared, since holes can share neighbours.
        if (surface == 0 || !QVSurface(surface).IsBSurface() || Contains(m_extendedSurfaces, surface)) continue;
        QVSurface extended;
        // A surface that cannot be extended is no failure, and its face keeps what it has.
        if (!QVModelOps().ExtendSurface(nullptr, QVSurface(surface), box, extended, nullptr) || extended.GetTag() == 0 ||
            extended.GetTag() == surface)
            continue;
        // The face keeps its sense on the new surface. If attaching fails the extended surface has
        // no owner, so it is deleted before giving up.
        if (!QVGeomAttacher().AttachSurface(QVFace(f), extended, FaceSense(QVFace(f)))) {
            extended.Delete();
            return 0;
        }
        m_extendedSurfaces.push_back(extended.GetTag());
    }
    // The curves come after the surfaces because they are computed from whatever surfaces the
    // faces carry now, extended ones included. An edge already in the table keeps its first curve.
    for (auto& e : hole->externalEdges) {
        if (e->coedge.GetTag() == 0) continue;
        const QVEdge edge(EdgeOf(e->coedge));
        if (edge.GetTag() == 0 || Contains(m_curveEdges, edge.GetTag())) continue;
        QVCurve curve;
        int made = 0;
        if (IsSmooth(QVCoEdge(edge.GetFirstCoEdge().GetTag()))) {
            made = IsoparametricCurve(edge, m_options.pointTolerance, curve);
            if (made) e->isoCurve = 1;
        }
        if (!made) made = IntersectionCurve(edge, m_options.pointTolerance, curve);
        // An edge without a substitute gets no entry, and GetEdgeCurve then answers with the
        // edge's own curve.
        if (!made) continue;
        // The three vectors run in parallel: one index gives the edge, its curve and the sense, so
        // entries must be added together.
        m_curveEdges.push_back(edge.GetTag());
        m_curveTable.push_back(curve.GetTag());
        m_curveSenses.push_back(SenseAgainstEdge(edge, curve));
    }
    return 1;
}

// The result is the table's curve or the edge's own, not a copy, so a caller that wants to attach
// or alter it copies it first. A cleared entry is passed over, and the answer is 1 in every case.
int QVDeleteFaceProblem::GetEdgeCurve(int edge, int noSubstitute, QVCurve& curve, int& sense) const {
    if (!noSubstitute) {
        for (size_t i = 0; i < m_curveEdges.size(); ++i) {
            if (m_curveEdges[i] != edge || m_curveTable[i] == 0) continue;
            curve = QVCurve(m_curveTable[i]);
            sense = m_curveSenses[i];
            return 1;
        }
    }
    curve = GetCurveOfEdge(QVEdge(edge));
    sense = GetEdgeCurveOrientation(QVEdge(edge)) ? 1 : 0;
    return 1;
}

int QVDeleteFaceProblem::ReattachSubstituteCurves() {
    // An attached curve belongs to its edge from then on: its table entry is cleared. Edges that a
    // closing step merged away, and curves that a rolled-back step made, are passed over.
    for (size_t i = 0; i < m_curveEdges.size(); ++i) {
        const int curve = m_curveTable[i];
        if (curve == 0 || !MDLIsEntity(curve) || !MDLIsEntity(m_curveEdges[i])) continue;
        // On failure the earlier entries are already cleared, while this one and the later ones
        // still hold their curves.
        if (!QVGeomAttacher().AttachCurve(QVEdge(m_curveEdges[i]), QVCurve(curve), m_curveSenses[i], 1)) return 0;
        m_curveTable[i] = 0;
    }
    return 1;
}

int QVDeleteFaceProblem::CurvesCoincide(const QVCurve& a, const QVCurve& b, const QVPosition& point) const {
    (void)point;
    if (a.GetTag() == 0 || b.GetTag() == 0) return 0;
    const int lineA = CurveType(a) == 0, lineB = CurveType(b) == 0;
    // Unless both are lines, one curve is sampled and measured against the other. The sampled one
    // is the curve that is not a line, or a when neither is.
    if (!lineA || !lineB) {
        const QVCurve& sampled = lineA ? b : a;
        const QVCurve& other = lineA ? a : b;
        double low = 0.0, high = 0.0;
        if (!CurveInterval(sampled, low, high)) return 0;
        QVPosition p[3];
        if (!CurveAt(sampled, low, p[0]) || !CurveAt(sampled, high, p[1]) || !CurveAt(sampled, 0.5 * (low + high), p[2]))
            return 0;
        // On a closed curve the ends are one point, so the second sample moves to three quarters
        // of the interval. For an interval from 0 to 4 the samples are then at 0, 3 and 2.
        if ((p[0] - p[1]).len() <= kCoincident && !CurveAt(sampled, low + 0.75 * (high - low), p[1])) return 0;
        for (const QVPosition& x : p)
            if (CurveDistance(other, x) > m_options.pointTolerance) return 0;
        return 1;
    }
    QVPosition pa, pb;
    QVVector da, db;
    if (!a.GetLineParams(pa, da).IsOk() || !b.GetLineParams(pb, db).IsOk()) return 0;
    // For vectors * is the cross product, and its length is near 0 for parallel unit directions.
    // Lines that run opposite ways therefore still coincide.
    if (da.len() == 0.0 || db.len() == 0.0 || (da / da.len() * (db / db.len())).len() > 1e-12) return 0;
    QVPosition q;
    return CurveClosest(b, pa, q) && (q - pa).len() <= QV_RESABS ? 1 : 0;
}

// Tests against the face's whole surface, without regard to the face's edges. A curve that is not
// a line is sampled at three points as in CurvesCoincide.
int QVDeleteFaceProblem::CurveLiesOnFace(const QVFace& face, const QVCurve& curve, const QVPosition& point) const {
    const int surface = FaceSurface(face);
    if (surface == 0 || curve.GetTag() == 0) return 0;
    if (CurveType(curve) != 0) {
        double low = 0.0, high = 0.0;
        if (!CurveInterval(curve, low, high)) return 0;
        QVPosition p[3];
        if (!CurveAt(curve, low, p[0]) || !CurveAt(curve, high, p[1]) || !CurveAt(curve, 0.5 * (low + high), p[2]))
            return 0;
        if ((p[0] - p[1]).len() <= kCoincident && !CurveAt(curve, low + 0.75 * (high - low), p[1])) return 0;
        for (const QVPosition& x : p)
            if (SurfaceDistance(surface, x) > m_options.pointTolerance) return 0;
        return 1;
    }
    QVPosition base;
    QVVector direction;
    if (!curve.GetLineParams(base, direction).IsOk() || direction.len() == 0.0) return 0;
    const QVSurface s(surface);
    if (s.GetType() == 0) {
        QVPosition q;
        QVVector n;
        // On a surface of type 0 a line is judged by its direction alone, which must be square to
        // the normal. The caller must therefore pass a point that the line runs through, as
        // FindCandidateCurves does.
        if (!SurfaceNormalAt(surface, point, q, n)) return 0;
        return std::fabs((direction / direction.len()) % n) < 1e-12 ? 1 : 0;
    }
    double uv[2] = {0.0, 0.0};
    if (!s.GetParam(point, uv)) return 0;
    int found = 0;
    // On other surfaces a line is accepted if it matches one of the two isoparametric lines
    // through the point, such as the straight ruling of a cylinder.
    for (int d = 0; d < 2 && !found; ++d) {
        QVCurve iso;
        s.MakeIsoparamCurve(iso, d, uv[d]);
        if (iso.GetTag() == 0) continue;
        found = CurvesCoincide(curve, iso, point);
        DeleteCurve(iso.GetTag());
    }
    return found;
}

int QVDeleteFaceProblem::FindCandidateCurves(const QVFace& side, const QVFace& opposite, const QVPosition& point,
                                             std::vector<int>& curves, int& tangent) const {
    tangent = 0;
    const int ss = FaceSurface(side), so = FaceSurface(opposite);
    if (!ss || !so) return 0;
    QVPosition q;
    QVVector ns, no;
    std::vector<int> working;
    if (SurfaceNormalAt(ss, point, q, ns) && SurfaceNormalAt(so, point, q, no) &&
        (ns * no).len() < std::sin(m_options.angleTolerance)) {
        // The faces touch at the point: the isoparametric lines through it that lie on the other face.
        for (int which = 0; which < 2; ++which) {
            const QVSurface s(which == 0 ? ss : so);
            const QVFace& other = which == 0 ? opposite : side;
            double uv[2] = {0.0, 0.0};
            if (!s.GetParam(point, uv)) continue;
            for (int d = 0; d < 2; ++d) {
                QVCurve iso;
                s.MakeIsoparamCurve(iso, d, uv[d]);
                if (iso.GetTag() == 0) continue;
                if (CurveLiesOnFace(other, iso, point)) {
                    const QVCurve copy = CopyCurve(iso);
                    if (copy.GetTag()) working.push_back(copy.GetTag());
                }
                DeleteCurve(iso.GetTag());
            }
        }
        // Touching surfaces without a shared isoparametric line leave tangent at 0 and go on to
        // the general intersection.
        if (!working.empty()) tangent = 1;
    }
    if (working.empty()) {
        QVTagList meet;
        QVGeomUtil().SurfaceSurfaceXn(QVSurface(ss), QVSurface(so), meet);
        for (int i = 0; i < meet.GetCount(); ++i) working.push_back(meet[i]);
    }
    for (int c : working) {
        // Intersection curves elsewhere on the surfaces are dropped here. The copies appended to
        // curves belong to the caller, and all the working curves are deleted.
        if (PassesThrough(QVCurve(c), point, m_options.pointTolerance)) {
            const QVCurve copy = CopyCurve(QVCurve(c));
            if (copy.GetTag()) curves.push_back(copy.GetTag());
        }
        DeleteCurve(c);
    }
    return curves.empty() ? 0 : 1;
}

int QVDeleteFaceProblem::AttachStartEdgeCurve(const QVEdge& edge, const QVCoEdge& start, int vertex, int noSubstitute,
                                              int forward) {
    const QVCoEdge made = CoEdgeStartingAt(edge, vertex);
    QVCurve curve;
    int sense = 1;
    GetEdgeCurve(EdgeOf(start), noSubstitute, curve, sense);
    // The new edge gets its own copy, because the table's curve is still needed for later lookups
    // and for ReattachSubstituteCurves.
    QVCurve copy = CopyCurve(curve);
    if (copy.GetTag() == 0) return 0;
    // s starts as 1 when the start coedge runs along the curve. It is inverted when the new coedge
    // does not continue from the start's end, when that coedge runs against its edge, and when
    // forward is 0. A start sense of 0 with curve sense 1 gives 0; a continuing coedge that runs
    // against its edge turns it to 1.
    int s = CoEdgeSense(start) == sense ? 1 : 0;
    if (StartVertex(made) != EndVertex(start)) s = 1 - s;
    if (!CoEdgeSense(made)) s = 1 - s;
    if (!forward) s = 1 - s;
    if (!QVGeomAttacher().AttachCurve(edge, copy, s, 1)) {
        DeleteCurve(copy.GetTag());
        return 0;
    }
    return 1;
}
