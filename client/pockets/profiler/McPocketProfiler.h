// The pocket profiler: the last stage of the pocket pipeline. Per cluster it gives every pocket its
// local profile sheet (a one-face planar sheet normal to the pocket axis whose outline is the
// pocket seen along that axis), registers the sheet's vertices and edges in the cluster's sheet
// model, and makes the cluster's bottom sheet. In reference-body mode it also sections a reference
// body named in the settings level by level at the pockets' positions.
//
// The profiler works on the pockets in place; the sheets it stores belong to the pockets. Every
// kernel operation runs through the kernel layers and so under the operation budget; a failed one
// answers as "nothing made" and the caller goes on. A cluster whose steps throw is put back as it
// was before the cluster: the kernel partition goes back to its mark and the pockets get back the
// sheets, kinds and edge-face maps they had; the failure is reported to the application.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVBox.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/McPocketRecognitionSettings.h"

class McPocketClusterInfo;
class McPocketSheetGraph;
class McPocketSheetModel;
class ProfileEdgeRecord;
class QVBoundary;
class QVMcPocketCluster;
class QVMcPocketFeature;
class QVRegion;
class QVUtilSheetFeature;

// The sheet model's tie maps, by their slot in McPocketSheetModel::m_faceMaps.
enum McPocketSheetModelMap {
    McProfileVertexMap = 0, // profile face vertex tag -> pocket boundary edge tag (list 8)
    McProfileEdgeMap = 1,   // profile face edge tag -> pocket face tag
    McCornerEdgeMap = 2,
    McBoundaryFaceMap = 3,
};

class McPocketProfiler {
public:
    explicit McPocketProfiler(const McPocketRecognitionSettings& settings);
    McPocketProfiler(const McPocketProfiler&) = delete;
    McPocketProfiler& operator=(const McPocketProfiler&) = delete;
    // Releases the context, the settings copy and both body handles; no body is deleted.
    virtual ~McPocketProfiler();

    const McPocketRecognitionSettings& GetSettings() const { return m_settings; }
    McPocketRecognitionSettings& GetSettings() { return m_settings; }
    const QVBody& GetBody() const { return m_body; }
    // Another body than the one held is measured afresh, its box and its faces' boxes.
    void SetBody(const QVBody& body) {
        if (body.GetTag() != m_body.GetTag()) {
            m_bodyBoxTag = 0;
            m_partFaceBoxesBody = 0;
        }
        m_body = body;
    }
    // The box of the body, measured once per body and run: the profiler never changes the body,
    // and the box of a body on B-surfaces is costly.
    const QVBox& GetBodyBox();
    // The face's box as QVFace::GetBox gives it, measured once per run for a face of the body.
    QVBox PartFaceBox(int face);
    const QVBody& GetReferenceBody() const { return m_referenceBody; }
    void SetReferenceBody(const QVBody& body) { m_referenceBody = body; }
    double GetSheetOffsetFactor() const { return m_sheetOffsetFactor; }
    int GetFirstCutSuppression() const { return m_firstCutSuppression; }
    void SetFirstCutSuppression(int value) { m_firstCutSuppression = value; }

    // ---- Bottom sheets and the reference body ----------------------------------------------------
    // The bottom sheet of the cluster's sheet model: a plane normal to the cluster axis 1.1 body
    // extents beyond the last pocket along the reversed axis, cut to the box of the body grown by
    // five extents on every side. Nothing for a cluster without pockets.
    void MakeBottomSheetByPlane(McPocketClusterInfo* info);
    // The bottom sheet as the section face of the reference body at the last pocket, moved 1.1
    // body extents along the reversed axis.
    void MakeBottomSheetBySection(McPocketClusterInfo* info);
    // Sections the reference body (the settings' ReferenceBodyTag) by the plane through the pocket
    // position normal to its axis; the lower part becomes the reference body and its section face
    // becomes a one-face sheet in `sheet`; the depth of the upper part, when it can be measured,
    // becomes the pocket's depth. The replaced reference body is deleted only when it is a
    // lower part this profiler made: the caller's body is never deleted. 1 when a sheet was made.
    int SectionReferenceBody(QVMcPocketFeature* pocket, QVBody& sheet);
    // The same cut without the sheet; 1 when a new reference body was stored.
    int CutReferenceBody(QVMcPocketFeature* pocket);

