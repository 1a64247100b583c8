// The hole family's module mapper. A recognition process creates one (through the factory that
// RegisterHoleMappers registers), links itself to it and calls it once on the working body
// (automatic recognition) or on the picked faces (local recognition). A run recognizes the holes,
// builds chains and layers, optionally groups coaxial chains, reshapes the resulting chains,
// optionally finds grooves inside them, matches the chains against the compound-hole templates,
// maps compound holes, plain hole chains and grooves into machining features and, when pockets
// follow, deletes the recognized hole faces from the working body. The new features are appended
// to the caller's list, which owns them; every intermediate object is freed before the run ends.
//
// Progress reaches the application through the progress callback with the codes 2 (start,
// 0 percent), 4 (chains and layers built, 20 percent; 100 percent when there is no layer),
// 5 (before compound matching), 7 (after matching, 25 percent), 8 (before the suppression) and
// 10 (end, 100 percent); only the replies at 2, 5 and 8 change the run.
#pragma once

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "process/CMfgModuleMapper.h"

class CMfgFeature;
class CMfgFilletFeature;
class CMfgHoleChain;
class CMfgHoleFeature;
class CMfgMappingContext;
class QVHoleChain;
class QVHoleFeature;
class QVHoleGrooveFeature;
class QVHoleLayer;
class QVPosition;

using CMfgHoleChainFeatureMap = AQVOrderedMap<QVHoleChain*, CMfgFeature*>;

class CMfgHoleMapper : public CMfgModuleMapper {
public:
    // Starts the hole library (its attribute definitions).
    CMfgHoleMapper();
    // Stops the hole library and empties the process-wide recognition caches.
    ~CMfgHoleMapper() override;

    // The holes of the whole working body. 0 for a null context or when hole recognition threw;
    // otherwise 1, also when nothing was found or the run was stopped. A suppression that fails
    // is reported to the application and undone (the body keeps its hole faces); the recognized
    // holes are handed out all the same.
    int Map(int* workBody, CMfgPtrList& features, int* outBody, CMfgMappingContext* context) override;
    // The holes found from the picked faces; in the smart-pick and include-neighbours modes the
    // caller's face list grows by the faces across concave edges. Results as Map.
    int MapLocal(AQVList<int>& faces, int* workBody, CMfgPtrList& features, int* outBody,
                 CMfgMappingContext* context) override;

    // Switches the process sets.
    void SetMapCompoundHoles(int value) { m_mapCompoundHoles = value; }
    int GetMapCompoundHoles() const { return m_mapCompoundHoles; }
    void SetMapSimpleHoles(int value) { m_mapSimpleHoles = value; }
    int GetMapSimpleHoles() const { return m_mapSimpleHoles; }
    void SetSuppressHoles(int value) { m_suppressHoles = value; }
    int GetSuppressHoles() const { return m_suppressHoles; }
    void SetHasSetupDirection(int value) { m_hasSetupDirection = value; }
    int HasSetupDirection() const { return m_hasSetupDirection; }
    void SetAssociateFilletInfo(int value) { m_associateFilletInfo = value; }
    void SetPickedFaces(const AQVList<int>& faces) { m_pickedFaces = faces; }
    // The plain hole chain features of the last run (not owned).
    CMfgPtrList& GetSimpleHoleChains() { return m_simpleHoleChains; }

    // Chain post-processing.
    // Makes the holes of a merged chain run the chain's way and refits its direction and end
    // points; 0 for a null chain.
    int AlignChainHoles(QVHoleChain* chain);
    // Orders the holes by the distance of their middle points from the chain's origin; 1.
    int SortChainHoles(QVHoleChain* chain);
    int AreChainHolesSorted(QVHoleChain* chain);
    // The hole whose middle point is nearest to the position (the earlier one on ties), taken out
    // of the list; null when none has a parameter record.
    QVHoleFeature* TakeNearestHole(AQVList<QVHoleFeature*>& holes, const QVPosition& position);
    double GetChainMinRadius(QVHoleChain* chain);
    // Turns every two-hole chain from its wider towards its narrower hole; 1.
    int OrientTwoHoleChains(AQVList<QVHoleChain*>& chains);
    int HolesShareEndCentre(QVHoleFeature* a, QVHoleFeature* b);
    // Through chains of partial holes whose openings lie in inner loops keep their faces.
    void CheckThroughChainEnds(AQVList<QVHoleChain*>& chains);
    // Deletes the recognized holes that no chain holds, taking them out of the layers first.
    void DropUnchainedHoles(AQVList<QVHoleChain*>& chains, AQVList<QVHoleFeature*>& holes,
                            AQVList<QVHoleLayer*>& layers);
    int RemoveHolesFromLayerChains(AQVList<QVHoleLayer*>& layers, AQVList<QVHoleFeature*>& holes);
    void DropChainsOffSetupDirection(CMfgRecognitionOptions* options, AQVList<QVHoleChain*>& chains,
                                     AQVList<QVHoleChain*>& leftovers);
    void ClearChainsOutsidePickedFaces(AQVList<QVHoleChain*>& chains);
    void ExtendPickedFaces(AQVList<int>& faces);
    // Collects the result chains from the coaxial chain records (merging each group into its first
    // chain; the other chains of a group go to `absorbed`).
    void CollectCoaxialResultChains(AQVList<class QVCoaxialChainInfo*>& records, AQVList<QVHoleChain*>& result,
                                    AQVList<QVHoleChain*>& absorbed);
    // Chains that a merge of matching holes left without a hole leave the result; those that no
    // other chain absorbed go to the leftovers, which are deleted at the end of the run.
    void DropChainsEmptiedByMerge(AQVList<QVHoleChain*>& result, AQVList<QVHoleChain*>& absorbed,
                                  AQVList<QVHoleChain*>& leftovers);

