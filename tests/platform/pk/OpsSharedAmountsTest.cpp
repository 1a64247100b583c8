// Amounts measured with faces shared between shapes: each must be the very number OCCT's own
// measure gives for the shape, whichever shapes measured the faces before.
#include <gtest/gtest.h>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Pln.hxx>
#include <gp_Quaternion.hxx>
#include <gp_Trsf.hxx>

#include <string>
#include <utility>
#include <vector>

#include "pk/ops/ResultBodies.h"

namespace {

using kivu::pk::ops::Amount;
using kivu::pk::ops::SharedAmounts;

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

}  // namespace
