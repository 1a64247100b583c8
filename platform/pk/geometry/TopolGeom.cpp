#include "pk/geometry/TopolGeom.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_map>
#include <variant>

#include "pk/geometry/Numeric.h"
#include "pk/geometry/WarmMemo.h"
#include "pk/store/PartOps.h"
#include "pk/store/TagCaches.h"

namespace kivu::pk::geom {

using store::Tag;

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kBigParam = 1.0e6;  // stands for an unbounded parameter end

double Finite(double v) { return std::isfinite(v) ? v : (v < 0 ? -kBigParam : kBigParam); }

struct Box {
  double lo[3] = {kInf, kInf, kInf};
  double hi[3] = {-kInf, -kInf, -kInf};
  void Add(const Vec3& p) {
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], p[k]);
      hi[k] = std::max(hi[k], p[k]);
    }
  }
  void Add(const Box& b) {
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::min(lo[k], b.lo[k]);
      hi[k] = std::max(hi[k], b.hi[k]);
    }
  }
  void Pad(double m) {
    for (int k = 0; k < 3; ++k) {
      lo[k] -= m;
      hi[k] += m;
    }
  }
  bool Empty() const { return !(lo[0] <= hi[0]); }
};

// Fins of a loop in ring order.
std::vector<Tag> LoopFins(const store::Session& s, const store::Loop& l) {
  std::vector<Tag> fins;
  Tag f = l.first_fin;
  while (f && fins.size() < 1000000) {
    fins.push_back(f);
    const store::Fin* fin = s.Get<store::Fin>(f);
    if (!fin) break;
    f = fin->forward;
    if (f == l.first_fin) break;
  }
  return fins;
}

// Calls visit with each fin of a loop in ring order, as LoopFins lists them, without the list.
template <class Visit>
void ForEachLoopFin(const store::Session& s, const store::Loop& l, Visit&& visit) {
  Tag f = l.first_fin;
  for (std::size_t n = 0; f && n < 1000000; ++n) {
    const store::Fin* fin = s.Get<store::Fin>(f);
    if (!fin) break;
    visit(*fin);
    f = fin->forward;
    if (f == l.first_fin) break;
  }
}

// The interval from ts to te in the running direction on a curve with parameterisation pi.
Interval UseInterval(const ParamInfo& pi, double ts, double te, bool along, bool closedEdge) {
  if (pi.periodic) {
    const double P = pi.range.Length();
    double a = along ? ts : te;
    double b = along ? te : ts;
    if (closedEdge) {
      b = a + P;
    } else {
      const double eps = 1e-12 * std::max(1.0, P);
      while (b <= a + eps) b += P;
      while (b > a + P + eps) b -= P;
    }
    const double k = std::floor((a - pi.range.low) / P + 1e-12);
    return {a - k * P, b - k * P};
  }
  if (closedEdge && pi.closed && std::isfinite(pi.range.low) && std::isfinite(pi.range.high)) return pi.range;
  return {std::min(ts, te), std::max(ts, te)};
}

}  // namespace

void AtClosingPoint(const Curve& c, const Vec3& start, const Vec3& end, bool increasing, double tol, double& ts,
                    double& te) {
  const ParamInfo pi = c.Param();
  if (pi.periodic || !pi.closed || !std::isfinite(pi.range.low) || !std::isfinite(pi.range.high)) return;
  if (increasing ? ts < te : te < ts) return;
  Vec3 closing[1];
  if (!c.Eval(pi.range.low, 0, closing)) return;
  const bool start_there = Distance(start, closing[0]) <= tol, end_there = Distance(end, closing[0]) <= tol;
  if (start_there == end_there) return;
  // The end at the closing point takes the parameter at that end of the curve the piece runs to or
  // from.
  if (end_there)
    te = increasing ? pi.range.high : pi.range.low;
  else
    ts = increasing ? pi.range.low : pi.range.high;
}

CurvePtr CurveOfTag(const store::Session& s, Tag curve) {
  const store::CurveEnt* c = curve ? s.Get<store::CurveEnt>(curve) : nullptr;
  return c ? c->geom : nullptr;
}

SurfacePtr SurfaceOfTag(const store::Session& s, Tag surf) {
  const store::SurfaceEnt* c = surf ? s.Get<store::SurfaceEnt>(surf) : nullptr;
  return c ? c->geom : nullptr;
}

bool VertexPosition(const store::Session& s, Tag vertex, Vec3& p) {
  const store::Vertex* v = s.Get<store::Vertex>(vertex);
  if (!v) return false;
  const store::PointEnt* pt = s.Get<store::PointEnt>(v->point);
  if (!pt || !pt->geom) return false;
  p = pt->geom->Pvec();
  return true;
}

namespace {

bool FindEdgeCurveUse(const store::Session& s, const store::Edge& e, CurveUse& use, Vec3& ps, Vec3& pe) {
  CurvePtr c = CurveOfTag(s, e.curve);
  if (!c || !c->IsEvaluable()) return false;
  const ParamInfo pi = c->Param();
  use.curve = e.curve;
  use.geom = c;
  use.along = c->IsPositive();
  if (e.start == 0 || e.end == 0) {
    if (!std::isfinite(pi.range.low) || !std::isfinite(pi.range.high)) return false;
    use.interval = pi.range;
    return true;
  }
  if (!VertexPosition(s, e.start, ps) || !VertexPosition(s, e.end, pe)) return false;
  double ts = 0, te = 0;
  if (!c->Parameterise(ps, ts) || !c->Parameterise(pe, te)) return false;
  if (e.start != e.end && pi.closed && !pi.periodic) {
    // Within the tolerances of the edge and its vertices of the point where a closed curve closes.
    double tol = std::max(e.tolerance, 10.0 * s.precision());
    for (const Tag v : {e.start, e.end})
      if (const store::Vertex* vx = s.Get<store::Vertex>(v)) tol = std::max(tol, vx->tolerance);
    AtClosingPoint(*c, ps, pe, use.along, tol, ts, te);
  }
  use.interval = UseInterval(pi, ts, te, use.along, e.start == e.end);
  return true;
}

// The last curve use found for each edge, with what it was found from: the edge's curve and vertices
// and their geometry (held, so that the curve's address names the same record while the entry lives),
// and the store's shape revision it was last confirmed at. While the revision holds no record has
// changed; after a change the entry still answers when the edge's curve and the points of its vertices
// are those it was found from (to the bit), the interval being a function of them alone. Recognition
// asks for the curves of the same fins over and over (loop types, face domains, boxes, nearest points).
// The box of the use is kept with it once asked for (see EdgeBox): a function of the use alone.
struct KeptCurveUse {
  std::uint64_t revision = 0;
  Tag curve = 0, start = 0, end = 0;
  bool found = false;
  CurveUse use;
  Vec3 ps, pe;
  bool box_known = false;
  bool box_found = false;
  Box box;
};

bool SameBits(const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; }

// The entry that answers for the edge, confirmed at the store's present shape revision; it lives
// until the next call.
KeptCurveUse& CurveUseEntry(const store::Session& s, const store::Edge& e) {
  static std::unordered_map<Tag, KeptCurveUse> kept;
  static const store::TagCacheRegistration registration([] { kept.clear(); });
  auto it = kept.find(e.tag);
  if (it != kept.end() && it->second.curve == e.curve && it->second.start == e.start && it->second.end == e.end) {
    KeptCurveUse& k = it->second;
    bool same = k.revision == s.shape_revision();
    if (!same && k.found && CurveOfTag(s, e.curve) == k.use.geom) {
      Vec3 ps, pe;
      same = (e.start == 0 || e.end == 0) || (VertexPosition(s, e.start, ps) && VertexPosition(s, e.end, pe) &&
                                              SameBits(ps, k.ps) && SameBits(pe, k.pe));
      if (same) k.revision = s.shape_revision();
    }
    if (same) return k;
  }
  if (kept.size() >= 1 << 15) kept.clear();
  KeptCurveUse& k = kept[e.tag];
  k = KeptCurveUse{};
  k.revision = s.shape_revision();
  k.curve = e.curve;
  k.start = e.start;
  k.end = e.end;
  CurveUse found;
  k.found = FindEdgeCurveUse(s, e, found, k.ps, k.pe);
  if (k.found) k.use = std::move(found);
  return k;
}

}  // namespace

bool EdgeCurveUse(const store::Session& s, const store::Edge& e, CurveUse& use) {
  const KeptCurveUse& k = CurveUseEntry(s, e);
  if (k.found) use = k.use;
  return k.found;
}

bool FinCurveUse(const store::Session& s, const store::Fin& f, CurveUse& use) {
  const store::Edge* e = s.Get<store::Edge>(f.edge);
  if (f.curve) {
    CurvePtr c = CurveOfTag(s, f.curve);
    if (!c || !c->IsEvaluable()) return false;
    const ParamInfo pi = c->Param();
    if (!std::isfinite(pi.range.low) || !std::isfinite(pi.range.high)) return false;
    use.curve = f.curve;
    use.geom = c;
    use.interval = pi.range;
    use.along = c->IsPositive();
    // Which way the fin runs along its own curve: compare the curve's ends with the fin's start.
    if (e && e->start && e->end && e->start != e->end) {
      Vec3 ps, pe;
      if (VertexPosition(s, f.positive ? e->start : e->end, ps) &&
          VertexPosition(s, f.positive ? e->end : e->start, pe)) {
        Vec3 a[1], b[1];
        if (c->Eval(pi.range.low, 0, a) && c->Eval(pi.range.high, 0, b))
          use.along = Distance(a[0], ps) + Distance(b[0], pe) <= Distance(a[0], pe) + Distance(b[0], ps);
      }
    }
    return true;
  }
  if (!e || !EdgeCurveUse(s, *e, use)) return false;
  use.along = use.along == f.positive;
  return true;
}

int SamplesFor(const Curve& c) {
  switch (c.Kind()) {
    case CurveKind::Line: return 1;
    case CurveKind::Circle:
    case CurveKind::Ellipse: return 32;
    case CurveKind::BCurve: {
      const auto& b = static_cast<const BCurve&>(c);
      return std::clamp(4 * b.Nurbs().n_knots, 16, 512);
    }
    case CurveKind::Trimmed: {
      const auto& t = static_cast<const TrimmedCurve&>(c);
      return t.Data().basis_curve ? SamplesFor(*t.Data().basis_curve) : 16;
    }
    case CurveKind::Intersection:
      return std::clamp(2 * static_cast<int>(static_cast<const IntersectionCurve&>(c).Data().chart.hvec.size()), 16, 512);
    default: return 32;
  }
}

bool SampleUse(const CurveUse& use, int n, std::vector<Vec3>& points) {
  if (!use.geom || n < 1) return false;
  points.clear();
  Vec3 q[1];
  for (int i = 0; i <= n; ++i) {
    const double s = static_cast<double>(i) / n;
    const double t = use.along ? use.interval.low + s * use.interval.Length()
                               : use.interval.high - s * use.interval.Length();
    if (!use.geom->Eval(t, 0, q)) return false;
    points.push_back(q[0]);
  }
  return true;
}

// ---- Face domains ----------------------------------------------------------------------------------

std::vector<std::vector<BoundaryRun>> FaceBoundaryRuns(const store::Session& s, const store::Face& f,
                                                      std::vector<Vec3>& vertex_points) {
  std::vector<std::vector<BoundaryRun>> loopRuns;
  for (Tag lt : f.loops) {
    const store::Loop* l = s.Get<store::Loop>(lt);
    if (!l) continue;
    std::vector<BoundaryRun> runs;
    for (Tag ft : LoopFins(s, *l)) {
      const store::Fin* fin = s.Get<store::Fin>(ft);
      if (!fin) continue;
      if (fin->edge == 0) {
        Vec3 p;
        if (VertexPosition(s, fin->vertex, p)) vertex_points.push_back(p);
        continue;
      }
      CurveUse use;
      if (!FinCurveUse(s, *fin, use)) {
        // An edge without a curve (an apex): its vertex is a point of the boundary.
        const store::Edge* e = s.Get<store::Edge>(fin->edge);
        Vec3 p;
        if (e && VertexPosition(s, e->start, p)) {
          vertex_points.push_back(p);
          BoundaryRun run;
          run.point = p;
          runs.push_back(std::move(run));
        }
        continue;
      }
      BoundaryRun run;
      run.geom = use.geom;
      run.interval = use.interval;
      run.along = use.along;
      runs.push_back(std::move(run));
    }
    loopRuns.push_back(std::move(runs));
  }
  return loopRuns;
}

