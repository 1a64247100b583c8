// How the holes and milling features of a mill-turn region sit relative to the region's turn
// axis, recorded on each feature.
#pragma once

#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgFeatureInfo.h"

class CMfgFeature;

class CMfgMillTurnFeatureInfo : public CMfgFeatureInfo {
public:
    // 0 without parents, 1 when a parent is a turned feature, 2 when none is.
    int GetParentKind() const { return m_parentKind; }
    void SetParentKind(int v) { m_parentKind = v; }
    // 1 across the axis off it, 2 across through it, 3 along off it, 4 along on it, 5 neither.
    int GetAxisRelation() const { return m_axisRelation; }
    void SetAxisRelation(int v) { m_axisRelation = v; }
    // 1 for a boss along and on the axis.
    int GetBossOnAxis() const { return m_bossOnAxis; }
    void SetBossOnAxis(int v) { m_bossOnAxis = v; }

private:
    int m_parentKind = 0;
    int m_axisRelation = 0;
    int m_bossOnAxis = 0;
};

// The record for a feature with the given direction and position about the axis; the caller
// attaches it.
CMfgMillTurnFeatureInfo* MakeMillTurnInfo(CMfgFeature* feature, const double direction[3], const double position[3],
                                          CMfgPtrList& parents, const double axis[3], const double origin[3]);
// Attaches the records to a hole, a hole chain with its holes, or a milling feature with its
// interpretations and their direct islands; through features whose top lies nearer the axis
// than their bottom are turned around first.
void AttachMillTurnInfo(CMfgFeature* feature, const double axis[3], const double origin[3]);
int AttachMillTurnInfoToAll(CMfgPtrList& features, const double axis[3], const double origin[3]);
