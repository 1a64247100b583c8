#include "pk/store/TagCaches.h"

#include <algorithm>
#include <vector>

namespace kivu::pk::store {

namespace {

// Never destroyed: registrations end during the statics' end, in any order.
std::vector<void (*)()>& Forgetters() {
  static auto* forgetters = new std::vector<void (*)()>;
  return *forgetters;
}

}  // namespace

TagCacheRegistration::TagCacheRegistration(void (*forget)()) : forget_(forget) {
  if (forget_) Forgetters().push_back(forget_);
}

TagCacheRegistration::~TagCacheRegistration() {
  std::vector<void (*)()>& all = Forgetters();
  if (auto it = std::find(all.begin(), all.end(), forget_); it != all.end()) all.erase(it);
}

void ForgetTagCaches() {
  for (void (*forget)() : Forgetters()) forget();
}

}  // namespace kivu::pk::store
