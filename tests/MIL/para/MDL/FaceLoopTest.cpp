// The loop and face wrappers on sample parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "KernelFixtures.h"
#include "NurbsFaceFixtures.h"
#include "MIL/para/MDL/MDL.h"
#include "MIL/para/MDL/MILTessFacet.h"
#include "pk/api/pk.h"

namespace {

using namespace mdltest;

// The nut must hold all three kernel loop types. Only the outer loop counts as external; inner and
// winding loops both answer 0. The status is read as well for the inner loop, because a 0 that
// comes with MIL_OK is an answer and not a failure.
TEST(MDLLoop, OuterInnerAndWindingLoops) {
    const int body = ReceiveBody("xt/nut.x_t");
    // Zero stands for "not found", which the assertion after the search relies on. When a type
    // occurs more than once, the last loop of that type is kept.
    int outer = 0, inner = 0, winding = 0;
    for (int face : FacesOf(body))
        for (int loop : LoopsOf(face)) {
            const int type = LoopType(loop);
            if (type == PK_LOOP_type_outer_c) outer = loop;
            if (type == PK_LOOP_type_inner_c) inner = loop;
            if (type == PK_LOOP_type_winding_c) winding = loop;
        }
    ASSERT_TRUE(outer && inner && winding);
    EXPECT_EQ(MDLLoop(outer).IsExternal().GetValue(), 1);
    const MILResult<int> innerExternal = MDLLoop(inner).IsExternal();
    EXPECT_EQ(innerExternal.GetStatus(), MIL_OK);
    EXPECT_EQ(innerExternal.GetValue(), 0);
    EXPECT_EQ(MDLLoop(winding).IsExternal().GetValue(), 0);
}

// Compares each wrapper answer with the matching direct kernel call, on a face with three loops so
// that the step from loop to loop has a first, a middle and a last case.
TEST(MDLLoop, FinsFaceAndTheNextLoop) {
    const int body = ReceiveBody("xt/ring.x_t");
    const int face = FirstOf(FacesOf(body), [](int f) { return LoopsOf(f).size() == 3; });
    ASSERT_NE(face, 0);
    const std::vector<int> loops = LoopsOf(face);
    for (std::size_t i = 0; i < loops.size(); ++i) {
        const MDLLoop loop(loops[i]);
        int n = 0;
        // With a null array the kernel returns just the count, so there is no memory to free here.
        PK_LOOP_ask_fins(loops[i], &n, nullptr);
        EXPECT_EQ(loop.GetNumEdges().GetValue(), n);
        EXPECT_EQ(loop.GetFace().GetValue().GetTag(), face);
        PK_FIN_t first = 0;
        PK_LOOP_ask_first_fin(loops[i], &first);
        EXPECT_EQ(loop.GetFirstCoEdge().GetValue().GetTag(), first);
        const MILResult<MDLLoop> next = loop.GetNext();
        EXPECT_EQ(next.GetStatus(), MIL_OK);
        // GetNext follows the order of LoopsOf. For i = 0 and 1 it gives loops[1] and loops[2];
        // for i = 2 it gives a loop with tag 0, still with MIL_OK, so callers detect the end by
        // the tag and not by the status.
        EXPECT_EQ(next.GetValue().GetTag(), i + 1 < loops.size() ? loops[i + 1] : 0);
        const QVBox box = loop.GetBox().GetValue();
        EXPECT_FALSE(box.empty());
        EXPECT_TRUE(MDLFace(face).GetBox().GetValue() >> box);
    }
}

TEST(MDLFace, LoopsAndEdgesAreAppendedAndCountedByWhatWasAppended) {
    const int body = ReceiveBody("xt/ring.x_t");
    const int tag = FirstOf(FacesOf(body), [](int f) { return LoopsOf(f).size() == 3; });
    ASSERT_NE(tag, 0);
    const MDLFace face(tag);

    // The two values are no loop tags. They only fill the list beforehand, to show that the call
    // keeps earlier entries.
    AqvLinkList<int> loops;
    loops.push(11);
    loops.push(12);
    // The result counts what this call appended, not the length of the list: 3 loops are returned
    // while the list grows from 2 to 5 entries, and the first new one sits at index 2.
    EXPECT_EQ(face.GetAllLoops(loops).GetValue(), 3);
    EXPECT_EQ(loops.num_entry(), 5);
    EXPECT_EQ(loops[2], LoopsOf(tag)[0]);
    EXPECT_EQ(face.GetFirstLoop().GetValue().GetTag(), LoopsOf(tag)[0]);

    int n = 0;
    PK_FACE_ask_edges(tag, &n, nullptr);
    EXPECT_EQ(face.GetNumEdges().GetValue(), n);
    AqvLinkList<int> edges;
    edges.push(99);
    EXPECT_EQ(face.GetEdges(edges).GetValue(), n);
    EXPECT_EQ(edges.num_entry(), n + 1);
}

// Walks the body from GetFirstFace through GetNext and expects the same faces in the same order as
// FacesOf. The order check is an assertion because after one wrong step the remaining comparisons
// would all concern the wrong face.
TEST(MDLFace, SenseSurfaceBodyAndTheFacesOfTheBodyInOrder) {
    const int body = ReceiveBody("xt/ring.x_t");
    const std::vector<int> faces = FacesOf(body);
    MDLFace face = MDLBody(body).GetFirstFace().GetValue();
    for (std::size_t i = 0; i < faces.size(); ++i) {
        ASSERT_EQ(face.GetTag(), faces[i]);
        PK_SURF_t surf = 0;
        PK_LOGICAL_t orientation = 0;
        PK_FACE_ask_oriented_surf(faces[i], &surf, &orientation);
        EXPECT_EQ(face.GetSense().GetValue(), orientation ? 1 : 0);
        EXPECT_EQ(face.GetSurface().GetValue().GetTag(), surf);
        EXPECT_EQ(face.GetBody().GetValue().GetTag(), body);
        const MILResult<MDLFace> next = face.GetNext();
        EXPECT_EQ(next.GetStatus(), MIL_OK);
        face = next.GetValue();
    }
    // The last GetNext in the loop succeeded with a null face, so the walk ends on a null face and
    // not on an error status.
    EXPECT_EQ(face.IsNull(), 1);
}

TEST(MDLFace, ParameterBoxIsReorderedToLowHighPerDirection) {
    const int body = ReceiveBody("xt/nut.x_t");
    for (int tag : FacesOf(body)) {
        PK_UVBOX_t kernel;
        PK_FACE_find_uvbox(tag, &kernel);
        double uv[4];
        ASSERT_EQ(MDLFace(tag).GetUVBounds(uv).GetValue(), 1);
        // The kernel keeps both low values first, the wrapper keeps each direction together.
        // Kernel values {0, 1, 2, 3} become {0, 2, 1, 3}: u from 0 to 2, then v from 1 to 3.
        // Values are moved and not calculated, hence the exact comparison.
        EXPECT_EQ(uv[0], kernel.param[0]);
        EXPECT_EQ(uv[1], kernel.param[2]);
        EXPECT_EQ(uv[2], kernel.param[1]);
        EXPECT_EQ(uv[3], kernel.param[3]);
    }
}

TEST(MDLFace, PointsOnTheFaceItsBoundaryAndOffIt) {
    const int body = ReceiveBody("xt/ring.x_t");
    // A planar face and a point in the middle of one of its straight edges.
    const int tag = FirstOf(FacesOf(body), [](int f) {
        PK_SURF_t s = 0;
        PK_FACE_ask_surf(f, &s);
        return ClassOf(s) == PK_CLASS_plane && LoopsOf(f).size() == 3;
    });
    ASSERT_NE(tag, 0);
    const MDLFace face(tag);
    AqvLinkList<int> edges;
    face.GetEdges(edges);
    // Only the first four edges are tried, so the chosen face needs at least four, one of them
    // straight. A straight edge matters because the midpoint between its ends lies on it; on an
    // arc that midpoint would lie off the boundary.
    const int straight = FirstOf(std::vector<int>{edges[0], edges[1], edges[2], edges[3]},
                                 [](int e) { return EdgeCurveClass(e) == PK_CLASS_line; });
    ASSERT_NE(straight, 0);
    QVPosition a, b;
    MDLEdge(straight).GetStartEndParamsPos(nullptr, nullptr, &a, &b);
    const QVPosition onBoundary = interpolate(0.5, a, b);

    // The second argument decides about edges: 1 excludes them, so a boundary point is not on the
    // face, and 0 lets them count.
    EXPECT_EQ(face.IsPointOnFace(onBoundary, 1).GetValue(), 0);
    EXPECT_EQ(face.IsPointOnFace(onBoundary, 0).GetValue(), 1);

    // Move inwards a little: the nearest point of the face is then the point itself.
    const QVUnitVector normal = QVFace(tag).GetPlaneNormal();
    // The cross product of edge direction and face normal lies in the plane, perpendicular to the
    // edge. Its sign depends on how the edge runs, so it may point out of the face; the test below
    // then steps to the other side.
    const QVVector inward = ((b - a) * normal).normalize();
    QVPosition inside = onBoundary + inward * 1e-4;
    if (face.IsPointOnFace(inside, 1).GetValue() != 1) inside = onBoundary - inward * 1e-4;
    EXPECT_EQ(face.IsPointOnFace(inside, 1).GetValue(), 1);
    // The point is lifted 0.5 along the normal, so its nearest point on the face must be the foot
    // it was lifted from.
    const MILResult<QVPosition> closest = face.GetClosestPointOn(inside + normal * 0.5);
    EXPECT_EQ(closest.GetStatus(), MIL_OK);
    EXPECT_LT(closest.GetValue().distance(inside), 1e-9);

    // Two millionths off the plane is beyond the one-millionth limit, even with edges counted.
    // Being off the face is a regular answer: value 0 with MIL_OK.
    const MILResult<int> off = face.IsPointOnFace(inside + normal * 2e-6, 0);
    EXPECT_EQ(off.GetStatus(), MIL_OK);
    EXPECT_EQ(off.GetValue(), 0);

    // The extreme position along the normal lies in the plane of the face.
    QVPosition extreme;
    ASSERT_EQ(face.GetExtremePos(QVVector(normal), QVVector(inward), QVVector(b - a), extreme).GetValue(), 1);
    // All points of a planar face are equally far along its normal, so this holds whichever of
    // them was returned.
    EXPECT_NEAR((extreme - inside) % normal, 0.0, 1e-9);
}

// Points at and near a planar patch, on an analytic plane and on its B-surface copy: on the face
// within a millionth (off the plane, or past an edge), off it beyond, off it outside the patch in
// its plane, and on an edge only when edges count.
TEST(MDLFace, PointsNearAPlanarPatchAndItsBSurfaceCopy) {
    const miltest::NurbsFrame frame = miltest::GetNurbsFrame();
    const QVUnitVector n = frame.axis, x = frame.xAxis;
    const QVUnitVector y = normalise(QVVector(n) * QVVector(x));
    // The patch spans u in [-1, 3] along x and v in [0.5, 3.5] along y.
    const QVPosition inside = frame.origin + 1.0 * x + 2.0 * y;
    // u = 3 is the patch's upper bound in u and v = 2 the middle of its v range, which keeps the
    // point away from the corners. The inside point, at u = 1 and v = 2, is the centre of the
    // patch.
    const QVPosition onEdge = frame.origin + 3.0 * x + 2.0 * y;
    struct Case {
        const char* name;
        QVPosition point;
        int excludeEdges;
        int on;
    };
    // The offsets lie on both sides of the one-millionth limit: 5e-7 is still on the face, 1.5e-6
    // is not. The same limit holds sideways, so u = 3.0000005 counts as on the face when edges do.
    const Case cases[] = {
        {"inside", inside, 0, 1},
        {"half a millionth above", inside + 5e-7 * n, 0, 1},
        {"one and a half millionths above", inside + 1.5e-6 * n, 0, 0},
        {"three millionths below", inside - 3e-6 * n, 0, 0},
        {"far above", inside + 0.5 * n, 1, 0},
        {"in the plane outside the patch", frame.origin + 5.0 * x + 2.0 * y, 0, 0},
        {"on an edge", onEdge, 0, 1},
        {"on an edge, edges excluded", onEdge, 1, 0},
        {"half a millionth past an edge", onEdge + 5e-7 * x, 0, 1},
    };
    for (bool nurbs : {false, true}) {
        const int tag = nurbs ? miltest::MakeNurbsPlaneFace() : miltest::MakeFramePlaneFace();
        ASSERT_NE(tag, 0);
        PK_SURF_t s = 0;
        PK_FACE_ask_surf(tag, &s);
        // Makes sure the copy is no longer a plane to the kernel; otherwise both passes would test
        // the analytic case.
        ASSERT_EQ(ClassOf(s) == PK_CLASS_plane, !nurbs);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(nurbs ? "B-surface copy, " : "analytic, ") + c.name);
            const MILResult<int> on = MDLFace(tag).IsPointOnFace(c.point, c.excludeEdges);
            EXPECT_EQ(on.GetStatus(), MIL_OK);
            EXPECT_EQ(on.GetValue(), c.on);
        }
    }
}

