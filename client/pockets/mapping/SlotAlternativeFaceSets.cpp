// The face sets that the slot alternatives are assembled from: neighbours of a face list (also
// through one blend face), the faces opposite a slot's floor on its walls, bottom blends that run
// into another blend, and the faces at the open ends of a through pocket's wall chain.
#include <cmath>

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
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
#include "pockets/model/McPocketRecognitionContext.h"
#include "profiles/QVFaceUtil.h"

namespace {

// Walks the boundary co-edges of faces, steps across them to the adjacent faces and sorts what it
// finds into lists. The collectors append to the caller's result without clearing it, and they
// read the pocket record without writing to it. SideFaceClosesWalls and CollectOpenEndFaces treat
// m_ninthFaces as an ordered chain whose first and last entries are its ends, so its order
// matters. CollectOpenEndFaces asks SideFaceClosesWalls first, because a closed chain has no open
// ends.
constexpr double kDegree = 3.14159265358979 / 180.0;

// Inner loops are left out, so a face reached only across the rim of a hole does not count as a
// neighbour in the collectors below.
QVTagList FaceSetOuterCoEdges(int face) {
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    return outer;
}

// Null means the face carries no fillet mark, or a mark without a feature; callers use that as the
// test for "not a blend".
CflFeature* FaceSetBlend(int face) {
    McPocketCflFaceAttribute* mark = GetMcPocketCflFaceAttribute(face);
    return mark ? mark->GetCflFeature() : nullptr;
}

// The zero tag is tested first, so the surface kind is never asked of a missing face.
int FaceSetIsPlanar(int face) { return face != 0 && GetFaceSurfaceKind(QVFace(face)) == 0 ? 1 : 0; }

int Borders(int face, int other) {
    return !GetCoEdgeBetweenFaces(QVFace(face), QVFace(other), nullptr).IsNull() ? 1 : 0;
}

// A cylinder or cone whose normal at an inner point points away from its axis.
int IsConvexRoundFace(int face) {
    if (GetFaceSurfaceKind(QVFace(face)) != 1)
        return 0;
    QVPosition a;
    double radius = 0.0, half = 0.0;
    QVUnitVector d;
    if (MILFace(face).GetConeParams(a, radius, half, d).GetStatus() != MIL_OK)
        return 0;
    const QVPosition p = GetFaceInteriorPoint(QVFace(face));
    const QVUnitVector n = McPocketRecognitionContext().GetFaceNormalAtPosition(QVFace(face), p);
    // The foot is p dropped onto the axis. With a = (0,0,0), d = (0,0,1) and p = (3,0,5) the dot
    // product is 5, the foot is (0,0,5) and p - foot is (3,0,0). A normal of (1,0,0) then gives 1,
    // a convex face; (-1,0,0) gives -1, a hollow one.
    const QVPosition foot = a + QVVector(d) * (QVVector(d) % (p - a));
    return QVVector(normalise(p - foot)) % QVVector(n) > 0.0 ? 1 : 0;
}

// Two planes whose normals lie between 85 and 95 degrees apart.
int ArePlanesNearlyPerpendicular(int a, int b) {
    if (!FaceSetIsPlanar(a) || !FaceSetIsPlanar(b))
        return 0;
    double angle = 0.0;
    QVVector(QVFace(a).GetPlaneNormal()).angle(QVVector(QVFace(b).GetPlaneNormal()), angle);
    // The tolerance narrows the window at both ends, so exactly 85 or 95 degrees fails. The window
    // is symmetric about 90, so flipping one normal (87 becomes 93) does not change the answer.
    return angle > 85 * kDegree + QV_RESABS && angle < 95 * kDegree - QV_RESABS ? 1 : 0;
}

int OuterEdgeCount(int face) { return FaceSetOuterCoEdges(face).GetCount(); }

} // namespace

