/*
 * Turns feature data into scene groups and tree nodes for several presenters. The node builders
 * make a group first, insert the tree node with it, then join it to the parent's group, so tree
 * and scene keep the same nesting. Wire geometry is drawn through a kernel session object, and the
 * entities it returns become group members.
 */
#include "addon/CYMPresenterSupport.h"

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVProfileSegment.h"
#include "MIL/para/MDL/kvuPARAInterface.h"
#include "addon/CYMHostAccess.h"
#include "featuremodel/CMfgHoleChain.h"
#include "featuremodel/CMfgHoleFeature.h"
#include "featuremodel/CMfgWallChainFeature.h"
#include "interfaces/IKIVUEnt.h"
#include "interfaces/IKIVUScene.h"

namespace ymqv {

// A hole without a wall-chain record is skipped and the walk goes on. The new groups carry the
// chain, not the hole, as their feature.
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
        // With three bodies in one record and a group made for each, three nodes appear but just
        // the third group joins the auxiliary list.
        if (last) scene->AddToAuxList(last);
    }
}

bool AddFeatureGroupNode(CMfgFeature* feature, const CString& name, HTREEITEM parent, unsigned number,
                         HTREEITEM& item) {
    if (!feature || !ActiveTree()) return false;
    IKIVUEnt* group = MakeGroup(kYMFeatureGroupId, feature, kRed, kBronze);
    if (!group) return false;
    // item is written only once a group exists, so it has no new value when false is returned.
    item = InsertNode(Numbered(name, "%d", number), parent, group, 2, true);
    if (IKIVUEnt* parentGroup = GroupOfItem(parent)) parentGroup->AddMembers(1, &group);
    AddFaces(group, FaceTags(feature));
    return true;
}

IKIVUEnt* DrawProfileSegment(IKIVUPARAInterface* session, const QVProfileSegment* segment, int* wire) {
    if (!session || !segment || !segment->GetCurve()) return nullptr;
    double s[3], e[3];
    segment->GetStartPos(s);
    segment->GetEndPos(e);
    const QVPosition from(s[0], s[1], s[2]), to(e[0], e[1], e[2]);
    const QVCurve curve(segment->GetCurve());
    QVInterval interval;
    QVBody body;
    if (!GetCurveInterval(curve, interval, &from, &to) || !MakeCurveWireBody(curve, interval, body)) return nullptr;
    // Stored before rendering, so wire can be set even if the drawing comes back null; the earlier
    // null returns leave it untouched.
    if (wire) *wire = body.GetTag();
    return session->RenderBodyEdges(body.GetTag(), 0, nullptr);
}

}  // namespace ymqv
