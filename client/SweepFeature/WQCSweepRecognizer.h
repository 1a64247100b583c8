// The sweep recognizer: decides whether a set of faces of a solid is a swept cut or boss (a profile
// moved along a path, possibly with a taper) and, if so, builds one WQCSweepFeature from it.
//
// A recognizer lives for one request: a sweep entry (SweepEntries.h) constructs it on its stack
// from the caller's settings, runs one operation and destroys it. Every region, region list and
// edge list an operation makes is released before it returns; only a feature handed out survives,
// and the caller owns it.
//
// Comparisons "within QV_RESABS" are strict on both sides unless said otherwise.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVSurface.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"
#include "geometry/QVVector.h"

class QVBoundary;
class QVRegion;
class WQCSweepFeature;
class WQCSweepSketch;
class WQCSweepSectionResult;
class QVBox;
class SweepSectionRecord;
class QVEdgeRegion;
class QVProfileSegment;

// The settings of one recognition, copied whole by every entry.
class SweepRecognizerSettings {
public:
    SweepRecognizerSettings() = default;

    double GetTolerance() const { return tolerance; }
    void SetTolerance(double value) { tolerance = value; }
    // 1: a two-face request takes its faces for end faces with matching inner loops.
    int GetEndFaceCheck() const { return endFaceCheck; }
    void SetEndFaceCheck(int value) { endFaceCheck = value; }
    // 1: the region recognition builds the feature whatever the taper angle; 0: only untapered.
    int GetIgnoreTaperAngle() const { return ignoreTaperAngle; }
    void SetIgnoreTaperAngle(int value) { ignoreTaperAngle = value; }
    // 1: a face set with no boundary and more than one face goes to the closed face-set sweep.
    int GetClosedFaceSetCheck() const { return closedFaceSetCheck; }
    void SetClosedFaceSetCheck(int value) { closedFaceSetCheck = value; }

    // The linear tolerance handed to the sweep parameterizer.
    double tolerance = 0.01;
    int endFaceCheck = 0;
    int ignoreTaperAngle = 1;
    int closedFaceSetCheck = 0;
};

// Stores the tolerance of a settings record, the word its callers pass on to the parameterizer.
void StoreTolerance(SweepRecognizerSettings& settings, double tolerance);
// Stores the switch that follows the tolerance: the end-face check.
void SetOptionFlag(SweepRecognizerSettings& settings, int flag);

class WQCSweepRecognizer {
public:
    // Copies the settings (the defaults for null). The wall taper every segment must show starts at
    // 0; with the taper left to the analysis (the default) the region recognition takes it from the
    // first segment, so that all segments share one taper.
    explicit WQCSweepRecognizer(const SweepRecognizerSettings* settings);
    ~WQCSweepRecognizer();
    WQCSweepRecognizer(const WQCSweepRecognizer&) = delete;
    WQCSweepRecognizer& operator=(const WQCSweepRecognizer&) = delete;

    SweepRecognizerSettings& GetSettings() { return settings; }
    // The recognizer's own settings record, read or changed in place.
    SweepRecognizerSettings& GetOptions() { return settings; }
    double GetTolerance() const { return settings.tolerance; }
    // The end-face check (1: a two-face request takes its faces for end faces with matching inner
    // loops, and the section path takes the road of the inner loops).
    int GetInnerLoops() const { return settings.endFaceCheck; }
    void SetOptionFlag(int flag) { ::SetOptionFlag(settings, flag); }
    // The taper switch and the closed face-set switch.
    int GetThirdOption() const { return settings.ignoreTaperAngle; }
    int GetFourthOption() const { return settings.closedFaceSetCheck; }
    double GetTaperAngle() const { return taperAngle; }
    // The wall taper (radians) that every swept segment must show.
    void SetTaperAngle(double angle) { taperAngle = angle; }
    const AQVList<int>& GetEndFaces() const { return endFaces; }
    const AQVList<int>& GetShellFaces() const { return shellFaces; }

    // ---- Main entry: end faces, section path, then the region recognition.
    int RecognizeFromFaces(const AQVList<int>& faces, WQCSweepFeature** out);

    // ---- Region recognition.
    // Cuts the faces into swept segments, checks them and builds the feature. 1 with a new
    // feature (the caller's), else 0 with a null output.
    int RecognizeRegions(const AQVList<int>& faces, WQCSweepFeature** out);
    // The same from the faces of the set that border the picked face `*entity`.
    int RecognizeWithEntity(const AQVList<int>& faces, const int* entity, WQCSweepFeature** out);
    // The normal of the plane through the start, the middle and a third point of the co-edge's
    // face surface; 1, or 0 for a null co-edge.
    int CoEdgePlaneNormal(const QVCoEdge& coedge, QVUnitVector& normal);

