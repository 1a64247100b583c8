// Holes next to pockets: a hole that the hole families find stays a hole, with all its faces, when
// the pocket families run after them on the same part; no pocket or slot takes one of its faces.
// Each part is cut with OCCT, also as a copy with every face on B-surfaces, written as a part file
// to the process's scratch folder and recognized as a user would.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "PocketFixtures.h"
#include "TestPaths.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "recognize/RecognizeCommand.h"

namespace {

namespace fs = std::filesystem;
using kivu::recognize::FeatureRecord;

TopoDS_Shape HoleFacesBox(double x0, double y0, double z0, double x1, double y1, double z1) {
    return BRepPrimAPI_MakeBox(gp_Pnt(x0, y0, z0), gp_Pnt(x1, y1, z1)).Shape();
}

TopoDS_Shape Cylinder(double x, double y, double z0, double r, double h) {
    return BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(x, y, z0), gp_Dir(0, 0, 1)), r, h).Shape();
}

TopoDS_Shape Cut(const TopoDS_Shape& a, const TopoDS_Shape& b) {
    BRepAlgoAPI_Cut cut(a, b);
    EXPECT_TRUE(cut.IsDone());
    return cut.IsDone() ? cut.Shape() : TopoDS_Shape();
}

bool Near(double a, double b) {
    return std::fabs(a - b) < 1e-6;
}

// The circular edges of the shape at height z with radius r.
std::function<bool(const TopoDS_Edge&)> CircleAt(double z, double r) {
    return [z, r](const TopoDS_Edge& edge) {
        const gp_Pnt a = BRep_Tool::Pnt(TopExp::FirstVertex(edge));
        double f = 0, l = 0;
        Handle(Geom_Curve) c = BRep_Tool::Curve(edge, f, l);
        if (c.IsNull())
            return false;
        const gp_Pnt m = c->Value(0.5 * (f + l));
        return Near(a.Z(), z) && Near(m.Z(), z) && std::fabs(std::hypot(m.X() - 20, m.Y() - 20) - r) < 1e-6;
    };
}

TopoDS_Shape Filleted(const TopoDS_Shape& shape, double radius,
                      const std::function<bool(const TopoDS_Edge&)>& test) {
    BRepFilletAPI_MakeFillet fillet(shape);
    for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next())
        if (test(TopoDS::Edge(it.Current())))
            fillet.Add(radius, TopoDS::Edge(it.Current()));
    fillet.Build();
    EXPECT_TRUE(fillet.IsDone());
    return fillet.IsDone() ? fillet.Shape() : TopoDS_Shape();
}

TopoDS_Shape Chamfered(const TopoDS_Shape& shape, double size,
                       const std::function<bool(const TopoDS_Edge&)>& test) {
    BRepFilletAPI_MakeChamfer chamfer(shape);
    TopTools_IndexedDataMapOfShapeListOfShape faces;
    TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, faces);
    for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next())
        if (test(TopoDS::Edge(it.Current())))
            chamfer.Add(size, size, TopoDS::Edge(it.Current()),
                        TopoDS::Face(faces.FindFromKey(it.Current()).First()));
    chamfer.Build();
    EXPECT_TRUE(chamfer.IsDone());
    return chamfer.IsDone() ? chamfer.Shape() : TopoDS_Shape();
}

struct Fixture {
    const char* name;
    std::function<TopoDS_Shape()> make;
};

// Block [0, 40]^2 x [0, 20]; the pocket [10, 30]^2 down to z = 10; every hole about (20, 20) but the
// one drilled into the pocket's wall x = 10.
std::vector<Fixture> Fixtures() {
    const auto block = [] { return HoleFacesBox(0, 0, 0, 40, 40, 20); };
    const auto pocket = [=] { return Cut(block(), HoleFacesBox(10, 10, 10, 30, 30, 25)); };
    const auto floorHole = [=] { return Cut(pocket(), Cylinder(20, 20, 6, 2, 5)); };
    const auto blindHole = [=] { return Cut(block(), Cylinder(20, 20, 14, 3, 7)); };
    return {
        {"PlainHoleInPocketFloor", floorHole},
        {"FilletedHoleInPocketFloor", [=] { return Filleted(floorHole(), 0.5, CircleAt(10, 2)); }},
        {"ChamferedHoleInPocketFloor", [=] { return Chamfered(floorHole(), 0.5, CircleAt(10, 2)); }},
        {"HoleInPocketWall",
         [=] {
             return Cut(pocket(),
                        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(6, 20, 15), gp_Dir(1, 0, 0)), 2, 4.0).Shape());
         }},
        {"PlainBlindHole", blindHole},
        {"FilletedBlindHole", [=] { return Filleted(blindHole(), 0.5, CircleAt(20, 3)); }},
        // The countersink is a hole of its own next to the bore: the bore's faces are a hole still.
        {"ChamferedBlindHole", [=] { return Chamfered(blindHole(), 0.5, CircleAt(20, 3)); }},
    };
}

