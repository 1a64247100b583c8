/*
 * Segment names and hole geometry are both reduced to integer codes from one symbol table, so that
 * finding the templates for a chain becomes a comparison of code sequences. The finders build the
 * codes of a chain and pass them to FindCandidateTemplates, which searches the list last given to
 * SetCurrentTemplateList; that call has to come first. Candidates have only matching codes, and
 * their shape tests are left to the matching run. The aqv_ entries build and free template lists,
 * and application callbacks are reached through two forwarders that fit them to the built-in
 * signatures.
 */
#include "holes/compound/QVCompoundHoleTemplate.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "MIL/para/MDL/AqvNotification.h"
#include "geometry/QVTolerance.h"
#include "holes/compound/CompoundHoleShapeTests.h"
#include "holes/compound/QVCompoundHole.h"
#include "holes/compound/SegmentCodeTrie.h"
#include "holes/compound/WQHoleInfoInterface.h"

namespace {

// The position is the code: CYL is 2, + is 7 and - is 8. The first two entries are not segment
// symbols, and both GetAlphabet and CodesInAlphabet rely on the alphabet starting at 2.
const char* const kHoleSymbolNames[QVHoleSymbolTable::kEntryCount] = {
    "EMPTY_STRING", "UNDEFINED_SYMBOL", "CYL", "CONE", "COND", "CONI", "CONAPX", "+", "-"};

// Filled during static initialisation. Static objects of other source files must not look up
// codes, since the order between files is not defined.
const QVHoleSymbolTable g_holeSymbolTable;

// The template list of the running match.
AQV_Lin_List* g_currentHoleTemplates = nullptr;

// Entry 6 of the "Common" event category.
constexpr int kTemplateAqvException = 6;

void NotifyTemplateException() {
    int data = 0;
    aqv_notify_application(make_category_error_code(COMMON_EVENT_CATEGORY, kTemplateAqvException), &data);
}

// The zero defaults matter: IsNarrowingCone uses a reading without testing whether it succeeded.
struct SegmentReading {
    QVPosition point;
    QVVector direction;
    double angle = 0, radiusA = 0, radiusB = 0, length = 0;
};

int ReadTemplateSegment(WQHoleInfoInterface* info, void* hole, SegmentReading& s) {
    return info->GetHoleGeometry(hole, s.point, s.direction, s.angle, s.radiusA, s.radiusB, s.length);
}

// Both tests are needed, a zero angle and equal end radii, each within the tolerance.
int IsCylindricalReading(const SegmentReading& s) {
    return std::fabs(s.angle) < QV_RESABS && std::fabs(s.radiusA - s.radiusB) < QV_RESABS ? 1 : 0;
}

// The shape code of one segment; -1 when its geometry cannot be read.
int SegmentShapeCode(WQHoleInfoInterface* info, void* hole, const QVUnitVector& direction, int isLast) {
    SegmentReading s;
    if (!ReadTemplateSegment(info, hole, s)) return -1;
    // TOR and SPH are not in the symbol table, so both come out as code 1. Such a segment fits
    // only templates that also carry code 1 at that place, and those are compared by SameCodes,
    // not through the trie.
    if (hole && info->IsToroidal(hole)) return GetSegmentSymbolCode("TOR");
    if (hole && info->IsSpherical(hole)) return GetSegmentSymbolCode("SPH");
    if (IsCylindricalReading(s)) return GetSegmentSymbolCode("CYL");
    // Asked only after the cylinder test; what remains is a cone whose code depends on the reading
    // direction.
    if (info->IsApexCone(hole, isLast) == 1) return GetSegmentSymbolCode("CONAPX");
    return GetSegmentSymbolCode(IsNarrowingCone(info, hole, direction) ? "COND" : "CONI");
}

AQV_Lin_List* NewTemplateList() { return new AQV_Lin_List(); }

int AddBuiltInTemplates(AQV_Lin_List* list, int count, const int* codes, const char* const* names) {
    for (int i = 0; i < count; ++i) {
        const int kind = codes ? codes[i] : 0;
        int n = 0;
        const char* const* sequence = GetCompoundHoleKindCodes(kind, &n);
        // A kind without a sequence is left out, so the list can grow by fewer than count entries
        // and its positions need not follow those of the input arrays.
        if (!sequence) continue;
        QVHoleShapeTest test = nullptr;
        QVHoleParameterFiller filler = nullptr;
        CompoundHoleTemplateCallbacks(kind, &test, &filler);
        // Built-in templates are closed (open is 0): the chain must have exactly their codes.
        list->push(new QVCompoundHoleTemplate(names ? names[i] : nullptr, sequence, n, test, filler, 0));
    }
    return 1;
}

}  // namespace

