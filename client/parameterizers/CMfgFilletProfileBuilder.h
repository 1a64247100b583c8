// Top and bottom profile sheets of a milling feature whose walls meet its ends through fillets:
// each end's plane cuts the surfaces of the walls (for a wall that is the first face of a fillet,
// the surface swept along the feature direction from the fillet's edge with its second side), the
// curves are cut at their corner points into profile segments, and the closed, oriented profile
// becomes a sheet. The sheet edges are then mapped to their walls and the end shapes made.
//
// A short-lived object of one mapper call. Its one member maps the first face of each supported
// fillet to its fillet feature (not owned). Results go into the feature; kernel entities made only
// for the computation are deleted before each operation returns.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "MIL/para/MDL/QVSurface.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"

class CMfgFilletFeature;
class CMfgMillingFeature;

class CMfgFilletProfileBuilder {
public:
    CMfgFilletProfileBuilder() = default;
    ~CMfgFilletProfileBuilder();
    CMfgFilletProfileBuilder(const CMfgFilletProfileBuilder&) = delete;
    CMfgFilletProfileBuilder& operator=(const CMfgFilletProfileBuilder&) = delete;

    // The whole pass: walls collected and ordered into a loop, both end sheets with their edge
    // maps, then the end shapes. 1, or 0 without a feature or a loop.
    int BuildProfileSheets(CMfgMillingFeature* feature);

    // The fillet feature whose first face this is; null when none was entered.
    CMfgFilletFeature* FindFillet(const QVFace& face) const;
    // 1 and the first side-two face of a supported fillet, else 0.
    int GetFilletSideTwoFace(CMfgFilletFeature* fillet, QVFace& face) const;
    // The curve between the fillet's first face and its side-two face swept along the feature
    // direction (the side-two face's normal for a planar side face that is no end fillet face).
    // 1 when the sweep ran; the surface stays null otherwise.
    int SweptSurfaceAtFillet(CMfgFilletFeature* fillet, const AQVList<int>& endFilletFaces,
                             const QVUnitVector& direction, QVSurface& surface);
    int SweepCurveToSurface(const QVCurve& curve, const QVUnitVector& direction, QVSurface& surface);
    // One curve per surface where the plane cuts it, appended; among several curves the one nearest
    // the common edge of the surface's wall with the CEFs. 1 when every surface gave a curve.
    int IntersectSurfacesWithPlane(const QVTagList& surfaces, const QVSurface& plane, const AQVList<int>& loop,
                                   const AQVList<int>& floors, QVTagList& curves);
    int PickCurveNearCommonEdge(const QVFace& face, const AQVList<int>& faces, const QVTagList& curves,
                                QVCurve& curve);
    // Corner i where curve i meets curve i + 1 (cyclically); 0 when two consecutive curves do not
    // meet. The corner list owns its new points.
    int ComputeCornerPoints(AQVList<int> loop, const QVTagList& curves, AQVList<QVPosition*>& corners);
    int AddCornerOnCommonEdge(const QVFace& first, const QVFace& second, int count, const QVPosition* points,
                              AQVList<QVPosition*>& corners);
    // Segment i along curve i from corner i - 1 to corner i; 0 when the counts differ.
    int BuildProfileSegments(AQVList<int> loop, QVTagList& curves, const AQVList<QVPosition*>& corners,
                             AQVList<QVProfileSegment*>& segments, const QVFace& endFace);
    // A circle whose interval starts at 0 is reversed (the curve handle then names the reversed
    // copy, the old curve deleted) unless its half from start to end lies on the wall's side.
    void OrientArcCurve(QVCurve& curve, const QVFace& wall, const QVPosition& start, const QVPosition& end,
                        const QVFace& endFace);
    // Both end sheets into the feature; the top one moved from the bottom one for a draft type
    // other than 0 with a zero angle. 0 without feature or loop, and 0 with nothing stored when the
    // ends' reference points cannot be found.
    int BuildEndSheets(CMfgMillingFeature* feature, AQVList<int> loop, AQVList<QVProfileSegment*>& top,
                       AQVList<QVProfileSegment*>& bottom);
    // The sheet of one end: the walls' section on the plane through the point along the feature
    // direction; the null body when a step fails.
    QVBody BuildEndSheet(CMfgMillingFeature* feature, const AQVList<int>& loop, const QVPosition& point,
                         AQVList<QVProfileSegment*>& segments, const QVFace& endFace);
    // Per loop face the swept surface of its fillet, else a copy of its own surface; 0 for an
    // empty loop.
    int BuildWallSurfaces(const AQVList<int>& endFillets, const AQVList<int>& loop, const QVUnitVector& direction,
                          QVTagList& surfaces);
    // The fallback when the walls do not reach the end plane: the loop becomes the faces across the
    // outer loops of the CEFs, whose surfaces are cut by the plane through the point along the
    // feature direction. 1 when every surface gave a curve.
    int IntersectWithAdjacentFaces(CMfgMillingFeature* feature, const QVPosition& point, AQVList<int>& loop,
                                   QVTagList& surfaces, QVTagList& curves);
    // Points inside the first FaceIds5 and FaceIds6 faces (swapped for a boss); an open slot with
    // islands and no FaceIds6 face uses the first for both. 1 or 0 (points unchanged).
    int GetEndReferencePoints(CMfgMillingFeature* feature, QVPosition& top, QVPosition& bottom);
    // A copy of the sheet moved by the maximum depth along the direction (boss) or against it.
    QVBody TranslatedSheetCopy(CMfgMillingFeature* feature, const QVBody& sheet, const QVUnitVector& direction);
    int MapEndSheetEdges(CMfgMillingFeature* feature, AQVList<int> loop, const AQVList<QVProfileSegment*>& top,
                         const AQVList<QVProfileSegment*>& bottom);
    int MapSheetEdgesBySegments(const QVBody& sheet, AQVList<int> loop, const AQVList<QVProfileSegment*>& segments,
                                AQVOrderedMap<int, int>& map);
    int MapTopEdgesByDepth(CMfgMillingFeature* feature, const AQVOrderedMap<int, int>& bottom,
                           AQVOrderedMap<int, int>& top);
    int CreateEndShapes(CMfgMillingFeature* feature);
    // The faces chained face to face from the first one; 1 when every face was placed.
    int OrderWallFaces(const AQVList<int>& faces, AQVList<int>& loop);
    // The second ordering, bridging across fillets: from the first face, each next face is the first
    // remaining one that shares an edge with the last placed; when none does (and useFillets is set),
    // the first remaining one whose fillet's side-two face meets it or the last placed face's
    // side-two face, or that follows a last placed face whose side-two face meets it. 1 when every
    // face was placed; 0 without a feature or faces, or when a step finds none (ordered keeps the
    // faces placed so far).
    int OrderFacesAround(CMfgMillingFeature* feature, const AQVList<int>& faces, AQVList<int>& ordered,
                         int useFillets);

protected:
    // The pass after its walls are collected: the walls ordered into a loop (face to face, else
    // across fillets), both end sheets with their edge maps, then the end shapes. 0 when the walls
    // cannot be ordered (nothing stored on the feature), else 1.
    int BuildFromWalls(CMfgMillingFeature* feature, const AQVList<int>& walls);
    // Enters the fillet under its first face; a later entry under the same face replaces it.
    void EnterFillet(int face, CMfgFilletFeature* fillet) { m_fillets.SetAt(face, fillet); }

private:
    AQVOrderedMap<int, CMfgFilletFeature*> m_fillets;
};
