// The steps of the turn profile generator: which road gives the envelope of parts that are not
// bodies of revolution, the corner face of an imprinted canvas, the largest body, the thresholds of
// small parts and the profile records read from a sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVPlane.h"
#include "TurnedFixtures.h"
#include "turning/generator/TqvTurnProfileGenerator.h"

namespace {

using turntest::RoadFixture;

double BodyVolume(const QVBody& body) {
    double v = 0.0;
    body.GetVolume(v);
    return v;
}

QVBody Polygon(const std::vector<QVPosition>& points) {
    mdltest::StartKernel();
    const int n = static_cast<int>(points.size());
    const std::vector<int> kinds(points.size(), 0);
    const std::vector<double> radii(points.size(), 0.0);
    const std::vector<QVPosition> centres(points.size());
    QVModelOps ops;
    return ops.MakeSheetFromProfile(n, points.data(), QVUnitVector(0, 0, 1), kinds.data(), radii.data(),
                                    centres.data());
}

QVBody Block(double dx, double dy, double dz) {
    mdltest::StartKernel();
    QVModelOps ops;
    return ops.CreateBlockBodyFromBox(QVUnitVector(0, 0, 1),
                                      QVBox(QVInterval(0, dx), QVInterval(0, dy), QVInterval(0, dz)));
}

class RoadProfile : public ::testing::TestWithParam<RoadFixture> {};

// A flat or a keyway leaves the revolved first section, or the sections at a sequence of angles
// when asked for, the envelope of the part; a radial boss sticks out of every revolved section, and
// the envelope comes from the part's faces instead. Either way the envelope holds the part and its
// profile's Pappus volume is the envelope's.
TEST_P(RoadProfile, TheEnvelopeHoldsThePartWhicheverRoadGivesIt) {
    const RoadFixture& fixture = GetParam();
    const int made = fixture.make();
    ASSERT_NE(made, 0);
    for (const int sweep : {0, 1}) {
        for (const int body : {made, turntest::BSurfaceCopyOf(made)}) {
            SCOPED_TRACE(body == made ? "analytic" : "B-surfaces");
            SCOPED_TRACE(sweep ? "with the angular sweep" : "without the angular sweep");
            ASSERT_NE(body, 0);
            const int before = CountSessionParts();
            QVBody sheet, turned;
            {
                TqvTurnProfileGenerator generator;
                generator.SetSectionSweep(sweep);
                ASSERT_EQ(generator.Generate(QVBody(body), sheet, turned, QVUnitVector(0, 0, 1), QVPosition()), 1);
                std::printf("%s%s%s: road %d\n", fixture.name.c_str(), body == made ? "" : " (B-surfaces)",
                            sweep ? " with the sweep" : "", generator.GetRoad());
                EXPECT_EQ(generator.GetRoad() == TqvTurnProfileGenerator::kSectionRoad,
                          sweep ? fixture.bySweep : fixture.bySections);
                const double pappus = 2.0 * std::numbers::pi * HalfProfileSweptVolumeFactor(generator.GetHalfProfile());
                EXPECT_NEAR(pappus, BodyVolume(turned), 1e-6 * BodyVolume(turned));
            }
            EXPECT_EQ(CountSessionParts(), before + 2);
            EXPECT_GE(BodyVolume(turned), BodyVolume(QVBody(body)));
            // The part lies in the envelope: their common part is the part (told by OCCT's boolean,
            // which is sure of faces lying on one another only where both are analytic).
            if (body == made) {
                EXPECT_NEAR(turntest::CommonVolume(body, turned.GetTag()), BodyVolume(QVBody(body)),
                            1e-6 * BodyVolume(QVBody(body)));
            }
            if (sweep ? fixture.bySweep : fixture.bySections) {
                EXPECT_NEAR(BodyVolume(turned), fixture.envelopeVolume, 1e-6 * fixture.envelopeVolume);
            } else {
                EXPECT_GE(BodyVolume(turned), fixture.envelopeVolume * (1.0 - 1e-6));
            }
            turntest::DeleteBody(sheet.GetTag());
            turntest::DeleteBody(turned.GetTag());
            if (body != made) turntest::DeleteBody(body);
        }
    }
    turntest::DeleteBody(made);
}

INSTANTIATE_TEST_SUITE_P(Roads, RoadProfile, ::testing::ValuesIn(turntest::RoadFixtures()),
                         [](const auto& info) { return info.param.name; });

// The outside face of an imprinted canvas is found by the canvas's corner among the faces whose
// outer loop has the edge count asked for; a list of one face gives it without a test.
TEST(GeneratorCanvas, FindsTheFaceAtTheCornerAmongFacesOfTheEdgeCount) {
    const QVBody square = Polygon({{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}});
    const QVBody pentagon = Polygon({{0, 0, 0}, {3, -1, 0}, {5, 2, 0}, {2, 5, 0}, {-1, 3, 0}});
    ASSERT_NE(square.GetTag(), 0);
    ASSERT_NE(pentagon.GetTag(), 0);
    const int sq = square.GetFirstFace().GetTag(), pe = pentagon.GetFirstFace().GetTag();
    struct Case {
        std::vector<int> faces;
        QVPosition point;
        int edges;
        int found;
        int face;
    };
    const std::vector<Case> cases{
        {{}, QVPosition(0, 0, 0), 4, 0, 0},
        {{pe}, QVPosition(9, 9, 9), 4, 1, pe},  // one face: no test at all
        {{pe, sq}, QVPosition(0, 0, 0), 4, 1, sq},
        {{pe, sq}, QVPosition(0, 0, 0), 0, 1, pe},  // no edge count: the first with the vertex
        {{pe, sq}, QVPosition(5, 2, 0), 4, 0, 0},   // the pentagon's vertex, but five edges
        {{pe, sq}, QVPosition(4, 4, 0), 4, 1, sq},
        {{pe, sq}, QVPosition(4, 4, 1e-3), 4, 0, 0},
    };
    for (const Case& c : cases) {
        QVTagList faces;
        for (const int f : c.faces) faces.push(f);
        QVFace face;
        EXPECT_EQ(TqvTurnProfileGenerator::FindFaceAtCorner(faces, c.point, face, c.edges), c.found);
        if (c.found) {
            EXPECT_EQ(face.GetTag(), c.face);
        }
    }
    turntest::DeleteBody(square.GetTag());
    turntest::DeleteBody(pentagon.GetTag());
}

TEST(GeneratorBodies, TheLargestBodyIsTheFirstOfTheLargestAboveTheFloor) {
    const QVBody small = Block(1, 1, 1), large = Block(2, 2, 2), same = Block(1, 2, 4);
    AQVList<int> bodies;
    for (const QVBody& b : {small, large, same}) bodies.Add(b.GetTag());
    EXPECT_EQ(TqvTurnProfileGenerator::FindLargestBody(bodies, 0.0), 1);
    EXPECT_EQ(TqvTurnProfileGenerator::FindLargestBody(bodies, 8.0), -1);  // floor + 1e-14 > 8
    EXPECT_EQ(TqvTurnProfileGenerator::FindLargestBody(AQVList<int>(), 0.0), -1);
    for (const QVBody& b : {small, large, same}) turntest::DeleteBody(b.GetTag());
}

// Parts no larger than 23 model units in their smallest side get finer thresholds when they are
// elongated.
TEST(GeneratorPreparation, SmallElongatedPartsGetFinerThresholds) {
    struct Case {
        double dx, dy, dz;
        double shortEdge, minPiece;
    };
    for (const Case& c : std::vector<Case>{{20, 20, 20, 0.0003, 1e-11}, {0.02, 0.02, 0.1, 2e-5, 1e-12}}) {
        const QVBody block = Block(c.dx, c.dy, c.dz);
        TqvTurnProfileGenerator generator;
        generator.AdaptToPartSize(block);
        // The box of a body holds its tolerance: the side lengths are the block's within 1e-6.
        EXPECT_NEAR(generator.GetShortEdgeLength(), c.shortEdge, 1e-6 * c.shortEdge);
        EXPECT_DOUBLE_EQ(generator.GetMinPieceVolume(), c.minPiece);
        turntest::DeleteBody(block.GetTag());
    }
}

// The records of a profile sheet run counter-clockwise whichever way its loop runs, with its arcs.
TEST(GeneratorHalfProfile, TheRecordsRunCounterClockwiseWithTheSheetsArcs) {
    // A quarter disk of radius 10 about (0.01, 0) above the axis, given clockwise.
    const QVPosition points[3] = {{0.01, 0, 0}, {0.01, 10, 0}, {10.01, 0, 0}};
    const int kinds[3] = {0, 1, 0};
    const double radii[3] = {0, 10, 0};
    const QVPosition centres[3] = {{}, {0.01, 0, 0}, {}};
    mdltest::StartKernel();
    QVModelOps ops;
    const QVBody sheet = ops.MakeSheetFromProfile(3, points, QVUnitVector(0, 0, -1), kinds, radii, centres);
    ASSERT_NE(sheet.GetTag(), 0);
    std::vector<HalfProfileSegment> loop;
    ASSERT_EQ(TqvTurnProfileGenerator::ReadHalfProfile(sheet, loop), 1);
    ASSERT_EQ(loop.size(), 3u);
    EXPECT_EQ(std::count_if(loop.begin(), loop.end(), [](const auto& s) { return s.isArc; }), 1);
    for (std::size_t i = 0; i < loop.size(); ++i) EXPECT_LT(loop[i].end.distance(loop[(i + 1) % 3].start), 1e-9);
    // A half ball of radius 10.
    EXPECT_NEAR(2.0 * std::numbers::pi * HalfProfileSweptVolumeFactor(loop), 2.0 / 3.0 * std::numbers::pi * 1000.0,
                1e-6);
    turntest::DeleteBody(sheet.GetTag());
}

}  // namespace
