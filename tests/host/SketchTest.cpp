// Sketch shapes, sketches and the point-list reader, without a window.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "host/CKIVUSketchMan.h"
#include "host/kvuScene.h"
#include "host/kvuSketch.h"

// Three tests check the reader and the shapes by plain values. The first feeds text to the
// point-list reader, the second passes coordinate arrays through shapes and reads them back, and
// the third makes shapes through sketches. Shapes and sketches are built on a scene declared
// before them, so it outlives them.
TEST(Sketch, PointListLinesGivePointsOrAreSkipped) {
    struct Case {
        const char* line;
        std::vector<double> point; // empty: skipped
    } cases[] = {
        {"P1,1.5,2,3", {1.5, 2, 3}},
        {"Point_ID[1] : 0.000000  :  0.000000  :  4.500000", {0, 0, 4.5}},
        {"1 2 3", {}},
        {"# P2 1 2 3", {}},
        {"", {}},
        {"P3 word 2 3", {0, 2, 3}},
        {"\tP4\t7\t8\t9\textra", {7, 8, 9}},
        {"P5 1 2 3\r", {1, 2, 3}},
    };
    for (const Case& c : cases) {
        // Each line is read as a text of its own. A coordinate that is no number counts as 0 and
        // the point stays: "P3 word 2 3" gives (0, 2, 3).
        const std::vector<Vector3d> points = KivuReadPointList(c.line);
        if (c.point.empty()) {
            EXPECT_TRUE(points.empty()) << c.line;
            continue;
        }
        // Stops the test here on a wrong count, since points[0] below needs an element.
        ASSERT_EQ(points.size(), 1u) << c.line;
        EXPECT_DOUBLE_EQ(points[0].x, c.point[0]) << c.line;
        EXPECT_DOUBLE_EQ(points[0].y, c.point[1]) << c.line;
        EXPECT_DOUBLE_EQ(points[0].z, c.point[2]) << c.line;
    }
    // A line longer than 1023 characters ends the reading.
    const std::string text = "A 1 1 1\n" + std::string(1024, 'x') + "\nB 2 2 2\n";
    // Only A is counted: the 1024 characters exceed the limit, so B after them is not reached.
    EXPECT_EQ(KivuReadPointList(text).size(), 1u);
}

TEST(Sketch, ShapesGiveOutPointsOnlyOnceDefined) {
    kvuScene scene;
    const kvuMaterial& m = kvuScene::DefaultMaterial();
    kvuLine line(&scene, 0, m);
    double out[9] = {0};
    EXPECT_EQ(line.GetPoints(out), 0);
    const double ends[6] = {0, 0, 0, 1, 2, 3};
    line.SetPoints(ends);
    ASSERT_EQ(line.GetPoints(out), 1);
    // Points come out as x, y, z in turn, so index 5 is the second end's z.
    EXPECT_EQ(out[5], 3.0);
    EXPECT_TRUE(line.IsKindOf(101) && line.IsKindOf(5) && line.IsKindOf(1));
    EXPECT_EQ(line.GetType(), 5);

    kvuBox box(&scene, nullptr, 0, m);
    const double extent[6] = {0, 0, 0, 2, 3, 4};
    box.SetPoints(extent);
    // Corners 0 to 3 lie at the lower z and 4 to 7 at the upper.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(box.m_corners[i].z, 0.0);
        EXPECT_EQ(box.m_corners[4 + i].z, 4.0);
    }
    ASSERT_EQ(box.GetPoints(out), 1);
    EXPECT_EQ(std::vector<double>(out, out + 6), std::vector<double>(extent, extent + 6));
    // Growing moves each corner one unit away from the centre (1, 1.5, 2).
    box.Grow(1.0);
    const Vector3d centre{1, 1.5, 2};
    // Half the extents are 1, 1.5 and 2, so a corner starts about 2.693 from the centre and ends
    // at 3.693.
    const double before = std::sqrt(1 + 1.5 * 1.5 + 2 * 2);
    for (const Vector3d& c : box.m_corners) {
        const Vector3d d = Subtract(c, centre);
        EXPECT_NEAR(std::sqrt(Dot(d, d)), before + 1.0, 1e-12);
    }
    kvuRectangle rectangle(&scene, 0, m);
    EXPECT_EQ(rectangle.GetPoints(out), 0);
    EXPECT_EQ(rectangle.SetPoints(extent), 0);
}

TEST(Sketch, ThreeDimensionalSketchesMakeLinesCirclesAndBoxesOnly) {
    kvuScene scene;
    const std::size_t names = scene.PickNameCount();
    {
        // The inner block destroys both sketches before the names are counted again.
        kvu3DSketch sketch(&scene, 0, kvuScene::DefaultMaterial());
        const double values[9] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
        struct Case {
            int shape;
            bool made;
        } cases[] = {{101, true}, {103, true}, {110, true}, {102, false}, {0, false}};
        int members = 0;
        for (const Case& c : cases) {
            IKIVUEnt* made = sketch.CreateSketchEntity(c.shape, values);
            EXPECT_EQ(made != nullptr, c.made) << c.shape;
            if (made) {
                ++members;
                EXPECT_TRUE(made->IsKindOf(c.shape));
                EXPECT_EQ(sketch.FindMember(0), sketch.GetMemberAt(0));
            }
            // A refused shape must add no member: the count runs 1, 2, 3, 3, 3.
            EXPECT_EQ(static_cast<int>(sketch.m_members.size()), members);
        }
        EXPECT_EQ(sketch.IsEmpty(), 0);
        kvu2DSketch flat(&scene, 0, kvuSketchFrame(), kvuScene::DefaultMaterial());
        // The same shape number and values that the 3D sketch accepted give nothing here.
        EXPECT_EQ(flat.CreateSketchEntity(101, values), nullptr);
        EXPECT_EQ(flat.IsEmpty(), 1);
    }
    // The sketch deleted its shapes: their pick names went back to the scene.
    EXPECT_EQ(scene.PickNameCount(), names);
}
