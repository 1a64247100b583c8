/*
 * Runs the local process on a picked pocket floor and checks which faces reach the mappers, with
 * the set-up direction either directing the run or only filtering. The process subclass hands out
 * recording mappers that append each call's face tags to a vector owned by the test. The pick is a
 * face of the reference body, while the recorded tags belong to its working copy, so expectations
 * are built by pairing both face lists by index.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "ProcessFixtures.h"
#include "RegionFixtures.h"
#include "process/CMfgLocalProcess.h"
#include "process/CMfgMappingContext.h"
#include "process/CMfgModuleMapper.h"
#include "profiles/QVFaceUtil.h"

using processtest::Faces;
using processtest::Items;
using processtest::List;

namespace {

// Records the faces each call is given and maps nothing.
class RecordingMapper : public CMfgModuleMapper {
public:
    explicit RecordingMapper(std::vector<std::vector<int>>& seen) : m_seen(seen) {}
    int Map(int*, CMfgPtrList&, int*, CMfgMappingContext*) override { return 0; }
    int MapLocal(AQVList<int>& faces, int* workBody, CMfgPtrList&, int* outBody, CMfgMappingContext* context) override {
        if (!context) return 0;
        *outBody = *workBody;
        // Sorted so that the comparison doesn't depend on the order in which the process gathers
        // the faces.
        std::vector<int> v = Items(faces);
        std::sort(v.begin(), v.end());
        m_seen.push_back(v);
        return 1;
    }
    std::vector<std::vector<int>>& m_seen;
};

class RecordingLocal : public CMfgLocalProcess {
public:
    explicit RecordingLocal(std::vector<std::vector<int>>& seen) : m_seen(seen) {}

protected:
    CMfgModuleMapper* CreateMapper(CMfgMapperKind kind) override {
        // Two kinds get a recorder and the rest get null, so a run that calls each recorder once
        // leaves two entries.
        return kind == CMfgMapperKind::Hole || kind == CMfgMapperKind::McPocket ? new RecordingMapper(m_seen) : nullptr;
    }
    std::vector<std::vector<int>>& m_seen;
};

TEST(DirectedSelection, APickedFloorBringsItsPocketAlongTheSetUpDirection) {
    const int body = regiontest::MakeBlockWithPocket();
    const int working = QVBody(body).Copy().GetTag();
    const std::vector<int> r = Faces(body);
    const std::vector<int> w = Faces(working);
    ASSERT_EQ(r.size(), w.size());
    const int floor = regiontest::PlaneAtHeight(body, 1.0, 5.0);
    ASSERT_NE(floor, 0);
    // The pocket's faces and the top around it: every face that lies no lower than z = 5.
    std::vector<int> pocket;
    std::vector<int> floorOnly;
    for (size_t i = 0; i < r.size(); ++i) {
        // The limit of 4.0 leaves slack below the floor's height of 5; the reference face is
        // measured, its working twin stored.
        if (QVFace(r[i]).GetBox().low().z() > 4.0) pocket.push_back(w[i]);
        if (r[i] == floor) floorOnly.push_back(w[i]);
    }
    ASSERT_EQ(pocket.size(), 6u);
    std::sort(pocket.begin(), pocket.end());

    struct Case {
        const char* name;
        int setupAsFilter;
        std::vector<int> faces;
    } cases[] = {
        {"directed", 0, pocket},
        {"set-up direction as a filter only", 1, floorOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the process, which keeps a reference to it and so must be destroyed
        // first.
        std::vector<std::vector<int>> seen;
        RecordingLocal process(seen);
        CMfgRecognitionOptions options;
        options.SetSetupDirection(0.0, 0.0, -1.0);
        options.SetSetupDirectionSwitch(c.setupAsFilter);
        process.SetOptions(options);
        process.SetSelectedFaces(List({floor}));
        // Run takes both tags by pointer, so each case starts with fresh variables.
        int work = working, reference = body;
        CMfgPtrList features;
        process.Run(&work, features, &reference);
        // Both mappers see the same faces: the second through the rebuilt list.
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0], c.faces);
        EXPECT_EQ(seen[1], c.faces);
        while (!features.IsEmpty()) delete static_cast<CMfgFeature*>(features.RemoveHead());
    }
}

}  // namespace