std::vector<std::vector<Vec3>> FaceBoundaryPoints(const std::vector<std::vector<BoundaryRun>>& loopRuns) {
  std::vector<std::vector<Vec3>> loopPoints;
  for (const std::vector<BoundaryRun>& runs : loopRuns) {
    std::vector<Vec3> pts;
    for (const BoundaryRun& run : runs) {
      if (!run.geom) {
        pts.push_back(run.point);
        continue;
      }
      CurveUse use;
      use.geom = run.geom;
      use.interval = run.interval;
      use.along = run.along;
      std::vector<Vec3> sp;
      if (!SampleUse(use, SamplesFor(*use.geom), sp)) continue;
      sp.pop_back();  // the next fin starts there
      pts.insert(pts.end(), sp.begin(), sp.end());
    }
    if (!pts.empty()) loopPoints.push_back(std::move(pts));
  }
  return loopPoints;
}

namespace {

bool AtDegenerateV(const SurfaceParamInfo& pi, double v) {
  for (int k = 0; k < 2; ++k) {
    if (pi.v.bound[k] != BoundKind::Degenerate) continue;
    const double b = k == 0 ? pi.v.range.low : pi.v.range.high;
    if (std::fabs(v - b) <= 1e-7 * std::max(1.0, std::fabs(b))) return true;
  }
  return false;
}

double Unwrap(double value, double near, const ParamInfo& p) {
  if (!p.periodic) return value;
  const double P = p.range.Length();
  return value + P * std::round((near - value) / P);
}

// The last domain built for each face, with what it was built from (the surface and the curves are
// held, so that their addresses name the same geometry while the entry lives).
struct DomainMemoEntry {
  std::uint64_t confirmed = 0;  // the store's shape revision the entry was last built or found valid at
  FaceDomain domain;
  bool positive = true;
  std::vector<std::vector<BoundaryRun>> runs;
  std::vector<Vec3> vertex_points;
  // The extremes of the face's interior found on this domain (see FaceBox), once asked for: they
  // depend on the domain alone.
  bool interior_known = false;
  Box interior;
  // The surface's points on the grid of the face's parameter box that extremes are sought on (see
  // ExtremeOnFace), once asked for: the same for every direction asked.
  std::vector<Vec3> extreme_grid;
  std::vector<unsigned char> extreme_grid_ok;
};

std::unordered_map<Tag, DomainMemoEntry>& DomainMemo() {
  static std::unordered_map<Tag, DomainMemoEntry> memo;
  static const store::TagCacheRegistration registration([] { memo.clear(); });
  if (memo.size() >= 1 << 14) memo.clear();
  return memo;
}

// The boundary points mapped onto the surface, and the face's parameter box.
bool MapFaceDomain(const SurfaceParamInfo& pi, double Pu, const std::vector<std::vector<Vec3>>& loopPoints,
                   FaceDomain& d, const std::vector<const std::vector<BoundaryPiece>*>* pieces = nullptr);

// The memo entry that holds the face's domain, null when it cannot be built; d is the domain's
// workspace, and holds the domain too when it was built afresh or `copy` asks for it. The entry lives
// until the next build of any face's domain.
DomainMemoEntry* FaceDomainEntry(const store::Session& s, const store::Face& f, FaceDomain& d, bool copy = true);

// The interior extremes kept by the bits of the domains they were found on (see KeptInteriorBox): a
// domain's hash, the extremes kept for a domain with d's bits (null when none are), and keeping them.
std::uint64_t DomainHash(const FaceDomain& d);
const Box* FindKeptInterior(const FaceDomain& d, std::uint64_t h);
void KeepInterior(const FaceDomain& d, std::uint64_t h, const Box& box);

}  // namespace

