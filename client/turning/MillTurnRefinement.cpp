/*
 * Reconciles milled features with turned ones and groups the turned features. Milled features
 * lying on the turning axis within an axial span already covered by turning are deleted, and the
 * survivors move to a separate list. Turned features are sorted by location code and wrapped in
 * one block per location, with faces and everything else following the blocks. Hosts with islands
 * can also be recognized again by a local process that works on just their faces. Lists hold raw
 * pointers, so a feature is unlinked from its relatives before it is deleted.
 */
#include "turning/MillTurnRefinement.h"

#include <cmath>

#include "featuremodel/CMfgFeatureUnlink.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgHoleGrooveFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgShape.h"
#include "featuremodel/CMfgTurnBlockFeature.h"
#include "featuremodel/CMfgTurnFeature.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVVector.h"
#include "grouping/CMfgFeatureGrouper.h"
#include "process/CMfgLocalProcess.h"
#include "turning/CMfgMillTurnProcess.h"
#include "turning/CMfgTurnFeatureMapper.h"

namespace {

// Projects p onto d, measured from o. With d = (0,0,1), o = (0,0,5) and p = (3,0,12) the result is
// 7; the sideways offset of 3 has no effect. The result is a true length only when d has unit
// length.
double Axial(const double p[3], const double d[3], const double o[3]) {
    return (p[0] - o[0]) * d[0] + (p[1] - o[1]) * d[1] + (p[2] - o[2]) * d[2];
}

void Widen(TurnedAxialRange& range, double low, double high) {
    if (low < range.low) range.low = low;
    if (high > range.high) range.high = high;
}

// The span must fit whole inside this one range, with a and b already in ascending order. Both
// ends are loosened by QV_RESABS, so a span that exactly matches the range still counts as inside.
int Inside(const TurnedAxialRange& range, double a, double b) {
    return a > range.low - QV_RESABS && b < range.high + QV_RESABS ? 1 : 0;
}

QVVector Vec(const double v[3]) { return QVVector(v[0], v[1], v[2]); }

// 1 when p lies on the line through o along d: its offset from o is null or runs along d.
int OnAxis(const QVPosition& p, const double d[3], const double o[3]) {
    const QVVector offset(p.x() - o[0], p.y() - o[1], p.z() - o[2]);
    // A null offset has no direction to compare, so a point at the origin itself is accepted
    // before the parallel test.
    if (std::sqrt(offset.x() * offset.x() + offset.y() * offset.y() + offset.z() * offset.z()) < QV_RESABS) return 1;
    return parallel(offset, Vec(d)) != 0 ? 1 : 0;
}

void ToArray(const QVPosition& p, double out[3]) {
    out[0] = p.x();
    out[1] = p.y();
    out[2] = p.z();
}

int IsRound(CMfgShape* shape) { return shape && shape->GetKind() == 2 ? 1 : 0; }

// 1 when the feature repeats turned geometry on the axis; the islands that go with it are added.
int RepeatsTurnedGeometry(CMfgFeature* feature, const double d[3], const double o[3], const TurnedAxialRange& outer,
                          const TurnedAxialRange& inner, const TurnedAxialRange& right, CMfgPtrList& islands,
                          int& passOn) {
    // A result of 0 with passOn at 1 means the feature is kept. When passOn is 0 the caller drops
    // the feature even though it repeats nothing.
    passOn = 1;
    const int category = feature->GetCategory();
    if (category == 9 || category == 4) return 0;
    // These grooves are judged by axis direction and position alone; their axial extent is not
    // compared with the turned ranges.
    if (feature->GetType() == 55) {
        auto* groove = dynamic_cast<CMfgHoleGrooveFeature*>(feature);
        if (!groove) return 0;
        QVUnitVector a;
        QVPosition p;
        groove->GetAxis(a);
        groove->GetPosition(p);
        return parallel(QVVector(a.x(), a.y(), a.z()), Vec(d)) != 0 && OnAxis(p, d, o) ? 1 : 0;
    }
    if (category != 0) {
        auto* milling = dynamic_cast<CMfgMillingFeature*>(feature);
        // Both end shapes must exist and be round, otherwise the feature cannot match a surface of
        // revolution and is kept.
        if (!milling || !IsRound(milling->GetTopShape()) || !IsRound(milling->GetBottomShape())) return 0;
        QVPosition bottom, top;
        milling->GetBottomProfilePosition(bottom);
        milling->GetTopProfilePosition(top);
        if (!OnAxis(bottom, d, o)) return 0;
        double pb[3], pt[3];
        ToArray(bottom, pb);
        ToArray(top, pt);
        double a = Axial(pb, d, o), b = Axial(pt, d, o);
        // The axis may run either way relative to the feature, so the ends are put in order first:
        // positions 12 and 4 become the span 4 to 12 that Inside expects.
        if (a > b) std::swap(a, b);
        // Volume type 1 is compared with the inner and right ranges, any other type with the outer
        // one. The ranges are tried one at a time and not joined: with inner 0 to 30 and right 30
        // to 50, a span of 10 to 40 fits neither and the feature stays.
        const int covered =
            milling->GetFeatureVolumeType() == 1 ? Inside(inner, a, b) || Inside(right, a, b) : Inside(outer, a, b);
        if (covered) feature->CollectIslandFeatures(islands);
        return covered;
    }
    // Hole features: judged by their first member hole.
    auto* chain = dynamic_cast<CMfgHoleChain*>(feature);
    CMfgPtrList holes;
    if (chain) chain->GetHoleFeatures(holes);
    auto* hole = holes.IsEmpty()
                     ? nullptr
                     : dynamic_cast<CMfgHoleFeature*>(static_cast<CMfgFeature*>(holes.GetAt(holes.GetHeadPosition())));
    // A feature that is no chain leaves the list empty and also ends here, which is why chain can
    // be used below without a null test.
    if (!hole) {
        passOn = 0;
        return 0;
    }
    double hd[3] = {0.0, 0.0, 0.0};
    hole->GetDirection(hd);
    QVPosition hp;
    hole->GetAxisPosition(hp);
    if (parallel(Vec(hd), Vec(d)) == 0 || !OnAxis(hp, d, o)) return 0;
    // The chain's two end points: its axis position and its origin.
    QVPosition first, second;
    chain->GetFirstEndPoint(first);
    chain->GetSecondEndPoint(second);
    double p1[3], p2[3];
    ToArray(first, p1);
    ToArray(second, p2);
    double a = Axial(p1, d, o), b = Axial(p2, d, o);
    if (a > b) std::swap(a, b);
    return Inside(inner, a, b) || Inside(right, a, b) ? 1 : 0;
}

}  // namespace

