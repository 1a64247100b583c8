// Panels with a slot, a pocket and a hole in every cell: their top and bottom faces carry a loop for
// each of them, so that every wall the pocket run meets borders a face of many loops, as on the
// machined and sheet-metal panels among real parts; notches along the panel's edges give its side
// faces neighbours in proportion to its size. The pocket family alone (which asks the chamfer and
// fillet recognizer about each face across the sides, one face at a time) finds each cell's slot and
// pocket and each notch whatever the panel's size, the same on analytic faces and on B-surfaces.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "pk/api/pk.h"
#include "pk/api/pk_boolean.h"
#include "pk/api/pk_part_report.h"
#include "pk/api/pk_topol.h"
#include "pk/ops/OcctReference.h"
#include "recognize/RecognizeCommand.h"
#include "RecognizedPockets.h"

namespace {

namespace fs = std::filesystem;
using kivu::recognize::FeatureRecord;

constexpr double kCell = 30.0;

PK_AXIS2_sf_t FrameAt(double x, double y, double z) {
    PK_AXIS2_sf_t frame{};
    frame.location = {{x, y, z}};
    frame.axis = {{0, 0, 1}};
    frame.ref_direction = {{1, 0, 0}};
    return frame;
}

// The block [x, x + a] x [y, y + b] x [z, z + c]; 0 when the kernel refuses it.
PK_BODY_t Block(double x, double y, double z, double a, double b, double c) {
    PK_AXIS2_sf_t frame = FrameAt(x + a / 2, y + b / 2, z);
    PK_BODY_t block = PK_ENTITY_null;
    return PK_BODY_create_solid_block(a, b, c, &frame, &block) == PK_ERROR_no_errors ? block : 0;
}

PK_BODY_t Cylinder(double x, double y, double z, double r, double h) {
    PK_AXIS2_sf_t frame = FrameAt(x, y, z);
    PK_BODY_t cylinder = PK_ENTITY_null;
    return PK_BODY_create_solid_cyl(r, h, &frame, &cylinder) == PK_ERROR_no_errors ? cylinder : 0;
}

// A panel 4 thick of n x n cells of 30 mm, each cell a through slot 14 x 4, a blind pocket
// 8 x 8 x 2 deep with corners of radius 1 and a through hole of radius 1.5, and a notch in each
// cell's side along the panel's edges; 0 when the kernel refuses a step.
PK_BODY_t MakeSlotPanel(int n) {
    if (!kivu::pk::EnsureSession().ok())
        return 0;
    PK_BODY_t panel = Block(0, 0, 0, n * kCell, n * kCell, 4);
    if (!panel)
        return 0;
    std::vector<PK_BODY_t> tools;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double x = i * kCell, y = j * kCell;
            tools.push_back(Block(x + 3, y + 3, -1, 14, 4, 6));
            tools.push_back(Block(x + 4, y + 12, 2, 6, 8, 3));
            tools.push_back(Block(x + 3, y + 13, 2, 8, 6, 3));
            for (const double cx : {x + 4, x + 10})
                for (const double cy : {y + 13, y + 19})
                    tools.push_back(Cylinder(cx, cy, 2, 1.0, 3));
            tools.push_back(Cylinder(x + 22, y + 22, -1, 1.5, 6));
        }
    // A notch 4 x 3 through the panel in each cell's side along the panel's edges: the panel's side
    // faces meet faces in proportion to its size, and the run asks about each face across them.
    const double side = n * kCell;
    for (int i = 0; i < n; ++i) {
        const double at = i * kCell + 20;
        tools.push_back(Block(at, -1, -1, 4, 4, 6));
        tools.push_back(Block(at, side - 3, -1, 4, 4, 6));
        tools.push_back(Block(-1, at, -1, 4, 4, 6));
        tools.push_back(Block(side - 3, at, -1, 4, 4, 6));
    }
    for (PK_BODY_t t : tools)
        if (!t)
            return 0;
    int count = 0;
    PK_BODY_t* bodies = nullptr;
    if (PK_BODY_subtract_bodies(panel, static_cast<int>(tools.size()), tools.data(), &count, &bodies) !=
        PK_ERROR_no_errors)
        return 0;
    PK_MEMORY_free(bodies);
    return panel;
}

// The panel written as a STEP file (its NURBS copy with `nurbs`) and recognized with the pockets
// family alone.
std::vector<FeatureRecord> RecognizePockets(int n, bool nurbs) {
    return pockettest::RecognizePocketsOfBody(MakeSlotPanel(n), "slot_panel_" + std::to_string(n), nurbs);
}

// The features by display name, each with the number of features and of their faces.
std::map<std::string, std::pair<int, int>> Census(const std::vector<FeatureRecord>& features) {
    std::map<std::string, std::pair<int, int>> census;
    for (const FeatureRecord& f : features) {
        ++census[f.display].first;
        census[f.display].second += static_cast<int>(f.faces.size());
    }
    return census;
}

struct Variant {
    int cells;
};

void PrintTo(const Variant& v, std::ostream* os) {
    *os << v.cells << " x " << v.cells << " cells";
}

class SlotPanel : public testing::TestWithParam<Variant> {};

TEST_P(SlotPanel, EachCellAndNotchHasItsFeatureOnEitherForm) {
    const Variant v = GetParam();
    const auto analytic = Census(RecognizePockets(v.cells, false));
    const auto nurbs = Census(RecognizePockets(v.cells, true));
    // Every cell is one slot and one pocket, every notch one slot: 2 n^2 + 4 n features.
    int features = 0;
    for (const auto& [display, count] : analytic)
        features += count.first;
    EXPECT_EQ(features, 2 * v.cells * v.cells + 4 * v.cells);
    // The B-surface copy gives the same features with the same numbers of faces.
    EXPECT_EQ(nurbs, analytic);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SlotPanel,
                         testing::Values(Variant{1}, Variant{2}, Variant{3}),
                         [](const testing::TestParamInfo<Variant>& info) {
                             return "Cells" + std::to_string(info.param.cells);
                         });

} // namespace
