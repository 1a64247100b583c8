// Sheets bounded by chains of edges and by profiles of coedges.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "MIL/para/MDL/QVModelOps.h"
#include "ModelOpsFixtures.h"
#include "geometry/QVTolerance.h"
#include "pk/api/pk.h"

namespace {

// Checks sheet making from edges, coedges, polylines, curves and profiles, along with the free
// functions that test, order and read chains of edges. Fixtures build wires and blocks in the
// kernel, their integer tags are packed into a QVTagList, and the resulting sheet is judged by its
// area, its edges and what it adds to the session. Part counts and the next tag are noted after
// the inputs exist and before the call under test, so that only the call's own entities are
// measured. The kernel session is shared by the tests, which is why they compare counts before and
// after and do not expect absolute numbers.
QVTagList ListOf(const std::vector<int>& tags) {
    QVTagList list;
    for (int t : tags) list.push(t);
    return list;
}

// The wire edges of the rectangle [0,6] x [0,4] at z = 1, counter-clockwise from the origin side,
// on lines or on B-curves.
std::vector<int> RectangleEdges(bool closed, bool bcurves = false) {
    // Edge i runs from corner i to corner i + 1, so edges 0, 1, 2 are the sides y = 0, x = 6 and y
    // = 4. Only the closed form has edge 3, the side x = 0, so callers may index it only when
    // closed is true.
    const std::vector<QVPosition> corners = {QVPosition(0, 0, 1), QVPosition(6, 0, 1), QVPosition(6, 4, 1),
                                             QVPosition(0, 4, 1)};
    return bcurves ? opstest::BCurvePolygonEdges(corners, closed) : opstest::PolygonEdges(corners, closed);
}

// Makes a wire body from the part of the curve between t0 and t1 and returns the tag of its first
// edge, or 0 when the kernel gives none. The wire stays in the session as a part, so part counts
// have to be taken after this call.
int WireOfCurve(int curve, double t0, double t1) {
    PK_INTERVAL_t bounds{{t0, t1}};
    PK_CURVE_make_wire_body_o_t options;
    PK_CURVE_make_wire_body_o_m(options);
    // The edges array is an optional output; without this flag there would be no edge tag to
    // return.
    options.want_edges = PK_LOGICAL_true;
    PK_BODY_t wire = 0;
    int n = 0;
    PK_EDGE_t* edges = nullptr;
    int* index = nullptr;
    EXPECT_EQ(PK_CURVE_make_wire_body_2(1, &curve, &bounds, &options, &wire, &n, &edges, &index), PK_ERROR_no_errors);
    // The tag is read before the array is freed.
    const int edge = n > 0 ? edges[0] : 0;
    PK_MEMORY_free(edges);
    PK_MEMORY_free(index);
    return edge;
}

// The fins of the face of the block whose normal is +z, in loop order.
std::vector<int> TopFins(int block) {
    for (int face : opstest::FacesOf(block)) {
        // For an axis-aligned block the z component of a normal is 1 on top, 0 on the sides and -1
        // below, so a threshold of 0.5 picks the top face with room for rounding.
        if (opstest::FaceNormal(face).z() < 0.5) continue;
        int nLoops = 0;
        PK_LOOP_t* loops = nullptr;
        PK_FACE_ask_loops(face, &nLoops, &loops);
        int n = 0;
        PK_FIN_t* fins = nullptr;
        // The top face of a plain block has a single loop, its outer boundary, so the first loop
        // is the whole answer and holds four fins.
        PK_LOOP_ask_fins(loops[0], &n, &fins);
        std::vector<int> out(fins, fins + n);
        PK_MEMORY_free(fins);
        PK_MEMORY_free(loops);
        return out;
    }
    return {};
}

}  // namespace