// Each range is the hull of all its features, so gaps between them count as covered: outer
// features at 0 to 10 and 40 to 50 give 0 to 50. The results are reset on entry, and a range that
// receives no feature keeps its default state.
void ComputeTurnedRanges(CMfgPtrList& turned, const double axis[3], const double origin[3], TurnedAxialRange& outer,
                         TurnedAxialRange& inner, TurnedAxialRange& right) {
    outer = inner = right = TurnedAxialRange();
    for (CMfgPtrList::POSITION pos = turned.GetHeadPosition(); pos;) {
        auto* feature = dynamic_cast<CMfgTurnFeature*>(static_cast<CMfgFeature*>(turned.GetNext(pos)));
        if (!feature) continue;
        TurnSegmentList segments;
        feature->GetProfile(segments);
        TurnedAxialRange span;
        for (int i = 0; i < segments.GetCount(); ++i) {
            if (!segments[i]) continue;
            double s[3], e[3];
            segments[i]->GetStartPos(s);
            segments[i]->GetEndPos(e);
            const double as = Axial(s, axis, origin), ae = Axial(e, axis, origin);
            // A segment may be drawn against the axis, so its ends are ordered here; a start at 12
            // and an end at 4 widen the span to 4 to 12.
            Widen(span, std::fmin(as, ae), std::fmax(as, ae));
        }
        // A span no segment has widened still has low above high. Skipping it keeps a feature
        // without a usable profile from affecting the ranges.
        if (span.low > span.high) continue;
        const int location = feature->GetFeatureLocation();
        Widen(location == 7 || location == 2 ? inner : location == 8 ? right : outer, span.low, span.high);
    }
}

