// Mass properties of bodies, faces and edges: planar faces (and sheets of them), and the areas of faces
// on cylinders and cones, exactly from the store; the areas of faces on tori from their curves in the
// surface's parameters; everything else through OCCT's global properties.
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <functional>
#include <utility>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include <BRepAdaptor_Surface.hxx>
#include <BRepGProp.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom2d_Curve.hxx>
#include <TopExp_Explorer.hxx>
#include <gp_Torus.hxx>
#include <math.hxx>
#include <math_Vector.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Mat.hxx>

#include "pk/bridge/Bridge.h"
#include "pk/ops/Budget.h"
#include "pk/ops/GuardedCall.h"
#include "pk/ops/OpsCommon.h"
#include "pk/ops/PlanarMass.h"
#include "pk/ops/ShapeCache.h"
#include "pk/store/PartOps.h"
#include "pk/store/TagCaches.h"

namespace kivu::pk::ops {

namespace {

// OCCT's properties of a region whose moments are known: the same values OCCT's integration gives,
// so that they add to the properties OCCT measures.
class KnownProps : public GProp_GProps {
 public:
  explicit KnownProps(const RegionMoments& m) : GProp_GProps(gp_Pnt(m.origin.x, m.origin.y, m.origin.z)) {
    dim = m.amount;
    g.SetCoord(m.first.x / m.amount, m.first.y / m.amount, m.first.z / m.amount);
    const double trace = m.second[0][0] + m.second[1][1] + m.second[2][2];
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) inertia(r + 1, c + 1) = (r == c ? trace : 0.0) - m.second[r][c];
  }
};

// Whether the body's records hold all the geometry its shape is made of. A body that lacks some cannot
// be given to OCCT, and every measure of it fails alike, the ones answered without OCCT too; the
// answer is kept for the store's revision, at which recognition asks about many faces of one body.
const char* MissingGeometry(const store::Session& s, Tag body) {
  struct Known {
    std::uint64_t revision = 0;
    const char* missing = nullptr;
  };
  static std::unordered_map<Tag, Known> known;
  static const store::TagCacheRegistration registration([] { known.clear(); });
  if (auto it = known.find(body); it != known.end() && it->second.revision == s.revision()) return it->second.missing;
  if (known.size() >= 64) known.clear();
  const char* missing = nullptr;
  const store::Body* b = s.Get<store::Body>(body);
  if (!b) return nullptr;
  for (Tag ft : b->faces) {
    const store::Face* f = s.Get<store::Face>(ft);
    const store::SurfaceEnt* se = f ? s.Get<store::SurfaceEnt>(f->surface) : nullptr;
    if (!se || !se->geom) missing = "a face has no surface";
  }
  for (Tag vt : b->vertices) {
    const store::Vertex* v = s.Get<store::Vertex>(vt);
    const store::PointEnt* pt = v ? s.Get<store::PointEnt>(v->point) : nullptr;
    if (!missing && (!pt || !pt->geom)) missing = "a vertex has no point";
  }
  for (Tag et : b->edges) {
    const store::Edge* e = s.Get<store::Edge>(et);
    const store::CurveEnt* ce = e && e->curve ? s.Get<store::CurveEnt>(e->curve) : nullptr;
    if (!missing && e && e->curve && (!ce || !ce->geom)) missing = "an edge has no curve";
  }
  known[body] = Known{s.revision(), missing};
  return missing;
}

// The exact properties of a face and, when asked, the length of its edges; false when the face or one
// of its edges is not measured exactly (OCCT measures it then). With `area_only` the properties hold
// only the area (nothing else is asked of them), which faces on cylinders and cones give too.
bool ExactFace(const store::Session& s, const store::Face& f, bool with_outline, bool area_only, GProp_GProps& props,
               double& outline) {
  RegionMoments m;
  if (!PlanarFaceMoments(s, f, m)) {
    if (!area_only || !(CylinderFaceArea(s, f, m.amount) || ConeFaceArea(s, f, m.amount))) return false;
  }
  outline = 0.0;
  if (with_outline) {
    TagList seen;
    for (Tag l : f.loops)
      for (Tag fin : store::LoopFins(s, l)) {
        const store::Fin* fr = s.Get<store::Fin>(fin);
        if (!fr || !fr->edge || std::find(seen.begin(), seen.end(), fr->edge) != seen.end()) continue;
        seen.push_back(fr->edge);
        double len = 0.0;
        const store::Edge* e = s.Get<store::Edge>(fr->edge);
        if (!e || !ExactEdgeLength(s, *e, len)) return false;
        outline += len;
      }
  }
  props = KnownProps(m);
  return true;
}

// The exact properties of a sheet body whose faces are all measured exactly, with the length of its
// boundary (the edges with one fin) when asked.
bool ExactSheet(const store::Session& s, const store::Body& b, bool with_outline, GProp_GProps& props,
                double& outline) {
  if (b.body_type != store::BodyType::Sheet || b.faces.empty()) return false;
  GProp_GProps total;
  for (Tag ft : b.faces) {
    const store::Face* f = s.Get<store::Face>(ft);
    GProp_GProps p;
    double unused = 0.0;
    if (!f || !ExactFace(s, *f, false, false, p, unused)) return false;
    total.Add(p);
  }
  outline = 0.0;
  if (with_outline)
    for (Tag et : b.edges) {
      if (store::EdgeFins(s, et).size() != 1) continue;
      const store::Edge* e = s.Get<store::Edge>(et);
      double len = 0.0;
      if (!e || !ExactEdgeLength(s, *e, len)) return false;
      outline += len;
    }
  props = total;
  return true;
}


// The area of a face on a torus from its edges' curves in the surface's parameters (u about the axis,
// v about the tube): the area element r (R + r cos v) du dv is the derivative of
// -r (R v + r sin v) du, whose loop integral Green's theorem gives as the area. The face's parameters
// run on without a break over the face, seams included, as the theorem needs. Each curve is
// integrated by Gauss-Legendre, checked against its halves and refined where they differ. False on
// a torus whose tube reaches its axis, a missing curve or a piece that does not settle.
bool TorusFaceArea(const TopoDS_Face& face, double& area) {
  const BRepAdaptor_Surface surf(face, Standard_False);
  if (surf.GetType() != GeomAbs_Torus) return false;
  const gp_Torus torus = surf.Torus();
  const double R = torus.MajorRadius(), r = torus.MinorRadius();
  if (!(r > 0.0) || !(R > r)) return false;
  constexpr int kPoints = 10;
  static const std::pair<math_Vector, math_Vector> rule = [] {
    math_Vector x(1, kPoints), w(1, kPoints);
    math::GaussPoints(kPoints, x);
    math::GaussWeights(kPoints, w);
    return std::make_pair(x, w);
  }();
  // The sums of the integrand and of its size over [a, b].
  auto apply = [&](const Geom2d_Curve& c, double a, double b, double& sum, double& size) {
    const double m = 0.5 * (a + b), h = 0.5 * (b - a);
    sum = size = 0.0;
    gp_Pnt2d p;
    gp_Vec2d d;
    for (int i = 1; i <= kPoints; ++i) {
      c.D1(m + h * rule.first(i), p, d);
      const double q = rule.second(i) * h * d.X();
      sum -= r * (R * p.Y() + r * std::sin(p.Y())) * q;
      size += r * (R * (std::fabs(p.Y()) + 1.0) + r) * std::fabs(q);
    }
    return std::isfinite(sum);
  };
  std::function<bool(const Geom2d_Curve&, double, double, double, int, double&)> piece =
      [&](const Geom2d_Curve& c, double a, double b, double tol, int depth, double& out) {
        double whole = 0, l = 0, rr = 0, unused = 0;
        const double m = 0.5 * (a + b);
        if (!apply(c, a, b, whole, unused) || !apply(c, a, m, l, unused) || !apply(c, m, b, rr, unused)) return false;
        if (std::fabs(whole - (l + rr)) <= tol * (b - a)) {
          out += l + rr;
          return true;
        }
        return depth < 20 && piece(c, a, m, tol, depth + 1, out) && piece(c, m, b, tol, depth + 1, out);
      };
  double sum = 0.0;
  bool any = false;
  for (TopExp_Explorer ex(face, TopAbs_EDGE); ex.More(); ex.Next()) {
    const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
    if (e.Orientation() != TopAbs_FORWARD && e.Orientation() != TopAbs_REVERSED) continue;
    double a = 0, b = 0;
    const Handle(Geom2d_Curve) c = BRep_Tool::CurveOnSurface(e, face, a, b);
    if (c.IsNull() || !std::isfinite(a) || !std::isfinite(b) || !(b > a)) return false;
    double rough = 0, size = 0, along = 0;
    if (!apply(*c, a, b, rough, size) || !piece(*c, a, b, 1e-12 * size / (b - a), 0, along)) return false;
    sum += e.Orientation() == TopAbs_REVERSED ? -along : along;
    any = true;
  }
  area = std::fabs(sum);
  return any && std::isfinite(area) && area > 0.0;
}

// The length of the store edges, summed over the OCCT edges each maps to.
double EdgeLength(const bridge::ShapeMap& map, Tag edge, GProp_GProps* into) {
  auto it = map.edges.find(edge);
  if (it == map.edges.end()) return 0.0;
  double len = 0.0;
  for (const TopoDS_Edge& e : it->second) {
    GProp_GProps p;
    BRepGProp::LinearProperties(e, p);
    len += p.Mass();
    if (into) into->Add(p);
  }
  return len;
}

// The properties of one face and the length of its edges, as measured on one shape of its body.
// Recognition asks for the area of the same faces of an unchanged body again and again; while the
// shape cache hands out the same shape, the face's shape and so its measures are the same.
struct FaceMeasure {
  std::weak_ptr<const bridge::ShapeMap> map;  // keeps the map's address from being reused
  GProp_GProps props;
  double outline = 0.0;
};

std::unordered_map<Tag, FaceMeasure>& FaceMeasures() {
  static std::unordered_map<Tag, FaceMeasure> memo;
  static const store::TagCacheRegistration registration([] { memo.clear(); });
  if (memo.size() >= 1 << 14) memo.clear();
  return memo;
}

}  // namespace

}  // namespace kivu::pk::ops

