/*
 * Turns the output of a recognition run into an FTree and answers queries on its shapes. Both
 * entry points list the session's parts, run a driver that fills a list of AFFs and a result body,
 * and pass these to BuildTree, which links the AFFs, makes shapes from them and deletes the bodies
 * nobody keeps. The local entry point then drops the tree if no feature touches the selected
 * faces. The queries find a face set by its id with a linear search and need nothing but the shape
 * list.
 */
#include "kerdepen/API/FeatureTree.h"

#include <map>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVPlane.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "ffeature/control/AqvAff.h"
#include "ffeature/control/AqvControls.h"
#include "ffeature/control/AqvNotification.h"
#include "ffeature/control/driver/RecognitionDriver.h"
#include "ffeature/control/extract/FeatureExtraction.h"
#include "ffeature/topology/AqvFeatureFaceSet.h"
#include "ffeature/topology/AqvGlobals.h"
#include "ffeature/topology/AqvReport.h"
#include "parameterizers/QVOutlineShape.h"
#include "parameterizers/descriptors/AQS.h"

namespace {

const char* const kSource = "..\\..\\..\\..\\..\\Src\\AQV\\kerdepen\\API\\RecFeat.cpp";
// Bounds the walks over AFF links and relations, so a list that runs back into itself still ends.
constexpr int kMaxChain = 1000000;

// Called from catch handlers only; the callers then carry on with whatever was finished before the
// exception.
void ReportException() {
    int zero = 0;
    (void)aqv_notify_application(aqv_common_code("AQV_EXCEPTION"), &zero);
}

AQVList<int> FacesOfBody(int body) {
    AQVList<int> out;
    QVTagList faces;
    if (body != 0) QVBody(body).GetAllFaces(faces);
    for (int i = 0; i < faces.GetCount(); ++i) out.Add(faces[i]);
    return out;
}

void DeleteBody(int tag) {
    if (tag != 0) QVBody(tag).DeleteBody();
}

// Accepts null because a shape list may hold null entries, so callers can pass an entry without
// testing it first.
AQVFeatureFaceSet* SetOf(AQS* shape) { return shape ? shape->GetFaceSet() : nullptr; }

AQVFeatureFaceSet* FindSet(AQV_Lin_List* shapes, int id) {
    if (!shapes) return nullptr;
    for (int i = 0; i < shapes->num_entry(); ++i) {
        AQVFeatureFaceSet* set = SetOf(static_cast<AQS*>((*shapes)[i]));
        if (set && set->GetId() == id) return set;
    }
    return nullptr;
}

// The shapes of the AFFs, in AFF order (a failed one appended as null); the links of the AFFs
// become relations between the shapes' face sets. Every AFF is freed: its solid lives on in its
// shape's face set.
void MakeShapes(AQV_Lin_List& affs, FTree& tree) {
    // A link names its partner as an AFF while a relation needs a face set, so this map
    // translates. Every shape is made before any link is followed, as a link may point to an AFF
    // later in the list.
    std::map<AQV_AFF*, AQVFeatureFaceSet*> sets;
    int made = 0;
    // An exception ends the loop: the remaining AFFs get no shape, but those already made still
    // get their relations, and all AFFs are freed below.
    try {
        for (; made < affs.num_entry(); ++made) {
            auto* aff = static_cast<AQV_AFF*>(affs[made]);
            QVOutlineShape* first = nullptr;
            QVOutlineShape* second = nullptr;
            aqv_find_end_outlines(aff, &first, &second);
            AQS* shape = aff ? aqv_create_shape(aff, first, second) : nullptr;
            tree.shapes.push(shape);
            if (aff && SetOf(shape)) sets[aff] = SetOf(shape);
        }
    } catch (...) {
        ReportException();
    }
    for (const auto& [aff, set] : sets) {
        int i = 0;
        for (AQV_AFF_LINK* link = aff->links; link && i < kMaxChain; link = link->next, ++i) {
            // A partner without a face set is not in the map and its link is dropped. The relation
            // is added on this side only; the reverse one needs a link of the partner's own.
            const auto partner = sets.find(link->partner);
            if (partner != sets.end()) set->AddRelation(partner->second, link->code);
        }
    }
    // Only now, since the loop above still reads the links and uses the AFFs as keys.
    for (int i = 0; i < affs.num_entry(); ++i) aqv_free_aff(static_cast<AQV_AFF*>(affs[i]));
    affs.clear();
}

// Deletes every part of the session that is neither kept nor a solid of the tree's features.
void DeleteStrayParts(const QVTagList& keep, FTree& tree) {
    // With 10 and 11 in keep, result body 20 and feature solids 21 and 22, a session that now
    // holds 10, 11, 20, 21, 22 and 23 loses only 23.
    AQVList<int> kept;
    for (int i = 0; i < keep.GetCount(); ++i) kept.AddUnique(keep[i]);
    kept.AddUnique(tree.body);
    for (int i = 0; i < tree.shapes.num_entry(); ++i)
        if (AQVFeatureFaceSet* set = SetOf(static_cast<AQS*>(tree.shapes[i]))) kept.AddUnique(set->GetVolumeBody());
    QVTagList now;
    AppendSessionParts(now);
    for (int i = 0; i < now.GetCount(); ++i)
        if (!kept.Find(now[i])) DeleteBody(now[i]);
}

void ReleaseBlends(int input, FTree* tree) {
    if (aqv_controls::getFilletedFeature() == 0) return;
    // The input's faces are released whether or not there is a tree; faces of the result body and
    // of the feature solids are only detached.
    AQVList<int> faces = FacesOfBody(input);
    aqv_release_filleted_faces(&faces);
    if (!tree) return;
    AQVList<int> result = FacesOfBody(tree->body);
    aqv_detach_filleted_faces(&result);
    for (int i = 0; i < tree->shapes.num_entry(); ++i) {
        AQVFeatureFaceSet* set = SetOf(static_cast<AQS*>(tree->shapes[i]));
        if (!set) continue;
        AQVList<int> solid = FacesOfBody(set->GetVolumeBody());
        aqv_detach_filleted_faces(&solid);
    }
}

// Steps 3 to 9 of both entry points, after the driver ran: the tree, or null when nothing was
// found (the result body is then deleted).
FTree* BuildTree(int input, AQV_Lin_List& affs, int* cell, const QVTagList& keep, int* resultBody, int line) {
    // Takes over cell, the heap-allocated tag of the result body, and frees it on both paths.
    if (affs.num_entry() == 0 || !cell) {
        ReleaseBlends(input, nullptr);
        if (cell) {
            DeleteBody(*cell);
            delete cell;
        }
        if (resultBody) *resultBody = 0;
        return nullptr;
    }
    if (resultBody) *resultBody = *cell;
    // Must precede MakeShapes, which reads the links and then frees the AFFs. A failure here costs
    // relations at most; the tree is still built.
    try {
        aqv_link_affs(&affs);
    } catch (...) {
        ReportException();
    }
    auto* tree = new FTree;
    tree->body = *cell;
    MakeShapes(affs, *tree);
    // A value other than 1 only adds this report; the tree is returned with its shapes either way.
    if (aqv_controls::getFTreeCreation() != 1)
        aqv_report("FTREE_CREATION_CTRL[OFF] : FTree Creation Not Attempted\n", kSource, line);
    // Needs the finished shapes: a solid that no face set holds yet would count as stray.
    DeleteStrayParts(keep, *tree);
    delete cell;
    ReleaseBlends(input, tree);
    return tree;
}

}  // namespace

