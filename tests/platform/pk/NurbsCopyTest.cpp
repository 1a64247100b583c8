// Parts whose every face lies on a B-surface (OCCT's NURBS conversion of machined parts, as many CAD
// exports are, with hole walls on closed B-surfaces): they pass the consistency check, the store
// measures them as OCCT measures the file, they read back the same from text and binary part files,
// and modelling operations on them give sound bodies. Every conversion of such a body to OCCT after
// the first reuses the p-curves kept from the shapes before it, so these check that what is reused is
// right.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/api/pk_ops.h"
#include "pk/api/pk_part_report.h"
#include "pk/ops/BudgetSetting.h"
#include "pk/ops/DeleteSupport.h"
#include "pk/ops/OcctReference.h"
#include "pk/xt/StepImport.h"

namespace kivu::pk {
namespace {

namespace fs = std::filesystem;

struct Props {
  double volume = 0, area = 0;
};

Props Measure(PK_BODY_t body) {
  PK_TOPOL_eval_mass_props_o_t o;
  PK_TOPOL_eval_mass_props_o_m(o);
  double amount = 0, mass = 0, periphery = 0, inertia[9];
  PK_VECTOR_t c{};
  EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &body, 0.999, &o, &amount, &mass, &c, inertia, &periphery), 0);
  return {amount, periphery};
}

PK_BODY_t Box(const PK_BOX_t& around, double fraction) {
  // A block over the corner of the part's box, reaching a fraction into it along every axis.
  double lo[3], hi[3];
  for (int k = 0; k < 3; ++k) {
    const double span = around.coord[k + 3] - around.coord[k];
    lo[k] = around.coord[k] - 0.1 * span;
    hi[k] = around.coord[k] + fraction * span;
  }
  PK_AXIS2_sf_t f{};
  f.location.coord[0] = (lo[0] + hi[0]) / 2;
  f.location.coord[1] = (lo[1] + hi[1]) / 2;
  f.location.coord[2] = lo[2];
  f.axis.coord[2] = 1;
  f.ref_direction.coord[0] = 1;
  PK_BODY_t b = 0;
  EXPECT_EQ(PK_BODY_create_solid_block(hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2], &f, &b), 0);
  return b;
}

// The consistency check's first fault, or "" when the body passes.
std::string CheckFault(PK_BODY_t body) {
  std::vector<BodyCheck> checks;
  if (!CheckParts({body}, {}, &checks).ok() || checks.size() != 1) return "the check could not run";
  return checks[0].report.ok() ? "" : checks[0].report.faults[0].message;
}

// A part's description without its tags and measures (these are compared to a tolerance).
std::string Described(PK_PART_t part) {
  const std::string json = std::regex_replace(PartInfoJson("x", {part}), std::regex("\"tag\": [0-9]+"), "\"tag\": _");
  return std::regex_replace(json, std::regex("\"(volume|area)\": [-+.e0-9]+"), "\"$1\": _");
}

struct CopyCase {
  const char* path;
  bool cut;  // whether the corner cut is tried (OCCT's cut of some copies leaves a shell it rejects)
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.path; }

class NurbsCopy : public ::testing::TestWithParam<CopyCase> {};

