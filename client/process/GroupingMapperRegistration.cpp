/*
 * Connects the feature grouper with pocket and fillet recognition through a mapper factory and one
 * stored record of two function pointers. The two pocket mappings fetch the record at each call,
 * so a later registration takes effect from the next call, and they answer 0 while their entry is
 * empty. Fillet recognition does not use the record and needs no registered entry.
 */
#include "process/GroupingMapperRegistration.h"

#include "process/CMfgBlendFeatureUtil.h"
#include "process/CMfgMappingContext.h"
#include "process/CMfgRecognitionOptions.h"

namespace {

CMfgGroupingMapper* CreateProcessGroupingMapper() { return new CMfgProcessGroupingMapper; }

CMfgPocketFaceMapping& RegisteredPocketFaceMapping() {
    // Built on first use, so it is ready even for a registration made during static
    // initialization.
    static CMfgPocketFaceMapping mapping;
    return mapping;
}

}  // namespace

void RegisterGroupingMapper() { RegisterGroupingMapperFactory(&CreateProcessGroupingMapper); }

void RegisterPocketFaceMapping(const CMfgPocketFaceMapping& mapping) { RegisteredPocketFaceMapping() = mapping; }

CMfgPocketFaceMapping FindPocketFaceMapping() { return RegisteredPocketFaceMapping(); }

int CMfgProcessGroupingMapper::MapFaces(const AQVList<int>& faces, int body, CMfgPtrList& out,
                                        const CMfgRecognitionOptions* options) {
    const CMfgPocketFaceMapping mapping = FindPocketFaceMapping();
    if (!mapping.mapFaces || body == 0) return 0;
    // The entry may alter its list, so it works on a copy.
    AQVList<int> list(faces);
    CMfgMappingContext context(body);
    const CMfgRecognitionOptions copy = options ? *options : CMfgRecognitionOptions();
    return mapping.mapFaces(list, body, out, context, copy) != 0 ? 1 : 0;
}

int CMfgProcessGroupingMapper::MapFaceList(const AQVList<int>& faces, int body, CMfgPtrList& out,
                                           const CMfgRecognitionOptions* options, int through) {
    const CMfgPocketFaceMapping mapping = FindPocketFaceMapping();
    if (!mapping.mapFaceList || body == 0) return 0;
    AQVList<int> list(faces);
    CMfgMappingContext context(body);
    const CMfgRecognitionOptions copy = options ? *options : CMfgRecognitionOptions();
    return mapping.mapFaceList(list, body, out, context, copy, through, 0) != 0 ? 1 : 0;
}

int CMfgProcessGroupingMapper::MakeFilletFeatures(const AQVList<int>& faces, CMfgPtrList& out) {
    // out may already hold features; only those added are counted.
    const int before = out.GetCount();
    CMfgBlendFeatureUtil().RecognizeFilletsOnFaces(faces, out);
    return out.GetCount() - before;
}
