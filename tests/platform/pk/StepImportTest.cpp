// STEP import: parts with holes, countersinks and rounds (cylinders, cones, tori) go into the store in
// the format's parameterisation and come back to OCCT as the same solids; face names become name
// attributes; sheets and assemblies give the right bodies; bad files give clear errors and leave the
// session as it was; converted bodies survive a part file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "BridgeFixtures.h"
#include "BridgeTestSupport.h"
#include "StoreFixtures.h"
#include "pk/api/pk_part.h"
#include "pk/bridge/NameAttDef.h"
#include "pk/bridge/ShapeReport.h"
#include "pk/xt/StepImport.h"

namespace kivu::pk {
namespace {

using bridgetest::Session;
using store::Tag;

std::string StepPart(const std::string& name) { return std::string(KIVU_DATA_DIR) + "/step/" + name; }
std::string MfcadPart(const std::string& name) { return std::string(KIVU_DATA_DIR) + "/mfcad/" + name; }

// Binary mode hands the bytes on as they are, line ends included, so sizes and offsets match the
// file. A file that does not open gives an empty string.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream is a temporary that dies at the end of its statement, so the text is flushed and the
// file closed before the path reaches a reader.
std::string WriteScratch(const std::string& name, const std::string& text) {
  const std::string path = bridgetest::Scratch(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A failed import is
// therefore recorded but the list is still returned, so callers check its size before they index
// it. The bodies stay in the session until the caller deletes them.
std::vector<PK_PART_t> Receive(const std::string& path, const xt::StepReceiveOptions& o = {}) {
  std::vector<PK_PART_t> parts;
  std::string message;
  EXPECT_EQ(xt::ReceiveStep(path, parts, message, o), PK_ERROR_no_errors) << message;
  return parts;
}

// ---- Curved parts ---------------------------------------------------------------------------------

class StepCurvedParts : public ::testing::TestWithParam<const char*> {};

// OCCT's own reading of the same file is the reference, so no expected numbers are kept per
// sample. Each converted body is turned back into an OCCT shape and measured there.
TEST_P(StepCurvedParts, ConvertBothWays) {
  const std::string path = StepPart(GetParam());
  store::Session& s = Session();
  const bridge::ShapeReport ref = bridge::ReportStepFile(path);
  ASSERT_TRUE(ref.status.ok()) << ref.status.message;
  const std::vector<PK_PART_t> parts = Receive(path);
  ASSERT_EQ(static_cast<int>(parts.size()), ref.solids);
  int faces = 0;
  // Summed over the bodies, because the reference report gives one figure for the whole file.
  double volume = 0, area = 0;
  for (PK_PART_t p : parts) {
    EXPECT_EQ(bridgetest::BodyFaults(s, p), "");
    faces += static_cast<int>(s.Get<store::Body>(p)->faces.size());
    const bridge::ShapeReport back = bridge::ReportBodyShape(s, p);
    ASSERT_TRUE(back.status.ok()) << back.status.message;
    EXPECT_TRUE(back.valid) << back.fault;
    volume += back.volume;
    area += back.area;
  }
  EXPECT_EQ(faces, ref.faces);
  // The tolerance is relative: a volume of 0.001 may differ by 1e-9. A fixed bound would mean
  // something different for each part size.
  EXPECT_NEAR(volume, ref.volume, 1e-6 * std::fabs(ref.volume));
  EXPECT_NEAR(area, ref.area, 1e-6 * std::fabs(ref.area));
  std::string why;
  // Runs before the deletion below, since it needs the body to be live in the session. With no
  // parts the left side is true and parts[0] is not touched; otherwise the first part stands for
  // the file.
  const bool part_file = parts.empty() || bridgetest::ThroughPartFile(parts[0], &why);
  for (PK_PART_t p : parts) store::DeletePart(s, p);
  EXPECT_TRUE(part_file) << "the part did not go through a part file and back: " << why;
}

// The records made of every face and edge reproduce OCCT's points and normals at the corresponding
// parameters, find the parameters of OCCT's points, and make OCCT geometry of their own that agrees.
TEST_P(StepCurvedParts, RecordsReproduceOcctGeometry) {
  const bridge::ParameterisationReport r = bridge::CheckStepParameterisation(StepPart(GetParam()));
  ASSERT_TRUE(r.status.ok()) << r.status.message;
  // The error bounds below would mean nothing for a file in which no face was examined.
  EXPECT_GT(r.faces, 0);
  EXPECT_LT(r.point_error, 1e-9);
  EXPECT_LT(r.normal_error, 1e-9);
  EXPECT_LT(r.param_error, 1e-9);
  EXPECT_LT(r.rebuild_error, 1e-9);
  EXPECT_LT(r.curve_error, 1e-9);
}

// Each sample runs through both parameterised tests above, so these nine files give eighteen
// tests.
INSTANTIATE_TEST_SUITE_P(Samples, StepCurvedParts,
                         ::testing::Values("aagnet-partA.step", "aagnet-partB.step", "aagnet-partC.step",
                                           "hcadnet-case1.stp", "hcadnet-case2.stp", "hcadnet-case3.stp",
                                           "hcadnet-case4.stp", "hcadnet-case5.stp", "hcadnet-case6.stp"));

TEST(StepImport, SamplesCoverEveryAnalyticSurfaceOfMachinedParts) {
  std::set<PK_CLASS_t> classes;
  for (const char* f : {"hcadnet-case1.stp", "hcadnet-case2.stp"}) {
    const bridge::ParameterisationReport r = bridge::CheckStepParameterisation(StepPart(f));
    // The counts are dropped and the classes of both files are merged, so a class may come from
    // either file. The comparison below is for equality: an unexpected class fails as surely as a
    // missing one.
    for (const auto& [cls, n] : r.surface_classes) classes.insert(cls);
  }
  EXPECT_EQ(classes, (std::set<PK_CLASS_t>{PK_CLASS_plane, PK_CLASS_cyl, PK_CLASS_cone, PK_CLASS_torus}));
}

// ---- Face names -----------------------------------------------------------------------------------

std::multiset<std::string> FileFaceNames(const std::string& path) {
  // A multiset, because several faces may share a name and the number of times it occurs has to
  // match too.
  std::multiset<std::string> names;
  const std::string text = ReadText(path);
  // Captures the first parameter of each face, the name, and allows spaces or line breaks around
  // the parenthesis. A face written with '' matches with an empty capture, which the loop leaves
  // out. The regex iterators refer to both the text and the pattern, so these stay named locals
  // for the whole loop.
  const std::regex face(R"(ADVANCED_FACE\s*\(\s*'([^']*)')");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), face); it != std::sregex_iterator(); ++it)
    if (!(*it)[1].str().empty()) names.insert((*it)[1].str());
  return names;
}

std::multiset<std::string> BodyFaceNames(Tag body) {
  store::Session& s = Session();
  const Tag def = bridge::NameAttDef(s);
  std::multiset<std::string> names;
  for (Tag f : s.Get<store::Body>(body)->faces) {
    int count = 0;
    // A face may carry attributes of other definitions; comparing the definition's tag picks out
    // the names.
    for (Tag a : store::HeaderOf(*s.Find(f)).attribs)
      if (const store::Attrib* at = s.Get<store::Attrib>(a); at && at->attdef == def) {
        names.insert(at->fields.at(0).chars);
        ++count;
      }
    // Checked per face because the merged multiset could hide it: one face with two names and
    // another with none would still give the right total.
    EXPECT_LE(count, 1) << "face " << f << " has several names";
  }
  return names;
}

TEST(StepImport, FaceNamesBecomeNameAttributes) {
  store::Session& s = Session();
  for (const std::string& path :
       {StepPart("hcadnet-case1.stp"), MfcadPart("0-0-0-3-4-23.step"), StepPart("aagnet-partA.step")}) {
    SCOPED_TRACE(path);
    const std::vector<PK_PART_t> parts = Receive(path);
    ASSERT_EQ(parts.size(), 1u);
    // Every named face of the file, once; the aagnet parts name none of theirs.
    EXPECT_EQ(BodyFaceNames(parts[0]), FileFaceNames(path));
    store::DeletePart(s, parts[0]);
  }
  EXPECT_EQ(FileFaceNames(StepPart("aagnet-partA.step")).size(), 0u);
  // A fixed count shows that the comparison in the loop was not empty against empty, and that the
  // pattern finds the names in this file.
  EXPECT_EQ(FileFaceNames(StepPart("hcadnet-case1.stp")).size(), 67u);
  const store::AttDef* def = s.FindAttDef(bridge::NameAttDef(s));
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->name, "SDL/TYSA_NAME");
  // BodyFaceNames relies on this layout when it reads the name from field 0.
  EXPECT_EQ(def->field_types, std::vector<store::FieldType>{store::FieldType::String});
}

