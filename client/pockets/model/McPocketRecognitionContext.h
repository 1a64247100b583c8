// The record that every pocket recognizer, profiler and parameterizer keeps for its queries: a
// copy of the run's settings, the convexity code table and a visited-face list, with the queries
// that look through chamfers and fillets (the coedge beyond a blend, the convexity of the sharp
// edge a blend replaced, the coedge across a face) and the shared routines of the pocket stages.
//
// The blend features that the queries hand out belong to the pocket face attributes; callers must
// not delete them.
#pragma once

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/QVBox.h"
#include "geometry/QVInterval.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"
#include "pockets/model/McPocketRecognitionSettings.h"
#include "pockets/model/McPocketRecords.h"

class CflFeature;
class CflFeatureData;
class QVMcPocketCluster;
class QVMcPocketFeature;
class QVProfileSegment;
class QVSketch;

// Coedge tag -> owned QVProfileSegment*, in the order of the coedges that built it.
typedef AQVOrderedMap<int, void*> McPocketBoundarySegments;

class McPocketRecognitionContext {
public:
    // Default settings, the usual convexity table, an empty visited-face list.
    McPocketRecognitionContext();

    // --- Blend-aware edge queries -----------------------------------------------------------
    // 1 when the edge at e is convex, directly or through a blend on the face across; r the coedge
    // beyond (the partner, or beyond the blend crossed), x the blend crossed or null.
    int ResolveBlendedEdge(const QVCoEdge& e, QVCoEdge& r, CflFeature*& x, int& n, int signOnly);
    // The concave twin; a sharp concave edge counts when its angle lies in the angle window
    // (or with acceptAnyAngle).
    int ResolveBlendedConcaveEdge(const QVCoEdge& e, QVCoEdge& r, CflFeature*& x, int& n, int acceptAnyAngle,
                                  int signOnly);
    // Concave without crossing any blend.
    int IsConcaveWallEdge(const QVCoEdge& e, QVCoEdge& r);
    // The first coedge beyond the blend across e, else e's partner.
    QVCoEdge GetCoEdgeAcrossBlend(const QVCoEdge& e, CflFeature*& x, int& n);
    // The coedges beyond the blend across e (tags added uniquely); x the blend crossed or null.
    void CollectCoEdgesAcrossBlend(const QVCoEdge& e, QVTagList& list, CflFeature*& x, int& n);
    // Crosses two successive fillets on one surface: 1 with r on the far side and x the second.
    int CrossAdjacentFilletPair(const QVCoEdge& e, CflFeature*& x, QVCoEdge& r, int& n);
    int ConfirmBlendCrossing(CflFeature* x, const QVCoEdge& across, const QVCoEdge& e, const QVFace& blend);
    int AcceptCrossedCoEdgePair(const QVCoEdge& a, const QVCoEdge& b);
    int AnyCoEdgeResolvesConcave(const QVTagList& coedges, int acceptAnyAngle, int signOnly);
    int AnyCoEdgeResolvesConvex(const QVTagList& coedges);
    int AllFaceCoEdgesResolveConvex(const QVFace& face, CflFeature*& x, int& n);
    void CollectConvexFaceCoEdges(const QVFace& face, QVTagList& list);
    // The coedge across e's face from e (r unchanged when there is none); with follow set the
    // search goes on across smooth and blended edges into the next face. A chain of faces ends
    // where a face repeats.
    void FindOppositeCoEdgeAcrossBlends(const QVCoEdge& e, QVCoEdge& r, int follow, int noShortcut,
                                        int nearest, int crossed);
    void FindOppositeCoEdgeOnFace(const QVCoEdge& e, QVCoEdge& r);
    // The coedge across e's face from e without following on: 0 when there is none (r unchanged),
    // else 1 with r the farthest of several, or the nearest with nearest 1.
    static int FindOppositeCoEdge(const QVCoEdge& e, int noShortcut, int nearest, QVCoEdge& r);

    // The blend feature of a face through the lookup with this context's settings.
    int GetFaceCflFeature(int face, CflFeature*& feature);
    // 1 when |angle| lies in the angle window of AngleTolerance.
    int IsInAngleWindow(double angle) const;
    // The convexity code of the coedge's edge (cached on the edge), with its angle.
    int GetCode(const QVCoEdge& coedge, double* angle = nullptr) const;

