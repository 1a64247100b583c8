// The sweep of a face set closed on itself (a ring swept along a closed path): one planar section
// across a curved face gives the profile, a second section in a plane that holds the path gives
// the path curves.
//
// Every body and curve made on the way is deleted before the operation returns, except the
// profile sheet and the path curve copies that a feature handed out references.
#include <vector>

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/KernelIntersections.h"
#include "MIL/para/MDL/QVSurface.h"
#include "SweepFeature/SweepSectionSupport.h"
#include "SweepFeature/WQCSweepFeature.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"

using namespace sweep_section;

namespace {

// The distance from the position to the nearest point of the face; a large value when it cannot
// be had.
double ClosedSweepFaceDistance(int face, const QVPosition& p) {
    // A failed query reads as far away: a candidate section face is rejected by it, while a
    // neighbouring face counts as not touched by the profile.
    const MILResult<QVPosition> nearest = MILFace(face).GetClosestPointOn(p);
    if (!nearest.IsOk()) return 1e300;
    return nearest.GetValue().distance(p);
}

}  // namespace

// Cuts the body with the plane through the point and copies one face of the cut into a sheet body.
// Mode 0 wants a face with one loop that has a planar, parallel, one-loop partner, as a ring cut
// across leaves two separate sections. Mode 1 wants a face with two loops, as the same ring cut
// along its path leaves an annulus. On success the face belongs to a new sheet that the caller
// must delete or hand on; on 0 the argument is left as it was.
int WQCSweepRecognizer::FindSectionFace(const QVPosition& point, const QVVector& normal, const QVBody& body,
                                        QVFace& face, int mode) {
    QVTagList front, back;
    QVBody sectioned(body.GetTag());
    const int sectionedOk = sectioned.Section(point, normal, front, back);
    DeleteBodiesExcept(back, 0);
    // A plane that cuts through leaves bodies on both sides, so one empty list means there was no
    // real cut. The back bodies are already deleted here and just their count is read.
    if (!sectionedOk || front.num_entry() == 0 || back.num_entry() == 0) {
        DeleteBodiesExcept(front, 0);
        return 0;
    }
    QVTagList faces;
    for (int i = 0; i < front.num_entry(); ++i) QVBody(front[i]).GetAllFaces(faces);
    QVBody sheet;
    for (int i = 0; i < faces.num_entry() && sheet.IsNull(); ++i) {
        const QVFace candidate(faces[i]);
        if (!IsPlanar(faces[i])) continue;
        const QVUnitVector n = candidate.GetPlaneNormal();
        // The point has to lie on the candidate itself, not merely in its plane: a cut can leave
        // several coplanar faces, and this picks the one that reaches the point.
        if (!parallel(n, normal) || ClosedSweepFaceDistance(faces[i], point) >= kTightTolerance) continue;
        const int loops = GetFaceNumLoops(candidate);
        if (mode == 0 && loops == 1) {
            for (int k = 0; k < faces.num_entry(); ++k) {
                if (faces[k] == faces[i] || !IsPlanar(faces[k])) continue;
                const QVFace partner(faces[k]);
                if (GetFaceNumLoops(partner) == 1 && parallel(partner.GetPlaneNormal(), n)) {
                    sheet = CreateFaceSheetBody(candidate);
                    break;
                }
            }
        } else if (mode == 1 && loops == 2) {
            sheet = CreateFaceSheetBody(candidate);
        }
    }
    // The sheet is a body of its own and outlives the front bodies. Deleting these before the copy
    // is made would take the candidate away with them.
    DeleteBodiesExcept(front, 0);
    if (sheet.IsNull()) return 0;
    face = sheet.GetFirstFace();
    return 1;
}

// Finds a plane that holds the path from the isoparametric curve through the inner point of the
// curved face. The mode picks both the parameter and its value: with uv = (0.3, 0.7), mode 1 asks
// for the curve at 0.7 in the second parameter. A bent curve gives the plane by itself; a straight
// one lies in infinitely many planes, so SectionAlongNeighbour has to find a second direction.
int WQCSweepRecognizer::FindPathSectionFace(const QVFace& curved, const QVFace& profile, const QVBody& body,
                                            int mode, QVFace& pathFace) {
    if (mode != 0 && mode != 1) return 0;
    const QVPosition point = GetFaceInnerPoint(curved);
    const QVUnitVector profileNormal = profile.GetPlaneNormal();
    const QVSurface surface = GetSurfaceOfFace(curved);
    double uv[2] = {0.0, 0.0};
    if (!surface.GetParam(point, uv)) return 0;
    QVCurve iso;
    surface.MakeIsoparamCurve(iso, mode, uv[mode]);
    if (iso.IsNull()) return 0;
    int found = 0;
    QVUnitVector straight;
    QVUnitVector normal;
    if (GetCurveLineDirection(iso, straight))
        found = SectionAlongNeighbour(curved, profile, body, iso, straight, point, profileNormal, pathFace);
    else if (GetCurveChordNormal(iso, normal) && FindSectionFace(point, normal, body, pathFace, 1))
        found = 1;
    DeleteCurveEntity(iso);
    return found;
}