namespace {

// What WarmParameterise answers on a B-surface when no answer is kept: found is zero unless mapped.
// The refinement from the point before that reaches the point answers at once. One that does not (a
// point a tolerance off the surface, as a tolerant edge's are) is weighed against the search of the
// whole surface, whose coarse grid over a flank of many turns can put its answer a turn away: the
// nearer of the two answers, the search's unless the refinement's is nearer by more than rounding.
bool ComputeWarm(const Surface& surface, const Vec3& p, bool havePrev, const Vec2& prev, Vec2& found) {
  found = Vec2{};
  const double reach = 1e-10 * std::max({1.0, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
  bool warm = false;
  Vec2 guess = prev;
  double warmD = kInf;
  if (havePrev) {
    Vec3 q[1];
    if (RefineOnSurface(surface, p, guess) && surface.Eval(guess.u, guess.v, 0, 0, q)) {
      warmD = Distance(q[0], p);
      warm = warmD == warmD;
      if (warmD <= reach) {
        found = guess;
        return true;
      }
    }
  }
  Vec2 searched{};
  if (surface.Parameterise(p, searched)) {
    Vec3 q[1];
    const bool nearer = warm && (!surface.Eval(searched.u, searched.v, 0, 0, q) || warmD < Distance(q[0], p) - reach);
    found = nearer ? guess : searched;
    return true;
  }
  if (warm) found = guess;
  return warm;
}

}  // namespace

bool WarmParameterise(const Surface& surface, const Vec3& p, bool havePrev, const Vec2& prev, Vec2& uv) {
  if (surface.Kind() != SurfaceKind::BSurface) return surface.Parameterise(p, uv);
  // The answer kept for this point and the point before it, on this surface or on one it was moved
  // from or to.
  const WarmMemoUse& kept = surface.WarmAnswers();
  WarmMemo::Key key;
  const bool keyed = kept.memo->KeyOf(kept.ToMemoFrame(p), havePrev, prev, key);
  bool ok = false;
  if (keyed && kept.memo->Find(key, ok, uv)) return ok;
  Vec2 found;
  ok = ComputeWarm(surface, p, havePrev, prev, found);
  if (keyed) kept.memo->Keep(key, ok, found);
  if (ok) uv = found;
  return ok;
}

SurfacePtr PrivateSurfaceCopy(const Surface& surface) {
  if (surface.Kind() != SurfaceKind::BSurface) return nullptr;
  const auto& b = static_cast<const BSurface&>(surface);
  return std::make_shared<BSurface>(b.Nurbs(), b.SurfaceData(), b.Sense());
}

void MapBoundaryPiece(const Surface& copy, const std::vector<Vec3>& pts, std::size_t first, std::size_t begin,
                      std::size_t end, BoundaryPiece& piece) {
  end = std::min(end, pts.size());
  piece = BoundaryPiece{};
  piece.first = std::min(first, end);
  piece.begin = std::clamp(begin, piece.first, end);
  piece.uv.reserve(end - piece.first);
  piece.ok.reserve(end - piece.first);
  // Answer by answer, so that the piece holds the answers it found should a step fail.
  for (std::size_t k = piece.first; k < end; ++k) {
    const bool have = !piece.ok.empty() && piece.ok.back();
    const Vec2 prev = have ? piece.uv.back() : Vec2{};
    Vec2 uv{};
    const bool ok = copy.Kind() == SurfaceKind::BSurface ? ComputeWarm(copy, pts[k], have, prev, uv)
                                                         : WarmParameterise(copy, pts[k], have, prev, uv);
    piece.uv.push_back(ok ? uv : Vec2{});
    piece.ok.push_back(ok);
  }
}

namespace {

bool SameBits(const Vec2& a, const Vec2& b) { return std::memcmp(&a, &b, sizeof(Vec2)) == 0; }

}  // namespace

void MapBoundaryPointsFromPieces(const Surface& surface, const std::vector<Vec3>& pts,
                                 const std::vector<BoundaryPiece>& pieces, std::vector<Vec2>& raw,
                                 std::vector<char>& mapped) {
  if (surface.Kind() != SurfaceKind::BSurface) return MapBoundaryPoints(surface, pts, raw, mapped);
  raw.assign(pts.size(), Vec2{});
  mapped.assign(pts.size(), 0);
  const WarmMemoUse& kept = surface.WarmAnswers();
  std::size_t owner = 0;
  for (std::size_t k = 0; k < pts.size(); ++k) {
    const bool have = k > 0 && mapped[k - 1];
    const Vec2 prev = have ? raw[k - 1] : Vec2{};
    // The piece that answers for point k: the last to begin at or before it, if it reaches it.
    while (owner + 1 < pieces.size() && pieces[owner + 1].begin <= k) ++owner;
    const BoundaryPiece* piece = nullptr;
    if (owner < pieces.size() && pieces[owner].begin <= k && k < pieces[owner].first + pieces[owner].uv.size())
      piece = &pieces[owner];
    // The question the piece was asked at k: its own answer at the point before, none at its start.
    bool asked = false;
    if (piece) {
      const std::size_t i = k - piece->first;
      const bool pieceHave = i > 0 && piece->ok[i - 1];
      asked = pieceHave == have && (!have || SameBits(piece->uv[i - 1], prev));
    }
    if (!asked) {
      mapped[k] = WarmParameterise(surface, pts[k], have, prev, raw[k]);
      continue;
    }
    // As WarmParameterise: a kept answer first, else the piece's, which is the one it would compute.
    WarmMemo::Key key;
    const bool keyed = kept.memo->KeyOf(kept.ToMemoFrame(pts[k]), have, prev, key);
    bool ok = false;
    Vec2 uv;
    if (keyed && kept.memo->Find(key, ok, uv)) {
      mapped[k] = ok;
      if (ok) raw[k] = uv;
      continue;
    }
    const std::size_t i = k - piece->first;
    ok = piece->ok[i];
    if (keyed) kept.memo->Keep(key, ok, piece->uv[i]);
    mapped[k] = ok;
    if (ok) raw[k] = piece->uv[i];
  }
}

bool WarmAnswerKept(const Surface& surface, const Vec3& p) {
  if (surface.Kind() != SurfaceKind::BSurface) return false;
  const WarmMemoUse& kept = surface.WarmAnswers();
  WarmMemo::Key key;
  bool ok = false;
  Vec2 uv;
  return kept.memo->KeyOf(kept.ToMemoFrame(p), false, Vec2{}, key) && kept.memo->Find(key, ok, uv);
}

void MapBoundaryPoints(const Surface& surface, const std::vector<Vec3>& pts, std::vector<Vec2>& raw,
                       std::vector<char>& mapped) {
  raw.assign(pts.size(), Vec2{});
  mapped.assign(pts.size(), 0);
  for (size_t k = 0; k < pts.size(); ++k)
    mapped[k] = WarmParameterise(surface, pts[k], k > 0 && mapped[k - 1], k > 0 ? raw[k - 1] : Vec2{}, raw[k]);
}

bool BuildFaceDomain(const store::Session& s, const store::Face& f, FaceDomain& d) {
  return FaceDomainEntry(s, f, d) != nullptr;
}

namespace {

DomainMemoEntry* FaceDomainEntry(const store::Session& s, const store::Face& f, FaceDomain& d, bool copy) {
  d = FaceDomain{};
  d.surface = SurfaceOfTag(s, f.surface);
  if (!d.surface || !d.surface->IsEvaluable()) return nullptr;
  d.along_natural = d.surface->IsPositive() == f.positive;
  // While the shape revision the entry was confirmed at holds, no record has changed: the face is the
  // one the entry describes, without a walk of its boundary to tell so.
  auto& memos = DomainMemo();
  if (auto kept = memos.find(f.tag); kept != memos.end() && kept->second.confirmed == s.shape_revision() &&
                                     kept->second.domain.surface == d.surface && kept->second.positive == f.positive) {
    if (copy) d = kept->second.domain;
    return &kept->second;
  }
  // The boundary's runs, loop by loop: cheap next to sampling them and mapping the samples onto the
  // surface.
  std::vector<std::vector<BoundaryRun>> loopRuns = FaceBoundaryRuns(s, f, d.vertex_points);
  // Recognition asks for the domain of one face again and again: a face whose surface, sense and
  // boundary runs are exactly those of the last build gets that build back.
  DomainMemoEntry& memo = memos[f.tag];
  if (memo.domain.surface == d.surface && memo.positive == f.positive && memo.runs == loopRuns &&
      memo.vertex_points == d.vertex_points) {
    memo.confirmed = s.shape_revision();
    if (copy) d = memo.domain;
    return &memo;
  }
  memo = DomainMemoEntry{};
  const std::vector<Vec3> vertexPoints = d.vertex_points;
  if (!DomainFromRuns(d.surface, f.positive, loopRuns, vertexPoints, d)) return nullptr;
  memo.domain = d;
  memo.confirmed = s.shape_revision();
  memo.positive = f.positive;
  memo.runs = std::move(loopRuns);
  memo.vertex_points = vertexPoints;
  return &memo;
}

}  // namespace

bool DomainFromRuns(SurfacePtr surface, bool positive, const std::vector<std::vector<BoundaryRun>>& runs,
                    const std::vector<Vec3>& vertex_points, FaceDomain& d, const std::vector<WalkedLoop>* walked) {
  // Built apart and then given to d: the arguments may be parts of d.
  FaceDomain built;
  built.surface = std::move(surface);
  if (!built.surface || !built.surface->IsEvaluable()) {
    d = FaceDomain{};
    return false;
  }
  built.along_natural = built.surface->IsPositive() == positive;
  built.vertex_points = vertex_points;
  const SurfaceParamInfo pi = built.surface->Param();
  bool ok = false;
  if (!walked) {
    // The boundary's points, loop by loop, mapped onto the surface.
    ok = MapFaceDomain(pi, pi.u.range.Length(), FaceBoundaryPoints(runs), built);
  } else {
    // Loop by loop as FaceBoundaryPoints samples them (a loop without points dropped), with the
    // points and pieces given.
    std::vector<std::vector<Vec3>> loopPoints;
    std::vector<const std::vector<BoundaryPiece>*> pieces;
    for (size_t j = 0; j < runs.size(); ++j) {
      const WalkedLoop* w = j < walked->size() ? &(*walked)[j] : nullptr;
      std::vector<Vec3> pts;
      if (w && w->points) {
        pts = *w->points;
      } else {
        std::vector<std::vector<Vec3>> one = FaceBoundaryPoints({runs[j]});
        if (!one.empty()) pts = std::move(one.front());
      }
      if (pts.empty()) continue;
      loopPoints.push_back(std::move(pts));
      pieces.push_back(w ? w->pieces : nullptr);
    }
    ok = MapFaceDomain(pi, pi.u.range.Length(), loopPoints, built, &pieces);
  }
  d = std::move(built);
  return ok;
}

void KeepFaceDomain(const store::Session& s, const store::Face& f, FaceDomain d,
                    std::vector<std::vector<BoundaryRun>> runs, const double* interior) {
  if (!d.surface || d.surface != SurfaceOfTag(s, f.surface)) return;
  DomainMemoEntry& memo = DomainMemo()[f.tag];
  memo = DomainMemoEntry{};
  memo.vertex_points = d.vertex_points;
  memo.domain = std::move(d);
  memo.confirmed = s.shape_revision();
  memo.positive = f.positive;
  memo.runs = std::move(runs);
  if (interior) {
    for (int k = 0; k < 3; ++k) {
      memo.interior.lo[k] = interior[k];
      memo.interior.hi[k] = interior[3 + k];
    }
    memo.interior_known = true;
    const std::uint64_t h = DomainHash(memo.domain);
    if (!FindKeptInterior(memo.domain, h)) KeepInterior(memo.domain, h, memo.interior);
  }
}

namespace {


// Each loop is unwrapped from its own start, so in a periodic direction that no loop winds round two
// loops on either side of the seam can come out a period apart (on a surface spun from a circle, the
// circle's parameter: the two boundary circles of a fillet's quarter at 0 and 3 pi / 2 of it), and
// the box between them is the part of the surface the face does not cover. The loops' ranges in
// that direction, taken round the period, leave gaps between them; the face lies on the far side of
// the gap whose middle it does not contain. Every loop moves by whole periods to start within the
// range that gap leaves, and the box follows. A face that contains every gap's middle covers the
// whole period. `inV` picks the direction; `across` is the other parameter at which the gaps'
// middles are tried.
void PlaceLoopsInOnePeriod(FaceDomain& d, const ParamInfo& dir, bool inV, double across, double& lo, double& hi) {
  const double P = dir.range.Length();
  auto at = [inV](Vec2& q) -> double& { return inV ? q.v : q.u; };
  struct Range {
    double lo, hi;
  };
  std::vector<Range> ranges;
  for (auto& l : d.loops) {
    if (l.empty()) continue;
    Range r{kInf, -kInf};
    for (Vec2& q : l) {
      r.lo = std::min(r.lo, at(q));
      r.hi = std::max(r.hi, at(q));
    }
    if (r.hi - r.lo >= P) return;  // a loop that winds round: nothing to place
    const double shift = WrapPeriodic(r.lo, dir.range.low, P) - r.lo;
    ranges.push_back({r.lo + shift, r.hi + shift});
  }
  if (ranges.empty()) return;
  std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.lo < b.lo; });
  // Ranges that overlap join into arcs of the period.
  std::vector<Range> arcs{ranges.front()};
  for (size_t i = 1; i < ranges.size(); ++i) {
    if (ranges[i].lo <= arcs.back().hi)
      arcs.back().hi = std::max(arcs.back().hi, ranges[i].hi);
    else
      arcs.push_back(ranges[i]);
  }
  while (arcs.size() > 1 && arcs.back().hi >= arcs.front().lo + P) {
    arcs.front().lo = arcs.back().lo - P;
    arcs.front().hi = std::max(arcs.front().hi, arcs.back().hi - P);
    arcs.pop_back();
  }
  // The widest gap the face does not hold.
  double bestWidth = -1.0, gapEnd = 0.0;
  for (size_t i = 0; i < arcs.size(); ++i) {
    const double from = arcs[i].hi;
    const double to = i + 1 < arcs.size() ? arcs[i + 1].lo : arcs.front().lo + P;
    const double width = to - from, mid = 0.5 * (from + to);
    if (width <= 0.0 || width <= bestWidth) continue;
    if (DomainContains(d, inV ? Vec2{across, mid} : Vec2{mid, across})) continue;
    bestWidth = width;
    gapEnd = to;
  }
  if (bestWidth < 0.0) {
    lo = dir.range.low;
    hi = lo + P;
    return;
  }
  gapEnd = WrapPeriodic(gapEnd, dir.range.low, P);
  const double start = gapEnd - 1e-12 * std::max(1.0, std::fabs(gapEnd));
  lo = kInf;
  hi = -kInf;
  for (auto& l : d.loops) {
    if (l.empty()) continue;
    double first = kInf;
    for (Vec2& q : l) first = std::min(first, at(q));
    const double shift = P * std::floor((first - start) / P);
    for (Vec2& q : l) {
      at(q) -= shift;
      lo = std::min(lo, at(q));
      hi = std::max(hi, at(q));
    }
  }
}

bool MapFaceDomain(const SurfaceParamInfo& pi, double Pu, const std::vector<std::vector<Vec3>>& loopPoints,
                   FaceDomain& d, const std::vector<const std::vector<BoundaryPiece>*>* pieces) {
  bool windsInV = false;
  for (size_t li = 0; li < loopPoints.size(); ++li) {
    const std::vector<Vec3>& pts = loopPoints[li];
    // Parameters with continuity along the loop.
    std::vector<Vec2> uv;
    std::vector<bool> sing;
    Vec2 prev{};
    bool havePrev = false;
    // The walk starts at the loop's first singular point (an apex or pole), when it has one: u
    // jumps by the face's whole angle across such a point, which continuity cannot tell, while the
    // rest of the loop runs on continuously from the point after it back round to the point before.
    std::vector<Vec2> raw;
    std::vector<char> mapped;
    if (pieces && (*pieces)[li])
      MapBoundaryPointsFromPieces(*d.surface, pts, *(*pieces)[li], raw, mapped);
    else
      MapBoundaryPoints(*d.surface, pts, raw, mapped);
    size_t start = 0;
    bool startFound = false;
    for (size_t k = 0; k < pts.size(); ++k) {
      if (mapped[k] && !startFound && AtDegenerateV(pi, raw[k].v)) {
        start = k;
        startFound = true;
      }
    }
    for (size_t k = 0; k < pts.size(); ++k) {
      const size_t at = (start + k) % pts.size();
      if (!mapped[at]) continue;
      Vec2 q = raw[at];
      const bool sg = AtDegenerateV(pi, q.v);
      if (havePrev) {
        q.u = Unwrap(q.u, prev.u, pi.u);
        q.v = Unwrap(q.v, prev.v, pi.v);
      }
      uv.push_back(q);
      sing.push_back(sg);
      if (!sg) {
        prev = q;
        havePrev = true;
      } else if (!havePrev) {
        prev = q;
      }
    }
    if (uv.empty()) continue;
    // A singular point (pole, apex) takes the u of its neighbours on either side.
    std::vector<Vec2> loop;
    const size_t n = uv.size();
    for (size_t i = 0; i < n; ++i) {
      if (!sing[i] || n == 1) {
        loop.push_back(uv[i]);
        continue;
      }
      size_t a = (i + n - 1) % n, b = (i + 1) % n;
      while (sing[a] && a != i) a = (a + n - 1) % n;
      while (sing[b] && b != i) b = (b + 1) % n;
      const double ua = Unwrap(uv[a].u, loop.empty() ? uv[a].u : loop.back().u, pi.u);
      loop.push_back({ua, uv[i].v});
      // The point after the loop's first singular point keeps its own u: the walk continues from it.
      const double ub = i == 0 && b > i ? uv[b].u : Unwrap(uv[b].u, ua, pi.u);
      loop.push_back({ub, uv[i].v});
    }
    // Close the loop: back to the first point, which a winding loop reaches one period on.
    const Vec2 first = loop.front(), last = loop.back();
    Vec2 close{Unwrap(first.u, last.u, pi.u), Unwrap(first.v, last.v, pi.v)};
    const bool winding = pi.u.periodic && std::fabs(close.u - first.u) > 0.5 * Pu;
    if (pi.v.periodic && std::fabs(close.v - first.v) > 0.5 * pi.v.range.Length()) windsInV = true;
    loop.push_back(close);
    d.loops.push_back(std::move(loop));
    d.winding.push_back(winding);
  }
  d.has_boundary = false;
  for (const auto& l : d.loops)
    if (l.size() >= 3) d.has_boundary = true;
  // A face whose loops run round the periodic v direction and none round u (a face spun a whole
  // turn about its axis, v being the turning angle) is told along the lines of constant v: a line of
  // constant u meets none of its loops.
  d.across_v = windsInV && std::none_of(d.winding.begin(), d.winding.end(), [](bool w) { return w; });

  // Parameter box.
  const Interval fv = SearchWindow(pi.v);
  if (!d.has_boundary) {
    d.ubox = {Finite(pi.u.range.low), Finite(pi.u.range.high)};
    d.vbox = {Finite(pi.v.range.low), Finite(pi.v.range.high)};
    return true;
  }
  double ulo = kInf, uhi = -kInf, vlo = kInf, vhi = -kInf;
  bool anyWinding = false;
  for (size_t i = 0; i < d.loops.size(); ++i) {
    for (const Vec2& q : d.loops[i]) {
      ulo = std::min(ulo, q.u);
      uhi = std::max(uhi, q.u);
      vlo = std::min(vlo, q.v);
      vhi = std::max(vhi, q.v);
    }
    anyWinding = anyWinding || d.winding[i];
  }
  if (pi.u.periodic && (anyWinding || uhi - ulo >= Pu)) {
    const double k = std::floor((ulo - pi.u.range.low) / Pu + 1e-9);
    ulo = pi.u.range.low + k * Pu;
    ulo = WrapPeriodic(ulo, pi.u.range.low, Pu);
    uhi = ulo + Pu;
  } else if (pi.u.periodic) {
    const double k = std::floor((ulo - pi.u.range.low) / Pu);
    ulo -= k * Pu;
    uhi -= k * Pu;
    // The loops were unwrapped from their own start; shift every loop to match the box.
    for (auto& l : d.loops)
      for (auto& q : l) q.u -= k * Pu;
  }
  if (d.across_v && pi.u.periodic && uhi - ulo < Pu)
    PlaceLoopsInOnePeriod(d, pi.u, false, 0.5 * (vlo + vhi), ulo, uhi);
  if (pi.v.periodic && vhi - vlo >= pi.v.range.Length()) {
    vlo = WrapPeriodic(vlo, pi.v.range.low, pi.v.range.Length());
    vhi = vlo + pi.v.range.Length();
  }
  // The face may reach beyond its boundary to a pole, an apex or an unbounded end.
  if (!pi.v.periodic) {
    const double um = 0.5 * (ulo + uhi);
    const double step = 1e-6 * std::max(1.0, vhi - vlo);
    if (vhi + step <= fv.high && DomainContains(d, {um, vhi + step})) vhi = Finite(pi.v.range.high);
    if (vlo - step >= fv.low && DomainContains(d, {um, vlo - step})) vlo = Finite(pi.v.range.low);
  }
  d.ubox = {ulo, uhi};
  d.vbox = {vlo, vhi};
  return true;
}

}  // namespace