    // ---- Face-pair requests.
    // Exactly two end faces: the faces between them.
    int RecognizeFacePair(const AQVList<int>& faces, WQCSweepFeature** out);
    // The faces across the first edge of each boundary of the set are the end faces.
    int RecognizeFromBoundaryEndFaces(const AQVList<int>& faces, WQCSweepFeature** out);
    // Grows the faces between the two end faces from a neighbour of the first one and recognizes
    // them; neighbours are tried in turn.
    int RecognizeBetweenEndFaces(const AQVList<int>& faces, WQCSweepFeature** out);
    // 1 when the first face of the list is planar and its interior point lies in the plane of the
    // first face of the pair, or in the parallel plane through the second's interior point.
    int IsFaceInPairPlane(const AQVList<int>& faces, const AQVList<int>& pair);
    // The pair ordered by the area of a short sweep of each face's outer loop, smaller first.
    int OrderFacePairBySweptArea(const AQVList<int>& pair, AQVList<int>& out);

    // ---- Swept face-set queries.
    // 1 when the faces pass as one swept segment; the guide edge, direction and taper (each
    // optional) as the sweep parameterizer finds them.
    int AnalyseSweptFaces(const AQVList<int>& faces, QVEdge* guide, QVUnitVector* direction, double* taper);
    // The section of the faces by the plane through the point with the normal, as a new sheet body
    // (the caller's). 1 when made.
    int GetProfileBody(const AQVList<int>& faces, const QVPosition& point, const QVVector& normal, QVBody& body);

    // ---- Segment regions (the regions are appended to the caller's list, which owns them).
    int SplitFacesByRings(const AQVList<int>& faces, AQVList<QVRegion*>& regions);
    int SplitSingleBoundaryFaces(const AQVList<int>& faces, AQVList<QVRegion*>& regions);
    // 0 after a failure, with the list emptied and all its regions released.
    int GrowSegmentRegions(const AQVList<int>& seed, const AQVList<int>& faces, AQVList<QVRegion*>& regions);
    QVTagList GetFacesBorderingFace(const AQVList<int>& faces, int face);
    // Appends the regions in adjacency order to `chained` (borrowed pointers); 1 when all were.
    int ChainRegions(AQVList<QVRegion*> regions, AQVList<QVRegion*>& chained);

    // ---- Edge-path sweep.
    int GetPathEdges(AQVList<int>& path, AQVList<QVRegion*>& regions);
    // Puts the regions in path order. On failure the list holds the unmatched regions only and
    // the matched ones are appended to `dropped` (when given) so that the caller can release them.
    int OrderRegionsByPath(const AQVList<int>& path, AQVList<QVRegion*>& regions,
                           AQVList<QVRegion*>* dropped = nullptr);
    int BuildEdgePathSweep(const AQVList<int>& path, AQVList<QVRegion*>& regions, WQCSweepFeature** out);

    // ---- Isoparametric-path sweep.
    int BuildIsoPathSweep(AQVList<QVRegion*>& regions, WQCSweepFeature** out);
    int FindStartCoEdge(AQVList<QVRegion*>& regions, QVPosition& start, QVCoEdge& coedge);
    int FindEndCoEdge(AQVList<QVRegion*>& regions, QVPosition& end, QVCoEdge& coedge);
    void MakeIsoPathCurve(const QVPosition& point, const QVSurface& surface, int direction, QVCurve& curve);
    int GetSegmentEnds(const QVCurve& path, const QVPosition& start, QVRegion* region, QVPosition& segmentStart,
                       QVPosition& segmentEnd);
    void OrientPathCurve(const QVCurve& path, const QVPosition& start, QVRegion* region, QVCurve& oriented);
    int FindBoundaryCoEdgeAt(QVBoundary* boundary, const QVPosition& point, QVCoEdge& coedge);

