// Face deletion: faces taken out of a solid and the body healed by growing the faces around each
// opening (OCCT's defeaturing, with its history, so that untouched faces keep their tags), or the
// openings closed by faces without surfaces; blend deletion; faces deleted from sheets; and solids made
// from copies of faces with their openings capped.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "pk/api/pk_deadline.h"
#include "pk/api/pk_topol.h"
#include "pk/geometry/Surface.h"
#include "pk/ops/BoreGrowth.h"
#include "pk/ops/Budget.h"
#include "pk/ops/BuriedFaces.h"
#include "pk/ops/CrossedBoreSite.h"
#include "pk/ops/CrossedEdges.h"
#include "pk/ops/DeleteSupport.h"
#include "pk/ops/FlatBSurface.h"
#include "pk/ops/GuardedCall.h"
#include "pk/ops/HealingRefusals.h"
#include "pk/ops/KeyholeSite.h"
#include "pk/ops/NeighbourSplit.h"
#include "pk/ops/OpenSides.h"
#include "pk/ops/Redundant.h"
#include "pk/ops/RoundGrowth.h"
#include "pk/ops/ShapeCache.h"
#include "pk/ops/RecessSlot.h"
#include "pk/ops/SlabSite.h"
#include "pk/ops/ThreadFlanks.h"

KIVU_OCCT_HEADERS_BEGIN
#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Defeaturing.hxx>
#include <BRepTools.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <ElSLib.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <gp_Torus.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Iterator.hxx>
#include <Precision.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <Bnd_Box.hxx>
#include <BRepBndLib.hxx>
#include <BRepLib.hxx>
#include <BRepOffsetAPI_MakeFilling.hxx>
#include <BRepTools_ReShape.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <TopExp.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Wire.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops {

using namespace deleting;

namespace {

std::atomic<long> g_healing_runs{0};
std::atomic<long> g_faces_healed{0};
std::atomic<long> g_healing_conversions{0};
std::atomic<bool> g_smaller_site_first{true};
std::atomic<bool> g_refuse_hopeless{true};
std::atomic<bool> g_heal_in_parallel{true};
std::atomic<bool> g_join_cut_edges{true};

// The refusal of a run of the healing that finished but gave back a face of its site.
constexpr const char* kLeftInPlaceMessage = "a face could not be deleted and the body healed";
// The refusal of a site whose healing would not end within bounds.
constexpr const char* kTooCurvedMessage = "the opening's rim runs over too many curved faces to be healed";

bool KnownHeal(int h) {
  return h == PK_FACE_heal_no_c || h == PK_FACE_heal_yes_c || h == PK_FACE_heal_cap_c || h == PK_FACE_heal_grow_c ||
         h == PK_FACE_heal_shrink_c;
}

// ---- Healing by growing the neighbours -------------------------------------------------------------
struct Healed {
  bridge::ShapeMap map;
  TopoDS_Shape result;
  opencascade::handle<BRepTools_History> history;
  ShapeVerdict verdict;
  TagList grown;  // faces of the body that grew over the openings
};

// The faces of a shape round each of its edges, mapped when first asked for; the questions about one
// site on one shape share the map.
class EdgeFaces {
 public:
  explicit EdgeFaces(const TopoDS_Shape& shape) : shape_(shape) {}
  const TopTools_ListOfShape* Of(const TopoDS_Shape& edge) {
    if (!mapped_) {
      // Mapped aside, so that a mapping cut short by an exception leaves nothing behind.
      TopTools_IndexedDataMapOfShapeListOfShape map;
      TopExp::MapShapesAndAncestors(shape_, TopAbs_EDGE, TopAbs_FACE, map);
      map_.Exchange(map);
      mapped_ = true;
    }
    return map_.Seek(edge);
  }
  // The faces across the edges of the faces to delete, each once, in the order the edges are met.
  std::vector<TopoDS_Face> NeighboursOf(const TopTools_ListOfShape& remove) {
    TopTools_MapOfShape removed, seen;
    for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next()) removed.Add(it.Value());
    std::vector<TopoDS_Face> out;
    for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next())
      for (TopExp_Explorer ex(it.Value(), TopAbs_EDGE); ex.More(); ex.Next()) {
        const TopTools_ListOfShape* around = Of(ex.Current());
        if (!around) continue;
        for (TopTools_ListOfShape::Iterator f(*around); f.More(); f.Next())
          if (!removed.Contains(f.Value()) && seen.Add(f.Value())) out.push_back(TopoDS::Face(f.Value()));
      }
    return out;
  }

 private:
  TopoDS_Shape shape_;
  bool mapped_ = false;
  TopTools_IndexedDataMapOfShapeListOfShape map_;
};

// The faces next to the faces to delete whose surface is a B-surface lying in a plane, each with a
// copy of it on that plane: the same edges, their p-curves on the plane made, the plane's normal
// the B-surface's. OCCT's healing cannot grow such faces (a bounded B-surface stops where its poles
// end), though it grows the plane they lie in.
std::vector<std::pair<TopoDS_Face, TopoDS_Face>> PlanarBSurfaceNeighbours(EdgeFaces& edge_faces,
                                                                          const TopTools_ListOfShape& remove) {
  std::vector<std::pair<TopoDS_Face, TopoDS_Face>> out;
  for (const TopoDS_Face& face : edge_faces.NeighboursOf(remove)) {
    TopLoc_Location loc;
    opencascade::handle<Geom_Surface> surf = BRep_Tool::Surface(face, loc);
    if (auto trimmed = opencascade::handle<Geom_RectangularTrimmedSurface>::DownCast(surf))
      surf = trimmed->BasisSurface();
    if (surf.IsNull() || !surf->IsKind(STANDARD_TYPE(Geom_BSplineSurface))) continue;
    double tol = 1e-7;
    for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
      tol = std::max(tol, BRep_Tool::Tolerance(TopoDS::Edge(e.Current())));
    // The plane's normal is the B-surface's, so the face keeps its orientation in the shell.
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    const std::optional<gp_Pln> pln = PlaneOfFlatBSpline(surf, (u0 + u1) / 2, (v0 + v1) / 2, tol);
    if (!pln) continue;
    opencascade::handle<Geom_Plane> plane = new Geom_Plane(*pln);
    TopoDS_Face copy = TopoDS::Face(face.EmptyCopied());
    BRep_Builder builder;
    builder.UpdateFace(copy, plane, loc, BRep_Tool::Tolerance(face));
    for (TopoDS_Iterator w(face); w.More(); w.Next()) builder.Add(copy, w.Value());
    bridge::AddPlanePCurves(copy);
    out.emplace_back(face, copy);
  }
  return out;
}

// The direction a face's surface runs along when it is a curved section moved along a line: an
// analytic cylinder's axis, or a B-surface whose poles in one parameter are two rows with the same
// weights, the one the other moved by one vector, and whose rows are not straight (a cylinder copied
// as a B-surface, but no flat face).
std::optional<gp_Dir> RulingOf(const TopoDS_Face& face, double tol) {
  const BRepAdaptor_Surface ad(face, Standard_False);
  if (ad.GetType() == GeomAbs_Cylinder) return ad.Cylinder().Axis().Direction();
  if (ad.GetType() != GeomAbs_BSplineSurface) return std::nullopt;
  const opencascade::handle<Geom_BSplineSurface> bs = ad.BSpline();  // placed as the face is
  if (bs.IsNull()) return std::nullopt;
  // The poles of row i at column j, the rows running along the parameter of degree one.
  for (const bool along_v : {true, false}) {
    const int degree = along_v ? bs->VDegree() : bs->UDegree();
    const int columns = along_v ? bs->NbVPoles() : bs->NbUPoles();
    const int rows = along_v ? bs->NbUPoles() : bs->NbVPoles();
    if (degree != 1 || columns != 2 || rows < 3) continue;
    auto pole = [&](int i, int j) { return along_v ? bs->Pole(i, j) : bs->Pole(j, i); };
    auto weight = [&](int i, int j) { return along_v ? bs->Weight(i, j) : bs->Weight(j, i); };
    const gp_Vec step(pole(1, 1), pole(1, 2));
    if (step.Magnitude() <= tol) return std::nullopt;
    for (int i = 1; i <= rows; ++i) {
      if (gp_Vec(pole(i, 1), pole(i, 2)).Subtracted(step).Magnitude() > tol) return std::nullopt;
      if (std::abs(weight(i, 1) - weight(i, 2)) > 1e-12 * std::abs(weight(i, 1))) return std::nullopt;
    }
    const gp_Lin chord(pole(1, 1), gp_Dir(gp_Vec(pole(1, 1), pole(rows, 1)).Magnitude() > tol
                                              ? gp_Vec(pole(1, 1), pole(rows, 1))
                                              : gp_Vec(pole(1, 1), pole(2, 1))));
    double off = 0.0;
    for (int i = 1; i <= rows; ++i) off = std::max(off, chord.Distance(pole(i, 1)));
    if (off <= 100 * tol) return std::nullopt;
    return gp_Dir(step);
  }
  return std::nullopt;
}

// The line an edge runs along: a line, or a B-curve whose poles all lie on one line.
std::optional<gp_Lin> LineOf(const TopoDS_Edge& edge, double tol) {
  if (BRep_Tool::Degenerated(edge)) return std::nullopt;
  const BRepAdaptor_Curve curve(edge);
  if (curve.GetType() == GeomAbs_Line) return curve.Line();
  if (curve.GetType() != GeomAbs_BSplineCurve) return std::nullopt;
  const opencascade::handle<Geom_BSplineCurve> bc = curve.BSpline();  // placed as the edge is
  if (bc.IsNull() || bc->NbPoles() < 2) return std::nullopt;
  const gp_Vec span(bc->Pole(1), bc->Pole(bc->NbPoles()));
  if (span.Magnitude() <= tol) return std::nullopt;
  const gp_Lin line(bc->Pole(1), gp_Dir(span));
  for (int i = 2; i < bc->NbPoles(); ++i)
    if (line.Distance(bc->Pole(i)) > tol) return std::nullopt;
  return line;
}

// The tolerance the hopeless tests judge a site with: the session precision, or the largest
// tolerance of the site's edges when that is larger.
double SiteTolerance(const TopTools_ListOfShape& remove) {
  double tol = Precision();
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next())
    for (TopExp_Explorer ex(it.Value(), TopAbs_EDGE); ex.More(); ex.Next())
      tol = std::max(tol, BRep_Tool::Tolerance(TopoDS::Edge(ex.Current())));
  return tol;
}

// Whether the healing must leave a site in place because the faces around it, grown, can never close
// the opening: a strip of cylinders about one direction (a hole cut into a slot whose walls run along
// its axis, as a keyhole) whose neighbours are planes, either square to the axis (the faces the hole
// runs between, which grow only in their own planes) or along it, and of those along it exactly two
// faces on two parallel planes apart (the walls), each meeting the strip along one line. Between the
// end faces the opening must be closed by a surface along the axis from the one wall to the other,
// and two parallel planes grown never meet, so the modeller's healing gives the site back unchanged
// (as it does, after its whole run). Any other site, and any doubt (another kind of surface, a face
// leaning to the axis, an edge along a wall that is not straight), goes to the modeller.
bool WallsNeverMeet(EdgeFaces& edge_faces, const TopTools_ListOfShape& remove) {
  if (remove.IsEmpty() || !g_refuse_hopeless.load()) return false;
  double tol = SiteTolerance(remove);
  TopTools_MapOfShape removed;
  std::optional<gp_Dir> axis;
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next()) {
    if (it.Value().ShapeType() != TopAbs_FACE) return false;
    removed.Add(it.Value());
    const std::optional<gp_Dir> d = RulingOf(TopoDS::Face(it.Value()), tol);
    if (!d) return false;
    if (!axis) axis = d;
    else if (!axis->IsParallel(*d, Precision::Angular())) return false;
  }
  // The faces along the axis, each with its plane and the lines the site meets it in; the end faces
  // need nothing more.
  struct Wall {
    TopoDS_Shape face;
    gp_Pln plane;
    std::vector<gp_Lin> lines;
  };
  std::vector<Wall> walls;
  TopTools_MapOfShape ends;
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next())
    for (TopExp_Explorer ex(it.Value(), TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
      const TopTools_ListOfShape* around = edge_faces.Of(edge);
      if (!around) continue;
      for (TopTools_ListOfShape::Iterator f(*around); f.More(); f.Next()) {
        if (removed.Contains(f.Value()) || ends.Contains(f.Value())) continue;
        auto wall = std::find_if(walls.begin(), walls.end(), [&](const Wall& w) { return w.face.IsSame(f.Value()); });
        if (wall == walls.end()) {
          const BRepAdaptor_Surface ad(TopoDS::Face(f.Value()), Standard_False);
          if (ad.GetType() != GeomAbs_Plane) return false;
          const gp_Pln pln = ad.Plane();
          const gp_Dir& n = pln.Axis().Direction();
          if (n.IsParallel(*axis, Precision::Angular())) {
            ends.Add(f.Value());
            continue;
          }
          if (!n.IsNormal(*axis, Precision::Angular())) return false;
          walls.push_back({f.Value(), pln, {}});
          wall = walls.end() - 1;
        }
        // The site meets a wall along a line of the axis' direction.
        const std::optional<gp_Lin> line = LineOf(edge, tol);
        if (!line || !line->Direction().IsParallel(*axis, 1e-9)) return false;
        wall->lines.push_back(*line);
      }
    }
  if (walls.size() != 2) return false;
  tol *= 100;
  // Each wall meets the site along one line, so that the opening runs from the one wall to the other.
  for (const Wall& w : walls)
    for (const gp_Lin& l : w.lines)
      if (w.lines.front().Distance(l) > tol) return false;
  const gp_Dir& n = walls[0].plane.Axis().Direction();
  if (!n.IsParallel(walls[1].plane.Axis().Direction(), Precision::Angular())) return false;
  const gp_Vec apart(walls[0].plane.Location(), walls[1].plane.Location());
  return std::abs(apart.Dot(gp_Vec(n))) > tol;
}

