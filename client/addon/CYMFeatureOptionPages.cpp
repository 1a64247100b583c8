/*
 * Implements four option pages, for structural features, sweeps, patterns and user-defined
 * features, each editing its own copy of one option record. ExchangeOptions(0) loads the members
 * behind the controls from that copy; a nonzero argument carries them on to the shared
 * CMfgRecognitionOptions, if there is one. DoDataExchange moves values only between members and
 * controls, so UpdateData(TRUE) has to run before a store for changed check boxes to count. The
 * default buttons refill the members and show them with UpdateData(FALSE), and the shared options
 * stay unchanged until the next store.
 */
#include "addon/CYMFeatureOptionPages.h"

#include "addon/CYMFaceDirections.h"
#include "addon/CYMHostAccess.h"
#include "afx/afxdd_.h"
#include "geometry/QVVector.h"

namespace {

// The first number of each pair in these tables is a control id that the page also uses in its
// message map or DoDataExchange, so renumbering a control means changing both places.
const UINT kStructuralPageTips[][2] = {{1219, 1274}, {1221, 1275}, {1220, 1276}, {1306, 1280}, {1305, 1277}};
const UINT kSweepPageTips[][2] = {{1295, 1264}, {1296, 1265}, {1297, 1266}};
const UINT kPatternPageTips[][2] = {{1301, 1270}, {1302, 1271}, {1303, 1272}, {1304, 1273}};
const UINT kUdfPageTips[][2] = {{1298, 1268}, {1206, 1267}, {1324, 1318}, {1325, 1319},
                                {1326, 1320}, {1347, 14729}, {1300, 1269}};

// Takes the row count from the array type, so a row can be added to a table without touching a
// count; a plain pointer does not compile here.
template <std::size_t N>
int TipCount(const UINT (&)[N][2]) {
    return static_cast<int>(N);
}

// Only 1 counts as on: 2 or -1 becomes 0.
int OneWhenOne(int value) { return value == 1 ? 1 : 0; }

}  // namespace

// ---- structural features

BEGIN_MESSAGE_MAP(CYMStructuralFeatControlDlg, CPropertyPage)
ON_BN_CLICKED(1305, OnDefault)
END_MESSAGE_MAP()

CYMStructuralFeatControlDlg::CYMStructuralFeatControlDlg() : CYMStructuralFeatControlDlg(CYMGetActiveOptions()) {}

CYMStructuralFeatControlDlg::CYMStructuralFeatControlDlg(CMfgRecognitionOptions* options)
    : CPropertyPage(IDD), m_options(options) {
    ExchangeOptions(0);
}

CYMStructuralFeatControlDlg::~CYMStructuralFeatControlDlg() = default;

void CYMStructuralFeatControlDlg::ExchangeOptions(int store) {
    if (!store) {
        m_endCut = m_structural.GetEndCut();
        m_endSlots = m_structural.GetEndSlots();
        m_lockingFeatures = m_structural.GetLockingFeatures();
        return;
    }
    // With none of the three boxes at 1 the store ends here, and the options keep whatever
    // structural record they already hold.
    if (!m_options || (m_endCut != 1 && m_endSlots != 1 && m_lockingFeatures != 1)) return;
    m_structural.SetEndCut(m_endCut);
    m_structural.SetEndSlots(m_endSlots);
    m_structural.SetLockingFeatures(m_lockingFeatures);
    CUIntArray faces;
    if (m_extrudeFace.GetFaces(faces) > 0) {
        QVVector d(0.0, 0.0, 0.0);
        if (CYMPlaneDirection(static_cast<int>(faces[0]), d)) {
            const double direction[3] = {d.x(), d.y(), d.z()};
            m_structural.SetExtrudeDirection(direction);
        } else {
            // The store goes on after this message: the three flags are still written, together
            // with the extrude direction that m_structural already had.
            AfxMessageBox(kYMNonPlanarMessage, MB_OK);
        }
    }
    // The record keeps one structural record; the one it held before is replaced and freed.
    StructuralFeatureOptions* previous = m_options->GetStructuralOptions();
    // The options get a separate heap copy, so later edits on the page do not reach them. It is
    // set before the old record is deleted, so the options never point at freed memory; deleting a
    // null previous record does nothing.
    m_options->SetStructuralOptions(new StructuralFeatureOptions(m_structural));
    delete previous;
}

void CYMStructuralFeatControlDlg::SetDefaults() {
    ExchangeOptions(0);
    m_extrudeFace.Clear();
}

void CYMStructuralFeatControlDlg::OnDefault() {
    SetDefaults();
    UpdateData(FALSE);
}

void CYMStructuralFeatControlDlg::OnFacePicked() {
    if (m_extrudeFace.IsActive() || m_extrudeFace.WasActive()) m_extrudeFace.FillFromSelection();
}

