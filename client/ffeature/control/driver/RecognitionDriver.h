// The recognition driver of the recognition core: core recognition of atomic form features (AFFs)
// on a whole body or around picked faces. Both drivers work on a copy of the body made with part
// links (each face of the copy names the face of the input it came from), so that the input stays
// untouched; they hand back the extracted AFFs and the copy with every feature volume removed from
// it (the result body). Beside them: the links between AFFs that share faces, the outline shapes of
// the AFFs, the chamfer and fillet preparation for filleted features and a blend query.
#pragma once

#include "containers/AQVLinList.h"
#include "containers/AQVList.h"

class AQS;
class AQV_AFF;
class AQV_AFF_FACE;
class AQV_FACE;
class AQVFeatureFaceSet;
class QVOutlineShape;

// Drivers. The result-body cell is allocated first and stored through the last argument; the
// caller frees it with delete (it holds the result body's tag, 0 until the copy is made). 1 when
// recognition ran to its end, 0 when it was refused (null body, failed face initialisation).
int aqv_recognize_body(int* body, AQV_Lin_List* affs, int** resultBody);
int aqv_recognize_local(int* body, AQV_Lin_List* faces, int localMode, int extensionKind, AQV_Lin_List* affs,
                        int** resultBody);

// Called with the result-body cell right after the post-recognition notice of a run, while the
// faces of the result body still carry their part links; the core-pocket mapper builds its face
// map there. Null clears it.
typedef int (*AqvPostRecognitionHook)(int* resultBody);
void SetAqvPostRecognitionHook(AqvPostRecognitionHook hook);

// The potential feature counts sent before extraction when control 4 is on.
class AQV_BODY;
class AQV_LBODY;
int aqv_potential_feature_count(AQV_BODY* body);
int aqv_potential_local_feature_count(AQV_LBODY* body);

// Link graph. Relation codes come in pairs, one for each side: 0 with 4, 1 with 5, 2 with 6, 3 with
// 7; 8 is no relation.
void aqv_link_affs(AQV_Lin_List* affs);
int aqv_relate_affs(AQV_AFF* a, AQV_AFF* b, AQV_Lin_List* shared, int* codeA, int* codeB);
int aqv_entry_relation(int typeA, int typeB, int* codeA, int* codeB);
int aqv_prefer_relation(int candidate, int current);
int aqv_find_aff_entry(AQV_AFF* aff, AQV_AFF_FACE* entry, int* type, AQV_AFF_FACE** found);
int aqv_faces_touch(AQV_AFF_FACE* e, AQV_AFF_FACE* f);

// Shapes. The outlines of the AFF's two end entries (their otherFace), null where none.
void aqv_find_end_outlines(AQV_AFF* aff, QVOutlineShape** first, QVOutlineShape** second);
// The shape of the AFF, named after its outlines when they agree; it takes over the outlines and
// a face set copied from the AFF, which takes over the AFF's solid (the AFF's is cleared).
AQS* aqv_create_shape(AQV_AFF* aff, QVOutlineShape* first, QVOutlineShape* second);
// 1 when at least one outline is given and every given one carries exactly the name.
int aqv_outlines_named(QVOutlineShape* first, QVOutlineShape* second, const char* name);
// The face set of an AFF: its three entry lists (face, matched solid face, type), kind, end code
// (category), material flag (sense), id and solid, which it takes over.
AQVFeatureFaceSet* aqv_face_set_of_aff(AQV_AFF* aff);

// Filleted features (each does nothing but return 1 with control 403 off).
int aqv_prepare_filleted_body(int* body);
int aqv_prepare_filleted_faces(AQVList<int>* faces);
void aqv_release_filleted_faces(AQVList<int>* faces);
void aqv_detach_filleted_faces(AQVList<int>* faces);

// The blend faces along the face's first loop that separate it from the other face.
AQV_Lin_List* aqv_blend_faces_between(AQV_Lin_List* out, AQV_FACE* face, AQV_FACE* other);
