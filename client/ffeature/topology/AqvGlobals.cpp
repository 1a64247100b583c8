#include "ffeature/topology/AqvGlobals.h"

#include "MIL/para/MDL/MDLAttribDef.h"
#include "ffeature/topology/AqvLBody.h"

aqv_globals* aqv_glob_ptr = nullptr;
feature_clue* aqv_current_clue = nullptr;
int aqv_local_run = 0;

aqv_globals::aqv_globals() : m_stack(new AQV_Lin_List), m_queue(new AQV_Lin_List) {
    m_outer = aqv_glob_ptr;
    // The run's own entry in the prefix store: names set during the run replace it and are
    // dropped with it when the run ends.
    const char* name = GetAttribNamePrefix();
    m_hadName = name ? 1 : 0;
    if (name) m_runName = name;
    m_prefixDepth = GetAttribNamePrefixDepth();
    if (name) PushAttribNamePrefix(name);
    aqv_glob_ptr = this;
}

aqv_globals::~aqv_globals() {
    m_feaId = 0;
    delete m_stack;
    delete m_queue;
    m_stack = nullptr;
    m_queue = nullptr;
    while (GetAttribNamePrefixDepth() > m_prefixDepth) PopAttribNamePrefix();
    if (aqv_glob_ptr == this) {
        aqv_glob_ptr = m_outer;
        // A nested run may have replaced or stacked names over the outer run's before it started;
        // the outer run goes on under its own name, or under none when it had none.
        if (m_outer) {
            const int depth = m_outer->m_prefixDepth + m_outer->m_hadName;
            while (GetAttribNamePrefixDepth() > depth) PopAttribNamePrefix();
            if (m_outer->m_hadName) SetAttribNamePrefix(m_outer->m_runName.c_str());
        }
    } else {
        // Destroyed while a run nested in it is still current: that run keeps the pointer and
        // later gives back the run around this one.
        for (aqv_globals* g = aqv_glob_ptr; g; g = g->m_outer) {
            if (g->m_outer == this) {
                g->m_outer = m_outer;
                break;
            }
        }
    }
}

aqv_globals& aqv_globals::operator=(const aqv_globals& other) {
    m_phase = other.m_phase;
    m_feaId = other.m_feaId;
    // Each instance owns its lists, so the contents are copied rather than the pointers shared:
    // shared lists would be deleted twice.
    if (this == &other) return *this;
    if (m_stack && other.m_stack) m_stack->copy(*other.m_stack);
    if (m_queue && other.m_queue) m_queue->copy(*other.m_queue);
    return *this;
}

int aqv_globals::aqv_get_fea_id() { return ++m_feaId; }

int aqv_current_clue_accepts(AQV_FACE* face) {
    int guard = 0;
    for (feature_clue* clue = aqv_current_clue; clue && guard < 1000; clue = clue->fallback_clue, ++guard) {
        if (clue->accepts(face, nullptr)) return 1;
    }
    return 0;
}

feature_clue::feature_clue(feature_clue* earlier) : fallback_clue(earlier) {
    if (earlier) earlier->next_clue = this;
}

void feature_clue::collect_from_list(AQV_Lin_List* in, AQV_Lin_List* out) {
    if (!out) return;
    out->clear();
    const int n = in ? in->num_entry() : 0;
    for (int i = 0; i < n; ++i) {
        auto* face = static_cast<AQV_FACE*>((*in)[i]);
        if (accepts(face, nullptr)) out->add(face);
    }
    if (out->num_entry() > 0) order_candidates(out);
}

void feature_clue::collect_from_body(AQV_BODY* body, AQV_Lin_List* out) {
    if (!out) return;
    out->clear();
    const int n = body ? body->face_count() : 0;
    for (int i = 0; i < n; ++i) {
        AQV_FACE* face = body->face(i);
        if (accepts(face, nullptr)) out->push(face);
    }
    if (out->num_entry() > 0) order_candidates(out);
}

void feature_clue::order_candidates(AQV_Lin_List*) {}

void feature_clue::collect_from_local_body(AQV_LBODY* localBody, AQV_Lin_List* out) {
    if (!out) return;
    out->clear();
    const int n = localBody ? localBody->candidate_count() : 0;
    for (int i = 0; i < n; ++i) {
        auto* face = static_cast<AQV_FACE*>(localBody->m_candidateFaces[i]);
        if (accepts(face, nullptr)) out->push(face);
    }
    if (out->num_entry() > 0) order_candidates(out);
}

void feature_clue::collect_from_local_list(AQV_LBODY* localBody, AQV_Lin_List* in, AQV_Lin_List* out) {
    if (!out) return;
    out->clear();
    const int n = in && localBody ? in->num_entry() : 0;
    for (int i = 0; i < n; ++i) {
        auto* face = static_cast<AQV_FACE*>((*in)[i]);
        if (localBody->is_candidate_face(face) && accepts(face, nullptr)) out->add(face);
    }
    if (out->num_entry() > 0) order_candidates(out);
}