BOOL CYMStructuralFeatControlDlg::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    // One face is enough, since the store reads only faces[0].
    m_extrudeFace.SetMaxFaces(1);
    m_tooltip.Install(this, "Structural Feature Recognition", kStructuralPageTips, TipCount(kStructuralPageTips));
    return TRUE;
}

void CYMStructuralFeatControlDlg::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Check(dx, 1219, m_endCut);
    DDX_Check(dx, 1221, m_endSlots);
    DDX_Check(dx, 1220, m_lockingFeatures);
    DDX_Control(dx, 1306, m_extrudeFace);
}

// ---- sweep

BEGIN_MESSAGE_MAP(CYMSweepControlDlg, CPropertyPage)
ON_BN_CLICKED(1297, OnDefault)
END_MESSAGE_MAP()

CYMSweepControlDlg::CYMSweepControlDlg() : CYMSweepControlDlg(CYMGetActiveOptions()) {}

CYMSweepControlDlg::CYMSweepControlDlg(CMfgRecognitionOptions* options)
    : CPropertyPage(IDD), m_volumeTypeCombo(new CComboBox), m_options(options) {
    // Without options m_sweep keeps its built-in values, and the page still works on them.
    if (m_options) m_options->GetSweepOptions(m_sweep);
    m_tolerance = m_sweep.GetSweepTolerance();
    m_volumeType = m_sweep.GetSweepVolumeType();
}

CYMSweepControlDlg::~CYMSweepControlDlg() { delete m_volumeTypeCombo; }

void CYMSweepControlDlg::SelectVolumeType() {
    // A property page gets its window only when it is first shown, so SetDefaults can arrive here
    // before the combo box exists; m_volumeType then holds the choice until OnInitDialog selects
    // it.
    if (m_volumeTypeCombo->GetSafeHwnd()) m_volumeTypeCombo->SetCurSel(m_volumeType);
}

void CYMSweepControlDlg::ExchangeOptions(int store) {
    if (!store) {
        m_tolerance = m_sweep.GetSweepTolerance();
        m_volumeType = m_sweep.GetSweepVolumeType();
        return;
    }
    m_sweep.SetSweepTolerance(m_tolerance);
    // On a page that was never opened the combo box has no window, and the type loaded by the
    // constructor is written back unchanged.
    if (m_volumeTypeCombo->GetSafeHwnd()) m_volumeType = m_volumeTypeCombo->GetCurSel();
    m_sweep.SetSweepVolumeType(m_volumeType);
    if (m_options) m_options->SetSweepOptions(m_sweep);
}

void CYMSweepControlDlg::SetDefaults() {
    m_sweep = SweepRecognitionOptions();
    m_tolerance = m_sweep.GetSweepTolerance();
    m_volumeType = m_sweep.GetSweepVolumeType();
    SelectVolumeType();
}

void CYMSweepControlDlg::OnDefault() {
    SetDefaults();
    UpdateData(FALSE);
    SelectVolumeType();
}

BOOL CYMSweepControlDlg::OnInitDialog() {
    // The base call has to come first: it runs DoDataExchange, which attaches the combo box object
    // to control 1296, and the InsertString calls need that window.
    CPropertyPage::OnInitDialog();
    // The list index is itself the stored volume type, 0 for cut and 1 for boss, so the order of
    // these entries must not change. InsertString keeps the given position even in a sorted combo
    // box, which AddString would not.
    m_volumeTypeCombo->InsertString(0, "Cut Sweep Volume");
    m_volumeTypeCombo->InsertString(1, "Boss Sweep Volume");
    m_volumeTypeCombo->SetItemHeight(0, 18);
    m_volumeTypeCombo->SetItemHeight(1, 18);
    m_volumeTypeCombo->SetExtendedUI(TRUE);
    SelectVolumeType();
    m_tooltip.Install(this, "Sweep Feature Recognition", kSweepPageTips, TipCount(kSweepPageTips));
    return TRUE;
}

void CYMSweepControlDlg::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Text(dx, 1295, m_tolerance);
    // Has to follow the DDX_Text of the same control directly, because a failed check puts the
    // focus back on the control exchanged last. On saving, 0 and 100000 pass, while -0.5 brings up
    // a message and makes UpdateData fail.
    DDV_MinMaxDouble(dx, m_tolerance, 0.0, 100000.0);
    DDX_Control(dx, 1296, *m_volumeTypeCombo);
}

// ---- patterns

BEGIN_MESSAGE_MAP(CYMPatternControlDlg, CPropertyPage)
ON_BN_CLICKED(1304, OnDefault)
END_MESSAGE_MAP()

CYMPatternControlDlg::CYMPatternControlDlg() : CYMPatternControlDlg(CYMGetActiveOptions()) {}

CYMPatternControlDlg::CYMPatternControlDlg(CMfgRecognitionOptions* options) : CPropertyPage(IDD), m_options(options) {
    if (m_options) m_options->GetPatternOptions(m_pattern);
    ExchangeOptions(0);
}

CYMPatternControlDlg::~CYMPatternControlDlg() = default;

