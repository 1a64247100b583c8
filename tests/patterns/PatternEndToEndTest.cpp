// The pattern step end to end: plates with holes made with OCCT (as they are and as copies whose
// faces are all B-surfaces) are written to a part file and recognized through the recognition
// command's library with the hole families and patterns on, as a user runs it; the pattern features
// found, their kinds, member holes and parameters are checked against the plate.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"
#include "recognize/RecognizeCommand.h"

namespace {

namespace fs = std::filesystem;
using kivu::recognize::FeatureRecord;

constexpr double kHalfTurn = 3.14159265358979323846;
constexpr double kMm = 0.001;  // kernel units per mm

struct Hole {
    double x, y, r;
};

struct Plate {
    const char* name;
    bool disc;              // a disc of radius 50 round the origin; else the box [0, 100] x [0, 60]
    std::vector<Hole> holes;  // through holes along Z, mm
};

// The plate as a body (0 on a failed modelling step); thickness 10 mm.
int MakePlate(const Plate& plate, bool nurbs) {
    if (!kivu::pk::EnsureSession().ok()) return 0;
    TopoDS_Shape shape = plate.disc ? BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 50 * kMm, 10 * kMm).Shape()
                                    : BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 100 * kMm, 60 * kMm, 10 * kMm).Shape();
    BRep_Builder builder;
    TopoDS_Compound tools;
    builder.MakeCompound(tools);
    for (const Hole& h : plate.holes)
        builder.Add(tools, BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(h.x * kMm, h.y * kMm, -5 * kMm), gp_Dir(0, 0, 1)),
                                                    h.r * kMm, 20 * kMm)
                               .Shape());
    BRepAlgoAPI_Cut cut(shape, tools);
    if (!cut.IsDone()) return 0;
    shape = cut.Shape();
    if (nurbs) {
        BRepBuilderAPI_NurbsConvert convert(shape, Standard_True);
        if (!convert.IsDone()) return 0;
        shape = convert.Shape();
    }
    kivu::pk::store::Tag body = 0;
    const kivu::pk::bridge::Status st =
        kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), shape, kivu::pk::bridge::FromShapeOptions{}, body);
    return st.ok() ? static_cast<int>(body) : 0;
}

std::vector<Hole> BoltCircle(int places, double radius, double r) {
    std::vector<Hole> out;
    for (int k = 0; k < places; ++k) out.push_back({radius * std::cos(2 * kHalfTurn * k / places), radius * std::sin(2 * kHalfTurn * k / places), r});
    return out;
}

const double* Param(const FeatureRecord& f, const std::string& key) {
    for (const auto& p : f.parameters)
        if (p.first == key) return &p.second;
    return nullptr;
}

// The x, y (mm) of a hole feature's axis.
bool HoleCentre(const FeatureRecord& f, double& x, double& y) {
    if (!f.axis) return false;
    x = f.axis->point[0] / kMm;
    y = f.axis->point[1] / kMm;
    return true;
}

struct Expected {
    std::string cls;  // the pattern feature's class
    int members;
    std::map<std::string, double> lengths;  // mm
};

struct Case {
    Plate plate;
    std::vector<Expected> patterns;
    // A hole (by its centre, mm) that no pattern may hold; NaN for none.
    double loneX = NAN, loneY = NAN;
};

std::vector<Case> Cases() {
    std::vector<Hole> oddCircle = BoltCircle(6, 35, 4);
    oddCircle.back().r = 6;
    std::vector<Hole> flange = BoltCircle(6, 35, 4);
    flange.push_back({0, 0, 15});
    return {
        {{"row_of_four", false, {{20, 30, 3}, {40, 30, 3}, {60, 30, 3}, {80, 30, 3}}},
         {{"CMfgLinearPatternFeature", 4, {{"Pitch", 20}}}}},
        {{"grid_2x3", false, {{20, 15, 3}, {40, 15, 3}, {60, 15, 3}, {20, 45, 3}, {40, 45, 3}, {60, 45, 3}}},
         {{"CMfgRectangularPatternFeature", 6, {}}}},
        {{"flange_bolt_circle", true, flange}, {{"CMfgCircularPatternFeature", 6, {{"Radius", 35}}}}},
        // The five equal holes leave the circle unclosed, so no circular pattern is mapped; four of
        // them stand on the corners of a rectangle.
        {{"bolt_circle_odd_hole", true, oddCircle},
         {{"CMfgRectangularPatternFeature", 4, {}}},
         oddCircle.back().x,
         oddCircle.back().y},
    };
}

