/*
 * Carries out the ownership rules of the hole results and answers geometric questions about them.
 * Holes enter a live set when constructed and leave it in their destructor; the chain destructor
 * consults that set before clearing back pointers, so holes and chains can be deleted in either
 * order. Copying a hole duplicates its parameter record, and torus records get their profile
 * points on demand through an installed function. The release functions empty a list while
 * deleting its objects, and for chains they delete the grooves first.
 */
#include "featuremodel/QVHoleRecords.h"

#include <cmath>
#include <unordered_set>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "featuremodel/CMfgHoleGrooveFeature.h"
#include "geometry/QVTolerance.h"

namespace {

// Both hooks are null until installed, and their users test for that: without them profile points
// stay as they are and face sides come out as 0.
QVHoleProfileArcComputer g_holeProfileArcComputer = nullptr;
QVHoleFaceSideTest g_holeFaceSideTest = nullptr;

int HoleRecordsPointIsOrigin(const QVPosition& p) { return p == QVPosition(0, 0, 0); }

// The hole features alive now, so that a chain being deleted can tell which of its listed holes it
// may still touch (holes are often deleted before their chains). Never freed: holes may outlive
// static destruction.
std::unordered_set<const QVHoleFeature*>& HoleRecordsLiveHoles() {
    static auto* live = new std::unordered_set<const QVHoleFeature*>();
    return *live;
}

}  // namespace

void SetHoleProfileArcComputer(QVHoleProfileArcComputer computer) { g_holeProfileArcComputer = computer; }
QVHoleProfileArcComputer GetHoleProfileArcComputer() { return g_holeProfileArcComputer; }
void SetHoleFaceSideTest(QVHoleFaceSideTest test) { g_holeFaceSideTest = test; }
QVHoleFaceSideTest GetHoleFaceSideTest() { return g_holeFaceSideTest; }

// QVHoleFeature

QVHoleFeature::QVHoleFeature() { HoleRecordsLiveHoles().insert(this); }

// The member initializers leave param null before the assignment runs, so SetHoleParam finds no
// earlier record to delete.
QVHoleFeature::QVHoleFeature(const QVHoleFeature& other) : QVFeature() {
    HoleRecordsLiveHoles().insert(this);
    *this = other;
}

// Relation lists and the chain are copied as plain pointers; the holes and the chain they name are
// not told about the new hole.
QVHoleFeature& QVHoleFeature::operator=(const QVHoleFeature& other) {
    if (this == &other) return *this;
    faces = other.faces;
    end1BottomFaces = other.end1BottomFaces;
    end2BottomFaces = other.end2BottomFaces;
    bottomFacesBeyondRim = other.bottomFacesBeyondRim;
    // GetEndFaces rebuilds the source's working list as a side effect, which is why the const has
    // to be cast away; a list stored there by SetEndFaces is replaced.
    endFaces = const_cast<QVHoleFeature&>(other).GetEndFaces();
    end1Faces = other.end1Faces;
    end2Faces = other.end2Faces;
    end1CoEdges = other.end1CoEdges;
    end2CoEdges = other.end2CoEdges;
    coaxialNeighbours = other.coaxialNeighbours;
    endedOnBy = other.endedOnBy;
    endsOn = other.endsOn;
    adjacentHoles = other.adjacentHoles;
    chain = other.chain;
    // Each hole deletes its own record, so sharing one would free it twice.
    SetHoleParam(other.param ? other.param->Duplicate(this) : nullptr);
    volumeType = other.volumeType;
    shape = other.shape;
    end1Type = other.end1Type;
    end2Type = other.end2Type;
    partial = other.partial;
    hasProtrusion = other.hasProtrusion;
    suppressed = other.suppressed;
    if (other.end1BottomFace != 0) end1BottomFace = other.end1BottomFace;
    if (other.end2BottomFace != 0) end2BottomFace = other.end2BottomFace;
    return *this;
}

QVHoleFeature::~QVHoleFeature() {
    // Leaving the live set is what lets a chain that still lists this hole skip it later without
    // reading freed memory.
    HoleRecordsLiveHoles().erase(this);
    delete param;
    param = nullptr;
    chain = nullptr;
}