// Whether the healing must leave a site in place because the two faces around it, grown, cannot close
// the bore it opens: cylinders about one line and of one radius (a bore, or a pin), rimmed by faces
// of exactly two surfaces, a plane square to the axis at the bore's one end and a round coaxial with
// it at the other, a ring torus that keeps at least the bore's radius from the axis (the bore meets
// it at its innermost circle) and whose centre plane lies further from the plane than its minor
// radius. The healing closes an opening with the faces around it grown along their own surfaces, and
// taking the cylinders out turns the inside of the bore into what lies around it, so each end of the
// bore must be spanned by a grown face: the plane spans the end at its height, but the round never
// comes inside the bore's radius and never meets the plane, so nothing spans the other end, whatever
// is grown. The modeller gives such a site back unchanged (as it does, after its whole run). A round
// that reaches the plane (a bore as long as its minor radius, closed by RoundGrowth, or shorter),
// another kind of surface or an axis off the line goes to the modeller; a site on B-surfaces is
// judged on the analytic surfaces they are (BoreRoundNeverCloses).
bool RoundNeverCloses(EdgeFaces& edge_faces, const TopTools_ListOfShape& remove) {
  if (remove.IsEmpty() || !g_refuse_hopeless.load()) return false;
  double tol = SiteTolerance(remove);
  // The bore: its axis and radius.
  std::optional<gp_Ax1> axis;
  double radius = 0.0;
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next()) {
    if (it.Value().ShapeType() != TopAbs_FACE) return false;
    const BRepAdaptor_Surface ad(TopoDS::Face(it.Value()), Standard_False);
    if (ad.GetType() != GeomAbs_Cylinder) return false;
    const gp_Cylinder cyl = ad.Cylinder();
    if (!axis) {
      axis = cyl.Axis();
      radius = cyl.Radius();
      continue;
    }
    if (!axis->Direction().IsParallel(cyl.Axis().Direction(), Precision::Angular()) ||
        gp_Lin(*axis).Distance(cyl.Location()) > tol || std::abs(cyl.Radius() - radius) > tol)
      return false;
  }
  const gp_Lin line(*axis);
  const gp_Dir& dir = axis->Direction();
  auto height = [&](const gp_Pnt& p) { return gp_Vec(axis->Location(), p).Dot(gp_Vec(dir)); };
  // The faces across the bore's edges: planes square to the axis, all at one height, and tori about
  // the axis, all on one torus.
  std::optional<double> plane_at;
  std::optional<gp_Torus> round;
  for (const TopoDS_Face& face : edge_faces.NeighboursOf(remove)) {
    const BRepAdaptor_Surface ad(face, Standard_False);
    if (ad.GetType() == GeomAbs_Plane) {
      const gp_Pln pln = ad.Plane();
      if (!pln.Axis().Direction().IsParallel(dir, Precision::Angular())) return false;
      const double h = height(pln.Location());
      if (plane_at && std::abs(*plane_at - h) > tol) return false;
      plane_at = h;
    } else if (ad.GetType() == GeomAbs_Torus) {
      const gp_Torus t = ad.Torus();
      if (!t.Axis().Direction().IsParallel(dir, Precision::Angular()) || line.Distance(t.Location()) > tol)
        return false;
      if (round && (std::abs(round->MajorRadius() - t.MajorRadius()) > tol ||
                    std::abs(round->MinorRadius() - t.MinorRadius()) > tol ||
                    std::abs(height(round->Location()) - height(t.Location())) > tol))
        return false;
      round = t;
    } else {
      return false;
    }
  }
  if (!plane_at || !round) return false;
  const double major = round->MajorRadius(), minor = round->MinorRadius();
  // A ring torus whose tube stays outside the bore, its centre plane clear of the plane's reach.
  if (major - minor <= tol || major - minor < radius - tol) return false;
  return std::abs(height(round->Location()) - *plane_at) > minor + 100 * tol;
}

// Whether the healing must leave a site in place because a round that stays runs on from a bore wall
// of the site: a face of the site on a cylinder whose material lies outside it (a bore's wall, also one
// open along its side, as a counterbore whose axis lies above the face it is cut into), met along a
// line of its axis by a face that stays on a narrower cylinder about a parallel axis, whose material
// lies outside it too, touching the wall's cylinder from inside (a round between the wall and a flat
// or a face within the bore). The healing grows that round across the opening in its own surface,
// round its axis, inside the bore; when no face round the site crosses the round's cylinder along its
// axis (planes along the axis touch or miss it, parallel cylinders touch or miss it, planes across the
// axis only cap its ends), nothing trims the grown round along the opening, which stays open, and the
// modeller gives the site back (as it does, after its whole run). A flat without rounds, a round
// crossed by a face round the site, a round outside the bore, other surfaces round the site and faces
// on B-surfaces go to the modeller.
bool LipRoundNeverCloses(EdgeFaces& edge_faces, const TopTools_ListOfShape& remove) {
  if (remove.IsEmpty() || !g_refuse_hopeless.load()) return false;
  const double tol = SiteTolerance(remove);
  TopTools_MapOfShape removed;
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next()) removed.Add(it.Value());
  // The solid's outward normal on the face at the point of its surface at (u, v).
  auto outward = [](const TopoDS_Face& face, const BRepAdaptor_Surface& ad, double u, double v) -> std::optional<gp_Dir> {
    gp_Pnt p;
    gp_Vec du, dv;
    ad.D1(u, v, p, du, dv);
    const gp_Vec n = du.Crossed(dv);
    if (n.Magnitude() <= gp::Resolution()) return std::nullopt;
    return face.Orientation() == TopAbs_REVERSED ? gp_Dir(n.Reversed()) : gp_Dir(n);
  };
  // Whether the outward normal at the point on the cylinder nearest `at` points towards its axis.
  auto towards_axis = [&](const TopoDS_Face& face, const BRepAdaptor_Surface& ad, const gp_Pnt& at) -> std::optional<bool> {
    const gp_Cylinder cyl = ad.Cylinder();
    double u = 0, v = 0;
    ElSLib::Parameters(cyl, at, u, v);
    const std::optional<gp_Dir> n = outward(face, ad, u, v);
    if (!n) return std::nullopt;
    const gp_Pnt on = ElSLib::Value(u, v, cyl);
    const gp_Vec along(cyl.Axis().Direction());
    const gp_Vec from(cyl.Location(), on);
    const gp_Vec out = from - along * from.Dot(along);  // from the axis to the point, square to it
    if (out.Magnitude() <= gp::Resolution()) return std::nullopt;
    return n->Dot(gp_Dir(out)) < 0;
  };
  // Whether no face round the site crosses the round's cylinder along its axis, so that nothing grown
  // trims the grown round along the opening: planes along the axis that touch or miss the cylinder,
  // cylinders about parallel axes that touch or miss it, and planes across the axis, square or
  // leaning, which cut it in closed curves round it and only cap its ends.
  const std::vector<TopoDS_Face> around = edge_faces.NeighboursOf(remove);
  auto NothingCrosses = [&](const gp_Cylinder& round) {
    const gp_Lin axis(round.Axis());
    const gp_Dir& dir = round.Axis().Direction();
    const double r = round.Radius();
    for (const TopoDS_Face& face : around) {
      const BRepAdaptor_Surface ad(face, Standard_False);
      if (ad.GetType() == GeomAbs_Plane) {
        const gp_Pln pln = ad.Plane();
        const gp_Dir& n = pln.Axis().Direction();
        if (!n.IsNormal(dir, Precision::Angular())) continue;
        if (pln.Distance(round.Location()) < r - 100 * tol) return false;
      } else if (ad.GetType() == GeomAbs_Cylinder) {
        const gp_Cylinder other = ad.Cylinder();
        if (!other.Axis().Direction().IsParallel(dir, Precision::Angular())) return false;
        const double apart = axis.Distance(other.Location()), ro = other.Radius();
        if (apart > std::abs(r - ro) + 100 * tol && apart < r + ro - 100 * tol) return false;
      } else {
        return false;
      }
    }
    return true;
  };
  for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next()) {
    if (it.Value().ShapeType() != TopAbs_FACE) return false;
    const TopoDS_Face& wall = TopoDS::Face(it.Value());
    const BRepAdaptor_Surface wad(wall, Standard_False);
    if (wad.GetType() != GeomAbs_Cylinder) continue;
    const gp_Cylinder bore = wad.Cylinder();
    const gp_Dir& dir = bore.Axis().Direction();
    for (TopExp_Explorer ex(wall, TopAbs_EDGE); ex.More(); ex.Next()) {
      const TopoDS_Edge& edge = TopoDS::Edge(ex.Current());
      if (BRep_Tool::Degenerated(edge)) continue;
      const BRepAdaptor_Curve curve(edge);
      if (curve.GetType() != GeomAbs_Line || !curve.Line().Direction().IsParallel(dir, Precision::Angular()))
        continue;
      const TopTools_ListOfShape* across = edge_faces.Of(edge);
      if (!across) continue;
      for (TopTools_ListOfShape::Iterator f(*across); f.More(); f.Next()) {
        if (removed.Contains(f.Value())) continue;
        const TopoDS_Face& round = TopoDS::Face(f.Value());
        const BRepAdaptor_Surface rad(round, Standard_False);
        if (rad.GetType() != GeomAbs_Cylinder) continue;
        const gp_Cylinder cyl = rad.Cylinder();
        if (!cyl.Axis().Direction().IsParallel(dir, Precision::Angular())) continue;
        // The round touches the bore's cylinder from outside along the edge's line.
        const double apart = gp_Lin(bore.Axis()).Distance(cyl.Location());
        if (cyl.Radius() >= bore.Radius() - 100 * tol || std::abs(apart - (bore.Radius() - cyl.Radius())) > 100 * tol)
          continue;
        const gp_Pnt at = curve.Value((curve.FirstParameter() + curve.LastParameter()) / 2);
        if (std::abs(gp_Lin(bore.Axis()).Distance(at) - bore.Radius()) > 100 * tol ||
            std::abs(gp_Lin(cyl.Axis()).Distance(at) - cyl.Radius()) > 100 * tol)
          continue;
        // A bore's wall (its material outside it) and a round (its material inside it).
        const std::optional<bool> wall_in = towards_axis(wall, wad, at), round_in = towards_axis(round, rad, at);
        if (wall_in && round_in && *wall_in && *round_in && NothingCrosses(cyl)) return true;
      }
    }
  }
  return false;
}

// The seconds of a site's healing: the caller's healing budget where it set one shorter than the
// operation budget. It is set for the default operation budget: an operation budget set longer (a
// slow machine or build) lengthens it in the same proportion, never beyond the operation budget itself.
double HealingBudgetLasting() {
  const double operation = OperationBudgetSeconds();
  const double own = HealingBudgetSeconds() * std::max(1.0, operation / kDefaultOperationBudgetSeconds);
  return own > 0.0 ? std::min(own, operation) : operation;
}

// Whether a site is one whose grown neighbours never close it (the rules above and OpenSides.h).
bool NeverCloses(EdgeFaces& edge_faces, const TopTools_ListOfShape& remove) {
  if (WallsNeverMeet(edge_faces, remove) || RoundNeverCloses(edge_faces, remove) ||
      LipRoundNeverCloses(edge_faces, remove))
    return true;
  if (!g_refuse_hopeless.load()) return false;
  const FacesOfEdge faces_of_edge = [&](const TopoDS_Shape& e) { return edge_faces.Of(e); };
  return SidesNeverJoin(faces_of_edge, remove, SiteTolerance(remove)) ||
         MouthRoundsNeverClose(faces_of_edge, remove, SiteTolerance(remove));
}

