#include "Chamfil/Recognise/CflCliffSuppressor.h"

#include <cmath>
#include <utility>
#include <vector>

#include "Chamfil/Recognise/CflChains.h"
#include "Chamfil/Recognise/CflSuppressorChains.h"
#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILPartitionMark.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/SimGeomFit.h"
#include "featuremodel/CflRecords.h"
#include "featuremodel/QVCurveUtil.h"
#include "featuremodel/QVOutcome.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// The local code of "CFL_SUPPRESSION_CLIFF_EDGE_FILLET_FAILED" in the chamfer and fillet errors.
constexpr int kCliffCliffFailed = 12;

CflFeatureData* CliffDataOf(const CflFeature* feature) {
    return feature ? feature->GetData() : nullptr;
}

bool CliffWithinZero(double length) {
    return length > -QV_RESABS && length < QV_RESABS;
}

QVUnitVector CliffUnit(const QVVector& v) {
    return normalise(v);
}

void CliffDeleteSurfaces(const AQVList<int>& surfaces) {
    for (int i = 0; i < surfaces.GetCount(); ++i)
        if (surfaces[i] && MDLIsEntity(surfaces[i]))
            QVSurface(surfaces[i]).Delete();
}

} // namespace

void CflCliffSuppressor::NotifyFailure() const {
    QVOutcome outcome(make_category_error_code(CFL_SUPPRESSION_ERROR_CATEGORY, kCliffCliffFailed));
    aqv_notify_application(make_category_error_code(QV_BASE_CATEGORY, 0), &outcome);
}

AQVList<int> CflCliffSuppressor::SpringCoEdges(const CflFeature* feature, int side) {
    AQVList<int> out;
    CflFeatureData* data = CliffDataOf(feature);
    if (!data)
        return out;
    out = side == 1 ? data->GetSide1Edges() : data->GetSide2Edges();
    const AQVList<int>& faces = side == 1 ? data->GetSide1Faces() : data->GetSide2Faces();
    if (out.GetCount() == 0 && faces.GetCount() > 0) {
        const QVCoEdge c =
            GetCoEdgeBetweenFaces(QVFace(data->GetBlendFaces().FirstOrZero()), QVFace(faces[0]), nullptr);
        if (!c.IsNull())
            out.Append(c.GetTag());
    }
    return out;
}

int CflCliffSuppressor::Suppress(int body, CflChain* chain) {
    if (!chain)
        return 0;
    const QVBody handle(body);
    MILPartitionMark mark;
    mark.Make(handle);
    std::vector<std::pair<CflFeature*, int>> flags;
    const AQVList<CflFeature*> feats = chain->GetFeatures();
    int edgeBlends = 0;
    for (int i = 0; i < feats.GetCount(); ++i) {
        if (!feats[i])
            continue;
        flags.emplace_back(feats[i], feats[i]->IsSuppressed());
        if (feats[i]->GetTopologicalType() != 2)
            ++edgeBlends;
    }
    auto undo = [&]() {
        if (mark.GetTag() != 0) {
            mark.GoTo(handle);
            mark.Delete(handle);
        }
        for (const auto& [f, flag] : flags)
            f->SetSuppressed(flag);
    };
    if (SuppressVertexBlends(body, chain) != 1) {
        undo();
        return 0;
    }
    if (edgeBlends == 0) {
        // Nothing is left to replace: the chain is done with its vertex blends.
        chain->SetSuppressed(1);
        mark.Delete(handle);
        return 1;
    }
    const int result = SuppressEdgeBlends(body, chain);
    if (result == 0) {
        undo();
        NotifyFailure();
        return 0;
    }
    mark.Delete(handle);
    return result;
}

int CflCliffSuppressor::SuppressVertexBlends(int body, CflChain* chain) {
    if (!chain)
        return 0;
    const AQVList<CflFeature*> feats = chain->GetFeatures();
    AQVList<int> faces;
    for (int i = 0; i < feats.GetCount(); ++i) {
        CflFeatureData* data = CliffDataOf(feats[i]);
        if (feats[i] && feats[i]->GetTopologicalType() == 2 && data && data->GetBlendFaces().GetCount() > 0)
            faces.AddUnique(data->GetBlendFaces()[0]);
    }
    if (faces.GetCount() == 0)
        return 1;
    QVTagList tags;
    faces.CopyToTagList(tags);
    QVBody handle(body);
    const int r = handle.DeleteFaces(tags);
    if (r == 1)
        for (int i = 0; i < feats.GetCount(); ++i)
            if (feats[i] && feats[i]->GetTopologicalType() == 2)
                feats[i]->SetSuppressed(1);
    return r == 1 ? 1 : 0;
}

