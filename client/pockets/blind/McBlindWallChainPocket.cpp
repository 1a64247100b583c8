// Kind-7 pockets from a wall chain: the chain's extent along the walking direction, its side and
// end faces, the profile at the chain's start, the sketch and body made of it, the two opposite
// walls across the chain with the move of the body and sketch onto the second of them, and the
// feature made of the record.
#include <cmath>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVLoop.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "featuremodel/QVCurveUtil.h"
#include "featuremodel/QVSketch.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVTransf.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRunCache.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

// Turns a chain of wall coedges into a filled pocket record and hands it to the recognition
// context, which makes the feature. On the main path MakeWallChainPocket measures the chain, lets
// the opposite walls replace part of what was measured, adds closing and end faces, and then
// creates the feature. These steps share one record, body, sketch and profile, and later steps
// read or overwrite what earlier ones stored, so their order matters. Two further entry points
// build records without a sweep body, one from a chain with given sides and one from single faces.
int ChainCode(const QVCoEdge& c) {
    return c.IsNull() ? 8 : McPocketRunCache::GetCoEdgeConvexity(c);
}

// The code 8 that ChainCode gives for a null coedge is not among these, so a missing coedge does
// not pass as convex.
int IsConvexChainCode(int code) {
    return code == 0 || code == 2;
}

// The tolerance applies to each coordinate separately, not to the distance between the points.
int ArePositionsApart(const QVPosition& a, const QVPosition& b) {
    return std::fabs(a.x() - b.x()) > QV_RESABS || std::fabs(a.y() - b.y()) > QV_RESABS ||
           std::fabs(a.z() - b.z()) > QV_RESABS;
}

// The coedges of all loops of the face, in loop order.
QVTagList AllLoopCoEdges(const QVFace& face) {
    QVTagList outer;
    QVTagList inner;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, &inner);
    outer.PushAllUnique(inner);
    return outer;
}

// Neighbours across inner loops are left out, so a face standing in a hole of the wall is not
// taken for one at its border.
AQVList<int> FacesAcrossOuterLoops(int face) {
    QVTagList all;
    QVTagList outer;
    GetAdjacentFacesByLoop(QVFace(face), all, &outer, nullptr);
    AQVList<int> out;
    for (int i = 0; i < outer.num_entry(); ++i)
        out.AddUnique(outer[i]);
    return out;
}

} // namespace

// --- Wall-chain pocket records --------------------------------------------------------------------

void StoreChainFaceLists(const AQVList<int>& faces, const AQVList<int>& firstSides, const AQVList<int>& secondSides,
                         const AQVList<int>& plain, McPocketRecord& record) {
    // These assignments replace whatever the four lists held, so they have to come before the
    // steps that append to WallFaces and Faces9.
    record.Faces5 = firstSides;
    record.Faces6 = secondSides;
    record.WallFaces = plain;
    record.Faces9 = faces;
}

// Looks for one face that closes the chain by touching both its first and its last face. With
// Faces9 {10,11,12}, the side of face 10 opposite its border with 11 may lead to face 20; if 20
// also lies across the outer loop of 12, it joins WallFaces and Faces9. Nothing is done when
// Faces3 is already filled.
void AddChainCrossFace(McPocketRecord& record) {
    if (record.Faces9.GetCount() < 2 || record.Faces3.GetCount() != 0)
        return;
    const QVFace first(record.Faces9[0]);
    const QVTagList coedges = AllLoopCoEdges(first);
    QVCoEdge p;
    for (int i = 0; i < coedges.num_entry() && p.IsNull(); ++i) {
        const QVCoEdge q(coedges[i]);
        const QVFace across = q.GetAdjacentFace();
        if (across.IsNull() || !record.Faces9.Find(across.GetTag()))
            continue;
        if (coedges.num_entry() == 4) {
            // The side opposite on a four-sided face.
            p = q.GetNext().GetNext();
            break;
        }
        QVTagList opposite;
        GeomUtil().FindOppositeCoEdges(q, &opposite, 1, 0, 0);
        if (opposite.num_entry() > 0)
            p = QVCoEdge(opposite[0]);
    }
    // A convex border means the neighbour falls away from the chain instead of closing it.
    if (p.IsNull() || IsConvexChainCode(ChainCode(p)))
        return;
    const int x = p.GetAdjacentFace().GetTag();
    if (x == 0)
        return;
    // The opposite coedge can come from an inner loop, so the outer loop of the first face is
    // tested as well as that of the last.
    if (FacesAcrossOuterLoops(record.Faces9[0]).Find(x) &&
        FacesAcrossOuterLoops(record.Faces9[record.Faces9.GetCount() - 1]).Find(x)) {
        record.WallFaces.AddUnique(x);
        // The new face becomes the last entry of Faces9, so AddChainEndFaces will then examine it
        // as one of the chain's ends.
        record.Faces9.AddUnique(x);
    }
}

