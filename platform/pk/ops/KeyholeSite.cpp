// Keyhole bores whose mouth nothing round them closes (KeyholeSite.h).
#include "pk/ops/KeyholeSite.h"

#include <cmath>
#include <optional>
#include <vector>

KIVU_OCCT_HEADERS_BEGIN
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <ElSLib.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Lin.hxx>
#include <gp_Pln.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops::deleting {

namespace {

// Whether the solid's material lies outside the cylinder the face is on, judged at the point of the
// surface nearest `at`: the face's outward normal there points towards the axis. Empty when the
// normal cannot be found.
std::optional<bool> MaterialOutside(const TopoDS_Face& face, const gp_Cylinder& cyl, const gp_Pnt& at) {
  double u = 0, v = 0;
  ElSLib::Parameters(cyl, at, u, v);
  gp_Pnt p;
  gp_Vec du, dv;
  ElSLib::D1(u, v, cyl, p, du, dv);
  gp_Vec n = du.Crossed(dv);
  if (n.Magnitude() <= gp::Resolution()) return std::nullopt;
  if (face.Orientation() == TopAbs_REVERSED) n.Reverse();
  const gp_Vec along(cyl.Axis().Direction());
  const gp_Vec from(cyl.Location(), p);
  const gp_Vec out = from - along * from.Dot(along);
  if (out.Magnitude() <= gp::Resolution()) return std::nullopt;
  return n.Dot(out) < 0;
}

}  // namespace

bool MouthRoundsNeverClose(const FacesOfEdge& faces_of_edge, const TopTools_ListOfShape& remove, double tol) {
  if (remove.IsEmpty()) return false;
  const double near = 100 * tol;
  TopTools_MapOfShape removed;
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next()) {
    if (it.Value().ShapeType() != TopAbs_FACE) return false;
    removed.Add(it.Value());
  }
  // The bore: the cylinder of the site's walls.
  std::optional<gp_Cylinder> bore;
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next()) {
    const BRepAdaptor_Surface ad(TopoDS::Face(it.Value()), Standard_False);
    if (ad.GetType() != GeomAbs_Cylinder) continue;
    const gp_Cylinder c = ad.Cylinder();
    if (!bore) {
      bore = c;
    } else if (!c.Axis().Direction().IsParallel(bore->Axis().Direction(), Precision::Angular()) ||
               gp_Lin(bore->Axis()).Distance(c.Location()) > near || std::abs(c.Radius() - bore->Radius()) > near) {
      return false;
    }
  }
  if (!bore) return false;
  const gp_Lin axis(bore->Axis());
  const gp_Dir& dir = bore->Axis().Direction();
  const double radius = bore->Radius();
  // The rest of the site: cones about the bore's axis.
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next()) {
    const BRepAdaptor_Surface ad(TopoDS::Face(it.Value()), Standard_False);
    if (ad.GetType() == GeomAbs_Cylinder) continue;
    if (ad.GetType() != GeomAbs_Cone) return false;
    const gp_Cone cone = ad.Cone();
    if (!cone.Axis().Direction().IsParallel(dir, Precision::Angular()) || axis.Distance(cone.Location()) > near)
      return false;
  }
  // The rounds at the mouth: every face that stays across a line of the wall along the axis.
  std::vector<gp_Cylinder> rounds;
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next()) {
    const TopoDS_Face& wall = TopoDS::Face(it.Value());
    const BRepAdaptor_Surface wad(wall, Standard_False);
    if (wad.GetType() != GeomAbs_Cylinder) continue;
    for (TopExp_Explorer ex(wall, TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
      if (BRep_Tool::Degenerated(edge)) continue;
      const BRepAdaptor_Curve curve(edge);
      if (curve.GetType() != GeomAbs_Line || !curve.Line().Direction().IsParallel(dir, Precision::Angular())) continue;
      const TopTools_ListOfShape* across = faces_of_edge(edge);
      if (!across) return false;
      const gp_Pnt at = curve.Value((curve.FirstParameter() + curve.LastParameter()) / 2);
      for (TopTools_ListOfShape::Iterator f(*across); f.More(); f.Next()) {
        if (removed.Contains(f.Value())) continue;
        const TopoDS_Face& round = TopoDS::Face(f.Value());
        const BRepAdaptor_Surface rad(round, Standard_False);
        if (rad.GetType() != GeomAbs_Cylinder) return false;
        const gp_Cylinder cyl = rad.Cylinder();
        if (!cyl.Axis().Direction().IsParallel(dir, Precision::Angular())) return false;
        // Touching the bore's cylinder from outside, along the edge's line.
        const double apart = axis.Distance(cyl.Location());
        if (std::abs(apart - (radius + cyl.Radius())) > near) return false;
        if (std::abs(axis.Distance(at) - radius) > near || std::abs(gp_Lin(cyl.Axis()).Distance(at) - cyl.Radius()) > near)
          return false;
        // The bore's wall with its material outside it, the round with its material inside it.
        const std::optional<bool> wall_out = MaterialOutside(wall, *bore, at), round_out = MaterialOutside(round, cyl, at);
        if (!wall_out || !round_out || !*wall_out || *round_out) return false;
        rounds.push_back(cyl);
      }
    }
  }
  if (rounds.empty()) return false;
  auto on_a_round = [&](const gp_Ax1& a, double r) {
    for (const gp_Cylinder& c : rounds)
      if (gp_Lin(c.Axis()).Distance(a.Location()) <= near && (r < 0 || std::abs(c.Radius() - r) <= near)) return true;
    return false;
  };
  // Every face round the site: a plane square to the axis, a round, or a cone about a round's axis.
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next())
    for (TopExp_Explorer ex(it.Value(), TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopTools_ListOfShape* around = faces_of_edge(ex.Current());
      if (!around) return false;
      for (TopTools_ListOfShape::Iterator f(*around); f.More(); f.Next()) {
        if (removed.Contains(f.Value())) continue;
        const BRepAdaptor_Surface ad(TopoDS::Face(f.Value()), Standard_False);
        switch (ad.GetType()) {
          case GeomAbs_Plane:
            if (!ad.Plane().Axis().Direction().IsParallel(dir, Precision::Angular())) return false;
            break;
          case GeomAbs_Cylinder: {
            const gp_Cylinder c = ad.Cylinder();
            if (!c.Axis().Direction().IsParallel(dir, Precision::Angular()) || !on_a_round(c.Axis(), c.Radius()))
              return false;
            break;
          }
          case GeomAbs_Cone: {
            const gp_Cone c = ad.Cone();
            if (!c.Axis().Direction().IsParallel(dir, Precision::Angular()) || !on_a_round(c.Axis(), -1)) return false;
            break;
          }
          default:
            return false;
        }
      }
    }
  return true;
}

}  // namespace kivu::pk::ops::deleting
