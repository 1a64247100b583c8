/*
 * Presents recognizer records as features of the model: a single hole segment, a chain of segments
 * and a groove. The getters read the wrapped record on each call and cache nothing; record codes
 * go through range checks, and lengths are multiplied by the scale factor on the way out. Segment
 * and chain hand their record to the hole library's delete functions when they are destroyed,
 * while the groove feature only points at its record. A shared set of groove features lets
 * ForgetHoleGroove clear those pointers when a groove goes away.
 */
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgHoleGrooveFeature.h"
#include "featuremodel/QVHoleRecords.h"

#include <unordered_set>
#include "geometry/QVVector.h"

namespace {

// Replaces the content of the target. The identity check is needed because RemoveAll would empty
// the source before it is read if both were the same list.
void CopyInto(AQVList<int>& from, AQVList<int>& to) {
    if (&from == &to) return;
    to.RemoveAll();
    to.AddAll(from);
}

// Merges without clearing: adding 3 and 5 to a list of 5 and 7 leaves 5, 7 and 3.
void AddUnique(AQVList<int>& from, AQVList<int>& to) {
    const int n = from.GetCount();
    for (int i = 0; i < n; ++i) to.AddUnique(from[i]);
}

}  // namespace

// CMfgHoleFeature

CMfgHoleFeature::CMfgHoleFeature()
    : m_pHole(nullptr), m_pParentChain(nullptr), m_bHasEdgeBlendInfo(0), m_EdgeBlend(), m_bInnerSlot(0) {}

// The library's delete function takes a list, so the segment is passed as a list of one. The
// parent chain is only a back pointer and is not freed.
CMfgHoleFeature::~CMfgHoleFeature() {
    if (m_pHole) {
        AQVList<QVHoleFeature*> list;
        list.Append(m_pHole);
        (void)aqv_delete_hole_features(list);
        m_pHole = nullptr;
    }
    m_pParentChain = nullptr;
}

// The copy has to come first because it empties the list. The tags in end1Faces and end2Faces are
// not included; GetEndFaces delivers those.
void CMfgHoleFeature::GetFaces(AQVList<int>& faces) {
    if (!m_pHole) return;
    CopyInto(m_pHole->faces, faces);
    AddUnique(m_pHole->end1BottomFaces, faces);
    AddUnique(m_pHole->end2BottomFaces, faces);
}

int CMfgHoleFeature::GetDirection(double dir[3]) {
    // The result does not tell whether dir was written, so a caller that may meet a segment
    // without parameters has to preset dir.
    if (m_pHole && m_pHole->param)
        for (int i = 0; i < 3; ++i) dir[i] = m_pHole->param->axis[i];
    return 1;
}

// Like the other face getters of this class, replaces the list when there is a segment and leaves
// it unchanged, not emptied, when there is none.
void CMfgHoleFeature::GetFirstFaces(AQVList<int>& faces) {
    if (m_pHole) CopyInto(m_pHole->faces, faces);
}
void CMfgHoleFeature::GetSecondFaces(AQVList<int>& faces) {
    if (m_pHole) CopyInto(m_pHole->end1BottomFaces, faces);
}
void CMfgHoleFeature::GetThirdFaces(AQVList<int>& faces) {
    if (m_pHole) CopyInto(m_pHole->end2BottomFaces, faces);
}
void CMfgHoleFeature::GetEnd1Faces(AQVList<int>& faces) {
    if (m_pHole) CopyInto(m_pHole->end1Faces, faces);
}
void CMfgHoleFeature::GetEnd2Faces(AQVList<int>& faces) {
    if (m_pHole) CopyInto(m_pHole->end2Faces, faces);
}
void CMfgHoleFeature::GetEndFaces(AQVList<int>& faces) {
    if (!m_pHole) return;
    // The union is built in a local copy, so the record's own lists stay as they are. A face that
    // belongs to both ends is listed once.
    AQVList<int> ends(m_pHole->end1Faces);
    AddUnique(m_pHole->end2Faces, ends);
    CopyInto(ends, faces);
}

// Passes codes 1 to 3 through; 0 stands both for a missing segment and for a code out of range.
int CMfgHoleFeature::GetVolumeType() {
    if (!m_pHole) return 0;
    const int code = m_pHole->volumeType;
    return (code >= 1 && code <= 3) ? code : 0;
}

