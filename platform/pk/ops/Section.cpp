// Sections: a body cut by a surface into the pieces in front of it and behind it. The surface, bounded
// generously round the body, splits the body's OCCT shape (OCCT's splitter, with its history); each
// piece is placed by the side of the surface its centre lies on, and the pieces are written back with
// the body keeping its tag on the first piece kept. A copy of a body can also be cut by two planes at
// once to the piece behind both, where that one cut answers what cutting by one plane and then the
// other would (SectionBehindTwoPlanes): one splitter run, conversion, check and write instead of two.
// There the second plane cuts only the half behind the first, where the pieces that answer lie; the
// half in front stays whole, which spares the splitter a quarter of its pieces. A body turned about
// the line where the planes meet is cut by the two half-planes from that line that bound the quarter
// alone, into the quarter and the rest; where its every face is a whole ring about the line, the
// quarter is made in closed form instead (TurnedWedgePiece), each face of the body taken to its part
// of the quarter, and the splitter does not run. The check of the volume is summed in closed form over
// the faces of a turned body where that decides it.
#include <algorithm>
#include <functional>
#include <vector>
#include <cmath>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Splitter.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <BRepGProp.hxx>
#include <Bnd_Box.hxx>
#include <GProp_GProps.hxx>
#include <IntAna_QuadQuadGeo.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <ElCLib.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Plane.hxx>
#include <Geom_Surface.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

#include "pk/api/pk_boolean.h"
#include "pk/api/pk_internal.h"
#include "pk/api/pk_session.h"
#include "pk/geometry/OcctCache.h"
#include "pk/ops/Budget.h"
#include "pk/ops/GuardedCall.h"
#include "pk/ops/OpsCommon.h"
#include "pk/ops/QuarterVolume.h"
#include "pk/ops/ResultBodies.h"
#include "pk/ops/TurnedQuarter.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::ops {

