// Joining the pieces of one hole inside a coaxial run ("Matching Coaxial Holes"): neighbouring
// pieces of one cylinder of one radius of which one is open at both ends, or pieces of one other
// surface, become one hole that keeps the first piece's identity.
#include <cmath>
#include <utility>
#include <vector>

#include "featuremodel/QVHoleRecords.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVVector.h"
#include "holes/mapping/CMfgHoleMapper.h"
#include "modelutil/FaceComparisons.h"

namespace {

// An absolute length difference. HolesCanMerge refuses radii that differ by this much or more, and
// MergeHolePair uses it to decide whether end 2 is really the narrower end.
constexpr double kMergeRadiusTolerance = 1.0e-8;

// a := a plus b (no repeats), less `without`.
template <class T>
AQVList<T> UnionLessForMerge(const AQVList<T>& a, const AQVList<T>& b, const AQVList<T>& without) {
    // Works on a copy, so a caller may assign the result back to the list it passed as `a`.
    AQVList<T> out(a);
    out.AddAllUnique(b);
    out.RemoveList(without);
    return out;
}

// The relation lists of the merged hole, with the inverse entries of the other holes moved from
// the absorbed hole to the merged one.
void MergeHoleRelations(QVHoleFeature* a, QVHoleFeature* b) {
    // Both pieces are subtracted from each union, so the merged hole never lists itself or the
    // hole it absorbed.
    AQVList<QVHoleFeature*> both;
    both.Add(a);
    both.Add(b);
    a->coaxialNeighbours = UnionLessForMerge(a->coaxialNeighbours, b->coaxialNeighbours, both);
    for (int i = 0; i < a->coaxialNeighbours.GetCount(); ++i) {
        QVHoleFeature* x = a->coaxialNeighbours[i];
        if (!x) continue;
        x->coaxialNeighbours.Remove(b);
        x->coaxialNeighbours.AddUnique(a);
    }
    // endedOnBy and endsOn mirror each other: an entry in one list of this hole needs its
    // counterpart in the other list of the neighbour. Each loop therefore repairs the opposite
    // list, while the coaxial and adjacent relations are repaired in the list of the same name.
    a->endedOnBy = UnionLessForMerge(a->endedOnBy, b->endedOnBy, both);
    for (int i = 0; i < a->endedOnBy.GetCount(); ++i) {
        QVHoleFeature* x = a->endedOnBy[i];
        if (!x) continue;
        x->endsOn.Remove(b);
        x->endsOn.AddUnique(a);
    }
    a->endsOn = UnionLessForMerge(a->endsOn, b->endsOn, both);
    for (int i = 0; i < a->endsOn.GetCount(); ++i) {
        QVHoleFeature* x = a->endsOn[i];
        if (!x) continue;
        x->endedOnBy.Remove(b);
        x->endedOnBy.AddUnique(a);
    }
    a->adjacentHoles = UnionLessForMerge(a->adjacentHoles, b->adjacentHoles, both);
    for (int i = 0; i < a->adjacentHoles.GetCount(); ++i) {
        QVHoleFeature* x = a->adjacentHoles[i];
        if (!x) continue;
        x->adjacentHoles.Remove(b);
        x->adjacentHoles.AddUnique(a);
    }
}

}  // namespace

