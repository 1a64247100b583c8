// Bottom regions of a partly covered bottom face: the sheet of the face minus the shadows of its
// cover faces, moved down to the face's level, keeping the pieces that are clearly smaller than
// the face; then the regions over which a facing planar face hangs are dropped.
#include <cmath>
#include <vector>

#include "MIL/para/MDL/MDLReport.h"
#include "geometry/QVBox.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/ModelQueryBodies.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketRecognitionContext.h"

namespace {

// The zero test comes first, so MDLIsEntity is not asked about tag 0, which stands here for no
// body.
int BodyExists(int tag) {
    return tag != 0 && MDLIsEntity(tag) ? 1 : 0;
}

// A tag of 0, or one whose body is already gone, is passed over, so callers may hand in tags that
// an earlier subtraction or deletion has used up.
void DeleteBodyTag(int tag) {
    QVBody body(tag);
    if (BodyExists(tag))
        body.DeleteBody();
}

// Deletes every listed body that still exists and empties the list.
void DeleteListedBodies(QVTagList& bodies) {
    for (int i = 0; i < bodies.num_entry(); ++i)
        DeleteBodyTag(bodies[i]);
    bodies.clear();
}

// Drops the tags of bodies that no longer exist (consumed by a later subtraction).
void DropVanishedBodies(QVTagList& bodies) {
    // The list is rebuilt instead of edited in place: the surviving tags keep their order, and a
    // tag listed twice comes out once.
    QVTagList kept;
    for (int i = 0; i < bodies.num_entry(); ++i)
        if (BodyExists(bodies[i]))
            kept.PushUnique(bodies[i]);
    bodies = kept;
}

double BoxDiagonal(const QVBox& box) {
    return box.low().distance(box.high());
}

// The samples of the outer-loop coedges of the face, repeats at the coedge joins left out.
std::vector<QVPosition> OuterLoopSamples(const QVFace& face, const QVBox* filter) {
    // A null filter samples the whole outer loop. With a filter, coedges whose edge box misses it
    // are skipped before the costlier sampling.
    std::vector<QVPosition> points;
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    const int n = outer.num_entry();
    QVPosition samples[100];
    for (int i = 0; i < n; ++i) {
        const QVCoEdge coedge(outer[i]);
        // This tests the edge, not its points. A long edge that crosses the filter still yields
        // samples outside it, so DoesOutlineOverlapRegion tests each sample against the box again.
        if (filter && !(GetEdgeBox(coedge.GetEdge()) && *filter))
            continue;
        const int m = SampleCoEdgePoints(coedge, samples);
        for (int j = 0; j < m; ++j)
            if (!IsRepeatedLoopSample(j, i, n, m))
                points.push_back(samples[j]);
    }
    return points;
}

} // namespace

// Dropping repeats matters to SubtractCoverShadows, which takes a count above one as a face split
// into several pieces.
QVTagList CopyUniqueBodyTags(const QVTagList& bodies) {
    QVTagList unique;
    unique.PushAllUnique(bodies);
    return unique;
}

// The sheet moves along the direction alone and keeps its sideways place. With direction (0,0,-1),
// position at z=0 and inner point at z=10, s is (0-10)*(-1) = 10 and the shift is (0,0,-10). As s
// is signed, the opposite direction gives the same shift.
void MoveSheetToPlane(QVBody& sheet, const QVPosition& position, const QVUnitVector& direction) {
    if (sheet.IsNull())
        return;
    const QVPosition origin = McPocketRunCache::GetFaceInnerPoint(sheet.GetFirstFace());
    const double s = (position - origin) % direction;
    sheet.Transform(GetTranslateTransf(s * QVVector(direction)));
}

// Edges that ResolveBlendedEdge cannot carry to a face are skipped without notice, so the list can
// be shorter than the loop or empty. AreCoverNeighboursWalls refuses an empty list.
AQVList<int> GetFacesAcrossBlendedOuterEdges(const QVFace& face) {
    AQVList<int> faces;
    if (face.IsNull())
        return faces;
    McPocketRecognitionContext context;
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i) {
        QVCoEdge out;
        CflFeature* blend = nullptr;
        int count = 0;
        if (context.ResolveBlendedEdge(QVCoEdge(outer[i]), out, blend, count, 1) && !out.IsNull())
            faces.AddUnique(out.GetFace().GetTag());
    }
    return faces;
}

