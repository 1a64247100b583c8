// Open ends of through pockets: the wall chain of a through record with one SSF face is an open
// chain; at its SSF end the SSF face may become a wall (and the face beyond it the new end), at
// its far end the face across the edge opposite the last wall's neighbour edge (through a blend
// when there is one) joins the SSF list and the chain.
#include <cmath>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVUnitVector.h"
#include "grouping/CMfgFeatureGrouper.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "pockets/model/McPocketAttribs.h"
#include "profiles/QVFaceUtil.h"

namespace {

constexpr double kHalfPi = 1.5707963267949;
constexpr double kPi = 3.14159265358979;

int IsPlanar(int face) { return face != 0 && GetFaceSurfaceKind(QVFace(face)) == 0 ? 1 : 0; }

// The angle is in radians between the two plane normals, so faces looking the same way give 0 and
// faces looking in opposite ways give pi. Both faces must be planar, which the callers check
// first.
double NormalAngle(int a, int b) {
    double angle = 0.0;
    QVVector(QVFace(a).GetPlaneNormal()).angle(QVFace(b).GetPlaneNormal(), angle);
    return angle;
}

// Adds the face to the ring next to the end: in front for end index 0, else behind.
void AddAtEnd(AQVList<int>& ring, int face, int endIndex) {
    if (endIndex == 0)
        ring.InsertAt(face, 0);
    else
        ring.Add(face);
}

// Makes the face an SSF and nothing else among these three lists. The ring is not touched: a
// caller whose face is not in it yet adds it there itself.
void MakeSideFace(CMfgMcPocketInfo* record, int face) {
    record->m_ssfFaces.AddUnique(face);
    record->m_sffFaces.Remove(face);
    record->m_csfFaces.Remove(face);
}

// The coedge of the end wall opposite its edge with its neighbour in the ring, when it is neither
// the next nor the previous coedge of that edge; null otherwise.
QVCoEdge EndCoEdge(const CMfgMcPocketInfo* record, int endIndex) {
    const AQVList<int>& ring = record->m_ninthFaces;
    const int n = ring.GetCount();
    if (n < 2)
        return QVCoEdge();
    const int f = ring[endIndex];
    // endIndex has to be 0 or the last index, since the neighbour is taken inward from that end.
    const int g = endIndex == 0 ? ring[1] : ring[endIndex - 1];
    QVCoEdge c = GetCoEdgeBetweenFaces(QVFace(f), QVFace(g), nullptr);
    if (c.IsNull())
        return QVCoEdge();
    // The coedge must run on the end wall's own loop; otherwise the opposite search and the next
    // and previous tests below would look at the neighbour's loop.
    if (c.GetFace().GetTag() != f)
        c = GetPartnerCoEdge(c);
    if (c.IsNull())
        return QVCoEdge();
    QVTagList opposite;
    GeomUtil().FindOppositeCoEdges(c, &opposite, 1, 0, 0);
    if (opposite.GetCount() == 0)
        return QVCoEdge();
    const QVCoEdge o(opposite[0]);
    // On a four-sided wall the opposite coedge is neither neighbour of c and passes. On a
    // three-sided loop each other coedge touches c, so the wall has no far edge to continue
    // across.
    if (o.GetTag() == c.GetNext().GetTag() || o.GetTag() == CoEdgePrevious(c).GetTag())
        return QVCoEdge();
    return o;
}

} // namespace

// The SSF end is settled first, because the far end is handled only while the record has exactly
// one SSF. A face added at the far end raises that count to 2 and ends the work, unless it is
// promoted to a wall: that brings the count back to 1, and one more face is then sought beyond it.
void CMfgMcPocketMapper::ExtendOpenEnds(CMfgFeature* oldFeature, CMfgMcPocketInfo* record) {
    if (!record || record->m_endType != 3)
        return;
    if (record->m_ssfFaces.GetCount() == 1)
        RevisitSideEnd(record);
    int promoted = 0;
    ExtendOpenEnd(oldFeature, record, promoted);
    if (promoted == 1)
        ExtendOpenEnd(oldFeature, record, promoted);
}

