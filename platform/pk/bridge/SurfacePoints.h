// Parameters of points on B-surfaces as OCCT's ShapeAnalysis_Surface finds them, kept between
// conversions of bodies to OCCT shapes.
//
// Laying out a face on a closed B-surface asks for the parameters of points of its boundary
// (ValueOfUV, NextValueOfUV from the previous point); where OCCT's step from the previous point fails
// (on small surfaces its test of the normal rejects every step) each answer is a global search over
// the surface. An answer is a function of the surface's defining data, of the question (the point,
// the previous point, the precision) and of the precision the projection set its search up with: a
// layout asks some points again (where a loop closes, where the faces are built), and a body
// converted again after an operation that kept a face's surface and edges asks the same questions
// again of a surface with the same data, though often in new records and new OCCT objects. The
// answers are kept under all of these bit for bit, so a kept answer is the one OCCT would give again;
// surfaces other than B-surfaces and Bezier surfaces are not kept. The answers are bounded (reaching
// the bound empties them) and emptied with the kernel's tag caches.
// Internal to the kernel layer: includes OCCT headers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <Geom_Surface.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>

namespace kivu::pk::bridge {

// The projection of points onto one surface, as a conversion asks it: ShapeAnalysis_Surface's (made
// when first needed), with the answers kept from this and earlier conversions. Its answers also
// depend on one thing of its past: the precision of the first question that reached its global
// search (ValueOfUV, or NextValueOfUV where its step fails), with which it set up the search's range
// for good. That precision is followed as the projection asked every question would have set it,
// the answers are kept under it, and a projection asked only some of the questions is set up with it
// before it is asked one: every answer is the one a projection asked every question would give.
class SurfacePoints {
 public:
  // A question: which of the two (with the previous point or without), the precision, the point and
  // the previous point, bit for bit.
  struct Question {
    std::uint64_t w[7];
    bool operator==(const Question& o) const {
      for (int i = 0; i < 7; ++i)
        if (w[i] != o.w[i]) return false;
      return true;
    }
  };
  struct QuestionHash {
    std::size_t operator()(const Question& q) const;
  };
  // The answers a projection works out while others are asked on other threads at once: the kept
  // answers are then only read, and its own are held here (and answer its questions asked again)
  // until KeepHeld adds them to the kept ones, on one thread, once the others are done.
  struct Held {
    std::unordered_map<Question, gp_Pnt2d, QuestionHash> uv;
    long answered = 0;  // questions answered without asking OCCT
  };

  // Whether the answers about the surface are kept (a B-surface or Bezier surface, while answers
  // are kept at all): only then are answers worked out ahead of their questions of any use.
  static bool Keeps(const opencascade::handle<Geom_Surface>& surface);
  // Whether the first question of a projection just reset, ValueOfUV(p, precision), is answered from
  // the kept answers (a conversion of the same surface asked it before).
  bool KnowsFirst(const gp_Pnt& p, double precision);
  // The surface the questions are about; drops the projection made for the one before (and holds
  // nothing).
  void Reset(const opencascade::handle<Geom_Surface>& surface);
  // From now on the answers it works out are held in `to` and the kept ones only read, until
  // KeepHeld; `to` outlives the holding.
  void Hold(Held* to);
  // Adds the answers held to the kept ones (as if they had been kept when worked out) and holds no
  // more. Never while another thread asks questions of any projection.
  void KeepHeld();
  // The projection, made on the surface as it stands when first asked for.
  ShapeAnalysis_Surface& Analysis();
  // From now on every question goes to the projection, and no answer is kept: the surface is about
  // to change in place. The projection is brought to where one asked every question would stand.
  void Stop();
  // ShapeAnalysis_Surface::ValueOfUV(p, precision) and NextValueOfUV(prev, p, precision).
  gp_Pnt2d ValueOfUV(const gp_Pnt& p, double precision);
  gp_Pnt2d NextValueOfUV(const gp_Pnt2d& prev, const gp_Pnt& p, double precision);

  struct Answers;  // those of one surface's data and set-up precision

 private:
  bool Active();
  bool Find(const gp_Pnt2d* prev, const gp_Pnt& p, double precision, gp_Pnt2d& out);
  void Keep(const gp_Pnt2d* prev, const gp_Pnt& p, double precision, const gp_Pnt2d& answer);
  void KeepAnswer(const Question& q, const gp_Pnt2d& answer);
  void ForgetEntry() {
    entry_ = nullptr;
    looked_up_ = false;
  }
  bool StepStopsAt(const gp_Pnt2d& prev);
  bool SetUp() const;
  void Prime(const gp_Pnt& p);
  Answers* Entry();
  opencascade::handle<Geom_Surface> surface_;
  opencascade::handle<ShapeAnalysis_Surface> analysis_;
  bool stopped_ = true;
  bool stepped_ = false;     // a B-surface or Bezier surface: NextValueOfUV starts with its own step
  bool kind_known_ = false;  // `words_` holds the surface's data (or it is of a kind not kept)
  bool set_up_ = false;      // whether a projection asked every question would have set up its search
  double set_up_precision_ = 0.0;  // and with which precision
  std::vector<std::uint64_t> words_;
  Answers* entry_ = nullptr;
  unsigned long generation_ = 0;  // of the kept answers when `entry_` was found
  Held* held_ = nullptr;          // while holding: its answers
  bool looked_up_ = false;        // while holding: `entry_` was looked for (null: the kept have none)
};

// How many answers are kept, and how many questions were answered from them without asking OCCT;
// emptying the kept answers (the session's end, or a test's fresh start).
std::size_t KeptSurfacePointCount();
// Whether answers are kept and taken (on unless turned off: every question then goes to OCCT, the
// road the kept answers stand for); gives the setting it replaces.
bool KeepSurfacePoints(bool on);
long SurfacePointsAnswered();
void ClearSurfacePoints();

}  // namespace kivu::pk::bridge
