// Coaxial hole chain groups: chains of the hole layers that share one axis are gathered into
// records ordered along it, their open ends are tested for blocking material by rays against the
// solid, groups are split where material interrupts the common axis, and groups of through chains
// whose holes never widen along the axis are merged into one chain.
#pragma once

#include "containers/AQVList.h"
#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"
#include "holes/HoleRecognizerOptions.h"

class QVHoleLayer;
class QVHoleNCMcInfo;
class QVBody;

// A group of hole chains on one axis, in order along it. The record does not own its chains.
class QVCoaxialChainInfo : public AQVList<QVHoleChain*> {
public:
    QVCoaxialChainInfo() = default;
    QVCoaxialChainInfo(const QVCoaxialChainInfo& other)
        : AQVList<QVHoleChain*>(other), m_merged(other.m_merged) {
        for (int i = 0; i < 3; ++i) m_direction[i] = other.m_direction[i];
    }
    QVCoaxialChainInfo& operator=(const QVCoaxialChainInfo& other) {
        if (this != &other) {
            AQVList<QVHoleChain*>::operator=(other);
            for (int i = 0; i < 3; ++i) m_direction[i] = other.m_direction[i];
            m_merged = other.m_merged;
        }
        return *this;
    }
    ~QVCoaxialChainInfo() override = default;

    QVUnitVector GetDirection() const { return QVUnitVector(QVVector(m_direction[0], m_direction[1], m_direction[2])); }
    void SetDirection(const QVVector& v) {
        m_direction[0] = v.x();
        m_direction[1] = v.y();
        m_direction[2] = v.z();
    }
    int IsMerged() const { return m_merged; }
    void SetMerged(int merged) { m_merged = merged; }

    double m_direction[3] = {0, 0, 0};
    int m_merged = 0;
};

// The reference directions of the chain and hole comparisons; the step sets them before each
// sort, and they keep their last value between sorts and runs.
extern QVUnitVector ChainSortDirection;
extern QVUnitVector HoleSortDirection;

// 1 when a sorts ahead of b: chains by the position of their midpoints along ChainSortDirection,
// rearmost first; -1 otherwise (also when either is missing).
int CompareChainMidpoints(QVHoleChain* a, QVHoleChain* b);
// 1 when both are through chains and a's widest end radius exceeds b's by more than 1e-8.
int CompareChainMaxRadius(QVHoleChain* a, QVHoleChain* b);
// The largest end radius of the chain's holes.
double ChainMaxRadius(QVHoleChain* chain);
// Holes by the position of their midpoints along HoleSortDirection, rearmost first.
int CompareHoleMidpoints(QVHoleFeature* a, QVHoleFeature* b);

class QVCoaxialChainBuilder {
public:
    QVCoaxialChainBuilder();
    explicit QVCoaxialChainBuilder(const CoaxialChainOptions& options);
    explicit QVCoaxialChainBuilder(const HoleExtentOptions& extentOptions);
    ~QVCoaxialChainBuilder() = default;

    // Appends the coaxial records of the layers' chains; 1 for an empty layer list, else 0.
    int BuildCoaxialChains(AQVList<QVHoleLayer*>& layers, AQVList<QVCoaxialChainInfo*>& records);

    void CollectCoaxialGroup(QVHoleChain* seed, AQVList<QVHoleChain*>& candidates, AQVList<QVHoleChain*>& group);
    int AxisSegmentsOverlap(QVHoleChain* a, QVHoleChain* b);
    int DropDetachedChains(AQVList<QVHoleChain*>& group, AQVList<QVHoleChain*>& removed);
    int CountConnectedPrefix(AQVList<QVHoleChain*>& chains);
    QVHoleChain* FindCommonNeighbourChain(QVHoleChain* a, QVHoleChain* b);
    int MakeCoaxialChainInfo(AQVList<QVHoleChain*>& chains, AQVList<QVCoaxialChainInfo*>& records);
    int SetInfoDirection(QVCoaxialChainInfo& record);
    void MergeThroughGroups(AQVList<QVCoaxialChainInfo*>& records);
    int AllChainsThrough(AQVList<QVHoleChain*>& chains);
    void SortHolesAlong(AQVList<QVHoleFeature*>& holes, const QVUnitVector& direction);
    int HolesNeverWiden(AQVList<QVHoleFeature*>& holes, const QVUnitVector& direction);

    // Obstruction tests and obstacle splits.
    int ClassifyObstructedEnds(AQVList<QVHoleChain*>& chains, int& reversed);
    int SampleEndBoundary(const AQVList<int>& coedges, const QVPosition& centre, const QVUnitVector& v, int n,
                          QVPosition* points, double radius);
    int AnyRayHits(const QVBody& body, const QVPosition& centre, const QVUnitVector& v, int n,
                   const QVPosition* points, int& hit);
    int FirstHitWithin(const QVBody& body, const QVPosition& centre, const QVUnitVector& v, int n,
                       const QVPosition* points, int& hit, QVPosition& hitPoint, double length);
    int SplitGroupsAtObstacles(AQVList<QVCoaxialChainInfo*>& records);
    void FindNarrowestHole(AQVList<QVHoleChain*>& chains, int& chainIndex, int& holeIndex);
    void FarthestEndPoints(AQVList<QVHoleChain*> chains, QVPosition& p, QVPosition& q);
    int SplitGroupAtPoint(const QVPosition& point, QVCoaxialChainInfo& record, AQVList<QVCoaxialChainInfo*>& out);
    void GroupLeftoverChains(AQVList<QVHoleChain*>& chains, AQVList<QVCoaxialChainInfo*>& out);

    // Start and end positions of one hole along its chain, from obstruction rays at an obstructed
    // chain end; 0 when nothing was written.
    int ComputeHoleExtent(QVHoleFeature* hole, QVCoaxialChainInfo record, QVHoleNCMcInfo* out);
    int CastExtentRay(const QVBody& body, const AQVList<int>& coedges, const QVUnitVector& v,
                      const QVPosition& centre, QVPosition& out);

    // Re-fits the open ends of cylindrical and conical holes to the faces met there; answers the
    // number of chains.
    int ProcessOpenHoleEnds(AQVList<QVHoleChain*>& chains);
    void ProcessHoleOpenEnds(QVHoleFeature* hole);
    // end: 1 for end 1, 0 for end 2.
    void RefitOpenHoleEnd(QVHoleFeature* hole, int end);

    const CoaxialChainOptions& GetOptions() const { return m_options; }
    const HoleExtentOptions& GetExtentOptions() const { return m_extentOptions; }

private:
    HoleExtentOptions m_extentOptions;
    CoaxialChainOptions m_options;
};
