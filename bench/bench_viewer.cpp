// The viewer opening a large part beside the part command's read of the same file.
//
// BM_Open/n: a plate with n hole sites (a counterbored through hole ringed by 13 blind holes, about
// 30 faces a site), written as a text part file. Per plate, in the same process:
//   - faces:          the faces of the plate;
//   - read_ms:        the kernel's read of the file as `kivu-part info` reads it (median of 5);
//   - open_ms:        the viewer opening the file (the add-on's read, the faceting, the scene and
//                     its display lists) until its first frame is drawn;
//   - open_over_read: open_ms over read_ms;
//   - document_ms:    of open_ms, the document's part: the add-on's read of the file, the faceting
//                     and the scene's entities;
//   - first_frame_ms: of open_ms, the rest: the display lists compiled and the first frame drawn;
//   - paint_ms:       one more frame of the unchanged scene (median of 10);
//   - pick_ms:        one click pick in the middle of the view (median of 10);
//   - hover_ms:       one mouse move without buttons over the part: the hover pick, and the frame
//                     it asks for when the entity under the cursor changed (median of 20 moves);
//   - select_ms:      selecting one more face and drawing the frame (median of 10).
//
// BM_File/name: the same figures for the project's sample part files.
//
// BM_Facet/n: the kernel's faceting of the plate with n sites (its default controls, as the viewer
// asks) beside OCCT's mesher alone on a copy of the same shape with the same deflections, in the same
// process: facet_ms, occt_ms, facet_over_occt, and the facet counts of both.
//
// Run under an X server: xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/bench_viewer.
// KIVU_CLIENT_LIBRARY names the add-on library the viewer loads; KIVU_DATA_DIR locates the parts.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QStandardPaths>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchParts.h"
#include "BenchPlates.h"
#include "host/CAQVDialogs.h"
#include "host/CKIVUApp.h"
#include "host/CKIVUDoc.h"
#include "host/CKIVUView.h"
#include "host/kvuEntity.h"
#include "host/kvuScene.h"
#include "pk/api/pk.h"
#include "pk/api/pk_boolean.h"
#include "pk/api/pk_part.h"
#include "pk/api/pk_part_report.h"
#include "pk/api/pk_ops.h"
#include "pk/ops/FacetMesh.h"

namespace {

using namespace kivu::bench;

// The plate's part file (made once per size) and its face count.
struct PlateFile {
  std::string path;
  int faces = 0;
};

PlateFile WritePlate(int sites) {
  PlateFile out;
  if (!kivu::pk::EnsureSession().ok()) return out;
  const PK_BODY_t plate = MakeHolePlate(sites);
  if (plate == 0) return out;
  out.faces = FaceCount(plate);
  const fs::path folder = CopyFolder("viewer");
  std::error_code ec;
  fs::create_directories(folder, ec);
  const std::string key = (folder / ("plate" + std::to_string(sites))).string();
  PK_PART_transmit_o_t options;
  PK_PART_transmit_o_m(options);
  options.transmit_format = PK_transmit_format_text_c;
  if (PK_PART_transmit(1, &plate, key.c_str(), &options) == PK_ERROR_no_errors) out.path = key + ".x_t";
  PK_ENTITY_delete(1, &plate);
  return out;
}

QApplication& GuiApp() {
  static int argc = 1;
  static char name[] = "bench_viewer";
  static char* argv[] = {name, nullptr};
  QStandardPaths::setTestModeEnabled(true);
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// A message box of the viewer or the add-on is printed and answered, so that no run waits for a user.
int PrintBox(const char* text, UINT) {
  std::fprintf(stderr, "message box: %s\n", text ? text : "");
  return IDOK;
}

template <class F>
double MedianMs(int runs, F&& f) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto t = Clock::now();
    f(i);
    ms.push_back(1e3 * Since(t));
  }
  return Median(ms);
}

int FileFaces(const std::string& path) {
  std::vector<PK_PART_t> parts;
  int faces = 0;
  if (!kivu::pk::ReceivePartFile(path, &parts).ok()) return 0;
  for (PK_PART_t p : parts) faces += FaceCount(p);
  if (!parts.empty()) PK_ENTITY_delete(static_cast<int>(parts.size()), parts.data());
  return faces;
}