    // ---- Registration of profile sheets ------------------------------------------------------------
    // Ties the profile face's vertices to the pocket's boundary edges (list 8) and its edges to the
    // pocket's faces (lists 9, then 5, 6 and 3) in the model's maps and in the pocket's own map.
    // Entries of the model's maps whose key is no longer a live entity are dropped. Nothing for a
    // null pocket or model or a pocket of kind 4.
    void RegisterProfileSheet(QVMcPocketFeature* pocket, McPocketSheetModel* model);
    // The same for a section profile, with the edge records it was built from (read only).
    void RegisterSectionProfileSheet(QVMcPocketFeature* pocket, McPocketSheetModel* model,
                                     const AQV_Lin_List& records);

    // ---- Profiles from wall and floor geometry, section profiles -------------------------------------
    // Each returns 1 only when it stored a profile sheet in the pocket (and registered it).
    int MakeSingleSurfaceWallProfile(QVMcPocketFeature* pocket, McPocketSheetModel* model);
    int MakeCurvedWallProfile(QVMcPocketFeature* pocket, McPocketSheetModel* model);
    int MakeTwoWallProfile(QVMcPocketFeature* pocket, McPocketSheetModel* model);
    int MakeEdgeLoopProfile(QVMcPocketFeature* pocket, McPocketSheetModel* model);
    int MakeUntaperedWallProfile(QVMcPocketFeature* pocket, McPocketSheetModel* model);
    int MakeEdgeFaceSectionProfile(QVMcPocketFeature* pocket, McPocketSheetModel* model);
    // The side faces cut by the plane through the pocket position normal to its axis; the records
    // are read by the registration and deleted before it returns, whatever the outcome.
    int MakeSectionProfile(QVMcPocketFeature* pocket, AQV_Lin_List& records, McPocketSheetModel* model);
    // Brings the sheet's face onto the plane through the pocket position normal to its axis, from
    // either side; 0 for a null pocket or sheet.
    int MoveSheetToReferencePlane(QVMcPocketFeature* pocket, QVBody& sheet);
    // The kind-2 fallback of the section profile: the sheet bounded by a boundary loop of the faces
    // along the loop (list 9), the one starting on the reference plane, that is open to a planar
    // face or a chamfer; 1 when `sheet` received a body with a face.
    int MakeBoundaryLoopProfile(QVMcPocketFeature* pocket, QVBody& sheet);
    // Takes out the blend faces that join two faces of the list.
    void RemoveBridgingBlendFaces(AQVList<int>& faces);
    // The gaps in the cyclic list of faces along the boundary loop.
    int CountWallGaps(QVMcPocketFeature* pocket);

