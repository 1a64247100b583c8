// Joining coaxial pieces of one hole whose surface is cut into parts that do not touch (a hole
// cut lengthwise by a slot): one merged feature per hole, built around its longest piece.
#include <cmath>
#include <utility>

#include "geometry/QVIntersect3D.h"
#include "geometry/QVTolerance.h"
#include "holes/recognizer/QVHoleRecognizer.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"

namespace {

QVUnitVector HmAxis(QVHoleParam* param) {
    double a[3] = {0.0, 0.0, 0.0};
    param->GetAxis(a);
    return QVUnitVector(QVVector(a[0], a[1], a[2]));
}

QVPosition HmPoint(QVHoleParam* param, void (QVHoleParam::*get)(QVPosition&) const) {
    QVPosition p;
    (param->*get)(p);
    return p;
}

int HmIsZero(const QVVector& v) {
    return std::fabs(v.x()) <= 1e-8 && std::fabs(v.y()) <= 1e-8 && std::fabs(v.z()) <= 1e-8 ? 1 : 0;
}

// B's end axis points, end types and bottom-face counts in A's orientation.
struct HmOriented {
    QVPosition b1, b2;
    int k1 = 0, k2 = 0, n1 = 0, n2 = 0;
};

// Gives b's values as seen along a's axis without changing b, so a piece can be tested before
// ReverseHoleFeature alters it. Opposed axes swap the two ends; otherwise the values are copied as
// they are.
HmOriented HmOrient(QVHoleFeature* a, QVHoleFeature* b) {
    HmOriented o;
    QVHoleParam* pb = b->GetHoleParam();
    o.b1 = HmPoint(pb, &QVHoleParam::GetEnd1AxisPoint);
    o.b2 = HmPoint(pb, &QVHoleParam::GetEnd2AxisPoint);
    o.k1 = b->GetEnd1Type(), o.k2 = b->GetEnd2Type();
    o.n1 = b->GetEnd1BottomFaces().GetCount(), o.n2 = b->GetEnd2BottomFaces().GetCount();
    if (HmAxis(pb) == -HmAxis(a->GetHoleParam())) {
        std::swap(o.b1, o.b2);
        std::swap(o.k1, o.k2);
        std::swap(o.n1, o.n2);
    }
    return o;
}

void HmUnite(AQVList<int>& into, const AQVList<int>& from) { into.AddAllUnique(from); }

}  // namespace

// Turns the axis round and swaps the end 1 values with their end 2 partners, so the same hole is
// described from the other side; a second call restores it. Depth, wrap angle and axis point do
// not depend on the direction and stay. A new paired field must be swapped here too, or merged
// pieces would mix their ends.
int ReverseHoleFeature(QVHoleFeature* feature) {
    if (!feature || !feature->GetHoleParam()) return 0;
    QVHoleParam* p = feature->GetHoleParam();
    const QVUnitVector axis = HmAxis(p);
    p->SetAxis(-axis.x(), -axis.y(), -axis.z());
    QVPosition a1, a2;
    p->GetEnd1AxisPoint(a1), p->GetEnd2AxisPoint(a2);
    p->SetEnd1AxisPoint(a2), p->SetEnd2AxisPoint(a1);
    p->GetEnd1Extreme(a1), p->GetEnd2Extreme(a2);
    p->SetEnd1Extreme(a2), p->SetEnd2Extreme(a1);
    p->GetEnd1Other(a1), p->GetEnd2Other(a2);
    p->SetEnd1Other(a2), p->SetEnd2Other(a1);
    p->GetEnd1ExtremeOnAxis(a1), p->GetEnd2ExtremeOnAxis(a2);
    p->SetEnd1ExtremeOnAxis(a2.x(), a2.y(), a2.z()), p->SetEnd2ExtremeOnAxis(a1.x(), a1.y(), a1.z());
    const double r1 = p->GetEnd1Radius();
    p->SetEnd1Radius(p->GetEnd2Radius());
    p->SetEnd2Radius(r1);
    std::swap(feature->end1BottomFaces, feature->end2BottomFaces);
    std::swap(feature->end1Faces, feature->end2Faces);
    std::swap(feature->end1CoEdges, feature->end2CoEdges);
    const int t1 = feature->GetEnd1Type();
    feature->SetEnd1Type(feature->GetEnd2Type());
    feature->SetEnd2Type(t1);
    std::swap(feature->end1BottomFace, feature->end2BottomFace);
    return 1;
}

