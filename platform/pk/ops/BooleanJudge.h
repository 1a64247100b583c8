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

inline BooleanVerdict JudgeBoolean(const BooleanMeasures& m) {
  const double scale = m.target > m.tools ? m.target : m.tools;
  const double e = kBooleanRangeTolerance * scale + 1e-15;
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

}  // namespace kivu::pk::ops
