// Point containment and ray picks on bodies, through OCCT's classifier and line/shape intersector on
// the body's OCCT shape.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRep_Tool.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <Standard_Failure.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Lin.hxx>
#include <gp_Trsf.hxx>

#include "pk/bridge/Bridge.h"
#include "pk/bridge/BridgeUtil.h"
#include "pk/ops/OpsCommon.h"
#include "pk/ops/ShapeCache.h"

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

// The vertex, edge or face of the body within kOnTol of the point (vertices first, then edges, then
// faces), or 0.
Tag BoundaryAt(const store::Session& s, const store::Body& b, const bridge::ShapeMap& m, const gp_Pnt& p) {
  const TopoDS_Vertex v = BRepBuilderAPI_MakeVertex(p);
  for (Tag t : b.vertices) {
    const TopoDS_Shape sh = m.ShapeOf(t);
    if (!sh.IsNull() && BRep_Tool::Pnt(TopoDS::Vertex(sh)).Distance(p) <= kOnTol) return t;
  }
  for (Tag t : b.edges) {
    auto it = m.edges.find(t);
    if (it == m.edges.end()) continue;
    for (const TopoDS_Edge& e : it->second)
      if (DistanceTo(e, v) <= kOnTol) return t;
  }
  for (Tag t : b.faces) {
    const TopoDS_Shape sh = m.ShapeOf(t);
    if (!sh.IsNull() && DistanceTo(sh, v) <= kOnTol) return t;
  }
  (void)s;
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
    const bridge::ShapeMap* cached = BodyShape(s, body, st);
    if (!cached) return Fail(fn, st.code, body, st.message.c_str());
    const bridge::ShapeMap& m = *cached;
    const gp_Pnt p = bridge::Pnt(q);
    PK_ENCLOSE_t where = PK_ENCLOSE_outside_c;
    Tag on = 0;
    try {
      on = BoundaryAt(s, *b, m, p);
      if (on) {
        where = PK_ENCLOSE_on_c;
      } else if (b->body_type == store::BodyType::Solid || b->body_type == store::BodyType::General) {
        // The solid region whose solid holds the point.
        for (Tag r : b->regions) {
          const store::Region* reg = s.Get<store::Region>(r);
          if (!reg || !reg->solid) continue;
          const TopoDS_Shape sh = m.ShapeOf(r);
          if (sh.IsNull()) continue;
          BRepClass3d_SolidClassifier cls(sh, p, kOnTol);
          if (cls.State() == TopAbs_IN) {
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
