// Topology queries over the store.
#include "pk/api/pk_topol.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pk/api/pk_attrib.h"
#include "pk/api/pk_internal.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/geometry/Curve.h"
#include "pk/geometry/Numeric.h"
#include "pk/geometry/Point.h"
#include "pk/geometry/Surface.h"
#include "pk/geometry/WarmMemo.h"
#include "pk/store/PartOps.h"
#include "pk/store/TagCaches.h"
#include "pk/xt/JobPool.h"

using namespace kivu::pk;
using store::Tag;
using store::TagList;
namespace geom = kivu::pk::geom;

namespace {

store::Session& S() { return store::TheSession(); }

// The fins of a loop as the interface sees them: none for an isolated (vertex) loop.
TagList VisibleLoopFins(Tag loop) {
  TagList fins = store::LoopFins(S(), loop);
  if (fins.size() == 1) {
    const store::Fin* f = S().Get<store::Fin>(fins[0]);
    if (f && f->edge == 0) fins.clear();
  }
  return fins;
}

// The vertex of an isolated loop, or 0.
Tag IsolatedVertex(const store::Loop& l) {
  const store::Fin* f = S().Get<store::Fin>(l.first_fin);
  return (f && f->edge == 0) ? f->vertex : 0;
}

// Start and end vertex of a fin in the fin's direction.
void FinEnds(const store::Fin& f, Tag& start, Tag& end) {
  start = end = 0;
  const store::Edge* e = S().Get<store::Edge>(f.edge);
  if (!e) {
    start = end = f.vertex;
    return;
  }
  start = f.positive ? e->start : e->end;
  end = f.positive ? e->end : e->start;
}

void AddUnique(TagList& out, std::unordered_set<Tag>& seen, Tag t) {
  if (t && seen.insert(t).second) out.push_back(t);
}

// ---- Loop classification -----------------------------------------------------------------------

bool VertexPos(Tag v, geom::Vec3& p) {
  const store::Vertex* vx = S().Get<store::Vertex>(v);
  if (!vx) return false;
  const store::PointEnt* pt = S().Get<store::PointEnt>(vx->point);
  if (!pt || !pt->geom) return false;
  p = pt->geom->Pvec();
  return true;
}

std::shared_ptr<const geom::Curve> CurveOf(Tag c) {
  const store::CurveEnt* ce = S().Get<store::CurveEnt>(c);
  return ce ? ce->geom : nullptr;
}

// What a fin's positions are sampled from: a run over [t0, t1] of a curve in n steps, or a single
// point. The positions are a function of these alone (the curve is held, so that its address names the
// same geometry while the run is kept).
struct FinRun {
  std::shared_ptr<const geom::Curve> c;  // null for a point
  double t0 = 0.0, t1 = 0.0;
  int n = 0;
  geom::Vec3 point;
  bool operator==(const FinRun& o) const {
    return c == o.c && t0 == o.t0 && t1 == o.t1 && n == o.n && point.x == o.point.x && point.y == o.point.y &&
           point.z == o.point.z;
  }
};

// The run of a fin in the fin's direction, its start included and its end left out (the next fin
// starts there). An edge without usable geometry gives its start vertex alone.
void PlanFin(const store::Fin& f, std::vector<FinRun>& out) {
  const store::Edge* e = S().Get<store::Edge>(f.edge);
  if (!e) return;
  Tag vs = 0, ve = 0;
  FinEnds(f, vs, ve);
  std::shared_ptr<const geom::Curve> c = CurveOf(e->curve);
  if (!c) c = CurveOf(f.curve);
  FinRun point;
  if (!c || !c->IsEvaluable() || c->Dimension() != 3) {
    if (VertexPos(vs, point.point)) out.push_back(point);
    return;
  }
  const geom::ParamInfo pi = c->Param();
  const double period = pi.range.Length();
  // Direction along the curve: the edge runs along the curve when its sense is '+'.
  const bool along = (e->curve ? c->IsPositive() : true) == f.positive;
  double t0 = 0.0, t1 = 0.0;
  geom::Vec3 ps, pe;
  if (vs == 0 || !VertexPos(vs, ps) || !VertexPos(ve, pe)) {
    if (!std::isfinite(pi.range.low) || !std::isfinite(pi.range.high)) return;
    t0 = along ? pi.range.low : pi.range.high;
    t1 = along ? pi.range.high : pi.range.low;
  } else {
    if (!c->Parameterise(ps, t0) || !c->Parameterise(pe, t1)) {
      point.point = ps;
      out.push_back(point);
      return;
    }
    if (pi.periodic && period > 0.0) {
      if (along) {
        while (t1 <= t0 + 1e-12) t1 += period;
        while (t1 > t0 + period + 1e-12) t1 -= period;
      } else {
        while (t1 >= t0 - 1e-12) t1 -= period;
        while (t1 < t0 - period - 1e-12) t1 += period;
      }
    } else if (vs == ve && std::abs(t1 - t0) <= 1e-12 && std::isfinite(pi.range.low) &&
               std::isfinite(pi.range.high)) {
      // A closed edge on a curve that is closed but not periodic (a B-curve circle) runs over the
      // whole interval; its single vertex gives one parameter for both ends.
      t0 = along ? pi.range.low : pi.range.high;
      t1 = along ? pi.range.high : pi.range.low;
    }
  }
  FinRun run;
  run.c = std::move(c);
  run.t0 = t0;
  run.t1 = t1;
  run.n = run.c->Kind() == geom::CurveKind::Line ? 1 : (vs == 0 ? 24 : 12);
  out.push_back(std::move(run));
}

// The positions of the runs, in order.
void SampleRuns(const std::vector<FinRun>& runs, std::vector<geom::Vec3>& out) {
  for (const FinRun& r : runs) {
    if (!r.c) {
      out.push_back(r.point);
      continue;
    }
    for (int i = 0; i < r.n; ++i) {
      geom::Vec3 p[1];
      if (r.c->Eval(r.t0 + (r.t1 - r.t0) * i / r.n, 0, p)) out.push_back(p[0]);
    }
  }
}

// The runs of a loop's fins.
std::vector<FinRun> LoopRuns(Tag loop) {
  std::vector<FinRun> runs;
  for (Tag fin : VisibleLoopFins(loop))
    if (const store::Fin* f = S().Get<store::Fin>(fin)) PlanFin(*f, runs);
  return runs;
}

// The 3-D polygon of a loop.
std::vector<geom::Vec3> LoopPolygon(Tag loop) {
  std::vector<geom::Vec3> pts;
  SampleRuns(LoopRuns(loop), pts);
  return pts;
}

PK_LOOP_type_t ClassifyWithoutSurface(const store::Face& face, Tag loop) {
  if (face.loops.size() == 1) return PK_LOOP_type_outer_c;
  // The loop with the largest extent is taken as the likely outer boundary.
  auto extent = [](Tag l) {
    std::vector<geom::Vec3> pts = LoopPolygon(l);
    if (pts.empty()) return 0.0;
    geom::Vec3 lo = pts[0], hi = pts[0];
    for (const geom::Vec3& p : pts) {
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    return geom::Norm(hi - lo);
  };
  Tag best = 0;
  double best_extent = -1.0;
  for (Tag l : face.loops) {
    const double x = extent(l);
    if (x > best_extent) best_extent = x, best = l;
  }
  return best == loop ? PK_LOOP_type_likely_outer_c : PK_LOOP_type_likely_inner_c;
}

// Past the loop's polygon, its classification on a surface depends only on the surface, the polygon,
// the face's sense and its number of loops: projecting the polygon onto the surface is by far the
// dearest step, and recognition asks the same loops again and again. The answers are kept with
// exactly those inputs (the surface held, so that its address names the same geometry; the polygon
// as the runs it is sampled from, which give the same polygon) and given back only when all of them
// are the same. An entry also keeps the store's shape revision it was last found valid at: while that
// holds no topology or geometry has changed, and the answer is given without sampling the loop again.
struct LoopTypeMemoEntry {
  std::uint64_t confirmed = 0;
  std::shared_ptr<const geom::Surface> surface;
  bool face_positive = true;
  std::size_t face_loops = 0;
  std::vector<FinRun> runs;
  PK_LOOP_type_t type = PK_LOOP_type_error_c;
};

std::unordered_map<Tag, LoopTypeMemoEntry>& LoopTypeMemo() {
  static std::unordered_map<Tag, LoopTypeMemoEntry> memo;
  static const store::TagCacheRegistration registration([] { memo.clear(); });
  return memo;
}

PK_LOOP_type_t ClassifyLoopOnSurface(const store::Face& face, const store::SurfaceEnt& se, Tag loop,
                                     const std::vector<geom::Vec3>& pts, bool& fell_back);
bool OnOpenBSurface(const geom::Surface& surf);
bool QuickTypeOnOpenBSurface(const store::Face& face, const geom::Surface& surf, const std::vector<geom::Vec3>& pts,
                             PK_LOOP_type_t& type);

// ---- Faces on B-surfaces prepared side by side --------------------------------------------------------
//
// Recognition asks the type of every loop and the domain of every face of the body it works on. On a
// B-surface both map points of the face's boundary onto the surface, each from the parameters of the
// point before it where they reach it, else by a search of the surface (geometry::WarmParameterise),
// which is the bulk of their cost; the answers are kept with the surface. The polygons of different
// surfaces are independent of one another, and each polygon's answers are a function of the surface
// and its points alone. So the first loop of a face on a B-surface that has to be classified has every
// face of its body on a B-surface not prepared yet mapped at once, side by side on helper threads, one
// job per surface (per group of surfaces sharing their kept answers: a surface and its copies moved by
// a similarity): the points of each loop's polygon as ClassifyLoop walks it, from the same runs of the
// same curves, and each face's domain as the face's own build makes it (geometry::DomainFromRuns), kept
// with the face once the jobs are done. The questions then find their answers kept, the same to the bit
// as they would have computed them, and the domains' boundaries are neither sampled nor walked again.
//
// While the jobs run the caller waits for them: nothing writes the store. A job evaluates the curves of
// its runs, of kinds whose evaluation keeps nothing (lines, circles, ellipses, B-curves and trimmed
// curves of them; a run on any other curve is left to the question), and maps points onto its own
// surfaces alone, whose kept grids and answers no other job touches. The runs themselves are found by
// the caller (finding them may invert vertices on curves, whose kept answers the faces of an edge share).

// The threads the faces are prepared on, the caller's included, and the faces prepared side by side.
std::atomic<int> g_prepareThreads{4};
std::atomic<long> g_preparedFaces{0};
// Whether loops on open B-surfaces are classified the quick way where it is certain, and how many were.
std::atomic<bool> g_quickLoopTypes{true};
std::atomic<long> g_quickLoopTypesFound{0};
// Faces on B-surfaces, not prepared yet, that a body has at least for them to be prepared side by side
// (on two surfaces at least): a job does the work its questions would do, no more.
constexpr std::size_t kPreparedFaces = 2;

// The faces prepared so far, each with the surface it was prepared on.
std::unordered_map<Tag, const geom::Surface*>& PreparedFaces() {
  static std::unordered_map<Tag, const geom::Surface*> prepared;
  static const store::TagCacheRegistration registration([] { prepared.clear(); });
  return prepared;
}

// Whether a curve's evaluation reads nothing but the curve's own fixed data.
bool EvaluatesWithoutState(const geom::Curve& c) {
  switch (c.Kind()) {
    case geom::CurveKind::Line:
    case geom::CurveKind::Circle:
    case geom::CurveKind::Ellipse:
    case geom::CurveKind::BCurve: return true;
    case geom::CurveKind::Trimmed: {
      const auto& basis = static_cast<const geom::TrimmedCurve&>(c).Data().basis_curve;
      return basis && EvaluatesWithoutState(*basis);
    }
    default: return false;
  }
}

// Boundary loops of at least this many points are walked in pieces side by side, of half as many at
// least, each piece's walk starting a sixteenth as many points before the points it answers for: by
// then it has come onto the walk of the whole loop (on a thread's flank within a few dozen points).
std::atomic<int> g_piecedLoop{2048};

// The points a group of surfaces sharing their kept answers is asked about: the runs of its faces'
// loops and boundaries, each with its face's surface.
struct SurfacePreparation {
  struct Loop {
    std::shared_ptr<const geom::Surface> surface;
    std::vector<FinRun> runs;
  };
  // A loop of a boundary walked in pieces (geometry::MapBoundaryPointsFromPieces): its points, as the
  // piece that begins at the first of them sampled them, and the pieces.
  struct PiecedLoop {
    int pieces = 0;  // none: the loop is walked whole
    std::vector<geom::Vec3> points;
    std::vector<geom::BoundaryPiece> walked;
  };
  // A face's boundary, whose domain the job builds (built tells whether it could) for the caller to
  // keep with the face.
  struct Boundary {
    std::shared_ptr<const geom::Surface> surface;
    Tag face = 0;
    bool positive = true;
    std::vector<std::vector<geom::BoundaryRun>> runs;
    std::vector<geom::Vec3> vertex_points;
    std::vector<PiecedLoop> pieced;  // by loop of the runs; empty when no loop is pieced
    geom::FaceDomain domain;
    bool built = false;
    // The extremes of the face's interior on its domain, which the face's box takes (geometry::
    // FaceInteriorBox), found with the domain on a surface that is not a plane.
    bool interior_known = false;
    double interior[6] = {0, 0, 0, 0, 0, 0};
  };
  std::vector<Loop> loops;
  std::vector<Boundary> boundaries;
  // The boundaries before this one are built by Run, the rest, whose first has pieced loops, by
  // RunPieced once the pieces are walked.
  std::size_t first_pieced = 0;

  void Run() {
    std::vector<geom::Vec3> pts;
    for (const Loop& l : loops) {
      pts.clear();
      SampleRuns(l.runs, pts);
      // As ClassifyLoopOnSurface walks the polygon, to the first point it cannot map.
      geom::Vec2 prev{};
      bool have = false;
      for (const geom::Vec3& p : pts) {
        geom::Vec2 q;
        if (!geom::WarmParameterise(*l.surface, p, have, prev, q)) break;
        prev = q;
        have = true;
      }
    }
    for (std::size_t i = 0; i < first_pieced; ++i) Build(boundaries[i]);
  }
  void RunPieced() {
    for (std::size_t i = first_pieced; i < boundaries.size(); ++i) Build(boundaries[i]);
  }
  static void Build(Boundary& b) {
    if (b.pieced.empty()) {
      b.built = geom::DomainFromRuns(b.surface, b.positive, b.runs, b.vertex_points, b.domain);
    } else {
      std::vector<geom::WalkedLoop> walked(b.runs.size());
      for (std::size_t j = 0; j < b.pieced.size(); ++j)
        if (b.pieced[j].pieces > 0 && !b.pieced[j].points.empty())
          walked[j] = geom::WalkedLoop{&b.pieced[j].points, &b.pieced[j].walked};
      b.built = geom::DomainFromRuns(b.surface, b.positive, b.runs, b.vertex_points, b.domain, &walked);
    }
    if (b.built && b.domain.surface->Kind() != geom::SurfaceKind::Plane) {
      // The extremes found on a domain with the same bits (a copy of a face prepared before) are
      // those a search would find: the search is made only for a domain not seen yet.
      if (!geom::KeptFaceInteriorBox(b.domain, b.interior)) geom::FaceInteriorBox(b.domain, b.interior);
      b.interior_known = true;
    }
  }
  // Piece m of loop j of boundary b, on a private copy of the surface.
  static void WalkPiece(Boundary& b, std::size_t j, int m) {
    PiecedLoop& loop = b.pieced[j];
    std::vector<std::vector<geom::Vec3>> sampled = geom::FaceBoundaryPoints({b.runs[j]});
    if (sampled.empty()) return;
    const std::vector<geom::Vec3>& pts = sampled.front();
    const geom::SurfacePtr copy = geom::PrivateSurfaceCopy(*b.surface);
    if (!copy) return;
    const std::size_t n = pts.size(), begin = n * m / loop.pieces, end = n * (m + 1) / loop.pieces;
    const std::size_t leadIn = static_cast<std::size_t>(g_piecedLoop.load()) / 16;
    geom::MapBoundaryPiece(*copy, pts, begin > leadIn ? begin - leadIn : 0, begin, end, loop.walked[m]);
    if (m == 0) loop.points = std::move(sampled.front());
  }
};

// The number of points FaceBoundaryPoints samples on a loop of runs (when every run can be sampled).
std::size_t SampledPoints(const std::vector<geom::BoundaryRun>& runs) {
  std::size_t n = 0;
  for (const geom::BoundaryRun& r : runs) n += r.geom ? static_cast<std::size_t>(geom::SamplesFor(*r.geom)) : 1;
  return n;
}

// The first point FaceBoundaryPoints samples on a loop of runs.
bool FirstSampledPoint(const std::vector<geom::BoundaryRun>& runs, geom::Vec3& p) {
  if (runs.empty()) return false;
  const geom::BoundaryRun& r = runs.front();
  if (!r.geom) {
    p = r.point;
    return true;
  }
  geom::Vec3 q[1];
  if (!r.geom->Eval(r.along ? r.interval.low : r.interval.high, 0, q)) return false;
  p = q[0];
  return true;
}

// Marks the loops of the boundary long enough to be walked in pieces on `threads` threads, unless
// their walk was made before (on a copy of the surface moved by a similarity, whose answers it
// finds); true when it marked any.
bool PlanPieces(SurfacePreparation::Boundary& b, int threads) {
  bool any = false;
  for (std::size_t j = 0; j < b.runs.size(); ++j) {
    const std::size_t n = SampledPoints(b.runs[j]), least = static_cast<std::size_t>(g_piecedLoop.load());
    geom::Vec3 first;
    if (n < least || !FirstSampledPoint(b.runs[j], first) || geom::WarmAnswerKept(*b.surface, first)) continue;
    if (b.pieced.empty()) b.pieced.resize(b.runs.size());
    const std::size_t pieces = std::clamp<std::size_t>(n / (least / 2), 2, static_cast<std::size_t>(threads));
    b.pieced[j].pieces = static_cast<int>(pieces);
    b.pieced[j].walked.resize(static_cast<std::size_t>(b.pieced[j].pieces));
    any = true;
  }
  return any;
}

// Whether a surface finds the parameters of a point in closed form, keeping nothing (a plane, a
// cylinder, a cone, a sphere or a torus): a face on it may have its domain built on a helper thread.
bool ParameterisesWithoutState(const geom::Surface& surface) {
  switch (surface.Kind()) {
    case geom::SurfaceKind::Plane:
    case geom::SurfaceKind::Cylinder:
    case geom::SurfaceKind::Cone:
    case geom::SurfaceKind::Sphere:
    case geom::SurfaceKind::Torus: return true;
    default: return false;
  }
}

// Whether a curve is a B-curve or a piece of one: dear to sample (its boundary samples and its box
// take hundreds of evaluations), and evaluated keeping nothing.
bool OnBCurve(const geom::Curve& c) {
  if (c.Kind() == geom::CurveKind::BCurve) return true;
  if (c.Kind() != geom::CurveKind::Trimmed) return false;
  const auto& basis = static_cast<const geom::TrimmedCurve&>(c).Data().basis_curve;
  return basis && OnBCurve(*basis);
}

// Edges on B-curves whose boxes are found side by side with the faces' jobs: each edge's curve use
// (found by the caller) and its box; and the samples the nearest points of the edge start from
// (geometry::KeepCurveSamples), kept with its curve: the edges of one curve are one job's.
struct EdgeBoxJob {
  struct Edge {
    Tag edge = 0;
    geom::CurveUse use;
    bool found = false;
    bool done = false;  // the box was found (a job that fails part way keeps the rest unfound)
    double box[6] = {0, 0, 0, 0, 0, 0};
  };
  std::vector<Edge> edges;
  void Run() {
    for (Edge& e : edges) {
      // The box found for the same use before (an edge of a copy of a body prepared before) is the
      // one the sampling would find.
      if (!geom::KeptCurveUseBox(e.use, e.box, e.found)) e.found = geom::CurveUseBox(e.use, e.box);
      e.done = true;
      geom::KeepCurveSamples(*e.use.geom, e.use.interval);
    }
  }
};

// The edges of the body on B-curves whose use's box is not kept yet, in up to `groups` jobs.
std::vector<EdgeBoxJob> EdgeBoxJobsOf(const store::Body& body, std::size_t groups) {
  std::vector<EdgeBoxJob::Edge> edges;
  for (Tag et : body.edges) {
    const store::Edge* e = S().Get<store::Edge>(et);
    if (!e || geom::EdgeUseBoxKept(S(), et)) continue;
    EdgeBoxJob::Edge job;
    job.edge = et;
    if (!geom::EdgeCurveUse(S(), *e, job.use) || !job.use.geom || !OnBCurve(*job.use.geom)) continue;
    edges.push_back(std::move(job));
  }
  std::vector<EdgeBoxJob> jobs(std::min(groups, edges.size()));
  std::unordered_map<const geom::Curve*, std::size_t> jobOf;
  for (EdgeBoxJob::Edge& e : edges) {
    const auto [at, added] = jobOf.emplace(e.use.geom.get(), jobOf.size() % jobs.size());
    jobs[at->second].edges.push_back(std::move(e));
  }
  return jobs;
}

void PrepareFacesOf(Tag body_tag) {
  const store::Body* body = S().Get<store::Body>(body_tag);
  if (!body) return;
  auto& prepared = PreparedFaces();
  // The faces on B-surfaces not prepared yet, and those on surfaces that parameterise in closed form
  // whose boundary runs on a B-curve: their domains are dear for the samples of their boundary alone.
  std::vector<Tag> faces, closedForm, passed;
  for (Tag ft : body->faces) {
    const store::Face* f = S().Get<store::Face>(ft);
    if (!f) continue;
    const store::SurfaceEnt* se = S().Get<store::SurfaceEnt>(f->surface);
    if (!se || !se->geom || !se->geom->IsEvaluable()) continue;
    const bool bsurface = se->geom->Kind() == geom::SurfaceKind::BSurface;
    if (!bsurface && !ParameterisesWithoutState(*se->geom)) continue;
    if (auto it = prepared.find(ft); it != prepared.end() && it->second == se->geom.get()) continue;
    if (bsurface) {
      faces.push_back(ft);
      continue;
    }
    // Looked at once, like the faces on B-surfaces: one without such a boundary is not looked at again.
    bool onBCurve = false;
    for (Tag lt : f->loops)
      for (const FinRun& r : LoopRuns(lt)) onBCurve = onBCurve || (r.c && OnBCurve(*r.c));
    (onBCurve ? closedForm : passed).push_back(ft);
  }
  if (prepared.size() + faces.size() + closedForm.size() + passed.size() > (1u << 16)) prepared.clear();
  for (const std::vector<Tag>* list : {&faces, &closedForm, &passed})
    for (Tag ft : *list) prepared[ft] = S().Get<store::SurfaceEnt>(S().Get<store::Face>(ft)->surface)->geom.get();
  const int threads = std::clamp(g_prepareThreads.load(), 1, 4);
  if (threads < 2 || faces.size() < kPreparedFaces) return;
  faces.insert(faces.end(), closedForm.begin(), closedForm.end());

  std::vector<SurfacePreparation> jobs;
  std::unordered_map<const void*, std::size_t> jobOf;
  auto fits = [](const FinRun& r) { return !r.c || EvaluatesWithoutState(*r.c); };
  for (Tag ft : faces) {
    const store::Face* f = S().Get<store::Face>(ft);
    const std::shared_ptr<const geom::Surface>& surface = S().Get<store::SurfaceEnt>(f->surface)->geom;
    const bool bsurface = surface->Kind() == geom::SurfaceKind::BSurface;
    // A group of B-surfaces sharing their kept answers is one job; a face on a surface that keeps
    // nothing is a job of its own.
    const void* group = bsurface ? static_cast<const void*>(surface->WarmAnswers().memo.get())
                                 : static_cast<const void*>(f);
    auto [at, added] = jobOf.emplace(group, jobs.size());
    if (added) jobs.emplace_back();
    SurfacePreparation& job = jobs[at->second];
    // Loop polygons are walked ahead on B-surfaces alone, where the walk's answers are kept; on an
    // open B-surface the classification finds its answers the quick way instead.
    for (Tag lt : f->loops) {
      if (!bsurface || OnOpenBSurface(*surface)) break;
      const store::Loop* l = S().Get<store::Loop>(lt);
      if (!l || !l->first_fin || IsolatedVertex(*l)) continue;
      std::vector<FinRun> runs = LoopRuns(lt);
      if (!runs.empty() && std::all_of(runs.begin(), runs.end(), fits)) job.loops.push_back({surface, std::move(runs)});
    }
    std::vector<geom::Vec3> vertex_points;
    std::vector<std::vector<geom::BoundaryRun>> boundary = geom::FaceBoundaryRuns(S(), *f, vertex_points);
    bool evaluable = true;
    for (const auto& loop : boundary)
      for (const geom::BoundaryRun& r : loop) evaluable = evaluable && (!r.geom || EvaluatesWithoutState(*r.geom));
    if (evaluable) {
      SurfacePreparation::Boundary b;
      b.surface = surface;
      b.face = ft;
      b.positive = f->positive;
      b.runs = std::move(boundary);
      b.vertex_points = std::move(vertex_points);
      job.boundaries.push_back(std::move(b));
    }
  }
  if (jobs.size() < 2) return;
  g_preparedFaces += static_cast<long>(faces.size());
  // The boxes of the body's edges on B-curves, asked of every face's box, found beside the faces.
  std::vector<EdgeBoxJob> edgeBoxes = EdgeBoxJobsOf(*body, static_cast<std::size_t>(threads));
  // The long loops of each group's boundaries walked in pieces, side by side with the groups' jobs;
  // a group's boundaries from the first with such loops on are built once the pieces are walked.
  std::vector<std::function<void()>> pieces;
  for (SurfacePreparation& job : jobs) {
    job.first_pieced = job.boundaries.size();
    for (std::size_t i = 0; i < job.boundaries.size(); ++i) {
      SurfacePreparation::Boundary& b = job.boundaries[i];
      if (!PlanPieces(b, threads)) continue;
      job.first_pieced = std::min(job.first_pieced, i);
      for (std::size_t j = 0; j < b.pieced.size(); ++j)
        for (int m = 0; m < b.pieced[j].pieces; ++m)
          pieces.push_back([&b, j, m] { SurfacePreparation::WalkPiece(b, j, m); });
    }
  }
  xt::JobPool pool(
      static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(threads), jobs.size() + pieces.size())) - 1);
  auto guarded = [](auto work) {
    return [work](int) {
      try {
        work();
      } catch (...) {
        // A question that fails here fails again when it is asked.
      }
    };
  };
  std::vector<std::size_t> ids;
  for (const std::function<void()>& piece : pieces) ids.push_back(pool.Add(guarded(piece)));
  for (SurfacePreparation& job : jobs) ids.push_back(pool.Add(guarded([&job] { job.Run(); })));
  for (EdgeBoxJob& job : edgeBoxes) ids.push_back(pool.Add(guarded([&job] { job.Run(); })));
  for (std::size_t id : ids) pool.Wait(id);
  ids.clear();
  if (!pieces.empty())
    for (SurfacePreparation& job : jobs)
      if (job.first_pieced < job.boundaries.size()) ids.push_back(pool.Add(guarded([&job] { job.RunPieced(); })));
  for (std::size_t id : ids) pool.Wait(id);
  pool.Finish();
  // The domains built are those the faces' own builds would give: kept with the faces.
  for (SurfacePreparation& job : jobs)
    for (SurfacePreparation::Boundary& b : job.boundaries)
      if (const store::Face* f = b.built ? S().Get<store::Face>(b.face) : nullptr)
        geom::KeepFaceDomain(S(), *f, std::move(b.domain), std::move(b.runs), b.interior_known ? b.interior : nullptr);
  for (const EdgeBoxJob& job : edgeBoxes)
    for (const EdgeBoxJob::Edge& e : job.edges)
      if (e.done) geom::KeepEdgeUseBox(S(), e.edge, e.use, e.found, e.box);
}

