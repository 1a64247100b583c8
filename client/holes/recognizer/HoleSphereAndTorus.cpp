// Spherical hole candidates (axis and ends of a sphere face) and toroidal hole segments (the split
// of a partial torus boundary into two ends, the mixed-side test, the side of a face at an end,
// and three points of a torus segment's profile arc).
#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVSurface.h"
#include "MIL/para/MDL/SimGeomFit.h"
#include "geometry/QVIntersect3D.h"
#include "geometry/QVTolerance.h"
#include "holes/recognizer/HoleRecognizerSupport.h"
#include "holes/recognizer/QVHoleRecognizer.h"
#include "modelutil/FaceRadii.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVRegion.h"

// ---------------------------------------------------------------------------------------------
// Spherical holes.

QVUnitVector QVHoleRecognizer::GetPlaneNormalWithSense(const QVFace& face) const {
    // The raw plane normal is negated when sense is 0 and kept for other values.
    // FindSphericalHoleAxis takes its axis from this result, so changing the sign here turns that
    // axis around.
    const QVUnitVector n = face.GetPlaneNormal();
    return sense == 0 ? -n : n;
}

// Grows the face into a set of split faces if the options ask for it, derives an axis from what
// lies across the set's boundaries, and accepts the set when at least one boundary is full and the
// bottoms share the axis. Success returns 1 and takes the faces out of pending. On failure pending
// is unchanged, although candidate may already hold faces and an axis.
int QVHoleRecognizer::RecognizeSphericalHole(const QVFace& face, AQVList<int>& pending, QVHoleCandidate& candidate) {
    AQVList<int> set;
    set.Add(face.GetTag());
    if (options.GetMergeSplitFaces() == 1) {
        AQVList<int> excluded;
        CollectSplitFaces(face, set, excluded);
    }
    candidate.faces.AddAll(set);
    QVRegion region(set, 1);
    AQVList<QVBoundary*> boundaries;
    boundaries.AddAll(region.GetBoundaryList());
    boundaries.AddAll(region.GetInnerBoundaryList());
    // A region with no boundary, such as a complete sphere, has no opening that could serve as an
    // end.
    if (boundaries.GetCount() == 0) return 0;
    // The neighbour search and the axis search below both read the boundaries from the candidate,
    // so they have to be stored first.
    candidate.boundaries = boundaries;
    AQVList<int> neighbours;
    CollectFacesAcrossBoundaries(candidate, neighbours);
    int ok = FindSphericalHoleAxis(candidate, neighbours);
    AQVList<QVBoundary*> full;
    if (ok) SelectFullBoundaries(boundaries, full, candidate);
    if (ok && full.GetCount() == 0) ok = 0;
    if (ok && !CheckSphericalHoleBottoms(boundaries, candidate)) ok = 0;
    if (ok) {
        // Two full boundaries give one end each and a full turn. A single one goes to end 2 and
        // adds nothing to end 1; ClassifyEnds gives an end without co-edges kind 1.
        if (full.GetCount() == 2) {
            if (!full[0] || !full[1]) ok = 0;
            else {
                GetFinCoEdgeTags(*full[0], candidate.end1CoEdges);
                GetFinCoEdgeTags(*full[1], candidate.end2CoEdges);
                candidate.wrapAngle = HOLE_FULL_TURN;
            }
        } else if (full.GetCount() == 1) {
            GetFinCoEdgeTags(*full[0], candidate.end2CoEdges);
            candidate.wrapAngle = GetBoundaryWrapAngle(full[0], candidate);
        }
    }
    // The region (and with it the boundaries) ends here; the candidate must not keep them.
    candidate.boundaries.RemoveAll();
    if (!ok) return 0;
    pending.RemoveList(set);
    return 1;
}

// Null boundaries, null fins and edges with no face on the other side are passed over. Tags are
// added uniquely, so a neighbour that touches several edges appears once.
int QVHoleRecognizer::CollectFacesAcrossBoundaries(QVHoleCandidate& candidate, AQVList<int>& faces) const {
    for (int i = 0; i < candidate.boundaries.GetCount(); ++i) {
        if (!candidate.boundaries[i]) continue;
        for (int k = 0; k < candidate.boundaries[i]->GetCount(); ++k)
            if (const QVFin* fin = (*candidate.boundaries[i])[k]) {
                const QVFace across = fin->GetCoEdge().GetAdjacentFace();
                if (!across.IsNull()) faces.AddUnique(across.GetTag());
            }
    }
    return 1;
}

