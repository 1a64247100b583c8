// The index of the compound-hole templates' segment codes: one code chain per template and a trie
// over all chains. Each trie state stands for one code prefix and holds the chain positions that
// prefix leads to; a position on a chain's closing node marks a template the prefix completes.
// Matching builds the trie once, walks it with a hole chain's codes, and frees it.
#pragma once

// One code of a chain. The chain ends with a closing node (code 0, no next node).
struct SegmentCodeNode {
    int state = -1;
    int code = 0;
    SegmentCodeNode* next = nullptr;
    int spare = 0;
};

// The codes of one template and the template's place in its list.
struct SegmentCodeChain {
    SegmentCodeNode* first = nullptr;
    int index = -1;
    SegmentCodeChain() = default;
    SegmentCodeChain(const SegmentCodeChain&) = delete;
    SegmentCodeChain& operator=(const SegmentCodeChain&) = delete;
    ~SegmentCodeChain();
};

struct SegmentTrieState;

// A child of a state: the code and the state it leads to.
struct SegmentTrieChild {
    int code = 0;
    SegmentTrieState* state = nullptr;
    SegmentTrieChild* next = nullptr;
};

struct SegmentTrieState {
    SegmentCodeNode** positions = nullptr;
    int positionCount = 0;
    SegmentTrieChild* children = nullptr;  // the newest child first
    SegmentTrieState* next = nullptr;      // the next state in creation order
    int done = 0;
};

// Fills the entry with the index and a new chain of the codes followed by the closing node: 1; with
// no codes the entry gets no chain and the answer is 0.
int MakeSegmentCodeChain(SegmentCodeChain& chain, const int* codes, int count, int index);
// Deletes the chain's code nodes and empties the entry.
void FreeSegmentCodeChain(SegmentCodeChain& chain);
// Builds the trie over the chains (entries without a chain contribute nothing): 1.
int BuildSegmentTrie(SegmentTrieState*& root, const SegmentCodeChain* chains, int count);
// Deletes every state with its children and positions; the root becomes null.
void FreeSegmentTrie(SegmentTrieState*& root);
// The state the code leads to from the state, or null.
SegmentTrieState* SegmentTrieChildOf(const SegmentTrieState* state, int code);
