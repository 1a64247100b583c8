// The chamfer/fillet tests of the kind decision: side fillets that continue a blend face onto a
// side face, the support faces of a marked blend face, whether a blend's spring edges stay apart
// and lie on a face's plane, and whether a wall blends into an inner loop of the single end face.
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVUnitVector.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRecognitionContext.h"

namespace {

// Gives 1 when each co-edge has convexity code 0. An empty list gives 0, so
// CflSpringEdgeOnFacePlane never picks a side that has no spring edges.
int KindTestAllConvex(const AQVList<int>& coedges) {
    if (coedges.GetCount() == 0)
        return 0;
    for (int i = 0; i < coedges.GetCount(); ++i)
        if (QVCoEdge(coedges[i]).GetConvexity() != 0)
            return 0;
    return 1;
}

} // namespace

// Appends to side1 and side2 without clearing them, so callers pass fresh lists. On a 0 result
// feature is null and both lists are untouched; a 1 can still come with nothing added.
int CMfgMcPocketMapper::GetCflSideFacesOfFace(int face, AQVList<int>& side1, AQVList<int>& side2,
                                              CflFeature*& feature) {
    feature = nullptr;
    McPocketCflFaceAttribute* attribute = face != 0 ? GetMcPocketCflFaceAttribute(face) : nullptr;
    CflFeature* found = attribute ? attribute->GetCflFeature() : nullptr;
    if (!found || !found->GetData())
        return 0;
    feature = found;
    side1.AddAll(found->GetData()->GetSide1Faces());
    side2.AddAll(found->GetData()->GetSide2Faces());
    return 1;
}

void CMfgMcPocketInfo::AdoptSideFillets(int face, const AQVList<int>& neighbours, AQVList<int>& common,
                                        AQVList<int>& adopted) {
    if (neighbours.GetCount() == 0 || m_pocketKind == 4)
        return;
    // The skip test uses the SFFs as they stood on entry, so a face adopted during this loop does
    // not count as an old one.
    const AQVList<int> sffsOnEntry = m_sffFaces;
    for (int i = 0; i < neighbours.GetCount(); ++i) {
        const int g = neighbours[i];
        if (sffsOnEntry.Find(g))
            continue;
        AQVList<int> side1, side2;
        CflFeature* feature = nullptr;
        // An unmarked neighbour ends the whole pass, but neighbours adopted before it stay
        // adopted.
        if (CMfgMcPocketMapper::GetCflSideFacesOfFace(g, side1, side2, feature) == 0)
            return;
        AQVList<int> hits;
        for (int k = 0; k < side1.GetCount(); ++k)
            if (m_ssfFaces.Find(side1[k]))
                hits.Add(side1[k]);
        // Side 2 is searched only when side 1 holds no SSF, so hits never mixes faces from both
        // sides.
        if (hits.GetCount() == 0)
            for (int k = 0; k < side2.GetCount(); ++k)
                if (m_ssfFaces.Find(side2[k]))
                    hits.Add(side2[k]);
        if (hits.GetCount() == 0 || AreFacesOnSameSurface(QVFace(g), QVFace(face)) != 1)
            continue;
        m_sideFillets.AddUnique(feature);
        m_sffFaces.AddUnique(g);
        adopted.AddUnique(g);
        // Each adoption replaces the list: with neighbours hitting {5} and then {7}, common ends
        // as {7}. It keeps the caller's content when nothing is adopted.
        common = hits;
    }
}

// A single side 1 edge directly before or after a side 2 edge in its loop gives 0. A feature whose
// side 1 list is empty passes.
int CMfgMcPocketMapper::CflSpringEdgesSeparate(CflFeature* feature) {
    if (!feature || !feature->GetData() || feature->GetData()->HasSupportOtherThan1Or4() == 0)
        return 0;
    const CflFeatureData* data = feature->GetData();
    const AQVList<int>& side1 = data->GetSide1Edges();
    const AQVList<int>& side2 = data->GetSide2Edges();
    for (int i = 0; i < side1.GetCount(); ++i) {
        const QVCoEdge coedge(side1[i]);
        const int next = coedge.GetNext().GetTag();
        const int previous = CoEdgePrevious(coedge).GetTag();
        // Tag 0 means there is no adjacent co-edge and must not be looked up as a match.
        if ((next != 0 && side2.Find(next)) || (previous != 0 && side2.Find(previous)))
            return 0;
    }
    return 1;
}

int CMfgMcPocketMapper::CflSpringEdgeOnFacePlane(CflFeature* feature, int face) {
    // A passing CflSpringEdgesSeparate also proves that the feature has data, which is
    // dereferenced below without another check.
    if (!feature || face == 0 || CflSpringEdgesSeparate(feature) == 0)
        return 0;
    const CflFeatureData* data = feature->GetData();
    const AQVList<int>* candidates = nullptr;
    // Side 1 takes precedence: once it is all convex, side 2 is not tried, even if no side 1 edge
    // lies on the plane.
    if (KindTestAllConvex(data->GetSide1Edges()))
        candidates = &data->GetSide1Edges();
    else if (KindTestAllConvex(data->GetSide2Edges()))
        candidates = &data->GetSide2Edges();
    if (!candidates)
        return 0;
    const QVFace f(face);
    const QVPosition p = GetFaceInteriorPoint(f);
    const QVUnitVector n = f.GetPlaneNormal();
    if (n == QVNullUnitVector)
        return 0;
    for (int i = 0; i < candidates->GetCount(); ++i) {
        const QVPosition mid = QVCoEdge((*candidates)[i]).GetMidPos();
        // Projecting onto the normal through p leaves the height above the plane. With p (0,0,5)
        // and normal (0,0,1), mid point (3,4,5) gives 0 and passes, while (3,4,7) gives 2. One
        // passing edge is enough.
        if ((mid.project(p, QVVector(n)) - p).len() < QV_RESABS)
            return 1;
    }
    return 0;
}

// Walks from the edges of the first CSF across any blend to the edge beyond, and looks for that
// edge's loop among the SEF's inner loops. Further CSFs are not examined.
int CMfgMcPocketMapper::SingleSefBlendsIntoCsfInnerLoop(CMfgMcPocketInfo* record) {
    if (!record || record->m_sefFaces.GetCount() != 1 || record->m_csfFaces.GetCount() == 0)
        return 0;
    const int sef = record->m_sefFaces[0];
    QVTagList innerLoops;
    GetFaceOuterInnerLoops(QVFace(sef), nullptr, &innerLoops);
    if (innerLoops.GetCount() == 0)
        return 0;
    QVTagList coedges;
    GetFaceLoopEdges(QVFace(record->m_csfFaces[0]), &coedges, nullptr);
    McPocketRecognitionContext context;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        QVCoEdge beyond;
        CflFeature* crossed = nullptr;
        int count = 0;
        if (context.ResolveBlendedEdge(QVCoEdge(coedges[i]), beyond, crossed, count, 0) != 1 || beyond.IsNull())
            continue;
        if (beyond.GetFace().GetTag() != sef)
            continue;
        // Reaching the end face is not sufficient: an edge on its outer loop matches nothing here,
        // and the search goes on.
        const int loop = GetLoopTag(beyond.GetLoop());
        for (int k = 0; k < innerLoops.GetCount(); ++k)
            if (innerLoops[k] == loop)
                return 1;
    }
    return 0;
}
