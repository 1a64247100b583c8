// Blend-face removal: the chamfer and fillet library's feature-by-feature way of suppressing
// fillets. For each feature the blend face is taken out of the solid and the gap closed with the
// support faces, by one of four strategy workers; every attempt runs under a partition mark, so a
// failed attempt (or one that leaves a body the kernel check refuses) leaves the body as it was.
//
// The operations answer 1 for success and 0 for failure or refusal. The workers and their steps
// stop at the first failure without undoing their kernel changes: the driver rolls back.
//
// Terms: the blend face of a feature is the first tag of its blend-face list; its spring coedges
// are the tags of the side-1 and side-2 lists of its data record (the blend face's own coedges
// along the two spring edges; the faces across them are the support faces); the other coedges of
// the blend face's loop are its end (cross) coedges, with the end faces across them.
#pragma once

#include <string>

#include "MIL/para/MDL/MILVertex.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVSurface.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class CflFeature;

// The record of one fillet of a run, linked to the records of its neighbouring fillets.
class CflFilletInfo {
public:
    explicit CflFilletInfo(CflFeature* feature = nullptr) : feature(feature) {}

    // Links the other record: it becomes a key of sharedFaceByNeighbour (face 0) and is appended to
    // neighbours, unless it is linked already.
    void Link(CflFilletInfo* other);
    // Appends the coedge tag unless it is 0 or present already.
    void AddCrossCoEdge(int coedge);
    // The first tag of the feature's blend-face list; 0 without feature, record or faces.
    int GetFirstBlendFace() const;

    // ---- Junction faces ------------------------------------------------------------------------------
    // Stores the face as the one shared with the linked neighbour (state 1); 0 when not linked.
    int SetSharedFace(CflFilletInfo* neighbour, int face);
    // The coedge of the blend face's first loop across which the face lies; 0 when none.
    int FindCoEdgeToFace(int face) const;
    // A planar slit face at the junction with every neighbour that has none yet, shared with it.
    // 0 at the first neighbour for which no coedge or face can be had (what was made stays).
    int MakeJunctionFaces();
    // Each shared face: marked kept (2) next to a neighbour that stays; next to a suppressed
    // neighbour a four-sided face is collapsed (3). Always 1.
    int CloseJunctionFaces();
    int IsFeatureSuppressed() const;
    // Adds the cross coedges to the list and returns it.
    AQVList<int>& AddCrossCoEdgesTo(AQVList<int>& list) const;

    CflFeature* feature; // not owned
    AQVOrderedMap<CflFilletInfo*, int>
        sharedFaceByNeighbour;             // neighbour -> junction face shared with it (0 none)
    AQVList<CflFilletInfo*> neighbours;    // each once, in the order linked
    AQVList<int> crossCoEdges;             // blend-loop coedges with a neighbour across
    AQVOrderedMap<int, int> junctionFaces; // junction face -> 1 made, 2 left, 3 closed
};

// A planar face slit open along the coedge, its new edge on a copy of the coedge's curve; 0 when
// the coedge's face is planar or nothing could be made.
int MakePlanarSlitFace(int coedge);
// Collapses a face whose first loop has exactly four edges: the zip between its first edge and the
// edge parallel to it is closed and the face unslit away. 1 when the face had four edges.
int CollapseFourSidedFace(int face);

class CflChain;

class CflFilletRemover {
public:
    CflFilletRemover() = default;
    // Deletes the fillet records that BuildFilletInfos made.
    ~CflFilletRemover();
    CflFilletRemover(const CflFilletRemover&) = delete;
    CflFilletRemover& operator=(const CflFilletRemover&) = delete;

    // ---- Run state ---------------------------------------------------------------------------------
    // Removes every tag of createdFaces from faceStates, then empties createdFaces.
    void ForgetCreatedFaces();

    // ---- Driver --------------------------------------------------------------------------------------
    // Suppresses each non-null feature in order; successCount (written unless the list is empty)
    // counts the successes. The result of the last attempt; 0 for an empty list.
    int SuppressFeatures(const AQVList<CflFeature*>& features, int body, int& successCount);
    // One attempt on one feature under a partition mark of the body's partition (the attempt is
    // refused when no mark can be made): the worker of the feature's strategy, then the body's
    // redundant topology merged out and the body checked. 1 with the feature marked suppressed;
    // 0 with the body rolled back and the faces made in the attempt forgotten.
    int SuppressFeature(CflFeature* feature, int body);
    // Makes one record per feature and links the records of fillets met across each other's
    // blend-face loops. For the search, the first blend face of each feature that carries no
    // feature-face attribute gets one pointing to its feature; these come off again before the
    // call returns (attributes the faces had before stay as they were).
    void BuildFilletInfos(const AQVList<CflFeature*>& features);
    // The features that the feature-face attributes name on the faces across the end coedges of the
    // feature's blend-face loop, each once, with the coedge where each was met.
    void FindAdjacentFillets(CflFeature* feature, AQVList<CflFeature*>& neighbours,
                             AQVList<int>& crossCoEdges) const;