// ---- Units, sheets, assemblies ---------------------------------------------------------------------

TEST(StepImport, LengthsAreMetresUnlessTheFileUnitsAreKept) {
  store::Session& s = Session();
  const std::string path = StepPart("hcadnet-case2.stp");
  const std::vector<PK_PART_t> m = Receive(path);
  const std::vector<PK_PART_t> mm = Receive(path, {.metres = false});
  ASSERT_EQ(m.size(), 1u);
  ASSERT_EQ(mm.size(), 1u);
  const double vm = bridge::ReportBodyShape(s, m[0]).volume, vmm = bridge::ReportBodyShape(s, mm[0]).volume;
  // The file is in millimetres and one cubic metre is 1e9 cubic millimetres: a 20 mm cube is 8e-6
  // in metres and 8000 in file units.
  EXPECT_NEAR(vmm, vm * 1e9, 1e-6 * vmm);
  // The ratio above would also hold if both imports were wrong by the same factor; this ties the
  // kept units to OCCT's own figure.
  EXPECT_NEAR(vmm, bridge::ReportStepFile(path, false).volume, 1e-6 * vmm);
  store::DeletePart(s, m[0]);
  store::DeletePart(s, mm[0]);
}

TEST(StepImport, SheetsComeBackAsSheetBodies) {
  storetest::FreshSession();
  store::Session& s = Session();
  for (Tag sheet : {bridgetest::MakeTubeSheet(0.01, 0.02, false), bridgetest::MakeSaddleSheet()}) {
    SCOPED_TRACE(sheet);
    // The tag in the name gives each sheet a scratch file of its own.
    const std::string path = bridgetest::Scratch("sheet_" + std::to_string(sheet) + ".step");
    std::string message;
    ASSERT_EQ(xt::SendStep({sheet}, path, message), PK_ERROR_no_errors) << message;
    const std::vector<PK_PART_t> parts = Receive(path);
    ASSERT_EQ(parts.size(), 1u);
    const store::Body* b = s.Get<store::Body>(parts[0]);
    EXPECT_EQ(b->body_type, store::BodyType::Sheet);
    EXPECT_EQ(b->faces.size(), 1u);
    EXPECT_EQ(bridgetest::BodyFaults(s, parts[0]), "");
    const bridge::ShapeReport a = bridge::ReportBodyShape(s, sheet), r = bridge::ReportBodyShape(s, parts[0]);
    EXPECT_TRUE(r.valid) << r.fault;
    EXPECT_EQ(r.solids, 0);
    // Area is the measure here, since an open sheet encloses no volume to compare.
    EXPECT_NEAR(r.area, a.area, 1e-6 * a.area);
  }
}

