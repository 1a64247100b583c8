// The through-slot merge pass: through slots that other features cut into pieces come out of the
// create loop as several parallel slots. Pieces that touch (they share walls, or their side faces
// line up across the gap between them) and share an end face are grouped, and each group gives one
// new slot built from the union of the pieces' faces, with its own wall loop and bottom sheet.
#include <cmath>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgShape.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVUnitVector.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/FaceEdgeRoutines.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "profiles/QVFaceUtil.h"

namespace {

// Chains are walked with a guard: a chain that loops back on itself ends there.
constexpr int kMaxChainLength = 100000;

CMfgMillingFeature* AsThroughSlot(CMfgFeature* feature) {
    if (!feature || feature->GetType() != 6)
        return nullptr;
    auto* milling = dynamic_cast<CMfgMillingFeature*>(feature);
    return milling && milling->GetEndType() == 3 ? milling : nullptr;
}

// A null feature leaves the zero vector, which DirectionsParallel rejects by its length, so a
// feature without a direction is parallel to nothing.
QVVector DirectionOf(CMfgFeature* feature) {
    double d[3] = {0.0, 0.0, 0.0};
    if (feature)
        feature->GetDirection(d);
    return QVVector(d[0], d[1], d[2]);
}

int DirectionsParallel(CMfgFeature* a, CMfgFeature* b) {
    const QVVector u = DirectionOf(a), v = DirectionOf(b);
    if (u.len() < QV_RESABS || v.len() < QV_RESABS)
        return 0;
    return parallel(u, v) != 0 ? 1 : 0;
}

// A slot's walls: its CSF faces followed by its SFF faces, each once.
AQVList<int> SlotWalls(CMfgFeature* feature) {
    AQVList<int> walls;
    if (auto* m = dynamic_cast<CMfgMillingFeature*>(feature)) {
        m->GetCSFs(walls);
        m->GetSFFs(walls);
    }
    return walls;
}

// An empty list stands both for a feature that is no milling feature and for a slot without SSFs.
// SlotEnds follows the same rule for SEFs.
AQVList<int> SlotSides(CMfgFeature* feature) {
    AQVList<int> sides;
    if (auto* m = dynamic_cast<CMfgMillingFeature*>(feature))
        m->GetSSFs(sides);
    return sides;
}

AQVList<int> SlotEnds(CMfgFeature* feature) {
    AQVList<int> ends;
    if (auto* m = dynamic_cast<CMfgMillingFeature*>(feature))
        m->GetSEFs(ends);
    return ends;
}

// Keeps the order of a and drops repeats: a = {4, 7, 4, 9} and b = {9, 4} give {4, 9}.
// CanJoinSlotGroup compares the first entries of such results, so the argument order decides which
// shared face it looks at.
AQVList<int> Common(const AQVList<int>& a, const AQVList<int>& b) {
    AQVList<int> out;
    for (int i = 0; i < a.GetCount(); ++i)
        if (b.Find(a[i]))
            out.AddUnique(a[i]);
    return out;
}

// Tag 0 fails before a face is built from it, so a missing face counts as not planar.
int IsPlanar(int face) { return face != 0 && GetFaceSurfaceKind(QVFace(face)) == 0 ? 1 : 0; }

// 1 when both faces are planes whose normals are parallel in either sense.
int PlaneNormalsParallel(int a, int b) {
    if (!IsPlanar(a) || !IsPlanar(b))
        return 0;
    return parallel(QVVector(QVFace(a).GetPlaneNormal()), QVVector(QVFace(b).GetPlaneNormal())) != 0 ? 1 : 0;
}

// The dot product of the two faces' plane normals; 0 when either is not a plane.
double PlaneNormalDot(int a, int b) {
    // The 0 for a face that is not a plane lies outside the window around 1 that
    // CheckSideFaceAlignment skips, so such a pair still goes through the point test there.
    if (!IsPlanar(a) || !IsPlanar(b))
        return 0.0;
    return QVVector(QVFace(a).GetPlaneNormal()) % QVVector(QVFace(b).GetPlaneNormal());
}

QVTagList OuterCoEdges(int face) {
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    return outer;
}

// The faces across the face's outer loops, each once.
AQVList<int> OuterNeighbours(int face) {
    AQVList<int> out;
    const QVTagList coedges = OuterCoEdges(face);
    for (int i = 0; i < coedges.GetCount(); ++i) {
        // Tag 0 means that no face lies across the co-edge; it must not be counted as a neighbour
        // by the callers that test how many are left.
        const int across = QVCoEdge(coedges[i]).GetAdjacentFace().GetTag();
        if (across != 0)
            out.AddUnique(across);
    }
    return out;
}

// Stops at the first co-edge between a face of a and a different face of b. A face in both lists
// is not paired with itself; CanJoinSlotGroup finds shared faces through Common before it asks
// this.
int ShareCoEdge(const AQVList<int>& a, const AQVList<int>& b) {
    for (int i = 0; i < a.GetCount(); ++i)
        for (int j = 0; j < b.GetCount(); ++j)
            if (a[i] != b[j] && !GetCoEdgeBetweenFaces(QVFace(a[i]), QVFace(b[j]), nullptr).IsNull())
                return 1;
    return 0;
}

// Deletes the record's sheets and shapes: nobody else holds them once the merged slot has not
// taken them.
void ReleaseRecordSheets(CMfgMcPocketInfo* record) {
    // Works on whatever the record still holds. CreateMergedSlotFeature clears these fields when
    // it hands the sheets over, so after a success nothing is deleted here. The entity check skips
    // a tag whose body is already gone.
    for (int* body : {&record->m_topBody, &record->m_bottomBody}) {
        if (*body != 0 && MDLIsEntity(*body))
            QVBody(*body).DeleteBody();
        *body = 0;
    }
    delete record->m_topShape;
    delete record->m_bottomShape;
    record->m_topShape = nullptr;
    record->m_bottomShape = nullptr;
}

} // namespace