    // ---- Wall-floor curve chains of the geometry profiles ----------------------------------------
    // A chain holds curve tags and, per curve, its start and end (CollectWallFloorCurves) or one
    // position per joint (CloseCurveChain). New curves in a chain belong to the caller.
    // One corner per pair of consecutive curves (the last with the first) that meet in exactly one
    // point (points within QV_RESABS of each other count as one), so that corner i is the start of curve i when every pair meets once.
    void FindCurveCorners(const QVTagList& curves, std::vector<QVPosition>& corners);
    // The outline chain of a floor whose side faces (lists 5 and 6) all lie on one cylinder or cone
    // that the floor plane meets in two curves; the floor's outward normal in `normal`. 1 when the
    // chain holds a curve.
    int CollectWallFloorCurves(QVMcPocketFeature* pocket, QVTagList& curves, std::vector<QVPosition>& positions,
                               QVUnitVector& normal);
    // Walks the floor's outer loop: concave edges (through blends) and edges lying on the wall keep
    // their own curve, the others are replaced by the part of the wall-floor curve beside them.
    void CollectFloorLoopCurves(const QVFace& floor, const QVFace& wall, const QVTagList& wallCurves,
                                QVTagList& curves, std::vector<QVPosition>& positions);
    // The wall-floor curve on the floor side of the coedge (the one whose direction from the
    // coedge's start, crossed with the coedge direction, is the floor normal); a line between the
    // projections of the coedge's ends on it is added to the chain. The null curve when neither is.
    QVCurve AddWallLineForEdge(const QVCoEdge& coedge, const QVTagList& wallCurves, const QVUnitVector& normal,
                               QVTagList& curves, std::vector<QVPosition>& positions);
    // The coedge's own curve with its start and end; a circle only when forced.
    void AddEdgeCurve(const QVCoEdge& coedge, QVTagList& curves, std::vector<QVPosition>& positions, int force);
    // Joins the chain into a closed one, a new line across every gap between consecutive curves.
    void CloseCurveChain(const QVTagList& curves, const std::vector<QVPosition>& positions, QVTagList& closedCurves,
                         std::vector<QVPosition>& joints);
    // The first n joints as 3 x n coordinates and the n curve tags; 0 for an empty chain.
    int FlattenCurveChain(const QVTagList& curves, const std::vector<QVPosition>& joints,
                          std::vector<double>& corners, std::vector<int>& tags);

    // ---- Local profile -------------------------------------------------------------------------------
    // Tries the strategies in their order and stops at the first that stores a profile sheet.
    void MakeLocalProfile(QVMcPocketFeature* pocket, int body, McPocketSheetModel* model);
    // The sheet bounded by the edges of the pocket's outline coedge loop; 1 when stored.
    int MakeCoEdgeLoopProfile(QVMcPocketFeature* pocket, McPocketSheetModel* model);

