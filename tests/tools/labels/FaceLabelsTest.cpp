// Recognition against faces labelled per class: the MFCAD sample (every face of a block labelled with
// the machining feature it belongs to) and the hierarchical CAD parts (each face's STEP name is its
// label). Every family runs on every part; each feature's faces are tied back to the file's faces by
// their position in the body's face list (the file's face order), checked against the faces' names.
// The tests print the per-class table, write it to the process's scratch folder and hold the figures
// reached so far as floors.
//
// Every MFCAD part runs (all 240, a few seconds). KIVU_FACE_LABELS_OUT=DIR keeps the reports, and the
// per-face detail of what was missed, in DIR.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "FaceLabelScore.h"
#include "GoldenJson.h"
#include "recognize/RecognizeCommand.h"

namespace {

namespace fs = std::filesystem;
using facelabels::DataSet;
using facelabels::Ratio;
using facelabels::Tally;
using kivu::recognize::FaceRecord;
using kivu::recognize::FeatureRecord;
using kivu::recognize::Outcome;

// What recognition should reach on every machined class; printed beside the tables, not held.
constexpr double kGoal = 0.99;

// The floors: what recognition reaches today over every part, less the least margin (0.002, about
// one face in five hundred; a class of a few faces keeps every face). A floor is never lowered to let
// a change land: a figure that drops is a fault to find.
struct ClassFloor {
    std::string label;
    double claimed;  // the share of the class's faces that some feature claims
    double meant;    // the share that a feature of a kind the class means claims
};
struct KindFloor {
    std::string kind;
    double machined;  // the share of the labelled faces the kind claims that are machined
    double meant;     // the share that belong to a class the kind means
};
struct Floors {
    // Every machined class the data set holds faces of, and only those.
    std::vector<ClassFloor> classes;
    // Every feature kind that claims faces of the data set, and only those.
    std::vector<KindFloor> kinds;
    // Over the machined classes: recall, and recall by meaning.
    double recall = 0.0;
    double meant = 0.0;
    // Precision of the features other than the perimeter step's (perimeter and open-profile
    // features), and of all of them. Those features are the part's outline seen along the set-up
    // direction: their walls are the outer walls, which the labelled sets call stock, so they are held
    // to a floor of their own.
    double precision = 0.0;
    double precisionWithPerimeter = 0.0;
};
// A chamfer or round on the rim or floor of a pocket or slot is that feature's own blend (the
// pocket mapper's blend classification takes it), and so is one on the faces of a generic milling
// feature (the generic recognizer's blend phase gives it its blends), so those faces count for
// recall but not as chamfer or fillet features: the chamfer and round classes stand lower by meaning
// than the pocket classes. The pieces of a passage's walls beyond a passage crossing it, and between
// two passages crossing it, belong to its through pocket. A through slot is met by no corner slot.
const Floors kMfcadFloors = {
    {{"0", 0.829, 0.709}, {"1", 0.998, 0.998}, {"2", 0.998, 0.998}, {"3", 0.998, 0.998}, {"4", 0.998, 0.998},
     {"5", 0.998, 0.998}, {"6", 0.998, 0.998}, {"7", 0.998, 0.998}, {"8", 0.998, 0.998}, {"9", 0.998, 0.998},
     {"10", 0.998, 0.998}, {"11", 0.998, 0.998}, {"12", 0.998, 0.998}, {"13", 0.998, 0.998}, {"14", 0.998, 0.998}},
    {{"chamfer", 0.981, 0.981}, {"corner-slot", 0.997, 0.373}, {"milling", 0.998, 0.0}, {"open-profile", 0.151, 0.0},
     {"perimeter", 0.129, 0.0}, {"pocket", 0.998, 0.990}, {"slot", 0.997, 0.777}, {"through-pocket", 0.998, 0.998}},
    0.995, 0.992, 0.998, 0.803};
// The ring groove on a flat face (class 11) is a pocket round a boss to the pocket road; no milling
// kind means a face groove. The round at the mouth of a hole (a torus band) is a fillet, no longer a
// generic milling feature: the round class stands higher by meaning, and the milling kind, one
// machined face fewer beside its one stock face, lower in precision.
const Floors kHcadnetFloors = {
    {{"0", 0.998, 0.248}, {"1", 0.998, 0.998}, {"2", 0.998, 0.998}, {"3", 0.998, 0.998}, {"6", 0.998, 0.998},
     {"10", 0.998, 0.998}, {"11", 0.998, 0.0}, {"12", 0.998, 0.998}, {"14", 0.998, 0.831}, {"16", 0.998, 0.998},
     {"19", 0.998, 0.998}, {"23", 0.998, 0.484}},
    {{"boss", 0.748, 0.0}, {"chamfer", 0.998, 0.998}, {"corner-slot", 0.998, 0.0}, {"fillet", 0.998, 0.998},
     {"hole", 0.998, 0.950}, {"milling", 0.909, 0.0}, {"perimeter", 0.373, 0.0}, {"pocket", 0.987, 0.577},
     {"slot", 0.998, 0.536}, {"through-pocket", 0.998, 0.769}},
    0.998, 0.745, 0.990, 0.916};

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// KIVU_FACE_LABELS_FAMILIES=a,b,... runs only those families (for instance "pockets" for the
// pockets, slots, steps and bosses of the pocket road), to see what they cover on their own; the
// floors hold for every family together and are not checked then.
std::vector<std::string> FamiliesAsked() {
    std::vector<std::string> families;
    const char* v = std::getenv("KIVU_FACE_LABELS_FAMILIES");
    std::stringstream list(v ? v : "");
    for (std::string name; std::getline(list, name, ',');)
        if (!name.empty()) families.push_back(name);
    return families;
}

Outcome RecognizeAll(const fs::path& file) {
    kivu::recognize::Request request;
    request.file = file.string();
    const std::vector<std::string> asked = FamiliesAsked();
    if (asked.empty())
        request.families = kivu::recognize::FamilyNames();
    else
        request.families.assign(asked.begin(), asked.end());
    request.familiesGiven = true;
    return kivu::recognize::Recognize(request);
}

// The names of a STEP file's faces in the order of its ADVANCED_FACE records.
std::vector<std::string> StepFaceNames(const fs::path& file) {
    const std::string text = ReadText(file);
    static const std::regex face(R"(ADVANCED_FACE\s*\(\s*'([^']*)')");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), face); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    return names;
}

