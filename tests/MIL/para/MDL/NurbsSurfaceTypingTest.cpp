// The surface-type recognizer, the face typing and the edge curve builder on OCCT NURBS conversions
// of planes, cylinders, cones, spheres, tori, a spun profile and an extruded profile in a tilted
// frame, and the cached texts of their answers read back byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "MIL/para/MDL/CSimGeom.h"
#include "MIL/para/MDL/CSimGeomCache.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/SimGeomFit.h"
#include "MIL/para/MDL/SrRecognizer.h"
#include "NurbsFaceFixtures.h"
#include "pk/api/pk.h"

namespace {

QVVector V(const double p[3]) { return QVVector(p[0], p[1], p[2]); }

// Takes either sense: parallel() has to give 1 or -1, so an axis that comes back reversed still
// passes. Where the sense matters, as for the cone, the test compares the vectors themselves.
bool Parallel(const QVVector& a, const QVVector& b) { return std::abs(parallel(a, b)) == 1; }

// The distance of a point from the frame's axis line.
double OffAxis(const QVVector& p) {
    const miltest::NurbsFrame f = miltest::GetNurbsFrame();
    const QVVector w = QVPosition(p.x(), p.y(), p.z()) - f.origin;
    // Taking away the component along the axis leaves the part across it, whose length is the
    // distance. This relies on the axis being a unit vector: a point 5 up the axis and 2.5 out
    // from it gives 2.5.
    return (w - (w % f.axis) * f.axis).len();
}

// The frame's origin as a vector, so that it can be subtracted from points that the recognizer
// writes into plain arrays.
QVVector Origin() {
    const QVPosition o = miltest::GetNurbsFrame().origin;
    return QVVector(o.x(), o.y(), o.z());
}

// One row serves two tests: the recognizer test reads `answers`, the caching test reads `type`.
struct Shape {
    const char* name;
    // The lambdas below capture nothing and so convert to this pointer. The table holds recipes
    // only, and no face is made until a test calls one.
    int (*make)();
    int type;        // the face typing's answer
    int answers[6];  // 0 yes, 1 no: plane, tapered extrusion, cone, revolution, torus, sphere
};

// One surface can earn several yes answers. A cylinder is a cone of half-angle 0, an extrusion of
// taper 0 and a revolution, yet its face type is the cone; a sphere answers yes to revolution,
// torus and sphere, and its face type is the sphere. A new row needs its six answers in the order
// of the questions in the recognizer test.
const Shape kShapes[] = {
    {"plane", [] { return miltest::MakeNurbsPlaneFace(); }, MIL_SURFACE_PLANE, {0, 1, 1, 1, 1, 1}},
    {"cylinder", [] { return miltest::MakeNurbsCylinderFace(2.5); }, MIL_SURFACE_CONE, {1, 0, 0, 0, 1, 1}},
    {"cone", [] { return miltest::MakeNurbsConeFace(2.0, 0.4); }, MIL_SURFACE_CONE, {1, 0, 0, 0, 1, 1}},
    {"sphere", [] { return miltest::MakeNurbsSpherePatch(3.0); }, MIL_SURFACE_SPHERE, {1, 1, 1, 0, 0, 0}},
    // Rows collapsed to the poles and a closed parameter line.
    {"sphere with its poles", [] { return miltest::MakeNurbsSphereFace(3.0, 2.0 * M_PI, -M_PI / 2, M_PI / 2); },
     MIL_SURFACE_SPHERE, {1, 1, 1, 0, 0, 0}},
    {"whole cylinder", [] { return miltest::MakeNurbsCylinderTurn(2.0); }, MIL_SURFACE_CONE, {1, 0, 0, 0, 1, 1}},
    {"torus", [] { return miltest::MakeNurbsTorusFace(6.0, 1.5); }, MIL_SURFACE_TORUS, {1, 1, 1, 0, 0, 1}},
    {"spun", [] { return miltest::MakeNurbsSpunFace(); }, MIL_SURFACE_REVOLUTION, {1, 1, 1, 0, 1, 1}},
    {"extruded", [] { return miltest::MakeNurbsExtrudedFace(); }, MIL_SURFACE_EXTRUSION, {1, 0, 1, 1, 1, 1}},
};

}  // namespace

