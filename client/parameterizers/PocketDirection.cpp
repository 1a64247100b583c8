// Machining direction of a pocket: from the common axis of its curved walls, from a planar floor, or
// from the edges between adjacent walls.
#include <cmath>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/QVPocketParameterizer.h"
#include "profiles/QVFaceUtil.h"

namespace {

// The list without every occurrence of the faces of the other list.
AQVList<int> PocketDirListWithout(const AQVList<int>& list, const AQVList<int>& removed) {
    AQVList<int> out;
    for (int i = 0; i < list.GetCount(); ++i)
        if (!removed.Find(list[i])) out.Append(list[i]);
    return out;
}

// The first list followed by the faces of the second that it does not hold.
AQVList<int> PocketDirUnion(const AQVList<int>& first, const AQVList<int>& second) {
    AQVList<int> out = first;
    // Membership is tested against the first list, not the growing result, so a face repeated
    // within the second list is appended each time it occurs.
    for (int i = 0; i < second.GetCount(); ++i)
        if (!first.Find(second[i])) out.Append(second[i]);
    return out;
}

// A failed query gives 0, so a face whose surface can't be read is handled as not planar.
int PocketDirIsPlanar(int face) {
    const MILResult<int> r = IsPlanarFace(MILFace(face));
    return r.IsOk() && r.GetValue() ? 1 : 0;
}

int PocketDirIsNull(const QVVector& v) {
    return std::fabs(v.x()) < QV_RESABS && std::fabs(v.y()) < QV_RESABS && std::fabs(v.z()) < QV_RESABS ? 1 : 0;
}

}  // namespace

// Tries the common axis of the curved walls first, then falls back to floors and wall edges. The
// sense is chosen to run against the normal of a planar floor when there is one. Returns 0 with a
// null direction when neither route gives a result.
int QVPocketParameterizer::ComputeMachiningDirection(QVUtilPocketFeature* record, QVUnitVector& direction) {
    if (!record) return 0;
    direction = QVUnitVector();
    // Blends come out of all four lists first, so a fillet can't stand in for a wall or floor in
    // the emptiness test below or supply an axis of its own.
    const AQVList<int> w = PocketDirListWithout(*record->GetWalls(), *record->GetWallBlends());
    const AQVList<int> s = PocketDirListWithout(*record->GetSideFaces(), *record->GetWallBlends());
    const AQVList<int> f = PocketDirListWithout(*record->GetFloors(), *record->GetEndBlends());
    const AQVList<int> e = PocketDirListWithout(*record->GetEndFaces(), *record->GetEndBlends());
    const AQVList<int> walls = PocketDirUnion(w, s);
    const AQVList<int> ends = PocketDirUnion(f, e);
    if (walls.GetCount() == 0 || ends.GetCount() == 0) return 0;
    // Codes: 2 is a common axis, 3 is curved walls whose axes disagree, 1 is no curved wall and 0
    // is failure. Codes 0 and 1 both go on to DirectionFromFloors, which starts again from a null
    // direction.
    const int code = ComputeWallAxisDirection(walls, record, direction);
    if (code == 2) {
        OrientAgainstFloor(f, direction);
        return 1;
    }
    if (code == 3) {
        // The direction still holds the axis of the first curved wall here, so it is cleared
        // before failure is reported.
        direction = QVUnitVector();
        return 0;
    }
    DirectionFromFloors(record, f, ends, w, direction);
    return PocketDirIsNull(direction) ? 0 : 1;
}

