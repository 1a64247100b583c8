// Turns the index tables of the kernel's faceter into the library's triangles.
#pragma once

#include "MIL/para/MDL/MILResult.h"
#include "MIL/para/MDL/MILTessFacet.h"
#include "containers/QVArray.h"
#include "pk/api/pk.h"
#include "pk/api/pk_ops.h"

// Appends one new MILTessFacet per facet of the result to `facets`, in facet order; the caller owns
// them. Each facet carries its face tag, its index as ID, three corners in fin order and, as its
// normal, the normal stored for its first corner. Corners that share a kernel point share one
// vertex, whose ID is the point index. The result needs the tables facet to fin, fin to data, data
// to point, data to normal, point vectors, normal vectors and facet to face; other tables are
// skipped.
//
// Value 1 with status 0 on success (also for a result without facets). A result that lacks one of
// those tables, or whose tables name an entry they do not hold, gives value 0 with status 7 and
// appends nothing.
MILResult<int> ReadFacetTables(const PK_TOPOL_facet_2_r_t& result, QVArray<MILTessFacet*>& facets);
