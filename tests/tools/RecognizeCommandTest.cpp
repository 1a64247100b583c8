// The recognition command end to end through its library function: the bundled part, the golden
// results of every sample part, the soundness of each result (every feature once, references that
// resolve, face indices that are positions in the body's face list and, for STEP parts, the file's
// face order), the family switches, the command line and its errors, and that nothing is left behind.
//
// KIVU_UPDATE_GOLDEN=1 rewrites the golden files (and the stored bundled part) from this build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "BundledPart.h"
#include "CommandCapture.h"
#include "GoldenJson.h"
#include "MIL/para/MDL/MDLMessage.h"
#include "pk/api/pk.h"
#include "pk/api/pk_deadline.h"
#include "pk/api/pk_geom.h"
#include "pk/api/pk_part_report.h"
#include "pk/store/Store.h"
#include "recognize/RecognizeCommand.h"

namespace {

namespace fs = std::filesystem;
using kivu::recognize::FeatureRecord;
using kivu::recognize::Outcome;
using kivu::recognize::PartRecord;
using kivu::recognize::Request;

bool Updating() {
    const char* v = std::getenv("KIVU_UPDATE_GOLDEN");
    return v && std::string(v) == "1";
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every family the command knows: the golden results record all that the recognizers find.
std::vector<std::string> AllFamilies() { return kivu::recognize::FamilyNames(); }

Outcome RecognizeAll(const fs::path& file) {
    Request request;
    request.file = file.string();
    request.families = AllFamilies();
    request.familiesGiven = true;
    return kivu::recognize::Recognize(request);
}

int PartsInSession() {
    int n = 0;
    PK_PART_t* parts = nullptr;
    if (PK_SESSION_ask_parts(&n, &parts) != PK_ERROR_no_errors) return -1;
    PK_MEMORY_free(parts);
    return n;
}

std::vector<int> FacesOfBody(int body) {
    int n = 0;
    PK_FACE_t* faces = nullptr;
    if (PK_BODY_ask_faces(body, &n, &faces) != PK_ERROR_no_errors) return {};
    std::vector<int> out(faces, faces + n);
    PK_MEMORY_free(faces);
    return out;
}

// The names of a STEP file's faces in the order its shells list them, which is the order the reader
// gives a body's faces; where the shells do not list every face once (or list none), the order of the
// ADVANCED_FACE records. Most exporters write the faces in the order of their shell, some do not.
std::vector<std::string> StepFaceNames(const fs::path& file) {
    const std::string text = ReadText(file);
    static const std::regex face(R"(#(\d+)\s*=\s*ADVANCED_FACE\s*\(\s*'([^']*)')");
    std::vector<std::string> names;
    std::map<std::string, std::string> nameOf;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), face); it != std::sregex_iterator(); ++it) {
        names.push_back((*it)[2]);
        nameOf[(*it)[1]] = (*it)[2];
    }
    // Each shell's face list (closed and open shells in the order of the file), read by hand: a
    // regular expression over a list of thousands of faces recurses once per character.
    std::vector<std::string> listed;
    std::set<std::string> seen;
    for (size_t at = text.find("_SHELL"); at != std::string::npos; at = text.find("_SHELL", at + 1)) {
        if (at < 4 || (text.compare(at - 6, 6, "CLOSED") != 0 && text.compare(at - 4, 4, "OPEN") != 0)) continue;
        const size_t comma = text.find(',', at);
        const size_t open = comma == std::string::npos ? comma : text.find('(', comma);
        const size_t close = open == std::string::npos ? open : text.find(')', open);
        if (close == std::string::npos) return names;
        for (size_t h = text.find('#', open); h < close; h = text.find('#', h + 1)) {
            size_t end = h + 1;
            while (end < close && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
            const auto found = nameOf.find(text.substr(h + 1, end - h - 1));
            if (found == nameOf.end() || !seen.insert(found->first).second) return names;
            listed.push_back(found->second);
        }
    }
    return listed.size() == names.size() ? listed : names;
}

// ---- The bundled part ----------------------------------------------------------------------------

struct SurfaceCounts {
    int faces = 0, planes = 0, cylinders = 0, cones = 0;
    double volume = 0.0;
};

SurfaceCounts CountsOf(int body) {
    SurfaceCounts c;
    for (int face : FacesOfBody(body)) {
        ++c.faces;
        PK_SURF_t surf = 0;
        PK_CLASS_t cls = 0;
        if (PK_FACE_ask_surf(face, &surf) != PK_ERROR_no_errors || PK_ENTITY_ask_class(surf, &cls) != PK_ERROR_no_errors)
            continue;
        c.planes += cls == PK_CLASS_plane;
        c.cylinders += cls == PK_CLASS_cyl;
        c.cones += cls == PK_CLASS_cone;
    }
    return c;
}

