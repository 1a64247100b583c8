// The generator's planar side faces in the profile: a flat face that is not square to the axis (a
// milled flat, an inclined flat) sweeps, as the part turns, a region of the half plane that a few
// angular sections can miss. Its image there, and the mirror of that image below the axis, are cut
// as holes into a copy of the canvas, from which the angular sections then start.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/generator/GeneratorSupport.h"
#include "turning/generator/TqvTurnProfileGenerator.h"

namespace {

using namespace turngen;

// The most segments a coedge's image is sampled in.
constexpr int kMaxImageSegments = 256;

int IsConcave(int convexity) { return convexity == 1 || convexity == 3 || convexity == 6 ? 1 : 0; }

// 1 when every coedge of the face's outer loop is concave: the floor of a pocket or a slot.
int IsSunkFace(const QVFace& face) {
    const QVLoop outer = face.GetOuterLoop();
    QVTagList coedges;
    if (outer.GetTag() == 0 || outer.GetCoEdges(coedges) == 0) return 0;
    for (int i = 0; i < coedges.GetCount(); ++i)
        if (!IsConcave(QVCoEdge(coedges[i]).GetConvexity())) return 0;
    return 1;
}

QVPosition Centroid(const QVBody& body) {
    QVPosition centre;
    double amount = 0.0;
    body.GetMassProperties(&centre, &amount, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return centre;
}

int TransformBody(QVBody& body, const QVTransf& transform) {
    return body.GetTag() && body.Transform(transform).GetStatus() == MIL_OK ? 1 : 0;
}

}  // namespace

void TqvTurnProfileGenerator::RotatePointsToProfilePlane(const std::vector<QVPosition>& points,
                                                         std::vector<QVPosition>& images) const {
    const std::size_t m = points.size();
    for (std::size_t i = 0; i < m; ++i) {
        const QVPosition& p = points[i];
        const QVPosition foot = p.project(m_axisPoint, m_axisDirection);
        const QVVector u = normalise(p - foot);
        double t = 0.0;
        if (!QVVector(0.0, 1.0, 0.0).angle(u, t)) t = 0.0;
        QVPosition image = p * GetRotateTransf(t, foot, m_axisDirection);
        if (!(std::fabs(image.z()) < 1e-8)) image = p * GetRotateTransf(t, foot, QVUnitVector(-QVVector(m_axisDirection)));
        if (i == 0 || i + 1 == m || images.empty() || !image.ArePosSame(images.back(), 1e-6)) images.push_back(image);
    }
}

int TqvTurnProfileGenerator::MakeProfilePlaneSheetOfFace(const QVFace& face, QVBody& result) const {
    const QVLoop outer = face.GetTag() ? face.GetOuterLoop() : QVLoop();
    QVTagList coedges;
    if (outer.GetTag() == 0 || outer.GetCoEdges(coedges) == 0) return 0;
    const int n = coedges.GetCount();
    std::vector<int> curves(static_cast<std::size_t>(n), 0);
    std::vector<QVPosition> corners(static_cast<std::size_t>(n));
    const double tolerance = 0.001 * m_modelUnit;
    for (int i = 0; i < n; ++i) {
        const QVCoEdge coedge(coedges[i]);
        double t0 = 0.0, t1 = 0.0;
        QVPosition start, end;
        if (!CoEdgeParamRange(coedge, t0, t1, &start, &end)) {
            DeleteCurveTags(curves);
            return 0;
        }
        // The image of an edge that is neither along the axis nor in a plane square to it is
        // curved, a line's too: the edge is sampled, more finely until the images between two
        // samples lie on their chord, so that the fitted image does not cut the region short.
        auto imageOf = [this](const QVPosition& point) {
            std::vector<QVPosition> one;
            RotatePointsToProfilePlane({point}, one);
            return one.front();
        };
        std::vector<QVPosition> samples;
        for (int segments = 4;; segments *= 2) {
            // The samples at the ends of the segments, and the images of the segments' middles
            // against the chords of the images of their ends.
            samples.clear();
            int fine = 1;
            QVPosition previous = imageOf(start);
            samples.push_back(start);
            for (int k = 1; k <= segments; ++k) {
                const QVPosition p = k == segments ? end : CoEdgePositionAtParam(coedge, t0 + (t1 - t0) * k / segments);
                const QVPosition image = imageOf(p);
                if (fine) {
                    const QVPosition middle = imageOf(CoEdgePositionAtParam(coedge, t0 + (t1 - t0) * (k - 0.5) / segments));
                    const QVPosition chord[3] = {previous, middle, image};
                    fine = ArePointsOnChord(chord, 3, tolerance);
                }
                samples.push_back(p);
                previous = image;
            }
            if (fine || segments >= kMaxImageSegments) break;
        }
        std::vector<QVPosition> images;
        RotatePointsToProfilePlane(samples, images);
        if (images.size() < 2) {
            DeleteCurveTags(curves);
            return 0;
        }
        QVCurve curve = FitCurveThroughPoints(images, 1);
        corners[static_cast<std::size_t>(i)] = images.front();
        curves[static_cast<std::size_t>(i)] = curve.GetTag();
        if (curve.GetTag() == 0) {
            DeleteCurveTags(curves);
            return 0;
        }
    }
    result = SheetOfCurves(curves, corners, m_profileNormal);
    return result.GetTag() ? 1 : 0;
}

int TqvTurnProfileGenerator::AddPlanarFaceToProfile(const QVFace& face, QVBody& profile) const {
    if (face.GetTag() == 0) return 0;
    QVBody sheet = CreateFaceSheetBody(face);
    if (sheet.GetTag() == 0) return 0;
    const QVUnitVector up(0.0, 1.0, 0.0);
    // Turned about the axis until its centroid lies in the profile plane above the axis.
    const QVPosition g = Centroid(sheet);
    const QVPosition g0 = g.project(m_axisPoint, m_axisDirection);
    const QVUnitVector u = normalise(g - g0);
    QVTransf t, tInverse;
    if (parallel(QVVector(u), QVVector(up)) == -1) {
        TransformBody(sheet, GetRotateTransf(kHalfTurn, g0, QVXAxis));
    } else if (QVVector(u).len() > 0.5 && parallel(QVVector(u), QVVector(up)) != 1) {
        AlignVectors(g0, u, g0, up, t, tInverse, 1);
        TransformBody(sheet, t);
    }
    const QVUnitVector n = sheet.GetFirstFace().GetPlaneNormal();
    AQVList<int> images;
    if (parallel(QVVector(n), QVVector(m_profileNormal)) != 0) {
        // The face lies in the profile plane: it is its own image.
        images.Add(sheet.GetTag());
    } else {
        if (perpendicular(QVVector(n), QVVector(m_axisDirection)) && perpendicular(QVVector(n), QVVector(m_profileNormal))) {
            // A face along the axis and square to the profile plane: turned so that the profile
            // plane passes through the line of the face nearest the axis.
            const QVPosition foot = g0.project_on_plane(Centroid(sheet), n);
            const QVUnitVector v = normalise(foot - g0);
            if (parallel(QVVector(v), QVVector(n)) == 0) {
                DeleteQuietly(sheet);
                return 0;
            }
            AlignVectors(g0, v, g0, up, t, tInverse, 1);
            TransformBody(sheet, t);
        }
        // The face split by the profile plane: the kernel's subtraction of the canvas leaves a
        // sheet that the canvas crosses whole, so the section by the canvas's plane splits it.
        QVTagList pieces, back;
        sheet.Section(m_axisPoint, QVVector(m_profileNormal), pieces, back);
        pieces.PushAll(back);
        if (!pieces.find(sheet.GetTag())) DeleteQuietly(sheet);
        // One piece: the profile plane does not cut the face.
        if (pieces.GetCount() <= 1) {
            DeleteTagBodies(pieces);
            return 0;
        }
        for (int i = 0; i < pieces.GetCount(); ++i) {
            QVBody piece(pieces[i]);
            const QVFace first = piece.GetFirstFace();
            const double area = first.GetTag() ? first.GetArea(0.1) : 0.0;
            QVBody image;
            if (first.GetTag() && !IsTinyRoundFace(first, area) && MakeProfilePlaneSheetOfFace(first, image))
                images.Add(image.GetTag());
            DeleteQuietly(piece);
        }
    }
    if (images.GetCount() == 0) return 0;
    QVBody work = profile.GetTag() ? profile.Copy() : m_canvasSheet.Copy();
    const QVTransf halfTurn = Rotation(kHalfTurn);
    int counted = 0;
    for (int i = 0; i < images.GetCount() && work.GetTag(); ++i) {
        QVBody image(images[i]);
        QVBody before = work.Copy();
        // The image and its mirror below the axis.
        int imprinted = ImprintBodies(image, work);
        if (TransformBody(image, halfTurn)) imprinted = ImprintBodies(image, work) || imprinted;
        int counts = 0;
        if (imprinted && work.GetTag()) {
            if (work.GetNumFaces() < 2) {
                counts = 1;
            } else {
                QVTagList faces;
                work.GetAllFaces(faces);
                QVFace outside;
                if (FindFaceAtCorner(faces, m_canvasCorner, outside, 4)) {
                    QVBody reduced = CreateFaceSheetBody(outside);
                    if (reduced.GetTag()) {
                        DeleteQuietly(work);
                        work = reduced;
                        counts = 1;
                    }
                }
            }
        }
        if (counts) {
            DeleteQuietly(before);
            counted = 1;
        } else {
            DeleteQuietly(work);
            work = before;
        }
    }
    DeleteListBodies(images);
    if (!counted) {
        DeleteQuietly(work);
        return 0;
    }
    DeleteQuietly(profile);
    profile = work;
    return 1;
}

int TqvTurnProfileGenerator::ProjectPlanarSideFaces(const QVBody& part, QVBody& result) const {
    if (part.GetTag() == 0) return 0;
    QVTagList faces, candidates, sunk;
    part.GetAllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVFace face(faces[i]);
        if (GetFaceSurfaceKind(face) != 0) continue;
        if (parallel(QVVector(face.GetPlaneNormal()), QVVector(m_axisDirection)) != 0) continue;
        candidates.push(faces[i]);
        if (IsSunkFace(face)) sunk.push(faces[i]);
    }
    // A sunk face is the floor of a depression: it goes with its walls.
    for (int i = 0; i < sunk.GetCount(); ++i) {
        candidates.remove(sunk[i]);
        QVTagList walls;
        QVFace(sunk[i]).GetOuterLoop().GetAdjacentFaces(walls);
        for (int w = 0; w < walls.GetCount(); ++w) candidates.remove(walls[w]);
    }
    if (candidates.GetCount() == 0) return 0;
    QVBody profile = m_canvasSheet.Copy();
    int added = 0;
    // Each image is imprinted on the canvas that holds the ones before: a part of hundreds of
    // flats (a panel) would spend the sweep's whole time here. The images take a quarter of it;
    // what of the part they leave out the sections and the pieces' passes still turn.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(std::max(0.0, 0.25 * m_sweepSeconds)));
    for (int i = 0; i < candidates.GetCount() && profile.GetTag(); ++i) {
        // Past the sweep's time the sections collect nothing: no image is worth adding.
        if (!SweepTimeLeft() || std::chrono::steady_clock::now() > deadline) break;
        const QVFace face(candidates[i]);
        if (face.GetArea(0.1) < 1e-7) continue;
        const QVLoop outer = face.GetOuterLoop();
        QVTagList coedges;
        if (outer.GetTag() == 0 || outer.GetCoEdges(coedges) == 0) continue;
        std::vector<int> curves;
        std::vector<QVPosition> corners;
        for (int c = 0; c < coedges.GetCount(); ++c) {
            const QVCoEdge coedge(coedges[c]);
            QVCurve curve;
            OrientCurveAlongCoEdge(coedge, curve);
            curves.push_back(curve.GetTag());
            corners.push_back(GetCoEdgeStartPos(coedge));
        }
        // The face's outer boundary alone: its holes take nothing from the region it sweeps.
        QVBody sheet = SheetOfCurves(curves, corners, face.GetPlaneNormal());
        if (sheet.GetTag() && AddPlanarFaceToProfile(sheet.GetFirstFace(), profile)) added = 1;
        DeleteQuietly(sheet);
    }
    if (profile.GetTag() == 0 || !added || GetFaceNumOuterLoops(profile.GetFirstFace()) >= 2) {
        DeleteQuietly(profile);
        return 0;
    }
    result = profile;
    return 1;
}