// Symbol table

QVHoleSymbolTable::QVHoleSymbolTable() {
    for (int i = 0; i < kEntryCount; ++i) {
        std::memset(m_entries[i].name, 0, kNameSize);
        // Copying one character less than the field leaves the last zero from the memset as
        // terminator.
        std::strncpy(m_entries[i].name, kHoleSymbolNames[i], kNameSize - 1);
        m_entries[i].code = i;
    }
}

// The comparison is exact and case-sensitive. A null or unknown name answers 1, the same code as
// UNDEFINED_SYMBOL, so a misspelt symbol raises no error.
int QVHoleSymbolTable::GetCode(const char* name) const {
    if (!name) return 1;
    for (const Entry& entry : m_entries)
        if (std::strcmp(entry.name, name) == 0) return entry.code;
    return 1;
}

// The caller owns the returned array and must release it with delete[].
int* QVHoleSymbolTable::GetAlphabet(int* count) const {
    const int n = kEntryCount - 2;
    int* codes = new int[n];
    for (int i = 0; i < n; ++i) codes[i] = m_entries[i + 2].code;
    if (count) *count = n;
    return codes;
}

// The pointer leads into the table itself and must not be freed; an unknown code gives the name of
// entry 1.
const char* QVHoleSymbolTable::GetName(int code) const {
    for (const Entry& entry : m_entries)
        if (entry.code == code) return entry.name;
    return m_entries[1].name;
}

int GetSegmentSymbolCode(const char* name) { return g_holeSymbolTable.GetCode(name); }
int* GetSegmentAlphabet(int* count) { return g_holeSymbolTable.GetAlphabet(count); }

// Codes and templates

QVSegmentCodes::QVSegmentCodes(const char* const* names, int n) {
    if (n <= 0 || !names) return;
    codes = new int[static_cast<std::size_t>(n)];
    count = n;
    for (int i = 0; i < n; ++i) codes[i] = GetSegmentSymbolCode(names[i]);
}

// Pointer and count are reset together, so a second call finds null and does nothing.
void QVSegmentCodes::Free() {
    delete[] codes;
    codes = nullptr;
    count = 0;
}

QVCompoundHoleTemplate::QVCompoundHoleTemplate(const char* text, const char* const* codeNames, int n,
                                               QVHoleShapeTest test, QVHoleParameterFiller fill, int isOpen)
    : open(isOpen), shapeTest(test), filler(fill) {
    const std::size_t length = text ? std::strlen(text) : 0;
    name = new char[length + 1];
    if (length) std::memcpy(name, text, length);
    name[length] = '\0';
    if (n > 0 && codeNames) {
        // The code array is built in place; should its allocation fail the name is freed with it.
        try {
            codes.codes = new int[static_cast<std::size_t>(n)];
        } catch (...) {
            // The destructor does not run for an object whose constructor throws, so the name has
            // to be freed by hand.
            Release();
            throw;
        }
        codes.count = n;
        for (int i = 0; i < n; ++i) codes.codes[i] = GetSegmentSymbolCode(codeNames[i]);
    }
}

void QVCompoundHoleTemplate::Release() {
    delete[] name;
    name = nullptr;
    codes.Free();
}

// Code sequences

const char* EndCodeSign(int endCode) {
    // Several end codes share a sign: 0, 2 and 5 read as plus, 1, 3 and 6 as minus. Any other
    // value, such as 4, has neither.
    switch (endCode) {
        case 0:
        case 2:
        case 5:
            return "+";
        case 1:
        case 3:
        case 6:
            return "-";
        default:
            return "";
    }
}

int IsNarrowingCone(WQHoleInfoInterface* info, void* hole, const QVUnitVector& direction) {
    if (!info) return 0;
    SegmentReading s;
    ReadTemplateSegment(info, hole, s);
    const double d = normalise(s.direction) % direction;
    // When the hole's own axis runs against the reading direction, the reading enters at end B, so
    // the radii change roles. With A 5 and B 3 the cone narrows along its axis and answers 1; read
    // against it, the same cone answers 0.
    if (d < -1e-8) return s.radiusB > s.radiusA + 1e-8 ? 1 : 0;
    return s.radiusB <= s.radiusA + 1e-8 ? 1 : 0;
}

