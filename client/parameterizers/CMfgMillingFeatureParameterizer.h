// The milling feature parameterizer: the secondary data of a milling feature that a mapper has
// filled with its face lists, type codes, axis and depth. Outline shapes of the profile sheets,
// minimum fillet radii, machining type and extrusion, the sub-type of extrusions, the reversal of
// a feature, the depths of open slots with islands and the parameters of closed features.
//
// A short-lived object made on the stack: it keeps no model data between calls, only the run's
// recognition options (not owned) and the along- and against-axis faces of the closed-feature
// operations. A null feature makes every operation a no-op with result 0 (CompareEndFaces: -1).
// Nothing throws, prints or notifies the application.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVSurface.h"
#include "geometry/QVBox.h"
#include "geometry/QVPosition.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "containers/CMfgPtrList.h"
#include "geometry/QVUnitVector.h"
#include "geometry/QVVector.h"

class CflFeature;
class CMfgFeature;
class CMfgMillingFeature;
class CMfgRecognitionOptions;
class CMfgShape;

class CMfgMillingFeatureParameterizer {
public:
    CMfgMillingFeatureParameterizer() = default;
    virtual ~CMfgMillingFeatureParameterizer();

    void SetOptions(CMfgRecognitionOptions* options) { m_pOptions = options; }
    CMfgRecognitionOptions* GetOptions() const { return m_pOptions; }

    // Edge-edge map of one end (top 1, bottom 0) by the method of the "Edge-Edge Map type" option
    // (0 "CLASS_I", the default without options; 1 "CLASS_II"); other values change nothing.
    void ComputeEdgeEdgeMap(CMfgMillingFeature* feature, int top);
    void ComputeEdgeEdgeMapClassI(CMfgMillingFeature* feature, int top);
    void ComputeEdgeEdgeMapClassII(CMfgMillingFeature* feature, int top);
    // The face across the coedge, looking past the end blend whose face that is: across an edge
    // blend the blend's other side; a vertex blend sets vertexBlend and stays the result.
    void GetFaceAcrossBlends(QVCoEdge coedge, const CMfgPtrList& blends, const AQVList<int>& blendFaces, QVFace& face,
                             int& vertexBlend);
    // The coedge whose start lies least far along the direction; 0 for a null direction.
    int FindLowestCoEdge(const AQVList<int>& coedges, const double* direction);
    // 1 into result when the coedges' mid points lie at one height over the face's plane.
    void IsCoEdgeAtSameHeight(QVCoEdge a, QVCoEdge b, QVFace face, int& result);

    // Profile sheets of one end with their edge-face maps; 1 on success, the out sheet (owned by
    // the caller) null on failure. From the end face itself with its holes filled; from the single
    // wall's surface cut by the end face's surface; the other end's sheet moved by a vector, or
    // swept with the feature's draft over its depth.
    // Whether the section sheet built from the records is kept; every sheet is (1).
    int AcceptProfileSheet(const AQV_Lin_List& records, const QVBody& sheet);
    // From the section records of the walls on the plane through the point with the normal, inside
    // the box; a, b and c select how the profile segments are built (a nonzero: open profiles
    // allowed, b the circle check, a the trim; a zero: c the snap mode).
    int MakeProfileSheetFromSections(AQV_Lin_List& records, const QVBox& box, const QVPosition& point,
                                     const QVUnitVector& normal, QVBody& sheet, AQVOrderedMap<int, int>& map, int a,
                                     int b, int c);
    // A sheet of the plane (deleted when no sheet can be made), replaced by its face inside the
    // box grown by 5 % of the normal along each axis and by 0.001 all round when the imprint finds it.
    int MakeBoxedPlaneSheet(QVSurface plane, const QVBox& box, const QVVector& normal, QVBody& sheet);
    int MakeProfileSheetFromFace(AQVList<int> walls, QVFace endFace, QVBody& sheet, AQVOrderedMap<int, int>& map);
    int MakeProfileSheetFromIntersection(const QVUnitVector& normal, const AQVList<int>& walls, const QVFace& endFace,
                                         QVBody& sheet, AQVOrderedMap<int, int>& map);
    int MakeTranslatedProfileSheet(const QVVector& shift, QVBody sheet, const AQVOrderedMap<int, int>& map,
                                   QVBody& moved, AQVOrderedMap<int, int>& movedMap);
    int MakeTaperedProfileSheet(CMfgMillingFeature* feature, const QVBody& sheet, const AQVOrderedMap<int, int>& map,
                                QVBody& tapered, AQVOrderedMap<int, int>& taperedMap);
    // The point and direction of a profile plane from the edges between walls: the end of such an
    // edge nearer the end face, leaving the edge, with every other such end in front of it.
    int FindProfileReferenceFrame(QVFace endFace, QVPosition& point, QVUnitVector& direction,
                                  CMfgMillingFeature* feature);
    void CollectWallWallEdges(CMfgMillingFeature* feature, AQVList<int>& edges);
    // Correspondence of profile-sheet edges with the model: each sheet edge to the face of the
    // list nearest its mid point (0 beyond the tolerance), and the refinement that fills the
    // edge-edge map of a through feature from its profile-sheet faces.
    void MapSheetEdgesToNearestFaces(const QVBody& sheet, const AQVList<int>& faces, AQVOrderedMap<int, int>& map);
    void RefineThroughEdgeEdgeMap(CMfgMillingFeature* feature, AQVOrderedMap<int, int>& edgeEdge, int top);
    void RefineEdgeEdgeMapFromFaces(const AQVList<int>& faces, const QVBody& sheet,
                                    const AQVOrderedMap<int, int>& edgeFace, AQVOrderedMap<int, int>& edgeEdge);
    void MatchSheetEdgesToFaceEdges(const QVBody& sheet, const AQVList<int>& coedges,
                                    const AQVOrderedMap<int, int>& edgeFace, AQVOrderedMap<int, int>& edgeEdge);

