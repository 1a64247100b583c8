// The base of the recognition processes (automatic, local, mill-turn, interactive): the options of
// the run, the family switches, the regroup-after-run switch and the feature-face marks through
// which a process finds the already mapped features that own a face.
//
// The feature-model manager runs a process through its recognition-run base.
#pragma once

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgRecognitionRun.h"

class AQV_Lin_List;
class CMfgFeature;
class QVOutcome;
class UdfTemplateDefinition;

class CMfgProcess : public CMfgRecognitionRun {
public:
    CMfgProcess() = default;
    CMfgProcess(const CMfgProcess&) = delete;
    CMfgProcess& operator=(const CMfgProcess&) = delete;
    // Forgets the marked faces; attributes still on faces are not removed.
    virtual ~CMfgProcess() { markedFaces.RemoveAll(); }

    int Run(int* workBody, CMfgPtrList& features, int* referenceBody) override = 0;
    // 0 automatic, 1 local, 2 mill-turn, 3 interactive.
    virtual int GetProcessType() = 0;

    void SetRecognizeHoles(int value) { recognizeHoles = value; }
    void SetRecognizeCompoundHoles(int value) { recognizeCompoundHoles = value; }
    void SetRecognizePockets(int value) { recognizePockets = value; }
    void SetIncludeFilletedPockets(int value) { includeFilletedPockets = value; }
    void SetRecognizeGenericMilling(int value) { recognizeGenericMilling = value; }
    void SetRecognizeCAxisFeatures(int value) { recognizeCAxisFeatures = value; }
    void SetBossPocketPass(int value) { bossPocketPass = value; }
    // The recognition core's feature extraction in the core pocket pass; off unless asked for.
    void SetRecognizeCorePockets(int value) { recognizeCorePockets = value; }
    int GetRecognizeCorePockets() const { return recognizeCorePockets; }
    int GetRecognizeHoles() const { return recognizeHoles; }
    int GetRecognizeCompoundHoles() const { return recognizeCompoundHoles; }
    int GetRecognizePockets() const { return recognizePockets; }
    int GetIncludeFilletedPockets() const { return includeFilletedPockets; }

    // Registers every listed feature, the islands of pockets, slots and bosses and the members of
    // turn profile features on their faces.
    void MarkFeatureFaces(CMfgPtrList& features);
    // Removes the mark of every face that MarkFeatureFaces marked and forgets them.
    void ClearFeatureFaceMarks();
    // 1 when feature is a pocket or slot, every other feature has category 0 and the feature's
    // faces include all their faces.
    int CoversFeatureFaces(CMfgFeature* feature, CMfgPtrList& others);

    // The boss pocket pass: every protrusion boss (category 1) inside a pocket or slot is made an
    // island of it, recognizing the pocket or slot again around the boss on a copy of the
    // reference body when the list has none that encloses it.
    void RunBossPocketPass(int* workBody, CMfgPtrList& features, int* referenceBody);
    // 1 when a pocket or slot was found or made for the boss at index; the bosses handled are
    // recorded in `handled` (1 when attached as an island).
    int RecognizeAroundBoss(int index, CMfgPtrList& features, int* referenceBody, CMfgPtrList& found,
                            AQVOrderedMap<CMfgFeature*, int>& handled, AQVList<int>& done);
    // The first interpretation of the chain one of whose side faces meets its first end face at a
    // concave edge; the feature itself when none does.
    void ChooseBossInterpretation(CMfgFeature*& feature);
    // The first slot, or slot interpretation, whose CEFs hold every face, with its list index.
    CMfgFeature* FindEnclosingSlot(CMfgPtrList& features, const AQVList<int>& faces, int& index);
    void CollectBossRegionFaces(CMfgPtrList& bosses, AQVList<int>& faces);
    void AttachBossesAsIslands(CMfgFeature*& host, CMfgPtrList& bosses, CMfgPtrList& attached, int mode);
    // Runs a local sub-process on the faces of the body copy, fast and face by face.
    void RunLocalRecognition(const AQVList<int>& faces, int* bodyCopy, CMfgPtrList& found, int* referenceBody,
                             int mode);

