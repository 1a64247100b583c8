// The surface-type recognizer as the face typing sees it: an abstract surface to evaluate, its
// kernel implementation, and the recognition handle that answers whether a free-form surface is a
// plane, a tapered extrusion, a circular cone, a surface of revolution, a torus or a sphere.
//
// Every question and fetch answers 0 for yes and 1 for no, and lets no exception out.
#pragma once

#include "MIL/para/MDL/MILSurface.h"

// A surface seen through two operations: evaluation with first and second derivatives, and its
// parameter box. Both answer 0 on success and 1 on failure (nothing written then).
class SrSurfaceTrait {
public:
    // uv: u first. position and the five derivatives are three doubles each, in the order first in
    // u, first in v, second in u, second in v, mixed; order (may be null) receives the reached
    // derivative order.
    virtual int Evaluate(const double uv[2], double position[3], int* order, double du[3], double dv[3],
                         double duu[3], double dvv[3], double duv[3]) const = 0;
    virtual int GetParameterBox(double low[2], double high[2]) const = 0;

protected:
    ~SrSurfaceTrait() = default;
};

// A kernel surface behind the abstract interface.
class SrAppSurface : public SrSurfaceTrait {
public:
    explicit SrAppSurface(MILSurface surface) : m_surface(surface) {}
    int Evaluate(const double uv[2], double position[3], int* order, double du[3], double dv[3], double duu[3],
                 double dvv[3], double duv[3]) const override;
    int GetParameterBox(double low[2], double high[2]) const override;

private:
    MILSurface m_surface;
};

namespace sr {
class SrAnalyzer;
}

// The recognition handle over one surface: construct, Build once, then ask. The surface must stay
// alive until Build has returned.
class SrRecognizer {
public:
    explicit SrRecognizer(const SrSurfaceTrait* surface) : m_surface(surface) {}
    ~SrRecognizer();
    SrRecognizer(const SrRecognizer&) = delete;
    SrRecognizer& operator=(const SrRecognizer&) = delete;

    // 0 when the surface's analysis stands, 1 when none could be made; without an analysis every
    // question answers no and every fetch fails.
    int Build();

    int IsPlane() const;
    int IsTaperedExtrusion() const;
    int IsCone() const;
    int IsRevolution() const;
    int IsTorus() const;
    int IsSphere() const;

    // Vector outputs (three doubles) are required; scalar outputs may be null.
    int GetPlane(double point[3], double normal[3]) const;
    int GetTaperedExtrusion(double direction[3], double* halfAngle, int* profileFamily, double* profileParam,
                            int* profilePlanar) const;
    int GetCone(double point[3], double axis[3], double* radius, double* halfAngle) const;
    int GetRevolution(double axisPoint[3], double axis[3], int* profileFamily, double* profileParam,
                      int* meridian) const;
    int GetTorus(double centre[3], double axis[3], double* majorRadius, double* minorRadius) const;
    int GetSphere(double centre[3], double* radius) const;

private:
    sr::SrAnalyzer* m_analyzer = nullptr;
    const SrSurfaceTrait* m_surface;
};
