// The process-wide per-face caches and the cached accessors of the face utilities.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MDLShapeRevision.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFaceUtil.h"

namespace {

// What a cache entry was computed from, folded into one number: the face's body, its surface and
// a point of it, the tags of its loops, fins, edges and the edges' vertices, the position of each
// vertex (read once, though two fins meet at it) and a point of the curve for an edge without
// vertices. Tags are reused after a roll-back, where the same sequence of operations on other
// sizes hands out the same tags, and modelling operations keep the tags of faces they change, so
// a tag alone does not say that the face is still the one the entry describes. 0 for a tag that
// is no live face. Quiet: dead tags raise no kernel failure.
std::uint64_t FaceSignature(int face) {
    PK_LOGICAL_t live = PK_LOGICAL_false;
    if (face == 0 || PK_ENTITY_is(face, &live) != PK_ERROR_no_errors || !live) return 0;
    PK_CLASS_t cls = 0;
    if (PK_ENTITY_ask_class(face, &cls) != PK_ERROR_no_errors || cls != PK_CLASS_face) return 0;
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](std::int64_t value) {
        h ^= static_cast<std::uint64_t>(value);
        h *= 1099511628211ull;
    };
    auto mixVector = [&mix](const PK_VECTOR_t& v) {
        for (double c : v.coord) {
            std::int64_t bits = 0;
            std::memcpy(&bits, &c, sizeof bits);
            mix(bits);
        }
    };
    mix(face);
    PK_BODY_t body = 0;
    PK_FACE_ask_body(face, &body);
    mix(body);
    PK_SURF_t surf = 0;
    PK_FACE_ask_surf(face, &surf);
    mix(surf);
    PK_VECTOR_t onSurface{};
    if (surf && PK_SURF_eval(surf, PK_UV_t{{0.25, 0.5}}, 0, 0, PK_LOGICAL_false, &onSurface) == PK_ERROR_no_errors)
        mixVector(onSurface);
    // The vertices whose positions are already in (the first few: past them every position is
    // read), scanned, as a face has few.
    PK_VERTEX_t seen[32];
    int nSeen = 0;
    int nLoops = 0;
    PK_LOOP_t* loops = nullptr;
    if (PK_FACE_ask_loops(face, &nLoops, &loops) != PK_ERROR_no_errors) return h | 1u;
    mix(nLoops);
    for (int i = 0; i < nLoops; ++i) {
        mix(loops[i]);
        int nFins = 0;
        PK_FIN_t* fins = nullptr;
        if (PK_LOOP_ask_fins(loops[i], &nFins, &fins) != PK_ERROR_no_errors) continue;
        mix(nFins);
        for (int j = 0; j < nFins; ++j) {
            mix(fins[j]);
            PK_EDGE_t edge = 0;
            if (PK_FIN_ask_edge(fins[j], &edge) != PK_ERROR_no_errors) continue;
            mix(edge);
            PK_VERTEX_t vertices[2] = {0, 0};
            PK_EDGE_ask_vertices(edge, vertices);
            for (PK_VERTEX_t vertex : vertices) {
                mix(vertex);
                if (!vertex || std::find(seen, seen + nSeen, vertex) != seen + nSeen) continue;
                if (nSeen < 32) seen[nSeen++] = vertex;
                PK_POINT_t point = 0;
                PK_POINT_sf_t sf{};
                if (PK_VERTEX_ask_point(vertex, &point) == PK_ERROR_no_errors &&
                    PK_POINT_ask(point, &sf) == PK_ERROR_no_errors)
                    mixVector(sf.position);
            }
            PK_CURVE_t curve = 0;
            PK_VECTOR_t onCurve{};
            if (!vertices[0] && PK_EDGE_ask_curve(edge, &curve) == PK_ERROR_no_errors && curve &&
                PK_CURVE_eval(curve, 0.5, 0, &onCurve) == PK_ERROR_no_errors)
                mixVector(onCurve);
        }
        PK_MEMORY_free(fins);
    }
    PK_MEMORY_free(loops);
    return h | 1u;  // never 0, which stands for "no face"
}

