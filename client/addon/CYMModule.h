// The recognition driver of one part: its options, its feature-model manager, the features shown
// in the tree and the state of what was recognised. A run builds a process, lets the manager run it
// under the cancel dialog while the progress callback reports the library's events, and shows the
// features as tree nodes with scene groups, plus the faces no feature owns.
//
// While a run is inside the library the message pump of the cancel dialog handles the host's
// commands; IsRunInProgress tells the commands that must wait, a document closed meanwhile is
// deleted only after the run has unwound, and the run then stops at the library's next progress
// call.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "addon/CYMLocalSelectionDlg.h"
#include "addon/CYMModuleSelection.h"
#include "addon/CYMModuleState.h"
#include "afx/afxcmn.h"
#include "containers/AQVList.h"
#include "containers/CMfgPtrList.h"

class CCorvaneManager;
class CMfgFeature;
class CDisplay;
class CMfgRecognitionOptions;
class CMfgMillTurnProcess;
class CMfgRecognitionRun;
class CMfgSetup;
class IKIVUScene;
class QVRegion;
class SweepRecognitionOptions;
class CYMAbort;
class CYMChainAxisCache;
class CYMModelDoc;
class CYMDoc;
class YMQVModule;
class IKIVUDoc;
class IKIVUEnt;
class IKIVUView;
struct CMfgProgressRecord;

// The texts of the set-up rows "Mill Direction" and "Mill Location" for the set-up kinds of a
// feature. Each row has its own text: an unlisted kind gives an empty text, never the other row's.
void YMSetupRowTexts(int directionKind, int locationKind, CString& direction, CString& location);
// The 0-based segment index of a segment node's number text ("12" of "Segment 12"); the whole
// number counts, so segment 112 is index 111. -1 for a text that is no positive number.
int YMSegmentIndexOf(const CString& numberText);

// The part's module interface used by generic code (the zoom command).
class CEvalModule {
public:
    virtual ~CEvalModule() = default;
    virtual void GetFeatureEntities(IKIVUEnt* entity, CObList& entities) = 0;
    virtual IKIVUEnt* GetSelectedEntity() = 0;
    // Fits the active view to the selected feature's entities, turned so that the feature is seen
    // along the reference direction.
    void ZoomToFeature();
};

// The rotation (nine doubles, row by row) that turns the direction of the first listed face (its
// normal) or edge (the product of the direction to its middle and its tangent) onto the reference
// viewing direction (0.5, 0.4330127, 0.75); the identity when no entity qualifies or the direction
// is already the reference. Nothing is written for an empty list or a null output.
void ComputeFeatureViewRotation(CEvalModule* module, CObList& entities, double* rotation);

class CYMModule : public CEvalModule {
public:
    CYMModule();
    ~CYMModule() override;
    CYMModule(const CYMModule&) = delete;
    CYMModule& operator=(const CYMModule&) = delete;

    void GetFeatureEntities(IKIVUEnt* entity, CObList& entities) override;
    IKIVUEnt* GetSelectedEntity() override;

    CMfgRecognitionOptions* GetOptions() const { return m_pOptions; }
    CCorvaneManager* GetManager() const { return m_pManager; }
    void SetGenericMilling(int value) { m_genericMilling = value; }
    int* GetGenericMillingFlag() { return &m_genericMilling; }
    // The presenter of the feature's family; null for a null feature and for families without one.
    YMQVModule* GetPresenter(CMfgFeature* feature) const;
    int GetGenericMilling() const { return m_genericMilling; }
    const CYMModuleState& GetState() const { return m_state; }
    const CMfgPtrList& GetFeatureList() const { return m_features; }
    HTREEITEM GetFeaturesItem() const { return m_hFeatures; }
    // The number of features with a node in the tree.
    int GetShownCount() const { return static_cast<int>(m_shown.size()); }
    // The axes of the milling feature chains shown, each computed once; emptied at reset, when
    // the chains it knows may be gone.
    CYMChainAxisCache* GetChainAxes() const { return m_pChainAxes.get(); }