    // ---- Strategy choice and shared steps ---------------------------------------------------------
    // 0 none (chamfers, fillets without a rule), 1 straight edge fillet, 2 vertex fillet, 3 curved
    // edge fillet (arcs up to a quarter circle, closed circles, ellipses), 4 general edge fillet.
    int ChooseStrategy(CflFeature* feature) const;
    // Every edge of the list that fails the kernel edge check and has a curve gets a reversed copy
    // of its curve.
    void RepairEdgeCurves(const AQVList<int>& edges) const;
    // The corner of a coedge: where the tangent lines at its two ends, turned into the plane of its
    // start, middle and end, meet. 0 (corner untouched) for parallel end tangents.
    int GetCoEdgeCorner(int coedge, QVPosition& corner) const;
    // The point reached from `start` along `direction` when travelling start's distance from the
    // plane (normal, point) measured along the direction: the ray's crossing with the plane when
    // the direction points towards it, the mirror point when it points away, `start` itself when
    // start lies on the plane. A direction parallel to the plane reaches no such point: `start` is
    // given and *reached (when asked) is 0; else *reached is 1.
    QVPosition PointAlongToPlane(const QVUnitVector& normal, const QVPosition& point, const QVPosition& start,
                                 const QVUnitVector& direction, int* reached = nullptr) const;

    // ---- Slit faces ----------------------------------------------------------------------------------
    // A planar face slit open along the coedge when the coedge's face is curved: tag of the new (or
    // reused, already made) face, or 0 when none is needed; ok 0 on failure.
    int MakeSlitFace(int coedge, int& ok);
    // Closes the made faces (keys of faceStates) that have become four-sided and repairs the edges of
    // the others; faces the remover did not make are left alone.
    void FinishCreatedFaces(const AQVList<int>& faces);
    // 1 when the face's first loop has exactly four edges: the face is zipped and unslit away.
    int CloseFourSidedFace(int face) const;

    // ---- Shared corner and split steps ------------------------------------------------------------
    // The first coedge L of the list that Q follows (side 1) or precedes (side 2) in the loop.
    int FindSpringNeighbour(const QVCoEdge& q, const QVCoEdge& r, const AQVList<int>& coedges,
                            MILVertex& farQ, MILVertex& farR, QVPosition& shared, int& side) const;
    // The last coedge L of the list that Q follows (side 2, Q's start vertex) or precedes (side 1,
    // Q's end vertex).
    int FindSpringJunctionVertex(const QVCoEdge& q, const AQVList<int>& coedges, MILVertex& shared,
                                 int& side) const;
    // The curves where the surface of the face across Q meets S that cross the curve K, each once
    // (appended to `curves`; the caller owns them). Nothing for a null argument.
    void FindCrossingIntersectionCurves(const QVCoEdge& q, const QVCurve& k, const QVSurface& s,
                                        QVTagList& curves) const;
    // Deletes the curves of the list (null tags passed over); the list itself stays.
    void DeleteCurves(const QVTagList& curves) const;
    // A new[] array of 100 points (the caller deletes it): the coedge at t0 + i (t1 - t0) / 100,
    // projected onto the plane (point, normal); null for a null coedge.
    QVPosition* SampleCoEdgeOnPlane(const QVCoEdge& coedge, const QVPosition& point,
                                    const QVUnitVector& normal) const;
    // The last edge at the vertex, other than Q's edge, one of whose coedges is in the list; `edge`
    // is left unchanged when there is none.
    void FindLoopEdgeAtVertex(const MILVertex& vertex, const QVCoEdge& q, const AQVList<int>& coedges,
                              QVEdge& edge) const;
    // Faces checked by the kernel; the faulty ones get their edges' curves repaired and are finished
    // as made faces.
    void RepairFaultyFaces(const QVTagList& faces);
    // Plane 2 through start(Q2) and K, plane 1 through start(Q1) and K, each holding its coedge's chord.
    int MakeSupportPlanes(const QVCoEdge& q1, const QVCoEdge& q2, QVSurface& plane1, QVSurface& plane2,
                          const QVPosition& corner) const;
    // The halves E1, E2 of an edge split at V, which moves to K: E1 becomes the line A -> K and E2
    // the line K -> B; both are appended to `edges`.
    int StraightenSplitEdge(const QVEdge& e1, const QVPosition& corner, const MILVertex& v, const QVEdge& e2,
                            const QVPosition& a, const QVPosition& b, AQVList<int>& edges) const;
    // Splits the face of Q's loop by a new edge between V1 and V2 (V2, V1 when order is 0); the
    // face F gets S1 and the new face S2 when Q lies on F, else the other way round.
    int SplitBlendFace(const QVCoEdge& q, const QVFace& face, QVFace& newFace, int order, const MILVertex& v1,
                       const MILVertex& v2, QVEdge& newEdge, const QVSurface& s1, const QVSurface& s2) const;

