// Base of the presenters: one per feature family, turning feature-model objects into tree items
// of the host's model tree, coloured face groups of its scene and "Parameter"/"Value" rows.
//
// Every node a presenter makes carries a scene group as its item data and the group carries the
// tree item back (the group's second data word) and the feature (its first data word). The group's
// identifier is a kind code the recognition module reads back: 9 the group of one feature, 11 a
// sub-group (relation heading, wire bodies, face lists), 20 a user-feature face group.
#pragma once

#include "addon/CDisplay.h"
#include "afx/afxwin.h"
#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "containers/CMfgPtrList.h"

class CMfgFeature;
class CTreeCtrl;
class IKIVUEnt;
class IKIVUScene;

// Group kind codes kept in the identifier of the presenters' scene groups.
constexpr long long kYMFeatureGroupId = 9;
constexpr long long kYMSubGroupId = 11;
constexpr long long kYMUserFaceGroupId = 20;

// A face group to be built by YMQVModule::MakeFaceGroup.
struct YMFaceSetRecord {
    AQVList<int> faces;
    HTREEITEM parent = nullptr;  // no tree item when null
    CString label;
    const float* color = nullptr;   // RGBA, or null for the scene's default
    const float* select = nullptr;  // RGBA, or null for the default selection colour
    void* userData = nullptr;
};

class YMQVModule {
public:
    virtual ~YMQVModule();
    // Appends the rows of the feature; the base leaves the display unchanged.
    virtual CDisplay GetParameters(CMfgFeature* feature, CDisplay display);
    // 1 when a node was made under the parent item, numbered by the running number; the base makes none.
    virtual int AddFeatureNode(CMfgFeature* feature, HTREEITEM parent, unsigned number);
    virtual int AddMcVolumeNode(CMfgFeature* feature, HTREEITEM parent, unsigned number);
    virtual int RemoveFeatureDisplay(CMfgFeature* feature, HTREEITEM root);
    // The node of a related feature under a relation heading, labelled with the feature's place in
    // the active part's container (its constituent list when the flag is 1); 1 when made.
    virtual int AddRelatedFeatureNode(CMfgFeature* feature, HTREEITEM heading, int constituents);
    virtual CDisplay GetProfileCurveParameters(CMfgFeature* feature, CDisplay display, int segment, int ordered);
    virtual CDisplay GetPathProfileParameters(CMfgFeature* feature, CDisplay display, int segment, int ordered);
    // The turned parts' face-profile association: the map from face tag to profile segment
    // (QVProfileSegment*) and one face list (AQVList<int>*) per entry, both the caller's, shown
    // under the parent item; 1 when shown. The base shows nothing.
    virtual int AddFaceProfileAssociation(const AQVOrderedMap<int, void*>& faceProfiles, HTREEITEM parent,
                                          const CMfgPtrList* faceLists);

    // The display name by type code ("Hole ", "CounterBoreHole " ...); empty for null or unlisted.
    static CString GetFeatureName(CMfgFeature* feature);
    // The tree icon by type code; -1 for a null feature.
    static int GetFeatureImage(CMfgFeature* feature);

    // One relation heading under the parent item when the feature has related features of that kind.
    void AddParentFeatures(CMfgFeature* feature, HTREEITEM parent);
    void AddChildFeatures(CMfgFeature* feature, HTREEITEM parent);
    void AddConstituentFeatures(CMfgFeature* feature, HTREEITEM parent);
    void AddInteractingFeatures(CMfgFeature* feature, HTREEITEM parent);

    // A face group (identifier 20) from the record; null without faces, scene or group.
    IKIVUEnt* MakeFaceGroup(const YMFaceSetRecord& record);

protected:
    YMQVModule() = default;
};

// Shared helpers of the presenters (host access, groups, items).
namespace ymqv {

// The colours the presenters use (RGBA).
extern const float kRed[4];
extern const float kLightBlue[4];
extern const float kBronze[4];
extern const float kCyan[4];
extern const float kTeal[4];
extern const float kOlive[4];
extern const float kBlue[4];

// The active host document's model tree and scene; null when there is none.
CTreeCtrl* ActiveTree();
IKIVUScene* ActiveScene();
// A new empty group of the active scene with the identifier set afterwards, the feature as user
// data and the two colours (either may be null to keep the default); null without a scene.
IKIVUEnt* MakeGroup(long long id, void* userData, const float* select, const float* color);
// Adds the scene entity of every tag that has one to the group.
void AddFaces(IKIVUEnt* group, const AQVList<int>& tags);
// The feature's face tags.
AQVList<int> FaceTags(CMfgFeature* feature);
// Inserts the label as last child, with the group as item data and the icon (none when negative);
// the group gets the item back when wanted. Null without a tree.
HTREEITEM InsertNode(const char* label, HTREEITEM parent, IKIVUEnt* group, int icon, bool giveGroupItem);
// The group that is an item's data, or null.
IKIVUEnt* GroupOfItem(HTREEITEM item);
// The label followed by the number formatted with the format.
CString Numbered(const char* label, const char* format, long long number);

}  // namespace ymqv
