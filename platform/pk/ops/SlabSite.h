// Openings in the side of a slab closed in the slab's plane, without the modeller's healing.
//
// A slab is a solid of two parallel planar caps, each bounded by one loop, and side faces between
// them that all run along the caps' normal: planes, or B-surfaces ruled along the normal (one span
// of degree 1 across the slab). Taking a run of consecutive sides out of such a solid is a problem in
// the cap plane: the sides before and after the run are grown along their outline (OCCT grows a
// plane as itself and a B-surface tangent to its end, and so does this) until they meet, and the
// caps are bounded by the grown outline. OCCT's defeaturing closes such an opening the same way, but
// on thin slabs whose B-surface sides run on tangent to the sides taken out it can spend any time
// intersecting the grown faces with them, so the closing is done here whenever it is certain:
// the grown sides meet ahead of both of them, the grown outline crosses no other side, the caps'
// orientation stays, and the solid made is valid. Otherwise nothing is made and the healing runs.
// Slabs of planes only are left to the healing, which closes them at once.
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
// solid in `result` and, in `history`, the grown sides and the caps modified into their new faces and
// the faces, edges and vertices of the run removed; false, with `result` and `history` untouched,
// when the site is not such a run or its closing is not certain. `shape` is not changed, apart from
// p-curves added to edges it keeps, on the grown B-surfaces.
bool CloseSlabSite(const TopoDS_Shape& shape, const TopTools_ListOfShape& remove, TopoDS_Shape& result,
                   opencascade::handle<BRepTools_History>& history);

// How many openings CloseSlabSite has closed in this process.
long SlabSitesClosed();

}  // namespace kivu::pk::ops::deleting
