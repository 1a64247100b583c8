// The generator's preparation of the aligned part: thresholds for small parts, and the removal of
// the holes a lathe does not make (cross holes, holes on other axes).
#include <algorithm>
#include <cmath>

#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVTolerance.h"
#include "holes/HoleEntryPoints.h"
#include "holes/HoleRecognizerOptions.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/generator/GeneratorSupport.h"
#include "turning/generator/TqvTurnProfileGenerator.h"

namespace {

using namespace turngen;

// The smallest minor radius of the body's tori: the blends of a turned part.
int GetSmallestFilletRadius(const QVBody& body, double& radius) {
    QVTagList faces;
    body.GetAllFaces(faces);
    int found = 0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        int kind = 7, approximated = 0;
        QVPosition point;
        QVUnitVector axis;
        double first = 0.0, second = 0.0;
        if (!GetFaceSurfaceData(QVFace(faces[i]), kind, approximated, point, axis, first, second) || kind != 3)
            continue;
        // The radius is written only when a torus with a positive minor radius turns up, so the
        // caller must test the return value before reading it.
        if (second > 0.0 && (!found || second < radius)) {
            radius = second;
            found = 1;
        }
    }
    return found;
}

}  // namespace

// The piece volume threshold is scaled in place, so each call that reaches a scaling branch lowers
// it by another factor of ten.
void TqvTurnProfileGenerator::AdaptToPartSize(const QVBody& body) {
    const QVBox box = body.GetBox();
    const QVVector size = box.high() - box.low();
    const double sides[3] = {std::fabs(size.x()), std::fabs(size.y()), std::fabs(size.z())};
    const double smallest = *std::min_element(sides, sides + 3), largest = *std::max_element(sides, sides + 3);
    if (smallest > 23.0 * m_modelUnit + QV_RESABS) return;
    // A long or flat part: a 10 x 10 x 30 box has ratio 3 and stops here, while 10 x 10 x 20 has
    // ratio 2 and goes on to the fillet test. The zero test guards the division.
    if (smallest > 0.0 && largest / smallest > 2.1 + QV_RESABS) {
        m_shortEdgeLength = smallest * m_modelUnit;
        m_minPieceVolume *= 0.1;
        return;
    }
    double r = 0.0;
    // The edge threshold can only fall here: with r = 0.4 and a threshold of 0.5, 0.2 is below 0.5
    // and the threshold becomes 0.1.
    if (GetSmallestFilletRadius(m_partBody, r) && 0.5 * r < m_shortEdgeLength - 1e-8) {
        m_shortEdgeLength = 0.25 * r;
        m_minPieceVolume *= 0.1;
    }
}

// Returns 0 only when a progress report asks to stop; a part without holes gives 1. A chain is
// judged by its first face alone.
int TqvTurnProfileGenerator::RemoveOffAxisHoles() {
    AQVList<QVHoleFeature*> holes;
    const HoleRecognizerOptions recognition;
    aqv_recognize_holes(m_partBody.GetTag(), &holes, &recognition);
    if (holes.GetCount() == 0) return 1;
    AQVList<QVHoleChain*> chains, removal;
    const HoleChainBuilderOptions chaining;
    aqv_build_hole_chains(&holes, &chains, &chaining);
    for (int i = 0; i < chains.GetCount(); ++i) {
        QVHoleChain* chain = chains[i];
        if (!chain) continue;
        AQVList<int> faces;
        chain->GetAllFaces(faces, 0);
        if (faces.GetCount() == 0) continue;
        int kind = 7, approximated = 0;
        QVPosition point;
        QVUnitVector direction;
        double first = 0.0, second = 0.0;
        GetFaceSurfaceParamsEx(QVFace(faces[0]), kind, approximated, point, direction, first, second);
        // Being parallel to the turning axis is not enough: a hole is kept only if its axis point
        // also lies on that axis within QV_RESABS.
        if (SameOrOpposite(direction, m_axisDirection)) {
            const double off = point.distance(point.project(m_axisPoint, m_axisDirection));
            if (off > -QV_RESABS && off < QV_RESABS) continue;
        }
        removal.Add(chain);
    }
    int goOn = 1;
    // A stop here leaves the holes in place but still runs the clean-up below.
    if (!Report(5)) {
        goOn = 0;
    } else {
        if (removal.GetCount() > 0) {
            const HoleSuppressionOptions suppression;
            aqv_suppress_hole_chains(m_partBody.GetTag(), &removal, &suppression);
        }
        goOn = Report(10);
    }
    // This list shares its pointers with chains, so only chains goes to the deleting call, ahead
    // of the features it was built from.
    removal.RemoveAll();
    aqv_delete_hole_chains(&chains);
    aqv_delete_hole_features(&holes);
    return goOn;
}
