// Body, face and edge checks. Each option asks one family of tests:
//   corrupt    the store's records fit together (rings, chains, back references);
//   geom/bgeom every entity that needs geometry has it, and it is valid and not degenerate;
//   size_box   everything lies inside the size box;
//   top_geo    the geometry fits the topology (the layer's consistency check: vertices on curves and
//              surfaces, curves on their faces' surfaces, loops oriented);
//   loops/fa_X/sh  OCCT's shape analysis of the body's OCCT shape: loops sound and nested, faces not
//              crossing themselves, shells closed and oriented, solids not inside out;
//   fa_fa      faces of the body do not cross each other (OCCT's self-interference test).
#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <set>
#include <vector>

#include <BOPAlgo_CheckResult.hxx>
#include <BRepAlgoAPI_Check.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepCheck_ListOfStatus.hxx>
#include <BRepCheck_Result.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <NCollection_DataMap.hxx>
#include <Standard_Failure.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ShapeMapHasher.hxx>
#include <TopoDS.hxx>

#include "pk/api/pk_consistency.h"
#include "pk/bridge/Bridge.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/ops/Budget.h"
#include "pk/ops/GuardedCall.h"
#include "pk/ops/OpsCommon.h"
#include "pk/ops/OutwardSolids.h"
#include "pk/ops/PlanarLoop.h"
#include "pk/ops/ShapeCache.h"
#include "pk/store/PartOps.h"
#include "pk/store/TagCaches.h"

namespace kivu::pk::ops {

using namespace geom;

namespace {

constexpr double kSizeBox = 500.0;

// The families of tests asked for, read from an option record's token fields.
struct Asked {
  bool corrupt = true, geom = true, bgeom = true, size_box = true, top_geo = true, loops = true, fa_x = true,
       fa_fa = true, sh = true;
  int max_faults = 0;
};

// Reads a token field that takes its "yes" or "no" value; false after reporting bad option data.
bool Token(const char* fn, int value, int yes, int no, bool& on, PK_ERROR_code_t* err) {
  if (value == yes) on = true;
  else if (value == no) on = false;
  else {
    *err = Fail(fn, PK_ERROR_bad_option_data, 0, "unknown check option value", 2);
    return false;
  }
  return true;
}

bool MeshToken(const char* fn, int value, PK_ERROR_code_t* err) {
  if (value == PK_check_mesh_yes_c || value == PK_check_mesh_no_c) return true;
  *err = Fail(fn, PK_ERROR_bad_option_data, 0, "unknown check option value", 2);
  return false;
}

class Faults {
 public:
  explicit Faults(int max) : max_(max) {}
  bool Full() const { return max_ > 0 && static_cast<int>(list_.size()) >= max_; }
  void Add(PK_check_state_t state, Tag e1, Tag e2 = 0, const Vec3& p = {}) {
    if (Full()) return;
    for (const PK_check_fault_t& f : list_)
      if (f.state == state && f.entity_1 == e1 && f.entity_2 == e2) return;
    PK_check_fault_t f{};
    f.state = state;
    f.entity_1 = e1;
    f.entity_2 = e2;
    f.point = ToPk(p);
    list_.push_back(f);
  }
  const std::vector<PK_check_fault_t>& list() const { return list_; }

