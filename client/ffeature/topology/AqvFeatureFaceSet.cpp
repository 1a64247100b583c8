/*
 * Implements the ownership and lookup behind a feature's face chains, and the editing of the
 * descriptor tree. Face sets are filled by appending to their chains, and the two end lookups then
 * choose nodes by end code, feature kind and node kind. The tree functions first find a node by
 * its descriptor pointer, then relink or delete. Tree nodes are owned by the tree, while
 * descriptors and related face sets are only pointed to and outlive the deletions here.
 */
#include "ffeature/topology/AqvFeatureFaceSet.h"

#include "MIL/para/MDL/QVBody.h"

AQVFeatureFaceChain::~AQVFeatureFaceChain() {
    AQVFeatureFaceNode* node = m_head;
    for (int i = 0; node && i < m_count; ++i) {
        AQVFeatureFaceNode* next = node->m_next;
        delete node;
        node = next;
    }
}

// The tail pointer makes appending independent of the chain's length. The node stays owned by the
// chain, so callers must not delete what they get back.
AQVFeatureFaceNode* AQVFeatureFaceChain::Append(int face, int paired, int kind) {
    AQVFeatureFaceNode* node = new AQVFeatureFaceNode(face, paired, kind);
    if (m_tail)
        m_tail->m_next = node;
    else
        m_head = node;
    m_tail = node;
    ++m_count;
    return node;
}

AQVFeatureFaceNode* AQVFeatureFaceChain::At(int index) const {
    if (index < 0 || index >= m_count)
        return nullptr;
    AQVFeatureFaceNode* node = m_head;
    for (int i = 0; node && i < index; ++i)
        node = node->GetNext();
    return node;
}

AQVFeatureFaceSet::~AQVFeatureFaceSet() {
    // A tag of 0 means no body is held. Any other tag is owned here, so a body that must survive
    // the face set has to be replaced by 0 first.
    if (m_volume != 0)
        QVBody(m_volume).DeleteBody();
    AQVFeatureRelation* r = m_relations;
    while (r) {
        AQVFeatureRelation* next = r->next;
        delete r;
        r = next;
    }
}

void AQVFeatureFaceSet::AddRelation(AQVFeatureFaceSet* related, int code) {
    AQVFeatureRelation* r = new AQVFeatureRelation;
    r->related = related;
    r->code = code;
    if (m_lastRelation)
        m_lastRelation->next = r;
    else
        m_relations = r;
    m_lastRelation = r;
}

namespace {

// Passes over the first skip matches. With node kinds 1, 4, 1, kind 1 and skip 1, the first node
// raises seen to 1 and the third is returned.
AQVFeatureFaceNode* FirstOfKind(const AQVFeatureFaceChain& chain, int kind, int skip = 0) {
    int seen = 0;
    AQVFeatureFaceNode* node = chain.GetHead();
    for (int i = 0; node && i < chain.GetCount(); ++i, node = node->GetNext()) {
        if (node->GetKind() != kind)
            continue;
        if (seen++ == skip)
            return node;
    }
    return nullptr;
}

// The two nodes of a second chain of exactly two kind-5 nodes, or null.
AQVFeatureFaceNode* PairOfFives(const AQVFeatureFaceChain& chain, int second) {
    AQVFeatureFaceNode* a = chain.GetHead();
    AQVFeatureFaceNode* b = a ? a->GetNext() : nullptr;
    // The count must be exactly two: three kind-5 nodes give null, and the callers then fall back
    // to their search by kind.
    if (chain.GetCount() != 2 || !a || !b || a->GetKind() != 5 || b->GetKind() != 5)
        return nullptr;
    return second ? b : a;
}

} // namespace

AQVFeatureFaceNode* AQVFeatureFaceSet::FindFirstEndNode() const {
    if (m_endCode == 0 || m_endCode == 1) {
        if (m_kind != 6 && m_kind != 7)
            return FirstOfKind(m_first, 1);
        return FirstOfKind(m_second, 9);
    }
    if (m_endCode == 2) {
        if (AQVFeatureFaceNode* n = PairOfFives(m_second, 0))
            return n;
        return FirstOfKind(m_second, 4);
    }
    return nullptr;
}

