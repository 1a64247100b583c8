// The segment-code trie over the compound-hole templates' code chains: its states are the shared
// code prefixes, children are put at the head of a state's list, codes outside the alphabet lead
// nowhere; and candidate selection through it gives what comparing every template code by code
// gives.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "holes/compound/QVCompoundHoleTemplate.h"
#include "holes/compound/SegmentCodeTrie.h"

namespace {

std::vector<int> ChildCodes(const SegmentTrieState* s) {
    std::vector<int> codes;
    for (const SegmentTrieChild* c = s->children; c; c = c->next) codes.push_back(c->code);
    return codes;
}

int StateCount(const SegmentTrieState* root) {
    int n = 0;
    for (const SegmentTrieState* s = root; s; s = s->next) ++n;
    return n;
}

TEST(SegmentCodeTrie, ChainsEndWithAClosingNode) {
    SegmentCodeChain chain;
    const int codes[] = {7, 2, 8};
    ASSERT_EQ(MakeSegmentCodeChain(chain, codes, 3, 4), 1);
    EXPECT_EQ(chain.index, 4);
    std::vector<int> read;
    const SegmentCodeNode* node = chain.first;
    for (; node->next; node = node->next) {
        EXPECT_EQ(node->state, -1);
        read.push_back(node->code);
    }
    EXPECT_EQ(read, (std::vector<int>{7, 2, 8}));
    EXPECT_EQ(node->code, 0);
    FreeSegmentCodeChain(chain);
    EXPECT_EQ(chain.first, nullptr);
    EXPECT_EQ(MakeSegmentCodeChain(chain, codes, 0, 1), 0);
    EXPECT_EQ(chain.first, nullptr);
}

TEST(SegmentCodeTrie, SharedPrefixesBranchWithTheNewestChildFirst) {
    // (CYL, CONE) and (CYL, COND): one child for CYL, whose state branches for CONE and COND, COND
    // (later in the alphabet) at the head.
    SegmentCodeChain chains[2];
    const int a[] = {2, 3}, b[] = {2, 4};
    MakeSegmentCodeChain(chains[0], a, 2, 0);
    MakeSegmentCodeChain(chains[1], b, 2, 1);
    SegmentTrieState* root = nullptr;
    ASSERT_EQ(BuildSegmentTrie(root, chains, 2), 1);
    EXPECT_EQ(root->positionCount, 2);
    EXPECT_EQ(ChildCodes(root), (std::vector<int>{2}));
    const SegmentTrieState* cyl = SegmentTrieChildOf(root, 2);
    ASSERT_NE(cyl, nullptr);
    EXPECT_EQ(cyl->positionCount, 2);
    EXPECT_EQ(ChildCodes(cyl), (std::vector<int>{4, 3}));
    for (int code : {3, 4}) {
        const SegmentTrieState* leaf = SegmentTrieChildOf(cyl, code);
        ASSERT_NE(leaf, nullptr);
        ASSERT_EQ(leaf->positionCount, 1);
        EXPECT_EQ(leaf->positions[0]->next, nullptr);  // a closing node: the prefix completes a template
        EXPECT_EQ(leaf->children, nullptr);
    }
    EXPECT_EQ(StateCount(root), 4);
    for (const SegmentTrieState* s = root; s; s = s->next) EXPECT_EQ(s->done, 1);
    FreeSegmentTrie(root);
    EXPECT_EQ(root, nullptr);
}

TEST(SegmentCodeTrie, CodesOutsideTheAlphabetLeadNowhere) {
    SegmentCodeChain chains[2];
    const int torus[] = {1, 2}, cyl[] = {2};
    MakeSegmentCodeChain(chains[0], torus, 2, 0);
    MakeSegmentCodeChain(chains[1], cyl, 1, 1);
    SegmentTrieState* root = nullptr;
    BuildSegmentTrie(root, chains, 2);
    EXPECT_EQ(root->positionCount, 2);
    EXPECT_EQ(ChildCodes(root), (std::vector<int>{2}));
    EXPECT_EQ(SegmentTrieChildOf(root, 1), nullptr);
    EXPECT_EQ(StateCount(root), 2);
    FreeSegmentTrie(root);
    // No chains: a root without positions.
    BuildSegmentTrie(root, nullptr, 0);
    EXPECT_EQ(root->positionCount, 0);
    EXPECT_EQ(root->children, nullptr);
    FreeSegmentTrie(root);
}

// The selection by code comparison, template by template, that the trie walk must reproduce.
std::vector<std::string> ByComparison(AQV_Lin_List* list, const std::vector<int>& codes) {
    std::vector<std::string> names;
    for (int t = 0; t < list->num_entry(); ++t) {
        const auto* p = static_cast<QVCompoundHoleTemplate*>((*list)[t]);
        const int n = p->codes.count, count = static_cast<int>(codes.size());
        if (p->open == 0 ? count != n : count < n) continue;
        bool same = true;
        for (int i = 0; i < n && same; ++i) same = codes[i] == p->codes.codes[i];
        if (same) names.emplace_back(p->GetName());
    }
    return names;
}

std::vector<std::string> Names(AQV_Lin_List* found) {
    std::vector<std::string> names;
    for (int i = 0; i < found->num_entry(); ++i)
        names.emplace_back(static_cast<QVCompoundHoleTemplate*>((*found)[i])->GetName());
    return names;
}

TEST(SegmentCodeTrie, CandidatesAsByComparison) {
    // The built-in kinds, open and exact copies sharing prefixes, a template with a torus (outside
    // the alphabet), an empty open one and a repeated one.
    AQV_Lin_List* list = nullptr;
    ASSERT_EQ(aqv_create_default_compound_hole_templates(&list), 1);
    const std::vector<std::vector<const char*>> extra = {
        {"+", "CYL", "-"}, {"+", "CYL", "-", "+", "CONE", "-"}, {"CYL", "TOR", "CYL"}, {"CYL", "CYL"},
        {"CYL"},           {"+", "CYL", "-"}};
    for (size_t i = 0; i < extra.size(); ++i)
        list->push(new QVCompoundHoleTemplate(("T" + std::to_string(i)).c_str(), extra[i].data(),
                                              static_cast<int>(extra[i].size()), nullptr, nullptr,
                                              static_cast<int>(i % 2)));
    list->push(new QVCompoundHoleTemplate("EMPTY", nullptr, 0, nullptr, nullptr, 1));
    SetCurrentTemplateList(list);
    std::vector<std::vector<int>> sequences = {{}, {2}, {2, 2}, {2, 1, 2}, {7, 2, 8}, {7, 2, 8, 7, 3, 8}, {9}};
    for (int t = 0; t < list->num_entry(); ++t) {
        const auto* p = static_cast<QVCompoundHoleTemplate*>((*list)[t]);
        std::vector<int> own(p->codes.codes, p->codes.codes + p->codes.count);
        sequences.push_back(own);
        own.push_back(2);
        sequences.push_back(own);
    }
    std::mt19937 random(7);
    for (int k = 0; k < 200; ++k) {
        std::vector<int> s(random() % 7);
        for (int& c : s) c = 1 + static_cast<int>(random() % 8);
        sequences.push_back(s);
    }
    for (const auto& s : sequences) {
        AQV_Lin_List* found = FindCandidateTemplates(s.data(), static_cast<int>(s.size()));
        EXPECT_EQ(Names(found), ByComparison(list, s)) << s.size();
        delete found;
    }
    SetCurrentTemplateList(nullptr);
    aqv_free_compound_hole_templates(&list);
}

}  // namespace
