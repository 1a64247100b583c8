/*
 * Translates calls made with body tags, plain double arrays and request structs into calls on one
 * AaqvGrooveRecogniser, which holds the state between them. One road is RunMillTurn, whose face
 * map, feature faces and result faces are read back afterwards. The other sets up a frame, builds
 * the profile and applies its options, then gathers user profiles, candidates, matched grooves and
 * profile features in lists the caller passes in. The factory at the end lets the region worker
 * create the adapter through the port.
 */
#include "millturn/grooves/port/GrooveRecogniserPort.h"

#include "MIL/para/MDL/QVBody.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"
#include "millturn/grooves/recognizer/AaqvGrooveRecogniser.h"

namespace {

// A direction of the port's arrays; 0 for a missing or zero-length one.
int UnitOf(const double* d, QVUnitVector& out) {
    if (!d) return 0;
    const QVVector v(d[0], d[1], d[2]);
    // Tested before normalise so that a vector without a usable direction never reaches it: (0, 0,
    // 5) gives (0, 0, 1), while (0, 0, 1e-13) returns 0 and leaves out untouched.
    if (v.len() < 1e-12) return 0;
    out = normalise(v);
    return 1;
}

}  // namespace

AaqvGrooveRecogniserPort::AaqvGrooveRecogniserPort(int body) : m_recogniser(new AaqvGrooveRecogniser(QVBody(body))) {}

// The recognizer's destructor takes its link attributes off the part's faces, so the adapter's
// lifetime decides how long they stay there.
AaqvGrooveRecogniserPort::~AaqvGrooveRecogniserPort() { delete m_recogniser; }

int AaqvGrooveRecogniserPort::RunMillTurn(const TqvMillTurnRequest& request, int& turnedBody) {
    QVUnitVector axis;
    if (!UnitOf(request.axisDirection, axis)) return 0;
    const QVPosition origin(request.axisPoint[0], request.axisPoint[1], request.axisPoint[2]);
    QVBody result;
    if (!m_recogniser->RunMillTurn(origin, axis, result, request.regionFaces, request.regionValues, request.option1,
                                   request.option2, request.option3, request.tolerance1, request.tolerance2,
                                   request.secondFaceSearch))
        return 0;
    // Written only after a successful run; a bad axis or a failed run leaves the caller's value as
    // it was. A run that yields tag 0 still counts as a failure.
    turnedBody = result.GetTag();
    return turnedBody != 0 ? 1 : 0;
}

void AaqvGrooveRecogniserPort::GetFaceMap(AQVOrderedMap<int, int>& map) const { m_recogniser->GetFaceMap(map); }

int AaqvGrooveRecogniserPort::CopyResultBody() const {
    QVBody copy;
    m_recogniser->GetResultBody(copy);
    return copy.GetTag();
}

void AaqvGrooveRecogniserPort::GetFeatureFaces(AQVOrderedMap<int, AQVList<int>>& faces) const {
    m_recogniser->GetFeatureFaceLists(faces);
}

void AaqvGrooveRecogniserPort::GetResultFaces(AQVList<int>& faces) const { m_recogniser->GetResultFaces(faces); }

int AaqvGrooveRecogniserPort::SetupFrameFromAxis(const double point[3], const double direction[3],
                                                 const double zAxis[3]) {
    QVUnitVector axis, reference;
    // Neither direction has to be of unit length, and a null or zero-length input returns 0 before
    // the recognizer is touched.
    if (!point || !UnitOf(direction, axis) || !UnitOf(zAxis, reference)) return 0;
    return m_recogniser->SetupFrameFromAxis(QVPosition(point[0], point[1], point[2]), axis, reference);
}

void AaqvGrooveRecogniserPort::SetFaceMap(const AQVOrderedMap<int, int>& map) { m_recogniser->SetFaceMap(map); }

void AaqvGrooveRecogniserPort::SetRegionFaces(const AQVList<int>& faces) { m_recogniser->SetRegionFaces(faces); }