    // ---- Cluster sheets, sheet model and final profiles ------------------------------------------------
    // 1 when the pocket sheets and the top sheet were made from the cluster's bottom sheet.
    int BuildClusterSheets(McPocketClusterInfo* info);
    // Imprints each pocket's profile on the bottom sheet (moved onto it, or swept through it for a
    // pocket whose axis is not the cluster's) and gives the pocket the face inside its outline as
    // its sheet. 0 when a pocket's face cannot be told; the sheets made so far stay.
    int MakePocketSheets(AQVList<QVMcPocketFeature*>& pockets, const QVUnitVector& axis, const QVBody& bottom,
                         AQVList<QVUtilSheetFeature*>& sheets);
    // The face beside the first new edge whose outer loop is made of new edges; 1 when chosen.
    int PickImprintedFaceByLoops(const QVTagList& edges, const QVBox& box, QVFace& face);
    // For a profile with inner loops: the face beside the first new edge that the new edges tell
    // apart from its neighbour; 0 when they do not, so that no sheet is made for a null face.
    int PickImprintedFaceByEdges(const QVTagList& edges, QVFace& face);
    int PickImprintedFaceByProfileBox(QVMcPocketFeature* pocket, const QVUnitVector& axis, const QVTagList& edges,
                                      const QVPosition& position, QVFace& face);
    // Gives a sheet whose face moved (box off by more than 5 percent of its diagonal) the face that
    // fits its stored box; 0 when none does.
    int RepairSheetFeatureFaces(const QVBody& bottom, AQVOrderedMap<QVUtilSheetFeature*, QVBox>& boxes);
    void RematchSheetFeatures(const QVBody& bottom, AQVList<QVMcPocketFeature*>& pockets,
                              AQVList<QVUtilSheetFeature*>& sheets);
    // A cluster whose only sheet belongs to pockets without side walls is not profiled further: 0.
    int ResolveSingleSheetCluster();
    // 1 for a pocket that gets a sheet on the bottom sheet (a profile sheet, walls or sides, no
    // degenerate boundary, no floor shared with an island or covered by a lower pocket). While the
    // cluster's sheets are built each pocket's answer is found once (see m_takesPart).
    int TakesPartInSheets(QVMcPocketFeature* pocket, const AQVList<QVMcPocketFeature*>& pockets);
    // 1 for a pocket whose sheet, when it is the cluster's only one, is dropped with the cluster.
    int IsLoneSheetDropped(const QVMcPocketFeature* pocket) const;
    // The one pocket that takes part in the sheets when its lone sheet is dropped and its profile
    // is moved onto the bottom sheet; null otherwise.
    QVMcPocketFeature* LoneDroppedSheetPocket(const AQVList<QVMcPocketFeature*>& pockets, const QVUnitVector& axis);
    // The faces of the bottom sheet outside every pocket sheet become the top sheet.
    int AddTopSheet(McPocketClusterInfo* info);
    void CollectExtensionFaces(McPocketSheetModel* model, AQVList<QVUtilSheetFeature*>& sheets, const QVBody& bottom);
    // Orders the pockets along the axis with their sheets' levels, refuses a two-pocket cluster
    // whose pockets lie too far apart (0), makes the sheet graph and fills the sheet pocket, face
    // sheet, corner edge and boundary face maps; 1 when done.
    int CompleteSheetModel(McPocketClusterInfo* info);
    // The cluster's pockets in axis order (the one furthest along first); the level of each sheet
    // counts the floor surfaces met so far; the floors of island pockets become the cluster's
    // profile faces.
    void AssignSheetLevels(QVMcPocketCluster* cluster);
    int CheckPocketGap(QVMcPocketCluster* cluster);
    void BuildSheetMaps(McPocketClusterInfo* info);
    // The region of each of the model's sheets (by index), made on first use: both maps walk the
    // boundaries of the same sheets, and nothing between them changes a sheet's faces.
    using SheetRegions = std::vector<std::unique_ptr<QVRegion>>;
    void BuildCornerEdgeMap(McPocketClusterInfo* info, SheetRegions& regions);
    void BuildBoundaryFaceMap(McPocketClusterInfo* info, SheetRegions& regions);
    // A pocket whose sheet has no face, or whose faces fall into several connected pieces, leaves
    // the cluster (its faces go to the neighbouring sheet of lowest level) together with its sheet.
    // The pocket is not deleted here: it is held until the cluster's steps end (the run's steps
    // still hold it) and deleted then, or put back when the cluster is rolled back. 0 when the
    // cluster, model or sheet graph is missing.
    int SplitDisconnectedSheets(McPocketClusterInfo* info);
    // Queues every pocket's sheet (once) and builds its final profile at once; a one-face sheet that
    // the pocket's profile covers exactly is passed over.
    void ProfileAllSheets(McPocketClusterInfo* info);
    // Deletes the pockets the split took out of their cluster.
    void DeleteRetiredPockets();
    // The pockets the split took out, not yet deleted.
    const AQVList<QVMcPocketFeature*>& GetRetiredPockets() const { return m_retired; }
    // The final profile sheet of a pocket whose sheet is in the model's profile queue: the sheet's
    // outline as a planar sheet at the pocket's position, with the wall behind every edge, the
    // corner edges and the walls sorted by the side they face. 1 when made or when the sheet is
    // not queued; 0 when no sheet results or an edge finds no wall (the pocket stays as it was).
    int BuildFinalProfileSheet(QVMcPocketFeature* pocket, McPocketSheetModel* model);
    void MapProfileEdgesToFaces(const QVTagList& boundary, const QVTagList& moved, const AQVOrderedMap<int, int>& faces,
                                AQVOrderedMap<int, int>& out, const QVUnitVector& direction);
    int AreEdgesOnSameWall(int a, int b, McPocketSheetModel* model);
    void CollectBoundaryWall(int face, int previous, int last, AQVList<int>& walls);
    int ClassifyWallFace(int face, int coedge, const QVUnitVector& normal, AQVList<int>& a, AQVList<int>& b);
    void StoreProfileWalls(QVMcPocketFeature* pocket, const AQVList<int>& walls, const AQVList<int>& a,
                           const AQVList<int>& b);
    // ---- Floor faces joined to a final profile ------------------------------------------------------
    // Adds to the pocket's sheet the extension faces across its outer boundary (larger than 3e-6)
    // that can join its floor, and recomputes the boundary coedges.
    void ExtendSheetWithFloorFaces(QVMcPocketFeature* pocket, McPocketSheetModel* model, AQVList<int>& boundary);
    // 1 when the face, laid on the floor's plane, joins the floor: along a shared convex edge for a
    // single floor with blended edges, else where it lies outside the part body and nothing of the
    // body stands on it (a ray against the floor normal hits it away from the floor, or the body
    // does not meet it).
    int CanJoinFloor(int face, const AQVList<int>& floors);
    // 1 when the floor's outer loop has no blended edge, or when the two outer loops share an edge
    // (`convex` set when that edge is convex on the floor); 0 otherwise.
    int FindSharedOuterEdge(const QVFace& face, const QVFace& floor, int& convex);
    // For a curved wall: the wall's boundary coedge nearest to the profile coedge along the normal
    // gives the point and the in-plane normal (both updated) when its edge does not hold the point.
    void RefineWallReference(const QVFace& wall, const QVCoEdge& coedge, const QVUnitVector& normal,
                             QVPosition& point, QVVector& across);
    // The sheet bounded by an inner boundary of a pocket's faces that is a hole in a planar face,
    // normal against the pocket axis; 1 when it has a face.
    int MakeSheetFromInnerBoundary(QVMcPocketFeature* pocket, const AQVList<int>& boundary, QVBody& sheet);