// Tries three sources in order of preference: a neighbour of revolution whose axis passes through
// the sphere centre, then a planar neighbour, then the shape of the first boundary itself. The
// sphere gives only a centre, so the direction has to come from its surroundings.
int QVHoleRecognizer::FindSphericalHoleAxis(QVHoleCandidate& candidate, const AQVList<int>& neighbours) {
    const QVFace first(candidate.faces.FirstOrZero());
    QVPosition z;
    double sphereRadius = 0.0;
    first.GetSphereParams(z, sphereRadius);
    candidate.axisPoint = z;
    // Tag of the first planar neighbour, with 0 meaning none. It is only remembered here, because
    // a coaxial neighbour later in the list still takes precedence.
    int planar = 0;
    for (int i = 0; i < neighbours.GetCount(); ++i) {
        const QVFace n(neighbours[i]);
        int faceClass = HFC_NONE;
        ClassifyHoleFace(n, faceClass);
        // The range test depends on the order of the enumerators between these two values.
        // Inserting or moving a face class changes which neighbours can supply an axis.
        if (faceClass >= HFC_CYLINDRICAL && faceClass <= HFC_TOROIDAL_APPROX) {
            double r = 0.0, h = 0.0;
            QVUnitVector d;
            QVPosition p;
            GetHoleFaceGeometry(n, faceClass, r, h, d, p);
            if (z.is_on_line(d, p)) {
                candidate.axis = d;
                return 1;
            }
        } else if (!planar && IsPlanarFace(n).GetValue() == 1) {
            planar = n.GetTag();
        }
    }
    if (planar) {
        candidate.axis = -GetPlaneNormalWithSense(QVFace(planar));
        return 1;
    }
    if (candidate.boundaries.GetCount() == 0 || !candidate.boundaries[0]) return 0;
    AQVList<int> tags;
    GetFinCoEdgeTags(*candidate.boundaries[0], tags);
    if (tags.GetCount() == 0) return 0;
    // Tangent cross face normal lies in the sphere's tangent plane and is perpendicular to the
    // edge. Around a circular boundary the parts pointing across the axis cancel, and the parts
    // along the axis add up.
    QVVector sum;
    for (int i = 0; i < tags.GetCount(); ++i) {
        const QVCoEdge k(tags[i]);
        const QVPosition ps = GetCoEdgeStartPos(k), pm = k.GetMidPos();
        const QVUnitVector ts = k.GetStartTangent(), tm = k.GetMidTangent();
        const QVUnitVector ns = GetFaceNormal(first, ps), nm = GetFaceNormal(first, pm);
        // Start and middle directions are combined and normalised per co-edge, so a long co-edge
        // weighs no more than a short one.
        sum += normalise(normalise(ts * ns) + normalise(tm * nm));
    }
    candidate.axis = -normalise(sum);
    return 1;
}

