// The top profile sheet of an open 3-axis pocket seen along its floor normal: the outline of the
// floor region and the walls that lean over it is imprinted on a plane through the bottom
// reference point and the sheet it bounds is lifted by the pocket's depth; its edges are mapped
// to the walls straight along the axis from them. Also the plane face at the top reference point
// that stands in for a curved end face when a single curved wall is cut by it.
#include <algorithm>
#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVBox.h"
#include "geometry/QVInterval.h"
#include "geometry/QVParBox.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVUnitVector.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/McPocketPartBox.h"
#include "profiles/QVFaceUtil.h"

namespace {

QVUnitVector ProjectedTopAxis(const CMfgMcPocketInfo* record) {
    return QVUnitVector(record->m_axis[0], record->m_axis[1], record->m_axis[2]);
}

// A straight edge along the direction shrinks to a point when projected along it: it adds nothing
// to the outline and the imprint would refuse it. The chord between the ends is looked at first:
// the kind of a free-form edge's curve is dear to find, and it is asked only of an edge whose
// chord runs along the direction.
int EdgeRunsAlong(int edge, const QVUnitVector& direction) {
    const QVEdge e(edge);
    const QVVector chord = e.GetEndPos() - GetEdgeStartPos(e);
    if (!(chord.len() > QV_RESABS && parallel(chord, QVVector(direction))))
        return 0;
    return GetEdgeCurveKind(e) == 0 ? 1 : 0;
}

// The plane cut to the box as MakeBoxedPlaneSheet cuts it; none when that fails.
QVBody BoxedPlaneSheet(const QVSurface& plane, const QVUnitVector& normal, const QVBox& box) {
    QVBody sheet;
    if (CMfgMillingFeatureParameterizer().MakeBoxedPlaneSheet(plane, box, QVVector(normal), sheet) == 0) {
        if (!sheet.IsNull())
            sheet.DeleteBody();
        return QVBody();
    }
    return sheet;
}

// The planar sheet through the point square to the normal, as large as the box allows.
QVBody MakeBoxedPlaneAt(const QVPosition& point, const QVUnitVector& normal, const QVBox& box) {
    QVSurface plane;
    if (!QVModelOps().CreatePlane(point, normal, plane) || plane.IsNull())
        return QVBody();
    return BoxedPlaneSheet(plane, normal, box);
}

// The box that MakeBoxedPlaneSheet cuts a plane with: the box grown across the plane and a little
// all round.
QVBox PlaneCuttingBox(const QVBox& box, const QVUnitVector& normal) {
    QVBox grown = box;
    grown.offset_along_x(std::fabs(0.05 * normal.x()));
    grown.offset_along_y(std::fabs(0.05 * normal.y()));
    grown.offset_along_z(std::fabs(0.05 * normal.z()));
    grown.expand(0.001);
    return grown;
}

// 1 when the shadow of every edge along the normal on the plane through the point lies in the box:
// the corners of the edge's box, moved along the normal onto the plane, are all in it.
int ShadowInBox(const AQVList<int>& edges, const QVPosition& point, const QVUnitVector& normal, const QVBox& box) {
    for (int i = 0; i < edges.GetCount(); ++i) {
        const MILResult<QVBox> edgeBox = QVEdge(edges[i]).GetBox();
        if (!edgeBox.IsOk() || !(box >> GetProjectedBox(edgeBox.Value(), point, normal)))
            return 0;
    }
    return 1;
}

} // namespace

QVBody CMfgMcPocketMapper::MakeOutlinePlaneAt(const QVPosition& point, const QVUnitVector& normal, const QVBox& box,
                                              const AQVList<int>& edges) {
    // A plane oblique to the box is cut out of it by an imprint of the whole box, dearer than the
    // imprint of the outline. Where the outline's shadow lies inside the box, that imprint keeps
    // clear of the sheet's boundary (the cutting box is larger still), and a square of the plane's
    // parameters about the point that holds the cutting box's shadow takes the same imprint.
    QVSurface plane;
    if (!QVModelOps().CreatePlane(point, normal, plane) || plane.IsNull())
        return QVBody();
    const QVBox grown = PlaneCuttingBox(box, normal);
    QVBody sheet;
    if (QVModelOps().MakeSheetOfPlaneInBox(plane, grown, sheet) && !sheet.IsNull())
        return sheet;
    if (!box.empty() && ShadowInBox(edges, point, normal, box)) {
        double reach = 0.0;
        const QVPosition lo = grown.low(), hi = grown.high();
        for (int c = 0; c < 8; ++c) {
            const QVPosition corner((c & 1) ? hi.x() : lo.x(), (c & 2) ? hi.y() : lo.y(), (c & 4) ? hi.z() : lo.z());
            reach = std::max(reach, (corner - point).len());
        }
        const QVInterval side(-reach, reach);
        if (QVModelOps().MakeSheetFromSurface(plane, QVParBox(side, side), sheet) && !sheet.IsNull())
            return sheet;
    }
    return BoxedPlaneSheet(plane, normal, box);
}