namespace {

// How far a cutting face reaches: well beyond the box, wherever the box lies.
double CuttingReach(const Bnd_Box& box) {
  double xmin, ymin, zmin, xmax, ymax, zmax;
  box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
  const double diag = std::sqrt((xmax - xmin) * (xmax - xmin) + (ymax - ymin) * (ymax - ymin) +
                                (zmax - zmin) * (zmax - zmin));
  const double far = std::max({std::abs(xmin), std::abs(xmax), std::abs(ymin), std::abs(ymax), std::abs(zmin),
                               std::abs(zmax)});
  return 2.0 * (diag + far) + 1.0;
}

// A face on the surface that reaches well beyond the box on every side the surface is unbounded.
TopoDS_Face CuttingFace(const Handle(Geom_Surface)& surf, const Bnd_Box& box) {
  double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
  surf->Bounds(u0, u1, v0, v1);
  const double reach = CuttingReach(box);
  if (Precision::IsInfinite(u0)) u0 = -reach;
  if (Precision::IsInfinite(u1)) u1 = reach;
  if (Precision::IsInfinite(v0)) v0 = -reach;
  if (Precision::IsInfinite(v1)) v1 = reach;
  BRepBuilderAPI_MakeFace mk(surf, u0, u1, v0, v1, Precision::Confusion());
  return mk.IsDone() ? mk.Face() : TopoDS_Face();
}

// How far the point lies in front of the surface (along its normal at the nearest point); false when
// that cannot be told.
bool HeightOver(const geom::Surface& surf, const gp_Pnt& p, double& d) {
  const geom::Vec3 q{p.X(), p.Y(), p.Z()};
  geom::Vec2 uv{};
  if (!surf.Parameterise(q, uv)) return false;
  geom::Vec3 at[1], n;
  if (!surf.Eval(uv.u, uv.v, 0, 0, at) || !surf.Normal(uv.u, uv.v, n)) return false;
  d = geom::Dot(q - at[0], n);
  return true;
}

// +1 when the point lies in front of the surface, -1 behind, 0 when that cannot be told.
int SideOf(const geom::Surface& surf, const gp_Pnt& p) {
  double d = 0.0;
  if (!HeightOver(surf, p, d)) return 0;
  return d > 0 ? 1 : d < 0 ? -1 : 0;
}

// The part behind the first plane (by the first record's normal) of the second plane: a rectangle on
// the second plane's surface with one side on the line where the planes meet, the length of that side
// and the rectangle's width each reaching beyond the box as a whole plane's cutting face does. Null
// when the planes are parallel or the side cannot be told.
TopoDS_Face HalfCuttingFace(const Handle(Geom_Surface)& first, const Handle(Geom_Surface)& second,
                            const geom::Surface& firstRecord, const Bnd_Box& box) {
  const Handle(Geom_Plane) p1 = Handle(Geom_Plane)::DownCast(first), p2 = Handle(Geom_Plane)::DownCast(second);
  if (p1.IsNull() || p2.IsNull()) return TopoDS_Face();
  IntAna_QuadQuadGeo meet(p1->Pln(), p2->Pln(), Precision::Angular(), Precision::Confusion());
  if (!meet.IsDone() || meet.TypeInter() != IntAna_Line || meet.NbSolutions() != 1) return TopoDS_Face();
  const gp_Lin line = meet.Line(1);
  // The side of the line's point nearest the box's centre, the way into the second plane away from
  // the line, turned to lie behind the first plane.
  double xmin, ymin, zmin, xmax, ymax, zmax;
  box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
  const gp_Pnt centre(0.5 * (xmin + xmax), 0.5 * (ymin + ymax), 0.5 * (zmin + zmax));
  const gp_Pnt foot = ElCLib::Value(ElCLib::Parameter(line, centre), line);
  gp_Vec away = gp_Vec(p2->Pln().Axis().Direction()).Crossed(gp_Vec(line.Direction()));
  if (away.Magnitude() < 0.5) return TopoDS_Face();
  away.Normalize();
  const double reach = CuttingReach(box);
  const int side = SideOf(firstRecord, foot.Translated(reach * away));
  if (side == 0) return TopoDS_Face();
  if (side > 0) away.Reverse();
  const gp_Vec along = reach * gp_Vec(line.Direction());
  const gp_Pnt c0 = foot.Translated(-along), c1 = foot.Translated(along);
  BRepBuilderAPI_MakePolygon rectangle(c0, c1, c1.Translated(reach * away), c0.Translated(reach * away),
                                       Standard_True);
  if (!rectangle.IsDone()) return TopoDS_Face();
  BRepBuilderAPI_MakeFace mk(second, rectangle.Wire(), Standard_True);
  return mk.IsDone() ? mk.Face() : TopoDS_Face();
}

// The line where the two planes meet; false when they are parallel or not planes.
bool PlanesMeet(const Handle(Geom_Surface)& first, const Handle(Geom_Surface)& second, gp_Lin& line) {
  const Handle(Geom_Plane) p1 = Handle(Geom_Plane)::DownCast(first), p2 = Handle(Geom_Plane)::DownCast(second);
  if (p1.IsNull() || p2.IsNull()) return false;
  IntAna_QuadQuadGeo meet(p1->Pln(), p2->Pln(), Precision::Angular(), Precision::Confusion());
  if (!meet.IsDone() || meet.TypeInter() != IntAna_Line || meet.NbSolutions() != 1) return false;
  line = meet.Line(1);
  return true;
}

// The wedge behind both planes about the line where they meet: from the first plane's half behind
// the second to the second's half behind the first. False when the planes are not planes or the line
// lies in neither.
bool WedgeBetween(const Handle(Geom_Surface)& first, const Handle(Geom_Surface)& second, const gp_Lin& line,
                  TurnedWedge& wedge) {
  wedge.firstPlane = Handle(Geom_Plane)::DownCast(first);
  wedge.secondPlane = Handle(Geom_Plane)::DownCast(second);
  if (wedge.firstPlane.IsNull() || wedge.secondPlane.IsNull()) return false;
  const gp_XYZ d = line.Direction().XYZ();
  const gp_XYZ n1 = wedge.firstPlane->Pln().Axis().Direction().XYZ();
  const gp_XYZ n2 = wedge.secondPlane->Pln().Axis().Direction().XYZ();
  gp_XYZ a1 = d.Crossed(n1), a2 = d.Crossed(n2);
  if (a1.Modulus() < 0.5 || a2.Modulus() < 0.5) return false;
  a1.Normalize();
  a2.Normalize();
  if (a1.Dot(n2) > 0.0) a1.Reverse();
  if (a2.Dot(n1) > 0.0) a2.Reverse();
  wedge.line = line;
  wedge.from = gp_Dir(a1);
  wedge.angle = std::atan2(a1.Crossed(a2).Dot(d), a1.Dot(a2));
  return true;
}

// The shortest profile edge and ring radius the closed-form quarter takes, in cutting tolerances:
// features nearer the tolerance go to the splitter, which merges what lies within it.
constexpr double kWedgeShortest = 10.0;

// OCCT's splitter of the shape by the cutting faces, fuzzy by the tolerance when it is above the
// kernel's precision, built as a guarded call under the budget on the caller's own conversion: given
// up, it keeps the shapes.
std::shared_ptr<BRepAlgoAPI_Splitter> SplitGuarded(const TopoDS_Shape& shape, const std::vector<TopoDS_Face>& cutters,
                                                   double tolerance, OperationBudget& budget) {
  auto splitter = std::make_shared<BRepAlgoAPI_Splitter>();
  TopTools_ListOfShape args, tools;
  args.Append(shape);
  for (const TopoDS_Face& c : cutters) tools.Append(c);
  splitter->SetArguments(args);
  splitter->SetTools(tools);
  splitter->SetFuzzyValue(tolerance > ops::Precision() ? tolerance : 0.0);
  splitter->SetRunParallel(false);
  BuildGuarded(budget, "section", splitter);
  return splitter;
}

// True when every face of the shape lies on a plane, cylinder or cone and every edge runs along a
// line or circle with lines and circles for its curves on the faces: a turned body of straight
// profile segments and its sections through the axis. On these faces the integrands are of low
// degree in the parameters and the parameter domains are bounded by lines and arcs, so that OCCT's
// fixed-order rule meets its adaptive one to rounding (parts in 1e13 against the comparison's 1e-6).
bool LowOrderShape(const TopoDS_Shape& shape) {
  for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More(); fx.Next()) {
    const TopoDS_Face& face = TopoDS::Face(fx.Current());
    const GeomAbs_SurfaceType st = BRepAdaptor_Surface(face, Standard_False).GetType();
    if (st != GeomAbs_Plane && st != GeomAbs_Cylinder && st != GeomAbs_Cone) return false;
    for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
      if (BRep_Tool::Degenerated(e)) continue;
      double a = 0, b = 0;
      if (BRep_Tool::Curve(e, a, b).IsNull()) return false;
      const GeomAbs_CurveType ct = BRepAdaptor_Curve(e).GetType();
      if (ct != GeomAbs_Line && ct != GeomAbs_Circle) return false;
      const Handle(Geom2d_Curve) pc = BRep_Tool::CurveOnSurface(e, face, a, b);
      if (pc.IsNull()) return false;
      const GeomAbs_CurveType pt = Geom2dAdaptor_Curve(pc).GetType();
      if (pt != GeomAbs_Line && pt != GeomAbs_Circle) return false;
    }
  }
  return true;
}