 private:
  int max_;
  std::vector<PK_check_fault_t> list_;
};

// The entities a check looks at: the whole body, or one face with its edges and vertices, or one edge
// with its vertices.
struct Scope {
  Tag body = 0;
  std::set<Tag> faces, edges, vertices;
  bool whole = true;
  bool Has(Tag t) const { return whole || faces.count(t) || edges.count(t) || vertices.count(t); }
};

Scope BodyScope(const store::Session& s, Tag body) {
  Scope sc;
  sc.body = body;
  const store::Body* b = s.Get<store::Body>(body);
  sc.faces.insert(b->faces.begin(), b->faces.end());
  sc.edges.insert(b->edges.begin(), b->edges.end());
  sc.vertices.insert(b->vertices.begin(), b->vertices.end());
  return sc;
}

void AddEdge(const store::Session& s, Scope& sc, Tag e) {
  sc.edges.insert(e);
  if (const store::Edge* er = s.Get<store::Edge>(e)) {
    if (er->start) sc.vertices.insert(er->start);
    if (er->end) sc.vertices.insert(er->end);
  }
}

bool Degenerate(const Curve& c) {
  const double tol = ops::Precision();
  switch (c.Kind()) {
    case CurveKind::Circle: return !(static_cast<const Circle&>(c).Data().radius > tol);
    case CurveKind::Ellipse: {
      const auto& d = static_cast<const Ellipse&>(c).Data();
      return !(d.minor_radius > tol && d.major_radius >= d.minor_radius - tol);
    }
    case CurveKind::Line: return !(Norm(static_cast<const Line&>(c).Data().direction) > 0.5);
    default: return false;
  }
}

bool Degenerate(const Surface& f) {
  const double tol = ops::Precision();
  switch (f.Kind()) {
    case SurfaceKind::Cylinder: return !(static_cast<const Cylinder&>(f).Data().radius > tol);
    case SurfaceKind::Sphere: return !(static_cast<const Sphere&>(f).Data().radius > tol);
    case SurfaceKind::Torus: {
      const auto& d = static_cast<const Torus&>(f).Data();
      return !(d.minor_radius > tol) || std::fabs(d.major_radius) <= tol;
    }
    case SurfaceKind::Plane: return !(Norm(static_cast<const Plane&>(f).Data().normal) > 0.5);
    default: return false;
  }
}

bool Valid(const Curve& c) {
  if (c.Kind() == CurveKind::BCurve) return static_cast<const BCurve&>(c).IsValid();
  return true;
}

bool Valid(const Surface& f) {
  if (f.Kind() == SurfaceKind::BSurface) return static_cast<const BSurface&>(f).IsValid();
  return true;
}

void CheckGeometry(const store::Session& s, const Scope& sc, const Asked& a, Faults& out) {
  for (Tag t : sc.faces) {
    const store::Face* f = s.Get<store::Face>(t);
    const store::SurfaceEnt* se = f && f->surface ? s.Get<store::SurfaceEnt>(f->surface) : nullptr;
    if (!se || !se->geom) {
      out.Add(PK_TOPOL_state_no_geom_c, t);
      continue;
    }
    if (se->geom->IsEvaluable() && a.bgeom && !Valid(*se->geom)) out.Add(PK_ENTITY_state_invalid_c, t, f->surface);
    else if (se->geom->IsEvaluable() && Degenerate(*se->geom)) out.Add(PK_GEOM_state_degenerate_c, t, f->surface);
  }
  for (Tag t : sc.edges) {
    const store::Edge* e = s.Get<store::Edge>(t);
    if (!e) continue;
    if (!e->curve) {
      bool fin_curves = false;
      for (Tag fin : store::EdgeFins(s, t))
        if (const store::Fin* fr = s.Get<store::Fin>(fin); fr && fr->curve) fin_curves = true;
      const bool apex = e->start != 0 && e->start == e->end;  // a cone's apex: an edge without a curve
      if (!fin_curves && !apex) out.Add(PK_TOPOL_state_no_geom_c, t);
      continue;
    }
    const store::CurveEnt* ce = s.Get<store::CurveEnt>(e->curve);
    if (!ce || !ce->geom) {
      out.Add(PK_TOPOL_state_no_geom_c, t);
      continue;
    }
    if (ce->geom->IsEvaluable() && a.bgeom && !Valid(*ce->geom)) out.Add(PK_ENTITY_state_invalid_c, t, e->curve);
    else if (ce->geom->IsEvaluable() && Degenerate(*ce->geom)) out.Add(PK_GEOM_state_degenerate_c, t, e->curve);
  }
  for (Tag t : sc.vertices) {
    Vec3 p;
    if (!VertexPosition(s, t, p)) out.Add(PK_TOPOL_state_no_geom_c, t);
  }
}

void CheckSizeBox(const store::Session& s, const Scope& sc, Faults& out) {
  auto outside = [](const double b[6]) {
    for (int i = 0; i < 6; ++i)
      if (!std::isfinite(b[i]) || std::fabs(b[i]) > kSizeBox * (1.0 + 1e-12)) return true;
    return false;
  };
  for (Tag t : sc.faces) {
    double b[6];
    if (TopolBox(s, t, b) && outside(b)) out.Add(PK_TOPOL_state_size_box_c, t);
  }
  for (Tag t : sc.edges) {
    double b[6];
    if (TopolBox(s, t, b) && outside(b)) out.Add(PK_TOPOL_state_size_box_c, t);
  }
  for (Tag t : sc.vertices) {
    Vec3 p;
    if (VertexPosition(s, t, p)) {
      const double b[6] = {p.x, p.y, p.z, p.x, p.y, p.z};
      if (outside(b)) out.Add(PK_TOPOL_state_size_box_c, t);
    }
  }
}

void CheckTopGeo(const Scope& sc, Faults& out) {
  ConsistencyOptions opt;
  opt.max_faults = 1000;
  ConsistencyReport rep;
  if (CheckBodyConsistency(sc.body, opt, &rep) != PK_ERROR_no_errors) {
    out.Add(PK_TOPOL_state_check_fail_c, sc.body);
    return;
  }
  for (const ConsistencyFault& f : rep.faults)
    if (sc.Has(f.entity_1) || sc.Has(f.entity_2))
      out.Add(f.state, f.entity_1, f.entity_2, Vec3{f.point[0], f.point[1], f.point[2]});
}

// Loops of a face that touch each other or themselves: a vertex of the face lying on one of the face's
// edges away from that edge's own vertices. The face's boundary then does not part it cleanly from
// the rest of its surface (and faceting cannot follow it).
void CheckLoopContacts(const store::Session& s, const Scope& sc, Faults& out) {
  for (Tag face : sc.faces) {
    const store::Face* f = s.Get<store::Face>(face);
    if (!f) continue;
    std::set<Tag> edges, vertices;
    for (Tag l : f->loops)
      for (Tag fin : store::LoopFins(s, l))
        if (const store::Fin* fr = s.Get<store::Fin>(fin)) {
          if (fr->vertex) vertices.insert(fr->vertex);
          if (const store::Edge* e = fr->edge ? s.Get<store::Edge>(fr->edge) : nullptr) {
            edges.insert(fr->edge);
            if (e->start) vertices.insert(e->start);
            if (e->end) vertices.insert(e->end);
          }
        }
    if (edges.size() < 2) continue;
    // The box of each edge of the face, made once for all the face's vertices.
    struct EdgeBoxOf {
      Tag edge;
      const store::Edge* record;
      bool boxed;
      double box[6];
    };
    std::vector<EdgeBoxOf> boxes;
    boxes.reserve(edges.size());
    for (Tag e : edges) {
      EdgeBoxOf b{e, s.Get<store::Edge>(e), false, {}};
      if (b.record->curve) b.boxed = TopolBox(s, e, b.box);
      boxes.push_back(b);
    }
    for (Tag v : vertices) {
      Vec3 p;
      if (!VertexPosition(s, v, p)) continue;
      const store::Vertex* vr = s.Get<store::Vertex>(v);
      for (const EdgeBoxOf& eb : boxes) {
        const Tag e = eb.edge;
        const store::Edge* er = eb.record;
        if (!er->curve || er->start == v || er->end == v) continue;
        const double* box = eb.box;
        const double tol = std::max({10.0 * ops::Precision(), er->tolerance, vr->tolerance});
        if (eb.boxed && (p.x < box[0] - tol || p.y < box[1] - tol || p.z < box[2] - tol || p.x > box[3] + tol ||
                         p.y > box[4] + tol || p.z > box[5] + tol))
          continue;
        NearestResult r;
        if (NearestOnTopol(s, e, p, r) && r.entity == e && r.distance <= tol) {
          out.Add(PK_FACE_state_bad_loops_c, face, e, p);
          break;
        }
      }
      if (out.Full()) return;
    }
  }
}

// OCCT's statuses of shape analysis, as fault states of the store entities they concern.
void CheckShapes(const store::Session& s, const Scope& sc, const Asked& a, Faults& out) {
  bridge::Status st;
  const std::shared_ptr<const bridge::ShapeMap> cached = SharedBodyShape(s, sc.body, st);
  if (!cached) {
    out.Add(PK_TOPOL_state_check_fail_c, sc.body);
    return;
  }
  const bridge::ShapeMap& m = *cached;
  // The store entity of an OCCT sub-shape; wires stand for their face.
  auto tag_of = [&](const TopoDS_Shape& sh, const TopoDS_Shape& context) -> Tag {
    Tag t = m.TagOf(sh);
    if (!t && !context.IsNull()) t = m.TagOf(context);
    return t;
  };
  auto report = [&](BRepCheck_Status status, const TopoDS_Shape& sh, const TopoDS_Shape& context) {
    const TopAbs_ShapeEnum type = sh.ShapeType();
    Tag e1 = tag_of(sh, context);
    switch (status) {
      case BRepCheck_NoError:
      case BRepCheck_InvalidPolygonOnTriangulation:
      case BRepCheck_InvalidToleranceValue:
        return;
      case BRepCheck_SelfIntersectingWire:
        if (a.fa_x && sc.Has(e1)) out.Add(PK_FACE_state_self_int_c, e1);
        return;
      case BRepCheck_EmptyWire:
      case BRepCheck_RedundantEdge:
      case BRepCheck_InvalidWire:
      case BRepCheck_RedundantWire:
      case BRepCheck_IntersectingWires:
      case BRepCheck_InvalidImbricationOfWires:
        if (a.loops && sc.Has(e1)) out.Add(PK_FACE_state_bad_loops_c, e1);
        return;
      case BRepCheck_NotClosed:
      case BRepCheck_NotConnected:
      case BRepCheck_BadOrientationOfSubshape:
        if (type == TopAbs_WIRE || type == TopAbs_FACE) {
          if (a.loops && sc.Has(e1)) out.Add(PK_FACE_state_bad_loops_c, e1);
        } else if (a.sh && sc.whole) {
          out.Add(PK_SHELL_state_bad_topol_geom_c, e1 ? e1 : sc.body);
        }
        return;
      case BRepCheck_FreeEdge:
        if (a.sh && sc.Has(e1)) out.Add(PK_EDGE_state_open_c, e1);
        return;
      case BRepCheck_EmptyShell:
      case BRepCheck_RedundantFace:
      case BRepCheck_UnorientableShape:
        if (a.sh && sc.whole) out.Add(PK_SHELL_state_bad_topol_geom_c, e1 ? e1 : sc.body);
        return;
      case BRepCheck_InvalidImbricationOfShells:
      case BRepCheck_EnclosedRegion:
      case BRepCheck_BadOrientation:
        if (a.sh && sc.whole) out.Add(PK_REGION_state_bad_shells_c, e1 ? e1 : sc.body);
        return;
      default:
        // Edge and vertex geometry statuses: the consistency check judges the store's own geometry.
        return;
    }
  };
  // The analyzer and the volume integration take no progress range: the budget is polled before each,
  // and a check it stops reports that the check failed, as for any failure of OCCT's check.
  OperationBudget budget("shape check");
  try {
    if (budget.Expired()) {
      out.Add(PK_TOPOL_state_check_fail_c, sc.body);
      return;
    }
    // Parallel analysis pays for itself on large bodies only: on the small sheets recognition checks
    // by the hundred, starting the threads costs more than the analysis.
    const store::Body* body = s.Get<store::Body>(sc.body);
    const bool parallel = body && body->faces.size() + body->edges.size() > 256;
    // The analysis and the volume integration run as guarded calls (inside one face's or edge's
    // analysis OCCT projects and intersects without asking anyone). They only read the shape, which
    // the cache hands on to later callers and the faceting writes its facets into: a call given up
    // keeps the map, the cache lets go of it, and the body is reported as not checked.
    struct Analysis {
      std::shared_ptr<const bridge::ShapeMap> held;
      std::unique_ptr<BRepCheck_Analyzer> analyzer;
      double volume = 0.0;
    };
    auto run = std::make_shared<Analysis>();
    run->held = cached;
    const auto given_up = [&](GuardedEnd end) {
      if (end == GuardedEnd::kFinished) return false;
      ForgetBodyShape(cached);
      out.Add(PK_TOPOL_state_check_fail_c, sc.body);
      return true;
    };
    if (given_up(RunGuarded(budget, "shape check", [run, parallel](const Message_ProgressRange&) {
          run->analyzer = std::make_unique<BRepCheck_Analyzer>(run->held->shape, Standard_True,
                                                               parallel ? Standard_True : Standard_False);
        })))
      return;
    const BRepCheck_Analyzer& an = *run->analyzer;
    if (!an.IsValid()) {
      TopTools_IndexedMapOfShape subs;
      for (TopAbs_ShapeEnum t : {TopAbs_SOLID, TopAbs_SHELL, TopAbs_FACE, TopAbs_WIRE, TopAbs_EDGE})
        TopExp::MapShapes(m.shape, t, subs);
      for (int i = 1; i <= subs.Extent() && !out.Full(); ++i) {
        const TopoDS_Shape& sh = subs(i);
        if (!an.IsValid(sh)) {
          const opencascade::handle<BRepCheck_Result>& r = an.Result(sh);
          if (r.IsNull()) continue;
          for (BRepCheck_ListOfStatus::Iterator it(r->Status()); it.More(); it.Next()) report(it.Value(), sh, TopoDS_Shape());
          for (r->InitContextIterator(); r->MoreShapeInContext(); r->NextShapeInContext())
            for (BRepCheck_ListOfStatus::Iterator it(r->StatusOnShape()); it.More(); it.Next())
              report(it.Value(), sh, r->ContextualShape());
        }
      }
    }
    // A solid whose faces enclose a negative volume is inside out. A body whose solids were measured
    // and turned outward as they were made, unchanged since, is not measured again.
    const store::Body* b = s.Get<store::Body>(sc.body);
    if (a.sh && sc.whole && b->body_type == store::BodyType::Solid) {
      if (budget.Expired()) {
        out.Add(PK_TOPOL_state_check_fail_c, sc.body);
        return;
      }
    }
    if (a.sh && sc.whole && b->body_type == store::BodyType::Solid && !KnownOutwardSolids(s, sc.body)) {
      if (given_up(RunGuarded(budget, "shape check", [run](const Message_ProgressRange&) {
            GProp_GProps p;
            BRepGProp::VolumeProperties(run->held->shape, p);
            run->volume = p.Mass();
          })))
        return;
      if (run->volume < 0.0) out.Add(PK_BODY_state_inside_out_c, sc.body);
    }
    // Only a pair of faces can interfere: a body of one face (the sheets recognition makes from
    // profiles, again and again) is spared the test.
    if (a.fa_fa && sc.whole && !out.Full() && b->faces.size() >= 2) {
      // The self-interference test runs on a copy of the topology that carries the p-curves of edges
      // on planes (the shape itself stays as the check found it).
      BRepBuilderAPI_Copy copy(m.shape, Standard_False, Standard_False);
      const TopoDS_Shape& work = copy.Shape();
      bridge::AddPlanePCurves(work);
      NCollection_DataMap<TopoDS_Shape, Tag, TopTools_ShapeMapHasher> face_tags;
      for (TopExp_Explorer fx(m.shape, TopAbs_FACE); fx.More(); fx.Next())
        face_tags.Bind(copy.ModifiedShape(fx.Current()), m.TagOf(fx.Current()));
      // The test intersects every pair of faces (the pave filler's edge-face and face-face
      // intersections, inside which OCCT does not ask its budget): it runs as a guarded call on the
      // copy, which nothing else holds, and hands back the faces of each crossing it found.
      auto crossings = std::make_shared<std::vector<std::vector<TopoDS_Shape>>>();
      OperationBudget self_budget("self-interference check");
      const GuardedEnd end =
          RunGuarded(self_budget, "self-interference check", [crossings, work](const Message_ProgressRange& range) {
            BRepAlgoAPI_Check check;
            check.SetData(work, Standard_False, Standard_True);
            check.SetRunParallel(Standard_True);
            check.Perform(range);
            for (const BOPAlgo_CheckResult& r : check.Result()) {
              if (r.GetCheckStatus() != BOPAlgo_SelfIntersect) continue;
              std::vector<TopoDS_Shape> faces;
              for (const TopoDS_Shape& f : r.GetFaultyShapes1())
                if (f.ShapeType() == TopAbs_FACE) faces.push_back(f);
              crossings->push_back(std::move(faces));
            }
          });
      if (end != GuardedEnd::kFinished || self_budget.Fired()) {
        out.Add(PK_TOPOL_state_check_fail_c, sc.body);
        return;
      }
      // Pairs of faces that cross, in tag order whatever order the parallel test found them in.
      std::vector<std::pair<Tag, Tag>> pairs;
      for (const std::vector<TopoDS_Shape>& crossing : *crossings) {
        std::vector<Tag> faces;
        for (const TopoDS_Shape& f : crossing) {
          const Tag* t = face_tags.Seek(f);
          faces.push_back(t ? *t : 0);
        }
        if (faces.size() >= 2 && faces[0] && faces[1] && faces[0] != faces[1])
          pairs.emplace_back(std::min(faces[0], faces[1]), std::max(faces[0], faces[1]));
      }
      std::sort(pairs.begin(), pairs.end());
      for (const auto& [f1, f2] : pairs) out.Add(PK_FACE_state_bad_face_face_c, f1, f2);
    }
  } catch (const Standard_Failure&) {
    out.Add(PK_TOPOL_state_check_fail_c, sc.body);
  }
}

// The families of tests a check asks for, as one key (the number of faults it may stop at aside: a
// check that found none ran every test it was asked for).
unsigned FamiliesOf(const Asked& a) {
  const bool families[] = {a.corrupt, a.geom, a.bgeom, a.size_box, a.top_geo, a.loops, a.fa_x, a.fa_fa, a.sh};
  unsigned key = 0;
  for (bool on : families) key = (key << 1) | (on ? 1u : 0u);
  return key;
}

// Whole bodies found free of faults, with the families of tests they passed: the tests look at the
// body's topology and geometry alone, never at its attributes, so a body whose records but its
// attributes are as they were then passes them again (recognition checks one body again and again
// while it only marks its faces). A check that finds a fault, or that the operation budget stops, is
// not kept.
struct CleanCheck {
  store::ShapeSnapshot body;
  unsigned families = 0;
};

std::list<CleanCheck>& CleanChecks() {
  static std::list<CleanCheck> clean;
  static const store::TagCacheRegistration registration([] { clean.clear(); });
  return clean;
}

constexpr std::size_t kCleanChecks = 16;

// Whether the body passed these families of tests and is unchanged since; a kept pass that no longer
// holds is dropped. A kept pass stands for a check that hands its work to OCCT under the operation
// budget: a budget spent before anything runs refuses it, as it refuses the check, which then runs
// and says that it could not finish.
bool KnownClean(const store::Session& s, Tag body, unsigned families) {
  std::list<CleanCheck>& clean = CleanChecks();
  if (clean.empty()) return false;
  if (OperationBudget budget("shape check"); budget.Expired()) return false;
  for (auto it = clean.begin(); it != clean.end();) {
    if (it->body.part() != body || it->families != families) {
      ++it;
      continue;
    }
    if (it->body.Holds(s)) {
      clean.splice(clean.begin(), clean, it);
      return true;
    }
    it = clean.erase(it);
  }
  return false;
}

void KeepClean(const store::Session& s, Tag body, unsigned families) {
  std::list<CleanCheck>& clean = CleanChecks();
  clean.push_front(CleanCheck{store::ShapeSnapshot(s, body), families});
  if (clean.size() > kCleanChecks) clean.pop_back();
}

PK_ERROR_code_t RunChecks(const Scope& sc, const Asked& a, int* n_faults, PK_check_fault_t** faults) {
  const store::Session& s = store::TheSession();
  const unsigned families = FamiliesOf(a);
  if (sc.whole && KnownClean(s, sc.body, families)) {
    HandOut(std::vector<PK_check_fault_t>{}, n_faults, faults);
    return PK_ERROR_no_errors;
  }
  Faults out(a.max_faults);
  if (a.corrupt) {
    const std::string why = store::CheckBodyStructure(s, sc.body);
    if (!why.empty()) {
      out.Add(PK_BODY_state_corrupt_c, sc.body);
      HandOut(out.list(), n_faults, faults);
      return PK_ERROR_no_errors;  // nothing further can be trusted
    }
  }
  if (a.geom) CheckGeometry(s, sc, a, out);
  if (a.size_box && !out.Full()) CheckSizeBox(s, sc, out);
  if (a.top_geo && !out.Full()) CheckTopGeo(sc, out);
  // A sheet of one planar loop of lines and arcs that the store's own tests passed is judged in its
  // plane, exactly, without building its OCCT shape; any other body, or a loop too near the limits
  // of that judgement, goes to the contact test and OCCT's analysis. A sound loop keeps its vertices
  // farther from the edges that do not end at them than any vertex or edge tolerance reaches, where
  // the contact test could find nothing.
  const bool shapes = a.loops || a.fa_x || a.sh || a.fa_fa;
  const bool judged =
      shapes && sc.whole && out.list().empty() && JudgePlanarLoopSheet(s, sc.body) == PlanarLoopVerdict::Sound;
  if (!judged) {
    if (a.loops && !out.Full()) CheckLoopContacts(s, sc, out);
    if (shapes && !out.Full()) CheckShapes(s, sc, a, out);
  }
  if (sc.whole && out.list().empty()) KeepClean(s, sc.body, families);
  HandOut(out.list(), n_faults, faults);
  return PK_ERROR_no_errors;
}

}  // namespace

}  // namespace kivu::pk::ops

