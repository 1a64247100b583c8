// The generic milling recognizer: it works on a set of faces of one body and finds generic milling
// features, that is islands (bosses) standing on a face, depressions (pockets and slots) bounded by
// concave edges, features closed by a loop of a face and, with a set-up axis, features analysed
// against that axis (C-axis islands, pockets and slots).
//
// A run builds one GenerMillRecognizer on the stack (GMRecognizeOnBody, GMRecognizeOnFaces), runs
// its phases in order (Recognize) and hands the features out in chains (GMFeatureChain), which the
// caller owns. Everything else the run makes (the per-face records, the chamfer and fillet features
// found on the faces, the owner and host maps) is released before Recognize returns.
//
// All face lists are AQVList<int> of kernel face tags, kept without repeats unless said otherwise.
// Edge convexity codes are those of QVCoEdge::GetConvexity: 1 concave and 3 smoothly concave count
// as concave, every other code as not concave.
#pragma once

#include <functional>

#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "containers/QVArray.h"
#include "featuremodel/QVOutcome.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"
#include "MIL/para/MDL/QVFace.h"

class CflFeature;
class QVBoundary;
class QVRegion;

// The values of the analysis against the set-up axis that a feature carries.
struct GenerMillDirection {
    double m_depth = 0.0;  // depth about the set-up axis: a difference of radii
    QVUnitVector m_axis;   // direction of the feature; radial for a C-axis feature
    int m_side = 0;        // 1 or 2: which road the analysis took; 2 reads as open at both ends
};

// One recognized feature. Its lists are copied and assigned member by member.
class GenerMillFeature : public GenerMillDirection {
public:
    GenerMillFeature() = default;
    GenerMillFeature(const GenerMillFeature&) = default;
    GenerMillFeature& operator=(const GenerMillFeature&) = default;
    ~GenerMillFeature() = default;

    // The sides of the feature along its depth. For an island the first side is its top, for any
    // other feature its bottom; the second side is the other one. The setters replace the list.
    AQVList<int>& GetFirstSideFaces() { return IsIsland == 1 ? TopFaces : BottomFaces; }
    AQVList<int>& GetSecondSideFaces() { return IsIsland == 1 ? BottomFaces : TopFaces; }
    AQVList<int>& GetFirstSideEdges() { return IsIsland == 1 ? TopEdges : BottomEdges; }
    AQVList<int>& GetSecondSideEdges() { return IsIsland == 1 ? BottomEdges : TopEdges; }
    void SetFirstSideFaces(const AQVList<int>& faces) { GetFirstSideFaces() = faces; }
    void SetSecondSideFaces(const AQVList<int>& faces) { GetSecondSideFaces() = faces; }
    void SetFirstSideEdges(const AQVList<int>& coedges) { GetFirstSideEdges() = coedges; }
    void SetSecondSideEdges(const AQVList<int>& coedges) { GetSecondSideEdges() = coedges; }

    // Side analysis: the faces across two boundary loops and their co-edges become the two sides;
    // order 1 puts the faces across L1 on the second side, order 0 on the first.
    void AssignBoundarySides(QVBoundary* L1, QVBoundary* L2, const AQVList<int>& E, int order);

    AQVList<int> CSFs;         // the feature's faces
    AQVList<int> SSFs;         // faces next to its faces that are not input faces
    AQVList<int> TopFaces;     // for an island, the faces on its top
    AQVList<int> BottomFaces;  // for an island, the faces it stands on
    AQVList<int> SFFs;         // shared fillet faces
    // 0 unclassified, 1 island, 2 open, 3 closed or through, 4 C-axis island, 5 C-axis pocket,
    // 6 C-axis slot.
    int m_kind = 0;
    // Islands and nested features placed under this one (not owned).
    AQVList<GenerMillFeature*> m_children;
    AQVList<int> TopEdges;     // co-edge tags that go with the top faces
    AQVList<int> BottomEdges;  // co-edge tags that go with the bottom faces
    int IsIsland = 0;
    int m_valid = 0;  // 1 after a successful analysis against the set-up axis
};

// The features of one connected group. A chain owns its features: destroying it destroys them.
class GMFeatureChain {
public:
    GMFeatureChain() = default;
    GMFeatureChain(const GMFeatureChain&) = delete;
    GMFeatureChain& operator=(const GMFeatureChain&) = delete;
    ~GMFeatureChain() { m_features.DeleteAll(); }

    AQVList<GenerMillFeature*> m_features;
};

