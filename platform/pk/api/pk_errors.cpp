// Error reporting, the error-handler registry, memory handed to callers, and class checks.
#include <cstdio>
#include <cstdlib>

#include "pk/api/pk_internal.h"

namespace kivu::pk {

namespace {

PK_ERROR_frustrum_t g_callbacks{nullptr};
PK_ERROR_code_t g_last_code = PK_ERROR_no_errors;
const char* g_last_function = "";
bool g_in_handler = false;

const char* DefaultMessage(PK_ERROR_code_t code) {
  switch (code) {
    case PK_ERROR_not_an_entity: return "the tag names no live entity";
    case PK_ERROR_wrong_entity: return "the entity is of a class the function does not accept";
    case PK_ERROR_null_arg_address: return "a required argument or output address is null";
    case PK_ERROR_bad_option_data: return "the option record has an unknown version or a bad field";
    case PK_ERROR_bad_token: return "a token value the function does not know";
    case PK_ERROR_bad_value: return "a value out of its range";
    case PK_ERROR_unsupported_operation: return "the request is not supported";
    case PK_ERROR_duplicate_tags: return "the same entity was given twice";
    case PK_ERROR_mixed_partitions: return "the entities lie in different partitions";
    case PK_ERROR_not_in_same_body: return "the entities lie in different bodies";
    case PK_ERROR_bad_index: return "an index outside its array";
    case PK_ERROR_not_started: return "the session has not been started";
    case PK_ERROR_already_started: return "the session is already running";
    case PK_ERROR_memory_full: return "out of memory";
    case PK_ERROR_internal_error: return "internal error";
    case PK_ERROR_partition_not_empty: return "the partition is not empty";
    case PK_ERROR_cant_delete_current: return "the current partition cannot be deleted";
    case PK_ERROR_bad_pmark: return "not a partition mark";
    case PK_ERROR_attdef_exists: return "an attribute definition of that name exists";
    case PK_ERROR_bad_name: return "the name is empty or malformed";
    case PK_ERROR_bad_owner: return "the definition does not allow an owner of this class";
    case PK_ERROR_bad_field_type: return "the field is of another type";
    case PK_ERROR_bad_field_number: return "no field with that number";
    case PK_ERROR_missing_geom: return "the entity has no geometry";
    case PK_ERROR_instanced: return "the part is instanced";
    default: return "the function failed";
  }
}

}  // namespace

PK_ERROR_code_t Fail(const char* function, PK_ERROR_code_t code, PK_ENTITY_t entity, const char* message,
                     int argument_number) {
  g_last_code = code;
  g_last_function = function ? function : "";
  if (g_callbacks.handler_fn && !g_in_handler) {
    PK_ERROR_sf_t record;
    record.function = g_last_function;
    record.code = code;
    record.severity = PK_ERROR_mild;
    record.entity = entity;
    record.argument_number = argument_number;
    record.message = message ? message : DefaultMessage(code);
    g_in_handler = true;
    g_callbacks.handler_fn(&record);
    g_in_handler = false;
  }
  return code;
}

PK_ERROR_code_t GuardFailure(const char* function, bool out_of_memory, const char* what) {
  return Fail(function, out_of_memory ? PK_ERROR_memory_full : PK_ERROR_internal_error, 0, what);
}

bool IsKindOf(PK_CLASS_t actual, PK_CLASS_t wanted) {
  if (actual == PK_CLASS_null) return false;
  if (actual == wanted) return true;
  const bool curve = actual > PK_CLASS_curve && actual < PK_CLASS_curve + 100;
  const bool surf = actual > PK_CLASS_surf && actual < PK_CLASS_surf + 100;
  switch (wanted) {
    case PK_CLASS_entity: return true;
    case PK_CLASS_curve: return curve;
    case PK_CLASS_surf: return surf;
    case PK_CLASS_geom:
      return curve || surf || actual == PK_CLASS_point || actual == PK_CLASS_transf ||
             actual == PK_CLASS_lattice;
    case PK_CLASS_topol:
      return actual == PK_CLASS_body || actual == PK_CLASS_region || actual == PK_CLASS_shell ||
             actual == PK_CLASS_face || actual == PK_CLASS_loop || actual == PK_CLASS_fin ||
             actual == PK_CLASS_edge || actual == PK_CLASS_vertex;
    case PK_CLASS_part: return actual == PK_CLASS_body || actual == PK_CLASS_assembly;
    default: return false;
  }
}

PK_ERROR_code_t CheckEntity(const char* function, PK_ENTITY_t tag, PK_CLASS_t wanted, PK_CLASS_t* actual,
                            int argument_number) {
  const PK_CLASS_t cls = store::TheSession().ClassOfTag(tag);
  if (cls == PK_CLASS_null) return Fail(function, PK_ERROR_not_an_entity, tag, nullptr, argument_number);
  if (!IsKindOf(cls, wanted)) return Fail(function, PK_ERROR_wrong_entity, tag, nullptr, argument_number);
  if (actual) *actual = cls;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t CheckStarted(const char* function) {
  return store::TheSession().started() ? PK_ERROR_no_errors : Fail(function, PK_ERROR_not_started);
}

void* AllocBytes(std::size_t bytes) {
  void* p = std::malloc(bytes ? bytes : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

}  // namespace kivu::pk

using namespace kivu::pk;

extern "C" {

PK_ERROR_code_t PK_ERROR_register_callbacks(PK_ERROR_frustrum_t callbacks) {
  g_callbacks = callbacks;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_ERROR_ask_callbacks(PK_ERROR_frustrum_t* callbacks) {
  if (!callbacks) return Fail("PK_ERROR_ask_callbacks", PK_ERROR_null_arg_address);
  *callbacks = g_callbacks;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_ERROR_ask_last(PK_ERROR_last_t* last) {
  if (!last) return Fail("PK_ERROR_ask_last", PK_ERROR_null_arg_address);
  last->code = g_last_code;
  last->function = g_last_function;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_ERROR_clear_last(void) {
  g_last_code = PK_ERROR_no_errors;
  g_last_function = "";
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_MEMORY_free(void* pointer) {
  std::free(pointer);
  return PK_ERROR_no_errors;
}

}  // extern "C"
