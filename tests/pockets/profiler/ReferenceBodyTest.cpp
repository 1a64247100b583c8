// The cluster's bottom sheet (by plane, by section) and the sectioning of a reference body, on the
// blind-pocket blocks, each also as a B-surface copy.
#include <memory>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "MIL/para/MDL/QVFace.h"
#include "ProfilerFixtures.h"
#include "pockets/model/QVMcPocketCluster.h"
#include "pockets/pipeline/McPocketSheetModel.h"
#include "pockets/profiler/McPocketProfiler.h"

namespace profilertest {
namespace {

QVMcPocketFeature* PocketAt(const QVPosition& p) {
    auto* pocket = new QVMcPocketFeature;
    pocket->SetKind(1);
    pocket->SetAxis(QVVector(0, 0, -1));
    pocket->SetReferencePoint(QVVector(p.x(), p.y(), p.z()));
    return pocket;
}

// The cluster info of one cluster of the given pockets (axis -z); owns the cluster and pockets.
struct ClusterFixture {
    explicit ClusterFixture(std::initializer_list<QVMcPocketFeature*> pockets) : cluster(QVVector(0, 0, -1)) {
        for (QVMcPocketFeature* p : pockets)
            cluster.GetPockets().Add(p);
        info.m_cluster = &cluster;
        info.m_sheetModel = new McPocketSheetModel;
    }
    ~ClusterFixture() {
        for (int i = 0; i < cluster.GetPockets().GetCount(); ++i)
            delete cluster.GetPockets()[i];
        cluster.GetPockets().RemoveAll();
    }
    QVMcPocketCluster cluster;
    McPocketClusterInfo info;
};

TEST(BottomSheetTest, PlaneLiesBeyondTheLastPocketAndCoversTheGrownBodyBox) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = blindtest::MakePart(Shape::Stepped, nurbs);
        ASSERT_NE(part.body, 0);
        ClusterFixture fixture({PocketAt(QVPosition(6, 6, 5)), PocketAt(QVPosition(10, 10, 2))});
        McPocketProfiler profiler{McPocketRecognitionSettings()};
        profiler.SetBody(QVBody(part.body));
        profiler.MakeBottomSheetByPlane(&fixture.info);
        const QVBody& sheet = fixture.info.m_sheetModel->GetBody();
        ASSERT_FALSE(sheet.IsNull());
        EXPECT_EQ(sheet.GetNumFaces(), 1);
        // The last pocket lies at z = 2; the body spans 10 along the axis; the plane lies 11 away
        // along the reversed axis (+z), cut to the body box grown by 50 on every side.
        const QVBox box = sheet.GetBox();
        EXPECT_NEAR(box.z_range().low(), 13.0, 1e-6);
        EXPECT_NEAR(box.z_range().high(), 13.0, 1e-6);
        EXPECT_NEAR(box.x_range().low(), -50.0, 1e-6);
        EXPECT_NEAR(box.x_range().high(), 70.0, 1e-6);
        EXPECT_NEAR(box.y_range().low(), -50.0, 1e-6);
        EXPECT_NEAR(box.y_range().high(), 70.0, 1e-6);
    }
    // A cluster without pockets gets no sheet.
    ClusterFixture empty({});
    McPocketProfiler profiler{McPocketRecognitionSettings()};
    profiler.MakeBottomSheetByPlane(&empty.info);
    EXPECT_TRUE(empty.info.m_sheetModel->GetBody().IsNull());
}

class ReferenceBodyTest : public ::testing::Test {
protected:
    void SetUp() override {
        block = blindtest::MakeBlock();
        ASSERT_NE(block.body, 0);
        settings.SetReferenceBodyTag(block.body);
    }
    Part block;
    McPocketRecognitionSettings settings;
};