// Whether the nearest point of a plate's floor with 3 and 40 round holes (analytic and B-surface
// copies) lies inside it, off its edges: yes from above or below its material and just inside a
// hole's rim, no where the nearest point is on a hole's rim, the outer edge or a corner, and always
// the answer of the on-face test of the nearest point.
TEST(MDLFace, NearestPointsOfAPerforatedPlateInsideOrOnItsBoundary) {
    const miltest::NurbsFrame frame = miltest::GetNurbsFrame();
    const QVUnitVector n = frame.axis, x = frame.xAxis;
    const QVUnitVector y = normalise(QVVector(n) * QVVector(x));
    struct Size {
        int columns;
        int rows;
    };
    // The sizes give 3 x 1 = 3 holes and 8 x 5 = 40 holes.
    for (const Size size : {Size{3, 1}, Size{8, 5}}) {
        // Each hole has a cell of 2 by 2, so the plates measure 6 by 2 and 16 by 10. Hole centres
        // lie at odd coordinates, the first at (1, 1), with radius 0.5; u = 1.5 at v = 1 is
        // therefore on a rim, and u = 2 is midway between two holes.
        const double w = 2.0 * size.columns, h = 2.0 * size.rows;
        // Turns plate coordinates into a position: u and v in the plane from the frame's origin, d
        // along the normal, negative below the plate.
        const auto at = [&](double u, double v, double d) { return frame.origin + u * x + v * y + d * n; };
        struct Case {
            const char* name;
            QVPosition point;
            int inside;
        };
        const Case cases[] = {
            {"above the material between holes", at(2.0, 1.0, 0.3), 1},
            {"below the material", at(2.0, 2.0 * size.rows - 1.0, -0.4), 1},
            {"just inside a hole's rim", at(1.5 + 1e-4, 1.0, 0.01), 1},
            {"material at the far corner", at(w - 0.2, h - 0.2, 0.1), 1},
            {"above a hole's centre", at(1.0, 1.0, 0.2), 0},
            {"in the plane inside a hole", at(1.4, 1.0, 0.0), 0},
            {"above the last hole", at(w - 1.0, h - 1.0, 0.2), 0},
            {"on a hole's rim", at(1.5, 1.0, 0.0), 0},
            {"in the plane past the outer edge", at(-0.5, 1.0, 0.0), 0},
            {"above and past the outer edge", at(w + 0.3, 1.0, 0.5), 0},
            {"beyond a corner", at(-0.5, -0.5, 0.1), 0},
        };
        for (bool nurbs : {false, true}) {
            const int tag = miltest::MakePerforatedPlateFace(size.columns, size.rows, nurbs);
            ASSERT_NE(tag, 0);
            // One outer loop plus one for each hole: 4 or 41.
            ASSERT_EQ(static_cast<int>(LoopsOf(tag).size()), 1 + size.columns * size.rows);
            const MDLFace face(tag);
            for (const Case& c : cases) {
                SCOPED_TRACE(std::to_string(size.columns * size.rows) + " holes, " +
                             (nurbs ? "B-surface copy, " : "analytic, ") + c.name);
                const MILResult<int> inside = face.IsClosestPointInside(c.point);
                EXPECT_EQ(inside.GetStatus(), MIL_OK);
                EXPECT_EQ(inside.GetValue(), c.inside);
                const MILResult<QVPosition> nearest = face.GetClosestPointOn(c.point);
                ASSERT_EQ(nearest.GetStatus(), MIL_OK);
                // Edges are excluded here, so a nearest point on a rim or outer edge gives 0,
                // matching the expected value of IsClosestPointInside.
                EXPECT_EQ(face.IsPointOnFace(nearest.GetValue(), 1).GetValue(), c.inside);
            }
            // Over a grid above, in and below the plate and past its sides, the foot lies within the
            // face exactly where the nearest-point search finds the nearest point on the face itself,
            // and it is that point.
            int within = 0, beyond = 0;
            // The grid starts outside the plate and ends beyond it. Its steps do not divide the
            // cell size of 2, so the samples fall at different places from one hole to the next.
            for (double u = -0.55; u < w + 0.6; u += 0.37)
                for (double v = -0.55; v < h + 0.6; v += 0.41)
                    for (double d : {-0.3, 0.0, 0.25}) {
                        const QVPosition p = at(u, v, d);
                        const PK_VECTOR_t vector = {{p.x(), p.y(), p.z()}};
                        PK_LOGICAL_t contains = PK_LOGICAL_false;
                        PK_VECTOR_t foot = {{0.0, 0.0, 0.0}};
                        ASSERT_EQ(PK_FACE_contains_foot(tag, vector, &contains, &foot), PK_ERROR_no_errors);
                        PK_TOPOL_range_vector_o_t options;
                        PK_TOPOL_range_vector_o_m(options);
                        PK_range_result_t found = PK_range_result_not_found_c;
                        PK_range_1_r_t range;
                        ASSERT_EQ(PK_TOPOL_range_vector(tag, vector, &options, &found, &range), PK_ERROR_no_errors);
                        ASSERT_EQ(found, PK_range_result_found_c);
                        // The range search names the entity that holds the nearest point. That is
                        // the face's own tag only when the point is off the boundary; otherwise it
                        // is an edge or vertex, and the foot must then be reported as not
                        // contained.
                        EXPECT_EQ(contains == PK_LOGICAL_true, range.end.entity == tag) << u << " " << v << " " << d;
                        if (contains) {
                            // The comparison is exact: both kernel calls must give identical
                            // coordinates, not merely close ones.
                            for (int k = 0; k < 3; ++k) EXPECT_EQ(foot.coord[k], range.end.vector.coord[k]);
                            ++within;
                        } else {
                            ++beyond;
                        }
                    }
            // Both outcomes must occur in the grid, or the comparison above would have covered
            // only one of them.
            EXPECT_GT(within, 0);
            EXPECT_GT(beyond, 0);
        }
    }
}

