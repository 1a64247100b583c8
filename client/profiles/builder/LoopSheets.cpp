// Sheets of planar face loops with collinear runs merged, and the face that a profile bounds in a
// covering rectangle.
#include <vector>

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MDLLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QV3DBox.h"
#include "geometry/QVConvexHull.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

constexpr double kLoopLineEps = 1e-8;

int LoopEdgeLine(const QVCoEdge& coedge, QVPosition& point, QVVector& direction) {
    if (coedge.IsNull()) return 0;
    return coedge.GetEdge().GetLineParams(point, direction) == 1 ? 1 : 0;
}

// Both coedges' edges are straight and on one line.
int LoopCollinearLines(const QVCoEdge& a, const QVCoEdge& b) {
    QVPosition pa, pb;
    QVVector da, db;
    if (!LoopEdgeLine(a, pa, da) || !LoopEdgeLine(b, pb, db)) return 0;
    const double dot = normalise(da) % normalise(db);
    if (std::fabs(std::fabs(dot) - 1.0) > QV_RESABS) return 0;
    const QVPosition end = GetCoEdgeEndPos(b);
    return end.distance(end.project(pa, da)) <= kLoopLineEps ? 1 : 0;
}

// A copy of the last coedge's edge curve, turned along it, from the first coedge's start to the
// last coedge's end.
QVProfileSegment* LoopRunSegment(const QVCoEdge& first, const QVCoEdge& last) {
    const QVEdge edge = last.GetEdge();
    QVCurve curve = GetCurveOfEdge(edge).Copy();
    if (curve.IsNull()) return nullptr;
    if (GetEdgeCurveOrientation(edge) != last.GetSense().GetValue()) {
        QVCurve reversed = curve.GetReversed();
        DeleteCurveEntity(curve);
        curve = reversed;
    }
    const QVPosition start = GetCoEdgeStartPos(first), end = GetCoEdgeEndPos(last);
    QVProfileSegment* segment = new QVProfileSegment(curve.GetTag(), start.get_coords(), end.get_coords(), 0);
    segment->SetCurveOrientation(PROFILE_ORIENTED);
    DeleteCurveEntity(curve);
    return segment;
}

}  // namespace

int ProfileBuilder::MakeLoopSheetMergingLines(const QVLoop& loop, QVBody& sheet, AQVList<int>* mergedCoEdges) const {
    if (loop.IsNull()) return 0;
    // The start: a coedge collinear with neither neighbour, so no run wraps past it.
    QVCoEdge start;
    const QVCoEdge first = loop.GetFirstCoEdge();
    QVCoEdge c = first;
    do {
        if (!LoopCollinearLines(c, c.GetNext()) && !LoopCollinearLines(CoEdgePrevious(c), c)) {
            start = c;
            break;
        }
        c = c.GetNext();
    } while (!c.IsNull() && c.GetTag() != first.GetTag());
    if (start.IsNull()) return 0;
    QVSegmentList profile;
    int merged = 0;
    QVTagList run;
    c = start;
    do {
        const QVCoEdge s = c.GetNext();
        if (LoopCollinearLines(c, s)) {
            run.push(c.GetTag());
        } else if (run.num_entry() > 0) {
            run.push(c.GetTag());
            QVProfileSegment* segment = LoopRunSegment(QVCoEdge(run[0]), c);
            if (segment) profile.Add(segment);
            if (mergedCoEdges)
                for (int i = 0; i < run.num_entry(); ++i) mergedCoEdges->Add(run[i]);
            run.clear();
            merged = 1;
        } else {
            QVProfileSegment* segment = LoopRunSegment(c, c);
            if (segment) profile.Add(segment);
        }
        c = s;
    } while (!c.IsNull() && c.GetTag() != start.GetTag());
    int result = 0;
    if (merged) {
        ProfileBuilder local;
        const QVUnitVector normal = loop.GetFace().GetPlaneNormal();
        result = local.OrientClosedProfile(&profile, normal, &local, 1, 0, 0.0, 0.0);
        if (result) {
            sheet = local.body;
            local.body = QVBody();
        }
    }
    DeleteQVProfile(profile);
    return result;
}

