/*
 * Builds the solids, sheets and profile segments that the profile builder tests work on, and
 * measures or deletes the results. The pocket and slot makers unite simple tools, clean up their
 * topology and subtract them from a stock block. WallLoop then picks the wall faces and sorts them
 * by angle, and WallRecords depends on that order to find each wall's neighbours. Solids are
 * handed out as bare tags for the caller to delete. Line and Arc do not start the kernel
 * themselves, so it has to be running before they are called.
 */
#include "BuilderFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "KernelFixtures.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "featuremodel/ProfileEdgeRecord.h"
#include "modelutil/TopologyAccessors.h"
#include "pk/api/pk.h"
#include "process/ProcessFixtures.h"

namespace buildertest {
namespace {

// Runs one Boolean with a single tool. Callers go on with the returned tag, since the operands are
// used up by the operation. It is 0 when no body results, and a failed expectation does not stop
// the caller.
int Combine(int target, int tool, PK_boolean_function_t function) {
    PK_BODY_boolean_o_t options;
    // The macro fills in the defaults, so it must come before the function is set.
    PK_BODY_boolean_o_m(options);
    options.function = function;
    PK_boolean_r_t result{};
    EXPECT_EQ(PK_BODY_boolean_2(target, 1, &tool, &options, nullptr, &result), PK_ERROR_no_errors);
    EXPECT_EQ(result.n_bodies, 1);
    const int body = result.n_bodies > 0 ? result.bodies[0] : 0;
    // Frees the arrays in the result, so the body tag has to be read first.
    PK_boolean_r_f(&result);
    return body;
}

int Cylinder(double x, double y, double z, double radius, double height) {
    PK_AXIS2_sf_t basis{};
    basis.location = {{x, y, z}};
    basis.axis = {{0.0, 0.0, 1.0}};
    basis.ref_direction = {{1.0, 0.0, 0.0}};
    PK_BODY_t body = 0;
    EXPECT_EQ(PK_BODY_create_solid_cyl(radius, height, &basis, &body), PK_ERROR_no_errors);
    return body;
}

int Stock() { return processtest::Block(0.0, 0.0, 0.0, 20.0, 20.0, 10.0); }

// The tools start at z = 5 and are 6 high, so they end at z = 11, above the stock's top at 10, and
// the pocket opens through it without coincident faces.
int SinkTool(int tool) {
    const int body = Combine(Stock(), tool, PK_boolean_subtract_c);
    RemoveBodyRedundantTopology(QVBody(body));
    return body;
}

QVBody Rectangle(const QVPosition* corners, const QVUnitVector& normal) {
    const int kinds[4] = {0, 0, 0, 0};
    return TheModelOps().MakeSheetFromProfile(4, corners, normal, kinds, nullptr, nullptr);
}

}  // namespace

int MakeRectPocket() { return SinkTool(processtest::Block(0.0, 0.0, 5.0, 8.0, 4.0, 6.0)); }

int MakeRoundedPocket() {
    // An 8 x 2 and a 6 x 4 block form a cross. Cylinders of radius 1 at (±3, ±1) fill its notches
    // and reach x = ±4 and y = ±2, which makes an 8 x 4 outline with round corners.
    int tool = processtest::Block(0.0, 0.0, 5.0, 8.0, 2.0, 6.0);
    tool = Combine(tool, processtest::Block(0.0, 0.0, 5.0, 6.0, 4.0, 6.0), PK_boolean_unite_c);
    for (double x : {-3.0, 3.0})
        for (double y : {-1.0, 1.0}) tool = Combine(tool, Cylinder(x, y, 5.0, 1.0, 6.0), PK_boolean_unite_c);
    RemoveBodyRedundantTopology(QVBody(tool));
    return SinkTool(tool);
}

int MakeObroundSlot() {
    // The straight part ends at x = ±2, and the end cylinders add 1 on each side, for a length of
    // 6.
    int tool = processtest::Block(0.0, 0.0, 5.0, 4.0, 2.0, 6.0);
    for (double x : {-2.0, 2.0}) tool = Combine(tool, Cylinder(x, 0.0, 5.0, 1.0, 6.0), PK_boolean_unite_c);
    RemoveBodyRedundantTopology(QVBody(tool));
    return SinkTool(tool);
}

int MakeShaft() {
    mdltest::StartKernel();
    const int shaft = Combine(Cylinder(0.0, 0.0, 0.0, 5.0, 10.0), Cylinder(0.0, 0.0, 10.0, 3.0, 6.0),
                              PK_boolean_unite_c);
    RemoveBodyRedundantTopology(QVBody(shaft));
    return shaft;
}

// Sorting by the angle of an inner point gives loop order because the walls surround the z axis. A
// wall near angle ±pi may come first or last, but the cyclic order stays the same.
std::vector<int> WallLoop(int body) {
    std::vector<std::pair<double, int>> walls;
    for (int face : processtest::Faces(body)) {
        const QVFace f(face);
        const QVUnitVector n = f.GetPlaneNormal();
        // The length test lets curved walls through, since they have no plane normal. Floor, top
        // and bottom are dropped.
        if (n.len() > 0.5 && std::fabs(n.z()) > 0.5) continue;
        const QVBox box = f.GetBox();
        // The walls reach x = ±4 and y = ±2, while the block's outer sides lie at ±10 and fail
        // these limits.
        if (std::fabs(box.low().x()) > 4.5 || std::fabs(box.high().x()) > 4.5) continue;
        if (std::fabs(box.low().y()) > 2.5 || std::fabs(box.high().y()) > 2.5) continue;
        const QVPosition p = GetFaceInnerPoint(f);
        walls.emplace_back(std::atan2(p.y(), p.x()), face);
    }
    std::sort(walls.begin(), walls.end());
    std::vector<int> out;
    for (const auto& wall : walls) out.push_back(wall.second);
    return out;
}

void WallRecords(const std::vector<int>& walls, AQV_Lin_List& records) {
    const size_t n = walls.size();
    for (size_t i = 0; i < n; ++i) {
        const QVFace face(walls[i]);
        // Adding n before subtracting 1 keeps the unsigned index from wrapping below zero: with n
        // = 4 and i = 0 it gives 3.
        const QVTagList before = GetSharedEdges(face, QVFace(walls[(i + n - 1) % n]));
        const QVTagList after = GetSharedEdges(face, QVFace(walls[(i + 1) % n]));
        ASSERT_GT(before.num_entry(), 0);
        ASSERT_GT(after.num_entry(), 0);
        const int startEdge = QVCoEdge(before[0]).GetEdge().GetTag();
        const int endEdge = QVCoEdge(after[0]).GetEdge().GetTag();
        // The records are allocated here and belong to the caller, who frees them with
        // DeleteSectionRecords.
        records.add(new ProfileEdgeRecord(walls[i], startEdge, endEdge));
    }
}

QVBody SectionSheet(double height) {
    const QVPosition corners[4] = {
        {-20.0, -20.0, height}, {20.0, -20.0, height}, {20.0, 20.0, height}, {-20.0, 20.0, height}};
    return Rectangle(corners, QVUnitVector(0.0, 0.0, 1.0));
}

QVBody MeridianSheet() {
    // The corners run counter-clockwise seen against the normal -y: along +x first, then up +z.
    const QVPosition corners[4] = {{0.0, 0.0, -5.0}, {20.0, 0.0, -5.0}, {20.0, 0.0, 25.0}, {0.0, 0.0, 25.0}};
    return Rectangle(corners, QVUnitVector(0.0, -1.0, 0.0));
}

QVProfileSegment* Line(const QVPosition& a, const QVPosition& b) {
    QVCurve line = TheModelOps().CreateLine(a, b);
    QVProfileSegment* segment = new QVProfileSegment(line.GetTag(), a.get_coords(), b.get_coords(), 0);
    // The line may go only after the segment has been built from its tag.
    DeleteCurveEntity(line);
    return segment;
}

// Equal start and end points give the full circle.
QVProfileSegment* Arc(const QVPosition& centre, double radius, const QVPosition& start, const QVPosition& end) {
    QVCurve circle = TheModelOps().CreateCircle(centre, QVUnitVector(0.0, 0.0, 1.0), radius);
    QVProfileSegment* segment = new QVProfileSegment(circle.GetTag(), start.get_coords(), end.get_coords(), 0);
    DeleteCurveEntity(circle);
    return segment;
}

AQVList<QVProfileSegment*>* Polygon(const std::vector<QVPosition>& points) {
    mdltest::StartKernel();
    auto* profile = new AQVList<QVProfileSegment*>;
    // The index wraps, so the last segment returns to the first point. With no points the loop
    // does not run and the list is empty.
    for (size_t i = 0; i < points.size(); ++i) profile->Add(Line(points[i], points[(i + 1) % points.size()]));
    return profile;
}

double SheetArea(const QVBody& sheet) {
    if (sheet.IsNull()) return 0.0;
    double area = 0.0;
    QVTagList faces;
    sheet.GetAllFaces(faces);
    for (int i = 0; i < faces.num_entry(); ++i) area += QVFace(faces[i]).GetArea();
    return area;
}

int IsLive(int tag) {
    // Starting from false makes a query that sets nothing answer 0.
    PK_LOGICAL_t is = PK_LOGICAL_false;
    PK_ENTITY_is(tag, &is);
    return is == PK_LOGICAL_true ? 1 : 0;
}

void DeleteBody(int body) {
    PK_ENTITY_t entity = body;
    EXPECT_EQ(PK_ENTITY_delete(1, &entity), PK_ERROR_no_errors);
}

}  // namespace buildertest