// The caller owns the array, which has one code per hole in list order. Null means no holes or a
// segment that could not be coded.
int* BuildShapeCodes(WQHoleInfoInterface* info, AQV_Lin_List* holes, const QVUnitVector& direction) {
    if (!info || !holes) return nullptr;
    const int n = holes->num_entry();
    if (n == 0) return nullptr;
    std::unique_ptr<int[]> codes(new int[static_cast<std::size_t>(n)]);
    for (int i = 0; i < n; ++i) {
        // A hole that stands alone is not marked as last; the mark goes to the apex test only in
        // chains of two or more.
        const int isLast = n >= 2 && i == n - 1 ? 1 : 0;
        const int code = SegmentShapeCode(info, (*holes)[i], direction, isLast);
        // One unreadable segment voids the whole sequence, as leaving it out would shift the later
        // codes onto the wrong holes.
        if (code < 0) return nullptr;
        codes[i] = code;
    }
    return codes.release();
}

int* BuildSignedCodes(WQHoleInfoInterface* info, AQV_Lin_List* groups, AQV_Lin_List* holes,
                      const QVUnitVector& direction, int* count, int reversed) {
    if (count) *count = 0;
    if (!info || !holes) return nullptr;
    const int n = holes->num_entry();
    if (n == 0) return nullptr;
    // Three codes per hole is the upper limit; fewer may be written, so callers must use the count
    // and not the number of holes.
    std::unique_ptr<int[]> codes(new int[static_cast<std::size_t>(3 * n)]);
    int written = 0;
    for (int i = 0; i < n; ++i) {
        void* hole = (*holes)[i];
        int* ends = nullptr;
        int endCount = 0;
        // A hole without end codes is left out and the reading goes on, whereas an unreadable
        // shape below ends it. The end array is owned here, so both paths delete it.
        if (!info->GetEndCodes(groups, hole, &ends, endCount) || !ends) {
            delete[] ends;
            continue;
        }
        int s0 = endCount > 0 ? GetSegmentSymbolCode(EndCodeSign(ends[0])) : 1;
        int s1 = endCount > 0 ? GetSegmentSymbolCode(EndCodeSign(ends[endCount - 1])) : 1;
        delete[] ends;
        // The caller has already reversed the hole order; only the two ends within a hole remain
        // to be swapped. A cylinder with end codes 0 and 1 gives 7, 2, 8 forwards and 8, 2, 7
        // backwards.
        if (reversed) std::swap(s0, s1);
        codes[written++] = s0;
        const int shape = SegmentShapeCode(info, hole, direction, 0);
        if (shape < 0) return nullptr;
        codes[written++] = shape;
        // A single end code has served as the first sign already and is not written twice.
        if (endCount >= 2) codes[written++] = s1;
    }
    if (count) *count = written;
    return codes.release();
}

// Only the pointer is kept. The list stays with its owner and must live as long as searches use
// it.
void SetCurrentTemplateList(AQV_Lin_List* templates) { g_currentHoleTemplates = templates; }
AQV_Lin_List* GetCurrentTemplateList() { return g_currentHoleTemplates; }

namespace {

// 1 when every code of the template is in the segment alphabet, which the trie indexes.
int CodesInAlphabet(const QVCompoundHoleTemplate& pattern) {
    for (int i = 0; i < pattern.codes.count; ++i)
        if (pattern.codes.codes[i] < 2 || pattern.codes.codes[i] >= QVHoleSymbolTable::kEntryCount) return 0;
    return 1;
}

int SameCodes(const QVCompoundHoleTemplate& pattern, const int* codes, int count) {
    const int n = pattern.codes.count;
    // A closed template needs the same length, an open one only a matching beginning: codes 2, 4,
    // 5 fit an open template 2, 4 but not a closed one.
    if (pattern.open == 0 ? count != n : count < n) return 0;
    for (int i = 0; i < n; ++i)
        if (!codes || codes[i] != pattern.codes.codes[i]) return 0;
    return 1;
}

}  // namespace

