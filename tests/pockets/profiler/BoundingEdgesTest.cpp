// The edges of a region boundary that bound a profile sheet, on a sample part with tolerant edges
// (edges without a curve of their own, whose geometry lies in their fins).
#include <gtest/gtest.h>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "pockets/profiler/ProfilerSupport.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

namespace profilertest {
namespace {

// The edges of every boundary of the face's region: all of them when each has a curve; none for a
// boundary through a tolerant edge, whose curve cannot be copied into a sheet's outline. Asking
// reports no failure.
TEST(BoundingEdgesTest, ABoundaryThroughATolerantEdgeBoundsNoSheet) {
    mdltest::StartKernel();
    const int body = mdltest::ReceiveBody("xt/rci_std.x_t");
    ASSERT_NE(body, 0);
    const std::vector<int> edges = mdltest::EdgesOf(body);
    const int tolerant = mdltest::FirstOf(edges, [](int e) { return mdltest::EdgeCurveClass(e) == 0; });
    ASSERT_NE(tolerant, 0);
    const int plain = mdltest::FirstOf(edges, [&](int e) {
        // An edge with a curve on a face all of whose edges have one.
        if (mdltest::EdgeCurveClass(e) == 0)
            return false;
        const int face = QVCoEdge(mdltest::FinsOf(e).at(0)).GetFace().GetTag();
        for (int other : edges)
            if (mdltest::EdgeCurveClass(other) == 0)
                for (int fin : mdltest::FinsOf(other))
                    if (QVCoEdge(fin).GetFace().GetTag() == face)
                        return false;
        return true;
    });
    ASSERT_NE(plain, 0);
    struct Case {
        const char* name;
        int edge;
        bool bounds;
    };
    const Case cases[] = {{"face with a tolerant edge", tolerant, false}, {"face of curved edges", plain, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AQVList<int> faces;
        faces.Add(QVCoEdge(mdltest::FinsOf(c.edge).at(0)).GetFace().GetTag());
        const mdltest::FailureRecorder recorder;
        QVRegion region(faces, 1);
        AQVList<QVBoundary*>& boundaries = region.GetBoundaryList();
        ASSERT_GE(boundaries.GetCount(), 1);
        bool met = false;
        for (int b = 0; b < boundaries.GetCount(); ++b) {
            ASSERT_NE(boundaries[b], nullptr);
            AQVList<int> fins;
            GetFinEdgeTags(*boundaries[b], fins);
            AQVList<int> bounding;
            bounding.Add(-1); // what the list held stays
            const int count = mcprofiler::GetBoundingEdgeTags(*boundaries[b], bounding);
            EXPECT_EQ(count, bounding.GetCount());
            const bool through = fins.Find(c.edge) != 0;
            met = met || through;
            if (!through)
                continue;
            EXPECT_EQ(bounding.GetCount(), c.bounds ? fins.GetCount() + 1 : 1);
            EXPECT_EQ(bounding[0], -1);
        }
        EXPECT_TRUE(met);
        EXPECT_TRUE(recorder.Texts().empty()) << recorder.LastMessage();
    }
}

} // namespace
} // namespace profilertest
