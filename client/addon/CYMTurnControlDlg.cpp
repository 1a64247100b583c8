#include "addon/CYMTurnControlDlg.h"

#include "addon/CYMHostAccess.h"
#include "afx/afxdd_.h"
#include "afx/afxfiledlg.h"

namespace {

const UINT kTurnPageTips[][2] = {{1186, 1215}, {1191, 1216}, {1196, 1217}, {1188, 1218}, {1187, 1219},
                                 {1147, 1220}, {1189, 1221}, {1197, 1222}, {1272, 1223}, {1198, 1224},
                                 {1145, 1225}, {1273, 1226}, {1181, 1227}, {1179, 1228}, {1146, 1229},
                                 {1193, 1230}, {1184, 1231}, {1149, 1232}, {1157, 1233}, {1185, 1234},
                                 {1275, 1235}, {1276, 1236}};

const UINT kAdvancedTurnTips[][2] = {{1277, 1237}, {1278, 1238}, {1279, 1239}, {1280, 1240}, {1281, 1242},
                                     {1282, 1243}, {1283, 1244}, {1284, 1245}, {1285, 1246}, {1, 1247},
                                     {2, 1248}};

CYMAdvancedTurnValues InitialAdvancedTurnValues() {
    CMfgTurnOptions turn;
    CMfgRecognitionOptions().GetTurnOptions(turn);
    CYMAdvancedTurnValues v;
    v.maxHoleDiameter = turn.GetMaxHoleDiameter();
    v.minLockSeatAngle = turn.GetMinLockSeatAngle();
    v.maxLockSeatAngle = turn.GetMaxLockSeatAngle();
    v.maxVeeGrooveAngle = 179.0;
    v.maxFaceGrooveBaseWidth = turn.GetMaxFaceGrooveBaseWidth();
    v.maxIdGrooveBaseWidth = turn.GetMaxIdGrooveBaseWidth();
    v.maxOdGrooveBaseWidth = turn.GetMaxOdGrooveBaseWidth();
    return v;
}

}  // namespace

// ---- advanced turn options

BEGIN_MESSAGE_MAP(CYMAdvancedTurnOptionsDlg, CDialog)
ON_BN_CLICKED(1285, OnBrowseProfileFile)
END_MESSAGE_MAP()

CYMAdvancedTurnOptionsDlg::CYMAdvancedTurnOptionsDlg(CWnd* parent)
    : CDialog(IDD, parent), m_values(InitialAdvancedTurnValues()) {}

CYMAdvancedTurnOptionsDlg::~CYMAdvancedTurnOptionsDlg() = default;

CYMAdvancedTurnOptionsDlg& CYMAdvancedTurnOptionsDlg::Instance() {
    static CYMAdvancedTurnOptionsDlg dialog;
    return dialog;
}

BOOL CYMAdvancedTurnOptionsDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    m_tooltip.Install(this, "Advanced Turn Feature Recognition", kAdvancedTurnTips,
                      static_cast<int>(sizeof kAdvancedTurnTips / sizeof kAdvancedTurnTips[0]));
    // The controls keep what they show; the fields start again from the initial values, so that a
    // cancelled opening leaves nothing behind.
    m_values = InitialAdvancedTurnValues();
    return TRUE;
}

void CYMAdvancedTurnOptionsDlg::DoDataExchange(CDataExchange* dx) {
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, 1277, m_values.maxHoleDiameter);
    DDX_Text(dx, 1278, m_values.minLockSeatAngle);
    DDV_MinMaxDouble(dx, m_values.minLockSeatAngle, 0.0, 360.0);
    DDX_Text(dx, 1279, m_values.maxLockSeatAngle);
    DDV_MinMaxDouble(dx, m_values.maxLockSeatAngle, 0.0, 360.0);
    DDX_Text(dx, 1280, m_values.maxVeeGrooveAngle);
    DDV_MinMaxDouble(dx, m_values.maxVeeGrooveAngle, 0.0, 179.0);
    DDX_Text(dx, 1281, m_values.maxFaceGrooveBaseWidth);
    DDX_Text(dx, 1282, m_values.maxIdGrooveBaseWidth);
    DDX_Text(dx, 1283, m_values.maxOdGrooveBaseWidth);
    DDX_Text(dx, 1284, m_values.profileFile);
}

void CYMAdvancedTurnOptionsDlg::OnBrowseProfileFile() {
    CFileDialog chooser(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, "All Files (*.*)|*.*||",
                        AfxGetMainWnd());
    if (chooser.DoModal() == IDOK) {
        m_values.profileFile = chooser.GetPathName();
        SetDlgItemText(1284, m_values.profileFile);
    } else {
        m_values.profileFile.Empty();
    }
}

// ---- turn page