using namespace kivu::pk;
using namespace kivu::pk::ops;

extern "C" {

PK_ERROR_code_t PK_BODY_check(PK_BODY_t body, const PK_BODY_check_o_t* options, int* n_faults,
                              PK_check_fault_t** faults) {
  static const char* fn = "PK_BODY_check";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!n_faults || !faults) return Fail(fn, PK_ERROR_null_arg_address);
    PK_ERROR_code_t err = 0;
    const store::Body* b = Lookup<store::Body>(fn, body, &err);
    if (!b) return err;
    PK_BODY_check_o_t o;
    PK_BODY_check_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 4, 2)) return e;
      const PK_BODY_check_o_t defaults = o;
      o = *options;
      if (options->o_t_version < 4) {
        o.corrupt = defaults.corrupt;
        o.nmnl_geom = defaults.nmnl_geom;
        o.self_int = defaults.self_int;
        o.tolerances = defaults.tolerances;
      }
    }
    if (o.max_faults < 0) return Fail(fn, PK_ERROR_bad_option_data, 0, "negative fault count", 2);
    Asked a;
    a.max_faults = o.max_faults;
    bool unused = false;
    if (!Token(fn, o.geom, PK_check_geom_yes_c, PK_check_geom_no_c, a.geom, &err) ||
        !Token(fn, o.bgeom, PK_check_bgeom_yes_c, PK_check_bgeom_no_c, a.bgeom, &err) || !MeshToken(fn, o.mesh, &err) ||
        !Token(fn, o.top_geo, PK_check_top_geo_yes_c, PK_check_top_geo_no_c, a.top_geo, &err) ||
        !Token(fn, o.size_box, PK_check_size_box_yes_c, PK_check_size_box_no_c, a.size_box, &err) ||
        !Token(fn, o.fa_X, PK_check_fa_X_yes_c, PK_check_fa_X_no_c, a.fa_x, &err) ||
        !Token(fn, o.loops, PK_check_loops_yes_c, PK_check_loops_no_c, a.loops, &err) ||
        !Token(fn, o.fa_fa, PK_check_fa_fa_yes_c, PK_check_fa_fa_no_c, a.fa_fa, &err) ||
        !Token(fn, o.sh, PK_check_sh_yes_c, PK_check_sh_no_c, a.sh, &err) ||
        !Token(fn, o.corrupt, PK_check_corrupt_yes_c, PK_check_corrupt_no_c, a.corrupt, &err) ||
        !Token(fn, o.nmnl_geom, PK_check_nmnl_geom_yes_c, PK_check_nmnl_geom_no_c, unused, &err) ||
        !Token(fn, o.self_int, PK_check_self_int_yes_c, PK_check_self_int_no_c, unused, &err) ||
        !Token(fn, o.tolerances, PK_check_tolerances_yes_c, PK_check_tolerances_no_c, unused, &err))
      return err;
    if (b->faces.empty() && b->edges.empty() && b->vertices.empty())
      return Fail(fn, PK_ERROR_check_not_run, body, "an empty body cannot be checked");
    return RunChecks(BodyScope(store::TheSession(), body), a, n_faults, faults);
  });
}

