// The generator's remnants and profile sheet: the remnants of the part that stick out of a turned body
// absorbed into it through their sections, negligible remnants and sliver rings set aside, remnants
// ranked by volume, and the profile sheet that collects the sections of the turned bodies and is
// revolved into the next turned body.
#include <algorithm>
#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/generator/GeneratorSupport.h"
#include "turning/generator/TqvTurnProfileGenerator.h"

namespace {

using namespace turngen;

// 1 when the two vectors are parallel (either sense) within the tolerance; a null vector is not.
int Parallel(const QVVector& a, const QVVector& b) {
    const double la = a.len(), lb = b.len();
    if (la < 1e-12 || lb < 1e-12) return 0;
    return (a * b).len() / (la * lb) < QV_RESABS ? 1 : 0;
}

}  // namespace

int TqvTurnProfileGenerator::PiecesOutsideTurned(const QVBody& part, const QVBody& turned, QVTagList& remnants) const {
    if (PiecesOutside(part, turned, remnants)) return 1;
    QVBody turnedCopy = turned.Copy();
    if (turnedCopy.GetTag() == 0) return 0;
    turnedCopy.Transform(Rotation(kQuarterTurn));
    const int ran = PiecesOutside(part, turnedCopy, remnants);
    DeleteQuietly(turnedCopy);
    return ran;
}

int TqvTurnProfileGenerator::IsCoaxialTorusSliver(const QVBody& remnant) const {
    QVTagList faces;
    remnant.GetAllFaces(faces);
    if (faces.GetCount() != 2) return 0;
    double major = 0.0, minor = 0.0;
    for (int i = 0; i < 2; ++i) {
        int kind = 7, approximated = 0;
        QVPosition centre;
        QVUnitVector axis;
        double first = 0.0, second = 0.0;
        GetFaceSurfaceParamsEx(QVFace(faces[i]), kind, approximated, centre, axis, first, second);
        if (kind != 3) return 0;
        // The torus lies about the turn axis: its centre on it and its axis along it.
        const QVVector toAxis = m_axisPoint - centre;
        if (toAxis.len() > QV_RESABS && !Parallel(toAxis, QVVector(m_axisDirection))) return 0;
        if (!Parallel(QVVector(axis), QVVector(m_axisDirection))) return 0;
        if (i == 0) {
            major = first;
            minor = second;
        } else {
            return std::fabs(first - major) < QV_RESABS && std::fabs(second - minor) < 0.1 * QV_RESABS ? 1 : 0;
        }
    }
    return 0;
}

void TqvTurnProfileGenerator::DropNegligiblePieces(QVTagList& remnants) const {
    const double floor = 1e-4 * m_modelUnit * m_modelUnit * m_modelUnit;
    QVTagList kept;
    for (int i = 0; i < remnants.GetCount(); ++i) {
        QVBody remnant(remnants[i]);
        if (remnant.GetTag() == 0) continue;
        double v = 0.0;
        const int measured = remnant.GetMassProperties(nullptr, &v, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                     nullptr, nullptr);
        if (!measured || (v > -floor && v < floor) || IsCoaxialTorusSliver(remnant)) {
            // A dropped remnant is no one's: it goes.
            DeleteQuietly(remnant);
            continue;
        }
        kept.push(remnant.GetTag());
    }
    remnants = kept;
}

void TqvTurnProfileGenerator::SortBodiesByVolume(QVTagList& bodies, double floor) {
    std::vector<int> tags;
    std::vector<double> volumes;
    for (int i = 0; i < bodies.GetCount(); ++i) {
        if (bodies[i] == 0) continue;
        double v = 0.0;
        if (QVBody(bodies[i]).GetMassProperties(nullptr, &v, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                nullptr, nullptr) &&
            v > floor + 1e-14) {
            tags.push_back(bodies[i]);
            volumes.push_back(v);
        }
    }
    QVTagList sorted;
    while (!tags.empty()) {
        double largest = 0.0;
        std::size_t at = 0;
        for (std::size_t i = 0; i < volumes.size(); ++i)
            if (volumes[i] > largest - 1e-14) {
                largest = volumes[i];
                at = i;
            }
        sorted.push(tags[at]);
        tags.erase(tags.begin() + static_cast<std::ptrdiff_t>(at));
        volumes.erase(volumes.begin() + static_cast<std::ptrdiff_t>(at));
    }
    bodies = sorted;
}

