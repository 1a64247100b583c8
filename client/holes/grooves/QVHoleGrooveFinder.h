// Grooves inside hole chains: a segment wider than a segment nearer to the chain's start cannot be
// reached by a tool entering from that start. The groove pass marks such segments, groups runs of
// them into groove records with a planar section profile, takes them out of the chain and merges
// the segments on both sides of a groove when they have one radius.
#pragma once

#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class QVProfileSegment;
class QVFace;

// One run of consecutive inaccessible segments of one chain, with the segments around it. The
// record refers to the segments; it owns none of them.
class CHoleGrooveData {
public:
    CHoleGrooveData() = default;
    ~CHoleGrooveData() = default;

    QVHoleFeature* GetBefore() const { return m_before; }
    void SetBefore(QVHoleFeature* hole) { m_before = hole; }
    QVHoleFeature* GetAfter() const { return m_after; }
    void SetAfter(QVHoleFeature* hole) { m_after = hole; }
    void AddMember(QVHoleFeature* hole) { m_members.AddUnique(hole); }
    void GetMembers(AQVList<QVHoleFeature*>& out) const { out = m_members; }
    AQVList<QVHoleFeature*>& SetMembers(const AQVList<QVHoleFeature*>& members) {
        if (&members != &m_members) m_members = members;
        return m_members;
    }
    void SetEntryCoEdges(const AQVList<int>& coedges) { m_entryCoEdges = coedges; }
    void GetEntryCoEdges(AQVList<int>& out) const { out = m_entryCoEdges; }
    void SetExitCoEdges(const AQVList<int>& coedges) { m_exitCoEdges = coedges; }
    void GetExitCoEdges(AQVList<int>& out) const { out = m_exitCoEdges; }
    int GetMergeHoles() const { return m_mergeHoles; }
    void SetMergeHoles(int merge) { m_mergeHoles = merge; }

    int m_beforeIndex = -1;
    int m_afterIndex = -1;
    AQVList<QVHoleFeature*> m_members;
    QVHoleFeature* m_before = nullptr;
    QVHoleFeature* m_after = nullptr;
    AQVList<int> m_entryCoEdges;
    AQVList<int> m_exitCoEdges;
    int m_mergeHoles = 0;
};

class QVHoleGrooveFinder {
public:
    QVHoleGrooveFinder() = default;
    ~QVHoleGrooveFinder() = default;

    // Finds the grooves of every chain; each groove found is added to the list once.
    void FindGrooves(AQVList<QVHoleChain*>& chains, AQVList<QVHoleGrooveFeature*>& grooves);
    void CollectInaccessibleHoles(AQVList<QVHoleFeature*>& holes, AQVList<QVHoleFeature*>& candidates);
    int MakeGrooves(AQVList<QVHoleFeature*>& holes, AQVList<QVHoleFeature*>& candidates,
                    AQVList<QVHoleGrooveFeature*>& grooves);
    int GroupGrooveHoles(AQVList<QVHoleFeature*>& holes, AQVList<QVHoleFeature*>& candidates,
                         AQVList<CHoleGrooveData*>& groups);
    int MakeGrooveData(int seed, AQVList<QVHoleFeature*>& holes, AQVList<QVHoleFeature*>& candidates,
                       AQVList<QVHoleFeature*>& used, AQVList<CHoleGrooveData*>& groups);
    void MergeAcrossGroove(QVHoleFeature*& first, QVHoleFeature*& last, int merge, int mode);
    void CreateGrooveFeature(CHoleGrooveData* record, QVHoleGrooveFeature*& groove);

    // Further operations of the groove module.
    void DetachHolesFromChain(AQVList<QVHoleFeature*>& holes);
    void CollectCoEdgeEdges(const AQVList<int>& coedges, AQVList<int>& edges);
    void GetDirectionToAxis(const QVPosition& point, const QVUnitVector& axis, const AQVList<int>& coedges,
                            QVUnitVector& out);
    int HolesHaveSameRadius(QVHoleFeature* a, QVHoleFeature* b);

    // The groove's section profile.
    int BuildGrooveProfile(QVHoleGrooveFeature* groove);
    AQVList<QVProfileSegment*>* SectionRegionProfile(const AQVList<int>& faces, const QVUnitVector& axis,
                                                      const QVPosition& point);
    void OrderRegionProfiles(const QVUnitVector& axis, const QVPosition& point, AQV_Lin_List& profiles);
    void JoinRegionProfiles(const QVUnitVector& axis, const QVPosition& point, AQV_Lin_List& profiles,
                            AQVList<QVProfileSegment*>& result);
};

// The segments whose faces include the face, from its hole-feature face attribute: 1 with the out
// list a copy of the attribute's list, 0 (the list untouched) for a null face or one without it.
int GetFaceHoles(const QVFace& face, AQVList<QVHoleFeature*>& holes);
// 1 when every non-null face of the list has the surface kind (0 for an empty list).
int AllFacesOfSurfaceKind(const AQVList<int>& faces, int kind);
int AllFacesPlanar(const AQVList<int>& faces);
