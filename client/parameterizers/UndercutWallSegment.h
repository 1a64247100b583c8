// The undercut widths of closed milling features: rays shot from an inner loop of a face into the
// face meet the wall segments around it (the curves where each wall's surface cuts the face's
// surface, chained with their corners); the farthest such hit, plus the size of a blend at the
// loop, is the width.
#pragma once

#include <vector>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "geometry/QVBox.h"
#include "geometry/QVInterval.h"
#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"
#include "geometry/QVVector.h"

class CMfgMillingFeature;
class CflFeature;

// One wall segment: a wall face and the curve where its surface meets the measured face's
// surface, with the corners it shares with its neighbours in the chain and the direction from it
// into the measured face. The segment owns its curve.
class UndercutWallSegment {
public:
    UndercutWallSegment(int curve, int wallFace, const QVBox& box)
        : m_wallFace(wallFace), m_wallCurve(curve), m_searchBox(box) {}
    ~UndercutWallSegment();
    UndercutWallSegment(const UndercutWallSegment&) = delete;
    UndercutWallSegment& operator=(const UndercutWallSegment&) = delete;

    int GetWallFace() const { return m_wallFace; }
    int GetWallCurve() const { return m_wallCurve; }
    QVPosition GetStartCorner() const { return m_startCorner; }
    void SetStartCorner(const QVPosition& p) { m_startCorner = p; }
    QVPosition GetEndCorner() const { return m_endCorner; }
    void SetEndCorner(const QVPosition& p) { m_endCorner = p; }
    int GetHasDirection() const { return m_hasDirection; }
    void SetHasDirection(int has) { m_hasDirection = has; }
    QVUnitVector GetInwardDirection() const { return m_inwardDirection; }
    void SetInwardDirection(const QVUnitVector& d) { m_inwardDirection = d; }
    QVBox GetSearchBox() const { return m_searchBox; }

private:
    int m_wallFace;
    int m_wallCurve;
    QVPosition m_startCorner;
    QVPosition m_endCorner;
    int m_hasDirection = 0;
    QVUnitVector m_inwardDirection;
    QVBox m_searchBox;
};

// The whole measurement from the loop of the face: 1 with the width.
int MeasureUndercutWidth(CMfgMillingFeature* feature, const QVFace& face, int loop, double& width);
// The first inner loop of the face whose first coedge leads, across a concave edge or a concave
// blend, to a face of the list; at most one loop tag is added.
void FindInnerLoopBlendedToFaces(const QVFace& face, const AQVList<int>& faces, QVTagList& loops);
// The feature's SSFs around the face, and the SSFs next to its EndFFs around the face.
int CollectUndercutWallFaces(CMfgMillingFeature* feature, const QVFace& face, AQVList<int>& walls);
// The faces meeting the face at its vertices and across its loops.
void CollectFaceNeighbourhood(const QVFace& face, QVTagList& faces);
int BuildUndercutWallSegments(CMfgMillingFeature* feature, const QVFace& face, const AQVList<int>& walls,
                              AQV_Lin_List& segments);
void GetMaxEndBlendSizeNearFace(CMfgMillingFeature* feature, const QVFace& wall, double& size);
// Fillet radius (constant or vertex fillet) or chamfer width; untouched for other geometry.
void GetBlendSize(CflFeature* blend, double& size);
void KeepCurvesNearestToFace(const QVFace& face, QVTagList& curves, const QVBox& box);
void RemoveCurvesCrossingFace(const QVFace& face, QVTagList& curves, const QVBox& box);
int CurveCrossesFaceInterior(const QVCurve& curve, const QVFace& face, const QVBox& box);
double GetMaxCurveDistanceToFace(const QVCurve& curve, const QVFace& face, const QVBox& box);
QVInterval GetCurveRangeInBox(const QVCurve& curve, const QVBox& box);
QVInterval GetCurveRangeFromBoxCorners(const QVCurve& curve, const QVBox& box);
void GetLoopFaceDiagonal(const QVTagList& coedges, double& length);
// The direction into the coedge's face at the parameter: face normal x coedge tangent.
void GetCoEdgeInFaceDirection(const QVCoEdge& coedge, double t, QVVector& direction);
int GetFarthestWallHitFromCoEdge(const QVCoEdge& coedge, AQV_Lin_List& segments, double rayLength, double& distance);
int SelectSegmentsNearRay(const QVPosition& start, const QVPosition& end, AQV_Lin_List& segments,
                          AQV_Lin_List& selected);
void GetNearestWallHit(AQV_Lin_List& segments, const QVPosition& start, const QVVector& direction,
                       const QVCurve& ray, double& distance);
double GetNearestValidHit(UndercutWallSegment* segment, const QVPosition* hits, const QVPosition& start, int count,
                          const QVVector& direction);
int IsHitOnSegment(UndercutWallSegment* segment, const QVPosition& hit);
int IsHitBetweenCorners(int periodic, const QVCurve& curve, UndercutWallSegment* segment, const QVPosition& hit);
// x moved by whole periods into the window (a - 1e-11, b + 1e-11); unchanged when a step jumps
// past the window or the period is not positive.
double NormaliseIntoInterval(double x, double a, double b, double period);
void GetBlendOffsetAtCoEdge(const QVCoEdge& coedge, const AQVList<int>& faces, double& offset);
void GetBlendOffset(CflFeature* blend, const AQVList<int>& faces, const QVCoEdge& coedge, const QVFace& across,
                    double& offset);
void GetMaxBlendOffsetAlongLoop(int loop, const AQVList<int>& faces, double& offset);
int AllDistancesEqual(const std::vector<double>& distances);
int GetCornerFromFaces(const QVFace& first, const QVFace& second, const QVFace& measured, const QVCurve& curve,
                       QVPosition& corner);

// The chain operations of the measurement, on the segments in chain order.
// The corners between consecutive segments (the last with the first): where their curves meet, else
// the fallback from the co-edge between their wall faces; 0 for no segments or a corner not found.
int ConnectOutlineCorners(AQV_Lin_List& segments, const QVFace& measured);
// Each segment's direction into the measured face: its normal crossed with the wall's normal at the
// wall point nearest the segment's start corner.
void SetOutlineWallDirections(AQV_Lin_List& segments, const QVFace& measured);
// The farthest wall hit from every co-edge of the loop, each raised by the blend across it: 1 with
// the largest when every co-edge gives the same distance (within 1e-8), else 0.
int GetUniformLoopDistance(AQV_Lin_List& segments, int loop, const AQVList<int>& toolFaces, double& width);
// Deletes the segment records and empties the list.
void DeleteUndercutWallSegments(AQV_Lin_List& segments);
