// Receiving a decoded part file into the store.
//
// Two phases: the plan walks every chain and ring of the graph (with cycle guards), checks that the
// pieces fit together and converts the geometry; only then are tags reserved in the file's node order
// and the entities built, so a bad file leaves the store as it was.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <new>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "pk/api/pk_types.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Point.h"
#include "pk/geometry/Surface.h"
#include "pk/geometry/Transform.h"
#include "pk/store/Builder.h"
#include "pk/store/PartOps.h"
#include "pk/xt/XtStore.h"

namespace kivu::pk::xt {

namespace {

using store::Tag;
using store::TagList;

// Carries a PK error code and its message from any depth of the receiver up to ReceiveGraph, which
// turns it into an XtStatus. It does not derive from std::exception, so it needs a catch clause of
// its own there.
struct ReceiveError {
  int code;
  std::string message;
};

// Never returns, and the attribute tells the compiler so. Callers rely on this: they dereference a
// pointer straight after the null check that calls it, and switch statements end in it without
// returning a value.
[[noreturn]] void Corrupt(std::string message) { throw ReceiveError{PK_ERROR_corrupt_file, std::move(message)}; }

// Names a node by type and index for messages, so that a refusal can be traced to the node in the
// file.
std::string Where(const XtNode& n) { return NodeTypeName(n.type) + " node " + std::to_string(n.index); }

// Compares exactly with the null marker, so the test has to come before any arithmetic on the
// value; a scaled or shifted null would pass as a number.
bool IsNull(double v) { return v == kNullReal; }

// Keys of synthesized entities (V5 files have no regions): below every node index.
long long SynthKey(const XtNode& body, int k) { return -(static_cast<long long>(body.index) * 4 + k); }

// ---- Bounds of sound geometry ------------------------------------------------------------------------
// The format's size box and resolution, in metres: a part lies inside [-500, 500]^3 and points closer
// than 1e-8 are one. The reference points of analytic geometry (centres, points on axes and planes)
// lie within reach of the box, radii are above the resolution and below ten times the box size, and
// unit vectors are unit. Geometry past these bounds is no part a kernel could have written: it is
// refused with the node and the value, before anything is built from it.
constexpr double kBoxHalf = 500.0;
constexpr double kLinearResolution = 1e-8;
constexpr double kMaxRadius = 1e4;
// 500 + 10000 = 10500 m. A circle of the greatest radius that touches the box at x = 500 can have
// its centre at x = 10500, so reference points need this wider limit, while points of the part
// itself stay within kBoxHalf.
constexpr double kReach = kBoxHalf + kMaxRadius;
// One tolerance serves three tests: the length of a unit vector, the cosine between two frame
// axes, and the sum of squares of a cone's sine and cosine. A length of 1.0000005 passes and one
// of 1.00001 is refused.
constexpr double kUnitTolerance = 1e-6;
constexpr int kMaxDegree = 25;

// Formats with six significant digits, for messages only. The longest such text, a signed number
// with a three-digit exponent, fits easily in the 32 characters.
std::string ShortNumber(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6g", v);
  return buf;
}

// ---- Geometry records ------------------------------------------------------------------------------

class GeomReader {
 public:
  // Keeps a reference, so the graph must outlive the reader. Results are cached by node index: a
  // surface shared by two faces becomes one shared object, and the build phase gets back the very
  // objects that were checked while planning.
  explicit GeomReader(const XtGraph& g) : g_(g) {}

  // For vectors that must be there: one null component is enough to refuse the node. OptVec makes
  // the same test but reports the vector as absent.
  geom::Vec3 Vec(const XtNode& n, std::string_view field) const {
    const auto v = n.Vector(field);
    if (IsNull(v[0]) || IsNull(v[1]) || IsNull(v[2]))
      Corrupt(Where(n) + " has no value for its vector '" + std::string(field) + "'");
    return {v[0], v[1], v[2]};
  }
  // A vector with some components null counts as absent as a whole; (1, null, 0) gives nullopt,
  // not a vector with a hole in it.
  std::optional<geom::Vec3> OptVec(const XtNode& n, std::string_view field) const {
    const auto v = n.Vector(field);
    if (IsNull(v[0]) || IsNull(v[1]) || IsNull(v[2])) return std::nullopt;
    return geom::Vec3{v[0], v[1], v[2]};
  }
  double Real(const XtNode& n, std::string_view field) const {
    const double v = n.Real(field, 0.0);
    if (IsNull(v)) Corrupt(Where(n) + " has no value for '" + std::string(field) + "'");
    return v;
  }
  // A point of the part, inside the size box (limit kBoxHalf), or a reference point of analytic
  // geometry, within its reach (kReach).
  geom::Vec3 Position(const XtNode& n, std::string_view field, double limit) const {
    const geom::Vec3 p = Vec(n, field);
    CheckInside(n, std::string(field), p, limit);
    return p;
  }
  static void CheckInside(const XtNode& n, const std::string& what, const geom::Vec3& p, double limit) {
    // The box is a cube, so the largest coordinate counts and not the distance from the origin:
    // (400, 400, 400) is inside the 500 m limit although it lies about 693 m away.
    const double far = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    // The relative slack lets a point on the face of the box pass despite rounding; at 500 m it
    // amounts to 5e-10 m.
    if (far > limit * (1 + 1e-12))
      Corrupt(Where(n) + " has its " + what + " at (" + ShortNumber(p.x) + ", " + ShortNumber(p.y) + ", " + ShortNumber(p.z) + "), outside " +
              (limit == kBoxHalf ? "the size box of +-500 m" : "the reach of the size box (+-" + ShortNumber(limit) + " m)"));
  }
  // Checks the length but returns the vector as read, without normalising it, so the file's digits
  // are kept.
  geom::Vec3 Direction(const XtNode& n, std::string_view field) const {
    const geom::Vec3 d = Vec(n, field);
    const double length = geom::Norm(d);
    // Written as a negated <= on purpose: comparisons with NaN are false, so a NaN length is
    // refused too. The range tests on radii, offsets, scales and weights use the same form.
    if (!(std::fabs(length - 1.0) <= kUnitTolerance))
      Corrupt(Where(n) + " has its " + std::string(field) + " of length " + ShortNumber(length) + " where a unit vector belongs");
    return d;
  }
  // Two unit vectors of a frame (an axis and the x direction) are at right angles.
  static void CheckFrame(const XtNode& n, const geom::Vec3& axis, const geom::Vec3& x) {
    // The dot product equals the cosine only for unit vectors, so both arguments must have come
    // through Direction first. Without a right angle the two could not serve as axes of one frame.
    const double cosine = geom::Dot(axis, x);
    if (!(std::fabs(cosine) <= kUnitTolerance))
      Corrupt(Where(n) + " has an x axis at an angle of cosine " + ShortNumber(cosine) + " to its axis, not a right angle");
  }
  // The lower limit is a parameter because a cone may have radius 0 at its reference point; the
  // other callers keep the resolution as the least radius. A null value is already refused by
  // Real.
  double Radius(const XtNode& n, std::string_view field, double least = kLinearResolution) const {
    const double r = Real(n, field);
    if (!(r >= least && r <= kMaxRadius))
      Corrupt(Where(n) + " has " + std::string(field) + " " + ShortNumber(r) + ", outside " + ShortNumber(least) + " to " +
              ShortNumber(kMaxRadius) + " m");
    return r;
  }
  // Keeps "not given" apart from 0, which matters for values such as a start parameter, where 0 is
  // a proper value.
  static std::optional<double> OptReal(const XtNode& n, std::string_view field) {
    const double v = n.Real(field);
    if (IsNull(v)) return std::nullopt;
    return v;
  }
  // Also called by the body planner for faces and fins, where the result is dropped and only the
  // check matters. After it has passed, the build phase can test for '-' alone and take anything
  // else as '+'.
  static char Sense(const XtNode& n) {
    const char c = n.Char("sense", '+');
    if (c != '+' && c != '-') Corrupt(Where(n) + " has sense '" + QuotedText(std::string(1, c)) + "'");
    return c;
  }
  // Follows a pointer that must be set. Type 0 accepts any node and leaves the choice to the
  // caller, as CurveAt and SurfaceAt do, since a curve or surface may be one of many node types.
  // The index k picks an element of an array field.
  const XtNode& Need(const XtNode& n, std::string_view field, int type, int k = 0) const {
    const XtNode* t = g_.Follow(n, field, k);
    if (t == nullptr) Corrupt(Where(n) + " has no '" + std::string(field) + "'");
    if (type != 0 && t->type != type)
      Corrupt(Where(n) + " field '" + std::string(field) + "' names a " + NodeTypeName(t->type));
    return *t;
  }

  // The same nine types appear in MakeCurve and CurveClass, and the three must change together. A
  // type added here alone would get through planning and then be refused by MakeCurve as no curve.
  static bool IsCurveNode(int t) {
    return t == 30 || t == 31 || t == 32 || t == 38 || t == 130 || t == 133 || t == 134 || t == 137 || t == 200;
  }
  // Must list the same types as MakeSurface and SurfaceClass, for the same reason as the curve
  // list. Points are in neither list and are told apart by type 29.
  static bool IsSurfaceNode(int t) {
    return t == 50 || t == 51 || t == 52 || t == 53 || t == 54 || t == 56 || t == 59 || t == 60 || t == 67 ||
           t == 68 || t == 120 || t == 124 || t == 201;
  }

  // A point refers to no other geometry, so it needs neither the cycle guard nor the depth count
  // that curves and surfaces have. Its position belongs to the part and must lie in the size box.
  geom::PointPtr Point(const XtNode& n) {
    if (n.type != 29) Corrupt(Where(n) + " is not a point");
    auto it = points_.find(n.index);
    if (it != points_.end()) return it->second;
    auto p = std::make_shared<const geom::Point>(Position(n, "pvec", kBoxHalf));
    points_.emplace(n.index, p);
    return p;
  }

  // Recursive through MakeCurve, which calls back here and into Surface for the geometry a curve
  // is defined from. The node is marked between Enter and Leave and cached only when complete, so
  // an unfinished object is never handed out. If MakeCurve throws, the mark stays, but the whole
  // receive ends with it.
  geom::CurvePtr Curve(const XtNode& n) {
    auto it = curves_.find(n.index);
    if (it != curves_.end()) return it->second;
    Enter(n);
    geom::CurvePtr c = MakeCurve(n);
    Leave(n);
    curves_.emplace(n.index, c);
    return c;
  }

  // Works as Curve does and shares its marks, so a cycle that runs through both kinds, say a swept
  // surface whose section lies on that same surface, is still found.
  geom::SurfacePtr Surface(const XtNode& n) {
    auto it = surfaces_.find(n.index);
    if (it != surfaces_.end()) return it->second;
    Enter(n);
    geom::SurfacePtr s = MakeSurface(n);
    Leave(n);
    surfaces_.emplace(n.index, s);
    return s;
  }

  // Makes a new object at each call; the receiver keeps those of instances in its own table. The
  // matrix entries are taken in file order, and each of the nine must have a value.
  geom::TransformPtr Transform(const XtNode& n) {
    auto t = std::make_shared<geom::Transform>();
    const auto m = n.Items("rotation_matrix");
    if (m.size() != 9) Corrupt(Where(n) + " has no rotation matrix");
    for (int i = 0; i < 9; ++i) {
      if (IsNull(m[i])) Corrupt(Where(n) + " has a null rotation entry");
      t->rotation[i] = m[i];
    }
    t->translation = Position(n, "translation_vector", kReach);
    t->scale = Real(n, "scale");
    if (!(t->scale > 0.0)) Corrupt(Where(n) + " has scale " + ShortNumber(t->scale) + ", not a positive number");
    t->flag = n.Int("flag");
    // A null flag is stored as 0, so that the null marker does not travel on as a flag value.
    if (t->flag == kNullInt) t->flag = 0;
    // An optional second node holds corrections that are added entry by entry to the values
    // already read: 0.6 with a correction of 1e-9 becomes 0.600000001. A null correction leaves
    // its entry alone, and a translation correction with any null component is ignored.
    if (const XtNode* p = g_.Follow(n, "precision")) {
      const auto pm = p->Items("rotation_matrix");
      for (size_t i = 0; i < pm.size() && i < 9; ++i)
        if (!IsNull(pm[i])) t->rotation[i] += pm[i];
      if (auto pv = OptVec(*p, "translation_vector")) t->translation += *pv;
    }
    return t;
  }

