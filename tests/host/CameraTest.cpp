// The camera's navigation: fit, pan, zoom, zoom window, trackball and standard views, and its
// helpers (half extents, view windows, look-at, angles, unprojection, the view direction and the
// plane helpers), checked through the view window and through where model points land in the
// window.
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

TEST_F(Camera, HalfExtentsBelowAFifthOfTheSizeAreRaisedToIt) {
    // The size is 10: a fifth of it is 2.
    const struct {
        double h, expected;
    } cases[] = {{0, 2}, {1, 2}, {-3, 2}, {2, 2}, {5, 5}, {25, 25}};
    for (const auto& c : cases) {
        camera.SetHalfExtent(c.h);
        double w[6];
        Window(w);
        EXPECT_EQ(w[0], -c.expected) << c.h;
        EXPECT_EQ(w[1], c.expected) << c.h;
        EXPECT_EQ(w[2], -c.expected) << c.h;
        EXPECT_EQ(w[3], c.expected) << c.h;
        EXPECT_EQ(w[4], -40) << c.h; // near and far stay
    }
    // A zoomed window fitted back to the radius; the viewport is handed out unchanged.
    camera.ScaleExtents(3);
    int vp[4] = {-1, -1, -1, -1};
    camera.FitRadiusKeepViewport(vp);
    double w[6];
    Window(w);
    EXPECT_EQ(w[0], -10);
    EXPECT_EQ(w[3], 10);
    EXPECT_EQ(vp[0], 0);
    EXPECT_EQ(vp[1], 0);
    EXPECT_EQ(vp[2], 400);
    EXPECT_EQ(vp[3], 400);
}

TEST_F(Camera, SetViewWindowTakesTheWindowAndPutsTheCentreAtNearMinusFar) {
    const double window[6] = {-5, 5, -4, 4, -30, 30};
    camera.SetViewWindow(window);
    double w[6];
    Window(w);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(w[i], window[i]) << i;
    EXPECT_EQ(camera.Distance(), -60);
    // The centre stays in the middle of the window, 60 in front of the eye.
    const Vector3d c = camera.ProjectPoint({1, 2, 3});
    EXPECT_NEAR(c.x, 200, 1e-9);
    EXPECT_NEAR(c.y, 200, 1e-9);
    const KivuMatrix& m = camera.Orientation();
    EXPECT_NEAR(m[2] * 1 + m[6] * 2 + m[10] * 3 + m[14], -60, 1e-9);
    // Before any fit with a radius nothing is taken.
    CKIVUCamera fresh;
    fresh.SetViewWindow(window);
    fresh.GetViewWindow(w);
    for (double value : w)
        EXPECT_EQ(value, 0);
}

TEST_F(Camera, LookAtPutsTheEyeWhereAskedAndTheCentreInFront) {
    struct Case {
        Vector3d eye, centre, up;
        Vector3d right; // the model direction that goes to the right on the screen
        Vector3d above; // the model direction that goes up on the screen
        double distance; // the z translation of the orientation: where the model origin lies
    } cases[] = {
        {{0, 0, 10}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 1, 0}, -10},
        {{10, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 0, 1}, -10},
        {{1, 2, -7}, {1, 2, 3}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, -7},
        // An up direction that leans towards the eye still gives the screen's up in the view plane.
        {{0, -10, 0}, {0, 0, 0}, {0, 1, 1}, {1, 0, 0}, {0, 0, 1}, -10},
    };
    for (const Case& c : cases) {
        camera.LookAt(c.eye, c.centre, c.up);
        EXPECT_NEAR(camera.Distance(), c.distance, 1e-9);
        EXPECT_EQ(camera.Centre().z, c.centre.z);
        const Vector3d mid = camera.ProjectPoint(c.centre);
        EXPECT_NEAR(mid.x, 200, 1e-9);
        EXPECT_NEAR(mid.y, 200, 1e-9);
        const Vector3d r = camera.ProjectPoint(Add(c.centre, c.right));
        EXPECT_NEAR(r.x, 220, 1e-9) << c.eye.x << " " << c.eye.y << " " << c.eye.z;
        EXPECT_NEAR(r.y, 200, 1e-9);
        const Vector3d u = camera.ProjectPoint(Add(c.centre, c.above));
        EXPECT_NEAR(u.x, 200, 1e-9);
        EXPECT_NEAR(u.y, 180, 1e-9) << c.eye.x << " " << c.eye.y << " " << c.eye.z;
    }
}

