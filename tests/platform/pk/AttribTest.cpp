// Attribute definitions and attributes: definitions by name, owner classes, typed fields, lists on
// an entity, deletion, and attributes found through topology.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "StoreFixtures.h"
#include "pk/api/pk_attrib.h"
#include "pk/api/pk_session.h"
#include "pk/api/pk_topol.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::storetest {
namespace {

// Fins and surfaces are left out on purpose of the checks in OwnersFieldsAndTypesAreChecked, which
// expect both to be refused as owners. The array length is passed by hand as 5 wherever this is
// used, so a change here has to be carried to those calls.
const PK_CLASS_t kOwners[] = {PK_CLASS_body, PK_CLASS_face, PK_CLASS_loop, PK_CLASS_edge, PK_CLASS_vertex};
const PK_ATTRIB_field_t kString[] = {PK_ATTRIB_field_string_c};

// A place for results nobody reads, in calls that are expected to fail. It returns a reference to
// a static so that a call can write &n_dummy() in the middle of its arguments; the value carries
// over between tests and must not be relied on.
int& n_dummy() {
  static int n = 0;
  return n;
}

// The definition has one string field, number 0, which Attach fills. The name must be new in the
// session, since a second definition of the same name is refused. EXPECT is used because ASSERT
// cannot return from a function that yields a value; after a failure the caller goes on with
// whatever def holds, 0 if the call wrote nothing.
PK_ATTDEF_t MakeDef(const char* name) {
  PK_ATTDEF_sf_t sf{name, PK_ATTDEF_class_06_c, 5, kOwners, 1, kString};
  PK_ATTDEF_t def = 0;
  EXPECT_EQ(PK_ATTDEF_create(&sf, &def), PK_ERROR_no_errors);
  return def;
}

// An attribute is made in two steps, first with empty fields and then with its text. The owner's
// class must be among those the definition allows.
PK_ATTRIB_t Attach(PK_ENTITY_t owner, PK_ATTDEF_t def, const char* text) {
  PK_ATTRIB_t a = 0;
  EXPECT_EQ(PK_ATTRIB_create_empty(owner, def, &a), PK_ERROR_no_errors);
  EXPECT_EQ(PK_ATTRIB_set_string(a, 0, text), PK_ERROR_no_errors);
  return a;
}

TEST(AttribDefinitions, FoundByNameOnceCreated) {
  FreshSession();
  // Starts at -1 so that the 0 expected below has to have been written by the call.
  PK_ATTDEF_t found = -1;
  ASSERT_EQ(PK_ATTDEF_find("TRXL-AQVLNK_PARTLINK_ATTRIB", &found), PK_ERROR_no_errors);
  EXPECT_EQ(found, 0);  // none yet, and that is no error
  const PK_ATTDEF_t def = MakeDef("TRXL-AQVLNK_PARTLINK_ATTRIB");
  ASSERT_EQ(PK_ATTDEF_find("TRXL-AQVLNK_PARTLINK_ATTRIB", &found), PK_ERROR_no_errors);
  EXPECT_EQ(found, def);
  ASSERT_EQ(PK_ATTDEF_find("TRXL-AQV", &found), PK_ERROR_no_errors);
  EXPECT_EQ(found, 0);  // a prefix of a name is another name

  PK_ATTDEF_info_t info{};
  ASSERT_EQ(PK_ATTDEF_ask(def, &info), PK_ERROR_no_errors);
  EXPECT_STREQ(info.name, "TRXL-AQVLNK_PARTLINK_ATTRIB");
  EXPECT_EQ(info.attdef_class, PK_ATTDEF_class_06_c);
  ASSERT_EQ(info.n_fields, 1);
  EXPECT_EQ(info.field_types[0], PK_ATTRIB_field_string_c);
  EXPECT_EQ(info.n_owner_types, 5);
  // The name and both arrays are handed over to the caller, so each is released separately.
  PK_MEMORY_free(info.name);
  PK_MEMORY_free(info.owner_types);
  PK_MEMORY_free(info.field_types);

  // Refusals: the same name again, no name, an unknown class, an unknown field type.
  PK_ATTDEF_t out = -1;
  PK_ATTDEF_sf_t same{"TRXL-AQVLNK_PARTLINK_ATTRIB", PK_ATTDEF_class_06_c, 5, kOwners, 1, kString};
  EXPECT_EQ(PK_ATTDEF_create(&same, &out), PK_ERROR_attdef_exists);
  PK_ATTDEF_sf_t unnamed{"", PK_ATTDEF_class_06_c, 5, kOwners, 1, kString};
  EXPECT_EQ(PK_ATTDEF_create(&unnamed, &out), PK_ERROR_bad_name);
  PK_ATTDEF_sf_t bad_class{"X", 4242, 5, kOwners, 1, kString};
  EXPECT_EQ(PK_ATTDEF_create(&bad_class, &out), PK_ERROR_bad_token);
  const PK_ATTRIB_field_t bad_field[] = {4242};
  PK_ATTDEF_sf_t bad_type{"Y", PK_ATTDEF_class_06_c, 5, kOwners, 1, bad_field};
  EXPECT_EQ(PK_ATTDEF_create(&bad_type, &out), PK_ERROR_bad_token);
  EXPECT_EQ(out, -1);
}

// Definitions are found by their tags wherever the tags lie (drawn by the session, or given with a
// part file, low, far above the others or beyond every table), and none is left after a restart.
TEST(AttribDefinitions, FoundByTagWhereverTheTagLies) {
  FreshSession();
  // The reference is used again after the second FreshSession below, so a restart has to renew the
  // session's contents while the object itself stays in place.
  store::Session& s = store::TheSession();
  const Block blk = MakeBlock();
  const struct {
    const char* name;
    Tag tag;  // 0: drawn by the session
  } defs[] = {{"DRAWN", 0}, {"GIVEN_ABOVE", 5000}, {"GIVEN_FAR", 3000000}, {"GIVEN_BEYOND", 1 << 30}};
  TagList tags;
  for (const auto& d : defs) {
    // Built in the store directly, because PK_ATTDEF_create takes no tag from its caller. Only
    // faces are legal owners here, which is why the attributes below all go on blk.faces[0].
    store::AttDef def;
    def.name = d.name;
    def.tag = d.tag;
    def.legal_owners[static_cast<std::size_t>(store::OwnerIndex::Face)] = true;
    def.field_types = {store::FieldType::String};
    tags.push_back(s.AddAttDef(def));
    if (d.tag) {
      EXPECT_EQ(tags.back(), d.tag);
    }
  }
  // A tag beside a definition's names nothing (before any attribute takes one).
  for (Tag t : tags) {
    PK_ATTRIB_t none = -1;
    EXPECT_EQ(PK_ATTRIB_create_empty(blk.faces[0], t + 1, &none), PK_ERROR_not_an_entity) << t;
  }
  for (std::size_t i = 0; i < tags.size(); ++i) {
    SCOPED_TRACE(defs[i].name);
    EXPECT_EQ(s.ClassOfTag(tags[i]), PK_CLASS_attdef);
    // ASSERT guards the dereference in the next check.
    ASSERT_NE(s.FindAttDef(tags[i]), nullptr);
    EXPECT_EQ(s.FindAttDef(tags[i])->name, defs[i].name);
    PK_ATTRIB_t a = 0;
    ASSERT_EQ(PK_ATTRIB_create_empty(blk.faces[0], tags[i], &a), PK_ERROR_no_errors);
    PK_ATTDEF_t back = 0;
    ASSERT_EQ(PK_ATTRIB_ask_attdef(a, &back), PK_ERROR_no_errors);
    EXPECT_EQ(back, tags[i]);
  }
  // A live entity that is no definition gives a different error from a number naming nothing: the
  // face tag yields wrong_entity, while t + 1 above yielded not_an_entity.
  EXPECT_EQ(PK_ATTRIB_create_empty(blk.faces[0], blk.faces[1], &n_dummy()), PK_ERROR_wrong_entity);
  FreshSession();
  // The tags are plain numbers kept from before the restart, so they can still be asked about
  // although the definitions are gone.
  for (Tag t : tags) {
    EXPECT_EQ(s.FindAttDef(t), nullptr) << t;
    EXPECT_EQ(s.ClassOfTag(t), PK_CLASS_null) << t;
  }
}

TEST(AttribStrings, AttachReadListAndDelete) {
  FreshSession();
  const Block blk = MakeBlock();
  const PK_ATTDEF_t link = MakeDef("LINK"), mark = MakeDef("MARK");
  // The other definition's attribute is made between the two of link, so the lists below show both
  // the filtering and the order of creation: a1, a2 for link, and a1, m1, a2 for everything.
  const PK_ATTRIB_t a1 = Attach(blk.faces[0], link, "0x1234");
  const PK_ATTRIB_t m1 = Attach(blk.faces[0], mark, "TRX_AQV_DELFAS_ATTRIB");
  const PK_ATTRIB_t a2 = Attach(blk.faces[0], link, "second");  // several of one definition are allowed

  PK_LOGICAL_t found = PK_LOGICAL_false;
  PK_ATTRIB_t first = 0;
  ASSERT_EQ(PK_ENTITY_ask_first_attrib(blk.faces[0], link, &found, &first), PK_ERROR_no_errors);
  EXPECT_EQ(found, PK_LOGICAL_true);
  EXPECT_EQ(first, a1);
  char* text = nullptr;
  ASSERT_EQ(PK_ATTRIB_ask_string(first, 0, &text), PK_ERROR_no_errors);
  EXPECT_STREQ(text, "0x1234");
  PK_MEMORY_free(text);

  int n = 0;
  PK_ATTRIB_t* list = nullptr;
  ASSERT_EQ(PK_ENTITY_ask_attribs(blk.faces[0], link, &n, &list), PK_ERROR_no_errors);
  EXPECT_EQ(Take(n, list), (TagList{a1, a2}));
  // Definition 0 stands for any definition.
  ASSERT_EQ(PK_ENTITY_ask_attribs(blk.faces[0], 0, &n, &list), PK_ERROR_no_errors);
  EXPECT_EQ(Take(n, list), (TagList{a1, m1, a2}));

  // Entities carrying the definition, found from the body down.
  Attach(blk.edges[5], link, "edge");
  PK_ENTITY_t* carriers = nullptr;
  ASSERT_EQ(PK_TOPOL_ask_entities_by_attdef(blk.body, link, &n, &carriers), PK_ERROR_no_errors);
  EXPECT_EQ(Take(n, carriers), (TagList{blk.faces[0], blk.edges[5]}));
  // From a face: the face's own edges are looked at too.
  int n_faces = 0;
  PK_FACE_t* edge_faces = nullptr;
  ASSERT_EQ(PK_EDGE_ask_faces(blk.edges[5], &n_faces, &edge_faces), PK_ERROR_no_errors);
  // The faces on either side of the edge are asked for, so the expectation does not depend on how
  // the block numbers its faces and edges.
  const TagList beside = Take(n_faces, edge_faces);
  for (Tag f : blk.faces) {
    // This face carries link attributes of its own, so its answer would hold more than the edge.
    if (f == blk.faces[0]) continue;
    const bool uses_edge = std::find(beside.begin(), beside.end(), f) != beside.end();
    ASSERT_EQ(PK_TOPOL_ask_entities_by_attdef(f, link, &n, &carriers), PK_ERROR_no_errors);
    // The search does not go sideways: a face next to faces[0] does not report it, and a face
    // without the edge gives an empty list and no error.
    EXPECT_EQ(Take(n, carriers), uses_edge ? TagList{blk.edges[5]} : TagList{}) << f;
  }
  // A number that names no definition is refused, and the count stays as it was.
  n = 7;
  EXPECT_NE(PK_TOPOL_ask_entities_by_attdef(blk.body, PK_TOPOL_attdef_render_count_c, &n, &carriers),
            PK_ERROR_no_errors);
  EXPECT_EQ(n, 7);

  int deleted = 0;
  // Both a1 and a2 go in one call, and the count tells how many attributes were removed.
  ASSERT_EQ(PK_ENTITY_delete_attribs(blk.faces[0], link, &deleted), PK_ERROR_no_errors);
  EXPECT_EQ(deleted, 2);
  ASSERT_EQ(PK_ENTITY_ask_first_attrib(blk.faces[0], link, &found, &first), PK_ERROR_no_errors);
  EXPECT_EQ(found, PK_LOGICAL_false);
  EXPECT_EQ(first, 0);
  ASSERT_EQ(PK_ENTITY_ask_first_attrib(blk.faces[0], mark, &found, &first), PK_ERROR_no_errors);
  EXPECT_EQ(first, m1);  // other definitions stay
  // Deleting when nothing is left succeeds with a count of 0.
  ASSERT_EQ(PK_ENTITY_delete_attribs(blk.faces[0], link, &deleted), PK_ERROR_no_errors);
  EXPECT_EQ(deleted, 0);
  // Starts as true so that the false below must come from the call. The tag of a deleted attribute
  // can be asked about without an error.
  PK_LOGICAL_t is = PK_LOGICAL_true;
  PK_ENTITY_is(a1, &is);
  EXPECT_EQ(is, PK_LOGICAL_false);
}

TEST(AttribStrings, OwnersFieldsAndTypesAreChecked) {
  FreshSession();
  const Block blk = MakeBlock();
  const PK_ATTDEF_t def = MakeDef("CHECKED");
  // The fin and the surface are reached through the store's records, to get tags that are live but
  // of classes the definition does not allow.
  const store::Face* face = store::TheSession().Get<store::Face>(blk.faces[0]);
  const Tag fin = store::TheSession().Get<store::Loop>(face->loops[0])->first_fin;
  const struct {
    const char* what;
    PK_ENTITY_t owner;
    PK_ERROR_code_t code;
  } owners[] = {
      {"a fin, not among the owner classes", fin, PK_ERROR_bad_owner},
      {"a surface, not among the owner classes", face->surface, PK_ERROR_bad_owner},
      {"a dead tag", 999999, PK_ERROR_not_an_entity},
      {"the body", blk.body, PK_ERROR_no_errors},
      {"a loop", face->loops[0], PK_ERROR_no_errors},
      {"a vertex", blk.vertices[0], PK_ERROR_no_errors},
  };
  for (const auto& o : owners) {
    PK_ATTRIB_t a = -1;
    EXPECT_EQ(PK_ATTRIB_create_empty(o.owner, def, &a), o.code) << o.what;
    // Relies on PK_ERROR_no_errors being zero: any other code means a refusal, which must leave
    // the output at -1.
    if (o.code) {
      EXPECT_EQ(a, -1) << o.what;
    }
  }
  PK_ATTRIB_t a = 0;
  ASSERT_EQ(PK_ATTRIB_create_empty(blk.faces[0], def, &a), PK_ERROR_no_errors);
  // A non-null marker that is never dereferenced. It shows that the call writes null for an empty
  // field instead of leaving the pointer as it was.
  char* text = reinterpret_cast<char*>(1);
  ASSERT_EQ(PK_ATTRIB_ask_string(a, 0, &text), PK_ERROR_no_errors);
  EXPECT_EQ(text, nullptr);  // an empty field has no string
  // The definition has one field, so 0 is the only valid number; 1 and -1 test just past each end.
  EXPECT_EQ(PK_ATTRIB_set_string(a, 1, "x"), PK_ERROR_bad_field_number);
  EXPECT_EQ(PK_ATTRIB_set_string(a, -1, "x"), PK_ERROR_bad_field_number);
  const int ints[] = {1, 2};
  EXPECT_EQ(PK_ATTRIB_set_ints(a, 0, 2, ints), PK_ERROR_bad_field_type);
  EXPECT_EQ(PK_ATTRIB_set_string(a, 0, nullptr), PK_ERROR_null_arg_address);
  EXPECT_EQ(PK_ATTRIB_set_string(blk.faces[0], 0, "x"), PK_ERROR_wrong_entity);
  EXPECT_EQ(PK_ENTITY_ask_attribs(blk.faces[0], def, nullptr, nullptr), PK_ERROR_null_arg_address);
  // The body stands where a definition is expected, and that is what gets reported, not the null
  // list pointer.
  EXPECT_EQ(PK_ENTITY_ask_attribs(blk.faces[0], blk.body, &n_dummy(), nullptr), PK_ERROR_wrong_entity);
}

TEST(AttribFields, EveryFieldTypeKeepsItsValues) {
  FreshSession();
  const Block blk = MakeBlock();
  // The position in this array is the field number used in every call below: integers are field 0,
  // strings field 2, unicode field 9. Moving an entry means changing those numbers too.
  const PK_ATTRIB_field_t types[] = {PK_ATTRIB_field_integer_c,   PK_ATTRIB_field_real_c,
                                     PK_ATTRIB_field_string_c,    PK_ATTRIB_field_vector_c,
                                     PK_ATTRIB_field_coordinate_c, PK_ATTRIB_field_direction_c,
                                     PK_ATTRIB_field_axis_c,      PK_ATTRIB_field_tag_c,
                                     PK_ATTRIB_field_pointer_c,   PK_ATTRIB_field_unicode_c};
  PK_ATTDEF_sf_t sf{"ALL_FIELDS", PK_ATTDEF_class_01_c, 5, kOwners, 10, types};
  PK_ATTDEF_t def = 0;
  ASSERT_EQ(PK_ATTDEF_create(&sf, &def), PK_ERROR_no_errors);
  PK_ATTRIB_t a = 0;
  ASSERT_EQ(PK_ATTRIB_create_empty(blk.body, def, &a), PK_ERROR_no_errors);

  const int ints[] = {3, -4, 5};
  const double reals[] = {0.25, -1e300};
  const PK_VECTOR_t vecs[] = {{{1, 2, 3}}, {{4, 5, 6}}};
  // The location comes first and the direction second, as the two checks on got_axes confirm.
  const PK_AXIS1_sf_t axes[] = {{{{1, 1, 1}}, {{0, 0, 1}}}};
  const PK_ENTITY_t tags[] = {blk.faces[2], blk.edges[0]};
  int object = 0;
  // A null among the pointers is a value like any other: the count stays 2 and the null is read
  // back in its place.
  void* const ptrs[] = {&object, nullptr};
  // The closing zero is not part of the value. The length is given as 2, and 2 comes back.
  const unsigned short wide[] = {0x41, 0x263a, 0};
  ASSERT_EQ(PK_ATTRIB_set_ints(a, 0, 3, ints), PK_ERROR_no_errors);
  ASSERT_EQ(PK_ATTRIB_set_doubles(a, 1, 2, reals), PK_ERROR_no_errors);
  ASSERT_EQ(PK_ATTRIB_set_string(a, 2, "text"), PK_ERROR_no_errors);
  // Vector, coordinate and direction fields share one pair of calls, so fields 3 to 5 are set and
  // read in loops.
  for (int f = 3; f <= 5; ++f) ASSERT_EQ(PK_ATTRIB_set_vectors(a, f, 2, vecs), PK_ERROR_no_errors) << f;
  ASSERT_EQ(PK_ATTRIB_set_axes(a, 6, 1, axes), PK_ERROR_no_errors);
  ASSERT_EQ(PK_ATTRIB_set_tags(a, 7, 2, tags), PK_ERROR_no_errors);
  ASSERT_EQ(PK_ATTRIB_set_pointers(a, 8, 2, ptrs), PK_ERROR_no_errors);
  ASSERT_EQ(PK_ATTRIB_set_ustring(a, 9, 2, wide), PK_ERROR_no_errors);

  int n = 0;
  int* got_ints = nullptr;
  ASSERT_EQ(PK_ATTRIB_ask_ints(a, 0, &n, &got_ints), PK_ERROR_no_errors);
  EXPECT_EQ(std::vector<int>(got_ints, got_ints + n), std::vector<int>(ints, ints + 3));
  PK_MEMORY_free(got_ints);
  double* got_reals = nullptr;
  ASSERT_EQ(PK_ATTRIB_ask_doubles(a, 1, &n, &got_reals), PK_ERROR_no_errors);
  EXPECT_EQ(std::vector<double>(got_reals, got_reals + n), std::vector<double>(reals, reals + 2));
  PK_MEMORY_free(got_reals);
  for (int f = 3; f <= 5; ++f) {
    PK_VECTOR_t* got = nullptr;
    ASSERT_EQ(PK_ATTRIB_ask_vectors(a, f, &n, &got), PK_ERROR_no_errors);
    ASSERT_EQ(n, 2);
    // The last component of {4, 5, 6} comes back unchanged from all three fields, so a direction
    // is stored as given and not brought to unit length.
    EXPECT_EQ(got[1].coord[2], 6);
    PK_MEMORY_free(got);
  }
  PK_AXIS1_sf_t* got_axes = nullptr;
  ASSERT_EQ(PK_ATTRIB_ask_axes(a, 6, &n, &got_axes), PK_ERROR_no_errors);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(got_axes[0].axis.coord[2], 1);
  EXPECT_EQ(got_axes[0].location.coord[0], 1);
  PK_MEMORY_free(got_axes);
  PK_ENTITY_t* got_tags = nullptr;
  ASSERT_EQ(PK_ATTRIB_ask_tags(a, 7, &n, &got_tags), PK_ERROR_no_errors);
  EXPECT_EQ(Take(n, got_tags), (TagList{blk.faces[2], blk.edges[0]}));
  void** got_ptrs = nullptr;
  ASSERT_EQ(PK_ATTRIB_ask_pointers(a, 8, &n, &got_ptrs), PK_ERROR_no_errors);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(got_ptrs[0], &object);
  EXPECT_EQ(got_ptrs[1], nullptr);
  PK_MEMORY_free(got_ptrs);
  unsigned short* got_wide = nullptr;
  ASSERT_EQ(PK_ATTRIB_ask_ustring(a, 9, &n, &got_wide), PK_ERROR_no_errors);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(got_wide[1], 0x263a);
  PK_MEMORY_free(got_wide);
  // For a string field the count is its characters without the terminator: 4 for "text".
  ASSERT_EQ(PK_ATTRIB_ask_field_count(a, 2, &n), PK_ERROR_no_errors);
  EXPECT_EQ(n, 4);
}


// The attributes of an owner as its records hold them: the chain walked, each attribute record read.
TagList ScannedAttribs(Tag owner, Tag attdef) {
  // This is the yardstick for ExpectLookupsMatchScan, so it must not call the PK lookups it is
  // compared with. An owner that no longer exists gives an empty list, and so does one without
  // attributes; attdef 0 takes every definition.
  TagList out;
  const store::Session& s = store::TheSession();
  const store::Record* r = s.Find(owner);
  if (!r) return out;
  for (Tag a : store::HeaderOf(*r).attribs)
    if (const store::Attrib* at = s.Get<store::Attrib>(a))
      if (attdef == 0 || at->attdef == attdef) out.push_back(a);
  return out;
}

// Bodies whose faces and edges own attributes, two definitions, and the attributes made so far.
struct AttribScene {
  // The first entry is the block each case starts with, and copies are added behind it. Steps
  // refer to bodies by index, or take the last one.
  TagList bodies;
  PK_ATTDEF_t one = 0, two = 0;
  // Tags in the order of attaching. A rollback does not shorten this list, so a step that takes an
  // entry from it must not follow a rollback that undid that attribute.
  TagList made;
  PK_PMARK_t mark = 0;

