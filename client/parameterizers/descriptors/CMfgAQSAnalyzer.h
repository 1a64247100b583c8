// The shape analyzer of core pockets: which milling feature a shape descriptor becomes (pocket,
// slot, boss or none), and, once the feature has its axis, depth, types and face lists, the profile
// sheets of its two ends with their edge-to-face maps and outline shapes. Made on the stack for
// one shape; it holds nothing between calls.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/QVPosition.h"

class AQS;
class CMfgMillingFeature;

class CMfgAQSAnalyzer {
public:
    CMfgAQSAnalyzer() = default;
    virtual ~CMfgAQSAnalyzer() = default;

    // 0 none, 4 pocket, 6 slot, 8 boss. The list is only tested for null; the flag is not read.
    int GetFeatureTypeCode(AQS* shape, AQV_Lin_List* shapes, int flag);
    // Both end sheets with their maps and shapes stored in the feature; 1 when the run went through
    // (whatever sheets it could make), 0 when nothing was done.
    int ComputeProfileSheets(AQS* shape, CMfgMillingFeature* feature);
    // The pair of outer-loop edge points of the two end faces farthest apart along the feature's
    // direction; the out points keep their values when no pair is longer than 1e-6.
    void FindExtremeEdgePoints(QVFace first, QVFace second, QVPosition& secondPoint, QVPosition& firstPoint,
                               CMfgMillingFeature* feature);
    // The wall faces, all faces and the wall loop's edges of the shape (paired faces); pairs the
    // blend-chain nodes with the paired faces of the blends found. 0 for a null shape.
    int CollectShapeFaces(AQS* shape, AQVList<int>& walls, AQVList<int>& faces, AQVList<int>& loop);
    // Rewrites each sheet edge's entry from a paired face to the face of its node (0 when none).
    void MapSheetEdgesToFaces(QVBody sheet, AQVOrderedMap<int, int>& map, AQS* shape);
};
