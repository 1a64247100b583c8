// The generator's turned body of the aligned part: the revolved first section when it already
// envelops the part, else the outline that the part's sections at a sequence of angles about the
// axis leave on the canvas, revolved; and the two outputs derived from the turned body.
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

// The pieces of a copy of the part outside a copy of the tool, appended to pieces (the copies are
// used up); 1 when the subtraction ran.
int PiecesOutside(const QVBody& part, const QVBody& tool, QVTagList& pieces) {
    QVBody a = part.Copy(), b = tool.Copy();
    if (a.GetTag() == 0 || b.GetTag() == 0) {
        DeleteQuietly(a);
        DeleteQuietly(b);
        return 0;
    }
    if (!a.SubtractIntoPieces(b, pieces)) {
        DeleteQuietly(a);
        DeleteQuietly(b);
        return 0;
    }
    return 1;
}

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

int TqvTurnProfileGenerator::CollectAngularSections(const QVBody& part, const std::vector<double>& given,
                                                    QVBody& turned, int regroup) const {
    const int n = static_cast<int>(given.size());
    if (part.GetTag() == 0 || n == 0) return 0;
    // Four interleaved passes: pass p takes the angles p, p + 4, p + 8, ... of the rearranged order,
    // that is the angles i + p m of the given order.
    std::vector<std::vector<double>> passes;
    if (regroup == 1) {
        const int m = n / 4;
        if (m == 0) return 0;
        for (int p = 0; p < 4; ++p) {
            passes.emplace_back();
            for (int i = 0; i < m; ++i) passes.back().push_back(given[static_cast<std::size_t>(i + p * m)]);
        }
    } else {
        passes.push_back(given);
    }
    QVBody tool = part.Copy();
    AQVList<int> regions;
    for (const std::vector<double>& angles : passes) {
        QVBody sheet = m_canvasSheet.Copy();
        int accepted = 0;
        for (const double angle : angles) {
            if (sheet.GetTag() == 0) break;
            const QVTransf rotation = Rotation(angle);
            sheet.Transform(rotation);
            QVBody before = sheet.Copy();
            int keep = 0;
            if (ImprintAtAngle(rotation, tool, sheet) && sheet.GetTag()) {
                if (sheet.GetNumFaces() <= 1) {
                    keep = 1;
                } else {
                    QVTagList faces;
                    sheet.GetAllFaces(faces);
                    QVFace outside;
                    // The corner of the turned sheet: the start of its outer loop's first edge.
                    const QVFace first = before.GetFirstFace();
                    const QVLoop loop = first.GetTag() ? first.GetOuterLoop() : QVLoop();
                    const QVCoEdge coedge = loop.GetTag() ? loop.GetFirstCoEdge() : QVCoEdge();
                    const QVPosition corner =
                        coedge.GetTag() ? QVVertex(coedge.GetEdge().GetStartVertex().GetTag()).GetPoint().GetValue()
                                        : QVPosition();
                    if (FindFaceAtCorner(faces, corner, outside, 4)) {
                        QVBody reduced = CreateFaceSheetBody(outside);
                        if (reduced.GetTag()) {
                            DeleteQuietly(sheet);
                            sheet = reduced;
                            keep = 1;
                        }
                    }
                }
            }
            if (keep) {
                DeleteQuietly(before);
                ++accepted;
            } else {
                DeleteQuietly(sheet);
                sheet = before;
            }
            sheet.Transform(Rotation(-angle));
        }
        if (accepted > 0 && sheet.GetTag()) {
            AQVList<int> passRegions;
            GetProfileRegionSheets(sheet, passRegions);
            regions.AddAll(passRegions);
        }
        DeleteQuietly(sheet);
    }
    DeleteQuietly(tool);
    if (regions.GetCount() == 0) return 0;
    QVBody body;
    const int made = MakeTurnedBodyFromSections(regions, body, 0);
    if (made) turned = body;
    return made;
}

int TqvTurnProfileGenerator::MakeFirstTurnedBody(QVBody& turned, QVTagList& remainders) {
    if (MatchesRevolvedSection()) {
        if (m_cachedTurnedBody.GetTag()) turned = m_cachedTurnedBody.Copy();
        m_cachedTurnedBodyUsed = 1;
        return Report(75) ? 1 : 0;
    }
    // Sections at a finite set of angles give the envelope of a part whose faces of revolution
    // enclose it (cuts, flats and holes inside the revolved outline), and then the outline of those
    // faces is the envelope already; material outside that outline (teeth, threads, knurls, bosses)
    // the sections do not cover between their angles. The sweep, an imprint of the whole part per
    // angle, runs only when asked for, and only on a part whose outline encloses it.
    if (!m_sectionSweep || !OutlineHoldsPart()) return 0;
    QVBody work = m_partBody.Copy();
    int ok = 0;
    for (const double step : {m_angleStep, 1.5 * m_angleStep}) {
        const int n = static_cast<int>(std::ceil(180.0 / step));
        std::vector<double> angles;
        for (int i = 0; i < n; ++i) angles.push_back(i * step * kDegree);
        DeleteQuietly(turned);
        ok = CollectAngularSections(work, angles, turned, 1);
        if (ok && turned.GetTag()) break;
        if (!GetTurnProfileGoOn()) break;
    }
    DeleteQuietly(work);
    if (!ok || turned.GetTag() == 0) return 0;
    PiecesOutside(m_partBody, turned, remainders);
    const QVBody copy = turned.Copy();
    if (copy.GetTag()) m_turnedBodies.Add(copy.GetTag());
    return 1;
}

int TqvTurnProfileGenerator::BuildTurnedBody(QVBody& turned, int firstBySections) {
    QVTagList remainders;
    if (!firstBySections || !MakeFirstTurnedBody(turned, remainders)) {
        DeleteTagBodies(remainders);
        return 0;
    }
    if (!Report(30)) {
        DeleteTagBodies(remainders);
        return 0;
    }
    if (remainders.GetCount() == 0) return 1;
    // Pieces of the part that the sections' turned body leaves out are not turned one by one here:
    // the caller finds them outside the turned body and makes the envelope from the part's faces.
    DeleteTagBodies(remainders);
    if (!Report(75) || !Report(85) || !Report(90)) return 0;
    return 1;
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
