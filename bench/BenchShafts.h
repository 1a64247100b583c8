// What the turning benchmarks share: turned test bodies built with OCCT and stored as kernel bodies,
// and the turning axis of a body.
#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <numbers>
#include <vector>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <gp_Ax3.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <gp_Ax1.hxx>

#include "modelutil/TopologyAccessors.h"
#include "pk/bridge/Bridge.h"
#include "pk/store/Store.h"
#include "turning/geometry/TurnAxisGeometry.h"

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

// A tube of outer radius 10 and bore radius 5, 2n high, whose bore is n faces of one cylinder, each
// 2 high (the split faces of a thread's flanks are of the same kind); with nurbs every face on a
// B-surface.
inline int SplitBoreTube(int n, bool nurbs) {
  const double h = 2.0 * n;
  std::vector<gp_Pnt> corners{gp_Pnt(5, 0, 0), gp_Pnt(10, 0, 0), gp_Pnt(10, 0, h)};
  for (int i = n; i > 0; --i) corners.push_back(gp_Pnt(5, 0, 2.0 * i));
  BRepBuilderAPI_MakeWire wire;
  for (std::size_t i = 0; i < corners.size(); ++i)
    wire.Add(BRepBuilderAPI_MakeEdge(corners[i], corners[(i + 1) % corners.size()]).Edge());
  const TopoDS_Face face = BRepBuilderAPI_MakeFace(wire.Wire(), Standard_True).Face();
  TopoDS_Shape solid =
      BRepPrimAPI_MakeRevol(face, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 2.0 * std::numbers::pi).Shape();
  if (nurbs) solid = BRepBuilderAPI_NurbsConvert(solid).Shape();
  kivu::pk::store::Tag body = 0;
  const auto status = kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), solid,
                                                    kivu::pk::bridge::FromShapeOptions(), body);
  return status.ok() ? static_cast<int>(body) : 0;
}

// A shaft of radius r carrying a thread of the given turns and pitch: a triangular ridge of depth
// 0.6 pitch swept along a helix about the Z axis and united with the shaft, so that its flanks are
// long helical B-surfaces bounded by helical B-curves. 0 when OCCT fails.
inline int ThreadedShaft(int turns, double pitch, double r) {
  const double depth = 0.6 * pitch, half = 0.4 * pitch, inset = 0.1 * pitch;
  const double z0 = 2.0 * pitch, length = (turns + 4) * pitch;
  const double rh = r - inset;
  Handle(Geom_CylindricalSurface) cylinder = new Geom_CylindricalSurface(gp_Ax3(gp::XOY()), rh);
  Handle(Geom2d_Line) line = new Geom2d_Line(gp_Pnt2d(0.0, z0), gp_Dir2d(2.0 * std::numbers::pi, pitch));
  const double turn = std::sqrt(4.0 * std::numbers::pi * std::numbers::pi + pitch * pitch);
  TopoDS_Edge helix = BRepBuilderAPI_MakeEdge(line, cylinder, 0.0, turns * turn).Edge();
  BRepLib::BuildCurves3d(helix);
  const TopoDS_Wire spine = BRepBuilderAPI_MakeWire(helix).Wire();
  const gp_Pnt a(rh, 0, z0 - half), b(r + depth, 0, z0), c(rh, 0, z0 + half);
  const TopoDS_Wire profile = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(a, b).Edge(),
                                                      BRepBuilderAPI_MakeEdge(b, c).Edge(),
                                                      BRepBuilderAPI_MakeEdge(c, a).Edge())
                                  .Wire();
  BRepOffsetAPI_MakePipeShell sweep(spine);
  sweep.SetMode(gp_Dir(0, 0, 1));
  sweep.Add(profile);
  sweep.Build();
  if (!sweep.IsDone() || !sweep.MakeSolid()) return 0;
  const TopoDS_Shape core = BRepPrimAPI_MakeCylinder(r, length).Shape();
  BRepAlgoAPI_Fuse fuse(core, sweep.Shape());
  if (!fuse.IsDone()) return 0;
  kivu::pk::store::Tag body = 0;
  const auto status = kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), fuse.Shape(),
                                                    kivu::pk::bridge::FromShapeOptions(), body);
  return status.ok() ? static_cast<int>(body) : 0;
}

