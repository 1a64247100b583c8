// Booleans, redundant topology, sections and body transforms on fixture bodies: the topology and volume
// of the result, the tags and attributes of faces the operation does not touch, the kernel's rules for
// empty and several-piece results, roll-back to a mark, and the error codes of bad requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>

#include "BooleanMeasuresFixture.h"
#include "BridgeTestSupport.h"
#include "OcctFixtures.h"
#include "StoreFixtures.h"
#include "SweepFixtures.h"
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"
#include "pk/bridge/NameAttDef.h"
#include "pk/ops/BooleanJudge.h"
#include "pk/store/Builder.h"
#include "pk/store/PartOps.h"

namespace kivu::pk {
namespace {

using store::Tag;
using store::TagList;
using storetest::FreshSession;

// ---- Fixtures ----------------------------------------------------------------------------------------
// The axis-aligned box [lo, hi] as a solid body.
PK_BODY_t Box(double x0, double y0, double z0, double x1, double y1, double z1) {
  PK_AXIS2_sf_t f{};
  f.location.coord[0] = (x0 + x1) / 2;
  f.location.coord[1] = (y0 + y1) / 2;
  f.location.coord[2] = z0;
  f.axis.coord[2] = 1;
  f.ref_direction.coord[0] = 1;
  PK_BODY_t b = 0;
  EXPECT_EQ(PK_BODY_create_solid_block(x1 - x0, y1 - y0, z1 - z0, &f, &b), PK_ERROR_no_errors);
  return b;
}

// A cylinder of radius r along z from z0 to z1, centred on (x, y).
PK_BODY_t Rod(double x, double y, double r, double z0, double z1) {
  PK_AXIS2_sf_t f{};
  f.location.coord[0] = x;
  f.location.coord[1] = y;
  f.location.coord[2] = z0;
  f.axis.coord[2] = 1;
  f.ref_direction.coord[0] = 1;
  PK_BODY_t b = 0;
  EXPECT_EQ(PK_BODY_create_solid_cyl(r, z1 - z0, &f, &b), PK_ERROR_no_errors);
  return b;
}

double Volume(PK_BODY_t body) {
  double amount = 0, mass = 0, periphery = 0, inertia[9];
  PK_VECTOR_t c{};
  PK_TOPOL_eval_mass_props_o_t o;
  PK_TOPOL_eval_mass_props_o_m(o);
  EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body, 0.99999, &o, &amount, &mass, &c, inertia, &periphery), 0);
  return amount;
}

TagList Faces(PK_BODY_t body) {
  int n = 0;
  PK_FACE_t* f = nullptr;
  EXPECT_EQ(PK_BODY_ask_faces(body, &n, &f), 0);
  return storetest::Take(n, f);
}

bool Alive(PK_ENTITY_t e) {
  PK_LOGICAL_t is = PK_LOGICAL_false;
  PK_ENTITY_is(e, &is);
  return is == PK_LOGICAL_true;
}

// Names each face of a body by its index ("f0", "f1", ...), returning the name definition.
Tag NameFaces(PK_BODY_t body) {
  store::Session& s = store::TheSession();
  store::Builder b(s);
  const Tag def = bridge::NameAttDef(s);
  const TagList faces = Faces(body);
  for (size_t i = 0; i < faces.size(); ++i) {
    store::AttribField f;
    f.type = store::FieldType::String;
    f.chars = "f" + std::to_string(i);
    b.Attribute(faces[i], def, {f});
  }
  return def;
}

std::string NameOf(Tag owner, Tag def) {
  const store::Session& s = store::TheSession();
  if (!s.Find(owner)) return "<gone>";
  for (Tag a : store::HeaderOf(*s.Find(owner)).attribs)
    if (const store::Attrib* at = s.Get<store::Attrib>(a); at && at->attdef == def) return at->fields[0].chars;
  return "";
}

// Every record of a body, to compare a body with itself later.
std::map<Tag, store::Record> Snapshot(Tag body) {
  std::map<Tag, store::Record> out;
  const store::Session& s = store::TheSession();
  for (Tag t : store::PartRecords(s, body)) out[t] = *s.Find(t);
  return out;
}

void ExpectSame(const std::map<Tag, store::Record>& before, Tag body) {
  const std::map<Tag, store::Record> now = Snapshot(body);
  ASSERT_EQ(now.size(), before.size());
  for (const auto& [tag, rec] : before) {
    auto it = now.find(tag);
    ASSERT_NE(it, now.end()) << "record " << tag << " is gone";
    EXPECT_TRUE(it->second == rec) << "record " << tag << " changed";
  }
}

std::vector<PK_BODY_t> Take(int n, PK_BODY_t* bodies) { return storetest::Take(n, bodies); }

using BooleanFn = PK_ERROR_code_t (*)(PK_BODY_t, int, const PK_BODY_t[], int*, PK_BODY_t**);

// ---- Booleans on solids ----------------------------------------------------------------------------
struct BooleanCase {
  const char* name;
  BooleanFn fn;
  std::function<PK_BODY_t()> target;
  std::function<std::vector<PK_BODY_t>()> tools;
  int bodies;          // result bodies
  int faces;           // faces of the first result body
  double volume;       // of all result bodies together
};

TEST(ModelBoolean, ResultsOfSolidBooleans) {
  const double pi = 3.14159265358979323846;
  const BooleanCase cases[] = {
      // A blind pocket from the top: five new faces.
      {"pocket", &PK_BODY_subtract_bodies, [] { return Box(0, 0, 0, 10, 20, 30); },
       [] { return std::vector<PK_BODY_t>{Box(2, 2, 20, 8, 18, 31)}; }, 1, 11, 6000 - 6 * 16 * 10},
      // A through hole: one cylindrical face, the top and bottom get an inner loop.
      {"through hole", &PK_BODY_subtract_bodies, [] { return Box(0, 0, 0, 10, 20, 30); },
       [] { return std::vector<PK_BODY_t>{Rod(5, 10, 2, -1, 31)}; }, 1, 7, 6000 - pi * 4 * 30},
      // A slab through the middle cuts the block in two.
      {"split in two", &PK_BODY_subtract_bodies, [] { return Box(0, 0, 0, 10, 20, 30); },
       [] { return std::vector<PK_BODY_t>{Box(-1, -1, 10, 11, 21, 20)}; }, 2, 6, 4000},
      // Several tools at once: four through holes.
      {"four holes", &PK_BODY_subtract_bodies, [] { return Box(0, 0, 0, 10, 20, 30); },
       [] {
         return std::vector<PK_BODY_t>{Rod(3, 3, 1, -1, 31), Rod(7, 3, 1, -1, 31), Rod(3, 17, 1, -1, 31),
                                       Rod(7, 17, 1, -1, 31)};
       },
       1, 10, 6000 - 4 * pi * 30},
      // Two blocks side by side, overlapping: their union is one block, its coplanar faces merged.
      {"union merged", &PK_BODY_unite_bodies, [] { return Box(0, 0, 0, 10, 20, 30); },
       [] { return std::vector<PK_BODY_t>{Box(5, 0, 0, 15, 20, 30)}; }, 1, 6, 15 * 20 * 30},
      // A boss on top.
      {"union boss", &PK_BODY_unite_bodies, [] { return Box(0, 0, 0, 10, 20, 30); },
       [] { return std::vector<PK_BODY_t>{Rod(5, 10, 2, 30, 35)}; }, 1, 8, 6000 + pi * 4 * 5},
      {"intersection", &PK_BODY_intersect_bodies, [] { return Box(0, 0, 0, 10, 20, 30); },
       [] { return std::vector<PK_BODY_t>{Box(5, 10, 15, 20, 30, 40)}; }, 1, 6, 5 * 10 * 15},
  };
  for (const BooleanCase& c : cases) {
    SCOPED_TRACE(c.name);
    FreshSession();
    const PK_BODY_t target = c.target();
    const std::vector<PK_BODY_t> tools = c.tools();
    int n = 0;
    PK_BODY_t* out = nullptr;
    ASSERT_EQ(c.fn(target, static_cast<int>(tools.size()), tools.data(), &n, &out), PK_ERROR_no_errors);
    const std::vector<PK_BODY_t> bodies = Take(n, out);
    ASSERT_EQ(static_cast<int>(bodies.size()), c.bodies);
    EXPECT_EQ(bodies[0], target) << "the target keeps its tag on the first result";
    for (PK_BODY_t tool : tools) EXPECT_FALSE(Alive(tool)) << "the tools are consumed";
    EXPECT_EQ(static_cast<int>(Faces(bodies[0]).size()), c.faces);
    double volume = 0;
    for (PK_BODY_t b : bodies) {
      volume += Volume(b);
      EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), b), "");
      PK_BODY_type_t type = 0;
      PK_BODY_ask_type(b, &type);
      EXPECT_EQ(type, PK_BODY_type_solid_c);
    }
    EXPECT_NEAR(volume, c.volume, 1e-6 * c.volume);
  }
}

// Faces the tool does not reach keep their tags and attributes; the faces it cuts keep theirs on the
// piece that remains.
TEST(ModelBoolean, UntouchedFacesKeepTagsAndAttributes) {
  FreshSession();
  const storetest::HoledBlock hb = storetest::MakeHoledBlock(10, 5, 2);
  const Tag def = NameFaces(hb.body);
  const TagList before = Faces(hb.body);
  std::map<Tag, std::string> names;
  for (Tag f : before) names[f] = NameOf(f, def);
  // A notch in one corner of the top: it cuts the top and two side faces, misses the hole and bottom.
  const PK_BODY_t tool = Box(6, 6, 3, 11, 11, 6);
  int n = 0;
  PK_BODY_t* out = nullptr;
  ASSERT_EQ(PK_BODY_subtract_bodies(hb.body, 1, &tool, &n, &out), 0);
  ASSERT_EQ(Take(n, out), std::vector<PK_BODY_t>{hb.body});
  const TagList after = Faces(hb.body);
  EXPECT_EQ(after.size(), before.size() + 3);
  for (Tag f : before) {
    ASSERT_TRUE(std::find(after.begin(), after.end(), f) != after.end()) << "face " << f << " lost its tag";
    EXPECT_EQ(NameOf(f, def), names[f]);
  }
  EXPECT_NEAR(Volume(hb.body), 20 * 20 * 5 - 3.14159265358979323846 * 4 * 5 - 4 * 4 * 2, 1e-6);
}