void AaqvGrooveRecogniserPort::SetOptions(const TqvGrooveOptionValues& v) {
    AaqvGrooveOptions& o = m_recogniser->Options();
    o.largestFilletRadius = v.cflSize1;
    o.contourStepGrooveVolume = v.signatureOption;
    o.genericPass = v.genericGrooves;
    o.chamferLengthRatio = v.cflSize2;
    o.interruptionTestOff = v.interruptionTestOff;
    o.chamferAngleMode = v.only45DegreeChamfers;
    // Each limit travels as a flag and a value, and the value counts only when the flag is 1:
    // generalWidthSet 0 with generalWidth 5 sets no width limit.
    o.widthLimitOn = v.generalWidthSet;
    o.widthLimit = v.generalWidth;
    o.idWidthLimitOn = v.idWidthSet;
    o.idWidthLimit = v.idWidth;
    o.odWidthLimitOn = v.odWidthSet;
    o.odWidthLimit = v.odWidth;
    o.faceWidthLimitOn = v.faceWidthSet;
    o.faceWidthLimit = v.faceWidth;
    o.minWallAngleOn = v.inclinedWallSet;
    o.minWallAngle = v.inclinedWall;
    o.vGrooves = v.veeGrooves;
    o.maxVGrooveAngle = v.grooveAngle;
    o.dovetailGrooves = v.dovetailGrooves;
    o.contourGrooves = v.contourGrooves;
    o.radiusGrooves = v.radiusGrooves;
    o.SetProfileDefinitionFile(v.profileDefinitionPath);
    // These two live on the recognizer itself, not in its options struct.
    m_recogniser->SetEndBlendRatio(v.endBlendRatio);
    m_recogniser->SetNearStraightAngle(v.nearStraightAngle);
}

int AaqvGrooveRecogniserPort::BuildProfile() { return m_recogniser->BuildProfile(); }

void AaqvGrooveRecogniserPort::ApplyProfileOptions() { m_recogniser->ApplyProfileOptions(); }

void AaqvGrooveRecogniserPort::AddUserProfileFeatures(AQV_Lin_List& features) {
    m_recogniser->AddUserProfileFeatures(features);
}

// Without a profile the recognizer adds nothing; its 0 is not passed on, so the caller just sees
// an unchanged list.
void AaqvGrooveRecogniserPort::BuildCandidates(AQV_Lin_List& candidates) { m_recogniser->BuildCandidates(candidates); }

int AaqvGrooveRecogniserPort::MatchGrooves(AQV_Lin_List& candidates, AQV_Lin_List& matched) {
    return m_recogniser->MatchGrooves(candidates, matched);
}

// Also sets the side code of the grooves already in the list, so matched grooves have to be added
// before this call.
int AaqvGrooveRecogniserPort::AddProfileFeatures(AQV_Lin_List& features) {
    return m_recogniser->AddProfileFeatures(features);
}

void AaqvGrooveRecogniserPort::FinishFeatures(AQV_Lin_List& features) { m_recogniser->FinishFeatures(features); }

QVTransf AaqvGrooveRecogniserPort::GetFromProfileTransf() const {
    QVTransf back;
    m_recogniser->GetFromProfileTransf(back);
    return back;
}

int AaqvGrooveRecogniserPort::GetWorkingBody() const { return m_recogniser->GetWorkingBody().GetTag(); }

void AaqvGrooveRecogniserPort::GetEdgeElements(AQVOrderedMap<int, TqvEdgeElement*>& elements) const {
    // The map is copied but its pointers are not: the elements remain the recognizer's.
    elements = m_recogniser->GetEdgeElementMap();
}

TqvGrooveRecognizerPort* MakeAaqvGrooveRecogniserPort(int body) {
    return body != 0 ? new AaqvGrooveRecogniserPort(body) : nullptr;
}

void RegisterGrooveRecogniser() { SetGrooveRecognizerFactory(&MakeAaqvGrooveRecogniserPort); }
