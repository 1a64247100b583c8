// The chamfer and fillet step of the recognition processes: picks the faces that no recognized
// feature already covers, runs the chamfer and fillet recognizer on them, and maps every blend into
// a fillet or chamfer feature (type 9; chamfers are made through the factory code 39) and every
// chain into a chamfer-fillet chain feature (type 40) holding its mapped members. Category 9.
//
// An empty utility object: callers build one on the stack. Every recognition call is bracketed by
// BeginBlendRecognition and EndBlendRecognition by its caller.
#pragma once

#include "containers/AQVList.h"
#include "containers/CMfgPtrList.h"

class CflChain;
class CflFeature;
class CMfgFilletFeature;

class CMfgBlendFeatureUtil {
public:
    void BeginBlendRecognition();
    void EndBlendRecognition();

    // Automatic process: every face of the body minus the faces of the listed features; the chain
    // features are appended to `features`. angle is the largest isolated fillet angle in degrees.
    void RecognizeBlendFeatures(int body, CMfgPtrList& features, int fillets, int chamfers, double angle);
    // Local process: the given faces minus the faces of the listed features.
    void RecognizeBlendFeaturesOnFaces(const AQVList<int>& faces, CMfgPtrList& features, int fillets, int chamfers,
                                       double angle);
    // Feature grouper: fillets only on the given faces with the default parameters, mapped one
    // feature per fillet (no chains) into `out`.
    void RecognizeFilletsOnFaces(const AQVList<int>& faces, CMfgPtrList& out);

    // Removes from `faces` every face of the listed features and, for pockets, slots and bosses,
    // of their islands.
    void RemoveFeatureFaces(AQVList<int>& faces, CMfgPtrList& features);
    // The faces of the body that RemoveFeatureFaces takes away for the listed features, in the
    // body's face order.
    void FacesOfFeatures(int body, CMfgPtrList& features, AQVList<int>& held);
    // One fillet or chamfer feature per blend, each holding a deep copy of it.
    void MapBlendFeatures(const AQVList<CflFeature*>& blends, CMfgPtrList& out);
    // One chain feature per chain whose kind (blend type) is 1 or 2, with its mapped members: one
    // per distinct blend of the chain. Each chain that made a feature is taken out of `chains` (its
    // feature owns it now) and its leaf chains are moved onto the members' copies of the blends, so
    // that it outlives the recognizer's blends; the caller frees the rest.
    void MapBlendChains(AQVList<CflChain*>& chains, CMfgPtrList& out);
    // The chain feature of one chain holding `members`; 1 when it was made (it then owns the chain
    // and the members). Otherwise 0: the chain stays the caller's and the members are freed.
    int MapBlendChain(CflChain* chain, CMfgPtrList& out, CMfgPtrList& members);

private:
    // The fillet or chamfer feature of one blend, holding a deep copy of it; null for other types.
    CMfgFilletFeature* MapBlendFeature(const CflFeature* blend);
    // Recognition on faces with the step's parameters, chains mapped into `features`.
    void RecognizeAndMap(const AQVList<int>& faces, CMfgPtrList& features, int fillets, int chamfers, double angle);
};