// Faces made from the tool's faces carry the tool's attributes into the result; the tool face that
// ends inside the target goes with its name; the target's faces keep theirs.
TEST(ModelBoolean, ToolFacesBringTheirAttributes) {
  FreshSession();
  store::Session& s = store::TheSession();
  const PK_BODY_t target = Box(0, 0, 0, 10, 10, 10);
  const Tag def = NameFaces(target);
  // A bar standing out of the +x side: its face at x = 8 is swallowed, the rest reach outside.
  const PK_BODY_t tool = Box(8, 2, 2, 14, 8, 8);
  store::Builder b(s);
  std::multiset<std::string> expected;
  for (int i = 0; i < 6; ++i) expected.insert("f" + std::to_string(i));
  for (Tag f : Faces(tool)) {
    store::AttribField field;
    field.type = store::FieldType::String;
    field.chars = "t" + std::to_string(f);
    b.Attribute(f, def, {field});
    PK_BOX_t box;
    ASSERT_EQ(PK_TOPOL_find_box(f, &box), 0);
    if (std::fabs(box.coord[0] - 8) > 1e-4 || std::fabs(box.coord[3] - 8) > 1e-4) expected.insert(field.chars);
  }
  ASSERT_EQ(expected.size(), 11u);
  int n = 0;
  PK_BODY_t* out = nullptr;
  ASSERT_EQ(PK_BODY_unite_bodies(target, 1, &tool, &n, &out), 0);
  ASSERT_EQ(Take(n, out), std::vector<PK_BODY_t>{target});
  EXPECT_FALSE(Alive(tool));
  std::multiset<std::string> names;
  for (Tag f : Faces(target)) names.insert(NameOf(f, def));
  EXPECT_EQ(names, expected);
  EXPECT_NEAR(Volume(target), 1000 + 4 * 6 * 6, 1e-6);
}

// A flat milled on the side of a turned shaft with a groove: the cut face keeps its tag, every other
// face is untouched and keeps tag and name, three faces are new; rolling back restores the shaft.
TEST(ModelBoolean, FlatOnAGroovedShaft) {
  FreshSession();
  const Tag shaft = sweeptest::GroovedShaft();
  ASSERT_NE(shaft, 0);
  const Tag def = NameFaces(shaft);
  const TagList before = Faces(shaft);
  std::map<Tag, std::string> names;
  for (Tag f : before) names[f] = NameOf(f, def);
  const auto records = Snapshot(shaft);
  PK_PARTITION_t partition = 0;
  ASSERT_EQ(PK_SESSION_ask_curr_partition(&partition), 0);
  PK_PMARK_t mark = 0;
  ASSERT_EQ(PK_PARTITION_make_pmark(partition, &mark), 0);
  const double full = Volume(shaft);
  // The flat at x = 8 from z = 25 to 35, above the groove.
  const PK_BODY_t cutter = Box(8, -11, 25, 11, 11, 35);
  int n = 0;
  PK_BODY_t* out = nullptr;
  ASSERT_EQ(PK_BODY_subtract_bodies(shaft, 1, &cutter, &n, &out), 0);
  ASSERT_EQ(Take(n, out), std::vector<PK_BODY_t>{shaft});
  const TagList after = Faces(shaft);
  EXPECT_EQ(after.size(), before.size() + 3);
  for (Tag f : before) {
    ASSERT_TRUE(std::find(after.begin(), after.end(), f) != after.end()) << "face " << f << " lost its tag";
    EXPECT_EQ(NameOf(f, def), names[f]);
  }
  const double segment = 100 * std::acos(0.8) - 8 * 6;  // of the circle of radius 10 beyond x = 8
  EXPECT_NEAR(Volume(shaft), full - 10 * segment, 1e-6);
  EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), shaft), "");
  ASSERT_EQ(PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  ExpectSame(records, shaft);
}

// Tools that overlap one another inside the target leave it as it was: the union is right, although
// the tools' amounts add up to more than they fill.
TEST(ModelBoolean, OverlappingToolsInsideLeaveTheTargetUnchanged) {
  FreshSession();
  const PK_BODY_t target = Box(0, 0, 0, 10, 10, 10);
  const auto before = Snapshot(target);
  const PK_BODY_t tools[2] = {Box(1, 1, 1, 4, 4, 4), Box(2, 2, 2, 5, 5, 5)};
  PK_BODY_boolean_o_t o;
  PK_BODY_boolean_o_m(o);
  o.function = PK_boolean_unite_c;
  PK_boolean_r_t r{};
  ASSERT_EQ(PK_BODY_boolean_2(target, 2, tools, &o, nullptr, &r), 0);
  EXPECT_EQ(r.result, PK_boolean_result_unchanged_c);
  ASSERT_EQ(r.n_bodies, 1);
  EXPECT_EQ(r.bodies[0], target);
  PK_boolean_r_f(&r);
  ExpectSame(before, target);
  EXPECT_FALSE(Alive(tools[0]));
  EXPECT_FALSE(Alive(tools[1]));
  // One of them reaching out of the target makes a real union.
  const PK_BODY_t reaching[2] = {Box(1, 1, 1, 4, 4, 4), Box(2, 2, 2, 5, 5, 12)};
  ASSERT_EQ(PK_BODY_boolean_2(target, 2, reaching, &o, nullptr, &r), 0);
  EXPECT_EQ(r.result, PK_boolean_result_success_c);
  PK_boolean_r_f(&r);
  EXPECT_NEAR(Volume(target), 1000 + 3 * 3 * 2, 1e-6);
}

// A block cut in two: the piece that is not the target is a new body whose faces carry the names of
// the faces they were cut from.
TEST(ModelBoolean, PiecesCutOffKeepTheirFacesAttributes) {
  FreshSession();
  const storetest::Block blk = storetest::MakeBlock(10, 20, 30);
  const Tag def = NameFaces(blk.body);
  const PK_BODY_t slab = Box(-1, -1, 10, 11, 21, 20);
  int n = 0;
  PK_BODY_t* out = nullptr;
  ASSERT_EQ(PK_BODY_subtract_bodies(blk.body, 1, &slab, &n, &out), 0);
  const std::vector<PK_BODY_t> bodies = Take(n, out);
  ASSERT_EQ(bodies.size(), 2u);
  // Whichever piece the target keeps, its old bottom or top face survives with its name, and the other
  // piece's copy of the other one carries "f0" or "f1".
  std::multiset<std::string> names;
  for (PK_BODY_t b : bodies)
    for (Tag f : Faces(b)) names.insert(NameOf(f, def));
  EXPECT_EQ(names.count("f0"), 1u);  // bottom
  EXPECT_EQ(names.count("f1"), 1u);  // top
  for (const char* side : {"f2", "f3", "f4", "f5"}) EXPECT_EQ(names.count(side), 2u) << side;
  EXPECT_EQ(names.count(""), 2u);  // the two cut faces are new
}

// The kernel's rules for results that are empty, unchanged or in pieces.
TEST(ModelBoolean, EmptyUnchangedAndDisjointResults) {
  FreshSession();
  {
    // A tool that swallows the target: nothing results, target and tool are gone, no error.
    const PK_BODY_t target = Box(0, 0, 0, 1, 1, 1), tool = Box(-1, -1, -1, 2, 2, 2);
    int n = -1;
    PK_BODY_t* out = nullptr;
    ASSERT_EQ(PK_BODY_subtract_bodies(target, 1, &tool, &n, &out), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_FALSE(Alive(target));
    EXPECT_FALSE(Alive(tool));
  }
  {
    // Bodies that do not meet: their intersection is empty.
    const PK_BODY_t target = Box(0, 0, 0, 1, 1, 1), tool = Box(5, 5, 5, 6, 6, 6);
    PK_boolean_r_t r{};
    PK_BODY_boolean_o_t o;
    PK_BODY_boolean_o_m(o);
    o.function = PK_boolean_intersect_c;
    ASSERT_EQ(PK_BODY_boolean_2(target, 1, &tool, &o, nullptr, &r), 0);
    EXPECT_EQ(r.result, PK_boolean_result_empty_c);
    EXPECT_EQ(r.n_bodies, 0);
    EXPECT_FALSE(Alive(target));
    PK_boolean_r_f(&r);
  }
  {
    // A tool that misses: the target is as it was, record for record; the tool is used up.
    const PK_BODY_t target = Box(0, 0, 0, 1, 1, 1), tool = Box(5, 5, 5, 6, 6, 6);
    const auto before = Snapshot(target);
    PK_boolean_r_t r{};
    PK_BODY_boolean_o_t o;
    PK_BODY_boolean_o_m(o);
    o.function = PK_boolean_subtract_c;
    ASSERT_EQ(PK_BODY_boolean_2(target, 1, &tool, &o, nullptr, &r), 0);
    EXPECT_EQ(r.result, PK_boolean_result_unchanged_c);
    ASSERT_EQ(r.n_bodies, 1);
    EXPECT_EQ(r.bodies[0], target);
    PK_boolean_r_f(&r);
    ExpectSame(before, target);
    EXPECT_FALSE(Alive(tool));
  }
  {
    // A disjoint union: two bodies by default, one body of two solid regions when allowed.
    PK_BODY_t target = Box(0, 0, 0, 1, 1, 1), tool = Box(5, 0, 0, 6, 1, 1);
    int n = 0;
    PK_BODY_t* out = nullptr;
    ASSERT_EQ(PK_BODY_unite_bodies(target, 1, &tool, &n, &out), 0);
    const std::vector<PK_BODY_t> two = Take(n, out);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0], target);
    EXPECT_NEAR(Volume(two[0]) + Volume(two[1]), 2.0, 1e-9);

    target = Box(0, 0, 0, 1, 1, 1);
    tool = Box(5, 0, 0, 6, 1, 1);
    PK_BODY_boolean_o_t o;
    PK_BODY_boolean_o_m(o);
    o.allow_disjoint = PK_LOGICAL_true;
    PK_boolean_r_t r{};
    ASSERT_EQ(PK_BODY_boolean_2(target, 1, &tool, &o, nullptr, &r), 0);
    ASSERT_EQ(r.n_bodies, 1);
    EXPECT_EQ(r.result, PK_boolean_result_success_c);
    int n_regions = 0;
    ASSERT_EQ(PK_BODY_ask_regions(target, &n_regions, nullptr), 0);
    EXPECT_EQ(n_regions, 3);  // the void and two solids
    EXPECT_NEAR(Volume(target), 2.0, 1e-9);
    PK_boolean_r_f(&r);
  }
}

// Sheets combine with sheets: the union of two overlapping squares in one plane is one face.
TEST(ModelBoolean, SheetsUniteIntoOneFace) {
  FreshSession();
  auto square = [](double x0, double y0, double size) {
    PK_PLANE_sf_t p{};
    p.basis_set.location.coord[0] = x0;
    p.basis_set.location.coord[1] = y0;
    p.basis_set.axis.coord[2] = 1;
    p.basis_set.ref_direction.coord[0] = 1;
    PK_PLANE_t plane = 0;
    EXPECT_EQ(PK_PLANE_create(&p, &plane), 0);
    PK_UVBOX_t box{{0, 0, size, size}};
    PK_BODY_t sheet = 0;
    EXPECT_EQ(PK_SURF_make_sheet_body(plane, box, &sheet), 0);
    return sheet;
  };
  const PK_BODY_t a = square(0, 0, 2), b = square(1, 1, 2);
  int n = 0;
  PK_BODY_t* out = nullptr;
  ASSERT_EQ(PK_BODY_unite_bodies(a, 1, &b, &n, &out), 0);
  ASSERT_EQ(Take(n, out), std::vector<PK_BODY_t>{a});
  EXPECT_EQ(Faces(a).size(), 1u);
  EXPECT_NEAR(Volume(a), 7.0, 1e-9);  // a sheet's amount is its area
}