// Folds the recognizer's shapes 6 and 7 into 6, so 7 is never returned. A nonzero result also
// proves that m_pHole is set, which the cone and torus getters rely on.
int CMfgHoleFeature::GetShapeType() {
    if (!m_pHole) return 0;
    const int code = m_pHole->shape;
    if (code >= 1 && code <= 5) return code;
    if (code == 6 || code == 7) return 6;
    if (code == 8) return 8;
    return 0;
}

namespace {
// Maps 1 to 1, 2 to 3 and 3 to 4; 2 is never returned, and an unlisted code gives 0.
int ConvertEndType(int code) {
    switch (code) {
        case 1: return 1;
        case 2: return 3;
        case 3: return 4;
        default: return 0;
    }
}
}  // namespace

int CMfgHoleFeature::GetEnd1Type() { return m_pHole ? ConvertEndType(m_pHole->end1Type) : 0; }
int CMfgHoleFeature::GetEnd2Type() { return m_pHole ? ConvertEndType(m_pHole->end2Type) : 0; }

// The record keeps its unscaled length and the factor is applied at each read, so repeated calls
// agree: a depth of 0.02 with a factor of 1000 reads as 20 every time.
#define HOLE_PARAM_LENGTH(Name, field)                                            \
    double CMfgHoleFeature::Name() {                                              \
        if (!m_pHole || !m_pHole->param) return 0.0;                              \
        return m_pHole->param->field * m_dScaleFactor;                            \
    }
HOLE_PARAM_LENGTH(GetDepth, depth)
HOLE_PARAM_LENGTH(GetRadius, radius)
HOLE_PARAM_LENGTH(GetEnd1Radius, end1Radius)
HOLE_PARAM_LENGTH(GetEnd2Radius, end2Radius)
#undef HOLE_PARAM_LENGTH

double CMfgHoleFeature::GetMinorRadius() {
    // Shapes 5 and 6 cover the recognizer codes 5, 6 and 7. The test also rules out a null m_pHole
    // before it is dereferenced below.
    const int shape = GetShapeType();
    if (shape != 5 && shape != 6) return 0.0;
    // The cast yields null for a missing record or one of another kind, and the radius is then 0.
    const QVHoleTorusParam* torus = dynamic_cast<const QVHoleTorusParam*>(m_pHole->param);
    return torus ? torus->minorRadius * m_dScaleFactor : 0.0;
}

// Answers for shapes 3 and 4 only. The angle is returned as stored, since scaling the model does
// not change angles.
double CMfgHoleFeature::GetConeHalfAngle() {
    const int shape = GetShapeType();
    if (shape != 3 && shape != 4) return 0.0;
    const QVHoleConeParam* cone = dynamic_cast<const QVHoleConeParam*>(m_pHole->param);
    return cone ? cone->halfAngle : 0.0;
}

double CMfgHoleFeature::GetWrapAngle() {
    if (!m_pHole || !m_pHole->param) return 0.0;
    return m_pHole->param->GetWrapAngle();
}

// Scaling works on the caller's copy, so the point in the record stays in the recognizer's units.
void CMfgHoleFeature::GetScaledPosition(const QVPosition* source, QVPosition& position) {
    if (source) position = *source;
    ScalePosition(&position, m_dScaleFactor);
}

#define HOLE_PARAM_POSITION(Name, field)                                                     \
    void CMfgHoleFeature::Name(QVPosition& position) {                                       \
        GetScaledPosition(m_pHole && m_pHole->param ? &m_pHole->param->field : nullptr, position); \
    }
// The method names differ from the fields behind them: the Upper and Lower pair reads the axis
// points of end 1 and end 2, and the Minimum getters read the end1Other and end2Other points.
HOLE_PARAM_POSITION(GetAxisPosition, axisPoint)
HOLE_PARAM_POSITION(GetUpperMax, end1AxisPoint)
HOLE_PARAM_POSITION(GetLowerMax, end2AxisPoint)
HOLE_PARAM_POSITION(GetMaximumE1, end1Extreme)
HOLE_PARAM_POSITION(GetMinimumE1, end1Other)
HOLE_PARAM_POSITION(GetMaximumE2, end2Extreme)
HOLE_PARAM_POSITION(GetMinimumE2, end2Other)
#undef HOLE_PARAM_POSITION

