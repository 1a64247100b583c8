// The p-curves of edges on planes, made once on a built shape as OCCT derives them (a line's in closed
// form, others by OCCT and kept for later conversions), the finishing passes over a built shape, and
// the things OCCT curves and surfaces keep of themselves and the closed-form parameters of points on
// elementary surfaces.
#include "pk/bridge/ShapePasses.h"

#include <cmath>

#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_ListIteratorOfListOfCurveRepresentation.hxx>
#include <BRep_TEdge.hxx>
#include <BRep_Tool.hxx>
#include <ElSLib.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_BezierCurve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_OffsetCurve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetCurve.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <ShapeAnalysis.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS_Face.hxx>

namespace kivu::pk::bridge {

template <class T>
using Handle = opencascade::handle<T>;

namespace shape_passes {

namespace {

// Whether the edge (without a location) holds a p-curve on the surface (of a face without one).
bool HasPCurveOn(const TopoDS_Edge& e, const Handle(Geom_Surface)& surf) {
  const Handle(BRep_TEdge)& te = *reinterpret_cast<const Handle(BRep_TEdge)*>(&e.TShape());
  for (BRep_ListIteratorOfListOfCurveRepresentation it(te->Curves()); it.More(); it.Next())
    if (it.Value()->IsCurveOnSurface(surf, TopLoc_Location())) return true;
  return false;
}

// The p-curve of a line on a plane as OCCT's projection onto the plane makes it, computed here
// step by step in the same floating-point operations and order, so that it is the same line to the
// bit: the line is moved along the plane's normal onto the plane (its point pushed along the
// normal, its direction stripped of the normal part and made unit), then read in the plane's frame
// (the point's offsets along the frame's axes, the direction's components along them made unit).
// OCCT's way builds and drops a trimmed curve, two adaptors, a projector and a 3D line for each
// edge, at every conversion. Null where that projection takes another road: a line not lying along
// the plane (its projected direction not of unit length), an empty or unbounded range, which OCCT
// refuses or treats otherwise.
Handle(Geom2d_Curve) LineOnPlane(const Geom_Line& line, const Geom_Plane& plane, double first, double last) {
  if (!(first < last) || Precision::IsInfinite(first) || Precision::IsInfinite(last)) return {};
  const gp_Ax3& frame = plane.Position();
  const gp_XYZ& o = frame.Location().XYZ();
  const gp_XYZ& z = frame.Direction().XYZ();
  const gp_XYZ& xd = frame.XDirection().XYZ();
  const gp_XYZ& yd = frame.YDirection().XYZ();
  const gp_Ax1& axis = line.Position();
  const gp_XYZ& p = axis.Location().XYZ();
  const gp_XYZ& d = axis.Direction().XYZ();
  const auto dot = [](const gp_XYZ& a, const gp_XYZ& b) { return a.X() * b.X() + a.Y() * b.Y() + a.Z() * b.Z(); };
  const double zz = dot(z, z);
  // The direction without its normal part, the normal taken as unit once more for the divisor.
  const double zlen = std::sqrt(zz);
  const gp_XYZ zu(z.X() / zlen, z.Y() / zlen, z.Z() / zlen);
  const double k = dot(d, z) / dot(z, zu);
  const gp_XYZ dv(d.X() - k * z.X(), d.Y() - k * z.Y(), d.Z() - k * z.Z());
  const double dlen = std::sqrt(dot(dv, dv));
  if (!(std::fabs(dlen - 1.0) < Precision::Confusion())) return {};
  const gp_XYZ dn(dv.X() / dlen, dv.Y() / dlen, dv.Z() / dlen);
  // The point pushed along the normal onto the plane.
  const gp_XYZ po(o.X() - p.X(), o.Y() - p.Y(), o.Z() - p.Z());
  const double alpha = dot(po, z) / zz;
  const gp_XYZ q(p.X() + alpha * z.X(), p.Y() + alpha * z.Y(), p.Z() + alpha * z.Z());
  // In the plane's frame.
  const gp_XYZ oq(q.X() - o.X(), q.Y() - o.Y(), q.Z() - o.Z());
  const double du = dot(dn, xd), dw = dot(dn, yd);
  if (!(std::sqrt(du * du + dw * dw) > gp::Resolution())) return {};
  return new Geom2d_Line(gp_Ax2d(gp_Pnt2d(dot(oq, xd), dot(oq, yd)), gp_Dir2d(gp_Vec2d(du, dw))));
}

}  // namespace

// AddPlanePCurves over a walked shape: its faces and their edges are those TopExp_Explorer finds,
// in its order.
void AddPlanePCurvesWalked(const ShapeWalk& w) {
  BRep_Builder bb;
  for (const ShapeWalk::FaceUse& f : w.faces) {
    const TopoDS_Face& face = f.face;
    TopLoc_Location face_loc;
    const Handle(Geom_Surface)& surf = BRep_Tool::Surface(face, face_loc);
    // The projections onto a plane of edges without a location repeat at every conversion of the
    // body, for the same curve, plane and range: they are kept and given again as OCCT made them.
    const bool plane = !surf.IsNull() && face_loc.IsIdentity() && surf->IsKind(STANDARD_TYPE(Geom_Plane));
    for (size_t i = f.first; i < f.last; ++i) {
      const TopoDS_Edge& e = w.edges[i];
      TopLoc_Location curve_loc;
      double first = 0, last = 0;
      const Handle(Geom_Curve) curve = plane ? BRep_Tool::Curve(e, curve_loc, first, last) : Handle(Geom_Curve)();
      if (curve.IsNull() || !curve_loc.IsIdentity()) {
        BRepLib::BuildPCurveForEdgeOnPlane(e, face);
        continue;
      }
      if (HasPCurveOn(e, surf)) continue;  // OCCT adds nothing then either
      Handle(Geom2d_Curve) pc;
      if (FindPlanePCurve(curve, surf, first, last, pc)) {
        bb.UpdateEdge(e, pc, face, BRep_Tool::Tolerance(e));
        continue;
      }
      if (curve->DynamicType() == STANDARD_TYPE(Geom_Line)) {
        pc = LineOnPlane(static_cast<const Geom_Line&>(*curve), static_cast<const Geom_Plane&>(*surf), first, last);
        if (!pc.IsNull()) {
          bb.UpdateEdge(e, pc, face, BRep_Tool::Tolerance(e));
          KeepPlanePCurve(curve, surf, first, last, pc);
          continue;
        }
      }
      bool update = false;
      BRepLib::BuildPCurveForEdgeOnPlane(e, face, pc, update);
      if (!update) continue;
      bb.UpdateEdge(e, pc, face, BRep_Tool::Tolerance(e));
      KeepPlanePCurve(curve, surf, first, last, pc);
    }
  }
}

// One walk serves both passes: the same-parameter pass changes tolerances and p-curves, not which
// faces and edges the shape has.
void FinishShape(const TopoDS_Shape& shape, size_t edge_uses, size_t faces) {
  const ShapeWalk w(shape, edge_uses, faces);
  SameParameterWalked(shape, w);
  KeepPCurves(shape);
  // Edges of planar faces carry their p-curve on the plane as OCCT derives it, made once here and
  // after the same-parameter pass (whose tolerances stand on edges without one): otherwise OCCT
  // projects the edge onto the plane again at every question about it (classifiers, the splitter).
  AddPlanePCurvesWalked(w);
}

}  // namespace shape_passes

void AddPlanePCurves(const TopoDS_Shape& shape) { shape_passes::AddPlanePCurvesWalked(shape_passes::ShapeWalk(shape)); }

void ComputeKept(const Handle(Geom_Curve)& c) {
  double r = 0;
  if (const Handle(Geom_TrimmedCurve) t = Handle(Geom_TrimmedCurve)::DownCast(c)) ComputeKept(t->BasisCurve());
  else if (const Handle(Geom_OffsetCurve) o = Handle(Geom_OffsetCurve)::DownCast(c)) ComputeKept(o->BasisCurve());
  else if (const Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(c)) b->Resolution(1., r);
  else if (const Handle(Geom_BezierCurve) z = Handle(Geom_BezierCurve)::DownCast(c)) z->Resolution(1., r);
}
void ComputeKept(const Handle(Geom2d_Curve)& c) {
  double r = 0;
  if (const Handle(Geom2d_TrimmedCurve) t = Handle(Geom2d_TrimmedCurve)::DownCast(c)) ComputeKept(t->BasisCurve());
  else if (const Handle(Geom2d_OffsetCurve) o = Handle(Geom2d_OffsetCurve)::DownCast(c)) ComputeKept(o->BasisCurve());
  else if (const Handle(Geom2d_BSplineCurve) b = Handle(Geom2d_BSplineCurve)::DownCast(c)) b->Resolution(1., r);
  else if (const Handle(Geom2d_BezierCurve) z = Handle(Geom2d_BezierCurve)::DownCast(c)) z->Resolution(1., r);
}
void ComputeKept(const Handle(Geom_Surface)& s) {
  double u = 0, v = 0;
  if (const Handle(Geom_BSplineSurface) b = Handle(Geom_BSplineSurface)::DownCast(s)) b->Resolution(1., u, v);
  else if (const Handle(Geom_BezierSurface) z = Handle(Geom_BezierSurface)::DownCast(s)) z->Resolution(1., u, v);
}

ElementaryUV::ElementaryUV(const Handle(Geom_Surface)& s) {
  if (s.IsNull()) return;
  const Handle(Standard_Type)& type = s->DynamicType();
  if (type == STANDARD_TYPE(Geom_Plane)) {
    kind_ = Kind::Plane;
    position_ = static_cast<const Geom_Plane&>(*s).Position();
  } else if (type == STANDARD_TYPE(Geom_CylindricalSurface)) {
    const auto& c = static_cast<const Geom_CylindricalSurface&>(*s);
    kind_ = Kind::Cylinder;
    position_ = c.Position();
    a_ = c.Radius();
  } else if (type == STANDARD_TYPE(Geom_ConicalSurface)) {
    const auto& c = static_cast<const Geom_ConicalSurface&>(*s);
    kind_ = Kind::Cone;
    position_ = c.Position();
    a_ = c.RefRadius();
    b_ = c.SemiAngle();
  } else if (type == STANDARD_TYPE(Geom_SphericalSurface)) {
    const auto& c = static_cast<const Geom_SphericalSurface&>(*s);
    kind_ = Kind::Sphere;
    position_ = c.Position();
    a_ = c.Radius();
  } else if (type == STANDARD_TYPE(Geom_ToroidalSurface)) {
    const auto& c = static_cast<const Geom_ToroidalSurface&>(*s);
    kind_ = Kind::Torus;
    position_ = c.Position();
    a_ = c.MajorRadius();
    b_ = c.MinorRadius();
  } else {
    return;
  }
  if (kind_ == Kind::Plane || kind_ == Kind::Cylinder) to_local_.SetTransformation(position_);
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  s->Bounds(u0, u1, v0, v1);
  u_mid_ = 0.5 * (u0 + u1);
  v_mid_ = 0.5 * (v0 + v1);
}

gp_Pnt2d ElementaryUV::operator()(const gp_Pnt& p) const {
  double u = 0, v = 0;
  switch (kind_) {
    case Kind::Plane: {
      // ElSLib::PlaneParameters and CylinderParameters, with the frame's transformation made once.
      const gp_Pnt q = p.Transformed(to_local_);
      return gp_Pnt2d(q.X(), q.Y());
    }
    case Kind::Cylinder: {
      const gp_Pnt q = p.Transformed(to_local_);
      u = std::atan2(q.Y(), q.X());
      if (u < -1.e-16)
        u += M_PI + M_PI;
      else if (u < 0)
        u = 0;
      v = q.Z();
      break;
    }
    case Kind::Cone:
      ElSLib::ConeParameters(position_, a_, b_, p, u, v);
      break;
    case Kind::Sphere:
      ElSLib::SphereParameters(position_, a_, p, u, v);
      break;
    case Kind::Torus:
      ElSLib::TorusParameters(position_, a_, b_, p, u, v);
      v += ShapeAnalysis::AdjustByPeriod(v, v_mid_, 2 * M_PI);
      break;
    case Kind::None:
      return gp_Pnt2d(0, 0);
  }
  u += ShapeAnalysis::AdjustByPeriod(u, u_mid_, 2 * M_PI);
  return gp_Pnt2d(u, v);
}

}  // namespace kivu::pk::bridge