// Takes at most one face for each end of the chain: the first across a convex outer coedge that is
// neither in the chain nor a side and that passes the planar neighbour test against the sides.
// Without side faces there is nothing to test against and the record stays as it is.
void AddChainEndFaces(McPocketRecord& record) {
    if (record.Faces9.GetCount() == 0 || record.Faces3.GetCount() != 0)
        return;
    AQVList<int> sides(record.Faces5);
    sides.AddAllUnique(record.Faces6);
    if (sides.GetCount() == 0)
        return;
    const int ends[2] = {record.Faces9[0], record.Faces9[record.Faces9.GetCount() - 1]};
    AQVList<int> found;
    for (int end : ends) {
        QVTagList outer;
        McPocketRunCache::GetFaceLoopEdges(QVFace(end), &outer, nullptr);
        for (int i = 0; i < outer.num_entry(); ++i) {
            const QVCoEdge c(outer[i]);
            if (!IsConvexChainCode(ChainCode(c)))
                continue;
            const QVFace x = c.GetAdjacentFace();
            if (x.IsNull() || record.Faces9.Find(x.GetTag()) || sides.Find(x.GetTag()))
                continue;
            if (IsConvexPlanarNeighbour(sides, x)) {
                found.AddUnique(x.GetTag());
                break;
            }
        }
    }
    // The faces are stored only after both ends were searched. Stored at once, a face found at the
    // first end would already be in Faces9 and the second end could not find it too.
    for (int i = 0; i < found.GetCount(); ++i) {
        record.Faces3.AddUnique(found[i]);
        record.Faces9.AddUnique(found[i]);
    }
}

// Returns 1 only when the build succeeds and delivers a feature; the context is released either
// way.
int AddPocketFromRecord(McPocketRecord& record, AQVList<QVMcPocketFeature*>& features) {
    McPocketRecognitionContext context;
    QVMcPocketFeature* feature = nullptr;
    const int made = context.BuildPocketFeature(record, feature) && feature ? 1 : 0;
    if (made)
        features.AddUnique(feature);
    free_pocket_recognition_context(&context);
    return made;
}

// The face must share an edge with every wall face and be none of them. With WallFaces {4,5}, a
// face that touches 4 but not 5 gives 0.
int IsSizedBlendOnRecordFaces(CflFeature* blend, const QVFace& face, const McPocketRecord& record) {
    if (!blend || !blend->GetData() || face.IsNull() || record.WallFaces.GetCount() == 0)
        return 0;
    // A blend with a negative radius or distance sits in a concave corner: not sized for the walls.
    const CflGeom* geom = blend->GetGeom();
    if (!geom || geom->GetAngleType() != 2)
        return 0;
    for (int i = 0; i < record.WallFaces.GetCount(); ++i)
        if (record.WallFaces[i] == face.GetTag() || McPocketRunCache::GetSharedEdges(face, QVFace(record.WallFaces[i])).num_entry() == 0)
            return 0;
    return 1;
}

// Only the first face of the body is asked, and its surface kind is tested before its plane normal
// is used.
int IsFirstFaceNormalAlong(const QVBody& body, const QVUnitVector& direction) {
    if (body.IsNull())
        return 0;
    const QVFace face = body.GetFirstFace();
    // The face normal is computed: it equals the direction within the angular tolerance, rarely to
    // the last digit.
    return !face.IsNull() && GetFaceSurfaceKind(face) == 0 && parallel(direction, face.GetPlaneNormal()) == 1 ? 1 : 0;
}