PK_ERROR_code_t PK_FACE_check(PK_FACE_t face, const PK_FACE_check_o_t* options, int* n_faults,
                              PK_check_fault_t** faults) {
  static const char* fn = "PK_FACE_check";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!n_faults || !faults) return Fail(fn, PK_ERROR_null_arg_address);
    PK_ERROR_code_t err = 0;
    const store::Face* f = Lookup<store::Face>(fn, face, &err);
    if (!f) return err;
    PK_FACE_check_o_t o;
    PK_FACE_check_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t e = CheckVersion(fn, options->o_t_version, 3, 2)) return e;
      o = *options;
    }
    if (o.max_faults < 0) return Fail(fn, PK_ERROR_bad_option_data, 0, "negative fault count", 2);
    Asked a;
    a.max_faults = o.max_faults;
    a.fa_fa = false;
    a.sh = false;
    a.loops = true;
    bool unused = false;
    if (!Token(fn, o.geom, PK_check_geom_yes_c, PK_check_geom_no_c, a.geom, &err) ||
        !Token(fn, o.bgeom, PK_check_bgeom_yes_c, PK_check_bgeom_no_c, a.bgeom, &err) || !MeshToken(fn, o.mesh, &err) ||
        !Token(fn, o.top_geo, PK_check_top_geo_yes_c, PK_check_top_geo_no_c, a.top_geo, &err) ||
        !Token(fn, o.size_box, PK_check_size_box_yes_c, PK_check_size_box_no_c, a.size_box, &err) ||
        !Token(fn, o.fa_X, PK_check_fa_X_yes_c, PK_check_fa_X_no_c, a.fa_x, &err) ||
        !Token(fn, o.corrupt, PK_check_corrupt_yes_c, PK_check_corrupt_no_c, a.corrupt, &err) ||
        !Token(fn, o.nmnl_geom, PK_check_nmnl_geom_yes_c, PK_check_nmnl_geom_no_c, unused, &err) ||
        !Token(fn, o.tolerances, PK_check_tolerances_yes_c, PK_check_tolerances_no_c, unused, &err))
      return err;
    const store::Session& s = store::TheSession();
    Scope sc;
    sc.body = f->body;
    sc.whole = false;
    sc.faces.insert(face);
    for (Tag l : f->loops)
      for (Tag fin : store::LoopFins(s, l))
        if (const store::Fin* fr = s.Get<store::Fin>(fin)) {
          if (fr->edge) AddEdge(s, sc, fr->edge);
          if (fr->vertex) sc.vertices.insert(fr->vertex);
        }
    return RunChecks(sc, a, n_faults, faults);
  });
}