TEST(MDLFace, MassCentreOfAnAnnulusIsItsCentre) {
    const int body = ReceiveBody("xt/nut.x_t");
    const int tag = FirstOf(FacesOf(body), [](int f) {
        PK_SURF_t s = 0;
        PK_FACE_ask_surf(f, &s);
        return ClassOf(s) == PK_CLASS_plane;
    });
    const MDLFace face(tag);
    QVPosition circleCentre;
    QVVector axis;
    double radius = 0.0;
    AqvLinkList<int> edges;
    face.GetEdges(edges);
    // Any edge will do, since the circles bounding the annulus share their centre.
    MDLEdge(edges[0]).GetCurve().GetValue().GetCircleParams(circleCentre, axis, radius);

    // Starts away from the expected centre, so an output that was never written would fail the
    // distance check.
    QVPosition centre(7, 7, 7);
    const MILResult<int> found = face.GetMassCentre(&centre, -1.0);
    EXPECT_EQ(found.GetStatus(), MIL_OK);
    EXPECT_EQ(found.GetValue(), 1);
    EXPECT_LT(centre.distance(circleCentre), 1e-6);

    const MILResult<int> noOutput = face.GetMassCentre(nullptr, 0.5);
    EXPECT_EQ(noOutput.GetStatus(), MIL_INVALID_INPUT);
}

