// The one interface through which compound-hole matching reads hole chains, the geometry of their
// segments and a few shape tests from a hole source, and its implementation over the recognized
// hole chains of a body (WQWhlInfoInterface).
//
// Chain lists and hole lists crossing the interface are AQV_Lin_List lists of untyped item
// pointers; the list GetChainList returns is new and belongs to the caller, every other list is
// the caller's and is changed in place. An interface object holds only the bound source, which it
// neither owns nor frees.
#pragma once

#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class FAtomicHoleFeature;
class GenHoleChain;
class QVHoleChain;
class QVHoleFeature;

class WQHoleInfoInterface {
public:
    virtual ~WQHoleInfoInterface() = default;

    // Binds the source; 1.
    virtual int SetSource(void* source) = 0;
    // A new list of the source's chains.
    virtual AQV_Lin_List* GetChainList() = 0;
    // The number of chains of the source, 0 when none is bound.
    virtual int GetChainCount() = 0;
    // Takes out of the list the chains that matching ignores; 1, or 0 when a chain could not be read.
    virtual int RemoveExcludedChains(AQV_Lin_List* chains) = 0;
    virtual int HasSource() = 0;
    // The segment's axis point and direction (from its radius-A end towards its radius-B end), its
    // cone angle (0 for a cylinder), the radii at its two ends and its length. 1 when the item has
    // geometry; otherwise 0 and the outputs are left as they were.
    virtual int GetHoleGeometry(void* hole, QVPosition& axisPoint, QVVector& direction, double& angle, double& radiusA,
                                double& radiusB, double& length) = 0;
    // Moves the next group of chains from the work list to the group list.
    virtual int TakeNextGroup(AQV_Lin_List* work, QVVector& direction, AQV_Lin_List* group) = 0;
    // Moves the group's first chain out of the group, appending its holes in chain order to the
    // hole list; 0 when the group list is empty.
    virtual int TakeGroupHoles(AQV_Lin_List* group, AQV_Lin_List* holes, int* ids, int& kind3, int& chainIndex) = 0;
    // The item's integer id, -1 when it has none.
    virtual int GetHoleId(void* item) = 0;
    // The machining direction of an ordered hole list; 0 when none can be given.
    virtual int GetGroupDirection(AQV_Lin_List* holes, QVVector& direction, const QVVector& given, int givenFlag) = 0;
    // 1 when the matcher is also to read the group from its other end.
    virtual int IsReversibleGroup(AQV_Lin_List* holes) = 0;
    // 1 when the segment is a cone that closes in a point.
    virtual int IsApexCone(void* hole, int isLast) = 0;
    virtual int IsSpherical(void* hole) = 0;
    virtual int IsToroidal(void* hole) = 0;
    // A new array of end codes of the hole (the caller frees it with delete[]) and its length; 1
    // when codes were given. The default gives none.
    virtual int GetEndCodes(AQV_Lin_List* chains, void* hole, int** codes, int& count);

protected:
    // Takes out of the list every chain item that excluded answers true for; 1 (also for a null
    // list), or 0 when reading an item threw.
    template <class Excluded>
    static int RemoveChainsWhere(AQV_Lin_List* chains, Excluded excluded) {
        if (!chains) return 1;
        try {
            for (int i = 0; i < chains->num_entry();) {
                if (excluded((*chains)[i])) {
                    chains->remove(i);
                    continue;
                }
                ++i;
            }
        } catch (...) {
            return 0;
        }
        return 1;
    }
};

// Over an AQVList<QVHoleChain*>; the chain items are QVHoleChain, the hole items QVHoleFeature.
class WQWhlInfoInterface : public WQHoleInfoInterface {
public:
    WQWhlInfoInterface() = default;
    explicit WQWhlInfoInterface(AQVList<QVHoleChain*>* chains) : m_pChains(chains) {}

