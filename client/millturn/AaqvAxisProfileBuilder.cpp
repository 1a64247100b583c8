/*
 * Turns faces of revolution into a planar half-section sheet. The faces are reduced to lines or
 * arcs in (z, r) coordinates, chained end to end, closed along the axis, thinned of collinear
 * corners and mapped back into model space for the kernel. The work fails as a whole: one face
 * without a usable section, or one piece that does not join, gives 0. Until the sheet is made
 * nothing exists in the kernel, so just the last failure has a body to delete.
 */
#include "millturn/AaqvAxisProfileBuilder.h"

#include <cmath>
#include <vector>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/FaceInsidePoints.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// A point of the half-plane: axial coordinate z and distance r from the axis.
struct AxisPlanePoint {
    // Signed: negative on the side of the axis point that lies against the axis direction.
    double z = 0.0;
    double r = 0.0;
};

// One face's section: a line, or an arc about a centre of the half-plane.
struct AxisSectionPiece {
    AxisPlanePoint a, b;
    // 1 for an arc; with 0 the piece is a straight line and centre and radius keep their zero
    // defaults.
    int arc = 0;
    AxisPlanePoint centre;
    double radius = 0.0;
};

double AxisPlaneDistance(const AxisPlanePoint& p, const AxisPlanePoint& q) { return std::hypot(p.z - q.z, p.r - q.r); }

// For an axis through the origin along Z, the point (3, 4, 7) gives z = 7 and r = 5. The angle
// about the axis is lost, so points on one circle about the axis fall together.
AxisPlanePoint AxisPlaneOf(const QVPosition& x, const QVPosition& p, const QVUnitVector& u) {
    AxisPlanePoint out;
    const QVPosition foot = x.project(p, u);
    out.z = (x - p) % QVVector(u);
    out.r = x.distance(foot);
    return out;
}

// The two samples of the face's edges that lie farthest apart in the half-plane.
int AxisFaceEnds(const QVFace& face, const QVPosition& p, const QVUnitVector& u, AxisPlanePoint& a,
                 AxisPlanePoint& b) {
    QVTagList coedges;
    GetFaceAllLoopEdges(face, &coedges);
    std::vector<AxisPlanePoint> samples;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge coedge(coedges[i]);
        double t0 = 0.0, t1 = 0.0;
        if (!CoEdgeParamRange(coedge, t0, t1)) continue;
        // Nine samples per co-edge, both ends included, so that curved edges also show their
        // extent between the ends.
        for (int k = 0; k <= 8; ++k) samples.push_back(AxisPlaneOf(CoEdgePositionAtParam(coedge, t0 + k * (t1 - t0) / 8), p, u));
    }
    double best = -1.0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        for (std::size_t j = i + 1; j < samples.size(); ++j) {
            const double d = AxisPlaneDistance(samples[i], samples[j]);
            // The margin keeps the first of nearly equal pairs, so rounding noise does not decide
            // which ends are taken. A flat ring at z = 5 between radii 10 and 25 gives the ends
            // (5, 10) and (5, 25).
            if (d > best + 1e-8) {
                best = d;
                a = samples[i];
                b = samples[j];
            }
        }
    }
    // Without samples best is still -1, and a section that shrinks to a point stays within the
    // tolerance; both answer 0.
    return best > QV_RESABS ? 1 : 0;
}

// The piece starts as a line between the face's ends and becomes an arc for a torus or a sphere.
// If the kernel does not give their parameters, it stays a line and the answer is still 1.
int AxisFacePiece(const QVFace& face, const QVPosition& p, const QVUnitVector& u, AxisSectionPiece& piece) {
    if (!AxisFaceEnds(face, p, u, piece.a, piece.b)) return 0;
    const int kind = GetFaceSurfaceKind(face);
    const MILFace mil(face.GetTag());
    if (kind == 3) {
        QVPosition centre;
        double major = 0.0, minor = 0.0;
        QVUnitVector axis;
        if (mil.GetTorusParams(centre, major, minor, axis).IsOk()) {
            piece.arc = 1;
            piece.centre.z = (centre - p) % QVVector(u);
            // The tube's centre lies at the major radius from the torus axis, so this holds for a
            // torus that turns about the builder's axis.
            piece.centre.r = major;
            piece.radius = minor;
        }
    } else if (kind == 2) {
        QVPosition centre;
        double radius = 0.0;
        if (mil.GetSphereParams(centre, radius).IsOk()) {
            piece.arc = 1;
            piece.centre = AxisPlaneOf(centre, p, u);
            piece.radius = radius;
        }
    }
    return 1;
}

