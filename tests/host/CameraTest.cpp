// The camera's navigation: fit, pan, zoom, zoom window, trackball and standard views, checked
// through the view window and through where model points land in the window.
#include <gtest/gtest.h>

#include <cmath>

#include "host/CKIVUCamera.h"

namespace {

class Camera : public ::testing::Test {
protected:
    void SetUp() override {
        camera.SetSize(10);
        const int vp[4] = {0, 0, 400, 400};
        camera.Fit({1, 2, 3}, 10, vp, CKIVUCamera::Parallel);
        camera.ApplyProjection(400, 400);
    }
    void Window(double out[6]) const { camera.GetViewWindow(out); }
    CKIVUCamera camera;
};

TEST_F(Camera, FitCentresTheSceneAndKeepsTheWindowForTheSameRadius) {
    const Vector3d c = camera.ProjectPoint({1, 2, 3});
    EXPECT_NEAR(c.x, 200, 1e-9);
    EXPECT_NEAR(c.y, 200, 1e-9);
    double w[6];
    Window(w);
    EXPECT_EQ(w[0], -10);
    EXPECT_EQ(w[1], 10);
    EXPECT_EQ(w[4], -40);
    EXPECT_EQ(w[5], 40);
    EXPECT_EQ(camera.Distance(), -20);
    const int vp[4] = {0, 0, 400, 400};
    camera.Fit({5, 5, 5}, 10, vp, CKIVUCamera::Parallel);
    double after[6];
    Window(after);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(after[i], w[i]);
    const Vector3d moved = camera.ProjectPoint({5, 5, 5});
    EXPECT_NEAR(moved.x, 200, 1e-9);
    EXPECT_NEAR(moved.y, 200, 1e-9);
}

TEST_F(Camera, PanAndZoomMoveTheWindowByTheSize) {
    camera.Pan(110, 100, 100, 100);
    double w[6];
    Window(w);
    EXPECT_NEAR(w[0], -10 - 10 * 10 * 0.003, 1e-12);
    EXPECT_NEAR(w[1], 10 - 0.3, 1e-12);
    camera.Pan(100, 90, 100, 100); // up: the window moves down
    Window(w);
    EXPECT_NEAR(w[2], -10 - 0.3, 1e-12);

    camera.Zoom(0, 10, 0, 0); // down: zoom out
    Window(w);
    EXPECT_NEAR(w[1] - w[0], 20 + 2 * 0.3, 1e-12);
    // However far up the mouse goes, the window never turns inside out.
    camera.Zoom(0, -100000, 0, 0);
    double z[6];
    Window(z);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(z[i], w[i]);
}

TEST_F(Camera, ZoomWindowMakesASquareAtTheTopLeftCorner) {
    camera.ZoomWindow(100, 100, 200, 150);
    double w[6];
    Window(w);
    // 20 units over 400 pixels: 0.05 a pixel; the longer side is 100 pixels.
    EXPECT_NEAR(w[0], -5, 1e-12);
    EXPECT_NEAR(w[3], 5, 1e-12);
    EXPECT_NEAR(w[1] - w[0], 5, 1e-12);
    EXPECT_NEAR(w[3] - w[2], 5, 1e-12);
    // A click without a rectangle changes nothing.
    camera.ZoomWindow(10, 10, 10, 10);
    double same[6];
    Window(same);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(same[i], w[i]);
}

TEST_F(Camera, TrackballTurnsAboutTheCentre) {
    camera.SetStandardView(1);
    const Vector3d before = camera.ProjectPoint({11, 2, 3});
    EXPECT_NEAR(before.x, 400, 1e-6); // 10 units right of the centre: the window's edge
    camera.Trackball(225, 100, 0, 100, 0.4); // 90 degrees about the vertical axis
    const Vector3d centre = camera.ProjectPoint({1, 2, 3});
    EXPECT_NEAR(centre.x, 200, 1e-6);
    EXPECT_NEAR(centre.y, 200, 1e-6);
    const Vector3d after = camera.ProjectPoint({11, 2, 3});
    EXPECT_NEAR(after.x, 200, 1e-6); // now pointing at or away from the eye
    EXPECT_NEAR(after.y, 200, 1e-6);
}

TEST_F(Camera, StandardViewsLookAlongTheirAxes) {
    // Where the point one unit along +x, +y and +z of the centre lands (window x, y from the top).
    struct Case {
        int code;
        Vector3d model;
        double x, y;
    } cases[] = {
        {1, {2, 2, 3}, 220, 200},  // front: x to the right
        {1, {1, 3, 3}, 200, 180},  // front: y up
        {2, {1, 3, 3}, 200, 220},  // back as its rotation says: y down
        {3, {1, 2, 4}, 200, 180},  // top: z up the screen
        {5, {1, 2, 4}, 220, 200},  // right: +z to the right
        {6, {2, 2, 3}, 200, 200},  // left: x towards the eye
    };
    for (const Case& c : cases) {
        ASSERT_EQ(camera.SetStandardView(c.code), 1);
        const Vector3d p = camera.ProjectPoint(c.model);
        EXPECT_NEAR(p.x, c.x, 1e-6) << c.code;
        EXPECT_NEAR(p.y, c.y, 1e-6) << c.code;
    }
    EXPECT_EQ(camera.SetStandardView(7), 0);
    double m[9];
    camera.SetStandardView(1);
    camera.GetOrientation(m);
    EXPECT_EQ(m[0], 1);
    EXPECT_EQ(m[4], 1);
    EXPECT_EQ(m[8], 1);
}

TEST(CameraPixelSize, ShrinksWithWideWindows) {
    CKIVUCamera camera;
    struct Case {
        int w, h;
        float expected;
    } cases[] = {{400, 400, 1.0f}, {799, 400, 1.0f}, {800, 400, 0.5f}, {1200, 400, 1.0f / 3}};
    for (const Case& c : cases) {
        const int vp[4] = {0, 0, c.w, c.h};
        camera.Fit({0, 0, 0}, 10, vp, CKIVUCamera::Parallel);
        EXPECT_FLOAT_EQ(camera.GetPixelSize(), c.expected) << c.w;
    }
}

} // namespace
