// The family-mapper registry: the processes make the mappers of the families they cannot name
// through the factory registered for the family, tell it who asks, and make nothing for a family
// without one.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ProcessFixtures.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgRecognitionOptions.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgLocalProcess.h"
#include "process/CMfgMapperRegistry.h"
#include "process/CMfgModuleMapper.h"

namespace {

// What the probe factory saw, and the mappers it made that ran.
struct RegistryProbeLog {
    std::vector<CMfgMapperRequest> requests;
    int mapped = 0;
};
RegistryProbeLog g_registryLog;

class RegistryProbeMapper : public CMfgModuleMapper {
public:
    int Map(int* workBody, CMfgPtrList&, int* outBody, CMfgMappingContext*) override {
        ++g_registryLog.mapped;
        if (outBody && workBody) *outBody = *workBody;
        return 1;
    }
};

CMfgModuleMapper* MakeRegistryProbe(const CMfgMapperRequest& request) {
    g_registryLog.requests.push_back(request);
    return new RegistryProbeMapper;
}
CMfgModuleMapper* MakeNothing(const CMfgMapperRequest&) { return nullptr; }

// Exposes the processes' own mapper creation.
class RegistryAutomatic : public CMfgAutomaticProcess {
public:
    CMfgModuleMapper* Make(CMfgMapperKind kind) { return CreateMapper(kind); }
};
class RegistryLocal : public CMfgLocalProcess {
public:
    CMfgModuleMapper* Make(CMfgMapperKind kind) { return CreateMapper(kind); }
};

class MapperRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        g_registryLog = RegistryProbeLog{};
        saved = FindMapperFactory(CMfgMapperKind::Hole);
        RegisterMapperFactory(CMfgMapperKind::Hole, nullptr);
    }
    void TearDown() override { RegisterMapperFactory(CMfgMapperKind::Hole, saved); }
    CMfgMapperFactory saved = nullptr;
};

TEST_F(MapperRegistry, RegisteringReplacesAndNullRemoves) {
    EXPECT_EQ(FindMapperFactory(CMfgMapperKind::Hole), nullptr);
    RegisterMapperFactory(CMfgMapperKind::Hole, &MakeNothing);
    RegisterMapperFactory(CMfgMapperKind::Hole, &MakeRegistryProbe);
    EXPECT_EQ(FindMapperFactory(CMfgMapperKind::Hole), &MakeRegistryProbe);
    EXPECT_EQ(FindMapperFactory(CMfgMapperKind::Pattern), nullptr) << "one family's factory serves no other";
    RegisterMapperFactory(CMfgMapperKind::Hole, nullptr);
    EXPECT_EQ(FindMapperFactory(CMfgMapperKind::Hole), nullptr);
    CMfgMapperRequest request{CMfgMapperKind::Hole};
    EXPECT_EQ(CreateRegisteredMapper(request), nullptr);
}

TEST_F(MapperRegistry, BothProcessesAskTheFactoryAndSayWhoAsks) {
    RegistryAutomatic automatic;
    RegistryLocal local;
    EXPECT_EQ(std::unique_ptr<CMfgModuleMapper>(automatic.Make(CMfgMapperKind::Hole)), nullptr);
    EXPECT_EQ(std::unique_ptr<CMfgModuleMapper>(local.Make(CMfgMapperKind::Hole)), nullptr);

    RegisterMapperFactory(CMfgMapperKind::Hole, &MakeRegistryProbe);
    EXPECT_NE(std::unique_ptr<CMfgModuleMapper>(automatic.Make(CMfgMapperKind::Hole)), nullptr);
    EXPECT_NE(std::unique_ptr<CMfgModuleMapper>(local.Make(CMfgMapperKind::Hole)), nullptr);
    // The user-feature mapper stays the processes' own.
    EXPECT_NE(std::unique_ptr<CMfgModuleMapper>(automatic.Make(CMfgMapperKind::UserFeature)), nullptr);

    StructuralFeatureOptions structural;
    structural.SetEndCut(1);
    CMfgRecognitionOptions options;
    options.SetStructuralOptions(&structural);
    automatic.SetOptions(options);
    EXPECT_NE(std::unique_ptr<CMfgModuleMapper>(automatic.Make(CMfgMapperKind::Hole)), nullptr);

    ASSERT_EQ(g_registryLog.requests.size(), 3u);
    EXPECT_EQ(g_registryLog.requests[0].process, &automatic);
    EXPECT_EQ(g_registryLog.requests[0].structuralMode, 0);
    EXPECT_EQ(g_registryLog.requests[1].process, &local);
    EXPECT_EQ(g_registryLog.requests[2].structuralMode, 1);
    for (const CMfgMapperRequest& r : g_registryLog.requests) EXPECT_EQ(r.kind, CMfgMapperKind::Hole);
}