// The amount compared before and after the cut. The volume of a solid and the area of a sheet are
// integrated adaptively: the fixed-order rule misses them on B-surfaces by parts in 1e5, differently
// for the whole body and for its pieces. Shapes of low order take the fixed-order rule, which gives
// them the same amount at a third of the cost.
GProp_GProps CutProperties(const TopoDS_Shape& shape, bool solid, bool low) {
  GProp_GProps p;
  if (solid && low)
    BRepGProp::VolumeProperties(shape, p);
  else if (solid)
    BRepGProp::VolumeProperties(shape, p, 1e-9);
  else if (low)
    BRepGProp::SurfaceProperties(shape, p);
  else
    BRepGProp::SurfaceProperties(shape, p, 1e-9);
  return p;
}

double CutAmount(const TopoDS_Shape& shape, bool solid) {
  if (shape.IsNull()) return Amount(shape, solid);
  return std::abs(CutProperties(shape, solid, LowOrderShape(shape)).Mass());
}

int FaceUses(const TopoDS_Shape& shape) {
  int n = 0;
  for (TopExp_Explorer ex(shape, TopAbs_FACE); ex.More(); ex.Next()) ++n;
  return n;
}

// The amount after the cut and a point of each piece for telling its side, from one integration of
// each piece. OCCT integrates a shape face by face, each face on its own, so that the pieces' amounts
// add up to the amount of the whole result (to rounding) when the pieces use the result's faces as
// often as the result does; otherwise the result is integrated whole. A piece's point is the centre of
// its volume (solids) or area (sheets); of low order, by the same rule as the whole-body check, so the
// centre is the one the fixed-order rule gives; else by the adaptive rule, closer still.
struct CutPieces {
  double after = 0.0;
  std::vector<gp_Pnt> centres;
};

CutPieces MeasurePieces(const TopoDS_Shape& result, const std::vector<TopoDS_Shape>& pieces, bool solid) {
  CutPieces out;
  const bool low = LowOrderShape(result);
  int uses = 0;
  for (const TopoDS_Shape& piece : pieces) {
    const GProp_GProps p = CutProperties(piece, solid, low);
    out.after += std::abs(p.Mass());
    out.centres.push_back(p.CentreOfMass());
    uses += FaceUses(piece);
  }
  if (uses != FaceUses(result)) out.after = CutAmount(result, solid);
  return out;
}

// True when the point lies on the surface within tol.
bool OnSurface(const geom::Surface& surf, const gp_Pnt& p, double tol) {
  const geom::Vec3 q{p.X(), p.Y(), p.Z()};
  geom::Vec2 uv{};
  if (!surf.Parameterise(q, uv)) return false;
  geom::Vec3 at[1];
  return surf.Eval(uv.u, uv.v, 0, 0, at) && geom::Distance(q, at[0]) <= tol;
}