void QVHoleFeature::SetHoleParam(QVHoleParam* value) {
    // Setting the record already held must do nothing, otherwise the hole would delete it and keep
    // a dangling pointer.
    if (value == param) return;
    delete param;
    param = value;
}

// The returned reference is the member itself, so its content changes with the next call if the
// end lists have changed.
AQVList<int>& QVHoleFeature::GetEndFaces() {
    endFaces = end1Faces;
    endFaces.AddAllUnique(end2Faces);
    return endFaces;
}

// Removal comes after the merge, so a beyond-rim tag is dropped whichever list brought it in. With
// faces {1, 2}, end bottoms {2, 3} and {4} and beyond-rim {3}, the merge gives {1, 2, 3, 4} and
// the flag leaves {1, 2, 4}. Passing the hole's own faces list as out merges into it.
int QVHoleFeature::GetAllFaces(AQVList<int>& out, int excludeBeyondRim) {
    if (&out != &faces) out = faces;
    out.AddAllUnique(end1BottomFaces);
    out.AddAllUnique(end2BottomFaces);
    if (excludeBeyondRim) out.RemoveList(bottomFacesBeyondRim);
    return 1;
}

int QVHoleFeature::GetEnd1BottomFace(int& tag) const {
    if (end1BottomFace == 0) return 0;
    tag = end1BottomFace;
    return 1;
}

int QVHoleFeature::GetEnd2BottomFace(int& tag) const {
    if (end2BottomFace == 0) return 0;
    tag = end2BottomFace;
    return 1;
}

// Only the first co-edge of each end is used: its midpoint, projected onto the axis line, stands
// for that end's boundary and is compared with the stored end centres.
void SplitMixedHoleDepth(QVHoleFeature* hole, double& length2, double& length1, int& side2, int& side1) {
    if (!hole || hole->volumeType != 3 || !hole->param) return;
    if (hole->end1CoEdges.GetCount() == 0 || hole->end2CoEdges.GetCount() == 0) return;
    QVHoleParam* param = hole->param;
    const int c2 = hole->end2CoEdges[0];
    const int c1 = hole->end1CoEdges[0];
    const QVHoleFaceSideTest sideTest = g_holeFaceSideTest;
    side2 = sideTest ? sideTest(param, c2, c1) : 0;
    side1 = sideTest ? sideTest(param, c1, c2) : 0;
    // Projecting drops the radial offset of the midpoints, so the comparisons below see positions
    // along the axis only.
    const QVVector axis(param->axis[0], param->axis[1], param->axis[2]);
    const QVPosition p2 = QVCoEdge(c2).GetMidPos().project(param->axisPoint, axis);
    const QVPosition p1 = QVCoEdge(c1).GetMidPos().project(param->axisPoint, axis);
    const QVPosition e1 = param->end1AxisPoint;
    const QVPosition e2 = param->end2AxisPoint;
    const double d = param->depth;
    const double tol = 1e-8;
    // Distances are never negative, so -1 marks a length that no branch below has set.
    length2 = length1 = -1.0;
    // The branch order matters, since the first match wins. With e1 at 10 and e2 at 0 on the axis,
    // p2 at 0 and p1 at 7 take the second branch: length2 is 10 and length1 is 3. When both
    // boundaries coincide, each length is the full stored depth.
    if (POSEQ(p2, p1, tol)) {
        length2 = length1 = d;
    } else if (POSEQ(p2, e2, tol)) {
        length2 = e1.distance(e2);
        length1 = e1.distance(p1);
    } else if (POSEQ(p1, e1, tol)) {
        length1 = e1.distance(e2);
        length2 = e2.distance(p2);
    } else if (POSEQ(p2, e1, tol)) {
        length2 = e1.distance(e2);
        length1 = e2.distance(p1);
    } else if (POSEQ(p1, e2, tol)) {
        length1 = e1.distance(e2);
        length2 = e1.distance(p2);
    }
    // Neither boundary lies at an end centre, so each is measured to the centre of its own end:
    // with e1 at 10, e2 at 0, p2 at 3 and p1 at 6, length2 is 3 and length1 is 4.
    if (std::fabs(length2 + 1.0) < tol && std::fabs(length1 + 1.0) < tol) {
        length2 = p2.distance(e2);
        length1 = p1.distance(e1);
    }
}