TEST_P(NurbsCopy, MeasuresAsOcctAndSurvivesACut) {
  const fs::path source = fs::path(KIVU_DATA_DIR) / GetParam().path;
  if (!fs::exists(source)) GTEST_SKIP() << source << " is missing";
  const fs::path copy = fs::path(kivu::test::ProcessTempDir()) / (source.stem().string() + "-nurbs.step");
  std::string message;
  ASSERT_TRUE(ops::WriteNurbsStepCopy(source.string(), copy.string(), message)) << message;
  const ops::OcctStepReference ref = ops::MeasureStepWithOcct(copy.string());
  ASSERT_TRUE(ref.ok) << ref.message;

  storetest::FreshSession();
  std::vector<PK_PART_t> parts;
  ASSERT_EQ(xt::ReceiveStep(copy.string(), parts, message), 0) << message;
  fs::remove(copy);
  ASSERT_EQ(parts.size(), 1u);
  const PK_BODY_t body = parts[0];

  EXPECT_EQ(CheckFault(body), "");

  // Measured twice: the first conversion takes the imported p-curves, the second its own.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const Props p = Measure(body);
    EXPECT_NEAR(p.volume, ref.volume, 1e-6 * ref.volume);
    EXPECT_NEAR(p.area, ref.area, 1e-6 * ref.area);
    const ops::OcctMassReference occt = ops::MassWithOcct(body);
    ASSERT_TRUE(occt.ok);
    EXPECT_NEAR(occt.volume, ref.volume, 1e-6 * ref.volume);
  }

  // Written as text and binary part files, it reads back the same, passes the check and measures the same.
  const std::string info = Described(body);
  const Props props = Measure(body);
  for (const char* ext : {".x_t", ".x_b"}) {
    SCOPED_TRACE(ext);
    const fs::path file = fs::path(kivu::test::ProcessTempDir()) / (source.stem().string() + ext);
    const PartFileStatus sent = TransmitPartFile({body}, file.string());
    ASSERT_TRUE(sent.ok()) << sent.message;
    std::vector<PK_PART_t> read;
    const PartFileStatus got = ReceivePartFile(file.string(), &read);
    fs::remove(file);
    ASSERT_TRUE(got.ok()) << got.message;
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(Described(read[0]), info);
    EXPECT_EQ(CheckFault(read[0]), "");
    const Props again = Measure(read[0]);
    EXPECT_NEAR(again.volume, props.volume, 1e-8 * props.volume);
    EXPECT_NEAR(again.area, props.area, 1e-8 * props.area);
  }

  if (!GetParam().cut) return;

  // A cut through a corner: the result is sound and lost what the block took.
  PK_BOX_t box;
  ASSERT_EQ(PK_TOPOL_find_box(body, &box), 0);
  const double before = Measure(body).volume;
  PK_BODY_t tool = Box(box, 0.3);
  PK_BODY_boolean_o_t o;
  PK_BODY_boolean_o_m(o);
  o.function = PK_boolean_subtract_c;
  PK_boolean_r_t r{};
  ASSERT_EQ(PK_BODY_boolean_2(body, 1, &tool, &o, nullptr, &r), 0);
  ASSERT_GE(r.n_bodies, 1);
  double after = 0;
  for (int i = 0; i < r.n_bodies; ++i) {
    int n = -1;
    PK_check_fault_t* faults = nullptr;
    ASSERT_EQ(PK_BODY_check(r.bodies[i], nullptr, &n, &faults), 0);
    EXPECT_EQ(n, 0);
    PK_MEMORY_free(faults);
    after += Measure(r.bodies[i]).volume;
  }
  PK_boolean_r_f(&r);
  EXPECT_LT(after, before * (1 - 1e-4));
  EXPECT_GT(after, 0.5 * before);
}

// The faces of a body in the kernel's order, with the class of each one's surface.
std::vector<std::pair<PK_FACE_t, PK_CLASS_t>> FaceClasses(PK_BODY_t body) {
  int n = 0;
  PK_FACE_t* faces = nullptr;
  EXPECT_EQ(PK_BODY_ask_faces(body, &n, &faces), 0);
  std::vector<std::pair<PK_FACE_t, PK_CLASS_t>> out;
  for (int i = 0; i < n; ++i) {
    PK_SURF_t surf = 0;
    PK_CLASS_t cls = 0;
    if (PK_FACE_ask_surf(faces[i], &surf) == 0 && surf) PK_ENTITY_ask_class(surf, &cls);
    out.emplace_back(faces[i], cls);
  }
  PK_MEMORY_free(faces);
  return out;
}

