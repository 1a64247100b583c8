// The tests of whether a projection surely shows answer as they do when every edge of every sheet
// is searched for its nearest point and the faces are asked first: on traced polygons (many short
// lines), exact sectors (arcs and lines), a holed plate (a circle among lines) and small squares,
// at several sizes and margins, with points spread over the sheets and just beside their edges; on
// the analytic sheets and their B-surface copies.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KernelFixtures.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "ProjectionFixtures.h"
#include "genmill/QVFaceProjector.h"
#include "genmill/QVProjectionSteps.h"
#include "geometry/QVBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"
#include "geometry/QVVector.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"

using genmill::QVFaceProjection;
using genmill::projecting::BesidePoint;

namespace shown_test {

using genmill::projecting::Diff;
using genmill::projecting::Length;
using genmill::projecting::Moved;

using gmtest::kVariants;
using gmtest::MakeVariant;
using gmtest::Variant;

// A quarter turn in radians, the angle the sector fixtures are given.
constexpr double kQuarter = 1.5707963267948966;

// The sheet of the top face (at z = top) of the solid `make` builds, in the variant's form.
int TopSheet(const std::function<int()>& make, double top, const Variant& v) {
    const int body = MakeVariant(make, v);
    if (body == 0) return 0;
    const int face = gmtest::PlaneFace(body, 0, 0, 1, top);
    const QVBody sheet = face != 0 ? CreateFaceSheetBody(QVFace(face)) : QVBody();
    int doomed = body;
    PK_ENTITY_delete(1, &doomed);
    return sheet.GetTag();
}

QVTagList Edges(const QVBody& body) {
    QVTagList edges;
    body.GetAllEdges(edges);
    return edges;
}

QVTagList Faces(const QVBody& body) {
    QVTagList faces;
    body.GetAllFaces(faces);
    return faces;
}

// Moves each of the six sides outward by the given distance, so a point that misses the grown box
// is farther than that distance from whatever the original box encloses.
QVBox GrownBy(const QVBox& box, double by) {
    const QVPosition low = box.low(), high = box.high();
    return QVBox(QVPosition(low[0] - by, low[1] - by, low[2] - by), QVPosition(high[0] + by, high[1] + by, high[2] + by));
}

// ---- The tests as they read every edge, the faces first -----------------------------------------

int PlainOnFace(const QVBody& body, const QVPosition& p) {
    const QVTagList faces = Faces(body);
    for (int f = 0; f < faces.num_entry(); ++f)
        if (IsPointOnFace(QVFace(faces[f]), p, 0) != 0) return 1;
    return 0;
}

// Gives 1 only when the nearest point of each edge was found and lies strictly beyond the margin.
// A failed search or a distance equal to the margin gives 0, so doubt never counts as being clear
// of the edges. A body without edges gives 1.
int PlainFartherThanEdges(const QVBody& body, const QVPosition& p, double margin) {
    const QVTagList edges = Edges(body);
    for (int e = 0; e < edges.num_entry(); ++e) {
        QVPosition q;
        if (!GetClosestPointOnEdge(QVEdge(edges[e]), p, q, nullptr) || q.distance(p) <= margin) return 0;
    }
    return 1;
}

// Answers 1 only for a point that is off the faces and also clear of the edges by more than the
// margin. With a margin of 1e-4, a point 5e-5 out from a straight side is still in the grown box
// and off the face, but its edge distance is too small, so the answer is 0.
int PlainSurelyOutside(const QVFaceProjection& projection, const QVPosition& p, double margin) {
    // A point that misses the grown box is settled here without asking the kernel about faces or
    // edges.
    if (!(GrownBy(projection.m_projectedBox, margin) >> p)) return 1;
    const QVBody body(projection.m_projectedBody);
    if (PlainOnFace(body, p)) return 0;
    return PlainFartherThanEdges(body, p, margin);
}

// Not the opposite of the outside test: within the margin of an edge both answer 0, whichever side
// of the edge the point is on.
int PlainWellInside(const QVBody& body, const QVPosition& p, double margin) {
    return PlainOnFace(body, p) && PlainFartherThanEdges(body, p, margin);
}

// The depth is the distance to the nearest edge, so a move shorter than it cannot leave the sheet.
// Off the faces, or when an edge search fails, it is 0.0, which promises no room at all.
double PlainDepthInside(const QVFaceProjection& projection, const QVPosition& p) {
    const QVBody body(projection.m_projectedBody);
    if (!PlainOnFace(body, p)) return 0.0;
    double depth = 1e300;
    const QVTagList edges = Edges(body);
    for (int e = 0; e < edges.num_entry(); ++e) {
        QVPosition q;
        if (!GetClosestPointOnEdge(QVEdge(edges[e]), p, q, nullptr)) return 0.0;
        depth = std::fmin(depth, q.distance(p));
    }
    return depth;
}

// One trial point that is surely outside all the earlier sheets proves that the projection shows.
// A result of 0 says only that none of the tried points proved it, not that the projection is
// hidden.
int PlainSurelyShown(const QVFaceProjection& projection, const AQVList<QVFaceProjection*>& earlier, double margin) {
    // With nothing earlier there is nothing to be covered by, so the edges are not even read.
    if (earlier.GetCount() == 0) return 1;
    std::vector<QVPosition> points;
    const QVTagList edges = Edges(QVBody(projection.m_projectedBody));
    for (int e = 0; e < edges.num_entry(); ++e) {
        const QVEdge edge(edges[e]);
        // Ends are not tried: round a closed loop the end of one edge is the start of the next.
        points.push_back(GetEdgeStartPos(edge));
        points.push_back(edge.GetMidPos());
    }
    for (const QVPosition& p : points) {
        int outside = 1;
        for (int i = 0; i < earlier.GetCount() && outside; ++i) {
            // Missing this sheet's grown box leaves the point outside as far as this sheet goes,
            // and the loop moves on to the next one.
            if (!(GrownBy(earlier[i]->m_projectedBox, margin) >> p)) continue;
            const QVBody body(earlier[i]->m_projectedBody);
            outside = !PlainOnFace(body, p) && PlainFartherThanEdges(body, p, margin);
        }
        if (outside) return 1;
    }
    return 0;
}

// Halves the step for as long as the next half stays above 1.2 margins. For a step of 10 margins
// it runs 5, 2.5, 1.25 and stops there, since 0.625 is too small. For the steps used here, never
// below 10 margins, the result lies above 1.2 and at most at 2.4 margins.
double PlainNearestCloserPoint(double off, double margin) {
    double d = 0.5 * off;
    while (0.5 * d > 1.2 * margin) d *= 0.5;
    return d;
}

// Steps off the middle of each earlier edge to both sides and looks for a point well inside the
// projection that no other sheet may cover. The first such point ends the search with 1. Points
// that are covered but might show nearer the edge are appended to the list, which therefore
// follows the order of sheets, edges and sides, and keeps what was added before an early return.
int PlainShowsBesideEarlier(const QVFaceProjection& projection, const AQVList<QVFaceProjection*>& earlier,
                            const QVUnitVector& normal, double margin, const genmill::projecting::HoldingPoint& holding,
                            std::vector<BesidePoint>& covered) {
    const QVBox box = GrownBy(projection.m_projectedBox, margin);
    const QVVector n(normal[0], normal[1], normal[2]);
    for (int i = 0; i < earlier.GetCount(); ++i) {
        const QVTagList edges = Edges(QVBody(earlier[i]->m_projectedBody));
        for (int e = 0; e < edges.num_entry(); ++e) {
            const QVEdge edge(edges[e]);
            const QVPosition mid = edge.GetMidPos();
            if (!(box >> mid)) continue;
            const QVPosition start = GetEdgeStartPos(edge), end = edge.GetEndPos();
            QVVector across;
            // With clearly separate ends the direction is the normal crossed with the chord, which
            // lies in the plane and square to the chord. For normal (0, 0, 1) and chord (c0, c1,
            // 0) it is (-c1, c0, 0).
            if (start.distance(end) > 10.0 * margin) {
                const QVVector chord = Diff(end, start);
                across = QVVector(n[1] * chord[2] - n[2] * chord[1], n[2] * chord[0] - n[0] * chord[2],
                                  n[0] * chord[1] - n[1] * chord[0]);
            } else {
                // A closed edge has no chord to turn. On a full circle the middle lies opposite
                // the start, so this difference is a diameter and meets the circle squarely at the
                // middle.
                across = Diff(mid, start);
            }
            const double length = Length(across);
            // A zero length gives no direction to step in; written this way the test also drops a
            // length that is not a number.
            if (!(length > 0.0)) continue;
            // The step is at least ten margins, so the point can clear the edge by more than the
            // margin, and it grows with long edges. An arc 0.1414 long gives 1.4e-4 at margin
            // 1e-5, but 1e-3 at margin 1e-4, where the ten margins win.
            const double off = std::fmax(10.0 * margin, 1e-3 * edge.GetLength());
            for (const double side : {1.0, -1.0}) {
                BesidePoint beside{mid, across, length, side, off};
                const QVPosition p = beside.At(off);
                const int inside = (box >> p) && PlainWellInside(QVBody(projection.m_projectedBody), p, margin);
                if (inside) {
                    AQVList<QVFaceProjection*> others;
                    // The callback only proposes sheets; each one is still put to the outside test
                    // below, and the projection itself is passed over.
                    holding(p, others);
                    int shows = 1;
                    for (int k = 0; k < others.GetCount() && shows; ++k)
                        if (others[k] != &projection && !PlainSurelyOutside(*others[k], p, margin)) {
                            // The depth comes from the first sheet that may cover the point, and
                            // the loop stops there. It is 0.0 when the point is off that sheet's
                            // face but within the margin of its edges.
                            beside.depth = PlainDepthInside(*others[k], p);
                            shows = 0;
                        }
                    if (shows) return 1;
                }
                // Nearer points lie up to this difference back towards the edge. If the covering
                // sheet reaches deeper than that, less the margin, they would still be covered and
                // the point is not worth keeping. The inside test comes first because the depth is
                // worked out only for inside points.
                if (inside && off - PlainNearestCloserPoint(off, margin) >= beside.depth + margin) covered.push_back(beside);
            }
        }
    }
    return 0;
}

// ---- Fixtures -----------------------------------------------------------------------------------

struct Sheet {
    const char* name;
    std::function<int()> make;
    // Height of the face to lift off the solid; sheets are compared with each other only when
    // these heights are equal.
    double top;
};

// Traced polygons and exact sectors of a quarter turn about (0.1, 0.2), squares and a holed plate.
std::vector<Sheet> Sheets() {
    std::vector<Sheet> sheets;
    for (const double r : {3e-3, 6e-3, 9e-2}) {
        sheets.push_back({"polygon of 64 chords", [r] { return gmtest::PolygonSector(0.1, 0.2, r, 0, kQuarter, 64, 0); }, 5});
        sheets.push_back({"polygon of 16 chords outside", [r] { return gmtest::PolygonSector(0.1, 0.2, r, 0, kQuarter, 16, 1); }, 5});
        sheets.push_back({"sector", [r] { return gmtest::Sector(0.1, 0.2, r, 0, kQuarter); }, 5});
    }
    sheets.push_back({"holed plate", [] { return gmtest::BlockWithHole(); }, 10});
    return sheets;
}

// Fills in just the body and its box, the two fields the plain tests read. The caller owns the
// returned object and must delete it.
QVFaceProjection* ProjectionOf(int sheet) {
    auto* projection = new QVFaceProjection;
    projection->m_projectedBody = sheet;
    projection->m_projectedBox = QVBody(sheet).GetBox();
    return projection;
}

// Points over the sheet's box (widened by a tenth) and beside each edge's middle, square to its
// chord in the plane, at a half, one and a half and three margins on either side.
std::vector<QVPosition> PointsAbout(const QVFaceProjection& projection, double margin) {
    std::vector<QVPosition> points;
    const QVPosition low = projection.m_projectedBox.low(), high = projection.m_projectedBox.high();
    // The sheets are flat and level, so the middle height of the box lies in their plane.
    const double z = 0.5 * (low[2] + high[2]);
    const double wx = high[0] - low[0], wy = high[1] - low[1];
    // Eleven steps make twelve positions each way, 144 grid points, running from a tenth of the
    // width before the box to a tenth beyond it.
    constexpr int kAcross = 11;
    for (int i = 0; i <= kAcross; ++i)
        for (int j = 0; j <= kAcross; ++j)
            points.emplace_back(low[0] - 0.1 * wx + 1.2 * wx * i / kAcross, low[1] - 0.1 * wy + 1.2 * wy * j / kAcross, z);
    const QVTagList edges = Edges(QVBody(projection.m_projectedBody));
    for (int e = 0; e < edges.num_entry(); ++e) {
        const QVEdge edge(edges[e]);
        const QVPosition mid = edge.GetMidPos(), start = GetEdgeStartPos(edge), end = edge.GetEndPos();
        // The chord turned by a quarter in the xy plane, so the points step off the edge without
        // leaving the sheet's plane.
        QVVector across(-(end[1] - start[1]), end[0] - start[0], 0.0);
        // A closed edge starts where it ends and leaves a zero chord; the line from start to
        // middle serves instead, a diameter on a full circle.
        if (Length(across) < 1e-12) across = Diff(mid, start);
        const double length = Length(across);
        if (!(length > 0.0)) continue;
        // Half a margin falls within the band where neither side may be claimed, while one and a
        // half and three margins fall beyond it, so the points straddle the limit closely.
        for (const double k : {0.5, 1.5, 3.0})
            for (const double side : {1.0, -1.0}) points.push_back(Moved(mid, across, side * k * margin / length));
    }
    return points;
}

}  // namespace shown_test