// On return milled is empty, the survivors have been appended to kept in their old order, and the
// dropped features are freed. Callers must hold no other pointers to features that may be dropped.
void DropTurnedDuplicates(CMfgPtrList& turned, CMfgPtrList& milled, const double axis[3], const double origin[3],
                          CMfgPtrList& kept) {
    TurnedAxialRange outer, inner, right;
    ComputeTurnedRanges(turned, axis, origin, outer, inner, right);
    CMfgPtrList dropped;
    for (CMfgPtrList::POSITION pos = milled.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(milled.GetNext(pos));
        // A feature already dropped as the island of an earlier host is not judged again.
        if (!feature || dropped.Find(feature)) continue;
        CMfgPtrList islands;
        int passOn = 1;
        if (RepeatsTurnedGeometry(feature, axis, origin, outer, inner, right, islands, passOn) || !passOn) {
            dropped.AddTail(feature);
            for (CMfgPtrList::POSITION at = islands.GetHeadPosition(); at;) {
                void* island = islands.GetNext(at);
                if (island && !dropped.Find(island)) dropped.AddTail(island);
            }
        }
    }
    // Survivors are picked in a second pass because a host can drop an island that stands before
    // it in the list.
    for (CMfgPtrList::POSITION pos = milled.GetHeadPosition(); pos;) {
        void* feature = milled.GetNext(pos);
        if (feature && !dropped.Find(feature)) kept.AddTail(feature);
    }
    milled.RemoveAll();
    // All are unlinked before any is deleted, so that no relation points at a freed feature.
    for (CMfgPtrList::POSITION pos = dropped.GetHeadPosition(); pos;)
        UnlinkFeatureFromRelatives(static_cast<CMfgFeature*>(dropped.GetNext(pos)));
    while (!dropped.IsEmpty()) delete static_cast<CMfgFeature*>(dropped.RemoveHead());
}

// Sorts without changing the source list or freeing anything; each non-null feature lands in
// exactly one of the outputs. Slot 0 of byLocation is never filled.
void SortTurnFeaturesByLocation(CMfgPtrList& features, CMfgPtrList byLocation[9], CMfgPtrList& faces,
                                CMfgPtrList& others, CMfgPtrList& unplaced) {
    for (CMfgPtrList::POSITION pos = features.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(features.GetNext(pos));
        if (!feature) continue;
        auto* turned = dynamic_cast<CMfgTurnFeature*>(feature);
        if (feature->GetCategory() != 5 || !turned) {
            others.AddTail(feature);
            continue;
        }
        const int type = feature->GetType();
        if (type == 30 || type == 31) {
            faces.AddTail(feature);
            continue;
        }
        int location = turned->GetFeatureLocation();
        // Locations 5 and 6 share the block of location 1, so their own slots stay empty and the
        // grouping loop does not visit them.
        if (location == 5 || location == 6) location = 1;
        if (location < 1 || location > 8)
            unplaced.AddTail(feature);
        else
            byLocation[location].AddTail(feature);
    }
}

CMfgFeature* MakeTurnBlock(int location, CMfgPtrList& members, CMfgTurnFeatureMapper* mapper) {
    auto* block = new CMfgTurnBlockFeature;
    block->SetFeatureLocation(location);
    block->SetMemberFeatures(members);
    // Without a mapper the block still gets its location and members, but no profile, axis
    // direction or reference point is set.
    if (mapper) {
        AQVList<QVProfileSegment*> segments, copies;
        mapper->CopyLocationSegments(location, segments);
        for (int i = 0; i < segments.GetCount(); ++i)
            if (segments[i]) copies.Append(new QVProfileSegment(*segments[i]));
        block->SetProfile(copies);
        double d[3], p[3];
        mapper->GetAxisDirection(d);
        mapper->GetAxisPoint(p);
        block->SetTurningAxis(d);
        block->SetAxisRefPos(p);
    }
    return block;
}

// Rebuilds the list in place. Features at locations 3, 5 and 1 plus one of type 30 become a block
// for location 1 with two members, a block for location 3, then the face.
void GroupTurnFeaturesInBlocks(CMfgPtrList& features, CMfgTurnFeatureMapper* mapper) {
    CMfgPtrList byLocation[9];
    CMfgPtrList faces, others, unplaced;
    SortTurnFeaturesByLocation(features, byLocation, faces, others, unplaced);
    // Listed nowhere, they would be lost to every owner: free them here.
    while (!unplaced.IsEmpty()) {
        auto* feature = static_cast<CMfgFeature*>(unplaced.RemoveHead());
        UnlinkFeatureFromRelatives(feature);
        delete feature;
    }
    features.RemoveAll();
    for (int location : {1, 2, 7, 8, 3, 4})
        if (!byLocation[location].IsEmpty()) features.AddTail(MakeTurnBlock(location, byLocation[location], mapper));
    features.AddTailList(&faces);
    features.AddTailList(&others);
}

