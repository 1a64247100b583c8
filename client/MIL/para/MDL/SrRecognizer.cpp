#include "MIL/para/MDL/SrRecognizer.h"

#include "geometry/QVParBox.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

namespace {

void Put(const QVVector& v, double out[3]) {
    out[0] = v.x();
    out[1] = v.y();
    out[2] = v.z();
}

}  // namespace

int SrAppSurface::Evaluate(const double uv[2], double position[3], int* order, double du[3], double dv[3],
                           double duu[3], double dvv[3], double duv[3]) const {
    QVPosition point;
    QVVector derivatives[9];
    const MILResult<int> r = m_surface.EvaluateDerivatives(uv[0], uv[1], 2, 2, point, derivatives, nullptr);
    if (r.GetStatus() != MIL_OK || r.GetValue() != 1) return 1;
    if (order) *order = 2;
    position[0] = point.x();
    position[1] = point.y();
    position[2] = point.z();
    // The kernel's array holds the derivative of order i in u and j in v at 3 j + i.
    Put(derivatives[1], du);
    Put(derivatives[3], dv);
    Put(derivatives[2], duu);
    Put(derivatives[6], dvv);
    Put(derivatives[4], duv);
    return 0;
}

int SrAppSurface::GetParameterBox(double low[2], double high[2]) const {
    QVParBox box;
    const MILResult<int> r = m_surface.GetUVRange(box);
    if (r.GetStatus() != MIL_OK || r.GetValue() != 1) return 1;
    low[0] = box.low().u();
    low[1] = box.low().v();
    high[0] = box.high().u();
    high[1] = box.high().v();
    return 0;
}

// The handle owns the analysis of its surface's sample grid. The grid analysis belongs to the
// surface type analyzer, which this library does not carry: Build answers 1 and the handle stays
// in its constructed state, so that every question answers no and every fetch fails.
SrRecognizer::~SrRecognizer() {
    m_analyzer = nullptr;
    m_surface = nullptr;
}

int SrRecognizer::Build() { return 1; }

int SrRecognizer::IsPlane() const { return 1; }
int SrRecognizer::IsTaperedExtrusion() const { return 1; }
int SrRecognizer::IsCone() const { return 1; }
int SrRecognizer::IsRevolution() const { return 1; }
int SrRecognizer::IsTorus() const { return 1; }
int SrRecognizer::IsSphere() const { return 1; }

int SrRecognizer::GetPlane(double[3], double[3]) const { return 1; }
int SrRecognizer::GetTaperedExtrusion(double[3], double*, int*, double*, int*) const { return 1; }
int SrRecognizer::GetCone(double[3], double[3], double*, double*) const { return 1; }
int SrRecognizer::GetRevolution(double[3], double[3], int*, double*, int*) const { return 1; }
int SrRecognizer::GetTorus(double[3], double[3], double*, double*) const { return 1; }
int SrRecognizer::GetSphere(double[3], double*) const { return 1; }
