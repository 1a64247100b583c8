// What the recognition command's report tells a person: the units of its numbers, the axis of every
// hole and compound hole, the display name of each feature, the features a member belongs to, the
// kernel's failure reports only when asked for, file errors that name the file and the reason, and a
// help text from every command of kivu-part.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BundledPart.h"
#include "CommandCapture.h"
#include "GoldenJson.h"
#include "MIL/para/MDL/MDLMessage.h"
#include "TestPaths.h"
#include "featuremodel/CMfgCompoundHole.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgPerimeterFeature.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "process/CMfgAutomaticProcess.h"
#include "process/CMfgMapperRegistry.h"
#include "process/CMfgModuleMapper.h"
#include "recognize/RecognizeCommand.h"

// A namespace of its own: the test sources of this folder may be compiled as one unit.
namespace reporttest {
namespace {

namespace fs = std::filesystem;
using kivu::recognize::FeatureRecord;
using kivu::recognize::Outcome;
using kivu::recognize::Request;

using toolstest::Captured;
using toolstest::RunCommandLine;

fs::path Scratch(const std::string& name) {
    const fs::path dir = fs::path(kivu::test::ProcessTempDir()) / "report";
    fs::create_directories(dir);
    return dir / name;
}

// The bundled part, analytic or as its B-surface copy, written to a part file of the scratch folder.
fs::path BundledPartFile(bool nurbs) {
    const int body = goldentest::MakeBundledPart(nurbs);
    if (body == 0) return {};
    const fs::path file = Scratch(nurbs ? "block_holes_nurbs.x_t" : "block_holes.x_t");
    const bool ok = kivu::pk::TransmitPartFile({body}, file.string()).ok();
    int dead = body;
    PK_ENTITY_delete(1, &dead);
    return ok ? file : fs::path();
}

Outcome RecognizeAll(const fs::path& file) {
    Request request;
    request.file = file.string();
    request.families = kivu::recognize::FamilyNames();
    request.familiesGiven = true;
    return kivu::recognize::Recognize(request);
}

bool IsCompoundHole(int type) { return type >= 11 && type <= 16; }

// The bundled part's three holes, as it is built: axis x (y = 0, the axis along z), hole diameter, the
// display name and the name of its template.
struct BundledHole {
    double x, diameter;
    const char* display;
    const char* name;
};
const BundledHole kBundledHoles[] = {{-0.018, 0.005, "CounterBoreHole", "HOLECTRBORE"},
                                     {0.0, 0.005, "CounterSunkHole", "HOLECTRSUNK"},
                                     {0.018, 0.006, "SimpleHole", "SIMPLEHOLE"}};

double Parameter(const FeatureRecord& f, const std::string& key) {
    for (const auto& [k, v] : f.parameters)
        if (k == key) return v;
    return NAN;
}

// Every hole and compound hole has an axis on the hole it stands for, pointing down into the block
// (the holes are drilled from the top face); a compound hole has a direction, the same as its axis;
// each segment names the compound hole it belongs to, which lists it among its members.
TEST(RecognizeReport, HolesAndCompoundHolesHaveTheirAxesAndSegmentsNameTheirHole) {
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-surface copy" : "analytic part");
        const fs::path file = BundledPartFile(nurbs);
        ASSERT_FALSE(file.empty());
        const Outcome outcome = RecognizeAll(file);
        ASSERT_EQ(outcome.status, 0) << outcome.message;
        ASSERT_EQ(outcome.parts.size(), 1u);
        const std::vector<FeatureRecord>& features = outcome.parts[0].features;
        std::set<double> compoundXs;
        for (const FeatureRecord& f : features) {
            SCOPED_TRACE("feature " + std::to_string(f.id) + " " + f.cls);
            // Member links run both ways.
            for (int m : f.members) {
                const std::vector<int>& of = features.at(m - 1).memberOf;
                EXPECT_NE(std::find(of.begin(), of.end(), f.id), of.end()) << "member " << m;
            }
            for (int o : f.memberOf) {
                const std::vector<int>& members = features.at(o - 1).members;
                EXPECT_NE(std::find(members.begin(), members.end(), f.id), members.end()) << "owner " << o;
            }
            if (f.type != 1 && !IsCompoundHole(f.type)) continue;
            ASSERT_TRUE(f.axis.has_value());
            const auto& d = f.axis->direction;
            EXPECT_NEAR(d[2], -1.0, 1e-9);
            // The point lies on the axis of one of the three holes.
            const auto& p = f.axis->point;
            EXPECT_NEAR(p[1], 0.0, 1e-9);
            const BundledHole* hole = nullptr;
            for (const BundledHole& h : kBundledHoles)
                if (std::fabs(p[0] - h.x) < 1e-9) hole = &h;
            ASSERT_NE(hole, nullptr) << "axis point x " << p[0];
            if (f.type == 1) {
                EXPECT_EQ(f.display, "Hole");
                ASSERT_EQ(f.memberOf.size(), 1u) << "a hole segment belongs to its compound hole";
                const FeatureRecord& owner = features.at(f.memberOf[0] - 1);
                EXPECT_TRUE(IsCompoundHole(owner.type)) << owner.cls;
                ASSERT_TRUE(owner.axis.has_value());
                EXPECT_NEAR(owner.axis->point[0], p[0], 1e-9) << "a segment of another hole";
                continue;
            }
            compoundXs.insert(hole->x);
            ASSERT_TRUE(f.direction.has_value()) << "a compound hole without a direction";
            for (int k = 0; k < 3; ++k) EXPECT_NEAR((*f.direction)[k], d[k], 1e-12);
            EXPECT_EQ(f.display, hole->display);
            ASSERT_TRUE(f.name.has_value());
            EXPECT_EQ(*f.name, hole->name);
            EXPECT_NEAR(Parameter(f, "HD"), hole->diameter, 1e-9) << "hole diameter in metres";
            EXPECT_TRUE(f.memberOf.empty());
            EXPECT_FALSE(f.members.empty());
        }
        EXPECT_EQ(compoundXs.size(), 3u) << "each hole found as one compound hole";
    }
}

// The JSON says its units and carries the new fields; the table says them in its header and after
// every length and angle.
TEST(RecognizeReport, JsonAndTableStateTheirUnits) {
    const fs::path file = BundledPartFile(false);
    ASSERT_FALSE(file.empty());
    const Captured json = RunCommandLine({"--json", file.string()});
    ASSERT_EQ(json.status, 0) << json.err;
    goldentest::Json doc;
    std::string error;
    ASSERT_TRUE(goldentest::ParseJson(json.out, doc, error)) << error;
    const goldentest::Json* units = doc.Find("units");
    ASSERT_NE(units, nullptr);
    ASSERT_NE(units->Find("length"), nullptr);
    ASSERT_NE(units->Find("angle"), nullptr);
    EXPECT_EQ(units->Find("length")->text, "m");
    EXPECT_EQ(units->Find("angle")->text, "rad");
    const goldentest::Json& first = doc.Find("parts")->items.at(0).Find("features")->items.at(0);
    for (const char* key : {"display", "axis", "member_of"}) EXPECT_NE(first.Find(key), nullptr) << key;
    const goldentest::Json* axis = first.Find("axis");
    ASSERT_NE(axis, nullptr);
    ASSERT_EQ(axis->kind, goldentest::Json::Object);
    EXPECT_EQ(axis->Find("point")->items.size(), 3u);
    EXPECT_EQ(axis->Find("direction")->items.size(), 3u);

    const Captured table = RunCommandLine({file.string()});
    ASSERT_EQ(table.status, 0) << table.err;
    const std::string header = table.out.substr(0, table.out.find('\n'));
    EXPECT_NE(header.find("lengths in m, angles in rad"), std::string::npos) << header;
    const struct {
        const char* text;
    } shown[] = {{" CounterBoreHole "}, {" HD=0.005 m "}, {" BD=0.01 m "}, {" AA=1.570796327 rad "},
                 {"(-0.018, 0, 0.01) -> (0, 0, -1)"}};
    for (const auto& s : shown) EXPECT_NE(table.out.find(s.text), std::string::npos) << s.text << "\n" << table.out;
    EXPECT_EQ(table.out.find("-0,"), std::string::npos) << "negative zero shown";
}

// The display names are the result tree's labels without the blank left for the running number.
TEST(RecognizeReport, DisplayNamesAreTheTreeLabels) {
    const struct {
        std::unique_ptr<CMfgFeature> feature;
        const char* display;
    } cases[] = {{std::make_unique<CMfgCounterBoreHole>(), "CounterBoreHole"},
                 {std::make_unique<CMfgCounterDrillHole>(), "CounterDrillHole"},
                 {std::make_unique<CMfgCounterSunkHole>(), "CounterSunkHole"},
                 {std::make_unique<CMfgSimpleHole>(), "SimpleHole"},
                 {std::make_unique<CMfgTaperHole>(), "TaperHole"},
                 {std::make_unique<CMfgHoleChain>(), "HoleChain"},
                 {std::make_unique<CMfgEdgeFeature>(), "Edge Feature"},
                 {std::make_unique<CMfgPerimeterFeature>(), "Perimeter Feature"},
                 {std::make_unique<CMfgOpenProfileFeature>(), "Open Profile Feature"},
                 {std::make_unique<CMfgPocketFeature>(), "Pocket"}};
    for (const auto& c : cases) EXPECT_EQ(kivu::recognize::DisplayName(c.feature.get()), c.display);
    EXPECT_EQ(kivu::recognize::DisplayName(nullptr), "");
}

// Kernel failure reports reach standard error only with --verbose, and the hook registered before
// the run is in place again afterwards. The ring's bore cannot be healed over when hole suppression
// tries, which the kernel reports.
int g_outerCalls = 0;
int OuterHook(int code, void*) {
    if (code == MIL_MESSAGE_FAILURE_TEXT) ++g_outerCalls;
    return 1;
}

// A pocket mapper that takes the body the hole mapper hands on and maps nothing: with one registered
// the holes are suppressed for it.
class IdlePocketMapper : public CMfgModuleMapper {
public:
    int Map(int* workBody, CMfgPtrList&, int* outBody, CMfgMappingContext*) override {
        if (outBody && workBody) *outBody = *workBody;
        return 1;
    }
};
CMfgModuleMapper* MakeIdlePocketMapper(const CMfgMapperRequest&) { return new IdlePocketMapper; }

// Registers the idle pocket mapper for its scope.
struct IdlePocketMappers {
    IdlePocketMappers()
        : core(FindMapperFactory(CMfgMapperKind::CorePocket)), mc(FindMapperFactory(CMfgMapperKind::McPocket)) {
        RegisterMapperFactory(CMfgMapperKind::CorePocket, &MakeIdlePocketMapper);
        RegisterMapperFactory(CMfgMapperKind::McPocket, &MakeIdlePocketMapper);
    }
    ~IdlePocketMappers() {
        RegisterMapperFactory(CMfgMapperKind::CorePocket, core);
        RegisterMapperFactory(CMfgMapperKind::McPocket, mc);
    }
    CMfgMapperFactory core, mc;
};

// The ring's bore cannot be healed over: the hole suppression's deletion is refused (suppression runs
// here because a pocket mapper is registered to take the suppressed body).
TEST(RecognizeReport, KernelFailureReportsOnlyWithVerbose) {
    const std::string ring = std::string(KIVU_DATA_DIR) + "/xt/ring.x_t";
    if (!fs::exists(ring)) GTEST_SKIP() << "no sample " << ring;
    const IdlePocketMappers pockets;
    int marker = 0;
    SetMessageHook(&OuterHook, &marker);
    g_outerCalls = 0;
    const Captured quiet = RunCommandLine({ring});
    const Captured verbose = RunCommandLine({"--verbose", ring});
    EXPECT_EQ(GetMessageHook(), &OuterHook);
    EXPECT_EQ(GetMessageHookData(), &marker);
    EXPECT_EQ(g_outerCalls, 0) << "the command's own hook took the reports";
    SetMessageHook(nullptr, nullptr);
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    ASSERT_EQ(verbose.status, 0) << verbose.err;
    EXPECT_EQ(quiet.err.find("MIL : "), std::string::npos) << quiet.err;
    EXPECT_NE(verbose.err.find("MIL : PS API Failure: [ PK_FACE_delete"), std::string::npos) << verbose.err;
    // Only the body's tag (in the header line) depends on what the session read before.
    auto features = [](const std::string& table) { return table.substr(table.find('\n')); };
    EXPECT_EQ(features(quiet.out), features(verbose.out)) << "--verbose changes only the messages";
}

// A file that cannot be read is named with the reason, in the person's words: no kernel routine, no
// error code (with --verbose a second line gives the kernel's own words).
TEST(RecognizeReport, FileErrorsNameTheFileAndTheReason) {
    const fs::path empty = Scratch("empty.stp");
    std::ofstream(empty).close();
    const fs::path folder = Scratch("folder.x_t");
    fs::create_directories(folder);
    const fs::path notes = Scratch("notes.txt");
    std::ofstream(notes) << "not a part\n";
    const fs::path junk = Scratch("junk.stp");
    std::ofstream(junk) << "ISO-10303-21;\nHEADER;\nENDSEC;\nDATA;\n#1=FOO(;\n";
    const struct {
        fs::path file;
        const char* reason;
    } cases[] = {{Scratch("missing.x_t"), "no such file"},
                 {Scratch("missing.stp"), "no such file"},
                 {empty, "the file is empty"},
                 {folder, "a folder, not a part file"},
                 {notes, "part-file extension"},
                 {junk, "STEP"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        const Captured r = RunCommandLine({c.file.string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_EQ(r.err.rfind("kivu-part: " + c.file.string() + ": ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("PK_"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("(error"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        const Captured v = RunCommandLine({"--verbose", c.file.string()});
        EXPECT_EQ(v.status, 1);
        EXPECT_EQ(v.err.rfind(r.err, 0), 0u) << "the same first line\n" << v.err;
    }
    // The kernel's words, cleaned of its routines and codes.
    EXPECT_EQ(kivu::recognize::ReadFailureReason(notes.string(), "the part file could not be read: PK_PART_receive: bad token (error 12)"),
              "the part file could not be read: bad token");
}

// ---- kivu-part's commands ------------------------------------------------------------------------

Captured RunProgram(const std::string& args) {
    const std::string out = Scratch("program.out").string(), err = Scratch("program.err").string();
    const std::string line = std::string("'") + KIVU_PART_PROGRAM + "' " + args + " >'" + out + "' 2>'" + err + "'";
    Captured c;
    const int raw = std::system(line.c_str());
    c.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    c.out = read(out);
    c.err = read(err);
    return c;
}

// Every command's help goes to standard output with exit status 0; an unknown command with --help is
// still bad usage.
TEST(KivuPartHelp, EveryCommandAnswersHelp) {
    const struct {
        const char* args;
        int status;
        const char* outHas;
    } cases[] = {{"--help", 0, "usage: kivu-part info "},
                 {"-h", 0, "kivu-part recognize "},
                 {"help", 0, "Commands: info, convert, check, recognize"},
                 {"help recognize", 0, "usage: kivu-part recognize [--json]"},
                 {"info --help", 0, "usage: kivu-part info [--faces] FILE"},
                 {"convert --help", 0, "usage: kivu-part convert IN OUT"},
                 {"check --help", 0, "usage: kivu-part check FILE"},
                 {"recognize --help", 0, "--verbose"},
                 {"recognize --json -h", 0, "--families LIST"},
                 {"frobnicate --help", 2, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const Captured r = RunProgram(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        if (c.status == 0) {
            EXPECT_NE(r.out.find(c.outHas), std::string::npos) << r.out;
            EXPECT_TRUE(r.err.empty()) << r.err;
        } else {
            EXPECT_TRUE(r.out.empty()) << r.out;
            EXPECT_NE(r.err.find("usage"), std::string::npos) << r.err;
        }
    }
}

// The other commands name the file and the reason too.
TEST(KivuPartHelp, EveryCommandNamesTheFileAndTheReason) {
    const std::string missing = Scratch("absent.x_t").string();
    for (const char* cmd : {"info", "check", "recognize"}) {
        SCOPED_TRACE(cmd);
        const Captured r = RunProgram(std::string(cmd) + " '" + missing + "'");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, "kivu-part: " + missing + ": no such file\n");
    }
    const Captured convert = RunProgram("convert '" + missing + "' '" + Scratch("out.x_t").string() + "'");
    EXPECT_EQ(convert.status, 1);
    EXPECT_EQ(convert.err, "kivu-part: " + missing + ": no such file\n");
    // A part file that cannot be written is named with the reason; it is no missing input.
    const std::string nut = std::string(KIVU_DATA_DIR) + "/xt/nut.x_t";
    if (!fs::exists(nut)) GTEST_SKIP() << "no sample " << nut;
    const std::string unwritable = Scratch("no_such_folder").string() + "/out.x_t";
    const Captured written = RunProgram("convert '" + nut + "' '" + unwritable + "'");
    EXPECT_EQ(written.status, 1);
    EXPECT_EQ(written.err.rfind("kivu-part: " + unwritable + ": ", 0), 0u) << written.err;
    EXPECT_NE(written.err.find("could not be written"), std::string::npos) << written.err;
    EXPECT_EQ(written.err.find("no such file"), std::string::npos) << written.err;
    EXPECT_EQ(written.err.find("PK_"), std::string::npos) << written.err;
    EXPECT_EQ(written.err.find("(error"), std::string::npos) << written.err;
}

}  // namespace
}  // namespace reporttest
