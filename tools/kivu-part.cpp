// kivu-part: inspects, converts and checks part files through the kernel interface.
//
//   kivu-part info [--faces] FILE  one JSON object describing the parts of FILE (part file or STEP
//                                  file), with a table of each body's faces when asked
//   kivu-part convert IN OUT   writes the parts of IN to OUT in the format OUT's extension names
//   kivu-part check FILE       the geometric consistency check of every body of FILE
//   kivu-part recognize [--json] [--families LIST] FILE
//                              the features the automatic recognition finds on every body of FILE
//
// Exit status: 0 success; 1 an unreadable or damaged file (one line on standard error); 2 bad usage.
#include <cstdio>
#include <string>
#include <vector>

#include "pk/api/pk_part_report.h"
#include "recognize/RecognizeCommand.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: kivu-part info [--faces] FILE | kivu-part convert IN OUT | kivu-part check FILE"
               " | kivu-part recognize [--json] [--families LIST] FILE\n");
  return 2;
}

int Failed(const std::string& file, const kivu::pk::PartFileStatus& st) {
  std::fprintf(stderr, "kivu-part: %s: %s (error %d)\n", file.c_str(), st.message.c_str(), st.code);
  return 1;
}

std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

int Info(const std::string& file, bool faces) {
  std::vector<PK_PART_t> parts;
  auto st = kivu::pk::ReceivePartFile(file, &parts);
  if (!st.ok()) return Failed(file, st);
  std::printf("%s\n", kivu::pk::PartInfoJson(BaseName(file), parts, faces).c_str());
  return 0;
}

int Convert(const std::string& in, const std::string& out) {
  if (kivu::pk::PartFormatOfName(out) == 0) {
    std::fprintf(stderr, "kivu-part: %s: the output name must end in .x_t or .x_b\n", out.c_str());
    return 2;
  }
  std::vector<PK_PART_t> parts;
  auto st = kivu::pk::ReceivePartFile(in, &parts);
  if (!st.ok()) return Failed(in, st);
  st = kivu::pk::TransmitPartFile(parts, out);
  if (!st.ok()) return Failed(out, st);
  return 0;
}

int Check(const std::string& file) {
  std::vector<PK_PART_t> parts;
  auto st = kivu::pk::ReceivePartFile(file, &parts);
  if (!st.ok()) return Failed(file, st);
  std::vector<kivu::pk::BodyCheck> checks;
  st = kivu::pk::CheckParts(parts, kivu::pk::ConsistencyOptions{}, &checks);
  if (!st.ok()) return Failed(file, st);
  const kivu::pk::ConsistencyFault* first = nullptr;
  for (const auto& c : checks) {
    const auto& r = c.report;
    if (r.ok()) {
      std::printf("body %d: ok (%d vertex tests, %d curve samples, %d loops, %d skipped, largest deviation %.3g)\n",
                  c.body, r.vertices_checked, r.samples_checked, r.loops_checked, r.skipped, r.max_deviation);
    } else {
      const auto& f = r.faults.front();
      std::printf("body %d: %s: %s\n", c.body, kivu::pk::CheckStateName(f.state), f.message.c_str());
      if (!first) first = &f;
    }
  }
  if (first) {
    std::fprintf(stderr, "kivu-part: %s: %s: %s\n", file.c_str(), kivu::pk::CheckStateName(first->state),
                 first->message.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Usage();
  const std::string cmd = argv[1];
  if (cmd == "info" && argc == 3 && std::string(argv[2]) != "--faces") return Info(argv[2], false);
  if (cmd == "info" && argc == 4 && std::string(argv[2]) == "--faces") return Info(argv[3], true);
  if (cmd == "convert" && argc == 4) return Convert(argv[2], argv[3]);
  if (cmd == "check" && argc == 3) return Check(argv[2]);
  if (cmd == "recognize")
    return kivu::recognize::RunCommand(std::vector<std::string>(argv + 2, argv + argc), stdout, stderr);
  return Usage();
}
