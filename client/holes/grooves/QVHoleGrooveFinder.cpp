/*
 * Finds the grooves in chains of coaxial hole segments and takes their segments out of the chains.
 * Each chain is turned to a fixed direction and walked from its first segment while the radius
 * that still passes is tracked; segments that radius cannot reach become candidates. Neighbouring
 * candidates are grouped into one record with the segments before and after them, the two
 * neighbours are joined or fitted to each other, and a groove feature is built from the record.
 * Group indices refer to the chain as it stood before any segment was removed, so the order of
 * these steps matters.
 */
#include "holes/grooves/QVHoleGrooveFinder.h"

#include <cmath>

#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "ffeature/topology/RecognitionAttributes.h"
#include "geometry/QVTolerance.h"
#include "holes/chains/HoleChainOrdering.h"
#include "holes/coaxial/HoleRecordAccess.h"
#include "modelutil/FaceInsidePoints.h"
#include "modelutil/TopologyAccessors.h"

namespace {

// The smaller end radius of a segment: r1 when it is smaller than r2 by more than QV_RESABS.
double GrooveSmallerEndRadius(const QVHoleParam* param) {
    const double r1 = param->GetEnd1Radius(), r2 = param->GetEnd2Radius();
    return r1 < r2 - QV_RESABS ? r1 : r2;
}

// A segment's faces: its own faces and the bottom faces of both ends.
void GrooveSegmentFaces(QVHoleFeature* hole, AQVList<int>& out) {
    out.AddAllUnique(hole->GetFaces());
    out.AddAllUnique(hole->GetEnd1BottomFaces());
    out.AddAllUnique(hole->GetEnd2BottomFaces());
}

QVPosition GrooveCoEdgeMid(int coedge) {
    return MILCoEdge(coedge).GetMidPos().GetValue();
}

void GrooveReorient(QVHoleChain* chain, const QVUnitVector& d) {
    ReorientChain(chain, d);
}

}  // namespace

// On success the list is replaced, not extended; on 0 it keeps what it held.
int GetFaceHoles(const QVFace& face, AQVList<QVHoleFeature*>& holes) {
    if (face.IsNull()) return 0;
    QVHoleFeatureFaceAttrib* attrib = FindHoleFeatureFaceAttrib(face.GetTag());
    if (!attrib) return 0;
    holes = attrib->m_features;
    return 1;
}

// An empty list answers 0, so a caller cannot take "no faces" for "all of this kind". Zero tags
// are passed over without a test.
int AllFacesOfSurfaceKind(const AQVList<int>& faces, int kind) {
    if (faces.GetCount() == 0) return 0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (faces[i] == 0) continue;
        if (GetFaceSurfaceKind(QVFace(faces[i])) != kind) return 0;
    }
    return 1;
}

int AllFacesPlanar(const AQVList<int>& faces) { return AllFacesOfSurfaceKind(faces, 0); }

void QVHoleGrooveFinder::FindGrooves(AQVList<QVHoleChain*>& chains, AQVList<QVHoleGrooveFeature*>& grooves) {
    for (int c = 0; c < chains.GetCount(); ++c) {
        QVHoleChain* chain = chains[c];
        if (!chain) continue;
        // The direction is read once and used again after the segments have been replaced, so that
        // the shortened chain is turned the same way as the full one. The first turn must come
        // before the copy below, since the search depends on the order of the segments.
        const QVUnitVector d = hra::ChainDirection(chain);
        GrooveReorient(chain, d);
        AQVList<QVHoleFeature*> working(chain->GetHoles());
        if (working.GetCount() <= 1 || chain->GetChainType() == 2) continue;
        AQVList<QVHoleFeature*> candidates;
        CollectInaccessibleHoles(working, candidates);
        // If every segment is a candidate, none is left to hold a groove, and the chain keeps its
        // segments.
        if (candidates.GetCount() == working.GetCount()) continue;
        AQVList<QVHoleGrooveFeature*> made;
        MakeGrooves(working, candidates, made);
        if (made.GetCount() == 0) continue;
        grooves.AddAllUnique(made);
        // The chain gets the shortened list first; its grooves are attached and linked back to it
        // only if a segment remains.
        chain->SetHoles(working);
        if (working.GetCount() > 0) {
            chain->SetGrooves(made);
            for (int g = 0; g < made.GetCount(); ++g) made[g]->AddHoldingChain(chain);
            GrooveReorient(chain, d);
        }
    }
}

