// The hole library's result records, which the feature model reads: one recognized hole segment
// (QVHoleFeature) with its segment parameter record (QVHoleParam, QVHoleConeParam,
// QVHoleTorusParam), the ordered run of coaxial segments machined as one hole (QVHoleChain) and a
// groove found inside a chain (QVHoleGrooveFeature), with their release functions.
//
// Faces, edges and co-edges are kernel tags in AQVList<int>; lists of records never own what they
// point to. A hole owns its parameter record; a chain owns its recess record and its volume body;
// deleting a chain never deletes its holes. Lengths are in model units, angles in radians.
#pragma once

#include "containers/AQVList.h"
#include "featuremodel/QVFeature.h"
#include "featuremodel/QVOutcome.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class QVHoleChain;
class QVHoleGrooveFeature;
class QVHoleLayer;
class QVHoleParam;
class QVProfileSegment;

// Code values shared by the hole steps.
enum QVHoleVolumeType { QVHOLE_VOLUME_UNSET = 0, QVHOLE_DEPRESSION = 1, QVHOLE_PROTRUSION = 2, QVHOLE_MIXED = 3 };
enum QVHoleEndType { QVHOLE_END_UNSET = 0, QVHOLE_END_BLIND = 1, QVHOLE_END_THROUGH = 2, QVHOLE_END_PARTIAL = 3 };

// One hole segment: faces on one axially symmetric surface between two ends.
class QVHoleFeature : public QVFeature {
public:
    QVHoleFeature();
    // A deep copy: the copy gets its own parameter record (see operator=).
    QVHoleFeature(const QVHoleFeature& other);
    // Copies every list and scalar of the other hole; the optional bottom faces only when the other
    // hole has them. The copy receives its own duplicate of the other's parameter record (pointing
    // back at the copy), so that each hole deletes only what it owns.
    QVHoleFeature& operator=(const QVHoleFeature& other);
    // Deletes the parameter record; the holes in the relation lists stay alive.
    ~QVHoleFeature() override;

    AQVList<int>& GetFaces() { return faces; }
    AQVList<int>& GetEnd1BottomFaces() { return end1BottomFaces; }
    AQVList<int>& GetEnd2BottomFaces() { return end2BottomFaces; }
    AQVList<int>& GetBottomFacesBeyondRim() { return bottomFacesBeyondRim; }
    AQVList<int>& GetEnd1Faces() { return end1Faces; }
    AQVList<int>& GetEnd2Faces() { return end2Faces; }
    AQVList<int>& GetEnd1CoEdges() { return end1CoEdges; }
    AQVList<int>& GetEnd2CoEdges() { return end2CoEdges; }
    // Each setter replaces the member's content by a copy of the list and returns the member.
    AQVList<int>& SetFaces(const AQVList<int>& list) { return Replace(faces, list); }
    AQVList<int>& SetEnd1BottomFaces(const AQVList<int>& list) { return Replace(end1BottomFaces, list); }
    AQVList<int>& SetEnd2BottomFaces(const AQVList<int>& list) { return Replace(end2BottomFaces, list); }
    AQVList<int>& SetBottomFacesBeyondRim(const AQVList<int>& list) { return Replace(bottomFacesBeyondRim, list); }
    AQVList<int>& SetEnd1Faces(const AQVList<int>& list) { return Replace(end1Faces, list); }
    AQVList<int>& SetEnd2Faces(const AQVList<int>& list) { return Replace(end2Faces, list); }
    AQVList<int>& SetEnd1CoEdges(const AQVList<int>& list) { return Replace(end1CoEdges, list); }
    AQVList<int>& SetEnd2CoEdges(const AQVList<int>& list) { return Replace(end2CoEdges, list); }
    AQVList<int>& SetEndFaces(const AQVList<int>& list) { return Replace(endFaces, list); }
    // Rebuilds endFaces: the end-1 faces, then the end-2 faces not already among them.
    AQVList<int>& GetEndFaces();
    // out := faces, then the end-1 and end-2 bottom faces not yet in it; with excludeBeyondRim
    // non-zero, the beyond-rim bottom faces are then removed. Answers 1.
    int GetAllFaces(AQVList<int>& out, int excludeBeyondRim);