    // ---- Face-set tests, sweep kinds, tangent neighbours and layer regions.
    int IsClosedRingFaceSet(const AQVList<int>& faces);
    int FindProfileClosingFace(const AQVList<int>& faces, AQVList<int>& out);
    int FindFacePathBetween(int start, int target, QVTagList& frontier, QVTagList& previous, AQVList<int>& visited);
    int HasUnconnectedFaces(int face);
    int HasCoEdgePairOnOneSurface(const QVFace& face, QVEdge* edge);
    void ClassifySweepKind(WQCSweepFeature* feature);
    void SetSketchCurveCode(WQCSweepSketch* sketch, const QVFace& face);
    int IsTangentToFaceSet(int face, AQVList<int> faces);
    QVFace FindTangentNeighbourFace(AQVList<int> faces, const QVPosition& point, int ignoredEdge);
    int SplitByOpposedFaces(const AQVList<int>& faces, AQVList<QVRegion*>& regions);
    int ChainPathEdgesAcrossRegions(AQVList<int>& edges, AQVList<QVRegion*>& regions);
    int GetSingleFaceProfileBody(const QVFace& face, const QVPosition& point, const QVVector& normal, QVBody& body);
    int RecognizeClosedFaceSetSweep(const AQVList<int>& faces, WQCSweepFeature** out);
    int HaveMatchingInnerLoops(const AQVList<int>& faces);
    int RecognizeCapSweepWithHoles(const AQVList<int>& faces, WQCSweepFeature** out);

    // ---- End-face sweep entry and loop-band sweeps.
    // 1 with a feature (the caller's); 0 with a null output.
    int RecognizeEndFaceSweep(const AQVList<int>& faces, WQCSweepFeature** out);
    // The features found are appended to the caller's list; 1 when both faces have an outer loop.
    int RecognizeSweepsBetweenTwoFaces(const AQVList<int>& faces, AQVList<WQCSweepFeature*>& features);
    void RecognizeInnerLoopSweeps(const QVTagList& loops, int target, AQVList<WQCSweepFeature*>& features);
    // Walks the band of each co-edge of the loop toward the target into one list; 0 at the first
    // failed walk.
    int CollectLoopBandFaces(const QVLoop& loop, int target, AQVList<int>& band);
    int RecognizeOuterLoopSweeps(const QVLoop& loop, int target, AQVList<WQCSweepFeature*>& features);
    void RecognizeSingleCoEdgeSweeps(const QVLoop& loop, int target, AQVList<WQCSweepFeature*>& features);
    // The first co-edge of the loop both of whose junctions are convex; null when none is.
    QVCoEdge FindRunStartCoEdge(const QVLoop& loop);
    int RecognizeCoEdgeRunSweep(const QVTagList& run, int target, WQCSweepFeature** out);
    // 1 when the walk across faces from the co-edge reached the target (or went 20 faces); the
    // faces crossed are appended to the band.
    int WalkBandFromCoEdge(const QVCoEdge& coedge, int target, AQVList<int>& band);
    int TouchesUsedFaces(const AQVList<int>& faces);
    // 1 when the region of the faces has two boundaries, each with one face across its fins.
    int HasTwoSingleNeighbourBoundaries(const AQVList<int>& faces);

    // ---- Layer regions from an end-face pair (steps of SplitByOpposedFaces).
    // The faces across the fins of the boundary, each once.
    void CollectBoundaryNeighbourFaces(QVBoundary* boundary, AQVList<int>& out);
    void PickEndFacePair(const AQVList<int>& neighbours, const AQVList<int>& faces, AQVList<int>& ends);
    void CollectFacesWithTwoOutsideNeighbours(const AQVList<int>& faces, AQVList<int>& out);
    // The first candidate that shares an edge with both end faces; 0 unless there are two.
    int FindFaceTouchingPair(const AQVList<int>& candidates, const AQVList<int>& ends);
    // Appends one region per layer to `regions` (the caller's), from the start face on; 1.
    int GrowLayerRegions(int start, const AQVList<int>& faces, int bridge, AQVList<QVRegion*>& regions);
    void CollectNextLayer(const AQVList<int>& layer, AQVList<int>& work, AQVList<int>& next);

    // ---- Profile body of a single swept face.
    // 1 with the two neighbours of the face's outer loops that lie on one surface.
    int CollectSameSurfaceNeighbourPair(const QVFace& face, AQVList<int>& out);
    // The co-edges bounding the face across an edge through the point (set only when there is one);
    // 1 when the face has a same-surface neighbour pair.
    int FindProfileCoEdges(const QVFace& face, const QVPosition& point, QVCoEdge& first, QVCoEdge& second);