TEST(ModelOpsEdgeChains, ChainsInAnyOrderBecomeSheetsClosedByALine) {
    opstest::StartKernel();
    QVModelOps ops;
    struct Case {
        const char* name;
        bool closed;
        std::vector<int> order;
        bool bcurves;
    } cases[] = {
        {"closed chain in order", true, {0, 1, 2, 3}, false},
        {"closed chain out of order", true, {0, 2, 1, 3}, false},
        {"closed chain reversed and shuffled", true, {3, 1, 0, 2}, false},
        {"open U closed by a line", false, {0, 1, 2}, false},
        {"open U shuffled", false, {2, 0, 1}, false},
        {"B-curve chain out of order", true, {1, 3, 0, 2}, true},
        {"open B-curve U shuffled", false, {1, 2, 0}, true},
    };
    // Each case builds new edges, so no case depends on what an earlier sheet did with its input.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> edges = RectangleEdges(c.closed, c.bcurves);
        std::vector<int> given;
        // The order holds indices into the rectangle's edges: {0, 2, 1, 3} hands over y = 0, y =
        // 4, x = 6, x = 0, where the first two do not touch each other.
        for (int i : c.order) given.push_back(edges[static_cast<size_t>(i)]);
        // Counted after the wire was made, so the expected increase of one is the sheet alone.
        const int parts = opstest::PartCount();
        const QVBody sheet = ops.MakeSheetFromEdges(ListOf(given), nullptr, 0, QVUnitVector(0, 0, 1), 0);
        ASSERT_TRUE(sheet.IsValid());
        EXPECT_EQ(opstest::PartCount(), parts + 1);
        EXPECT_NEAR(opstest::Amount(sheet.GetTag()), 24.0, 1e-6);
        // Four edges in the open cases as well: three given ones plus the line that closes the U.
        EXPECT_EQ(opstest::EdgesOf(sheet.GetTag()).size(), 4u);
    }
}

TEST(ModelOpsEdgeChains, SingleEdgesAndBrokenChains) {
    opstest::StartKernel();
    QVModelOps ops;
    const int circle = opstest::Circle(QVPosition(0, 0, 0), QVVector(0, 0, 1), 2.0);
    PK_INTERVAL_t whole;
    PK_CURVE_ask_interval(circle, &whole);
    // The edge covers the full interval of the circle, so it closes on itself and needs no closing
    // line; the area is pi * 2 * 2 = 4 pi.
    const QVBody disc = ops.MakeSheetFromEdges(ListOf({WireOfCurve(circle, whole.value[0], whole.value[1])}), nullptr, 0,
                                               QVUnitVector(0, 0, 1), 0);
    ASSERT_TRUE(disc.IsValid());
    EXPECT_NEAR(opstest::Amount(disc.GetTag()), 4.0 * QV_PI, 1e-4);
    // Half the circle: the arc and the line across it.
    const QVBody half = ops.MakeSheetFromEdges(ListOf({WireOfCurve(circle, 0.0, QV_PI)}), nullptr, 0,
                                               QVUnitVector(0, 0, 1), 0);
    ASSERT_TRUE(half.IsValid());
    EXPECT_NEAR(opstest::Amount(half.GetTag()), 2.0 * QV_PI, 1e-4);

    const std::vector<int> edges = RectangleEdges(false);
    // A line that starts at (20, 20, 1), far from each corner of the rectangle, so it cannot be
    // joined to the chain.
    const int stray = opstest::PolygonEdges({QVPosition(20, 20, 1), QVPosition(30, 20, 1)}, false)[0];
    const int parts = opstest::PartCount();
    // Noted once the stray edge and the open rectangle exist, so that the four refused calls below
    // are the only source of newer entities.
    const int from = opstest::NextTag();
    EXPECT_TRUE(ops.MakeSheetFromEdges(ListOf({edges[0], edges[1], stray}), nullptr, 0, QVUnitVector(0, 0, 1), 0).IsNull());
    // The edges are good here; what is refused is the normal, built from a vector only half of
    // QV_RESABS long.
    EXPECT_TRUE(ops.MakeSheetFromEdges(ListOf(edges), nullptr, 0, QVUnitVector(QVVector(0, 0, QV_RESABS / 2)), 0).IsNull());
    EXPECT_TRUE(ops.MakeSheetFromEdges(ListOf(edges), nullptr, 2, QVUnitVector(0, 0, 1), 0).IsNull());  // fewer curves than edges
    EXPECT_TRUE(ops.MakeSheetFromEdges(QVTagList(), nullptr, 0, QVUnitVector(0, 0, 1), 0).IsNull());
    EXPECT_EQ(opstest::PartCount(), parts);
    // Part counting sees bodies but not loose curves, so a curve copied before a refusal would
    // show up only in this check.
    EXPECT_EQ(opstest::LiveEntitiesSince(from), 0);
}