// Works in three stages: collect the through slots from the chains, group those that touch, then
// build one slot per group from the pooled faces. The new slots are appended to merged, and the
// chain heads they stand for are recorded in them as constituents.
void CMfgMcPocketMapper::MergeParallelThroughSlots(CMfgPtrList& features, CMfgPtrList& merged) {
    if (features.IsEmpty())
        return;
    CMfgPtrList slots;
    for (auto pos = features.GetHeadPosition(); pos;) {
        CMfgFeature* f = static_cast<CMfgFeature*>(features.GetNext(pos));
        // A through slot may sit anywhere in a chain, so the walk looks at the links one by one.
        // Find keeps a slot that is reached from two chains from being listed twice.
        for (int guard = 0; f && guard < kMaxChainLength; ++guard) {
            if (AsThroughSlot(f) && !slots.Find(f))
                slots.AddTail(f);
            CMfgFeature* next = nullptr;
            f->GetNextFeature(next);
            f = next;
        }
    }
    // The slots whose direction is parallel to another one's, each once, pair by pair.
    CMfgPtrList parallelSlots;
    CollectParallelDirectionFeatures(slots, parallelSlots);
    if (parallelSlots.GetCount() < 2)
        return;
    std::vector<CMfgPtrList> groups;
    GroupThroughSlots(parallelSlots, groups);
    for (const CMfgPtrList& group : groups) {
        CMfgMcPocketInfo record;
        AQVList<int> walls, ends, sides;
        CMfgFeature* first = nullptr;
        for (auto pos = group.GetHeadPosition(); pos;) {
            auto* slot = dynamic_cast<CMfgMillingFeature*>(static_cast<CMfgFeature*>(group.GetNext(pos)));
            if (!slot)
                continue;
            // The first member is the seed of the group. It lends its volume type and its
            // direction to the merged slot; the other members were tested as parallel to it.
            if (!first)
                first = slot;
            slot->GetCSFs(walls);
            slot->GetSFFs(walls);
            // VSFs join the pooled walls here although SlotWalls leaves them out, so they become
            // part of the merged slot without having had a say in the grouping.
            slot->GetVSFs(walls);
            slot->GetSEFs(ends);
            slot->GetSSFs(sides);
            slot->GetTFFs(record.m_tffFaces);
            slot->GetBFFs(record.m_bffFaces);
        }
        if (!first)
            continue;
        record.m_volumeType = static_cast<CMfgMillingFeature*>(first)->GetVolumeType();
        if (FillMergedSlotRecord(&record, walls, ends, sides, DirectionOf(first)) == 0)
            continue;
        SetRecordDepthAndPositions(&record);
        CMfgPtrList replaced;
        CollectGroupChainHeads(features, group, replaced);
        // Either the sheets and shapes move into the new slot or they stay in the record. The
        // release has to follow in both cases, and must not come before.
        CreateMergedSlotFeature(&record, replaced, merged);
        ReleaseRecordSheets(&record);
    }
}

