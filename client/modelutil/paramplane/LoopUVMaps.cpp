/*
 * Chooses the loops of a face to draw, builds their polylines and classes, and answers lookups in
 * the result. GetLoopsToAnalyse gives the tags that BuildLoopUVMaps turns into two containers,
 * filled together under the same loop key, and the lookups read these without changing them. A key
 * that is absent yields an empty value or the undetermined class, so callers test for emptiness.
 * The last two functions trim the tag lists of an answer.
 */
#include "modelutil/paramplane/LoopUVMaps.h"

#include "MIL/para/MDL/QVHandleUtil.h"
#include "modelutil/TopologyAccessors.h"

QVTagList GetLoopsToAnalyse(const QVFace& face, const QVLoop& loop, const char* includeInner) {
    QVTagList out;
    if (loop.IsNull()) {
        QVTagList outer, inner;
        GetFaceOuterInnerLoops(face, &outer, &inner);
        AddLoopsToAnalyse(outer, out);
        // A null flag counts as 0, which leaves the inner loops out.
        if (includeInner && *includeInner == 1) AddLoopsToAnalyse(inner, out);
    } else {
        // A loop asked for by itself passes the same filter as the face's loops, so a single
        // closed co-edge gives an empty list.
        QVTagList alone;
        alone.push(loop.GetTag());
        AddLoopsToAnalyse(alone, out);
    }
    return out;
}

void AddLoopsToAnalyse(const QVTagList& loops, QVTagList& out) {
    for (int i = 0; i < loops.num_entry(); ++i) {
        if (!IsSingleEdgeClosedLoop(QVLoop(loops[i]))) AddUniqueTag(out, loops[i]);
    }
}

LoopUVMap BuildLoopUVMaps(const QVTagList& loops, LoopClassMap& classes) {
    LoopUVMap map;
    for (int i = 0; i < loops.num_entry(); ++i) {
        const QVLoop loop(loops[i]);
        int loopClass = LOOP_UV_UNDETERMINED;
        CoEdgeUVMap polylines = BuildLoopUVMap(loop, loopClass);
        map.emplace(loop, std::move(polylines));
        classes[loop] = loopClass;
    }
    return map;
}

// Visits all entries and does not stop at the first hit: a loop stored as two shifted copies gives
// its co-edge one polyline per copy.
void GetCoEdgeUVPolylines(const QVCoEdge& coedge, const LoopUVMap& map, UVPolylineList& out) {
    out.clear();
    for (const auto& entry : map) {
        const auto it = entry.second.find(coedge);
        if (it != entry.second.end()) out.push_back(it->second);
    }
}

CoEdgeUVMap GetLoopCoEdgeUVMap(const QVLoop& loop, const LoopUVMap& map) {
    const auto it = map.find(loop);
    return it == map.end() ? CoEdgeUVMap() : it->second;
}

UVPolyline GetCoEdgeUVPolyline(const QVCoEdge& coedge, const CoEdgeUVMap& map) {
    const auto it = map.find(coedge);
    return it == map.end() ? UVPolyline() : it->second;
}

// The map is ordered by loop tag, so among several suitable loops the one with the lowest tag is
// taken.
void FindReferenceLoop(const LoopUVMap& map, const LoopClassMap& classes, QVLoop& loop, QVParBox& box,
                       int& loopClass) {
    loop = QVLoop();
    box = QVParBox();
    loopClass = LOOP_UV_UNDETERMINED;
    for (const auto& entry : map) {
        const auto c = classes.find(entry.first);
        if (c == classes.end() || c->second == LOOP_UV_INNER || c->second == LOOP_UV_UNDETERMINED) continue;
        loop = entry.first;
        loopClass = c->second;
        box = GetCoEdgeUVMapBox(entry.second);
        return;
    }
}

int GetLoopClass(const QVLoop& loop, const LoopClassMap& classes) {
    const auto it = classes.find(loop);
    return it == classes.end() ? LOOP_UV_UNDETERMINED : it->second;
}

int AnyLoopWraps(const LoopClassMap& classes) {
    for (const auto& entry : classes) {
        if (entry.second == LOOP_UV_WRAPS_V || entry.second == LOOP_UV_WRAPS_U || entry.second == LOOP_UV_WRAPS_UV)
            return 1;
    }
    return 0;
}

void RemoveTagsOf(QVTagList& list, const QVTagList& other) {
    const QVTagList snapshot(other);
    for (int i = 0; i < snapshot.num_entry(); ++i) list.remove(snapshot[i]);
}

// Taking {7} from {7, 9} leaves {9}, while taking {7} from {7} leaves {7}.
void RemoveTagsUnlessEmptied(QVTagList& list, const QVTagList& other) {
    const QVTagList before(list);
    RemoveTagsOf(list, other);
    if (list.num_entry() == 0) list = before;
}
