// The turning axis of a mill-turn run applied to a feature chain: blend faces of the run that turn
// about the axis belong to the turned outline, not to a pocket's top or bottom blends, and a slot
// made of a floor alone around a face turning about the axis is no slot.
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "featuremodel/CMfgFeature.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVUnitVector.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"
#include "process/CMfgLocalProcess.h"

namespace {

// Each component within QV_RESABS.
bool SameDirection(const QVVector& a, const QVVector& b) {
    return std::abs(a.x() - b.x()) < QV_RESABS && std::abs(a.y() - b.y()) < QV_RESABS &&
           std::abs(a.z() - b.z()) < QV_RESABS;
}

// The faces of the list that are no blend faces turning about the axis within the run's faces.
AQVList<int> WithoutCoaxialRunFaces(const AQVList<int>& faces, const AQVList<int>& runFaces,
                                    const QVUnitVector& direction, const QVPosition& point) {
    AQVList<int> kept;
    for (int i = 0; i < faces.GetCount(); ++i)
        if (!(runFaces.Find(faces[i]) && CMfgMcPocketMapper::IsFaceCoaxial(faces[i], direction, point) == 1))
            kept.AddUnique(faces[i]);
    return kept;
}

} // namespace

CMfgLocalProcess* CMfgMcPocketMapper::GetAxisLocalProcess() const {
    auto* local = dynamic_cast<CMfgLocalProcess*>(m_localProcess);
    return local && local->GetAxisFlag() == 1 ? local : nullptr;
}

int CMfgMcPocketMapper::ApplyLocalAxisToChain(CMfgFeature* feature) {
    if (!feature)
        return 0;
    CMfgLocalProcess* local = GetAxisLocalProcess();
    if (!local)
        return 1;
    CMfgPtrList chain;
    for (CMfgFeature* member = feature; member && !chain.Find(member);) {
        chain.AddTail(member);
        CMfgFeature* next = nullptr;
        member->GetNextFeature(next);
        member = next;
    }
    for (auto pos = chain.GetHeadPosition(); pos;) {
        auto* member = static_cast<CMfgFeature*>(chain.GetNext(pos));
        if (!member)
            continue;
        double direction[3] = {0.0, 0.0, 0.0};
        double point[3] = {0.0, 0.0, 0.0};
        local->GetCAxis(direction, point);
        DropCoaxialBlendFaces(member, QVUnitVector(direction[0], direction[1], direction[2]),
                              QVPosition(point[0], point[1], point[2]));
    }
    return 1;
}

void CMfgMcPocketMapper::DropCoaxialBlendFaces(CMfgFeature* feature, const QVUnitVector& direction,
                                               const QVPosition& point) {
    auto* local = dynamic_cast<CMfgLocalProcess*>(m_localProcess);
    auto* milling = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!local || !milling)
        return;
    AQVList<int> runFaces;
    local->GetFaceList(runFaces);
    AQVList<int> bffs, tffs;
    milling->GetBFFs(bffs);
    milling->GetTFFs(tffs);
    milling->SetBFFs(WithoutCoaxialRunFaces(bffs, runFaces, direction, point));
    milling->SetTFFs(WithoutCoaxialRunFaces(tffs, runFaces, direction, point));
}

int CMfgMcPocketMapper::IsFaceCoaxial(int face, const QVUnitVector& direction, const QVPosition& point) {
    if (face == 0)
        return 0;
    int kind = 7;
    int approximated = 0;
    QVPosition axisPoint;
    QVUnitVector axis;
    double first = 0.0, second = 0.0;
    if (!GetFaceSurfaceParamsEx(MILFace(face), kind, approximated, axisPoint, axis, first, second).IsOk())
        return 0;
    if (kind != 1 && kind != 2 && kind != 3 && kind != 6)
        return 0;
    const QVVector d(direction);
    const QVVector a(axis);
    if (!SameDirection(a, d) && !SameDirection(a, -1.0 * d))
        return 0;
    // The axis point lies on the axis line: the offset between the points runs along it, or is none.
    const QVVector offset = axisPoint - point;
    if (offset.len() < QV_RESABS)
        return 1;
    const QVVector u = QVVector(normalise(offset));
    return SameDirection(u, d) || SameDirection(u, -1.0 * d) ? 1 : 0;
}

int CMfgMcPocketMapper::FloorLoopMeetsCoaxialFace(CMfgFeature* feature, const QVUnitVector& direction,
                                                  const QVPosition& point) {
    auto* milling = dynamic_cast<CMfgMillingFeature*>(feature);
    if (!milling)
        return 0;
    AQVList<int> cefs, others;
    milling->GetCEFs(cefs);
    milling->GetSEFs(others);
    milling->GetCSFs(others);
    milling->GetVSFs(others);
    if (cefs.GetCount() != 1 || others.GetCount() != 0)
        return 0;
    QVTagList inner;
    GetFaceLoopEdges(QVFace(cefs[0]), nullptr, &inner);
    for (int i = 0; i < inner.GetCount(); ++i)
        if (IsFaceCoaxial(QVCoEdge(inner[i]).GetAdjacentFace().GetTag(), direction, point) == 1)
            return 1;
    return 0;
}