    // --- Face tests -------------------------------------------------------------------------
    QVUnitVector GetFaceNormalAtPosition(const QVFace& face, const QVPosition& position) const;
    QVUnitVector GetCachedPlaneNormal(const QVFace& face) const;
    int GetFacePlane(const QVFace& face, QVPosition& position, QVUnitVector& normal) const;
    // A planar face that sees out of its body along its normal unobstructed.
    int IsPlanarFaceUnobstructed(const QVFace& face) const;

    // --- Edge, face and box tests -----------------------------------------------------------
    int IsPositionOnCoEdgeEdges(const QVPosition& position, const AQVList<int>& coedges) const;
    int GetExtremePointsAlongDirection(const AQVList<int>& coedges, const QVUnitVector& direction,
                                       double& extent, QVPosition& low, QVPosition& high) const;
    int AreEdgesOnSameCurve(const QVCoEdge& a, const QVCoEdge& b) const;
    int HasSeveralAdjacentFacesInList(const QVFace& face, const AQVList<int>& faces) const;
    void CollectFaceLoopCoEdges(const QVFace& face, QVTagList& outer, QVTagList& inner) const;

    // --- Curvature and tangency at an edge ----------------------------------------------------
    double GetNormalCurvatureAcrossCoEdge(const QVCoEdge& coedge) const;
    int HaveSimilarCurvatureRadii(const QVCoEdge& coedge) const;
    int HaveSameCurvatureSign(const QVCoEdge& coedge) const;
    int IsBoxWithinCurvatureRadii(const QVBox& box, const QVFace& face, const QVCoEdge& coedge) const;
    int IsNearlyTangentAtCoEdge(const QVCoEdge& coedge) const;

    // --- Chamfers and fillets around a pocket -------------------------------------------------
    void CollectFloorEdgeBlends(McPocketRecord* record, const QVTagList& coedges, AQVList<CflFeature*>& out);
    int KeepFloorEdgeBlend(CflFeature* feature, const McPocketRecord* record) const;
    void CollectEndBlends(McPocketRecord* record, const AQVList<CflFeature*>& a, AQVList<CflFeature*>& out);
    int HasOnlyNonConvexSpringEdges(CflFeature* feature) const;
    void CollectBlendReferenceFaces(const McPocketRecord* record, const AQVList<CflFeature*>& a,
                                    const AQVList<CflFeature*>& b, AQVList<int>& out) const;
    void CollectBlendsAroundFaces(McPocketRecord* record, const AQVList<int>& faces,
                                  AQVList<CflFeature*>& inOut);
    void CollectVertexBlendsBeyond(CflFeatureData* data, const AQVList<int>& faces,
                                   AQVList<CflFeature*>& inOut);
    int IsNearlySmoothBlendEdge(const QVCoEdge& coedge);
    int IsAttributedBlendFace(const QVFace& face) const;

    // --- Pocket feature assembly --------------------------------------------------------------
    // Builds (or refills) the feature from the record and numbers it; the record's blends move to
    // the feature as clones. Always 1.
    int BuildPocketFeature(McPocketRecord& record, QVMcPocketFeature*& feature);
    int CollectPocketCflFeatures(McPocketRecord* record, const QVTagList& coedges);
    void OrientPocketWallPair(McPocketRecord& record, const QVTagList& coedges) const;
    int IsPocketExcluded(const McPocketRecord& record) const;
    // 1 when the record asks the run to stop making pocket features; no record does so yet.
    int StopTest(const McPocketRecord* record) const;
    // The builder of a boss grown from its top face; axisFromFaces6 picks the axis face.
    int MakePocketFeatureFromRecord(McPocketRecord* record, QVMcPocketFeature** feature, int axisFromFaces6);
    // Drops from every cluster, under this context's settings, the pockets that fail the keep rules
    // of the cluster clean-up (RemoveRejectedClusterPockets); clusters headed by a pocket of kind 7,
    // 8 or 9 stay as they are. The number of clusters.
    int ClusterCleanUp(AQVList<QVMcPocketCluster*>& clusters) const;

