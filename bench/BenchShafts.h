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
#include <BRepBuilderAPI_NurbsConvert.hxx>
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
