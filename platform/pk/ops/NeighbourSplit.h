// Faces next to a site cut down before the modeller's healing. OCCT's defeaturing grows each face next
// to the site, trims it again by every edge it had, and then rebuilds the solid, intersecting the grown
// face with every face its box meets. A plane that carries the loops of many other openings (a panel's
// top round one of its holes) makes both steps cost in the number of its edges and of the faces it
// meets, though only its part round the site changes. Such a plane is split, in the shape handed to the
// healing only, by a circle on it round the site that keeps clear of all its other edges: the disc
// holds the loops the site opens in the plane, the rest keeps all others. The healing grows the disc
// alone; the disc and the rest, left on one plane across the circle, are merged again after it, so the
// body comes back with the face it had.
// Internal to the kernel layer (OCCT types).
#pragma once

#include "pk/ops/DeleteSupport.h"

KIVU_OCCT_HEADERS_BEGIN
#include <BRepTools_History.hxx>
#include <Geom_Curve.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>
KIVU_OCCT_HEADERS_END

#include <vector>

namespace kivu::pk::ops::deleting {

// A plane next to a site is split only when it has at least this many edges: below that, growing and
// trimming it again costs little, and the merge after the healing would cost about what it saves.
inline constexpr int kSplitNeighbourFewestEdges = 24;
// The circle's radius over the half diagonal of what the site spans on the plane, and the clearance
// every other edge of the plane must keep from the circle, over that half diagonal.
inline constexpr double kSplitCircleScale = 1.25;
inline constexpr double kSplitClearanceScale = 0.25;

// Splits the planes next to the faces `remove` of the solid `shape` as above, where a circle keeps
// clear; `shape` becomes the solid with each split plane's two faces in its place, `history` gets each
// plane modified into its two faces, and `circles` gets the curve of each circle edge made (the edges
// the healing keeps, or cuts, carry it). A plane whose outer boundary the site opens (a hole breaking
// out of a part's side) is split by an arc of the circle across that boundary, where the boundary
// crosses the circle twice: its two crossed edges are cut into two each, in the faces across them
// too (`history` leads from each to its pieces, and from those faces to their copies), and
// `cut_points` gets the crossings, which the merge after the healing joins again; `across_pieces` gets
// such a plane's two faces. The healing of the whole plane rebuilds every face along the plane's
// edges and joins those of them that lie on one surface (hole walls exported in halves), so the merge
// after the healing takes in the pieces' neighbours as well as the faces the healing made. The number of planes split (0 leaves everything as it was). Throws OCCT's failures.
int SplitLargePlanarNeighbours(TopoDS_Shape& shape, const TopTools_ListOfShape& remove, BRepTools_History& history,
                               std::vector<opencascade::handle<Geom_Curve>>& circles, std::vector<gp_Pnt>& cut_points,
                               std::vector<TopoDS_Shape>& across_pieces);
// Whether an edge of `shape` lies on one of the `circles`, or a vertex at one of the `cut_points`: a
// split the merge after the healing did not undo.
bool KeepsSplitCircle(const TopoDS_Shape& shape, const std::vector<opencascade::handle<Geom_Curve>>& circles,
                      const std::vector<gp_Pnt>& cut_points);

// Whether face deletion splits such planes before the healing (on by default; tests turn it off to
// compare with the healing of the planes whole).
void SplitLargeNeighbours(bool on);
bool SplitsLargeNeighbours();
// How many planes were split so (tests read it).
long PlanesSplitNearSites();
// Whether a plane whose outer boundary the site opens is split across that boundary (on by default;
// tests turn it off to compare with the healing of the plane whole).
void SplitAcrossOuterBoundaries(bool on);

}  // namespace kivu::pk::ops::deleting
