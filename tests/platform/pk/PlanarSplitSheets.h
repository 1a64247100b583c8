// Square sheets in a plane placed anywhere, for the tests of the plane split.
#pragma once

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pln.hxx>

namespace planar_split_sheets {

// The plane of a sheet: its origin and axes.
struct Frame {
  gp_Ax3 axes;
  gp_Pnt At(double u, double v) const {
    const gp_XYZ o = axes.Location().XYZ(), x = axes.XDirection().XYZ(), y = axes.YDirection().XYZ();
    return gp_Pnt(o + x * u + y * v);
  }
};

// A square sheet of side `size` about the frame's origin.
inline TopoDS_Shell SquareSheet(const Frame& f, double size) {
  const double h = 0.5 * size;
  BRepBuilderAPI_MakePolygon poly(f.At(-h, -h), f.At(h, -h), f.At(h, h), f.At(-h, h), true);
  BRepBuilderAPI_MakeFace mk(gp_Pln(f.axes), poly.Wire(), true);
  TopoDS_Shell shell;
  BRep_Builder bb;
  bb.MakeShell(shell);
  bb.Add(shell, mk.Face());
  return shell;
}

}  // namespace planar_split_sheets
