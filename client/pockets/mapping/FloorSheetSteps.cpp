// Steps of the floor-sheet builders: mapping a sheet's edges to the faces at a given distance,
// dropping the faces that share the first face's surface, the floor of a pocket with drafted walls
// (its body and normal, the walls that lean along the floor's normal and the outline of the floor
// region), moving a finished sheet down to the pocket's depth, the top profile as the bottom
// profile moved to the top reference point, and a bottom sheet from the bottom fillets' boundary.
#include <cmath>
#include <limits>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/mapping/FaceEdgeRoutines.h"
#include "profiles/QVRegion.h"
#include "profiles/QVFaceUtil.h"

namespace {

int FloorPlanar(int face) { return face != 0 && QVFaceUtil().GetFaceKindCached(face) == 0 ? 1 : 0; }

QVVector FloorNormal(int face) { return QVVector(QVFaceUtil().GetFacePlaneNormalCached(face)); }

} // namespace

// The nearest face to each edge's midpoint is found first, and only that face is then tested
// against the distance. With distance 5, face distances 5 and 7 give the first face, while 3 and 5
// give 0, although the second face lies at 5. Each edge gets an entry, 0 when unmatched; a null
// sheet or an empty face list leaves the map as it was.
void CMfgMcPocketMapper::MapSheetEdgesToFacesAtDistance(int sheet, const AQVList<int>& faces, double distance,
                                                        AQVOrderedMap<int, int>& map) {
    if (sheet == 0 || faces.GetCount() == 0)
        return;
    QVTagList edges;
    QVBody(sheet).GetAllEdges(edges);
    for (int i = 0; i < edges.GetCount(); ++i) {
        const QVPosition mid = QVEdge(edges[i]).GetMidPos();
        int nearest = 0;
        double best = std::numeric_limits<double>::max();
        for (int k = 0; k < faces.GetCount(); ++k) {
            const MILResult<double> d = GetDistanceToFace(MILFace(faces[k]), mid);
            // A face whose distance cannot be measured drops out; if that holds for all of them,
            // the edge maps to 0.
            if (d.GetStatus() != MIL_OK)
                continue;
            if (d.GetValue() < best) {
                best = d.GetValue();
                nearest = faces[k];
            }
        }
        const int within = nearest != 0 && std::abs(best - distance) < 1e-8;
        map.SetAt(edges[i], within ? nearest : 0);
    }
}

// Answers 1 only when the list was shortened. MakeTopProfileSheet relies on that to cut a wall
// that came in pieces as one: two faces {A, B} of one curved surface become {A}, which opens its
// single-wall branch.
int CMfgMcPocketMapper::DropFacesOnSurfaceOfFirst(const CMfgMcPocketInfo* record, AQVList<int>& faces) {
    if (!record || faces.GetCount() == 0 || record->m_eighthIds.GetCount() != 0)
        return 0;
    if (faces.GetCount() < 2 || FloorPlanar(faces[0]))
        return 0;
    const QVFace first(faces[0]);
    AQVList<int> kept;
    kept.Add(faces[0]);
    for (int i = 1; i < faces.GetCount(); ++i)
        if (FloorPlanar(faces[i]) || AreFacesOnSameSurfaceEx(first, QVFace(faces[i])) != 1)
            kept.Add(faces[i]);
    if (kept.GetCount() == faces.GetCount())
        return 0;
    faces = kept;
    return 1;
}

// Only the first floor face is looked at. A planar wall qualifies when its normal has a positive
// component along the floor normal and a floor edge shared with it is concave. With floor normal
// (0, 0, 1), wall normal (0.98, 0, 0.17) passes the first test and (1, 0, 0) does not. The answer
// is 1 even when out already held the wall.
int CMfgMcPocketMapper::CollectConcaveWallsAlongFloorNormal(const AQVList<int>& floors, const AQVList<int>& walls,
                                                            AQVList<int>& out) {
    if (floors.GetCount() == 0 || !FloorPlanar(floors[0]))
        return 0;
    const int floor = floors[0];
    const QVVector n = FloorNormal(floor);
    int any = 0;
    for (int i = 0; i < walls.GetCount(); ++i) {
        const int w = walls[i];
        if (!FloorPlanar(w) || !(n % FloorNormal(w) > 1e-8))
            continue;
        QVTagList coedges;
        GetFaceAllLoopEdges(QVFace(floor), &coedges);
        for (int c = 0; c < coedges.GetCount(); ++c) {
            const QVCoEdge coedge(coedges[c]);
            if (coedge.GetAdjacentFace().GetTag() != w)
                continue;
            const int code = coedge.GetConvexity();
            // HasNoConcaveEdge counts the same two codes as concave.
            if (code == 1 || code == 3) {
                out.AddUnique(w);
                any = 1;
                break;
            }
        }
    }
    return any;
}

