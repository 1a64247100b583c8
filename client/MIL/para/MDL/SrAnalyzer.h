// The surface type analyzer: answers for one sampled surface whether it is a plane, a tapered
// extrusion, a surface of revolution, a circular cone (or cylinder), a torus or a sphere.
//
// The three basic tests run their grid fit at most once and keep the answer and the result; the
// derived tests (cone from a tapered extrusion, torus and sphere from a surface of revolution)
// refit one circle on every call. Every test answers 1 for yes and 0 for no, writes its record
// (which may be null) only on yes, and lets no exception out.
#pragma once

#include "MIL/para/MDL/SrGrid.h"

namespace sr {

class SrAnalyzer {
public:
    // Takes over the grid.
    explicit SrAnalyzer(SrSampleGrid* grid) : m_grid(grid) {}
    ~SrAnalyzer();
    SrAnalyzer(const SrAnalyzer&) = delete;
    SrAnalyzer& operator=(const SrAnalyzer&) = delete;

    SrSampleGrid* Grid() const { return m_grid; }

    int TestPlane(SrPlaneFit* plane);
    int TestTaperedExtrusion(SrTaperFit* taper);
    int TestRevolution(SrRevolutionFit* revolution);
    int TestCone(SrConeFit* cone);
    int TestTorus(SrTorusFit* torus);
    int TestSphere(SrSphereFit* sphere);

private:
    SrSampleGrid* m_grid;
    int m_planeState = -1;
    int m_taperState = -1;
    int m_revolutionState = -1;
    SrPlaneFit* m_plane = nullptr;
    SrTaperFit* m_taper = nullptr;
    SrRevolutionFit* m_revolution = nullptr;
};

}  // namespace sr
