// The facets of a whole body, grouped by face.
#pragma once

#include <memory>
#include <vector>

#include "MIL/para/MDL/MILTessFacet.h"

class MILBodyFacets {
public:
    MILBodyFacets() = default;
    MILBodyFacets(const MILBodyFacets&) = delete;
    MILBodyFacets& operator=(const MILBodyFacets&) = delete;

    int GetBodyTag() const { return m_body; }
    void SetBodyTag(int tag) { m_body = tag; }
    // One set per face that has facets, in the order the faces' first facets come.
    int GetFaceCount() const { return static_cast<int>(m_faces.size()); }
    const MILFaceFacetSet& GetFace(int i) const { return *m_faces[static_cast<size_t>(i)]; }
    // The set of the face, made when it has none yet.
    MILFaceFacetSet& FaceSet(int faceTag);
    void Clear() { m_faces.clear(); }

private:
    int m_body = 0;
    std::vector<std::unique_ptr<MILFaceFacetSet>> m_faces;
};
