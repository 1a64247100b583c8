/*
 * Decides whether a face can be seen along a direction or stands side-on to it, using dot products
 * held against a tolerance. A cheap test on the surface type and its parameters comes first; only
 * non-planar faces that pass it have their edges and a grid of surface normals sampled. Both
 * samplings feed the same kind of tally, and they reject a face only when neither finds anything
 * pointing along the direction. No state is kept between calls.
 */
#include "genmill/FaceOrientation.h"

#include <cmath>

#include "MIL/para/MDL/MILSurface.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "containers/AQVLinList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVUnitVector.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/TopologyAccessors.h"

namespace {

double Dot(const QVUnitVector& a, const QVUnitVector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The shared body of CanFaceAlong and CanFaceAgainst; `against` turns the plane test round.
int CanFace(const QVFace& face, const QVUnitVector& d, int& sideOn, int against) {
    sideOn = 0;
    int kind = 7, fromCache = 0;
    face.GetSimplifiedSurfaceType(kind, fromCache);
    // Other surface types cannot be ruled out from their parameters, so they pass here and are
    // left to the sampling in ClassifyFace.
    if (kind != 0 && kind != 1 && kind != 5) return 1;
    if (kind == 0) {
        const double p = Dot(face.GetPlaneNormal(), d);
        // With the direction along Z, a normal of +Z gives p = 1 and passes, -Z gives -1 and is
        // refused, and a vertical wall gives 0 and is refused with sideOn set.
        if (!against && p < QV_RESABS) {
            if (p > -QV_RESABS) sideOn = 1;
            return 0;
        }
        if (against && p > -QV_RESABS) {
            if (p < QV_RESABS) sideOn = 1;
            return 0;
        }
        return 1;
    }
    QVUnitVector axis;
    double size = 1.0;
    if (kind == 1) {
        QVPosition point;
        double radius = 0.0;
        // Parameters that cannot be read count as "can face", so a failed query never rejects a
        // face.
        if (face.GetConeParams(point, radius, size, axis).GetValue() != 1) return 1;
    } else if (face.GetExtrusionParams(axis, size).GetValue() != 1) {
        return 1;
    }
    const double c = Dot(axis, d);
    // A size near zero means no taper, and the axis may run either way along the direction. A cone
    // fails this test even when coaxial, because its walls lean.
    if (std::fabs(size) < QV_RESABS && (std::fabs(c - 1.0) < QV_RESABS || std::fabs(c + 1.0) < QV_RESABS)) {
        sideOn = 1;
        return 0;
    }
    return 1;
}

// Sorts dot products into "some along" and "some against".
struct DirectionTally {
    int pos = 0, neg = 0;
    void Add(const QVUnitVector& v, const QVUnitVector& t) {
        const double p = Dot(v, t);
        if (p > QV_RESABS) pos = 1;
        if (p < -QV_RESABS) neg = 1;
    }
    // Dots of 0.7 and -0.7 give 2, 0.7 and 0 give 1, -0.7 alone gives 0, and zeros alone give 0
    // with the flag set. An empty tally also sets the flag.
    int Result(int& allPerpendicular) const {
        if (!pos) {
            if (!neg) allPerpendicular = 1;
            return 0;
        }
        return neg ? 2 : 1;
    }
};

QVUnitVector Target(const QVUnitVector& d, int against) {
    return against == 1 ? QVUnitVector(-d[0], -d[1], -d[2]) : d;
}

// When CanFace refuses the face, edgeClass and normalClass are not written, so callers must
// initialise them as well as sideOn.
int ClassifyFace(const QVFace& face, const QVUnitVector& d, int& edgeClass, int& normalClass, int& sideOn,
                 int against) {
    int s = 0;
    if (CanFace(face, d, s, against) == 0) {
        if (s == 1) sideOn = 1;
        return 0;
    }
    edgeClass = 1;
    normalClass = 1;
    if (GetFaceSurfaceKind(face) == 0) return 1;
    int e = 0, n = 0;
    edgeClass = ClassifyCoEdgeDirections(face, d, e, against);
    normalClass = ClassifySurfaceNormals(face, d, n, against);
    if (edgeClass != 0 || normalClass != 0) return 1;
    // Side-on needs both samplings to be wholly perpendicular; one sample pointing against the
    // direction makes the face merely turned away.
    if (e == 1 && n == 1) sideOn = 1;
    return 0;
}

}  // namespace

int CanFaceAlong(const QVFace& face, const QVUnitVector& direction, int& sideOn) {
    return CanFace(face, direction, sideOn, 0);
}

int CanFaceAgainst(const QVFace& face, const QVUnitVector& direction, int& sideOn) {
    return CanFace(face, direction, sideOn, 1);
}

int ClassifyCoEdgeDirections(const QVFace& face, const QVUnitVector& direction, int& allPerpendicular, int against) {
    const QVUnitVector t = Target(direction, against);
    DirectionTally tally;
    AqvLinkList<int> coedges;
    face.GetCoEdges(coedges);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge coedge(coedges[i]);
        // A point loop (a cone's apex) has no curve and so no tangent.
        if (coedge.GetLoop().IsDegenerate().GetValue() == 1) continue;
        tally.Add(coedge.GetStartTangent(), t);
        tally.Add(coedge.GetEndTangent(), t);
        tally.Add(CoEdgeFaceNormalAtMid(coedge), t);
    }
    return tally.Result(allPerpendicular);
}

int ClassifySurfaceNormals(const QVFace& face, const QVUnitVector& direction, int& allPerpendicular, int against) {
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    // Returning before the tally leaves allPerpendicular untouched, so ClassifyFace cannot report
    // side-on from missing samples.
    if (!GetFaceUVBox(face, u0, u1, v0, v1)) return 0;
    const MILSurface surface = face.GetSurface();
    if (surface.IsNull()) return 0;
    const int reversed = face.GetSense().GetValue() == 0;
    const QVUnitVector t = Target(direction, against);
    DirectionTally tally;
    // Fifths keep the samples off the box's border: a range of 0 to 10 is read at 2, 4, 6 and 8.
    const double du = (u1 - u0) / 5.0, dv = (v1 - v0) / 5.0;
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j) {
            QVPosition position;
            QVUnitVector normal;
            if (surface.Evaluate(u0 + i * du, v0 + j * dv, position, normal).GetStatus() != 0) continue;
            // The surface's own normal is flipped for a face of opposite sense, so the tally sees
            // outward normals.
            if (reversed) normal = QVUnitVector(-normal[0], -normal[1], -normal[2]);
            tally.Add(normal, t);
        }
    return tally.Result(allPerpendicular);
}

int ClassifyFaceAlong(const QVFace& face, const QVUnitVector& direction, int& edgeClass, int& normalClass,
                      int& sideOn) {
    return ClassifyFace(face, direction, edgeClass, normalClass, sideOn, 0);
}

int ClassifyFaceAgainst(const QVFace& face, const QVUnitVector& direction, int& edgeClass, int& normalClass,
                        int& sideOn) {
    return ClassifyFace(face, direction, edgeClass, normalClass, sideOn, 1);
}