// The neighbourhood of one examined face.
class GenerMillFaceInfo {
public:
    QVFace m_face;
    AQVList<int> m_concaveOuterFaces;  // across concave edges of its outer loops
    AQVList<int> m_otherOuterFaces;    // across the other edges of its outer loops
    AQVList<int> m_concaveInnerFaces;  // across concave edges of its inner loops
    AQVList<int> m_otherInnerFaces;    // across the other edges of its inner loops
    int m_outerCoEdgeCount = 0;        // co-edges walked in its outer loops (not distinct faces)
    int m_innerCoEdgeCount = 0;        // co-edges walked in its inner loops
    CflFeature* m_blendFeature = nullptr;  // the blend keyed by this face (not owned), or null
    // 0 plane, 1 cylinder or cone, 2 sphere, 3 torus, 4 other surface, 5 unknown.
    int m_surfaceKind = 5;
    int m_isCoaxial = 0;  // 1 when the face is a surface of revolution about the set-up axis
    int m_faceId = 0;     // the kernel identifier of the face
    int m_sameSurfaceDone = 0;          // 1 once the same-surface group is known
    AQVList<int> m_sameSurfaceFaces;    // the other faces of that group

    // 1 when the face is a chamfer or fillet face.
    int IsBlend() const { return m_blendFeature != nullptr ? 1 : 0; }
};

// What the mapper hands to the entry points.
struct GenerMillOptions {
    QVVector direction;  // set-up axis direction
    QVPosition axisPoint;  // a point of the set-up axis
    int useDirection = 0;
    int growFaces = 0;
    int multiLevel = 0;
    int singleLevel = 0;
    AQVList<int> excludedFaces;  // faces of features found before the run
};

// Whole-body run over the given faces of the body. Reports success; the chains are the result.
QVOutcome GMRecognizeOnBody(int body, const AQVList<int>& faces, AQVList<GMFeatureChain*>& chains,
                            const GenerMillOptions& options);
// Picked-face run: every option is taken over (the direction normalised). Reports success.
QVOutcome GMRecognizeOnFaces(const AQVList<int>& faces, AQVList<GMFeatureChain*>& chains,
                             const GenerMillOptions& options);

class GenerMillRecognizer {
public:
    GenerMillRecognizer() = default;
    GenerMillRecognizer(const GenerMillRecognizer&) = delete;
    GenerMillRecognizer& operator=(const GenerMillRecognizer&) = delete;
    // Releases whatever a run left (records, blends); a completed run leaves nothing.
    ~GenerMillRecognizer();

    // ---- Driver, setters and chain construction (GenerMillRecognizer.cpp) ----
    // Runs the phases on the faces; the value of the chain phase, 0 for no face or no feature.
    int Recognize(const AQVList<int>& faces, AQVList<GMFeatureChain*>& chains);
    // The chain of one group, or null in out when nothing of it is taken.
    void BuildChain(const AQVList<GenerMillFeature*>& group, GMFeatureChain*& out);
    void SetLocalMode(int value) { m_localMode = value; }
    void SetUseDirection(int value) { m_useDirection = value; }
    void SetGrowFaces(int value) { m_growFaces = value; }
    void SetMultiLevel(int value) { m_multiLevel = value; }
    void SetSingleLevel(int value) { m_singleLevel = value; }
    void SetDirection(const QVVector& direction);  // normalises
    void SetPosition(const QVPosition& position) { m_position = position; }
    void AddExcludedFaces(const AQVList<int>& faces) { m_excludedFaceList.AddAllUnique(faces); }
    // Adds the feature unless the list holds it: 1 when added.
    static int AddFeature(AQVList<GenerMillFeature*>& list, GenerMillFeature* feature);
    // Adds every feature of from to to (no repeats); returns the count of from.
    static int CopyFeatures(const AQVList<GenerMillFeature*>& from, AQVList<GenerMillFeature*>& to);
    // The owner of the face, or null; 1 when the face is owned.
    GenerMillFeature* GetOwner(int face) const;
    int IsOwned(int face) const { return m_faceOwners.Contains(face); }
    // 1 when the face has a record that is a blend face.
    int IsBlendFace(int face) const;

    // ---- Face neighbourhood records (GMFaceInfos.cpp) ----
    GenerMillFaceInfo* FillOuterLoopNeighbours(GenerMillFaceInfo* info, const QVTagList& coedges);
    GenerMillFaceInfo* FillInnerLoopNeighbours(GenerMillFaceInfo* info, const QVTagList& coedges);
    int IsCoaxialFace(int face);
    void SplitOwnedLoopHosts(AQVList<int>& out);
    void PutCoaxialFacesFirst(AQVList<int>& faces);
    void GetSameSurfaceGroup(int face, AQVList<int>& out);
    void DeleteFaceInfos();

