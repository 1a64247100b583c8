/*
 * Builds a rectangular sheet in the half-plane that starts at an axis and passes through a chosen
 * point of the given faces, and unites the faces' own sheets into one body. The sheets made from
 * the faces supply the box that sets the rectangle's size. End co-edges, or a surface point for a
 * single simple face, supply the point p1, and its foot p2 on the axis completes the radial
 * direction. A measured angular range may then replace p1 before the corners are laid out. On
 * success both bodies pass to the caller; on failure the sheets made here are deleted.
 */
#include "profiles/revolution/HalfPlaneSheet.h"

#include <vector>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILCurve.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/revolution/AngularRange.h"
#include "profiles/revolution/RevolutionGeometry.h"

namespace {

constexpr double kSheetTwoPi = 6.28318530717958;

// Uniting can consume a sheet whose tag is still listed, so the tag is checked before the body is
// deleted.
void SheetDelete(int tag) {
    if (tag && MDLIsEntity(tag))
        QVBody(tag).DeleteBody();
}

// The sense of the axis does not matter, since a circle may be described from either side.
bool SheetAxisMatches(const QVVector& a, const QVVector& axis) {
    const QVVector reversed = -axis;
    return a == axis || a == reversed;
}

// A planar face counts only with a circle about the axis.
bool SheetUsableOnPlane(const QVCoEdge& coedge, const QVVector& axisDirection) {
    if (coedge.GetCircleParams(nullptr, nullptr) != 1)
        return false;
    QVPosition centre;
    QVVector axis;
    double radius = 0.0;
    if (MILCurve(coedge.GetEdge().GetCurve().GetTag()).GetCircleParams(centre, axis, radius).GetStatus() !=
        MIL_OK)
        return false;
    return SheetAxisMatches(axis, axisDirection);
}

} // namespace

// body is cleared before the checks, so refused input and a failed build both leave 0 in it. The
// side arrays hold the same value for each of the n sides, so only the points shape the sheet.
int MakePolygonSheet(int n, const QVPosition* points, const QVUnitVector& normal, int& body) {
    body = 0;
    if (n < 2 || !points || normal.len() < QV_RESABS)
        return 0;
    const std::vector<int> kinds(n, 0);
    const std::vector<double> radii(n, 0.0);
    const std::vector<QVPosition> centres(n);
    QVModelOps ops;
    body = ops.MakeSheetFromProfile(n, points, normal, kinds.data(), radii.data(), centres.data()).GetTag();
    return body ? 1 : 0;
}

