// The geometry of a STEP file translated into OCCT's: points, directions and placements in the
// file's units, B-spline and analytic surfaces and curves, trimmed curves and the 2D curves of
// p-curves, each curve made once per entity.
#include "pk/xt/StepDirectReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include <Geom2dConvert.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <ShapeAlgo.hxx>
#include <ShapeAlgo_AlgoContainer.hxx>
#include <ShapeAlgo_ToolContainer.hxx>
#include <ShapeAnalysis_Curve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt2d.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Ax3.hxx>
#include <gp_GTrsf2d.hxx>

namespace kivu::pk::xt::step_direct {

// Turns numbered entities of the parsed file into OCCT geometry, checking record types and values
// on the way and calling Refuse where they fall outside what is handled. Control runs down the
// references: a surface or curve asks for its placement, which asks for its point and directions.
// 3D curves and vertices are kept by id, so a second request returns the same object, while
// surfaces and 2D curves are built again on a new request. 2D curves leave Curve2d in the file's
// own parameters and are scaled in PCurve, where the surface is known. Refuse must not return,
// since Surface and Curve2d end in it without a value.
gp_Dir Direct::Direction(std::uint64_t id) const {
  const Record& r = Simple(id, "DIRECTION");
  const std::vector<double> c = Numbers(P(r, 1));
  if (c.size() != 3) Refuse(Label(id) + " is not a direction in space");
  const gp_XYZ xyz(c[0], c[1], c[2]);
  // gp_Dir normalizes its input and throws on a vector of no length, so the length is tested
  // first.
  if (xyz.Modulus() <= gp::Resolution()) Refuse(Label(id) + " is a null direction");
  return gp_Dir(xyz);
}

// Axis and reference direction are both optional. An unset axis means Z, and an unset reference
// leaves the choice of X to OCCT.
gp_Ax2 Direct::Placement(std::uint64_t id) const {
  const Record& r = Simple(id, "AXIS2_PLACEMENT_3D");
  const gp_Pnt p = Point(AsRef(P(r, 1)));
  gp_Dir d(0, 0, 1);
  if (P(r, 2).kind != Value::Kind::Unset) d = Direction(AsRef(P(r, 2)));
  if (P(r, 3).kind != Value::Kind::Unset) {
    const gp_Dir x = Direction(AsRef(P(r, 3)));
    // gp_Ax2 cannot be made from an X direction parallel to its axis, in the same or the opposite
    // sense. Such a reference is passed over and the placement is made from the axis alone.
    if (!d.IsParallel(x, Precision::Angular())) return gp_Ax2(p, d, x);
  }
  return gp_Ax2(p, d);
}

// Finds the records that hold the poles, the knots and the weights, for the two ways STEP writes a
// B-spline. A simple instance has one record for everything, while a complex one spreads its
// attributes over several parts. `so` and `ko` are the positions where the spline's and the knots'
// own attributes begin.
Direct::SplineParts Direct::Spline(std::uint64_t id, bool surface) const {
  const Instance& in = Inst(id);
  const std::string_view withKnots = surface ? "B_SPLINE_SURFACE_WITH_KNOTS" : "B_SPLINE_CURVE_WITH_KNOTS";
  SplineParts s;
  if (in.recordCount == 1) {
    const Record& r = m_.FirstRecord(in);
    if (r.type != withKnots) Refuse(Label(id) + " is " + std::string(r.type));
    // One record serves as both, with the inherited attributes in front: the name is at 0, so the
    // spline's own start at 1. For a curve, degree, poles, form, closed and self-intersect fill 1
    // to 5 and the knot data start at 6; a surface has two more, hence 8. `rational` is not set
    // here, as a simple record has no weights.
    s.spline = s.knots = &r;
    s.so = 1;
    s.ko = surface ? 8 : 6;
    return s;
  }
  static const std::string_view kSurfaceParts[] = {"BOUNDED_SURFACE", "B_SPLINE_SURFACE", "B_SPLINE_SURFACE_WITH_KNOTS",
                                                   "GEOMETRIC_REPRESENTATION_ITEM", "RATIONAL_B_SPLINE_SURFACE",
                                                   "REPRESENTATION_ITEM", "SURFACE"};
  static const std::string_view kCurveParts[] = {"BOUNDED_CURVE", "B_SPLINE_CURVE", "B_SPLINE_CURVE_WITH_KNOTS", "CURVE",
                                                 "GEOMETRIC_REPRESENTATION_ITEM", "RATIONAL_B_SPLINE_CURVE",
                                                 "REPRESENTATION_ITEM"};
  for (std::uint32_t k = 0; k < in.recordCount; ++k) {
    const std::string_view t = m_.records[in.firstRecord + k].type;
    const std::string_view* b = surface ? std::begin(kSurfaceParts) : std::begin(kCurveParts);
    const std::string_view* e = surface ? std::end(kSurfaceParts) : std::end(kCurveParts);
    // A part outside the list could change what the spline means, so the whole instance is refused
    // instead of the part being skipped.
    const bool known = std::find(b, e, t) != e;
    if (!known) Refuse("a complex " + Label(id) + " with a part " + std::string(t));
  }
  s.spline = m_.RecordOf(in, surface ? "B_SPLINE_SURFACE" : "B_SPLINE_CURVE");
  s.knots = m_.RecordOf(in, withKnots);
  s.rational = m_.RecordOf(in, surface ? "RATIONAL_B_SPLINE_SURFACE" : "RATIONAL_B_SPLINE_CURVE");
  // Missing weights are allowed and mean a non-rational spline; the poles and the knots are both
  // required.
  if (!s.spline || !s.knots) Refuse("a complex B-spline " + Label(id) + " without its knots");
  return s;
}

// Checks the knots against the degree and the number of poles before OCCT's constructors see them,
// then copies them into arrays counted from 1. Whatever size the two arrays had on entry is
// replaced.
void Direct::Knots(const Value& multsValue, const Value& knotsValue, int degree, int poles, TColStd_Array1OfReal& knots, TColStd_Array1OfInteger& mults) const {
  const std::vector<int> m = Integers(multsValue);
  const std::vector<double> k = Numbers(knotsValue);
  if (m.size() != k.size() || k.size() < 2) Refuse("knots and multiplicities that do not match");
  int sum = 0;
  for (std::size_t i = 0; i < m.size(); ++i) {
    const bool end = i == 0 || i + 1 == m.size();
    // An end knot may be repeated degree + 1 times, an inner one degree times at most, since more
    // would break the curve apart.
    if (m[i] < 1 || m[i] > degree + (end ? 1 : 0)) Refuse("a knot multiplicity out of range");
    // Written as a negated comparison so that a value that is not a number is refused as well as
    // an equal or falling knot.
    if (i > 0 && !(k[i] > k[i - 1])) Refuse("knots that do not increase");
    sum += m[i];
  }
  // The count for a non-periodic spline. With degree 3 and 4 poles, two end knots of multiplicity
  // 4 give 8 = 4 + 3 + 1; one inner knot of multiplicity 1 would need a fifth pole.
  if (sum != poles + degree + 1) Refuse("knots that do not fit the poles");
  knots.Resize(1, static_cast<int>(k.size()), false);
  mults.Resize(1, static_cast<int>(m.size()), false);
  for (std::size_t i = 0; i < k.size(); ++i) {
    knots.SetValue(static_cast<int>(i) + 1, k[i]);
    mults.SetValue(static_cast<int>(i) + 1, m[i]);
  }
}

// The outer list of poles runs along U and the inner lists along V, which matches the row and
// column order of OCCT's arrays. Poles and weights are read by the same two loops, so a weight
// stays with its pole.
Handle(Geom_Surface) Direct::BSplineSurface(std::uint64_t id) const {
  const SplineParts s = Spline(id, true);
  const int ud = Degree(P(*s.spline, s.so)), vd = Degree(P(*s.spline, s.so + 1));
  const Value& rows = AsList(P(*s.spline, s.so + 2));
  if (rows.count < 2) Refuse("a B-surface with too few poles");
  const int nu = static_cast<int>(rows.count);
  // The first row sets the length the other rows are held to; the count was tested above, so there
  // is a first row.
  const int nv = static_cast<int>(AsList(Member(rows, 0)).count);
  if (nv < 2) Refuse("a B-surface with too few poles");
  TColgp_Array2OfPnt poles(1, nu, 1, nv);
  for (int i = 0; i < nu; ++i) {
    const std::vector<std::uint64_t> row = RefList(Member(rows, i));
    if (static_cast<int>(row.size()) != nv) Refuse("a B-surface with rows of different lengths");
    for (int j = 0; j < nv; ++j) poles.SetValue(i + 1, j + 1, Point(row[j]));
  }
  // The sizes here are placeholders, as Knots resizes the arrays.
  TColStd_Array1OfReal uk(1, 2), vk(1, 2);
  TColStd_Array1OfInteger um(1, 2), vm(1, 2);
  // The record lists both multiplicity lists before both knot lists: U multiplicities, V
  // multiplicities, U knots, V knots. The knots of one direction therefore stand two places after
  // its multiplicities.
  Knots(P(*s.knots, s.ko), P(*s.knots, s.ko + 2), ud, nu, uk, um);
  Knots(P(*s.knots, s.ko + 1), P(*s.knots, s.ko + 3), vd, nv, vk, vm);
  Handle(Geom_BSplineSurface) bs;
  if (s.rational) {
    const Value& wrows = AsList(P(*s.rational, 0));
    if (static_cast<int>(wrows.count) != nu) Refuse("weights that do not fit the poles");
    TColStd_Array2OfReal weights(1, nu, 1, nv);
    for (int i = 0; i < nu; ++i) {
      const std::vector<double> w = Numbers(Member(wrows, i));
      if (static_cast<int>(w.size()) != nv) Refuse("weights that do not fit the poles");
      for (int j = 0; j < nv; ++j) {
        // A zero or negative weight would put a zero in the denominator within reach, so weights
        // must lie above OCCT's resolution; the negation refuses a value that is not a number too.
        if (!(w[j] > gp::Resolution())) Refuse("a weight that is not positive");
        weights.SetValue(i + 1, j + 1, w[j]);
      }
    }
    bs = new Geom_BSplineSurface(poles, weights, uk, vk, um, vm, ud, vd);
  } else {
    bs = new Geom_BSplineSurface(poles, uk, vk, um, vm, ud, vd);
  }
  // OCCT's transfer makes a B-surface periodic where it closes on itself.
  const Handle(Geom_Surface) periodic = ShapeAlgo::AlgoContainer()->ConvertToPeriodic(bs);
  // A null result of the conversion is not an error; the surface then stays as it was built.
  return periodic.IsNull() ? Handle(Geom_Surface)(bs) : periodic;
}

// Picks the OCCT surface by record type. Placements are right-handed gp_Ax2 frames widened to
// gp_Ax3.
Handle(Geom_Surface) Direct::Surface(std::uint64_t id) const {
  const Instance& in = Inst(id);
  // A complex instance can only be a B-spline here, and Spline refuses one with parts it does not
  // know.
  if (in.recordCount != 1) return BSplineSurface(id);
  const Record& r = m_.FirstRecord(in);
  const std::string_view t = r.type;
  if (t == "B_SPLINE_SURFACE_WITH_KNOTS") return BSplineSurface(id);
  if (t == "PLANE") return new Geom_Plane(gp_Ax3(Placement(AsRef(P(r, 1)))));
  if (t == "CYLINDRICAL_SURFACE")
    return new Geom_CylindricalSurface(gp_Ax3(Placement(AsRef(P(r, 1)))), PositiveLength(P(r, 2), id));
  if (t == "CONICAL_SURFACE") {
    const gp_Ax3 ax(Placement(AsRef(P(r, 1))));
    // A radius of zero is in range for a cone, whose placement may sit at the apex, so this does
    // not go through PositiveLength as the other radii do.
    const double radius = Length(AsNumber(P(r, 2)));
    const double angle = AsNumber(P(r, 3)) * angle_;
    // The angle is in radians by now: 45 in a file measured in degrees arrives as about 0.785 and
    // passes, while 90 is refused because the cone would flatten into a plane.
    if (radius < 0 || !(angle > -M_PI / 2 && angle < M_PI / 2)) Refuse(Label(id) + " is a cone out of range");
    return new Geom_ConicalSurface(ax, std::max(angle, Precision::Angular()), radius);
  }
  if (t == "SPHERICAL_SURFACE")
    return new Geom_SphericalSurface(gp_Ax3(Placement(AsRef(P(r, 1)))), PositiveLength(P(r, 2), id));
  if (t == "TOROIDAL_SURFACE") {
    const gp_Ax3 ax(Placement(AsRef(P(r, 1))));
    const double major = PositiveLength(P(r, 2), id), minor = PositiveLength(P(r, 3), id);
    return new Geom_ToroidalSurface(ax, major, minor);
  }
  Refuse("a surface of type " + std::string(t));
}

// Finds the parameter on `curve` for one end of a trim, whose list may hold a parameter value, a
// point or both. `master` is 1 to prefer the point, 2 to prefer the parameter and 0 for no
// preference. False means that neither was found, and `t` is then left alone.
bool Direct::TrimParameter(const Handle(Geom_Curve)& curve, const Value& selects, int master, double factor, double& t) const {
  const Value& list = AsList(selects);
  auto parameter = [&](const Value& v, double& out) {
    if (v.kind != Value::Kind::Typed || v.text != "PARAMETER_VALUE" || v.count != 1) return false;
    // `factor` carries the file's parameter over to OCCT's: 90 on a circle measured in degrees
    // becomes about 1.571.
    out = factor * AsNumber(m_.values[v.first]);
    return true;
  };
  auto point = [&](const Value& v, double& out) {
    if (v.kind != Value::Kind::Ref) return false;
    ShapeAnalysis_Curve sac;
    gp_Pnt proj;
    // The distance returned by the projection is not looked at, so a point off the curve yields
    // the parameter of its nearest point.
    sac.Project(curve, Point(v.ref), Precision::Confusion(), proj, out);
    return true;
  };
  for (std::uint32_t i = 0; i < list.count; ++i) {
    const Value& v = Member(list, i);
    if (master == 2 && parameter(v, t)) return true;
    if (master == 1 && point(v, t)) return true;
  }
  // Reached with no preference, or when the preferred kind is missing from the list. Parameters
  // are tried before points, as they need no projection.
  for (std::uint32_t i = 0; i < list.count; ++i)
    if (parameter(Member(list, i), t)) return true;
  for (std::uint32_t i = 0; i < list.count; ++i)
    if (point(Member(list, i), t)) return true;
  return false;
}

// Works out which kind of trim to trust and how the file's parameters map to OCCT's, then cuts the
// basis curve. The basis comes from Curve, which calls this method in turn, so the guard against
// loops there covers this path too.
Handle(Geom_Curve) Direct::TrimmedCurve(const Record& r) {
  const std::uint64_t basisId = AsRef(P(r, 1));
  const std::string_view bt = TypeOf(basisId);
  if (!IsTrimmedBasis(basisId)) Refuse("a trimmed curve on a curve of type " + std::string(bt));
  const Handle(Geom_Curve) basis = Curve(basisId);
  const Value& trim1 = AsList(P(r, 2));
  const Value& trim2 = AsList(P(r, 3));
  const bool sense = AsBool(P(r, 4));
  const Value& mr = P(r, 5);
  int master = 0;
  if (mr.kind == Value::Kind::Enum && mr.text == "CARTESIAN") master = 1;
  if (mr.kind == Value::Kind::Enum && mr.text == "PARAMETER") master = 2;
  auto hasPoint = [&](const Value& list) {
    for (std::uint32_t i = 0; i < list.count; ++i)
      if (Member(list, i).kind == Value::Kind::Ref) return true;
    return false;
  };
  bool isPoint = false;
  // Points matter here when there is no stated preference, or when parameters are preferred but
  // both ends list something besides. Both ends need a point for this to hold.
  if (master == 0 || (master == 2 && trim1.count > 1 && trim2.count > 1)) isPoint = hasPoint(trim1) && hasPoint(trim2);
  double factor = 1;
  const Record& b = m_.FirstRecord(Inst(basisId));
  if (bt == "LINE") {
    // A Geom_Line has a unit direction, so its parameter is a length, whereas STEP counts in
    // multiples of the vector. With a vector of magnitude 2 and length_ of 10, the value 3 becomes
    // 60.
    factor = AsNumber(P(Simple(AsRef(P(b, 2)), "VECTOR"), 2)) * length_;
  } else if (bt == "CIRCLE" || bt == "ELLIPSE") {
    factor = angle_;
    const Record& ax = Simple(AsRef(P(b, 1)), "AXIS2_PLACEMENT_3D");
    // Without a reference direction OCCT chose the X axis itself, so an angle from the file has no
    // agreed zero to start from. Points still fix the ends if both are given; otherwise the full
    // turn is returned.
    if (master != 1 && P(ax, 3).kind == Value::Kind::Unset) {
      if (isPoint) {
        master = 1;
      } else {
        return sense ? new Geom_TrimmedCurve(basis, 0., 2. * M_PI, true)
                     : new Geom_TrimmedCurve(basis, 2. * M_PI, 0., false);
      }
    }
  }
  double t1 = 0, t2 = 0;
  if (!TrimParameter(basis, trim1, master, factor, t1) || !TrimParameter(basis, trim2, master, factor, t2))
    Refuse("a trimmed curve without its trimming");
  const double cf = basis->FirstParameter(), cl = basis->LastParameter();
  // Lines are practically unbounded, but a spline ends at its last knot, and a trim slightly past
  // it would be rejected by Geom_TrimmedCurve. On a periodic curve a parameter outside the base
  // range is still meaningful, so it is kept.
  if (!basis->IsPeriodic()) {
    t1 = std::clamp(t1, cf, cl);
    t2 = std::clamp(t2, cf, cl);
  }
  if (std::fabs(t1 - t2) < Precision::PConfusion()) Refuse("a trimmed curve of no length");
  // With the sense reversed the ends are swapped and the piece is turned round. For t1 = 5 and t2
  // = 2 on a line, the part from 2 to 5 is cut and reversed, so it still starts at the point of
  // t1.
  return sense ? new Geom_TrimmedCurve(basis, t1, t2, true) : new Geom_TrimmedCurve(basis, t2, t1, false);
}

// Returns the cached curve or builds and caches it. Callers share the returned handle, so changing
// the curve in place would change it for the other users of the same id.
Handle(Geom_Curve) Direct::Curve(std::uint64_t id) {
  if (auto c = curves_.find(id); c != curves_.end()) return c->second;
  // A trimmed curve names its basis: a file whose curves name each other round is not handled.
  if (!depth_.insert(id).second) Refuse("curves that refer to themselves");
  Handle(Geom_Curve) curve;
  const Instance& in = Inst(id);
  if (in.recordCount != 1) {
    curve = BSplineCurve(id);
  } else {
    const Record& r = m_.FirstRecord(in);
    const std::string_view t = r.type;
    if (t == "LINE") {
      const gp_Pnt p = Point(AsRef(P(r, 1)));
      const Record& v = Simple(AsRef(P(r, 2)), "VECTOR");
      // The direction as OCCT's transfer makes it: of the vector scaled to length units.
      const gp_XYZ d = Direction(AsRef(P(v, 1))).XYZ() * AsNumber(P(v, 2)) * length_;
      // Both sides are squared, which spares a root; gp_Dir below needs a vector with a length.
      if (d.SquareModulus() < Precision::Confusion() * Precision::Confusion()) Refuse(Label(id) + " is a line without a direction");
      curve = new Geom_Line(p, gp_Dir(d));
    } else if (t == "CIRCLE") {
      curve = new Geom_Circle(Placement(AsRef(P(r, 1))), PositiveLength(P(r, 2), id));
    } else if (t == "ELLIPSE") {
      const double a = PositiveLength(P(r, 2), id), b = PositiveLength(P(r, 3), id);
      // Geom_Ellipse requires the major radius first and not less than the minor; equal radii
      // pass.
      if (a < b) Refuse(Label(id) + " is an ellipse with its axes swapped");
      curve = new Geom_Ellipse(Placement(AsRef(P(r, 1))), a, b);
    } else if (t == "B_SPLINE_CURVE_WITH_KNOTS") {
      curve = BSplineCurve(id);
    } else if (t == "TRIMMED_CURVE") {
      curve = TrimmedCurve(r);
    } else {
      Refuse("a curve of type " + std::string(t));
    }
  }
  depth_.erase(id);
  curves_.emplace(id, curve);
  return curve;
}

// One TopoDS_Vertex is kept per id, so edges naming the same vertex share its underlying shape.
// That sharing is what connects the edges; vertices made separately at the same point would leave
// them apart.
TopoDS_Vertex Direct::Vertex(std::uint64_t id) {
  if (auto v = vertices_.find(id); v != vertices_.end()) return v->second;
  const Record& r = Simple(id, "VERTEX_POINT");
  TopoDS_Vertex v;
  builder_.MakeVertex(v, Point(AsRef(P(r, 1))), Precision::Confusion());
  vertices_.emplace(id, v);
  return v;
}

// Reads references and the sense flag without building geometry; the ids are resolved later by
// whoever needs them.
Direct::EdgeCurve Direct::EdgeOf(std::uint64_t id) const {
  const Record& r = Simple(id, "EDGE_CURVE");
  EdgeCurve e;
  e.start = AsRef(P(r, 1));
  e.end = AsRef(P(r, 2));
  e.geometry = AsRef(P(r, 3));
  e.sameSense = AsBool(P(r, 4));
  return e;
}

// Resolves an edge's geometry to the id of its 3D curve. A surface curve wraps that curve as
// attribute 1 beside its p-curves; other geometry is taken to be the curve itself.
std::uint64_t Direct::Curve3d(std::uint64_t geometry) const {
  const Instance& in = Inst(geometry);
  if (in.recordCount != 1) return geometry;
  const Record& r = m_.FirstRecord(in);
  if (r.type == "PCURVE") Refuse("an edge given by a p-curve alone");
  if (!IsSurfaceCurve(r.type)) return geometry;
  return AsRef(P(r, 1));
}

// Builds the curve in the file's own parameters, with no length or angle factor applied. A new
// object is made on each call, which lets PCurve change it in place.
Handle(Geom2d_Curve) Direct::Curve2d(std::uint64_t id) const {
  const Instance& in = Inst(id);
  const std::string_view t = in.recordCount == 1 ? m_.FirstRecord(in).type : std::string_view();
  if (t == "LINE") {
    const Record& r = m_.FirstRecord(in);
    const Record& v = Simple(AsRef(P(r, 2)), "VECTOR");
    const gp_Vec2d d(Direction2d(AsRef(P(v, 1))).XY() * AsNumber(P(v, 2)));
    if (d.SquareMagnitude() <= gp::Resolution() * gp::Resolution()) Refuse(Label(id) + " is a line without a direction");
    // The vector's magnitude is lost here, since gp_Dir2d normalizes; it serves to catch a null
    // vector above.
    return new Geom2d_Line(Point2d(AsRef(P(r, 1))), gp_Dir2d(d));
  }
  if (t == "CIRCLE") {
    const Record& r = m_.FirstRecord(in);
    const Record& ax = Simple(AsRef(P(r, 1)), "AXIS2_PLACEMENT_2D");
    gp_Dir2d x(1, 0);
    if (P(ax, 2).kind != Value::Kind::Unset) x = Direction2d(AsRef(P(ax, 2)));
    const double radius = AsNumber(P(r, 2));
    if (!(radius > 0)) Refuse(Label(id) + " has a radius that is not positive");
    return new Geom2d_Circle(gp_Ax2d(Point2d(AsRef(P(ax, 1))), x), radius);
  }
  // A complex instance matches none of the type names and is sent here by its record count.
  if (t == "B_SPLINE_CURVE_WITH_KNOTS" || in.recordCount > 1)
    return BSplineCurveOf<Geom2d_BSplineCurve, TColgp_Array1OfPnt2d>(id, [this](std::uint64_t p) { return Point2d(p); });
  Refuse("a p-curve of type " + std::string(TypeOf(id)));
}

// Fetches the 2D curve and rescales it from the file's surface parameters to OCCT's. Angles take
// angle_ and lengths take length_, so the two directions may need different factors.
Handle(Geom2d_Curve) Direct::PCurve(std::uint64_t id, const Handle(Geom_Surface)& surface) const {
  const Record& pc = Simple(id, "PCURVE");
  const Record& dr = Simple(AsRef(P(pc, 2)), "DEFINITIONAL_REPRESENTATION");
  const std::vector<std::uint64_t> items = RefList(P(dr, 1));
  if (items.empty()) Refuse("a p-curve without a curve");
  // The first item of the representation is used and further ones are ignored.
  Handle(Geom2d_Curve) c = Curve2d(items.front());
  double uf = 1, vf = 1;
  if (surface->IsKind(STANDARD_TYPE(Geom_SphericalSurface)) || surface->IsKind(STANDARD_TYPE(Geom_ToroidalSurface))) {
    uf = vf = angle_;
  } else if (surface->IsKind(STANDARD_TYPE(Geom_CylindricalSurface))) {
    uf = angle_;
    vf = length_;
  } else if (surface->IsKind(STANDARD_TYPE(Geom_ConicalSurface))) {
    uf = angle_;
    // STEP measures a cone's V along the axis, OCCT along the slanted side, which is longer by 1 /
    // cos of the half angle. At 60 degrees a height of 10 becomes a V of 20.
    vf = length_ / std::cos(Handle(Geom_ConicalSurface)::DownCast(surface)->SemiAngle());
  } else if (surface->IsKind(STANDARD_TYPE(Geom_Plane))) {
    Refuse("a p-curve on a plane");
  } else {
    // Surfaces such as B-splines have parameters set by their knots, not by units, so the curve
    // needs no scaling.
    return c;
  }
  // Different factors turn a circle into an ellipse, which a Geom2d_Circle cannot hold. As a
  // B-spline it can be scaled exactly through its poles.
  if (c->IsKind(STANDARD_TYPE(Geom2d_Circle))) c = Geom2dConvert::CurveToBSplineCurve(c);
  gp_GTrsf2d tu, tv;
  // The affinity about the V axis stretches distances from that axis, which is U; the one about
  // the U axis stretches V.
  tu.SetAffinity(gp::OY2d(), uf);
  tv.SetAffinity(gp::OX2d(), vf);
  if (const Handle(Geom2d_Line) line = Handle(Geom2d_Line)::DownCast(c)) {
    const gp_Pnt2d loc = line->Location();
    const gp_Dir2d dir = line->Direction();
    line->SetLocation(gp_Pnt2d(loc.X() * uf, loc.Y() * vf));
    // The scaled direction is normalized again, so the line's parameter goes on measuring length,
    // now in the scaled plane.
    line->SetDirection(gp_Dir2d(dir.X() * uf, dir.Y() * vf));
  } else if (const Handle(Geom2d_BSplineCurve) bs = Handle(Geom2d_BSplineCurve)::DownCast(c)) {
    for (int i = 1; i <= bs->NbPoles(); ++i) {
      gp_XY xy = bs->Pole(i).XY();
      tu.Transforms(xy);
      tv.Transforms(xy);
      bs->SetPole(i, gp_Pnt2d(xy));
    }
  }
  return c;
}

}  // namespace kivu::pk::xt::step_direct
