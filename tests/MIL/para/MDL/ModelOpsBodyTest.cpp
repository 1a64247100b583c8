// Bodies built by the modelling-operations object: wires, gapped curve chains, cylinders, sewing,
// thickening, part files; faces made perpendicular to a neighbour; the plane record and the
// planar-face queries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVPlane.h"
#include "MilFixtures.h"
#include "ModelOpsFixtures.h"
#include "geometry/QVTolerance.h"
#include "pk/api/pk.h"

namespace {

QVTagList ListOf(const std::vector<int>& tags) {
    QVTagList list;
    for (int t : tags) list.push(t);
    return list;
}

int FaceWithNormal(int body, const QVVector& n) {
    for (int face : opstest::FacesOf(body))
        if ((opstest::FaceNormal(face) - n).len() < 1e-9) return face;
    return 0;
}

int Square(double z, double side) {
    QVModelOps ops;
    QVSurface plane;
    EXPECT_EQ(ops.CreatePlane(QVPosition(0, 0, z), QVVector(0, 0, 1), plane), 1);
    QVBody sheet;
    EXPECT_EQ(ops.MakeSheetFromSurface(plane, QVParBox(QVInterval(0, side), QVInterval(0, side)), sheet), 1);
    return sheet.GetTag();
}

}  // namespace

TEST(ModelOpsBodies, GappedCurveChainsAreClosedBeforeTheSheetIsMade) {
    opstest::StartKernel();
    QVModelOps ops;
    // Four sides of a 6 by 4 rectangle, each stopping short of the next corner or running past it;
    // the left side on a line or on a B-curve (fitted again through its moved end).
    const double g = 1e-3;
    const QVPosition leftFrom(0, 4 - g, 0), leftTo(0, g, 0);
    const int leftLine = opstest::Line(leftFrom, leftTo);
    PK_BCURVE_t leftB = 0;
    PK_LOGICAL_t exact = PK_LOGICAL_false;
    ASSERT_EQ(PK_CURVE_make_bcurve(leftLine, {{0.0, 4 - 2 * g}}, PK_LOGICAL_false, PK_LOGICAL_false, 1e-7, &leftB, &exact),
              PK_ERROR_no_errors);
    PK_INTERVAL_t leftBInterval;
    PK_CURVE_ask_interval(leftB, &leftBInterval);
    struct Case {
        const char* name;
        int left;
        QVInterval leftPart;
    } cases[] = {
        {"four lines", leftLine, QVInterval(0, 4 - 2 * g)},
        {"three lines and a B-curve", leftB, QVInterval(leftBInterval.value[0], leftBInterval.value[1])},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<int> curves = {
            opstest::Line(QVPosition(0, 0, 0), QVPosition(6 - g, 0, 0)),
            opstest::Line(QVPosition(6, -g, 0), QVPosition(6, 4 + g, 0)),
            opstest::Line(QVPosition(6 + g, 4, 0), QVPosition(g, 4, 0)),
            c.left,
        };
        // Lines are unbounded: the parts are given by intervals along each curve.
        const QVInterval parts[4] = {QVInterval(0, 6 - g), QVInterval(0, 4 + 2 * g), QVInterval(0, 6), c.leftPart};
        const int before = opstest::PartCount();
        EXPECT_TRUE(ops.MakeSheetFromBoundedCurves(4, curves.data(), parts, QVUnitVector(0, 0, 1), 0.0).IsNull());
        const QVBody sheet = ops.MakeSheetFromCurveChain(ListOf(curves), QVUnitVector(0, 0, 1), parts);
        ASSERT_TRUE(sheet.IsValid());
        EXPECT_NEAR(opstest::Amount(sheet.GetTag()), 24.0, 1e-2);
        EXPECT_EQ(opstest::PartCount(), before + 1);
    }
    EXPECT_TRUE(ops.MakeSheetFromCurveChain(QVTagList(), QVUnitVector(0, 0, 1), nullptr).IsNull());
    EXPECT_TRUE(ops.MakeSheetFromCurveList(4, nullptr, nullptr, QVUnitVector(0, 0, 1)).IsNull());
    // One closed curve bounds the sheet as it is.
    const QVBody disc = ops.MakeSheetFromCurveChain(ListOf({opstest::Circle(QVPosition(), QVVector(0, 0, 1), 1.0)}),
                                                    QVUnitVector(0, 0, 1), nullptr);
    ASSERT_TRUE(disc.IsValid());
    EXPECT_NEAR(opstest::Amount(disc.GetTag()), QV_PI, 1e-4);
}