  // The geometry nodes that a curve or surface node is defined from, in field order (the nodes its
  // geometric-owner records name). The 2-D curve of an SP-curve is part of the SP-curve, not listed.
  std::vector<const XtNode*> Dependencies(const XtNode& n) const {
    // Direct dependencies only; CloseGeometry repeats the call on each node it adds and so reaches
    // the deeper ones. BuildGeometry calls it again to give the store the matching tags, so both
    // uses see the same list.
    std::vector<const XtNode*> deps;
    // Drops pointers that are unset or lead to something other than a curve or surface. No error
    // is raised here, because the conversion of the same node refuses what it cannot do without.
    auto add = [&](std::string_view field, int k = 0) {
      if (const XtNode* t = g_.Follow(n, field, k))
        if (IsCurveNode(t->type) || IsSurfaceNode(t->type)) deps.push_back(t);
    };
    switch (n.type) {
      case 133: add("basis_curve"); break;
      case 137: add("surface"); add("original"); break;
      case 38: add("surface", 0); add("surface", 1); break;
      // Both boundaries are listed even when MakeSurface leaves one out of the geometry record to
      // break a cycle, so the entity's dependencies can name more than the record holds.
      case 56: add("surface", 0); add("surface", 1); add("boundary", 0); add("boundary", 1); add("spine"); break;
      case 59: add("blend"); break;
      case 60: add("surface"); break;
      case 67: add("section"); break;
      case 68: add("profile"); break;
      case 120:
      case 130: {
        // A negative field number means that the node's layout lacks the field, and the loop then
        // does not run.
        const int f = n.Field("internal_geom");
        for (int k = 0; f >= 0 && k < n.Elements(f); ++k) add("internal_geom", k);
        break;
      }
      default: break;
    }
    return deps;
  }

 private:
  // Geometry is defined from other geometry a few levels deep at most; a deeper nesting is hostile (and
  // would exhaust the stack).
  static constexpr size_t kMaxGeometryDepth = 32;
  // Insertion fails when the node is already being made further up the call stack, which is how a
  // cycle shows: an offset surface whose base surface is itself enters twice. The set's size is
  // the present nesting, so the 33rd node in one chain of definitions is refused.
  void Enter(const XtNode& n) {
    if (!visiting_.insert(n.index).second) Corrupt("geometry defined from itself at " + Where(n));
    if (visiting_.size() > kMaxGeometryDepth) Corrupt("geometry nested more than 32 deep at " + Where(n));
  }
  // Taking the node out keeps the set a record of the present nesting. Without this, the depth
  // limit would count all geometry converted so far and refuse the 33rd item of an ordinary part.
  void Leave(const XtNode& n) { visiting_.erase(n.index); }

  // Accepts any curve type, so Need is called with type 0 and the family is tested here, before
  // the recursion.
  geom::CurvePtr CurveAt(const XtNode& n, std::string_view field) {
    const XtNode& t = Need(n, field, 0);
    if (!IsCurveNode(t.type)) Corrupt(Where(n) + " field '" + std::string(field) + "' names a " + NodeTypeName(t.type));
    return Curve(t);
  }
  geom::SurfacePtr SurfaceAt(const XtNode& n, std::string_view field, int k = 0) {
    const XtNode& t = Need(n, field, 0, k);
    if (!IsSurfaceNode(t.type))
      Corrupt(Where(n) + " field '" + std::string(field) + "' names a " + NodeTypeName(t.type));
    return Surface(t);
  }

  // Reads the array node behind a pointer field. The values are taken from the last field of the
  // array node's layout, whatever its name, so one function serves vertices, knots,
  // multiplicities, reals, integers and points. An unset pointer gives an empty list, so callers
  // that need values must check the count; integers come back as doubles and are cast by the
  // caller.
  std::vector<double> Values(const XtNode& n, std::string_view field, int type) {
    const XtNode* t = g_.Follow(n, field);
    if (t == nullptr) return {};
    if (t->type != type) Corrupt(Where(n) + " field '" + std::string(field) + "' names a " + NodeTypeName(t->type));
    return t->Items(t->layout->fields.back().name);
  }

  // The vertices of a B-curve or B-surface in space: positive weights, and poles inside the size box.
  static void CheckVertices(const XtNode& n, const std::vector<double>& v, size_t count, int dim, bool rational) {
    // Expects at least count times dim values and a dimension of 3 or more, which both callers
    // have checked by then. Vertex i starts at position i * dim.
    for (size_t i = 0; i < count; ++i) {
      const double* c = v.data() + i * static_cast<size_t>(dim);
      // Rational vertices hold coordinates already multiplied by the weight, with the weight last.
      // The weight is tested before dividing by it: (200, 0, 0, 0.5) stands for x = 400 and
      // passes, while (300, 0, 0, 0.5) stands for x = 600 and is outside the box.
      const double w = rational ? c[dim - 1] : 1.0;
      if (!(w > 0.0)) Corrupt(Where(n) + " has vertex " + std::to_string(i) + " of weight " + ShortNumber(w) + ", not positive");
      CheckInside(n, "vertex " + std::to_string(i), {c[0] / w, c[1] / w, c[2] / w}, kBoxHalf);
    }
  }

  // Reads the counts first, then tests them, and only then uses them as sizes and indices. The
  // order matters: a negative count cast to size_t would become a huge one.
  geom::NurbsCurveData NurbsCurve(const XtNode& n) {
    geom::NurbsCurveData d;
    d.degree = n.Int("degree");
    d.n_vertices = n.Int("n_vertices");
    d.vertex_dim = n.Int("vertex_dim");
    d.n_knots = n.Int("n_knots");
    d.knot_type = n.Int("knot_type");
    d.periodic = n.Logical("periodic");
    d.closed = n.Logical("closed");
    d.rational = n.Logical("rational");
    d.curve_form = n.Int("curve_form");
    // A rational vertex needs room for its weight besides at least one coordinate, hence the
    // dimension of 2 or more in that case.
    if (d.degree < 1 || d.degree > kMaxDegree || d.n_vertices < 1 || d.n_knots < 2 || d.vertex_dim < 1 ||
        d.vertex_dim > 4 || (d.rational && d.vertex_dim < 2))
      Corrupt(Where(n) + " has degree " + std::to_string(d.degree) + ", " + std::to_string(d.n_vertices) +
              " vertices of dimension " + std::to_string(d.vertex_dim) + " and " + std::to_string(d.n_knots) +
              " knots (degrees run from 1 to " + std::to_string(kMaxDegree) + ")");
    // The limit is tested before the vertex array is copied, so an absurd count is refused without
    // that work.
    if (d.n_vertices > ReadLimits().maxCurvePoles)
      Corrupt(Where(n) + " has " + std::to_string(d.n_vertices) + " vertices, more than the " +
              std::to_string(ReadLimits().maxCurvePoles) + " a curve may have");
    d.vertices = Values(n, "bspline_vertices", 45);
    const size_t need = static_cast<size_t>(d.n_vertices) * static_cast<size_t>(d.vertex_dim);
    // Surplus values are accepted and kept; only the first n_vertices * vertex_dim of them are
    // checked for nulls and used in the tests here.
    if (d.vertices.size() < need)
      Corrupt(Where(n) + " needs " + std::to_string(need) + " vertex values but has " + std::to_string(d.vertices.size()));
    for (size_t i = 0; i < need; ++i)
      if (IsNull(d.vertices[i])) Corrupt(Where(n) + " has a null vertex value");
    // The vertices of a curve in space lie with the part; those of a curve in a surface's parameter
    // plane (dimension 2, or 3 when rational) are parameters and have no such bound.
    if (d.vertex_dim - (d.rational ? 1 : 0) == 3) CheckVertices(n, d.vertices, d.n_vertices, d.vertex_dim, d.rational);
    // Knots are stored as distinct values with a multiplicity each, in two arrays that run in
    // step. Both must hold at least n_knots entries before the loop below indexes them.
    for (double m : Values(n, "knot_mult", 127)) d.knot_mult.push_back(static_cast<int>(m));
    d.knots = Values(n, "knots", 128);
    if (d.knot_mult.size() < static_cast<size_t>(d.n_knots) || d.knots.size() < static_cast<size_t>(d.n_knots))
      Corrupt(Where(n) + " has fewer knots or multiplicities than its " + std::to_string(d.n_knots) + " knots");
    // Wider than the counts it adds up, so that a long list of multiplicities cannot overflow the
    // sum.
    long long sum = 0;
    for (int i = 0; i < d.n_knots; ++i) {
      if (d.knot_mult[i] < 1 || IsNull(d.knots[i])) Corrupt(Where(n) + " has a bad knot " + std::to_string(i));
      if (d.knot_mult[i] > d.degree + 1)
        Corrupt(Where(n) + " has knot " + std::to_string(i) + " of multiplicity " + std::to_string(d.knot_mult[i]) +
                ", above its degree " + std::to_string(d.degree) + " plus one");
      // Each knot must be strictly greater than the one before, because a repeated knot is
      // expressed by its multiplicity and not by a second entry.
      if (i > 0 && d.knots[i] <= d.knots[i - 1]) Corrupt(Where(n) + " has knots that do not increase");
      sum += d.knot_mult[i];
    }
    // The knot vector written out in full has one entry for each vertex plus the degree plus one.
    // A cubic with 4 vertices needs 4 + 3 + 1 = 8, as given by two end knots of multiplicity 4.
    if (sum != d.n_vertices + d.degree + 1)
      Corrupt(Where(n) + " has knot multiplicities summing to " + std::to_string(sum) + " for " +
              std::to_string(d.n_vertices) + " vertices of degree " + std::to_string(d.degree));
    return d;
  }

  // Takes a pointer so that an unset form simply yields nullopt. The turns are taken over only
  // when exactly two are given; otherwise the record keeps its initial value.
  std::optional<geom::HelixCurveForm> HelixCurve(const XtNode* n) {
    if (n == nullptr) return std::nullopt;
    geom::HelixCurveForm h;
    h.axis_pt = Vec(*n, "axis_pt");
    h.axis_dir = Vec(*n, "axis_dir");
    h.point = Vec(*n, "point");
    h.hand = n->Char("hand", '+');
    const auto t = n->Items("turns");
    if (t.size() == 2) h.turns = {t[0], t[1]};
    h.pitch = n->Real("pitch", 0.0);
    h.tol = n->Real("tol", 0.0);
    return h;
  }

  geom::CurvePtr BCurveOf(const XtNode& n) {
    // The curve's own node holds little besides pointers: the shape is in the node behind 'nurbs',
    // which is required, and the extra record behind 'data' is optional, as is the helix form
    // inside it.
    geom::NurbsCurveData nurbs = NurbsCurve(Need(n, "nurbs", 136));
    std::optional<geom::CurveDataRecord> data;
    if (const XtNode* cd = g_.Follow(n, "data")) {
      if (cd->type != 135) Corrupt(Where(n) + " field 'data' names a " + NodeTypeName(cd->type));
      geom::CurveDataRecord r;
      r.self_int = cd->Int("self_int", 1);
      if (const XtNode* af = g_.Follow(*cd, "analytic_form")) r.analytic_form = HelixCurve(af);
      data = r;
    }
    return std::make_shared<const geom::BCurve>(std::move(nurbs), data, Sense(n));
  }

  // Reads one end of an intersection curve or blend. Callers decide whether a limit is required:
  // an intersection curve must have both, a blend may lack either.
  geom::LimitData Limit(const XtNode& n) {
    geom::LimitData l;
    l.type = n.Char("type", 'H');
    l.term_use = n.Char("term_use", '?');
    const auto h = n.Items("hvec");
    // Points are stored as flat triples, and the condition stops before an incomplete last triple.
    // In messages they count from 1, so i = 3 is point 2.
    for (size_t i = 0; i + 2 < h.size(); i += 3) {
      l.hvec.push_back({h[i], h[i + 1], h[i + 2]});
      // A point with a null first coordinate is still added, so that the later ones keep their
      // places; it is only excused from the box test. CheckOnBothSurfaces skips such points in the
      // same way.
      if (!IsNull(h[i])) CheckInside(n, "point " + std::to_string(i / 3 + 1), l.hvec.back(), kBoxHalf);
    }
    return l;
  }

  // The chart points and the points of the limits lie on the intersection, so on both surfaces. A
  // layout read with a field too many or too few moves them (the sign of a coordinate taken for a
  // character field), so a point off either surface means the node was misread or is damaged.
  static void CheckOnBothSurfaces(const XtNode& n, const geom::IntersectionData& d) {
    std::vector<std::pair<std::string, geom::Vec3>> points;
    for (size_t i = 0; i < d.chart.hvec.size(); ++i)
      points.emplace_back("chart point " + std::to_string(i + 1), d.chart.hvec[i]);
    for (const auto* limit : {&d.start, &d.end})
      for (const geom::Vec3& p : limit->hvec)
        points.emplace_back(std::string(limit == &d.start ? "start" : "end") + " point", p);
    double extent = 1.0;
    for (const auto& p : points) extent = std::max({extent, std::fabs(p.second.x), std::fabs(p.second.y), std::fabs(p.second.z)});
    const double tolerance = 1e-6 * extent;
    for (int k = 0; k < 2; ++k) {
      const geom::Surface* s = d.surface[k].get();
      // A surface that cannot be evaluated gives no verdict on the points, so the test against it
      // is left out; the other surface is still tested.
      if (s == nullptr || !s->IsEvaluable()) continue;
      for (const auto& [what, p] : points) {
        if (IsNull(p.x)) continue;
        geom::Vec2 uv;
        geom::Vec3 q;
        // Finds the parameters of the point on the surface and evaluates the surface there; the
        // distance between the point and the result shows how far off it lies. Where either step
        // fails there is nothing to compare, and the point is passed over.
        if (!s->Parameterise(p, uv) || !s->Eval(uv.u, uv.v, 0, 0, &q)) continue;
        const double off = geom::Distance(p, q);
        if (off > tolerance) {
          char buf[32];
          std::snprintf(buf, sizeof buf, "%.3g", off);
          Corrupt(Where(n) + ": its " + what + " lies " + buf + " off surface " + std::to_string(k + 1) +
                  " of the intersection");
        }
      }
    }
  }

