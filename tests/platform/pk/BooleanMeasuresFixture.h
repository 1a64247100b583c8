// The measures of a boolean as the judgement reads them, for tables of judgement cases.
#pragma once

#include "pk/ops/BooleanJudge.h"

namespace kivu::pk::opstest {

// The measures of a boolean whose tools are one body (their largest is their sum); an overlap or an
// allowance of 0 or less is not measured.
inline ops::BooleanMeasures MeasuresOf(ops::BooleanKind kind, double target, double tools, double result, bool empty,
                                       bool same, double overlap, double allowance = 0.0) {
  ops::BooleanMeasures m;
  m.kind = kind;
  m.target = target;
  m.tools = m.largest_tool = tools;
  m.result = result;
  m.result_empty = empty;
  m.same_as_target = same;
  m.overlap = overlap;
  m.allowance = allowance;
  return m;
}

}  // namespace kivu::pk::opstest