    // Mapping into the feature model.
    int MapSimpleHoleChains(AQVList<QVHoleChain*>& chains, CMfgHoleChainFeatureMap& map,
                            AQVList<QVHoleChain*>& leftovers);
    void AttachBlendInfo(CMfgHoleFeature* feature, AQVOrderedMap<int, int>& faceMap, int copyBody);
    int GetFilletRadius(CMfgFilletFeature* fillet, double& radius);
    int GetChamferSetbacks(CMfgFilletFeature* fillet, double& first, double& second, int sideTwo);
    void FlagWiderHoles(CMfgHoleChain* chain);
    int MapHoleGrooves(AQVList<QVHoleGrooveFeature*>& grooves, CMfgHoleChainFeatureMap& map, CMfgPtrList& out);
    int SetChainRelations(AQVList<QVHoleChain*>& chains, CMfgHoleChainFeatureMap& map);
    int ChainsShareEndFaces(CMfgFeature* f, CMfgFeature* g);
    // Deletes every hole of each chain, then the chain, and empties the list.
    void DeleteChainsAndHoles(AQVList<QVHoleChain*>& chains);

    // Merging matching coaxial holes (option "Matching Coaxial Holes").
    void MergeMatchingCoaxialHoles(AQVList<QVHoleFeature*>& holes);
    int HolesCanMerge(QVHoleFeature* a, QVHoleFeature* b);
    int MergeHolePair(QVHoleFeature* a, QVHoleFeature* b);
    int AlignHolePairForMerge(QVHoleFeature* a, QVHoleFeature* b);
    int ReverseHole(QVHoleFeature* hole);
    // The chains that merges of this mapper left without a hole.
    const AQVList<QVHoleChain*>& GetChainsEmptiedByMerge() const { return m_emptiedChains; }

protected:
    // startLibrary 0: the hole library is neither started here nor stopped by the destructor.
    explicit CMfgHoleMapper(int startLibrary);

    // One run on the whole body (local 0) or on the faces (local 1).
    int Run(int local, AQVList<int>* faces, int* workBody, CMfgPtrList& features, int* outBody,
            CMfgMappingContext* context);
    // The options of the linked process (automatic first, else local); 0 without one.
    int ReadProcessOptions(CMfgRecognitionOptions& options) const;

    CMfgPtrList m_simpleHoleChains;
    int m_mapCompoundHoles = 1;
    int m_mapSimpleHoles = 1;
    int m_suppressHoles = 1;
    int m_hasSetupDirection = 0;
    int m_associateFilletInfo = 0;
    AQVList<int> m_pickedFaces;
    AQVList<QVHoleChain*> m_emptiedChains;
    int m_startedLibrary = 0;
};

// The hole mapper that the compound-hole mapping runs with; it lists the compound-hole features
// made through it (not owned).
//
// It lives inside a hole mapper's run (or a turn mapping's), so it leaves the hole library to the
// mapper that started it: it neither starts nor stops the library.
class CMfgCompoundHoleMapper : public CMfgHoleMapper {
public:
    CMfgCompoundHoleMapper() : CMfgHoleMapper(0) {}
    ~CMfgCompoundHoleMapper() override { m_compoundFeatures.RemoveAll(); }

    CMfgPtrList& GetCompoundFeatures() { return m_compoundFeatures; }

private:
    CMfgPtrList m_compoundFeatures;
};
