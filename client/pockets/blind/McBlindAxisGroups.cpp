// Machining-axis grouping: the bottom faces are grouped by the axis they are machined along (the
// opposite of the floor normal), the groups ranked, and every record given its group's rank and
// the index of its direction among the settings' machining directions.
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketRunCache.h"

namespace {

// A bound of the area of a planar region with the unit normal inside the box: the region's shadow
// on a coordinate plane, area times the normal's component across it, lies in the box's rectangle
// there. The box grows by a hundredth of its diagonal first, since the box of a free-form loop is
// found from samples of its curves and may fall a little short of them. Infinity without a box.
double PlanarAreaInBox(const MILResult<QVBox>& box, const QVUnitVector& normal) {
    if (box.GetStatus() != 0 || box.GetValue().empty())
        return HUGE_VAL;
    const QVVector size = box.GetValue().high() - box.GetValue().low();
    const double pad = 0.02 * std::sqrt(size % size) + 1e-9;
    const double d[3] = {size[0] + pad, size[1] + pad, size[2] + pad};
    double bound = HUGE_VAL;
    for (int k = 0; k < 3; ++k) {
        const double across = std::fabs(normal[k]);
        if (across > 1e-3)
            bound = std::min(bound, d[(k + 1) % 3] * d[(k + 2) % 3] / across);
    }
    return bound;
}

// The area the record gives (McPocketBottomFace::GetArea) or, where that would make a sheet inside
// the outer loop of a holed face, bounds of it: low = high = the area when it was asked, else 0 (the
// sheet may fail, and the area stays 0) and the face's own area plus a bound of each hole's. The
// record keeps no answer of a bound, so a later GetArea gives what it would have given here.
void GetBottomFaceAreaBounds(McPocketBottomFace& record, double& low, double& high) {
    low = high = 0.0;
    const bool known = record.Area > 1e-8 || (!record.Body.IsNull() && record.BodyTaken == 0);
    QVTagList innerCoEdges;
    if (!known)
        McPocketRunCache::GetFaceLoopEdges(record.Face, nullptr, &innerCoEdges);
    // A face without holes has its own area; on a free-form surface it is bounded before it is
    // measured.
    if (!known && innerCoEdges.num_entry() == 0 && record.Face.GetTag() != 0) {
        QVTagList outer;
        QVTagList inner;
        GetFaceOuterInnerLoops(record.Face, &outer, &inner);
        if (inner.num_entry() == 0 && McPocketRunCache::GetFaceAreaBounds(record.Face, low, high) && low >= 0.0 &&
            std::isfinite(high))
            return;
        low = high = 0.0;
    }
    if (known || innerCoEdges.num_entry() == 0 || record.SheetTried || record.Normal.len() < 0.5 ||
        GetFaceSurfaceKind(record.Face) != 0) {
        low = high = record.GetArea();
        return;
    }
    QVTagList outer;
    QVTagList inner;
    GetFaceOuterInnerLoops(record.Face, &outer, &inner);
    if (outer.num_entry() != 1 || outer[0] == 0 || inner.num_entry() == 0) {
        low = high = record.GetArea();
        return;
    }
    double holes = 0.0;
    for (int i = 0; i < inner.num_entry(); ++i)
        holes += PlanarAreaInBox(QVLoop(inner[i]).GetBox(), record.Normal);
    // The face's own area, or a bound of it from its boundary where it would be measured through a
    // conversion of the part.
    double faceLow = 0.0;
    double face = 0.0;
    if (!McPocketRunCache::GetFaceAreaBounds(record.Face, faceLow, face))
        face = McPocketRunCache::GetFaceArea(record.Face);
    high = face + holes;
    if (!(face >= 0.0) || !std::isfinite(high)) {
        low = high = record.GetArea();
        return;
    }
    high *= 1.0 + 1e-9;
}

// The groups of the largest amount as NumberLargestAxisGroups picks them (a group larger by more
// than QV_RESABS than the largest so far starts the list again, one within QV_RESABS of it joins),
// from bounds of the amounts. Where the bounds cannot tell a step (within a margin that covers the
// rounding of the sums) both ways are followed; false unless every way ends with the same list.
bool PickLargestAxisGroups(const AQVList<McPocketAxisInfo*>& groups, const std::vector<double>& low,
                           const std::vector<double>& high, AQVList<McPocketAxisInfo*>& largest) {
    struct Way {
        double low;  // bounds of the largest amount so far
        double high;
        std::vector<int> list;
        bool operator==(const Way& o) const { return low == o.low && high == o.high && list == o.list; }
    };
    const double r = QV_RESABS;
    std::vector<Way> ways(1, Way{0.0, 0.0, {}});
    for (int i = 0; i < groups.GetCount(); ++i) {
        const double lo = low[i];
        const double hi = high[i];
        std::vector<Way> next;
        auto keep = [&next](Way way) {
            if (std::find(next.begin(), next.end(), way) == next.end())
                next.push_back(std::move(way));
        };
        for (const Way& way : ways) {
            const double margin = 1e-12 * (std::fabs(hi) + std::fabs(way.high) + r);
            if (lo > way.high + r + margin) {
                keep(Way{lo, hi, {i}});
                continue;
            }
            if (!(hi < way.low + r - margin))
                keep(Way{lo, hi, {i}});
            const bool joins = lo > way.high - r + margin;
            const bool stays = hi < way.low - r - margin;
            if (!stays) {
                Way joined = way;
                joined.list.push_back(i);
                keep(std::move(joined));
            }
            if (!joins)
                keep(way);
        }
        if (next.size() > 64)
            return false;
        ways.swap(next);
    }
    for (const Way& way : ways)
        if (way.list != ways.front().list)
            return false;
    largest.RemoveAll();
    for (const int i : ways.front().list)
        largest.Add(groups[i]);
    return true;
}

} // namespace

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
    // The amounts are summed from the records' areas only as far as bounds of them cannot pick the
    // largest groups: the area of a holed face is that of a sheet made inside its outer loop.
    std::vector<double> recordLow(records.GetCount(), 0.0);
    std::vector<double> recordHigh(records.GetCount(), 0.0);
    std::vector<int> groupAt(records.GetCount(), -1);
    for (int i = 0; i < records.GetCount(); ++i) {
        McPocketBottomFace* record = records[i];
        if (!record)
            continue;
        const QVUnitVector axis = -record->Normal;
        const bool separated = record->Marker == INT_MAX;
        McPocketAxisInfo* group = nullptr;
        int index = 0;
        if (!separated) {
            for (int g = 0; g < groups.GetCount(); ++g) {
                if (groups[g]->Value1 != INT_MIN && QVVector(groups[g]->Axis) == QVVector(axis)) {
                    group = groups[g];
                    index = g;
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
            index = groups.GetCount() - 1;
        }
        GetBottomFaceAreaBounds(*record, recordLow[i], recordHigh[i]);
        groupAt[i] = index;
        groupOf.SetAt(record, group);
    }
    // Sums in record order, as the amounts are summed; the group of the largest bound still open
    // has its areas asked when the bounds leave a step undecided.
    for (;;) {
        std::vector<double> low(groups.GetCount(), 0.0);
        std::vector<double> high(groups.GetCount(), 0.0);
        std::vector<bool> open(groups.GetCount(), false);
        for (int i = 0; i < records.GetCount(); ++i) {
            if (groupAt[i] < 0)
                continue;
            low[groupAt[i]] += recordLow[i];
            high[groupAt[i]] += recordHigh[i];
            if (recordLow[i] != recordHigh[i])
                open[groupAt[i]] = true;
        }
        AQVList<McPocketAxisInfo*> largest;
        if (PickLargestAxisGroups(groups, low, high, largest)) {
            NumberAxisGroups(largest, 0);
            return;
        }
        int widest = -1;
        for (int g = 0; g < groups.GetCount(); ++g)
            if (open[g] && (widest < 0 || high[g] > high[widest]))
                widest = g;
        if (widest < 0)
            break;
        for (int i = 0; i < records.GetCount(); ++i)
            if (groupAt[i] == widest)
                recordLow[i] = recordHigh[i] = records[i]->GetArea();
    }
    for (int i = 0; i < records.GetCount(); ++i)
        if (groupAt[i] >= 0)
            groups[groupAt[i]]->Amount += records[i]->GetArea();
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
    NumberAxisGroups(largest, field);
}

void McBlindPocketRecognizer::NumberAxisGroups(const AQVList<McPocketAxisInfo*>& largest, int field) {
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