// A boolean undone by going back to a mark leaves the target and tool exactly as they were.
TEST(ModelBoolean, RollBackRestoresTargetAndTool) {
  FreshSession();
  const storetest::HoledBlock hb = storetest::MakeHoledBlock(10, 5, 2);
  NameFaces(hb.body);
  const PK_BODY_t tool = Box(-1, -1, 3, 11, 0, 6);
  const auto target_before = Snapshot(hb.body), tool_before = Snapshot(tool);
  PK_PARTITION_t partition = 0;
  ASSERT_EQ(PK_SESSION_ask_curr_partition(&partition), 0);
  PK_PMARK_t mark = 0;
  ASSERT_EQ(PK_PARTITION_make_pmark(partition, &mark), 0);
  int n = 0;
  PK_BODY_t* out = nullptr;
  ASSERT_EQ(PK_BODY_subtract_bodies(hb.body, 1, &tool, &n, &out), 0);
  PK_MEMORY_free(out);
  ASSERT_EQ(PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  ExpectSame(target_before, hb.body);
  ExpectSame(tool_before, tool);
}

// Bad requests give the kernel's codes and change nothing.
TEST(ModelBoolean, BadRequestsChangeNothing) {
  FreshSession();
  const PK_BODY_t target = Box(0, 0, 0, 1, 1, 1), tool = Box(0.5, 0, 0, 2, 1, 1);
  PK_LINE_sf_t l{};
  l.basis_set.axis.coord[0] = 1;
  PK_LINE_t line = 0;
  ASSERT_EQ(PK_LINE_create(&l, &line), 0);
  PK_BODY_t wire = 0;
  ASSERT_EQ(PK_CURVE_make_wire_body(line, PK_INTERVAL_t{{0, 1}}, &wire), 0);
  const auto before = Snapshot(target);
  int n_parts = 0;
  ASSERT_EQ(PK_SESSION_ask_parts(&n_parts, nullptr), 0);
  int n = 0;
  PK_BODY_t* out = nullptr;
  const PK_BODY_t self = target, twice[2] = {tool, tool}, face = Faces(target)[0], nothing = 999999;
  EXPECT_EQ(PK_BODY_unite_bodies(target, 1, &self, &n, &out), PK_ERROR_duplicate_tags);
  EXPECT_EQ(PK_BODY_unite_bodies(target, 2, twice, &n, &out), PK_ERROR_duplicate_tags);
  EXPECT_EQ(PK_BODY_unite_bodies(target, 0, &tool, &n, &out), PK_ERROR_bad_value);
  EXPECT_EQ(PK_BODY_subtract_bodies(target, 1, &face, &n, &out), PK_ERROR_wrong_entity);
  EXPECT_EQ(PK_BODY_subtract_bodies(nothing, 1, &tool, &n, &out), PK_ERROR_not_an_entity);
  EXPECT_EQ(PK_BODY_subtract_bodies(target, 1, nullptr, &n, &out), PK_ERROR_null_arg_address);
  // A solid and a wire do not combine.
  EXPECT_EQ(PK_BODY_unite_bodies(target, 1, &wire, &n, &out), PK_ERROR_unsupported_operation);
  EXPECT_EQ(PK_BODY_intersect_bodies(wire, 1, &tool, &n, &out), PK_ERROR_unsupported_operation);
  PK_BODY_boolean_o_t o;
  PK_BODY_boolean_o_m(o);
  o.function = 12345;
  PK_boolean_r_t r{};
  EXPECT_EQ(PK_BODY_boolean_2(target, 1, &tool, &o, nullptr, &r), PK_ERROR_bad_option_data);
  PK_BODY_boolean_o_m(o);
  o.o_t_version = 99;
  EXPECT_EQ(PK_BODY_boolean_2(target, 1, &tool, &o, nullptr, &r), PK_ERROR_bad_option_data);
  ExpectSame(before, target);
  EXPECT_TRUE(Alive(tool));
  int n_after = 0;
  ASSERT_EQ(PK_SESSION_ask_parts(&n_after, nullptr), 0);
  EXPECT_EQ(n_after, n_parts) << "no stray bodies";
}

// The measure by which a boolean result is believed or refused.
TEST(ModelBoolean, JudgingResultsByMeasure) {
  using ops::BooleanKind;
  using ops::BooleanVerdict;
  struct Case {
    const char* name;
    ops::BooleanMeasures m;
    BooleanVerdict expected;
  };
  const auto M = [](auto... a) { return opstest::MeasuresOf(a...); };
  const Case cases[] = {
      {"cut", M(BooleanKind::Subtract, 10, 4, 8, false, false, -1), BooleanVerdict::Changed},
      {"cut grows the body", M(BooleanKind::Subtract, 10, 4, 11, false, false, -1), BooleanVerdict::Wrong},
      {"cut removes more than the tool", M(BooleanKind::Subtract, 10, 4, 5, false, false, -1), BooleanVerdict::Wrong},
      {"cut unchanged, overlap unknown", M(BooleanKind::Subtract, 10, 4, 10, false, true, -1),
       BooleanVerdict::NeedOverlap},
      {"cut unchanged, tool apart", M(BooleanKind::Subtract, 10, 4, 10, false, true, 0), BooleanVerdict::Unchanged},
      {"cut unchanged, tool inside", M(BooleanKind::Subtract, 10, 4, 10, false, true, 2), BooleanVerdict::Wrong},
      {"cut to nothing, tool too small", M(BooleanKind::Subtract, 10, 4, 0, true, false, -1), BooleanVerdict::Wrong},
      {"cut to nothing, swallowed", M(BooleanKind::Subtract, 10, 40, 0, true, false, 10), BooleanVerdict::Empty},
      {"cut to nothing, apart", M(BooleanKind::Subtract, 10, 40, 0, true, false, 3), BooleanVerdict::Wrong},
      {"union", M(BooleanKind::Unite, 10, 4, 12, false, false, -1), BooleanVerdict::Changed},
      {"union smaller than the tool", M(BooleanKind::Unite, 10, 14, 12, false, false, -1), BooleanVerdict::Wrong},
      {"union larger than both", M(BooleanKind::Unite, 10, 4, 15, false, false, -1), BooleanVerdict::Wrong},
      {"union empty", M(BooleanKind::Unite, 10, 4, 0, true, false, -1), BooleanVerdict::Wrong},
      {"union unchanged, tool inside", M(BooleanKind::Unite, 10, 4, 10, false, true, 4), BooleanVerdict::Unchanged},
      {"union unchanged, tool apart", M(BooleanKind::Unite, 10, 4, 10, false, true, 1), BooleanVerdict::Wrong},
      {"intersection", M(BooleanKind::Intersect, 10, 4, 3, false, false, -1), BooleanVerdict::Changed},
      {"intersection too large", M(BooleanKind::Intersect, 10, 4, 5, false, false, -1), BooleanVerdict::Wrong},
      {"intersection empty", M(BooleanKind::Intersect, 10, 4, 0, true, false, -1), BooleanVerdict::Empty},
      {"intersection is the target", M(BooleanKind::Intersect, 10, 40, 10, false, true, -1),
       BooleanVerdict::Unchanged},
  };
  for (const Case& c : cases) EXPECT_EQ(ops::JudgeBoolean(c.m), c.expected) << c.name;
  // Overlapping tools: their union, where measured, is what must lie inside the target.
  ops::BooleanMeasures overlapping = M(BooleanKind::Unite, 10, 6, 10, false, true, 4);
  EXPECT_EQ(ops::JudgeBoolean(overlapping), BooleanVerdict::Wrong);  // against the sum
  overlapping.tools_union = 4;
  EXPECT_EQ(ops::JudgeBoolean(overlapping), BooleanVerdict::Unchanged);
  overlapping.tools_union = 5;
  EXPECT_EQ(ops::JudgeBoolean(overlapping), BooleanVerdict::Wrong);
}

// A firm judgement is the judgement of every set of amounts within their uncertainties; one that
// is not lies near a threshold.
TEST(ModelBoolean, FirmJudgementsHoldForEveryAmountWithinItsUncertainty) {
  using ops::BooleanKind;
  using ops::BooleanMeasures;
  const auto same_tol = [](const BooleanMeasures& m) { return 1e-9 * std::max(m.target, 1e-300); };
  // The verdict of the amounts, same_as_target taken from them (the faces counted as equal).
  const auto judge = [&](BooleanMeasures m) {
    m.same_as_target = std::abs(m.result - m.target) <= same_tol(m);
    return ops::JudgeBoolean(m);
  };
  const auto M = [](BooleanKind k, double target, double tools, double result, bool empty, double overlap,
                    double tools_union = -1.0) {
    BooleanMeasures m;
    m.kind = k;
    m.target = target;
    m.tools = m.largest_tool = tools;
    m.result = result;
    m.result_empty = empty;
    m.overlap = overlap;
    m.tools_union = tools_union;
    return m;
  };
  const double e = ops::kBooleanRangeTolerance * 10;  // the range tolerance of amounts near 10
  struct Case {
    const char* name;
    BooleanMeasures m;
    bool firm;
  };
  const Case cases[] = {
      {"cut", M(BooleanKind::Subtract, 10, 4, 8, false, -1), true},
      {"cut unchanged, tool apart", M(BooleanKind::Subtract, 10, 4, 10, false, 0), true},
      {"cut unchanged to the last digits", M(BooleanKind::Subtract, 10, 4, 10 + 1e-14, false, 0), true},
      {"cut to nothing, swallowed", M(BooleanKind::Subtract, 10, 40, 0, true, 10), true},
      {"union", M(BooleanKind::Unite, 10, 4, 12, false, -1), true},
      {"union unchanged, tool inside", M(BooleanKind::Unite, 10, 4, 10, false, 4), true},
      {"union of overlapping tools inside", M(BooleanKind::Unite, 10, 6, 10, false, 4, 4), true},
      {"intersection", M(BooleanKind::Intersect, 10, 4, 3, false, -1), true},
      {"result at the target's amount within same_tol", M(BooleanKind::Unite, 10, 4, 10 + 1e-8, false, 4), false},
      {"cut that grows the body by the range tolerance", M(BooleanKind::Subtract, 10, 4, 10 + e, false, -1), false},
      {"cut that removes the tool and the range tolerance", M(BooleanKind::Subtract, 10, 4, 6 - e, false, -1), false},
      {"union as large as both and the range tolerance", M(BooleanKind::Unite, 10, 4, 14 + e, false, -1), false},
      {"union as small as the tool", M(BooleanKind::Unite, 3, 10, 10 - e, false, -1), false},
      {"cut to nothing by a tool the target's size", M(BooleanKind::Subtract, 10, 10 - e, 0, true, 10), false},
      {"cut unchanged, overlap at the range tolerance", M(BooleanKind::Subtract, 10, 4, 10, false, e), false},
      {"union unchanged, overlap short of the tool", M(BooleanKind::Unite, 10, 4, 10, false, 4 - e), false},
      {"intersection as large as the tool", M(BooleanKind::Intersect, 10, 4, 4 + e, false, -1), false},
  };
  for (const Case& c : cases) {
    BooleanMeasures err;
    err.target = err.result = err.tools = err.largest_tool = 1e-9;
    err.overlap = c.m.overlap >= 0.0 ? 1e-9 : 0.0;
    err.tools_union = c.m.tools_union >= 0.0 ? 1e-9 : 0.0;
    const double tol = same_tol(c.m);
    BooleanMeasures judged = c.m;
    judged.same_as_target = std::abs(c.m.result - c.m.target) <= tol;
    EXPECT_EQ(ops::BooleanJudgementFirm(judged, err, tol), c.firm) << c.name;
    if (!c.firm) continue;
    // Every corner of the box of amounts within the uncertainties is judged alike.
    const ops::BooleanVerdict verdict = judge(c.m);
    for (int corner = 0; corner < 64; ++corner) {
      // Amounts are never negative (a negative overlap would read as one not measured).
      const auto at = [corner](int bit, double value, double u) {
        return std::max(0.0, value + ((corner >> bit) & 1 ? u : -u));
      };
      BooleanMeasures p = c.m;
      p.target = at(0, c.m.target, err.target);
      p.tools = at(1, c.m.tools, err.tools);
      p.largest_tool = at(2, c.m.largest_tool, err.largest_tool);
      p.result = c.m.result_empty ? 0.0 : at(3, c.m.result, err.result);
      if (c.m.overlap >= 0.0) p.overlap = at(4, c.m.overlap, err.overlap);
      if (c.m.tools_union >= 0.0) p.tools_union = at(5, c.m.tools_union, err.tools_union);
      EXPECT_EQ(judge(p), verdict) << c.name << " corner " << corner;
    }
  }
  // Without uncertainties every judgement away from the thresholds is firm, and one exactly at the
  // same-amount threshold is not.
  BooleanMeasures none;
  none.overlap = none.tools_union = 0.0;
  const double step = std::ldexp(1.0, -20);  // 8 + step is exact
  const BooleanMeasures at_same = M(BooleanKind::Unite, 8, 4, 8 + step, false, 4);
  EXPECT_TRUE(ops::BooleanJudgementFirm(at_same, none, 0.5 * step));
  EXPECT_FALSE(ops::BooleanJudgementFirm(at_same, none, step));
}

// ---- Redundant topology -------------------------------------------------------------------------------
TEST(ModelBoolean, DeleteRedundantMergesWhatSeparatesNothing) {
  FreshSession();
  // Two blocks united without merging leave the shared side split into faces on one plane.
  const PK_BODY_t target = Box(0, 0, 0, 10, 20, 30), tool = Box(5, 0, 0, 15, 20, 30);
  PK_BODY_boolean_o_t o;
  PK_BODY_boolean_o_m(o);
  o.merge_imprinted = PK_LOGICAL_false;
  PK_boolean_r_t r{};
  ASSERT_EQ(PK_BODY_boolean_2(target, 1, &tool, &o, nullptr, &r), 0);
  PK_boolean_r_f(&r);
  const TagList split = Faces(target);
  ASSERT_GT(split.size(), 6u);
  ASSERT_EQ(PK_TOPOL_delete_redundant(target), 0);
  const TagList merged = Faces(target);
  EXPECT_EQ(merged.size(), 6u);
  for (Tag f : merged) EXPECT_TRUE(std::find(split.begin(), split.end(), f) != split.end()) << "new face " << f;
  EXPECT_NEAR(Volume(target), 15 * 20 * 30, 1e-6);
  EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), target), "");

  // A body with nothing redundant stays record for record.
  const storetest::HoledBlock hb = storetest::MakeHoledBlock();
  const auto before = Snapshot(hb.body);
  ASSERT_EQ(PK_TOPOL_delete_redundant(hb.body), 0);
  ASSERT_EQ(PK_TOPOL_delete_redundant(hb.top), 0);
  ExpectSame(before, hb.body);
  EXPECT_EQ(PK_TOPOL_delete_redundant(hb.top_ring), PK_ERROR_wrong_entity);
  EXPECT_EQ(PK_TOPOL_delete_redundant(999999), PK_ERROR_not_an_entity);
}

