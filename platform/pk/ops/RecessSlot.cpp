#include "pk/ops/RecessSlot.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <vector>

KIVU_OCCT_HEADERS_BEGIN
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <ElCLib.hxx>
#include <ElSLib.hxx>
#include <gp_Lin.hxx>
#include <TopoDS_Vertex.hxx>
#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <Geom_Circle.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp_Circ.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <gp_Ax3.hxx>
#include <gp_Cylinder.hxx>
#include <gp_Pln.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops::deleting {

namespace recess_slot {

std::atomic<long> g_recess_slots_closed{0};

// The sine of the angle under which directions count as parallel.
constexpr double kAngular = 1e-9;
// How far positions on one plane or line may differ, relative to the size of the site.
constexpr double kRelative = 1e-9;
// How far the solid made may differ in volume from the solid and the filling apart, relative to the
// filling's volume (the volumes of solids with B-surfaces are integrated to about that).
constexpr double kVolumeRelative = 1e-5;

double Volume(const TopoDS_Shape& s) {
  GProp_GProps g;
  BRepGProp::VolumeProperties(s, g);
  return g.Mass();
}

// The faces of `after` that `before` does not have are valid, and every edge of `after` is used by
// its faces as often one way as the other (the shell is closed).
bool NewFacesValid(const TopoDS_Shape& before, const TopoDS_Shape& after) {
  TopTools_IndexedMapOfShape old;
  TopExp::MapShapes(before, TopAbs_FACE, old);
  for (TopExp_Explorer e(after, TopAbs_FACE); e.More(); e.Next())
    if (!old.Contains(e.Current()) && !BRepCheck_Analyzer(e.Current()).IsValid()) return false;
  TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
  TopExp::MapShapesAndAncestors(after, TopAbs_EDGE, TopAbs_FACE, edge_faces);
  for (int i = 1; i <= edge_faces.Extent(); ++i) {
    if (BRep_Tool::Degenerated(TopoDS::Edge(edge_faces.FindKey(i)))) continue;
    int forward = 0, reversed = 0;
    for (TopTools_ListOfShape::Iterator f(edge_faces(i)); f.More(); f.Next())
      for (TopExp_Explorer e(f.Value(), TopAbs_EDGE); e.More(); e.Next())
        if (e.Current().IsSame(edge_faces.FindKey(i)))
          (e.Current().Orientation() == TopAbs_FORWARD ? forward : reversed) += 1;
    // A seam runs both ways on its one face; an edge two pairs of faces meet at, twice each way.
    if (forward == 0 || forward != reversed) return false;
  }
  return true;
}

// The outward normal of a planar face of a solid.
gp_Dir OutwardNormal(const TopoDS_Face& f, const gp_Pln& p) {
  gp_Dir n = p.Axis().Direction();
  if (!p.Direct()) n.Reverse();
  if (f.Orientation() == TopAbs_REVERSED) n.Reverse();
  return n;
}

// A bore of the site: a solid cylinder over the axial range of one of its faces.
struct Bore {
  gp_Cylinder cyl;
  double v0 = 0, v1 = 0;  // axial range along the cylinder's own axis
};

// A round at the slot's end: a cylinder along the axis, with its centre and radius.
struct Round {
  gp_Ax3 position;  // the round's own frame, for the corner to be made on the same parameters
  double radius = 0;
  double u0 = 0;  // where the round's face starts round its axis, in its parameters
};

// The site read: the axis, the bores, the slot's end plane, its walls' normal and its rounds.
struct Site {
  gp_Dir axis;
  std::vector<Bore> bores;
  std::optional<gp_Pln> end;  // the end face's plane
  gp_Dir run;                 // along the slot, towards its end face
  std::optional<gp_Dir> across;  // the walls' normal
  std::vector<double> walls;  // the walls' positions along `across`
  std::vector<Round> rounds;
  double size = 0;
};

bool Parallel(const gp_Dir& a, const gp_Dir& b) { return gp_Vec(a).Crossed(gp_Vec(b)).Magnitude() <= kAngular; }
bool Square(const gp_Dir& a, const gp_Dir& b) { return std::abs(a.Dot(b)) <= kAngular; }

// Every face of `after` that `before` does not have lies on the surface of a face of `before` that
// stays (a plane or cylinder the same to `tol`): the closing grows the site's faces and makes no
// surface of its own.
bool NewFacesOnKeptSurfaces(const TopoDS_Shape& before, const TopTools_ListOfShape& remove,
                            const TopoDS_Shape& after, double tol) {
  TopTools_IndexedMapOfShape old, gone;
  TopExp::MapShapes(before, TopAbs_FACE, old);
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next()) gone.Add(it.Value());
  std::vector<gp_Pln> planes;
  std::vector<gp_Cylinder> cylinders;
  for (int i = 1; i <= old.Extent(); ++i) {
    if (gone.Contains(old(i))) continue;
    BRepAdaptor_Surface s(TopoDS::Face(old(i)), false);
    if (s.GetType() == GeomAbs_Plane) planes.push_back(s.Plane());
    if (s.GetType() == GeomAbs_Cylinder) cylinders.push_back(s.Cylinder());
  }
  for (TopExp_Explorer e(after, TopAbs_FACE); e.More(); e.Next()) {
    if (old.Contains(e.Current())) continue;
    BRepAdaptor_Surface s(TopoDS::Face(e.Current()), false);
    bool kept = false;
    if (s.GetType() == GeomAbs_Plane) {
      const gp_Pln p = s.Plane();
      for (const gp_Pln& q : planes)
        kept = kept || (Parallel(p.Axis().Direction(), q.Axis().Direction()) && q.Distance(p.Location()) <= tol);
    } else if (s.GetType() == GeomAbs_Cylinder) {
      const gp_Cylinder c = s.Cylinder();
      for (const gp_Cylinder& q : cylinders)
        kept = kept || (Parallel(c.Axis().Direction(), q.Axis().Direction()) &&
                        std::abs(c.Radius() - q.Radius()) <= tol &&
                        gp_Lin(q.Axis()).Distance(c.Location()) <= tol);
    }
    if (!kept) return false;
  }
  return true;
}

