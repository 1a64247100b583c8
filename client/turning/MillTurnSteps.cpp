// The residual recognition of a turned region, a step of the mill-turn run: what the local milling
// recognition leaves of the region's faces is peeled ring by ring along the boundaries of its face
// sets, and a ring of unexplained faces that touches the turned profile may become a sweep boss;
// bosses and slots of the local recognition without a top or a bottom profile are discarded and
// their islands handed back as features of their own.
#include <set>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgFeatureUnlink.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/TurnRegions.h"
#include "geometry/QVTolerance.h"
#include "millturn/profile/axis/BlockProfileEntries.h"
#include "modelutil/TopologyAccessors.h"
#include "process/CMfgMappingContext.h"
#include "process/RecognitionLibrary.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"
#include "turning/CMfgMillTurnProcess.h"
#include "turning/TurnRegionResidualContext.h"
#include "turning/TurnRegionResidue.h"

namespace {

int HasProfileFace(const TurnRegionResidualContext& context, const AQVList<int>& faces) {
    for (int i = 0; i < faces.GetCount(); ++i)
        if (context.profileFaces.Find(faces[i])) return 1;
    return 0;
}

}  // namespace

int DiscardFeatureWithoutProfile(TurnRegionResidualContext& context, CMfgMillingFeature* feature) {
    if (!feature) return 0;
    CMfgPtrList islands;
    feature->CollectIslandFeatures(islands);
    UnlinkFeatureFromRelatives(feature);
    if (!context.discardedFeatures.Find(feature)) context.discardedFeatures.AddTail(feature);
    for (CMfgPtrList::POSITION pos = islands.GetHeadPosition(); pos;) {
        void* island = islands.GetNext(pos);
        if (island && !context.freedIslands.Find(island)) context.freedIslands.AddTail(island);
    }
    return 1;
}

int CollectRemainingFaces(TurnRegionResidualContext& context) {
    context.remainingFaces.RemoveAll();
    context.remainingFaces.AddAllUnique(context.regionFaces);
    for (CMfgPtrList::POSITION pos = context.inputFeatures.GetHeadPosition(); pos;) {
        auto* feature = static_cast<CMfgFeature*>(context.inputFeatures.GetNext(pos));
        if (!feature) continue;
        const int type = feature->GetType();
        auto* milling = dynamic_cast<CMfgMillingFeature*>(feature);
        if ((type == 8 || type == 6) && milling &&
            (milling->GetTopProfileSheet() == 0 || milling->GetBottomProfileSheet() == 0)) {
            DiscardFeatureWithoutProfile(context, milling);
            continue;
        }
        AQVList<int> faces, onCopy;
        feature->GetFaces(faces);
        CMfgMappingContext translate(0);
        translate.MapFaceTags(context.partToCopyFaces, faces, onCopy, 0);
        for (int i = 0; i < onCopy.GetCount(); ++i) context.remainingFaces.Remove(onCopy[i]);
    }
    return 1;
}

int CollectProfileFaces(TurnRegionResidualContext& context) {
    AQVList<int> faces(context.regionFaces);
    AQVList<int> section, envelope;
    AQVOrderedMap<int, int> edgeFaces;
    int body = 0, coedge = 0;
    const QVOutcome outcome = aqv_turn_make_block_profile(faces, context.axisDirection, context.axisPoint, &body,
                                                          &coedge, &edgeFaces, &section, &envelope, 0);
    if (!outcome.IsOk()) {
        if (body) QVBody(body).DeleteBody();
        return 0;
    }
    context.profileFaces.AddAllUnique(envelope);
    context.profileFaces.AddAllUnique(section);
    if (body) QVBody(body).DeleteBody();
    return 1;
}

int GetFirstBoundaryFaces(QVRegion* set, AQVList<int>* faces) {
    if (!set || !faces || set->GetBoundaryList().GetCount() == 0 || !set->GetBoundaryList()[0]) return 0;
    const QVBoundary& loop = *set->GetBoundaryList()[0];
    for (int i = 0; i < loop.GetCount(); ++i)
        if (loop[i]) faces->AddUnique(loop[i]->GetCoEdge().GetFace().GetTag());
    return 1;
}

int SplitFaceSet(TurnRegionResidualContext& context, QVRegion* set, const AQVList<int>& remove,
                 AQVList<QVRegion*>& sets) {
    if (!set) return 0;
    AQVList<int> left;
    const AQVList<int>& faces = set->GetFaceList();
    for (int i = 0; i < faces.GetCount(); ++i)
        if (!remove.Find(faces[i])) left.Append(faces[i]);
    AQVList<QVRegion*> made;
    if (left.GetCount() > 0) GroupFacesIntoRegions(left, made, 1);
    for (int i = 0; i < made.GetCount(); ++i) {
        QVRegion* piece = made[i];
        if (made.GetCount() > 1 && !HasProfileFace(context, piece->GetFaceList())) {
            delete piece;
            continue;
        }
        sets.Append(piece);
    }
    return 1;
}