namespace {

// Where the boundary piece a -> b crosses the parameter line u = const (u already moved into the
// piece's period), and its slope dv/du there. A piece counts for the half-open range of u from its
// lower end up to, not including, its upper end: a line through a vertex where the boundary runs on
// across it meets one piece there, a line touching the boundary's far end in u (a circle's rightmost
// point) meets none, and a line through its near end meets both pieces, at the vertex itself, their
// slopes telling which lies below the other just past it. A line through an end takes that end's v
// exactly, so that two pieces meeting there cross it at the same v.
bool CrossingOf(const Vec2& a, const Vec2& b, double u, double& v, double& slope) {
  if ((a.u > u) == (b.u > u)) return false;
  const double du = b.u - a.u;
  slope = (b.v - a.v) / du;
  if (u == a.u)
    v = a.v;
  else if (u == b.u)
    v = b.v;
  else
    v = a.v + (u - a.u) / du * (b.v - a.v);
  return true;
}

// The side of the boundary a point lies on, from the nearest crossings above and below it on its
// parameter line: the face lies on the +v side of a boundary piece running towards +u when o > 0.
// Of two crossings equally near, the one lying nearer the point just past the line is taken: the
// lower above the point (smaller slope), the higher below it (larger slope).
struct NearestCrossings {
  double up = kInf, down = kInf, upSlope = 0.0, downSlope = 0.0;
  int upSign = 0, downSign = 0;
  void Offer(double dv, double slope, int sign) {
    if (dv >= 0 && (dv < up || (dv == up && slope < upSlope))) {
      up = dv;
      upSlope = slope;
      upSign = sign;
    }
    if (dv <= 0 && (-dv < down || (-dv == down && slope > downSlope))) {
      down = -dv;
      downSlope = slope;
      downSign = sign;
    }
  }
  bool Inside(bool along_natural) const {
    const int o = along_natural ? 1 : -1;
    if (upSign != 0 && (downSign == 0 || up <= down)) return o * upSign < 0;
    if (downSign != 0) return o * downSign > 0;
    return false;
  }
};

}  // namespace

namespace {

// The crossings of one loop with the parameter line x = const, the loop's points read with u and v
// changing places when `swap` (the line then runs along u): offer(v, slope, sign) for each, sign +1
// where the loop runs towards +x there. `first` is the line's parameter, `P1` its period.
//
// A loop that winds once round the periodic first parameter crosses every such line an odd number of
// times. Its closing point is its first point a whole period on, and the line is moved into each
// piece's period by adding whole periods: both roundings may put a line that passes within rounding
// of the closure (a point of the seam of a face bounded by whole circles, whose loops start a hair
// off the seam) onto the half-open end of both the first and the last piece, so that it meets
// neither, and the face's side would be told from its other loops alone. A winding loop met an even
// number of times is met at its point nearest the line round the period, where the line runs through
// the closure.
template <class Offer>
void LoopCrossings(const std::vector<Vec2>& loop, bool swap, double x, const ParamInfo& first, double P1,
                   Offer&& offer) {
  if (loop.size() < 2) return;
  auto at = [&](size_t i) { return swap ? Vec2{loop[i].v, loop[i].u} : loop[i]; };
  int count = 0;
  for (size_t i = 0; i + 1 < loop.size(); ++i) {
    const Vec2 a = at(i), b = at(i + 1);
    // Every piece counts, however short across the line: a piece that leans by a rounding from a
    // line of constant x (a side of a rectangle whose corners parameterise an ulp apart) holds the
    // line through its lower end, and passing it over leaves the pieces beside it met once where
    // the boundary crosses twice. A piece along the line meets it nowhere (CrossingOf).
    const double d1 = b.u - a.u;
    const double low = std::min(a.u, b.u);
    double xx = x;
    if (first.periodic) xx += P1 * std::ceil((low - xx) / P1);
    double y = 0.0, slope = 0.0;
    if (!CrossingOf(a, b, xx, y, slope)) continue;
    offer(y, slope, d1 > 0 ? 1 : -1);
    ++count;
  }
  const Vec2 front = at(0), back = at(loop.size() - 1);
  const double turn = back.u - front.u;
  if (!first.periodic || !(std::fabs(turn) > 0.5 * P1) || count % 2 == 1) return;
  size_t nearest = 0;
  double gap = kInf;
  for (size_t i = 0; i + 1 < loop.size(); ++i) {
    const double g = std::fabs(std::remainder(at(i).u - x, P1));
    if (g < gap) {
      gap = g;
      nearest = i;
    }
  }
  const Vec2 a = at(nearest), b = at(nearest + 1);
  const double d1 = b.u - a.u;
  offer(a.v, d1 != 0.0 ? (b.v - a.v) / d1 : 0.0, turn > 0 ? 1 : -1);
}

// Whether the point lies inside the face's loops, by the nearest crossing of its loops along the line
// through it of constant u; with `across_v`, along the line of constant v: u and v change places,
// which mirrors the parameter plane, so the side of the face turns over with them.
bool ContainsAlong(const FaceDomain& d, const Vec2& uv, bool across_v) {
  const SurfaceParamInfo pi = d.surface->Param();
  const auto& first = across_v ? pi.v : pi.u;
  const auto& second = across_v ? pi.u : pi.v;
  const double P1 = first.range.Length(), P2 = second.range.Length();
  const Vec2 p = across_v ? Vec2{uv.v, uv.u} : uv;
  NearestCrossings nearest;
  for (const auto& loop : d.loops)
    LoopCrossings(loop, across_v, p.u, first, P1, [&](double y, double slope, int sign) {
      double d2 = y - p.v;
      if (second.periodic) d2 = std::remainder(d2, P2);
      nearest.Offer(d2, slope, sign);
    });
  return nearest.Inside(across_v ? !d.along_natural : d.along_natural);
}

}  // namespace

bool DomainContains(const FaceDomain& d, const Vec2& uv) {
  if (!d.has_boundary) return true;
  return ContainsAlong(d, uv, d.across_v);
}

DomainColumn::DomainColumn(const FaceDomain& d, double u) : d_(d), u_(u) {
  if (!d.has_boundary || d.across_v) return;
  const SurfaceParamInfo pi = d.surface->Param();
  const double Pu = pi.u.range.Length();
  periodic_v_ = pi.v.periodic;
  Pv_ = pi.v.range.Length();
  for (const auto& loop : d.loops)
    LoopCrossings(loop, false, u, pi.u, Pu,
                  [&](double v, double slope, int sign) { crossings_.push_back({v, slope, sign}); });
}

bool DomainColumn::Contains(double v) const {
  if (!d_.has_boundary) return true;
  if (d_.across_v) return ContainsAlong(d_, {u_, v}, true);
  NearestCrossings nearest;
  for (const Crossing& c : crossings_) {
    double dv = c.v - v;
    if (periodic_v_) dv = std::remainder(dv, Pv_);
    nearest.Offer(dv, c.slope, c.sign);
  }
  return nearest.Inside(d_.along_natural);
}

// ---- Boxes -------------------------------------------------------------------------------------------

