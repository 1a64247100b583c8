/*
 * Tessellates a sphere into triangles on a grid of azimuth and polar steps and records which
 * facets meet at each vertex. The sweeps go from the top pole through the bands to the bottom
 * pole, and each triangle passes through AddFacet, which builds it, numbers it, stores it and
 * lists it under its corners. Corners are looked up by position first, so neighbouring facets
 * share one vertex object. The sphere owns vertices and facets; the vectors it fills only borrow
 * them, until the sphere is destroyed or assigned to.
 */
#include "geometry/QVGaussSphere.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <utility>

#include "geometry/QVTolerance.h"

namespace {

// Corners that coincide within this distance per coordinate share one vertex.
constexpr double kVertexTolerance = 1e-6;
// Allowance of the loop and wrap tests on angles.
constexpr double kAngleAllowance = 1e-11;

}  // namespace

// ---------------------------------------------------------------------------------------------
// SphericalFacet
// ---------------------------------------------------------------------------------------------

SphericalFacet::SphericalFacet(QVPosition* v0, QVPosition* v1, QVPosition* v2)
    : m_vertices{v0, v1, v2}
{
}

int SphericalFacet::operator==(const SphericalFacet* other) const
{
    if (!other)
        return 0;
    // Corner order does not matter: (A, B, C) equals (C, A, B) and also (C, B, A). A null corner
    // on this side makes the facets unequal; one on the other side is skipped.
    for (const QVPosition* mine : m_vertices) {
        if (!mine)
            return 0;
        bool found = false;
        for (const QVPosition* theirs : other->m_vertices) {
            if (theirs && mine->ArePosSame(*theirs, kVertexTolerance)) {
                found = true;
                break;
            }
        }
        if (!found)
            return 0;
    }
    return 1;
}

// ---------------------------------------------------------------------------------------------
// QVGaussSphere
// ---------------------------------------------------------------------------------------------

bool QVGaussSphere::ComparePosition::operator()(const QVPosition* p, const QVPosition* q) const
{
    if (!p || !q)
        return false;
    // Coordinates are compared in the order x, y, z, and a difference within the tolerance passes
    // the decision on: x of 1.0 and 1.0000004 tie, then y decides. Positions that tie in all three
    // count as the same key, which lets CreateFacetVertex find an existing corner.
    for (int i = 0; i < 3; ++i) {
        const double a = (*p)[i];
        const double b = (*q)[i];
        if (a < b - kVertexTolerance)
            return true;
        if (a > b + kVertexTolerance)
            return false;
    }
    return false;
}

QVGaussSphere::QVGaussSphere(const double& radius, const QVPosition& centre,
                             const double& deltaTheta, const double& deltaPhi)
    : m_radius(radius), m_centre(centre), m_deltaTheta(deltaTheta), m_deltaPhi(deltaPhi)
{
}

QVGaussSphere::QVGaussSphere(const QVGaussSphere& other)
    : m_radius(other.m_radius),
      m_centre(other.m_centre),
      m_deltaTheta(other.m_deltaTheta),
      m_deltaPhi(other.m_deltaPhi),
      m_nextFacetId(other.m_nextFacetId)
{
    // Maps each source vertex to its copy, so the facets and the id lists of the new sphere refer
    // to its own vertices and neighbouring facets go on sharing them.
    std::map<const QVPosition*, QVPosition*> copyOf;
    try {
        for (QVPosition* vertex : other.m_vertices) {
            auto copy = std::make_unique<QVPosition>(*vertex);
            m_vertices.insert(m_vertices.end(), copy.get());
            copyOf[vertex] = copy.release();
        }
        for (const auto& [vertex, ids] : other.m_vertexFacets)
            m_vertexFacets[copyOf.at(vertex)] = ids;
        for (const auto& [id, facet] : other.m_facets) {
            // A plain copy of the binding: clang before 16 cannot capture a structured binding.
            const auto* source = facet;
            auto mapped = [&copyOf, source](int i) {
                const QVPosition* v = source->GetVertex(i);
                return v ? copyOf.at(v) : nullptr;
            };
            auto copy = std::make_unique<SphericalFacet>(mapped(0), mapped(1), mapped(2));
            copy->SetFacetID(facet->GetFacetID());
            m_facets[id] = copy.get();
            copy.release();
        }
    } catch (...) {
        // A constructor that throws gets no destructor call, so what has been copied so far is
        // freed here.
        Release();
        throw;
    }
}

