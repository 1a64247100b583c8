// kivu-part: inspects, converts and checks part files through the kernel interface.
//
//   kivu-part info [--faces] FILE  one JSON object describing the parts of FILE (part file or STEP
//                                  file), with a table of each body's faces when asked
//   kivu-part convert IN OUT   writes the parts of IN to OUT in the format OUT's extension names
//   kivu-part check FILE       the geometric consistency check of every body of FILE
//   kivu-part recognize [--json] [--families LIST | --template TEMPLATE] [--verbose] FILE
//                              the features the automatic recognition finds on every body of FILE,
//                              or the instances of a user-defined feature template
//   kivu-part [COMMAND] --help the usage of every command, or of one, on standard output
//
// Exit status: 0 success; 1 an unreadable or damaged file, or output that could not be written (one
// line on standard error naming the file and the reason); 2 bad usage.
#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "pk/api/pk_part_report.h"
#include "recognize/RecognizeCommand.h"

namespace {

const char* const kInfoUsage = "usage: kivu-part info [--faces] FILE";
const char* const kConvertUsage = "usage: kivu-part convert IN OUT";
const char* const kCheckUsage = "usage: kivu-part check FILE";

std::string UsageText() {
  auto bare = [](const std::string& line) { return line.substr(std::string("usage: ").size()); };
  return "usage: " + bare(kInfoUsage) + " | " + bare(kConvertUsage) + " | " + bare(kCheckUsage) + " | " +
         bare(kivu::recognize::UsageLine()) + "\n";
}

int Usage() {
  std::fputs(UsageText().c_str(), stderr);
  return 2;
}

// What a command printed must have reached standard output: a full disk or a closed file makes the
// command fail with one line naming what was lost, never a success with the output gone. A command
// that failed already has said why.
int Printed(int status, const std::string& what) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return status;
  const int err = errno;
  if (status == 0) std::fprintf(stderr, "kivu-part: %s could not be written: %s\n", what.c_str(), std::strerror(err));
  return status == 0 ? 1 : status;
}

// The help of one command, or of them all, on standard output.
int Help(const std::string& cmd) {
  std::string text;
  if (cmd == "info") {
    text = std::string(kInfoUsage) +
           "\nDescribes the parts of FILE (a .x_t or .x_b part file, or a STEP file) as one JSON object:\n"
           "each body's type, entity counts, surface and curve kinds, box, volume and area (metres).\n"
           "  --faces  also a table of each body's faces\n";
  } else if (cmd == "convert") {
    text = std::string(kConvertUsage) +
           "\nWrites the parts of IN (a part file or a STEP file) to OUT, in the format OUT's extension names\n"
           "(.x_t text, .x_b binary).\n";
  } else if (cmd == "check") {
    text = std::string(kCheckUsage) +
           "\nChecks the geometric consistency of every body of FILE, one line per body; exit status 1 when a\n"
           "body fails.\n";
  } else if (cmd == "recognize") {
    text = kivu::recognize::HelpText();
  } else {
    text = UsageText() +
           "Commands: info, convert, check, recognize; kivu-part COMMAND --help describes one.\n"
           "Exit status: 0 success; 1 an unreadable or damaged file, or output that could not be written;\n"
           "2 bad usage.\n";
  }
  std::fputs(text.c_str(), stdout);
  return Printed(0, "the help");
}

bool AsksForHelp(const std::string& word) { return word == "--help" || word == "-h" || word == "help"; }

int Failed(const std::string& file, const kivu::pk::PartFileStatus& st) {
  std::fprintf(stderr, "kivu-part: %s: %s\n", file.c_str(), kivu::recognize::ReadFailureReason(file, st.message).c_str());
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
  return Printed(0, file + ": the description");
}

int Convert(const std::string& in, const std::string& out) {
  if (kivu::pk::PartFormatOfName(out) == 0) {
    std::fprintf(stderr, "kivu-part: %s: the output name must end in .x_t or .x_b\n", out.c_str());
    return 2;
  }
  // The output may not be the input under another spelling, a symbolic link or a hard link: the
  // write would replace the file being converted.
  std::error_code ec;
  if (std::filesystem::equivalent(in, out, ec)) {
    std::fprintf(stderr, "kivu-part: %s: is the input file; the output must be another file\n", out.c_str());
    return 2;
  }
  std::vector<PK_PART_t> parts;
  auto st = kivu::pk::ReceivePartFile(in, &parts);
  if (!st.ok()) return Failed(in, st);
  st = kivu::pk::TransmitPartFile(parts, out);
  if (!st.ok()) {
    const std::string reason = kivu::recognize::PlainKernelMessage(st.message);
    std::fprintf(stderr, "kivu-part: %s: %s\n", out.c_str(), reason.empty() ? "the file could not be written" : reason.c_str());
    return 1;
  }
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
    return Printed(1, file + ": the check's results");
  }
  return Printed(0, file + ": the check's results");
}

// The end of a recognize run once its output is out: the streams are flushed and the process ends
// with its status. What the run registered to happen at exit (a report of counts on the standard
// error, the destruction of what it made) has run by then, as it was registered later; what is left
// are the destructors of the objects made before the run (the recognition library's tables and the
// kernel toolkits' own) and the toolkits' finalisers, which only hand back memory the process loses
// anyway. On a small part they are a fiftieth of the whole run's instructions and touch a hundred
// pages again.
void EndWithoutStartupDestructors(int status, void*) {
  std::fflush(nullptr);
  _exit(status);
}

// Whether the process must end through every exit handler: mimalloc prints the statistics it is
// asked for from one, and the sanitizers check for leaks from one.
bool FullExitWanted() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  const char* stats = std::getenv("MIMALLOC_SHOW_STATS");
  return stats && *stats && std::strcmp(stats, "0") != 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit then fails the write (and the written file is left as it was) instead of
  // killing the program.
  std::signal(SIGXFSZ, SIG_IGN);
  if (argc < 2) return Usage();
  const std::string cmd = argv[1];
  const bool known = cmd == "info" || cmd == "convert" || cmd == "check" || cmd == "recognize";
  if (AsksForHelp(cmd)) return Help(argc > 2 ? argv[2] : "");
  for (int i = 2; known && i < argc; ++i)
    if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") return Help(cmd);
  if (cmd == "info" && argc == 3 && std::string(argv[2]) != "--faces") return Info(argv[2], false);
  if (cmd == "info" && argc == 4 && std::string(argv[2]) == "--faces") return Info(argv[3], true);
  if (cmd == "convert" && argc == 4) return Convert(argv[2], argv[3]);
  if (cmd == "check" && argc == 3) return Check(argv[2]);
  // Registered before the run, the handler runs after every exit handler the run registers.
  if (cmd == "recognize" && !FullExitWanted()) on_exit(EndWithoutStartupDestructors, nullptr);
  if (cmd == "recognize")
    return Printed(kivu::recognize::RunCommand(std::vector<std::string>(argv + 2, argv + argc), stdout, stderr),
                   "the output of recognize");
  return Usage();
}