// Only edges with one of the two bottom codes are tested; the surface across each must share the
// candidate's axis. One mismatch rejects the hole, and a boundary without such edges passes. The
// axis must already be set.
int QVHoleRecognizer::CheckSphericalHoleBottoms(AQVList<QVBoundary*>& boundaries, QVHoleCandidate& candidate) const {
    for (int i = 0; i < boundaries.GetCount(); ++i) {
        if (!boundaries[i]) continue;
        for (int k = 0; k < boundaries[i]->GetCount(); ++k) {
            const QVFin* fin = (*boundaries[i])[k];
            if (!fin) continue;
            const QVCoEdge& c = fin->GetCoEdge();
            const int code = HrEdgeConvexity(c);
            if (code != convexityCodes[HCR_BOTTOM] && code != convexityCodes[HCR_BOTTOM_SMOOTH]) continue;
            const QVFace across = c.GetAdjacentFace();
            int kind = 7, approximated = 0;
            QVPosition point;
            QVUnitVector direction;
            double first = 0.0, second = 0.0;
            GetFaceSurfaceData(across, kind, approximated, point, direction, first, second);
            // A plane has a direction but no axis position of its own. Substituting the
            // candidate's axis point makes the comparison below depend on the normal alone.
            if (kind == 0) {
                direction = GetPlaneNormalWithSense(across);
                point = candidate.axisPoint;
            }
            // Data taken from an approximated surface is compared with the spline tolerance
            // instead of the exact one.
            const double tolerance = approximated ? QV_SPLINE_POS_TOL : QV_RESABS;
            if (!IdenticalAxis(point, direction, candidate.axisPoint, candidate.axis, tolerance)) return 0;
        }
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Toroidal segments.

int QVHoleRecognizer::HasMixedTorusSides(QVHoleCandidate& candidate) const {
    // Without a toroidal class and a partial boundary there is nothing to compare, and the answer
    // is 0, the same as for a boundary that stays on one side.
    if ((candidate.faceClass != HFC_TOROIDAL && candidate.faceClass != HFC_TOROIDAL_APPROX) ||
        !candidate.partialBoundary)
        return 0;
    int firstSide = 0;
    for (int i = 0; i < candidate.partialBoundary->GetCount(); ++i) {
        const QVFin* fin = (*candidate.partialBoundary)[i];
        if (!fin) continue;
        const QVCoEdge& c = fin->GetCoEdge();
        const QVFace face = c.GetFace();
        QVPosition centre;
        double major = 0.0, minor = 0.0;
        QVUnitVector axis;
        face.GetTorusParams(centre, major, minor, axis);
        const QVPosition m = c.GetMidPos();
        const QVPosition f = m.project(centre, axis);
        // The sign tells whether the face normal points towards the axis (1) or away from it (2).
        // With major radius 10, minor radius 2 and normals pointing out of the tube, a point at
        // radius 8 gives 1 and a point at radius 12 gives 2.
        const double s = GetFaceNormal(face, m) % normalise(f - m);
        const int side = s > 1e-8 ? 1 : s < -1e-8 ? 2 : 0;
        // Where the normal runs parallel to the axis, as on the top circle of the tube, the side
        // is undecided and must not count as a change.
        if (!side) continue;
        if (!firstSide) firstSide = side;
        else if (side != firstSide) return 1;
    }
    return 0;
}

// Fits a circle through sampled points and compares its axis with the given one, for curves that
// carry no circle parameters of their own. The fitted centre and normal are handed back through
// the references.
int QVHoleRecognizer::IsCurveCircleAboutAxis(const QVCurve& curve, QVPosition& centre, const QVUnitVector& axis,
                                             const QVPosition& axisPoint, QVUnitVector& normal) const {
    if (curve.IsNull()) return 0;
    double t0 = 0.0, t1 = 0.0;
    int f1 = 0, f2 = 0;
    curve.GetParamRange(t0, t1, f1, f2);
    QVPosition points[5];
    // The samples lie at the quarters of the range, both ends included: a range of 0 to 8 is read
    // at 0, 2, 4, 6 and 8. On a closed curve the first and last coincide, which leaves four
    // distinct points for the fit.
    for (int k = 0; k < 5; ++k) {
        QVUnitVector tangent;
        curve.EvalAtParam(t0 + k * (t1 - t0) / 4.0, points[k], tangent);
    }
    QVVector radiusVector;
    if (!FitCircleToPoints(points, 5, centre, radiusVector, normal)) return 0;
    return IdenticalAxis(axisPoint, axis, centre, normal, 0.001) ? 1 : 0;
}

// Finds, for each face, the surface parameter that stays constant along circles about the torus
// axis, then collects the boundary co-edges nearest its low limit for e1 and its high limit for
// e2. The early returns for a wrong class, no partial boundary or no faces leave both lists as
// they were.
void QVHoleRecognizer::SplitTorusBoundaryEnds(QVHoleCandidate& candidate, AQVList<int>& e1, AQVList<int>& e2) const {
    if ((candidate.faceClass != HFC_TOROIDAL && candidate.faceClass != HFC_TOROIDAL_APPROX) ||
        !candidate.partialBoundary)
        return;
    AQVList<int> b;
    GetFinCoEdgeTags(*candidate.partialBoundary, b);
    if (candidate.faces.GetCount() == 0) return;
    QVPosition o;
    double major = 0.0, minor = 0.0;
    QVUnitVector a;
    QVFace(candidate.faces[0]).GetTorusParams(o, major, minor, a);
    const double missing = 1000000.0;
    AQVList<int> l1, l2;
    for (int f = 0; f < candidate.faces.GetCount(); ++f) {
        const QVFace face(candidate.faces[f]);
        QVPosition fo;
        double fmajor = 0.0, fminor = 0.0;
        QVUnitVector af;
        face.GetTorusParams(fo, fmajor, fminor, af);
        double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
        GetFaceUVBox(face, u0, u1, v0, v1);
        const QVSurface surface(face.GetSurface().GetTag());
        int decide = -1;
        // Direction 0 tests the curve at constant u, direction 1 the one at constant v. If that
        // curve circles the axis, the constant parameter is the one that runs across the tube
        // profile, and its limits mark the two ends.
        for (int direction = 0; direction <= 1; ++direction) {
            QVCurve curve;
            surface.MakeIsoparamCurve(curve, direction, direction == 0 ? u0 : v0);
            int type = 7;
            curve.GetType(type);
            int qualifies = 0;
            if (type == 1) {
                QVPosition c;
                QVVector axis;
                double r = 0.0;
                curve.GetCircleParams(c, axis, r);
                // The circle's axis may point either way along the torus axis, so both senses
                // qualify.
                qualifies = normalise(axis) == af || normalise(axis) == -af;
            } else if (type == 4 || type == 5) {
                QVPosition c;
                QVUnitVector n;
                qualifies = IsCurveCircleAboutAxis(curve, c, af, fo, n);
            }
            // The curve was made just for this test and is deleted in each pass, whether or not it
            // qualified.
            if (!curve.IsNull()) curve.DeleteCurve();
            if (qualifies) decide = direction;
        }
        // One face without a usable direction abandons the whole split. Both outputs are emptied,
        // so results gathered from earlier faces are not passed on.
        if (decide < 0) {
            e1.RemoveAll();
            e2.RemoveAll();
            return;
        }
        const double low = decide == 0 ? u0 : v0, high = decide == 0 ? u1 : v1;
        QVTagList loops;
        GetFaceLoopEdges(face, &loops, nullptr);
        AQVList<int> lows, highs;
        double bestLow = missing, bestHigh = missing;
        for (int k = 0; k < loops.GetCount(); ++k) {
            const int tag = loops[k];
            // Loop edges that are not part of the partial boundary cannot mark an end.
            if (!b.Find(tag)) continue;
            double value = missing;
            double uv[2] = {0.0, 0.0};
            if (surface.GetParam(QVCoEdge(tag).GetMidPos(), uv)) value = uv[decide];
            // Distances from the two limits. With limits 0.5 and 2.0, a co-edge at 0.5 gives 0 and
            // 1.5, and one at 2.0 gives 1.5 and 0, so the first stays in lows and the second
            // replaces it in highs. Co-edges within 1e-8 of the best distance are kept together.
            const double dl = value - low, dh = high - value;
            if (dl < bestLow - 1e-8) lows.RemoveAll(), lows.Add(tag), bestLow = dl;
            else if (std::fabs(dl - bestLow) <= 1e-8) lows.Add(tag), bestLow = dl;
            if (dh < bestHigh - 1e-8) highs.RemoveAll(), highs.Add(tag), bestHigh = dh;
            else if (std::fabs(dh - bestHigh) <= 1e-8) highs.Add(tag), bestHigh = dh;
        }
        l1.AddAllUnique(lows);
        l2.AddAllUnique(highs);
    }
    // With several faces, each contributes its own low and high co-edges, so the merged lists can
    // hold co-edges at different heights and have to be thinned along the axis.
    if (candidate.faces.GetCount() == 1) {
        e1 = l1;
        e2 = l2;
    } else {
        KeepAxiallyExtremeCoEdges(l1, o, a, e1);
        KeepAxiallyExtremeCoEdges(l2, o, a, e2);
    }
}

// Keeps the co-edges that lie farthest along the axis on one side, together with those at the same
// height. The side is taken from the first co-edge; an empty input leaves out untouched, and a
// single co-edge is returned as it is.
void QVHoleRecognizer::KeepAxiallyExtremeCoEdges(const AQVList<int>& coedges, const QVPosition& centre,
                                                 const QVUnitVector& axis, AQVList<int>& out) const {
    if (coedges.GetCount() == 0) return;
    if (coedges.GetCount() == 1) {
        out = coedges;
        return;
    }
    const QVCoEdge first(coedges[0]);
    const QVPosition m = first.GetMidPos();
    // Face normal cross tangent is perpendicular to the edge within the face. Its sign along the
    // axis selects which sense of the axis becomes g.
    const QVUnitVector w = normalise(GetFaceNormal(first.GetFace(), m) * first.GetMidTangent());
    const double wa = w % axis;
    const QVUnitVector g = wa > 1e-8 ? axis : wa < -1e-8 ? -axis : QVNullUnitVector;
    std::vector<QVPosition> axial;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge c(coedges[i]);
        const QVPosition s = GetCoEdgeStartPos(c).project(centre, g);
        const QVPosition e = GetCoEdgeEndPos(c).project(centre, g);
        const QVPosition mid = c.GetMidPos().project(centre, g);
        // Each co-edge is reduced to one point on the axis, the mean of its projected start, end
        // and middle, so that a tilted or wavy edge still has a single height.
        axial.push_back(QVPosition((s.x() + e.x() + mid.x()) / 3.0, (s.y() + e.y() + mid.y()) / 3.0,
                                   (s.z() + e.z() + mid.z()) / 3.0));
    }
    AQVList<int> kept;
    kept.Add(coedges[0]);
    QVPosition reference = axial[0];
    for (int i = 1; i < coedges.GetCount(); ++i) {
        const QVUnitVector d = normalise(axial[i] - reference);
        // A zero difference means equal height, so the co-edge joins the list. One lying against g
        // restarts the list and becomes the reference. Heights 0, 0 and -1 along g keep the first,
        // then the first two, and finally just the third.
        if (d == QVNullVector) kept.Add(coedges[i]);
        else if (d == -g) kept.RemoveAll(), kept.Add(coedges[i]), reference = axial[i];
    }
    out = kept;
}

// Reports 1 or 2 for the two radial sides and 0 when undecided. Missing input leaves side as the
// caller set it.
void GetFaceSideAtCoEdge(QVHoleParam* param, const QVCoEdge& k1, const QVCoEdge& k2, int& side) {
    if (!param || k1.IsNull() || k2.IsNull() || !param->GetFeature()) return;
    QVHoleRecognizer recognizer;
    QVPosition p;
    param->GetAxisPoint(p);
    double av[3] = {0.0, 0.0, 0.0};
    param->GetAxis(av);
    const QVUnitVector a(av[0], av[1], av[2]);
    const double r = param->GetRadius();
    const int shape = param->GetFeature()->GetShape();
    const QVPosition m = k1.GetMidPos();
    const QVFace f = k1.GetFace();
    int s = recognizer.GetRadialSide(m, recognizer.GetFaceNormal(f, m), p, a, 0);
    // The normal at the co-edge's middle does not settle the side, so it is read again at a point
    // in the body of the face, halfway in height between the two co-edges.
    if (s == 0) {
        double radius = 0.0, minor = 0.0;
        QVUnitVector axis;
        QVPosition axisPoint;
        recognizer.GetHoleFaceGeometry(f, shape, radius, minor, axis, axisPoint);
        const QVPosition q1 = m.project(p, a), q2 = k2.GetMidPos().project(p, a);
        const QVPosition h = interpolate(0.5, q1, q2);
        const QVUnitVector u = normalise(m - q1);
        // Two probes at the outer and inner reach of the tube: with r 10 and minor 2 they stand 12
        // and 8 from the axis. The one lying closer to the face shows which half of the tube the
        // face covers.
        const QVPosition t1 = h + (r + minor) * u, t2 = h + (r - minor) * u;
        const QVPosition c1 = f.GetClosestPointOn(t1).GetValue(), c2 = f.GetClosestPointOn(t2).GetValue();
        // The margin of 1e-8 makes a tie fall to the inner probe.
        const QVPosition at = c1.distance(t1) < c2.distance(t2) - 1e-8 ? c1 : c2;
        s = recognizer.GetRadialSide(at, recognizer.GetFaceNormal(f, at), p, a, 0);
    }
    side = s == 1 ? 1 : s == -1 ? 2 : 0;
}

// End 2 is preferred, then end 1, then the fallback. A null feature gives a default position and
// not the fallback.
QVPosition GetEndCoEdgeMidPoint(QVHoleFeature* feature, const QVPosition& fallback) {
    if (!feature) return QVPosition();
    if (feature->GetEnd2CoEdges().GetCount() > 0) return QVCoEdge(feature->GetEnd2CoEdges()[0]).GetMidPos();
    if (feature->GetEnd1CoEdges().GetCount() > 0) return QVCoEdge(feature->GetEnd1CoEdges()[0]).GetMidPos();
    return fallback;
}

// Appends start, end and middle of the first matching edge, in that order, without clearing
// points. Returns 0 and adds nothing when either list is empty or no pair matches.
int FindCommonEdgePoints(const AQVList<int>& a, const AQVList<int>& b, std::vector<QVPosition>& points) {
    if (a.GetCount() == 0 || b.GetCount() == 0) return 0;
    for (int i = 0; i < a.GetCount(); ++i) {
        const QVEdge ea(a[i]);
        const QVPosition ma = ea.GetMidPos();
        for (int k = 0; k < b.GetCount(); ++k) {
            // The lists come from two separate bodies, so the same cut has a different edge in
            // each; equal middles identify it.
            if (!(QVEdge(b[k]).GetMidPos() == ma)) continue;
            QVPosition start, end;
            GetEdgeEndPoints(ea, &start, &end);
            points.push_back(start);
            points.push_back(end);
            points.push_back(ma);
            return 1;
        }
    }
    return 0;
}

// Cuts a sheet copy of the first face with a plane through the axis. The cut leaves the same arc
// on both halves, and that shared edge supplies the three profile points.
int GetTorusProfilePointsBySection(QVHoleFeature* feature, QVHoleParam* param, const AQVList<int>& faces,
                                   std::vector<QVPosition>& points) {
    if (faces.GetCount() == 0 || !feature || !param) return 0;
    QVBody sheet = CreateFaceSheetBody(QVFace(faces[0]));
    if (sheet.IsNull()) return 0;
    QVPosition q0, x;
    param->GetEnd1AxisPoint(q0);
    param->GetEnd1Extreme(x);
    double av[3] = {0.0, 0.0, 0.0};
    param->GetAxis(av);
    const QVUnitVector a(av[0], av[1], av[2]);
    QVPosition y = GetEndCoEdgeMidPoint(feature, x);
    QVUnitVector u = normalise(y - y.project(q0, a));
    // A point on the axis gives no radial direction, so the section is placed with the axis point
    // and extreme of end 2 instead.
    if (u == QVNullVector) {
        param->GetEnd2AxisPoint(q0);
        param->GetEnd2Extreme(y);
        u = normalise(y - q0);
    }
    // Perpendicular to both the radial direction and the axis, so the section plane contains the
    // axis and the chosen rim point.
    const QVUnitVector normal = normalise(u * a);
    QVTagList front, back;
    int result = sheet.Section(q0, normal, front, back);
    // If one side is empty the plane did not divide the sheet, and there is no cut edge to look
    // for.
    if (front.GetCount() == 0 || back.GetCount() == 0) result = 0;
    if (result == 1) {
        QVTagList ef, eb;
        QVBody(front[0]).GetAllEdges(ef);
        QVBody(back[0]).GetAllEdges(eb);
        AQVList<int> la, lb;
        for (int i = 0; i < ef.GetCount(); ++i) la.Add(ef[i]);
        for (int i = 0; i < eb.GetCount(); ++i) lb.Add(eb[i]);
        result = FindCommonEdgePoints(la, lb, points);
    }
    // Every piece of the section is ours to delete, not only the first of each side.
    for (int i = 0; i < front.GetCount(); ++i) QVBody(front[i]).DeleteBody();
    for (int i = 0; i < back.GetCount(); ++i) QVBody(back[i]).DeleteBody();
    // Reached on success and failure alike, and after the points have been copied out, since the
    // edges they were read from go with the bodies.
    sheet.DeleteBody();
    return result;
}

// The direction has to be passed in because a sphere has no axis of its own; the torus version
// below reads it from the face.
int GetSphereFaceExtremeCircles(const QVFace& face, const QVUnitVector& direction, QVPosition& p1, QVPosition& p2,
                                double& r1, double& r2) {
    return GetSphericalFaceEndRadii(face, direction, p1, p2, r1, r2).GetValue();
}

int GetTorusFaceExtremeCircles(const QVFace& face, QVPosition& p1, QVPosition& p2, double& r1, double& r2) {
    return GetToroidalFaceExtremeRadii(face, p1, p2, r1, r2).GetValue();
}

int GetSurfaceSphereParams(const QVSurface& surface, QVPosition& centre, double& radius) {
    return surface.GetSphereParams(centre, radius).IsOk() ? 1 : 0;
}

int GetSurfaceTorusParams(const QVSurface& surface, QVPosition& centre, double& major, double& minor,
                          QVUnitVector& axis) {
    return surface.GetTorusParams(centre, major, minor, axis).IsOk() ? 1 : 0;
}