void QVHoleGrooveFinder::CollectInaccessibleHoles(AQVList<QVHoleFeature*>& holes,
                                                  AQVList<QVHoleFeature*>& candidates) {
    if (holes.GetCount() < 2) return;
    // This is the largest radius that still passes all segments walked so far. With cylinders of
    // radius 5, 8, 5 it starts at 5, the 8 becomes a candidate and leaves it at 5, and the last 5
    // passes.
    double access = 0.0;
    for (int i = 0; i < holes.GetCount(); ++i) {
        QVHoleFeature* hole = holes[i];
        if (!hole || !hole->GetHoleParam()) continue;
        const QVHoleParam* param = hole->GetHoleParam();
        const double r1 = param->GetEnd1Radius(), r2 = param->GetEnd2Radius();
        // End 2 faces the start of the walk and end 1 lies further in, so -1 means the segment
        // widens inward, 1 that it narrows, and 0 that both ends agree within the tolerance.
        const int trend = r1 > r2 + QV_RESABS ? -1 : (r1 < r2 - QV_RESABS ? 1 : 0);
        int open = 1;
        const int shape = hole->GetShape();
        if (shape >= 5 && shape <= 8 && trend != -1 && hole->GetFaces().GetCount() > 0 &&
            hole->GetEnd1CoEdges().GetCount() > 0 && hole->GetEnd2CoEdges().GetCount() > 0) {
            // The ring test: a torus whose centre lies between the segment's ends bulges into or out
            // of the hole; a sphere asks no torus values and keeps them at zero.
            const QVPosition p = hra::HoleAxisPoint(param);
            const QVUnitVector u = hra::HoleAxis(param);
            QVPosition centre;
            double major = 0.0, minor = 0.0;
            QVUnitVector torusAxis;
            const QVFace face(hole->GetFaces()[0]);
            MILFace(face.GetTag()).GetTorusParams(centre, major, minor, torusAxis);
            const QVPosition m1 = GrooveCoEdgeMid(hole->GetEnd1CoEdges()[0]).project(p, u);
            const QVPosition m2 = GrooveCoEdgeMid(hole->GetEnd2CoEdges()[0]).project(p, u);
            // A result of -1 means that the vectors from the torus centre to the two ends point in
            // opposite directions, which puts the centre between the ends.
            if (parallel(m1 - centre, m2 - centre) == -1) {
                open = 0;
                const QVPosition q = GetPointInsideFace(MILFace(face.GetTag())).GetValue();
                const double g = q.distance(q.project(p, u));
                // If a point on the face is nearer the axis than the smaller end, the ring bulges
                // into the hole and its throat is major - minor. With radii 6 and 2 the throat is
                // 4, so an access of 5 drops to 4 for this segment and those behind it.
                if (g < GrooveSmallerEndRadius(param) - QV_RESABS && major - minor < access - QV_RESABS)
                    access = major - minor;
            }
        }
        if (i > 0) {
            // A candidate does not raise the access radius, as nothing wider can get past what
            // came before it. A segment widening inward from 4 to 6 is a candidate even when 5
            // passes, because its inner part lies behind its own narrow end.
            if (r2 > access + 1e-8 || trend == -1 || open == 0)
                candidates.AddUnique(hole);
            else
                access = trend == 1 ? GrooveSmallerEndRadius(param) : r2;
        } else {
            if (trend == -1) candidates.AddUnique(hole);
            // The first segment sets the access radius even when it is a candidate itself. If it
            // was skipped for lack of parameters, access stays 0 and each later segment with an
            // end 2 radius above 1e-8 becomes a candidate.
            access = GrooveSmallerEndRadius(param);
        }
    }
    // A first segment whose ends both have type 1 or 3 is a candidate whatever its radii. It may
    // be in the list already, hence the unique add, and it otherwise goes in last, out of chain
    // order.
    QVHoleFeature* first = holes[0];
    if (first && (first->GetEnd1Type() == 1 || first->GetEnd1Type() == 3) &&
        (first->GetEnd2Type() == 1 || first->GetEnd2Type() == 3))
        candidates.AddUnique(first);
}

