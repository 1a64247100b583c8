// The pocket opening: the boundary loop of the region of a pocket's faces through which the pocket
// opens, kept as the candidate's opening loop; for a pocket built from its top face whose region
// has several boundaries, the far faces boundary by boundary.
#include <cmath>

#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

namespace {

// The distance of the coedge's midpoint from the point, measured along the normal.
double RiseAbove(const QVCoEdge& coedge, const QVPosition& point, const QVUnitVector& normal) {
    // The absolute value makes the orientation of the normal irrelevant: a midpoint 3 below the
    // plane counts the same as one 3 above it. Only the midpoint is measured, so an edge is judged
    // by that one point and not by its ends.
    return std::fabs((coedge.GetMidPos() - point) % QVVector(normal));
}

AQVList<int> BoundaryCoEdges(const QVBoundary& boundary) {
    AQVList<int> coedges;
    GetFinCoEdgeTags(boundary, coedges);
    return coedges;
}

// Makes a fresh fin list on the heap for the boundary and hands the pointer to the candidate. The
// list is not freed here, and it holds fins made from the coedge tags, so it does not refer to the
// boundary's own fins.
void StoreOpeningLoop(McPocketRecord* candidate, const QVBoundary& boundary) {
    AQVList<QVFin*>* fins = new AQVList<QVFin*>();
    MakeFinLoop(*fins, BoundaryCoEdges(boundary));
    candidate->SetBoundaryFins(fins);
}

} // namespace

// Chooses one boundary as the opening loop. A single boundary is taken without measuring. Among
// several, the winner is the one owning the coedge whose midpoint lies farthest from the plane
// through point: with greatest distances of 0, 5 and 3 the second is stored.
void SelectOpeningBoundary(McPocketRecord* candidate, const QVPosition& point, const QVUnitVector& normal,
                           AQVList<QVBoundary*>& boundaries) {
    // The first boundary is the fallback pick, so a null first entry ends the call even if later
    // entries are usable. The candidate's opening loop then stays as it was.
    if (!candidate || boundaries.GetCount() == 0 || !boundaries[0])
        return;
    QVBoundary* picked = boundaries[0];
    if (boundaries.GetCount() > 1) {
        // Starting below zero lets a boundary lying in the plane (distance 0) win, while a null
        // fin, also rated -1.0, cannot. The 1e-8 margin keeps the earlier boundary on a tie.
        double best = -1.0;
        for (int b = 0; b < boundaries.GetCount(); ++b) {
            if (!boundaries[b])
                continue;
            for (int i = 0; i < boundaries[b]->GetCount(); ++i) {
                QVFin* fin = (*boundaries[b])[i];
                const double height = fin ? RiseAbove(fin->GetCoEdge(), point, normal) : -1.0;
                if (height > best + 1e-8) {
                    best = height;
                    picked = boundaries[b];
                }
            }
        }
    }
    StoreOpeningLoop(candidate, *picked);
}

// Thins out kept, which the caller fills with a copy of blends. Features without data, or with an
// angle type other than 2, stay untouched. One of angle type 2 stays only if it has the required
// support, touches the bottom with a side face, and meets it in a coedge of convexity code 1 or 3.
void McBlindPocketRecognizer::SelectOpeningBlends(const QVFace& bottom, const AQVList<CflFeature*>& blends,
                                                  AQVList<CflFeature*>& kept) {
    for (int i = 0; i < blends.GetCount(); ++i) {
        CflFeature* feature = blends[i];
        if (!feature || !feature->GetData())
            continue;
        CflFeatureData* data = feature->GetData();
        const int sign = feature->GetGeom() ? feature->GetGeom()->GetAngleType() : 0;
        if (sign != 2)
            continue;
        // The value 8 stands for no shared coedge. It is neither 1 nor 3, so a blend whose first
        // face does not border the bottom is removed below. Further blend faces are not tried.
        int code = 8;
        if (data->GetBlendFaces().GetCount() > 0) {
            const QVCoEdge e =
                McPocketRunCache::GetCoEdgeBetweenFaces(QVFace(data->GetBlendFaces()[0]), bottom);
            if (!e.IsNull())
                code = McPocketRunCache::GetCoEdgeConvexity(e);
        }
        const bool onBottom =
            data->GetSide1Faces().Find(bottom.GetTag()) || data->GetSide2Faces().Find(bottom.GetTag());
        if (data->HasSupportOtherThan1Or4() && onBottom && (code == 1 || code == 3))
            continue;
        kept.Remove(feature);
    }
}

// Adds the candidate's Faces6 to faces and fails at the first one that is not parallel to the
// normal. A cached normal shorter than 0.5 means there is no usable plane normal, which fails too.
// On failure faces keeps what was added so far, so the caller must discard it.
int McBlindPocketRecognizer::CheckFarFacesParallel(McPocketRecord* candidate, const QVUnitVector& normal,
                                                   AQVList<int>& faces) {
    for (int i = 0; i < candidate->Faces6.GetCount(); ++i) {
        const QVFace face(candidate->Faces6[i]);
        const QVUnitVector n = m_context.GetCachedPlaneNormal(face);
        if (n.len() < 0.5 || !parallel(n, normal))
            return 0;
        faces.AddUnique(face.GetTag());
    }
    return 1;
}