PK_LOOP_type_t ClassifyLoop(const store::Loop& l, Tag loop) {
  if (!l.first_fin) return PK_LOOP_type_error_c;
  if (IsolatedVertex(l)) return PK_LOOP_type_vertex_c;
  const store::Face* face = S().Get<store::Face>(l.face);
  if (!face) return PK_LOOP_type_error_c;
  const store::SurfaceEnt* se = S().Get<store::SurfaceEnt>(face->surface);
  if (!se || !se->geom || !se->geom->IsEvaluable()) return ClassifyWithoutSurface(*face, loop);

  auto& memo = LoopTypeMemo();
  const auto kept = memo.find(loop);
  const std::uint64_t revision = S().shape_revision();
  if (kept != memo.end() && kept->second.confirmed == revision) return kept->second.type;
  std::vector<FinRun> runs = LoopRuns(loop);
  if (kept != memo.end()) {
    LoopTypeMemoEntry& e = kept->second;
    if (e.surface == se->geom && e.face_positive == face->positive && e.face_loops == face->loops.size() &&
        e.runs == runs) {
      e.confirmed = revision;
      return e.type;
    }
  }
  if (se->geom->Kind() == geom::SurfaceKind::BSurface) PrepareFacesOf(face->body);
  std::vector<geom::Vec3> pts;
  SampleRuns(runs, pts);
  if (pts.empty()) return PK_LOOP_type_unclear_c;
  bool fell_back = false;
  const PK_LOOP_type_t type = ClassifyLoopOnSurface(*face, *se, loop, pts, fell_back);
  // An answer that looked at the face's other loops depends on more than the entry holds.
  if (!fell_back) {
    if (memo.size() >= 1 << 14) memo.clear();
    memo[loop] = LoopTypeMemoEntry{revision, se->geom, face->positive, face->loops.size(), std::move(runs), type};
  }
  return type;
}