int TqvTurnProfileGenerator::ImprintBodiesOnCanvas(const AQVList<int>& bodies, AQVList<int>& regions) const {
    QVBody sheet = m_canvasSheet.Copy();
    for (int i = 0; i < bodies.GetCount() && sheet.GetTag(); ++i) {
        if (bodies[i] == 0) continue;
        QVBody copy = QVBody(bodies[i]).Copy();
        const int imprinted = ImprintBodies(copy, sheet);
        DeleteQuietly(copy);
        // A canvas that many sections have split is reduced to its outside face, whose inner loops
        // are the sections' outlines.
        if (imprinted && sheet.GetNumFaces() > 10) {
            QVTagList faces;
            sheet.GetAllFaces(faces);
            QVFace outside;
            if (FindFaceAtCorner(faces, m_canvasCorner, outside, 4)) {
                QVBody reduced = CreateFaceSheetBody(outside);
                if (reduced.GetTag()) {
                    DeleteQuietly(sheet);
                    sheet = reduced;
                }
            }
        }
    }
    if (sheet.GetTag() == 0) return 0;
    QVTagList faces;
    sheet.GetAllFaces(faces);
    QVFace outside;
    if (faces.GetCount() == 0 || !FindFaceAtCorner(faces, m_canvasCorner, outside, 4)) {
        DeleteQuietly(sheet);
        return 0;
    }
    QVBody faceSheet = CreateFaceSheetBody(outside);
    DeleteQuietly(sheet);
    const int before = regions.GetCount();
    if (faceSheet.GetTag()) GetProfileRegionSheets(faceSheet, regions);
    DeleteQuietly(faceSheet);
    return regions.GetCount() > before ? 1 : 0;
}

QVBody TqvTurnProfileGenerator::UniteBodyList(AQVList<int>& bodies, QVBody extra) const {
    QVBody result;
    if (bodies.GetCount() > 1) {
        AQVList<int> regions;
        if (ImprintBodiesOnCanvas(bodies, regions) && regions.GetCount() > 0) {
            DeleteListBodies(bodies);
            bodies = regions;
        }
        result = UniteTurnedBodies(bodies, 1);
        DeleteListBodies(bodies);
    } else if (bodies.GetCount() == 1) {
        result = QVBody(bodies[0]);
        bodies.RemoveAll();
    }
    if (extra.GetTag()) {
        if (result.GetTag() == 0 || !result.Unite(extra)) DeleteQuietly(extra);
    }
    return result;
}

int TqvTurnProfileGenerator::AbsorbLeftoverPieces(const QVBody& part, QVBody& turned, QVTagList& leftovers) {
    if (turned.GetTag() == 0 || leftovers.GetCount() == 0) return 0;
    double before = 0.0;
    if (!turned.GetMassProperties(nullptr, &before, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                  nullptr))
        return 0;
    const double floor = 1e-4 * m_modelUnit * m_modelUnit * m_modelUnit;
    AQVList<int> sections;
    const QVBody copy = turned.Copy();
    if (copy.GetTag()) sections.Add(copy.GetTag());
    for (int i = 0; i < leftovers.GetCount(); ++i) {
        QVBody remnant(leftovers[i]);
        if (remnant.GetTag() == 0) continue;
        QVPosition centroid;
        double v = 0.0;
        if (!remnant.GetMassProperties(&centroid, &v, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr) ||
            (v > -floor && v < floor) || IsCoaxialTorusSliver(remnant)) {
            // A remnant that is no material to turn goes.
            DeleteQuietly(remnant);
            continue;
        }
        // The remnant turned about the axis so that its centroid lies over the axis in the canvas's
        // plane: there its section reaches as far from the axis as its middle does.
        const QVVector off = centroid - centroid.project(m_axisPoint, m_axisDirection);
        if (off.len() >= 1e-8) {
            const double angle = std::atan2(off.z(), off.y());
            if (std::fabs(angle) > 1e-12) remnant.Transform(Rotation(-angle));
        }
        sections.Add(remnant.GetTag());
    }
    leftovers.clear();
    QVBody grown;
    int made = 0;
    if (sections.GetCount() > 1) {
        AQVList<int> regions;
        if (ImprintBodiesOnCanvas(sections, regions)) made = MakeTurnedBodyFromSections(regions, QVBody(), grown, 0);
        DeleteListBodies(regions);
    }
    DeleteListBodies(sections);
    int growth = 0;
    if (made && grown.GetTag()) {
        double after = 0.0;
        if (grown.GetMassProperties(nullptr, &after, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr) &&
            after > before + floor) {
            DeleteQuietly(turned);
            turned = grown;
            growth = 1;
        } else {
            DeleteQuietly(grown);
        }
    }
    // The remnants of the part still outside the turned body, whichever it is now. (Where nothing is
    // left outside, the turned body holds the part and stays as it is.)
    if (part.GetTag()) PiecesOutsideTurned(part, turned, leftovers);
    return growth;
}