// The folder the reports are written to: KIVU_FACE_LABELS_OUT when set (kept after the run), else
// this process's scratch folder (removed when it ends).
fs::path ReportFolder() {
    const char* v = std::getenv("KIVU_FACE_LABELS_OUT");
    if (v && *v) {
        std::error_code ec;
        fs::create_directories(v, ec);
        return v;
    }
    return kivu::test::ProcessTempDir();
}

// Writes the report to the report folder and prints it.
void Publish(const std::string& name, const std::string& report) {
    const fs::path file = ReportFolder() / (name + ".txt");
    std::ofstream(file) << report;
    std::printf("%s(written to %s)\n", report.c_str(), file.string().c_str());
}

// Writes the per-face detail lines beside the report and names the file.
void PublishDetail(const std::string& name, const Tally& tally) {
    const fs::path file = ReportFolder() / (name + ".txt");
    std::ofstream(file) << tally.Detail();
    std::printf("(faces missed or claimed by a kind their class does not mean: %s)\n", file.string().c_str());
}

// The features other than the perimeter step's (perimeter and open-profile features).
std::vector<FeatureRecord> WithoutPerimeters(const std::vector<FeatureRecord>& features) {
    std::vector<FeatureRecord> kept;
    for (const FeatureRecord& f : features)
        if (!facelabels::IsOuterWallFeature(f)) kept.push_back(f);
    return kept;
}

