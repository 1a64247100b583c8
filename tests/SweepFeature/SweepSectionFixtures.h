// Parts made with OCCT for the section-based sweep tests and the closed and capped sweeps, each on
// request as a copy whose faces all lie on B-surfaces; faces are picked by their geometry so that
// the copies are picked the same way.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "SweepFixtures.h"
#include "containers/AQVList.h"

namespace sectiontest {

enum class Part {
    ThroughSlot,  // the block [0, 40] x [0, 20] x [0, 10] with a slot along x through both ends:
                  // walls at y = 7 and y = 13, floor at z = 6
    BlindSlot,    // the same slot entering at x = 0 and ending at the wall x = 30
    ArcSlot,      // the block [0, 40] x [0, 40] x [0, 10] with a slot 4 deep between the cylinders of
                  // radii 14 and 20 about (0, 0) along z: a quarter ring from the end face y = 0 to
                  // the end face x = 0
    LChannel,     // the block [0, 60]^2 x [0, 10] with a channel 6 wide sunk to z = 6 from its top, along
                  // x at y in [12, 18] from the side x = 0, turning at a sharp corner into y at x in
                  // [42, 48] out through the side y = 60: one L-shaped floor
    Ring,         // the ring between the cylinders of radii 6 and 10 about the z axis, z in [0, 4]: a
                  // 4 x 4 square swept around a circle, four faces closed on themselves
    Torus,        // a torus of radii 10 and 2 about the z axis
    Boss,         // the plate [0, 40] x [0, 20] x [0, 4] with a half-cylinder boss of radius 3 on its
                  // top along x from 5 to 35, its axis at y = 10, z = 4, ended by two half discs
    TallU,        // the block [0, 30] x [0, 10] x [0, 30] less [5, 25] x [-1, 11] x [2, 31]: two legs
                  // 5 thick standing on a base 2 high
    HollowPrism,  // the prism of the square [0, 20]^2 along z from 0 to 10 with two round through
                  // holes of radius 2 about (6, 10) and (14, 10)
    HollowPrismWithPit,  // the same prism with a blind hole of radius 1 about (16, 4) up to z = 3
                         // from its bottom cap
};

// The part's body (0 when it could not be made).
int Make(Part part, bool bsurfaces);

// The faces of the body, in kernel order.
std::vector<int> Faces(int body);
// The faces whose box centre passes the test, in kernel order.
AQVList<int> FacesWhere(int body, const std::function<bool(double x, double y, double z)>& test);
// The single face whose box centre passes the test (0, and a test failure, unless there is one).
int FaceWhere(int body, const std::function<bool(double x, double y, double z)>& test);
// The number of bodies in the session.
using sweeptest::BodyCount;
// The list's items in increasing order.
std::vector<int> Sorted(const AQVList<int>& list);
// 1 when |a - b| < 1e-6.
bool Near(double a, double b, double tolerance = 1e-6);

// A test on parts as OCCT makes them and, with the parameter true, on their B-surface copies; the
// bodies made through Make are deleted after the test.
class PartTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override;
    void TearDown() override;
    // The part in the test's form (0 when it could not be made).
    int Make(Part part);
    std::vector<int> bodies;
};

// The test-name suffix of the form: "Analytic" or "BSurface".
std::string FormName(const ::testing::TestParamInfo<bool>& info);

}  // namespace sectiontest
