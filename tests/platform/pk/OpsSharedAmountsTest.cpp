// Amounts measured with faces shared between shapes: each must be the very number OCCT's own
// measure gives for the shape, whichever shapes measured the faces before.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GC_MakeArcOfCircle.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Elips.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Circ.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Pln.hxx>
#include <gp_Quaternion.hxx>
#include <gp_Trsf.hxx>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "pk/ops/ResultBodies.h"
#include "pk/store/TagCaches.h"

namespace {

using kivu::pk::ops::Amount;
using kivu::pk::ops::kPlaneFaceAreaAgreement;
using kivu::pk::ops::PlaneFaceArea;
using kivu::pk::ops::SharedAmounts;
using kivu::pk::ops::kVolumeShareAgreement;
using kivu::pk::ops::SolidVolumeFromShares;
using kivu::pk::ops::VolumeShares;

// A square plate in the XY plane with a round hole off its centre.
TopoDS_Face HoledSquare() {
  BRepBuilderAPI_MakeFace make(gp_Pln(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 0.0, 10.0, 0.0, 10.0);
  const TopoDS_Edge circle = BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(3.5, 4.25, 0), gp_Dir(0, 0, -1)), 1.75));
  make.Add(BRepBuilderAPI_MakeWire(circle).Wire());
  return make.Face();
}

TopoDS_Face CylinderPatch() {
  return BRepBuilderAPI_MakeFace(gp_Cylinder(gp_Ax3(gp_Pnt(1, 2, 3), gp_Dir(0, 1, 0)), 2.5), 0.3, 2.9, -1.0, 4.0).Face();
}

TopoDS_Compound CompoundOf(const std::vector<TopoDS_Shape>& shapes) {
  TopoDS_Compound c;
  BRep_Builder b;
  b.MakeCompound(c);
  for (const TopoDS_Shape& s : shapes) b.Add(c, s);
  return c;
}

struct AmountCase {
  std::string name;
  TopoDS_Shape shape;
};

std::vector<AmountCase> SheetCases() {
  const TopoDS_Face plate = HoledSquare();
  const TopoDS_Face bplate = TopoDS::Face(BRepBuilderAPI_NurbsConvert(plate).Shape());
  const TopoDS_Face patch = CylinderPatch();
  const TopoDS_Face bpatch = TopoDS::Face(BRepBuilderAPI_NurbsConvert(patch).Shape());
  gp_Trsf turn;
  turn.SetTransformation(gp_Quaternion(gp_Vec(1, 1, 0), 0.7), gp_Vec(5, -2, 9));
  const TopoDS_Shape moved = plate.Moved(TopLoc_Location(turn));
  return {
      {"plate", plate},
      {"reversed plate", plate.Reversed()},
      {"plate on a B-surface", bplate},
      {"cylinder patch", patch},
      {"cylinder patch on a B-surface", bpatch},
      {"moved plate", moved},
      {"plate twice and reversed", CompoundOf({plate, plate, plate.Reversed()})},
      {"mixed sheet", CompoundOf({patch, bplate, moved, plate, bpatch.Reversed()})},
  };
}

TEST(SharedAmounts, SheetsMeasureExactlyAsOcctAloneAndAfterSharingFaces) {
  const std::vector<AmountCase> cases = SheetCases();
  SharedAmounts shared;  // every case after the ones before it, so faces come from the memo
  for (const AmountCase& c : cases) {
    SharedAmounts fresh;
    const double occt = Amount(c.shape, false);
    EXPECT_GT(occt, 0.0) << c.name;
    EXPECT_EQ(fresh.Of(c.shape, false), occt) << c.name;
    EXPECT_EQ(shared.Of(c.shape, false), occt) << c.name;
  }
  // Again in the other order, each face's orientations already known.
  for (auto it = cases.rbegin(); it != cases.rend(); ++it)
    EXPECT_EQ(shared.Of(it->shape, false), Amount(it->shape, false)) << it->name;
}

