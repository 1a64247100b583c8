// Whether the curved walls of a pocket run along a machining direction: exact axes first, then,
// for a pocket with a single floor, surfaces fitted at a tolerance taken from the face's own edges,
// nearly parallel axes and nearly vertical fitted planes, and last the shape of the wall along its
// edge with the floor.
#include <algorithm>
#include <cmath>
#include <limits>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/QVPocketParameterizer.h"
#include "profiles/ProfileBuilder.h"
#include "profiles/QVFaceUtil.h"

namespace {

// Decides whether the curved walls agree with a machining direction. CheckPocketWallAxes drives
// the rest: HasSingleFloor first settles whether approximate tests may be used,
// ComputeFitTolerance sizes the surface fits, and the slope and plane tests are tried on an axis
// that is not exactly parallel. The state they share is the caller's flag, raised at an
// approximate acceptance and lowered again if a later wall fails. The loop over the walls stops at
// the first failure.
int WallAxisIsNull(const QVVector& v) {
    return std::fabs(v.x()) < QV_RESABS && std::fabs(v.y()) < QV_RESABS && std::fabs(v.z()) < QV_RESABS ? 1 : 0;
}

double WallAxisBoxDiagonal(const QVBox& box) { return box.low().distance(box.high()); }

}  // namespace

int QVPocketParameterizer::HasSingleFloor(int* flag, QVUtilPocketFeature* record) {
    // A null flag gives 0 just as several floors do, so a caller without a flag also goes without
    // the approximate tests. The flag is not written on this path.
    if (!flag || !record) return 0;
    *flag = 0;
    return record->GetFloors()->GetCount() == 1 ? 1 : 0;
}

int QVPocketParameterizer::IsTinyFace(const QVFace& face) {
    return WallAxisBoxDiagonal(face.GetBox()) <= 10.0 * QV_RESABS ? 1 : 0;
}

double QVPocketParameterizer::ComputeFitTolerance(const QVFace& face, const QVUnitVector& direction) {
    if (WallAxisIsNull(direction)) return 0.0;
    const MILResult<QVBox> box = MILFace(face.GetTag()).GetBox();
    const double a = WallAxisBoxDiagonal(box.GetValue());
    const double r = 10.0 * QV_RESABS;
    if (a < r) return 0.0;
    // If no edge passes the filters below, m keeps this huge value and the cap at the end makes
    // the tolerance 1.0.
    double m = std::numeric_limits<double>::max();
    QVTagList outer;
    GetFaceLoopEdges(face, &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVCoEdge k(outer[i]);
        const int code = k.GetConvexity();
        // Convex edges towards faces that look along the direction (the opening's rim) say nothing
        // about the wall's own size.
        if ((code == 0 || code == 2) && (CoEdgeFaceNormalAtMid(GetPartnerCoEdge(k)) % direction) > QV_RESABS)
            continue;
        const QVPosition s = GetCoEdgeStartPos(k), e = GetCoEdgeEndPos(k), mid = k.GetMidPos();
        const QVVector u = mid - s, v = e - mid;
        // Two half chords are measured instead of one end-to-end chord, so a closed edge, whose
        // start and end coincide, still has a size. A straight edge of length 10 gives 25 + 25 =
        // 50.
        const double sum = (u % u) + (v % v);
        if (sum < r * r) continue;
        m = std::min(m, sum);
    }
    double b = std::sqrt(m);
    // The shortest edge is divided by ten only when it is not already small against the face. With
    // b = 7.07 and a diagonal of 50, 7.07 >= 5 gives 0.707; with a diagonal of 100 it stays 7.07
    // and is then capped at 1.0.
    if (b >= a / 10.0) b = b / 10.0;
    b = std::max(b, r);
    b = std::min(b, 1.0);
    return b;
}

int QVPocketParameterizer::IsAxisWithinBoxSlope(const QVVector& axis, const QVVector& direction, const QVBox& box) {
    if (WallAxisIsNull(axis) || WallAxisIsNull(direction)) return 0;
    double theta = 0.0;
    if (!direction.angle(axis, theta)) return 0;
    const double d = WallAxisBoxDiagonal(box);
    // The limit works out at about 5.7 degrees whatever the box size. The absolute value lets an
    // axis pointing the opposite way pass too, and a box with zero diagonal fails because 0 < 0 is
    // false.
    return std::fabs(std::tan(theta) * d) < d / 10.0 ? 1 : 0;
}

int QVPocketParameterizer::IsNearlyVerticalPlane(const QVFace& face, const QVUnitVector& direction, int typeKnown) {
    const double t = ComputeFitTolerance(face, direction);
    const MILFace f(face.GetTag());
    // A caller that has already fitted the face as a plane passes typeKnown = 1 and skips this
    // second classification.
    if (typeKnown == 0) {
        int kind = 7;
        const MILResult<int> r = GetSurfaceKindAtTolerance(f, t, kind);
        if (!r.IsOk() || !r.GetValue() || kind != 0) return 0;
    }
    QVPosition point;
    QVUnitVector normal;
    const MILResult<int> plane = GetPlaneAtTolerance(f, t, point, normal);
    if (!plane.IsOk() || !plane.GetValue()) return 0;
    return perpendicular(normal, direction, 0.1);
}

