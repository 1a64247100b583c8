// The feature-tree entry points of the recognition core: core recognition on a whole body or on
// a face selection, handed back as a feature tree (one shape descriptor per extracted feature, in
// extraction order, each holding its feature's face set, which holds the feature solid) with the
// result body from which every feature volume was removed. The entry points clean up every body
// that recognition made and does not keep, and release the chamfer and fillet features prepared
// for the run. The caller deletes the tree, with its result body, through aqv_delete_feature_tree.
#pragma once

#include "containers/AQVLinList.h"
#include "containers/AQVList.h"

class AQS;
struct AQVFeatureTreeNode;

struct FTree {
    AQV_Lin_List shapes;                 // AQS*, owned; a shape may be null
    int body = 0;                        // the result body, owned
    AQVFeatureTreeNode* root = nullptr;  // the parent and child tree of the shapes, when built
    char* work = nullptr;                // owned
};

// The number of features found (0 when none or when recognition was refused); with 0 the outputs
// are 0 and null and the result body is gone.
int aqv_create_feature_tree(int body, int* resultBody, FTree** tree);
// The same on a face selection; 0 also when no feature touches the selection (the tree and its
// result body are then deleted). The last two go to the local driver.
int aqv_create_local_feature_tree(int body, AQVList<int>* faces, int* resultBody, FTree** tree, int localMode,
                                  int extensionKind);
// Deletes the shapes (with their face sets and solids), the result body, the nodes and the tree;
// null is accepted. 1.
int aqv_delete_feature_tree(FTree* tree);

// Queries over a tree's shape list by feature id (the face set's id); 0 where nothing is found.
int aqv_tree_feature_id(AQV_Lin_List* shapes, int index);
int aqv_tree_first_list_count(AQV_Lin_List* shapes, int id);
int aqv_tree_second_list_count(AQV_Lin_List* shapes, int id);
// The face of the n-th entry (from 1) of the first or second list.
int aqv_tree_first_list_face(AQV_Lin_List* shapes, int id, int n);
int aqv_tree_second_list_face(AQV_Lin_List* shapes, int id, int n);
int aqv_tree_feature_solid(AQV_Lin_List* shapes, int id);
// The shapes whose face sets the shape's face set relates to, in relation order (appended).
int aqv_tree_related_shapes(AQV_Lin_List* shapes, AQS* shape, AQV_Lin_List& related);
