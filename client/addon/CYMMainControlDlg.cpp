/*
 * Edits the general recognition options on members of the page and writes them to the options
 * record on request. ExchangeOptions moves values between record and members, and DoDataExchange
 * moves them between members and controls. Mill options and body orientation are held as whole
 * copies, because the page edits one value of each. A picked clue face can decide the body
 * orientation while the values are stored.
 */
#include "addon/CYMMainControlDlg.h"

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "addon/CYMFaceDirections.h"
#include "addon/CYMHostAccess.h"
#include "afx/afxdd_.h"
#include "geometry/QVBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// The first number of a pair is the control and the second its tip; a new control needs a row here
// to get one.
const UINT kMainPageTips[][2] = {{1215, 1250}, {1216, 1251}, {1288, 1254}, {1225, 1253}, {1218, 1259},
                                 {1323, 1317}, {1350, 14730}, {1289, 1255}, {1290, 1258}, {1320, 14695},
                                 {1217, 1257}, {1291, 1256}, {1262, 1203}, {1287, 1260}, {1292, 1261},
                                 {1293, 1262}, {1327, 1321}, {1307, 1278}, {1308, 1279}, {1294, 1263}};

}  // namespace

BEGIN_MESSAGE_MAP(CYMMainControlDlg, CPropertyPage)
ON_BN_CLICKED(1294, OnDefault)
END_MESSAGE_MAP()

CYMMainControlDlg::CYMMainControlDlg() : CYMMainControlDlg(CYMGetActiveOptions(), CYMGetActiveGenericMillingFlag()) {}

CYMMainControlDlg::CYMMainControlDlg(CMfgRecognitionOptions* options, int* genericMilling)
    : CPropertyPage(IDD), m_options(options), m_genericMillingFlag(genericMilling) {
    // Both pointers are borrowed from the caller and may be null. Without options the two copies
    // keep their default state and ExchangeOptions does nothing.
    if (m_options) {
        m_options->GetBodyOrientation(m_bodySenseCopy);
        m_options->GetMillOptions(m_general);
    }
}

CYMMainControlDlg::~CYMMainControlDlg() = default;

// The island check and body sense come from the page's copies, not from the argument, so callers
// must bring m_general and m_bodySenseCopy up to date first.
void CYMMainControlDlg::LoadFrom(const CMfgRecognitionOptions& o) {
    m_mergeIntersecting = o.GetMergeIntersectingPockets();
    m_chamfers = o.GetRecognizeChamfers();
    m_fillets = o.GetRecognizeFillets();
    m_cAxisFeatures = o.GetRecognizeCAxisFeatures();
    m_edgeFeatures = o.GetRecognizeEdgeFeatures();
    m_perimeterFeatures = o.GetRecognizePerimeterFeatures();
    m_overhangs = o.GetOverhangsAndMultilevelThroughPockets();
    m_fastRecognition = o.GetFastRecognition();
    m_simplifiedGeometry = o.GetSimplifiedGeometry();
    m_featureAxisCorrection = o.GetFeatureAxisCorrection();
    m_wallChain = o.GetUseWallChainInformation();
    m_isolatedFilletAngle = o.GetIsolatedFilletAngle();
    m_firingPoints = o.GetFiringPointCount();
    m_millingCorrection = o.GetMillingInterpretationCorrection();
    m_extendSlotProfile = o.GetExtendSlotProfile();
    m_groupBySetup = o.GetGroupFeaturesInSetupDirection();
    m_islandChildCheck = m_general.GetChildParentIslandCheck();
    m_bodySense = m_bodySenseCopy.GetBodySense();
    m_edgeEdgeMapType = o.GetEdgeEdgeMapType();
    if (m_genericMillingFlag) m_genericMilling = *m_genericMillingFlag;
}

void CYMMainControlDlg::SelectEdgeEdgeMap() {
    // The page may load its values before its window exists. The combo box is then skipped, and
    // OnInitDialog makes the selection later.
    if (!m_edgeEdgeMap.GetSafeHwnd()) return;
    // The type doubles as the list index: 0 selects CLASS_I and 1 CLASS_II. Another value clears
    // the selection.
    m_edgeEdgeMap.SetCurSel(m_edgeEdgeMapType == 0 || m_edgeEdgeMapType == 1 ? m_edgeEdgeMapType : -1);
}

