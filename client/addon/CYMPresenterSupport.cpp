#include "addon/CYMPresenterSupport.h"

#include "MIL/para/MDL/kvuPARAInterface.h"
#include "addon/CYMHostAccess.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgWallChainFeature.h"
#include "interfaces/IKIVUEnt.h"
#include "interfaces/IKIVUScene.h"

namespace ymqv {

void AddWireBodyNodes(CMfgFeature* chain, HTREEITEM item, IKIVUEnt* chainGroup) {
    CMfgHoleChain* holeChain = dynamic_cast<CMfgHoleChain*>(chain);
    CYMActivePart part;
    IKIVUScene* scene = ActiveScene();
    if (!holeChain || !scene || !CYMGetActivePart(part) || !part.session) return;
    CMfgPtrList holes;
    holeChain->GetHoleFeatures(holes);
    for (CMfgPtrList::POSITION pos = holes.GetHeadPosition(); pos;) {
        CMfgFeature* hole = static_cast<CMfgFeature*>(holes.GetNext(pos));
        CMfgWallChainFeature* record = nullptr;
        if (hole) hole->GetWallChain(record);
        if (!record) continue;
        AQVList<int> bodies;
        record->GetBodies(bodies);
        IKIVUEnt* last = nullptr;
        for (int i = 0; i < bodies.GetCount(); ++i) {
            IKIVUEnt* group = MakeGroup(kYMSubGroupId, chain, kCyan, kRed);
            if (!group) continue;
            if (IKIVUEnt* drawn = part.session->RenderBodyEdges(bodies[i], 0, nullptr)) group->AddMembers(1, &drawn);
            InsertNode("Wire Body", item, group, 9, true);
            if (chainGroup) chainGroup->AddMembers(1, &group);
            last = group;
        }
        if (last) scene->AddToAuxList(last);
    }
}

}  // namespace ymqv