    // ---- Cap sweep with holes.
    // The side faces of a loop of the start cap (caps: start cap, end cap); 1 when any was found.
    int CollectLoopSideFaces(const AQVList<int>& caps, const QVLoop& loop, AQVList<int>& out);
    // 1 when every sketch of the shorter list has its own constant-offset partner in the longer.
    int MatchOffsetSketches(const AQVList<WQCSweepSketch*>& first, const AQVList<WQCSweepSketch*>& second,
                            double tolerance);
    // The plane of a body of one planar face (its outward normal); nothing written otherwise.
    void GetSingleFacePlane(const QVBody& body, QVVector& normal, QVPosition& point);
    void DeleteSweepFeature(WQCSweepFeature* feature);

    // ---- Closed face-set sweep by sectioning.
    // 1 with the section face of the body by the plane (a face of a new sheet body, the caller's);
    // mode 0 a one-loop face with a parallel one-loop partner, mode 1 a two-loop face.
    int FindSectionFace(const QVPosition& point, const QVVector& normal, const QVBody& body, QVFace& face, int mode);
    // 1 with the path section face along the u (mode 0) or v (mode 1) line of the curved face.
    int FindPathSectionFace(const QVFace& curved, const QVFace& profile, const QVBody& body, int mode,
                            QVFace& pathFace);
    // The straight-line case of the above: the plane through the line and a line of the face next
    // to the curved face that the profile does not touch.
    int SectionAlongNeighbour(const QVFace& curved, const QVFace& profile, const QVBody& body, const QVCurve& iso,
                              const QVUnitVector& straight, const QVPosition& point,
                              const QVUnitVector& profileNormal, QVFace& pathFace);

    // ---- Section-based recognition of a swept cut from picked faces (WQCSweepSectionResult.h).
    // 1 with a new record (the caller's) written through `out`, else 0 with nothing written. A run
    // leaves no body of its own in the session but those the record owns.
    int RecognizeSweepFromSideFaces(const AQVList<int>& sideFaces, WQCSweepSectionResult** out);
    int RecognizeSweepFromEndFaces(const AQVList<int>& endFaceList, WQCSweepSectionResult** out);
    int RecognizeSectionSweep(const QVBody& body, const AQVList<int>& sideFaces, const AQVList<int>& endFaceList,
                              WQCSweepSectionResult** out);
    // End faces of picked side faces.
    int FindSweepEndFaces(const AQVList<int>& sideFaces, const QVBody& body, AQVList<int>& out);
    QVTagList OrderEdgeChain(const QVTagList& coedges);
    int IsConnectedEdgeChain(const QVTagList& coedges);
    // Side faces between two end faces.
    int FindSweepSideFaces(const AQVList<int>& endFaceList, QVBody body, AQVList<int>& out);
    QVTagList SideFacesFromInnerLoops(const QVTagList& loops, int otherEnd);
    QVTagList SideFacesFromOuterLoop(const QVTagList& loops, int otherEnd);
    QVTagList SideFacesByConcaveEdges(int first, int second, const QVTagList& allFaces);
    QVTagList WalkFacesToEndFace(const QVCoEdge& start, int farEnd);
    QVTagList WalkConcaveFaces(const QVCoEdge& coedge, int ownEnd, int otherEnd);
    int ClassifyLoopJunction(const QVCoEdge& x, const QVCoEdge& y);
    // Removal volume, path plane and section.
    int MeetsWithoutConvexEdge(const AQVList<int>& faces, int endFace);
    // A new body (the caller's), the null body on failure with nothing left in the session.
    QVBody MakeRemovalVolume(const QVBody& body, const AQVList<int>& faces);
    QVTagList MapFacesToCopy(const AQVList<int>& faces, const QVTagList& copyFaces);
    QVUnitVector PathPlaneNormalFromRails(int first, int second, const AQVList<int>& faces, const QVBody& body);
    QVTagList TraceRailEdges(int startEdge, const QVTagList& pool, int farEnd);
    QVUnitVector PathPlaneNormalFromEndLoops(int first, int second, const AQVList<int>& faces, const QVBox& box);
    // The pieces of the section other than `piece` are deleted; on 0 `piece` too is deleted and
    // given back null.
    int SectionRemovalVolume(int first, int second, const QVBody& volume, const QVUnitVector& normal,
                             QVFace& sectionFace, QVBody& piece, QVTagList& endPlaneFaces);
    // Rails, path and profile cap.
    void CollectSectionRail(const QVCoEdge& start, int e, int f, int sectionFace, QVTagList& rail);
    int RailCurveKindsMatch(const QVTagList& railI, const QVTagList& railJ);
    double SumCoEdgeLengths(const QVTagList& coedges);
    int IsSmoothRail(const QVTagList& rail);
    QVTagList ChooseSweepPath(const QVTagList& railI, const QVTagList& railJ, const AQVList<int>& endFaceList);
    int AreRailsAligned(const QVTagList& railI, const QVTagList& railJ, int e, int f, int cap);
    QVFace FindProfileCap(const QVBody& volume, const QVBody& body, int first, int second);
    int AreCapsAlike(int h, int o);
    QVPosition GetFaceSamplePoint(int face);
    int IsPointOnFaceEdge(int face, const QVPosition& position);
    void FindClosestLoopEdge(const QVPosition& position, int face, QVEdge& edge);
    int AreEdgeListsParallel(const QVTagList& a, const QVTagList& b);
    // ---- Section path: the entries, end faces, sections and rails, kind tests, path and feature.
    // Faces 0 and 1 of the list are the end faces; the side faces are found from them.
    int RecognizeFromEndFaces(const AQVList<int>& faces, WQCSweepFeature** out);
    // With the end-face check off, the planar-ends path (mode 2); else the sections, the kind and
    // the inner passages. 1 with the feature written (which may be null on the second road).
    int RecognizeBySections(const AQVList<int>& sideFaces, const AQVList<int>& endFaces, WQCSweepFeature** out);
    // Both end faces planar; mode 2 (the face set must have two boundaries) or 3. 1 with a feature.
    int RecognizeWithPlanarEnds(const AQVList<int>& sideFaces, const AQVList<int>& endFaces, int mode,
                                WQCSweepFeature** out);
    // The end faces of a side-face set from its boundaries; the count found.
    int FindEndFaces(const AQVList<int>& sideFaces, AQVList<int>& endFaces);
    // The planar faces of the list without the first group of planar faces on one surface.
    int GetDistinctPlanarFaces(const AQVList<int>& faces, AQVList<int>& result);
    int CollectSameSurfaceFaces(int face, const AQVList<int>& faces, AQVList<int>& out);
    // 0 when the first face of the list sharing an edge with the face meets it along a convex edge.
    int IsNotConvexlyAttached(int face, const AQVList<int>& faces);
    // The first pair of faces of the list that share no edge.
    void FindUnattachedPair(const AQVList<int>& faces, AQVList<int>& out);