void CMfgMcPocketMapper::RevisitSideEnd(CMfgMcPocketInfo* record) {
    if (!record)
        return;
    const AQVList<int>& ring = record->m_ninthFaces;
    const int n = ring.GetCount();
    if (n < 2)
        return;
    // The SSF is looked for at the back of the ring; when it is not there, the front entry is
    // taken as the side end.
    const int e = record->m_ssfFaces.Find(ring[n - 1]) ? n - 1 : 0;
    const int f = ring[e];
    if (ParallelToCsf(record, f) == 1)
        return;
    const int g = e == 0 ? ring[1] : ring[e - 1];
    // The neighbour already runs parallel to another CSF, so it takes over as the side face and
    // the end face leaves the SSFs.
    if (ParallelToCsf(record, g) == 1) {
        record->m_ssfFaces.Remove(f);
        MakeSideFace(record, g);
        return;
    }
    if (PromoteSideFace(record, f, g) == 1) {
        const QVCoEdge o = EndCoEdge(record, e);
        // The promotion has just moved f from the SSFs to the CSFs. If no face closes the end
        // beyond it, the move is undone, so that the record keeps the single SSF that
        // ExtendOpenEnd needs.
        if (!o.IsNull() && AddFaceBeyondSide(record, o, e) == 0) {
            record->m_ssfFaces.AddUnique(f);
            record->m_csfFaces.Remove(f);
        }
    }
}

void CMfgMcPocketMapper::ExtendOpenEnd(CMfgFeature* oldFeature, CMfgMcPocketInfo* record, int& promoted) {
    if (!record || record->m_endType != 3 || record->m_ssfFaces.GetCount() != 1)
        return;
    const AQVList<int>& ring = record->m_ninthFaces;
    const int n = ring.GetCount();
    if (n < 2)
        return;
    // The far end is the one away from the SSF: for a ring {s, a, b} with SSF s it is index 2, for
    // {a, b, s} it is index 0.
    const int e = record->m_ssfFaces.Find(ring[0]) ? n - 1 : 0;
    const QVCoEdge o = EndCoEdge(record, e);
    if (!o.IsNull())
        AddFaceBeyondEnd(oldFeature, record, o, e, promoted);
}

// Looks at the face p across the far edge of end wall f. A p parallel to a CSF is handed to
// AddPerpendicularSideFace; a p that is a blend is crossed, and the face behind it takes its
// place. What remains joins the SSFs and the ring, and may then be promoted to a wall.
void CMfgMcPocketMapper::AddFaceBeyondEnd(CMfgFeature* oldFeature, CMfgMcPocketInfo* record, const QVCoEdge& o,
                                          int endIndex, int& promoted) {
    const int f = o.GetFace().GetTag();
    int p = o.GetAdjacentFace().GetTag();
    if (p == 0)
        return;
    if (ParallelToCsf(record, p) == 1) {
        AddPerpendicularSideFace(oldFeature, record, p, endIndex);
        return;
    }
    int b = 0;
    int beyond = 0;
    CflFeature* blend = nullptr;
    const int across = FaceAcrossBlend(p, f, beyond, blend);
    if (across == 1) {
        b = p;
        if (ParallelToCsf(record, b) == 1)
            return;
        p = beyond;
    }
    AQVList<int> known;
    record->CollectFaces(known);
    // A face the record already holds would enter the ring a second time, so it ends the search,
    // as does one that does not fit the axis.
    if (p == 0 || known.Find(p) || record->m_ssfFaces.Find(p) || IsAxisCompatibleFace(p, record) == 0)
        return;
    if (across == 1) {
        AddThroughBlend(record, b, p, blend, endIndex);
    } else {
        if (IsPlanar(f) && IsPlanar(p)) {
            // Pi / 10 is 18 degrees, so plane normals between 72 and 108 degrees apart are turned
            // away: 80 is refused and 60 is accepted. The test applies only where the two faces
            // meet without a blend.
            const double a = NormalAngle(f, p);
            if (a > kHalfPi - kPi / 10.0 && a < kHalfPi + kPi / 10.0)
                return;
        }
        record->m_ssfFaces.AddUnique(p);
        AddAtEnd(record->m_ninthFaces, p, endIndex);
    }
    // The second pass arrives with promoted already 1, so its face stays an SSF and the chain
    // stops growing.
    if (promoted == 0)
        promoted = PromoteSideFace(record, p, f);
}