TEST(StepImport, AnAssemblyGivesOneSolidBodyPerSolid) {
  store::Session& s = Session();
  std::vector<PK_PART_t> bodies = Receive(MfcadPart("0-0-0-3-4-23.step"));
  const std::vector<PK_PART_t> second = Receive(StepPart("hcadnet-case3.stp"));
  bodies.insert(bodies.end(), second.begin(), second.end());
  // Holds only if each of the two files gives exactly one body; the indices used further down
  // depend on it.
  ASSERT_EQ(bodies.size(), 2u);
  const std::string path = bridgetest::Scratch("assembly.step");
  std::string message;
  ASSERT_EQ(xt::SendStep(bodies, path, message, {.metres = true, .assembly = true}), PK_ERROR_no_errors) << message;
  // This entity places a component in an assembly. Without it the file would just list two solids,
  // and the import below would not exercise assemblies at all.
  ASSERT_NE(ReadText(path).find("NEXT_ASSEMBLY_USAGE_OCCURRENCE"), std::string::npos);
  const std::vector<PK_PART_t> parts = Receive(path);
  ASSERT_EQ(parts.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(s.Get<store::Body>(parts[i])->body_type, store::BodyType::Solid);
    EXPECT_EQ(bridgetest::BodyFaults(s, parts[i]), "");
    // Matching by index also fixes the order: the bodies must come back in the order in which they
    // were sent.
    const double want = bridge::ReportBodyShape(s, bodies[i]).volume;
    EXPECT_NEAR(bridge::ReportBodyShape(s, parts[i]).volume, want, 1e-6 * want);
  }
  for (PK_PART_t p : bodies) store::DeletePart(s, p);
  for (PK_PART_t p : parts) store::DeletePart(s, p);
}