void ExpectFloors(const Tally& tally, const Tally& withoutPerimeters, const DataSet& data, const Floors& floors) {
    // A floor for every machined class with faces and for no class without: an absent class is not a
    // class passed.
    for (const facelabels::LabelClass& c : data.classes) {
        if (!c.machined) continue;
        const bool held = std::any_of(floors.classes.begin(), floors.classes.end(),
                                      [&](const ClassFloor& f) { return f.label == c.label; });
        EXPECT_EQ(held, tally.Of(c.label).faces > 0) << "class " << c.label << " (" << c.name << "): "
                                                     << tally.Of(c.label).faces << " faces, floor " << (held ? "" : "not ") << "given";
    }
    for (const ClassFloor& f : floors.classes) {
        const facelabels::ClassScore& c = tally.Of(f.label);
        EXPECT_GT(c.faces, 0) << "class " << f.label << " holds no face";
        EXPECT_GE(Ratio(c.claimed, c.faces), f.claimed) << "class " << f.label << " claimed: " << c.claimed << " of " << c.faces;
        EXPECT_GE(Ratio(c.meant, c.faces), f.meant) << "class " << f.label << " by meaning: " << c.meant << " of " << c.faces;
    }
    for (const auto& [kind, score] : tally.Kinds()) {
        const bool held = std::any_of(floors.kinds.begin(), floors.kinds.end(), [&](const KindFloor& f) { return f.kind == kind; });
        EXPECT_TRUE(held || score.faces == 0) << "kind " << kind << " claims " << score.faces << " faces and has no floor";
    }
    for (const KindFloor& f : floors.kinds) {
        const auto at = tally.Kinds().find(f.kind);
        const facelabels::KindScore k = at == tally.Kinds().end() ? facelabels::KindScore{} : at->second;
        EXPECT_GT(k.faces, 0) << f.kind << " claims no face";
        EXPECT_GE(Ratio(k.machined, k.faces), f.machined) << f.kind << " precision: " << k.machined << " of " << k.faces;
        EXPECT_GE(Ratio(k.meant, k.faces), f.meant) << f.kind << " by meaning: " << k.meant << " of " << k.faces;
    }
    EXPECT_GE(Ratio(tally.MachinedClaimed(), tally.MachinedFaces()), floors.recall) << "recall";
    EXPECT_GE(Ratio(tally.MachinedMeant(), tally.MachinedFaces()), floors.meant) << "recall by meaning";
    EXPECT_GE(Ratio(withoutPerimeters.MachinedClaimed(), withoutPerimeters.ClaimedFaces()), floors.precision)
        << "precision without perimeter and open-profile features";
    EXPECT_GE(Ratio(tally.MachinedClaimed(), tally.ClaimedFaces()), floors.precisionWithPerimeter) << "precision";
}

std::string PrecisionWithoutPerimeters(const Tally& t) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "without perimeter and open-profile features: precision %.3f (%d of %d claimed faces machined)\n",
                  Ratio(t.MachinedClaimed(), t.ClaimedFaces()), t.MachinedClaimed(), t.ClaimedFaces());
    return line;
}

// Recognizes a part and ties its features' faces to the file's: one body with a face per label, and
// every face a feature names at its position in the file, with the file's name for that position.
// Returns the features, or records a failure and returns nothing.
bool RecognizePart(const fs::path& step, const std::vector<std::string>& fileNames, std::vector<FeatureRecord>& out) {
    const Outcome outcome = RecognizeAll(step);
    EXPECT_EQ(outcome.status, 0) << outcome.message;
    if (outcome.status != 0) return false;
    EXPECT_EQ(outcome.parts.size(), 1u);
    if (outcome.parts.size() != 1) return false;
    const auto& part = outcome.parts.front();
    EXPECT_EQ(part.faces, static_cast<int>(fileNames.size()));
    if (part.faces != static_cast<int>(fileNames.size())) return false;
    for (const FeatureRecord& f : part.features)
        for (const FaceRecord& face : f.faces) {
            EXPECT_GE(face.index, 0) << f.cls << " names face " << face.tag << " outside the body";
            if (face.index < 0 || face.index >= part.faces) continue;
            EXPECT_EQ(face.name.value_or(""), fileNames[face.index]) << "face " << face.index;
        }
    out = part.features;
    return true;
}