using namespace shown_test;

// Whether a point lies surely outside a sheet, and whether a sheet surely shows beside an earlier
// one through its own edges, as every edge's nearest point tells.
TEST(ShownProjections, OutsideAndShownAnswerAsEveryEdgeSearched) {
    mdltest::StartKernel();
    const std::vector<Sheet> sheets = Sheets();
    for (const Variant& v : kVariants) {
        std::vector<QVFaceProjection*> projections;
        for (const Sheet& s : sheets) {
            const int sheet = shown_test::TopSheet(s.make, s.top, v);
            ASSERT_NE(sheet, 0) << v.name << ", " << s.name;
            projections.push_back(ProjectionOf(sheet));
        }
        // Counted afresh for each variant, so that a comparison in which both sides always gave
        // the same answer could not pass unnoticed.
        int outsideCount = 0, insideCount = 0;
        for (size_t k = 0; k < projections.size(); ++k)
            for (const double margin : {1e-5, 1e-4}) {
                SCOPED_TRACE(std::string(v.name) + ", " + sheets[k].name + ", margin " + std::to_string(margin));
                for (const QVPosition& p : PointsAbout(*projections[k], margin)) {
                    const int plain = PlainSurelyOutside(*projections[k], p, margin);
                    ASSERT_EQ(genmill::projecting::IsSurelyOutside(*projections[k], p, margin), plain)
                        << p[0] << " " << p[1] << " " << p[2];
                    (plain ? outsideCount : insideCount) += 1;
                }
            }
        // Both answers are given.
        EXPECT_GT(outsideCount, 0);
        EXPECT_GT(insideCount, 0);
        // Every sheet against every other one of the same plane (the sectors at z = 5 among
        // themselves), both answers among them.
        int shownCount = 0, hiddenCount = 0;
        for (size_t a = 0; a < projections.size(); ++a)
            for (size_t b = 0; b < projections.size(); ++b) {
                // Leaves the nine sheets at z = 5 as partners, 72 ordered pairs; the plate at z =
                // 10 has no partner here.
                if (a == b || sheets[a].top != sheets[b].top) continue;
                AQVList<QVFaceProjection*> earlier;
                earlier.Add(projections[b]);
                for (const double margin : {1e-5, 1e-4}) {
                    SCOPED_TRACE(std::string(v.name) + ", " + sheets[a].name + " after " + sheets[b].name);
                    // Order matters: a sector of radius 9e-2 shows past one of 3e-3, while the
                    // small one placed after the large one lies within it and finds no point
                    // surely outside.
                    const int plain = PlainSurelyShown(*projections[a], earlier, margin);
                    EXPECT_EQ(genmill::projecting::IsSurelyShown(*projections[a], earlier, margin), plain);
                    (plain ? shownCount : hiddenCount) += 1;
                }
            }
        EXPECT_GT(shownCount, 0);
        EXPECT_GT(hiddenCount, 0);
        // The list holds plain pointers, so the projections have to be released by hand before the
        // next variant builds its own.
        for (QVFaceProjection* projection : projections) delete projection;
    }
}