// The speed |dS/du| or |dS/dv| (length per unit parameter) below which the surface is taken to
// collapse along that direction at a point of a loop: a cone's apex, a sphere's pole, within the
// distance of a vertex tolerance of them.
constexpr double kCollapsedSpeed = 1e-6;

// One parameter of a loop's points, unwrapped along the loop in a periodic direction (period > 0),
// into the value at which the loop arrives at each point (first) and the one at which it leaves
// (second): the same but at points where the surface collapses along this direction, which arrive
// with the value of the point before and leave with that of the point after. The loop's turn (the
// value it comes back to its first point with, less its start) is returned. A loop through a
// collapsed side is closed there: it does not wind, its step across the side taking up what the
// rest of the loop turns.
double UnwrapAlongLoop(const std::vector<geom::Vec2>& raw, double geom::Vec2::*coord,
                       const std::vector<unsigned char>& collapsed, double period, std::vector<double>& first,
                       std::vector<double>& second) {
  const std::size_t n = raw.size();
  first.assign(n, 0.0);
  second.assign(n, 0.0);
  auto near = [&](double x, double ref) { return period > 0.0 ? x + period * std::round((ref - x) / period) : x; };
  std::size_t start = 0;
  while (start < n && collapsed[start]) ++start;
  if (start == n) {
    // Nothing but collapsed points (a surface too thin to tell its parameter anywhere on the loop):
    // the values unwrapped as they are, with their turn.
    for (std::size_t i = 0; i < n; ++i) first[i] = second[i] = near(raw[i].*coord, i ? first[i - 1] : raw[i].*coord);
    return n ? near(raw[0].*coord, first[n - 1]) - raw[0].*coord : 0.0;
  }
  // Walk positions k = 0 .. n - 1 name the points from `start` on; position n is the closing step back
  // to `start`.
  auto at = [&](std::size_t k) { return (start + k) % n; };
  double last = raw[start].*coord;
  first[start] = second[start] = last;
  std::size_t crossing_end = 0;  // walk position of the ordinary point after the last collapsed run; 0: none
  std::size_t run = 0;           // collapsed points since the last ordinary one
  double closing = last;
  for (std::size_t k = 1; k <= n; ++k) {
    const std::size_t i = at(k);
    if (k < n && collapsed[i]) {
      ++run;
      continue;
    }
    const double value = near(raw[i].*coord, last);
    for (std::size_t r = 1; r <= run; ++r) {
      first[at(k - r)] = last;
      second[at(k - r)] = value;
    }
    if (run) crossing_end = k;
    run = 0;
    if (k == n) {
      closing = value;
      break;
    }
    first[i] = second[i] = value;
    last = value;
  }
  double turn = closing - raw[start].*coord;
  if (crossing_end && turn != 0.0) {
    // Closed across the collapsed side: the last crossing takes up the turn, the values after it
    // moving back by the turn.
    for (std::size_t k = crossing_end; k < n; ++k) first[at(k)] = second[at(k)] = first[at(k)] - turn;
    for (std::size_t k = crossing_end - 1; collapsed[at(k)]; --k) second[at(k)] -= turn;
    turn = 0.0;
  }
  return turn;
}