int QVHoleRecognizer::ReversePiece(QVHoleFeature* feature) const { return ReverseHoleFeature(feature); }

int QVHoleRecognizer::CollectPartialPieces(AQVList<QVHoleFeature*>& features, AQVList<QVHoleFeature*>& partial) const {
    if (features.GetCount() < 2) return 0;
    for (int i = 0; i < features.GetCount(); ++i)
        if (features[i] && features[i]->IsPartial()) partial.Add(features[i]);
    return partial.GetCount();
}

// Asks for the same volume type, the same axis within 1e-8 and first faces on one surface. The
// first face stands for the rest of its piece. Extent along the axis is not looked at here but in
// KeepOverlappingPieces.
int QVHoleRecognizer::AreMergeablePieces(QVHoleFeature* f, QVHoleFeature* g) const {
    if (!f || !g || f->GetVolumeType() != g->GetVolumeType() || !f->GetHoleParam() || !g->GetHoleParam()) return 0;
    QVHoleParam* pf = f->GetHoleParam();
    QVHoleParam* pg = g->GetHoleParam();
    if (!IdenticalAxis(HmPoint(pf, &QVHoleParam::GetAxisPoint), HmAxis(pf), HmPoint(pg, &QVHoleParam::GetAxisPoint),
                       HmAxis(pg), 1e-8))
        return 0;
    if (f->GetFaces().GetCount() == 0 || g->GetFaces().GetCount() == 0) return 0;
    return AreFacesOnSameSurface(QVFace(f->GetFaces()[0]), QVFace(g->GetFaces()[0])) ? 1 : 0;
}

int QVHoleRecognizer::FindMergeablePieces(QVHoleFeature* f, AQVList<QVHoleFeature*>& w,
                                          AQVList<QVHoleFeature*>& s) const {
    if (!f || w.GetCount() == 0) return 0;
    s.RemoveAll();
    for (int i = 0; i < w.GetCount(); ++i)
        if (AreMergeablePieces(f, w[i])) s.Add(w[i]);
    return s.GetCount();
}

// A later piece must be longer by more than 1e-8 to win, so equal lengths keep the earlier one.
// Null comes back if no piece has a record.
QVHoleFeature* QVHoleRecognizer::FindLongestPiece(AQVList<QVHoleFeature*>& pieces) const {
    QVHoleFeature* best = nullptr;
    for (int i = 0; i < pieces.GetCount(); ++i) {
        QVHoleFeature* f = pieces[i];
        if (!f || !f->GetHoleParam()) continue;
        if (!best || f->GetHoleParam()->GetDepth() > best->GetHoleParam()->GetDepth() + 1e-8) best = f;
    }
    return best;
}

// A point lies within the span if its distances to both ends add up to the length. For a span from
// 0 to 10, an end at 4 gives 4 + 6 - 10 = 0 and counts; an end at 12 gives 12 + 2 - 10 = 4 and
// does not. A piece reaching past both ends would not be noticed, so the span should be that of
// the longest piece.
int QVHoleRecognizer::OverlapsSpan(QVHoleFeature* piece, const QVPosition& a2, const QVPosition& a1,
                                   double length) const {
    if (!piece || !piece->GetHoleParam()) return 0;
    for (QVPosition p : {HmPoint(piece->GetHoleParam(), &QVHoleParam::GetEnd2AxisPoint),
                         HmPoint(piece->GetHoleParam(), &QVHoleParam::GetEnd1AxisPoint)})
        if (std::fabs(p.distance(a2) + p.distance(a1) - length) < 1e-8) return 1;
    return 0;
}