    AQVList<QVHoleFeature*>& GetCoaxialNeighbours() { return coaxialNeighbours; }
    AQVList<QVHoleFeature*>& GetEndedOnBy() { return endedOnBy; }
    AQVList<QVHoleFeature*>& GetEndsOn() { return endsOn; }
    AQVList<QVHoleFeature*>& GetAdjacentHoles() { return adjacentHoles; }
    void SetCoaxialNeighbours(const AQVList<QVHoleFeature*>& list) { Replace(coaxialNeighbours, list); }
    void SetEndedOnBy(const AQVList<QVHoleFeature*>& list) { Replace(endedOnBy, list); }
    void SetEndsOn(const AQVList<QVHoleFeature*>& list) { Replace(endsOn, list); }
    void SetAdjacentHoles(const AQVList<QVHoleFeature*>& list) { Replace(adjacentHoles, list); }
    // Append unless present: 1 when appended. They touch this hole's list only.
    int AddCoaxialNeighbour(QVHoleFeature* hole) { return coaxialNeighbours.AddUnique(hole); }
    int AddEndedOnBy(QVHoleFeature* hole) { return endedOnBy.AddUnique(hole); }
    int AddEndsOn(QVHoleFeature* hole) { return endsOn.AddUnique(hole); }
    int AddAdjacentHole(QVHoleFeature* hole) { return adjacentHoles.AddUnique(hole); }
    // 1 when the hole was listed and is taken out.
    int RemoveCoaxialNeighbour(QVHoleFeature* hole) { return coaxialNeighbours.remove(hole, nullptr); }
    int RemoveEndedOnBy(QVHoleFeature* hole) { return endedOnBy.remove(hole, nullptr); }
    int RemoveEndsOn(QVHoleFeature* hole) { return endsOn.remove(hole, nullptr); }
    int RemoveAdjacentHole(QVHoleFeature* hole) { return adjacentHoles.remove(hole, nullptr); }

    QVHoleChain* GetChain() const { return chain; }
    void SetChain(QVHoleChain* value) { chain = value; }
    QVHoleParam* GetHoleParam() const { return param; }
    // Takes ownership of the record; a previous, different record is deleted.
    void SetHoleParam(QVHoleParam* value);
    int GetVolumeType() const { return volumeType; }
    void SetVolumeType(int value) { volumeType = value; }
    int GetShape() const { return shape; }
    void SetShape(int value) { shape = value; }
    int GetEnd1Type() const { return end1Type; }
    void SetEnd1Type(int value) { end1Type = value; }
    int GetEnd2Type() const { return end2Type; }
    void SetEnd2Type(int value) { end2Type = value; }
    int IsPartial() const { return partial; }
    void SetPartial(int value) { partial = value; }
    int HasProtrusion() const { return hasProtrusion; }
    void SetHasProtrusion(int value) { hasProtrusion = value; }
    int IsSuppressed() const { return suppressed; }
    void SetSuppressed(int value) { suppressed = value; }
    // The bottom face met at an end's extreme rim point; 0 clears it. The getters answer 0 and
    // leave the out value untouched when none is stored.
    void SetEnd1BottomFace(const int& tag) { end1BottomFace = tag; }
    void SetEnd2BottomFace(const int& tag) { end2BottomFace = tag; }
    int GetEnd1BottomFace(int& tag) const;
    int GetEnd2BottomFace(int& tag) const;

