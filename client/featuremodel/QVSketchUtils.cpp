/*
 * Joins touching sketch entities that lie on the same curve into single entities, and copies the
 * outcome into another sketch. MergeSketch drives it: MergeEntities takes a seed entity, gathers
 * what continues it, orders that group from start to end and builds one replacement from the
 * ordered chain. Positions decide which entities touch, while the kernel curves behind the tags
 * decide whether non-line entities belong together. Source entities are left in place, so newly
 * built ones are tracked separately and deleted once cloned.
 */
#include "featuremodel/QVSketchUtils.h"

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MDLCurve.h"
#include "featuremodel/QVCurveUtil.h"
#include "featuremodel/QVSketch.h"
#include "geometry/QVTolerance.h"

namespace {

int CurveKindOf(const QVSketchEntity* e) { return GetCurveKind(QVCurve(e->GetCurveTag())); }

// The group grows while the outer loop walks it, so entities reached through a newly added one are
// found too: with A touching B and B touching C, a seed of A also brings in C.
void CollectMergeGroup(AQVList<QVSketchEntity*>& group, const AQVList<QVSketchEntity*>& work) {
    for (int gi = 0; gi < group.GetCount(); ++gi) {
        QVSketchEntity* g = group[gi];
        for (int wi = 0; wi < work.GetCount(); ++wi) {
            QVSketchEntity* w = work[wi];
            if (!w || group.Find(w) || !AreSketchEntitiesAdjacent(g, w)) continue;
            bool joins;
            // The kind comes from the kernel curve, not from GetType. Two lines are compared by
            // their stored ends; any other pairing, including a line with a non-line, goes to the
            // kernel coincidence test.
            if (CurveKindOf(g) == MIL_CURVE_LINE && CurveKindOf(w) == MIL_CURVE_LINE)
                joins = AreSketchLinesCollinear(g, w) != 0;
            else
                joins = QVCurveUtil::AreCurvesCoincident(QVCurve(g->GetCurveTag()), QVCurve(w->GetCurveTag())) != 0;
            if (joins) group.Add(w);
        }
    }
}

}  // namespace

// Lines (0,0)-(4,0) and (4,0)-(9,0) give one new line (0,0)-(9,0), which goes into both lists. A
// following line (9,0)-(9,3) fails the direction test and is returned as the sketch's own pointer,
// so the caller may delete what is in made but not the rest of result.
void QVSketch::MergeEntities(AQVList<QVSketchEntity*>& result, AQVList<QVSketchEntity*>& made) const {
    AQVList<QVSketchEntity*> work(m_entities);
    while (work.GetCount() > 0) {
        QVSketchEntity* e = work[0];
        if (!e) break;
        work.Remove(e);
        AQVList<QVSketchEntity*> group;
        group.Add(e);
        CollectMergeGroup(group, work);
        if (group.GetCount() == 1) {
            result.Add(e);
            continue;
        }
        AQVList<QVSketchEntity*> chain;
        OrderSketchChain(group, chain);
        QVSketchEntity* merged = MergeSketchChain(chain, e->GetType());
        if (merged) {
            result.Add(merged);
            made.Add(merged);
        } else {
            // No replacement could be built, so the original pieces stay in the result.
            for (int i = 0; i < group.GetCount(); ++i) result.Add(group[i]);
        }
        // Group members must leave the work list, or they would seed further groups and appear in
        // the result again.
        RemoveSketchEntities(work, group);
    }
}

// Joins are end to start, in either order; two entities that share only their start points do not
// count as adjacent.
int AreSketchEntitiesAdjacent(const QVSketchEntity* a, const QVSketchEntity* b) {
    return (a->GetEndPos() - b->GetStartPos()).len() < QV_RESABS ||
                   (b->GetEndPos() - a->GetStartPos()).len() < QV_RESABS
               ? 1
               : 0;
}

// The length of the cross product of two unit vectors is the sine of their angle, so this tests
// for parallel directions, equal or opposite. A shared line follows only together with the
// adjacency test that CollectMergeGroup makes first.
int AreSketchLinesCollinear(const QVSketchEntity* a, const QVSketchEntity* b) {
    const QVUnitVector da = normalise(a->GetEndPos() - a->GetStartPos());
    const QVUnitVector db = normalise(b->GetEndPos() - b->GetStartPos());
    return (da * db).len() < QV_RESABS ? 1 : 0;
}

