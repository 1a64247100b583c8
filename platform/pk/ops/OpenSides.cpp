// Sites of face deletion that the healing cannot close, judged from the faces round them (OpenSides.h).
#include "pk/ops/OpenSides.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <vector>

KIVU_OCCT_HEADERS_BEGIN
#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Cone.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Pln.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops::deleting {

namespace {

// A surface along the axis as its section by a plane square to the axis: a line (a plane not square
// to the axis) or a circle (a cylinder or cone about a parallel axis, the cone's radius changing
// with the height). Heights and section points are measured from `origin`, the points in the frame
// (x, y) square to the axis.
struct Section {
  enum Kind { kLine, kCircle } kind = kLine;
  // A line: the points q with normal . q = offset0 + offset_slope * h. A circle: centre, radius
  // radius0 + radius_slope * h (its size taken, as a cone grown past its apex runs on).
  double nx = 0, ny = 0, offset0 = 0, offset_slope = 0;
  double cx = 0, cy = 0, radius0 = 0, radius_slope = 0;

  double Offset(double h) const { return offset0 + offset_slope * h; }
  double Radius(double h) const { return std::abs(radius0 + radius_slope * h); }
};

struct Frame {
  gp_Pnt origin;
  gp_Dir axis, x, y;
  double Height(const gp_Pnt& p) const { return gp_Vec(origin, p).Dot(gp_Vec(axis)); }
  void Plane(const gp_Pnt& p, double& u, double& v) const {
    const gp_Vec d(origin, p);
    u = d.Dot(gp_Vec(x));
    v = d.Dot(gp_Vec(y));
  }
};

// The section of a face's surface, when the surface is a plane not square to the axis, or a cylinder
// or cone about an axis parallel to it.
std::optional<Section> SectionOf(const TopoDS_Face& face, const Frame& f) {
  const BRepAdaptor_Surface ad(face, Standard_False);
  Section s;
  switch (ad.GetType()) {
    case GeomAbs_Plane: {
      const gp_Pln pln = ad.Plane();
      const gp_Vec n(pln.Axis().Direction());
      const double along = n.Dot(gp_Vec(f.axis));
      const double nx = n.Dot(gp_Vec(f.x)), ny = n.Dot(gp_Vec(f.y));
      const double across = std::hypot(nx, ny);
      if (across < 1e-9) return std::nullopt;  // square to the axis: an end face
      s.kind = Section::kLine;
      s.nx = nx / across;
      s.ny = ny / across;
      // n . (origin + h axis + q) = n . p0, so (n_across . q) = n . (p0 - origin) - h along.
      s.offset0 = n.Dot(gp_Vec(f.origin, pln.Location())) / across;
      s.offset_slope = -along / across;
      return s;
    }
    case GeomAbs_Cylinder: {
      const gp_Cylinder c = ad.Cylinder();
      if (!c.Axis().Direction().IsParallel(f.axis, Precision::Angular())) return std::nullopt;
      s.kind = Section::kCircle;
      f.Plane(c.Location(), s.cx, s.cy);
      s.radius0 = c.Radius();
      return s;
    }
    case GeomAbs_Cone: {
      const gp_Cone c = ad.Cone();
      const gp_Dir& d = c.Axis().Direction();
      if (!d.IsParallel(f.axis, Precision::Angular())) return std::nullopt;
      s.kind = Section::kCircle;
      f.Plane(c.Location(), s.cx, s.cy);
      // The radius at a distance t along the cone's own axis from its location is r + t tan(angle).
      const double sense = gp_Vec(d).Dot(gp_Vec(f.axis)) > 0 ? 1.0 : -1.0;
      const double slope = std::tan(c.SemiAngle()) * sense;
      s.radius_slope = slope;
      s.radius0 = c.RefRadius() - slope * f.Height(c.Location());
      return s;
    }
    default:
      return std::nullopt;
  }
}

// Whether two sections meet at height h, within tol.
bool Meet(const Section& a, const Section& b, double h, double tol) {
  if (a.kind == Section::kLine && b.kind == Section::kLine) {
    const double cross = a.nx * b.ny - a.ny * b.nx;
    if (std::abs(cross) > 1e-9) return true;  // lines that are not parallel cross
    const double dot = a.nx * b.nx + a.ny * b.ny;
    return std::abs(a.Offset(h) - dot * b.Offset(h)) <= tol;
  }
  if (a.kind == Section::kCircle && b.kind == Section::kCircle) {
    const double d = std::hypot(a.cx - b.cx, a.cy - b.cy);
    const double ra = a.Radius(h), rb = b.Radius(h);
    return d <= ra + rb + tol && d >= std::abs(ra - rb) - tol;
  }
  const Section& line = a.kind == Section::kLine ? a : b;
  const Section& circle = a.kind == Section::kLine ? b : a;
  const double dist = std::abs(line.nx * circle.cx + line.ny * circle.cy - line.Offset(h));
  return dist <= circle.Radius(h) + tol;
}

// The heights the faces' vertices span along the frame's axis.
void HeightsOf(const TopoDS_Shape& shape, const Frame& f, double& lo, double& hi) {
  for (TopExp_Explorer ex(shape, TopAbs_VERTEX); ex.More(); ex.Next()) {
    const double h = f.Height(BRep_Tool::Pnt(TopoDS::Vertex(ex.Current())));
    lo = std::min(lo, h);
    hi = std::max(hi, h);
  }
}

}  // namespace