    // The sheet graph of the last completed sheet model (null before); it lives until the next
    // completion or the profiler's end.
    McPocketSheetGraph* GetSheetGraph() const { return m_sheetGraph.graph.get(); }
    // The last steps of a completed cluster. Outside reference-body mode a last pocket with nothing
    // to profile (no walls, no side faces, no wall-less or B mark, no concave edge in the outer
    // loop of a floor face) leaves the cluster; it is deleted when the cluster's steps end, or comes
    // back when the cluster is rolled back. Kind-4 pockets are passed over. In reference-body mode
    // the pockets with a sheet get their level sheets in cluster order; each one's step to the
    // next is the depth of the pocket before it, and the first cuts the reference body unless the
    // first cut is suppressed (the suppression ends at the last pocket).
    void FinishCluster(McPocketClusterInfo* info);
    // 1 when the pocket has walls, side faces, a wall-less or B mark, or a concave edge in the outer
    // loop of a floor face; a pocket without any of them is a bare floor, not a depression.
    static int HasSomethingToProfile(const QVMcPocketFeature* pocket);
    // 1 when the pocket gets no final profile (an island pocket).
    int SkipInFinalProfile(McPocketClusterInfo* info, QVMcPocketFeature* pocket);
    // A kind-1 pocket on several floor faces, one of them with a concave inner loop, whose sheet
    // has no next level gets a boundary sheet instead of a final profile: 1 then.
    int HandleConcaveInnerLoops(McPocketClusterInfo* info, QVMcPocketFeature* pocket);
    // The sheet bounded by the outer boundary of the bottom sheet's faces other than the one that
    // spans it, classified against the pocket's walls; 1 when that boundary exists.
    int MakeBoundarySheet(McPocketSheetModel* model, QVMcPocketFeature* pocket);
    // The walls behind the boundary sheet's edges (through the boundary face map of the bottom
    // sheet's edges), sorted by the side they face: the sheet laid at the pocket's position becomes
    // its body with its edges tied to the walls, the walls its ninth list, those facing inwards
    // (or among its first list) its first list and the others its third.
    void ClassifyBoundaryFaces(McPocketSheetModel* model, const QVTagList& edges, QVMcPocketFeature* pocket,
                               QVBody& sheet);
    // The pocket's level sheet: its sheet's faces, with the top-sheet faces around it and the sheets
    // of the cluster's pockets met there (those of its level merged into it), or else the lower
    // sheets around it, sewn into one body laid on the plane through the pocket's position. The
    // body becomes the pocket's and its kind 6. 1 when made; 0 when a piece is missing, nothing
    // lies around the sheet or the sewing fails (the pocket keeps its body).
    int MakeLevelSheet(QVMcPocketFeature* pocket, McPocketClusterInfo* info);
    // Appends the floor, wall and support faces of the merged pocket to the target's; the target
    // becomes wall-less when the merged pocket is.
    static void MergePocketFaceLists(QVMcPocketFeature* target, QVMcPocketFeature* merged);

