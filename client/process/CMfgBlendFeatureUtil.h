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

class CflBasicChain;
class CflFeature;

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
    // One fillet or chamfer feature per blend, each holding a deep copy of it.
    void MapBlendFeatures(const AQVList<CflFeature*>& blends, CMfgPtrList& out);
    // One chain feature per chain of kind 1 or 2, with its mapped members. Each chain that made a
    // feature is taken out of `chains` (its feature owns it now); the caller frees the rest.
    void MapBlendChains(AQVList<CflBasicChain*>& chains, CMfgPtrList& out);
    // The chain feature of one chain holding `members`; 1 when it was made (it then owns the chain
    // and the members). Otherwise 0: the chain stays the caller's and the members are freed.
    int MapBlendChain(CflBasicChain* chain, CMfgPtrList& out, CMfgPtrList& members);

private:
    // Recognition on faces with the step's parameters, chains mapped into `features`.
    void RecognizeAndMap(const AQVList<int>& faces, CMfgPtrList& features, int fillets, int chamfers, double angle);
};