PK_ERROR_code_t PK_EDGE_check(PK_EDGE_t edge, const PK_EDGE_check_o_t* options, int* n_faults,
                              PK_check_fault_t** faults) {
  static const char* fn = "PK_EDGE_check";
  return Guard(fn, [&]() -> PK_ERROR_code_t {
    if (PK_ERROR_code_t e = CheckStarted(fn)) return e;
    if (!n_faults || !faults) return Fail(fn, PK_ERROR_null_arg_address);
    PK_ERROR_code_t err = 0;
    const store::Edge* e = Lookup<store::Edge>(fn, edge, &err);
    if (!e) return err;
    PK_EDGE_check_o_t o;
    PK_EDGE_check_o_init(&o);
    if (options) {
      if (PK_ERROR_code_t ec = CheckVersion(fn, options->o_t_version, 3, 2)) return ec;
      o = *options;
    }
    if (o.max_faults < 0) return Fail(fn, PK_ERROR_bad_option_data, 0, "negative fault count", 2);
    Asked a;
    a.max_faults = o.max_faults;
    a.loops = a.fa_x = a.fa_fa = a.sh = false;
    a.size_box = true;
    bool unused = false;
    if (!Token(fn, o.geom, PK_check_geom_yes_c, PK_check_geom_no_c, a.geom, &err) ||
        !Token(fn, o.bgeom, PK_check_bgeom_yes_c, PK_check_bgeom_no_c, a.bgeom, &err) || !MeshToken(fn, o.mesh, &err) ||
        !Token(fn, o.top_geo, PK_check_top_geo_yes_c, PK_check_top_geo_no_c, a.top_geo, &err) ||
        !Token(fn, o.corrupt, PK_check_corrupt_yes_c, PK_check_corrupt_no_c, a.corrupt, &err) ||
        !Token(fn, o.nmnl_geom, PK_check_nmnl_geom_yes_c, PK_check_nmnl_geom_no_c, unused, &err) ||
        !Token(fn, o.tolerances, PK_check_tolerances_yes_c, PK_check_tolerances_no_c, unused, &err))
      return err;
    Scope sc;
    sc.body = e->body;
    sc.whole = false;
    AddEdge(store::TheSession(), sc, edge);
    return RunChecks(sc, a, n_faults, faults);
  });
}

}  // extern "C"