// The signature of the face, with the shape revision it was read at in *revision (0 when the read
// itself changed the shapes, so that no revision vouches for it).
std::uint64_t FaceSignatureAt(int face, std::uint64_t* revision) {
    const std::uint64_t before = MDLShapeRevision();
    const std::uint64_t signature = FaceSignature(face);
    *revision = before != 0 && MDLShapeRevision() == before ? before : 0;
    return signature;
}

// Each entry keeps, besides the signature it was stored with, the last shape revision at which the
// face was seen to have that signature: while the kernel's shape revision is still that number no
// shape has changed, the signature is the same, and the face is not walked again. A face with many
// edges costs more to sign than most answers cost to find.
struct PropertyEntry {
    QVFaceProperties record;
    std::uint64_t signature = 0;
    std::uint64_t confirmed = 0;
};

struct ListEntry {
    QVTagList* list = nullptr;
    std::uint64_t signature = 0;
    std::uint64_t confirmed = 0;
};

struct PointEntry {
    QVPosition point;
    std::uint64_t signature = 0;
};

// The three caches. The co-edge-list cache owns its lists; lists of a body that changed are kept
// aside (not deleted) until the cache is emptied, since callers may still hold them.
struct FaceCaches {
    AQVOrderedMap<int, PropertyEntry> properties;
    AQVOrderedMap<int, ListEntry> lists;
    AQVOrderedMap<int, PointEntry> points;
    std::vector<QVTagList*> retired;

    void ClearLists() {
        auto pos = lists.GetStartPosition();
        for (int guard = lists.GetCount(); pos && guard >= 0; --guard) {
            int face = 0;
            ListEntry entry;
            lists.GetNextAssoc(pos, face, entry);
            delete entry.list;
        }
        lists.RemoveAll();
        for (QVTagList* list : retired) delete list;
        retired.clear();
    }
    // A face changed under its entry: its body changed, so nothing cached about that body can be
    // trusted. Everything is dropped; handed-out co-edge lists stay valid until the next clear.
    void Invalidate() {
        properties.RemoveAll();
        points.RemoveAll();
        auto pos = lists.GetStartPosition();
        for (int guard = lists.GetCount(); pos && guard >= 0; --guard) {
            int face = 0;
            ListEntry entry;
            lists.GetNextAssoc(pos, face, entry);
            if (entry.list) retired.push_back(entry.list);
        }
        lists.RemoveAll();
    }
    ~FaceCaches() { ClearLists(); }
};

FaceCaches& Caches() {
    static FaceCaches caches;
    return caches;
}

// The stored record of the face when it still describes the face, else a new one. signature
// receives the face's current signature and confirmed the shape revision it holds at, for the
// store that may follow.
QVFaceProperties Lookup(int face, std::uint64_t& signature, std::uint64_t& confirmed) {
    PropertyEntry* kept = Caches().properties.Contains(face) ? &Caches().properties[face] : nullptr;
    if (kept && kept->confirmed != 0 && kept->confirmed == MDLShapeRevision()) {
        signature = kept->signature;
        confirmed = kept->confirmed;
        return kept->record;
    }
    signature = FaceSignatureAt(face, &confirmed);
    if (kept) {
        if (kept->signature == signature) {
            kept->confirmed = confirmed;
            return kept->record;
        }
        Caches().Invalidate();
    }
    return QVFaceProperties();
}

void Store(int face, const QVFaceProperties& record, std::uint64_t signature, std::uint64_t confirmed) {
    PropertyEntry entry;
    entry.record = record;
    entry.signature = signature;
    entry.confirmed = confirmed;
    Caches().properties.SetAt(face, entry);
}

}  // namespace

QVPosition QVFaceUtil::GetFaceInnerPointCached(int face) {
    std::uint64_t signature = 0, confirmed = 0;
    QVFaceProperties record = Lookup(face, signature, confirmed);
    if (!record.hasInnerPoint) {
        record.innerPoint = GetFaceInnerPoint(QVFace(face));
        record.hasInnerPoint = 1;
        Store(face, record, signature, confirmed);
    }
    return record.innerPoint;
}