TEST(NurbsSurfaceTypingTest, RecognizerAnswersEveryQuestionOnTheConversions) {
    for (const Shape& s : kShapes) {
        const int face = s.make();
        ASSERT_NE(face, 0) << s.name;
        // Declared before the recognizer that receives its address, so it is destroyed after it.
        const SrAppSurface app(MILFace(face).GetSurface());
        SrRecognizer handle(&app);
        // Build answers 0 on success, and the questions are put only to a recognizer that was
        // built.
        ASSERT_EQ(handle.Build(), 0) << s.name;
        // The calls stand in the order of Shape::answers, so the index in a failure message names
        // the question: 2 is the cone, 5 the sphere. Here 0 means yes, so a truth test on these
        // results would read backwards.
        const int answers[6] = {handle.IsPlane(),      handle.IsTaperedExtrusion(), handle.IsCone(),
                                handle.IsRevolution(), handle.IsTorus(),            handle.IsSphere()};
        for (int k = 0; k < 6; ++k) EXPECT_EQ(answers[k], s.answers[k]) << s.name << " question " << k;
    }
}

TEST(NurbsSurfaceTypingTest, RecognizerParametersMatchTheFrame) {
    const miltest::NurbsFrame f = miltest::GetNurbsFrame();
    // The blocks share these outputs. Each block asserts that its query returned 0 before it looks
    // at them, so values left by the block before are not taken for an answer.
    double p[3], a[3], r1 = 0, r2 = 0;
    {
        const SrAppSurface app(MILFace(miltest::MakeNurbsPlaneFace()).GetSurface());
        SrRecognizer handle(&app);
        ASSERT_EQ(handle.Build(), 0);
        ASSERT_EQ(handle.GetPlane(p, a), 0);
        EXPECT_TRUE(Parallel(V(a), f.axis));
        // The plane may be reported through any of its points, so only the offset along the normal
        // is checked, not the place within the plane.
        EXPECT_NEAR((V(p) - Origin()) % f.axis, 0.0, 1e-7);
    }
    {
        const SrAppSurface app(MILFace(miltest::MakeNurbsCylinderFace(2.5)).GetSurface());
        SrRecognizer handle(&app);
        ASSERT_EQ(handle.Build(), 0);
        ASSERT_EQ(handle.GetCone(p, a, &r1, &r2), 0);
        EXPECT_NEAR(r1, 2.5, 1e-6);
        // For a cone query r1 is the radius at the reported point and r2 the half-angle, so a
        // cylinder comes back with half-angle 0.
        EXPECT_NEAR(r2, 0.0, 1e-6);
        EXPECT_TRUE(Parallel(V(a), f.axis));
        // Where along the axis the cylinder's point lies is left open; it only has to be on the
        // line.
        EXPECT_NEAR(OffAxis(V(p)), 0.0, 1e-6);
    }
    {
        // The widest circle of the patch (3 up the axis, radius 2 + 3 tan 0.4) and the axis from
        // the narrow end towards the wide one.
        const SrAppSurface app(MILFace(miltest::MakeNurbsConeFace(2.0, 0.4)).GetSurface());
        SrRecognizer handle(&app);
        ASSERT_EQ(handle.Build(), 0);
        ASSERT_EQ(handle.GetCone(p, a, &r1, &r2), 0);
        EXPECT_NEAR(r2, 0.4, 1e-6);
        // The 3 counts along the slanted side: it adds 3 sin 0.4, about 1.168, to the radius,
        // which gives about 3.168, and 3 cos 0.4, about 2.763, to the height checked below.
        EXPECT_NEAR(r1, 2.0 + 3.0 * std::sin(0.4), 1e-6);
        // Compared as vectors because the sense counts: a reversed axis would leave a difference
        // of length 2, which Parallel would let through.
        EXPECT_NEAR((V(a) - f.axis).len(), 0.0, 1e-6);
        EXPECT_NEAR(OffAxis(V(p)), 0.0, 1e-6);
        // Unlike the cylinder, the cone's point is pinned along the axis, because the radius r1 is
        // true only at that height.
        EXPECT_NEAR((V(p) - Origin()) % f.axis, 3.0 * std::cos(0.4), 1e-6);
    }
    {
        const SrAppSurface app(MILFace(miltest::MakeNurbsSpherePatch(3.0)).GetSurface());
        SrRecognizer handle(&app);
        ASSERT_EQ(handle.Build(), 0);
        ASSERT_EQ(handle.GetSphere(p, &r1), 0);
        EXPECT_NEAR((V(p) - Origin()).len(), 0.0, 1e-6);
        EXPECT_NEAR(r1, 3.0, 1e-6);
    }
    {
        const SrAppSurface app(MILFace(miltest::MakeNurbsTorusFace(6.0, 1.5)).GetSurface());
        SrRecognizer handle(&app);
        ASSERT_EQ(handle.Build(), 0);
        ASSERT_EQ(handle.GetTorus(p, a, &r1, &r2), 0);
        EXPECT_NEAR((V(p) - Origin()).len(), 0.0, 1e-6);
        EXPECT_TRUE(Parallel(V(a), f.axis));
        // r1 is the distance from the torus centre to the middle of the tube, r2 the radius of the
        // tube; swapping them would fail both checks.
        EXPECT_NEAR(r1, 6.0, 1e-6);
        EXPECT_NEAR(r2, 1.5, 1e-6);
    }
    {
        const SrAppSurface app(MILFace(miltest::MakeNurbsSpunFace()).GetSurface());
        SrRecognizer handle(&app);
        ASSERT_EQ(handle.Build(), 0);
        // Starts at -1 so that an output the query never wrote cannot pass for the expected 1. The
        // null arguments are outputs this test does not ask for.
        int meridian = -1;
        ASSERT_EQ(handle.GetRevolution(p, a, nullptr, nullptr, &meridian), 0);
        EXPECT_TRUE(Parallel(V(a), f.axis));
        EXPECT_NEAR(OffAxis(V(p)), 0.0, 1e-6);
        EXPECT_EQ(meridian, 1);
    }
    {
        const SrAppSurface app(MILFace(miltest::MakeNurbsExtrudedFace()).GetSurface());
        SrRecognizer handle(&app);
        ASSERT_EQ(handle.Build(), 0);
        int planar = -1;
        ASSERT_EQ(handle.GetTaperedExtrusion(a, &r2, nullptr, nullptr, &planar), 0);
        EXPECT_TRUE(Parallel(V(a), f.axis));
        // The extruded profile has straight sides, so its taper angle is 0.
        EXPECT_NEAR(r2, 0.0, 1e-6);
        EXPECT_EQ(planar, 1);
    }
}

