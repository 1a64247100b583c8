/*
 * Runs the STEP reader on one input inside a live kernel session and compares the session's part
 * count before and after, so that parts left behind by a refusal or a deletion show up. Bodies of
 * an accepted file also go through the consistency check, whose report does not affect the result.
 */
#include "StepFuzzStep.h"

#include <fstream>
#include <vector>

#include "pk/api/pk.h"
#include "pk/api/pk_consistency.h"
#include "pk/api/pk_part_report.h"
#include "pk/xt/StepImport.h"

namespace kivu::pk::fuzz {

namespace {

// Gives -1 when the session cannot be asked, which no real count equals.
int SessionPartCount() {
  int n = 0;
  PK_PART_t* all = nullptr;
  if (PK_SESSION_ask_parts(&n, &all) != 0) n = -1;
  PK_MEMORY_free(all);
  return n;
}

}  // namespace

std::string StepReadCheck(const uint8_t* data, size_t size, const std::string& scratch) {
  // The static runs the session start on the first call only; later calls reuse its outcome, even
  // a failed one.
  static const bool started = EnsureSession().ok();
  if (!started) return "no session";
  {
    std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) return "the input could not be written to " + scratch;
  }
  const int before = SessionPartCount();
  std::vector<PK_PART_t> parts;
  std::string message;
  const PK_ERROR_code_t err = xt::ReceiveStep(scratch, parts, message);
  if (err != PK_ERROR_no_errors) {
    if (message.empty()) return "a refused file without a message (error " + std::to_string(err) + ")";
    if (message.find('\n') != std::string::npos) return "a refusal of several lines: " + message;
    if (!parts.empty()) return "a refused file gave parts";
    if (SessionPartCount() != before) return "a refused file changed the session's parts: " + message;
    return {};
  }
  if (parts.empty()) return "a file read without error gave no parts";
  for (PK_BODY_t body : BodiesOfParts(parts)) {
    ConsistencyOptions opt;
    opt.samples = 2;
    ConsistencyReport report;
    CheckBodyConsistency(body, opt, &report);
  }
  // Deletion waits until the bodies have been checked. With 3 parts before and 2 read, the count
  // must come back to 3.
  PK_ENTITY_delete(static_cast<int>(parts.size()), parts.data());
  if (SessionPartCount() != before) return "the parts read could not all be deleted";
  return {};
}

}  // namespace kivu::pk::fuzz
