#include "genmill/QVSilhouette.h"

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include <cmath>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "containers/AQVLinList.h"
#include "genmill/FaceOrientation.h"
#include "geometry/QVTolerance.h"
#include "modelutil/PlanarLoopSheet.h"
#include "modelutil/TopologyAccessors.h"

namespace {

double DotForSilhouette(const QVUnitVector& a, const QVUnitVector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// 1 when the middle of the edge, projected onto the plane of the sheet's face, lies on an edge of
// the sheet.
int EdgeLiesOnSheetOutline(const QVBody& sheet, const QVEdge& edge, const QVPosition& planePoint,
                           const QVUnitVector& normal) {
    const QVPosition mid = edge.GetMidPos();
    const double offset = (mid[0] - planePoint[0]) * normal[0] + (mid[1] - planePoint[1]) * normal[1] +
                          (mid[2] - planePoint[2]) * normal[2];
    const QVPosition onPlane(mid[0] - offset * normal[0], mid[1] - offset * normal[1], mid[2] - offset * normal[2]);
    QVTagList edges;
    sheet.GetAllEdges(edges);
    for (int i = 0; i < edges.num_entry(); ++i)
        if (QVEdge(edges[i]).IsOnEdge(onPlane)) return 1;
    return 0;
}

// 1 when one of the faces has a free-form surface standing in for another kind.
int HasFreeFormFace(const AQVList<int>& faces) {
    for (int i = 0; i < faces.GetCount(); ++i) {
        int kind = 0, approximated = 0;
        if (GetFaceSurfaceKindAndApprox(QVFace(faces[i]), kind, approximated) && approximated) return 1;
    }
    return 0;
}

// 1 when the silhouette is not the exact union of the projections: one of its edges comes from no
// model edge, or it has more edges than the body, as when projections of free-form faces meet only
// within the spline tolerance and their union keeps slivers and seams.
int IsSilhouetteInexact(const QVBody& body, const genmill::QVVisibilityInfo& info) {
    if (info.GetSilhouetteBody() == 0) return 1;
    const AQVList<QVVisibleEdge*>& visible = info.GetVisibleEdges();
    for (int i = 0; i < visible.GetCount(); ++i)
        if (visible[i]->m_modelEdges.GetCount() == 0) return 1;
    QVTagList outline, model;
    QVBody(info.GetSilhouetteBody()).GetAllEdges(outline);
    body.GetAllEdges(model);
    return outline.num_entry() > model.num_entry() ? 1 : 0;
}

}  // namespace

int IsFaceSeenAlong(const QVFace& face, const QVUnitVector& direction, int& flag1, int& flag2, int& along) {
    flag1 = flag2 = 1;
    along = 0;
    return ClassifyFaceAgainst(face, direction, flag1, flag2, along);
}

int QVSilhouetteProjector::Project(const QVBody& body, const AQVList<int>& faces, const QVPosition& viewPoint,
                                   const QVUnitVector& viewDirection, QVSilhouette*& result) {
    result = nullptr;
    if (body.IsNull() || viewDirection == QVNullUnitVector) return 0;
    genmill::QVVisibilityInfo* info = nullptr;
    int ok = 0;
    try {
        // The union of projections of the body's faces has no more edges than a small multiple of
        // the body's; beyond that the outlines are traced ones and every further boolean only
        // grows them, so the analysis stops and the outline method answers instead.
        QVTagList modelEdges;
        body.GetAllEdges(modelEdges);
        m_projector.SetEdgeLimit(2 * modelEdges.num_entry() + 16);
        // Only a result with a free-form face among the faces is ever thrown away as inexact.
        const int freeForm = HasFreeFormFace(faces);
        m_projector.SetStopWhenInexact(m_stopWhenInexact && freeForm);
        ok = m_projector.Analyse(body, faces, viewPoint, viewDirection, info);
        // An analysis stopped as too complex, or before the silhouette as sure to end inexact, is
        // answered by the outline method, as the finished analysis would have been (that answer
        // reads only the faces, the side faces and the direction).
        if (ok != 1 && (m_projector.WasTooComplex() || m_projector.WasInexact())) {
            delete info;
            info = nullptr;
            AQVList<int> sideFaces;
            m_projector.GetSideFaces(sideFaces);
            result = new QVSilhouette;
            if (!ProjectByOutline(faces, sideFaces, viewDirection, *result)) {
                delete result;
                result = nullptr;
            }
        } else if (ok == 1 && info) {
            result = new QVSilhouette;
            if (freeForm && IsSilhouetteInexact(body, *info)) {
                // The projection of free-form faces is not exact here: the outline of the largest
                // face across the direction stands in for it.
                info->Destroy();
                AQVList<int> sideFaces;
                m_projector.GetSideFaces(sideFaces);
                if (!ProjectByOutline(faces, sideFaces, viewDirection, *result)) {
                    delete result;
                    result = nullptr;
                }
            } else {
                info->MoveTo(*result);
            }
        }
    } catch (...) {
        delete result;
        result = nullptr;
        ok = 0;
    }
    delete info;
    return result ? 1 : 0;
}

int QVSilhouetteProjector::ProjectByOutline(const AQVList<int>& faces, const AQVList<int>& sideFaces,
                                            const QVUnitVector& viewDirection, QVSilhouette& result) {
    AQVList<int> seen;
    for (int i = 0; i < faces.GetCount(); ++i)
        if (!sideFaces.Find(faces[i])) seen.Add(faces[i]);
    // The outline: the largest planar face across the direction, by the area its outer loop
    // encloses.
    double bestArea = 0.0;
    int sheetTag = 0;
    QVUnitVector bestNormal;
    for (int i = 0; i < seen.GetCount(); ++i) {
        const QVFace face(seen[i]);
        const QVUnitVector normal = face.GetPlaneNormal();
        if (normal == QVNullUnitVector || std::fabs(std::fabs(DotForSilhouette(normal, viewDirection)) - 1.0) >= QV_RESABS)
            continue;
        QVBody sheet;
        if (!MakeSheetFromFaceLoop(face, face.GetOuterLoop(), sheet, 0) || sheet.IsNull()) continue;
        const double area = sheet.GetFirstFace().GetArea();
        if (area > bestArea + QV_RESABS) {
            if (sheetTag) QVBody(sheetTag).DeleteBody();
            sheetTag = sheet.GetTag();
            bestArea = area;
            bestNormal = normal;
        } else {
            sheet.DeleteBody();
        }
    }
    if (sheetTag == 0) return 0;
    result.SetSilhouetteBody(sheetTag);
    QVPosition planePoint;
    {
        QVTagList loopEdges;
        QVBody(sheetTag).GetAllEdges(loopEdges);
        if (loopEdges.num_entry() > 0) planePoint = QVEdge(loopEdges[0]).GetMidPos();
    }
    AQVList<QVVisibleEdge*> visible;
    AQVList<int> edgesDone;
    for (int i = 0; i < seen.GetCount(); ++i) {
        QVTagList coedges;
        GetFaceAllLoopEdges(QVFace(seen[i]), &coedges);
        for (int e = 0; e < coedges.num_entry(); ++e) {
            const QVCoEdge coedge(coedges[e]);
            const int edge = coedge.GetEdge().GetTag();
            if (edge == 0 || !edgesDone.AddUnique(edge)) continue;
            // The edge of a point loop (a cone's apex) has no geometry and so no middle to project.
            if (coedge.GetLoop().IsDegenerate().GetValue() == 1) continue;
            if (!EdgeLiesOnSheetOutline(QVBody(sheetTag), QVEdge(edge), planePoint, bestNormal)) continue;
            auto* x = new QVVisibleEdge;
            x->m_modelEdges.Add(edge);
            visible.Add(x);
        }
    }
    result.SetVisibleEdges(visible);
    return 1;
}
