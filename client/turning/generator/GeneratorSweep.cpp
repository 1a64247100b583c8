// The generator's angular sections: the part sectioned by the canvas turned to a sequence of
// angles about the axis, the outline all those sections leave on one canvas revolved; and the
// turned body of a piece off the axis, sectioned over the angles it spans.
#include <algorithm>
#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVVertex.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/generator/GeneratorSupport.h"
#include "turning/generator/TqvTurnProfileGenerator.h"

namespace {

using namespace turngen;

// The corners of a piece whose angles are sectioned besides the steps, and how far inside the
// piece's span their sections pass (radians).
constexpr std::size_t kCornerAngles = 8;
constexpr double kCornerInset = 1e-7;

struct FaceBox {
    int face;
    QVBox box;
};

std::vector<FaceBox> FaceBoxes(const QVBody& body) {
    QVTagList faces;
    body.GetAllFaces(faces);
    std::vector<FaceBox> out;
    out.reserve(static_cast<std::size_t>(faces.GetCount()));
    for (int i = 0; i < faces.GetCount(); ++i) out.push_back({faces[i], QVFace(faces[i]).GetBox()});
    return out;
}

// The faces whose box meets the plane through the point of the normal: the only faces that can
// leave a section on a canvas in that plane.
QVTagList FacesMeetingPlane(const std::vector<FaceBox>& faces, const QVPosition& point, const QVVector& normal) {
    QVTagList out;
    const double margin = 10.0 * QV_RESABS;
    for (const FaceBox& f : faces) {
        double low = 1e300, high = -1e300;
        for (int c = 0; c < 8; ++c) {
            const QVPosition corner((c & 1 ? f.box.high() : f.box.low()).x(), (c & 2 ? f.box.high() : f.box.low()).y(),
                                    (c & 4 ? f.box.high() : f.box.low()).z());
            const double d = QVVector(corner - point) % normal;
            low = std::min(low, d);
            high = std::max(high, d);
        }
        if (low <= margin && high >= -margin) out.push(f.face);
    }
    return out;
}

// The start of the first coedge of the outer loop of the sheet's first face.
QVPosition SheetCorner(const QVBody& sheet) {
    const QVFace first = sheet.GetFirstFace();
    const QVLoop loop = first.GetTag() ? first.GetOuterLoop() : QVLoop();
    const QVCoEdge coedge = loop.GetTag() ? loop.GetFirstCoEdge() : QVCoEdge();
    return coedge.GetTag() ? QVVertex(coedge.GetEdge().GetStartVertex().GetTag()).GetPoint().GetValue() : QVPosition();
}

// 1 when the coedge runs along a helix about the X axis: at a constant distance from it, moving
// along it at a constant pitch (to a hundredth of its advance: a helix on a B-curve strays by a
// thousandth) for an eighth of a turn or more. A thread's edges do so however
// they are split; a circle about the axis does not move along it, and a slanted cut across a tube
// (an ellipse about it) moves along it at a pitch that changes as it turns.
int WindsAsHelix(const QVCoEdge& coedge) {
    double t0 = 0.0, t1 = 0.0;
    if (!CoEdgeParamRange(coedge, t0, t1)) return 0;
    for (int n = 64; n <= 4096; n *= 4) {
        std::vector<double> angles, xs;
        double radius = 0.0;
        int fine = 1;
        for (int k = 0; k <= n; ++k) {
            const QVPosition p = CoEdgePositionAtParam(coedge, t0 + (t1 - t0) * k / n);
            const double r = std::hypot(p.y(), p.z());
            if (r < QV_RESABS) return 0;
            if (k == 0) radius = r;
            if (std::fabs(r - radius) > 1e-3 * radius) return 0;
            double angle = std::atan2(p.z(), p.y());
            if (k > 0) {
                double step = angle - std::remainder(angles.back(), kFullTurn);
                while (step > kHalfTurn) step -= kFullTurn;
                while (step < -kHalfTurn) step += kFullTurn;
                if (std::fabs(step) > kHalfTurn / 4.0) fine = 0;
                angle = angles.back() + step;
                if (!((p.x() - xs.back()) * (xs.size() > 1 ? xs[1] - xs[0] : p.x() - xs.back()) > 0.0)) return 0;
            }
            angles.push_back(angle);
            xs.push_back(p.x());
        }
        // Samples farther apart than an eighth of a turn may miss turns: sampled again finer.
        if (!fine) continue;
        const double winding = angles.back() - angles.front(), advance = xs.back() - xs.front();
        if (std::fabs(winding) < kHalfTurn / 4.0) return 0;
        const double pitch = advance / winding;
        for (std::size_t k = 0; k < xs.size(); ++k)
            if (std::fabs(xs[k] - xs.front() - pitch * (angles[k] - angles.front())) > 1e-2 * std::fabs(advance) + 1e-9)
                return 0;
        return 1;
    }
    return 0;
}

}  // namespace