TEST(SharedAmounts, FacesMadeAgainOnTheSameGeometryMeasureAsOcct) {
  // New faces on the objects of faces measured before (as a body converted again or copied gives
  // them), and faces on one surface object bounded otherwise, each measured by a memo that has
  // never seen their shapes.
  const opencascade::handle<Geom_Surface> cylinder =
      new Geom_CylindricalSurface(gp_Ax3(gp_Pnt(-2, 1, 0.5), gp_Dir(1, 0, 0)), 3.25);
  std::vector<TopoDS_Shape> shapes;
  for (const auto& [v0, v1] : std::vector<std::pair<double, double>>{{0.0, 2.0}, {0.0, 2.5}, {-1.0, 2.0}, {0.5, 2.0}})
    shapes.push_back(BRepBuilderAPI_MakeFace(cylinder, 0.25, 2.75, v0, v1, 1e-7).Face());
  const TopoDS_Shape plate = BRepBuilderAPI_NurbsConvert(HoledSquare()).Shape();
  shapes.push_back(plate);
  shapes.push_back(CompoundOf({shapes[0], plate.Reversed(), shapes[3]}));
  for (const TopoDS_Shape& first : std::vector<TopoDS_Shape>(shapes)) {
    const TopoDS_Shape again = BRepBuilderAPI_Copy(first, false).Shape();
    shapes.push_back(again);
    shapes.push_back(again.Reversed());
  }
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < shapes.size(); ++i) {
      SharedAmounts fresh;
      EXPECT_EQ(fresh.Of(shapes[i], false), Amount(shapes[i], false)) << "shape " << i << " round " << round;
    }
}

// Faces on planes bounded by lines and arcs, for the closed form: both senses of arcs and loops,
// holes, planes turned and moved away from the origin, and sizes from a millimetre to metres.
std::vector<AmountCase> PlaneCases() {
  const auto polygon = [](const std::vector<gp_Pnt>& points) {
    BRepBuilderAPI_MakePolygon mk;
    for (const gp_Pnt& p : points) mk.Add(p);
    mk.Close();
    return mk.Wire();
  };
  const auto face = [](const gp_Pln& plane, const TopoDS_Wire& outer, const std::vector<TopoDS_Wire>& holes = {}) {
    BRepBuilderAPI_MakeFace mk(plane, outer, true);
    for (const TopoDS_Wire& h : holes) mk.Add(TopoDS::Wire(h.Reversed()));
    return mk.Face();
  };
  const auto circle = [](const gp_Pnt& c, const gp_Dir& axis, double r) {
    return BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(c, axis), r)).Edge()).Wire();
  };
  // The rectangle [0, w] x [0, h] whose lower side bulges out by an arc through (w/2, -bulge), or in
  // when bulge is negative: arcs of either sense, more or less than half a turn.
  const auto bulged = [](double w, double h, double bulge) {
    BRepBuilderAPI_MakeWire mk;
    mk.Add(BRepBuilderAPI_MakeEdge(GC_MakeArcOfCircle(gp_Pnt(0, 0, 0), gp_Pnt(w / 2, -bulge, 0), gp_Pnt(w, 0, 0)).Value()).Edge());
    mk.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(w, 0, 0), gp_Pnt(w, h, 0)).Edge());
    mk.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(w, h, 0), gp_Pnt(0, h, 0)).Edge());
    mk.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, h, 0), gp_Pnt(0, 0, 0)).Edge());
    return mk.Wire();
  };
  std::vector<gp_Pnt> gon;
  for (int i = 0; i < 64; ++i) gon.emplace_back(3.0 * std::cos(i * M_PI / 32), 2.0 * std::sin(i * M_PI / 32), 0.0);
  gp_Trsf turn;
  turn.SetTransformation(gp_Quaternion(gp_Vec(1, -2, 0.5), 1.1), gp_Vec(1250.0, -730.0, 95.0));
  const gp_Pln up(gp::Origin(), gp::DZ()), down(gp::Origin(), -gp::DZ());
  const TopoDS_Face ring = face(up, circle(gp_Pnt(1, 1, 0), gp::DZ(), 4.5), {circle(gp_Pnt(1.5, 1, 0), gp::DZ(), 1.25)});
  return {
      {"square", face(up, polygon({gp_Pnt(0, 0, 0), gp_Pnt(2, 0, 0), gp_Pnt(2, 2, 0), gp_Pnt(0, 2, 0)}))},
      {"plate with a hole on a clockwise circle", HoledSquare()},
      {"ring", ring},
      {"disc on a plane facing down", face(down, circle(gp_Pnt(-3, 2, 0), -gp::DZ(), 0.75))},
      {"arc bulging out by less than half a turn", face(up, bulged(4.0, 3.0, 1.0))},
      {"arc bulging out by more than half a turn", face(up, bulged(4.0, 3.0, 3.5))},
      {"arc bulging in", face(up, bulged(4.0, 3.0, -1.5))},
      {"64 sides", face(up, polygon(gon))},
      {"ring turned and moved far off", ring.Moved(TopLoc_Location(turn))},
      {"millimetre plate with a hole", face(up, polygon({gp_Pnt(0, 0, 0), gp_Pnt(1e-3, 0, 0), gp_Pnt(1e-3, 2e-3, 0),
                                                         gp_Pnt(0, 2e-3, 0)}),
                                           {circle(gp_Pnt(5e-4, 1e-3, 0), gp::DZ(), 2e-4)})},
      {"plate in metres far off", face(gp_Pln(gp_Pnt(0, 0, 40.0), gp::DZ()),
                                       polygon({gp_Pnt(900, 900, 40), gp_Pnt(903.5, 900, 40), gp_Pnt(903.5, 901.25, 40),
                                                gp_Pnt(900, 901.25, 40)}))},
  };
}