// The lists ignore duplicates but the ring does not, so the face must be new to the record; both
// callers check that before they come here.
void CMfgMcPocketMapper::AddThroughBlend(CMfgMcPocketInfo* record, int blendFace, int face, CflFeature* blend,
                                         int endIndex) {
    record->m_ssfFaces.AddUnique(face);
    record->m_sffFaces.AddUnique(blendFace);
    if (blend)
        record->m_sideFillets.AddUnique(blend);
    // Outward from the end wall the ring reads wall, blend face, face.
    if (endIndex == 0) {
        // The blend face goes in first and is then pushed back by the face: {w, ...} becomes {b,
        // w, ...} and then {face, b, w, ...}.
        record->m_ninthFaces.InsertAt(blendFace, 0);
        record->m_ninthFaces.InsertAt(face, 0);
    } else {
        record->m_ninthFaces.Add(blendFace);
        record->m_ninthFaces.Add(face);
    }
}

// Answers 1 when the end is closed, and RevisitSideEnd undoes its promotion on 0. The adjacent
// face is tried as an end cap first, and only when it fails is it crossed as a blend.
int CMfgMcPocketMapper::AddFaceBeyondSide(CMfgMcPocketInfo* record, const QVCoEdge& o, int endIndex) {
    const int f = o.GetFace().GetTag();
    int p = o.GetAdjacentFace().GetTag();
    if (p == 0)
        return 0;
    if (TakeEndCapFace(record, p, endIndex) == 1)
        return 1;
    int beyond = 0;
    CflFeature* blend = nullptr;
    if (FaceAcrossBlend(p, f, beyond, blend) != 1)
        return 0;
    const int b = p;
    if (TakeEndCapFace(record, b, endIndex) == 1)
        return 0;
    p = beyond;
    if (p == 0)
        return 0;
    if (TakeEndCapFace(record, p, endIndex) == 1)
        return 1;
    // A face beyond the blend that is no end cap still closes the end when it is new to the record
    // and fits the axis: it joins with its blend, as at the far end.
    AQVList<int> known;
    record->CollectFaces(known);
    if (known.Find(p) || record->m_ssfFaces.Find(p) || IsAxisCompatibleFace(p, record) == 0)
        return 0;
    AddThroughBlend(record, b, p, blend, endIndex);
    return 1;
}

int CMfgMcPocketMapper::TakeEndCapFace(CMfgMcPocketInfo* record, int face, int endIndex) {
    if (!record || face == 0)
        return 0;
    if (ParallelToCsf(record, face) == 1) {
        // A face that is already an SSF counts as taken and is not added to the ring again.
        if (record->m_ssfFaces.Find(face))
            return 1;
        MakeSideFace(record, face);
        AddAtEnd(record->m_ninthFaces, face, endIndex);
        return 1;
    }
    if (record->m_ninthFaces.GetCount() > 2 && IsPlanar(face) && TakePerpendicularEnds(record, face, endIndex) == 1)
        return 1;
    return 0;
}

// Compares the candidate with q, the face across the far edge of the ring's first wall. When both
// are planar and their normals are square to each other within QV_RESABS, the two become the
// pocket's side faces, one at each end.
int CMfgMcPocketMapper::TakePerpendicularEnds(CMfgMcPocketInfo* record, int face, int endIndex) {
    if (!record)
        return 0;
    if (record->m_ssfFaces.Find(face))
        return 1;
    if (!IsPlanar(face) || record->m_ninthFaces.GetCount() <= 2)
        return 0;
    AQVList<int>& ring = record->m_ninthFaces;
    QVCoEdge c = GetCoEdgeBetweenFaces(QVFace(ring[0]), QVFace(ring[1]), nullptr);
    if (c.IsNull())
        return 0;
    if (c.GetFace().GetTag() != ring[0])
        c = GetPartnerCoEdge(c);
    QVTagList opposite;
    GeomUtil().FindOppositeCoEdges(c, &opposite, 1, 0, 0);
    if (opposite.GetCount() == 0)
        return 0;
    const int q = QVCoEdge(opposite[0]).GetAdjacentFace().GetTag();
    if (!IsPlanar(q))
        return 0;
    if (!(std::fabs(NormalAngle(q, face) - kHalfPi) < QV_RESABS))
        return 0;
    MakeSideFace(record, face);
    AddAtEnd(ring, face, endIndex);
    if (!record->m_ssfFaces.Find(q)) {
        MakeSideFace(record, q);
        // q goes to the end opposite the candidate: with endIndex 3 the ring becomes {q, ...,
        // face}.
        AddAtEnd(ring, q, endIndex == 0 ? 1 : 0);
    }
    return 1;
}