// Reads the faces taken out: cylinders about parallel axes and planes square to them, at least one
// cylinder.
bool ReadBores(const TopTools_ListOfShape& remove, Site& site) {
  std::optional<gp_Dir> axis;
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next()) {
    if (it.Value().ShapeType() != TopAbs_FACE) return false;
    const TopoDS_Face& f = TopoDS::Face(it.Value());
    BRepAdaptor_Surface s(f, false);
    if (s.GetType() == GeomAbs_Cylinder) {
      const gp_Cylinder c = s.Cylinder();
      const gp_Dir a = c.Axis().Direction();
      if (axis && !Parallel(*axis, a)) return false;
      if (!axis) axis = a;
      double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
      BRepTools::UVBounds(f, u0, u1, v0, v1);
      if (!(v1 > v0)) return false;
      site.bores.push_back({c, v0, v1});
      site.size = std::max(site.size, std::max(c.Radius(), v1 - v0));
    } else if (s.GetType() != GeomAbs_Plane) {
      return false;
    }
  }
  if (!axis) return false;
  site.axis = *axis;
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next()) {
    BRepAdaptor_Surface s(TopoDS::Face(it.Value()), false);
    if (s.GetType() == GeomAbs_Plane && !Parallel(s.Plane().Axis().Direction(), site.axis)) return false;
  }
  return true;
}

