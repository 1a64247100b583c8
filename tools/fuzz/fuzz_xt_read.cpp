// libFuzzer entry for the part-file reader: every input is decoded and mapped into the store as a
// received part file would be; whatever it builds is checked for consistency and deleted again, so
// that the session stays small over millions of inputs.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "pk/api/pk.h"
#include "pk/api/pk_consistency.h"
#include "pk/api/pk_part_report.h"
#include "pk/xt/XtStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = kivu::pk::EnsureSession().ok();
  if (!started) return 0;
  std::vector<kivu::pk::store::Tag> parts;
  const auto st = kivu::pk::xt::ReceiveBytes(std::string_view(reinterpret_cast<const char*>(data), size), parts);
  if (!st.ok()) return 0;
  for (PK_BODY_t body : kivu::pk::BodiesOfParts(parts)) {
    kivu::pk::ConsistencyOptions opt;
    opt.samples = 2;
    kivu::pk::ConsistencyReport report;
    kivu::pk::CheckBodyConsistency(body, opt, &report);
  }
  int n = 0;
  PK_PART_t* all = nullptr;
  if (PK_SESSION_ask_parts(&n, &all) == 0 && n > 0) PK_ENTITY_delete(n, all);
  PK_MEMORY_free(all);
  return 0;
}
