// The projection of one face: the ways tried in turn (a flat face moved onto the plane, the loops
// projected exactly or imprinted, a cylinder or cone across its axis, the outline, the box) and the
// map from the projected sheet's edges to the model edges.
#include <cmath>
#include <utility>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/QVModelOpsSupport.h"
#include "genmill/FaceOrientation.h"
#include "genmill/QVProjectionSteps.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFaceUtil.h"

namespace genmill {

using namespace projecting;

namespace {

// 1 when no face normal at the middle of the face's co-edges points against the direction.
int EdgeNormalsOnOneSide(int face, const QVUnitVector& direction) {
    AqvLinkList<int> coedges;
    QVFace(face).GetCoEdges(coedges);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge coedge(coedges[i]);
        // A point loop (a cone's apex) has no curve and so no middle.
        if (coedge.GetLoop().IsDegenerate().GetValue() == 1) continue;
        const QVUnitVector n = CoEdgeFaceNormalAtMid(coedge);
        if (n[0] * direction[0] + n[1] * direction[1] + n[2] * direction[2] < -QV_RESABS) return 0;
    }
    return 1;
}

}  // namespace

namespace projecting {

// Sheet edge to model edge, matched by the projected middle of the model edge; with `wholeEdges` by
// its projected ends as well, for a projection across a cylinder's or cone's axis (an end arc that
// turns through the outline there has its middle's projection at the end of its segment, where a side
// of the projection begins that no model edge need lie behind).
void RebuildEdgeMap(QVFaceProjection& projection, const QVPosition& planePoint, const QVUnitVector& direction,
                    bool wholeEdges) {
    projection.m_edgeMap.RemoveAll();
    if (projection.m_projectedBody == 0) return;
    const QVTagList sheetEdges = EdgesOf(QVBody(projection.m_projectedBody));
    AqvLinkList<int> modelEdges;
    GetFaceEdges(QVFace(projection.m_face), modelEdges);
    // Edges of a free-form face lie on their projections only within the spline tolerance.
    int type = 7, fromCache = 0;
    QVFace(projection.m_face).GetSurfaceType(type, fromCache);
    const double tolerance = fromCache ? std::fmax(1e-8, QV_SPLINE_POS_TOL) : 1e-8;
    // The edge of a point loop (a cone's apex) has no curve and so no middle to match.
    QVTagList matchable;
    for (int j = 0; j < modelEdges.num_entry(); ++j)
        if (!GetCurveOfEdge(QVEdge(modelEdges[j])).IsNull()) matchable.PushUnique(modelEdges[j]);
    // The projected middles of the model edges, taken once for all the sheet's edges.
    std::vector<QVPosition> middles;
    middles.reserve(static_cast<size_t>(matchable.num_entry()));
    for (int j = 0; j < matchable.num_entry(); ++j)
        middles.push_back(OnPlane(QVEdge(matchable[j]).GetMidPos(), planePoint, direction));
    std::vector<std::pair<QVPosition, QVPosition>> ends;
    if (wholeEdges)
        for (int j = 0; j < matchable.num_entry(); ++j) {
            const QVEdge edge(matchable[j]);
            ends.emplace_back(OnPlane(GetEdgeStartPos(edge), planePoint, direction),
                              OnPlane(edge.GetEndPos(), planePoint, direction));
        }
    const auto onSheetEdge = [&](int sheetEdge, const QVPosition& m) {
        QVPosition q;
        if (!GetClosestPointOnEdge(QVEdge(sheetEdge), m, q, nullptr)) return false;
        return m.distance(OnPlane(q, planePoint, direction)) < tolerance;
    };
    for (int i = 0; i < sheetEdges.num_entry(); ++i) {
        // A model edge's middle that the sheet edge's box keeps well beyond the tolerance across the
        // view (twice it, clear of any rounding) is no nearer to the sheet edge: its nearest point is
        // not sought. A face with many edges otherwise seeks every middle on every sheet edge.
        const MILResult<QVBox> found = QVEdge(sheetEdges[i]).GetBox();
        const int boxed = found.GetStatus() == MIL_OK;
        for (int j = 0; j < matchable.num_entry(); ++j) {
            const size_t k = static_cast<size_t>(j);
            if (boxed && SurelyFartherInPlane(found.Value(), middles[k], direction, 2.0 * tolerance)) continue;
            if (!onSheetEdge(sheetEdges[i], middles[k])) continue;
            if (wholeEdges && !(onSheetEdge(sheetEdges[i], ends[k].first) && onSheetEdge(sheetEdges[i], ends[k].second)))
                continue;
            projection.m_edgeMap.SetAt(sheetEdges[i], matchable[j]);
            break;
        }
    }
}

}  // namespace projecting