int CflCliffSuppressor::SuppressEdgeBlends(int body, CflChain* chain) {
    if (!chain)
        return 0;
    const AQVList<CflFeature*> feats = chain->GetFeatures();
    AQVList<int> surfaces, blendFaces, side1Faces, senses;
    AQVList<CflFeature*> prepared;
    bool failed = false;
    for (int i = 0; i < feats.GetCount() && !failed; ++i) {
        CflFeature* f = feats[i];
        if (!f || f->GetTopologicalType() == 2)
            continue;
        CflFeatureData* data = CliffDataOf(f);
        const int blendFace = data ? data->GetBlendFaces().FirstOrZero() : 0;
        const AQVList<int> s1 = SpringCoEdges(f, 1), s2 = SpringCoEdges(f, 2);
        if (s1.GetCount() == 0 || s2.GetCount() == 0 || !CheckSecondSideSpring(blendFace, s2) ||
            (checkEndCaps != 0 && !CheckEndCaps(f, s1, s2))) {
            failed = true;
            break;
        }
        const QVCoEdge c1(s1[0]), c2(s2[0]);
        const int side1Face = c1.GetAdjacentFace().GetTag();
        QVSurface surface;
        if (!MakeBoundaryPlane(c2, surface) && !MakeBoundarySweep(c2, surface)) {
            failed = true;
            break;
        }
        const int sense = GetReplacementSense(c2.GetMidPos(), CoEdgeFaceNormalAtMid(c2), surface);
        surfaces.Append(surface.GetTag());
        blendFaces.Append(blendFace);
        side1Faces.Append(side1Face);
        senses.Append(sense);
        prepared.Append(f);
    }
    // A failed run leaves no surface of its own behind.
    if (failed || ReplaceBlendSurfaces(blendFaces, surfaces, senses) == 0) {
        CliffDeleteSurfaces(surfaces);
        return 0;
    }
    for (int k = 0; k < prepared.GetCount(); ++k) {
        RecordCreatedEdge(prepared[k], blendFaces[k], side1Faces[k], body, 0, nullptr);
        prepared[k]->SetSuppressed(1);
    }
    bool all = true;
    for (int i = 0; i < feats.GetCount(); ++i)
        if (feats[i] && !feats[i]->IsSuppressed())
            all = false;
    if (all)
        chain->SetSuppressed(1);
    return 1;
}

int CflCliffSuppressor::CheckSecondSideSpring(int blendFace, const AQVList<int>& side2) const {
    if (side2.GetCount() == 0)
        return 1;
    const QVCurve curve(MILEdge(QVCoEdge(side2[0]).GetEdge()).GetCurve().GetTag());
    const int kind = GetCurveKind(curve);
    if (kind != 0 && kind != 1)
        return 1;
    AQVList<int> same;
    AqvLinkList<int> coedges;
    MILFace(blendFace).GetCoEdges(coedges);
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCurve other(MILEdge(QVCoEdge(coedges[i]).GetEdge()).GetCurve().GetTag());
        if (GetCurveKind(other) == kind && QVCurveUtil::AreCurvesCoincident(curve, other))
            same.Append(coedges[i]);
    }
    return AreCoEdgesConnected(same);
}

double CflCliffSuppressor::GetFilletRadius(const CflFeature* feature) {
    const CflGeom* geom = feature ? feature->GetGeom() : nullptr;
    if (!feature || feature->GetType() != 1 || !geom)
        return 0.0;
    if (geom->GetKind() == 1)
        return static_cast<const CflConstEdgeFillet*>(geom)->GetRadius();
    if (geom->GetKind() == 3)
        return static_cast<const CflVertexFillet*>(geom)->GetRadius();
    if (geom->GetKind() == 2) {
        const auto* v = static_cast<const CflVariableEdgeFillet*>(geom);
        return v->GetSampleCount() > 0 ? v->GetRadii()[0] : 0.0;
    }
    return 0.0;
}

