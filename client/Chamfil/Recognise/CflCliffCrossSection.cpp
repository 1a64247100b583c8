// Cliff suppression by cross-section: each wide fillet's surface is replaced by the surface that
// touches the fillet at the middle of its cross-section measured at the middle of its side-1 spring.
#include <cmath>
#include <vector>

#include "Chamfil/Recognise/CflChains.h"
#include "Chamfil/Recognise/CflCliffSuppressor.h"
#include "Chamfil/Recognise/CflSuppressorChains.h"
#include "Chamfil/Recognise/CflWorkAttribs.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILPartitionMark.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/SimGeomFit.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTransf.h"
#include "modelutil/TopologyAccessors.h"

int CflCliffSuppressor::SuppressByCrossSection(int body, CflChain* chain) {
    const int result = SuppressEdgeBlendsByCrossSection(body, chain);
    if (result == 0)
        NotifyFailure();
    return result;
}

int CflCliffSuppressor::SuppressEdgeBlendsByCrossSection(int body, CflChain* chain) {
    if (!chain)
        return 0;
    const AQVList<CflFeature*> feats = chain->GetFeatures();
    AQVList<int> surfaces, blendFaces, side1Faces, side2Faces, senses;
    std::vector<QVPosition> contacts;
    AQVList<CflFeature*> prepared;
    bool failed = false;
    for (int i = 0; i < feats.GetCount() && !failed; ++i) {
        CflFeature* f = feats[i];
        if (!f)
            continue;
        int sense = 1;
        QVPosition contact;
        if (f->GetTopologicalType() == 2 ||
            !MakeCrossSectionSurface(f, surfaces, side1Faces, side2Faces, sense, contact)) {
            failed = true;
            break;
        }
        blendFaces.Append(f->GetData()->GetBlendFaces().FirstOrZero());
        prepared.Append(f);
        contacts.push_back(contact);
        senses.Append(sense);
    }
    if (!failed && ReplaceBlendSurfaces(blendFaces, surfaces, senses) == 1) {
        for (int k = 0; k < prepared.GetCount(); ++k) {
            RecordCreatedEdge(prepared[k], blendFaces[k], side1Faces[k], body, 1, &contacts[k]);
            RecordCreatedEdge(prepared[k], blendFaces[k], side2Faces[k], body, 1, &contacts[k]);
            prepared[k]->SetSuppressed(1);
        }
        chain->SetSuppressed(1);
        return 1;
    }
    for (int i = 0; i < surfaces.GetCount(); ++i)
        if (surfaces[i] && MDLIsEntity(surfaces[i]))
            QVSurface(surfaces[i]).Delete();
    return 0;
}

int CflCliffSuppressor::MakeCrossSectionSurface(CflFeature* feature, AQVList<int>& surfaces,
                                                AQVList<int>& side1Faces, AQVList<int>& side2Faces,
                                                int& sense, QVPosition& contact) {
    if (!feature || !feature->GetData())
        return 0;
    const AQVList<int> s1 = SpringCoEdges(feature, 1), s2 = SpringCoEdges(feature, 2);
    if (s1.GetCount() == 0 || s2.GetCount() == 0)
        return 0;
    const QVCoEdge c1(s1[0]), c2(s2[0]);
    const int f1 = c1.GetAdjacentFace().GetTag(), f2 = c2.GetAdjacentFace().GetTag();
    double radius = 0.0;
    QVPosition mid, centre;
    QVUnitVector normal;
    int cross = 0;
    if (!MeasureCrossSection(c1, radius, mid, contact, normal, centre, cross))
        return 0;
    QVSurface surface;
    if (c1.GetSimpleCurveKind(nullptr, nullptr) == 0 && c2.GetSimpleCurveKind(nullptr, nullptr) == 0) {
        QVModelOps ops;
        if (ops.CreatePlane(contact, normal, surface) != 1)
            return 0;
    } else {
        QVCurve curve;
        QVUnitVector direction;
        if (!MakeShiftedIsoCurve(feature, contact, radius, cross, curve, direction))
            return 0;
        SweepCurve(curve, surface, direction);
        DeleteCurveEntity(curve);
    }
    if (surface.IsNull())
        return 0;
    sense = GetReplacementSense(contact, normal, surface);
    surfaces.Append(surface.GetTag());
    side1Faces.Append(f1);
    side2Faces.Append(f2);
    return 1;
}

