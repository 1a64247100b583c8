#include <gtest/gtest.h>

#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVVector.h"

namespace {

QVHoleFeature* MakeSegment(std::initializer_list<int> faces, int shape = 1) {
    QVHoleFeature* hole = new QVHoleFeature;
    for (int f : faces) hole->faces.Append(f);
    hole->shape = shape;
    auto* cone = new QVHoleConeParam(hole);
    cone->depth = 1.0;
    cone->wrapAngle = 6.0;
    cone->halfAngle = 0.5;
    cone->axis[2] = 1.0;
    hole->param = cone;
    return hole;
}

TEST(HoleFeature, CodeConversions) {
    struct Case {
        int shape, expectedShape;
    } shapes[] = {{1, 1}, {4, 4}, {5, 5}, {6, 6}, {7, 6}, {8, 8}, {9, 0}, {0, 0}};
    for (const Case& c : shapes) {
        CMfgHoleFeature f;
        f.SetHoleFeature(MakeSegment({}, c.shape));
        EXPECT_EQ(f.GetShapeType(), c.expectedShape) << c.shape;
    }
    struct End {
        int code, expected;
    } ends[] = {{1, 1}, {2, 3}, {3, 4}, {4, 0}, {0, 0}};
    for (const End& e : ends) {
        CMfgHoleFeature f;
        QVHoleFeature* hole = MakeSegment({});
        hole->end1Type = e.code;
        hole->end2Type = e.code;
        f.SetHoleFeature(hole);
        EXPECT_EQ(f.GetEnd1Type(), e.expected);
        EXPECT_EQ(f.GetEnd2Type(), e.expected);
    }
    CMfgHoleFeature empty;
    EXPECT_EQ(empty.GetShapeType(), 0);
    EXPECT_EQ(empty.GetVolumeType(), 0);
    EXPECT_EQ(empty.GetDepth(), 0.0);
}

TEST(HoleFeature, LengthsScaleAnglesDoNot) {
    CMfgHoleFeature cone;
    cone.SetHoleFeature(MakeSegment({}, 3));
    cone.SetScaleFactor(25.4);
    EXPECT_DOUBLE_EQ(cone.GetDepth(), 25.4);
    EXPECT_DOUBLE_EQ(cone.GetWrapAngle(), 6.0);
    EXPECT_DOUBLE_EQ(cone.GetConeHalfAngle(), 0.5);
    EXPECT_EQ(cone.GetMinorRadius(), 0.0);
    CMfgHoleFeature cylinder;
    cylinder.SetHoleFeature(MakeSegment({}, 1));
    EXPECT_EQ(cylinder.GetConeHalfAngle(), 0.0);
    double dir[3] = {0, 0, 0};
    EXPECT_EQ(cylinder.GetDirection(dir), 1);
    EXPECT_EQ(dir[2], 1.0);
}

TEST(HoleChain, FacesAxisAndOwnership) {
    CMfgHoleChain* chain = new CMfgHoleChain;
    QVHoleChain* recognized = new QVHoleChain;
    recognized->axisPosition = QVPosition(0, 0, 0);
    recognized->origin = QVPosition(0, 0, 10);
    recognized->direction[2] = 1.0;
    chain->SetHoleChain(recognized);
    chain->SetScaleFactor(2.0);
    CMfgPtrList segments;
    CMfgHoleFeature* a = new CMfgHoleFeature;
    CMfgHoleFeature* b = new CMfgHoleFeature;
    a->SetHoleFeature(MakeSegment({1, 2}));
    b->SetHoleFeature(MakeSegment({2, 3}));
    segments.AddTail(a);
    segments.AddTail(b);
    chain->AddHoleFeatures(segments);

    AQVList<int> faces;
    faces.Append(9);
    chain->GetFaces(faces);
    EXPECT_EQ(faces.GetCount(), 4);  // 9 kept, 2 once
    AQVList<int> single;
    single.Append(9);
    a->GetFaces(single);
    EXPECT_EQ(single.GetCount(), 2);

    QVPosition mid, second;
    chain->GetAxisPosition(mid);
    chain->GetSecondEndPoint(second);
    EXPECT_EQ(mid.z(), 10.0);
    EXPECT_EQ(second.z(), 10.0);
    EXPECT_EQ(chain->GetDirection(nullptr), 0);  // a plain chain has no direction
    delete chain;  // segments and the recognizer chain go with it (leak checker)
    CMfgHoleChain bare;
    QVPosition untouched(1, 1, 1);
    bare.GetAxisPosition(untouched);
    EXPECT_EQ(untouched.x(), 1.0);
    EXPECT_EQ(bare.GetChainType(), 0);
}

}  // namespace