// The caller must pass a null direction: the first accepted axis is stored only if it is null, and
// later axes are compared with it. On code 0 it may still hold the axis of an earlier wall.
int QVPocketParameterizer::ComputeWallAxisDirection(const AQVList<int>& faces, QVUtilPocketFeature* record,
                                                    QVUnitVector& direction) {
    if (!record) return 0;
    const AQVList<int>& skipped = *record->GetSideFaces();
    const AQVList<int>& blends = *record->GetWallBlends();
    AQVList<int> endSet = *record->GetEndBlends();
    endSet.AddAll(*record->GetFloors());
    endSet.AddAll(*record->GetEndFaces());

    int allPlanar = 1;
    int error = 0;
    int nonParallel = 0;
    for (int i = 0; i < faces.GetCount() && !error && !nonParallel; ++i) {
        const int tag = faces[i];
        // Side faces are passed over without a test, so they neither supply an axis nor clear
        // allPlanar. They still count as side neighbours in the edge check below.
        if (skipped.Find(tag) || PocketDirIsPlanar(tag)) continue;
        allPlanar = 0;
        const MILFace face(tag);
        int type = 7;
        int fromCache = 0;
        if (!face.GetSimplifiedSurfaceType(type, fromCache).IsOk()) {
            error = 1;
            break;
        }
        QVUnitVector axis;
        int ok = 0;
        if (type == 1) {
            QVPosition p;
            double radius = 0.0;
            double half = 0.0;
            ok = face.GetConeParams(p, radius, half, axis).IsOk();
        } else if (type == 3) {
            QVPosition c;
            double major = 0.0;
            double minor = 0.0;
            ok = face.GetTorusParams(c, major, minor, axis).IsOk();
        } else if (type == 5) {
            double taper = 0.0;
            ok = face.GetExtrusionParams(axis, taper).IsOk();
        }
        // A curved wall of a type other than 1, 3 or 5 leaves ok at 0 and ends the search, since
        // one wall without an axis rules out a common one.
        if (!ok || PocketDirIsNull(axis)) {
            error = 1;
            break;
        }
        QVTagList outer;
        QVTagList inner;
        GetFaceLoopEdges(QVFace(tag), &outer, &inner);
        outer.PushAll(inner);
        double maxSide = 0.0;
        double maxEnd = 0.0;
        int haveSide = 0;
        int haveEnd = 0;
        for (int k = 0; k < outer.GetCount(); ++k) {
            const QVCoEdge coedge(outer[k]);
            // An open edge (one fin only) has no face across.
            if (GetPartnerCoEdge(coedge).IsNull())
                continue;
            const int across = coedge.GetAdjacentFace().GetTag();
            // Sorts the edge by the face across it: another wall, side face or wall blend makes it
            // a side edge, a floor, end face or end blend an end edge. The side test comes first,
            // so a face in both groups counts as side. Edges to other faces have no vote.
            int side = 0;
            if (blends.Find(across) || faces.Find(across) || skipped.Find(across))
                side = 1;
            else if (!endSet.Find(across))
                continue;
            const QVUnitVector t = coedge.GetMidTangent();
            // The absolute value folds the angle into 0 to pi/2, so the sense of the co-edge
            // doesn't matter. The clamp keeps rounding above 1 from making acos return NaN.
            double c = std::fabs(t % axis);
            if (c > 1.0) c = 1.0;
            const double a = std::acos(c);
            double& target = side ? maxSide : maxEnd;
            int& have = side ? haveSide : haveEnd;
            if (!have || a > target + QV_RESABS) target = a;
            have = 1;
        }
        // On a wall that stands along its axis, side edges follow the axis and end edges cross it.
        // An upright cylinder gives maxSide 0 and maxEnd 1.571 and passes. One lying flat gives
        // 1.571 against 0, so its axis can't be the machining direction and the search fails. With
        // no end edge maxEnd stays 0, and any side edge off the axis fails the wall.
        if (maxSide > maxEnd + QV_RESABS) {
            direction = QVUnitVector();
            error = 1;
            break;
        }
        // Axes of opposite sense count as parallel and the first one is kept, so the sign is
        // arbitrary until OrientAgainstFloor settles it.
        if (PocketDirIsNull(direction))
            direction = axis;
        else if (parallel(direction, axis) == 0)
            nonParallel = 1;
    }
    // Code 1 is returned whether or not the wall normals gave a direction.
    if (allPlanar) {
        if (PocketDirIsNull(direction)) DirectionFromWallNormals(record, direction);
        return 1;
    }
    if (error) return 0;
    return nonParallel ? 3 : 2;
}

// Works on the record's full wall list, which may hold blends or side faces that the caller passed
// over, hence the planarity test on each wall. One curved wall ends it with 0.
int QVPocketParameterizer::DirectionFromWallNormals(QVUtilPocketFeature* record, QVUnitVector& direction) {
    if (!record || record->GetWalls()->GetCount() == 0) return 0;
    const AQVList<int>& walls = *record->GetWalls();
    QVFaceUtil util;
    QVVector sum;
    for (int i = 0; i < walls.GetCount(); ++i) {
        if (!PocketDirIsPlanar(walls[i])) return 0;
        sum += util.GetFacePlaneNormalCached(walls[i]);
    }
    // On evenly tapered walls the sideways parts of the normals cancel and the axial parts add up:
    // (0.995, 0, 0.1), (-0.995, 0, 0.1), (0, 0.995, 0.1) and (0, -0.995, 0.1) sum to (0, 0, 0.4),
    // giving (0, 0, 1). Straight walls in a closed ring sum to zero and need the cross product
    // below.
    if (!PocketDirIsNull(sum)) {
        direction = normalise(sum);
        return 1;
    }
    const QVFace a(walls[0]);
    const QVVector na = a.GetNormalAtPos(util.GetFaceInnerPointCached(walls[0]));
    for (int i = 1; i < walls.GetCount(); ++i) {
        const QVFace b(walls[i]);
        if (!AreFacesAdjacentOrTouching(a, b, 0)) continue;
        const QVVector nb = b.GetNormalAtPos(util.GetFaceInnerPointCached(walls[i]));
        // The cross product runs along the line common to both walls: normals na (1, 0, 0) and nb
        // (0, 1, 0) give (0, 0, -1). The first wall that touches walls[0] decides.
        direction = normalise(nb * na);
        return 1;
    }
    return 0;
}

