// The generic milling feature mapper: the module mapper through which a recognition process runs
// the generic milling recognizer and turns its chains of GenerMillFeature records into features of
// the machining feature model:
//   - one generic boss, pocket or slot feature (types 48 to 54) per recognized feature, or a C-axis
//     feature (type 5) for a feature analysed against a set-up axis;
//   - parent, child and island relations between them;
//   - for a whole-body run, one feature chain (type 47) per recognizer chain, which is what the
//     caller receives.
// Every feature it makes has category 4. The mapper owns nothing beyond one run: the recognizer's
// chains are freed before Map or MapLocal returns and the features pass to the caller's list.
#pragma once

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "containers/CMfgPtrList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"
#include "process/CMfgModuleMapper.h"

class CMfgFeature;
class CMfgMappingContext;
class GenerMillFeature;
class GMFeatureChain;

class CMfgGenericMillingFeatureMapper : public CMfgModuleMapper {
public:
    CMfgGenericMillingFeatureMapper() = default;
    ~CMfgGenericMillingFeatureMapper() override;

    // Whole-body run: 0 for a null body tag or context, and for a sheet body (nothing to mill; its
    // open edges have no faces across); the out body is the input body. Appends
    // the feature chains to the caller's list; 1 when that list is non-empty afterwards. Sends the
    // progress events 50 ("Generic Milling Feature Recognition Starts") and 51 ("Generic Milling
    // Feature Recognition Ends"); a zero answer to the first ends the run with 0.
    int Map(int* workBody, CMfgPtrList& features, int* outBody, CMfgMappingContext* context) override;
    // Picked-face run (0 on a sheet body too): the faces of earlier features are removed from the
    // picks; the features made
    // are appended to the caller's list (no chains); 1 when any was made.
    int MapLocal(AQVList<int>& faces, int* workBody, CMfgPtrList& features, int* outBody,
                 CMfgMappingContext* context) override;

    // The set-up axis for C-axis recognition; the process then sets the direction switch.
    void SetSetupAxis(const QVVector& direction, const QVPosition& point);
    // The same axis as the processes hand it on (three doubles each).
    void SetSetupAxis(const double direction[3], const double point[3]) override;
    void SetUseDirection(int value) override { m_useDirection = value; }
    int GetUseDirection() const { return m_useDirection; }
    const QVVector& GetSetupDirection() const { return m_direction; }
    const QVPosition& GetSetupAxisPoint() const { return m_axisPoint; }
    // Detaches, removes from the list and deletes every feature of category 4 in it.
    void RemoveGenericFeatures(CMfgPtrList& features) override;

    // Steps of a run, open to the tests.
    // The faces of the earlier features (with the islands of pockets of categories 1 and 2) and
    // their counterparts on the working body, added to out.
    void CollectExcludedFaces(CMfgPtrList& earlier, AQVList<int>& out, CMfgMappingContext* context);
    // The counterparts on the working body of the listed reference faces, added to out.
    void TranslateFaces(const AQVList<int>& faces, AQVList<int>& out, CMfgMappingContext* context);
    void CreateFeatures(const AQVList<GMFeatureChain*>& chains, int local);
    // The C-axis feature of a member analysed against the set-up axis; 1 when made.
    int CreateCAxisFeature(GenerMillFeature* member, int local);
    // The member's axis becomes the radial direction from the set-up axis to the feature.
    void ComputeCAxisDirection(GenerMillFeature* member);
    void LinkChildFeatures(const AQVList<GMFeatureChain*>& chains);
    void CreateFeatureChains(const AQVList<GMFeatureChain*>& chains);

    // The object made for a recognizer feature in the current run, or null.
    CMfgFeature* FindMapped(GenerMillFeature* member) const;
    const CMfgPtrList& GetResults() const { return m_results; }

private:
    QVVector m_direction;   // set-up axis direction; null after construction
    QVPosition m_axisPoint;  // a point of the set-up axis
    int m_useDirection = 0;  // 1 when the process gave a set-up axis
    CMfgPtrList m_results;   // objects made by the current run, handed to the caller at its end
    AQVOrderedMap<GenerMillFeature*, CMfgFeature*> m_featureMap;  // object of each recognizer feature
};
