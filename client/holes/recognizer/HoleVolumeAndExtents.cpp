// What a hole candidate bounds and where it ends: its axis, radius and volume type, the faces
// that close or continue each end, the bottom faces that reach beyond the rim, the kind of each
// end, and the end axis points, end radii and rim points that the feature carries.
#include <cmath>
#include <utility>
#include <vector>

#include "MIL/para/MDL/QVEdge.h"
#include "geometry/QVIntersect3D.h"
#include "geometry/QVTolerance.h"
#include "holes/recognizer/HoleRecognizerSupport.h"
#include "holes/recognizer/QVHoleRecognizer.h"
#include "modelutil/FaceRadii.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"

namespace {

QVPosition HvClosestOnFace(const QVFace& face, const QVPosition& p) { return face.GetClosestPointOn(p).GetValue(); }

// The side of a torus end co-edge: the plane's normal across a smooth edge onto a plane, else the
// co-edge's own face normal, tested at the co-edge's middle.
int HvTorusEndSide(const QVHoleRecognizer& recognizer, const QVCoEdge& coedge, const QVHoleCandidate& candidate,
                   QVPosition& middle) {
    // Handed back as well as tested, because ComputeVolumeType projects the same point onto the
    // axis to find the middle of the segment.
    middle = coedge.GetMidPos();
    QVUnitVector n;
    const QVFace across = coedge.GetAdjacentFace();
    if (HrIsSmoothCode(HrEdgeConvexity(coedge)) && !across.IsNull() && GetFaceSurfaceKind(across) == 0)
        n = recognizer.GetPlaneNormalWithSense(across);
    else
        n = recognizer.GetFaceNormal(coedge.GetFace(), middle);
    return recognizer.GetRadialSide(middle, n, candidate.axisPoint, candidate.axis, 0);
}

}  // namespace

// Reads the geometry from the first face, then decides from the direction of the face normal
// relative to the axis whether the candidate is a depression, a protrusion or both. Spheres need
// their axis found beforehand.
void QVHoleRecognizer::ComputeVolumeType(QVHoleCandidate& candidate) {
    const QVFace first(candidate.faces.FirstOrZero());
    double radius = 0.0, halfAngle = 0.0;
    QVUnitVector axis;
    QVPosition axisPoint;
    GetHoleFaceGeometry(first, candidate.faceClass, radius, halfAngle, axis, axisPoint);
    const int spherical = candidate.faceClass == HFC_SPHERICAL || candidate.faceClass == HFC_SPHERICAL_APPROX;
    // A sphere supplies no axis, so the one already derived from its neighbours or boundary must
    // survive this call.
    if (!spherical) candidate.axis = axis;
    candidate.axisPoint = axisPoint;
    candidate.radius = radius;
    candidate.halfAngle = halfAngle;

    int result = 0;
    if (candidate.faceClass == HFC_TOROIDAL || candidate.faceClass == HFC_TOROIDAL_APPROX) {
        // Both ends are needed to judge a torus segment. Without them the geometry is filled in
        // but volumeType keeps its earlier value.
        if (candidate.end1CoEdges.GetCount() == 0 || candidate.end2CoEdges.GetCount() == 0) return;
        QVPosition m1, m2;
        const int s1 = HvTorusEndSide(*this, QVCoEdge(candidate.end1CoEdges[0]), candidate, m1);
        const int s2 = HvTorusEndSide(*this, QVCoEdge(candidate.end2CoEdges[0]), candidate, m2);
        // Ends facing opposite ways settle the case as mixed without looking at the middle of the
        // face.
        if (s1 * s2 == -1) {
            result = -2;
        } else {
            const QVPosition d1 = m1.project(candidate.axisPoint, candidate.axis);
            const QVPosition d2 = m2.project(candidate.axisPoint, candidate.axis);
            // The ends alone cannot tell which half of the tube the face covers, so the side is
            // also read halfway between them. For a torus the halfAngle field serves as the tube
            // radius here: radius 10 and halfAngle 2 place the probes at 12 and 8.
            const QVPosition mid = interpolate(0.5, d1, d2);
            const QVUnitVector g = normalise(m1 - d1);
            const QVPosition outer = mid + (candidate.radius + candidate.halfAngle) * g;
            const QVPosition inner = mid + (candidate.radius - candidate.halfAngle) * g;
            const QVPosition co = HvClosestOnFace(first, outer);
            const QVPosition ci = HvClosestOnFace(first, inner);
            // On a tie the inner point is taken, as in GetFaceSideAtCoEdge.
            const QVPosition v = co.distance(outer) < ci.distance(inner) - 1e-8 ? co : ci;
            const int b = GetRadialSide(v, GetFaceNormal(first, v), candidate.axisPoint, candidate.axis, 0);
            // The ends no longer disagree here, so the sum carries their common side, or 0 if
            // neither was decided. Ends 1 and 0 with middle 1 give a depression; ends 1 and 0 with
            // middle -1 give mixed. With a sum of 0 the middle decides alone, and an undecided
            // middle leaves the result at 0.
            const int s = s1 + s2;
            if (s >= 0 && b > 0) result = 1;
            else if (s <= 0 && b < 0) result = -1;
            else if ((s >= 0 && b < 0) || (s <= 0 && b > 0)) result = -2;
        }
    } else {
        QVPosition p;
        QVUnitVector n;
        GetFaceSamplePoint(first, p, n);
        // On the axis, for instance at the pole of a sphere, there is no radial direction to
        // compare with the normal. The middle of the face's first edge is used instead, and the
        // normal is taken again at that point.
        if (IsPointOnAxis(p, candidate.axisPoint, candidate.axis)) {
            QVTagList edges;
            first.GetEdges(edges);
            if (edges.GetCount() > 0) p = QVEdge(edges[0]).GetMidPos();
            n = GetFaceNormal(first, p);
        }
        // The last argument of the side test is set just for exact cylindrical faces with a large
        // halfAngle; approximated and spherical faces pass 0.
        const int fine = candidate.faceClass == HFC_CYLINDRICAL && candidate.halfAngle > 1.5 + QV_RESABS;
        result = GetRadialSide(p, n, candidate.axisPoint, candidate.axis, fine);
    }
    candidate.volumeType = result == 1 ? HVT_DEPRESSION : result == -1 ? HVT_PROTRUSION : result == -2 ? HVT_MIXED
                                                                                                     : HVT_UNKNOWN;
}

