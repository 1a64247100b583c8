// The neutral layer of part files: decoding every sample into a node graph, writing it back byte for
// byte, the three binary encodings, number formatting, schema choice, and hostile input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "pk/api/pk_types.h"
#include "pk/xt/XtCodec.h"

namespace {

using namespace kivu::pk::xt;

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Sample(const std::string& name) { return Slurp(std::string(KIVU_DATA_DIR) + "/xt/" + name); }

// The node data of a text file: everything after the header.
std::string DataPart(const std::string& file) {
  const size_t p = file.find("**END_OF_HEADER");
  return p == std::string::npos ? file : file.substr(file.find('\n', p) + 1);
}

XtGraph Decoded(const std::string& bytes) {
  XtGraph g;
  const XtStatus st = DecodeXt(bytes, g);
  EXPECT_TRUE(st.ok()) << st.message;
  return g;
}

struct SampleCase {
  const char* name;
  size_t nodes;
  const char* key;
  int rootType;
};

const SampleCase kSamples[] = {
    {"nut.x_t", 37, "SCH_901297_9008", 12},
    {"ring.x_t", 191, "SCH_901297_9008", 12},
    {"asme97-han-part1/part.xmt_txt", 814, "SCH_504068_5059", 12},
    {"asme97-han-part2/part.xmt_txt", 998, "SCH_504068_5059", 12},
    {"blockhole_M.x_t", 509, "SCH_1000272_10004", 10},
    {"LONGBAR.x_t", 425, "SCH_1000230_10004", 10},
    {"rci_std.x_t", 761, "SCH_2300000_20000", 12},
    {"Ansys_logo_2D.x_t", 1976, "SCH_3300000_32001", 176},
    {"gingerbread.x_t", 18046, "SCH_3501210_35102_13006", 12},
};

// Every sample decodes completely with the layouts of its prefix key (not its header's) and writes back
// to exactly the same node data, descriptors of the embedded-schema file included.
TEST(XtCodec, EverySampleDecodesAndWritesBackByteForByte) {
  for (const SampleCase& c : kSamples) {
    SCOPED_TRACE(c.name);
    const std::string bytes = Sample(c.name);
    const XtGraph g = Decoded(bytes);
    EXPECT_EQ(g.nodes.size(), c.nodes);
    EXPECT_EQ(g.info.schemaKey, c.key);
    ASSERT_NE(g.Root(), nullptr);
    EXPECT_EQ(g.Root()->type, c.rootType);
    EXPECT_TRUE(g.warnings.empty()) << g.warnings.front();
    std::string out;
    ASSERT_TRUE(EncodeXt(g, XtWriteOptions{}, out).ok());
    EXPECT_EQ(DataPart(out), DataPart(bytes));
  }
}

// Header items are read with the writers' liberties: packed lines broken anywhere, unescaped spaces,
// doubled '='. The prefix key governs even when the header names another schema.
TEST(XtCodec, HeaderItemsAreReadAsWritten) {
  const XtGraph part1 = Decoded(Sample("asme97-han-part1/part.xmt_txt"));
  ASSERT_NE(part1.info.HeaderValue(0, "FRU"), nullptr);
  EXPECT_EQ(*part1.info.HeaderValue(0, "FRU"), "sdl_parasolid_test_sparc");  // broken across two lines
  EXPECT_EQ(*part1.info.HeaderValue(0, "DATE"), "20-dec-1996");
  const XtGraph nut = Decoded(Sample("nut.x_t"));
  EXPECT_EQ(*nut.info.HeaderValue(0, "KEY"), "d:\\Dgn files\\ParaSolid\\slicer\\nut.x_t");
  const XtGraph rci = Decoded(Sample("rci_std.x_t"));
  EXPECT_EQ(*rci.info.HeaderValue(0, "MC_MODEL"), "=unknown");
  EXPECT_EQ(*rci.info.HeaderValue(1, "SCH"), "SCH_3601212_36001");
  EXPECT_EQ(rci.info.schemaNumber, 20000);
  // A written header escapes what must be escaped and reads back to the same items.
  std::string out;
  ASSERT_TRUE(EncodeXt(nut, XtWriteOptions{}, out).ok());
  EXPECT_NE(out.find("KEY=d:\\Dgn^-files"), std::string::npos);
  const XtGraph again = Decoded(out);
  EXPECT_EQ(*again.info.HeaderValue(0, "KEY"), *nut.info.HeaderValue(0, "KEY"));
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(lines[i].size(), 80u) << lines[i];
    if (i + 1 < lines.size() && !lines[i].empty()) {
      EXPECT_NE(lines[i].back(), ' ') << "line " << i;
    }
  }
}