BEGIN_MESSAGE_MAP(CYMTurnControlDlg, CPropertyPage)
ON_BN_CLICKED(1179, OnSuppressFilletsChamfers)
ON_BN_CLICKED(1275, OnAdvanced)
ON_BN_CLICKED(1276, OnDefault)
END_MESSAGE_MAP()

CYMTurnControlDlg::CYMTurnControlDlg() : CYMTurnControlDlg(CYMGetActiveOptions()) {}

CYMTurnControlDlg::CYMTurnControlDlg(CMfgRecognitionOptions* options) : CPropertyPage(IDD), m_options(options) {
    if (m_options) {
        m_options->GetTurnOptions(m_turn);
        m_options->GetMillOptions(m_general);
    }
    m_veeGrooves = m_turn.GetVeeGrooves();
    m_orderedGrooveProfile = m_turn.GetOrderedGrooveProfile();
    m_advanced.maxVeeGrooveAngle = m_turn.GetMaxVeeGrooveAngle();
    LoadFromCopy(false);
    m_millTurnFlats = m_general.GetMillTurnFlats();
}

CYMTurnControlDlg::~CYMTurnControlDlg() = default;

void CYMTurnControlDlg::LoadFromCopy(bool resetting) {
    const CMfgTurnOptions& t = m_turn;
    m_radiusGrooves = t.GetRadiusGrooves();
    m_dovetailGrooves = t.GetDovetailGrooves();
    m_contourGrooves = t.GetContourGrooves();
    m_genericGrooves = t.GetGenericGrooves();
    m_uniformGrooveCluster = t.GetUniformGrooveCluster();
    m_lockSeats = t.GetLockSeats();
    m_sphericalSeats = t.GetSphericalSeats();
    m_faceFeature = t.GetFaceFeature();
    m_groovesWithMultipleChildren = t.GetGroovesWithMultipleChildren();
    m_userCompoundHoleInTurnId = t.GetUserCompoundHoleInTurnId();
    m_groupInBlock = t.GetGroupTurnFeaturesInBlock();
    m_suppressFilletsAndChamfers = t.GetSuppressFilletsAndChamfers();
    m_suppressOnly45 = (resetting || t.GetSuppressFilletsAndChamfers()) ? t.GetSuppressOnly45DegreeChamfers() : 0;
    m_joinIdSegments = t.GetJoinDisconnectedIdSegments();
    m_maxGrooveBaseWidth = t.GetMaxGrooveBaseWidth();
    m_chamferToGrooveDepthRatio = t.GetChamferToGrooveDepthRatio();
    m_grooveConcaveAngle = t.GetGrooveConcaveAngle();
    m_grooveLeadAngle = t.GetGrooveLeadAngle();
    m_advanced.maxHoleDiameter = t.GetMaxHoleDiameter();
    m_advanced.minLockSeatAngle = t.GetMinLockSeatAngle();
    m_advanced.maxLockSeatAngle = t.GetMaxLockSeatAngle();
    m_advanced.maxFaceGrooveBaseWidth = t.GetMaxFaceGrooveBaseWidth();
    m_advanced.maxIdGrooveBaseWidth = t.GetMaxIdGrooveBaseWidth();
    m_advanced.maxOdGrooveBaseWidth = t.GetMaxOdGrooveBaseWidth();
    const char* file = t.GetProfileDefinitionFile();
    m_advanced.profileFile = file ? file : "";
}