// Gives the first planar face of the body. The tests below use it on the nut, where they rely on
// that face being bounded by circles.
int PlanarAnnulus(int body) {
    return FirstOf(FacesOf(body), [](int f) {
        PK_SURF_t s = 0;
        PK_FACE_ask_surf(f, &s);
        return ClassOf(s) == PK_CLASS_plane;
    });
}

TEST(MDLFace, AreaSheetAndCheck) {
    const int body = ReceiveBody("xt/nut.x_t");
    const MDLFace face(PlanarAnnulus(body));
    // The start values lose against any real radius, so the first edge sets both.
    double outer = 0.0, inner = 1e9;
    AqvLinkList<int> edges;
    face.GetEdges(edges);
    for (int i = 0; i < edges.num_entry(); ++i) {
        QVPosition c;
        QVVector a;
        double r = 0.0;
        MDLEdge(edges[i]).GetCurve().GetValue().GetCircleParams(c, a, r);
        outer = std::max(outer, r);
        inner = std::min(inner, r);
    }
    // Area of the outer disc less that of the hole: radii 2 and 1 would give 3 pi, about 9.42. The
    // tolerance is a thousandth of the result, so it scales with the part.
    const double expected = M_PI * (outer * outer - inner * inner);
    const MILResult<double> area = face.GetArea();
    EXPECT_EQ(area.GetStatus(), MIL_OK);
    EXPECT_NEAR(area.GetValue(), expected, 1e-3 * expected);

    const MDLBody sheet = face.CreateSheetBody().GetValue();
    ASSERT_FALSE(sheet.IsNull());
    EXPECT_EQ(sheet.GetNumFaces().GetValue(), 1);
    // Making the sheet leaves the source body whole: the nut still has its four faces, and the
    // sheet has a face of its own with the same area.
    EXPECT_EQ(MDLBody(body).GetNumFaces().GetValue(), 4);
    EXPECT_NEAR(sheet.GetFirstFace().GetValue().GetArea().GetValue(), expected, 1e-3 * expected);

    EXPECT_EQ(face.Check().GetValue(), 1);
    EXPECT_EQ(MDLEdge(edges[0]).Check().GetValue(), 1);

    FailureRecorder recorder;
    EXPECT_EQ(MDLFace().Check().GetStatus(), MIL_NULL_ENTITY);
    EXPECT_EQ(recorder.LastMessage(), "Accessing Null Entity");
    EXPECT_EQ(MDLEdge().Check().GetStatus(), MIL_NULL_ENTITY);
    EXPECT_EQ(recorder.LastMessage(), "Accessing Null Entity");
    // The check asks the kernel without testing the tag first.
    EXPECT_EQ(MDLFace(kDeadTag).Check().GetStatus(), MIL_KERNEL_FAILED);
    EXPECT_EQ(recorder.LastMessage(), "PS API Failure: [ PK_FACE_check_o_m in MDLFace::Check() ]");
    EXPECT_EQ(MDLEdge(kDeadTag).Check().GetStatus(), MIL_KERNEL_FAILED);
    EXPECT_EQ(recorder.LastMessage(), "PS API Failure: [ PK_EDGE_check in MDLEdge::Check() ]");
}

