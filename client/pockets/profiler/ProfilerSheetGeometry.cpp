/*
 * Positions a copy of a pocket's sheet at the level of a cluster sheet, finds the face that holds
 * a given point and compares the size of two faces. Levels and projections are taken from the
 * interior point of a face, moved along a direction or a plane normal. Size is judged by box
 * diagonal and by the area inside the outer loop, for which a temporary sheet is built when the
 * face has holes.
 */
#include "pockets/profiler/ProfilerSheetGeometry.h"
#include "pockets/profiler/ProfilerSupport.h"

#include <cmath>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVBox.h"
#include "geometry/QVTransf.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

using mcprofiler::Diagonal;

// The area inside the face's outer loop, holes not subtracted; 0 for a face that is not planar.
double OuterLoopArea(const QVFace& face) {
    QVPosition point;
    QVUnitVector normal;
    if (!GetPlanarFaceParams(face, point, normal))
        return 0.0;
    QVTagList inner;
    QVTagList outer;
    GetFaceLoopEdges(face, &outer, &inner);
    // Without holes the face's own area is already the wanted one. A 10 by 10 square with a 2 by 2
    // hole measures 96, so its outer edges are filled to get 100.
    if (inner.num_entry() == 0)
        return face.GetArea(0.1);
    QVTagList edges;
    for (int i = 0; i < outer.num_entry(); ++i)
        edges.push(QVCoEdge(outer[i]).GetEdge().GetTag());
    QVBody filled = TheModelOps().MakeSheetFromEdges(edges, nullptr, 0, normal, 0);
    // If the outline cannot be filled, the area with the holes taken out has to serve.
    if (filled.IsNull())
        return face.GetArea(0.1);
    const double area = filled.GetFirstFace().GetArea(0.1);
    // The filled sheet belongs to this function and is deleted once its area is read.
    filled.DeleteBody();
    return area;
}

} // namespace

int PlacePocketSheetCopy(const QVBody& pocketSheet, const QVBody& clusterSheet, const QVUnitVector& direction,
                         QVBody& placed) {
    placed = QVBody();
    if (clusterSheet.IsNull() || pocketSheet.IsNull())
        return 0;
    placed = pocketSheet.Copy();
    if (placed.IsNull())
        return 0;
    const QVPosition a = GetFaceInteriorPoint(pocketSheet.GetFirstFace());
    const QVPosition b = GetFaceInteriorPoint(clusterSheet.GetFirstFace());
    // The two interior points may also differ sideways; only the part along the direction is used,
    // so the copy keeps its place across it. A pocket sheet at height 2 and a cluster sheet at
    // height 10 give a move of 8.
    const double m = (b - a) % direction;
    return placed.Transform(GetTranslateTransf(m * direction)).IsOk();
}

int FindImprintFaceAtPoint(const QVTagList& edges, const QVPosition& point, QVFace& face) {
    for (int i = 0; i < edges.num_entry(); ++i) {
        QVFace first;
        QVFace second;
        GetEdgeFaces(QVEdge(edges[i]), first, second);
        // The wanted face may lie on either side of an imprinted edge, so both are tried before
        // the next edge.
        for (const QVFace& candidate : {first, second}) {
            if (!candidate.IsNull() && IsPointOnFace(candidate, point, 1) == 1) {
                face = candidate;
                return 1;
            }
        }
    }
    return 0;
}

int ProjectPocketPointOnSheet(QVMcPocketFeature* pocket, const QVBody& clusterSheet, QVPosition& point) {
    return ProjectPocketPointOnSheet(pocket, clusterSheet, point,
                                     [](const QVFace& f) { return GetFaceInteriorPoint(f); });
}

int ProjectPocketPointOnSheet(QVMcPocketFeature* pocket, const QVBody& clusterSheet, QVPosition& point,
                              const std::function<QVPosition(const QVFace&)>& floorPoint) {
    if (!pocket || clusterSheet.IsNull())
        return 0;
    const QVFace sheetFace = clusterSheet.GetFirstFace();
    if (sheetFace.IsNull() || GetFaceSurfaceKind(sheetFace) != 0)
        return 0;
    QVFace reference;
    const bool floor = pocket->GetFaceList4().GetCount() > 0;
    if (floor)
        reference = QVFace(pocket->GetFaceList4()[0]);
    else if (pocket->GetSheetBodyTag() != 0)
        reference = QVBody(pocket->GetSheetBodyTag()).GetFirstFace();
    if (reference.IsNull())
        return 0;
    QVPosition planePoint;
    QVUnitVector normal;
    if (!GetPlanarFaceParams(sheetFace, planePoint, normal))
        return 0;
    const QVPosition inside = floor ? floorPoint(reference) : GetFaceInteriorPoint(reference);
    // Takes out the height over the plane: on the plane z = 0, an inside point (3, 4, 7) becomes
    // (3, 4, 0). The result is not tested for lying within the sheet face.
    point = inside - ((inside - planePoint) % normal) * normal;
    return 1;
}

int CheckSheetFaceSize(const QVFace& profileFace, QVFace& sheetFace) {
    if (profileFace.IsNull() || sheetFace.IsNull())
        return 1;
    const double da = Diagonal(profileFace.GetBox());
    const double db = Diagonal(sheetFace.GetBox());
    const double t = da / 10.0;
    // A profile diagonal of 50 gives t = 5, so diagonals from 45 to 55 and an area difference up
    // to 25 pass. The diagonals come first because the areas, which may need a temporary sheet,
    // are then measured only when the boxes agree.
    if (std::fabs(da - db) > t || std::fabs(OuterLoopArea(profileFace) - OuterLoopArea(sheetFace)) > t * t) {
        sheetFace = QVFace();
        return 0;
    }
    return 1;
}