// The caller deletes the returned list but not its items, which still belong to the current
// template list.
AQV_Lin_List* FindCandidateTemplates(const int* codes, int count) {
    auto* candidates = new AQV_Lin_List();
    AQV_Lin_List* templates = g_currentHoleTemplates;
    if (!templates) return candidates;
    const int n = templates->num_entry();
    // The templates written in alphabet codes are matched through the trie over their chains, the
    // others (no codes, or a code outside the alphabet) one by one.
    std::vector<SegmentCodeChain> chains(static_cast<std::size_t>(n));
    std::vector<char> accepted(static_cast<std::size_t>(n), 0);
    std::vector<std::pair<const SegmentCodeNode*, int>> closings;
    for (int t = 0; t < n; ++t) {
        auto* pattern = static_cast<QVCompoundHoleTemplate*>((*templates)[t]);
        if (!pattern) continue;
        if (pattern->codes.count > 0 && CodesInAlphabet(*pattern) &&
            MakeSegmentCodeChain(chains[t], pattern->codes.codes, pattern->codes.count, t)) {
            // The last node of a chain stands for its template; reaching it in the trie means that
            // all its codes were read.
            const SegmentCodeNode* node = chains[t].first;
            while (node->next) node = node->next;
            closings.emplace_back(node, t);
        } else {
            accepted[t] = static_cast<char>(SameCodes(*pattern, codes, count));
        }
    }
    SegmentTrieState* root = nullptr;
    BuildSegmentTrie(root, chains.data(), n);
    const SegmentTrieState* state = root;
    // At each depth the state stands for the codes read so far, hence the inclusive limit. For
    // codes 2, 4 an open template 2 is accepted at depth 1, a closed template 2 never, and a
    // closed template 2, 4 at depth 2. A missing child ends the walk.
    for (int depth = 0; state && depth <= count; ++depth) {
        // The templates this prefix completes: open ones always, exact ones at the sequence's end.
        for (int p = 0; p < state->positionCount; ++p) {
            const SegmentCodeNode* node = state->positions[p];
            if (node->next) continue;
            for (const auto& [closing, t] : closings) {
                if (closing != node) continue;
                const auto* pattern = static_cast<QVCompoundHoleTemplate*>((*templates)[t]);
                if (pattern->open != 0 || depth == count) accepted[t] = 1;
            }
        }
        state = depth < count && codes ? SegmentTrieChildOf(state, codes[depth]) : nullptr;
    }
    FreeSegmentTrie(root);
    // Collected by position and not in the order of discovery, so candidates keep the list order
    // that decides which template wins.
    for (int t = 0; t < n; ++t)
        if (accepted[t]) candidates->push((*templates)[t]);
    return candidates;
}

void FindShapeCandidates(AQV_Lin_List* out, WQHoleInfoInterface* info, AQV_Lin_List* holes,
                         const QVUnitVector& direction) {
    if (!out) return;
    // Emptied before the codes are built, so a chain that cannot be read leaves no old candidates
    // behind.
    out->clear();
    int* codes = BuildShapeCodes(info, holes, direction);
    if (!codes) return;
    AQV_Lin_List* found = FindCandidateTemplates(codes, holes->num_entry());
    delete[] codes;
    out->copy(*found);
    delete found;
}

void FindSignedCandidates(AQV_Lin_List* out, WQHoleInfoInterface* info, AQV_Lin_List* groups, AQV_Lin_List* holes,
                          const QVUnitVector& direction, int reversed) {
    if (!out) return;
    out->clear();
    int count = 0;
    int* codes = BuildSignedCodes(info, groups, holes, direction, &count, reversed);
    if (!codes) return;
    // The count comes from the codes written, since a hole may give none, two or three.
    AQV_Lin_List* found = FindCandidateTemplates(codes, count);
    delete[] codes;
    out->copy(*found);
    delete found;
}

// Forwarders of application templates

namespace {

// Application callbacks read their segments as recognized hole features (aqv_get_segment_dimensions),
// so they are called only over the recognized-chain source (or without a source).
int CallbacksCanReadSegments(WQHoleInfoInterface* info) {
    return !info || dynamic_cast<WQWhlInfoInterface*>(info) ? 1 : 0;
}

}  // namespace

int aqv_call_template_predicate(WQHoleInfoInterface* info, AQV_Lin_List* holes, const QVVector&,
                                QVCompoundHoleTemplate* pattern) {
    if (!pattern) return 0;
    // Without an application test the matching codes alone are enough.
    if (!pattern->userTest) return 1;
    // A template with an application test is refused over other sources, while one without it can
    // still match there.
    if (!CallbacksCanReadSegments(info)) return 0;
    return pattern->userTest(holes);
}

int aqv_call_template_filler(WQHoleInfoInterface* info, QVCompoundHole* match, QVCompoundHoleTemplate* pattern) {
    if (!pattern) return 0;
    // A filler that may not be called is skipped and the match stands without its values.
    if (pattern->userFiller && CallbacksCanReadSegments(info)) (void)pattern->userFiller(match);
    return 1;
}

// Template list entries