  // Node type 122 marks external data, identified by a key string; other nodes carry a geometry
  // type number instead. Both kinds may bring a list of reals and one of integers, and an absent
  // list is simply empty.
  geom::PEData PE(const XtNode& n) {
    geom::PEData d;
    d.external = n.type == 122;
    if (n.type == 122) {
      if (const XtNode* k = g_.Follow(n, "key")) d.key = k->String("string");
    } else {
      d.geom_type = n.Int("geom_type");
    }
    d.reals = Values(n, "real_array", 83);
    for (double v : Values(n, "int_array", 82)) d.ints.push_back(static_cast<int>(v));
    return d;
  }

  std::vector<geom::GeomRef> InternalGeom(const XtNode& n) {
    std::vector<geom::GeomRef> refs;
    const int f = n.Field("internal_geom");
    for (int k = 0; f >= 0 && k < n.Elements(f); ++k) {
      const XtNode* t = g_.Follow(n, "internal_geom", k);
      // An unset entry keeps its place as an empty reference, so the others stay at their original
      // positions. Dependencies drops such entries, so its list can be shorter than this one.
      if (t == nullptr)
        refs.emplace_back(std::monostate{});
      else if (IsCurveNode(t->type))
        refs.emplace_back(Curve(*t));
      else
        refs.emplace_back(Surface(*t));
    }
    return refs;
  }

  // Reads and checks the fields for each curve type. Members in a braced initialiser are evaluated
  // from left to right, so the first bad field in the order written is the one reported.
  geom::CurvePtr MakeCurve(const XtNode& n) {
    const char sense = Sense(n);
    switch (n.type) {
      case 30:
        return std::make_shared<const geom::Line>(
            geom::LineData{Position(n, "pvec", kReach), Direction(n, "direction")}, sense);
      case 31: {
        geom::CircleData d{Position(n, "centre", kReach), Direction(n, "normal"), Direction(n, "x_axis"),
                           Radius(n, "radius")};
        CheckFrame(n, d.normal, d.x_axis);
        return std::make_shared<const geom::Circle>(d, sense);
      }
      case 32: {
        geom::EllipseData d{Position(n, "centre", kReach), Direction(n, "normal"), Direction(n, "x_axis"),
                            Radius(n, "major_radius"), Radius(n, "minor_radius")};
        CheckFrame(n, d.normal, d.x_axis);
        return std::make_shared<const geom::Ellipse>(d, sense);
      }
      case 134: return BCurveOf(n);
      case 133: {
        geom::TrimmedCurveData d;
        // Converts the underlying curve first, by recursion. The two end points belong to the part
        // and are held to the size box, unlike the centres and axis points of analytic curves.
        d.basis_curve = CurveAt(n, "basis_curve");
        d.point_1 = Position(n, "point_1", kBoxHalf);
        d.point_2 = Position(n, "point_2", kBoxHalf);
        d.parm_1 = Real(n, "parm_1");
        d.parm_2 = Real(n, "parm_2");
        return std::make_shared<const geom::TrimmedCurve>(std::move(d), sense);
      }
      case 137: {
        geom::SPCurveData d;
        d.surface = SurfaceAt(n, "surface");
        const XtNode& bc = Need(n, "b_curve", 134);
        // The cast is sound because Need has insisted on type 134, and for that type MakeCurve
        // returns what BCurveOf made, a BCurve.
        d.b_curve = std::static_pointer_cast<const geom::BCurve>(Curve(bc));
        // The original curve is optional, but CurveAt refuses an unset pointer, so the pointer is
        // tested first.
        if (g_.Follow(n, "original")) d.original = CurveAt(n, "original");
        d.tolerance_to_original = OptReal(n, "tolerance_to_original");
        return std::make_shared<const geom::SPCurve>(std::move(d), sense);
      }
      case 38: {
        geom::IntersectionData d;
        d.surface[0] = SurfaceAt(n, "surface", 0);
        d.surface[1] = SurfaceAt(n, "surface", 1);
        const XtNode& chart = Need(n, "chart", 40);
        d.chart.base_parameter = chart.Real("base_parameter", 0.0);
        // Some layouts have no such field; the scale is then 1.
        d.chart.base_scale = chart.Has("base_scale") ? chart.Real("base_scale", 1.0) : 1.0;
        d.chart.chart_count = chart.Int("chart_count");
        d.chart.chordal_error = chart.Real("chordal_error", 0.0);
        d.chart.angular_error = chart.Real("angular_error", 0.0);
        for (int k = 0; k < 2; ++k) {
          const double pe = chart.Item(chart.Field("parameter_error"), k);
          // A null error leaves the record's initial value in place, for each of the two
          // separately.
          if (!IsNull(pe)) d.chart.parameter_error[k] = pe;
        }
        const auto h = chart.Items("hvec");
        // Three values make a point, so 12 values must go with a stated count of 4. A difference
        // shows that the node was misread or damaged.
        if (static_cast<int>(h.size() / 3) != d.chart.chart_count)
          Corrupt(Where(chart) + " holds " + std::to_string(h.size() / 3) + " points but says " +
                  std::to_string(d.chart.chart_count));
        for (size_t i = 0; i + 2 < h.size(); i += 3) {
          // Unlike the points of a limit, a chart point may not be null, for the chart is the
          // sequence of points that describes the curve.
          if (IsNull(h[i])) Corrupt(Where(chart) + " has a null point");
          d.chart.hvec.push_back({h[i], h[i + 1], h[i + 2]});
          CheckInside(chart, "point " + std::to_string(i / 3 + 1), d.chart.hvec.back(), kBoxHalf);
        }
        d.start = Limit(Need(n, "start", 41));
        d.end = Limit(Need(n, "end", 41));
        // Has to come after the surfaces, the chart and both limits have been read, because it
        // compares their points with the surfaces.
        CheckOnBothSurfaces(n, d);
        if (const XtNode* id = g_.Follow(n, "intersection_data")) {
          geom::IntersectionUvData uv;
          uv.uv_type = id->Int("uv_type", 1);
          uv.values = id->Items("values");
          d.intersection_data = uv;
        }
        return std::make_shared<const geom::IntersectionCurve>(std::move(d), sense);
      }
      case 130: {
        geom::PECurveData d;
        d.type = n.Char("type", 'E');
        d.data = PE(Need(n, "data", 0));
        if (const XtNode* tf = g_.Follow(n, "tf")) d.tf = Transform(*tf);
        d.internal_geom = InternalGeom(n);
        return std::make_shared<const geom::PECurve>(std::move(d), sense);
      }
      case 200: {
        geom::PolylineData d;
        const XtNode& pd = Need(n, "data", 185);
        d.n_pvecs = pd.Int("n_pvecs");
        d.closed = pd.Logical("closed");
        d.base_parm = pd.Real("base_parm", 0.0);
        const auto v = Values(pd, "pvec", 85);
        // Flat triples again, each held to the size box before the polyline is made.
        for (size_t i = 0; i + 2 < v.size(); i += 3) {
          d.pvecs.push_back({v[i], v[i + 1], v[i + 2]});
          CheckInside(n, "point " + std::to_string(i / 3 + 1), d.pvecs.back(), kBoxHalf);
        }
        return std::make_shared<const geom::PolylineCurve>(std::move(d), sense);
      }
      default: Corrupt(Where(n) + " is not a curve");
    }
  }

  // An interval with one end missing is treated as absent altogether.
  static std::optional<geom::Interval> OptInterval(const XtNode& n, std::string_view field) {
    const auto v = n.Items(field);
    if (v.size() != 2 || IsNull(v[0]) || IsNull(v[1])) return std::nullopt;
    return geom::Interval{v[0], v[1]};
  }

  // The counterpart of MakeCurve. The sense is read first for each type, so a bad sense is
  // reported before any other field.
  geom::SurfacePtr MakeSurface(const XtNode& n) {
    const char sense = Sense(n);
    switch (n.type) {
      case 50: {
        geom::PlaneData d{Position(n, "pvec", kReach), Direction(n, "normal"), Direction(n, "x_axis")};
        CheckFrame(n, d.normal, d.x_axis);
        return std::make_shared<const geom::Plane>(d, sense);
      }
      case 51: {
        geom::CylinderData d{Position(n, "pvec", kReach), Direction(n, "axis"), Radius(n, "radius"),
                             Direction(n, "x_axis")};
        CheckFrame(n, d.axis, d.x_axis);
        return std::make_shared<const geom::Cylinder>(d, sense);
      }
      case 52: {
        // The radius at the reference point may be 0 (the apex); the half angle lies strictly
        // between 0 and a right angle, its sine and cosine on the unit circle.
        geom::ConeData d{Position(n, "pvec", kReach), Direction(n, "axis"), Radius(n, "radius", 0.0),
                         Real(n, "sin_half_angle"), Real(n, "cos_half_angle"), Direction(n, "x_axis")};
        CheckFrame(n, d.axis, d.x_axis);
        // Demanding both to be positive rules out 0 and a right angle. A sine of 0.5 with a cosine
        // of 0.8660254 gives 0.25 + 0.75 = 1 and passes; a sine and cosine of 0.5 each give 0.5
        // and are refused.
        if (!(d.sin_half_angle > 0.0 && d.cos_half_angle > 0.0 &&
              std::fabs(d.sin_half_angle * d.sin_half_angle + d.cos_half_angle * d.cos_half_angle - 1.0) <= kUnitTolerance))
          Corrupt(Where(n) + " has a half angle of sine " + ShortNumber(d.sin_half_angle) + " and cosine " +
                  ShortNumber(d.cos_half_angle) + ", which is no angle between 0 and a right angle");
        return std::make_shared<const geom::Cone>(d, sense);
      }
      case 53: {
        geom::SphereData d{Position(n, "centre", kReach), Radius(n, "radius"), Direction(n, "axis"),
                           Direction(n, "x_axis")};
        CheckFrame(n, d.axis, d.x_axis);
        return std::make_shared<const geom::Sphere>(d, sense);
      }
      case 54: {
        // The major radius may be 0 or negative (the apple and lemon forms), but less than the minor
        // one below 0, else the torus is empty.
        geom::TorusData d{Position(n, "centre", kReach), Direction(n, "axis"), Real(n, "major_radius"),
                          Radius(n, "minor_radius"), Direction(n, "x_axis")};
        CheckFrame(n, d.axis, d.x_axis);
        // With a minor radius of 2, a major radius of -1 leaves a sum of 1 and passes, while -2
        // leaves 0 and is refused. The minor radius has already been checked by Radius, so only
        // the major one needs limits here.
        if (!(d.major_radius + d.minor_radius >= kLinearResolution && d.major_radius <= kMaxRadius))
          Corrupt(Where(n) + " has major_radius " + ShortNumber(d.major_radius) + " for minor_radius " +
                  ShortNumber(d.minor_radius) + ", outside -" + ShortNumber(d.minor_radius) + " to " +
                  ShortNumber(kMaxRadius) + " m");
        return std::make_shared<const geom::Torus>(d, sense);
      }
      case 124: return BSurfaceOf(n, sense);
      case 60: {
        geom::OffsetSurfaceData d;
        d.check = n.Char("check", 'U');
        d.true_offset = n.Logical("true_offset", true);
        d.surface = SurfaceAt(n, "surface");
        d.offset = Real(n, "offset");
        // The offset may be negative or 0, so it is the magnitude that is limited.
        if (!(std::fabs(d.offset) <= kMaxRadius))
          Corrupt(Where(n) + " has offset " + ShortNumber(d.offset) + ", beyond " + ShortNumber(kMaxRadius) + " m");
        d.scale = n.Real("scale", 1.0);
        // A null scale means no scaling. The swept and spun surfaces treat theirs in the same way.
        if (IsNull(d.scale)) d.scale = 1.0;
        return std::make_shared<const geom::OffsetSurface>(std::move(d), sense);
      }
      case 67: {
        geom::SweptSurfaceData d;
        d.section = CurveAt(n, "section");
        // The sweep vector scales the v parameter; whether writers keep it unit is not settled, so
        // only a vector of no length (a surface of no extent) or past the box's reach is refused.
        d.sweep = Vec(n, "sweep");
        if (!(geom::Norm(d.sweep) >= kLinearResolution && geom::Norm(d.sweep) <= kReach))
          Corrupt(Where(n) + " has its sweep of length " + ShortNumber(geom::Norm(d.sweep)) + ", outside " +
                  ShortNumber(kLinearResolution) + " to " + ShortNumber(kReach) + " m");
        d.scale = n.Real("scale", 1.0);
        if (IsNull(d.scale)) d.scale = 1.0;
        return std::make_shared<const geom::SweptSurface>(std::move(d), sense);
      }
      case 68: {
        geom::SpunSurfaceData d;
        d.profile = CurveAt(n, "profile");
        d.base = Position(n, "base", kReach);
        d.axis = Direction(n, "axis");
        // The ends, their parameters and the x axis may be missing, and the record keeps that
        // apart from a value of 0.
        d.start = OptVec(n, "start");
        d.end = OptVec(n, "end");
        d.start_param = OptReal(n, "start_param");
        d.end_param = OptReal(n, "end_param");
        d.x_axis = OptVec(n, "x_axis");
        d.scale = n.Real("scale", 1.0);
        if (IsNull(d.scale)) d.scale = 1.0;
        return std::make_shared<const geom::SpunSurface>(std::move(d), sense);
      }
      case 56: {
        geom::BlendedEdgeData d;
        d.blend_type = n.Char("blend_type", 'R');
        d.surface[0] = SurfaceAt(n, "surface", 0);
        d.surface[1] = SurfaceAt(n, "surface", 1);
        d.spine = CurveAt(n, "spine");
        for (int k = 0; k < 2; ++k) {
          d.range[k] = n.Item(n.Field("range"), k);
          d.thumb_weight[k] = n.Item(n.Field("thumb_weight"), k);
          // A blend cannot do without its two ranges, but a missing thumb weight has a natural
          // value of 1.
          if (IsNull(d.range[k])) Corrupt(Where(n) + " has a null range");
          if (IsNull(d.thumb_weight[k])) d.thumb_weight[k] = 1.0;
          // A boundary that names this blend back cannot be held by an immutable record.
          const XtNode* b = g_.Follow(n, "boundary", k);
          // A blend and its boundary can name each other. If the blend is reached first, the
          // boundary made here finds the blend marked and leaves its own link empty; if the
          // boundary comes first, the blend leaves that boundary empty. Either way one link of the
          // pair is dropped and the cycle ends. Without the test on visiting_, Enter would refuse
          // the pair as geometry defined from itself.
          if (b != nullptr && b->type == 59 && !visiting_.count(b->index)) d.boundary[k] = Surface(*b);
        }
        if (const XtNode* s = g_.Follow(n, "start")) d.start = Limit(*s);
        if (const XtNode* e = g_.Follow(n, "end")) d.end = Limit(*e);
        return std::make_shared<const geom::BlendedEdge>(std::move(d), sense);
      }
      case 59: {
        geom::BlendBoundData d;
        d.boundary = n.Int("boundary");
        const XtNode* blend = g_.Follow(n, "blend");
        // The other half of the cycle between a blend and its boundary: a blend still being made
        // is left out. A null pointer is let through here, since the blend is not required.
        if (blend != nullptr && !visiting_.count(blend->index)) d.blend = SurfaceAt(n, "blend");
        return std::make_shared<const geom::BlendBound>(std::move(d), sense);
      }
      case 120: {
        geom::PESurfaceData d;
        d.type = n.Char("type", 'E');
        d.data = PE(Need(n, "data", 0));
        if (const XtNode* tf = g_.Follow(n, "tf")) d.tf = Transform(*tf);
        d.internal_geom = InternalGeom(n);
        return std::make_shared<const geom::PESurface>(std::move(d), sense);
      }
      case 201: {
        geom::MeshData d;
        const auto box = n.Items("mesh_box");
        // Copies at most six numbers, the size of the record's box; a shorter list leaves the rest
        // at their initial values.
        for (size_t i = 0; i < box.size() && i < 6; ++i) d.mesh_box[i] = box[i];
        if (const XtNode* tf = g_.Follow(n, "transform")) d.transform = Transform(*tf);
        d.rcv_index = n.Int("rcv_index");
        return std::make_shared<const geom::Mesh>(std::move(d), sense);
      }
      default: Corrupt(Where(n) + " is not a surface");
    }
  }