TEST(SharedAmounts, PlaneFacesInClosedFormAgreeWithTheIntegration) {
  const std::vector<AmountCase> cases = PlaneCases();
  for (const AmountCase& c : cases) {
    const TopoDS_Face& face = TopoDS::Face(c.shape);
    const double occt = Amount(face, false);
    ASSERT_GT(occt, 0.0) << c.name;
    for (const TopoDS_Face& f : {face, TopoDS::Face(face.Reversed())}) {
      double area = 0.0;
      ASSERT_TRUE(PlaneFaceArea(f, area)) << c.name;
      EXPECT_NEAR(area, occt, kPlaneFaceAreaAgreement * occt) << c.name << " orientation " << f.Orientation();
      SharedAmounts closed(true);
      double closed_sum = -1.0;
      EXPECT_EQ(closed.Of(f, false, &closed_sum), std::abs(area)) << c.name;
      EXPECT_EQ(closed_sum, std::abs(area)) << c.name;
    }
  }
  // Together, the faces' areas and the part measured in closed form add up.
  std::vector<TopoDS_Shape> all;
  for (const AmountCase& c : cases) all.push_back(c.shape);
  const TopoDS_Compound sheet = CompoundOf(all);
  SharedAmounts closed(true);
  double closed_sum = 0.0;
  const double together = closed.Of(sheet, false, &closed_sum);
  EXPECT_NEAR(together, Amount(sheet, false), kPlaneFaceAreaAgreement * closed_sum);
  EXPECT_NEAR(closed_sum, together, 1e-12 * together);
}

