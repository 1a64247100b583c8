// The core-pockets family of the recognition command: the recognition core takes feature volumes
// off the part one after another and the core pocket mapper makes pockets, slots and bosses of them.
// On real parts of the machining-feature data set the run must end cleanly, leave no part of its own
// in the session, and give only core pocket features; the families named by default never run it.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeBox.hxx>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "pk/bridge/Bridge.h"
#include "pk/ops/OcctReference.h"
#include "recognize/RecognizeCommand.h"

namespace fs = std::filesystem;
using kivu::recognize::Outcome;
using kivu::recognize::Request;

namespace {

int PartsInSession() {
    int n = 0;
    PK_PART_t* parts = nullptr;
    if (PK_SESSION_ask_parts(&n, &parts) != PK_ERROR_no_errors) return -1;
    PK_MEMORY_free(parts);
    return n;
}

Outcome RecognizeCorePockets(const fs::path& file) {
    Request request;
    request.file = file.string();
    request.families = {"core-pockets"};
    request.familiesGiven = true;
    return kivu::recognize::Recognize(request);
}

Outcome RecognizeWith(const fs::path& file, const std::string& family) {
    Request request;
    request.file = file.string();
    request.families = {family};
    request.familiesGiven = true;
    return kivu::recognize::Recognize(request);
}

TopoDS_Shape Box(double x0, double y0, double z0, double x1, double y1, double z1) {
    return BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape();
}

// A plate [0, 0.12] x [0, 0.08] x [0, 0.02] with a pocket opening up (floor at z = 0.012) and one
// opening down (floor at z = 0.008), two slots right through along y (one from the top, 0.006
// deep, one from the bottom) and two slots along x open at x = 0 and ending at x = 0.065 (one from
// the top, one from the bottom), written to a part file; with nurbs every face a B-surface.
fs::path WritePocketsAndSlotsPlate(bool nurbs) {
    TopoDS_Shape s = Box(0, 0, 0, 0.12, 0.08, 0.02);
    s = BRepAlgoAPI_Cut(s, Box(0.01, 0.01, 0.012, 0.03, 0.03, 0.021)).Shape();
    s = BRepAlgoAPI_Cut(s, Box(0.04, 0.01, -0.001, 0.06, 0.03, 0.008)).Shape();
    s = BRepAlgoAPI_Cut(s, Box(0.075, -0.001, 0.014, 0.085, 0.081, 0.021)).Shape();
    s = BRepAlgoAPI_Cut(s, Box(0.095, -0.001, -0.001, 0.105, 0.081, 0.006)).Shape();
    s = BRepAlgoAPI_Cut(s, Box(-0.001, 0.045, 0.014, 0.065, 0.055, 0.021)).Shape();
    s = BRepAlgoAPI_Cut(s, Box(-0.001, 0.065, -0.001, 0.065, 0.072, 0.006)).Shape();
    if (nurbs) s = BRepBuilderAPI_NurbsConvert(s, Standard_True).Shape();
    kivu::pk::store::Tag body = 0;
    if (!kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), s, {}, body).ok()) return {};
    const fs::path file = fs::path(kivu::test::ProcessTempDir()) / (nurbs ? "core_plate_nurbs.x_t" : "core_plate.x_t");
    const bool ok = kivu::pk::TransmitPartFile({static_cast<int>(body)}, file.string()).ok();
    PK_PART_t part = static_cast<PK_PART_t>(body);
    PK_ENTITY_delete(1, &part);
    return ok ? file : fs::path();
}

// A plate of `pockets` rectangular blind pockets in a row, each 20 x 12 in a cell of 30 x 20, the plate
// 6 thick and the pockets 3 deep, in units of `unit` millimetres, written to a STEP file as it is or
// (nurbs) with every face on a B-surface. In micrometres the pockets are a few of the kernel's
// tolerances deep.
fs::path WritePocketPlate(int pockets, double unit, bool nurbs) {
    TopoDS_Shape s = Box(0, 0, 0, pockets * 30 * unit, 20 * unit, 6 * unit);
    for (int k = 0; k < pockets; ++k)
        s = BRepAlgoAPI_Cut(s, Box((k * 30 + 5) * unit, 4 * unit, 3 * unit, (k * 30 + 25) * unit, 16 * unit, 7 * unit))
                .Shape();
    kivu::pk::store::Tag body = 0;
    if (!kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), s, {}, body).ok()) return {};
    const fs::path file = fs::path(kivu::test::ProcessTempDir()) /
                          ("core_pocket_plate_" + std::to_string(pockets) + "_" + std::to_string(unit) +
                           (nurbs ? "_nurbs" : "") + ".step");
    std::string message;
    const bool ok = kivu::pk::ops::WriteStepOfBody(static_cast<PK_BODY_t>(body), nurbs, file.string(), message);
    PK_PART_t part = static_cast<PK_PART_t>(body);
    PK_ENTITY_delete(1, &part);
    return ok ? file : fs::path();
}

std::set<int> FaceIndices(const kivu::recognize::FeatureRecord& f) {
    std::set<int> out;
    for (const auto& face : f.faces) out.insert(face.index);
    return out;
}

const kivu::recognize::FeatureRecord* WithFaces(const Outcome& o, const std::set<int>& faces) {
    for (const auto& part : o.parts)
        for (const auto& f : part.features)
            if (FaceIndices(f) == faces) return &f;
    return nullptr;
}

}  // namespace

