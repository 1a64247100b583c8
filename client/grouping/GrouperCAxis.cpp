// C-axis pocket regrouping: pockets cut into a cylinder with walls in planes through its axis are
// mapped again from their own faces, and a C-axis feature covering the same faces takes the
// pocket's place in the list and in the relation graph.
#include <memory>

#include "MIL/para/MDL/MDLEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "grouping/CMfgFeatureGrouper.h"
#include "grouping/CMfgGroupingMapper.h"
#include "grouping/GrouperSupport.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/GeomUtil.h"

namespace gs = groupingsupport;

namespace {

// The samples taken along a wall's floor edge.
constexpr int kRadialSamples = 40;

AQVList<int> AllFaceSet(CMfgFeature* f) {
    AQVList<int> faces;
    if (CMfgMillingFeature* m = gs::AsMilling(f)) m->GetAllFaces(faces);
    return faces;
}

int SameMembers(const AQVList<int>& x, const AQVList<int>& y) {
    if (x.GetCount() != y.GetCount()) return 0;
    for (int i = 0; i < x.GetCount(); ++i)
        if (!y.Find(x[i])) return 0;
    return 1;
}

}  // namespace

CMfgGroupingMapper* CMfgFeatureGrouper::AcquireMapper(std::unique_ptr<CMfgGroupingMapper>& made) {
    if (m_pMapper) return m_pMapper;
    if (CMfgGroupingMapperFactory factory = FindGroupingMapperFactory()) made.reset(factory());
    return made.get();
}

void CMfgFeatureGrouper::RegroupCAxisPockets(int body, CMfgPtrList& features, int flag) {
    if (flag == 0 || !m_pOptions) return;
    for (CMfgFeature* F : gs::Items(features)) {
        if (F->GetType() != 4) continue;
        CMfgFeature* R = nullptr;
        if (!RemapAsCAxisFeature(F, R, body) || !R) continue;
        gs::RemoveFromList(features, F);
        TransferRelations(F, R, 0, 1);
        features.AddTail(R);
        delete F;
    }
}

int CMfgFeatureGrouper::RemapAsCAxisFeature(CMfgFeature* F, CMfgFeature*& R, int body) {
    R = nullptr;
    if (!F || body == 0 || !m_pOptions || !IsCAxisCandidate(F)) return 0;
    std::unique_ptr<CMfgGroupingMapper> made;
    CMfgGroupingMapper* mapper = AcquireMapper(made);
    if (!mapper) return 0;
    CMfgPtrList mapped;
    const int any = mapper->MapFaces(AllFaceSet(F), body, mapped, m_pOptions);
    for (CMfgFeature* N : gs::Items(mapped)) {
        if (any && !R && N->GetType() == 5 && HasSameFaces(F, N)) {
            R = N;
            continue;
        }
        TransferRelations(N, nullptr, 0, 0);
        delete N;
    }
    return R ? 1 : 0;
}

int CMfgFeatureGrouper::IsCAxisCandidate(CMfgFeature* F) {
    CMfgMillingFeature* m = gs::AsMilling(F);
    if (!m || F->GetType() != 4 || m->HasIslands() || !gs::ChildrenOf(F).empty()) return 0;
    return AreWallsRadial(gs::UnionOf(gs::Cef(m), gs::Sef(m)), gs::Csf(m));
}

int CMfgFeatureGrouper::AreWallsRadial(const AQVList<int>& floors, const AQVList<int>& walls) {
    if (floors.GetCount() == 0) return 0;
    const int G = floors[0];
    QVPosition A(0, 0, 0);
    double radius = 0.0, halfAngle = 0.0;
    QVUnitVector d(0, 0, 0);
    // Only a cylinder or a cone without taper has an axis the walls can run to; any other floor
    // (a plane, above all) leaves the pocket as it is. A planar floor would pass the coplanarity
    // test at every sample (it gives no axis), so every planar pocket of a part would be mapped
    // again; the mapper machines a planar floor along its normal and finds the same pocket, at
    // several times the cost of the whole run on real parts.
    if (MILFace(G).GetConeParams(A, radius, halfAngle, d).GetStatus() != MIL_OK) return 0;
    if (QVVector(d).len() <= QV_RESNOR || std::fabs(halfAngle) > 1e-8) return 0;
    GeomUtil geometry;
    for (int i = 0; i < walls.GetCount(); ++i) {
        const QVCoEdge c = GetCoEdgeBetweenFaces(QVFace(walls[i]), QVFace(G), nullptr);
        if (c.IsNull()) return 0;
        QVTagList opposite;
        geometry.FindOppositeCoEdges(c, &opposite, 0, 0, 0);
        if (opposite.num_entry() == 0) return 0;
        const MDLEdge o(QVCoEdge(opposite[0]).GetEdge().GetTag());
        double t0 = 0.0, t1 = 0.0;
        if (!CoEdgeParamRange(c, t0, t1)) return 0;
        for (int j = 0; j <= kRadialSamples; ++j) {
            const QVPosition P = CoEdgePositionAtParam(c, t0 + j * (t1 - t0) / kRadialSamples);
            QVPosition Q;
            double t = 0.0;
            if (o.GetClosestPointOn(P, Q, t).GetStatus() != MIL_OK) return 0;
            // The wall lies in a plane through the axis when P - A, P - Q and d are coplanar.
            if (std::fabs((P - A) % ((P - Q) * QVVector(d))) > QV_RESABS) return 0;
        }
    }
    return 1;
}

int CMfgFeatureGrouper::HasSameFaces(CMfgFeature* F, CMfgFeature* N) {
    if (!F || !N) return 0;
    if (F->GetCategory() == 4) {
        AQVList<int> x, y;
        F->GetFaces(x);
        if (CMfgMillingFeature* m = gs::AsMilling(F)) x = gs::UnionOf(x, gs::SheetFaces(m));
        N->GetFaces(y);
        return SameMembers(x, y);
    }
    return HaveMatchingFaces(F, N);
}

int CMfgFeatureGrouper::HaveMatchingFaces(CMfgFeature* F, CMfgFeature* N) {
    CMfgMillingFeature* f = gs::AsMilling(F);
    CMfgMillingFeature* n = gs::AsMilling(N);
    if (!f || !n) return 0;
    const AQVList<int> fSef = gs::Sef(f), nSef = gs::Sef(n);
    if (!SameMembers(gs::Without(AllFaceSet(F), fSef), gs::Without(AllFaceSet(N), nSef))) return 0;
    if (fSef.GetCount() != nSef.GetCount()) return 0;
    for (int i = 0; i < fSef.GetCount(); ++i) {
        int found = 0;
        for (int j = 0; j < nSef.GetCount() && !found; ++j)
            found = AreFacesOnSameSurfaceEx(QVFace(fSef[i]), QVFace(nSef[j]));
        if (!found) return 0;
    }
    return 1;
}