double VolumeOf(const std::vector<PK_PART_t>& parts) {
    const std::string info = kivu::pk::PartInfoJson("part", parts);
    goldentest::Json doc;
    std::string error;
    if (!goldentest::ParseJson(info, doc, error)) return -1.0;
    const goldentest::Json* v = doc.Find("parts")->items.at(0).Find("volume");
    return v ? v->number : -1.0;
}

TEST(BundledPart, StoredCopyIsTheBlockWithItsThreeHoles) {
    const int body = goldentest::MakeBundledPart();
    ASSERT_NE(body, 0);
    const SurfaceCounts built = CountsOf(body);
    // Six block faces and the bore floor; the through holes, the bore and the blind hole are
    // cylinders; the sink and the drill point cones.
    EXPECT_EQ(built.faces, 13);
    EXPECT_EQ(built.planes, 7);
    EXPECT_EQ(built.cylinders, 4);
    EXPECT_EQ(built.cones, 2);
    const double builtVolume = VolumeOf({body});
    if (Updating()) {
        ASSERT_TRUE(kivu::pk::TransmitPartFile({body}, goldentest::BundledPartPath()).ok());
    }
    PK_ENTITY_delete(1, &body);

    std::vector<PK_PART_t> stored;
    const kivu::pk::PartFileStatus st = kivu::pk::ReceivePartFile(goldentest::BundledPartPath(), &stored);
    ASSERT_TRUE(st.ok()) << st.message << " (KIVU_UPDATE_GOLDEN=1 writes it)";
    ASSERT_EQ(stored.size(), 1u);
    const SurfaceCounts read = CountsOf(stored[0]);
    EXPECT_EQ(read.faces, built.faces);
    EXPECT_EQ(read.planes, built.planes);
    EXPECT_EQ(read.cylinders, built.cylinders);
    EXPECT_EQ(read.cones, built.cones);
    EXPECT_NEAR(VolumeOf(stored), builtVolume, 1e-9);
    PK_ENTITY_delete(static_cast<int>(stored.size()), stored.data());
}

// ---- Golden results and the soundness of every result -------------------------------------------

struct SamplePart {
    std::string label;
    fs::path file;
};

void PrintTo(const SamplePart& part, std::ostream* os) { *os << part.file.string(); }

std::string Label(const std::string& text) {
    std::string out;
    for (char c : text) out += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return out;
}

// A STEP file by its extension, in any case (".stp", ".step", ".STEP").
bool IsStepFile(const fs::path& path) {
    std::string ext = path.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".step" || ext == ".stp";
}

std::vector<fs::path> StepFilesIn(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && IsStepFile(it->path())) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    return files;
}

