// A bore or counterbore taken out where a prismatic slot ends inside it, closed by booleans of the
// grown slot, without the modeller's healing.
//
// The faces taken out are cylinders about parallel axes and planes square to them (a counterbore's
// wall, floor and bore). Next to them lie faces that all run along that axis or square to it: the
// slot's walls (planes along the axis, square to the slot's run), its ceilings and floors (planes
// square to the axis), the rounds at the slot's end (cylinders along the axis), the one end face (a
// plane along the axis across the slot's run) and the faces the bores open through. Healing grows
// the slot's walls, ceilings and end face until they meet and fills the rest of the bores; so does
// this: the slot's section just before the bores, swept along its run up to the end face, is what
// stays open in the bores (the rounds kept in the corners their walls make with the end face), and
// the rest of the bores is joined to the solid, whose faces split by the join on one surface are
// merged again. Every face made lies on a surface the site already has. The closing is given up,
// and the healing runs, unless the filling lies wholly in the bores' void (volume), every face taken
// out is gone and the solid made is valid.
// Internal to the kernel layer (OCCT types).
#pragma once

#include "pk/ops/DeleteSupport.h"

KIVU_OCCT_HEADERS_BEGIN
#include <BRepTools_History.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS_Shape.hxx>
KIVU_OCCT_HEADERS_END

namespace kivu::pk::ops::deleting {

// Closes the opening `remove` (faces of the solid `shape`) leaves, as above: true with the closed
// solid in `result` and, in `history`, the faces kept modified into their new faces and the faces
// taken out removed; false, with `result` and `history` untouched, when the site is not of that kind
// or its closing is not certain. `shape` is not changed.
bool CloseRecessSlot(const TopoDS_Shape& shape, const TopTools_ListOfShape& remove, TopoDS_Shape& result,
                     opencascade::handle<BRepTools_History>& history);

// How many openings CloseRecessSlot has closed in this process.
long RecessSlotsClosed();

}  // namespace kivu::pk::ops::deleting