    // ---- Blend loop slitting --------------------------------------------------------------------------
    // Every coedge of the blend face's first loop opened into a planar slit face.
    void SlitBlendLoop(CflFeature* feature, int body);
    // The given coedges opened so, with planes facing the other way.
    void SlitCoEdges(CflFeature* feature, const AQVList<int>& coedges, int body);
    // The end edges that two features of the chain share, each opened once.
    void SlitSharedCrossEdges(CflChain* chain, int body);
    // Appends the end coedges of the blend face, from the one after the first side-1 coedge on.
    void GetCrossCoEdges(CflFeature* feature, AQVList<int>& coedges) const;

    // ---- Strategy workers ----------------------------------------------------------------------------
    int RemoveStraightEdgeBlend(CflFeature* feature, int body);
    int RemoveVertexBlend(CflFeature* feature, int body);
    int RemoveCurvedEdgeBlend(CflFeature* feature, int body);
    int RemoveGeneralEdgeBlend(CflFeature* feature, int body);

    // ---- Curved edge blends ------------------------------------------------------------------------
    // A blend all the way round: the surviving spring edge gets the curve where the supports meet
    // and the other goes with the blend face (a support that is a torus: the blend face gets the
    // cone or plane tangent to it instead).
    int RemoveRingBlend(CflFeature* feature, int body);
    // A four-sided curved blend: slit faces on curved neighbours, then three planar faces with
    // straight edges between the corners of the two end arcs, a spring arc and a far corner.
    int RemoveCurvedBlendWithEnds(CflFeature* feature, int body);

