// The work state of one run of the feature-extraction core: the extraction phase, the feature-id
// counter and the stack and queue of recognition faces, reached through one process-wide pointer.
// Beside it, the current feature clue and the local-run flag of the running recognition.
//
// The run also holds the library name, the prefix of every kernel attribute definition the library
// makes, which lives in the attribute layer's prefix store (MDLAttribDef.h). A run keeps the name it
// started under; when a nested run ends, the name of the run around it is current again, whatever
// the nested run set meanwhile.
#pragma once

#include <string>

#include "containers/AQVLinList.h"

class AQV_FACE;
class feature_clue;

class aqv_globals {
public:
    // Phase 0, counter 0, new empty stack and queue; becomes the current instance.
    aqv_globals();
    // Counter 0; deletes both lists (not the faces) and clears both pointers. When this is the
    // current instance, the one that was current before it (null for an outermost run) is current
    // again, under its own library name.
    ~aqv_globals();
    // Copies phase, counter and the items of both lists (each instance keeps its own lists).
    aqv_globals& operator=(const aqv_globals& other);
    aqv_globals(const aqv_globals&) = delete;

    // The next feature id of the run: 1 for the first.
    int aqv_get_fea_id();
    AQV_Lin_List* queue() { return m_queue; }
    AQV_Lin_List* stack() { return m_stack; }

    int m_phase = 0;
    int m_feaId = 0;
    AQV_Lin_List* m_stack = nullptr;
    AQV_Lin_List* m_queue = nullptr;

private:
    aqv_globals* m_outer = nullptr;  // the run this one is nested in
    int m_prefixDepth = 0;           // depth of the prefix store before this run's entry
    int m_hadName = 0;               // 1 when a library name was set when the run started
    std::string m_runName;           // that name
};

extern aqv_globals* aqv_glob_ptr;

// The clue whose turn it is (stays set after a run) and the local-run flag.
extern feature_clue* aqv_current_clue;
extern int aqv_local_run;

// The part of a feature clue that the recognition core itself calls.
class feature_clue {
public:
    virtual ~feature_clue() = default;
    virtual int kind() const = 0;
    // 1 when the clue takes the face as a seed; out, when given, receives the clue's detail.
    virtual int accepts(AQV_FACE* face, int* out) = 0;

    feature_clue* m_next = nullptr;
    feature_clue* m_previous = nullptr;
};

// 1 when the current clue or one before it in the chain accepts the face; 0 without a clue.
int aqv_current_clue_accepts(AQV_FACE* face);
