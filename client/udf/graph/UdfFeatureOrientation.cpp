/*
 * Turns up to three matched clues into a right-handed unit frame and hands it to a feature. The
 * clue kind picks one builder, which checks the clue types, fetches points or normals and ends in
 * one of two helpers that differ in the axis they fix first. A failure at any step travels up as
 * 0, and the feature is touched only once a whole frame exists.
 */
#include "udf/graph/UdfFeatureOrientation.h"

#include <cmath>

#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "udf/graph/UdfFaceValues.h"

namespace {

constexpr int kFace = 1;
constexpr int kEdge = 2;

// The unit vector along v; 0 when v has no direction.
int Normalise(const QVVector& v, QVUnitVector& out) {
    const double length = std::sqrt(v.x() * v.x() + v.y() * v.y() + v.z() * v.z());
    // The negated comparison refuses a NaN length as well as one too short to divide by.
    if (!(length > QV_RESNOR))
        return 0;
    out = QVUnitVector(QVVector(v.x() / length, v.y() / length, v.z() / length));
    return 1;
}

// A planar face's outward normal; 0 for any other face.
int PlaneNormal(const QVFace& face, QVUnitVector& normal) {
    if (ComputeFaceSurfaceType(face) != 0)
        return 0;
    QVPosition point;
    QVVector direction;
    return ComputeFaceAxis(face, point, direction) == 1 && Normalise(direction, normal);
}

// A point on a planar face; the mass centre of any other.
int FacePoint(const QVFace& face, QVPosition& point) {
    if (face.IsNull())
        return 0;
    if (ComputeFaceSurfaceType(face) == 0) {
        point = GetFaceInteriorPoint(face);
        return 1;
    }
    // The mass centre of a curved face need not lie on it: for a full cylinder it falls on the
    // axis.
    return GetFaceMassCentre(face, point, 0.01) ? 1 : 0;
}

// origin, y := u, z := n(u x w), x := n(u x z), from two directions out of the origin.
int FrameFromDirections(const QVPosition& origin, const QVPosition& p2, const QVPosition& p3,
                        UdfFeatureFrame& frame) {
    // With origin (0,0,0), p2 (2,0,0) and p3 (0,3,0), y is (1,0,0), z is (0,0,1) and x is
    // (0,-1,0), so x cross y gives z. Of p3 only the side on which it lies matters, not its
    // distance. Points that coincide or lie in one line leave a null vector and give 0.
    QVUnitVector u, w, z, x;
    if (!Normalise(p2 - origin, u) || !Normalise(p3 - origin, w) || !Normalise(u * w, z) || !Normalise(u * z, x))
        return 0;
    frame.origin = origin;
    frame.x_axis = x;
    frame.y_axis = u;
    frame.z_axis = z;
    return 1;
}

// z given, x := n(z x v), y := n(z x x).
int FrameFromNormal(const QVPosition& origin, const QVUnitVector& z, const QVVector& v, UdfFeatureFrame& frame) {
    // For z (0,0,1) and v (1,0,0), x is (0,1,0) and y is (-1,0,0), so y points against v. A tilt
    // of v towards z changes nothing, but v parallel to z leaves no x and gives 0.
    QVUnitVector x, y;
    if (!Normalise(z * v, x) || !Normalise(z * x, y))
        return 0;
    frame.origin = origin;
    frame.x_axis = x;
    frame.y_axis = y;
    frame.z_axis = z;
    return 1;
}

// The clue order decides the frame: swapping clues 2 and 3 turns y to the other point and reverses
// z.
int ThreeEdges(const UdfOrientClues& c, UdfFeatureFrame& frame) {
    QVPosition p[3];
    for (int i = 0; i < 3; ++i)
        if (c.GetClueType(i + 1) != kEdge || !c.ClueEdgePoint(i + 1, p[i]))
            return 0;
    return FrameFromDirections(p[0], p[1], p[2], frame);
}

// The face and the edge may come in either order; a third clue is not looked at.
int FaceAndEdge(const UdfOrientClues& c, UdfFeatureFrame& frame) {
    const int t1 = c.GetClueType(1), t2 = c.GetClueType(2);
    int faceClue = 0, edgeClue = 0;
    if (t1 == kFace && t2 == kEdge) {
        faceClue = 1;
        edgeClue = 2;
    } else if (t1 == kEdge && t2 == kFace) {
        faceClue = 2;
        edgeClue = 1;
    } else {
        return 0;
    }
    QVFace face;
    QVUnitVector z;
    QVPosition point;
    // The face must be planar here, as its normal becomes z. The origin goes straight into the
    // caller's frame, so after a later failure the frame is half filled.
    if (!c.MatchedClueFace(faceClue, face) || !PlaneNormal(face, z) || !FacePoint(face, frame.origin))
        return 0;
    QVUnitVector v;
    if (!c.ClueEdgePoint(edgeClue, point) || !Normalise(point - frame.origin, v))
        return 0;
    return FrameFromNormal(frame.origin, z, v, frame);
}

// One pass sorts the clues by type: types 2, 1, 2 give faceClue 2 and edges 1 and 3, the first
// edge fixing y. Two faces get through the loop but are refused after it, because then at most one
// edge was counted.
int FaceAndTwoEdges(const UdfOrientClues& c, UdfFeatureFrame& frame) {
    int faceClue = 0;
    int edges[2] = {0, 0};
    int edgeCount = 0;
    for (int i = 1; i <= 3; ++i) {
        const int t = c.GetClueType(i);
        if (t == kFace)
            faceClue = i;
        else if (t == kEdge && edgeCount < 2)
            edges[edgeCount++] = i;
        else
            return 0;
    }
    QVFace face;
    QVPosition origin, p2, p3;
    if (!faceClue || edgeCount != 2 || !c.MatchedClueFace(faceClue, face) || !FacePoint(face, origin))
        return 0;
    if (!c.ClueEdgePoint(edges[0], p2) || !c.ClueEdgePoint(edges[1], p3))
        return 0;
    return FrameFromDirections(origin, p2, p3, frame);
}

int TwoFaces(const UdfOrientClues& c, UdfFeatureFrame& frame) {
    if (c.GetClueType(1) != kFace || c.GetClueType(2) != kFace)
        return 0;
    QVFace f1, f2;
    if (!c.MatchedClueFace(1, f1) || !c.MatchedClueFace(2, f2))
        return 0;
    QVUnitVector n1, n2;
    const int planar1 = PlaneNormal(f1, n1), planar2 = PlaneNormal(f2, n2);
    if (!planar1 && !planar2)
        return 0;
    // Face a supplies the origin and z. When both faces are planar this is clue 1, so swapping the
    // clues gives another frame.
    const QVFace& a = planar1 ? f1 : f2;
    const QVFace& b = planar1 ? f2 : f1;
    const QVUnitVector z = planar1 ? n1 : n2;
    QVPosition origin;
    if (!FacePoint(a, origin))
        return 0;
    QVVector v;
    if (planar1 && planar2) {
        // Two parallel planes give no frame, since the second normal then has no part across z.
        v = n2;
    } else {
        QVPosition q;
        QVUnitVector toQ;
        if (!FacePoint(b, q) || !Normalise(q - origin, toQ))
            return 0;
        v = toQ;
    }
    return FrameFromNormal(origin, z, v, frame);
}

}  // namespace

int BuildFeatureFrame(const UdfOrientClues& clues, UdfFeatureFrame& frame) {
    frame = UdfFeatureFrame();
    switch (clues.GetKind()) {
    case 1:
        return ThreeEdges(clues, frame);
    case 2:
        return FaceAndEdge(clues, frame);
    case 3:
        return FaceAndTwoEdges(clues, frame);
    case 4:
        return TwoFaces(clues, frame);
    default:
        return 0;
    }
}

int ApplyFeatureFrame(const UdfFeatureFrame& frame, UdfFrameTarget* feature) {
    if (!feature)
        return 0;
    // Two axes are enough for the transform, since x cross y equals z in either helper.
    feature->SetTransform(GetCoordinateTransf(frame.origin, frame.x_axis, frame.y_axis));
    feature->StoreAxes(frame.x_axis, frame.y_axis, frame.z_axis);
    return 1;
}

int OrientFeatureByClues(const UdfOrientClues* clues, UdfFrameTarget* feature) {
    if (!clues || !feature)
        return 0;
    UdfFeatureFrame frame;
    if (!BuildFeatureFrame(*clues, frame))
        return 0;
    return ApplyFeatureFrame(frame, feature);
}