void CMfgMillTurnProcess::RerecognizeCornerIslands(int* workBody, int* referenceBody, CMfgPtrList& milled) {
    GeneralRecognitionOptions general;
    options.GetMillOptions(general);
    const int inPockets = general.GetCornerIslandsInPockets() ? 1 : 0;
    const int inSlots = general.GetCornerIslandsInSlots() ? 1 : 0;
    // The work applies only when exactly one of the two settings is on; with both on or both off
    // the list is left as it is.
    if (inPockets == inSlots) return;
    const int family = inPockets ? 6 : 4;

    // Created before any host is taken out, so a failure here returns with the list intact.
    CMfgLocalProcess* local = CreateLocalProcess();
    if (!local) return;

    // 2: the features of the family that have islands leave the list.
    CMfgPtrList hosts;
    for (CMfgPtrList::POSITION pos = milled.GetHeadPosition(); pos;) {
        // GetNext moves pos on, so the current position is saved first; removing that entry then
        // leaves the walk valid.
        CMfgPtrList::POSITION at = pos;
        auto* feature = static_cast<CMfgFeature*>(milled.GetNext(pos));
        auto* milling = dynamic_cast<CMfgMillingFeature*>(feature);
        if (!feature || feature->GetType() != family || !milling || !milling->HasIslands()) continue;
        hosts.AddTail(feature);
        milled.RemoveAt(at);
    }
    if (hosts.IsEmpty()) {
        delete local;
        return;
    }

    // 3: a local process with default options but McPocket and fast recognition.
    local->SetRecognizePockets(recognizePockets);
    local->SetRecognizeHoles(recognizeHoles);
    local->SetRecognizeCompoundHoles(recognizeCompoundHoles);
    local->SetIncludeFilletedPockets(includeFilletedPockets);
    local->SetRegroupAfterRun(1);
    local->SetBossPocketPass(0);
    local->SetSelectionMode(CMfgLocalProcess::FacePick);
    CMfgRecognitionOptions fresh;
    GeneralRecognitionOptions freshGeneral;
    fresh.GetMillOptions(freshGeneral);
    freshGeneral.SetUseMcPocket(1);
    fresh.SetMillOptions(freshGeneral);
    fresh.SetFastRecognition(1);
    local->SetOptions(fresh);

    // 4: each host is recognized again around its faces and its islands' faces.
    CMfgPtrList results;
    while (!hosts.IsEmpty()) {
        auto* host = static_cast<CMfgFeature*>(hosts.RemoveHead());
        AQVList<int> picks;
        host->GetFaces(picks);
        CMfgPtrList islands;
        // The islands must be read before the host is unlinked below. The cast is sound because a
        // feature enters hosts only after passing the dynamic_cast to the milling type.
        static_cast<CMfgMillingFeature*>(host)->GetIslandList(islands);
        for (CMfgPtrList::POSITION pos = islands.GetHeadPosition(); pos;)
            if (auto* island = static_cast<CMfgFeature*>(islands.GetNext(pos))) island->GetFaces(picks);
        local->SetSelectedFaces(picks);
        // Run receives the addresses of fresh copies for each host, so a body value it changes
        // reaches neither the caller nor the next host.
        int working = workBody ? *workBody : 0;
        int reference = referenceBody ? *referenceBody : 0;
        CMfgPtrList found;
        local->Run(&working, found, &reference);
        results.AddTailList(&found);
        UnlinkFeatureFromRelatives(host);
        for (CMfgPtrList::POSITION pos = islands.GetHeadPosition(); pos;) {
            auto* island = static_cast<CMfgFeature*>(islands.GetNext(pos));
            if (!island) continue;
            UnlinkFeatureFromRelatives(island);
            // An island the list does not hold belonged to its host alone.
            if (!milled.Find(island)) delete island;
        }
        delete host;
    }

    // 5: the results join the list.
    delete local;
    milled.AddTailList(&results);
    // Grouping uses this process's own options, not the fresh ones given to the local process, and
    // covers the untouched features together with the new results.
    CMfgFeatureGrouper(&options).Run(milled);
}