TEST(ModelOpsBodies, WiresFromCurvesFollowTheClosedFlag) {
    opstest::StartKernel();
    QVModelOps ops;
    const std::vector<QVPosition> p = {QVPosition(0, 0, 0), QVPosition(4, 0, 0), QVPosition(4, 3, 0), QVPosition(0, 3, 0)};
    const std::vector<int> lines = {opstest::Line(p[0], p[1]), opstest::Line(p[1], p[2]), opstest::Line(p[2], p[0])};
    std::vector<double> corners;
    for (const QVPosition& q : p)
        for (int k = 0; k < 3; ++k) corners.push_back(q[k]);
    const int three = 3;
    // Closed: the last curve ends at corner 0; open: at corner 3, which is off the third line.
    const QVBody closed = ops.MakeWireFromCurves(&three, lines.data(), corners.data(), 1);
    ASSERT_TRUE(closed.IsValid());
    EXPECT_NEAR(opstest::Amount(closed.GetTag()), 12.0, 1e-6);
    EXPECT_TRUE(ops.MakeWireFromCurves(&three, lines.data(), corners.data(), 0).IsNull());
    const int one = 1;
    const QVBody single = ops.MakeWireFromCurves(&one, lines.data(), corners.data(), 1);
    ASSERT_TRUE(single.IsValid());
    EXPECT_NEAR(opstest::Amount(single.GetTag()), 4.0, 1e-6);

    const QVBody cylinder = ops.CreateSolidCylinder(QVPosition(1, 2, 3), QVVector(0, 2, 0), 1.5, 4.0);
    ASSERT_TRUE(cylinder.IsValid());
    EXPECT_NEAR(opstest::Amount(cylinder.GetTag()), QV_PI * 2.25 * 4.0, 1e-4);
    EXPECT_TRUE(ops.CreateSolidCylinder(QVPosition(), QVVector(), 1.0, 1.0).IsNull());
}

TEST(ModelOpsBodies, SewingThickeningAndPartFiles) {
    opstest::StartKernel();
    QVModelOps ops;
    QVBody sewn;
    EXPECT_EQ(ops.SewBodies(ListOf({Square(0, 2)}), sewn, 0, 1), 0);
    // Two sheets far apart do not sew into one body.
    EXPECT_EQ(ops.SewBodies(ListOf({Square(0, 2), Square(10, 2)}), sewn, 0, 0), 0);

    // Two squares side by side sew into one sheet.
    QVModelOps maker;
    QVSurface plane;
    ASSERT_EQ(maker.CreatePlane(QVPosition(0, 0, 0), QVVector(0, 0, 1), plane), 1);
    QVBody right;
    ASSERT_EQ(maker.MakeSheetFromSurface(plane, QVParBox(QVInterval(2, 4), QVInterval(0, 2)), right), 1);
    ASSERT_EQ(ops.SewBodies(ListOf({Square(0, 2), right.GetTag()}), sewn, 0, 1), 1);
    EXPECT_NEAR(opstest::Amount(sewn.GetTag()), 8.0, 1e-6);
    EXPECT_EQ(opstest::FacesOf(sewn.GetTag()).size(), 2u);

    const int sheet = Square(0, 3);
    const double t = 2.0;
    ASSERT_EQ(ops.ThickenSheet(QVBody(sheet), &t, 0), 1);
    EXPECT_NEAR(opstest::Amount(sheet), 18.0, 1e-6);
    const int both = Square(0, 3);
    ASSERT_EQ(ops.ThickenSheet(QVBody(both), &t, 1), 1);
    EXPECT_NEAR(opstest::Amount(both), 36.0, 1e-6);
    EXPECT_EQ(ops.ThickenSheet(QVBody(987654321), &t, 1), 0);

    // Every body goes into the one file, under the caller's key.
    std::vector<int> bodies;
    for (int i = 0; i < 3; ++i) bodies.push_back(opstest::Block(QVPosition(3 * i, 0, 0), QVPosition(3 * i + 1, 1, 1)));
    const std::string key = ::testing::TempDir() + "opsb_transmit";
    std::remove((key + ".x_t").c_str());
    ASSERT_EQ(ops.TransmitBodies(ListOf(bodies), key.c_str()), 1);
    int n = 0;
    PK_PART_t* parts = nullptr;
    PK_PART_receive_o_t options;
    PK_PART_receive_o_m(options);
    options.transmit_format = PK_transmit_format_text_c;
    ASSERT_EQ(PK_PART_receive(key.c_str(), &options, &n, &parts), PK_ERROR_no_errors);
    PK_MEMORY_free(parts);
    EXPECT_EQ(n, 3);
    std::remove((key + ".x_t").c_str());
    EXPECT_EQ(ops.TransmitBodies(ListOf(bodies), nullptr), 0);
    EXPECT_EQ(ops.TransmitBodies(ListOf(bodies), ""), 0);
    EXPECT_EQ(ops.TransmitBodies(QVTagList(), key.c_str()), 0);

    // More bodies than a fixed table of a thousand would hold all reach the file (in a row that stays
    // inside the kernel's size box of +-500 m, which the reader holds every part to).
    std::vector<int> many;
    for (int i = 0; i < 1001; ++i)
        many.push_back(opstest::Block(QVPosition(0.8 * i - 400, 0, 0), QVPosition(0.8 * i - 399.6, 1, 1)));
    ASSERT_EQ(ops.TransmitBodies(ListOf(many), key.c_str()), 1);
    ASSERT_EQ(PK_PART_receive(key.c_str(), &options, &n, &parts), PK_ERROR_no_errors);
    PK_MEMORY_free(parts);
    EXPECT_EQ(n, 1001);
    std::remove((key + ".x_t").c_str());
}