// Parameter records

QVHoleParam* QVHoleParam::Duplicate(QVHoleFeature* owner) const {
    QVHoleParam* copy = new QVHoleParam(*this);
    copy->feature = owner;
    return copy;
}

QVHoleParam* QVHoleConeParam::Duplicate(QVHoleFeature* owner) const {
    QVHoleConeParam* copy = new QVHoleConeParam(*this);
    copy->feature = owner;
    return copy;
}

QVHoleTorusParam::QVHoleTorusParam(const QVHoleTorusParam& other) : QVHoleParam(other) { *this = other; }

QVHoleTorusParam& QVHoleTorusParam::operator=(const QVHoleTorusParam& other) {
    if (this == &other) return *this;
    QVHoleParam::operator=(other);
    minorRadius = other.minorRadius;
    QVPosition p;
    // Reading through the getters lets the source compute its points first, while its own feature
    // pointer can still serve the request; the results are then stored here directly.
    other.GetProfileCentre(p);
    profileCentre = p;
    other.GetProfileMiddle(p);
    profileMiddle = p;
    other.GetProfileStart(p);
    SetProfileStart(p);
    other.GetProfileEnd(p);
    profileEnd = p;
    return *this;
}

QVHoleParam* QVHoleTorusParam::Duplicate(QVHoleFeature* owner) const {
    QVHoleTorusParam* copy = new QVHoleTorusParam(*this);
    copy->feature = owner;
    return copy;
}

// Four points at the origin mean "not computed yet", so a single point set elsewhere is enough to
// prevent the computation. The method can be const because the computer is handed the owning hole
// and writes through that hole's parameter record.
void QVHoleTorusParam::EnsureProfilePoints() const {
    if (!HoleRecordsPointIsOrigin(profileCentre) || !HoleRecordsPointIsOrigin(profileMiddle) ||
        !HoleRecordsPointIsOrigin(QVPosition(profileStart)) || !HoleRecordsPointIsOrigin(profileEnd))
        return;
    if (!feature || feature->shape < 5 || feature->shape > 8) return;
    if (g_holeProfileArcComputer) g_holeProfileArcComputer(feature);
}

void QVHoleTorusParam::GetProfileCentre(QVPosition& p) const {
    EnsureProfilePoints();
    p = profileCentre;
}
void QVHoleTorusParam::GetProfileMiddle(QVPosition& p) const {
    EnsureProfilePoints();
    p = profileMiddle;
}
void QVHoleTorusParam::GetProfileStart(QVPosition& p) const {
    EnsureProfilePoints();
    p = QVPosition(profileStart);
}
void QVHoleTorusParam::GetProfileEnd(QVPosition& p) const {
    EnsureProfilePoints();
    p = profileEnd;
}

// QVHoleChain

QVHoleChain::~QVHoleChain() {
    // The holes outlive their chain; none may keep naming it once it is gone. Holes already deleted
    // are passed over.
    const std::unordered_set<const QVHoleFeature*>& live = HoleRecordsLiveHoles();
    for (int i = 0; i < holes.GetCount(); ++i) {
        QVHoleFeature* hole = holes[i];
        // A hole that has since been given to another chain keeps that newer link.
        if (hole && live.count(hole) && hole->GetChain() == this) hole->SetChain(nullptr);
    }
    if (volumeBody != 0) QVBody(volumeBody).DeleteBody();
    volumeBody = 0;
    delete recess;
    recess = nullptr;
    layer = nullptr;
}

// The given list has to be separate from the chain's own, because n is read once while holes
// shrinks.
int QVHoleChain::RemoveHoles(const AQVList<QVHoleFeature*>& list) {
    const int n = list.GetCount();
    for (int i = 0; i < n; ++i) holes.remove(list[i], nullptr);
    return n;
}