// Goes through the boundaries one at a time, making each the candidate's opening loop before
// looking for its far faces, and gathers the union. If one boundary fails, the result is 0 and
// Faces6 and the opening loop hold the last attempt; FindOpening then selects the loop anew.
int McBlindPocketRecognizer::CollectFarFacesPerBoundary(McPocketRecord* candidate, const QVFace& bottom,
                                                        const QVPosition& point, const QVUnitVector& normal,
                                                        AQVList<QVBoundary*>& boundaries) {
    if (!candidate || candidate->Kind != 4 || boundaries.GetCount() == 0 || !boundaries[0])
        return 0;
    if (m_context.GetCachedPlaneNormal(bottom).len() < 0.5)
        return 0;
    AQVList<int> far;
    for (int b = 0; b < boundaries.GetCount(); ++b) {
        const QVBoundary* boundary = boundaries[b];
        if (!boundary)
            continue;
        bool rises = false;
        // The first fin that rises by QV_RESABS settles it. A boundary whose midpoints all lie in
        // the bottom's plane is no opening and is skipped.
        for (int i = 0; i < boundary->GetCount() && !rises; ++i)
            rises = (*boundary)[i] && RiseAbove((*boundary)[i]->GetCoEdge(), point, normal) >= QV_RESABS;
        if (!rises)
            continue;
        // The loop must be stored before FindFarFaces runs, and Faces6 is checked straight after,
        // because the next boundary reuses both.
        StoreOpeningLoop(candidate, *boundary);
        FindFarFaces(candidate, 0);
        if (!CheckFarFacesParallel(candidate, normal, far))
            return 0;
    }
    // During the loop Faces6 served one boundary at a time; now it receives the faces gathered
    // from all the rising ones.
    candidate->Faces6 = far;
    return 1;
}

// Tries the split on a second region, built from Faces9 and the kept blend faces instead of the
// walls and floors FindOpening uses. It applies to kind 4 with a planar bottom having at most one
// inner loop, and needs at least three boundaries: two give 0.
int McBlindPocketRecognizer::SplitOpening(McPocketRecord* candidate, const QVFace& bottom, int innerLoops,
                                          const AQVList<int>& blendFaces) {
    if (candidate->Kind != 4 || GetFaceSurfaceKind(bottom) != 0)
        return 0;
    QVTagList outer;
    QVTagList inner;
    GetFaceOuterInnerLoops(bottom, &outer, &inner);
    if (inner.num_entry() > 1)
        return 0;
    AQVList<int> faces;
    faces.AddAllUnique(candidate->Faces9);
    faces.AddAllUnique(blendFaces);
    QVRegion region(faces, innerLoops);
    AQVList<QVBoundary*>& boundaries = region.GetBoundaryList();
    if (boundaries.GetCount() <= 2 || candidate->CornerEdges.GetCount() == candidate->Faces9.GetCount())
        return 0;
    // The bottom's inner point and normal only for an opening split among its boundaries.
    const QVPosition point = McPocketRunCache::GetFaceInnerPoint(bottom);
    const QVUnitVector normal = m_context.GetCachedPlaneNormal(bottom);
    return CollectFarFacesPerBoundary(candidate, bottom, point, normal, boundaries);
}

// Returns 0 without a floor face or when the region has no boundary. The split flag is written
// only when the split succeeds, so the caller has to initialise it.
int McBlindPocketRecognizer::FindOpening(McPocketRecord* candidate, int& split) {
    if (!candidate || candidate->FloorFaces.GetCount() == 0)
        return 0;
    const QVFace bottom(candidate->FloorFaces[0]);
    QVPosition point;
    QVUnitVector normal;
    m_context.GetFacePlane(bottom, point, normal);
    // A copy is needed because SelectOpeningBlends walks the candidate's list while removing
    // entries from this one.
    AQVList<CflFeature*> kept(candidate->Blends);
    SelectOpeningBlends(bottom, candidate->Blends, kept);
    AQVList<int> blendFaces;
    for (int i = 0; i < kept.GetCount(); ++i)
        if (kept[i] && kept[i]->GetData())
            blendFaces.AddAllUnique(kept[i]->GetData()->GetBlendFaces());

    AQVList<int> faces;
    faces.AddAllUnique(candidate->WallFaces);
    faces.AddAllUnique(candidate->FloorFaces);
    // Faces2 and Faces7 join the region when there are no walls to bound it or when profile
    // merging is off.
    if (candidate->WallFaces.GetCount() == 0 || m_settings.GetProfileMerging() == 0) {
        faces.AddAllUnique(candidate->Faces2);
        faces.AddAllUnique(candidate->Faces7);
    }
    faces.AddAllUnique(blendFaces);
    int innerLoops = 1;
    if (candidate->Kind == 4 ||
        (candidate->Kind == 1 && candidate->IsOpen == 0 && candidate->Faces3.GetCount() == 0))
        innerLoops = 0;
    QVRegion region(faces, innerLoops);
    AQVList<QVBoundary*>& boundaries = region.GetBoundaryList();
    if (boundaries.GetCount() == 0)
        return 0;
    // The split comes first. If it fails it may already have stored a loop, which the selection
    // below replaces with the one farthest from the bottom's plane.
    if (SplitOpening(candidate, bottom, innerLoops, blendFaces)) {
        split = 1;
        return 1;
    }
    SelectOpeningBoundary(candidate, point, normal, boundaries);
    return 1;
}