    // ---- Final profile step ----------------------------------------------------------------------
    // Profiles the pocket of a sheet whose turn has come (Build the final profile sheet, derive its
    // islands, report QVMCPOCKET_FINAL_PROFILE_DONE), links it to the pocket of the next level and
    // lets the sheet graph absorb the sheet into that level. 1 when the sheet was absorbed and the
    // next level's pockets merged; 0 otherwise (also after a profile with no next level).
    int ComputeFinalProfile(QVMcPocketCluster* cluster, QVUtilSheetFeature* sheet, McPocketClusterInfo* info);
    // 1 when the sheet's next level is a pocket sheet, or when it has none (or only the top sheet)
    // and its pocket has support faces.
    int IsSheetReadyForFinalProfile(QVUtilSheetFeature* sheet, McPocketClusterInfo* info);
    // The support faces and the wall split of the sheet's pocket from the floor of the pocket of
    // the next level; 0 when there is no such pocket or no floor to meet.
    int LinkToNextPocket(McPocketClusterInfo* info, QVUtilSheetFeature* sheet);
    int FindNextPocket(McPocketClusterInfo* info, QVUtilSheetFeature* sheet, QVMcPocketFeature*& pocket,
                       QVMcPocketFeature*& next, QVUtilSheetFeature*& nextSheet);
    int CheckPocketPair(McPocketClusterInfo* info, QVMcPocketFeature* pocket, QVMcPocketFeature* next);
    int GetNextFloorFaces(QVMcPocketFeature* next, AQVList<int>& floors);
    // Keeps the next floors that touch the pocket's walls, floor or blends, unless the sheet is
    // queued, there is at most one floor or the next pocket has support faces; 0 when none is left.
    int FilterNextFloorFaces(McPocketSheetModel* model, QVMcPocketFeature* pocket, QVMcPocketFeature* next,
                             QVUtilSheetFeature* sheet, AQVList<int>& floors);
    void UpdateSupportFaces(QVMcPocketFeature* pocket, QVMcPocketFeature* next, AQVList<int>& floors, int queued);
    void RestoreSupportFaces(QVMcPocketFeature* pocket, const AQVList<int>& previous);
    // The walls whose convex outer edges reach a next floor become the first list, the others the
    // second.
    void SplitWallFaces(QVMcPocketFeature* pocket, const AQVList<int>& floors);
    // After the split: a wall that does not reach the next floor is a side face only when it rises
    // on as a wall of the next pocket (its first, second or seventh list); any other wall, one that
    // ends at a face of no pocket above, goes back to the first list, in the order the walls had
    // before the split (given with the side faces of then).
    void KeepOwnWalls(QVMcPocketFeature* pocket, QVMcPocketFeature* next, const AQVList<int>& walls,
                      const AQVList<int>& sides);
    // After an advance: the absorbing sheet is queued when the absorbed sheet's outer boundary
    // reaches its outer boundary, its pocket is marked, and the pockets of the other merged sheets
    // are merged into it and leave the cluster. 1 when the absorbed sheet left the sheet list.
    int MergeNextLevelPockets(McPocketClusterInfo* info, const AQVList<int>& boundary);
    // ---- Island pockets inside a final profile ----------------------------------------------------------
    // For every inner boundary of a kind-1 pocket's sheet that runs across its faces (not a hole
    // inside one face) and lies along its walls, the nearest kind-1 pockets of the cluster with a
    // smaller floor become its islands (kind 4, children of the pocket) when their floor lies above
    // the pocket's floor plane; 0 when the pocket is no kind-1 pocket with a sheet.
    int DeriveIslandPockets(QVMcPocketFeature* pocket, McPocketClusterInfo* info);
    // Links the islands the recognizers made (kind 4 from the start) to their enclosing pockets as
    // the derivation links the islands it makes: an island stands on the floor of a kind-1 pocket
    // of the cluster (its support face is that floor), along the same axis, and its floor lies above
    // that floor's plane; the island becomes the pocket's child and the pocket its parent.
    void LinkRecognizedIslands(QVMcPocketCluster* cluster);
    // The candidates of one inner boundary, detached from the sheet model (their sheets deleted).
    AQVList<QVMcPocketFeature*> CollectIslandPockets(QVMcPocketFeature* pocket, McPocketClusterInfo* info,
                                                     const AQVList<int>& boundary);
    // Candidates whose walls touch and whose floors lie on one surface are merged into one
    // pocket, which gets its profile from the boundary.
    void CombineIslandPockets(AQVList<QVMcPocketFeature*>& candidates, McPocketClusterInfo* info,
                              const AQVList<int>& boundary, QVMcPocketFeature* pocket);
    void BuildIslandProfile(QVMcPocketFeature* island, QVMcPocketFeature* pocket, const AQVList<int>& boundary);
    // 1 when an island of the pocket shares a floor face with the new one (the older keeps the
    // longer first list).
    int MergeWithExistingIsland(QVMcPocketFeature* pocket, QVMcPocketFeature* island);
    // 1 when a point inside the face lies strictly on the outward side of the planar face's plane.
    static int IsFaceAbovePlane(const QVFace& face, const QVFace& planar);
    // IsFaceAbovePlane for faces of the part body, with their interior points found once per
    // cluster: the islands are tied to their pockets pair by pair, and a floor's interior point,
    // costly on a face with many edges, is asked for once per pair.
    int IsFloorAbovePlane(const QVFace& face, const QVFace& planar);
    const QVPosition& FloorInteriorPoint(const QVFace& face);
    // The island's sheet cut to the enclosing pocket's profile: the sheet divided along the outlines
    // of the island's floors, the pieces on the floors imprinted on a copy of the pocket's profile,
    // and the hole they leave in its face made a sheet. 1 with that sheet in `out`; 0 (out null)
    // when the pocket has no profile, the sheet is null, there are no floors or no hole is left.
    int TrimIslandProfile(QVMcPocketFeature* pocket, const QVBody& sheet, const AQVList<int>& floors,
                          const QVUnitVector& normal, QVBody& out);
    // A sheet bounded by the edges, with the normal; null when none can be made.
    static QVBody MakeSheetFromEdgeList(const QVTagList& edges, const QVUnitVector& normal);
    // One new sheet per face with an outer loop: the face itself, or for a face with holes a sheet
    // inside its outer loop; their tags are appended to out (the caller deletes them).
    static void MakeFaceSheets(const AQVList<int>& faces, const QVUnitVector& normal, AQVList<int>& out);
    // With an inverted side only: the boundaries of the pocket's ninth face list that run over more
    // than one coedge, all convex and at one height along the pocket's axis, appended to out as new
    // boundaries (the caller deletes them).
    void CollectConvexBoundaries(QVMcPocketFeature* pocket, AQVList<QVBoundary*>& out) const;
    // 1 when the coedges' middles all lie at one distance (within QV_RESABS) from the plane through
    // the pocket's position normal to its axis; also for one coedge or none; 0 without a pocket.
    static int IsLoopAtConstantHeight(QVMcPocketFeature* pocket, const AQVList<int>& coedges);

