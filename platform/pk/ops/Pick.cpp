// Point containment and ray picks on bodies, through OCCT's distances, classifier and line/shape
// intersector on the body's OCCT shape; containment first rules out, by boxes kept for the shape, the
// edges, faces and solid regions the point is surely not on or in.
#include <algorithm>
#include <cmath>
#include <list>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepTools.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Tool.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierCurve.hxx>
#include <Geom_BezierSurface.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <Standard_Failure.hxx>
#include <TopExp_Explorer.hxx>
#include <TopLoc_Location.hxx>
#include <TopTools_DataMapOfShapeInteger.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Lin.hxx>
#include <gp_Trsf.hxx>

#include "pk/bridge/Bridge.h"
#include "pk/bridge/BridgeUtil.h"
#include "pk/ops/OpsCommon.h"
#include "pk/ops/Pick.h"
#include "pk/ops/ShapeCache.h"
#include "pk/store/TagCaches.h"

namespace kivu::pk::ops {

namespace {

// Distances within this count as on the boundary: OCCT's confusion tolerance, a little above the
// session precision so that points computed on faces and edges are found on them.
constexpr double kOnTol = 1e-7;

double DistanceTo(const TopoDS_Shape& shape, const TopoDS_Vertex& v) {
  BRepExtrema_DistShapeShape d(v, shape);
  if (!d.IsDone() || d.NbSolution() == 0) return HUGE_VAL;
  return d.Value();
}

// Whether containment leaves out, by their boxes, the edges and faces too far from the point and the
// solid regions it lies outside.
bool g_use_boxes = true;

// A box that surely holds every point of an edge, a face or a solid region that OCCT's distance or
// classifier could meet: only made where the geometry bounds its points for certain (a B-curve or
// B-surface within its poles, a line between its ends, a circle, ellipse, sphere or torus within its
// radii, a face on a plane, cylinder, cone or extrusion within its boundary, since every point of such
// a face lies on a straight segment between two of its boundary's points). Elsewhere `sure` is false
// and the shape is always measured.
struct SureBox {
  bool sure = false;
  double lo[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
  double hi[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  double tol = 0.0;  // the largest tolerance of the shape and its sub-shapes

  void Add(const gp_Pnt& p) {
    const double c[3] = {p.X(), p.Y(), p.Z()};
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], c[k]);
      hi[k] = std::max(hi[k], c[k]);
    }
  }
  void Add(const SureBox& b) {
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], b.lo[k]);
      hi[k] = std::max(hi[k], b.hi[k]);
    }
    tol = std::max(tol, b.tol);
  }
  void AddAround(const gp_Pnt& centre, const double half[3]) {
    Add(gp_Pnt(centre.X() - half[0], centre.Y() - half[1], centre.Z() - half[2]));
    Add(gp_Pnt(centre.X() + half[0], centre.Y() + half[1], centre.Z() + half[2]));
  }
  bool Finite() const {
    for (int k = 0; k < 3; ++k)
      if (!std::isfinite(lo[k]) || !std::isfinite(hi[k]) || lo[k] > hi[k]) return false;
    return true;
  }
  // Takes the box of the geometry alone, `own`, moved by the shape's location, and is sure of it when
  // it is finite.
  void TakePlaced(SureBox own, const TopLoc_Location& loc) {
    own.Move(loc);
    if (!own.Finite()) return;
    Add(own);
    sure = true;
  }
  // Moved by a location: the box about the moved corners holds the moved box.
  void Move(const TopLoc_Location& loc) {
    if (loc.IsIdentity() || !Finite()) return;
    const gp_Trsf t = loc.Transformation();
    SureBox moved;
    for (int i = 0; i < 8; ++i) {
      gp_Pnt c((i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]);
      c.Transform(t);
      moved.Add(c);
    }
    std::copy(moved.lo, moved.lo + 3, lo);
    std::copy(moved.hi, moved.hi + 3, hi);
  }
  // Widens the box so that rounding in the geometry, points accepted within the shape's tolerances
  // (a face takes the foot of a point within its tolerance of its boundary, in its parameters, which a
  // surface stretches by up to its size) and `near` itself lie inside it; a point outside it is then
  // surely farther than `near` from every point the box was made for.
  void Settle(double near) {
    if (!Finite()) {
      sure = false;
      return;
    }
    double size = 0.0, far = 0.0;
    for (int k = 0; k < 3; ++k) {
      size = std::max(size, hi[k] - lo[k]);
      far = std::max({far, std::fabs(lo[k]), std::fabs(hi[k])});
    }
    const double margin = near + 10.0 * kOnTol + 1e-9 * far + tol * (4.0 + 2.0 * size);
    for (int k = 0; k < 3; ++k) {
      lo[k] -= margin;
      hi[k] += margin;
    }
  }
  bool Outside(const gp_Pnt& p) const {
    if (!sure) return false;
    const double c[3] = {p.X(), p.Y(), p.Z()};
    for (int k = 0; k < 3; ++k)
      if (c[k] < lo[k] || c[k] > hi[k]) return true;
    return false;
  }
};

