// Profiles of faces of revolution built as planar sheets in a half-plane through the axis.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "ProcessFixtures.h"
#include "RegionFixtures.h"
#include "RevolutionFixtures.h"
#include "pk/api/pk.h"
#include "profiles/revolution/AxialSectionSheet.h"

namespace {

int SectionPartCount() {
    int n = 0;
    PK_PART_t* parts = nullptr;
    EXPECT_EQ(PK_SESSION_ask_parts(&n, &parts), PK_ERROR_no_errors);
    PK_MEMORY_free(parts);
    return n;
}

AqvLinkList<int> EdgeList(const std::vector<int>& tags) {
    AqvLinkList<int> list;
    for (int t : tags)
        list.push(t);
    return list;
}

AQVList<int> FaceList(const std::vector<int>& tags) {
    AQVList<int> list;
    for (int t : tags)
        list.Add(t);
    return list;
}

double AreaOf(int body) {
    return body ? QVBody(body).GetSurfaceArea() : 0.0;
}

// The edge of the half cylinder along its +x side in the plane through the axis, and its
// cylindrical face.
void HalfCylinderSideEdge(int body, int& edge, int& face) {
    edge = face = 0;
    const QVPosition mid(revtest::kHalfCentre.x() + 2.0, 0.0, 1.5);
    for (int e : mdltest::EdgesOf(body)) {
        if (QVEdge(e).GetMidPos().distance(mid) < 1e-6)
            edge = e;
    }
    face = revtest::CurvedFacesOf(body).front();
}

TEST(AxialSectionSheet, ProfilesOfRevolvedFaces) {
    const int half = revtest::MakeHalfCylinder();
    int halfEdge = 0, halfFace = 0;
    HalfCylinderSideEdge(half, halfEdge, halfFace);
    ASSERT_NE(halfEdge, 0);
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-spline copy" : "analytic");
        const revtest::SteppedTurn stepped = revtest::MakeSteppedQuarterTurn(nurbs);
        ASSERT_EQ(stepped.edges.size(), 5u);
        const std::vector<int> middle(stepped.edges.begin() + 1, stepped.edges.end() - 1);
        const std::vector<int> middleFaces(stepped.faces.begin() + 1, stepped.faces.end() - 1);
        const std::vector<int> upper(stepped.edges.begin() + 2, stepped.edges.end() - 1);
        const std::vector<int> upperFaces(stepped.faces.begin() + 2, stepped.faces.end() - 1);
        const struct {
            const char* name;
            std::vector<int> edges, faces;
            QVPosition axisPoint;
            int closure;
            double area;
        } cases[] = {
            // One edge: the cylinder's two end circles give its ends, closed to the axis.
            {"half cylinder side", {halfEdge}, {halfFace}, revtest::kHalfCentre, 0, 6.0},
            {"whole stepped profile", stepped.edges, stepped.faces, revtest::kSteppedCentre, 0, 20.0},
            // Radial lines from the axis to both ends; the axis closes the rest.
            {"profile off the axis, to the axis", middle, middleFaces, revtest::kSteppedCentre, 0, 20.0},
            // The step and the upper wall closed along the larger radius: an axial line at radius 3
            // and a radial one at the top.
            {"profile off the axis, along its larger radius", upper, upperFaces, revtest::kSteppedCentre, 1,
             4.0},
        };
        for (const auto& c : cases) {
            AqvLinkList<int> edges = EdgeList(c.edges);
            AQVList<int> faces = FaceList(c.faces);
            const int before = SectionPartCount();
            int body = -1;
            const int* out = MakeAxialSectionSheet(body, edges, faces, QVVector(0, 1, 0), 0,
                                                   QVVector(0, 0, 1), c.axisPoint, nullptr, c.closure);
            EXPECT_EQ(out, &body) << c.name;
            ASSERT_NE(body, 0) << c.name;
            EXPECT_EQ(QVBody(body).IsSheet(), 1) << c.name;
            EXPECT_NEAR(AreaOf(body), c.area, 1e-6) << c.name;
            // The sheet lies in the half-plane y = 0 on the +x side of the axis.
            const QVBox box = QVBody(body).GetBox();
            EXPECT_NEAR(box.low().y(), 0.0, 1e-6) << c.name;
            EXPECT_NEAR(box.high().y(), 0.0, 1e-6) << c.name;
            EXPECT_GT(box.low().x(), c.axisPoint.x() - 1e-6) << c.name;
            EXPECT_EQ(SectionPartCount(), before + 1) << c.name;
            QVBody(body).DeleteBody();
        }
    }
}

