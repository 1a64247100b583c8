// The common extraction step of the recognition core: a feature clue hands over the feature-volume
// update record it built for a seed face; the step turns it into an atomic form feature (AQV_AFF),
// has the feature solid made, applies the solid to the working body so that the feature
// disappears from it, and reports the feature to the application. Beside it: the hand-over of an
// extracted feature to the result list (a chain feature is broken into its pieces first) and the
// check for extractions that repeat without changing the body.
//
// Results are bit groups in one int; several groups may be set.
#pragma once

#include "containers/AQVLinList.h"

class AQV_AFF;
class AQV_BODY;
class AQV_FACE;
class WQCAffUpdate;

// An AFF was extracted (or, in a local run, accepted).
constexpr int EXTR_DONE = 0xF;
// No update record to work on (also what a clue gives when it does not apply).
constexpr int EXTR_NO_UPDATE = 0xF0;
// No AFF record was made, or the local body rejected it.
constexpr int EXTR_NO_RECORD = 0xF00;
// No feature solid could be made.
constexpr int EXTR_NO_SOLID = 0xF000;
// The AFF was rejected: its faces could not be remapped, or the body update failed or was refused.
constexpr int EXTR_UPDATE_FAILED = 0xF00000;
// The application asked to stop.
constexpr int EXTR_STOPPED = 0xF000000;
// The rejected group together with the stop group.
constexpr int EXTR_FAILED_AND_STOPPED = EXTR_UPDATE_FAILED | EXTR_STOPPED;

// One extraction from a seed face. Takes the update record: it is deleted, and *update set to
// null, on every way out but one (the application refusing the finished feature before the body
// update, which gives 0 and leaves the record to the caller). *aff receives the AFF when one was
// made; it is the caller's when the result has EXTR_DONE or EXTR_UPDATE_FAILED without
// EXTR_STOPPED, and freed here otherwise.
int extract_feature_volume(AQV_FACE* seed, AQV_BODY* body, WQCAffUpdate** update, AQV_AFF** aff);

// The budget of each face-deletion healing run of one extraction (the delete-faces feature solid, the
// body update's fallback) on a body of `faces` faces. The healing of one feature's faces closes them
// in a small fraction of it or not at all: on real parts the runs that close a site take under a
// tenth of a second and those that give a face back under a second, while the runs on the side walls
// of thin lettering on B-surfaces went on to the whole operation budget and failed all the same.
constexpr double kCoreHealingBaseSeconds = 2.0;
constexpr double kCoreHealingSecondsPerFace = 0.01;
double CoreHealingBudgetSeconds(int faces);

// The splitting of a chain AFF into its pieces: on success the pieces are appended to the list
// and the chain AFF is deleted (1); on failure the chain AFF stays and nothing is appended (0). The
// feature-solid creation registers it; without one every break fails.
typedef int (*AffChainBreaker)(AQV_AFF* chain, AQV_Lin_List* pieces);
void SetAffChainBreaker(AffChainBreaker breaker);

// Appends the AFF to the list; with break-chain control 1 a breakable chain goes in as its pieces,
// each reported to the application. EXTR_DONE, with EXTR_STOPPED when the application said stop
// while the pieces were reported; EXTR_DONE for a null AFF.
int aqv_hand_over_aff(AQV_AFF* aff, AQV_Lin_List* list);

// Reads the body's face count into *newCount; when it equals *lastCount, one more repeat, and a
// loop (1, reported) once the repeats pass 5; otherwise the count is stored as the last count.
int aqv_check_extraction_loop(int* body, int* lastCount, int* newCount, int* repeats);

// Deletes an AFF with its contents (its solid leaves the kernel with it); null is accepted.
void aqv_free_aff(AQV_AFF* aff);