// The face typing asks the recognizer once, keeps its answer as a text on the face and reads it
// from there afterwards; the stored text reads back into a record that writes the same bytes.
TEST(NurbsSurfaceTypingTest, FaceTypingCachesTextsThatReadBackByteForByte) {
    for (const Shape& s : kShapes) {
        const int face = s.make();
        ASSERT_NE(face, 0) << s.name;
        const MILFace milFace(face);
        int type = -1, fromCache = -1;
        ASSERT_EQ(milFace.GetSimplifiedSurfaceType(type, fromCache).GetValue(), 1) << s.name;
        EXPECT_EQ(type, s.type) << s.name;
        // The very first query already reports 1 here, so this flag does not tell a fresh answer
        // from a stored one; the text fetched next shows that the answer was kept.
        EXPECT_EQ(fromCache, 1) << s.name;
        char* stored = GetFaceSimGeomText(milFace.GetEntity());
        ASSERT_NE(stored, nullptr) << s.name;
        // The caller owns the returned array. It is copied and released at once, so that a failing
        // assertion further down, which leaves the test, does not leak it.
        const std::string text = stored;
        delete[] stored;
        // Cleared so that the second query has to write the type itself.
        type = -1;
        milFace.GetSimplifiedSurfaceType(type, fromCache);
        EXPECT_EQ(type, s.type) << s.name << ": read from the cache";

        std::unique_ptr<CSimGeomSurface> again;
        QVPosition point;
        QVUnitVector unit;
        double axis[3] = {0, 0, 0}, first = 0, second = 0;
        int flag = 0;
        // Each case reads the text into plain values and builds a new record from nothing else, so
        // a value lost in the text shows up as a difference in the rewritten bytes. A kind without
        // a case fails and prints the text.
        switch (ReadSimGeomSurfaceKind(text.c_str())) {
            case 101:
                ASSERT_EQ(ReadPlanarSurfaceText(text.c_str(), point, unit), 1);
                again = std::make_unique<CSimGeomPlanarSurface>(point, unit);
                break;
            case 103: {
                ASSERT_EQ(ReadConicalSurfaceText(text.c_str(), point, axis, first, second, flag), 1);
                // The text yields a radius, but the record wants a vector across the axis. This
                // one has the right length and is not square to the tilted axis, so the bytes can
                // match only if the record writes the length alone.
                const QVVector across(first, 0, 0);
                // The text holds the half-angle, while the record is built from its sine and
                // cosine; the angle has to survive that detour to the last written digit.
                again = std::make_unique<CSimGeomConicalSurface>(point, across, QVUnitVector(QVVector(axis)),
                                                                 std::sin(second), std::cos(second), flag);
                break;
            }
            case 104:
                ASSERT_EQ(ReadToroidalSurfaceText(text.c_str(), point, axis, first, second, flag), 1);
                again = std::make_unique<CSimGeomToroidalSurface>(point, QVUnitVector(QVVector(axis)), first,
                                                                  second, flag);
                break;
            case 105:
                ASSERT_EQ(ReadSphericalSurfaceText(text.c_str(), point, first, flag), 1);
                again = std::make_unique<CSimGeomSphericalSurface>(point, first, flag);
                break;
            case 106:
                ASSERT_EQ(ReadExtrudeSurfaceText(text.c_str(), unit, second), 1);
                again = std::make_unique<CSimGeomExtrudeSurface>(unit, second);
                break;
            case 107:
                ASSERT_EQ(ReadRevolvedSurfaceText(text.c_str(), point, unit), 1);
                // This record takes the axis before the point, the other way round from the planar
                // one.
                again = std::make_unique<CSimGeomRevolvedSurface>(unit, point);
                break;
            default: FAIL() << s.name << ": " << text;
        }
        char* rewritten = nullptr;
        again->WriteText(&rewritten, true);
        // Comparing the bytes rather than the parsed numbers also catches a change in number
        // format or precision.
        EXPECT_EQ(std::string(rewritten), text) << s.name;
        delete[] rewritten;
    }
}

