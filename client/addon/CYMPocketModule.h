// Presenter of the pocket family: pockets, C-axis features, slots and grooves, machining volumes,
// bosses, locking features and end cuts. Rows give the feature's kind, types, face-list counts,
// depth, axis, draft and profile shapes; nodes colour the feature's faces by face list and list
// its profiles, islands, other interpretations and wall-chain wire bodies.
#pragma once

#include "addon/YMQVModule.h"
#include "containers/AQVOrderedMap.h"

class CMfgMillingFeature;
class CMfgShape;
class QVSketch;

class CYMPocketModule : public YMQVModule {
public:
    CYMPocketModule() = default;
    ~CYMPocketModule() override;

    CDisplay GetParameters(CMfgFeature* feature, CDisplay display) override;
    int AddFeatureNode(CMfgFeature* feature, HTREEITEM parent, unsigned number) override;
    // A machining volume's solid ("FeatSolid ") with the stock left after it ("WIP after ") under
    // the parent; 0 when the feature has no solid.
    int AddMcVolumeNode(CMfgFeature* feature, HTREEITEM parent, unsigned number) override;
    // Deletes the scene entities registered under the feature, its profile sheets, its solid and
    // its stock; 0.
    int RemoveFeatureDisplay(CMfgFeature* feature, HTREEITEM root) override;

    // While nonzero the nodes leave out the other interpretations and the relation headings (the
    // listing of machining set-ups).
    void SetSetupMode(int value) { m_setupMode = value; }
    int GetSetupMode() const { return m_setupMode; }

    // Texts of the feature's codes.
    static CString GetVolumeTypeText(CMfgMillingFeature* feature);
    static CString GetEndTypeText(CMfgMillingFeature* feature);
    static CString GetSlotTypeText(CMfgMillingFeature* feature);
    static CString GetMachiningTypeText(CMfgMillingFeature* feature);
    // "Shape" and the shape's dimensions; nothing for a null shape.
    static void AddShapeRows(const CMfgShape* shape, CDisplay& display);
    // The counts of the eleven face lists, for pockets, C-axis features, slots and bosses only.
    static void AddFaceLegend(CMfgMillingFeature* feature, CDisplay& display);
    // The rows of a tee groove.
    static void AddTeeGrooveRows(CMfgMillingFeature* feature, CDisplay& display);

    void AddProfileNodes(CMfgMillingFeature* feature, HTREEITEM item);
    void AddIslandNodes(CMfgMillingFeature* feature, HTREEITEM item);
    void AddOtherInterpretations(CMfgFeature* feature, HTREEITEM item);
    // "Profile Curve" with the profile-curve sketch of a tee groove; nothing for other features.
    void AddProfileCurveNode(CMfgMillingFeature* feature, HTREEITEM item);
    // "Module Interpretation" with the features other modules recognised on the same faces.
    void AddModuleInterpretations(CMfgFeature* feature, HTREEITEM item);
    // "Sweep Curve" with the wire body drawn by the active part's kernel session object; nothing
    // for a tag of 0. The node's group, or null.
    IKIVUEnt* AddSweepCurveNode(int wireBody, CMfgFeature* feature, HTREEITEM item);
    // The sketch drawn into the 3-D sketch entity, which then joins the group; nothing when either
    // is null.
    static void DrawSketch(const QVSketch& sketch, IKIVUEnt* drawing, IKIVUEnt* group);
    // The mapping node and one pair node per entry whose two entities exist; null for an empty map.
    IKIVUEnt* AddEdgeEdgeMappingNode(const AQVOrderedMap<int, int>& map, HTREEITEM item);
    IKIVUEnt* AddEdgeFaceMappingNode(const AQVOrderedMap<int, int>& map, HTREEITEM item);

private:
    IKIVUEnt* AddMappingNode(const AQVOrderedMap<int, int>& map, HTREEITEM item, const char* heading,
                             const char* pair);
    void AddWireBodies(CMfgFeature* feature, HTREEITEM item, IKIVUEnt* featureGroup);
    // A red node of the feature under the item showing the sketch in a new 3-D sketch of the
    // active view.
    void AddSketchNode(CMfgMillingFeature* feature, HTREEITEM item, const char* text, const QVSketch& sketch);

    int m_setupMode = 0;
};
