// Open hole ends re-fitted to the faces met there: a plane square to the axis through the end's
// centre gives the rim directly; otherwise the hole's surface is intersected with the faces beyond
// the end and the farthest intersection points along the axis give the rim.
#include <cmath>
#include <vector>

#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/MDLCurve.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVSurface.h"
#include "geometry/PointSetUtil.h"
#include "geometry/QVIntersect3D.h"
#include "geometry/QVTolerance.h"
#include "holes/coaxial/HoleRecordAccess.h"
#include "holes/coaxial/QVCoaxialChainBuilder.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// Points along the curve over its whole parameter range.
void OpenEndCurvePoints(int curve, std::vector<QVPosition>& out) {
    // The curve must be a valid tag here. When the range query fails, nothing is added, and
    // RefitOpenHoleEnd then gets too few points to use the curve.
    const MDLCurve c(curve);
    double lo = 0, hi = 0;
    int f1 = 0, f2 = 0;
    if (!c.GetParamRange(lo, hi, f1, f2).IsOk()) return;
    // Both ends are included, so 64 steps give up to 65 samples; on a closed curve the first and
    // last coincide. Samples that fail to evaluate are dropped, so the list may be shorter.
    const int steps = 64;
    for (int i = 0; i <= steps; ++i) {
        QVPosition p;
        QVUnitVector t;
        if (c.EvalAtParam(lo + (hi - lo) * i / steps, p, t).IsOk()) out.push_back(p);
    }
}

// Foot of x on the axis line through a. The sign of w makes no difference, so the same call serves
// both ends.
QVPosition OpenEndFoot(const QVPosition& x, const QVPosition& a, const QVUnitVector& w) { return x.project(a, w); }

}  // namespace

// The result is the length of the chain list, null entries included; it says nothing about how
// many ends were refitted.
int QVCoaxialChainBuilder::ProcessOpenHoleEnds(AQVList<QVHoleChain*>& chains) {
    for (int i = 0; i < chains.GetCount(); ++i) {
        QVHoleChain* chain = chains[i];
        if (!chain) continue;
        const AQVList<QVHoleFeature*> holes(chain->GetHoles());
        for (int h = 0; h < holes.GetCount(); ++h) ProcessHoleOpenEnds(holes[h]);
    }
    return chains.GetCount();
}

// End 1 is refitted before end 2, and on a cone the second refit reads the centre and radius that
// the first may just have stored.
void QVCoaxialChainBuilder::ProcessHoleOpenEnds(QVHoleFeature* hole) {
    if (!hole || hole->GetShape() < 1 || hole->GetShape() > 4) return;
    if (hole->GetEnd1Type() == 2 || hole->GetEnd1Type() == 3) RefitOpenHoleEnd(hole, 1);
    if (hole->GetEnd2Type() == 2 || hole->GetEnd2Type() == 3) RefitOpenHoleEnd(hole, 0);
}