void CYMPatternControlDlg::ExchangeOptions(int store) {
    if (!store) {
        m_linear = m_pattern.GetLinearPattern();
        m_rectangular = m_pattern.GetRectangularPattern();
        m_circular = m_pattern.GetCircularPattern();
        return;
    }
    m_pattern.SetCircularPattern(m_circular);
    m_pattern.SetLinearPattern(m_linear);
    m_pattern.SetRectangularPattern(m_rectangular);
    if (m_options) m_options->SetPatternOptions(m_pattern);
}

void CYMPatternControlDlg::SetDefaults() {
    // Replaces only the page's copy; m_options sees the defaults when ExchangeOptions next stores.
    m_pattern = PatternRecognitionOptions();
    ExchangeOptions(0);
}

void CYMPatternControlDlg::OnDefault() {
    SetDefaults();
    UpdateData(FALSE);
}

BOOL CYMPatternControlDlg::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_tooltip.Install(this, "Pattern Recognition", kPatternPageTips, TipCount(kPatternPageTips));
    return TRUE;
}

void CYMPatternControlDlg::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Check(dx, 1301, m_linear);
    DDX_Check(dx, 1302, m_rectangular);
    DDX_Check(dx, 1303, m_circular);
}

// ---- user-defined features

BEGIN_MESSAGE_MAP(CYMUDFControlDlg, CPropertyPage)
ON_BN_CLICKED(1300, OnDefault)
END_MESSAGE_MAP()

CYMUDFControlDlg::CYMUDFControlDlg() : CYMUDFControlDlg(CYMGetActiveOptions()) {}

CYMUDFControlDlg::CYMUDFControlDlg(CMfgRecognitionOptions* options) : CPropertyPage(IDD), m_options(options) {
    if (m_options) m_options->GetUdfOptions(m_udf);
    TransferSwitches(0);
}

CYMUDFControlDlg::~CYMUDFControlDlg() = default;

// Moves the six switches between the members and m_udf without touching m_options, which lets the
// constructor and SetDefaults use it freely. Values are normalized both ways: a switch held as 2
// shows as unchecked and is written back as 0 by the next store.
void CYMUDFControlDlg::TransferSwitches(int store) {
    UdfRecognitionOptions& u = m_udf;
    if (!store) {
        m_relaxSurroundingGeometry = OneWhenOne(u.GetRelaxSurroundingGeometry());
        m_relaxGeometry = OneWhenOne(u.GetRelaxGeometry());
        m_ignoreInnerLoopPockets = OneWhenOne(u.GetIgnoreInnerLoopPockets());
        m_sameSizeFeatures = OneWhenOne(u.GetRecognizeSameSizeFeatures());
        m_computeFeatureOrientation = OneWhenOne(u.GetComputeFeatureOrientation());
        m_markSameSizedSimilar = OneWhenOne(u.GetMarkSameSizedSimilarFeatures());
        return;
    }
    u.SetRelaxSurroundingGeometry(OneWhenOne(m_relaxSurroundingGeometry));
    u.SetRelaxGeometry(OneWhenOne(m_relaxGeometry));
    u.SetIgnoreInnerLoopPockets(OneWhenOne(m_ignoreInnerLoopPockets));
    u.SetRecognizeSameSizeFeatures(OneWhenOne(m_sameSizeFeatures));
    u.SetComputeFeatureOrientation(OneWhenOne(m_computeFeatureOrientation));
    u.SetMarkSameSizedSimilarFeatures(OneWhenOne(m_markSameSizedSimilar));
}

void CYMUDFControlDlg::ExchangeOptions(int store) {
    TransferSwitches(store);
    if (store && m_options) m_options->SetUdfOptions(m_udf);
}

void CYMUDFControlDlg::SetDefaults() {
    // Only the six switches are the page's; the values it does not show stay as they are.
    UdfRecognitionOptions defaults;
    // Must run before the assignment below, which overwrites the angles still held in m_udf.
    for (int i = 0; i < 3; ++i) defaults.SetAngle(i, m_udf.GetAngle(i));
    m_udf = defaults;
    TransferSwitches(0);
}

void CYMUDFControlDlg::OnDefault() {
    SetDefaults();
    UpdateData(FALSE);
}

BOOL CYMUDFControlDlg::OnInitDialog() {
    CPropertyPage::OnInitDialog();
    m_tooltip.Install(this, "User Defined Feature Recognition", kUdfPageTips, TipCount(kUdfPageTips));
    return TRUE;
}

void CYMUDFControlDlg::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Check(dx, 1298, m_relaxSurroundingGeometry);
    DDX_Check(dx, 1206, m_relaxGeometry);
    DDX_Check(dx, 1324, m_ignoreInnerLoopPockets);
    DDX_Check(dx, 1325, m_sameSizeFeatures);
    DDX_Check(dx, 1326, m_computeFeatureOrientation);
    DDX_Check(dx, 1347, m_markSameSizedSimilar);
}