    // --- Boundary segments ----------------------------------------------------------------------
    void BuildBoundarySegments(const AQVList<int>& coedges, const QVPosition& planePoint,
                               const QVUnitVector& axis, McPocketBoundarySegments& segments,
                               int forceProjection) const;
    void AddCoEdgeSegment(const QVCoEdge& coedge, McPocketBoundarySegments& segments) const;
    void AddProjectedCoEdgeSegment(const QVCoEdge& coedge, const QVPosition& planePoint,
                                   const QVUnitVector& normal, McPocketBoundarySegments& segments) const;
    int AreEdgesNormalToDirection(const AQVList<int>& coedges, const QVVector& direction) const;
    int IsEdgeNormalToDirection(const QVEdge& edge, const QVVector& direction) const;
    void SampleEdgePositions(const QVEdge& edge, QVPosition* positions, int n) const;
    QVCurve ProjectCurveOnPlane(const QVCurve& curve, const double params[2], const QVPosition& planePoint,
                                const QVUnitVector& normal) const;
    QVCurve ProjectCurveOnPlaneOrLine(const QVCurve& curve, const double params[2],
                                      const QVPosition& planePoint, const QVUnitVector& normal,
                                      int curved) const;
    // Consumes the curve: a new curve running with the direction.
    QVCurve OrientCurve(QVCurve& curve, const QVUnitVector& direction) const;
    void FixPeriodicParams(const QVCurve& curve, double& start, double& mid, double& end) const;
    void BoundarySegmentsToSketch(const McPocketBoundarySegments& segments, QVSketch& sketch) const;
    void FreeBoundarySegments(McPocketBoundarySegments& segments) const;

    // --- Profile edge-face map --------------------------------------------------------------------
    void BuildEdgeFaceMap(QVMcPocketFeature* feature, const McPocketBoundarySegments& segments) const;
    void BuildPlanarEdgeFaceMap(QVMcPocketFeature* feature, const McPocketBoundarySegments& segments) const;
    void MatchSheetEdgesAlongNormal(const QVBody& sheet, const McPocketBoundarySegments& segments,
                                    AQVOrderedMap<int, int>& map) const;
    void MatchSheetEdgesToSegments(const QVBody& sheet, const McPocketBoundarySegments& segments,
                                   QVTagList& matched, AQVOrderedMap<int, int>& map) const;
    void MatchSheetEdgesToFaces(const QVBody& sheet, const McPocketBoundarySegments& segments,
                                QVTagList& matched, AQVOrderedMap<int, int>& map) const;
    int IsPositionOnSegment(const QVProfileSegment* segment, const QVPosition& position) const;
    int GetSegmentParamInterval(const QVProfileSegment* segment, QVInterval& interval) const;

    McPocketRecognitionSettings settings;
    McPocketConvexityCodes codes;
    QVTagList visitedFaces; // used by FindOppositeCoEdgeAcrossBlends only; empty between queries

private:
    void FollowOpposite(const QVCoEdge& e, QVCoEdge& r, int follow, int noShortcut, int nearest, int crossed);
};

// Resets a context to the state of a new one (default settings, the usual convexity table, an
// empty visited-face list) and returns it.
McPocketRecognitionContext* init_pocket_recognition_context(McPocketRecognitionContext* context);
// Empties the visited-face list and releases the settings' direction array.
void free_pocket_recognition_context(McPocketRecognitionContext* context);

// The seam routines of periodic boundary curves: the traversal from start through mid to end
// crosses the seam of a curve whose parameter interval is one period long.
void AdjustPeriodicParams(const QVCurve& curve, double& start, double& mid, double& end);
void ShiftStartAcrossSeam(double period, double& start, double& mid, double& end);
void ShiftEndAcrossSeam(double period, double& start, double& mid, double& end);

// The process-wide pocket numbering: every built pocket gets the counter's next value.
int GetPocketFeatureCounter();

// Preferred directions of the settings, normalized, under keys 1, 2, ...
AQVOrderedMap<int, QVUnitVector> GetPreferredDirectionMap(const McPocketRecognitionSettings& settings);

// Curvature radius of k: the default when |k| < QV_RESABS, else 1 / |k|.
double CurvatureRadius(double curvature, double fallback);
int IsAngleBelowLimit(double angle, double limit);
