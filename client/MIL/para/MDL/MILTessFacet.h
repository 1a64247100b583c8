// Triangles of faceted faces: a tessellation facet that knows the face it lies on, and the set of
// one face's facets, which owns them.
#pragma once

#include "containers/AQVLinList.h"
#include "geometry/QVTessFacet.h"

class MILTessFacet : public QVTessFacet {
public:
    MILTessFacet() = default;
    // Releases the corner vertices as QVTessFacet does.
    ~MILTessFacet() override;

    int GetFaceTag() const { return m_faceTag; }
    void SetFaceTag(int tag) { m_faceTag = tag; }

private:
    int m_faceTag = 0;
};

// The facets of one face, in the order added. The set owns every facet added to it and deletes
// them with itself, so it is not copied.
class MILFaceFacetSet {
public:
    MILFaceFacetSet() = default;
    ~MILFaceFacetSet();
    MILFaceFacetSet(const MILFaceFacetSet&) = delete;
    MILFaceFacetSet& operator=(const MILFaceFacetSet&) = delete;

    int GetFaceTag() const { return m_faceTag; }
    void SetFaceTag(int tag) { m_faceTag = tag; }

    // Appends a facet (null is ignored) and returns the facet list.
    AqvLinkList<MILTessFacet>& AddFacet(MILTessFacet* facet);
    // The list itself; its facets stay owned by the set.
    AqvLinkList<MILTessFacet>& GetFacets() { return m_facets; }
    const AqvLinkList<MILTessFacet>& GetFacets() const { return m_facets; }

private:
    int m_faceTag = 0;
    AqvLinkList<MILTessFacet> m_facets;
};
