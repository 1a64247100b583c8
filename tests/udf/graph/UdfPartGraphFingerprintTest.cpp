// The part graph of every sample part of data/step-real and of pocket fixtures made with OCCT
// (analytic and B-surface copies, with sharp, smooth and tangent-meeting edges) stays exactly what
// it was: a fingerprint of the graph's face values and arcs (their faces' values, convexity, curve
// type and analytic angle), free of kernel tags, is compared with the one recorded for the part.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MilFixtures.h"
#include "PipelineParts.h"
#include "PocketFixtures.h"
#include "TestPaths.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "pk/xt/StepImport.h"
#include "udf/graph/UdfGraph.h"

namespace {

namespace fs = std::filesystem;

// FNV-1a style hash: each byte is xored in, then multiplied, with unsigned wraparound. Passing an
// earlier result as h continues that hash, so text can be fed in pieces; empty text returns h
// unchanged.
std::uint64_t Fnv(const std::string& text, std::uint64_t h = 1469598103934665603ull) {
    for (const unsigned char c : text) h = (h ^ c) * 1099511628211ull;
    return h;
}

// Holds only the face's 14 numbers, so two faces with equal numbers give the same text and can't
// be told apart here.
std::string NodeText(const udf_node& node) {
    std::string s;
    for (int k = 1; k <= 14; ++k) s += std::to_string(node.GetEntry().GetFaceDtsNumber(k)) + " ";
    return s;
}

// The fingerprint of one graph: its node texts and arc texts, each sorted, hashed together.
std::uint64_t Fingerprint(const udf_graph& g) {
    // Lines are sorted before hashing, so the order in which the graph lists nodes and arcs has no
    // effect. Repeated lines stay, so the number of equal faces still counts.
    std::vector<std::string> lines;
    for (const udf_node* node : g.GetNodes()) lines.push_back("n " + NodeText(*node));
    for (const udf_arc* arc : g.GetArcs()) {
        std::string a = NodeText(*g.GetNode(arc->GetSource())), b = NodeText(*g.GetNode(arc->GetTarget()));
        // The smaller text goes first, so swapping an arc's source and target leaves its line the
        // same.
        if (b < a) std::swap(a, b);
        const udf_arc_data& d = arc->GetData();
        char values[128];
        // Six decimals absorb tiny numeric noise: 1.57079633 is written as 1.570796. Changing this
        // format changes the fingerprint of every graph that has arcs.
        std::snprintf(values, sizeof values, "| %d %d %d %.6f", d.GetConvexity(), d.GetCurveType(), d.IsAnalytic(),
                      d.GetAnalyticAngle());
        lines.push_back("a " + a + "| " + b + values);
    }
    std::sort(lines.begin(), lines.end());
    std::uint64_t h = 1469598103934665603ull;
    // Each line's hash seeds the next one; the newline keeps the line boundaries part of the hash.
    for (const std::string& line : lines) h = Fnv(line + "\n", h);
    return h;
}

std::uint64_t BodyFingerprint(int body) {
    UdfPart part(body, 0);
    return Fingerprint(part.GetGraph());
}

std::string Hex(std::uint64_t h) {
    char text[32];
    // Zero-padded to 16 digits, so 255 becomes 00000000000000ff and every print has the same
    // width.
    std::snprintf(text, sizeof text, "%016" PRIx64, h);
    return text;
}

// Recorded fingerprints of the sample parts (every body's, in the file's order).
const std::map<std::string, std::string>& Recorded() {
    // Built once, on the first call. The included text supplies the map's entries, keyed by file
    // name or fixture key.
    static const std::map<std::string, std::string> recorded = {
#include "UdfPartGraphFingerprints.inc"
    };
    return recorded;
}

std::vector<std::string> SampleParts() {
    std::vector<std::string> names;
    const fs::path dir = fs::path(KIVU_DATA_DIR) / "step-real";
    // Iterating a missing directory would throw; the empty list makes the test skip instead.
    if (!fs::exists(dir)) return names;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string ext = e.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
        if (ext == ".step" || ext == ".stp") names.push_back(e.path().filename().string());
    }
    // Directory iteration has no specified order; sorting keeps the printed table stable.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(UdfPartGraphFingerprint, EverySamplePartKeepsItsGraph) {
    miltest::StartKernel();
    const std::vector<std::string> names = SampleParts();
    if (names.empty()) GTEST_SKIP() << "no sample parts";
    std::string table;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::vector<PK_PART_t> parts;
        std::string message;
        const std::string path = (fs::path(KIVU_DATA_DIR) / "step-real" / name).string();
        ASSERT_EQ(kivu::pk::xt::ReceiveStep(path, parts, message), PK_ERROR_no_errors) << message;
        std::string prints;
        // A space follows each body's print, the last one too, so a file with two bodies gives 34
        // characters. The recorded strings must have that trailing space.
        for (PK_BODY_t body : kivu::pk::BodiesOfParts(parts)) prints += Hex(BodyFingerprint(body)) + " ";
        // The parts are deleted only after their bodies have been fingerprinted.
        for (PK_PART_t p : parts) PK_ENTITY_delete(1, &p);
        table += "        {\"" + name + "\", \"" + prints + "\"},\n";
        const auto it = Recorded().find(name);
        // A name with no recorded entry fails too. The check is non-fatal, so the loop goes on and
        // the table gathers the remaining parts.
        EXPECT_TRUE(it != Recorded().end() && it->second == prints) << prints;
    }
    // The rows have the form of the map's initializer entries.
    if (HasFailure()) std::printf("%s", table.c_str());
}

class UdfPartGraphFingerprintOfFixtures : public ::testing::TestWithParam<bool> {};

TEST_P(UdfPartGraphFingerprintOfFixtures, PocketFixturesKeepTheirGraphs) {
    miltest::StartKernel();
    const bool nurbs = GetParam();
    std::vector<std::pair<std::string, int>> bodies = {
        {"blind", pipelinetest::MakeBlindPocketBlock(nurbs).body},
        {"nested", pipelinetest::MakeNestedPocketBlock(nurbs).body},
        {"boss", pipelinetest::MakeBossBlock(nurbs).body},
        {"filleted", pockettest::MakeFilletedPocket(nurbs).body},
        {"vertex-fillet", pockettest::MakeStepEndingInVertexFillet(nurbs)},
    };
    std::string table;
    for (const auto& [name, body] : bodies) {
        ASSERT_NE(body, 0) << name;
        // The B-surface copy has its own entry, such as blind/nurbs beside blind.
        const std::string key = name + (nurbs ? "/nurbs" : "");
        const std::string print = Hex(BodyFingerprint(body)) + " ";
        table += "        {\"" + key + "\", \"" + print + "\"},\n";
        const auto it = Recorded().find(key);
        EXPECT_TRUE(it != Recorded().end() && it->second == print) << key << " " << print;
        QVBody(body).DeleteBody();
    }
    if (HasFailure()) std::printf("%s", table.c_str());
}

INSTANTIATE_TEST_SUITE_P(AnalyticAndBSurface, UdfPartGraphFingerprintOfFixtures, ::testing::Bool());

}  // namespace
