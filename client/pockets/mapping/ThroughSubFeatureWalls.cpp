// Two wall corrections of a through sub-feature's record: a side face square to the first SSF
// joins the side faces at an end of the wall loop, and a through record with two planar CSFs and
// three or more SSFs keeps only the SSF that lies opposite the CSFs' straight concave edges along
// the axis, with its side fillets rebuilt.
#include <cmath>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVUnitVector.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/McPocketAttribs.h"
#include "profiles/QVFaceUtil.h"

namespace {

int WallsIsPlanar(int face) { return face != 0 && QVFaceUtil().GetFaceKindCached(face) == 0 ? 1 : 0; }

// A null co-edge counts as not concave, which lets HasConcaveNeighbourAtCsfJoint put null entries
// in its list.
int WallsIsConcave(const QVCoEdge& coedge) {
    if (coedge.IsNull())
        return 0;
    const int code = coedge.GetConvexity();
    return code == 1 || code == 3 ? 1 : 0;
}

QVTagList WallsConcaveOuterCoEdges(int face) {
    QVTagList outer, concave;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    for (int i = 0; i < outer.GetCount(); ++i)
        if (WallsIsConcave(QVCoEdge(outer[i])))
            concave.push(outer[i]);
    return concave;
}

int WallsParentHasVsfs(CMfgFeature* parent) {
    auto* milling = dynamic_cast<CMfgMillingFeature*>(parent);
    if (!milling)
        return 0;
    AQVList<int> vsfs;
    milling->GetVSFs(vsfs);
    return vsfs.GetCount() > 0 ? 1 : 0;
}

} // namespace

// Acts when the first SSF and the new face are planes at a right angle within QV_RESABS and the
// parent has no VSFs; otherwise the record stays unchanged.
void CMfgMcPocketMapper::AddPerpendicularSideFace(CMfgFeature* parent, CMfgMcPocketInfo* record, int face,
                                                  int position) {
    if (!record || face == 0 || record->m_ssfFaces.GetCount() == 0 || WallsParentHasVsfs(parent))
        return;
    const int first = record->m_ssfFaces[0];
    if (!WallsIsPlanar(first) || !WallsIsPlanar(face))
        return;
    double angle = 0.0;
    if (QVVector(QVFace(first).GetPlaneNormal()).angle(QVVector(QVFace(face).GetPlaneNormal()), angle) == 0)
        return;
    if (!(angle > 1.5707963267949 - QV_RESABS && angle < 1.5707963267949 + QV_RESABS))
        return;
    record->m_ssfFaces.AddUnique(face);
    // A face that is already in the loop keeps its place there, though it has now joined the SSFs.
    if (record->m_ninthFaces.Find(face))
        return;
    // With a loop {3, 4} and face 9, position 0 gives {9, 3, 4} and any other value gives {3, 4,
    // 9}.
    if (position != 0)
        record->m_ninthFaces.Add(face);
    else
        record->m_ninthFaces.InsertAt(face, 0);
}

// Looks at the co-edges just before and after the joint in the loops of both faces. Fewer than two
// CSFs give 1, which stops NarrowThroughWalls, while two CSFs without a common co-edge give 0 and
// let it go on.
int CMfgMcPocketMapper::HasConcaveNeighbourAtCsfJoint(const AQVList<int>& csfs) {
    if (csfs.GetCount() < 2)
        return 1;
    const QVCoEdge joint = GetCoEdgeBetweenFaces(QVFace(csfs[0]), QVFace(csfs[1]), nullptr);
    if (joint.IsNull())
        return 0;
    const QVCoEdge partner = GetPartnerCoEdge(joint);
    const QVCoEdge around[] = {CoEdgePrevious(joint), joint.GetNext(),
                               partner.IsNull() ? QVCoEdge() : CoEdgePrevious(partner),
                               partner.IsNull() ? QVCoEdge() : partner.GetNext()};
    for (const QVCoEdge& c : around)
        if (WallsIsConcave(c))
            return 1;
    return 0;
}

// Replaces a blend face by the face on its far side, seen from reference. For a blend between 10
// and 20, reference 10 turns face into 20. A face without blend data is kept and gives 1; the
// answer is 0 if reference is on neither side or the far side is empty.
int CMfgMcPocketMapper::ResolveAcrossBlend(int& face, int reference) {
    McPocketCflFaceAttribute* attribute = face != 0 ? GetMcPocketCflFaceAttribute(face) : nullptr;
    CflFeature* blend = attribute ? attribute->GetCflFeature() : nullptr;
    CflFeatureData* data = blend ? blend->GetData() : nullptr;
    if (!data)
        return 1;
    if (data->GetSide1Faces().Find(reference)) {
        if (data->GetSide2Faces().GetCount() == 0)
            return 0;
        face = data->GetSide2Faces()[0];
        return 1;
    }
    if (data->GetSide2Faces().Find(reference)) {
        if (data->GetSide1Faces().GetCount() == 0)
            return 0;
        face = data->GetSide1Faces()[0];
        return 1;
    }
    return 0;
}

