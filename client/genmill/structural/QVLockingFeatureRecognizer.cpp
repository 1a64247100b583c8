/*
 * Turns the removed volumes of a part into locking features. Every volume face is first tied to
 * the part face it touches; then each volume's planar faces across the extrude direction are
 * paired, each pair is analysed as an extrusion, and a successful analysis is turned into a
 * feature through the face map. The map must be complete before pairing starts, because feature
 * creation reads the part faces from it. Kernel bodies made along the way are either handed to the
 * feature or deleted here.
 */
#include "genmill/structural/QVLockingFeatureRecognizer.h"

#include <cmath>
#include <memory>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "genmill/structural/QVExtrudedFaceSet.h"
#include "genmill/structural/QVExtrudedFeatureAnalyzer.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"

namespace {

void DiscardLockingBody(int body) {
    // The entity check skips a tag whose body is already gone.
    if (body != 0 && MDLIsEntity(body)) QVBody(body).DeleteBody();
}

} // namespace

int QVLockingFeatureRecognizer::Recognize(const QVStructuralModel& model, CMfgPtrList& features) {
    const QVTagList V = model.removedVolumes;
    if (V.num_entry() == 0) return 1;
    QVTagList partFaces;
    model.partBody.GetAllFaces(partFaces);
    if (partFaces.num_entry() == 0) return 0;
    AQVOrderedMap<int, int> volumeToPart;
    MapVolumeFacesToPart(V, partFaces, volumeToPart);
    CMfgPtrList made;
    // The result is not used: features made before the search stopped are still appended, and the
    // call reports 1.
    FindFacePairs(V, model.extrudeDirection, volumeToPart, made);
    features.AddTailList(&made);
    return 1;
}

int QVLockingFeatureRecognizer::MapVolumeFacesToPart(const QVTagList& volumes, const QVTagList& partFaces,
                                                     AQVOrderedMap<int, int>& volumeToPart) const {
    for (int i = 0; i < volumes.num_entry(); ++i) {
        QVTagList faces;
        QVBody(volumes[i]).GetAllFaces(faces);
        for (int j = 0; j < faces.num_entry(); ++j) {
            const QVPosition point = GetFaceInteriorPoint(QVFace(faces[j]));
            int partFace = 0;
            // A face whose inner point touches no part face gets no entry. CreateLockingFeature
            // relies on that gap to tell walls that border the part from walls that do not.
            if (FindFaceContainingPoint(point, partFaces, partFace)) volumeToPart.SetAt(faces[j], partFace);
        }
    }
    return 1;
}

int QVLockingFeatureRecognizer::FindFaceContainingPoint(const QVPosition& point, const QVTagList& faces,
                                                        int& face) const {
    for (int i = 0; i < faces.num_entry(); ++i) {
        // The first hit wins, so where the point lies on several faces the list order decides.
        if (IsPointOnFace(QVFace(faces[i]), point, 0) == 1) {
            face = faces[i];
            return 1;
        }
    }
    return 0;
}

int QVLockingFeatureRecognizer::FindFacePairs(const QVTagList& volumes, const QVUnitVector& direction,
                                              const AQVOrderedMap<int, int>& volumeToPart,
                                              CMfgPtrList& features) const {
    if (volumes.num_entry() == 0) return 0;
    for (int i = 0; i < volumes.num_entry(); ++i) {
        QVTagList faces;
        QVBody(volumes[i]).GetAllFaces(faces);
        if (faces.num_entry() == 0) return 0;
        QVTagList candidates;
        for (int j = 0; j < faces.num_entry(); ++j) {
            if (IsPlanarFace(MILFace(faces[j])).GetValue() != 1) continue;
            const QVVector n = QVFace(faces[j]).GetPlaneNormal();
            // Both senses of the direction are kept, because a pair consists of two faces with
            // opposite normals.
            if (n == QVVector(direction) || n == QVVector(-direction)) candidates.push(faces[j]);
        }
        // The return value is ignored on purpose of the loop: a volume whose pairing ends early
        // does not keep the following volumes from being searched.
        if (candidates.num_entry() > 1) RecognizeFromOppositeFaces(candidates, volumeToPart, features);
    }
    return 1;
}