// Whether a surface is an open B-surface: neither periodic nor closed in either direction, and no side
// of it collapses to a point. On such a surface (taken to be one-to-one, as a face's surface is) the
// points of a loop have one place each in (u, v).
bool OnOpenBSurface(const geom::Surface& surf) {
  if (surf.Kind() != geom::SurfaceKind::BSurface) return false;
  const geom::SurfaceParamInfo spi = surf.Param();
  for (const geom::ParamInfo* d : {&spi.u, &spi.v}) {
    if (d->periodic || d->closed) return false;
    if (d->bound[0] == geom::BoundKind::Degenerate || d->bound[1] == geom::BoundKind::Degenerate) return false;
  }
  return true;
}

// The type of a loop on an open B-surface from its polygon's parameters found the quick way: each
// point refined from the parameters the two points before it point to (the first one mapped as the
// full classification maps it), where every point is reached within rounding. The full classification
// walks the same points each from the one before, searching the surface where the refinement falls
// short; every answer within rounding of a point on a one-to-one surface lies within a bound of every
// other (twice the distance over the surface's least stretch there), and the polygon's signed area
// moves by at most that bound times its perimeter, twice over. The type is given when the area
// exceeds that by far, and no point lies where the surface nearly collapses (where the full
// classification would read its parameters differently); otherwise nothing is given (false).
bool QuickTypeOnOpenBSurface(const store::Face& face, const geom::Surface& surf, const std::vector<geom::Vec3>& pts,
                             PK_LOOP_type_t& type) {
  if (pts.size() < 3 || !OnOpenBSurface(surf)) return false;
  const geom::SurfaceParamInfo spi = surf.Param();
  std::vector<geom::Vec2> uv;
  uv.reserve(pts.size());
  double spread = 0.0;  // the largest distance two answers of a point may lie apart in (u, v)
  for (const geom::Vec3& p : pts) {
    geom::Vec2 q;
    if (uv.empty()) {
      if (!geom::WarmParameterise(surf, p, false, geom::Vec2{}, q)) return false;
    } else {
      q = uv.back();
      if (uv.size() >= 2) {
        const geom::Vec2& a = uv[uv.size() - 2];
        q = {std::clamp(2.0 * q.u - a.u, spi.u.range.low, spi.u.range.high),
             std::clamp(2.0 * q.v - a.v, spi.v.range.low, spi.v.range.high)};
      }
      if (!geom::RefineOnSurface(surf, p, q)) return false;
    }
    geom::Vec3 d[4];
    if (!surf.Eval(q.u, q.v, 1, 1, d)) return false;
    const double reach = 1e-10 * std::max({1.0, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    if (!(geom::Distance(d[0], p) <= reach)) return false;
    const double su = geom::Norm(d[1]), sv = geom::Norm(d[2]);
    if (!(su > 1e3 * kCollapsedSpeed && sv > 1e3 * kCollapsedSpeed)) return false;
    // The least stretch of the surface at q: |Su x Sv| over its greatest.
    const double least = geom::Norm(geom::Cross(d[1], d[2])) / std::sqrt(su * su + sv * sv);
    if (!(least > 0.0)) return false;
    spread = std::max(spread, 2.0 * reach / least);
    uv.push_back(q);
  }
  double area = 0.0, perimeter = 0.0;
  for (std::size_t i = 0; i < uv.size(); ++i) {
    const geom::Vec2& a = uv[i];
    const geom::Vec2& b = uv[(i + 1) % uv.size()];
    area += a.u * b.v - b.u * a.v;
    perimeter += std::hypot(b.u - a.u, b.v - a.v);
  }
  const double n = static_cast<double>(uv.size());
  const double bound = 4.0 * spread * perimeter + 4.0 * n * spread * spread;
  if (!(std::abs(area) > 1e3 * bound) || !(std::abs(area) > 1e-12)) return false;
  const double side = (surf.IsPositive() == face.positive) ? 1.0 : -1.0;
  type = area * side > 0.0 ? PK_LOOP_type_outer_c : PK_LOOP_type_inner_c;
  return true;
}

PK_LOOP_type_t ClassifyLoopOnSurface(const store::Face& faceRec, const store::SurfaceEnt& seRec, Tag loop,
                                     const std::vector<geom::Vec3>& pts, bool& fell_back) {
  const store::Face* face = &faceRec;
  const store::SurfaceEnt* se = &seRec;
  const geom::Surface& surf = *se->geom;
  if (PK_LOOP_type_t quick; g_quickLoopTypes.load() && QuickTypeOnOpenBSurface(faceRec, surf, pts, quick)) {
    ++g_quickLoopTypesFound;
    return quick;
  }
  const geom::SurfaceParamInfo spi = surf.Param();
  const double pu = spi.u.periodic ? spi.u.range.Length() : 0.0;
  const double pv = spi.v.periodic ? spi.v.range.Length() : 0.0;

  // Parameters of the polygon, unwrapped along it in periodic directions. Where the surface collapses
  // along a direction (a cone's apex, a sphere's pole) the parameter in that direction names no place
  // of the loop; such a point stands for the stretch of the collapsed side between the parameters of
  // the loop's points before and after it.
  std::vector<geom::Vec2> raw;
  std::vector<unsigned char> collapsed_u, collapsed_v;
  raw.reserve(pts.size());
  for (const geom::Vec3& p : pts) {
    geom::Vec2 q;
    // Each point from the parameters of the one before it, where they reach it.
    if (!geom::WarmParameterise(surf, p, !raw.empty(), raw.empty() ? geom::Vec2{} : raw.back(), q)) {
      fell_back = true;
      return ClassifyWithoutSurface(*face, loop);
    }
    geom::Vec3 d[4];
    const bool eval = surf.Eval(q.u, q.v, 1, 1, d);
    collapsed_u.push_back(eval && geom::Norm(d[1]) <= kCollapsedSpeed);
    collapsed_v.push_back(eval && geom::Norm(d[2]) <= kCollapsedSpeed);
    raw.push_back(q);
  }
  std::vector<double> u0, u1, v0, v1;
  const double turn_u = UnwrapAlongLoop(raw, &geom::Vec2::u, collapsed_u, pu, u0, u1);
  const double turn_v = UnwrapAlongLoop(raw, &geom::Vec2::v, collapsed_v, pv, v0, v1);
  // A loop that winds ends a whole period away from its start.
  const bool winds_u = pu > 0.0 && std::abs(turn_u) > pu * 0.5;
  const bool winds_v = pv > 0.0 && std::abs(turn_v) > pv * 0.5;
  if (winds_u || winds_v) return PK_LOOP_type_winding_c;
  std::vector<geom::Vec2> uv;
  uv.reserve(pts.size() + 4);
  for (std::size_t i = 0; i < raw.size(); ++i) {
    uv.push_back({u0[i], v0[i]});
    if (u1[i] != u0[i] || v1[i] != v0[i]) uv.push_back({u1[i], v1[i]});
  }
  if (pts.size() < 3 && face->loops.size() > 1) {
    // A loop that shrinks to a point (a cone apex, a pole) bounds a singularity.
    return PK_LOOP_type_inner_sing_c;
  }
  double area = 0.0;
  for (std::size_t i = 0; i < uv.size(); ++i) {
    const geom::Vec2& a = uv[i];
    const geom::Vec2& b = uv[(i + 1) % uv.size()];
    area += a.u * b.v - b.u * a.v;
  }
  // The face lies to the left of its loops seen from the face-normal side. In (u, v) seen from the
  // natural normal an outer loop is anticlockwise (positive area).
  const double side = (se->geom->IsPositive() == face->positive) ? 1.0 : -1.0;
  if (std::abs(area) <= 1e-18) {
    return face->loops.size() == 1 ? PK_LOOP_type_outer_c : PK_LOOP_type_inner_sing_c;
  }
  return area * side > 0.0 ? PK_LOOP_type_outer_c : PK_LOOP_type_inner_c;
}

// Edges at a vertex in order round it where the fins allow, each with its sense (true: leaving).
using VertexUses = std::vector<std::pair<Tag, bool>>;

// Every (edge, leaving) use of the vertex, in body edge order: a walk of the body's edges. Recognizers
// ask vertex after vertex of one body (every corner of every pocket), which would walk the edges once
// per vertex; so the second ask about a body while the store's shape revision holds indexes the uses of
// all its vertices at once, and later asks at that revision read the index. Any change of the records
// draws a new revision and drops every index.
struct VertexUseIndexes {
  std::uint64_t revision = 0;
  std::unordered_map<Tag, int> asks;  // by body, at this revision
  std::unordered_map<Tag, std::unordered_map<Tag, VertexUses>> by_body;
};

VertexUseIndexes& TheVertexUseIndexes() {
  static VertexUseIndexes indexes;
  static const store::TagCacheRegistration registration([] { indexes = VertexUseIndexes(); });
  return indexes;
}

VertexUses UsesOfVertex(Tag vertex, Tag body_tag, const store::Body& body) {
  VertexUseIndexes& x = TheVertexUseIndexes();
  const std::uint64_t revision = S().shape_revision();
  if (x.revision != revision) x = VertexUseIndexes{revision, {}, {}};
  auto indexed = x.by_body.find(body_tag);
  if (indexed == x.by_body.end() && ++x.asks[body_tag] >= 2) {
    std::unordered_map<Tag, VertexUses>& index = x.by_body[body_tag];
    for (Tag e : body.edges) {
      const store::Edge* edge = S().Get<store::Edge>(e);
      if (!edge) continue;
      if (edge->start) index[edge->start].emplace_back(e, true);
      if (edge->end) index[edge->end].emplace_back(e, false);
    }
    indexed = x.by_body.find(body_tag);
  }
  if (indexed != x.by_body.end()) {
    const auto found = indexed->second.find(vertex);
    return found == indexed->second.end() ? VertexUses() : found->second;
  }
  VertexUses uses;
  for (Tag e : body.edges) {
    const store::Edge* edge = S().Get<store::Edge>(e);
    if (!edge) continue;
    if (edge->start == vertex) uses.emplace_back(e, true);
    if (edge->end == vertex) uses.emplace_back(e, false);
  }
  return uses;
}

void OrientedEdgesAt(Tag vertex, const store::Vertex& v, TagList& edges, std::vector<PK_LOGICAL_t>& senses) {
  const store::Body* body = S().Get<store::Body>(v.body);
  if (!body) return;
  const VertexUses uses = UsesOfVertex(vertex, v.body, *body);
  std::vector<bool> done(uses.size(), false);
  auto index_of = [&](Tag e, bool leaving) -> int {
    for (std::size_t i = 0; i < uses.size(); ++i)
      if (uses[i].first == e && uses[i].second == leaving) return static_cast<int>(i);
    return -1;
  };
  // Round a manifold vertex: from a fin that arrives at the vertex, the next fin of its loop leaves it;
  // that edge's partner fin arrives again, and so on until the fan closes or opens.
  for (std::size_t seed = 0; seed < uses.size(); ++seed) {
    if (done[seed]) continue;
    int cur = static_cast<int>(seed);
    for (std::size_t guard = 0; guard <= uses.size() && cur >= 0 && !done[cur]; ++guard) {
      done[cur] = true;
      edges.push_back(uses[cur].first);
      senses.push_back(uses[cur].second ? PK_LOGICAL_true : PK_LOGICAL_false);
      // A fin of this edge that arrives at the vertex.
      const store::Edge* edge = S().Get<store::Edge>(uses[cur].first);
      int next = -1;
      for (Tag fin : store::EdgeFins(S(), uses[cur].first)) {
        const store::Fin* f = S().Get<store::Fin>(fin);
        if (!f) continue;
        const Tag arrive = f->positive ? edge->end : edge->start;
        const bool arrives_here = arrive == vertex && ((f->positive ? false : true) == uses[cur].second);
        if (!arrives_here) continue;
        const store::Fin* nf = S().Get<store::Fin>(f->forward);
        if (!nf || !nf->edge) continue;
        const store::Edge* ne = S().Get<store::Edge>(nf->edge);
        if (!ne) continue;
        const bool leaving = nf->positive ? ne->start == vertex : ne->end == vertex;
        if (!leaving) continue;
        next = index_of(nf->edge, nf->positive);
        break;
      }
      cur = next;
    }
  }
}

// The entities that a topological entity contains, itself included.
TagList ContainedEntities(Tag topol, PK_CLASS_t cls) {
  TagList out;
  std::unordered_set<Tag> seen;
  auto add = [&](Tag t) {
    if (t && seen.insert(t).second) out.push_back(t);
  };
  auto add_loop = [&](Tag l) {
    add(l);
    for (Tag fin : store::LoopFins(S(), l)) {
      add(fin);
      if (const store::Fin* f = S().Get<store::Fin>(fin)) {
        add(f->edge);
        Tag a = 0, b = 0;
        FinEnds(*f, a, b);
        add(a);
        add(b);
      }
    }
  };
  switch (cls) {
    case PK_CLASS_body:
      for (Tag t : store::PartRecords(S(), topol))
        if (!S().Get<store::Attrib>(t)) add(t);
      break;
    case PK_CLASS_region: {
      add(topol);
      const store::Region* r = S().Get<store::Region>(topol);
      for (Tag sh : r->shells) {
        add(sh);
        const store::Shell* shell = S().Get<store::Shell>(sh);
        if (!shell) continue;
        for (const TagList* faces : {&shell->back_faces, &shell->front_faces})
          for (Tag f : *faces) {
            add(f);
            if (const store::Face* face = S().Get<store::Face>(f))
              for (Tag l : face->loops) add_loop(l);
          }
        for (Tag e : shell->wire_edges) add(e);
        add(shell->acorn_vertex);
      }
      break;
    }
    case PK_CLASS_shell: {
      add(topol);
      const store::Shell* shell = S().Get<store::Shell>(topol);
      for (const TagList* faces : {&shell->back_faces, &shell->front_faces})
        for (Tag f : *faces) {
          add(f);
          if (const store::Face* face = S().Get<store::Face>(f))
            for (Tag l : face->loops) add_loop(l);
        }
      for (Tag e : shell->wire_edges) add(e);
      add(shell->acorn_vertex);
      break;
    }
    case PK_CLASS_face:
      add(topol);
      for (Tag l : S().Get<store::Face>(topol)->loops) add_loop(l);
      break;
    case PK_CLASS_loop: add_loop(topol); break;
    case PK_CLASS_edge: {
      add(topol);
      const store::Edge* e = S().Get<store::Edge>(topol);
      for (Tag f : store::EdgeFins(S(), topol)) add(f);
      add(e->start);
      add(e->end);
      break;
    }
    case PK_CLASS_fin: {
      add(topol);
      const store::Fin* f = S().Get<store::Fin>(topol);
      add(f->edge);
      Tag a = 0, b = 0;
      FinEnds(*f, a, b);
      add(a);
      add(b);
      break;
    }
    default: add(topol); break;
  }
  return out;
}

// The common start of a query: the record of `tag` as T, or an error through Fail.
#define PK_LOOKUP(T, var, fn, tag)                            \
  PK_ERROR_code_t lookup_err_##var = 0;                       \
  const T* var = Lookup<T>(fn, tag, &lookup_err_##var);       \
  if (!var) return lookup_err_##var

#define PK_NEED(ptr, fn, argno) \
  if (!(ptr)) return Fail(fn, PK_ERROR_null_arg_address, 0, nullptr, argno)

template <class F>
PK_ERROR_code_t ListQuery(const char* fn, int* n, PK_ENTITY_t** out, F&& make) {
  PK_NEED(n, fn, 2);
  return Guard(fn, [&] {
    const TagList list = make();
    HandOut(list, n, out);
    return PK_ERROR_no_errors;
  });
}

}  // namespace

extern "C" {

// ---- Bodies ---------------------------------------------------------------------------------------

PK_ERROR_code_t PK_BODY_ask_type(PK_BODY_t body, PK_BODY_type_t* body_type) {
  const char* fn = "PK_BODY_ask_type";
  PK_NEED(body_type, fn, 2);
  PK_LOOKUP(store::Body, b, fn, body);
  PK_BODY_type_t t = PK_BODY_type_general_c;
  switch (b->body_type) {
    case store::BodyType::Solid: t = PK_BODY_type_solid_c; break;
    case store::BodyType::Sheet: t = PK_BODY_type_sheet_c; break;
    case store::BodyType::Wire: t = PK_BODY_type_wire_c; break;
    case store::BodyType::Acorn: t = PK_BODY_type_acorn_c; break;
    case store::BodyType::Minimum: t = PK_BODY_type_minimum_c; break;
    case store::BodyType::Empty: t = PK_BODY_type_empty_c; break;
    case store::BodyType::General: t = PK_BODY_type_general_c; break;
  }
  if (b->faces.empty() && b->edges.empty()) {
    // Bodies of vertices alone: one vertex is a minimum body, several an acorn body.
    if (b->vertices.empty()) t = PK_BODY_type_empty_c;
    else if (b->body_type == store::BodyType::Wire || b->body_type == store::BodyType::Acorn ||
             b->body_type == store::BodyType::Minimum)
      t = b->vertices.size() == 1 ? PK_BODY_type_minimum_c : PK_BODY_type_acorn_c;
  }
  *body_type = t;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_BODY_ask_faces(PK_BODY_t body, int* n_faces, PK_FACE_t** faces) {
  const char* fn = "PK_BODY_ask_faces";
  PK_LOOKUP(store::Body, b, fn, body);
  return ListQuery(fn, n_faces, faces, [&] { return b->faces; });
}

PK_ERROR_code_t PK_BODY_ask_first_face(PK_BODY_t body, PK_FACE_t* first_face) {
  const char* fn = "PK_BODY_ask_first_face";
  PK_NEED(first_face, fn, 2);
  PK_LOOKUP(store::Body, b, fn, body);
  *first_face = b->faces.empty() ? PK_ENTITY_null : b->faces.front();
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_BODY_ask_edges(PK_BODY_t body, int* n_edges, PK_EDGE_t** edges) {
  const char* fn = "PK_BODY_ask_edges";
  PK_LOOKUP(store::Body, b, fn, body);
  return ListQuery(fn, n_edges, edges, [&] { return b->edges; });
}

PK_ERROR_code_t PK_BODY_ask_first_edge(PK_BODY_t body, PK_EDGE_t* first_edge) {
  const char* fn = "PK_BODY_ask_first_edge";
  PK_NEED(first_edge, fn, 2);
  PK_LOOKUP(store::Body, b, fn, body);
  *first_edge = b->edges.empty() ? PK_ENTITY_null : b->edges.front();
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_BODY_ask_vertices(PK_BODY_t body, int* n_vertices, PK_VERTEX_t** vertices) {
  const char* fn = "PK_BODY_ask_vertices";
  PK_LOOKUP(store::Body, b, fn, body);
  return ListQuery(fn, n_vertices, vertices, [&] { return b->vertices; });
}

PK_ERROR_code_t PK_BODY_ask_loops(PK_BODY_t body, int* n_loops, PK_LOOP_t** loops) {
  const char* fn = "PK_BODY_ask_loops";
  PK_LOOKUP(store::Body, b, fn, body);
  return ListQuery(fn, n_loops, loops, [&] {
    TagList out;
    for (Tag f : b->faces)
      if (const store::Face* face = S().Get<store::Face>(f)) out.insert(out.end(), face->loops.begin(), face->loops.end());
    return out;
  });
}

PK_ERROR_code_t PK_BODY_ask_fins(PK_BODY_t body, int* n_fins, PK_FIN_t** fins) {
  const char* fn = "PK_BODY_ask_fins";
  PK_LOOKUP(store::Body, b, fn, body);
  return ListQuery(fn, n_fins, fins, [&] {
    TagList out;
    for (Tag f : b->faces)
      if (const store::Face* face = S().Get<store::Face>(f))
        for (Tag l : face->loops) {
          const TagList lf = VisibleLoopFins(l);
          out.insert(out.end(), lf.begin(), lf.end());
        }
    return out;
  });
}

PK_ERROR_code_t PK_BODY_ask_regions(PK_BODY_t body, int* n_regions, PK_REGION_t** regions) {
  const char* fn = "PK_BODY_ask_regions";
  PK_LOOKUP(store::Body, b, fn, body);
  return ListQuery(fn, n_regions, regions, [&] { return b->regions; });
}

PK_ERROR_code_t PK_BODY_ask_shells(PK_BODY_t body, int* n_shells, PK_SHELL_t** shells) {
  const char* fn = "PK_BODY_ask_shells";
  PK_LOOKUP(store::Body, b, fn, body);
  return ListQuery(fn, n_shells, shells, [&] {
    TagList out;
    for (Tag r : b->regions)
      if (const store::Region* reg = S().Get<store::Region>(r)) out.insert(out.end(), reg->shells.begin(), reg->shells.end());
    return out;
  });
}

// ---- Regions and shells ------------------------------------------------------------------------------

PK_ERROR_code_t PK_REGION_ask_body(PK_REGION_t region, PK_BODY_t* body) {
  const char* fn = "PK_REGION_ask_body";
  PK_NEED(body, fn, 2);
  PK_LOOKUP(store::Region, r, fn, region);
  *body = r->body;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_REGION_ask_shells(PK_REGION_t region, int* n_shells, PK_SHELL_t** shells) {
  const char* fn = "PK_REGION_ask_shells";
  PK_LOOKUP(store::Region, r, fn, region);
  return ListQuery(fn, n_shells, shells, [&] { return r->shells; });
}

PK_ERROR_code_t PK_REGION_is_solid(PK_REGION_t region, PK_LOGICAL_t* is_solid) {
  const char* fn = "PK_REGION_is_solid";
  PK_NEED(is_solid, fn, 2);
  PK_LOOKUP(store::Region, r, fn, region);
  *is_solid = r->solid ? PK_LOGICAL_true : PK_LOGICAL_false;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_SHELL_ask_body(PK_SHELL_t shell, PK_BODY_t* body) {
  const char* fn = "PK_SHELL_ask_body";
  PK_NEED(body, fn, 2);
  PK_LOOKUP(store::Shell, sh, fn, shell);
  *body = sh->body;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_SHELL_ask_region(PK_SHELL_t shell, PK_REGION_t* region) {
  const char* fn = "PK_SHELL_ask_region";
  PK_NEED(region, fn, 2);
  PK_LOOKUP(store::Shell, sh, fn, shell);
  *region = sh->region;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_SHELL_ask_oriented_faces(PK_SHELL_t shell, int* n_faces, PK_FACE_t** faces,
                                            PK_LOGICAL_t** orients) {
  const char* fn = "PK_SHELL_ask_oriented_faces";
  PK_NEED(n_faces, fn, 2);
  PK_LOOKUP(store::Shell, sh, fn, shell);
  return Guard(fn, [&] {
    TagList out;
    std::vector<PK_LOGICAL_t> senses;
    std::unordered_set<Tag> seen;
    for (Tag f : sh->back_faces)
      if (seen.insert(f).second) out.push_back(f), senses.push_back(PK_LOGICAL_true);
    for (Tag f : sh->front_faces)
      if (seen.insert(f).second) out.push_back(f), senses.push_back(PK_LOGICAL_false);
    HandOut(out, n_faces, faces);
    if (orients) HandOut(senses, nullptr, orients);
    return PK_ERROR_no_errors;
  });
}

// ---- Faces --------------------------------------------------------------------------------------------

PK_ERROR_code_t PK_FACE_ask_body(PK_FACE_t face, PK_BODY_t* body) {
  const char* fn = "PK_FACE_ask_body";
  PK_NEED(body, fn, 2);
  PK_LOOKUP(store::Face, f, fn, face);
  *body = f->body;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_FACE_ask_loops(PK_FACE_t face, int* n_loops, PK_LOOP_t** loops) {
  const char* fn = "PK_FACE_ask_loops";
  PK_LOOKUP(store::Face, f, fn, face);
  return ListQuery(fn, n_loops, loops, [&] { return f->loops; });
}

PK_ERROR_code_t PK_FACE_ask_first_loop(PK_FACE_t face, PK_LOOP_t* first_loop) {
  const char* fn = "PK_FACE_ask_first_loop";
  PK_NEED(first_loop, fn, 2);
  PK_LOOKUP(store::Face, f, fn, face);
  *first_loop = f->loops.empty() ? PK_ENTITY_null : f->loops.front();
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_FACE_ask_next_in_body(PK_FACE_t face, PK_FACE_t* next_face) {
  const char* fn = "PK_FACE_ask_next_in_body";
  PK_NEED(next_face, fn, 2);
  PK_LOOKUP(store::Face, f, fn, face);
  const store::Body* b = S().Get<store::Body>(f->body);
  Tag next = 0;
  if (b) {
    auto it = std::find(b->faces.begin(), b->faces.end(), face);
    if (it != b->faces.end() && it + 1 != b->faces.end()) next = *(it + 1);
  }
  *next_face = next;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_FACE_ask_edges(PK_FACE_t face, int* n_edges, PK_EDGE_t** edges) {
  const char* fn = "PK_FACE_ask_edges";
  PK_LOOKUP(store::Face, f, fn, face);
  return ListQuery(fn, n_edges, edges, [&] {
    TagList out;
    std::unordered_set<Tag> seen;
    for (Tag l : f->loops)
      for (Tag fin : VisibleLoopFins(l))
        if (const store::Fin* fr = S().Get<store::Fin>(fin)) AddUnique(out, seen, fr->edge);
    return out;
  });
}

PK_ERROR_code_t PK_FACE_ask_vertices(PK_FACE_t face, int* n_vertices, PK_VERTEX_t** vertices) {
  const char* fn = "PK_FACE_ask_vertices";
  PK_LOOKUP(store::Face, f, fn, face);
  return ListQuery(fn, n_vertices, vertices, [&] {
    TagList out;
    std::unordered_set<Tag> seen;
    for (Tag l : f->loops)
      for (Tag fin : store::LoopFins(S(), l))
        if (const store::Fin* fr = S().Get<store::Fin>(fin)) {
          Tag a = 0, b = 0;
          FinEnds(*fr, a, b);
          AddUnique(out, seen, a);
        }
    return out;
  });
}

PK_ERROR_code_t PK_FACE_ask_shells(PK_FACE_t face, PK_SHELL_t* back_shell, PK_SHELL_t* front_shell) {
  const char* fn = "PK_FACE_ask_shells";
  PK_LOOKUP(store::Face, f, fn, face);
  if (back_shell) *back_shell = f->back_shell;
  if (front_shell) *front_shell = f->front_shell;
  return PK_ERROR_no_errors;
}

// ---- Loops -------------------------------------------------------------------------------------------

PK_ERROR_code_t PK_LOOP_ask_type(PK_LOOP_t loop, PK_LOOP_type_t* loop_type) {
  const char* fn = "PK_LOOP_ask_type";
  PK_NEED(loop_type, fn, 2);
  PK_LOOKUP(store::Loop, l, fn, loop);
  return Guard(fn, [&] {
    *loop_type = ClassifyLoop(*l, loop);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_LOOP_ask_fins(PK_LOOP_t loop, int* n_fins, PK_FIN_t** fins) {
  const char* fn = "PK_LOOP_ask_fins";
  PK_LOOKUP(store::Loop, l, fn, loop);
  (void)l;
  return ListQuery(fn, n_fins, fins, [&] { return VisibleLoopFins(loop); });
}

PK_ERROR_code_t PK_LOOP_ask_face(PK_LOOP_t loop, PK_FACE_t* face) {
  const char* fn = "PK_LOOP_ask_face";
  PK_NEED(face, fn, 2);
  PK_LOOKUP(store::Loop, l, fn, loop);
  *face = l->face;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_LOOP_ask_first_fin(PK_LOOP_t loop, PK_FIN_t* first_fin) {
  const char* fn = "PK_LOOP_ask_first_fin";
  PK_NEED(first_fin, fn, 2);
  PK_LOOKUP(store::Loop, l, fn, loop);
  *first_fin = IsolatedVertex(*l) ? PK_ENTITY_null : l->first_fin;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_LOOP_ask_next_in_face(PK_LOOP_t loop, PK_LOOP_t* next_loop) {
  const char* fn = "PK_LOOP_ask_next_in_face";
  PK_NEED(next_loop, fn, 2);
  PK_LOOKUP(store::Loop, l, fn, loop);
  Tag next = 0;
  if (const store::Face* f = S().Get<store::Face>(l->face)) {
    auto it = std::find(f->loops.begin(), f->loops.end(), loop);
    if (it != f->loops.end() && it + 1 != f->loops.end()) next = *(it + 1);
  }
  *next_loop = next;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_LOOP_ask_edges(PK_LOOP_t loop, int* n_edges, PK_EDGE_t** edges) {
  const char* fn = "PK_LOOP_ask_edges";
  PK_LOOKUP(store::Loop, l, fn, loop);
  (void)l;
  return ListQuery(fn, n_edges, edges, [&] {
    TagList out;
    for (Tag fin : VisibleLoopFins(loop))
      if (const store::Fin* f = S().Get<store::Fin>(fin)) out.push_back(f->edge);
    return out;
  });
}

PK_ERROR_code_t PK_LOOP_ask_vertices(PK_LOOP_t loop, int* n_vertices, PK_VERTEX_t** vertices) {
  const char* fn = "PK_LOOP_ask_vertices";
  PK_LOOKUP(store::Loop, l, fn, loop);
  return ListQuery(fn, n_vertices, vertices, [&] {
    TagList out;
    if (Tag v = IsolatedVertex(*l)) {
      out.push_back(v);
      return out;
    }
    for (Tag fin : VisibleLoopFins(loop))
      if (const store::Fin* f = S().Get<store::Fin>(fin)) {
        Tag a = 0, b = 0;
        FinEnds(*f, a, b);
        if (a) out.push_back(a);
      }
    return out;
  });
}

// ---- Fins ---------------------------------------------------------------------------------------------

PK_ERROR_code_t PK_FIN_ask_edge(PK_FIN_t fin, PK_EDGE_t* edge) {
  const char* fn = "PK_FIN_ask_edge";
  PK_NEED(edge, fn, 2);
  PK_LOOKUP(store::Fin, f, fn, fin);
  *edge = f->edge;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_FIN_ask_loop(PK_FIN_t fin, PK_LOOP_t* loop) {
  const char* fn = "PK_FIN_ask_loop";
  PK_NEED(loop, fn, 2);
  PK_LOOKUP(store::Fin, f, fn, fin);
  *loop = f->loop;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_FIN_ask_face(PK_FIN_t fin, PK_FACE_t* face) {
  const char* fn = "PK_FIN_ask_face";
  PK_NEED(face, fn, 2);
  PK_LOOKUP(store::Fin, f, fn, fin);
  const store::Loop* l = S().Get<store::Loop>(f->loop);
  *face = l ? l->face : PK_ENTITY_null;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_FIN_ask_next_in_loop(PK_FIN_t fin, PK_FIN_t* next_fin) {
  const char* fn = "PK_FIN_ask_next_in_loop";
  PK_NEED(next_fin, fn, 2);
  PK_LOOKUP(store::Fin, f, fn, fin);
  *next_fin = f->forward;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_FIN_ask_previous_in_loop(PK_FIN_t fin, PK_FIN_t* previous_fin) {
  const char* fn = "PK_FIN_ask_previous_in_loop";
  PK_NEED(previous_fin, fn, 2);
  PK_LOOKUP(store::Fin, f, fn, fin);
  *previous_fin = f->backward;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_FIN_ask_next_of_edge(PK_FIN_t fin, PK_FIN_t* next_fin) {
  const char* fn = "PK_FIN_ask_next_of_edge";
  PK_NEED(next_fin, fn, 2);
  PK_LOOKUP(store::Fin, f, fn, fin);
  *next_fin = f->edge ? f->other : fin;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_FIN_ask_vertices(PK_FIN_t fin, PK_VERTEX_t vertices[2]) {
  const char* fn = "PK_FIN_ask_vertices";
  PK_NEED(vertices, fn, 2);
  PK_LOOKUP(store::Fin, f, fn, fin);
  Tag a = 0, b = 0;
  FinEnds(*f, a, b);
  vertices[0] = a;
  vertices[1] = b;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_FIN_is_positive(PK_FIN_t fin, PK_LOGICAL_t* is_positive) {
  const char* fn = "PK_FIN_is_positive";
  PK_NEED(is_positive, fn, 2);
  PK_LOOKUP(store::Fin, f, fn, fin);
  *is_positive = f->positive ? PK_LOGICAL_true : PK_LOGICAL_false;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_FIN_is_poistive(PK_FIN_t fin, PK_LOGICAL_t* is_positive) {
  return PK_FIN_is_positive(fin, is_positive);
}

// ---- Edges --------------------------------------------------------------------------------------------

PK_ERROR_code_t PK_EDGE_ask_type(PK_EDGE_t edge, PK_EDGE_type_t* edge_type) {
  const char* fn = "PK_EDGE_ask_type";
  PK_NEED(edge_type, fn, 2);
  PK_LOOKUP(store::Edge, e, fn, edge);
  const std::size_t n = store::EdgeFins(S(), edge).size();
  edge_type->vertex_type = e->start == 0 ? PK_EDGE_type_ring_c
                           : e->start == e->end ? PK_EDGE_type_closed_c
                                                : PK_EDGE_type_open_c;
  edge_type->fins_type = n == 0 ? PK_EDGE_type_wireframe_c
                         : n == 1 ? PK_EDGE_type_laminar_c
                         : n == 2 ? PK_EDGE_type_normal_c
                                  : PK_EDGE_type_general_c;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_EDGE_ask_fins(PK_EDGE_t edge, int* n_fins, PK_FIN_t** fins) {
  const char* fn = "PK_EDGE_ask_fins";
  PK_LOOKUP(store::Edge, e, fn, edge);
  (void)e;
  return ListQuery(fn, n_fins, fins, [&] { return store::EdgeFins(S(), edge); });
}

PK_ERROR_code_t PK_EDGE_ask_first_fin(PK_EDGE_t edge, PK_FIN_t* first_fin) {
  const char* fn = "PK_EDGE_ask_first_fin";
  PK_NEED(first_fin, fn, 2);
  PK_LOOKUP(store::Edge, e, fn, edge);
  *first_fin = e->first_fin;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_EDGE_ask_faces(PK_EDGE_t edge, int* n_faces, PK_FACE_t** faces) {
  const char* fn = "PK_EDGE_ask_faces";
  PK_LOOKUP(store::Edge, e, fn, edge);
  (void)e;
  return ListQuery(fn, n_faces, faces, [&] {
    TagList out;
    std::unordered_set<Tag> seen;
    for (Tag fin : store::EdgeFins(S(), edge))
      if (const store::Fin* f = S().Get<store::Fin>(fin))
        if (const store::Loop* l = S().Get<store::Loop>(f->loop)) AddUnique(out, seen, l->face);
    return out;
  });
}

PK_ERROR_code_t PK_EDGE_ask_vertices(PK_EDGE_t edge, PK_VERTEX_t vertices[2]) {
  const char* fn = "PK_EDGE_ask_vertices";
  PK_NEED(vertices, fn, 2);
  PK_LOOKUP(store::Edge, e, fn, edge);
  vertices[0] = e->start;
  vertices[1] = e->end;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_EDGE_ask_body(PK_EDGE_t edge, PK_BODY_t* body) {
  const char* fn = "PK_EDGE_ask_body";
  PK_NEED(body, fn, 2);
  PK_LOOKUP(store::Edge, e, fn, edge);
  *body = e->body;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_EDGE_ask_precision(PK_EDGE_t edge, double* precision) {
  const char* fn = "PK_EDGE_ask_precision";
  PK_NEED(precision, fn, 2);
  PK_LOOKUP(store::Edge, e, fn, edge);
  *precision = e->tolerance > 0.0 ? e->tolerance : S().precision();
  return PK_ERROR_no_errors;
}

// ---- Vertices -----------------------------------------------------------------------------------------

PK_ERROR_code_t PK_VERTEX_ask_point(PK_VERTEX_t vertex, PK_POINT_t* point) {
  const char* fn = "PK_VERTEX_ask_point";
  PK_NEED(point, fn, 2);
  PK_LOOKUP(store::Vertex, v, fn, vertex);
  *point = v->point;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_VERTEX_ask_body(PK_VERTEX_t vertex, PK_BODY_t* body) {
  const char* fn = "PK_VERTEX_ask_body";
  PK_NEED(body, fn, 2);
  PK_LOOKUP(store::Vertex, v, fn, vertex);
  *body = v->body;
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_VERTEX_ask_oriented_edges(PK_VERTEX_t vertex, int* n_edges, PK_EDGE_t** edges,
                                             PK_LOGICAL_t** senses) {
  const char* fn = "PK_VERTEX_ask_oriented_edges";
  PK_NEED(n_edges, fn, 2);
  PK_LOOKUP(store::Vertex, v, fn, vertex);
  return Guard(fn, [&] {
    TagList list;
    std::vector<PK_LOGICAL_t> sense;
    OrientedEdgesAt(vertex, *v, list, sense);
    HandOut(list, n_edges, edges);
    if (senses) HandOut(sense, nullptr, senses);
    return PK_ERROR_no_errors;
  });
}

PK_ERROR_code_t PK_VERTEX_ask_precision(PK_VERTEX_t vertex, double* precision) {
  const char* fn = "PK_VERTEX_ask_precision";
  PK_NEED(precision, fn, 2);
  PK_LOOKUP(store::Vertex, v, fn, vertex);
  *precision = v->tolerance > 0.0 ? v->tolerance : S().precision();
  return PK_ERROR_no_errors;
}

PK_ERROR_code_t PK_VERTEX_ask_faces(PK_VERTEX_t vertex, int* n_faces, PK_FACE_t** faces) {
  const char* fn = "PK_VERTEX_ask_faces";
  PK_LOOKUP(store::Vertex, v, fn, vertex);
  return ListQuery(fn, n_faces, faces, [&] {
    TagList out;
    std::unordered_set<Tag> seen;
    const store::Body* b = S().Get<store::Body>(v->body);
    if (!b) return out;
    for (Tag f : b->faces) {
      const store::Face* face = S().Get<store::Face>(f);
      if (!face) continue;
      for (Tag l : face->loops)
        for (Tag fin : store::LoopFins(S(), l))
          if (const store::Fin* fr = S().Get<store::Fin>(fin)) {
            Tag a = 0, c = 0;
            FinEnds(*fr, a, c);
            if (a == vertex || c == vertex) AddUnique(out, seen, f);
          }
    }
    return out;
  });
}

// ---- Attributes on topology ---------------------------------------------------------------------------

PK_ERROR_code_t PK_TOPOL_ask_entities_by_attdef(PK_TOPOL_t topol, PK_ATTDEF_t attdef, int* n_entities,
                                                PK_ENTITY_t** entities) {
  const char* fn = "PK_TOPOL_ask_entities_by_attdef";
  PK_NEED(n_entities, fn, 3);
  PK_CLASS_t cls = PK_CLASS_null;
  if (PK_ERROR_code_t e = CheckEntity(fn, topol, PK_CLASS_topol, &cls)) return e;
  if (PK_ERROR_code_t e = CheckEntity(fn, attdef, PK_CLASS_attdef, nullptr, 2)) return e;
  return Guard(fn, [&] {
    TagList out;
    for (Tag t : ContainedEntities(topol, cls)) {
      const store::Record* r = S().Find(t);
      if (!r) continue;
      for (Tag a : store::HeaderOf(*r).attribs)
        if (const store::Attrib* at = S().Get<store::Attrib>(a); at && at->attdef == attdef) {
          out.push_back(t);
          break;
        }
    }
    HandOut(out, n_entities, entities);
    return PK_ERROR_no_errors;
  });
}

}  // extern "C"

namespace kivu::pk {
void PrepareFacesForQuestion(Tag topol) {
  const store::Face* face = S().Get<store::Face>(topol);
  if (!face) return;
  const store::SurfaceEnt* se = S().Get<store::SurfaceEnt>(face->surface);
  if (!se || !se->geom || se->geom->Kind() != geom::SurfaceKind::BSurface || !se->geom->IsEvaluable()) return;
  // A face looked at already (prepared, or found not worth it) asks nothing more: a question asked
  // again and again costs a lookup.
  auto& prepared = PreparedFaces();
  if (auto it = prepared.find(topol); it != prepared.end() && it->second == se->geom.get()) return;
  PrepareFacesOf(face->body);
}
int SetFacePreparationThreads(int threads) { return g_prepareThreads.exchange(std::clamp(threads, 1, 4)); }
long PreparedFaceCount() { return g_preparedFaces.load(); }
bool SetQuickLoopTypes(bool on) { return g_quickLoopTypes.exchange(on); }
long QuickLoopTypeCount() { return g_quickLoopTypesFound.load(); }
int SetPiecedLoopPoints(int points) { return g_piecedLoop.exchange(std::max(points, 16)); }
}  // namespace kivu::pk