int QVHoleGrooveFinder::MakeGrooves(AQVList<QVHoleFeature*>& holes, AQVList<QVHoleFeature*>& candidates,
                                    AQVList<QVHoleGrooveFeature*>& grooves) {
    // The grouping below removes candidates from holes, while the indices in the groups count
    // positions in the full list. They can be looked up only in this copy.
    AQVList<QVHoleFeature*> original(holes);
    if (original.GetCount() <= 1 || candidates.GetCount() == 0) return 0;
    AQVList<CHoleGrooveData*> groups;
    GroupGrooveHoles(holes, candidates, groups);
    for (int g = 0; g < groups.GetCount(); ++g) {
        CHoleGrooveData* group = groups[g];
        AQVList<QVHoleFeature*> members;
        group->GetMembers(members);
        if (members.GetCount() == 0) continue;
        QVHoleFeature* first = group->m_beforeIndex == -1 ? members[0] : original[group->m_beforeIndex];
        QVHoleFeature* last =
            group->m_afterIndex == -1 ? members[members.GetCount() - 1] : original[group->m_afterIndex];
        // Both co-edge lists are stored before the merge, which may overwrite the end 1 co-edges
        // of first with those of last.
        if (first) group->SetEntryCoEdges(first->GetEnd1CoEdges());
        if (last) group->SetExitCoEdges(last->GetEnd2CoEdges());
        MergeAcrossGroove(first, last, group->GetMergeHoles(), 0);
        if (group->GetMergeHoles() == 1) {
            // A later groove may start from the segment just absorbed, so its place is given to
            // the survivor. With radii 5, 8, 5, 8, 5 the first merge puts segment 0 at index 2,
            // and the second groove then joins segment 4 to segment 0. The index is valid here
            // because the merge flag is set only when both neighbours exist.
            original[group->m_afterIndex] = first;
            holes.Remove(last);
        }
        QVHoleGrooveFeature* groove = nullptr;
        CreateGrooveFeature(group, groove);
        // The list takes over the feature; one it does not accept is deleted here.
        if (groove && !grooves.AddUnique(groove)) delete groove;
    }
    groups.DeleteAll();
    return 1;
}

int QVHoleGrooveFinder::GroupGrooveHoles(AQVList<QVHoleFeature*>& holes, AQVList<QVHoleFeature*>& candidates,
                                         AQVList<CHoleGrooveData*>& groups) {
    if (candidates.GetCount() == 0) return 0;
    AQVList<QVHoleFeature*> used;
    for (int i = 0; i < candidates.GetCount(); ++i) {
        QVHoleFeature* x = candidates[i];
        // One call for a seed takes in the whole run of candidates around it, so those already
        // used must not start a second group.
        if (!x || used.Find(x)) continue;
        int k = 0;
        if (!holes.Find(x, &k)) continue;
        MakeGrooveData(k, holes, candidates, used, groups);
    }
    // Segments leave holes only when each candidate has found its group; otherwise the list stays
    // as it was, though groups made so far remain in the output.
    if (used.GetCount() != candidates.GetCount()) return 0;
    holes.RemoveList(used);
    return 1;
}