    void ClearFeatureList();
    // The ids of the faces and of the edges selected in the active view, in selection order.
    void CollectSelection();
    const std::vector<int>& GetSelectedFaces() const { return m_faceSelection; }
    const std::vector<int>& GetSelectedEdges() const { return m_edgeSelection; }
    // The module's text; nothing writes it.
    virtual const CString& GetText() const { return m_text; }
    int RunAutomaticAll();
    // "Automatic All" on every part of a model of several bodies, in the order of the file: each
    // part's features go under its own item of the tree, and the view then shows the features of
    // every part. The loop ends at a run that is cancelled or fails, and when the document closes.
    // The number of features of all parts.
    static int RunAutomaticAllParts(CYMModelDoc& model);
    int RunAutomatic(CYMModuleSelection selection);
    // Recognition restricted to the faces picked in the view.
    int RunLocalAll();
    int RunLocalSelective(CYMLocalSelection selection);
    // Turn regions about the axis of the first picked face (make 0 makes none); the records of an
    // earlier call are deleted with their nodes, so that none is left unowned.
    int MakeTurnRegions(int make);
    // Turn regions of the body bounded by the picked edges, about the axis of the first picked
    // face; they are added after the regions already listed. 1 when regions were made.
    int MakeRegions();
    // Turned features of the regions the user picks in the region selection dialog.
    int RunTurnFeatures();
    // The records become the module's and get their "Region N" nodes under "Regions" (made when
    // missing), numbered after those listed; with replace the earlier records and their nodes go
    // first. The list is emptied; 0 (and the records deleted) without a tree.
    int ShowTurnRegions(CMfgPtrList& made, int replace);
    int RunMillTurnAll();
    int RunMillTurnSelective(CYMModuleSelectionTurn selection);
    // One sweep from the shell faces and the end face (0 for none), under the cancel dialog with the
    // progress callback registered like every other run.
    int RunInteractiveSweep(const std::vector<int>& shellFaces, int endFace, const SweepRecognitionOptions& options);
    // 1 when the fifth pop-up of the main window's menu holds command 14694 checked.
    static int IsFaceProfileAssociationOn();
    int GetTurnRegionCount() const { return m_turnRegions.GetCount(); }
    // The TqvRegionInfo records the module keeps and shows under "Regions".
    const CMfgPtrList& GetTurnRegions() const { return m_turnRegions; }
    void Reset();
    // Result edits: each shows again every feature the manager holds, numbered from 1.
    void GenerateInteractionInfo();
    // Deletes the selected feature from the container; 1 when one was deleted.
    int DeleteFeature();
    void ReverseReOrientFeature();
    // Groups the grooves at the picked edges into stepped grooves and shows them under "Stepped
    // Grooves", numbered on from those shown before; only the start message when none is made.
    void GroupAsSteppedGrooves();
    // 1 when the feature is one of the stepped grooves the module made and shows.
    int IsSteppedGrooveShown(const CMfgFeature* feature) const;

    // Adds the nodes of the features from index first of the list on, the machining-volume nodes
    // in the blank's tree, the set-ups when the options group features by set-up direction, then
    // "Unanalysed Faces" with its connected regions.
    int BuildResultTree(int first);
    // "Machining Setups" under the part's item (an earlier one is replaced) with one "Setup N" per
    // set-up and its features numbered from 1; the number of set-ups.
    int AddMachiningSetups(AQVList<CMfgSetup*>& setups, CTreeCtrl& tree, IKIVUScene& scene);
    // The nodes of a set-up's features, numbered from 1; the number of features with a presenter.
    int AddSetupFeatures(const CMfgPtrList& features, HTREEITEM parent);
    // The faces of the features shown (with the islands of pockets, C-axis features, slots and
    // bosses), each once; their count.
    int CollectFeatureFaces(AQVList<int>& faces);
    HTREEITEM AddUnanalysedFaces(HTREEITEM parent, const AQVList<int>& faces);
    // "Region N" under the parent for each connected face set; 0 without an active part.
    int AddUnanalysedRegions(HTREEITEM parent, AQVList<QVRegion*>& regions);
    // "McVolume Features" in the blank part's tree with the machining volumes from index first of
    // the list on; 0 without a blank part or its document.
    int AddMcVolumeFeatures(int first);
    HTREEITEM GetSetupsItem() const { return m_hSetups; }
    HTREEITEM GetMcVolumeItem() const { return m_hMcVolume; }
    IKIVUDoc* GetBlankDocument() const { return m_pBlankDoc; }
    void OnItemSelected(IKIVUEnt* partGroup, IKIVUEnt* group, int, int isPartItem);
    int ShowSelectedItem();
    // The rows "Mill Direction" and "Mill Location" of the feature's set-up record; none without one.
    static void AddSetupRows(CDisplay& rows, CMfgFeature* feature);
    void OnViewPick();
    virtual void OnViewModeChanged(int) {}
    int AddContextMenuItems(CMenu* menu, IKIVUEnt* topGroup, IKIVUEnt* clickedGroup, int clickedIsTop);

    // The progress function the library calls; 0 asks it to stop.
    static int RecognitionProgressCallback(CMfgProgressRecord* record);
    // The message-bar text of a progress code after counting it; empty for codes without text.
    static CString ProgressText(int code);
    static void ResetProgressCounters();
    static void OpenCancelDialog();
    static void CloseCancelDialog();
    static CYMAbort* GetCancelDialog();