int QVFaceProjector::CreateProjection(int face, const QVPosition& planePoint, const QVUnitVector& direction,
                                      QVFaceProjection*& out) {
    out = nullptr;
    int edgeClass = 1, normalClass = 1, sideOn = 0;
    const int seen = m_mode == 1 ? ClassifyFaceAgainst(QVFace(face), direction, edgeClass, normalClass, sideOn)
                                 : ClassifyFaceAlong(QVFace(face), direction, edgeClass, normalClass, sideOn);
    if (!seen) {
        if (sideOn == 1) m_sideFaces.AddUnique(face);
        return 0;
    }
    out = new QVFaceProjection;
    out->m_face = face;
    out->m_edgeClass = edgeClass;
    out->m_normalClass = normalClass;
    ComputeProjectionDepths(*out, planePoint, direction);
    return 1;
}

void QVFaceProjector::ComputeProjectionDepths(QVFaceProjection& projection, const QVPosition& planePoint,
                                              const QVUnitVector& direction) {
    const QVFace face(projection.m_face);
    projection.m_faceBox = face.GetBox();
    QVPosition p;
    QVUnitVector n;
    if (IsPlanarFace(face).GetValue() == 1 && GetPlanarFaceParams(face, p, n) && n == direction) {
        projection.m_nearDepth = projection.m_farDepth = std::fabs(Dot(Diff(p, planePoint), Vec(n)));
        projection.m_isFlat = 1;
        return;
    }
    const QVUnitVector back(-direction[0], -direction[1], -direction[2]);
    const QVPosition a = GetFarthestPointOnBoxAlongDirection(projection.m_faceBox, direction);
    const QVPosition b = GetFarthestPointOnBoxAlongDirection(projection.m_faceBox, back);
    projection.m_nearDepth = a.distance(OnPlane(a, planePoint, direction));
    projection.m_farDepth = b.distance(OnPlane(b, planePoint, direction));
    projection.m_isFlat = 0;
}

int QVFaceProjector::ProjectFace(QVFaceProjection& projection, const QVPosition& planePoint,
                                 const QVUnitVector& direction, const QVBody& templateSheet) {
    return ProjectFaceAtDepth(projection, planePoint, direction, templateSheet, nullptr);
}

