// A chain of co-edges in chain order with its start and end points and a middle point computed on
// first request and kept.
#pragma once

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVVertex.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"

class QVCoEdgeChain : public AQVList<int> {
public:
    explicit QVCoEdgeChain(const AQVList<int>& coedges);
    QVCoEdgeChain(const QVCoEdgeChain& other);
    QVCoEdgeChain& operator=(const QVCoEdgeChain& other);
    ~QVCoEdgeChain() override;

    // A new copy; the caller owns it.
    QVCoEdgeChain* Clone() const;

    QVPosition GetStart() const { return m_start; }
    QVPosition GetEnd() const { return m_end; }
    void SetStart(const QVPosition& p) { m_start = p; }
    void SetEnd(const QVPosition& p) { m_end = p; }

    // Computed once and kept: one co-edge's middle; for more, the midpoint of start and end on a
    // line, the arc's middle on a circle, else the first co-edge's middle. The start point for an
    // empty chain.
    QVPosition GetMidPos();
    // The point of the circle of k halfway along the chain (opposite the start when closed),
    // stored in the middle cache when it exists.
    void ComputeArcMidPos(const QVCoEdge& k);
    int IsClosed() const;
    int SharesEndWith(const QVCoEdgeChain* other) const;
    int HasEndAt(const QVVertex& vertex) const;
    QVCoEdge GetFirstCoEdge() const;
    QVCoEdge GetLastCoEdge() const;
    // The recognizer-level curve kind of the first co-edge's edge; 8 for an empty chain.
    int GetCurveKind() const;
    // The faces of the co-edges, each once; the chain's count.
    int CollectFaces(AQVList<int>& faces) const;
    // The vertex shared by this chain's first co-edge and the other's last one; null when none.
    QVVertex GetCommonVertex(const QVCoEdgeChain* other) const;
    // 1 when the third edge at the vertex where the chains meet is convex.
    int MeetsAtConvexEdge(const QVCoEdgeChain* other) const;

private:
    QVPosition ArcMidPoint(const QVCoEdge& k) const;

    QVPosition m_start;
    QVPosition m_end;
    QVPosition* m_middle = nullptr;
};