// Each binary encoding carries exactly the graph of the text file: same nodes, same values.
TEST(XtCodec, BinaryEncodingsCarryTheSameGraph) {
  for (const SampleCase& c : kSamples) {
    SCOPED_TRACE(c.name);
    const XtGraph g = Decoded(Sample(c.name));
    std::string text;
    ASSERT_TRUE(EncodeXt(g, XtWriteOptions{}, text).ok());
    for (XtEncoding enc : {XtEncoding::BareBinary, XtEncoding::TypedBinary, XtEncoding::NeutralBinary}) {
      for (bool big : {false, true}) {
        if (big && enc != XtEncoding::TypedBinary) continue;
        XtWriteOptions o;
        o.encoding = enc;
        o.bigEndian = big;
        std::string bin;
        ASSERT_TRUE(EncodeXt(g, o, bin).ok());
        const XtGraph b = Decoded(bin);
        EXPECT_EQ(b.info.encoding, enc);
        ASSERT_EQ(b.nodes.size(), g.nodes.size());
        for (size_t i = 0; i < g.nodes.size(); ++i) {
          ASSERT_EQ(b.nodes[i].index, g.nodes[i].index);
          ASSERT_EQ(b.nodes[i].items, g.nodes[i].items) << "node " << g.nodes[i].index;
        }
        std::string back;
        ASSERT_TRUE(EncodeXt(b, XtWriteOptions{}, back).ok());
        EXPECT_EQ(DataPart(back), DataPart(text));
      }
    }
  }
}

// Binary pointers above 32766 take the two-word encoding; the reader must undo it.
TEST(XtCodec, LargeNodeIndicesSurviveBinary) {
  XtGraph g = Decoded(Sample("nut.x_t"));
  // Renumber every node far above the one-word range, keeping the root at 1.
  std::unordered_map<int, int> map;
  for (const XtNode& n : g.nodes) map[n.index] = n.index == 1 ? 1 : 40000 + n.index * 977;
  for (XtNode& n : g.nodes) {
    n.index = map[n.index];
    for (size_t f = 0; f < n.layout->fields.size(); ++f) {
      if (n.layout->fields[f].type != 'p') continue;
      for (int k = 0; k < n.Elements(static_cast<int>(f)); ++k) {
        double& v = n.items[static_cast<size_t>(n.layout->offset[f] + k)];
        if (v != 0 && map.count(static_cast<int>(v))) v = map[static_cast<int>(v)];
      }
    }
  }
  ASSERT_TRUE(g.Reindex());
  for (XtEncoding enc : {XtEncoding::Text, XtEncoding::NeutralBinary}) {
    XtWriteOptions o;
    o.encoding = enc;
    std::string bin;
    ASSERT_TRUE(EncodeXt(g, o, bin).ok());
    const XtGraph b = Decoded(bin);
    ASSERT_EQ(b.nodes.size(), g.nodes.size());
    for (size_t i = 0; i < g.nodes.size(); ++i) EXPECT_EQ(b.nodes[i].items, g.nodes[i].items);
    EXPECT_NE(b.Find(40000 + 3 * 977), nullptr);
  }
}

// Numbers are written in the shortest form that reads back exactly, as the kernel writes them.
TEST(XtCodec, RealsAreWrittenShortestAndReadBackExactly) {
  const struct {
    double v;
    const char* text;
  } cases[] = {
      {1000.0, "1e3"}, {1e-8, "1e-8"}, {0.0254, ".0254"}, {-0.0146812, "-.0146812"}, {2.5, "2.5"},
      {0.0, "0"}, {8.0518e-4, "80518e-8"}, {5.02117895282198e-7, "502117895282198e-21"},
      {1.169651926444834, "1.169651926444834"}, {-2.220446049250315e-16, "-2220446049250315e-31"},
      {0.000228941725605595, ".000228941725605595"}, {-1.0, "-1"}, {120.0, "120"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatReal(c.v), c.text) << c.v;
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> mant(-1.0, 1.0);
  std::uniform_int_distribution<int> ex(-300, 300);
  for (int i = 0; i < 2000; ++i) {
    const double v = std::ldexp(mant(rng), ex(rng));
    const std::string s = FormatReal(v);
    EXPECT_EQ(std::strtod(s.c_str(), nullptr), v) << s;
    EXPECT_EQ(s.find('+'), std::string::npos) << s;
  }
}

// Replaces the first occurrence of `from` in the node data of a file.
std::string Edited(std::string bytes, const std::string& from, const std::string& to) {
  const size_t header = bytes.find("**END_OF_HEADER");
  const size_t at = bytes.find(from, header == std::string::npos ? 0 : header);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) bytes.replace(at, from.size(), to);
  return bytes;
}

