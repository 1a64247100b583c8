// The family mapper of user-defined features: runs the faceset recognizer of the user-defined
// feature library with every selected faceset template on the working body (or on selected faces
// of it) and turns each recognized feature into a CMfgUserFeature with faces of the reference
// body, its template name, seed and same-size flags, its face correspondence to the template and
// its placement frame. Within each run of instances of one template the frames are then related
// to the seed instance, the one found on the template's own faces.
#pragma once

#include "containers/AQVList.h"
#include "containers/CMfgPtrList.h"
#include "process/CMfgMappingContext.h"
#include "process/CMfgModuleMapper.h"

class CMfgUserFeature;
class UdfFacesetFeature;

class CMfgUserFeatureMapper : public CMfgModuleMapper {
public:
    CMfgUserFeatureMapper() = default;
    // Empties the recognizers' caches; the features made belong to the callers they were handed to.
    ~CMfgUserFeatureMapper() override;

    int Map(int* workBody, CMfgPtrList& features, int* outBody, CMfgMappingContext* context) override;
    int MapLocal(AQVList<int>& faces, int* workBody, CMfgPtrList& features, int* outBody,
                 CMfgMappingContext* context) override;

    // Builds a user feature from every recognized feature whose template has data; the own list
    // then holds the features of this call only. 1 when it is not empty; 0 without a remembered
    // context.
    int MapUserFeatures(AQVList<UdfFacesetFeature*>& recognized);
    // Attaches an absolute frame when the recognized feature has a full placement.
    void SetFeatureFrame(UdfFacesetFeature* recognized, CMfgUserFeature* feature);
    // The correspondence of the feature's reference faces to the template's faces; may mark the
    // feature as the seed.
    void BuildTemplateFaceMap(UdfFacesetFeature* recognized, CMfgUserFeature* feature);
    // Cuts the own list into runs of equal template names (ignoring case), seed first in each.
    void RelateFramesByTemplate();
    // Relative frames of the group's members with respect to its first feature, the seed.
    void RelateFrames(CMfgPtrList& group);

    // For tests and callers that map recognized features themselves.
    void SetContext(CMfgMappingContext* context);
    const CMfgPtrList& GetOwnFeatures() const { return m_ownFeatures; }

private:
    int Recognize(const AQVList<int>* faces, int* workBody, CMfgPtrList& features, int* outBody,
                  CMfgMappingContext* context, CMfgProcess* process);

    CMfgPtrList m_ownFeatures;
    CMfgMappingContext* m_context = nullptr;
    CMfgFaceMap m_faceMap;
};