void ProfileBuilder::MakeCoveringRectangleSheet(const QVLoop& loop, const QVPosition& planePoint,
                                                const QVUnitVector& planeNormal, QVBody& sheet) const {
    const MILResult<QVBox> loopBox = MDLLoop(loop.GetTag()).GetBox();
    if (loopBox.GetStatus() != 0) return;
    QVBox box = loopBox.GetValue();
    box.expand(5.0);
    const QVPosition lo = box.low(), hi = box.high();
    const QVPosition corners[8] = {{lo.x(), lo.y(), lo.z()}, {hi.x(), lo.y(), lo.z()}, {lo.x(), hi.y(), lo.z()},
                                   {hi.x(), hi.y(), lo.z()}, {lo.x(), lo.y(), hi.z()}, {hi.x(), lo.y(), hi.z()},
                                   {lo.x(), hi.y(), hi.z()}, {hi.x(), hi.y(), hi.z()}};
    std::vector<QVPosition> projected;
    for (const QVPosition& corner : corners) projected.push_back(corner.project_on_plane(planePoint, planeNormal));
    AqvLinkList<const QVPosition> points;
    for (const QVPosition& p : projected) points.add(&p);
    QV3DBox tight;
    if (!QVConvexHull().FindTightBoundingBoxInUserDir(planeNormal, points, tight)) return;
    QVPosition o;
    tight.GetBoxOrigin(o);
    const QVVector x = tight.GetXDirBoxLength() * QVVector(tight.GetBoxXDir());
    const QVVector y = tight.GetYDirBoxLength() * QVVector(tight.GetBoxYDir());
    // The hull's box lies in the plane only up to rounding; its corners are put back on it.
    QVPosition rectangle[4] = {o, o + x, o + x + y, o + y};
    for (QVPosition& corner : rectangle) corner = corner.project_on_plane(planePoint, planeNormal);
    const int kinds[4] = {0, 0, 0, 0};
    sheet = TheModelOps().MakeSheetFromProfile(4, rectangle, planeNormal, kinds, nullptr, nullptr);
}

int ProfileBuilder::OtherFaceOfTwoFaceBody(const QVBody& sheet, const QVBox& box, QVFace& face) const {
    QVTagList faces;
    if (sheet.IsNull() || sheet.GetAllFaces(faces) != 2) return 0;
    if (QVFace(faces[0]).GetBox() == box) {
        face = QVFace(faces[1]);
        return 1;
    }
    if (QVFace(faces[1]).GetBox() == box) {
        face = QVFace(faces[0]);
        return 1;
    }
    return 0;
}

int ProfileBuilder::MakeBoundedPlaneSheet(const QVSegmentList* profile, const QVLoop& loop,
                                          const QVPosition&, const QVUnitVector& planeNormal,
                                          QVBody& sheet) const {
    if (!profile || profile->GetCount() == 0 || loop.IsNull()) return 0;
    // The region is the face that the closed profile bounds in the plane. The kernel cannot cut a
    // covering rectangle with the open pieces of a profile one at a time, so the face is made from
    // the profile itself (which must lie in the plane), on copies of its segments so that the
    // caller's stay as they are.
    QVSegmentList* copy = CopyProfile(profile);
    ProfileBuilder local;
    int result = local.OrientClosedProfile(copy, planeNormal, &local, 0, 0, 0.0, 0.0);
    if (result) {
        sheet = local.body;
        local.body = QVBody();
    }
    FreeProfileSegmentList(copy);
    return result;
}

void ProfileBuilder::DeletePositionList(AQVList<QVPosition*>& positions) const {
    for (int i = 0; i < positions.GetCount(); ++i) delete positions[i];
    positions.RemoveAll();
}