int QVHoleGrooveFinder::MakeGrooveData(int seed, AQVList<QVHoleFeature*>& holes, AQVList<QVHoleFeature*>& candidates,
                                       AQVList<QVHoleFeature*>& used, AQVList<CHoleGrooveData*>& groups) {
    auto* record = new CHoleGrooveData();
    record->AddMember(holes[seed]);
    used.AddUnique(holes[seed]);
    // The run grows from the seed toward the front, then toward the back, and stops at the first
    // segment that is no candidate. Members are therefore stored seed first: seed 2 with
    // candidates 1 to 3 gives 2, 1, 3. An index of -1 means the run reached that end of the chain.
    for (int n = seed - 1; n >= 0; --n) {
        if (candidates.Find(holes[n])) {
            record->AddMember(holes[n]);
            used.AddUnique(holes[n]);
            continue;
        }
        record->m_beforeIndex = n;
        record->SetBefore(holes[n]);
        break;
    }
    for (int n = seed + 1; n < holes.GetCount(); ++n) {
        if (candidates.Find(holes[n])) {
            record->AddMember(holes[n]);
            used.AddUnique(holes[n]);
            continue;
        }
        record->m_afterIndex = n;
        record->SetAfter(holes[n]);
        break;
    }
    const QVHoleFeature* before = record->GetBefore();
    const QVHoleFeature* after = record->GetAfter();
    const double nb = before && before->GetHoleParam() ? before->GetHoleParam()->GetRadius() : 0.0;
    const double na = after && after->GetHoleParam() ? after->GetHoleParam()->GetRadius() : 0.0;
    // The neighbours count as one bore cut by the groove when their radii agree, so 5 and 5 merge
    // but 5 and 4 do not. A missing neighbour or one without parameters counts as 0 and rules the
    // merge out.
    if (nb > QV_RESABS && na > QV_RESABS && std::fabs(nb - na) < QV_RESABS) record->SetMergeHoles(1);
    if (!groups.AddUnique(record)) delete record;
    return 1;
}

// Fits p to what lies beyond the groove: p takes over the far end of q when it is no wider, or
// stops at q otherwise. Only merge 1 also joins the faces. MakeGrooves calls it with mode 0, and
// nothing happens unless both segments have parameters.
void QVHoleGrooveFinder::MergeAcrossGroove(QVHoleFeature*& first, QVHoleFeature*& last, int merge, int mode) {
    QVHoleFeature* p = first;
    QVHoleFeature* q = last;
    if (!p || !q || !p->GetHoleParam() || !q->GetHoleParam()) return;
    QVHoleParam* pp = p->GetHoleParam();
    QVHoleParam* qp = q->GetHoleParam();
    const double nP = pp->GetRadius(), nQ = qp->GetRadius();
    if (merge == 1) {
        AQVList<int> faces(p->GetFaces());
        faces.AddAllUnique(q->GetFaces());
        p->SetFaces(faces);
    }
    const bool reaches = nP < nQ + QV_RESABS;
    // Since p now stands for q as well, each relation of q is moved to p on both sides, so that no
    // other hole still refers to q. The lists are copied first because the links are changed
    // during the loops. When p and q are the same segment, the move would clear its own relations.
    if (reaches && p != q) {
        const AQVList<QVHoleFeature*> endedOnBy(q->GetEndedOnBy());
        for (int i = 0; i < endedOnBy.GetCount(); ++i) {
            QVHoleFeature* f = endedOnBy[i];
            if (!f) continue;
            f->RemoveEndsOn(q);
            f->AddEndsOn(p);
            p->AddEndedOnBy(f);
        }
        const AQVList<QVHoleFeature*> endsOn(q->GetEndsOn());
        for (int i = 0; i < endsOn.GetCount(); ++i) {
            QVHoleFeature* f = endsOn[i];
            if (!f) continue;
            f->RemoveEndedOnBy(q);
            f->AddEndedOnBy(p);
            p->AddEndsOn(f);
        }
        const AQVList<QVHoleFeature*> adjacent(q->GetAdjacentHoles());
        for (int i = 0; i < adjacent.GetCount(); ++i) {
            QVHoleFeature* f = adjacent[i];
            if (!f) continue;
            f->RemoveAdjacentHole(q);
            f->AddAdjacentHole(p);
            p->AddAdjacentHole(f);
        }
        q->SetEndedOnBy(AQVList<QVHoleFeature*>());
        q->SetEndsOn(AQVList<QVHoleFeature*>());
        q->SetAdjacentHoles(AQVList<QVHoleFeature*>());
    }
    if (mode == 1) {
        // An empty list does not count as planar either, so clearing it again changes nothing.
        if (!AllFacesPlanar(q->GetEnd1Faces())) q->SetEnd1Faces(AQVList<int>());
        q->SetEnd1Type(1);
        p->SetEnd2CoEdges(q->GetEnd2CoEdges());
        int bottom = 0;
        q->GetEnd2BottomFace(bottom);
        p->SetEnd2BottomFace(bottom);
        p->SetEnd2Faces(q->GetEnd2Faces());
        pp->SetEnd2AxisPoint(hra::End2Point(qp));
        pp->SetEnd2Extreme(hra::End1Other(qp));
        pp->SetEnd2Other(hra::End1Extreme(qp));
        if (pp->GetEnd2Radius() < qp->GetEnd2Radius()) {
            q->SetEnd2Type(1);
            q->SetEnd2BottomFaces(q->GetEnd2Faces());
        }
    } else if (reaches) {
        // P reaches through the groove into Q, whose far end becomes P's far end.
        p->SetEnd1BottomFaces(q->GetEnd1BottomFaces());
        p->SetEnd1Faces(q->GetEnd1Faces());
        p->SetEnd1CoEdges(q->GetEnd1CoEdges());
        p->SetEnd1Type(q->GetEnd1Type());
        int bottom = 0;
        q->GetEnd1BottomFace(bottom);
        p->SetEnd1BottomFace(bottom);
        pp->SetEnd1AxisPoint(hra::End1Point(qp));
        pp->SetEnd1Extreme(hra::End1Extreme(qp));
        pp->SetEnd1Other(hra::End1Other(qp));
    } else {
        // P is wider than Q and ends at the shoulder where Q begins.
        if (std::fabs(pp->GetEnd1Radius() - qp->GetEnd2Radius()) > QV_RESABS) {
            p->SetEnd1BottomFaces(q->GetEnd2Faces());
            p->SetEnd1Faces(AQVList<int>());
            p->SetEnd1CoEdges(q->GetEnd2CoEdges());
            p->SetEnd1Type(1);
            int bottom = 0;
            q->GetEnd2BottomFace(bottom);
            p->SetEnd1BottomFace(bottom);
            pp->SetEnd1AxisPoint(hra::End2Point(qp));
            pp->SetEnd1Extreme(hra::End2Extreme(qp));
            pp->SetEnd1Other(hra::End2Other(qp));
        }
    }
    // The depth follows from the end points, so it is taken after they have moved. If p spans 0 to
    // 10 and q spans 14 to 30, a merged p reaches from 0 to 30 and gets depth 30.
    pp->SetDepth(hra::End1Point(pp).distance(hra::End2Point(pp)));
}