// Grows a group from each hole over the holes that directly follow it and stops at the first one
// that cannot join, so the list must already be in order along the axis. The absorbed holes leave
// `holes` and their chains but are not deleted here.
void CMfgHoleMapper::MergeMatchingCoaxialHoles(AQVList<QVHoleFeature*>& holes) {
    CMfgRecognitionOptions options;
    if (!ReadProcessOptions(options)) return;
    HoleRecognitionOptions hole;
    options.GetHoleOptions(hole);
    if (hole.GetMatchingCoaxialHoles() == 0 || holes.GetCount() == 1) return;

    int n = holes.GetCount();
    int i = 0;
    while (i < n) {
        QVHoleFeature* a = holes[i];
        AQVList<QVHoleFeature*> group;
        group.Add(a);
        for (int j = i + 1; j < n; ++j) {
            QVHoleFeature* b = holes[j];
            if (!HolesCanMerge(a, b)) break;
            // Two holes that both sit in chains of type 10 are not joined, but the scan goes on
            // past b, so a later hole can still join a.
            if (a->chain && b->chain && a->chain->chainType == 10 && b->chain->chainType == 10) continue;
            if (!MergeHolePair(a, b)) break;
            group.Add(b);
        }
        if (group.GetCount() <= 1) {
            ++i;
            continue;
        }
        // Entry 0 is the surviving hole, so removal starts at 1. For example, with holes h0 to h3
        // where h0 absorbs h1 and h2, the list becomes h0, h3.
        for (int g = 1; g < group.GetCount(); ++g) {
            QVHoleFeature* h = group[g];
            if (!h) continue;
            holes.Remove(h);
            QVHoleChain* chain = h->chain;
            if (!chain) continue;
            AQVList<QVHoleFeature*> copy(chain->holes);
            int index = 0;
            if (!copy.Find(h, &index)) continue;
            if (copy.GetCount() == 1) {
                chain->origin = QVPosition(0.0, 0.0, 0.0);
                chain->axisPosition = QVPosition(0.0, 0.0, 0.0);
                // The chain is left without a hole; the mapper takes it out of the run.
                m_emptiedChains.AddUnique(chain);
            } else if (index == 0) {
                // Without its first hole the chain starts where that hole's end 2 lay; without its
                // last one, the axis position moves back to that hole's end 1. Removing a middle
                // hole leaves both points alone.
                if (h->param) chain->origin = h->param->end2AxisPoint;
            } else if (index == copy.GetCount() - 1) {
                if (!h->param) continue;
                chain->axisPosition = h->param->end1AxisPoint;
            }
            copy.Remove(h);
            chain->SetHoles(copy);
        }
        // The index stays on the merged hole, which is tried again against its new follower
        // because its end types may have changed. The loop still ends, since i advances as soon as
        // nothing joins.
        n = holes.GetCount();
    }
}

// Only the first face of each hole is compared, which stands for the whole piece. Shapes other
// than 1 need nothing beyond the common surface; shape 1 also needs equal radii, checked when both
// parameter records exist, and one piece with both ends of type 2.
int CMfgHoleMapper::HolesCanMerge(QVHoleFeature* a, QVHoleFeature* b) {
    if (!a || !b || a->volumeType != 1 || b->volumeType != 1) return 0;
    if (a->shape != b->shape) return 0;
    if (a->faces.GetCount() == 0 || b->faces.GetCount() == 0) return 0;
    if (AreFacesOnSameSurface(QVFace(a->faces[0]), QVFace(b->faces[0])) != 1) return 0;
    if (a->shape != 1) return 1;
    if (a->param && b->param && std::fabs(a->param->radius - b->param->radius) >= kMergeRadiusTolerance) return 0;
    const int aOpen = a->end1Type == 2 && a->end2Type == 2;
    const int bOpen = b->end1Type == 2 && b->end2Type == 2;
    return aOpen || bOpen ? 1 : 0;
}

int CMfgHoleMapper::MergeHolePair(QVHoleFeature* a, QVHoleFeature* b) {
    if (!a || !b) return 0;
    AlignHolePairForMerge(a, b);

    // The faces are joined first because the two unions below subtract a's complete face list: a
    // face that now belongs to the hole's wall must not remain among its end faces.
    a->faces.AddAllUnique(b->faces);
    a->endFaces = UnionLessForMerge(a->endFaces, b->endFaces, a->faces);
    a->bottomFacesBeyondRim = UnionLessForMerge(a->bottomFacesBeyondRim, b->bottomFacesBeyondRim, a->faces);

    if (a->end1Type == 1) {
        a->end2BottomFaces = b->end2BottomFaces;
        a->end2CoEdges = b->end2CoEdges;
        a->end2Faces = b->end2Faces;
        a->end2Type = b->end2Type;
        a->end2BottomFace = b->end2BottomFace;
    } else {
        a->end1BottomFaces = b->end1BottomFaces;
        a->end1CoEdges = b->end1CoEdges;
        a->end1Faces = b->end1Faces;
        a->end1Type = b->end1Type;
        a->end1BottomFace = b->end1BottomFace;
    }

    MergeHoleRelations(a, b);

    if (!a->param || !b->param) return 0;
    QVHoleParam* p = a->param;
    const QVHoleParam* q = b->param;
    // When a's end 1 was open, its type has already been overwritten with b's above. The second
    // condition therefore still sends a pair whose new end 1 is closed to b's end 1 points.
    if (a->end1Type != 1 || b->end1Type == 1) {
        p->end1AxisPoint = q->end1AxisPoint;
        p->end1Extreme = q->end1Extreme;
        p->end1Other = q->end1Other;
    } else {
        p->end1AxisPoint = q->end2AxisPoint;
        p->end1Extreme = q->end2Extreme;
        p->end1Other = q->end2Other;
    }
    p->end1Radius = q->end1Radius;
    // The hole takes the radius of its narrower end: ends of 5 and 4 give 4 in either order, and
    // ends equal within the tolerance give the end 1 radius.
    p->radius = p->end2Radius < p->end1Radius - kMergeRadiusTolerance ? p->end2Radius : p->end1Radius;
    p->depth = p->end1AxisPoint.distance(p->end2AxisPoint);
    return 1;
}

