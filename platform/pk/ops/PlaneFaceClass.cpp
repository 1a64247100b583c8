#include "pk/ops/PlaneFaceClass.h"

#include <algorithm>
#include <cmath>

KIVU_OCCT_HEADERS_BEGIN
#include <BRepAdaptor_Curve.hxx>
#include <BRep_Tool.hxx>
#include <ElSLib.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Circ.hxx>
#include <gp_Dir2d.hxx>
#include <gp_Vec2d.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops {

namespace plane_class {

constexpr double kTwoPi = 2.0 * M_PI;

gp_Pnt2d InPlane(const gp_Pln& plane, const gp_Pnt& p) {
  double u = 0.0, v = 0.0;
  ElSLib::Parameters(plane, p, u, v);
  return gp_Pnt2d(u, v);
}

// The angle of `q` round `c`, in [0, 2 pi).
double AngleRound(const gp_Pnt2d& c, const gp_Pnt2d& q) {
  const double a = std::atan2(q.Y() - c.Y(), q.X() - c.X());
  return a < 0.0 ? a + kTwoPi : a;
}

double Cross(const gp_XY& a, const gp_XY& b) { return a.X() * b.Y() - a.Y() * b.X(); }

// Whether the angle round the centre lies within an arc from `start` over the signed `sweep`.
bool WithinSweep(double start, double sweep, double angle) {
  double rel = std::fmod(sweep > 0.0 ? angle - start : start - angle, kTwoPi);
  if (rel < 0.0) rel += kTwoPi;
  return rel <= std::fabs(sweep);
}

}  // namespace plane_class

PlaneFaceClassifier::PlaneFaceClassifier(const TopoDS_Face& face, const gp_Pln& plane) {
  const gp_Dir normal = plane.Axis().Direction();
  // The sense the plane's parameters turn in: that of its x direction towards its y direction.
  const gp_Dir turn = plane.Position().XDirection().Crossed(plane.Position().YDirection());
  double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
  bool first = true;
  for (TopoDS_Iterator wi(face, false, false); wi.More(); wi.Next())
    if (wi.Value().ShapeType() != TopAbs_WIRE) return;
  // Every use of an edge counts: an edge the face runs along on both sides is crossed twice.
  for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
    const TopAbs_Orientation o = edge.Orientation();
    if (o != TopAbs_FORWARD && o != TopAbs_REVERSED) return;
    if (BRep_Tool::Degenerated(edge)) return;
    tolerance_ = std::max(tolerance_, BRep_Tool::Tolerance(edge));
    for (TopoDS_Iterator vi(edge); vi.More(); vi.Next())
      if (vi.Value().ShapeType() == TopAbs_VERTEX)
        tolerance_ = std::max(tolerance_, BRep_Tool::Tolerance(TopoDS::Vertex(vi.Value())));
    const BRepAdaptor_Curve curve(edge);
    const double t0 = curve.FirstParameter(), t1 = curve.LastParameter();
    if (!(t1 > t0) || !std::isfinite(t0) || !std::isfinite(t1)) return;
    Piece piece;
    piece.a = plane_class::InPlane(plane, curve.Value(t0));
    piece.b = plane_class::InPlane(plane, curve.Value(t1));
    if (curve.GetType() == GeomAbs_Circle) {
      const gp_Circ circle = curve.Circle();
      if (!circle.Axis().Direction().IsParallel(normal, 1e-9)) return;
      piece.arc = true;
      piece.centre = plane_class::InPlane(plane, circle.Location());
      piece.radius = circle.Radius();
      if (!(piece.radius > 0.0)) return;
      piece.start = plane_class::AngleRound(piece.centre, piece.a);
      // The circle runs round the plane's normal one way or the other: the sense in the plane's
      // parameters is that of the circle's axis against the parameters' own turn.
      const double sense = circle.Axis().Direction().Dot(turn) > 0.0 ? 1.0 : -1.0;
      const double sweep = t1 - t0;
      if (sweep > plane_class::kTwoPi + 1e-9) return;
      piece.sweep = sense * std::min(sweep, plane_class::kTwoPi);
      // The arc's box: its ends and the extreme points of the circle the arc runs through.
      piece.xmin = std::min(piece.a.X(), piece.b.X());
      piece.xmax = std::max(piece.a.X(), piece.b.X());
      piece.ymin = std::min(piece.a.Y(), piece.b.Y());
      piece.ymax = std::max(piece.a.Y(), piece.b.Y());
      for (int k = 0; k < 4; ++k) {
        const double angle = k * 0.5 * M_PI;
        if (!plane_class::WithinSweep(piece.start, piece.sweep, angle)) continue;
        const double x = piece.centre.X() + piece.radius * std::cos(angle);
        const double y = piece.centre.Y() + piece.radius * std::sin(angle);
        piece.xmin = std::min(piece.xmin, x);
        piece.xmax = std::max(piece.xmax, x);
        piece.ymin = std::min(piece.ymin, y);
        piece.ymax = std::max(piece.ymax, y);
      }
    } else if (curve.GetType() == GeomAbs_Line) {
      if (std::fabs(curve.Line().Direction().Dot(normal)) > 1e-9) return;
      piece.xmin = std::min(piece.a.X(), piece.b.X());
      piece.xmax = std::max(piece.a.X(), piece.b.X());
      piece.ymin = std::min(piece.a.Y(), piece.b.Y());
      piece.ymax = std::max(piece.a.Y(), piece.b.Y());
    } else {
      return;
    }
    if (first) {
      xmin = piece.xmin, xmax = piece.xmax, ymin = piece.ymin, ymax = piece.ymax;
      first = false;
    } else {
      xmin = std::min(xmin, piece.xmin), xmax = std::max(xmax, piece.xmax);
      ymin = std::min(ymin, piece.ymin), ymax = std::max(ymax, piece.ymax);
    }
    pieces_.push_back(piece);
  }
  if (pieces_.empty()) return;
  scale_ = std::hypot(xmax - xmin, ymax - ymin);
  usable_ = scale_ > 0.0;
}