// A site the healing refused before, with its own faces and rims and the surfaces round it unchanged
// since, is refused again: the whole call fails before any site is healed, as it would after the
// healing of the others (which grows and trims the faces round each site in their own surfaces only),
// without any run of the healing. `around` gets the sites' surroundings when a refusal of the body is
// remembered.
PK_ERROR_code_t RefusedAgain(const char* fn, Tag body, const std::vector<TagList>& sites,
                             std::vector<SiteSurroundings>& around) {
  const store::Session& s = store::TheSession();
  const HealingRefusals& refusals = HealingRefusals::Shared();
  if (!refusals.Knows(body)) return PK_ERROR_no_errors;
  around.clear();
  around.reserve(sites.size());
  for (const TagList& site : sites) around.push_back(SurroundingsOf(s, site));
  for (std::size_t i = 0; i < sites.size(); ++i)
    if (const std::string* why = refusals.Refused(s, body, sites[i]))
      // The message is copied: the error handler Fail calls may itself delete faces.
      return Fail(fn, PK_ERROR_operation_failed, body, std::string(*why).c_str());
  return PK_ERROR_no_errors;
}

// Appends to `out` what `shape` became in `history`: its images, or itself when the history left it
// as it was, or nothing when it was removed.
void ImagesOf(const TopoDS_Shape& shape, const opencascade::handle<BRepTools_History>& history,
              std::vector<TopoDS_Shape>& out) {
  if (history.IsNull()) {
    out.push_back(shape);
    return;
  }
  if (history->IsRemoved(shape)) return;
  const TopTools_ListOfShape& now = history->Modified(shape);
  if (now.IsEmpty()) out.push_back(shape);
  for (TopTools_ListOfShape::Iterator it(now); it.More(); it.Next()) out.push_back(it.Value());
}

// Heals the openings of `sites` one after the other on one conversion of the body, each site in its
// own run of the modeller's healing under its own operation budget; then merges what the healing
// left redundant among the faces it made. The body is not touched. With `before`, the other openings
// of the deletion were closed in the store just before, and `before` holds the records around each
// site as they were then, asked already about refusals: a refusal is remembered with those, so that
// a deletion asked again of the body as it was (with other openings or none closed first) is refused
// again at once.
PK_ERROR_code_t Defeature(const char* fn, Tag body, const std::vector<TagList>& sites, Healed& h,
                          const std::vector<SiteSurroundings>* before = nullptr) {
  const store::Session& s = store::TheSession();
  const store::Body* b = s.Get<store::Body>(body);
  if (b->body_type != store::BodyType::Solid)
    return Fail(fn, PK_ERROR_wrong_entity, body, "healing needs the faces of a solid body");
  TagList faces;
  for (const TagList& site : sites) faces.insert(faces.end(), site.begin(), site.end());
  if (faces.size() >= b->faces.size())
    return Fail(fn, PK_ERROR_operation_failed, body, "every face of the body would be deleted");
  HealingRefusals& refusals = HealingRefusals::Shared();
  std::vector<SiteSurroundings> around;
  if (!before)
    if (PK_ERROR_code_t e = RefusedAgain(fn, body, sites, around)) return e;
  // What a refusal of the site at `index` is remembered with, given its surroundings now.
  auto remembered = [&](std::size_t index, SiteSurroundings now) {
    return before ? (*before)[index] : std::move(now);
  };
  g_healing_conversions.fetch_add(1);
  const bridge::Status st = bridge::BodyToShape(s, body, h.map);
  if (!st.ok()) return Fail(fn, st.code, body, st.message.c_str());
  for (Tag f : faces)
    if (h.map.ShapeOf(f).IsNull()) return Fail(fn, PK_ERROR_internal_error, f, "a face has no shape");
  // The conversion has given the edges on planes their p-curves there, for the healing to use.
  // One run of the healing, under its own budget; the message of its failure, or empty. A run that
  // its budget stopped says so in `cut_off`.
  bool cut_off = false;
  bool raised = false;  // a run ended in an exception
  bool left_in_place = false;  // the last run finished but gave back a face of its site
  // The curves of the circles the planes next to the sites were split by (NeighbourSplit.h): the merge
  // after the healing must take every one of them out again.
  std::vector<opencascade::handle<Geom_Curve>> split_circles;
  std::vector<gp_Pnt> split_points;
  // The pieces of the planes split across their outer boundaries, as the sites healed so far left
  // them, and those of the last run, as it left them: the merge takes in their neighbours.
  std::vector<TopoDS_Shape> split_across, healed_across;
  auto heal = [&](const TopoDS_Shape& given, const TopTools_ListOfShape& remove, TopoDS_Shape& result,
                  opencascade::handle<BRepTools_History>& history, std::string& why) {
    left_in_place = false;
    try {
      // A run of sides taken out of a slab with B-surface sides is closed in the slab's plane
      // (SlabSite.h), a bore a prismatic slot ends in by the slot grown (RecessSlot.h); the healing
      // runs when such a closing is not certain.
      // The closings build with OCCT's booleans, which may run on inside a step as the healing may:
      // they run as a guarded call under the healing's budget, on the shapes the healing would read,
      // and a closing given up fails the call as a healing given up does.
      {
        struct Closing {
          bool done = false;
          TopoDS_Shape closed;
          opencascade::handle<BRepTools_History> history;
        };
        auto closing = std::make_shared<Closing>();
        OperationBudget budget("face deletion closing", OperationBudget::Lasting{HealingBudgetLasting()});
        const GuardedEnd end =
            RunGuarded(budget, "face deletion closing", [closing, given, remove](const Message_ProgressRange&) {
              try {
                closing->done = CloseSlabSite(given, remove, closing->closed, closing->history) ||
                                CloseRecessSlot(given, remove, closing->closed, closing->history);
              } catch (const Standard_Failure&) {
                closing->done = false;
              }
            });
        if (end != GuardedEnd::kFinished || budget.Fired()) {
          cut_off = true;
          why = kBudgetSpentMessage;
          return false;
        }
        if (closing->done) {
          healed_across.clear();
          result = closing->closed;
          history = closing->history;
          return true;
        }
      }
      g_healing_runs.fetch_add(1);
      g_faces_healed.fetch_add(remove.Extent());
      HealingTrace trace(given, remove);
      // The large planes next to the site cut down to discs round it, in the shape the healing is handed
      // only; the history leads from each plane to its two faces.
      TopoDS_Shape shape = given;
      opencascade::handle<BRepTools_History> cut;
      std::vector<opencascade::handle<Geom_Curve>> circles;
      std::vector<gp_Pnt> points;
      std::vector<TopoDS_Shape> across;
      healed_across.clear();
      try {
        opencascade::handle<BRepTools_History> splits = new BRepTools_History;
        if (SplitLargePlanarNeighbours(shape, remove, *splits, circles, points, across) > 0) cut = splits;
      } catch (const Standard_Failure&) {
        shape = given;
        circles.clear();
        points.clear();
        across.clear();
      }
      OperationBudget budget("face deletion healing", OperationBudget::Lasting{HealingBudgetLasting()});
      // The healing runs as a guarded call (OCCT's defeaturing asks its budget only between steps,
      // and its gap filling can run on inside one): it reads the shapes of this call's own conversion,
      // which nothing else holds, and its outcome comes back through `run`. When it is given up the
      // shapes are left to it: this call fails and lets go of them.
      struct Outcome {
        bool done = false;
        bool left_in_place = false;
        TopoDS_Shape result;
        opencascade::handle<BRepTools_History> history;
      };
      auto run = std::make_shared<Outcome>();
      // The healing rebuilds the solid from its faces and the grown ones by a general fuse that
      // intersects every pair of faces whose boxes meet; on large bodies of B-surfaces that is most
      // of the run, and OCCT does those intersections on several threads when asked, with the same
      // shape as the outcome; so it does on large bodies whose site has cones next to it. Small bodies
      // and other bodies of elementary surfaces stay on one thread.
      const bool parallel = g_heal_in_parallel.load() && HealedInParallel(shape, remove);
      const GuardedEnd end = RunGuarded(
          budget, "face deletion healing", [run, shape, remove, parallel](const Message_ProgressRange& range) {
            BRepAlgoAPI_Defeaturing df;
            df.SetShape(shape);
            df.AddFacesToRemove(remove);
            df.SetRunParallel(parallel);
            df.SetToFillHistory(true);
            df.Build(range);
            run->done = df.IsDone() && !df.HasErrors();
            if (!run->done) return;
            // A feature the algorithm could not take out comes back unchanged, with a warning only.
            for (TopTools_ListOfShape::Iterator it(remove); it.More(); it.Next())
              if (!df.IsDeleted(it.Value())) run->left_in_place = true;
            if (run->left_in_place) return;
            run->result = df.Shape();
            run->history = df.History();
          });
      if (end != GuardedEnd::kFinished || budget.Fired()) {
        cut_off = true;
        why = kBudgetSpentMessage;
        trace.Failed(why);
        return false;
      }
      if (!run->done) {
        why = "the faces around the openings cannot be grown to close them";
        trace.Failed(why);
        return false;
      }
      if (run->left_in_place) {
        left_in_place = true;
        why = kLeftInPlaceMessage;
        trace.Failed(why);
        return false;
      }
      result = run->result;
      history = run->history;
      trace.Healed(result);
      if (!cut.IsNull()) {
        if (!history.IsNull()) cut->Merge(history);
        history = cut;
        split_circles.insert(split_circles.end(), circles.begin(), circles.end());
        split_points.insert(split_points.end(), points.begin(), points.end());
        for (const TopoDS_Shape& piece : across) ImagesOf(piece, run->history, healed_across);
      }
      return true;
    } catch (const Standard_Failure& e) {
      raised = true;
      why = e.GetMessageString();
      return false;
    }
  };
  // One site on the shape as the earlier sites left it. The neighbours that lie in a plane on a
  // B-surface are put on their planes first, as the healing grows a plane where it cannot grow such
  // a B-surface past its poles; their tags go with them through a history that leads from each
  // original face to its copy. When the run on the planes fails (neither stopped by its budget nor
  // finished with a face of the site left in place), the shape as it is is tried. A run on the
  // planes that finished but left a face in place is the answer: the B-surfaces grow no further than
  // the planes they lie in, and the same run on them leaves that face in place too.
  auto heal_site = [&](const TagList& site, const TopoDS_Shape& shape, const TopTools_ListOfShape& remove,
                       TopoDS_Shape& result, opencascade::handle<BRepTools_History>& history,
                       std::string& why) -> PK_ERROR_code_t {
    // A site whose walls grown never meet, or whose round grown never closes its bore, is given back as
    // the run would give it, without the run.
    auto hopeless = [&](EdgeFaces& on) {
      bool never = false;
      try {
        never = NeverCloses(on, remove);
      } catch (const Standard_Failure&) {
        never = false;
      }
      if (never) {
        left_in_place = true;
        why = kLeftInPlaceMessage;
      }
      return never;
    };
    EdgeFaces around_shape(shape);
    if (hopeless(around_shape)) return Fail(fn, PK_ERROR_operation_failed, body, why.c_str());
    // A bore whose faces lie on B-surfaces is judged as its analytic twin is, on the records, while
    // no site healed before has changed the body they describe: the run would grow a B-surface round
    // along its own continuation rather than round its torus, and line the bore anew with it instead
    // of closing it.
    if (h.history.IsNull() && BoreRoundNeverCloses(body, site)) {
      left_in_place = true;
      why = kLeftInPlaceMessage;
      return Fail(fn, PK_ERROR_operation_failed, body, why.c_str());
    }
    std::vector<std::pair<TopoDS_Face, TopoDS_Face>> planar;
    try {
      planar = PlanarBSurfaceNeighbours(around_shape, remove);
    } catch (const Standard_Failure&) {
      raised = true;
      planar.clear();
    }
    TopoDS_Shape swapped;
    opencascade::handle<BRepTools_History> swap = new BRepTools_History;
    if (!planar.empty()) {
      try {
        opencascade::handle<BRepTools_ReShape> reshape = new BRepTools_ReShape;
        for (const auto& [face, copy] : planar) {
          reshape->Replace(face, copy);
          swap->AddModified(face, copy);
        }
        swapped = reshape->Apply(shape);
      } catch (const Standard_Failure&) {
        raised = true;
        swapped.Nullify();
      }
    }
    if (!swapped.IsNull()) {
      // The neighbours on their planes: a site that cannot be closed (as above) is given back as the
      // run on the planes would give it, and that is the answer.
      EdgeFaces around_swapped(swapped);
      if (hopeless(around_swapped)) return Fail(fn, PK_ERROR_operation_failed, body, why.c_str());
      std::string onPlanes;
      if (heal(swapped, remove, result, history, onPlanes)) {
        swap->Merge(history);
        history = swap;
        return PK_ERROR_no_errors;
      }
      // A run stopped by its budget is not tried again: the second run faces the same openings; nor
      // is one that left a face in place.
      if (cut_off || left_in_place) {
        why = onPlanes;
        return Fail(fn, PK_ERROR_operation_failed, body, why.c_str());
      }
    }
    if (heal(shape, remove, result, history, why)) return PK_ERROR_no_errors;
    return Fail(fn, PK_ERROR_operation_failed, body, why.c_str());
  };
  // Every site the layer's own rules refuse is refused before any site is healed: the call fails at
  // once, without the runs of the sites before it, whose work would be thrown away. The rules read the
  // site's own faces and the surfaces round it, which the healing of the others grows and trims but
  // keeps; so the refusal is remembered as the healing's own are (the rules give it for the healing),
  // and the same site asked again with nothing around it changed is refused before the body is
  // converted.
  {
    EdgeFaces on(h.map.shape);
    for (std::size_t index = 0; index < sites.size(); ++index) {
      const TagList& site = sites[index];
      TopTools_ListOfShape remove;
      for (Tag f : site) remove.Append(h.map.ShapeOf(f));
      bool never = false, curved = false;
      try {
        never = NeverCloses(on, remove);
        curved = !never && RimTooCurved([&](const TopoDS_Shape& e) { return on.Of(e); }, remove);
      } catch (const Standard_Failure&) {
        never = curved = false;
      }
      const char* why = nullptr;
      if (never || BoreRoundNeverCloses(body, site)) why = kLeftInPlaceMessage;
      else if (curved) why = kTooCurvedMessage;
      if (!why) continue;
      refusals.Remember(body, site, remembered(index, index < around.size() ? around[index] : SurroundingsOf(s, site)), why);
      return Fail(fn, PK_ERROR_operation_failed, body, why);
    }
  }
  // Whether the sites healed so far changed a face of a site or an edge of its faces: then the healing
  // sees that site otherwise than the records say. The faces round it may have changed away from it.
  auto changed_around = [&](const SiteSurroundings& near) {
    if (h.history.IsNull()) return false;
    for (const auto& [tag, rec] : near.records) {
      if (!std::holds_alternative<store::Edge>(rec) &&
          !(std::holds_alternative<store::Face>(rec) && !std::get<store::Face>(rec).loops.empty()))
        continue;
      const TopoDS_Shape sh = h.map.ShapeOf(tag);
      if (sh.IsNull() || h.history->IsRemoved(sh) || !h.history->Modified(sh).IsEmpty()) return true;
    }
    return false;
  };
  TopoDS_Shape current = h.map.shape;
  // A site the healing reads less around than the first, apart from the sites before it, is asked
  // first, on the body as it is: when it is refused the call fails after that one run instead of
  // after healing the sites before it, whose work would be thrown away. Nothing healed before it in
  // its turn reaches what it reads (as for a remembered refusal), so its answer is the one it would
  // get then, and its refusal is remembered as such. An accepted answer is dropped and the sites are
  // healed in their order on a new conversion of the body (the run may have changed the shapes it was
  // given), so the healed body is the same either way; a refusal needs no second conversion.
  if (sites.size() > 1 && g_smaller_site_first.load()) {
    if (around.size() < sites.size()) {
      around.clear();
      for (const TagList& site : sites) around.push_back(SurroundingsOf(s, site));
    }
    std::size_t first = 0;
    for (std::size_t i = 1; i < sites.size(); ++i) {
      bool apart = true;
      for (std::size_t j = 0; j < i && apart; ++j) apart = !around[i].Meets(around[j]);
      if (apart && around[i].read < around[first].read) first = i;
    }
    if (first != 0) {
      TopTools_ListOfShape remove;
      for (Tag f : sites[first]) remove.Append(h.map.ShapeOf(f));
      TopoDS_Shape result;
      opencascade::handle<BRepTools_History> history;
      std::string refusal;
      if (PK_ERROR_code_t e = heal_site(sites[first], current, remove, result, history, refusal)) {
        if (!cut_off && !raised && !refusal.empty())
          refusals.Remember(body, sites[first], remembered(first, around[first]), refusal);
        return e;
      }
      raised = false;
      healed_across.clear();
      h.map = bridge::ShapeMap();
      g_healing_conversions.fetch_add(1);
      const bridge::Status again = bridge::BodyToShape(s, body, h.map);
      if (!again.ok()) return Fail(fn, again.code, body, again.message.c_str());
      current = h.map.shape;
    }
  }
  for (std::size_t index = 0; index < sites.size(); ++index) {
    const TagList& site = sites[index];
    if (index < around.size())
      if (const std::string* why = refusals.Refused(s, body, site); why && !changed_around(around[index]))
        return Fail(fn, PK_ERROR_operation_failed, body, std::string(*why).c_str());
    TopTools_ListOfShape remove;
    for (Tag f : site) {
      TopoDS_Shape sh = h.map.ShapeOf(f);
      // A face an earlier site changed is taken as it became.
      if (h.history) {
        if (h.history->IsRemoved(sh)) return Fail(fn, PK_ERROR_operation_failed, f, "a face went with another opening");
        const TopTools_ListOfShape& now = h.history->Modified(sh);
        if (now.Extent() == 1) sh = now.First();
        else if (now.Extent() > 1) return Fail(fn, PK_ERROR_operation_failed, f, "a face was split by another opening");
      }
      remove.Append(sh);
    }
    TopoDS_Shape result;
    opencascade::handle<BRepTools_History> history;
    std::string refusal;
    if (PK_ERROR_code_t e = heal_site(site, current, remove, result, history, refusal)) {
      // The healing's own refusal of a site it saw as the records are is remembered.
      if (!cut_off && !raised && !refusal.empty()) {
        SiteSurroundings near = index < around.size() ? around[index] : SurroundingsOf(s, site);
        if (!changed_around(near)) refusals.Remember(body, site, remembered(index, std::move(near)), refusal);
      }
      return e;
    }
    if (result.IsNull()) return Fail(fn, PK_ERROR_operation_failed, body, "healing gave no shape");
    if (h.history.IsNull()) {
      h.history = history;
    } else if (!history.IsNull()) {
      h.history->Merge(history);
    }
    std::vector<TopoDS_Shape> pieces;
    for (const TopoDS_Shape& piece : split_across) ImagesOf(piece, history, pieces);
    pieces.insert(pieces.end(), healed_across.begin(), healed_across.end());
    split_across = std::move(pieces);
    healed_across.clear();
    current = result;
  }
  // The faces the healing made or grew may now meet faces on their own surfaces: those are merged,
  // and nothing elsewhere in the body is looked at.
  bool judged = false;
  try {
    TopTools_MapOfShape before, around;
    for (TopExp_Explorer ex(h.map.shape, TopAbs_FACE); ex.More(); ex.Next()) before.Add(ex.Current());
    for (TopExp_Explorer ex(current, TopAbs_FACE); ex.More(); ex.Next())
      if (!before.Contains(ex.Current())) around.Add(ex.Current());
    // The healing of a plane whole rebuilds every face along its edges, and joins those of them that
    // lie on one surface: a plane split across its outer boundary has its pieces' neighbours taken
    // in too, so that the body comes out as the healing of the whole plane leaves it.
    if (!split_across.empty()) {
      TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
      TopExp::MapShapesAndAncestors(current, TopAbs_EDGE, TopAbs_FACE, edge_faces);
      for (const TopoDS_Shape& piece : split_across)
        for (TopExp_Explorer e(piece, TopAbs_EDGE); e.More(); e.Next())
          if (const TopTools_ListOfShape* faces = edge_faces.Seek(e.Current()))
            for (TopTools_ListOfShape::Iterator f(*faces); f.More(); f.Next()) around.Add(f.Value());
    }
    if (!around.IsEmpty()) {
      OperationBudget budget("merging redundant topology");
      opencascade::handle<BRepTools_History> merged;
      RedundantMerge run = MergeRedundantAround(current, &around, merged, budget);
      if (run.stopped) return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
      // Faces joined across a plane's edge (the halves of a hole's wall) leave the plane's edges with
      // them in pieces, met at vertices of just those two edges: a second round, over what the first
      // made of the same faces, joins those edges.
      if (!split_across.empty() && !merged.IsNull() && !run.shape.IsNull() && run.merged > 0) {
        TopTools_MapOfShape again;
        for (TopTools_MapOfShape::Iterator f(around); f.More(); f.Next()) {
          std::vector<TopoDS_Shape> now;
          ImagesOf(f.Value(), merged, now);
          for (const TopoDS_Shape& g : now) again.Add(g);
        }
        opencascade::handle<BRepTools_History> second;
        const RedundantMerge more = MergeRedundantAround(run.shape, &again, second, budget);
        if (more.stopped) return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
        if (!second.IsNull() && !more.shape.IsNull() && more.merged > 0) {
          merged->Merge(second);
          run.shape = more.shape;
        }
      }
      if (!merged.IsNull() && !run.shape.IsNull()) {
        // The merge is kept only when it leaves the healed body what it was. A kept merge stands on
        // its own analysis: the healed shape is analysed only when the merge is refused, and is
        // measured to compare with it otherwise (a refused merge's healed shape is then analysed
        // with the volume that measure found). The merged shape is integrated about the point the
        // healed one is, so that the faces the merge leaves as they are add the same to both volumes:
        // those faces' volumes, integrated about that point for the merged shape, are the healed
        // shape's own and are not integrated again for it.
        FaceVolumes shared;
        const ShapeVerdict v = JudgeAbout(run.shape, current, &shared);
        const bool passed = !v.cut_off && v.valid;
        const ShapeVerdict healed = passed ? Measure(current, &shared) : Judge(current, &shared);
        judged = true;
        if (passed && v.solids == healed.solids &&
            std::abs(v.volume - healed.volume) <= 1e-6 * std::max(std::abs(healed.volume), 1e-300)) {
          if (h.history.IsNull()) h.history = new BRepTools_History;
          h.history->Merge(merged);
          current = run.shape;
          h.verdict = v;
        } else {
          h.verdict = passed ? Judge(current, healed) : healed;
        }
      }
    }
  } catch (const Standard_Failure&) {
    // The healed shape stands without the merge.
  }
  // A plane split round a site comes back whole, or the deletion fails: the body would keep a face the
  // healing did not make.
  if (KeepsSplitCircle(current, split_circles, split_points))
    return Fail(fn, PK_ERROR_operation_failed, body, "a plane split round a site could not be joined again");
  h.result = current;
  if (!judged) h.verdict = Judge(h.result);
  if (h.verdict.cut_off) return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
  const std::set<Tag> deleted(faces.begin(), faces.end());
  for (Tag f : b->faces) {
    if (deleted.count(f) || !h.history) continue;
    const TopoDS_Shape sh = h.map.ShapeOf(f);
    if (!sh.IsNull() && !h.history->Modified(sh).IsEmpty()) h.grown.push_back(f);
  }
  return PK_ERROR_no_errors;
}