// The list must not contain e itself, as its own start would match; FindChainStart removes it
// beforehand.
int IsSketchEntityStartFree(const QVSketchEntity* e, const AQVList<QVSketchEntity*>& list) {
    const QVPosition start = e->GetStartPos();
    for (int i = 0; i < list.GetCount(); ++i) {
        const QVSketchEntity* other = list[i];
        if (!other) continue;
        if (start == other->GetStartPos() || start == other->GetEndPos()) return 0;
    }
    return 1;
}

// In a chain 0 to 1, 1 to 2 the first piece is returned, because nothing else touches 0. A closed
// ring has no such piece and gives null.
QVSketchEntity* FindChainStart(const AQVList<QVSketchEntity*>& group) {
    for (int i = 0; i < group.GetCount(); ++i) {
        QVSketchEntity* e = group[i];
        AQVList<QVSketchEntity*> others(group);
        others.Remove(e);
        if (IsSketchEntityStartFree(e, others)) return e;
    }
    return nullptr;
}

QVSketchEntity* FindNextInChain(const QVSketchEntity* e, const AQVList<QVSketchEntity*>& list) {
    for (int i = 0; i < list.GetCount(); ++i) {
        QVSketchEntity* other = list[i];
        if (other && POSEQ(other->GetStartPos(), e->GetEndPos(), QV_RESABS)) return other;
    }
    return nullptr;
}

void OrderSketchChain(const AQVList<QVSketchEntity*>& group, AQVList<QVSketchEntity*>& chain) {
    QVSketchEntity* current = FindChainStart(group);
    if (!current) {
        // Without a free start the pieces keep the order in which the group collected them.
        chain.AddAll(group);
        return;
    }
    chain.Add(current);
    AQVList<QVSketchEntity*> rest(group);
    for (;;) {
        QVSketchEntity* next = FindNextInChain(current, rest);
        if (!next) break;
        rest.Remove(current);
        // Taking each found piece out of the remaining list keeps it from being visited twice and
        // guarantees that the loop ends.
        rest.Remove(next);
        chain.Add(next);
        current = next;
    }
}

// The codes must match the GetType values of the classes; an unknown code gives null, which makes
// MergeSketchChain give up.
QVSketchEntity* CreateSketchEntity(int type) {
    switch (type) {
        case 0: return new QVSketchUnknown();
        case 1: return new QVSketchPoint();
        case 2: return new QVSketchLine();
        case 3: return new QVSketchCircle();
        case 4: return new QVSketchEllipse();
        case 5: return new QVSketchSpline();
        default: return nullptr;
    }
}

// Returns 1 without writing mid when the first entity is neither arc nor ellipse, and 0 for an
// empty chain or an ellipse.
int GetMergedArcMidPoint(const AQVList<QVSketchEntity*>& chain, QVPosition& mid) {
    if (chain.GetCount() == 0) return 0;
    const QVSketchEntity* first = chain[0];
    if (first->GetType() == 4) return 0;
    if (first->GetType() != 3) return 1;
    QVPosition c, s, e, m;
    static_cast<const QVSketchCircle*>(first)->GetDefinition(c, s, e, m);
    const double r = c.distance(s);
    const QVPosition chordStart = first->GetStartPos();
    const QVPosition chordEnd = chain[chain.GetCount() - 1]->GetEndPos();
    const QVPosition firstEnd = first->GetEndPos();
    // The offset from the chord to the first joint gives the side on which the arc bulges. With
    // centre (0,0), radius 5, ends (5,0) and (-5,0) and first joint (3,4), the foot is (3,0), the
    // direction (0,1) and mid (0,5).
    const QVPosition foot = firstEnd.project(chordStart, chordEnd - chordStart);
    mid = c + normalise(firstEnd - foot) * r;
    return 1;
}