// The caller owns the feature handed back, and gets null when the record is null or has no
// members.
void QVHoleGrooveFinder::CreateGrooveFeature(CHoleGrooveData* record, QVHoleGrooveFeature*& groove) {
    groove = nullptr;
    if (!record) return;
    AQVList<QVHoleFeature*> members;
    record->GetMembers(members);
    if (members.GetCount() == 0) return;
    auto* g = new QVHoleGrooveFeature();
    AQVList<int> mainFaces, allFaces;
    for (int i = 0; i < members.GetCount(); ++i) {
        QVHoleFeature* s = members[i];
        if (!s) continue;
        mainFaces.AddAllUnique(s->GetFaces());
        GrooveSegmentFaces(s, allFaces);
        const AQVList<QVHoleFeature*> endedOnBy(s->GetEndedOnBy());
        for (int e = 0; e < endedOnBy.GetCount(); ++e) {
            QVHoleFeature* f = endedOnBy[e];
            if (!f) continue;
            // A hole that ended on a member now ends on the groove, so its chain is noted before
            // the link to the member is cut.
            if (f->GetChain()) g->AddEndingChain(f->GetChain());
            f->RemoveEndsOn(s);
        }
        const AQVList<QVHoleFeature*> endsOn(s->GetEndsOn());
        for (int e = 0; e < endsOn.GetCount(); ++e) {
            if (endsOn[e]) endsOn[e]->RemoveEndedOnBy(s);
        }
    }
    QVHoleFeature* before = record->GetBefore();
    QVHoleFeature* after = record->GetAfter();
    if (before || after) {
        // These are the radii at the two ends that touch the groove. At the end of a chain the one
        // neighbour serves for both sides: with nothing before and a radius of 5 after, entry and
        // exit are both 5.
        const double rb = before && before->GetHoleParam() ? before->GetHoleParam()->GetEnd1Radius() : 0.0;
        const double ra = after && after->GetHoleParam() ? after->GetHoleParam()->GetEnd2Radius() : 0.0;
        double entry = rb, exit = ra;
        if (record->m_beforeIndex == -1)
            entry = ra;
        else if (record->m_afterIndex == -1)
            exit = rb;
        g->SetEntryRadius(entry);
        g->SetExitRadius(exit);
        g->SetEntryCoEdges(record->m_entryCoEdges);
        g->SetExitCoEdges(record->m_exitCoEdges);
        AQVList<int> floor;
        // Only a groove that narrows toward its exit has a floor, made of the faces across the
        // exit co-edges. Radii 8 before and 5 after give one, while 5 and 5 leave the list empty.
        // Without a segment before, rb is 0 and there is no floor.
        if (ra < rb - QV_RESABS && record->m_afterIndex != -1) {
            for (int c = 0; c < record->m_exitCoEdges.GetCount(); ++c) {
                const int coedge = record->m_exitCoEdges[c];
                if (coedge == 0) continue;
                const QVFace across = QVCoEdge(coedge).GetAdjacentFace();
                if (!across.IsNull()) floor.AddUnique(across.GetTag());
            }
        }
        g->SetFloorFaces(floor);
    }
    g->SetMainFaces(mainFaces);
    g->SetAllFaces(allFaces);
    // The axis is taken from the member stored first, which is the seed of the group. The profile
    // is built last, when the faces, radii and axis have been set.
    if (members[0] && members[0]->GetHoleParam()) {
        g->SetDirection(hra::HoleAxis(members[0]->GetHoleParam()));
        g->SetPosition(hra::HoleAxisPoint(members[0]->GetHoleParam()));
    }
    BuildGrooveProfile(g);
    groove = g;
}