// Faces of a sample part (planes only) deleted from the part and from its copy whose faces are
// all B-surfaces: OCCT's healing cannot grow the bounded B-surfaces around an opening, so the
// neighbours that lie in a plane go on their planes before the first run of the healing. The copy heals where the part heals, to
// the same volume, and the faces the part keeps keep their tags; what cannot be healed leaves it as
// it was.
TEST(NurbsCopyFaceDelete, FacesAmongPlanarBSurfacesHealAsOnTheAnalyticPart) {
  const fs::path source = fs::path(KIVU_DATA_DIR) / "mfcad/0-0-0-3-4-23.step";
  if (!fs::exists(source)) GTEST_SKIP() << source << " is missing";
  // The healing is compared, not its speed: on a loaded machine one deletion can outlast the
  // default budget on one form and not the other.
  ops::ScopedOperationBudget roomy(600.0);
  const fs::path copy = fs::path(kivu::test::ProcessTempDir()) / "planes-nurbs.step";
  std::string message;
  ASSERT_TRUE(ops::WriteNurbsStepCopy(source.string(), copy.string(), message)) << message;
  storetest::FreshSession();
  std::vector<PK_PART_t> plain, nurbs;
  ASSERT_EQ(xt::ReceiveStep(source.string(), plain, message), 0) << message;
  ASSERT_EQ(xt::ReceiveStep(copy.string(), nurbs, message), 0) << message;
  ASSERT_EQ(plain.size(), 1u);
  ASSERT_EQ(nurbs.size(), 1u);
  const auto plainFaces = FaceClasses(plain[0]);
  const auto nurbsFaces = FaceClasses(nurbs[0]);
  ASSERT_EQ(plainFaces.size(), nurbsFaces.size());
  for (size_t i = 0; i < plainFaces.size(); ++i) {
    EXPECT_EQ(plainFaces[i].second, PK_CLASS_plane);
    EXPECT_EQ(nurbsFaces[i].second, PK_CLASS_bsurf);
  }
  PK_PARTITION_t partition = 0;
  ASSERT_EQ(PK_ENTITY_ask_partition(nurbs[0], &partition), 0);
  const auto deleteFace = [](PK_FACE_t face) {
    int n = 0;
    PK_BODY_t* bodies = nullptr;
    PK_local_check_t* checks = nullptr;
    const PK_ERROR_code_t e =
        PK_FACE_delete(1, &face, PK_FACE_heal_shrink_c, PK_LOGICAL_false, PK_LOGICAL_false, &n, &bodies, &checks);
    PK_MEMORY_free(bodies);
    PK_MEMORY_free(checks);
    return e == 0 && n == 1;
  };
  // The positions in the original face list of the faces a body still has.
  const auto surviving = [](const std::vector<std::pair<PK_FACE_t, PK_CLASS_t>>& original, PK_BODY_t body) {
    std::set<PK_FACE_t> present;
    for (const auto& [face, cls] : FaceClasses(body)) present.insert(face);
    std::vector<size_t> out;
    for (size_t k = 0; k < original.size(); ++k)
      if (present.count(original[k].first)) out.push_back(k);
    return out;
  };
  int healed = 0;
  // Every third face.
  for (size_t i = 0; i < plainFaces.size(); i += 3) {
    SCOPED_TRACE(i);
    PK_PMARK_t mark = 0;
    ASSERT_EQ(PK_PARTITION_make_pmark(partition, &mark), 0);
    const double plainBefore = Measure(plain[0]).volume;
    const double nurbsBefore = Measure(nurbs[0]).volume;
    const long before = ops::deleting::FaceHealingRuns();
    const bool plainHealed = deleteFace(plainFaces[i].first);
    const long plainRuns = ops::deleting::FaceHealingRuns() - before;
    const bool nurbsHealed = deleteFace(nurbsFaces[i].first);
    const long nurbsRuns = ops::deleting::FaceHealingRuns() - before - plainRuns;
    EXPECT_EQ(nurbsHealed, plainHealed);
    // The planes are taken at once: a copy that heals takes no more runs of the healing than the part.
    if (nurbsHealed) {
      EXPECT_EQ(nurbsRuns, plainRuns);
    }
    EXPECT_EQ(CheckFault(nurbs[0]), "");
    // A face the part keeps, the copy keeps too (the copy may keep more: B-surface faces that end up
    // on one plane are not merged as the part's planes are).
    const std::vector<size_t> kept = surviving(nurbsFaces, nurbs[0]);
    for (size_t k : surviving(plainFaces, plain[0]))
      EXPECT_TRUE(std::find(kept.begin(), kept.end(), k) != kept.end()) << "face " << k << " lost its tag";
    if (nurbsHealed) {
      ++healed;
      EXPECT_NEAR(Measure(nurbs[0]).volume - nurbsBefore, Measure(plain[0]).volume - plainBefore, 1e-6 * plainBefore);
    } else {
      EXPECT_EQ(FaceClasses(nurbs[0]), nurbsFaces);
      EXPECT_NEAR(Measure(nurbs[0]).volume, nurbsBefore, 1e-9 * nurbsBefore);
    }
    ASSERT_EQ(PK_PMARK_goto(mark, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(FaceClasses(plain[0]), plainFaces);
    ASSERT_EQ(FaceClasses(nurbs[0]), nurbsFaces);
  }
  // None of them is a face the part cannot lose.
  EXPECT_EQ(healed, 6);
}

INSTANTIATE_TEST_SUITE_P(Parts, NurbsCopy,
                         ::testing::Values(CopyCase{"step/aagnet-partA.step", true},
                                           CopyCase{"step/aagnet-partB.step", true},
                                           CopyCase{"step/aagnet-partC.step", true},
                                           CopyCase{"step/hcadnet-case1.stp", false},
                                           CopyCase{"step/hcadnet-case2.stp", true},
                                           CopyCase{"step/hcadnet-case3.stp", true},
                                           CopyCase{"step/hcadnet-case4.stp", true},
                                           CopyCase{"step/hcadnet-case5.stp", true},
                                           CopyCase{"step/hcadnet-case6.stp", true},
                                           CopyCase{"mfcad/0-0-0-3-4-23.step", true},
                                           CopyCase{"mfcad/0-0-1-4-12-23.step", true},
                                           CopyCase{"mfcad/0-0-12-19.step", true}),
                         [](const ::testing::TestParamInfo<CopyCase>& info) {
                           std::string name = fs::path(info.param.path).stem().string();
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace kivu::pk
