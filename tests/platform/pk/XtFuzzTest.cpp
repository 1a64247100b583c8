// The part-file reader against damaged input: a few thousand mutated copies of the sample parts (byte
// flips, truncations, number edits, pointer edits, repeated and dropped lines), in the text encoding
// and in the binary encodings written from the samples. Each must end in success or in an error code
// with a message, never in a crash or a hang; a failed read leaves the session's parts as they were,
// and whatever a successful read builds has sound topology and survives the consistency check and
// deletion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "PartFixtures.h"
#include "XtFuzzStep.h"
#include "pk/api/pk.h"
#include "pk/api/pk_consistency.h"
#include "pk/store/Store.h"
#include "pk/xt/XtStore.h"

namespace kivu::pk {
namespace {


std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::vector<PK_PART_t> SessionParts() {
  int n = 0;
  PK_PART_t* parts = nullptr;
  PK_SESSION_ask_parts(&n, &parts);
  std::vector<PK_PART_t> v(parts, parts + n);
  PK_MEMORY_free(parts);
  return v;
}

// Positions of the numbers in the node data of a text file (after the end of the header), as
// (offset, length) of each run of digits with its sign, point and exponent.
std::vector<std::pair<size_t, size_t>> NumberTokens(const std::string& s) {
  std::vector<std::pair<size_t, size_t>> out;
  size_t i = s.find("**END_OF_HEADER");
  i = i == std::string::npos ? 0 : s.find('\n', i);
  if (i == std::string::npos) return out;
  while (i < s.size()) {
    if (std::isdigit(static_cast<unsigned char>(s[i])) || ((s[i] == '-' || s[i] == '.') && i + 1 < s.size() &&
                                                           std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
      size_t j = i + 1;
      while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.' || s[j] == 'e' ||
                              s[j] == 'E' || ((s[j] == '-' || s[j] == '+') && (s[j - 1] == 'e' || s[j - 1] == 'E'))))
        ++j;
      out.emplace_back(i, j - i);
      i = j;
    } else {
      ++i;
    }
  }
  return out;
}

class Mutator {
 public:
  explicit Mutator(uint32_t seed) : rng_(seed) {}

  size_t Below(size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng_) : 0; }

  std::string Mutate(const std::string& src, bool text) {
    std::string s = src;
    const int kinds = text ? 7 : 4;
    const int rounds = 1 + static_cast<int>(Below(3));
    for (int r = 0; r < rounds && !s.empty(); ++r) {
      switch (Below(static_cast<size_t>(kinds))) {
        case 0:  // flip bytes
          for (size_t k = 0, n = 1 + Below(8); k < n; ++k) s[Below(s.size())] ^= static_cast<char>(1 + Below(255));
          break;
        case 1:  // truncate
          s.resize(Below(s.size()));
          break;
        case 2:  // overwrite a run with one byte value (zeros, 0xff, digits)
        {
          static const char kFill[] = {'\0', '\xff', '9', ' ', '\n'};
          const size_t at = Below(s.size()), len = std::min(s.size() - at, 1 + Below(64));
          std::fill(s.begin() + at, s.begin() + at + len, kFill[Below(sizeof kFill)]);
          break;
        }
        case 3:  // repeat a chunk
        {
          const size_t at = Below(s.size()), len = std::min(s.size() - at, 1 + Below(256));
          s.insert(at, s.substr(at, len));
          break;
        }
        case 4:  // number edit: extreme, negative, non-finite or absurdly large values
        case 5:  // pointer edit: an integer made into a dangling, self, backward or negative index
        {
          const auto tokens = NumberTokens(s);
          if (tokens.empty()) break;
          const auto [at, len] = tokens[Below(tokens.size())];
          std::string repl;
          if (Below(2) == 0) {
            static const char* kNumbers[] = {"0",          "-1",          "2147483647", "-2147483648",
                                             "99999999999", "1e308",       "-1e308",     "1e-400",
                                             "nan",        "inf",         "123456789",  "3.5",
                                             "1000000000", "-0",          "4294967296", "65535"};
            repl = kNumbers[Below(sizeof kNumbers / sizeof *kNumbers)];
          } else {
            repl = std::to_string(static_cast<int>(Below(400)) - 5);
          }
          s.replace(at, len, repl);
          break;
        }
        case 6:  // drop or duplicate a line of node data
        {
          const size_t at = s.find('\n', Below(s.size()));
          if (at == std::string::npos) break;
          const size_t end = s.find('\n', at + 1);
          const std::string line = s.substr(at, (end == std::string::npos ? s.size() : end) - at);
          if (Below(2)) s.erase(at, line.size());
          else s.insert(at, line);
          break;
        }
      }
    }
    return s;
  }

 private:
  std::mt19937 rng_;
};

struct Source {
  std::string name;
  std::string bytes;
  bool text = true;
  int copies = 0;  // mutated copies to read
};

