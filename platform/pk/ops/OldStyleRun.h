// Running the body of an old-style routine: the code it answers goes to ifail, and an exception becomes
// PK_ERROR_memory_full or PK_ERROR_internal_error, so that no exception leaves the interface.
#pragma once

#include <new>

#include "pk/api/pk_types.h"

namespace kivu::pk::ops {

template <class F>
void RunOld(int* ifail, F&& body) {
  int code = PK_ERROR_no_errors;
  try {
    code = body();
  } catch (const std::bad_alloc&) {
    code = PK_ERROR_memory_full;
  } catch (...) {
    code = PK_ERROR_internal_error;
  }
  if (ifail) *ifail = code;
}

}  // namespace kivu::pk::ops
