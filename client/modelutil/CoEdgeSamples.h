// Records of a co-edge point sampled with the local frame of its face: the point, the unit
// tangent, the (u, v) on the face's surface with the derivatives there, or the principal
// curvatures; and the co-edge parameter queries they are built from.
#pragma once

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVSurface.h"
#include "MIL/para/MDL/QVVertex.h"
#include "geometry/QVParPosition.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// The surface's first and second partial derivatives at a point: Su, Sv, Suu, Suv, Svv; entries
// that were not evaluated stay zero.
struct DerivativeVectors {
    QVVector v[5];
    QVVector& operator[](int i) { return v[i]; }
    const QVVector& operator[](int i) const { return v[i]; }
};

// A point of a co-edge: the curve parameter, the position and the unit tangent there.
struct CurveSample {
    double parameter = 0.0;
    QVPosition position;
    QVUnitVector tangent;
    const QVPosition& GetPosition() const { return position; }
    const QVUnitVector& GetTangent() const { return tangent; }
};

// A point of a surface: (u, v), the position, the unit normal, the derivatives and the highest
// derivative order evaluated (-1 for an empty sample).
struct SurfaceSample {
    QVParPosition parPosition;
    QVPosition position;
    QVUnitVector normal;
    DerivativeVectors derivatives;
    int order = -1;
    const QVParPosition& GetParPosition() const { return parPosition; }
};

// The samples made here keep the point's u on the face's surface as the curve parameter.
typedef CurveSample EdgeSample;

// A point of a co-edge on its face: valid 1 once filled.
class CurveSurfaceSample {
public:
    CurveSurfaceSample() = default;
    CurveSurfaceSample(const CurveSample& curve, const SurfaceSample& surface)
        : m_valid(1), m_curve(curve), m_surface(surface) {}
    int IsValid() const { return m_valid; }
    double GetU() const { return m_surface.parPosition.u(); }
    double GetV() const { return m_surface.parPosition.v(); }
    const QVPosition& GetPosition() const { return m_curve.position; }
    const QVUnitVector& GetTangent() const { return m_curve.tangent; }
    QVUnitVector GetUnitDerivU() const { return normalise(m_surface.derivatives[0]); }
    QVUnitVector GetUnitDerivV() const { return normalise(m_surface.derivatives[1]); }
    const CurveSample& Curve() const { return m_curve; }
    const SurfaceSample& Surface() const { return m_surface; }

private:
    int m_valid = 0;
    CurveSample m_curve;
    SurfaceSample m_surface;
};

typedef CurveSurfaceSample CoEdgeSurfaceSample;

// The principal curvatures of a surface at a point with their directions.
struct PrincipalCurvatures {
    PrincipalCurvatures() = default;
    PrincipalCurvatures(double k1, const QVUnitVector& d1, double k2, const QVUnitVector& d2)
        : direction1(d1), curvature1(k1), direction2(d2), curvature2(k2) {}
    QVUnitVector direction1;
    double curvature1 = 0.0;
    QVUnitVector direction2;
    double curvature2 = 0.0;
};

// A point of a co-edge with the principal curvatures of its face there.
struct CurvatureSample {
    QVPosition position;
    QVUnitVector tangent;
    int valid = 0;
    PrincipalCurvatures curvature;
};

typedef CurvatureSample CoEdgeCurvatureSample;

// The surface at a parameter position to derivative order 1 or 2.
class SurfaceSampler {
public:
    SurfaceSampler() = default;
    // 1 when the surface was evaluated; the sample keeps its order -1 otherwise.
    int Sample(const QVSurface& surface, int order, const QVParPosition& at, SurfaceSample& out) const;
};

// 1 with the co-edge's start and end parameters in its own direction (and the end positions when
// asked); 0 on failure.
int CoEdgeParamRange(const QVCoEdge& coedge, double& start, double& end, QVPosition* startPos = nullptr,
                     QVPosition* endPos = nullptr);
QVPosition CoEdgePositionAtParam(const QVCoEdge& coedge, double t);
QVUnitVector CoEdgeTangentAtParam(const QVCoEdge& coedge, double t);
QVUnitVector CoEdgeFaceNormalAtMid(const QVCoEdge& coedge);
QVUnitVector CoEdgeFaceNormalAtParam(const QVCoEdge& coedge, double t);
// The direction (a, b, 0) in the parameter plane with tangent = a Su + b Sv, made unit; the zero
// vector when the derivatives are parallel.
QVUnitVector GetSampleUVDirection(const CoEdgeSurfaceSample& sample);

// The principal curvatures at a sample of order 2 or more, signed against the sample's normal (a
// surface curving away from its normal has positive curvature); 0 with the record untouched for a
// sample of lower order or degenerate derivatives.
int ComputePrincipalCurvatures(const SurfaceSample& sample, PrincipalCurvatures& out);

// The co-edge sampled at t0 + f (t1 - t0) with its face's surface to order 2; a null co-edge
// leaves the sample unchanged.
void SampleCoEdgeAtFraction(const QVCoEdge& coedge, double fraction, CurveSurfaceSample& out);

// 1 when the handle holds the tag.
template <class Handle>
int HandleHasTag(const Handle& handle, int tag) {
    return handle.GetTag() == tag ? 1 : 0;
}
QVVertex& CopyVertexHandle(QVVertex& to, const QVVertex& from);
// 1 when every corner of the face's first outer loop turns the same way about the face normal.
int IsFaceOuterLoopConvex(const QVFace& face);