// Takes the missing second direction from a neighbour that the profile does not touch. The
// straight curve is intersected with the neighbour's surface, and the two isoparametric curves of
// that surface through the chosen crossing each offer a plane normal. The first normal whose
// section has a face with two loops wins.
int WQCSweepRecognizer::SectionAlongNeighbour(const QVFace& curved, const QVFace& profile, const QVBody& body,
                                              const QVCurve& iso, const QVUnitVector& straight,
                                              const QVPosition& point, const QVUnitVector& profileNormal,
                                              QVFace& pathFace) {
    std::vector<QVPosition> samples;
    QVTagList edges;
    GetFaceEdges(profile, edges);
    for (int i = 0; i < edges.num_entry(); ++i) {
        // Three samples per edge, so a profile of four edges gives twelve. The midpoint matters
        // for a closed edge, whose start and end coincide.
        const QVEdge edge(edges[i]);
        samples.push_back(GetEdgeStartPos(edge));
        samples.push_back(edge.GetMidPos());
        samples.push_back(edge.GetEndPos());
    }
    QVTagList around;
    GetAdjacentFacesByLoop(curved, around, nullptr, nullptr);
    int neighbour = 0;
    for (int i = 0; i < around.num_entry() && !neighbour; ++i) {
        bool touched = false;
        for (size_t k = 0; k < samples.size() && !touched; ++k)
            touched = ClosedSweepFaceDistance(around[i], samples[k]) < kTightTolerance;
        if (!touched) neighbour = around[i];
    }
    if (!neighbour) return 0;
    const QVSurface neighbourSurface = GetSurfaceOfFace(QVFace(neighbour));
    int count = 0;
    QVPosition* points = nullptr;
    QVGeomUtil().SurfaceCurveXn(neighbourSurface, iso, count, points);
    if (count <= 0 || !points) {
        delete[] points;
        return 0;
    }
    int chosen = -1;
    double best = 0.0;
    for (int i = 0; i < count; ++i) {
        const MILResult<QVPosition> onCurved = MILFace(curved.GetTag()).GetClosestPointOn(points[i]);
        if (!onCurved.IsOk()) continue;
        const double d = onCurved.GetValue().distance(points[i]);
        // The intersection is with the neighbour's surface, which can reach beyond the face, so a
        // crossing counts only when its nearest point on the curved face also lies on the
        // neighbour.
        if (!IsPointOnFace(QVFace(neighbour), onCurved.GetValue(), 0)) continue;
        // The tolerance keeps the earlier of two equally near crossings: distances of 5, 2 and 2
        // choose the second one, because the third is not nearer by more than the tolerance.
        if (chosen < 0 || d < best - kTightTolerance) {
            chosen = i;
            best = d;
        }
    }
    const QVPosition at = chosen >= 0 ? points[chosen] : QVPosition();
    delete[] points;
    if (chosen < 0) return 0;
    double nuv[2] = {0.0, 0.0};
    if (!neighbourSurface.GetParam(at, nuv)) return 0;
    QVCurve lines[2];
    neighbourSurface.MakeIsoparamCurve(lines[0], 0, nuv[0]);
    neighbourSurface.MakeIsoparamCurve(lines[1], 1, nuv[1]);
    // Each return after this point has to drop both curves first. The null test is needed because
    // one of the pair may have failed while the other was made.
    const auto dropLines = [&]() {
        for (QVCurve& line : lines)
            if (!line.IsNull()) DeleteCurveEntity(line);
    };
    if (lines[0].IsNull() || lines[1].IsNull()) {
        dropLines();
        return 0;
    }
    QVVector first;
    QVPosition linePoint;
    if (GetCurveKind(iso) == 0 && iso.GetLineParams(linePoint, first).IsOk())
        first = normalise(first);
    else
        first = straight;
    if (first == QVNullVector) {
        dropLines();
        return 0;
    }
    int found = 0;
    for (int l = 0; l < 2 && !found; ++l) {
        QVUnitVector direction;
        QVUnitVector normal;
        int haveNormal = 0;
        if (GetCurveLineDirection(lines[l], direction)) {
            if (direction == QVNullVector) break;
            // The cross product is normal to the plane of both lines: (1,0,0) and (0,1,0) give
            // (0,0,1). Parallel lines give the null vector and so no plane, and a normal parallel
            // to the profile's would cut in the profile's direction again. Either case falls
            // through to the chord normal.
            const QVUnitVector candidate = normalise(first * direction);
            if (!(candidate == QVNullVector) && !parallel(candidate, profileNormal)) {
                normal = candidate;
                haveNormal = 1;
            }
        }
        if (!haveNormal) haveNormal = GetCurveChordNormal(lines[l], normal);
        if (haveNormal && FindSectionFace(point, normal, body, pathFace, 1)) found = 1;
    }
    dropLines();
    return found;
}