    int BuildSections(const AQVList<int>& sideFaces, const AQVList<int>& endFaces, SweepSectionRecord& record);
    void OrderRegions(const AQVList<QVRegion*>& regions, int startFace, AQVList<QVRegion*>& out);
    QVRegion* FindStartRegion(const AQVList<QVRegion*>& regions, int face);
    int AreRegionsAdjacent(QVRegion* a, QVRegion* b);
    int CollectFaceRailEdges(int face, const AQVList<int>& sideFaces, const AQVList<int>& endFaces,
                             AQVList<int>& out);
    int CollectRegionRailEdges(QVRegion* region, AQVList<int>& out);
    int AddOppositeRailEdges(int edge, AQVList<int>& out);
    void AlignRingEdges(AQVList<AQVList<int>*>& lists);
    void AlignEdgeList(const AQVList<int>& previous, AQVList<int>& current);
    int BuildRails(AQVList<AQVList<int>*> lists, AQVList<QVEdgeRegion*>& rails);
    int ReverseRails(AQVList<QVEdgeRegion*>& rails);

    // Sweep kind: straight (kind 1) or along a path (kind 0); fixes the start and end faces and
    // the path of the record. The swap flag makes the second end face the start.
    int ClassifySweep(SweepSectionRecord& record);
    int TestStraightSweep(SweepSectionRecord& record, int swap);
    int TestPathSweep(SweepSectionRecord& record, int swap);
    int TestStraightClosedSections(SweepSectionRecord& record, const QVVector& direction);
    int TestStraightClosedSection(QVRegion* region, const QVVector& direction, double& length);
    // The one face of the region and the straight section planes across it; 0 for a region of
    // another face count or a face without extreme points along the direction.
    int MakeStraightClosedSectionPlanes(QVRegion* region, const QVVector& direction, int& face, QVTagList& planes);
    // TestStraightClosedSection with the length of the first section already measured when
    // `first` is set.
    int TestStraightClosedSectionFrom(QVRegion* region, const QVVector& direction, double& length,
                                      const double* first);
    int TestStraightRingWidths(const QVVector& direction, int railEdge, const AQVList<int>& ring,
                               AQVList<double*>& gaps);
    int TestPathClosedSections(SweepSectionRecord& record, int startFace, const QVVector& direction,
                               AQVList<QVProfileSegment*>& path);
    int TestPathClosedSection(QVRegion* region, const QVVector& axis, double angle, QVProfileSegment* segment,
                              double& length);
    int TestPathRings(const AQVList<AQVList<int>*>& rings, AQVList<QVProfileSegment*> path,
                      const QVVector& direction);
    int TestPathRingWidths(const AQVList<int>& ring, const QVVector& axis, double angle, QVProfileSegment* segment,
                           AQVList<double*>& gaps);
    int MakeStraightSectionPlanes(const QVVector& direction, const QVPosition& from, const QVPosition& to,
                                  QVTagList& planes);
    int MakePathSectionPlanes(QVProfileSegment* segment, const QVVector& axis, double angle, QVTagList& planes);
    int MeasureEdgeGap(int first, int second, const QVTagList& planes, double& value, double& margin);
    int IntersectPlaneWithEdge(const QVSurface& plane, int edge, QVPosition& point);
    int MeasureClosedSection(int face, const QVSurface& plane, double& length);