QVGaussSphere& QVGaussSphere::operator=(const QVGaussSphere& other)
{
    if (this != &other) {
        // The copy is complete before anything is swapped, so a failure to copy leaves this sphere
        // as it was; the old contents are freed when copy goes out of scope.
        QVGaussSphere copy(other);
        std::swap(m_vertices, copy.m_vertices);
        std::swap(m_vertexFacets, copy.m_vertexFacets);
        std::swap(m_facets, copy.m_facets);
        std::swap(m_radius, copy.m_radius);
        std::swap(m_centre, copy.m_centre);
        std::swap(m_deltaTheta, copy.m_deltaTheta);
        std::swap(m_deltaPhi, copy.m_deltaPhi);
        std::swap(m_nextFacetId, copy.m_nextFacetId);
    }
    return *this;
}

QVGaussSphere::~QVGaussSphere() { Release(); }

void QVGaussSphere::Release()
{
    for (QVPosition* vertex : m_vertices)
        delete vertex;
    m_vertices.clear();
    for (auto& entry : m_facets)
        delete entry.second;
    m_facets.clear();
    m_vertexFacets.clear();
}

void QVGaussSphere::CreateSphericalFacets(std::vector<SphericalFacet*>& facets)
{
    // A step that is not positive would never end the sweeps.
    if (!(m_deltaTheta > 0.0) || !(m_deltaPhi > 0.0))
        return;
    // The order fixes the ids: top fan, bands, bottom fan. With a theta step of pi/2 and a phi
    // step of pi/4 that is 4 + 16 + 4 = 24 facets. A second call reuses the vertices but adds new
    // facets with further ids.
    CreateTopFacetsOfSphere(facets);
    CreateMiddleFacetsOfSphere(facets);
    CreateBottomFacetsOfSphere(facets);
}

void QVGaussSphere::GetCartesianCordinates(const SphericalCordinate& c, QVPosition& p) const
{
    // phi is measured from +z and theta from +x towards +y, about the origin: radius 2, phi = pi/2
    // and theta = 0 give (2, 0, 0) up to rounding.
    const double sinPhi = std::sin(c.phi);
    p = QVPosition(m_radius * std::cos(c.theta) * sinPhi, m_radius * std::sin(c.theta) * sinPhi,
                   m_radius * std::cos(c.phi));
}

void QVGaussSphere::GetPolarCordinates(const QVPosition& p, SphericalCordinate& c) const
{
    double theta = std::atan2(p.y(), p.x());
    if (theta < 0.0)
        theta += QV_PI_2;
    // Rounding can take z / R a hair beyond 1 for a point on the sphere; acos would give NaN.
    const double ratio = std::clamp(p.z() / m_radius, -1.0, 1.0);
    c.theta = theta;
    c.phi = std::acos(ratio);
}

SphericalFacet* QVGaussSphere::GetFacet(long id) const
{
    const auto it = m_facets.find(id);
    return it == m_facets.end() ? nullptr : it->second;
}

const std::vector<int>* QVGaussSphere::GetFacetIdsOfVertex(const QVPosition* vertex) const
{
    const auto it = m_vertexFacets.find(const_cast<QVPosition*>(vertex));
    return it == m_vertexFacets.end() ? nullptr : &it->second;
}

namespace {

// Walks the azimuth columns: theta runs from 0 in steps of delta-theta, and the last column closes
// on the vertices of the first.
template <class Body>
void ForEachColumn(double deltaTheta, Body body)
{
    const double full = QV_PI_2;
    for (double theta = 0.0; theta < full - kAngleAllowance; theta += deltaTheta) {
        // With a step of pi/2 the columns start at 0, pi/2, pi and 3 pi/2; the last would end at a
        // full turn and is sent back to 0. The allowances absorb the rounding of the repeated
        // additions, which could otherwise start a sliver column just short of the full turn.
        double next = theta + deltaTheta;
        if (next > full - deltaTheta + kAngleAllowance)
            next = 0.0;
        body(theta, next);
    }
}

}  // namespace