int FindFarthestAxialPlanarFace(const QVUnitVector& direction, const QVPosition& point, const AQVList<int>& faces,
                                int& face) {
    double farthest = -1e30;
    face = 0;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVFace candidate(faces[i]);
        const QVUnitVector n = candidate.GetPlaneNormal();
        if (n.x() == 0.0 && n.y() == 0.0 && n.z() == 0.0) continue;
        if (!(QVVector(n) == QVVector(direction)) && !(QVVector(n) == -QVVector(direction))) continue;
        const double along = (GetFaceInteriorPoint(candidate) - point) % QVVector(direction);
        if (along > farthest + QV_RESABS) {
            farthest = along;
            face = faces[i];
        }
    }
    return face != 0 ? 1 : 0;
}

int PeelRegionFaceSets(TurnRegionResidualContext& context) {
    AQVList<QVRegion*> work, done;
    GroupFacesIntoRegions(context.regionFaces, work, 1);
    const QVUnitVector direction = normalise(QVVector(context.axisDirection));
    const QVPosition point(context.axisPoint);
    // Every split leaves fewer faces in each set, so the peeling ends.
    while (work.GetCount() > 0) {
        QVRegion* set = work[work.GetCount() - 1];
        work.remove(work.GetCount() - 1);
        done.Append(set);
        if (!set) continue;
        AQVList<QVRegion*> pieces;
        if (set->GetBoundaryList().GetCount() > 0) {
            AQVList<int> ring;
            GetFirstBoundaryFaces(set, &ring);
            int split = 1;
            if (HasProfileFace(context, ring)) {
                int unexplained = 1;
                for (int i = 0; i < ring.GetCount() && unexplained; ++i)
                    unexplained = context.remainingFaces.Find(ring[i]) && GetFaceSurfaceKind(QVFace(ring[i])) != 3;
                if (unexplained) split = RecognizeSweepBoss(context, ring);
            }
            if (split) SplitFaceSet(context, set, ring, pieces);
        } else {
            int end = 0;
            if (FindFarthestAxialPlanarFace(direction, point, set->GetFaceList(), end)) {
                AQVList<int> one;
                one.Append(end);
                SplitFaceSet(context, set, one, pieces);
            }
        }
        for (int i = 0; i < pieces.GetCount(); ++i) work.AddUnique(pieces[i]);
    }
    DeleteRegionList(done);
    return 1;
}

int CMfgMillTurnProcess::RecognizeRegionResidue(TurnRegionResidualContext& context, int partBody, CMfgPtrList& input,
                                                TqvRegionInfo* record, CMfgPtrList& output) {
    if (!record) return 0;
    // 2: the working copy, whose faces follow the part's in order.
    QVBody copy = QVBody(partBody).Copy();
    if (copy.IsNull()) return 1;
    context.workingCopy = copy.GetTag();
    QVTagList partFaces, copyFaces;
    QVBody(partBody).GetAllFaces(partFaces);
    copy.GetAllFaces(copyFaces);
    for (int i = 0; i < partFaces.GetCount() && i < copyFaces.GetCount(); ++i) {
        context.copyToPartFaces.SetAt(copyFaces[i], partFaces[i]);
        context.partToCopyFaces.SetAt(partFaces[i], copyFaces[i]);
    }
    CMfgMappingContext mapping(partBody);
    mapping.SetFaceMap(context.copyToPartFaces);
    // 3: the region on the copy.
    AQVList<int> faces;
    if (TqvRegion* region = record->GetRegion()) region->GetFaces(faces);
    mapping.MapFaceTags(context.partToCopyFaces, faces, context.regionFaces, 0);
    record->GetAxisDirection(context.axisDirection);
    record->GetAxisPosition(context.axisPoint);
    context.inputFeatures.AddTailList(&input);
    // 4-7: the peeling, the bosses moved onto the part, the discarded features gone.
    aqv_begin_body_recognition(context.workingCopy, "TRXL-AQV");
    CollectRemainingFaces(context);
    if (context.remainingFaces.GetCount() > 0 && CollectProfileFaces(context)) {
        PeelRegionFaceSets(context);
        mapping.TranslateFeatureList(context.copyToPartFaces, context.newFeatures);
        output.AddTailList(&context.newFeatures);
        output.AddTailList(&context.freedIslands);
        for (CMfgPtrList::POSITION pos = context.discardedFeatures.GetHeadPosition(); pos;) {
            auto* feature = static_cast<CMfgFeature*>(context.discardedFeatures.GetNext(pos));
            if (CMfgPtrList::POSITION at = input.Find(feature)) input.RemoveAt(at);
            UnlinkFeatureFromRelatives(feature);
            delete feature;
        }
        context.discardedFeatures.RemoveAll();
    }
    // 8: the bracket closes and the copy goes.
    aqv_end_body_recognition(context.workingCopy);
    copy.DeleteBody();
    context.workingCopy = 0;
    return 1;
}
