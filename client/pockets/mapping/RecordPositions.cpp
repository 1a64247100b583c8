// A record's axis, maximum depth and the reference positions of its two profiles.
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVUnitVector.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/QVPocketParameterizer.h"
#include "parameterizers/QVUtilPocketFeature.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"

// Works out a record's direction, depth and two reference points, and then may turn virtual walls
// into real ones. SetRecordDepthAndPositions stores these values before it calls
// PromoteContainedVirtualSides, because FaceLeavesDepthSlab reads them back to measure each face.
// The axis is stored before the depth is computed, so a return of 0 can leave a new axis beside
// the old depth and positions.
int CMfgMcPocketMapper::SetRecordDepthAndPositions(CMfgMcPocketInfo* record) {
    if (!record)
        return 0;
    AQVList<int> walls = record->m_csfFaces;
    for (int i = 0; i < record->m_vsfFaces.GetCount(); ++i)
        walls.Add(record->m_vsfFaces[i]);
    AQVList<int> blends;
    blends.AddAllUnique(record->m_tffFaces);
    blends.AddAllUnique(record->m_bffFaces);
    QVUtilPocketFeature util(walls, record->m_ssfFaces, record->m_cefFaces, record->m_sefFaces,
                             record->m_sffFaces, blends, record->m_pocketKind);
    QVPocketParameterizer parameterizer;

    const QVUnitVector axis(QVVector(record->m_axis[0], record->m_axis[1], record->m_axis[2]));
    // A zero axis means not yet set. Once this method has stored one, a later call takes it as
    // given and neither computes, flips nor swaps again.
    const bool hadAxis = !(axis == QVNullUnitVector);
    QVUnitVector d;
    if (!hadAxis) {
        if (parameterizer.ComputeMachiningDirection(&util, d) == 0)
            return 0;
        if (record->m_volumeType == 2)
            d = -d;
    } else {
        d = normalise(axis);
    }
    record->m_axis[0] = d.x();
    record->m_axis[1] = d.y();
    record->m_axis[2] = d.z();

    double depth = 0.0;
    QVPosition first, second;
    // A virtual pocket's depth comes from the loops of its floors; a depth-flagged one measures
    // nothing and takes its positions from its floor below.
    if (record->m_virtualBottom == 1) {
        if (parameterizer.ComputeVirtualDepthPoints(&util, d, depth, &first, &second) == 0)
            return 0;
    } else if (record->m_pocketIntD == 0) {
        if (parameterizer.ComputeDepth(&util, d, depth, &first, &second) == 0)
            return 0;
    }
    if (m_bodySense == 0 && !hadAxis) {
        const QVPosition swap = first;
        first = second;
        second = swap;
    }
    if (record->m_endType != 3 && record->m_volumeType == 1 && record->m_cefFaces.GetCount() > 0) {
        const QVLoop loop = GetFaceFirstLoop(QVFace(record->m_cefFaces[0]));
        if (!loop.IsNull()) {
            const QVCoEdge coedge = loop.GetFirstCoEdge();
            if (!coedge.IsNull())
                second = GetCoEdgeStartPos(coedge);
        }
    }
    // This has to follow the floor lookup above, so that both positions land on the point found
    // there.
    if (record->m_pocketIntD != 0)
        first = second;
    record->m_maxDepth = depth;
    record->m_bottomCentroid = second;
    record->m_topCentroid = first;
    if (record->m_endType == 1 && record->m_volumeType == 1)
        PromoteContainedVirtualSides(record);
    return 1;
}

void CMfgMcPocketMapper::PromoteContainedVirtualSides(CMfgMcPocketInfo* record) {
    if (!record)
        return;
    // The loop walks a copy, because promoted faces are taken out of the record's lists on the
    // way.
    AQVList<int> candidates = record->m_vsfFaces;
    candidates.AddAllUnique(record->m_auxVirtualFaces);
    AQVList<int> promoted;
    for (int i = 0; i < candidates.GetCount(); ++i) {
        const int face = candidates[i];
        if (FaceLeavesDepthSlab(face, record) != 0)
            continue;
        promoted.AddUnique(face);
        record->m_vsfFaces.Remove(face);
        record->m_auxVirtualFaces.Remove(face);
    }
    record->m_csfFaces.AddAllUnique(promoted);
}

int CMfgMcPocketMapper::FaceLeavesDepthSlab(int face, CMfgMcPocketInfo* record) {
    if (!record)
        return 0;
    const QVVector d(record->m_axis[0], record->m_axis[1], record->m_axis[2]);
    const QVPosition b = record->m_bottomCentroid;
    const double depth = record->m_maxDepth;
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    // A point leaves the slab when it lies past the bottom point along the axis, or farther from
    // it than the depth. With depth 10, along -4 and distance 4 is inside, along 1 is outside, and
    // so is distance 12 on the other side.
    auto leaves = [&](const QVPosition& point) {
        const QVPosition p = point.project(b, d);
        const double along = (p - b) % d;
        const double distance = (p - b).len();
        return along > QV_RESABS || distance > depth + QV_RESABS;
    };
    // Testing the start and the middle of each co-edge is enough to cover the corners, as a closed
    // loop's co-edge ends where the next one starts. Without outer co-edges the result is 0 and
    // the face is promoted.
    for (int i = 0; i < outer.GetCount(); ++i) {
        const QVCoEdge coedge(outer[i]);
        if (leaves(coedge.GetMidPos()) || leaves(GetCoEdgeStartPos(coedge)))
            return 1;
    }
    return 0;
}
