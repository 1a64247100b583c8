/*
 * Turns segment symbol names into integer codes and keeps them, with a name and callbacks, as
 * templates in a list held by the caller. The get and free functions cast the list's entries back
 * to the template type, so nothing else may be put in it. The add and create functions turn an
 * exception into a notification and the answer 0.
 */
#include "holes/QVCompoundHoleTemplate.h"

#include <cstring>

#include "ffeature/control/AqvNotification.h"

namespace {

// The position in this table is the code stored in the templates, so an entry inserted ahead of
// others would renumber them.
const char* const kSymbols[] = {"EMPTY_STRING", "UNDEFINED_SYMBOL", "CYL", "CONE", "COND", "CONI", "CONAPX", "+", "-"};

// Entry 6 of the "Common" event category.
constexpr int kAqvException = 6;

void NotifyException() {
    int data = 0;
    aqv_notify_application(make_category_error_code(COMMON_EVENT_CATEGORY, kAqvException), &data);
}

}  // namespace

int GetSegmentSymbolCode(const char* name) {
    if (!name) return 1;
    for (int i = 0; i < static_cast<int>(sizeof kSymbols / sizeof kSymbols[0]); ++i)
        if (std::strcmp(kSymbols[i], name) == 0) return i;
    return 1;
}

QVCompoundHoleTemplate::QVCompoundHoleTemplate(const char* text, const char* const* codeNames, int n, int isOpen)
    : open(isOpen) {
    const std::size_t length = text ? std::strlen(text) : 0;
    // One byte more than the length, so a null or empty text still yields a terminated string.
    name = new char[length + 1];
    if (length) std::memcpy(name, text, length);
    name[length] = '\0';
    if (n > 0 && codeNames) {
        try {
            codes = new int[static_cast<std::size_t>(n)];
        } catch (...) {
            // The destructor does not run for an object whose constructor throws, so the name
            // allocated above is freed here before the exception goes on.
            Release();
            throw;
        }
        // Set once the array exists, so a nonzero count has codes behind it. The names "CYL", "+",
        // "CONE" become 2, 7, 3.
        count = n;
        for (int i = 0; i < n; ++i) codes[i] = GetSegmentSymbolCode(codeNames[i]);
    }
}

void QVCompoundHoleTemplate::Release() {
    // The members are reset so that a second call, such as the destructor's after an explicit one,
    // frees nothing twice.
    delete[] name;
    name = nullptr;
    delete[] codes;
    codes = nullptr;
    count = 0;
}

int aqv_add_compound_hole_template(AQV_Lin_List** list, const char* name, const char* const* symbols, int count,
                                   QVHoleTemplatePredicate test, QVHoleTemplateFiller filler, void* userValue) {
    if (!list || !*list) return 0;
    try {
        auto* made = new QVCompoundHoleTemplate(name, symbols, count, 0);
        made->userTest = test;
        made->userFiller = filler;
        made->userValue = userValue;
        (*list)->push(made);
        return 1;
    } catch (...) {
        NotifyException();
        return 0;
    }
}

int aqv_free_compound_hole_templates(AQV_Lin_List** list) {
    if (!list || !*list) return 0;
    AQV_Lin_List* templates = *list;
    for (int i = 0; i < templates->num_entry(); ++i) delete static_cast<QVCompoundHoleTemplate*>((*templates)[i]);
    templates->clear();
    delete templates;
    return 1;
}

int aqv_get_compound_hole_template(AQV_Lin_List* list, int index, QVCompoundHoleTemplate** out, const char** name) {
    if (!list || index < 0 || index >= list->num_entry()) return 0;
    auto* item = static_cast<QVCompoundHoleTemplate*>((*list)[index]);
    if (out) *out = item;
    // A null entry still answers 1, with a null template and the name left as it was. The name
    // handed out is the template's own buffer and lasts no longer than the template.
    if (item && name) *name = item->name;
    return 1;
}

int CreateCompoundHoleTemplateFromFaces(AQV_Lin_List** holder, const char*, const AQVList<int>&, int) {
    // Reading a face set as one hole chain needs the hole recognizer, which this build does not
    // have: nothing is added.
    (void)holder;
    return 0;
}

int aqv_create_compound_hole_template(AQV_Lin_List* library, const char* name, const AQVList<int>& faces, int open) {
    if (!library) return 0;
    try {
        return CreateCompoundHoleTemplateFromFaces(&library, name, faces, open) == 1 ? 1 : 0;
    } catch (...) {
        NotifyException();
        return 0;
    }
}
