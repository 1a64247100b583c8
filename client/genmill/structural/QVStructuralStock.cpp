/*
 * Finds the extruded stock that encloses a structural part and the volumes to remove from it. The
 * part is copied and turned so that the extrude direction runs along z, cut at several heights,
 * and each section region is swept over the full length. A sweep, or the union of a pass's sweeps,
 * is accepted when its overlap with the part has the part's volume; it is then turned back and the
 * part is subtracted from it. The aligner has to be run before its inverse is used, and temporary
 * bodies are deleted as each step ends.
 */
#include "genmill/structural/QVStructuralStock.h"

#include <cmath>
#include <vector>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MDLSurface.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVSurface.h"
#include "geometry/QVParBox.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceInsidePoints.h"
#include "modelutil/ModelQueryBodies.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// The number of section intervals starts at 5 and doubles after each rejected pass, giving 5, 10,
// 20 and 40.
constexpr int kPasses = 4;

void DiscardStockBody(int body) {
    if (body != 0 && MDLIsEntity(body)) QVBody(body).DeleteBody();
}

// Also resets the handle, so discarding it a second time does nothing.
void DiscardStockBody(QVBody& body) {
    DiscardStockBody(body.GetTag());
    body = QVBody();
}

void DiscardStockBodies(QVTagList& bodies) {
    for (int i = 0; i < bodies.num_entry(); ++i) DiscardStockBody(bodies[i]);
    bodies.clear();
}

double StockVolumeOf(const QVBody& body) {
    double v = 0.0;
    body.GetVolume(v);
    return v;
}

bool StockWithinOnePercent(double volume, double reference) {
    // Both limits are included: for a reference of 200, 199 passes and 203 does not. The -1 of a
    // failed intersection can never pass against a positive reference.
    return volume >= 0.99 * reference && volume <= 1.01 * reference;
}

// The volume of the first body of the common part of copies of a and b; -1 when they have none.
double StockCommonVolume(const QVBody& a, const QVBody& b) {
    // The boolean works on copies so that a and b survive it.
    QVBody target = a.Copy(), tool = b.Copy();
    if (target.IsNull() || tool.IsNull()) {
        DiscardStockBody(target);
        DiscardStockBody(tool);
        return -1.0;
    }
    QVTagList results;
    const int ok = target.Intersect(tool, results);
    double volume = -1.0;
    if (ok && results.num_entry() > 0) volume = StockVolumeOf(QVBody(results[0]));
    DiscardStockBodies(results);
    DiscardStockBody(target);
    DiscardStockBody(tool);
    return volume;
}

// The regions in which the plane z = height crosses the solid, as sheet bodies the caller owns: the
// faces that a section of the solid by the plane leaves on the plane (the kernel's booleans take
// bodies of one type, so the plane's sheet is not intersected with the solid itself). false when the
// section could not be made.
bool StockSectionAt(const QVBody& solid, double height, QVTagList& regions) {
    QVTagList front, back;
    QVBody target = solid;
    if (!target.Section(QVPosition(0.0, 0.0, height), QVVector(0.0, 0.0, 1.0), front, back)) return false;
    for (int i = 0; i < front.num_entry(); ++i) {
        QVTagList faces;
        QVBody(front[i]).GetAllFaces(faces);
        for (int j = 0; j < faces.num_entry(); ++j) {
            const QVFace face(faces[j]);
            const QVBox box = face.GetBox();
            // Keeps only faces lying flat on the plane. At height 10, a cut face with z from 10 to
            // 10 is kept, while a side wall from 0 to 10 is skipped because its low end is 10
            // away.
            if (std::fabs(box.low().z() - height) > QV_RESABS || std::fabs(box.high().z() - height) > QV_RESABS)
                continue;
            const QVBody region = CreateFaceSheetBody(face);
            if (!region.IsNull()) regions.push(region.GetTag());
        }
    }
    DiscardStockBodies(front);
    DiscardStockBodies(back);
    return true;
}

// The extrusion of a section region down to zlo and up to zhi (from the region's height); the null
// body when neither sweep could be made.
QVBody StockExtrudeRegion(const QVBody& region, double down, double up) {
    QVBody downward, upward;
    region.SweepWithTaper(QVVector(0.0, 0.0, -down), 0.0, downward);
    region.SweepWithTaper(QVVector(0.0, 0.0, up), 0.0, upward);
    // When only one of the two sweeps succeeds, that one is returned alone.
    if (!downward.IsNull()) {
        if (!upward.IsNull()) {
            QVBody tool = upward.Copy();
            if (!tool.IsNull()) downward.Unite(tool);
            DiscardStockBody(tool);
        }
        DiscardStockBody(upward);
        return downward;
    }
    return upward;
}