// Joins the pieces end to end into one run of points, with the arc data of each step.
int AxisChainPieces(std::vector<AxisSectionPiece> pieces, std::vector<AxisPlanePoint>& points,
                    std::vector<const AxisSectionPiece*>& steps, std::vector<AxisSectionPiece>& store) {
    const double tol = 10.0 * QV_RESABS;
    store.clear();
    store.push_back(pieces.front());
    pieces.erase(pieces.begin());
    std::vector<AxisPlanePoint> run{store.front().a, store.front().b};
    std::vector<int> runSteps{0};
    // Each pass joins one piece to the back or the front of the run, so the faces may come in any
    // order. A pass that joins nothing means a gap, and the chain fails.
    while (!pieces.empty()) {
        bool joined = false;
        for (std::size_t i = 0; i < pieces.size() && !joined; ++i) {
            AxisSectionPiece piece = pieces[i];
            for (int side = 0; side < 2 && !joined; ++side) {
                const AxisPlanePoint& end = side == 0 ? run.back() : run.front();
                // -1: does not touch this end, 0: fits as it is, 1: must be turned round. With the
                // run ending at (5, 10), a piece from (8, 10) to (5, 10) touches with b, is
                // turned, and adds (8, 10). At the front the rule is reversed, because the piece
                // has to end there.
                int flip = -1;
                if (AxisPlaneDistance(end, piece.a) < tol)
                    flip = side == 0 ? 0 : 1;
                else if (AxisPlaneDistance(end, piece.b) < tol)
                    flip = side == 0 ? 1 : 0;
                if (flip < 0) continue;
                if (flip) std::swap(piece.a, piece.b);
                store.push_back(piece);
                const int index = static_cast<int>(store.size()) - 1;
                if (side == 0) {
                    run.push_back(piece.b);
                    runSteps.push_back(index);
                } else {
                    run.insert(run.begin(), piece.a);
                    runSteps.insert(runSteps.begin(), index);
                }
                // Setting joined ends both loops, so the shifted indices and the reference to the
                // run's old end are not used again.
                pieces.erase(pieces.begin() + static_cast<long>(i));
                joined = true;
            }
        }
        if (!joined) return 0;
    }
    points = run;
    steps.clear();
    // The pointers are taken once store has stopped growing, since push_back may move its
    // elements. The caller must keep store alive and unchanged while it uses steps.
    for (int s : runSteps) steps.push_back(&store[static_cast<std::size_t>(s)]);
    return 1;
}

}  // namespace