    // Outline shape of a profile-sheet face: the planar outline classifier run on a copy of the
    // face's body with its redundant topology merged. A new shape (the caller owns it) is written
    // to `shape` only when one is made.
    void CreateMfgShapeFromFace(QVFace face, CMfgShape*& shape);
    // A missing outline shape of one end (top 1, bottom 0) made from that end's profile sheet; 1
    // when one was stored. A shape already stored stays.
    int Recompute(CMfgFeature* feature, int top);

    // Minimum fillet radii: 0.0 for a sharp corner or no measurable blend; the side radius is -1.0
    // when the feature has no side fillets at all.
    double GetMinSideFilletRadius(CMfgMillingFeature* feature);
    double GetMinBottomFilletRadius(CMfgMillingFeature* feature);
    double GetMinTopFilletRadius(CMfgMillingFeature* feature);
    // 1 when two faces of the list (or a face of each list) meet along a coedge of the selected
    // convexity (selector 1 concave, 0 convex).
    int FacesMeetWithConvexity(const AQVList<int>& faces, int selector);
    int FaceListsMeetWithConvexity(const AQVList<int>& first, const AQVList<int>& second, int selector);
    // The smallest radius of the blends of the selected convexity (chamfers are passed over).
    double GetMinFilletRadius(const CMfgPtrList& blends, int selector);
    // The faces of the bottom and top blends whose support flag is set, added without duplicates.
    void CollectSupportedBlendFaces(CMfgMillingFeature* feature, AQVList<int>& faces);

    // Machining type and extrusion.
    void ComputeMachiningType(CMfgMillingFeature* feature);
    void SetExtrusionFromWalls(CMfgMillingFeature* feature);
    int HasUndercutWall(CMfgMillingFeature* feature);
    int HasUndercutNormalOnFace(const QVUnitVector& tool, const QVFace& face);
    int HasUniformBottomBlend(CMfgMillingFeature* feature);
    int BottomFilletsShareOneRadius(CMfgMillingFeature* feature);
    int BottomFilletFacesFormRing(CMfgMillingFeature* feature);
    // The walls' taper along the feature direction: the uniform draft angle, or one draft entry per
    // measured face; a through feature whose planar walls taper about another axis gets that axis
    // and its depth. 1 when the taper was measured; C-axis features get none.
    int ComputeWallDraft(CMfgMillingFeature* feature);
    // Sub-type of an extrusion from the kinds of its walls (3 for a wall of another kind, else 0);
    // of other features from the curve of the sweep's guide edge (a curved guide makes a slot's
    // sub-type 1 with a null axis; a straight one makes any feature's 0). Unchanged without a guide.
    void ComputeSweepSubType(CMfgMillingFeature* feature);
    // The sweep path along the guide edge (nothing without one).
    void ComputeSweepPath(CMfgMillingFeature* feature);
    // Both from one search for the guide edge; the path is made whenever a guide is found.
    void ComputeSubTypeAndSweepPath(CMfgMillingFeature* feature);
    // The sweep path along a guide edge: a wire body over the edge's curve that starts at the end
    // of the edge nearer the first FaceIds6 face (the edge's start on a tie), stored as the
    // feature's path wire. 1 when a path was stored; nothing changes without a FaceIds6 face.
    int SetSweepPathFromGuideEdge(CMfgMillingFeature* feature, const QVEdge& guide);