namespace {

const Vec3 kAxes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// Newton steps on C'(t) . dir = 0 from t, towards the maximum of dir . C(t) within [iv].
double RefineCurveExtreme(const Curve& c, const Interval& iv, const Vec3& dir, double t) {
  Vec3 q[3];
  for (int it = 0; it < 30; ++it) {
    if (!c.Eval(t, 2, q)) break;
    const double g = Dot(q[1], dir), h = Dot(q[2], dir);
    if (!(h < 0.0)) break;
    const double tn = std::clamp(t - g / h, iv.low, iv.high);
    if (std::fabs(tn - t) <= 1e-15 * std::max(1.0, std::fabs(t))) break;
    t = tn;
  }
  return t;
}

// Newton steps on the gradient of dir . S(u, v) = 0 from uv; false when it leaves the face. Steps
// stay inside the face's parameter box: on a surface that is flat in dir (a plane given as a
// B-surface) the second derivatives are rounding noise, and an unbounded step would carry the point
// off to where the surface's polynomial pieces run out to huge values.
bool RefineSurfaceExtreme(const FaceDomain& d, const Vec3& dir, Vec2& uv) {
  Vec3 q[9];
  Vec2 cur = uv;
  for (int it = 0; it < 30; ++it) {
    if (!d.surface->Eval(cur.u, cur.v, 2, 2, q)) return false;
    const double gu = Dot(q[1], dir), gv = Dot(q[3], dir);
    const double a = Dot(q[2], dir), b = Dot(q[4], dir), c = Dot(q[6], dir);
    const double det = a * c - b * b;
    if (!(det > 0.0) || !(a < 0.0)) break;
    const Vec2 next{std::clamp(cur.u - (c * gu - b * gv) / det, d.ubox.low, d.ubox.high),
                    std::clamp(cur.v - (a * gv - b * gu) / det, d.vbox.low, d.vbox.high)};
    if (!std::isfinite(next.u) || !std::isfinite(next.v)) break;
    const bool small = std::fabs(next.u - cur.u) + std::fabs(next.v - cur.v) < 1e-14 * (1.0 + std::fabs(cur.u) + std::fabs(cur.v));
    cur = next;
    if (small) break;
  }
  if (!DomainContains(d, cur)) return false;
  uv = cur;
  return true;
}

std::atomic<long> g_useBoxesFound{0};

bool UseBox(const CurveUse& use, Box& box) {
  ++g_useBoxesFound;
  const int n = std::max(8, 2 * SamplesFor(*use.geom));
  double best[6];
  double bestT[6];
  std::fill(best, best + 6, -kInf);
  Vec3 q[1];
  bool any = false;
  for (int i = 0; i <= n; ++i) {
    const double t = use.interval.low + use.interval.Length() * i / n;
    if (!use.geom->Eval(t, 0, q)) return false;
    box.Add(q[0]);
    any = true;
    for (int k = 0; k < 6; ++k)
      if (Dot(q[0], kAxes[k]) > best[k]) {
        best[k] = Dot(q[0], kAxes[k]);
        bestT[k] = t;
      }
  }
  if (use.geom->Kind() == CurveKind::Line) return any;
  for (int k = 0; k < 6; ++k) {
    const double t = RefineCurveExtreme(*use.geom, use.interval, kAxes[k], bestT[k]);
    if (use.geom->Eval(t, 0, q)) box.Add(q[0]);
  }
  return any;
}

// The boxes of curve uses found so far, by the use's curve and the bits of its interval: an edge made
// anew on the very use of another (an edge of a body's copy, which shares the body's curves) takes the
// box found there, UseBox being a function of the curve and the interval alone. The curves are held,
// so that an address names the same curve while its boxes are kept.
struct UseBoxKey {
  const Curve* curve = nullptr;
  std::uint64_t low = 0, high = 0;
  bool operator==(const UseBoxKey&) const = default;
};
struct UseBoxKeyHash {
  std::size_t operator()(const UseBoxKey& k) const {
    std::uint64_t h = reinterpret_cast<std::uintptr_t>(k.curve) * 0x9e3779b97f4a7c15ull;
    h ^= k.low + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h *= 0xff51afd7ed558ccdull;
    h ^= k.high + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    return static_cast<std::size_t>(h ^ (h >> 33));
  }
};
struct KeptUseBox {
  CurvePtr curve;
  bool found = false;
  Box box;
};

std::unordered_map<UseBoxKey, KeptUseBox, UseBoxKeyHash>& UseBoxesByUse() {
  static std::unordered_map<UseBoxKey, KeptUseBox, UseBoxKeyHash> kept;
  static const store::TagCacheRegistration registration([] { kept.clear(); });
  return kept;
}

UseBoxKey KeyOfUse(const CurveUse& use) {
  UseBoxKey k;
  k.curve = use.geom.get();
  std::memcpy(&k.low, &use.interval.low, sizeof k.low);
  std::memcpy(&k.high, &use.interval.high, sizeof k.high);
  return k;
}

// The box kept for a use with these bits (reads what is kept alone), null when none is.
const KeptUseBox* FindUseBox(const CurveUse& use) {
  if (!use.geom) return nullptr;
  const auto& kept = UseBoxesByUse();
  const auto it = kept.find(KeyOfUse(use));
  return it == kept.end() ? nullptr : &it->second;
}

void KeepUseBox(const CurveUse& use, bool found, const Box& box) {
  if (!use.geom) return;
  auto& kept = UseBoxesByUse();
  if (kept.size() >= 1 << 16) kept.clear();
  kept.emplace(KeyOfUse(use), KeptUseBox{use.geom, found, box});
}

// UseBox of the use from an empty box, from a use with the same bits when one was boxed.
bool KeptOrFoundUseBox(const CurveUse& use, Box& box) {
  if (const KeptUseBox* k = FindUseBox(use)) {
    box = k->box;
    return k->found;
  }
  box = Box{};
  const bool found = UseBox(use, box);
  KeepUseBox(use, found, box);
  return found;
}

bool EdgeBox(const store::Session& s, Tag edge, Box& box) {
  const store::Edge* e = s.Get<store::Edge>(edge);
  if (!e) return false;
  KeptCurveUse& k = CurveUseEntry(s, *e);
  bool any = false;
  if (k.found && e->start && e->end) {
    // The entry was confirmed with the present points of both vertices.
    box.Add(k.ps);
    box.Add(k.pe);
    any = true;
  } else {
    Vec3 p;
    if (e->start && VertexPosition(s, e->start, p)) { box.Add(p); any = true; }
    if (e->end && VertexPosition(s, e->end, p)) { box.Add(p); any = true; }
  }
  if (k.found) {
    // A body's box is found again after every change of the store, and sampling its edges is most of
    // it: the box of the curve use is kept with the use.
    if (!k.box_known) {
      k.box_found = KeptOrFoundUseBox(k.use, k.box);
      k.box_known = true;
    }
    box.Add(k.box);
    any = k.box_found || any;
  } else {
    // A tolerant edge: the curves of its fins.
    CurveUse use;
    Tag f = e->first_fin;
    for (int guard = 0; f && guard < 64; ++guard) {
      const store::Fin* fin = s.Get<store::Fin>(f);
      if (!fin) break;
      if (FinCurveUse(s, *fin, use)) any = UseBox(use, box) || any;
      f = fin->other;
      if (f == e->first_fin) break;
    }
  }
  return any;
}

}  // namespace

bool CurveUseBox(const CurveUse& use, double box[6]) {
  Box b;
  const bool found = use.geom && UseBox(use, b);
  for (int k = 0; k < 3; ++k) {
    box[k] = b.lo[k];
    box[3 + k] = b.hi[k];
  }
  return found;
}

bool EdgeUseBoxKept(const store::Session& s, Tag edge) {
  const store::Edge* e = s.Get<store::Edge>(edge);
  if (!e) return false;
  const KeptCurveUse& k = CurveUseEntry(s, *e);
  return k.found && k.box_known;
}

void KeepEdgeUseBox(const store::Session& s, Tag edge, const CurveUse& use, bool found, const double box[6]) {
  const store::Edge* e = s.Get<store::Edge>(edge);
  if (!e) return;
  KeptCurveUse& k = CurveUseEntry(s, *e);
  if (!k.found || k.box_known || k.use.geom != use.geom || !(k.use.interval == use.interval) ||
      k.use.along != use.along)
    return;
  Box b;
  for (int i = 0; i < 3; ++i) {
    b.lo[i] = box[i];
    b.hi[i] = box[3 + i];
  }
  k.box = b;
  k.box_found = found;
  k.box_known = true;
  if (!FindUseBox(use)) KeepUseBox(use, found, b);
}

bool KeptCurveUseBox(const CurveUse& use, double box[6], bool& found) {
  const KeptUseBox* k = FindUseBox(use);
  if (!k) return false;
  for (int i = 0; i < 3; ++i) {
    box[i] = k->box.lo[i];
    box[3 + i] = k->box.hi[i];
  }
  found = k->found;
  return true;
}

long CurveUseBoxesFound() { return g_useBoxesFound.load(); }

namespace {

Box InteriorBox(const FaceDomain& d);

// Whether SampleUse(use, n, ...) succeeds, without the points: on a line, circle or ellipse a point is
// found at every finite parameter, elsewhere each is evaluated as the sampling would.
bool UseSamplesEvaluate(const CurveUse& use, int n) {
  if (!use.geom || n < 1) return false;
  const CurveKind kind = use.geom->Kind();
  const bool everywhere = kind == CurveKind::Line || kind == CurveKind::Circle || kind == CurveKind::Ellipse;
  Vec3 q[1];
  for (int i = 0; i <= n; ++i) {
    const double s = static_cast<double>(i) / n;
    const double t = use.along ? use.interval.low + s * use.interval.Length()
                               : use.interval.high - s * use.interval.Length();
    if (everywhere ? !std::isfinite(t) : !use.geom->Eval(t, 0, q)) return false;
  }
  return true;
}

// How many points the fin gives its loop in the face's domain (see FaceDomainEntry): the samples of
// its curve use, the start of an edge without a curve, none for the fin of an isolated vertex.
int FinDomainPoints(const store::Session& s, const store::Fin& fin) {
  if (fin.edge == 0) return 0;
  CurveUse use;
  if (!FinCurveUse(s, fin, use)) {
    const store::Edge* e = s.Get<store::Edge>(fin.edge);
    Vec3 p;
    return e && VertexPosition(s, e->start, p) ? 1 : 0;
  }
  const int n = SamplesFor(*use.geom);
  return UseSamplesEvaluate(use, n) ? n : 0;
}

// The bits of a domain, one value after another: two domains with the same bits are the same domain.
template <class F>
void EachDomainWord(const FaceDomain& d, F&& f) {
  auto word = [&](double x) {
    std::uint64_t w;
    std::memcpy(&w, &x, sizeof w);
    f(w);
  };
  f(reinterpret_cast<std::uintptr_t>(d.surface.get()));
  f((d.along_natural ? 1u : 0u) | (d.across_v ? 2u : 0u) | (d.has_boundary ? 4u : 0u));
  word(d.ubox.low), word(d.ubox.high), word(d.vbox.low), word(d.vbox.high);
  f(d.loops.size());
  for (std::size_t i = 0; i < d.loops.size(); ++i) {
    f(d.loops[i].size() * 2 + (i < d.winding.size() && d.winding[i] ? 1 : 0));
    for (const Vec2& q : d.loops[i]) word(q.u), word(q.v);
  }
  f(d.winding.size());
  f(d.vertex_points.size());
  for (const Vec3& p : d.vertex_points) word(p.x), word(p.y), word(p.z);
}

bool SameDomainBits(const FaceDomain& a, const FaceDomain& b) {
  std::vector<std::uint64_t> wa, wb;
  EachDomainWord(a, [&](std::uint64_t w) { wa.push_back(w); });
  EachDomainWord(b, [&](std::uint64_t w) { wb.push_back(w); });
  return wa == wb;
}

std::uint64_t DomainHash(const FaceDomain& d) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  EachDomainWord(d, [&](std::uint64_t w) {
    h ^= w + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h *= 0xff51afd7ed558ccdull;
  });
  return h;
}

// The interior boxes found so far, by the bits of the domain they were found on. A face made anew
// with the very domain of a face seen before (a copy of a body, made to be cut or measured, shares
// the body's surfaces and curves, and its boundary maps to the same parameters to the bit) takes the
// box found there: InteriorBox is a function of the domain alone. The domains are held (their surfaces
// with them, so that an address names the same surface while it is kept), up to a bound on their
// points.
struct KeptInterior {
  FaceDomain domain;
  Box box;
};
constexpr std::size_t kKeptInteriorPoints = std::size_t{1} << 20;

struct KeptInteriors {
  std::unordered_multimap<std::uint64_t, KeptInterior> byHash;
  std::size_t points = 0;
};

KeptInteriors& InteriorsByDomain() {
  static KeptInteriors kept;
  static const store::TagCacheRegistration registration([] {
    kept.byHash.clear();
    kept.points = 0;
  });
  return kept;
}

std::atomic<long> g_interiorBoxesFound{0};

// The extremes kept for a domain with d's bits (reads the kept ones alone), null when none are.
const Box* FindKeptInterior(const FaceDomain& d, std::uint64_t h) {
  const KeptInteriors& kept = InteriorsByDomain();
  for (auto [at, end] = kept.byHash.equal_range(h); at != end; ++at)
    if (SameDomainBits(at->second.domain, d)) return &at->second.box;
  return nullptr;
}

void KeepInterior(const FaceDomain& d, std::uint64_t h, const Box& box) {
  KeptInteriors& kept = InteriorsByDomain();
  std::size_t points = d.vertex_points.size() + 1;
  for (const auto& l : d.loops) points += l.size();
  if (kept.points + points > kKeptInteriorPoints) {
    kept.byHash.clear();
    kept.points = 0;
  }
  kept.byHash.emplace(h, KeptInterior{d, box});
  kept.points += points;
}

// Whether the grids of face searches are evaluated on a B-surface a row at a time, and how many were.
std::atomic<bool> g_gridRows{true};
std::atomic<long> g_gridRowsEvaluated{0};

