// Attribute definitions and attributes.
#include "pk/api/pk_attrib.h"

#include <cstring>
#include <string>

#include "pk/api/pk_internal.h"
#include "pk/store/AttribClasses.h"
#include "pk/store/PartOps.h"

using namespace kivu::pk;
using store::AttribField;
using store::FieldType;
using store::Tag;
using store::TagList;

namespace {

store::Session& S() { return store::TheSession(); }

// The field of an attribute, checked for number and type; null after reporting the error in *err.
AttribField* EditField(const char* fn, PK_ATTRIB_t attrib, int field, std::initializer_list<FieldType> types,
                       PK_ERROR_code_t* err) {
  // A failed lookup leaves its code in *err and returns before Mut is asked for the editable
  // record.
  if (!Lookup<store::Attrib>(fn, attrib, err)) return nullptr;
  store::Attrib* a = S().Mut<store::Attrib>(attrib);
  // Field numbers count from 0: an attribute with three fields accepts 0, 1 and 2.
  if (field < 0 || field >= static_cast<int>(a->fields.size())) {
    *err = Fail(fn, PK_ERROR_bad_field_number, attrib, nullptr, 2);
    return nullptr;
  }
  AttribField& f = a->fields[static_cast<std::size_t>(field)];
  // The type must match one of those the caller can handle, because the caller goes on to use the
  // member of the field that belongs to that type.
  for (FieldType t : types)
    if (f.type == t) return &f;
  *err = Fail(fn, PK_ERROR_bad_field_type, attrib, nullptr, 2);
  return nullptr;
}

// The reading counterpart of EditField, with the same checks and error codes. It works on the
// const record from Lookup and never calls Mut, so a query does not ask for an editable record.
const AttribField* AskField(const char* fn, PK_ATTRIB_t attrib, int field, std::initializer_list<FieldType> types,
                            PK_ERROR_code_t* err) {
  const store::Attrib* a = Lookup<store::Attrib>(fn, attrib, err);
  if (!a) return nullptr;
  if (field < 0 || field >= static_cast<int>(a->fields.size())) {
    *err = Fail(fn, PK_ERROR_bad_field_number, attrib, nullptr, 2);
    return nullptr;
  }
  const AttribField& f = a->fields[static_cast<std::size_t>(field)];
  for (FieldType t : types)
    if (f.type == t) return &f;
  *err = Fail(fn, PK_ERROR_bad_field_type, attrib, nullptr, 2);
  return nullptr;
}

// Returns from the enclosing function when a required address is null. The last argument is the
// position of the parameter, counted from 1, for the error report.
#define PK_NEED(ptr, fn, argno) \
  if (!(ptr)) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, argno)

// The attributes of `attdef` (0: any) on the record `entity`, or an error.
PK_ERROR_code_t OwnedAttribs(const char* fn, PK_ENTITY_t entity, PK_ATTDEF_t attdef, TagList& out) {
  // The entity is checked before the definition, so when both are bad the error is about the
  // entity.
  if (PK_ERROR_code_t e = CheckEntity(fn, entity, PK_CLASS_entity)) return e;
  if (attdef != 0)
    if (PK_ERROR_code_t e = CheckEntity(fn, attdef, PK_CLASS_attdef, nullptr, 2)) return e;
  const store::Record* r = S().Find(entity);
  if (!r) return PK_ERROR_no_errors;  // session entities own no attributes
  // Keeps the order in which the owner lists its attributes. An attribute whose definition cannot
  // be found is left out, even when any definition will do.
  for (Tag a : store::HeaderOf(*r).attribs)
    if (Tag def = 0; S().AttribDefOf(a, &def) && (attdef == 0 || def == attdef)) out.push_back(a);
  return PK_ERROR_no_errors;
}

