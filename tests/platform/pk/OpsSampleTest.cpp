// The kernel's answers on real parts: every sample part file passes the body check, facets closed up
// and measures a positive volume; MFCAD parts imported from STEP mesh and measure as OCCT measures the
// STEP shape itself, fast.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/api/pk_consistency.h"
#include "pk/api/pk_ops.h"
#include "pk/api/pk_part_report.h"
#include "pk/ops/OcctReference.h"
#include "pk/xt/StepImport.h"

namespace kivu::pk {
namespace {

namespace fs = std::filesystem;

std::string Describe(int n, const PK_check_fault_t* f) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += std::string(CheckStateName(f[i].state)) + "(" + std::to_string(f[i].entity_1) + ", " +
         std::to_string(f[i].entity_2) + ") ";
  return s;
}

// Facets of a body: the number of facet sides that meet no other side, and the volume they enclose.
struct FacetSummary {
  int facets = 0, open_sides = 0, faces_faceted = 0;
  double volume = 0.0;
};

FacetSummary FacetBody(PK_BODY_t body) {
  PK_TOPOL_facet_2_o_t o;
  PK_TOPOL_facet_2_o_m(o);
  o.choice.facet_fin = o.choice.fin_fin = o.choice.fin_data = o.choice.data_point_idx = o.choice.point_vec =
      o.choice.facet_face = PK_LOGICAL_true;
  PK_TOPOL_facet_2_r_t r{};
  FacetSummary s;
  EXPECT_EQ(PK_TOPOL_facet_2(1, &body, nullptr, &o, &r), 0);
  s.facets = r.number_of_facets;
  const PK_TOPOL_facet_table_t *fin_fin = nullptr, *fin_data = nullptr, *data_point = nullptr, *points = nullptr,
                               *facet_face = nullptr;
  for (int i = 0; i < r.number_of_tables; ++i) {
    const PK_TOPOL_facet_table_t& t = r.tables[i];
    if (t.type == PK_TOPOL_facet_type_fin_fin_c) fin_fin = &t;
    if (t.type == PK_TOPOL_facet_type_fin_data_c) fin_data = &t;
    if (t.type == PK_TOPOL_facet_type_data_point_idx_c) data_point = &t;
    if (t.type == PK_TOPOL_facet_type_point_vec_c) points = &t;
    if (t.type == PK_TOPOL_facet_type_facet_face_c) facet_face = &t;
  }
  if (fin_fin && fin_data && data_point && points && facet_face) {
    for (int f = 0; f < 3 * s.facets; ++f)
      if (fin_fin->ints[f] < 0) ++s.open_sides;
    std::vector<int> faces(facet_face->ints, facet_face->ints + s.facets);
    std::sort(faces.begin(), faces.end());
    s.faces_faceted = static_cast<int>(std::unique(faces.begin(), faces.end()) - faces.begin());
    for (int j = 0; j < s.facets; ++j) {
      const double* p[3];
      for (int k = 0; k < 3; ++k) p[k] = points->reals + 3 * data_point->ints[fin_data->ints[3 * j + k]];
      s.volume += (p[0][0] * (p[1][1] * p[2][2] - p[1][2] * p[2][1]) - p[0][1] * (p[1][0] * p[2][2] - p[1][2] * p[2][0]) +
                   p[0][2] * (p[1][0] * p[2][1] - p[1][1] * p[2][0])) / 6.0;
    }
  }
  PK_TOPOL_facet_2_r_f(&r);
  return s;
}

double Volume(PK_BODY_t body, double* area = nullptr) {
  PK_TOPOL_eval_mass_props_o_t o;
  PK_TOPOL_eval_mass_props_o_m(o);
  o.mass = PK_mass_mass_c;
  double amount = 0, mass = 0, periphery = 0;
  EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body, 0.999, &o, &amount, &mass, nullptr, nullptr, &periphery), 0);
  if (area) *area = periphery;
  return amount;
}

int FaceCount(PK_BODY_t body) {
  int n = 0;
  EXPECT_EQ(PK_BODY_ask_faces(body, &n, nullptr), 0);
  return n;
}