// A null face comes back when no co-edge is found across. stepped is filled by the search and
// tells the caller whether a face was crossed on the way.
QVFace QVHoleRecognizer::FaceBeyond(const QVHoleCandidate& candidate, const QVCoEdge& coedge, int& stepped) const {
    QVCoEdge across;
    GetCoEdgeAcross(candidate, coedge, 1, across, stepped);
    return across.IsNull() ? QVFace() : across.GetFace();
}

// Sorts what lies across each end co-edge into bottom planes, blends leading to them, and other
// end faces. It depends on volumeType, since the same edge code closes a depression but opens a
// protrusion. Axis and volume type must therefore be computed first.
void QVHoleRecognizer::CollectEndFaces(QVHoleCandidate& candidate) {
    const double tolerance = options.GetAngleTolerance();
    for (int end = 1; end <= 2; ++end) {
        AQVList<int>& coedges = end == 1 ? candidate.end1CoEdges : candidate.end2CoEdges;
        AQVList<int>& bottoms = end == 1 ? candidate.end1BottomFaces : candidate.end2BottomFaces;
        AQVList<int>& faces = end == 1 ? candidate.end1Faces : candidate.end2Faces;
        AQVList<int>& blends = end == 1 ? candidate.end1BottomBlends : candidate.end2BottomBlends;
        for (int i = 0; i < coedges.GetCount(); ++i) {
            const QVCoEdge k(coedges[i]);
            // An edge with no partner borders nothing, so it cannot add a face to the end.
            if (GetPartnerCoEdge(k).IsNull()) continue;
            const int r = ReducedConvexity(k);
            int stepped = 0;
            QVCoEdge beyond;
            GetCoEdgeAcross(candidate, k, 1, beyond, stepped);
            const QVFace b = beyond.IsNull() ? QVFace() : beyond.GetFace();
            // a is the face directly across the edge, while b may lie beyond it. The two are kept
            // apart so that a crossed face can be recorded separately from the plane it leads to.
            const QVFace a = k.GetAdjacentFace();
            int perpendicularPlane = 0;
            if (!b.IsNull() && GetFaceSurfaceKind(b) == 0) {
                double angle = 0.0;
                GetPlaneNormalWithSense(b).angle(candidate.axis, angle);
                // The normal may run with or against the axis: angles near 0 and near pi both mark
                // a plane perpendicular to it.
                perpendicularPlane = std::fabs(angle - M_PI) <= tolerance || std::fabs(angle) <= tolerance;
            }
            int mixedFlag = 0;
            // A mixed volume has no single role for an edge code, so the side is taken at this
            // co-edge. Side 1 follows the depression rule and side -1 the protrusion rule used
            // below.
            if (candidate.volumeType == HVT_MIXED) {
                const int c = HrEdgeConvexity(k);
                const QVPosition m = k.GetMidPos();
                const int s = GetRadialSide(m, GetFaceNormal(k.GetFace(), m), candidate.axisPoint, candidate.axis, 0);
                mixedFlag = (s == 1 && c == convexityCodes[HCR_BOTTOM]) || (s == -1 && c == convexityCodes[HCR_RIM]);
            }
            const int bottomRole = (candidate.volumeType == HVT_DEPRESSION && r == convexityCodes[HCR_BOTTOM]) ||
                                   (candidate.volumeType == HVT_PROTRUSION && r == convexityCodes[HCR_RIM]) ||
                                   mixedFlag;
            if (perpendicularPlane && bottomRole) {
                // In a depression, a plane reached through another face is turned down as a bottom
                // when the edge between the two has code 0 or 2. If they share no edge, code
                // becomes 8 and the plane stays a bottom.
                int isBottom = 1;
                if (candidate.volumeType == HVT_DEPRESSION && a != b && !a.IsNull()) {
                    const QVCoEdge between = GetCoEdgeBetweenFaces(a, b, nullptr);
                    const int code = between.IsNull() ? 8 : HrEdgeConvexity(between);
                    if (code == 0 || code == 2) isBottom = 0;
                }
                if (isBottom) bottoms.AddUnique(b.GetTag());
                if (stepped && !a.IsNull()) {
                    // The crossed face is entered in both lists for now, because whether this end
                    // has a bottom is known only after all its co-edges have been seen.
                    faces.AddUnique(a.GetTag());
                    if (isBottom) blends.AddUnique(a.GetTag());
                }
                candidate.bottomCoEdges.AddUnique(beyond.GetTag());
            } else {
                if (!a.IsNull()) faces.AddUnique(a.GetTag());
                if (!b.IsNull()) faces.AddUnique(b.GetTag());
            }
        }
    }
    // Settles the provisional entries. An end with a bottom plane keeps its bottoms and blends but
    // no end faces; an end without one keeps its end faces and drops the blends.
    if (candidate.end1BottomFaces.GetCount() > 0) candidate.end1Faces.RemoveAll();
    else candidate.end1BottomBlends.RemoveAll();
    if (candidate.end2BottomFaces.GetCount() > 0) candidate.end2Faces.RemoveAll();
    else candidate.end2BottomBlends.RemoveAll();
}