// Needs a non-empty chain, and merged must be of the class of chain[0], whose type selects the
// casts. The base positions of merged must already be set, since they are read back here as the
// new limits.
void SetMergedDefinition(const AQVList<QVSketchEntity*>& chain, QVSketchEntity* merged) {
    const QVSketchEntity* f = chain[0];
    switch (f->GetType()) {
        case 2:
            static_cast<QVSketchLine*>(merged)->SetEnds(merged->GetStartPos(), merged->GetEndPos());
            break;
        case 3: {
            QVPosition c, s, e, m;
            static_cast<const QVSketchCircle*>(f)->GetDefinition(c, s, e, m);
            static_cast<QVSketchCircle*>(merged)->SetDefinition(c, merged->GetStartPos(), merged->GetEndPos(),
                                                                merged->GetMidPos());
            break;
        }
        case 4: {
            QVPosition c, major, minor, s, e, m;
            static_cast<const QVSketchEllipse*>(f)->GetDefinition(c, major, minor, s, e, m);
            static_cast<QVSketchEllipse*>(merged)->SetDefinition(c, major, minor, merged->GetStartPos(),
                                                                 merged->GetEndPos(), m);
            break;
        }
        default:
            break;
    }
}

// Returns null for fewer than two pieces or an unknown type; otherwise the caller owns the new
// entity.
QVSketchEntity* MergeSketchChain(const AQVList<QVSketchEntity*>& chain, int type) {
    if (chain.GetCount() <= 1) return nullptr;
    QVSketchEntity* merged = CreateSketchEntity(type);
    if (!merged) return nullptr;
    const QVSketchEntity* first = chain[0];
    // An entity deletes its kernel curve with itself, so the merged one needs its own copy rather
    // than the first piece's tag.
    if (first->GetCurveTag() != 0) merged->SetCurveTag(QVCurve(first->GetCurveTag()).Copy().GetTag());
    merged->SetStartPos(first->GetStartPos());
    merged->SetEndPos(chain[chain.GetCount() - 1]->GetEndPos());
    if (type == 3) {
        QVPosition mid;
        merged->SetMidPos(GetMergedArcMidPoint(chain, mid) == 1 ? mid : first->GetMidPos());
    }
    SetMergedDefinition(chain, merged);
    return merged;
}

// Appends to whatever target already holds, and target takes ownership of the clones.
void CopySketchEntitiesInto(const AQVList<QVSketchEntity*>& entities, QVSketch& target) {
    for (int i = 0; i < entities.GetCount(); ++i) {
        const QVSketchEntity* e = entities[i];
        if (!e) continue;
        QVSketchEntity* clone = e->Clone();
        if (!clone) continue;
        // Clone leaves the curve tag at 0, so the kernel curve has to be duplicated separately.
        if (e->GetCurveTag() != 0) clone->SetCurveTag(QVCurve(e->GetCurveTag()).Copy().GetTag());
        target.AddEntity(clone);
    }
}

void DeleteSketchEntities(AQVList<QVSketchEntity*>& list) {
    for (int i = 0; i < list.GetCount(); ++i) delete list[i];
    list.RemoveAll();
}

void RemoveSketchEntities(AQVList<QVSketchEntity*>& list, const AQVList<QVSketchEntity*>& remove) {
    for (int i = 0; i < remove.GetCount(); ++i) list.Remove(remove[i]);
}

// Mode 1 adds the merged entities to target without touching its plane or transform; any other
// mode assigns the whole source sketch.
void QVSketchUtils::MergeSketch(const QVSketch& source, QVSketch& target, int mode) {
    if (mode != 1) {
        target = source;
        return;
    }
    AQVList<QVSketchEntity*> result;
    AQVList<QVSketchEntity*> made;
    source.MergeEntities(result, made);
    CopySketchEntitiesInto(result, target);
    // This must follow the copying, because result still points at these entities. The other
    // pointers in result belong to source and are not deleted.
    DeleteSketchEntities(made);
}

// A circle is full when its defining start and end coincide, for example both at (5,0); null and
// other entity types give 0.
int QVSketchUtils::IsFullCircle(const QVSketchEntity* entity) {
    if (!entity || entity->GetType() != 3) return 0;
    QVPosition c, s, e, m;
    static_cast<const QVSketchCircle*>(entity)->GetDefinition(c, s, e, m);
    return s == e ? 1 : 0;
}

// On a 0 return centre is left unchanged.
int QVSketchUtils::GetCircleCentre(const QVSketchEntity* entity, QVPosition& centre) {
    if (!entity || entity->GetType() != 3) return 0;
    QVPosition s, e, m;
    static_cast<const QVSketchCircle*>(entity)->GetDefinition(centre, s, e, m);
    return 1;
}