// Splits the slots into groups that have no member in common. A slot that is already in a group is
// neither used as a seed nor offered to a later group.
void CMfgMcPocketMapper::GroupThroughSlots(const CMfgPtrList& slots, std::vector<CMfgPtrList>& groups) {
    if (slots.IsEmpty())
        return;
    CMfgPtrList grouped;
    AQVList<int> walls;
    for (auto pos = slots.GetHeadPosition(); pos;) {
        CMfgFeature* seed = static_cast<CMfgFeature*>(slots.GetNext(pos));
        if (!seed || grouped.Find(seed))
            continue;
        CMfgPtrList group;
        GrowSlotGroup(slots, seed, walls, grouped, group);
        // The list must be empty before the next seed, or that seed would be matched against the
        // walls of the previous group.
        walls.RemoveAll();
        // Members are marked after the growth is finished. A dissolved group arrives here empty,
        // so its slots stay free to be seeds or members in later rounds.
        for (auto g = group.GetHeadPosition(); g;) {
            void* member = group.GetNext(g);
            if (!grouped.Find(member))
                grouped.AddTail(member);
        }
        if (group.GetCount() > 1)
            groups.push_back(group);
    }
}

// Grows the group greedily from one seed. The list walls gathers the walls of all members so far,
// while sides is replaced by the side faces of the slot that joined last. If A touches B and B
// touches C, the seed A takes B first and then reaches C through B's walls.
void CMfgMcPocketMapper::GrowSlotGroup(const CMfgPtrList& slots, CMfgFeature* seed, AQVList<int>& walls,
                                       CMfgPtrList grouped, CMfgPtrList& group) {
    if (slots.IsEmpty() || !seed)
        return;
    walls.AddAllUnique(SlotWalls(seed));
    AQVList<int> sides = SlotSides(seed);
    auto pos = slots.GetHeadPosition();
    while (pos) {
        CMfgFeature* h = static_cast<CMfgFeature*>(slots.GetNext(pos));
        // The direction is compared with the seed and not with the newest member, so small angular
        // differences cannot add up along the group.
        if (!h || h == seed || group.Find(h) || grouped.Find(h) || !DirectionsParallel(h, seed))
            continue;
        AQVList<int> joined;
        if (CanJoinSlotGroup(h, walls, sides, joined) != 1)
            continue;
        // The seed enters together with its first partner, so a seed that touches nothing leaves
        // the group empty.
        if (!group.Find(seed))
            group.AddTail(seed);
        group.AddTail(h);
        // The restart below cannot go on forever: it follows a join, and a slot that has joined is
        // skipped from then on.
        walls.AddAllUnique(joined);
        // A slot passed over earlier may touch the group now that it has grown.
        pos = slots.GetHeadPosition();
    }
    DissolveGroupWithoutSharedSef(group);
}