// Cuts the body at the inner point of the first suitable face for the profile, cuts it again for
// the path, and builds the feature from the outer loop of the path section. Both cuts return
// sheets that this method owns, so the profile sheet must be handed to the feature or deleted, and
// the path sheet deleted.
int WQCSweepRecognizer::RecognizeClosedFaceSetSweep(const AQVList<int>& faces, WQCSweepFeature** out) {
    int curved = 0;
    for (int i = 0; i < faces.GetCount() && !curved; ++i) {
        // The start value matches none of the kinds tested below, so a query that leaves it
        // untouched skips the face.
        int kind = 5, approximated = 0;
        GetFaceSurfaceKindAndApprox(QVFace(faces[i]), kind, approximated);
        if (kind == 1 || kind == 2 || kind == 4) curved = faces[i];
    }
    if (!curved) return 0;
    const QVFace face(curved);
    const QVPosition point = GetFaceInnerPoint(face);
    QVVector d1, d2;
    double k1 = 0.0, k2 = 0.0;
    QVUnitVector surfaceNormal;
    if (!GetSurfaceOfFace(face).EvalAtPos(point, d1, k1, d2, k2, surfaceNormal)) return 0;
    if (d1 == QVNullVector || d2 == QVNullVector) return 0;
    const QVBody body = GetBodyOfFace(face);
    QVFace profile;
    // Either surface direction may be the one that runs along the path, so both are tried as
    // section normal; the second cut is made only when the first gives no profile.
    if (!FindSectionFace(point, d1, body, profile, 0) && !FindSectionFace(point, d2, body, profile, 0)) return 0;
    QVBody profileSheet = GetBodyOfFace(profile);
    QVFace pathFace;
    if (!FindPathSectionFace(face, profile, body, 0, pathFace) && !FindPathSectionFace(face, profile, body, 1, pathFace)) {
        DeleteBodyIfAlive(profileSheet);
        return 0;
    }
    QVBody pathSheet = GetBodyOfFace(pathFace);

    WQCSweepFeature* feature = new WQCSweepFeature();
    feature->SetStartSheet(profileSheet.GetTag());
    feature->SetEndSheet(0);
    feature->SetTaperAngle(0.0);
    AQVList<WQCSweepSketch*> sketches;
    const QVTagList loop = FirstOuterLoopCoEdges(pathFace.GetTag());
    for (int i = 0; i < loop.num_entry(); ++i) {
        const QVEdge edge = QVCoEdge(loop[i]).GetEdge();
        QVCurve copy = GetCurveOfEdge(edge).Copy();
        if (copy.IsNull()) continue;
        // The sketch receives the edge's start and end in that order, so its curve must run the
        // same way. The reversal yields a separate curve, and the first copy is deleted in
        // exchange.
        if (!GetEdgeCurveOrientation(edge)) {
            QVCurve reversed = copy.GetReversed();
            DeleteCurveEntity(copy);
            copy = reversed;
            if (copy.IsNull()) continue;
        }
        const int tag = copy.GetTag();
        const QVPosition start = GetEdgeStartPos(edge);
        const QVPosition end = edge.GetEndPos();
        sketches.Append(new WQCSweepSketch(&tag, start.get_coords(), end.get_coords()));
    }
    feature->SetSketches(sketches);
    const QVUnitVector pathNormal = pathFace.GetPlaneNormal();
    // The normal stored here is that of the path's plane, not that of the profile sheet.
    feature->SetProfileNormal(pathNormal.get_coords());
    // The path closes on itself, so start and end are the same point, and for the same reason the
    // end sheet above is 0.
    feature->SetStartPoint(point.get_coords());
    feature->SetEndPoint(point.get_coords());
    feature->SetSweepKind(0);
    feature->SetFaces(faces);
    // The sketches hold copies of the path's curves; the path's sheet is no longer needed.
    DeleteBodyIfAlive(pathSheet);
    // With a null out the caller learns just that the faces form such a sweep.
    if (out)
        *out = feature;
    else
        DiscardSweepFeature(feature);
    return 1;
}
