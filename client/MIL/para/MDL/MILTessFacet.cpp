#include "MIL/para/MDL/MILTessFacet.h"

MILTessFacet::~MILTessFacet() = default;

MILFaceFacetSet::~MILFaceFacetSet() {
    // ClearDeleteItems deletes a facet that stands in the list twice only once.
    m_facets.ClearDeleteItems(1);
}

AqvLinkList<MILTessFacet>& MILFaceFacetSet::AddFacet(MILTessFacet* facet) {
    if (facet)
        m_facets.push(facet);
    return m_facets;
}