int QVFaceProjector::ProjectFaceAtDepth(QVFaceProjection& projection, const QVPosition& planePoint,
                                        const QVUnitVector& direction, const QVBody& templateSheet,
                                        const double* nearDepth) {
    const int face = projection.m_face;
    QVFaceUtil util;
    QVBody projected;
    if (util.GetFaceKindCached(face) == 0) {
        const QVUnitVector n = util.GetFacePlaneNormalCached(face);
        const QVVector cross(direction[1] * n[2] - direction[2] * n[1], direction[2] * n[0] - direction[0] * n[2],
                             direction[0] * n[1] - direction[1] * n[0]);
        if (Length(cross) < QV_RESNOR && ProjectFlatFace(face, planePoint, direction, projected) && !projected.IsNull())
            projection.m_method = 1;
    }
    // A face whose normals all lie on one side of the plane projects onto the region its projected
    // loops bound: those are made exactly in one step, free-form edges and bands without an outer
    // loop included, where the imprint of each loop on the plane and the subtractions cost more.
    // The edge class counts the edges' tangents as well, which say nothing about the normals: a
    // fillet along a straight edge, whose end arcs run down and up, is one-sided when the normals
    // inside it and at its edges are.
    const int oneSided = projection.m_edgeClass == 1 && projection.m_normalClass == 1;
    const int normalsOneSided =
        oneSided || (projection.m_edgeClass == 2 && projection.m_normalClass == 1 &&
                     EdgeNormalsOnOneSide(face, m_mode == 1 ? QVUnitVector(-direction[0], -direction[1], -direction[2])
                                                            : direction));
    if (projected.IsNull() && normalsOneSided && ProjectLoopsExactly(face, planePoint, direction, projected) &&
        !projected.IsNull())
        projection.m_method = 2;
    // A face whose loops the loop method cannot take (an edge on a free-form curve, other than one
    // outer loop) is not tried again on a sheet copy of it, which has the same loops and curves; a
    // face with an edge without a curve is, as the copy may give that edge one.
    if (projected.IsNull() && oneSided && LoopsCanProject(face) != 0) {
        if (ProjectLoops(face, templateSheet, projected) && !projected.IsNull()) {
            projection.m_method = 2;
        } else {
            QVBody sheet = CreateFaceSheetBody(QVFace(face));
            if (!sheet.IsNull()) {
                const QVFace first = sheet.GetFirstFace();
                if (!first.IsNull() && ProjectLoops(first.GetTag(), templateSheet, projected) && !projected.IsNull())
                    projection.m_method = 2;
                DeleteIfSet(sheet);
            }
        }
    }
    // A cylinder or cone across its axis projects exactly onto a trapezoid, also where it turns
    // through the outline, which neither loop method takes (its end arcs turn back there).
    int acrossAxis = 0;
    if (projected.IsNull() && ProjectAcrossAxis(face, planePoint, direction, projected) && !projected.IsNull()) {
        projection.m_method = 2;
        acrossAxis = 1;
    }
    if (projected.IsNull() && ProjectOutline(face, planePoint, direction, projected) && !projected.IsNull())
        projection.m_method = 3;
    if (projected.IsNull() && ProjectFaceBox(face, planePoint, direction, projected) == 1 && !projected.IsNull())
        projection.m_method = 4;
    const int ok = !projected.IsNull();
    if (ok) {
        if (projection.m_projectedBody != 0) QVBody(projection.m_projectedBody).DeleteBody();
        projection.m_projectedBody = projected.GetTag();
        projection.m_projectedBox = projected.GetBox();
        projection.m_nearDepth = nearDepth ? *nearDepth : NearestDepth(face, planePoint, direction);
    }
    RebuildEdgeMap(projection, planePoint, direction, acrossAxis == 1);
    return ok;
}

int QVFaceProjector::ProjectFlatFace(int face, const QVPosition& planePoint, const QVUnitVector& direction,
                                     QVBody& out) {
    QVPosition p;
    QVUnitVector n;
    GetPlanarFaceParams(QVFace(face), p, n);
    const double s = Dot(Diff(planePoint, p), Vec(direction));
    QVBody sheet = CreateFaceSheetBody(QVFace(face));
    if (sheet.IsNull()) return 0;
    sheet.Transform(GetTranslateTransf(QVVector(s * direction[0], s * direction[1], s * direction[2])));
    // A flat face on a B-surface gives its copy that B-surface, and every boolean of the silhouette
    // would then meet it by numeric search: the copy takes the plane it lies in instead. When the
    // plane will not take the face's edges, the copy keeps the B-surface.
    const QVFace copied = sheet.GetFirstFace();
    QVPosition onPlane;
    QVUnitVector planeNormal;
    if (!copied.IsNull() && !GetPlaneSurfaceParams(GetSurfaceOfFace(copied), onPlane, planeNormal)) {
        QVModelOps& ops = TheModelOps();
        QVSurface plane;
        if (ops.CreatePlane(planePoint, Vec(n), plane) && !plane.IsNull() &&
            !ops.ReplaceFaceSurface(copied, plane, 1))
            plane.Delete();
    }
    out = sheet;
    return 1;
}

int LoopsCanProject(int face) {
    QVTagList outer, inner;
    GetFaceOuterInnerLoops(QVFace(face), &outer, &inner);
    if (outer.num_entry() != 1) return 0;
    int answer = 1;
    for (int l = 0; l < 1 + inner.num_entry(); ++l) {
        AqvLinkList<int> coedges;
        QVLoop(l == 0 ? outer[0] : inner[l - 1]).GetCoEdges(coedges);
        for (int c = 0; c < coedges.num_entry(); ++c) {
            const QVEdge edge = QVCoEdge(coedges[c]).GetEdge();
            if (edge.IsNull()) continue;
            const QVCurve curve = GetCurveOfEdge(edge);
            if (curve.IsNull()) {
                answer = -1;
                continue;
            }
            const int kind = GetCurveKind(curve);
            if (kind != MIL_CURVE_LINE && kind != MIL_CURVE_CIRCLE && kind != MIL_CURVE_ELLIPSE) return 0;
        }
    }
    return answer;
}

