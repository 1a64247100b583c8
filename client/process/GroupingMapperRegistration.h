// The mapper the feature grouper's re-mapping passes use in real runs. The grouper stands below the
// processes and reaches the recognizers above it through the factory of grouping/CMfgGroupingMapper.h,
// which this call fills. Whatever starts the recognition library calls it once before the first
// run; calling it again changes nothing.
#pragma once

#include "grouping/CMfgGroupingMapper.h"

void RegisterGroupingMapper();

// Fillet features come from the chamfer and fillet recognizer on the given faces, one feature per
// fillet. Pocket recognition on chosen faces is not part of this build: both face mappings answer
// 0 and append nothing, so the passes that need them leave their features as they are.
class CMfgProcessGroupingMapper : public CMfgGroupingMapper {
public:
    int MapFaces(const AQVList<int>& faces, int body, CMfgPtrList& out,
                 const CMfgRecognitionOptions* options) override;
    int MapFaceList(const AQVList<int>& faces, int body, CMfgPtrList& out, const CMfgRecognitionOptions* options,
                    int through) override;
    int MakeFilletFeatures(const AQVList<int>& faces, CMfgPtrList& out) override;
};
