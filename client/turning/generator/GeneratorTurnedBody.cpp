// The generator's first turned body of the aligned part when its revolved first section envelops
// it, and the two outputs derived from the turned body.
#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVVertex.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/callback/TurnAttributes.h"
#include "turning/generator/GeneratorSupport.h"
#include "turning/generator/TqvTurnProfileGenerator.h"

namespace {

using namespace turngen;

}  // namespace

int TqvTurnProfileGenerator::HasEccentricRevolvedFace() const {
    QVTagList faces;
    m_partBody.GetAllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i) {
        int kind = 7, approximated = 0;
        QVPosition point;
        QVUnitVector direction;
        double first = 0.0, second = 0.0;
        GetFaceSurfaceParamsEx(QVFace(faces[i]), kind, approximated, point, direction, first, second);
        if (kind != 1 && kind != 3 && kind != 6) continue;
        if (!SameOrOpposite(direction, m_axisDirection)) continue;
        const double e = point.distance(point.project(m_axisPoint, m_axisDirection));
        if (!(e > -QV_RESABS && e < QV_RESABS) && e < first - QV_RESABS) return 1;
    }
    return 0;
}

int TqvTurnProfileGenerator::VerticesLieInRegion(const QVBody& region) const {
    const QVFace face = region.GetFirstFace();
    if (face.GetTag() == 0) return 0;
    QVTagList vertices;
    m_partBody.GetAllVertices(vertices);
    const double tolerance = 10.0 * CornerTolerance();
    for (int i = 0; i < vertices.GetCount(); ++i) {
        const QVPosition p = QVVertex(vertices[i]).GetPoint().GetValue();
        const QVVector off = p - p.project(m_axisPoint, m_axisDirection);
        const QVPosition image(p.x(), off.len(), 0.0);
        const double d = face.GetDistanceTo(image);
        if (d > tolerance) return 0;
    }
    return 1;
}

int TqvTurnProfileGenerator::MatchesRevolvedSection() {
    if (HasEccentricRevolvedFace()) return 0;
    AQVList<int> sheets;
    if (!CollectSectionRegionSheets(m_partBody, m_canvasSheet, sheets) || sheets.GetCount() == 0) {
        DeleteListBodies(sheets);
        return 0;
    }
    // A vertex of the part whose image in the half plane lies off the region does not lie in the
    // region's revolved body: no match, and the revolution and the boolean that would tell it are
    // not made.
    if (!VerticesLieInRegion(QVBody(sheets[0]))) {
        DeleteListBodies(sheets);
        Report(20);
        return 0;
    }
    DeleteQuietly(m_cachedTurnedBody);
    m_cachedTurnedBody = MakeTurnedBody(QVBody(sheets[0]));
    DeleteListBodies(sheets);
    Report(20);
    if (m_cachedTurnedBody.GetTag() == 0) return 0;
    QVTagList pieces;
    PiecesOutside(m_partBody, m_cachedTurnedBody, pieces);
    // Material of the part outside the revolved body: no match.
    if (pieces.GetCount() > 0) {
        DeleteTagBodies(pieces);
        return 0;
    }
    double part = m_partVolume, turned = 0.0;
    if (part <= 0.0) m_partBody.GetVolume(part);
    m_cachedTurnedBody.GetVolume(turned);
    const double d = part * 1e-4;
    if (part - d < turned && turned < part + d) return 1;
    if (turned < part - d) return 0;
    // The revolved body is larger: it envelops the part when their common part is the part.
    QVBody t = m_cachedTurnedBody.Copy(), p = m_partBody.Copy();
    QVTagList common;
    int result = 0;
    if (t.GetTag() && p.GetTag() && t.Intersect(p, common) && common.GetCount() > 0) {
        double v = 0.0;
        if (common.GetCount() == 1 && QVBody(common[0]).GetVolume(v)) result = part - d < v && v < part + d ? 1 : 0;
    } else if (common.GetCount() == 0) {
        result = m_partBody.GetBox() == m_cachedTurnedBody.GetBox() ? 1 : 0;
    }
    if (!common.find(t.GetTag()) && t.GetTag()) DeleteQuietly(t);
    if (!common.find(p.GetTag()) && p.GetTag()) DeleteQuietly(p);
    DeleteTagBodies(common);
    return result;
}

int TqvTurnProfileGenerator::MakeOutputBodies(QVBody& turned, QVBody& sheetOut, QVBody& bodyOut) {
    if (turned.GetTag() == 0) return 0;
    Report(92);
    QVBody sheet = MakeSectionProfileSheet(turned);
    if (sheet.GetTag() == 0) return 0;
    RebuildHalfProfile(sheet, turned);
    // The canvas's section of a free-form face of the turned body is a free-form curve even where
    // the profile is a line or an arc there: the sheet is made of those lines and arcs.
    int replaced = 0;
    QVBody simple = RebuildFaceFromLinesAndArcs(sheet.GetFirstFace(), replaced);
    if (simple.GetTag()) {
        DeleteQuietly(sheet);
        sheet = simple;
    }
    Report(95);
    sheetOut = sheet;
    bodyOut = turned.Copy();
    Report(98);
    return bodyOut.GetTag() ? 1 : 0;
}