// A blend crossed on the way to an end's bottom plane closes the hole together with that plane:
// it becomes one of the end's bottom faces (after the planes, so the planes keep their places), and
// the end lies on the bottom plane, not at the hole face's own edge short of it. Runs after the
// acceptance tests, which read the bottom faces as planes.
void QVHoleRecognizer::TakeBottomBlends(QVHoleCandidate& candidate) const {
    for (int end = 1; end <= 2; ++end) {
        AQVList<int>& blends = end == 1 ? candidate.end1BottomBlends : candidate.end2BottomBlends;
        AQVList<int>& bottoms = end == 1 ? candidate.end1BottomFaces : candidate.end2BottomFaces;
        QVPosition& axisPoint = end == 1 ? candidate.end1AxisPoint : candidate.end2AxisPoint;
        // Both lists are needed: without a crossed blend the end point already fits, and without a
        // bottom there is no plane to move it to.
        if (blends.GetCount() == 0 || bottoms.GetCount() == 0) continue;
        const QVFace floor(bottoms[0]);
        if (GetFaceSurfaceKind(floor) != 0) continue;
        QVPosition planePoint;
        QVUnitVector planeNormal;
        GetPlanarFaceParams(floor, planePoint, planeNormal);
        QVPosition onFloor;
        // The end's axis point moves to where the axis meets the plane. If they do not intersect
        // it stays where it was, though the blends are still added.
        if (QVIntersectLinePlane(candidate.axisPoint, candidate.axis, planePoint, planeNormal, onFloor)) axisPoint = onFloor;
        // A blend that already belongs to the hole's own faces is left out, so that no face counts
        // as both wall and bottom.
        for (int i = 0; i < blends.GetCount(); ++i)
            if (!IsFaceInList(QVFace(blends[i]), candidate.faces)) bottoms.AddUnique(blends[i]);
    }
}