int aqv_create_feature_tree(int body, int* resultBody, FTree** tree) {
    if (tree) *tree = nullptr;
    QVTagList keep;
    // Taken before the driver runs; later, recognition's own bodies would be listed as the
    // caller's and never cleaned up.
    AppendSessionParts(keep);
    AQV_Lin_List affs;
    int* cell = nullptr;
    try {
        aqv_recognize_body(&body, &affs, &cell);
    } catch (...) {
        ReportException();
    }
    // Read before BuildTree, because MakeShapes empties the list.
    const int count = affs.num_entry();
    FTree* built = BuildTree(body, affs, cell, keep, resultBody, 362);
    if (tree) *tree = built;
    else aqv_delete_feature_tree(built);
    (void)aqv_cfl_terminate();
    return built ? count : 0;
}

int aqv_create_local_feature_tree(int body, AQVList<int>* faces, int* resultBody, FTree** tree, int localMode,
                                  int extensionKind) {
    if (tree) *tree = nullptr;
    QVTagList keep;
    AppendSessionParts(keep);
    AQV_Lin_List selection;
    for (int i = 0; faces && i < faces->GetCount(); ++i) selection.push(AqvLinkList<int>::ToItem((*faces)[i]));
    AQV_Lin_List affs;
    int* cell = nullptr;
    // A global flag, set for the driver call alone; as exceptions are caught here, the reset below
    // is reached after a failure too.
    aqv_local_run = 1;
    try {
        aqv_recognize_local(&body, &selection, localMode, extensionKind, &affs, &cell);
    } catch (...) {
        ReportException();
    }
    aqv_local_run = 0;
    const int count = affs.num_entry();
    FTree* built = BuildTree(body, affs, cell, keep, resultBody, 734);
    int result = 0;
    // One selected face in either list of one feature is enough, and the result is then the count
    // of all features: if only the second of three has face 57 and 57 is selected, the result is
    // 3. A null selection leaves it 0.
    if (built && faces) {
        AQVList<int> picked;
        for (int i = 0; i < faces->GetCount(); ++i) picked.AddUnique((*faces)[i]);
        for (int i = 0; i < count && result == 0; ++i) {
            const int id = aqv_tree_feature_id(&built->shapes, i);
            for (int n = 1; n <= aqv_tree_first_list_count(&built->shapes, id) && result == 0; ++n)
                if (picked.Find(aqv_tree_first_list_face(&built->shapes, id, n))) result = count;
            for (int n = 1; n <= aqv_tree_second_list_count(&built->shapes, id) && result == 0; ++n)
                if (picked.Find(aqv_tree_second_list_face(&built->shapes, id, n))) result = count;
        }
    }
    if (result == 0 && built) {
        aqv_delete_feature_tree(built);
        // Cleared so that the code below neither hands out nor deletes the tree a second time.
        built = nullptr;
    }
    if (tree) *tree = built;
    else aqv_delete_feature_tree(built);
    (void)aqv_cfl_terminate();
    return result;
}