// Reads the faces next to the site: planes square to the axis (passed over), planes along it (the
// walls and the one end plane square to them) and cylinders along it (the rounds).
bool ReadSurroundings(const TopoDS_Shape& shape, const TopTools_ListOfShape& remove, Site& site) {
  TopTools_MapOfShape gone;
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next()) gone.Add(it.Value());
  TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
  TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edge_faces);
  TopTools_MapOfShape seen;
  std::vector<std::pair<TopoDS_Face, gp_Pln>> along;
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next())
    for (TopExp_Explorer e(it.Value(), TopAbs_EDGE); e.More(); e.Next()) {
      const int i = edge_faces.FindIndex(e.Current());
      if (i == 0) return false;
      for (TopTools_ListOfShape::Iterator f(edge_faces(i)); f.More(); f.Next()) {
        if (gone.Contains(f.Value()) || !seen.Add(f.Value())) continue;
        const TopoDS_Face& face = TopoDS::Face(f.Value());
        BRepAdaptor_Surface s(face, false);
        if (s.GetType() == GeomAbs_Plane) {
          const gp_Dir n = s.Plane().Axis().Direction();
          if (Parallel(n, site.axis)) continue;
          if (!Square(n, site.axis)) return false;
          along.emplace_back(face, s.Plane());
        } else if (s.GetType() == GeomAbs_Cylinder) {
          const gp_Cylinder c = s.Cylinder();
          if (!Parallel(c.Axis().Direction(), site.axis)) return false;
          double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
          BRepTools::UVBounds(face, u0, u1, v0, v1);
          site.rounds.push_back({c.Position(), c.Radius(), u0});
        } else {
          return false;
        }
      }
    }
  // The end plane is the one plane square to every other plane along the axis; the others are the
  // walls, all parallel.
  const double tol = kRelative * site.size;
  for (const auto& [face, pln] : along) {
    const gp_Dir n = pln.Axis().Direction();
    bool square_to_all = true;
    for (const auto& [other, opln] : along)
      if (!Parallel(opln.Axis().Direction(), n) && !Square(opln.Axis().Direction(), n)) return false;
      else if (Parallel(opln.Axis().Direction(), n) && opln.Distance(pln.Location()) > tol)
        square_to_all = false;
    if (!square_to_all) continue;
    if (site.end) {
      if (site.end->Distance(pln.Location()) > tol) return false;
      continue;
    }
    site.end = pln;
    site.run = OutwardNormal(face, pln).Reversed();
  }
  if (!site.end) return false;
  for (const auto& [face, pln] : along) {
    const gp_Dir n = pln.Axis().Direction();
    if (Parallel(n, site.end->Axis().Direction())) continue;
    if (site.across && !Parallel(*site.across, n)) return false;
    if (!site.across) site.across = n;
    site.walls.push_back(gp_Vec(pln.Location().XYZ()).Dot(gp_Vec(*site.across)));
  }
  return site.across.has_value();
}