// The surface's positions on the grid (us[i], vs[j]), out[i * vs.size() + j], with ok telling which
// could be evaluated: the bits Eval(us[i], vs[j], 0, 0) gives. A B-surface evaluates them a row at a
// time (BSurface::EvalGrid), its basis and sums shared along the rows and columns; another surface,
// or a B-surface while rows are switched off, point by point.
void EvalParamGrid(const Surface& surface, const std::vector<double>& us, const std::vector<double>& vs,
                   std::vector<Vec3>& out, std::vector<unsigned char>& ok) {
  out.assign(us.size() * vs.size(), Vec3{});
  ok.assign(out.size(), 0);
  if (surface.Kind() == SurfaceKind::BSurface && g_gridRows.load()) {
    static_cast<const BSurface&>(surface).EvalGrid(us, vs, out.data(), ok.data());
    ++g_gridRowsEvaluated;
    return;
  }
  Vec3 q[1];
  for (size_t i = 0; i < us.size(); ++i)
    for (size_t j = 0; j < vs.size(); ++j) {
      const size_t k = i * vs.size() + j;
      ok[k] = surface.Eval(us[i], vs[j], 0, 0, q);
      if (ok[k]) out[k] = q[0];
    }
}

// The n + 1 parameters low + length * i / n of a face search's grid, as its points take them.
std::vector<double> GridParams(const Interval& box, int n) {
  std::vector<double> t(static_cast<size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) t[i] = box.low + box.Length() * i / n;
  return t;
}

// InteriorBox of d, from a domain with d's bits when one was seen.
Box KeptInteriorBox(const FaceDomain& d) {
  const std::uint64_t h = DomainHash(d);
  if (const Box* box = FindKeptInterior(d, h)) return *box;
  const Box box = InteriorBox(d);
  ++g_interiorBoxesFound;
  KeepInterior(d, h, box);
  return box;
}

bool FaceBox(const store::Session& s, const store::Face& f, Box& box) {
  // On a plane every point of a face with a boundary lies within the boundary's box, so such a face's
  // box is its loops' box. The face has a boundary when one of its domain's loops has two points or
  // more (a plane maps every point): counted here from the fins, without building the domain.
  const SurfacePtr surface = SurfaceOfTag(s, f.surface);
  const bool plane = surface && surface->Kind() == SurfaceKind::Plane;
  bool bounded = false;
  bool any = false;
  for (Tag lt : f.loops) {
    const store::Loop* l = s.Get<store::Loop>(lt);
    if (!l) continue;
    int points = 0;
    ForEachLoopFin(s, *l, [&](const store::Fin& fin) {
      Vec3 p;
      if (fin.edge) {
        any = EdgeBox(s, fin.edge, box) || any;
      } else if (VertexPosition(s, fin.vertex, p)) {
        box.Add(p);
        any = true;
      }
      if (plane && !bounded) {
        points += FinDomainPoints(s, fin);
        bounded = points >= 2;
      }
    });
  }
  // A plane that cannot be evaluated has no domain, and so no interior to add.
  if (plane && (bounded || !surface->IsEvaluable())) return any;
  FaceDomain workspace;
  DomainMemoEntry* memo = FaceDomainEntry(s, f, workspace, false);
  if (!memo) return any;
  const FaceDomain& d = memo->domain;
  if (d.surface->Kind() == SurfaceKind::Plane && d.has_boundary) return any;
  // Boxes of one face are asked for again and again (a body's box, every time the body is measured):
  // the interior extremes of a domain that is the memo's are the memo's.
  if (!memo->interior_known) {
    memo->interior = KeptInteriorBox(d);
    memo->interior_known = true;
  }
  if (memo->interior.Empty()) return any;
  box.Add(memo->interior);
  return true;
}

// The extremes of the face's interior: the best point of a grid in each axis direction, refined on the
// surface; an empty box when no point of the grid lies in the face.
Box InteriorBox(const FaceDomain& d) {
  Box box;
  const int n = 16;
  const Interval U = d.ubox, V = d.vbox;
  double best[6];
  Vec2 bestUv[6];
  std::fill(best, best + 6, -kInf);
  Vec3 q[1];
  // On a B-surface the whole grid is evaluated a row at a time, for less than its points inside the
  // face cost one by one; on another surface the points inside alone, one by one.
  const bool rows = d.surface->Kind() == SurfaceKind::BSurface && g_gridRows.load();
  std::vector<Vec3> points;
  std::vector<unsigned char> ok;
  if (rows) EvalParamGrid(*d.surface, GridParams(U, n), GridParams(V, n), points, ok);
  for (int i = 0; i <= n; ++i) {
    const DomainColumn column(d, U.low + U.Length() * i / n);
    for (int j = 0; j <= n; ++j) {
      const Vec2 uv{U.low + U.Length() * i / n, V.low + V.Length() * j / n};
      if (!column.Contains(uv.v)) continue;
      if (rows) {
        const size_t k = static_cast<size_t>(i) * (n + 1) + j;
        if (!ok[k]) continue;
        q[0] = points[k];
      } else if (!d.surface->Eval(uv.u, uv.v, 0, 0, q)) {
        continue;
      }
      box.Add(q[0]);
      for (int k = 0; k < 6; ++k)
        if (Dot(q[0], kAxes[k]) > best[k]) {
          best[k] = Dot(q[0], kAxes[k]);
          bestUv[k] = uv;
        }
    }
  }
  for (int k = 0; k < 6; ++k) {
    if (!std::isfinite(best[k])) continue;
    Vec2 uv = bestUv[k];
    if (RefineSurfaceExtreme(d, kAxes[k], uv) && d.surface->Eval(uv.u, uv.v, 0, 0, q)) box.Add(q[0]);
  }
  return box;
}

}  // namespace

void FaceInteriorBox(const FaceDomain& d, double interior[6]) {
  const Box b = InteriorBox(d);
  ++g_interiorBoxesFound;
  for (int k = 0; k < 3; ++k) {
    interior[k] = b.lo[k];
    interior[3 + k] = b.hi[k];
  }
}

bool KeptFaceInteriorBox(const FaceDomain& d, double interior[6]) {
  const Box* b = FindKeptInterior(d, DomainHash(d));
  if (!b) return false;
  for (int k = 0; k < 3; ++k) {
    interior[k] = b->lo[k];
    interior[3 + k] = b->hi[k];
  }
  return true;
}

namespace {

bool AddTopolBox(const store::Session& s, Tag t, Box& box, int depth) {
  if (depth > 8) return false;
  const store::Record* r = s.Find(t);
  if (!r) return false;
  if (std::holds_alternative<store::Vertex>(*r)) {
    Vec3 p;
    if (!VertexPosition(s, t, p)) return false;
    box.Add(p);
    return true;
  }
  if (std::holds_alternative<store::Edge>(*r)) return EdgeBox(s, t, box);
  if (const store::Fin* f = std::get_if<store::Fin>(r)) {
    Vec3 p;
    if (f->edge) return EdgeBox(s, f->edge, box);
    if (VertexPosition(s, f->vertex, p)) { box.Add(p); return true; }
    return false;
  }
  if (const store::Loop* l = std::get_if<store::Loop>(r)) {
    bool any = false;
    for (Tag ft : LoopFins(s, *l)) any = AddTopolBox(s, ft, box, depth + 1) || any;
    return any;
  }
  if (const store::Face* f = std::get_if<store::Face>(r)) return FaceBox(s, *f, box);
  if (const store::Shell* sh = std::get_if<store::Shell>(r)) {
    bool any = false;
    for (Tag x : sh->back_faces) any = AddTopolBox(s, x, box, depth + 1) || any;
    for (Tag x : sh->front_faces) any = AddTopolBox(s, x, box, depth + 1) || any;
    for (Tag x : sh->wire_edges) any = AddTopolBox(s, x, box, depth + 1) || any;
    if (sh->acorn_vertex) any = AddTopolBox(s, sh->acorn_vertex, box, depth + 1) || any;
    return any;
  }
  if (const store::Region* rg = std::get_if<store::Region>(r)) {
    bool any = false;
    for (Tag x : rg->shells) any = AddTopolBox(s, x, box, depth + 1) || any;
    return any;
  }
  if (const store::Body* b = std::get_if<store::Body>(r)) {
    bool any = false;
    for (Tag x : b->faces) any = AddTopolBox(s, x, box, depth + 1) || any;
    for (Tag x : b->edges) {
      const store::Edge* e = s.Get<store::Edge>(x);
      if (e && e->first_fin == 0) any = AddTopolBox(s, x, box, depth + 1) || any;
    }
    for (Tag x : b->vertices) any = AddTopolBox(s, x, box, depth + 1) || any;
    return any;
  }
  return false;
}

}  // namespace

namespace {

// The last boxes found, each with the store's shape revision it was found at: while it holds, no
// topology or geometry has changed (attributes may have) and the box is the one that would be found
// again.
struct KeptBox {
  std::uint64_t revision = 0;
  bool found = false;
  double box[6] = {0, 0, 0, 0, 0, 0};
};

std::unordered_map<Tag, KeptBox>& KeptBoxes() {
  static std::unordered_map<Tag, KeptBox> kept;
  static const store::TagCacheRegistration registration([] { kept.clear(); });
  return kept;
}

// A body's box walks every face of the body, and recognition may ask it again after changes
// elsewhere in the store (a tool body made and deleted, another body changed): a body asked again at
// another revision has its box kept with the stamps of its records (store::ShapeStamps), and the box
// holds while they do, whatever changed elsewhere. Taking the stamps costs a walk of the body's
// records: a body asked once (most are, copies made to be cut) never pays it, and a body whose own
// records changed at its last few asks (one under edit) has them taken only now and then.
struct KeptBodyBox {
  KeptBox box;
  store::ShapeStamps stamps;
  int walks = 0;    // the walks of the body that found its box
  int changed = 0;  // of them, those in a row that found the stamps changed or missing
};
constexpr int kStampsDropped = 3;  // changed walks in a row past which the stamps are taken now and then
constexpr int kStampsEvery = 8;    // ... at every this many walks

std::unordered_map<Tag, KeptBodyBox>& KeptBodyBoxes() {
  static std::unordered_map<Tag, KeptBodyBox> kept;
  static const store::TagCacheRegistration registration([] { kept.clear(); });
  return kept;
}

std::atomic<long> g_bodyBoxWalks{0};

bool FindTopolBox(const store::Session& s, Tag topol, double out[6]);

bool BodyBox(const store::Session& s, Tag body, double out[6]) {
  auto& kept = KeptBodyBoxes();
  const std::uint64_t revision = s.shape_revision();
  auto it = kept.find(body);
  if (it != kept.end()) {
    KeptBodyBox& k = it->second;
    if (k.box.revision != revision && k.stamps.part() == body && k.stamps.Hold(s)) {
      k.box.revision = revision;
      k.changed = 0;
    }
    if (k.box.revision == revision) {
      if (k.box.found) std::copy(k.box.box, k.box.box + 6, out);
      return k.box.found;
    }
  }
  if (it == kept.end()) {
    if (kept.size() >= 1 << 12) kept.clear();
    it = kept.emplace(body, KeptBodyBox{}).first;
  } else {
    ++it->second.changed;
  }
  KeptBodyBox& k = it->second;
  k.box.revision = revision;
  k.box.found = FindTopolBox(s, body, k.box.box);
  ++k.walks;
  ++g_bodyBoxWalks;
  k.stamps = store::ShapeStamps{};
  if (k.walks > 1 && (k.changed < kStampsDropped || k.changed % kStampsEvery == 0)) k.stamps = store::ShapeStamps(s, body);
  if (k.box.found) std::copy(k.box.box, k.box.box + 6, out);
  return k.box.found;
}

}  // namespace