    int SetSource(void* source) override;
    AQV_Lin_List* GetChainList() override;
    int GetChainCount() override;
    // Removes every chain whose first hole faces away from its axis (a boss); chains without
    // holes stay.
    int RemoveExcludedChains(AQV_Lin_List* chains) override;
    int HasSource() override { return m_pChains ? 1 : 0; }
    int GetHoleGeometry(void* hole, QVPosition& axisPoint, QVVector& direction, double& angle, double& radiusA,
                        double& radiusB, double& length) override;
    // Moves the first chain of the work list; the direction is not used. Returns 0.
    int TakeNextGroup(AQV_Lin_List* work, QVVector& direction, AQV_Lin_List* group) override;
    int TakeGroupHoles(AQV_Lin_List* group, AQV_Lin_List* holes, int* ids, int& kind3, int& chainIndex) override;
    int GetHoleId(void*) override { return -1; }
    // The axis of the first hole's parameter record.
    int GetGroupDirection(AQV_Lin_List* holes, QVVector& direction, const QVVector& given, int givenFlag) override;
    // 1 for a through chain (chain type 3).
    int IsReversibleGroup(AQV_Lin_List* holes) override;
    int IsApexCone(void* hole, int isLast) override;
    int IsSpherical(void* hole) override;
    int IsToroidal(void* hole) override;
    // Two codes, for the end where the hole is entered along the first chain's direction and the
    // end where it is left: 0 open (through), 1 closed or partly closed, 8 unknown.
    int GetEndCodes(AQV_Lin_List* chains, void* hole, int** codes, int& count) override;

private:
    AQVList<QVHoleChain*>* m_pChains = nullptr;
};

// Over an AQVList<GenHoleChain*> of the generic feature model; the hole items are
// FAtomicHoleFeature. Groups gather the chains along one direction; every group may be read from
// either end.
class WQGenHoleInfoInterface : public WQHoleInfoInterface {
public:
    WQGenHoleInfoInterface() = default;
    explicit WQGenHoleInfoInterface(AQVList<GenHoleChain*>* chains) : m_pChains(chains) {}

    int SetSource(void* source) override;
    AQV_Lin_List* GetChainList() override;
    int GetChainCount() override;
    // Removes every chain whose first hole is a boss (side 2).
    int RemoveExcludedChains(AQV_Lin_List* chains) override;
    int HasSource() override { return m_pChains ? 1 : 0; }
    // From the two point pairs of the end circles: the axis point is the wider end (the first end
    // when the radii agree), radius A belongs to it and the direction runs towards the other end.
    int GetHoleGeometry(void* hole, QVPosition& axisPoint, QVVector& direction, double& angle, double& radiusA,
                        double& radiusB, double& length) override;
    // Moves every chain whose axis is the direction or its reverse; the first chain when none is.
    // 1 when the work list was not empty.
    int TakeNextGroup(AQV_Lin_List* work, QVVector& direction, AQV_Lin_List* group) override;
    int TakeGroupHoles(AQV_Lin_List* group, AQV_Lin_List* holes, int* ids, int& kind3, int& chainIndex) override;
    int GetHoleId(void* item) override;
    int GetGroupDirection(AQV_Lin_List* holes, QVVector& direction, const QVVector& given, int givenFlag) override;
    int IsReversibleGroup(AQV_Lin_List*) override { return 1; }
    // 1 when one of the radii is within QV_RESABS of 0.
    int IsApexCone(void* hole, int isLast) override;
    int IsSpherical(void*) override { return 0; }
    int IsToroidal(void*) override { return 0; }

private:
    AQVList<GenHoleChain*>* m_pChains = nullptr;
};

// The hole at the position of the chain's hole list (null for a null chain or a position outside).
FAtomicHoleFeature* GetChainHole(int position, GenHoleChain* chain);
// The first chain with that index, or null.
GenHoleChain* FindGenChainByIndex(int index, AQVList<GenHoleChain*>* chains);