TEST(ModelOpsBodies, LevelAssemblyOnlyForAssemblyInstances) {
    opstest::StartKernel();
    QVModelOps ops;
    const int body = opstest::Block(QVPosition(0, 0, 0), QVPosition(1, 1, 1));
    PK_ASSEMBLY_t inner = 0, outer = 0;
    ASSERT_EQ(PK_ASSEMBLY_create_empty(&inner), PK_ERROR_no_errors);
    ASSERT_EQ(PK_ASSEMBLY_create_empty(&outer), PK_ERROR_no_errors);
    PK_INSTANCE_sf_t sf{inner, 0, body};
    PK_INSTANCE_t ofBody = 0, ofAssembly = 0;
    ASSERT_EQ(PK_INSTANCE_create(&sf, &ofBody), PK_ERROR_no_errors);
    sf = PK_INSTANCE_sf_t{outer, 0, inner};
    ASSERT_EQ(PK_INSTANCE_create(&sf, &ofAssembly), PK_ERROR_no_errors);
    MDLAssemblyInstance level(55);
    EXPECT_EQ(ops.InstanceLevelAssembly(MDLAssemblyInstance(ofBody), level), 0);
    EXPECT_EQ(level.GetTag(), 55);
    ASSERT_EQ(ops.InstanceLevelAssembly(MDLAssemblyInstance(ofAssembly), level), 1);
    EXPECT_EQ(level.GetOwnerAssembly().GetValue().GetTag(), outer);
    EXPECT_NE(level.GetPart().GetValue().GetTag(), inner);
}

TEST(ModelOpsBodies, NormalImprintOfEdgeCurvesCollectsNewEdgesOnce) {
    opstest::StartKernel();
    QVModelOps ops;
    const int block = opstest::Block(QVPosition(0, 0, 0), QVPosition(10, 10, 2));
    // A wire edge lying across the top face and beyond it.
    const std::vector<int> edges = opstest::PolygonEdges({QVPosition(-1, 5, 2), QVPosition(11, 5, 2)}, false);
    QVTagList found;
    found.push(123456789);
    ASSERT_EQ(ops.ImprintEdgeCurvesNormal(QVBody(block), ListOf(edges), found, 0), 1);
    EXPECT_EQ(found.GetCount(), 1);  // not collected
    EXPECT_EQ(opstest::FacesOf(block).size(), 7u);
    const int other = opstest::Block(QVPosition(0, 0, 0), QVPosition(10, 10, 2));
    ASSERT_EQ(ops.ImprintEdgeCurvesNormal(QVBody(other), ListOf(edges), found, 1), 1);
    EXPECT_GT(found.GetCount(), 1);
    for (int i = 0; i < found.GetCount(); ++i)
        for (int j = i + 1; j < found.GetCount(); ++j) EXPECT_NE(found[i], found[j]);
    EXPECT_EQ(opstest::FacesOf(other).size(), 7u);
    EXPECT_EQ(ops.ImprintEdgeCurvesNormal(QVBody(other), QVTagList(), found, 1), 0);
}