// Half the extent, along each axis, of a circle of radius r about the unit axis n: r sin of the angle
// between n and the axis, a little more for rounding.
void CircleHalf(double r, const gp_Dir& n, double half[3]) {
  const double c[3] = {n.X(), n.Y(), n.Z()};
  for (int k = 0; k < 3; ++k) half[k] = r * std::sqrt(std::max(0.0, 1.0 - c[k] * c[k])) * (1.0 + 1e-12);
}

// Whether [first, last] lies in the parameter range [a, b] of a curve or surface, up to rounding (OCCT
// evaluates a B-spline beyond its range by running its end spans on, outside its poles).
bool InRange(double first, double last, double a, double b) {
  const double slack = 1e-12 * (std::fabs(a) + std::fabs(b) + 1.0);
  return first >= a - slack && last <= b + slack;
}

// The points of the shape's vertices, with their tolerances.
void AddVertices(const TopoDS_Shape& sh, SureBox& box) {
  for (TopExp_Explorer ex(sh, TopAbs_VERTEX); ex.More(); ex.Next()) {
    const TopoDS_Vertex& v = TopoDS::Vertex(ex.Current());
    box.Add(BRep_Tool::Pnt(v));
    box.tol = std::max(box.tol, BRep_Tool::Tolerance(v));
  }
}

// The box of an edge: its 3D curve over its range and its vertices. Unsettled (see SureBox::Settle).
SureBox EdgeBoxOf(const TopoDS_Edge& e) {
  SureBox box;
  box.tol = BRep_Tool::Tolerance(e);
  AddVertices(e, box);
  if (BRep_Tool::Degenerated(e)) {
    box.sure = true;  // its points are its vertex's
    return box;
  }
  TopLoc_Location loc;
  double first = 0.0, last = 0.0;
  const Handle(Geom_Curve) c = BRep_Tool::Curve(e, loc, first, last);
  if (c.IsNull() || !(first <= last)) return box;
  const GeomAdaptor_Curve ga(c, first, last);
  SureBox own;
  switch (ga.GetType()) {
    case GeomAbs_Line:
      own.Add(ga.Value(first));
      own.Add(ga.Value(last));
      break;
    case GeomAbs_Circle: {
      const gp_Circ circ = ga.Circle();
      double half[3];
      CircleHalf(circ.Radius(), circ.Axis().Direction(), half);
      own.AddAround(circ.Location(), half);
      break;
    }
    case GeomAbs_Ellipse: {
      const gp_Elips el = ga.Ellipse();
      double half[3];
      CircleHalf(el.MajorRadius(), el.Axis().Direction(), half);
      own.AddAround(el.Location(), half);
      break;
    }
    case GeomAbs_BSplineCurve: {
      const Handle(Geom_BSplineCurve) bs = ga.BSpline();
      if (!bs->IsPeriodic() && !InRange(first, last, bs->FirstParameter(), bs->LastParameter())) return box;
      for (int i = 1; i <= bs->NbPoles(); ++i) own.Add(bs->Pole(i));
      break;
    }
    case GeomAbs_BezierCurve: {
      const Handle(Geom_BezierCurve) bz = ga.Bezier();
      if (!InRange(first, last, bz->FirstParameter(), bz->LastParameter())) return box;
      for (int i = 1; i <= bz->NbPoles(); ++i) own.Add(bz->Pole(i));
      break;
    }
    default:
      return box;
  }
  box.TakePlaced(own, loc);
  return box;
}

