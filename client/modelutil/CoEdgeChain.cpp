/*
 * Keeps a run of co-edge tags as a list and answers questions about it by building kernel handles
 * from the tags. The end points come from the caller through the setters, and the closed and
 * shared-end answers rest on them, not on the co-edges. The middle is computed on first request
 * and kept in a heap point the chain owns, so both ends must be set before that request. The
 * vertex tests between two chains pair this chain's first co-edge with the other's last.
 */
#include "modelutil/CoEdgeChain.h"

#include "MIL/para/MDL/MILEdgeConvexity.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "modelutil/TopologyAccessors.h"

QVCoEdgeChain::QVCoEdgeChain(const AQVList<int>& coedges) : AQVList<int>(coedges) {}

QVCoEdgeChain::QVCoEdgeChain(const QVCoEdgeChain& other)
    : AQVList<int>(other), m_start(other.m_start), m_end(other.m_end),
      m_middle(other.m_middle ? new QVPosition(*other.m_middle) : nullptr) {}

QVCoEdgeChain& QVCoEdgeChain::operator=(const QVCoEdgeChain& other) {
    // Without this return, self-assignment would delete the middle point and then copy from the
    // freed memory.
    if (this == &other) return *this;
    AQVList<int>::operator=(other);
    m_start = other.m_start;
    m_end = other.m_end;
    delete m_middle;
    m_middle = other.m_middle ? new QVPosition(*other.m_middle) : nullptr;
    return *this;
}

QVCoEdgeChain::~QVCoEdgeChain() { delete m_middle; }

QVCoEdgeChain* QVCoEdgeChain::Clone() const { return new QVCoEdgeChain(*this); }

QVPosition QVCoEdgeChain::ArcMidPoint(const QVCoEdge& k) const {
    QVPosition centre;
    QVVector axis;
    double radius = 0.0;
    QVEdge(k.GetEdge().GetTag()).GetCircleParams(centre, axis, radius);
    QVUnitVector d;
    if (IsClosed()) {
        d = normalise(centre - m_start);
    } else {
        const QVPosition g = k.GetMidPos();
        const QVPosition m = (m_start + m_end) / 2.0;
        // The foot of g on the chord makes g - f perpendicular to the chord, pointing to the side
        // where k lies. With start (1,0), end (-1,0), centre (0,0), radius 1 and g at (0.6,0.8), f
        // is (0.6,0), d is (0,1) and the result is (0,1).
        const QVPosition f = g.project(m, normalise(m_start - m_end));
        d = normalise(g - f);
    }
    return centre + radius * d;
}

void QVCoEdgeChain::ComputeArcMidPos(const QVCoEdge& k) {
    if (m_middle) *m_middle = ArcMidPoint(k);
}

QVPosition QVCoEdgeChain::GetMidPos() {
    if (m_middle) return *m_middle;
    if (GetCount() == 0) return m_start;
    // Allocated before the switch because ComputeArcMidPos stores nothing while the pointer is
    // null.
    m_middle = new QVPosition;
    const QVCoEdge first = GetFirstCoEdge();
    if (GetCount() == 1) {
        *m_middle = first.GetMidPos();
    } else {
        switch (GetCurveKind()) {
            case 0: *m_middle = (m_start + m_end) / 2.0; break;
            case 1: ComputeArcMidPos(first); break;
            default: *m_middle = first.GetMidPos(); break;
        }
    }
    return *m_middle;
}

int QVCoEdgeChain::IsClosed() const { return m_start == m_end ? 1 : 0; }

int QVCoEdgeChain::SharesEndWith(const QVCoEdgeChain* other) const {
    if (!other) return 0;
    return m_start == other->m_start || m_start == other->m_end || m_end == other->m_start || m_end == other->m_end
               ? 1
               : 0;
}

int QVCoEdgeChain::HasEndAt(const QVVertex& vertex) const {
    const QVPosition p = vertex.GetPoint().Value();
    return m_start == p || m_end == p ? 1 : 0;
}

QVCoEdge QVCoEdgeChain::GetFirstCoEdge() const { return GetCount() > 0 ? QVCoEdge((*this)[0]) : QVCoEdge(); }

QVCoEdge QVCoEdgeChain::GetLastCoEdge() const {
    return GetCount() > 0 ? QVCoEdge((*this)[GetCount() - 1]) : QVCoEdge();
}

int QVCoEdgeChain::GetCurveKind() const {
    if (GetCount() == 0) return 8;
    return GetEdgeCurveKind(QVEdge(GetFirstCoEdge().GetEdge().GetTag()));
}

int QVCoEdgeChain::CollectFaces(AQVList<int>& faces) const {
    // Faces are added to what the list already holds; two co-edges on one face add one entry but
    // still count as two in the result.
    for (int i = 0; i < GetCount(); ++i) faces.AddUnique(QVCoEdge((*this)[i]).GetFace().GetTag());
    return GetCount();
}

QVVertex QVCoEdgeChain::GetCommonVertex(const QVCoEdgeChain* other) const {
    if (!other || GetCount() == 0 || other->GetCount() == 0) return QVVertex();
    const QVCoEdge f = GetFirstCoEdge();
    const QVCoEdge l = other->GetLastCoEdge();
    const int fs = f.GetStartVertex().GetTag(), fe = f.GetEndVertex().GetTag();
    const int ls = l.GetStartVertex().GetTag(), le = l.GetEndVertex().GetTag();
    // The end vertex is tried first, so when both vertices are shared, as with 5 to 7 against 7 to
    // 5, the answer is 7.
    if (fe == ls || fe == le) return QVVertex(fe);
    if (fs == ls || fs == le) return QVVertex(fs);
    return QVVertex();
}

int QVCoEdgeChain::MeetsAtConvexEdge(const QVCoEdgeChain* other) const {
    if (!other || GetCount() == 0 || other->GetCount() == 0) return 0;
    const QVEdge e1(GetFirstCoEdge().GetEdge().GetTag());
    const QVEdge e2(other->GetLastCoEdge().GetEdge().GetTag());
    const int s1 = e1.GetStartVertex().GetTag(), t1 = e1.GetEndVertex().GetTag();
    const int s2 = e2.GetStartVertex().GetTag(), t2 = e2.GetEndVertex().GetTag();
    int vertex = 0;
    // Tag 0 means no vertex, so two edges without vertices must not count as meeting.
    if (s1 != 0 && (s1 == s2 || s1 == t2)) {
        vertex = s1;
    } else if (t1 != 0 && (t1 == s2 || t1 == t2)) {
        vertex = t1;
    }
    if (vertex == 0) return 0;
    QVTagList edges;
    QVVertex(vertex).GetAllEdges(edges);
    edges.remove(e1.GetTag());
    edges.remove(e2.GetTag());
    // With both chain edges removed, an empty list means no other edge leaves the vertex;
    // otherwise the first one left decides, and only the plain convex code gives 1.
    if (edges.num_entry() == 0) return 0;
    const QVEdge third(edges[0]);
    return QVCoEdge(third.GetFirstCoEdge().GetTag()).GetConvexity() == EDGE_CONVEX ? 1 : 0;
}
