// The local recognition process: recognizes features only where the user points. It is given the
// picked faces of the reference body and a selection mode, runs the requested family mappers
// through their local entry on the working copy, keeps the features the picks justify and hands
// the survivors back like the automatic process.
#pragma once

#include <vector>

#include "containers/AQVList.h"
#include "containers/AQVOrderedMap.h"
#include "containers/CMfgPtrList.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgProcess.h"

class CMfgFeature;
class CMfgModuleMapper;

class CMfgLocalProcess : public CMfgProcess {
public:
    // The selection modes of the "Local Recognition Options" dialog.
    enum SelectionMode {
        FacePick = 0,          // "Face Pick": every face of a feature must be picked
        SmartFacePick = 1,     // "Smart Face Pick"
        IncludeNeighbours = 2, // "Include Neighbours": the picks grow by their neighbours
        SingleLevel = 3,       // "Single Level Recognition"
        MultiLevel = 4         // "Multi Level Recognition"
    };

    CMfgLocalProcess() = default;
    ~CMfgLocalProcess() override { accumulated.RemoveAll(); }

    // The number of features in `features` after the run.
    int Run(int* workBody, CMfgPtrList& features, int* referenceBody) override;
    int GetProcessType() override { return 1; }

    // 0 to 4; any other value leaves the mode unchanged.
    void SetSelectionMode(int mode) {
        if (mode >= 0 && mode <= 4) selectionMode = mode;
    }
    int GetSelectionMode() const { return selectionMode; }
    void SetSelectedFaces(const AQVList<int>& faces) { pickedFaces = faces; }
    void SetTurnFaces(const AQVList<int>& faces) { turnFaces = faces; }
    void GetTurnFaces(AQVList<int>& faces) const { faces = turnFaces; }
    void AddPriorFeatures(const CMfgPtrList& features) { priorFeatures.AddTailList(&features); }
    void SetRelaxedSlotTest(int value) { relaxedSlotTest = value; }
    void SetMillTurnPocketMode(int mode) { millTurnPocketMode = mode; }
    int GetMillTurnPocketMode() const { return millTurnPocketMode; }
    // Switches every family off but the user-defined features.
    void SelectUserFeaturesOnly();
    void SetCAxis(const double direction[3], const double point[3]);
    void GetCAxis(double direction[3], double point[3]) const;
    // 1 once the mill-turn process gave the run an axis (SetCAxis with a non-null direction), else 0.
    int GetAxisFlag() const { return cAxisGiven; }
    // The faces of the working body the current mapper of the run works on.
    void GetFaceList(AQVList<int>& faces) const { faces = runFaces; }
    // Maps each face of body A to the first face of body B that holds a point inside it (0 when
    // none does); a face already mapped keeps its entry. 1 when both bodies have faces, else 0.
    int BuildFaceCorrespondence(int* bodyA, int* bodyB);
    // The same correspondence from a body to its copy (QVBody::Copy, unchanged since), whose faces
    // come in the body's order on the body's own geometry: a face with a point inside it off its
    // edges maps to the face in its place without a search.
    int BuildCopyCorrespondence(int* body, int* copy);
    // Appends the image of every listed face the correspondence holds; the in list's count.
    int TranslateFaces(const AQVList<int>& in, AQVList<int>& out) const;

    // The mapper list the switches and options ask for, in running order.
    std::vector<CMfgMapperKind> PlanMappers() const;
    // The picks as the mode widens them ("Include Neighbours" adds each neighbour once).
    void WidenPicks(AQVList<int>& picks) const;
    // Keeps the features of one mapper that the picks justify and that repeat no earlier feature;
    // the others are deleted (their islands are tested in their place).
    void FilterLocalFeatures(CMfgPtrList& features);
    // Of the features of the C-axis step, the C-axis kinds (types 5 and 52 to 54) stay in
    // `features`; the others move to the end of `leftovers`.
    static void SplitCAxisFeatures(CMfgPtrList& features, CMfgPtrList& leftovers);
    // Every face of every listed feature is claimed by that feature (later ones win).
    void RecordClaimedFaces(CMfgPtrList& features);
    // Deletes the listed features that have a claimed face; the others stay.
    void KeepUnclaimedFeatures(CMfgPtrList& features);
    // Takes off the pockets of the list every face that an accumulated or prior feature owns; a
    // pocket left without faces leaves the list and is deleted. Nothing without such features.
    void TrimGenericMillingPockets(CMfgPtrList& features);
    // The faces of the hole features of the list whose hole chain is still in the selection.
    static void CollectSelectedHoleFaces(CMfgPtrList& features, AQVList<int>& faces);

protected:
    // A new mapper of the family, owned by the caller: the user-feature mapper, else the one the
    // family's registered factory makes (CMfgMapperRegistry.h); null for a family whose mapper is
    // not part of this build or not registered.
    virtual CMfgModuleMapper* CreateMapper(CMfgMapperKind kind);

    int selectionMode = SmartFacePick;
    AQVOrderedMap<int, CMfgFeature*> claimedFaces;
    AQVList<int> pickedFaces;
    AQVList<int> turnFaces;
    CMfgPtrList accumulated;
    CMfgPtrList priorFeatures;
    int relaxedSlotTest = 0;
    int millTurnPocketMode = 0;
    int userFeaturesOnly = 0;
    double cAxisDirection[3] = {0.0, 0.0, 0.0};
    double cAxisPoint[3] = {0.0, 0.0, 0.0};
    int cAxisGiven = 0;
    AQVList<int> runFaces;
    AQVOrderedMap<int, int> faceCorrespondence;

private:
    int PassesPicks(CMfgFeature* feature, const AQVList<int>& picks) const;
};