// ---- The score itself ------------------------------------------------------------------------------

FeatureRecord Feature(int type, const std::string& display, const std::string& cls, std::vector<int> faces) {
    FeatureRecord f;
    f.type = type;
    f.display = display;
    f.cls = cls;
    for (int i : faces) f.faces.push_back({100 + i, i, std::nullopt});
    return f;
}

TEST(FaceLabelScore, KindsOfFeatureRecords) {
    struct Case {
        int type;
        const char* display;
        const char* cls;
        const char* kind;
        const char* endType = "";
        const char* slotType = "";
    } cases[] = {
        {9, "Chamfer", "CMfgFilletFeature", "chamfer"},
        {40, "Chamfer Chain", "CMfgCflChain", "chamfer"},
        {9, "Fillet", "CMfgFilletFeature", "fillet"},
        {1, "Hole", "CMfgHoleFeature", "hole"},
        {1, "Boss", "CMfgHoleFeature", "boss"},
        {14, "SimpleHole", "CMfgSimpleHole", "hole"},
        {13, "CounterSunkHole", "CMfgCounterSunkHole", "hole"},
        {2, "HoleChain", "CMfgHoleChain", "hole"},
        {4, "Pocket", "CMfgMillingFeature", "pocket"},
        {4, "Pocket", "CMfgMillingFeature", "pocket", "BLIND TYPE", "SIDE"},
        {4, "Pocket", "CMfgMillingFeature", "through-pocket", "THROUGH TYPE"},
        {6, "Slot", "CMfgMillingFeature", "slot", "THROUGH TYPE", "SIDE"},
        {6, "Slot", "CMfgMillingFeature", "slot", "BLIND TYPE", "CORNER"},
        {8, "Boss", "CMfgMillingFeature", "boss", "THROUGH TYPE", "CORNER"},
        {51, "GenericThroughPocketFeature", "CMfgGenericMillingFeature", "through-pocket"},
        {6, "Slot", "CMfgMillingFeature", "slot"},
        {6, "Groove", "CMfgMillingFeature", "groove"},
        {5, "CAxis Slot", "CMfgCAxisFeature", "slot"},
        {45, "Edge Feature", "CMfgEdgeFeature", "edge"},
        {0, "Perimeter Feature", "CMfgPerimeterFeature", "perimeter"},
        {57, "Open Profile Feature", "CMfgOpenProfileFeature", "open-profile"},
        {37, "Rectangular-Pattern", "CMfgPatternFeature", "pattern"},
        {99, "", "CMfgSomething", "other"},
    };
    for (const Case& c : cases) {
        FeatureRecord f = Feature(c.type, c.display, c.cls, {});
        if (*c.endType || *c.slotType) {
            f.milling.emplace();
            f.milling->endType = c.endType;
            f.milling->slotType = c.slotType;
        }
        EXPECT_EQ(facelabels::KindOf(f), c.kind)
            << c.type << " " << c.display << " " << c.endType << " " << c.slotType;
        EXPECT_EQ(facelabels::TypeOf(f), *c.display ? c.display : c.cls);
        // The perimeter step's two kinds, and only they, are the part's outer walls.
        const std::string kind = c.kind;
        EXPECT_EQ(facelabels::IsOuterWallFeature(f), kind == "perimeter" || kind == "open-profile") << c.display;
    }
}