int aqv_delete_feature_tree(FTree* tree) {
    if (!tree) return 1;
    for (int i = 0; i < tree->shapes.num_entry(); ++i) delete static_cast<AQS*>(tree->shapes[i]);
    tree->shapes.clear();
    DeleteBody(tree->body);
    tree->body = 0;
    delete[] tree->work;
    DeleteFeatureTree(tree->root);
    try {
        delete tree;
    } catch (...) {
        ReportException();
    }
    return 1;
}

// Index is a position from 0. A null shape and an index past the end both give 0, so a loop up to
// the feature count may run past a shorter list.
int aqv_tree_feature_id(AQV_Lin_List* shapes, int index) {
    if (!shapes || index < 0 || index >= shapes->num_entry()) return 0;
    AQVFeatureFaceSet* set = SetOf(static_cast<AQS*>((*shapes)[index]));
    return set ? set->GetId() : 0;
}

int aqv_tree_first_list_count(AQV_Lin_List* shapes, int id) {
    AQVFeatureFaceSet* set = FindSet(shapes, id);
    return set ? set->FirstChain().GetCount() : 0;
}

int aqv_tree_second_list_count(AQV_Lin_List* shapes, int id) {
    AQVFeatureFaceSet* set = FindSet(shapes, id);
    return set ? set->SecondChain().GetCount() : 0;
}

int aqv_tree_first_list_face(AQV_Lin_List* shapes, int id, int n) {
    AQVFeatureFaceSet* set = FindSet(shapes, id);
    // Entries count from 1 here and from 0 in the chain: n = 1 reads At(0).
    AQVFeatureFaceNode* node = set && n >= 1 ? set->FirstChain().At(n - 1) : nullptr;
    return node ? node->GetFace().GetTag() : 0;
}

int aqv_tree_second_list_face(AQV_Lin_List* shapes, int id, int n) {
    AQVFeatureFaceSet* set = FindSet(shapes, id);
    AQVFeatureFaceNode* node = set && n >= 1 ? set->SecondChain().At(n - 1) : nullptr;
    return node ? node->GetFace().GetTag() : 0;
}

int aqv_tree_feature_solid(AQV_Lin_List* shapes, int id) {
    AQVFeatureFaceSet* set = FindSet(shapes, id);
    return set ? set->GetVolumeBody() : 0;
}

// Relations point to face sets, so each is matched to the shape that owns the set. One whose set
// is not in the list is skipped and not counted, and a set related twice is appended twice.
int aqv_tree_related_shapes(AQV_Lin_List* shapes, AQS* shape, AQV_Lin_List& related) {
    AQVFeatureFaceSet* set = SetOf(shape);
    if (!shapes || !set) return 0;
    int n = 0, i = 0;
    for (AQVFeatureRelation* r = set->GetRelations(); r && i < kMaxChain; r = r->next, ++i) {
        for (int k = 0; k < shapes->num_entry(); ++k) {
            auto* other = static_cast<AQS*>((*shapes)[k]);
            // The null test on other matters: a null shape's set is null and would match a
            // relation with a null set.
            if (other && SetOf(other) == r->related) {
                related.push(other);
                ++n;
                break;
            }
        }
    }
    return n;
}
