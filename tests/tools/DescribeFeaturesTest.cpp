// The feature records of a container built by hand: a counterbored hole chain with its two holes, a
// pocket holding it as a child, a blend chain with its members and a user feature naming faces of the
// body and a face of another one. Each feature is listed once, with the names, parameters, relations
// and face indices the command prints.
#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "GoldenJson.h"
#include "containers/AQVList.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/CMfgCompoundHole.h"
#include "featuremodel/CMfgFeatureContainer.h"
#include "featuremodel/CMfgFilletFeature.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgPerimeterFeature.h"
#include "featuremodel/CMfgUserFeature.h"
#include "pk/api/pk.h"
#include "process/MillTurnFeatureInfo.h"
#include "pk/api/pk_ops.h"
#include "pk/api/pk_part_report.h"
#include "recognize/RecognizeCommand.h"

namespace {

using kivu::recognize::FeatureRecord;

int MakeBlock() {
    if (!kivu::pk::EnsureSession().ok()) return 0;
    PK_AXIS2_sf_t basis{};
    basis.axis.coord[2] = 1.0;
    basis.ref_direction.coord[0] = 1.0;
    PK_BODY_t body = 0;
    return PK_BODY_create_solid_block(0.01, 0.01, 0.01, &basis, &body) == PK_ERROR_no_errors ? body : 0;
}

// The body's faces or edges, as `ask` lists them.
std::vector<int> ListOf(int body, PK_ERROR_code_t (*ask)(PK_BODY_t, int*, PK_TOPOL_t**)) {
    int n = 0;
    PK_TOPOL_t* entities = nullptr;
    ask(body, &n, &entities);
    std::vector<int> out(entities, entities + n);
    PK_MEMORY_free(entities);
    return out;
}

std::vector<int> FacesOf(int body) { return ListOf(body, PK_BODY_ask_faces); }
std::vector<int> EdgesOf(int body) { return ListOf(body, PK_BODY_ask_edges); }

double Parameter(const FeatureRecord& f, const std::string& key) {
    for (const auto& [k, v] : f.parameters)
        if (k == key) return v;
    ADD_FAILURE() << f.cls << " has no parameter " << key;
    return 0.0;
}

TEST(DescribeFeatures, ListsEveryFeatureOnceWithItsNamesParametersRelationsAndFaces) {
    const int body = MakeBlock();
    const int other = MakeBlock();
    ASSERT_NE(body, 0);
    ASSERT_NE(other, 0);
    const std::vector<int> faces = FacesOf(body);
    ASSERT_EQ(faces.size(), 6u);

    CMfgFeatureContainer container;
    auto* bore = new CMfgCounterBoreHole;
    bore->SetHoleDiameter(0.005);
    bore->SetHoleDepth(0.02);
    bore->SetBottomAngle(0.0);  // a flat bottom
    bore->SetBoreDiameter(0.01);
    bore->SetBoreDepth(0.005);
    CMfgPtrList holes;
    holes.AddTail(new CMfgHoleFeature);
    holes.AddTail(new CMfgHoleFeature);
    bore->AddHoleFeatures(holes);

    auto* pocket = new CMfgPocketFeature;
    pocket->AddChildFeature(bore);
    bore->AddParentFeature(pocket, 1);

    auto* chain = new CMfgCflChain;
    CMfgPtrList blends;
    blends.AddTail(new CMfgFilletFeature);
    chain->AddMemberFeatures(blends);

    auto* user = new CMfgUserFeature("SLOTKEY");
    AQVList<int> userFaces;
    userFaces.Append(faces[4]);
    userFaces.Append(faces[1]);
    userFaces.Append(FacesOf(other)[0]);
    user->SetFeatureFaces(userFaces);

    // The pocket comes first; the hole chain is reached as its child, not listed a second time.
    container.AddFeature(pocket);
    container.AddFeature(bore);
    container.AddFeature(chain);
    container.AddFeature(user);

    const std::vector<FeatureRecord> records = kivu::recognize::DescribeFeatures(container, body);
    ASSERT_EQ(records.size(), 7u);
    std::vector<std::string> classes;
    for (const FeatureRecord& r : records) classes.push_back(r.cls);
    EXPECT_EQ(classes, (std::vector<std::string>{"CMfgPocketFeature", "CMfgCounterBoreHole", "CMfgHoleFeature",
                                                 "CMfgHoleFeature", "CMfgCflChain", "CMfgFilletFeature",
                                                 "CMfgUserFeature"}));
    for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].id, static_cast<int>(i) + 1);

    const FeatureRecord& p = records[0];
    EXPECT_EQ(p.type, 4);
    EXPECT_EQ(p.children, std::vector<int>{2});
    EXPECT_FALSE(p.parent.has_value());

    const FeatureRecord& b = records[1];
    EXPECT_EQ(b.type, 11);
    EXPECT_EQ(b.name, std::optional<std::string>("HOLECTRBORE"));
    ASSERT_TRUE(b.parent.has_value());
    EXPECT_EQ(*b.parent, 1);
    EXPECT_EQ(b.members, (std::vector<int>{3, 4}));
    EXPECT_DOUBLE_EQ(Parameter(b, "HD"), 0.005);
    EXPECT_DOUBLE_EQ(Parameter(b, "HT"), 0.02);
    EXPECT_DOUBLE_EQ(Parameter(b, "BD"), 0.01);
    EXPECT_DOUBLE_EQ(Parameter(b, "BT"), 0.005);
    // The template's AA is the half angle: a flat bottom is stored as pi, printed as pi / 2.
    EXPECT_NEAR(Parameter(b, "AA"), 0.5 * kMfgFlatBottomAngle, 1e-12);
    EXPECT_FALSE(records[2].name.has_value());

    EXPECT_EQ(records[4].members, std::vector<int>{6});
    // Members name what they belong to; the others belong to nothing.
    EXPECT_EQ(records[2].memberOf, std::vector<int>{2});
    EXPECT_EQ(records[3].memberOf, std::vector<int>{2});
    EXPECT_EQ(records[5].memberOf, std::vector<int>{5});
    for (size_t i : {0u, 1u, 4u, 6u}) EXPECT_TRUE(records[i].memberOf.empty()) << records[i].cls;
    // The display names beside the classes.
    EXPECT_EQ(b.display, "CounterBoreHole");
    EXPECT_EQ(p.display, "Pocket");

    const FeatureRecord& u = records[6];
    EXPECT_EQ(u.name, std::optional<std::string>("SLOTKEY"));
    ASSERT_EQ(u.faces.size(), 3u);
    EXPECT_EQ(u.faces[0].tag, faces[4]);
    EXPECT_EQ(u.faces[0].index, 4);
    EXPECT_EQ(u.faces[1].index, 1);
    EXPECT_EQ(u.faces[2].index, -1) << "a face of another body has no index in this one";
    EXPECT_FALSE(u.faces[0].name.has_value());

    // The table and the JSON carry the same features.
    kivu::recognize::Outcome outcome;
    outcome.parts.push_back({body, 6, records, {}});
    const std::string json = kivu::recognize::ToJson("block.x_t", outcome);
    EXPECT_NE(json.find("\"class\": \"CMfgCounterBoreHole\", \"name\": \"HOLECTRBORE\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"parent\": 1, \"children\": [], \"members\": [3, 4]"), std::string::npos) << json;
    const std::string table = kivu::recognize::ToTable("block.x_t", outcome);
    EXPECT_NE(table.find("HOLECTRBORE"), std::string::npos) << table;
    EXPECT_NE(json.find("\"members\": [], \"member_of\": [2]}"), std::string::npos) << json;

    PK_BODY_t bodies[2] = {body, other};
    PK_ENTITY_delete(2, bodies);
}