  // Two nodes are in play: the shape comes from the nurbs node s and the optional extra record
  // from the surface node n. Messages name the one at fault.
  geom::SurfacePtr BSurfaceOf(const XtNode& n, char sense) {
    const XtNode& s = Need(n, "nurbs", 126);
    geom::NurbsSurfaceData d;
    d.u_periodic = s.Logical("u_periodic");
    d.v_periodic = s.Logical("v_periodic");
    d.u_degree = s.Int("u_degree");
    d.v_degree = s.Int("v_degree");
    d.n_u_vertices = s.Int("n_u_vertices");
    d.n_v_vertices = s.Int("n_v_vertices");
    d.u_knot_type = s.Int("u_knot_type");
    d.v_knot_type = s.Int("v_knot_type");
    d.n_u_knots = s.Int("n_u_knots");
    d.n_v_knots = s.Int("n_v_knots");
    d.rational = s.Logical("rational");
    d.u_closed = s.Logical("u_closed");
    d.v_closed = s.Logical("v_closed");
    d.surface_form = s.Int("surface_form");
    d.vertex_dim = s.Int("vertex_dim");
    // Stricter than for curves: surface vertices always lie in space, so the dimension must be
    // exactly 3, or 4 with a weight.
    if (d.u_degree < 1 || d.v_degree < 1 || d.u_degree > kMaxDegree || d.v_degree > kMaxDegree || d.n_u_vertices < 1 ||
        d.n_v_vertices < 1 || d.n_u_knots < 2 || d.n_v_knots < 2 || d.vertex_dim != (d.rational ? 4 : 3))
      Corrupt(Where(s) + " has degrees " + std::to_string(d.u_degree) + " and " + std::to_string(d.v_degree) + ", " +
              std::to_string(d.n_u_vertices) + " by " + std::to_string(d.n_v_vertices) + " vertices of dimension " +
              std::to_string(d.vertex_dim) + " and " + std::to_string(d.n_u_knots) + " by " +
              std::to_string(d.n_v_knots) + " knots (degrees run from 1 to " + std::to_string(kMaxDegree) + ")");
    // Multiplied in 64 bits, for 100000 by 100000 vertices would already overflow an int. The
    // total is held to the limit before the vertex array is read.
    const long long poles = static_cast<long long>(d.n_u_vertices) * d.n_v_vertices;
    if (poles > ReadLimits().maxSurfacePoles)
      Corrupt(Where(s) + " has " + std::to_string(poles) + " vertices, more than the " +
              std::to_string(ReadLimits().maxSurfacePoles) + " a surface may have");
    d.vertices = Values(s, "bspline_vertices", 45);
    const size_t need = static_cast<size_t>(d.n_u_vertices) * static_cast<size_t>(d.n_v_vertices) *
                        static_cast<size_t>(d.vertex_dim);
    if (d.vertices.size() < need) Corrupt(Where(s) + " has fewer vertex values than its counts need");
    for (size_t i = 0; i < need; ++i)
      if (IsNull(d.vertices[i])) Corrupt(Where(s) + " has a null vertex value");
    CheckVertices(s, d.vertices, static_cast<size_t>(poles), d.vertex_dim, d.rational);
    // Reads and checks the knots in one direction, writing to the vectors passed by reference. Its
    // parameter n is the number of distinct knots and hides the node n, which is why messages in
    // here use s.
    auto knots = [&](const char* multField, const char* knotField, int n, int nv, int degree,
                     std::vector<int>& mult, std::vector<double>& k) {
      for (double m : Values(s, multField, 127)) mult.push_back(static_cast<int>(m));
      k = Values(s, knotField, 128);
      if (mult.size() < static_cast<size_t>(n) || k.size() < static_cast<size_t>(n))
        Corrupt(Where(s) + " has fewer knots than it says");
      long long sum = 0;
      for (int i = 0; i < n; ++i) {
        if (mult[i] < 1 || IsNull(k[i]) || (i > 0 && k[i] <= k[i - 1])) Corrupt(Where(s) + " has a bad knot");
        if (mult[i] > degree + 1)
          Corrupt(Where(s) + " has a knot of multiplicity " + std::to_string(mult[i]) + ", above its degree " +
                  std::to_string(degree) + " plus one");
        sum += mult[i];
      }
      // The rule for curves, applied to one direction: degree 2 with 3 vertices needs 3 + 2 + 1 =
      // 6, for instance two knots of multiplicity 3.
      if (sum != nv + degree + 1) Corrupt(Where(s) + " has knot multiplicities that do not fit its vertices");
    };
    // The two directions are independent, so they are checked apart, each against its own degree
    // and vertex count.
    knots("u_knot_mult", "u_knots", d.n_u_knots, d.n_u_vertices, d.u_degree, d.u_knot_mult, d.u_knots);
    knots("v_knot_mult", "v_knots", d.n_v_knots, d.n_v_vertices, d.v_degree, d.v_knot_mult, d.v_knots);
    std::optional<geom::SurfaceDataRecord> data;
    if (const XtNode* sd = g_.Follow(n, "data")) {
      if (sd->type != 125) Corrupt(Where(n) + " field 'data' names a " + NodeTypeName(sd->type));
      geom::SurfaceDataRecord r;
      r.original_uint = OptInterval(*sd, "original_uint");
      r.original_vint = OptInterval(*sd, "original_vint");
      r.extended_uint = OptInterval(*sd, "extended_uint");
      r.extended_vint = OptInterval(*sd, "extended_vint");
      r.self_int = sd->Int("self_int", 1);
      // These letter codes are carried over as read; nothing here interprets them.
      r.original_u_start = sd->Char("original_u_start");
      r.original_u_end = sd->Char("original_u_end");
      r.original_v_start = sd->Char("original_v_start");
      r.original_v_end = sd->Char("original_v_end");
      r.extended_u_start = sd->Char("extended_u_start");
      r.extended_u_end = sd->Char("extended_u_end");
      r.extended_v_start = sd->Char("extended_v_start");
      r.extended_v_end = sd->Char("extended_v_end");
      r.analytic_form_type = sd->Char("analytic_form_type");
      r.swept_form_type = sd->Char("swept_form_type");
      r.spun_form_type = sd->Char("spun_form_type");
      r.blend_form_type = sd->Char("blend_form_type");
      // Only a helix form (type 163) is taken over. Another analytic form is left out without an
      // error, and the B-surface itself is still received.
      if (const XtNode* h = g_.Follow(*sd, "analytic_form"); h != nullptr && h->type == 163) {
        geom::HelixSurfaceForm f;
        f.axis_pt = Vec(*h, "axis_pt");
        f.axis_dir = Vec(*h, "axis_dir");
        f.hand = h->Char("hand", '+');
        const auto t = h->Items("turns");
        if (t.size() == 2) f.turns = {t[0], t[1]};
        f.pitch = h->Real("pitch", 0.0);
        f.gap = h->Real("gap", 0.0);
        f.tol = h->Real("tol", 0.0);
        r.analytic_form = f;
      }
      data = r;
    }
    return std::make_shared<const geom::BSurface>(std::move(d), data, sense);
  }

  const XtGraph& g_;
  // The caches, keyed by node index. They live as long as the reader, so what ConvertGeometry made
  // is still there when the store is built.
  std::unordered_map<int, geom::CurvePtr> curves_;
  std::unordered_map<int, geom::SurfacePtr> surfaces_;
  std::unordered_map<int, geom::PointPtr> points_;
  // Nodes now being made, curves and surfaces together. Membership shows a cycle and the size
  // gives the depth of nesting.
  std::unordered_set<int> visiting_;
};

// Gives the class under which a curve enters the store. Callers have tested IsCurveNode, whose
// types all have a case here.
PK_CLASS_t CurveClass(int type) {
  switch (type) {
    case 30: return PK_CLASS_line;
    case 31: return PK_CLASS_circle;
    case 32: return PK_CLASS_ellipse;
    case 38: return PK_CLASS_icurve;
    case 130: return PK_CLASS_fcurve;
    case 133: return PK_CLASS_trcurve;
    case 134: return PK_CLASS_bcurve;
    case 137: return PK_CLASS_spcurve;
    case 200: return PK_CLASS_polyline;
    default: return PK_CLASS_null;
  }
}

// A blend and the boundary surface of a blend share one class, so the class alone does not tell
// types 56 and 59 apart.
PK_CLASS_t SurfaceClass(int type) {
  switch (type) {
    case 50: return PK_CLASS_plane;
    case 51: return PK_CLASS_cyl;
    case 52: return PK_CLASS_cone;
    case 53: return PK_CLASS_sphere;
    case 54: return PK_CLASS_torus;
    case 56: case 59: return PK_CLASS_blendsf;
    case 60: return PK_CLASS_offset;
    case 67: return PK_CLASS_swept;
    case 68: return PK_CLASS_spun;
    case 120: return PK_CLASS_fsurf;
    case 124: return PK_CLASS_bsurf;
    case 201: return PK_CLASS_mesh;
    default: return PK_CLASS_null;
  }
}

// ---- Plans ------------------------------------------------------------------------------------------

struct ShellPlan {
  long long key = 0;  // node index, or a synthesized key
  // Null for the exterior shell made up for a V5 solid, which has no node in the file; such a
  // shell gets identifier 0.
  const XtNode* node = nullptr;
  // Kept in chain order, because the store's shell lists are filled in that order at the end. The
  // wire list stays empty for the old layout, whose shell edges are not wire edges.
  std::vector<const XtNode*> back, front, wire;
  // The vertex that the shell names directly; set only for layouts with regions.
  const XtNode* acorn = nullptr;
};

// One region with its shells in file order. The node is null when the region was made up for the
// old layout.
struct RegionPlan {
  long long key = 0;
  const XtNode* node = nullptr;
  bool solid = false;
  std::vector<ShellPlan> shells;
};

// Start and end are either both set or both null; null means a closed edge without vertices. An
// edge in no fin ring also has both null.
struct EdgePlan {
  const XtNode* node = nullptr;
  long long wireShell = 0;  // key of the shell of a wireframe edge
  const XtNode* start = nullptr;
  const XtNode* end = nullptr;
  std::vector<const XtNode*> fins;  // real fins in ring order from the edge's first fin
};

// The two shells that see the face, one from behind and one from the front. Each can be filled
// once only; a second claim is refused.
struct FacePlan {
  const XtNode* node = nullptr;
  long long back = 0, front = 0;  // shell keys, 0 = none
  std::vector<std::pair<const XtNode*, std::vector<const XtNode*>>> loops;  // loop and its fins
};

struct GeomPlan {
  const XtNode* node = nullptr;
  bool construction = false;
};

// What one part needs for building, as pointers into the graph. Other tables hold the addresses of
// these plans, so the vector they live in must not grow after Discover has finished.
struct PartPlan {
  const XtNode* node = nullptr;
  bool assembly = false;
  // Bodies.
  std::vector<RegionPlan> regions;
  std::vector<FacePlan> faces;
  std::vector<EdgePlan> edges;
  std::vector<const XtNode*> vertices;
  // Both kinds.
  std::vector<GeomPlan> geometry;            // creation order: boundary chains, construction, others
  std::vector<const XtNode*> instances;      // assemblies: sub-instances in chain order
  std::vector<const XtNode*> groups;         // FEATURE nodes
  std::vector<const XtNode*> owners;         // every node that becomes an entity (attribute owners)
};

// An attribute definition met in the file. When the session has none of that name, existing stays
// 0 until Build creates it and stores the tag, so attributes can use the one field in either case.
// An unusable definition causes its attributes to be skipped, not the part to be refused.
struct AttDefPlan {
  const XtNode* node = nullptr;
  store::AttDef def;
  Tag existing = 0;   // a session definition of the same name and fields
  bool usable = true;
};

// More fins round one edge than any model has; the limit keeps the fin rings' upkeep bounded.
constexpr size_t kMaxFinsPerEdge = 256;

// Receives one graph, once: the tables filled by Run are not reset. Work passes from Discover to
// the planners, then to attributes, geometry conversion, tag reservation and Build, and each step
// relies on the results of those before it.
class Receiver {
 public:
  Receiver(const XtGraph& g, store::Session& s, Tag partition)
      : g_(g), s_(s), partition_(partition), geo_(g), walked_(g.nodes.size(), 0), entityPart_(g.nodes.size(), nullptr),
        planned_(g.nodes.size(), 0), tags_(g.nodes.size(), 0) {}