// Tries the kinds of contact in turn: a common wall, a wall of one that is a side face of the
// other, side faces that line up, and last a co-edge between walls. On success sides becomes the
// side faces of this slot. The list joined can be filled even when the answer is 0, so the result
// must be tested first.
int CMfgMcPocketMapper::CanJoinSlotGroup(CMfgFeature* slot, const AQVList<int>& walls, AQVList<int>& sides,
                                         AQVList<int>& joined) {
    if (!slot || walls.GetCount() == 0)
        return 0;
    const AQVList<int> a = SlotWalls(slot), b = SlotSides(slot);
    AQVList<int> x = Common(walls, a);
    const AQVList<int> y = Common(sides, b);
    // A shared wall and a shared side face on parallel planes: the two lie side by side, not end
    // to end.
    if (x.GetCount() > 0 && y.GetCount() > 0 && PlaneNormalsParallel(x[0], y[0]))
        return 0;
    int result = 0;
    if (x.GetCount() == 0) {
        // One piece may hold as a wall what its neighbour holds as a side face, and either
        // crossing counts as contact. With group walls {1, 2} and sides {5}, a slot with walls {5,
        // 6} gives x = {5} and so the result 1.
        x.AddAllUnique(Common(walls, b));
        x.AddAllUnique(Common(a, sides));
        if (x.GetCount() == 0) {
            result = CheckSideFaceAlignment(slot, sides, walls);
            if (result == 0)
                result = ShareCoEdge(walls, a);
        }
    }
    joined.AddAllUnique(a);
    if (x.GetCount() > 0)
        result = 1;
    if (result == 1)
        sides = b;
    return result;
}

// Needs at least one side face shared with the group. Then pairs of side faces that do not face
// the same way are probed at a point between their wall borders, and a probe that lands on an end
// face of the slot turns it down.
int CMfgMcPocketMapper::CheckSideFaceAlignment(CMfgFeature* slot, const AQVList<int>& sides,
                                               const AQVList<int>& walls) {
    const AQVList<int> a = SlotWalls(slot), b = SlotSides(slot), e = SlotEnds(slot);
    const QVVector v = DirectionOf(slot);
    const AQVList<int> z = Common(sides, b);
    if (z.GetCount() == 0)
        return 0;
    // A single shared side face must have as many border co-edges with the slot's ends as there
    // are ends: with two ends, a count of 1 gives 0. If it is also the sole side face of both,
    // there is no other pair to judge by and the answer is 0 at once.
    if (z.GetCount() == 1 && e.GetCount() > 0) {
        const int f = z[0];
        if (sides.GetCount() == 1 && b.GetCount() == 1)
            return 0;
        QVCoEdge last;
        if (CountBorderCoEdges(e, f, last, 1) != e.GetCount())
            return 0;
    }
    for (int i = 0; i < sides.GetCount(); ++i) {
        for (int j = 0; j < b.GetCount(); ++j) {
            const int s = sides[i], r = b[j];
            if (s == r)
                continue;
            // Planes that face the same way give a value near 1 and are passed over; planes that
            // face each other give about -1 and go on to the point test.
            const double dot = PlaneNormalDot(s, r);
            if (dot > 0.99 && dot < 1.01)
                continue;
            QVCoEdge c1, c2;
            // Called for its output and not for its count: c1 becomes the partner of the first
            // co-edge of s that borders a wall. If either co-edge stays null there is nothing to
            // measure between, and the slot is turned down.
            CountBorderCoEdges(walls, s, c1, 0);
            CountBorderCoEdges(a, r, c2, 0);
            if (c1.IsNull() || c2.IsNull())
                return 0;
            QVPosition q;
            QuarterPointBetween(c1, c2, v, q);
            for (int k = 0; k < e.GetCount(); ++k)
                if (IsPointOnFace(QVFace(e[k]), q, 1) == 1)
                    return 0;
        }
    }
    return 1;
}

// With a mode other than 0 it counts the outer co-edges that border one of the faces and leaves
// the partner of the last one in coedge. Mode 0 stops at the first match and returns 0 although it
// found one, so its caller must look at coedge, which is left alone when nothing matches.
int CMfgMcPocketMapper::CountBorderCoEdges(const AQVList<int>& faces, int face, QVCoEdge& coedge, int mode) {
    if (faces.GetCount() == 0)
        return 0;
    const QVTagList outer = OuterCoEdges(face);
    int count = 0;
    for (int i = 0; i < outer.GetCount(); ++i) {
        const QVCoEdge c(outer[i]);
        if (!faces.Find(c.GetAdjacentFace().GetTag()))
            continue;
        coedge = GetPartnerCoEdge(c);
        if (mode == 0)
            return 0;
        ++count;
    }
    return count;
}