bool TopolBox(const store::Session& s, Tag topol, double out[6]) {
  if (s.Get<store::Body>(topol)) return BodyBox(s, topol, out);
  auto& kept = KeptBoxes();
  if (auto it = kept.find(topol); it != kept.end() && it->second.revision == s.shape_revision()) {
    if (it->second.found) std::copy(it->second.box, it->second.box + 6, out);
    return it->second.found;
  }
  KeptBox k;
  k.revision = s.shape_revision();
  k.found = FindTopolBox(s, topol, k.box);
  if (k.found) std::copy(k.box, k.box + 6, out);
  if (kept.size() >= 1 << 12) kept.clear();
  kept[topol] = k;
  return k.found;
}

long BodyBoxWalks() { return g_bodyBoxWalks.load(); }
long InteriorBoxesFound() { return g_interiorBoxesFound.load(); }
bool SetGridRows(bool on) { return g_gridRows.exchange(on); }
long GridRowsEvaluated() { return g_gridRowsEvaluated.load(); }

namespace {

bool FindTopolBox(const store::Session& s, Tag topol, double out[6]) {
  Box box;
  if (!AddTopolBox(s, topol, box, 0) || box.Empty()) return false;
  // Round outwards by a little more than the linear precision.
  box.Pad(1e-9 * (1.0 + std::max({std::fabs(box.lo[0]), std::fabs(box.hi[0]), std::fabs(box.lo[1]),
                                   std::fabs(box.hi[1]), std::fabs(box.lo[2]), std::fabs(box.hi[2])})));
  for (int k = 0; k < 3; ++k) {
    out[k] = box.lo[k];
    out[k + 3] = box.hi[k];
  }
  return true;
}

}  // namespace

// ---- Nearest points ----------------------------------------------------------------------------------

bool EdgeBeyondReach(const store::Session& s, Tag edge, const Vec3& p, double reach) {
  Box box;
  if (!EdgeBox(s, edge, box) || box.Empty()) return false;
  // The box holds the edge's ends and its curve's sampled extremes refined by Newton steps; a curve
  // with several bulges may reach a little past it, by less than the sag between samples: the margin
  // of a hundredth of the box's diagonal covers that.
  double gap = 0.0, diagonal = 0.0;
  for (int k = 0; k < 3; ++k) {
    const double d = std::max({box.lo[k] - p[k], p[k] - box.hi[k], 0.0});
    gap += d * d;
    diagonal += (box.hi[k] - box.lo[k]) * (box.hi[k] - box.lo[k]);
  }
  return std::sqrt(gap) > reach + 0.01 * std::sqrt(diagonal) + 1e-9 * (1.0 + Norm(p));
}

namespace {

void Consider(NearestResult& best, bool& found, const Vec3& p, const Vec3& q, Tag entity, double a, double b) {
  const double d = Distance(p, q);
  if (!found || d < best.distance) {
    best.point = q;
    best.distance = d;
    best.entity = entity;
    best.params[0] = a;
    best.params[1] = b;
    found = true;
  }
}

bool NearestOnEdge(const store::Session& s, Tag edge, const Vec3& p, NearestResult& best, bool& found) {
  const store::Edge* e = s.Get<store::Edge>(edge);
  if (!e) return false;
  bool any = false;
  CurveUse use;
  bool have = EdgeCurveUse(s, *e, use);
  if (!have) {
    const store::Fin* fin = s.Get<store::Fin>(e->first_fin);
    have = fin && FinCurveUse(s, *fin, use);
  }
  if (have) {
    double t = 0;
    if (NearestOnCurve(*use.geom, p, use.interval, false, t)) {
      Vec3 q[1];
      if (use.geom->Eval(t, 0, q)) {
        Consider(best, found, p, q[0], edge, t, 0.0);
        any = true;
      }
    }
  }
  for (Tag v : {e->start, e->end}) {
    Vec3 q;
    if (v && VertexPosition(s, v, q)) {
      // The vertex's parameter is asked only when the vertex is the nearest so far: it is kept only then.
      double t = 0.0;
      if (have && (!found || Distance(p, q) < best.distance)) use.geom->Parameterise(q, t);
      const bool wasFound = found;
      const double before = best.distance;
      Consider(best, found, p, q, edge, t, 0.0);
      // A vertex only wins when it is strictly nearer than the curve point.
      if (wasFound && best.distance < before - 1e-12) best.entity = v;
      any = true;
    }
  }
  return any;
}

bool NearestOnFace(const store::Session& s, const store::Face& f, Tag face, const Vec3& p, NearestResult& best,
                   bool& found) {
  bool any = false;
  FaceDomain workspace;
  if (const DomainMemoEntry* entry = FaceDomainEntry(s, f, workspace, false)) {
    const FaceDomain& d = entry->domain;
    Vec2 uv{};
    Vec3 q[1];
    if (d.surface->Parameterise(p, uv) && d.surface->Eval(uv.u, uv.v, 0, 0, q) && DomainContains(d, uv)) {
      Consider(best, found, p, q[0], face, uv.u, uv.v);
      return true;
    }
  }
  for (Tag lt : f.loops) {
    const store::Loop* l = s.Get<store::Loop>(lt);
    if (!l) continue;
    for (Tag ft : LoopFins(s, *l)) {
      const store::Fin* fin = s.Get<store::Fin>(ft);
      if (!fin) continue;
      Vec3 q;
      if (fin->edge) {
        // An edge whose box lies further than the nearest point found so far has no nearer point.
        if (found && EdgeBeyondReach(s, fin->edge, p, best.distance)) continue;
        any = NearestOnEdge(s, fin->edge, p, best, found) || any;
      } else if (VertexPosition(s, fin->vertex, q)) {
        Consider(best, found, p, q, fin->vertex, 0.0, 0.0);
        any = true;
      }
    }
  }
  return any;
}

bool NearestRec(const store::Session& s, Tag t, const Vec3& p, NearestResult& best, bool& found, int depth) {
  if (depth > 8) return false;
  Vec3 q;
  if (s.Get<store::Vertex>(t)) {
    if (!VertexPosition(s, t, q)) return false;
    Consider(best, found, p, q, t, 0.0, 0.0);
    return true;
  }
  if (s.Get<store::Edge>(t)) return NearestOnEdge(s, t, p, best, found);
  if (const store::Fin* f = s.Get<store::Fin>(t)) return f->edge ? NearestOnEdge(s, f->edge, p, best, found) : false;
  if (const store::Loop* l = s.Get<store::Loop>(t)) {
    bool any = false;
    for (Tag ft : LoopFins(s, *l)) any = NearestRec(s, ft, p, best, found, depth + 1) || any;
    return any;
  }
  if (const store::Face* f = s.Get<store::Face>(t)) return NearestOnFace(s, *f, t, p, best, found);
  if (const store::Shell* sh = s.Get<store::Shell>(t)) {
    bool any = false;
    for (Tag x : sh->back_faces) any = NearestRec(s, x, p, best, found, depth + 1) || any;
    for (Tag x : sh->front_faces) any = NearestRec(s, x, p, best, found, depth + 1) || any;
    for (Tag x : sh->wire_edges) any = NearestRec(s, x, p, best, found, depth + 1) || any;
    if (sh->acorn_vertex) any = NearestRec(s, sh->acorn_vertex, p, best, found, depth + 1) || any;
    return any;
  }
  if (const store::Region* r = s.Get<store::Region>(t)) {
    bool any = false;
    for (Tag x : r->shells) any = NearestRec(s, x, p, best, found, depth + 1) || any;
    return any;
  }
  if (const store::Body* b = s.Get<store::Body>(t)) {
    bool any = false;
    for (Tag x : b->faces) any = NearestRec(s, x, p, best, found, depth + 1) || any;
    for (Tag x : b->edges) {
      const store::Edge* e = s.Get<store::Edge>(x);
      if (e && e->first_fin == 0) any = NearestRec(s, x, p, best, found, depth + 1) || any;
    }
    if (b->faces.empty())
      for (Tag x : b->vertices) any = NearestRec(s, x, p, best, found, depth + 1) || any;
    return any;
  }
  return false;
}

}  // namespace

namespace {

// The nearest points found at the store's present shape revision, by entity and point (the point's
// bits, so that only the very same question is answered again): while the revision holds no topology
// or geometry has changed and each answer is the one that would be found again. Recognition asks for
// the nearest point of one face or edge to one point again and again (point-on-face tests of the same
// inside point, ends of the same edges); any change of the shape starts the memo afresh.
struct NearestQuestion {
  Tag topol = 0;
  std::uint64_t bits[3] = {0, 0, 0};
  bool operator==(const NearestQuestion&) const = default;
};

struct NearestQuestionHash {
  std::size_t operator()(const NearestQuestion& q) const {
    std::uint64_t h = static_cast<std::uint64_t>(static_cast<std::uint32_t>(q.topol));
    for (std::uint64_t b : q.bits) h = (h ^ b) * 0x100000001b3ULL + (h >> 29);
    return static_cast<std::size_t>(h);
  }
};

struct NearestMemo {
  using Answers = std::unordered_map<NearestQuestion, std::optional<NearestResult>, NearestQuestionHash>;
  std::uint64_t revision = 0;
  Answers answers;
  // Starts a fresh table. Assigning `{}` would pick the assignment from an initializer list, which
  // clears the table in place and keeps every bucket it ever grew to: each later start would then
  // zero a bucket array as large as the largest memo of the run.
  void Restart() { Answers().swap(answers); }
};

NearestMemo& TheNearestMemo() {
  static NearestMemo memo;
  static const store::TagCacheRegistration registration([] { memo.Restart(); });
  return memo;
}

}  // namespace

bool NearestOnTopol(const store::Session& s, Tag topol, const Vec3& p, NearestResult& r) {
  NearestMemo& memo = TheNearestMemo();
  if (memo.revision != s.shape_revision()) {
    // A fresh table rather than clear(), which walks every bucket the table ever grew to.
    if (!memo.answers.empty()) memo.Restart();
    memo.revision = s.shape_revision();
  }
  NearestQuestion q;
  q.topol = topol;
  std::memcpy(q.bits, &p.x, sizeof(double));
  std::memcpy(q.bits + 1, &p.y, sizeof(double));
  std::memcpy(q.bits + 2, &p.z, sizeof(double));
  if (auto it = memo.answers.find(q); it != memo.answers.end()) {
    if (!it->second) return false;
    r = *it->second;
    return true;
  }
  bool found = false;
  NearestResult best;
  NearestRec(s, topol, p, best, found, 0);
  if (memo.answers.size() >= 1 << 14) memo.Restart();
  memo.answers.emplace(q, found ? std::optional<NearestResult>(best) : std::nullopt);
  if (!found) return false;
  r = best;
  return true;
}

// ---- Extremes ------------------------------------------------------------------------------------------

