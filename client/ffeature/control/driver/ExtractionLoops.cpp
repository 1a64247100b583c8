/*
 * Takes features off a working body one seed face at a time. In each phase every eligible clue
 * fills a shared stack with seeds; each popped seed goes to the clue in aqv_current_clue, and the
 * faces found in the shared queue afterwards are offered to the clues from the head of the chain
 * up to that one. Stack, queue and current clue are globals, so the loops cannot be nested or run
 * side by side. The chain has to be created before a loop and deleted after it. The local loop
 * follows the same path but also ends when the body has no candidate faces left.
 */
#include "ffeature/control/driver/ExtractionLoops.h"

#include "MIL/para/MDL/MDLRunDeadline.h"
#include "MIL/para/MDL/QVBody.h"
#include "ffeature/confirm/FeatureClue.h"
#include "ffeature/control/AqvAff.h"
#include "ffeature/control/AqvControls.h"
#include "ffeature/control/AqvNotification.h"
#include "ffeature/control/extract/FeatureExtraction.h"
#include "ffeature/topology/AqvBody.h"
#include "ffeature/topology/AqvGlobals.h"
#include "ffeature/topology/AqvLBody.h"
#include "ffeature/topology/AqvReport.h"
#include "ffeature/update/WQCAffUpdate.h"

namespace {

// A label for aqv_report. Nothing here opens the path, and the numbers passed with it are fixed
// literals that do not move with the code.
const char* const kLoopSource = "..\\..\\..\\..\\..\\Src\\AQV\\ffeature\\control\\ExtrCnt.cpp";
const char* const kLocalSource = "..\\..\\..\\..\\..\\Src\\AQV\\ffeature\\control\\LExtrCnt.cpp";
// Bounds each walk along next_clue and the passes of the inner loops, so a chain that closes on
// itself cannot hold a loop for ever. Clues beyond the first 1000 would be neither run nor
// deleted.
constexpr int kMaxClues = 1000;

// The update sorts the faces it re-queues in the clue chain's default order.
void SortByClueOrder(AQV_Lin_List& faces, feature_clue*) { sort_face_list(&faces, nullptr); }

// The extraction steps one run may take: every step takes a feature off the body or rejects a seed,
// so a few per face are enough; the bound keeps a body that never settles from running for ever.
// Past the recognition run's deadline no step is taken: the features extracted so far stay, and the
// run notes that its extraction was cut short.
struct StepBudget {
    // A body of 10 faces gets 64 * 10 + 256 = 896 steps; a count of 0 or less is taken as 1 and
    // gets 320. Seeds from the stack and candidates from the queue draw on the same budget.
    explicit StepBudget(int faces) : left(64 * (faces > 0 ? faces : 1) + 256) {}
    bool Take() {
        if (left <= 0) return false;
        if (kivu::pk::RunDeadlinePassed()) {
            (void)kivu::pk::NoteStoppedStep(kCorePocketExtractionStep, kivu::pk::DeadlineReason("cut short"));
            // With nothing left, later calls fail at the first test, so the deadline is noted once
            // per budget and not at every loop that asks again.
            left = 0;
            return false;
        }
        --left;
        return true;
    }
    int left;
};

// Called anew at each phase test, so a control changed during a run counts from the next test on.
int Phases() { return aqv_controls::getAdvanceRecognitionPhase() != 0 ? 3 : 2; }

// Asks the modelling body behind the tag. The loops compare this number before and after an
// extraction to see whether the body really changed.
int FaceCount(AQV_BODY* body) { return QVBody(body->tag()).GetNumFaces(); }

// The list holds untyped pointers, so the cast is right only for lists filled with AQV_FACE.
// Callers test num_entry first.
AQV_FACE* PopFace(AQV_Lin_List& list) { return static_cast<AQV_FACE*>(list.pop()); }

}  // namespace

int aqv_create_clue_chain(feature_clue** head) {
    if (!head) return 0;
    // Registered before any clue of the new chain can extract, because the update that follows an
    // extraction needs the order.
    SetAffFaceListSorter(&SortByClueOrder);
    *head = build_feature_clue_chain();
    return 1;
}

void aqv_delete_clue_chain(feature_clue** head) {
    if (!head) return;
    feature_clue* c = *head;
    for (int i = 0; c && i < kMaxClues; ++i) {
        // Read before the delete, since the link is part of the clue being deleted.
        feature_clue* next = c->next_clue;
        delete c;
        c = next;
    }
    *head = nullptr;
    // The global may still point to a clue just deleted; the extraction steps test it for null and
    // then return 0.
    if (aqv_current_clue) aqv_current_clue = nullptr;
}

