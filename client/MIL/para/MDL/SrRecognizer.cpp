/*
 * Samples a surface into a grid, builds an analyzer on it, and puts shape questions and parameter
 * fetches to that analyzer. SrAppSurface turns the kernel's results into plain double arrays for
 * the sampling. Build has to come first; after it the questions and fetches go through Ask, which
 * turns a missing analyzer, a negative test or an exception into 1. A fetch runs the same test as
 * its question, but with a record whose fields it then copies out.
 */
#include "MIL/para/MDL/SrRecognizer.h"

#include "MIL/para/MDL/SrAnalyzer.h"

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
    // Both the status and the value have to report success before the outputs are touched, so a
    // failed evaluation leaves the caller's arrays as they were.
    const MILResult<int> r = m_surface.EvaluateWithDerivatives(uv[0], uv[1], 2, 2, point, derivatives, nullptr);
    if (r.GetStatus() != MIL_OK || r.GetValue() != 1) return 1;
    if (order) *order = 2;
    position[0] = point.x();
    position[1] = point.y();
    position[2] = point.z();
    // The kernel's array holds the derivative of order i in u and j in v at 3 j + i.
    Put(derivatives[1], du);
    // With the index 3 j + i, the first derivative in v (i = 0, j = 1) is entry 3, the second in v
    // is entry 6 and the mixed one (1, 1) is entry 4. Exchanging entries 1 and 3 would swap the u
    // and v directions.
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

SrRecognizer::~SrRecognizer() {
    // An exception that left a destructor would end the program, so it stops here. The surface is
    // not owned: its pointer is dropped without a delete.
    try {
        delete m_analyzer;
    } catch (...) {
    }
    m_analyzer = nullptr;
    m_surface = nullptr;
}

int SrRecognizer::Build() {
    // Declared outside the try block so that the handler can delete a grid for which no analyzer
    // could be made. Once the analyzer has been constructed with it, the grid is not deleted here.
    sr::SrSampleGrid* grid = nullptr;
    try {
        grid = sr::CreateSampleGrid(m_surface);
        auto* analyzer = new sr::SrAnalyzer(grid);
        // The former analyzer goes once its replacement exists, so a second Build replaces the
        // analysis. A second Build that fails removes the earlier analysis too.
        delete m_analyzer;
        m_analyzer = analyzer;
        return 0;
    } catch (...) {
        // A failed build leaves the handle without analysis, as constructed.
        delete grid;
        delete m_analyzer;
        m_analyzer = nullptr;
        return 1;
    }
}

namespace {

// 0 for yes, 1 for no or for a handle without analysis.
template <class Fit>
int Ask(sr::SrAnalyzer* analyzer, int (sr::SrAnalyzer::*test)(Fit*), Fit* record) {
    if (!analyzer) return 1;
    try {
        // The analyzer's tests answer non-zero for yes, the reverse of this handle's convention,
        // so the result is turned round here.
        return (analyzer->*test)(record) ? 0 : 1;
    } catch (...) {
        return 1;
    }
}

template <class T>
void PutIf(T* out, T value) {
    if (out) *out = value;
}

}  // namespace

// The record type has to be spelled out in these questions, because nullptr gives the template no
// pointer type to deduce from. The null record asks for the answer alone.
int SrRecognizer::IsPlane() const { return Ask<sr::SrPlaneFit>(m_analyzer, &sr::SrAnalyzer::TestPlane, nullptr); }
int SrRecognizer::IsTaperedExtrusion() const {
    return Ask<sr::SrTaperFit>(m_analyzer, &sr::SrAnalyzer::TestTaperedExtrusion, nullptr);
}
int SrRecognizer::IsCone() const { return Ask<sr::SrConeFit>(m_analyzer, &sr::SrAnalyzer::TestCone, nullptr); }
int SrRecognizer::IsRevolution() const {
    return Ask<sr::SrRevolutionFit>(m_analyzer, &sr::SrAnalyzer::TestRevolution, nullptr);
}
int SrRecognizer::IsTorus() const { return Ask<sr::SrTorusFit>(m_analyzer, &sr::SrAnalyzer::TestTorus, nullptr); }
int SrRecognizer::IsSphere() const { return Ask<sr::SrSphereFit>(m_analyzer, &sr::SrAnalyzer::TestSphere, nullptr); }

// The fetches run their test anew on a local record and copy it after a yes, so on 1 the caller's
// outputs keep their former contents.
int SrRecognizer::GetPlane(double point[3], double normal[3]) const {
    sr::SrPlaneFit fit;
    if (Ask(m_analyzer, &sr::SrAnalyzer::TestPlane, &fit) != 0) return 1;
    Put(fit.point, point);
    Put(fit.normal, normal);
    return 0;
}

int SrRecognizer::GetTaperedExtrusion(double direction[3], double* halfAngle, int* profileFamily,
                                      double* profileParam, int* profilePlanar) const {
    sr::SrTaperFit fit;
    if (Ask(m_analyzer, &sr::SrAnalyzer::TestTaperedExtrusion, &fit) != 0) return 1;
    Put(fit.direction, direction);
    PutIf(halfAngle, fit.halfAngle);
    PutIf(profileFamily, fit.profile.family);
    PutIf(profileParam, fit.profile.parameter);
    PutIf(profilePlanar, fit.profilePlanar);
    return 0;
}

int SrRecognizer::GetCone(double point[3], double axis[3], double* radius, double* halfAngle) const {
    sr::SrConeFit fit;
    if (Ask(m_analyzer, &sr::SrAnalyzer::TestCone, &fit) != 0) return 1;
    Put(fit.point, point);
    Put(fit.axis, axis);
    PutIf(radius, fit.radius);
    PutIf(halfAngle, fit.halfAngle);
    return 0;
}

int SrRecognizer::GetRevolution(double axisPoint[3], double axis[3], int* profileFamily, double* profileParam,
                                int* meridian) const {
    sr::SrRevolutionFit fit;
    if (Ask(m_analyzer, &sr::SrAnalyzer::TestRevolution, &fit) != 0) return 1;
    Put(fit.axisPoint, axisPoint);
    Put(fit.axisDirection, axis);
    PutIf(profileFamily, fit.profile.family);
    PutIf(profileParam, fit.profile.parameter);
    PutIf(meridian, fit.meridian);
    return 0;
}

int SrRecognizer::GetTorus(double centre[3], double axis[3], double* majorRadius, double* minorRadius) const {
    sr::SrTorusFit fit;
    if (Ask(m_analyzer, &sr::SrAnalyzer::TestTorus, &fit) != 0) return 1;
    Put(fit.centre, centre);
    Put(fit.axis, axis);
    PutIf(majorRadius, fit.majorRadius);
    PutIf(minorRadius, fit.minorRadius);
    return 0;
}

int SrRecognizer::GetSphere(double centre[3], double* radius) const {
    sr::SrSphereFit fit;
    if (Ask(m_analyzer, &sr::SrAnalyzer::TestSphere, &fit) != 0) return 1;
    Put(fit.centre, centre);
    PutIf(radius, fit.radius);
    return 0;
}