void CYMTurnControlDlg::ExchangeOptions(int store) {
    if (!m_options) return;
    if (!store) {
        LoadFromCopy(false);
        m_options->GetMillOptions(m_general);
        m_millTurnFlats = m_general.GetMillTurnFlats();
        return;
    }
    CMfgTurnOptions& t = m_turn;
    t.SetVeeGrooves(m_veeGrooves);
    t.SetRadiusGrooves(m_radiusGrooves);
    t.SetDovetailGrooves(m_dovetailGrooves);
    t.SetContourGrooves(m_contourGrooves);
    t.SetGenericGrooves(m_genericGrooves);
    t.SetUniformGrooveCluster(m_uniformGrooveCluster);
    t.SetOrderedGrooveProfile(m_orderedGrooveProfile);
    t.SetLockSeats(m_lockSeats);
    t.SetSphericalSeats(m_sphericalSeats);
    t.SetFaceFeature(m_faceFeature);
    t.SetGroovesWithMultipleChildren(m_groovesWithMultipleChildren);
    t.SetUserCompoundHoleInTurnId(m_userCompoundHoleInTurnId);
    t.SetGroupTurnFeaturesInBlock(m_groupInBlock);
    t.SetSuppressFilletsAndChamfers(m_suppressFilletsAndChamfers);
    t.SetSuppressOnly45DegreeChamfers(m_suppressOnly45);
    t.SetJoinDisconnectedIdSegments(m_joinIdSegments);
    t.SetChamferToGrooveDepthRatio(m_chamferToGrooveDepthRatio);
    t.SetGrooveConcaveAngle(m_grooveConcaveAngle);
    if (m_maxGrooveBaseWidth > 0.0) t.SetMaxGrooveBaseWidth(m_maxGrooveBaseWidth);
    if (m_grooveLeadAngle > 0.0) t.SetGrooveLeadAngle(m_grooveLeadAngle);
    t.SetMaxHoleDiameter(m_advanced.maxHoleDiameter);
    t.SetMinLockSeatAngle(m_advanced.minLockSeatAngle);
    t.SetMaxLockSeatAngle(m_advanced.maxLockSeatAngle);
    if (m_advanced.maxVeeGrooveAngle > 0.0) t.SetMaxVeeGrooveAngle(m_advanced.maxVeeGrooveAngle);
    if (m_advanced.maxFaceGrooveBaseWidth > 0.0) t.SetMaxFaceGrooveBaseWidth(m_advanced.maxFaceGrooveBaseWidth);
    if (m_advanced.maxIdGrooveBaseWidth > 0.0) t.SetMaxIdGrooveBaseWidth(m_advanced.maxIdGrooveBaseWidth);
    if (m_advanced.maxOdGrooveBaseWidth > 0.0) t.SetMaxOdGrooveBaseWidth(m_advanced.maxOdGrooveBaseWidth);
    t.SetProfileDefinitionFile(m_advanced.profileFile);
    m_options->SetTurnOptions(t);
    m_options->GetMillOptions(m_general);
    m_general.SetMillTurnFlats(m_millTurnFlats);
    m_options->SetMillOptions(m_general);
}

void CYMTurnControlDlg::SetDefaults() {
    m_turn = CMfgTurnOptions();
    LoadFromCopy(true);
    m_veeGrooves = 1;
    m_advanced.maxVeeGrooveAngle = 179.0;
    m_general = GeneralRecognitionOptions();
    m_millTurnFlats = m_general.GetMillTurnFlats();
}

void CYMTurnControlDlg::OnDefault() {
    SetDefaults();
    UpdateData(FALSE);
}

void CYMTurnControlDlg::OnSuppressFilletsChamfers() {
    CWnd* only45 = GetDlgItem(1146);
    if (only45) only45->EnableWindow(IsDlgButtonChecked(1179) == 1);
}

void CYMTurnControlDlg::OnAdvanced() {
    CYMAdvancedTurnOptionsDlg& dialog = CYMAdvancedTurnOptionsDlg::Instance();
    if (dialog.DoModal() == IDOK) m_advanced = dialog.m_values;
}

BOOL CYMTurnControlDlg::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_tooltip.Install(this, "Turn Feature Recognition", kTurnPageTips,
                      static_cast<int>(sizeof kTurnPageTips / sizeof kTurnPageTips[0]));
    return TRUE;
}

void CYMTurnControlDlg::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Check(dx, 1145, m_groovesWithMultipleChildren);
    DDX_Check(dx, 1146, m_suppressOnly45);
    DDX_Check(dx, 1147, m_uniformGrooveCluster);
    DDX_Check(dx, 1181, m_groupInBlock);
    DDX_Text(dx, 1149, m_chamferToGrooveDepthRatio);
    DDX_Text(dx, 1157, m_grooveConcaveAngle);
    DDV_MinMaxDouble(dx, m_grooveConcaveAngle, 0.0, 360.0);
    DDX_Check(dx, 1179, m_suppressFilletsAndChamfers);
    DDX_Check(dx, 1193, m_joinIdSegments);
    DDX_Text(dx, 1184, m_maxGrooveBaseWidth);
    DDX_Text(dx, 1185, m_grooveLeadAngle);
    DDV_MinMaxDouble(dx, m_grooveLeadAngle, 0.0, 360.0);
    DDX_Check(dx, 1186, m_veeGrooves);
    DDX_Check(dx, 1196, m_dovetailGrooves);
    DDX_Check(dx, 1187, m_genericGrooves);
    DDX_Check(dx, 1188, m_contourGrooves);
    DDX_Check(dx, 1189, m_lockSeats);
    DDX_Check(dx, 1197, m_sphericalSeats);
    DDX_Check(dx, 1191, m_radiusGrooves);
    DDX_Check(dx, 1198, m_millTurnFlats);
    DDX_Check(dx, 1272, m_faceFeature);
    DDX_Check(dx, 1273, m_userCompoundHoleInTurnId);
    DDX_Check(dx, 1344, m_orderedGrooveProfile);
}