std::vector<Source> Sources() {
  std::vector<Source> out;
  const std::string dir = std::string(KIVU_DATA_DIR) + "/xt/";
  const struct {
    const char* file;
    int copies;
  } kText[] = {{"nut.x_t", 500},          {"ring.x_t", 400},      {"LONGBAR.x_t", 300},
               {"blockhole_M.x_t", 300},  {"rci_std.x_t", 250},   {"asme97-han-part1/part.xmt_txt", 250},
               {"asme97-han-part2/part.xmt_txt", 250},            {"Ansys_logo_2D.x_t", 120},
               {"gingerbread.x_t", 6}};
  for (const auto& t : kText) {
    Source s{t.file, ReadFile(dir + t.file), true, t.copies};
    if (!s.bytes.empty()) out.push_back(std::move(s));
  }
  // Binary copies of two samples in each binary encoding, written by the layer itself.
  for (const char* file : {"ring.x_t", "rci_std.x_t"}) {
    std::vector<store::Tag> parts;
    if (!xt::ReceiveBytes(ReadFile(dir + file), parts).ok() || parts.empty()) continue;
    for (auto enc : {xt::XtEncoding::NeutralBinary, xt::XtEncoding::TypedBinary, xt::XtEncoding::BareBinary}) {
      std::string bin;
      if (xt::TransmitBytes(parts, enc, {}, bin).ok()) out.push_back({std::string(file) + " binary", bin, false, 150});
    }
    PK_ENTITY_delete(static_cast<int>(parts.size()), parts.data());
  }
  return out;
}

TEST(XtFuzz, MutatedSamplesFailCleanlyOrReadSoundly) {
  fixtures::StartSession();
  const std::vector<Source> sources = Sources();
  ASSERT_GE(sources.size(), 9u) << "sample parts missing from " << KIVU_DATA_DIR;

  Mutator mutator(20240611u);
  int reads = 0, successes = 0;
  for (const Source& src : sources) {
    for (int k = 0; k < src.copies; ++k) {
      const std::string input = mutator.Mutate(src.bytes, src.text);
      const std::vector<PK_PART_t> before = SessionParts();
      std::vector<store::Tag> parts;
      const xt::XtStatus st = xt::ReceiveBytes(input, parts);
      ++reads;
      const std::vector<PK_PART_t> after = SessionParts();
      if (!st.ok()) {
        EXPECT_GT(st.code, 0) << src.name << " #" << k;
        EXPECT_FALSE(st.message.empty()) << src.name << " #" << k << " failed without a message";
        EXPECT_EQ(after, before) << src.name << " #" << k << " left parts behind after failing";
        continue;
      }
      ++successes;
      EXPECT_FALSE(parts.empty()) << src.name << " #" << k << " succeeded without parts";
      // Whatever was built must stand up to the checks and go away again.
      std::vector<PK_PART_t> fresh;
      for (PK_PART_t p : after) {
        if (std::find(before.begin(), before.end(), p) == before.end()) fresh.push_back(p);
      }
      for (PK_PART_t p : fresh) {
        PK_CLASS_t cls = 0;
        if (PK_ENTITY_ask_class(p, &cls) == 0 && cls == PK_CLASS_body) {
          ConsistencyReport rep;
          ConsistencyOptions opt;
          opt.samples = 2;
          EXPECT_EQ(CheckBodyConsistency(p, opt, &rep), PK_ERROR_no_errors);
          // Numbers may have moved geometry, but the reader never builds broken topology.
          for (const ConsistencyFault& f : rep.faults) {
            EXPECT_NE(f.state, PK_BODY_state_corrupt_c) << src.name << " #" << k << ": " << f.message;
          }
        }
      }
      if (!fresh.empty()) {
        EXPECT_EQ(PK_ENTITY_delete(static_cast<int>(fresh.size()), fresh.data()), 0);
      }
      EXPECT_EQ(SessionParts(), before);
    }
  }
  RecordProperty("reads", reads);
  RecordProperty("successes", successes);
  EXPECT_GE(reads, 2500);
}

// The fuzzer's step, run as a plain function: every sample and real part file, and a damaged copy of
// each, reads, writes in every encoding and reads back to the same parts (the writer is exercised
// on whatever the reader accepts).
TEST(XtFuzz, TheFuzzStepReadsWritesAndReadsBackEverySample) {
  fixtures::StartSession();
  std::vector<std::string> files;
  for (const char* folder : {"/xt", "/xt-real"})
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(KIVU_DATA_DIR) + folder)) {
      const std::string ext = e.path().extension().string();
      if (e.is_regular_file() && (ext == ".x_t" || ext == ".xmt_txt")) files.push_back(e.path().string());
    }
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 14u);
  Mutator mutator(20261217u);
  for (const std::string& file : files) {
    const std::string bytes = ReadFile(file);
    const int copies = bytes.size() > 300000 ? 1 : 3;  // the largest sample only as it is
    for (int copy = 0; copy < copies; ++copy) {
      std::string input = copy == 0 ? bytes : mutator.Mutate(bytes, true);
      if (input.empty()) continue;
      // The last byte picks the encoding of the written copy (its code modulo 4); white space after
      // the terminator is ignored by the reader.
      for (char last : {' ', '\r', '\n', '\v'}) {
        if (std::isspace(static_cast<unsigned char>(input.back()))) input.back() = last;
        else input.push_back(last);
        const std::string problem =
            fuzz::XtReadWriteRead(reinterpret_cast<const uint8_t*>(input.data()), input.size());
        EXPECT_EQ(problem, "") << file << " copy " << copy << " ending in " << static_cast<int>(last);
      }
    }
  }
}

}  // namespace
}  // namespace kivu::pk