// A cached entry that names a kind but does not hold its values gives no parameters: the query
// fails and leaves the outputs as they were, instead of reporting values it never read.
TEST(NurbsSurfaceTypingTest, UnreadableEntriesAnswerNoParameters) {
    const int face = miltest::MakeNurbsPlaneFace();
    ASSERT_NE(face, 0);
    const MILFace milFace(face);
    // Three numbers follow the kind, while a point and a normal need six.
    SetFaceSimGeomText("1 0 0 0", milFace.GetEntity());
    // Recognizable starting values, so that a partly filled output would show.
    QVPosition position(9, 9, 9);
    QVUnitVector normal(QVVector(1, 0, 0));
    EXPECT_EQ(milFace.GetPlaneParams(position, normal).GetStatus(), MIL_NOT_APPLICABLE);
    EXPECT_TRUE(position == QVPosition(9, 9, 9));
    EXPECT_TRUE(normal == QVVector(1, 0, 0));
    DeleteFaceSimGeomText(milFace.GetEntity());
    // Here the count is right, but a word stands where the radius should be a number.
    SetFaceSimGeomText("5 0 0 0 two 1", milFace.GetEntity());
    double radius = 7.0;
    EXPECT_EQ(milFace.GetSphereParams(position, radius).GetStatus(), MIL_NOT_APPLICABLE);
    EXPECT_EQ(radius, 7.0);

    int n = 0;
    PK_EDGE_t* edges = nullptr;
    ASSERT_EQ(PK_FACE_ask_edges(face, &n, &edges), PK_ERROR_no_errors);
    // Two edges are needed, one for the damaged line entry and one for the damaged circle entry.
    ASSERT_GE(n, 2);
    const MILEdge first(edges[0]), second(edges[1]);
    PK_MEMORY_free(edges);
    // Four numbers, again short of the six that a point and a direction take.
    SetEdgeSimGeomText("1 0 0 0 1", first.GetEntity());
    int curveType = -1;
    first.GetCurveType(curveType, 1);
    EXPECT_EQ(curveType, MIL_CURVE_LINE);  // typed from the entry
    int surfaceType = -1, fromCache = -1;
    milFace.GetSurfaceType(surfaceType, fromCache);
    // The face still carries the damaged sphere entry, and its type query still reports the cache
    // as the source: a kind can be used even when its values cannot.
    EXPECT_EQ(fromCache, 1);
    QVPosition point(9, 9, 9);
    QVVector direction(1, 1, 1);
    EXPECT_EQ(first.GetLineParams(point, direction).GetStatus(), MIL_NOT_APPLICABLE);
    EXPECT_TRUE(point == QVPosition(9, 9, 9));
    EXPECT_TRUE(direction == QVVector(1, 1, 1));
    // Six numbers, one short of a centre, an axis and a radius. The radius still holds the 7.0
    // from the sphere query.
    SetEdgeSimGeomText("2 0 0 0 0 0 1", second.GetEntity());
    QVVector axis(1, 1, 1);
    EXPECT_EQ(second.GetCircleParams(point, axis, radius).GetStatus(), MIL_NOT_APPLICABLE);
    EXPECT_EQ(radius, 7.0);
}

