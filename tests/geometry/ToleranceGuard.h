// Saves the process-wide tolerances, switches and state flag for a test and restores them after it.
#pragma once

#include "geometry/QVTolerance.h"
#include "geometry/SimGeomCache.h"

// Create one before the first change in a test. The destructor also runs when a failed ASSERT
// leaves the test body early, so the changes do not reach later tests.
class ToleranceGuard {
public:
    ToleranceGuard()
        : m_factor(UNIT_CONV_FACTOR), m_resabs(QV_RESABS), m_resnor(QV_RESNOR), m_spline(QV_SPLINE_POS_TOL),
          m_area(QV_AREA_TOLERANCE), m_volume(QV_VOLUME_TOLERANCE), m_simGeomMode(GetSimGeomCompareMode()) {
        for (int k = 0; k < 4; ++k)
            GetQVGlobalMode(k, &m_switches[k]);
    }
    ~ToleranceGuard() {
        for (int k = 0; k < 4; ++k)
            SetQVGlobalMode(k, m_switches[k]);
        // Must follow the loop: setting switch 2 also sets this mode, and would overwrite a saved
        // value that differed from the switch.
        SetSimGeomCompareMode(m_simGeomMode);
        UNIT_CONV_FACTOR = m_factor;
        QV_RESABS = m_resabs;
        QV_RESNOR = m_resnor;
        QV_SPLINE_POS_TOL = m_spline;
        QV_AREA_TOLERANCE = m_area;
        QV_VOLUME_TOLERANCE = m_volume;
    }
    ToleranceGuard(const ToleranceGuard&) = delete;
    ToleranceGuard& operator=(const ToleranceGuard&) = delete;

private:
    double m_factor, m_resabs, m_resnor, m_spline, m_area, m_volume;
    int m_simGeomMode;
    int m_switches[4] = {};
};
