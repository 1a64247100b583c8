/*
 * Backs two dialogs that edit recognition settings: a property page for pockets, slots and
 * islands, and a smaller dialog with further switches. Both work on copies: the constructor reads
 * the general settings into m_general and then into plain int fields, which DoDataExchange moves
 * to and from the check boxes. The record changes only when the fields are stored, by
 * ExchangeOptions with a nonzero argument on the page and by StoreOptions in the dialog. Neither
 * class owns the record; with a null one the fields keep their initial values and nothing is
 * stored.
 */
#include "addon/CYMPocketControlDlg.h"

#include "addon/CYMFaceDirections.h"
#include "addon/CYMHostAccess.h"
#include "afx/afxdd_.h"

namespace {

// The first number of each pair is the ID of a control bound in DoDataExchange, or of the button
// 1268 handled by OnDefault. A control whose ID changes must be changed here too.
const UINT kPocketPageTips[][2] = {{1182, 1196}, {1256, 1198}, {1259, 1197}, {1270, 1199}, {1183, 1200},
                                   {1165, 1205}, {1258, 1201}, {1166, 1206}, {1260, 1202}, {1261, 1207},
                                   {1271, 1204}, {1286, 1249}, {1263, 1208}, {1264, 1209}, {1190, 1211},
                                   {1269, 1210}, {1176, 1212}, {1178, 1213}, {1268, 1214}};

}  // namespace

BEGIN_MESSAGE_MAP(CYMPocketControlDlg, CPropertyPage)
ON_BN_CLICKED(1268, OnDefault)
END_MESSAGE_MAP()

CYMPocketControlDlg::CYMPocketControlDlg() : CYMPocketControlDlg(CYMGetActiveOptions()) {}

CYMPocketControlDlg::CYMPocketControlDlg(CMfgRecognitionOptions* options) : CPropertyPage(IDD), m_options(options) {
    if (m_options) {
        // m_general has to be filled before LoadFields runs, because LoadFields takes most of its
        // values from there and not from its argument.
        m_options->GetMillOptions(m_general);
        LoadFields(*m_options);
    }
}

CYMPocketControlDlg::~CYMPocketControlDlg() = default;

// Only the last two fields come from the record passed in; the others come from m_general, which
// the caller must have filled from the matching record.
void CYMPocketControlDlg::LoadFields(const CMfgRecognitionOptions& o) {
    const GeneralRecognitionOptions& g = m_general;
    m_openSlotsWithIslands = g.GetOpenSlotsWithIslands();
    m_steppedPocketAsIsland = g.GetSteppedPocketAsIsland();
    m_cornerProtrusion = g.GetCornerProtrusion();
    m_baseBody = g.GetBaseBody();
    m_genericProtrusions = g.GetGenericProtrusions();
    m_cornerIslandsInPockets = g.GetCornerIslandsInPockets();
    m_recursiveIslands = g.GetRecursiveIslands();
    m_cornerIslandsInSlots = g.GetCornerIslandsInSlots();
    m_nonUniformDraftAngle = g.GetNonUniformDraftAngle();
    m_millTurnFlats = g.GetMillTurnFlats();
    m_isolatedCornerProtrusions = g.GetIsolatedCornerProtrusions();
    m_throughSlot = g.GetRecognizeThroughSlot();
    m_profileMerging = g.GetProfileMerging();
    m_teeGroove = g.GetRecognizeTeeGroove();
    m_obstructedFeature = g.GetObstructedFeature();
    m_partialVisibleFeature = g.GetPartialVisibleFeature();
    m_openCliffSlotProfile = g.GetOpenCliffSlotProfile();
    m_ignoreOtherClueDirections = g.GetIgnoreOtherClueDirections();
    m_filterPocketsWithoutProfile = g.GetFilterPocketWithoutProfile();
    m_setupAsFilter = o.GetSetupDirectionSwitch();
    m_mcCornerThroughPocket = o.GetMcCornerThroughPocket();
}