// The sample parts: the part files of xt (those of a folder of their own named after the folder), the
// STEP files of step (synthetic parts) and of step-real (parts exported by commercial CAD systems),
// and the bundled part.
std::vector<SamplePart> SampleParts() {
    std::vector<SamplePart> parts;
    const fs::path data(KIVU_DATA_DIR);
    std::error_code ec;
    std::vector<fs::path> xt;
    for (auto it = fs::recursive_directory_iterator(data / "xt", ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && kivu::pk::PartFormatOfName(it->path().string()) != 0) xt.push_back(it->path());
    std::sort(xt.begin(), xt.end());
    for (const fs::path& p : xt) {
        const std::string stem = p.stem().string() == "part" ? p.parent_path().filename().string() : p.stem().string();
        parts.push_back({"xt_" + Label(stem), p});
    }
    for (const fs::path& p : StepFilesIn(data / "step")) parts.push_back({"step_" + Label(p.stem().string()), p});
    for (const fs::path& p : StepFilesIn(data / "step-real"))
        parts.push_back({"step_real_" + Label(p.stem().string()), p});
    parts.push_back({"bundled_block_holes", goldentest::BundledPartPath()});
    return parts;
}

// Parts whose recognition does not finish yet, by label, with the reason. Their runs are skipped
// (KIVU_GOLDEN_WAITING=1 runs them, and with KIVU_UPDATE_GOLDEN=1 writes their golden results); a part
// leaves this list once its run finishes and its golden result is written.
const std::map<std::string, std::string>& WaitingParts() {
    static const std::map<std::string, std::string> waiting = {};
    return waiting;
}

bool RunWaitingParts() {
    const char* v = std::getenv("KIVU_GOLDEN_WAITING");
    return v && std::string(v) == "1";
}

// Every feature once with ids 1..n, references to listed features only, no feature its own parent,
// child or member, and faces given by their index in the body's face list (read here on its own):
// one index per tag, within the list and, for STEP parts, the file's face of that position by name.
// The bodies of a STEP assembly come without their faces' names: there a face may have none, but a
// name it has is the file's.
void ExpectSound(const PartRecord& part, int bodyFaces, const std::vector<std::string>& stepNames,
                 bool namesMayBeMissing = false) {
    SCOPED_TRACE("body " + std::to_string(part.tag));
    EXPECT_EQ(part.faces, bodyFaces);
    const int n = static_cast<int>(part.features.size());
    std::map<int, int> indexOfTag, tagOfIndex, edgeIndexOfTag;
    for (int i = 0; i < n; ++i) {
        const FeatureRecord& f = part.features[i];
        SCOPED_TRACE("feature " + std::to_string(f.id) + " " + f.cls);
        EXPECT_EQ(f.id, i + 1);
        EXPECT_EQ(f.cls.rfind("CMfg", 0), 0u) << f.cls;
        auto valid = [&](int id) { return id >= 1 && id <= n && id != f.id; };
        if (f.parent) {
            EXPECT_TRUE(valid(*f.parent)) << *f.parent;
        }
        for (int c : f.children) EXPECT_TRUE(valid(c)) << c;
        std::set<int> members(f.members.begin(), f.members.end());
        EXPECT_EQ(members.size(), f.members.size()) << "a member listed twice";
        for (int m : f.members) EXPECT_TRUE(valid(m)) << m;
        // Membership runs one way: a member names its container in member_of and lists it
        // nowhere else (a pattern's hole does not list the pattern among its own members).
        for (int m : f.members) {
            if (!valid(m)) continue;
            const FeatureRecord& member = part.features[m - 1];
            EXPECT_NE(std::find(member.memberOf.begin(), member.memberOf.end(), f.id), member.memberOf.end()) << m;
            EXPECT_EQ(std::find(member.members.begin(), member.members.end(), f.id), member.members.end())
                << "member " << m << " lists its container among its members";
            EXPECT_EQ(std::find(f.memberOf.begin(), f.memberOf.end(), m), f.memberOf.end())
                << "member " << m << " also named as a container";
        }
        if (f.parent && valid(*f.parent)) {
            const FeatureRecord& parent = part.features[*f.parent - 1];
            // An island names the pocket it stands in as its parent; the pocket lists it among its islands.
            const bool child = std::find(parent.children.begin(), parent.children.end(), f.id) != parent.children.end();
            const bool island = std::find(parent.islands.begin(), parent.islands.end(), f.id) != parent.islands.end();
            EXPECT_TRUE(child || island) << "parent " << *f.parent << " lists this feature neither as child nor as island";
        }
        for (const auto& face : f.faces) {
            ASSERT_GE(face.index, 0) << "face " << face.tag << " is not a face of the body";
            ASSERT_LT(face.index, part.faces);
            EXPECT_EQ(indexOfTag.emplace(face.tag, face.index).first->second, face.index) << "face " << face.tag;
            EXPECT_EQ(tagOfIndex.emplace(face.index, face.tag).first->second, face.tag) << "index " << face.index;
            if (!stepNames.empty()) {
                ASSERT_EQ(static_cast<int>(stepNames.size()), part.faces);
                // A face without a name in the file has none in the result.
                if (stepNames[face.index].empty()) {
                    EXPECT_TRUE(!face.name || face.name->empty()) << "face " << face.index;
                } else if (face.name || !namesMayBeMissing) {
                    ASSERT_TRUE(face.name.has_value()) << "face " << face.index;
                    EXPECT_EQ(*face.name, stepNames[face.index]) << "face " << face.index;
                }
            }
        }
        if (f.direction) {
            const auto& d = *f.direction;
            EXPECT_NEAR(d[0] * d[0] + d[1] * d[1] + d[2] * d[2], 1.0, 1e-6);
        }
        // An edge feature names an edge of the body, one position per edge, with unit set-up
        // directions and end types in the parameter page's words.
        EXPECT_EQ(f.edge.has_value(), f.type == 45);
        if (f.edge) {
            EXPECT_GE(f.edge->index, 0) << "edge " << f.edge->tag << " is not an edge of the body";
            EXPECT_EQ(edgeIndexOfTag.emplace(f.edge->tag, f.edge->index).first->second, f.edge->index);
            for (const auto& d : f.edge->setupDirections) {
                if (d) {
                    EXPECT_NEAR((*d)[0] * (*d)[0] + (*d)[1] * (*d)[1] + (*d)[2] * (*d)[2], 1.0, 1e-6);
                }
            }
            for (const std::string& t : f.edge->endTypes)
                EXPECT_TRUE(t == "Blind" || t == "Through" || t == "Unknown") << t;
        }
    }
}

// The face counts of the bodies of a file with faces, in order.
std::vector<int> BodyFaceCounts(const fs::path& file) {
    std::vector<PK_PART_t> parts;
    std::vector<int> counts;
    if (!kivu::pk::ReceivePartFile(file.string(), &parts).ok()) return counts;
    const std::vector<PK_BODY_t> bodies = kivu::pk::BodiesOfParts(parts);
    for (PK_BODY_t body : bodies)
        if (const int n = static_cast<int>(FacesOfBody(body).size())) counts.push_back(n);
    PK_ENTITY_delete(static_cast<int>(parts.size()), parts.data());
    for (PK_BODY_t body : bodies) {
        PK_LOGICAL_t alive = PK_LOGICAL_false;
        if (PK_ENTITY_is(body, &alive) == PK_ERROR_no_errors && alive) PK_ENTITY_delete(1, &body);
    }
    return counts;
}

// The failures the kernel interface layer reports while it is alive, by message ("MIL : <message>\n\t[
// File ..."); the hook that was registered before comes back afterwards.
class FailureLog {
public:
    FailureLog() : m_previous(GetMessageHook()), m_previousData(GetMessageHookData()) {
        SetMessageHook(&FailureLog::Record, this);
    }
    ~FailureLog() { SetMessageHook(m_previous, m_previousData); }
    FailureLog(const FailureLog&) = delete;
    FailureLog& operator=(const FailureLog&) = delete;
    const std::vector<std::string>& Messages() const { return m_messages; }

private:
    static int Record(int code, void* data) {
        if (code != MIL_MESSAGE_FAILURE_TEXT || !data) return 1;
        std::string text(static_cast<const char*>(data));
        if (text.rfind("MIL : ", 0) == 0) text.erase(0, 6);
        text = text.substr(0, text.find("\n\t["));
        static_cast<FailureLog*>(GetMessageHookData())->m_messages.push_back(text);
        return 1;
    }
    MILMessageHook m_previous;
    void* m_previousData;
    std::vector<std::string> m_messages;
};

// The failures a sample's run reports. The only one expected is the kernel refusing a face deletion
// that hole suppression (run for the pocket mapper, which takes the suppressed body) tries and then
// does without: case 2's through hole ends in a round, and the ring's bore lies open between two
// parallel faces, so neither hole's faces can be healed over, once with all layers together and once
// with the hole's own layer; the hinge likewise.
std::vector<std::string> ExpectedFailures(const std::string& label) {
    const std::string refused = "PS API Failure: [ PK_FACE_delete in MDLBody::DeleteFaces() ]";
    if (label == "step_hcadnet_case2" || label == "xt_ring" || label == "step_real_framework_13_5_hinge_R_assy")
        return {refused, refused};
    // The suppression of holes that the healing cannot close, reported and undone, their holes kept:
    // the dovetail's half-open bores (an axis above the top face, asked again layer by layer), the
    // cooling rib's drilled half-cylinders whose drill point meets the cooling bores, and the back
    // panel's chamfered holes whose chamfers cut into their neighbours' and its keyhole bore, whose
    // slot rounds touch it from outside (asked twice).
    if (label == "step_real_hemy2_dovetail") return std::vector<std::string>(5, refused);
    if (label == "step_real_um2_1308_cooling_rib") return std::vector<std::string>(3, refused);
    if (label == "step_real_um3_1941_back_panel") return std::vector<std::string>(6, refused);
    return {};
}

class GoldenResult : public ::testing::TestWithParam<SamplePart> {};

TEST_P(GoldenResult, MatchesTheStoredResultAndIsSound) {
    const SamplePart& part = GetParam();
    if (!fs::exists(part.file)) GTEST_SKIP() << "no sample " << part.file;
    const auto waiting = WaitingParts().find(part.label);
    if (waiting != WaitingParts().end() && !RunWaitingParts())
        GTEST_SKIP() << "not run yet: " << waiting->second << " (KIVU_GOLDEN_WAITING=1 runs it)";
    ASSERT_TRUE(kivu::pk::EnsureSession().ok());
    const int before = PartsInSession();

    std::vector<std::string> failures;
    Outcome outcome;
    {
        const FailureLog log;
        outcome = RecognizeAll(part.file);
        failures = log.Messages();
    }
    ASSERT_EQ(outcome.status, 0) << outcome.message;
    // The parts read, their copies and what the run made are all gone again.
    EXPECT_EQ(PartsInSession(), before);
    // No query on a dead or missing entity, no kernel failure but the expected refusals.
    EXPECT_EQ(failures, ExpectedFailures(part.label));

    const bool step = IsStepFile(part.file);
    const std::vector<std::string> names = step ? StepFaceNames(part.file) : std::vector<std::string>{};
    const std::vector<int> counts = BodyFaceCounts(part.file);
    ASSERT_EQ(counts.size(), outcome.parts.size());
    // The bodies of a STEP assembly hold the file's faces in turn, each body its run of them; when a
    // body is placed more than once (more faces than the file has) the names are not compared.
    size_t total = 0;
    for (int n : counts) total += static_cast<size_t>(n);
    size_t first = 0;
    for (size_t i = 0; i < counts.size(); ++i) {
        std::vector<std::string> own;
        if (total == names.size()) own.assign(names.begin() + first, names.begin() + first + counts[i]);
        first += static_cast<size_t>(counts[i]);
        ExpectSound(outcome.parts[i], counts[i], own, counts.size() > 1);
    }

    const std::string json = kivu::recognize::ToJson(part.file.filename().string(), outcome) + "\n";
    goldentest::Json actual;
    std::string error;
    ASSERT_TRUE(goldentest::ParseJson(json, actual, error)) << error;

    const fs::path golden = fs::path(KIVU_SOURCE_DIR) / "tests" / "golden" / (part.label + ".json");
    goldentest::Json expected;
    const bool stored = fs::exists(golden) && goldentest::ParseJson(ReadText(golden), expected, error);
    // Tags depend on what the session read before; faces are compared by their index, features by
    // their identity.
    const std::vector<std::string> differences =
        stored ? goldentest::CompareResults(expected, actual, 1e-6, {"tag"}, Updating() ? 100000 : 40)
               : std::vector<std::string>{};
    std::string all;
    for (const std::string& d : differences) all += "  " + d + "\n";
    if (Updating()) {
        // A result that differs from the stored one only in its tags or its order is left as it is;
        // otherwise what changed is printed before the file is rewritten.
        if (stored && differences.empty()) return;
        std::printf("%s %s:\n%s", golden.filename().string().c_str(), stored ? "rewritten" : "written", all.c_str());
        std::ofstream(golden, std::ios::binary) << json;
        return;
    }
    ASSERT_TRUE(fs::exists(golden)) << golden << " is missing (KIVU_UPDATE_GOLDEN=1 writes it)";
    ASSERT_TRUE(stored) << golden << ": " << error;
    EXPECT_TRUE(differences.empty()) << golden.filename() << " differs (KIVU_UPDATE_GOLDEN=1 rewrites it):\n" << all;
}

INSTANTIATE_TEST_SUITE_P(Samples, GoldenResult, ::testing::ValuesIn(SampleParts()),
                         [](const ::testing::TestParamInfo<SamplePart>& info) { return info.param.label; });

// The bundled part with B-spline faces and edges: read back from a part file and recognized, the
// result is sound and holds features of the same types as the analytic part's.
TEST(BundledPart, BSplineCopyIsRecognizedLikeTheAnalyticOne) {
    const fs::path dir = fs::temp_directory_path() / ("kivu_bundled_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::map<bool, std::multiset<int>> types;
    for (bool nurbs : {false, true}) {
        SCOPED_TRACE(nurbs ? "B-spline" : "analytic");
        const int body = goldentest::MakeBundledPart(nurbs);
        ASSERT_NE(body, 0);
        const SurfaceCounts counts = CountsOf(body);
        EXPECT_EQ(counts.faces, 13);
        if (nurbs) {
            EXPECT_EQ(counts.planes + counts.cylinders + counts.cones, 0) << "analytic faces left";
        }
        const fs::path file = dir / (nurbs ? "block_holes_nurbs.x_t" : "block_holes.x_t");
        ASSERT_TRUE(kivu::pk::TransmitPartFile({body}, file.string()).ok());
        PK_ENTITY_delete(1, &body);
        const Outcome outcome = RecognizeAll(file);
        ASSERT_EQ(outcome.status, 0) << outcome.message;
        ASSERT_EQ(outcome.parts.size(), 1u);
        ExpectSound(outcome.parts[0], 13, {});
        for (const FeatureRecord& f : outcome.parts[0].features) types[nurbs].insert(f.type);
    }
    EXPECT_EQ(types[true], types[false]);
    fs::remove_all(dir);
}

// A run keeps nothing of its own in the session: the parts it read go, and so does the geometry the
// recognition made and left owned by no part (a real export whose pocket recognition leaves copies of
// curves behind), while geometry of the caller's made before the run stays. Runs over the same part
// one after the other leave the session's tables by tag as large as the first run left them.
TEST(RecognizeCommand, ARunLeavesNothingOfItsOwnInTheSession) {
    const fs::path file = fs::path(KIVU_DATA_DIR) / "step-real" / "caxif-sg1-c5-214.stp";
    if (!fs::exists(file)) GTEST_SKIP() << "no sample " << file;
    ASSERT_TRUE(kivu::pk::EnsureSession().ok());
    const kivu::pk::store::Session& session = kivu::pk::store::TheSession();
    PK_POINT_sf_t sf{};
    sf.position = {{1, 2, 3}};
    PK_POINT_t kept = 0;
    ASSERT_EQ(PK_POINT_create(&sf, &kept), PK_ERROR_no_errors);
    const std::size_t before = session.TableSizes().records;
    std::size_t places = 0;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        for (bool every : {false, true}) {
            Request request;
            request.file = file.string();
            request.familiesGiven = every;
            if (every) request.families = kivu::recognize::FamilyNames();
            const Outcome outcome = kivu::recognize::Recognize(request);
            ASSERT_EQ(outcome.status, 0) << outcome.message;
            ASSERT_FALSE(outcome.parts.empty());
            EXPECT_EQ(session.TableSizes().records, before);
        }
        if (run == 0) places = session.TableSizes().record_places;
        EXPECT_LE(session.TableSizes().record_places, places);
    }
    PK_LOGICAL_t alive = PK_LOGICAL_false;
    EXPECT_EQ(PK_ENTITY_is(kept, &alive), PK_ERROR_no_errors);
    EXPECT_EQ(alive, PK_LOGICAL_true);
    PK_ENTITY_delete(1, &kept);
}

// ---- The run's deadline --------------------------------------------------------------------------

// Past its deadline a run skips the steps that only refine what it found: it still ends with status 0
// and the holes it found, and says what it skipped in the JSON ("complete": false, "stopped") and in the
// table; a run within its deadline is complete.
TEST(RecognizeCommand, ARunPastItsDeadlineKeepsWhatItFoundAndSaysWhatItSkipped) {
    ASSERT_TRUE(kivu::pk::EnsureSession().ok());
    const std::string file = goldentest::BundledPartPath();
    if (!fs::exists(file)) GTEST_SKIP() << "no bundled part " << file;
    auto holes = [](const Outcome& o) {
        int n = 0;
        for (const auto& part : o.parts)
            for (const auto& f : part.features) n += f.cls.find("Hole") != std::string::npos ? 1 : 0;
        return n;
    };
    Request request;
    request.file = file;
    const Outcome whole = kivu::recognize::Recognize(request);
    ASSERT_EQ(whole.status, 0) << whole.message;
    EXPECT_TRUE(whole.stopped.empty());
    EXPECT_NE(kivu::recognize::ToJson("part", whole).find("\"complete\": true, \"parts\""), std::string::npos);

    kivu::pk::SetRunDeadlineSeconds(1e-9);
    const Outcome cut = kivu::recognize::Recognize(request);
    kivu::pk::SetRunDeadlineSeconds(0);
    ASSERT_EQ(cut.status, 0) << cut.message;
    EXPECT_GT(holes(cut), 0);
    EXPECT_EQ(holes(cut), holes(whole));
    bool suppression = false;
    for (const auto& s : cut.stopped) {
        suppression = suppression || s.step == "hole suppression";
        EXPECT_NE(s.reason.find("deadline"), std::string::npos) << s.reason;
    }
    EXPECT_TRUE(suppression);
    goldentest::Json doc;
    std::string error;
    ASSERT_TRUE(goldentest::ParseJson(kivu::recognize::ToJson("part", cut), doc, error)) << error;
    ASSERT_NE(doc.Find("complete"), nullptr);
    EXPECT_NE(kivu::recognize::ToJson("part", cut).find("\"complete\": false"), std::string::npos);
    ASSERT_NE(doc.Find("stopped"), nullptr);
    EXPECT_EQ(doc.Find("stopped")->items.size(), cut.stopped.size());
    EXPECT_NE(kivu::recognize::ToTable("part", cut).find("part: incomplete: body "), std::string::npos);
}

// ---- Family switches -----------------------------------------------------------------------------

fs::path SampleStep(const char* name) { return fs::path(KIVU_DATA_DIR) / "step" / name; }

TEST(RecognizeFamilies, OnlyTheNamedFamiliesAreRecognized) {
    const fs::path file = SampleStep("hcadnet-case6.stp");
    if (!fs::exists(file)) GTEST_SKIP() << "no sample " << file;
    // Blend features (type 9) by kind: 1 fillet, 2 chamfer.
    auto blendKinds = [&](bool given, std::vector<std::string> families) {
        Request request;
        request.file = file.string();
        request.familiesGiven = given;
        request.families = std::move(families);
        const Outcome outcome = kivu::recognize::Recognize(request);
        EXPECT_EQ(outcome.status, 0) << outcome.message;
        std::map<double, int> kinds;
        for (const PartRecord& p : outcome.parts)
            for (const FeatureRecord& f : p.features)
                if (f.type == 9)
                    for (const auto& [key, value] : f.parameters)
                        if (key == "Kind") ++kinds[value];
        return kinds;
    };
    const std::map<double, int> chamfers = blendKinds(true, {"chamfers"});
    const std::map<double, int> fillets = blendKinds(true, {"fillets"});
    const std::map<double, int> both = blendKinds(true, {"fillets", "chamfers"});
    ASSERT_FALSE(chamfers.empty());
    EXPECT_EQ(chamfers.count(1.0), 0u);
    EXPECT_EQ(fillets.count(2.0), 0u);
    EXPECT_EQ(both.count(2.0) ? both.at(2.0) : 0, chamfers.at(2.0));
    // The options' defaults leave chamfers and fillets off; holes alone find no blends either.
    EXPECT_TRUE(blendKinds(false, {}).empty());
    EXPECT_TRUE(blendKinds(true, {"holes"}).empty());
}

TEST(RecognizeFamilies, ListsAreParsedStrictly) {
    const struct {
        const char* list;
        bool ok;
        const char* bad;
    } cases[] = {{"holes", true, ""},
                 {"holes,pockets,fillets", true, ""},
                 {"holes,turning", true, ""},
                 {"turning", true, ""},
                 {"holes,slotz", false, "slotz"},
                 {"", false, ""},
                 {"holes,", false, ""},
                 {"Holes", false, "Holes"},
                 {"holes pockets", false, "holes pockets"}};
    for (const auto& c : cases) {
        std::vector<std::string> families;
        std::string bad = "unset";
        EXPECT_EQ(kivu::recognize::ParseFamilies(c.list, families, bad), c.ok) << c.list;
        if (!c.ok) {
            EXPECT_EQ(bad, c.bad) << c.list;
        }
    }
}

// ---- The command line ----------------------------------------------------------------------------

using toolstest::Captured;
using toolstest::RunCommandLine;

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

TEST(RecognizeCommand, BadUsageAndBadFilesFailWithOneLine) {
    const std::string nut = std::string(KIVU_DATA_DIR) + "/xt/nut.x_t";
    if (!fs::exists(nut)) GTEST_SKIP() << "no sample " << nut;
    const fs::path dir = fs::temp_directory_path() / ("kivu_recognize_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    // A damaged part file: the first half of a good one.
    const std::string text = ReadText(nut);
    const std::string damaged = (dir / "damaged.x_t").string();
    std::ofstream(damaged, std::ios::binary) << text.substr(0, text.size() / 2);
    const std::string notPart = (dir / "notes.txt").string();
    std::ofstream(notPart) << "not a part\n";

    const struct {
        std::vector<std::string> args;
        int status;
        const char* errHas;
    } cases[] = {
        {{}, 2, "usage"},
        {{"--json"}, 2, "usage"},
        {{"--families"}, 2, "usage"},
        {{"--families", "holes,bogus", nut}, 2, "\"bogus\""},
        {{"--families", "holes", "--families", "pockets", nut}, 2, "usage"},
        {{"--loud", nut}, 2, "usage"},
        {{nut, nut}, 2, "usage"},
        {{(dir / "missing.x_t").string()}, 1, "missing.x_t"},
        {{damaged}, 1, "damaged.x_t"},
        {{"--json", notPart}, 1, "notes.txt"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const Captured r = RunCommandLine(c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_NE(r.err.find(c.errHas), std::string::npos) << r.err;
        // One line for a bad file; a usage error may name the bad family on a line of its own.
        if (c.status == 1) {
            EXPECT_EQ(Lines(r.err), 1) << r.err;
        }
    }
    fs::remove_all(dir);
}

// Results that cannot be written fail the command, with a line saying so, as a bad file does.
TEST(RecognizeCommand, ResultsThatCannotBeWrittenFail) {
    const std::string step = SampleStep("hcadnet-case6.stp").string();
    if (!fs::exists(step)) GTEST_SKIP() << "no sample " << step;
    std::FILE* full = std::fopen("/dev/full", "w");
    if (!full) GTEST_SKIP() << "no /dev/full";
    for (const bool json : {true, false}) {
        SCOPED_TRACE(json ? "json" : "table");
        std::FILE* err = std::tmpfile();
        std::vector<std::string> args = {"--families", "chamfers,fillets", step};
        if (json) args.insert(args.begin(), "--json");
        EXPECT_EQ(kivu::recognize::RunCommand(args, full, err), 1);
        std::clearerr(full);
        const std::string text = toolstest::Drain(err);
        EXPECT_NE(text.find("hcadnet-case6.stp: the results could not be written"), std::string::npos) << text;
    }
    std::fclose(full);
}

TEST(RecognizeCommand, PrintsJsonOrATable) {
    const std::string step = SampleStep("hcadnet-case6.stp").string();
    if (!fs::exists(step)) GTEST_SKIP() << "no sample " << step;
    const Captured json = RunCommandLine({"--json", "--families", "chamfers,fillets", step});
    ASSERT_EQ(json.status, 0) << json.err;
    goldentest::Json doc;
    std::string error;
    ASSERT_TRUE(goldentest::ParseJson(json.out, doc, error)) << error;
    ASSERT_NE(doc.Find("file"), nullptr);
    EXPECT_EQ(doc.Find("file")->text, "hcadnet-case6.stp");
    const goldentest::Json& features = *doc.Find("parts")->items.at(0).Find("features");
    ASSERT_FALSE(features.items.empty());
    for (const char* key : {"id", "type", "class", "name", "faces", "direction", "parameters", "parent", "children",
                            "members"})
        EXPECT_NE(features.items[0].Find(key), nullptr) << key;

    const Captured table = RunCommandLine({"--families", "chamfers,fillets", step});
    ASSERT_EQ(table.status, 0) << table.err;
    EXPECT_EQ(table.out.rfind("hcadnet-case6.stp: body ", 0), 0u) << table.out;
    // A header line per body, a column line and one line per feature.
    EXPECT_EQ(Lines(table.out), 2 + static_cast<int>(features.items.size())) << table.out;
    EXPECT_NE(table.out.find("CMfgFilletFeature"), std::string::npos);
}

TEST(RecognizeCommand, MillingFeaturesCarryTheirPageTexts) {
    // A block with a prismatic through passage and a V groove along one side, both through the block.
    const fs::path step = fs::path(KIVU_DATA_DIR) / "mfcad" / "0-0-0-3-4-23.step";
    if (!fs::exists(step)) GTEST_SKIP() << "no sample " << step;
    const Captured json = RunCommandLine({"--json", "--families", "pockets,chamfers,fillets", step.string()});
    ASSERT_EQ(json.status, 0) << json.err;
    goldentest::Json doc;
    std::string error;
    ASSERT_TRUE(goldentest::ParseJson(json.out, doc, error)) << error;
    const goldentest::Json& features = *doc.Find("parts")->items.at(0).Find("features");

    struct Expected {
        const char* featureType;
        const char* endType;
        const char* shapeKind;
        std::vector<const char*> sizes;
    };
    const std::vector<Expected> expected = {
        {"POCKET", "THROUGH TYPE", "IRREGULAR", {"Bound Length", "Bound Width", "Min. Corner Radius"}},
        {"SLOT", "THROUGH TYPE", "IRREGULAR", {"Bound Length", "Bound Width", "Min. Corner Radius"}},
    };
    std::map<std::string, double> depthOf;
    int blends = 0;
    for (const goldentest::Json& f : features.items) {
        const std::string cls = f.Find("class")->text;
        const goldentest::Json* milling = f.Find("milling");
        const bool isMilling = cls == "CMfgPocketFeature" || cls == "CMfgSlotFeature";
        if (!isMilling) {
            ++blends;
            EXPECT_TRUE(!milling || milling->kind == goldentest::Json::Null) << cls;
            continue;
        }
        ASSERT_NE(milling, nullptr) << cls;
        const std::string type = milling->Find("feature_type")->text;
        const auto e = std::find_if(expected.begin(), expected.end(),
                                    [&](const Expected& x) { return type == x.featureType; });
        ASSERT_NE(e, expected.end()) << type;
        EXPECT_EQ(milling->Find("volume_type")->text, "DEPRESSION TYPE") << type;
        EXPECT_EQ(milling->Find("end_type")->text, e->endType) << type;
        const double depth = milling->Find("depth")->number;
        EXPECT_TRUE(std::isfinite(depth) && depth > 0) << type << " " << depth;
        depthOf[type] = depth;
        const goldentest::Json* shape = milling->Find("shape");
        ASSERT_NE(shape, nullptr) << type;
        EXPECT_EQ(shape->Find("kind")->text, e->shapeKind) << type;
        for (const char* size : e->sizes) {
            const goldentest::Json* value = shape->Find(size);
            ASSERT_NE(value, nullptr) << type << " " << size;
            EXPECT_GE(value->number, 0) << type << " " << size;
        }
        // A slot names its kind; a pocket has none.
        EXPECT_EQ(milling->Find("slot_type")->kind == goldentest::Json::String, type == "SLOT") << type;
    }
    ASSERT_EQ(depthOf.size(), expected.size()) << json.out;
    // The passage and the groove both run through the whole block, along the same axis.
    EXPECT_NEAR(depthOf["POCKET"], depthOf["SLOT"], 1e-9);
    EXPECT_GT(blends, 0) << "the edge blends outside the pocket stay blend features";
}

}  // namespace