// An end of 1 selects end 1 and anything else end 2. The record is written only in the last block,
// so every early return leaves it as it was.
void QVCoaxialChainBuilder::RefitOpenHoleEnd(QVHoleFeature* hole, int end) {
    if (!hole || hole->GetFaces().GetCount() == 0 || !hole->GetHoleParam()) return;
    QVHoleParam* param = hole->GetHoleParam();
    const bool first = end == 1;
    const QVUnitVector axis = hra::HoleAxis(param);
    // Turned round for end 2, so that at both ends a larger value along w means farther out of the
    // hole.
    const QVUnitVector w = first ? axis : QVUnitVector(-axis);
    QVPosition m = first ? hra::End1Point(param) : hra::End2Point(param);
    QVPosition x = first ? hra::End1Extreme(param) : hra::End2Extreme(param);
    QVPosition y = first ? hra::End1Other(param) : hra::End2Other(param);
    QVPosition z;
    if (first)
        param->GetEnd1ExtremeOnAxis(z);
    else
        param->GetEnd2ExtremeOnAxis(z);
    // The order counts: the first plane that qualifies ends the search, so bottom faces take
    // precedence over end faces.
    AQVList<int> beyond(first ? hole->GetEnd1BottomFaces() : hole->GetEnd2BottomFaces());
    beyond.AddAll(first ? hole->GetEnd1Faces() : hole->GetEnd2Faces());
    if (beyond.GetCount() == 0) return;
    const QVPosition a = hra::HoleAxisPoint(param);
    const QVFace g(hole->GetFaces()[0]);
    const QVSurface s = GetSurfaceOfFace(g);
    // A cone with a half angle under the tolerance is handled as a cylinder, which also leaves its
    // radii untouched at the end.
    const auto* cone = dynamic_cast<const QVHoleConeParam*>(param);
    const bool cylinder = !cone || std::fabs(cone->GetHalfAngle()) < QV_RESABS;
    bool found = false;
    std::vector<int> kept;
    for (int i = 0; i < beyond.GetCount() && !found; ++i) {
        const QVFace face(beyond[i]);
        const int kind = GetFaceSurfaceKind(face);
        if (kind != 0 && kind != 4 && kind != 5) continue;
        if (kind != 0) {
            kept.push_back(beyond[i]);
            continue;
        }
        double alpha = 0.0;
        QVVector(w).angle(QVVector(face.GetPlaneNormal()), alpha);
        // Folds an opposed normal onto a parallel one, so 180 degrees becomes 0 and counts as
        // square. An angle of 170 stays and is kept for intersection, as is 30, while 60 or 120 is
        // dropped as too steep.
        if (alpha > M_PI - QV_RESABS) alpha -= M_PI;
        const double degrees = alpha * QV_RADIAN_TO_DEGREE;
        if (degrees > 45 + QV_RESABS && degrees < 135 - QV_RESABS) continue;
        if (degrees > QV_RESABS) {
            kept.push_back(beyond[i]);
            continue;
        }
        const QVPosition o = GetFaceInteriorPoint(face);
        // A square plane that misses the end's centre is dropped altogether; it is not kept for
        // the intersection either.
        if (std::fabs((m - o) % QVVector(w)) > QV_RESABS) continue;
        if (cylinder) {
            y = y.project_on_plane(o, w);
        } else {
            const QVPosition c1 = hra::End1Point(param), c2 = hra::End2Point(param);
            const double r1 = param->GetEnd1Radius(), r2 = param->GetEnd2Radius();
            // On a cone y has to slide along the wall, not parallel to the axis. The wall line
            // joins the two rims on y's side: radius 3 at height 10 and radius 5 at height 0 give
            // a direction of 2 inwards for 10 upwards.
            const QVUnitVector u = normalise(y - OpenEndFoot(y, a, w));
            const QVUnitVector along =
                normalise((c1 + QVVector(u) * r1) - (c2 + QVVector(u) * r2));
            QVPosition meet;
            if (QVIntersectLinePlane(y, along, o, w, meet)) y = meet;
        }
        z = OpenEndFoot(y, a, w);
        found = true;
    }
    if (!found) {
        std::vector<QVPosition> points;
        const QVGeomUtil util;
        for (int face : kept) {
            // Both copies belong to this pass and are deleted at its end, as are the curves,
            // whether or not they gave points.
            QVSurface faceCopy = GetSurfaceOfFace(QVFace(face)).Copy();
            QVSurface holeCopy = s.Copy();
            if (!faceCopy.IsNull() && !holeCopy.IsNull()) {
                QVTagList curves;
                util.SurfaceSurfaceXn(faceCopy, holeCopy, curves);
                // Only a single intersection curve is used; a face that gives none or several adds
                // no points.
                if (curves.num_entry() == 1) {
                    std::vector<QVPosition> along;
                    OpenEndCurvePoints(curves[0], along);
                    if (along.size() >= 2) {
                        std::size_t lo = 0, hi = 0;
                        for (std::size_t k = 1; k < along.size(); ++k) {
                            // The margin keeps the earlier sample on a tie. On a curve level along
                            // w both indices stay 0 and the same point is added twice.
                            if (along[k] % QVVector(w) < along[lo] % QVVector(w) - 1e-8) lo = k;
                            if (along[k] % QVVector(w) > along[hi] % QVVector(w) + 1e-8) hi = k;
                        }
                        points.push_back(along[lo]);
                        points.push_back(along[hi]);
                    }
                }
                for (int c = 0; c < curves.num_entry(); ++c) MDLCurve(curves[c]).DeleteCurve();
            }
            if (!faceCopy.IsNull()) faceCopy.Delete();
            if (!holeCopy.IsNull()) holeCopy.Delete();
        }
        // Each usable face adds two points, so fewer than two means that no face gave a rim.
        if (points.size() < 2) return;
        AQV_Lin_List list;
        // The list holds addresses inside points, which must not grow from here on.
        for (QVPosition& p : points) list.push(&p);
        PointSetUtil().SortPositionsAlongDirection(w, list, 1);
        // With points at heights 2, 5, 3 and 7 along w, x is the one at 7, y the one at 5, and z
        // lies on the axis at 6.
        x = *static_cast<QVPosition*>(list[list.num_entry() - 1]);
        y = *static_cast<QVPosition*>(list[list.num_entry() - 2]);
        z = interpolate(0.5, OpenEndFoot(y, a, w), OpenEndFoot(x, a, w));
    }
    m = OpenEndFoot(x, a, w);
    if (first) {
        param->SetEnd1AxisPoint(m);
        param->SetEnd1Extreme(x);
        param->SetEnd1Other(y);
        param->SetEnd1ExtremeOnAxis(z.x(), z.y(), z.z());
        if (!cylinder) param->SetEnd1Radius(m.distance(x));
    } else {
        param->SetEnd2AxisPoint(m);
        param->SetEnd2Extreme(x);
        param->SetEnd2Other(y);
        param->SetEnd2ExtremeOnAxis(z.x(), z.y(), z.z());
        if (!cylinder) param->SetEnd2Radius(m.distance(x));
    }
}
