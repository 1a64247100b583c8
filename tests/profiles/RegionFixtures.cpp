/*
 * Builds the solids and the sheet that the region tests run on, and looks up faces and co-edges on
 * them. Many of the solids start as the plain block and go through Subtract or Unite, so a caller
 * must carry on with the returned tag and not with the one it passed in. A failed kernel call is
 * recorded with EXPECT and the helper still returns, because ASSERT cannot be used in a function
 * that returns a value. The bodies stay in the kernel until the caller deletes them.
 */
#include "RegionFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <BRepBuilderAPI_NurbsConvert.hxx>

#include "MIL/para/MDL/QVFace.h"
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"
#include "process/ProcessFixtures.h"

namespace regiontest {
namespace {

// The options are filled with defaults first, so the operation has to be set after that. Exactly
// one resulting body is expected: a cut that splits the target fails the test, though the first
// piece is still returned. With no body the answer is 0.
int Subtract(int target, int tool) {
    PK_BODY_boolean_o_t options;
    PK_BODY_boolean_o_m(options);
    options.function = PK_boolean_subtract_c;
    PK_boolean_r_t result{};
    EXPECT_EQ(PK_BODY_boolean_2(target, 1, &tool, &options, nullptr, &result), PK_ERROR_no_errors);
    EXPECT_EQ(result.n_bodies, 1);
    const int body = result.n_bodies > 0 ? result.bodies[0] : 0;
    // Frees the arrays inside the result, so the body's tag has to be copied out before this.
    PK_boolean_r_f(&result);
    return body;
}

// Upright axes at a point. Blocks and cylinders grow from it along +z, so Basis(0, 0, -1) with a
// height of 12 spans z from -1 to 11.
PK_AXIS2_sf_t Basis(double x, double y, double z) {
    PK_AXIS2_sf_t basis{};
    basis.location = {x, y, z};
    basis.axis = {0.0, 0.0, 1.0};
    basis.ref_direction = {1.0, 0.0, 0.0};
    return basis;
}

int Unite(int target, int tool) {
    PK_BODY_boolean_o_t options;
    PK_BODY_boolean_o_m(options);
    options.function = PK_boolean_unite_c;
    PK_boolean_r_t result{};
    EXPECT_EQ(PK_BODY_boolean_2(target, 1, &tool, &options, nullptr, &result), PK_ERROR_no_errors);
    EXPECT_EQ(result.n_bodies, 1);
    const int body = result.n_bodies > 0 ? result.bodies[0] : 0;
    PK_boolean_r_f(&result);
    return body;
}

// A block of the given size whose base centre is at the location and whose z axis is tilted by the
// angle (degrees) about x, from +z towards -y.
int TiltedBox(const QVPosition& base, double dx, double dy, double dz, double degrees) {
    const double a = degrees * std::numbers::pi / 180.0;
    PK_AXIS2_sf_t basis{};
    basis.location = {base.x(), base.y(), base.z()};
    // For any angle the axis stays a unit vector at right angles to the x reference. At 45 degrees
    // it is (0, -0.707, 0.707).
    basis.axis = {0.0, -std::sin(a), std::cos(a)};
    basis.ref_direction = {1.0, 0.0, 0.0};
    PK_BODY_t body = 0;
    EXPECT_EQ(PK_BODY_create_solid_block(dx, dy, dz, &basis, &body), PK_ERROR_no_errors);
    return body;
}

}  // namespace

// Tilting about x leaves the x range at 28 to 32, clear of the plain block, which ends at x = 5.
int MakeTiltedBlock(double degrees) { return TiltedBox(QVPosition(30.0, 0.0, 0.0), 4.0, 4.0, 4.0, degrees); }

int MakeChamferedBlock() {
    // A cube of side 2 turned 45 degrees about x with its centre on the top edge at y = 5.
    const double h = std::sqrt(0.5);
    // The axis is (0, -h, h) here, so one unit along it from this base lies (0, 5, 10), the
    // centre. The cutter's corners are sqrt(2) from there, so the chamfer runs from y = 3.586 on
    // the top to z = 8.586 on the side. The length of 12 passes both ends of the block.
    const int cutter = TiltedBox(QVPosition(0.0, 5.0 + h, 10.0 - h), 12.0, 2.0, 2.0, 45.0);
    return Subtract(processtest::MakeBlock(), cutter);
}

int MakeRoundedCornerBlock() {
    // The notch takes out x and y from 4 to 5. The cylinder of radius 1 about (4, 4) then fills it
    // up to the arc, touching the sides x = 5 and y = 5 without standing out.
    const int notched = Subtract(processtest::MakeBlock(), processtest::Block(4.5, 4.5, -1.0, 1.0, 1.0, 12.0));
    const PK_AXIS2_sf_t basis = Basis(4.0, 4.0, 0.0);
    PK_BODY_t round = 0;
    EXPECT_EQ(PK_BODY_create_solid_cyl(1.0, 10.0, &basis, &round), PK_ERROR_no_errors);
    return Unite(notched, round);
}

int CutHole(int body, double radius) {
    const PK_AXIS2_sf_t basis = Basis(0.0, 0.0, -1.0);
    PK_BODY_t tool = 0;
    EXPECT_EQ(PK_BODY_create_solid_cyl(radius, 12.0, &basis, &tool), PK_ERROR_no_errors);
    return Subtract(body, tool);
}

int MakeSphere() {
    const PK_AXIS2_sf_t basis = Basis(0.0, 0.0, 0.0);
    PK_BODY_t body = 0;
    EXPECT_EQ(PK_BODY_create_solid_sphere(3.0, &basis, &body), PK_ERROR_no_errors);
    return body;
}

int MakeLBlock() {
    const int block = processtest::MakeBlock();
    // Spans 0 to 5 in x and y, and -1 to 11 in z, so it passes through both the top and the
    // bottom.
    PK_BODY_t corner = processtest::Block(2.5, 2.5, -1.0, 5.0, 5.0, 12.0);
    return Subtract(block, corner);
}

NonManifoldSheet MakeNonManifoldSheet() {
    // 0 shell; 1-3 faces; 4-6 loops; 7 the shared edge; 8-10 and 11-13 the other two edges of each
    // triangle; 14, 15 the shared edge's ends; 16-18 the third corners.
    std::vector<PK_CLASS_t> classes = {PK_CLASS_shell};
    for (int i = 0; i < 3; ++i) classes.push_back(PK_CLASS_face);
    for (int i = 0; i < 3; ++i) classes.push_back(PK_CLASS_loop);
    for (int i = 0; i < 7; ++i) classes.push_back(PK_CLASS_edge);
    for (int i = 0; i < 5; ++i) classes.push_back(PK_CLASS_vertex);
    std::vector<int> parents, children;
    std::vector<PK_TOPOL_sense_t> senses;
    // The three lists are read in parallel, so they must grow together. Parent and child are
    // indices into classes.
    auto relate = [&](int parent, int child, PK_TOPOL_sense_t sense) {
        parents.push_back(parent);
        children.push_back(child);
        senses.push_back(sense);
    };
    // For i = 2 this ties face 3 to loop 6, the loop to edges 7, 10 and 13, and edges 10 and 13 to
    // the third corner 18.
    for (int i = 0; i < 3; ++i) {
        relate(0, 1 + i, PK_TOPOL_sense_none_c);
        relate(1 + i, 4 + i, PK_TOPOL_sense_none_c);
        // Each triangle runs V0 -> V1 along the shared edge, V1 -> Pi, Pi -> V0.
        relate(4 + i, 7, PK_TOPOL_sense_positive_c);
        relate(4 + i, 8 + i, PK_TOPOL_sense_positive_c);
        relate(4 + i, 11 + i, PK_TOPOL_sense_positive_c);
        relate(8 + i, 15, PK_TOPOL_sense_none_c);
        relate(8 + i, 16 + i, PK_TOPOL_sense_none_c);
        relate(11 + i, 16 + i, PK_TOPOL_sense_none_c);
        relate(11 + i, 14, PK_TOPOL_sense_none_c);
    }
    // Outside the loop, because the shared edge gets its two ends once and not once for each
    // triangle.
    relate(7, 14, PK_TOPOL_sense_none_c);
    relate(7, 15, PK_TOPOL_sense_none_c);
    NonManifoldSheet sheet;
    PK_TOPOL_t* topols = nullptr;
    const PK_ERROR_code_t error = PK_BODY_create_sheet_topology(
        static_cast<int>(classes.size()), classes.data(), static_cast<int>(parents.size()), parents.data(),
        children.data(), senses.data(), &sheet.body, &topols);
    EXPECT_EQ(error, PK_ERROR_no_errors);
    if (error != PK_ERROR_no_errors) return sheet;
    // The returned tags follow the order of classes, so the indices used above pick out the faces
    // and the shared edge.
    sheet.faces = {topols[1], topols[2], topols[3]};
    sheet.edge = topols[7];
    PK_MEMORY_free(topols);
    return sheet;
}

int MakeSplitTop(int withPocket) {
    int body = processtest::MakeBlock();
    if (withPocket) body = Subtract(body, processtest::Block(0.0, 0.0, 8.0, 2.0, 2.0, 3.0));
    PK_LINE_sf_t sf;
    sf.basis_set.location = {{-5.0, 0.0, 10.0}};
    sf.basis_set.axis = {{1.0, 0.0, 0.0}};
    PK_LINE_t line = 0;
    EXPECT_EQ(PK_LINE_create(&sf, &line), PK_ERROR_no_errors);
    // The line's axis is a unit vector, so the parameter is the distance from x = -5, and 0 to 10
    // covers the block's width. With the pocket, 4 to 6 passes over its mouth, where there is no
    // top face to mark.
    EXPECT_EQ(PK_BODY_imprint_curve(body, line, {{0.0, 10.0}}, nullptr, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
    return body;
}

int MakeRibbedBlock() {
    return Unite(processtest::MakeBlock(), processtest::Block(0.0, 0.0, 10.0, 10.0, 2.0, 3.0));
}

int NurbsCopyOf(int body) {
    namespace bridge = kivu::pk::bridge;
    bridge::ShapeMap map;
    const bridge::Status toShape = bridge::BodyToShape(kivu::pk::store::TheSession(), body, map);
    EXPECT_TRUE(toShape.ok()) << toShape.message;
    if (!toShape.ok())
        return 0;
    // Standard_True asks for copied geometry, so the converted shape does not share it with the
    // one in the map.
    BRepBuilderAPI_NurbsConvert convert(map.shape, Standard_True);
    EXPECT_TRUE(convert.IsDone());
    if (!convert.IsDone())
        return 0;
    kivu::pk::store::Tag copy = 0;
    const bridge::Status toBody =
        bridge::ShapeToBody(kivu::pk::store::TheSession(), convert.Shape(), bridge::FromShapeOptions(), copy);
    EXPECT_TRUE(toBody.ok()) << toBody.message;
    return toBody.ok() ? static_cast<int>(copy) : 0;
}

int MakeBlockWithHole() { return CutHole(processtest::MakeBlock()); }

int MakeBlockWithPocket() {
    const int block = processtest::MakeBlock();
    const PK_AXIS2_sf_t basis = Basis(0.0, 0.0, 5.0);
    PK_BODY_t tool = 0;
    // Standing on z = 5 with a height of 6, the tool ends at z = 11, above the top face, so the
    // pocket is open there.
    EXPECT_EQ(PK_BODY_create_solid_block(4.0, 4.0, 6.0, &basis, &tool), PK_ERROR_no_errors);
    return Subtract(block, tool);
}

std::vector<int> CurvedFaces(int body) {
    std::vector<int> out;
    for (int face : processtest::Faces(body)) {
        const QVUnitVector n = QVFace(face).GetPlaneNormal();
        // A plane's normal has length 1, and a face that is no plane is expected to give a zero
        // vector; 0.5 separates the two.
        if (n.len() < 0.5) out.push_back(face);
    }
    return out;
}

int PlaneAtHeight(int body, double nz, double z) {
    for (int face : processtest::Faces(body)) {
        const QVUnitVector n = QVFace(face).GetPlaneNormal();
        // Only the z part is compared, which settles the whole unit normal when nz is 1 or -1.
        // Such a face is level, so the low end of its box is its height. The first match wins,
        // even if the plane holds several faces.
        if (std::fabs(n.z() - nz) > 1e-9) continue;
        const QVBox box = QVFace(face).GetBox();
        if (std::fabs(box.low().z() - z) < 1e-6) return face;
    }
    return 0;
}

AQVList<int> CoEdgesOf(int face) {
    QVTagList coedges;
    QVFace(face).GetCoEdges(coedges);
    AQVList<int> out;
    for (int i = 0; i < coedges.num_entry(); ++i) out.Append(coedges[i]);
    return out;
}

void DeleteBody(int body) {
    PK_ENTITY_t entity = body;
    EXPECT_EQ(PK_ENTITY_delete(1, &entity), PK_ERROR_no_errors);
}

}  // namespace regiontest
