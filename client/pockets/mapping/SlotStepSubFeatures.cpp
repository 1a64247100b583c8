// Sub-features of a slot whose side walls show a step: the step faces (a pair of planar SSFs facing
// each other, or a side face opposed by a parallel face, or the SSFs that border the walls) become
// the end faces of a new record whose walls are the slot's walls and floor, and the record becomes
// a through feature chained behind the slot. Also the face searches the two builders use.
#include <cmath>
#include <memory>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVUnitVector.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/McPocketAttribs.h"
#include "profiles/QVFaceUtil.h"

namespace {

// The parallel test of the step search between face normals.
constexpr double kStepParallel = 0.027;

// Tag 0 yields 0 without a query, and face kind 0 is what this code treats as a plane. StepNormal
// and StepPoint make no such test themselves, so the calls to them below come after this one has
// accepted the face.
int StepIsPlanar(int face) { return face != 0 && QVFaceUtil().GetFaceKindCached(face) == 0 ? 1 : 0; }

QVVector StepNormal(int face) { return QVVector(QVFaceUtil().GetFacePlaneNormalCached(face)); }

QVPosition StepPoint(int face) { return QVFaceUtil().GetFaceInnerPointCached(face); }

// Walks the outer loop alone, so a face met inside a hole is not a neighbour. A face that borders
// along several edges is listed once, and an edge with no face across (tag 0) adds nothing.
AQVList<int> StepOuterNeighbours(int face) {
    AQVList<int> out;
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    for (int i = 0; i < outer.GetCount(); ++i) {
        const int across = QVCoEdge(outer[i]).GetAdjacentFace().GetTag();
        if (across != 0)
            out.AddUnique(across);
    }
    return out;
}

// Takes the chord between the end points, so a curved edge gives the line through its ends. A
// closed edge has coincident ends and is refused, since a zero-length chord cannot be normalised.
// The output is written on success alone.
int StepEdgeDirection(int edge, QVVector& direction) {
    QVPosition start, end;
    if (edge == 0 || GetEdgeEndPoints(QVEdge(edge), &start, &end) == 0)
        return 0;
    const QVVector d = end - start;
    if (d.len() < QV_RESNOR)
        return 0;
    direction = QVVector(QVUnitVector(d));
    return 1;
}

// Keeps the order and the repeats of a: {4, 7, 4, 9} less {7} gives {4, 4, 9}.
AQVList<int> StepMinus(const AQVList<int>& a, const AQVList<int>& b) {
    AQVList<int> out;
    for (int i = 0; i < a.GetCount(); ++i)
        if (!b.Find(a[i]))
            out.Add(a[i]);
    return out;
}

} // namespace

// Looks around faces[0] alone, so the order of the list matters: two later faces that share an
// edge do not count. The first neighbour from the list with a shared edge of usable length
// decides. The sense follows the edge's first coedge, so callers should accept either sense, as
// PickSsfFaceAlongEdge does.
int CMfgMcPocketMapper::GetFirstSharedEdgeDirection(const AQVList<int>& faces, QVVector& direction) {
    if (faces.GetCount() == 0)
        return 0;
    const int first = faces[0];
    QVTagList around;
    GetAdjacentFacesByLoop(QVFace(first), around, nullptr, nullptr);
    for (int i = 0; i < around.GetCount(); ++i) {
        if (around[i] == first || !faces.Find(around[i]))
            continue;
        const QVCoEdge shared = GetCoEdgeBetweenFaces(QVFace(first), QVFace(around[i]), nullptr);
        if (shared.IsNull())
            continue;
        const QVCoEdge c = GetEdgeFirstCoEdge(shared.GetEdge());
        if (c.IsNull())
            continue;
        const QVVector d = GetCoEdgeEndPos(c) - GetCoEdgeStartPos(c);
        if (d.len() < QV_RESNOR)
            continue;
        direction = QVVector(QVUnitVector(d));
        return 1;
    }
    return 0;
}