void TqvTurnProfileGenerator::ImprintIntoProfileSheet(const QVBody& body, int refresh) {
    if (body.GetTag() == 0 || m_profileSheet.GetTag() == 0) return;
    QVBody sheet = m_profileSheet.Copy(), tool = body.Copy();
    // A turned body revolved from a sheet in the canvas's plane has its seams there, along which
    // the imprint does not split the sheet; turned a quarter turn, the body is the same and its
    // seams lie across it.
    tool.Transform(Rotation(kQuarterTurn));
    const int before = sheet.GetNumFaces();
    ImprintBodies(tool, sheet);
    const int after = sheet.GetNumFaces();
    DeleteQuietly(tool);
    if (after > before) {
        DeleteQuietly(m_profileSheet);
        m_profileSheet = sheet;
        if (refresh == 1) RefreshProfileSheet();
    } else {
        DeleteQuietly(sheet);
    }
}

int TqvTurnProfileGenerator::RefreshProfileSheet() {
    if (m_profileSheet.GetTag() == 0) return 0;
    QVTagList faces;
    m_profileSheet.GetAllFaces(faces);
    QVFace outside;
    if (!FindFaceAtCorner(faces, m_profileCorner, outside, 4)) return 0;
    AQVList<int> regions;
    if (faces.GetCount() < 2) {
        GetProfileRegionSheets(m_profileSheet, regions);
    } else {
        QVBody sheet = CreateFaceSheetBody(outside);
        if (sheet.GetTag()) GetProfileRegionSheets(sheet, regions);
        DeleteQuietly(sheet);
    }
    QVBody canvas = m_canvasSheet.Copy();
    for (int i = 0; i < regions.GetCount(); ++i) {
        QVBody region(regions[i]);
        if (region.GetTag() == 0) continue;
        const QVBox box = region.GetBox();
        // A region wholly on or below the axis is the mirror of one above it.
        if (box.high().y() < QV_RESABS && box.low().y() < QV_RESABS) continue;
        CleanRegionSheet(region);
        regions[i] = region.GetTag();
        ImprintBodies(region, canvas);
    }
    DeleteListBodies(regions);
    if (canvas.GetTag()) {
        QVTagList canvasFaces;
        canvas.GetAllFaces(canvasFaces);
        QVFace corner;
        if (canvasFaces.GetCount() > 1 && FindFaceAtCorner(canvasFaces, m_profileCorner, corner, 4)) {
            const QVBody sheet = CreateFaceSheetBody(corner);
            if (sheet.GetTag()) {
                DeleteQuietly(m_profileSheet);
                m_profileSheet = sheet;
            }
        }
    }
    DeleteQuietly(canvas);
    return 1;
}

QVBody TqvTurnProfileGenerator::MakeTurnedBodyFromProfileSheet() {
    if (!RefreshProfileSheet()) return QVBody();
    AQVList<int> regions;
    GetProfileRegionSheets(m_profileSheet, regions);
    if (regions.GetCount() == 0) return QVBody();
    QVBody region;
    if (regions.GetCount() == 1) {
        region = QVBody(regions[0]);
        regions.RemoveAll();
    } else {
        const int i = FindLargestBody(regions, 0.0);
        if (i >= 0) {
            region = QVBody(regions[i]);
            regions.remove(i);
        }
        DeleteListBodies(regions);
    }
    if (region.GetTag() == 0) return QVBody();
    QVBody turned = MakeTurnedBody(region);
    DeleteQuietly(region);
    if (turned.GetTag() && !turned.IsClean()) DeleteQuietly(turned);
    return turned;
}