// The pieces of a cut sheet: faces joined through shared edges that do not lie on the cutting
// surface, each set in one shell, in the order of their first face. (The pieces of a sheet still
// share the edges of the cut, so that the plain grouping by shared edges would keep them as one.)
// Pieces that touch along an edge off the cutting surface held by one face of each are one piece
// too: a face on a closed surface whose seam the body's shape carries as two coincident edges (for
// instance a seam that runs where the face's own boundary edge already ran) comes out of the cut with
// the faces on either side of the seam sharing no edge.
std::vector<TopoDS_Shape> SheetPieces(const TopoDS_Shape& result, const geom::Surface& surf, double tol) {
  auto on_cut = [&](const TopoDS_Edge& e) {
    if (BRep_Tool::Degenerated(e)) return false;
    double a = 0, b = 0;
    const Handle(Geom_Curve) c = BRep_Tool::Curve(e, a, b);
    if (c.IsNull()) return false;
    bool on = true;
    for (double t : {0.25, 0.5, 0.75}) on = on && OnSurface(surf, c->Value(a + t * (b - a)), tol);
    return on;
  };
  std::vector<TopoDS_Shape> pieces = JoinedFaceShells(result, on_cut);
  if (pieces.size() < 2) return pieces;
  // The edges of each piece held by one face only and not on the cut, as three points each.
  struct Free {
    size_t piece;
    gp_Pnt p[3];
  };
  std::vector<Free> free;
  for (size_t i = 0; i < pieces.size(); ++i) {
    TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
    TopExp::MapShapesAndAncestors(pieces[i], TopAbs_EDGE, TopAbs_FACE, edge_faces);
    for (int k = 1; k <= edge_faces.Extent(); ++k) {
      const TopoDS_Edge& e = TopoDS::Edge(edge_faces.FindKey(k));
      if (edge_faces(k).Extent() != 1 || BRep_Tool::Degenerated(e) || on_cut(e)) continue;
      double a = 0, b = 0;
      const Handle(Geom_Curve) c = BRep_Tool::Curve(e, a, b);
      if (c.IsNull()) continue;
      free.push_back({i, {c->Value(a), c->Value(0.5 * (a + b)), c->Value(b)}});
    }
  }
  auto coincide = [&](const Free& x, const Free& y) {
    if (x.p[1].Distance(y.p[1]) > tol) return false;
    return (x.p[0].Distance(y.p[0]) <= tol && x.p[2].Distance(y.p[2]) <= tol) ||
           (x.p[0].Distance(y.p[2]) <= tol && x.p[2].Distance(y.p[0]) <= tol);
  };
  // Each piece joins the lowest-numbered piece it is linked to, through chains of links.
  std::vector<size_t> root(pieces.size());
  for (size_t i = 0; i < root.size(); ++i) root[i] = i;
  auto find = [&](size_t i) {
    while (root[i] != i) i = root[i] = root[root[i]];
    return i;
  };
  // Sorted by the x of their mid points, an edge is compared only with those whose mid point lies
  // within tol of it in x.
  std::sort(free.begin(), free.end(), [](const Free& x, const Free& y) { return x.p[1].X() < y.p[1].X(); });
  for (size_t x = 0; x < free.size(); ++x)
    for (size_t y = x + 1; y < free.size() && free[y].p[1].X() - free[x].p[1].X() <= tol; ++y) {
      if (free[x].piece == free[y].piece || !coincide(free[x], free[y])) continue;
      const size_t rx = find(free[x].piece), ry = find(free[y].piece);
      if (rx != ry) root[std::max(rx, ry)] = std::min(rx, ry);
    }
  std::vector<TopoDS_Shape> joined;
  std::vector<long> slot(pieces.size(), -1);
  BRep_Builder builder;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const size_t r = find(i);
    if (r == i) {
      slot[i] = static_cast<long>(joined.size());
      joined.push_back(pieces[i]);
      continue;
    }
    TopoDS_Shape& shell = joined[static_cast<size_t>(slot[r])];
    for (TopExp_Explorer ex(pieces[i], TopAbs_FACE); ex.More(); ex.Next()) builder.Add(shell, ex.Current());
  }
  return joined;
}

// The check of a cut by two planes and the points that place its pieces, without integrating where
// that answers for certain. On a body of low order (as LowOrderShape), before the cut and after it,
// OCCT's fixed-order rule gives the volume, and TurnedVolumeFromShares gives it again within a bound it
// states, with the faces of a turned body (planes bounded by lines and circles, the cut's own faces
// among them, cylinders and cones bounded by their circles and rulings) in closed form. The cut keeps
// the body where the amounts lie within the comparison's 1e-6 by more than that bound, and loses part
// of it where they lie beyond it by more; otherwise the integrations decide. Each piece lies on one side
// of each plane it was cut by, so that the centre of its box lies on the side its volume's centre lies
// on; a centre nearer a plane than a thousandth of the piece's size leaves the pieces to the
// integrations too.
enum class QuickCut { Kept, Lost, Open };

