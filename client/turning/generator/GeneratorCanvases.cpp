// The generator's canvases: planar sheets through the turn axis around the part, the imprints of
// bodies on them, and the faces picked out of an imprinted canvas (the outside face by its corner,
// the section regions, their halves above the axis).
#include <algorithm>
#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVVertex.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/generator/GeneratorSupport.h"
#include "turning/generator/TqvTurnProfileGenerator.h"
#include "turning/geometry/TurnAxisGeometry.h"

namespace {

using namespace turngen;

// The start of the first coedge of the outer loop of the sheet's first face.
QVPosition FirstCorner(const QVBody& sheet) {
    // Each step is taken only if the one before gave a tag, so a sheet without a face, loop or
    // coedge yields a default position.
    const QVFace face = sheet.GetFirstFace();
    const QVLoop loop = face.GetTag() ? face.GetOuterLoop() : QVLoop();
    const QVCoEdge first = loop.GetTag() ? loop.GetFirstCoEdge() : QVCoEdge();
    return first.GetTag() ? GetCoEdgeStartPos(first) : QVPosition();
}

QVPosition VertexPoint(int vertex) {
    return QVVertex(vertex).GetPoint().GetValue();
}

// The sheet of the face's box lying at y >= 0.
int LiesAboveAxis(const QVBox& box) {
    // The test is on the y coordinate, so it fits an axis lying at y = 0. A box from y 0 to 12
    // passes, one from -12 to 12 does not; the tolerance admits faces that touch the axis.
    return box.high().y() >= -QV_RESABS && box.low().y() >= -QV_RESABS ? 1 : 0;
}

}  // namespace

// Builds a rectangle in the plane through the axis and the given direction, or, without a
// direction, through an inner point of a coaxial face. It also sets the profile normal, even when
// the direction turns out parallel to the axis and no sheet results. The caller owns the sheet.
QVBody TqvTurnProfileGenerator::MakeAxialPlaneSheet(const QVUnitVector* direction, double margin) {
    if (margin > -QV_RESABS && margin < QV_RESABS) return QVBody();
    QVVector d;
    if (direction) {
        d = QVVector(*direction);
    } else {
        QVFace face;
        if (!FindCoaxialFace(face)) return QVBody();
        const QVPosition inside = GetFaceInteriorPoint(face);
        d = inside - m_axisPoint;
        if (d.len() < QV_RESABS) return QVBody();
        d = d * (1.0 / d.len());
    }
    // Between vectors * is the cross product and % the dot product. The cross product drops any
    // part of d along the axis, so d need not be perpendicular to it; a d parallel to the axis
    // spans no plane and gives no length.
    QVVector normal = d * QVVector(m_axisDirection);
    if (normal.len() < QV_RESABS) {
        m_profileNormal = QVUnitVector(0.0, 0.0, 0.0);
        return QVBody();
    }
    m_profileNormal = QVUnitVector(normal.x(), normal.y(), normal.z());
    // The face of the plane that the grown box bounds: the rectangle along the axis and across it
    // in the plane that spans the box's corners projected into the plane.
    QVBox box = m_partBody.GetBox();
    box.offset(margin);
    const QVVector along(m_axisDirection);
    QVVector across = QVVector(m_profileNormal) * along;
    across = across * (1.0 / across.len());
    double lowA = 1e300, highA = -1e300, lowB = 1e300, highB = -1e300, reach = 0.0;
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose low or high for x, y and z: i = 5 takes high x, low y, high
        // z.
        const QVPosition c((i & 1 ? box.high() : box.low()).x(), (i & 2 ? box.high() : box.low()).y(),
                           (i & 4 ? box.high() : box.low()).z());
        const QVVector v = c - m_axisPoint;
        lowA = std::min(lowA, v % along), highA = std::max(highA, v % along);
        lowB = std::min(lowB, v % across), highB = std::max(highB, v % across);
        reach = std::max(reach, (v - (v % along) * along).len());
    }
    // The canvas is turned about the axis to section the part at other angles: across the axis it
    // reaches as far as the grown box does in any direction, so that no section runs off it.
    lowB = std::min(lowB, -reach);
    // For a grown box reaching 10 to each side of the axis in both cross directions, the corners
    // lie about 14.14 from the axis, so the range across widens from -10..10 to -14.14..14.14. The
    // range along the axis needs no such change, as turning leaves it alone.
    highB = std::max(highB, reach);
    // The corners go round the rectangle in order, each sharing an edge with the next.
    const QVPosition corners[4] = {
        m_axisPoint + lowA * along + lowB * across, m_axisPoint + highA * along + lowB * across,
        m_axisPoint + highA * along + highB * across, m_axisPoint + lowA * along + highB * across};
    const int kinds[4] = {0, 0, 0, 0};
    const double radii[4] = {0, 0, 0, 0};
    const QVPosition centres[4];
    QVModelOps ops;
    return ops.MakeSheetFromProfile(4, corners, m_profileNormal, kinds, radii, centres);
}

