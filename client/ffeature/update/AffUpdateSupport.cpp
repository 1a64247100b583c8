/*
 * Carries the feature-volume update's failure reports, which all name one source file, and answers
 * surface questions for faces that may be null.
 */
#include "ffeature/update/AffUpdateSupport.h"

#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVSurface.h"
#include "ffeature/topology/AqvReport.h"
#include "modelutil/TopologyAccessors.h"

namespace affupdate {

namespace {
const char* const kSource = "..\\..\\..\\..\\..\\Src\\AQV\\ffeature\\update\\AffUpdate.cpp";
}  // namespace

void Report(int line) { aqv_report("Null Pointer Access", kSource, line); }

void ReportText(const char* text, int line) { aqv_report(text, kSource, line); }

// A null face counts as not plane.
int IsPlaneSurface(AQV_FACE* face) {
    return face && GetSurfaceOfFace(QVFace(face->m_tag)).GetType() == 0 ? 1 : 0;
}

// A 0 for a null face leaves direction as the caller passed it, so test the result first.
int SurfaceDirection(AQV_FACE* face, QVUnitVector& direction) {
    if (!face) return 0;
    int kind = 5, approximated = 0;
    QVPosition point;
    double first = 0.0, second = 0.0;
    return GetFaceSurfaceData(QVFace(face->m_tag), kind, approximated, point, direction, first, second) ? 1 : 0;
}

}  // namespace affupdate
