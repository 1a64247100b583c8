// The two process-wide, tag-keyed geometry record tables that the mappers and processes empty
// together with the library's other geometry caches, so that no cached geometry of one body
// survives into the recognition of the next. The tables own their records.
#pragma once

#include "MIL/para/MDL/QVSurface.h"

// A cached record of plain data about a kernel entity.
struct GeometryRecord {
    int kind = 0;
    double values[4] = {0.0, 0.0, 0.0, 0.0};
};

// A cached record holding a surface handle.
struct SurfaceGeometryRecord {
    QVSurface surface;
    int kind = 0;
    double values[4] = {0.0, 0.0, 0.0, 0.0};
};

// Stores a record under a tag (the table takes ownership; another record already under the tag
// is deleted first, the same record stored again is kept).
void StoreGeometryRecord(int tag, GeometryRecord* record);
void StoreSurfaceGeometryRecord(int tag, SurfaceGeometryRecord* record);
int GetGeometryRecordCount();
int GetSurfaceGeometryRecordCount();

// Delete every record of the table and empty it.
void aqv_clear_record_cache();
void aqv_clear_array_cache();