// Each outline sample of the wall is dropped onto the plane of the face, and the first one that
// lands on the face decides. Null faces and surfaces that are no wall type give 0.
int DoesOutlineProjectOntoFace(const QVFace& wall, const QVFace& face) {
    if (wall.IsNull() || face.IsNull() || !IsWallSurfaceType(wall))
        return 0;
    QVPosition origin;
    QVUnitVector normal;
    GetPlanarFaceParams(face, origin, normal);
    int haveMiss = 0;
    QVPosition miss;
    double missDistance = 0.0;
    for (const QVPosition& sample : OuterLoopSamples(wall, nullptr)) {
        // Taking away the part along the normal leaves the foot point in the plane: with origin
        // z=0 and normal +z, (3,4,7) becomes (3,4,0).
        const QVPosition q = sample - ((sample - origin) % normal) * QVVector(normal);
        // A point nearer to the last miss than that miss lies from the face cannot be on it.
        if (haveMiss && q.distance(miss) < missDistance)
            continue;
        if (IsPointOnFace(face, q, 1))
            return 1;
        miss = q;
        // If the last miss lies 10 from the face, a sample 4 from that miss is still at least 6
        // away and needs no face test. When the closest point query fails, the distance is 0, so
        // no later sample is skipped on its account.
        const MILResult<QVPosition> closest = face.GetClosestPointOn(q);
        missDistance = closest.IsOk() ? q.distance(closest.GetValue()) : 0.0;
        haveMiss = 1;
    }
    return 0;
}

// Two ways to pass: the normals at the middle of all outer coedges are perpendicular to the face
// normal, or, for a sloped or curved neighbour, its outline does not project onto the face.
int IsCoverNeighbourWall(const QVFace& wall, const QVFace& face) {
    if (wall.IsNull() || face.IsNull() || !IsWallSurfaceType(wall))
        return 0;
    const QVUnitVector normal = face.GetPlaneNormal();
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(wall, &outer, nullptr);
    int perpendicular = 1;
    for (int i = 0; i < outer.num_entry() && perpendicular; ++i) {
        const QVUnitVector n = CoEdgeFaceNormalAtMid(QVCoEdge(outer[i]));
        // Both are unit vectors, so the product is the cosine of their angle and is near 0 for an
        // upright wall. One failing normal ends the loop.
        if (std::fabs(n % normal) >= QV_RESABS)
            perpendicular = 0;
    }
    if (perpendicular)
        return 1;
    return DoesOutlineProjectOntoFace(wall, face) ? 0 : 1;
}

// One neighbour that fails refuses the whole cover. An empty list is refused too, as nothing then
// shows that walls surround the cover.
int AreCoverNeighboursWalls(const AQVList<int>& faces, const QVFace& face) {
    if (faces.GetCount() == 0 || face.IsNull())
        return 0;
    for (int i = 0; i < faces.GetCount(); ++i)
        if (!IsCoverNeighbourWall(QVFace(faces[i]), face))
            return 0;
    return 1;
}

// Moves the regions that count as smaller than the face into result and leaves the others in
// regions. The two lists share no tag afterwards, so the caller can delete the leftovers without
// touching a kept region.
void KeepShrunkRegions(const QVFace& face, QVTagList& regions, QVTagList& result) {
    if (face.IsNull() || regions.num_entry() == 0)
        return;
    // The margin grows with the face. A flat 30 by 40 face has diagonal 50, so a is 2.5 and the
    // threshold 6.25: a region of area 1190 is kept (1200-1190 = 10), one of 1195 is not.
    const double a = BoxDiagonal(face.GetBox()) / 20.0;
    const double threshold = a * a;
    const double area = McPocketRunCache::GetFaceArea(face);
    for (int i = 0; i < regions.num_entry(); ++i) {
        const QVBody body(regions[i]);
        if (area - body.GetFirstFace().GetArea(0.1) > threshold)
            result.PushUnique(regions[i]);
    }
    QVTagList rest;
    for (int i = 0; i < regions.num_entry(); ++i)
        if (!result.find(regions[i]))
            rest.PushUnique(regions[i]);
    regions = rest;
}

