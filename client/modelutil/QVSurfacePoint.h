// Records of the surface sampling utilities: a surface point with its position, unit normal and
// partial derivatives at a parameter pair, and the principal curvatures at a point.
#pragma once

#include "geometry/QVParPosition.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class QVSurfacePoint {
public:
    QVSurfacePoint() = default;
    // Derivative vectors in the order Su, Sv, Suu, Svv, Suv; a null array leaves them zero.
    QVSurfacePoint(const QVParPosition& uv, const QVPosition& position, const QVUnitVector& normal, int order,
                   const QVVector* derivatives)
        : m_uv(uv), m_position(position), m_normal(normal), m_order(order) {
        if (derivatives)
            for (int i = 0; i < 5; ++i) m_derivatives[i] = derivatives[i];
    }
    QVSurfacePoint(const QVSurfacePoint&) = default;
    QVSurfacePoint& operator=(const QVSurfacePoint&) = default;

    const QVParPosition& GetParameters() const { return m_uv; }
    const QVPosition& GetPosition() const { return m_position; }
    const QVUnitVector& GetNormal() const { return m_normal; }
    const QVVector& GetSu() const { return m_derivatives[0]; }
    const QVVector& GetSv() const { return m_derivatives[1]; }
    const QVVector& GetSuu() const { return m_derivatives[2]; }
    const QVVector& GetSvv() const { return m_derivatives[3]; }
    const QVVector& GetSuv() const { return m_derivatives[4]; }
    // -1 in a record that was never evaluated.
    int GetOrder() const { return m_order; }

private:
    QVParPosition m_uv;
    QVPosition m_position;
    QVUnitVector m_normal;
    QVVector m_derivatives[5];
    int m_order = -1;
};

class QVPrincipalCurvature {
public:
    QVPrincipalCurvature() = default;
    QVPrincipalCurvature(double k1, const QVUnitVector& d1, double k2, const QVUnitVector& d2)
        : m_direction1(d1), m_curvature1(k1), m_direction2(d2), m_curvature2(k2) {}
    QVPrincipalCurvature(const QVPrincipalCurvature&) = default;
    QVPrincipalCurvature& operator=(const QVPrincipalCurvature&) = default;

    const QVUnitVector& GetDirection1() const { return m_direction1; }
    double GetCurvature1() const { return m_curvature1; }
    const QVUnitVector& GetDirection2() const { return m_direction2; }
    double GetCurvature2() const { return m_curvature2; }

private:
    QVUnitVector m_direction1;
    double m_curvature1 = 0;
    QVUnitVector m_direction2;
    double m_curvature2 = 0;
};