double SharesBound(const VolumeShares& v) {
  return kClosedShareAgreement * v.closed + kVolumeShareAgreement * v.spread;
}

QuickCut QuickCutCheck(const TopoDS_Shape& whole, const TopoDS_Shape& result, const std::vector<TopoDS_Shape>& pieces,
                       std::vector<gp_Pnt>& points, std::vector<double>& sizes) {
  if (pieces.empty() || !LowOrderShape(whole) || !LowOrderShape(result)) return QuickCut::Open;
  int uses = 0;
  for (const TopoDS_Shape& piece : pieces) uses += FaceUses(piece);
  if (uses != FaceUses(result)) return QuickCut::Open;
  VolumeShares before;
  if (!TurnedVolumeFromShares(whole, before)) return QuickCut::Open;
  double after = 0.0, bound = SharesBound(before);
  for (const TopoDS_Shape& piece : pieces) {
    VolumeShares v;
    if (!TurnedVolumeFromShares(piece, v)) return QuickCut::Open;
    after += v.volume;
    bound += SharesBound(v);
  }
  const double limit = 1e-6 * std::max(before.volume, 1e-300), diff = std::abs(before.volume - after);
  if (diff - bound > limit) return QuickCut::Lost;
  if (!(diff + bound < limit)) return QuickCut::Open;
  points.clear();
  sizes.clear();
  for (const TopoDS_Shape& piece : pieces) {
    Bnd_Box box;
    BRepBndLib::Add(piece, box);
    if (box.IsVoid()) return QuickCut::Open;
    double xmin, ymin, zmin, xmax, ymax, zmax;
    box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    points.emplace_back(0.5 * (xmin + xmax), 0.5 * (ymin + ymax), 0.5 * (zmin + zmax));
    sizes.push_back(std::max({xmax - xmin, ymax - ymin, zmax - zmin}));
  }
  return QuickCut::Kept;
}

// SideOf for the box centre of a piece of the given size: 0 also when the point lies nearer the
// surface than a thousandth of that size.
int ClearSideOf(const geom::Surface& surf, const gp_Pnt& p, double size) {
  double d = 0.0;
  if (!HeightOver(surf, p, d) || !(std::abs(d) > 1e-3 * size)) return 0;
  return d > 0 ? 1 : -1;
}

}  // namespace

}  // namespace kivu::pk::ops

using namespace kivu::pk;
using namespace kivu::pk::ops;