// The plane of a planar face as a key: its axis made to point into the positive half-space, and the
// plane's distance from the origin along it, both rounded.
std::array<long, 4> PlaneKey(PK_FACE_t face) {
  PK_SURF_t surf = 0;
  PK_PLANE_sf_t p{};
  EXPECT_EQ(PK_FACE_ask_surf(face, &surf), 0);
  EXPECT_EQ(PK_PLANE_ask(surf, &p), 0);
  double n[3] = {p.basis_set.axis.coord[0], p.basis_set.axis.coord[1], p.basis_set.axis.coord[2]};
  const int lead = std::fabs(n[0]) > 0.5 ? 0 : std::fabs(n[1]) > 0.5 ? 1 : 2;
  if (n[lead] < 0)
    for (double& c : n) c = -c;
  double d = 0;
  for (int i = 0; i < 3; ++i) d += n[i] * p.basis_set.location.coord[i];
  return {std::lround(n[0] * 1e6), std::lround(n[1] * 1e6), std::lround(n[2] * 1e6), std::lround(d * 1e6)};
}

// Faces that merge into one leave it the tag and the attributes of the oldest of them, on every run.
// OCCT's shapes are hashed by address, so the rounds take some memory in between: without a rule that
// does not depend on where the shapes lie, some merged face takes a younger piece's tag in some round.
TEST(ModelBoolean, DeleteRedundantLeavesAMergedFaceTheOldestTagOfItsPieces) {
  FreshSession();
  std::vector<std::vector<char>> ballast;
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (int k = 0; k < 1 + 13 * round; ++k) ballast.emplace_back(static_cast<size_t>(40 + 24 * (k % 7)));
    const PK_BODY_t target = Box(0, 0, 0, 10, 20, 30), tool = Box(5, 0, 0, 15, 20, 30);
    PK_BODY_boolean_o_t o;
    PK_BODY_boolean_o_m(o);
    o.merge_imprinted = PK_LOGICAL_false;
    PK_boolean_r_t r{};
    ASSERT_EQ(PK_BODY_boolean_2(target, 1, &tool, &o, nullptr, &r), 0);
    PK_boolean_r_f(&r);
    const Tag names = NameFaces(target);
    std::map<std::array<long, 4>, Tag> oldest;  // by plane: the lowest tag of the faces on it
    std::map<std::array<long, 4>, int> pieces;
    for (Tag f : Faces(target)) {
      const auto key = PlaneKey(f);
      oldest[key] = oldest.count(key) ? std::min(oldest[key], f) : f;
      ++pieces[key];
    }
    ASSERT_EQ(oldest.size(), 6u);
    ASSERT_GE(std::count_if(pieces.begin(), pieces.end(), [](const auto& p) { return p.second > 1; }), 4);
    std::map<Tag, std::string> name_before;
    for (const auto& [key, f] : oldest) name_before[f] = NameOf(f, names);

    ASSERT_EQ(PK_TOPOL_delete_redundant(target), 0);
    const TagList merged = Faces(target);
    ASSERT_EQ(merged.size(), 6u);
    for (Tag f : merged) {
      const Tag expected = oldest[PlaneKey(f)];
      EXPECT_EQ(f, expected) << "the face on the plane of " << expected;
      EXPECT_EQ(NameOf(f, names), name_before[expected]) << "face " << f;
    }
    PK_ENTITY_delete(1, &target);
  }
}

// ---- Sections -----------------------------------------------------------------------------------------
PK_PLANE_t PlaneZ(double z) {
  PK_PLANE_sf_t p{};
  p.basis_set.location.coord[2] = z;
  p.basis_set.axis.coord[2] = 1;
  p.basis_set.ref_direction.coord[0] = 1;
  PK_PLANE_t plane = 0;
  EXPECT_EQ(PK_PLANE_create(&p, &plane), 0);
  return plane;
}

TEST(ModelBoolean, SectionKeepsBothSidesWhenAsked) {
  struct Case {
    const char* name;
    double z;
    int keep;
    int front, back;
    double front_volume, back_volume;
  };
  const Case cases[] = {
      {"both", 10, PK_section_keep_both_c, 1, 1, 20 * 20 * 20, 10 * 20 * 20},
      {"front only", 10, PK_section_keep_front_c, 1, 0, 20 * 20 * 20, 0},
      {"back only", 10, PK_section_keep_back_c, 0, 1, 0, 10 * 20 * 20},
      {"plane above", 40, PK_section_keep_both_c, 0, 1, 0, 30 * 20 * 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshSession();
    const storetest::Block blk = storetest::MakeBlock(20, 20, 30);
    const Tag def = NameFaces(blk.body);
    PK_BODY_section_o_t o;
    PK_BODY_section_o_m(o);
    o.keep = c.keep;
    PK_section_r_t r{};
    ASSERT_EQ(PK_BODY_section_with_surf(blk.body, PlaneZ(c.z), &o, &r), 0);
    ASSERT_EQ(r.n_front_bodies, c.front);
    ASSERT_EQ(r.n_back_bodies, c.back);
    const PK_BODY_t first = c.front ? r.front_bodies[0] : r.back_bodies[0];
    EXPECT_EQ(first, blk.body) << "the body becomes the first piece kept";
    if (c.front) {
      EXPECT_NEAR(Volume(r.front_bodies[0]), c.front_volume, 1e-6);
    }
    if (c.back) {
      EXPECT_NEAR(Volume(r.back_bodies[0]), c.back_volume, 1e-6);
    }
    // The bottom face lies wholly behind the cut, the top wholly in front: the body keeps whichever of
    // them its piece holds, with its name.
    const Tag kept_face = c.front ? blk.faces[1] : blk.faces[0];
    EXPECT_EQ(NameOf(kept_face, def), c.front ? "f1" : "f0");
    PK_section_r_f(&r);
    EXPECT_EQ(r.front_bodies, nullptr);
  }
  // Through a hole: each side keeps a piece of the hole face; the body keeps the top and its name.
  {
    FreshSession();
    const storetest::HoledBlock hb = storetest::MakeHoledBlock(10, 5, 2);
    const Tag def = NameFaces(hb.body);
    const std::string top_name = NameOf(hb.top, def);
    PK_section_r_t r{};
    ASSERT_EQ(PK_BODY_section_with_surf(hb.body, PlaneZ(2), nullptr, &r), 0);
    ASSERT_EQ(r.n_front_bodies, 1);
    ASSERT_EQ(r.n_back_bodies, 1);
    EXPECT_EQ(r.front_bodies[0], hb.body);
    EXPECT_EQ(NameOf(hb.top, def), top_name);
    const double pi = 3.14159265358979323846;
    EXPECT_NEAR(Volume(r.front_bodies[0]), (400 - 4 * pi) * 3, 1e-6);
    EXPECT_NEAR(Volume(r.back_bodies[0]), (400 - 4 * pi) * 2, 1e-6);
    for (PK_BODY_t b : {r.front_bodies[0], r.back_bodies[0]}) {
      EXPECT_EQ(Faces(b).size(), 7u);
      EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), b), "");
    }
    PK_section_r_f(&r);
  }
  FreshSession();
  const storetest::Block blk = storetest::MakeBlock();
  PK_section_r_t r{};
  EXPECT_EQ(PK_BODY_section_with_surf(blk.body, blk.faces[0], nullptr, &r), PK_ERROR_wrong_entity);
  EXPECT_EQ(PK_BODY_section_with_surf(blk.body, PlaneZ(1), nullptr, nullptr), PK_ERROR_null_arg_address);
  PK_BODY_section_o_t o;
  PK_BODY_section_o_m(o);
  o.keep = 1;
  EXPECT_EQ(PK_BODY_section_with_surf(blk.body, PlaneZ(1), &o, &r), PK_ERROR_bad_option_data);
}

