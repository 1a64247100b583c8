// OCCT shape -> body of the store.
//
// The shape is first read into a small intermediate topology (vertices, edges, fins, loops, faces,
// shells, lumps) in which OCCT's artefacts are undone: seam edges are dropped and the wire segments
// between them joined into the store's loops, degenerate edges become apex loops or vanish, faces on
// one OCCT surface are merged, and vertices that only split one smooth curve are merged away. Tags are
// then claimed from the old map and the history, all geometry is converted, and only then is the store
// changed, so that a failure leaves it as it was. A body rebuilt in place has its records made in
// memory first and only those that change written (WritePlanned).
#include <algorithm>
#include <atomic>
#include "pk/bridge/ConversionTally.h"
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include <BRepClass3d.hxx>
#include <BRepLib.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRep_Tool.hxx>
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
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Precision.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax3.hxx>
#include <gp_Lin.hxx>

#include "pk/bridge/Bridge.h"
#include "pk/bridge/BridgeUtil.h"
#include "pk/bridge/PCurveCache.h"
#include "pk/bridge/RecordFromOcct.h"
#include "pk/geometry/OcctCache.h"
#include "pk/geometry/Point.h"
#include "pk/store/Builder.h"
#include "pk/store/PartOps.h"

namespace kivu::pk::bridge {

template <class T>
using Handle = opencascade::handle<T>;

Tag ShapeMap::TagOf(const TopoDS_Shape& s) const {
  if (s.IsNull()) return 0;
  const int* t = tags.Seek(s);
  return t ? *t : 0;
}

std::vector<std::pair<TopoDS_Shape, Tag>> ShapeMap::TagsInOrder() const {
  // The entries are sorted as (tag, place in the map) pairs, which orders those of one tag as the
  // map has them, and only then copied.
  std::vector<const TopoDS_Shape*> shapes;
  std::vector<std::pair<Tag, size_t>> keys;
  shapes.reserve(static_cast<size_t>(tags.Extent()));
  keys.reserve(static_cast<size_t>(tags.Extent()));
  for (TopTools_DataMapOfShapeInteger::Iterator it(tags); it.More(); it.Next()) {
    keys.emplace_back(it.Value(), shapes.size());
    shapes.push_back(&it.Key());
  }
  std::sort(keys.begin(), keys.end());
  std::vector<std::pair<TopoDS_Shape, Tag>> out;
  out.reserve(keys.size());
  for (const auto& [tag, i] : keys) out.emplace_back(*shapes[i], tag);
  return out;
}

TopoDS_Shape ShapeMap::ShapeOf(Tag t) const {
  if (auto it = shapes.find(t); it != shapes.end()) return it->second;
  if (auto it = edges.find(t); it != edges.end() && !it->second.empty()) return it->second.front();
  return TopoDS_Shape();
}

Tag NameAttDef(store::Session& s) {
  if (const store::AttDef* d = s.FindAttDefByName("SDL/TYSA_NAME")) return d->tag;
  store::AttDef def;
  def.name = "SDL/TYSA_NAME";
  def.type_id = 8017;
  def.actions.fill(static_cast<int>(store::AttAction::DoNothing));
  for (store::OwnerIndex o :
       {store::OwnerIndex::Assembly, store::OwnerIndex::Instance, store::OwnerIndex::Body, store::OwnerIndex::Shell,
        store::OwnerIndex::Face, store::OwnerIndex::Loop, store::OwnerIndex::Edge, store::OwnerIndex::Vertex,
        store::OwnerIndex::Group, store::OwnerIndex::Surface, store::OwnerIndex::Curve, store::OwnerIndex::Point,
        store::OwnerIndex::Region, store::OwnerIndex::Extra14})
    def.legal_owners[static_cast<int>(o)] = true;
  def.field_types = {store::FieldType::String};
  return s.AddAttDef(std::move(def));
}

namespace {

std::atomic<bool> g_whole_rewrite{false};

}  // namespace

bool SetWholeRewrite(bool whole) { return g_whole_rewrite.exchange(whole); }

namespace {

// Calls `f` with every edge under `s` (a face, a wire) as TopExp_Explorer(s, TopAbs_EDGE) finds
// them, depth first with orientations and locations composed, walked with the shape iterator alone:
// the explorer allocates its stack at every construction, for each face of every conversion.
template <class F>
void ForEachEdge(const TopoDS_Shape& s, F&& f) {
  for (TopoDS_Iterator it(s); it.More(); it.Next()) {
    const TopoDS_Shape& x = it.Value();
    if (x.ShapeType() == TopAbs_EDGE)
      f(TopoDS::Edge(x));
    else if (x.ShapeType() < TopAbs_EDGE)
      ForEachEdge(x, f);
  }
}

// True when the face's wires use the edge once each way, as a seam is used. An edge that only lies on
// the surface's period line (a former seam, after a split left one side of it to another face) keeps
// the p-curves of both sides on the surface, so that OCCT still calls it closed on the face.
bool UsedBothWays(const TopoDS_Edge& e, const TopoDS_Face& f) {
  bool forward = false, reversed = false;
  ForEachEdge(f, [&](const TopoDS_Edge& x) {
    if (!x.IsSame(e)) return;
    if (x.Orientation() == TopAbs_FORWARD) forward = true;
    if (x.Orientation() == TopAbs_REVERSED) reversed = true;
  });
  return forward && reversed;
}

// ---- Intermediate topology --------------------------------------------------------------------------

struct IrVertex {
  gp_Pnt p;
  double tol = 0.0;
  std::vector<TopoDS_Shape> sources;
  Tag tag = 0;
};

struct IrEdge {
  Handle(Geom_Curve) curve;                 // global coordinates; null for an apex edge
  const Standard_Transient* key = nullptr;  // the OCCT curve handle as the edge holds it (identity location)
  TopLoc_Location loc;
  const Standard_Transient* raw = nullptr;  // the OCCT curve handle before any location
  double t0 = 0.0, t1 = 0.0;                // parameters at the start and end (t0 < t1)
  int v0 = -1, v1 = -1;                     // start and end vertex; -1 for a ring edge
  double tol = 0.0;
  bool apex = false;
  bool alive = true;
  std::vector<std::pair<TopoDS_Edge, bool>> segments;  // OCCT edges, and whether each runs along this edge
  std::vector<int> fins;
  Tag tag = 0;
};

struct IrFin {
  int edge = -1;  // -1 for the fin of an isolated loop
  bool positive = true;
  int loop = -1;
  int vertex = -1;  // isolated loops
  Tag tag = 0;
};

struct IrLoop {
  int face = -1;
  std::vector<int> fins;  // ring order
  bool alive = true;
  Tag tag = 0;
};

struct IrFace {
  TopoDS_Face occ;            // oriented as in its shell
  Handle(Geom_Surface) surf;  // global coordinates
  const Standard_Transient* raw = nullptr;
  TopLoc_Location loc;
  bool reversed = false;  // OCCT face normal against the surface's natural normal
  std::vector<int> loops;
  int shell = -1;
  bool alive = true;
  std::vector<TopoDS_Shape> sources;
  Tag tag = 0;
};

struct IrShell {
  TopoDS_Shape occ;
  std::vector<int> faces;
  std::vector<int> wire_edges;
  int lump = -1;
  bool outer = true;
  Tag tag = 0;    // the shell on the back of its faces
  Tag front = 0;  // solids: the void shell on the front
};

struct IrLump {
  TopoDS_Shape occ;
  std::vector<int> shells;
  Tag tag = 0;
};

bool IsIdentity(const geom::OcctParamMap& m) { return m.scale == 1.0 && m.offset == 0.0; }
bool IsIdentity(const SurfaceParamMap& m) { return !m.swapped && IsIdentity(m.u) && IsIdentity(m.v); }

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

// The records of a body before it is rebuilt in place, by tag: shared with the session, which copies a
// record before changing it, so that they are held without a copy of their own.
using OldRecords = std::unordered_map<Tag, std::shared_ptr<const store::Record>>;

// The store's builder as the writing of a body uses it: every record is made in the session at once.
class SessionWriter : public store::Builder {
 public:
  SessionWriter(store::Session& s, Tag partition) : store::Builder(s, partition), s_(s) {}
  template <class T>
  const T* Get(Tag t) const {
    return s_.Get<T>(t);
  }
  template <class T>
  T* Mut(Tag t) {
    return s_.Mut<T>(t);
  }
  store::Record* Edit(Tag t) { return s_.Edit(t); }

 private:
  store::Session& s_;
};

// The records of a body rebuilt in place, made in memory as store::Builder makes them in the session:
// the same fields, lists and rings, the tags asked for, and new tags drawn from the session in the
// same order. The body's own record is held apart. New records get an identifier of 1 as a stand-in
// (fins none), as the builder's drawn ones are numbered again once the body is written anyway.
class PlanWriter {
 public:
  // `old` holds the body's records before: those the rewrite keeps (the body, its construction
  // geometry, groups and attributes, `kept`) cannot be made again, as in the session after the
  // whole rewrite has erased the others.
  PlanWriter(store::Session& s, const store::Body& old_body, const OldRecords& old, const std::unordered_set<Tag>& kept)
      : body(old_body), s_(s), old_(old), kept_(kept) {
    body.regions.clear();
    body.faces.clear();
    body.edges.clear();
    body.vertices.clear();
    body.surfaces.clear();
    body.curves.clear();
    body.points.clear();
  }

  template <class T>
  const T* Get(Tag t) const {
    auto it = records.find(t);
    return it == records.end() ? nullptr : std::get_if<T>(&it->second);
  }
  template <class T>
  T* Mut(Tag t) {
    auto it = records.find(t);
    return it == records.end() ? nullptr : std::get_if<T>(&it->second);
  }
  store::Record* Edit(Tag t) {
    auto it = records.find(t);
    return it == records.end() ? nullptr : &it->second;
  }