    // ---- The run ---------------------------------------------------------------------------------------
    // Walks the clusters, then drops from them the pockets that fail the keep rules of the cluster
    // clean-up (also after a stopped walk); 1 when they were walked, 0 for a null or zero body tag
    // or a refusal at the start.
    int Run(int* body, AQVList<QVMcPocketCluster*>& clusters);
    // All steps for one cluster. 1 when the steps ran to their end or were stopped by the
    // application; 0 when a step threw and the cluster was put back as it was before.
    int ProfileCluster(QVMcPocketCluster* cluster);
    // The local profiles of one cluster and, for more than one pocket, its bottom sheet, sheets and
    // sheet model. The cluster info goes to the caller through `info` (made before the pockets are
    // visited) and is the caller's to delete. 1 on success or for a one-pocket cluster.
    int ProfileSingleCluster(int* body, QVMcPocketCluster* cluster, McPocketClusterInfo** info);

    // The number of clusters whose steps threw during the last Run.
    int GetFailedClusterCount() const { return m_failedClusters; }

    // A hook run inside each cluster's steps after every local profile (null: none). Test code
    // uses it to stand for a step that throws.
    using PocketHook = void (*)(QVMcPocketFeature* pocket);
    static void SetLocalProfileHook(PocketHook hook);

private:
    // Stores the sheet as the pocket's profile and registers it; 1 when the sheet was not null.
    int StoreProfileSheet(QVMcPocketFeature* pocket, QVBody& sheet, McPocketSheetModel* model);
    // The section of the reference body at the pocket: upper and lower parts as the kernel gives
    // them; 0 when there is no reference body or the section failed.
    int SectionAtPocket(QVMcPocketFeature* pocket, QVBody& reference, QVTagList& upper, QVTagList& lower);
    // The depth along the axis of the first upper part of a section, measured from its section face
    // (the face whose normal is the axis); stored as the pocket's depth when it could be measured.
    void MeasureUpperPartDepth(QVMcPocketFeature* pocket, const QVTagList& upper, const QVUnitVector& axis);
    // Keeps the first lower part as the new reference body and deletes the others and the old
    // reference body under the deletion rule; 1 when one was kept.
    int KeepLowerPart(const QVBody& reference, const QVTagList& lower, QVBody& kept);

