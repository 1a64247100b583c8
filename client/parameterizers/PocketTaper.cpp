// Taper of a pocket's walls against its machining direction: per wall face and, when all agree,
// for the whole pocket; and the axis and angle of walls that taper about an unknown axis.
#include <cmath>
#include <vector>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILSurface.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/SimGeomFit.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/QVPocketParameterizer.h"
#include "profiles/QVFaceUtil.h"

namespace {

// pi/2 - the angle between the direction and the normal; 0 when either has no direction.
double PocketTaperAngleTo(const QVVector& direction, const QVVector& normal) {
    double theta = 0.0;
    if (!direction.angle(normal, theta)) return 0.0;
    // Positive when the normal leans towards the direction, negative when it leans away. A normal
    // 85 degrees off the direction gives 0.087 rad, or 5 degrees of taper.
    return 1.5707963267949 - theta;
}

// The outward normal of the face at the middle of its parameter box; zero on failure.
QVVector PocketTaperMidNormal(int tag) {
    const QVFace face(tag);
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    if (!GetFaceUVBox(face, u0, u1, v0, v1)) return QVVector();
    QVPosition position;
    QVVector normal;
    const MILSurface surface = face.GetSurface();
    if (!surface.EvaluateDerivatives((u0 + u1) / 2, (v0 + v1) / 2, 0, 0, position, nullptr, &normal).IsOk())
        return QVVector();
    const MILResult<int> sense = face.GetSense();
    // Sense 0 means the face runs against its surface, so the surface normal is turned round.
    if (sense.IsOk() && sense.GetValue() == 0) normal = -normal;
    return normal;
}

}  // namespace

// Returns 1 once the faces are recorded, even if their tapers differ; callers must check the
// uniform flag to know whether a pocket-wide angle was set.
int QVPocketParameterizer::ComputeWallTaper(QVUtilPocketFeature* record, const QVVector& direction,
                                            QVPocketTaperInfo* taper) {
    if (!record || !taper) return 0;
    AQVList<int> wb = *record->GetWalls();
    const AQVList<int>& blends = *record->GetWallBlends();
    for (int i = 0; i < blends.GetCount(); ++i)
        if (!wb.Find(blends[i])) wb.Append(blends[i]);
    const int n = wb.GetCount();
    if (n == 0) return 0;
    QVFaceUtil util;
    for (int i = 0; i < n; ++i) {
        const int r = wb[i];
        int kind = 7;
        int approximated = 0;
        QVPosition point;
        QVUnitVector axis;
        double radius = 0.0;
        double half = 0.0;
        // Kind 7 matches neither branch below, so an unreadable face is recorded as unmeasured
        // with taper 0.
        if (!GetFaceSurfaceParamsEx(MILFace(r), kind, approximated, point, axis, radius, half).IsOk()) kind = 7;
        double tau = 0.0;
        int measured = 0;
        const int conical = std::fabs(half) > QV_RESABS && kind == 1 && n > 1;
        // The middle normal represents the whole face only if the axis follows the direction, so a
        // cylinder lying across it stays unmeasured. A true cone is measured whatever its axis,
        // provided it isn't the only wall.
        if ((kind == 1 || kind == 5) && (parallel(axis, direction) != 0 || conical)) {
            measured = 1;
            tau = PocketTaperAngleTo(direction, PocketTaperMidNormal(r));
        } else if (kind == 0) {
            measured = 1;
            tau = PocketTaperAngleTo(direction, util.GetFacePlaneNormalCached(r));
        }
        QVFaceTaperInfo* info = new QVFaceTaperInfo(QVFace(r), tau, measured);
        // The taper info takes the entry over when it accepts it; a refused entry is still owned
        // here and must be deleted.
        if (!taper->AddFaceTaperInfo(info)) delete info;
    }
    AQVList<QVFaceTaperInfo*>& infos = *taper->GetFaceTaperInfos();
    if (infos.GetCount() == 0) return 0;
    const double ref = infos[0]->GetTaperAngle();
    if (!infos[0]->IsMeasured()) return 1;
    // One unmeasured face, or one that differs from the first by the tolerance or more, leaves the
    // pocket without a uniform taper.
    for (int i = 1; i < infos.GetCount(); ++i)
        if (!infos[i]->IsMeasured() || !(std::fabs(infos[i]->GetTaperAngle() - ref) < QV_RESABS)) return 1;
    taper->SetUniform(1);
    taper->SetTaperAngle(ref);
    return 1;
}

// Treats the wall normals as points. Walls with equal taper have normals at one angle to the axis,
// so their tips lie on a circle whose plane normal is that axis. Normals (0.995, 0, 0.1), (0,
// 0.995, 0.1) and (-0.995, 0, 0.1) lie in the plane z = 0.1 and give the z axis.
int QVPocketParameterizer::ComputeConicalTaper(QVUtilPocketFeature* record, QVUnitVector& direction,
                                               QVPocketTaperInfo* taper) {
    if (!record || !taper) return 0;
    const AQVList<int>& walls = *record->GetWalls();
    QVFaceUtil util;
    std::vector<QVPosition> points;
    for (int i = 0; i < walls.GetCount(); ++i) {
        const QVUnitVector n = util.GetFacePlaneNormalCached(walls[i]);
        points.emplace_back(n.x(), n.y(), n.z());
    }
    // A circle needs at least three points. The direction and the taper info are not touched
    // before the fit succeeds.
    if (points.size() < 3) return 0;
    QVPosition centre;
    QVVector radiusVector;
    QVUnitVector normal;
    if (!FitCircleToPoints(points.data(), static_cast<int>(points.size()), centre, radiusVector, normal)) return 0;
    direction = normal;
    // On a common circle every normal makes the same angle with the axis, so one wall is enough.
    // The sign of the taper follows the sense of the fitted normal.
    const QVPosition& last = points.back();
    const double tau = PocketTaperAngleTo(direction, QVVector(last.x(), last.y(), last.z()));
    taper->SetUniform(1);
    taper->SetTaperAngle(tau);
    return 1;
}
