// Running the hole recognizer on the fixture parts and reading its segments back in millimetres.
#pragma once

#include <string>
#include <vector>

#include "HoleFixtures.h"
#include "holes/recognizer/QVHoleRecognizer.h"

namespace hrtest {

// One recognized segment as the tests compare it (lengths in mm, angles in degrees).
struct Segment {
    int shape = 0, volumeType = 0, partial = 0;
    double radius = 0, halfAngle = 0, depth = 0, wrap = 0;
    double end1Radius = 0, end2Radius = 0;
    double end1Z = 0, end2Z = 0;  // the end axis points' heights
    int end1Type = 0, end2Type = 0;
    int end1CoEdges = 0, end2CoEdges = 0;
    int end1BottomFaces = 0, end2BottomFaces = 0, faces = 0;
    double axis[3] = {0, 0, 0};
    double axisX = 0, axisY = 0;  // where the axis line crosses z = 0 (axes along Z only)
};

// The segments of a feature list.
std::vector<Segment> Describe(AQVList<QVHoleFeature*>& features, double unit);
// All segments of the fixture (a new body) recognized with RecognizeBody; the features are freed.
std::vector<Segment> RecognizeFixture(holefixtures::HoleFixture kind, bool nurbs, const HoleRecognizerOptions& options);
// The segment with the radius (mm), null when none.
const Segment* FindByRadius(const std::vector<Segment>& segments, double radius, double tolerance = 1e-3);
std::string Dump(const std::vector<Segment>& segments);
void DeleteFeatures(AQVList<QVHoleFeature*>& features);

}  // namespace hrtest