// ---- Bad files ------------------------------------------------------------------------------------

struct BadFile {
  const char* name;
  // A function rather than a finished path, because the parameter values are built when the tests
  // are registered. The scratch file is written when the case runs.
  std::function<std::string()> make;  // the file's path
  PK_ERROR_code_t code;
};

// gtest finds this through the argument's namespace and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const BadFile& c, std::ostream* os) { *os << c.name; }

// Keeps a leading share of the bytes, rounded down: 0.5 of 1001 bytes is 500. The cut falls
// wherever it falls, inside a token or between two.
std::string Truncated(double fraction) {
  const std::string text = ReadText(MfcadPart("0-0-0-3-4-23.step"));
  return text.substr(0, static_cast<size_t>(text.size() * fraction));
}

class StepBadFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(StepBadFiles, GiveAClearErrorAndLeaveTheSessionAsItWas) {
  store::Session& s = Session();
  const BadFile& c = GetParam();
  const std::string path = c.make();
  const size_t parts_before = s.FindPartition(s.current_partition())->state.parts.size();
  const Tag next = s.PeekNextTag();
  // A marker value, so that clearing the list, adding to it or replacing it on failure would show
  // up.
  std::vector<PK_PART_t> parts = {12345};
  std::string message;
  EXPECT_EQ(xt::ReceiveStep(path, parts, message), c.code);
  EXPECT_FALSE(message.empty());
  EXPECT_EQ(parts, std::vector<PK_PART_t>{12345});
  EXPECT_EQ(s.FindPartition(s.current_partition())->state.parts.size(), parts_before);
  // Stricter than the part count: a failed import must not even use up a tag, so the next entity
  // gets the tag it would have had without the attempt.
  EXPECT_EQ(s.PeekNextTag(), next);
}

// The last argument turns each case's name into the test name, so a name must be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, StepBadFiles,
    ::testing::Values(
        BadFile{"missing", [] { return bridgetest::Scratch("no_such_file.step"); }, PK_ERROR_file_open_failed},
        BadFile{"empty", [] { return WriteScratch("empty.step", ""); }, PK_ERROR_bad_file_format},
        // A folder opens but does not read.
        BadFile{"folder",
                [] {
                  const std::string path = bridgetest::Scratch("folder.step");
                  // Does not complain when the folder is already there, so the test can be
                  // repeated in the same scratch area.
                  std::filesystem::create_directories(path);
                  return path;
                },
                PK_ERROR_bad_file_format},
        BadFile{"not_step", [] { return WriteScratch("text.step", "solid cube\nendsolid\n"); },
                PK_ERROR_bad_file_format},
        BadFile{"header_only", [] { return WriteScratch("header.step", Truncated(0.005)); },
                PK_ERROR_bad_file_format},
        BadFile{"truncated_half", [] { return WriteScratch("half.step", Truncated(0.5)); },
                PK_ERROR_bad_file_format},
        BadFile{"truncated_end", [] { return WriteScratch("end.step", Truncated(0.99)); },
                PK_ERROR_bad_file_format},
        BadFile{"no_solid",
                [] {
                  // Keeps the real header and swaps the data for a single point. The file is well
                  // formed, so the error must be about missing parts and not about the format.
                  const std::string text = ReadText(MfcadPart("0-0-0-3-4-23.step"));
                  return WriteScratch("point.step",
                                                  text.substr(0, text.find("DATA;")) +
                                                      "DATA;\n#1 = CARTESIAN_POINT('',(0.,0.,0.));\nENDSEC;\n"
                                                      "END-ISO-10303-21;\n");
                },
                PK_ERROR_no_parts}),
    [](const ::testing::TestParamInfo<BadFile>& i) { return std::string(i.param.name); });

TEST(StepImport, NeedsARunningSession) {
  store::TheSession().Stop();
  std::vector<PK_PART_t> parts;
  std::string message;
  // EXPECT and not ASSERT from here on: an early return would skip the restart below and leave
  // later tests without a session.
  EXPECT_EQ(xt::ReceiveStep(StepPart("hcadnet-case1.stp"), parts, message), PK_ERROR_not_started);
  EXPECT_TRUE(parts.empty());
  store::TheSession().Start();
}

}  // namespace
}  // namespace kivu::pk