int CMfgMcPocketMapper::MakeProjectedTopSheet(CMfgMcPocketInfo* record, QVBody& sheet, AQVOrderedMap<int, int>& map) {
    if (!record || record->m_axisClass != 1 || record->m_draftType == 1 || record->m_pocketKind != 1)
        return 0;
    AQVList<int> walls = record->m_csfFaces;
    walls.AddAllUnique(record->m_sffFaces);
    walls.AddAllUnique(record->m_vsfFaces);
    if (walls.GetCount() > 2) {
        // Walls that close into a ring bound the pocket all round: it is not open.
        AQVList<int> chain;
        if (QVFaceUtil().CollectConnectedFaces(walls, chain) == 1)
            return 0;
    }
    AQVList<int> overhang;
    int body = 0;
    QVVector n;
    if (FindFloorBodyAndNormal(record, record->m_csfFaces, overhang, body, n) == 0 || n.len() < QV_RESABS)
        return 0;
    const QVUnitVector up = normalise(n);
    if (body == 0)
        return 0;
    AQVList<int> region = record->m_cefFaces;
    region.AddAllUnique(record->m_bffFaces);
    region.AddAllUnique(overhang);
    AQVList<int> outline;
    AQVList<int> edges;
    if (CollectRegionOuterEdges(region, outline) == 1)
        for (int i = 0; i < outline.GetCount(); ++i)
            if (EdgeRunsAlong(outline[i], up) == 0)
                edges.Add(outline[i]);
    // The body's box, for the plane and for the reach of the imprint.
    const QVBox box = RunBodyBox(body);
    QVBody plane = MakeOutlinePlaneAt(record->m_bottomCentroid, up, box, edges);
    if (plane.IsNull())
        return 0;
    QVTagList before;
    plane.GetAllEdges(before);
    QVTagList fresh;
    if (edges.GetCount() != 0) {
        const double reach = box.empty() ? 0.0 : (box.high() - box.low()).len() + 1000.0 * QV_RESABS;
        if (reach > 0.0 && QVFaceUtil::ImprintEdgesAlongNormal(plane, edges, reach) == 1) {
            QVTagList after;
            plane.GetAllEdges(after);
            for (int i = 0; i < after.GetCount(); ++i)
                if (!before.find(after[i]))
                    fresh.push(after[i]);
        }
    }
    int made = 0;
    if (fresh.GetCount() != 0) {
        QVBody outlineSheet = TheModelOps().MakeSheetFromEdges(fresh, nullptr, 0, up, 0);
        if (!outlineSheet.IsNull()) {
            TranslateBodyByDepth(record, QVVector(up), outlineSheet.GetTag());
            AQVOrderedMap<int, int> outlineMap;
            MapSheetEdgesAlongAxis(record, outlineSheet.GetTag(), outlineMap);
            if (!sheet.IsNull())
                sheet.DeleteBody();
            sheet = outlineSheet;
            map = outlineMap;
            made = 1;
        }
    }
    plane.DeleteBody();
    return made;
}

void CMfgMcPocketMapper::MapSheetEdgesAlongAxis(CMfgMcPocketInfo* record, int sheet, AQVOrderedMap<int, int>& map) {
    if (!record || sheet == 0)
        return;
    AQVList<int> faces = record->m_ssfFaces;
    faces.AddAllUnique(record->m_csfFaces);
    faces.AddAllUnique(record->m_vsfFaces);
    faces.AddAllUnique(record->m_sffFaces);
    const QVVector d(ProjectedTopAxis(record));
    // The mid points of each face's edges, taken once.
    std::vector<std::vector<QVPosition>> mids;
    for (int f = 0; f < faces.GetCount(); ++f) {
        std::vector<QVPosition> points;
        QVTagList coedges;
        GetFaceAllLoopEdges(QVFace(faces[f]), &coedges);
        for (int c = 0; c < coedges.GetCount(); ++c)
            points.push_back(QVCoEdge(coedges[c]).GetEdge().GetMidPos());
        mids.push_back(points);
    }
    QVTagList edges;
    QVBody(sheet).GetAllEdges(edges);
    for (int i = 0; i < edges.GetCount(); ++i) {
        const QVPosition m = QVEdge(edges[i]).GetMidPos();
        int face = 0;
        for (int f = 0; f < faces.GetCount() && face == 0; ++f)
            for (std::size_t k = 0; k < mids[f].size() && face == 0; ++k) {
                const QVVector offset = m - mids[f][k];
                // A zero offset has no direction: an edge lying on the wall's edge is not across it.
                if (offset.len() > QV_RESABS && parallel(offset, d))
                    face = faces[f];
            }
        map.SetAt(edges[i], face);
    }
}

void CMfgMcPocketMapper::MakeTopPlaneFace(const CMfgMcPocketInfo* record, int face, int& body) {
    if (!record || face == 0 || QVFaceUtil().GetFaceKindCached(face) == 0)
        return;
    const QVVector axis(record->m_axis[0], record->m_axis[1], record->m_axis[2]);
    if (axis.len() < QV_RESABS)
        return;
    // The box is grown across the plane (MakeBoxedPlaneSheet), so a top reference point on the
    // body's top still gives a face.
    const QVBody owner = GetBodyOfFace(QVFace(face));
    if (owner.IsNull())
        return;
    const QVBody cap = MakeBoxedPlaneAt(record->m_topCentroid, normalise(axis), McPocketPartBox::Of(owner));
    if (!cap.IsNull())
        body = cap.GetTag();
}