  void Run(std::vector<Tag>& parts) {
    const std::vector<const XtNode*> roots = RootParts();
    // All parts are found before any is planned, because planning records addresses of elements of
    // plans_, which would move if the vector grew.
    for (const XtNode* r : roots) Discover(*r, 0);
    for (PartPlan& p : plans_) {
      if (p.assembly)
        PlanAssembly(p);
      else
        PlanBody(p);
    }
    PlanAttributes();
    ConvertGeometry();
    ReserveTags();
    std::vector<Tag> made;
    try {
      Build(made);
    } catch (...) {
      // Undoes a failed build by deleting the parts begun so far, last first. Find guards against
      // one that is already gone. The bare throw then passes the original error on to
      // ReceiveGraph.
      for (auto it = made.rbegin(); it != made.rend(); ++it)
        if (s_.Find(*it)) store::DeletePart(s_, *it);
      throw;
    }
    // The caller's list is replaced only at the very end, so a failed receive leaves it as it was.
    // It holds the root parts only, not parts reached through instances.
    std::vector<Tag> out;
    for (const XtNode* r : roots) out.push_back(TagOf(r->index));
    parts = std::move(out);
  }

 private:
  // ---- Node positions and walks ----
  // Every node pointer the receiver handles points into the graph's node array.
  size_t Pos(const XtNode* n) const { return static_cast<size_t>(n - g_.nodes.data()); }
  // A walk along a chain or ring marks the nodes it reaches; a node reached twice in one walk means
  // the chain loops.
  unsigned NewWalk() {
    // Starting a walk costs one increment instead of clearing the table. When the counter wraps to
    // 0 the table is cleared and numbering restarts at 1, since 0 marks a node that no walk has
    // reached.
    if (++walks_ == 0) {
      std::fill(walked_.begin(), walked_.end(), 0u);
      walks_ = 1;
    }
    return walks_;
  }
  // There is one mark per node, so walks may not overlap: a new walk would overwrite the marks of
  // one still running. The functions here finish their walk and return a list, and callers do
  // further walks only while going through that list.
  bool FirstVisit(const XtNode* n, unsigned walk) {
    unsigned& w = walked_[Pos(n)];
    if (w == walk) return false;
    w = walk;
    return true;
  }

  // The geometry of a face, fin, edge or vertex that names a node the file does not hold: the format
  // reads such a pointer as none, but the topology would then be built without the geometry the file
  // gave it (a face without its surface), which is not the part the file describes.
  void NeedPresent(const XtNode& n, std::string_view field) const {
    const int f = n.Field(field);
    // A layout without the field has nothing to check, and a pointer of 0 means none. Only a
    // number that leads to no node is refused.
    if (f < 0) return;
    const int target = static_cast<int>(n.Item(f));
    if (target != 0 && g_.Find(target) == nullptr)
      Corrupt(Where(n) + " names node " + std::to_string(target) + " as its " + std::string(field) +
              ", and the file has no such node");
  }

  // ---- Chains ----
  std::vector<const XtNode*> Chain(const XtNode* head, std::string_view next, int type, const char* what) {
    // Returns the nodes from head to the end of the chain, in file order. A null head gives an
    // empty list, and type 0 leaves the type check to the caller, as for surface and curve chains,
    // which mix node types.
    std::vector<const XtNode*> out;
    const unsigned walk = NewWalk();
    for (const XtNode* n = head; n != nullptr; n = g_.Follow(*n, next)) {
      if (type != 0 && n->type != type) Corrupt(std::string("the ") + what + " chain reaches a " + Where(*n));
      if (!FirstVisit(n, walk)) Corrupt(std::string("the ") + what + " chain loops at " + Where(*n));
      out.push_back(n);
    }
    return out;
  }

  std::vector<const XtNode*> Ring(const XtNode& start, std::string_view next, const char* what) {
    // Returns the ring beginning with the start node; a node that points to itself gives a ring of
    // one. The walk must come back to the start: for a, b, c and back to b, the second visit to b
    // is refused, where a plain test against the start would run for ever.
    std::vector<const XtNode*> out;
    const unsigned walk = NewWalk();
    const XtNode* n = &start;
    for (;;) {
      if (!FirstVisit(n, walk)) Corrupt(std::string("the ") + what + " ring from " + Where(start) + " does not close");
      out.push_back(n);
      const XtNode* nx = g_.Follow(*n, next);
      // A chain may end, a ring may not, so an unset pointer is an error here.
      if (nx == nullptr) Corrupt(std::string("the ") + what + " ring from " + Where(start) + " is broken at " + Where(*n));
      if (nx->type != start.type) Corrupt(std::string("the ") + what + " ring reaches a " + Where(*nx));
      if (nx == &start) break;
      n = nx;
    }
    return out;
  }

  // ---- Parts ----
  std::vector<const XtNode*> RootParts() {
    const XtNode* root = g_.Root();
    std::vector<const XtNode*> roots;
    // The root is either a part itself, a body (12) or an assembly (10), or a node that lists
    // parts.
    if (root->type == 12 || root->type == 10) {
      roots.push_back(root);
    } else if (root->type == 176 || root->type == 74) {
      const unsigned walk = NewWalk();
      // Only type 74 continues in further blocks; for type 176 the loop ends after the root
      // itself.
      for (const XtNode* b = root; b != nullptr; b = root->type == 74 ? g_.Follow(*b, "next_block") : nullptr) {
        if (!FirstVisit(b, walk)) Corrupt("the part blocks of the root loop");
        const int f = b->Field("entries");
        // Takes the smaller of the room in the block and its stated count, with a negative count
        // as 0: a block of 20 slots that says 3 is read for its first 3.
        const int n = std::min(b->Elements(f), std::max(0, b->Int("n_entries")));
        for (int k = 0; k < n; ++k) {
          const XtNode* p = g_.Follow(*b, "entries", k);
          if (p == nullptr) continue;
          if (p->type != 12 && p->type != 10) Corrupt("the root lists a " + Where(*p) + ", which is not a part");
          // A part listed twice is returned once, at its first position.
          if (std::find(roots.begin(), roots.end(), p) == roots.end()) roots.push_back(p);
        }
      }
    } else {
      throw ReceiveError{PK_ERROR_unsupported_schema, "partition files (root " + Where(*root) + ") are not read"};
    }
    // Reached when each listed entry is unset. It has its own error code, because the file is
    // empty, not damaged.
    if (roots.empty()) throw ReceiveError{PK_ERROR_no_parts, "the part file holds no part"};
    return roots;
  }

  void Discover(const XtNode& part, int depth) {
    // Bounds the recursion, and with it the use of the stack. The roots are at depth 0.
    if (depth > 64) Corrupt("assemblies nested more than 64 deep at " + Where(part));
    // A part instanced several times is planned once: if B and C both instance D, the second visit
    // returns here. Only a part still in progress, higher up in the same line of instances, means
    // that an assembly contains itself.
    if (planOf_.count(part.index)) {
      if (inProgress_.count(part.index)) Corrupt(Where(part) + " instances itself");
      return;
    }
    planOf_[part.index] = plans_.size();
    plans_.push_back(PartPlan{});
    // The new plan is filled in through back() before the recursion; no reference is held across
    // it, since deeper calls append to plans_ and may move its elements.
    plans_.back().node = &part;
    plans_.back().assembly = part.type == 10;
    if (part.type != 10) return;
    inProgress_.insert(part.index);
    for (const XtNode* in : Chain(g_.Follow(part, "sub_instance"), "next_in_part", 11, "instance")) {
      const XtNode* p = g_.Follow(*in, "part");
      if (p == nullptr) Corrupt(Where(*in) + " instances nothing");
      if (p->type != 12 && p->type != 10) Corrupt(Where(*in) + " instances a " + Where(*p));
      Discover(*p, depth + 1);
    }
    // Taken out when its instances are done, so that a later, separate use of this assembly is not
    // mistaken for a cycle.
    inProgress_.erase(part.index);
  }

  // Registers a node as an entity of exactly one part. Null and repeated calls for the same part
  // do nothing, so callers need not check; a second part claiming the node is refused. The order
  // of first registration is the order in which attributes are looked for.
  void AddEntity(PartPlan& p, const XtNode* n) {
    if (n == nullptr) return;
    PartPlan*& owner = entityPart_[Pos(n)];
    if (owner != nullptr) {
      if (owner != &p) Corrupt(Where(*n) + " belongs to two parts");
      return;
    }
    owner = &p;
    p.owners.push_back(n);
  }

  // Geometry nodes used by the part: the chains in order, then anything else referenced.
  void AddGeometry(PartPlan& p, const XtNode* n, bool construction) {
    if (n == nullptr) return;
    // The first call for a node decides its construction flag. The part's own chains are walked
    // before the topology, so a later use by a face or edge does not change the flag that the
    // chain gave.
    if (planned_[Pos(n)]) return;
    if (!GeomReader::IsCurveNode(n->type) && !GeomReader::IsSurfaceNode(n->type) && n->type != 29)
      Corrupt(Where(*n) + " is used as geometry");
    planned_[Pos(n)] = 1;
    AddEntity(p, n);
    p.geometry.push_back({n, construction});
  }

  // Fixes the order in which geometry is created: boundary surfaces, curves and points first, then
  // the construction chains. Surface and curve chains are walked with type 0, and AddGeometry
  // refuses nodes that are no geometry.
  void PlanGeometryChains(PartPlan& p) {
    const XtNode& b = *p.node;
    for (const char* f : {"boundary_surface", "boundary_mesh"})
      for (const XtNode* n : Chain(g_.Follow(b, f), "next", 0, "surface")) AddGeometry(p, n, false);
    for (const char* f : {"boundary_curve", "boundary_polyline"})
      for (const XtNode* n : Chain(g_.Follow(b, f), "next", 0, "curve")) AddGeometry(p, n, false);
    for (const XtNode* n : Chain(g_.Follow(b, "boundary_point"), "next", 29, "point")) AddGeometry(p, n, false);
    for (const char* f : {"surface", "mesh"})
      for (const XtNode* n : Chain(g_.Follow(b, f), "next", 0, "surface")) AddGeometry(p, n, true);
    for (const char* f : {"curve", "polyline"})
      for (const XtNode* n : Chain(g_.Follow(b, f), "next", 0, "curve")) AddGeometry(p, n, true);
    for (const XtNode* n : Chain(g_.Follow(b, "point"), "next", 29, "point")) AddGeometry(p, n, true);
  }

  // Every dependency of the part's geometry becomes an entity as well.
  void CloseGeometry(PartPlan& p) {
    // Loops by index up to the current size, because AddGeometry appends to this same vector,
    // which would invalidate iterators. Appended nodes are examined in their turn, so an offset of
    // an offset brings in both base surfaces; it ends because each node is added once only.
    for (size_t i = 0; i < p.geometry.size(); ++i) {
      const XtNode* n = p.geometry[i].node;
      for (const XtNode* d : geo_.Dependencies(*n)) AddGeometry(p, d, false);
    }
  }

