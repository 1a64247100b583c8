#include "pk/store/TagCaches.h"

#include <vector>

namespace kivu::pk::store {

namespace {

std::vector<void (*)()>& Forgetters() {
  static std::vector<void (*)()> forgetters;
  return forgetters;
}

}  // namespace

bool RegisterTagCache(void (*forget)()) {
  if (forget) Forgetters().push_back(forget);
  return true;
}

void ForgetTagCaches() {
  for (void (*forget)() : Forgetters()) forget();
}

}  // namespace kivu::pk::store
