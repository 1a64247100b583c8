#include "geometry/QVTessFacet.h"

QVTessVertex::QVTessVertex(QVPosition position) : m_position(position) {}

int QVTessVertex::AddRef() { return ++m_refCount; }

int QVTessVertex::Release()
{
    const int count = --m_refCount;
    if (count <= 0)
        delete this;
    return count;
}

QVTessFacet::QVTessFacet(const QVTessFacet& other) : m_id(other.m_id)
{
    SetVertices(other.m_vertices);
}

QVTessFacet::~QVTessFacet()
{
    for (QVTessVertex*& vertex : m_vertices) {
        if (vertex)
            vertex->Release();
        vertex = nullptr;
    }
}

QVTessFacet& QVTessFacet::operator=(const QVTessFacet& other)
{
    if (this != &other) {
        m_id = other.m_id;
        // Copy the pointers first: SetVertices releases our old vertices slot by slot.
        QVTessVertex* vertices[3] = {other.m_vertices[0], other.m_vertices[1], other.m_vertices[2]};
        SetVertices(vertices);
    }
    return *this;
}

void QVTessFacet::GetVertices(QVTessVertex** vertices) const
{
    if (!vertices)
        return;
    for (int i = 0; i < 3; ++i)
        vertices[i] = m_vertices[i];
}

void QVTessFacet::SetVertices(QVTessVertex* const* vertices)
{
    if (!vertices)
        return;
    // Read the new pointers before any release: the array may belong to a facet whose vertices die.
    QVTessVertex* incoming[3] = {vertices[0], vertices[1], vertices[2]};
    QVTessVertex* outgoing[3] = {m_vertices[0], m_vertices[1], m_vertices[2]};
    // Every new reference is taken before any old one is dropped, so a vertex that moves to another
    // slot of this facet (or stays in its own) is never freed on the way.
    QVPosition sum;
    for (int i = 0; i < 3; ++i) {
        if (incoming[i]) {
            incoming[i]->AddRef();
            sum += incoming[i]->GetPosition();
        }
        m_vertices[i] = incoming[i];
    }
    for (QVTessVertex* vertex : outgoing)
        if (vertex)
            vertex->Release();
    m_centroid = sum / 3.0;
}

void QVTessFacet::SetNormal(const QVUnitVector& normal) { m_normal = normal; }

void QVTessFacet::SetNormal(const double* components)
{
    if (!components)
        return;
    m_normal.set_x(components[0]);
    m_normal.set_y(components[1]);
    m_normal.set_z(components[2]);
}

double QVTessFacet::GetArea() const
{
    if (!m_vertices[0] || !m_vertices[1] || !m_vertices[2])
        return 0.0;
    const QVPosition& p0 = m_vertices[0]->GetPosition();
    const QVVector e1 = m_vertices[1]->GetPosition() - p0;
    const QVVector e2 = m_vertices[2]->GetPosition() - p0;
    return 0.5 * (e1 * e2).len();
}
