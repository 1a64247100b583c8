#include "MIL/para/MDL/SrAnalyzer.h"

#include <cmath>

#include "geometry/QVTolerance.h"

namespace sr {

namespace {

constexpr double kOnAxis = 1e-6;

// Runs a basic test once: the grid fit decides the state, and a yes keeps a copy of the result.
template <class Fit, class Run>
int Cached(int& state, Fit*& cached, Fit* record, Run run) {
    if (state == -1) {
        Fit local;
        const int yes = run(&local) ? 1 : 0;
        if (yes) cached = new Fit(local);
        state = yes;
    }
    if (record && state != 0 && cached) *record = *cached;
    return state;
}

}  // namespace

SrAnalyzer::~SrAnalyzer() {
    delete m_grid;
    delete m_plane;
    delete m_taper;
    delete m_revolution;
}

int SrAnalyzer::TestPlane(SrPlaneFit* plane) {
    try {
        return Cached(m_planeState, m_plane, plane, [this](SrPlaneFit* fit) { return m_grid->FitPlane(fit); });
    } catch (...) {
        return 0;
    }
}

int SrAnalyzer::TestTaperedExtrusion(SrTaperFit* taper) {
    try {
        // A plane is neither a tapered extrusion nor a surface of revolution.
        if (m_taperState == -1 && TestPlane(nullptr)) m_taperState = 0;
        return Cached(m_taperState, m_taper, taper,
                      [this](SrTaperFit* fit) { return m_grid->FitTaperedExtrusion(fit); });
    } catch (...) {
        return 0;
    }
}

int SrAnalyzer::TestRevolution(SrRevolutionFit* revolution) {
    try {
        if (m_revolutionState == -1 && TestPlane(nullptr)) m_revolutionState = 0;
        return Cached(m_revolutionState, m_revolution, revolution,
                      [this](SrRevolutionFit* fit) { return m_grid->FitRevolution(fit); });
    } catch (...) {
        return 0;
    }
}

int SrAnalyzer::TestCone(SrConeFit* cone) {
    try {
        SrTaperFit t;
        if (!TestTaperedExtrusion(&t)) return 0;
        SrCircleFit c;
        if (!m_grid->FitCircleToLine(t.profile, &c)) return 0;
        if (t.profilePlanar == 0) return 0;
        if (!cone) return 1;
        const double alpha = t.halfAngle;
        QVVector n = c.normal;
        // The taper direction points towards the narrow end; a real cone's axis is turned to run
        // from the narrow end towards the wide one, a cylinder keeps the circle's normal.
        if (n % t.direction < -QV_RESABS && alpha >= QV_RESABS) n = -n;
        QVVector axis = n;
        if (alpha >= QV_RESABS) axis = -axis;
        *cone = SrConeFit{c.centre, axis, c.radius, alpha};
        return 1;
    } catch (...) {
        return 0;
    }
}

int SrAnalyzer::TestTorus(SrTorusFit* torus) {
    try {
        SrRevolutionFit r;
        if (!TestRevolution(&r)) return 0;
        SrCircleFit c;
        if (!m_grid->FitCircleToLine(r.profile, &c)) return 0;
        if (r.meridian == 0) return 0;
        if (!torus) return 1;
        const SrLine axis{r.axisPoint, r.axisDirection};
        const QVVector foot = SrLine::Project(axis, c.centre);
        *torus = SrTorusFit{foot, r.axisDirection, (foot - c.centre).len(), c.radius};
        return 1;
    } catch (...) {
        return 0;
    }
}

int SrAnalyzer::TestSphere(SrSphereFit* sphere) {
    try {
        SrRevolutionFit r;
        if (!TestRevolution(&r)) return 0;
        SrCircleFit c;
        if (!m_grid->FitCircleToLine(r.profile, &c)) return 0;
        if (!SrLine::IsNear(SrLine{r.axisPoint, r.axisDirection}, c.centre, kOnAxis)) return 0;
        if (r.meridian == 0) return 0;
        if (!sphere) return 1;
        *sphere = SrSphereFit{c.centre, c.radius};
        return 1;
    } catch (...) {
        return 0;
    }
}

}  // namespace sr