int QVHoleRecognizer::KeepOverlappingPieces(QVHoleFeature* r, AQVList<QVHoleFeature*>& pieces) const {
    if (!r || !r->GetHoleParam()) return 0;
    QVHoleParam* p = r->GetHoleParam();
    const QVPosition a2 = HmPoint(p, &QVHoleParam::GetEnd2AxisPoint), a1 = HmPoint(p, &QVHoleParam::GetEnd1AxisPoint);
    AQVList<QVHoleFeature*> kept;
    for (int i = 0; i < pieces.GetCount(); ++i)
        if (OverlapsSpan(pieces[i], a2, a1, p->GetDepth())) kept.Add(pieces[i]);
    pieces = kept;
    return kept.GetCount();
}

// Compares the ends of b with those of a, the axis running from end 2 to end 1. For a from 0 (end
// 2) to 10 (end 1), b from 0 to 10 gives 1, 2 to 8 gives 2, 0 to 8 gives 3, 2 to 10 gives 4, -1 to
// 8 gives 5 and 2 to 12 gives 6. The result 0 means a missing record or an offset that is not
// along the axis.
int QVHoleRecognizer::ClassifyPieceSpan(QVHoleFeature* a, QVHoleFeature* b) const {
    if (!a || !b || !a->GetHoleParam() || !b->GetHoleParam()) return 0;
    QVHoleParam* pa = a->GetHoleParam();
    const QVUnitVector v = HmAxis(pa);
    const HmOriented o = HmOrient(a, b);
    const QVVector de = o.b2 - HmPoint(pa, &QVHoleParam::GetEnd2AxisPoint);
    const QVVector df = o.b1 - HmPoint(pa, &QVHoleParam::GetEnd1AxisPoint);
    const int e0 = HmIsZero(de), f0 = HmIsZero(df);
    const QVUnitVector e = e0 ? QVNullUnitVector : normalise(de);
    const QVUnitVector f = f0 ? QVNullUnitVector : normalise(df);
    if (e0 && f0) return 1;
    if (!e0 && !f0 && e == v && f == -v) return 2;
    if (e0 && !f0 && f == -v) return 3;
    if (!e0 && f0 && e == v) return 4;
    if (!e0 && e == -v) return 5;
    if (!f0 && f == v) return 6;
    return 0;
}

// Refuses a piece for the bottom faces at its ends; which end matters depends on the span relation
// and, for relations 1 and 2, on the volume type. relation is filled before these tests, so it is
// set even when they refuse. Relations 0, 5 and 6 pass here and are turned down by
// CheckPiecesMergeable.
int QVHoleRecognizer::CheckPieceMergeable(QVHoleFeature* r, QVHoleFeature* b, int& relation) const {
    if (!r || !b || !r->GetHoleParam() || !b->GetHoleParam()) return 0;
    const HmOriented o = HmOrient(r, b);
    relation = ClassifyPieceSpan(r, b);
    const int protrusion = b->GetVolumeType() == HVT_PROTRUSION;
    switch (relation) {
        case 1:
            if (protrusion ? (o.n1 > 0 && o.k1 == 1) : (o.n2 > 0 && o.k2 == 2)) return 0;
            break;
        case 2:
            if (protrusion ? (o.n1 > 0 && o.n2 > 0) : (o.n1 > 0 || o.n2 > 0)) return 0;
            break;
        case 3:
            if ((o.n2 > 0 && o.k2 == 2) || o.n1 > 0) return 0;
            break;
        case 4:
            if (o.n2 > 0) return 0;
            break;
        default:
            break;
    }
    return 1;
}

// One unfit piece refuses the whole group. Relations 5 and 6 are pieces sticking out beyond r,
// which has to span the merged hole.
int QVHoleRecognizer::CheckPiecesMergeable(QVHoleFeature* r, AQVList<QVHoleFeature*>& pieces) const {
    if (!r || pieces.GetCount() == 0) return 0;
    for (int i = 0; i < pieces.GetCount(); ++i) {
        int relation = 0;
        if (!CheckPieceMergeable(r, pieces[i], relation)) return 0;
        if (relation == 0 || relation == 5 || relation == 6) return 0;
    }
    return 1;
}

