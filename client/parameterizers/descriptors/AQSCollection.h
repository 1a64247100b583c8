// The shape descriptors of one recognition with the body they were recognized on, and the feature
// tree that nests each descriptor under the descriptor of the feature it relates to (a root
// descriptor over a copy of the body at the top). The collection owns its descriptors, its body,
// the tree and the root descriptor; out lists it fills do not own what they receive.
#pragma once

#include "containers/AQVLinList.h"
#include "ffeature/topology/AqvFeatureFaceSet.h"

class AQS;

class AQSCollection {
public:
    AQSCollection() = default;
    explicit AQSCollection(int body) : m_body(body) {}
    AQSCollection(const AQSCollection&) = delete;
    AQSCollection& operator=(const AQSCollection&) = delete;
    ~AQSCollection();

    AqvLinkList<AQS>& GetDescriptors() { return m_descriptors; }
    // Appends a descriptor; the collection owns it from then on.
    void Add(AQS* descriptor) { m_descriptors.push(descriptor); }
    int GetBody() const { return m_body; }
    AQVFeatureTreeNode* GetTree() const { return m_tree; }

    void BuildTree();
    void AddToTree(AQS* descriptor, AQS* parent);
    int GetRelatedDescriptors(int index, AqvLinkList<AQS>& out);
    AQS* FindRelatedDescriptor(int index);
    AQS* FindById(int id);
    void CollectCylindricalShapes(AqvLinkList<AQS>& out);
    AqvLinkList<AQS>& CollectShapesOfSurfaceKind(AqvLinkList<AQS>& out, int kind);
    void CollectClassifiedShapes(AqvLinkList<AQS>& out);
    // Unites a depression's volume into the body or subtracts a protrusion's, then drops the
    // descriptor and its tree node; 0 when the boolean fails.
    int RestoreAndRemove(AQS* descriptor, int body);
    // Drops the descriptor's subtree from tree and list (volume bodies stay in the kernel).
    int RemoveSubtree(AQS* descriptor);
    // A copy of the body with the protrusions united and the depressions subtracted; 0 without body.
    int& ComposeBody(int& out);
    void CollectBackwardRelated(AQS* descriptor, AqvLinkList<AQS>& out);
    int CountForwardRelations(AQS* descriptor);
    // Subtracts every protrusion from the depressions above it in the tree and removes it.
    int DissolveProtrusions();

private:
    AqvLinkList<AQS> m_descriptors;
    int m_body = 0;
    AQVFeatureTreeNode* m_tree = nullptr;
};

// The forward-related descriptors of the descriptor (null for a face set without one); the count
// of forward relations.
int CollectRelatedDescriptors(AQS* descriptor, const AqvLinkList<AQS>& list, AqvLinkList<AQS>& out);
AQS* FindRelatedDescriptor(AQS* descriptor, const AqvLinkList<AQS>& list);
