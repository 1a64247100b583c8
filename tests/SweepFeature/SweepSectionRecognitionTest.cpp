// The section-based recognition of swept cuts from picked side faces and from picked end faces, on
// OCCT-built slots and their B-surface copies: the end and side faces found, the removal volume,
// the rails, the path and the profile cap, and the bodies a run leaves in the session.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "SweepFeature/SweepSectionSupport.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "SweepFeature/WQCSweepSectionResult.h"
#include "SweepSectionFixtures.h"
#include "modelutil/TopologyAccessors.h"

using sectiontest::FacesWhere;
using sectiontest::FaceWhere;
using sectiontest::Near;
using sectiontest::Part;
using sectiontest::Sorted;

namespace {

// The walls (y = 7, y = 13) and the floor (z = 6) of the slots along x.
AQVList<int> SlotSides(int body) {
    return FacesWhere(body, [](double, double y, double z) {
        return (Near(y, 7) || Near(y, 13)) || (Near(z, 6) && y > 7 && y < 13);
    });
}

class SectionSweep : public sectiontest::PartTest {};

// What a through slot picked either way must give: the three side faces (the open ends belong to
// no side face), a one-edge path as long as the slot, a profile cap of the slot's cross-section,
// rails side by side, and exactly two bodies owned by the record.
void ExpectThroughSlot(int body, const WQCSweepSectionResult* result, int before) {
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(Sorted(result->GetFeatureFaces()), Sorted(SlotSides(body)));
    ASSERT_EQ(result->GetPathCoEdges().GetCount(), 1);
    EXPECT_NEAR(QVCoEdge(result->GetPathCoEdges()[0]).GetLength(), 40.0, 1e-6);
    ASSERT_NE(result->GetProfileFace(), 0);
    EXPECT_NEAR(QVFace(result->GetProfileFace()).GetArea(), 6.0 * 4.0, 1e-4);
    const QVPosition capCentre = QVFace(result->GetProfileFace()).GetBox().mid();
    EXPECT_TRUE(Near(capCentre.x(), 0.0) || Near(capCentre.x(), 40.0));
    EXPECT_EQ(result->GetRailsAligned(), 1);
    EXPECT_EQ(GetBodyOfFace(QVFace(result->GetProfileFace())).GetTag(), result->GetVolumeBody());
    EXPECT_EQ(GetBodyOfFace(QVFace(result->GetSectionFace())).GetTag(), result->GetSectionBody());
    EXPECT_EQ(QVBody(result->GetVolumeBody()).GetNumFaces(), 6);
    double volume = 0.0;
    EXPECT_TRUE(QVBody(result->GetVolumeBody()).GetVolume(volume));
    EXPECT_NEAR(volume, 40.0 * 6.0 * 4.0, 1e-3);
    EXPECT_EQ(sectiontest::BodyCount(), before + 2);
}

TEST_P(SectionSweep, ThroughSlotPickedByItsWalls) {
    const int body = Make(Part::ThroughSlot);
    ASSERT_NE(body, 0);
    WQCSweepRecognizer recognizer(nullptr);
    AQVList<int> ends;
    ASSERT_EQ(recognizer.FindSweepEndFaces(SlotSides(body), QVBody(body), ends), 1);
    // The top face split by the slot loses both pieces; the two faces the slot opens into remain.
    const int front = FaceWhere(body, [](double x, double, double) { return Near(x, 0); });
    const int back = FaceWhere(body, [](double x, double, double) { return Near(x, 40); });
    EXPECT_EQ(Sorted(ends), (std::vector<int>{std::min(front, back), std::max(front, back)}));

    const int before = sectiontest::BodyCount();
    WQCSweepSectionResult* result = nullptr;
    ASSERT_EQ(recognizer.RecognizeSweepFromSideFaces(SlotSides(body), &result), 1);
    ExpectThroughSlot(body, result, before);
    delete result;
    EXPECT_EQ(sectiontest::BodyCount(), before);
}

TEST_P(SectionSweep, ThroughSlotPickedByItsEndFaces) {
    const int body = Make(Part::ThroughSlot);
    ASSERT_NE(body, 0);
    AQVList<int> ends;
    ends.Append(FaceWhere(body, [](double x, double, double) { return Near(x, 0); }));
    ends.Append(FaceWhere(body, [](double x, double, double) { return Near(x, 40); }));
    WQCSweepRecognizer recognizer(nullptr);
    AQVList<int> sides;
    ASSERT_EQ(recognizer.FindSweepSideFaces(ends, QVBody(body), sides), 1);
    EXPECT_EQ(Sorted(sides), Sorted(SlotSides(body)));

    const int before = sectiontest::BodyCount();
    WQCSweepSectionResult* result = nullptr;
    ASSERT_EQ(recognizer.RecognizeSweepFromEndFaces(ends, &result), 1);
    ExpectThroughSlot(body, result, before);
    delete result;
    EXPECT_EQ(sectiontest::BodyCount(), before);
}

// A blind slot: its end wall meets the walls and the floor along concave edges only, so it joins
// the feature's faces; the face the slot opens into does not.
TEST_P(SectionSweep, BlindSlotTakesItsEndWall) {
    const int body = Make(Part::BlindSlot);
    ASSERT_NE(body, 0);
    const int endWall = FaceWhere(body, [](double x, double y, double) { return Near(x, 30) && y > 7 && y < 13; });
    const int front = FaceWhere(body, [](double x, double, double) { return Near(x, 0); });
    AQVList<int> walls = SlotSides(body);
    WQCSweepRecognizer recognizer(nullptr);
    AQVList<int> ends;
    recognizer.FindSweepEndFaces(walls, QVBody(body), ends);
    EXPECT_EQ(Sorted(ends), (std::vector<int>{std::min(front, endWall), std::max(front, endWall)}));
    EXPECT_EQ(recognizer.MeetsWithoutConvexEdge(walls, endWall), 1);
    EXPECT_EQ(recognizer.MeetsWithoutConvexEdge(walls, front), 0);

    const int before = sectiontest::BodyCount();
    WQCSweepSectionResult* result = nullptr;
    ASSERT_EQ(recognizer.RecognizeSweepFromSideFaces(walls, &result), 1);
    ASSERT_EQ(result->GetFeatureFaces().GetCount(), 4);
    EXPECT_EQ(result->GetFeatureFaces()[3], endWall);
    double volume = 0.0;
    EXPECT_TRUE(QVBody(result->GetVolumeBody()).GetVolume(volume));
    EXPECT_NEAR(volume, 30.0 * 6.0 * 4.0, 1e-3);
    delete result;
    EXPECT_EQ(sectiontest::BodyCount(), before);
}

// Requests refused before or during the run leave the session as they found it and write nothing.
TEST_P(SectionSweep, RefusedRequestsLeaveNoBodies) {
    const int body = Make(Part::ThroughSlot);
    ASSERT_NE(body, 0);
    const int front = FaceWhere(body, [](double x, double, double) { return Near(x, 0); });
    const int back = FaceWhere(body, [](double x, double, double) { return Near(x, 40); });
    const int floor = FaceWhere(body, [](double, double y, double z) { return Near(z, 6) && y > 7 && y < 13; });
    const int bottom = FaceWhere(body, [](double, double, double z) { return Near(z, 0); });
    WQCSweepRecognizer recognizer(nullptr);
    const int before = sectiontest::BodyCount();
    struct Case {
        const char* what;
        std::vector<int> faces;
        bool fromEnds;
    };
    const std::vector<Case> cases = {
        {"no side faces", {}, false},
        {"one end face", {front}, true},
        {"the same end face twice", {front, front}, true},
        {"three end-face entries, two of them distinct", {front, back, front}, true},
        {"two end faces with nothing between them", {front, bottom}, true},
        {"the floor alone has no two end faces", {floor}, false},
    };
    for (const Case& c : cases) {
        AQVList<int> faces;
        for (int f : c.faces) faces.Append(f);
        WQCSweepSectionResult* result = nullptr;
        const int answer = c.fromEnds ? recognizer.RecognizeSweepFromEndFaces(faces, &result)
                                      : recognizer.RecognizeSweepFromSideFaces(faces, &result);
        EXPECT_EQ(answer, 0) << c.what;
        EXPECT_EQ(result, nullptr) << c.what;
        EXPECT_EQ(sectiontest::BodyCount(), before) << c.what;
    }
    // The worker needs exactly two end-face entries, repeats counted.
    AQVList<int> three;
    three.Append(front);
    three.Append(back);
    three.Append(front);
    WQCSweepSectionResult* result = nullptr;
    EXPECT_EQ(recognizer.RecognizeSectionSweep(QVBody(body), SlotSides(body), three, &result), 0);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(sectiontest::BodyCount(), before);
}

// The removal volume: faces that cannot be found on the copy, or cannot be deleted from it, give
// no volume and leave no copy behind.
TEST_P(SectionSweep, RemovalVolumeFailuresLeaveNoCopy) {
    const int body = Make(Part::ThroughSlot);
    const int other = Make(Part::BlindSlot);
    ASSERT_NE(body, 0);
    ASSERT_NE(other, 0);
    WQCSweepRecognizer recognizer(nullptr);
    const int before = sectiontest::BodyCount();
    // Faces of another body, off the copy's faces.
    AQVList<int> foreign = FacesWhere(other, [](double x, double y, double) { return Near(x, 30) && y > 7 && y < 13; });
    EXPECT_TRUE(recognizer.MakeRemovalVolume(QVBody(body), foreign).IsNull());
    EXPECT_EQ(sectiontest::BodyCount(), before);
    // Every face of the body: nothing is left to heal.
    AQVList<int> all;
    for (int face : sectiontest::Faces(body)) all.Append(face);
    QVBody none = recognizer.MakeRemovalVolume(QVBody(body), all);
    if (!none.IsNull()) none.DeleteBody();
    EXPECT_EQ(sectiontest::BodyCount(), before);
    // The slot's faces give the slot's volume.
    QVBody volume = recognizer.MakeRemovalVolume(QVBody(body), SlotSides(body));
    ASSERT_FALSE(volume.IsNull());
    EXPECT_EQ(sectiontest::BodyCount(), before + 1);
    volume.DeleteBody();
}

// A slot along a quarter circle between the end faces y = 0 and x = 0: the path plane is the plane
// of the arc, and of the two arc rails the outer, longer one is the path.
TEST_P(SectionSweep, ArcSlotTakesItsOuterRail) {
    const int body = Make(Part::ArcSlot);
    ASSERT_NE(body, 0);
    const AQVList<int> sides = FacesWhere(body, [](double x, double y, double z) {
        return x > 0.5 && y > 0.5 && z > 5.9 && z < 9.9 && x < 20.5 && y < 20.5;
    });
    ASSERT_EQ(sides.GetCount(), 3);
    WQCSweepRecognizer recognizer(nullptr);
    const int before = sectiontest::BodyCount();
    WQCSweepSectionResult* result = nullptr;
    ASSERT_EQ(recognizer.RecognizeSweepFromSideFaces(sides, &result), 1);
    ASSERT_EQ(result->GetPathCoEdges().GetCount(), 1);
    const double pi = 3.14159265358979323846;
    EXPECT_NEAR(QVCoEdge(result->GetPathCoEdges()[0]).GetLength(), 20.0 * pi / 2.0, 1e-4);
    EXPECT_EQ(result->GetRailsAligned(), 0);
    EXPECT_NEAR(QVFace(result->GetProfileFace()).GetArea(), 6.0 * 4.0, 1e-4);
    const QVUnitVector n = QVFace(result->GetSectionFace()).GetPlaneNormal();
    EXPECT_NEAR(std::fabs(n.z()), 1.0, 1e-9);
    delete result;
    EXPECT_EQ(sectiontest::BodyCount(), before);
}

// Chain order of co-edges: the slot's outline on the face it opens into (wall, floor, wall) as an
// open chain in any order, and the face's whole outer loop as a closed one.
TEST_P(SectionSweep, EdgeChainOrder) {
    const int body = Make(Part::ThroughSlot);
    ASSERT_NE(body, 0);
    const int front = FaceWhere(body, [](double x, double, double) { return Near(x, 0); });
    const int wallA = FaceWhere(body, [](double, double y, double) { return Near(y, 7); });
    const int floor = FaceWhere(body, [](double, double y, double z) { return Near(z, 6) && y > 7 && y < 13; });
    const int wallB = FaceWhere(body, [](double, double y, double) { return Near(y, 13); });
    const auto toward = [&](int other) { return GetSharedEdges(QVFace(front), QVFace(other))[0]; };
    const int a = toward(wallA), f = toward(floor), b = toward(wallB);
    const int top = GetSharedEdges(QVFace(front), QVFace(FaceWhere(body, [](double, double, double z) {
                                       return Near(z, 0);
                                   })))[0];
    const auto tags = [](std::initializer_list<int> items) {
        QVTagList list;
        for (int t : items) list.push(t);
        return list;
    };
    const auto items = [](const QVTagList& list) {
        std::vector<int> v;
        for (int i = 0; i < list.num_entry(); ++i) v.push_back(list[i]);
        return v;
    };
    WQCSweepRecognizer recognizer(nullptr);
    // An open chain comes back from one of its ends, whatever the order given.
    for (const QVTagList& given : {tags({f, a, b}), tags({a, b, f}), tags({b, f, a})}) {
        const std::vector<int> chain = items(recognizer.OrderEdgeChain(given));
        EXPECT_TRUE(chain == (std::vector<int>{a, f, b}) || chain == (std::vector<int>{b, f, a}));
        EXPECT_EQ(recognizer.IsConnectedEdgeChain(recognizer.OrderEdgeChain(given)), 1);
    }
    // A closed loop, or a first co-edge that touches nothing, keeps the given order.
    const QVTagList loop = sweep_section::FirstOuterLoopCoEdges(front);
    EXPECT_EQ(items(recognizer.OrderEdgeChain(loop)), items(loop));
    EXPECT_EQ(items(recognizer.OrderEdgeChain(tags({top, a, f}))), (std::vector<int>{top, a, f}));
    struct Case {
        const char* what;
        QVTagList coedges;
        int expected;
    };
    const std::vector<Case> cases = {
        {"a single co-edge", tags({f}), 1},
        {"a chain from one end", tags({a, f, b}), 1},
        {"two walls apart", tags({a, b}), 0},
        {"a chain listed from its middle", tags({f, a, b}), 0},
        {"the bottom edge beside the walls", tags({a, top, f}), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(recognizer.IsConnectedEdgeChain(c.coedges), c.expected) << c.what;
}

// A section of a volume that leaves two pieces in front of the plane: the piece chosen is the first
// one; the others, and the chosen one when a later check fails, do not stay in the session.
TEST_P(SectionSweep, SectionKeepsOnlyTheChosenPiece) {
    const int body = Make(Part::TallU);
    ASSERT_NE(body, 0);
    const int outside = FaceWhere(body, [](double x, double, double) { return Near(x, 0); });
    const int legInside = FaceWhere(body, [](double x, double, double) { return Near(x, 5); });
    const int far = FaceWhere(body, [](double x, double, double) { return Near(x, 30); });
    WQCSweepRecognizer recognizer(nullptr);
    const QVUnitVector up(0, 0, 1);
    const int before = sectiontest::BodyCount();
    {
        // The leg's top piece lies on the planes of both faces of the leg.
        QVFace sectionFace;
        QVBody piece;
        QVTagList ends;
        ASSERT_EQ(recognizer.SectionRemovalVolume(outside, legInside, QVBody(body), up, sectionFace, piece, ends), 1);
        EXPECT_EQ(sectiontest::BodyCount(), before + 1);
        EXPECT_EQ(GetBodyOfFace(sectionFace).GetTag(), piece.GetTag());
        EXPECT_NEAR(sectionFace.GetArea(), 5.0 * 10.0, 1e-6);
        EXPECT_EQ(ends.num_entry(), 2);
        piece.DeleteBody();
    }
    {
        // The piece has no face on the far side's plane.
        QVFace sectionFace;
        QVBody piece;
        QVTagList ends;
        EXPECT_EQ(recognizer.SectionRemovalVolume(outside, far, QVBody(body), up, sectionFace, piece, ends), 0);
        EXPECT_TRUE(piece.IsNull());
    }
    EXPECT_EQ(sectiontest::BodyCount(), before);
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, SectionSweep, ::testing::Bool(), sectiontest::FormName);

}  // namespace