// On a plate of pockets opening up and down and slots in two directions from both sides, the core
// pass finds every pocket and every slot the pocket road finds, each on its own faces (no two slots
// taken as one), and gives each blind one the pocket road's direction (from its opening toward its
// floor) and depth: a slot open at its top and at one end is cut from its floor, not from its end
// wall. A through slot runs along its length, one way or the other.
TEST(CorePocketsFamily, FindsThePocketRoadsPocketsAndSlotsOnAPlateWorkedFromBothSides) {
    ASSERT_TRUE(kivu::pk::EnsureSession().ok());
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface" : "analytic");
        const fs::path file = WritePocketsAndSlotsPlate(nurbs);
        ASSERT_FALSE(file.empty());
        const Outcome road = RecognizeWith(file, "pockets");
        const Outcome core = RecognizeWith(file, "core-pockets");
        ASSERT_EQ(road.status, 0) << road.message;
        ASSERT_EQ(core.status, 0) << core.message;
        ASSERT_EQ(road.parts.size(), 1u);
        ASSERT_EQ(core.parts.size(), 1u);
        int pockets = 0, slots = 0;
        for (const auto& f : road.parts[0].features) {
            SCOPED_TRACE(f.cls);
            const auto* same = WithFaces(core, FaceIndices(f));
            ASSERT_NE(same, nullptr) << "feature " << f.id << " of the pocket road";
            EXPECT_EQ(same->type, f.type);
            pockets += f.type == 4 ? 1 : 0;
            slots += f.type == 6 ? 1 : 0;
            ASSERT_TRUE(f.direction && same->direction && f.milling && same->milling);
            EXPECT_EQ(same->milling->endType, f.milling->endType);
            double along = 0.0;
            for (int k = 0; k < 3; ++k) along += (*same->direction)[k] * (*f.direction)[k];
            if (f.milling->endType == "BLIND TYPE") {
                EXPECT_NEAR(along, 1.0, 1e-9);
                EXPECT_NEAR(same->milling->depth, f.milling->depth, 1e-9);
            } else {
                EXPECT_NEAR(std::fabs(along), 1.0, 1e-9);
            }
        }
        EXPECT_EQ(pockets, 2);
        EXPECT_EQ(slots, 4);
        EXPECT_EQ(core.parts[0].features.size(), road.parts[0].features.size());
    }
}

TEST(CorePocketsFamily, IsNamedOnItsOwnAndNotAmongTheRecordedFamilies) {
    std::vector<std::string> families;
    std::string bad;
    EXPECT_TRUE(kivu::recognize::ParseFamilies("pockets,core-pockets", families, bad));
    EXPECT_EQ(families.size(), 2u);
    for (const std::string& f : kivu::recognize::FamilyNames()) EXPECT_NE(f, "core-pockets");
}

TEST(CorePocketsFamily, RunsOnRealPartsAndLeavesNothingBehind) {
    ASSERT_TRUE(kivu::pk::EnsureSession().ok());
    const fs::path dir = fs::path(KIVU_DATA_DIR) / "mfcad";
    const std::vector<std::string> names = {"0-0-0-3-4-23", "0-0-0-7-14-23", "0-0-1-4-12-23", "0-0-2-15-21-23"};
    int found = 0, run = 0;
    for (const std::string& name : names) {
        const fs::path file = dir / (name + ".step");
        if (!fs::exists(file)) continue;
        SCOPED_TRACE(name);
        ++run;
        const int before = PartsInSession();
        const Outcome outcome = RecognizeCorePockets(file);
        ASSERT_EQ(outcome.status, 0) << outcome.message;
        EXPECT_EQ(PartsInSession(), before);
        for (const auto& part : outcome.parts) {
            for (const auto& feature : part.features) {
                EXPECT_TRUE(feature.type == 4 || feature.type == 6 || feature.type == 8) << feature.cls;
                EXPECT_FALSE(feature.faces.empty());
                ++found;
            }
        }
    }
    if (run == 0) GTEST_SKIP() << "no sample parts in " << dir;
    EXPECT_GT(found, 0);
}

// Plates of two blind pockets in millimetres and in micrometres (pockets a few tolerances deep),
// analytic and on B-surfaces: the core pass reports the two pockets and nothing else, each on faces
// of the part (the faces that filling a shallow pocket on B-surfaces leaves behind are no feature).
TEST(CorePocketsFamily, EveryFeatureOfAPocketPlateHasFacesAtEveryScale) {
    ASSERT_TRUE(kivu::pk::EnsureSession().ok());
    for (double unit : {1.0, 1e-3}) {
        for (bool nurbs : {false, true}) {
            SCOPED_TRACE(std::to_string(unit) + " mm a unit, " + (nurbs ? "B-surface" : "analytic"));
            const fs::path file = WritePocketPlate(2, unit, nurbs);
            ASSERT_FALSE(file.empty());
            const Outcome core = RecognizeCorePockets(file);
            fs::remove(file);
            ASSERT_EQ(core.status, 0) << core.message;
            ASSERT_EQ(core.parts.size(), 1u);
            for (const auto& f : core.parts[0].features) EXPECT_FALSE(f.faces.empty()) << "feature " << f.id;
            EXPECT_EQ(core.parts[0].features.size(), 2u);
        }
    }
}
