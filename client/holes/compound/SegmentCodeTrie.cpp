/*
 * Turns lists of segment codes into linked chains and merges the chains into a tree that is
 * followed one code at a time. A tree state holds the positions reached in all chains that share
 * the codes read so far. Those positions point into the chains' own nodes, so the chains must stay
 * alive and unchanged while the positions are used.
 */
#include "holes/compound/SegmentCodeTrie.h"

#include <vector>

#include "holes/compound/QVCompoundHoleTemplate.h"

SegmentCodeChain::~SegmentCodeChain() { FreeSegmentCodeChain(*this); }

// Replaces any earlier content. The index is set even when there are no codes and 0 is returned.
// Codes 3 and 5 become three nodes: 3, 5 and the closing one.
int MakeSegmentCodeChain(SegmentCodeChain& chain, const int* codes, int count, int index) {
    FreeSegmentCodeChain(chain);
    chain.index = index;
    if (!codes || count <= 0) return 0;
    SegmentCodeNode** tail = &chain.first;
    for (int i = 0; i < count; ++i) {
        *tail = new SegmentCodeNode();
        (*tail)->code = codes[i];
        tail = &(*tail)->next;
    }
    *tail = new SegmentCodeNode();  // the closing node, code 0
    return 1;
}

void FreeSegmentCodeChain(SegmentCodeChain& chain) {
    for (SegmentCodeNode* node = chain.first; node;) {
        SegmentCodeNode* next = node->next;
        delete node;
        node = next;
    }
    chain.first = nullptr;
}

namespace {

SegmentTrieState* NewState(const std::vector<SegmentCodeNode*>& positions) {
    auto* state = new SegmentTrieState();
    state->positionCount = static_cast<int>(positions.size());
    if (!positions.empty()) {
        state->positions = new SegmentCodeNode*[positions.size()];
        for (size_t i = 0; i < positions.size(); ++i) state->positions[i] = positions[i];
    }
    return state;
}

}  // namespace

// Root must be null or a valid tree on entry, as it is freed first. Chains 1-2 and 1-3 give four
// states, if the alphabet has these codes: the root, one shared state after 1, and one each after
// 2 and 3.
int BuildSegmentTrie(SegmentTrieState*& root, const SegmentCodeChain* chains, int count) {
    FreeSegmentTrie(root);
    // The alphabet: the symbol table's codes after "EMPTY_STRING" and "UNDEFINED_SYMBOL".
    int alphabetSize = 0;
    int* alphabet = GetSegmentAlphabet(&alphabetSize);
    std::vector<SegmentCodeNode*> start;
    for (int i = 0; chains && i < count; ++i)
        if (chains[i].first) start.push_back(chains[i].first);
    root = NewState(start);
    SegmentTrieState* last = root;
    // States are taken in creation order; those made meanwhile are appended and reached later.
    for (SegmentTrieState* s = root; s; s = s->next) {
        for (int a = 0; a < alphabetSize; ++a) {
            const int code = alphabet[a];
            std::vector<SegmentCodeNode*> reached;
            for (int p = 0; p < s->positionCount; ++p) {
                SegmentCodeNode* node = s->positions[p];
                // A closing node has no successor, so a finished chain adds nothing further.
                if (node->code != code || !node->next) continue;
                bool seen = false;
                for (SegmentCodeNode* r : reached) seen = seen || r == node->next;
                if (!seen) reached.push_back(node->next);
            }
            if (reached.empty()) continue;
            SegmentTrieState* made = NewState(reached);
            last->next = made;
            last = made;
            auto* child = new SegmentTrieChild();
            child->code = code;
            child->state = made;
            child->next = s->children;
            s->children = child;
        }
        s->done = 1;
    }
    // The array from GetSegmentAlphabet belongs to this function.
    delete[] alphabet;
    return 1;
}

// States are freed along the creation list only; child entries merely refer to them.
void FreeSegmentTrie(SegmentTrieState*& root) {
    for (SegmentTrieState* s = root; s;) {
        SegmentTrieState* next = s->next;
        for (SegmentTrieChild* c = s->children; c;) {
            SegmentTrieChild* after = c->next;
            delete c;
            c = after;
        }
        delete[] s->positions;
        delete s;
        s = next;
    }
    root = nullptr;
}

// A null state gives null, so lookups can be chained without checks.
SegmentTrieState* SegmentTrieChildOf(const SegmentTrieState* state, int code) {
    if (!state) return nullptr;
    for (const SegmentTrieChild* c = state->children; c; c = c->next)
        if (c->code == code) return c->state;
    return nullptr;
}