// The face is input and output: it stays if its normal runs along the walls' shared edge, else the
// first planar side that does so replaces it. A non-planar starting face ends the search before
// the sides are looked at. When the result is 0 the face is unchanged.
int CMfgMcPocketMapper::PickSsfFaceAlongEdge(CMfgMillingFeature* parent, const AQVList<int>& walls,
                                             const AQVList<int>& sides, int& face) {
    if (!parent || face == 0 || walls.GetCount() == 0 || sides.GetCount() == 0)
        return 0;
    AQVList<int> faces = walls;
    AQVList<int> bffs;
    parent->GetBFFs(bffs);
    faces.AddAllUnique(bffs);
    QVVector v;
    if (faces.GetCount() < 2 || GetFirstSharedEdgeDirection(faces, v) == 0)
        return 0;
    if (!StepIsPlanar(face))
        return 0;
    // The parallel test gives 1 for the same sense, -1 for the opposite one and 0 otherwise.
    // Either sense will do here: for walls joined along (1,0,0), a face with normal (-1,0,0)
    // already lies across them and is kept.
    if (parallel(StepNormal(face), v, 1e-8) != 0)
        return 1;
    for (int i = 0; i < sides.GetCount(); ++i) {
        if (StepIsPlanar(sides[i]) && parallel(StepNormal(sides[i]), v, 1e-8) != 0) {
            face = sides[i];
            return 1;
        }
    }
    return 0;
}

// One side face supplies the reference normal, and the faces across the outer loops of the walls
// are measured against it. The sides are not excluded, so a side that borders a wall can be among
// the steps. The result is 1 only if something was added; faces already in steps do not count.
int CMfgMcPocketMapper::FindParallelStepFaces(const AQVList<int>& walls, const AQVList<int>& sides,
                                              AQVList<int>& steps, CMfgMillingFeature* parent) {
    if (sides.GetCount() == 0)
        return 0;
    int q = sides[0];
    if (PickSsfFaceAlongEdge(parent, walls, sides, q) == 0)
        q = sides[0];
    if (!StepIsPlanar(q))
        return 0;
    const QVVector n = StepNormal(q);
    int added = 0;
    for (int i = 0; i < walls.GetCount(); ++i) {
        const AQVList<int> around = StepOuterNeighbours(walls[i]);
        for (int k = 0; k < around.GetCount(); ++k) {
            const int f = around[k];
            if (!StepIsPlanar(f) || steps.Find(f) || parallel(StepNormal(f), n) == 0)
                continue;
            steps.Add(f);
            added = 1;
        }
    }
    return added;
}

// Accepts the first planar face with the opposite normal that lies behind the given one. For a
// face at z=10 with normal (0,0,1), a face at z=4 with normal (0,0,-1) gives the offset (0,0,-6)
// and the product -6, so it is taken; the same face at z=15 gives +5 and is passed over.
int CMfgMcPocketMapper::FindFacingFace(int face, const AQVList<int>& faces, int& facing) {
    if (!StepIsPlanar(face))
        return 0;
    const QVVector n = StepNormal(face);
    const QVPosition p = StepPoint(face);
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int r = faces[i];
        if (r == face || !StepIsPlanar(r) || parallel(StepNormal(r), n) != -1)
            continue;
        const QVPosition onR = p.project_on_plane(StepPoint(r), QVUnitVector(StepNormal(r)));
        if ((onR - p) % n < 0.0) {
            facing = r;
            return 1;
        }
    }
    return 0;
}

// Measures from from[0] alone. The face found has the same normal sense, lies ahead along that
// normal, and has a facing partner in the same list. From x=0 with normal (1,0,0), a like face at
// x=20 qualifies if a face with normal (-1,0,0) lies at x=12: found gets the first and facing the
// second. Both outputs are set together or not at all.
int CMfgMcPocketMapper::FindOpposedParallelFace(const AQVList<int>& from, const AQVList<int>& faces, int& found,
                                                AQVList<int>& facing) {
    if (from.GetCount() == 0 || !StepIsPlanar(from[0]))
        return 0;
    const int f = from[0];
    const QVVector n = StepNormal(f);
    const QVPosition p = StepPoint(f);
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int s = faces[i];
        if (s == f || !StepIsPlanar(s) || parallel(StepNormal(s), n, kStepParallel) != 1)
            continue;
        // A face in the reference plane or behind it cannot be the far end, so it must be at least
        // QV_RESABS ahead.
        if ((StepPoint(s) - p) % n < QV_RESABS)
            continue;
        int r = 0;
        if (FindFacingFace(s, faces, r) == 1) {
            facing.Add(r);
            found = s;
            return 1;
        }
    }
    return 0;
}