// The union of copies of the bodies; the copies that do not unite are deleted.
QVBody StockUniteCopies(const QVTagList& bodies) {
    QVTagList copies;
    for (int i = 0; i < bodies.num_entry(); ++i) {
        const QVBody copy = QVBody(bodies[i]).Copy();
        if (!copy.IsNull()) copies.push(copy.GetTag());
    }
    const QVBody united = ModelQueryFaces().UniteBodyList(copies);
    for (int i = 0; i < copies.num_entry(); ++i)
        if (copies[i] != united.GetTag()) DiscardStockBody(copies[i]);
    return united;
}

} // namespace

// ---- The body aligner --------------------------------------------------------------------------------

QVBodyAligner::~QVBodyAligner() { ReleaseBody(); }

void QVBodyAligner::ReleaseBody() { DiscardStockBody(m_body); }

int QVBodyAligner::Align(const QVBody& body, const QVPosition& point, const QVUnitVector& direction, QVBody& aligned) {
    if (body.IsNull()) return 0;
    // The state is cleared first and m_aligned is set only at the very end, so after a failed
    // alignment MapBack leaves bodies where they are.
    m_aligned = 0;
    m_toAligned = QVTransf();
    m_fromAligned = QVTransf();
    ReleaseBody();
    // The opposite direction needs no turn either, since sections across z do not depend on its
    // sign. The point's z is ignored, so in this case the body keeps its place and m_aligned stays
    // 0.
    const bool alongZ = QVVector(direction) == QVVector(0.0, 0.0, 1.0) || QVVector(direction) == QVVector(0.0, 0.0, -1.0);
    if (alongZ && std::fabs(point.x()) < QV_RESABS && std::fabs(point.y()) < QV_RESABS) {
        m_body = body.Copy();
        if (m_body.IsNull()) return 0;
        aligned = m_body.Copy();
        return aligned.IsNull() ? 0 : 1;
    }
    // a is the direction's angle about z and b its tilt away from z. For (0,1,0) both are 90
    // degrees: turning by -a about z gives (1,0,0), and turning that by -b about y gives (0,0,1).
    const double a = std::atan2(direction.y(), direction.x());
    const double b = std::atan2(std::sqrt(direction.x() * direction.x() + direction.y() * direction.y()), direction.z());
    const QVVector zAxis(0.0, 0.0, 1.0), yAxis(0.0, 1.0, 0.0);
    const QVVector offset = point - QVPosition(0.0, 0.0, 0.0);
    QVTransf to = GetTranslateTransf(-offset);
    to *= GetRotateTransf(-a, zAxis);
    to *= GetRotateTransf(-b, yAxis);
    // The inverse undoes the steps in reverse order: tilt, then turn, then translation.
    QVTransf from = GetRotateTransf(b, yAxis);
    from *= GetRotateTransf(a, zAxis);
    from *= GetTranslateTransf(offset);
    m_toAligned = to;
    m_fromAligned = from;
    m_body = body.Copy();
    if (m_body.IsNull() || m_body.Transform(m_toAligned).GetValue() != 1) return 0;
    // The caller gets a copy of its own to delete; the aligner keeps and later releases m_body.
    aligned = m_body.Copy();
    if (aligned.IsNull()) return 0;
    m_aligned = 1;
    return 1;
}

int QVBodyAligner::MapBack(QVBody& body) const {
    if (m_aligned == 0) return 1;
    return body.Transform(m_fromAligned).GetValue() == 1 ? 1 : 0;
}

// ---- The stock finder --------------------------------------------------------------------------------

QVUnitVector QVStructuralStockFinder::FindExtrudeDirection(const QVBody& part) const {
    QVTagList edges;
    part.GetAllEdges(edges);
    double best = 0.0;
    int candidate = 0;
    for (int i = 0; i < edges.num_entry(); ++i) {
        const QVEdge edge(edges[i]);
        // Only straight edges count, because the direction is read from the line parameters of the
        // winner. The strict comparison below keeps the first of several equally long edges and
        // never picks one of length 0.
        if (GetEdgeCurveKind(edge) != 0) continue;
        const double length = edge.GetLength();
        if (length > best) {
            best = length;
            candidate = edges[i];
        }
    }
    // The zero vector tells the caller that no direction was found.
    if (candidate == 0) return QVUnitVector(QVVector(0.0, 0.0, 0.0));
    QVPosition p;
    QVVector d;
    if (!QVEdge(candidate).GetLineParams(p, d)) return QVUnitVector(QVVector(0.0, 0.0, 0.0));
    return normalise(d);
}

