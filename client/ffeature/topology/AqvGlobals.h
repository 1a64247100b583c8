// The work state of one run of the feature-extraction core: the extraction phase, the feature-id
// counter and the stack and queue of recognition faces, reached through one process-wide pointer.
// Beside it, the current feature clue and the local-run flag of the running recognition.
//
// The run also holds the library name, the prefix of every kernel attribute definition the library
// makes, which lives in the attribute layer's prefix store (MDLAttribDef.h). A run keeps the name it
// started under; when a nested run ends, the name of the run around it is current again, whatever
// the nested run set meanwhile.
#pragma once

#include <set>
#include <string>
#include <vector>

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
    // The feature volumes of this run whose solid the kernel method refused, or whose solid the
    // working body's boolean refused, each by what that method and the face matching read of it
    // (the extraction step keeps them): the same volume met again is refused at once. Bounded by
    // kRefusedSolidsBound.
    std::set<std::vector<double>> m_refusedSolids;
    // The volumes of this run refused by what a refusal rests on beyond their plain key: the volume's
    // faces in any order, for a solid that outran a kernel budget, and the faces round the faces the
    // delete-faces method's healing would delete, for one whose deletion the healing refused. Bounded
    // by kRefusedSolidsBound too.
    std::set<std::vector<double>> m_refusedAlike;
    static constexpr size_t kRefusedSolidsBound = 100000;
    // The updates of the working body tried in this run (each may change the kernel body), and the
    // volumes that got no solid, each by what every method reads of it and of the body with this
    // count: such a volume is refused at once while the body stays as it was. Bounded by
    // kRefusedSolidsBound.
    long m_bodyUpdates = 0;
    std::set<std::vector<double>> m_refusedOnBody;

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

class AQV_AFF;
class AQV_BODY;
class AQV_LBODY;

// A feature clue: one rule of the chain that proposes seed faces and sets up their feature volumes.
// A clue is constructed after the clue created before it: that one becomes its fallback, and the
// new clue becomes the earlier one's next. The extraction walks the chain along next_clue; a face a
// clue cannot extract goes to its fallback_clue. The concrete clues live with the feature set-ups.
class feature_clue {
public:
    explicit feature_clue(feature_clue* earlier = nullptr);
    virtual ~feature_clue() = default;
    feature_clue(const feature_clue&) = delete;
    feature_clue& operator=(const feature_clue&) = delete;

    virtual int clue_kind() const = 0;
    // 1 when the clue takes the face as a seed; kindOut, when given, receives the clue's kind.
    virtual int accepts(AQV_FACE* face, int* kindOut) = 0;
    // Sets up and extracts the face's feature volume; the result bits of the extraction step. The
    // volume made goes to volumeOut and belongs to the caller.
    virtual int extract(AQV_FACE* face, AQV_BODY* body, AQV_AFF** volumeOut) = 0;
    // Clear out, then add (from a list) or push (from a body) every face the clue accepts, and
    // order the result when it is not empty.
    virtual void collect_from_list(AQV_Lin_List* in, AQV_Lin_List* out);
    virtual void collect_from_body(AQV_BODY* body, AQV_Lin_List* out);
    // Prunes and orders a candidate list in place; the base leaves it as it is.
    virtual void order_candidates(AQV_Lin_List* list);

    // As the two collectors, over the local body's candidate faces only.
    void collect_from_local_body(AQV_LBODY* localBody, AQV_Lin_List* out);
    void collect_from_local_list(AQV_LBODY* localBody, AQV_Lin_List* in, AQV_Lin_List* out);

    feature_clue* fallback_clue = nullptr;
    feature_clue* next_clue = nullptr;
};

// 1 when the current clue or one before it in the chain accepts the face; 0 without a clue.
int aqv_current_clue_accepts(AQV_FACE* face);