TEST(AxialSectionSheet, NothingToBuildLeavesNoBody) {
    mdltest::StartKernel();
    const int half = revtest::MakeHalfCylinder();
    int halfEdge = 0, halfFace = 0;
    HalfCylinderSideEdge(half, halfEdge, halfFace);
    const regiontest::NonManifoldSheet sheet = regiontest::MakeNonManifoldSheet();
    const int block = processtest::MakeBlock();
    const struct {
        const char* name;
        std::vector<int> edges, faces;
        int closed;
    } cases[] = {
        {"no edges", {}, {}, 0},
        // Closed: a lone line bounds nothing.
        {"closed single line", {halfEdge}, {halfFace}, 1},
        {"edge without geometry", {sheet.edge}, {sheet.faces[0]}, 0},
        // Two edges that share no point.
        {"edges apart", {mdltest::EdgesOf(block)[0], halfEdge}, {processtest::Faces(block)[0], halfFace}, 0},
    };
    for (const auto& c : cases) {
        AqvLinkList<int> edges = EdgeList(c.edges);
        AQVList<int> faces = FaceList(c.faces);
        const int before = SectionPartCount();
        int body = -1;
        MakeAxialSectionSheet(body, edges, faces, QVVector(0, 1, 0), c.closed, QVVector(0, 0, 1),
                              revtest::kHalfCentre, nullptr, 0);
        EXPECT_EQ(body, 0) << c.name;
        EXPECT_EQ(SectionPartCount(), before) << c.name;
    }
}

TEST(AxialSectionSheet, OverhangingEndsAreTrimmed) {
    // A hook in the plane y = 0 about the z axis: up at radius 2, out to 5, down to height 2 and
    // back in to 4. The last end's line to the axis crosses the first segment.
    const std::vector<QVPosition> hook = {{2, 0, 0}, {2, 0, 4}, {5, 0, 4}, {5, 0, 2}, {4, 0, 2}};
    int at = -1;
    EXPECT_EQ(FindOverhangingSectionEnd(hook.data(), 4, QVVector(0, 0, 1), QVPosition(), &at), 1);
    EXPECT_EQ(at, 3);
    const std::vector<QVPosition> stair = {{3, 0, 0}, {3, 0, 4}, {2, 0, 4}, {2, 0, 8}};
    EXPECT_EQ(FindOverhangingSectionEnd(stair.data(), 3, QVVector(0, 0, 1), QVPosition(), nullptr), 0);

    const struct {
        const char* name;
        std::vector<int> protect;
        int removed;
        std::vector<int> edgesLeft;
    } cases[] = {
        // The last end goes; the next end's line crosses too, and the radial segment before it
        // points straight out from the axis: it goes as well.
        {"unprotected", {}, 3, {11}},
        {"last face protected", {24}, 0, {11, 12, 13, 14}},
        {"third face protected", {23}, 1, {11, 12, 13}},
    };
    for (const auto& c : cases) {
        std::vector<QVPosition> store = hook;
        QVPosition* points = store.data();
        AqvLinkList<int> edges = EdgeList({11, 12, 13, 14});
        AQVList<int> faces = FaceList({21, 22, 23, 24});
        const AQVList<int> protect = FaceList(c.protect);
        EXPECT_EQ(TrimOverhangingSectionEnds(faces, points, edges, QVVector(0, 0, 1), QVPosition(), &protect),
                  c.removed)
            << c.name;
        EXPECT_EQ(points, store.data()) << c.name;
        std::vector<int> left;
        for (int i = 0; i < edges.num_entry(); ++i)
            left.push_back(edges[i]);
        EXPECT_EQ(left, c.edgesLeft) << c.name;
        EXPECT_EQ(faces.GetCount(), static_cast<int>(c.edgesLeft.size())) << c.name;
    }
    // The same hook run the other way: the first end goes, and the array's start moves on.
    std::vector<QVPosition> reversed(hook.rbegin(), hook.rend());
    QVPosition* points = reversed.data();
    AqvLinkList<int> edges = EdgeList({14, 13, 12, 11});
    AQVList<int> faces = FaceList({24, 23, 22, 21});
    EXPECT_EQ(TrimOverhangingSectionEnds(faces, points, edges, QVVector(0, 0, 1), QVPosition(), nullptr), 3);
    EXPECT_EQ(points, reversed.data() + 3);
    EXPECT_EQ(edges.num_entry(), 1);
    EXPECT_EQ(edges[0], 11);
}

