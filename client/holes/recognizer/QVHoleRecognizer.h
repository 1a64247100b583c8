// The hole recognizer: turns the cylindrical, conical, toroidal and spherical faces of a body (or
// free-form faces that simplify to such surfaces) into hole segments, one QVHoleFeature per
// segment, and records why a face that cannot form a hole was refused.
//
// The recognizer works in a sense: depressions (holes) or protrusions (bosses). In protrusion
// sense face normals are reversed and the edge-convexity role table swapped, so that the same
// tests serve both. Each seed face gets a fresh QVHoleCandidate work record; the main pass
// classifies the face, finds the two ends and the axis, tests the volume it bounds, applies the
// option switches, completes the ends and extents and makes the feature.
//
// During a run every examined face carries a QVHoleFaceAttribute with its class, so that a face
// met again is not classified twice; RecognizeBody and RecognizeFacesWithNeighbours remove these
// attributes from the whole body when they end. A run must not overlap another run on the same
// body. Nothing here is thread-safe; some steps keep no state beyond the recognizer object.
#pragma once

#include "MIL/para/MDL/QVCodeCategory.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVSurface.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "holes/HoleRecognizerOptions.h"
#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"
#include "profiles/QVFin.h"

#include <vector>

class QVRegion;

// The class of a face as the hole recognizer sees it.
enum HoleFaceClass : int {
    HFC_NONE = 0,
    HFC_CYLINDRICAL = 3,
    HFC_CYLINDRICAL_APPROX = 4,
    HFC_TOROIDAL = 5,
    HFC_TOROIDAL_APPROX = 6,
    HFC_SPHERICAL = 7,
    HFC_SPHERICAL_APPROX = 8,
    HFC_REVOLVED_APPROX = 9
};

// What the faces of a candidate bound around the axis.
enum HoleVolumeType : int { HVT_UNKNOWN = 0, HVT_DEPRESSION = 1, HVT_PROTRUSION = 2, HVT_MIXED = 3 };

// A full turn as the wrap angle of a full hole, and the clamp of merged wrap angles.
constexpr double HOLE_FULL_TURN = 6.2831853071796;
constexpr double HOLE_FULL_TURN_CLAMP = 6.28318530717958;

// Indices of the hole events that the recognizer sends (WHL event category).
enum HoleRecognizerEvent : int {
    HOLE_EVENT_FACE_PROCESSED = 0,
    HOLE_EVENT_POST_FEATURE_RECOG = 1,
    HOLE_EVENT_CHAINS_TO_PROCESS = 7,
    HOLE_EVENT_POST_SUPPRESS = 15
};

// Indices of the diagnosis entries (WHL diagnosis category).
enum HoleDiagnosisCode : int {
    WHL_DIAG_PLANE_FACE = 0,
    WHL_DIAG_HOLE_DIAMETER_IS_MORE = 1,
    WHL_DIAG_PROTRUSION_IN_HOLE = 2,
    WHL_DIAG_PARTIAL_HOLE_INTERACTION = 3,
    WHL_DIAG_SPLINE_FACE = 4,
    WHL_DIAG_SPHERICAL_HOLE = 5,
    WHL_DIAG_PARTIAL_HOLE = 6,
    WHL_DIAG_MIXED_VOLUME_HOLE = 7,
    WHL_DIAG_VOLUME_TYPE_UNKOWN = 8
};

// The work record of one seed face; it owns partialBoundary and the boundaries of
// regionBoundaries (not those of boundaries, which belong to the region they came from).
class QVHoleCandidate {
public:
    QVHoleCandidate() = default;
    QVHoleCandidate(const QVHoleCandidate&) = delete;
    QVHoleCandidate& operator=(const QVHoleCandidate&) = delete;
    ~QVHoleCandidate();