// Outputs are written only on success: the stock and the removed volumes then belong to the
// caller, and the volumes are added to whatever the list already holds.
int QVStructuralStockFinder::FindStockAndRemovedVolumes(const QVBody& part, const QVUnitVector& direction,
                                                        QVTagList& removedVolumes, QVBody& stock) const {
    if (part.IsNull() || !MDLIsEntity(part.GetTag())) return 0;
    const double V = StockVolumeOf(part);
    // Written as a negation so that a volume that is not a number is rejected too.
    if (!(V > 0.0)) return 0;
    QVTagList faces;
    part.GetAllFaces(faces);
    int firstFace = 0;
    for (int i = 0; i < faces.num_entry() && firstFace == 0; ++i) firstFace = faces[i];
    if (firstFace == 0) return 0;
    const QVPosition P = GetFaceInnerPoint(QVFace(firstFace));

    // F stays in the part's own position for the checks after mapping back, U is the turned copy
    // the sweeps are compared with, and G is the one that gets sectioned.
    QVBody F = part.Copy();
    QVBodyAligner aligner;
    QVBody U;
    if (F.IsNull() || !aligner.Align(F, P, direction, U)) {
        DiscardStockBody(F);
        DiscardStockBody(U);
        return 0;
    }
    QVBody G = U.Copy();
    const QVBox box = G.GetBox();
    const double zlo = box.low().z(), zhi = box.high().z();
    const double L = zhi - zlo;

    int n = 5;
    std::vector<double> tried;
    QVBody accepted;
    QVTagList acceptedVolumes;
    int result = 0;
    bool failed = false;
    for (int pass = 0; pass < kPasses && !failed; ++pass) {
        // Each pass looks for its own full cross-section; a candidate of an earlier, rejected pass is
        // not carried over.
        bool found = false;
        QVBody H;
        const double step = L / n;
        // The outermost sections are moved inward by half a percent of the length, which keeps
        // them off the end faces and gives both sweeps a length above zero.
        const double margin = 0.005 * L;
        QVTagList S;
        for (int k = 0; k <= n && !found && !failed; ++k) {
            const double z = k == 0 ? zlo + margin : (k == n ? zhi - margin : zlo + k * step);
            bool seen = false;
            // Exact comparison works because doubling n halves the step exactly. For zlo = 0 and L
            // = 100 the first pass cuts at 0.5, 20, 40, 60, 80 and 99.5, and the second adds only
            // 10, 30, 50, 70 and 90.
            for (double t : tried) seen = seen || t == z;
            if (seen) continue;
            tried.push_back(z);
            QVTagList regions;
            // One section that fails or comes back empty ends the whole search with result 0, not
            // just this height.
            if (!StockSectionAt(G, z, regions) || regions.num_entry() == 0) {
                DiscardStockBodies(regions);
                failed = true;
                break;
            }
            const double down = z - zlo, up = zhi - z;
            for (int r = 0; r < regions.num_entry() && !found; ++r) {
                const QVBody t = StockExtrudeRegion(QVBody(regions[r]), down, up);
                if (t.IsNull()) continue;
                S.push(t.GetTag());
                // An overlap as large as the part means that this sweep encloses it, so its region
                // is the full cross-section. H is a copy because everything in S is deleted after
                // the loop.
                if (StockWithinOnePercent(StockCommonVolume(t, U), V)) {
                    found = true;
                    H = t.Copy();
                }
            }
            DiscardStockBodies(regions);
        }
        if (failed) {
            DiscardStockBodies(S);
            DiscardStockBody(H);
            break;
        }
        // No single region covered the part, so the sweeps of this pass are joined; each may cover
        // a different portion of the profile.
        if (!found) H = StockUniteCopies(S);
        DiscardStockBodies(S);
        if (H.IsNull()) {
            // Every position of this pass was tried before: the next pass has finer sections.
            n *= 2;
            continue;
        }
        if (!aligner.MapBack(H)) {
            DiscardStockBody(H);
            failed = true;
            break;
        }
        // Measured again in the part's own position, since a union has not been checked against
        // the part so far.
        const double common = StockCommonVolume(H, F);
        QVTagList pieces;
        // Copies are subtracted because H may become the stock and F is needed by later passes.
        QVBody target = H.Copy(), tool = F.Copy();
        if (!target.IsNull() && !tool.IsNull() && target.Subtract(tool, pieces)) {
            // The pieces are the removed volumes.
        } else {
            DiscardStockBody(target);
        }
        DiscardStockBody(tool);
        const bool last = pass == kPasses - 1;
        // The last pass takes its candidate even outside the one percent limit, so a result of 1
        // does not prove that the stock encloses the part.
        if ((common >= 0.0 && StockWithinOnePercent(common, V)) || last) {
            accepted = H;
            acceptedVolumes = pieces;
            result = 1;
            break;
        }
        // A rejected candidate goes together with its pieces before the next pass halves the
        // spacing.
        DiscardStockBodies(pieces);
        DiscardStockBody(H);
        n *= 2;
    }
    if (result == 1) {
        stock = accepted;
        for (int i = 0; i < acceptedVolumes.num_entry(); ++i) removedVolumes.PushUnique(acceptedVolumes[i]);
    }
    DiscardStockBody(G);
    DiscardStockBody(U);
    DiscardStockBody(F);
    return result;
}
