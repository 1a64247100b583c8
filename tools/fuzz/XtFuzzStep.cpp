/*
 * Reads the input into the kernel session, checks its bodies, writes the parts to memory in one of
 * four encodings and reads that copy back beside the originals. The two sets are compared by class
 * and entity counts, not by geometry. Both stay in the session until the comparison is done, and
 * then everything there is deleted.
 */
#include "XtFuzzStep.h"

#include <string_view>
#include <vector>

#include "pk/api/pk.h"
#include "pk/api/pk_consistency.h"
#include "pk/api/pk_part_report.h"
#include "pk/xt/XtStore.h"

namespace kivu::pk::fuzz {

namespace {

// Counts that a write and a read must keep: per part its class and, for bodies, faces, edges and
// vertices.
std::vector<int> Shape(const std::vector<store::Tag>& parts) {
  // A body with 6 faces, 12 edges and 8 vertices adds its class, 6, 12, 8; any other part adds its
  // class alone. The order of the parts counts in the comparison.
  std::vector<int> out;
  for (store::Tag p : parts) {
    PK_CLASS_t cls = 0;
    PK_ENTITY_ask_class(p, &cls);
    out.push_back(cls);
    if (cls != PK_CLASS_body) continue;
    int n = 0;
    PK_BODY_ask_faces(p, &n, nullptr);
    out.push_back(n);
    PK_BODY_ask_edges(p, &n, nullptr);
    out.push_back(n);
    PK_BODY_ask_vertices(p, &n, nullptr);
    out.push_back(n);
  }
  return out;
}

void DeleteAll() {
  int n = 0;
  PK_PART_t* all = nullptr;
  // Asking the session for its parts reaches the originals and the copy alike, without their tags
  // being passed in.
  if (PK_SESSION_ask_parts(&n, &all) == 0 && n > 0) PK_ENTITY_delete(n, all);
  PK_MEMORY_free(all);
}

}  // namespace

std::string XtReadWriteRead(const uint8_t* data, size_t size) {
  static const bool started = EnsureSession().ok();
  if (!started) return "no session";
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::vector<store::Tag> parts;
  if (!xt::ReceiveBytes(bytes, parts).ok()) return {};
  for (PK_BODY_t body : BodiesOfParts(parts)) {
    ConsistencyOptions opt;
    opt.samples = 2;
    ConsistencyReport report;
    // The report is not looked at: an inconsistent body is no finding, and the check is run only
    // to exercise its code.
    CheckBodyConsistency(body, opt, &report);
  }
  // The encoding of the copy follows the input's last byte, so that the fuzzer reaches all of them.
  const xt::XtEncoding encodings[] = {xt::XtEncoding::Text, xt::XtEncoding::NeutralBinary,
                                      xt::XtEncoding::TypedBinary, xt::XtEncoding::BareBinary};
  // A last byte of 10 gives 10 % 4 = 2, TypedBinary; an empty input has no last byte and takes
  // Text.
  const xt::XtEncoding encoding = encodings[size > 0 ? data[size - 1] % 4 : 0];
  std::string problem;
  std::string written;
  const xt::XtStatus wst = xt::TransmitBytes(parts, encoding, {}, written);
  if (!wst.ok()) {
    problem = "the parts read could not be written: " + wst.message;
  } else {
    std::vector<store::Tag> again;
    const xt::XtStatus rst = xt::ReceiveBytes(written, again);
    if (!rst.ok()) problem = "the written file could not be read back: " + rst.message;
    else if (Shape(again) != Shape(parts)) problem = "the parts read back differ from the parts written";
  }
  DeleteAll();
  return problem;
}

}  // namespace kivu::pk::fuzz