// Turns the pieces so that a's end 2 is an outer end of the joined hole and b runs the same way.
// Example on one axis: a from 0 to 10 and b from 10 to 25 have their farthest points at 0 and 25.
// Since a's end 2 at 10 is neither, a is reversed to run from 10 to 0, then b to run from 25 to
// 10; the merge takes end 1 from b and gets depth 25.
int CMfgHoleMapper::AlignHolePairForMerge(QVHoleFeature* a, QVHoleFeature* b) {
    if (!a || !b) return 0;
    const int aClosed = a->end1Type == 1 || a->end2Type == 1;
    const int bClosed = b->end1Type == 1 || b->end2Type == 1;
    if (aClosed && bClosed) return 0;
    if (!a->param || !b->param) return 0;

    // These are copies, so they keep the positions from before any reversal, whereas `origin`
    // below refers to the record itself and is only good for measuring until then.
    const QVPosition points[4] = {a->param->end1AxisPoint, a->param->end2AxisPoint, b->param->end1AxisPoint,
                                  b->param->end2AxisPoint};
    const QVUnitVector along(b->param->axis[0], b->param->axis[1], b->param->axis[2]);
    const QVPosition& origin = a->param->end1AxisPoint;
    auto at = [&](const QVPosition& p) {
        return (p[0] - origin[0]) * along[0] + (p[1] - origin[1]) * along[1] + (p[2] - origin[2]) * along[2];
    };
    int first = 0, second = 0;
    double best = -1.0;
    for (int i = 0; i < 4; ++i)
        for (int j = i; j < 4; ++j) {
            const double d = std::fabs(at(points[i]) - at(points[j]));
            // The negative start value lets the first pair in; afterwards a pair must be longer by
            // more than QV_RESABS, so near ties keep the earlier pair.
            if (best < 0.0 || d > best + QV_RESABS) {
                best = d;
                first = i;
                second = j;
            }
        }
    if (!(points[first] == a->param->end2AxisPoint) && !(points[second] == a->param->end2AxisPoint) && !aClosed)
        ReverseHole(a);

    // Read after the possible reversal of a, because both the comparison with b and the chain's
    // new direction need the final axis.
    const double axisA[3] = {a->param->axis[0], a->param->axis[1], a->param->axis[2]};
    const QVVector va(axisA[0], axisA[1], axisA[2]);
    const QVVector negB(-b->param->axis[0], -b->param->axis[1], -b->param->axis[2]);
    if (va == negB && b->end1Type == 2) ReverseHole(b);
    if (!a->chain) return 0;
    a->chain->SetDirection(axisA);
    return 1;
}

// Swaps the geometric and the topological records of the two ends together, so that each end's
// points, radius, type and faces still describe the same end. Depth, smallest radius, relations
// and the chain are untouched, and a second call restores the hole.
int CMfgHoleMapper::ReverseHole(QVHoleFeature* hole) {
    if (!hole || !hole->param) return 0;
    QVHoleParam* p = hole->param;
    p->SetAxis(-p->axis[0], -p->axis[1], -p->axis[2]);
    std::swap(p->end1AxisPoint, p->end2AxisPoint);
    std::swap(p->end1Extreme, p->end2Extreme);
    std::swap(p->end1Other, p->end2Other);
    std::swap(p->end1Radius, p->end2Radius);
    std::swap(hole->end1BottomFaces, hole->end2BottomFaces);
    std::swap(hole->end1Faces, hole->end2Faces);
    std::swap(hole->end1CoEdges, hole->end2CoEdges);
    std::swap(hole->end1BottomFace, hole->end2BottomFace);
    std::swap(hole->end1Type, hole->end2Type);
    return 1;
}