// A box that cannot be made (OCCT failing on the geometry) leaves its shape to be measured, as if
// there were none.
SureBox EdgeBox(const TopoDS_Edge& e) {
  try {
    return EdgeBoxOf(e);
  } catch (const Standard_Failure&) {
    return SureBox();
  }
}

// The boxes of one converted body, made as containment asks for them. Unlike a box OCCT's bounding
// tools make (which samples curves), each surely holds its shape.
struct BodyBoxes {
  std::weak_ptr<const bridge::ShapeMap> map;  // the conversion they were made for
  TopTools_DataMapOfShapeInteger edge_index;  // OCCT edge -> edge_boxes
  std::vector<SureBox> edge_boxes;            // unsettled
  std::unordered_map<Tag, std::vector<SureBox>> edges;  // per store edge, one per OCCT edge; settled
  std::unordered_map<Tag, SureBox> faces;               // settled
  struct Region {
    SureBox box;  // settled
    // What the classifier answered for the first point outside the box: 1 not inside, -1 inside (a
    // region OCCT takes for the space around its shells), 0 not asked yet.
    int outside = 0;
  };
  std::unordered_map<Tag, Region> regions;
  std::unordered_map<Tag, SureBox> unsettled_faces;

  const SureBox& UnsettledEdge(const TopoDS_Edge& e) {
    if (const int* i = edge_index.Seek(e)) return edge_boxes[static_cast<size_t>(*i)];
    edge_boxes.push_back(EdgeBox(e));
    edge_index.Bind(e, static_cast<int>(edge_boxes.size() - 1));
    return edge_boxes.back();
  }

  // The box of a face: its surface's part (where the surface bounds it), its edges and its vertices
  // (OCCT measures the distance to a face as the least to any of them). Unsettled.
  SureBox UnsettledFace(Tag t, const TopoDS_Face& f) {
    if (auto it = unsettled_faces.find(t); it != unsettled_faces.end()) return it->second;
    SureBox box = FaceBox(f);
    unsettled_faces.emplace(t, box);
    return box;
  }

  SureBox FaceBox(const TopoDS_Face& f) {
    try {
      return FaceBoxOf(f);
    } catch (const Standard_Failure&) {
      return SureBox();
    }
  }

  SureBox FaceBoxOf(const TopoDS_Face& f) {
    SureBox box;
    box.tol = BRep_Tool::Tolerance(f);
    bool any_edge = false;
    for (TopExp_Explorer ex(f, TopAbs_EDGE); ex.More(); ex.Next()) {
      const SureBox& eb = UnsettledEdge(TopoDS::Edge(ex.Current()));
      if (!eb.sure) return box;
      box.Add(eb);
      any_edge = true;
    }
    AddVertices(f, box);  // isolated vertices too
    TopLoc_Location loc;
    const Handle(Geom_Surface) surf = BRep_Tool::Surface(f, loc);
    if (surf.IsNull()) return box;
    const GeomAdaptor_Surface ga(surf);
    SureBox own;
    switch (ga.GetType()) {
      case GeomAbs_Plane:
      case GeomAbs_Cylinder:
      case GeomAbs_Cone:
      case GeomAbs_SurfaceOfExtrusion:
        // Straight along v: every point lies between two points of the boundary.
        if (!any_edge) return box;
        box.sure = true;
        return box;
      case GeomAbs_Sphere: {
        const gp_Sphere sp = ga.Sphere();
        const double r = sp.Radius() * (1.0 + 1e-12);
        const double half[3] = {r, r, r};
        own.AddAround(sp.Location(), half);
        break;
      }
      case GeomAbs_Torus: {
        const gp_Torus to = ga.Torus();
        const double r = (to.MajorRadius() + std::fabs(to.MinorRadius())) * (1.0 + 1e-12);
        const double half[3] = {r, r, r};
        own.AddAround(to.Location(), half);
        break;
      }
      case GeomAbs_BSplineSurface: {
        const Handle(Geom_BSplineSurface) bs = ga.BSpline();
        double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
        BRepTools::UVBounds(f, u0, u1, v0, v1);
        double a0 = 0, a1 = 0, b0 = 0, b1 = 0;
        bs->Bounds(a0, a1, b0, b1);
        if (!bs->IsUPeriodic() && !InRange(u0, u1, a0, a1)) return box;
        if (!bs->IsVPeriodic() && !InRange(v0, v1, b0, b1)) return box;
        for (int i = 1; i <= bs->NbUPoles(); ++i)
          for (int j = 1; j <= bs->NbVPoles(); ++j) own.Add(bs->Pole(i, j));
        break;
      }
      case GeomAbs_BezierSurface: {
        const Handle(Geom_BezierSurface) bz = ga.Bezier();
        double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
        BRepTools::UVBounds(f, u0, u1, v0, v1);
        if (!InRange(u0, u1, 0.0, 1.0) || !InRange(v0, v1, 0.0, 1.0)) return box;
        for (int i = 1; i <= bz->NbUPoles(); ++i)
          for (int j = 1; j <= bz->NbVPoles(); ++j) own.Add(bz->Pole(i, j));
        break;
      }
      default:
        return box;
    }
    box.TakePlaced(own, loc);
    return box;
  }