QVUnitVector QVFaceUtil::GetFacePlaneNormalCached(int face) {
    std::uint64_t signature = 0, confirmed = 0;
    QVFaceProperties record = Lookup(face, signature, confirmed);
    if (!record.hasNormal) {
        record.normal = QVFace(face).GetPlaneNormal();
        record.hasNormal = 1;
        Store(face, record, signature, confirmed);
    }
    return record.normal;
}

int QVFaceUtil::GetFaceKindCached(int face) {
    std::uint64_t signature = 0, confirmed = 0;
    QVFaceProperties record = Lookup(face, signature, confirmed);
    if (record.surfaceClass == 5) {
        record.surfaceClass = ComputeFaceSurfaceClass(face);
        Store(face, record, signature, confirmed);
    }
    return record.surfaceClass;
}

int QVFaceUtil::GetFaceSimplifiedTypeCached(int face) {
    std::uint64_t signature = 0, confirmed = 0;
    QVFaceProperties record = Lookup(face, signature, confirmed);
    if (record.simplifiedType == 7) {
        int type = 7;
        int fromCache = 0;
        if (!QVFace(face).GetSimplifiedSurfaceType(type, fromCache).IsOk()) type = 7;
        record.simplifiedType = type;
        Store(face, record, signature, confirmed);
    }
    return record.simplifiedType;
}

QVTagList QVFaceUtil::GetFaceInnerLoopsCached(int face) {
    std::uint64_t signature = 0, confirmed = 0;
    QVFaceProperties record = Lookup(face, signature, confirmed);
    if (!record.hasInnerLoops) {
        QVTagList inner;
        GetFaceOuterInnerLoops(QVFace(face), nullptr, &inner);
        record.innerLoops = inner;
        record.hasInnerLoops = 1;
        Store(face, record, signature, confirmed);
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
    ListEntry* kept = Caches().lists.Contains(face) ? &Caches().lists[face] : nullptr;
    if (kept && kept->list && kept->confirmed != 0 && kept->confirmed == MDLShapeRevision()) {
        coedges = kept->list;
        return kept->list->num_entry();
    }
    std::uint64_t confirmed = 0;
    const std::uint64_t signature = FaceSignatureAt(face, &confirmed);
    if (kept && kept->list) {
        if (kept->signature == signature) {
            kept->confirmed = confirmed;
            coedges = kept->list;
            return kept->list->num_entry();
        }
        Caches().Invalidate();
    }
    ListEntry entry;
    entry.list = new QVTagList;
    entry.signature = signature;
    entry.confirmed = confirmed;
    const MILResult<int> r = signature ? QVFace(face).GetCoEdges(*entry.list) : MILResult<int>();
    Caches().lists.SetAt(face, entry);
    coedges = entry.list;
    return r.IsOk() ? r.GetValue() : entry.list->num_entry();
}

void aqv_clear_face_property_cache() { Caches().properties.RemoveAll(); }

void aqv_clear_entity_list_cache() { Caches().ClearLists(); }

void aqv_clear_entity_map_cache() { Caches().points.RemoveAll(); }

// Entries whose face has changed or gone since they were stored are left out.
void aqv_copy_entity_map_cache(AQVOrderedMap<int, QVPosition>& map) {
    AQVOrderedMap<int, QVPosition> copy;
    auto pos = Caches().points.GetStartPosition();
    for (int guard = Caches().points.GetCount(); pos && guard >= 0; --guard) {
        int face = 0;
        PointEntry entry;
        Caches().points.GetNextAssoc(pos, face, entry);
        if (entry.signature && entry.signature == FaceSignature(face)) copy.SetAt(face, entry.point);
    }
    map = copy;
}

void aqv_store_entity_map_cache(const AQVOrderedMap<int, QVPosition>& map) {
    AQVOrderedMap<int, PointEntry> points;
    auto pos = map.GetStartPosition();
    for (int guard = map.GetCount(); pos && guard >= 0; --guard) {
        int face = 0;
        PointEntry entry;
        map.GetNextAssoc(pos, face, entry.point);
        entry.signature = FaceSignature(face);
        points.SetAt(face, entry);
    }
    Caches().points = points;
}