// The section at a pocket keeps the part below the pocket position as the new reference body and
// hands out its section face as a sheet. The body the caller named is never deleted, in
// reference-body mode or outside it; the intermediate lower parts the profiler made go.
TEST_F(ReferenceBodyTest, SectionKeepsLowerPartAndDeletesOnlyIntermediateBodies) {
    struct Case {
        const char* name;
        int mode;
        bool runBody;
    };
    const Case cases[] = {{"ordinary run", 0, false}, {"reference-body mode", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Part given = blindtest::MakeBlock();
        ASSERT_NE(given.body, 0);
        McPocketRecognitionSettings s;
        s.SetReferenceBodyMode(c.mode);
        s.SetReferenceBodyTag(given.body);
        McPocketProfiler profiler(s);
        if (c.runBody)
            profiler.SetReferenceBody(QVBody(given.body));
        std::unique_ptr<QVMcPocketFeature> high(PocketAt(QVPosition(10, 10, 6)));
        std::unique_ptr<QVMcPocketFeature> low(PocketAt(QVPosition(10, 10, 3)));

        QVBody sheet;
        ASSERT_EQ(profiler.SectionReferenceBody(high.get(), sheet), 1);
        ASSERT_FALSE(sheet.IsNull());
        EXPECT_NEAR(sheet.GetBox().z_range().low(), 6.0, 1e-6);
        EXPECT_NEAR(sheet.GetBox().z_range().high(), 6.0, 1e-6);
        EXPECT_TRUE(MDLIsEntity(given.body)) << "the caller's reference body was deleted";
        // The part above the section, from z = 6 to the top at z = 10, gives the pocket its depth.
        EXPECT_NEAR(high->GetDepth(), 4.0, 1e-6);
        const int first = profiler.GetSettings().GetReferenceBodyTag();
        ASSERT_NE(first, given.body);
        EXPECT_NEAR(QVBody(first).GetBox().z_range().high(), 6.0, 1e-6);
        EXPECT_NEAR(QVBody(first).GetBox().z_range().low(), 0.0, 1e-6);

        ASSERT_EQ(profiler.CutReferenceBody(low.get()), 1);
        const int second = profiler.GetSettings().GetReferenceBodyTag();
        EXPECT_NEAR(QVBody(second).GetBox().z_range().high(), 3.0, 1e-6);
        EXPECT_TRUE(MDLIsEntity(given.body));
        // The intermediate lower part is the profiler's own and goes.
        EXPECT_FALSE(MDLIsEntity(first));
        sheet.DeleteBody();
    }
}

TEST_F(ReferenceBodyTest, NoReferenceBodyOrNoPocketMakesNoSection) {
    McPocketRecognitionSettings none;
    McPocketProfiler profiler(none);
    std::unique_ptr<QVMcPocketFeature> pocket(PocketAt(QVPosition(10, 10, 5)));
    QVBody sheet;
    EXPECT_EQ(profiler.SectionReferenceBody(pocket.get(), sheet), 0);
    EXPECT_EQ(profiler.CutReferenceBody(pocket.get()), 0);
    EXPECT_TRUE(sheet.IsNull());
    McPocketProfiler withBody(settings);
    EXPECT_EQ(withBody.SectionReferenceBody(nullptr, sheet), 0);
    EXPECT_TRUE(sheet.IsNull());
    EXPECT_EQ(withBody.GetSettings().GetReferenceBodyTag(), block.body);
}

// In reference-body mode the bottom sheet is the section face at the last pocket, moved 1.1 body
// extents along the reversed axis.
TEST_F(ReferenceBodyTest, BottomSheetBySectionIsTheMovedSectionFace) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic");
        const Part part = blindtest::MakePart(Shape::Sharp, nurbs);
        ASSERT_NE(part.body, 0);
        McPocketRecognitionSettings s = settings;
        s.SetReferenceBodyMode(1);
        s.SetReferenceBodyTag(QVBody(block.body).Copy().GetTag());
        McPocketProfiler profiler(s);
        profiler.SetBody(QVBody(part.body));
        ClusterFixture fixture({PocketAt(QVPosition(10, 10, 5))});
        profiler.MakeBottomSheetBySection(&fixture.info);
        const QVBody& sheet = fixture.info.m_sheetModel->GetBody();
        ASSERT_FALSE(sheet.IsNull());
        EXPECT_NEAR(sheet.GetBox().z_range().low(), 16.0, 1e-6);
        EXPECT_NEAR(sheet.GetBox().x_range().low(), 0.0, 1e-6);
        EXPECT_NEAR(sheet.GetBox().x_range().high(), 20.0, 1e-6);
    }
}

} // namespace
} // namespace profilertest