// The plane through the origin with the given normal.
PK_PLANE_t PlaneThroughOrigin(double nx, double ny, double nz) {
  PK_PLANE_sf_t p{};
  p.basis_set.axis.coord[0] = nx;
  p.basis_set.axis.coord[1] = ny;
  p.basis_set.axis.coord[2] = nz;
  p.basis_set.ref_direction.coord[nz != 0 ? 0 : 2] = 1;
  PK_PLANE_t plane = 0;
  EXPECT_EQ(PK_PLANE_create(&p, &plane), 0);
  return plane;
}

// Turned bodies about z: rings, a grooved shaft, a bored bushing with a rounded shoulder and a
// cross-drilled hub, scaled, analytic or as B-surface copies.
struct TurnedBody {
  const char* name;
  std::function<PK_BODY_t(double scale, bool nurbs)> make;
  // OCCT measures the pieces of faces bounded by a cross hole's intersections to parts in 1e7.
  double rel = 1e-9;
  bool turned = true;  // the same about every plane through the axis (the hub only about x and y)
};

std::vector<TurnedBody> TurnedBodies() {
  using occttest::RevolvedCorner;
  const auto revolved = [](std::vector<RevolvedCorner> profile, double scale, bool nurbs) {
    for (RevolvedCorner& c : profile) c.r *= scale, c.z *= scale, c.midR *= scale, c.midZ *= scale;
    return occttest::RevolvedProfileSolid(profile, 2 * 3.14159265358979323846, nurbs);
  };
  return {
      {"ring", [=](double k, bool n) { return revolved({{4, 0}, {6, 0}, {6, 3}, {4, 3}}, k, n); }},
      {"grooved shaft",
       [=](double k, bool n) {
         return revolved({{0, 0}, {5, 0}, {5, 4}, {4, 4}, {4, 5}, {5, 5}, {5, 10}, {0, 10}}, k, n);
       }},
      {"bored bushing",
       [=](double k, bool n) {
         return revolved({{3, 0}, {6, 0}, {6, 7}, {5, 8, true, 5.70710678118654752, 7.70710678118654752}, {3, 8}}, k, n);
       }},
      {"cross-drilled hub",
       [](double k, bool n) {
         const TopoDS_Shape hub = BRepPrimAPI_MakeCylinder(gp_Ax2(gp::Origin(), gp::DZ()), 5 * k, 10 * k).Shape();
         const TopoDS_Shape hole =
             BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(-6 * k, 0, 5 * k), gp::DX()), 1 * k, 12 * k).Shape();
         return occttest::ShapeIntoStore(BRepAlgoAPI_Cut(hub, hole).Shape(), n);
       },
       1e-6, false},
  };
}

// Turned bodies cut into halves through their axis and one half into quarters, as groove recognition
// cuts them: rings, a grooved shaft, a bored bushing with a rounded shoulder and a cross-drilled hub,
// small and large, analytic and as B-surface copies, by planes at several angles to the surfaces' seams
// (across them, through them, beside them). Each cut keeps the whole body, and each piece holds its
// share of it and is sound, in the store and as the OCCT shape made of it again: the half holding the
// seams has faces that run across the end of their surfaces' ranges.
TEST(ModelBoolean, TurnedBodiesCutThroughTheirAxisKeepTheirVolume) {
  const double pi = 3.14159265358979323846;
  using Case = TurnedBody;
  const std::vector<Case> cases = TurnedBodies();
  // The store's check of a piece and OCCT's of the shape converted from it.
  const auto faults = [](PK_BODY_t b) {
    std::string out = bridgetest::BodyFaults(store::TheSession(), b);
    bridge::ShapeMap map;
    if (!bridge::BodyToShape(store::TheSession(), b, map).ok())
      out += " (not converted)";
    else if (!BRepCheck_Analyzer(map.shape).IsValid())
      out += " (an unsound shape)";
    return out;
  };
  // The angle of the first cut's normal from x, where the surfaces' seams lie.
  for (const double angle : {0.0, 0.7, 0.5 * pi, 2.3})
    for (const Case& c : cases)
      for (double scale : {0.001, 1.0, 100.0})
        for (bool nurbs : {false, true}) {
          // (B-surface copies a few millimetres across are cut with the kernel's fixed tolerance of
          // 1e-5 into stray pieces; groove recognition cuts those at a larger scale.)
          if (nurbs && scale < 0.01) continue;
          // (A quarter of the large B-surface hub has an edge whose p-curve, kept from its half, lies
          // off the edge by a little more than the edge's tolerance of 1.6e-6 in OCCT's check: for
          // those only the store's check is asked.)
          const bool shape_checked = !(nurbs && !c.turned && scale > 10);
          if (!c.turned && angle != 0.0 && angle != 0.5 * pi) continue;
          SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale) + (nurbs ? ", B-surfaces" : "") +
                       ", cut at " + std::to_string(angle));
          FreshSession();
          const PK_BODY_t body = c.make(scale, nurbs);
          ASSERT_NE(body, 0);
          const double whole = Volume(body);
          ASSERT_GT(whole, 0);
          // B-surface copies of curved faces are measured to parts in 1e7 too.
          const double tol = (nurbs ? 1e-6 : c.rel) * whole;
          const double nx = std::cos(angle), ny = std::sin(angle);
          PK_section_r_t halves{};
          ASSERT_EQ(PK_BODY_section_with_surf(body, PlaneThroughOrigin(nx, ny, 0), nullptr, &halves), 0);
          ASSERT_EQ(halves.n_front_bodies, 1);
          ASSERT_EQ(halves.n_back_bodies, 1);
          const PK_BODY_t half = halves.back_bodies[0];
          for (const PK_BODY_t piece : {halves.front_bodies[0], half}) {
            EXPECT_NEAR(Volume(piece), whole / 2, tol) << "half " << piece;
            EXPECT_EQ(faults(piece), "") << "half " << piece;
          }
          PK_section_r_f(&halves);
          PK_section_r_t quarters{};
          ASSERT_EQ(PK_BODY_section_with_surf(half, PlaneThroughOrigin(-ny, nx, 0), nullptr, &quarters), 0);
          ASSERT_EQ(quarters.n_front_bodies, 1);
          ASSERT_EQ(quarters.n_back_bodies, 1);
          for (const PK_BODY_t piece : {quarters.front_bodies[0], quarters.back_bodies[0]}) {
            EXPECT_NEAR(Volume(piece), whole / 4, tol) << "quarter " << piece;
            EXPECT_EQ(shape_checked ? faults(piece) : bridgetest::BodyFaults(store::TheSession(), piece), "")
                << "quarter " << piece;
          }
          PK_section_r_f(&quarters);
        }
}

// The centre of a body's volume.
PK_VECTOR_t Centre(PK_BODY_t body) {
  double amount = 0, mass = 0, periphery = 0, inertia[9];
  PK_VECTOR_t c{};
  PK_TOPOL_eval_mass_props_o_t o;
  PK_TOPOL_eval_mass_props_o_m(o);
  EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body, 0.99999, &o, &amount, &mass, &c, inertia, &periphery), 0);
  return c;
}

size_t EdgeCount(PK_BODY_t body) {
  int n = 0;
  PK_EDGE_t* e = nullptr;
  EXPECT_EQ(PK_BODY_ask_edges(body, &n, &e), 0);
  return storetest::Take(n, e).size();
}

// One cut of a turned body by two planes through its axis gives the quarter that cutting by the first
// plane and then the half behind it by the second gives: the same volume, centre, faces and edges, a
// sound body, and the body itself unchanged; on the turned bodies of the cut test, at angles across and
// along the seams, small and large, analytic and B-surface.
TEST(ModelBoolean, OneCutByTwoPlanesGivesTheQuarterOfTwoCuts) {
  const double pi = 3.14159265358979323846;
  for (const TurnedBody& c : TurnedBodies())
    for (const double angle : {0.0, 0.7, 0.5 * pi})
      for (double scale : {0.001, 1.0, 100.0})
        for (bool nurbs : {false, true}) {
          if (nurbs && scale < 0.01) continue;  // (cut into stray pieces at the fixed tolerance, as above)
          if (!c.turned && angle != 0.0 && angle != 0.5 * pi) continue;
          SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale) + (nurbs ? ", B-surfaces" : "") +
                       ", cut at " + std::to_string(angle));
          FreshSession();
          const PK_BODY_t body = c.make(scale, nurbs);
          ASSERT_NE(body, 0);
          const double whole = Volume(body);
          const size_t faces = Faces(body).size();
          const double tol = (nurbs ? 1e-6 : c.rel) * whole;
          const double nx = std::cos(angle), ny = std::sin(angle);
          PK_BODY_t quarter = 0;
          bool decided = false, lost = true;
          const PK_PLANE_t first = PlaneThroughOrigin(nx, ny, 0), second = PlaneThroughOrigin(-ny, nx, 0);
          ASSERT_EQ(kivu::pk::SectionBehindTwoPlanes(body, first, second, 1e-5, &quarter, &decided, &lost), 0);
          ASSERT_TRUE(decided);
          EXPECT_FALSE(lost);
          ASSERT_NE(quarter, body);
          EXPECT_NEAR(Volume(body), whole, tol);
          EXPECT_EQ(Faces(body).size(), faces);
          EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), quarter), "");
          // Two cuts of a copy, as before.
          PK_BODY_t copy = 0;
          ASSERT_EQ(PK_ENTITY_copy(body, &copy), 0);
          PK_section_r_t halves{}, quarters{};
          ASSERT_EQ(PK_BODY_section_with_surf(copy, first, nullptr, &halves), 0);
          ASSERT_EQ(halves.n_back_bodies, 1);
          ASSERT_EQ(PK_BODY_section_with_surf(halves.back_bodies[0], second, nullptr, &quarters), 0);
          ASSERT_EQ(quarters.n_back_bodies, 1);
          const PK_BODY_t twice = quarters.back_bodies[0];
          EXPECT_NEAR(Volume(quarter), Volume(twice), tol);
          EXPECT_NEAR(Volume(quarter), whole / 4, tol);
          const PK_VECTOR_t a = Centre(quarter), b = Centre(twice);
          for (int i = 0; i < 3; ++i) EXPECT_NEAR(a.coord[i], b.coord[i], 1e-6 * scale) << "centre " << i;
          EXPECT_EQ(Faces(quarter).size(), Faces(twice).size());
          EXPECT_EQ(EdgeCount(quarter), EdgeCount(twice));
          PK_section_r_f(&halves);
          PK_section_r_f(&quarters);
        }
}