TEST(ModelOpsEdgeChains, ChainTestsAndOrdering) {
    opstest::StartKernel();
    const std::vector<int> e = RectangleEdges(true);
    // A value the function does not produce, so that a later -1 proves the output was left alone.
    int closed = -1;
    EXPECT_EQ(IsEdgeChainOrdered(ListOf(e), closed, nullptr), 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(IsEdgeChainOrdered(ListOf({e[0], e[1], e[2]}), closed, nullptr), 1);
    EXPECT_EQ(closed, 0);
    closed = -1;
    // The sides y = 0 and y = 4 share no corner. The answer is 0 and the closed flag keeps its -1,
    // so callers must look at the result before they read the flag.
    EXPECT_EQ(IsEdgeChainOrdered(ListOf({e[0], e[2]}), closed, nullptr), 0);
    EXPECT_EQ(closed, -1);
    EXPECT_EQ(IsEdgeChainOrdered(QVTagList(), closed, nullptr), 0);

    QVTagList ordered;
    ASSERT_EQ(OrderEdgeChain(ListOf({e[2], e[0], e[3], e[1]}), ordered, nullptr), 1);
    ASSERT_EQ(ordered.GetCount(), 4);
    // The result is judged by the order test and not by a fixed sequence, because a closed chain
    // may start at more than one edge.
    EXPECT_EQ(IsEdgeChainOrdered(ordered, closed, nullptr), 1);
    EXPECT_EQ(closed, 1);

    QVPosition common;
    const double loose = 1e-3;
    EXPECT_EQ(FindCommonEndPosition(QVEdge(e[0]), QVEdge(e[1]), &common, nullptr), 1);
    EXPECT_TRUE(common == QVPosition(6, 0, 1));
    // The nearest ends of these two sides are 4 apart, so even a tolerance of 1e-3 finds nothing
    // in common. The position output is null here, which is accepted.
    EXPECT_EQ(FindCommonEndPosition(QVEdge(e[0]), QVEdge(e[2]), nullptr, &loose), 0);
}

TEST(ModelOpsCoEdgeProfiles, CornerPositionsOfACoEdgeChain) {
    // Block starts the kernel session itself, so no StartKernel call is needed first.
    const int block = opstest::Block(QVPosition(0, 0, 0), QVPosition(6, 4, 2));
    const std::vector<int> fins = TopFins(block);
    ASSERT_EQ(fins.size(), 4u);
    // Passed as the last argument, this default position leaves the chain's own end in place, as
    // pos[3] == e2 shows below; another point, such as q, replaces an end.
    const QVPosition origin;
    // Three coedges fill four slots, indices 0 to 3, so eight leave room to spare.
    QVPosition pos[8];
    // One coedge: its start and end, whatever else is given.
    ASSERT_EQ(QVModelOps::GetCoEdgeProfilePositions(pos, ListOf({fins[0]}), 1, 3, QVPosition(1, 1, 1), 1, 1,
                                                    QVPosition(5, 5, 5)),
              1);
    QVPosition s, e;
    QVCoEdge(fins[0]).GetStartEndParamsPos(nullptr, nullptr, &s, &e);
    EXPECT_TRUE(pos[0] == s);
    EXPECT_TRUE(pos[1] == e);
    // Three coedges of one loop: the free start, two corners and the free end.
    ASSERT_EQ(QVModelOps::GetCoEdgeProfilePositions(pos, ListOf({fins[0], fins[1], fins[2]}), 0, 0, origin, 0, 0, origin), 1);
    QVPosition e2;
    QVCoEdge(fins[2]).GetStartEndParamsPos(nullptr, nullptr, nullptr, &e2);
    EXPECT_TRUE(pos[0] == s);
    EXPECT_TRUE(pos[1] == e);
    EXPECT_TRUE(pos[3] == e2);
    // An end point replaces the last position with c = 0 and the first with c = 3.
    const QVPosition q(5, 5, 5);
    ASSERT_EQ(QVModelOps::GetCoEdgeProfilePositions(pos, ListOf({fins[0], fins[1], fins[2]}), 0, 0, origin, 0, 0, q), 1);
    EXPECT_TRUE(pos[3] == q);
    EXPECT_TRUE(pos[0] == s);
    ASSERT_EQ(QVModelOps::GetCoEdgeProfilePositions(pos, ListOf({fins[0], fins[1], fins[2]}), 0, 3, origin, 0, 0, q), 1);
    EXPECT_TRUE(pos[0] == q);
    EXPECT_TRUE(pos[3] == e2);
    // A coedge of another loop breaks the chain.
    const int other = TopFins(opstest::Block(QVPosition(10, 0, 0), QVPosition(12, 2, 2)))[0];
    // The other block lies at x from 10 to 12. Its fin belongs to a different loop, and the result
    // is 0 although the first two coedges do follow each other.
    EXPECT_EQ(QVModelOps::GetCoEdgeProfilePositions(pos, ListOf({fins[0], fins[1], other}), 0, 0, origin, 0, 0, origin), 0);
}

TEST(ModelOpsCoEdgeProfiles, ChainOfCoEdgesBecomesTheSectionSheet) {
    opstest::StartKernel();
    QVModelOps ops;
    const int block = opstest::Block(QVPosition(0, 0, 0), QVPosition(6, 4, 2));
    const std::vector<int> fins = TopFins(block);
    ASSERT_EQ(fins.size(), 4u);
    const QVPosition origin;
    // Three of the four sides of the 6 x 4 top face are given, and the missing side is closed by a
    // line, so the area is 24 whichever side the loop starts with.
    const QVBody section = ops.MakeSheetFromCoEdgeProfile(ListOf({fins[0], fins[1], fins[2]}), 0, 0, origin, 0, 0, 0, origin);
    ASSERT_TRUE(section.IsValid());
    EXPECT_NEAR(opstest::Amount(section.GetTag()), 24.0, 1e-6);
    // Cut at a point inside the second coedge: the first is not used, the profile starts at the
    // point and runs on along the third coedge, back to the point.
    QVPosition a, b, mid;
    QVCoEdge(fins[1]).GetStartEndParamsPos(nullptr, nullptr, &a, &b);
    mid = interpolate(0.5, a, b);
    QVPosition s2, e2;
    QVCoEdge(fins[2]).GetStartEndParamsPos(nullptr, nullptr, &s2, &e2);
    const QVBody cut = ops.MakeSheetFromCoEdgeProfile(ListOf({fins[0], fins[1], fins[2]}), 1, 1, mid, 0, 0, 0, origin);
    ASSERT_TRUE(cut.IsValid());
    // The cut profile is the triangle mid, s2, e2, and half the length of the cross product is its
    // area. If the second side is 6 long this is 3 * 4 / 2 = 6, and if it is 4 long it is 2 * 6 /
    // 2 = 6, so the start of the loop does not matter.
    EXPECT_NEAR(opstest::Amount(cut.GetTag()), 0.5 * ((s2 - mid) * (e2 - mid)).len(), 1e-6);
    // A chain that covers its whole loop is refused, and leaves nothing behind.
    const int parts = opstest::PartCount();
    // Noted after the two sheets above were made, so that they are not counted as leftovers of the
    // refused call.
    const int from = opstest::NextTag();
    // All four fins are passed, so the chain already returns to its start and has no open side
    // left to close.
    EXPECT_TRUE(ops.MakeSheetFromCoEdgeProfile(ListOf(fins), 0, 0, origin, 0, 0, 0, origin).IsNull());
    EXPECT_EQ(opstest::PartCount(), parts);
    EXPECT_EQ(opstest::LiveEntitiesSince(from), 0);
}

namespace {

// A line edge from a to b of a wire of its own.
int LineEdge(const QVPosition& a, const QVPosition& b) { return opstest::PolygonEdges({a, b}, false)[0]; }

// Copies the first n slots so they can be compared by index; n must not be larger than the array.
// The longest case below asks for five of six slots.
std::vector<QVPosition> Written(const QVPosition* slots, int n) { return std::vector<QVPosition>(slots, slots + n); }

}  // namespace

TEST(ModelOpsEdgeChains, VertexPositionsOfAChainInChainOrder) {
    opstest::StartKernel();
    const QVPosition p0(0, 0, 1), p1(6, 0, 1), p2(6, 4, 1), p3(0, 4, 1);
    // A point that no chain here passes through, so a slot that still equals it was not written.
    const QVPosition unset(-7, -7, -7);
    // Each edge lies in a wire of its own, so touching ends share no kernel vertex and the chain
    // can be recognised only by comparing positions.
    const int a = LineEdge(p0, p1), b = LineEdge(p1, p2), bReversed = LineEdge(p2, p1), c = LineEdge(p2, p3);
    const int closing = LineEdge(p2, p0);
    // The edge a the other way round. Both ends of a then meet this edge, so the two form a loop,
    // and the expected list starts at p1 and not at p0.
    const int back = LineEdge(p1, p0);
    struct Case {
        const char* name;
        std::vector<int> edges;
        int result;
        std::vector<QVPosition> expected;  // the slots written, then the first slot left alone
    } cases[] = {
        {"open chain", {a, b, c}, 1, {p0, p1, p2, p3, unset}},
        {"closed loop", {a, b, closing}, 1, {p0, p1, p2, unset}},
        {"an edge listed backwards", {a, bReversed, c}, 1, {p0, p1, p2, p3, unset}},
        {"two edges closing a loop", {a, back}, 1, {p1, p0, unset}},
        {"a single edge", {b}, 1, {p1, p2, unset}},
        {"edges that do not touch", {a, c}, 0, {unset}},
        {"no edges", {}, 0, {unset}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // All slots are reset for each case, so positions from the previous case cannot pass for
        // new ones.
        QVPosition slots[6] = {unset, unset, unset, unset, unset, unset};
        const double tolerance = 0.0;
        EXPECT_EQ(GetEdgeChainPositions(ListOf(k.edges), slots, tolerance), k.result);
        const std::vector<QVPosition> got = Written(slots, static_cast<int>(k.expected.size()));
        // The last expected value is the marker, which also checks that writing stopped in time.
        // The closed loop of three edges gives p0, p1, p2 and no second p0; the refused chains
        // must leave even slot 0 alone.
        for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i] == k.expected[i]) << i;
    }
    const double zero = 0.0;
    // The chain itself is good, so the 0 comes from the missing output array.
    EXPECT_EQ(GetEdgeChainPositions(ListOf({a, b}), nullptr, zero), 0);

    // The rectangle's edges on B-curves, open and closed, give its corners in chain order.
    const std::vector<QVPosition> rectangle = {QVPosition(0, 0, 1), QVPosition(6, 0, 1), QVPosition(6, 4, 1),
                                               QVPosition(0, 4, 1)};
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "closed B-curve chain" : "open B-curve chain");
        QVPosition corners[5] = {unset, unset, unset, unset, unset};
        ASSERT_EQ(GetEdgeChainPositions(ListOf(RectangleEdges(closed, true)), corners, zero), 1);
        // Compared by distance because the ends come from evaluated B-curves, which may differ
        // from the exact corners by rounding.
        for (size_t i = 0; i < rectangle.size(); ++i) EXPECT_LT(corners[i].distance(rectangle[i]), 1e-9) << i;
        // Three open edges have four ends and four closed edges have four corners, so slot 4 stays
        // unwritten in both rounds.
        EXPECT_TRUE(corners[4] == unset);
    }

    // A full circle gives its seam point twice.
    const int circle = opstest::Circle(QVPosition(0, 0, 0), QVVector(0, 0, 1), 2.0);
    PK_INTERVAL_t whole;
    PK_CURVE_ask_interval(circle, &whole);
    const int ring = WireOfCurve(circle, whole.value[0], whole.value[1]);
    // Two slots are needed for one edge, because a single edge gives its start and its end even
    // where both are the same point.
    QVPosition seam[2] = {unset, unset};
    ASSERT_EQ(GetEdgeChainPositions(ListOf({ring}), seam, zero), 1);
    EXPECT_TRUE(seam[0] == seam[1]);
    // Equal slots alone would also hold if neither had been written; the distance of 2 from the
    // centre shows that a point on the circle was stored.
    EXPECT_NEAR(seam[0].distance(QVPosition(0, 0, 0)), 2.0, 1e-9);
}