double PlaneFaceClassifier::DistanceTo(const Piece& piece, const gp_Pnt2d& p) const {
  if (!piece.arc) {
    const gp_XY ab = piece.b.XY() - piece.a.XY(), ap = p.XY() - piece.a.XY();
    const double len2 = ab.SquareModulus();
    const double t = len2 > 0.0 ? std::clamp(ap.Dot(ab) / len2, 0.0, 1.0) : 0.0;
    return (piece.a.XY() + ab * t - p.XY()).Modulus();
  }
  if (plane_class::WithinSweep(piece.start, piece.sweep, plane_class::AngleRound(piece.centre, p))) return std::fabs(piece.centre.Distance(p) - piece.radius);
  return std::min(piece.a.Distance(p), piece.b.Distance(p));
}

int PlaneFaceClassifier::Crossings(const Piece& piece, const gp_Pnt2d& p, const gp_Dir2d& dir, double near) const {
  const gp_XY d = dir.XY();
  if (!piece.arc) {
    const gp_XY ab = piece.b.XY() - piece.a.XY(), ap = piece.a.XY() - p.XY();
    const double len = ab.Modulus();
    const double denom = plane_class::Cross(d, ab);
    if (std::fabs(denom) <= 1e-12 * len) {
      // Along the ray's line: touching when the segment lies on the line ahead of the point.
      const double off = std::fabs(plane_class::Cross(d, ap));
      if (off > near) return 0;
      return (ap.Dot(d) > -near || (piece.b.XY() - p.XY()).Dot(d) > -near) ? -1 : 0;
    }
    const double t = plane_class::Cross(ap, ab) / denom;
    if (t <= 0.0) return 0;
    const gp_XY q = p.XY() + d * t;
    if ((q - piece.a.XY()).Modulus() <= near || (q - piece.b.XY()).Modulus() <= near) return -1;
    const double u = plane_class::Cross(ap, d) / denom;
    return u > 0.0 && u < 1.0 ? 1 : 0;
  }
  const gp_XY pc = p.XY() - piece.centre.XY();
  const double b = d.Dot(pc);
  const double c = pc.SquareModulus() - piece.radius * piece.radius;
  const double h = std::fabs(plane_class::Cross(d, pc));  // the centre's distance from the ray's line
  if (h > piece.radius + near) return 0;
  if (std::fabs(h - piece.radius) <= near && -b > -near) return -1;  // the ray touches the circle
  const double disc = b * b - c;
  if (disc < 0.0) return 0;
  const double root = std::sqrt(disc);
  int count = 0;
  for (const double t : {-b - root, -b + root}) {
    if (t <= 0.0) continue;
    const gp_Pnt2d q(p.XY() + d * t);
    if (q.Distance(piece.a) <= near || q.Distance(piece.b) <= near) return -1;
    if (plane_class::WithinSweep(piece.start, piece.sweep, plane_class::AngleRound(piece.centre, q))) ++count;
  }
  return count;
}

std::optional<TopAbs_State> PlaneFaceClassifier::Classify(const gp_Pnt2d& uv, double clear) const {
  if (!usable_ || !(clear > 0.0)) return std::nullopt;
  // Edges and vertices of loose tolerance reach farther than the classifier's own tolerance.
  clear = std::max(clear, 2.0 * tolerance_);
  for (const Piece& piece : pieces_) {
    if (uv.X() < piece.xmin - clear || uv.X() > piece.xmax + clear || uv.Y() < piece.ymin - clear ||
        uv.Y() > piece.ymax + clear)
      continue;
    if (DistanceTo(piece, uv) <= clear) return std::nullopt;
  }
  // Directions at angles no drawing favours; a ray that passes near an end of a piece or touches
  // one is given up for the next.
  static constexpr double kAngles[] = {0.6180339887, 2.2360679775, 3.9269908170, 5.3851648071};
  for (const double angle : kAngles) {
    const gp_Dir2d dir(std::cos(angle), std::sin(angle));
    int crossings = 0;
    bool clean = true;
    for (const Piece& piece : pieces_) {
      const int n = Crossings(piece, uv, dir, clear);
      if (n < 0) {
        clean = false;
        break;
      }
      crossings += n;
    }
    if (clean) return crossings % 2 == 1 ? TopAbs_IN : TopAbs_OUT;
  }
  return std::nullopt;
}

}  // namespace kivu::pk::ops