TEST(OpsSample, SamplePartsPassTheCheckAndFacetClosed) {
  const fs::path dir = fs::path(KIVU_DATA_DIR) / "xt";
  if (!fs::exists(dir)) GTEST_SKIP() << "no sample parts";
  std::vector<fs::path> files;
  for (const fs::path& folder : {dir, fs::path(KIVU_DATA_DIR) / "xt-real"}) {
    if (!fs::exists(folder)) continue;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      if (e.is_regular_file() && PartFormatOfName(e.path().string()) != 0) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    storetest::FreshSession();
    std::vector<PK_PART_t> parts;
    const PartFileStatus st = ReceivePartFile(file.string(), &parts);
    ASSERT_TRUE(st.ok()) << st.message;
    for (PK_BODY_t body : BodiesOfParts(parts)) {
      PK_BODY_type_t type = 0;
      ASSERT_EQ(PK_BODY_ask_type(body, &type), 0);
      // Every test; faces crossing each other only on bodies of moderate size (the test is quadratic).
      PK_BODY_check_o_t o;
      PK_BODY_check_o_m(o);
      if (FaceCount(body) > 300) o.fa_fa = PK_check_fa_fa_no_c;
      int n = -1;
      PK_check_fault_t* faults = nullptr;
      ASSERT_EQ(PK_BODY_check(body, &o, &n, &faults), 0);
      EXPECT_EQ(n, 0) << "body " << body << ": " << Describe(n, faults);
      PK_MEMORY_free(faults);
      if (FaceCount(body) == 0) continue;
      const FacetSummary fs = FacetBody(body);
      EXPECT_EQ(fs.faces_faceted, FaceCount(body));
      if (type == PK_BODY_type_solid_c) {
        EXPECT_EQ(fs.open_sides, 0);
        const double v = Volume(body);
        EXPECT_GT(v, 0.0);
        EXPECT_NEAR(fs.volume, v, 0.02 * v);
      }
    }
  }
}

// A spread of MFCAD parts by name (every 40th); all of them when KIVU_ALL_MFCAD is set.
std::vector<fs::path> MfcadParts() {
  const fs::path dir = fs::path(KIVU_DATA_DIR) / "mfcad";
  std::vector<fs::path> all;
  if (!fs::exists(dir)) return all;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".step" || e.path().extension() == ".stp") all.push_back(e.path());
  std::sort(all.begin(), all.end());
  if (std::getenv("KIVU_ALL_MFCAD")) return all;
  std::vector<fs::path> some;
  for (size_t i = 0; i < all.size(); i += 40) some.push_back(all[i]);
  return some;
}

TEST(OpsSample, MfcadPartsMeshAndMeasureAsOcctMeasuresTheStepShape) {
  const std::vector<fs::path> files = MfcadParts();
  if (files.empty()) GTEST_SKIP() << "no MFCAD parts";
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    const ops::OcctStepReference ref = ops::MeasureStepWithOcct(file.string());
    ASSERT_TRUE(ref.ok) << ref.message;
    storetest::FreshSession();
    std::vector<PK_PART_t> parts;
    std::string message;
    ASSERT_EQ(xt::ReceiveStep(file.string(), parts, message), 0) << message;
    double volume = 0, area = 0;
    int faces = 0;
    for (PK_BODY_t body : parts) {
      double a = 0;
      volume += Volume(body, &a);
      area += a;
      faces += FaceCount(body);
      const FacetSummary fs = FacetBody(body);
      EXPECT_EQ(fs.faces_faceted, FaceCount(body));
      int n = -1;
      PK_check_fault_t* faults = nullptr;
      ASSERT_EQ(PK_BODY_check(body, nullptr, &n, &faults), 0);
      if (n == 0) {
        // A sound body's facets close up and enclose its volume.
        EXPECT_EQ(fs.open_sides, 0);
        EXPECT_NEAR(fs.volume, Volume(body), 0.02 * Volume(body));
      } else {
        // The folder's only unsound faces: a hole whose corner touches the face's outer boundary
        // inside one of its edges.
        for (int i = 0; i < n; ++i) EXPECT_EQ(faults[i].state, PK_FACE_state_bad_loops_c) << Describe(n, faults);
      }
      PK_MEMORY_free(faults);
    }
    EXPECT_NEAR(volume, ref.volume, 1e-6 * ref.volume);
    EXPECT_NEAR(area, ref.area, 1e-6 * ref.area);
    EXPECT_LE(faces, ref.faces);  // faces OCCT splits (a cylinder in halves) may come back merged
  }
}

}  // namespace
}  // namespace kivu::pk