// Tolerance 0 stands for 1e-8: ends 1e-9 apart are one vertex, ends 1e-7 apart are not, unless a
// wider tolerance is given.
TEST(ModelOpsEdgeChains, VertexPositionsWithinTheTolerance) {
    opstest::StartKernel();
    const QVPosition p0(0, 0, 0), p1(5, 0, 0), p2(5, 5, 0);
    const int a = LineEdge(p0, p1);
    const int near = LineEdge(QVPosition(5 + 1e-9, 0, 0), p2);
    const int far = LineEdge(QVPosition(5 + 1e-7, 0, 0), p2);
    QVPosition slots[3];
    const double zero = 0.0, loose = 1e-6;
    ASSERT_EQ(GetEdgeChainPositions(ListOf({a, near}), slots, zero), 1);
    // Only the outer ends are compared. The shared vertex has two candidate positions 1e-9 apart,
    // and the test does not fix which one is stored.
    EXPECT_TRUE(slots[0] == p0);
    EXPECT_TRUE(slots[2] == p2);
    EXPECT_EQ(GetEdgeChainPositions(ListOf({a, far}), slots, zero), 0);
    // The same edges as in the line above: the gap of 1e-7 exceeds 1e-8 but lies within 1e-6.
    EXPECT_EQ(GetEdgeChainPositions(ListOf({a, far}), slots, loose), 1);
}