  // Turns the body's nodes into lists in building order, checking each link from both sides where
  // the file gives both. Shells come first, then faces, edges and vertices, then loops, and last
  // the edge rings, since each step looks up what the earlier ones collected.
  void PlanBody(PartPlan& p) {
    const XtNode& b = *p.node;
    AddEntity(p, &b);
    PlanGeometryChains(p);
    const bool oldLayout = !b.Has("region");  // V5: no regions, shells hold every edge and vertex
    std::vector<const XtNode*> allShells;
    std::unordered_set<int> shellSeen;
    auto planShell = [&](const XtNode* sh) {
      // One set serves the whole body, so a shell reached from two regions is refused even though
      // each region's own chain is sound.
      if (!shellSeen.insert(sh->index).second) Corrupt(Where(*sh) + " is in two regions");
      AddEntity(p, sh);
      allShells.push_back(sh);
      ShellPlan sp;
      sp.key = sh->index;
      sp.node = sh;
      sp.back = Chain(g_.Follow(*sh, "face"), "next", 14, "back-face");
      sp.front = Chain(g_.Follow(*sh, "front_face"), "next_front", 14, "front-face");
      // In the old layout the shell's edge and vertex fields start the chains for all edges and
      // vertices, not wire edges and a lone vertex. They are read further down instead.
      if (!oldLayout) {
        sp.wire = Chain(g_.Follow(*sh, "edge"), "next", 16, "wire-edge");
        sp.acorn = g_.Follow(*sh, "vertex");
      }
      return sp;
    };
    if (oldLayout) {
      std::vector<ShellPlan> shells;
      for (const XtNode* sh : Chain(g_.Follow(b, "shell"), "next", 13, "shell")) shells.push_back(planShell(sh));
      const bool solid = b.Int("body_type") == 1;
      RegionPlan outside;
      // The three keys cannot collide, within a body or between bodies: index 7 gives -29, -30 and
      // -31, and index 8 starts at -33. ReserveTags must use the same numbers.
      outside.key = SynthKey(b, 1);
      if (solid) {
        // The exterior: a void region whose shell sees every face from the front.
        ShellPlan voidShell;
        voidShell.key = SynthKey(b, 2);
        // A block with six back faces in its shell gets an outer shell that has the same six as
        // front faces, so each face ends up with the solid behind it and the exterior in front.
        for (const ShellPlan& s : shells) voidShell.front.insert(voidShell.front.end(), s.back.begin(), s.back.end());
        outside.shells.push_back(std::move(voidShell));
        RegionPlan inside;
        inside.key = SynthKey(b, 3);
        inside.solid = true;
        inside.shells = std::move(shells);
        // The exterior goes first, ahead of the solid region.
        p.regions.push_back(std::move(outside));
        p.regions.push_back(std::move(inside));
      } else {
        // Without a solid there is nothing to divide: the file's shells go into the one void
        // region as they stand.
        outside.shells = std::move(shells);
        p.regions.push_back(std::move(outside));
      }
    } else {
      for (const XtNode* r : Chain(g_.Follow(b, "region"), "next", 19, "region")) {
        AddEntity(p, r);
        RegionPlan rp;
        rp.key = r->index;
        rp.node = r;
        const char type = r->Char("type", 'V');
        if (type != 'S' && type != 'V') Corrupt(Where(*r) + " has type '" + QuotedText(std::string(1, type)) + "'");
        rp.solid = type == 'S';
        for (const XtNode* sh : Chain(g_.Follow(*r, "shell"), "next", 13, "shell")) rp.shells.push_back(planShell(sh));
        p.regions.push_back(std::move(rp));
      }
      if (p.regions.empty()) Corrupt(Where(b) + " has no regions");
    }

    // Faces: back-face chains in region and shell order, then front-face chains.
    std::unordered_map<int, size_t> faceAt;
    // Two passes over the same shells, so that faces are numbered by the back chains first. A face
    // between two regions turns up in both passes: the first creates its plan and fills the back
    // slot, the second finds the plan again and fills the front slot.
    for (int pass = 0; pass < 2; ++pass) {
      for (const RegionPlan& r : p.regions) {
        for (const ShellPlan& sh : r.shells) {
          for (const XtNode* f : pass == 0 ? sh.back : sh.front) {
            auto it = faceAt.find(f->index);
            if (it == faceAt.end()) {
              it = faceAt.emplace(f->index, p.faces.size()).first;
              p.faces.push_back(FacePlan{});
              p.faces.back().node = f;
              AddEntity(p, f);
            }
            FacePlan& fp = p.faces[it->second];
            long long& slot = pass == 0 ? fp.back : fp.front;
            if (slot != 0) Corrupt(Where(*f) + " is in two " + (pass == 0 ? "back" : "front") + "-face chains");
            slot = sh.key;
            // A made-up shell has no node, so there is no pointer in the face to compare it with.
            if (sh.node != nullptr) {
              const XtNode* named = g_.Follow(*f, pass == 0 ? "shell" : "front_shell");
              // The back shell is always compared, the front shell only if the face's layout has
              // the field.
              if (pass == 0 || f->Has("front_shell")) {
                if (named != sh.node) Corrupt(Where(*f) + " is in the face chain of " + Where(*sh.node) + " but names another shell");
              }
            }
          }
        }
      }
    }

    // Edges and vertices.
    std::unordered_map<int, size_t> edgeAt;
    auto addEdge = [&](const XtNode* e, long long wireShell) {
      // An edge met again keeps its first entry. The body's own chain is added before the wire
      // chains, so an edge on both stays an ordinary edge.
      if (edgeAt.count(e->index)) return;
      edgeAt.emplace(e->index, p.edges.size());
      EdgePlan ep;
      ep.node = e;
      ep.wireShell = wireShell;
      p.edges.push_back(ep);
      AddEntity(p, e);
    };
    std::vector<const XtNode*> vertexChain;
    if (oldLayout) {
      for (const XtNode* sh : allShells) {
        for (const XtNode* e : Chain(g_.Follow(*sh, "edge"), "next", 16, "edge")) addEdge(e, 0);
        for (const XtNode* v : Chain(g_.Follow(*sh, "vertex"), "next", 18, "vertex")) vertexChain.push_back(v);
      }
    } else {
      for (const XtNode* e : Chain(g_.Follow(b, "edge"), "next", 16, "edge")) addEdge(e, 0);
      for (const RegionPlan& r : p.regions)
        for (const ShellPlan& sh : r.shells)
          for (const XtNode* e : sh.wire) addEdge(e, sh.key);
      vertexChain = Chain(g_.Follow(b, "vertex"), "next", 18, "vertex");
      for (const RegionPlan& r : p.regions)
        for (const ShellPlan& sh : r.shells)
          if (sh.acorn) vertexChain.push_back(sh.acorn);
    }
    std::unordered_set<int> vertexSet;
    for (const XtNode* v : vertexChain) {
      // A vertex may come both from the chain and as the lone vertex of a shell; it is kept once,
      // at its first place.
      if (!vertexSet.insert(v->index).second) continue;
      p.vertices.push_back(v);
      AddEntity(p, v);
    }
    // A null vertex is accepted here; callers that need one check for it themselves.
    auto needVertex = [&](const XtNode* v, const XtNode& user) {
      if (v != nullptr && !vertexSet.count(v->index)) Corrupt(Where(user) + " uses " + Where(*v) + ", which is not in its body's vertex chain");
    };

    // Loops and fins.
    std::unordered_map<int, const XtNode*> finLoop;
    for (FacePlan& fp : p.faces) {
      GeomReader::Sense(*fp.node);  // '+' or '-', as for geometry
      for (const XtNode* l : Chain(g_.Follow(*fp.node, "loop"), "next", 15, "loop")) {
        if (g_.Follow(*l, "face") != fp.node) Corrupt(Where(*l) + " is in the loop chain of " + Where(*fp.node) + " but names another face");
        const XtNode* first = g_.Follow(*l, "halfedge");
        if (first == nullptr) Corrupt(Where(*l) + " has no fins");
        std::vector<const XtNode*> fins = Ring(*first, "forward", "loop");
        for (const XtNode* f : fins) {
          if (g_.Follow(*f, "loop") != l) Corrupt(Where(*f) + " is in the ring of " + Where(*l) + " but names another loop");
          // Ring has just followed 'forward' from each of these fins, so the inner pointer is
          // known to be set. The check makes sure that the ring reads the same in both directions.
          if (g_.Follow(*g_.Follow(*f, "forward"), "backward") != f) Corrupt(Where(*f) + " is not the backward fin of its forward fin");
          if (!finLoop.emplace(f->index, l).second) Corrupt(Where(*f) + " is in two loops");
          GeomReader::Sense(*f);
          const XtNode* e = g_.Follow(*f, "edge");
          if (e == nullptr) {
            // A fin without an edge stands for a loop that is a single vertex, so it must be alone
            // in the ring and must name that vertex.
            if (fins.size() != 1) Corrupt(Where(*f) + " has no edge but is not alone in its loop");
            const XtNode* v = g_.Follow(*f, "vertex");
            if (v == nullptr) Corrupt(Where(*f) + " has neither an edge nor a vertex");
            needVertex(v, *f);
          } else if (!edgeAt.count(e->index)) {
            Corrupt(Where(*f) + " uses " + Where(*e) + ", which is not in its body's edge chains");
          }
          AddEntity(p, f);
        }
        AddEntity(p, l);
        fp.loops.emplace_back(l, std::move(fins));
      }
    }

    // Edge rings, vertices and geometry of the topology.
    size_t ringFins = 0;
    for (EdgePlan& ep : p.edges) {
      const XtNode& e = *ep.node;
      const XtNode* h = g_.Follow(e, "halfedge");
      if (h != nullptr) {
        std::vector<const XtNode*> ring = Ring(*h, "other", "edge");
        // Refused before any fin of the ring is used, so that the work for each edge stays
        // bounded.
        if (ring.size() > kMaxFinsPerEdge) Corrupt(Where(e) + " has " + std::to_string(ring.size()) + " fins");
        for (const XtNode* f : ring) {
          if (g_.Follow(*f, "edge") != &e) Corrupt(Where(*f) + " is in the fin ring of " + Where(e) + " but names another edge");
          // A fin without a loop remains part of the ring for finding the vertices, but does not
          // become an entity. One that names a loop must have been met in that loop's ring.
          if (g_.Follow(*f, "loop") != nullptr) {
            if (!finLoop.count(f->index)) Corrupt(Where(*f) + " names a loop that does not hold it");
            ep.fins.push_back(f);
          }
        }
        ringFins += ep.fins.size();
        // The first fin runs along the edge when its layout has no sense; BuildBody makes the same
        // choice for such layouts.
        const bool positive = h->Has("sense") ? h->Char("sense") != '-' : true;
        const XtNode* other = ring.size() > 1 ? ring[1] : ring[0];
        const XtNode* hv = g_.Follow(*h, "vertex");
        const XtNode* ov = g_.Follow(*other, "vertex");
        // A fin names the vertex it runs to. If the first fin is positive and names B while the
        // next one names A, the edge runs from A to B; if the first is negative, the two are
        // swapped. In a ring of one fin both ends come from that fin.
        ep.end = positive ? hv : ov;
        ep.start = positive ? ov : hv;
        // Both null is a closed edge without vertices; one alone makes no sense.
        if ((ep.start == nullptr) != (ep.end == nullptr)) Corrupt(Where(e) + " has one vertex");
        needVertex(ep.start, e);
        needVertex(ep.end, e);
      }
      // Comes before Follow, which gives null for a missing target just as for an unset pointer;
      // afterwards the two cases could no longer be told apart.
      NeedPresent(e, "curve");
      if (const XtNode* c = g_.Follow(e, "curve")) AddGeometry(p, c, false);
    }
    size_t loopFins = 0;
    // Counts the loop fins that have an edge. Each ring fin counted above names its own edge and
    // is known to lie in a loop, so none is counted twice, and equal totals prove that no loop fin
    // is left out of its edge's ring.
    for (const auto& [idx, loop] : finLoop)
      if (g_.Find(idx)->Has("edge") && g_.Follow(*g_.Find(idx), "edge") != nullptr) ++loopFins;
    if (loopFins != ringFins) Corrupt("the fins of the loops of " + Where(b) + " are not all in the fin rings of their edges");

    for (const FacePlan& fp : p.faces) {
      NeedPresent(*fp.node, "surface");
      const XtNode* sf = g_.Follow(*fp.node, "surface");
      // A face without loops is the whole of its surface: sound on a sphere or a torus, but a plane,
      // a cylinder or a cone has no end, and the part would be unbounded.
      if (sf != nullptr && fp.loops.empty() && (sf->type == 50 || sf->type == 51 || sf->type == 52))
        Corrupt(Where(*fp.node) + " has no loops on its " + NodeTypeName(sf->type) + ", which has no bounds");
      // The surface may already be planned through the body's chains, and the call then does
      // nothing. One that was only referenced is added here, behind the chains.
      if (sf != nullptr) AddGeometry(p, sf, false);
      for (const auto& lf : fp.loops)
        for (const XtNode* f : lf.second) {
          NeedPresent(*f, "curve");
          if (const XtNode* c = g_.Follow(*f, "curve")) AddGeometry(p, c, false);
        }
    }
    for (const XtNode* v : p.vertices) {
      NeedPresent(*v, "point");
      if (const XtNode* pt = g_.Follow(*v, "point")) AddGeometry(p, pt, false);
    }
    // Runs after all topology has named its geometry, so that dependencies of geometry found only
    // through a face, fin, edge or vertex are included.
    CloseGeometry(p);
    PlanGroups(p);
  }