// A plain file of a schema number without a table is read with the newest older table.
TEST(XtCodec, SchemaNumbersWithoutATableUseTheNearestOlderOne) {
  const struct {
    int number, expected;
  } cases[] = {{5059, 5059}, {9008, 9008}, {9500, 9008}, {11000, 10004}, {12006, 12006}, {25000, 20000},
               {34000, 32001}, {36001, 35102}, {4000, 5059}};
  for (const auto& c : cases) EXPECT_EQ(NearestSchema(c.number).Number(), c.expected) << c.number;
  // Reading such a file names the table used.
  const XtGraph g = Decoded(Edited(Sample("nut.x_t"), "SCH_901297_9008", "SCH_901297_9500"));
  ASSERT_EQ(g.warnings.size(), 1u);
  EXPECT_NE(g.warnings[0].find("9008"), std::string::npos);
}

// When the newest older table does not read such a file soundly, the other known tables are tried,
// nearest number first. The fixture has no text header, its node stream on one line, schema 30000 and
// bodies with the mesh and polyline fields that 20000 lacks; with a body of neither layout no table
// fits and the error says so.
TEST(XtCodec, SchemaNumbersWithoutATableTryTheOtherTablesWhenTheNearestDoesNotFit) {
  const std::string oneLine = Slurp(std::string(KIVU_SOURCE_DIR) + "/tests/data/pk/block_hole_one_line.x_t");
  ASSERT_EQ(std::count(oneLine.begin(), oneLine.end(), '\n'), 1);
  const XtGraph g = Decoded(oneLine);
  EXPECT_FALSE(g.info.hasHeader);
  EXPECT_EQ(g.info.schemaNumber, 30000);
  ASSERT_EQ(g.warnings.size(), 1u);
  EXPECT_NE(g.warnings[0].find("32001"), std::string::npos) << g.warnings[0];
  const XtGraph same = Decoded(Slurp(std::string(KIVU_SOURCE_DIR) + "/tests/data/pk/block_hole.x_t"));
  ASSERT_EQ(g.nodes.size(), same.nodes.size());
  for (size_t i = 0; i < g.nodes.size(); ++i) {
    EXPECT_EQ(g.nodes[i].type, same.nodes[i].type);
    EXPECT_EQ(g.nodes[i].index, same.nodes[i].index);
  }
  XtGraph none;
  const XtStatus st = DecodeXt(Edited(oneLine, "12 1 72 0 0 0 0 0 0 0 0 1e3", "12 1 72 0 0 0 0 0 0 0 1e3"), none);
  EXPECT_EQ(st.code, PK_ERROR_corrupt_file);
  EXPECT_NE(st.message.find("bad pointer '1e-8'"), std::string::npos) << st.message;
  EXPECT_NE(st.message.find("no known table"), std::string::npos) << st.message;
}

// Strings travel through text with the escapes of their writer's version (backslash, control
// characters, runs of nine spaces); files of writers before those escapes keep backslashes as they are.
TEST(XtCodec, StringEscapesFollowTheWritersVersion) {
  XtGraph g = Decoded(Sample("rci_std.x_t"));
  XtNode* chars = nullptr;
  for (XtNode& n : g.nodes)
    if (n.type == 84) {
      chars = &n;
      break;
    }
  ASSERT_NE(chars, nullptr);
  const std::string value = std::string("a\\b\nc\rd") + std::string(12, ' ') + std::string(1, '\0') + "e";
  chars->SetString("values", value);
  std::string out;
  ASSERT_TRUE(EncodeXt(g, XtWriteOptions{}, out).ok());
  EXPECT_NE(out.find("a\\\\b\\nc\\rd\\9   \\0e"), std::string::npos);
  const XtGraph back = Decoded(out);
  EXPECT_EQ(back.Find(chars->index)->String("values"), value);
  // Before V12.1 a backslash is an ordinary character.
  const XtGraph old = Decoded(Edited(Sample("blockhole_M.x_t"), "15 163 SDL/TYSA_COLOUR", "15 163 SDL\\TYSA_COLOUR"));
  bool found = false;
  for (const XtNode& n : old.nodes) found |= n.type == 79 && n.String("string") == "SDL\\TYSA_COLOUR";
  EXPECT_TRUE(found);
}