// Stops at the first match. The face argument is overwritten by each face tried, so it means
// something only when 1 is returned.
int TqvTurnProfileGenerator::FindCoaxialFace(QVFace& face) const {
    QVTagList faces;
    m_partBody.GetAllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i) {
        face = QVFace(faces[i]);
        int kind = 7, approximated = 0;
        QVPosition point;
        QVUnitVector axis;
        double first = 0.0, second = 0.0;
        GetFaceSurfaceParamsEx(face, kind, approximated, point, axis, first, second);
        if ((kind == 1 || kind == 3 || kind == 6) && AreAxesCollinear(axis, point, m_axisDirection, m_axisPoint))
            return 1;
    }
    return 0;
}

int TqvTurnProfileGenerator::PrepareCanvases() {
    if (m_canvasSheet.GetTag()) return 1;
    const QVUnitVector down(0.0, -1.0, 0.0);
    m_canvasSheet = MakeAxialPlaneSheet(&down, 0.4);
    if (m_canvasSheet.GetTag() == 0) return 0;
    // Same plane, larger margin: the wide outline lies outside the narrow one, which leaves the
    // ring that GetProfileRegionSheets looks for.
    m_wideCanvasSheet = MakeAxialPlaneSheet(&down, 0.5);
    if (m_wideCanvasSheet.GetTag() == 0) return 0;
    // The corners are read while the sheets are still single rectangles. Later searches use them
    // to recognise the outside face on imprinted copies, so copies meant for those searches must
    // stay in place.
    m_canvasCorner = FirstCorner(m_canvasSheet);
    m_turnedCanvasSheet = m_canvasSheet.Copy();
    // This sheet crosses the canvas along the axis; GetUpperHalfFaceSheet uses it to cut a face
    // there.
    m_turnedCanvasSheet.Transform(Rotation(kQuarterTurn));
    m_profileSheet = m_canvasSheet.Copy();
    m_profileCorner = m_canvasCorner;
    m_wideCanvasCorner = FirstCorner(m_wideCanvasSheet);
    return 1;
}

// Splits the target's faces where the tool meets them, changing the target in place. The tool
// comes first here but second in the kernel call. The four result lists are required by the call
// and dropped.
int TqvTurnProfileGenerator::ImprintBodies(const QVBody& tool, const QVBody& target) {
    if (tool.GetTag() == 0 || target.GetTag() == 0) return 0;
    QVTagList targets, tools, first, second, third, fourth;
    target.GetAllFaces(targets);
    tool.GetAllFaces(tools);
    if (targets.GetCount() == 0 || tools.GetCount() == 0) return 0;
    QVModelOps ops;
    return ops.ImprintFacesOnTargets(targets, tools, first, second, third, fourth) ? 1 : 0;
}

int TqvTurnProfileGenerator::ImprintAtAngle(const QVTransf& rotation, const QVBody& tool, const QVBody& target) const {
    QVTagList edges;
    target.GetAllEdges(edges);
    // Up to 1200 edges the tool is imprinted directly and the rotation plays no part. From 1201
    // on, the tool first marks a fresh canvas turned by the rotation, and only that marked canvas
    // is imprinted on the crowded target.
    if (edges.GetCount() <= 1200) return ImprintBodies(tool, target);
    QVBody copy = m_canvasSheet.Copy();
    copy.Transform(rotation);
    int result = ImprintBodies(tool, copy);
    if (result) result = ImprintBodies(copy, target);
    DeleteQuietly(copy);
    return result;
}

