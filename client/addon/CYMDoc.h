// The part document of one body: owns the part's recognition module and the family selections the
// recognition commands start from, adds the part's tree item, and is the command target of the
// recognition commands. Every command handler runs inside a guard that turns an exception into a
// message box naming the handler. While a recognition run is inside the library the commands that
// would change the part or its results are disabled.
#pragma once

#include "addon/CYMLocalSelectionDlg.h"
#include "addon/CCorvaneDirectionSelectionDlg.h"
#include "addon/CInteractiveSweepRecognitionDlg.h"
#include "addon/CYMFeatureOptionsDlg.h"
#include "addon/CYMModuleSelection.h"
#include "afx/afxcmn.h"
#include "afx/afxwin.h"

class CYMModule;
class IKIVUInterface;

class CYMDoc : public CCmdTarget, public CYMSweepOwner {
public:
    CYMDoc(int bodyTag, int index, IKIVUInterface* kernel);
    ~CYMDoc() override;
    CYMDoc(const CYMDoc&) = delete;
    CYMDoc& operator=(const CYMDoc&) = delete;

    void AddTreeItem(HTREEITEM root);
    void OnTreeSelChanged(HTREEITEM newItem, HTREEITEM oldItem);
    int FillTreeContextMenu(CMenu* menu, HTREEITEM item);
    int FillViewContextMenu(CMenu* menu);
    void OnViewPick();
    void OnViewModeChanged(int mode);

    CYMModule* GetModule() const { return m_pModule; }
    int GetBodyTag() const { return m_nBodyTag; }
    // The kernel session object of the model document the part was read through.
    IKIVUInterface* GetKernel() const { return m_pKernel; }
    HTREEITEM GetTreeItem() const { return m_hItem; }
    const CYMModuleSelection& GetMillingSelection() const { return m_selection; }
    const CYMModuleSelectionTurn& GetMillTurnSelection() const { return m_selectionTurn; }
    void SetMillingSelection(const CYMModuleSelection& selection) { m_selection = selection; }
    // The display state of the part's results (9 once regions or face-profile associations are
    // shown), also handed to the active host document. While a locked state is held the state
    // stays as it is until UnlockDisplayState.
    void SetDisplayState(int state, int lock);
    void UnlockDisplayState() { m_bDisplayLocked = false; }
    int GetDisplayState() const { return m_nDisplayState; }

    // The interactive sweep dialog's owner side.
    CMfgRecognitionOptions* GetSweepOptionsRecord() override;
    void RunInteractiveSweep(const CUIntArray& shellFaces, int endFace, const SweepRecognitionOptions& options) override;
    CInteractiveSweepRecognitionDlg* GetSweepDialog() const { return m_pSweepDlg; }

    // Handlers of the command table.
    void OnInteractiveSweep();
    void OnDirectionControls();
    void OnDisplayFaceProfileAssociation();
    void OnKEPDefaultControls();
    void OnZEBDefaultControls();
    void OnBKDefaultControls();
    int GetCustomerMark(int set) const { return set == 0 ? m_nKEP : set == 1 ? m_nZEB : m_nBK; }
    void OnOptions();
    void OnTurnOptions();
    void OnSweepNothing() {}
    void OnFeatureOptions();
    CCorvaneDirectionSelectionDlg* GetDirectionDialog() const { return m_pDirectionDlg; }
    // The feature options dialog of the last "Feature Options" command (hidden after OK or Cancel), or null.
    CYMFeatureOptionsDlg* GetFeatureOptionsDialog() const { return m_pOptionsDlg; }
    // Its sheet, or null.
    CYMFeatureOptionsSheet* GetFeatureOptions() const { return m_pOptionsDlg ? m_pOptionsDlg->GetSheet() : nullptr; }
    void OnRecognizeAutomatic();
    void OnAutomaticSelective();
    void OnRecognizeSimilarFeatures();
    void OnRecognizeSimilarFeaturesLocal();
    void OnLocalAll();
    void OnLocalSelective();
    void OnMillTurnAutomatic();
    void OnMakeRegions();
    void OnRecognizeTurns();
    void OnPocketOptions();
    void OnMillTurnSelective();
    void OnLocalGenericHoles();
    void OnLocalCompoundHoles();
    void OnLocalPockets();
    void OnLocalFilletedPockets();
    void OnLocalGenericMilling();
    void OnResetTreeView();
    void OnDeleteFeature();
    void OnGenerateInteractionInfo();
    void OnReverseReOrientFeature();
    void OnGroupAsSteppedGrooves();
    void OnFitEntitiesToScreen();
    void OnUpdateWhileIdle(CCmdUI* ui);

    // Runs the work; an exception that leaves it becomes a message box with the text.
    template <class Work>
    static void RunGuarded(const char* text, UINT icon, Work work) {
        try {
            work();
        } catch (...) {
            AfxMessageBox(text, MB_OK | icon);
        }
    }

protected:
    DECLARE_MESSAGE_MAP()

private:
    // Closes the modeless direction dialog before a run.
    void CloseDirectionDialog();
    void CloseFeatureOptions();
    // One of the one-family local commands: a local selection with every flag 0, the pick mode and
    // the flags set by the caller.
    template <class Fill>
    void RunOneFamilyLocal(Fill fill) {
        RunGuarded("Exception in OnLocalSelective", MB_ICONERROR, [this, fill] {
            CYMLocalSelection selection;
            selection.SetPickMode(1);
            fill(selection);
            RunLocalSelection(selection);
        });
    }
    void RunLocalSelection(const CYMLocalSelection& selection);
    // A recognition command: inside the guard, the wait cursor shown and the direction dialog closed
    // before the work.
    template <class Work> void RunRecognitionCommand(const char* text, Work work) {
        RunGuarded(text, MB_ICONERROR, [this, work] {
            CWaitCursor wait;
            CloseDirectionDialog();
            work();
        });
    }
    // A selective recognition command: its family dialog first (a Cancel is said and the view
    // redrawn), then the feature list emptied; take gets the dialog and the module's options.
    template <class Dialog, class Take> void RunSelectiveCommand(const char* text, Take take);
    // Switches one set of customer defaults (0 KEP, 1 ZEB, 2 BK) on or off.
    void ToggleCustomerDefaults(int set);
    void ApplyCustomerDefaults(int set);

    // The item directly below a part item that holds the item (a result heading), or null.
    HTREEITEM FindTopItem(HTREEITEM item) const;

    HTREEITEM m_hItem = nullptr;
    HTREEITEM m_hRoot = nullptr;
    int m_nBodyTag;
    IKIVUInterface* m_pKernel;
    CYMModule* m_pModule = nullptr;
    int m_nKEP = 0;
    int m_nZEB = 0;
    int m_nBK = 0;
    int m_nDisplayState = 0;
    bool m_bDisplayLocked = false;
    CYMModuleSelection m_selection;
    CYMModuleSelectionTurn m_selectionTurn;
    CInteractiveSweepRecognitionDlg* m_pSweepDlg = nullptr;
    CCorvaneDirectionSelectionDlg* m_pDirectionDlg = nullptr;
    CYMFeatureOptionsDlg* m_pOptionsDlg = nullptr;
};

// The default milling selection of a new part: generic holes, compound holes, pockets, filleted
// pockets and generic milling.
CYMModuleSelection YMDefaultMillingSelection();
