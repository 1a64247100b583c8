// The section curve of a face of revolution in the half-plane y = 0, x >= 0 of the axis frame, for
// the faces whose own parameter lines give no meridian in that half-plane: the face is cut with a
// rectangular sheet from the axis outwards, between its lowest and highest boundary points.
#include <cmath>

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVSurface.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "featuremodel/ProfileEdgeRecord.h"
#include "geometry/QVTolerance.h"
#include "millturn/profile/axis/AaqvBlockProfileBuilder.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

// The face's lowest and highest boundary points on the half-plane: from every circle about +Z of
// its outer loops, the nearest point of its surface to the circle's crossing with the plane y = 0
// (on the +x side when that lies on the face, else on the -x side). 0 when no circle was found.
int SectionEnds(const QVFace& face, QVPosition& lo, QVPosition& hi) {
    QVTagList outer;
    GetFaceLoopEdges(face, &outer, nullptr);
    const QVSurface surface = GetSurfaceOfFace(face);
    int found = 0;
    lo = hi = QVPosition(0.0, 0.0, 0.0);
    for (int i = 0; i < outer.GetCount(); ++i) {
        const QVEdge edge = QVCoEdge(outer[i]).GetEdge();
        double r = 0.0;
        QVPosition c;
        if (!AaqvBlockProfileBuilder::IsCircleAboutAxis(edge.GetCurve(), &r, &c)) {
            QVVector n;
            if (!edge.GetCircleParams(c, n, r) || !(n == QVVector(0.0, 0.0, 1.0))) continue;
        }
        QVPosition X(r, 0.0, c.z());
        if (IsPointOnFace(face, X, 0) != 1) X = QVPosition(-r, 0.0, c.z());
        QVPosition Y;
        if (surface.IsNull() || surface.GetClosestPoint(X, Y).GetStatus() != MIL_OK) continue;
        if (!found) {
            lo = hi = Y;
            found = 1;
        } else if (lo.z() > Y.z()) {
            lo = Y;
        } else if (Y.z() > hi.z()) {
            hi = Y;
        }
    }
    return found;
}

}  // namespace

int AaqvBlockProfileBuilder::MakeSectionSheet(const QVFace& face, QVBody& sheet) {
    sheet = QVBody();
    const QVBox box = QVFace(face).GetBox();
    const double zl = box.z_range().low(), zh = box.z_range().high(), xh = box.x_range().high();
    const double z0 = zl - std::fabs(zl) - 0.1, z1 = zh + std::fabs(zh) + 0.1, x1 = xh + std::fabs(xh) + 0.1;
    const QVPosition corners[4] = {QVPosition(0.0, 0.0, z0), QVPosition(0.0, 0.0, z1), QVPosition(x1, 0.0, z1),
                                   QVPosition(x1, 0.0, z0)};
    int lines[4] = {0, 0, 0, 0};
    double coordinates[12];
    int made = 1;
    for (int i = 0; i < 4; ++i) {
        const QVCurve line = TheModelOps().CreateLine(corners[i], corners[(i + 1) % 4]);
        lines[i] = line.IsNull() ? 0 : line.GetTag();
        if (!lines[i]) made = 0;
        for (int k = 0; k < 3; ++k) coordinates[3 * i + k] = corners[i][k];
    }
    if (made)
        sheet = TheModelOps().MakeSheetFromCurves(4, lines, coordinates, QVUnitVector(0.0, 1.0, 0.0), nullptr, 0.0);
    for (int line : lines) {
        QVCurve made(line);
        if (line) DeleteCurveEntity(made);
    }
    return 1;
}

