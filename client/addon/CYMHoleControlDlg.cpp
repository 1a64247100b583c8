/*
 * Edits the hole recognition options through three layers: the controls, the page's members, and
 * m_hole, a private copy of the record's hole group. DoDataExchange moves values between controls
 * and members and checks the numeric ones, LoadFromCopy fills the members from m_hole, and
 * ExchangeOptions(1) writes the members into m_hole and then into the record. The members must
 * therefore be current, through UpdateData(TRUE), before a store. Defaults go into m_hole and the
 * members only, so the record changes at the next store.
 */
#include "addon/CYMHoleControlDlg.h"

#include "addon/CYMHostAccess.h"
#include "afx/afxdd_.h"

namespace {

// Pairs of control id and tip text id; the control ids are those used in DoDataExchange, plus
// 1253, the page's default button.
const UINT kHolePageTips[][2] = {{1233, 14609}, {1234, 14610}, {1238, 14613}, {1239, 14614}, {1241, 14620},
                                 {1236, 14611}, {1237, 14612}, {1235, 14615}, {1240, 14616}, {1223, 14617},
                                 {1243, 14622}, {1244, 14623}, {1245, 14624}, {1247, 14625}, {1248, 14627},
                                 {1228, 14626}, {1254, 14629}, {1097, 14631}, {1096, 14633}, {1169, 14635},
                                 {1250, 14643}, {1251, 14652}, {1252, 14653}, {1253, 14654}};

}  // namespace

BEGIN_MESSAGE_MAP(CYMHoleControlDlg, CPropertyPage)
ON_BN_CLICKED(1253, OnDefault)
END_MESSAGE_MAP()

CYMHoleControlDlg::CYMHoleControlDlg() : CYMHoleControlDlg(CYMGetActiveOptions()) {}

// With a null record the page still works: m_hole keeps its default-constructed values, and a
// later store stops at that copy.
CYMHoleControlDlg::CYMHoleControlDlg(CMfgRecognitionOptions* options) : CPropertyPage(IDD), m_options(options) {
    if (m_options) m_options->GetHoleOptions(m_hole);
    LoadFromCopy();
}

CYMHoleControlDlg::~CYMHoleControlDlg() = default;

// Reads m_hole, never the record, and touches no control; UpdateData(FALSE) has to follow if the
// page is already on screen. An option added here needs its counterpart in ExchangeOptions, or its
// edits would be lost at the store.
void CYMHoleControlDlg::LoadFromCopy() {
    const HoleRecognitionOptions& h = m_hole;
    m_sphericalHole = h.GetSphericalHole();
    m_partialHole = h.GetPartialHole();
    m_holeWithProtrusion = h.GetHoleWithProtrusion();
    m_partialHoleInteraction = h.GetPartialHoleWithInteraction();
    m_coaxialAcrossLayers = h.GetCoaxialHoleChainsAcrossLayers();
    m_inaccessibleAsGrooves = h.GetInaccessibleHolesAsGrooves();
    m_boss = h.GetBoss();
    m_partialBoss = h.GetPartialBoss();
    m_userCompoundHole = h.GetUserDefinedCompoundHole();
    m_mixedTypeHole = h.GetMixedTypeHole();
    m_voidRegion = h.GetVoidRegion();
    m_matchingCoaxial = h.GetMatchingCoaxialHoles();
    m_splitHoles = h.GetSplitHoles();
    m_disconnectedHoles = h.GetDisconnectedHoles();
    m_vertexPropagation = h.GetVertexPropagation();
    m_splitInaccessibleChain = h.GetSplitInaccessibleHoleChain();
    m_correctChainAxis = h.GetCorrectHoleChainAxis();
    m_associateFillet = h.GetAssociateFilletInformation();
    m_positionTolerance = h.GetHolePositionTolerance();
    m_angleTolerance = h.GetAngleTolerance();
    m_upperLimitDiameter = h.GetUpperLimitDiameter();
    m_toleranceFactor = h.GetToleranceFactor();
    m_minWrapAngle = h.GetMinimumWrapAngle();
    m_obstructionSamples = h.GetObstructionCheckSamples();
}

