#include "holes/chains/HoleFaceIndex.h"

#include <unordered_map>

#include "featuremodel/QVHoleRecords.h"

namespace {

std::unordered_map<int, AQVList<QVHoleFeature*>>& HoleFaceIndexTable() {
    static std::unordered_map<int, AQVList<QVHoleFeature*>> table;
    return table;
}

template <class Fn>
void ForEachMainFaceOfHole(QVHoleFeature* hole, Fn fn) {
    if (!hole) return;
    AQVList<int>* lists[3] = {&hole->GetFaces(), &hole->GetEnd1BottomFaces(), &hole->GetEnd2BottomFaces()};
    for (AQVList<int>* list : lists) {
        for (int i = 0; i < list->GetCount(); ++i) fn((*list)[i]);
    }
}

}  // namespace

void AttachHoleFaceIndex(const AQVList<QVHoleFeature*>& holes) {
    auto& table = HoleFaceIndexTable();
    for (int i = 0; i < holes.GetCount(); ++i) {
        QVHoleFeature* hole = holes[i];
        ForEachMainFaceOfHole(hole, [&](int face) { table[face].AddUnique(hole); });
    }
}

void RemoveHoleFaceIndex(const AQVList<QVHoleFeature*>& holes) {
    auto& table = HoleFaceIndexTable();
    for (int i = 0; i < holes.GetCount(); ++i) {
        ForEachMainFaceOfHole(holes[i], [&](int face) { table.erase(face); });
    }
}

const AQVList<QVHoleFeature*>* FindHoleFaceIndex(int face) {
    auto& table = HoleFaceIndexTable();
    auto it = table.find(face);
    return it == table.end() ? nullptr : &it->second;
}

int IsHoleFaceIndexAttached() { return HoleFaceIndexTable().empty() ? 0 : 1; }