// The features of a mill-turn region carry set-up information: their records and the JSON name the
// mill direction (how the feature sits to the turn axis) and the mill location (a turned parent or
// a milled one); a feature without it has no set-up entry.
TEST(DescribeFeatures, FeaturesOfAMillTurnRegionShowTheirMillDirectionAndLocation) {
    const int body = MakeBlock();
    ASSERT_NE(body, 0);
    const double axis[3] = {0.0, 0.0, 1.0}, origin[3] = {0.0, 0.0, 0.0};
    const double along[3] = {0.0, 0.0, 1.0}, across[3] = {1.0, 0.0, 0.0};

    CMfgFeatureContainer container;
    auto* turned = new CMfgPocketFeature;  // stands for the turned parent
    turned->SetCategory(5);
    auto* centre = new CMfgPocketFeature;  // along the axis, on it, under a turned feature
    centre->SetAxis(along);
    centre->AddParentFeature(turned, 0);
    turned->AddChildFeature(centre);
    auto* radial = new CMfgSlotFeature;  // across the axis, through it, without parents
    radial->SetAxis(across);
    AttachMillTurnInfo(centre, axis, origin);
    AttachMillTurnInfo(radial, axis, origin);
    container.AddFeature(turned);
    container.AddFeature(radial);

    const std::vector<FeatureRecord> records = kivu::recognize::DescribeFeatures(container, body);
    ASSERT_EQ(records.size(), 3u);
    using Rows = std::vector<std::pair<std::string, std::string>>;
    EXPECT_TRUE(records[0].setup.empty());
    EXPECT_EQ(records[1].setup, (Rows{{"Mill Direction", "CoAxial Face"}, {"Mill Location", "Turn"}}));
    EXPECT_EQ(records[2].setup, (Rows{{"Mill Direction", "CoAxial Side"}, {"Mill Location", "Unknown"}}));

    kivu::recognize::Outcome outcome;
    outcome.parts.push_back({body, 6, records, {}});
    const std::string json = kivu::recognize::ToJson("shaft.x_t", outcome);
    EXPECT_NE(json.find("\"setup\": {\"Mill Direction\": \"CoAxial Face\", \"Mill Location\": \"Turn\"}"),
              std::string::npos) << json;
    size_t entries = 0;
    for (size_t at = json.find("\"setup\""); at != std::string::npos; at = json.find("\"setup\"", at + 1)) ++entries;
    EXPECT_EQ(entries, 2u) << json;
    goldentest::Json doc;
    std::string error;
    EXPECT_TRUE(goldentest::ParseJson(json, doc, error)) << error;
    PK_ENTITY_delete(1, &body);
}

