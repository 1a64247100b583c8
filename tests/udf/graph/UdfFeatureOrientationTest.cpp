// The local frame of a recognised feature from its orientation clues, on the blind pocket block and
// the drilled block made with OCCT (also as B-surface copies) and on edge points given directly: the
// four kinds, the clue and face faults that give no frame, and the frame applied to a feature.
#include <gtest/gtest.h>

#include <cmath>

#include "MIL/para/MDL/QVFace.h"
#include "MilFixtures.h"
#include "PipelineParts.h"
#include "udf/graph/UdfFaceValues.h"
#include "udf/graph/UdfFeatureOrientation.h"

namespace {

struct Clues : UdfOrientClues {
    int kind = 0;
    int types[3] = {0, 0, 0};
    int faces[3] = {0, 0, 0};
    QVPosition points[3];
    int GetKind() const override { return kind; }
    int GetClueType(int i) const override { return i >= 1 && i <= 3 ? types[i - 1] : 0; }
    int MatchedClueFace(int i, QVFace& face) const override {
        face = QVFace(faces[i - 1]);
        return faces[i - 1] != 0;
    }
    int ClueEdgePoint(int i, QVPosition& p) const override {
        p = points[i - 1];
        return types[i - 1] == 2;
    }
};

struct Feature : UdfFrameTarget {
    QVTransf transform;
    QVUnitVector axes[3];
    int applied = 0;
    void SetTransform(const QVTransf& t) override {
        transform = t;
        ++applied;
    }
    void StoreAxes(const QVUnitVector& x, const QVUnitVector& y, const QVUnitVector& z) override {
        axes[0] = x;
        axes[1] = y;
        axes[2] = z;
    }
};

bool Same(const QVVector& a, const QVVector& b) {
    return std::fabs(a.x() - b.x()) < 1e-9 && std::fabs(a.y() - b.y()) < 1e-9 && std::fabs(a.z() - b.z()) < 1e-9;
}

class UdfFeatureOrientationOnPocket : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        part = pipelinetest::MakeBlindPocketBlock(GetParam());
        ASSERT_NE(part.body, 0);
        floor = part.pockets[0].floor;
        for (const int w : part.pockets[0].walls) {
            const QVBox box = QVFace(w).GetBox();
            if (std::fabs(box.low().x() - 5) < 1e-6 && std::fabs(box.high().x() - 5) < 1e-6)
                wallX = w;
        }
        ASSERT_NE(wallX, 0);
    }
    pipelinetest::BlindPocketPart part;
    int floor = 0, wallX = 0;
};

TEST_P(UdfFeatureOrientationOnPocket, FacesGiveTheFrame) {
    // Kind 4, two planes: z the floor's normal, x across the wall's normal (+x into the pocket).
    Clues c;
    c.kind = 4;
    c.types[0] = c.types[1] = 1;
    c.faces[0] = floor;
    c.faces[1] = wallX;
    UdfFeatureFrame frame;
    ASSERT_EQ(BuildFeatureFrame(c, frame), 1);
    EXPECT_TRUE(Same(frame.z_axis, QVVector(0, 0, 1)));
    EXPECT_TRUE(Same(frame.x_axis, QVVector(0, 1, 0)));
    EXPECT_TRUE(Same(frame.y_axis, QVVector(-1, 0, 0)));
    EXPECT_NEAR(frame.origin.z(), 5, 1e-6);
    EXPECT_TRUE(frame.origin.x() > 5 && frame.origin.x() < 15 && frame.origin.y() > 5 && frame.origin.y() < 15);

    // Kind 2, the floor and an edge point: a right-handed frame with x across the point's direction.
    c.kind = 2;
    c.types[1] = 2;
    c.points[1] = QVPosition(15, 10, 5);
    ASSERT_EQ(BuildFeatureFrame(c, frame), 1);
    EXPECT_TRUE(Same(frame.z_axis, QVVector(0, 0, 1)));
    const QVVector toPoint = c.points[1] - frame.origin;
    EXPECT_NEAR(frame.x_axis.x() * toPoint.x() + frame.x_axis.y() * toPoint.y() + frame.x_axis.z() * toPoint.z(), 0,
                1e-9);
    EXPECT_TRUE(Same(frame.x_axis * frame.y_axis, frame.z_axis));

    // Kind 3: as kind 1 with the origin on the face.
    c.kind = 3;
    c.types[0] = 2;
    c.points[0] = QVPosition(5, 10, 10);
    c.types[2] = 1;
    c.faces[2] = floor;
    c.points[1] = QVPosition(15, 10, 10);
    ASSERT_EQ(BuildFeatureFrame(c, frame), 1);
    EXPECT_NEAR(frame.origin.z(), 5, 1e-6);
    // y towards the first edge point, z normal to both directions out of the origin.
    const QVVector d2 = c.points[0] - frame.origin, d3 = c.points[1] - frame.origin;
    auto dot = [](const QVVector& a, const QVVector& b) { return a.x() * b.x() + a.y() * b.y() + a.z() * b.z(); };
    EXPECT_NEAR(dot(frame.y_axis, d2), std::sqrt(dot(d2, d2)), 1e-9);
    EXPECT_NEAR(dot(frame.z_axis, d2), 0, 1e-9);
    EXPECT_NEAR(dot(frame.z_axis, d3), 0, 1e-9);
    EXPECT_TRUE(Same(frame.x_axis, frame.y_axis * frame.z_axis));

    // A frame applied: the transform takes local points into the frame.
    Feature feature;
    c.kind = 4;
    c.types[0] = c.types[1] = 1;
    c.faces[0] = floor;
    c.faces[1] = wallX;
    ASSERT_EQ(OrientFeatureByClues(&c, &feature), 1);
    ASSERT_EQ(BuildFeatureFrame(c, frame), 1);
    QVPosition local(1, 0, 0);
    local *= feature.transform;
    EXPECT_TRUE(Same(local - frame.origin, frame.x_axis));
    EXPECT_TRUE(Same(feature.axes[2], QVVector(0, 0, 1)));
}