    AQVList<int> faces;
    AQVList<int> end1CoEdges, end2CoEdges;
    AQVList<int> end1BottomFaces, end2BottomFaces;
    AQVList<int> end1Faces, end2Faces;
    // Toroidal blends crossed between the hole's face and a bottom face of each end (a fillet
    // ring at a floor); the extents step makes them bottom faces of their end.
    AQVList<int> end1BottomBlends, end2BottomBlends;
    QVPosition end1AxisPoint, end2AxisPoint;
    QVPosition end1Extreme, end1Other, end2Extreme, end2Other;
    QVUnitVector axis;  // after the extents step: from end 2 towards end 1
    QVPosition axisPoint;
    double radius = 0.0;
    double halfAngle = 0.0;  // for a torus: its minor radius
    int end1Kind = 0, end2Kind = 0;
    int volumeType = HVT_UNKNOWN;
    int faceClass = HFC_NONE;
    int isPartialCandidate = 0;
    int isPartial = 0;
    double wrapAngle = 0.0;
    AQVList<QVFin*>* partialBoundary = nullptr;  // owned
    int hasProtrusion = 0;
    AQVList<QVBoundary*> boundaries;  // not owned
    AQVList<int> bottomFacesBeyondRim;
    AQVList<int> bottomCoEdges;
    int interactsWithOther = 0;
    int axisTouched = 0;
    QVPosition axisTouchPoint;
    int end1BottomFace = 0, end2BottomFace = 0;
    double end1Radius = 0.0, end2Radius = 0.0;
    AQVList<QVBoundary*> regionBoundaries;  // owned

    // Replaces partialBoundary by a new fin loop over the co-edges.
    void SetPartialBoundary(const AQVList<int>& coedges);
};

// How far a run on given faces grows into neighbouring faces: mode 0 the given faces only, 1 also
// coaxial neighbours, 2 neighbouring holes that touch the growing group.
struct HoleGrowthSettings {
    int mode = 1;
    int addAdjacentFaces = 0;
};

class QVHoleRecognizer {
public:
    explicit QVHoleRecognizer(const HoleRecognizerOptions& options);
    QVHoleRecognizer();
    QVHoleRecognizer(const QVHoleRecognizer&) = delete;
    QVHoleRecognizer& operator=(const QVHoleRecognizer&) = delete;
    ~QVHoleRecognizer();

    // Stores the sense (1 depressions, 0 protrusions; always 1 while global mode switch 3 reads 0)
    // and the convexity role codes that follow it.
    void SetSense(int sense);
    // Re-initialises from another option record; the diagnosis maps and face attributes of an
    // earlier run stay.
    void SetOptions(const HoleRecognizerOptions& options);
    // Answers the pointer it is given, unchanged.
    void* PassThrough(void* pointer) const { return pointer; }

    int GetSense() const { return sense; }
    const int* GetConvexityCodes() const { return convexityCodes; }
    const QVUnitVector& GetDirection() const { return direction; }
    const HoleRecognizerOptions& GetOptions() const { return options; }
    AQVOrderedMap<int, QVCodeEntry>& GetDiagnoses() { return diagnoses; }
    AQVOrderedMap<AQVList<int>*, QVCodeEntry>& GetDiagnosisGroups() { return diagnosisGroups; }
    // Deletes the face lists of the diagnosis groups, for a caller that reads none of them.
    void ReleaseDiagnosisGroups();

    // ---- Runs ----
    int RecognizeBody(int body, AQVList<QVHoleFeature*>& features);
    // The main pass over the faces (the list is taken over and emptied).
    int RecognizeFaces(AQVList<int>& faces, AQVList<QVHoleFeature*>& features);
    int RecognizeFacesWithNeighbours(AQVList<int>& faces, AQVList<QVHoleFeature*>& features,
                                     HoleGrowthSettings& settings);

    // ---- Face geometry ----
    int ClassifyHoleFace(const QVFace& face, int& faceClass);
    int GetHoleFaceGeometry(const QVFace& face, int faceClass, double& radius, double& halfAngle, QVUnitVector& axis,
                            QVPosition& axisPoint);
    int GetRadialSide(const QVPosition& point, const QVVector& normal, const QVPosition& axisPoint,
                      const QVUnitVector& axis, int fine) const;
    QVUnitVector GetFaceNormal(const QVFace& face, const QVPosition& point) const;
    void GetFaceSamplePoint(const QVFace& face, QVPosition& point, QVUnitVector& normal) const;
    int IsPointOnAxis(const QVPosition& point, const QVPosition& axisPoint, const QVUnitVector& axis) const;
    int CollectSplitFaces(const QVFace& face, AQVList<int>& faces, AQVList<int>& excluded);
    int AreSplitFacesOfOneSurface(const QVFace& a, const QVFace& b);
    int SelectFullBoundaries(AQVList<QVBoundary*>& boundaries, AQVList<QVBoundary*>& full, QVHoleCandidate& candidate);
    double GetBoundaryWrapAngle(const AQVList<QVFin*>* boundary, QVHoleCandidate& candidate);
    double GetEdgesWrapAngle(QVHoleFeature* feature, const AQVList<int>& coedges);