extern "C" {

void PK_BODY_section_o_init(PK_BODY_section_o_t* options) {
  if (!options) return;
  options->o_t_version = 4;
  options->keep = PK_section_keep_both_c;
  options->reserved_1 = 0.0;
  options->reserved_2 = PK_LOGICAL_false;
  options->reserved_3 = PK_LOGICAL_false;
  options->reserved_4 = PK_LOGICAL_false;
  options->fence = PK_section_fence_none_c;
  options->tolerance = 1e-5;
  options->reserved_5 = 0.0;
  options->reserved_6 = PK_LOGICAL_false;
  options->reserved_7 = PK_LOGICAL_false;
}

PK_ERROR_code_t PK_section_r_f(PK_section_r_t* results) {
  if (!results) return PK_ERROR_no_errors;
  PK_MEMORY_free(results->front_bodies);
  PK_MEMORY_free(results->back_bodies);
  results->front_bodies = results->back_bodies = nullptr;
  results->n_front_bodies = results->n_back_bodies = 0;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_BODY_section_with_surf(PK_BODY_t body, PK_SURF_t surf, const PK_BODY_section_o_t* options,
                                          PK_section_r_t* results) {
  static const char* fn = "PK_BODY_section_with_surf";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    PK_ERROR_code_t err = 0;
    const store::Body* b = Lookup<store::Body>(fn, body, &err, 1);
    if (!b) return err;
    const std::shared_ptr<const geom::Surface> rec = SurfaceArg(fn, surf, &err, 2);
    if (!rec) return err;
    if (!results) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 4);
    PK_BODY_section_o_t o;
    PK_BODY_section_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 4, 3)) return e;
      o = *options;
    }
    if (o.keep != PK_section_keep_both_c && o.keep != PK_section_keep_front_c && o.keep != PK_section_keep_back_c)
      return Fail(fn, PK_ERROR_bad_option_data, 0, "unknown keep option", 3);
    if (o.fence != PK_section_fence_none_c)
      return Fail(fn, PK_ERROR_unsupported_operation, 0, "fenced sections are not offered", 3);
    if (!(std::isfinite(o.tolerance) && o.tolerance >= 0.0))
      return Fail(fn, PK_ERROR_bad_option_data, 0, "bad tolerance", 3);
    const bool solid = b->body_type == store::BodyType::Solid;
    if ((!solid && b->body_type != store::BodyType::Sheet) || b->faces.empty())
      return Fail(fn, PK_ERROR_wrong_entity, body, "only solid and sheet bodies can be sectioned");
    const geom::OcctSurfaceCache& oc = geom::OcctSurface(*rec);
    if (oc.surface.IsNull())
      return Fail(fn, PK_ERROR_unsupported_operation, surf, "the surface cannot be used to cut");

    store::Session& s = store::TheSession();
    try {
      bridge::ShapeMap map;
      bridge::Status st = bridge::BodyToShape(s, body, map);
      if (!st.ok()) return Fail(fn, st.code, body, st.message.c_str());
      Bnd_Box box;
      BRepBndLib::Add(map.shape, box);
      const TopoDS_Face cutter = CuttingFace(oc.surface, box);
      if (cutter.IsNull()) return Fail(fn, PK_ERROR_operation_failed, surf, "the surface could not be bounded");

      // The splitter runs as a guarded call on this call's own conversion of the body: given up, it
      // keeps the shapes, and the section fails without touching them again.
      OperationBudget budget("section");
      const std::shared_ptr<BRepAlgoAPI_Splitter> splitter = SplitGuarded(map.shape, {cutter}, o.tolerance, budget);
      BRepAlgoAPI_Splitter& split = *splitter;
      if (budget.Fired()) return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
      if (!split.IsDone() || split.HasErrors())
        return Fail(fn, PK_ERROR_operation_failed, body, "the body could not be cut by the surface");
      Handle(BRepTools_History) history = split.History();
      const double on_tol = std::max(10.0 * std::max(o.tolerance, ops::Precision()), 1e-6);
      std::vector<TopoDS_Shape> pieces =
          solid ? ResultPieces(split.Shape(), solid) : SheetPieces(split.Shape(), *rec, on_tol);
      if (pieces.empty()) return Fail(fn, PK_ERROR_operation_failed, body, "the cut left nothing");
      // Cutting must keep the whole body.
      const CutPieces measured = MeasurePieces(split.Shape(), pieces, solid);
      const double before = CutAmount(map.shape, solid), after = measured.after;
      if (std::abs(before - after) > 1e-6 * std::max(before, 1e-300))
        return Fail(fn, PK_ERROR_operation_failed, body, "the cut lost part of the body");

      // Sides: front pieces first, each side in the splitter's order.
      std::vector<TopoDS_Shape> front, back;
      for (size_t i = 0; i < pieces.size(); ++i) {
        const int side = SideOf(*rec, measured.centres[i]);
        if (side == 0) return Fail(fn, PK_ERROR_operation_failed, body, "a piece lies on the surface");
        (side > 0 ? front : back).push_back(pieces[i]);
      }
      std::vector<TopoDS_Shape> kept;
      if (o.keep != PK_section_keep_back_c) kept.insert(kept.end(), front.begin(), front.end());
      if (o.keep != PK_section_keep_front_c) kept.insert(kept.end(), back.begin(), back.end());
      const size_t n_front = o.keep != PK_section_keep_back_c ? front.size() : 0;
      std::vector<Tag> bodies;
      // With nothing kept, the body goes (keep index past the end).
      st = WritePieces(s, body, map, history.get(), kept, 0, {}, bodies);
      if (!st.ok()) return Fail(fn, st.code, body, st.message.c_str());
      std::vector<Tag> f(bodies.begin(), bodies.begin() + static_cast<long>(n_front));
      std::vector<Tag> k(bodies.begin() + static_cast<long>(n_front), bodies.end());
      HandOut(f, &results->n_front_bodies, &results->front_bodies);
      HandOut(k, &results->n_back_bodies, &results->back_bodies);
      return PK_ERROR_no_errors;
    } catch (const Standard_Failure& f) {
      return Fail(fn, PK_ERROR_operation_failed, body, f.GetMessageString());
    }
  });
}

}  // extern "C"