using namespace kivu::pk;
using namespace kivu::pk::ops;

namespace kivu::pk::ops {
namespace {

// OCCT's integration of the volume or the surface of `shape`, a shape of the cached `held`, as a
// guarded call (the integration takes no progress range, and inside it OCCT projects and subdivides
// without end on some faces). The integration only reads the shape, but the cache hands the shape on
// to later callers, and the faceting writes its facets into it: a call given up keeps the map, and
// the cache lets go of it. False when the call was given up or refused (the budget has fired).
bool Integrate(OperationBudget& budget, const std::shared_ptr<const bridge::ShapeMap>& held, const TopoDS_Shape& shape,
               bool volume, GProp_GProps& props) {
  struct Integration {
    std::shared_ptr<const bridge::ShapeMap> held;
    TopoDS_Shape shape;
    GProp_GProps props;
  };
  auto run = std::make_shared<Integration>();
  run->held = held;
  run->shape = shape;
  const GuardedEnd end = RunGuarded(budget, "mass properties", [run, volume](const Message_ProgressRange&) {
    if (volume)
      BRepGProp::VolumeProperties(run->shape, run->props, kMassIntegrationTolerance);
    else
      BRepGProp::SurfaceProperties(run->shape, run->props, kMassIntegrationTolerance);
  });
  if (end != GuardedEnd::kFinished) {
    ForgetBodyShape(held);
    return false;
  }
  props = run->props;
  return true;
}

}  // namespace
}  // namespace kivu::pk::ops

