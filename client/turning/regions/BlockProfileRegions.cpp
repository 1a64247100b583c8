// The turn regions of a whole body from its block profile: the outer outline of the body about the
// axis, whose sheet edges name the part faces they come from. A section goes wherever the outline
// passes from the meridian of a face of revolution to a straight step over a face that is not one
// (or back), so each region is a stretch of turned outline or of stock between two such passes.
#include "MIL/para/MDL/QVBody.h"
#include "millturn/profile/axis/BlockProfileEntries.h"
#include "turning/regions/TqvRegionManager.h"

namespace {

void FreePoints(AQVList<double*>& points) {
    for (int i = 0; i < points.GetCount(); ++i) delete[] points[i];
    points.RemoveAll();
}

}  // namespace

int TqvRegionManager::MakeRegionsFromBlockProfile() {
    if (m_body.IsNull()) return 0;
    QVTagList all;
    m_body.GetAllFaces(all);
    AQVList<int> faces, curveFaces, stepFaces;
    for (int i = 0; i < all.GetCount(); ++i) faces.Append(all[i]);
    AQVOrderedMap<int, int> edgeToFace;
    const double direction[3] = {m_axis.x(), m_axis.y(), m_axis.z()};
    const double point[3] = {m_axisPoint.x(), m_axisPoint.y(), m_axisPoint.z()};
    int sheet = 0, start = 0;
    const QVOutcome made = aqv_turn_make_block_profile(faces, direction, point, &sheet, &start, &edgeToFace,
                                                       &curveFaces, &stepFaces, 0);
    int result = 0;
    if (made.GetCode() == 0 && start) {
        AQVList<double*> points;
        if (MakeSectionPointsFromProfile(start, edgeToFace, curveFaces, stepFaces, &points)) {
            SetSectionPoints(points);
            SortSectionPoints();
            if (BuildRegionsFromPoints() && MergeRegionsSharingFaces()) result = MarkRegionTypes(curveFaces);
        }
        // The manager's section points are this pass's arrays: they go with it.
        FreePoints(m_points);
        m_sectionCount = 0;
    }
    if (!result) {
        for (int i = 0; i < m_regions.GetCount(); ++i) delete m_regions[i];
        m_regions.RemoveAll();
    }
    if (made.GetCode() == 0 && sheet) QVBody(sheet).DeleteBody();
    return result;
}