    QVBody m_body;
    QVBox m_bodyBox;     // the box of m_body once measured
    int m_bodyBoxTag = 0; // the body it was measured for (0: not measured)
    double m_sheetOffsetFactor = 1.1;
    QVBody m_referenceBody;
    int m_firstCutSuppression = 0;
    McPocketRecognitionSettings m_settings;
    McPocketRecognitionContext m_context;
    int m_failedClusters = 0;
    AQVList<QVMcPocketFeature*> m_retired; // owned
    AQVList<int> m_madeReferences;         // the lower parts this profiler made
    // Interior points of part-body faces by face tag, dropped at the start of every cluster.
    std::unordered_map<int, QVPosition> m_floorPoints;
    // The answers of TakesPartInSheets while one cluster's sheets are built (m_takesPartOn). The
    // test only reads the pockets, their profile sheets and the part's faces, and neither the refusal
    // of a lone dropped sheet nor the imprints on the bottom sheet change any of them, so the answer
    // asked again for the same pocket and cluster is the one found first.
    std::unordered_map<const QVMcPocketFeature*, int> m_takesPart;
    bool m_takesPartOn = false;
    // The boxes of part-body faces by face tag, for the registration's on-face tests; kept for
    // m_partFaceBoxesBody (0: none kept) and dropped when a run starts or the body changes. The profiler makes,
    // moves and deletes sheets of its own but changes no face of the part (see GetBodyBox), so a
    // face of the part keeps its box; a face of any other body is measured at every call.
    std::unordered_map<int, QVBox> m_partFaceBoxes;
    int m_partFaceBoxesBody = 0;

    struct SheetGraphHolder {
        ~SheetGraphHolder();
        std::unique_ptr<McPocketSheetGraph> graph;
    } m_sheetGraph;
};

// Registers the profiler as the pocket pipeline's profiler stage.
void RegisterMcPocketProfilerStage();
