// Triangle mesh records: shared vertices with a reference count and the facets that hold them.
//
// A vertex that no facet holds has count 0 and belongs to whoever created it. Every facet slot that
// points at a vertex accounts for one unit of its count; the last facet to let go of a vertex (by
// destruction or by SetVertices with other vertices) deletes it. Vertices must therefore come from
// the plain allocation operator. Counts are plain integers: meshes are built and freed on one thread.
#pragma once

#include <cstdint>

#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"

class QVTessVertex {
public:
    // Count 0, id 0, the given position.
    explicit QVTessVertex(QVPosition position);
    ~QVTessVertex() = default;

    QVTessVertex(const QVTessVertex&) = delete;
    QVTessVertex& operator=(const QVTessVertex&) = delete;

    const QVPosition& GetPosition() const { return m_position; }
    long GetID() const { return m_id; }
    void SetID(long id) { m_id = static_cast<std::int32_t>(id); }

    // Increments the count and returns the new count.
    int AddRef();
    // Decrements the count and returns the new count; at 0 or below the vertex deletes itself.
    int Release();

    int GetRefCount() const { return m_refCount; }

private:
    int m_refCount = 0;
    std::int32_t m_id = 0;
    QVPosition m_position;
};

class QVTessFacet {
public:
    QVTessFacet() = default;
    // The other's id, vertices (each gains a reference) and centroid; the normal stays null.
    QVTessFacet(const QVTessFacet& other);
    // Releases each vertex once, which may delete it.
    virtual ~QVTessFacet();
    // Takes the other's id and vertices; the normal keeps its old value.
    QVTessFacet& operator=(const QVTessFacet& other);

    // Copies the three vertex pointers out without taking references; a null array is ignored.
    void GetVertices(QVTessVertex** vertices) const;
    // Gives every new vertex a reference, then releases the vertices the slots held, so a vertex
    // that stays in the facet (in its own slot or another) survives; then the centroid is one third
    // of the sum of the new vertices' positions. A null array is ignored.
    void SetVertices(QVTessVertex* const* vertices);

    const QVUnitVector& GetNormal() const { return m_normal; }
    void SetNormal(const QVUnitVector& normal);
    // Stores the three components as given, without normalising; a null array is ignored.
    void SetNormal(const double* components);

    long GetID() const { return m_id; }
    void SetID(long id) { m_id = static_cast<std::int32_t>(id); }

    // Half the length of (P1 - P0) x (P2 - P0); 0.0 while a vertex is missing.
    double GetArea() const;
    // The centroid computed by the last SetVertices.
    QVPosition GetCentroid() const { return m_centroid; }

private:
    std::int32_t m_id = 0;
    QVUnitVector m_normal;
    QVTessVertex* m_vertices[3] = {nullptr, nullptr, nullptr};
    QVPosition m_centroid;
};