  void PlanAssembly(PartPlan& p) {
    const XtNode& a = *p.node;
    // An assembly has no topology: its own geometry is all construction geometry, and the rest is
    // instances, their transforms and groups.
    AddEntity(p, &a);
    for (const char* f : {"surface", "mesh"})
      for (const XtNode* n : Chain(g_.Follow(a, f), "next", 0, "surface")) AddGeometry(p, n, true);
    for (const char* f : {"curve", "polyline"})
      for (const XtNode* n : Chain(g_.Follow(a, f), "next", 0, "curve")) AddGeometry(p, n, true);
    for (const XtNode* n : Chain(g_.Follow(a, "point"), "next", 29, "point")) AddGeometry(p, n, true);
    CloseGeometry(p);
    for (const XtNode* in : Chain(g_.Follow(a, "sub_instance"), "next_in_part", 11, "instance")) {
      // An instance may leave its assembly unnamed, but it may not name a different one.
      if (g_.Follow(*in, "assembly") != &a && in->Has("assembly") && g_.Follow(*in, "assembly") != nullptr)
        Corrupt(Where(*in) + " is in the instances of " + Where(a) + " but names another assembly");
      p.instances.push_back(in);
      AddEntity(p, in);
      // The transform becomes an entity of this assembly, so one shared with another assembly is
      // refused by AddEntity.
      if (const XtNode* tf = g_.Follow(*in, "transform")) AddEntity(p, tf);
    }
    PlanGroups(p);
  }

  void PlanGroups(PartPlan& p) {
    // Groups sit in the same chain as attributes. They are registered as owners here, before
    // PlanAttributes runs, so that attributes attached to a group are found too.
    for (const XtNode* n : AttribChain(*p.node))
      if (n->type == 90) {
        p.groups.push_back(n);
        AddEntity(p, n);
      }
  }

  // The attributes-and-groups chain of a node.
  std::vector<const XtNode*> AttribChain(const XtNode& owner) {
    std::vector<const XtNode*> out;
    const XtNode* head = g_.Follow(owner, "attributes_features");
    if (head == nullptr) return out;
    const unsigned walk = NewWalk();
    // Three node types share this chain: attributes (81), groups (90) and memberships in groups
    // (91). It therefore has its own walk, since Chain checks for one type or none, and callers
    // pick out the type they want.
    for (const XtNode* n = head; n != nullptr; n = g_.Follow(*n, "next")) {
      if (!FirstVisit(n, walk)) Corrupt("the attribute chain of " + Where(owner) + " loops");
      if (n->type != 81 && n->type != 90 && n->type != 91) Corrupt("the attribute chain of " + Where(owner) + " reaches a " + Where(*n));
      out.push_back(n);
    }
    return out;
  }

  // ---- Attributes ----
  static bool FieldNodeFits(store::FieldType t, int nodeType) {
    // Each kind of field has one type of node that can hold its values. Pointer fields have none;
    // AttribFields leaves them empty without asking.
    switch (t) {
      case store::FieldType::Integer: return nodeType == 82;
      case store::FieldType::Real: return nodeType == 83;
      case store::FieldType::String: return nodeType == 84;
      case store::FieldType::Coordinate: return nodeType == 85;
      case store::FieldType::Vector: return nodeType == 86;
      case store::FieldType::Direction: return nodeType == 89;
      case store::FieldType::Axis: return nodeType == 87;
      case store::FieldType::Tag: return nodeType == 88;
      case store::FieldType::UString: return nodeType == 98;
      case store::FieldType::Pointer: return false;
    }
    return false;
  }

  // Reads a definition on first use and finds it by node index afterwards. The reference points
  // into defs_, so it holds only until the next call that adds a definition.
  AttDefPlan& DefPlan(const XtNode& defNode) {
    auto it = defOf_.find(defNode.index);
    if (it != defOf_.end()) return defs_[it->second];
    AttDefPlan dp;
    dp.node = &defNode;
    store::AttDef& d = dp.def;
    const XtNode* id = g_.Follow(defNode, "identifier");
    if (id == nullptr || id->type != 79) Corrupt(Where(defNode) + " has no name");
    d.name = id->String("string");
    if (d.name.empty()) Corrupt(Where(defNode) + " has an empty name");
    d.type_id = defNode.Int("type_id");
    const auto actions = defNode.Items("actions");
    // The record has room for 8 actions and, below, 16 owner classes; further entries in the file
    // are ignored.
    for (size_t i = 0; i < actions.size() && i < 8; ++i) d.actions[i] = static_cast<int>(actions[i]);
    const auto owners = defNode.Items("legal_owners");
    for (size_t i = 0; i < owners.size() && i < 16; ++i) d.legal_owners[i] = owners[i] != 0.0;
    for (double f : defNode.Items("fields")) {
      const int code = static_cast<int>(f);
      // Tested before the cast to the enumeration, so a field type outside 1 to 10 never gets into
      // a definition.
      if (code < 1 || code > 10) Corrupt(Where(defNode) + " has field type " + std::to_string(code));
      d.field_types.push_back(static_cast<store::FieldType>(code));
    }
    if (const XtNode* names = g_.Follow(defNode, "field_names")) {
      const int nf = names->Field("names");
      for (int k = 0; k < names->Elements(nf); ++k) {
        const XtNode* nm = g_.Follow(*names, "names", k);
        // An unset name becomes an empty string, which keeps the names in step with the fields.
        d.field_names.push_back(nm ? nm->String("values") : std::string());
      }
      if (!d.field_names.empty() && d.field_names.size() != d.field_types.size())
        Corrupt(Where(defNode) + " names " + std::to_string(d.field_names.size()) + " of its " +
                std::to_string(d.field_types.size()) + " fields");
    }
    // The session may already know the name. With the same field types its definition is reused;
    // with different ones the file's values could not be stored under it, so its attributes are
    // dropped with a warning. The defNames_ check applies only to names that the session lacks.
    if (const store::AttDef* have = s_.FindAttDefByName(d.name)) {
      dp.existing = have->tag;
      dp.usable = have->field_types == d.field_types;
      if (!dp.usable) warnings_.push_back("attributes of '" + QuotedText(d.name) + "' skipped: the session defines it with other fields");
    } else if (!defNames_.insert(d.name).second) {
      Corrupt("two attribute definitions named '" + QuotedText(d.name) + "'");
    }
    // Stores a position, not an address, because defs_ moves its elements as it grows.
    defOf_.emplace(defNode.index, defs_.size());
    defs_.push_back(std::move(dp));
    return defs_.back();
  }

  std::vector<store::AttribField> AttribFields(const XtNode& a, const store::AttDef& def) {
    std::vector<store::AttribField> fields;
    const int f = a.Field("fields");
    const int n = a.Elements(f);
    // Fewer fields than the definition has are accepted, but more would have no type to be read
    // by.
    if (n > static_cast<int>(def.field_types.size()))
      Corrupt(Where(a) + " has " + std::to_string(n) + " fields where its definition has " + std::to_string(def.field_types.size()));
    for (int k = 0; k < n; ++k) {
      store::AttribField af;
      af.type = def.field_types[static_cast<size_t>(k)];
      const XtNode* v = g_.Follow(a, "fields", k);
      // An unset field still yields an entry with its type and no values, so positions match the
      // definition.
      if (v != nullptr && af.type != store::FieldType::Pointer) {
        if (!FieldNodeFits(af.type, v->type)) Corrupt(Where(a) + " field " + std::to_string(k) + " is a " + Where(*v));
        const auto values = v->Items("values");
        switch (af.type) {
          case store::FieldType::Integer:
          case store::FieldType::Tag:
            for (double d : values) af.ints.push_back(static_cast<int>(d));
            break;
          case store::FieldType::String: af.chars = v->String("values"); break;
          case store::FieldType::UString:
            // Keeps the low 16 bits of each value as one char16_t; a value of 65 becomes 'A'.
            for (double d : values) af.uchars.push_back(static_cast<char16_t>(static_cast<int>(d) & 0xFFFF));
            break;
          // Reals, coordinates, vectors, directions and axes all stay a flat list of doubles.
          default: af.reals = values; break;
        }
      }
      fields.push_back(std::move(af));
    }
    return fields;
  }

  void PlanAttributes() {
    for (PartPlan& p : plans_) {
      // Covers each entity of each part, topology, geometry and groups alike, which is why it runs
      // only after all parts are planned.
      for (const XtNode* owner : p.owners) {
        for (const XtNode* a : AttribChain(*owner)) {
          if (a->type != 81) continue;
          if (g_.Follow(*a, "owner") != owner) Corrupt(Where(*a) + " is in the attribute chain of " + Where(*owner) + " but names another owner");
          const XtNode* defNode = g_.Follow(*a, "definition");
          if (defNode == nullptr || defNode->type != 80) Corrupt(Where(*a) + " has no definition");
          AttDefPlan& dp = DefPlan(*defNode);
          // Skipped after the links have been checked, so a broken attribute is refused even where
          // its definition is not usable.
          if (!dp.usable) continue;
          attribs_.push_back({a, owner, defOf_[defNode->index], AttribFields(*a, dp.def)});
          // Attributes are not in the part's owner list, so their highest identifier is kept apart
          // for FinishPart.
          int& h = attribHighest_[&p];
          h = std::max(h, Ident(*a));
        }
      }
    }
  }

  // Every geometry record is made before anything enters the store, so that bad geometry is found first.
  void ConvertGeometry() {
    // The results are dropped on purpose: the calls fill the reader's caches, and BuildGeometry
    // fetches the same objects from there. Errors in the geometry therefore arise before a tag is
    // taken.
    for (PartPlan& p : plans_) {
      for (const GeomPlan& gp : p.geometry) {
        if (gp.node->type == 29)
          geo_.Point(*gp.node);
        else if (GeomReader::IsCurveNode(gp.node->type))
          geo_.Curve(*gp.node);
        else
          geo_.Surface(*gp.node);
      }
      for (const XtNode* in : p.instances)
        if (const XtNode* t = g_.Follow(*in, "transform")) transforms_[t->index] = geo_.Transform(*t);
    }
  }

  // ---- Tags ----
  void ReserveTags() {
    // First marks the nodes that become entities, then hands out tags in one sweep over the node
    // array. With entities at positions 2, 5 and 9, the tags follow that order, whichever parts
    // they belong to and however they were found.
    std::vector<char> entity(g_.nodes.size(), 0);
    for (size_t i = 0; i < entityPart_.size(); ++i)
      if (entityPart_[i] != nullptr) entity[i] = 1;
    for (const Attr& a : attribs_) entity[Pos(a.node)] = 1;
    for (const AttDefPlan& d : defs_)
      if (d.existing == 0) entity[Pos(d.node)] = 1;
    for (size_t i = 0; i < g_.nodes.size(); ++i) {
      if (!entity[i]) continue;
      const XtNode& n = g_.nodes[i];
      tags_[i] = s_.NewTag();
      // Entities without a node get their tags right after their body: the outer region, and for a
      // solid also the outer shell and the inner region. The number must agree with the keys that
      // PlanBody uses.
      if (n.type == 12 && !n.Has("region")) {
        const bool solid = n.Int("body_type") == 1;
        for (int k = 1; k <= (solid ? 3 : 1); ++k) synthTags_[SynthKey(n, k)] = s_.NewTag();
      }
    }
  }

  // Takes either kind of key: positive is a node index, negative a synthesized entity, 0 none. An
  // unknown key gives 0, the store's "no tag", which is how missing shells and curves are passed
  // on to the builder.
  Tag TagOf(long long key) const {
    if (key == 0) return 0;
    // The range is tested before the key is narrowed to int.
    if (key > 0) return key <= INT_MAX ? TagOf(g_.Find(static_cast<int>(key))) : 0;
    auto it = synthTags_.find(key);
    return it == synthTags_.end() ? 0 : it->second;
  }
  Tag TagOf(const XtNode* n) const { return n ? tags_[Pos(n)] : 0; }

  // A layout without the field and a null value both give 0, meaning no identifier.
  static int Ident(const XtNode& n) {
    int id = n.Has("node_id") ? n.Int("node_id") : 0;
    return id == kNullInt ? 0 : id;
  }
  static double Tolerance(const XtNode& n) {
    const double t = n.Real("tolerance");
    return IsNull(t) ? 0.0 : t;
  }