    // ---- Ends from boundaries ----
    int IsFaceInList(const QVFace& face, const AQVList<int>& faces) const;
    QVCoEdge GetCoEdgeAcross(const QVHoleCandidate& candidate, const QVCoEdge& coedge, int stepOverBlend,
                             QVCoEdge& across, int& stepped) const;
    int ReduceEdgeConvexity(const QVCoEdge& coedge, int code) const;
    int ChooseFarthestBoundaries(AQVList<QVBoundary*>& full, QVHoleCandidate& candidate);
    void ChoosePartialBoundary(AQVList<QVBoundary*>& boundaries, QVHoleCandidate& candidate);
    void GetCoEdgesExtremesAlongAxis(const AQVList<int>& coedges, const QVUnitVector& direction, QVPosition& lowest,
                                     QVPosition& highest, QVCoEdge& coedge) const;
    void FindEnd1Extremes(QVHoleCandidate& candidate, QVPosition& highest, QVPosition& lowest, QVFace& face);
    void RefineEnd1AxisPoint(QVHoleCandidate& candidate);
    void FindEnd2Extremes(QVHoleCandidate& candidate, QVPosition& highest, QVPosition& lowest, QVFace& face);
    void GrowSplitFaces(const QVFace& seed, AQVList<int>& faces);
    void FindEndLoopsOfFaces(const AQVList<int>& faces, int& loop1, int& loop2);
    void FindEndLoopsByExtremes(QVRegion& region, int& loop1, int& loop2);
    int AreFacesOnOneSurfaceBySampling(const QVFace& f, const QVFace& g) const;
    int IsProtrudingFaceAcross(const QVFace& face, const QVCoEdge& coedge) const;
    void AddFreeFormFacesBetween(AQVList<int>& faces) const;

    // ---- Spherical holes ----
    int RecognizeSphericalHole(const QVFace& face, AQVList<int>& pending, QVHoleCandidate& candidate);
    int FindSphericalHoleAxis(QVHoleCandidate& candidate, const AQVList<int>& neighbours);
    int CheckSphericalHoleBottoms(AQVList<QVBoundary*>& boundaries, QVHoleCandidate& candidate) const;
    // The faces across the fins of the candidate's boundaries, each once, appended; 1.
    int CollectFacesAcrossBoundaries(QVHoleCandidate& candidate, AQVList<int>& faces) const;
    QVUnitVector GetPlaneNormalWithSense(const QVFace& face) const;

    // ---- Toroidal segments ----
    int HasMixedTorusSides(QVHoleCandidate& candidate) const;
    void SplitTorusBoundaryEnds(QVHoleCandidate& candidate, AQVList<int>& e1, AQVList<int>& e2) const;
    int IsCurveCircleAboutAxis(const QVCurve& curve, QVPosition& centre, const QVUnitVector& axis,
                               const QVPosition& axisPoint, QVUnitVector& normal) const;
    void KeepAxiallyExtremeCoEdges(const AQVList<int>& coedges, const QVPosition& centre, const QVUnitVector& axis,
                                   AQVList<int>& out) const;

    // ---- Volume type, ends and extents ----
    void ComputeVolumeType(QVHoleCandidate& candidate);
    void CollectEndFaces(QVHoleCandidate& candidate);
    void FindBottomFacesBeyondRim(QVHoleCandidate& candidate);
    void ClassifyEnds(QVHoleCandidate& candidate);
    void ComputeExtents(QVHoleCandidate& candidate);
    void TakeBottomBlends(QVHoleCandidate& candidate) const;

    // ---- Protrusion and partial-hole tests ----
    int CheckPartialHole(QVHoleCandidate& candidate) const;
    int HasProtrusionInHole(QVHoleCandidate& candidate) const;
    int HasBoundaryObstruction(QVHoleCandidate& candidate) const;

    // ---- Feature creation ----
    QVHoleFeature* CreateHoleFeature(QVHoleCandidate& candidate, AQVList<QVHoleFeature*>& features);
    void ComputeProfileArcPoints(QVHoleFeature* feature);

