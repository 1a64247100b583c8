/*
 * Keeps a list of feature descriptors and arranges them in a tree according to the relations
 * between their face sets. A descriptor with forward relations hangs under the last one it relates
 * to, and one without them hangs under the given parent. The list and the tree hold the same
 * pointers, so a removal has to update both before the descriptor is deleted. The other methods
 * select descriptors or apply their volume bodies to a solid, adding or subtracting according to
 * whether the feature is a depression.
 */
#include "parameterizers/descriptors/AQSCollection.h"

#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVFace.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/descriptors/AQS.h"

namespace {

// The first descriptor of the list whose face set is the given one.
AQS* DescriptorOfFaceSet(const AqvLinkList<AQS>& list, const AQVFeatureFaceSet* faceSet) {
    // Without this test a null face set would match a descriptor that has none.
    if (!faceSet)
        return nullptr;
    for (int i = 0; i < list.num_entry(); ++i) {
        AQS* d = list[i];
        if (d && d->GetFaceSet() == faceSet)
            return d;
    }
    return nullptr;
}

// Appends the item, null included.
void PushItem(AqvLinkList<AQS>& out, AQS* item) {
    out.List().push(item);
}

} // namespace

// Adds one entry per forward relation, null where the related face set has no descriptor in the
// list. The count therefore includes nulls, and users of the list must check each entry.
int CollectRelatedDescriptors(AQS* descriptor, const AqvLinkList<AQS>& list, AqvLinkList<AQS>& out) {
    if (!descriptor || !descriptor->GetFaceSet())
        return 0;
    int count = 0;
    for (AQVFeatureRelation* r = descriptor->GetFaceSet()->GetRelations(); r; r = r->next) {
        if (!IsForwardRelation(r->code))
            continue;
        PushItem(out, DescriptorOfFaceSet(list, r->related));
        ++count;
    }
    return count;
}

// Follows the forward relations until one leads to a descriptor with a lower id than its own. With
// id 5 and related ids 8, 3 and 9 it stops at 3; with 8 and 9 it runs to the end and returns 9. A
// relation without a descriptor resets the result to null.
AQS* FindRelatedDescriptor(AQS* descriptor, const AqvLinkList<AQS>& list) {
    if (!descriptor || !descriptor->GetFaceSet())
        return nullptr;
    const int n = descriptor->GetFaceSet()->GetId();
    int b = 0;
    AQS* found = nullptr;
    for (AQVFeatureRelation* r = descriptor->GetFaceSet()->GetRelations(); r; r = r->next) {
        if (!IsForwardRelation(r->code))
            continue;
        AQS* q = DescriptorOfFaceSet(list, r->related);
        if (q) {
            b = q->GetFaceSet()->GetId();
            found = q;
        } else {
            found = nullptr;
        }
        if (b < n)
            break;
    }
    return found;
}

AQSCollection::~AQSCollection() {
    for (int i = 0; i < m_descriptors.num_entry(); ++i)
        delete m_descriptors[i];
    m_descriptors.clear();
    if (m_body != 0)
        QVBody(m_body).DeleteBody();
    if (m_tree) {
        // The root descriptor is made by BuildTree and is not in the list, so the loop above does
        // not reach it. It has to be deleted while the tree node can still be read.
        delete m_tree->descriptor;
        DeleteFeatureTree(m_tree);
    }
}

// Builds the tree once; later calls keep the existing one. The root receives its own copy of the
// body because the destructor deletes m_body separately.
void AQSCollection::BuildTree() {
    if (m_tree)
        return;
    AQVFeatureFaceSet* rootSet = new AQVFeatureFaceSet;
    if (m_body != 0)
        rootSet->SetVolumeBody(QVBody(m_body).Copy().GetTag());
    AQS* root = new AQS(rootSet, nullptr, nullptr);
    m_tree = NewFeatureTreeRoot(root);
    // Placing one descriptor may place others through its relations. AddToTree passes over those
    // when their turn comes.
    for (int i = m_descriptors.num_entry() - 1; i >= 0; --i)
        AddToTree(m_descriptors[i], root);
}

namespace {

// The placing of one descriptor; descriptors being placed further up the recursion are not entered
// again, so that relations running in a circle end.
void PlaceInTree(AQVFeatureTreeNode* root, const AqvLinkList<AQS>& list, AQS* a, AQS* p,
                 std::vector<AQS*>& active) {
    if (!a || !p || !root)
        return;
    for (AQS* x : active)
        if (x == a)
            return;
    active.push_back(a);
    AqvLinkList<AQS> R;
    CollectRelatedDescriptors(a, list, R);
    if (R.num_entry() == 0) {
        AppendFeatureTreeChild(root, p, a);
    } else {
        // Related descriptors go in first, because a needs its parent in the tree. If a relates to
        // B and C, both are placed and a becomes a child of C, the last entry.
        for (int i = 0; i < R.num_entry(); ++i) {
            AQS* r = R[i];
            if (r && !FindFeatureTreeNode(root, r))
                PlaceInTree(root, list, r, p, active);
        }
        AQS* last = R[R.num_entry() - 1];
        if (last && FindFeatureTreeNode(root, last) && !FindFeatureTreeNode(root, a))
            AppendFeatureTreeChild(root, last, a);
    }
    // Only descriptors on the current path are barred, so this one may be reached again from
    // another branch.
    active.pop_back();
}

} // namespace

