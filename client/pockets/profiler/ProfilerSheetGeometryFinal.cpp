// Geometry tests of the final profile: a pocket's sheet laid on a face and compared with it.
#include <cmath>

#include "geometry/QVBox.h"
#include "geometry/QVTransf.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/profiler/ProfilerSheetGeometry.h"
#include "profiles/QVFaceUtil.h"

void MoveBodyOntoFacePlane(QVBody& body, const QVFace& face) {
    if (body.IsNull() || face.IsNull())
        return;
    QVPosition planePoint;
    QVUnitVector normal;
    if (!GetPlanarFaceParams(face, planePoint, normal))
        return;
    const QVPosition p = GetFaceInteriorPoint(body.GetFirstFace());
    // Signed: a body beneath the plane (against its normal) comes up onto it as well; a move by
    // the unsigned distance against the normal would carry such a body twice as far away.
    const double h = (p - GetFaceInteriorPoint(face)) % normal;
    if (std::fabs(h) <= 1e-8)
        return;
    body.Transform(GetTranslateTransf(-h * normal));
}

int FacesCoincideByBox(const QVFace& a, const QVFace& b) {
    if (a.IsNull() || b.IsNull())
        return 0;
    if (a.GetBox() == b.GetBox())
        return 1;
    // Boxes of free-form faces may hold more than the face; the boxes of the six extreme points
    // along the axes do not.
    QVFaceUtil util;
    return util.GetFaceExtremeBox(a.GetTag()) == util.GetFaceExtremeBox(b.GetTag()) ? 1 : 0;
}