// Zero loads the page from the record, any other value writes the page into it. When storing, the
// members must already hold the controls' values, except for the combo box, which is read here.
void CYMMainControlDlg::ExchangeOptions(int store) {
    if (!m_options) return;
    CMfgRecognitionOptions& o = *m_options;
    if (!store) {
        o.GetMillOptions(m_general);
        LoadFrom(o);
        SelectEdgeEdgeMap();
        return;
    }
    // The mill options are fetched anew so that fields this page does not edit keep the record's
    // present values. Only the island check is changed before they are written back.
    o.GetMillOptions(m_general);
    o.SetMergeIntersectingPockets(m_mergeIntersecting);
    o.SetRecognizeChamfers(m_chamfers);
    o.SetRecognizeFillets(m_fillets);
    o.SetRecognizeCAxisFeatures(m_cAxisFeatures);
    o.SetRecognizeEdgeFeatures(m_edgeFeatures);
    o.SetRecognizePerimeterFeatures(m_perimeterFeatures);
    o.SetOverhangsAndMultilevelThroughPockets(m_overhangs);
    o.SetFastRecognition(m_fastRecognition);
    o.SetSimplifiedGeometry(m_simplifiedGeometry);
    o.SetFeatureAxisCorrection(m_featureAxisCorrection);
    o.SetUseWallChainInformation(m_wallChain);
    o.SetIsolatedFilletAngle(m_isolatedFilletAngle);
    o.SetFiringPointCount(m_firingPoints);
    o.SetMillingInterpretationCorrection(m_millingCorrection);
    o.SetExtendSlotProfile(m_extendSlotProfile);
    o.SetGroupFeaturesInSetupDirection(m_groupBySetup);
    // The order matters: the tick box sets the sense first, a picked clue face may then replace
    // it, and only after that does the copy go into the record.
    m_bodySenseCopy.SetBodySense(m_bodySense);
    m_general.SetChildParentIslandCheck(m_islandChildCheck);
    if (m_genericMillingFlag) *m_genericMillingFlag = m_genericMilling;
    ApplyClueFace();
    o.SetBodyOrientation(m_bodySenseCopy);
    o.SetMillOptions(m_general);
    if (m_edgeEdgeMap.GetSafeHwnd()) {
        const int selection = m_edgeEdgeMap.GetCurSel();
        // With no selection GetCurSel gives -1 and the loaded type is kept. A record holding 5,
        // for example, shows an empty box and gets 5 back.
        if (selection == 0 || selection == 1) m_edgeEdgeMapType = selection;
    }
    o.SetEdgeEdgeMapType(&m_edgeEdgeMapType);
}

// Turns the normal so that it points away from the centre of the body's box. With a box from 0 to
// 10 on each axis, the centre is (5,5,5). For the point (5,5,10) and normal (0,0,-1) the product
// is -5, so (0,0,1) is returned. A product of zero leaves the normal as it is.
QVVector CYMClueFaceExpectedDirection(int face, const QVPosition& point, const QVVector& normal) {
    const QVBody body(QVFace(face).GetBody());
    // GetBox is not called on a null body. An empty box has no centre to compare with, so the
    // normal is then returned unchanged.
    const QVBox box = body.IsNull() ? QVBox() : body.GetBox();
    if (box.empty()) return normal;
    const QVPosition centre = box.mid();
    const QVVector outward(point.x() - centre.x(), point.y() - centre.y(), point.z() - centre.z());
    const double along = outward.x() * normal.x() + outward.y() * normal.y() + outward.z() * normal.z();
    if (along < 0.0) return QVVector(-normal.x(), -normal.y(), -normal.z());
    return normal;
}

// Sets the sense of the orientation copy from the picked face. Without a pick it leaves the tick
// box's sense in place. A face that is not planar brings a message and also changes nothing, and
// ExchangeOptions goes on storing the rest.
void CYMMainControlDlg::ApplyClueFace() {
    CUIntArray faces;
    if (m_surfaceOrientation.GetFaces(faces) == 0) return;
    const int face = static_cast<int>(faces[0]);
    QVVector reversed(0.0, 0.0, 0.0);
    if (!CYMPlaneDirection(face, reversed)) {
        AfxMessageBox(kYMNonPlanarMessage, MB_OK);
        return;
    }
    const QVPosition point = GetFaceInteriorPoint(QVFace(face));
    // CYMPlaneDirection delivers the opposite of the direction needed here, so it is negated
    // before the comparison with the body's centre.
    const QVVector normal(-reversed.x(), -reversed.y(), -reversed.z());
    const QVVector expected = CYMClueFaceExpectedDirection(face, point, normal);
    const double p[3] = {point.x(), point.y(), point.z()};
    const double d[3] = {expected.x(), expected.y(), expected.z()};
    m_bodySenseCopy.SetSenseFromClueFace(face, p, d);
}

