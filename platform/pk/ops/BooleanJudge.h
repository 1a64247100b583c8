// Whether the result of a boolean fits the bodies it was made from, judged by measure: the modelling
// engine can report success for a result that is plainly wrong (the target handed back unchanged
// although the tool cut into it, a union smaller than one of its bodies). Plain C++ (no OCCT).
#pragma once

namespace kivu::pk::ops {

enum class BooleanKind { Unite, Subtract, Intersect };

// The amounts (volumes of solids, areas of sheets) of the target, of the tools together (the sum of
// their amounts), of the largest tool and of the result, and whether the result has the target's
// amount and number of faces.
struct BooleanMeasures {
  BooleanKind kind = BooleanKind::Unite;
  double target = 0.0;
  double tools = 0.0;
  double largest_tool = 0.0;
  double result = 0.0;
  bool result_empty = false;
  bool same_as_target = false;
  // The amount the target shares with the tools (their common part), or negative when not measured.
  double overlap = -1.0;
  // The amount of the tools' union (less than their sum where tools overlap), or negative when not
  // measured: the sum stands in for it then.
  double tools_union = -1.0;
  // How far the amounts may lie from one another because the bodies' edges and vertices are only
  // within their tolerances of where they run (for sheets, the boundary lengths of target, tools and
  // result times their edges' tolerances): the range checks allow this much where it exceeds
  // kBooleanRangeTolerance of the amounts.
  double allowance = 0.0;
};

enum class BooleanVerdict {
  Changed,       // a sound result that differs from the target
  Unchanged,     // the target is the result (the tools did not cut it, or lie inside it for a union)
  Empty,         // nothing results, and that is right
  Wrong,         // the result cannot be right
  NeedOverlap,   // the overlap decides: measure it and judge again
};

// Relative tolerance of the range checks (amounts are integrated, not exact).
constexpr double kBooleanRangeTolerance = 1e-6;

// The room of the range checks: kBooleanRangeTolerance of the larger of the target's and the tools'
// amounts, or the bodies' tolerance allowance where that is more.
inline double BooleanRangeRoom(const BooleanMeasures& m) {
  const double scale = m.target > m.tools ? m.target : m.tools;
  const double relative = kBooleanRangeTolerance * scale;
  return (m.allowance > relative ? m.allowance : relative) + 1e-15;
}

inline BooleanVerdict JudgeBoolean(const BooleanMeasures& m) {
  const double e = BooleanRangeRoom(m);
  const bool have_overlap = m.overlap >= 0.0;
  if (m.result_empty) {
    switch (m.kind) {
      case BooleanKind::Unite: return BooleanVerdict::Wrong;
      case BooleanKind::Intersect: return BooleanVerdict::Empty;
      case BooleanKind::Subtract:
        // Only a target that lies wholly inside the tools can vanish.
        if (m.target > m.tools + e) return BooleanVerdict::Wrong;
        if (!have_overlap) return BooleanVerdict::NeedOverlap;
        return m.overlap >= m.target - e ? BooleanVerdict::Empty : BooleanVerdict::Wrong;
    }
  }
  switch (m.kind) {
    case BooleanKind::Unite: {
      const double low = m.target > m.largest_tool ? m.target : m.largest_tool;
      if (m.result < low - e || m.result > m.target + m.tools + e) return BooleanVerdict::Wrong;
      break;
    }
    case BooleanKind::Subtract:
      if (m.result > m.target + e || m.result < m.target - m.tools - e) return BooleanVerdict::Wrong;
      break;
    case BooleanKind::Intersect: {
      const double high = m.target < m.tools ? m.target : m.tools;
      if (m.result > high + e) return BooleanVerdict::Wrong;
      break;
    }
  }
  if (!m.same_as_target) return BooleanVerdict::Changed;
  switch (m.kind) {
    case BooleanKind::Intersect:
      return BooleanVerdict::Unchanged;  // the target lies inside the tools
    case BooleanKind::Subtract:
      // Unchanged is right only when the tools do not reach into the target.
      if (!have_overlap) return BooleanVerdict::NeedOverlap;
      return m.overlap <= e ? BooleanVerdict::Unchanged : BooleanVerdict::Wrong;
    case BooleanKind::Unite:
      // Unchanged is right only when the tools lie inside the target.
      if (!have_overlap) return BooleanVerdict::NeedOverlap;
      return m.overlap >= (m.tools_union >= 0.0 ? m.tools_union : m.tools) - e ? BooleanVerdict::Unchanged
                                                                                : BooleanVerdict::Wrong;
  }
  return BooleanVerdict::Wrong;
}

// Whether the verdict stays as it is for every set of amounts each within its uncertainty of these
// (`err`: how far each amount of m may lie from another measure of it; zero where there is no doubt):
// every comparison JudgeBoolean may make of them, and the comparison of the result with the target
// within `same_tol` that decides same_as_target, has more room than the uncertainties of its amounts
// can take up (the range tolerance and same_tol move with the target's and the tools' amounts by a
// millionth of theirs at most). Amounts measured in another way, each within its uncertainty of
// these, then give the same verdict.
inline bool BooleanJudgementFirm(const BooleanMeasures& m, const BooleanMeasures& err, double same_tol) {
  const double e = BooleanRangeRoom(m);
  const double moves = 1e-6 * (err.target > err.tools ? err.target : err.tools);
  const auto firm = [moves](double slack, double room) { return slack > room + moves || slack < -room - moves; };
  const double apart = m.result > m.target ? m.result - m.target : m.target - m.result;
  if (!firm(apart - same_tol, err.result + err.target)) return false;
  const bool have_overlap = m.overlap >= 0.0;
  switch (m.kind) {
    case BooleanKind::Unite: {
      const double low = m.target > m.largest_tool ? m.target : m.largest_tool;
      const double err_low = err.target > err.largest_tool ? err.target : err.largest_tool;
      const bool joined = m.tools_union >= 0.0;
      const double filled = joined ? m.tools_union : m.tools, err_filled = joined ? err.tools_union : err.tools;
      return firm(m.result - (low - e), err.result + err_low) &&
             firm(m.result - (m.target + m.tools + e), err.result + err.target + err.tools) &&
             (!have_overlap || firm(m.overlap - (filled - e), err.overlap + err_filled));
    }
    case BooleanKind::Subtract:
      return firm(m.target - (m.tools + e), err.target + err.tools) &&
             firm(m.result - (m.target + e), err.result + err.target) &&
             firm(m.result - (m.target - m.tools - e), err.result + err.target + err.tools) &&
             (!have_overlap ||
              (firm(m.overlap - (m.target - e), err.overlap + err.target) && firm(m.overlap - e, err.overlap)));
    case BooleanKind::Intersect: {
      const double high = m.target < m.tools ? m.target : m.tools;
      const double err_high = err.target > err.tools ? err.target : err.tools;
      return firm(m.result - (high + e), err.result + err_high);
    }
  }
  return false;
}

}  // namespace kivu::pk::ops