TEST(SharedAmounts, FacesOffPlanesOrLinesAndCirclesAreIntegratedAsOcctDoes) {
  // A B-curve side, an elliptic hole, a B-surface, a cylinder: each measured as OCCT integrates it,
  // and none counted as measured in closed form.
  TColgp_Array1OfPnt poles(1, 3);
  poles(1) = gp_Pnt(4, 3, 0);
  poles(2) = gp_Pnt(2, 5, 0);
  poles(3) = gp_Pnt(0, 3, 0);
  TColStd_Array1OfReal knots(1, 2);
  knots(1) = 0;
  knots(2) = 1;
  TColStd_Array1OfInteger mults(1, 2);
  mults(1) = mults(2) = 3;
  BRepBuilderAPI_MakeWire arch;
  arch.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0)).Edge());
  arch.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(4, 0, 0), gp_Pnt(4, 3, 0)).Edge());
  arch.Add(BRepBuilderAPI_MakeEdge(Handle(Geom_BSplineCurve)(new Geom_BSplineCurve(poles, knots, mults, 2))).Edge());
  arch.Add(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 3, 0), gp_Pnt(0, 0, 0)).Edge());
  BRepBuilderAPI_MakeFace elliptic(gp_Pln(gp::Origin(), gp::DZ()), -5.0, 5.0, -5.0, 5.0);
  elliptic.Add(TopoDS::Wire(
      BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(gp_Elips(gp_Ax2(gp_Pnt(1, 0, 0), gp::DZ()), 2.0, 1.0)).Edge())
          .Wire()
          .Reversed()));
  const std::vector<AmountCase> cases = {
      {"B-curve side", BRepBuilderAPI_MakeFace(gp_Pln(gp::Origin(), gp::DZ()), arch.Wire(), true).Face()},
      {"elliptic hole", elliptic.Face()},
      {"plate on a B-surface", BRepBuilderAPI_NurbsConvert(HoledSquare()).Shape()},
      {"cylinder patch", CylinderPatch()},
  };
  for (const AmountCase& c : cases) {
    double area = 0.0;
    EXPECT_FALSE(PlaneFaceArea(TopoDS::Face(c.shape), area)) << c.name;
    SharedAmounts closed(true);
    double closed_sum = -1.0;
    EXPECT_EQ(closed.Of(c.shape, false, &closed_sum), Amount(c.shape, false)) << c.name;
    EXPECT_EQ(closed_sum, 0.0) << c.name;
  }
}

TEST(SharedAmounts, SolidsAndNullShapesMeasureAsOcct) {
  SharedAmounts shared;
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(1, 2, 3), 4.0, 5.5, 0.75).Shape();
  EXPECT_EQ(shared.Of(box, true), Amount(box, true));
  // The box's faces as a sheet, then the box as a solid again: the sheet's areas do not stand in.
  EXPECT_EQ(shared.Of(box, false), Amount(box, false));
  EXPECT_EQ(shared.Of(box, true), Amount(box, true));
  EXPECT_EQ(shared.Of(TopoDS_Shape(), false), 0.0);
  EXPECT_EQ(shared.Of(TopoDS_Shape(), true), 0.0);
}

// Solids measured again in other shapes: copies on the same geometry (as a body converted again or
// copied gives them), the copy turned inside out, a solid with one more face, and a copy whose
// vertex has moved (its faces read the same geometry, but the volume is integrated about another
// point). Each must measure as OCCT alone measures it, whichever of them were measured before.
TEST(SharedAmounts, SolidsMeasuredBeforeInOtherShapesMeasureAsOcct) {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(1, 2, 3), 4.0, 5.5, 0.75).Shape();
  const TopoDS_Shape curved = BRepBuilderAPI_NurbsConvert(
      BRepPrimAPI_MakeBox(gp_Pnt(-3, 0.5, 2), 2.5, 1.25, 3.0).Shape()).Shape();
  const TopoDS_Shape copy = BRepBuilderAPI_Copy(curved, false).Shape();
  TopoDS_Shape moved = BRepBuilderAPI_Copy(curved, false).Shape();
  {
    TopExp_Explorer ex(moved, TopAbs_VERTEX);
    const TopoDS_Vertex v = TopoDS::Vertex(ex.Current());
    BRep_Builder().UpdateVertex(v, BRep_Tool::Pnt(v).Translated(gp_Vec(0.37, -0.21, 0.11)), BRep_Tool::Tolerance(v));
  }
  ASSERT_NE(Amount(moved, true), Amount(curved, true)) << "the moved vertex must change the integration";
  const std::vector<std::pair<std::string, TopoDS_Shape>> solids = {
      {"box", box},
      {"B-surface box", curved},
      {"its copy", copy},
      {"its copy reversed", copy.Reversed()},
      {"both boxes", CompoundOf({box, curved})},
      {"its copy with a vertex moved", moved},
  };
  for (int round = 0; round < 2; ++round) {
    for (size_t i = 0; i < solids.size(); ++i) {
      const auto& [name, shape] = round == 0 ? solids[i] : solids[solids.size() - 1 - i];
      SharedAmounts fresh;
      EXPECT_EQ(fresh.Of(shape, true), Amount(shape, true)) << name << " round " << round;
    }
  }
}

