// The merging of redundant topology: faces that meet across an edge and lie on one surface become one
// face, and edges that meet at a vertex no other edge uses and run along one curve become one edge.
// OCCT's same-domain unifier does the merging, but it never sees the whole body: the faces are first
// split into sites (faces joined across edges whose two faces may lie on one surface, and faces that
// share a vertex where two edges may be joined), and the unifier runs on one site at a time, with the
// edges and vertices the site shares with the rest of the body kept as they are. A site that cannot
// be merged stays as it was (the unifier may hand back copies of kept edges and vertices, at the same
// points on the same curves; those are put back to the originals, and only a kept edge it truly
// changed makes the site one that cannot be merged); the run stops between sites once its operation budget is spent. OCCT's
// unifier takes no progress range and never returns on some sites, and fails on others (faces on one
// periodic surface whose parameter ranges lie in different periods): such faces are first brought
// into one period by whole turns of their curves in the parameter plane, and the sites it still
// cannot finish are recognised beforehand and left unmerged, a sound body with a face more than it
// might have.
// Internal to the kernel layer.
#pragma once

#include <BRepTools_History.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>

#include "pk/ops/Budget.h"

namespace kivu::pk::ops {

struct RedundantMerge {
  TopoDS_Shape shape;  // the shape after merging (the input when nothing merged)
  int sites = 0;       // sites handed to the unifier
  int merged = 0;      // sites the unifier changed
  int refused = 0;     // sites left as they were because the unifier could not finish on them
  bool stopped = false;  // the budget ran out before every site was seen
};

// Merges redundant topology of `shape` among the faces of `around` (every face when null): only those
// faces take part in a site, so faces elsewhere are never touched. The unifier's history goes into
// `history` (created when null). The merge runs as a guarded call (pk/ops/GuardedCall.h): when it is
// given up the result is `stopped`, and the caller must leave `shape` alone from then on.
RedundantMerge MergeRedundantAround(const TopoDS_Shape& shape, const TopTools_MapOfShape* around,
                                    Handle(BRepTools_History)& history, OperationBudget& budget);

// Whether the faces' surfaces may be one surface: the same surface, two elementary surfaces of one
// kind and placement, or two surfaces that both lie in one plane. Cheap; used to find the sites.
bool MayShareSurface(const TopoDS_Shape& a, const TopoDS_Shape& b, double tolerance);

// Whether OCCT's unifier, run on the plane face alone with the vertices and edges in `keep` kept as
// they are, has nothing to join: each vertex it may remove is a corner where two straight edges turn.
// False whenever that is not certain (a curved edge, a vertex of other than two edges, an edge used
// twice or inside the face, a face not on a plane).
bool NothingToJoin(const TopoDS_Face& face, const TopTools_MapOfShape& keep);

}  // namespace kivu::pk::ops