// A perimeter or open-profile feature is machined along its set-up direction, which is its direction,
// to its depth; its length and smallest concave corner radius (none without a concave corner) follow.
TEST(DescribeFeatures, PerimeterAndOpenProfileFeaturesCarryTheirDirectionDepthLengthAndRadius) {
    const int body = MakeBlock();
    ASSERT_NE(body, 0);
    const double down[3] = {0.0, 0.0, -1.0}, none[3] = {0.0, 0.0, 0.0};
    CMfgFeatureContainer container;
    auto* perimeter = new CMfgPerimeterFeature;
    perimeter->SetSetUpDirection(down);
    perimeter->SetDepth(0.02);
    perimeter->SetLength(0.2);
    container.AddFeature(perimeter);
    auto* open = new CMfgOpenProfileFeature;
    open->SetSetUpDirection(down);
    open->SetDepth(0.005);
    open->SetLength(0.04);
    open->SetMinConcaveRadius(0.003);
    container.AddFeature(open);
    auto* unset = new CMfgOpenProfileFeature;
    unset->SetSetUpDirection(none);
    container.AddFeature(unset);

    const std::vector<FeatureRecord> records = kivu::recognize::DescribeFeatures(container, body);
    ASSERT_EQ(records.size(), 3u);
    using Parameters = std::vector<std::pair<std::string, double>>;
    EXPECT_EQ(records[0].parameters, (Parameters{{"Depth", 0.02}, {"Length", 0.2}}));
    EXPECT_EQ(records[1].parameters, (Parameters{{"Depth", 0.005}, {"Length", 0.04}, {"MinConcaveRadius", 0.003}}));
    for (int i : {0, 1}) {
        ASSERT_TRUE(records[i].direction.has_value()) << records[i].cls;
        EXPECT_EQ(*records[i].direction, (std::array<double, 3>{0.0, 0.0, -1.0}));
    }
    EXPECT_FALSE(records[2].direction.has_value()) << "a zero set-up direction is no direction";
    for (const char* key : {"Depth", "Length", "MinConcaveRadius"})
        EXPECT_EQ(kivu::recognize::QuantityOf(key), kivu::recognize::Quantity::Length) << key;

    PK_BODY_t dead = body;
    PK_ENTITY_delete(1, &dead);
}