// body and normal are written only with answer 1, but faces may already have gained walls when a
// later test answers 0.
int CMfgMcPocketMapper::FindFloorBodyAndNormal(const CMfgMcPocketInfo* record, const AQVList<int>& walls,
                                               AQVList<int>& faces, int& body, QVVector& normal) {
    if (!record || record->m_cefFaces.GetCount() == 0)
        return 0;
    if (CollectConcaveWallsAlongFloorNormal(record->m_cefFaces, walls, faces) == 0)
        return 0;
    const int floor = record->m_cefFaces[0];
    if (record->FacesMeetAtDepthAcrossBlends(floor, faces) == 1)
        return 0;
    const int owner = GetBodyOfFace(QVFace(floor)).GetTag();
    if (owner == 0)
        return 0;
    body = owner;
    normal = FloorNormal(floor);
    return 1;
}

// The direction is not normalised here, so it has to be a unit vector for the move to equal the
// depth: depth 12 along (0, 0, -1) shifts the body by (0, 0, -12).
void CMfgMcPocketMapper::TranslateBodyByDepth(const CMfgMcPocketInfo* record, const QVVector& direction, int body) {
    if (!record || body == 0)
        return;
    QVBody(body).Transform(GetTranslateTransf(record->m_maxDepth * direction));
}

// Reads only the region's first boundary. The answer tells whether out grew: edges it already held
// do not count.
int CMfgMcPocketMapper::CollectRegionOuterEdges(const AQVList<int>& faces, AQVList<int>& out) {
    if (faces.GetCount() == 0)
        return 0;
    QVRegion region(faces, 0);
    AQVList<QVBoundary*>& boundaries = region.GetBoundaryList();
    if (boundaries.GetCount() == 0 || !boundaries[0])
        return 0;
    int any = 0;
    const QVBoundary& first = *boundaries[0];
    for (int i = 0; i < first.GetCount(); ++i) {
        if (!first[i])
            continue;
        const int edge = first[i]->GetCoEdge().GetEdge().GetTag();
        if (edge != 0 && out.AddUnique(edge))
            any = 1;
    }
    return any;
}

int CMfgMcPocketInfo::MakeTopProfileFromBottom(int& topBody, AQVOrderedMap<int, int>& topMap) const {
    // A moved copy can stand for the top outline only when the walls do not taper, hence the limit
    // on the draft angle.
    if (m_bottomBody == 0 || m_subType != 0 || !(std::abs(m_draftAngle) < QV_RESABS))
        return 0;
    const QVUnitVector axis = normalise(QVVector(m_axis[0], m_axis[1], m_axis[2]));
    const QVVector along(axis);
    // Only the part of the centroid offset along the axis is used: with axis (0, 0, 1) and offset
    // (3, 4, 10) the shift is (0, 0, 10), so the sheet does not slide sideways.
    const QVVector shift = ((m_topCentroid - m_bottomCentroid) % along) * along;
    QVBody moved;
    AQVOrderedMap<int, int> movedMap;
    const int made = CMfgMillingFeatureParameterizer().MakeTranslatedProfileSheet(shift, QVBody(m_bottomBody),
                                                                                  m_bottomEdgeFaceMap, moved, movedMap);
    // A nonzero answer can come without a body; topBody is then untouched, so the caller has to
    // test the tag too.
    if (made == 0 || moved.IsNull())
        return made;
    topBody = moved.GetTag();
    topMap = movedMap;
    return made;
}

int CMfgMcPocketInfo::MakeBottomSheetFromFilletBoundary(int& body, AQVOrderedMap<int, int>& map) const {
    if (m_pocketIntB == 1 || m_draftType == 0 || m_ssfFaces.GetCount() != 0 || m_vsfFaces.GetCount() != 0)
        return 0;
    if (m_ninthFaces.GetCount() == 0)
        return 0;
    // The boundary along the bottom fillets: the one whose first edge lies on a BFF.
    QVTagList edges;
    if (!PickBoundaryEdgesTouchingFaces(m_bffFaces, m_ninthFaces, edges))
        return 0;
    const QVUnitVector axis = normalise(QVVector(m_axis[0], m_axis[1], m_axis[2]));
    QVBody sheet = TheModelOps().MakeSheetFromEdges(edges, nullptr, 0, axis, 0);
    if (sheet.IsNull())
        return 0;
    // The new sheet belongs to this method until body is set, so each failure from here on deletes
    // it.
    const QVFace face = sheet.GetFirstFace();
    if (face.IsNull()) {
        sheet.DeleteBody();
        return 0;
    }
    const QVPosition inside = GetFaceInteriorPoint(face);
    const QVPosition onPlane = inside.project_on_plane(m_bottomCentroid, axis);
    const QVVector shift = onPlane - inside;
    if (shift.len() > 0.0 && sheet.Transform(GetTranslateTransf(shift)).GetStatus() != MIL_OK) {
        sheet.DeleteBody();
        return 0;
    }
    // The distance passed is the length of the move, so an edge is paired with a side face only
    // when that face lies as far away as the sheet travelled.
    CMfgMcPocketMapper::MapSheetEdgesToFacesAtDistance(sheet.GetTag(), m_ninthFaces, shift.len(), map);
    body = sheet.GetTag();
    return 1;
}
