// The pairing of a pocket's new sheet with the edges of a sheet face and with the pocket's faces.
#include <cmath>

#include "MIL/para/MDL/QVCoEdge.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketOrdering.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/profiler/ProfilerSheetMapping.h"
#include "pockets/profiler/ProfilerSupport.h"

namespace {

// Both the distance within which two end points count as one and the offset below which a sheet is
// left at its level.
constexpr double kFine = 1e-8;

} // namespace

// Keys are edges of the face, holes included, and values are the listed edges, so a caller walking
// the face's coedges can look up the listed edge that stands for each. Edges are compared by their
// two end points alone, in either order; the curve between them is not looked at. A listed edge
// without end points or without a partner gets no entry, and a null face gives an empty map.
AQVOrderedMap<int, int> MapCoincidentEdges(const QVTagList& edges, const QVFace& face) {
    AQVOrderedMap<int, int> map;
    if (face.IsNull())
        return map;
    QVTagList outer;
    QVTagList inner;
    GetFaceLoopEdges(face, &outer, &inner);
    QVTagList faceEdges;
    for (const QVTagList* loop : {&outer, &inner})
        for (int i = 0; i < loop->num_entry(); ++i)
            faceEdges.push(QVCoEdge((*loop)[i]).GetEdge().GetTag());
    for (int i = 0; i < edges.num_entry(); ++i) {
        QVPosition a;
        QVPosition b;
        if (!GetEdgeEndPoints(QVEdge(edges[i]), &a, &b))
            continue;
        for (int k = 0; k < faceEdges.num_entry(); ++k) {
            QVPosition c;
            QVPosition d;
            if (!GetEdgeEndPoints(QVEdge(faceEdges[k]), &c, &d))
                continue;
            if ((c.ArePosSame(a, kFine) && d.ArePosSame(b, kFine)) ||
                (c.ArePosSame(b, kFine) && d.ArePosSame(a, kFine))) {
                map.SetAt(faceEdges[k], edges[i]);
                // The first face edge that fits takes the listed edge, so one listed edge never
                // stands for two face edges.
                break;
            }
        }
    }
    return map;
}

// Expects a map keyed by the coedge's own edge, as MapCoincidentEdges builds it. Without an entry,
// or with a mapped tag of 0, the coedge's edge comes back and nothing is recorded; a replacement
// is recorded once even when several coedges lead to it.
QVEdge SubstituteMappedEdge(const QVCoEdge& coedge, const AQVOrderedMap<int, int>& map, QVTagList& recorded) {
    QVEdge edge = coedge.GetEdge();
    int mapped = 0;
    if (map.Lookup(edge.GetTag(), mapped) && mapped != 0) {
        edge = QVEdge(mapped);
        int index = 0;
        if (!FindTagInList(recorded, mapped, &index))
            recorded.push(mapped);
    }
    return edge;
}

AQVOrderedMap<int, int> MapPocketSheetEdges(QVMcPocketFeature* pocket,
                                            const AQVOrderedMap<int, int>& sheetEdgeFaces,
                                            const QVTagList& edges, const QVPosition& point, QVBody& sheet) {
    AQVOrderedMap<int, int> map;
    if (!pocket || sheet.IsNull())
        return map;
    const QVUnitVector axis = mcprofiler::UnitAxis(pocket->GetAxis());
    const QVPosition origin = mcprofiler::AsPosition(pocket->GetReferencePoint());
    // Signed height of the point over the origin along the axis. With the axis along z, the origin
    // at z = 0 and the point at z = 5, d is 5 and the sheet moves by -5; with the point at z = -3
    // it moves by +3 and the matching direction is reversed.
    const double d = (point - origin) % axis;
    // The sheet lies at the point's level, on the listed edges, and comes to the origin's level
    // along the axis from either side: its edges then lie straight along the axis from the listed
    // edges, which is how they are matched, and the pocket keeps its sheet at its origin level.
    QVUnitVector along = axis;
    const QVVector toPoint = point - origin;
    if (toPoint.len() > 0.0 && (toPoint / toPoint.len()) % axis < -QV_RESABS)
        along = QVUnitVector(-axis.x(), -axis.y(), -axis.z());
    if (std::fabs(d) > kFine)
        sheet.Transform(GetTranslateTransf(-d * axis));
    QVTagList sheetEdges;
    // Read after the move, because the match relies on the sheet's edges lying at the origin's
    // level while the listed edges stay at the point's.
    sheet.GetAllEdges(sheetEdges);
    AQVList<int> from;
    for (int i = 0; i < edges.num_entry(); ++i)
        from.Add(edges[i]);
    AQVList<int> to;
    for (int i = 0; i < sheetEdges.num_entry(); ++i)
        to.Add(sheetEdges[i]);
    MatchEdgesAlongDirection(from, to, sheetEdgeFaces, map, along);
    // A partial match is discarded as a whole: with 6 sheet edges and 5 entries the caller gets an
    // empty map. The pocket still takes the sheet below, so an empty result does not mean that the
    // pocket is unchanged.
    if (map.GetCount() != sheetEdges.num_entry())
        map.RemoveAll();
    // Handing the pocket the sheet it already holds keeps that sheet alive.
    if (pocket->GetSheetBodyTag() != sheet.GetTag())
        pocket->SetSheetBodyTag(sheet.GetTag());
    return map;
}

// Works on the sheet's first face alone. On a null sheet or one without faces, the three outputs
// keep what the caller put in them.
AQVOrderedMap<int, int> MapSheetFaceEdges(const QVTagList& edges, const QVBody& sheet, QVTagList& coedges,
                                          QVUnitVector& normal, QVPosition& point) {
    if (sheet.IsNull())
        return AQVOrderedMap<int, int>();
    QVTagList faces;
    sheet.GetAllFaces(faces);
    if (faces.num_entry() == 0)
        return AQVOrderedMap<int, int>();
    const QVFace face(faces[0]);
    QVTagList outer;
    GetFaceLoopEdges(face, &outer, nullptr);
    coedges = outer;
    QVPosition planePoint;
    QVUnitVector planeNormal;
    // On a face that is not planar, point and normal stay as they were, while the coedges and the
    // map are still delivered.
    if (GetPlanarFaceParams(face, planePoint, planeNormal)) {
        point = planePoint;
        normal = planeNormal;
    }
    return MapCoincidentEdges(edges, face);
}

void UpdatePocketFromSheet(const AQVList<int>& all, const AQVList<int>& sides, const AQVList<int>& first,
                           const AQVOrderedMap<int, int>& map, QVMcPocketFeature* pocket) {
    if (!pocket)
        return;
    AQVList<int> corners;
    for (int i = 0; i < sides.GetCount(); ++i) {
        // The index wraps, so the last side is also paired with the first: sides A, B, C give the
        // edges between A and B, B and C, C and A. The sides must therefore come in order round
        // the pocket; a pair with no common edge adds no corner.
        const int next = sides[(i + 1) % sides.GetCount()];
        const QVCoEdge between = GetCoEdgeBetweenFaces(QVFace(sides[i]), QVFace(next), nullptr);
        if (!between.IsNull())
            corners.AddUnique(between.GetEdge().GetTag());
    }
    pocket->SetEdgeFaceMap(map);
    pocket->GetEdgeList8() = corners;
    pocket->SetFaceList9(all);
    pocket->SetFaceList1(first);
    pocket->SetFaceList3(sides);
}