int AaqvBlockProfileBuilder::FindSectionEndPoints(const QVFace& face, QVPosition points[2]) {
    if (face.IsNull() || !points) return 0;
    const QVBox box = QVFace(face).GetBox();
    const double w = std::fabs(box.x_range().high() - box.x_range().low());
    const double heights[2] = {box.z_range().low(), box.z_range().high()};
    QVCurve lines[2];
    for (int k = 0; k < 2; ++k)
        lines[k] = TheModelOps().CreateLine(QVPosition(0.0, 0.0, heights[k]), QVPosition(2.0 * w, 0.0, heights[k]));
    QVBody sheet;
    MakeSectionSheet(face, sheet);
    QVTagList curves;
    if (!sheet.IsNull() && !sheet.GetFirstFace().IsNull())
        QVGeomUtil().SurfaceSurfaceXn(GetSurfaceOfFace(face), GetSurfaceOfFace(sheet.GetFirstFace()), curves);
    for (int i = 0; i < curves.GetCount(); ++i) {
        QVCurve curve(curves[i]);
        for (int k = 0; k < 2; ++k) {
            if (lines[k].IsNull()) continue;
            int count = 0;
            QVPosition* hits = nullptr;
            // The kernel meets the curves unbounded: a crossing counts only on the line itself,
            // from the axis outwards, not on the section's mirror across the axis.
            const auto onLine = [w](const QVPosition& p) { return p.x() > -QV_RESABS && p.x() < 2.0 * w + QV_RESABS; };
            if (QVGeomUtil().CurveCurveXn(curve, lines[k], count, hits) && count == 1 && onLine(hits[0])) {
                points[k] = hits[0];
            } else {
                const QVPosition farEnd(2.0 * w, 0.0, heights[k]);
                if (curve.IsPointOnCurve(farEnd).GetValue()) points[k] = farEnd;
            }
            delete[] hits;
        }
        DeleteCurveEntity(curve);
    }
    for (QVCurve& line : lines)
        if (!line.IsNull()) DeleteCurveEntity(line);
    // The sheet is this operation's own working entity: it goes with the lines and curves.
    if (!sheet.IsNull()) sheet.DeleteBody();
    return curves.GetCount() > 0 ? 1 : 0;
}

int AaqvBlockProfileBuilder::SectionFaceOfRevolution(const QVFace& face, QVCurve& curve, QVInterval* range) {
    if (!range || face.IsNull()) return 0;
    QVPosition lo, hi;
    SectionEnds(face, lo, hi);
    QVBody sheet;
    MakeSectionSheet(face, sheet);
    if (sheet.IsNull()) return 0;
    const QVSurface surface = GetSurfaceOfFace(face);
    AQV_Lin_List records;
    records.push(new ProfileEdgeRecord(surface.GetTag(), lo, hi, 0));
    ProfileBuilder builder;
    QVSegmentList* segments = nullptr;
    const int built = builder.BuildProfileSegments(records, sheet, segments, 1, 0, 1, 0, 0);
    int result = 0;
    if (built && segments && segments->GetCount() == 1) {
        const QVProfileSegment* segment = (*segments)[0];
        QVCurve G(segment->GetCurve());
        QVCurve trimmed;
        if (GetFaceSurfaceKind(face) == 3 && TorusReachesPastEdgeCircles(face)) {
            trimmed = MakeTrimmedCurve(G, lo, hi);
            if (!trimmed.IsNull()) G = trimmed;
        }
        double s[3], e[3];
        segment->GetStartPos(s);
        segment->GetEndPos(e);
        double ts = 0.0, te = 0.0;
        if (GetCurveParamAt(G, QVPosition(s), &ts) && GetCurveParamAt(G, QVPosition(e), &te)) {
            int closed = 0;
            double period = 0.0;
            GetClosedCurvePeriod(G, closed, period);
            if (ts <= te) {
                *range = QVInterval(ts, te);
            } else if (!closed) {
                *range = QVInterval(te, ts);
            } else {
                // A closed section curve (a circle) whose segment runs over the curve's seam: of
                // [te, ts] and [ts, te + period], the piece whose middle lies on the face.
                const QVPosition middle = EvalCurveAt(G, 0.5 * (te + ts));
                *range = IsPointOnFace(face, middle, 0) == 1 ? QVInterval(te, ts) : QVInterval(ts, te + period);
            }
            curve = G.Copy();
            result = curve.IsNull() ? 0 : 1;
        }
        if (!trimmed.IsNull()) DeleteCurveEntity(trimmed);
    }
    for (int i = 0; i < records.num_entry(); ++i) delete static_cast<ProfileEdgeRecord*>(records[i]);
    ProfileBuilder::FreeProfileSegmentList(segments);
    sheet.DeleteBody();
    return result;
}
