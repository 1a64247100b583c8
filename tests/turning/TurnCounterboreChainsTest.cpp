// The counterbore chain pass of a turn body: the user's compound hole templates, with the two
// counterbore chain templates held back, cut the matched hole chains of the turn body.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "TurnedFixtures.h"
#include "containers/AQVLinList.h"
#include "holes/compound/QVCompoundHoleTemplate.h"
#include "turning/CMfgMillTurnProcess.h"
#include "turning/CMfgTurnFeatureMapper.h"

namespace {

std::vector<std::string> ActiveNames() {
    std::vector<std::string> names;
    if (AQV_Lin_List* active = CMfgProcess::GetActiveUserHoleTemplates())
        for (int i = 0; i < active->num_entry(); ++i)
            names.emplace_back(static_cast<QVCompoundHoleTemplate*>((*active)[i])->GetName());
    return names;
}

// A bushing about the Z axis: bore of radius 5 from z = 0 to 22 under a counterbore of radius 8
// from z = 22 to the top at z = 30.
turntest::Fixture CounterboredBushing() {
    return {"CounterboredBushing", {{5, 0}, {10, 0}, {10, 30}, {8, 30}, {8, 22}, {5, 22}}, {}, {}};
}

class CounterboreChains : public ::testing::Test {
protected:
    void SetUp() override {
        mdltest::StartKernel();
        process.CreateUserHoleTemplateLists();
        library = CMfgProcess::GetUserHoleTemplateLibrary();
        ASSERT_NE(library, nullptr);
    }
    void TearDown() override { process.DeleteUserHoleTemplateLists(); }
    void Add(const char* name, std::vector<const char*> codes, int open) {
        ASSERT_EQ(aqv_add_compound_hole_template(&library, name, codes.data(), static_cast<int>(codes.size()),
                                                 nullptr, nullptr, open),
                  1);
    }
    void Activate(const std::vector<const char*>& names) {
        for (const char* name : names) ASSERT_EQ(process.ActivateUserHoleTemplate(name), 1) << name;
    }
    CMfgMillTurnProcess process;
    AQV_Lin_List* library = nullptr;
};

}  // namespace

// The two chain templates sit out the pass and come back from the library afterwards, also when
// they were not active before; with nothing else active they stay out.
TEST_F(CounterboreChains, ChainTemplatesSitOutThePassAndReturnFromTheLibrary) {
    const std::vector<const char*> hole = {"+", "CYL", "-"};
    Add("CBORE-CHAIN-1", hole, 1);
    Add("CBORE-CHAIN-2", hole, 1);
    Add("SPOT", hole, 1);
    struct Case {
        const char* name;
        std::vector<const char*> before;
        std::vector<std::string> after;
    } cases[] = {
        {"other active", {"SPOT"}, {"SPOT", "CBORE-CHAIN-1", "CBORE-CHAIN-2"}},
        {"one chain template not active", {"CBORE-CHAIN-1", "SPOT"}, {"SPOT", "CBORE-CHAIN-1", "CBORE-CHAIN-2"}},
        {"only chain templates", {"CBORE-CHAIN-1", "CBORE-CHAIN-2"}, {}},
        {"nothing active", {}, {}},
    };
    const int body = turntest::MakeFixtureBody(CounterboredBushing(), false);
    ASSERT_NE(body, 0);
    for (const Case& c : cases) {
        while (!ActiveNames().empty()) process.DeactivateUserHoleTemplate(ActiveNames()[0].c_str());
        Activate(c.before);
        FitCounterboreChains(&process, body);
        EXPECT_EQ(ActiveNames(), c.after) << c.name;
    }
    // Without a process nothing is touched.
    Activate({"CBORE-CHAIN-1"});
    EXPECT_EQ(FitCounterboreChains(nullptr, body), 0);
    EXPECT_EQ(ActiveNames(), std::vector<std::string>{"CBORE-CHAIN-1"});
    turntest::DeleteBody(body);
}

// A one-hole template cuts the two-hole chain of the counterbore; a template of both holes
// matches it whole and cuts nothing; a template that matches nothing leaves the chain alone.
TEST_F(CounterboreChains, MatchedChainsAreCutToTheirMatch) {
    Add("ONE", {"+", "CYL", "-"}, 1);
    Add("BOTH", {"CYL", "CYL"}, 0);
    Add("THREE", {"CYL", "CYL", "CYL"}, 0);
    struct Case {
        const char* active;
        int cut;
    } cases[] = {{"ONE", 1}, {"BOTH", 0}, {"THREE", 0}};
    for (bool bsurface : {false, true}) {
        const int body = turntest::MakeFixtureBody(CounterboredBushing(), bsurface);
        ASSERT_NE(body, 0);
        const std::size_t faces = mdltest::FacesOf(body).size();
        for (const Case& c : cases) {
            while (!ActiveNames().empty()) process.DeactivateUserHoleTemplate(ActiveNames()[0].c_str());
            Activate({c.active});
            EXPECT_EQ(FitCounterboreChains(&process, body), c.cut) << c.active << (bsurface ? " B-surface" : "");
            EXPECT_EQ(mdltest::FacesOf(body).size(), faces) << "the pass leaves the body as it was";
        }
        turntest::DeleteBody(body);
    }
}