int CflCliffSuppressor::CheckEndCaps(const CflFeature* feature, const AQVList<int>& side1,
                                     const AQVList<int>& side2) const {
    CflFeatureData* data = CliffDataOf(feature);
    if (!feature || side1.GetCount() == 0 || side2.GetCount() == 0 || !data)
        return 1;
    const double radius = GetFilletRadius(feature);
    const QVCoEdge q(side2[0]), r(side1[0]);
    QVTagList all;
    GetFaceAllLoopEdges(QVFace(data->GetBlendFaces().FirstOrZero()), &all);
    const double tolerance = QV_RESABS;
    for (int i = 0; i < all.GetCount(); ++i) {
        if (side1.Find(all[i]) || side2.Find(all[i]))
            continue;
        const QVCoEdge e(all[i]);
        const QVFace f2 = q.GetAdjacentFace(), end = e.GetAdjacentFace();
        if (GetFaceSurfaceKind(f2) != 0 || GetFaceSurfaceKind(end) != 0)
            continue;
        QVPosition p2, p1;
        if (!FindCommonEndPosition(e.GetEdge(), q.GetEdge(), &p2, &tolerance) ||
            !FindCommonEndPosition(e.GetEdge(), r.GetEdge(), &p1, &tolerance))
            continue;
        double t = 0.0;
        const QVCurve curve(MILEdge(e.GetEdge()).GetCurve().GetTag());
        if (!GetCurveParamAt(curve, p1, &t))
            continue;
        const QVUnitVector tangent = e.MILCoEdge::GetTangentAtParam(t).GetValue();
        const QVUnitVector n2 = f2.GetPlaneNormal(), ne = end.GetPlaneNormal();
        const QVPosition lifted = p2 + 0.01 * QVVector(n2);
        const QVPosition projected = lifted.project_on_plane(p2, ne);
        const QVUnitVector v = CliffUnit(projected - p2);
        QVPosition x;
        if (!ClosestPointOnSecondLine(p2, p1, QVVector(v), QVVector(tangent), x))
            return 0;
        if (x.distance(p2) > std::fabs(radius) + QV_RESABS)
            return 0;
    }
    return 1;
}

int CflCliffSuppressor::MakeBoundaryPlane(const QVCoEdge& c2, QVSurface& surface) const {
    const QVCoEdge s = GetPartnerCoEdge(c2);
    if (s.IsNull())
        return 0;
    QVPosition p;
    QVUnitVector t, n;
    if (!s.EvalAtParam(s.GetMidParam(), &p, &t, &n))
        return 0;
    const bool smooth = CflIsSmoothEdge(c2.GetEdge().GetTag()) != 0;
    QVVector normal = smooth ? QVVector(n) : QVVector(CliffUnit(QVVector(t) * QVVector(n)));
    const QVPosition start = GetCoEdgeStartPos(s), mid = s.GetMidPos(), end = GetCoEdgeEndPos(s);
    const QVVector a = mid - start, b = mid - end;
    auto leaves = [&](const QVVector& d) {
        return d.len() > QV_RESABS && std::fabs(QVVector(CliffUnit(d)) % normal) > QV_RESABS;
    };
    if (leaves(a) || leaves(b)) {
        if (!smooth)
            return 0;
        normal = QVVector(CliffUnit(a * b));
        if (CliffWithinZero(normal.len()))
            normal = QVVector(CliffUnit(a * (start - end)));
        if (CliffWithinZero(normal.len()))
            normal = QVVector(CliffUnit(b * (start - end)));
        if (CliffWithinZero(normal.len()) && s.GetSimpleCurveKind(nullptr, nullptr) == 1) {
            QVPosition centre;
            QVVector axis;
            double radius = 0.0;
            if (QVEdge(s.GetEdge()).GetCircleParams(centre, axis, radius))
                normal = QVVector(CliffUnit(axis));
        }
        if (CliffWithinZero(normal.len()))
            return 0;
        if (normal % QVVector(n) < 0.0)
            normal = -1.0 * normal;
    }
    QVModelOps ops;
    return ops.CreatePlane(p, normal, surface) == 1 ? 1 : 0;
}

int CflCliffSuppressor::MakeBoundarySweep(const QVCoEdge& c2, QVSurface& surface) const {
    const QVCoEdge s = GetPartnerCoEdge(c2);
    if (s.IsNull())
        return 0;
    const QVCurve curve(MILEdge(s.GetEdge()).GetCurve().GetTag());
    if (curve.IsNull())
        return 0;
    QVPosition p;
    QVUnitVector t, n;
    if (!s.EvalAtParam(s.GetMidParam(), &p, &t, &n))
        return 0;
    const QVUnitVector nb = CoEdgeFaceNormalAtMid(c2);
    QVVector d;
    if (CflIsSmoothEdge(c2.GetEdge().GetTag())) {
        QVPosition p2;
        QVUnitVector t2, n2;
        if (!c2.EvalAtParam(c2.GetMidParam(), &p2, &t2, &n2))
            return 0;
        d = QVVector(CliffUnit(QVVector(n2) * QVVector(t2)));
    } else {
        d = QVVector(n);
        if ((QVVector(n) * QVVector(nb)) % QVVector(t) > 0.0)
            d = -1.0 * d;
    }
    QVModelOps ops;
    return ops.SweepCurve(curve, d, surface) == 1 ? 1 : 0;
}