    AQVList<int> faces;                 // own side faces of the segment surface
    AQVList<int> end1BottomFaces;       // faces closing the first end
    AQVList<int> end2BottomFaces;       // faces closing the second end
    AQVList<int> bottomFacesBeyondRim;  // bottom faces reaching farther from the axis than the rim
    AQVList<int> endFaces;              // working list rebuilt by GetEndFaces
    AQVList<int> end1Faces;             // faces met beyond the first end
    AQVList<int> end2Faces;             // faces met beyond the second end
    AQVList<int> end1CoEdges;           // co-edges of the first end's boundary
    AQVList<int> end2CoEdges;           // co-edges of the second end's boundary
    AQVList<QVHoleFeature*> coaxialNeighbours;
    AQVList<QVHoleFeature*> endedOnBy;
    AQVList<QVHoleFeature*> endsOn;
    AQVList<QVHoleFeature*> adjacentHoles;
    QVHoleChain* chain = nullptr;  // not owned
    QVHoleParam* param = nullptr;  // owned
    int volumeType = 0;            // QVHoleVolumeType
    int shape = 0;                 // segment shape code 1 to 8, see QVHoleParam
    int end1Type = 0;              // QVHoleEndType
    int end2Type = 0;
    int partial = 0;
    int hasProtrusion = 0;
    int end1BottomFace = 0;
    int end2BottomFace = 0;
    int suppressed = 0;

private:
    template <class T>
    static AQVList<T>& Replace(AQVList<T>& member, const AQVList<T>& list) {
        if (&member != &list) member = list;
        return member;
    }
};

// For a hole of mixed volume type with a parameter record and both end co-edge lists: the
// lengths along the axis measured from the boundaries of its two ends and the face sides there.
// Nothing is written for any other hole.
void SplitMixedHoleDepth(QVHoleFeature* hole, double& length2, double& length1, int& side2, int& side1);

// Computes the profile points of a torus or sphere segment into its hole's parameter record. The
// hole recognizer installs it; without one the points stay at the origin. The side test of a hole
// end used by SplitMixedHoleDepth is installed the same way (1 towards the axis, 2 away, 0 unknown).
using QVHoleProfileArcComputer = void (*)(QVHoleFeature* hole);
using QVHoleFaceSideTest = int (*)(QVHoleParam* param, int coEdge, int otherCoEdge);
void SetHoleProfileArcComputer(QVHoleProfileArcComputer computer);
QVHoleProfileArcComputer GetHoleProfileArcComputer();
void SetHoleFaceSideTest(QVHoleFaceSideTest test);
QVHoleFaceSideTest GetHoleFaceSideTest();

// Segment parameters. Shape codes of the owning hole and their record:
//   1 cylinder, 2 cylinder from a free-form face: QVHoleConeParam with half angle 0;
//   3 cone, 4 cone from a free-form face: QVHoleConeParam;
//   5 torus, 6 torus from a free-form face: QVHoleTorusParam;
//   7 sphere, 8 sphere from a free-form face: QVHoleTorusParam (minor radius = sphere radius);
//   any other code: QVHoleParam.
class QVHoleParam {
public:
    explicit QVHoleParam(QVHoleFeature* owner = nullptr) : feature(owner) {}
    QVHoleParam(const QVHoleParam& other) = default;
    QVHoleParam& operator=(const QVHoleParam& other) = default;
    virtual ~QVHoleParam() { feature = nullptr; }
    // A new record of the same kind holding the same values, owned by the given hole.
    virtual QVHoleParam* Duplicate(QVHoleFeature* owner) const;

    void GetEnd1AxisPoint(QVPosition& p) const { p = end1AxisPoint; }
    void GetEnd2AxisPoint(QVPosition& p) const { p = end2AxisPoint; }
    void GetEnd1Extreme(QVPosition& p) const { p = end1Extreme; }
    void GetEnd1Other(QVPosition& p) const { p = end1Other; }
    void GetEnd2Extreme(QVPosition& p) const { p = end2Extreme; }
    void GetEnd2Other(QVPosition& p) const { p = end2Other; }
    void GetEnd1ExtremeOnAxis(QVPosition& p) const { p = end1ExtremeOnAxis; }
    void GetEnd2ExtremeOnAxis(QVPosition& p) const { p = end2ExtremeOnAxis; }
    void GetAxisPoint(QVPosition& p) const { p = axisPoint; }
    void GetAxis(double out[3]) const {
        for (int i = 0; i < 3; ++i) out[i] = axis[i];
    }
    void SetEnd1AxisPoint(const QVPosition& p) { end1AxisPoint = p; }
    void SetEnd2AxisPoint(const QVPosition& p) { end2AxisPoint = p; }
    void SetEnd1Extreme(const QVPosition& p) { end1Extreme = p; }
    void SetEnd1Other(const QVPosition& p) { end1Other = p; }
    void SetEnd2Extreme(const QVPosition& p) { end2Extreme = p; }
    void SetEnd2Other(const QVPosition& p) { end2Other = p; }
    void SetEnd1ExtremeOnAxis(double x, double y, double z) { end1ExtremeOnAxis = QVPosition(x, y, z); }
    void SetEnd2ExtremeOnAxis(double x, double y, double z) { end2ExtremeOnAxis = QVPosition(x, y, z); }
    void SetAxisPoint(const QVPosition& p) { axisPoint = p; }
    void SetAxis(double x, double y, double z) {
        axis[0] = x;
        axis[1] = y;
        axis[2] = z;
    }
    void SetAxis(const double v[3]) { SetAxis(v[0], v[1], v[2]); }