// The first attribute of `attdef` (0: any) on the record `entity` (null when it has none), or an error;
// OwnedAttribs without the list.
PK_ERROR_code_t FirstOwnedAttrib(const char* fn, PK_ENTITY_t entity, PK_ATTDEF_t attdef, Tag& first) {
  // Set before the checks, so the caller sees null after an error as well as when nothing matches.
  first = PK_ENTITY_null;
  if (PK_ERROR_code_t e = CheckEntity(fn, entity, PK_CLASS_entity)) return e;
  if (attdef != 0)
    if (PK_ERROR_code_t e = CheckEntity(fn, attdef, PK_CLASS_attdef, nullptr, 2)) return e;
  const store::Record* r = S().Find(entity);
  if (!r) return PK_ERROR_no_errors;
  for (Tag a : store::HeaderOf(*r).attribs)
    if (Tag def = 0; S().AttribDefOf(a, &def) && (attdef == 0 || def == attdef)) {
      // The walk follows the same list with the same test as OwnedAttribs, so this is the tag that
      // would come first in its result. Keep the two conditions alike.
      first = a;
      break;
    }
  return PK_ERROR_no_errors;
}

}  // namespace

extern "C" {

// ---- Definitions ------------------------------------------------------------------------------------

PK_ERROR_code_t PK_ATTDEF_create(const PK_ATTDEF_sf_t* sf, PK_ATTDEF_t* attdef) {
  // Checks the whole request while filling a local definition. The session receives it only in the
  // last step, so a bad owner class or field type leaves no half-made definition behind.
  const char* fn = "PK_ATTDEF_create";
  PK_NEED(sf, fn, 1);
  PK_NEED(attdef, fn, 2);
  if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
  if (!sf->name || !*sf->name) return Fail(fn, PK_ERROR_bad_name, 0, "the definition needs a name");
  // Names identify definitions for PK_ATTDEF_find, so a name already in use is refused.
  if (S().FindAttDefByName(sf->name)) return Fail(fn, PK_ERROR_attdef_exists, 0, sf->name);
  store::AttDef def;
  // Does two jobs: it rejects an unknown class and fills in the actions of the new definition.
  if (!store::ActionsOfClass(sf->attdef_class, def.actions))
    return Fail(fn, PK_ERROR_bad_token, 0, "unknown attribute definition class");
  if (sf->n_owner_types < 0 || sf->n_fields < 0) return Fail(fn, PK_ERROR_bad_value);
  // A null array is accepted when its count is zero, so a definition may have no owner types or no
  // fields.
  if ((sf->n_owner_types > 0 && !sf->owner_types) || (sf->n_fields > 0 && !sf->field_types))
    return Fail(fn, PK_ERROR_null_arg_address);
  // Owner classes become flags by index. A class given twice sets the same flag again, and the
  // order given is not kept.
  for (int i = 0; i < sf->n_owner_types; ++i) {
    const int idx = store::OwnerIndexOfClass(sf->owner_types[i]);
    if (idx < 0) return Fail(fn, PK_ERROR_bad_value, 0, "an owner class that cannot own attributes");
    def.legal_owners[static_cast<std::size_t>(idx)] = true;
  }
  // Unlike owner types, field types keep their order and repeats: two integer fields around a
  // string stay three separate entries.
  for (int i = 0; i < sf->n_fields; ++i) {
    FieldType t;
    if (!store::FieldTypeOfToken(sf->field_types[i], t)) return Fail(fn, PK_ERROR_bad_token, 0, "unknown field type");
    def.field_types.push_back(t);
  }
  return Guard(fn, [&] {
    def.name = sf->name;
    def.attdef_class = sf->attdef_class;
    def.type_id = 9000;
    *attdef = S().AddAttDef(std::move(def));
    return PK_ERROR_no_errors;
  });
}

// An unknown name is not an error: the call succeeds and answers the null tag, so callers must
// test *attdef.
PK_ERROR_code_t PK_ATTDEF_find(const char* name, PK_ATTDEF_t* attdef) {
  const char* fn = "PK_ATTDEF_find";
  PK_NEED(name, fn, 1);
  PK_NEED(attdef, fn, 2);
  const store::AttDef* def = S().FindAttDefByName(name);
  *attdef = def ? def->tag : PK_ENTITY_null;
  return PK_ERROR_no_errors;
}

// Turns the stored flags and field types back into the interface's classes and tokens, as fresh
// arrays for the caller.
PK_ERROR_code_t PK_ATTDEF_ask(PK_ATTDEF_t attdef, PK_ATTDEF_info_t* info) {
  const char* fn = "PK_ATTDEF_ask";
  PK_NEED(info, fn, 2);
  if (PK_ERROR_code_t e = CheckEntity(fn, attdef, PK_CLASS_attdef)) return e;
  const store::AttDef* def = S().FindAttDef(attdef);
  return Guard(fn, [&] {
    std::vector<PK_CLASS_t> owners;
    // Walks the owner flags by index, so the classes come out in index order and not as they were
    // given to PK_ATTDEF_create. A flag whose index has no class is skipped.
    for (int i = 0; i < 16; ++i)
      if (def->legal_owners[static_cast<std::size_t>(i)])
        if (PK_CLASS_t c = store::ClassOfOwnerIndex(i)) owners.push_back(c);
    std::vector<PK_ATTRIB_field_t> fields;
    for (FieldType t : def->field_types) fields.push_back(store::TokenOfFieldType(t));
    // The extra element holds the terminating zero, which the copy below includes: a name of four
    // characters takes five.
    char* name = AllocArray<char>(def->name.size() + 1);
    std::memcpy(name, def->name.c_str(), def->name.size() + 1);
    info->name = name;
    // A definition that carries no class of its own answers the one that corresponds to its
    // actions.
    info->attdef_class = def->attdef_class ? def->attdef_class : store::ClassOfActions(def->actions);
    HandOut(owners, &info->n_owner_types, &info->owner_types);
    HandOut(fields, &info->n_fields, &info->field_types);
    return PK_ERROR_no_errors;
  });
}

// Only looks the tag up among the definitions. There is no entity check first, so a tag that is no
// definition gives false and no error.
PK_ERROR_code_t PK_ATTDEF_is(PK_ENTITY_t entity, PK_LOGICAL_t* is_attdef) {
  PK_NEED(is_attdef, "PK_ATTDEF_is", 2);
  *is_attdef = S().FindAttDef(entity) ? PK_LOGICAL_true : PK_LOGICAL_false;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_SESSION_ask_attdefs(int* n_attdefs, PK_ATTDEF_t** attdefs) {
  const char* fn = "PK_SESSION_ask_attdefs";
  PK_NEED(n_attdefs, fn, 1);
  return Guard(fn, [&] {
    HandOut(S().attdef_order(), n_attdefs, attdefs);
    return PK_ERROR_no_errors;
  });
}

// ---- Attributes ---------------------------------------------------------------------------------------

PK_ERROR_code_t PK_ATTRIB_create_empty(PK_ENTITY_t owner, PK_ATTDEF_t attdef, PK_ATTRIB_t* attrib) {
  const char* fn = "PK_ATTRIB_create_empty";
  PK_NEED(attrib, fn, 3);
  // CheckEntity fills this with the owner's actual class, from which the owner index is found
  // below.
  PK_CLASS_t cls = PK_CLASS_null;
  if (PK_ERROR_code_t e = CheckEntity(fn, owner, PK_CLASS_entity, &cls)) return e;
  if (PK_ERROR_code_t e = CheckEntity(fn, attdef, PK_CLASS_attdef, nullptr, 2)) return e;
  const store::AttDef* def = S().FindAttDef(attdef);
  const int idx = store::OwnerIndexOfClass(cls);
  // The order matters: the index is tested for being negative before it selects a flag. An owner
  // without a record, such as a session entity, is refused even if its class would be allowed.
  if (!S().Find(owner) || idx < 0 || !def->legal_owners[static_cast<std::size_t>(idx)])
    return Fail(fn, PK_ERROR_bad_owner, owner, "the definition does not allow an owner of this class");
  return Guard(fn, [&] {
    // The builder works in the owner's partition, so the attribute is made alongside the entity
    // that carries it.
    store::Builder b(S(), S().PartitionOf(owner));
    *attrib = b.Attribute(owner, attdef);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_ATTRIB_ask_owner(PK_ATTRIB_t attrib, PK_ENTITY_t* owner) {
  const char* fn = "PK_ATTRIB_ask_owner";
  PK_NEED(owner, fn, 2);
  PK_ERROR_code_t err = 0;
  const store::Attrib* a = Lookup<store::Attrib>(fn, attrib, &err);
  if (!a) return err;
  *owner = a->owner;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_ATTRIB_ask_attdef(PK_ATTRIB_t attrib, PK_ATTDEF_t* attdef) {
  const char* fn = "PK_ATTRIB_ask_attdef";
  PK_NEED(attdef, fn, 2);
  PK_ERROR_code_t err = 0;
  const store::Attrib* a = Lookup<store::Attrib>(fn, attrib, &err);
  if (!a) return err;
  *attdef = a->attdef;
  return PK_ERROR_no_errors;
}

// The count is asked the same way for each of the listed types, so the list is long. A field type
// added later must be entered here too, or its fields are refused with bad_field_type.
PK_ERROR_code_t PK_ATTRIB_ask_field_count(PK_ATTRIB_t attrib, int field_number, int* n_values) {
  const char* fn = "PK_ATTRIB_ask_field_count";
  PK_NEED(n_values, fn, 3);
  PK_ERROR_code_t err = 0;
  const AttribField* f =
      AskField(fn, attrib, field_number,
               {FieldType::Integer, FieldType::Real, FieldType::String, FieldType::Coordinate, FieldType::Vector,
                FieldType::Direction, FieldType::Axis, FieldType::Tag, FieldType::Pointer, FieldType::UString},
               &err);
  if (!f) return err;
  *n_values = f->Count();
  return PK_ERROR_no_errors;
}

// Replaces the whole text with a copy, so the caller keeps its own string. A null string is an
// error, but an empty one is accepted and clears the field.
PK_ERROR_code_t PK_ATTRIB_set_string(PK_ATTRIB_t attrib, int field_number, const char* string) {
  const char* fn = "PK_ATTRIB_set_string";
  PK_NEED(string, fn, 3);
  // Declared outside the lambda and captured by reference: EditField writes its code here and the
  // lambda returns it.
  PK_ERROR_code_t err = 0;
  return Guard(fn, [&] {
    AttribField* f = EditField(fn, attrib, field_number, {FieldType::String}, &err);
    if (!f) return err;
    f->chars = string;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_ATTRIB_ask_string(PK_ATTRIB_t attrib, int field_number, char** string) {
  const char* fn = "PK_ATTRIB_ask_string";
  PK_NEED(string, fn, 3);
  PK_ERROR_code_t err = 0;
  const AttribField* f = AskField(fn, attrib, field_number, {FieldType::String}, &err);
  if (!f) return err;
  return Guard(fn, [&] {
    // An empty field answers a null pointer with no error, so callers must test the pointer before
    // reading. A field set to an empty string cannot be told from one with no text.
    if (f->chars.empty()) {
      *string = nullptr;
    } else {
      // Room for the text and its terminating zero, so "abc" takes four bytes.
      char* s = AllocArray<char>(f->chars.size() + 1);
      std::memcpy(s, f->chars.c_str(), f->chars.size() + 1);
      *string = s;
    }
    return PK_ERROR_no_errors;
  });
}

// The length comes from n_chars and not from a terminator, so a zero inside the text is kept. A
// count of zero clears the field, and chars may then be null.
PK_ERROR_code_t PK_ATTRIB_set_ustring(PK_ATTRIB_t attrib, int field_number, int n_chars, const unsigned short* chars) {
  const char* fn = "PK_ATTRIB_set_ustring";
  if (n_chars < 0) return Fail(fn, PK_ERROR_bad_value, 0, nullptr, 3);
  if (n_chars > 0 && !chars) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 4);
  PK_ERROR_code_t err = 0;
  return Guard(fn, [&] {
    AttribField* f = EditField(fn, attrib, field_number, {FieldType::UString}, &err);
    if (!f) return err;
    f->uchars.assign(chars, chars + n_chars);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_ATTRIB_ask_ustring(PK_ATTRIB_t attrib, int field_number, int* n_chars, unsigned short** chars) {
  const char* fn = "PK_ATTRIB_ask_ustring";
  PK_NEED(n_chars, fn, 3);
  PK_ERROR_code_t err = 0;
  const AttribField* f = AskField(fn, attrib, field_number, {FieldType::UString}, &err);
  if (!f) return err;
  return Guard(fn, [&] {
    // Copied element by element into unsigned short, the type the caller receives. No terminating
    // zero is added, unlike in PK_ATTRIB_ask_string, so the caller must go by n_chars.
    std::vector<unsigned short> v(f->uchars.begin(), f->uchars.end());
    HandOut(v, n_chars, chars);
    return PK_ERROR_no_errors;
  });
}

// Replaces all values of the field and never appends: setting 1, 2, 3 and then 7 leaves just 7.
PK_ERROR_code_t PK_ATTRIB_set_ints(PK_ATTRIB_t attrib, int field_number, int n_values, const int values[]) {
  const char* fn = "PK_ATTRIB_set_ints";
  if (n_values < 0) return Fail(fn, PK_ERROR_bad_value, 0, nullptr, 3);
  // Null is refused only when there is something to read; a null array with a count of zero
  // empties the field.
  if (n_values > 0 && !values) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 4);
  PK_ERROR_code_t err = 0;
  return Guard(fn, [&] {
    AttribField* f = EditField(fn, attrib, field_number, {FieldType::Integer}, &err);
    if (!f) return err;
    f->ints.assign(values, values + n_values);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_ATTRIB_ask_ints(PK_ATTRIB_t attrib, int field_number, int* n_values, int** values) {
  const char* fn = "PK_ATTRIB_ask_ints";
  PK_NEED(n_values, fn, 3);
  PK_ERROR_code_t err = 0;
  const AttribField* f = AskField(fn, attrib, field_number, {FieldType::Integer}, &err);
  if (!f) return err;
  return Guard(fn, [&] {
    HandOut(f->ints, n_values, values);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_ATTRIB_set_doubles(PK_ATTRIB_t attrib, int field_number, int n_values, const double values[]) {
  const char* fn = "PK_ATTRIB_set_doubles";
  if (n_values < 0) return Fail(fn, PK_ERROR_bad_value, 0, nullptr, 3);
  if (n_values > 0 && !values) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 4);
  PK_ERROR_code_t err = 0;
  return Guard(fn, [&] {
    // Vector and axis fields keep their numbers in reals too. Accepting only Real here stops loose
    // doubles from breaking their groups of three or six.
    AttribField* f = EditField(fn, attrib, field_number, {FieldType::Real}, &err);
    if (!f) return err;
    f->reals.assign(values, values + n_values);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_ATTRIB_ask_doubles(PK_ATTRIB_t attrib, int field_number, int* n_values, double** values) {
  const char* fn = "PK_ATTRIB_ask_doubles";
  PK_NEED(n_values, fn, 3);
  PK_ERROR_code_t err = 0;
  const AttribField* f = AskField(fn, attrib, field_number, {FieldType::Real}, &err);
  if (!f) return err;
  return Guard(fn, [&] {
    HandOut(f->reals, n_values, values);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_ATTRIB_set_vectors(PK_ATTRIB_t attrib, int field_number, int n_values, const PK_VECTOR_t values[]) {
  const char* fn = "PK_ATTRIB_set_vectors";
  if (n_values < 0) return Fail(fn, PK_ERROR_bad_value, 0, nullptr, 3);
  if (n_values > 0 && !values) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 4);
  PK_ERROR_code_t err = 0;
  return Guard(fn, [&] {
    // The three types share one layout, three numbers per value, so one pair of functions serves
    // them all. Nothing is scaled here: a direction is stored with the length it was given.
    AttribField* f =
        EditField(fn, attrib, field_number, {FieldType::Coordinate, FieldType::Vector, FieldType::Direction}, &err);
    if (!f) return err;
    f->reals.clear();
    // Lays the vectors end to end: (1,2,3) and (4,5,6) become the six numbers 1 to 6.
    for (int i = 0; i < n_values; ++i) f->reals.insert(f->reals.end(), values[i].coord, values[i].coord + 3);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_ATTRIB_ask_vectors(PK_ATTRIB_t attrib, int field_number, int* n_values, PK_VECTOR_t** values) {
  const char* fn = "PK_ATTRIB_ask_vectors";
  PK_NEED(n_values, fn, 3);
  PK_ERROR_code_t err = 0;
  const AttribField* f =
      AskField(fn, attrib, field_number, {FieldType::Coordinate, FieldType::Vector, FieldType::Direction}, &err);
  if (!f) return err;
  return Guard(fn, [&] {
    // Three numbers make one vector, so six stored numbers give two; the last coordinate of the
    // second is read from index 5.
    std::vector<PK_VECTOR_t> v(f->reals.size() / 3);
    for (std::size_t i = 0; i < v.size(); ++i)
      for (int k = 0; k < 3; ++k) v[i].coord[k] = f->reals[3 * i + static_cast<std::size_t>(k)];
    HandOut(v, n_values, values);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_ATTRIB_set_axes(PK_ATTRIB_t attrib, int field_number, int n_values, const PK_AXIS1_sf_t values[]) {
  const char* fn = "PK_ATTRIB_set_axes";
  if (n_values < 0) return Fail(fn, PK_ERROR_bad_value, 0, nullptr, 3);
  if (n_values > 0 && !values) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 4);
  PK_ERROR_code_t err = 0;
  return Guard(fn, [&] {
    AttribField* f = EditField(fn, attrib, field_number, {FieldType::Axis}, &err);
    if (!f) return err;
    f->reals.clear();
    // Each axis takes six numbers, the location first and then the direction. PK_ATTRIB_ask_axes
    // reads them back by position, so the two must change together.
    for (int i = 0; i < n_values; ++i) {
      f->reals.insert(f->reals.end(), values[i].location.coord, values[i].location.coord + 3);
      f->reals.insert(f->reals.end(), values[i].axis.coord, values[i].axis.coord + 3);
    }
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_ATTRIB_ask_axes(PK_ATTRIB_t attrib, int field_number, int* n_values, PK_AXIS1_sf_t** values) {
  const char* fn = "PK_ATTRIB_ask_axes";
  PK_NEED(n_values, fn, 3);
  PK_ERROR_code_t err = 0;
  const AttribField* f = AskField(fn, attrib, field_number, {FieldType::Axis}, &err);
  if (!f) return err;
  return Guard(fn, [&] {
    // With twelve stored numbers there are two axes; the second has its location at indexes 6 to 8
    // and its direction at 9 to 11.
    std::vector<PK_AXIS1_sf_t> v(f->reals.size() / 6);
    for (std::size_t i = 0; i < v.size(); ++i)
      for (int k = 0; k < 3; ++k) {
        v[i].location.coord[k] = f->reals[6 * i + static_cast<std::size_t>(k)];
        v[i].axis.coord[k] = f->reals[6 * i + 3 + static_cast<std::size_t>(k)];
      }
    HandOut(v, n_values, values);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_ATTRIB_set_tags(PK_ATTRIB_t attrib, int field_number, int n_values, const PK_ENTITY_t values[]) {
  const char* fn = "PK_ATTRIB_set_tags";
  if (n_values < 0) return Fail(fn, PK_ERROR_bad_value, 0, nullptr, 3);
  if (n_values > 0 && !values) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 4);
  PK_ERROR_code_t err = 0;
  return Guard(fn, [&] {
    AttribField* f = EditField(fn, attrib, field_number, {FieldType::Tag}, &err);
    if (!f) return err;
    // Tags share the ints member with integer fields, and the field type alone tells them apart.
    // They are stored as given, without looking up the entities they name.
    f->ints.assign(values, values + n_values);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_ATTRIB_ask_tags(PK_ATTRIB_t attrib, int field_number, int* n_values, PK_ENTITY_t** values) {
  const char* fn = "PK_ATTRIB_ask_tags";
  PK_NEED(n_values, fn, 3);
  PK_ERROR_code_t err = 0;
  const AttribField* f = AskField(fn, attrib, field_number, {FieldType::Tag}, &err);
  if (!f) return err;
  return Guard(fn, [&] {
    HandOut(f->ints, n_values, values);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_ATTRIB_set_pointers(PK_ATTRIB_t attrib, int field_number, int n_values, void* const values[]) {
  const char* fn = "PK_ATTRIB_set_pointers";
  if (n_values < 0) return Fail(fn, PK_ERROR_bad_value, 0, nullptr, 3);
  if (n_values > 0 && !values) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 4);
  PK_ERROR_code_t err = 0;
  return Guard(fn, [&] {
    AttribField* f = EditField(fn, attrib, field_number, {FieldType::Pointer}, &err);
    if (!f) return err;
    // The field holds keys that the session gives for the pointers, not the pointers themselves.
    // The old keys go first, so a new set replaces the old one.
    f->keys.clear();
    for (int i = 0; i < n_values; ++i) f->keys.push_back(S().StorePointer(values[i]));
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_ATTRIB_ask_pointers(PK_ATTRIB_t attrib, int field_number, int* n_values, void*** values) {
  const char* fn = "PK_ATTRIB_ask_pointers";
  PK_NEED(n_values, fn, 3);
  PK_ERROR_code_t err = 0;
  const AttribField* f = AskField(fn, attrib, field_number, {FieldType::Pointer}, &err);
  if (!f) return err;
  return Guard(fn, [&] {
    std::vector<void*> v;
    // Each key is turned back into its pointer through the session, in the order in which the
    // pointers were set.
    for (std::int64_t k : f->keys) v.push_back(S().LookupPointer(k));
    HandOut(v, n_values, values);
    return PK_ERROR_no_errors;
  });
}

// ---- Attributes of an entity ----------------------------------------------------------------------------

PK_ERROR_code_t PK_ENTITY_ask_attribs(PK_ENTITY_t entity, PK_ATTDEF_t attdef, int* n_attribs, PK_ATTRIB_t** attribs) {
  const char* fn = "PK_ENTITY_ask_attribs";
  PK_NEED(n_attribs, fn, 3);
  return Guard(fn, [&] {
    TagList out;
    // A valid entity without attributes, or a session entity, gives an empty list and success, so
    // a count of zero is an ordinary answer.
    if (PK_ERROR_code_t e = OwnedAttribs(fn, entity, attdef, out)) return e;
    HandOut(out, n_attribs, attribs);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_ENTITY_ask_first_attrib(PK_ENTITY_t entity, PK_ATTDEF_t attdef, PK_LOGICAL_t* found,
                                           PK_ATTRIB_t* attrib) {
  const char* fn = "PK_ENTITY_ask_first_attrib";
  PK_NEED(attrib, fn, 4);
  return Guard(fn, [&] {
    Tag first = PK_ENTITY_null;
    if (PK_ERROR_code_t e = FirstOwnedAttrib(fn, entity, attdef, first)) return e;
    // found is optional, since the tag tells the same: the null tag means that no attribute
    // matched, which is not an error.
    if (found) *found = first == PK_ENTITY_null ? PK_LOGICAL_false : PK_LOGICAL_true;
    *attrib = first;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_ENTITY_delete_attribs(PK_ENTITY_t entity, PK_ATTDEF_t attdef, int* n_deleted) {
  const char* fn = "PK_ENTITY_delete_attribs";
  return Guard(fn, [&] {
    TagList out;
    if (PK_ERROR_code_t e = OwnedAttribs(fn, entity, attdef, out)) return e;
    // The tags were gathered into a separate list beforehand, so the loop does not walk the
    // owner's own list while its attributes are being deleted.
    for (Tag a : out) store::DeleteAttrib(S(), a);
    // The count is optional and gives the number of attributes that matched; zero matches still
    // succeed.
    if (n_deleted) *n_deleted = static_cast<int>(out.size());
    return PK_ERROR_no_errors;
  });
}

}  // extern "C"