bool MakeAxialHalfPlaneSheet(const AQVList<int>& faces, const QVVector& axisDirection,
                             const QVPosition& axisPoint, int& sectionSheet, int& unitedSheet) {
    sectionSheet = 0;
    unitedSheet = 0;
    const int count = faces.GetCount();
    if (count == 0)
        return false;

    // The faces' sheets, united into the first; the box is taken over all of them, so that a sheet
    // that would not unite still counts.
    std::vector<int> made;
    QVBox box;
    bool boxed = false;
    QVBody united;
    for (int i = 0; i < count; ++i) {
        QVBody sheet = CreateFaceSheetBody(QVFace(faces[i]));
        if (sheet.IsNull())
            continue;
        made.push_back(sheet.GetTag());
        const QVBox sheetBox = sheet.GetBox();
        // The first box is assigned rather than joined, so the default box never enters the
        // result.
        box = boxed ? (box | sheetBox) : sheetBox;
        boxed = true;
        if (united.IsNull())
            united = sheet;
        else
            united.Unite(sheet);
    }

    const QVVector axis = normalise(axisDirection);
    QVPosition p1, p2;
    double best = 0.0;
    for (int j = 0; j < count; ++j) {
        const QVFace face(faces[j]);
        // 7 stands in when the type cannot be read; it matches none of the cases below, so the
        // face takes the general route through its end co-edges.
        int type = 7, fromCache = 0;
        if (MILFace(face.GetTag()).GetSimplifiedSurfaceType(type, fromCache).GetStatus() != MIL_OK)
            type = 7;
        if (count == 1 && (type == 2 || type == 3)) {
            if (CountFaceOuterLoops(MILFace(face.GetTag())).GetValue() > 0) {
                const QVCoEdge first = GetFaceFirstLoop(face).GetFirstCoEdge();
                p1 = MILCoEdge(first.GetTag()).GetStartPos().GetValue();
            } else {
                p1 = MILFace(face.GetTag()).GetClosestPointOn(QVPosition(0, 0, 0)).GetValue();
            }
            p2 = p1.project(axisPoint, axis);
            // A point on the axis gives no radial direction, so a second point is sought from
            // another place.
            if (p1 == p2) {
                p1 = MILFace(face.GetTag()).GetClosestPointOn(QVPosition(1, 1, 1)).GetValue();
                p2 = p1.project(axisPoint, axis);
            }
            continue;
        }
        AqvLinkList<int> ends;
        // The call moves the axis point it is given. Each face therefore gets a fresh copy, and
        // the projections keep using the caller's point.
        QVPosition movable = axisPoint;
        // The result can be ignored: a refusal leaves ends empty, which leads to the inner point
        // below.
        GetFaceEndCoEdges(face, ends, movable, axisDirection);
        bool any = false;
        for (int k = 0; k < ends.num_entry(); ++k) {
            if (!ends[k])
                continue;
            any = true;
            const QVCoEdge coedge(ends[k]);
            if (type == 0 && !SheetUsableOnPlane(coedge, axisDirection))
                continue;
            const QVPosition start = GetCoEdgeStartPos(coedge), end = GetCoEdgeEndPos(coedge);
            const QVPosition middle = coedge.GetMidPos();
            QVPosition projected = middle;
            const double h = GetArcSweepAngle(start, end, projected, axisPoint, axisDirection);
            // The middle of the arc with the smallest sweep wins over all faces: sweeps 3.1, 1.2
            // and 2.0 choose the second. A best of 0 counts as not set, so the next arc replaces
            // it.
            if ((j == 0 && k == 0) || best == 0.0 || h < best) {
                best = h;
                p1 = middle;
            }
        }
        if (!any && !united.IsNull())
            p1 = GetFaceInnerPoint(united.GetFirstFace());
        p2 = p1.project(axisPoint, axis);
    }

    double angle = 0.0;
    // The measured point is taken only for a partial turn: an angle of 3.0 replaces p1, while 0 or
    // a full turn keeps it.
    if (AcceptLoopAngularRange(faces, axisPoint, axisDirection, angle) == 0) {
        QVPosition p, q, r;
        if (MeasureArcAngularRange(faces, axisPoint, axisDirection, angle, p, q, r) == 1 &&
            angle > QV_RESABS && angle < kSheetTwoPi - QV_RESABS) {
            p1 = r;
            p2 = p1.project(axisPoint, axis);
        }
    }

    // The sheet extends by twice the box diagonal. A diagonal of 5 gives 10, so it runs 10 each
    // way along the axis from p2 and 10 outwards.
    const double length = 2.0 * (boxed ? box.high().distance(box.low()) : 0.0);
    const QVUnitVector radial = normalise(p1 - p2);
    const QVPosition g = p2 + length * axis, h = p2 - length * axis;
    const QVVector w = length * radial;
    // The side from g to h lies on the axis and the other two corners are shifted towards p1, so
    // the sheet covers one side of the axis only.
    const QVPosition corners[4] = {g, h, h + w, g + w};
    const QVUnitVector normal = normalise(axis * radial);
    const int ok = MakePolygonSheet(4, corners, normal, sectionSheet);

    // The united sheet goes to the caller with the section; every other sheet made is deleted.
    const int keep = ok ? united.GetTag() : 0;
    for (int tag : made) {
        if (tag != keep)
            SheetDelete(tag);
    }
    // The united sheet is normally gone already, as it is in made and keep is 0 here; the entity
    // check makes the second call harmless.
    if (!ok)
        SheetDelete(united.GetTag());
    // The tag is checked again so that the caller gets 0 instead of a dead tag. The function can
    // thus return true with unitedSheet 0.
    unitedSheet = keep && MDLIsEntity(keep) ? keep : 0;
    return ok == 1;
}