void OpenInViewer(benchmark::State& state, const PlateFile& plate) {
  const double readMs = MedianMs(5, [&](int) {
    std::vector<PK_PART_t> parts;
    if (kivu::pk::ReceivePartFile(plate.path, &parts).ok() && !parts.empty())
      PK_ENTITY_delete(static_cast<int>(parts.size()), parts.data());
  });
  GuiApp();
  int shownFaces = 0;
  double documentMs = 0, openMs = 0, paintMs = 0, pickMs = 0, hoverMs = 0, selectMs = 0;
  for (auto _ : state) {
    CKIVUApp app;
    if (app.LoadAddOn(KIVU_CLIENT_LIBRARY) != CKIVUApp::LoadResult::Bound) {
      state.SkipWithError("the add-on did not load");
      return;
    }
    // Answers the boxes while the application stands (it puts its own hook back when it goes).
    struct BoxHook {
      AfxMessageBoxHook previous = AfxSetMessageBoxHook(&PrintBox);
      ~BoxHook() { AfxSetMessageBoxHook(previous); }
    } hook;
    app.MainWindow()->resize(1000, 800);
    app.MainWindow()->show();
    QApplication::processEvents();
    const auto t = Clock::now();
    auto* doc = static_cast<CKIVUDoc*>(app.OpenFile(plate.path.c_str()));
    if (!doc || !doc->View()) {
      state.SkipWithError("the viewer did not open the plate");
      return;
    }
    documentMs = 1e3 * Since(t);
    QApplication::processEvents();
    doc->View()->grabFramebuffer();
    openMs = 1e3 * Since(t);
    CKIVUView* view = doc->View();
    paintMs = MedianMs(10, [&](int) { view->grabFramebuffer(); });
    const int cx = view->width() / 2, cy = view->height() / 2;
    pickMs = MedianMs(10, [&](int) { view->PickAt(cx, cy, false); });
    view->ClearSelection();
    hoverMs = MedianMs(20, [&](int i) {
      view->HoverPick(cx + (i % 5) * 7, cy + (i / 5) * 7);
      QApplication::processEvents();
    });
    std::vector<kvuContainer*> faces;
    for (const auto& [id, e] : doc->Scene()->Ids())
      if (e->GetType() == 3) faces.push_back(e);
    shownFaces = static_cast<int>(faces.size());
    selectMs = MedianMs(10, [&](int i) {
      if (!faces.empty()) view->SelectEntity(faces[static_cast<std::size_t>(i * 37) % faces.size()]);
      view->grabFramebuffer();
    });
  }
  state.counters["faces"] = plate.faces > 0 ? plate.faces : shownFaces;
  state.counters["read_ms"] = readMs;
  state.counters["open_ms"] = openMs;
  state.counters["open_over_read"] = readMs > 0 ? openMs / readMs : 0.0;
  state.counters["document_ms"] = documentMs;
  state.counters["first_frame_ms"] = openMs - documentMs;
  state.counters["paint_ms"] = paintMs;
  state.counters["pick_ms"] = pickMs;
  state.counters["hover_ms"] = hoverMs;
  state.counters["select_ms"] = selectMs;
}

void BM_Open(benchmark::State& state) {
  const PlateFile plate = WritePlate(static_cast<int>(state.range(0)));
  if (plate.path.empty()) {
    state.SkipWithError("the plate could not be made");
    return;
  }
  OpenInViewer(state, plate);
}

void BM_File(benchmark::State& state, const std::string& path) {
  if (!SessionReady(state)) return;
  PlateFile file;
  file.path = path;
  file.faces = FileFaces(path);
  OpenInViewer(state, file);
}

void BM_Facet(benchmark::State& state) {
  if (!SessionReady(state)) return;
  const PK_BODY_t plate = MakeHolePlate(static_cast<int>(state.range(0)));
  if (plate == 0) {
    state.SkipWithError("the plate could not be made");
    return;
  }
  double facetMs = 0, occtMs = 0;
  int facets = 0, occtFacets = 0;
  for (auto _ : state) {
    PK_TOPOL_facet_2_o_t options;
    PK_TOPOL_facet_2_o_m(options);
    options.choice.fin_data = options.choice.data_point_idx = options.choice.point_vec = PK_LOGICAL_true;
    PK_TOPOL_facet_2_r_t tables{};
    const auto t = Clock::now();
    const PK_ERROR_code_t e = PK_TOPOL_facet_2(1, &plate, nullptr, &options, &tables);
    facetMs = 1e3 * Since(t);
    if (e != PK_ERROR_no_errors) {
      state.SkipWithError("the plate could not be faceted");
      break;
    }
    facets = tables.number_of_facets;
    PK_TOPOL_facet_2_r_f(&tables);
    const kivu::pk::ops::OcctMeshReference ref = kivu::pk::ops::MeshWithOcct(plate);
    if (!ref.ok) {
      state.SkipWithError("OCCT's mesher failed on the plate");
      break;
    }
    occtMs = 1e3 * ref.seconds;
    occtFacets = ref.triangles;
  }
  state.counters["faces"] = FaceCount(plate);
  state.counters["facet_ms"] = facetMs;
  state.counters["occt_ms"] = occtMs;
  state.counters["facet_over_occt"] = occtMs > 0 ? facetMs / occtMs : 0.0;
  state.counters["facets"] = facets;
  state.counters["occt_facets"] = occtFacets;
  PK_ENTITY_delete(1, &plate);
}

}  // namespace

int main(int argc, char** argv) {
  GuiApp();
  benchmark::Initialize(&argc, argv);
  for (const char* name : {"gingerbread.x_t", "rci_std.x_t", "blockhole_M.x_t"})
    benchmark::RegisterBenchmark((std::string("BM_File/") + name).c_str(), BM_File,
                                 (fs::path(KIVU_DATA_DIR) / "xt" / name).string())
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Facet", BM_Facet)->Arg(10)->Arg(120)->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_Open", BM_Open)->Arg(10)->Arg(120)->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  RemoveCopies("viewer");
  return 0;
}