extern "C" {

PK_ERROR_code_t PK_TOPOL_eval_mass_props(int n_topols, const PK_TOPOL_t topols[], double accuracy,
                                         const PK_TOPOL_eval_mass_props_o_t* options, double* amount,
                                         double* mass, PK_VECTOR_t* c_of_g, double m_of_i[9],
                                         double* periphery) {
  static const char* fn = "PK_TOPOL_eval_mass_props";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (n_topols < 1) return Fail(fn, PK_ERROR_bad_value, 0, "no topologies", 1);
    if (!topols) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, 2);
    if (!(accuracy > 0.0 && accuracy <= 1.0)) return Fail(fn, PK_ERROR_bad_value, 0, "the accuracy lies outside (0, 1]", 3);
    PK_TOPOL_eval_mass_props_o_t o;
    PK_TOPOL_eval_mass_props_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 3, 4)) return e;
      o = *options;
    }
    if (o.mass != PK_mass_no_c && o.mass != PK_mass_mass_c && o.mass != PK_mass_c_of_g_c && o.mass != PK_mass_m_of_i_c)
      return Fail(fn, PK_ERROR_bad_option_data, 0, "unknown mass option", 4);
    if (o.periphery != PK_mass_periphery_yes_c && o.periphery != PK_mass_periphery_no_c)
      return Fail(fn, PK_ERROR_bad_option_data, 0, "unknown periphery option", 4);
    if (o.bound == PK_mass_bound_yes_c || o.use_facets)
      return Fail(fn, PK_ERROR_unsupported_operation, 0, "error bounds and facet-based properties are not offered", 4);
    if (o.bound != PK_mass_bound_no_c) return Fail(fn, PK_ERROR_bad_option_data, 0, "unknown bound option", 4);
    if (o.single_1 != PK_mass_single_c || o.single_2 != PK_mass_single_c)
      return Fail(fn, PK_ERROR_bad_option_data, 0, "unknown option token", 4);
    const double density = o.is_density ? o.density : 1.0;
    if (!(std::isfinite(density) && density > 0.0)) return Fail(fn, PK_ERROR_bad_option_data, 0, "bad density", 4);

    const store::Session& s = store::TheSession();
    PK_CLASS_t kind = PK_CLASS_null;
    for (int i = 0; i < n_topols; ++i) {
      const PK_CLASS_t cls = s.ClassOfTag(topols[i]);
      if (cls == PK_CLASS_null) return Fail(fn, PK_ERROR_not_an_entity, topols[i], nullptr, 2);
      if (cls != PK_CLASS_body && cls != PK_CLASS_face && cls != PK_CLASS_edge)
        return Fail(fn, PK_ERROR_wrong_entity, topols[i], nullptr, 2);
      if (kind != PK_CLASS_null && cls != kind)
        return Fail(fn, PK_ERROR_wrong_entity, topols[i], "bodies, faces and edges cannot be mixed", 2);
      kind = cls;
    }
    // The maps are shared with the cache, not copied: a copy costs as much as the body is large.
    std::map<Tag, std::shared_ptr<const bridge::ShapeMap>> maps;
    auto map_of = [&](Tag body, const bridge::ShapeMap*& out) -> PK_ERROR_code_t {
      auto it = maps.find(body);
      if (it == maps.end()) {
        bridge::Status st;
        std::shared_ptr<const bridge::ShapeMap> cached = SharedBodyShape(s, body, st);
        if (!cached) return Fail(fn, st.code, body, st.message.c_str());
        it = maps.emplace(body, std::move(cached)).first;
      }
      out = it->second.get();
      return PK_ERROR_no_errors;
    };

    GProp_GProps total;
    double outline = 0.0;
    // OCCT's integration takes no progress range: the budget is polled before each integration, and a
    // spent budget fails the evaluation as any failure of OCCT's.
    OperationBudget budget("mass properties");
    try {
      for (int i = 0; i < n_topols; ++i) {
        if (budget.Expired()) return Fail(fn, PK_ERROR_operation_failed, topols[i], kBudgetSpentMessage);
        const Tag t = topols[i];
        const bridge::ShapeMap* m = nullptr;
        const bool with_outline = o.periphery == PK_mass_periphery_yes_c;
        const bool area_only = o.mass == PK_mass_no_c || o.mass == PK_mass_mass_c;
        if (kind == PK_CLASS_body) {
          const store::Body* b = s.Get<store::Body>(t);
          GProp_GProps p;
          double exact_outline = 0.0;
          if (const char* missing = MissingGeometry(s, t)) return Fail(fn, PK_ERROR_missing_geom, t, missing);
          if (ExactSheet(s, *b, with_outline, p, exact_outline)) {
            total.Add(p);
            outline += exact_outline;
            continue;
          }
          if (PK_ERROR_code_t e = map_of(t, m)) return e;
          const std::shared_ptr<const bridge::ShapeMap>& held = maps.at(t);
          if (b->body_type == store::BodyType::Solid) {
            if (!Integrate(budget, held, m->shape, true, p))
              return Fail(fn, PK_ERROR_operation_failed, t, kBudgetSpentMessage);
            // A solid's periphery is its surface area: integrated only when it is asked for.
            if (with_outline) {
              if (budget.Expired()) return Fail(fn, PK_ERROR_operation_failed, t, kBudgetSpentMessage);
              GProp_GProps a;
              if (!Integrate(budget, held, m->shape, false, a))
                return Fail(fn, PK_ERROR_operation_failed, t, kBudgetSpentMessage);
              outline += a.Mass();
            }
          } else if (!b->faces.empty()) {
            if (!Integrate(budget, held, m->shape, false, p))
              return Fail(fn, PK_ERROR_operation_failed, t, kBudgetSpentMessage);
            if (with_outline)
              for (Tag e : b->edges)
                if (store::EdgeFins(s, e).size() == 1) outline += EdgeLength(*m, e, nullptr);
          } else {
            for (Tag e : b->edges) EdgeLength(*m, e, &p);
          }
          total.Add(p);
        } else if (kind == PK_CLASS_face) {
          const store::Face* f = s.Get<store::Face>(t);
          {
            if (const char* missing = MissingGeometry(s, f->body)) return Fail(fn, PK_ERROR_missing_geom, f->body, missing);
            GProp_GProps p;
            double exact_outline = 0.0;
            if (ExactFace(s, *f, with_outline, area_only, p, exact_outline)) {
              total.Add(p);
              outline += exact_outline;
              continue;
            }
          }
          if (PK_ERROR_code_t e = map_of(f->body, m)) return e;
          const std::shared_ptr<const bridge::ShapeMap>& held = maps.at(f->body);
          auto& memo = FaceMeasures();
          if (auto it = memo.find(t); it != memo.end() && it->second.map.lock() == held) {
            total.Add(it->second.props);
            outline += it->second.outline;
            continue;
          }
          const TopoDS_Shape fs = m->ShapeOf(t);
          if (fs.IsNull()) return Fail(fn, PK_ERROR_missing_geom, t, "the face has no surface", 2);
          auto face_outline = [&]() {
            double len = 0.0;
            TagList seen;
            for (Tag l : f->loops)
              for (Tag fin : store::LoopFins(s, l)) {
                const store::Fin* fr = s.Get<store::Fin>(fin);
                if (!fr || !fr->edge || std::find(seen.begin(), seen.end(), fr->edge) != seen.end()) continue;
                seen.push_back(fr->edge);
                len += EdgeLength(*m, fr->edge, nullptr);
              }
            return len;
          };
          // A face on a torus asked only for its area has it from its edges (not kept: it holds no
          // centre or moments for a later question).
          double torus_area = 0.0;
          if (area_only && fs.ShapeType() == TopAbs_FACE && TorusFaceArea(TopoDS::Face(fs), torus_area)) {
            RegionMoments rm;
            rm.amount = torus_area;
            total.Add(KnownProps(rm));
            outline += face_outline();
            continue;
          }
          FaceMeasure measured;
          measured.map = held;
          if (!Integrate(budget, held, fs, false, measured.props))
            return Fail(fn, PK_ERROR_operation_failed, t, kBudgetSpentMessage);
          measured.outline = face_outline();
          total.Add(measured.props);
          outline += measured.outline;
          memo[t] = std::move(measured);
        } else {
          const store::Edge* e = s.Get<store::Edge>(t);
          if (PK_ERROR_code_t err = map_of(e->body, m)) return err;
          GProp_GProps p;
          EdgeLength(*m, t, &p);
          total.Add(p);
        }
      }
    } catch (const Standard_Failure& f) {
      return Fail(fn, PK_ERROR_operation_failed, 0, f.GetMessageString());
    }
    const double amt = total.Mass();
    if (amount) *amount = amt;
    if (o.mass != PK_mass_no_c && mass) *mass = amt * density;
    const bool has_centre = std::fabs(amt) > 0.0;
    if ((o.mass == PK_mass_c_of_g_c || o.mass == PK_mass_m_of_i_c) && c_of_g && has_centre) {
      const gp_Pnt c = total.CentreOfMass();
      *c_of_g = ToPk(Vec3{c.X(), c.Y(), c.Z()});
    }
    if (o.mass == PK_mass_m_of_i_c && m_of_i && has_centre) {
      const gp_Mat mi = total.MatrixOfInertia();
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m_of_i[3 * r + c] = mi(r + 1, c + 1) * density;
    }
    if (o.periphery == PK_mass_periphery_yes_c && periphery) *periphery = kind == PK_CLASS_edge ? 0.0 : outline;
    return PK_ERROR_no_errors;
  });
}

}  // extern "C"