const std::vector<std::string> kHoleFamilies = {"holes", "compound-holes"};
const std::vector<std::string> kPocketFamilies = {"pockets", "filleted-pockets"};

bool IsHole(const FeatureRecord& f) {
    return f.display.find("Hole") != std::string::npos || f.cls.find("Hole") != std::string::npos;
}

bool IsPocketLike(const FeatureRecord& f) {
    return f.type == 4 || f.type == 6 || f.type == 8;
}

// The faces the features of one sort claim.
std::set<int> FacesOf(const std::vector<FeatureRecord>& features, bool (*sort)(const FeatureRecord&)) {
    std::set<int> faces;
    for (const FeatureRecord& f : features)
        if (sort(f))
            for (const auto& face : f.faces)
                faces.insert(face.index);
    return faces;
}

std::vector<FeatureRecord> Recognize(const std::string& name, const TopoDS_Shape& shape, bool nurbs,
                                     const std::vector<std::string>& families) {
    const int body = pockettest::ToBody(shape, nurbs);
    EXPECT_NE(body, 0);
    if (body == 0)
        return {};
    const fs::path file = fs::path(kivu::test::ProcessTempDir()) / (name + (nurbs ? "_nurbs" : "") + ".x_t");
    EXPECT_TRUE(kivu::pk::TransmitPartFile({body}, file.string()).ok());
    int b = body;
    PK_ENTITY_delete(1, &b);
    kivu::recognize::Request request;
    request.file = file.string();
    request.families = families;
    request.familiesGiven = true;
    const kivu::recognize::Outcome outcome = kivu::recognize::Recognize(request);
    fs::remove(file);
    EXPECT_EQ(outcome.status, 0) << outcome.message;
    if (outcome.status != 0 || outcome.parts.size() != 1)
        return {};
    return outcome.parts[0].features;
}

struct Variant {
    Fixture fixture;
    bool nurbs;
};

void PrintTo(const Variant& v, std::ostream* os) {
    *os << v.fixture.name << (v.nurbs ? " on B-surfaces" : "");
}

std::string VariantName(const testing::TestParamInfo<Variant>& info) {
    return std::string(info.param.fixture.name) + (info.param.nurbs ? "_nurbs" : "");
}

std::vector<Variant> Variants() {
    std::vector<Variant> out;
    for (const Fixture& f : Fixtures())
        for (bool nurbs : {false, true})
            out.push_back({f, nurbs});
    return out;
}

class HoleFaces : public testing::TestWithParam<Variant> {};

TEST_P(HoleFaces, TheHolesFacesStayWithTheHole) {
    const Variant& v = GetParam();
    const TopoDS_Shape shape = v.fixture.make();
    ASSERT_FALSE(shape.IsNull());
    const std::string name = VariantName(testing::TestParamInfo<Variant>(v, 0));
    const std::set<int> holes = FacesOf(Recognize(name, shape, v.nurbs, kHoleFamilies), IsHole);
    ASSERT_FALSE(holes.empty());

    // Every family on: the same faces are the holes', and no pocket, slot or boss has one of them.
    const std::vector<FeatureRecord> all = Recognize(name, shape, v.nurbs, kivu::recognize::FamilyNames());
    EXPECT_EQ(FacesOf(all, IsHole), holes);
    for (const FeatureRecord& f : all) {
        if (!IsPocketLike(f))
            continue;
        for (const auto& face : f.faces)
            EXPECT_FALSE(holes.count(face.index)) << f.display << " has face " << face.index;
    }

    // The pocket families alone: the pocket recognizers' own hole test keeps the hole out.
    for (const FeatureRecord& f : Recognize(name, shape, v.nurbs, kPocketFamilies))
        for (const auto& face : f.faces)
            EXPECT_FALSE(holes.count(face.index)) << f.display << " has face " << face.index;
}

INSTANTIATE_TEST_SUITE_P(Parts, HoleFaces, testing::ValuesIn(Variants()), VariantName);

} // namespace
