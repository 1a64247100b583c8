// What the benchmarks beside OCCT share: the parts they run on (the project's STEP parts and the first
// MFCAD parts, each as it is and as a copy with every face converted to NURBS, as many CAD exports
// are), clocks, and the ratios they collect for their medians.
#pragma once

#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pk/api/pk.h"
#include "pk/api/pk_part_report.h"
#include "pk/ops/OcctReference.h"

namespace kivu::bench {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

inline double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

inline int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v ? std::max(0, std::atoi(v)) : fallback;
}

struct PartFile {
  std::string label;
  std::string path;
};

inline std::vector<std::string> StepFiles(const fs::path& dir, size_t limit) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == ".step" || e.path().extension() == ".stp") out.push_back(e.path().string());
  std::sort(out.begin(), out.end());
  if (out.size() > limit) out.resize(limit);
  return out;
}

// The STEP files of a folder, whatever the case of their extension, in name order.
inline std::vector<std::string> AnyCaseStepFiles(const fs::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    std::string ext = e.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".step" || ext == ".stp") out.push_back(e.path().string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The folder of this run's NURBS copies.
inline fs::path CopyFolder(const std::string& name) {
  return fs::temp_directory_path() / ("kivu-bench-" + name + "-" + std::to_string(::getpid()));
}

// Each file as it is and, with `copies`, beside it its copy with every face converted to NURBS,
// written into CopyFolder(name) (a file OCCT cannot convert has no copy).
inline std::vector<PartFile> WithNurbsCopies(const std::vector<std::string>& files, const std::string& name,
                                             bool copies) {
  std::vector<PartFile> out;
  const fs::path tmp = CopyFolder(name);
  std::error_code ec;
  if (copies) fs::create_directories(tmp, ec);
  for (const std::string& f : files) {
    const std::string stem = fs::path(f).stem().string();
    out.push_back({stem, f});
    if (!copies) continue;
    const std::string copy = (tmp / (stem + "-nurbs.step")).string();
    std::string message;
    if (kivu::pk::ops::WriteNurbsStepCopy(f, copy, message)) out.push_back({stem + "-nurbs", copy});
  }
  return out;
}

// The parts and their NURBS copies, written once into CopyFolder(name); KIVU_MFCAD_LIMIT overrides how
// many MFCAD parts are taken.
inline std::vector<PartFile> PartsAndNurbsCopies(const std::string& name, int mfcadParts) {
  std::vector<std::string> files = StepFiles(fs::path(KIVU_DATA_DIR) / "step", 1000);
  for (const std::string& f : StepFiles(fs::path(KIVU_DATA_DIR) / "mfcad", EnvInt("KIVU_MFCAD_LIMIT", mfcadParts)))
    files.push_back(f);
  return WithNurbsCopies(files, name, true);
}

// Removes the NURBS copies when the run ends.
inline void RemoveCopies(const std::string& name) {
  std::error_code ec;
  fs::remove_all(CopyFolder(name), ec);
}

// Ratios by name, over the parts that have them.
struct Ratios {
  std::map<std::string, std::vector<double>> values;
  void Add(const std::string& key, double v) {
    if (std::isfinite(v) && v > 0) values[key].push_back(v);
  }
};

// The ratios this program collects.
inline Ratios& Collected() {
  static Ratios r;
  return r;
}

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Starts the kernel session when none runs; false, with the run skipped, when it cannot start.
inline bool SessionReady(benchmark::State& state) {
  if (kivu::pk::EnsureSession().ok()) return true;
  state.SkipWithError("no session");
  return false;
}

// Reads the part with OCCT for the reference time; false, with the run skipped, when OCCT cannot.
inline bool MeasureOcctRead(benchmark::State& state, const std::string& path, kivu::pk::ops::OcctStepReference& ref) {
  ref = kivu::pk::ops::MeasureStepWithOcct(path);
  if (ref.ok && ref.read_seconds > 0) return true;
  state.SkipWithError(("OCCT cannot read " + path + ": " + ref.message).c_str());
  return false;
}

// Registers a run of the first part as BM_WarmUp/<label>, whose ratios are dropped: the first run
// of a process pays for what is set up on first use (static tables, caches, code paged in), which
// belongs to no part and would otherwise be charged to whichever part comes first. Registered
// before the measured runs.
inline void RegisterWarmUp(const std::vector<PartFile>& parts, void (*run)(benchmark::State&, const PartFile&)) {
  if (parts.empty()) return;
  benchmark::RegisterBenchmark(
      ("BM_WarmUp/" + parts.front().label).c_str(),
      [run](benchmark::State& state, const PartFile& part) {
        const Ratios before = Collected();
        run(state, part);
        Collected() = before;
      },
      parts.front())
      ->Iterations(1)
      ->Unit(benchmark::kMillisecond);
}

// Registers run once per part as BM_Part/<label> (one iteration, in milliseconds), then medians as
// BM_Medians; with warmUp, a warm-up run of the first part before them.
inline void RegisterPartRuns(const std::vector<PartFile>& parts, void (*run)(benchmark::State&, const PartFile&),
                             void (*medians)(benchmark::State&), bool warmUp = true) {
  if (warmUp) RegisterWarmUp(parts, run);
  for (const PartFile& p : parts)
    benchmark::RegisterBenchmark(("BM_Part/" + p.label).c_str(), run, p)->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Medians", medians)->Iterations(1);
}

// The whole of a benchmark program that runs each part and then the medians: parses the flags,
// lists the parts (after OCCT's static set-up, as main runs), runs, and removes the NURBS copies
// written under `copies` (none when empty).
inline int RunPartBenchmarks(int argc, char** argv, const std::vector<PartFile>& (*parts)(),
                             void (*run)(benchmark::State&, const PartFile&), void (*medians)(benchmark::State&),
                             const std::string& copies = std::string()) {
  benchmark::Initialize(&argc, argv);
  RegisterPartRuns(parts(), run, medians);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!copies.empty()) RemoveCopies(copies);
  return 0;
}

// Counts each collected ratio's median and the number of parts that have it, with withLargest
// also its largest value.
inline void CountMedians(benchmark::State& state, bool withLargest = false) {
  for (auto _ : state) {
  }
  for (const auto& [key, values] : Collected().values) {
    state.counters[key] = Median(values);
    if (withLargest)
      state.counters[key + "_max"] = values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
    state.counters[key + "_parts"] = static_cast<double>(values.size());
  }
}

// The faces of the bodies of `parts`.
inline int FacesOf(const std::vector<PK_PART_t>& parts) {
  int faces = 0;
  for (PK_BODY_t b : kivu::pk::BodiesOfParts(parts)) {
    int n = 0;
    if (PK_BODY_ask_faces(b, &n, nullptr) == 0) faces += n;
  }
  return faces;
}

// Deletes the parts read and the bodies their assemblies instance (deleting an assembly leaves the
// parts it instances), so that every read meets a session of the same size.
inline void DeleteParts(const std::vector<PK_PART_t>& parts) {
  if (parts.empty()) return;
  const std::vector<PK_BODY_t> bodies = kivu::pk::BodiesOfParts(parts);
  PK_ENTITY_delete(static_cast<int>(parts.size()), parts.data());
  for (PK_BODY_t b : bodies) {
    PK_LOGICAL_t alive = PK_LOGICAL_false;
    if (PK_ENTITY_is(b, &alive) == 0 && alive) PK_ENTITY_delete(1, &b);
  }
}

}  // namespace kivu::bench
