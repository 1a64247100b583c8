// Presenter of turned features: internal and external elements, end profiles, grooves, stepped
// grooves, groove profiles, uniform groove clusters, turn feature blocks, face profiles, user turn
// profiles and seats. Besides the feature's node with its faces it shows the turned profile: the
// chain of its profile segments drawn as red wires by the part's kernel session object, with one
// node per segment, and the rows of a selected segment. It also lists the stepped grooves that the
// grouping of grooves makes and the face-profile association of a mill-turn run.
#pragma once

#include "MIL/para/MDL/QVProfileSegment.h"
#include "addon/YMQVModule.h"
#include "containers/AQVOrderedMap.h"
#include "containers/CMfgPtrList.h"

class CYMTurnFeatureModule : public YMQVModule {
public:
    typedef AQVList<QVProfileSegment*> SegmentList;

    CYMTurnFeatureModule() = default;
    ~CYMTurnFeatureModule() override;

    CDisplay GetParameters(CMfgFeature* feature, CDisplay display) override;
    // The feature's node, its profile nodes, relation headings and member nodes; 0 for null.
    int AddFeatureNode(CMfgFeature* feature, HTREEITEM parent, unsigned number) override;
    // Turned features leave nothing to release; 0.
    int RemoveFeatureDisplay(CMfgFeature* feature, HTREEITEM root) override;
    // "Curve Type", "Start Pos" and "End Pos" of profile segment `segment` (0-based) of the feature:
    // of its ordered profile when ordered is 1, else of its profile. Nothing outside the list.
    CDisplay GetProfileCurveParameters(CMfgFeature* feature, CDisplay display, int segment, int ordered) override;
    // The same for the path of a stepped groove or a uniform groove cluster; a stepped groove's
    // path runs the other way, so its start and end are shown exchanged.
    CDisplay GetPathProfileParameters(CMfgFeature* feature, CDisplay display, int segment, int ordered) override;

    // Set by the recognition module while it lists the features of a machining set-up.
    void SetSetupMode(int value) { m_setupMode = value != 0 ? 1 : 0; }
    int GetSetupMode() const { return m_setupMode; }

    // A node labelled `text` under the item whose red group holds the segments' wires (none when
    // the list is empty), with one node per segment (segmentNodes) or per path segment (pathNodes)
    // under it. 0 for a null feature.
    int AddTurnProfileNode(CMfgFeature* feature, HTREEITEM item, const SegmentList& segments, const char* text,
                           int segmentNodes, int pathNodes);
    // The same for an ordered list; 0 also for a null list.
    int AddOrderedTurnProfileNode(CMfgFeature* feature, HTREEITEM item, const SegmentList* segments,
                                  const char* text, int segmentNodes, int pathNodes);
    // One node per non-null segment, "Profile Segment  %d" (two blanks) for profile segments and
    // "Profile Segment %d" (one blank) for path segments, numbered from 1. The ordered forms give 0
    // for a null list.
    int AddProfileSegmentNodes(CMfgFeature* feature, HTREEITEM item, const SegmentList& segments);
    int AddOrderedProfileSegmentNodes(CMfgFeature* feature, HTREEITEM item, const SegmentList* segments);
    int AddPathSegmentNodes(CMfgFeature* feature, HTREEITEM item, const SegmentList& segments);
    int AddOrderedPathSegmentNodes(CMfgFeature* feature, HTREEITEM item, const SegmentList* segments);
    // The member features of an end profile, a groove profile, a stepped groove or a cluster,
    // numbered from 0, each with its profile nodes and relation headings.
    int AddMemberNodes(CMfgFeature* feature, HTREEITEM item);

    // A stepped groove under the module's "Stepped Grooves" item, with its member grooves.
    int AddSteppedGrooveNode(CMfgFeature* steppedGroove, HTREEITEM parent, unsigned number);
    int AddSteppedGrooveMembers(CMfgFeature* steppedGroove, HTREEITEM item);

    // "Face-Profile Association" under the parent with a "face %d" and a "profile %d" node per
    // entry of the map from face tag to profile segment (QVProfileSegment*), in insertion order.
    // The face lists (one per entry) are not shown. 0 without an active part.
    int AddFaceProfileAssociation(const AQVOrderedMap<int, void*>& faceProfiles, HTREEITEM parent,
                                  const CMfgPtrList* faceLists) override;
    int AddFaceProfileItems(int face, QVProfileSegment* segment, HTREEITEM association, int number);

private:
    int m_setupMode = 0;
};
