// Perimeter and open-profile features: faces only through their own list, scaling, ownership.
#include <gtest/gtest.h>

#include "featuremodel/CMfgPerimeterFeature.h"
#include "FeatureModelFixtures.h"
#include "pk/api/pk.h"

namespace {

using fmtest::StartKernel;

// Asks the kernel whether the tag still names an entity, which also works for a tag whose entity
// has been deleted.
bool IsEntity(int tag) {
    PK_LOGICAL_t is = PK_LOGICAL_false;
    PK_ENTITY_is(tag, &is);
    return is == PK_LOGICAL_true;
}

}  // namespace

TEST(ProfileFeatureTest, PerimeterScalesLengthsAndAreaAndOwnsItsBody) {
    StartKernel();
    const PK_AXIS2_sf_t frame = fmtest::ZFrame();
    PK_BODY_t block = 0;
    ASSERT_EQ(PK_BODY_create_solid_block(1, 2, 3, &frame, &block), PK_ERROR_no_errors);

    auto* perimeter = new CMfgPerimeterFeature();
    EXPECT_EQ(perimeter->GetCategory(), 11);
    EXPECT_EQ(perimeter->GetMinConcaveRadius(), -1);
    perimeter->SetDepth(2);
    perimeter->SetLength(5);
    perimeter->SetArea(3);
    perimeter->SetMinConcaveRadius(0.5);
    const double up[3] = {0, 0, 1};
    perimeter->SetSetUpDirection(up);
    // From here the feature owns the block: the test does not delete it, and deleting the feature
    // has to take the body along.
    perimeter->SetProfileBody(block);
    AQVList<int> faces;
    // 11 and 12 are plain numbers, not kernel faces; the list is read back as it was stored.
    faces.Add(11);
    faces.Add(12);
    perimeter->SetFaceList(faces);

    AQVList<int> mine;
    mine.Add(99);
    perimeter->GetFaces(mine);
    EXPECT_EQ(mine.GetCount(), 1);  // GetFaces adds nothing
    perimeter->GetFaceList(mine);
    ASSERT_EQ(mine.GetCount(), 2);  // the face list replaces the caller's content
    EXPECT_EQ(mine[0], 11);

    perimeter->SetScaleFactor(3);
    // With factor 3 the lengths go from 2 to 6 and from 5 to 15, the area by the square, 3 * 9 =
    // 27, while the concave radius keeps its 0.5.
    perimeter->ScaleParameters();
    EXPECT_EQ(perimeter->GetDepth(), 6);
    EXPECT_EQ(perimeter->GetLength(), 15);
    EXPECT_EQ(perimeter->GetArea(), 27);
    EXPECT_EQ(perimeter->GetMinConcaveRadius(), 0.5);
    double dir[3];
    perimeter->GetSetUpDirection(dir);
    EXPECT_EQ(dir[2], 1);

    delete perimeter;
    EXPECT_FALSE(IsEntity(block));
}

TEST(ProfileFeatureTest, OpenProfileKeepsItsOwnSketchCopy) {
    auto* open = new CMfgOpenProfileFeature();
    EXPECT_EQ(open->GetCategory(), 12);
    EXPECT_EQ(open->GetType(), 57);
    EXPECT_EQ(open->GetMinConcaveRadius(), -1);
    open->SetDepth(4);
    open->SetScaleFactor(2);
    // Unlike the perimeter's, this depth is not scaled: 4 stays 4 under factor 2.
    open->ScaleParameters();
    EXPECT_EQ(open->GetDepth(), 4);

    {
        // The inner scope destroys the sketch before the feature is asked for it, so the feature
        // has to hold a copy of its own.
        QVSketch sketch;
        sketch.SetPlane(QVPosition(), QVUnitVector(0, 0, 1));
        sketch.AddEntity(new QVSketchLine(QVPosition(0, 0, 0), QVPosition(1, 0, 0)));
        open->SetProfileSketch(sketch);
    }
    QVSketch out;
    open->GetProfileSketch(out);
    EXPECT_EQ(out.GetEntityCount(), 1);
    delete open;
    EXPECT_EQ(out.GetEntityCount(), 1);  // the copy outlives the feature
}
