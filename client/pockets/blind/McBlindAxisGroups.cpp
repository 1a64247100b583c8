// Machining-axis grouping: the bottom faces are grouped by the axis they are machined along (the
// opposite of the floor normal), the groups ranked, and every record given its group's rank and
// the index of its direction among the settings' machining directions.
#include <climits>
#include <cmath>

#include "geometry/QVTolerance.h"
#include "pockets/blind/McBlindPocketRecognizer.h"

void McBlindPocketRecognizer::GroupBottomFacesByAxis(McBlindPocketRecognizer& work) {
    AQVList<McPocketBottomFace*> records(work.m_bottomFaces);
    if (records.GetCount() == 0)
        return;
    AQVList<McPocketAxisInfo*> groups;
    AQVOrderedMap<McPocketBottomFace*, McPocketAxisInfo*> groupOf;
    BuildAxisGroups(records, groups, groupOf);
    AQVList<McPocketAxisInfo*> ranked(groups);
    RankAxisGroups(ranked);
    for (int i = 0; i < records.GetCount(); ++i) {
        McPocketBottomFace* record = records[i];
        if (!record)
            continue;
        McPocketAxisInfo* group = nullptr;
        if (groupOf.Lookup(record, group) && group) {
            record->Marker = group->Value1;
            record->Rank1 = group->Value4;
            record->Rank2 = group->Value4Copy;
        } else {
            record->Marker = 0;
            record->Rank1 = 0;
            record->Rank2 = 0;
        }
    }
    for (int i = 0; i < groups.GetCount(); ++i)
        delete groups[i];
}

void McBlindPocketRecognizer::BuildAxisGroups(
    const AQVList<McPocketBottomFace*>& records, AQVList<McPocketAxisInfo*>& groups,
    AQVOrderedMap<McPocketBottomFace*, McPocketAxisInfo*>& groupOf) {
    for (int i = 0; i < records.GetCount(); ++i) {
        McPocketBottomFace* record = records[i];
        if (!record)
            continue;
        const QVUnitVector axis = -record->Normal;
        const bool separated = record->Marker == INT_MAX;
        McPocketAxisInfo* group = nullptr;
        if (!separated) {
            for (int g = 0; g < groups.GetCount(); ++g) {
                if (groups[g]->Value1 != INT_MIN && QVVector(groups[g]->Axis) == QVVector(axis)) {
                    group = groups[g];
                    break;
                }
            }
        }
        if (group) {
            group->Value1 += 1;
            group->Value2 += record->Value1;
            group->Value3 += record->Value2;
        } else {
            group = new McPocketAxisInfo(axis, separated ? INT_MIN : 1, record->Value1, record->Value2,
                                         FindDirectionIndex(axis));
            groups.Add(group);
        }
        group->Amount += record->GetArea();
        groupOf.SetAt(record, group);
    }
    NumberLargestAxisGroups(groups, 0);
}

void McBlindPocketRecognizer::RankAxisGroups(AQVList<McPocketAxisInfo*>& groups) {
    groups.Sort(CompareAxisInfos);
    for (int i = 0; i < groups.GetCount(); ++i)
        groups[i]->Value1 = groups[i]->Value1 == INT_MIN ? INT_MAX : i + 1;
}

void McBlindPocketRecognizer::NumberLargestAxisGroups(AQVList<McPocketAxisInfo*>& groups, int field) {
    AQVList<McPocketAxisInfo*> largest;
    double maximum = 0.0;
    for (int i = 0; i < groups.GetCount(); ++i) {
        McPocketAxisInfo* group = groups[i];
        if (group->Amount > maximum + QV_RESABS) {
            largest.RemoveAll();
            largest.Add(group);
            maximum = group->Amount;
        } else if (std::fabs(group->Amount - maximum) <= QV_RESABS) {
            largest.Add(group);
        }
    }
    const int m = m_directions.GetCount();
    for (int i = 0; i < largest.GetCount(); ++i) {
        McPocketAxisInfo* group = largest[i];
        if (FindDirectionIndex(group->Axis) != 100)
            continue;
        if (field == 0)
            group->Value4Copy = m + i + 1;
        else
            group->Value4 = m + i + 1;
    }
}