// With a user-field size, every node carries that many integers: attribute values, lists, definition
// names and geometric owners as well as the types visible at the interface, in files written by
// others and in files written here, with plain and with described layouts.
TEST(XtCodec, UserFieldsTravelWithEveryNode) {
  for (const char* file : {"pumi-kova_nat.x_t", "pumi-disk_nat.x_t", "scorec-core-sphere.x_t"}) {
    SCOPED_TRACE(file);
    const XtGraph real = Decoded(Slurp(std::string(KIVU_DATA_DIR) + "/xt-real/" + file));
    EXPECT_EQ(real.info.userFieldSize, 1);
    for (const XtNode& n : real.nodes) EXPECT_EQ(n.userFields.size(), 1u) << NodeTypeName(n.type) << " " << n.index;
  }
  for (const char* file : {"nut.x_t", "rci_std.x_t", "gingerbread.x_t"}) {
    XtGraph g = Decoded(Sample(file));
    g.info.userFieldSize = 2;
    for (XtNode& n : g.nodes) n.userFields = {n.index, -n.index};
    for (XtEncoding enc : {XtEncoding::Text, XtEncoding::NeutralBinary}) {
      SCOPED_TRACE(std::string(file) + (enc == XtEncoding::Text ? " text" : " binary"));
      XtWriteOptions o;
      o.encoding = enc;
      std::string out;
      ASSERT_TRUE(EncodeXt(g, o, out).ok());
      const XtGraph back = Decoded(out);
      EXPECT_EQ(back.info.userFieldSize, 2);
      ASSERT_EQ(back.nodes.size(), g.nodes.size());
      for (size_t i = 0; i < back.nodes.size(); ++i) {
        EXPECT_EQ(back.nodes[i].userFields, g.nodes[i].userFields) << NodeTypeName(back.nodes[i].type);
        EXPECT_EQ(back.nodes[i].items, g.nodes[i].items) << NodeTypeName(back.nodes[i].type);
      }
    }
  }
}