  Tag Region(Tag, bool solid, Tag tag = 0) {
    store::Region r;
    r.tag = Take(tag);
    r.body = body.tag;
    r.solid = solid;
    r.ident = 1;
    body.regions.push_back(r.tag);
    return Put(std::move(r));
  }
  Tag Shell(Tag region, Tag tag = 0) {
    store::Shell sh;
    sh.tag = Take(tag);
    sh.body = body.tag;
    sh.region = region;
    sh.ident = 1;
    Need<store::Region>(region).shells.push_back(sh.tag);
    return Put(std::move(sh));
  }
  Tag Face(Tag, Tag back_shell, Tag front_shell, Tag surface, bool positive, Tag tag = 0) {
    store::Face f;
    f.tag = Take(tag);
    f.body = body.tag;
    f.back_shell = back_shell;
    f.front_shell = front_shell;
    f.surface = surface;
    f.positive = positive;
    f.ident = 1;
    const Tag t = Put(std::move(f));
    body.faces.push_back(t);
    if (back_shell) Need<store::Shell>(back_shell).back_faces.push_back(t);
    if (front_shell) Need<store::Shell>(front_shell).front_faces.push_back(t);
    return t;
  }
  Tag Loop(Tag face, Tag tag = 0) {
    store::Loop l;
    l.tag = Take(tag);
    l.face = face;
    l.ident = 1;
    Need<store::Face>(face).loops.push_back(l.tag);
    return Put(std::move(l));
  }
  Tag Vertex(Tag, Tag point, Tag tag = 0) {
    store::Vertex v;
    v.tag = Take(tag);
    v.body = body.tag;
    v.point = point;
    v.ident = 1;
    body.vertices.push_back(v.tag);
    return Put(std::move(v));
  }
  Tag Edge(Tag, Tag start, Tag end, Tag curve, Tag tag = 0) {
    store::Edge e;
    e.tag = Take(tag);
    e.body = body.tag;
    e.start = start;
    e.end = end;
    e.curve = curve;
    e.ident = 1;
    body.edges.push_back(e.tag);
    return Put(std::move(e));
  }
  Tag WireEdge(Tag shell, Tag start, Tag end, Tag curve, Tag tag = 0) {
    const Tag t = Edge(body.tag, start, end, curve, tag);
    Need<store::Edge>(t).shell = shell;
    Need<store::Shell>(shell).wire_edges.push_back(t);
    return t;
  }
  // Last in the loop's ring and last in the edge's ring, as the builder puts it.
  Tag Fin(Tag loop, Tag edge, bool positive, Tag tag = 0) {
    store::Fin f;
    f.tag = Take(tag);
    f.loop = loop;
    f.edge = edge;
    f.positive = positive;
    f.forward = f.backward = f.other = f.tag;
    const Tag t = Put(std::move(f));
    store::LinkFinLast(
        t, loop, edge, records.size() + 1, [&](Tag fin) -> store::Fin& { return Need<store::Fin>(fin); },
        [&](Tag l) -> store::Loop& { return Need<store::Loop>(l); },
        [&](Tag e) -> store::Edge& { return Need<store::Edge>(e); });
    return t;
  }
  Tag IsolatedFin(Tag loop, Tag vertex, Tag tag = 0) {
    store::Loop& l = Need<store::Loop>(loop);
    if (l.first_fin) throw store::BuildError("an isolated loop has one fin");
    store::Fin f;
    f.tag = Take(tag);
    f.loop = loop;
    f.vertex = vertex;
    f.forward = f.backward = f.tag;
    f.other = 0;
    const Tag t = Put(std::move(f));
    Need<store::Loop>(loop).first_fin = t;
    return t;
  }
  void SetEdgeFins(Tag edge, const store::TagList& fins) {
    const std::size_t n = fins.size();
    for (std::size_t i = 0; i < n; ++i) Need<store::Fin>(fins[i]).other = fins[(i + 1) % n];
    Need<store::Edge>(edge).first_fin = n ? fins[0] : 0;
  }
  Tag Point(Tag, std::shared_ptr<const geom::Point> g, bool = false, Tag tag = 0) {
    store::PointEnt p;
    p.tag = Take(tag);
    p.owner = body.tag;
    p.geom = std::move(g);
    p.ident = 1;
    body.points.push_back(p.tag);
    return Put(std::move(p));
  }
  Tag Curve(Tag, PK_CLASS_t cls, std::shared_ptr<const geom::Curve> g, store::TagList depends_on = {}, bool = false,
            Tag tag = 0) {
    if (!(cls > PK_CLASS_curve && cls < PK_CLASS_curve + 100)) throw store::BuildError("not a curve class");
    return Geometry<store::CurveEnt>(cls, std::move(g), std::move(depends_on), tag, body.curves);
  }
  Tag Surface(Tag, PK_CLASS_t cls, std::shared_ptr<const geom::Surface> g, store::TagList depends_on = {},
              bool = false, Tag tag = 0) {
    if (!(cls > PK_CLASS_surf && cls < PK_CLASS_surf + 100)) throw store::BuildError("not a surface class");
    return Geometry<store::SurfaceEnt>(cls, std::move(g), std::move(depends_on), tag, body.surfaces);
  }

  std::unordered_map<Tag, store::Record> records;
  store::Body body;

 private:
  // A curve or surface of the body, listed last in the body's list of its kind.
  template <class Ent, class Geom>
  Tag Geometry(PK_CLASS_t cls, std::shared_ptr<const Geom> g, store::TagList depends_on, Tag tag,
               store::TagList& list) {
    Ent e;
    e.tag = Take(tag);
    e.cls = cls;
    e.owner = body.tag;
    e.depends_on = std::move(depends_on);
    e.geom = std::move(g);
    e.ident = 1;
    list.push_back(e.tag);
    return Put(std::move(e));
  }
  Tag Take(Tag tag) {
    if (tag == 0) return s_.NewTag();
    bool in_use = records.count(tag) > 0;
    if (auto o = old_.find(tag); o != old_.end())
      in_use = in_use || kept_.count(tag) || std::holds_alternative<store::Attrib>(*o->second);
    else
      in_use = in_use || s_.ClassOfTag(tag) != PK_CLASS_null;
    if (in_use) throw store::BuildError("tag already in use");
    return tag;
  }
  template <class T>
  Tag Put(T rec) {
    const Tag t = rec.tag;
    records.emplace(t, store::Record(std::in_place_type<T>, std::move(rec)));
    return t;
  }
  template <class T>
  T& Need(Tag t) {
    T* rec = Mut<T>(t);
    if (!rec) throw store::BuildError("a record the rewrite refers to is missing");
    return *rec;
  }

  store::Session& s_;
  const OldRecords& old_;
  const std::unordered_set<Tag>& kept_;
};

// ---- The importer ---------------------------------------------------------------------------------

class Importer {
 public:
  Importer(store::Session& s, const FromShapeOptions& o) : s_(s), o_(o) {}

  Status Run(const TopoDS_Shape& shape, Tag& body, ShapeMap* map);

 private:
  // Reading.
  Status Classify(const TopoDS_Shape& shape);
  int VertexIndex(const TopoDS_Vertex& v);
  int EdgeIndex(const TopoDS_Edge& e);
  void ReadFace(const TopoDS_Face& f, int shell);
  void ReadWireEdges(const TopoDS_Shape& shape, int shell);
  int FinStart(const IrFin& f) const;
  int FinEnd(const IrFin& f) const;

  // Clean-up.
  void MergeFaces();
  void KeepShapePCurves();
  bool MergeFaceGroup(const std::vector<int>& group, const std::set<int>& shared);
  void MergeEdges();
  void CountUses();

  // Tags and records.
  void ClaimTags();
  Status ConvertGeometry();
  void WriteStore(Tag& body);
  void WritePlanned(Tag& body, Tag partition);
  template <class W>
  void BuildRecords(W& b, Tag body);
  template <class W>
  void KeepOldOrders(W& w, store::Body& nb);
  void EraseLostAttributes();
  bool NumberInPlan(PlanWriter& plan);
  void NumberNewRecords(Tag body);
  void ForgetLostMembers(Tag body);
  void FillMap(Tag body, ShapeMap& map);
  template <class W>
  void Restore(W& w, Tag tag);
  template <class W>
  Tag ReinsertGeometry(W& b, Tag body, Tag old_geom);

  store::Session& s_;
  const FromShapeOptions& o_;
  store::BodyType type_ = store::BodyType::Solid;

  TopTools_IndexedMapOfShape vmap_, emap_;
  std::vector<int> edge_of_occ_;  // emap index - 1 -> IR edge (-1 for seams and degenerate edges)
  std::vector<char> edge_kind_;   // 0 regular, 1 seam, 2 degenerate
  std::vector<IrVertex> vertices_;
  std::vector<IrEdge> edges_;
  std::vector<IrFin> fins_;
  std::vector<IrLoop> loops_;
  std::vector<IrFace> faces_;
  std::vector<IrShell> shells_;
  std::vector<IrLump> lumps_;
  std::vector<int> vertex_uses_;
  TopTools_IndexedMapOfShape face_seen_;

  // Tags.
  TopTools_DataMapOfShapeInteger claim_;
  OldRecords old_;
  std::unordered_set<Tag> taken_;

