// The old-style sweep (SWEENT): the bodies of an old-style tag list swept along a vector, through
// PK_BODY_sweep, so that it keeps the tags of what survives and is undone by roll-back as that is.
#include <vector>

#include "pk/api/pk_oldstyle_lists.h"
#include "pk/api/pk_session.h"
#include "pk/api/pk_sweep.h"
#include "pk/ops/OldStyleRun.h"

extern "C" {

void SWEENT(const int* list, const double* vector, int* n_laterals, int* laterals, int* ifail) {
  kivu::pk::ops::RunOld(ifail, [&]() -> int {
    if (!list || !vector) return PK_ERROR_null_arg_address;
    std::vector<int> bodies;
    if (!kivu::pk::oldstyle::ListTags(*list, bodies)) return PK_ERROR_not_an_entity;
    if (bodies.empty()) return PK_ERROR_bad_value;
    const PK_VECTOR_t path = {{vector[0], vector[1], vector[2]}};
    std::vector<int> all;
    for (int body : bodies) {
      int n = 0;
      PK_TOPOL_t* made = nullptr;
      PK_TOPOL_t* bases = nullptr;
      PK_local_check_t check = PK_local_check_ok_c;
      const PK_ERROR_code_t e = PK_BODY_sweep(body, path, PK_LOGICAL_true, &n, &made, &bases, &check);
      for (int i = 0; e == PK_ERROR_no_errors && i < n; ++i) all.push_back(made[i]);
      PK_MEMORY_free(made);
      PK_MEMORY_free(bases);
      if (e != PK_ERROR_no_errors) return e;
      if (check == PK_local_check_failed_c) return PK_ERROR_operation_failed;
    }
    if (n_laterals) *n_laterals = static_cast<int>(all.size());
    if (laterals) *laterals = kivu::pk::oldstyle::NewTagList(all);
    return PK_ERROR_no_errors;
  });
}

}  // extern "C"