// A face claimed twice counts once; a stock face claimed lowers precision; a face of a class claimed
// by a kind the class does not mean counts for recall only; unlabelled faces and faces outside the
// body count in neither.
TEST(FaceLabelScore, RecallByMeaningAndPrecision) {
    Tally tally(facelabels::Mfcad());
    const std::vector<std::string> labels = {"0", "0", "15", "5", "", "11"};
    tally.AddPart(labels, {Feature(40, "Chamfer Chain", "CMfgCflChain", {0, 2}),
                           Feature(9, "Chamfer", "CMfgFilletFeature", {0}),
                           Feature(0, "Perimeter Feature", "CMfgPerimeterFeature", {3, 4, 9})});
    EXPECT_EQ(tally.Parts(), 1);
    EXPECT_EQ(tally.Faces(), 6);
    EXPECT_EQ(tally.Unlabelled(), 1);
    EXPECT_EQ(tally.StrayFaces(), 1);
    EXPECT_EQ(tally.UnknownLabels(), 0);

    const facelabels::ClassScore& chamfer = tally.Of("0");
    EXPECT_EQ(chamfer.faces, 2);
    EXPECT_EQ(chamfer.claimed, 1);
    EXPECT_EQ(chamfer.meant, 1);
    EXPECT_EQ(chamfer.types, (std::map<std::string, int>{{"Chamfer", 1}, {"Chamfer Chain", 1}}));
    EXPECT_EQ(tally.Of("5").claimed, 1);
    EXPECT_EQ(tally.Of("5").meant, 0);
    EXPECT_EQ(tally.Of("11").claimed, 0);
    EXPECT_EQ(tally.Of("15").claimed, 1);
    EXPECT_EQ(tally.Of("15").meant, 0);

    EXPECT_EQ(tally.MachinedFaces(), 4);
    EXPECT_EQ(tally.MachinedClaimed(), 2);
    EXPECT_EQ(tally.MachinedMeant(), 1);
    EXPECT_EQ(tally.ClaimedFaces(), 3);
    EXPECT_EQ(tally.MachinedClaimed(), 2);
    const auto& kinds = tally.Kinds();
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds.at("chamfer").faces, 2);
    EXPECT_EQ(kinds.at("chamfer").machined, 1);
    EXPECT_EQ(kinds.at("chamfer").meant, 1);
    EXPECT_EQ(kinds.at("perimeter").faces, 1);
    EXPECT_EQ(kinds.at("perimeter").machined, 1);
    EXPECT_EQ(kinds.at("perimeter").meant, 0);

    // A label outside the class list is counted apart, not scored.
    tally.AddPart({"16"}, {});
    EXPECT_EQ(tally.UnknownLabels(), 1);
    EXPECT_EQ(tally.MachinedFaces(), 4);

    const std::string table = tally.Table(kGoal);
    EXPECT_NE(table.find("rectangular_through_slot"), std::string::npos);
    EXPECT_NE(table.find("Chamfer 1, Chamfer Chain 1"), std::string::npos) << table;
    EXPECT_NE(tally.Summary().find("recall 0.500, by meaning 0.250; precision 0.667"), std::string::npos)
        << tally.Summary();
}

// The detail names, part by part, each face that no kind its class means claims: a machined face
// missed or claimed by other kinds (with the features that claimed it), a stock face some feature
// claims; a part added without a name adds no line.
TEST(FaceLabelScore, DetailListsTheFacesNotClaimedAsTheirClassMeans) {
    Tally tally(facelabels::Mfcad());
    const std::vector<std::string> labels = {"0", "3", "3", "15", "15"};
    std::vector<FeatureRecord> features = {Feature(9, "Chamfer", "CMfgFilletFeature", {0}),
                                           Feature(6, "Slot", "CMfgMillingFeature", {1}),
                                           Feature(56, "Perimeter Feature", "CMfgPerimeterFeature", {3})};
    for (size_t i = 0; i < features.size(); ++i) features[i].id = static_cast<int>(i) + 1;
    tally.AddPart(labels, features, "part-a");
    tally.AddPart(labels, features);
    EXPECT_EQ(tally.Detail(),
              "part-a: face 1 (6sides_passage): Slot#2 slot\n"
              "part-a: face 2 (6sides_passage): none\n"
              "part-a: face 3 (stock): Perimeter Feature#3 perimeter\n");
    EXPECT_EQ(tally.Parts(), 2);
}

