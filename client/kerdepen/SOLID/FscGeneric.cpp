// The generic method, the last resort: it needs neither a closable face set, nor a prism, nor a
// removable face set. The region of the volume (the box of its faces, doubled about its centre)
// is cut by the surface of every closing face, keeping the side the feature lies on (below a
// depression's closing faces, above a protrusion's), and the part itself is then taken away from
// that region (a depression) or kept of it (a protrusion). The piece that the feature's own faces
// bound is the feature solid. Closing faces must be planar for their side to be told.
#include <vector>

#include "ffeature/control/AqvAff.h"
#include "kerdepen/SOLID/FeatureSolid.h"
#include "kerdepen/SOLID/FscFaceMatch.h"
#include "kerdepen/SOLID/FscTrace.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "modelutil/TopologyAccessors.h"

namespace {

void DeleteAll(QVTagList& bodies, int keep) {
    for (int i = 0; i < bodies.num_entry(); ++i) {
        if (bodies[i] == keep) continue;
        QVBody body(bodies[i]);
        FscDeleteIfAlive(body);
    }
    bodies.clear();
}

// The region cut by the plane of one closing face; false (the region deleted) when the cut leaves
// nothing on the feature's side or the kernel fails.
bool CutByClosingFace(QVBody& region, const AQV_AFF_FACE* entry, int protrusion) {
    QVPosition point;
    QVUnitVector normal;
    if (!GetPlanarFaceParams(QVFace(entry->face), point, normal)) {
        FscDeleteIfAlive(region);
        return false;
    }
    QVTagList front, back;
    const int cut = region.Section(point, normal, front, back);
    FscDeleteIfAlive(region);
    QVTagList& kept = protrusion ? front : back;
    QVTagList& dropped = protrusion ? back : front;
    DeleteAll(dropped, 0);
    if (!cut || kept.num_entry() != 1) {
        DeleteAll(kept, 0);
        return false;
    }
    region = QVBody(kept[0]);
    return true;
}

// 1 when an interior point of one of the feature's own faces lies on the piece's boundary.
bool BoundedByFeature(const QVBody& piece, const std::vector<AQV_AFF_FACE*>& featureFaces) {
    for (const AQV_AFF_FACE* e : featureFaces) {
        int code = 3;
        QVTagList topology;
        if (piece.ClassifyPoint(GetFaceInnerPoint(QVFace(e->face)), code, topology) && code == 2) return true;
    }
    return false;
}

}  // namespace

void CollectUnskippedFaces(const AQV_AFF* aff, std::vector<AQV_AFF_FACE*>& out) {
    if (!aff) return;
    int i = 0;
    for (AQV_AFF_FACE* e = aff->firstFaces; e && i < aff->firstCount && i < kFscMaxEntries; e = e->next, ++i)
        if (!e->IsExcluded()) out.push_back(e);
    i = 0;
    for (AQV_AFF_FACE* e = aff->secondFaces; e && i < aff->secondCount && i < kFscMaxEntries; e = e->next, ++i)
        if (!e->IsExcluded()) out.push_back(e);
}

int FSC_GENERIC::create_solid() {
    FSC_TRACE("FSC_GENERIC::create_solid()");
    m_solid = 0;
    if (!m_aff) return 0;
    std::vector<AQV_AFF_FACE*> entries, feature, closing;
    CollectUnskippedFaces(m_aff, entries);
    for (AQV_AFF_FACE* e : entries) (e->IsExtend() ? closing : feature).push_back(e);
    if (feature.empty() || closing.empty() || !feature.front()->face) {
        FSC_TRACE("\tFAILURE : sheet creation failed");
        return 0;
    }
    QVBox box = aqv_aff_box(m_aff, 1);
    const QVPosition centre = box.mid();
    const QVVector extent = box.high() - box.low();
    box = QVBox(centre - extent, centre + extent);
    QVBody region = QVModelOps().CreateBlockBodyFromBox(QVUnitVector(0, 0, 1), box);
    if (region.IsNull()) {
        FSC_TRACE("\tFAILURE : sheet creation failed");
        return 0;
    }
    const int protrusion = m_aff->sense == 1 ? 1 : 0;
    for (const AQV_AFF_FACE* e : closing) {
        if (!CutByClosingFace(region, e, protrusion)) {
            FSC_TRACE("\tFAILURE : STAGE 1 - imprint failed");
            return 0;
        }
    }
    // The part against the region, in the region's partition.
    QVBody part = GetBodyOfFace(QVFace(feature.front()->face)).Copy();
    QVTagList pieces;
    int made = 0;
    if (!part.IsNull() && part.MoveIntoPartitionOf(region)) {
        made = protrusion ? region.Intersect(part, pieces) : region.Subtract(part, pieces);
    }
    FscDeleteIfAlive(part);
    if (!made || pieces.num_entry() == 0) {
        FscDeleteIfAlive(region);
        DeleteAll(pieces, 0);
        FSC_TRACE("\tFAILURE : STAGE 2 - graph init failed");
        return 0;
    }
    int chosen = 0, candidates = 0;
    for (int i = 0; i < pieces.num_entry(); ++i) {
        if (!BoundedByFeature(QVBody(pieces[i]), feature)) continue;
        ++candidates;
        chosen = pieces[i];
    }
    // One piece only: several would be several volumes, none of them the feature's alone.
    if (candidates != 1) chosen = 0;
    if (region.GetTag() != chosen) {
        bool listed = false;
        for (int i = 0; i < pieces.num_entry(); ++i) listed = listed || pieces[i] == region.GetTag();
        if (!listed) FscDeleteIfAlive(region);
    }
    DeleteAll(pieces, chosen);
    m_solid = chosen;
    FSC_TRACE("\tSUCCESS");
    return 1;
}

int FSC_GENERIC::map_faces() {
    if (!m_aff || !m_solid || !m_aff->CheckSideTypes()) return 0;
    AQV_AFF_FACE* end1 = m_aff->GetFirstEnd();
    AQV_AFF_FACE* end2 = m_aff->GetSecondEnd();
    if (!end1 || !end2) return 0;
    QVTagList faces;
    QVBody(m_solid).GetAllFaces(faces);
    const auto onFaceOf = [&](const AQV_AFF_FACE* e) {
        for (int i = 0; i < faces.num_entry(); ++i)
            if (IsPointOnFace(QVFace(e->face), GetFaceInnerPoint(QVFace(faces[i])), 0)) return faces[i];
        return 0;
    };
    const int a = onFaceOf(end1), b = onFaceOf(end2);
    if (!a || !b) return 0;
    end1->otherFace = a;
    end2->otherFace = b;
    return 1;
}