namespace kivu::pk {

PK_ERROR_code_t SectionBehindTwoPlanes(PK_BODY_t body, PK_SURF_t first, PK_SURF_t second, double tolerance,
                                       PK_BODY_t* quarter, bool* decided, bool* lost) {
  using namespace ops;
  static const char* fn = "SectionBehindTwoPlanes";
  if (quarter) *quarter = PK_ENTITY_null;
  if (decided) *decided = false;
  if (lost) *lost = false;
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    PK_ERROR_code_t err = 0;
    const store::Body* b = Lookup<store::Body>(fn, body, &err, 1);
    if (!b) return err;
    const std::shared_ptr<const geom::Surface> rec1 = SurfaceArg(fn, first, &err, 2);
    if (!rec1) return err;
    const std::shared_ptr<const geom::Surface> rec2 = SurfaceArg(fn, second, &err, 3);
    if (!rec2) return err;
    if (!quarter || !decided) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 5);
    if (!(std::isfinite(tolerance) && tolerance >= 0.0))
      return Fail(fn, PK_ERROR_bad_option_data, 0, "bad tolerance", 4);
    // Solids alone: the pieces of a cut sheet are told apart by the cut edges of one surface.
    if (b->body_type != store::BodyType::Solid || b->faces.empty()) return PK_ERROR_no_errors;
    const geom::OcctSurfaceCache& oc1 = geom::OcctSurface(*rec1);
    const geom::OcctSurfaceCache& oc2 = geom::OcctSurface(*rec2);
    if (oc1.surface.IsNull() || oc2.surface.IsNull()) return PK_ERROR_no_errors;