bool SidesNeverJoin(const FacesOfEdge& faces_of_edge, const TopTools_ListOfShape& remove, double tol) {
  if (remove.IsEmpty()) return false;
  // The site: analytic cylinders and cones about parallel axes.
  std::optional<Frame> frame;
  TopTools_MapOfShape removed;
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next()) {
    if (it.Value().ShapeType() != TopAbs_FACE) return false;
    removed.Add(it.Value());
    const BRepAdaptor_Surface ad(TopoDS::Face(it.Value()), Standard_False);
    gp_Ax1 axis;
    if (ad.GetType() == GeomAbs_Cylinder) axis = ad.Cylinder().Axis();
    else if (ad.GetType() == GeomAbs_Cone) axis = ad.Cone().Axis();
    else return false;
    if (!frame) {
      Frame f;
      f.origin = axis.Location();
      f.axis = axis.Direction();
      const gp_Ax2 ax2(f.origin, f.axis);
      f.x = ax2.XDirection();
      f.y = ax2.YDirection();
      frame = f;
    } else if (!frame->axis.IsParallel(axis.Direction(), Precision::Angular())) {
      return false;
    }
  }
  const Frame& f = *frame;
  // The faces round the site: end faces square to the axis (their heights), and faces along it.
  std::vector<TopoDS_Face> along;
  std::vector<Section> sections;
  std::vector<double> ends;
  TopTools_MapOfShape seen;
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next())
    for (TopExp_Explorer ex(it.Value(), TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopTools_ListOfShape* around = faces_of_edge(ex.Current());
      if (!around) return false;
      for (TopTools_ListOfShape::Iterator n(*around); n.More(); n.Next()) {
        if (removed.Contains(n.Value()) || !seen.Add(n.Value())) continue;
        const TopoDS_Face& face = TopoDS::Face(n.Value());
        const BRepAdaptor_Surface ad(face, Standard_False);
        if (ad.GetType() == GeomAbs_Plane && ad.Plane().Axis().Direction().IsParallel(f.axis, Precision::Angular())) {
          ends.push_back(f.Height(ad.Plane().Location()));
          continue;
        }
        const std::optional<Section> s = SectionOf(face, f);
        if (!s) return false;
        along.push_back(face);
        sections.push_back(*s);
      }
    }
  if (along.size() < 2) return false;
  // The site's own sections at a height: its faces' surfaces, each judged only within its own span.
  std::vector<Section> own;
  std::vector<std::pair<double, double>> spans;
  double lo = 1e300, hi = -1e300;
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next()) {
    const std::optional<Section> s = SectionOf(TopoDS::Face(it.Value()), f);
    if (!s || s->kind != Section::kCircle) return false;
    double a = 1e300, b = -1e300;
    HeightsOf(it.Value(), f, a, b);
    own.push_back(*s);
    spans.emplace_back(a, b);
    lo = std::min(lo, a);
    hi = std::max(hi, b);
  }
  if (!(hi - lo > 100 * tol)) return false;
  const double near = 100 * tol;
  // Heights strictly inside the site's span, off every end face's height.
  constexpr int kHeights = 16;
  for (int k = 0; k < kHeights; ++k) {
    const double h = lo + (hi - lo) * (k + 0.5) / kHeights;
    if (std::any_of(ends.begin(), ends.end(), [&](double e) { return std::abs(e - h) <= near; })) continue;
    // The site's section at this height: one circle (its faces there all on one surface).
    std::optional<Section> circle;
    bool one = true;
    for (std::size_t j = 0; j < own.size(); ++j) {
      if (h < spans[j].first - near || h > spans[j].second + near) continue;
      if (!circle) circle = own[j];
      else if (std::hypot(circle->cx - own[j].cx, circle->cy - own[j].cy) > near ||
               std::abs(circle->Radius(h) - own[j].Radius(h)) > near)
        one = false;
    }
    if (!circle || !one) continue;
    const double rho = circle->Radius(h);
    // Where each curve along the axis touches the site's circle: only curves that touch it at one point
    // (tangent, as the rounds and their chamfers are) are judged; a curve crossing it leaves the height
    // in doubt.
    std::vector<std::optional<std::pair<double, double>>> touch(along.size());
    bool doubt = false;
    for (std::size_t i = 0; i < along.size() && !doubt; ++i) {
      const Section& c = sections[i];
      if (c.kind == Section::kLine) {
        const double dist = c.nx * circle->cx + c.ny * circle->cy - c.Offset(h);
        if (std::abs(std::abs(dist) - rho) <= near)
          touch[i] = std::make_pair(circle->cx - c.nx * dist, circle->cy - c.ny * dist);
        else if (std::abs(dist) < rho)
          doubt = true;
        continue;
      }
      const double dx = c.cx - circle->cx, dy = c.cy - circle->cy, d = std::hypot(dx, dy);
      const double r = c.Radius(h);
      if (d <= near) {
        if (std::abs(r - rho) <= near) doubt = true;  // on the site's own circle
        continue;
      }
      if (std::abs(d - (rho + r)) <= near || std::abs(d - std::abs(rho - r)) <= near) {
        // Tangent: the point lies on the line of the centres, rho from the site's centre, on the side
        // of the other centre unless the site's circle lies inside the other one.
        const double sense = (std::abs(d - (rho + r)) <= near || rho > r) ? 1.0 : -1.0;
        touch[i] = std::make_pair(circle->cx + sense * dx / d * rho, circle->cy + sense * dy / d * rho);
      } else if (d < rho + r && d > std::abs(rho - r)) {
        doubt = true;
      }
    }
    if (doubt) continue;
    // The points touched: exactly two, the ends of the site's section between the sides.
    std::vector<std::pair<double, double>> points;
    std::vector<int> at(along.size(), -1);
    for (std::size_t i = 0; i < along.size(); ++i) {
      if (!touch[i]) continue;
      int found = -1;
      for (std::size_t p = 0; p < points.size(); ++p)
        if (std::hypot(points[p].first - touch[i]->first, points[p].second - touch[i]->second) <= 10 * near)
          found = static_cast<int>(p);
      if (found < 0) {
        found = static_cast<int>(points.size());
        points.push_back(*touch[i]);
      }
      at[i] = found;
    }
    if (points.size() != 2) continue;
    // The curves that meet, joined; the opening stays open when no curve through the one end is joined
    // to a curve through the other.
    std::vector<std::size_t> link(along.size());
    std::iota(link.begin(), link.end(), 0);
    auto top = [&](std::size_t i) {
      while (link[i] != i) i = link[i] = link[link[i]];
      return i;
    };
    for (std::size_t i = 0; i < along.size(); ++i)
      for (std::size_t j = i + 1; j < along.size(); ++j)
        if (Meet(sections[i], sections[j], h, near)) link[top(i)] = top(j);
    bool joined = false;
    for (std::size_t i = 0; i < along.size() && !joined; ++i)
      for (std::size_t j = 0; j < along.size() && !joined; ++j)
        joined = at[i] == 0 && at[j] == 1 && top(i) == top(j);
    if (!joined) return true;
  }
  return false;
}