    // ---- Growth ----
    int ExpandToNeighbours(AQVList<QVHoleFeature*>& added, AQVList<QVHoleFeature*>& all, AQVList<int>& pending,
                           const HoleGrowthSettings& settings);
    int CollectNeighbourFaces(AQVList<QVHoleFeature*>& features, AQVList<int>& out) const;
    int FeaturesTouch(QVHoleFeature* a, QVHoleFeature* b) const;
    int GroupTouchingFeatures(AQVList<QVHoleFeature*>* group, AQVList<QVHoleFeature*>* candidates,
                              AQVList<QVHoleFeature*>& out) const;

    // ---- Diagnosis and acceptance limits ----
    int MatchesRequiredDirection(const QVHoleCandidate& candidate) const;
    int CheckPartialBossWrap(const QVHoleCandidate& candidate, double wrapAngle) const;
    int IsWithinDiameterLimit(const QVHoleCandidate& candidate) const;
    void ForgetDiagnosesOfFeatures(AQVList<QVHoleFeature*>& features);
    void GroupDiagnoses();
    AQVList<int>* CollectFacesWithDiagnosis(const char* name);
    // Records the diagnosis entry of that code for the face (a later one replaces an earlier one).
    void RecordDiagnosis(int face, int code);

    // ---- Merging coaxial pieces ----
    void MergeDisconnectedHoles(AQVList<QVHoleFeature*>& features);
    int FindMergeablePieces(QVHoleFeature* f, AQVList<QVHoleFeature*>& w, AQVList<QVHoleFeature*>& s) const;
    int AreMergeablePieces(QVHoleFeature* f, QVHoleFeature* g) const;
    QVHoleFeature* FindLongestPiece(AQVList<QVHoleFeature*>& pieces) const;
    int KeepOverlappingPieces(QVHoleFeature* r, AQVList<QVHoleFeature*>& pieces) const;
    int OverlapsSpan(QVHoleFeature* piece, const QVPosition& a2, const QVPosition& a1, double length) const;
    int CheckPiecesMergeable(QVHoleFeature* r, AQVList<QVHoleFeature*>& pieces) const;
    int CheckPieceMergeable(QVHoleFeature* r, QVHoleFeature* piece, int& relation) const;
    void AlignPiecesWith(QVHoleFeature* r, AQVList<QVHoleFeature*>& pieces) const;
    int ClassifyPieceSpan(QVHoleFeature* a, QVHoleFeature* b) const;
    int CombineEndKinds(int open, int closed, int mixed) const;
    int MergePieces(QVHoleFeature* r, AQVList<QVHoleFeature*>& pieces, AQVList<QVHoleFeature*>& merged,
                    QVHoleFeature*& result);
    int ReversePiece(QVHoleFeature* feature) const;
    int CollectPartialPieces(AQVList<QVHoleFeature*>& features, AQVList<QVHoleFeature*>& partial) const;

    // The steps of the protrusion test and of the extents, also usable alone.
    int HasInnerLoopObstruction(QVHoleCandidate& candidate) const;
    int IsPartialBoundaryClean(QVHoleCandidate& candidate) const;
    int HasEndObstruction(QVHoleCandidate& candidate) const;
    int HasBottomObstruction(QVHoleCandidate& candidate) const;
    int HasObstructionBeyondEndCone(QVHoleCandidate& candidate) const;
    int HasEdgeInsideRim(QVHoleCandidate& candidate, const QVFace& q, const QVPosition& o, double r) const;
    int HasInnerLoopInsideRim(QVHoleCandidate& candidate, const QVFace& q, const QVPosition& o, double r) const;
    int HasReversedEndFace(QVHoleCandidate& candidate) const;
    void ComputeAxialExtent(QVHoleCandidate& candidate);
    void OrientAxis(QVHoleCandidate& candidate);
    void AlignEndPoints(QVHoleCandidate& candidate);

private:
    // The main pass's work on one seed face; 1 when a feature was made, 0 when the candidate was
    // dropped, -1 when the application asked to stop.
    int ExamineSeedFace(int face, AQVList<int>& pending, AQVList<QVHoleFeature*>& features);
    int CommonTail(int face, QVHoleCandidate& candidate, AQVList<QVHoleFeature*>& features);
    // The face beyond an end co-edge (crossing a toroidal blend when the candidate is no torus).
    QVFace FaceBeyond(const QVHoleCandidate& candidate, const QVCoEdge& coedge, int& stepped) const;
    int ReducedConvexity(const QVCoEdge& coedge) const;
    int CheckPartialFins(QVHoleCandidate& candidate, int useBoxTest, int exactParallel) const;
    void FindEndExtremes(QVHoleCandidate& candidate, int end, QVPosition& highest, QVPosition& lowest, QVFace& face);
    double WrapAngleOfPoints(const std::vector<QVPosition>& points, const QVUnitVector& axis,
                             const QVPosition& axisPoint, QVHoleCandidate* candidate) const;