// Afterwards end 1 and end 2 mean the same side in the pieces as in r, which the unions by end in
// MergePieces need. The pieces are changed in place.
void QVHoleRecognizer::AlignPiecesWith(QVHoleFeature* r, AQVList<QVHoleFeature*>& pieces) const {
    const QVUnitVector axis = HmAxis(r->GetHoleParam());
    for (int i = 0; i < pieces.GetCount(); ++i)
        if (pieces[i] && pieces[i]->GetHoleParam() && HmAxis(pieces[i]->GetHoleParam()) == -axis)
            ReverseHoleFeature(pieces[i]);
}

// The kinds are 1 for closed, 2 for open and 3 for mixed. One open and one closed end give 3; with
// no end counted the result is 0.
int QVHoleRecognizer::CombineEndKinds(int open, int closed, int mixed) const {
    if (mixed > 0) return 3;
    if (closed > 0 && open > 0) return 3;
    if (closed > 0) return 1;
    if (open > 0) return 2;
    return 0;
}

namespace {

void HmCountEnd(int type, int& open, int& closed, int& mixed) {
    if (type == 2) ++open;
    else if (type == 1) ++closed;
    else if (type == 3) ++mixed;
}

// Needs at least one point, which MergePieces ensures by putting r's own first. That first point
// is returned if no other is more than 1e-8 away.
QVPosition HmFarthestFromFirst(const std::vector<QVPosition>& points) {
    QVPosition best = points[0];
    double distance = 0.0;
    for (size_t i = 1; i < points.size(); ++i) {
        const double d = points[i].distance(points[0]);
        if (d > distance + 1e-8) best = points[i], distance = d;
    }
    return best;
}

}  // namespace