// A neighbour that is no blend is taken if it is a candidate. A blend is either taken itself or
// crossed, once only: a second blend behind it is not crossed in turn. The faces beyond a blend
// can include the starting face, which therefore lands in the result when it is also a candidate.
void CMfgMcPocketMapper::CollectNeighbourFaces(const AQVList<int>& faces, const AQVList<int>& candidates,
                                               AQVList<int>& result) {
    if (faces.GetCount() == 0 || candidates.GetCount() == 0)
        return;
    QVFaceUtil util;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVTagList outer = FaceSetOuterCoEdges(faces[i]);
        AQVList<int> around;
        for (int c = 0; c < outer.GetCount(); ++c)
            around.AddUnique(QVCoEdge(outer[c]).GetAdjacentFace().GetTag());
        for (int k = 0; k < around.GetCount(); ++k) {
            const int r = around[k];
            CflFeature* blend = FaceSetBlend(r);
            if (!blend) {
                if (candidates.Find(r))
                    result.AddUnique(r);
                continue;
            }
            // A candidate blend without such a support is not taken here; it is crossed like any
            // other blend.
            if (blend->GetData() && blend->GetData()->HasSupportOtherThan1Or4() && candidates.Find(r)) {
                result.AddUnique(r);
                continue;
            }
            // Through the blend face to the candidates beyond it.
            const QVTagList beyondLoop = FaceSetOuterCoEdges(r);
            AQVList<int> beyond, kept;
            for (int c = 0; c < beyondLoop.GetCount(); ++c)
                beyond.AddUnique(QVCoEdge(beyondLoop[c]).GetAdjacentFace().GetTag());
            util.KeepFacesInList(beyond, candidates, kept);
            result.AddAllUnique(kept);
        }
    }
}

void CMfgMcPocketMapper::CollectFacesOppositeFloor(CMfgMillingFeature* feature, const AQVList<int>& faces,
                                                   AQVList<int>& result) {
    if (!feature)
        return;
    AQVList<int> cefs;
    feature->GetCEFs(cefs);
    QVFaceUtil util;
    GeomUtil geom;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int f = faces[i];
        QVTagList loop, shared;
        GetFaceLoopEdges(QVFace(f), &loop, nullptr);
        util.CollectCommonEdgesWithFace(f, cefs, shared);
        if (shared.GetCount() == 0)
            continue;
        // The first shared edge alone is the reference, even when the face meets the CEFs along
        // several.
        const QVCoEdge s(shared[0]);
        QVTagList candidates;
        const int previous = CoEdgePrevious(s).GetTag();
        const int next = s.GetNext().GetTag();
        for (int c = 0; c < loop.GetCount(); ++c) {
            if (loop[c] == s.GetTag())
                continue;
            // With one shared edge, its two loop neighbours start at its ends and run away from
            // it, so they are no opposite side. In a four-sided wall s, next, o, previous only o
            // remains. With two or more shared edges the neighbours stay in.
            if (shared.GetCount() == 1 && (loop[c] == previous || loop[c] == next))
                continue;
            candidates.push(loop[c]);
        }
        // Measured from the face's tangent plane at the CEF edge: a planar face with more than
        // one coedge left has no opposite face.
        QVCoEdge opposite;
        geom.FindFarthestCoEdgeFromPlane(s, candidates, opposite);
        if (!opposite.IsNull() && opposite.GetAdjacentFace().GetTag() != 0)
            result.Add(opposite.GetAdjacentFace().GetTag());
    }
}