bool RimTooCurved(const FacesOfEdge& faces_of_edge, const TopTools_ListOfShape& remove) {
  TopTools_MapOfShape removed, seen;
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next()) removed.Add(it.Value());
  int curved = 0;
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next())
    for (TopExp_Explorer ex(it.Value(), TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopTools_ListOfShape* around = faces_of_edge(ex.Current());
      if (!around) continue;
      for (TopTools_ListOfShape::Iterator n(*around); n.More(); n.Next()) {
        if (removed.Contains(n.Value()) || !seen.Add(n.Value())) continue;
        const BRepAdaptor_Surface ad(TopoDS::Face(n.Value()), Standard_False);
        switch (ad.GetType()) {
          case GeomAbs_Plane:
          case GeomAbs_Cylinder:
          case GeomAbs_Cone:
          case GeomAbs_SurfaceOfExtrusion:
            break;
          case GeomAbs_BezierSurface:
          case GeomAbs_BSplineSurface:
            // A copy of a plane, cylinder or cone runs straight in one of its parameters.
            if (ad.UDegree() >= 2 && ad.VDegree() >= 2) ++curved;
            break;
          default:
            ++curved;
        }
      }
    }
  return curved > kMostCurvedRimFaces;
}

}  // namespace kivu::pk::ops::deleting
