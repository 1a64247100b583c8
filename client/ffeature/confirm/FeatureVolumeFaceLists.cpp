#include "ffeature/confirm/FeatureVolumeFaceLists.h"

#include <cmath>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "containers/AQVList.h"
#include "ffeature/topology/AqvFace.h"
#include "geometry/QVTolerance.h"
#include "parameterizers/QVPocketParameterizer.h"
#include "parameterizers/QVUtilPocketFeature.h"

namespace {

AQV_FACE* FaceAt(AQV_Lin_List& list, int i) { return static_cast<AQV_FACE*>(list[i]); }

// The face tags of the list, in list order, each once; faces without a tag are left out.
AQVList<int> TagsOnce(AQV_Lin_List& faces) {
    AQVList<int> tags;
    for (int i = 0; i < faces.num_entry(); ++i) {
        const AQV_FACE* f = FaceAt(faces, i);
        if (f && f->m_tag != 0) tags.AddUnique(f->m_tag);
    }
    return tags;
}

bool IsNullDirection(const QVVector& v) {
    return std::fabs(v.x()) < QV_RESABS && std::fabs(v.y()) < QV_RESABS && std::fabs(v.z()) < QV_RESABS;
}

// The line of the floor normals: the normal of the first floor face with a tag, 0 when a later
// normal leaves its line or no floor face has a tag.
int CommonFloorNormal(AQV_Lin_List& planar, QVVector& direction) {
    direction = QVVector(0, 0, 0);
    bool seen = false;
    for (int i = 0; i < planar.num_entry(); ++i) {
        const AQV_FACE* f = FaceAt(planar, i);
        if (!f || f->m_tag == 0) continue;
        seen = true;
        const MILResult<QVUnitVector> n = GetPlanarFaceNormal(MILFace(f->m_tag));
        const QVVector normal = n.GetStatus() == 0 ? QVVector(n.GetValue()) : QVNullVector;
        if (IsNullDirection(direction)) direction = normal;
        if (parallel(direction, normal) == 0) return 0;
    }
    return seen ? 1 : 0;
}

}  // namespace

int CheckWallsAlongFloorNormal(AQV_Lin_List& floors, AQV_Lin_List& walls) {
    if (floors.num_entry() == 0 || walls.num_entry() == 0) return 0;
    // Every floor face present, planar and listed once.
    AQV_Lin_List planar;
    for (int i = 0; i < floors.num_entry(); ++i) {
        AQV_FACE* f = FaceAt(floors, i);
        if (f && f->m_surfaceKind == 0) planar.add(f);
    }
    if (planar.num_entry() != floors.num_entry()) return 0;
    QVVector direction;
    if (!CommonFloorNormal(planar, direction)) return 0;

    const AQVList<int> tags = TagsOnce(walls);
    QVUtilPocketFeature feature;
    QVPocketParameterizer parameterizer;
    // The floor normals are unit vectors already: the direction is taken as it stands.
    const QVUnitVector along(direction);
    const int check = parameterizer.CheckPocketWallAxes(tags, &feature, along, nullptr);
    return check == 1 || check == 2 ? 1 : 0;
}

int GetCommonWallTaper(AQV_Lin_List& walls, const QVVector& direction, double* angle) {
    AQVList<int> tags = TagsOnce(walls);
    QVPocketParameterizer parameterizer;
    QVUtilPocketFeature feature;
    feature.SetWalls(tags);
    QVPocketTaperInfo taper;
    (void)parameterizer.ComputeWallTaper(&feature, direction, &taper);
    if (taper.GetFaceTaperInfos()->GetCount() == 0 || !taper.IsUniform()) return 0;
    if (angle) *angle = taper.GetTaperAngle();
    return 1;
}