int aqv_extract_from_face(AQV_FACE* face, AQV_BODY* body, AQV_Lin_List* affs) {
    if (!face || !aqv_current_clue) return 0;
    int tag = face->m_tag;
    // The application gets the address of a local copy, so writing to it leaves the face's tag
    // alone. A refusal returns a value other than 1, which ends the whole loop and not just this
    // seed.
    if (aqv_notify_application(aqv_event_code("PRE_FEATURE_EXTRACT"), &tag) == 0) return 0xF000001;
    AQV_AFF* aff = nullptr;
    try {
        // The seed may go with the volume: it is not looked at after the extraction.
        const int r = aqv_current_clue->extract(face, body, &aff);
        // Stopped and done are separate bits: a step can yield a feature and still ask for the
        // end, so the feature is handed over before 0 is returned.
        if (r & EXTR_STOPPED) {
            if (r & EXTR_DONE) aqv_hand_over_aff(aff, affs);
            else aqv_free_aff(aff);
            return 0;
        }
        if (r & EXTR_DONE) return (aqv_hand_over_aff(aff, affs) & EXTR_STOPPED) ? 0 : 1;
        aqv_free_aff(aff);
        return 1;
    } catch (...) {
        // An exception costs this one seed: the unfinished feature is freed and 1 lets the loop go
        // on with the next face.
        aqv_free_aff(aff);
        aqv_report("<<<<<< :-( extract CRASHed )-: >>>>>>\n\n", kLoopSource, 486);
        return 1;
    }
}