    // Fillet features (type 9) of the chamfer and fillet results, appended to the list; a result
    // without a data record or geometry makes none. The number of entries of the result list.
    int CreateBlendFeatures(const AQVList<CflFeature*>& results, CMfgPtrList& features);
    // Drops from the blend faces, and their results from the kept list, the blends whose two sides
    // lie within the faces (or, with sameSurface 1, on the surface of one of them).
    void RemoveEnclosedBlends(AQVList<CflFeature*> results, AQVList<int> faces, AQVList<CflFeature*>& kept,
                              AQVList<int>& blendFaces, int sameSurface);

    // Reversal, end-face relation and face width.
    void FlipMillingFeature(CMfgMillingFeature* feature);
    int CompareEndFaces(CMfgMillingFeature* feature, CMfgMillingFeature* other);
    // The edges of the contour where a blind feature opens into the part (edges replaced as a
    // whole; left as they were for a feature that gets no contour). With extend 1 and no bottom
    // blend faces, the corner arcs of a pocket's or slot's contour are replaced by chords; the wire
    // bodies of the chords are appended to bodies (the caller owns them), and without a body list
    // no chord is made.
    void ComputeEdgeContour(CMfgMillingFeature* feature, AQVList<int>& edges, QVTagList* bodies, int extend);
    // Replaces every run of convex arcs of the contour that rounds a corner (meets its neighbours
    // sharply, or continues an arc of one circle) and does not lie on the first floor face by one
    // chord edge from the run's start to its end; the chords' wire bodies go to bodies.
    void ExtendEdgeContour(AQVList<int>& edges, QVTagList& bodies, const AQVList<int>& floors);
    int ComputeMinimumFaceWidth(QVFace face, double& width);

    // Open slots with islands.
    void ExtendOpenSlotsWithIslands(CMfgPtrList& features, int farthest);
    void ComputeOpenSlotDepths(CMfgPtrList& features);
    void RebuildTopEdgeFaceMap(CMfgMillingFeature* feature);
    int FindDeepestIsland(CMfgMillingFeature* feature, double& depth, QVFace& face);
    int FindHighestIsland(CMfgMillingFeature* feature, double& height, AQVList<int>& faces);
    int ComputeIslandHeight(CMfgMillingFeature* feature, CMfgMillingFeature* island, double& height);

    // Closed features (end type 6): the CSF faces along and against the shown axis, the taper
    // angle (degrees), machining type, height and the profile sketch with its centroid.
    void FindCsfAlongAxis(QVFace& face, CMfgMillingFeature* feature);
    void FindCsfAgainstAxis(QVFace& face, CMfgMillingFeature* feature);
    void SetAlongAxisFace(const QVFace& face);
    void SetAgainstAxisFace(const QVFace& face);
    int GetAlongAxisFace() const { return m_nAlongAxisFace; }
    int GetAgainstAxisFace() const { return m_nAgainstAxisFace; }
    void ComputeTaperAngle(CMfgMillingFeature* feature);
    void ComputeClosedMachiningType(CMfgMillingFeature* feature);
    void ComputeHeight(CMfgMillingFeature* feature);
    void ComputeProfileSketchAndCentroid(CMfgMillingFeature* feature);
    int FindFaceWithNormalAlong(CMfgMillingFeature* feature, const AQVList<int>& faces, QVFace& face);
    int FindFaceWithNormalAgainst(CMfgMillingFeature* feature, const AQVList<int>& faces, QVFace& face);
    int GetUniformBlendAngle(const AQVList<int>& coedges, double& angle);
    void GetAngleAcrossCoEdge(const QVCoEdge& coedge, double& angle);
    // The undercut widths of a closed feature at its along-axis and against-axis faces: 1 when
    // "UnderCut width1" / "UnderCut width2" was written.
    int ComputeUnderCutWidth1(CMfgMillingFeature* feature);
    int ComputeUnderCutWidth2(CMfgMillingFeature* feature);
    int ComputeProfileCurveCentroid(CMfgMillingFeature* feature, const AQVList<int>& edges, const QVVector& direction,
                                    double centroid[3]);

private:
    int m_nAlongAxisFace = 0;
    int m_nAgainstAxisFace = 0;
    CMfgRecognitionOptions* m_pOptions = nullptr;
};
