// A sheet in a half plane through a thread's axis imprinted with the thread's flank: the flank, a
// B-surface winding round the axis over many turns, crosses the sheet once a turn, and the section
// finds every crossing within the operation's budget however many turns the flank has (OCCT's check of
// the section curves projected their points onto the whole flank, a cost that grew with the square of
// the turns: 64 turns ran out of the budget). Flanks exact (rational arcs swept along the helix), ruled
// by OCCT between two interpolated helices, and swept by OCCT's pipe along a helix; 1 to 64 turns, two
// radii and pitches.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <GCE2d_MakeSegment.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <GeomFill.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColStd_HArray1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "GeomFlankFixtures.h"
#include "pk/api/pk.h"
#include "pk/bridge/Bridge.h"
#include "pk/ops/BudgetSetting.h"
#include "pk/store/Store.h"

// A namespace of its own: the test sources are compiled together in batches.
namespace kivu::pk::flanksection {
namespace {

template <class T>
using Handle = opencascade::handle<T>;

constexpr double kPi = std::numbers::pi;

using geom::flanktest::Flank;
using geom::flanktest::InterpolatedHelix;

// The exact flank: the segment from root to crest swept along the helix, rational quadratic arcs of
// an eighth of a turn along v.
TopoDS_Shape ExactFlank(const Flank& f, int turns) {
  const int spans = 8 * turns, nv = 2 * spans + 1;
  TColgp_Array2OfPnt poles(1, 2, 1, nv);
  TColStd_Array2OfReal weights(1, 2, 1, nv);
  const double half = kPi / 8;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < nv; ++j) {
      const double angle = half * j, w = j % 2 == 1 ? std::cos(half) : 1.0;
      const double r = (f.root + f.depth * i) / w;
      poles.SetValue(i + 1, j + 1,
                     gp_Pnt(r * std::cos(angle), r * std::sin(angle), f.pitch * angle / (2 * kPi) + f.Rise() * i));
      weights.SetValue(i + 1, j + 1, w);
    }
  TColStd_Array1OfReal uk(1, 2), vk(1, spans + 1);
  TColStd_Array1OfInteger um(1, 2), vm(1, spans + 1);
  uk.SetValue(1, 0.0);
  uk.SetValue(2, 1.0);
  um.Init(2);
  for (int k = 0; k <= spans; ++k) {
    vk.SetValue(k + 1, static_cast<double>(k) / spans);
    vm.SetValue(k + 1, k == 0 || k == spans ? 3 : 2);
  }
  const Handle(Geom_BSplineSurface) s = new Geom_BSplineSurface(poles, weights, uk, vk, um, vm, 1, 2);
  return BRepBuilderAPI_MakeFace(s, 1e-7).Face();
}

// The flank OCCT rules between the root and crest helices it interpolates.
TopoDS_Shape RuledFlank(const Flank& f, int turns) {
  const Handle(Geom_BSplineCurve) root = InterpolatedHelix(f.root, f.pitch, 0.0, turns);
  const Handle(Geom_BSplineCurve) crest = InterpolatedHelix(f.root + f.depth, f.pitch, f.Rise(), turns);
  if (root.IsNull() || crest.IsNull()) return {};
  return BRepBuilderAPI_MakeFace(GeomFill::Surface(root, crest), 1e-7).Face();
}

// The flank OCCT's pipe sweeps: the segment from root to crest along the root helix, kept square to z.
TopoDS_Shape PipeFlank(const Flank& f, int turns) {
  const Handle(Geom_CylindricalSurface) cylinder = new Geom_CylindricalSurface(gp_Ax3(gp::XOY()), f.root);
  const Handle(Geom2d_TrimmedCurve) line =
      GCE2d_MakeSegment(gp_Pnt2d(0.0, 0.0), gp_Pnt2d(2.0 * kPi * turns, f.pitch * turns));
  TopoDS_Edge helix = BRepBuilderAPI_MakeEdge(line, cylinder).Edge();
  BRepLib::BuildCurves3d(helix);
  BRepOffsetAPI_MakePipeShell pipe(BRepBuilderAPI_MakeWire(helix).Wire());
  pipe.SetMode(gp_Dir(0, 0, 1));
  pipe.Add(BRepBuilderAPI_MakeWire(
               BRepBuilderAPI_MakeEdge(gp_Pnt(f.root, 0, 0), gp_Pnt(f.root + f.depth, 0, f.Rise())).Edge())
               .Wire());
  pipe.Build();
  return pipe.IsDone() ? pipe.Shape() : TopoDS_Shape();
}

PK_BODY_t ToBody(const TopoDS_Shape& shape) {
  store::Tag body = 0;
  if (shape.IsNull()) return 0;
  const bridge::Status st = bridge::ShapeToBody(store::TheSession(), shape, bridge::FromShapeOptions{}, body);
  EXPECT_TRUE(st.ok()) << st.message;
  return body;
}

// The sheet in the plane y = 0 on the side x < 0, across the middle half of the flank's depth and
// beyond its ends along z: the flank crosses it once a turn, at half a turn and every turn on, from
// its side at the root to its side at the crest.
PK_BODY_t HalfPlaneSheet(const Flank& f, int turns) {
  const double x0 = -(f.root + 0.75 * f.depth), x1 = -(f.root + 0.25 * f.depth);
  const double z0 = -f.pitch, z1 = f.pitch * (turns + 1);
  BRepBuilderAPI_MakePolygon poly;
  for (const gp_Pnt& p : {gp_Pnt(x0, 0, z0), gp_Pnt(x1, 0, z0), gp_Pnt(x1, 0, z1), gp_Pnt(x0, 0, z1)}) poly.Add(p);
  poly.Close();
  return ToBody(BRepBuilderAPI_MakeFace(gp_Pln(gp::Origin(), gp::DY()), poly.Wire(), true).Face());
}

std::vector<PK_FACE_t> Faces(PK_BODY_t body) {
  int n = 0;
  PK_FACE_t* faces = nullptr;
  EXPECT_EQ(PK_BODY_ask_faces(body, &n, &faces), PK_ERROR_no_errors);
  std::vector<PK_FACE_t> out(faces, faces + n);
  if (faces) PK_MEMORY_free(faces);
  return out;
}

TEST(ImprintFlankSection, AHalfPlaneThroughTheAxisIsCutOnceATurnWithinTheBudget) {
  const Flank flanks[] = {{5.0, 0.6, 1.0}, {12.0, 1.5, 2.5}};
  struct Kind {
    const char* name;
    std::function<TopoDS_Shape(const Flank&, int)> make;
  };
  const Kind kinds[] = {{"exact", ExactFlank}, {"ruled", RuledFlank}, {"pipe", PipeFlank}};
  struct Case {
    const Kind* kind;
    const Flank* flank;
    int turns;
  };
  std::vector<Case> cases;
  for (const Kind& kind : kinds)
    for (const Flank& f : flanks)
      for (int turns : {1, 4, 16}) cases.push_back({&kind, &f, turns});
  // Longer threads: a lead screw's 64 turns on OCCT's ruled flank, 32 on the others (OCCT's pipe
  // makes no sound flank of 64).
  cases.push_back({&kinds[0], &flanks[0], 32});
  cases.push_back({&kinds[1], &flanks[0], 64});
  cases.push_back({&kinds[2], &flanks[0], 32});
  for (const Case& c : cases) {
    const Flank& f = *c.flank;
    SCOPED_TRACE(std::string(c.kind->name) + " flank of radius " + std::to_string(f.root) + ", pitch " +
                 std::to_string(f.pitch) + ", " + std::to_string(c.turns) + " turns");
    const PK_BODY_t flank = ToBody(c.kind->make(f, c.turns));
    const PK_BODY_t sheet = HalfPlaneSheet(f, c.turns);
    ASSERT_NE(flank, 0);
    ASSERT_NE(sheet, 0);
    const std::vector<PK_FACE_t> targets = Faces(sheet), tools = Faces(flank);
    ASSERT_EQ(targets.size(), 1u);
    const long fired = ops::OperationBudgetsFired();
    PK_imprint_o_t o;
    PK_imprint_o_m(o);
    PK_imprint_r_t r{};
    ASSERT_EQ(PK_FACE_imprint_faces(static_cast<int>(targets.size()), targets.data(), static_cast<int>(tools.size()),
                                    tools.data(), &o, &r),
              PK_ERROR_no_errors);
    PK_imprint_r_f(&r);
    EXPECT_EQ(ops::OperationBudgetsFired(), fired);
    // Each crossing runs across the sheet and parts it.
    EXPECT_EQ(Faces(sheet).size(), static_cast<std::size_t>(c.turns + 1));
    PK_ENTITY_t bodies[] = {flank, sheet};
    PK_ENTITY_delete(2, bodies);
  }
}

}  // namespace
}  // namespace kivu::pk::flanksection
