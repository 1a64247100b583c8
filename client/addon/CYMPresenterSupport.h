// Steps that several presenters share.
#pragma once

#include "addon/YMQVModule.h"

class IKIVUPARAInterface;
class QVProfileSegment;

namespace ymqv {

// The "Wire Body" nodes of the wall-chain records of a hole chain's member holes, drawn by the
// active part's kernel session object; nothing without one (or without member holes).
void AddWireBodyNodes(CMfgFeature* chain, HTREEITEM item, IKIVUEnt* chainGroup);

// The wire body of a profile segment's curve between its start and end positions, drawn by the
// kernel session object; null without a session, a curve, its interval or its wire body.
// The node "<name><number>" of a feature under the parent (item), with a group of its own (red when
// selected, else bronze) that goes into the parent's group and holds the feature's faces; false,
// with nothing made, without the feature, an active tree or a group.
bool AddFeatureGroupNode(CMfgFeature* feature, const CString& name, HTREEITEM parent, unsigned number,
                         HTREEITEM& item);

// The segment drawn as the edges of a wire body made along its curve; wire, when given, receives the
// wire body's tag, under which the drawing is registered in the scene.
IKIVUEnt* DrawProfileSegment(IKIVUPARAInterface* session, const QVProfileSegment* segment, int* wire = nullptr);

}  // namespace ymqv