int QVFaceProjector::ProjectLoops(int face, const QVBody& templateSheet, QVBody& out) {
    QVTagList outer, inner;
    GetFaceOuterInnerLoops(QVFace(face), &outer, &inner);
    if (outer.num_entry() != 1 || templateSheet.IsNull()) return 0;
    // Lines and conics project onto the plane at once; a free-form curve's projection is an
    // approximation that can take the operation's whole budget, and the outline method projects
    // such a face instead. Checked for every loop before any is imprinted.
    if (LoopsCanProject(face) != 1) return 0;
    AQVList<int> loops;
    loops.Add(outer[0]);
    for (int i = 0; i < inner.num_entry(); ++i) loops.Add(inner[i]);
    AQVList<int> sheets;
    QVModelOps& ops = TheModelOps();
    for (int l = 0; l < loops.GetCount(); ++l) {
        QVTagList edges;
        AqvLinkList<int> coedges;
        QVLoop(loops[l]).GetCoEdges(coedges);
        for (int c = 0; c < coedges.num_entry(); ++c) {
            const QVEdge edge = QVCoEdge(coedges[c]).GetEdge();
            if (edge.IsNull()) continue;
            edges.PushUnique(edge.GetTag());
        }
        QVBody copy = templateSheet.Copy();
        QVTagList made;
        int loopFace = 0;
        if (!copy.IsNull() && edges.num_entry() > 0 && ops.ImprintCurvesNormal(copy, edges, made, 0)) {
            const QVTagList faces = FacesOf(copy);
            if (faces.num_entry() == 2)
                for (int f = 0; f < faces.num_entry(); ++f)
                    if (CountLoops(QVFace(faces[f])) == 1) loopFace = faces[f];
        }
        QVBody loopSheet = loopFace != 0 ? CreateFaceSheetBody(QVFace(loopFace)) : QVBody();
        DeleteIfSet(copy);
        if (loopSheet.IsNull()) {
            for (int s = 0; s < sheets.GetCount(); ++s) QVBody(sheets[s]).DeleteBody();
            return 0;
        }
        sheets.Add(loopSheet.GetTag());
    }
    QVBody result(sheets[0]);
    for (int s = 1; s < sheets.GetCount(); ++s) {
        QVBody hole(sheets[s]);
        if (!result.TrySubtract(hole)) DeleteIfSet(hole);
    }
    out = result;
    return 1;
}

int QVFaceProjector::ProjectLoopsExactly(int face, const QVPosition& planePoint, const QVUnitVector& direction,
                                         QVBody& out) {
    QVBody made;
    if (!TheModelOps().MakeProjectedFaceSheet(QVFace(face), planePoint, Vec(direction), made) || made.IsNull()) return 0;
    out = made;
    return 1;
}

int QVFaceProjector::ProjectOutline(int face, const QVPosition& planePoint, const QVUnitVector& direction,
                                    QVBody& out) {
    QVBody sheet = CreateFaceSheetBody(QVFace(face));
    if (sheet.IsNull()) return 0;
    QVTagList outers, inners;
    TheModelOps().MakeOutlineSheets(sheet, planePoint, Vec(direction), outers, inners);
    DeleteIfSet(sheet);
    if (outers.num_entry() == 0) {
        for (int i = 0; i < inners.num_entry(); ++i) QVBody(inners[i]).DeleteBody();
        return 0;
    }
    QVBody result(outers[0]);
    for (int i = 1; i < outers.num_entry(); ++i) QVBody(outers[i]).DeleteBody();
    for (int i = 0; i < inners.num_entry(); ++i) {
        QVBody hole(inners[i]);
        if (!result.TrySubtract(hole)) DeleteIfSet(hole);
    }
    out = result;
    return 1;
}

int QVFaceProjector::ProjectFaceBox(int face, const QVPosition& planePoint, const QVUnitVector& direction,
                                    QVBody& out) {
    const QVBox projected = GetProjectedBox(QVFace(face).GetBox(), planePoint, direction);
    const QVPosition low = projected.low(), high = projected.high();
    const double e = 2.0 * QV_RESABS;
    const QVBox grown(QVPosition(low[0] - e, low[1] - e, low[2] - e), QVPosition(high[0] + e, high[1] + e, high[2] + e));
    QVBody made;
    if (MakeBoundedPlaneSheet(planePoint, direction, grown, made) != 1 || made.IsNull()) return 0;
    out = made;
    return 1;
}

}  // namespace genmill