int TqvTurnProfileGenerator::ImprintFacesAtAngle(const QVTransf& rotation, const QVTagList& toolFaces,
                                                 const QVBody& target) const {
    if (toolFaces.GetCount() == 0 || target.GetTag() == 0) return 0;
    QVModelOps ops;
    QVTagList edges, first, second, third, fourth;
    target.GetAllEdges(edges);
    // The same two routes as in ImprintAtAngle, but the tool is a list of faces, so the first
    // imprint calls the kernel directly.
    if (edges.GetCount() <= 1200) {
        QVTagList targets;
        target.GetAllFaces(targets);
        return targets.GetCount() && ops.ImprintFacesOnTargets(targets, toolFaces, first, second, third, fourth) ? 1 : 0;
    }
    QVBody copy = m_canvasSheet.Copy();
    copy.Transform(rotation);
    QVTagList targets;
    copy.GetAllFaces(targets);
    int result = targets.GetCount() && ops.ImprintFacesOnTargets(targets, toolFaces, first, second, third, fourth) ? 1 : 0;
    if (result) result = ImprintBodies(copy, target);
    DeleteQuietly(copy);
    return result;
}

int TqvTurnProfileGenerator::FindFaceAtCorner(const QVTagList& faces, const QVPosition& point, QVFace& face,
                                              int edgeCount) {
    if (faces.GetCount() == 0) return 0;
    // A single face is taken without looking at the point or the edge count, so a caller that
    // needs a real split has to check the number of faces itself.
    if (faces.GetCount() == 1) {
        face = QVFace(faces[0]);
        return 1;
    }
    // A vertex that failed once need not be compared again for a neighbouring face. A candidate
    // dropped by its edge count marks nothing as seen, so its corners are still tested for the
    // faces after it.
    QVTagList edgesSeen, verticesSeen;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVFace candidate(faces[i]);
        const QVLoop outer = candidate.GetOuterLoop();
        if (outer.GetTag() == 0) continue;
        // The count covers the outer loop alone: a rectangle with holes still has 4. This tells
        // the outside face from a region that shares the corner but has another outline.
        if (edgeCount > 0 && outer.GetNumEdges() != edgeCount) continue;
        QVTagList coedges;
        outer.GetCoEdges(coedges);
        for (int c = 0; c < coedges.GetCount(); ++c) {
            const QVEdge edge = QVCoEdge(coedges[c]).GetEdge();
            if (edge.GetTag() == 0 || edgesSeen.find(edge.GetTag())) continue;
            for (const int vertex : {edge.GetStartVertex().GetTag(), edge.GetEndVertex().GetTag()}) {
                if (vertex == 0 || verticesSeen.find(vertex)) continue;
                if (VertexPoint(vertex).ArePosSame(point, QV_RESABS)) {
                    face = candidate;
                    return 1;
                }
                verticesSeen.push(vertex);
            }
            edgesSeen.push(edge.GetTag());
        }
    }
    return 0;
}

QVBody TqvTurnProfileGenerator::GetUpperHalfFaceSheet(const QVFace& face) const {
    if (face.GetTag() == 0) return QVBody();
    QVBody sheet = CreateFaceSheetBody(face);
    if (sheet.GetTag() == 0) return QVBody();
    QVBody result;
    if (ImprintBodies(m_turnedCanvasSheet, sheet)) {
        QVTagList faces;
        sheet.GetAllFaces(faces);
        // The first piece above the axis wins and is copied into a body of its own, so the working
        // sheet can go afterwards.
        for (int i = 0; i < faces.GetCount() && result.GetTag() == 0; ++i)
            if (LiesAboveAxis(QVFace(faces[i]).GetBox())) result = CreateFaceSheetBody(QVFace(faces[i]));
    }
    DeleteQuietly(sheet);
    return result;
}

QVBody TqvTurnProfileGenerator::MakeSectionProfileSheet(const QVBody& body) const {
    if (body.GetTag() == 0) return QVBody();
    // A turned body revolved from a sheet in the canvas's plane has its seams there, along which
    // the imprint does not split the canvas; turned a quarter turn about the axis, the body is the
    // same and its seams lie across the canvas.
    QVBody turned = body.Copy();
    turned.Transform(Rotation(kQuarterTurn));
    QVBody canvas = m_canvasSheet.Copy();
    QVBody result;
    // One face after the imprint means the section did not split the canvas, and the result stays
    // empty.
    if (ImprintBodies(turned, canvas) && canvas.GetNumFaces() > 1) {
        QVTagList faces;
        canvas.GetAllFaces(faces);
        QVFace outside;
        if (FindFaceAtCorner(faces, m_canvasCorner, outside, 4)) {
            faces.remove(outside.GetTag());
            // A lone region is taken to cross the axis, as a solid bar's section does, and is cut
            // there to keep its upper half.
            if (faces.GetCount() == 1) {
                result = GetUpperHalfFaceSheet(QVFace(faces[0]));
            } else {
                const QVBox box = turned.GetBox();
                QVBody fallback;
                for (int i = 0; i < faces.GetCount() && result.GetTag() == 0; ++i) {
                    const QVBox faceBox = QVFace(faces[i]).GetBox();
                    // A region as high as the whole body is held in reserve as its upper half. For
                    // a tube from y -20 to 20 with a bore of radius 5, the regions are 5..20 and
                    // -20..-5; neither matches the full height, and the first is returned whole.
                    if (std::fabs(box.high().y() - faceBox.high().y()) < 1e-7 &&
                        std::fabs(box.low().y() - faceBox.low().y()) < 1e-7) {
                        DeleteQuietly(fallback);
                        fallback = GetUpperHalfFaceSheet(QVFace(faces[i]));
                    }
                    if (LiesAboveAxis(faceBox)) result = CreateFaceSheetBody(QVFace(faces[i]));
                }
                // Just one of the two sheets leaves the function: the reserve is deleted when a
                // region above the axis was found, otherwise it becomes the result.
                if (result.GetTag())
                    DeleteQuietly(fallback);
                else
                    result = fallback;
            }
        }
    }
    DeleteQuietly(canvas);
    DeleteQuietly(turned);
    return result;
}

