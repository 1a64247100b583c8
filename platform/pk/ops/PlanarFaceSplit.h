// The split of a sheet lying in one plane along edges lying in that plane, computed in the plane's
// own coordinates instead of by OCCT's general-fuse splitter. Every target edge and imprinted edge
// must lie in the plane: a line, a circular arc, or another curve (a B-curve, say) read through its
// samples, whose meetings with other curves are those the splitter's own edge intersection finds
// where the samples do not keep them surely apart; each is split at every crossing, the imprinted pieces outside the
// face and those left loose (an end bounding nothing else) are dropped, a piece lying along a target
// edge is that edge, and the faces are the bounded cycles of the arrangement inside the target face,
// holes placed by containment. The result has the splitter's faces (regions, boundary geometry,
// vertices and edges once the store has merged what only splits an edge on one curve), though faces,
// loops and edges may come in another order; but an imprinted B-curve copying a stretch of an
// imprinted line or arc (weaving across it within 1e-5, beyond the splitter's reach) is that stretch,
// so the regions between the two, which the splitter makes slivers of, are no faces here. Anything that cannot be judged surely (a face off the
// plane, a curve that cannot be sampled surely, a tolerance above the usual ones, points near but not on an edge,
// arcs nearly tangent, pieces overlapping with ends that do not match, curves leaving a vertex in one
// direction) is refused and the splitter runs; so is a body of more than one face. Internal to the
// kernel layer: includes OCCT headers.
#pragma once

#include <string>
#include <vector>

#include <BRepTools_History.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shape.hxx>

namespace kivu::pk::ops {

// The split of `body` (a shell of one face on a plane) along `edges`, as the splitter hands back a
// split argument: a compound holding the new shell, with the history from the body's faces and edges
// to their pieces. False, with `out` and `history` untouched, when the split is refused; `why` then
// says why (when given). Runs under the operation budget: false when it runs out.
bool PlanarFaceSplit(const TopoDS_Shape& body, const std::vector<TopoDS_Edge>& edges, TopoDS_Shape& out,
                     opencascade::handle<BRepTools_History>& history, std::string* why = nullptr);

// Per face of `body`, the difference between two splits of it (each as its history from the body:
// the face's images, or the face itself when it has none) by face count, areas, edge count (edges
// split only by a vertex on one curve counted once) and total edge length; empty when they agree.
std::string CompareFaceSplits(const TopoDS_Shape& body, const BRepTools_History& ha,
                              const BRepTools_History& hb);

// Switch of the road, on by default; tests turn it off to compare with the splitter.
bool& PlanarFaceSplits();
// Whether every split the road makes is also made by the splitter and the two compared
// (CompareFaceSplits), any difference told on the standard error; the splitter's result is then the
// one kept. Off unless the environment sets KIVU_PLANAR_SPLIT_VERIFY (to anything but 0).
bool& PlanarFaceSplitVerify();
// How many splits the road has made in this process.
long PlanarFaceSplitsMade();

} // namespace kivu::pk::ops