// A mill-turn nozzle: a block 20 wide and 11 high whose length grows with n, a turned nozzle of
// radius 4 with a conical tip below it about the Z axis, a bore of radius 1 along the axis through
// both, and n cross holes of radius 1 through the block along X, in two rows beside the bore, as
// the heater and sensor holes of a heater block; with nurbs every face on a B-surface. 0 when OCCT
// fails.
inline int CrossHoledBlock(int n, bool nurbs) {
  const int perSide = (n + 3) / 4;
  const double half = 4.0 + 3.0 * perSide + 1.0;
  TopoDS_Shape solid = BRepPrimAPI_MakeBox(gp_Pnt(-10, -half, 0), gp_Pnt(10, half, 11)).Shape();
  const gp_Ax2 down(gp_Pnt(0, 0, 0), gp_Dir(0, 0, -1));
  solid = BRepAlgoAPI_Fuse(solid, BRepPrimAPI_MakeCylinder(down, 4.0, 8.0).Shape()).Shape();
  const gp_Ax2 tip(gp_Pnt(0, 0, -8), gp_Dir(0, 0, -1));
  solid = BRepAlgoAPI_Fuse(solid, BRepPrimAPI_MakeCone(tip, 4.0, 1.5, 2.0).Shape()).Shape();
  const gp_Ax2 bore(gp_Pnt(0, 0, -11), gp_Dir(0, 0, 1));
  solid = BRepAlgoAPI_Cut(solid, BRepPrimAPI_MakeCylinder(bore, 1.0, 23.0).Shape()).Shape();
  for (int i = 0; i < n; ++i) {
    const double y = (i % 2 ? -1.0 : 1.0) * (4.0 + 3.0 * (i / 4));
    const double z = (i / 2) % 2 ? 7.5 : 3.5;
    const gp_Ax2 hole(gp_Pnt(-11, y, z), gp_Dir(1, 0, 0));
    solid = BRepAlgoAPI_Cut(solid, BRepPrimAPI_MakeCylinder(hole, 1.0, 22.0).Shape()).Shape();
  }
  if (solid.IsNull()) return 0;
  if (nurbs) solid = BRepBuilderAPI_NurbsConvert(solid).Shape();
  kivu::pk::store::Tag body = 0;
  const auto status = kivu::pk::bridge::ShapeToBody(kivu::pk::store::TheSession(), solid,
                                                    kivu::pk::bridge::FromShapeOptions(), body);
  return status.ok() ? static_cast<int>(body) : 0;
}

// The axis that the largest area of the body's faces of revolution share.
inline bool MainAxis(int body, QVPosition& point, QVUnitVector& axis) {
  QVTagList faces;
  QVBody(body).GetAllFaces(faces);
  double best = 0.0;
  std::vector<std::pair<std::pair<QVPosition, QVUnitVector>, double>> axes;
  for (int i = 0; i < faces.GetCount(); ++i) {
    int kind = 7, approximated = 0;
    QVPosition p;
    QVUnitVector a;
    double f = 0.0, s = 0.0;
    GetFaceSurfaceData(QVFace(faces[i]), kind, approximated, p, a, f, s);
    if (kind != 1 && kind != 3) continue;
    const double area = QVFace(faces[i]).GetArea();
    auto same = std::find_if(axes.begin(), axes.end(), [&](const auto& x) {
      return AreAxesCollinear(x.first.second, x.first.first, a, p);
    });
    if (same == axes.end()) axes.push_back({{p, a}, area});
    else same->second += area;
  }
  for (const auto& x : axes)
    if (x.second > best) {
      best = x.second;
      point = x.first.first;
      axis = x.first.second;
    }
  return best > 0.0;
}

}  // namespace kivu::bench