// A blind step is met by a pocket or by a slot of the corner slot type (the step the pocket mapper
// makes), not by a slot of another slot type; through steps and blind slots still take any slot; a
// through slot is met by a slot of any slot type but the corner type, which is a step.
TEST(FaceLabelScore, BlindStepsAreMetByCornerSlots) {
    auto slot = [](const char* slotType, std::vector<int> faces) {
        FeatureRecord f = Feature(6, "Slot", "CMfgMillingFeature", std::move(faces));
        f.milling.emplace();
        f.milling->endType = "BLIND TYPE";
        f.milling->slotType = slotType;
        return f;
    };
    Tally tally(facelabels::Mfcad());
    // Faces: two rectangular blind steps, a triangular blind step, a rectangular through step, a
    // rectangular blind slot.
    tally.AddPart({"14", "14", "13", "6", "12"},
                  {slot("CORNER", {0, 3}), slot("SIDE", {1, 4}), Feature(4, "Pocket", "CMfgMillingFeature", {2})});
    EXPECT_EQ(tally.Of("14").claimed, 2);
    EXPECT_EQ(tally.Of("14").meant, 1);
    EXPECT_EQ(tally.Of("13").meant, 1);
    EXPECT_EQ(tally.Of("6").meant, 1);
    EXPECT_EQ(tally.Of("12").meant, 1);
    EXPECT_EQ(tally.Kinds().at("slot").faces, 4);
    EXPECT_EQ(tally.Kinds().at("corner-slot").faces, 2);

    // Faces: two triangular through slots, one claimed by a corner slot alone, one by a corner slot
    // and a slot of no slot type; a rectangular through slot claimed by a corner slot alone.
    Tally through(facelabels::Mfcad());
    through.AddPart({"4", "4", "5"}, {slot("CORNER", {0, 1, 2}), slot("UNKNOWN TYPE", {1})});
    EXPECT_EQ(through.Of("4").claimed, 2);
    EXPECT_EQ(through.Of("4").meant, 1);
    EXPECT_EQ(through.Of("5").meant, 0);
    EXPECT_EQ(through.Kinds().at("slot").meant, 1);
}

// ---- The labelled data -----------------------------------------------------------------------------

// The labels of an MFCAD part by face position, from its labels.json, and the face names the file
// gives those positions (each face's id).
bool ReadMfcadLabels(const fs::path& json, std::vector<std::string>& labels, std::vector<std::string>& ids) {
    goldentest::Json doc;
    std::string error;
    EXPECT_TRUE(goldentest::ParseJson(ReadText(json), doc, error)) << json << ": " << error;
    const goldentest::Json* faces = doc.Find("faces");
    EXPECT_TRUE(faces && faces->kind == goldentest::Json::Array) << json;
    if (!faces || faces->kind != goldentest::Json::Array) return false;
    for (const goldentest::Json& face : faces->items) {
        const goldentest::Json* id = face.Find("id");
        const goldentest::Json* label = face.Find("label");
        EXPECT_TRUE(id && label) << json;
        if (!id || !label) return false;
        ids.push_back(std::to_string(static_cast<int>(id->number)));
        labels.push_back(std::to_string(static_cast<int>(label->number)));
    }
    return true;
}