// The first planar floor alone decides. With normal (0, 0, 1), a direction (0, 0, 1) is flipped to
// (0, 0, -1). Without a planar floor the direction stays as it is.
void QVPocketParameterizer::OrientAgainstFloor(const AQVList<int>& floors, QVUnitVector& direction) {
    QVFaceUtil util;
    for (int i = 0; i < floors.GetCount(); ++i) {
        if (!PocketDirIsPlanar(floors[i])) continue;
        if (util.GetFacePlaneNormalCached(floors[i]) % direction > QV_RESABS) direction = -direction;
        return;
    }
}

void QVPocketParameterizer::DirectionFromFloors(QVUtilPocketFeature* record, const AQVList<int>& floors,
                                                const AQVList<int>& ends, const AQVList<int>& walls,
                                                QVUnitVector& direction) {
    direction = QVUnitVector();
    const int tilt = HasConsistentWallTilt(walls, ends);
    const int par = AreFloorsParallel(ends);
    QVFaceUtil util;
    // If the wall tilts don't contradict each other or the planar ends are parallel, the first
    // planar floor is trusted and wall edges are the fallback. Otherwise the order is reversed:
    // edges first, and a floor just when they give nothing.
    if ((tilt || par) && floors.GetCount() > 0) {
        for (int i = 0; i < floors.GetCount(); ++i) {
            if (!PocketDirIsPlanar(floors[i])) continue;
            direction = -QVFace(floors[i]).GetPlaneNormal();
            return;
        }
        DirectionFromWallEdges(record, direction);
        return;
    }
    DirectionFromWallEdges(record, direction);
    if (floors.GetCount() > 0 && PocketDirIsNull(direction)) {
        for (int i = 0; i < floors.GetCount(); ++i) {
            if (!PocketDirIsPlanar(floors[i])) continue;
            direction = -util.GetFacePlaneNormalCached(floors[i]);
            return;
        }
    }
}

// Wall blends are added back here, because a blend between two walls replaces their common edge,
// and its borders with them carry the direction instead.
int QVPocketParameterizer::DirectionFromWallEdges(QVUtilPocketFeature* record, QVUnitVector& direction) {
    if (!record) return 0;
    const AQVList<int> wb = PocketDirUnion(*record->GetWalls(), *record->GetWallBlends());
    const AQVList<int> f = PocketDirListWithout(*record->GetFloors(), *record->GetEndBlends());
    const AQVList<int> e = PocketDirListWithout(*record->GetEndFaces(), *record->GetEndBlends());
    QVFaceUtil util;
    QVVector reference;
    int found = 0;
    for (int i = 0; i < f.GetCount() && !found; ++i)
        if (PocketDirIsPlanar(f[i])) {
            reference = util.GetFacePlaneNormalCached(f[i]);
            found = 1;
        }
    // Without a planar floor, a planar end face gives the sign. The exception is a record with the
    // axis flag set, no floors and several end faces: the reference then stays null and the first
    // wall edge sets the sign.
    if (!found && !(record->GetAxisFlag() != 0 && f.GetCount() == 0 && e.GetCount() > 1)) {
        for (int i = 0; i < e.GetCount() && !found; ++i)
            if (PocketDirIsPlanar(e[i])) {
                reference = util.GetFacePlaneNormalCached(e[i]);
                found = 1;
            }
    }
    return SumWallEdgeDirections(wb, reference, direction);
}

// Adds up the chords of outer-loop edges shared by two faces of the list, so long edges weigh more
// than short ones. Returns 1 even if no edge was shared, so callers must test the direction
// itself.
int QVPocketParameterizer::SumWallEdgeDirections(const AQVList<int>& faces, QVVector reference,
                                                 QVUnitVector& direction) {
    QVVector sum;
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList outer;
        GetFaceLoopEdges(QVFace(faces[i]), &outer, nullptr);
        for (int k = 0; k < outer.GetCount(); ++k) {
            const QVCoEdge coedge(outer[k]);
            if (!faces.Find(coedge.GetAdjacentFace().GetTag())) continue;
            QVVector v = GetCoEdgeEndPos(coedge) - GetCoEdgeStartPos(coedge);
            if (PocketDirIsNull(reference)) reference = normalise(v);
            // Turns each chord against the reference so that the two co-edges of one edge don't
            // cancel. With reference (0, 0, 1), chords (0, 0, 5) and (0, 0, -5) both count as (0,
            // 0, -5).
            if (v % reference > QV_RESABS) v = -v;
            sum += v;
        }
    }
    direction = normalise(sum);
    return 1;
}