// Puts the healed shape into the body: one body per solid when the result falls apart (the original
// body holds the first). On failure nothing is left behind.
PK_ERROR_code_t ApplyHealed(const char* fn, Tag body, Healed& h, TagList& bodies) {
  std::vector<TopoDS_Shape> solids;
  for (TopExp_Explorer ex(h.result, TopAbs_SOLID); ex.More(); ex.Next()) solids.push_back(ex.Current());
  store::Session& s = store::TheSession();
  TagList extra;
  auto drop_extra = [&]() {
    for (Tag t : extra) store::DeletePart(s, t);
  };
  for (size_t i = 1; i < solids.size(); ++i) {
    bridge::FromShapeOptions o;
    o.partition = s.PartitionOf(body);
    Tag t = 0;
    const bridge::Status st = bridge::ShapeToBody(s, solids[i], o, t);
    if (!st.ok()) {
      drop_extra();
      return Fail(fn, st.code, body, st.message.c_str());
    }
    extra.push_back(t);
  }
  const TopoDS_Shape first = solids.size() > 1 ? solids[0] : h.result;
  if (PK_ERROR_code_t e = ReplaceBody(fn, body, h.map, first, h.history.get())) {
    drop_extra();
    return e;
  }
  bodies.push_back(body);
  bodies.insert(bodies.end(), extra.begin(), extra.end());
  return PK_ERROR_no_errors;
}

// ---- What both ways of closing the openings share ----------------------------------------------------
// The edges go; their curves and their vertices are listed, for what nothing else uses to go too.
template <class Edges, class Gone>
void TakeEdges(const store::Session& s, const Edges& edges, TagList& curves, TagList& vertices, Gone& gone) {
  for (Tag e : edges) {
    const store::Edge* rec = s.Get<store::Edge>(e);
    if (rec->curve) curves.push_back(rec->curve);
    if (rec->start) vertices.push_back(rec->start);
    if (rec->end) vertices.push_back(rec->end);
    gone.insert(e);
  }
}