    double GetRadius() const { return radius; }
    void SetRadius(double v) { radius = v; }
    int GetVolumeType() const { return volumeType; }
    void SetVolumeType(int v) { volumeType = v; }
    double GetDepth() const { return depth; }
    void SetDepth(double v) { depth = v; }
    double GetEnd1Radius() const { return end1Radius; }
    void SetEnd1Radius(double v) { end1Radius = v; }
    double GetEnd2Radius() const { return end2Radius; }
    void SetEnd2Radius(double v) { end2Radius = v; }
    // The angular extent of the segment about its axis (radians); two pi for a full hole.
    double GetWrapAngle() const { return wrapAngle; }
    void SetWrapAngle(double v) { wrapAngle = v; }
    void GetFeature(QVHoleFeature*& out) const { out = feature; }
    QVHoleFeature* GetFeature() const { return feature; }
    void SetFeature(QVHoleFeature* owner) { feature = owner; }

    QVPosition end1AxisPoint;      // centre of the first end ("Feature Upper Max")
    QVPosition end2AxisPoint;      // centre of the second end ("Feature Lower Max")
    QVPosition end1Extreme;        // "Maximum E1"
    QVPosition end1Other;          // "Minimum E1"
    QVPosition end2Extreme;        // "Maximum E2"
    QVPosition end2Other;          // "Minimum E2"
    QVPosition end1ExtremeOnAxis;  // end1Extreme projected onto the axis line
    QVPosition end2ExtremeOnAxis;
    double axis[3] = {0, 0, 0};    // unit direction from the second end towards the first
    QVPosition axisPoint;          // apex or centre of the segment surface
    double radius = 0;             // 0 for spheres
    int volumeType = 0;
    double depth = 0;              // distance between the two end centres
    double end1Radius = 0;
    double end2Radius = 0;
    double wrapAngle = 0;
    QVHoleFeature* feature = nullptr;  // not owned
};

class QVHoleConeParam : public QVHoleParam {
public:
    explicit QVHoleConeParam(QVHoleFeature* owner = nullptr) : QVHoleParam(owner) {}
    QVHoleConeParam(const QVHoleConeParam& other) = default;
    QVHoleConeParam& operator=(const QVHoleConeParam& other) = default;
    QVHoleParam* Duplicate(QVHoleFeature* owner) const override;

    double GetHalfAngle() const { return halfAngle; }
    void SetHalfAngle(double v) { halfAngle = v; }

    double halfAngle = 0;  // 0 for cylinders
};

// Torus and sphere segments. The four profile points are computed on first request through the
// installed computer when all four are still at the origin and the owning hole has shape 5 to 8.
class QVHoleTorusParam : public QVHoleParam {
public:
    explicit QVHoleTorusParam(QVHoleFeature* owner = nullptr) : QVHoleParam(owner) {}
    // Copy the base part, the minor radius and the profile points, read through the source's
    // getters (which may compute the source's points first).
    QVHoleTorusParam(const QVHoleTorusParam& other);
    QVHoleTorusParam& operator=(const QVHoleTorusParam& other);
    QVHoleParam* Duplicate(QVHoleFeature* owner) const override;

    double GetMinorRadius() const { return minorRadius; }
    void SetMinorRadius(double v) { minorRadius = v; }
    void GetProfileCentre(QVPosition& p) const;
    void GetProfileMiddle(QVPosition& p) const;
    void GetProfileStart(QVPosition& p) const;
    void GetProfileEnd(QVPosition& p) const;
    void SetProfileCentre(const QVPosition& p) { profileCentre = p; }
    void SetProfileMiddle(const QVPosition& p) { profileMiddle = p; }
    void SetProfileStart(const QVPosition& p) {
        for (int i = 0; i < 3; ++i) profileStart[i] = p[i];
    }
    void SetProfileEnd(const QVPosition& p) { profileEnd = p; }