void AQSCollection::AddToTree(AQS* descriptor, AQS* parent) {
    if (!descriptor || !parent || FindFeatureTreeNode(m_tree, descriptor))
        return;
    std::vector<AQS*> active;
    PlaceInTree(m_tree, m_descriptors, descriptor, parent, active);
}

int AQSCollection::GetRelatedDescriptors(int index, AqvLinkList<AQS>& out) {
    return CollectRelatedDescriptors(m_descriptors[index], m_descriptors, out);
}

AQS* AQSCollection::FindRelatedDescriptor(int index) {
    // The leading :: picks the free function. Without it the name would resolve to this
    // one-argument member and the call would not compile.
    return ::FindRelatedDescriptor(m_descriptors[index], m_descriptors);
}

AQS* AQSCollection::FindById(int id) {
    for (int i = 0; i < m_descriptors.num_entry(); ++i) {
        AQS* d = m_descriptors[i];
        if (d && d->GetFaceSet() && d->GetFaceSet()->GetId() == id)
            return d;
    }
    return nullptr;
}

void AQSCollection::CollectCylindricalShapes(AqvLinkList<AQS>& out) {
    CollectShapesOfSurfaceKind(out, 1);
}

// Selects descriptors that a single face characterises: the only node of the first chain if its
// kind is 1, otherwise the one node of kind 0. Two or more kind 0 nodes rule a descriptor out. The
// return value is the full member list, while the selection is in out.
AqvLinkList<AQS>& AQSCollection::CollectShapesOfSurfaceKind(AqvLinkList<AQS>& out, int kind) {
    auto ofKind = [kind](const QVFace& face) {
        int k = -1, approximated = 0;
        return GetFaceSurfaceKindAndApprox(face, k, approximated) == 1 && k == kind ? 1 : 0;
    };
    for (int i = 0; i < m_descriptors.num_entry(); ++i) {
        AQS* d = m_descriptors[i];
        if (!d || !d->GetFaceSet())
            continue;
        const AQVFeatureFaceChain& chain = d->GetFaceSet()->FirstChain();
        AQVFeatureFaceNode* head = chain.GetHead();
        if (chain.GetCount() == 1 && head && head->GetKind() == 1) {
            if (ofKind(head->GetFace()))
                out.push(d);
            continue;
        }
        AQVFeatureFaceNode* wall = nullptr;
        int walls = 0;
        AQVFeatureFaceNode* node = head;
        for (int k = 0; node && k < chain.GetCount(); ++k, node = node->GetNext())
            if (node->GetKind() == 0) {
                ++walls;
                wall = node;
            }
        if (walls == 1 && ofKind(wall->GetFace()))
            out.push(d);
    }
    return m_descriptors;
}

void AQSCollection::CollectClassifiedShapes(AqvLinkList<AQS>& out) {
    for (int i = 0; i < m_descriptors.num_entry(); ++i)
        if (AQS* d = m_descriptors[i]; d && d->GetShapeCode() != 0)
            out.push(d);
}

// Undoes a feature on the given body: a depression is filled by uniting its volume, anything else
// is cut away. If the operation fails, the list and the tree stay as they were.
int AQSCollection::RestoreAndRemove(AQS* descriptor, int body) {
    if (!descriptor || !descriptor->GetFaceSet())
        return 0;
    QVBody B(body), V(descriptor->GetFaceSet()->GetVolumeBody());
    if (V.IsNull() || B.IsNull())
        return 0;
    const int done = descriptor->IsDepression() ? B.Unite(V) : B.TrySubtract(V);
    if (!done)
        return 0;
    // The volume has gone into the operation, so its tag is cleared before the descriptor is
    // deleted. The list and the tree also have to drop the pointer first.
    descriptor->GetFaceSet()->SetVolumeBody(0);
    m_descriptors.remove(descriptor);
    RemoveFeatureTreeNode(m_tree, descriptor);
    delete descriptor;
    return 1;
}

