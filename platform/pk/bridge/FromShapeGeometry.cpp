// The comparisons the conversion of an OCCT shape makes of its geometry: the same curve along merged
// edges, the surface round a degenerate edge, parameters on edge curves, and whether a record's OCCT
// object has the parameters of the shape's, by which the shape's p-curves are kept for the body's next
// conversion.
#include "pk/bridge/FromShapeSteps.h"

#include <algorithm>
#include <cmath>

#include <BRep_Tool.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_ElementarySurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax3.hxx>
#include <gp_Lin.hxx>

template <class T>
using Handle = opencascade::handle<T>;

namespace kivu::pk::bridge::from_shape {

Handle(Geom_Surface) GlobalSurface(const Handle(Geom_Surface) & s, const TopLoc_Location& loc) {
  if (loc.IsIdentity()) return s;
  return Handle(Geom_Surface)::DownCast(s->Transformed(loc.Transformation()));
}

// Whether the surface is smooth round the point where a degenerate edge collapses: a pole of a sphere
// is, the apex of a cone is not.
bool SmoothAtDegenerate(const TopoDS_Edge& e, const TopoDS_Face& f, const Handle(Geom_Surface) & s) {
  double a = 0, b = 0;
  Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(e, f, a, b);
  if (pc.IsNull() || s.IsNull()) return true;
  double u1, u2, v1, v2;
  s->Bounds(u1, u2, v1, v2);
  const gp_Pnt2d p0 = pc->Value(a), p1 = pc->Value(b);
  const bool along_u = std::fabs(p1.X() - p0.X()) >= std::fabs(p1.Y() - p0.Y());
  const double span =
      along_u ? (Precision::IsInfinite(v2 - v1) ? 1.0 : v2 - v1) : (Precision::IsInfinite(u2 - u1) ? 1.0 : u2 - u1);
  const double delta = 1e-4 * span;
  for (int side : {1, -1}) {
    std::vector<gp_Dir> normals;
    for (int k = 0; k <= 4; ++k) {
      const gp_Pnt2d q = pc->Value(a + (b - a) * k / 4.0);
      const double u = along_u ? q.X() : q.X() + side * delta;
      const double v = along_u ? q.Y() + side * delta : q.Y();
      if (u < u1 - 1e-12 || u > u2 + 1e-12 || v < v1 - 1e-12 || v > v2 + 1e-12) break;
      GeomLProp_SLProps props(s, u, v, 1, 1e-9);
      if (!props.IsNormalDefined()) break;
      normals.push_back(props.Normal());
    }
    if (normals.size() < 5) continue;
    double worst = 0.0;
    for (const gp_Dir& n : normals) worst = std::max(worst, n.Angle(normals.front()));
    if (worst > 1e-2) return false;
  }
  return true;  // no side to look at: nothing to keep
}

// Whether two edge curves are the same smooth curve: one handle, or lines, circles or ellipses that
// coincide.
bool SameCurve(const IrEdge& a, const IrEdge& b, double tol) {
  if (a.curve.IsNull() || b.curve.IsNull()) return false;
  if (a.raw == b.raw && a.loc.IsEqual(b.loc)) return true;
  if (auto la = Handle(Geom_Line)::DownCast(a.curve)) {
    auto lb = Handle(Geom_Line)::DownCast(b.curve);
    if (lb.IsNull()) return false;
    return la->Lin().Direction().IsParallel(lb->Lin().Direction(), 1e-9) &&
           la->Lin().Distance(lb->Lin().Location()) < tol;
  }
  if (auto ca = Handle(Geom_Circle)::DownCast(a.curve)) {
    auto cb = Handle(Geom_Circle)::DownCast(b.curve);
    if (cb.IsNull()) return false;
    return ca->Location().Distance(cb->Location()) < tol && std::fabs(ca->Radius() - cb->Radius()) < tol &&
           ca->Axis().Direction().IsParallel(cb->Axis().Direction(), 1e-9);
  }
  if (auto ea = Handle(Geom_Ellipse)::DownCast(a.curve)) {
    auto eb = Handle(Geom_Ellipse)::DownCast(b.curve);
    if (eb.IsNull()) return false;
    return ea->Location().Distance(eb->Location()) < tol && std::fabs(ea->MajorRadius() - eb->MajorRadius()) < tol &&
           std::fabs(ea->MinorRadius() - eb->MinorRadius()) < tol &&
           ea->Axis().Direction().IsParallel(eb->Axis().Direction(), 1e-9) &&
           ea->XAxis().Direction().IsParallel(eb->XAxis().Direction(), 1e-9);
  }
  return false;
}

// Whether two frames are one up to rounding: origins within `lin`, axes within `ang`. Both Y axes are
// compared, so a left-handed frame never matches a right-handed one.
bool SameFrame(const gp_Ax3& a, const gp_Ax3& b, double lin, double ang) {
  return a.Location().Distance(b.Location()) <= lin &&
         (a.Direction().XYZ() - b.Direction().XYZ()).Modulus() <= ang &&
         (a.XDirection().XYZ() - b.XDirection().XYZ()).Modulus() <= ang &&
         (a.YDirection().XYZ() - b.YDirection().XYZ()).Modulus() <= ang;
}

// Rounding allowed between an OCCT object and the one a record made from it builds again: far under
// any edge tolerance, so that a p-curve on the one holds on the other.
constexpr double kSameParameters = 1e-12;

bool Near(double a, double b) { return std::fabs(a - b) <= kSameParameters * (1.0 + std::fabs(a)); }
bool SameFrame(const gp_Ax3& a, const gp_Ax3& b) {
  return SameFrame(a, b, kSameParameters * (1.0 + a.Location().XYZ().Modulus()), kSameParameters);
}

// Whether two knot sequences with their multiplicities are the same but for rounding.
bool SameKnots(const TColStd_Array1OfReal& ka, const TColStd_Array1OfInteger& ma, const TColStd_Array1OfReal& kb,
               const TColStd_Array1OfInteger& mb) {
  if (ka.Length() != kb.Length()) return false;
  for (int i = ka.Lower(), j = kb.Lower(); i <= ka.Upper(); ++i, ++j)
    if (ma(i) != mb(j) || !Near(ka(i), kb(j))) return false;
  return true;
}

// Whether two poles (with their weights) are the same but for rounding, relative to `size`.
bool SamePole(const gp_Pnt& p, double wp, const gp_Pnt& q, double wq, double size) {
  return p.Distance(q) <= kSameParameters * (1.0 + size) && Near(wp, wq);
}

// Whether two B-spline curves are one parameterised curve but for rounding: the same degree, form,
// knots, poles and weights. A periodic curve of a shape comes back from its record (held clamped over
// its period) as a new periodic object that is such a copy of it.
bool SameBSpline(const Handle(Geom_BSplineCurve) & a, const Handle(Geom_BSplineCurve) & b) {
  if (a->Degree() != b->Degree() || a->IsPeriodic() != b->IsPeriodic() || a->IsRational() != b->IsRational() ||
      a->NbPoles() != b->NbPoles() || a->NbKnots() != b->NbKnots())
    return false;
  if (!SameKnots(a->Knots(), a->Multiplicities(), b->Knots(), b->Multiplicities())) return false;
  double size = 0.0;
  for (int i = 1; i <= a->NbPoles(); ++i) size = std::max(size, a->Pole(i).XYZ().Modulus());
  for (int i = 1; i <= a->NbPoles(); ++i)
    if (!SamePole(a->Pole(i), a->Weight(i), b->Pole(i), b->Weight(i), size)) return false;
  return true;
}

// The same for B-spline surfaces.
bool SameBSpline(const Handle(Geom_BSplineSurface) & a, const Handle(Geom_BSplineSurface) & b) {
  if (a->UDegree() != b->UDegree() || a->VDegree() != b->VDegree() || a->IsUPeriodic() != b->IsUPeriodic() ||
      a->IsVPeriodic() != b->IsVPeriodic() || a->IsURational() != b->IsURational() ||
      a->IsVRational() != b->IsVRational() || a->NbUPoles() != b->NbUPoles() || a->NbVPoles() != b->NbVPoles() ||
      a->NbUKnots() != b->NbUKnots() || a->NbVKnots() != b->NbVKnots())
    return false;
  if (!SameKnots(a->UKnots(), a->UMultiplicities(), b->UKnots(), b->UMultiplicities()) ||
      !SameKnots(a->VKnots(), a->VMultiplicities(), b->VKnots(), b->VMultiplicities()))
    return false;
  double size = 0.0;
  for (int i = 1; i <= a->NbUPoles(); ++i)
    for (int j = 1; j <= a->NbVPoles(); ++j) size = std::max(size, a->Pole(i, j).XYZ().Modulus());
  for (int i = 1; i <= a->NbUPoles(); ++i)
    for (int j = 1; j <= a->NbVPoles(); ++j)
      if (!SamePole(a->Pole(i, j), a->Weight(i, j), b->Pole(i, j), b->Weight(i, j), size)) return false;
  return true;
}

// Whether two OCCT curves are one parameterised curve but for rounding: one object, lines, circles
// or ellipses of the same frame and radii, or B-splines of the same knots and poles (a point at a
// parameter on one is the point there on the other).
bool SameParameterisation(const Handle(Geom_Curve) & a, const Handle(Geom_Curve) & b) {
  if (a.IsNull() || b.IsNull()) return false;
  if (a == b) return true;
  if (a->DynamicType() != b->DynamicType()) return false;
  if (auto ba = Handle(Geom_BSplineCurve)::DownCast(a)) return SameBSpline(ba, Handle(Geom_BSplineCurve)::DownCast(b));
  if (auto la = Handle(Geom_Line)::DownCast(a)) {
    const gp_Ax1 p = la->Position(), q = Handle(Geom_Line)::DownCast(b)->Position();
    return p.Location().Distance(q.Location()) <= kSameParameters * (1.0 + p.Location().XYZ().Modulus()) &&
           (p.Direction().XYZ() - q.Direction().XYZ()).Modulus() <= kSameParameters;
  }
  if (auto ca = Handle(Geom_Circle)::DownCast(a)) {
    auto cb = Handle(Geom_Circle)::DownCast(b);
    return Near(ca->Radius(), cb->Radius()) && SameFrame(gp_Ax3(ca->Position()), gp_Ax3(cb->Position()));
  }
  if (auto ea = Handle(Geom_Ellipse)::DownCast(a)) {
    auto eb = Handle(Geom_Ellipse)::DownCast(b);
    return Near(ea->MajorRadius(), eb->MajorRadius()) && Near(ea->MinorRadius(), eb->MinorRadius()) &&
           SameFrame(gp_Ax3(ea->Position()), gp_Ax3(eb->Position()));
  }
  return false;
}

// As above for surfaces: one object, cylinders, cones, spheres or tori of the same frame and sizes, or
// B-splines of the same knots and poles.
bool SameParameterisation(const Handle(Geom_Surface) & a, const Handle(Geom_Surface) & b) {
  if (a.IsNull() || b.IsNull()) return false;
  if (a == b) return true;
  if (a->DynamicType() != b->DynamicType()) return false;
  if (auto ba = Handle(Geom_BSplineSurface)::DownCast(a))
    return SameBSpline(ba, Handle(Geom_BSplineSurface)::DownCast(b));
  if (auto ca = Handle(Geom_CylindricalSurface)::DownCast(a)) {
    auto cb = Handle(Geom_CylindricalSurface)::DownCast(b);
    return Near(ca->Radius(), cb->Radius()) && SameFrame(ca->Position(), cb->Position());
  }
  if (auto ka = Handle(Geom_ConicalSurface)::DownCast(a)) {
    auto kb = Handle(Geom_ConicalSurface)::DownCast(b);
    return Near(ka->RefRadius(), kb->RefRadius()) && Near(ka->SemiAngle(), kb->SemiAngle()) &&
           SameFrame(ka->Position(), kb->Position());
  }
  if (auto sa = Handle(Geom_SphericalSurface)::DownCast(a)) {
    auto sb = Handle(Geom_SphericalSurface)::DownCast(b);
    return Near(sa->Radius(), sb->Radius()) && SameFrame(sa->Position(), sb->Position());
  }
  if (auto ta = Handle(Geom_ToroidalSurface)::DownCast(a)) {
    auto tb = Handle(Geom_ToroidalSurface)::DownCast(b);
    return Near(ta->MajorRadius(), tb->MajorRadius()) && Near(ta->MinorRadius(), tb->MinorRadius()) &&
           SameFrame(ta->Position(), tb->Position());
  }
  return false;
}

// Lines, circles and ellipses: curves whose records give them back as new OCCT objects, and whose
// p-curves on an elementary surface (cylinder, cone, sphere, torus) OCCT mostly finds in closed form.
// Those p-curves cost the conversion little and come out as it always made them, so the shape's own
// (equal but for rounding) are not kept for them.
bool ClosedFormOnElementary(const Handle(Geom_Curve) & c) {
  return c->IsKind(STANDARD_TYPE(Geom_Line)) || c->IsKind(STANDARD_TYPE(Geom_Circle)) ||
         c->IsKind(STANDARD_TYPE(Geom_Ellipse));
}

// A periodic B-spline: its record is held clamped over its period and does not take the shape's object,
// but the record's own object, cheap to build, is a copy of it: periodic again, or its clamped form.
bool PeriodicBSpline(const Handle(Geom_Curve) & c) {
  const Handle(Geom_BSplineCurve) b = Handle(Geom_BSplineCurve)::DownCast(c);
  return !b.IsNull() && b->IsPeriodic();
}
bool PeriodicBSpline(const Handle(Geom_Surface) & s) {
  const Handle(Geom_BSplineSurface) b = Handle(Geom_BSplineSurface)::DownCast(s);
  return !b.IsNull() && (b->IsUPeriodic() || b->IsVPeriodic());
}

// Whether `own` (non-periodic) is the clamped form of the periodic B-surface `shape`: the same knots and
// poles as the shape's surface has once each periodic direction is made non-periodic. That form has
// the shape's points at the same parameters over one period.
bool SameClampedForm(const Handle(Geom_Surface) & own, const Handle(Geom_Surface) & shape) {
  const Handle(Geom_BSplineSurface) a = Handle(Geom_BSplineSurface)::DownCast(own);
  const Handle(Geom_BSplineSurface) b = Handle(Geom_BSplineSurface)::DownCast(shape);
  if (a.IsNull() || b.IsNull() || a->IsUPeriodic() || a->IsVPeriodic() || !(b->IsUPeriodic() || b->IsVPeriodic()))
    return false;
  const Handle(Geom_BSplineSurface) c = Handle(Geom_BSplineSurface)::DownCast(b->Copy());
  try {
    if (c->IsUPeriodic()) c->SetUNotPeriodic();
    if (c->IsVPeriodic()) c->SetVNotPeriodic();
  } catch (const Standard_Failure&) {
    return false;
  }
  return SameBSpline(a, c);
}

// Whether the p-curve of the edge on the face stays inside the parameter range of the clamped form
// `surface` of the periodic `shape` surface in the directions where that is periodic: all its poles
// do (a B-spline), or its ends (a line). Past a clamped end the form continues its last span, not the
// periodic surface's next one; a p-curve on the end up to rounding stays on both alike.
bool PCurveWithin(const TopoDS_Edge& e, const TopoDS_Face& f, const Handle(Geom_Surface)& shape,
                  const Handle(Geom_Surface)& surface) {
  double first = 0, last = 0;
  const Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(e, f, first, last);
  if (pc.IsNull()) return false;
  double u1 = 0, u2 = 0, v1 = 0, v2 = 0;
  surface->Bounds(u1, u2, v1, v2);
  const bool in_u = shape->IsUPeriodic(), in_v = shape->IsVPeriodic();
  const double slack = Precision::PConfusion();
  auto inside = [&](const gp_Pnt2d& p) {
    return (!in_u || (p.X() >= u1 - slack && p.X() <= u2 + slack)) &&
           (!in_v || (p.Y() >= v1 - slack && p.Y() <= v2 + slack));
  };
  Handle(Geom2d_Curve) basis = pc;
  if (auto t = Handle(Geom2d_TrimmedCurve)::DownCast(basis)) basis = t->BasisCurve();
  if (auto b = Handle(Geom2d_BSplineCurve)::DownCast(basis)) {
    for (int i = 1; i <= b->NbPoles(); ++i)
      if (!inside(b->Pole(i))) return false;
    return true;
  }
  if (!Handle(Geom2d_Line)::DownCast(basis).IsNull()) return inside(pc->Value(first)) && inside(pc->Value(last));
  return false;
}

// Whether a placement keeps the parameters of what it moves: it does not scale (OCCT refuses such
// placements of shapes, but a location can be made so).
bool KeepsParameters(const TopLoc_Location& loc) {
  return loc.IsIdentity() || std::fabs(std::fabs(loc.Transformation().ScaleFactor()) - 1.0) <= kSameParameters;
}

// A curve whose closed edges can be ring edges: a circle, an ellipse, a periodic curve.
bool RingCurve(const Handle(Geom_Curve) & c) {
  return !Handle(Geom_Circle)::DownCast(c).IsNull() || !Handle(Geom_Ellipse)::DownCast(c).IsNull() ||
         (!c.IsNull() && c->IsPeriodic());
}

// The parameter of p on an edge curve (projection), near `hint`.
double ParamOn(const Handle(Geom_Curve) & c, const gp_Pnt& p, double hint) {
  if (auto l = Handle(Geom_Line)::DownCast(c)) return gp_Vec(l->Lin().Location(), p).Dot(gp_Vec(l->Lin().Direction()));
  if (auto ci = Handle(Geom_Circle)::DownCast(c)) {
    const gp_Ax2 a = ci->Position();
    const gp_Vec d(a.Location(), p);
    return std::atan2(d.Dot(gp_Vec(a.YDirection())), d.Dot(gp_Vec(a.XDirection())));
  }
  if (auto el = Handle(Geom_Ellipse)::DownCast(c)) {
    const gp_Ax2 a = el->Position();
    const gp_Vec d(a.Location(), p);
    return std::atan2(d.Dot(gp_Vec(a.YDirection())) / el->MinorRadius(),
                      d.Dot(gp_Vec(a.XDirection())) / el->MajorRadius());
  }
  return hint;
}

// The p-curves of the shape's edges, kept under the OCCT curve and surface that the next conversion
// of the body gives the records made from (or kept with) their curves and surfaces: the record's own
// object where it is the shape's (a B-curve or B-surface adopted, a record kept from the old body),
// or where it is built again with the same parameters (lines, conics and the analytic surfaces come
// back from their records as new objects, equal to the shape's but for rounding). A placement moves
// an edge's curve and its face's surface alike and leaves their parameters as they were, so the
// p-curves of a placed face (the parts of an assembly) hold for its placed copies too, for edges
// placed as their face is, by a placement that does not scale. A periodic B-curve or B-surface comes
// back as the record's periodic copy of it or, where the record's surface cannot be made periodic
// again, as its clamped form, which holds the p-curves that stay within its one period and the parts
// inside it of those that run across its end (kept as bounded by it, see CachedPCurve). Left out:
// planes, lines and conics on elementary surfaces (see ClosedFormOnElementary), tolerant edges,
// segments merged in from another curve, and records whose OCCT object is neither the shape's nor
// one of the same parameters.
void Importer::KeepShapePCurves() {
  // The conversion's object for a record, when it is built already or cheap to build (the analytic
  // kinds, whose rebuilt objects are compared with the shape's; a B-spline is the shape's only when
  // adopted).
  auto surface_key = [&](const SurfaceSlot& ss) -> Handle(Geom_Surface) {
    const store::SurfaceEnt* se = ss.tag ? s_.Get<store::SurfaceEnt>(ss.tag) : nullptr;
    if (!se || !se->geom || ss.global.IsNull() || ss.global->IsKind(STANDARD_TYPE(Geom_Plane))) return nullptr;
    const bool analytic = ss.global->IsKind(STANDARD_TYPE(Geom_ElementarySurface));
    if (!se->geom->Cache().built && !analytic && !PeriodicBSpline(ss.global)) return nullptr;
    const Handle(Geom_Surface) own = geom::OcctSurface(*se->geom).surface;
    if (SameParameterisation(own, ss.global)) return own;
    return SameClampedForm(own, ss.global) ? own : nullptr;
  };
  auto curve_key = [&](const CurveSlot& cs) -> Handle(Geom_Curve) {
    const store::CurveEnt* ce = cs.tag && !cs.tolerant ? s_.Get<store::CurveEnt>(cs.tag) : nullptr;
    if (!ce || !ce->geom || cs.global.IsNull()) return nullptr;
    if (!ce->geom->Cache().built && !ClosedFormOnElementary(cs.global) && !PeriodicBSpline(cs.global)) return nullptr;
    const Handle(Geom_Curve) own = geom::OcctCurve(*ce->geom).curve;
    return SameParameterisation(own, cs.global) ? own : nullptr;
  };
  std::vector<Handle(Geom_Surface)> surfaces(surfaces_.size());
  for (size_t k = 0; k < surfaces_.size(); ++k) surfaces[k] = surface_key(surfaces_[k]);
  // Surfaces whose record is the clamped form of the shape's periodic one: only p-curves inside its
  // one period lie on it as they lie on the shape's, and of the others the parts inside it.
  std::vector<char> clamped(surfaces_.size(), 0);
  for (size_t k = 0; k < surfaces_.size(); ++k)
    clamped[k] = !surfaces[k].IsNull() && PeriodicBSpline(surfaces_[k].global) && !PeriodicBSpline(surfaces[k]);
  std::vector<Handle(Geom_Curve)> curves(curves_.size());
  std::vector<char> curve_done(curves_.size(), 0);
  for (size_t fi = 0; fi < faces_.size(); ++fi) {
    const IrFace& f = faces_[fi];
    if (!f.alive || face_surface_[fi] < 0) continue;
    const Handle(Geom_Surface)& surface = surfaces[static_cast<size_t>(face_surface_[fi])];
    const bool within_period = clamped[static_cast<size_t>(face_surface_[fi])];
    const Handle(Geom_Surface)& shape_surface = surfaces_[static_cast<size_t>(face_surface_[fi])].global;
    if (surface.IsNull()) continue;
    const bool elementary = surface->IsKind(STANDARD_TYPE(Geom_ElementarySurface));
    if (!KeepsParameters(f.loc)) continue;
    for (const TopoDS_Shape& source : f.sources) {
      const TopoDS_Face& face = TopoDS::Face(source);
      ForEachEdge(face, [&](const TopoDS_Edge& e) {
        const int k = emap_.FindIndex(e) - 1;
        if (k < 0 || edge_of_occ_[static_cast<size_t>(k)] < 0) return;
        const size_t ei = static_cast<size_t>(edge_of_occ_[static_cast<size_t>(k)]);
        const IrEdge& ie = edges_[ei];
        if (!ie.alive || ie.apex || edge_curve_[ei] < 0 || !ie.loc.IsEqual(f.loc)) return;
        if (elementary && ClosedFormOnElementary(ie.curve)) return;
        const size_t ci = static_cast<size_t>(edge_curve_[ei]);
        if (!curve_done[ci]) {
          curve_done[ci] = 1;
          curves[ci] = curve_key(curves_[ci]);
        }
        if (curves[ci].IsNull()) return;
        // The OCCT edge on the record's curve as the slot took it (not a segment merged in from
        // another curve).
        TopLoc_Location el;
        double a = 0, b = 0;
        const Handle(Geom_Curve)& c = BRep_Tool::Curve(e, el, a, b);
        if (c.get() != ie.raw || !el.IsEqual(ie.loc)) return;
        // A p-curve that runs across the end of the clamped form's period is kept as one that holds
        // on the form only inside its range: the parts of it each edge segment given to OCCT takes
        // (the conversion splits an edge where the face's seam crosses it) lie inside, once moved.
        const bool across = within_period && !PCurveWithin(e, face, shape_surface, surface);
        KeepPCurve(e, face, curves[ci], surface, across && shape_surface->IsUPeriodic(),
                   across && shape_surface->IsVPeriodic());
      });
    }
  }
}

}  // namespace kivu::pk::bridge::from_shape