  TagList Owners() const {
    TagList owners;
    for (Tag b : bodies) {
      // A rollback can remove a copy that is still listed in bodies, and such a body is passed
      // over.
      if (!store::TheSession().Find(b)) continue;
      owners.push_back(b);
      int n = 0;
      PK_ENTITY_t* list = nullptr;
      EXPECT_EQ(PK_BODY_ask_faces(b, &n, &list), PK_ERROR_no_errors);
      for (Tag f : Take(n, list)) owners.push_back(f);
      EXPECT_EQ(PK_BODY_ask_edges(b, &n, &list), PK_ERROR_no_errors);
      for (Tag e : Take(n, list)) owners.push_back(e);
    }
    return owners;
  }
  Tag Face(std::size_t body, std::size_t i) const {
    int n = 0;
    PK_ENTITY_t* list = nullptr;
    EXPECT_EQ(PK_BODY_ask_faces(bodies.at(body), &n, &list), PK_ERROR_no_errors);
    // at() throws on an index the body does not have, where [] would read past the end.
    return Take(n, list).at(i);
  }
  // The qualified name is needed because this member hides the free function of the same name.
  void Attach(Tag owner, PK_ATTDEF_t def) { made.push_back(storetest::Attach(owner, def, "x")); }
};

// Every answer about an owner's attributes agrees with the walk of its records, for each definition
// and for any definition.
void ExpectLookupsMatchScan(const AttribScene& sc, const std::string& where) {
  // Asks for each owner with definition 0, meaning any, and then with both definitions of the
  // scene. An ASSERT that fails here leaves only this function, so the test goes on with its next
  // step; the text in where tells which step was being checked.
  for (Tag owner : sc.Owners())
    for (PK_ATTDEF_t def : {PK_ATTDEF_t{0}, sc.one, sc.two}) {
      const TagList scan = ScannedAttribs(owner, def);
      PK_LOGICAL_t found = PK_LOGICAL_false;
      // The outputs start at -1, a value no correct answer has, so a call that writes nothing
      // shows up even where an empty answer is expected.
      PK_ATTRIB_t first = -1;
      ASSERT_EQ(PK_ENTITY_ask_first_attrib(owner, def, &found, &first), PK_ERROR_no_errors) << where;
      EXPECT_EQ(first, scan.empty() ? PK_ENTITY_null : scan.front()) << where << ", owner " << owner << ", def " << def;
      EXPECT_EQ(found, scan.empty() ? PK_LOGICAL_false : PK_LOGICAL_true) << where;
      int n = -1;
      PK_ATTRIB_t* list = nullptr;
      ASSERT_EQ(PK_ENTITY_ask_attribs(owner, def, &n, &list), PK_ERROR_no_errors) << where;
      EXPECT_EQ(Take(n, list), scan) << where << ", owner " << owner << ", def " << def;
    }
}

TEST(AttribLookups, AgreeWithTheRecordsThroughEveryChange) {
  using Step = std::function<void(AttribScene&)>;
  // Makes a step from indices instead of tags, because the body and its faces exist only once the
  // case runs. The indices are captured by value, as the step outlives this call. A which of 1
  // picks the first definition, anything else the second.
  const auto attach = [](std::size_t body, std::size_t face, int which) {
    return Step([=](AttribScene& sc) { sc.Attach(sc.Face(body, face), which == 1 ? sc.one : sc.two); });
  };
  // The mark covers the partition of the first body, and its tag is kept in the scene so that
  // roll_back can go to it more than once.
  const Step mark = [](AttribScene& sc) {
    ASSERT_EQ(PK_PARTITION_make_pmark(store::TheSession().PartitionOf(sc.bodies[0]), &sc.mark), PK_ERROR_no_errors);
  };
  const Step roll_back = [](AttribScene& sc) {
    ASSERT_EQ(PK_PMARK_goto(sc.mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), PK_ERROR_no_errors);
  };
  const Step copy_body = [](AttribScene& sc) {
    PK_ENTITY_t copy = 0;
    ASSERT_EQ(PK_ENTITY_copy(sc.bodies[0], &copy), PK_ERROR_no_errors);
    sc.bodies.push_back(copy);
  };
  // Removes every attribute of the first definition from the first face of the first body. The
  // count is not wanted, so null is passed for it.
  const Step delete_one_def = [](AttribScene& sc) {
    ASSERT_EQ(PK_ENTITY_delete_attribs(sc.Face(0, 0), sc.one, nullptr), PK_ERROR_no_errors);
  };
  const Step delete_last_made = [](AttribScene& sc) {
    const Tag a = sc.made.back();
    // Taken off the list as well, so that made.back() names the attribute before it in later
    // steps.
    sc.made.pop_back();
    ASSERT_EQ(PK_ENTITY_delete(1, &a), PK_ERROR_no_errors);
  };
  // The store's own write path changes a definition in place; a partition handed out mutably has a
  // record replaced behind the session's back.
  const Step redefine_in_place = [](AttribScene& sc) {
    // The definition is swapped for the other one, so running this step a second time gives the
    // first one back.
    store::Attrib* a = store::TheSession().Mut<store::Attrib>(sc.made.front());
    ASSERT_NE(a, nullptr);
    a->attdef = a->attdef == sc.one ? sc.two : sc.one;
  };
  const Step redefine_behind = [](AttribScene& sc) {
    store::Session& s = store::TheSession();
    const Tag t = sc.made.back();
    store::Partition* p = s.FindPartition(s.PartitionOf(t));
    ASSERT_NE(p, nullptr);
    // Has to be a reference: the assignment at the end must change the entry in the partition's
    // table and not a local copy of the pointer.
    auto& holder = p->state.records.at(t);
    // The change is made on a copy of the record, so the old record keeps its definition for
    // anyone still holding it. An answer remembered for the owner is then out of date without any
    // call on the session having said so.
    auto fresh = std::make_shared<store::Record>(*holder);
    store::Attrib& a = std::get<store::Attrib>(*fresh);
    a.attdef = a.attdef == sc.one ? sc.two : sc.one;
    holder = fresh;
  };
  // The last body goes to a new, empty partition. Later steps still use its old tag, so the move
  // has to keep tags valid.
  const Step move_body = [](AttribScene& sc) {
    PK_PARTITION_t other = 0;
    ASSERT_EQ(PK_PARTITION_create_empty(&other), PK_ERROR_no_errors);
    store::MovePart(store::TheSession(), sc.bodies.back(), other);
  };
  // Expects a copy to have been made before. Without one this would remove the first body, which
  // the other steps rely on.
  const Step delete_copy = [](AttribScene& sc) {
    const Tag b = sc.bodies.back();
    sc.bodies.pop_back();
    ASSERT_EQ(PK_ENTITY_delete(1, &b), PK_ERROR_no_errors);
  };

  // Each list is run from left to right on a new scene. In the first case face 0 carries
  // definitions one, two, one after three steps; delete_one_def leaves only two, and the next
  // attach adds one behind it, so the first attribute of any definition is then the one made with
  // two.
  const struct {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"made and deleted", {attach(0, 0, 1), attach(0, 0, 2), attach(0, 0, 1), delete_one_def, attach(0, 0, 1),
                            attach(0, 1, 2), delete_last_made, attach(0, 0, 2)}},
      {"copied with the body", {attach(0, 0, 1), attach(0, 2, 2), copy_body, attach(1, 0, 2), delete_last_made,
                                attach(1, 2, 1), delete_copy, attach(0, 2, 1)}},
      {"rolled back", {attach(0, 0, 1), mark, attach(0, 0, 2), delete_one_def, attach(0, 1, 1), roll_back,
                       attach(0, 0, 2), attach(0, 3, 1), roll_back, copy_body, attach(1, 0, 1), roll_back}},
      {"redefined", {attach(0, 0, 1), attach(0, 0, 2), attach(0, 1, 1), redefine_in_place, mark, redefine_in_place,
                     roll_back, redefine_behind, attach(0, 1, 2), redefine_behind}},
      {"moved to another partition", {attach(0, 0, 1), copy_body, attach(1, 0, 2), move_body, attach(1, 0, 1),
                                      attach(0, 0, 2), delete_last_made, delete_copy}},
  };
  for (const auto& c : cases) {
    // Needed for every case, as the names ONE and TWO would be refused a second time in the same
    // session.
    FreshSession();
    AttribScene sc;
    sc.bodies.push_back(MakeBlock().body);
    sc.one = MakeDef("ONE");
    sc.two = MakeDef("TWO");
    // Checks the empty answers before any attribute exists.
    ExpectLookupsMatchScan(sc, std::string(c.what) + ", at the start");
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      c.steps[i](sc);
      // Asking after each step, and not just at the end, means that an answer kept from one step
      // has to be brought up to date by the next change.
      ExpectLookupsMatchScan(sc, std::string(c.what) + ", step " + std::to_string(i));
    }
  }
}

}  // namespace
}  // namespace kivu::pk::storetest