    double minorRadius = 0;  // for spheres the sphere radius ("Minor Radius")
    QVPosition profileCentre;
    QVPosition profileMiddle;
    double profileStart[3] = {0, 0, 0};
    QVPosition profileEnd;

private:
    void EnsureProfilePoints() const;
};

// Chain type codes.
enum QVHoleChainType {
    QVHOLE_CHAIN_UNKNOWN = 0,
    QVHOLE_CHAIN_BLIND = 1,
    QVHOLE_CHAIN_DOUBLE_BLIND = 2,
    QVHOLE_CHAIN_THROUGH = 3,
    QVHOLE_CHAIN_THROUGH_PARTIAL_BLIND = 4,
    QVHOLE_CHAIN_PARTIAL_BLIND_BLIND = 5,
    QVHOLE_CHAIN_DOUBLE_PARTIAL_BLIND = 6,
    QVHOLE_CHAIN_THROUGH_OBSTRUCTED = 7,
    QVHOLE_CHAIN_BLIND_OBSTRUCTED = 8,
    QVHOLE_CHAIN_PARTIAL_BLIND_OBSTRUCTED = 9,
    QVHOLE_CHAIN_DOUBLE_OBSTRUCTED = 10
};

// An ordered run of coaxial hole segments, from origin (end 2 of its first hole) to axisPosition
// (end 1 of its last hole).
class QVHoleChain : public QVFeature {
public:
    QVHoleChain() = default;
    QVHoleChain(const QVHoleChain&) = delete;
    QVHoleChain& operator=(const QVHoleChain&) = delete;
    // Deletes the volume body from the kernel and the recess record; never the holes, chains or
    // grooves listed.
    ~QVHoleChain() override;

    AQVList<QVHoleFeature*>& GetHoles() { return holes; }
    void SetHoles(const AQVList<QVHoleFeature*>& list) {
        if (&list != &holes) holes = list;
    }
    int GetHoleCount() const { return holes.GetCount(); }
    // Takes every listed hole that the chain holds out of it; answers the given list's count.
    int RemoveHoles(const AQVList<QVHoleFeature*>& list);

    int GetMatchCode() const { return matchCode; }
    void SetMatchCode(int v) { matchCode = v; }
    int GetVolumeType() const { return volumeType; }
    void SetVolumeType(int v) { volumeType = v; }
    int IsSuppressible() const { return suppressible; }
    void SetSuppressible(int v) { suppressible = v; }
    int IsSuppressed() const { return suppressed; }
    // Stores the mark and writes it into every hole of the chain; answers the hole count.
    int SetSuppressed(int value);
    int GetChainType() const { return chainType; }
    void SetChainType(int v) { chainType = v; }
    int GetVolumeBody() const { return volumeBody; }
    // Takes ownership of the body; a previous, different body is deleted from the kernel.
    void SetVolumeBody(int body);
    int IsAccessible() const { return accessible; }
    void SetAccessible(int v) { accessible = v; }
    QVRecessFeature* GetRecess() const { return recess; }
    // Takes ownership of the record; a previous, different record is deleted.
    void SetRecess(QVRecessFeature* value);
    QVHoleLayer* GetLayer() const { return layer; }
    void SetLayer(QVHoleLayer* value) { layer = value; }

    void GetDirection(double out[3]) const {
        for (int i = 0; i < 3; ++i) out[i] = direction[i];
    }
    void SetDirection(const double v[3]) {
        for (int i = 0; i < 3; ++i) direction[i] = v[i];
    }
    void SetDirection(double x, double y, double z) {
        direction[0] = x;
        direction[1] = y;
        direction[2] = z;
    }
    void GetAxisPosition(QVPosition& p) const { p = axisPosition; }
    QVPosition GetAxisPosition() const { return axisPosition; }
    void SetAxisPosition(const QVPosition& p) { axisPosition = p; }
    void GetOrigin(QVPosition& p) const { p = origin; }
    QVPosition GetOrigin() const { return origin; }
    void SetOrigin(const QVPosition& p) { origin = p; }
    // The axis point of the first hole's parameter record: 0 with p untouched when the chain has
    // no hole, the first entry is null or has no record.
    int GetAxisPoint(QVPosition& p) const;

