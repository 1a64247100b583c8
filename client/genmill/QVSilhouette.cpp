#include "genmill/QVSilhouette.h"

#include <cmath>
#include <memory>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "containers/AQVLinList.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVVector.h"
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

}  // namespace

QVSilhouette::~QVSilhouette() {
    if (m_sheet) QVBody(m_sheet).DeleteBody();
    m_sheet = 0;
}

int IsFaceSeenAlong(const QVFace& face, const QVUnitVector& direction, int& flag1, int& flag2, int& along) {
    flag1 = flag2 = along = 0;
    int kind = 0, approximated = 0;
    QVPosition point;
    QVUnitVector axis;
    double first = 0.0, second = 0.0;
    if (!GetFaceSurfaceData(face, kind, approximated, point, axis, first, second)) return 1;
    if (kind == 0) {
        const QVUnitVector normal = face.GetPlaneNormal();
        if (std::fabs(DotForSilhouette(normal, direction)) < QV_RESABS) {
            along = 1;
            return 0;
        }
    } else if (kind == 1 && std::fabs(second) < QV_RESABS &&
               std::fabs(std::fabs(DotForSilhouette(axis, direction)) - 1.0) < QV_RESABS) {
        // A cylinder along the direction: its normals are all perpendicular to it.
        along = 1;
        return 0;
    }
    return 1;
}

int QVSilhouetteProjector::Project(const QVBody& body, const AQVList<int>& faces, const QVPosition&,
                                   const QVUnitVector& viewDirection, QVSilhouette*& result) {
    result = nullptr;
    m_setAside.RemoveAll();
    if (body.IsNull() || viewDirection == QVNullUnitVector) return 0;
    std::unique_ptr<QVSilhouette> made;
    try {
        made.reset(new QVSilhouette);
        QVSilhouette* silhouette = made.get();
        AQVList<int> seen;
        for (int i = 0; i < faces.GetCount(); ++i) {
            const QVFace face(faces[i]);
            int f1 = 0, f2 = 0, along = 0;
            const int isSeen = m_mode == 1 ? IsFaceSeenAlong(face, viewDirection, f1, f2, along) : 1;
            if (isSeen) {
                seen.Add(faces[i]);
                silhouette->m_faces.push_back({faces[i]});
            } else if (along) {
                m_setAside.Add(faces[i]);
            }
        }
        // The outline: the largest planar face across the direction, by the area its outer loop
        // encloses.
        double bestArea = 0.0;
        int bestFace = 0;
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
                if (silhouette->m_sheet) QVBody(silhouette->m_sheet).DeleteBody();
                silhouette->m_sheet = sheet.GetTag();
                bestArea = area;
                bestFace = seen[i];
                bestNormal = normal;
            } else {
                sheet.DeleteBody();
            }
        }
        if (bestFace != 0) {
            QVPosition planePoint;
            {
                QVTagList loopEdges;
                QVBody(silhouette->m_sheet).GetAllEdges(loopEdges);
                if (loopEdges.num_entry() > 0) planePoint = QVEdge(loopEdges[0]).GetMidPos();
            }
            AQVList<int> edgesDone;
            for (int i = 0; i < seen.GetCount(); ++i) {
                QVTagList coedges;
                GetFaceAllLoopEdges(QVFace(seen[i]), &coedges);
                for (int e = 0; e < coedges.num_entry(); ++e) {
                    const QVCoEdge coedge(coedges[e]);
                    const int edge = coedge.GetEdge().GetTag();
                    if (edge == 0 || !edgesDone.AddUnique(edge)) continue;
                    // The edge of a point loop (a cone's apex) has no geometry and so no middle
                    // to project: it is no outline edge.
                    if (coedge.GetLoop().IsDegenerate().GetValue() == 1) continue;
                    if (!EdgeLiesOnSheetOutline(QVBody(silhouette->m_sheet), QVEdge(edge), planePoint, bestNormal))
                        continue;
                    QVVisibleEdge visible;
                    visible.modelEdges.Add(edge);
                    silhouette->m_edges.push_back(visible);
                }
            }
        }
        result = made.release();
        return 1;
    } catch (...) {
        result = nullptr;
        return 0;
    }
}