namespace {

struct Extreme {
  Vec3 point;
  Tag on = 0;
  bool found = false;
  Vec3 d[3];
  double tol = 1e-9;
  bool Better(const Vec3& q) const {
    if (!found) return true;
    for (const Vec3& dir : d) {
      const double a = Dot(q, dir), b = Dot(point, dir);
      if (a > b + tol) return true;
      if (a < b - tol) return false;
    }
    return false;
  }
  void Offer(const Vec3& q, Tag t) {
    if (Better(q)) {
      point = q;
      on = t;
      found = true;
    }
  }
};

// The grid of the edge's curve: n + 1 points evenly over the use's interval, point i at
// low + length * i / n.
struct EdgeGrid {
  const CurveUse& use;
  int n;
  // The curve's points at the grid's parameters (with whether each could be evaluated), when kept.
  const std::vector<Vec3>* points = nullptr;
  const std::vector<unsigned char>* ok = nullptr;
  double At(int i) const { return use.interval.low + use.interval.Length() * i / n; }
  bool Point(int i, Vec3& q) const {
    if (points) {
      if (!(*ok)[i]) return false;
      q = (*points)[i];
      return true;
    }
    Vec3 e[1];
    if (!use.geom->Eval(At(i), 0, e)) return false;
    q = e[0];
    return true;
  }
};

// The grid points of edges, kept while the store's shape revision holds: a face's extremes are asked
// along the six directions of its box, each walking the edges of its loops, which its neighbours walk
// too.
struct EdgeGridMemoEntry {
  std::uint64_t revision = 0;
  CurvePtr geom;
  Interval interval;
  int n = 0;
  std::vector<Vec3> points;
  std::vector<unsigned char> ok;
};

const EdgeGridMemoEntry& KeptEdgeGrid(const store::Session& s, Tag edge, const CurveUse& use, int n) {
  static std::unordered_map<Tag, EdgeGridMemoEntry> kept;
  static const store::TagCacheRegistration registration([] { kept.clear(); });
  if (kept.size() >= 1 << 14) kept.clear();
  EdgeGridMemoEntry& e = kept[edge];
  if (e.revision == s.shape_revision() && e.geom == use.geom && e.interval == use.interval && e.n == n) return e;
  e = EdgeGridMemoEntry{s.shape_revision(), use.geom, use.interval, n, {}, {}};
  e.points.resize(static_cast<size_t>(n) + 1);
  e.ok.assign(e.points.size(), 0);
  const EdgeGrid grid{use, n};
  for (int i = 0; i <= n; ++i) e.ok[i] = grid.Point(i, e.points[i]);
  return e;
}

// Offers the grid points first to last to the extreme and keeps, in bestT and bestV, the point
// highest along the first direction (the lowest parameter among equal heights).
void OfferGrid(const EdgeGrid& grid, int first, int last, Tag edge, Extreme& x, double& bestT, double& bestV) {
  Vec3 q[3];
  for (int i = first; i <= last; ++i) {
    const double t = grid.At(i);
    if (!grid.Point(i, q[0])) continue;
    x.Offer(q[0], edge);
    const double v = Dot(q[0], x.d[0]);
    if (v > bestV || (v == bestV && t < bestT)) {
      bestV = v;
      bestT = t;
    }
  }
}

// The grid points of a B-curve, visited span by span: on each knot span the curve lies in the hull
// of the span's poles (the weights are positive), so the highest pole of a span bounds the curve
// there along the first direction. The span of the highest bound is visited first; then, in
// parameter order, every span whose bound reaches the best grid point or the extreme found so far,
// within twice the extreme's tolerance: no point of another span could be taken. Each grid point
// belongs to one span. False when the curve is not a B-curve whose spans cover the interval;
// nothing is offered then.
bool OfferGridBySpans(const EdgeGrid& grid, Tag edge, Extreme& x, double& bestT, double& bestV) {
  if (grid.use.geom->Kind() != CurveKind::BCurve) return false;
  const auto& b = static_cast<const BCurve&>(*grid.use.geom);
  const NurbsCurveData& nb = b.Nurbs();
  if (!b.IsValid() || nb.periodic) return false;
  const std::vector<double>& k = b.ExpandedKnots();
  const int p = nb.degree;
  const Interval& I = grid.use.interval;
  if (!(I.Length() > 0.0) || I.low < k[p] || I.high > k[nb.n_vertices]) return false;
  std::vector<double> heights(nb.n_vertices);
  for (int i = 0; i < nb.n_vertices; ++i) heights[i] = Dot(b.Pole(i), x.d[0]);
  struct Span {
    double bound;
    int first, last;
  };
  std::vector<Span> spans;
  const double scale = grid.n / I.Length();
  int next = 0;  // the first grid point not yet given to a span
  for (int j = p; j < nb.n_vertices && next <= grid.n; ++j) {
    if (!(k[j + 1] > I.low) || !(k[j + 1] > k[j])) continue;
    const bool lastSpan = j + 1 == nb.n_vertices || k[j + 1] >= I.high;
    int last = lastSpan ? grid.n : std::min(grid.n, static_cast<int>(std::floor((k[j + 1] - I.low) * scale)));
    // A grid point on the knot itself may round either way: it goes to the span that holds it.
    while (last >= next && grid.At(last) > k[j + 1] && !lastSpan) --last;
    if (last >= next) {
      double bound = -kInf;
      for (int i = j - p; i <= j; ++i) bound = std::max(bound, heights[i]);
      spans.push_back({bound, next, last});
      next = last + 1;
    }
    if (lastSpan) break;
  }
  if (spans.empty()) return true;
  const double margin = 2.0 * x.tol;
  const auto top = std::max_element(spans.begin(), spans.end(),
                                    [](const Span& l, const Span& r) { return l.bound < r.bound; });
  const auto visit = [&](const Span& span) {
    const double known = x.found ? std::max(bestV, Dot(x.point, x.d[0])) : bestV;
    if (!(span.bound < known - margin)) OfferGrid(grid, span.first, span.last, edge, x, bestT, bestV);
  };
  visit(*top);
  for (auto it = spans.begin(); it != spans.end(); ++it)
    if (it != top) visit(*it);
  return true;
}

void ExtremeOnEdge(const store::Session& s, Tag edge, Extreme& x) {
  const store::Edge* e = s.Get<store::Edge>(edge);
  if (!e) return;
  CurveUse use;
  if (EdgeCurveUse(s, *e, use)) {
    EdgeGrid grid{use, std::max(16, 4 * SamplesFor(*use.geom))};
    double bestT = use.interval.low, bestV = -kInf;
    if (!OfferGridBySpans(grid, edge, x, bestT, bestV)) {
      // Every grid point is visited: they are kept for the next direction.
      const EdgeGridMemoEntry& kept = KeptEdgeGrid(s, edge, use, grid.n);
      grid.points = &kept.points;
      grid.ok = &kept.ok;
      OfferGrid(grid, 0, grid.n, edge, x, bestT, bestV);
    }
    // Newton on C'(t).d1 = 0 from the best grid point, when one was visited.
    Vec3 q[3];
    double t = bestT;
    for (int it = 0; std::isfinite(bestV) && it < 30; ++it) {
      if (!use.geom->Eval(t, 2, q)) break;
      const double g = Dot(q[1], x.d[0]), h = Dot(q[2], x.d[0]);
      if (!(h < 0.0)) break;
      const double tn = std::clamp(t - g / h, use.interval.low, use.interval.high);
      if (std::fabs(tn - t) < 1e-15 * std::max(1.0, std::fabs(t))) break;
      t = tn;
    }
    if (std::isfinite(bestV) && use.geom->Eval(t, 0, q)) x.Offer(q[0], edge);
  }
  for (Tag v : {e->start, e->end}) {
    Vec3 q;
    if (v && VertexPosition(s, v, q)) x.Offer(q, v);
  }
}

void ExtremeOnFace(const store::Session& s, const store::Face& f, Tag face, Extreme& x) {
  for (Tag lt : f.loops) {
    const store::Loop* l = s.Get<store::Loop>(lt);
    if (!l) continue;
    for (Tag ft : LoopFins(s, *l)) {
      const store::Fin* fin = s.Get<store::Fin>(ft);
      if (!fin) continue;
      Vec3 q;
      if (fin->edge) ExtremeOnEdge(s, fin->edge, x);
      else if (VertexPosition(s, fin->vertex, q)) x.Offer(q, fin->vertex);
    }
  }
  // Along each ruling of a cylinder the height is linear, so on a cylinder face bounded by loops the
  // extreme lies on a loop, already offered above. (Not so on a cone, whose apex may lie inside.) On a
  // plane no interior point is offered: the face's domain is not needed.
  if (const std::shared_ptr<const Surface> surface = SurfaceOfTag(s, f.surface)) {
    if (surface->Kind() == SurfaceKind::Cylinder && !f.loops.empty()) return;
    if (surface->Kind() == SurfaceKind::Plane) return;
  }
  FaceDomain workspace;
  DomainMemoEntry* entry = FaceDomainEntry(s, f, workspace, false);
  if (!entry) return;
  const FaceDomain& d = entry->domain;
  const int n = 24;
  Vec3 q[9];
  // The grid's points, evaluated on the first ask and kept with the domain.
  if (entry->extreme_grid.empty())
    EvalParamGrid(*d.surface, GridParams(d.ubox, n), GridParams(d.vbox, n), entry->extreme_grid,
                  entry->extreme_grid_ok);
  auto gridPoint = [&](int i, int j, Vec3& at) {
    const size_t k = static_cast<size_t>(i) * (n + 1) + j;
    if (!entry->extreme_grid_ok[k]) return false;
    at = entry->extreme_grid[k];
    return true;
  };
  Vec2 best{};
  double bestV = -kInf;
  // A kept point costs less than the test of the face's domain: a point that would neither be taken
  // nor better the best so far is passed over without the test.
  for (int i = 0; i <= n; ++i) {
    // The domain's crossings of the grid line, found when the line's first point is tested.
    std::optional<DomainColumn> column;
    auto contains = [&](const Vec2& uv) {
      if (!column) column.emplace(d, uv.u);
      return column->Contains(uv.v);
    };
    for (int j = 0; j <= n; ++j) {
      const Vec2 uv{d.ubox.low + d.ubox.Length() * i / n, d.vbox.low + d.vbox.Length() * j / n};
      if (!gridPoint(i, j, q[0])) continue;
      if (!x.Better(q[0]) && !(Dot(q[0], x.d[0]) > bestV)) continue;
      if (!contains(uv)) continue;
      x.Offer(q[0], face);
      if (Dot(q[0], x.d[0]) > bestV) {
        bestV = Dot(q[0], x.d[0]);
        best = uv;
      }
    }
  }
  if (!std::isfinite(bestV)) return;
  // Newton on the gradient of d1 . S(u, v).
  Vec2 uv = best;
  for (int it = 0; it < 30; ++it) {
    if (!d.surface->Eval(uv.u, uv.v, 2, 2, q)) break;
    const double gu = Dot(q[1], x.d[0]), gv = Dot(q[3], x.d[0]);
    const double a = Dot(q[2], x.d[0]), b = Dot(q[4], x.d[0]), c = Dot(q[6], x.d[0]);
    const double det = a * c - b * b;
    if (!(det > 0.0) || !(a < 0.0)) break;
    const Vec2 next{uv.u - (c * gu - b * gv) / det, uv.v - (a * gv - b * gu) / det};
    if (!DomainContains(d, next)) break;
    const bool small = std::fabs(next.u - uv.u) + std::fabs(next.v - uv.v) < 1e-14;
    uv = next;
    if (small) break;
  }
  if (DomainContains(d, uv) && d.surface->Eval(uv.u, uv.v, 0, 0, q)) x.Offer(q[0], face);
}

void ExtremeRec(const store::Session& s, Tag t, Extreme& x, int depth) {
  if (depth > 8) return;
  if (const store::Face* f = s.Get<store::Face>(t)) {
    ExtremeOnFace(s, *f, t, x);
  } else if (s.Get<store::Edge>(t)) {
    ExtremeOnEdge(s, t, x);
  } else if (s.Get<store::Vertex>(t)) {
    Vec3 q;
    if (VertexPosition(s, t, q)) x.Offer(q, t);
  } else if (const store::Body* b = s.Get<store::Body>(t)) {
    for (Tag f : b->faces) ExtremeRec(s, f, x, depth + 1);
    for (Tag e : b->edges) {
      const store::Edge* ed = s.Get<store::Edge>(e);
      if (ed && ed->first_fin == 0) ExtremeRec(s, e, x, depth + 1);
    }
    if (b->faces.empty())
      for (Tag v : b->vertices) ExtremeRec(s, v, x, depth + 1);
  }
}

}  // namespace

bool ExtremeOfTopol(const store::Session& s, Tag topol, const Vec3& d1, const Vec3& d2, const Vec3& d3, Vec3& point,
                    Tag& on) {
  Extreme x;
  x.d[0] = d1;
  x.d[1] = d2;
  x.d[2] = d3;
  ExtremeRec(s, topol, x, 0);
  if (!x.found) return false;
  point = x.point;
  on = x.on;
  return true;
}

}  // namespace kivu::pk::geom