// For each bottom face, compares how far its outer loop reaches from the axis with how far the
// hole's own edges on that face reach. The list is rebuilt from nothing on each call.
void QVHoleRecognizer::FindBottomFacesBeyondRim(QVHoleCandidate& candidate) {
    AQVList<int> all;
    all.AddAll(candidate.end1BottomFaces);
    all.AddAll(candidate.end2BottomFaces);
    AQVList<int> kept;
    for (int i = 0; i < all.GetCount(); ++i) {
        const QVFace q(all[i]);
        QVPosition planePoint;
        QVUnitVector planeNormal;
        GetPlanarFaceParams(q, planePoint, planeNormal);
        QVPosition o;
        // The axis direction stands in as the plane's normal, so o is the axis point at the height
        // of the bottom's reference point.
        QVIntersectLinePlane(candidate.axisPoint, candidate.axis, planePoint, candidate.axis, o);
        // Largest distance to a hole edge on this face. It starts at -1, so a face with no such
        // edge counts as reaching beyond as soon as its outer loop has a co-edge.
        double r = -1.0;
        for (int k = 0; k < candidate.bottomCoEdges.GetCount(); ++k) {
            const QVCoEdge c(candidate.bottomCoEdges[k]);
            if (c.GetFace() != q) continue;
            const double d = o.distance(c.GetMidPos());
            if (d > r + 1e-8) r = d;
        }
        QVTagList outer;
        GetFaceLoopEdges(q, &outer, nullptr);
        // A round floor whose rim and outer loop both lie at 5 is not kept. If the outer loop has
        // an edge whose middle is 20 from the axis, 20 exceeds 5 and the face is kept. Distances
        // are taken at edge middles, and one farther edge is enough.
        for (int k = 0; k < outer.GetCount(); ++k)
            if (o.distance(QVCoEdge(outer[k]).GetMidPos()) > r + 1e-8) {
                kept.AddUnique(q.GetTag());
                break;
            }
    }
    candidate.bottomFacesBeyondRim = kept;
}

// Gives each end a kind from the reduced codes of its co-edges: 1 for a bottom or an end without
// co-edges, 2 for a rim, 3 when the codes disagree.
void QVHoleRecognizer::ClassifyEnds(QVHoleCandidate& candidate) {
    for (int end = 1; end <= 2; ++end) {
        AQVList<int>& coedges = end == 1 ? candidate.end1CoEdges : candidate.end2CoEdges;
        int& kind = end == 1 ? candidate.end1Kind : candidate.end2Kind;
        if (coedges.GetCount() == 0) {
            kind = 1;
            continue;
        }
        int taken = 0, mixed = 0, reduced = 8, raw = 8;
        QVCoEdge reference;
        for (int i = 0; i < coedges.GetCount() && !mixed; ++i) {
            const QVCoEdge k(coedges[i]);
            const int code = HrEdgeConvexity(k);
            // Smooth bottom edges with curve kind 0 have no say in the kind of the end, so they
            // cannot make it look mixed.
            if (code == convexityCodes[HCR_BOTTOM_SMOOTH] && GetEdgeCurveKind(k.GetEdge()) == 0) continue;
            const int r = ReduceEdgeConvexity(k, code);
            if (taken && r != reduced) {
                mixed = 1;
                break;
            }
            // reduced is compared with the next co-edge, while raw and reference remember the last
            // one taken for the torus case below.
            taken = 1, reduced = r, raw = code, reference = k;
        }
        if (!taken) return;
        if (mixed) kind = 3;
        else if (reduced == convexityCodes[HCR_RIM]) kind = 2;
        else if (reduced == convexityCodes[HCR_BOTTOM]) {
            kind = 1;
            // On a torus, an end that runs smoothly into a face of surface kind 1 continues past
            // the edge, so it is given kind 2 in spite of its bottom code. With another kind of
            // surface, or no face across, it stays 1.
            if ((candidate.faceClass == HFC_TOROIDAL || candidate.faceClass == HFC_TOROIDAL_APPROX) &&
                raw == convexityCodes[HCR_BOTTOM_SMOOTH]) {
                const QVFace across = reference.GetAdjacentFace();
                kind = (!across.IsNull() && GetFaceSurfaceKind(across) == 1) ? 2 : 1;
            }
        }
    }
}