// For each ADVANCED_FACE record of a STEP file, in file order: whether it lies on a plane whose normal
// is along an axis (read from the file's text alone); false for a face on another surface.
std::vector<bool> FacesAlongAxes(const fs::path& file) {
    const std::string text = ReadText(file);
    static const std::regex entity(R"(#(\d+)\s*=\s*([A-Z_0-9]+)\s*\(([^;]*)\)\s*;)");
    static const std::regex ref(R"(#(\d+))");
    std::map<std::string, std::pair<std::string, std::string>> entities;
    std::vector<std::string> faces;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entity); it != std::sregex_iterator(); ++it) {
        entities[(*it)[1]] = {(*it)[2], (*it)[3]};
        if ((*it)[2] == "ADVANCED_FACE") faces.push_back((*it)[1]);
    }
    auto refs = [&](const std::string& id, const char* type) {
        std::vector<std::string> out;
        const auto at = entities.find(id);
        if (at == entities.end() || at->second.first != type) return out;
        const std::string& args = at->second.second;
        for (auto it = std::sregex_iterator(args.begin(), args.end(), ref); it != std::sregex_iterator(); ++it)
            out.push_back((*it)[1]);
        return out;
    };
    std::vector<bool> along;
    for (const std::string& face : faces) {
        bool axial = false;
        const std::vector<std::string> f = refs(face, "ADVANCED_FACE");
        const std::vector<std::string> plane = f.empty() ? f : refs(f.back(), "PLANE");
        const std::vector<std::string> axis = plane.empty() ? plane : refs(plane.front(), "AXIS2_PLACEMENT_3D");
        if (axis.size() >= 2 && entities.count(axis[1]) && entities[axis[1]].first == "DIRECTION") {
            const std::string& args = entities[axis[1]].second;
            double d[3] = {0.0, 0.0, 0.0};
            if (std::sscanf(args.c_str() + args.find('(') + 1, "%lf ,%lf ,%lf", &d[0], &d[1], &d[2]) == 3) {
                int unit = 0;
                for (double c : d) unit += std::fabs(std::fabs(c) - 1.0) < 1e-6;
                axial = unit == 1;
            }
        }
        along.push_back(axial);
    }
    return along;
}

std::vector<fs::path> MfcadParts() {
    std::vector<fs::path> steps;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(KIVU_DATA_DIR) / "mfcad", ec))
        if (entry.path().extension() == ".step") steps.push_back(entry.path());
    std::sort(steps.begin(), steps.end());
    return steps;
}

// The class list holds the labels' meaning: over all parts, the share of each class's faces that lie
// on planes along the axes is what its shape gives (none for a chamfer or the slanted walls of
// triangular and six-sided passages and slots; all for rectangular features and the stock; one in four
// for a triangular pocket's floor and walls, one in seven for a six-sided pocket's).
TEST(FaceLabels, MfcadClassesAgreeWithTheFacesShapes) {
    const std::vector<fs::path> steps = MfcadParts();
    if (steps.empty()) GTEST_SKIP() << "no MFCAD sample";
    std::map<std::string, std::pair<int, int>> shares;  // label: faces, faces along the axes
    for (const fs::path& step : steps) {
        fs::path json = step;
        json.replace_extension(".labels.json");
        std::vector<std::string> labels, ids;
        ASSERT_TRUE(ReadMfcadLabels(json, labels, ids)) << json;
        const std::vector<bool> along = FacesAlongAxes(step);
        ASSERT_EQ(along.size(), labels.size()) << step;
        for (size_t i = 0; i < labels.size(); ++i) {
            ++shares[labels[i]].first;
            shares[labels[i]].second += along[i];
        }
    }
    const struct {
        const char* name;
        double low, high;
    } expected[] = {{"chamfer", 0.0, 0.0},
                    {"triangular_passage", 0.0, 0.05},
                    {"rectangular_passage", 0.95, 1.0},
                    {"6sides_passage", 0.0, 0.05},
                    {"triangular_through_slot", 0.0, 0.05},
                    {"rectangular_through_slot", 0.95, 1.0},
                    {"rectangular_through_step", 0.95, 1.0},
                    {"triangular_pocket", 0.2, 0.3},
                    {"6sides_pocket", 0.1, 0.2},
                    {"rectangular_blind_slot", 0.95, 1.0},
                    {"rectangular_blind_step", 0.95, 1.0},
                    {"stock", 1.0, 1.0}};
    for (const auto& e : expected) {
        const facelabels::LabelClass* c = nullptr;
        for (const auto& k : facelabels::Mfcad().classes)
            if (k.name == e.name) c = &k;
        ASSERT_NE(c, nullptr) << e.name;
        const auto [faces, along] = shares[c->label];
        ASSERT_GT(faces, 0) << e.name;
        EXPECT_GE(Ratio(along, faces), e.low) << e.name << ": " << along << " of " << faces << " along the axes";
        EXPECT_LE(Ratio(along, faces), e.high) << e.name << ": " << along << " of " << faces << " along the axes";
    }
}