// On success steps shrinks to the one opposed face, and rest is rebuilt from the ends and sides
// without it and without the old steps. The second end face is still to come, through
// ExtendStepByParallelFace with the same facing list. On 0 all lists are as they were.
int CMfgMcPocketMapper::ReplaceStepByOpposedFace(AQVList<int>& steps, AQVList<int>& rest, const AQVList<int>& ssfs,
                                                 const AQVList<int>& sefs, AQVList<int>& facing) {
    if (steps.GetCount() == 0 || !StepIsPlanar(steps[0]))
        return 0;
    int p = 0;
    if (FindOpposedParallelFace(steps, ssfs, p, facing) == 0)
        return 0;
    AQVList<int> all = sefs;
    for (int i = 0; i < ssfs.GetCount(); ++i)
        all.Add(ssfs[i]);
    // The subtraction must come before steps is emptied; afterwards nothing would be subtracted
    // and the old step faces would return as sides.
    rest = StepMinus(all, steps);
    steps.RemoveAll();
    steps.Add(p);
    rest.Remove(p);
    return 1;
}

// Completes a single step face to a pair. It prefers the first face with the sense of facing[0]
// that lies further along that normal: with facing[0] at x=12 and normal (-1,0,0), a like face at
// x=5 gives (5-12)*(-1)=7 and is added. The chosen face leaves rest, so it is not both an end and
// a side.
void CMfgMcPocketMapper::ExtendStepByParallelFace(AQVList<int>& steps, AQVList<int>& rest, const AQVList<int>& faces,
                                                  const AQVList<int>& facing) {
    if (steps.GetCount() != 1 || facing.GetCount() == 0 || !StepIsPlanar(facing[0]))
        return;
    const int q = facing[0];
    const QVVector n = StepNormal(q);
    const QVPosition p = StepPoint(q);
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int r = faces[i];
        if (!StepIsPlanar(r) || parallel(StepNormal(r), n, kStepParallel) != 1)
            continue;
        if ((StepPoint(r) - p) % n <= QV_RESABS)
            continue;
        steps.Add(r);
        rest.Remove(r);
        return;
    }
    // With nothing further along, the facing face itself closes the pair, so a call that passes
    // the guard leaves two step faces.
    steps.Add(q);
    rest.Remove(q);
}

// Works only while there is a single step face and leaves a finished pair alone. Adjacency is not
// tested: any face of rest whose normal is parallel in either sense moves over. Curved faces are
// eligible too, judged by the normal at one interior point.
void CMfgMcPocketMapper::AddParallelNeighbours(AQVList<int>& steps, AQVList<int>& rest) {
    if (steps.GetCount() != 1)
        return;
    const int f = steps[0];
    const QVUnitVector nf = QVFace(f).GetNormalAtPos(GetFaceInteriorPoint(QVFace(f)));
    // The loop removes from rest, so it runs over a copy; indexing rest itself would skip the face
    // after each removal.
    const AQVList<int> candidates = rest;
    for (int i = 0; i < candidates.GetCount(); ++i) {
        const int g = candidates[i];
        if (g == f)
            continue;
        const QVUnitVector ng = QVFace(g).GetNormalAtPos(GetFaceInteriorPoint(QVFace(g)));
        if (parallel(QVVector(ng), QVVector(nf)) == 0)
            continue;
        rest.Remove(g);
        steps.Add(g);
    }
}