// c2 is a copy, so exchanging it for its partner does not reach the caller's co-edge.
void CMfgMcPocketMapper::QuarterPointBetween(const QVCoEdge& c1, QVCoEdge c2, const QVVector& direction,
                                             QVPosition& position) {
    const QVUnitVector v = normalise(direction);
    // Rounding can lift the dot product of two unit vectors just above 1. Clamping brings
    // 1.0000000000000002 back to exactly 1, which the equality test below relies on.
    auto clamp = [](double d) { return d < -1.0 ? -1.0 : (d > 1.0 ? 1.0 : d); };
    const double d1 = clamp(QVVector(v) % QVVector(c1.GetMidTangent()));
    const double d2 = clamp(QVVector(v) % QVVector(c2.GetMidTangent()));
    // Two edges along the direction that run against each other: the second is taken the other
    // way, so that both start at the same end.
    if (std::fabs(d1) == 1.0 && d1 != d2) {
        const QVCoEdge partner = GetPartnerCoEdge(c2);
        if (!partner.IsNull())
            c2 = partner;
    }
    const QVPosition p1 = GetCoEdgeStartPos(c1), p2 = GetCoEdgeStartPos(c2);
    // The point lies nearer to the first edge: starts at x = 0 and x = 8 give x = 2.
    position = p1 + (p2 - p1) * 0.25;
}

// One pair without a common end face empties the whole group. If A and B share an end and B and C
// share another, but A and C share none, nothing is merged, and GroupThroughSlots drops the empty
// group.
void CMfgMcPocketMapper::DissolveGroupWithoutSharedSef(CMfgPtrList& group) {
    if (group.GetCount() < 2)
        return;
    for (auto a = group.GetHeadPosition(); a;) {
        CMfgFeature* x = static_cast<CMfgFeature*>(group.GetNext(a));
        // The position a has already moved on, so b starts at the member after x and a pair is
        // looked at once.
        for (auto b = a; b;) {
            CMfgFeature* y = static_cast<CMfgFeature*>(group.GetNext(b));
            if (Common(SlotEnds(x), SlotEnds(y)).GetCount() == 0) {
                group.RemoveAll();
                return;
            }
        }
    }
}

// Collects the heads and not the slots themselves: in a chain A, B, C with B in the group, A is
// added. The break leaves the chain at its first hit, as further hits would name the same head.
void CMfgMcPocketMapper::CollectGroupChainHeads(const CMfgPtrList& features, const CMfgPtrList& group,
                                                CMfgPtrList& heads) {
    for (auto pos = features.GetHeadPosition(); pos;) {
        CMfgFeature* head = static_cast<CMfgFeature*>(features.GetNext(pos));
        CMfgFeature* f = head;
        for (int guard = 0; f && guard < kMaxChainLength; ++guard) {
            if (AsThroughSlot(f) && group.Find(f)) {
                if (!heads.Find(head))
                    heads.AddTail(head);
                break;
            }
            CMfgFeature* next = nullptr;
            f->GetNextFeature(next);
            f = next;
        }
    }
}