    // For every hole in order, its GetAllFaces with the flag, appended without repeats (out is not
    // emptied first). Answers 1.
    int GetAllFaces(AQVList<int>& out, int excludeBeyondRim);
    // As GetAllFaces, then the allFaces of every groove, without repeats.
    int GetAllFacesWithGrooves(AQVList<int>& out, int excludeBeyondRim);
    // A copy of the first hole's end-2 faces / the last hole's end-1 faces; nothing for a null entry.
    void GetOriginEndFaces(AQVList<int>& out);
    void GetAxisEndFaces(AQVList<int>& out);

    // New lists (the caller deletes them) of the chains of the holes related to this chain's
    // holes, each once in the order met, unfiltered (this chain and null included).
    AQVList<QVHoleChain*>* GetEndsOnChains();
    AQVList<QVHoleChain*>* GetEndedOnByChains();
    AQVList<QVHoleChain*>* GetAdjacentChains();

    // Adds every chain of the list not already there; answers the list's count.
    int AddSplitChains(const AQVList<QVHoleChain*>& list);
    void GetSplitChains(AQVList<QVHoleChain*>& out) const { out = splitChains; }
    void SetGrooves(const AQVList<QVHoleGrooveFeature*>& list) {
        if (&list != &grooves) grooves = list;
    }
    void GetGrooves(AQVList<QVHoleGrooveFeature*>& out) const {
        if (&out != &grooves) out = grooves;
    }

    AQVList<QVHoleFeature*> holes;  // chain order; not owned
    int matchCode = 0;
    int volumeType = 0;
    int suppressible = 1;
    int suppressed = 0;
    double direction[3] = {0, 0, 0};
    QVPosition axisPosition;
    QVPosition origin;
    int chainType = 0;   // QVHoleChainType
    int volumeBody = 0;  // owned kernel body tag
    int accessible = 1;
    AQVList<QVHoleChain*> splitChains;
    AQVList<QVHoleGrooveFeature*> grooves;  // deleted with the chain by aqv_delete_hole_chains
    QVRecessFeature* recess = nullptr;      // owned
    QVHoleLayer* layer = nullptr;           // not owned

private:
    AQVList<QVHoleChain*>* CollectRelatedChains(AQVList<QVHoleFeature*> QVHoleFeature::*relation);
};

// 0 when either chain is null; 1 for the same chain; else 1 when the directions are parallel or
// opposite, both chains have an axis point and b's lies on a's axis line within QV_RESABS.
int AreChainsCoaxial(QVHoleChain* a, QVHoleChain* b);

// A groove found inside a hole chain.
class QVHoleGrooveFeature : public QVFeature {
public:
    QVHoleGrooveFeature() = default;
    QVHoleGrooveFeature(const QVHoleGrooveFeature&) = delete;
    QVHoleGrooveFeature& operator=(const QVHoleGrooveFeature&) = delete;
    // Deletes the profile's segments, which the groove owns.
    ~QVHoleGrooveFeature() override;