int TqvTurnProfileGenerator::HasHelicalEdge() const {
    QVTagList edges;
    m_partBody.GetAllEdges(edges);
    for (int i = 0; i < edges.GetCount(); ++i) {
        const QVEdge edge(edges[i]);
        if (edge.GetStartVertex().GetTag() == 0 || edge.GetStartVertex().GetTag() == edge.GetEndVertex().GetTag())
            continue;
        if (WindsAsHelix(QVCoEdge(edge.GetFirstCoEdge().GetTag()))) return 1;
    }
    return 0;
}

int TqvTurnProfileGenerator::CollectAngularSections(const QVBody& part, const QVBody& start,
                                                    const std::vector<double>& given, QVBody& turned,
                                                    int regroup) const {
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
    const std::vector<FaceBox> toolFaces = FaceBoxes(tool);
    const QVBody& first = start.GetTag() ? start : m_canvasSheet;
    AQVList<int> regions;
    for (const std::vector<double>& angles : passes) {
        QVBody sheet = first.Copy();
        int accepted = 0;
        for (const double angle : angles) {
            if (sheet.GetTag() == 0) break;
            // Past the sweep's time nothing is collected: no envelope from these sections.
            if (!SweepTimeLeft()) {
                DeleteQuietly(sheet);
                break;
            }
            const QVTransf rotation = Rotation(angle);
            sheet.Transform(rotation);
            QVBody before = sheet.Copy();
            const QVFace plane = before.GetFirstFace();
            const QVTagList meeting =
                plane.GetTag() ? FacesMeetingPlane(toolFaces, m_axisPoint, QVVector(plane.GetPlaneNormal())) : QVTagList();
            int keep = 0;
            // No face of the part reaches the plane: the canvas is as it was at this angle.
            if (meeting.GetCount() == 0) {
                keep = 1;
            } else if (ImprintFacesAtAngle(rotation, meeting, sheet) && sheet.GetTag()) {
                if (sheet.GetNumFaces() <= 1) {
                    keep = 1;
                } else {
                    QVTagList faces;
                    sheet.GetAllFaces(faces);
                    QVFace outside;
                    // The corner of the turned sheet: the start of its outer loop's first edge.
                    if (FindFaceAtCorner(faces, SheetCorner(before), outside, 4)) {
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
    if (!SweepTimeLeft()) DeleteListBodies(regions);
    if (regions.GetCount() == 0) return 0;
    QVBody body;
    const int made = MakeTurnedBodyFromSections(regions, QVBody(), body, 0);
    if (made) turned = body;
    return made;
}

int TqvTurnProfileGenerator::ComputeSectionAngles(const QVBody& body, std::vector<double>& angles) {
    if (body.GetTag() == 0) return 0;
    const QVBox box = body.GetBox();
    const double y0 = box.low().y(), y1 = box.high().y(), z0 = box.low().z(), z1 = box.high().z();
    double low = 0.0, high = 0.0;
    if (y0 <= 1e-8 && y1 >= -1e-8 && z0 <= 1e-8 && z1 >= -1e-8) {
        // The box holds the axis: the body may lie all round it, and the canvas's two halves cover
        // every direction over half a turn.
        low = 0.0;
        high = kHalfTurn;
    } else {
        // The box's angles about the axis, measured from the direction of its middle: the box lies
        // on one side of a plane through the axis, so its corners bound them and none passes half
        // a turn.
        const double middle = std::atan2(0.5 * (z0 + z1), 0.5 * (y0 + y1));
        low = 1e300;
        high = -1e300;
        for (const double y : {y0, y1})
            for (const double z : {z0, z1}) {
                double a = std::atan2(z, y) - middle;
                while (a > kHalfTurn) a -= kFullTurn;
                while (a < -kHalfTurn) a += kFullTurn;
                low = std::min(low, a + middle);
                high = std::max(high, a + middle);
            }
    }
    const double span = high - low;
    if (span > -1e-8 && span < 1e-8) return 0;
    const double step = (span > kHalfTurn / 2.0 + 1e-8   ? 2.5
                         : span > kHalfTurn / 3.0 + 1e-8 ? 1.5
                         : span > kHalfTurn / 6.0 + 1e-8 ? 1.0
                                                          : 0.8) *
                        kDegree;
    const int n = std::max(1, static_cast<int>(std::ceil(span / step)));
    const std::size_t first = angles.size();
    for (int i = 0; i < n; ++i) angles.push_back(low + i * step);
    // The end angles pulled in by 0.2 degrees, so that the canvas does not run along a face that
    // bounds the piece there; one angle keeps its start.
    if (n > 1) {
        angles[first] += 0.2 * kDegree;
        angles.back() -= 0.2 * kDegree;
    }
    // A piece reaches farthest from the axis at a corner more often than not (a boss's outer
    // edges, a tooth's tip): between the steps the sections fall short of it. The angles of the
    // corners farthest out are sectioned too, a hair inside the piece's span, so that the canvas
    // passes by the corner edge rather than along it.
    QVTagList vertices;
    body.GetAllVertices(vertices);
    std::vector<std::pair<double, double>> corners;  // radius, angle
    for (int i = 0; i < vertices.GetCount(); ++i) {
        const QVPosition p = QVVertex(vertices[i]).GetPoint().GetValue();
        const double r = std::hypot(p.y(), p.z());
        if (r > 1e-8) corners.push_back({r, std::atan2(p.z(), p.y())});
    }
    std::sort(corners.begin(), corners.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const double middle = 0.5 * (low + high);
    std::vector<double> extra;
    for (const auto& [r, a] : corners) {
        if (extra.size() >= kCornerAngles) break;
        // The corner's angle in the span's range, moved toward the span's middle.
        double at = a;
        while (at < low - kHalfTurn / 2.0) at += kHalfTurn;
        while (at > high + kHalfTurn / 2.0) at -= kHalfTurn;
        at += at < middle ? kCornerInset : -kCornerInset;
        if (std::none_of(extra.begin(), extra.end(), [&](double e) { return std::fabs(e - at) < 1e-6; }))
            extra.push_back(at);
    }
    angles.insert(angles.end(), extra.begin(), extra.end());
    return 1;
}

int TqvTurnProfileGenerator::MakeTurnedBodyOffAxis(const QVBody& body, QVTagList& pieces, QVBody& turned) {
    std::vector<double> angles;
    ComputeSectionAngles(body, angles);
    QVBody made;
    if (!CollectAngularSections(body, QVBody(), angles, made, 0) || made.GetTag() == 0) return 0;
    turned = made;
    PiecesOutsideTurned(body, turned, pieces);
    AbsorbLeftoverPieces(body, turned, pieces);
    if (pieces.GetCount() == 0) return 1;
    double bodyVolume = 0.0;
    body.GetVolume(bodyVolume);
    // Slivers, and a piece that is the whole body (the turned body took nothing of it), are no
    // remainder.
    for (int i = 0; i < pieces.GetCount();) {
        QVBody piece(pieces[i]);
        double v = 0.0;
        if (!piece.GetMassProperties(nullptr, &v, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                     nullptr)) {
            ++i;
            continue;
        }
        if (m_minPieceVolume + 1e-14 > v || m_minPieceVolume + 1e-14 > bodyVolume - v) {
            pieces.remove(pieces[i]);
            DeleteQuietly(piece);
            continue;
        }
        ++i;
    }
    return 1;
}
