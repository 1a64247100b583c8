// The arrangement of plane faces: the small pieces of plane geometry its steps share, the steps in
// order (PlanarArrangementSteps.h), and the union and subtraction made of them.
#include "pk/ops/PlanarArrangement.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pk/ops/PlanarArrangementSteps.h"

namespace kivu::pk::ops::planar_sheet {

namespace arrangement {

// The box of the edge: its ends, and for an arc the points where it turns through the axes' directions.
Box BoxOf(const Edge2& e) {
  Box b;
  b.Add(e.a);
  b.Add(e.b);
  if (e.free) {
    // The samples within the stretch, grown by the farthest the curve strays from their chords.
    const double lo = std::min(e.u0, e.u0 + e.dir * e.length), hi = std::max(e.u0, e.u0 + e.dir * e.length);
    for (const FreeCurve2::Sample& s : e.free->Samples())
      if (s.u > lo && s.u < hi) b.Add(s.p);
    const double grow = e.free->Deviation();
    b.x0 -= grow, b.y0 -= grow, b.x1 += grow, b.y1 += grow;
    return b;
  }
  if (!e.arc) return b;
  for (int k = 0; k < 4; ++k) {
    const double ang = k * 0.5 * 3.14159265358979323846;
    const double from_start = e.sweep > 0.0 ? Turn(ang - e.t0) : Turn(e.t0 - ang);
    if (e.full || from_start <= std::abs(e.sweep)) b.Add(e.c + P2{std::cos(ang), std::sin(ang)} * e.r);
  }
  return b;
}

// The part of e from arc length `from` to `to`.
Edge2 Part(const Edge2& e, double from, double to) {
  Edge2 s = e;
  s.inner = false;
  s.full = e.full && from == 0.0 && to == e.length;
  s.a = from == 0.0 ? e.a : At(e, from);
  s.b = to == e.length ? e.b : At(e, to);
  if (e.free) {
    s.u0 = e.u0 + e.dir * from;
    s.length = to - from;
    return s;
  }
  if (!e.arc) {
    s.length = Norm(s.b - s.a);
    return s;
  }
  const double sense = e.sweep > 0.0 ? 1.0 : -1.0;
  s.t0 = e.t0 + sense * from / e.r;
  s.sweep = sense * (to - from) / e.r;
  s.length = to - from;
  return s;
}

// The edge run the other way.
Edge2 Reversed(const Edge2& e) {
  Edge2 r = e;
  std::swap(r.a, r.b);
  if (e.free) {
    r.u0 = e.u0 + e.dir * e.length;
    r.dir = -e.dir;
  }
  if (e.arc) {
    r.t0 = e.t0 + e.sweep;
    r.sweep = -e.sweep;
  }
  return r;
}

// Whether two edges of a loop meeting at a vertex run on one line or one circle: 1 yes, 0 no, -1 too
// near to tell. Lines are compared by the directions of the input edges they lie on (`x_line`,
// `y_line`, each run as the loop runs): the vertices the pieces end at may stand a tolerance off
// the lines.
int SameCurve(const Edge2& x, const Edge2& y, P2 x_line, P2 y_line, double near) {
  // Free curves merge with nothing but pieces of their own curve, which the merging of redundant
  // topology may join into one curve of its own making: too near to tell.
  if (x.free || y.free) return x.free && y.free && x.free->Curve() == y.free->Curve() ? -1 : 0;
  if (x.arc != y.arc) return 0;
  if (!x.arc) {
    const P2 dx = x_line, dy = y_line;
    const double sine = std::abs(Cross(dx, dy));
    if (Dot(dx, dy) <= 0.0) return sine <= kDoubtfulDirection ? -1 : 0;
    if (sine <= kSameDirection) return 1;
    return sine <= kDoubtfulDirection ? -1 : 0;
  }
  const double dc = Norm(x.c - y.c), dr = std::abs(x.r - y.r);
  const double same = kSameCircle * std::max(1.0, x.r);
  if (dc <= same && dr <= same) return (x.sweep > 0.0) == (y.sweep > 0.0) ? 1 : -1;
  return dc <= near && dr <= near ? -1 : 0;
}

bool Arranger::Run() {
  out_ = Arrangement();
  if (!ReadInputs() || !CutWhereEdgesMeet() || !CutPieces() || !MergePoints() || !TakeAlongPiecesOnce() ||
      !SetAsideUntouchedFaces() || !JudgePieces() || !ChainLoops() || !NestLoops() || !FindSources())
    return false;
  NameSameFaces();
  return true;
}

}  // namespace arrangement

bool ArrangementTrace() {
  static const bool on = [] {
    const char* v = std::getenv("KIVU_PLANAR_ARRANGE_TRACE");
    return v && *v && std::strcmp(v, "0") != 0;
  }();
  return on;
}

bool Refuse(const char* format, ...) {
  if (!ArrangementTrace()) return false;
  std::va_list args;
  va_start(args, format);
  std::fputs("[arrangement refused] ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
  return false;
}

bool ArrangeUnion(const std::vector<Face2>& faces, size_t first_faces, const Judge& judge,
                  const std::function<bool()>& expired, Arrangement& out, double off) {
  return arrangement::Arranger(faces, first_faces, false, judge, expired, out, off).Run();
}

bool ArrangeSubtraction(const std::vector<Face2>& faces, size_t first_faces, const Judge& judge,
                        const std::function<bool()>& expired, Arrangement& out, double off) {
  return arrangement::Arranger(faces, first_faces, true, judge, expired, out, off).Run();
}

}  // namespace kivu::pk::ops::planar_sheet
