// The growth of picked faces for local recognition on fixture parts (analytic and B-surface
// copies): repeated growth from a pocket's floor gathers the pocket's faces once each and stops at
// the top the pocket opens in; one step from the top crosses the pocket's rim (an inner loop whose
// edges are all convex) unless the face check asks for a picked face among the faces across.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "SolidFixtures.h"
#include "ffeature/control/AqvControls.h"
#include "kerdepen/SOLID/LocalFaceSetGrowth.h"

namespace solidtest {
namespace {

// The pocket (10..25 x 8..20, from z = 12 up through the top z = 20) of the 40 x 30 x 20 block.
int TopFace(int body) {
    for (int f : FaceSet(body)) {
        const QVBox b = QVFace(f).GetBox();
        if (b.low()[2] > 20 - 1e-6 && b.high()[2] < 20 + 1e-6) return f;
    }
    return 0;
}

int Floor(const FeaturePart& part) {
    for (int f : part.feature) {
        const QVBox b = QVFace(f).GetBox();
        if (b.high()[2] < 12 + 1e-6) return f;
    }
    return 0;
}

TEST(LocalFaceSetGrowth, RepeatedGrowthGathersThePocketOnce) {
    for (bool bsurface : {false, true}) {
        SCOPED_TRACE(bsurface);
        const FeaturePart part = MakeFeaturePart(Feature::BlindPocket, bsurface);
        ASSERT_EQ(part.feature.size(), 5u);
        const int floor = Floor(part);
        ASSERT_NE(floor, 0);
        std::vector<int> out;
        GrowLocalFaceSet({floor}, out, 2);
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.front(), floor);
        EXPECT_EQ(std::set<int>(out.begin(), out.end()).size(), out.size());
        EXPECT_EQ(std::set<int>(out.begin(), out.end()), std::set<int>(part.feature.begin(), part.feature.end()));
        // Growing again from what was found adds nothing new.
        std::vector<int> again;
        GrowLocalFaceSet(out, again, 2);
        EXPECT_EQ(std::set<int>(again.begin(), again.end()), std::set<int>(out.begin(), out.end()));
        QVBody(part.body).DeleteBody();
        QVBody(part.base).DeleteBody();
    }
}

TEST(LocalFaceSetGrowth, OneStepCrossesTheRimUnlessThePickedFacesAreChecked) {
    int before = 0;
    aqv_get_control_state(AQV_CTRL_LocalFeatureFaceCheck, before);
    for (bool bsurface : {false, true}) {
        SCOPED_TRACE(bsurface);
        const FeaturePart part = MakeFeaturePart(Feature::BlindPocket, bsurface);
        const int top = TopFace(part.body);
        ASSERT_NE(top, 0);
        std::vector<int> walls;
        for (int f : part.feature)
            if (f != Floor(part)) walls.push_back(f);
        ASSERT_EQ(walls.size(), 4u);
        struct Case {
            int check;
            std::vector<int> seeds;
            bool wallsIn;
        };
        for (const Case& c : {Case{0, {top}, true}, Case{1, {top}, false}, Case{1, {top, walls.front()}, true}}) {
            SCOPED_TRACE(c.check);
            aqv_set_control_state(AQV_CTRL_LocalFeatureFaceCheck, c.check);
            std::vector<int> out;
            GrowLocalFaceSet(c.seeds, out, 1);
            ASSERT_FALSE(out.empty());
            EXPECT_EQ(out.front(), top);  // the seeds come first
            EXPECT_EQ(std::set<int>(out.begin(), out.end()).size(), out.size());
            for (int w : walls) EXPECT_EQ(std::find(out.begin(), out.end(), w) != out.end(), c.wallsIn);
        }
        QVBody(part.body).DeleteBody();
        QVBody(part.base).DeleteBody();
    }
    aqv_set_control_state(AQV_CTRL_LocalFeatureFaceCheck, before);
}

TEST(LocalFaceSetGrowth, OtherModesAddNothing) {
    const FeaturePart part = MakeFeaturePart(Feature::BlindPocket, false);
    for (int mode : {0, 3, -1}) {
        std::vector<int> out{7};
        GrowLocalFaceSet(part.feature, out, mode);
        EXPECT_EQ(out, std::vector<int>{7});
    }
    QVBody(part.body).DeleteBody();
    QVBody(part.base).DeleteBody();
}

}  // namespace
}  // namespace solidtest
