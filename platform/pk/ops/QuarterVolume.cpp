#include "pk/ops/QuarterVolume.h"

#include <algorithm>
#include <cmath>

#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Plane.hxx>
#include <Geom_Surface.hxx>
#include <Precision.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Ax3.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Pln.hxx>
#include <gp_Sphere.hxx>
#include <gp_Torus.hxx>

namespace kivu::pk::ops {

namespace {

// The share of a forward face on a plane: a third of the plane's distance from the point times the
// face's area, by the plane's own normal.
bool PlaneShare(const TopoDS_Face& forward, const gp_XYZ& point, double& share) {
  double area = 0.0;
  if (!PlaneFaceArea(forward, area)) return false;
  TopLoc_Location loc;
  gp_Pln pln = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(forward, loc))->Pln();
  if (!loc.IsIdentity()) pln.Transform(loc.Transformation());
  const gp_XYZ normal = pln.Position().XDirection().XYZ().Crossed(pln.Position().YDirection().XYZ());
  share = (pln.Location().XYZ() - point).Dot(normal) * area / 3.0;
  return true;
}

// The share of a forward face on the cone of reference radius r0 and sin and cos of its half-angle
// (a cylinder: s = 0, k = 1) in the frame, when its edges run along its rulings and circles.
// With e(u) = cos u X + sin u Y, P = O + (r0 + s v) e(u) + k v Z and dP/du x dP/dv =
// d (r0 + s v) (k e(u) - s Z), d = 1 for a right-handed frame and -1 otherwise, so that
// (P - c) . (dP/du x dP/dv) = d (r0 + s v) (k (a cos u + b sin u) + k r0 - s h), with a, b, h the
// coordinates of O - c in the frame: a product of a function of u and one of v. By Green's theorem
// its integral over the domain is the sum over the boundary, run as the forward face runs it, of
// W(u) dH(v), W and H their integrals; along a circle (v constant) nothing, along a ruling (u constant)
// W(u) times the change of H.
bool RevolvedShare(const TopoDS_Face& forward, const gp_Ax3& frame, double r0, double s, double k, const gp_XYZ& point,
                   double& share) {
  const gp_XYZ o = frame.Location().XYZ() - point;
  const double a = o.Dot(frame.XDirection().XYZ()), b = o.Dot(frame.YDirection().XYZ());
  const double h = o.Dot(frame.Direction().XYZ());
  const double c = k * r0 - s * h;
  const auto w = [&](double u) { return k * (a * std::sin(u) - b * std::cos(u)) + c * u; };
  const auto big_h = [&](double v) { return r0 * v + 0.5 * s * v * v; };
  double sum = 0.0;
  for (TopExp_Explorer ex(forward, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
    const TopAbs_Orientation orient = edge.Orientation();
    if (orient != TopAbs_FORWARD && orient != TopAbs_REVERSED) return false;
    double first = 0.0, last = 0.0;
    const Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(edge, forward, first, last);
    if (pc.IsNull()) return false;
    const Geom2dAdaptor_Curve curve(pc, first, last);
    if (curve.GetType() != GeomAbs_Line) return false;
    const gp_Dir2d dir = curve.Line().Direction();
    gp_Pnt2d p0 = pc->Value(first), p1 = pc->Value(last);
    if (orient == TopAbs_REVERSED) std::swap(p0, p1);
    if (std::abs(dir.X()) <= 1e-14) {
      sum += w(0.5 * (p0.X() + p1.X())) * (big_h(p1.Y()) - big_h(p0.Y()));
    } else if (std::abs(dir.Y()) > 1e-14) {
      return false;
    }
  }
  share = (frame.Direct() ? 1.0 : -1.0) * sum / 3.0;
  return std::isfinite(share);
}


}  // namespace

bool ClosedFormVolumeShare(const TopoDS_Face& face, const gp_XYZ& point, double& share) {
  const TopAbs_Orientation orient = face.Orientation();
  if (orient != TopAbs_FORWARD && orient != TopAbs_REVERSED) return false;
  const TopoDS_Face forward = TopoDS::Face(face.Oriented(TopAbs_FORWARD));
  TopLoc_Location loc;
  const Handle(Geom_Surface)& surface = BRep_Tool::Surface(forward, loc);
  if (surface.IsNull()) return false;
  bool done = false;
  if (surface->DynamicType() == STANDARD_TYPE(Geom_Plane)) {
    done = PlaneShare(forward, point, share);
  } else {
    const BRepAdaptor_Surface adaptor(forward, Standard_False);
    if (adaptor.GetType() == GeomAbs_Cylinder) {
      const gp_Cylinder cyl = adaptor.Cylinder();
      done = RevolvedShare(forward, cyl.Position(), cyl.Radius(), 0.0, 1.0, point, share);
    } else if (adaptor.GetType() == GeomAbs_Cone) {
      const gp_Cone cone = adaptor.Cone();
      done = RevolvedShare(forward, cone.Position(), cone.RefRadius(), std::sin(cone.SemiAngle()),
                           std::cos(cone.SemiAngle()), point, share);
    }
  }
  if (done && orient == TopAbs_REVERSED) share = -share;
  return done;
}

bool TurnedVolumeFromShares(const TopoDS_Shape& shape, VolumeShares& out) {
  out = VolumeShares();
  if (shape.IsNull()) return false;
  gp_XYZ centre(0, 0, 0);
  int n = 0;
  for (TopExp_Explorer ex(shape, TopAbs_VERTEX); ex.More(); ex.Next(), ++n)
    centre += BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())).XYZ();
  if (n == 0) return false;
  centre /= n;
  double total = 0.0;
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) {
    const TopoDS_Face& face = TopoDS::Face(ex.Current());
    // As OCCT's integration: faces neither forward nor reversed bound nothing.
    if (face.Orientation() != TopAbs_FORWARD && face.Orientation() != TopAbs_REVERSED) continue;
    TopLoc_Location loc;
    if (BRep_Tool::Surface(face, loc).IsNull()) return false;
    double share = 0.0;
    if (ClosedFormVolumeShare(face, centre, share)) {
      out.closed += std::abs(share);
    } else {
      FaceSharesAbout(face, &centre, 1, &share);
      out.spread += std::abs(share);
    }
    total += share;
  }
  if (!std::isfinite(total) || !std::isfinite(out.spread) || !std::isfinite(out.closed)) return false;
  out.volume = std::abs(total);
  out.signed_volume = total;
  return true;
}

bool TurnedAbout(const TopoDS_Shape& shape, const gp_Lin& line) {
  const double angle = 1e-9, far = Precision::Confusion();
  const gp_Dir& d = line.Direction();
  const auto coaxial = [&](const gp_Ax1& axis) {
    return axis.Direction().IsParallel(d, angle) && line.Distance(axis.Location()) <= far;
  };
  bool any = false;
  for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More(); fx.Next()) {
    const BRepAdaptor_Surface surf(TopoDS::Face(fx.Current()), Standard_False);
    bool turned = false;
    switch (surf.GetType()) {
      case GeomAbs_Plane: turned = surf.Plane().Axis().Direction().IsParallel(d, angle); break;
      case GeomAbs_Cylinder: turned = coaxial(surf.Cylinder().Axis()); break;
      case GeomAbs_Cone: turned = coaxial(surf.Cone().Axis()); break;
      case GeomAbs_Sphere: turned = line.Distance(surf.Sphere().Location()) <= far; break;
      case GeomAbs_Torus: turned = coaxial(surf.Torus().Axis()); break;
      default: break;
    }
    if (!turned) return false;
    any = true;
  }
  return any;
}

}  // namespace kivu::pk::ops
