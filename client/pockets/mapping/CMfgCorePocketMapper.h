// The core pocket mapper: it runs the recognition core's automatic feature recognizer on a body (or
// on picked faces) and turns the shapes it returns into pockets, slots and bosses of the feature
// model. Before a run it sets the recognizer's controls from the recognition options.
//
// Ownership: the body the caller gives stays the caller's; the recognizer's result body is handed
// on as the out body (the caller owns it then) or deleted when the run fails. Every entry gives 1
// when recognition ran to its end and 0 for a null context, a missing process link, a null body,
// a stop from the application at the first progress question, or a failed recognizer (which is also
// posted to the application as a failure record with its reason).
#pragma once

#include <vector>

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "containers/CMfgPtrList.h"
#include "process/CMfgModuleMapper.h"

class AQS;
class CMfgFeature;
class CMfgMillingFeature;
class CMfgRecognitionOptions;
struct FTree;

// The progress codes of the core pocket mapper: before recognition (0 percent) and after it (100).
constexpr int kCorePocketProgressStart = 11;
constexpr int kCorePocketProgressEnd = 15;
// The words of the failure record a run posts (QV_FAILED, through the notification hook) when its
// recognizer did not run (not asked for by the process, or failed), so that a run that finds nothing for that reason does not pass as a run
// that looked and found no pocket.
constexpr const char* kCorePocketNotRunText =
    "core pocket recognition found nothing: the recognition core's feature extraction did not run";
// The words of the record a run posts when the recognizer ran and extracted no feature volume.
constexpr const char* kCorePocketNothingFoundText =
    "core pocket recognition found nothing: the recognition core extracted no feature volume";

// The feature type code a recognized shape becomes: 0 none (also a double-blind shape, end kind
// 1), 8 a boss (a protrusion), else by shape kind: 1, 5, 9 a pocket (4); 2, 3, 6, 7 a slot (6);
// any other kind none.
int CorePocketTypeCode(int shapeKind, int endKind, int protrusion);
// The feature's end type from the shape's end kind: 0 blind (1), 1 double blind (2), 2 through (3),
// other values 0.
int CorePocketEndType(int endKind);
// The feature's volume type from the protrusion flag: 0 depression (1), 1 protrusion (2), else 0.
int CorePocketVolumeType(int protrusion);

class CMfgCorePocketMapper : public CMfgModuleMapper {
public:
    // Starts chamfer/fillet recognition for the mapper's lifetime.
    CMfgCorePocketMapper();
    // Ends chamfer/fillet recognition, forgets the run's face map and mapping context.
    ~CMfgCorePocketMapper() override;

    void SetFilletedFeatures(int value) { m_filletedFeatures = value; }
    int GetFilletedFeatures() const { return m_filletedFeatures; }
    void SetExcludeHoleFaces(int value) { m_excludeHoleFaces = value; }
    int GetExcludeHoleFaces() const { return m_excludeHoleFaces; }
    int GetFilterWithoutProfile() const { return m_filterWithoutProfile; }

    int Map(int* workBody, CMfgPtrList& features, int* outBody, CMfgMappingContext* context) override;
    int MapLocal(AQVList<int>& faces, int* workBody, CMfgPtrList& features, int* outBody,
                 CMfgMappingContext* context) override;

    // Sets the recognizer's controls for a run from the options: 407 the corner-protrusion switch,
    // 403 the filleted-features flag, 408 off, 411 on, 150 151 153 on, 152 off, 412 off, and 4 on
    // (after "Filter Pocket Without Profile" has been read into the mapper).
    void ApplyRecognitionControls(const CMfgRecognitionOptions& options);
    // The recognizer's post-recognition notice with its result body: each face of that body whose
    // part link names a face keyed in the running context's map is mapped to that face's entry.
    // 1 when the body has faces and a run is under way, else 0.
    int OnPostRecognition(int* body);
    const AQVOrderedMap<int, int>& GetRecognitionFaceMap() const;

protected:
    // The recognition core's automatic recognizer, when the process asks for it (else 0, nothing
    // run): on the body (faces null; with hole faces excluded, on the body's other faces) or on
    // the listed faces with both switches as given. It
    // keeps the feature tree, writes a copy of the tree's result body (0 for none; the caller owns
    // it) and the number of shapes found, and gives 1 when it ran, 0 when it failed.
    virtual int RecognizeFeatures(int body, const AQVList<int>* faces, int switches, int& resultBody,
                                  int& shapes);

    // The hole faces of the body: every face of every hole the hole recognizer finds on it.
    AQVList<int> CollectHoleFaces(int body);
    // Turns the shapes of the feature tree into features of m_features, each shape at most once,
    // relating them by the links between their feature volumes; 1 when any feature was made.
    int MapFeatureTree();
    // The feature of one shape (category 1): a pocket, slot or boss; null for any other shape.
    CMfgFeature* CreateFeature(AQS* shape);
    void FillMillingFeature(AQS* shape, CMfgMillingFeature* feature);
    // The feature's face lists from the shape's face set by role; the blend faces of the shape's
    // chamfer and fillet features are taken out of them. 1 when one of those features is a bottom
    // blend (a side face of it is a FaceIds5 face) whose springs are split apart, else 0.
    int AssignFaceLists(AQS* shape, CMfgMillingFeature* feature);
    // A slot (or boss) and the same feature as reached through each planar end face that offers
    // another direction of access: the shape is re-derived along it (the shape keeps the last
    // direction) and each reach that is still a slot (boss) joins the group. With the profile
    // filter, slots without both profile sheets leave a group of several (and are deleted). The
    // group's first feature, owning the others through its chain of next features; null when the
    // filter left none (the given feature is then deleted).
    CMfgMillingFeature* MapSlot(AQS* shape, CMfgMillingFeature* feature);
    CMfgMillingFeature* MapBoss(AQS* shape, CMfgMillingFeature* feature);
    // Fill a slot or boss: the milling feature, then its slot type from the shape kind.
    void FillSlot(AQS* shape, CMfgMillingFeature* feature);
    void FillBoss(AQS* shape, CMfgMillingFeature* feature);
    FTree* GetFeatureTree() const { return m_tree; }
    // Takes over the tree (a tree held before is deleted).
    void AdoptFeatureTree(FTree* tree);
    CMfgPtrList& MappedFeatures() { return m_features; }

private:
    std::vector<CMfgMillingFeature*> MapSlotGroup(AQS* shape, CMfgMillingFeature* feature, int type);
    int Run(AQVList<int>* faces, int* workBody, CMfgPtrList& features, int* outBody,
            CMfgMappingContext* context);

    CMfgPtrList m_features;
    FTree* m_tree = nullptr;  // the recognizer's result, owned
    AQVOrderedMap<int, int> m_copyFaces;  // faces of the tree's result body to those of its copy
    int m_filletedFeatures = 0;
    int m_local = 0;
    int m_excludeHoleFaces = 0;
    int m_filterWithoutProfile = 0;
};