  // ---- Build ----
  void Build(std::vector<Tag>& made) {
    // Tags are fixed by now, so entities can name others that are not built yet. The order here is
    // the one in which the store needs the records themselves: parts, geometry, bodies,
    // assemblies, groups, attributes.
    store::Builder b(s_, partition_);
    // Definitions first (session level), then every part record in node order.
    for (AttDefPlan& d : defs_) {
      if (d.existing != 0) continue;
      d.def.tag = TagOf(d.node);
      // From here on the field holds the tag for new and reused definitions alike.
      d.existing = s_.AddAttDef(d.def);
    }
    std::vector<PartPlan*> order;
    for (PartPlan& p : plans_) order.push_back(&p);
    // Plans lie in the order in which parts were discovered; sorting by tag puts them in the order
    // of the file's nodes.
    std::sort(order.begin(), order.end(), [&](const PartPlan* x, const PartPlan* y) { return TagOf(x->node) < TagOf(y->node); });
    for (PartPlan* p : order) {
      const Tag t = TagOf(p->node);
      if (p->assembly) {
        b.Assembly(t);
      } else {
        int bt = p->node->Int("body_type", 1);
        // A body type other than 1, 2, 3 or 6 is built as type 6.
        if (bt != 1 && bt != 2 && bt != 3 && bt != 6) bt = 6;
        b.Body(static_cast<store::BodyType>(bt), t);
      }
      // Recorded at once, so that Run can remove this part if a later step throws.
      made.push_back(t);
    }
    for (PartPlan* p : order) BuildGeometry(b, *p);
    for (PartPlan* p : order)
      if (!p->assembly) BuildBody(b, *p);
    // All part records exist since the first loop, so an assembly may instance a part that comes
    // later in the order.
    for (PartPlan* p : order)
      if (p->assembly) BuildAssembly(b, *p);
    for (PartPlan* p : order) BuildGroups(*p);
    // Comes after all possible owners have been built, since an attribute can sit on any of them.
    for (const Attr& a : attribs_) {
      const Tag t = b.Attribute(TagOf(a.owner), defs_[a.def].existing, a.fields, TagOf(a.node));
      s_.Mut<store::Attrib>(t)->ident = Ident(*a.node);
    }
    for (PartPlan* p : order) FinishPart(*p);
  }

  void BuildGeometry(store::Builder& b, PartPlan& p) {
    const Tag owner = TagOf(p.node);
    for (const GeomPlan& gp : p.geometry) {
      const XtNode& n = *gp.node;
      const Tag t = TagOf(&n);
      if (n.type == 29) {
        b.Point(owner, geo_.Point(n), gp.construction, t);
        s_.Mut<store::PointEnt>(t)->ident = Ident(n);
        continue;
      }
      TagList deps;
      // A dependency may stand further down the list and not be made yet, as base surfaces often
      // are; its reserved tag is enough.
      for (const XtNode* d : geo_.Dependencies(n)) deps.push_back(TagOf(d));
      if (GeomReader::IsCurveNode(n.type)) {
        b.Curve(owner, CurveClass(n.type), geo_.Curve(n), deps, gp.construction, t);
        s_.Mut<store::CurveEnt>(t)->ident = Ident(n);
      } else {
        b.Surface(owner, SurfaceClass(n.type), geo_.Surface(n), deps, gp.construction, t);
        s_.Mut<store::SurfaceEnt>(t)->ident = Ident(n);
      }
    }
  }

  void BuildBody(store::Builder& b, PartPlan& p) {
    const XtNode& bn = *p.node;
    const Tag body = TagOf(&bn);
    for (RegionPlan& r : p.regions) {
      // Regions and shells are built before anything that refers to them by tag. Made-up ones have
      // no node and get identifier 0.
      const Tag rt = b.Region(body, r.solid, TagOf(r.key));
      s_.Mut<store::Region>(rt)->ident = r.node ? Ident(*r.node) : 0;
      for (ShellPlan& sh : r.shells) {
        const Tag st = b.Shell(rt, TagOf(sh.key));
        s_.Mut<store::Shell>(st)->ident = sh.node ? Ident(*sh.node) : 0;
      }
    }
    for (const XtNode* v : p.vertices) {
      const Tag vt = b.Vertex(body, TagOf(g_.Follow(*v, "point")), TagOf(v));
      store::Vertex* rec = s_.Mut<store::Vertex>(vt);
      rec->ident = Ident(*v);
      rec->tolerance = Tolerance(*v);
    }
    for (const RegionPlan& r : p.regions)
      for (const ShellPlan& sh : r.shells)
        if (sh.acorn) {
          // Linked both ways: the shell names its lone vertex, and the vertex names the shell.
          s_.Mut<store::Shell>(TagOf(sh.key))->acorn_vertex = TagOf(sh.acorn);
          s_.Mut<store::Vertex>(TagOf(sh.acorn))->shell = TagOf(sh.key);
        }
    for (const EdgePlan& ep : p.edges) {
      const Tag curve = TagOf(g_.Follow(*ep.node, "curve"));
      // A shell key other than 0 makes it a wire edge that belongs to that shell; otherwise it
      // belongs to the body and is joined to faces through its fins.
      const Tag et = ep.wireShell ? b.WireEdge(TagOf(ep.wireShell), TagOf(ep.start), TagOf(ep.end), curve, TagOf(ep.node))
                                  : b.Edge(body, TagOf(ep.start), TagOf(ep.end), curve, TagOf(ep.node));
      store::Edge* rec = s_.Mut<store::Edge>(et);
      rec->ident = Ident(*ep.node);
      rec->tolerance = Tolerance(*ep.node);
    }
    for (const FacePlan& fp : p.faces) {
      const XtNode& f = *fp.node;
      const Tag ft = b.Face(body, TagOf(fp.back), TagOf(fp.front), TagOf(g_.Follow(f, "surface")),
                            f.Char("sense", '+') != '-', TagOf(&f));
      store::Face* rec = s_.Mut<store::Face>(ft);
      rec->ident = Ident(f);
      rec->tolerance = Tolerance(f);
      for (const auto& [loop, fins] : fp.loops) {
        const Tag lt = b.Loop(ft, TagOf(loop));
        s_.Mut<store::Loop>(lt)->ident = Ident(*loop);
        for (const XtNode* fin : fins) {
          const XtNode* edge = g_.Follow(*fin, "edge");
          Tag t;
          if (edge == nullptr) {
            t = b.IsolatedFin(lt, TagOf(g_.Follow(*fin, "vertex")), TagOf(fin));
          } else {
            // Without a sense field, the fin that the edge names first is the positive one and the
            // others are negative, in agreement with how PlanBody found the edge's start and end.
            const bool positive = fin->Has("sense") ? fin->Char("sense") != '-' : g_.Follow(*edge, "halfedge") == fin;
            t = b.Fin(lt, TagOf(edge), positive, TagOf(fin));
          }
          if (const XtNode* c = g_.Follow(*fin, "curve")) s_.Mut<store::Fin>(t)->curve = TagOf(c);
        }
      }
    }
    for (const EdgePlan& ep : p.edges) {
      TagList fins;
      for (const XtNode* f : ep.fins) fins.push_back(TagOf(f));
      // Fins were made in the order of faces and loops, which need not be their order round the
      // edge. This sets the order of the file's ring, and it must wait until all the fins exist.
      b.SetEdgeFins(TagOf(ep.node), fins);
    }
    // Shell face lists in their chain orders.
    for (const RegionPlan& r : p.regions)
      for (const ShellPlan& sh : r.shells) {
        store::Shell* rec = s_.Mut<store::Shell>(TagOf(sh.key));
        // Emptied first, so the lists hold exactly the file's chains in their own order, whatever
        // the order in which the faces were built.
        rec->back_faces.clear();
        rec->front_faces.clear();
        for (const XtNode* f : sh.back) rec->back_faces.push_back(TagOf(f));
        for (const XtNode* f : sh.front) rec->front_faces.push_back(TagOf(f));
      }
  }

  void BuildAssembly(store::Builder& b, PartPlan& p) {
    const Tag a = TagOf(p.node);
    for (const XtNode* in : p.instances) {
      Tag tf = 0;
      if (const XtNode* t = g_.Follow(*in, "transform")) {
        // Made before its instance, because Instance takes the transform's tag; the owner is given
        // by the instance's reserved tag. An instance without a transform passes 0.
        tf = b.Transform(TagOf(in), transforms_.at(t->index), TagOf(t));
        s_.Mut<store::TransformEnt>(tf)->ident = Ident(*t);
      }
      const Tag it = b.Instance(a, TagOf(g_.Follow(*in, "part")), tf, in->Int("type", 1) != 2, TagOf(in));
      s_.Mut<store::Instance>(it)->ident = Ident(*in);
    }
  }

  void BuildGroups(PartPlan& p) {
    const Tag part = TagOf(p.node);
    for (const XtNode* gn : p.groups) {
      store::Group grp;
      grp.tag = TagOf(gn);
      grp.ident = Ident(*gn);
      grp.owner = part;
      grp.type = gn->Int("type", 9);
      // Members are linked through separate membership nodes, each of which names the entity it
      // stands for as its owner. The walk guard stops a chain that loops.
      const unsigned walk = NewWalk();
      for (const XtNode* m = g_.Follow(*gn, "first_member"); m != nullptr; m = g_.Follow(*m, "next_member")) {
        if (m->type != 91 || !FirstVisit(m, walk)) Corrupt("the member chain of " + Where(*gn) + " is broken");
        const Tag member = TagOf(g_.Follow(*m, "owner"));
        // A member that has no tag is not an entity of the received parts and is left out of the
        // group.
        if (member != 0) grp.members.push_back(member);
      }
      // The record is moved away here, so the lines below take the group's tag from its node
      // again.
      s_.Add(partition_, std::move(grp));
      // Mut gives null when the tag is of another kind, which is how a body is told from an
      // assembly.
      if (store::Body* bd = s_.Mut<store::Body>(part))
        bd->groups.push_back(TagOf(gn));
      else if (store::Assembly* as = s_.Mut<store::Assembly>(part))
        as->groups.push_back(TagOf(gn));
    }
  }

  void FinishPart(PartPlan& p) {
    const XtNode& n = *p.node;
    // The highest of the value stated in the file and the identifiers actually read, those of
    // attributes included: a stated 40 with an entity numbered 57 gives 57. Identifiers given out
    // later then cannot repeat one in use.
    int highest = std::max(0, n.Int("highest_node_id"));
    for (const XtNode* o : p.owners) highest = std::max(highest, Ident(*o));
    auto ah = attribHighest_.find(&p);
    if (ah != attribHighest_.end()) highest = std::max(highest, ah->second);
    if (p.assembly) {
      s_.Mut<store::Assembly>(TagOf(&n))->highest_ident = highest;
      return;
    }
    store::Body* body = s_.Mut<store::Body>(TagOf(&n));
    body->highest_ident = highest;
    const double rs = n.Real("res_size"), rl = n.Real("res_linear");
    // Only a given, positive value replaces the size and resolution that the new body already has.
    if (!IsNull(rs) && rs > 0) body->res_size = rs;
    if (!IsNull(rl) && rl > 0) body->res_linear = rl;
  }

  // An attribute ready to build. The definition is kept as a position in defs_, whose elements may
  // move while attributes are still being collected.
  struct Attr {
    const XtNode* node;
    const XtNode* owner;
    size_t def;
    std::vector<store::AttribField> fields;
  };

  const XtGraph& g_;
  store::Session& s_;
  Tag partition_;
  GeomReader geo_;
  // Grows only in Discover; entityPart_ and attribHighest_ hold addresses of its elements
  // afterwards.
  std::vector<PartPlan> plans_;
  std::unordered_map<int, size_t> planOf_;
  // The assemblies on the present line of instances, used to tell a part that contains itself from
  // one used twice.
  std::unordered_set<int> inProgress_;
  // Per-node tables, indexed by a node's position in the graph.
  std::vector<unsigned> walked_;          // the last chain or ring walk that reached the node
  unsigned walks_ = 0;
  std::vector<PartPlan*> entityPart_;     // the part a node becomes an entity of
  std::vector<char> planned_;             // geometry already in a part's plan
  std::vector<AttDefPlan> defs_;
  std::unordered_map<int, size_t> defOf_;
  std::unordered_set<std::string> defNames_;
  std::vector<Attr> attribs_;
  std::unordered_map<const PartPlan*, int> attribHighest_;
  // Stays 0 for each node until ReserveTags, so no tag can be looked up before planning and
  // conversion have succeeded.
  std::vector<Tag> tags_;                        // reserved tag of each node (0 = none)
  std::unordered_map<long long, Tag> synthTags_;  // reserved tags of synthesized entities
  std::unordered_map<int, geom::TransformPtr> transforms_;
  std::vector<std::string> warnings_;
};

}  // namespace

// Returns a reference to the one object shared by the whole process, so a caller can change the
// limits, and the new values hold for later checks.
XtReadLimits& ReadLimits() {
  static XtReadLimits limits;
  return limits;
}

XtStatus ReceiveGraph(const XtGraph& graph, store::Session& session, store::Tag partition,
                      std::vector<store::Tag>& parts) {
  // Turns each kind of failure into a status. The receiver is constructed inside the try block
  // because its tables, sized by the number of nodes, may fail to allocate. The clause for
  // std::exception comes last, since it would also catch bad_alloc and report it as an internal
  // error.
  try {
    Receiver r(graph, session, partition);
    r.Run(parts);
  } catch (const ReceiveError& e) {
    return {e.code, e.message};
  } catch (const store::BuildError& e) {
    return {PK_ERROR_corrupt_file, std::string("the part does not fit together: ") + e.what()};
  } catch (const std::bad_alloc&) {
    return {PK_ERROR_memory_full, "not enough memory to receive the part"};
  } catch (const std::exception& e) {
    return {PK_ERROR_internal_error, std::string("receiving the part failed: ") + e.what()};
  }
  return XtStatus::Ok();
}

}  // namespace kivu::pk::xt