// Sorts the pooled faces into the roles of the record. A face that is both end and side has no
// clear role, so the answer is then 0 and the record is left as it came. The sides are passed by
// value because they are pruned here.
int CMfgMcPocketMapper::FillMergedSlotRecord(CMfgMcPocketInfo* record, const AQVList<int>& walls,
                                             const AQVList<int>& ends, AQVList<int> sides,
                                             const QVVector& direction) {
    if (!record || Common(ends, sides).GetCount() > 0)
        return 0;
    AQVList<int> w = walls;
    // The wall role wins over the side role: walls {1, 2} and sides {2, 5} leave the sides {5}.
    sides.RemoveList(Common(w, sides));
    MoveEnclosedSsfToWalls(ends, w, sides);
    record->m_csfFaces = w;
    record->m_ssfFaces = sides;
    record->m_sefFaces = ends;
    record->m_axis[0] = direction.x();
    record->m_axis[1] = direction.y();
    record->m_axis[2] = direction.z();
    AQVList<int> loop;
    WalkThroughWalls(record, loop);
    // The fallback is for a slot with no side faces left. It reads walls and ends from the record,
    // so those lists must be stored before this point.
    if (loop.GetCount() == 0 && sides.GetCount() == 0)
        WalkWallLoop(record, loop);
    AQVList<int> edges;
    CollectRingEdges(loop, edges);
    record->m_ninthFaces = loop;
    record->m_eighthIds = edges;
    record->m_pocketKind = 2;
    record->m_endType = 3;
    record->m_builtFromFaces = 1;
    for (int i = 0; i < ends.GetCount(); ++i) {
        const QVFace face(ends[i]);
        // The end faces are the part's own: their inner points are kept for the run.
        const QVPosition inside = QVFaceUtil().GetFaceInnerPointCached(ends[i]);
        // The sign sorts the ends. With direction (0, 0, 1), a normal of (0, 0, 1) puts the face
        // in m_faceIds6, (0, 0, -1) puts it in m_faceIds5, and (1, 0, 0) puts it in neither.
        const double along = direction % QVVector(McPocketRecognitionContext().GetFaceNormalAtPosition(face, inside));
        if (along > 0.0)
            record->m_faceIds6.AddUnique(ends[i]);
        else if (along < 0.0)
            record->m_faceIds5.AddUnique(ends[i]);
    }
    return 1;
}

// A side face with nothing but walls and ends around it is enclosed by the slot and counts as a
// wall. The lists are changed after the loop, so the order of the sides has no influence: two side
// faces that touch each other both stay.
void CMfgMcPocketMapper::MoveEnclosedSsfToWalls(const AQVList<int>& ends, AQVList<int>& walls,
                                                AQVList<int>& sides) {
    AQVList<int> moved;
    for (int i = 0; i < sides.GetCount(); ++i) {
        AQVList<int> rest = OuterNeighbours(sides[i]);
        rest.RemoveList(walls);
        rest.RemoveList(ends);
        if (rest.GetCount() == 0)
            moved.AddUnique(sides[i]);
    }
    walls.AddAllUnique(moved);
    sides.RemoveList(moved);
}

// Puts the walls in order by stepping from neighbour to neighbour. The walk starts on a face that
// is neither wall nor end and is the one such neighbour of some wall; this start face is not put
// in the loop.
void CMfgMcPocketMapper::WalkWallLoop(CMfgMcPocketInfo* record, AQVList<int>& loop) {
    if (!record)
        return;
    const AQVList<int>& csf = record->m_csfFaces;
    int start = 0;
    for (int i = 0; i < csf.GetCount() && start == 0; ++i) {
        AQVList<int> outside = OuterNeighbours(csf[i]);
        outside.RemoveList(csf);
        outside.RemoveList(record->m_sefFaces);
        if (outside.GetCount() == 1)
            start = outside[0];
    }
    if (start == 0)
        return;
    int current = start;
    // A round either adds a wall that is not in the loop yet or ends the walk, so the number of
    // walls bounds the rounds.
    for (int guard = 0; guard <= csf.GetCount(); ++guard) {
        int next = 0;
        const QVTagList coedges = OuterCoEdges(current);
        for (int c = 0; c < coedges.GetCount() && next == 0; ++c) {
            const int across = QVCoEdge(coedges[c]).GetAdjacentFace().GetTag();
            if (csf.Find(across) && !loop.Find(across))
                next = across;
        }
        if (next == 0)
            break;
        loop.Add(next);
        current = next;
    }
    // The loop is handed back complete or empty: reaching 3 of 4 walls clears it, and
    // MakeMergedBottomSheet then makes no sheet.
    if (loop.GetCount() != csf.GetCount())
        loop.RemoveAll();
}

