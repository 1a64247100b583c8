// The STEP text parser: every kind of value, complex instances, string escapes, comments and line ends
// anywhere, several data sections and forward references read as written; damaged texts refused with
// one line that gives the line and the reason; reals equal to the C library's conversion bit for bit;
// and every sample STEP file parsed into as many instances as OCCT's reader loads from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <IFSelect_ReturnStatus.hxx>
#include <Interface_InterfaceModel.hxx>
#include <STEPControl_Reader.hxx>

#include "StepParseFuzzStep.h"
#include "pk/xt/StepModel.h"

namespace kivu::pk::xt::step {
namespace {

namespace fs = std::filesystem;
using Kind = Value::Kind;

// A whole file around the instances of one data section.
std::string File(const std::string& data) {
  return "ISO-10303-21;\nHEADER;\nFILE_DESCRIPTION((''),'2;1');\n"
         "FILE_NAME('t.stp','2024-01-01T00:00:00',(''),(''),'','','');\n"
         "FILE_SCHEMA(('CONFIG_CONTROL_DESIGN'));\nENDSEC;\nDATA;\n" +
         data + "ENDSEC;\nEND-ISO-10303-21;\n";
}

// `text` up to the last occurrence of `at`.
std::string Cut(const std::string& text, const std::string& at) { return text.substr(0, text.rfind(at)); }

// Throws on an unknown id, which gtest reports as a failure of the running test, instead of
// dereferencing null. The result refers into the model and must not outlive it.
const Record& RecordOfId(const StepModel& m, std::uint64_t id) {
  const Instance* inst = m.Find(id);
  if (!inst) throw std::runtime_error("no instance #" + std::to_string(id));
  return m.FirstRecord(*inst);
}

// A record written back: integers, references, strings, enumerations, lists and typed values as in
// the file, without spaces.
std::string Render(const StepModel& m, const Value& v) {
  // Reals and binaries fall through to "?", so texts compared by way of Render should hold
  // neither.
  switch (v.kind) {
    case Kind::Integer: return std::to_string(v.integer);
    case Kind::Ref: return "#" + std::to_string(v.ref);
    case Kind::String: return "'" + std::string(v.text) + "'";
    case Kind::Enum: return "." + std::string(v.text) + ".";
    case Kind::Unset: return "$";
    case Kind::Derived: return "*";
    case Kind::List:
    case Kind::Typed: {
      // One branch serves both kinds because a plain list has an empty name: (2,3) comes back as
      // "(2,3)" and C(11) as "C(11)".
      std::string out = std::string(v.text) + "(";
      for (std::uint32_t i = 0; i < v.count; ++i) out += (i ? "," : "") + Render(m, *m.Member(v, i));
      return out + ")";
    }
    default: return "?";
  }
}
// Parameters are reached through Param and nested values through Member, so a comparison of the
// written text exercises both lookups.
std::string Render(const StepModel& m, const Record& r) {
  std::string out = std::string(r.type) + "(";
  for (std::uint32_t i = 0; i < r.count; ++i) out += (i ? "," : "") + Render(m, *m.Param(r, i));
  return out + ")";
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Accepted {
  const char* name;
  std::string text;
  // Runs twice, on the freshly parsed model and again on the model it was moved to, so it may only
  // look at the model it is given.
  std::function<void(const StepModel&)> check;
};

std::vector<Accepted> AcceptedCases() {
  std::vector<Accepted> cases;
  // The record has seventeen parameters, checked by position below; a new one belongs at the end,
  // or the later indices all shift.
  cases.push_back({"every value kind",
                   File("#1=A($,*,12,-7,+3,1.,-2.5E-03,1.E+1,'s',.T.,.MILLI.,\"0F3\",#1,(1,(2,#1)),"
                        "LENGTH_MEASURE(2.),(),1e2);\n"),
                   [](const StepModel& m) {
                     const Record& r = RecordOfId(m, 1);
                     EXPECT_EQ(r.type, "A");
                     ASSERT_EQ(r.count, 17u);
                     // Returns a copy of the value. Looking up members through the copy still has
                     // to work, so a value must not depend on its own address.
                     const auto p = [&](std::uint32_t i) { return *m.Param(r, i); };
                     EXPECT_EQ(p(0).kind, Kind::Unset);
                     EXPECT_EQ(p(1).kind, Kind::Derived);
                     EXPECT_EQ(p(2).kind, Kind::Integer);
                     EXPECT_EQ(p(2).integer, 12);
                     // An integer fills the real field as well, so code that wants a number can
                     // read 12 and 12. in the same way.
                     EXPECT_EQ(p(2).real, 12.0);
                     EXPECT_EQ(p(3).integer, -7);
                     EXPECT_EQ(p(4).integer, 3);
                     EXPECT_EQ(p(5).kind, Kind::Real);
                     EXPECT_EQ(p(5).real, 1.0);
                     EXPECT_EQ(p(6).real, -2.5e-3);
                     EXPECT_EQ(p(7).real, 10.0);
                     EXPECT_EQ(p(8).kind, Kind::String);
                     EXPECT_EQ(p(8).text, "s");
                     EXPECT_EQ(p(9).kind, Kind::Enum);
                     EXPECT_EQ(p(9).text, "T");
                     EXPECT_EQ(p(10).text, "MILLI");
                     EXPECT_EQ(p(11).kind, Kind::Binary);
                     // The digits between the quotes are kept as text and not converted to bytes.
                     EXPECT_EQ(p(11).text, "0F3");
                     EXPECT_EQ(p(12).kind, Kind::Ref);
                     // The instance refers to itself here, which the parser accepts: a reference
                     // only needs its target to be somewhere in the file.
                     EXPECT_EQ(p(12).ref, 1u);
                     const Value& list = p(13);
                     ASSERT_EQ(list.kind, Kind::List);
                     ASSERT_EQ(list.count, 2u);
                     EXPECT_EQ(m.Member(list, 0)->integer, 1);
                     const Value& inner = *m.Member(list, 1);
                     ASSERT_EQ(inner.kind, Kind::List);
                     ASSERT_EQ(inner.count, 2u);
                     EXPECT_EQ(m.Member(inner, 0)->integer, 2);
                     EXPECT_EQ(m.Member(inner, 1)->ref, 1u);
                     // An index equal to the count gives null, not a neighbouring value; Param
                     // follows the same rule at index 17 below.
                     EXPECT_EQ(m.Member(inner, 2), nullptr);
                     const Value& typed = p(14);
                     ASSERT_EQ(typed.kind, Kind::Typed);
                     // A typed value holds its type name in the text and its content as members,
                     // here the single real 2.
                     EXPECT_EQ(typed.text, "LENGTH_MEASURE");
                     ASSERT_EQ(typed.count, 1u);
                     EXPECT_EQ(m.Member(typed, 0)->real, 2.0);
                     EXPECT_EQ(p(15).kind, Kind::List);
                     // An empty list is a List with count 0, which keeps it apart from the unset
                     // value $.
                     EXPECT_EQ(p(15).count, 0u);
                     // Written 1e2: an exponent makes the number real even without a decimal
                     // point, and a lower-case e is accepted.
                     EXPECT_EQ(p(16).kind, Kind::Real);
                     EXPECT_EQ(p(16).real, 100.0);
                     EXPECT_EQ(m.Param(r, 17), nullptr);
                     EXPECT_EQ(m.Schemas(), std::vector<std::string>{"CONFIG_CONTROL_DESIGN"});
                   }});
  // There is no space between B's closing parenthesis and C, while the second instance has spaces
  // inside its outer parentheses; both spellings must give separate records.
  cases.push_back({"complex instances and empty records",
                   File("#5=(A(1) B(#6,'x')C());\n#6=( NAMED_UNIT(*) LENGTH_UNIT() SI_UNIT(.MILLI.,.METRE.) );\n"),
                   [](const StepModel& m) {
                     ASSERT_EQ(m.instances.size(), 2u);
                     const Instance& a = *m.Find(5);
                     ASSERT_EQ(a.recordCount, 3u);
                     EXPECT_EQ(m.FirstRecord(a).type, "A");
                     const Record* b = m.RecordOf(a, "B");
                     ASSERT_NE(b, nullptr);
                     EXPECT_EQ(m.Param(*b, 0)->ref, 6u);
                     EXPECT_EQ(m.Param(*b, 1)->text, "x");
                     const Record* c = m.RecordOf(a, "C");
                     ASSERT_NE(c, nullptr);
                     EXPECT_EQ(c->count, 0u);
                     // A type the instance does not have gives null, so callers can probe for
                     // optional records.
                     EXPECT_EQ(m.RecordOf(a, "D"), nullptr);
                     const Record* si = m.RecordOf(*m.Find(6), "SI_UNIT");
                     ASSERT_NE(si, nullptr);
                     EXPECT_EQ(m.Param(*si, 1)->text, "METRE");
                   }});
  cases.push_back({"string escapes",
                   File("#1=S('it''s','a\\\\b','\\S\\D','\\PE\\\\S\\a','\\X\\E9','\\X2\\00E9263A\\X0\\',"
                        "'\\X2\\D83DDE00\\X0\\','\\X4\\0001F600\\X0\\','C:\\dir\\f.stp','ab\r\ncd','''',"
                        "'\\S\\''','x\\X2\\00e9\\X0\\y','\\X2\\D83D\\X0\\','\\X2\\12\\X0\\','','\\');\n"),
                   [](const StepModel& m) {
                     const Record& r = RecordOfId(m, 1);
                     const std::vector<std::string> want = {
                         "it's", "a\\b", "\xC3\x84", "\xD1\x81", "\xC3\xA9", "\xC3\xA9\xE2\x98\xBA",
                         "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80", "C:\\dir\\f.stp", "abcd", "'",
                         "\xC2\xA7",  // \S\' is 0x27 + 0x80 = U+00A7
                         "x\xC3\xA9y", "\xEF\xBF\xBD", "\\X2\\12\\X0\\", "", "\\"};
                     ASSERT_EQ(r.count, want.size());
                     for (std::uint32_t i = 0; i < r.count; ++i) {
                       EXPECT_EQ(m.Param(r, i)->kind, Kind::String);
                       EXPECT_EQ(m.Param(r, i)->text, want[i]) << "string " << i;
                     }
                   }});
  // Covers the awkward comment shapes too: the empty one, one that opens with two stars and one
  // made of stars alone. Inside quotes the same characters are plain text.
  cases.push_back({"comments between any tokens",
                   "/* lead */ISO-10303-21/**/;HEADER;/*\n*/FILE_SCHEMA((/* in */'S1'/**/,'s2'));ENDSEC;DATA;"
                   "#1/*a*/=/*b*/A/*c*/(/*d*/1/*e*/,/**e*/#2/***/)/*f*/;/*g*/#2=B('/*not a comment*/');"
                   "ENDSEC;/* tail */END-ISO-10303-21;",
                   [](const StepModel& m) {
                     ASSERT_EQ(m.instances.size(), 2u);
                     const Record& r = RecordOfId(m, 1);
                     ASSERT_EQ(r.count, 2u);
                     EXPECT_EQ(m.Param(r, 1)->ref, 2u);
                     EXPECT_EQ(m.Param(RecordOfId(m, 2), 0)->text, "/*not a comment*/");
                     // The file writes the second schema as 's2', so schema names come back in
                     // upper case.
                     EXPECT_EQ(m.Schemas(), (std::vector<std::string>{"S1", "S2"}));
                   }});
  // The spaces also stand between a name and its parenthesis and before each semicolon, and the
  // complex instance is spread over several lines.
  cases.push_back({"CR LF line ends and spaces everywhere",
                   "ISO-10303-21 ;\r\nHEADER ;\r\nFILE_SCHEMA ( ( 'S' ) ) ;\r\nENDSEC ;\r\nDATA ;\r\n"
                   "#1 = A ( 1. ,\r\n\t#2 ) ;\r\n#2=(\r\nB ( )\r\nC ( 2 ) ) ;\r\nENDSEC ;\r\nEND-ISO-10303-21 ;\r\n",
                   [](const StepModel& m) {
                     ASSERT_EQ(m.instances.size(), 2u);
                     EXPECT_EQ(m.Param(RecordOfId(m, 1), 1)->ref, 2u);
                     EXPECT_EQ(m.Find(2)->recordCount, 2u);
                   }});
  // #1 refers to an instance of a later section, so references can be checked only once the whole
  // file has been read.
  cases.push_back({"several data sections, with and without parameters",
                   "ISO-10303-21;HEADER;FILE_SCHEMA(('S'));ENDSEC;DATA;#1=A(#3);ENDSEC;"
                   "DATA('second',('S'));#3=B(#1);ENDSEC;DATA;#2=C();ENDSEC;END-ISO-10303-21;",
                   [](const StepModel& m) {
                     ASSERT_EQ(m.instances.size(), 3u);
                     // Instances are kept in file order and not by id: #3 stands before #2 in the
                     // text and in the list.
                     EXPECT_EQ(m.instances[1].id, 3u);
                     EXPECT_EQ(m.Param(RecordOfId(m, 3), 0)->ref, 1u);
                     // The section's parameters are not values of the graph.
                     EXPECT_EQ(m.values.size(), 2u);
                   }});
  // The two big ids are 2^63, the first that a signed 64-bit integer cannot hold, and 2^64 - 1,
  // the largest one accepted. An id held in a signed type, or used directly as an array index,
  // would break here.
  cases.push_back({"forward references, sparse and huge ids",
                   File("#10=A(#9223372036854775808,#18446744073709551615);\n#9223372036854775808=B(#10);\n"
                        "#18446744073709551615=C();\n"),
                   [](const StepModel& m) {
                     ASSERT_EQ(m.instances.size(), 3u);
                     EXPECT_EQ(m.Param(RecordOfId(m, 10), 0)->ref, 9223372036854775808ull);
                     // Compares addresses: Find must return the stored instance itself.
                     EXPECT_EQ(m.Find(9223372036854775808ull), &m.instances[1]);
                     EXPECT_EQ(m.Find(18446744073709551615ull), &m.instances[2]);
                     EXPECT_EQ(m.Find(11), nullptr);
                   }});
  cases.push_back({"typed values nest, user-defined names",
                   File("#1=A(B(C((1,D(.X.)))),!USER(2));\n#2=!ENT(3);\n"),
                   [](const StepModel& m) {
                     const Record& r = RecordOfId(m, 1);
                     const Value& b = *m.Param(r, 0);
                     ASSERT_EQ(b.kind, Kind::Typed);
                     const Value& c = *m.Member(b, 0);
                     EXPECT_EQ(c.text, "C");
                     // C takes one argument that is itself a list, so the list is a member of C
                     // and is not merged with it.
                     const Value& list = *m.Member(c, 0);
                     ASSERT_EQ(list.count, 2u);
                     EXPECT_EQ(m.Member(*m.Member(list, 1), 0)->text, "X");
                     // The exclamation mark of a user-defined name is part of the name, for typed
                     // values and for entity types alike.
                     EXPECT_EQ(m.Param(r, 1)->text, "!USER");
                     EXPECT_EQ(RecordOfId(m, 2).type, "!ENT");
                   }});
  cases.push_back({"lists beside lists at every depth",
                   File("#1=A(1,(2,3),(4,(5,6),7),8,B((9),(10,C(11))),());\n#2=(D((1,(2))) E(('x',.Y.),$,*) F());\n"
                        "#3=G((((1),2),3),((4)));\n"),
                   [](const StepModel& m) {
                     // An inner list opens and closes while its outer list is still incomplete.
                     // Writing the record back shows that each list ends up with just its own
                     // members, in order, and none of those of a list beside it.
                     EXPECT_EQ(Render(m, RecordOfId(m, 1)), "A(1,(2,3),(4,(5,6),7),8,B((9),(10,C(11))),())");
                     const Instance& two = *m.Find(2);
                     ASSERT_EQ(two.recordCount, 3u);
                     // An instance's records stand next to each other in the shared array,
                     // starting at firstRecord and in the order of the file.
                     EXPECT_EQ(Render(m, m.records[two.firstRecord]), "D((1,(2)))");
                     EXPECT_EQ(Render(m, m.records[two.firstRecord + 1]), "E(('x',.Y.),$,*)");
                     EXPECT_EQ(Render(m, m.records[two.firstRecord + 2]), "F()");
                     EXPECT_EQ(Render(m, RecordOfId(m, 3)), "G((((1),2),3),((4)))");
                   }});
  // The mark before the first keyword is skipped, and reading stops at the end line, so the words
  // after it cause no error.
  cases.push_back({"a byte order mark and text after the end",
                   "\xEF\xBB\xBF" + File("#1=A();\n") + "trailing words\n",
                   [](const StepModel& m) { EXPECT_EQ(m.instances.size(), 1u); }});
  return cases;
}

TEST(StepModel, ParsesEveryConstruct) {
  for (const Accepted& c : AcceptedCases()) {
    SCOPED_TRACE(c.name);
    StepModel m;
    std::string message;
    {
      std::string text = c.text;
      // Parses a copy local to this block, so that the text can be overwritten and destroyed
      // before the model is examined.
      ASSERT_TRUE(m.Parse(text, message)) << message;
      // The model keeps no view of the text it parsed.
      std::fill(text.begin(), text.end(), '?');
    }
    EXPECT_TRUE(message.empty());
    c.check(m);
    // Moving the model keeps its views valid.
    StepModel moved = std::move(m);
    // The same checks again, now on the moved model, since a move could leave texts or lookups
    // pointing into the old object.
    c.check(moved);
  }
}

struct Refused {
  const char* name;
  std::string text;
  std::string message;  // the whole message expected
  // Counts parentheses that are open at once, the record's own parameter list included: A((((1))))
  // holds three lists and reaches level 4. Typed values count like lists, so A(B(C(D(1)))) is
  // refused at a limit of 3.
  int maxNesting = 256;
  std::size_t maxInstances = 50'000'000;
};

std::vector<Refused> RefusedCases() {
  // File() puts the first instance on line 8.
  return {
      {"empty file", "", "line 1: the file is empty"},
      {"garbage bytes", "\x01\x02\xFF garbage", "line 1: not a STEP file: expected ISO-10303-21, found byte 0x01"},
      {"unterminated string", File("#1=A('abc);\n#2=B();\n"), "line 8: unterminated string in #1"},
      {"unterminated list", File("#1=A((1,2);\n"), "line 8: unterminated list (';' before its ')') in #1"},
      {"unterminated comment", File("#1=A(1);\n/* open\n"), "line 9: unterminated comment"},
      {"missing ';'", File("#1=A(1)\n#2=B(2);\n"), "line 9: missing ';' after #1, found '#'"},
      {"dangling reference", File("#1=A(#2);\n#2=B(#1,(#1,#77));\n"),
       "line 9: #2 refers to #77, which is not in the file"},
      {"id given twice", File("#1=A();\n#2=B();\n#1=C();\n"), "line 10: instance #1 defined twice (first on line 8)"},
      {"id given twice, sparse ids", File("#900000000=A();\n#2=B();\n#900000000=C();\n"),
       "line 10: instance #900000000 defined twice (first on line 8)"},
      {"nesting past the limit", File("#1=A(((((1)))));\n"), "line 8: lists nested deeper than 4 in #1", 4},
      {"typed nesting past the limit", File("#1=A(B(C(D(1))));\n"), "line 8: lists nested deeper than 3 in #1", 3},
      {"too many instances", File("#1=A();\n#2=A();\n#3=A();\n"), "line 10: more than 2 instances", 256, 2},
      {"cut inside an instance", Cut(File("#1=A(1,(2,3));\n"), "3));"),
       "line 8: unterminated list (the file ends inside it) in #1"},
      {"cut after an instance", Cut(File("#1=A(1);\n"), "ENDSEC;\nEND"),
       "line 9: the file ends inside a DATA section (no ENDSEC)"},
      {"no end line", Cut(File("#1=A();\n"), "END-ISO"), "line 10: the file ends without END-ISO-10303-21"},
      {"no data section", "ISO-10303-21;HEADER;ENDSEC;END-ISO-10303-21;", "line 1: no DATA section"},
      {"missing value", File("#1=A(1,,2);\n"), "line 8: missing value before ',' in #1"},
      {"trailing comma", File("#1=A(1,);\n"), "line 8: missing value before ')' in #1"},
      {"reference without digits", File("#1=A(#);\n"), "line 8: expected digits after '#' in #1"},
      {"id out of range", File("#18446744073709551616=A();\n"), "line 8: instance id out of range"},
      {"integer out of range", File("#1=A(9223372036854775808);\n"), "line 8: integer out of range in #1"},
      {"exponent without digits", File("#1=A(1.E);\n"), "line 8: malformed number (exponent without digits) in #1"},
      {"unterminated enumeration", File("#1=A(.T);\n"), "line 8: unterminated enumeration in #1"},
      {"bad binary", File("#1=A(\"0G\");\n"), "line 8: expected hex digits in a binary, found 'G' in #1"},
      {"name without a list", File("#1=A;\n"), "line 8: expected '(' after A, found ';' in #1"},
      {"empty complex instance", File("#1=();\n"), "line 8: empty complex instance in #1"},
      {"stray character", File("#1=A(1,@);\n"), "line 8: unexpected '@' in #1"},
      {"stray token in data", File("#1=A();\nFOO;\n"), "line 9: expected an instance or ENDSEC, found 'F'"},
      {"missing '='", File("#1 A();\n"), "line 8: expected '=' after the instance id, found 'A' in #1"},
      {"header without ENDSEC", "ISO-10303-21;\nHEADER;\nFILE_SCHEMA(('S'));\nDATA;",
       "line 4: expected '(' after DATA, found ';'"},
  };
}

TEST(StepModel, RefusesDamagedTextWithItsLine) {
  for (const Refused& c : RefusedCases()) {
    SCOPED_TRACE(c.name);
    StepModel m;
    std::string message;
    EXPECT_FALSE(m.Parse(c.text, message, c.maxNesting, c.maxInstances));
    // The whole text is compared, so any change of wording in the parser needs the same change in
    // RefusedCases.
    EXPECT_EQ(message, c.message);
    // A refused parse leaves nothing behind, and the model parses a good text afterwards.
    EXPECT_TRUE(m.instances.empty() && m.records.empty() && m.values.empty());
    // Several cases read #1 correctly before they fail, so the lookup by id has to be emptied
    // along with the arrays.
    EXPECT_EQ(m.Find(1), nullptr);
    EXPECT_TRUE(m.Parse(File("#1=A();\n"), message)) << message;
    EXPECT_EQ(m.instances.size(), 1u);
  }
}

// Nesting far deeper than any stack would hold parses when the limit allows it, and is refused at
// the default limit.
TEST(StepModel, DeepNestingNeedsNoStack) {
  const int depth = 1'000'000;
  const std::string text = File("#1=A(" + std::string(depth, '(') + "1" + std::string(depth, ')') + ");\n");
  StepModel m;
  std::string message;
  // The limit is one more than the number of lists because the parameter list of A is a level
  // itself: 1,000,000 lists make 1,000,001 levels.
  ASSERT_TRUE(m.Parse(text, message, depth + 1)) << message;
  const Value* v = m.Param(m.FirstRecord(m.instances[0]), 0);
  for (int i = 0; i < depth; ++i) {
    // Stops at the first wrong level, before Member is asked for the content of something that is
    // not a list.
    ASSERT_EQ(v->kind, Kind::List);
    v = m.Member(*v, 0);
  }
  EXPECT_EQ(v->integer, 1);
  // Parses into the model that still holds the deep result, so dropping that result must also
  // work.
  EXPECT_FALSE(m.Parse(text, message));
  EXPECT_EQ(message, "line 8: lists nested deeper than 256 in #1");
}

// Every proper prefix of a small file is refused with one line; none reads past its end (the
// prefixes are copies of exactly their length, so that the address checker sees any overread).
TEST(StepModel, EveryCutOfAFileIsRefused) {
  // Small, but it holds strings with escapes, a comment, a typed value, nested lists and a complex
  // instance, so the cuts fall inside many kinds of token.
  const std::string text = File("#1=A($,*,12,-2.5E-03,'it''s \\X2\\00E9\\X0\\',.T.,\"0F\",(#2,B(1.)));\n"
                                "/* note */#2=(C(#1) D((1,2),()));\n");
  StepModel m;
  std::string message;
  // The full text must be accepted first; otherwise the refusals below would prove nothing about
  // the cuts.
  ASSERT_TRUE(m.Parse(text, message)) << message;
  const std::size_t end = text.rfind("END-ISO-10303-21;");
  // 17 is the length of the end line with its semicolon, so the longest prefix tried lacks just
  // that semicolon. One byte more would be a complete file, since the newline after it is not
  // needed.
  for (std::size_t n = 0; n < end + 17; ++n) {
    // Allocates at least one byte, though the empty prefix is still passed with length 0. No
    // terminating zero is added, so a parser that relied on one would run off the end of the
    // block.
    const std::unique_ptr<char[]> cut(new char[std::max<std::size_t>(n, 1)]);
    std::copy_n(text.data(), n, cut.get());
    EXPECT_FALSE(m.Parse(std::string_view(cut.get(), n), message)) << "prefix of " << n << " bytes";
    // Searching backwards from position 0 can match at the very start alone, so this tests that
    // the message begins with "line ".
    EXPECT_EQ(message.rfind("line ", 0), 0u) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

// Reals convert as the C library's strtod converts them, to the last bit: hard cases near halfway
// points, the ends of the range, overflow and underflow, and random digit strings.
TEST(StepModel, RealsEqualTheCLibrarysConversion) {
  // 9007199254740993. is 2^53 + 1, midway between two doubles, and rounds to the even one,
  // 9007199254740992. The long 1.000... is 1 + 2^-53, also a tie, and gives 1. 2.4E-324 is less
  // than half the smallest subnormal and gives 0, while 1.E400 overflows to infinity.
  std::vector<std::string> reals = {"1.", "-2.5E-03", "1.E+1", "0.1", "0.30000000000000004", "9007199254740993.",
                                    "2.2250738585072011E-308", "2.2250738585072014E-308", "4.9E-324", "2.4E-324",
                                    "1.7976931348623157E308", "1.7976931348623158E308", "1.E400", "-1.E400",
                                    "1.E-400", "-0.", "123456789012345678901234567890.", "7.0E-10",
                                    "0.000000000000000000000000000000000000000001", "+5.", "1.00000000000000011102230246251565404236316680908203125",
                                    "9007199254740992.", "9007199254740993E-22", "12345678901234567890.", "0.12345678", "1.E22",
                                    "1.E23", "00000000000000000000001.5", "1844674407370955161.6"};
  // The fixed seed and the standard's exact definition of this generator give the same strings in
  // each run, so a failure can be repeated.
  std::mt19937_64 random(43);
  for (int i = 0; i < 6000; ++i) {
    // Half of them short, with small exponents, as exporters write them.
    const bool small = i % 2 == 0;
    std::string s = random() % 2 ? "-" : "";
    if (random() % 4 == 0) s += std::string(1 + random() % 10, '0');
    // Short numbers get 1 to 8 digits before the point, long ones 1 to 25. That is more than a
    // double can hold, so the digits at the end matter for rounding alone.
    const int digits = 1 + static_cast<int>(random() % (small ? 8 : 25));
    for (int d = 0; d < digits; ++d) s += static_cast<char>('0' + random() % 10);
    s += '.';
    const int fraction = static_cast<int>(random() % (small ? 18 : 30));
    for (int d = 0; d < fraction; ++d) s += static_cast<char>('0' + random() % 10);
    // Exponents run from -25 to 24 for short numbers and from -350 to 349 for long ones, which
    // goes past the range of a double at both ends.
    if (random() % 2) s += "E" + std::to_string(static_cast<int>(random() % (small ? 50 : 700)) - (small ? 25 : 350));
    reals.push_back(s);
  }
  // The reals become the parameters of one record, so parameter i belongs to reals[i] and a
  // failure can print its source text.
  std::string data = "#1=R(";
  for (std::size_t i = 0; i < reals.size(); ++i) data += (i ? "," : "") + reals[i];
  StepModel m;
  std::string message;
  ASSERT_TRUE(m.Parse(File(data + ");\n"), message)) << message;
  const Record& r = m.FirstRecord(m.instances[0]);
  ASSERT_EQ(r.count, reals.size());
  for (std::uint32_t i = 0; i < r.count; ++i) {
    const double want = std::strtod(reals[i].c_str(), nullptr);
    // Compares bit patterns, because == would take -0. and 0. as equal and miss a lost sign.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(m.Param(r, i)->real), std::bit_cast<std::uint64_t>(want)) << reals[i];
  }
}

// The sample STEP files: every one parses, into as many instances as OCCT's reader loads, each found
// by its id.
TEST(StepModel, SampleFilesHaveOcctsInstanceCount) {
  std::vector<fs::path> files;
  const fs::path data(KIVU_DATA_DIR);
  for (const char* folder : {"step-real", "step"})
    for (const auto& e : fs::directory_iterator(data / folder)) {
      std::string ext = e.path().extension().string();
      // Lower-cases the extension so that .STP and .stp both count. The character goes in as
      // unsigned because std::tolower is undefined for negative values.
      std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
      if (ext == ".stp" || ext == ".step") files.push_back(e.path());
    }
  std::vector<fs::path> mfcad;
  for (const auto& e : fs::directory_iterator(data / "mfcad"))
    if (e.path().extension() == ".step") mfcad.push_back(e.path());
  // A directory is listed in no particular order; sorting makes the files picked below the same on
  // each machine.
  std::sort(mfcad.begin(), mfcad.end());
  // Takes every twentieth file, at indices 0, 20 and so on up to 180, so ten at most.
  for (std::size_t i = 0; i < mfcad.size() && i < 10 * 20; i += 20) files.push_back(mfcad[i]);
  // A guard against a data folder that is incomplete: with too few files the loop below would pass
  // without having shown much.
  ASSERT_GE(files.size(), 12u + 9u + 10u);
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    StepModel m;
    std::string message;
    ASSERT_TRUE(m.Parse(ReadText(file), message)) << message;
    EXPECT_FALSE(m.Schemas().empty());
    // Checks addresses, so two instances that shared an id, or an index entry pointing to the
    // wrong place, would be noticed.
    for (const Instance& inst : m.instances) ASSERT_EQ(m.Find(inst.id), &inst);
    STEPControl_Reader reader;
    ASSERT_EQ(reader.ReadFile(file.string().c_str()), IFSelect_RetDone);
    // Loading the file is enough for this count; no shape has to be transferred. A complex
    // instance counts as one on both sides, however many records it has.
    EXPECT_EQ(static_cast<int>(m.instances.size()), reader.Model()->NbEntities());
  }
}

// The fuzzer's check on damaged copies of small sample files: bytes replaced by syntax characters,
// runs deleted or repeated, the text cut. Each copy is parsed or refused soundly.
TEST(StepModel, DamagedCopiesPassTheFuzzCheck) {
  const fs::path data(KIVU_DATA_DIR);
  // Characters that carry meaning in STEP, plus a few digits, a space, a line break and a letter,
  // so a replaced byte is likely to disturb the structure and not just a name.
  const std::string syntax = "();,'#=$*.\\/\"E+-019 \nX";
  std::mt19937_64 random(21);
  int parsed = 0, refused = 0;
  for (const fs::path& file : {data / "step-real/caxif-sg1-c5-214.stp", data / "step-real/nist_ftc_11_asme1_rb.stp",
                               data / "step/hcadnet-case3.stp"}) {
    const std::string text = ReadText(file);
    ASSERT_FALSE(text.empty()) << file;
    for (int i = 0; i < 150; ++i) {
      std::string copy = text;
      for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
        // Needs a copy that is not empty, as the remainder by zero is undefined. The position is
        // then always inside the text, so erase and substr do not throw, and both clip a run that
        // reaches past the end.
        const std::size_t at = random() % copy.size(), len = 1 + random() % 64;
        switch (random() % 4) {
          case 0: copy[at] = syntax[random() % syntax.size()]; break;
          case 1: copy.erase(at, len); break;
          // Repeats a run in place: with position 1 and length 1, abc becomes abbc. The run is
          // copied out first, so inserting into the same string is fine.
          case 2: copy.insert(at, copy.substr(at, len)); break;
          default: copy.resize(at); break;
        }
        // A cut at position 0 or a deletion can leave nothing, and the next edit needs at least
        // one byte.
        if (copy.empty()) copy = "#";
      }
      // An empty result means that the check found no problem. The separate parse below serves
      // just to count how the copies divide into parsed and refused.
      const std::string problem =
          fuzz::StepParseCheck(reinterpret_cast<const std::uint8_t*>(copy.data()), copy.size());
      EXPECT_TRUE(problem.empty()) << file.filename() << " copy " << i << ": " << problem;
      StepModel m;
      std::string message;
      (m.Parse(copy, message) ? parsed : refused) += 1;
    }
  }
  // Both outcomes occur: the damage is neither always harmless nor always fatal.
  EXPECT_GT(parsed, 0);
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace kivu::pk::xt::step