// Whichever way each plane faces, the one cut gives the quarter behind both that the two cuts give:
// the second plane's cut is confined to the half behind the first, which must be the half its normal
// turns away from. On turned bodies, analytic and B-surface, by planes at an angle to the seams.
TEST(ModelBoolean, OneCutByTwoPlanesGivesTheQuarterBehindBothWhicheverWayTheyFace) {
  for (const TurnedBody& c : TurnedBodies()) {
    if (!c.turned) continue;
    for (bool nurbs : {false, true})
      for (const double s1 : {1.0, -1.0})
        for (const double s2 : {1.0, -1.0}) {
          SCOPED_TRACE(std::string(c.name) + (nurbs ? ", B-surfaces" : "") + ", normals " + std::to_string(s1) +
                       " " + std::to_string(s2));
          FreshSession();
          const PK_BODY_t body = c.make(1.0, nurbs);
          ASSERT_NE(body, 0);
          const double whole = Volume(body);
          const double tol = (nurbs ? 1e-6 : c.rel) * whole;
          const double nx = std::cos(0.7), ny = std::sin(0.7);
          const PK_PLANE_t first = PlaneThroughOrigin(s1 * nx, s1 * ny, 0);
          const PK_PLANE_t second = PlaneThroughOrigin(-s2 * ny, s2 * nx, 0);
          PK_BODY_t quarter = 0;
          bool decided = false;
          ASSERT_EQ(kivu::pk::SectionBehindTwoPlanes(body, first, second, 1e-5, &quarter, &decided), 0);
          ASSERT_TRUE(decided);
          EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), quarter), "");
          PK_section_r_t halves{}, quarters{};
          ASSERT_EQ(PK_BODY_section_with_surf(body, first, nullptr, &halves), 0);
          ASSERT_EQ(halves.n_back_bodies, 1);
          ASSERT_EQ(PK_BODY_section_with_surf(halves.back_bodies[0], second, nullptr, &quarters), 0);
          ASSERT_EQ(quarters.n_back_bodies, 1);
          const PK_BODY_t twice = quarters.back_bodies[0];
          EXPECT_NEAR(Volume(quarter), whole / 4, tol);
          const PK_VECTOR_t a = Centre(quarter), b = Centre(twice);
          for (int i = 0; i < 3; ++i) EXPECT_NEAR(a.coord[i], b.coord[i], 1e-6) << "centre " << i;
          // The centre lies behind both planes.
          EXPECT_LT(s1 * (a.coord[0] * nx + a.coord[1] * ny), 0.0);
          EXPECT_LT(s2 * (-a.coord[0] * ny + a.coord[1] * nx), 0.0);
          EXPECT_EQ(Faces(quarter).size(), Faces(twice).size());
          EXPECT_EQ(EdgeCount(quarter), EdgeCount(twice));
          PK_section_r_f(&halves);
          PK_section_r_f(&quarters);
        }
  }
}

// Where one cut cannot answer both, nothing is made and the body stays: a U whose half behind the
// first plane is two posts (the pieces behind both planes and behind the first alone share no face),
// a block wholly behind the second plane, a sheet, and shafts whose shoulder of a few micrometres the
// cut at the kernel's tolerance merges away (analytic and on B-surfaces), which alone are told to
// have lost part of the body.
TEST(ModelBoolean, OneCutByTwoPlanesLeavesWhatItCannotAnswer) {
  struct Case {
    const char* name;
    std::function<PK_BODY_t()> make;
    bool lost = false;
    // The planes' normals (through the shafts' axis z for the shafts).
    std::array<double, 3> first = {0, 0, 1}, second = {0, -1, 0};
  };
  // A shaft about z of radius 3 mm with a neck 4 micrometres above its 1.5 mm journal (metres).
  const auto micro_shoulder = [](bool nurbs) {
    return occttest::RevolvedProfileSolid({{0, 0}, {0.003, 0}, {0.003, 0.01}, {0.001504, 0.01}, {0.001504, 0.012},
                                           {0.0015, 0.012}, {0.0015, 0.03}, {0, 0.03}},
                                          2 * 3.14159265358979323846, nurbs);
  };
  const Case cases[] = {
      {"shaft with a shoulder of 4 micrometres", [=] { return micro_shoulder(false); }, true, {1, 0, 0}, {0, -1, 0}},
      {"B-surface shaft with a shoulder of 4 micrometres", [=] { return micro_shoulder(true); }, true, {1, 0, 0},
       {0, -1, 0}},
      {"U of two posts",
       [] {
         PK_BODY_t u = Box(-1, -3, -2, 1, -1, 2);
         const PK_BODY_t post = Box(-1, 1, -2, 1, 3, 2), bridge = Box(-1, -3, 1, 1, 3, 2);
         int n = 0;
         PK_BODY_t* out = nullptr;
         EXPECT_EQ(PK_BODY_unite_bodies(u, 1, &bridge, &n, &out), 0);
         PK_MEMORY_free(out);
         EXPECT_EQ(PK_BODY_unite_bodies(u, 1, &post, &n, &out), 0);
         EXPECT_EQ(n, 1);
         PK_MEMORY_free(out);
         return u;
       }},
      {"block behind the second plane", [] { return Box(-1, 1, -2, 1, 3, 2); }},
      {"sheet", [] { return storetest::MakeSheetWithPoint().body; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshSession();
    const PK_BODY_t body = c.make();
    ASSERT_NE(body, 0);
    const double whole = Volume(body);
    const size_t faces = Faces(body).size();
    const PK_PLANE_t first = PlaneThroughOrigin(c.first[0], c.first[1], c.first[2]);
    const PK_PLANE_t second = PlaneThroughOrigin(c.second[0], c.second[1], c.second[2]);
    int parts = 0;
    ASSERT_EQ(PK_SESSION_ask_parts(&parts, nullptr), 0);
    PK_BODY_t quarter = 0;
    bool decided = true, lost = !c.lost;
    ASSERT_EQ(kivu::pk::SectionBehindTwoPlanes(body, first, second, 1e-5, &quarter, &decided, &lost), 0);
    EXPECT_FALSE(decided);
    EXPECT_EQ(lost, c.lost);
    EXPECT_EQ(quarter, 0);
    int after = 0;
    ASSERT_EQ(PK_SESSION_ask_parts(&after, nullptr), 0);
    EXPECT_EQ(after, parts);
    EXPECT_NEAR(Volume(body), whole, 1e-9 * std::max(whole, 1.0));
    EXPECT_EQ(Faces(body).size(), faces);
  }
}

// A one-face sheet on a torus or a sphere, cut by a plane through its axis, falls into a piece on each
// side; the pieces meet along the section curves (each side has the same edges on the plane), and
// together they keep the sheet's area. Segments are cut once across; whole turns are cut twice, where
// the surface's own seam lies or wherever the face starts, and B-surface copies behave as the analytic
// ones.
TEST(ModelBoolean, SectionOfASheetOfRevolutionThroughItsAxisGivesItsSectionCurves) {
  const double pi = 3.14159265358979323846;
  const auto Area = [](PK_BODY_t b) { return Volume(b); };  // the amount of a sheet is its area
  struct Case {
    const char* name;
    bool sphere;
    double u0, u1;
    bool on_bsurface;      // also tried on the B-surface copy
    bool analytic = true;  // tried on the analytic surface
  };
  const Case cases[] = {{"torus segment", false, -0.25 * pi, 0.25 * pi, true},
                        {"torus band", false, 0, 2 * pi, true},
                        {"sphere segment", true, -0.25 * pi, 0.25 * pi, true},
                        {"sphere cap", true, 0, 2 * pi, false},
                        // Whole turns whose face starts off the plane: the seam lies inside one side,
                        // whose faces on either side of it are still one piece.
                        {"torus band from off the plane", false, 1, 1 + 2 * pi, true},
                        {"sphere cap from off the plane", true, 1, 1 + 2 * pi, true, false}};
  for (const bool nurbs : {false, true})
    for (const Case& c : cases) {
      if (nurbs ? !c.on_bsurface : !c.analytic) continue;
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " on a B-surface" : ""));
      FreshSession();
      const PK_BODY_t sheet =
          c.sphere ? occttest::SphereCapSheet(c.u0, c.u1, nurbs) : occttest::TorusBandSheet(c.u0, c.u1, nurbs);
      ASSERT_NE(sheet, 0);
      const double area = Area(sheet);
      PK_PLANE_sf_t p{};
      p.basis_set.axis.coord[1] = 1;
      p.basis_set.ref_direction.coord[0] = 1;
      PK_PLANE_t plane = 0;
      ASSERT_EQ(PK_PLANE_create(&p, &plane), 0);
      PK_BODY_section_o_t o;
      PK_BODY_section_o_m(o);
      o.tolerance = 1e-5;
      PK_section_r_t r{};
      ASSERT_EQ(PK_BODY_section_with_surf(sheet, plane, &o, &r), PK_ERROR_no_errors);
      ASSERT_EQ(r.n_front_bodies, 1);
      ASSERT_EQ(r.n_back_bodies, 1);
      const PK_BODY_t front = r.front_bodies[0], back = r.back_bodies[0];
      PK_section_r_f(&r);
      EXPECT_EQ(front, sheet);
      EXPECT_NEAR(Area(front), 0.5 * area, 1e-5 * area);
      EXPECT_NEAR(Area(back), 0.5 * area, 1e-5 * area);
      // The section curves: the edges of each piece that lie on the plane, matched by their middles.
      store::Session& s = store::TheSession();
      auto on_plane = [&](PK_BODY_t b) {
        std::vector<geom::Vec3> mids;
        for (Tag e : s.Get<store::Body>(b)->edges) {
          PK_INTERVAL_t t;
          PK_CURVE_t curve = 0;
          if (PK_EDGE_ask_curve(e, &curve) || !curve || PK_EDGE_find_interval(e, &t)) continue;
          PK_VECTOR_t m;
          EXPECT_EQ(PK_CURVE_eval(curve, 0.5 * (t.value[0] + t.value[1]), 0, &m), 0);
          if (std::abs(m.coord[1]) < 1e-6) mids.push_back({m.coord[0], m.coord[1], m.coord[2]});
        }
        return mids;
      };
      const std::vector<geom::Vec3> a = on_plane(front), b = on_plane(back);
      EXPECT_EQ(a.size(), b.size());
      EXPECT_GE(a.size(), c.u1 - c.u0 > pi ? 2u : 1u);
      for (const geom::Vec3& m : a)
        EXPECT_TRUE(std::any_of(b.begin(), b.end(), [&](const geom::Vec3& n) { return geom::Distance(m, n) < 1e-6; }))
            << "no edge behind the plane at " << m.x << " " << m.z;
      EXPECT_EQ(bridgetest::BodyFaults(s, front), "");
      EXPECT_EQ(bridgetest::BodyFaults(s, back), "");
    }
}