#define HOLE_TORUS_POSITION(Name, getter)                                                          \
    void CMfgHoleFeature::Name(QVPosition& position) {                                               \
        const int shape = GetShapeType();                                                            \
        const QVHoleTorusParam* torus =                                                              \
            (shape == 5 || shape == 6) ? dynamic_cast<const QVHoleTorusParam*>(m_pHole->param) : nullptr; \
        QVPosition point;                                                                            \
        if (torus) torus->getter(point);                                                             \
        GetScaledPosition(torus ? &point : nullptr, position);                                       \
    }
HOLE_TORUS_POSITION(GetTorusPoint1, GetProfileCentre)
HOLE_TORUS_POSITION(GetTorusPoint2, GetProfileMiddle)
HOLE_TORUS_POSITION(GetTorusPoint3, GetProfileStart)
#undef HOLE_TORUS_POSITION

// CMfgHoleChain

CMfgHoleChain::CMfgHoleChain() : m_pChain(nullptr) {}

CMfgHoleChain::~CMfgHoleChain() {
    if (m_pChain) {
        AQVList<QVHoleChain*> list;
        list.Append(m_pChain);
        (void)aqv_delete_hole_chains(list);
        m_pChain = nullptr;
    }
    // Each segment leaves the list and has its reference dropped before it is deleted, so its
    // deletion finds no entry for it here.
    while (!m_Holes.IsEmpty()) {
        CMfgFeature* hole = static_cast<CMfgFeature*>(m_Holes.RemoveHead());
        if (!hole) continue;
        DropReference(hole);
        delete hole;
    }
}

void CMfgHoleChain::OnReferencedFeatureDeleted(CMfgFeature* deleted) {
    // The loop clears repeated entries as well. AddHoleFeatures notes one reference per entry, so
    // each removal drops one.
    while (CMfgPtrList::POSITION pos = m_Holes.Find(deleted)) {
        m_Holes.RemoveAt(pos);
        DropReference(deleted);
    }
    CMfgFeature::OnReferencedFeatureDeleted(deleted);
}

void CMfgHoleChain::GetFaces(AQVList<int>& faces) {
    for (CMfgPtrList::POSITION pos = m_Holes.GetHeadPosition(); pos;) {
        CMfgFeature* hole = static_cast<CMfgFeature*>(m_Holes.GetNext(pos));
        if (!hole) continue;
        // A segment's GetFaces replaces its argument, so each segment fills a fresh list; passing
        // the caller's list directly would lose the faces of the segments before it.
        AQVList<int> own;
        hole->GetFaces(own);
        AddUnique(own, faces);
    }
}

void CMfgHoleChain::AddHoleFeatures(CMfgPtrList& holes) {
    // Walking a copy keeps the loop finite even if the list passed in is the one being extended.
    const CMfgPtrList snapshot(holes);
    for (CMfgPtrList::POSITION pos = snapshot.GetHeadPosition(); pos;) {
        CMfgFeature* hole = static_cast<CMfgFeature*>(snapshot.GetNext(pos));
        m_Holes.AddTail(hole);
        NoteReference(hole);
    }
}

// Appends to the caller's list. The pointers still belong to the chain and must not be deleted by
// the caller.
void CMfgHoleChain::GetHoleFeatures(CMfgPtrList& holes) { holes.AddTailList(&m_Holes); }

void CMfgHoleChain::GetAxisDirection(QVVector& direction) {
    if (!m_pChain) return;
    double d[3];
    m_pChain->GetDirection(d);
    direction = QVVector(d[0], d[1], d[2]);
}

// With end points at z 0 and z 10 and a factor of 2, the midpoint is z 5 and the result z 10.
void CMfgHoleChain::GetAxisPosition(QVPosition& position) {
    if (!m_pChain) return;
    const QVPosition a = m_pChain->GetAxisPosition();
    const QVPosition b = m_pChain->GetOrigin();
    position = QVPosition((a.x() + b.x()) / 2.0, (a.y() + b.y()) / 2.0, (a.z() + b.z()) / 2.0);
    ScalePosition(&position, m_dScaleFactor);
}

// Unlike GetAxisPosition, the two end point getters deliver the recognizer's coordinates without
// the scale factor.
void CMfgHoleChain::GetFirstEndPoint(QVPosition& position) {
    if (m_pChain) position = m_pChain->GetAxisPosition();
}
void CMfgHoleChain::GetSecondEndPoint(QVPosition& position) {
    if (m_pChain) position = m_pChain->GetOrigin();
}