void QVGaussSphere::CreateTopFacetsOfSphere(std::vector<SphericalFacet*>& facets)
{
    ForEachColumn(m_deltaTheta, [&](double theta, double next) {
        AddFacet(SphericalCordinate(0.0, 0.0), SphericalCordinate(m_deltaPhi, theta),
                 SphericalCordinate(m_deltaPhi, next), facets);
    });
}

void QVGaussSphere::CreateMiddleFacetsOfSphere(std::vector<SphericalFacet*>& facets)
{
    const double half = QV_PI;
    // The two fans cover the first and the last step, so the bands lie between. A phi step of pi/4
    // gives two, from pi/4 to pi/2 and from there to 3 pi/4.
    for (double phi = m_deltaPhi; phi < half - m_deltaPhi - kAngleAllowance; phi += m_deltaPhi) {
        double phiNext = phi + m_deltaPhi;
        if (phiNext > half - m_deltaPhi + kAngleAllowance)
            phiNext = half;
        ForEachColumn(m_deltaTheta, [&](double theta, double next) {
            // The cell is split along the diagonal from (phi, theta) to (phiNext, next), which
            // both triangles share.
            AddFacet(SphericalCordinate(phi, theta), SphericalCordinate(phiNext, theta),
                     SphericalCordinate(phiNext, next), facets);
            AddFacet(SphericalCordinate(phi, theta), SphericalCordinate(phiNext, next),
                     SphericalCordinate(phi, next), facets);
        });
    }
}

void QVGaussSphere::CreateBottomFacetsOfSphere(std::vector<SphericalFacet*>& facets)
{
    const double half = QV_PI;
    const double phiBottom = half - m_deltaPhi;
    ForEachColumn(m_deltaTheta, [&](double theta, double next) {
        AddFacet(SphericalCordinate(half, 0.0), SphericalCordinate(phiBottom, theta),
                 SphericalCordinate(phiBottom, next), facets);
    });
}

void QVGaussSphere::AddFacet(const SphericalCordinate& a, const SphericalCordinate& b,
                             const SphericalCordinate& c, std::vector<SphericalFacet*>& facets)
{
    SphericalFacet* facet = CreateSphericalFacet(a, b, c);
    if (!facet)
        return;
    const int id = m_nextFacetId++;
    facet->SetFacetID(id);
    // The facet map owns the facet from here on, whatever happens to the caller's vector.
    try {
        m_facets[id] = facet;
    } catch (...) {
        delete facet;
        throw;
    }
    facets.push_back(facet);
    CreateMapQVPositionFacetId(facet);
}

SphericalFacet* QVGaussSphere::CreateSphericalFacet(const SphericalCordinate& a,
                                                    const SphericalCordinate& b,
                                                    const SphericalCordinate& c)
{
    QVPosition* v0 = CreateFacetVertex(a);
    QVPosition* v1 = CreateFacetVertex(b);
    QVPosition* v2 = CreateFacetVertex(c);
    return new (std::nothrow) SphericalFacet(v0, v1, v2);
}

QVPosition* QVGaussSphere::CreateFacetVertex(const SphericalCordinate& c)
{
    QVPosition position;
    GetCartesianCordinates(c, position);
    // The local position serves only as the search key. Every column of a fan asks for the same
    // pole, so the lookup returns one shared vertex for it.
    const auto found = m_vertices.find(&position);
    if (found != m_vertices.end())
        return *found;
    auto vertex = std::make_unique<QVPosition>(position);
    m_vertices.insert(vertex.get());
    return vertex.release();
}

void QVGaussSphere::CreateMapQVPositionFacetId(const SphericalFacet* facet)
{
    const int id = static_cast<int>(facet->GetFacetID());
    for (int i = 0; i < 3; ++i)
        CreatePositionFacetIdMap(facet->GetVertex(i), id);
}

void QVGaussSphere::CreatePositionFacetIdMap(QVPosition* vertex, int id)
{
    // A vertex shared by several facets collects all their ids, in the order the facets were made.
    m_vertexFacets[vertex].push_back(id);
}