TEST(FaceLabels, MfcadSample) {
    const std::vector<fs::path> steps = MfcadParts();
    if (steps.empty()) GTEST_SKIP() << "no MFCAD sample";

    Tally tally(facelabels::Mfcad()), withoutPerimeters(facelabels::Mfcad());
    int failed = 0;
    for (size_t i = 0; i < steps.size(); ++i) {
        const fs::path& step = steps[i];
        SCOPED_TRACE(step.filename().string());
        fs::path json = step;
        json.replace_extension(".labels.json");
        std::vector<std::string> labels, ids;
        std::vector<FeatureRecord> features;
        // The file's face names are the ids labels.json lists for the same positions.
        const bool read = ReadMfcadLabels(json, labels, ids);
        const bool named = read && StepFaceNames(step) == ids;
        EXPECT_TRUE(!read || named) << "the file's face names are not the ids of " << json.filename();
        if (!named || !RecognizePart(step, ids, features)) {
            ++failed;
            continue;
        }
        tally.AddPart(labels, features, step.stem().string());
        withoutPerimeters.AddPart(labels, WithoutPerimeters(features));
    }
    Publish("face-labels-mfcad", tally.Table(kGoal) + tally.Summary() + "\n" + PrecisionWithoutPerimeters(withoutPerimeters));
    PublishDetail("face-labels-mfcad-detail", tally);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(tally.StrayFaces(), 0);
    EXPECT_EQ(tally.UnknownLabels(), 0);
    EXPECT_EQ(tally.Unlabelled(), 0);

    if (FamiliesAsked().empty()) ExpectFloors(tally, withoutPerimeters, facelabels::Mfcad(), kMfcadFloors);
}

TEST(FaceLabels, HcadnetCases) {
    const fs::path folder = fs::path(KIVU_DATA_DIR) / "step";
    std::vector<fs::path> steps;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename().string().rfind("hcadnet-case", 0) == 0 && entry.path().extension() == ".stp")
            steps.push_back(entry.path());
    if (steps.empty()) GTEST_SKIP() << "no hierarchical CAD parts in " << folder;
    std::sort(steps.begin(), steps.end());

    Tally tally(facelabels::Hcadnet()), withoutPerimeters(facelabels::Hcadnet());
    for (const fs::path& step : steps) {
        SCOPED_TRACE(step.filename().string());
        // Each face's name is its label.
        const std::vector<std::string> names = StepFaceNames(step);
        std::vector<FeatureRecord> features;
        ASSERT_TRUE(RecognizePart(step, names, features));
        tally.AddPart(names, features, step.stem().string());
        withoutPerimeters.AddPart(names, WithoutPerimeters(features));
    }
    Publish("face-labels-hcadnet", tally.Table(kGoal) + tally.Summary() + "\n" + PrecisionWithoutPerimeters(withoutPerimeters));
    PublishDetail("face-labels-hcadnet-detail", tally);
    EXPECT_EQ(tally.StrayFaces(), 0);
    EXPECT_EQ(tally.UnknownLabels(), 0);

    if (FamiliesAsked().empty()) ExpectFloors(tally, withoutPerimeters, facelabels::Hcadnet(), kHcadnetFloors);
}

}  // namespace
