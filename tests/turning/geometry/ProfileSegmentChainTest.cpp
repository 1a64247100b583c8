// Profile segments chained end to end: exact chains stay as given, near ends are bridged by lines
// and the list rewritten, lists holding a segment twice are left alone; arcs overlap when they
// share their ends running the same way round or when an end of one lies inside the other.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "turning/geometry/ProfileSegmentChain.h"

namespace {

// A segment on a line from a to b (the segment keeps its own copy of the line).
QVProfileSegment* LineSegment(const QVPosition& a, const QVPosition& b) {
    QVModelOps ops;
    QVCurve line = ops.CreateLine(a, b);
    auto* s = new QVProfileSegment(line.GetTag(), a.get_coords(), b.get_coords(), 0);
    DeleteCurveEntity(line);
    return s;
}

// A segment on the circle about the centre with the normal, from a to b.
QVProfileSegment* ArcSegment(const QVPosition& centre, const QVUnitVector& normal, const QVPosition& a,
                             const QVPosition& b) {
    QVModelOps ops;
    QVCurve circle = ops.CreateCircle(centre, normal, a.distance(centre));
    auto* s = new QVProfileSegment(circle.GetTag(), a.get_coords(), b.get_coords(), 0);
    DeleteCurveEntity(circle);
    return s;
}

QVPosition Start(const QVProfileSegment* s) {
    double p[3];
    s->GetStartPos(p);
    return QVPosition(p);
}

QVPosition End(const QVProfileSegment* s) {
    double p[3];
    s->GetEndPos(p);
    return QVPosition(p);
}

class ProfileSegmentChain : public ::testing::Test {
protected:
    void SetUp() override { mdltest::StartKernel(); }
};

TEST_F(ProfileSegmentChain, AnExactChainStaysAsGiven) {
    const QVPosition a(0, 0, 0), b(4, 0, 0), c(4, 2, 0), d(0, 2, 0);
    AQVList<QVProfileSegment*> list;
    // Bottom, top, left, right.
    std::vector<QVProfileSegment*> given{LineSegment(a, b), LineSegment(c, d), LineSegment(d, a), LineSegment(b, c)};
    for (auto* s : given) list.Add(s);
    ChainProfileSegments(&list, QVVector(0, 0, 1), 1e-5);
    ASSERT_EQ(list.GetCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(list[i], given[i]);
    DeleteQVProfile(list);
}

TEST_F(ProfileSegmentChain, NearEndsAreBridgedAndTheListRewritten) {
    AQVList<QVProfileSegment*> list;
    QVProfileSegment* first = LineSegment(QVPosition(0, 0, 0), QVPosition(1, 0, 0));
    QVProfileSegment* second = LineSegment(QVPosition(1 + 5e-5, 0, 0), QVPosition(2, 1, 0));
    list.Add(first);
    list.Add(second);
    ChainProfileSegments(&list, QVVector(0, 0, 1), 1e-5);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list[0], first);
    EXPECT_EQ(list[2], second);
    // The bridge runs from the chain's end to the added segment's end.
    EXPECT_LT(Start(list[1]).distance(End(first)), 1e-12);
    EXPECT_LT(End(list[1]).distance(Start(second)), 1e-12);
    EXPECT_EQ(GetCurveKind(QVCurve(list[1]->GetCurve())), 0);
    DeleteQVProfile(list);
}

TEST_F(ProfileSegmentChain, ListsItCannotChainStayAlone) {
    // A segment listed twice; and ends too far apart for any bridge.
    QVProfileSegment* s = LineSegment(QVPosition(0, 0, 0), QVPosition(1, 0, 0));
    QVProfileSegment* far = LineSegment(QVPosition(3, 0, 0), QVPosition(4, 0, 0));
    AQVList<QVProfileSegment*> twice;
    twice.Add(s);
    twice.Add(s);
    ChainProfileSegments(&twice, QVVector(0, 0, 1), 1e-5);
    EXPECT_EQ(twice.GetCount(), 2);
    AQVList<QVProfileSegment*> apart;
    apart.Add(s);
    apart.Add(far);
    ChainProfileSegments(&apart, QVVector(0, 0, 1), 1e-5);
    ASSERT_EQ(apart.GetCount(), 2);
    EXPECT_EQ(apart[0], s);
    ChainProfileSegments(&apart, QVVector(0, 0, 0), 10.0);  // no direction: nothing happens
    EXPECT_EQ(apart.GetCount(), 2);
    ChainProfileSegments(nullptr, QVVector(0, 0, 1), 1e-5);
    DeleteQVProfile(apart);
}

TEST_F(ProfileSegmentChain, ArcsOverlapByTheirEndsAndSense) {
    const QVPosition o(0, 0, 0), east(1, 0, 0), north(0, 1, 0), west(-1, 0, 0), south(0, -1, 0);
    const QVUnitVector up(0, 0, 1), down(0, 0, -1);
    struct Case {
        const char* name;
        QVProfileSegment* first;
        QVProfileSegment* second;
        int overlap;
    };
    std::vector<Case> cases{
        {"same ends, same sense", ArcSegment(o, up, east, north), ArcSegment(o, up, east, north), 1},
        {"same ends, opposite normals", ArcSegment(o, up, east, north), ArcSegment(o, down, east, north), 0},
        {"reversed ends, opposite normals", ArcSegment(o, up, east, north), ArcSegment(o, down, north, east), 1},
        {"reversed ends, same normal", ArcSegment(o, up, east, north), ArcSegment(o, up, north, east), 0},
        {"shared start, other end", ArcSegment(o, up, east, north), ArcSegment(o, up, east, south), 1},
        {"end inside the first", ArcSegment(o, up, east, west), ArcSegment(o, up, north, south), 1},
        {"apart", ArcSegment(o, up, east, north), ArcSegment(o, up, west, south), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ArcSegmentsOverlap(c.first, c.second), c.overlap) << c.name;
        delete c.first;
        delete c.second;
    }
    QVProfileSegment* line = LineSegment(east, north);
    EXPECT_EQ(ArcSegmentsOverlap(line, line), 0);
    EXPECT_EQ(ArcSegmentsOverlap(nullptr, line), 0);
    delete line;
}

}  // namespace