// Takes the first blend face of a bottom fillet when that face borders a CEF, one support side
// lies wholly on CEFs, and the first face of the other side is itself a blend.
void CMfgMcPocketMapper::CollectCornerBottomBlends(CMfgMcPocketInfo* record, AQVList<int>& result) {
    if (!record)
        return;
    const AQVList<int>& cefs = record->m_cefFaces;
    for (int i = 0; i < record->m_bottomFillets.GetCount(); ++i) {
        CflFeature* f = record->m_bottomFillets[i];
        if (!f || !f->GetData())
            continue;
        CflFeatureData* data = f->GetData();
        const int b = data->GetBlendFaces().FirstOrZero();
        bool onFloor = false;
        for (int c = 0; c < cefs.GetCount() && !onFloor; ++c)
            onFloor = Borders(b, cefs[c]) == 1;
        // Both sides must hold a face: allFloor would be true for an empty side, and entry 0 of
        // the opposite side is read below.
        if (!onFloor || data->GetSide1Faces().GetCount() == 0 || data->GetSide2Faces().GetCount() == 0)
            continue;
        auto allFloor = [&](const AQVList<int>& side) {
            for (int k = 0; k < side.GetCount(); ++k)
                if (!cefs.Find(side[k]))
                    return false;
            return true;
        };
        // Stays 0, and the fillet is passed over, when neither side lies wholly on CEFs. With side
        // 1 = {10, 11}, both CEFs, and side 2 = {20, 21}, w is 20.
        int w = 0;
        if (allFloor(data->GetSide1Faces()))
            w = data->GetSide2Faces()[0];
        else if (allFloor(data->GetSide2Faces()))
            w = data->GetSide1Faces()[0];
        if (w != 0 && FaceSetBlend(w))
            result.Add(b);
    }
}

int CMfgMcPocketMapper::SideFaceClosesWalls(CMfgMcPocketInfo* record) {
    if (!record)
        return 0;
    const AQVList<int>& w = record->m_ninthFaces;
    const int n = w.GetCount();
    // Four entries keep the first two and the last two apart, so the indices below never overlap.
    if (n < 4 || record->m_ssfFaces.GetCount() != 1)
        return 0;
    const int s = record->m_ssfFaces[0];
    // If the side face is itself an end of the chain, the entry next to it stands in. For w = {7,
    // 1, 2, 3} and s = 7, a is 1 and z is 3, and the chain is closed if both border 7.
    const int a = w[0] == s ? w[1] : w[0];
    const int z = w[n - 1] == s ? w[n - 2] : w[n - 1];
    return Borders(a, s) && Borders(z, s) ? 1 : 0;
}

// Returns 1 when end faces were found; on 0 the result is left untouched.
int CMfgMcPocketMapper::CollectOpenEndFaces(CMfgMcPocketInfo* record, AQVList<int>& result) {
    if (!record || record->m_ninthFaces.GetCount() < 4 || SideFaceClosesWalls(record) == 1)
        return 0;
    const AQVList<int>& w = record->m_ninthFaces;
    const int n = w.GetCount();
    const int w0 = w[0], w1 = w[1], wz = w[n - 1], wy = w[n - 2];
    const int convex1 = IsConvexRoundFace(w1), convex2 = IsConvexRoundFace(wy);
    // Between nearly square planar ends, a convex neighbour counts as open only if its outer loop
    // does not have four co-edges. One open end is enough to go on, and then both convex
    // neighbours are gathered: with 4 co-edges on w1 and 5 on wy, all four faces are taken.
    if (FaceSetIsPlanar(w0) && FaceSetIsPlanar(wz) && ArePlanesNearlyPerpendicular(w0, wz)) {
        const bool open1 = convex1 && OuterEdgeCount(w1) != 4;
        const bool open2 = convex2 && OuterEdgeCount(wy) != 4;
        if (!open1 && !open2)
            return 0;
    }
    AQVList<int> found;
    if (convex1) {
        found.AddUnique(w0);
        found.AddUnique(w1);
    }
    if (convex2) {
        found.AddUnique(wz);
        found.AddUnique(wy);
    }
    if (!FaceSetIsPlanar(w0))
        found.AddUnique(w0);
    if (!FaceSetIsPlanar(wz))
        found.AddUnique(wz);
    // Tested before the side faces join, since they would otherwise make the list non-empty
    // without any open end.
    if (found.GetCount() == 0)
        return 0;
    found.AddAllUnique(record->m_ssfFaces);
    result.AddAllUnique(found);
    return 1;
}