int aqv_extract_features(feature_clue** head, AQV_BODY* body, AQV_Lin_List* affs) {
    AQV_Lin_List* stack = aqv_glob_ptr ? aqv_glob_ptr->stack() : nullptr;
    AQV_Lin_List* queue = aqv_glob_ptr ? aqv_glob_ptr->queue() : nullptr;
    if (!stack || !queue || !head || !body || !affs) return 0;
    StepBudget budget(body->face_count());
    int result = 1;
    int lastCount = 0;
    for (int phase = 0; phase < Phases(); ++phase) {
        aqv_glob_ptr->m_phase = phase;
        if (phase > 0) body->reclassify();
        int clues = 0;
        for (feature_clue* c = *head; c && clues < kMaxClues; c = c->next_clue, ++clues) {
            // Clues of kind 5 sit out the first phase and take part from phase 1, after the body
            // has been reclassified.
            if (phase == 0 && c->clue_kind() == 5) continue;
            c->collect_from_body(body, stack);
            aqv_current_clue = c;
            int faceCount = FaceCount(body);
            int repeats = 0;
            while (stack->num_entry() > 0 && result == 1 && budget.Take()) {
                result = aqv_extract_from_face(PopFace(*stack), body, affs);
                feature_clue* saved = c;
                int passes = 0;
                for (feature_clue* d = *head; d && passes < kMaxClues; ++passes) {
                    aqv_current_clue = d;
                    AQV_Lin_List candidates;
                    d->collect_from_list(queue, &candidates);
                    while (candidates.num_entry() > 0 && result == 1 && budget.Take()) {
                        AQV_FACE* f = PopFace(candidates);
                        // The candidates are a snapshot of the queue; a face that has left the
                        // queue since then is skipped.
                        if (!queue->find(f)) continue;
                        result = aqv_extract_from_face(f, body, affs);
                        if (affs->num_entry() <= lastCount) continue;
                        // The remaining candidates were collected before the body changed. They
                        // are dropped and the pass starts again at the head of the chain with a
                        // fresh collection.
                        candidates.clear();
                        d = *head;
                        aqv_current_clue = d;
                        passes = 0;
                        d->collect_from_list(queue, &candidates);
                        lastCount = affs->num_entry();
                        const int now = FaceCount(body);
                        if (now != faceCount) {
                            faceCount = now;
                        } else if (++repeats > 5) {
                            aqv_report("Loop detected during extraction", kLoopSource, 116);
                            break;
                        }
                    }
                    if (d == saved) break;
                    d = d->next_clue;
                }
                queue->clear();
                // The inner loop moved the global to other clues; the next seed on the stack was
                // collected by c and has to be tried by c.
                aqv_current_clue = saved;
            }
            // Seeds left over when the result is no longer 1 or the budget is spent must not reach
            // the next clue.
            stack->clear();
        }
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Local runs
// ---------------------------------------------------------------------------------------------

int aqv_extract_local_step(AQV_FACE* face, AQV_LBODY* body, AQV_Lin_List* affs) {
    if (!face || !aqv_current_clue) return 0;
    AQV_AFF* aff = nullptr;
    try {
        // Unlike the whole-body step, the answer to this notice is dropped, so the application
        // cannot refuse a seed in a local run.
        int tag = face->m_tag;
        (void)aqv_notify_application(aqv_event_code("PRE_FEATURE_EXTRACT"), &tag);
        const int r = aqv_current_clue->extract(face, body, &aff);
        if (r & EXTR_STOPPED) {
            if ((r & EXTR_DONE) && aff) aqv_hand_over_aff(aff, affs);
            else aqv_free_aff(aff);
            return 0;
        }
        if ((r & EXTR_DONE) && aff) return (aqv_hand_over_aff(aff, affs) & EXTR_STOPPED) ? 0 : 1;
        aqv_free_aff(aff);
        return 1;
    } catch (...) {
        aqv_free_aff(aff);
        aqv_report("<<<<<< :-( extract CRASHed )-: >>>>>>\n\n", kLocalSource, 493);
        return 1;
    }
}

int aqv_extract_local_loop(feature_clue** head, AQV_LBODY* body, AQV_Lin_List* affs) {
    AQV_Lin_List* stack = aqv_glob_ptr ? aqv_glob_ptr->stack() : nullptr;
    AQV_Lin_List* queue = aqv_glob_ptr ? aqv_glob_ptr->queue() : nullptr;
    if (!stack || !queue || !head || !body || !affs) return 0;
    StepBudget budget(body->face_count());
    int result = 1;
    int seen = 0;
    // The run ends as soon as the last candidate face is used up, leaving the lists empty.
    auto finish = [&] {
        stack->clear();
        queue->clear();
        return result;
    };
    for (int phase = 0; phase < Phases(); ++phase) {
        aqv_glob_ptr->m_phase = phase;
        if (phase > 0) body->reclassify();
        int clues = 0;
        for (feature_clue* c = *head; c && clues < kMaxClues; c = c->next_clue, ++clues) {
            if (phase == 0 && c->clue_kind() == 5) continue;
            c->collect_from_local_body(body, stack);
            aqv_current_clue = c;
            int bodyTag = body->tag();
            int lastFaces = FaceCount(body);
            int repeats = 0;
            while (stack->num_entry() > 0 && result == 1 && budget.Take()) {
                result = aqv_extract_local_step(PopFace(*stack), body, affs);
                if (affs->num_entry() > seen) {
                    // Tested only after a new feature, as that is when the candidates can have run
                    // out; the result of that step is what the loop returns.
                    if (body->candidate_count() == 0) return finish();
                    seen = affs->num_entry();
                }
                feature_clue* saved = c;
                int passes = 0;
                bool loop = false;
                for (feature_clue* d = *head; d && passes < kMaxClues && !loop; ++passes) {
                    aqv_current_clue = d;
                    AQV_Lin_List candidates;
                    d->collect_from_local_list(body, queue, &candidates);
                    while (candidates.num_entry() > 0 && result == 1 && budget.Take()) {
                        AQV_FACE* f = PopFace(candidates);
                        if (!queue->find(f)) continue;
                        result = aqv_extract_local_step(f, body, affs);
                        if (affs->num_entry() <= seen) continue;
                        candidates.clear();
                        d = *head;
                        aqv_current_clue = d;
                        passes = 0;
                        d->collect_from_local_list(body, queue, &candidates);
                        seen = affs->num_entry();
                        if (body->candidate_count() == 0) return finish();
                        int now = 0;
                        if (aqv_check_extraction_loop(&bodyTag, &lastFaces, &now, &repeats)) {
                            // The flag also ends the walk over the clues, so the next seed is
                            // taken at once. In the whole-body loop a detected repeat leaves just
                            // the candidate loop.
                            loop = true;
                            break;
                        }
                    }
                    if (loop || d == saved) break;
                    d = d->next_clue;
                }
                queue->clear();
                aqv_current_clue = saved;
            }
            stack->clear();
        }
    }
    return result;
}

int aqv_extract_local_features(feature_clue** head, AQV_LBODY* body, int, int, AQV_Lin_List* affs) {
    (void)aqv_extract_local_loop(head, body, affs);
    return 1;
}