  const std::vector<SureBox>& Edge(Tag t, const std::vector<TopoDS_Edge>& occt) {
    auto it = edges.find(t);
    if (it != edges.end()) return it->second;
    std::vector<SureBox> boxes;
    for (const TopoDS_Edge& e : occt) {
      SureBox b = UnsettledEdge(e);
      b.Settle(kOnTol);
      boxes.push_back(b);
    }
    return edges.emplace(t, std::move(boxes)).first->second;
  }

  const SureBox& Face(Tag t, const TopoDS_Shape& f) {
    auto it = faces.find(t);
    if (it != faces.end()) return it->second;
    SureBox b = UnsettledFace(t, TopoDS::Face(f));
    b.Settle(kOnTol);
    return faces.emplace(t, b).first->second;
  }

  Region& RegionOf(Tag t, const TopoDS_Shape& solid, const bridge::ShapeMap& m) {
    auto it = regions.find(t);
    if (it != regions.end()) return it->second;
    Region r;
    r.box.sure = true;
    bool any_face = false;
    for (TopExp_Explorer ex(solid, TopAbs_FACE); ex.More() && r.box.sure; ex.Next()) {
      const TopoDS_Face& f = TopoDS::Face(ex.Current());
      const Tag ft = m.TagOf(f);
      const SureBox fb = ft ? UnsettledFace(ft, f) : FaceBox(f);
      if (!fb.sure) r.box.sure = false;
      r.box.Add(fb);
      any_face = true;
    }
    if (!any_face) r.box.sure = false;  // OCCT takes a solid without faces for the whole space
    r.box.Settle(kOnTol);
    return regions.emplace(t, r).first->second;
  }
};

// The boxes of the bodies asked about lately, most recent first, each for the conversion it was made
// for: a body converted again (its records changed, or the shape cache let it go) gets new boxes.
std::list<BodyBoxes>& BoxCache() {
  static std::list<BodyBoxes> cache;
  static const store::TagCacheRegistration registration([] { cache.clear(); });
  return cache;
}

BodyBoxes& BoxesOf(const std::shared_ptr<const bridge::ShapeMap>& map) {
  std::list<BodyBoxes>& cache = BoxCache();
  for (auto it = cache.begin(); it != cache.end();) {
    const std::shared_ptr<const bridge::ShapeMap> held = it->map.lock();
    if (!held) {
      it = cache.erase(it);  // its conversion is gone
      continue;
    }
    if (held == map) {
      cache.splice(cache.begin(), cache, it);
      return cache.front();
    }
    ++it;
  }
  cache.emplace_front();
  cache.front().map = map;
  if (cache.size() > 8) cache.pop_back();
  return cache.front();
}