// --- Opposite walls ------------------------------------------------------------------------------------

void McBlindPocketRecognizer::MeasureOppositeWalls(McPocketRecord& record, const AQVList<int>& first,
                                                   const AQVList<int>& second, QVBody& body, QVSketch& sketch) {
    // The record is assigned to only after both walls are found, so an early return leaves the
    // extent, ends and side faces from MeasureWallChain standing.
    if (first.GetCount() == 0 || second.GetCount() == 0 || body.IsNull())
        return;
    AQVList<int> both(first);
    for (int i = 0; i < second.GetCount(); ++i)
        both.Add(second[i]);
    AQVList<int> blendFaces;
    AQVList<CflFeature*> blends;
    if (!CollectBlendNeighbours(both, blendFaces, blends))
        return;
    McWallPairRecord walls;
    if (!PairFaceListsByContact(record.Faces10, first, second, walls.ChainCoEdges, walls.OtherCoEdges))
        return;
    walls.ChainFaces = GetFacesOfCoEdges(record.Faces10);
    walls.BlendFaces = blendFaces;
    walls.ChainBlends = blends;
    walls.Axis = record.Axis;
    if (!CollectSideBlends(walls) || !FindOppositeWallPair(walls))
        return;
    // This has to precede the assignment of ProfileEnd: it compares the old end with the new one,
    // and afterwards the two would be equal and nothing would move.
    AlignToWallPlane(record, walls, body, sketch);
    record.TopBlends = walls.ChainSideBlends;
    record.BottomBlends = walls.OtherSideBlends;
    record.ProfileStart = walls.Position1;
    record.ProfileEnd = walls.Position2;
    // From here on the value is the width between the two walls, no longer the extent of the
    // chain, and Faces5 and Faces6 hold the walls found.
    record.AuxValue = walls.Width;
    record.Faces5 = walls.Walls1;
    record.Faces6 = walls.Walls2;
}

// Moves body and sketch to the plane through the second wall's position, facing against the axis.
// When that position already matches the profile's end within tolerance, both stay where they are.
void McBlindPocketRecognizer::AlignToWallPlane(McPocketRecord& record, const McWallPairRecord& walls, QVBody& body,
                                               QVSketch& sketch) {
    const QVPosition b = walls.Position2;
    const QVVector v = -record.Axis;
    if (!ArePositionsApart(record.ProfileEnd, b))
        return;
    if (!body.IsNull())
        MoveBodyToPlane(body, b, v);
    QVSketch moved;
    // The sketch is replaced only after a successful move, so a sketch without a usable point is
    // kept unchanged.
    if (MoveSketchToPlane(sketch, v, b, moved))
        sketch = moved;
}

// Shifts the sketch along the direction only, using the first entity start away from the origin as
// its reference point. Without such a point the result is 0 and moved is not touched.
int McBlindPocketRecognizer::MoveSketchToPlane(const QVSketch& sketch, const QVVector& direction,
                                               const QVPosition& position, QVSketch& moved) {
    AQVList<QVSketchEntity*> entities;
    sketch.GetEntities(entities);
    if (entities.GetCount() == 0)
        return 0;
    // A start computed at the origin differs from it in the last digits: it is the origin within
    // the linear tolerance.
    const QVPosition origin(0, 0, 0);
    int found = 0;
    QVPosition e;
    for (int i = 0; i < entities.GetCount() && !found; ++i) {
        if (!entities[i] || entities[i]->GetStartPos().distance(origin) <= QV_RESABS)
            continue;
        e = entities[i]->GetStartPos();
        found = 1;
    }
    if (!found)
        return 0;
    // With direction (0,0,1), e = (5,0,2) and position (0,0,10), s is 8 and the sketch rises by 8
    // without sliding sideways. The direction must have unit length, since it enters both here and
    // in the translation.
    const double s = (position - e) % direction;
    moved.Clear();
    QVCurveUtil::TransformSketch(GetTranslateTransf(s * direction), sketch, moved);
    return 1;
}