// Builds a new feature from r and the pieces, leaving the old ones for the caller to delete.
// Nothing is allocated until the checks pass, but r may come back reversed even when 0 is
// returned. On success merged lists the pieces without r.
int QVHoleRecognizer::MergePieces(QVHoleFeature* r, AQVList<QVHoleFeature*>& pieces, AQVList<QVHoleFeature*>& merged,
                                  QVHoleFeature*& result) {
    if (!r || pieces.GetCount() == 0 || !r->GetHoleParam()) return 0;
    // Turns r so that a depression's lone open end, or a protrusion's lone closed end, becomes end
    // 2. This comes before the checks because CheckPieceMergeable treats the two ends differently.
    if ((r->GetVolumeType() == HVT_DEPRESSION && r->GetEnd1Type() == 2 && r->GetEnd2Type() != 2) ||
        (r->GetVolumeType() == HVT_PROTRUSION && r->GetEnd1Type() == 1 && r->GetEnd2Type() != 1))
        ReverseHoleFeature(r);
    if (!CheckPiecesMergeable(r, pieces)) return 0;
    AlignPiecesWith(r, pieces);
    AQVList<QVHoleFeature*> l1, l2, l3, l4;
    for (int i = 0; i < pieces.GetCount(); ++i) {
        switch (ClassifyPieceSpan(r, pieces[i])) {
            case 1: l1.Add(pieces[i]); break;
            case 2: l2.Add(pieces[i]); break;
            case 3: l3.Add(pieces[i]); break;
            case 4: l4.Add(pieces[i]); break;
            default: break;
        }
    }
    // Pieces sharing both ends with r add to both ends, l3 to end 2 and l4 to end 1; l2 pieces lie
    // inside and add to neither. The l1 pieces thus occur twice in all, which the unique unions
    // below absorb.
    AQVList<QVHoleFeature*> e2 = l1, e1 = l1;
    e2.AddAll(l3);
    e1.AddAll(l4);
    QVHoleFeature* n = new QVHoleFeature;
    *n = *r;
    AQVList<QVHoleFeature*> all = e2;
    all.AddAll(e1);
    all.AddAll(l2);
    for (int i = 0; i < all.GetCount(); ++i) {
        QVHoleFeature* p = all[i];
        HmUnite(n->faces, p->faces);
        HmUnite(n->endFaces, p->GetEndFaces());
        n->GetCoaxialNeighbours().AddAllUnique(p->GetCoaxialNeighbours());
        n->GetEndedOnBy().AddAllUnique(p->GetEndedOnBy());
        n->GetEndsOn().AddAllUnique(p->GetEndsOn());
        n->GetAdjacentHoles().AddAllUnique(p->GetAdjacentHoles());
    }
    for (int i = 0; i < e2.GetCount(); ++i) {
        HmUnite(n->end2CoEdges, e2[i]->end2CoEdges);
        HmUnite(n->end2BottomFaces, e2[i]->end2BottomFaces);
        HmUnite(n->end2Faces, e2[i]->end2Faces);
    }
    for (int i = 0; i < e1.GetCount(); ++i) {
        HmUnite(n->end1CoEdges, e1[i]->end1CoEdges);
        HmUnite(n->end1BottomFaces, e1[i]->end1BottomFaces);
        HmUnite(n->end1Faces, e1[i]->end1Faces);
    }
    for (int i = 0; i < l1.GetCount(); ++i) HmUnite(n->bottomFacesBeyondRim, l1[i]->bottomFacesBeyondRim);
    // The caller deletes the joined features, so the merged one must not keep them as neighbours.
    AQVList<QVHoleFeature*> gone = pieces;
    gone.Add(r);
    n->GetCoaxialNeighbours().RemoveList(gone);
    n->GetEndedOnBy().RemoveList(gone);
    n->GetEndsOn().RemoveList(gone);
    n->GetAdjacentHoles().RemoveList(gone);

    int protrusion = r->HasProtrusion();
    for (int i = 0; i < all.GetCount(); ++i) protrusion |= all[i]->HasProtrusion();
    // Inner pieces add nothing to the end kinds, so an end of theirs that is not open shows in the
    // protrusion flag instead.
    for (int i = 0; i < l2.GetCount(); ++i)
        if (l2[i]->GetEnd1Type() != 2 || l2[i]->GetEnd2Type() != 2) protrusion = 1;
    n->SetHasProtrusion(protrusion ? 1 : 0);

    int open = 0, closed = 0, mixed = 0;
    HmCountEnd(r->GetEnd2Type(), open, closed, mixed);
    for (int i = 0; i < e2.GetCount(); ++i) HmCountEnd(e2[i]->GetEnd2Type(), open, closed, mixed);
    n->SetEnd2Type(CombineEndKinds(open, closed, mixed));
    open = closed = mixed = 0;
    HmCountEnd(r->GetEnd1Type(), open, closed, mixed);
    for (int i = 0; i < e1.GetCount(); ++i) HmCountEnd(e1[i]->GetEnd1Type(), open, closed, mixed);
    n->SetEnd1Type(CombineEndKinds(open, closed, mixed));

    QVHoleParam* source = r->GetHoleParam();
    QVHoleParam* param = nullptr;
    const int shape = n->GetShape();
    if (shape >= 1 && shape <= 4) {
        QVHoleConeParam* cone = new QVHoleConeParam(n);
        if (QVHoleConeParam* from = dynamic_cast<QVHoleConeParam*>(source)) *cone = *from;
        param = cone;
    } else if (shape >= 5 && shape <= 8) {
        QVHoleTorusParam* torus = new QVHoleTorusParam(n);
        if (QVHoleTorusParam* from = dynamic_cast<QVHoleTorusParam*>(source)) *torus = *from;
        param = torus;
    } else {
        param = new QVHoleParam(n);
        *param = *source;
    }
    // The record may have been assigned from r's, so its owner is set to n again.
    param->SetFeature(n);

    std::vector<QVPosition> p2{HmPoint(source, &QVHoleParam::GetEnd2Other)};
    for (int i = 0; i < e2.GetCount(); ++i) p2.push_back(HmPoint(e2[i]->GetHoleParam(), &QVHoleParam::GetEnd2Other));
    std::vector<QVPosition> p1{HmPoint(source, &QVHoleParam::GetEnd1Other)};
    for (int i = 0; i < e1.GetCount(); ++i) p1.push_back(HmPoint(e1[i]->GetHoleParam(), &QVHoleParam::GetEnd1Other));
    param->SetEnd2Other(HmFarthestFromFirst(p2));
    param->SetEnd1Other(HmFarthestFromFirst(p1));

    double w = source->GetWrapAngle();
    // The wraps of the pieces meeting at an end are added to r's, and the larger end wins. With r
    // at 2.0, an l1 piece of 1.0 and an l3 piece of 0.5, s2 is 3.5 and s1 is 3.0, so w becomes
    // 3.5. An r that is not partial and has a wrap keeps its own.
    if (r->IsPartial() || std::fabs(w) <= 1e-8) {
        double s2 = source->GetWrapAngle(), s1 = source->GetWrapAngle();
        for (int i = 0; i < e2.GetCount(); ++i) s2 += e2[i]->GetHoleParam()->GetWrapAngle();
        for (int i = 0; i < e1.GetCount(); ++i) s1 += e1[i]->GetHoleParam()->GetWrapAngle();
        w = s2 >= s1 - 1e-8 ? s2 : s1;
        // The measured wrap of the merged outer edges is taken about the new record's axis.
        n->SetHoleParam(param);
        AQVList<int> coedges;
        for (int i = 0; i < n->faces.GetCount(); ++i) {
            QVTagList outer;
            GetFaceLoopEdges(QVFace(n->faces[i]), &outer, nullptr);
            for (int k = 0; k < outer.GetCount(); ++k) coedges.AddUnique(outer[k]);
        }
        const double measured = GetEdgesWrapAngle(n, coedges);
        // The measured value can raise the sum but not lower it. Pieces in l2 are absent from both
        // sums and count here through their faces.
        if (measured > w + 1e-8) w = measured;
        if (w > 2.0 * 3.14159265358979 + 1e-8) w = HOLE_FULL_TURN_CLAMP;
    }
    // N shares R's record until here; it gets its own before either is deleted.
    n->SetHoleParam(param);
    param->SetWrapAngle(w);
    merged = pieces;
    result = n;
    return 1;
}