// The boundary of the converted cylinder patch is made of B-curves: two arcs about the axis and two
// straight edges along it. The edge curve builder names each and the edge typing caches the answer.
TEST(NurbsSurfaceTypingTest, EdgeCurveBuilderNamesTheConvertedBoundary) {
    const miltest::NurbsFrame f = miltest::GetNurbsFrame();
    const int face = miltest::MakeNurbsCylinderFace(2.5);
    ASSERT_NE(face, 0);
    int n = 0;
    PK_EDGE_t* edges = nullptr;
    ASSERT_EQ(PK_FACE_ask_edges(face, &n, &edges), PK_ERROR_no_errors);
    // Copied so that the kernel's array can be freed before the first assertion on the edges.
    const std::vector<int> tags(edges, edges + n);
    PK_MEMORY_free(edges);
    ASSERT_EQ(n, 4);
    int lines = 0, circles = 0;
    for (int tag : tags) {
        const MILEdge edge(tag);
        CSimGeomCurve* record = nullptr;
        // The builder hands over a new record that the test must delete, and its return value
        // tells which class the record has. The casts below are valid only for the matching kind.
        const int kind = BuildSimGeomCurve(edge, 1, &record);
        ASSERT_NE(record, nullptr) << tag;
        QVPosition start, end, middle;
        if (kind == 1) {
            ++lines;
            QVPosition point;
            QVUnitVector direction;
            static_cast<CSimGeomLinearCurve*>(record)->GetParams(point, direction, start, end, middle);
            EXPECT_TRUE(Parallel(direction, f.axis));
            // The straight edges lie on the cylinder wall, one radius away from the axis.
            EXPECT_NEAR(OffAxis(QVVector(point.x(), point.y(), point.z())), 2.5, 1e-6);
        } else if (kind == 2) {
            ++circles;
            QVPosition centre;
            QVVector radiusVector;
            QVUnitVector normal;
            static_cast<CSimGeomCircularCurve*>(record)->GetParams(centre, radiusVector, normal, start, end, middle);
            EXPECT_NEAR(radiusVector.len(), 2.5, 1e-6);
            EXPECT_TRUE(Parallel(normal, f.axis));
            EXPECT_NEAR(OffAxis(QVVector(centre.x(), centre.y(), centre.z())), 0.0, 1e-6);
            // The radius vector runs from the centre to the first sample, the edge's start.
            EXPECT_NEAR((centre + radiusVector).distance(start), 0.0, 1e-9);
        } else {
            // Records the failure without leaving the test, so the record is still deleted and the
            // remaining edges are still examined.
            ADD_FAILURE() << "edge " << tag << " kind " << kind;
        }
        delete record;

        // The typing keeps the answer on the edge, and the parameters come back from it.
        int type = -1;
        ASSERT_EQ(edge.GetCurveType(type, 1).GetValue(), 1);
        EXPECT_EQ(type, kind == 1 ? MIL_CURVE_LINE : MIL_CURVE_CIRCLE);
        char* text = GetEdgeSimGeomText(edge.GetEntity());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(ReadSimGeomCurveKind(text), kind);
        delete[] text;
        if (kind == 2) {
            QVPosition centre;
            QVVector axis;
            double radius = 0;
            ASSERT_EQ(edge.GetCircleParams(centre, axis, radius).GetStatus(), MIL_OK);
            EXPECT_NEAR(radius, 2.5, 1e-6);
        }
    }
    // The checks above look at one edge at a time; the counts make sure that both kinds really
    // occurred, two of each.
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(circles, 2);
}
