// Services shared by the implementation files of the kernel interface (not for client code):
// looking up live entities with class checks, reporting errors as the kernel does, handing arrays
// to callers, and building topology in the store.
#pragma once

#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "pk/api/pk_part.h"
#include "pk/api/pk_session.h"
#include "pk/api/pk_types.h"
#include "pk/store/Builder.h"
#include "pk/store/Store.h"

namespace kivu::pk {

// ---- Classes ---------------------------------------------------------------------------------------
// True when an entity of class `actual` belongs to class `wanted`; `wanted` may be abstract:
// PK_CLASS_entity (anything), PK_CLASS_geom, PK_CLASS_curve, PK_CLASS_surf, PK_CLASS_topol,
// PK_CLASS_part (body or assembly).
bool IsKindOf(PK_CLASS_t actual, PK_CLASS_t wanted);

// ---- Errors ----------------------------------------------------------------------------------------
// Reports a failure of `function` as the kernel does: calls the registered error handler (if any)
// with the error record, then returns `code`, so that a function can `return Fail(...)`.
PK_ERROR_code_t Fail(const char* function, PK_ERROR_code_t code, PK_ENTITY_t entity = 0,
                     const char* message = nullptr, int argument_number = 0);

// Looks up a live entity of class `wanted` (abstract allowed). On failure reports
// PK_ERROR_not_an_entity (no such tag) or PK_ERROR_wrong_entity (another class) through Fail and
// returns that code; on success returns 0 and, when `actual` is given, its concrete class.
PK_ERROR_code_t CheckEntity(const char* function, PK_ENTITY_t tag, PK_CLASS_t wanted,
                            PK_CLASS_t* actual = nullptr, int argument_number = 1);

// Looks up the record of type T (store::Face, store::Edge, ...). Returns the record, or null after
// reporting the error through Fail into *err.
template <class T>
const T* Lookup(const char* function, PK_ENTITY_t tag, PK_ERROR_code_t* err, int argument_number = 1) {
  const store::Session& s = store::TheSession();
  if (const T* rec = s.Get<T>(tag)) return rec;
  *err = Fail(function, s.ClassOfTag(tag) == PK_CLASS_null ? PK_ERROR_not_an_entity : PK_ERROR_wrong_entity,
              tag, nullptr, argument_number);
  return nullptr;
}

// The session must be running; reports PK_ERROR_not_started otherwise.
PK_ERROR_code_t CheckStarted(const char* function);

// Runs the body of a PK function, turning exceptions into error codes (std::bad_alloc ->
// PK_ERROR_memory_full, anything else -> PK_ERROR_internal_error) so that none crosses the C interface.
PK_ERROR_code_t GuardFailure(const char* function, bool out_of_memory, const char* what);

template <class F>
PK_ERROR_code_t Guard(const char* function, F&& body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return GuardFailure(function, true, nullptr);
  } catch (const std::exception& e) {
    return GuardFailure(function, false, e.what());
  } catch (...) {
    return GuardFailure(function, false, nullptr);
  }
}

// The frustrum registered with PK_SESSION_register_frustrum (null when none was registered): the
// graphical-output entries that rendering calls live here.
const PK_SESSION_frustrum_t* RegisteredFrustrum();

// ---- Part files ------------------------------------------------------------------------------------
// PK_PART_receive from the file of exactly this name (no other extension or case is tried), so that
// a caller reads the file its user named and never a neighbour of the same stem.
PK_ERROR_code_t ReceivePartsFromFile(const std::string& file, const PK_PART_receive_o_t* options, int* n_parts,
                                     PK_PART_t** parts);
// PK_PART_transmit into the file of exactly this name (no extension added; the format is the options'),
// so that a caller keeps the name its user gave, whatever its case or extension.
PK_ERROR_code_t TransmitPartsToFile(int n_parts, const PK_PART_t* parts, const std::string& file,
                                    const PK_PART_transmit_o_t* options);

// ---- Faces prepared side by side ------------------------------------------------------------------
// When `topol` is a face on a B-surface, the faces of its body are prepared side by side as the first
// loop type asked on such a face prepares them (pk_topol.h): a question that builds the face's domain
// (its box, its nearest point) then finds it built, with those of the body's other faces.
void PrepareFacesForQuestion(store::Tag topol);

// ---- Memory handed to callers ----------------------------------------------------------------------
// Arrays given to callers come from here and are released with PK_MEMORY_free. A request for 0
// elements gives null. Throws std::bad_alloc only when memory is exhausted.
void* AllocBytes(std::size_t bytes);

template <class T>
T* AllocArray(std::size_t n) {
  if (n == 0) return nullptr;
  return static_cast<T*>(AllocBytes(n * sizeof(T)));
}

// A caller's copy of `v`: sets *n (when given) and *out (when given) to a new array (null when v is empty).
template <class T>
void HandOut(const std::vector<T>& v, int* n, T** out) {
  if (n) *n = static_cast<int>(v.size());
  if (out) {
    T* a = AllocArray<T>(v.size());
    if (!v.empty()) std::memcpy(a, v.data(), v.size() * sizeof(T));
    *out = a;
  }
}

}  // namespace kivu::pk