// Takes the entities that go out of the body's lists and its groups, then (drop_elsewhere, given the
// list-dropping function) out of whatever else names them, and erases them from the store, each with
// its attributes, in the order of the set.
template <class Gone, class DropElsewhere>
void UnlinkAndErase(store::Session& s, Tag body, const Gone& gone, DropElsewhere drop_elsewhere) {
  store::Body* mb = s.Mut<store::Body>(body);
  auto drop = [&](TagList& l) { std::erase_if(l, [&](Tag t) { return gone.count(t) > 0; }); };
  drop(mb->faces);
  drop(mb->edges);
  drop(mb->vertices);
  drop(mb->surfaces);
  drop(mb->curves);
  drop(mb->points);
  const TagList groups = mb->groups;
  for (Tag g : groups)
    if (store::Group* grp = s.Mut<store::Group>(g)) drop(grp->members);
  drop_elsewhere(drop);
  for (Tag t : gone) {
    const store::Record* r = s.Find(t);
    if (!r) continue;
    const TagList attribs = store::HeaderOf(*r).attribs;
    for (Tag a : attribs)
      if (s.Get<store::Attrib>(a)) store::DeleteAttrib(s, a);
  }
  for (Tag t : gone)
    if (s.Find(t)) s.Erase(t);
}

// ---- Openings closed by faces without surfaces -------------------------------------------------------
// The deleted faces fall into connected sets (across edges between two of them); each set leaves one
// opening, closed by one new face with no surface whose loops run round the opening's boundaries. The
// fins of the deleted faces along the boundary move to the new face, so that edges and fins of the rest
// of the body keep their tags.
class RubberDeletion {
 public:
  RubberDeletion(const char* fn, Tag body, const TagList& faces) : fn_(fn), body_(body), faces_(faces) {}

  PK_ERROR_code_t Plan() {
    const store::Session& s = store::TheSession();
    const store::Body* b = s.Get<store::Body>(body_);
    if (b->body_type != store::BodyType::Solid)
      return Fail(fn_, PK_ERROR_wrong_entity, body_, "the faces are not faces of a solid body");
    if (faces_.size() >= b->faces.size())
      return Fail(fn_, PK_ERROR_operation_failed, body_, "every face of the body would be deleted");
    deleted_.insert(faces_.begin(), faces_.end());
    const std::size_t limit = s.PartitionSize(body_) + 1;
    for (size_t i = 0; i < faces_.size(); ++i) index_[faces_[i]] = static_cast<int>(i);
    parent_.resize(faces_.size());
    std::iota(parent_.begin(), parent_.end(), 0);
    // Classify the edges of the deleted faces.
    for (Tag f : faces_)
      for (Tag l : s.Get<store::Face>(f)->loops)
        for (Tag fin : store::LoopFins(s, l, limit)) {
          loop_fins_.push_back(fin);
          const store::Fin* rec = s.Get<store::Fin>(fin);
          if (!rec->edge) continue;
          if (inner_.count(rec->edge) || boundary_.count(rec->edge)) continue;
          const TagList ef = store::EdgeFins(s, rec->edge, limit);
          bool inside = true;
          for (Tag g : ef) inside = inside && deleted_.count(FaceOfLoopFin(g));
          if (inside) {
            if (ef.size() != 2)
              return Fail(fn_, PK_ERROR_operation_failed, rec->edge, "an edge between deleted faces is not manifold");
            inner_.insert(rec->edge);
            Unite(index_[FaceOfLoopFin(ef[0])], index_[FaceOfLoopFin(ef[1])]);
          } else {
            boundary_.insert(rec->edge);
          }
        }
    // Walk the boundaries of the openings.
    std::set<Tag> visited;
    for (Tag fin : loop_fins_) {
      const store::Fin* rec = s.Get<store::Fin>(fin);
      if (!rec->edge || !boundary_.count(rec->edge) || visited.count(fin)) continue;
      TagList cycle;
      Tag cur = fin;
      for (std::size_t guard = 0; guard <= limit; ++guard) {
        cycle.push_back(cur);
        visited.insert(cur);
        Tag next = s.Get<store::Fin>(cur)->forward;
        for (std::size_t g2 = 0; g2 <= limit && inner_.count(s.Get<store::Fin>(next)->edge); ++g2) {
          const TagList ef = store::EdgeFins(s, s.Get<store::Fin>(next)->edge, limit);
          const Tag partner = ef[0] == next ? ef[1] : ef[0];
          next = s.Get<store::Fin>(partner)->forward;
        }
        if (next == fin) break;
        if (visited.count(next) || guard == limit)
          return Fail(fn_, PK_ERROR_operation_failed, body_, "the boundary of an opening does not close");
        cur = next;
      }
      cycles_.push_back({Find(index_[FaceOfLoopFin(fin)]), cycle});
    }
    if (cycles_.empty()) return Fail(fn_, PK_ERROR_operation_failed, body_, "the faces leave no opening");
    return PK_ERROR_no_errors;
  }

  // Edits the store; only after Plan succeeded. Returns the new faces.
  TagList Apply() {
    store::Session& s = store::TheSession();
    store::Builder b(s, s.PartitionOf(body_));
    std::map<int, Tag> rubber;  // connected set -> its new face
    for (const auto& [set, cycle] : cycles_) {
      Tag& face = rubber[set];
      if (!face) {
        const store::Face* model = s.Get<store::Face>(faces_[set]);
        face = b.Face(body_, model->back_shell, model->front_shell, 0, true);
      }
      const Tag loop = b.Loop(face);
      for (size_t i = 0; i < cycle.size(); ++i) {
        store::Fin* f = s.Mut<store::Fin>(cycle[i]);
        f->loop = loop;
        f->forward = cycle[(i + 1) % cycle.size()];
        f->backward = cycle[(i + cycle.size() - 1) % cycle.size()];
      }
      s.Mut<store::Loop>(loop)->first_fin = cycle[0];
    }
    std::set<Tag> moved;
    for (const auto& c : cycles_) moved.insert(c.second.begin(), c.second.end());

    // What goes: the faces, their loops, the fins that did not move, the inner edges, and vertices and
    // geometry nothing uses any more.
    std::set<Tag> gone;
    TagList surfaces, curves, vertices;
    for (Tag f : faces_) {
      const store::Face* face = s.Get<store::Face>(f);
      if (face->surface) surfaces.push_back(face->surface);
      for (Tag l : face->loops) gone.insert(l);
      gone.insert(f);
    }
    for (Tag fin : loop_fins_) {
      if (moved.count(fin)) continue;
      const store::Fin* rec = s.Get<store::Fin>(fin);
      if (rec->curve) curves.push_back(rec->curve);
      if (rec->vertex) vertices.push_back(rec->vertex);
      gone.insert(fin);
    }
    TakeEdges(s, inner_, curves, vertices, gone);
    // Vertices still used by a remaining edge or isolated fin stay.
    std::set<Tag> used_vertices;
    const store::Body* body = s.Get<store::Body>(body_);
    for (Tag e : body->edges)
      if (!gone.count(e)) {
        const store::Edge* rec = s.Get<store::Edge>(e);
        used_vertices.insert(rec->start);
        used_vertices.insert(rec->end);
      }
    for (Tag f : body->faces)
      if (!gone.count(f))
        for (Tag l : s.Get<store::Face>(f)->loops)
          for (Tag fin : store::LoopFins(s, l))
            if (const store::Fin* rec = s.Get<store::Fin>(fin); rec && rec->vertex) used_vertices.insert(rec->vertex);
    TagList points;
    for (Tag v : vertices)
      if (!used_vertices.count(v) && !gone.count(v)) {
        gone.insert(v);
        if (const Tag p = s.Get<store::Vertex>(v)->point) points.push_back(p);
      }
    // Geometry used by nothing that stays.
    std::set<Tag> used_geom;
    for (Tag f : body->faces)
      if (!gone.count(f)) used_geom.insert(s.Get<store::Face>(f)->surface);
    for (Tag e : body->edges)
      if (!gone.count(e)) used_geom.insert(s.Get<store::Edge>(e)->curve);
    for (Tag v : body->vertices)
      if (!gone.count(v)) used_geom.insert(s.Get<store::Vertex>(v)->point);
    auto depended_on = [&](Tag g) {
      for (Tag list : {0, 1})
        for (Tag o : list == 0 ? body->surfaces : body->curves) {
          if (gone.count(o) || o == g) continue;
          const store::Record* r = s.Find(o);
          const TagList* deps = nullptr;
          if (const auto* c = std::get_if<store::CurveEnt>(r)) deps = &c->depends_on;
          if (const auto* f = std::get_if<store::SurfaceEnt>(r)) deps = &f->depends_on;
          if (deps && std::find(deps->begin(), deps->end(), g) != deps->end()) return true;
        }
      return false;
    };
    for (const TagList* list : {&surfaces, &curves, &points})
      for (Tag g : *list)
        if (!used_geom.count(g) && !gone.count(g) && !depended_on(g)) gone.insert(g);

    // Unlink and erase. Edges that stay keep only their own fins in their rings (the moved fins are
    // still theirs).
    UnlinkAndErase(s, body_, gone, [&](const auto& drop) {
      for (Tag f : faces_) {
        const store::Face* face = s.Get<store::Face>(f);
        for (Tag sh : {face->back_shell, face->front_shell})
          if (store::Shell* shell = s.Mut<store::Shell>(sh)) {
            drop(shell->back_faces);
            drop(shell->front_faces);
          }
      }
    });
    TagList made;
    for (const auto& [set, face] : rubber) made.push_back(face);
    return made;
  }

 private:
  int Find(int a) {
    while (parent_[a] != a) a = parent_[a] = parent_[parent_[a]];
    return a;
  }
  void Unite(int a, int b) { parent_[Find(a)] = Find(b); }

  const char* fn_;
  Tag body_;
  TagList faces_;
  std::set<Tag> deleted_, inner_, boundary_;
  std::map<Tag, int> index_;
  std::vector<int> parent_;
  TagList loop_fins_;
  std::vector<std::pair<int, TagList>> cycles_;
};

// ---- Openings closed by the faces around them, without the modeller ------------------------------
// The common case of healing: an opening the deleted faces leave is rimmed by whole inner loops of
// faces that stay (a hole drilled into a face, also a blind one ending in the point of the drill's
// cone, a stepped bore with its chamfers and fillets, a boss standing on a face). The surface of such a face already runs across the opening, so taking the loop
// out of the face closes it: the faces around keep their geometry and their tags, and the change
// touches only the deleted faces, those loops and what nothing else uses any more. The deleted faces
// fall into openings (sets joined across edges between two of them), and each opening is decided
// by itself: one whose rim runs over several faces, along an outer loop, or along a loop that also
// bounds faces that stay is left to the modeller's healing.
class OpeningFill {
 public:
  OpeningFill(Tag body, const TagList& faces) : body_(body), faces_(faces) {}

  // Sorts the openings; true when at least one of them is closed by loops that can simply be
  // dropped. The others are in Rest().
  bool Plan() {
    const TagList all = faces_;
    rest_.clear();
    if (!Sort()) {
      rest_ = all.empty() ? std::vector<TagList>{} : std::vector<TagList>{all};
      faces_.clear();
      fins_.clear();
      edges_.clear();
      rims_.clear();
      lone_.clear();
      return false;
    }
    return !faces_.empty();
  }

  // The openings left to the modeller, each as its faces in the order they were given; all the
  // faces as one opening when the body's records could not be read.
  const std::vector<TagList>& Rest() const { return rest_; }
  // The faces of the openings Apply closes.
  const TagList& Closed() const { return faces_; }

  // Closes the openings Plan found closable; edits the store.
  void Apply() {
    store::Session& s = store::TheSession();
    std::unordered_set<Tag> gone(faces_.begin(), faces_.end());
    TagList geometry;
    for (Tag f : faces_) {
      const store::Face* face = s.Get<store::Face>(f);
      if (face->surface) geometry.push_back(face->surface);
      gone.insert(face->loops.begin(), face->loops.end());
    }
    gone.insert(rims_.begin(), rims_.end());
    TagList vertices = lone_;
    for (Tag fin : fins_) {
      const store::Fin* rec = s.Get<store::Fin>(fin);
      if (rec->curve) geometry.push_back(rec->curve);
      gone.insert(fin);
    }
    TakeEdges(s, edges_, geometry, vertices, gone);
    // Vertices and geometry still used by what stays, found in one pass over the body.
    const store::Body* body = s.Get<store::Body>(body_);
    std::unordered_set<Tag> used;
    for (Tag e : body->edges)
      if (!gone.count(e)) {
        const store::Edge* rec = s.Get<store::Edge>(e);
        used.insert(rec->start);
        used.insert(rec->end);
        used.insert(rec->curve);
      }
    for (Tag f : body->faces)
      if (!gone.count(f)) {
        const store::Face* face = s.Get<store::Face>(f);
        used.insert(face->surface);
        for (Tag l : face->loops)
          if (!gone.count(l))
            for (Tag fin : store::LoopFins(s, l))
              if (const store::Fin* rec = s.Get<store::Fin>(fin)) {
                used.insert(rec->vertex);
                used.insert(rec->curve);
              }
      }
    for (const TagList* chain : {&body->surfaces, &body->curves})
      for (Tag g : *chain) {
        const store::Record* r = s.Find(g);
        const TagList* deps = nullptr;
        if (const auto* c = std::get_if<store::CurveEnt>(r)) deps = &c->depends_on;
        if (const auto* f = std::get_if<store::SurfaceEnt>(r)) deps = &f->depends_on;
        if (deps) used.insert(deps->begin(), deps->end());
      }
    used.insert(body->construction.begin(), body->construction.end());
    for (Tag v : vertices)
      if (!used.count(v) && !gone.count(v)) {
        gone.insert(v);
        if (const Tag p = s.Get<store::Vertex>(v)->point) geometry.push_back(p);
      }
    for (Tag v : body->vertices)
      if (!gone.count(v)) used.insert(s.Get<store::Vertex>(v)->point);
    for (Tag g : geometry)
      if (!used.count(g)) gone.insert(g);

    // Unlink and erase.
    UnlinkAndErase(s, body_, gone, [&](const auto& drop) {
      std::unordered_set<Tag> shells;
      for (Tag f : faces_) {
        const store::Face* face = s.Get<store::Face>(f);
        shells.insert(face->back_shell);
        shells.insert(face->front_shell);
      }
      for (Tag sh : shells)
        if (store::Shell* shell = s.Mut<store::Shell>(sh)) {
          drop(shell->back_faces);
          drop(shell->front_faces);
        }
      for (Tag loop : rims_) {
        const Tag face = s.Get<store::Loop>(loop)->face;
        if (store::Face* rec = s.Mut<store::Face>(face)) drop(rec->loops);
      }
    });
  }