// The first edge shared among the record's walls and sides sets a direction. A side of kind 1 is
// dropped if its axis is parallel to that edge and it meets an end face along a concave edge. The
// distance between axis and edge is not measured. All three face lists of the record must be
// filled before the call.
void CMfgMcPocketMapper::DropCoaxialConcaveSsfFaces(CMfgMcPocketInfo* record) {
    if (!record)
        return;
    AQVList<int> faces = record->m_ssfFaces;
    for (int i = 0; i < record->m_csfFaces.GetCount(); ++i)
        faces.Add(record->m_csfFaces[i]);
    QVTagList shared;
    QVFaceUtil util;
    util.CollectCommonEdgesInList(faces, shared);
    if (shared.GetCount() == 0)
        return;
    const QVCoEdge first(shared[0]);
    const int code = first.GetConvexity();
    QVVector along;
    // Only the first shared edge is considered: if its convexity code is 0 or 2, or it has no
    // usable chord, the record stays unchanged and no other edge is tried.
    if (code == 0 || code == 2 || StepEdgeDirection(first.GetEdge().GetTag(), along) == 0)
        return;
    GeomUtil geom;
    // Iterates over a copy because faces are removed from the record's list inside the loop.
    const AQVList<int> sides = record->m_ssfFaces;
    for (int i = 0; i < sides.GetCount(); ++i) {
        const int s = sides[i];
        if (util.GetFaceKindCached(s) != 1)
            continue;
        QVPosition origin;
        double radius = 0.0, half = 0.0;
        QVUnitVector axis;
        if (!MILFace(s).GetConeParams(origin, radius, half, axis).IsOk() || parallel(QVVector(axis), along) == 0)
            continue;
        QVTagList towardEnds;
        for (int k = 0; k < record->m_sefFaces.GetCount(); ++k)
            util.GetCommonCoEdges(s, record->m_sefFaces[k], towardEnds);
        if (geom.AnyCoEdgeConcave(towardEnds) == 1)
            record->m_ssfFaces.Remove(s);
    }
}

// Sorts by the sign of the normal's product with that of faces[0], which opens the first list
// without an edge test. Against (0,0,1), a normal (0.6,0,0.8) gives 0.8 and joins same, so
// membership does not mean parallel; FindFarthestParallelFace filters that later. Perpendicular
// normals join neither list. One non-planar face gives 0 before anything is added.
int CMfgMcPocketMapper::SplitByNormalSense(const AQVList<int>& faces, const AQVList<int>& edges, AQVList<int>& same,
                                           AQVList<int>& opposite) {
    if (faces.GetCount() == 0 || edges.GetCount() == 0)
        return 0;
    for (int i = 0; i < faces.GetCount(); ++i)
        if (!StepIsPlanar(faces[i]))
            return 0;
    const QVVector n = StepNormal(faces[0]);
    same.Add(faces[0]);
    for (int i = 1; i < faces.GetCount(); ++i) {
        const int x = faces[i];
        if (AnyEdgePerpendicularToFace(x, edges) == 1)
            continue;
        const double d = StepNormal(x) % n;
        if (d > QV_RESABS)
            same.Add(x);
        else if (d < -QV_RESABS)
            opposite.Add(x);
    }
    return same.GetCount() > 0 && opposite.GetCount() > 0 ? 1 : 0;
}

// The first planar face is the reference and also the answer when no parallel face lies ahead of
// it. With the reference at z=0 and like faces at z=5, z=12 and z=-3, the distances are 5, 12 and
// -3, and the face at z=12 wins. Faces level within QV_RESABS keep the earlier one.
int CMfgMcPocketMapper::FindFarthestParallelFace(const AQVList<int>& faces, int& farthest) {
    farthest = 0;
    int f = 0;
    for (int i = 0; i < faces.GetCount() && f == 0; ++i)
        if (StepIsPlanar(faces[i]))
            f = faces[i];
    if (f == 0)
        return 0;
    const QVVector n = StepNormal(f);
    const QVPosition p = StepPoint(f);
    farthest = f;
    double best = 0.0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int g = faces[i];
        if (g == f || !StepIsPlanar(g) || parallel(StepNormal(g), n, kStepParallel) != 1)
            continue;
        const double d = (StepPoint(g) - p) % n;
        if (d < QV_RESABS || d <= best + QV_RESABS)
            continue;
        best = d;
        farthest = g;
    }
    return 1;
}

void CMfgMcPocketMapper::CollectJointEdges(const AQVList<int>& faces, AQVList<int>& edges) {
    if (faces.GetCount() == 0)
        return;
    AQVList<int> order;
    order.Add(faces[0]);
    QVFace start(faces[0]);
    WalkAdjacentFaces(start, faces, order);
    CollectRingEdges(order, edges);
}

