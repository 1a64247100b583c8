#include "featuremodel/CMfgProfileSheetCopy.h"

#include "MIL/para/MDL/QVBody.h"
#include "featuremodel/CMfgMillingFeature.h"

namespace {

// Moves the keys of map from the source sheet's edges to the copy's edges at the same place in
// the kernel's edge order; entries whose key is no edge of the source are dropped.
AQVOrderedMap<int, int> CarryKeys(const AQVOrderedMap<int, int>& map, const AqvLinkList<int>& from,
                                  const AqvLinkList<int>& to) {
    AQVOrderedMap<int, int> out;
    AQVOrderedMap<int, int>::POSITION pos = map.GetStartPosition();
    for (int guard = map.GetCount(); pos && guard > 0; --guard) {
        int key = 0, value = 0;
        map.GetNextAssoc(pos, key, value);
        for (int i = 0; i < from.num_entry(); ++i)
            if (from[i] == key) {
                out.SetAt(to[i], value);
                break;
            }
    }
    return out;
}

}  // namespace

int CopyProfileSheetReversed(CMfgMillingFeature* source, CMfgMillingFeature* target, int mode) {
    if (!source || !target) return 0;
    const int sheet = mode == 1 ? source->GetTopProfileSheet() : source->GetBottomProfileSheet();
    if (sheet == 0) return 0;
    const QVBody original(sheet);
    QVBody copy = original.Copy();
    if (copy.GetTag() == 0) return 0;

    AqvLinkList<int> from, to;
    original.GetAllEdges(from);
    copy.GetAllEdges(to);
    AQVOrderedMap<int, int> edgeFace, edgeEdge;
    if (mode == 1) {
        source->GetTopProfile(edgeFace);
        source->GetTopEdgeEdgeMap(edgeEdge);
    } else {
        source->GetBottomProfile(edgeFace);
        source->GetBottomEdgeEdgeMap(edgeEdge);
    }
    // A copy whose edges do not pair up with the original's cannot carry the maps.
    if (from.num_entry() != to.num_entry()) {
        edgeFace.RemoveAll();
        edgeEdge.RemoveAll();
    } else {
        edgeFace = CarryKeys(edgeFace, from, to);
        edgeEdge = CarryKeys(edgeEdge, from, to);
    }
    if (mode == 1) {
        target->SetBottomProfileSheet(copy.GetTag());
        target->SetBottomEdgeFaceMap(edgeFace);
        target->SetBottomEdgeEdgeMap(edgeEdge);
    } else {
        target->SetTopProfileSheet(copy.GetTag());
        target->SetTopEdgeFaceMap(edgeFace);
        target->SetTopEdgeEdgeMap(edgeEdge);
    }
    return 1;
}