int QVPocketParameterizer::CheckPocketWallAxes(const AQVList<int>& faces, QVUtilPocketFeature* record,
                                               const QVUnitVector& direction, int* flag) {
    if (!record) return 0;
    // Must run before the loop: it resets the flag, and its 0 for a null flag keeps every later
    // write to *flag behind a singleFloor test.
    const int singleFloor = HasSingleFloor(flag, record);
    const AQVList<int>& floors = *record->GetFloors();
    const AQVList<int>& second = *record->GetSideFaces();
    QVUnitVector floorNormal;
    if (floors.GetCount() > 0) floorNormal = QVFace(floors[0]).GetPlaneNormal();
    QVUnitVector oriented = direction;
    // The sign matters to ComputeFitTolerance, which skips rim edges by the side their neighbour
    // faces. With direction (0,0,-1) and floor normal (0,0,1) the product is -1, so oriented
    // becomes (0,0,1). Without a floor the direction is used as given.
    if (!WallAxisIsNull(direction) && !WallAxisIsNull(floorNormal) && (direction % floorNormal) < 0.0)
        oriented = -direction;

    QVFaceUtil util;
    int allPlanar = 1;
    int failed = 0;
    for (int i = 0; i < faces.GetCount() && !failed; ++i) {
        const int tag = faces[i];
        // Side faces are passed over whatever their shape, so a curved one does not clear
        // allPlanar.
        if (second.Find(tag) || util.GetFaceKindCached(tag) == 0) continue;
        allPlanar = 0;
        const MILFace face(tag);
        const QVFace wall(tag);
        int type = 7, fromCache = 0;
        if (!face.GetSimplifiedSurfaceType(type, fromCache).IsOk()) {
            failed = 1;
            break;
        }
        QVUnitVector axis;
        int ok = 0;
        int fitted = 0;
        if (type == 1) {
            QVPosition p;
            double radius = 0.0, half = 0.0;
            ok = face.GetConeParams(p, radius, half, axis).IsOk();
        } else if (type == 5) {
            double taper = 0.0;
            ok = face.GetExtrusionParams(axis, taper).IsOk();
        } else {
            if (!singleFloor) {
                failed = 1;
                break;
            }
            fitted = 1;
            const double t = ComputeFitTolerance(wall, oriented);
            int kind = 7;
            const MILResult<int> k = GetSurfaceKindAtTolerance(face, t, kind);
            if (!k.IsOk() || !k.GetValue()) {
                failed = 1;
                break;
            }
            if (kind == 0) {
                // A plane has no axis to compare, so it is settled here and skips the axis tests
                // below. The kind was found at this same tolerance, hence typeKnown = 1.
                if (IsNearlyVerticalPlane(wall, oriented, 1)) {
                    *flag = 1;
                    continue;
                }
                failed = 1;
                break;
            }
            if (kind != 1) {
                failed = 1;
                break;
            }
            QVPosition p;
            double radius = 0.0, half = 0.0;
            const MILResult<int> cone = GetConeAtTolerance(face, t, p, radius, half, axis);
            ok = cone.IsOk() && cone.GetValue();
            // An approximate acceptance; it is withdrawn below when a face fails.
            *flag = 1;
        }
        if (!ok || WallAxisIsNull(axis)) {
            failed = 1;
            break;
        }
        // Either sense of the axis is accepted, so the unflipped direction serves here.
        if (parallel(axis, direction) != 0) continue;
        int passed = 0;
        if (singleFloor && !IsTinyFace(wall)) {
            if (IsAxisWithinBoxSlope(axis, oriented, wall.GetBox())) {
                *flag = 1;
                passed = 1;
            } else if (!fitted && IsNearlyVerticalPlane(wall, oriented, 0)) {
                *flag = 1;
                passed = 1;
            }
        }
        if (passed) continue;
        // The floor-edge test: a wall that runs straight away from the floor along its whole edge
        // with it, across a concave or tangent-opposed edge.
        if (floors.GetCount() == 0) {
            failed = 1;
            break;
        }
        // Only the first floor is consulted, also when the record has several.
        const QVFace floor(floors[0]);
        const QVCoEdge between = GetCoEdgeBetweenFaces(floor, wall, nullptr);
        if (between.IsNull()) {
            failed = 1;
            break;
        }
        const int code = between.GetConvexity();
        if (code == 0 || code == 2 || code == 3 || code == 4) {
            failed = 1;
            break;
        }
        ProfileBuilder builder;
        // Passing here leaves the flag as it was, unlike the approximate acceptances above.
        if (builder.IsFaceFlatAcrossCoEdge(between, wall, floor) != 1) failed = 1;
    }
    // An earlier wall may have raised the flag: if the first passes by slope and the second fails,
    // the caller gets 0 with flag 0.
    if (failed && flag) *flag = 0;
    // Each failure comes after allPlanar was cleared, so this return cannot hide one. An empty
    // face list also gives 1.
    if (allPlanar) return 1;
    return failed ? 0 : 2;
}