int TqvTurnProfileGenerator::CollectSectionRegionSheets(const QVBody& body, const QVBody& canvas,
                                                        AQVList<int>& sheets) const {
    if (body.GetTag() == 0 || canvas.GetTag() == 0) return 0;
    QVBody tool = body.Copy(), target = canvas.Copy();
    // Taken before the imprint, because afterwards the first face of the target may be one of the
    // regions.
    const QVPosition corner = FirstCorner(target);
    // The reply is not needed: the face count below shows whether the canvas was split.
    ImprintBodies(tool, target);
    int result = 0;
    if (target.GetNumFaces() > 1) {
        QVTagList faces;
        target.GetAllFaces(faces);
        QVFace outside;
        if (FindFaceAtCorner(faces, corner, outside, 4)) {
            QVTagList outer, inner;
            GetFaceOuterInnerLoops(outside, &outer, &inner);
            // The holes of the outside face are where the body cuts the canvas. Only faces
            // bordering such a hole are collected, so a face enclosed by a region, such as a
            // cavity, is left out.
            for (int l = 0; l < inner.GetCount(); ++l) {
                QVTagList adjacent;
                QVLoop(inner[l]).GetAdjacentFaces(adjacent);
                for (int f = 0; f < adjacent.GetCount(); ++f) {
                    if (adjacent[f] == outside.GetTag()) continue;
                    const QVBody sheet = CreateFaceSheetBody(QVFace(adjacent[f]));
                    // The list holds tags of new bodies, which pass to the caller to delete.
                    if (sheet.GetTag()) sheets.Add(sheet.GetTag());
                }
            }
            result = 1;
        }
    }
    DeleteQuietly(tool);
    DeleteQuietly(target);
    // Sheets are added to what the list already holds, and the count includes those; pass an empty
    // list for an answer about this body alone.
    return result && sheets.GetCount() > 0 ? 1 : 0;
}

int TqvTurnProfileGenerator::GetProfileRegionSheets(const QVBody& sheet, AQVList<int>& regions) const {
    // Finds the openings of a sheet that fits inside the wide canvas. With one hole in the sheet,
    // the canvas splits into the ring, the sheet's own area and the hole. The ring is removed by
    // its corner and the sheet's area because it touches the ring, which leaves the hole as the
    // one region.
    QVBody wide = m_wideCanvasSheet.Copy(), copy = sheet.Copy();
    int result = 0;
    if (ImprintBodies(copy, wide)) {
        QVTagList faces;
        wide.GetAllFaces(faces);
        QVFace ring;
        if (FindFaceAtCorner(faces, m_wideCanvasCorner, ring, 4)) {
            faces.remove(ring.GetTag());
            QVTagList touching;
            GetAdjacentFacesByLoop(ring, touching, nullptr, nullptr);
            if (touching.GetCount() > 0) {
                faces.RemoveAllOf(touching);
                for (int i = 0; i < faces.GetCount(); ++i) {
                    if (faces[i] == 0) continue;
                    const QVBody region = CreateFaceSheetBody(QVFace(faces[i]));
                    if (region.GetTag()) regions.Add(region.GetTag());
                }
                // Success means the ring and its neighbours were found; a sheet without openings
                // also gives 1, with nothing added.
                result = 1;
            }
        }
    }
    DeleteQuietly(wide);
    DeleteQuietly(copy);
    return result;
}
