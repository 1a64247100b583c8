// A sphere divided into small spherical triangles along lines of constant polar angle and constant
// azimuth, so that a direction can be located on a facet and sets of directions described by the
// facets they cover.
//
// Facet corners that coincide within 1e-6 share one vertex object. The sphere owns every vertex and
// facet it creates; the facet pointers it hands out stay valid until it is destroyed. Copies are
// deep: a copy owns its own vertices and facets, with the same ids and the same sharing.
#pragma once

#include <map>
#include <set>
#include <vector>

#include "geometry/QVPosition.h"

// A polar angle phi (radians from +z: 0 at the north pole, pi at the south pole) and an azimuth theta
// (radians about z from +x).
struct SphericalCordinate {
    SphericalCordinate() = default;
    SphericalCordinate(double polar, double azimuth) : phi(polar), theta(azimuth) {}

    double phi = 0.0;
    double theta = 0.0;
};

// A spherical triangle over three vertices that it does not own.
class SphericalFacet {
public:
    SphericalFacet() = default;
    SphericalFacet(QVPosition* v0, QVPosition* v1, QVPosition* v2);
    ~SphericalFacet() = default;
    SphericalFacet(const SphericalFacet&) = default;
    // Copies the three vertex pointers and the id.
    SphericalFacet& operator=(const SphericalFacet&) = default;

    // 1 when each of this facet's vertices equals at least one vertex of the other within 1e-6.
    int operator==(const SphericalFacet* other) const;

    QVPosition* GetVertex(int i) const { return m_vertices[i]; }
    long GetFacetID() const { return m_id; }
    void SetFacetID(long id) { m_id = id; }

private:
    QVPosition* m_vertices[3] = {nullptr, nullptr, nullptr};
    long m_id = 0;
};

class QVGaussSphere {
public:
    QVGaussSphere(const double& radius, const QVPosition& centre, const double& deltaTheta,
                  const double& deltaPhi);
    QVGaussSphere(const QVGaussSphere& other);
    QVGaussSphere& operator=(const QVGaussSphere& other);
    ~QVGaussSphere();

    // Creates the facets (top cap, middle band, bottom cap) and appends each to the caller's vector,
    // which does not own them. A second call makes further facets over the same vertices.
    void CreateSphericalFacets(std::vector<SphericalFacet*>& facets);

    double GetDeltaTheta() const { return m_deltaTheta; }
    double GetDeltaPhi() const { return m_deltaPhi; }
    double GetRadius() const { return m_radius; }
    QVPosition GetCenterOfSphere() const { return m_centre; }

    // p = (R cos theta sin phi, R sin theta sin phi, R cos phi), about the origin.
    void GetCartesianCordinates(const SphericalCordinate& c, QVPosition& p) const;
    // theta = atan2(y, x), moved into [0, 2 pi); phi = acos(z / R).
    void GetPolarCordinates(const QVPosition& p, SphericalCordinate& c) const;

    int GetNumberOfVertices() const { return static_cast<int>(m_vertices.size()); }
    int GetNumberOfFacets() const { return static_cast<int>(m_facets.size()); }
    // The facet of that id, or null.
    SphericalFacet* GetFacet(long id) const;
    // The ids of the facets that use a vertex, in creation order; null for a vertex not of this sphere.
    const std::vector<int>* GetFacetIdsOfVertex(const QVPosition* vertex) const;

private:
    // Positions that agree within 1e-6 in every coordinate are the same vertex.
    struct ComparePosition {
        bool operator()(const QVPosition* p, const QVPosition* q) const;
    };

    void CreateTopFacetsOfSphere(std::vector<SphericalFacet*>& facets);
    void CreateMiddleFacetsOfSphere(std::vector<SphericalFacet*>& facets);
    void CreateBottomFacetsOfSphere(std::vector<SphericalFacet*>& facets);
    void AddFacet(const SphericalCordinate& a, const SphericalCordinate& b,
                  const SphericalCordinate& c, std::vector<SphericalFacet*>& facets);
    SphericalFacet* CreateSphericalFacet(const SphericalCordinate& a, const SphericalCordinate& b,
                                         const SphericalCordinate& c);
    QVPosition* CreateFacetVertex(const SphericalCordinate& c);
    void CreateMapQVPositionFacetId(const SphericalFacet* facet);
    void CreatePositionFacetIdMap(QVPosition* vertex, int id);
    void Release();

    std::set<QVPosition*, ComparePosition> m_vertices;
    std::map<QVPosition*, std::vector<int>> m_vertexFacets;
    std::map<long, SphericalFacet*> m_facets;
    double m_radius;
    QVPosition m_centre;
    double m_deltaTheta;
    double m_deltaPhi;
    int m_nextFacetId = 0;
};