// Gathers the two end circles of each face and takes the pair of centres farthest apart as the
// ends of the whole hole. A face whose circles cannot be computed adds nothing, and if none can,
// the candidate's end points and radii stay unchanged.
void QVHoleRecognizer::ComputeAxialExtent(QVHoleCandidate& candidate) {
    std::vector<QVPosition> centres;
    std::vector<double> radii;
    for (int i = 0; i < candidate.faces.GetCount(); ++i) {
        const QVFace face(candidate.faces[i]);
        QVPosition c1, c2;
        double r1 = 0.0, r2 = 0.0;
        int ok = 0;
        switch (candidate.faceClass) {
            case HFC_CYLINDRICAL:
            case HFC_CYLINDRICAL_APPROX: ok = GetConeFaceEndRadii(face, c1, c2, r1, r2); break;
            case HFC_TOROIDAL:
            case HFC_TOROIDAL_APPROX: ok = GetTorusFaceExtremeCircles(face, c1, c2, r1, r2); break;
            case HFC_SPHERICAL:
            // This is the one case that needs the candidate's axis, so for spheres it has to be
            // known by now.
            case HFC_SPHERICAL_APPROX: ok = GetSphereFaceExtremeCircles(face, candidate.axis, c1, c2, r1, r2); break;
            case HFC_REVOLVED_APPROX: ok = GetRevolvedFaceEndRadii(face, c1, c2, r1, r2).GetValue(); break;
            default: break;
        }
        if (!ok) continue;
        centres.push_back(c1), radii.push_back(r1);
        centres.push_back(c2), radii.push_back(r2);
    }
    if (centres.empty()) return;
    size_t bi = 0, bj = 0;
    double best = -1.0;
    for (size_t i = 0; i < centres.size(); ++i)
        for (size_t j = i + 1; j < centres.size(); ++j) {
            const double d = centres[i].distance(centres[j]);
            // Two stacked faces with centres at 0 and 4 and at 4 and 10 along the axis give the
            // pair 0 and 10; the shared circle at 4 drops out.
            if (d > best) best = d, bi = i, bj = j;
        }
    if (best < 0.0) bj = bi;
    size_t a = bi, b = bj;
    // End 1 is the centre farther along the axis, here the one at 10, and each radius follows its
    // centre.
    if (!((centres[bi] - centres[bj]) % candidate.axis > 0.0)) a = bj, b = bi;
    candidate.end1AxisPoint = centres[a];
    candidate.end2AxisPoint = centres[b];
    candidate.end1Radius = radii[a];
    candidate.end2Radius = radii[b];
}

// Points the axis so that it runs from end 2 towards end 1 as the co-edge lists define them. If
// only one end has co-edges, the radii decide: the end without them should not be the wider one.
void QVHoleRecognizer::OrientAxis(QVHoleCandidate& candidate) {
    int reverse = 0;
    const int n1 = candidate.end1CoEdges.GetCount(), n2 = candidate.end2CoEdges.GetCount();
    if (n1 && n2) {
        QVPosition e1, f1, e2, f2;
        QVCoEdge unused;
        GetCoEdgesExtremesAlongAxis(candidate.end1CoEdges, candidate.axis, e1, f1, unused);
        GetCoEdgesExtremesAlongAxis(candidate.end2CoEdges, candidate.axis, e2, f2, unused);
        double d = normalise(f1 - f2) % candidate.axis;
        // The first pair of extremes can lie level across the axis, which gives no order; the
        // second pair is then tried. If that is level too, the axis is kept.
        if (std::fabs(d) < QV_RESABS) d = normalise(e1 - e2) % candidate.axis;
        reverse = d < -QV_RESABS;
    } else if (!n1 && n2) {
        // A bowl with co-edges at end 2 alone may arrive with radius 5 at end 1 and 0 at end 2.
        // Reversing it puts the closed tip at end 1 and the opening at end 2, where its co-edges
        // are.
        reverse = candidate.end1Radius > candidate.end2Radius + 1e-8;
    } else if (n1 && !n2) {
        reverse = candidate.end2Radius > candidate.end1Radius + 1e-8;
    }
    if (!reverse) return;
    // The co-edge lists stay as they are. Axis, end points and radii are turned together to match
    // them, and changing one without the others would mix up the ends.
    candidate.axis = -candidate.axis;
    std::swap(candidate.end1AxisPoint, candidate.end2AxisPoint);
    std::swap(candidate.end1Radius, candidate.end2Radius);
}