  // Geometry.
  struct SurfaceSlot {
    const Standard_Transient* raw = nullptr;
    TopLoc_Location loc;
    Handle(Geom_Surface) global;
    Tag reuse = 0;
    RecordGeom rec;
    int normal_sign = 1;
    Tag tag = 0;
  };
  struct CurveSlot {
    const Standard_Transient* raw = nullptr;
    TopLoc_Location loc;
    Handle(Geom_Curve) global;
    double t0 = 0, t1 = 0;
    Tag reuse = 0;
    bool tolerant = false;  // the curve the bridge made for a tolerant edge (which has no curve record)
    RecordGeom rec;
    Tag tag = 0;
  };
  std::vector<SurfaceSlot> surfaces_;
  std::vector<int> face_surface_;
  std::vector<CurveSlot> curves_;
  std::vector<int> edge_curve_;
  std::unordered_map<Tag, Tag> reinserted_;
};

int Importer::VertexIndex(const TopoDS_Vertex& v) {
  const int n = vmap_.Extent();
  const int i = vmap_.Add(v);
  if (i > n) {
    IrVertex iv;
    iv.p = BRep_Tool::Pnt(v);
    iv.tol = BRep_Tool::Tolerance(v);
    iv.sources.push_back(v);
    vertices_.push_back(std::move(iv));
  }
  return i - 1;
}

int Importer::EdgeIndex(const TopoDS_Edge& e) {
  const int n = emap_.Extent();
  const int i = emap_.Add(e);
  if (i > n) {
    edge_of_occ_.push_back(-1);
    edge_kind_.push_back(BRep_Tool::Degenerated(e) ? 2 : 0);
  }
  return i - 1;
}

int Importer::FinStart(const IrFin& f) const {
  if (f.edge < 0) return f.vertex;
  const IrEdge& e = edges_[f.edge];
  return f.positive ? e.v0 : e.v1;
}

int Importer::FinEnd(const IrFin& f) const {
  if (f.edge < 0) return f.vertex;
  const IrEdge& e = edges_[f.edge];
  return f.positive ? e.v1 : e.v0;
}

Status Importer::Classify(const TopoDS_Shape& shape) {
  std::vector<TopoDS_Shape> solids, shells, faces, edges;
  for (TopExp_Explorer ex(shape, TopAbs_SOLID); ex.More(); ex.Next()) solids.push_back(ex.Current());
  for (TopExp_Explorer ex(shape, TopAbs_SHELL, TopAbs_SOLID); ex.More(); ex.Next()) shells.push_back(ex.Current());
  for (TopExp_Explorer ex(shape, TopAbs_FACE, TopAbs_SHELL); ex.More(); ex.Next()) faces.push_back(ex.Current());
  for (TopExp_Explorer ex(shape, TopAbs_EDGE, TopAbs_FACE); ex.More(); ex.Next()) edges.push_back(ex.Current());
  const bool sheet = !shells.empty() || !faces.empty();
  if (!solids.empty() && (sheet || !edges.empty()))
    return Status::Error(PK_ERROR_bad_value, "the shape mixes solids with sheets or wires");
  if (sheet && !edges.empty()) return Status::Error(PK_ERROR_bad_value, "the shape mixes sheets and wires");
  if (solids.empty() && !sheet && edges.empty()) return Status::Error(PK_ERROR_bad_value, "the shape is empty");
  type_ = !solids.empty() ? store::BodyType::Solid : sheet ? store::BodyType::Sheet : store::BodyType::Wire;

  // The shape's edges, indexed in the order of the faces that use them (then those of no face), and
  // for each the first face using it and whether another one (orientation aside) does too: an
  // edge of one face that is closed on it and used both ways there is a seam.
  // The maps are given room first, for about as many edges as the body the shape was made from has
  // and, once the edges are known, as many vertices and the faces found: growing, they hash their
  // keys again at every step. Their indices are the order of adding either way.
  std::vector<TopoDS_Face> first_face;
  std::vector<char> shared;
  if (o_.old_map && !o_.old_map->edges.empty()) {
    const size_t expected = o_.old_map->edges.size() + o_.old_map->edges.size() / 4;
    emap_.ReSize(static_cast<int>(expected));
    first_face.reserve(expected);
    shared.reserve(expected);
  }
  int faces_found = 0;
  for (TopExp_Explorer fx(shape, TopAbs_FACE); fx.More(); fx.Next()) {
    const TopoDS_Face& f = TopoDS::Face(fx.Current());
    ++faces_found;
    ForEachEdge(f, [&](const TopoDS_Edge& e) {
      const size_t k = static_cast<size_t>(EdgeIndex(e));
      if (k == first_face.size()) {
        first_face.push_back(f);
        shared.push_back(0);
      } else if (!first_face[k].IsSame(f)) {
        shared[k] = 1;
      }
    });
  }
  for (TopExp_Explorer ex(shape, TopAbs_EDGE, TopAbs_FACE); ex.More(); ex.Next()) EdgeIndex(TopoDS::Edge(ex.Current()));
  if (emap_.Extent() > 0) {
    vmap_.ReSize(emap_.Extent());
    vertices_.reserve(static_cast<size_t>(emap_.Extent()));
  }
  if (faces_found > 0) face_seen_.ReSize(faces_found);
  // Room for an IR edge per OCCT edge and two fins each, so that the lists are not copied as they grow.
  edges_.reserve(static_cast<size_t>(emap_.Extent()));
  fins_.reserve(2 * static_cast<size_t>(emap_.Extent()));
  for (size_t k = 0; k < first_face.size(); ++k) {
    const TopoDS_Edge& e = TopoDS::Edge(emap_.FindKey(static_cast<int>(k) + 1));
    if (edge_kind_[k] == 0 && !shared[k] && BRep_Tool::IsClosed(e, first_face[k]) && UsedBothWays(e, first_face[k]))
      edge_kind_[k] = 1;
  }

  if (type_ == store::BodyType::Solid) {
    for (const TopoDS_Shape& so : solids) {
      IrLump lump;
      lump.occ = so;
      const int li = static_cast<int>(lumps_.size());
      lumps_.push_back(lump);
      TopoDS_Shell outer;
      try {
        outer = BRepClass3d::OuterShell(TopoDS::Solid(so));
      } catch (const Standard_Failure&) {
      }
      for (TopoDS_Iterator it(so); it.More(); it.Next()) {
        if (it.Value().ShapeType() != TopAbs_SHELL) continue;
        IrShell sh;
        sh.occ = it.Value();
        sh.lump = li;
        sh.outer = outer.IsNull() || outer.IsSame(it.Value());
        const int si = static_cast<int>(shells_.size());
        shells_.push_back(sh);
        lumps_[li].shells.push_back(si);
        for (TopExp_Explorer ex(it.Value(), TopAbs_FACE); ex.More(); ex.Next())
          ReadFace(TopoDS::Face(ex.Current()), si);
      }
    }
  } else if (type_ == store::BodyType::Sheet) {
    for (const TopoDS_Shape& sh0 : shells) {
      IrShell sh;
      sh.occ = sh0;
      const int si = static_cast<int>(shells_.size());
      shells_.push_back(sh);
      for (TopExp_Explorer ex(sh0, TopAbs_FACE); ex.More(); ex.Next()) ReadFace(TopoDS::Face(ex.Current()), si);
    }
    for (const TopoDS_Shape& f : faces) {
      IrShell sh;
      sh.occ = f;
      const int si = static_cast<int>(shells_.size());
      shells_.push_back(sh);
      ReadFace(TopoDS::Face(f), si);
    }
  } else {
    IrShell sh;
    sh.occ = shape;
    shells_.push_back(sh);
    ReadWireEdges(shape, 0);
  }
  return Status{};
}

// The edge uses of a wire in walking order, where the topology alone settles the walk: every use
// forward or reversed, between two distinct vertices, no vertex the start of two uses, and the uses
// one ring from the first (the end of each the start of the next, the last ending where the first
// starts); or a single closed edge. OCCT's wire explorer walks such a wire so too: from the first
// use, on to the one use that starts at the vertex reached, until it is back at the first's start.
// It looks at the face's p-curves only where the walk branches, starts at a loose end or meets a
// closed edge, and sets up the face's parameter tolerances (and bounds, on cones and B-surfaces) at
// every wire for those cases: the caller leaves any other wire to it. `ends` gets the vertices each
// use of the wire starts and ends at (as TopExp::Vertices finds them with the use's orientation), in
// the wire's order, and `ends_of[k]` the place there of the k-th of `uses`. False, the lists
// undefined, when the wire is not of this kind.
struct UseEnds {
  TopoDS_Vertex start, end;
};
bool RingOrder(const TopoDS_Wire& w, std::vector<TopoDS_Edge>& uses, std::vector<UseEnds>& ends,
               std::vector<size_t>& ends_of) {
  uses.clear();
  ends.clear();
  ends_of.clear();
  uses.reserve(static_cast<size_t>(w.NbChildren()));
  ends.reserve(static_cast<size_t>(w.NbChildren()));
  for (TopoDS_Iterator it(w); it.More(); it.Next()) {
    const TopoDS_Shape& x = it.Value();
    if (x.ShapeType() != TopAbs_EDGE) return false;
    if (x.Orientation() != TopAbs_FORWARD && x.Orientation() != TopAbs_REVERSED) return false;
    uses.push_back(TopoDS::Edge(x));
    UseEnds e;
    TopExp::Vertices(uses.back(), e.start, e.end, true);
    if (e.start.IsNull() || e.end.IsNull()) return false;
    ends.push_back(std::move(e));
  }
  const size_t n = uses.size();
  if (n == 0) return false;
  if (n == 1) {
    ends_of.push_back(0);
    return ends[0].start.IsSame(ends[0].end);
  }
  // The uses by their start vertex, to find the next one; a vertex starting two uses is a branch.
  std::vector<size_t> by_start(n);
  for (size_t i = 0; i < n; ++i) {
    if (ends[i].start.IsSame(ends[i].end)) return false;
    by_start[i] = i;
  }
  const auto key = [&](size_t i) { return ends[i].start.TShape().get(); };
  std::sort(by_start.begin(), by_start.end(), [&](size_t a, size_t b) { return std::less<const void*>()(key(a), key(b)); });
  for (size_t i = 0; i + 1 < n; ++i)
    for (size_t j = i + 1; j < n && key(by_start[j]) == key(by_start[i]); ++j)
      if (ends[by_start[i]].start.IsSame(ends[by_start[j]].start)) return false;
  const auto next = [&](const TopoDS_Vertex& v) -> size_t {
    const TopoDS_TShape* t = v.TShape().get();
    auto it = std::lower_bound(by_start.begin(), by_start.end(), t,
                               [&](size_t a, const TopoDS_TShape* b) { return std::less<const void*>()(key(a), b); });
    for (; it != by_start.end() && key(*it) == t; ++it)
      if (ends[*it].start.IsSame(v)) return *it;
    return n;
  };
  std::vector<TopoDS_Edge> ring;
  ring.reserve(n);
  ends_of.reserve(n);
  std::vector<bool> taken(n, false);
  size_t cur = 0;
  for (size_t k = 0; k < n; ++k) {
    if (cur >= n || taken[cur]) return false;
    taken[cur] = true;
    ring.push_back(uses[cur]);
    ends_of.push_back(cur);
    cur = next(ends[cur].end);
  }
  if (cur != 0) return false;
  uses.swap(ring);
  return true;
}

// A face of a shell: its wires become loops of fins (edges made on first use), with seams dropped and
// the runs between them joined at their vertices; apex loops and isolated loops as found.
void Importer::ReadFace(const TopoDS_Face& f, int shell) {
  if (face_seen_.Contains(f)) return;  // a face used twice (non-manifold): first use only
  face_seen_.Add(f);
  IrFace face;
  face.occ = f;
  face.shell = shell;
  face.reversed = f.Orientation() == TopAbs_REVERSED;
  TopLoc_Location loc;
  Handle(Geom_Surface) surf = BRep_Tool::Surface(f, loc);
  face.raw = surf.get();
  face.loc = loc;
  face.surf = surf.IsNull() ? surf : GlobalSurface(surf, loc);
  face.sources.push_back(f);
  const int fi = static_cast<int>(faces_.size());
  faces_.push_back(std::move(face));
  shells_[shell].faces.push_back(fi);

  // The fin of an edge use (k: its index among the shape's edges), making the IR edge on first use;
  // `at`, when known, holds the vertices the use starts and ends at.
  auto make_fin = [&](const TopoDS_Edge& e, int k, const UseEnds* at) {
    if (edge_of_occ_[k] < 0) {
      IrEdge ie;
      const TopoDS_Edge fe = TopoDS::Edge(e.Oriented(TopAbs_FORWARD));
      TopLoc_Location el;
      double a = 0, b = 0;
      Handle(Geom_Curve) c = BRep_Tool::Curve(fe, el, a, b);
      if (c.IsNull()) {
        BRepLib::BuildCurve3d(fe);
        c = BRep_Tool::Curve(fe, el, a, b);
      }
      ie.raw = c.get();
      ie.loc = el;
      if (!c.IsNull() && !el.IsIdentity()) {
        const gp_Trsf t = el.Transformation();
        a = c->TransformedParameter(a, t);
        b = c->TransformedParameter(b, t);
        c = Handle(Geom_Curve)::DownCast(c->Transformed(t));
      }
      ie.curve = c;
      ie.t0 = std::min(a, b);
      ie.t1 = std::max(a, b);
      // The forward edge's first and last vertices: those the use starts and ends at, or for a
      // reversed use those it ends and starts at, turned back.
      TopoDS_Vertex va, vb;
      if (!at)
        TopExp::Vertices(fe, va, vb);
      else if (e.Orientation() == TopAbs_FORWARD)
        va = at->start, vb = at->end;
      else
        va = TopoDS::Vertex(at->end.Reversed()), vb = TopoDS::Vertex(at->start.Reversed());
      ie.v0 = va.IsNull() ? -1 : VertexIndex(va);
      ie.v1 = vb.IsNull() ? -1 : VertexIndex(vb);
      ie.tol = BRep_Tool::Tolerance(fe);
      ie.segments.push_back({fe, true});
      edge_of_occ_[k] = static_cast<int>(edges_.size());
      edges_.push_back(std::move(ie));
    }
    IrFin fin;
    fin.edge = edge_of_occ_[k];
    fin.positive = e.Orientation() == TopAbs_FORWARD;
    fins_.push_back(fin);
    const int id = static_cast<int>(fins_.size()) - 1;
    edges_[fin.edge].fins.push_back(id);
    return id;
  };

  struct Chain {
    std::vector<int> fins;
  };
  std::vector<Chain> chains;
  std::vector<TopoDS_Edge> degenerate;
  std::vector<int> isolated;
  std::vector<UseEnds> ends;
  std::vector<size_t> ends_of;

  for (TopoDS_Iterator it(f); it.More(); it.Next()) {
    const TopoDS_Shape& sub = it.Value();
    if (sub.ShapeType() == TopAbs_VERTEX) {
      isolated.push_back(VertexIndex(TopoDS::Vertex(sub)));
      continue;
    }
    if (sub.ShapeType() != TopAbs_WIRE) continue;
    const TopoDS_Wire& w = TopoDS::Wire(sub);
    // Edge uses in walking order, with their orientation in the oriented face (and their ends, when
    // the topology settled the walk).
    std::vector<TopoDS_Edge> uses;
    const int count = w.NbChildren();
    if (!RingOrder(w, uses, ends, ends_of)) {
      uses.clear();
      ends.clear();
      for (BRepTools_WireExplorer wx(w, f); wx.More(); wx.Next()) uses.push_back(wx.Current());
    }
    if (static_cast<int>(uses.size()) != count) {
      uses.clear();
      ends.clear();
      for (TopExp_Explorer ex(w, TopAbs_EDGE); ex.More(); ex.Next()) uses.push_back(TopoDS::Edge(ex.Current()));
    }
    // Cut the ring of uses at seams and degenerate edges.
    std::vector<int> kind(uses.size()), index(uses.size());
    for (size_t i = 0; i < uses.size(); ++i) {
      const int k = index[i] = EdgeIndex(uses[i]);
      const TopAbs_Orientation o = uses[i].Orientation();
      kind[i] = (o == TopAbs_INTERNAL || o == TopAbs_EXTERNAL) ? 3 : edge_kind_[k];
      if (kind[i] == 2) degenerate.push_back(uses[i]);
    }
    size_t start = 0;
    for (size_t i = 0; i < uses.size(); ++i)
      if (kind[i] != 0) {
        start = (i + 1) % uses.size();
        break;
      }
    Chain cur;
    for (size_t n = 0; n < uses.size(); ++n) {
      const size_t i = (start + n) % uses.size();
      if (kind[i] == 0) {
        cur.fins.push_back(make_fin(uses[i], index[i], ends.empty() ? nullptr : &ends[ends_of[i]]));
      } else if (!cur.fins.empty()) {
        chains.push_back(std::move(cur));
        cur.fins.clear();
      }
    }
    if (!cur.fins.empty()) chains.push_back(std::move(cur));
  }

  // Join the segments into closed loops at their vertices (the vertices the loops pass through are
  // wanted only to tell the degenerate edges apart).
  std::vector<bool> used(chains.size(), false);
  std::set<int> loop_vertices;
  for (size_t i = 0; i < chains.size(); ++i) {
    if (used[i]) continue;
    used[i] = true;
    std::vector<int> ring = std::move(chains[i].fins);
    const int first = FinStart(fins_[ring.front()]);
    for (size_t guard = 0; guard < chains.size(); ++guard) {
      const int end = FinEnd(fins_[ring.back()]);
      if (end == first) break;
      size_t next = chains.size();
      for (size_t j = 0; j < chains.size(); ++j)
        if (!used[j] && FinStart(fins_[chains[j].fins.front()]) == end) {
          next = j;
          break;
        }
      if (next == chains.size()) break;
      used[next] = true;
      ring.insert(ring.end(), chains[next].fins.begin(), chains[next].fins.end());
    }
    const int li = static_cast<int>(loops_.size());
    for (int fin : ring) {
      fins_[fin].loop = li;
      if (!degenerate.empty()) loop_vertices.insert(FinStart(fins_[fin]));
    }
    IrLoop loop;
    loop.face = fi;
    loop.fins = std::move(ring);
    loops_.push_back(std::move(loop));
    faces_[fi].loops.push_back(li);
  }

  // Degenerate edges that touch no loop: a cone apex becomes an apex loop, a smooth pole nothing.
  std::set<int> apexes;
  for (const TopoDS_Edge& d : degenerate) {
    TopoDS_Vertex v = TopExp::FirstVertex(d);
    if (v.IsNull()) continue;
    const int vi = VertexIndex(v);
    if (loop_vertices.count(vi) || apexes.count(vi)) continue;
    if (SmoothAtDegenerate(d, f, surf)) continue;
    apexes.insert(vi);
    IrEdge ie;
    ie.apex = true;
    ie.v0 = ie.v1 = vi;
    ie.tol = BRep_Tool::Tolerance(d);
    ie.segments.push_back({TopoDS::Edge(d.Oriented(TopAbs_FORWARD)), true});
    const int ei = static_cast<int>(edges_.size());
    edges_.push_back(ie);
    IrFin fin;
    fin.edge = ei;
    fin.positive = true;
    const int id = static_cast<int>(fins_.size());
    fins_.push_back(fin);
    edges_[ei].fins.push_back(id);
    IrLoop loop;
    loop.face = fi;
    loop.fins = {id};
    fins_[id].loop = static_cast<int>(loops_.size());
    faces_[fi].loops.push_back(static_cast<int>(loops_.size()));
    loops_.push_back(loop);
  }

  for (int vi : isolated) {
    IrFin fin;
    fin.vertex = vi;
    fin.loop = static_cast<int>(loops_.size());
    fins_.push_back(fin);
    IrLoop loop;
    loop.face = fi;
    loop.fins = {static_cast<int>(fins_.size()) - 1};
    faces_[fi].loops.push_back(static_cast<int>(loops_.size()));
    loops_.push_back(loop);
  }
}

void Importer::ReadWireEdges(const TopoDS_Shape& shape, int shell) {
  for (TopExp_Explorer ex(shape, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
    const int k = EdgeIndex(e);
    if (edge_of_occ_[k] >= 0 || edge_kind_[k] == 2) continue;
    IrEdge ie;
    const TopoDS_Edge fe = TopoDS::Edge(e.Oriented(TopAbs_FORWARD));
    TopLoc_Location el;
    double a = 0, b = 0;
    Handle(Geom_Curve) c = BRep_Tool::Curve(fe, el, a, b);
    if (c.IsNull()) continue;
    ie.raw = c.get();
    ie.loc = el;
    if (!el.IsIdentity()) {
      const gp_Trsf t = el.Transformation();
      a = c->TransformedParameter(a, t);
      b = c->TransformedParameter(b, t);
      c = Handle(Geom_Curve)::DownCast(c->Transformed(t));
    }
    ie.curve = c;
    ie.t0 = std::min(a, b);
    ie.t1 = std::max(a, b);
    TopoDS_Vertex va, vb;
    TopExp::Vertices(fe, va, vb);
    ie.v0 = va.IsNull() ? -1 : VertexIndex(va);
    ie.v1 = vb.IsNull() ? -1 : VertexIndex(vb);
    ie.tol = BRep_Tool::Tolerance(fe);
    ie.segments.push_back({fe, true});
    edge_of_occ_[k] = static_cast<int>(edges_.size());
    shells_[shell].wire_edges.push_back(static_cast<int>(edges_.size()));
    edges_.push_back(std::move(ie));
  }
}

// ---- Merging faces on one OCCT surface ----------------------------------------------------------------

void Importer::MergeFaces() {
  // Faces grouped by surface (handle and location) and orientation, within one shell.
  std::map<std::tuple<const Standard_Transient*, int, bool, int>, std::vector<int>> groups;
  for (int fi = 0; fi < static_cast<int>(faces_.size()); ++fi) {
    const IrFace& f = faces_[fi];
    if (!f.raw) continue;
    groups[{f.raw, f.loc.HashCode(IntegerLast()), f.reversed, f.shell}].push_back(fi);
  }
  for (auto& [key, members] : groups) {
    if (members.size() < 2) continue;
    // Connected components through edges that the group's faces share (two fins, two faces).
    std::map<int, int> parent;
    for (int f : members) parent[f] = f;
    std::function<int(int)> find = [&](int x) { return parent[x] == x ? x : parent[x] = find(parent[x]); };
    std::set<int> shared;
    for (int f : members)
      for (int l : faces_[f].loops)
        for (int fin : loops_[l].fins) {
          const int ei = fins_[fin].edge;
          if (ei < 0 || edges_[ei].fins.size() != 2) continue;
          const IrFin& a = fins_[edges_[ei].fins[0]];
          const IrFin& b = fins_[edges_[ei].fins[1]];
          const int fa = loops_[a.loop].face, fb = loops_[b.loop].face;
          if (fa == fb || !parent.count(fa) || !parent.count(fb) || a.positive == b.positive) continue;
          if (!faces_[fa].alive || !faces_[fb].alive) continue;
          shared.insert(ei);
          parent[find(fa)] = find(fb);
        }
    std::map<int, std::vector<int>> comps;
    for (int f : members) comps[find(f)].push_back(f);
    for (auto& [root, comp] : comps) {
      if (comp.size() < 2) continue;
      // Faces that each keep a tag stay apart: both survived the operation.
      int tagged = 0;
      for (int f : comp) tagged += faces_[f].tag ? 1 : 0;
      if (tagged > 1) continue;
      std::set<int> inner;
      for (int ei : shared) {
        const int fa = loops_[fins_[edges_[ei].fins[0]].loop].face;
        if (find(fa) == root) inner.insert(ei);
      }
      MergeFaceGroup(comp, inner);
    }
  }
}

// Merges faces into the first of them, dropping the edges they share; gives up (changing nothing)
// when a merged loop would not be a simple ring.
bool Importer::MergeFaceGroup(const std::vector<int>& group, const std::set<int>& shared) {
  std::vector<int> all_loops;
  for (int f : group) all_loops.insert(all_loops.end(), faces_[f].loops.begin(), faces_[f].loops.end());
  // Successor of every fin in its old loop.
  std::unordered_map<int, int> next;
  std::vector<int> kept;
  for (int l : all_loops) {
    const auto& ring = loops_[l].fins;
    for (size_t i = 0; i < ring.size(); ++i) next[ring[i]] = ring[(i + 1) % ring.size()];
  }
  auto removed = [&](int fin) { return fins_[fin].edge >= 0 && shared.count(fins_[fin].edge) > 0; };
  auto partner = [&](int fin) {
    const auto& fs = edges_[fins_[fin].edge].fins;
    return fs[0] == fin ? fs[1] : fs[0];
  };
  // New successor: past removed fins, through their partners.
  std::unordered_map<int, int> next2;
  for (int l : all_loops)
    for (int fin : loops_[l].fins) {
      if (removed(fin)) continue;
      int n = next[fin];
      for (size_t guard = 0; removed(n) && guard <= next.size(); ++guard) n = next[partner(n)];
      if (removed(n)) return false;
      next2[fin] = n;
      kept.push_back(fin);
    }
  std::vector<std::vector<int>> rings;
  std::unordered_set<int> seen;
  for (int fin : kept) {
    if (seen.count(fin)) continue;
    std::vector<int> ring;
    std::set<int> verts;
    int cur = fin;
    for (size_t guard = 0; guard <= kept.size(); ++guard) {
      if (seen.count(cur)) break;
      seen.insert(cur);
      ring.push_back(cur);
      const int v = FinStart(fins_[cur]);
      if (v >= 0 && !verts.insert(v).second) return false;  // the loop would pinch at a vertex
      cur = next2[cur];
    }
    if (cur != fin) return false;
    rings.push_back(ring);
  }
  // Apply: one face (one that keeps a tag, if any) takes every ring; the others and the shared edges go.
  int target = group.front();
  for (int f : group)
    if (faces_[f].tag) {
      target = f;
      break;
    }
  for (int l : all_loops) loops_[l].alive = false;
  faces_[target].loops.clear();
  for (auto& ring : rings) {
    IrLoop loop;
    loop.face = target;
    loop.fins = ring;
    const int li = static_cast<int>(loops_.size());
    for (int fin : ring) fins_[fin].loop = li;
    loops_.push_back(loop);
    faces_[target].loops.push_back(li);
  }
  for (int other : group) {
    if (other == target) continue;
    IrFace& f = faces_[other];
    f.alive = false;
    f.loops.clear();
    faces_[target].sources.insert(faces_[target].sources.end(), f.sources.begin(), f.sources.end());
  }
  for (int ei : shared) {
    edges_[ei].alive = false;
    edges_[ei].fins.clear();
  }
  return true;
}

// ---- Merging edges at vertices that bound nothing else ---------------------------------------------

void Importer::CountUses() {
  vertex_uses_.assign(vertices_.size(), 0);
  for (const IrEdge& e : edges_) {
    if (!e.alive) continue;
    if (e.v0 >= 0) ++vertex_uses_[e.v0];
    if (e.v1 >= 0) ++vertex_uses_[e.v1];
  }
  for (const IrFin& f : fins_)
    if (f.edge < 0 && f.vertex >= 0 && f.loop >= 0 && loops_[f.loop].alive) vertex_uses_[f.vertex] += 3;
}

void Importer::MergeEdges() {
  // Vertices -> incident live edges.
  std::vector<std::vector<int>> at(vertices_.size());
  auto rebuild = [&] {
    for (auto& a : at) a.clear();
    for (int ei = 0; ei < static_cast<int>(edges_.size()); ++ei) {
      const IrEdge& e = edges_[ei];
      if (!e.alive) continue;
      if (e.v0 >= 0) at[e.v0].push_back(ei);
      if (e.v1 >= 0) at[e.v1].push_back(ei);
    }
  };
  rebuild();
  std::vector<bool> pinned(vertices_.size(), false);
  for (const IrFin& f : fins_)
    if (f.edge < 0 && f.vertex >= 0) pinned[f.vertex] = true;
  for (int vi = 0; vi < static_cast<int>(vertices_.size()); ++vi)
    if (vertices_[vi].tag) pinned[vi] = true;

  // Closed curve records of the old body (intersection curves, closed B-curves) carry ring edges too.
  auto ring_capable = [&](const IrEdge& e) {
    if (RingCurve(e.curve)) return true;
    if (!o_.old_map || !e.loc.IsIdentity()) return false;
    auto g = o_.old_map->geometry.find(e.raw);
    if (g == o_.old_map->geometry.end() || !old_.count(g->second.tag)) return false;
    const store::CurveEnt* ce = std::get_if<store::CurveEnt>(old_.at(g->second.tag).get());
    if (!ce || !ce->geom) return false;
    const geom::ParamInfo pi = ce->geom->Param();
    return pi.periodic || pi.closed;
  };
  // Loops holding each fin's edge, for checking that two edges bound the same loops.
  auto loops_of = [&](int ei) {
    std::multiset<int> ls;
    for (int fin : edges_[ei].fins) ls.insert(fins_[fin].loop);
    return ls;
  };

  for (int vi = 0; vi < static_cast<int>(vertices_.size()); ++vi) {
    if (pinned[vi]) continue;
    std::vector<int> inc = at[vi];
    if (inc.size() != 2) continue;
    const double tol = std::max(vertices_[vi].tol, Precision::Confusion()) * 10;
    if (inc[0] == inc[1]) {
      // A closed edge whose vertex bounds nothing else: a ring edge on a full circle or ellipse.
      IrEdge& e = edges_[inc[0]];
      if (e.apex || !ring_capable(e)) continue;
      e.v0 = e.v1 = -1;
      e.t1 = e.t0 + (e.curve->IsPeriodic() ? e.curve->Period() : e.t1 - e.t0);
      at[vi].clear();
      continue;
    }
    int si = inc[0], ai = inc[1];
    if (edges_[ai].tag && !edges_[si].tag) std::swap(si, ai);
    IrEdge& s = edges_[si];
    IrEdge& a = edges_[ai];
    if (s.apex || a.apex || (s.tag && a.tag)) continue;
    if (s.v0 == s.v1 || a.v0 == a.v1) continue;
    if (!SameCurve(s, a, tol)) continue;
    if (loops_of(si) != loops_of(ai) || s.fins.size() != a.fins.size()) continue;
    const bool s_ends_here = s.v1 == vi;
    const bool a_starts_here = a.v0 == vi;
    const bool same_dir = s_ends_here == a_starts_here;
    const int far = a_starts_here ? a.v1 : a.v0;
    // New range on s's curve.
    const gp_Pnt farp = vertices_[far].p;
    const double period = s.curve->IsPeriodic() ? s.curve->Period() : 0.0;
    if (s_ends_here) {
      double t = same_dir && a.raw == s.raw ? s.t1 + (a.t1 - a.t0) : ParamOn(s.curve, farp, s.t1);
      if (period > 0)
        while (t <= s.t1 + 1e-12) t += period;
      s.t1 = t;
      s.v1 = far;
    } else {
      double t = same_dir && a.raw == s.raw ? s.t0 - (a.t1 - a.t0) : ParamOn(s.curve, farp, s.t0);
      if (period > 0)
        while (t >= s.t0 - 1e-12) t -= period;
      s.t0 = t;
      s.v0 = far;
    }
    // a's segments join s's; a's fins leave their loops.
    for (auto& p : a.segments) {
      const bool along = same_dir ? p.second : !p.second;
      if (s_ends_here)
        s.segments.push_back({p.first, along});
      else
        s.segments.insert(s.segments.begin(), {p.first, along});
    }
    for (int fin : a.fins) {
      IrLoop& l = loops_[fins_[fin].loop];
      l.fins.erase(std::remove(l.fins.begin(), l.fins.end(), fin), l.fins.end());
      fins_[fin].loop = -1;
    }
    a.fins.clear();
    a.alive = false;
    s.tol = std::max(s.tol, a.tol);
    at[vi].clear();
    std::replace(at[far].begin(), at[far].end(), ai, si);
    // The far vertex may now be the closing vertex of a ring: look at it again later in the loop.
    if (far < vi && !pinned[far] && at[far].size() == 2 && at[far][0] == at[far][1]) {
      IrEdge& e = edges_[at[far][0]];
      if (!e.apex && ring_capable(e)) {
        e.v0 = e.v1 = -1;
        e.t1 = e.t0 + (e.curve->IsPeriodic() ? e.curve->Period() : e.t1 - e.t0);
        at[far].clear();
      }
    }
  }
}

// ---- Tags -------------------------------------------------------------------------------------------

void Importer::ClaimTags() {
  if (!o_.old_map) return;
  const ShapeMap& om = *o_.old_map;
  const BRepTools_History* h = o_.history;
  auto supported = [](const TopoDS_Shape& sh) {
    const TopAbs_ShapeEnum t = sh.ShapeType();
    return t == TopAbs_VERTEX || t == TopAbs_EDGE || t == TopAbs_FACE;
  };
  // Unchanged sub-shapes first, then the modified ones (the first segment of a split keeps the tag).
  // Where several old shapes went into one (faces or edges merged), the oldest, the one of the lowest
  // tag, claims it: the old shapes are walked by tag, never in the hashed map's order.
  // Old shapes that became one new shape claim before those split into several: a split shape
  // whose piece merged with a neighbour keeps its tag on another piece, and the neighbour keeps its
  // own on the merged shape, where otherwise the neighbour would lose its tag and the split shape's
  // other piece take a new one.
  // The history is asked once per old shape: the images of each one it keeps (none when it is
  // unchanged), in the order of the old shapes.
  struct Survivor {
    const TopoDS_Shape* shape;
    Tag tag;
    const TopTools_ListOfShape* images;
  };
  const std::vector<std::pair<TopoDS_Shape, Tag>> old_shapes = om.TagsInOrder();
  std::vector<Survivor> survivors;
  survivors.reserve(old_shapes.size());
  for (const auto& [o, tag] : old_shapes) {
    if (!supported(o)) continue;
    if (!h) {
      survivors.push_back({&o, tag, nullptr});
      continue;
    }
    if (h->IsRemoved(o)) continue;
    const TopTools_ListOfShape& images = h->Modified(o);
    survivors.push_back({&o, tag, images.IsEmpty() ? nullptr : &images});
  }
  for (const Survivor& s : survivors)
    if (!s.images && !claim_.IsBound(*s.shape)) claim_.Bind(*s.shape, s.tag);
  for (const bool split : {false, true})
    for (const Survivor& s : survivors) {
      if (!s.images || (s.images->Extent() > 1) != split) continue;
      for (TopTools_ListOfShape::Iterator m(*s.images); m.More(); m.Next())
        if (!claim_.IsBound(m.Value())) claim_.Bind(m.Value(), s.tag);
    }

  // The first of `sources` (each read through `shape_of`) that claims an unclaimed tag of the class.
  auto pick = [&](const auto& sources, auto shape_of, auto is_class) -> Tag {
    for (const auto& source : sources) {
      const int* t = claim_.Seek(shape_of(source));
      if (!t || taken_.count(*t)) continue;
      auto old = old_.find(*t);
      if (old == old_.end() || !is_class(*old->second)) continue;
      taken_.insert(*t);
      return *t;
    }
    return 0;
  };
  auto is_face = [](const store::Record& r) { return std::holds_alternative<store::Face>(r); };
  auto is_edge = [](const store::Record& r) { return std::holds_alternative<store::Edge>(r); };
  auto is_vertex = [](const store::Record& r) { return std::holds_alternative<store::Vertex>(r); };
  auto shape = [](const TopoDS_Shape& sh) -> const TopoDS_Shape& { return sh; };
  auto segment = [](const std::pair<TopoDS_Edge, bool>& p) -> const TopoDS_Shape& { return p.first; };
  for (IrFace& f : faces_)
    if (f.alive) f.tag = pick(f.sources, shape, is_face);
  for (IrVertex& v : vertices_) v.tag = pick(v.sources, shape, is_vertex);
  for (IrEdge& e : edges_) e.tag = pick(e.segments, segment, is_edge);
}

// Loops and fins keep their tags when their face keeps its tag and the old loop had fins on the same
// edges (fins: the same edge with the same sense).
void ClaimLoopsAndFins(std::vector<IrFace>& faces, std::vector<IrLoop>& loops, std::vector<IrFin>& fins,
                       const std::vector<IrEdge>& edges, const std::vector<IrVertex>& vertices,
                       const OldRecords& old, std::unordered_set<Tag>& taken) {
  for (IrFace& f : faces) {
    if (!f.alive || !f.tag) continue;
    const store::Face* of = std::get_if<store::Face>(old.at(f.tag).get());
    if (!of) continue;
    for (int li : f.loops) {
      IrLoop& l = loops[li];
      if (!l.alive) continue;
      for (Tag ol : of->loops) {
        if (taken.count(ol) || !old.count(ol)) continue;
        const store::Loop* oloop = std::get_if<store::Loop>(old.at(ol).get());
        if (!oloop) continue;
        // The old loop's fins by (edge, sense) and by isolated vertex, sorted by use; of fins with
        // the same use the last in the ring stands for it.
        using Use = std::pair<Tag, bool>;
        std::vector<std::pair<Use, Tag>> by_use;
        Tag first = oloop->first_fin, cur = first;
        for (size_t guard = 0; cur && guard < old.size(); ++guard) {
          const auto o = old.find(cur);
          const store::Fin* ofin = o == old.end() ? nullptr : std::get_if<store::Fin>(o->second.get());
          if (!ofin) break;
          by_use.push_back({{ofin->edge ? ofin->edge : -ofin->vertex, ofin->positive || !ofin->edge}, cur});
          cur = ofin->forward;
          if (cur == first) break;
        }
        std::stable_sort(by_use.begin(), by_use.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        size_t kept_uses = 0;
        for (size_t i = 0; i < by_use.size(); ++i) {
          if (kept_uses > 0 && by_use[kept_uses - 1].first == by_use[i].first)
            by_use[kept_uses - 1].second = by_use[i].second;
          else
            by_use[kept_uses++] = by_use[i];
        }
        by_use.resize(kept_uses);
        auto fin_of = [&](const Use& u) -> Tag {
          const auto it = std::lower_bound(by_use.begin(), by_use.end(), u,
                                           [](const auto& a, const Use& b) { return a.first < b; });
          return it != by_use.end() && it->first == u ? it->second : 0;
        };
        bool match = false;
        for (int fi : l.fins) {
          const IrFin& fin = fins[fi];
          const Tag key = fin.edge >= 0 ? edges[fin.edge].tag : -vertices[fin.vertex].tag;
          if (key && fin_of({key, fin.positive || fin.edge < 0})) match = true;
        }
        if (!match) continue;
        l.tag = ol;
        taken.insert(ol);
        for (int fi : l.fins) {
          IrFin& fin = fins[fi];
          const Tag key = fin.edge >= 0 ? edges[fin.edge].tag : -vertices[fin.vertex].tag;
          const Tag u = key ? fin_of({key, fin.positive || fin.edge < 0}) : 0;
          if (u && !taken.count(u)) {
            fin.tag = u;
            taken.insert(u);
          }
        }
        // Start the ring where the old loop started.
        for (size_t k = 0; k < l.fins.size(); ++k)
          if (fins[l.fins[k]].tag == first && first) {
            std::rotate(l.fins.begin(), l.fins.begin() + static_cast<long>(k), l.fins.end());
            break;
          }
        break;
      }
    }
  }
}

// ---- Geometry ---------------------------------------------------------------------------------------

Status Importer::ConvertGeometry() {
  const ShapeMap* om = o_.old_map;
  // The slots made so far for each OCCT handle, in the order made: the first one with the same
  // location is the one an entity shares.
  std::unordered_map<const Standard_Transient*, std::vector<int>> slots_of;
  face_surface_.assign(faces_.size(), -1);
  for (size_t fi = 0; fi < faces_.size(); ++fi) {
    const IrFace& f = faces_[fi];
    if (!f.alive) continue;
    if (f.surf.IsNull()) return Status::Error(PK_ERROR_missing_geom, "a face has no surface");
    int slot = -1;
    std::vector<int>& same_raw = slots_of[f.raw];
    for (int k : same_raw)
      if (surfaces_[k].loc.IsEqual(f.loc)) {
        slot = k;
        break;
      }
    if (slot < 0) {
      SurfaceSlot ss;
      ss.raw = f.raw;
      ss.loc = f.loc;
      ss.global = f.surf;
      if (om && f.loc.IsIdentity()) {
        auto g = om->geometry.find(f.raw);
        if (g != om->geometry.end() && old_.count(g->second.tag) &&
            std::holds_alternative<store::SurfaceEnt>(*old_.at(g->second.tag))) {
          ss.reuse = g->second.tag;
          ss.normal_sign = g->second.normal_sign;
        }
      }
      if (!ss.reuse) {
        std::string why;
        if (!SurfaceFromOcct(f.surf, ss.rec, &why)) return Status::Error(PK_ERROR_bad_geometry, why);
        ss.normal_sign = ss.rec.map.NormalSign();
        // The surface in global coordinates is the record's OCCT surface: the shape's own when the
        // face has no location, else its placed copy, which the next conversion of the body uses as
        // it is (and under which the p-curves of the face's edges are kept).
        if (ss.rec.surface && IsIdentity(ss.rec.map)) geom::AdoptOcctSurface(*ss.rec.surface, f.surf);
      }
      slot = static_cast<int>(surfaces_.size());
      surfaces_.push_back(std::move(ss));
      same_raw.push_back(slot);
    }
    face_surface_[fi] = slot;
  }
  slots_of.clear();
  edge_curve_.assign(edges_.size(), -1);
  for (size_t ei = 0; ei < edges_.size(); ++ei) {
    const IrEdge& e = edges_[ei];
    if (!e.alive || e.apex) continue;
    if (e.curve.IsNull()) return Status::Error(PK_ERROR_missing_geom, "an edge has no curve");
    int slot = -1;
    std::vector<int>& same_raw = slots_of[e.raw];
    for (int k : same_raw)
      if (curves_[k].loc.IsEqual(e.loc)) {
        slot = k;
        break;
      }
    if (slot >= 0 && curves_[slot].reuse == 0 && curves_[slot].rec.cls == PK_CLASS_bcurve &&
        (Handle(Geom_Circle)::DownCast(e.curve).IsNull() && Handle(Geom_Line)::DownCast(e.curve).IsNull())) {
      // Curves converted over one edge's range are not shared with edges using other ranges.
      if (curves_[slot].t0 > e.t0 || curves_[slot].t1 < e.t1) slot = -1;
    }
    if (slot < 0) {
      CurveSlot cs;
      cs.raw = e.raw;
      cs.loc = e.loc;
      cs.global = e.curve;
      cs.t0 = e.t0;
      cs.t1 = e.t1;
      if (om && e.loc.IsIdentity()) {
        auto g = om->geometry.find(e.raw);
        if (g != om->geometry.end() && old_.count(g->second.tag) &&
            std::holds_alternative<store::CurveEnt>(*old_.at(g->second.tag)))
          cs.reuse = g->second.tag;
        else if (g != om->geometry.end() && g->second.tag == 0)
          cs.tolerant = true;
      }
      if (!cs.reuse) {
        std::string why;
        if (!CurveFromOcct(e.curve, e.t0, e.t1, cs.rec, &why)) return Status::Error(PK_ERROR_bad_geometry, why);
        if (cs.rec.curve && IsIdentity(cs.rec.curve_map)) geom::AdoptOcctCurve(*cs.rec.curve, e.curve);
      }
      slot = static_cast<int>(curves_.size());
      curves_.push_back(std::move(cs));
      same_raw.push_back(slot);
    }
    edge_curve_[ei] = slot;
    // A curve record kept from the old body says which way its edges run: against its parameter when
    // its sense is '-'. The OCCT edge runs along the parameter, so the store edge is reversed.
    if (const Tag r = curves_[slot].reuse) {
      const store::CurveEnt* ce = std::get_if<store::CurveEnt>(old_.at(r).get());
      if (ce && ce->geom && !ce->geom->IsPositive()) {
        IrEdge& ed = edges_[ei];
        std::swap(ed.v0, ed.v1);
        std::swap(ed.t0, ed.t1);
        for (auto& p : ed.segments) p.second = !p.second;
        std::reverse(ed.segments.begin(), ed.segments.end());
        for (int f : ed.fins) fins_[f].positive = !fins_[f].positive;
      }
    }
  }
  return Status{};
}

// ---- Writing the store -----------------------------------------------------------------------------

template <class W>
void Importer::Restore(W& w, Tag tag) {
  auto it = old_.find(tag);
  if (it == old_.end()) return;
  store::Record* r = w.Edit(tag);
  if (!r) return;
  const store::Header& oh = store::HeaderOf(*it->second);
  store::Header& nh = store::HeaderOf(*r);
  nh.ident = oh.ident;
  nh.attribs = oh.attribs;
}

template <class W>
Tag Importer::ReinsertGeometry(W& b, Tag body, Tag old_geom) {
  if (auto it = reinserted_.find(old_geom); it != reinserted_.end()) return it->second;
  const store::Record& r = *old_.at(old_geom);
  Tag t = 0;
  if (const store::SurfaceEnt* su = std::get_if<store::SurfaceEnt>(&r)) {
    store::TagList deps;
    for (Tag d : su->depends_on) deps.push_back(old_.count(d) ? ReinsertGeometry(b, body, d) : 0);
    t = b.Surface(body, su->cls, su->geom, deps, false, old_geom);
  } else if (const store::CurveEnt* c = std::get_if<store::CurveEnt>(&r)) {
    store::TagList deps;
    for (Tag d : c->depends_on) deps.push_back(old_.count(d) ? ReinsertGeometry(b, body, d) : 0);
    t = b.Curve(body, c->cls, c->geom, deps, false, old_geom);
  }
  Restore(b, t);
  reinserted_[old_geom] = t;
  return t;
}

// The tolerance a vertex or edge gets: OCCT's, or none when OCCT's is within the accurate bound; a
// surviving entity keeps its old value unless OCCT needed a much larger one.
double KeptTolerance(double occt, double old) {
  if (old >= 0 && occt <= 10 * std::max(old, kAccurateTolerance)) return old;
  return occt > kAccurateTolerance ? occt : 0.0;
}

// Creates the entities of a converted record tree (dependencies first); returns the top one's tag.
template <class W>
Tag MakeGeometry(W& b, Tag body, const RecordGeom& g) {
  store::TagList deps;
  for (const RecordGeom& d : g.depends_on) deps.push_back(MakeGeometry(b, body, d));
  if (g.surface) return b.Surface(body, g.cls, g.surface, deps);
  return b.Curve(body, g.cls, g.curve, deps);
}

// The records of the body from the intermediate topology, through `b` (SessionWriter or PlanWriter).
template <class W>
void Importer::BuildRecords(W& b, Tag body) {
  // Old positions, for keeping surviving entities in their old order.
  std::unordered_map<Tag, size_t> old_pos;
  if (o_.replace) {
    const store::Body& ob = std::get<store::Body>(*old_.at(o_.replace));
    old_pos.reserve(ob.faces.size() + ob.edges.size() + ob.vertices.size());
    for (const store::TagList* l : {&ob.faces, &ob.edges, &ob.vertices})
      for (size_t i = 0; i < l->size(); ++i) old_pos[(*l)[i]] = i;
  }
  // The live indices, stably sorted by their entities' old positions (new ones last).
  auto order = [&](size_t n, auto tag_of, auto alive) {
    std::vector<std::pair<size_t, size_t>> keyed;  // old position (SIZE_MAX for none), index
    bool in_order = true;
    for (size_t i = 0; i < n; ++i) {
      if (!alive(i)) continue;
      const Tag t = tag_of(i);
      const auto it = t ? old_pos.find(t) : old_pos.end();
      const size_t p = it == old_pos.end() ? SIZE_MAX : it->second;
      if (!keyed.empty() && p < keyed.back().first) in_order = false;
      keyed.emplace_back(p, i);
    }
    if (!in_order)
      std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<size_t> idx;
    idx.reserve(keyed.size());
    for (const auto& k : keyed) idx.push_back(k.second);
    return idx;
  };

  // Regions and shells (old ones keep their tags position by position).
  std::vector<Tag> old_regions;
  if (o_.replace) old_regions = std::get<store::Body>(*old_.at(o_.replace)).regions;
  struct RegionSlot {
    Tag tag = 0;
    size_t index = 0;
    size_t shells = 0;
  };
  size_t regions_made = 0;
  auto region = [&](bool solid) {
    RegionSlot r;
    r.index = regions_made++;
    Tag reuse = 0;
    if (r.index < old_regions.size()) {
      const store::Region* o = std::get_if<store::Region>(old_.at(old_regions[r.index]).get());
      if (o && o->solid == solid) reuse = old_regions[r.index];
    }
    r.tag = b.Region(body, solid, reuse);
    if (reuse) Restore(b, reuse);
    return r;
  };
  auto shell = [&](RegionSlot& r) {
    Tag reuse = 0;
    if (r.index < old_regions.size()) {
      const store::Region* o = std::get_if<store::Region>(old_.at(old_regions[r.index]).get());
      if (o && o->tag == r.tag && r.shells < o->shells.size() && !taken_.count(o->shells[r.shells]))
        reuse = o->shells[r.shells];
    }
    ++r.shells;
    if (reuse) taken_.insert(reuse);
    const Tag t = b.Shell(r.tag, reuse);
    if (reuse) Restore(b, reuse);
    return t;
  };
  if (type_ == store::BodyType::Solid) {
    RegionSlot void_region = region(false);
    std::vector<RegionSlot> solids;
    for (IrLump& lump : lumps_) {
      solids.push_back(region(true));
      lump.tag = solids.back().tag;
    }
    for (size_t k = 0; k < lumps_.size(); ++k)
      for (int si : lumps_[k].shells) shells_[si].tag = shell(solids[k]);
    // The infinite void region gets a shell for each lump's outer boundary, holding its faces as front
    // faces as part files have it, unless the body being rebuilt was made without such shells.
    bool void_shell_wanted = true;
    if (o_.replace && !old_regions.empty())
      if (const store::Region* r = std::get_if<store::Region>(old_.at(old_regions.front()).get()))
        void_shell_wanted = !r->shells.empty();
    for (IrLump& lump : lumps_)
      for (int si : lump.shells) {
        IrShell& sh = shells_[si];
        if (sh.outer) {
          sh.front = void_shell_wanted ? shell(void_region) : 0;
        } else {
          RegionSlot cavity = region(false);
          sh.front = shell(cavity);
        }
      }
  } else {
    RegionSlot reg = region(false);
    for (IrShell& sh : shells_) sh.tag = sh.front = shell(reg);
  }

  // Surfaces and faces.
  for (SurfaceSlot& ss : surfaces_) {
    if (ss.reuse) ss.tag = ReinsertGeometry(b, body, ss.reuse);
  }
  const auto face_order = order(
      faces_.size(), [&](size_t i) { return faces_[i].tag; }, [&](size_t i) { return faces_[i].alive; });
  for (size_t fi : face_order) {
    IrFace& f = faces_[fi];
    SurfaceSlot& ss = surfaces_[face_surface_[fi]];
    if (!ss.tag) ss.tag = MakeGeometry(b, body, ss.rec);
    const store::SurfaceEnt* su = b.template Get<store::SurfaceEnt>(ss.tag);
    const int sense = su && su->geom && !su->geom->IsPositive() ? -1 : 1;
    const bool positive = ss.normal_sign * (f.reversed ? -1 : 1) * sense > 0;
    const IrShell& sh = shells_[f.shell];
    f.tag = b.Face(body, sh.tag, sh.front, ss.tag, positive, f.tag);
    Restore(b, f.tag);
  }

  // Vertices with their points.
  CountUses();
  const auto vertex_order = order(
      vertices_.size(), [&](size_t i) { return vertices_[i].tag; }, [&](size_t i) { return vertex_uses_[i] > 0; });
  for (size_t vi : vertex_order) {
    IrVertex& v = vertices_[vi];
    Tag point = 0;
    if (v.tag) {
      const store::Vertex* ov = std::get_if<store::Vertex>(old_.at(v.tag).get());
      if (ov && ov->point && old_.count(ov->point)) {
        const store::PointEnt* op = std::get_if<store::PointEnt>(old_.at(ov->point).get());
        if (op && op->geom && Distance(op->geom->Pvec(), V3(v.p)) <= 1e-12) {
          point = b.Point(body, op->geom, false, ov->point);
          Restore(b, point);
        }
      }
    }
    if (!point) point = b.Point(body, std::make_shared<const geom::Point>(V3(v.p)));
    const store::Vertex* old_vertex =
        v.tag && old_.count(v.tag) ? std::get_if<store::Vertex>(old_.at(v.tag).get()) : nullptr;
    v.tag = b.Vertex(body, point, v.tag);
    Restore(b, v.tag);
    b.template Mut<store::Vertex>(v.tag)->tolerance = KeptTolerance(v.tol, old_vertex ? old_vertex->tolerance : -1);
  }

  // Curves and edges.
  for (CurveSlot& cs : curves_)
    if (cs.reuse) cs.tag = ReinsertGeometry(b, body, cs.reuse);
  const auto edge_order = order(
      edges_.size(), [&](size_t i) { return edges_[i].tag; },
      [&](size_t i) { return edges_[i].alive && !edges_[i].fins.empty(); });
  std::vector<size_t> wire_order;
  for (size_t i = 0; i < edges_.size(); ++i)
    if (edges_[i].alive && edges_[i].fins.empty() && type_ == store::BodyType::Wire) wire_order.push_back(i);
  auto make_edge = [&](size_t ei, bool wire) {
    IrEdge& e = edges_[ei];
    Tag curve = 0;
    const store::Edge* old_edge = e.tag && old_.count(e.tag) ? std::get_if<store::Edge>(old_.at(e.tag).get()) : nullptr;
    const bool keep_tolerant = old_edge && !old_edge->curve && !e.apex && curves_[edge_curve_[ei]].tolerant;
    if (!e.apex && !keep_tolerant) {
      CurveSlot& cs = curves_[edge_curve_[ei]];
      if (!cs.tag) cs.tag = MakeGeometry(b, body, cs.rec);
      curve = cs.tag;
    }
    const Tag vs = e.v0 >= 0 ? vertices_[e.v0].tag : 0;
    const Tag ve = e.v1 >= 0 ? vertices_[e.v1].tag : 0;
    e.tag = wire ? b.WireEdge(shells_[0].tag, vs, ve, curve, e.tag) : b.Edge(body, vs, ve, curve, e.tag);
    Restore(b, e.tag);
    b.template Mut<store::Edge>(e.tag)->tolerance = KeptTolerance(e.tol, old_edge ? old_edge->tolerance : -1);
  };
  for (size_t ei : edge_order) make_edge(ei, false);
  for (size_t ei : wire_order) make_edge(ei, true);

  // Loops and fins, face by face in store order.
  for (size_t fi : face_order) {
    IrFace& f = faces_[fi];
    // Surviving loops first, in their old order.
    std::vector<int> ls;
    for (int li : f.loops)
      if (loops_[li].alive && !loops_[li].fins.empty()) ls.push_back(li);
    if (f.tag && old_.count(f.tag)) {
      const store::Face* of = std::get_if<store::Face>(old_.at(f.tag).get());
      // A face has few loops: their old places are looked up in its list (the last place of a tag
      // listed twice).
      auto pos = [&](Tag t) -> size_t {
        if (!of || !t) return SIZE_MAX;
        const auto it = std::find(of->loops.rbegin(), of->loops.rend(), t);
        return it == of->loops.rend() ? SIZE_MAX : static_cast<size_t>(of->loops.rend() - it) - 1;
      };
      std::stable_sort(ls.begin(), ls.end(), [&](int x, int y) { return pos(loops_[x].tag) < pos(loops_[y].tag); });
    }
    for (int li : ls) {
      IrLoop& l = loops_[li];
      l.tag = b.Loop(f.tag, l.tag);
      Restore(b, l.tag);
      for (int fid : l.fins) {
        IrFin& fin = fins_[fid];
        if (fin.edge < 0)
          fin.tag = b.IsolatedFin(l.tag, vertices_[fin.vertex].tag, fin.tag);
        else
          fin.tag = b.Fin(l.tag, edges_[fin.edge].tag, fin.positive, fin.tag);
        Restore(b, fin.tag);
        // A surviving fin of a tolerant edge keeps its own curve.
        if (auto of = old_.find(fin.tag); of != old_.end() && fin.edge >= 0)
          if (const store::Fin* ofin = std::get_if<store::Fin>(of->second.get());
              ofin && ofin->curve && old_.count(ofin->curve) && !b.template Get<store::Edge>(edges_[fin.edge].tag)->curve)
            b.template Mut<store::Fin>(fin.tag)->curve = ReinsertGeometry(b, body, ofin->curve);
      }
    }
  }
  // Each edge's ring: a surviving edge's fins in their old order, otherwise starting at a positive fin.
  for (size_t ei : edge_order) {
    const IrEdge& e = edges_[ei];
    store::TagList ring;
    for (int fid : e.fins)
      if (fins_[fid].positive && fins_[fid].tag) ring.push_back(fins_[fid].tag);
    for (int fid : e.fins)
      if (!fins_[fid].positive && fins_[fid].tag) ring.push_back(fins_[fid].tag);
    if (auto old = old_.find(e.tag); old != old_.end())
      if (const store::Edge* oe = std::get_if<store::Edge>(old->second.get())) {
        // The old ring, each fin once, in order; an edge has few fins, so a list serves for the lookups.
        store::TagList old_ring;
        for (Tag f = oe->first_fin; f && std::find(old_ring.begin(), old_ring.end(), f) == old_ring.end() &&
                                    old_ring.size() <= old_.size();) {
          old_ring.push_back(f);
          auto of = old_.find(f);
          const store::Fin* fr = of == old_.end() ? nullptr : std::get_if<store::Fin>(of->second.get());
          f = fr ? fr->other : 0;
        }
        auto pos = [&](Tag t) -> size_t {
          const auto it = std::find(old_ring.begin(), old_ring.end(), t);
          return it == old_ring.end() ? SIZE_MAX : static_cast<size_t>(it - old_ring.begin());
        };
        std::stable_sort(ring.begin(), ring.end(), [&](Tag x, Tag y) { return pos(x) < pos(y); });
      }
    if (ring.size() > 1) b.SetEdgeFins(e.tag, ring);
  }

}

// Sorts `now` so that the tags it shares with `before` come first, in their order there.
void KeepOldOrder(store::TagList& now, const store::TagList& before) {
  if (now.size() < 2) return;
  std::unordered_map<Tag, size_t> pos;
  pos.reserve(before.size());
  for (size_t i = 0; i < before.size(); ++i) pos[before[i]] = i;
  std::vector<std::pair<size_t, Tag>> keyed;  // old position (SIZE_MAX for none), tag
  keyed.reserve(now.size());
  bool in_order = true;
  for (Tag t : now) {
    const auto it = pos.find(t);
    const size_t p = it == pos.end() ? SIZE_MAX : it->second;
    if (!keyed.empty() && p < keyed.back().first) in_order = false;
    keyed.emplace_back(p, t);
  }
  if (in_order) return;
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  for (size_t i = 0; i < now.size(); ++i) now[i] = keyed[i].second;
}

// Surviving entities of a body rebuilt in place keep their old places in the body's chains of
// geometry and in the face lists of its shells (those of its regions; only old shells, written
// through `w`).
template <class W>
void Importer::KeepOldOrders(W& w, store::Body& nb) {
  const store::Body& ob = std::get<store::Body>(*old_.at(o_.replace));
  KeepOldOrder(nb.surfaces, ob.surfaces);
  for (Tag r : nb.regions)
    if (const store::Region* reg = w.template Get<store::Region>(r))
      for (Tag sh : store::TagList(reg->shells)) {
        auto was_it = old_.find(sh);
        if (was_it == old_.end()) continue;
        const store::Shell* was = std::get_if<store::Shell>(was_it->second.get());
        if (!was || !w.template Get<store::Shell>(sh)) continue;
        store::Shell* now = w.template Mut<store::Shell>(sh);
        KeepOldOrder(now->back_faces, was->back_faces);
        KeepOldOrder(now->front_faces, was->front_faces);
      }
  KeepOldOrder(nb.curves, ob.curves);
  KeepOldOrder(nb.points, ob.points);
}

void Importer::WriteStore(Tag& body) {
  const Tag partition = o_.replace ? s_.PartitionOf(o_.replace) : o_.partition;
  if (o_.replace && !g_whole_rewrite.load(std::memory_order_relaxed)) {
    WritePlanned(body, partition);
    return;
  }
  SessionWriter b(s_, partition);

  // The old body's records go, except what stays with the body itself.
  if (o_.replace) {
    store::Body& ob = *s_.Mut<store::Body>(o_.replace);
    std::unordered_set<Tag> construction(ob.construction.begin(), ob.construction.end());
    std::unordered_set<Tag> groups(ob.groups.begin(), ob.groups.end());
    for (auto& [tag, rec] : old_) {
      if (tag == o_.replace || construction.count(tag) || groups.count(tag)) continue;
      if (std::holds_alternative<store::Attrib>(*rec)) continue;
      s_.Erase(tag);
    }
    ob.regions.clear();
    ob.faces.clear();
    ob.edges.clear();
    ob.vertices.clear();
    ob.surfaces.clear();
    ob.curves.clear();
    ob.points.clear();
    ob.body_type = type_;
    body = o_.replace;
  } else {
    body = b.Body(type_);
  }

  BuildRecords(b, body);

  if (o_.replace) {
    EraseLostAttributes();
    KeepOldOrders(b, *s_.Mut<store::Body>(body));
    NumberNewRecords(body);
    ForgetLostMembers(body);
  }
}

// A body rebuilt in place, written where it changes: its records are made in memory as the whole
// rewrite makes them in the session (BuildRecords through a PlanWriter), then the old records that
// are gone are erased, new ones added, and those that differ written; a record that comes out as it
// was is left alone. The store ends as the whole rewrite leaves it.
void Importer::WritePlanned(Tag& body, Tag partition) {
  body = o_.replace;
  const store::Body& ob = std::get<store::Body>(*old_.at(o_.replace));
  std::unordered_set<Tag> kept(ob.construction.begin(), ob.construction.end());
  kept.insert(ob.groups.begin(), ob.groups.end());
  kept.insert(o_.replace);
  PlanWriter plan(s_, ob, old_, kept);
  plan.body.body_type = type_;
  plan.records.reserve(old_.size() + 16);
  BuildRecords(plan, body);
  KeepOldOrders(plan, plan.body);
  const bool numbered = NumberInPlan(plan);
  // The old records the plan has no place for go, except what stays with the body itself.
  for (auto& [tag, rec] : old_) {
    if (kept.count(tag) || std::holds_alternative<store::Attrib>(*rec)) continue;
    if (!plan.records.count(tag)) s_.Erase(tag);
  }
  for (auto& [tag, rec] : plan.records) {
    auto was = old_.find(tag);
    if (was == old_.end())
      s_.Insert(partition, std::move(rec));
    else if (!(*was->second == rec))
      *s_.Edit(tag) = std::move(rec);
  }
  store::Body& nb = *s_.Mut<store::Body>(body);
  nb.body_type = plan.body.body_type;
  nb.regions = std::move(plan.body.regions);
  nb.faces = std::move(plan.body.faces);
  nb.edges = std::move(plan.body.edges);
  nb.vertices = std::move(plan.body.vertices);
  nb.surfaces = std::move(plan.body.surfaces);
  nb.curves = std::move(plan.body.curves);
  nb.points = std::move(plan.body.points);
  if (numbered) nb.highest_ident = plan.body.highest_ident;
  EraseLostAttributes();
  if (!numbered) NumberNewRecords(body);
  ForgetLostMembers(body);
}

// The new records of the plan numbered as NumberNewRecords numbers them once they are written, in
// the order store::PartRecords reaches them in the written body: its regions each with its shells,
// its faces each with its loops, then its edges, vertices, surfaces, curves and points in the body's
// lists (fins carry no identifier). That walk takes these lists first and reaches other records only
// through them, so the order holds when every new record other than a fin is on them; false, the
// plan left as it was, when one is not.
bool Importer::NumberInPlan(PlanWriter& plan) {
  size_t fresh = 0;
  for (const auto& [tag, rec] : plan.records)
    if (!std::holds_alternative<store::Fin>(rec) && !old_.count(tag)) ++fresh;
  std::vector<store::Record*> order;
  order.reserve(fresh);
  std::unordered_set<Tag> listed;
  listed.reserve(fresh);
  auto take = [&](Tag t) {
    if (old_.count(t)) return;
    store::Record* r = plan.Edit(t);
    if (!r || std::holds_alternative<store::Fin>(*r) || !listed.insert(t).second) return;
    order.push_back(r);
  };
  const store::Body& nb = plan.body;
  for (Tag r : nb.regions) {
    take(r);
    if (const store::Region* reg = plan.Get<store::Region>(r))
      for (Tag sh : reg->shells) take(sh);
  }
  for (Tag f : nb.faces) {
    take(f);
    if (const store::Face* face = plan.Get<store::Face>(f))
      for (Tag l : face->loops) take(l);
  }
  for (const store::TagList* l : {&nb.edges, &nb.vertices, &nb.surfaces, &nb.curves, &nb.points})
    for (Tag t : *l) take(t);
  if (listed.size() != fresh) return false;
  int highest = std::get<store::Body>(*old_.at(o_.replace)).highest_ident;
  for (store::Record* r : order) {
    store::Header& h = store::HeaderOf(*r);
    if (h.ident) h.ident = ++highest;
  }
  plan.body.highest_ident = highest;
  return true;
}

// Attributes of entities that did not survive go (an old tag names a record again only when the
// entity survived: new entities get new tags).
void Importer::EraseLostAttributes() {
  for (auto& [tag, rec] : old_) {
    const store::Attrib* a = std::get_if<store::Attrib>(rec.get());
    if (a && !s_.Find(a->owner)) s_.Erase(tag);
  }
}

// New entities of a body rebuilt in place are numbered after its old highest node identifier, in
// store order.
void Importer::NumberNewRecords(Tag body) {
  const store::Body& ob = std::get<store::Body>(*old_.at(o_.replace));
  int highest = ob.highest_ident;
  for (Tag t : store::PartRecords(s_, body)) {
    if (t == body || old_.count(t)) continue;
    store::Header& h = store::HeaderOf(*s_.Edit(t));
    if (h.ident) h.ident = ++highest;
  }
  s_.Mut<store::Body>(body)->highest_ident = highest;
}

// The groups of a body rebuilt in place forget members that went.
void Importer::ForgetLostMembers(Tag body) {
  for (Tag g : s_.Mut<store::Body>(body)->groups)
    if (store::Group* gr = s_.Mut<store::Group>(g))
      gr->members.erase(
          std::remove_if(gr->members.begin(), gr->members.end(), [&](Tag m) { return s_.Find(m) == nullptr; }),
          gr->members.end());
}

void Importer::FillMap(Tag body, ShapeMap& map) {
  map = ShapeMap{};
  map.body = body;
  for (const IrFace& f : faces_) {
    if (!f.alive || !f.tag) continue;
    for (const TopoDS_Shape& src : f.sources) map.tags.Bind(src, f.tag);
    map.shapes[f.tag] = f.sources.front();
  }
  for (size_t vi = 0; vi < vertices_.size(); ++vi) {
    const IrVertex& v = vertices_[vi];
    if (!v.tag || vertex_uses_[vi] == 0) continue;
    for (const TopoDS_Shape& src : v.sources) map.tags.Bind(src, v.tag);
    map.shapes[v.tag] = v.sources.front();
  }
  for (const IrEdge& e : edges_) {
    if (!e.alive || !e.tag) continue;
    auto& list = map.edges[e.tag];
    for (auto& [occ, along] : e.segments) {
      map.tags.Bind(occ, e.tag);
      list.push_back(along ? occ : TopoDS::Edge(occ.Reversed()));
    }
  }
  for (const IrShell& sh : shells_) {
    if (!sh.tag || sh.occ.IsNull()) continue;
    if (sh.occ.ShapeType() == TopAbs_SHELL) map.tags.Bind(sh.occ, sh.tag);
    map.shapes[sh.tag] = sh.occ;
  }
  for (const IrLump& l : lumps_) {
    if (!l.tag) continue;
    map.tags.Bind(l.occ, l.tag);
    map.shapes[l.tag] = l.occ;
  }
  for (size_t k = 0; k < surfaces_.size(); ++k) {
    const SurfaceSlot& ss = surfaces_[k];
    if (!ss.tag || !ss.loc.IsIdentity()) continue;
    map.geometry[ss.raw] = ShapeMap::GeomUse{ss.tag, Handle(Standard_Transient)(ss.global), ss.normal_sign};
  }
  for (const CurveSlot& cs : curves_) {
    if (!cs.tag || !cs.loc.IsIdentity()) continue;
    map.geometry[cs.raw] = ShapeMap::GeomUse{cs.tag, Handle(Standard_Transient)(cs.global), 1};
  }
}

Status Importer::Run(const TopoDS_Shape& shape, Tag& body, ShapeMap* map) {
  if (shape.IsNull()) return Status::Error(PK_ERROR_bad_value, "the shape is empty");
  if (o_.replace) {
    if (!s_.Get<store::Body>(o_.replace))
      return Status::Error(PK_ERROR_wrong_entity, "the entity to replace is not a body");
    for (Tag t : store::PartRecords(s_, o_.replace)) old_.emplace(t, s_.Share(t));
  }
  Status st = Classify(shape);
  if (!st.ok()) return st;
  if (faces_.empty() && type_ != store::BodyType::Wire)
    return Status::Error(PK_ERROR_bad_value, "the shape has no faces");
  ClaimTags();
  if (o_.merge_faces) MergeFaces();
  if (o_.merge_edges) MergeEdges();
  st = ConvertGeometry();
  if (!st.ok()) return st;
  ClaimLoopsAndFins(faces_, loops_, fins_, edges_, vertices_, old_, taken_);
  WriteStore(body);
  if (map) FillMap(body, *map);
  // The shape's p-curves hold for the records made from (or kept with) its curves and surfaces: the
  // next conversion of the body takes them instead of projecting again.
  KeepShapePCurves();
  return Status{};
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

}  // namespace

Status ShapeToBody(store::Session& session, const TopoDS_Shape& shape, const FromShapeOptions& options, Tag& body,
                   ShapeMap* map) {
  const ConversionTimer timer(AddFromShapeConversion);
  try {
    Importer imp(session, options);
    return imp.Run(shape, body, map);
  } catch (const store::BuildError& e) {
    return Status::Error(PK_ERROR_internal_error, std::string("the body could not be built: ") + e.what());
  } catch (const Standard_Failure& f) {
    return Status::Error(PK_ERROR_bad_geometry,
                         std::string("OCCT failed while reading the shape: ") + f.GetMessageString());
  } catch (const std::bad_alloc&) {
    return Status::Error(PK_ERROR_memory_full, "out of memory while reading the shape");
  } catch (const std::exception& e) {
    return Status::Error(PK_ERROR_internal_error, std::string("the body could not be built: ") + e.what());
  }
}

}  // namespace kivu::pk::bridge
