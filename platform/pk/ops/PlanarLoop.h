// The exact soundness test of a sheet of one planar face bounded by one loop of lines and circular
// arcs, the sheets recognition builds from profiles by the hundred. In the plane the questions
// OCCT's shape analysis asks of such a loop have closed answers: whether the loop closes, whether
// any two of its edges meet or come near each other anywhere but at their common vertices, and
// whether it runs anticlockwise about the face normal. A sound loop besides keeps every vertex far
// from the edges that do not end at it, so no vertex tolerance reaches another edge. A loop that
// comes close to failing any of them, or a body of any other shape, is left undecided for the
// analysis to judge.
#pragma once

#include "pk/store/Store.h"

namespace kivu::pk::ops {

enum class PlanarLoopVerdict {
  Sound,      // closed, clear of itself and its vertices by a wide margin, anticlockwise
  Unsound,    // two edges cross or touch, or the loop runs the wrong way round
  Undecided,  // not such a body, or too near the limits for a verdict
};

PlanarLoopVerdict JudgePlanarLoopSheet(const store::Session& s, store::Tag body);

}  // namespace kivu::pk::ops
