// Records of a co-edge point sampled with the local frame of its face: the point, the unit
// tangent, the (u, v) on the face's surface with the derivatives there, or the principal
// curvatures; and the co-edge parameter queries they are built from.
#pragma once

#include "MIL/para/MDL/QVCoEdge.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// The surface at (u, v) with its derivatives up to order 2.
struct SurfaceSample {
    double u = 0.0, v = 0.0;
    QVPosition position;
    QVVector du, dv, duu, duv, dvv;
};

// A point of a curve or edge with its unit tangent; `parameter` holds the point's u on the face's
// surface for the samples made here.
struct EdgeSample {
    double parameter = 0.0;
    QVPosition position;
    QVUnitVector tangent;
};

class CoEdgeSurfaceSample {
public:
    CoEdgeSurfaceSample() = default;
    CoEdgeSurfaceSample(const EdgeSample& edge, const SurfaceSample& surface)
        : m_valid(1), m_edge(edge), m_surface(surface) {}
    int IsValid() const { return m_valid; }
    double GetU() const { return m_surface.u; }
    double GetV() const { return m_surface.v; }
    QVPosition GetPosition() const { return m_edge.position; }
    QVUnitVector GetTangent() const { return m_edge.tangent; }
    QVUnitVector GetUnitDerivU() const { return normalise(m_surface.du); }
    QVUnitVector GetUnitDerivV() const { return normalise(m_surface.dv); }
    const SurfaceSample& Surface() const { return m_surface; }

private:
    int m_valid = 0;
    EdgeSample m_edge;
    SurfaceSample m_surface;
};

struct CurvatureSample {
    CurvatureSample() = default;
    CurvatureSample(double k1, const QVVector& d1, double k2, const QVVector& d2)
        : curvature1(k1), direction1(d1), curvature2(k2), direction2(d2) {}
    double curvature1 = 0.0;
    QVVector direction1;
    double curvature2 = 0.0;
    QVVector direction2;
};

struct CoEdgeCurvatureSample {
    QVPosition position;
    QVUnitVector tangent;
    CurvatureSample curvature;
};

// 1 with the co-edge's start and end parameters in its own direction (and the end positions when
// asked); 0 on failure.
int CoEdgeParamRange(const QVCoEdge& coedge, double& start, double& end, QVPosition* startPos = nullptr,
                     QVPosition* endPos = nullptr);
QVPosition CoEdgePositionAtParam(const QVCoEdge& coedge, double t);
QVUnitVector CoEdgeFaceNormalAtMid(const QVCoEdge& coedge);
QVUnitVector CoEdgeFaceNormalAtParam(const QVCoEdge& coedge, double t);
// The direction (a, b, 0) in the parameter plane with tangent = a Su + b Sv, made unit; the zero
// vector when the derivatives are parallel.
QVUnitVector GetSampleUVDirection(const CoEdgeSurfaceSample& sample);