TEST(ModelOpsBodies, NormalImprintOfCurvesFromAfarSplitsTheFacesBelowThem) {
    opstest::StartKernel();
    QVModelOps ops;
    // A closed square 10 above the top of a block: too far for the imprint of curves on the faces,
    // within reach of the one from wherever they lie.
    const std::vector<int> edges = opstest::PolygonEdges(
        {QVPosition(2, 2, 12), QVPosition(8, 2, 12), QVPosition(8, 8, 12), QVPosition(2, 8, 12)}, true);
    const int near = opstest::Block(QVPosition(0, 0, 0), QVPosition(10, 10, 2));
    QVTagList found;
    EXPECT_EQ(ops.ImprintEdgeCurvesNormal(QVBody(near), ListOf(edges), found, 1), 0);
    EXPECT_EQ(opstest::FacesOf(near).size(), 6u);
    const int far = opstest::Block(QVPosition(0, 0, 0), QVPosition(10, 10, 2));
    ASSERT_EQ(ops.ImprintCurvesNormal(QVBody(far), ListOf(edges), found, 1), 1);
    // The square lands on the top and on the bottom under it.
    EXPECT_EQ(found.GetCount(), 8);
    int tops = 0;
    for (int face : opstest::FacesOf(far))
        if (QVFace(face).GetPlaneNormal()[2] > 0.5) ++tops;
    EXPECT_EQ(tops, 2);
    EXPECT_EQ(ops.ImprintCurvesNormal(QVBody(far), QVTagList(), found, 1), 0);
    EXPECT_EQ(ops.ImprintCurvesNormal(QVBody(), ListOf(edges), found, 1), 0);
}

TEST(ModelOpsPerpendicular, SideFaceStandsUpOnItsNeighbour) {
    opstest::StartKernel();
    // A block whose +x side leans outwards: its top is wider than its bottom.
    const int block = opstest::Block(QVPosition(0, 0, 0), QVPosition(10, 10, 4));
    const int side = FaceWithNormal(block, QVVector(1, 0, 0));
    const int bottom = FaceWithNormal(block, QVVector(0, 0, -1));
    QVModelOps ops;
    QVSurface leaning;
    ASSERT_EQ(ops.CreatePlane(QVPosition(10, 0, 0), QVVector(4, 0, -1), leaning), 1);
    ASSERT_EQ(ops.ReplaceFaceSurface(QVFace(side), leaning, 1), 1);
    ASSERT_GT(opstest::Amount(block), 400.5);
    EXPECT_EQ(MakeFacePerpendicular(QVFace(side), QVFace(side), QVFace(bottom), 0), 1);
    EXPECT_NEAR(opstest::Amount(block), 400.0, 1e-6);
    EXPECT_NEAR(std::fabs(opstest::FaceNormal(side).x()), 1.0, 1e-9);
    EXPECT_EQ(MakeFacesPerpendicular(ListOf({side}), QVTagList(), ListOf({bottom}), QVTagList()), 0);
    EXPECT_EQ(MakeFacesPerpendicular(QVTagList(), QVTagList(), QVTagList(), QVTagList()), 0);
    EXPECT_TRUE(CreateLineThroughPoints(QVPosition(1, 1, 1), QVPosition(1, 1, 1)).IsNull());
    const int bcurve = ConvertCurveToBCurve(opstest::Circle(QVPosition(), QVVector(0, 0, 1), 2.0));
    PK_CLASS_t cls = 0;
    PK_ENTITY_ask_class(bcurve, &cls);
    EXPECT_EQ(cls, PK_CLASS_bcurve);
    EXPECT_EQ(ConvertCurveToBCurve(987654321), 0);
}

// A refused replacement leaves the body as it was and nothing of what the step made: the plane at
// right angles to the bottom would have to meet the next side, which runs parallel to it.
TEST(ModelOpsPerpendicular, ARefusedReplacementLeavesNoSurfaceBehind) {
    using miltest::Line;
    const miltest::Prism prism =
        miltest::MakePrism({Line(0, 0), Line(10, 0), Line(12, 2), Line(12, 4), Line(0, 4)}, 4.0, true);
    const int side = prism.sides[1], bottom = prism.sides[0];
    const double amount = opstest::Amount(prism.body);
    const int first = opstest::NextTag();
    EXPECT_EQ(MakeFacePerpendicular(QVFace(side), QVFace(side), QVFace(bottom), 0), 0);
    EXPECT_EQ(opstest::LiveEntitiesSince(first), 0);
    EXPECT_NEAR(opstest::Amount(prism.body), amount, 1e-9);
}

