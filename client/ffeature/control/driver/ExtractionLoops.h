// The extraction loops of the recognition core: the phases and clue passes over the whole working
// body, and those over a local body of picked faces. Each clue fills the run's stack with its seed
// faces; every successful extraction re-runs the clues, from the first up to the current one, on the
// faces that the extraction queued; repeats that leave the body unchanged are cut short. The loops
// take a bounded number of steps and none past the recognition run's deadline.
#pragma once

#include "containers/AQVLinList.h"

class AQV_BODY;
class AQV_FACE;
class AQV_LBODY;
class feature_clue;

// The step a run notes as cut short when its deadline passes during the extraction loops: the loops
// take no further step and the run goes on with the features extracted so far.
constexpr const char* kCorePocketExtractionStep = "core pocket feature extraction";

// Stores the head of a new clue chain (null when no clue is enabled); 1.
int aqv_create_clue_chain(feature_clue** head);
// Deletes every clue of the chain along the next links; the head becomes null.
void aqv_delete_clue_chain(feature_clue** head);

// The whole-body loop: the last step result (1 when it ran out of work); 0 at once without the
// run's stack or queue.
int aqv_extract_features(feature_clue** head, AQV_BODY* body, AQV_Lin_List* affs);
// One extraction by the current clue: 1 to go on, 0 to stop, 0xF000001 when the application
// refused it; 0 for a null face.
int aqv_extract_from_face(AQV_FACE* face, AQV_BODY* body, AQV_Lin_List* affs);

// The local run: the entry (the two ints are not used) returns 1 whatever the loop gives.
int aqv_extract_local_features(feature_clue** head, AQV_LBODY* body, int localMode, int extensionKind,
                               AQV_Lin_List* affs);
int aqv_extract_local_loop(feature_clue** head, AQV_LBODY* body, AQV_Lin_List* affs);
int aqv_extract_local_step(AQV_FACE* face, AQV_LBODY* body, AQV_Lin_List* affs);