    // The groove takes the segments of the list; segments it held before and the list does not
    // hold are deleted. Readers of the profile get the groove's segments and do not delete them.
    void SetProfile(const AQVList<QVProfileSegment*>& l);
    void GetProfile(AQVList<QVProfileSegment*>& out) const { Copy(profile, out); }
    void SetMainFaces(const AQVList<int>& l) { Copy(l, mainFaces); }
    void GetMainFaces(AQVList<int>& out) const { Copy(mainFaces, out); }
    void SetFloorFaces(const AQVList<int>& l) { Copy(l, floorFaces); }
    void GetFloorFaces(AQVList<int>& out) const { Copy(floorFaces, out); }
    void SetAllFaces(const AQVList<int>& l) { Copy(l, allFaces); }
    void GetAllFaces(AQVList<int>& out) const { Copy(allFaces, out); }
    void SetEntryCoEdges(const AQVList<int>& l) { Copy(l, entryCoEdges); }
    void GetEntryCoEdges(AQVList<int>& out) const { Copy(entryCoEdges, out); }
    void SetExitCoEdges(const AQVList<int>& l) { Copy(l, exitCoEdges); }
    void GetExitCoEdges(AQVList<int>& out) const { Copy(exitCoEdges, out); }
    void SetHoldingChains(const AQVList<QVHoleChain*>& l) { Copy(l, holdingChains); }
    void GetHoldingChains(AQVList<QVHoleChain*>& out) const { Copy(holdingChains, out); }
    void SetEndingChains(const AQVList<QVHoleChain*>& l) { Copy(l, endingChains); }
    void GetEndingChains(AQVList<QVHoleChain*>& out) const { Copy(endingChains, out); }
    // Add unless null or already listed.
    void AddHoldingChain(QVHoleChain* chain) {
        if (chain) holdingChains.AddUnique(chain);
    }
    void AddEndingChain(QVHoleChain* chain) {
        if (chain) endingChains.AddUnique(chain);
    }
    void AddHoldingChains(AQVList<QVHoleChain*> list) { holdingChains.AddAllUnique(list); }
    void AddEndingChains(AQVList<QVHoleChain*> list) { endingChains.AddAllUnique(list); }

    void SetDirection(const QVUnitVector& d) { direction = d; }
    void GetDirection(QVUnitVector& d) const { d = direction; }
    void SetPosition(const QVPosition& p) { position = p; }
    void GetPosition(QVPosition& p) const { p = position; }
    void SetProfilePlane(const QVPosition& point, const QVUnitVector& normal) {
        profileOrigin = point;
        profileNormal = normal;
    }
    void GetProfilePlane(QVPosition& point, QVUnitVector& normal) const {
        point = profileOrigin;
        normal = profileNormal;
    }
    void SetEntryRadius(double r) { entryRadius = r; }
    double GetEntryRadius() const { return entryRadius; }
    void SetExitRadius(double r) { exitRadius = r; }
    double GetExitRadius() const { return exitRadius; }

    AQVList<QVProfileSegment*> profile;  // section profile; the segments are owned
    QVUnitVector direction;              // groove axis ("Hole Groove Axis")
    QVPosition position;                 // point on the groove axis
    AQVList<int> mainFaces;              // own faces of the groove's segments
    AQVList<int> floorFaces;             // faces across the narrower end ("Virtual Faces")
    AQVList<int> allFaces;               // all faces of the groove's segments ("Feature Faces")
    QVPosition profileOrigin;            // "Plane Reference Point"
    QVUnitVector profileNormal;          // "Plane Reference Normal"
    AQVList<int> entryCoEdges;
    AQVList<int> exitCoEdges;
    AQVList<QVHoleChain*> holdingChains;  // not owned
    AQVList<QVHoleChain*> endingChains;   // not owned
    double entryRadius = 0;
    double exitRadius = 0;

private:
    template <class T>
    static void Copy(const AQVList<T>& from, AQVList<T>& to) {
        if (&from != &to) to = from;
    }
};

// The release functions. Each walks the list from index 0, skips null entries and deletes each
// object; an entry is taken out of the list as soon as its object is deleted, so that after a
// caught exception (status "An unknown exception occured in WHL") the list holds exactly the
// objects still alive. At the end the list is empty.
// Deletes every hole (with its parameter record).
QVOutcome aqv_delete_hole_features(AQVList<QVHoleFeature*>* holes);
QVOutcome aqv_delete_hole_features(AQVList<QVHoleFeature*>& holes);
// Deletes every chain with its grooves; the holes stay alive.
QVOutcome aqv_delete_hole_chains(AQVList<QVHoleChain*>* chains);
QVOutcome aqv_delete_hole_chains(AQVList<QVHoleChain*>& chains);
// Deletes every groove; a groove feature of the feature model that presents one forgets it.
QVOutcome aqv_delete_hole_grooves(AQVList<QVHoleGrooveFeature*>* grooves);
QVOutcome aqv_delete_hole_grooves(AQVList<QVHoleGrooveFeature*>& grooves);