void CYMPocketControlDlg::ExchangeOptions(int store) {
    if (!m_options) return;
    if (!store) {
        LoadFields(*m_options);
        return;
    }
    // The reference edits m_general in place, so general settings that have no field on this page
    // go back with the values they were loaded with.
    GeneralRecognitionOptions& g = m_general;
    g.SetOpenSlotsWithIslands(m_openSlotsWithIslands);
    g.SetSteppedPocketAsIsland(m_steppedPocketAsIsland);
    g.SetCornerProtrusion(m_cornerProtrusion);
    g.SetBaseBody(m_baseBody);
    g.SetGenericProtrusions(m_genericProtrusions);
    g.SetCornerIslandsInPockets(m_cornerIslandsInPockets);
    g.SetRecursiveIslands(m_recursiveIslands);
    g.SetCornerIslandsInSlots(m_cornerIslandsInSlots);
    g.SetNonUniformDraftAngle(m_nonUniformDraftAngle);
    g.SetMillTurnFlats(m_millTurnFlats);
    g.SetIsolatedCornerProtrusions(m_isolatedCornerProtrusions);
    g.SetRecognizeThroughSlot(m_throughSlot);
    g.SetProfileMerging(m_profileMerging);
    g.SetRecognizeTeeGroove(m_teeGroove);
    g.SetObstructedFeature(m_obstructedFeature);
    g.SetPartialVisibleFeature(m_partialVisibleFeature);
    g.SetOpenCliffSlotProfile(m_openCliffSlotProfile);
    g.SetIgnoreOtherClueDirections(m_ignoreOtherClueDirections);
    g.SetFilterPocketWithoutProfile(m_filterPocketsWithoutProfile);
    CUIntArray preferred;
    m_preferredDirections.GetFaces(preferred);
    // The preferred directions belong to the general settings, so they must be stored in g before
    // SetMillOptions hands g to the record. The set-up direction below goes straight to the
    // record.
    CYMStorePreferredDirections(preferred, g);
    m_options->SetSetupDirectionSwitch(m_setupAsFilter);
    m_options->SetMcCornerThroughPocket(m_mcCornerThroughPocket);
    CUIntArray clue;
    m_setupClueFace.GetFaces(clue);
    CYMStoreSetupDirection(clue, *m_options);
    // This call carries all the changes made through g into the record; without it they would stay
    // in the page's copy.
    m_options->SetMillOptions(g);
}

void CYMPocketControlDlg::SetDefaults() {
    // A freshly constructed record supplies the defaults. The bound record is left alone, but
    // m_general is replaced as a whole, so a later store also writes default values for general
    // settings without a field here.
    const CMfgRecognitionOptions defaults;
    defaults.GetMillOptions(m_general);
    LoadFields(defaults);
    m_preferredDirections.Clear();
    m_setupClueFace.Clear();
}

void CYMPocketControlDlg::OnDefault() {
    SetDefaults();
    // Pushes the new field values into the controls; otherwise the check boxes would go on showing
    // the old ones, and the next exchange would read those back.
    UpdateData(FALSE);
}

// The selection goes only to a list that is active or was active. The two tests are independent,
// so the lists do not exclude each other.
void CYMPocketControlDlg::OnFacePicked() {
    if (m_preferredDirections.IsActive() || m_preferredDirections.WasActive()) m_preferredDirections.FillFromSelection();
    if (m_setupClueFace.IsActive() || m_setupClueFace.WasActive()) m_setupClueFace.FillFromSelection();
}

BOOL CYMPocketControlDlg::OnInitDialog() {
    // The base class must run first: its data exchange attaches the face list members to their
    // windows, which the calls below build on.
    CPropertyPage::OnInitDialog();
    // The set-up direction is taken from a single face.
    m_setupClueFace.SetMaxFaces(1);
    m_tooltip.Install(this, "Pocket Feature Recognition", kPocketPageTips,
                      static_cast<int>(sizeof kPocketPageTips / sizeof kPocketPageTips[0]));
    return TRUE;
}