TEST_F(Camera, SetAnglesTurnsAboutXThenYAndLeavesTheOrientation) {
    const KivuMatrix before = camera.Orientation();
    struct Case {
        double a, b;
        Vector3d model; // a direction from the centre
        Vector3d eye;   // where it points in eye coordinates
    } cases[] = {
        {0, 0, {1, 0, 0}, {1, 0, 0}},   {0, 90, {1, 0, 0}, {0, 0, -1}}, {90, 0, {0, 1, 0}, {0, 0, 1}},
        {90, 90, {1, 0, 0}, {0, 1, 0}}, {0, 90, {0, 0, 1}, {1, 0, 0}},  {-90, 0, {0, 0, 1}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        const KivuMatrix m = camera.SetAngles(c.a, c.b);
        const Vector3d p = Add({1, 2, 3}, c.model);
        const double x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
        const double y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
        const double z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
        EXPECT_NEAR(x, c.eye.x, 1e-12) << c.a << " " << c.b;
        EXPECT_NEAR(y, c.eye.y, 1e-12) << c.a << " " << c.b;
        EXPECT_NEAR(z, camera.Distance() + c.eye.z, 1e-12) << c.a << " " << c.b;
    }
    EXPECT_EQ(camera.Orientation(), before);
}

TEST_F(Camera, UnprojectPointUndoesProjectPointInBothProjections) {
    const Vector3d points[] = {{1, 2, 3}, {-4, 7, 0.5}, {6, -3, 9}, {1.5, 2.5, -2}};
    for (int projection : {CKIVUCamera::Parallel, CKIVUCamera::Perspective}) {
        camera.SetProjection(projection);
        camera.RotateAbout(25, 1, 1, 0);
        for (const Vector3d& p : points) {
            const Vector3d w = camera.ProjectPoint(p);
            Vector3d back;
            ASSERT_TRUE(camera.UnprojectPoint(w, back));
            EXPECT_NEAR(back.x, p.x, 1e-6) << projection;
            EXPECT_NEAR(back.y, p.y, 1e-6) << projection;
            EXPECT_NEAR(back.z, p.z, 1e-6) << projection;
        }
    }
}

TEST_F(Camera, ViewDirectionPointsIntoTheScreenInEveryStandardView) {
    // Rows X, Y, Z of the standard views: the view looks along −Z.
    const Vector3d into[] = {{0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {0, -1, 0}, {1, 0, 0}, {-1, 0, 0}};
    for (int code = 1; code <= 6; ++code) {
        camera.SetStandardView(code);
        Vector3d d, corner, under;
        camera.ViewDirection(nullptr, d, corner);
        EXPECT_NEAR(d.x, into[code - 1].x, 1e-9) << code;
        EXPECT_NEAR(d.y, into[code - 1].y, 1e-9) << code;
        EXPECT_NEAR(d.z, into[code - 1].z, 1e-9) << code;
        EXPECT_NEAR(std::sqrt(Dot(d, d)), 1, 1e-12);
        // Without a window point the point lies under the lower left corner; with one, under it.
        const Vector3d lowerLeft = camera.ProjectPoint(corner);
        EXPECT_NEAR(lowerLeft.x, 0, 1e-6) << code;
        EXPECT_NEAR(lowerLeft.y, 400, 1e-6) << code;
        const Vector3d at{120, 80, 0};
        camera.ViewDirection(&at, d, under);
        const Vector3d back = camera.ProjectPoint(under);
        EXPECT_NEAR(back.x, 120, 1e-6) << code;
        EXPECT_NEAR(back.y, 80, 1e-6) << code;
        EXPECT_NEAR(back.z, 0, 1e-9) << code;
    }
}

TEST(CameraPlanes, ProjectMeasureAndIntersect) {
    const Vector3d p{1, 1, 2}, n{0, 0, 1};
    struct Case {
        Vector3d q, onPlane;
        double distance;
    } cases[] = {{{3, 4, 7}, {3, 4, 2}, 5}, {{0, 0, -1}, {0, 0, 2}, -3}, {{5, 5, 2}, {5, 5, 2}, 0}};
    for (const Case& c : cases) {
        const Vector3d on = ProjectOntoPlane(p, n, c.q);
        EXPECT_EQ(on.x, c.onPlane.x);
        EXPECT_EQ(on.y, c.onPlane.y);
        EXPECT_EQ(on.z, c.onPlane.z);
        EXPECT_EQ(SignedDistanceToPlane(p, n, c.q), c.distance);
    }
    // The distance is in units of the normal's length.
    EXPECT_EQ(SignedDistanceToPlane(p, {0, 0, 2}, {0, 0, 5}), 6);
    struct Line {
        Vector3d direction, point, expected;
    } lines[] = {
        {{0, 0, 4}, {3, 3, -1}, {3, 3, 2}},      // along the normal, any length
        {{1, 0, 1}, {0, 0, 0}, {2, 0, 2}},       // slanted
        {{1, 0, 0}, {0, 0, 0}, {0, 0, 0}},       // parallel: the line's own point
        {{0, 0, -1}, {3, 3, 5}, {3, 3, 5}},      // against the normal: the line's own point
        {{0, 0, 0}, {7, 7, 7}, {7, 7, 7}},       // no direction: the line's own point
    };
    for (const Line& l : lines) {
        Vector3d r{-99, -99, -99};
        IntersectLinePlane(p, n, l.direction, l.point, r);
        EXPECT_NEAR(r.x, l.expected.x, 1e-12);
        EXPECT_NEAR(r.y, l.expected.y, 1e-12);
        EXPECT_NEAR(r.z, l.expected.z, 1e-12);
    }
    const Vector3d a{1, 2, 3};
    const Vector3d b = Copy(a);
    EXPECT_EQ(b.x + b.y + b.z, 6);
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