    store::Session& s = store::TheSession();
    PK_ENTITY_t copy = PK_ENTITY_null;
    if (PK_ERROR_code_t e = PK_ENTITY_copy(body, &copy)) return e;
    // Nothing decided: the copy goes, and the caller cuts twice.
    auto undecided = [&]() -> PK_ERROR_code_t {
      PK_ENTITY_delete(1, &copy);
      return PK_ERROR_no_errors;
    };
    try {
      // The copy's shape cut by both planes, as the section cuts by one (the same tolerance and budget).
      bridge::ShapeMap map;
      bridge::Status st = bridge::BodyToShape(s, copy, map);
      if (!st.ok()) return undecided();
      Bnd_Box box;
      BRepBndLib::Add(map.shape, box);
      // A body turned about the line where the planes meet is cut by the two half-planes from that
      // line that bound the quarter behind both, into the quarter and the rest: half the cutting of
      // the faces that cutting by the whole first plane would take. Otherwise the second plane cuts
      // the half behind the first alone (the whole plane where that part cannot be made).
      gp_Lin line;
      TopoDS_Face cutter1, cutter2;
      const bool fenced = PlanesMeet(oc1.surface, oc2.surface, line) && TurnedAbout(map.shape, line) &&
                          !(cutter1 = HalfCuttingFace(oc2.surface, oc1.surface, *rec2, box)).IsNull() &&
                          !(cutter2 = HalfCuttingFace(oc1.surface, oc2.surface, *rec1, box)).IsNull();
      if (!fenced) {
        cutter1 = CuttingFace(oc1.surface, box);
        cutter2 = HalfCuttingFace(oc1.surface, oc2.surface, *rec1, box);
        if (cutter2.IsNull()) cutter2 = CuttingFace(oc2.surface, box);
      }
      if (cutter1.IsNull() || cutter2.IsNull()) return undecided();
      TurnedWedge wedge;
      if (fenced && WedgeBetween(oc1.surface, oc2.surface, line, wedge)) {
        // A body whose faces are whole rings about the line: its quarter in closed form, as a guarded
        // call on its own handle of this call's conversion; given up, the caller cuts twice.
        struct Made {
          TopoDS_Shape piece;
          Handle(BRepTools_History) history;
          bool ok = false;
        };
        const auto made = std::make_shared<Made>();
        const TopoDS_Shape whole = map.shape;
        const double shortest = kWedgeShortest * std::max(tolerance, ops::Precision());
        OperationBudget closed("section");
        const GuardedEnd end = RunGuarded(closed, "turned quarter", [made, whole, wedge, shortest](const Message_ProgressRange&) {
          made->ok = TurnedWedgePiece(whole, wedge, shortest, made->piece, made->history);
        });
        if (end != GuardedEnd::kFinished) return undecided();
        if (made->ok) {
          std::vector<store::Tag> bodies;
          st = WritePieces(s, copy, map, made->history.get(), {made->piece}, 0, {}, bodies);
          if (!st.ok() || bodies.size() != 1) return undecided();
          *quarter = bodies[0];
          *decided = true;
          return PK_ERROR_no_errors;
        }
      }
      OperationBudget budget("section");
      const std::shared_ptr<BRepAlgoAPI_Splitter> splitter =
          SplitGuarded(map.shape, {cutter1, cutter2}, tolerance, budget);
      BRepAlgoAPI_Splitter& split = *splitter;
      if (budget.Fired() || !split.IsDone() || split.HasErrors()) return undecided();
      Handle(BRepTools_History) history = split.History();
      const std::vector<TopoDS_Shape> pieces = ResultPieces(split.Shape(), true);
      if (pieces.empty()) return undecided();
      // Behind both planes, and behind the first alone: one of each, joined through a face on the second
      // plane, is the half behind the first plane in one piece and its part behind the second.
      // A piece in front of the first plane is whole across the second (its centre may lie on it).
      std::vector<size_t> both, firstOnly;
      using Side = std::function<int(const geom::Surface&, size_t)>;
      const auto place = [&](const std::vector<gp_Pnt>& points, const Side& side) {
        both.clear();
        firstOnly.clear();
        for (size_t i = 0; i < points.size(); ++i) {
          const int side1 = side(*rec1, i);
          if (side1 == 0) return false;
          if (side1 > 0) continue;
          const int side2 = side(*rec2, i);
          if (side2 == 0) return false;
          (side2 < 0 ? both : firstOnly).push_back(i);
        }
        return true;
      };
      std::vector<gp_Pnt> points;
      std::vector<double> sizes;
      const QuickCut quick = QuickCutCheck(map.shape, split.Shape(), pieces, points, sizes);
      if (quick == QuickCut::Lost) {
        if (lost) *lost = true;
        return undecided();
      }
      if (fenced) {
        // Two pieces, the quarter clearly behind both planes; the rest reaches round the line to
        // either side of each plane.
        // Every half-plane from the line crosses a body turned about it: a body that comes out whole
        // was not cut through, which the features under the tolerance that lose part of it in the cut
        // by whole planes cause (a shoulder of a few micrometres), and a caller that can cut the body
        // at a larger scale goes there.
        if (pieces.size() == 1 && lost) *lost = true;
        if (pieces.size() != 2) return undecided();
        const auto quarterOf = [&](const std::vector<gp_Pnt>& at, const Side& side) {
          long found = -1;
          for (size_t i = 0; i < at.size(); ++i)
            if (side(*rec1, i) < 0 && side(*rec2, i) < 0) {
              if (found >= 0) return -1L;
              found = static_cast<long>(i);
            }
          return found;
        };
        const Side clear = [&](const geom::Surface& rec, size_t i) { return ClearSideOf(rec, points[i], sizes[i]); };
        long q = quick == QuickCut::Kept ? quarterOf(points, clear) : -1;
        if (q < 0) {
          const CutPieces measured = MeasurePieces(split.Shape(), pieces, true);
          const double before = CutAmount(map.shape, true);
          if (std::abs(before - measured.after) > 1e-6 * std::max(before, 1e-300)) {
            if (lost) *lost = true;
            return undecided();
          }
          q = quarterOf(measured.centres,
                        [&](const geom::Surface& rec, size_t i) { return SideOf(rec, measured.centres[i]); });
        }
        if (q < 0) return undecided();
        std::vector<store::Tag> bodies;
        st = WritePieces(s, copy, map, history.get(), {pieces[static_cast<size_t>(q)]}, 0, {}, bodies);
        if (!st.ok() || bodies.size() != 1) return undecided();
        *quarter = bodies[0];
        *decided = true;
        return PK_ERROR_no_errors;
      }
      const bool placed = quick == QuickCut::Kept && place(points, [&](const geom::Surface& rec, size_t i) {
                            return ClearSideOf(rec, points[i], sizes[i]);
                          });
      if (!placed) {
        const CutPieces measured = MeasurePieces(split.Shape(), pieces, true);
        const double before = CutAmount(map.shape, true);
        if (std::abs(before - measured.after) > 1e-6 * std::max(before, 1e-300)) {
          if (lost) *lost = true;
          return undecided();
        }
        const Side at_centre = [&](const geom::Surface& rec, size_t i) { return SideOf(rec, measured.centres[i]); };
        if (!place(measured.centres, at_centre)) return undecided();
      }
      if (both.size() != 1 || firstOnly.size() != 1) return undecided();
      TopTools_IndexedMapOfShape faces;
      TopExp::MapShapes(pieces[both[0]], TopAbs_FACE, faces);
      bool joined = false;
      for (TopExp_Explorer ex(pieces[firstOnly[0]], TopAbs_FACE); ex.More() && !joined; ex.Next())
        joined = faces.Contains(ex.Current());
      if (!joined) return undecided();
      // The copy becomes that piece (its faces' attributes follow the cut as in the section).
      std::vector<store::Tag> bodies;
      st = WritePieces(s, copy, map, history.get(), {pieces[both[0]]}, 0, {}, bodies);
      if (!st.ok() || bodies.size() != 1) return undecided();
      *quarter = bodies[0];
      *decided = true;
      return PK_ERROR_no_errors;
    } catch (const Standard_Failure&) {
      return undecided();
    }
  });
}

}  // namespace kivu::pk