 private:
  // Fills the lists of the openings that can be closed (faces_, fins_, edges_, rims_) and rest_;
  // false when the records cannot be read, the body is not a solid or every face would go.
  bool Sort() {
    const store::Session& s = store::TheSession();
    const store::Body* b = s.Get<store::Body>(body_);
    if (!b || b->body_type != store::BodyType::Solid || faces_.empty() || faces_.size() >= b->faces.size())
      return false;
    const std::unordered_set<Tag> deleted(faces_.begin(), faces_.end());
    const std::size_t limit = s.PartitionSize(body_) + 1;
    std::unordered_map<Tag, Tag> component;  // deleted face -> a representative of its opening
    for (Tag f : faces_) component[f] = f;
    auto root = [&](Tag f) {
      while (component[f] != f) f = component[f] = component[component[f]];
      return f;
    };
    std::unordered_map<Tag, TagList> finsOf, edgesOf, loneOf;  // by deleted face
    std::vector<std::pair<Tag, Tag>> rimFins;                   // (loop of a face that stays, deleted face)
    std::unordered_set<Tag> bordered, unfit, edgeSeen;          // deleted faces
    for (Tag f : faces_) {
      const store::Face* face = s.Get<store::Face>(f);
      if (!face || face->body != body_) return false;
      for (Tag l : face->loops)
        for (Tag fin : store::LoopFins(s, l, limit)) {
          finsOf[f].push_back(fin);
          const store::Fin* rec = s.Get<store::Fin>(fin);
          if (!rec) return false;
          // The vertex of an isolated loop goes with its face.
          if (!rec->edge) {
            if (rec->vertex) loneOf[f].push_back(rec->vertex);
            continue;
          }
          if (!edgeSeen.insert(rec->edge).second) continue;
          edgesOf[f].push_back(rec->edge);
          const TagList ef = store::EdgeFins(s, rec->edge, limit);
          // An edge that closes on one vertex with the deleted face as its only face (a cone's apex)
          // lies inside the opening.
          if (ef.size() == 1) {
            const store::Edge* edge = s.Get<store::Edge>(rec->edge);
            if (!edge || !edge->start || edge->start != edge->end) unfit.insert(f);
            continue;
          }
          if (ef.size() != 2) {
            unfit.insert(f);
            continue;
          }
          const Tag a = FaceOfLoopFin(ef[0]), c = FaceOfLoopFin(ef[1]);
          const bool inA = deleted.count(a) > 0, inC = deleted.count(c) > 0;
          if (inA && inC) {
            component[root(a)] = root(c);
            continue;
          }
          const store::Fin* rimRec = s.Get<store::Fin>(inA ? ef[1] : ef[0]);
          if (!rimRec) return false;
          rimFins.emplace_back(rimRec->loop, inA ? a : c);
          bordered.insert(inA ? a : c);
        }
    }
    // Per opening: whether it is bordered at all, and how many of each rim loop's fins it borders.
    std::unordered_set<Tag> closable;
    for (Tag f : faces_) closable.insert(root(f));
    std::unordered_set<Tag> borderedRoots;
    for (Tag f : bordered) borderedRoots.insert(root(f));
    for (Tag f : unfit) closable.erase(root(f));
    std::map<Tag, std::map<Tag, std::size_t>> rimsOf;  // opening -> rim loop -> fins along the opening
    std::unordered_map<Tag, std::unordered_set<Tag>> openingsOfLoop;
    for (const auto& [loop, f] : rimFins) {
      ++rimsOf[root(f)][loop];
      openingsOfLoop[loop].insert(root(f));
    }
    std::map<Tag, TagList> ringsOf;  // opening -> fins of its rim loops
    for (Tag r : std::set<Tag>(closable.begin(), closable.end())) {
      bool fit = borderedRoots.count(r) > 0 && rimsOf.count(r) > 0;
      for (const auto& [loop, count] : fit ? rimsOf[r] : std::map<Tag, std::size_t>{}) {
        const store::Loop* l = s.Get<store::Loop>(loop);
        const store::Face* face = l ? s.Get<store::Face>(l->face) : nullptr;
        if (!face || face->loops.size() < 2 || !face->surface || openingsOfLoop[loop].size() != 1) {
          fit = false;
          break;
        }
        const TagList ring = store::LoopFins(s, loop, limit);
        PK_LOOP_type_t type = PK_LOOP_type_error_c;
        // The loop must run along this opening only, and be an inner loop of its face.
        if (ring.size() != count || PK_LOOP_ask_type(loop, &type) != PK_ERROR_no_errors ||
            type != PK_LOOP_type_inner_c) {
          fit = false;
          break;
        }
        ringsOf[r].insert(ringsOf[r].end(), ring.begin(), ring.end());
      }
      if (!fit) closable.erase(r);
    }
    // A face whose loops are all dropped would be left without an outer loop.
    std::unordered_map<Tag, std::size_t> dropped;
    for (Tag r : closable)
      for (const auto& [loop, count] : rimsOf[r]) ++dropped[s.Get<store::Loop>(loop)->face];
    for (const auto& [face, n] : dropped)
      if (n >= s.Get<store::Face>(face)->loops.size()) return false;
    // The lists of what Apply takes out, and the openings left over.
    TagList faces, fins, edges, rims, lone;
    std::map<Tag, std::size_t> restIndex;
    for (Tag f : faces_) {
      const Tag r = root(f);
      if (!closable.count(r)) {
        auto [it, fresh] = restIndex.try_emplace(r, rest_.size());
        if (fresh) rest_.emplace_back();
        rest_[it->second].push_back(f);
        continue;
      }
      faces.push_back(f);
      fins.insert(fins.end(), finsOf[f].begin(), finsOf[f].end());
      edges.insert(edges.end(), edgesOf[f].begin(), edgesOf[f].end());
      lone.insert(lone.end(), loneOf[f].begin(), loneOf[f].end());
    }
    for (Tag r : closable) {
      for (const auto& [loop, count] : rimsOf[r]) rims.push_back(loop);
      fins.insert(fins.end(), ringsOf[r].begin(), ringsOf[r].end());
    }
    faces_ = std::move(faces);
    fins_ = std::move(fins);
    edges_ = std::move(edges);
    rims_ = std::move(rims);
    lone_ = std::move(lone);
    return true;
  }

  Tag body_;
  TagList faces_;
  TagList fins_, edges_, rims_;
  TagList lone_;  // vertices of isolated loops of the faces Apply takes out
  std::vector<TagList> rest_;
};

// The openings closed by growing a face of their own surroundings in the store: a round at the hole's
// mouth (RoundGrowth.h), the narrower bore a stepped bore's step ends on (BoreGrowth.h), the two
// faces whose edge the opening's mouth cuts (CrossedEdges.h), or the faces and edges a bore cuts
// through, joined again across it (CrossedBoreSite.h). The sites are sorted once; the sites
// left go to the modeller. `deleting` holds every face of the deletion.
struct Growth {
  Growth(Tag body, const TagList& deleting)
      : rounds(body), bores(body), crossed(body, deleting), bored(body, deleting) {}
  const std::vector<TagList>& Sort(const std::vector<TagList>& sites) {
    if (!sorted)
      for (const TagList& site : sites)
        if (!rounds.Take(site) && !bores.Take(site) &&
            !(g_join_cut_edges.load() && (crossed.Take(site) || bored.Take(site))))
          rest.push_back(site);
    sorted = true;
    return rest;
  }
  bool empty() const { return rounds.empty() && bores.empty() && crossed.empty() && bored.empty(); }
  // Closes the sites taken; edits the store.
  void Apply() {
    if (!rounds.empty()) rounds.Apply();
    if (!bores.empty()) bores.Apply();
    if (!crossed.empty()) crossed.Apply();
    if (!bored.empty()) bored.Apply();
  }
  RoundGrowth rounds;
  BoreGrowth bores;
  CrossedEdges crossed;
  CrossedBoreSites bored;
  std::vector<TagList> rest;
  bool sorted = false;
};

// The faces of the sites whose rims run along a loop of a face that stays that is not an inner loop
// (a cross hole breaking out through the faces round a body, across their edges), when such a site
// also holds faces rimmed by inner loops only (the bore the cross hole runs into, between two faces
// it is drilled through). Healed alone first, the breakout is closed over the bore, which stays, and
// the bore then closes by its rims, without the modeller: the healing of the two as one opening grows
// the faces round both at once, and on bodies of many curved faces (a gear's teeth round a hub) does
// not end within its budget. False when no site is of that kind.
bool BreakoutsFirst(Tag body, const std::vector<TagList>& sites, TagList& breakouts) {
  const store::Session& s = store::TheSession();
  const std::size_t limit = s.PartitionSize(body) + 1;
  breakouts.clear();
  for (const TagList& site : sites) {
    const std::unordered_set<Tag> gone(site.begin(), site.end());
    TagList out;
    for (Tag f : site) {
      const store::Face* face = s.Get<store::Face>(f);
      if (!face) return false;
      bool breaks_out = false;
      for (Tag l : face->loops)
        for (Tag fin : store::LoopFins(s, l, limit)) {
          const store::Fin* rec = s.Get<store::Fin>(fin);
          if (!rec || !rec->edge) continue;
          for (Tag other : store::EdgeFins(s, rec->edge, limit)) {
            const Tag of = FaceOfLoopFin(other);
            if (!of || gone.count(of)) continue;
            const store::Fin* orec = s.Get<store::Fin>(other);
            PK_LOOP_type_t type = PK_LOOP_type_error_c;
            if (!orec || PK_LOOP_ask_type(orec->loop, &type) != PK_ERROR_no_errors || type != PK_LOOP_type_inner_c)
              breaks_out = true;
          }
        }
      if (breaks_out) out.push_back(f);
    }
    if (out.empty() || out.size() == site.size()) continue;
    // Only a cross hole into a bore: the breakout on cylinders and cones about one axis, the rest of
    // the site with a cylinder about another direction. Any other site (a pocket with another in its
    // floor) is healed as one opening.
    std::optional<gp_Dir> cross, bore;
    auto axis_of = [&](Tag f) -> std::optional<gp_Dir> {
      const store::Face* face = s.Get<store::Face>(f);
      const store::SurfaceEnt* se = face && face->surface ? s.Get<store::SurfaceEnt>(face->surface) : nullptr;
      if (!se || !se->geom) return std::nullopt;
      geom::Vec3 a;
      if (se->cls == PK_CLASS_cyl) a = static_cast<const geom::Cylinder*>(se->geom.get())->Data().axis;
      else if (se->cls == PK_CLASS_cone) a = static_cast<const geom::Cone*>(se->geom.get())->Data().axis;
      else return std::nullopt;
      if (!(geom::Norm(a) > 0)) return std::nullopt;
      return gp_Dir(a.x, a.y, a.z);
    };
    bool fits = true;
    for (Tag f : out) {
      const std::optional<gp_Dir> a = axis_of(f);
      if (!a || (cross && !cross->IsParallel(*a, Precision::Angular()))) fits = false;
      if (a && !cross) cross = a;
    }
    const std::unordered_set<Tag> breaking(out.begin(), out.end());
    for (Tag f : site) {
      if (breaking.count(f)) continue;
      const store::Face* face = s.Get<store::Face>(f);
      const store::SurfaceEnt* se = face && face->surface ? s.Get<store::SurfaceEnt>(face->surface) : nullptr;
      if (se && se->cls == PK_CLASS_cyl && !bore) bore = axis_of(f);
    }
    if (!fits || !cross || !bore || cross->IsParallel(*bore, Precision::Angular())) continue;
    breakouts.insert(breakouts.end(), out.begin(), out.end());
  }
  return !breakouts.empty();
}