// --- Wall-chain pocket construction ----------------------------------------------------------------------

int McBlindPocketRecognizer::MakeWallChainPocket(const AQVList<int>& chain, const AQVList<int>& first,
                                                 const AQVList<int>& second, const QVUnitVector& direction,
                                                 AQVList<QVMcPocketFeature*>& features) {
    if (chain.GetCount() == 0 || direction == QVNullVector)
        return 0;
    // A chain whose faces are all planes facing one way runs along one flat wall: no pocket.
    QVTagList coedges;
    for (int i = 0; i < chain.GetCount(); ++i)
        coedges.push(chain[i]);
    if (!HasNonParallelRimFaces(*this, coedges))
        return 0;
    QVBody body;
    QVSketch sketch;
    McPocketRecord record;
    McPocketBoundarySegments profile;
    record.Axis = direction;
    // Until CreateChainPocketFeature takes over, profile and body belong to this function, so the
    // failure path has to release them here.
    if (!MeasureWallChain(chain, body, sketch, profile, record)) {
        McPocketRecognitionContext context;
        context.FreeBoundarySegments(profile);
        free_pocket_recognition_context(&context);
        if (!body.IsNull())
            body.DeleteBody();
        return 0;
    }
    // The order is fixed by what the steps read. The opposite walls may replace Faces5 and Faces6,
    // which AddChainEndFaces uses as sides, and AddChainCrossFace does nothing once Faces3 is
    // filled, so it comes before the end faces.
    MeasureOppositeWalls(record, first, second, body, sketch);
    AddChainCrossFace(record);
    AddChainEndFaces(record);
    record.Kind = 7;
    return CreateChainPocketFeature(record, body, sketch, profile, features);
}

// Fails only for an empty chain or one without extent. A chain that yields no body still returns 1
// with a filled record, so callers must test the body themselves.
int McBlindPocketRecognizer::MeasureWallChain(const AQVList<int>& chain, QVBody& body, QVSketch& sketch,
                                              McPocketBoundarySegments& profile, McPocketRecord& record) {
    if (chain.GetCount() == 0)
        return 0;
    QVUnitVector v = record.Axis;
    // TrimConvexEndFaces may shorten this working list; the caller's chain stays whole.
    AQVList<int> k(chain);
    QVPosition p1;
    QVPosition p2;
    AQVList<int> v1;
    AQVList<int> v2;
    // Written as a negation so that a NaN extent is refused along with one that is too small.
    const double extent = MeasureChainExtent(k, v, p1, p2, v1, v2);
    if (!(extent > QV_RESABS))
        return 0;
    // Faces, sides and blends are taken before any trimming, so the record describes the whole
    // chain even when Faces10 later holds a shortened one.
    const AQVList<int> faces = GetFacesOfCoEdges(k);
    const AQVList<int> a1 = GetSideFacesOfChain(v1, faces);
    const AQVList<int> a2 = GetSideFacesOfChain(v2, faces);
    AQVList<int> plain;
    const AQVList<CflFeature*> blends = SplitBlendFaces(faces, plain);

    McPocketRecognitionContext context;
    int met = 0;
    QVPosition start;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1) {
            // No body from the chain as walked: once more without convex end faces.
            TrimConvexEndFaces(k);
            if (k.GetCount() == 0)
                break;
            // The segments of the first attempt must be released before the profile is filled
            // again.
            context.FreeBoundarySegments(profile);
            sketch.Clear();
        }
        start = GetChainStartPosition(k, p1, p2, v1, v2, met);
        context.BuildBoundarySegments(k, start, v, profile, met ? 0 : 1);
        MakeChainSweepBody(GetFacesOfCoEdges(k), profile, v, body, sketch);
        if (!body.IsNull())
            break;
    }

    // Picks the coedge that orients the axis. If met is set it is the first of the chain;
    // otherwise it comes from the end where the profile starts, v1 for a start at p1 and v2 for
    // any other. When that end has no coedge, the first of the chain serves instead.
    QVCoEdge g;
    if (met) {
        g = QVCoEdge(k[0]);
    } else if (!ArePositionsApart(start, p1)) {
        if (v1.GetCount() > 0)
            g = QVCoEdge(v1[0]);
    } else if (v2.GetCount() > 0) {
        g = QVCoEdge(v2[0]);
    }
    if (g.IsNull() && k.GetCount() > 0)
        g = QVCoEdge(k[0]);
    QVVector oriented = record.Axis;
    OrientAlongWallCoEdge(g, oriented);
    record.Axis = normalise(oriented);

    int flipped = 0;
    if (m_scratchFaces.GetCount() > 0) {
        QVUnitVector axis = record.Axis;
        if (ReverseDirectionAtConcaveWall(k, axis, McPocketRecognitionContext(m_context))) {
            record.Axis = axis;
            // The walking direction follows the axis only on a reversal; the turn made by
            // OrientAlongWallCoEdge changes the record's axis alone.
            v = axis;
            flipped = 1;
        }
    }

    StoreChainFaceLists(faces, a1, a2, plain, record);
    record.Faces10 = k;
    record.AuxValue = extent;
    record.Blends = blends;
    record.ProfileStart = p1;
    record.ProfileEnd = p2;

    // A reversed axis along the section's normal swaps the ends, and the section moves to the new one.
    if (flipped && IsFirstFaceNormalAlong(body, v)) {
        record.ProfileStart = p2;
        record.ProfileEnd = p1;
        MoveBodyToPlane(body, p2, v);
    }
    free_pocket_recognition_context(&context);
    return 1;
}

