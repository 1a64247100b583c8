// Read speed of part files: MB/s and faces/s of PK_PART_receive.
//
//  - BM_ReadSample/<i>: each sample part of the shared data, as stored.
//  - BM_ReadReplicated/<copies>: one sample written back with 1, 2, 4, ... copies of its body in one
//    file, so that the time per byte can be compared across file sizes (reading should scale linearly:
//    MB/s stays flat as the file grows).
//
// Run: build-*/bench/bench_xt_read [--benchmark_filter=...]. KIVU_DATA_DIR locates the samples.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchParts.h"
#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"

namespace {

using kivu::bench::DeleteParts;
using kivu::bench::FacesOf;

namespace fs = std::filesystem;

struct SampleFile {
  std::string name;
  std::string path;
  size_t bytes = 0;
};

const std::vector<SampleFile>& Samples() {
  static const std::vector<SampleFile> files = [] {
    std::vector<SampleFile> out;
    const fs::path dir = fs::path(KIVU_DATA_DIR) / "xt";
    for (const char* rel : {"nut.x_t", "ring.x_t", "LONGBAR.x_t", "blockhole_M.x_t", "rci_std.x_t",
                            "Ansys_logo_2D.x_t", "gingerbread.x_t"}) {
      const fs::path p = dir / rel;
      std::error_code ec;
      const auto size = fs::file_size(p, ec);
      if (!ec) out.push_back({rel, p.string(), static_cast<size_t>(size)});
    }
    return out;
  }();
  return files;
}

// Receives `path` once per iteration; reports bytes and faces per second.
void ReadLoop(benchmark::State& state, const std::string& path, size_t bytes) {
  if (!kivu::pk::EnsureSession().ok()) {
    state.SkipWithError("the kernel session could not be started");
    return;
  }
  int faces = 0;
  for (auto _ : state) {
    std::vector<PK_PART_t> parts;
    const auto st = kivu::pk::ReceivePartFile(path, &parts);
    if (!st.ok()) {
      state.SkipWithError(st.message.c_str());
      return;
    }
    state.PauseTiming();
    faces = FacesOf(parts);
    DeleteParts(parts);
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
  state.counters["faces"] = faces;
  state.counters["faces/s"] =
      benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["MB"] = static_cast<double>(bytes) / 1e6;
}

void BM_ReadSample(benchmark::State& state) {
  const auto& samples = Samples();
  const size_t i = static_cast<size_t>(state.range(0));
  if (i >= samples.size()) {
    state.SkipWithError("no such sample");
    return;
  }
  state.SetLabel(samples[i].name);
  ReadLoop(state, samples[i].path, samples[i].bytes);
}

// A file holding `copies` copies of the bodies of rci_std.x_t (curved, tolerant geometry: the reader's
// heaviest work per byte), written once into the temporary directory.
const SampleFile* Replicated(int copies) {
  static std::vector<SampleFile> made(64);
  if (copies < 1 || copies >= static_cast<int>(made.size())) return nullptr;
  SampleFile& f = made[static_cast<size_t>(copies)];
  if (!f.path.empty()) return &f;
  if (!kivu::pk::EnsureSession().ok()) return nullptr;
  const std::string src = (fs::path(KIVU_DATA_DIR) / "xt" / "rci_std.x_t").string();
  std::vector<PK_PART_t> parts;
  if (!kivu::pk::ReceivePartFile(src, &parts).ok()) return nullptr;
  std::vector<PK_PART_t> all;
  for (PK_BODY_t b : kivu::pk::BodiesOfParts(parts)) {
    for (int k = 0; k < copies; ++k) {
      PK_ENTITY_t copy = 0;
      if (PK_ENTITY_copy(b, &copy) == 0) all.push_back(copy);
    }
  }
  const std::string out =
      (fs::temp_directory_path() / ("kivu_bench_rci_x" + std::to_string(copies) + ".x_t")).string();
  const auto st = kivu::pk::TransmitPartFile(all, out);
  DeleteParts(all);
  DeleteParts(parts);
  if (!st.ok()) return nullptr;
  std::error_code ec;
  const auto size = fs::file_size(out, ec);
  if (ec) return nullptr;
  f = {"rci_std x" + std::to_string(copies), out, static_cast<size_t>(size)};
  return &f;
}

void BM_ReadReplicated(benchmark::State& state) {
  const SampleFile* f = Replicated(static_cast<int>(state.range(0)));
  if (!f) {
    state.SkipWithError("the replicated file could not be made");
    return;
  }
  state.SetLabel(f->name);
  ReadLoop(state, f->path, f->bytes);
}

BENCHMARK(BM_ReadSample)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadReplicated)->RangeMultiplier(2)->Range(1, 32)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