int CflCliffSuppressor::GetReplacementSense(const QVPosition& point, const QVUnitVector& normal,
                                            const QVSurface& surface) {
    double uv[2] = {0.0, 0.0};
    surface.GetParam(point, uv);
    QVPosition at;
    QVUnitVector n;
    surface.Evaluate(uv[0], uv[1], at, n);
    return QVVector(normal) % QVVector(n) < 0.0 ? 0 : 1;
}

int CflCliffSuppressor::ReplaceBlendSurfaces(const AQVList<int>& faces, const AQVList<int>& surfaces,
                                             const AQVList<int>& senses) {
    if (faces.GetCount() == 0)
        return 0;
    QVTagList f, s;
    faces.CopyToTagList(f);
    surfaces.CopyToTagList(s);
    std::vector<int> sense;
    for (int i = 0; i < senses.GetCount(); ++i)
        sense.push_back(senses[i]);
    QVModelOps ops;
    return ops.ReplaceFaceSurfaces(f, s, sense.data()) == 1 ? 1 : 0;
}

int CflCliffSuppressor::ReplaceFaceSurface(int face, int surface, int sense) {
    QVModelOps ops;
    return ops.ReplaceFaceSurface(QVFace(face), QVSurface(surface), sense);
}

int CflCliffSuppressor::RecordCreatedEdge(CflFeature* feature, int blendFace, int face, int body, int mode,
                                          const QVPosition* position) {
    CflFeatureData* data = CliffDataOf(feature);
    if (!feature || !data || !feature->GetEdgeFeatures())
        return 0;
    const AQVList<int> s1 = data->GetSide1Faces(), s2 = data->GetSide2Faces();
    const AQVList<int> faces = CflBodyFaces(body);
    if (!faces.Find(face))
        return 0;
    int edge = 0;
    if (faces.Find(blendFace)) {
        const QVCoEdge c = GetCoEdgeBetweenFaces(QVFace(blendFace), QVFace(face), nullptr);
        edge = c.IsNull() ? 0 : c.GetEdge().GetTag();
    } else {
        const AQVList<int>& other = s1.Find(face) ? s2 : s1;
        if (other.GetCount() == 0)
            return 0;
        const QVCoEdge c = GetCoEdgeBetweenFaces(QVFace(face), QVFace(other[0]), nullptr);
        if (!c.IsNull()) {
            edge = c.GetEdge().GetTag();
        } else {
            const AQVList<int> coedges = CflFaceLoopCoEdges(face);
            for (int i = 0; i < coedges.GetCount() && !edge; ++i) {
                const int across = CflFaceAcross(coedges[i]);
                int convex = 0;
                if (!across || !GetSharedEdgeConvexity(QVFace(across), QVFace(other[0]), convex))
                    continue;
                if (position && !IsPointOnFace(QVFace(across), *position, 0))
                    continue;
                edge = QVCoEdge(coedges[i]).GetEdge().GetTag();
            }
        }
    }
    if (edge == 0)
        return 0;
    const QVCoEdge first(MILEdge(edge).GetFirstCoEdge().GetTag());
    const int own = first.GetFace().GetTag(), partner = CflFaceAcross(first.GetTag());
    int flag = 0;
    if (s1.Find(face)) {
        flag = s1.Find(own) ? 1 : s2.Find(own) ? 0 : s1.Find(partner) ? 0 : s2.Find(partner) ? 1 : 0;
    } else if (s2.Find(face)) {
        flag = s1.Find(own) ? 0 : s2.Find(own) ? 1 : s1.Find(partner) ? 1 : s2.Find(partner) ? 0 : 0;
    }
    const int side = mode == 1 ? (s2.Find(face) && !s1.Find(face) ? 2 : 1) : data->GetEndKind();
    auto* record = new CflEdgeFeature(edge, flag);
    record->SetSide(side);
    feature->GetEdgeFeatures()->Append(record);
    return 1;
}