    HoleRecognizerOptions options;
    int sense = 1;
    int convexityCodes[6] = {0, 2, 1, 3, 5, 6};
    QVUnitVector direction;
    AQVOrderedMap<int, QVCodeEntry> diagnoses;
    AQVOrderedMap<AQVList<int>*, QVCodeEntry> diagnosisGroups;
};

// Role positions in the convexity code table.
enum HoleConvexityRole : int {
    HCR_RIM = 0,
    HCR_RIM_SMOOTH = 1,
    HCR_BOTTOM = 2,
    HCR_BOTTOM_SMOOTH = 3,
    HCR_RIM_OTHER = 4,
    HCR_BOTTOM_OTHER = 5
};

// Installs the recognizer's profile-arc computation and end-side test into the hole records (the
// records lie below the recognizer); every recognizer's constructor does it too.
void InstallHoleRecognizerHooks();

// End circles of a cylinder or cone face: the face's extreme points along its axis and against it
// projected onto the axis give c1 and c2, the radii their distances (0 below 1e-6). 1 when the face
// is a cylinder or cone and the query succeeded, else 0 with the outputs untouched.
int GetConeFaceEndRadii(const QVFace& face, QVPosition& c1, QVPosition& c2, double& r1, double& r2);
// While one lives, GetConeFaceEndRadii measures each face once and answers again from what it
// found. For walks that recognize holes on one face after another and change nothing in the
// kernel meanwhile: every face of a thread, recognized alone, grows to the whole thread, whose
// flanks (long helical B-surfaces) would each be measured again for every face judged. Scopes may
// nest; the answers are dropped when the outermost one ends.
class ConeFaceEndRadiiMemo {
public:
    ConeFaceEndRadiiMemo();
    ~ConeFaceEndRadiiMemo();
    ConeFaceEndRadiiMemo(const ConeFaceEndRadiiMemo&) = delete;
    ConeFaceEndRadiiMemo& operator=(const ConeFaceEndRadiiMemo&) = delete;
};

// Reverses a hole feature end for end (axis negated, end members exchanged); 0 for a null feature
// or one without a parameter record.
int ReverseHoleFeature(QVHoleFeature* feature);

// Side of the face of K1 at its middle towards the axis of the record: 1 towards, 2 away, 0 not told.
// Nothing is written for missing inputs.
void GetFaceSideAtCoEdge(QVHoleParam* param, const QVCoEdge& k1, const QVCoEdge& k2, int& side);
// The middle of the first end-2 co-edge (else the first end-1 co-edge) of the feature; the fallback
// when both lists are empty; the origin for a null feature.
QVPosition GetEndCoEdgeMidPoint(QVHoleFeature* feature, const QVPosition& fallback);
// Start, end and middle of the first edge of A that has an edge of B with the same middle.
int FindCommonEdgePoints(const AQVList<int>& a, const AQVList<int>& b, std::vector<QVPosition>& points);
int GetTorusProfilePointsBySection(QVHoleFeature* feature, QVHoleParam* param, const AQVList<int>& faces,
                                   std::vector<QVPosition>& points);
// Sphere and torus geometry with the status dropped.
int GetSphereFaceExtremeCircles(const QVFace& face, const QVUnitVector& direction, QVPosition& p1, QVPosition& p2,
                                double& r1, double& r2);
int GetTorusFaceExtremeCircles(const QVFace& face, QVPosition& p1, QVPosition& p2, double& r1, double& r2);
int GetSurfaceSphereParams(const QVSurface& surface, QVPosition& centre, double& radius);
int GetSurfaceTorusParams(const QVSurface& surface, QVPosition& centre, double& major, double& minor,
                          QVUnitVector& axis);
