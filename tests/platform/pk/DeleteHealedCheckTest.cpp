// The check of a body healed by the modeller: with the local check asked, a deletion hands out a
// healed body only when it is sound, wherever a fault lies: next to the opening (on a face the
// healing grows, which it may rebuild sound) or far from it, on a face the healing leaves as it was
// and that held the fault before the healing too. A deletion that does not heal leaves the body as it
// was (refused, or with the check's verdict); a sound body comes out healed, whole and valid.
// Plates of several lengths with a blind hole breaking out through an end, analytic and on
// B-surfaces.
#include <gtest/gtest.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include <cmath>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "DeleteFixtures.h"
#include "OcctFixtures.h"
#include "StoreFixtures.h"
#include "pk/api/pk.h"
#include "pk/bridge/ShapeReport.h"

namespace kivu::pk::healedchecktest {
namespace {

using deletetest::Snapshot;
using deletetest::Volume;

constexpr double kWidth = 30.0, kHeight = 10.0, kRadius = 3.0, kFloor = 4.0;

// The plate [0, length] x [0, 30] x [0, 10] with a blind hole of radius 3 from the top down to z = 4,
// its axis 1 inside the end x = length: the hole breaks out through that end and its rim runs over the
// top and the end. The faces around cannot close it by themselves: on the analytic plate the layer
// grows the bore over it, on B-surfaces the modeller heals it.
PK_BODY_t BrokenOutPlate(double length, bool nurbs) {
  const TopoDS_Shape plate = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), length, kWidth, kHeight).Shape();
  const TopoDS_Shape drill =
      BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(length - 1.0, kWidth / 2, kFloor), gp::DZ()), kRadius, kHeight).Shape();
  BRepAlgoAPI_Cut cut(plate, drill);
  if (!cut.IsDone()) return 0;
  return occttest::ShapeIntoStore(cut.Shape(), nurbs);
}

// The hole's faces: those whose box lies within the drill's reach of its axis and below the top,
// apart from the plate's own faces.
std::vector<PK_FACE_t> HoleFaces(PK_BODY_t body, double length) {
  std::vector<PK_FACE_t> out;
  int n = 0;
  PK_FACE_t* faces = nullptr;
  if (PK_BODY_ask_faces(body, &n, &faces) != PK_ERROR_no_errors) return out;
  for (int i = 0; i < n; ++i) {
    PK_BOX_t box;
    if (PK_TOPOL_find_box(faces[i], &box) != PK_ERROR_no_errors) continue;
    const double* b = box.coord;
    const bool near_axis = b[0] >= length - 1.0 - kRadius - 1e-6 && b[1] >= kWidth / 2 - kRadius - 1e-6 &&
                           b[4] <= kWidth / 2 + kRadius + 1e-6;
    const bool below_top = b[2] >= kFloor - 1e-6 && b[5] <= kHeight + 1e-6 && b[5] - b[2] < kHeight - 1e-6;
    if (near_axis && below_top) out.push_back(faces[i]);
  }
  PK_MEMORY_free(faces);
  return out;
}

// Turns the body's face on the plane x = at (the plate's end there) to face the other way: the
// shell's faces are then not oriented alike, a fault the body's shape analysis finds. False when the
// body has no such face.
bool TurnEnd(PK_BODY_t body, double at) {
  store::Session& s = store::TheSession();
  const store::Body* b = s.Get<store::Body>(body);
  if (!b) return false;
  for (store::Tag f : b->faces) {
    PK_BOX_t box;
    if (PK_TOPOL_find_box(f, &box) != PK_ERROR_no_errors) continue;
    if (std::fabs(box.coord[0] - at) > 1e-6 || std::fabs(box.coord[3] - at) > 1e-6) continue;
    store::Face* face = s.Mut<store::Face>(f);
    face->positive = !face->positive;
    return true;
  }
  return false;
}

enum class Fault { None, NextToTheSite, FarFromTheSite };

struct Case {
  double length;
  bool nurbs;
  Fault fault;
};

std::string NameOf(const Case& c) {
  const char* fault = c.fault == Fault::None ? "sound" : c.fault == Fault::NextToTheSite ? "fault next to the site"
                                                                                        : "fault far from the site";
  return std::to_string(static_cast<int>(c.length)) + (c.nurbs ? ", B-surfaces, " : ", analytic, ") + fault;
}

TEST(DeleteHealedCheck, AHealedBodyIsHandedOutOnlyWhenItIsSound) {
  // The analytic plates are closed by the layer itself (the bore grown over the opening): they are
  // here for the sound case. On B-surfaces the modeller heals the opening and its body is checked.
  std::vector<Case> cases;
  for (double length : {40.0, 80.0, 160.0}) {
    cases.push_back({length, false, Fault::None});
    for (Fault fault : {Fault::None, Fault::NextToTheSite, Fault::FarFromTheSite}) cases.push_back({length, true, fault});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(NameOf(c));
    storetest::FreshSession();
    const PK_BODY_t body = BrokenOutPlate(c.length, c.nurbs);
    ASSERT_NE(body, 0);
    const std::vector<PK_FACE_t> hole = HoleFaces(body, c.length);
    ASSERT_EQ(hole.size(), 2u);  // the wall and the floor
    ASSERT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
    // The broken-out end, which the healing grows over the opening; or the other end of the plate,
    // which the healing leaves as it is (the fault was there before the healing).
    if (c.fault == Fault::NextToTheSite) {
      ASSERT_TRUE(TurnEnd(body, c.length));
    } else if (c.fault == Fault::FarFromTheSite) {
      ASSERT_TRUE(TurnEnd(body, 0.0));
    }
    if (c.fault != Fault::None) {
      EXPECT_FALSE(bridge::ReportBodyShape(store::TheSession(), body).valid) << "the turned face is no fault";
      int n_faults = 0;
      PK_check_fault_t* faults = nullptr;
      ASSERT_EQ(PK_BODY_check(body, nullptr, &n_faults, &faults), PK_ERROR_no_errors);
      PK_MEMORY_free(faults);
      EXPECT_GT(n_faults, 0) << "the kernel's check finds no fault";
    }
    const auto before = Snapshot(body);
    PK_BODY_t* bodies = nullptr;
    PK_local_check_t* checks = nullptr;
    int n = 0;
    const PK_ERROR_code_t e = PK_FACE_delete(static_cast<int>(hole.size()), hole.data(), PK_FACE_heal_shrink_c,
                                             PK_LOGICAL_true, PK_LOGICAL_false, &n, &bodies, &checks);
    const bool healed = e == PK_ERROR_no_errors && n == 1 && checks[0] == PK_local_check_ok_c;
    PK_MEMORY_free(bodies);
    PK_MEMORY_free(checks);
    if (healed) {
      // Whatever was wrong next to the opening, the healing rebuilt: the body is sound and whole.
      EXPECT_NE(c.fault, Fault::FarFromTheSite) << "a body with a fault was handed out as healed";
      EXPECT_EQ(bridgetest::BodyFaults(store::TheSession(), body), "");
      EXPECT_TRUE(bridge::ReportBodyShape(store::TheSession(), body).valid) << "a faulty healed body passed";
      const double full = c.length * kWidth * kHeight;
      EXPECT_NEAR(Volume(body), full, 1e-6 * full);
    } else {
      EXPECT_NE(c.fault, Fault::None) << "a sound body was not healed (error " << e << ")";
      // Refused, or given back with the check's verdict: either way the body is as it was.
      EXPECT_TRUE(Snapshot(body) == before) << "the body changed (error " << e << ")";
    }
  }
}

}  // namespace
}  // namespace kivu::pk::healedchecktest
