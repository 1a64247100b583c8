// The hole family end to end on every hole fixture part, analytic and NURBS copy: the part is
// written to a part file and recognized through the recognition command's library function, as a
// user runs it; the hole features found are checked against the part's geometry (class, kind name,
// dimensions, faces). Then the holes are suppressed through the library's entry points and the body
// left must pass the kernel's check and keep the tags of the faces no hole owned.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "HoleFixtures.h"
#include "holes/HoleEntryPoints.h"
#include "holes/mapping/HoleMapperRegistration.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "recognize/RecognizeCommand.h"

namespace {

namespace fs = std::filesystem;
using holefixtures::HoleFixture;
using kivu::recognize::FeatureRecord;

constexpr double kPi = 3.14159265358979323846;
constexpr double kMm = 0.001;  // the fixtures' kernel units per mm

double Deg(double degrees) { return degrees * kPi / 180.0; }
// The length of a drill point's cone of the given angle over radius r.
double PointDepth(double r, double angleDeg) { return r / std::tan(Deg(angleDeg / 2.0)); }

// A box (mm) holding exactly the faces of one hole: every face of the part whose bounding box lies
// inside it belongs to the hole, every other face does not.
struct FaceBox {
    double lo[3];
    double hi[3];
};

// One expected top-level hole feature. Lengths in mm; angles in degrees. The command prints "AA"
// as half the bottom angle for the compound classes (the drill point's half angle) and as the
// bottom angle itself for taper holes; "BA" and "SinkAngle" as they stand.
struct ExpectedHole {
    const char* cls;
    const char* name;  // null: the feature has no kind name
    std::vector<std::pair<const char*, double>> lengths;
    std::vector<std::pair<const char*, double>> angles;
    FaceBox faces;
    int parent = -1;  // the row of the hole whose feature is this one's parent; -1 for none
};

struct FixtureCase {
    HoleFixture kind;
    std::vector<ExpectedHole> holes;  // each found by its faces, in any order
    // Non-null: a known disagreement between what the part should give and what the recognition
    // gives, said in words; only the soundness of the result is checked for the row then.
    const char* knownGap = nullptr;
    // Non-null: a known fault of the suppression (for the analytic part and for its NURBS copy);
    // the body must still gain no fault and keep the faces of the chains left unsuppressed and of
    // no hole, but neither the soundness of the part beforehand nor the suppression of every chain
    // is required.
    const char* suppressionGap = nullptr;
    const char* nurbsSuppressionGap = nullptr;
};

const double kTop = 20.0;
const double kFlat = 90.0;  // printed "AA" of a hole without a drill point: half of pi

std::vector<FixtureCase> Cases() {
    const double cs60 = 2.5 / std::tan(Deg(30.0));  // sink depth of the 60-degree countersink
    const double cs90 = 2.5;
    const double drillShoulder = PointDepth(2.5, 118.0);
    return {
        {HoleFixture::ThroughHole,
         {{"CMfgSimpleHole", "SIMPLEHOLE", {{"HD", 8}, {"HT", kTop}, {"AT", 0}}, {{"AA", kFlat}},
           {{-4, -4, 0}, {4, 4, kTop}}}}},
        {HoleFixture::SplitThroughHole,
         {{"CMfgSimpleHole", "SIMPLEHOLE", {{"HD", 8}, {"HT", kTop}, {"AT", 0}}, {{"AA", kFlat}},
           {{-4, -4, 0}, {4, 4, kTop}}}}},
        {HoleFixture::BlindFlat,
         {{"CMfgSimpleHole", "SIMPLEHOLE", {{"HD", 8}, {"HT", 12}, {"AT", 0}}, {{"AA", kFlat}},
           {{-4, -4, 8}, {4, 4, kTop}}}}},
        // The r 1 fillet at the floor belongs to the hole, which reaches down to the floor.
        {HoleFixture::BlindFillet,
         {{"CMfgSimpleHole", "SIMPLEHOLE", {{"HD", 8}, {"HT", 12}, {"AT", 0}}, {{"AA", kFlat}},
           {{-4, -4, 8}, {4, 4, kTop}}}}},
        {HoleFixture::BlindDrillPoint,
         {{"CMfgSimpleHole", "SIMPLEHOLE", {{"HD", 8}, {"HT", 12}, {"AT", PointDepth(4, 118)}}, {{"AA", 59}},
           {{-4, -4, 8 - PointDepth(4, 118)}, {4, 4, kTop}}}}},
        {HoleFixture::SplitBlindDrillPoint,
         {{"CMfgSimpleHole", "SIMPLEHOLE", {{"HD", 8}, {"HT", 12}, {"AT", PointDepth(4, 118)}}, {{"AA", 59}},
           {{-4, -4, 8 - PointDepth(4, 118)}, {4, 4, kTop}}}}},
        {HoleFixture::Counterbore,
         {{"CMfgCounterBoreHole", "HOLECTRBORE", {{"HD", 5}, {"HT", 15}, {"AT", 0}, {"BD", 10}, {"BT", 5}},
           {{"AA", kFlat}}, {{-5, -5, 0}, {5, 5, kTop}}}}},
        {HoleFixture::FilletedCounterbore,
         {{"CMfgCounterBoreHole", "HOLECTRBORE", {{"HD", 5}, {"HT", 15}, {"AT", 0}, {"BD", 10}, {"BT", 5}},
           {{"AA", kFlat}}, {{-5, -5, 0}, {5, 5, kTop}}}}},
        {HoleFixture::Countersink60,
         {{"CMfgCounterSunkHole", "HOLECTRSUNK", {{"HD", 5}, {"HT", kTop - cs60}, {"AT", 0}, {"CD", 10}, {"CT", cs60}},
           {{"AA", kFlat}, {"SinkAngle", 60}}, {{-5, -5, 0}, {5, 5, kTop}}}}},
        {HoleFixture::Countersink90,
         {{"CMfgCounterSunkHole", "HOLECTRSUNK", {{"HD", 5}, {"HT", kTop - cs90}, {"AT", 0}, {"CD", 10}, {"CT", cs90}},
           {{"AA", kFlat}, {"SinkAngle", 90}}, {{-5, -5, 0}, {5, 5, kTop}}}}},
        {HoleFixture::Counterdrill,
         {{"CMfgCounterDrillHole", "HOLECTRDRILL",
           {{"HD", 5}, {"HT", 15 - drillShoulder}, {"AT", 0}, {"DD", 10}, {"DT", 5}, {"SinkDepth", drillShoulder}},
           {{"AA", kFlat}, {"SinkAngle", 118}}, {{-5, -5, 0}, {5, 5, kTop}}}}},
        // Taper holes: diameter where the hole is entered, the taper's half angle, bottom angle pi
        // when no drill point follows.
        {HoleFixture::TaperThrough,
         {{"CMfgTaperHole", "TAPERHOLE", {{"HD", 10}, {"HT", kTop}, {"AT", 0}},
           {{"BA", std::atan(2.0 / kTop) * 180.0 / kPi}, {"AA", 180}}, {{-5, -5, 0}, {5, 5, kTop}}}}},
        {HoleFixture::TaperToApex,
         {{"CMfgTaperHole", "TAPERHOLE", {{"HD", 10}, {"HT", 10}, {"AT", 0}},
           {{"BA", std::atan(0.5) * 180.0 / kPi}, {"AA", 180}}, {{-5, -5, 10}, {5, 5, kTop}}}}},
        // Three cylinders: no exact template has three codes, so the chain stays a plain hole chain.
        {HoleFixture::DoubleCounterbore, {{"CMfgHoleChain", nullptr, {}, {}, {{-5, -5, 0}, {5, 5, kTop}}}}},
        // The cross hole ends on the bore (depth to the farthest point of its end, at y = +-2) and
        // becomes the bore's child.
        {HoleFixture::CrossHoleOnBore,
         {{"CMfgSimpleHole", "SIMPLEHOLE", {{"HD", 10}, {"HT", kTop}}, {{"AA", kFlat}}, {{-5, -5, 0}, {5, 5, kTop}}},
          {"CMfgSimpleHole", "SIMPLEHOLE", {{"HD", 4}, {"HT", 20 - std::sqrt(21.0)}}, {{"AA", kFlat}},
           {{4, -2, 8}, {20, 2, 12}}, 0}}},
        {HoleFixture::BoreCrossSlot,
         {{"CMfgSimpleHole", "SIMPLEHOLE", {{"HD", 8}, {"HT", 8}}, {{"AA", kFlat}}, {{-4, -4, 12}, {4, 4, kTop}}},
          {"CMfgSimpleHole", "SIMPLEHOLE", {{"HD", 8}, {"HT", 8}}, {{"AA", kFlat}}, {{-4, -4, 0}, {4, 4, 8}}}}},
        // Bore, groove, bore: a plain chain of three holes (grooves are looked for only with
        // inaccessible holes as grooves, off by default).
        {HoleFixture::UndercutGroove, {{"CMfgHoleChain", nullptr, {}, {}, {{-6, -6, 0}, {6, 6, kTop}}}}},
        {HoleFixture::HoleUnderOverhang,
         {{"CMfgSimpleHole", "SIMPLEHOLE", {{"HD", 6}, {"HT", 4}, {"AT", 0}}, {{"AA", kFlat}},
           {{-11, -3, 2}, {-5, 3, 6}}}}},
        {HoleFixture::HalfHoleAtEdge, {}},
        {HoleFixture::CylindricalBoss, {}},
        // Walls that break into a side slot wrap more than the minimum wrap angle (half a turn):
        // the holes are kept, whole or with their walls split in two faces.
        {HoleFixture::SlotBreakout,
         {{"CMfgSimpleHole", "SIMPLEHOLE", {{"HD", 8}, {"HT", 12}, {"AT", 0}}, {{"AA", kFlat}},
           {{-4, -4, 8}, {4, 4, kTop}}}}},
        {HoleFixture::SplitSlotBreakout,
         {{"CMfgSimpleHole", "SIMPLEHOLE", {{"HD", 8}, {"HT", 12}, {"AT", 0}}, {{"AA", kFlat}},
           {{-4, -4, 8}, {4, 4, kTop}}}}},
        {HoleFixture::SlotBreakoutCounterbore,
         {{"CMfgCounterBoreHole", "HOLECTRBORE", {{"HD", 5}, {"HT", 7}, {"AT", 0}, {"BD", 10}, {"BT", 5}},
           {{"AA", kFlat}}, {{-5, -5, 8}, {5, 5, kTop}}}}},
        {HoleFixture::SplitSlotBreakoutCounterbore,
         {{"CMfgCounterBoreHole", "HOLECTRBORE", {{"HD", 5}, {"HT", 7}, {"AT", 0}, {"BD", 10}, {"BT", 5}},
           {{"AA", kFlat}}, {{-5, -5, 8}, {5, 5, kTop}}}}},
    };
}

bool IsTopLevelHoleClass(const std::string& cls) {
    static const std::set<std::string> classes = {
        "CMfgCounterBoreHole", "CMfgCounterDrillHole", "CMfgCounterSunkHole", "CMfgSimpleHole",
        "CMfgTaperHole",       "CMfgUserDefinedCompoundHole", "CMfgHoleChain", "CMfgHoleGrooveFeature"};
    return classes.count(cls) != 0;
}

std::vector<int> BodyFaces(int body) {
    int n = 0;
    PK_FACE_t* faces = nullptr;
    if (PK_BODY_ask_faces(body, &n, &faces) != PK_ERROR_no_errors) return {};
    std::vector<int> out(faces, faces + n);
    PK_MEMORY_free(faces);
    return out;
}

// The positions in the body's face list of the faces inside the box (mm).
std::set<int> FacesInBox(int body, const FaceBox& box) {
    const double eps = 1e-3;
    std::set<int> out;
    const std::vector<int> faces = BodyFaces(body);
    for (size_t i = 0; i < faces.size(); ++i) {
        PK_BOX_t b;
        if (PK_TOPOL_find_box(faces[i], &b) != PK_ERROR_no_errors) continue;
        bool inside = true;
        for (int k = 0; k < 3; ++k)
            inside = inside && b.coord[k] >= box.lo[k] * kMm - eps * kMm && b.coord[3 + k] <= box.hi[k] * kMm + eps * kMm;
        if (inside) out.insert(static_cast<int>(i));
    }
    return out;
}

const double* Param(const FeatureRecord& f, const std::string& key) {
    for (const auto& p : f.parameters)
        if (p.first == key) return &p.second;
    return nullptr;
}

struct Variant {
    FixtureCase fixture;
    bool nurbs;
};

std::string VariantName(const testing::TestParamInfo<Variant>& info) {
    return std::string(holefixtures::HoleFixtureName(info.param.fixture.kind)) + (info.param.nurbs ? "_nurbs" : "");
}

std::vector<Variant> Variants() {
    std::vector<Variant> out;
    for (const FixtureCase& c : Cases())
        for (bool nurbs : {false, true}) out.push_back({c, nurbs});
    return out;
}

class HoleFixtureEndToEnd : public testing::TestWithParam<Variant> {};

TEST_P(HoleFixtureEndToEnd, RecognizesTheHolesOfThePart) {
    const Variant& v = GetParam();
    RegisterHoleMappers();
    const int body = holefixtures::MakeHoleFixture(v.fixture.kind, {v.nurbs, kMm});
    ASSERT_NE(body, 0);
    const fs::path file =
        fs::path(kivu::test::ProcessTempDir()) / (VariantName(testing::TestParamInfo<Variant>(v, 0)) + ".x_t");
    ASSERT_TRUE(kivu::pk::TransmitPartFile({body}, file.string()).ok());
    PK_ENTITY_delete(1, &body);

    // The faces as the command will see them: the part read back from the file.
    std::vector<PK_PART_t> read;
    ASSERT_TRUE(kivu::pk::ReceivePartFile(file.string(), &read).ok());
    ASSERT_EQ(read.size(), 1u);
    const int readBody = read[0];
    const int faceCount = static_cast<int>(BodyFaces(readBody).size());
    std::vector<std::set<int>> expectedFaces;
    for (const ExpectedHole& h : v.fixture.holes) expectedFaces.push_back(FacesInBox(readBody, h.faces));
    PK_ENTITY_delete(1, &read[0]);

    kivu::recognize::Request request;
    request.file = file.string();
    const kivu::recognize::Outcome outcome = kivu::recognize::Recognize(request);
    fs::remove(file);
    ASSERT_EQ(outcome.status, 0) << outcome.message;
    ASSERT_EQ(outcome.parts.size(), 1u);
    const kivu::recognize::PartRecord& part = outcome.parts[0];
    EXPECT_EQ(part.faces, faceCount);

    std::vector<const FeatureRecord*> holes;
    for (const FeatureRecord& f : part.features) {
        // Every face a feature names is a face of the body.
        for (const auto& face : f.faces) {
            EXPECT_GE(face.index, 0) << f.cls << " names face " << face.tag;
            EXPECT_LT(face.index, faceCount);
        }
        if (IsTopLevelHoleClass(f.cls)) holes.push_back(&f);
    }
    if (v.fixture.knownGap) {
        RecordProperty("known_gap", v.fixture.knownGap);
        return;
    }

    ASSERT_EQ(holes.size(), v.fixture.holes.size());
    // Each expected hole is the feature with its faces.
    std::vector<const FeatureRecord*> match(v.fixture.holes.size(), nullptr);
    for (size_t i = 0; i < match.size(); ++i) {
        EXPECT_FALSE(expectedFaces[i].empty());
        for (const FeatureRecord* f : holes) {
            std::set<int> got;
            for (const auto& face : f->faces) got.insert(face.index);
            if (got == expectedFaces[i]) match[i] = f;
        }
    }
    for (size_t i = 0; i < match.size(); ++i) {
        const ExpectedHole& e = v.fixture.holes[i];
        SCOPED_TRACE(std::string("expected ") + e.cls + " #" + std::to_string(i));
        if (!match[i]) {
            std::string found;
            for (const FeatureRecord* f : holes) {
                found += " " + f->cls + " [";
                for (const auto& face : f->faces) found += " " + std::to_string(face.index);
                found += " ]";
            }
            ADD_FAILURE() << "no hole feature has the hole's faces; found:" << found;
            continue;
        }
        const FeatureRecord& f = *match[i];
        SCOPED_TRACE("feature " + std::to_string(f.id) + " " + f.cls);
        EXPECT_EQ(f.cls, e.cls);
        if (e.name) {
            ASSERT_TRUE(f.name.has_value());
            EXPECT_EQ(*f.name, e.name);
        }
        for (const auto& [key, mm] : e.lengths) {
            const double* got = Param(f, key);
            ASSERT_NE(got, nullptr) << key;
            EXPECT_NEAR(*got, mm * kMm, 1e-5) << key;
        }
        for (const auto& [key, deg] : e.angles) {
            const double* got = Param(f, key);
            ASSERT_NE(got, nullptr) << key;
            EXPECT_NEAR(*got, Deg(deg), 1e-3) << key;
        }
        if (e.parent < 0) {
            // No hole holds it; a pocket or slot whose floor or wall it opens into may.
            if (f.parent.has_value()) {
                for (const FeatureRecord& p : part.features) {
                    if (p.id == *f.parent) {
                        EXPECT_FALSE(IsTopLevelHoleClass(p.cls)) << "held by " << p.cls;
                    }
                }
            }
        } else if (match[e.parent]) {
            EXPECT_EQ(f.parent, std::optional<int>(match[e.parent]->id));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HoleFixtureEndToEnd, testing::ValuesIn(Variants()), VariantName);

// ---- Suppression ---------------------------------------------------------------------------------

int CheckFaults(int body) {
    PK_BODY_check_o_t o;
    PK_BODY_check_o_m(o);
    int n = -1;
    PK_check_fault_t* faults = nullptr;
    if (PK_BODY_check(body, &o, &n, &faults) != PK_ERROR_no_errors) return -1;
    PK_MEMORY_free(faults);
    return n;
}

class HoleFixtureSuppression : public testing::TestWithParam<Variant> {};

TEST_P(HoleFixtureSuppression, LeavesASoundBodyThatKeepsItsOtherFaces) {
    const Variant& v = GetParam();
    const int body = holefixtures::MakeHoleFixture(v.fixture.kind, {v.nurbs, kMm});
    ASSERT_NE(body, 0);
    const std::vector<int> before = BodyFaces(body);
    const char* gap = v.nurbs ? v.fixture.nurbsSuppressionGap : v.fixture.suppressionGap;
    // The part itself is sound, so that a fault found afterwards is the suppression's (a known gap
    // may come from an unsound part: then the suppression must at least add no fault).
    const int faultsBefore = CheckFaults(body);
    if (!gap) {
        ASSERT_EQ(faultsBefore, 0);
    }

    AQVList<QVHoleFeature*> holes;
    ASSERT_EQ(aqv_recognize_holes(body, &holes, nullptr).GetCode(), 0);
    AQVList<QVHoleChain*> chains;
    ASSERT_EQ(aqv_build_hole_chains(&holes, &chains, nullptr).GetCode(), 0);
    // The suppression takes the chains it suppresses off the list: keep them all for the checks
    // and the clean-up.
    std::vector<QVHoleChain*> allChains;
    std::set<int> holeFaces;
    for (int i = 0; i < chains.GetCount(); ++i) {
        allChains.push_back(chains[i]);
        AQVList<int> all;
        chains[i]->GetAllFacesWithGrooves(all, 0);
        for (int k = 0; k < all.GetCount(); ++k) holeFaces.insert(all[k]);
    }
    EXPECT_EQ(allChains.empty(), v.fixture.holes.empty());

    if (gap) {
        RecordProperty("known_gap", gap);
    }
    const HoleSuppressionOptions suppression;
    const int status = aqv_suppress_hole_chains(body, &chains, &suppression).GetCode();
    // The step answers success also for chains it could not suppress: they keep their flag 0.
    EXPECT_EQ(status, 0);
    const int faultsAfter = CheckFaults(body);
    EXPECT_GE(faultsAfter, 0);
    EXPECT_LE(faultsAfter, faultsBefore);

    const std::vector<int> after = BodyFaces(body);
    const std::set<int> left(after.begin(), after.end());
    for (int face : before) {
        if (holeFaces.count(face)) continue;
        EXPECT_TRUE(left.count(face)) << "face " << face << " owned by no hole is gone";
    }
    // A suppressed chain's hole walls are gone; a chain left unsuppressed keeps all its faces.
    int suppressed = 0;
    for (QVHoleChain* chain : allChains) {
        AQVList<int> all;
        chain->GetAllFacesWithGrooves(all, 0);
        if (chain->IsSuppressed()) {
            ++suppressed;
            AQVList<QVHoleFeature*>& chainHoles = chain->GetHoles();
            for (int h = 0; h < chainHoles.GetCount(); ++h) {
                AQVList<int>& wall = chainHoles[h]->GetFaces();
                for (int k = 0; k < wall.GetCount(); ++k) {
                    EXPECT_FALSE(left.count(wall[k])) << "wall " << wall[k] << " of a suppressed hole survived";
                }
            }
        } else {
            for (int k = 0; k < all.GetCount(); ++k) {
                EXPECT_TRUE(left.count(all[k])) << "face " << all[k] << " of an unsuppressed chain is gone";
            }
        }
    }
    if (!gap) {
        EXPECT_EQ(suppressed, static_cast<int>(allChains.size()));
    }

    AQVList<QVHoleChain*> owned;
    for (QVHoleChain* chain : allChains) owned.Append(chain);
    aqv_delete_hole_chains(&owned);
    aqv_delete_hole_features(&holes);
    PK_ENTITY_delete(1, &body);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HoleFixtureSuppression, testing::ValuesIn(Variants()), VariantName);

}  // namespace