    static BOOL IsRunInProgress();
    // Makes the current run stop at its next progress call.
    static void RequestStop();
    // The document is deleted once no run is in progress (at once when none is).
    static void DeferDelete(CYMModelDoc* document);
    static void FlushDeferredDeletes();

private:
    struct RunScope;
    // Features of the container not yet in the list are appended; the number appended.
    int AppendNewFeatures();
    IKIVUEnt* MakeGroup(long long id, const float* highlight);
    int MakeUserHoleTemplates(class CMfgProcess& process, int activateAlways);
    // A user feature template from the connected set of picked faces that holds the first one,
    // made and activated in the process's template registry; 0 without picked faces.
    int MakeSimilarFeatureTemplate(class CMfgProcess& process, int body);
    void RemoveFeatureNodes();
    // The run ended by Cancel or by a close of the document: what the user is told.
    int FinishStoppedRun(int added);
    // The mill-turn run on the turn-region list, with the selection's families when one is given.
    int RunMillTurn(const CYMModuleSelectionTurn* selection);
    void RemoveRegionNodes();
    // "Profile N" under the node of each record of the module's list.
    void AddRegionProfiles(const CMfgPtrList& records);
    // The profile segment the mill-turn process gave each face of the body, with the faces that lie
    // on one turned face with it, handed to the turn presenter; the pairs and lists are freed after.
    // The number of pairs.
    int ShowFaceProfileAssociation(CMfgMillTurnProcess& process, int body);
    void RemoveSetupNodes();
    // The blank part opened for machining volumes is closed and the part's document activated.
    void CloseBlankPart();
    // Resets the part's results through its model document and lists every feature the manager
    // holds, each once.
    void RefillFromManager();
    // The local run with the selection's choices; all families when selection is null.
    int RunLocal(const CYMLocalSelection* selection);
    // The manager reports the run's events to this add-on's callback with a fresh continue flag, so
    // that an earlier cancelled run does not stop this one, and its tolerances are reset.
    void PrepareManager();
    // The opening of a run on the picked entities: its message, the active part (null: no run) and
    // the selection collected.
    CYMDoc* StartPickRun();
    // The same for a run on picked faces: null, and said, when no face is picked.
    CYMDoc* StartFacePickRun();
    // Runs the process under the cancel dialog; stopped tells whether Cancel or a close of the
    // document stopped it. False, with the dialog closed, when there is nothing to show: no
    // container, or the document is being closed.
    bool RecognizeUnderCancelDialog(CMfgRecognitionRun& process, int& stopped);
    // The end of a run that added features: the total counted, the text of a stopped run or the
    // over text (a format of the total), the part's view (redrawPartView) or the active view
    // redrawn and the cancel dialog closed. 1, or 0 for a stopped run.
    int FinishRun(int added, int stopped, const char* overText, int redrawPartView);
    // The total of a result edit: every feature listed, said and the active view redrawn.
    void SayEditedTotal();
    // The scene group of a heading (id 9), made when missing.
    static void EnsureHeadingGroup(IKIVUEnt*& group, IKIVUScene& scene);
    // Deletes the "Stepped Grooves" item with its nodes and groups, and the stepped grooves made.
    void RemoveSteppedGrooveNodes();
    // The heading's item under the parent with the group as its data, made when missing; true when
    // it was made.
    static bool EnsureHeadingItem(HTREEITEM& item, CTreeCtrl& tree, const char* text, HTREEITEM parent,
                                  IKIVUEnt* group);
    // A node with the text for a feature whose presenter makes none: its group holds the feature and
    // the entities of its faces. The group (null when none could be made).
    IKIVUEnt* AddPlainFeatureNode(CMfgFeature* feature, const CString& text, HTREEITEM parent,
                                  CTreeCtrl& tree, IKIVUScene& scene);

    HTREEITEM m_hFeatures = nullptr;
    HTREEITEM m_hUnanalysed = nullptr;
    HTREEITEM m_hSetups = nullptr;
    HTREEITEM m_hMcVolume = nullptr;
    IKIVUEnt* m_pMcVolumeGroup = nullptr;
    CMfgPtrList m_features;
    // The features that have a node in the tree, in the order their nodes were made.
    std::vector<CMfgFeature*> m_shown;
    CYMModuleState m_state;
    IKIVUEnt* m_pFeaturesGroup = nullptr;
    IKIVUView* m_pPartView = nullptr;
    IKIVUDoc* m_pPartDoc = nullptr;
    IKIVUDoc* m_pBlankDoc = nullptr;
    IKIVUView* m_pBlankView = nullptr;
    CMfgRecognitionOptions* m_pOptions = nullptr;
    CCorvaneManager* m_pManager = nullptr;
    std::vector<int> m_faceSelection;
    std::vector<int> m_edgeSelection;
    std::vector<IKIVUEnt*> m_nodeGroups;
    std::map<int, std::unique_ptr<YMQVModule>> m_presenters;
    CMfgPtrList m_turnRegions; // TqvRegionInfo records, owned
    HTREEITEM m_hRegions = nullptr;
    std::vector<IKIVUEnt*> m_regionGroups;
    // The "Stepped Grooves" item, its scene group (id 9) and the stepped grooves grouped from the
    // picked edges, which the module owns until its result is reset.
    HTREEITEM m_hSteppedGrooves = nullptr;
    IKIVUEnt* m_pSteppedGroovesGroup = nullptr;
    std::vector<std::unique_ptr<CMfgFeature>> m_steppedGrooves;
    int m_genericMilling = 0;
    std::unique_ptr<CYMChainAxisCache> m_pChainAxes;
    CString m_text;
};