    // ---- Chamfer and fillet face cache (GMBlendCache.cpp) ----
    void EnsureBlendFeatures(const AQVList<int>& faces);
    void RecognizeBlendFeatures(const AQVList<int>& faces, AQVList<CflFeature*>& out);
    void DeleteBlendFeatures();
    void CleanUpBlendData();

    // ---- Face pass and island phases (GMIslands.cpp) ----
    GenerMillFaceInfo* FindFaceInfo(int face) const;
    GenerMillFaceInfo* GetOrBuildFaceInfo(int face);
    GenerMillFaceInfo* BuildFaceInfo(int face);
    void BuildFaceInfos();
    void FindTopFaceIslands();
    void FindInnerLoopIslands();
    void RefreshWorkingFaces();
    int IsIslandTopFace(int face, AQVList<int>& bases);
    int BuildTopFaceIsland(int top, const AQVList<int>& bases);
    void IslandsInInnerLoop(int host);
    void FloodConvex(int face, AQVList<int>& list, int stop);
    int FindFloorFace(const AQVList<int>& faces, AQVList<int>& out);

    // ---- Feature creation, loop, depression, relation and blend phases (GMPhases.cpp) ----
    GenerMillFeature* CreateFeature(const AQVList<int>& candidates, const AQVList<int>& bottom,
                                    const AQVList<int>& top, int rejectSingle, int island);
    void RegisterFeature(GenerMillFeature* feature);
    void FindLoopFeatures();
    void FindDepressions(int coaxialOnly);
    void FloodConcave(int face, AQVList<int>& faces);
    void RelateIslands(const AQVList<int>& faces);
    void RelateInnerLoopFeatures(const AQVList<int>& faces);
    void AssignBlendFaces();
    void AbsorbEnclosedFaces();

    // ---- Loop candidates (GMLoopCandidates.cpp) ----
    void CandidatesFromInnerLoops(int face);
    void CandidatesFromGroupBoundaries(const AQVList<int>& group);
    void FacesAcrossLoop(int host, AQVList<int>& out, int loop);
    void CollectFacesAcrossCoEdges(const AQVList<int>& hosts, const AQVList<int>& coedges, AQVList<int>& out);
    void AddConcaveClosure(const AQVList<int>& faces, AQVList<int>& closure);
    void AddBoundaryBlends(AQVList<int>& faces);
    // The same, keeping the regions and inner-loop edges of the faces as given (the caller frees
    // the regions); the number of blend faces added.
    int AddBoundaryBlends(AQVList<int>& faces, AQVList<QVRegion*>& regions, AQVList<int>& innerEdges);
    int IsRimEdge(int coedge);
    int HasRimsOnSeveralBoundaries(const AQVList<int>& faces);
    // The same over the regions and inner-loop edges built of the faces.
    int HasRimsOnSeveralBoundaries(const AQVList<QVRegion*>& regions, const AQVList<int>& innerEdges);
    int SplitRegionTouchesBoundary(const AQVList<int>& faces, QVBoundary* boundary);
    int IsLocalBoundary(QVBoundary* boundary);
    int SweepAngleRange(const AQVArray<QVUnitVector>& radials, const QVUnitVector& axis, double tolerance,
                        double& max, double& min);
    void KeepFreeInputFaces(AQVList<int>& faces);
    int CreateCandidateFeature(AQVList<int>& faces, const AQVList<int>& floor, const AQVList<int>& hosts,
                               int through);
    void BuildRegionsAndInnerEdges(const AQVList<int>& faces, AQVList<QVRegion*>& regions,
                                   AQVList<int>& innerEdges);
    QVRegion* BuildSingleRegion(const AQVList<int>& faces);