// One target sheet is cut by each cover's shadow in turn. The returned tags are live sheet bodies
// that pass to the caller. A cover is entered in used before it is tested, so the one that stops
// the loop is listed but those after it are not.
QVTagList SubtractCoverShadows(const QVFace& face, const QVPosition& position, const AQVList<int>& covers,
                               AQVList<int>& used, McPocketBottomFaceInfo& record) {
    QVTagList result;
    if (face.IsNull())
        return result;
    QVBody target = CreateFaceSheetBody(face);
    if (target.IsNull())
        return result;
    const int n = covers.GetCount();
    for (int c = 0; c < n; ++c) {
        const QVFace cover(covers[c]);
        used.AddUnique(cover.GetTag());
        const AQVList<int> neighbours = GetFacesAcrossBlendedOuterEdges(cover);
        // A cover without proper walls voids the regions found so far. The target may be among
        // them; otherwise the deletion after the loop removes it.
        if (!AreCoverNeighboursWalls(neighbours, face)) {
            DeleteListedBodies(result);
            break;
        }
        record.WallFaces.AddAllUnique(neighbours);
        record.CoverWallFaces.AddAllUnique(neighbours);
        QVBody shadow = CreateFaceSheetBody(cover);
        if (shadow.IsNull())
            continue;
        MoveSheetToPlane(shadow, position, QVUnitVector(-1.0 * QVVector(cover.GetPlaneNormal())));
        QVTagList pieces;
        // A shadow that covers the whole face leaves nothing of it: no failure, and no region.
        const int done = target.SubtractIntoPieces(shadow, pieces);
        if (done == 1) {
            QVTagList regions = CopyUniqueBodyTags(pieces);
            // Several pieces are accepted from a single cover, but with more covers there is no
            // one sheet to carry on with, so everything is given up. The target is reset because
            // it may be one of the pieces just deleted.
            if (regions.num_entry() > 1 && n > 1) {
                DeleteListedBodies(regions);
                DeleteListedBodies(result);
                DeleteBodyTag(shadow.GetTag());
                target = QVBody();
                break;
            }
            // The comparison is with the original face, not with the previous target, so the area
            // lost to successive shadows adds up.
            KeepShrunkRegions(face, regions, result);
            // The piece that carries on as the target of the next cover is not discarded with
            // the pieces left over: the next subtraction works on it.
            for (int i = 0; i < regions.num_entry(); ++i)
                if (regions[i] != target.GetTag())
                    DeleteBodyTag(regions[i]);
            DropVanishedBodies(result);
        }
        DeleteBodyTag(shadow.GetTag());
        if (!BodyExists(target.GetTag()))
            break; // nothing is left of the face to subtract from
    }
    // A target that was kept belongs to the caller. One that was not, for instance because no
    // subtraction succeeded, would otherwise stay behind as a stray body.
    if (BodyExists(target.GetTag()) && !result.find(target.GetTag()))
        DeleteBodyTag(target.GetTag());
    return result;
}

int DoesOutlineOverlapRegion(const QVFace& region, const QVFace& facing, const QVBox& box) {
    if (GetFaceSurfaceKind(region) != 0)
        return 0;
    QVPosition origin;
    QVUnitVector normal;
    GetPlanarFaceParams(region, origin, normal);
    for (const QVPosition& sample : OuterLoopSamples(facing, &box)) {
        if (!(box >> sample))
            continue;
        const QVPosition q = sample - ((sample - origin) % normal) * QVVector(normal);
        if (IsPointOnFace(region, q, 1))
            return 1;
    }
    // A facing face much larger than the region has no outline sample over it: a 100 by 100 face
    // centred above a 10 by 10 region passes the loop unseen. The box centre catches this case,
    // provided it lies on the facing face and projects onto the region.
    const QVPosition centre = box.mid();
    if (IsPointOnFace(facing, centre, 1)) {
        const QVPosition q = centre - ((centre - origin) % normal) * QVVector(normal);
        if (IsPointOnFace(region, q, 1))
            return 1;
    }
    return 0;
}

// Regions that are covered are both taken off the list and deleted, so the caller must hold no
// other use of their tags.
void RemoveCoveredRegions(const QVFace& face, const AQVList<int>& faces, QVTagList& regions) {
    if (face.IsNull() || regions.num_entry() == 0 || faces.GetCount() == 0)
        return;
    QVPosition origin;
    QVUnitVector normal;
    GetPlanarFacePlane(face, origin, normal);
    QVTagList covered;
    for (int i = 0; i < regions.num_entry(); ++i) {
        const QVFace first = QVBody(regions[i]).GetFirstFace();
        const QVBox regionBox = first.GetBox();
        for (int g = 0; g < faces.GetCount(); ++g) {
            const QVFace other(faces[g]);
            if (other.GetTag() == face.GetTag())
                continue;
            QVPosition otherOrigin;
            QVUnitVector otherNormal;
            GetPlanarFacePlane(other, otherOrigin, otherNormal);
            // The other face must look against this one and lie on its outer side. With this face
            // at z=0 and normal +z, a face at z=5 with normal -z gives -1 and 5 and goes on; the
            // same face at z=-5, or with normal +z, is skipped.
            if (!(otherNormal % normal < -QV_RESABS && (otherOrigin - origin) % normal > QV_RESABS))
                continue;
            QVBox overlap;
            // The box tests weed out distant faces before any outline is sampled.
            if (!IntersectBoxes(regionBox, other.GetBox(), overlap) || !HasPlanarOverlapArea(overlap))
                continue;
            const QVBox filled = FillEmptyBoxRanges(other.GetBox(), overlap);
            if (DoesOutlineOverlapRegion(first, other, filled)) {
                covered.PushUnique(regions[i]);
                break;
            }
        }
    }
    if (covered.num_entry() == 0)
        return;
    QVTagList rest;
    for (int i = 0; i < regions.num_entry(); ++i)
        if (!covered.find(regions[i]))
            rest.push(regions[i]);
    // The list is replaced before the bodies are deleted, so it does not carry a dead tag.
    regions = rest;
    DeleteListedBodies(covered);
}
