// Part files that no kernel could have written are refused at read, with one line naming the node and
// the reason: geometry outside the size box or below the resolution, B-splines of nonsense degree,
// knots or size, a face whose surface is missing, a schema this reader does not hold, a list longer
// than the file. Each case is a small file made here from a fixture part, edited and read whole;
// what the messages quote from the file is printable and short.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "PartFixtures.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "pk/xt/XtCodec.h"
#include "pk/xt/XtStore.h"

namespace kivu::pk::xtboundstest {
namespace {

namespace fs = std::filesystem;
using xt::XtGraph;
using xt::XtNode;

fs::path Folder() {
  const fs::path dir = fs::path(kivu::test::ProcessTempDir()) / "xt_bounds";
  fs::create_directories(dir);
  return dir;
}

// The graph of a fixture part as the writer writes it.
XtGraph GraphOf(PK_BODY_t body) {
  std::string text;
  EXPECT_TRUE(xt::TransmitBytes({body}, xt::XtEncoding::Text, {}, text).ok());
  XtGraph g;
  const xt::XtStatus st = xt::DecodeXt(text, g);
  EXPECT_TRUE(st.ok()) << st.message;
  return g;
}

std::string TextOf(const XtGraph& g) {
  std::string out;
  EXPECT_TRUE(xt::EncodeXt(g, xt::XtWriteOptions{}, out).ok());
  return out;
}

// The node data of a text file on one line: readers delete the record breaks, so the file reads the
// same, and an edit of its text can span a break.
std::string OneLine(std::string text) {
  const size_t data = text.find('\n', text.find("**END_OF_HEADER")) + 1;
  text.erase(std::remove(text.begin() + static_cast<std::ptrdiff_t>(data), text.end(), '\n'), text.end());
  return text + "\n";
}

void Replace(std::string& text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
}

XtNode& FirstOf(XtGraph& g, int type, const std::function<bool(const XtNode&)>& also = nullptr) {
  for (XtNode& n : g.nodes)
    if (n.type == type && (!also || also(n))) return n;
  ADD_FAILURE() << "no node of type " << type;
  return g.nodes.front();
}

// The node a pointer field names, editable.
XtNode& Target(XtGraph& g, const XtNode& n, const char* field) { return const_cast<XtNode&>(*g.Follow(n, field)); }

// Reads `text` as a file of its own through the whole-file service.
PartFileStatus ReadAsFile(const std::string& name, const std::string& text, std::vector<PK_PART_t>* parts = nullptr) {
  const fs::path file = Folder() / name;
  std::ofstream(file, std::ios::binary) << text;
  std::vector<PK_PART_t> got;
  PartFileStatus st = ReceivePartFile(file.string(), &got);
  if (parts) *parts = got;
  return st;
}

enum class Fixture { BlockWithHole, Cone, Sphere, Torus, BSplineSheet };

PK_BODY_t Make(Fixture f) {
  switch (f) {
    case Fixture::BlockWithHole: return fixtures::MakeBlockWithHole(0.02, 0.01, 0.005);
    case Fixture::Cone: return fixtures::MakeCone(0.01, 0.02);
    case Fixture::Sphere: return fixtures::MakeSphere({0.1, 0, 0}, 0.01);
    case Fixture::Torus: return fixtures::MakeTorus(0.02, 0.005);
    case Fixture::BSplineSheet: return fixtures::MakeBSplineSheet();
  }
  return 0;
}

bool SpaceCurve(const XtNode& n) { return n.Int("vertex_dim") == 3 && !n.Logical("rational"); }

struct Case {
  const char* what;
  Fixture fixture;
  std::function<void(XtGraph&)> edit;
  std::vector<const char*> says;  // every part is in the message
};

// Every edited file is refused with a message of one line that names the node and the reason; the
// unedited file of each fixture reads.
TEST(XtBounds, NonsenseGeometryIsRefusedAtRead) {
  fixtures::StartSession();
  const Case cases[] = {
      {"face whose surface names an absent node", Fixture::BlockWithHole,
       [](XtGraph& g) { FirstOf(g, 14).Set("surface", 99999); }, {"FACE node", "names node 99999 as its surface"}},
      {"circle of radius 0", Fixture::BlockWithHole, [](XtGraph& g) { FirstOf(g, 31).Set("radius", 0.0); },
       {"CIRCLE node", "has radius 0, outside 1e-08 to 10000 m"}},
      {"circle of negative radius", Fixture::BlockWithHole, [](XtGraph& g) { FirstOf(g, 31).Set("radius", -0.005); },
       {"CIRCLE node", "has radius -0.005"}},
      {"circle of radius 1e308", Fixture::BlockWithHole, [](XtGraph& g) { FirstOf(g, 31).Set("radius", 1e308); },
       {"CIRCLE node", "has radius 1e+308"}},
      {"cylinder of radius 0", Fixture::BlockWithHole, [](XtGraph& g) { FirstOf(g, 51).Set("radius", 0.0); },
       {"CYLINDER node", "has radius 0"}},
      {"sphere of negative radius", Fixture::Sphere, [](XtGraph& g) { FirstOf(g, 53).Set("radius", -1.0); },
       {"SPHERE node", "has radius -1"}},
      {"torus of minor radius 0", Fixture::Torus, [](XtGraph& g) { FirstOf(g, 54).Set("minor_radius", 0.0); },
       {"TORUS node", "has minor_radius 0"}},
      {"torus that is empty", Fixture::Torus, [](XtGraph& g) { FirstOf(g, 54).Set("major_radius", -0.01); },
       {"TORUS node", "has major_radius -0.01 for minor_radius 0.005"}},
      {"cone of no half angle", Fixture::Cone,
       [](XtGraph& g) {
         FirstOf(g, 52).Set("sin_half_angle", 0.0);
         FirstOf(g, 52).Set("cos_half_angle", 1.0);
       },
       {"CONE node", "half angle of sine 0"}},
      {"vertex point outside the size box", Fixture::BlockWithHole, [](XtGraph& g) { FirstOf(g, 29).Set("pvec", 600.0); },
       {"POINT node", "at (600, ", "outside the size box of +-500 m"}},
      {"plane far outside the box", Fixture::BlockWithHole, [](XtGraph& g) { FirstOf(g, 50).Set("pvec", -1e6, 2); },
       {"PLANE node", "outside the reach of the size box"}},
      {"normal of length 0", Fixture::BlockWithHole,
       [](XtGraph& g) { FirstOf(g, 31).SetVector("normal", {0.0, 0.0, 0.0}); },
       {"CIRCLE node", "normal of length 0"}},
      {"x axis along the axis", Fixture::BlockWithHole,
       [](XtGraph& g) {
         XtNode& c = FirstOf(g, 51);
         c.SetVector("x_axis", c.Vector("axis"));
       },
       {"CYLINDER node", "not a right angle"}},
      {"curve of degree 0", Fixture::BSplineSheet, [](XtGraph& g) { FirstOf(g, 136, SpaceCurve).Set("degree", 0); },
       {"NURBS_CURVE node", "degree 0", "degrees run from 1 to 25"}},
      {"curve of degree 26", Fixture::BSplineSheet, [](XtGraph& g) { FirstOf(g, 136, SpaceCurve).Set("degree", 26); },
       {"NURBS_CURVE node", "degree 26"}},
      {"curve knot of too high a multiplicity", Fixture::BSplineSheet,
       [](XtGraph& g) { Target(g, FirstOf(g, 136, SpaceCurve), "knot_mult").Set("mult", 5.0); },
       {"NURBS_CURVE node", "of multiplicity 5, above its degree 3 plus one"}},
      {"curve knots that decrease", Fixture::BSplineSheet,
       [](XtGraph& g) {
         XtNode& k = Target(g, FirstOf(g, 136, SpaceCurve), "knots");
         k.Set("knots", k.Item(k.Field("knots"), 0) - 1.0, 1);
       },
       {"NURBS_CURVE node", "knots that do not increase"}},
      {"curve vertex outside the box", Fixture::BSplineSheet,
       [](XtGraph& g) { Target(g, FirstOf(g, 136, SpaceCurve), "bspline_vertices").Set("vertices", 1e9, 3); },
       {"NURBS_CURVE node", "vertex 1 at (1e+09, "}},
      {"surface of degree 30", Fixture::BSplineSheet, [](XtGraph& g) { FirstOf(g, 126).Set("v_degree", 30); },
       {"NURBS_SURF node", "degrees 3 and 30"}},
      {"surface knot of too high a multiplicity", Fixture::BSplineSheet,
       [](XtGraph& g) { Target(g, FirstOf(g, 126), "u_knot_mult").Set("mult", 6.0, 1); },
       {"NURBS_SURF node", "multiplicity 6, above its degree 3 plus one"}},
      {"surface vertex outside the box", Fixture::BSplineSheet,
       [](XtGraph& g) { Target(g, FirstOf(g, 126), "bspline_vertices").Set("vertices", -800.0, 1); },
       {"NURBS_SURF node", "vertex 0 at (", "-800", "outside the size box"}},
  };
  for (Fixture f : {Fixture::BlockWithHole, Fixture::Cone, Fixture::Sphere, Fixture::Torus, Fixture::BSplineSheet}) {
    const PK_BODY_t body = Make(f);
    std::vector<PK_PART_t> parts;
    const PartFileStatus st = ReadAsFile("sound.x_t", TextOf(GraphOf(body)), &parts);
    EXPECT_TRUE(st.ok()) << static_cast<int>(f) << ": " << st.message;
    PK_ENTITY_delete(static_cast<int>(parts.size()), parts.data());
    PK_ENTITY_delete(1, &body);
  }
  int before = 0;
  PK_SESSION_ask_parts(&before, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PK_BODY_t body = Make(c.fixture);
    XtGraph g = GraphOf(body);
    PK_ENTITY_delete(1, &body);
    c.edit(g);
    const PartFileStatus st = ReadAsFile("edited.x_t", TextOf(g));
    EXPECT_EQ(st.code, PK_ERROR_corrupt_file) << st.message;
    EXPECT_EQ(st.message.find('\n'), std::string::npos) << st.message;
    for (const char* part : c.says) EXPECT_NE(st.message.find(part), std::string::npos) << st.message;
  }
  int after = 0;
  PK_SESSION_ask_parts(&after, nullptr);
  EXPECT_EQ(after, before);
}

// A face without loops covers its whole surface: a sphere reads, the same face on a plane (which has
// no end) is refused. A face whose surface is none reads, as the format allows, and the consistency
// check reports it as a fault, not as a sound body.
TEST(XtBounds, UnboundedFacesAreRefusedAndFacesWithoutSurfacesAreFaults) {
  fixtures::StartSession();
  const PK_BODY_t sphere = Make(Fixture::Sphere);
  XtGraph g = GraphOf(sphere);
  PK_ENTITY_delete(1, &sphere);
  {
    XtGraph edited = g;
    const XtNode& sph = FirstOf(edited, 53);
    XtNode plane = xt::MakeNode(xt::NearestSchema(edited.info.schemaNumber).Find(50), 99990);
    plane.Set("sense", '+');
    plane.SetVector("pvec", sph.Vector("centre"));
    plane.SetVector("normal", sph.Vector("axis"));
    plane.SetVector("x_axis", sph.Vector("x_axis"));
    edited.layouts[50] = plane.layout;
    edited.nodes.push_back(plane);
    ASSERT_TRUE(edited.Reindex());
    FirstOf(edited, 14).Set("surface", 99990);
    const PartFileStatus st = ReadAsFile("unbounded.x_t", TextOf(edited));
    EXPECT_EQ(st.code, PK_ERROR_corrupt_file) << st.message;
    EXPECT_NE(st.message.find("has no loops on its PLANE, which has no bounds"), std::string::npos) << st.message;
  }
  {
    XtGraph edited = g;
    FirstOf(edited, 14).Set("surface", 0);
    std::vector<PK_PART_t> parts;
    const PartFileStatus st = ReadAsFile("no_surface.x_t", TextOf(edited), &parts);
    ASSERT_TRUE(st.ok()) << st.message;
    std::vector<BodyCheck> checks;
    ASSERT_TRUE(CheckParts(parts, {}, &checks).ok());
    ASSERT_EQ(checks.size(), 1u);
    ASSERT_FALSE(checks[0].report.ok());
    EXPECT_NE(checks[0].report.faults[0].message.find("has no surface"), std::string::npos);
    PK_ENTITY_delete(static_cast<int>(parts.size()), parts.data());
  }
}

// The pole limits are settings: a B-curve or B-surface of more vertices than they allow is refused
// before it is built (here with the limits set below the fixture's 4 and 16 vertices).
TEST(XtBounds, PoleCountsPastTheLimitsAreRefused) {
  fixtures::StartSession();
  const PK_BODY_t body = Make(Fixture::BSplineSheet);
  const std::string text = TextOf(GraphOf(body));
  PK_ENTITY_delete(1, &body);
  xt::XtReadLimits& limits = xt::ReadLimits();
  const xt::XtReadLimits saved = limits;
  limits.maxCurvePoles = 3;
  PartFileStatus st = ReadAsFile("curve_poles.x_t", text);
  EXPECT_NE(st.message.find("has 4 vertices, more than the 3 a curve may have"), std::string::npos) << st.message;
  limits = saved;
  limits.maxSurfacePoles = 15;
  st = ReadAsFile("surface_poles.x_t", text);
  EXPECT_NE(st.message.find("has 16 vertices, more than the 15 a surface may have"), std::string::npos) << st.message;
  limits = saved;
  std::vector<PK_PART_t> parts;
  EXPECT_TRUE(ReadAsFile("poles.x_t", text, &parts).ok());
  PK_ENTITY_delete(static_cast<int>(parts.size()), parts.data());
}

// A schema number past the newest table or before the oldest is refused instead of being read with
// the nearest table; a list longer than the rest of the file could hold is refused before it is made.
TEST(XtBounds, UnknownSchemasAndOverlongListsAreRefused) {
  fixtures::StartSession();
  const PK_BODY_t body = Make(Fixture::BSplineSheet);
  const XtGraph g = GraphOf(body);
  PK_ENTITY_delete(1, &body);
  const std::string text = OneLine(TextOf(g));
  const std::string key = g.info.schemaKey;
  const std::string number = std::to_string(g.info.schemaNumber);
  ASSERT_EQ(key.substr(key.size() - number.size()), number);
  const struct {
    const char* number;
    int code;
    const char* says;
  } schemas[] = {{"99999", PK_ERROR_unsupported_schema, "schema 99999 of the prefix is newer than the newest layouts"},
                 {"00999", PK_ERROR_unsupported_schema, "schema 999 of the prefix is older than the oldest layouts"}};
  for (const auto& c : schemas) {
    SCOPED_TRACE(c.number);
    std::string edited = text;
    const std::string other = key.substr(0, key.size() - number.size()) + c.number;
    ASSERT_EQ(other.size(), key.size());
    Replace(edited, " " + key, " " + other);
    const PartFileStatus st = ReadAsFile("schema.x_t", edited);
    EXPECT_EQ(st.code, c.code) << st.message;
    EXPECT_NE(st.message.find(c.says), std::string::npos) << st.message;
  }
  // The vertices of the surface, said to be a billion.
  const XtNode* vertices = nullptr;
  for (const XtNode& n : g.nodes)
    if (n.type == 126) vertices = g.Follow(n, "bspline_vertices");
  ASSERT_NE(vertices, nullptr);
  std::string edited = text;
  Replace(edited, " 45 " + std::to_string(vertices->varLength) + " " + std::to_string(vertices->index) + " ",
          " 45 1000000000 " + std::to_string(vertices->index) + " ");
  const PartFileStatus st = ReadAsFile("long_list.x_t", edited);
  EXPECT_EQ(st.code, PK_ERROR_corrupt_file) << st.message;
  EXPECT_NE(st.message.find("variable length 1000000000 of a BSPLINE_VERTICES node"), std::string::npos) << st.message;
  EXPECT_NE(st.message.find("exceeds the remaining input"), std::string::npos) << st.message;
}

// What a message quotes from the file is printable: control bytes (a terminal's escape sequences)
// are written as \xHH, and a long quote is cut.
TEST(XtBounds, MessagesQuoteTheFileOnlyAsShortPrintableText) {
  fixtures::StartSession();
  const PK_BODY_t body = Make(Fixture::BlockWithHole);
  XtGraph g = GraphOf(body);
  PK_ENTITY_delete(1, &body);
  const std::string escape = "\x1b]0;owned\x07\x1b[2J";
  std::vector<std::string> messages;
  {
    // A character field: the sense of a circle.
    XtGraph edited = g;
    FirstOf(edited, 31).Set("sense", 0x1b);
    messages.push_back(ReadAsFile("sense.x_t", TextOf(edited)).message);
    EXPECT_NE(messages.back().find("has sense '\\x1B'"), std::string::npos) << messages.back();
  }
  {
    // A face's sense, which no geometry check sees.
    XtGraph edited = g;
    FirstOf(edited, 14).Set("sense", 0x07);
    messages.push_back(ReadAsFile("face_sense.x_t", TextOf(edited)).message);
    EXPECT_NE(messages.back().find("FACE node"), std::string::npos) << messages.back();
    EXPECT_NE(messages.back().find("has sense '\\x07'"), std::string::npos) << messages.back();
  }
  {
    // A number token of escape sequences, thousands of bytes long.
    std::string text = OneLine(TextOf(g));
    std::string token;
    for (int i = 0; i < 300; ++i) token += escape;
    // The user-field size follows the schema key with no space between them.
    Replace(text, " " + g.info.schemaKey + "0 ", " " + g.info.schemaKey + token + " ");
    messages.push_back(ReadAsFile("token.x_t", text).message);
    EXPECT_NE(messages.back().find("'\\x1B]0;owned\\x07"), std::string::npos) << messages.back();
    EXPECT_NE(messages.back().find("...'"), std::string::npos) << messages.back();
  }
  {
    // A schema key of escape sequences.
    std::string text = OneLine(TextOf(g));
    Replace(text, std::to_string(g.info.schemaKey.size()) + " " + g.info.schemaKey,
            std::to_string(escape.size() * 10) + " " + [&] {
              std::string k;
              for (int i = 0; i < 10; ++i) k += escape;
              return k;
            }());
    messages.push_back(ReadAsFile("key.x_t", text).message);
    EXPECT_NE(messages.back().find("bad schema key '\\x1B]0;owned"), std::string::npos) << messages.back();
  }
  for (const std::string& m : messages) {
    SCOPED_TRACE(m);
    EXPECT_FALSE(m.empty());
    EXPECT_LT(m.size(), 300u);
    EXPECT_TRUE(std::all_of(m.begin(), m.end(), [](char c) { return c >= 0x20 && c < 0x7f; }));
  }
}

}  // namespace
}  // namespace kivu::pk::xtboundstest