// Finds the blend through the attribute on its face and picks the first face of the side that does
// not hold the wall: with sides {w} and {x, y}, wall w gives x. beyond and blend are written only
// with answer 1.
int CMfgMcPocketMapper::FaceAcrossBlend(int blendFace, int wall, int& beyond, CflFeature*& blend) {
    McPocketCflFaceAttribute* mark = GetMcPocketCflFaceAttribute(blendFace);
    CflFeature* feature = mark ? mark->GetFeature() : nullptr;
    if (!feature || !feature->GetData())
        return 0;
    const QVCoEdge c = GetCoEdgeBetweenFaces(QVFace(wall), QVFace(blendFace), nullptr);
    if (c.IsNull())
        return 0;
    if (c.GetConvexity() == 0 && !IsPlanar(blendFace))
        return 0;
    const AQVList<int>& one = feature->GetData()->GetSide1Faces();
    const AQVList<int>& two = feature->GetData()->GetSide2Faces();
    if (one.GetCount() == 0 || two.GetCount() == 0)
        return 0;
    if (one.Find(wall)) {
        beyond = two[0];
    } else if (two.Find(wall)) {
        beyond = one[0];
    } else {
        return 0;
    }
    blend = feature;
    return 1;
}

// Kinds 0 and 4 fit without a look at the axis, while a cone or torus must have its own axis
// parallel to the pocket's. A face whose parameters cannot be read counts as unfit.
int CMfgMcPocketMapper::IsAxisCompatibleFace(int face, CMfgMcPocketInfo* record) {
    if (!record || face == 0)
        return 0;
    const QVUnitVector axis(record->m_axis[0], record->m_axis[1], record->m_axis[2]);
    switch (GetFaceSurfaceKind(QVFace(face))) {
    case 0:
    case 4:
        return 1;
    case 1: {
        QVPosition position;
        double radius = 0.0, halfAngle = 0.0;
        QVUnitVector coneAxis;
        if (MILFace(face).GetConeParams(position, radius, halfAngle, coneAxis).GetStatus() != MIL_OK)
            return 0;
        return parallel(coneAxis, axis) != 0 ? 1 : 0;
    }
    case 3: {
        QVPosition centre;
        double major = 0.0, minor = 0.0;
        QVUnitVector torusAxis;
        if (GetFaceTorusParams(face, centre, major, minor, torusAxis) == 0)
            return 0;
        return parallel(torusAxis, axis) != 0 ? 1 : 0;
    }
    default:
        return 0;
    }
}

int CMfgMcPocketMapper::PromoteSideFace(CMfgMcPocketInfo* record, int face, int wall) {
    if (!record || !IsPlanar(face) || !IsPlanar(wall) || ParallelToCsf(record, face) == 1)
        return 0;
    const double a = NormalAngle(face, wall);
    // The limit is 45 plus 6 degrees, so normals 50 degrees apart still pass and 52 do not.
    if (!(a < 0.78539816339745 + kPi / 30.0))
        return 0;
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    if (GeomUtil().AnyCoEdgeConcave(outer))
        return 0;
    // The face changes lists but keeps its place in the ring. Answer 1 tells the caller that the
    // end is a wall again.
    record->m_ssfFaces.Remove(face);
    record->m_csfFaces.AddUnique(face);
    return 1;
}

int CMfgMcPocketMapper::ParallelToCsf(CMfgMcPocketInfo* record, int face) {
    if (!record || !IsPlanar(face))
        return 0;
    const QVUnitVector n = QVFace(face).GetPlaneNormal();
    for (int i = 0; i < record->m_csfFaces.GetCount(); ++i) {
        const int csf = record->m_csfFaces[i];
        // The face itself is skipped, so a face that is already a CSF is compared only with the
        // others and never matches itself.
        if (csf == face || !IsPlanar(csf))
            continue;
        if (parallel(QVFace(csf).GetPlaneNormal(), n) == 1)
            return 1;
    }
    return 0;
}
