// The clean-up of a region sheet before it joins the profile: small notches bridged, runs of short
// edges merged into one curve, and never a point of the old boundary left outside the region.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVVertex.h"
#include "TurnedFixtures.h"
#include "turning/generator/TqvTurnProfileGenerator.h"

namespace regioncleanup {

// A corner of a profile outline: the point the boundary runs to, along a line or (with a radius)
// an arc about the centre.
struct Corner {
    QVPosition point;
    double radius = 0.0;
    QVPosition centre;
};

// A planar sheet in the XY plane whose outer loop runs counter-clockwise through the corners.
QVBody Outline(const std::vector<Corner>& corners) {
    mdltest::StartKernel();
    std::vector<QVPosition> points, centres;
    std::vector<int> kinds;
    std::vector<double> radii;
    // Segment i runs from point i to point i + 1, shaped as the corner it runs to.
    for (std::size_t i = 0; i < corners.size(); ++i) {
        const Corner& to = corners[(i + 1) % corners.size()];
        points.push_back(corners[i].point);
        kinds.push_back(to.radius > 0.0 ? 1 : 0);
        radii.push_back(to.radius);
        centres.push_back(to.centre);
    }
    QVModelOps ops;
    return ops.MakeSheetFromProfile(static_cast<int>(points.size()), points.data(), QVUnitVector(0, 0, 1),
                                    kinds.data(), radii.data(), centres.data());
}

std::vector<Corner> Lines(const std::vector<QVPosition>& points) {
    std::vector<Corner> corners;
    for (const QVPosition& p : points) corners.push_back({p, 0.0, QVPosition()});
    return corners;
}

int OuterCoEdgeCount(const QVBody& sheet) {
    QVTagList coedges;
    sheet.GetFirstFace().GetOuterLoop().GetCoEdges(coedges);
    return coedges.GetCount();
}

double ShortestEdge(const QVBody& sheet) {
    QVTagList coedges;
    sheet.GetFirstFace().GetOuterLoop().GetCoEdges(coedges);
    double shortest = 1e300;
    for (int i = 0; i < coedges.GetCount(); ++i) shortest = std::min(shortest, QVCoEdge(coedges[i]).GetLength());
    return shortest;
}

// The farthest that a vertex of the old sheet lies off the new one.
double FarthestVertexOutside(const std::vector<QVPosition>& vertices, const QVBody& sheet) {
    double farthest = 0.0;
    for (const QVPosition& p : vertices) farthest = std::max(farthest, sheet.GetFirstFace().GetDistanceTo(p));
    return farthest;
}

std::vector<QVPosition> VerticesOf(const QVBody& sheet) {
    QVTagList tags;
    sheet.GetAllVertices(tags);
    std::vector<QVPosition> out;
    for (int i = 0; i < tags.GetCount(); ++i) out.push_back(QVVertex(tags[i]).GetPoint().GetValue());
    return out;
}

struct Case {
    std::string name;
    std::vector<Corner> outline;
    int coedgesAfter;           // the outer loop's coedges after the clean-up
    double areaAfter;           // the region's area after it
    double shortestAfter = 0.0;  // no edge shorter than this remains
    // A point that lies in the region after the clean-up (inside a bridged notch, at a kept corner).
    QVPosition inside = QVPosition(5, 2.5, 0);
};

// A 10 by 5 rectangle whose top side (running from (10, 5) to (0, 5)) passes through the points.
std::vector<Corner> WithTop(const std::vector<QVPosition>& top) {
    std::vector<QVPosition> points{QVPosition(0, 0, 0), QVPosition(10, 0, 0), QVPosition(10, 5, 0)};
    points.insert(points.end(), top.begin(), top.end());
    points.push_back(QVPosition(0, 5, 0));
    return Lines(points);
}

// The rectangle with its corner (10, 5) reached through short steps of the given length: n up the
// right side, n along the top.
std::vector<Corner> WithSteppedCorner(double step, int n) {
    std::vector<QVPosition> points{QVPosition(0, 0, 0), QVPosition(10, 0, 0)};
    for (int i = n; i >= 1; --i) points.push_back(QVPosition(10, 5 - i * step, 0));
    points.push_back(QVPosition(10, 5, 0));
    for (int i = 1; i <= n; ++i) points.push_back(QVPosition(10 - i * step, 5, 0));
    points.push_back(QVPosition(0, 5, 0));
    return Lines(points);
}

TEST(RegionSheetCleanup, BridgesSmallNotchesAndMergesRunsWithoutCuttingTheRegion) {
    const double r = 0.0002;  // a rounded corner made of four short arcs
    const QVPosition centre(10 - r, 5 - r, 0);
    std::vector<Corner> rounded = Lines({QVPosition(0, 0, 0), QVPosition(10, 0, 0), QVPosition(10, 5 - r, 0)});
    for (int k = 1; k <= 4; ++k) {
        const double a = k * 0.25 * 1.5707963267949;
        rounded.push_back({QVPosition(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a), 0), r, centre});
    }
    rounded.push_back({QVPosition(0, 5, 0), 0.0, QVPosition()});
    const double roundedArea = 50.0 - r * r + 0.25 * 3.14159265358979 * r * r;
    const std::vector<Case> cases{
        // A V notch of two edges whose outer corners are 0.0002 apart is bridged; 0.0005 apart it stays.
        {"narrow V notch", WithTop({QVPosition(5.0001, 5, 0), QVPosition(5, 4.9, 0), QVPosition(4.9999, 5, 0)}), 4,
         50.0, 0.0, QVPosition(5, 4.95, 0)},
        {"wide V notch", WithTop({QVPosition(5.00025, 5, 0), QVPosition(5, 4.9, 0), QVPosition(4.99975, 5, 0)}), 7,
         50.0 - 0.5 * 0.0005 * 0.1, 0.0, QVPosition(5, 2.5, 0)},
        // A slot of three edges with a bottom 0.0001 long, 0.00015 wide at the top, is bridged; with
        // a bottom 0.0003 long it stays.
        {"narrow slot",
         WithTop({QVPosition(5.000075, 5, 0), QVPosition(5.00005, 4.9, 0), QVPosition(4.99995, 4.9, 0),
                  QVPosition(4.999925, 5, 0)}),
         -1, 50.0, 0.0, QVPosition(5, 4.95, 0)},
        {"wide slot",
         WithTop({QVPosition(5.000175, 5, 0), QVPosition(5.00015, 4.9, 0), QVPosition(4.99985, 4.9, 0),
                  QVPosition(4.999825, 5, 0)}),
         8, 50.0 - 0.1 * 0.000325, 0.0, QVPosition(5, 2.5, 0)},
        // Four short collinear edges in a side become one line, which joins the side.
        {"short edges along a side",
         Lines({QVPosition(0, 0, 0), QVPosition(5, 0, 0), QVPosition(5.0001, 0, 0), QVPosition(5.0002, 0, 0),
                QVPosition(5.0003, 0, 0), QVPosition(5.0004, 0, 0), QVPosition(10, 0, 0), QVPosition(10, 5, 0),
                QVPosition(0, 5, 0)}),
         4, 50.0, 0.0003 - 1e-8},
        // Four short arcs of one circle: their ends lie closer than shortEdgeLength, and the line
        // between them would cut the corner off; the arcs stay and join into one.
        {"rounded corner of short arcs", rounded, 5, roundedArea, 0.0003 - 1e-8},
        // Short edges up to a convex corner: the curve through them keeps the corner; the chord
        // across a run too short for a curve would cut it off, so that run keeps its edges (which
        // then join the sides).
        {"stepped convex corner", WithSteppedCorner(0.0001, 3), 5, 50.0, 0.0, QVPosition(10, 5, 0)},
        {"tiny convex corner", WithSteppedCorner(3e-6, 1), 4, 50.0, 0.0, QVPosition(10, 5, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVBody sheet = Outline(c.outline);
        ASSERT_NE(sheet.GetTag(), 0);
        const std::vector<QVPosition> before = VerticesOf(sheet);
        const TqvTurnProfileGenerator generator;
        ASSERT_EQ(generator.CleanRegionSheet(sheet), 1);
        ASSERT_NE(sheet.GetTag(), 0);
        EXPECT_EQ(sheet.GetNumFaces(), 1);
        if (c.coedgesAfter > 0) {
            EXPECT_EQ(OuterCoEdgeCount(sheet), c.coedgesAfter);
        }
        EXPECT_NEAR(sheet.GetFirstFace().GetArea(0.0), c.areaAfter, 1e-9);
        EXPECT_GE(ShortestEdge(sheet), c.shortestAfter);
        EXPECT_LE(FarthestVertexOutside(before, sheet), 1e-9);
        EXPECT_LE(sheet.GetFirstFace().GetDistanceTo(c.inside), 1e-9);
        turntest::DeleteBody(sheet.GetTag());
    }
    QVBody none;
    EXPECT_EQ(TqvTurnProfileGenerator().CleanRegionSheet(none), 0);
}

TEST(RegionSheetCleanup, ClassifiesCornerTurns) {
    QVBody sheet = Outline(Lines({QVPosition(0, 0, 0), QVPosition(2, 0, 0), QVPosition(4, 0, 0),
                                  QVPosition(4, 2, 0), QVPosition(2, 1, 0), QVPosition(0, 2, 0)}));
    ASSERT_NE(sheet.GetTag(), 0);
    const QVLoop loop = sheet.GetFirstFace().GetOuterLoop();
    QVTagList coedges;
    loop.GetCoEdges(coedges);
    int convex = 0, concave = 0, straight = 0;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge c(coedges[i]);
        switch (TqvTurnProfileGenerator::ClassifyCornerTurn(c, c.GetNext(), QVVector(0, 0, 1))) {
            case 1: ++convex; break;
            case 3: ++concave; break;
            default: ++straight;
        }
        // Seen from below, the turns swap.
        const int below = TqvTurnProfileGenerator::ClassifyCornerTurn(c, c.GetNext(), QVVector(0, 0, -1));
        const int above = TqvTurnProfileGenerator::ClassifyCornerTurn(c, c.GetNext(), QVVector(0, 0, 1));
        EXPECT_EQ(below, above == 2 ? 2 : 4 - above);
    }
    EXPECT_EQ(convex, 4);
    EXPECT_EQ(concave, 1);
    EXPECT_EQ(straight, 1);
    turntest::DeleteBody(sheet.GetTag());
}

}  // namespace regioncleanup
