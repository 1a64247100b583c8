// Views taller than wide, or without any width or height, at both projections: the pixel size and
// the projection stay finite.
#include <gtest/gtest.h>

#include <cmath>

#include "host/CKIVUCamera.h"

namespace {

TEST(TallView, PixelSizeAndProjectionStayFinite) {
    struct Case {
        int w, h;
    } cases[] = {{400, 800}, {1, 1000}, {399, 400}, {400, 0}, {0, 400}, {0, 0}};
    for (int projection : {CKIVUCamera::Parallel, CKIVUCamera::Perspective}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " projection " << projection);
            CKIVUCamera camera;
            camera.SetSize(10);
            const int vp[4] = {0, 0, c.w, c.h};
            camera.Fit({0, 0, 0}, 10, vp, projection);
            EXPECT_FLOAT_EQ(camera.GetPixelSize(), 1.0f);
            camera.ApplyProjection(c.w, c.h);
            for (double v : camera.ProjectionMatrix())
                EXPECT_TRUE(std::isfinite(v));
        }
    }
}

} // namespace