    // ---- Side, island and depth analysis (GMFeatureAnalysis.cpp) ----
    int AnalyseFeature(GenerMillFeature* feature);
    void DiscardRejectedFeature(GenerMillFeature*& feature);
    int IsFullRevolution(GenerMillFeature* feature);
    int AnalyseFromFloorFaces(GenerMillFeature& K);
    int AnalyseWithoutFloorFaces(GenerMillFeature& K);
    int SplitWallsAtFloorBoundary(GenerMillFeature& K);
    int FindOpeningAcrossBoundary(GenerMillFeature& K);
    int FindOpeningOppositeFloor(GenerMillFeature& K);
    void KeepRegionTouchingFloor(GenerMillFeature& K);
    int AnalyseBetweenTwoBoundaries(GenerMillFeature& K);
    int CheckOppositeSenses(GenerMillFeature& K, QVBoundary* L1, QVBoundary* L2, int& order);
    int AnalyseRadialSides(GenerMillFeature& K);
    // side 1 the first side, 2 the second.
    void GetSideBoundaryCoEdges(GenerMillFeature& K, AQVList<int>& out, int side);
    void GetCoaxialBoundaryCoEdges(GenerMillFeature& K, AQVList<int>& out, int partners);
    int AreInnerEdgesRadial(GenerMillFeature& K);
    void CheckOpenRadialFeature(GenerMillFeature& K);
    void CollectCoaxialCylinders(const AQVList<int>& faces, AQVList<int>& out);
    int GetRadialSense(int face);
    double GetSideRadius(GenerMillFeature& K, int side);
    double GetCylinderRadiusExtreme(const AQVList<int>& faces, int side, AQVList<int>& accepted);
    double GetCoEdgeRadiusExtreme(const AQVList<int>& coedges, int side);

    // ---- Face-set growth route and face assignment (GMGrowth.cpp) ----
    void SeedGrowth();
    void RunGrowthLoop();
    void GrowFeatures();
    void GrowFeatureOverBoundary(AQVList<QVRegion*>& regions, const AQVList<int>& innerEdges,
                                 GenerMillFeature* feature);
    void GrowOverNeighbours(const AQVList<int>& faces);
    void AddFacesWithNeighbours(const AQVList<int>& faces);
    // The depth-first walk both growths share: each face not yet in the set joins it, and the faces
    // the step gives for it (from its record) are walked next.
    void GrowDepthFirst(const AQVList<int>& faces,
                        const std::function<AQVList<int>(const GenerMillFaceInfo&)>& step);
    void KeepFacesWithNeighbours(const AQVList<int>& faces, AQVList<int>& out);
    int AssignFacesToFeatures(const AQVList<int>& faces, const AQVList<GenerMillFeature*>& features);

    // ---- Kind classification by region boundaries (GMClassify.cpp) ----
    void ClassifyOpenFeatures();
    int IsClosedThroughNeighbour(GenerMillFeature* G, AQVList<GenerMillFeature*>& visited);
    void ClassifyUnclassifiedFeatures();
    void ExtendIslandFeatures();
    void FloodFeatureFaces(int face, GenerMillFeature* feature);

    // ---- Feature chains (GMChains.cpp) ----
    int BuildChains(AQVList<GMFeatureChain*>& out);
    void CollectConnectedFeatures(GenerMillFeature* feature, AQVList<GenerMillFeature*>& group,
                                  const AQVList<GenerMillFeature*>& pool);

    // ---- State of a run ----
    int m_localMode = 0;    // 0 whole body, 1 picked faces
    int m_useDirection = 0;  // 1 with a set-up axis
    int m_growFaces = 0;    // 1: the face set grows once by the faces next to it
    int m_quickRoute = 0;   // 1 while the growth route runs
    QVUnitVector m_direction;  // set-up axis direction, normalised
    QVPosition m_position;     // a point of the set-up axis
    AQVOrderedMap<int, GenerMillFaceInfo*> m_faceInfos;           // owns the records
    AQVOrderedMap<int, GenerMillFeature*> m_faceOwners;    // a face is owned when it has an entry
    AQVOrderedMap<int, CflFeature*> m_faceToCfl;           // owns the blends; null: examined, none
    AQVList<GenerMillFeature*> m_features;                 // every feature made, in order (not owned)
    AQVList<GenerMillFeature*> m_grownFeatures;            // features the growth route has grown
    AQVList<int> m_faces;          // the working set: faces not yet owned
    AQVList<int> m_loopHostFaces;  // faces with inner loops next to the working set or in features
    AQVList<int> m_inputFaces;     // the input faces and the faces taken in by growing
    AQVOrderedMap<GenerMillFeature*, GenerMillFeature*> m_islandHosts;  // feature to its host
    AQVList<int> m_excludedFaceList;  // faces of features found before the run
    int m_multiLevel = 0;   // multi-level growth; also the repeat flag of the growth loop
    int m_singleLevel = 0;  // single-level growth
    AQVList<GenerMillFeature*> m_chainedFeatures;  // features handed to a chain in this run
};