int AQSCollection::RemoveSubtree(AQS* descriptor) {
    if (!descriptor)
        return 0;
    if (descriptor->GetFaceSet())
        descriptor->GetFaceSet()->SetVolumeBody(0);
    AqvLinkList<AQS> below;
    // A descriptor that is not in the tree is handled alone, as a subtree of one.
    if (!DetachFeatureSubtree(m_tree, descriptor, below))
        below.push(descriptor);
    for (int i = 0; i < below.num_entry(); ++i) {
        AQS* d = below[i];
        // Only descriptors still in the list are deleted. This spares the root descriptor and
        // keeps a repeated entry from being deleted twice.
        if (!d || !m_descriptors.find(d, nullptr))
            continue;
        m_descriptors.remove(d);
        delete d;
    }
    return 1;
}

// Applies the features to a copy of the stored body, from the last descriptor to the first, and
// leaves the stored body and volumes unchanged. The tag in out belongs to a new body that the
// collection does not keep, and is 0 if there is no stored body.
int& AQSCollection::ComposeBody(int& out) {
    out = 0;
    if (m_body == 0)
        return out;
    QVBody B = QVBody(m_body).Copy();
    for (int i = m_descriptors.num_entry() - 1; i >= 0; --i) {
        AQS* d = m_descriptors[i];
        if (!d || !d->GetFaceSet() || d->GetFaceSet()->GetVolumeBody() == 0)
            continue;
        QVBody V = QVBody(d->GetFaceSet()->GetVolumeBody()).Copy();
        if (V.IsNull())
            continue;
        const int done = d->IsDepression() ? B.TrySubtract(V) : B.Unite(V);
        // A volume copy that was not used up by the operation has to be deleted here, or it would
        // be left behind.
        if (!done)
            V.DeleteBody();
    }
    out = B.GetTag();
    return out;
}

void AQSCollection::CollectBackwardRelated(AQS* descriptor, AqvLinkList<AQS>& out) {
    if (!descriptor || !descriptor->GetFaceSet())
        return;
    for (AQVFeatureRelation* r = descriptor->GetFaceSet()->GetRelations(); r; r = r->next) {
        if (IsForwardRelation(r->code))
            continue;
        AQS* q = DescriptorOfFaceSet(m_descriptors, r->related);
        if (!q || q->IsDepression())
            continue;
        // A descriptor with several forward relations is taken only if the starting one is not a
        // depression or the relation code is 5 or 7.
        if (CountForwardRelations(q) <= 1 || !descriptor->IsDepression() || r->code == 5 || r->code == 7)
            out.push(q);
    }
}

// Stops at two, so five forward relations also return 2. That is enough for the comparison with 1
// in CollectBackwardRelated, but it is not a true total.
int AQSCollection::CountForwardRelations(AQS* descriptor) {
    if (!descriptor || !descriptor->GetFaceSet())
        return 0;
    int count = 0;
    for (AQVFeatureRelation* r = descriptor->GetFaceSet()->GetRelations(); r && count < 2; r = r->next)
        if (IsForwardRelation(r->code))
            ++count;
    return count;
}

namespace {

void CollectProtrusionNode(AQVFeatureTreeNode* node, void* context) {
    if (node->descriptor && !node->descriptor->IsDepression())
        static_cast<std::vector<AQVFeatureTreeNode*>*>(context)->push_back(node);
}

} // namespace

// Works in two passes: first each protrusion is cut out of the depressions above it, then the
// protrusions leave the tree. The first pass follows parent links that the second one changes. The
// nodes are gathered beforehand so that the walk does not run over a changing tree.
int AQSCollection::DissolveProtrusions() {
    std::vector<AQVFeatureTreeNode*> nodes;
    WalkFeatureTree(m_tree, CollectProtrusionNode, &nodes);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        AQVFeatureTreeNode* node = *it;
        AQVFeatureFaceSet* own = node->descriptor->GetFaceSet();
        if (!own || own->GetVolumeBody() == 0)
            continue;
        for (AQVFeatureTreeNode* up = node->parent; up; up = up->parent) {
            AQS* ancestor = up->descriptor;
            if (!ancestor || !ancestor->IsDepression() || !ancestor->GetFaceSet())
                continue;
            QVBody target(ancestor->GetFaceSet()->GetVolumeBody());
            if (target.IsNull())
                continue;
            // One protrusion may be subtracted from several ancestors, so each operation gets a
            // fresh copy.
            QVBody tool = QVBody(own->GetVolumeBody()).Copy();
            if (tool.IsNull())
                continue;
            if (!target.TrySubtract(tool))
                tool.DeleteBody();
        }
    }
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        AQVFeatureTreeNode* node = *it;
        // A node without a parent is the root. It stays, since its children could not be moved up.
        if (!node->parent)
            continue;
        AQS* d = node->descriptor;
        // Children move up to the parent before their node is removed, which keeps them in the
        // tree.
        if (node->child)
            MoveFeatureTreeChildren(node->child, node->parent);
        RemoveFeatureTreeNode(m_tree, d);
        m_descriptors.remove(d);
        delete d;
    }
    return 1;
}