int CMfgHoleChain::GetChainType() {
    if (!m_pChain) return 0;
    const int code = m_pChain->chainType;
    return (code >= 1 && code <= 10) ? code : 0;
}

// Reads the recognizer chain's own segments, not m_Holes, so it works before any hole feature has
// been appended. An empty chain leaves the list unchanged.
void CMfgHoleChain::GetFirstHoleEnd2Faces(AQVList<int>& faces) {
    if (!m_pChain || m_pChain->holes.GetCount() == 0) return;
    QVHoleFeature* first = m_pChain->holes[0];
    if (first) CopyInto(first->end2Faces, faces);
}

// In a chain of one segment this and GetFirstHoleEnd2Faces read the same segment, each at its
// other end.
void CMfgHoleChain::GetLastHoleEnd1Faces(AQVList<int>& faces) {
    if (!m_pChain || m_pChain->holes.GetCount() == 0) return;
    QVHoleFeature* last = m_pChain->holes[m_pChain->holes.GetCount() - 1];
    if (last) CopyInto(last->end1Faces, faces);
}

// CMfgHoleGrooveFeature

namespace {
// The groove features that present a groove, so that a groove deleted by the hole library is
// forgotten by them.
std::unordered_set<CMfgHoleGrooveFeature*>& LiveHoleGrooveFeatures() {
    // Created on first use, so the set exists before the first groove feature registers, whatever
    // the order of static initialization.
    static std::unordered_set<CMfgHoleGrooveFeature*> live;
    return live;
}
}  // namespace

CMfgHoleGrooveFeature::~CMfgHoleGrooveFeature() {
    // Without this, ForgetHoleGroove would later write through a pointer to a destroyed feature.
    // Erasing a feature that was never registered does nothing.
    LiveHoleGrooveFeatures().erase(this);
    m_pGroove = nullptr;
}

// Keeps the rule that a feature with a groove is in the set. The set is keyed by feature, so
// changing from one groove to another needs no erase.
void CMfgHoleGrooveFeature::SetHoleGroove(QVHoleGrooveFeature* groove) {
    m_pGroove = groove;
    if (groove)
        LiveHoleGrooveFeatures().insert(this);
    else
        LiveHoleGrooveFeatures().erase(this);
}

// Matching features lose their pointer but stay registered; leaving the set alone keeps the
// running iteration valid.
void CMfgHoleGrooveFeature::ForgetHoleGroove(QVHoleGrooveFeature* groove) {
    if (!groove) return;
    for (CMfgHoleGrooveFeature* feature : LiveHoleGrooveFeatures())
        if (feature->m_pGroove == groove) feature->m_pGroove = nullptr;
}

void CMfgHoleGrooveFeature::GetFaces(AQVList<int>& faces) {
    if (m_pGroove) CopyInto(m_pGroove->allFaces, faces);
}
// Copies pointers, not segments, so the result is usable only as long as the segments themselves
// exist.
void CMfgHoleGrooveFeature::GetProfile(AQVList<QVProfileSegment*>& profile) {
    if (!m_pGroove) return;
    profile.RemoveAll();
    profile.AddAll(m_pGroove->profile);
}
void CMfgHoleGrooveFeature::GetAxis(QVUnitVector& axis) {
    if (m_pGroove) axis = m_pGroove->direction;
}
void CMfgHoleGrooveFeature::GetPosition(QVPosition& position) {
    if (m_pGroove) position = m_pGroove->position;
}
void CMfgHoleGrooveFeature::GetFirstFaces(AQVList<int>& faces) {
    if (m_pGroove) CopyInto(m_pGroove->mainFaces, faces);
}
// The virtual faces are the record's floorFaces, as the first faces are its mainFaces.
void CMfgHoleGrooveFeature::GetVirtualFaces(AQVList<int>& faces) {
    if (m_pGroove) CopyInto(m_pGroove->floorFaces, faces);
}
// Point and normal are written together or not at all, and the point is not scaled.
void CMfgHoleGrooveFeature::GetSketchPlane(QVPosition& point, QVUnitVector& normal) {
    if (!m_pGroove) return;
    point = m_pGroove->profileOrigin;
    normal = m_pGroove->profileNormal;
}
