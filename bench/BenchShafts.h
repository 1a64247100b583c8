// Turned test bodies that the turning benchmarks share, built with OCCT and stored as kernel bodies.
#pragma once

#include <cstddef>
#include <numbers>
#include <vector>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <gp_Ax1.hxx>

#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"

namespace kivu::bench {

// A shaft of radius 10 with n rectangular grooves 1 deep, each 1 wide, 2 apart.
inline int GroovedShaft(int n) {
  std::vector<gp_Pnt> corners{gp_Pnt(0, 0, 0), gp_Pnt(10, 0, 0)};
  double z = 2.0;
  for (int i = 0; i < n; ++i, z += 3.0) {
    corners.push_back(gp_Pnt(10, 0, z));
    corners.push_back(gp_Pnt(9, 0, z));
    corners.push_back(gp_Pnt(9, 0, z + 1));
    corners.push_back(gp_Pnt(10, 0, z + 1));
  }
  corners.push_back(gp_Pnt(10, 0, z));
  corners.push_back(gp_Pnt(0, 0, z));
  BRepBuilderAPI_MakeWire wire;
  for (std::size_t i = 0; i < corners.size(); ++i)
    wire.Add(BRepBuilderAPI_MakeEdge(corners[i], corners[(i + 1) % corners.size()]).Edge());
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(wire.Wire(), Standard_True).Face();
  const TopoDS_Shape solid =
      BRepPrimAPI_MakeRevol(face, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 2.0 * std::numbers::pi).Shape();
  kivu::pk::store::Tag body = 0;
  const auto status = kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), solid,
                                                    kivu::pk::bridge::FromShapeOptions(), body);
  return status.ok() ? static_cast<int>(body) : 0;
}

}  // namespace kivu::bench