// An edge feature is described by its edge (tag and position in the body's edge list), its two ends,
// the set-up direction of each face at the edge (none where a face offers none, the zero vector) and
// its end types in the parameter page's words; the JSON and the table both carry them. An edge of
// another body has no position in this one.
TEST(DescribeFeatures, EdgeFeaturesCarryTheirEdgeEndsSetupDirectionsAndEndTypes) {
    const int body = MakeBlock();
    const int other = MakeBlock();
    ASSERT_NE(body, 0);
    ASSERT_NE(other, 0);
    const std::vector<int> edges = EdgesOf(body);
    ASSERT_EQ(edges.size(), 12u);

    struct Case {
        int edge;
        int end1Type, end2Type;
        bool secondSetup;  // false: the second face offers no set-up direction
        int index;
        const char* end1Word;
        const char* end2Word;
    };
    const Case cases[] = {
        {edges[5], 1, 3, true, 5, "Blind", "Through"},
        {edges[0], 3, 0, false, 0, "Through", "Unknown"},
        {EdgesOf(other)[2], 7, 1, true, -1, "Unknown", "Blind"},
    };
    CMfgFeatureContainer container;
    for (const Case& c : cases) {
        auto* f = new CMfgEdgeFeature;
        f->SetEdge(c.edge);
        const double a[3] = {0.0, 0.0, 0.01}, b[3] = {0.01, 0.0, 0.01};
        f->SetEndPosition1(a);
        f->SetEndPosition2(b);
        const double up[3] = {0.0, 0.0, -1.0}, side[3] = {0.0, 1.0, 0.0}, none[3] = {0.0, 0.0, 0.0};
        f->SetSetupDirection1(up);
        f->SetSetupDirection2(c.secondSetup ? side : none);
        f->SetEnd1Type(c.end1Type);
        f->SetEnd2Type(c.end2Type);
        container.AddFeature(f);
    }
    const std::vector<FeatureRecord> records = kivu::recognize::DescribeFeatures(container, body);
    ASSERT_EQ(records.size(), std::size(cases));
    for (size_t i = 0; i < records.size(); ++i) {
        const Case& c = cases[i];
        const FeatureRecord& r = records[i];
        SCOPED_TRACE("case " + std::to_string(i));
        EXPECT_EQ(r.display, "Edge Feature");
        EXPECT_TRUE(r.faces.empty());
        ASSERT_TRUE(r.edge.has_value());
        EXPECT_EQ(r.edge->tag, c.edge);
        EXPECT_EQ(r.edge->index, c.index);
        EXPECT_EQ(r.edge->ends[0], (std::array<double, 3>{0.0, 0.0, 0.01}));
        EXPECT_EQ(r.edge->ends[1], (std::array<double, 3>{0.01, 0.0, 0.01}));
        ASSERT_TRUE(r.edge->setupDirections[0].has_value());
        EXPECT_EQ(*r.edge->setupDirections[0], (std::array<double, 3>{0.0, 0.0, -1.0}));
        EXPECT_EQ(r.edge->setupDirections[1].has_value(), c.secondSetup);
        EXPECT_EQ(r.edge->endTypes[0], c.end1Word);
        EXPECT_EQ(r.edge->endTypes[1], c.end2Word);
    }
    // Other features have no edge record.
    CMfgFeatureContainer holes;
    holes.AddFeature(new CMfgHoleFeature);
    EXPECT_FALSE(kivu::recognize::DescribeFeatures(holes, body).at(0).edge.has_value());

    kivu::recognize::Outcome outcome;
    outcome.parts.push_back({body, 6, records, {}});
    const std::string json = kivu::recognize::ToJson("block.x_t", outcome);
    EXPECT_NE(json.find("\"edge\": {\"tag\": " + std::to_string(edges[5]) +
                        ", \"index\": 5, \"ends\": [[0, 0, 0.01], [0.01, 0, 0.01]], \"setup_directions\": "
                        "[[0, 0, -1], [0, 1, 0]], \"end_types\": [\"Blind\", \"Through\"]}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"setup_directions\": [[0, 0, -1], null], \"end_types\": [\"Through\", \"Unknown\"]"),
              std::string::npos)
        << json;
    goldentest::Json parsed;
    std::string error;
    EXPECT_TRUE(goldentest::ParseJson(json, parsed, error)) << error;
    const std::string table = kivu::recognize::ToTable("block.x_t", outcome);
    EXPECT_NE(table.find("edge 5 (0, 0, 0.01) - (0.01, 0, 0.01)"), std::string::npos) << table;
    EXPECT_NE(table.find("ends Blind/Through set-up (0, 0, -1) (0, 1, 0)"), std::string::npos) << table;
    EXPECT_NE(table.find("ends Through/Unknown set-up (0, 0, -1) -"), std::string::npos) << table;
    EXPECT_NE(table.find("edge (0, 0, 0.01)"), std::string::npos) << "an edge of another body has no position\n"
                                                                   << table;

    PK_BODY_t bodies[2] = {body, other};
    PK_ENTITY_delete(2, bodies);
}

}  // namespace