// Hostile input gives a kernel error code and a message naming the fault, never a crash or a hang.
TEST(XtCodec, BadFilesGiveAnErrorAndAMessage) {
  const std::string nut = Sample("nut.x_t");
  const std::string header = nut.substr(0, nut.find("T50 "));
  const struct {
    const char* what;
    std::string bytes;
    int code;
    const char* message;
  } cases[] = {
      {"empty", "", PK_ERROR_bad_file_format, "empty"},
      {"other file", "PK\x03\x04zipfile", PK_ERROR_bad_file_format, "neither"},
      {"bad preamble", "**HELLO\n", PK_ERROR_bad_file_format, "preamble"},
      {"no header end", nut.substr(0, 300), PK_ERROR_bad_file_format, "END_OF_HEADER"},
      {"header only", header, PK_ERROR_bad_file_format, "no data"},
      {"bad schema key", Edited(nut, "SCH_901297_9008", "SCX_901297_9008"), PK_ERROR_bad_file_format, "schema key"},
      {"unknown base schema", Edited(nut, "15 SCH_901297_90080 ", "21 SCH_901297_9008_12345231 0 "),
       PK_ERROR_unsupported_schema, "base schema"},
      {"unknown node type", Edited(nut, " 51 4 18", " 57 4 18"), PK_ERROR_corrupt_file, "unknown node type 57"},
      {"bad real", Edited(nut, ".0254 ", ".02x4 "), PK_ERROR_corrupt_file, "bad real number '.02x4'"},
      {"not a number", Edited(nut, ".0254 ", "nan "), PK_ERROR_corrupt_file, "bad real number"},
      {"bad logical", Edited(Sample("blockhole_M.x_t"), " 1 T13 ", " 1 X13 "), PK_ERROR_corrupt_file, "bad logical"},
      {"absurd length", Edited(Sample("blockhole_M.x_t"), "79 15 ", "79 1999999999 "), PK_ERROR_corrupt_file,
       "exceeds the remaining input"},
      {"duplicate index", Edited(nut, " 31 5 16 ", " 31 4 16 "), PK_ERROR_corrupt_file, "two nodes with index 4"},
      {"pointer to a wrong type", Edited(nut, "16 7 12 0 ?14 0 15 5 ", "16 7 12 0 ?14 0 15 3 "),
       PK_ERROR_corrupt_file, "field 'curve' points to node 3 of type SHELL"},
      {"no root", Edited(nut, "T50 : TRANSMIT FILE created by modeller version 90129715 SCH_901297_90080 12 1 ",
                          "T50 : TRANSMIT FILE created by modeller version 90129715 SCH_901297_90080 12 99 "),
       PK_ERROR_corrupt_file, "no root"},
      {"terminator with an index", Edited(nut, " S1 0 ", " S1 5 "), PK_ERROR_corrupt_file, "node type 1 with index 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    XtGraph g;
    const XtStatus st = DecodeXt(c.bytes, g);
    EXPECT_EQ(st.code, c.code) << st.message;
    EXPECT_NE(st.message.find(c.message), std::string::npos) << st.message;
    EXPECT_TRUE(g.nodes.empty());
  }
}

// Every truncation of a file, text or binary, is an error (never a crash, never success).
TEST(XtCodec, EveryTruncationIsAnError) {
  const std::string nut = Sample("nut.x_t");
  const XtGraph g = Decoded(nut);
  std::vector<std::string> files = {nut};
  for (XtEncoding enc : {XtEncoding::BareBinary, XtEncoding::TypedBinary, XtEncoding::NeutralBinary}) {
    XtWriteOptions o;
    o.encoding = enc;
    o.header = enc != XtEncoding::BareBinary;
    std::string bin;
    ASSERT_TRUE(EncodeXt(g, o, bin).ok());
    files.push_back(bin);
  }
  for (const std::string& file : files) {
    ASSERT_GT(file.size(), 4u);
    // The text file's last line holds only the terminator's index and the final space: cut before it.
    const size_t end = file[file.size() - 1] == '\n' ? file.size() - 4 : file.size() - 1;
    for (size_t n = 0; n < end; ++n) {
      XtGraph t;
      const XtStatus st = DecodeXt(std::string_view(file).substr(0, n), t);
      ASSERT_NE(st.code, 0) << "cut at " << n;
      ASSERT_FALSE(st.message.empty());
    }
  }
}

// Descriptors of an embedded-schema file must describe what they say; a broken one is an error.
TEST(XtCodec, BrokenSchemaDescriptorsAreErrors) {
  const std::string gb = Sample("gingerbread.x_t");
  const struct {
    const char* what;
    std::string from, to;
    int code;
    const char* message;
  } cases[] = {
      {"field count", "frame230 0 CA5 owner12 0 Z", "frame230 0 CZ", PK_ERROR_corrupt_file,
       "declares 9 fields but describes 8"},
      {"bad letter", "CCCCCI5 frame230", "CCXCCI5 frame230", PK_ERROR_corrupt_file, "bad edit letter 'X'"},
      {"copy past the base", "74 4 CI16 index_map_offset0 0 1 dCCZ", "74 4 CI16 index_map_offset0 0 1 dCCCZ",
       PK_ERROR_corrupt_file, "copies past"},
      {"unknown field type", "A14 lowest_node_id0 0 1 d", "A14 lowest_node_id0 0 1 q", PK_ERROR_unsupported_schema,
       "unknown type 'q'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    XtGraph g;
    const XtStatus st = DecodeXt(Edited(gb, c.from, c.to), g);
    EXPECT_EQ(st.code, c.code) << st.message;
    EXPECT_NE(st.message.find(c.message), std::string::npos) << st.message;
  }
}

// A type that the base schema lacks is described in full by the file and read with that layout; the
// writer describes it again the same way.
TEST(XtCodec, NewNodeTypesDescribedByTheFileAreRead) {
  const std::string gb = Sample("gingerbread.x_t");
  // Insert a node of an invented type 250 with two fields (a count and a pointer to the body) right
  // after the root body; its descriptor is a full description.
  const std::string after = "0 81 255 1 2 61998";
  const size_t at = gb.find(after);
  ASSERT_NE(at, std::string::npos);
  std::string edited = gb;
  edited.insert(at + 2, "250 2 6 MARKER4 demo5 count0 0 1 d4 body12 0 77777 42 1 ");
  XtGraph g;
  const XtStatus st = DecodeXt(edited, g);
  ASSERT_TRUE(st.ok()) << st.message;
  const XtNode* m = g.Find(77777);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->layout->name, "MARKER");
  EXPECT_EQ(m->Int("count"), 42);
  EXPECT_EQ(g.Follow(*m, "body"), g.Root());
  std::string out;
  ASSERT_TRUE(EncodeXt(g, XtWriteOptions{}, out).ok());
  auto stream = [](std::string s) {
    s = DataPart(s);
    s.erase(std::remove(s.begin(), s.end(), '\n'), s.end());
    return s;
  };
  EXPECT_EQ(stream(out), stream(edited));
}

}  // namespace
