// The working record of one pocket while the pocket mapper turns it into a milling feature: the
// pocket's faces sorted into the feature model's face categories, its chamfer and fillet features
// sorted into top, bottom and side blends, its two profile sheets with their edge-face maps,
// shapes and reference points, and the types and flags that decide what feature it becomes.
//
// The record owns its lists, maps, positions and sketch. It owns neither the pocket it was built
// from, nor the chamfer and fillet features in its lists, nor the kernel bodies whose tags it
// holds, nor the shapes it points to: the created milling feature takes the sheets and shapes over.
#pragma once

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "featuremodel/QVSketch.h"
#include "geometry/QVPosition.h"

class CflFeature;
class CMfgShape;
class QVMcPocketFeature;

class CMfgMcPocketInfo {
public:
    // Every list and map empty, positions at the origin, `m_stepOpen` 1, `m_subType` 2, `m_closedRing` 1, every
    // other scalar and pointer 0 or null.
    CMfgMcPocketInfo();
    CMfgMcPocketInfo(const CMfgMcPocketInfo&) = delete;
    CMfgMcPocketInfo& operator=(const CMfgMcPocketInfo&) = delete;
    // Forgets the sheets, shapes and pocket (deleting none of them) and clears the sketch.
    ~CMfgMcPocketInfo();

    // Adds to the list, each face once and in this order, the CSFs, CEFs, BFFs, TFFs and SFFs.
    void CollectFaces(AQVList<int>& out) const;

    // ---- Chamfer/fillet clean-up before feature creation ----
    // A blind pocket's TFFs that are SFFs too stop being TFFs.
    void RemoveSideFilletFacesFromTffs();
    // A blind pocket's CSFs that are TFFs too stop being CSFs when a CEF borders the blend face
    // at a co-edge other than the blend's spring co-edges.
    void RemoveTopBlendFacesFromCsfs();
    // A slot decided to be a pocket: the SSFs leave the wall ring (their shared edges the edge
    // ring) and go; the bottom fillets of sense 2 leave the bottom blends and BFFs.
    void DropSlotSides();

    // ---- Side fillets adopted from a blend face's neighbours ----
    // Each neighbour that is no SFF yet, carries a chamfer/fillet mark whose side faces include
    // SSFs and lies on the blend face's surface becomes an SFF with its feature a side fillet;
    // common then holds those SSFs. Stops at the first neighbour without a marked feature.
    void AdoptSideFillets(int face, const AQVList<int>& neighbours, AQVList<int>& common, AQVList<int>& adopted);

    // ---- Depth test of the floor sheet ----
    // 1 when the planar face borders every face of the list at an edge (beyond a chamfer/fillet
    // face, the edge past it) whose mid point lies at the maximum depth from the bottom reference
    // point along the face's normal (within 1e-8); 0 for a null face or an empty list.
    int FacesMeetAtDepthAcrossBlends(int face, const AQVList<int>& faces) const;

    // ---- Profile sheets lying on end faces ----
    // 1 when an interior point of the bottom sheet's first face, or of the top sheet's, lies on one
    // of the SEFs (within 1e-6, not on their edges); 0 without a bottom sheet.
    int ProfileSheetTouchesSefs() const;

    // ---- Top profile from the bottom profile ----
    // For sub type 0 without draft: a copy of the bottom sheet moved along the axis to the level of
    // the top reference point, with the bottom map carried over; the builder's result, else 0.
    int MakeTopProfileFromBottom(int& topBody, AQVOrderedMap<int, int>& topMap) const;
    // For a drafted record without SSFs and VSFs: a sheet bounded by the wall ring's boundary loop
    // along the bottom fillets, moved along the axis into the plane of the bottom reference point,
    // its edges mapped to the walls at the distance moved; 1 when a sheet was made.
    int MakeBottomSheetFromFilletBoundary(int& body, AQVOrderedMap<int, int>& map) const;

    AQVList<int> m_csfFaces;
    AQVList<int> m_vsfFaces;
    AQVList<int> m_ssfFaces;
    AQVList<int> m_cefFaces;
    AQVList<int> m_sefFaces;
    // The second VSF list: read with the VSFs and merged when records merge.
    AQVList<int> m_auxVirtualFaces;
    // The side face ring: the wall faces in ring order.
    AQVList<int> m_ninthFaces;
    // The side edge ring: the edge between each pair of consecutive ring faces.
    AQVList<int> m_eighthIds;
    // The blend faces of the blends that fit no class.
    AQVList<int> m_otherBlendFaces;
    AQVList<int> m_faceIds5;
    AQVList<int> m_faceIds6;
    AQVList<int> m_ringInnerFaces;
    AQVList<int> m_ringOuterFaces;
    int m_endType = 0;
    int m_volumeType = 0;
    double m_axis[3] = {0.0, 0.0, 0.0};
    double m_maxDepth = 0.0;
    double m_profileVector[3] = {0.0, 0.0, 0.0};
    AQVList<int> m_tffFaces;
    AQVList<CflFeature*> m_topFillets;
    int m_topBody = 0;
    CMfgShape* m_topShape = nullptr;
    AQVOrderedMap<int, int> m_topEdgeFaceMap;
    QVPosition m_topCentroid;
    AQVList<int> m_bffFaces;
    AQVList<CflFeature*> m_bottomFillets;
    int m_bottomBody = 0;
    CMfgShape* m_bottomShape = nullptr;
    AQVOrderedMap<int, int> m_bottomEdgeFaceMap;
    QVPosition m_bottomCentroid;
    AQVList<int> m_spareFaces;
    // The blends that fit no class (the other fillet features).
    AQVList<CflFeature*> m_extraFillets;
    AQVList<int> m_sffFaces;
    AQVList<CflFeature*> m_sideFillets;
    AQVList<CflFeature*> m_closedFilletsA;
    AQVList<CflFeature*> m_closedFilletsB;
    // 1 until the step pass has handled the record's feature.
    int m_stepOpen = 1;
    double m_draftAngle = 0.0;
    int m_draftType = 0;
    int m_subType = 2;
    // The profiler's mark of the pocket.
    int m_pocketIntA = 0;
    // The first recognizer mark.
    int m_pocketIntB = 0;
    // 1 when the pocket has a depth of its own (the C-axis flag).
    int m_depthKnown = 0;
    // The profile flag: the floor sheet of a filleted floor may be built from the blends.
    int m_pocketIntC = 0;
    // The depth flag, handed to the feature.
    int m_pocketIntD = 0;
    int m_millTurnFlat = 0;
    // The corner flag: 1 for pockets of kind 5.
    int m_cornerSlot = 0;
    QVMcPocketFeature* m_pocket = nullptr;
    // The second recognizer mark.
    int m_pocketIntE = 0;
    // The through mark, handed to the feature.
    int m_featureFlag = 0;
    int m_pocketKind = 0;
    QVSketch m_sketch;
    // The virtual flag: the recognizer sorted the bottom and side blends itself.
    int m_virtualBottom = 0;
    // The tee flag, from the global pocket id map.
    int m_teeSlot = 0;
    // The merged flag: 1 for records built from face sets.
    int m_builtFromFaces = 0;
    // The extra face list of the pocket.
    AQVList<int> m_pocketIds;
    int m_tiedTopFaces = 0;
    int m_axisClass = 0;
    // The third recognizer mark.
    int m_pocketIntF = 0;
    // The multiple-face flag.
    int m_pocketIntG = 0;

    // ---- Values of the mapping flow ----
    // The closed-ring flag and the ring flag of the wall ring.
    int m_closedRing = 1;
    int m_ringFlag = 0;
};