// A plate with round pockets and slots cut into its top, as OCCT's boolean leaves it, `holes` of them.
TopoDS_Shape PocketPlate(int holes, const gp_Pnt& corner, double size) {
  TopoDS_Shape plate = BRepPrimAPI_MakeBox(corner, size, 0.6 * size, 0.05 * size).Shape();
  for (int i = 0; i < holes; ++i) {
    const gp_Pnt at(corner.X() + size * (0.1 + 0.8 * i / std::max(holes, 1)), corner.Y() + 0.3 * size,
                    corner.Z() + 0.02 * size);
    const TopoDS_Shape tool =
        i % 2 == 0 ? BRepPrimAPI_MakeCylinder(gp_Ax2(at, gp::DZ()), 0.03 * size, size).Shape()
                   : BRepPrimAPI_MakeBox(at, 0.04 * size, 0.2 * size, size).Shape();
    plate = BRepAlgoAPI_Cut(plate, tool).Shape();
  }
  return plate;
}

// A solid whose shell lacks a face: its volume as OCCT integrates it depends on the point it is taken
// about.
TopoDS_Shape OpenBox() {
  const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(2, -1, 0.5), 3.0, 2.0, 1.5).Shape();
  BRep_Builder b;
  TopoDS_Shell shell;
  b.MakeShell(shell);
  TopExp_Explorer ex(box, TopAbs_FACE);
  for (ex.Next(); ex.More(); ex.Next()) b.Add(shell, ex.Current());
  TopoDS_Solid solid;
  b.MakeSolid(solid);
  b.Add(solid, shell);
  return solid;
}

// Solids for the volume summed from faces' shares: pocket plates of several sizes and places, with
// analytic faces and as B-surface copies, turned and moved far off, inside out, not closed, and a
// copy whose vertex moved (its faces read the same geometry, OCCT integrates about another point).
std::vector<AmountCase> ShareCases() {
  const TopoDS_Shape small = PocketPlate(3, gp_Pnt(0, 0, 0), 0.1);
  const TopoDS_Shape large = PocketPlate(8, gp_Pnt(-40.0, 25.0, 3.0), 120.0);
  const TopoDS_Shape curved = BRepBuilderAPI_NurbsConvert(small).Shape();
  gp_Trsf turn;
  turn.SetTransformation(gp_Quaternion(gp_Vec(1, -2, 0.5), 1.1), gp_Vec(1250.0, -730.0, 95.0));
  TopoDS_Shape moved = BRepBuilderAPI_Copy(curved, false).Shape();
  {
    TopExp_Explorer ex(moved, TopAbs_VERTEX);
    const TopoDS_Vertex v = TopoDS::Vertex(ex.Current());
    BRep_Builder().UpdateVertex(v, BRep_Tool::Pnt(v).Translated(gp_Vec(0.037, -0.021, 0.011)), BRep_Tool::Tolerance(v));
  }
  return {
      {"box", BRepPrimAPI_MakeBox(gp_Pnt(1, 2, 3), 4.0, 5.5, 0.75).Shape()},
      {"small pocket plate", small},
      {"large pocket plate far off", large},
      {"pocket plate on B-surfaces", curved},
      {"pocket plate on B-surfaces turned and moved", curved.Moved(TopLoc_Location(turn))},
      {"large pocket plate turned and moved", large.Moved(TopLoc_Location(turn))},
      {"pocket plate inside out", small.Reversed()},
      {"box without a face", OpenBox()},
      {"B-surface plate with a vertex moved", moved},
  };
}