// The extents of the bores along the frame's three directions.
struct Extent {
  double lo = 1e300, hi = -1e300;
  void Add(double v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
};

double Along(const gp_Pnt& p, const gp_Dir& d) { return gp_Vec(p.XYZ()).Dot(gp_Vec(d)); }

// A box of the frame (run, across, axis) over the ranges given, as a solid.
TopoDS_Shape FrameBox(const Site& site, const Extent& run, const Extent& across, const Extent& axis) {
  const gp_Dir& a = site.axis;
  const gp_Dir& r = site.run;
  const gp_Dir& c = *site.across;
  const gp_Pnt corner(gp_Vec(r).Multiplied(run.lo).XYZ() + gp_Vec(c).Multiplied(across.lo).XYZ() +
                      gp_Vec(a).Multiplied(axis.lo).XYZ());
  // The frame's x along the run, its y across the slot, its z along the axis; y follows from z and x
  // and may point either way across.
  const gp_Ax2 frame(corner, a, r);
  const double dy = frame.YDirection().Dot(c) > 0 ? 1.0 : -1.0;
  const gp_Pnt base = dy > 0 ? corner : corner.Translated(gp_Vec(c).Multiplied(across.hi - across.lo));
  return BRepPrimAPI_MakeBox(gp_Ax2(base, a, r), run.hi - run.lo, across.hi - across.lo, axis.hi - axis.lo).Shape();
}

TopoDS_Shape Fuse(const TopoDS_Shape& a, const TopoDS_Shape& b) {
  BRepAlgoAPI_Fuse op(a, b);
  return op.IsDone() && !op.HasErrors() ? op.Shape() : TopoDS_Shape();
}
TopoDS_Shape Cut(const TopoDS_Shape& a, const TopoDS_Shape& b) {
  BRepAlgoAPI_Cut op(a, b);
  return op.IsDone() && !op.HasErrors() ? op.Shape() : TopoDS_Shape();
}

// A point of the frame: along the run, across the slot and along the axis.
gp_Pnt FramePoint(const Site& site, double run, double across, double axis) {
  return gp_Pnt(gp_Vec(site.run).Multiplied(run).XYZ() + gp_Vec(*site.across).Multiplied(across).XYZ() +
                gp_Vec(site.axis).Multiplied(axis).XYZ());
}

// The corner a round leaves solid between its wall and the end plane over `height`: bounded by the
// wall and the end plane from their corner to the round's tangent lines, and by the round's arc
// between them, on the round's own circle so that the corner's face and the round share their
// parameters and the lines the round touches its wall and end plane along are exact.
TopoDS_Shape Corner(const Site& site, const Round& r, double end, double wall, double height_lo, double height_hi) {
  const gp_Pnt centre = r.position.Location();
  const double rc = Along(centre, *site.across), rr = Along(centre, site.run);
  const gp_Pnt q = FramePoint(site, end, wall, height_lo);
  const gp_Pnt tw = FramePoint(site, rr, wall, height_lo);
  const gp_Pnt te = FramePoint(site, end, rc, height_lo);
  const gp_Pnt foot(centre.XYZ() + gp_Vec(site.axis).Multiplied(height_lo - Along(centre, site.axis)).XYZ());
  const gp_Circ circle(gp_Ax2(foot, r.position.Direction(), r.position.XDirection()), r.radius);
  // The quarter nearer the corner.
  const gp_Pnt mid(foot.XYZ() + gp_Vec(foot, q).Normalized().Multiplied(r.radius).XYZ());
  // The arc from one tangent line to the other through the point nearest the corner.
  const double u0 = ElCLib::Parameter(circle, tw), u1 = ElCLib::Parameter(circle, te);
  const double um = ElCLib::Parameter(circle, mid);
  auto within = [](double lo, double hi, double u) {
    while (u < lo) u += 2 * M_PI;
    return u <= hi;
  };
  double lo = std::min(u0, u1), hi = std::max(u0, u1);
  if (!within(lo, hi, um)) {
    lo = hi;
    hi = std::min(u0, u1) + 2 * M_PI;
  }
  // In the period the round's face lies in, for the corner's arc and the round's edges to join.
  const double shift = 2 * M_PI * std::round((r.u0 - lo) / (2 * M_PI));
  lo += shift;
  hi += shift;
  const opencascade::handle<Geom_TrimmedCurve> arc = new Geom_TrimmedCurve(new Geom_Circle(circle), lo, hi);
  if (arc.IsNull()) return {};
  BRepBuilderAPI_MakeWire wire(BRepBuilderAPI_MakeEdge(q, tw).Edge(), BRepBuilderAPI_MakeEdge(arc).Edge(),
                               BRepBuilderAPI_MakeEdge(te, q).Edge());
  if (!wire.IsDone()) return {};
  BRepBuilderAPI_MakeFace face(wire.Wire(), true);
  if (!face.IsDone()) return {};
  return BRepPrimAPI_MakePrism(face.Face(), gp_Vec(site.axis).Multiplied(height_hi - height_lo)).Shape();
}

// The filling: the bores less what stays open of the slot swept up to its end face, the rounds'
// corners kept. Null when it cannot be made.
TopoDS_Shape Filling(const TopoDS_Shape& shape, const Site& site) {
  const gp_Dir& c = *site.across;
  // The bores and their extents.
  Extent run, across, axis;
  TopoDS_Shape bores;
  for (const Bore& b : site.bores) {
    gp_Ax1 ax = b.cyl.Axis();
    const gp_Pnt base = ElCLib::Value(b.v0, gp_Lin(ax));
    const gp_Dir dir = ax.Direction();
    const TopoDS_Shape cyl =
        BRepPrimAPI_MakeCylinder(gp_Ax2(base, dir, b.cyl.Position().XDirection()), b.cyl.Radius(), b.v1 - b.v0).Shape();
    bores = bores.IsNull() ? cyl : Fuse(bores, cyl);
    if (bores.IsNull()) return {};
    const gp_Pnt top = ElCLib::Value(b.v1, gp_Lin(ax));
    for (const gp_Pnt& p : {base, top}) {
      run.Add(Along(p, site.run) - b.cyl.Radius());
      run.Add(Along(p, site.run) + b.cyl.Radius());
      across.Add(Along(p, c) - b.cyl.Radius());
      across.Add(Along(p, c) + b.cyl.Radius());
      axis.Add(Along(p, site.axis));
    }
  }
  const double end = Along(site.end->Location(), site.run);
  // The slot must end inside the bores.
  if (!(end > run.lo && end < run.hi)) return {};
  // The solid's section across the run just before the bores, in a thin slab: its faces on the
  // slab's near side are the solid there; swept to the end plane they are what the grown walls,
  // ceilings and floors leave solid, the rest of the sweep being open.
  // Across, the sweep spans the slot's walls (a little more, for the walls to lie inside it): beyond
  // them the bores are filled.
  const double margin = 0.05 * (run.hi - run.lo);
  Extent wide;
  for (double w : site.walls) wide.Add(w);
  if (!(wide.hi > wide.lo)) return {};
  const double aside = 1e-3 * (wide.hi - wide.lo);
  wide.lo -= aside;
  wide.hi += aside;
  Extent slab{run.lo - 2 * margin, run.lo - margin};
  const TopoDS_Shape thin = FrameBox(site, slab, wide, axis);
  BRepAlgoAPI_Common common(shape, thin);
  if (!common.IsDone() || common.HasErrors()) return {};
  const double near = slab.hi;
  const double tol = kRelative * site.size + Precision::Confusion();
  // What is cut from the open sweep in one go: the solid swept, the rounds' corners.
  TopTools_ListOfShape kept;
  for (TopExp_Explorer e(common.Shape(), TopAbs_FACE); e.More(); e.Next()) {
    const TopoDS_Face& f = TopoDS::Face(e.Current());
    BRepAdaptor_Surface s(f, false);
    if (s.GetType() != GeomAbs_Plane || !Parallel(s.Plane().Axis().Direction(), site.run)) continue;
    if (std::abs(Along(s.Plane().Location(), site.run) - near) > tol) continue;
    const TopoDS_Shape prism = BRepPrimAPI_MakePrism(f, gp_Vec(site.run).Multiplied(end - near)).Shape();
    kept.Append(prism);
  }
  // The open sweep: the window on the end plane itself (its faces there keep the end face's
  // parameters), swept back to the near side.
  Extent eu, ev;
  for (double a : {wide.lo, wide.hi})
    for (double h : {axis.lo, axis.hi}) {
      double u = 0, v = 0;
      ElSLib::Parameters(*site.end, FramePoint(site, end, a, h), u, v);
      eu.Add(u);
      ev.Add(v);
    }
  BRepBuilderAPI_MakeFace window(*site.end, eu.lo, eu.hi, ev.lo, ev.hi);
  if (!window.IsDone()) return {};
  TopoDS_Shape open = BRepPrimAPI_MakePrism(window.Face(), gp_Vec(site.run).Multiplied(near - end)).Shape();
  if (open.IsNull()) return {};
  // The heights the walls stand at in the section: its edges along the axis, by their place across.
  std::vector<std::pair<double, Extent>> standing;
  for (TopExp_Explorer e(common.Shape(), TopAbs_EDGE); e.More(); e.Next()) {
    const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
    BRepAdaptor_Curve curve(edge);
    if (curve.GetType() != GeomAbs_Line || !Parallel(curve.Line().Direction(), site.axis)) continue;
    TopoDS_Vertex v0, v1;
    TopExp::Vertices(edge, v0, v1);
    if (v0.IsNull() || v1.IsNull()) continue;
    const gp_Pnt p0 = BRep_Tool::Pnt(v0), p1 = BRep_Tool::Pnt(v1);
    if (std::abs(Along(p0, site.run) - near) > tol) continue;
    Extent h;
    h.Add(Along(p0, site.axis));
    h.Add(Along(p1, site.axis));
    standing.emplace_back(Along(p0, c), h);
  }
  // Each round stays in the corner its wall makes with the end plane, over the heights the wall
  // stands at.
  for (const Round& r : site.rounds) {
    const gp_Pnt centre = r.position.Location();
    const double rc = Along(centre, c), rr = Along(centre, site.run);
    if (std::abs(std::abs(end - rr) - r.radius) > tol) return {};
    std::optional<double> wall;
    for (double w : site.walls)
      if (std::abs(std::abs(w - rc) - r.radius) <= tol) wall = w;
    if (!wall) return {};
    bool stands = false;
    for (const auto& [place, height] : standing) {
      if (std::abs(place - *wall) > tol) continue;
      stands = true;
      const TopoDS_Shape corner = Corner(site, r, end, *wall, height.lo, height.hi);
      if (corner.IsNull()) return {};
      kept.Append(corner);
    }
    if (!stands) return {};
  }
  if (!kept.IsEmpty()) {
    BRepAlgoAPI_Cut cut;
    TopTools_ListOfShape from;
    from.Append(open);
    cut.SetArguments(from);
    cut.SetTools(kept);
    cut.Build();
    if (!cut.IsDone() || cut.HasErrors()) return {};
    open = cut.Shape();
  }
  return Cut(bores, open);
}

// The solid `made` with its faces in the order of the faces of `given` they come from (a face's
// images where it was changed), the new faces after them: the order the modeller's healing keeps.
// Null when `made` is not one solid of one shell.
TopoDS_Shape InGivenOrder(const TopoDS_Shape& given, const TopoDS_Shape& made,
                          const opencascade::handle<BRepTools_History>& history) {
  TopoDS_Shape solid;
  int solids = 0, shells = 0;
  for (TopExp_Explorer e(made, TopAbs_SOLID); e.More(); e.Next(), ++solids) solid = e.Current();
  if (solids != 1) return {};
  for (TopExp_Explorer e(solid, TopAbs_SHELL); e.More(); e.Next()) ++shells;
  if (shells != 1) return {};
  TopTools_IndexedMapOfShape faces;  // by their orientation in `made`
  for (TopExp_Explorer e(solid, TopAbs_FACE); e.More(); e.Next()) faces.Add(e.Current());
  TopTools_IndexedMapOfShape order;
  auto take = [&](const TopoDS_Shape& f) {
    for (int i = 1; i <= faces.Extent(); ++i)
      if (faces(i).IsSame(f)) order.Add(faces(i));
  };
  TopTools_MapOfShape seen;
  for (TopExp_Explorer e(given, TopAbs_FACE); e.More(); e.Next()) {
    if (!seen.Add(e.Current()) || history->IsRemoved(e.Current())) continue;
    const TopTools_ListOfShape& images = history->Modified(e.Current());
    if (images.IsEmpty()) take(e.Current());
    for (TopTools_ListOfShape::Iterator it(images); it.More(); it.Next()) take(it.Value());
  }
  for (int i = 1; i <= faces.Extent(); ++i) order.Add(faces(i));
  BRep_Builder b;
  TopoDS_Shell shell;
  b.MakeShell(shell);
  for (int i = 1; i <= order.Extent(); ++i) b.Add(shell, order(i));
  shell.Closed(true);
  TopoDS_Solid out;
  b.MakeSolid(out);
  b.Add(out, shell);
  return out;
}

}  // namespace recess_slot