// ---- Faces deleted from sheets ------------------------------------------------------------------------
// A sheet still being built carries no geometry and has no shape to hand to the modeller: its faces
// are taken out of the store directly. Only faces without surfaces, whose edges and vertices that go
// with them carry no geometry and nothing carries attributes, are taken this way.
bool DeleteBareSheetFaces(Tag body, const TagList& faces) {
  store::Session& s = store::TheSession();
  std::set<Tag> doomedFins;
  for (Tag f : faces) {
    const store::Face* face = s.Get<store::Face>(f);
    if (!face || face->surface != 0 || !face->attribs.empty()) return false;
    for (Tag l : face->loops) {
      const store::Loop* loop = s.Get<store::Loop>(l);
      if (!loop || !loop->attribs.empty()) return false;
      for (Tag fin : store::LoopFins(s, l)) doomedFins.insert(fin);
    }
  }
  // Edges left without fins go, and so do vertices left without edges.
  std::set<Tag> touched, doomedEdges;
  for (Tag fin : doomedFins) {
    const store::Fin* f = s.Get<store::Fin>(fin);
    if (!f->attribs.empty()) return false;
    if (f->edge) touched.insert(f->edge);
  }
  for (Tag e : touched) {
    bool keeps = false;
    for (Tag fin : store::EdgeFins(s, e)) keeps = keeps || doomedFins.count(fin) == 0;
    if (keeps) continue;
    const store::Edge* edge = s.Get<store::Edge>(e);
    if (edge->curve != 0 || !edge->attribs.empty()) return false;
    doomedEdges.insert(e);
  }
  const store::Body* b = s.Get<store::Body>(body);
  std::set<Tag> doomedVertices;
  for (Tag v : b->vertices) {
    bool used = false;
    for (Tag e : b->edges)
      if (doomedEdges.count(e) == 0) {
        const store::Edge* edge = s.Get<store::Edge>(e);
        used = used || edge->start == v || edge->end == v;
      }
    if (used) continue;
    bool wasUsed = false;
    for (Tag e : doomedEdges) {
      const store::Edge* edge = s.Get<store::Edge>(e);
      wasUsed = wasUsed || edge->start == v || edge->end == v;
    }
    if (!wasUsed) continue;
    const store::Vertex* vertex = s.Get<store::Vertex>(v);
    if (vertex->point != 0 || !vertex->attribs.empty()) return false;
    doomedVertices.insert(v);
  }
  store::Builder builder(s, s.PartitionOf(body));
  for (Tag e : touched) {
    if (doomedEdges.count(e)) continue;
    TagList keep;
    for (Tag fin : store::EdgeFins(s, e))
      if (doomedFins.count(fin) == 0) keep.push_back(fin);
    // The kept fins form the edge's ring alone.
    builder.SetEdgeFins(e, keep);
  }
  auto drop = [](TagList& list, const std::set<Tag>& gone) {
    list.erase(std::remove_if(list.begin(), list.end(), [&](Tag t) { return gone.count(t) != 0; }), list.end());
  };
  const std::set<Tag> doomedFaces(faces.begin(), faces.end());
  store::Body* mb = s.Mut<store::Body>(body);
  drop(mb->faces, doomedFaces);
  drop(mb->edges, doomedEdges);
  drop(mb->vertices, doomedVertices);
  for (Tag r : mb->regions)
    for (Tag sh : s.Get<store::Region>(r)->shells) {
      store::Shell* shell = s.Mut<store::Shell>(sh);
      drop(shell->front_faces, doomedFaces);
      drop(shell->back_faces, doomedFaces);
    }
  for (Tag f : faces) {
    const TagList loops = s.Get<store::Face>(f)->loops;
    for (Tag l : loops) s.Erase(l);
    s.Erase(f);
  }
  for (Tag fin : doomedFins) s.Erase(fin);
  for (Tag e : doomedEdges) s.Erase(e);
  for (Tag v : doomedVertices) s.Erase(v);
  return true;
}

PK_ERROR_code_t DeleteFromSheet(const char* fn, Tag body, const TagList& faces) {
  const store::Session& s = store::TheSession();
  const store::Body* b = s.Get<store::Body>(body);
  if (b->body_type != store::BodyType::Sheet) return Fail(fn, PK_ERROR_wrong_entity, body, "the body is not a sheet");
  if (faces.size() >= b->faces.size())
    return Fail(fn, PK_ERROR_operation_failed, body, "every face of the sheet would be deleted");
  if (DeleteBareSheetFaces(body, faces)) return PK_ERROR_no_errors;
  bridge::ShapeMap map;
  const bridge::Status st = bridge::BodyToShape(s, body, map);
  if (!st.ok()) return Fail(fn, st.code, body, st.message.c_str());
  try {
    opencascade::handle<BRepTools_ReShape> reshape = new BRepTools_ReShape;
    for (Tag f : faces) {
      const TopoDS_Shape sh = map.ShapeOf(f);
      if (sh.IsNull()) return Fail(fn, PK_ERROR_internal_error, f, "a face has no shape");
      reshape->Remove(sh);
    }
    const TopoDS_Shape result = reshape->Apply(map.shape);
    opencascade::handle<BRepTools_History> history = reshape->History();
    return ReplaceBody(fn, body, map, result, history.get());
  } catch (const Standard_Failure& e) {
    return Fail(fn, PK_ERROR_operation_failed, body, e.GetMessageString());
  }
}

// ---- Solids from copies of faces ---------------------------------------------------------------------
// How far a patch filling a non-planar opening may stray from the opening's edges: a ten-thousandth
// of the opening's size, and never less than ten sewing tolerances. Patches that meet a drill's rim
// on a curved face stray by a few millionths of the rim's size; patches spanning a through slot's
// whole outline, which close nothing, by a thousandth and more.
double CapFillDeviation(const TopoDS_Wire& opening, double tol) {
  Bnd_Box box;
  BRepBndLib::Add(opening, box);
  const double size = box.IsVoid() ? 0.0 : std::sqrt(box.SquareExtent());
  return std::max(10.0 * tol, 1e-4 * size);
}

PK_ERROR_code_t CapFaces(const char* fn, Tag body, const TagList& faces, int heal, Tag& solid_body) {
  store::Session& s = store::TheSession();
  bridge::ShapeMap map;
  const bridge::Status st = bridge::BodyToShape(s, body, map);
  if (!st.ok()) return Fail(fn, st.code, body, st.message.c_str());
  const double tol = std::max(1e-6, Precision());
  try {
    TopoDS_Shell shell;
    BRep_Builder bb;
    bb.MakeShell(shell);
    std::vector<TopoDS_Shape> sources;
    for (Tag f : faces) {
      const TopoDS_Shape sh = map.ShapeOf(f);
      if (sh.IsNull()) return Fail(fn, PK_ERROR_internal_error, f, "a face has no shape");
      bb.Add(shell, sh);
      sources.push_back(sh);
    }
    BRepBuilderAPI_Sewing sew(tol);
    for (const TopoDS_Shape& f : sources) sew.Add(f);
    // The openings: closed chains of edges that bound only one of the faces.
    ShapeAnalysis_FreeBounds bounds(shell, tol, false, false);
    const TopoDS_Compound wires = bounds.GetClosedWires();
    int caps = 0;
    for (TopExp_Explorer ex(wires, TopAbs_WIRE); ex.More(); ex.Next()) {
      const TopoDS_Wire w = TopoDS::Wire(ex.Current());
      BRepBuilderAPI_MakeFace planar(w, true);
      if (planar.IsDone()) {
        sew.Add(planar.Face());
        ++caps;
        continue;
      }
      if (heal != PK_FACE_heal_yes_c)
        return Fail(fn, PK_ERROR_operation_failed, body, "an opening is not planar and cannot be capped by a plane");
      OperationBudget fill_budget("capping an opening");
      BRepOffsetAPI_MakeFilling fill;
      for (TopExp_Explorer e(w, TopAbs_EDGE); e.More(); e.Next()) fill.Add(TopoDS::Edge(e.Current()), GeomAbs_C0);
      fill.Build(fill_budget.Range());
      if (fill_budget.Fired()) return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
      if (!fill.IsDone()) return Fail(fn, PK_ERROR_operation_failed, body, "an opening cannot be capped");
      // A patch that strays from its opening is no cap: its edges would not lie on it, the solid
      // would read back from the store self-intersecting or inside out, and judging it then projects
      // every edge onto the stray patch, for seconds each.
      if (fill.G0Error() > CapFillDeviation(w, tol))
        return Fail(fn, PK_ERROR_operation_failed, body, "an opening cannot be capped by a patch that meets it");
      sew.Add(fill.Shape());
      ++caps;
    }
    // Edges left open that do not form closed chains cannot be capped.
    if (bounds.GetOpenWires().IsNull() == false) {
      int open = 0;
      for (TopExp_Explorer ex(bounds.GetOpenWires(), TopAbs_EDGE); ex.More(); ex.Next()) ++open;
      if (open > 0) return Fail(fn, PK_ERROR_operation_failed, body, "the faces leave an opening that does not close");
    }
    (void)caps;
    OperationBudget sew_budget("sewing the capped faces");
    sew.Perform(sew_budget.Range());
    if (sew_budget.Fired()) return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
    TopoDS_Shape sewn = sew.SewedShape();
    TopoDS_Shell closed;
    int shells = 0;
    for (TopExp_Explorer ex(sewn, TopAbs_SHELL); ex.More(); ex.Next()) {
      closed = TopoDS::Shell(ex.Current());
      ++shells;
    }
    if (shells != 1 || !BRep_Tool::IsClosed(closed))
      return Fail(fn, PK_ERROR_operation_failed, body, "the faces and caps do not close up into one solid");
    BRepBuilderAPI_MakeSolid ms(closed);
    if (!ms.IsDone()) return Fail(fn, PK_ERROR_operation_failed, body, "no solid could be made");
    TopoDS_Solid solid = ms.Solid();
    BRepLib::OrientClosedSolid(solid);
    const ShapeVerdict v = Judge(solid);
    if (v.cut_off) return Fail(fn, PK_ERROR_operation_failed, body, kBudgetSpentMessage);
    if (!v.valid || v.volume <= 0.0)
      return Fail(fn, PK_ERROR_operation_failed, body, "the capped faces do not make a valid solid");
    bridge::FromShapeOptions o;
    o.partition = s.PartitionOf(body);
    bridge::ShapeMap made;
    const bridge::Status st2 = bridge::ShapeToBody(s, solid, o, solid_body, &made);
    if (!st2.ok()) return Fail(fn, st2.code, body, st2.message.c_str());
    // The copies carry the attributes of the faces they were copied from.
    for (size_t i = 0; i < faces.size(); ++i) {
      TopoDS_Shape copy = sources[i];
      if (sew.IsModified(copy)) copy = sew.Modified(copy);
      const Tag t = made.TagOf(copy);
      if (!t || !s.Get<store::Face>(t)) continue;
      CopyAttributes(s, faces[i], t);
    }
    return PK_ERROR_no_errors;
  } catch (const Standard_Failure& e) {
    return Fail(fn, PK_ERROR_operation_failed, body, e.GetMessageString());
  }
}

}  // namespace

namespace deleting {
long FaceHealingRuns() { return g_healing_runs.load(); }
long FacesHandedToHealing() { return g_faces_healed.load(); }
long BodiesConvertedForHealing() { return g_healing_conversions.load(); }
void AskSmallerSiteFirst(bool on) { g_smaller_site_first.store(on); }
void RefuseHopelessSitesAtOnce(bool on) { g_refuse_hopeless.store(on); }
void HealInParallel(bool on) { g_heal_in_parallel.store(on); }
void JoinCutEdges(bool on) { g_join_cut_edges.store(on); }
}  // namespace deleting

}  // namespace kivu::pk::ops

using namespace kivu::pk;
using namespace kivu::pk::ops;