AQVFeatureFaceNode* AQVFeatureFaceSet::FindSecondEndNode() const {
    if (m_endCode == 0 || m_endCode == 2) {
        if (AQVFeatureFaceNode* n = PairOfFives(m_second, 1))
            return n;
        AQVFeatureFaceNode* node = m_second.GetHead();
        for (int i = 0; node && i < m_second.GetCount(); ++i, node = node->GetNext())
            if (node->GetKind() == 5 || node->GetKind() == 7)
                return node;
        return nullptr;
    }
    // Both ends can come from the first chain here, so the first kind-1 node is skipped. A chain
    // with a single one has no second end.
    if (m_endCode == 1)
        return FirstOfKind(m_first, 1, 1);
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Feature tree
// ---------------------------------------------------------------------------------------------

AQVFeatureTreeNode* NewFeatureTreeRoot(AQS* descriptor) {
    AQVFeatureTreeNode* node = new AQVFeatureTreeNode;
    node->descriptor = descriptor;
    return node;
}

AQVFeatureTreeNode* FindFeatureTreeNode(AQVFeatureTreeNode* from, const AQS* descriptor) {
    if (!from)
        return nullptr;
    // Descriptors are compared by address, not by content.
    if (from->descriptor == descriptor)
        return from;
    for (AQVFeatureTreeNode* c = from->child; c; c = c->sibling)
        if (AQVFeatureTreeNode* hit = FindFeatureTreeNode(c, descriptor))
            return hit;
    return nullptr;
}

namespace {

void AppendChild(AQVFeatureTreeNode* parent, AQVFeatureTreeNode* node) {
    node->parent = parent;
    // A moved node still points to its old sibling. Without this reset it would drag the rest of
    // its former chain along.
    node->sibling = nullptr;
    if (!parent->child) {
        parent->child = node;
        return;
    }
    AQVFeatureTreeNode* last = parent->child;
    while (last->sibling)
        last = last->sibling;
    last->sibling = node;
}

// Takes the node out of its parent's children (or clears the root).
void Unlink(AQVFeatureTreeNode*& root, AQVFeatureTreeNode* node) {
    // Only the caller's root pointer is cleared. The node keeps its children, so the caller must
    // already hold it to delete the subtree.
    if (node == root) {
        root = nullptr;
        return;
    }
    AQVFeatureTreeNode* parent = node->parent;
    if (!parent)
        return;
    if (parent->child == node) {
        parent->child = node->sibling;
    } else {
        for (AQVFeatureTreeNode* c = parent->child; c; c = c->sibling) {
            if (c->sibling == node) {
                c->sibling = node->sibling;
                break;
            }
        }
    }
    node->parent = nullptr;
    node->sibling = nullptr;
}

void DeleteSubtree(AQVFeatureTreeNode* node) {
    AQVFeatureTreeNode* c = node->child;
    while (c) {
        // The sibling link is read first because the recursive call deletes c.
        AQVFeatureTreeNode* next = c->sibling;
        DeleteSubtree(c);
        c = next;
    }
    delete node;
}

// Front insertion reverses the visiting order. For A with children B and C the visits run B, C, A,
// so the list starts A, C, B: a parent comes before its descendants.
void DetachPostOrder(AQVFeatureTreeNode* node, AqvLinkList<AQS>& out) {
    AQVFeatureTreeNode* c = node->child;
    while (c) {
        AQVFeatureTreeNode* next = c->sibling;
        DetachPostOrder(c, out);
        c = next;
    }
    if (node->descriptor)
        out.ins(node->descriptor, 0);
    delete node;
}

} // namespace

int AppendFeatureTreeChild(AQVFeatureTreeNode* root, AQS* parent, AQS* child) {
    AQVFeatureTreeNode* p = FindFeatureTreeNode(root, parent);
    if (!p)
        return 0;
    AQVFeatureTreeNode* node = new AQVFeatureTreeNode;
    node->descriptor = child;
    AppendChild(p, node);
    return 1;
}

int RemoveFeatureTreeNode(AQVFeatureTreeNode*& root, const AQS* descriptor) {
    AQVFeatureTreeNode* node = FindFeatureTreeNode(root, descriptor);
    if (!node)
        return 0;
    // Unlinking comes before deletion so that no parent or sibling link, nor the root, is left
    // pointing at freed nodes.
    Unlink(root, node);
    DeleteSubtree(node);
    return 1;
}

int DetachFeatureSubtree(AQVFeatureTreeNode*& root, const AQS* descriptor, AqvLinkList<AQS>& out) {
    AQVFeatureTreeNode* node = FindFeatureTreeNode(root, descriptor);
    if (!node)
        return 0;
    Unlink(root, node);
    DetachPostOrder(node, out);
    return 1;
}

void MoveFeatureTreeChildren(AQVFeatureTreeNode* first, AQVFeatureTreeNode* to) {
    if (!first || !to)
        return;
    // Must happen before the loop: if the target is the former parent, AppendChild would otherwise
    // find first still in the list and link it to itself.
    if (first->parent && first->parent->child == first)
        first->parent->child = nullptr;
    AQVFeatureTreeNode* c = first;
    while (c) {
        // Saved beforehand, since AppendChild clears the sibling link.
        AQVFeatureTreeNode* next = c->sibling;
        AppendChild(to, c);
        c = next;
    }
}

void WalkFeatureTree(AQVFeatureTreeNode* node, void (*visit)(AQVFeatureTreeNode*, void*), void* context) {
    if (!node || !visit)
        return;
    // The node is visited before its child link is read, so the callback may add children, which
    // are then walked too, but must not delete the node.
    visit(node, context);
    for (AQVFeatureTreeNode* c = node->child; c; c = c->sibling)
        WalkFeatureTree(c, visit, context);
}

void DeleteFeatureTree(AQVFeatureTreeNode*& root) {
    if (root)
        DeleteSubtree(root);
    root = nullptr;
}