int QVHoleChain::SetSuppressed(int value) {
    suppressed = value;
    const int n = holes.GetCount();
    for (int i = 0; i < n; ++i)
        if (QVHoleFeature* hole = holes[i]) hole->SetSuppressed(value);
    return n;
}

void QVHoleChain::SetVolumeBody(int body) {
    // Tag 0 means no body. Storing the tag already held must not delete that body from the kernel.
    if (body == volumeBody) return;
    if (volumeBody != 0) QVBody(volumeBody).DeleteBody();
    volumeBody = body;
}

void QVHoleChain::SetRecess(QVRecessFeature* value) {
    if (value == recess) return;
    delete recess;
    recess = value;
}

int QVHoleChain::GetAxisPoint(QVPosition& p) const {
    if (holes.GetCount() == 0) return 0;
    QVHoleFeature* first = holes[0];
    if (!first || !first->param) return 0;
    p = first->param->axisPoint;
    return 1;
}

int QVHoleChain::GetAllFaces(AQVList<int>& out, int excludeBeyondRim) {
    const int n = holes.GetCount();
    for (int i = 0; i < n; ++i) {
        QVHoleFeature* hole = holes[i];
        if (!hole) continue;
        // The hole's GetAllFaces overwrites its out list, so each hole needs a list of its own
        // before merging. The beyond-rim exclusion therefore works per hole: a face dropped for
        // one can still come in through another. The listed holes must be alive, as the live set
        // is not consulted here.
        AQVList<int> own;
        hole->GetAllFaces(own, excludeBeyondRim);
        out.AddAllUnique(own);
    }
    return 1;
}

int QVHoleChain::GetAllFacesWithGrooves(AQVList<int>& out, int excludeBeyondRim) {
    GetAllFaces(out, excludeBeyondRim);
    const int n = grooves.GetCount();
    for (int i = 0; i < n; ++i)
        if (QVHoleGrooveFeature* groove = grooves[i]) out.AddAllUnique(groove->allFaces);
    return 1;
}

// Unlike GetAllFaces this replaces the content of out, and leaves it untouched when there is no
// first hole.
void QVHoleChain::GetOriginEndFaces(AQVList<int>& out) {
    if (holes.GetCount() == 0 || !holes[0]) return;
    out = holes[0]->end2Faces;
}

void QVHoleChain::GetAxisEndFaces(AQVList<int>& out) {
    const int n = holes.GetCount();
    if (n == 0 || !holes[n - 1]) return;
    out = holes[n - 1]->end1Faces;
}

// The member pointer selects which relation list is followed, so the three public queries share
// one walk. A related hole without a chain contributes a null entry, at most once. Both this
// chain's holes and the related ones are dereferenced, so they must still exist.
AQVList<QVHoleChain*>* QVHoleChain::CollectRelatedChains(AQVList<QVHoleFeature*> QVHoleFeature::*relation) {
    AQVList<QVHoleChain*>* result = new AQVList<QVHoleChain*>();
    const int n = holes.GetCount();
    for (int i = 0; i < n; ++i) {
        QVHoleFeature* hole = holes[i];
        if (!hole) continue;
        const AQVList<QVHoleFeature*>& related = hole->*relation;
        const int m = related.GetCount();
        for (int j = 0; j < m; ++j) {
            QVHoleFeature* other = related[j];
            result->AddUnique(other ? other->chain : nullptr);
        }
    }
    return result;
}

AQVList<QVHoleChain*>* QVHoleChain::GetEndsOnChains() { return CollectRelatedChains(&QVHoleFeature::endsOn); }
AQVList<QVHoleChain*>* QVHoleChain::GetEndedOnByChains() { return CollectRelatedChains(&QVHoleFeature::endedOnBy); }
AQVList<QVHoleChain*>* QVHoleChain::GetAdjacentChains() { return CollectRelatedChains(&QVHoleFeature::adjacentHoles); }