TEST(MDLFace, FacetsOfAFace) {
    const int body = ReceiveBody("xt/nut.x_t");
    const MDLFace face(PlanarAnnulus(body));
    const QVUnitVector normal = QVFace(face.GetTag()).GetPlaneNormal();
    const QVBox box = face.GetBox().GetValue();
    // A twentieth of the box diagonal, so the facets are as coarse relative to the part whatever
    // its size.
    const double tolerance = box.low().distance(box.high()) / 20.0;

    MILFaceFacetSet facets;
    const MILResult<int> made = face.Facet(10000.0, tolerance, facets);
    EXPECT_EQ(made.GetStatus(), MIL_OK);
    EXPECT_EQ(made.GetValue(), 1);
    EXPECT_EQ(facets.GetFaceTag(), face.GetTag());
    const AqvLinkList<MILTessFacet>& list = facets.GetFacets();
    ASSERT_GT(list.num_entry(), 2);
    double area = 0.0;
    for (int i = 0; i < list.num_entry(); ++i) {
        const MILTessFacet* facet = list[i];
        EXPECT_EQ(facet->GetFaceTag(), face.GetTag());
        // Both normals have unit length, so a product of 1 means the same direction; a facet wound
        // the other way would give -1.
        EXPECT_NEAR(facet->GetNormal() % normal, 1.0, 1e-9);
        area += facet->GetArea();
    }
    // Straight facet sides only approximate the circles, hence the 5 percent margin. Missing or
    // overlapping facets would still shift the sum.
    EXPECT_NEAR(area, face.GetArea().GetValue(), 0.05 * area);

    FailureRecorder recorder;
    MILFaceFacetSet none;
    EXPECT_EQ(MDLFace().Facet(1.0, 1.0, none).GetStatus(), MIL_NULL_ENTITY);
    EXPECT_EQ(recorder.LastMessage(), "Accessing Null Entity");
    // Drops the null-entity text, so that the later check for no texts sees only what the refused
    // call reports.
    recorder.Clear();
    // A tag the faceter refuses: value 0, status 0, no text, the set unchanged.
    const MILResult<int> refused = MDLFace(MakeLine(QVPosition(0, 0, 0), QVVector(1, 0, 0))).Facet(1.0, 1.0, none);
    // The status alone does not show the refusal; a caller has to look at the value too.
    EXPECT_EQ(refused.GetStatus(), MIL_OK);
    EXPECT_EQ(refused.GetValue(), 0);
    EXPECT_TRUE(recorder.Texts().empty());
    EXPECT_EQ(none.GetFacets().num_entry(), 0);
}

}  // namespace