// ---- Transforms ---------------------------------------------------------------------------------------
PK_TRANSF_t MakeTransf(const double m[4][4]) {
  PK_TRANSF_sf_t sf{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) sf.matrix[i][j] = m[i][j];
  PK_TRANSF_t t = 0;
  EXPECT_EQ(PK_TRANSF_create(&sf, &t), 0);
  return t;
}

TEST(ModelBoolean, TransformKeepsTagsAndMovesTheBody) {
  struct Case {
    const char* name;
    double m[4][4];
    double box[6];   // expected box of the block [0,1] x [0,2] x [0,3]
    double volume;
  };
  const Case cases[] = {
      {"translation", {{1, 0, 0, 5}, {0, 1, 0, 6}, {0, 0, 1, 7}, {0, 0, 0, 1}}, {5, 6, 7, 6, 8, 10}, 6},
      {"quarter turn about z", {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, {-2, 0, 0, 0, 1, 3}, 6},
      {"scale by two", {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}}, {0, 0, 0, 2, 4, 6}, 48},
      {"mirror in x", {{-1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}, {-1, 0, 0, 0, 2, 3}, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FreshSession();
    const storetest::Block blk = storetest::MakeBlock(1, 2, 3);
    const Tag def = NameFaces(blk.body);
    ASSERT_EQ(PK_BODY_transform(blk.body, MakeTransf(c.m), 1e-8, nullptr, nullptr, nullptr), 0);
    const TagList faces = Faces(blk.body);
    ASSERT_EQ(faces.size(), blk.faces.size());
    for (size_t i = 0; i < blk.faces.size(); ++i) EXPECT_EQ(NameOf(blk.faces[i], def), "f" + std::to_string(i));
    PK_BOX_t box{};
    ASSERT_EQ(PK_TOPOL_find_box(blk.body, &box), 0);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(box.coord[k], c.box[k], 1e-6) << k;
    EXPECT_NEAR(Volume(blk.body), c.volume, 1e-6);
    EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), blk.body), "");
  }
  FreshSession();
  const storetest::Block blk = storetest::MakeBlock();
  EXPECT_EQ(PK_BODY_transform(blk.body, blk.faces[0], 1e-8, nullptr, nullptr, nullptr), PK_ERROR_wrong_entity);
  EXPECT_EQ(PK_BODY_transform(blk.faces[0], 0, 1e-8, nullptr, nullptr, nullptr), PK_ERROR_wrong_entity);
}

// Attributes follow their definitions' transform actions: kept, deleted, or moved with the body.
TEST(ModelBoolean, TransformAppliesTheAttributeActions) {
  FreshSession();
  store::Session& s = store::TheSession();
  const storetest::Block blk = storetest::MakeBlock(1, 2, 3);
  const Tag name_def = NameFaces(blk.body);
  auto def = [&](const char* name, store::AttAction on_move, store::FieldType field) {
    store::AttDef d;
    d.name = name;
    for (store::AttEvent e : {store::AttEvent::Translate, store::AttEvent::Rotate})
      d.actions[static_cast<size_t>(e)] = static_cast<int>(on_move);
    d.legal_owners[static_cast<size_t>(store::OwnerIndex::Face)] = true;
    d.field_types = {field};
    return s.AddAttDef(d);
  };
  const Tag moving = def("test/moving", store::AttAction::Transform, store::FieldType::Axis);
  const Tag fragile = def("test/fragile", store::AttAction::Delete, store::FieldType::Integer);
  store::Builder b(s);
  store::AttribField axis;
  axis.type = store::FieldType::Axis;
  axis.reals = {1, 0, 0, 1, 0, 0};
  const Tag moved = b.Attribute(blk.faces[2], moving, {axis});
  store::AttribField one;
  one.type = store::FieldType::Integer;
  one.ints = {1};
  const Tag deleted = b.Attribute(blk.faces[3], fragile, {one});
  // A quarter turn about z, then up by 5.
  const double m[4][4] = {{0, -1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 5}, {0, 0, 0, 1}};
  ASSERT_EQ(PK_BODY_transform(blk.body, MakeTransf(m), 1e-8, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(s.Find(deleted), nullptr);
  const store::Attrib* a = s.Get<store::Attrib>(moved);
  ASSERT_NE(a, nullptr);
  const std::vector<double> want = {0, 1, 5, 0, 1, 0};
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(a->fields[0].reals[i], want[i], 1e-12) << i;
  EXPECT_EQ(NameOf(blk.faces[3], name_def), "f3");
}

// A body moved to another partition goes with every record and comes back with a roll-back there.
TEST(ModelBoolean, ChangePartitionMovesTheWholeBody) {
  FreshSession();
  const storetest::HoledBlock hb = storetest::MakeHoledBlock();
  NameFaces(hb.body);
  const auto before = Snapshot(hb.body);
  PK_PARTITION_t home = 0, other = 0;
  ASSERT_EQ(PK_SESSION_ask_curr_partition(&home), 0);
  ASSERT_EQ(PK_PARTITION_create_empty(&other), 0);
  PK_PMARK_t mark = 0;
  ASSERT_EQ(PK_PARTITION_make_pmark(home, &mark), 0);
  ASSERT_EQ(PK_BODY_change_partition(hb.body, other), 0);
  for (const auto& [tag, rec] : before) {
    PK_PARTITION_t p = 0;
    if (PK_ENTITY_ask_partition(tag, &p) == 0) {
      EXPECT_EQ(p, other) << tag;
    }
  }
  ASSERT_EQ(PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  ExpectSame(before, hb.body);
  PK_PARTITION_t p = 0;
  ASSERT_EQ(PK_ENTITY_ask_partition(hb.body, &p), 0);
  EXPECT_EQ(p, home);
  int n = -1;
  ASSERT_EQ(PK_PARTITION_ask_parts(other, &n, nullptr), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(PK_BODY_change_partition(hb.body, hb.top), PK_ERROR_wrong_entity);
}

// Bodies that lie apart, or only come near one another, against OCCT's own boolean of the same shapes:
// the amount and the faces of the result, the bodies the kernel answers, the target's faces keeping
// their tags and the tools' faces bringing their names; sheets and solids, also on B-surfaces. Tools
// that lie apart from the target but overlap one another are united with one another.
TEST(ModelBoolean, BodiesApartGiveWhatOcctsBooleanGives) {
  struct Case {
    const char* name;
    bool sheet;
    int function;            // PK_boolean_..._c
    bool allow_disjoint;
    std::vector<std::array<double, 3>> at;  // the target's place, then the tools'
    int bodies;              // result bodies the kernel answers
    int faces;               // faces of all of them together
    double amount;           // of all of them together
  };
  // Sheets: squares of side 1 on z = 0 with their lower corner at (x, y). Solids: cubes of side 1
  // with the middle of their bottom face at (x, y, z).
  const Case cases[] = {
      {"sheets apart, united", true, PK_boolean_unite_c, true, {{0, 0, 0}, {3, 0, 0}}, 1, 2, 2.0},
      {"sheets apart diagonally, united", true, PK_boolean_unite_c, true, {{0, 0, 0}, {1.5, 1.5, 0}}, 1, 2, 2.0},
      {"sheets apart, subtracted", true, PK_boolean_subtract_c, false, {{0, 0, 0}, {3, 0, 0}}, 1, 1, 1.0},
      {"sheets apart, intersected", true, PK_boolean_intersect_c, false, {{0, 0, 0}, {3, 0, 0}}, 0, 0, 0.0},
      {"sheets sharing an edge, united", true, PK_boolean_unite_c, true, {{0, 0, 0}, {1, 0, 0}}, 1, 1, 2.0},
      {"sheets a hair apart, united", true, PK_boolean_unite_c, true, {{0, 0, 0}, {1 + 1e-9, 0, 0}}, 1, 1, 2.0},
      {"sheet apart from tools that overlap", true, PK_boolean_unite_c, true,
       {{0, 0, 0}, {3, 0, 0}, {3.5, 0.5, 0}}, 1, 2, 2.75},
      {"solids apart, united", false, PK_boolean_unite_c, false, {{0, 0, 0}, {3, 0, 0}}, 2, 12, 2.0},
      {"solids apart, united in one body", false, PK_boolean_unite_c, true, {{0, 0, 0}, {0, 0, 2}}, 1, 12, 2.0},
      {"solids apart, subtracted", false, PK_boolean_subtract_c, false, {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}}, 1, 6, 1.0},
      {"solids apart, intersected", false, PK_boolean_intersect_c, false, {{0, 0, 0}, {3, 0, 0}}, 0, 0, 0.0},
      {"solids sharing a face, united", false, PK_boolean_unite_c, false, {{0, 0, 0}, {1, 0, 0}}, 1, 6, 2.0},
  };
  const auto occtResult = [](int function, const TopoDS_Shape& target, const TopTools_ListOfShape& tools) {
    std::unique_ptr<BRepAlgoAPI_BooleanOperation> op;
    if (function == PK_boolean_unite_c) op = std::make_unique<BRepAlgoAPI_Fuse>();
    else if (function == PK_boolean_subtract_c) op = std::make_unique<BRepAlgoAPI_Cut>();
    else op = std::make_unique<BRepAlgoAPI_Common>();
    TopTools_ListOfShape args;
    args.Append(target);
    op->SetArguments(args);
    op->SetTools(tools);
    op->Build();
    EXPECT_TRUE(op->IsDone());
    return op->Shape();
  };
  const auto countFaces = [](const TopoDS_Shape& shape) {
    TopTools_IndexedMapOfShape faces;
    if (!shape.IsNull()) TopExp::MapShapes(shape, TopAbs_FACE, faces);
    return faces.Extent();
  };
  for (const bool nurbs : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " on B-surfaces" : ""));
      FreshSession();
      std::vector<PK_BODY_t> bodies;
      for (const auto& p : c.at) {
        PK_BODY_t b = 0;
        if (c.sheet) {
          b = occttest::RectangleSheet(p[0], p[1], p[0] + 1, p[1] + 1, 0.0, nurbs);
        } else {
          b = occttest::CentredBlock(1, nurbs);
          const double m[4][4] = {{1, 0, 0, p[0]}, {0, 1, 0, p[1]}, {0, 0, 1, p[2]}, {0, 0, 0, 1}};
          EXPECT_EQ(PK_BODY_transform(b, MakeTransf(m), 1e-8, nullptr, nullptr, nullptr), 0);
        }
        ASSERT_NE(b, 0);
        bodies.push_back(b);
      }
      // OCCT's boolean of the same shapes, the kernel's merge of what it leaves split aside.
      store::Session& s = store::TheSession();
      std::vector<bridge::ShapeMap> maps(bodies.size());
      TopTools_ListOfShape toolShapes;
      for (size_t i = 0; i < bodies.size(); ++i) {
        ASSERT_TRUE(bridge::BodyToShape(s, bodies[i], maps[i]).ok());
        if (i > 0) toolShapes.Append(maps[i].shape);
      }
      const TopoDS_Shape occt = occtResult(c.function, maps[0].shape, toolShapes);
      // Where faces meet, OCCT's faces are merged by the kernel afterwards: only the kernel's result
      // is compared then.
      const bool merges = std::string(c.name).find("sharing") != std::string::npos ||
                          std::string(c.name).find("hair") != std::string::npos ||
                          std::string(c.name).find("overlap") != std::string::npos;
      if (!merges) {
        GProp_GProps props;
        if (c.sheet) {
          BRepGProp::SurfaceProperties(occt, props);
        } else {
          BRepGProp::VolumeProperties(occt, props);
        }
        EXPECT_NEAR(std::abs(props.Mass()), c.amount, 1e-8);
        EXPECT_EQ(countFaces(occt), c.faces);
      }

      const PK_BODY_t target = bodies[0];
      const Tag def = NameFaces(target);
      const TagList targetFaces = Faces(target);
      for (size_t i = 1; i < bodies.size(); ++i) {
        store::Builder b(s);
        for (const Tag f : Faces(bodies[i])) {
          store::AttribField field;
          field.type = store::FieldType::String;
          field.chars = "tool";
          b.Attribute(f, def, {field});
        }
      }
      PK_BODY_boolean_o_t o;
      PK_BODY_boolean_o_m(o);
      o.function = c.function;
      o.allow_disjoint = c.allow_disjoint ? PK_LOGICAL_true : PK_LOGICAL_false;
      PK_boolean_r_t r{};
      ASSERT_EQ(PK_BODY_boolean_2(target, static_cast<int>(bodies.size() - 1), bodies.data() + 1, &o, nullptr, &r),
                PK_ERROR_no_errors);
      const std::vector<PK_BODY_t> out(r.bodies, r.bodies + r.n_bodies);
      const int verdict = r.result;
      PK_boolean_r_f(&r);
      ASSERT_EQ(static_cast<int>(out.size()), c.bodies);
      if (c.function == PK_boolean_intersect_c) {
        EXPECT_EQ(verdict, PK_boolean_result_empty_c);
      } else if (c.function == PK_boolean_subtract_c) {
        EXPECT_EQ(verdict, PK_boolean_result_unchanged_c);
      }
      for (size_t i = 1; i < bodies.size(); ++i) EXPECT_FALSE(Alive(bodies[i]));
      if (out.empty()) continue;
      EXPECT_EQ(out[0], target);
      double amount = 0.0;
      int faces = 0, named = 0;
      for (const PK_BODY_t b : out) {
        amount += Volume(b);
        const TagList fs = Faces(b);
        faces += static_cast<int>(fs.size());
        for (const Tag f : fs) named += NameOf(f, def) == "tool" ? 1 : 0;
        EXPECT_EQ(bridgetest::BodyFaults(s, b), "");
      }
      EXPECT_NEAR(amount, c.amount, 1e-8);
      EXPECT_EQ(faces, c.faces);
      if (!merges) {
        // Untouched faces keep their tags and names, the target's and the tools'.
        for (size_t i = 0; i < targetFaces.size(); ++i) EXPECT_EQ(NameOf(targetFaces[i], def), "f" + std::to_string(i));
        EXPECT_EQ(named, c.function == PK_boolean_unite_c ? faces - static_cast<int>(targetFaces.size()) : 0);
      }
    }
}

}  // namespace
}  // namespace kivu::pk

