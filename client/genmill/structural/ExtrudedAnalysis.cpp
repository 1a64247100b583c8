// The extruded feature analysis: walls, taper angle and depth from a planar start face and an end
// face, the sweep vector, the profile and feature bodies and the face lists of the feature.
#include <cmath>

#include "MIL/para/MDL/MILEdgeConvexity.h"
#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "MIL/para/MDL/QVSurface.h"
#include "genmill/structural/QVExtrudedFeatureAnalyzer.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"

QVExtrudedFeatureAnalyzer::QVExtrudedFeatureAnalyzer(int option)
    : m_mode(2), m_followInnerLoops(1), m_creationOption(option) {}

QVExtrudedFeatureAnalyzer::~QVExtrudedFeatureAnalyzer() = default;

int QVExtrudedFeatureAnalyzer::SetMode(int mode) {
    m_mode = mode;
    return 0;
}

QVOutcome QVExtrudedFeatureAnalyzer::Analyse(int startFace, int endFace) {
    const QVOutcome wrongInputs(IqvErrorCode(kIqvWrongInputs));
    const QVOutcome draftFailed(IqvErrorCode(kIqvDraftAngleCheckFailed));
    const QVFace start(startFace);
    const QVFace end(endFace);
    // A free-form face that the kernel layer fits as a plane counts as planar.
    if (startFace == 0 || IsPlanarFace(MILFace(startFace)).GetValue() != 1) return wrongInputs;

    // The outer loop: the profile coedges and the faces across them.
    const QVLoop outer = start.GetOuterLoop();
    QVTagList profile, neighbours, outerCoedges;
    outer.GetCoEdges(outerCoedges);
    profile.PushAllUnique(outerCoedges);
    outer.GetAdjacentFaces(neighbours);

    // The height: the largest of the neighbours' heights.
    double height = 0.0;
    for (int i = 0; i < neighbours.num_entry(); ++i) {
        const double h = GetAdjacentFaceHeight(start, QVFace(neighbours[i]), m_mode, 0);
        if (i == 0 || h > height + QV_RESABS) height = h;
    }

    // The walls across the outer loop.
    QVTagList walls;
    for (int i = 0; i < outerCoedges.num_entry(); ++i) {
        const QVCoEdge coedge(outerCoedges[i]);
        const int k = coedge.GetConvexity();
        const bool wall = (m_mode == 0 && (k == EDGE_CONCAVE || k == EDGE_SMOOTH_CONCAVE)) ||
                          (m_mode == 1 && (k == EDGE_CONVEX || k == EDGE_SMOOTH_CONVEX)) || k < 0 || k > 3;
        if (wall) walls.PushUnique(coedge.GetAdjacentFace().GetTag());
    }
    if (walls.num_entry() == 0) return wrongInputs;

    // The taper coedges: the start face's coedges along the edges it shares with the walls.
    QVTagList taperCoedges;
    for (int i = 0; i < walls.num_entry(); ++i) taperCoedges.PushAllUnique(GetSharedEdges(start, QVFace(walls[i])));
    if (taperCoedges.num_entry() == 0) return wrongInputs;
    double taper = 0.0;
    if (!ComputeTaperAngle(taperCoedges, m_mode, taper)) return draftFailed;

    // The inner loops (holes of the profile): each selects walls that reach the end face's surface
    // and shares the outer walls' taper.
    QVTagList outerLoops, innerLoops;
    GetFaceOuterInnerLoops(start, &outerLoops, &innerLoops);
    for (int i = 0; i < innerLoops.num_entry(); ++i) {
        QVTagList loopCoedges;
        QVLoop(innerLoops[i]).GetCoEdges(loopCoedges);
        profile.PushAllUnique(loopCoedges);
        QVTagList selected;
        QVFace loopFace = start;
        int mode = m_mode;
        if (CollectLoopNeighbours(loopCoedges, loopFace, mode, selected, 0) == 0) return wrongInputs;
        const QVFace first(selected[0]);
        height = std::fmax(height, GetAdjacentFaceHeight(start, first, m_mode, 0));
        QVTagList around;
        GetAdjacentFacesByLoop(first, around, nullptr, nullptr);
        bool reaches = false;
        for (int j = 0; j < around.num_entry() && !reaches; ++j)
            reaches = AreFacesOnSameSurface(QVFace(around[j]), end) == 1;
        if (!reaches) return QVOutcome(IqvErrorCode(kIqvGeometryCheckFailed));
        double inner = 0.0;
        if (!ComputeTaperAngle(loopCoedges, m_mode, inner) || !(std::fabs(inner - taper) < QV_RESABS))
            return draftFailed;
    }

    // The depth to the end face.
    const QVUnitVector n = GetPlanarFaceNormal(MILFace(startFace)).Value();
    const QVBox box = start.GetBox();
    const QVCoEdge reference(profile.num_entry() > 0 ? profile[0] : 0);
    QVTagList endCoedges;
    GetFaceAllLoopEdges(end, &endCoedges);
    double depth = 0.0;
    for (int i = 0; i < endCoedges.num_entry(); ++i) {
        double d = 0.0;
        if (MeasureCoEdgeHeight(box, taper, reference, QVCoEdge(endCoedges[i]), d, n, 0, m_mode == 1 ? 1 : 0))
            depth = std::fmax(depth, d);
    }

    // The sweep vector, which must point from the start face towards the end face.
    QVVector sweep = std::fmin(depth, height) * n;
    if (m_mode == 1) sweep = -sweep;
    const QVPosition endPoint = GetFaceInteriorPoint(end);
    const QVPosition startPoint = GetFaceInteriorPoint(start);
    const QVVector towards = endPoint - endPoint.project_on_plane(startPoint, n);
    if (sweep.len() <= QV_RESABS || parallel(normalise(towards), normalise(sweep)) != 1) return wrongInputs;

    m_faceSet.SetSweepVector(sweep);
    m_faceSet.SetTaperAngle(taper);
    const int sheet = CreateFaceSheetBody(start).GetTag();
    const int sense = parallel(normalise(sweep), n);
    AQVList<int> featureFaces;
    m_faceSet.ClassifyProfileFaces(startFace, profile, sense, m_mode, featureFaces);
    m_faceSet.SetFeatureFaces(featureFaces);
    const QVOutcome made = m_faceSet.MakeFeatureBody(sheet);
    ClassifyFaces(startFace, profile, normalise(sweep));
    return made;
}