struct Variant {
    Case c;
    bool nurbs;
};

std::string VariantName(const testing::TestParamInfo<Variant>& info) {
    return std::string(info.param.c.plate.name) + (info.param.nurbs ? "_nurbs" : "");
}

std::vector<Variant> Variants() {
    std::vector<Variant> out;
    for (const Case& c : Cases())
        for (bool nurbs : {false, true}) out.push_back({c, nurbs});
    return out;
}

class PatternEndToEnd : public testing::TestWithParam<Variant> {};

TEST_P(PatternEndToEnd, FindsThePatternsOfThePlate) {
    const Variant& v = GetParam();
    const int body = MakePlate(v.c.plate, v.nurbs);
    ASSERT_NE(body, 0);
    const fs::path file = fs::path(kivu::test::ProcessTempDir()) / (VariantName(testing::TestParamInfo<Variant>(v, 0)) + ".x_t");
    ASSERT_TRUE(kivu::pk::TransmitPartFile({body}, file.string()).ok());
    int b = body;
    PK_ENTITY_delete(1, &b);

    kivu::recognize::Request request;
    request.file = file.string();
    request.families = {"holes", "compound-holes", "patterns"};
    request.familiesGiven = true;
    const kivu::recognize::Outcome outcome = kivu::recognize::Recognize(request);
    fs::remove(file);
    ASSERT_EQ(outcome.status, 0) << outcome.message;
    ASSERT_EQ(outcome.parts.size(), 1u);
    const auto& features = outcome.parts[0].features;
    std::map<int, const FeatureRecord*> byId;
    for (const FeatureRecord& f : features) byId[f.id] = &f;

    std::vector<const FeatureRecord*> patterns;
    for (const FeatureRecord& f : features)
        if (f.type >= 36 && f.type <= 38) patterns.push_back(&f);
    ASSERT_EQ(patterns.size(), v.c.patterns.size());
    for (size_t i = 0; i < patterns.size(); ++i) {
        const FeatureRecord& p = *patterns[i];
        const Expected& e = v.c.patterns[i];
        SCOPED_TRACE(e.cls);
        EXPECT_EQ(p.cls, e.cls);
        EXPECT_EQ(static_cast<int>(p.members.size()), e.members);
        const double* count = Param(p, "Count");
        ASSERT_NE(count, nullptr);
        EXPECT_EQ(*count, e.members);
        for (const auto& [key, mm] : e.lengths) {
            const double* value = Param(p, key);
            ASSERT_NE(value, nullptr) << key;
            EXPECT_NEAR(*value, mm * kMm, 1e-6) << key;
        }
        // Every member is a hole of the plate, and the pattern's faces are its members' faces.
        std::set<int> memberFaces;
        for (int id : p.members) {
            ASSERT_TRUE(byId.count(id));
            const FeatureRecord& m = *byId[id];
            EXPECT_TRUE(m.axis.has_value()) << m.cls << " is no hole";
            for (const auto& face : m.faces) memberFaces.insert(face.tag);
        }
        std::set<int> own;
        for (const auto& face : p.faces) own.insert(face.tag);
        EXPECT_EQ(own, memberFaces);
    }
    if (!std::isnan(v.c.loneX)) {
        bool seen = false;
        for (const FeatureRecord& f : features) {
            double x = 0, y = 0;
            if (!HoleCentre(f, x, y) || std::fabs(x - v.c.loneX) > 0.01 || std::fabs(y - v.c.loneY) > 0.01) continue;
            seen = true;
            for (int owner : f.memberOf) {
                ASSERT_TRUE(byId.count(owner));
                EXPECT_FALSE(byId[owner]->type >= 36 && byId[owner]->type <= 38) << "the odd hole is a pattern member";
            }
        }
        EXPECT_TRUE(seen) << "the odd hole was not recognized";
    }
}

INSTANTIATE_TEST_SUITE_P(Plates, PatternEndToEnd, testing::ValuesIn(Variants()), VariantName);

}  // namespace