TEST(SharedAmounts, SolidVolumesSummedFromFaceSharesLieWithinTheirBoundOfOcct) {
  const std::vector<AmountCase> cases = ShareCases();
  // Twice over, the second time with every face's shares from the memo.
  for (int round = 0; round < 2; ++round) {
    for (const AmountCase& c : cases) {
      const double occt = Amount(c.shape, true);
      ASSERT_GT(occt, 0.0) << c.name;
      for (const bool planes : {false, true}) {
        VolumeShares v;
        ASSERT_TRUE(SolidVolumeFromShares(c.shape, planes, v)) << c.name;
        const double bound = kVolumeShareAgreement * v.spread + kPlaneFaceAreaAgreement * v.closed;
        EXPECT_NEAR(v.volume, occt, bound) << c.name << (planes ? ", planes in closed form" : "") << " round " << round;
        EXPECT_LT(bound, 1e-8 * occt) << c.name;
        if (!planes) {
          EXPECT_EQ(v.closed, 0.0) << c.name;
        }
      }
      // The verdict's amounts: within what they say of OCCT's.
      SharedAmounts verdict(true);
      double closed = -1.0;
      const double amount = verdict.Of(c.shape, true, &closed);
      EXPECT_NEAR(amount, occt, kPlaneFaceAreaAgreement * closed) << c.name;
      EXPECT_GT(closed, 0.0) << c.name;
    }
  }
}

TEST(SharedAmounts, SolidsSharingFacesWithOnesMeasuredBeforeSumWithinTheirBound) {
  // Plates with one pocket more each, as booleans leave a body one feature after another, each
  // measured three times on copies and once more itself: faces met for the first time, faces met
  // again, faces from the memo, and faces the other plates left in it. Every sum lies within its
  // bound of OCCT's, and once the memo holds a plate's faces the sum no longer changes.
  std::vector<TopoDS_Shape> plates;
  for (int n = 1; n <= 5; ++n) plates.push_back(PocketPlate(n, gp_Pnt(0.5, -0.25, 0.125), 0.2));
  for (size_t i = 0; i < plates.size(); ++i) {
    const double occt = Amount(plates[i], true);
    std::vector<VolumeShares> sums(4);
    for (size_t k = 0; k < sums.size(); ++k) {
      const TopoDS_Shape shape = k + 1 < sums.size() ? BRepBuilderAPI_Copy(plates[i], false).Shape() : plates[i];
      ASSERT_TRUE(SolidVolumeFromShares(shape, false, sums[k])) << i;
      EXPECT_NEAR(sums[k].volume, occt, kVolumeShareAgreement * sums[k].spread) << "plate " << i << " time " << k;
    }
    EXPECT_EQ(sums[3].volume, sums[2].volume) << i;
  }
}