int AaqvAxisProfileBuilder::BuildSectionBody(const AQVList<int>& faces, const QVPosition& axisPoint,
                                             const QVUnitVector& axis, int& body, int& coedge) {
    body = 0;
    coedge = 0;
    if (faces.GetCount() == 0 || axis.len() < QV_RESNOR) return 0;
    const QVUnitVector u = normalise(axis);
    std::vector<AxisSectionPiece> pieces;
    for (int i = 0; i < faces.GetCount(); ++i) {
        AxisSectionPiece piece;
        if (!AxisFacePiece(QVFace(faces[i]), axisPoint, u, piece)) return 0;
        pieces.push_back(piece);
    }
    std::vector<AxisPlanePoint> run;
    std::vector<const AxisSectionPiece*> steps;
    std::vector<AxisSectionPiece> store;
    if (!AxisChainPieces(pieces, run, steps, store)) return 0;

    // The half-plane: towards the first face's inside point.
    const QVPosition inside = GetPointInsideFace(MILFace(faces[0])).GetValue();
    QVVector radial = inside - inside.project(axisPoint, u);
    // The inside point may lie on the axis, as it can on a disc. Any perpendicular direction
    // serves then: the cross product with X, or with Y when the axis runs nearly along X and the
    // first product almost vanishes.
    if (radial.len() < QV_RESABS) {
        radial = QVVector(u) * QVVector(1.0, 0.0, 0.0);
        if (radial.len() < 0.1) radial = QVVector(u) * QVVector(0.0, 1.0, 0.0);
    }
    const QVUnitVector w = normalise(radial);

    // The closed loop: the run, radial lines to the axis at its ends, and the axis.
    struct LoopVertex {
        AxisPlanePoint at;
        const AxisSectionPiece* next;  // the step from this vertex to the following one (null: a line)
    };
    std::vector<LoopVertex> loop;
    const double tol = 10.0 * QV_RESABS;
    // An end already on the axis gets no extra vertex. The run (0, 10) to (30, 10) becomes the
    // loop (0, 0), (0, 10), (30, 10), (30, 0), whose last vertex closes back to the first along
    // the axis.
    if (run.front().r > tol) loop.push_back({AxisPlanePoint{run.front().z, 0.0}, nullptr});
    for (std::size_t i = 0; i < run.size(); ++i) loop.push_back({run[i], i < steps.size() ? steps[i] : nullptr});
    loop.back().next = nullptr;
    if (run.back().r > tol) loop.push_back({AxisPlanePoint{run.back().z, 0.0}, nullptr});
    // Both ends at one axial position leave no length for the edge on the axis.
    if (std::fabs(loop.front().at.z - loop.back().at.z) < tol) return 0;
    // Collinear line neighbours become one edge.
    bool merged = true;
    // Restarts after each removal, since the neighbours have changed, and stops at three vertices,
    // the fewest a loop can have.
    while (merged && loop.size() > 3) {
        merged = false;
        const std::size_t count = loop.size();
        for (std::size_t i = 0; i < count; ++i) {
            const LoopVertex& prev = loop[(i + count - 1) % count];
            const LoopVertex& here = loop[i];
            const LoopVertex& next = loop[(i + 1) % count];
            if ((prev.next && prev.next->arc) || (here.next && here.next->arc)) continue;
            const double dz1 = here.at.z - prev.at.z, dr1 = here.at.r - prev.at.r;
            const double dz2 = next.at.z - here.at.z, dr2 = next.at.r - here.at.r;
            const double span = std::hypot(dz1, dr1) * std::hypot(dz2, dr2);
            // The cross product is measured against the product of the lengths, which makes the
            // limit independent of size. A negative dot product is a step that doubles back, and
            // its vertex stays. For (0, 10), (5, 10), (12, 10) the cross product is 0 and the dot
            // product 35, so the middle vertex goes.
            if (span <= 0.0 || std::fabs(dz1 * dr2 - dr1 * dz2) > 1e-9 * span || dz1 * dz2 + dr1 * dr2 < 0.0) continue;
            loop.erase(loop.begin() + static_cast<long>(i));
            merged = true;
            break;
        }
    }
    const int n = static_cast<int>(loop.size());
    if (n < 3) return 0;
    auto toModel = [&](const AxisPlanePoint& q) { return axisPoint + QVVector(u) * q.z + QVVector(w) * q.r; };
    // Four parallel arrays: entry i describes the edge from point i to the following point, and
    // the last entry the closing edge.
    std::vector<QVPosition> points;
    std::vector<int> kinds;
    std::vector<double> radii;
    std::vector<QVPosition> centres;
    for (const LoopVertex& v : loop) {
        points.push_back(toModel(v.at));
        kinds.push_back(v.next && v.next->arc ? 1 : 0);
        radii.push_back(v.next ? v.next->radius : 0.0);
        centres.push_back(v.next ? toModel(v.next->centre) : QVPosition());
    }
    const QVUnitVector normal = normalise(QVVector(w) * QVVector(u));
    QVModelOps ops;
    QVBody sheet = ops.MakeSheetFromProfile(n, points.data(), normal, kinds.data(), radii.data(), centres.data());
    if (sheet.IsNull()) return 0;
    const QVFace face = sheet.GetFirstFace();
    QVTagList coedges;
    if (!face.IsNull()) GetFaceAllLoopEdges(face, &coedges);
    int before = 0;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge c(coedges[i]);
        // The middle of the co-edge is tested because a radial line also touches the axis, but
        // with one end.
        if (!c.GetMidPos().is_on_line(u, axisPoint)) continue;
        // Steps back cyclically: with four co-edges and the axis at index 0, the index is (0 + 4 -
        // 1) % 4 = 3. This relies on the list being in loop order.
        before = coedges[(i + coedges.num_entry() - 1) % coedges.num_entry()];
        break;
    }
    // No co-edge was found on the axis, so the new sheet is deleted before failing and the outputs
    // stay 0.
    if (before == 0) {
        sheet.DeleteBody();
        return 0;
    }
    body = sheet.GetTag();
    coedge = before;
    return 1;
}
