// The process-wide per-face caches and the cached accessors of the face utilities.
#include "MIL/para/MDL/QVCoEdge.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFaceUtil.h"

namespace {

AQVOrderedMap<int, QVFaceProperties>& PropertyCache() {
    static AQVOrderedMap<int, QVFaceProperties> cache;
    return cache;
}

// Owns its lists: they are deleted when the cache is emptied and when the library unloads.
struct CoEdgeListCache {
    AQVOrderedMap<int, QVTagList*> lists;
    void Clear() {
        auto pos = lists.GetStartPosition();
        for (int guard = lists.GetCount(); pos && guard >= 0; --guard) {
            int face = 0;
            QVTagList* list = nullptr;
            lists.GetNextAssoc(pos, face, list);
            delete list;
        }
        lists.RemoveAll();
    }
    ~CoEdgeListCache() { Clear(); }
};

CoEdgeListCache& ListCache() {
    static CoEdgeListCache cache;
    return cache;
}

AQVOrderedMap<int, QVPosition>& PointCache() {
    static AQVOrderedMap<int, QVPosition> cache;
    return cache;
}

// The stored record of the face, or a new one.
QVFaceProperties Lookup(int face) {
    QVFaceProperties record;
    PropertyCache().Lookup(face, record);
    return record;
}

void Store(int face, const QVFaceProperties& record) { PropertyCache().SetAt(face, record); }

}  // namespace

QVPosition QVFaceUtil::GetFaceInnerPointCached(int face) {
    QVFaceProperties record = Lookup(face);
    if (!record.hasInnerPoint) {
        record.innerPoint = GetFaceInnerPoint(QVFace(face));
        record.hasInnerPoint = 1;
        Store(face, record);
    }
    return record.innerPoint;
}

QVUnitVector QVFaceUtil::GetFacePlaneNormalCached(int face) {
    QVFaceProperties record = Lookup(face);
    if (!record.hasNormal) {
        record.normal = QVFace(face).GetPlaneNormal();
        record.hasNormal = 1;
        Store(face, record);
    }
    return record.normal;
}

int QVFaceUtil::GetFaceKindCached(int face) {
    QVFaceProperties record = Lookup(face);
    if (record.surfaceClass == 5) {
        record.surfaceClass = ComputeFaceSurfaceClass(face);
        Store(face, record);
    }
    return record.surfaceClass;
}

int QVFaceUtil::GetFaceSimplifiedTypeCached(int face) {
    QVFaceProperties record = Lookup(face);
    if (record.simplifiedType == 7) {
        int type = 7;
        int fromCache = 0;
        if (!QVFace(face).GetSimplifiedSurfaceType(type, fromCache).IsOk()) type = 7;
        record.simplifiedType = type;
        Store(face, record);
    }
    return record.simplifiedType;
}

QVTagList QVFaceUtil::GetFaceInnerLoopsCached(int face) {
    QVFaceProperties record = Lookup(face);
    if (!record.hasInnerLoops) {
        QVTagList inner;
        GetFaceOuterInnerLoops(QVFace(face), nullptr, &inner);
        record.innerLoops = inner;
        record.hasInnerLoops = 1;
        Store(face, record);
    }
    return record.innerLoops;
}

int QVFaceUtil::ComputeFaceSurfaceClass(int face) {
    const QVFace handle(face);
    if (GetSurfaceOfFace(handle).IsNull()) return 5;
    // The recognizer-level kind already reports a free-form face by its simplified form.
    return GetFaceSurfaceKind(handle);
}

// The loops are walked here every time: the utility face attribute of the recognition core keeps
// the edge tags of the loops, while the region walks need the co-edges (a seam edge has two on
// one face).
void QVFaceUtil::GetFaceOuterInnerEdges(int face, QVTagList* outer, QVTagList* inner) {
    GetFaceLoopEdges(QVFace(face), outer, inner);
}

int QVFaceUtil::GetFaceCoEdgesCached(int face, const QVTagList*& coedges) {
    QVTagList* list = nullptr;
    if (ListCache().lists.Lookup(face, list) && list) {
        coedges = list;
        return list->num_entry();
    }
    list = new QVTagList;
    const MILResult<int> r = QVFace(face).GetCoEdges(*list);
    ListCache().lists.SetAt(face, list);
    coedges = list;
    return r.IsOk() ? r.GetValue() : list->num_entry();
}

void aqv_clear_face_property_cache() { PropertyCache().RemoveAll(); }

void aqv_clear_entity_list_cache() { ListCache().Clear(); }

void aqv_clear_entity_map_cache() { PointCache().RemoveAll(); }

void aqv_copy_entity_map_cache(AQVOrderedMap<int, QVPosition>& map) { map = PointCache(); }

void aqv_store_entity_map_cache(const AQVOrderedMap<int, QVPosition>& map) { PointCache() = map; }
