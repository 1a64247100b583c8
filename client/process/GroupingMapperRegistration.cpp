#include "process/GroupingMapperRegistration.h"

#include "process/CMfgBlendFeatureUtil.h"

namespace {

CMfgGroupingMapper* CreateProcessGroupingMapper() { return new CMfgProcessGroupingMapper; }

}  // namespace

void RegisterGroupingMapper() { RegisterGroupingMapperFactory(&CreateProcessGroupingMapper); }

int CMfgProcessGroupingMapper::MapFaces(const AQVList<int>&, int, CMfgPtrList&, const CMfgRecognitionOptions*) {
    return 0;
}

int CMfgProcessGroupingMapper::MapFaceList(const AQVList<int>&, int, CMfgPtrList&, const CMfgRecognitionOptions*,
                                           int) {
    return 0;
}

int CMfgProcessGroupingMapper::MakeFilletFeatures(const AQVList<int>& faces, CMfgPtrList& out) {
    const int before = out.GetCount();
    CMfgBlendFeatureUtil().RecognizeFilletsOnFaces(faces, out);
    return out.GetCount() - before;
}