void CYMPocketControlDlg::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Check(dx, 1182, m_openSlotsWithIslands);
    DDX_Check(dx, 1256, m_steppedPocketAsIsland);
    DDX_Check(dx, 1259, m_cornerProtrusion);
    DDX_Check(dx, 1270, m_baseBody);
    DDX_Check(dx, 1183, m_genericProtrusions);
    DDX_Check(dx, 1165, m_cornerIslandsInPockets);
    DDX_Check(dx, 1258, m_recursiveIslands);
    DDX_Check(dx, 1166, m_cornerIslandsInSlots);
    DDX_Check(dx, 1260, m_nonUniformDraftAngle);
    DDX_Check(dx, 1261, m_millTurnFlats);
    DDX_Check(dx, 1271, m_isolatedCornerProtrusions);
    DDX_Check(dx, 1286, m_mcCornerThroughPocket);
    DDX_Check(dx, 1346, m_throughSlot);
    DDX_Check(dx, 1352, m_profileMerging);
    DDX_Check(dx, 1355, m_teeGroove);
    DDX_Check(dx, 1354, m_obstructedFeature);
    DDX_Check(dx, 1359, m_partialVisibleFeature);
    DDX_Check(dx, 1263, m_openCliffSlotProfile);
    DDX_Check(dx, 1264, m_ignoreOtherClueDirections);
    DDX_Check(dx, 1190, m_setupAsFilter);
    DDX_Check(dx, 1269, m_filterPocketsWithoutProfile);
    DDX_Control(dx, 1176, m_setupClueFace);
    DDX_Control(dx, 1178, m_preferredDirections);
}

CYMPocketOptionDlg::CYMPocketOptionDlg(CWnd* parent) : CYMPocketOptionDlg(CYMGetActiveOptions(), parent) {}

CYMPocketOptionDlg::CYMPocketOptionDlg(CMfgRecognitionOptions* options, CWnd* parent)
    : CDialog(IDD, parent), m_options(options) {
    if (!m_options) return;
    m_options->GetMillOptions(m_general);
    // Only a stored value of 1 ticks the box; any other value, for example 2, becomes 0 and is
    // written back as 0.
    m_useMcPocket = m_general.GetUseMcPocket() == 1 ? 1 : 0;
    m_steppedPocketAsIsland = m_general.GetSteppedPocketAsIsland();
    m_islandProtrusion = m_general.GetChildParentIslandCheck();
    m_fastRecognition = m_options->GetFastRecognition();
    m_overhangs = m_options->GetOverhangsAndMultilevelThroughPockets();
    m_mcCornerThroughPocket = m_options->GetMcCornerThroughPocket();
    m_axisCorrection = m_options->GetFeatureAxisCorrection();
    // This value has no control in the dialog. It is carried unchanged from here to StoreOptions.
    m_millingCorrection = m_options->GetMillingInterpretationCorrection();
}

CYMPocketOptionDlg::~CYMPocketOptionDlg() = default;

void CYMPocketOptionDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Check(dx, 1119, m_useMcPocket);
    DDX_Check(dx, 1123, m_fastRecognition);
    DDX_Check(dx, 1192, m_overhangs);
    DDX_Check(dx, 1194, m_mcCornerThroughPocket);
    DDX_Check(dx, 1224, m_steppedPocketAsIsland);
    DDX_Check(dx, 1226, m_axisCorrection);
    DDX_Check(dx, 1227, m_islandProtrusion);
}

void CYMPocketOptionDlg::OnOK() {
    // When the exchange fails, the dialog stays open and the record is untouched.
    if (!UpdateData(TRUE)) return;
    // EndDialog only ends the modal loop once this handler returns, so the fields read by
    // StoreOptions still exist.
    EndDialog(IDOK);
    StoreOptions();
}

void CYMPocketOptionDlg::StoreOptions() {
    if (!m_options) return;
    m_general.SetUseMcPocket(m_useMcPocket);
    m_general.SetSteppedPocketAsIsland(m_steppedPocketAsIsland);
    m_general.SetChildParentIslandCheck(m_islandProtrusion);
    m_options->SetFastRecognition(m_fastRecognition);
    m_options->SetOverhangsAndMultilevelThroughPockets(m_overhangs);
    // Must follow the three setters on m_general above, since it hands that copy to the record.
    m_options->SetMillOptions(m_general);
    m_options->SetMcCornerThroughPocket(m_mcCornerThroughPocket);
    m_options->SetFeatureAxisCorrection(m_axisCorrection);
    m_options->SetMillingInterpretationCorrection(m_millingCorrection);
}