// w holds the pieces still to try, x those replaced and y the merged features. A pass takes out f,
// and where f goes back it takes out r, so w shrinks and the loop ends. Merged features do not
// enter w, so they are not joined again in this call.
void QVHoleRecognizer::MergeDisconnectedHoles(AQVList<QVHoleFeature*>& features) {
    if (features.GetCount() < 2) return;
    AQVList<QVHoleFeature*> w = features, x, y;
    while (w.GetCount() > 0) {
        QVHoleFeature* f = w[0];
        w.remove(0);
        AQVList<QVHoleFeature*> s;
        if (FindMergeablePieces(f, w, s) == 0) continue;
        s.Add(f);
        QVHoleFeature* r = FindLongestPiece(s);
        if (!r) continue;
        s.Remove(r);
        KeepOverlappingPieces(r, s);
        // If f was dropped as not overlapping, it goes back to be tried with other pieces. When f
        // is r it is added too, and removed again in either branch below.
        if (!s.Find(f)) w.Add(f);
        AQVList<QVHoleFeature*> m;
        QVHoleFeature* merged = nullptr;
        if (MergePieces(r, s, m, merged)) {
            w.Remove(r);
            w.RemoveList(m);
            x.Add(r);
            x.AddAll(m);
            y.Add(merged);
        } else {
            // r could not be joined, so it leaves w but stays in features, and the pieces left in
            // w are tried without it.
            w.Remove(r);
        }
    }
    // The old pieces leave features before they are deleted, so that list keeps no pointer to
    // them.
    for (int i = 0; i < x.GetCount(); ++i) {
        features.Remove(x[i]);
        delete x[i];
    }
    features.AddAll(y);
}