// Follows the concave edges of one CSF that run along the axis to the edge opposite, and reports
// what lies behind it. The three outputs are not reset here, so they add up over several calls.
void CMfgMcPocketMapper::FindThroughEndFace(CMfgMcPocketInfo* record, int csf, int& found, int& inSsf,
                                            int& elsewhere) {
    if (!record || csf == 0)
        return;
    const QVTagList concave = WallsConcaveOuterCoEdges(csf);
    QVTagList straight;
    for (int i = 0; i < concave.GetCount(); ++i)
        if (QVCoEdge(concave[i]).GetSimpleCurveKind(nullptr, nullptr) == 0)
            straight.push(concave[i]);
    // One curved edge among the concave ones rules out the whole face.
    if (straight.GetCount() != concave.GetCount())
        return;
    const QVVector axis(record->m_axis[0], record->m_axis[1], record->m_axis[2]);
    GeomUtil geom;
    for (int i = 0; i < straight.GetCount(); ++i) {
        const QVCoEdge r(straight[i]);
        if (parallel(GetCoEdgeEndPos(r) - GetCoEdgeStartPos(r), axis) == 0)
            continue;
        const int across = r.GetAdjacentFace().GetTag();
        if (!record->m_csfFaces.Find(across) && !record->m_sffFaces.Find(across))
            continue;
        QVTagList opposite;
        geom.FindOppositeCoEdges(r, &opposite, 1, 0, 0);
        if (opposite.GetCount() == 0)
            continue;
        // The opposite co-edge farthest across the face from r: measured from the plane through
        // r's middle that holds r's direction and the face's normal.
        QVCoEdge o(opposite[0]);
        const QVVector side = QVVector(QVFace(csf).GetPlaneNormal()) * QVVector(r.GetMidTangent());
        // The length test keeps a near-zero vector from being made a unit vector. Opposite edges
        // at distances 4 and 10 give the one at 10; if all distances are 0, the first one stays.
        if (opposite.GetCount() > 1 && side.len() > QV_RESNOR) {
            const QVUnitVector n(side);
            double farthest = 0.0;
            for (int k = 0; k < opposite.GetCount(); ++k) {
                const double d = std::abs((QVCoEdge(opposite[k]).GetMidPos() - r.GetMidPos()) % QVVector(n));
                if (d > farthest) {
                    farthest = d;
                    o = QVCoEdge(opposite[k]);
                }
            }
        }
        // An opposite edge that is itself concave ends the search on this face, but what earlier
        // edges reported remains set.
        if (FindTagInList(concave, o.GetTag(), nullptr))
            return;
        int y = o.GetAdjacentFace().GetTag();
        if (y == 0 || ResolveAcrossBlend(y, csf) == 0)
            continue;
        if (record->m_ssfFaces.Find(y)) {
            found = y;
            inSsf = 1;
        } else {
            elsewhere = 1;
        }
    }
}

// Keeps a fillet if both of its sides still touch a CSF or SSF of the record. With CSFs {1, 2} and
// SSF {5}, a fillet between 1 and 5 stays and one between 2 and 7 goes. It must run after the SSFs
// have been narrowed.
void CMfgMcPocketMapper::RebuildSideFillets(CMfgMcPocketInfo* record) {
    if (!record)
        return;
    AQVList<int> walls = record->m_csfFaces;
    walls.AddAllUnique(record->m_ssfFaces);
    QVFaceUtil util;
    AQVList<CflFeature*> kept;
    AQVList<int> sffs;
    for (int i = 0; i < record->m_sideFillets.GetCount(); ++i) {
        CflFeature* fillet = record->m_sideFillets[i];
        CflFeatureData* data = fillet ? fillet->GetData() : nullptr;
        if (!data)
            continue;
        AQVList<int> one, two;
        util.KeepFacesInList(data->GetSide1Faces(), walls, one);
        util.KeepFacesInList(data->GetSide2Faces(), walls, two);
        if (one.GetCount() == 0 || two.GetCount() == 0)
            continue;
        kept.Add(fillet);
        // The first blend face stands for the fillet in the SFF list; a fillet without blend faces
        // is kept but adds no SFF.
        if (data->GetBlendFaces().GetCount() > 0)
            sffs.AddUnique(data->GetBlendFaces()[0]);
    }
    record->m_sffFaces = sffs;
    record->m_sideFillets = kept;
}

// Applies to records with exactly two planar CSFs and at least three SSFs, and needs one of the
// CSFs to have exactly two concave outer co-edges.
void CMfgMcPocketMapper::NarrowThroughWalls(CMfgFeature* parent, CMfgMcPocketInfo* record) {
    if (!record || record->m_ssfFaces.GetCount() < 3 || record->m_csfFaces.GetCount() != 2 ||
        WallsParentHasVsfs(parent))
        return;
    const AQVList<int> csfs = record->m_csfFaces;
    if (!WallsIsPlanar(csfs[0]) || !WallsIsPlanar(csfs[1]))
        return;
    if (WallsConcaveOuterCoEdges(csfs[0]).GetCount() != 2 && WallsConcaveOuterCoEdges(csfs[1]).GetCount() != 2)
        return;
    if (HasConcaveNeighbourAtCsfJoint(csfs) == 1)
        return;
    // These are shared by both rounds, so the evidence may come from different CSFs: one edge
    // leading to SSF 5 on the first and one leading outside the SSFs on the second leave 5 as the
    // sole SSF.
    int found = 0, inSsf = 0, elsewhere = 0;
    for (int i = 0; i < csfs.GetCount(); ++i) {
        FindThroughEndFace(record, csfs[i], found, inSsf, elsewhere);
        if (inSsf && elsewhere && found != 0) {
            // If the first round already narrows the list, the second can find no SSF but the one
            // that was kept, so it repeats the same result.
            record->m_ssfFaces.RemoveAll();
            record->m_ssfFaces.Add(found);
            RebuildSideFillets(record);
        }
    }
}