// The sheet makers build their bounding curves (copies of edge curves, closing lines, profile lines
// and arcs, gap-closing lines) as orphans and the sheet's edges take copies of them: a sheet made and
// deleted leaves nothing behind, on line edges and on their B-curve twins, and the caller's own
// curves stay.
TEST(ModelOpsEdgeChains, SheetsMadeAndDeletedLeaveNothingBehind) {
    opstest::StartKernel();
    QVModelOps ops;
    const QVUnitVector up(0, 0, 1);
    const std::vector<int> closedLines = RectangleEdges(true), openLines = RectangleEdges(false);
    const std::vector<int> closedB = RectangleEdges(true, true), openB = RectangleEdges(false, true);
    // The side x = 4 of a 4 x 3 rectangle. The polylines below supply y = 0 and y = 3, and the
    // side x = 0 is left to be closed, which gives the area 12.
    const std::vector<int> side = opstest::PolygonEdges({QVPosition(4, 0, 0), QVPosition(4, 3, 0)}, false);
    const std::vector<int> sideB = opstest::BCurvePolygonEdges({QVPosition(4, 0, 0), QVPosition(4, 3, 0)}, false);
    const QVPosition first[2] = {QVPosition(0, 0, 0), QVPosition(4, 0, 0)};
    const QVPosition second[2] = {QVPosition(4, 3, 0), QVPosition(0, 3, 0)};
    // A chain of lines with gaps of g at the corners, closed by new lines.
    const double g = 1e-4;
    // The gap at (6, 0) runs from (6 - g, 0) to (6, g) and is about 1.41e-4 wide; the other three
    // corners have gaps of exactly g. The corner cut off at (6, 0) has an area of g * g / 2 =
    // 5e-9, far below the 1e-3 allowed for the area.
    const std::vector<int> gapped = {
        opstest::Line(QVPosition(0, 0, 0), QVPosition(6 - g, 0, 0)), opstest::Line(QVPosition(6, g, 0), QVPosition(6, 4, 0)),
        opstest::Line(QVPosition(6 - g, 4, 0), QVPosition(0, 4, 0)), opstest::Line(QVPosition(0, 4 - g, 0), QVPosition(0, g, 0))};
    // Lines are infinite, so each needs its used part. Parameters are distances from the line's
    // first point: the last line runs from y = 4 - g down to y = g, hence 4 - 2 * g.
    const QVInterval gappedParts[4] = {QVInterval(0, 6 - g), QVInterval(0, 4 - g), QVInterval(0, 6 - g),
                                       QVInterval(0, 4 - 2 * g)};
    const QVPosition profile[4] = {QVPosition(0, 0, 0), QVPosition(6, 0, 0), QVPosition(6, 4, 0), QVPosition(0, 4, 0)};
    const int lineKinds[4] = {0, 0, 0, 0};
    const QVPosition halfDisc[2] = {QVPosition(2, 0, 0), QVPosition(-2, 0, 0)};
    // Kind 1 is the arc from (2, 0) to (-2, 0) and kind 0 the line back. Radii and centres are
    // listed per segment, so the line's entries are only fillers. The area is half of pi * 2 * 2.
    const int arcKinds[2] = {1, 0};
    const double radii[2] = {2.0, 0.0};
    const QVPosition centres[2] = {QVPosition(0, 0, 0), QVPosition()};
    struct Case {
        const char* name;
        // A callable and not a finished sheet, so that building happens inside the loop, after the
        // counts were taken. The lambdas capture by reference and must run while the arrays above
        // exist.
        std::function<QVBody()> make;
        double area;
    } cases[] = {
        {"closed line chain", [&] { return ops.MakeSheetFromEdges(ListOf(closedLines), nullptr, 0, up, 0); }, 24.0},
        {"open line chain shuffled, closed by a line",
         [&] { return ops.MakeSheetFromEdges(ListOf({openLines[2], openLines[0], openLines[1]}), nullptr, 0, up, 0); }, 24.0},
        {"closed B-curve chain out of order",
         [&] { return ops.MakeSheetFromEdges(ListOf({closedB[1], closedB[3], closedB[0], closedB[2]}), nullptr, 0, up, 0); },
         24.0},
        {"open B-curve chain, closed by a line", [&] { return ops.MakeSheetFromEdges(ListOf(openB), nullptr, 0, up, 0); },
         24.0},
        {"polylines and a line edge",
         [&] { return ops.MakeSheetFromPolylinesAndEdges(ListOf(side), first, second, 1, 1, up, 0); }, 12.0},
        {"polylines and a B-curve edge",
         [&] { return ops.MakeSheetFromPolylinesAndEdges(ListOf(sideB), first, second, 1, 1, up, 0); }, 12.0},
        {"gapped curve chain", [&] { return ops.MakeSheetFromCurveChain(ListOf(gapped), up, gappedParts); }, 24.0},
        {"profile of lines", [&] { return ops.MakeSheetFromProfile(4, profile, up, lineKinds, nullptr, nullptr); }, 24.0},
        {"profile of an arc and a line",
         [&] { return ops.MakeSheetFromProfile(2, halfDisc, up, arcKinds, radii, centres); }, 2.0 * QV_PI},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int parts = opstest::PartCount();
        const int from = opstest::NextTag();
        const QVBody sheet = c.make();
        ASSERT_TRUE(sheet.IsValid());
        EXPECT_NEAR(opstest::Amount(sheet.GetTag()), c.area, 1e-3);
        PK_BODY_t body = sheet.GetTag();
        // Deleting the body removes the geometry it owns. A bounding curve that was not cleaned up
        // is an orphan outside the body, survives this call and is found by the entity count.
        ASSERT_EQ(PK_ENTITY_delete(1, &body), PK_ERROR_no_errors);
        EXPECT_EQ(opstest::PartCount(), parts);
        EXPECT_EQ(opstest::LiveEntitiesSince(from), 0);
    }
    // The opposite check: these curves were passed in by the caller as orphans and must outlive
    // the sheet built from them.
    for (int curve : gapped) {
        PK_LOGICAL_t alive = PK_LOGICAL_false;
        EXPECT_EQ(PK_ENTITY_is(curve, &alive), PK_ERROR_no_errors);
        EXPECT_TRUE(alive);
    }
}