// Changes the page's members only; the record keeps its values until the next store.
void CYMMainControlDlg::SetDefaults() {
    const CMfgRecognitionOptions defaults;
    const int genericMilling = m_genericMilling;
    defaults.GetMillOptions(m_general);
    defaults.GetBodyOrientation(m_bodySenseCopy);
    int* flag = m_genericMillingFlag;
    // The generic-milling flag lives outside the options record and has no default there. Hiding
    // the pointer stops LoadFrom from reading the module's flag, and the user's present choice is
    // put back afterwards.
    m_genericMillingFlag = nullptr;
    LoadFrom(defaults);
    m_genericMillingFlag = flag;
    m_genericMilling = genericMilling;
    // A face left in the list would override the default body sense at the next store.
    m_surfaceOrientation.Clear();
    SelectEdgeEdgeMap();
}

void CYMMainControlDlg::OnDefault() {
    SetDefaults();
    // UpdateData brings the members to the tick boxes and edit fields. The combo box is bound as a
    // control, without a value, so its selection is set separately.
    UpdateData(FALSE);
    SelectEdgeEdgeMap();
}

void CYMMainControlDlg::OnFacePicked() {
    // Picks are taken also when the list was active before, so a pick that moves the focus away
    // from it still counts.
    if (m_surfaceOrientation.IsActive() || m_surfaceOrientation.WasActive()) m_surfaceOrientation.FillFromSelection();
}

int CYMMainControlDlg::GetClueFaces(CUIntArray& faces) const { return m_surfaceOrientation.GetFaces(faces); }

BOOL CYMMainControlDlg::OnInitDialog() {
    // The base call runs the first data exchange, which attaches the combo box and the face list
    // to their windows. The calls below need those windows.
    CPropertyPage::OnInitDialog();
    m_surfaceOrientation.SetMaxFaces(1);
    // The order of the two strings fixes the stored type, since the list index is used as the
    // value.
    m_edgeEdgeMap.AddString("CLASS_I");
    m_edgeEdgeMap.AddString("CLASS_II");
    SelectEdgeEdgeMap();
    m_tooltip.Install(this, "Corvane Feature Recognition", kMainPageTips,
                      static_cast<int>(sizeof kMainPageTips / sizeof kMainPageTips[0]));
    return TRUE;
}

void CYMMainControlDlg::DoDataExchange(CDataExchange* dx) {
    CPropertyPage::DoDataExchange(dx);
    DDX_Check(dx, 1215, m_fillets);
    DDX_Check(dx, 1216, m_chamfers);
    DDX_Check(dx, 1288, m_overhangs);
    DDX_Check(dx, 1225, m_edgeFeatures);
    DDX_Check(dx, 1218, m_cAxisFeatures);
    DDX_Check(dx, 1323, m_genericMilling);
    DDX_Check(dx, 1350, m_perimeterFeatures);
    DDX_Check(dx, 1289, m_fastRecognition);
    DDX_Check(dx, 1290, m_featureAxisCorrection);
    DDX_Check(dx, 1320, m_millingCorrection);
    DDX_Check(dx, 1217, m_mergeIntersecting);
    DDX_Check(dx, 1291, m_simplifiedGeometry);
    DDX_Check(dx, 1262, m_islandChildCheck);
    DDX_Check(dx, 14727, m_extendSlotProfile);
    DDX_Check(dx, 1287, m_wallChain);
    DDX_Text(dx, 1292, m_isolatedFilletAngle);
    // A range check has to follow the exchange of its own field directly, because on failure the
    // focus returns to the control exchanged last. Limits apply when the controls are read into
    // the members.
    DDV_MinMaxDouble(dx, m_isolatedFilletAngle, 0.0, 360.0);
    DDX_Text(dx, 1293, m_firingPoints);
    DDV_MinMaxInt(dx, m_firingPoints, 0, 100000);
    DDX_Control(dx, 1327, m_edgeEdgeMap);
    DDX_Check(dx, 14732, m_groupBySetup);
    DDX_Check(dx, 1307, m_bodySense);
    DDX_Control(dx, 1308, m_surfaceOrientation);
}