// The feature is made first, then its sheets, and last the ownership passes to it. If a step
// fails, the unfinished feature is deleted and merged stays as it was.
void CMfgMcPocketMapper::CreateMergedSlotFeature(CMfgMcPocketInfo* record, const CMfgPtrList& replaced,
                                                 CMfgPtrList& merged) {
    if (!record)
        return;
    CMfgFeature* feature = nullptr;
    CreateMillingFeature(record, &feature);
    auto* slot = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!slot) {
        delete feature;
        return;
    }
    int sheet = 0;
    // The tag stays 0 when no sheet can be made, and the edge mapping then does nothing. Whether
    // the slot is given up is decided further down, after CompleteProfileSheets has run.
    MakeMergedBottomSheet(record, sheet);
    record->m_bottomBody = sheet;
    record->m_bottomEdgeFaceMap.RemoveAll();
    MapSheetEdgesToFaces(record, sheet, record->m_bottomEdgeFaceMap);
    CompleteProfileSheets(record, 1, 0);
    // A sheet that lies on an end face is no section of the slot; nobody else holds it.
    if (record->ProfileSheetTouchesSefs() == 1) {
        if (MDLIsEntity(record->m_bottomBody))
            QVBody(record->m_bottomBody).DeleteBody();
        record->m_bottomBody = 0;
        delete record->m_bottomShape;
        record->m_bottomShape = nullptr;
    }
    if (record->m_bottomBody == 0) {
        // The caller deletes the sheets and shapes the profile phase made for the record.
        delete feature;
        return;
    }
    slot->SetConstituentFeaturesCopy(replaced);
    const QVVector a = normalise(QVVector(record->m_axis[0], record->m_axis[1], record->m_axis[2]));
    const QVPosition pB = GetFaceInteriorPoint(QVBody(record->m_bottomBody).GetFirstFace());
    const QVPosition pR = record->m_bottomCentroid;
    // Both points are projected on the axis, so their height along it is what counts. With axis
    // (0, 0, 1) and the centroid at z = 5, a sheet at z = 5 keeps its role; a sheet at z = 25
    // differs by 20, and top and bottom change places together with their maps and shapes.
    const bool asTheyStand =
        std::fabs(a % QVVector(pR.x(), pR.y(), pR.z()) - a % QVVector(pB.x(), pB.y(), pB.z())) < 1e-8;
    if (asTheyStand) {
        slot->SetTopProfileSheet(record->m_topBody);
        slot->SetTopEdgeFaceMap(record->m_topEdgeFaceMap);
        slot->SetTopShape(record->m_topShape);
        slot->SetBottomProfileSheet(record->m_bottomBody);
        slot->SetBottomEdgeFaceMap(record->m_bottomEdgeFaceMap);
        slot->SetBottomShape(record->m_bottomShape);
    } else {
        slot->SetTopProfileSheet(record->m_bottomBody);
        slot->SetTopEdgeFaceMap(record->m_bottomEdgeFaceMap);
        slot->SetTopShape(record->m_bottomShape);
        slot->SetBottomProfileSheet(record->m_topBody);
        slot->SetBottomEdgeFaceMap(record->m_topEdgeFaceMap);
        slot->SetBottomShape(record->m_topShape);
    }
    // The slot holds the sheets and shapes now. Without clearing these fields, ReleaseRecordSheets
    // would delete them under it.
    record->m_topBody = 0;
    record->m_bottomBody = 0;
    record->m_topShape = nullptr;
    record->m_bottomShape = nullptr;
    CMfgPtrList related = replaced;
    slot->AddConstituentFeatures(related);
    merged.AddTail(slot);
}