// Only the back pointer of each hole is cleared; the chain's own list is not touched.
void QVHoleGrooveFinder::DetachHolesFromChain(AQVList<QVHoleFeature*>& holes) {
    for (int i = 0; i < holes.GetCount(); ++i) {
        if (holes[i]) holes[i]->SetChain(nullptr);
    }
}

// Two co-edges on the same edge add it once, and edges already in the list are kept.
void QVHoleGrooveFinder::CollectCoEdgeEdges(const AQVList<int>& coedges, AQVList<int>& edges) {
    for (int i = 0; i < coedges.GetCount(); ++i) {
        if (coedges[i] == 0) continue;
        const QVEdge edge = QVCoEdge(coedges[i]).GetEdge();
        if (!edge.IsNull()) edges.AddUnique(edge.GetTag());
    }
}

// Measures from the start of the first co-edge, which must lie off the axis for the direction to
// exist. For the z axis through the origin and a start at (3, 4, 7), the foot is (0, 0, 7) and the
// result (-0.6, -0.8, 0). With no co-edges, out is left as it was.
void QVHoleGrooveFinder::GetDirectionToAxis(const QVPosition& point, const QVUnitVector& axis,
                                            const AQVList<int>& coedges, QVUnitVector& out) {
    if (coedges.GetCount() == 0) return;
    const QVPosition s = MILCoEdge(coedges[0]).GetStartPos().GetValue();
    const QVPosition q = s.project(point, axis);
    out = normalise(q - s);
}

int QVHoleGrooveFinder::HolesHaveSameRadius(QVHoleFeature* a, QVHoleFeature* b) {
    if (!a || !b || !a->GetHoleParam() || !b->GetHoleParam()) return 0;
    const double ra = a->GetHoleParam()->GetRadius(), rb = b->GetHoleParam()->GetRadius();
    // This is the rule by which MakeGrooveData decides on a merge: two zero radii do not count as
    // equal.
    return ra > QV_RESABS && rb > QV_RESABS && std::fabs(ra - rb) < QV_RESABS ? 1 : 0;
}