// Returns 0 only when a single planar end sees walls leaning both ways. Curved faces are ignored,
// so with no planar end or wall the answer is 1.
int QVPocketParameterizer::HasConsistentWallTilt(const AQVList<int>& walls, const AQVList<int>& ends) {
    QVFaceUtil util;
    for (int i = 0; i < ends.GetCount(); ++i) {
        if (!PocketDirIsPlanar(ends[i])) continue;
        const QVUnitVector ne = util.GetFacePlaneNormalCached(ends[i]);
        int positive = 0;
        int negative = 0;
        for (int k = 0; k < walls.GetCount(); ++k) {
            if (!PocketDirIsPlanar(walls[k])) continue;
            double c = ne % util.GetFacePlaneNormalCached(walls[k]);
            c = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
            // Zero for a wall square to the end, positive when the two normals are less than 90
            // degrees apart. A dot product of 0.087 gives about 0.087 rad, or 5 degrees.
            const double tilt = 1.5707963267949 - std::acos(c);
            if (tilt > QV_RESABS) positive = 1;
            if (tilt < -QV_RESABS) negative = 1;
        }
        if (positive && negative) return 0;
    }
    return 1;
}

// Same sign test as HasConsistentWallTilt, extended to cylindrical ends. A cylinder has no single
// normal, so it is measured afresh at the edge shared with each wall.
int QVPocketParameterizer::HasConsistentWallTiltOnCurvedFloors(const AQVList<int>& walls, const AQVList<int>& ends) {
    for (int i = 0; i < ends.GetCount(); ++i) {
        const MILFace end(ends[i]);
        int type = 7;
        int fromCache = 0;
        if (!end.GetSimplifiedSurfaceType(type, fromCache).IsOk()) continue;
        int cylinder = 0;
        if (type == 1) {
            QVPosition p;
            double radius = 0.0;
            double half = 0.0;
            QVUnitVector axis;
            // Only an exact zero half angle passes as a cylinder; a true cone is left out of the
            // test.
            if (!end.GetConeParams(p, radius, half, axis).IsOk() || half != 0.0) continue;
            cylinder = 1;
        } else if (type != 0) {
            continue;
        }
        const QVFace endFace(ends[i]);
        int positive = 0;
        int negative = 0;
        for (int k = 0; k < walls.GetCount(); ++k) {
            if (!PocketDirIsPlanar(walls[k])) continue;
            const QVFace wall(walls[k]);
            QVUnitVector ne;
            if (cylinder) {
                // The end's normal where it meets this wall; a wall that does not border the end
                // gives no normal and no mark.
                const QVCoEdge between = GetCoEdgeBetweenFaces(endFace, wall, nullptr);
                if (!between.IsValid()) continue;
                const MILResult<QVUnitVector> n = between.GetMidFaceNormal();
                if (!n.IsOk()) continue;
                ne = n.GetValue();
            } else {
                ne = endFace.GetPlaneNormal();
            }
            if (PocketDirIsNull(ne)) continue;
            double c = ne % wall.GetPlaneNormal();
            c = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
            const double tilt = 1.5707963267949 - std::acos(c);
            if (tilt > QV_RESABS) positive = 1;
            if (tilt < -QV_RESABS) negative = 1;
        }
        if (positive && negative) return 0;
    }
    return 1;
}

// Opposite normals count as parallel and curved faces are ignored. Fewer than two planar faces
// give 0, since there is nothing to compare.
int QVPocketParameterizer::AreFloorsParallel(const AQVList<int>& faces) {
    QVFaceUtil util;
    QVUnitVector reference;
    int planar = 0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (!PocketDirIsPlanar(faces[i])) continue;
        const QVUnitVector n = util.GetFacePlaneNormalCached(faces[i]);
        if (planar == 0)
            reference = n;
        else if (parallel(reference, n) == 0)
            return 0;
        ++planar;
    }
    return planar >= 2 ? 1 : 0;
}

// Writes the second face's normal only for exactly two planar faces with opposite normals. In
// other cases the direction is left untouched, so the caller must set it beforehand.
void QVPocketParameterizer::OpposedPlanarPairNormal(const AQVList<int>& faces, QVUnitVector& direction) {
    if (faces.GetCount() != 2) return;
    for (int i = 0; i < 2; ++i) {
        const MILResult<int> r = IsFacePlanar(MILFace(faces[i]));
        if (!r.IsOk() || !r.GetValue()) return;
    }
    const QVUnitVector n0 = QVFace(faces[0]).GetPlaneNormal();
    const QVUnitVector n1 = QVFace(faces[1]).GetPlaneNormal();
    if (parallel(n0, n1) == -1) direction = n1;
}