// Whether a sheet shows beside the edges of earlier ones, and the points it finds covered with how
// deep they lie, as every edge's nearest point tells: a sector beside a traced polygon inside it
// and a larger sector over both, a square under a holed plate showing through its hole or hidden,
// and a plate under a block set in a frame's hole with a gap narrower than a thousandth of the
// block's edges, which the points that far off them step over.
TEST(ShownProjections, ShownBesideEarlierAnswersAsEveryEdgeSearched) {
    mdltest::StartKernel();
    struct Case {
        const char* name;
        std::function<int()> later;
        std::vector<std::function<int()>> earlier;
        double top;
    };
    std::vector<Case> cases;
    // The 64 chords come out about 7.4e-5, 1.5e-4 and 2.2e-3 long, so at the margins 1e-5 and 1e-4
    // they fall on both sides of the ten-margin limit that chooses how the stepping direction is
    // made.
    for (const double r : {3e-3, 6e-3, 9e-2}) {
        // The ring between the two is a tenth of r wide. At r = 3e-3 that is 3e-4: a step of 1e-4
        // outward from the arc fits into it, one of 1e-3 goes past it.
        cases.push_back({"sector beside a polygon inside it",
                         [r] { return gmtest::Sector(0.1, 0.2, 1.1 * r, 0, kQuarter); },
                         {[r] { return gmtest::PolygonSector(0.1, 0.2, r, 0, kQuarter, 64, 0); }},
                         5});
        cases.push_back({"sector beside a polygon, a larger sector over both",
                         [r] { return gmtest::Sector(0.1, 0.2, 1.1 * r, 0, kQuarter); },
                         {[r] { return gmtest::PolygonSector(0.1, 0.2, r, 0, kQuarter, 64, 0); },
                          [r] { return gmtest::Sector(0.1, 0.2, 1.2 * r, 0, kQuarter); }},
                         5});
        cases.push_back({"polygon outside beside a sector",
                         [r] { return gmtest::PolygonSector(0.1, 0.2, r, 0, kQuarter, 16, 1); },
                         {[r] { return gmtest::Sector(0.1, 0.2, r, 0, kQuarter); }},
                         5});
    }
    cases.push_back({"square under a holed plate",
                     [] { return gmtest::Block(16, 16, 0, 24, 24, 10); },
                     {[] { return gmtest::BlockWithHole(); }},
                     10});
    cases.push_back({"square under a holed plate and a block over the hole",
                     [] { return gmtest::Block(16, 16, 0, 24, 24, 10); },
                     {[] { return gmtest::BlockWithHole(); }, [] { return gmtest::Block(10, 10, 0, 30, 30, 10); }},
                     10});
    // The block's edges are 20 long, so the step is 0.02 and lands at 30.02, past the gap from 30
    // to 30.01 and on the frame at depth 0.01. At margin 1e-5 the nearest closer point is about
    // 2e-5 from the edge, and 0.02 - 0.00002 exceeds 0.01 + 0.00001, so the point is recorded as
    // covered.
    cases.push_back({"plate under a block in a frame's hole, a narrow gap between",
                     [] { return gmtest::Block(0, 0, 0, 40, 40, 10); },
                     {[] { return gmtest::Block(10, 10, 0, 30, 30, 10); },
                      [] {
                          return gmtest::Subtract(gmtest::Block(0, 0, 0, 40, 40, 10),
                                                  gmtest::Block(9.99, 9.99, -1, 30.01, 30.01, 11));
                      }},
                     10});
    const QVUnitVector up(0, 0, 1);
    // Counted over all variants and cases together, since a single case need not give both
    // outcomes.
    int shownCount = 0, coveredCount = 0;
    for (const Variant& v : kVariants)
        for (const Case& c : cases) {
            const int laterSheet = shown_test::TopSheet(c.later, c.top, v);
            ASSERT_NE(laterSheet, 0) << v.name << ", " << c.name;
            std::unique_ptr<QVFaceProjection> later(ProjectionOf(laterSheet));
            // Owns the earlier projections while the list beside it holds bare pointers. Each
            // object sits on the heap, so those pointers stay good when this vector grows.
            std::vector<std::unique_ptr<QVFaceProjection>> owned;
            AQVList<QVFaceProjection*> earlier;
            for (const auto& make : c.earlier) {
                const int sheet = shown_test::TopSheet(make, c.top, v);
                ASSERT_NE(sheet, 0) << v.name << ", " << c.name;
                owned.emplace_back(ProjectionOf(sheet));
                earlier.Add(owned.back().get());
            }
            // Chooses by box alone, so it may offer a sheet that does not cover the point: the
            // frame's box also spans its own hole. Both searches are handed the same callback and
            // so get the same candidates.
            const auto holding = [&](const QVPosition& p, AQVList<QVFaceProjection*>& out) {
                for (int i = 0; i < earlier.GetCount(); ++i)
                    if (GrownBy(earlier[i]->m_projectedBox, 1e-5) >> p) out.AddUnique(earlier[i]);
            };
            for (const double margin : {1e-5, 1e-4}) {
                SCOPED_TRACE(std::string(v.name) + ", " + c.name + ", margin " + std::to_string(margin));
                std::vector<BesidePoint> plainCovered, covered;
                const int plain = PlainShowsBesideEarlier(*later, earlier, up, margin, holding, plainCovered);
                EXPECT_EQ(genmill::projecting::ShowsBesideEarlier(*later, earlier, up, margin, holding, covered), plain);
                // Must stop the test on a mismatch, because the loop below reads both lists by the
                // same index.
                ASSERT_EQ(covered.size(), plainCovered.size());
                for (size_t k = 0; k < covered.size(); ++k) {
                    // Compared without tolerance and in sequence: the searches have to visit edges
                    // and sides in the same order and arrive at the very same numbers, depth
                    // included.
                    EXPECT_EQ(covered[k].middle.distance(plainCovered[k].middle), 0.0);
                    EXPECT_EQ(covered[k].side, plainCovered[k].side);
                    EXPECT_EQ(covered[k].off, plainCovered[k].off);
                    EXPECT_EQ(covered[k].depth, plainCovered[k].depth);
                }
                shownCount += plain;
                coveredCount += static_cast<int>(plainCovered.size());
            }
        }
    // The cases show and cover points both.
    EXPECT_GT(shownCount, 0);
    EXPECT_GT(coveredCount, 0);
}