TEST(AxialSectionSheet, PointsTurnedIntoTheHalfPlane) {
    QVPosition out;
    ASSERT_EQ(RotatePointIntoAxialHalfPlane(QVPosition(0, 3, 5), QVPosition(), QVVector(0, 0, 1),
                                            QVPosition(1, 0, 0), out),
              1);
    EXPECT_NEAR(out.distance(QVPosition(3, 0, 5)), 0.0, 1e-12);
    out = QVPosition(7, 7, 7);
    EXPECT_EQ(RotatePointIntoAxialHalfPlane(QVPosition(0, 3, 5), QVPosition(), QVVector(0, 0, 1),
                                            QVPosition(0, 0, 2), out),
              0);
    EXPECT_EQ(RotatePointIntoAxialHalfPlane(QVPosition(0, 3, 5), QVPosition(), QVVector(0, 0, 0),
                                            QVPosition(1, 0, 0), out),
              0);
    EXPECT_EQ(out, QVPosition(7, 7, 7));
}

TEST(AxialSectionSheet, EdgesOnALineAndEndLevels) {
    const int half = revtest::MakeHalfCylinder();
    int halfEdge = 0, halfFace = 0;
    HalfCylinderSideEdge(half, halfEdge, halfFace);
    const QVPosition side(revtest::kHalfCentre.x() + 2.0, 0.0, 0.0);
    EXPECT_EQ(IsEdgeOnLine(halfEdge, QVVector(0, 0, 1), side), 1);
    EXPECT_EQ(IsEdgeOnLine(halfEdge, QVVector(0, 0, 1), revtest::kHalfCentre), 0);
    EXPECT_EQ(IsEdgeOnLine(0, QVVector(0, 0, 1), side), 0);
    // Only surfaces of revolution in mode 1 are looked at.
    const int cylinder = 1, revolved = 6;
    EXPECT_TRUE(CheckFaceEndLevels(halfFace, &cylinder, 1, revtest::kHalfCentre, QVVector(0, 0, 1)));
    EXPECT_TRUE(CheckFaceEndLevels(halfFace, &revolved, 0, revtest::kHalfCentre, QVVector(0, 0, 1)));
    EXPECT_TRUE(CheckFaceEndLevels(halfFace, nullptr, 1, revtest::kHalfCentre, QVVector(0, 0, 1)));
    // The half cylinder's end fins are its two half circles: the top one, off the axis point, is
    // tolerated. The three quarters side by side end in three arcs at the top: two too many.
    EXPECT_TRUE(CheckFaceEndLevels(halfFace, &revolved, 1, revtest::kHalfCentre, QVVector(0, 0, 1)));
    const int three = revtest::MakeSplitThreeQuarterCylinder();
    EXPECT_FALSE(CheckFaceEndLevels(revtest::CurvedFacesOf(three).front(), &revolved, 1,
                                    revtest::kThreeQuarterCentre, QVVector(0, 0, 1)));
}

} // namespace