// Gives 1 if a concave outer edge (code 1 or 3) is left once joints and edges at the end faces are
// discounted. Empty joints also give 0, which means not examined; the stepped-wall builder gets
// here only with two faces split by a non-empty joint list.
int CMfgMcPocketMapper::HasConcaveEdgesOutsideJoints(const AQVList<int>& faces, const AQVList<int>& joints,
                                                     const AQVList<int>& ends) {
    if (faces.GetCount() == 0 || joints.GetCount() == 0)
        return 0;
    // A joint edge never counts, concave or not: its convexity is not evaluated.
    AQVList<int> concave;
    for (int i = 0; i < faces.GetCount(); ++i) {
        QVTagList outer;
        GetFaceLoopEdges(QVFace(faces[i]), &outer, nullptr);
        for (int c = 0; c < outer.GetCount(); ++c) {
            const QVCoEdge coedge(outer[c]);
            if (joints.Find(coedge.GetEdge().GetTag()))
                continue;
            const int code = coedge.GetConvexity();
            if (code == 1 || code == 3)
                concave.AddUnique(coedge.GetEdge().GetTag());
        }
    }
    if (concave.GetCount() == 0)
        return 0;
    RemoveEdgesAtFaces(ends, concave);
    for (int i = 0; i < concave.GetCount(); ++i)
        if (!joints.Find(concave[i]))
            return 1;
    return 0;
}

// Starts with the slot's side faces as ends and its end faces as sides, then tries to swap in a
// tighter pair of step faces. If no swap succeeds the original sides stay and are used when there
// are at least two. Slots with VSFs skip the step search altogether.
int CMfgMcPocketMapper::MakeSubFeatureFromSteppedWalls(CMfgMillingFeature* slot, CMfgMcPocketInfo* record,
                                                       const AQVList<int>& extra, AQVList<AQVList<int>*>&,
                                                       CMfgFeature*& made) {
    made = nullptr;
    if (!slot || !record)
        return 0;
    AQVList<int> walls, all, floors, ends, sides, vsfs, bffs;
    slot->GetCSFs(walls);
    CollectWallFaceSets(slot, extra, walls, all);
    slot->GetCEFs(floors);
    slot->GetSEFs(ends);
    slot->GetSSFs(sides);
    slot->GetVSFs(vsfs);
    slot->GetBFFs(bffs);
    AQVList<int> t = walls;
    for (int i = 0; i < floors.GetCount(); ++i)
        t.Add(floors[i]);
    AQVList<int> u = ends;
    AQVList<int> s = sides;
    if (vsfs.GetCount() == 0) {
        AQVList<int> e;
        if (FindParallelStepFaces(t, s, e, slot) == 1) {
            int allPlanar = 1;
            for (int i = 0; i < s.GetCount() && allPlanar; ++i)
                allPlanar = StepIsPlanar(s[i]);
            if (allPlanar) {
                // Slot sides and step faces compete together. With sides at x=0 and x=50 facing
                // inward and steps at x=10 and x=40 facing likewise, the split gives {0, 10} and
                // {50, 40}. The farthest along each normal are 10 and 40, so the record ends at
                // the steps.
                AQVList<int> l = s;
                l.AddAllUnique(e);
                AQVList<int> r;
                CollectConcaveNeighboursInList(floors, bffs, r);
                AQVList<int> p = t;
                p.AddAllUnique(r);
                AQVList<int> o, i1, j1;
                CollectJointEdges(p, o);
                SplitByNormalSense(l, o, i1, j1);
                int first = 0, second = 0;
                FindFarthestParallelFace(i1, first);
                FindFarthestParallelFace(j1, second);
                if (first != 0 && second != 0 && HasConcaveEdgesOutsideJoints(p, o, l) == 0) {
                    s.RemoveAll();
                    s.Add(first);
                    s.Add(second);
                    // A face chosen as an end must leave the side list, or the record would hold
                    // it in both roles.
                    u.Remove(first);
                    u.Remove(second);
                }
            } else {
                // With a curved side among the SSFs the split by normals cannot be used, so the
                // pair is sought from the first side among the step faces alone. That side is
                // planar, since otherwise no step faces would have been found.
                int f = 0;
                AQVList<int> k;
                QVFaceUtil util;
                int innerEdge = 0;
                for (int i = 0; i < t.GetCount() && !innerEdge; ++i)
                    innerEdge = util.FaceHasNonConvexInnerEdge(t[i]);
                if (FindOpposedParallelFace(s, e, f, k) == 1 && !innerEdge) {
                    s.RemoveAll();
                    s.Add(f);
                    ExtendStepByParallelFace(s, u, e, k);
                }
            }
        }
    }
    if (s.GetCount() < 2)
        return 0;
    auto sub = std::make_unique<CMfgMcPocketInfo>();
    sub->m_sefFaces = s;
    sub->m_csfFaces = t;
    sub->m_ssfFaces = u;
    sub->m_pocketIntA = record->m_pocketIntA;
    // The extra faces are already walls through CollectWallFaceSets; the faces opposite the floor
    // that belong to them are added as sides.
    if (extra.GetCount() > 0) {
        AQVList<int> opposite;
        CollectFacesOppositeFloor(slot, extra, opposite);
        sub->m_ssfFaces.AddAllUnique(opposite);
    }
    AQVList<CflFeature*> fillets;
    AQVList<int> blendFaces;
    CollectParentFilletData(record, fillets, blendFaces);
    return RemapPocketInfo(slot, sub.get(), &made, &fillets, &extra);
}

