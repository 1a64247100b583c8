// The largest face of revolution of a face list, on a stepped shaft and its B-surface copy.
#include <gtest/gtest.h>

#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVFace.h"
#include "TurnedFixtures.h"
#include "millturn/grooves/RevolvedFaces.h"
#include "modelutil/FaceSurfaceParams.h"

namespace {

// The shaft's faces by kind: its planes and its cylinders with their radii.
struct ShaftFaces {
    std::vector<int> planes;
    std::vector<std::pair<double, int>> cylinders;
};

ShaftFaces Classify(int body) {
    ShaftFaces out;
    for (int f : mdltest::FacesOf(body)) {
        int kind = 7, approx = 0;
        QVPosition p;
        QVUnitVector d;
        double a = 0.0, b = 0.0;
        GetFaceSurfaceParamsEx(MILFace(f), kind, approx, p, d, a, b);
        if (kind == 0) out.planes.push_back(f);
        if (kind == 1) out.cylinders.push_back({std::max(a, b), f});
    }
    std::sort(out.cylinders.begin(), out.cylinders.end());
    return out;
}

QVTagList Tags(std::initializer_list<int> tags) {
    QVTagList list;
    for (int t : tags) list.push(t);
    return list;
}

TEST(FindLargestRevolvedFace, TakesALaterLargerFaceOfRevolutionOnly) {
    mdltest::StartKernel();
    const auto& fixtures = turntest::Fixtures();
    const turntest::Fixture& shaft = fixtures[0];  // the stepped shaft, radii 5 and 10 (mm)
    const int body = turntest::MakeFixtureBody(shaft, false);
    ASSERT_NE(body, 0);
    const ShaftFaces faces = Classify(body);
    ASSERT_GE(faces.cylinders.size(), 2u);
    ASSERT_GE(faces.planes.size(), 1u);
    const int small = faces.cylinders.front().second, large = faces.cylinders.back().second;
    ASSERT_LT(faces.cylinders.front().first, faces.cylinders.back().first);
    QVFace out(small);
    EXPECT_EQ(FindLargestRevolvedFace(Tags({small, faces.planes[0], large}), out), 1);
    EXPECT_EQ(out.GetTag(), large);
    EXPECT_EQ(FindLargestRevolvedFace(Tags({large, small}), out), 0);
    EXPECT_TRUE(out.IsNull());
    EXPECT_EQ(FindLargestRevolvedFace(Tags({large, large}), out), 0);  // equal size is not larger
    EXPECT_EQ(FindLargestRevolvedFace(Tags({faces.planes[0], small, large}), out), 0);
    EXPECT_EQ(FindLargestRevolvedFace(Tags({small}), out), 0);
    EXPECT_EQ(FindLargestRevolvedFace(QVTagList(), out), 0);
    turntest::DeleteBody(body);
}

}  // namespace