    // Path segments: through the faces of one-face rings, or along a rail.
    int BuildPathThroughFaces(const AQVList<int>& faces, int startFace, AQVList<QVProfileSegment*>& segments);
    QVProfileSegment* MakeFacePathSegment(int previous, int face, const QVPosition& start, QVPosition& end);
    int PickCrossIsoCurve(int face, const QVCoEdge& boundary, const QVPosition& point, QVCurve& out);
    int BuildPathAlongRail(const AQVList<int>& edges, int startFace, AQVList<QVProfileSegment*>& segments);

    // Feature assembly: a new feature (the caller's) or null.
    WQCSweepFeature* MakeSweepFeature(SweepSectionRecord& record);
    int MakeSketches(AQVList<QVProfileSegment*> segments, AQVList<WQCSweepSketch*>& sketches);
    int MakeEndProfiles(SweepSectionRecord& record, QVBody& startBody, QVBody& endBody);
    void MakeEndFaceProfile(QVBody& body, int endFace, const AQVList<int>& sideFaces, int passages);
    void MakeRegionEndProfile(QVBody& body, int endFace, const AQVList<int>& regionFaces, const QVPosition& at);
    int GetPathPlaneNormal(const AQVList<QVProfileSegment*>& segments, QVUnitVector& normal);
    int GetCurvePlaneNormal(const QVCurve& curve, QVUnitVector& normal);
    int CoversWholeBody(SweepSectionRecord& record);

    // Inner passages: the holes of the start face joined to those of the end face.
    int AddInnerPassages(SweepSectionRecord& record);
    int GetConvexInnerLoops(int face, QVTagList& loops);
    int IsConvexLoop(int loop);
    // Walks from every co-edge of the loop across faces toward the other end face.
    int CollectPassageFaces(int loop, int otherEnd, AQVList<int>& out);
    int HasOneBoundary(const AQVList<int>& faces);

private:
    // The section path (mode 3) over a band between the faces `first` and `target`; a band that
    // gives a feature serves no other, and the feature (the caller's) is marked as a band's. Null
    // when none was made.
    WQCSweepFeature* TakeBandSweep(const AQVList<int>& band, int first, int target);
    // The cap-face fallback of the isoparametric build: 1 with `body` the sheet of the cap (or
    // null when no face of the region shares a loop with it), 0 when the build must stop.
    int CapProfileBody(const QVFace& cap, QVRegion* region, QVBody& body);
    // Fills the feature's sheets, remainder kind and path from the regions and the builder's
    // results; the feature takes over the sketches.
    void CompleteFeature(WQCSweepFeature* feature, AQVList<QVRegion*>& regions, const QVBody& startBody,
                         const QVBody& endBody, AQVList<WQCSweepSketch*>& sketches, const QVPosition& start,
                         const QVPosition& end, const QVVector& normal);

    SweepRecognizerSettings settings;
    double taperAngle = 0.0;
    AQVList<int> endFaces;
    AQVList<int> shellFaces;
    AQVList<int> usedFaces;
};

// The normal of the plane through the start, the middle and the quarter point of the curve's
// interval; 0 when the three points are collinear or the curve cannot be read.
int GetCurveChordNormal(const QVCurve& curve, QVUnitVector& normal);
// The direction of a straight curve: a line's own, or the chord of a curve whose one-edge wire
// body has a straight edge. 0 for circles, ellipses and other curves.
int GetCurveLineDirection(const QVCurve& curve, QVUnitVector& direction);
