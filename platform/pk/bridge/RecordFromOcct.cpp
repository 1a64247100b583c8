/*
 * Turns one OCCT curve or surface into a kernel record by stripping trims and then trying each
 * geometry type in turn. Analytic types are rebuilt from their position frame, while splines are
 * copied pole by pole. Offset, extruded and revolved surfaces first convert their basis through
 * the same functions and then store that result in depends_on. Wherever the record runs along its
 * surface differently from OCCT, the branch writes the difference into the parameter map, which
 * offset surfaces also read to choose the sign of their distance. The public functions at the end
 * wrap this work and turn OCCT exceptions into a false return with a reason.
 */
#include "pk/bridge/RecordFromOcct.h"

#include <cmath>

#include <GeomConvert.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_OffsetSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_SurfaceOfLinearExtrusion.hxx>
#include <Geom_SurfaceOfRevolution.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <gp_Ax3.hxx>
#include <gp_Lin.hxx>

namespace kivu::pk::bridge {

using geom::Vec3;
template <class T>
using Handle = opencascade::handle<T>;

// The scales belong to the record's own u and v, so they are applied before the swap. With swapped
// set and unit scales, the record's (3, 1.5) becomes OCCT's (1.5, 3).
void SurfaceParamMap::ToOcct(double ru, double rv, double& ou, double& ov) const {
  const double a = u.ToOcct(ru), b = v.ToOcct(rv);
  ou = swapped ? b : a;
  ov = swapped ? a : b;
}

// Undoes ToOcct in reverse order: the swap is taken back first, so that the u map receives the
// value that came from the record's u.
void SurfaceParamMap::FromOcct(double ou, double ov, double& ru, double& rv) const {
  ru = u.FromOcct(swapped ? ov : ou);
  rv = v.FromOcct(swapped ? ou : ov);
}

// This is the sign of the map's Jacobian. A negative scale on one direction flips the normal,
// negative scales on both cancel out, and exchanging u and v flips it once more.
int SurfaceParamMap::NormalSign() const {
  int s = (u.scale < 0) == (v.scale < 0) ? 1 : -1;
  return swapped ? -s : s;
}

namespace {

Vec3 V(const gp_XYZ& p) { return {p.X(), p.Y(), p.Z()}; }
Vec3 V(const gp_Pnt& p) { return V(p.XYZ()); }
Vec3 V(const gp_Dir& d) { return V(d.XYZ()); }

// Returns false in every case, so that a caller can record the reason and leave in one statement;
// a null `why` drops the text.
bool Fail(std::string* why, const std::string& text) {
  if (why) *why = text;
  return false;
}

// ---- Curves ----------------------------------------------------------------------------------------

bool FromBSpline(Handle(Geom_BSplineCurve) b, RecordGeom& out) {
  // A periodic curve stays periodic (ring edges lie on it), held in the clamped form of its one period.
  const bool periodic = b->IsPeriodic();
  // SetNotPeriodic changes the curve in place, so it works on a copy; the caller's curve may be
  // shared by edges that need it periodic.
  if (periodic) {
    b = Handle(Geom_BSplineCurve)::DownCast(b->Copy());
    b->SetNotPeriodic();
  }
  // Counts are read after the clamping, which changes them. A periodic cubic with 8 equal spans
  // and simple knots has 8 poles, but its clamped form has 11: the end knots have multiplicity 4,
  // the 7 inner ones 1, and 15 = 11 + 3 + 1.
  geom::NurbsCurveData n;
  n.degree = b->Degree();
  n.n_vertices = b->NbPoles();
  n.rational = b->IsRational();
  n.vertex_dim = n.rational ? 4 : 3;
  n.n_knots = b->NbKnots();
  n.knot_type = 2;
  n.curve_form = 2;
  n.periodic = periodic;
  // A periodic curve counts as closed whatever the end-point test on its clamped copy says, so
  // rounding there cannot open a ring.
  n.closed = periodic || b->IsClosed();
  n.vertices.reserve(static_cast<size_t>(n.n_vertices) * n.vertex_dim);
  // OCCT numbers poles and knots from 1 and gives poles unweighted, whereas the record holds
  // homogeneous coordinates. Pole (2, 0, 0) with weight 0.5 is stored as 1, 0, 0, 0.5.
  for (int i = 1; i <= b->NbPoles(); ++i) {
    const gp_Pnt p = b->Pole(i);
    const double w = n.rational ? b->Weight(i) : 1.0;
    n.vertices.push_back(p.X() * w);
    n.vertices.push_back(p.Y() * w);
    n.vertices.push_back(p.Z() * w);
    if (n.rational) n.vertices.push_back(w);
  }
  for (int i = 1; i <= b->NbKnots(); ++i) {
    n.knots.push_back(b->Knot(i));
    n.knot_mult.push_back(b->Multiplicity(i));
  }
  auto rec = std::make_shared<const geom::BCurve>(std::move(n));
  // `out` is written only after the record has passed its own check, so a refused spline leaves it
  // without class or curve.
  if (!rec->IsValid()) return false;
  out.cls = PK_CLASS_bcurve;
  out.curve = rec;
  return true;
}

// A B-spline for curves without a record of their own, over [t1, t2] (finite).
Handle(Geom_BSplineCurve) ToBSpline(const Handle(Geom_Curve) & c, double t1, double t2) {
  // The trim bounds the conversion, as parabolas and hyperbolas have no finite range of their own.
  // The caller has already checked that t1 and t2 are finite and in increasing order.
  Handle(Geom_TrimmedCurve) tc = new Geom_TrimmedCurve(c, t1, t2);
  try {
    return GeomConvert::CurveToBSplineCurve(tc);
  } catch (const Standard_Failure&) {
  }
  // Reached when the direct conversion throws. The approximation is asked for a tolerance of 1e-7
  // with C2 continuity, in at most 64 segments of degree up to 9; without a result the caller gets
  // a null handle.
  GeomConvert_ApproxCurve approx(tc, 1e-7, GeomAbs_C2, 64, 9);
  if (approx.HasResult()) return approx.Curve();
  return nullptr;
}

bool CurveFromOcctImpl(Handle(Geom_Curve) c, double t1, double t2, RecordGeom& out, std::string* why) {
  if (c.IsNull()) return Fail(why, "no curve");
  while (auto tc = Handle(Geom_TrimmedCurve)::DownCast(c)) c = tc->BasisCurve();
  // Clears whatever a reused `out` held, such as an old map or dependencies. The branches below
  // leave curve_map at its default.
  out = RecordGeom{};
  if (auto l = Handle(Geom_Line)::DownCast(c)) {
    const gp_Ax1 a = l->Position();
    out.cls = PK_CLASS_line;
    out.curve = std::make_shared<const geom::Line>(geom::LineData{V(a.Location()), V(a.Direction())});
    return true;
  }
  if (auto ci = Handle(Geom_Circle)::DownCast(c)) {
    const gp_Ax2 a = ci->Position();
    out.cls = PK_CLASS_circle;
    out.curve = std::make_shared<const geom::Circle>(
        geom::CircleData{V(a.Location()), V(a.Direction()), V(a.XDirection()), ci->Radius()});
    return true;
  }
  if (auto el = Handle(Geom_Ellipse)::DownCast(c)) {
    const gp_Ax2 a = el->Position();
    out.cls = PK_CLASS_ellipse;
    out.curve = std::make_shared<const geom::Ellipse>(
        geom::EllipseData{V(a.Location()), V(a.Direction()), V(a.XDirection()), el->MajorRadius(), el->MinorRadius()});
    return true;
  }
  if (auto b = Handle(Geom_BSplineCurve)::DownCast(c)) {
    if (FromBSpline(b, out)) return true;
    return Fail(why, "B-spline curve with data the format cannot hold");
  }
  if (auto bz = Handle(Geom_BezierCurve)::DownCast(c)) {
    if (FromBSpline(GeomConvert::CurveToBSplineCurve(bz), out)) return true;
    return Fail(why, "Bezier curve with data the format cannot hold");
  }
  // Parabolas, hyperbolas, offset curves and anything else: a B-curve over the range in use.
  if (!Precision::IsInfinite(t1) && !Precision::IsInfinite(t2) && t2 > t1) {
    Handle(Geom_BSplineCurve) b = ToBSpline(c, t1, t2);
    if (!b.IsNull() && FromBSpline(b, out)) return true;
  }
  return Fail(why, std::string("curve of type ") + c->DynamicType()->Name() + " cannot be converted");
}

// ---- Surfaces --------------------------------------------------------------------------------------

// The right-handed axis X x Y of a frame, and whether OCCT's axis agrees with it.
gp_Dir RightAxis(const gp_Ax3& a, int& zeta) {
  // gp_Ax3 may be left-handed, while the record's frame is not. With X = (1, 0, 0), Y = (0, 1, 0)
  // and OCCT's axis (0, 0, -1), the result is (0, 0, 1) and zeta is -1. X and Y stay as they are,
  // so angles round the axis keep their sense.
  const gp_Dir z = a.XDirection().Crossed(a.YDirection());
  zeta = z.Dot(a.Direction()) > 0 ? 1 : -1;
  return z;
}

bool FromBSplineSurface(Handle(Geom_BSplineSurface) b, RecordGeom& out) {
  // A periodic direction stays periodic (faces may hold loops round it, as on a cylinder), held in the
  // clamped form of its one period: the same points over the same range, evaluated modulo the period.
  const bool u_periodic = b->IsUPeriodic(), v_periodic = b->IsVPeriodic();
  // As with curves, the clamping is done on a copy, and both flags are read beforehand because the
  // copy no longer reports them.
  if (u_periodic || v_periodic) {
    b = Handle(Geom_BSplineSurface)::DownCast(b->Copy());
    if (b->IsUPeriodic()) b->SetUNotPeriodic();
    if (b->IsVPeriodic()) b->SetVNotPeriodic();
  }
  geom::NurbsSurfaceData n;
  n.u_degree = b->UDegree();
  n.v_degree = b->VDegree();
  n.n_u_vertices = b->NbUPoles();
  n.n_v_vertices = b->NbVPoles();
  n.u_knot_type = n.v_knot_type = 2;
  n.n_u_knots = b->NbUKnots();
  n.n_v_knots = b->NbVKnots();
  // One rational direction makes the whole surface rational, so every pole then carries a weight.
  n.rational = b->IsURational() || b->IsVRational();
  n.u_periodic = u_periodic;
  n.v_periodic = v_periodic;
  n.u_closed = u_periodic || b->IsUClosed();
  n.v_closed = v_periodic || b->IsVClosed();
  n.surface_form = 2;
  n.vertex_dim = n.rational ? 4 : 3;
  n.vertices.reserve(static_cast<size_t>(n.n_u_vertices) * n.n_v_vertices * n.vertex_dim);
  // Pole (i, j) starts at ((i - 1) * n_v_vertices + j - 1) * vertex_dim. With 4 poles in v and 3
  // values a pole, pole (2, 3) starts at 18.
  for (int i = 1; i <= n.n_u_vertices; ++i)
    for (int j = 1; j <= n.n_v_vertices; ++j) {  // v runs fastest
      const gp_Pnt p = b->Pole(i, j);
      const double w = n.rational ? b->Weight(i, j) : 1.0;
      n.vertices.push_back(p.X() * w);
      n.vertices.push_back(p.Y() * w);
      n.vertices.push_back(p.Z() * w);
      if (n.rational) n.vertices.push_back(w);
    }
  for (int i = 1; i <= n.n_u_knots; ++i) {
    n.u_knots.push_back(b->UKnot(i));
    n.u_knot_mult.push_back(b->UMultiplicity(i));
  }
  for (int j = 1; j <= n.n_v_knots; ++j) {
    n.v_knots.push_back(b->VKnot(j));
    n.v_knot_mult.push_back(b->VMultiplicity(j));
  }
  auto rec = std::make_shared<const geom::BSurface>(std::move(n));
  if (!rec->IsValid()) return false;
  out.cls = PK_CLASS_bsurf;
  out.surface = rec;
  return true;
}

// Where a profile meets an axis: its parameter and point at either end, when it does.
void AxisMeetings(const Handle(Geom_Curve) & profile, const gp_Ax1& axis, geom::SpunSurfaceData& d) {
  // An end that is infinite or farther from the axis than Precision::Confusion() leaves its fields
  // in `d` untouched. The parameters stored are those of OCCT's profile, not passed through the
  // profile's curve_map.
  const double t[2] = {profile->FirstParameter(), profile->LastParameter()};
  const gp_Lin line(axis);
  for (int k = 0; k < 2; ++k) {
    if (Precision::IsInfinite(t[k])) continue;
    const gp_Pnt p = profile->Value(t[k]);
    if (line.Distance(p) > Precision::Confusion()) continue;
    if (k == 0) {
      d.start = V(p);
      d.start_param = t[k];
    } else {
      d.end = V(p);
      d.end_param = t[k];
    }
  }
}

bool SurfaceFromOcctImpl(Handle(Geom_Surface) s, RecordGeom& out, std::string* why) {
  if (s.IsNull()) return Fail(why, "no surface");
  while (auto ts = Handle(Geom_RectangularTrimmedSurface)::DownCast(s)) s = ts->BasisSurface();
  out = RecordGeom{};
  if (auto p = Handle(Geom_Plane)::DownCast(s)) {
    const gp_Ax3 a = p->Position();
    int zeta = 1;
    // zeta has no use here: OCCT's plane is P + u X + v Y whichever way its axis points, and a
    // record with normal X x Y has the same Y, so the map keeps its default.
    const gp_Dir n = RightAxis(a, zeta);
    out.cls = PK_CLASS_plane;
    out.surface = std::make_shared<const geom::Plane>(geom::PlaneData{V(a.Location()), V(n), V(a.XDirection())});
    return true;
  }
  if (auto c = Handle(Geom_CylindricalSurface)::DownCast(s)) {
    const gp_Ax3 a = c->Position();
    int zeta = 1;
    const gp_Dir z = RightAxis(a, zeta);
    out.cls = PK_CLASS_cyl;
    out.surface = std::make_shared<const geom::Cylinder>(
        geom::CylinderData{V(a.Location()), V(z), c->Radius(), V(a.XDirection())});
    // Both v are heights, but OCCT measures along its own axis. In a left-handed frame the
    // record's v = 5 is therefore OCCT's v = -5.
    out.map.v.scale = zeta;
    return true;
  }
  if (auto c = Handle(Geom_ConicalSurface)::DownCast(s)) {
    // OCCT: P + (R + w sin b)(X cos U + Y sin U) + w cos b Z. With Zr = X x Y = zeta Z, the record
    // P + v A + (X cos u + Y' sin u)(r + v tan a), Y' = A x X, a > 0, is OCCT's point when
    // A = Zr, U = u, w = zeta v / cos a (zeta b > 0), or A = -Zr, U = -u, w = -zeta v / cos a.
    const gp_Ax3 ax = c->Position();
    int zeta = 1;
    const gp_Dir zr = RightAxis(ax, zeta);
    const double beta = c->SemiAngle();
    const double alpha = std::fabs(beta);
    // The record needs a positive half angle, so its axis must point to where the cone widens; a
    // negative OCCT angle and a left-handed frame each reverse that direction.
    const bool along = zeta * beta > 0;
    geom::ConeData d;
    d.pvec = V(ax.Location());
    d.axis = along ? V(zr) : -V(zr);
    d.radius = c->RefRadius();
    d.sin_half_angle = std::sin(alpha);
    d.cos_half_angle = std::cos(alpha);
    d.x_axis = V(ax.XDirection());
    out.cls = PK_CLASS_cone;
    out.surface = std::make_shared<const geom::Cone>(d);
    // Turning the axis over also turns Y = axis x X over, hence the reversed u. The record's v is
    // a height and OCCT's a length along the slant, hence the division by the cosine. For zeta = 1
    // and an angle of -30 degrees the v scale is -1.1547: record v = 1 gives a radius growth of
    // -1.1547 * sin(-30) = 0.577, which is tan 30.
    out.map.u.scale = along ? 1.0 : -1.0;
    out.map.v.scale = (along ? zeta : -zeta) / d.cos_half_angle;
    return true;
  }
  if (auto sp = Handle(Geom_SphericalSurface)::DownCast(s)) {
    const gp_Ax3 a = sp->Position();
    int zeta = 1;
    const gp_Dir z = RightAxis(a, zeta);
    out.cls = PK_CLASS_sphere;
    out.surface =
        std::make_shared<const geom::Sphere>(geom::SphereData{V(a.Location()), sp->Radius(), V(z), V(a.XDirection())});
    // The distance from the axis goes with cos v and the height with sin v, so reversing the axis
    // amounts to negating v alone.
    out.map.v.scale = zeta;
    return true;
  }
  if (auto t = Handle(Geom_ToroidalSurface)::DownCast(s)) {
    const gp_Ax3 a = t->Position();
    int zeta = 1;
    const gp_Dir z = RightAxis(a, zeta);
    out.cls = PK_CLASS_torus;
    out.surface = std::make_shared<const geom::Torus>(
        geom::TorusData{V(a.Location()), V(z), t->MajorRadius(), t->MinorRadius(), V(a.XDirection())});
    // The same holds for the angle round the tube: negating v mirrors the height and keeps the
    // distance from the axis.
    out.map.v.scale = zeta;
    return true;
  }
  if (auto b = Handle(Geom_BSplineSurface)::DownCast(s)) {
    if (FromBSplineSurface(b, out)) return true;
    return Fail(why, "B-spline surface with data the format cannot hold");
  }
  if (auto bz = Handle(Geom_BezierSurface)::DownCast(s)) {
    if (FromBSplineSurface(GeomConvert::SurfaceToBSplineSurface(bz), out)) return true;
    return Fail(why, "Bezier surface with data the format cannot hold");
  }
  if (auto o = Handle(Geom_OffsetSurface)::DownCast(s)) {
    RecordGeom base;
    // The basis may itself be an offset, swept or spun surface, so this recurses; a failure below
    // ends the whole conversion with the inner reason.
    if (!SurfaceFromOcctImpl(o->BasisSurface(), base, why)) return false;
    geom::OffsetSurfaceData d;
    d.check = 'U';
    d.true_offset = true;
    d.surface = base.surface;
    // OCCT offsets along its natural normal, the record along the base record's oriented normal.
    d.offset = o->Offset() * base.map.NormalSign();
    d.scale = 1.0;
    out.cls = PK_CLASS_offset;
    out.surface = std::make_shared<const geom::OffsetSurface>(std::move(d));
    // An offset surface shares its basis's parameters, so the map passes up unchanged, and an
    // offset of this offset can take its sign from it. The copy has to come before `base` is moved
    // away.
    out.map = base.map;
    out.depends_on.push_back(std::move(base));
    return true;
  }
  if (auto e = Handle(Geom_SurfaceOfLinearExtrusion)::DownCast(s)) {
    RecordGeom section;
    double u1, u2, v1, v2;
    e->Bounds(u1, u2, v1, v2);
    // The u bounds are the section's range, needed if it has to be approximated; the v bounds
    // along the sweep are not used.
    if (!CurveFromOcctImpl(e->BasisCurve(), u1, u2, section, why)) return false;
    geom::SweptSurfaceData d;
    d.section = section.curve;
    d.sweep = V(e->Direction());
    d.scale = 1.0;
    out.cls = PK_CLASS_swept;
    out.surface = std::make_shared<const geom::SweptSurface>(std::move(d));
    out.map.u = section.curve_map;
    out.depends_on.push_back(std::move(section));
    return true;
  }
  if (auto r = Handle(Geom_SurfaceOfRevolution)::DownCast(s)) {
    RecordGeom profile;
    double u1, u2, v1, v2;
    r->Bounds(u1, u2, v1, v2);
    // OCCT's u is the angle of revolution and its v runs along the profile, so here the v bounds
    // give the curve's range, unlike for an extrusion.
    if (!CurveFromOcctImpl(r->BasisCurve(), v1, v2, profile, why)) return false;
    geom::SpunSurfaceData d;
    d.profile = profile.curve;
    const gp_Ax1 axis = r->Axis();
    d.base = V(axis.Location());
    d.axis = V(axis.Direction());
    AxisMeetings(r->BasisCurve(), axis, d);
    d.scale = 1.0;
    out.cls = PK_CLASS_spun;
    out.surface = std::make_shared<const geom::SpunSurface>(std::move(d));
    // The record's u runs along the profile and its v is the angle, the reverse of OCCT. The
    // profile's map still goes to map.u, since ToOcct scales before it swaps.
    out.map.swapped = true;
    out.map.u = profile.curve_map;
    out.depends_on.push_back(std::move(profile));
    return true;
  }
  return Fail(why, std::string("surface of type ") + s->DynamicType()->Name() + " cannot be converted");
}

}  // namespace

// Uses the curve's full range, so a bare parabola, unbounded at both ends, is refused here but can
// be converted through the overload with a finite [t1, t2]. A null curve gets a dummy range and is
// refused with its reason further in.
bool CurveFromOcct(const Handle(Geom_Curve) & c, RecordGeom& out, std::string* why) {
  try {
    const double t1 = c.IsNull() ? 0.0 : c->FirstParameter(), t2 = c.IsNull() ? 0.0 : c->LastParameter();
    return CurveFromOcctImpl(c, t1, t2, out, why);
  } catch (const Standard_Failure& f) {
    return Fail(why, std::string("curve conversion failed: ") + f.GetMessageString());
  }
}

bool CurveFromOcct(const Handle(Geom_Curve) & c, double t1, double t2, RecordGeom& out, std::string* why) {
  try {
    return CurveFromOcctImpl(c, t1, t2, out, why);
  } catch (const Standard_Failure& f) {
    return Fail(why, std::string("curve conversion failed: ") + f.GetMessageString());
  }
}

bool SurfaceFromOcct(const Handle(Geom_Surface) & s, RecordGeom& out, std::string* why) {
  try {
    return SurfaceFromOcctImpl(s, out, why);
  } catch (const Standard_Failure& f) {
    return Fail(why, std::string("surface conversion failed: ") + f.GetMessageString());
  }
}

}  // namespace kivu::pk::bridge
