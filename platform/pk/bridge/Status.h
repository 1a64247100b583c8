// The outcome of a bridge operation: a kernel error code and, on failure, a sentence saying why.
// Plain C++ (no OCCT).
#pragma once

#include <string>

#include "pk/api/pk_types.h"

namespace kivu::pk::bridge {

struct Status {
  PK_ERROR_code_t code = PK_ERROR_no_errors;
  std::string message;
  bool ok() const { return code == PK_ERROR_no_errors; }
  static Status Error(PK_ERROR_code_t c, std::string m) { return Status{c, std::move(m)}; }
};

}  // namespace kivu::pk::bridge