int QVLockingFeatureRecognizer::RecognizeFromOppositeFaces(const QVTagList& candidates,
                                                           const AQVOrderedMap<int, int>& volumeToPart,
                                                           CMfgPtrList& features) const {
    QVTagList L = candidates;
    while (L.num_entry() > 1) {
        // Search a pair; every search that finds none removes at least one face.
        int e = 0, h = 0;
        int i = 0;
        while (i < L.num_entry() && h == 0) {
            const int candidate = L[i];
            const QVVector ne = QVFace(candidate).GetPlaneNormal();
            const double area = QVFace(candidate).GetArea(0.1);
            // The scan starts at 0 rather than after i, because removals shift faces to places
            // before i that are still possible partners. With A, B, C and no partner for A,
            // removing A leaves B, C and i = 1, so C is still compared with B at place 0.
            for (int j = 0; j < L.num_entry() && h == 0; ++j) {
                if (j == i) continue;
                const QVFace other(L[j]);
                const double otherArea = other.GetArea(0.1);
                if (ne == -QVVector(other.GetPlaneNormal()) && area < otherArea + QV_RESABS &&
                    area > otherArea - QV_RESABS) {
                    e = candidate;
                    h = L[j];
                }
            }
            if (h == 0) {
                // No partner: the face leaves the list; the face that moves into its place is met
                // again on the next search.
                L.remove(candidate);
                ++i;
            }
        }
        if (h == 0) continue;
        std::unique_ptr<QVExtrudedFeatureAnalyzer> analyzer(new QVExtrudedFeatureAnalyzer(0));
        // The start face belongs to the solid removed volume, so the walls lie across its convex
        // edges and the sweep runs against its normal, into the volume.
        analyzer->SetMode(1);
        const QVOutcome outcome = analyzer->Analyse(e, h);
        if (outcome.IsOk()) {
            QVExtrudedFaceSet R;
            // R needs bodies of its own, since both R and the analyzer's face set delete theirs at
            // the end of this round.
            QVExtrudedFaceSet::CopyWithBodies(analyzer->GetFaceSet(), R);
            CMfgFeature* feature = nullptr;
            if (!CreateLockingFeature(R, volumeToPart, feature)) return 0;
            features.AddTail(feature);
        }
        // Both faces leave the list whether or not the analysis succeeded; otherwise the same pair
        // would be found again without end.
        L.remove(h);
        L.remove(e);
    }
    return 1;
}

int QVLockingFeatureRecognizer::CreateLockingFeature(const QVExtrudedFaceSet& faceSet,
                                                     const AQVOrderedMap<int, int>& volumeToPart,
                                                     CMfgFeature*& feature) const {
    feature = nullptr;
    // The pointer owns the feature until the release at the end, so every early return deletes it
    // and leaves the output null.
    std::unique_ptr<CMfgFeature> made(CMfgFeatureFactory().CreateFeature(43, nullptr));
    auto* milling = dynamic_cast<CMfgMillingFeature*>(made.get());
    if (!milling) return 0;
    milling->SetCategory(2);
    const AQVList<int> caps = faceSet.GetCapFaces();
    if (caps.GetCount() != 2) return 0;
    const AQVList<int> walls = faceSet.GetWallFaces();
    if (walls.GetCount() == 0) return 0;
    AQVList<int> csfs, cefs;
    for (int i = 0; i < caps.GetCount(); ++i) {
        int partFace = 0;
        // A cap without a part face rejects the whole set, unlike a wall, which is merely skipped
        // below.
        if (!volumeToPart.Lookup(caps[i], partFace)) return 0;
        csfs.AddUnique(partFace);
    }
    for (int i = 0; i < walls.GetCount(); ++i) {
        int partFace = 0;
        if (volumeToPart.Lookup(walls[i], partFace)) cefs.AddUnique(partFace);
    }
    // The mapped walls must all lie on one part face. With four walls of which one maps to face
    // 812 and three map to nothing, the list is just 812 and the set qualifies.
    if (cefs.GetCount() != 1) return 0;

    const QVFace f(cefs[0]);
    const QVPosition P = GetFaceInteriorPoint(f);
    const QVUnitVector n = f.GetPlaneNormal();
    const QVUnitVector v = -n;
    const QVBody body(faceSet.GetFeatureBody());
    QVTagList outer, inner;
    QVModelOps& ops = TheModelOps();
    // The outline is asked for along v first and along n only if that fails; the feature is
    // dropped when both fail.
    if (!ops.MakeOutlineSheets(body, P, v, outer, inner)) {
        outer.clear();
        inner.clear();
        if (!ops.MakeOutlineSheets(body, P, n, outer, inner)) return 0;
    }
    int bottom = 0;
    // Only a single outer sheet is usable as the profile. With none or several the feature is
    // still made, but with bottom tag 0 and no top sheet. Inner sheets are deleted in either case.
    if (outer.num_entry() == 1) bottom = outer[0];
    else
        for (int i = 0; i < outer.num_entry(); ++i) DiscardLockingBody(outer[i]);
    for (int i = 0; i < inner.num_entry(); ++i) DiscardLockingBody(inner[i]);
    milling->SetCEFs(cefs);
    milling->SetCSFs(csfs);
    milling->SetBottomProfileSheet(bottom);

    const QVUnitVector m = QVFace(csfs[0]).GetPlaneNormal();
    // Third axis of the search frame, perpendicular to both the bottom normal and the cap normal.
    const QVUnitVector w = normalise(v * m);
    QVPosition X;
    body.FindExtremePoint(X, n, m, w);
    const QVPosition Q = X.project_on_plane(P, v);
    // The depth is measured from the extreme point X back to the bottom plane. With the plane at z
    // = 0, n = (0,0,1) and X at z = 12, Q - X is (0,0,-12) and v is (0,0,-1), so the depth is 12.
    // The test below then turns u to (0,0,1), which moves the top sheet up to z = 12.
    const double depth = (Q - X) % v;
    QVUnitVector u = v;
    if (QVVector(normalise(Q - X)) % QVVector(v) > QV_RESABS) u = -v;
    if (bottom != 0) {
        QVBody top = QVBody(bottom).Copy();
        if (!top.IsNull()) {
            top.Transform(GetTranslateTransf(depth * u));
            milling->SetTopProfileSheet(top.GetTag());
        }
    }
    milling->SetCategory(2);
    milling->SetDraftType(1);
    milling->SetMaxDepth(depth);
    feature = made.release();
    return 1;
}