// A store of 0 reloads from the private copy, which discards member values not yet stored. It does
// not read the record again, so changes made there by others since construction stay unseen.
void CYMHoleControlDlg::ExchangeOptions(int store) {
    if (!store) {
        LoadFromCopy();
        return;
    }
    // A reference, not a second copy: m_hole takes the new values as well, so a later load shows
    // what was last stored.
    HoleRecognitionOptions& h = m_hole;
    h.SetSphericalHole(m_sphericalHole);
    h.SetPartialHole(m_partialHole);
    h.SetHoleWithProtrusion(m_holeWithProtrusion);
    h.SetPartialHoleWithInteraction(m_partialHoleInteraction);
    h.SetCoaxialHoleChainsAcrossLayers(m_coaxialAcrossLayers);
    h.SetInaccessibleHolesAsGrooves(m_inaccessibleAsGrooves);
    h.SetBoss(m_boss);
    h.SetPartialBoss(m_partialBoss);
    h.SetUserDefinedCompoundHole(m_userCompoundHole);
    h.SetMixedTypeHole(m_mixedTypeHole);
    h.SetVoidRegion(m_voidRegion);
    h.SetMatchingCoaxialHoles(m_matchingCoaxial);
    h.SetSplitHoles(m_splitHoles);
    h.SetDisconnectedHoles(m_disconnectedHoles);
    h.SetVertexPropagation(m_vertexPropagation);
    h.SetSplitInaccessibleHoleChain(m_splitInaccessibleChain);
    h.SetCorrectHoleChainAxis(m_correctChainAxis);
    h.SetAssociateFilletInformation(m_associateFillet);
    h.SetHolePositionTolerance(m_positionTolerance);
    h.SetAngleTolerance(m_angleTolerance);
    h.SetUpperLimitDiameter(m_upperLimitDiameter);
    h.SetToleranceFactor(m_toleranceFactor);
    h.SetMinimumWrapAngle(m_minWrapAngle);
    h.SetObstructionCheckSamples(m_obstructionSamples);
    // The whole hole group is written in one call, after all fields are set, so the record never
    // holds a half-updated set.
    if (m_options) m_options->SetHoleOptions(h);
}

// Leaves the controls alone because the sheet also calls this for pages whose window does not
// exist yet. Cancelling afterwards keeps the record's old values.
void CYMHoleControlDlg::SetDefaults() {
    m_hole = HoleRecognitionOptions();
    LoadFromCopy();
}

void CYMHoleControlDlg::OnDefault() {
    SetDefaults();
    // The button can only be pressed while the page has a window, so refreshing the controls is
    // possible here.
    UpdateData(FALSE);
}

BOOL CYMHoleControlDlg::OnInitDialog() {
    // The base call comes first: it runs DoDataExchange to fill the controls from the members.
    CPropertyPage::OnInitDialog();
    m_tooltip.Install(this, "Hole Feature Recognition", kHolePageTips,
                      static_cast<int>(sizeof kHolePageTips / sizeof kHolePageTips[0]));
    return TRUE;
}

// Runs in both directions, as dx says. When saving, a failed check throws and ends the exchange:
// members above the failing one already hold new values and those below keep their old ones.
// UpdateData then returns FALSE, and the sheet does not go on to store.
void CYMHoleControlDlg::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Check(dx, 1233, m_sphericalHole);
    DDX_Check(dx, 1234, m_partialHole);
    DDX_Check(dx, 1238, m_holeWithProtrusion);
    DDX_Check(dx, 1239, m_partialHoleInteraction);
    DDX_Check(dx, 1241, m_coaxialAcrossLayers);
    DDX_Check(dx, 1331, m_inaccessibleAsGrooves);
    DDX_Check(dx, 1236, m_boss);
    DDX_Check(dx, 1237, m_partialBoss);
    DDX_Check(dx, 1235, m_userCompoundHole);
    DDX_Check(dx, 1240, m_mixedTypeHole);
    DDX_Check(dx, 1223, m_voidRegion);
    DDX_Check(dx, 1243, m_matchingCoaxial);
    DDX_Check(dx, 1244, m_splitHoles);
    DDX_Check(dx, 1245, m_disconnectedHoles);
    DDX_Check(dx, 1247, m_vertexPropagation);
    DDX_Check(dx, 1248, m_splitInaccessibleChain);
    DDX_Check(dx, 1228, m_correctChainAxis);
    DDX_Check(dx, 1254, m_associateFillet);
    // Tolerances, the factor and the diameter only make sense when positive: a zero or negative
    // value would make every hole test fail or pass.
    DDX_Text(dx, 1097, m_positionTolerance);
    DDV_GreaterDouble(dx, m_positionTolerance, 0.0);
    DDX_Text(dx, 1096, m_angleTolerance);
    DDV_GreaterDouble(dx, m_angleTolerance, 0.0);
    DDX_Text(dx, 1169, m_upperLimitDiameter);
    DDV_GreaterDouble(dx, m_upperLimitDiameter, 0.0);
    DDX_Text(dx, 1250, m_toleranceFactor);
    // The bound is exclusive, so 1 is the smallest factor accepted.
    DDV_GreaterInt(dx, m_toleranceFactor, 0);
    DDX_Text(dx, 1251, m_minWrapAngle);
    // Both ends are allowed: 0 and 360 pass, 360.5 is refused.
    DDV_MinMaxDouble(dx, m_minWrapAngle, 0.0, 360.0);
    DDX_Text(dx, 1252, m_obstructionSamples);
    // At least one sample is required, and 10000 is the largest count accepted.
    DDV_MinMaxInt(dx, m_obstructionSamples, 1, 10000);
}
