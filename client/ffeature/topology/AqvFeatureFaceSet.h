// The recognition core's record of one recognized feature: its faces in three chains of nodes (the
// first chain with walls and floors, the second with further walls and end faces, the blend chain
// with the blend faces), its kind, end code and material flag, the volume body it removes or adds,
// its id and split parent, and the relations to other face sets. A node holds the recognition face,
// the model face it stands for (its paired face, 0 when none) and a node kind.
//
// The feature tree of a recognition: nodes holding a shape descriptor each, with first child, next
// sibling and parent; children in insertion order.
#pragma once

#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"

class AQS;

class AQVFeatureFaceNode {
public:
    AQVFeatureFaceNode() = default;
    AQVFeatureFaceNode(int face, int paired, int kind) : m_face(face), m_pairedFace(paired), m_kind(kind) {}

    QVFace& GetFace() { return m_face; }
    const QVFace& GetFace() const { return m_face; }
    QVFace& GetPairedFace() { return m_pairedFace; }
    const QVFace& GetPairedFace() const { return m_pairedFace; }
    QVFace& SetPairedFace(const QVFace& face) {
        m_pairedFace = face;
        return m_pairedFace;
    }
    int GetKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }
    AQVFeatureFaceNode* GetNext() const { return m_next; }

private:
    friend class AQVFeatureFaceChain;
    QVFace m_face;
    QVFace m_pairedFace;
    int m_kind = 0;
    AQVFeatureFaceNode* m_next = nullptr;
};

// A singly linked chain of nodes that owns them.
class AQVFeatureFaceChain {
public:
    AQVFeatureFaceChain() = default;
    AQVFeatureFaceChain(const AQVFeatureFaceChain&) = delete;
    AQVFeatureFaceChain& operator=(const AQVFeatureFaceChain&) = delete;
    ~AQVFeatureFaceChain();

    AQVFeatureFaceNode* GetHead() const { return m_head; }
    int GetCount() const { return m_count; }
    // Appends a new node and returns it.
    AQVFeatureFaceNode* Append(int face, int paired, int kind);
    // The node at the index, or null.
    AQVFeatureFaceNode* At(int index) const;

private:
    AQVFeatureFaceNode* m_head = nullptr;
    AQVFeatureFaceNode* m_tail = nullptr;
    int m_count = 0;
};

class AQVFeatureFaceSet;

// One relation of a face set to another: codes 0 to 3 forward, 4 to 7 backward.
struct AQVFeatureRelation {
    AQVFeatureFaceSet* related = nullptr;
    int code = 0;
    AQVFeatureRelation* next = nullptr;
};

// 1 for a forward relation code.
inline int IsForwardRelation(int code) {
    return code < 4 ? 1 : 0;
}

class AQVFeatureFaceSet {
public:
    // The core's defaults: kind 1, end code 1, material flag 1, id 0, no volume body.
    AQVFeatureFaceSet() = default;
    AQVFeatureFaceSet(const AQVFeatureFaceSet&) = delete;
    AQVFeatureFaceSet& operator=(const AQVFeatureFaceSet&) = delete;
    // Deletes the volume body when one is held, and the relation nodes.
    ~AQVFeatureFaceSet();

    AQVFeatureFaceChain& FirstChain() { return m_first; }
    AQVFeatureFaceChain& SecondChain() { return m_second; }
    AQVFeatureFaceChain& BlendChain() { return m_blend; }
    const AQVFeatureFaceChain& FirstChain() const { return m_first; }
    const AQVFeatureFaceChain& SecondChain() const { return m_second; }
    const AQVFeatureFaceChain& BlendChain() const { return m_blend; }

    int GetKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }
    // 0 blind, 1 double blind, 2 through.
    int GetEndCode() const { return m_endCode; }
    void SetEndCode(int code) { m_endCode = code; }
    // 0 depression, 1 protrusion.
    int GetMaterialFlag() const { return m_material; }
    void SetMaterialFlag(int flag) { m_material = flag; }
    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    int GetParentId() const { return m_parentId; }
    void SetParentId(int id) { m_parentId = id; }
    int GetBaseFlag() const { return m_baseFlag; }
    void SetBaseFlag(int flag) { m_baseFlag = flag; }
    int GetVolumeBody() const { return m_volume; }
    // Assigns the volume tag without deleting the body held before.
    void SetVolumeBody(int body) { m_volume = body; }

    AQVFeatureRelation* GetRelations() const { return m_relations; }
    // Appends a relation to the chain.
    void AddRelation(AQVFeatureFaceSet* related, int code);

    // The node of the first end: with end code 0 or 1 the first kind-1 node of the first chain
    // (kinds 6 and 7: the first kind-9 node of the second chain); with end code 2 the first of two
    // kind-5 nodes that make up the whole second chain, else its first kind-4 node; else null.
    AQVFeatureFaceNode* FindFirstEndNode() const;
    // The node of the second end: with end code 0 or 2 the second of two kind-5 nodes that make up
    // the whole second chain, else its first node of kind 5 or 7; with end code 1 the second kind-1
    // node of the first chain; else null.
    AQVFeatureFaceNode* FindSecondEndNode() const;

private:
    AQVFeatureFaceChain m_first;
    AQVFeatureFaceChain m_second;
    AQVFeatureFaceChain m_blend;
    int m_kind = 1;
    int m_endCode = 1;
    int m_material = 1;
    int m_id = 0;
    int m_parentId = 0;
    int m_baseFlag = 0;
    int m_volume = 0;
    AQVFeatureRelation* m_relations = nullptr;
    AQVFeatureRelation* m_lastRelation = nullptr;
};

struct AQVFeatureTreeNode {
    AQS* descriptor = nullptr;
    AQVFeatureTreeNode* child = nullptr;
    AQVFeatureTreeNode* sibling = nullptr;
    AQVFeatureTreeNode* parent = nullptr;
};

// A single node for the descriptor.
AQVFeatureTreeNode* NewFeatureTreeRoot(AQS* descriptor);
// Depth-first search from the node (node, then its children in order); null when none holds it.
AQVFeatureTreeNode* FindFeatureTreeNode(AQVFeatureTreeNode* from, const AQS* descriptor);
// A new last child of the parent descriptor's node for the child; 0 when the parent has no node.
int AppendFeatureTreeChild(AQVFeatureTreeNode* root, AQS* parent, AQS* child);
// Unlinks the descriptor's node (clearing the root when it is the root) and deletes it with all
// nodes below; 0 when not found.
int RemoveFeatureTreeNode(AQVFeatureTreeNode*& root, const AQS* descriptor);
// Unlinks the descriptor's node and visits the subtree in post-order, inserting each node's
// descriptor at the front of the list and deleting the node; 0 when not found.
int DetachFeatureSubtree(AQVFeatureTreeNode*& root, const AQS* descriptor, AqvLinkList<AQS>& out);
// Moves the chain of siblings starting at first behind the last child of the node; their parent
// becomes that node, and the former parent's first-child link is cleared.
void MoveFeatureTreeChildren(AQVFeatureTreeNode* first, AQVFeatureTreeNode* to);
// Calls the function for the node, then for each child's subtree in order.
void WalkFeatureTree(AQVFeatureTreeNode* node, void (*visit)(AQVFeatureTreeNode*, void*), void* context);
// Deletes every node from the root; the root becomes null.
void DeleteFeatureTree(AQVFeatureTreeNode*& root);