// The vertex, edge or face of the body within kOnTol of the point (vertices first, then edges, then
// faces), or 0. An edge or face whose box the point lies outside is farther than kOnTol from it and
// is not measured.
Tag BoundaryAt(const store::Body& b, const bridge::ShapeMap& m, BodyBoxes* boxes, const gp_Pnt& p) {
  const TopoDS_Vertex v = BRepBuilderAPI_MakeVertex(p);
  for (Tag t : b.vertices) {
    const TopoDS_Shape sh = m.ShapeOf(t);
    if (!sh.IsNull() && BRep_Tool::Pnt(TopoDS::Vertex(sh)).Distance(p) <= kOnTol) return t;
  }
  for (Tag t : b.edges) {
    auto it = m.edges.find(t);
    if (it == m.edges.end()) continue;
    const std::vector<SureBox>* eb = boxes ? &boxes->Edge(t, it->second) : nullptr;
    for (size_t i = 0; i < it->second.size(); ++i) {
      if (eb && (*eb)[i].Outside(p)) continue;
      if (DistanceTo(it->second[i], v) <= kOnTol) return t;
    }
  }
  for (Tag t : b.faces) {
    const TopoDS_Shape sh = m.ShapeOf(t);
    if (sh.IsNull()) continue;
    if (boxes && boxes->Face(t, sh).Outside(p)) continue;
    if (DistanceTo(sh, v) <= kOnTol) return t;
  }
  return 0;
}

bool TrsfOf(const geom::Transform& tf, gp_Trsf& t) {
  if (!tf.IsSimilarity()) return false;
  double m[4][4];
  tf.ToMatrix(m);
  const double sc = tf.LengthScale();
  if (!(sc > 0.0)) return false;
  // gp_Trsf holds a rotation and a uniform scale: hand it the rotation and set the scale apart.
  t.SetValues(m[0][0] / sc, m[0][1] / sc, m[0][2] / sc, m[0][3], m[1][0] / sc, m[1][1] / sc, m[1][2] / sc, m[1][3],
              m[2][0] / sc, m[2][1] / sc, m[2][2] / sc, m[2][3]);
  if (std::fabs(sc - 1.0) > 1e-12) {
    gp_Trsf s;
    s.SetScale(gp_Pnt(0, 0, 0), sc);
    t = t * s;
  }
  return true;
}

}  // namespace

bool SetContainmentBoxes(bool use) {
  const bool before = g_use_boxes;
  g_use_boxes = use;
  return before;
}

}  // namespace kivu::pk::ops

using namespace kivu::pk;
using namespace kivu::pk::ops;

