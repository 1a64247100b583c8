// The mapper the feature grouper's re-mapping passes use in real runs. The grouper stands below the
// processes and reaches the recognizers above it through the factory of grouping/CMfgGroupingMapper.h,
// which this call fills. Whatever starts the recognition library calls it once before the first
// run; calling it again changes nothing.
#pragma once

#include "grouping/CMfgGroupingMapper.h"

class CMfgMappingContext;

void RegisterGroupingMapper();

// The pocket mapper's two face-set entries. The pocket mapper stands above the processes: the
// library that holds it registers them, and the grouping mapper below calls them with a mapping
// context bound to the body and a copy of the caller's options. Each entry builds a pocket mapper
// for the one call, may grow or reorder the face list it is given, appends what it maps to out (the
// caller owns it from then on) and answers 1 when it appended at least one feature; on 0 nothing
// was appended.
struct CMfgPocketFaceMapping {
    // Pocket recognition on the faces with the caller's options.
    int (*mapFaces)(AQVList<int>& faces, int body, CMfgPtrList& out, CMfgMappingContext& context,
                    const CMfgRecognitionOptions& options) = nullptr;
    // Pocket recognition on the listed faces only; with "Stepped Pocket As Island" set, the two
    // step switches (the first is the through-step switch) go to the recognizer.
    int (*mapFaceList)(AQVList<int>& faces, int body, CMfgPtrList& out, CMfgMappingContext& context,
                       const CMfgRecognitionOptions& options, int through, int second) = nullptr;
};
// Stores the process-wide face-set entries (a default record removes them).
void RegisterPocketFaceMapping(const CMfgPocketFaceMapping& mapping);
CMfgPocketFaceMapping FindPocketFaceMapping();

// Pocket recognition on chosen faces goes to the registered face-set entries (none registered:
// both face mappings answer 0 and append nothing, so the passes that need them leave their
// features as they are); fillet features come from the chamfer and fillet recognizer on the given
// faces, one feature per fillet.
class CMfgProcessGroupingMapper : public CMfgGroupingMapper {
public:
    int MapFaces(const AQVList<int>& faces, int body, CMfgPtrList& out,
                 const CMfgRecognitionOptions* options) override;
    int MapFaceList(const AQVList<int>& faces, int body, CMfgPtrList& out, const CMfgRecognitionOptions* options,
                    int through) override;
    int MakeFilletFeatures(const AQVList<int>& faces, CMfgPtrList& out) override;
};
