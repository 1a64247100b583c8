// The turn body of a region and the correspondence between its faces and the part's faces.
#include <cmath>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "featuremodel/TurnRegions.h"
#include "geometry/QVTolerance.h"
#include "millturn/grooves/TqvEdgeElement.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/CMfgTurnFeatureMapper.h"
#include "turning/TqvRegionWorker.h"
#include "turning/TurnInterface.h"

namespace {

// The length of the face's box along the axis line.
double AxialExtent(const QVFace& face, const QVPosition& point, const QVUnitVector& axis) {
    const QVBox box = face.GetBox();
    const double lo = (box.low() - point) % axis, hi = (box.high() - point) % axis;
    return std::fabs(hi - lo);
}

}  // namespace

int CMfgTurnFeatureMapper::RecognizeRegion(TqvRegionInfo* record, TqvRecognitionParams& params) {
    if (!record || !record->GetRegion() || !m_millTurnProcess) return 0;
    TqvRegion* region = record->GetRegion();
    const int turnFlag = record->GetForceTurn();
    const int join = params.GetJoinInnerProfileSegments();
    const int zero = 0;
    const double tolerance1 = 0.002, tolerance2 = 0.001;
    int turned = 0, result = 0;
    const AQVOrderedMap<int, int> previous = turnToInputFaces;
    QVOutcome outcome = aqv_turn_recognize_region(partBody, region, &turnFlag, &turned, &result, turnToPartFaces,
                                                  coincidentPartFaces, &recognizerFaces, &join, &zero, &tolerance1,
                                                  &tolerance2);
    if (!aqv_status_ok(outcome)) {
        // Some regions only close about the axis the other way round; the region keeps its axis.
        double direction[3];
        region->GetAxisDirection(direction);
        const double reversed[3] = {-direction[0], -direction[1], -direction[2]};
        region->SetAxisDirection(reversed);
        outcome = aqv_turn_recognize_region(partBody, region, &turnFlag, &turned, &result, turnToPartFaces,
                                            coincidentPartFaces, &recognizerFaces, &zero, &zero, &tolerance1,
                                            &tolerance2);
        region->SetAxisDirection(direction);
    }
    turnBody = aqv_status_ok(outcome) ? turned : 0;
    if (result) QVBody(result).DeleteBody();
    if (!aqv_status_ok(outcome)) return 0;
    // Turn face -> input-body face, through the part face that the turn face stands for.
    turnToInputFaces.RemoveAll();
    for (auto pos = turnToPartFaces.GetStartPosition(); pos;) {
        int turnFace = 0, part = 0, input = 0;
        turnToPartFaces.GetNextAssoc(pos, turnFace, part);
        if (turnFace && part && previous.Lookup(part, input) && input) turnToInputFaces.SetAt(turnFace, input);
    }
    return 1;
}

void CMfgTurnFeatureMapper::RemapMergedTurnFaces() {
    if (turnBody == 0) return;
    QVBody body(turnBody);
    QVTagList before, after;
    body.GetAllFaces(before);
    RemoveBodyRedundantTopology(body);
    body.GetAllFaces(after);
    const QVPosition point(axisPoint);
    const QVUnitVector axis = normalise(QVVector(axisDirection));
    for (int i = 0; i < before.GetCount(); ++i) {
        const int lost = before[i];
        int stillThere = 0;
        for (int k = 0; k < after.GetCount() && !stillThere; ++k) stillThere = after[k] == lost;
        int g = 0;
        if (stillThere || !turnToPartFaces.Lookup(lost, g) || g == 0) continue;
        const QVPosition inside = GetFaceInteriorPoint(QVFace(g));
        QVPosition nearest;
        QVFace p;
        body.GetNearestFace(nearest, inside, p);
        int h = 0;
        if (p.IsNull() || !ArePointsEqual(nearest, inside) || !turnToPartFaces.Lookup(p.GetTag(), h) || h == 0)
            continue;
        if (AxialExtent(QVFace(g), point, axis) > AxialExtent(QVFace(h), point, axis) + QV_RESABS)
            turnToPartFaces.SetAt(p.GetTag(), g);
    }
}

void CMfgTurnFeatureMapper::SetUnmatchedTurnFaces(TqvRecognitionParams& params) const {
    QVTagList faces;
    if (turnBody) QVBody(turnBody).GetAllFaces(faces);
    AQVList<int> unmatched;
    for (int i = 0; i < faces.GetCount(); ++i) {
        int part = 0;
        if (!turnToPartFaces.Lookup(faces[i], part)) unmatched.Append(faces[i]);
    }
    params.SetFaces(unmatched);
}

void CMfgTurnFeatureMapper::AddCoincidentFacesToAll(CMfgPtrList& features) const {
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (!feature) continue;
        AQVList<int> faces, coincident;
        feature->GetFaces(faces);
        for (int i = 0; i < faces.GetCount(); ++i) {
            AQVList<int> more;
            if (coincidentPartFaces.Lookup(faces[i], more)) coincident.AddAllUnique(more);
        }
        if (auto* turn = dynamic_cast<CMfgTurnFeature*>(feature)) turn->SetElementFaces(coincident);
        CMfgPtrList members;
        if (feature->CollectAggregateMembers(members) > 0) AddCoincidentFacesToAll(members);
    }
}

void CMfgTurnFeatureMapper::BuildTurnFaceSegments(TqvRegionWorker* worker) {
    TqvGrooveRecognizerPort* recognizer = worker ? worker->GetRecogniser() : nullptr;
    if (!recognizer) return;
    const QVTransf back = recognizer->GetFromProfileTransf();
    AQVOrderedMap<int, TqvEdgeElement*> elements;
    recognizer->GetEdgeElements(elements);
    AQVOrderedMap<int, int> faceMap;
    worker->GetFaceMap(faceMap);
    for (auto pos = elements.GetStartPosition(); pos;) {
        int key = 0;
        TqvEdgeElement* element = nullptr;
        elements.GetNextAssoc(pos, key, element);
        if (!element || element->curve.IsNull()) continue;
        int face = 0;
        faceMap.Lookup(key, face);
        QVPosition start = element->start, end = element->end;
        QVProfileSegment* segment = MakeSegmentFromCurve(element->curve.GetTag(), start, end, back);
        if (!segment) continue;
        SetSegmentConvexity(segment, face);
        QVProfileSegment* old = nullptr;
        if (turnFaceSegments.Lookup(face, old) && old != segment) delete old;
        turnFaceSegments.SetAt(face, segment);
    }
}

void CMfgTurnFeatureMapper::SetSegmentConvexity(QVProfileSegment* segment, int face) {
    if (!segment || face == 0) return;
    QVPosition centre;
    QVVector circleAxis;
    double radius = 0.0;
    QV_CURVE_CONVEXITY convexity = CURVE_CONVEXITY_NONE;
    if (QVCurve(segment->GetCurve()).GetCircleParams(centre, circleAxis, radius)) {
        double s[3];
        segment->GetStartPos(s);
        const QVPosition start(s);
        const QVUnitVector out = normalise(start - centre);
        const QVUnitVector normal = QVFace(face).GetNormalAtPos(start);
        const double dot = out % normal;
        if (std::fabs(dot - 1.0) < 1e-8) convexity = CURVE_CONVEXITY_CONVEX;
        else if (std::fabs(dot + 1.0) < 1e-8) convexity = CURVE_CONVEXITY_CONCAVE;
    }
    segment->SetCurveConvexity(convexity);
}