int CflCliffSuppressor::MeasureCrossSection(const QVCoEdge& c1, double& radius, QVPosition& mid,
                                            QVPosition& contact, QVUnitVector& normal, QVPosition& centre,
                                            int& crossDirection) {
    radius = 0.0;
    const double t = c1.GetMidParam();
    c1.EvalAtParam(t, &mid, nullptr, nullptr);
    {
        const CoEdgeProxy side(c1);
        const CflSideGeom* geom = side.GetSideGeom();
        crossDirection = geom ? geom->GetParamAlongIndex() : 0;
    }
    const QVFace face = c1.GetFace();
    const QVSurface surface = GetSurfaceOfFace(face);
    double uv[2] = {0.0, 0.0};
    surface.GetParam(mid, uv);
    double u0 = 0.0, u1 = 0.0, v0 = 0.0, v1 = 0.0;
    GetFaceUVBox(face, u0, u1, v0, v1);
    double pairs[3][2] = {{uv[0], uv[1]}, {0.0, 0.0}, {0.0, 0.0}};
    if (crossDirection == 2) {
        const double um = 0.5 * (u0 + u1);
        double p[3][2] = {{u0, uv[1]}, {um, uv[1]}, {u1, uv[1]}};
        std::copy(&p[0][0], &p[0][0] + 6, &pairs[0][0]);
    } else if (crossDirection == 1) {
        const double vm = 0.5 * (v0 + v1);
        double p[3][2] = {{uv[0], v0}, {uv[0], vm}, {uv[0], v1}};
        std::copy(&p[0][0], &p[0][0] + 6, &pairs[0][0]);
    }
    QVPosition points[3];
    QVUnitVector normals[3];
    for (int i = 0; i < 3; ++i)
        surface.Evaluate(pairs[i][0], pairs[i][1], points[i], normals[i]);
    contact = points[1];
    normal = normals[1];
    const MILResult<int> faceSense = MILFace(face.GetTag()).GetSense();
    if (faceSense.IsOk() && faceSense.GetValue() == 0)
        normal = -normal;
    QVVector radiusVector;
    QVUnitVector planeNormal;
    const int fitted = FitCircleToPoints(points, 3, centre, radiusVector, planeNormal);
    radius = fitted ? radiusVector.len() : 0.0;
    // The working edge attribute the measure made goes again, whether or not the fit succeeded.
    RemoveCflEdgeAttrib(c1.GetEdge());
    return fitted ? 1 : 0;
}

int CflCliffSuppressor::MakeShiftedIsoCurve(const CflFeature* feature, const QVPosition& contact,
                                            double radius, int crossDirection, QVCurve& curve,
                                            QVUnitVector& direction) {
    if (!feature || !feature->GetData())
        return 0;
    const QVFace face(feature->GetData()->GetBlendFaces().FirstOrZero());
    const QVSurface surface = GetSurfaceOfFace(face);
    double uv[2] = {0.0, 0.0};
    surface.GetParam(contact, uv);
    if (crossDirection != 1 && crossDirection != 2)
        return 0;
    QVCurve iso;
    surface.MakeIsoparamCurve(iso, crossDirection == 2 ? 0 : 1, crossDirection == 2 ? uv[0] : uv[1]);
    if (iso.IsNull())
        return 0;
    double t = 0.0;
    GetCurveParamAt(iso, contact, &t);
    QVUnitVector tangent;
    EvalCurveAt(iso, t, &tangent);
    const QVUnitVector n = face.GetNormalAtPos(contact);
    const QVUnitVector side = normalise(QVVector(n) * QVVector(tangent));
    direction = -side;
    const CflGeom* geom = feature->GetGeom();
    if (!geom) {
        DeleteCurveEntity(iso);
        return 0;
    }
    double theta = 0.0;
    if (geom->GetKind() == 1)
        theta = static_cast<const CflConstEdgeFillet*>(geom)->GetAngle();
    if (geom->GetKind() == 2)
        theta = static_cast<const CflVariableEdgeFillet*>(geom)->GetAngle();
    const QVVector shift = (1.5 * radius * std::tan(theta / 4.0)) * QVVector(side);
    QVTransf move;
    move.set_translation_part(shift);
    MILCurve moved;
    MILCurve(iso.GetTag()).Transform(move, moved);
    DeleteCurveEntity(iso);
    curve = QVCurve(moved.GetTag());
    return curve.IsNull() ? 0 : 1;
}

int CflCliffSuppressor::SweepCurve(const QVCurve& curve, QVSurface& surface, const QVVector& direction) {
    QVModelOps ops;
    return ops.SweepCurve(curve, direction, surface);
}