// The sketch is filled before the test for a sharp step, so a result of 0 can still leave a sketch
// behind while the body is untouched.
int McBlindPocketRecognizer::MakeChainSweepBody(const AQVList<int>& faces, const McPocketBoundarySegments& profile,
                                                const QVUnitVector& direction, QVBody& body, QVSketch& sketch) {
    if (faces.GetCount() == 0 || direction == QVNullVector)
        return 0;
    McPocketRecognitionContext context;
    context.BoundarySegmentsToSketch(profile, sketch);
    free_pocket_recognition_context(&context);
    if (!HasSharpStepBetweenFaces(faces))
        return 0;
    body = MakeProfileSheet(profile, direction);
    return 1;
}

// Takes over body, sketch and profile. On success the feature keeps the body by its tag; on
// failure the body is deleted, since nothing else would refer to it. Profile and sketch are
// emptied in both cases.
int McBlindPocketRecognizer::CreateChainPocketFeature(McPocketRecord& record, QVBody& body, QVSketch& sketch,
                                                      McPocketBoundarySegments& profile,
                                                      AQVList<QVMcPocketFeature*>& features) {
    McPocketRecognitionContext context;
    QVMcPocketFeature* feature = nullptr;
    int made = 0;
    if (context.BuildPocketFeature(record, feature) && feature) {
        const int alongWalls = feature->GetTopBlends().GetCount() > 0 || feature->GetBottomBlends().GetCount() > 0;
        if (alongWalls) {
            // Blends along the walls: only the profile's own edges are mapped.
            context.BuildEdgeFaceMap(feature, profile);
            if (!body.IsNull())
                feature->SetSheetBodyTag(body.GetTag());
        } else {
            // Here the feature already carries its sheet body when the edge map is built, the
            // reverse of the order above.
            if (!body.IsNull())
                feature->SetSheetBodyTag(body.GetTag());
            context.BuildEdgeFaceMap(feature, profile);
        }
        feature->SetSketch(sketch);
        features.AddUnique(feature);
        made = 1;
    } else if (!body.IsNull()) {
        body.DeleteBody();
    }
    // The segments can go only now, because BuildEdgeFaceMap reads them.
    context.FreeBoundarySegments(profile);
    sketch.Clear();
    free_pocket_recognition_context(&context);
    return made;
}