// Builds the sheet from a chain with one co-edge per wall. Each early return leaves body
// unchanged, so the caller has to preset it to 0.
void CMfgMcPocketMapper::MakeMergedBottomSheet(CMfgMcPocketInfo* record, int& body) {
    if (!record || record->m_ninthFaces.GetCount() == 0)
        return;
    AQVList<int> faces = record->m_ninthFaces;
    faces.RemoveList(record->m_ssfFaces);
    if (faces.GetCount() == 0)
        return;
    DropEndBlendFaces(faces);
    if (faces.GetCount() == 0)
        return;
    const QVVector axis(record->m_axis[0], record->m_axis[1], record->m_axis[2]);
    const QVCoEdge s = FindMostTiltedCoEdge(faces[0], axis);
    if (s.IsNull())
        return;
    QVTagList chain1, chain2;
    ChainCoEdgesAcrossFaces(faces, axis, s, chain1);
    McPocketRecognitionContext context;
    init_pocket_recognition_context(&context);
    CflFeature* crossed = nullptr;
    int n = 0;
    // A second chain starts from the co-edge that lies across a blend from s, if there is one;
    // otherwise chain2 stays empty.
    const QVCoEdge r = context.GetCoEdgeAcrossBlend(s, crossed, n);
    free_pocket_recognition_context(&context);
    if (!r.IsNull())
        ChainCoEdgesAcrossFaces(faces, axis, r, chain2);
    // The longer chain is used, and the second one on a tie. With 4 faces and a chain of 3
    // co-edges a wall would be missing from the outline, so no sheet is made.
    const QVTagList& chain = chain2.GetCount() < chain1.GetCount() ? chain1 : chain2;
    if (chain.GetCount() != faces.GetCount())
        return;
    QVTagList edges;
    for (int i = 0; i < chain.GetCount(); ++i)
        edges.push(QVCoEdge(chain[i]).GetEdge().GetTag());
    const QVBody sheet = TheModelOps().MakeSheetFromEdges(edges, nullptr, 0, normalise(axis), 1);
    if (!sheet.IsNull())
        body = sheet.GetTag();
}

// Finds the wall under each outer edge of the sheet's first face by testing the middle of the
// edge. The first face in loop order that holds the point wins, and an edge whose middle lies on
// none of them gets no entry.
void CMfgMcPocketMapper::MapSheetEdgesToFaces(CMfgMcPocketInfo* record, int sheet, AQVOrderedMap<int, int>& map) {
    if (!record || sheet == 0)
        return;
    const QVFace first = QVBody(sheet).GetFirstFace();
    if (first.IsNull())
        return;
    const QVTagList coedges = OuterCoEdges(first.GetTag());
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge c(coedges[i]);
        const QVPosition mid = c.GetMidPos();
        for (int f = 0; f < record->m_ninthFaces.GetCount(); ++f) {
            if (IsPointOnFace(QVFace(record->m_ninthFaces[f]), mid, 0) == 1) {
                map.SetAt(c.GetEdge().GetTag(), record->m_ninthFaces[f]);
                break;
            }
        }
    }
}

// Picks the outer edge that runs most squarely across the axis. With axis (0, 0, 1) and face
// normal (1, 0, 0), the tangent (0, 1, 0) scores 1 and (0, 0.707, 0.707) scores 0.707. The result
// is null when there is no edge or all run along the axis.
QVCoEdge CMfgMcPocketMapper::FindMostTiltedCoEdge(int face, const QVVector& axis) {
    const QVTagList coedges = OuterCoEdges(face);
    const QVUnitVector a = normalise(axis);
    QVCoEdge best;
    double bestValue = 0.0;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge c(coedges[i]);
        const QVUnitVector t = c.GetMidTangent();
        if (parallel(QVVector(t), QVVector(a)) != 0)
            continue;
        const QVUnitVector normal =
            McPocketRecognitionContext().GetFaceNormalAtPosition(QVFace(face), c.GetMidPos());
        const double value = std::fabs(QVVector(a) % (QVVector(normal) * QVVector(t)));
        // The null test lets the first candidate in even with a value of 0; the strict comparison
        // keeps the earlier edge on a tie.
        if (best.IsNull() || value > bestValue) {
            best = c;
            bestValue = value;
        }
    }
    return best;
}