int QVHoleChain::AddSplitChains(const AQVList<QVHoleChain*>& list) {
    const int n = list.GetCount();
    for (int i = 0; i < n; ++i) splitChains.AddUnique(list[i]);
    return n;
}

int AreChainsCoaxial(QVHoleChain* a, QVHoleChain* b) {
    if (!a || !b) return 0;
    // A chain is coaxial with itself even when it has no holes and hence no axis point.
    if (a == b) return 1;
    const QVVector da(a->direction[0], a->direction[1], a->direction[2]);
    const QVVector db(b->direction[0], b->direction[1], b->direction[2]);
    if (parallel(da, db) == 0) return 0;
    QVPosition pa, pb;
    if (!a->GetAxisPoint(pa) || !b->GetAxisPoint(pb)) return 0;
    // A point on the line is its own projection. With a's line through the origin along z, (0, 0,
    // 5) projects to itself and gives 1, while (1, 0, 5) projects to (0, 0, 5) and gives 0.
    return pb.project(pa, da) == pb ? 1 : 0;
}

// Release functions

namespace {

int HoleRecordsExceptionCode() { return make_category_error_code(WHL_STATUS_CATEGORY, 0); }

// Deletes the objects of the list one by one; each entry leaves the list as soon as its object is
// gone, so that a caught exception leaves exactly the living objects behind.
template <class T, class Deleter>
QVOutcome DeleteHoleRecordList(AQVList<T*>* list, Deleter deleteOne) {
    QVOutcome status(0);
    if (!list) return status;
    try {
        // Working from index 0 until the list is empty needs no index that removals could shift.
        // An object must be listed only once, since a second entry would be deleted again.
        while (list->GetCount() > 0) {
            T* item = (*list)[0];
            if (item) deleteOne(item);
            list->remove(0);
        }
    } catch (...) {
        status.code = HoleRecordsExceptionCode();
    }
    return status;
}

}  // namespace

QVOutcome aqv_delete_hole_features(AQVList<QVHoleFeature*>* holes) {
    return DeleteHoleRecordList(holes, [](QVHoleFeature* hole) { delete hole; });
}
QVOutcome aqv_delete_hole_features(AQVList<QVHoleFeature*>& holes) { return aqv_delete_hole_features(&holes); }

QVOutcome aqv_delete_hole_grooves(AQVList<QVHoleGrooveFeature*>* grooves) {
    return DeleteHoleRecordList(grooves, [](QVHoleGrooveFeature* groove) {
        // The feature model must drop its reference while the groove still exists, hence before
        // the delete.
        CMfgHoleGrooveFeature::ForgetHoleGroove(groove);
        delete groove;
    });
}
QVOutcome aqv_delete_hole_grooves(AQVList<QVHoleGrooveFeature*>& grooves) { return aqv_delete_hole_grooves(&grooves); }

QVOutcome aqv_delete_hole_chains(AQVList<QVHoleChain*>* chains) {
    return DeleteHoleRecordList(chains, [](QVHoleChain* chain) {
        // The grooves move to a local list and the chain's list is emptied first, so the chain
        // never names a groove that has been deleted.
        AQVList<QVHoleGrooveFeature*> grooves(chain->grooves);
        chain->grooves.RemoveAll();
        (void)aqv_delete_hole_grooves(&grooves);
        delete chain;
    });
}
QVOutcome aqv_delete_hole_chains(AQVList<QVHoleChain*>& chains) { return aqv_delete_hole_chains(&chains); }

QVHoleGrooveFeature::~QVHoleGrooveFeature() { profile.DeleteAll(); }

// Segments present in both lists must survive: going from {A, B} to {B, C} deletes A only. Passing
// the groove's own list returns early, because RemoveAll would otherwise empty the source before
// it is read.
void QVHoleGrooveFeature::SetProfile(const AQVList<QVProfileSegment*>& l) {
    if (&l == &profile) return;
    for (int i = 0; i < profile.GetCount(); ++i)
        if (profile[i] && !l.Find(profile[i])) delete profile[i];
    profile.RemoveAll();
    profile.AddAll(l);
}