// The slot's sides that neighbour the walls become the candidate ends, and the other sides join
// the slot's end faces as sides of the record. The caller's fillet list is extended before the
// pair is checked, so it has grown even when the result is 0.
int CMfgMcPocketMapper::MakeSubFeatureFromSideStep(CMfgMillingFeature* slot, CMfgMcPocketInfo* record,
                                                   const AQVList<int>& extra, AQVList<CflFeature*>& fillets,
                                                   CMfgFeature*& made) {
    made = nullptr;
    if (!slot || !record)
        return 0;
    AQVList<int> walls, all, sides, ends, floors;
    slot->GetCSFs(walls);
    CollectWallFaceSets(slot, extra, walls, all);
    slot->GetSSFs(sides);
    slot->GetSEFs(ends);
    slot->GetCEFs(floors);
    AQVList<int> blendFaces;
    CollectParentFilletData(record, fillets, blendFaces);
    AQVList<int> stepFaces;
    CollectNeighbourFaces(walls, sides, stepFaces);
    const AQVList<int> d = StepMinus(sides, stepFaces);
    // Subtracting twice gives the sides that are also step faces, in the order of the sides: with
    // sides {5, 6, 7} and neighbours {7, 5, 9}, d is {6} and n is {5, 7}.
    AQVList<int> n = StepMinus(sides, d);
    AQVList<int> a = ends;
    for (int i = 0; i < d.GetCount(); ++i)
        a.Add(d[i]);
    AQVList<int> u = walls;
    u.AddAllUnique(floors);
    AQVList<int> k;
    if (ReplaceStepByOpposedFace(n, a, sides, ends, k) == 1)
        ExtendStepByParallelFace(n, a, sides, k);
    // Has an effect only if the opposed-face search failed and left exactly one candidate.
    AddParallelNeighbours(n, a);
    if (n.GetCount() < 2)
        return 0;
    auto sub = std::make_unique<CMfgMcPocketInfo>();
    sub->m_sefFaces = n;
    sub->m_csfFaces = u;
    sub->m_ssfFaces = a;
    sub->m_pocketIntA = record->m_pocketIntA;
    // The corner bottom blends go into a copy handed to the remapping; they do not become walls of
    // the record.
    AQVList<int> extended = extra;
    AQVList<int> bottom;
    CollectCornerBottomBlends(record, bottom);
    extended.AddAllUnique(bottom);
    // Must follow the filling of the end, wall and side lists, which it compares, and precede the
    // remapping, which reads the result.
    DropCoaxialConcaveSsfFaces(sub.get());
    return RemapPocketInfo(slot, sub.get(), &made, &fillets, &extended);
}