extern "C" {

PK_ERROR_code_t PK_BODY_contains_vector(PK_BODY_t body, PK_VECTOR_t vector, PK_ENCLOSE_t* enclosure,
                                        PK_TOPOL_t* topol) {
  static const char* fn = "PK_BODY_contains_vector";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!enclosure) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 3);
    PK_ERROR_code_t err = 0;
    const store::Body* b = Lookup<store::Body>(fn, body, &err);
    if (!b) return err;
    const Vec3 q = ToVec(vector);
    if (!IsFinite(q)) return Fail(fn, PK_ERROR_bad_value, 0, "the point is not finite", 2);
    const store::Session& s = store::TheSession();
    bridge::Status st;
    const std::shared_ptr<const bridge::ShapeMap> cached = SharedBodyShape(s, body, st);
    if (!cached) return Fail(fn, st.code, body, st.message.c_str());
    const bridge::ShapeMap& m = *cached;
    const gp_Pnt p = bridge::Pnt(q);
    PK_ENCLOSE_t where = PK_ENCLOSE_outside_c;
    Tag on = 0;
    try {
      BodyBoxes* boxes = g_use_boxes ? &BoxesOf(cached) : nullptr;
      on = BoundaryAt(*b, m, boxes, p);
      if (on) {
        where = PK_ENCLOSE_on_c;
      } else if (b->body_type == store::BodyType::Solid || b->body_type == store::BodyType::General) {
        // The solid region whose solid holds the point. Outside a region's box the classifier gives
        // every point the answer it gave the first such point (not inside, unless OCCT takes the
        // region for the space around its shells), so it is asked once there.
        for (Tag r : b->regions) {
          const store::Region* reg = s.Get<store::Region>(r);
          if (!reg || !reg->solid) continue;
          const TopoDS_Shape sh = m.ShapeOf(r);
          if (sh.IsNull()) continue;
          BodyBoxes::Region* known = boxes ? &boxes->RegionOf(r, sh, m) : nullptr;
          const bool outside = known && known->box.Outside(p);
          if (outside && known->outside == 1) continue;
          BRepClass3d_SolidClassifier cls(sh, p, kOnTol);
          const bool in = cls.State() == TopAbs_IN;
          if (outside) known->outside = in ? -1 : 1;
          if (in) {
            where = PK_ENCLOSE_inside_c;
            on = r;
            break;
          }
        }
      }
    } catch (const Standard_Failure& f) {
      return Fail(fn, PK_ERROR_operation_failed, body, f.GetMessageString());
    }
    if (where == PK_ENCLOSE_outside_c && !b->regions.empty()) on = b->regions.front();
    *enclosure = where;
    if (topol) *topol = on;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_BODY_pick_topols(int n_bodies, const PK_BODY_t bodies[], const PK_TRANSF_t transfs[],
                                    int n_rays, const PK_VECTOR_t ray_points[], const PK_VECTOR_t ray_directions[],
                                    const PK_BODY_pick_topols_o_t* options, PK_BODY_pick_topols_r_t* picked) {
  static const char* fn = "PK_BODY_pick_topols";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!picked) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 8);
    if (n_bodies < 1 || n_rays < 1) return Fail(fn, PK_ERROR_bad_value, 0, "no bodies or no rays");
    if (!bodies || !ray_points || !ray_directions) return Fail(fn, PK_ERROR_null_arg_address);
    PK_BODY_pick_topols_o_t o;
    PK_BODY_pick_topols_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 1, 7)) return e;
      o = *options;
    }
    if (o.max_edges != 0 || o.max_vertices != 0)
      return Fail(fn, PK_ERROR_unsupported_operation, 0, "only faces are picked", 7);
    if (o.max_faces < -1) return Fail(fn, PK_ERROR_bad_option_data, 0, "bad face count", 7);
    const store::Session& s = store::TheSession();

    struct Target {
      Tag body;
      std::shared_ptr<const bridge::ShapeMap> map;  // shared with the cache, never copied
      TopoDS_Shape shape;  // placed by the body's transform
      TopLoc_Location placed;  // that transform
      std::map<Tag, int> face_order;
    };
    std::vector<Target> targets(static_cast<size_t>(n_bodies));
    for (int i = 0; i < n_bodies; ++i) {
      PK_ERROR_code_t err = 0;
      const store::Body* b = Lookup<store::Body>(fn, bodies[i], &err, 2);
      if (!b) return err;
      Target& t = targets[static_cast<size_t>(i)];
      t.body = bodies[i];
      for (size_t k = 0; k < b->faces.size(); ++k) t.face_order[b->faces[k]] = static_cast<int>(k);
      bridge::Status st;
      t.map = SharedBodyShape(s, bodies[i], st);
      if (!t.map) return Fail(fn, st.code, bodies[i], st.message.c_str());
      t.shape = t.map->shape;
      if (transfs && transfs[i]) {
        geom::Transform tf;
        gp_Trsf trsf;
        if (!TransformOf(transfs[i], tf)) return Fail(fn, PK_ERROR_wrong_entity, transfs[i], "not a transform", 3);
        if (!TrsfOf(tf, trsf)) return Fail(fn, PK_ERROR_unsupported_operation, transfs[i], "only rigid and similar transforms are offered", 3);
        t.placed = TopLoc_Location(trsf);
        t.shape = t.map->shape.Moved(t.placed);
      }
    }
    std::vector<PK_BODY_pick_topols_hit_t> hits;
    try {
      // One intersector per body, loaded once for every ray.
      std::vector<std::unique_ptr<IntCurvesFace_ShapeIntersector>> intersectors;
      for (Target& t : targets) {
        intersectors.push_back(std::make_unique<IntCurvesFace_ShapeIntersector>());
        intersectors.back()->Load(t.shape, kOnTol);
      }
      for (int r = 0; r < n_rays; ++r) {
        const Vec3 p0 = ToVec(ray_points[r]);
        const Vec3 d = ToVec(ray_directions[r]);
        if (!IsFinite(p0) || !IsFinite(d) || geom::Norm(d) < 1e-12)
          return Fail(fn, PK_ERROR_bad_value, 0, "a ray has no direction", 6);
        const gp_Lin line(bridge::Pnt(p0), bridge::Dir(geom::Normalized(d)));
        struct Hit {
          PK_BODY_pick_topols_hit_t h;
          int body_index, face_index;
        };
        std::vector<Hit> ray_hits;
        for (size_t bi = 0; bi < targets.size(); ++bi) {
          Target& t = targets[bi];
          IntCurvesFace_ShapeIntersector& inter = *intersectors[bi];
          inter.Perform(line, -kOnTol, 1e100);
          if (!inter.IsDone()) continue;
          for (int k = 1; k <= inter.NbPnt(); ++k) {
            const double w = inter.WParameter(k);
            if (w < -ops::Precision()) continue;
            const TopoDS_Face& f = inter.Face(k);
            // Back to the body's own placement, where the map knows its faces.
            const TopoDS_Shape own = t.placed.IsIdentity() ? TopoDS_Shape(f) : f.Moved(t.placed.Inverted());
            Hit h{};
            h.h.topol = t.map->TagOf(own);
            if (!h.h.topol) continue;
            h.h.body = t.body;
            h.h.ray = r;
            h.h.point = ToPk(bridge::V3(inter.Pnt(k)));
            h.h.distance = std::max(w, 0.0);
            h.h.uv.param[0] = inter.UParameter(k);
            h.h.uv.param[1] = inter.VParameter(k);
            // The point's parameters on the store surface (in the body's own placement).
            if (const store::Face* sf = s.Get<store::Face>(h.h.topol); sf && sf->surface)
              if (const store::SurfaceEnt* se = s.Get<store::SurfaceEnt>(sf->surface); se && se->geom) {
                gp_Pnt local = inter.Pnt(k);
                if (!t.placed.IsIdentity()) local.Transform(t.placed.Transformation().Inverted());
                geom::Vec2 uv;
                if (se->geom->Parameterise(bridge::V3(local), uv)) {
                  h.h.uv.param[0] = uv.u;
                  h.h.uv.param[1] = uv.v;
                }
              }
            h.body_index = static_cast<int>(bi);
            h.face_index = t.face_order.count(h.h.topol) ? t.face_order[h.h.topol] : 0;
            ray_hits.push_back(h);
          }
        }
        // Nearest first; the same face met twice at one point (on a shared boundary) counts once.
        std::stable_sort(ray_hits.begin(), ray_hits.end(),
                         [](const Hit& a, const Hit& b) { return a.h.distance < b.h.distance; });
        std::vector<Hit> kept;
        for (const Hit& h : ray_hits) {
          bool dup = false;
          for (const Hit& k : kept)
            if (k.h.topol == h.h.topol && std::fabs(k.h.distance - h.h.distance) <= kOnTol) dup = true;
          if (!dup) kept.push_back(h);
        }
        if (o.max_faces >= 0 && kept.size() > static_cast<size_t>(o.max_faces)) kept.resize(static_cast<size_t>(o.max_faces));
        if (!o.sort_by_distance)
          std::stable_sort(kept.begin(), kept.end(), [](const Hit& a, const Hit& b) {
            return a.body_index != b.body_index ? a.body_index < b.body_index : a.face_index < b.face_index;
          });
        for (const Hit& h : kept) hits.push_back(h.h);
      }
    } catch (const Standard_Failure& f) {
      return Fail(fn, PK_ERROR_operation_failed, 0, f.GetMessageString());
    }
    PK_BODY_pick_topols_r_t res{};
    HandOut(hits, &res.n_faces, &res.faces);
    *picked = res;
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_BODY_pick_topols_r_f(PK_BODY_pick_topols_r_t* picked) {
  if (!picked) return PK_ERROR_no_errors;
  PK_MEMORY_free(picked->faces);
  PK_MEMORY_free(picked->edges);
  PK_MEMORY_free(picked->vertices);
  *picked = PK_BODY_pick_topols_r_t{};
  return PK_ERROR_no_errors;
}

}  // extern "C"