// Builds the record from the blends around the chain instead of measuring it. Support faces of
// those blends that lie off the chain become the end faces, and the supports reached from first
// and second become the two sides. If either side or the ends come out empty, there is no pocket.
int McBlindPocketRecognizer::MakeChainPocketFromSides(const AQVList<int>& chain, const AQVList<int>& first,
                                                      const AQVList<int>& second, const QVUnitVector& direction,
                                                      AQVList<QVMcPocketFeature*>& features) {
    if (chain.GetCount() == 0 || first.GetCount() == 0 || second.GetCount() == 0 || direction == QVNullVector)
        return 0;
    AQVList<int> near;
    AQVList<CflFeature*> nearBlends;
    if (!CollectBlendNeighbours(chain, near, nearBlends))
        return 0;
    const AQVList<int> faces = GetFacesOfCoEdges(chain);
    AQVList<int> w1;
    AQVList<int> w2;
    CollectBlendSupportFaces(first, faces, w1, near);
    CollectBlendSupportFaces(second, faces, w2, near);
    AQVList<int> all(faces);
    all.AddAllUnique(near);
    AQVList<int> plainNear;
    const AQVList<CflFeature*> x = SplitBlendFaces(near, plainNear);
    AQVList<int> ends;
    for (int i = 0; i < x.GetCount(); ++i)
        AddCflSupportFacesNotIn(x[i], faces, ends);
    if (ends.GetCount() == 0 || w1.GetCount() == 0 || w2.GetCount() == 0)
        return 0;
    // The ends must be in the set before the walk, which starts at the first of them.
    all.AddAllUnique(ends);
    AQVList<int> walk;
    AQVList<int> edges;
    if (!ChainFacesByAdjacency(QVFace(ends[0]), all, walk, edges))
        return 0;
    // Blends next to the chain are recorded as side blends, so they are taken out here to keep
    // them from being listed in Blends as well.
    for (int i = 0; i < x.GetCount(); ++i)
        nearBlends.Remove(x[i]);
    McPocketRecord record;
    record.Kind = 7;
    record.Axis = direction;
    record.Faces5 = w1;
    record.Faces6 = w2;
    record.WallFaces = faces;
    record.Faces3 = ends;
    record.Faces9 = walk;
    record.CornerEdges = edges;
    record.Blends = nearBlends;
    record.SideBlends = x;
    // No extent is measured on this path.
    record.AuxValue = 0.0;
    return AddPocketFromRecord(record, features);
}

// --- Pockets of single faces ------------------------------------------------------------------------------

int McBlindPocketRecognizer::MakeSingleFacePockets(const AQVList<int>& faces, AQVList<QVMcPocketFeature*>& features) {
    // Each face gets a fresh record, and one that fails a step is skipped without ending the loop.
    // The function returns the number of faces given, not of pockets made.
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVFace f(faces[i]);
        if (f.IsNull() || GetMcPocketFeatureFaceAttrib(f.GetTag()) || !RecognizeWallFillets(f))
            continue;
        QVTagList outer;
        McPocketRunCache::GetFaceLoopEdges(f, &outer, nullptr);
        McPocketRecord record;
        record.FloorFaces.Add(f.GetTag());
        if (!FillPocketCandidate(f.GetTag(), outer, 0, 0, &record))
            continue;
        // The far faces beyond the opening are the pocket's side faces.
        FinishPocketCandidate(&record, 0);
        // The sides are read only after FinishPocketCandidate, and a candidate without side faces
        // is dropped below.
        AQVList<int> sides(record.Faces6);
        sides.AddAllUnique(record.Faces5);
        // The stop flag is a member that this loop sets but does not clear, so one positive stop
        // test also keeps later faces from becoming pockets.
        if (m_settings.GetSkipRejectionTests() == 0 && m_context.StopTest(&record))
            m_stopFeatures = 1;
        if (sides.GetCount() == 0 || IsPocketRejected(&record) || m_stopFeatures == 1)
            continue;
        QVMcPocketFeature* feature = nullptr;
        if (m_context.BuildPocketFeature(record, feature) && feature)
            features.AddUnique(feature);
    }
    return faces.GetCount();
}