TEST_P(UdfFeatureOrientationOnPocket, NoFrameWithoutFittingClues) {
    const int drilled = pipelinetest::MakeDrilledPocketBlock(GetParam());
    ASSERT_NE(drilled, 0);
    int cylinder = 0;
    for (const int f : miltest::FacesOf(drilled))
        if (ComputeFaceSurfaceType(QVFace(f)) == 2)
            cylinder = f;
    ASSERT_NE(cylinder, 0);
    struct Case {
        int kind;
        int types[3];
        int faces[3];
    };
    const Case cases[] = {
        {0, {1, 1, 0}, {floor, wallX, 0}},         // kind 0 orients nothing
        {2, {1, 2, 0}, {cylinder, 0, 0}},          // kind 2 needs a planar face
        {4, {1, 1, 0}, {cylinder, cylinder, 0}},   // kind 4 with no planar face
        {4, {1, 2, 0}, {floor, 0, 0}},             // kind 4 with an edge clue
        {4, {1, 1, 0}, {floor, 0, 0}},             // a face not found
        {1, {2, 2, 0}, {0, 0, 0}},                 // kind 1 with two clues
        {5, {2, 2, 2}, {0, 0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        Clues c;
        c.kind = k.kind;
        for (int i = 0; i < 3; ++i) {
            c.types[i] = k.types[i];
            c.faces[i] = k.faces[i];
            c.points[i] = QVPosition(i, i * i, 0);
        }
        Feature feature;
        EXPECT_EQ(OrientFeatureByClues(&c, &feature), 0);
        EXPECT_EQ(feature.applied, 0);
    }
    // Kind 4 with one cylinder: the direction to the cylinder's centre stands for its normal.
    Clues c;
    c.kind = 4;
    c.types[0] = c.types[1] = 1;
    c.faces[0] = cylinder;
    c.faces[1] = floor;
    UdfFeatureFrame frame;
    EXPECT_EQ(BuildFeatureFrame(c, frame), 1);
    EXPECT_NEAR(frame.origin.z(), 5, 1e-6);
    EXPECT_EQ(OrientFeatureByClues(nullptr, nullptr), 0);
}

TEST(UdfFeatureOrientation, ThreeEdgePoints) {
    Clues c;
    c.kind = 1;
    c.types[0] = c.types[1] = c.types[2] = 2;
    c.points[0] = QVPosition(0, 0, 0);
    c.points[1] = QVPosition(0, 1, 0);
    c.points[2] = QVPosition(1, 0, 0);
    UdfFeatureFrame frame;
    ASSERT_EQ(BuildFeatureFrame(c, frame), 1);
    EXPECT_TRUE(Same(frame.y_axis, QVVector(0, 1, 0)));
    EXPECT_TRUE(Same(frame.z_axis, QVVector(0, 0, -1)));
    EXPECT_TRUE(Same(frame.x_axis, QVVector(-1, 0, 0)));
    // Three points on a line span no plane.
    c.points[2] = QVPosition(0, 2, 0);
    EXPECT_EQ(BuildFeatureFrame(c, frame), 0);
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, UdfFeatureOrientationOnPocket, ::testing::Bool());

}  // namespace