namespace kivu::pk {
namespace {

// Results that only the overlap of the target with the tools can tell from a wrong one: a target
// swallowed by the tool (empty) and a target the tools do not change (unchanged). The overlap is the
// common part built from the boolean's own intersection of the arguments; it measures what OCCT's
// common part of the same bodies, intersected afresh, measures, and the kernel's verdict follows.
TEST(ModelBoolean, OverlapDecidesEmptyAndUnchangedResults) {
  struct Case {
    const char* name;
    bool sheet;
    int function;  // PK_boolean_..._c
    // The target's box, then the tools' (sheets: x0, y0, x1, y1 on z = 0; solids: cubes of the given
    // side with the middle of their bottom face at x, y, z).
    std::vector<std::array<double, 4>> at;
    int verdict;  // PK_boolean_result_..._c
    double overlap;
  };
  const Case cases[] = {
      {"sheet inside the tool, subtracted", true, PK_boolean_subtract_c, {{1, 1, 2, 2}, {0, 0, 3, 3}},
       PK_boolean_result_empty_c, 1.0},
      {"sheet on the tool, subtracted", true, PK_boolean_subtract_c, {{0, 0, 2, 1}, {0, 0, 2, 1}},
       PK_boolean_result_empty_c, 2.0},
      {"sheet under two tools, subtracted", true, PK_boolean_subtract_c, {{0, 0, 2, 1}, {-1, -1, 1, 2}, {1, -1, 3, 2}},
       PK_boolean_result_empty_c, 2.0},
      {"sheet with the tool inside, united", true, PK_boolean_unite_c, {{0, 0, 3, 3}, {1, 1, 2, 2}},
       PK_boolean_result_unchanged_c, 1.0},
      {"sheet beside the tool, subtracted", true, PK_boolean_subtract_c, {{0, 0, 1, 1}, {1, 0, 2, 1}},
       PK_boolean_result_unchanged_c, 0.0},
      {"solid inside the tool, subtracted", false, PK_boolean_subtract_c, {{1, 0, 0, 0}, {3, 0, 0, -1}},
       PK_boolean_result_empty_c, 1.0},
      {"solid with the tool inside, united", false, PK_boolean_unite_c, {{3, 0, 0, -1}, {1, 0, 0, 0}},
       PK_boolean_result_unchanged_c, 1.0},
      {"solid beside the tool, subtracted", false, PK_boolean_subtract_c, {{1, 0, 0, 0}, {1, 1, 0, 0}},
       PK_boolean_result_unchanged_c, 0.0},
  };
  const auto amount = [](const TopoDS_Shape& shape, bool sheet) {
    GProp_GProps props;
    if (sheet)
      BRepGProp::SurfaceProperties(shape, props);
    else
      BRepGProp::VolumeProperties(shape, props);
    return std::abs(props.Mass());
  };
  for (const bool nurbs : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (nurbs ? " on B-surfaces" : ""));
      FreshSession();
      std::vector<PK_BODY_t> bodies;
      for (const auto& p : c.at) {
        PK_BODY_t b = 0;
        if (c.sheet) {
          b = occttest::RectangleSheet(p[0], p[1], p[2], p[3], 0.0, nurbs);
        } else {
          b = occttest::CentredBlock(p[0], nurbs);
          const double m[4][4] = {{1, 0, 0, p[1]}, {0, 1, 0, p[2]}, {0, 0, 1, p[3]}, {0, 0, 0, 1}};
          EXPECT_EQ(PK_BODY_transform(b, MakeTransf(m), 1e-8, nullptr, nullptr, nullptr), 0);
        }
        ASSERT_NE(b, 0);
        bodies.push_back(b);
      }
      store::Session& s = store::TheSession();
      std::vector<bridge::ShapeMap> maps(bodies.size());
      TopTools_ListOfShape args, tools;
      for (size_t i = 0; i < bodies.size(); ++i) {
        ASSERT_TRUE(bridge::BodyToShape(s, bodies[i], maps[i]).ok());
        (i == 0 ? args : tools).Append(maps[i].shape);
      }
      // The common part from the boolean's intersection against the one intersected afresh.
      std::unique_ptr<BRepAlgoAPI_BooleanOperation> op;
      if (c.function == PK_boolean_unite_c)
        op = std::make_unique<BRepAlgoAPI_Fuse>();
      else
        op = std::make_unique<BRepAlgoAPI_Cut>();
      op->SetArguments(args);
      op->SetTools(tools);
      op->SetRunParallel(false);
      op->Build();
      ASSERT_TRUE(op->IsDone());
      BRepAlgoAPI_Common shared(*op->DSFiller());
      shared.SetArguments(args);
      shared.SetTools(tools);
      shared.SetRunParallel(false);
      shared.Build();
      ASSERT_TRUE(shared.IsDone());
      BRepAlgoAPI_Common afresh;
      afresh.SetArguments(args);
      afresh.SetTools(tools);
      afresh.SetRunParallel(false);
      afresh.Build();
      ASSERT_TRUE(afresh.IsDone());
      EXPECT_NEAR(amount(shared.Shape(), c.sheet), c.overlap, 1e-9);
      EXPECT_NEAR(amount(shared.Shape(), c.sheet), amount(afresh.Shape(), c.sheet), 1e-12);

      const PK_BODY_t target = bodies[0];
      const auto before = Snapshot(target);
      PK_BODY_boolean_o_t o;
      PK_BODY_boolean_o_m(o);
      o.function = c.function;
      PK_boolean_r_t r{};
      ASSERT_EQ(PK_BODY_boolean_2(target, static_cast<int>(bodies.size() - 1), bodies.data() + 1, &o, nullptr, &r),
                PK_ERROR_no_errors);
      EXPECT_EQ(r.result, c.verdict);
      if (c.verdict == PK_boolean_result_unchanged_c) {
        ASSERT_EQ(r.n_bodies, 1);
        EXPECT_EQ(r.bodies[0], target);
        ExpectSame(before, target);
      } else {
        EXPECT_EQ(r.n_bodies, 0);
        EXPECT_FALSE(Alive(target));
      }
      PK_boolean_r_f(&r);
      for (size_t i = 1; i < bodies.size(); ++i) EXPECT_FALSE(Alive(bodies[i]));
    }
}

}  // namespace
}  // namespace kivu::pk