TEST_F(MapperRegistry, TheAutomaticRunMapsWithTheRegisteredMapper) {
    RegisterMapperFactory(CMfgMapperKind::Hole, &MakeRegistryProbe);
    CMfgAutomaticProcess process;
    process.SetRecognizePockets(0);
    process.SetIncludeFilletedPockets(0);
    CMfgPtrList features;
    int reference = processtest::MakeBlock();
    int body = reference;
    process.Run(&body, features, &reference);
    EXPECT_EQ(g_registryLog.requests.size(), 1u);
    EXPECT_EQ(g_registryLog.mapped, 1);

    // With the family switched off nothing is asked for.
    g_registryLog = RegistryProbeLog{};
    CMfgAutomaticProcess off;
    off.SetRecognizeHoles(0);
    off.SetRecognizeCompoundHoles(0);
    off.SetRecognizePockets(0);
    off.SetIncludeFilletedPockets(0);
    off.Run(&body, features, &reference);
    EXPECT_TRUE(g_registryLog.requests.empty());
    EXPECT_EQ(features.GetCount(), 0);
}

// The hole family suppresses its holes for the mappers after it: the automatic run tells its
// factory whether a registered mapper follows that takes the suppressed body.
TEST_F(MapperRegistry, TheHoleFactoryHearsWhetherALaterMapperTakesTheSuppressedBody) {
    const CMfgMapperFactory corePocket = FindMapperFactory(CMfgMapperKind::CorePocket);
    const CMfgMapperFactory mcPocket = FindMapperFactory(CMfgMapperKind::McPocket);
    RegisterMapperFactory(CMfgMapperKind::Hole, &MakeRegistryProbe);
    struct Case {
        const char* name;
        bool pocketMappers;
        int pockets;
        int taken;
    } cases[] = {
        {"pockets asked for, no pocket mapper registered", false, 1, 0},
        {"pockets asked for and a pocket mapper registered", true, 1, 1},
        {"no pockets asked for", true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RegisterMapperFactory(CMfgMapperKind::CorePocket, c.pocketMappers ? &MakeRegistryProbe : nullptr);
        RegisterMapperFactory(CMfgMapperKind::McPocket, c.pocketMappers ? &MakeRegistryProbe : nullptr);
        g_registryLog = RegistryProbeLog{};
        CMfgAutomaticProcess process;
        process.SetRecognizePockets(c.pockets);
        process.SetIncludeFilletedPockets(c.pockets);
        CMfgPtrList features;
        int reference = processtest::MakeBlock();
        int body = reference;
        process.Run(&body, features, &reference);
        ASSERT_FALSE(g_registryLog.requests.empty());
        EXPECT_EQ(g_registryLog.requests[0].kind, CMfgMapperKind::Hole);
        EXPECT_EQ(g_registryLog.requests[0].suppressedBodyTaken, c.taken);
        // The mappers after the hole mapper have no later taker themselves.
        for (size_t i = 1; i < g_registryLog.requests.size(); ++i) {
            if (g_registryLog.requests[i].kind == CMfgMapperKind::McPocket) {
                EXPECT_EQ(g_registryLog.requests[i].suppressedBodyTaken, 0);
            }
        }
    }
    RegisterMapperFactory(CMfgMapperKind::CorePocket, corePocket);
    RegisterMapperFactory(CMfgMapperKind::McPocket, mcPocket);
}

}  // namespace