int aqv_add_compound_hole_template(AQV_Lin_List** list, const char* name, const char* const* symbols, int count,
                                   QVHoleTemplatePredicate test, QVHoleTemplateFiller filler, int open) {
    // The list must already exist here, whereas the built-in entry below creates a missing one.
    if (!list || !*list) return 0;
    try {
        auto* made = new QVCompoundHoleTemplate(name, symbols, count, aqv_call_template_predicate,
                                                aqv_call_template_filler, open);
        // The forwarders find the application's callbacks in these fields, so they are set before
        // the template enters the list.
        made->userTest = test;
        made->userFiller = filler;
        (*list)->push(made);
        return 1;
    } catch (...) {
        NotifyTemplateException();
        return 0;
    }
}

int aqv_add_compound_hole_templates(AQV_Lin_List** list, int count, const int* codes, const char* const* names) {
    if (!list) return 0;
    try {
        // A list created here stays with the caller even if filling it fails later, together with
        // the templates added so far.
        if (!*list) *list = NewTemplateList();
        return AddBuiltInTemplates(*list, count, codes, names);
    } catch (...) {
        NotifyTemplateException();
        return 0;
    }
}

int aqv_append_compound_hole_templates(AQV_Lin_List** list, int count, const int* codes, const char* const* names) {
    return aqv_add_compound_hole_templates(list, count, codes, names);
}

int aqv_create_compound_hole_templates(AQV_Lin_List** list, int count, const int* codes, const char* const* names) {
    if (!list) return 0;
    AQV_Lin_List* made = nullptr;
    try {
        // A list that the caller's pointer already holds is replaced on success, not freed, so it
        // has to be released beforehand.
        made = NewTemplateList();
        AddBuiltInTemplates(made, count, codes, names);
        *list = made;
        return 1;
    } catch (...) {
        // The partly filled list is released so that nothing leaks; the pointer stays as it was.
        if (made) aqv_free_compound_hole_templates(&made);
        NotifyTemplateException();
        return 0;
    }
}

int aqv_new_compound_hole_templates(AQV_Lin_List** list, int count, const int* codes, const char* const* names) {
    return aqv_create_compound_hole_templates(list, count, codes, names);
}

int aqv_create_default_compound_hole_templates(AQV_Lin_List** list) {
    static const int kinds[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Names pair with kinds by position: kind 4 is HOLECTRBORE and kind 9 is HOLE. Both arrays
    // need as many entries as the count passed below, and their order is the order in which
    // templates are tried.
    static const char* const names[12] = {"HOLE",        "HOLE",        "HOLE",        "HOLECTRBORE",
                                          "HOLECTRBORE", "HOLECTRBORE", "HOLECTRBORE", "HOLECTRBORE",
                                          "HOLE",        "HOLECTRBORE", "HOLE",        "HOLE"};
    return aqv_create_compound_hole_templates(list, 12, kinds, names);
}

// The caller's pointer is not reset and must not be used again after an answer of 1. The list must
// not be freed while a run is searching it.
int aqv_free_compound_hole_templates(AQV_Lin_List** list) {
    if (!list || !*list) return 0;
    try {
        AQV_Lin_List* templates = *list;
        for (int i = 0; i < templates->num_entry(); ++i) delete static_cast<QVCompoundHoleTemplate*>((*templates)[i]);
        templates->clear();
        delete templates;
        return 1;
    } catch (...) {
        NotifyTemplateException();
        return 0;
    }
}

int aqv_delete_compound_hole_templates(AQV_Lin_List** list) { return aqv_free_compound_hole_templates(list); }

// The name is not copied and lives only as long as its template. An empty slot stores null, leaves
// the name untouched and still answers 1.
int aqv_get_compound_hole_template(AQV_Lin_List* list, int index, QVCompoundHoleTemplate** out, const char** name) {
    if (!list || index < 0 || index >= list->num_entry()) return 0;
    auto* item = static_cast<QVCompoundHoleTemplate*>((*list)[index]);
    if (out) *out = item;
    if (item && name) *name = item->name;
    return 1;
}

int aqv_create_compound_hole_template(AQV_Lin_List* library, const char* name, const AQVList<int>& faces, int open) {
    if (!library) return 0;
    try {
        // The address passed is that of the local parameter, so a change to the pointer itself
        // would not reach the caller. Any answer other than 1 becomes 0.
        return CreateCompoundHoleTemplateFromFaces(&library, name, faces, open) == 1 ? 1 : 0;
    } catch (...) {
        NotifyTemplateException();
        return 0;
    }
}