// Makes axis point, radius and rim point of each end agree with one another. It needs both
// extremes of each end to be filled in.
void QVHoleRecognizer::AlignEndPoints(QVHoleCandidate& candidate) {
    const QVPosition& p = candidate.axisPoint;
    const QVUnitVector& a = candidate.axis;
    for (int end = 1; end <= 2; ++end) {
        QVPosition& extreme = end == 1 ? candidate.end1Extreme : candidate.end2Extreme;
        QVPosition& other = end == 1 ? candidate.end1Other : candidate.end2Other;
        QVPosition& axisPoint = end == 1 ? candidate.end1AxisPoint : candidate.end2AxisPoint;
        double& radius = end == 1 ? candidate.end1Radius : candidate.end2Radius;
        const QVPosition pe = extreme.project(p, a);
        const QVPosition po = other.project(p, a);
        // Both extremes at the same height mean a level end, so its axis point and radius are
        // measured from the rim itself. A mixed volume keeps its computed axis point and takes
        // just the radius.
        if (POSEQ(pe, po, 1e-8)) {
            if (candidate.volumeType != HVT_MIXED) axisPoint = pe;
            radius = pe.distance(extreme);
        } else {
            // On an uneven end the axis point and radius win, and the rim point moves onto their
            // circle in its own radial direction. About the z axis, with the axis point at height
            // 10 and radius 5, an extreme at (6, 8, 12) becomes (3, 4, 10).
            const QVUnitVector radial = normalise(extreme - extreme.project(axisPoint, a));
            extreme = axisPoint + radius * radial;
        }
    }
}

// Runs the steps in a fixed order, because each builds on the last: the extent supplies ends to
// orient, the final axis sense is needed to search for extremes, and the extremes are needed to
// align the end points.
void QVHoleRecognizer::ComputeExtents(QVHoleCandidate& candidate) {
    ComputeAxialExtent(candidate);
    OrientAxis(candidate);
    QVFace face1, face2;
    FindEnd1Extremes(candidate, candidate.end1Extreme, candidate.end1Other, face1);
    RefineEnd1AxisPoint(candidate);
    FindEnd2Extremes(candidate, candidate.end2Extreme, candidate.end2Other, face2);
    if (!face1.IsNull()) candidate.end1Faces.AddUnique(face1.GetTag());
    if (!face2.IsNull()) candidate.end2Faces.AddUnique(face2.GetTag());
    AlignEndPoints(candidate);
    // Has to follow AlignEndPoints, which may overwrite the end axis points and would undo the
    // move onto the bottom plane.
    TakeBottomBlends(candidate);
    // A tapered hole has no single radius, so the smaller end counts: ends of 6 and 4 give 4. With
    // halfAngle at zero the radius read from the face is kept.
    if ((candidate.faceClass == HFC_CYLINDRICAL || candidate.faceClass == HFC_CYLINDRICAL_APPROX) &&
        candidate.halfAngle > QV_RESABS)
        candidate.radius =
            candidate.end2Radius < candidate.end1Radius - 1e-8 ? candidate.end2Radius : candidate.end1Radius;
    for (int end = 1; end <= 2; ++end) {
        AQVList<int>& faces = end == 1 ? candidate.end1Faces : candidate.end2Faces;
        const int bottom = end == 1 ? candidate.end1BottomFace : candidate.end2BottomFace;
        // Puts the recorded bottom face first in the list, leaving the others in their order.
        // Nothing moves if the tag is 0 or the face is not in the list.
        if (faces.GetCount() > 1 && bottom && faces.Find(bottom)) {
            faces.Remove(bottom);
            faces.InsertAt(bottom, 0);
        }
    }
}
