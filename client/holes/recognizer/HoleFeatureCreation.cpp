// The last step of the main pass: a completed candidate becomes one hole feature with its segment
// shape code and parameter record; and the profile arc of a torus or sphere segment, computed when
// its parameter record is first asked for it.
#include <cmath>
#include <vector>

#include "MIL/para/MDL/SimGeomFit.h"
#include "geometry/QVTolerance.h"
#include "holes/recognizer/QVHoleRecognizer.h"

// The new feature enters features before it is filled, and the returned pointer is that same
// object, so the caller must not delete it separately. The candidate is changed on the way:
// faceClass may become 1 or 2, and radius is zeroed for shapes 7 and 8.
QVHoleFeature* QVHoleRecognizer::CreateHoleFeature(QVHoleCandidate& candidate, AQVList<QVHoleFeature*>& features) {
    QVHoleFeature* feature = new QVHoleFeature;
    features.Add(feature);
    feature->SetEnd1CoEdges(candidate.end1CoEdges);
    feature->SetEnd2CoEdges(candidate.end2CoEdges);
    feature->SetFaces(candidate.faces);
    feature->SetEnd1BottomFaces(candidate.end1BottomFaces);
    feature->SetEnd2BottomFaces(candidate.end2BottomFaces);
    feature->SetBottomFacesBeyondRim(candidate.bottomFacesBeyondRim);
    feature->SetEnd1Faces(candidate.end1Faces);
    feature->SetEnd2Faces(candidate.end2Faces);
    feature->SetEnd1Type(candidate.end1Kind);
    feature->SetEnd2Type(candidate.end2Kind);
    feature->SetVolumeType(candidate.volumeType);
    feature->SetPartial(candidate.isPartialCandidate);

    // ClassifyHoleFace gives cylinders and cones one class; a half angle of about zero tells a
    // cylinder, which gets code 1 or 2. The class is tested too, because for a torus halfAngle
    // holds the minor radius.
    if (std::fabs(candidate.halfAngle) < QV_RESABS) {
        if (candidate.faceClass == HFC_CYLINDRICAL) candidate.faceClass = 1;
        else if (candidate.faceClass == HFC_CYLINDRICAL_APPROX) candidate.faceClass = 2;
    }
    const int shape = candidate.faceClass;
    feature->SetShape(shape);
    feature->SetHasProtrusion(candidate.hasProtrusion);

    QVHoleParam* param = nullptr;
    // The shape picks the record type, and MergePieces and ComputeProfileArcPoints rely on the
    // same ranges: a cone record for 1 to 4, a torus record for 5 to 8.
    if (shape >= 1 && shape <= 4) {
        QVHoleConeParam* cone = new QVHoleConeParam(feature);
        cone->SetHalfAngle(candidate.halfAngle);
        param = cone;
    } else if (shape == 5 || shape == 6) {
        QVHoleTorusParam* torus = new QVHoleTorusParam(feature);
        torus->SetMinorRadius(candidate.halfAngle);
        param = torus;
    } else if (shape == 7 || shape == 8) {
        // A sphere is stored as a torus with ring radius 0: radius 10 becomes minor radius 10, and
        // the candidate's radius is zeroed so that SetRadius below writes 0.
        QVHoleTorusParam* torus = new QVHoleTorusParam(feature);
        torus->SetMinorRadius(candidate.radius);
        candidate.radius = 0.0;
        param = torus;
    } else {
        param = new QVHoleParam(feature);
    }
    feature->SetHoleParam(param);

    param->SetRadius(candidate.radius);
    param->SetAxis(candidate.axis.x(), candidate.axis.y(), candidate.axis.z());
    param->SetAxisPoint(candidate.axisPoint);
    param->SetEnd1Extreme(candidate.end1Extreme);
    param->SetEnd1Other(candidate.end1Other);
    param->SetEnd2Extreme(candidate.end2Extreme);
    param->SetEnd2Other(candidate.end2Other);
    param->SetEnd1AxisPoint(candidate.end1AxisPoint);
    param->SetEnd2AxisPoint(candidate.end2AxisPoint);
    const QVPosition c1 = candidate.end1Extreme.project(candidate.axisPoint, candidate.axis);
    const QVPosition c2 = candidate.end2Extreme.project(candidate.axisPoint, candidate.axis);
    param->SetEnd1ExtremeOnAxis(c1.x(), c1.y(), c1.z());
    param->SetEnd2ExtremeOnAxis(c2.x(), c2.y(), c2.z());
    // FindLongestPiece and OverlapsSpan rely on the depth being the distance between these two
    // axis points.
    param->SetDepth(candidate.end1AxisPoint.distance(candidate.end2AxisPoint));
    param->SetEnd1Radius(candidate.end1Radius);
    param->SetEnd2Radius(candidate.end2Radius);
    param->SetVolumeType(candidate.volumeType);
    param->SetWrapAngle(candidate.wrapAngle);

    feature->SetEnd1BottomFace(candidate.end1BottomFace);
    feature->SetEnd2BottomFace(candidate.end2BottomFace);
    return feature;
}

// An early return leaves the profile fields as they were. points holds the start, middle and end
// of the arc, in that order.
void QVHoleRecognizer::ComputeProfileArcPoints(QVHoleFeature* feature) {
    if (!feature || !feature->GetHoleParam()) return;
    const int shape = feature->GetShape();
    if (shape < 5 || shape > 8) return;
    QVHoleTorusParam* torus = dynamic_cast<QVHoleTorusParam*>(feature->GetHoleParam());
    if (!torus) return;
    std::vector<QVPosition> points;
    AQVList<int>& faces = feature->GetFaces();
    int found = 0;
    // With two or more faces, an edge shared by the first two gives the profile; a single face has
    // no such partner, so a section through the torus is used instead.
    if (faces.GetCount() < 2) {
        found = GetTorusProfilePointsBySection(feature, torus, faces, points);
    } else {
        AQVList<int> a, b;
        QVTagList ea, eb;
        QVFace(faces[0]).GetEdges(ea);
        QVFace(faces[1]).GetEdges(eb);
        for (int i = 0; i < ea.GetCount(); ++i) a.Add(ea[i]);
        for (int i = 0; i < eb.GetCount(); ++i) b.Add(eb[i]);
        found = FindCommonEdgePoints(a, b, points);
    }
    if (!found || points.size() < 3) return;
    torus->SetProfileMiddle(points[1]);
    torus->SetProfileStart(points[0]);
    torus->SetProfileEnd(points[2]);
    QVPosition centre;
    QVVector radiusVector;
    QVUnitVector normal;
    // Three points fix one circle whatever their order; the centre is stored only when the fit
    // succeeds.
    const QVPosition arc[3] = {points[1], points[0], points[2]};
    if (FitCircleToPoints(arc, 3, centre, radiusVector, normal)) torus->SetProfileCentre(centre);
}