// A solid measured again about the very centre it was first measured about (a boolean measures its
// target and tools when it asks whether they face outward and again for its verdict; a copy reads the
// same geometry) sums the shares of its first measure: the same volume and the same spread, for
// analytic and B-surface plates of several sizes. So does a plate measured again after a plate with
// one more pocket, which shares most of its faces but is integrated about another centre; once a
// third plate with a further pocket is measured, the faces the three share are summed from their
// shares about the base point, and every plate still lies within its bound of OCCT's number.
TEST(SharedAmounts, SolidsMeasuredAgainAboutTheSameCentreSumAsTheFirstTime) {
  kivu::pk::store::ForgetTagCaches();
  const std::vector<AmountCase> cases = ShareCases();
  for (const AmountCase& c : cases) {
    for (const bool planes : {false, true}) {
      VolumeShares first, again, copied;
      ASSERT_TRUE(SolidVolumeFromShares(c.shape, planes, first)) << c.name;
      ASSERT_TRUE(SolidVolumeFromShares(c.shape, planes, again)) << c.name;
      ASSERT_TRUE(SolidVolumeFromShares(BRepBuilderAPI_Copy(c.shape, false).Shape(), planes, copied)) << c.name;
      for (const VolumeShares* v : {&again, &copied}) {
        EXPECT_EQ(v->volume, first.volume) << c.name << (planes ? ", planes in closed form" : "");
        EXPECT_EQ(v->spread, first.spread) << c.name << (planes ? ", planes in closed form" : "");
        EXPECT_EQ(v->closed, first.closed) << c.name << (planes ? ", planes in closed form" : "");
      }
    }
  }
  // The second plate of each pair is the first with one more round pocket cut into it: OCCT's boolean
  // keeps the faces it does not touch.
  const auto with_pocket = [](const TopoDS_Shape& plate, const gp_Pnt& at, double radius) {
    return BRepAlgoAPI_Cut(plate, BRepPrimAPI_MakeCylinder(gp_Ax2(at, gp::DZ()), radius, 1e3).Shape()).Shape();
  };
  struct Plates {
    const char* name;
    TopoDS_Shape fewer, more;
    gp_Pnt third;  // where the third plate's further pocket goes
    double radius;
  };
  const TopoDS_Shape small = PocketPlate(3, gp_Pnt(0.5, -0.25, 0.125), 0.2);
  const TopoDS_Shape large = PocketPlate(6, gp_Pnt(-40.0, 25.0, 3.0), 120.0);
  const TopoDS_Shape curved = BRepBuilderAPI_NurbsConvert(PocketPlate(2, gp_Pnt(3, 1, 0), 8.0)).Shape();
  const std::vector<Plates> plates = {
      {"small", small, with_pocket(small, gp_Pnt(0.53, -0.18, 0.13), 0.004), gp_Pnt(0.66, -0.16, 0.13), 0.005},
      {"large", large, with_pocket(large, gp_Pnt(30.0, 90.0, 5.5), 3.5), gp_Pnt(-20.0, 85.0, 6.0), 4.0},
      {"B-surface", curved, with_pocket(curved, gp_Pnt(6.0, 5.0, 0.2), 0.3), gp_Pnt(9.5, 2.0, 0.25), 0.4},
  };
  for (const Plates& p : plates) {
    const TopoDS_Shape most = with_pocket(p.more, p.third, p.radius);
    const std::vector<std::pair<const char*, TopoDS_Shape>> order = {
        {"fewer", p.fewer}, {"more", p.more}, {"fewer again", p.fewer}, {"more again", p.more},
        {"most", most},     {"fewer", p.fewer}, {"more", p.more},       {"most again", most}};
    std::vector<VolumeShares> sums(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
      const TopoDS_Shape& shape = order[k].second;
      ASSERT_TRUE(SolidVolumeFromShares(shape, false, sums[k])) << p.name << " " << order[k].first;
      EXPECT_NEAR(sums[k].volume, Amount(shape, true), kVolumeShareAgreement * sums[k].spread)
          << p.name << " " << order[k].first;
    }
    EXPECT_EQ(sums[2].volume, sums[0].volume) << p.name;
    EXPECT_EQ(sums[2].spread, sums[0].spread) << p.name;
    EXPECT_EQ(sums[3].volume, sums[1].volume) << p.name;
    EXPECT_EQ(sums[3].spread, sums[1].spread) << p.name;
  }
}

}  // namespace
