#include "modelutil/GeometryRecordCaches.h"

#include "containers/AQVOrderedMap.h"

namespace {

AQVOrderedMap<int, GeometryRecord*>& RecordTable() {
    static AQVOrderedMap<int, GeometryRecord*> table;
    return table;
}

AQVOrderedMap<int, SurfaceGeometryRecord*>& SurfaceRecordTable() {
    static AQVOrderedMap<int, SurfaceGeometryRecord*> table;
    return table;
}

template <class R>
void Store(AQVOrderedMap<int, R*>& table, int tag, R* record) {
    R* old = nullptr;
    // The record stored again under its own tag stays: deleting it would leave the table holding
    // a freed record.
    if (table.Lookup(tag, old) && old != record) delete old;
    table.SetAt(tag, record);
}

template <class R>
void Clear(AQVOrderedMap<int, R*>& table) {
    auto pos = table.GetStartPosition();
    while (pos) {
        int key = 0;
        R* record = nullptr;
        table.GetNextAssoc(pos, key, record);
        delete record;
    }
    table.RemoveAll();
}

}  // namespace

void StoreGeometryRecord(int tag, GeometryRecord* record) { Store(RecordTable(), tag, record); }
void StoreSurfaceGeometryRecord(int tag, SurfaceGeometryRecord* record) { Store(SurfaceRecordTable(), tag, record); }
int GetGeometryRecordCount() { return RecordTable().GetCount(); }
int GetSurfaceGeometryRecordCount() { return SurfaceRecordTable().GetCount(); }

void aqv_clear_record_cache() { Clear(RecordTable()); }
void aqv_clear_array_cache() { Clear(SurfaceRecordTable()); }