extern "C" {

PK_ERROR_code_t PK_TOPOL_local_r_f(PK_TOPOL_local_r_t* result) {
  if (!result) return PK_ERROR_no_errors;
  PK_MEMORY_free(result->topols);
  result->topols = nullptr;
  result->n_topols = 0;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_FACE_delete(int n_faces, const PK_FACE_t faces[], PK_FACE_heal_t heal_action,
                               PK_LOGICAL_t local_check, PK_LOGICAL_t allow_disjoint, int* n_bodies,
                               PK_BODY_t** bodies, PK_local_check_t** local_checks) {
  static const char* fn = "PK_FACE_delete";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!KnownHeal(heal_action)) return Fail(fn, PK_ERROR_bad_token, 0, "unknown heal action", 3);
    if (heal_action == PK_FACE_heal_cap_c)
      return Fail(fn, PK_ERROR_unsupported_operation, 0, "capping the openings is not offered", 3);
    Tag body = 0;
    TagList list;
    if (PK_ERROR_code_t e = FacesOfOneBody(fn, n_faces, faces, body, list)) return e;

    TagList result_bodies;
    std::vector<PK_local_check_t> checks;
    if (heal_action == PK_FACE_heal_no_c) {
      RubberDeletion rubber(fn, body, list);
      if (PK_ERROR_code_t e = rubber.Plan()) return e;
      rubber.Apply();
      result_bodies.push_back(body);
    } else if (OpeningFill fill(body, list); fill.Plan() && fill.Rest().empty()) {
      fill.Apply();
      result_bodies.push_back(body);
    } else if (Growth grown(body, list); grown.Sort(fill.Rest()).empty()) {
      // Every opening the faces around cannot close is closed by growing its round or its bore, or by
      // joining again the edge its mouth cuts.
      if (!fill.Closed().empty()) fill.Apply();
      grown.Apply();
      result_bodies.push_back(body);
    } else {
      // The openings the faces around cannot close, nor a round grown over them, go to the modeller,
      // one site a run, on the body with the others closed first, in the store: the healing of a site
      // grows and trims the faces around it in their own surfaces, which the other openings' closing
      // leaves as they are but for the loops it drops, so the healed body is the one healed with
      // them open and closed after, and the modeller is handed fewer faces and edges to intersect.
      // Closing them and healing the rest is one edit: when the healing fails, or its body would not
      // be valid, the body goes back to what it was before the call.
      const std::vector<TagList> rest = grown.Sort(fill.Rest());
      // The breakouts of sites that also hold a bore closed by its rims are deleted first, the other
      // faces after, as one edit: a failure of either leaves the body as it was.
      if (TagList breakouts; BreakoutsFirst(body, rest, breakouts)) {
        // A site refused before is refused again at once, as on the road below; the two steps consult
        // and remember the refusals of their own sites.
        if (std::vector<SiteSurroundings> known; PK_ERROR_code_t e = RefusedAgain(fn, body, rest, known)) return e;
        const std::unordered_set<Tag> first(breakouts.begin(), breakouts.end());
        TagList after;
        for (Tag f : list)
          if (!first.count(f)) after.push_back(f);
        store::Session& s = store::TheSession();
        const PK_ERROR_code_t e = UnderMark(s, s.PartitionOf(body), [&]() -> PK_ERROR_code_t {
          for (TagList* part : {&breakouts, &after}) {
            // The healing of the breakouts may have taken a face of the rest with them (merged into the
            // face grown over the breakout): what went needs no deletion, and the rest goes without it.
            if (part == &after) {
              std::erase_if(after, [&](Tag f) {
                const store::Face* face = s.Get<store::Face>(f);
                return !face || face->body != body;
              });
              if (after.empty()) break;
            }
            int n = 0;
            PK_BODY_t* out = nullptr;
            PK_local_check_t* verdicts = nullptr;
            const PK_ERROR_code_t step = PK_FACE_delete(static_cast<int>(part->size()), part->data(), heal_action,
                                                        local_check, allow_disjoint, &n, &out, &verdicts);
            if (!step) {
              for (int i = 0; i < n; ++i) {
                if (std::find(result_bodies.begin(), result_bodies.end(), out[i]) != result_bodies.end()) continue;
                result_bodies.push_back(out[i]);
                checks.push_back(verdicts ? verdicts[i] : PK_local_check_no_check_c);
              }
            }
            PK_MEMORY_free(out);
            PK_MEMORY_free(verdicts);
            if (step) return step;
            // The local check refused the step, which left the body as it was: so does the deletion.
            for (PK_local_check_t v : checks)
              if (v != PK_local_check_ok_c && v != PK_local_check_no_check_c) return PK_ERROR_operation_failed;
          }
          return PK_ERROR_no_errors;
        });
        PK_local_check_t refusal = PK_local_check_ok_c;
        for (PK_local_check_t v : checks)
          if (v != PK_local_check_ok_c && v != PK_local_check_no_check_c) refusal = v;
        if (e && refusal == PK_local_check_ok_c) return e;
        if (e) {
          result_bodies.assign(1, body);
          checks.assign(1, refusal);
        }
        HandOut(result_bodies, n_bodies, bodies);
        HandOut(checks, static_cast<int*>(nullptr), local_checks);
        return PK_ERROR_no_errors;
      }
      // A bore whose faces meet a thread's flanks is given back as the healing gives it, after its
      // whole budget: the flanks, grown, make a sharper thread and never fill the bore. So is a bore
      // whose wall goes while the face at its end stays, which the filled bore would bury.
      for (const TagList& site : rest)
        if (MeetsThreadFlanks(body, site) || BuriesAFace(body, site))
          return Fail(fn, PK_ERROR_operation_failed, body, kLeftInPlaceMessage);
      const bool close_first = !fill.Closed().empty() || !grown.empty();
      // A site refused before is refused again on the body as it is, before anything is closed; and
      // a refusal now is remembered with the records around the site as they are now.
      std::vector<SiteSurroundings> before;
      if (close_first) {
        if (PK_ERROR_code_t e = RefusedAgain(fn, body, rest, before)) return e;
        if (before.size() != rest.size()) {
          before.clear();
          for (const TagList& site : rest) before.push_back(SurroundingsOf(store::TheSession(), site));
        }
      }
      store::Session& s = store::TheSession();
      // What the local check found wrong with the healed body; it is then not written, and whatever
      // was closed first is undone, without a failure.
      PK_local_check_t verdict = PK_local_check_ok_c;
      auto heal = [&]() -> PK_ERROR_code_t {
        if (close_first) {
          if (!fill.Closed().empty()) fill.Apply();
          grown.Apply();
        }
        Healed h;
        if (PK_ERROR_code_t e = Defeature(fn, body, rest, h, close_first ? &before : nullptr)) return e;
        if (!h.verdict.valid || h.verdict.solids == 0 || h.verdict.volume <= 0.0) {
          if (!local_check) return Fail(fn, PK_ERROR_operation_failed, body, "the healed body would not be valid");
          verdict = h.verdict.valid && h.verdict.solids > 0 ? PK_local_check_negated_c : PK_local_check_failed_c;
          return PK_ERROR_operation_failed;
        }
        if (h.verdict.solids > 1 && !allow_disjoint)
          return Fail(fn, PK_ERROR_operation_failed, body, "the body would fall into several pieces");
        auto write = [&]() -> PK_ERROR_code_t {
          if (PK_ERROR_code_t e2 = ApplyHealed(fn, body, h, result_bodies)) return e2;
          // The bodies as the store now holds them must convert back to shapes: where the store
          // could not carry a face the healing grew (a loop winding round a closed B-surface that
          // does not meet its seam), a body no later operation can use or measure would be handed
          // out as healed. The deletion is refused instead and the body stays as it was.
          for (Tag t : result_bodies) {
            bridge::Status converted;
            if (!SharedBodyShape(s, t, converted))
              return Fail(fn, PK_ERROR_operation_failed, t, "the healed body cannot be kept as the healing made it");
          }
          return PK_ERROR_no_errors;
        };
        // Without anything closed first, the body is first touched here.
        return close_first ? write() : UnderMark(s, s.PartitionOf(body), write);
      };
      const PK_ERROR_code_t e = close_first ? UnderMark(s, s.PartitionOf(body), heal) : heal();
      if (verdict != PK_local_check_ok_c) {
        // The local check found the fault: the body stays as it was and the check says why.
        result_bodies.clear();
        result_bodies.push_back(body);
        checks.push_back(verdict);
      } else if (e) {
        return e;
      }
    }
    while (checks.size() < result_bodies.size())
      checks.push_back(local_check ? PK_local_check_ok_c : PK_local_check_no_check_c);
    HandOut(result_bodies, n_bodies, bodies);
    HandOut(checks, static_cast<int*>(nullptr), local_checks);
    return PK_ERROR_no_errors;
  });
}

void PK_FACE_delete_blends_o_init(PK_FACE_delete_blends_o_t* o) {
  if (!o) return;
  *o = PK_FACE_delete_blends_o_t{};
  o->o_t_version = 7;
  o->check_loops = PK_check_loops_yes_c;
  o->cap_kind = PK_blend_delete_first_c;
  o->delete_kind = PK_blend_delete_second_c;
  o->local_op = PK_local_op_default_c;
}

PK_ERROR_code_t PK_FACE_delete_blends(int n_faces, const PK_FACE_t faces[], double tolerance,
                                      const PK_FACE_delete_blends_o_t* options, PK_TOPOL_track_r_t* tracking,
                                      PK_TOPOL_local_r_t* results) {
  static const char* fn = "PK_FACE_delete_blends";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    PK_FACE_delete_blends_o_t o;
    PK_FACE_delete_blends_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 7, 4)) return e;
      o = *options;
      const bool known = (o.check_loops == PK_check_loops_yes_c || o.check_loops == PK_check_loops_no_c) &&
                         o.cap_kind == PK_blend_delete_first_c && o.delete_kind == PK_blend_delete_second_c &&
                         o.local_op == PK_local_op_default_c && o.n_unblend_edges == 0 && o.n_reserved == 0;
      if (!known) return Fail(fn, PK_ERROR_bad_option_data, 0, "an option field holds a value that is not offered", 4);
    }
    if (!std::isfinite(tolerance) || tolerance <= 0.0) return Fail(fn, PK_ERROR_bad_value, 0, "the tolerance is not positive", 3);
    Tag body = 0;
    TagList list;
    if (PK_ERROR_code_t e = FacesOfOneBody(fn, n_faces, faces, body, list)) return e;
    Healed h;
    if (PK_ERROR_code_t e = Defeature(fn, body, {list}, h)) return e;
    if (!h.verdict.valid || h.verdict.solids != 1 || h.verdict.volume <= 0.0)
      return Fail(fn, PK_ERROR_operation_failed, body, "the body without the blends would not be valid");
    TagList made;
    if (PK_ERROR_code_t e = ApplyHealed(fn, body, h, made)) return e;
    if (tracking) {
      *tracking = PK_TOPOL_track_r_t{};
      tracking->n_track_records = 1;
      tracking->track_records = AllocArray<PK_TOPOL_track_record_t>(1);
      PK_TOPOL_track_record_t& r = tracking->track_records[0];
      r.track = PK_TOPOL_track_create_c;
      HandOut(list, &r.n_original_topols, &r.original_topols);
      TagList grown;
      for (Tag f : h.grown)
        if (store::TheSession().Get<store::Face>(f)) grown.push_back(f);
      HandOut(grown, &r.n_product_topols, &r.product_topols);
    }
    if (results) {
      results->status = PK_local_status_ok_c;
      results->n_topols = 0;
      results->topols = nullptr;
    }
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_FACE_delete_from_sheet_body(PK_FACE_t face) {
  static const char* fn = "PK_FACE_delete_from_sheet_body";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    Tag body = 0;
    TagList list;
    if (PK_ERROR_code_t e = deleting::FacesOfOneBody(fn, 1, &face, body, list, 1)) return e;
    return DeleteFromSheet(fn, body, list);
  });
}

PK_ERROR_code_t PK_FACE_delete_from_sheet(int n_faces, const PK_FACE_t faces[]) {
  static const char* fn = "PK_FACE_delete_from_sheet";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (n_faces == 0) return PK_ERROR_no_errors;
    Tag body = 0;
    TagList list;
    if (PK_ERROR_code_t e = deleting::FacesOfOneBody(fn, n_faces, faces, body, list)) return e;
    return DeleteFromSheet(fn, body, list);
  });
}

PK_ERROR_code_t PK_FACE_make_solid_bodies(int n_faces, const PK_FACE_t faces[], PK_FACE_heal_t heal_action,
                                          PK_LOGICAL_t check, int* n_bodies, PK_BODY_t** bodies,
                                          PK_local_check_t** check_results) {
  static const char* fn = "PK_FACE_make_solid_bodies";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!KnownHeal(heal_action)) return Fail(fn, PK_ERROR_bad_token, 0, "unknown heal action", 3);
    if (heal_action != PK_FACE_heal_grow_c && heal_action != PK_FACE_heal_yes_c)
      return Fail(fn, PK_ERROR_unsupported_operation, 0, "this heal action is not offered for solids from faces", 3);
    Tag body = 0;
    TagList list;
    if (PK_ERROR_code_t e = deleting::FacesOfOneBody(fn, n_faces, faces, body, list)) return e;
    Tag solid = 0;
    if (PK_ERROR_code_t e = CapFaces(fn, body, list, heal_action, solid)) return e;
    const TagList made = {solid};
    const std::vector<PK_local_check_t> checks = {check ? PK_local_check_ok_c : PK_local_check_no_check_c};
    HandOut(made, n_bodies, bodies);
    HandOut(checks, static_cast<int*>(nullptr), check_results);
    return PK_ERROR_no_errors;
  });
}

}  // extern "C"