namespace recess_slot {

bool Close(const TopoDS_Shape& shape, const TopTools_ListOfShape& remove, TopoDS_Shape& result,
           opencascade::handle<BRepTools_History>& history) {
  if (shape.IsNull() || remove.IsEmpty()) return false;
  recess_slot::Site site;
  if (!recess_slot::ReadBores(remove, site) || !recess_slot::ReadSurroundings(shape, remove, site)) return false;
  if (!recess_slot::Square(site.run, site.axis) || !recess_slot::Square(*site.across, site.run)) return false;
  const TopoDS_Shape fill = recess_slot::Filling(shape, site);
  if (fill.IsNull()) return false;
  BRepAlgoAPI_Fuse join(shape, fill);
  if (!join.IsDone() || join.HasErrors()) return false;
  const TopoDS_Shape joined = join.Shape();
  // The filling lies in the bores' void: the volumes add up.
  const double given = recess_slot::Volume(shape), filled = recess_slot::Volume(fill), made = recess_slot::Volume(joined);
  if (!(filled > 0) || std::abs(made - given - filled) > recess_slot::kVolumeRelative * filled) return false;
  // The faces the join split on one surface merged again; edges away from the site stay as they are.
  TopTools_MapOfShape near;
  TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
  TopExp::MapShapesAndAncestors(shape, TopAbs_EDGE, TopAbs_FACE, edge_faces);
  TopTools_MapOfShape gone;
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next()) gone.Add(it.Value());
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next())
    for (TopExp_Explorer e(it.Value(), TopAbs_EDGE); e.More(); e.Next())
      for (TopTools_ListOfShape::Iterator f(edge_faces.FindFromKey(e.Current())); f.More(); f.Next())
        near.Add(f.Value());
  // When the modeller cannot join the lines a round touches its wall along (the round's edge and
  // the corner's meet in parameters it does not take for one curve), those stay in two.
  auto merged = [&](bool round_lines_kept, TopoDS_Shape& out, opencascade::handle<BRepTools_History>& log) {
    ShapeUpgrade_UnifySameDomain unify(joined, true, true, false);
    TopTools_IndexedMapOfShape joined_edges;
    TopExp::MapShapes(joined, TopAbs_EDGE, joined_edges);
    for (int i = 1; i <= edge_faces.Extent(); ++i) {
      bool by_site = false;
      for (TopTools_ListOfShape::Iterator f(edge_faces(i)); f.More(); f.Next()) by_site = by_site || near.Contains(f.Value());
      if (!by_site && joined_edges.Contains(edge_faces.FindKey(i))) unify.KeepShape(edge_faces.FindKey(i));
    }
    // Edges are joined only at the vertices the opening had: the others stay where they are.
    TopTools_IndexedMapOfShape joined_vertices, site_vertices;
    TopExp::MapShapes(joined, TopAbs_VERTEX, joined_vertices);
    for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next())
      TopExp::MapShapes(it.Value(), TopAbs_VERTEX, site_vertices);
    for (TopExp_Explorer v(shape, TopAbs_VERTEX); v.More(); v.Next())
      if (!site_vertices.Contains(v.Current()) && joined_vertices.Contains(v.Current())) unify.KeepShape(v.Current());
    if (round_lines_kept)
      for (int i = 1; i <= joined_vertices.Extent(); ++i) {
        const gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(joined_vertices(i)));
        for (const recess_slot::Round& r : site.rounds)
          if (std::abs(gp_Lin(r.position.Axis()).Distance(p) - r.radius) <= 1e-7 * r.radius + Precision::Confusion())
            unify.KeepShape(joined_vertices(i));
      }
    unify.Build();
    out = unify.Shape();
    log = unify.History();
  };
  TopoDS_Shape unified;
  opencascade::handle<BRepTools_History> merging;
  try {
    merged(false, unified, merging);
  } catch (const Standard_Failure&) {
    merged(true, unified, merging);
  }
  opencascade::handle<BRepTools_History> h = join.History();
  if (h.IsNull()) return false;
  h->Merge(merging);
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next())
    if (!h->IsRemoved(it.Value())) return false;
  // A face that stays whose whole inner loop the filling closes (a bore's mouth in the face it is
  // drilled from) comes out a new face, as the modeller's healing makes it.
  for (TopExp_Explorer e(shape, TopAbs_FACE); e.More(); e.Next()) {
    if (h->IsRemoved(e.Current())) continue;
    const TopTools_ListOfShape& images = h->Modified(e.Current());
    if (images.Extent() != 1) continue;
    int before = 0, after = 0;
    for (TopExp_Explorer w(e.Current(), TopAbs_WIRE); w.More(); w.Next()) ++before;
    for (TopExp_Explorer w(images.First(), TopAbs_WIRE); w.More(); w.Next()) ++after;
    if (after < before) h->Remove(e.Current());
  }
  const TopoDS_Shape ordered = recess_slot::InGivenOrder(shape, unified, h);
  if (ordered.IsNull()) return false;
  const TopoDS_Shape& closed = ordered;
  // Faces merged on one surface enclose what their pieces did: the new faces valid and the shell
  // closed are what is left to check.
  if (!recess_slot::NewFacesValid(shape, closed)) return false;
  if (!recess_slot::NewFacesOnKeptSurfaces(shape, remove, closed, 1e-6 * site.size))
    return false;
  result = closed;
  history = h;
  recess_slot::g_recess_slots_closed.fetch_add(1);
  return true;
}

}  // namespace recess_slot

bool CloseRecessSlot(const TopoDS_Shape& shape, const TopTools_ListOfShape& remove, TopoDS_Shape& result,
                     opencascade::handle<BRepTools_History>& history) {
  try {
    return recess_slot::Close(shape, remove, result, history);
  } catch (const Standard_Failure& e) {
      return false;
  }
}

long RecessSlotsClosed() { return recess_slot::g_recess_slots_closed.load(); }

}  // namespace kivu::pk::ops::deleting
