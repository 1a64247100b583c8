// The arrangement of the edges of faces lying in one plane, in the plane's own coordinates: every edge
// split at every point where it meets another, the pieces that run along one another taken once, and
// each piece judged by a point on either side of its middle against the faces. The union's boundary
// is what has the faces' inside on one side only; its pieces are chained into loops, pieces that run
// on one line or one circle through a vertex no other piece touches are merged, and the loops nest
// into faces by containment. The subtraction of some faces from others is the same with the region
// the first faces cover beyond the others: its boundary is the first faces' boundary outside the
// others and the others' boundary inside the first faces, run the other way. Anything that cannot be
// decided surely (edges that meet doubtfully, ends near one another but not at one point, pieces too
// near their neighbours to be judged, vertices where more than two boundary pieces meet) refuses the
// whole arrangement. Internal to the kernel layer: includes OCCT headers.
#pragma once

#include <functional>
#include <vector>

#include "pk/ops/PlanarSheet2d.h"

namespace kivu::pk::ops::planar_sheet {

// Where a point of the arrangement came from: the end `end` (0 start, 1 end, as the face runs) of
// edge `edge` of face `face`, or a point where edges cross (face < 0).
struct ArrangedPoint {
  P2 at;
  int face = -1, edge = -1, end = 0;
  // The largest tolerance of the edges through it; of a vertex made of points apart, grown to hold
  // them all.
  double tol = 0.0;
  double least = 0.0;  // the least tolerance of the point's own vertex or edge
  bool grown = false;  // made of points apart: a vertex of its own, not one of the input's
};

// One edge of a loop of the union: `geom` runs with the union's inside on its left (anticlockwise
// about the plane's normal for an outer loop); from its vertex `v0` to `v1` (one vertex for a whole
// circle). `face` and `edge` name the input edge it lies on (the first of those it lies along, or of
// its first piece where pieces merged); `along` says it runs as that edge does, `whole` that it is
// that edge entire (unsplit, unmerged, no other edge along it), `merged` that pieces merged into it,
// `fixed` that it is an edge of a face left as it was (never merged).
struct ArrangedEdge {
  Edge2 geom;
  int v0 = -1, v1 = -1;
  int face = -1, edge = -1;
  bool along = true, whole = false, merged = false, fixed = false;
};

// A face of the union: made of loops, or an input face as it was (`same_as`; a target face that
// nothing touches is one, with no loops of its own here).
struct ArrangedFace {
  std::vector<std::vector<ArrangedEdge>> loops;  // the outer loop first, then the holes
  std::vector<int> sources;                      // the input faces whose inside lies in this face
  // The input face this face is, loop for loop and edge for edge (no edge of it split or joined by
  // another, and none merged unless it is one of the first faces, whose edges the merging of
  // redundant topology leaves as they are where nothing touches them); -1 when it is made anew.
  int same_as = -1;
  double twice_area = 0.0;  // of the face with its holes, positive
};

struct Arrangement {
  std::vector<ArrangedPoint> vertices;
  std::vector<ArrangedFace> faces;
  // Whether every boundary piece lies along an edge of the first `first_faces` input faces.
  bool on_first = true;
  // In a subtraction, the first faces that went wholly (neither a face as it was nor in a new one).
  std::vector<int> gone;
};

// Whether the arrangement and the roads built on it tell on the standard error why they refuse:
// off unless the environment sets KIVU_PLANAR_ARRANGE_TRACE (to anything but 0).
bool ArrangementTrace();
// Writes the reason (printf-style) when the trace is on; false, for the refusing step to return.
bool Refuse(const char* format, ...);

// The union of the faces, each given with its edges as the face runs along them (all faces one way
// about the plane's normal, holes the other way). False when it cannot be decided surely. The first
// `first_faces` faces are the target's, for `on_first`. `expired` is asked now and then whether to
// give up (false is returned then too). `off` bounds how far the faces' points stand off the plane
// they are read in: points the boolean would find within their reach are so by their distance in
// space, which that may take beyond their distance in the plane.
bool ArrangeUnion(const std::vector<Face2>& faces, size_t first_faces, const Judge& judge,
                  const std::function<bool()>& expired, Arrangement& out, double off = 0.0);

// The first `first_faces` faces (the target's) less the others (the tools'), given as for the union;
// every face of it is made of the target's faces alone, and a target face that nothing touches and
// lies outside the tools stays as it was. First faces that overlap one another are refused.
bool ArrangeSubtraction(const std::vector<Face2>& faces, size_t first_faces, const Judge& judge,
                        const std::function<bool()>& expired, Arrangement& out, double off = 0.0);

}  // namespace kivu::pk::ops::planar_sheet
