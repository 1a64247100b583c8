#include "process/RecognitionLibrary.h"

#include <vector>

#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MILEntity.h"
#include "MIL/para/MDL/RecognitionAttribs.h"

namespace {

struct StartLevel {
    int pushedName;
    int countedBody;
};

std::vector<StartLevel>& Levels() {
    static std::vector<StartLevel> levels;
    return levels;
}

int g_bodyDepth = 0;

}  // namespace

extern "C" int QVInitialize(char* name) {
    if (GetAttribNamePrefix()) return 0;
    PushAttribNamePrefix(name ? name : "");
    return 1;
}

extern "C" int QVUnInitialize() {
    if (!GetAttribNamePrefix()) return 0;
    PopAttribNamePrefix();
    return 1;
}

int aqv_begin_body_recognition(int body, const char* name) {
    StartLevel level{0, 0};
    if (name) {
        PushAttribNamePrefix(name);
        level.pushedName = 1;
    }
    if (body != 0) {
        if (g_bodyDepth == 0) {
            DefineFaceFeatureAttrib(MILEntity(body));
            DefineInteractionAttrib(MILEntity(body));
        }
        ++g_bodyDepth;
        level.countedBody = 1;
    }
    Levels().push_back(level);
    return 1;
}

int aqv_end_body_recognition(int) {
    if (Levels().empty()) return 0;
    const StartLevel level = Levels().back();
    Levels().pop_back();
    if (level.countedBody && --g_bodyDepth == 0) {
        ReleaseFaceFeatureAttrib();
        ReleaseInteractionAttrib();
    }
    if (level.pushedName) PopAttribNamePrefix();
    return 1;
}

int aqv_body_recognition_depth() { return static_cast<int>(Levels().size()); }