    // The slot re-recognition pass (corner islands in slots off): slots with a side, corner or
    // virtual corner boss as a direct island are recognized again, fast and on a copy of the
    // reference body, from their faces and those of their related features; when that finds
    // anything, the old slots and their related features give way to the new features.
    void RerecognizeSlotsWithBossIslands(int* workBody, CMfgPtrList& features, int* referenceBody);
    // The faces to recognize again (appended to `faces`) and the features they replace (appended
    // to `replaced`, the slots with their children and islands, each once); 1 when any face was
    // collected. Nothing when corner islands in slots are on.
    int CollectSlotsWithBossIslands(CMfgPtrList& features, AQVList<int>& faces, CMfgPtrList& replaced);
    // Puts the features found in place of the replaced ones: those in the list leave it, lose their
    // links and are deleted, with their islands that nothing else holds; the found features are
    // appended. The list is regrouped before and after.
    void ReplaceRerecognizedSlots(CMfgPtrList& features, CMfgPtrList& replaced, CMfgPtrList& found);

    // User template registries (CMfgUserTemplates.cpp): process-wide lists, each a library of the
    // templates defined for the coming run and a list of the active ones, which the mappers read.
    // Only CreateUserFeatureTemplate reads the process (its options).
    void CreateUserHoleTemplateLists();
    // 0 when the library list is missing; else 1 when a template made from the faces under the
    // name was added. The body is not used.
    int DefineUserHoleTemplate(int body, const AQVList<int>& faces, const char* name, int kind);
    // Appends the first library template of that name (exact comparison) to the active list.
    int ActivateUserHoleTemplate(const char* name);
    // Removes the first active template of that name.
    int DeactivateUserHoleTemplate(const char* name);
    void DeleteUserHoleTemplateLists();
    static AQV_Lin_List* GetUserHoleTemplateLibrary();
    static AQV_Lin_List* GetActiveUserHoleTemplates();

    void StartUserFeatureTemplates();
    // Outcome 0, or CORVANE's MFG_UDF_ERROR_CANNOT_CREATE_TEMPLATE, ..._DISCONNECTED_FACE_TEMPLATE
    // or ..._ZERO_FACE_TEMPLATE.
    QVOutcome CreateUserFeatureTemplate(const UdfTemplateDefinition& definition);
    QVOutcome CreateUserFeatureTemplate(int body, const AQVList<int>& faces, const char* name);
    int ActivateUserFeatureTemplate(const char* name);
    int DeactivateUserFeatureTemplate(const char* name);
    // Templates with more faces first.
    void SortActiveUserFeatureTemplates();
    // The active user feature templates (null when not started); no process state is read.
    static AQV_Lin_List* GetSelectedFacesetTemplates();
    static AQV_Lin_List* GetUserFeatureTemplateLibrary();
    void EndUserFeatureTemplates();

protected:
    // Takes the feature at index out of the list, detached from its relatives, and deletes it; the
    // islands it held that the list does not hold yet are appended to the list first.
    static void DeleteFeatureKeepingIslands(CMfgPtrList& features, int index);
    // The feature takes the earlier features it covers as its interpretations: each of them is
    // detached, leaves the accumulated list and is taken off the marks of its faces.
    static void TakeOverCoveredFeatures(CMfgFeature* feature, CMfgPtrList& covered, CMfgPtrList& accumulated);

    AQVList<int> markedFaces;
    int recognizeHoles = 1;
    int recognizeCompoundHoles = 1;
    int recognizePockets = 1;
    int includeFilletedPockets = 1;
    int recognizeGenericMilling = 0;
    int recognizeCAxisFeatures = 0;
    int bossPocketPass = 1;
    int recognizeCorePockets = 0;

private:
    void MarkOneFeature(CMfgFeature* feature);
};
