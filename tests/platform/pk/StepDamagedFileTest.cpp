// Damaged STEP files: each is refused with one line that names the file and says why, before OCCT's
// transfer can crash or run away on it, and the session is left as it was. Faults inside OCCT come
// back as failures; a body whose straight edge has shrunk to a point converts to OCCT (mass
// properties) with a clean failure instead of an endless projection. The STEP fuzzer's step runs here
// on the samples and on damaged copies of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "BridgeTestSupport.h"
#include "StepFuzzStep.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part.h"
#include "pk/bridge/Bridge.h"
#include "pk/bridge/ShapeReport.h"
#include "pk/xt/FaultGuard.h"
#include "pk/xt/StepImport.h"

namespace kivu::pk {
namespace {

using bridgetest::Session;
using store::Tag;

std::string Sample(const std::string& folder, const std::string& name) {
  return std::string(KIVU_DATA_DIR) + "/" + folder + "/" + name;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string WriteScratch(const std::string& name, const std::string& text) {
  const std::string path = bridgetest::Scratch(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// The sample with its first match of `pattern` replaced (the test fails when there is none).
std::string Edited(const std::string& name, const std::string& pattern, const std::string& replacement) {
  const std::string text = ReadText(Sample("step", name));
  std::smatch m;
  const std::regex re(pattern);
  EXPECT_TRUE(std::regex_search(text, m, re)) << pattern << " not in " << name;
  return text.substr(0, m.position(0)) + std::regex_replace(m.str(0), re, replacement) +
         text.substr(m.position(0) + m.length(0));
}

std::string Nested(int depth) {
  const std::string text = ReadText(Sample("step", "hcadnet-case1.stp"));
  return text.substr(0, text.find("DATA;")) + "DATA;\n#1=CARTESIAN_POINT(''," + std::string(depth, '(') + "0." +
         std::string(depth, ')') + ");\nENDSEC;\nEND-ISO-10303-21;\n";
}

struct Damaged {
  const char* name;
  std::function<std::string()> text;
  PK_ERROR_code_t code;
  const char* says;  // a piece of the message
};

void PrintTo(const Damaged& c, std::ostream* os) { *os << c.name; }

class StepDamagedFiles : public ::testing::TestWithParam<Damaged> {};

TEST_P(StepDamagedFiles, AreRefusedInOneLineAndLeaveTheSessionAsItWas) {
  store::Session& s = Session();
  const Damaged& c = GetParam();
  const std::string path = WriteScratch(std::string(c.name) + ".stp", c.text());
  const size_t parts_before = s.FindPartition(s.current_partition())->state.parts.size();
  const Tag next = s.PeekNextTag();
  std::vector<PK_PART_t> parts = {12345};
  std::string message;
  EXPECT_EQ(xt::ReceiveStep(path, parts, message), c.code) << message;
  EXPECT_NE(message.find(path), std::string::npos) << message;
  EXPECT_NE(message.find(c.says), std::string::npos) << message;
  EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  EXPECT_EQ(parts, std::vector<PK_PART_t>{12345});
  EXPECT_EQ(s.FindPartition(s.current_partition())->state.parts.size(), parts_before);
  EXPECT_EQ(s.PeekNextTag(), next);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StepDamagedFiles,
    ::testing::Values(
        // Load-check faults: OCCT reads these files and its transfer crashed on them.
        Damaged{"missing_parameter",
                [] { return Edited("hcadnet-case1.stp", R"(EDGE_CURVE\('',(#\d+),(#\d+),(#\d+),)", "EDGE_CURVE('',$1,$3,"); },
                PK_ERROR_bad_file_format, "Count of Parameters is not 5 for edge_curve"},
        Damaged{"dangling_reference",
                [] { return Edited("hcadnet-case1.stp", R"(EDGE_LOOP\('',\(#\d+)", "EDGE_LOOP('',(#987654"); },
                PK_ERROR_bad_file_format, "Unresolved Reference"},
        Damaged{"wrong_entity_type",
                [] {
                  // A vertex on a direction instead of a point.
                  std::smatch m;
                  const std::string text = ReadText(Sample("step", "hcadnet-case1.stp"));
                  std::regex_search(text, m, std::regex(R"((#\d+)=DIRECTION\()"));
                  return Edited("hcadnet-case1.stp", R"((VERTEX_POINT\('',)#\d+)", "$01" + m.str(1));
                },
                PK_ERROR_bad_file_format, "(vertex_geometry) : Entity has illegal type"},
        // An oriented edge on itself sends OCCT's checks of the read down a recursion without end: it
        // is refused before OCCT's reader sees it.
        Damaged{"oriented_edge_on_itself",
                [] {
                  return Edited("hcadnet-case1.stp", R"((#\d+)=ORIENTED_EDGE\('',\*,\*,#\d+,)",
                                "$01=ORIENTED_EDGE('',*,*,$01,");
                },
                PK_ERROR_bad_geometry, " refers to itself"},
        Damaged{"syntax_error",
                [] { return Edited("hcadnet-case1.stp", R"(=ADVANCED_FACE\()", "=ADVANCED_FACE ?("); },
                PK_ERROR_bad_file_format, "Incorrect syntax: unexpected QUID, expecting '('"},
        // A list nested past what OCCT's recursive reader survives on a thread's stack.
        Damaged{"deep_nesting", [] { return Nested(70000); }, PK_ERROR_file_too_large, "nests lists more than 256 deep"},
        Damaged{"just_past_the_limit", [] { return Nested(257); }, PK_ERROR_file_too_large, "(line 25)"},
        // Comments (closed by the first "*/" after their opening "/*") and strings hold parentheses
        // and quotes that do not count; their lines do.
        Damaged{"past_the_limit_after_comments_and_strings",
                [] {
                  std::string text = Nested(257);
                  text.insert(text.find("DATA;"), "/*/ " + std::string(300, '(') + "\n*\n**/\n/**/ /* ' ( */\n");
                  const std::string point = "#1=CARTESIAN_POINT(''";
                  return text.replace(text.find(point), point.size(), "#1=CARTESIAN_POINT('((( '' ((( /*'");
                },
                PK_ERROR_file_too_large, "(line 29)"},
        // An id defined twice: OCCT's reader then resolves its references in a second pass that, on a
        // damaged file, reads what it never wrote and can loop without end. The file is refused
        // before the read, also when it is damaged otherwise further on.
        Damaged{"instance_defined_twice",
                [] { return Edited("hcadnet-case1.stp", R"(#13=PRODUCT_DEFINITION_SHAPE)", "#12=PRODUCT_DEFINITION_SHAPE"); },
                PK_ERROR_bad_file_format, "is damaged: instance #12 is defined twice (line 29)"},
        Damaged{"instance_defined_twice_before_a_syntax_error",
                [] {
                  std::string text = Edited("hcadnet-case1.stp", R"(=ADVANCED_FACE\()", "=ADVANCED_FACE ?(");
                  return text.replace(text.find("#13=PRODUCT"), 4, "#12=");
                },
                PK_ERROR_bad_file_format, "instance #12 is defined twice (line 29)"},
        // A definition inside a list is one to OCCT's reader, and a string ends only at a quote that
        // ',' or ')' follows: the second definition here lies past a lone quote, in a list.
        Damaged{"instance_defined_twice_in_a_list_past_a_lone_quote",
                [] {
                  return Edited("hcadnet-case1.stp", R"(#13=PRODUCT_DEFINITION_SHAPE\('','',#14\);)",
                                "#13=PRODUCT_DEFINITION_SHAPE('it's','',(#12=A()),#14);");
                },
                PK_ERROR_bad_file_format, "instance #12 is defined twice (line 29)"},
        // #0 is an id like the others: defined twice ahead of another id defined twice, it is the one
        // refused (the file went to OCCT's reader, whose second pass then looped on the other).
        Damaged{"instance_zero_defined_twice_ahead_of_another",
                [] {
                  std::string text = Edited("hcadnet-case1.stp", R"(=ADVANCED_FACE\()", "=ADVANCED_FACE ?(");
                  text.insert(text.find("DATA;\n") + 6, "#0=A();\n#0=B();\n");
                  return text.replace(text.find("#13=PRODUCT"), 4, "#12=");
                },
                PK_ERROR_bad_file_format, "instance #0 is defined twice (line 26)"},
        // OCCT's reader cuts ids to 32 bits: #4294967308 is #12 there.
        Damaged{"instance_defined_twice_as_its_32_bits",
                [] {
                  return Edited("hcadnet-case1.stp", R"(#13=PRODUCT_DEFINITION_SHAPE)",
                                "#4294967308=PRODUCT_DEFINITION_SHAPE");
                },
                PK_ERROR_bad_file_format, "instance #4294967308 is defined twice (as #12, line 29)"},
        // Scopes (&SCOPE) do not let ids repeat: a stray one in a damaged file reads as a scope.
        Damaged{"instance_defined_twice_past_a_stray_scope",
                [] {
                  std::string text = Edited("hcadnet-case1.stp", R"(#13=PRODUCT_DEFINITION_SHAPE)", "#12=PRODUCT_DEFINITION_SHAPE");
                  return text.insert(text.find("DATA;\n") + 6, "&SCOPE\n");
                },
                PK_ERROR_bad_file_format, "instance #12 is defined twice (line 30)"},
        Damaged{"truncated_in_a_record",
                [] {
                  const std::string text = ReadText(Sample("step", "hcadnet-case1.stp"));
                  return text.substr(0, text.find("ADVANCED_FACE", text.size() / 2) + 20);
                },
                PK_ERROR_bad_file_format, "is not a STEP file that can be read"},
        Damaged{"empty", [] { return std::string(); }, PK_ERROR_bad_file_format, "is empty"},
        Damaged{"binary",
                [] {
                  std::mt19937 rng(7);
                  std::string bytes(20000, '\0');
                  for (char& b : bytes) b = static_cast<char>(rng() & 0xff);
                  return bytes;
                },
                PK_ERROR_bad_file_format, "it holds binary data"},
        // Numbers that read but are absurd: OCCT's healing ran for minutes or crashed on them.
        Damaged{"far_point",
                [] { return Edited("hcadnet-case1.stp", R"(CARTESIAN_POINT\('',\([-0-9.E]+,)", "CARTESIAN_POINT('',(2147483647.,"); },
                PK_ERROR_bad_geometry, "far outside the size box"},
        Damaged{"infinite_length",
                [] { return Edited("hcadnet-case1.stp", R"((VECTOR\('',#\d+,)[-0-9.E]+)", "$011.E400"); },
                PK_ERROR_bad_geometry, "has a length of inf"},
        Damaged{"huge_radius",
                [] { return Edited("hcadnet-case1.stp", R"((CYLINDRICAL_SURFACE\('',#\d+,)[-0-9.E]+)", "$011.E300"); },
                PK_ERROR_bad_geometry, "far outside the size box"},
        // Every other length the size check reads, each in its own place in its entity.
        Damaged{"huge_circle",
                [] { return Edited("hcadnet-case1.stp", R"((=CIRCLE\('',#\d+,)[-0-9.E]+)", "$011.E300"); },
                PK_ERROR_bad_geometry, "has a length of 1e+300"},
        Damaged{"huge_ellipse_minor_axis",
                [] { return Edited("hcadnet-case1.stp", R"((=ELLIPSE\('',#\d+,[-0-9.E]+,)[-0-9.E]+)", "$01-1.E300"); },
                PK_ERROR_bad_geometry, "has a length of -1e+300"},
        Damaged{"huge_cone",
                [] { return Edited("hcadnet-case1.stp", R"((=CONICAL_SURFACE\('',#\d+,)[-0-9.E]+)", "$011.E300"); },
                PK_ERROR_bad_geometry, "has a length of 1e+300"},
        Damaged{"huge_sphere",
                [] {
                  return Edited("hcadnet-case1.stp", R"(=CYLINDRICAL_SURFACE\('',(#\d+),[-0-9.E]+\))",
                                "=SPHERICAL_SURFACE('',$1,1.E300)");
                },
                PK_ERROR_bad_geometry, "has a length of 1e+300"},
        Damaged{"huge_torus_minor_radius",
                [] { return Edited("hcadnet-case2.stp", R"((=TOROIDAL_SURFACE\('',#\d+,[-0-9.E]+,)[-0-9.E]+)", "$011.E300"); },
                PK_ERROR_bad_geometry, "has a length of 1e+300"},
        // A degenerate torus is a torus: its radii are read too.
        Damaged{"huge_degenerate_torus",
                [] {
                  return Edited("hcadnet-case2.stp", R"(=TOROIDAL_SURFACE\('',(#\d+),[-0-9.E]+,([-0-9.E]+)\))",
                                "=DEGENERATE_TOROIDAL_SURFACE('',$1,1.E300,$2,.T.)");
                },
                PK_ERROR_bad_geometry, "has a length of 1e+300"}),
    [](const ::testing::TestParamInfo<Damaged>& i) { return std::string(i.param.name); });

// What the refusals above hold back is only damage: the samples of both folders, which carry load-check
// faults of their own in tolerances, presentation, units and product data, still read.
TEST(StepDamagedFiles, SoundSamplesStillRead) {
  store::Session& s = Session();
  int files = 0;
  for (const char* folder : {"step", "step-real"})
    for (const auto& e : std::filesystem::directory_iterator(std::string(KIVU_DATA_DIR) + "/" + folder)) {
      std::string ext = e.path().extension().string();
      for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (ext != ".stp" && ext != ".step") continue;
      ++files;
      std::vector<PK_PART_t> parts;
      std::string message;
      EXPECT_EQ(xt::ReceiveStep(e.path().string(), parts, message), PK_ERROR_no_errors) << e.path() << ": " << message;
      EXPECT_FALSE(parts.empty()) << e.path();
      for (PK_PART_t p : parts) store::DeletePart(s, p);
    }
  EXPECT_GE(files, 21);
}

// Definitions written inside strings and comments define nothing: a sound part whose header comment
// and face names hold "#12=" and "#13 =" reads as before.
TEST(StepDamagedFiles, DefinitionsAreCountedOutsideStringsAndComments) {
  store::Session& s = Session();
  std::string text = ReadText(Sample("step", "hcadnet-case1.stp"));
  text.insert(text.find("FILE_NAME"), "/* #12=PRODUCT('a'); #13 =X */\n");
  text = std::regex_replace(text, std::regex("ADVANCED_FACE\\('"), "ADVANCED_FACE('#12=A() #13 = ''b'' ");
  std::vector<PK_PART_t> parts;
  std::string message;
  ASSERT_EQ(xt::ReceiveStep(WriteScratch("definitions.stp", text), parts, message), PK_ERROR_no_errors) << message;
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(s.Get<store::Body>(parts[0])->faces.size(), 67u);
  for (PK_PART_t p : parts) store::DeletePart(s, p);
}

// Parentheses inside strings and comments are no nesting: a sound part with a thousand of each in
// its header and its face names reads as before.
TEST(StepDamagedFiles, NestingIsCountedOutsideStringsAndComments) {
  store::Session& s = Session();
  std::string text = ReadText(Sample("step", "hcadnet-case1.stp"));
  const std::string many(1000, '(');
  text.insert(text.find("FILE_NAME"), "/* " + many + " */\n");
  text = std::regex_replace(text, std::regex("ADVANCED_FACE\\('"), "ADVANCED_FACE('" + many + "''");
  std::vector<PK_PART_t> parts;
  std::string message;
  ASSERT_EQ(xt::ReceiveStep(WriteScratch("parentheses.stp", text), parts, message), PK_ERROR_no_errors) << message;
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(s.Get<store::Body>(parts[0])->faces.size(), 67u);
  store::DeletePart(s, parts[0]);
}

// ---- Faults inside OCCT -----------------------------------------------------------------------------

// A store to an address no process maps (the first page), as a damaged pointer inside OCCT makes.
void WriteToTheFirstPage() {
  volatile uintptr_t address = 16;
  *reinterpret_cast<volatile int*>(address) = 1;
}

struct Fault {
  const char* name;
  void (*raise_it)();
  const char* says;
};

void PrintTo(const Fault& c, std::ostream* os) { *os << c.name; }

class StepFaultGuard : public ::testing::TestWithParam<Fault> {};

// Each fault comes back as a failure naming it, and the reader works afterwards on this thread.
TEST_P(StepFaultGuard, TurnsTheFaultIntoAFailure) {
  store::Session& s = Session();
  std::string fault;
  bool after = false;
  EXPECT_FALSE(xt::RunWithFaultGuard(
      [&] {
        GetParam().raise_it();
        after = true;
      },
      fault));
  EXPECT_FALSE(after);
  EXPECT_NE(fault.find(GetParam().says), std::string::npos) << fault;
  EXPECT_EQ(fault.find('\n'), std::string::npos) << fault;
  // The guard runs code to its end and lets exceptions through.
  int ran = 0;
  EXPECT_TRUE(xt::RunWithFaultGuard([&] { ++ran; }, fault));
  EXPECT_EQ(ran, 1);
  EXPECT_THROW(xt::RunWithFaultGuard([] { throw std::runtime_error("thrown"); }, fault), std::runtime_error);
  std::vector<PK_PART_t> parts;
  std::string message;
  EXPECT_EQ(xt::ReceiveStep(Sample("step", "hcadnet-case3.stp"), parts, message), PK_ERROR_no_errors) << message;
  for (PK_PART_t p : parts) store::DeletePart(s, p);
}

INSTANTIATE_TEST_SUITE_P(Signals, StepFaultGuard,
                         ::testing::Values(Fault{"segmentation", WriteToTheFirstPage, "SIGSEGV"},
                                           Fault{"arithmetic", [] { std::raise(SIGFPE); }, "SIGFPE"},
                                           Fault{"bus", [] { std::raise(SIGBUS); }, "SIGBUS"},
                                           Fault{"instruction", [] { std::raise(SIGILL); }, "SIGILL"}),
                         [](const ::testing::TestParamInfo<Fault>& i) { return std::string(i.param.name); });

volatile int g_never = -1;

// A recursion that runs the stack out, as OCCT's walk along a reference chain that closes on itself.
int Deeper(int n) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(n);
  if (n == g_never) return 0;
  return Deeper(n + 1) + frame[0];
}

// A stack run out is caught too, on a thread of its own as on the main one, and each thread's guard
// catches its own fault.
TEST(StepFaultGuardStack, CatchesAStackRunOutOnEveryThread) {
  std::string fault;
  EXPECT_FALSE(xt::RunWithFaultGuard([] { Deeper(0); }, fault));
  EXPECT_NE(fault.find("SIGSEGV"), std::string::npos) << fault;
  std::string on_thread;
  bool caught = false;
  std::thread other([&] {
    caught = !xt::RunWithFaultGuard([] { Deeper(0); }, on_thread) &&
             !xt::RunWithFaultGuard(WriteToTheFirstPage, on_thread);
  });
  other.join();
  EXPECT_TRUE(caught);
  EXPECT_NE(on_thread.find("SIGSEGV"), std::string::npos) << on_thread;
}

// Outside a guarded call a fault still ends the process, as it did before any STEP file was read.
TEST(StepFaultGuardDeathTest, FaultsOutsideTheGuardStillEndTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string fault;
  ASSERT_TRUE(xt::RunWithFaultGuard([] {}, fault));  // the handlers are in place
  EXPECT_DEATH(WriteToTheFirstPage(), "");
}

// ---- An edge shrunk to a point ----------------------------------------------------------------------

// A straight edge of a conical face whose two ends are one vertex (a damaged file gives such edges)
// has an empty parameter range: OCCT's projection of it onto the cone never ended. The conversion to
// OCCT now fails on that face, and mass properties with it, at once.
TEST(StepDamagedFiles, AStraightEdgeShrunkToAPointFailsTheConversionCleanly) {
  store::Session& s = Session();
  std::vector<PK_PART_t> parts;
  std::string message;
  ASSERT_EQ(xt::ReceiveStep(Sample("step", "hcadnet-case1.stp"), parts, message), PK_ERROR_no_errors) << message;
  ASSERT_EQ(parts.size(), 1u);
  const Tag body = parts[0];
  Tag shrunk = 0;
  for (Tag e : s.Get<store::Body>(body)->edges) {
    const store::Edge* edge = s.Get<store::Edge>(e);
    if (!edge->curve || store::ClassOf(*s.Find(edge->curve)) != PK_CLASS_line) continue;
    for (Tag f : store::EdgeFins(s, e)) {
      const store::Face* face = s.Get<store::Face>(s.Get<store::Loop>(s.Get<store::Fin>(f)->loop)->face);
      if (store::ClassOf(*s.Find(face->surface)) == PK_CLASS_cone) shrunk = e;
    }
    if (shrunk) break;
  }
  ASSERT_NE(shrunk, 0);
  // Its end vertex merged into its start: the loops stay closed, the edge has one vertex.
  const Tag keep = s.Get<store::Edge>(shrunk)->start, gone = s.Get<store::Edge>(shrunk)->end;
  for (Tag e : s.Get<store::Body>(body)->edges) {
    if (s.Get<store::Edge>(e)->start == gone) s.Mut<store::Edge>(e)->start = keep;
    if (s.Get<store::Edge>(e)->end == gone) s.Mut<store::Edge>(e)->end = keep;
  }
  bridge::ShapeMap map;
  const bridge::Status st = bridge::BodyToShape(s, body, map);
  EXPECT_EQ(st.code, PK_ERROR_bad_geometry) << st.message;
  EXPECT_EQ(st.message, "an edge cannot be projected onto its face");
  PK_TOPOL_eval_mass_props_o_t o;
  PK_TOPOL_eval_mass_props_o_m(o);
  double amount = 0, mass = 0, periphery = 0, inertia[9];
  PK_VECTOR_t c{};
  EXPECT_NE(PK_TOPOL_eval_mass_props(1, &body, 0.99, &o, &amount, &mass, &c, inertia, &periphery), PK_ERROR_no_errors);
  store::DeletePart(s, body);
}

// ---- The fuzzer's step ------------------------------------------------------------------------------

// The STEP fuzzer's step, run as a plain function: every sample of both folders as it is and three
// damaged copies of each (changed bytes, a cut, a changed entity name) read soundly or are refused
// in one line with the session left as it was.
TEST(StepFuzz, TheFuzzStepReadsEverySampleAndDamagedCopies) {
  Session();
  std::vector<std::string> files;
  for (const char* folder : {"step", "step-real"})
    for (const auto& e : std::filesystem::directory_iterator(std::string(KIVU_DATA_DIR) + "/" + folder)) {
      std::string ext = e.path().extension().string();
      for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (ext == ".stp" || ext == ".step") files.push_back(e.path().string());
    }
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 21u);
  const std::string scratch = bridgetest::Scratch("fuzz_input.stp");
  std::mt19937 rng(20261218u);
  auto below = [&](size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng) : 0; };
  const std::regex keyword(R"(=\s*([A-Z][A-Z0-9_]+)\s*\()");
  for (const std::string& file : files) {
    const std::string bytes = ReadText(file);
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), keyword); it != std::sregex_iterator(); ++it)
      names.push_back((*it)[1].str());
    for (int copy = 0; copy < 4; ++copy) {
      std::string input = bytes;
      if (copy == 1) {
        for (size_t k = 0, n = 1 + below(4); k < n; ++k) input[below(input.size())] = static_cast<char>(below(256));
      } else if (copy == 2) {
        input.resize(below(input.size()));
      } else if (copy == 3 && !names.empty()) {
        const std::string& from = names[below(names.size())];
        const size_t at = input.find("=" + from + "(");
        if (at != std::string::npos) input.replace(at + 1, from.size(), names[below(names.size())]);
      }
      const std::string problem =
          fuzz::StepReadCheck(reinterpret_cast<const uint8_t*>(input.data()), input.size(), scratch);
      EXPECT_EQ(problem, "") << file << " copy " << copy;
    }
  }
}

}  // namespace
}  // namespace kivu::pk