TEST(ModelOpsPlanes, PlaneRecordAndPlanarFaceQueries) {
    const QVPlane a(QVPosition(0, 0, 1), QVUnitVector(0, 0, 1));
    struct Case {
        const char* name;
        QVPlane other;
        int coincident;
    } cases[] = {
        {"same plane, other point", QVPlane(QVPosition(5, 3, 1), QVUnitVector(0, 0, 1)), 1},
        {"opposite normal", QVPlane(QVPosition(0, 0, 1), QVUnitVector(0, 0, -1)), 0},
        {"5e-7 apart", QVPlane(QVPosition(0, 0, 1 + 5e-7), QVUnitVector(0, 0, 1)), 1},
        {"2e-6 apart", QVPlane(QVPosition(0, 0, 1 + 2e-6), QVUnitVector(0, 0, 1)), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(a.IsCoincident(c.other), c.coincident) << c.name;
    EXPECT_EQ(a.IsCoincident(QVPlane(QVPosition(0, 0, 1), QVUnitVector(0, 0, -1)).Reversed()), 1);
    EXPECT_DOUBLE_EQ(a.SignedDistance(QVPosition(7, 7, 4)), 3.0);
    EXPECT_DOUBLE_EQ(a.Reversed().SignedDistance(QVPosition(7, 7, 4)), -3.0);

    opstest::StartKernel();
    const int small = opstest::Block(QVPosition(0, 0, 0), QVPosition(1, 1, 1));
    const int large = opstest::Block(QVPosition(0, 0, 0), QVPosition(9, 9, 9));
    const int middle = opstest::Block(QVPosition(0, 0, 0), QVPosition(3, 3, 3));
    QVBody largest;
    FindLargestBody(ListOf({small, middle, large}), largest);
    EXPECT_EQ(largest.GetTag(), large);
    QVTagList parts;
    const int n = AppendSessionParts(parts);
    EXPECT_EQ(n, CountSessionParts());
    EXPECT_GE(parts.find(large), 1);

    QVTagList x, y, z;
    SortPlanarFacesByAxis(middle, x, y, z);
    EXPECT_EQ(x.GetCount(), 2);
    EXPECT_EQ(y.GetCount(), 2);
    EXPECT_EQ(z.GetCount(), 2);
    QVTagList facing;
    FindPlanarFacesFacingDirection(QVBody(middle), QVUnitVector(0, 0, 1), facing);
    EXPECT_EQ(facing.GetCount(), 2);
    QVFace top, bottom;
    FindExtremeFacesInZ(facing, top, bottom);
    EXPECT_EQ(top.GetTag(), FaceWithNormal(middle, QVVector(0, 0, 1)));
    EXPECT_EQ(bottom.GetTag(), FaceWithNormal(middle, QVVector(0, 0, -1)));
    const double up[3] = {0, 0, 1};
    QVFace farthest, nearest;
    FindTopAndBottomPlanarFaces(QVBody(middle), farthest, nearest, up);
    EXPECT_EQ(nearest.GetTag(), FaceWithNormal(middle, QVVector(0, 0, 1)));
    EXPECT_EQ(farthest.GetTag(), FaceWithNormal(middle, QVVector(0, 0, -1)));
    const QVBox box = GetBodyBoxByEnquiry(QVBody(middle));
    EXPECT_TRUE(box.high() == QVPosition(3, 3, 3));
    EXPECT_TRUE(GetBodyBoxByEnquiry(QVBody(987654321)).high() == QVPosition());
}

TEST(ModelOpsBodies, SweepsLoftsOffsetsAndBlends) {
    opstest::StartKernel();
    QVModelOps ops;
    auto wireOf = [](const std::vector<int>& edges) {
        PK_BODY_t body = 0;
        PK_EDGE_ask_body(edges[0], &body);
        return body;
    };
    const std::vector<QVPosition> square = {QVPosition(0, 0, 0), QVPosition(2, 0, 0), QVPosition(2, 2, 0), QVPosition(0, 2, 0)};
    std::vector<QVPosition> raised;
    for (const QVPosition& p : square) raised.push_back(p + QVVector(0, 0, 3));
    const int bottom = wireOf(opstest::PolygonEdges(square, true));
    const int top = wireOf(opstest::PolygonEdges(raised, true));
    QVBody lofted;
    ASSERT_EQ(ops.MakeLoftedBody(ListOf({bottom, top}), QVTagList(), QVLoftConditions{}, lofted), 1);
    EXPECT_NEAR(opstest::Amount(lofted.GetTag()), 12.0, 1e-4);
    EXPECT_EQ(ops.MakeLoftedBody(QVTagList(), QVTagList(), QVLoftConditions{}, lofted), 0);

    const int path = wireOf(opstest::PolygonEdges({QVPosition(0, 0, 0), QVPosition(0, 0, 5)}, false));
    QVBody swept;
    ASSERT_EQ(ops.MakeSweptBody(&bottom, &path, 0, swept), 1);
    EXPECT_NEAR(opstest::Amount(swept.GetTag()), 20.0, 1e-4);

    // Inwards by a half: the square of side 1.
    const double half = 0.5;
    const QVBody offset = ops.OffsetPlanarWire(QVBody(bottom), &half, QVVector(0, 0, 1), QVEdge());
    ASSERT_TRUE(offset.IsValid());
    EXPECT_NEAR(opstest::Amount(offset.GetTag()), 4.0, 1e-6);
    EXPECT_TRUE(ops.OffsetPlanarWire(QVBody(), &half, QVVector(0, 0, 1), QVEdge()).IsNull());

    const int block = opstest::Block(QVPosition(0, 0, 0), QVPosition(10, 10, 4));
    const int top4 = FaceWithNormal(block, QVVector(0, 0, 1));
    int n = 0;
    PK_EDGE_t* topEdges = nullptr;
    PK_FACE_ask_edges(top4, &n, &topEdges);
    ASSERT_EQ(n, 4);
    const int edge = topEdges[0], other = topEdges[1];
    PK_MEMORY_free(topEdges);
    QVTagList blended, rest;
    const double radius = 1.0;
    ASSERT_EQ(ops.FixConstantBlends(&block, ListOf({edge, other}), &radius, blended, rest), 1);
    EXPECT_EQ(blended.GetCount(), 2);
    EXPECT_EQ(rest.GetCount(), 0);
    EXPECT_LT(opstest::Amount(block), 400.0);
    EXPECT_EQ(ops.FixConstantBlends(&block, QVTagList(), &radius, blended, rest), 0);
}

TEST(ModelOpsBodies, PolylinesAndOneEdgeBoundASheet) {
    opstest::StartKernel();
    QVModelOps ops;
    const QVPosition first[2] = {QVPosition(0, 0, 0), QVPosition(4, 0, 0)};
    const QVPosition second[2] = {QVPosition(4, 3, 0), QVPosition(0, 3, 0)};
    // The single edge runs from the end of the first polyline to the start of the second.
    const std::vector<int> edge = opstest::PolygonEdges({QVPosition(4, 0, 0), QVPosition(4, 3, 0)}, false);
    const QVBody sheet = ops.MakeSheetFromPolylinesAndEdges(ListOf(edge), first, second, 1, 1, QVUnitVector(0, 0, 1), 0);
    ASSERT_TRUE(sheet.IsValid());
    EXPECT_NEAR(opstest::Amount(sheet.GetTag()), 12.0, 1e-6);
    EXPECT_TRUE(ops.MakeSheetFromPolylinesAndEdges(ListOf(edge), nullptr, second, 1, 1, QVUnitVector(0, 0, 1), 0).IsNull());

    QVSurface lofted;
    EXPECT_EQ(ops.CreateLoftedSurface(QVTagList(), 0, 0, nullptr, nullptr, 0, 0, 0, 0, lofted), 0);
    ASSERT_EQ(ops.CreateLoftedSurface(ListOf({opstest::Circle(QVPosition(0, 0, 0), QVVector(0, 0, 1), 1.0),
                                              opstest::Circle(QVPosition(0, 0, 2), QVVector(0, 0, 1), 2.0)}),
                                      0, 0, nullptr, nullptr, 0, 0, 0, 0, lofted),
              1);
    // Through both sections.
    double uv[2];
    EXPECT_EQ(lofted.GetParam(QVPosition(1, 0, 0), uv), 1);
    EXPECT_EQ(lofted.GetParam(QVPosition(0, 2, 2), uv), 1);
}