    // ---- Straight edge blends ----------------------------------------------------------------------
    // Splits the blend face along the sharp edge between the corners of its two end coedges and
    // gives the halves the two support planes.
    int ReplaceBlendBetweenTwoEnds(const AQVList<int>& endEdges, const AQVList<int>& loopCoEdges,
                                   const AQVList<int>& side1, const AQVList<int>& side2,
                                   const QVFace& blendFace, AQVList<int>& madeFaces);
    // Sorts the coedges between the two spring sides at both ends: single-distance ends into
    // `ends`, stepped ends into their farthest (`far`) and nearer (`near`) coedges.
    void ClassifyBlendEnds(const AQVList<int>& side1, const AQVList<int>& side2, AQVList<int>& ends,
                           AQVList<int>& far, AQVList<int>& near) const;
    // The coedges of the list that lie farthest along the reference coedge's curve from its middle.
    void FindFarthestEndCoEdges(const AQVList<int>& coedges, const QVCoEdge& reference,
                                AQVList<int>& farthest) const;
    // A straight blend with one plain end (exactly one end edge) and one stepped end: the blend face
    // is split from the plain end's corner to the step, the half on the side where the far coedge
    // meets a spring coedge takes that side's tangent plane, the other half the other side's plane,
    // and the step's edges are straightened to meet them. A near coedge touching no first spring
    // coedge goes to ReplaceBlendWithProjectedEdge, a far coedge next to no spring coedge to
    // ReplaceBlendAtJunctionCorner. 0 at the first failure (bad lists: before any change).
    int RemoveStraightBlendWithSteppedEnd(const AQVList<int>& endEdges, const AQVList<int>& loopCoEdges,
                                          const AQVList<int>& far, const AQVList<int>& near,
                                          const AQVList<int>& side1, const AQVList<int>& side2,
                                          const QVFace& blendFace);
    // A stepped end whose far coedge is the loop neighbour of no spring coedge (a junction corner):
    // the blend face is split between the vertices J1 and J2 where near coedges meet the two sides;
    // the pieces along the springs take the support planes, those along the near coedges the planes
    // through the junction point where the edges leaving J1 and J2 meet. 0 at the first failure
    // (fewer than two near coedges, or no near coedge next to a spring of each side: before any change).
    int ReplaceBlendAtJunctionCorner(const AQVList<int>& endEdges, const AQVList<int>& loopCoEdges,
                                     const AQVList<int>& far, const AQVList<int>& near,
                                     const AQVList<int>& side1, const AQVList<int>& side2,
                                     const QVFace& blendFace);
    // A straight blend with one free-form end edge (two end edges): the blend face is split along a
    // sharp edge from the corner of the regular end to the point where the face across the odd end
    // meets both support planes, and the halves of the odd end edge go onto the curves where that
    // face meets the planes. 0 at the first failure (other than two end edges: before any change).
    int ReplaceBlendWithOddEnd(const AQVList<int>& endEdges, const AQVList<int>& loopCoEdges,
                               const AQVList<int>& side1, const AQVList<int>& side2, const QVFace& blendFace);
    // A stepped end whose near coedge Q touches no spring coedge: the blend half on the side where
    // the far coedge P meets a spring coedge takes that side's tangent plane, the other half the
    // plane of the other side's first spring coedge; Q's edge is projected onto the first plane as
    // a spline and the blend face split from the corner of the first end edge. When the face across
    // Q is parallel to the first plane (and holds the second plane's normal), the projection onto
    // the first plane would leave that face: ReplaceBlendWithSteppedBackEdge puts Q's edge on the
    // second plane instead. On a converted body the planar faces across the step get their planes
    // and the straight edges at the moved vertices lines. 0 at the first failure, before any change
    // when P meets no spring coedge.
    int ReplaceBlendWithProjectedEdge(const AQVList<int>& endEdges, const AQVList<int>& loopCoEdges,
                                      const QVCoEdge& p, const QVCoEdge& q, const AQVList<int>& side1,
                                      const AQVList<int>& side2, const QVFace& blendFace);
    // The projected-edge replacement where the face across the near coedge Q is parallel to the
    // far side's plane PM (the other side's support steps back rather than down): Q's edge goes
    // onto the other side's plane PL (through fStart, normal fNormal), the far coedge P's edge is
    // split where it crosses PL, I (the edge at Q's far end along the blend loop) runs on PL to its
    // far end, and the sharp edge runs from the plain end's corner to the point on P; the half along
    // `farSide` takes PM (through R, the point P shares with its spring, normal `normal`), the other
    // PL. Refuses, before any change, what these planes cannot place: I not at Q's far end or not
    // ending on PL, faces across P or I that are no planes or do not hold PL's normal, supports that
    // are not square to each other. 0 at the first failure.
    int ReplaceBlendWithSteppedBackEdge(const AQVList<int>& endEdges, const AQVList<int>& loopCoEdges,
                                        const QVCoEdge& p, const QVCoEdge& q, const QVEdge& i,
                                        const AQVList<int>& farSide, const QVPosition& r,
                                        const QVUnitVector& normal, const QVSurface& pm, const QVPosition& fStart,
                                        const QVUnitVector& fNormal, const QVSurface& pl, const QVFace& blendFace);
    // Each coedge's edge gets the curve where the surfaces of its two faces meet, when they do.
    void ReattachIntersectionCurves(const AQVList<int>& coedges) const;

    // ---- State ---------------------------------------------------------------------------------------
    AQVOrderedMap<int, int> faceStates;  // made face -> 1 made, 2 edges repaired, 3 closed as four-sided
    AQVList<CflFilletInfo*> filletInfos; // one per feature, in list order (owned)
    AQVOrderedMap<CflFeature*, CflFilletInfo*> filletInfoByFeature;
    AQVList<int> createdFaces; // faces made in the attempt on the current feature

private:
    // Writes one progress line: to the message hook, and to the log file when one is set.
    void Log(const char* line) const;
};

// The progress lines of blend-face removal go to the library's message hook (code
// MIL_MESSAGE_PROGRESS_TEXT); with a path set they are also appended to that file. Empty: no file.
void SetCflRemovalLogFile(const std::string& path);
const std::string& GetCflRemovalLogFile();

// The feature-suppression entries' work: a remover over the body, every feature of the list tried
// in order. 1 when the last attempt succeeded; *successCount (when given) the number of features
// suppressed, untouched for an empty list.
int CflRemoveBlendFaces(int body, const AQVList<CflFeature*>& features, int* successCount);
// One feature; 1 when it was suppressed.
int CflRemoveBlendFace(int body, CflFeature* feature);
