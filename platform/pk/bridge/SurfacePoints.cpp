#include "pk/bridge/SurfacePoints.h"

#include <bit>
#include <functional>
#include <memory>
#include <unordered_map>

#include <Geom_BSplineSurface.hxx>
#include <Geom_BezierSurface.hxx>
#include <GeomAdaptor_Surface.hxx>

#include "pk/bridge/ExactKey.h"
#include "pk/store/TagCaches.h"

namespace kivu::pk::bridge {

namespace {

// Beyond this many answers, or this many words of surface data, the kept answers start again empty.
constexpr std::size_t kAnswersBound = std::size_t{1} << 16;
constexpr std::size_t kWordsBound = std::size_t{1} << 20;

// The counts of the surface's poles, then its poles in order, each with its weight if it has weights.
template <class Surface>
void PutPoles(std::vector<std::uint64_t>& w, const Surface& b, bool rational) {
  PutInt(w, b.NbUPoles());
  PutInt(w, b.NbVPoles());
  for (int i = 1; i <= b.NbUPoles(); ++i)
    for (int j = 1; j <= b.NbVPoles(); ++j) {
      Put(w, b.Pole(i, j));
      if (rational) Put(w, b.Weight(i, j));
    }
}

// The surface's defining data, everything OCCT's answers are worked out from; false for the kinds
// whose answers are not kept (only B-surfaces and Bezier surfaces are).
bool PutSurface(std::vector<std::uint64_t>& w, const opencascade::handle<Geom_Surface>& s) {
  if (s.IsNull()) return false;
  const opencascade::handle<Standard_Type>& type = s->DynamicType();
  if (type == STANDARD_TYPE(Geom_BSplineSurface)) {
    const auto b = opencascade::handle<Geom_BSplineSurface>::DownCast(s);
    const bool rational = b->IsURational() || b->IsVRational();
    PutInt(w, 1);
    PutInt(w, b->UDegree());
    PutInt(w, b->VDegree());
    PutInt(w, (b->IsUPeriodic() ? 1 : 0) | (b->IsVPeriodic() ? 2 : 0) | (b->IsURational() ? 4 : 0) |
                  (b->IsVRational() ? 8 : 0));
    PutPoles(w, *b, rational);
    PutInt(w, b->NbUKnots());
    for (int i = 1; i <= b->NbUKnots(); ++i) {
      Put(w, b->UKnot(i));
      PutInt(w, b->UMultiplicity(i));
    }
    PutInt(w, b->NbVKnots());
    for (int i = 1; i <= b->NbVKnots(); ++i) {
      Put(w, b->VKnot(i));
      PutInt(w, b->VMultiplicity(i));
    }
    return true;
  }
  if (type == STANDARD_TYPE(Geom_BezierSurface)) {
    const auto b = opencascade::handle<Geom_BezierSurface>::DownCast(s);
    const bool rational = b->IsURational() || b->IsVRational();
    PutInt(w, 2);
    PutInt(w, (b->IsURational() ? 4 : 0) | (b->IsVRational() ? 8 : 0));
    PutPoles(w, *b, rational);
    return true;
  }
  return false;
}

using Question = SurfacePoints::Question;
using QuestionHash = SurfacePoints::QuestionHash;

Question Asked(const gp_Pnt2d* prev, const gp_Pnt& p, double precision) {
  auto bits = [](double d) { return std::bit_cast<std::uint64_t>(d); };
  return Question{{prev ? 1u : 0u, bits(precision), bits(p.X()), bits(p.Y()), bits(p.Z()), prev ? bits(prev->X()) : 0u,
                   prev ? bits(prev->Y()) : 0u}};
}

}  // namespace

std::size_t SurfacePoints::QuestionHash::operator()(const Question& q) const {
  std::size_t h = 7;
  for (const std::uint64_t x : q.w) h = MixWord(h, x);
  return h;
}

struct SurfacePoints::Answers {
  std::unordered_map<Question, gp_Pnt2d, QuestionHash> uv;
};

namespace {

struct Kept {
  std::unordered_map<ExactKey, std::unique_ptr<SurfacePoints::Answers>, ExactKeyHash> surfaces;
  std::size_t answers = 0, words = 0;
  long answered = 0;
  bool on = true;
  unsigned long generation = 1;  // moved on whenever the answers are emptied
  void Clear() {
    surfaces.clear();
    answers = 0;
    words = 0;
    ++generation;
  }
};

Kept& TheKept() {
  static Kept kept;
  // The answers hold no tags, but they describe the geometry of the parts: they go with them.
  static const store::TagCacheRegistration registration([] { kept.Clear(); });
  return kept;
}

}  // namespace

// OCCT's projection, telling whether it has set up its global search.
class Projection : public ShapeAnalysis_Surface {
 public:
  explicit Projection(const opencascade::handle<Geom_Surface>& s) : ShapeAnalysis_Surface(s) {}
  bool SearchSetUp() const { return myExtOK; }
};

bool SurfacePoints::Keeps(const opencascade::handle<Geom_Surface>& surface) {
  if (surface.IsNull() || !TheKept().on) return false;
  const opencascade::handle<Standard_Type>& type = surface->DynamicType();
  return type == STANDARD_TYPE(Geom_BSplineSurface) || type == STANDARD_TYPE(Geom_BezierSurface);
}

void SurfacePoints::Reset(const opencascade::handle<Geom_Surface>& surface) {
  surface_ = surface;
  analysis_.Nullify();
  stopped_ = surface.IsNull();
  stepped_ = !surface.IsNull() && (surface->DynamicType() == STANDARD_TYPE(Geom_BSplineSurface) ||
                                   surface->DynamicType() == STANDARD_TYPE(Geom_BezierSurface));
  kind_known_ = false;
  set_up_ = false;
  set_up_precision_ = 0.0;
  words_.clear();
  held_ = nullptr;
  ForgetEntry();
}

bool SurfacePoints::KnowsFirst(const gp_Pnt& p, double precision) {
  if (set_up_ || !Active()) return false;
  ExactKey key{words_, 0};
  Put(key.words, precision);
  key.Seal();
  const Kept& kept = TheKept();
  const auto it = kept.surfaces.find(key);
  return it != kept.surfaces.end() && it->second->uv.count(Asked(nullptr, p, precision)) > 0;
}

void SurfacePoints::Hold(Held* to) {
  held_ = to;
  ForgetEntry();
}

void SurfacePoints::KeepHeld() {
  Held* held = held_;
  held_ = nullptr;
  ForgetEntry();
  if (!held) return;
  TheKept().answered += held->answered;
  for (const auto& [q, uv] : held->uv) KeepAnswer(q, uv);
}

ShapeAnalysis_Surface& SurfacePoints::Analysis() {
  if (analysis_.IsNull()) analysis_ = new Projection(surface_);
  return *analysis_;
}

bool SurfacePoints::SetUp() const {
  return !analysis_.IsNull() && static_cast<const Projection&>(*analysis_).SearchSetUp();
}

// Sets the projection's search up as a projection asked every question would have it (any point
// does: the set-up depends on the surface and the precision alone), before it is asked `p`.
void SurfacePoints::Prime(const gp_Pnt& p) {
  if (set_up_ && !SetUp()) Analysis().ValueOfUV(p, set_up_precision_);
}

void SurfacePoints::Stop() {
  if (Active() && set_up_ && !SetUp()) {
    double u1 = 0, u2 = 0, v1 = 0, v2 = 0;
    surface_->Bounds(u1, u2, v1, v2);
    Prime(surface_->Value(0.5 * (u1 + u2), 0.5 * (v1 + v2)));
  }
  stopped_ = true;
  ForgetEntry();
}

bool SurfacePoints::Active() {
  if (stopped_ || !TheKept().on) return false;
  if (!kind_known_) {
    kind_known_ = true;
    if (!PutSurface(words_, surface_) || words_.size() > kWordsBound / 4) {
      stopped_ = true;
      words_.clear();
      return false;
    }
  }
  return true;
}

gp_Pnt2d SurfacePoints::ValueOfUV(const gp_Pnt& p, double precision) {
  if (!Active()) return Analysis().ValueOfUV(p, precision);
  // The first question to reach the search sets it up.
  if (!set_up_) {
    set_up_ = true;
    set_up_precision_ = precision;
    ForgetEntry();
  }
  gp_Pnt2d uv;
  if (Find(nullptr, p, precision, uv)) return uv;
  if (precision != set_up_precision_) Prime(p);
  uv = Analysis().ValueOfUV(p, precision);
  Keep(nullptr, p, precision, uv);
  return uv;
}

gp_Pnt2d SurfacePoints::NextValueOfUV(const gp_Pnt2d& prev, const gp_Pnt& p, double precision) {
  if (!Active()) return Analysis().NextValueOfUV(prev, p, precision);
  gp_Pnt2d uv;
  // Where the step stops at once the question is ValueOfUV's (which may set the search up).
  if (StepStopsAt(prev)) return ValueOfUV(p, precision);
  if (!set_up_) {
    // Asked of a projection that has not set up its search, as one asked every question: whether
    // the question reaches the search (and sets it up) shows afterwards. Answers are kept only under
    // a set-up precision.
    uv = Analysis().NextValueOfUV(prev, p, precision);
    if (SetUp()) {
      set_up_ = true;
      set_up_precision_ = precision;
      ForgetEntry();
      Keep(&prev, p, precision, uv);
    }
    return uv;
  }
  if (Find(&prev, p, precision, uv)) return uv;
  Prime(p);
  uv = Analysis().NextValueOfUV(prev, p, precision);
  Keep(&prev, p, precision, uv);
  return uv;
}

// On B-surfaces and Bezier surfaces NextValueOfUV takes Newton steps from the previous point and
// answers ValueOfUV's answer for the point where they fail, and the first thing the steps test is
// the square length of the normal (the cross product of the first derivatives) at the previous point:
// below 1e-10 they stop at once. The same test on the projection's own evaluation of the surface,
// with a margin so that only lengths clearly below it decide, tells those questions apart; they are
// then ValueOfUV's, whose answer for the point may be kept. On small surfaces (parts in metres) the
// test stops every step, and a layout asks points again from other previous points (where a loop
// closes, and where the faces are built).
bool SurfacePoints::StepStopsAt(const gp_Pnt2d& prev) {
  if (!stepped_) return false;
  gp_Pnt at;
  gp_Vec ru, rv, ruu, rvv, ruv;
  Analysis().Adaptor3d()->D2(prev.X(), prev.Y(), at, ru, rv, ruu, rvv, ruv);
  const double normal2 = ru.Crossed(rv).SquareMagnitude();
  return normal2 < 1e-10 * (1.0 - 1e-6);
}

SurfacePoints::Answers* SurfacePoints::Entry() {
  if (!Active() || !set_up_) return nullptr;
  Kept& kept = TheKept();
  // While holding, the kept answers do not change: their entry for the surface is looked for once,
  // and none is made.
  if (held_ && looked_up_) return entry_;
  if (!held_ && entry_ && generation_ == kept.generation) return entry_;
  ExactKey key{words_, 0};
  Put(key.words, set_up_precision_);
  key.Seal();
  auto it = kept.surfaces.find(key);
  if (held_) {
    looked_up_ = true;
    entry_ = it == kept.surfaces.end() ? nullptr : it->second.get();
    return entry_;
  }
  if (it == kept.surfaces.end()) {
    if (kept.words + key.words.size() > kWordsBound) kept.Clear();
    kept.words += key.words.size();
    it = kept.surfaces.emplace(std::move(key), std::make_unique<Answers>()).first;
  }
  entry_ = it->second.get();
  generation_ = kept.generation;
  return entry_;
}

bool SurfacePoints::Find(const gp_Pnt2d* prev, const gp_Pnt& p, double precision, gp_Pnt2d& out) {
  const Question q = Asked(prev, p, precision);
  if (held_) {
    if (!Active() || !set_up_) return false;
    const auto it = held_->uv.find(q);
    if (it != held_->uv.end()) {
      out = it->second;
      ++held_->answered;
      return true;
    }
  }
  Answers* a = Entry();
  if (!a) return false;
  const auto it = a->uv.find(q);
  if (it == a->uv.end()) return false;
  out = it->second;
  if (held_) ++held_->answered;
  else ++TheKept().answered;
  return true;
}

void SurfacePoints::Keep(const gp_Pnt2d* prev, const gp_Pnt& p, double precision, const gp_Pnt2d& answer) {
  if (held_) {
    if (Active() && set_up_) held_->uv.emplace(Asked(prev, p, precision), answer);
    return;
  }
  KeepAnswer(Asked(prev, p, precision), answer);
}

void SurfacePoints::KeepAnswer(const Question& q, const gp_Pnt2d& answer) {
  Kept& kept = TheKept();
  if (kept.answers >= kAnswersBound) kept.Clear();
  Answers* a = Entry();
  if (!a) return;
  if (a->uv.emplace(q, answer).second) ++kept.answers;
}

std::size_t KeptSurfacePointCount() { return TheKept().answers; }
bool KeepSurfacePoints(bool on) {
  const bool was = TheKept().on;
  TheKept().on = on;
  return was;
}
long SurfacePointsAnswered() { return TheKept().answered; }
void ClearSurfacePoints() { TheKept().Clear(); }

}  // namespace kivu::pk::bridge
