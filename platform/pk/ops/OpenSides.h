// Sites of face deletion that the modeller's healing cannot close, or cannot close within bounds, found
// from the faces round them before it is asked. The healing closes an opening by growing the faces next
// to it along their own surfaces and trimming them where they meet; everything else stays as it is.
// Internal to the kernel layer (OCCT types).
#pragma once

#include "pk/ops/DeleteSupport.h"

KIVU_OCCT_HEADERS_BEGIN
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
KIVU_OCCT_HEADERS_END

#include <functional>

namespace kivu::pk::ops::deleting {

// The faces of the shape round an edge, or null when the shape has no such edge.
using FacesOfEdge = std::function<const TopTools_ListOfShape*(const TopoDS_Shape& edge)>;

// Whether the faces round a site, grown, leave its opening open at some height: the site is faces on
// cylinders and cones about one axis direction (a hole with its chamfers, cut into a slot beside it as a
// keyhole), and every face round it is a plane square to that direction (the faces the hole runs
// between) or a plane, cylinder or cone along it (the rounds between the slot's walls and the hole, their
// chamfers). In a plane square to the axis strictly between the end faces' heights, the site's section
// is an arc of one circle and the grown faces along the axis cross in lines and circles. The material
// the healing puts in the opening's place there is bounded by that arc and by a path along those
// curves from the one end of the arc back to the other, changing curves only where two of them meet.
// When at some height every curve that reaches the site's circle touches it (as a round or its chamfer
// does, tangent where it meets the hole), the points touched are the arc's two ends, and no curve
// through the one end is joined, through curves that meet, to a curve through the other, nothing grown
// closes the opening, and the modeller gives the site back (as it does, after its whole run). Cones are
// taken grown without end, as the healing grows them. Any other site, and any doubt (a curve crossing
// the site's circle, another kind of surface), is false: it goes to the modeller.
bool SidesNeverJoin(const FacesOfEdge& faces_of_edge, const TopTools_ListOfShape& remove, double tol);

// The most faces on doubly curved surfaces (tori, spheres, surfaces of revolution, free-form surfaces
// that are not flat) a site's rim may run over for the site to go to the modeller: the healing grows
// each of them whole and intersects every pair, each intersection a curve it approximates, and on a
// gear's teeth round a hub (twelve tori along a set screw's mouth) it runs for seconds and gives the
// site back.
inline constexpr int kMostCurvedRimFaces = 8;

// Whether the faces round the site that lie on doubly curved surfaces are more than kMostCurvedRimFaces.
bool RimTooCurved(const FacesOfEdge& faces_of_edge, const TopTools_ListOfShape& remove);

}  // namespace kivu::pk::ops::deleting
