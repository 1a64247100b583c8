/*
 * Lets callers read compound hole results by index from a list, as plain numbers, copied names and
 * newly allocated texts. Each reading function finds its record through RecordAt and runs inside
 * Guarded, so a bad index or an exception becomes a neutral result instead of reaching the caller.
 * Record indexes start at 0, while parameter positions start at 1.
 */
#include "udf/UdfCompoundHoleResults.h"

#include <cstring>
#include <string>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "containers/AQVLinList.h"

namespace {

// Entry 6 of the "Common" event category.
constexpr int kCompoundAqvException = 6;

QVCompoundHole* RecordAt(const AQV_Lin_List* list, int index) {
    if (!list || index < 0 || index >= list->num_entry()) return nullptr;
    return static_cast<QVCompoundHole*>((*list)[index]);
}

// Walks the linked parameters from the head: position 1 is the head itself and position 3 takes
// two steps. A position past the end gives null, as does one below 1.
QVCompoundHoleParam* ParamAt(const QVCompoundHole* record, int position) {
    if (!record || position < 1) return nullptr;
    QVCompoundHoleParam* node = record->GetParams();
    for (int i = 1; node && i < position; ++i) node = node->GetNext();
    return node;
}

char* NewText(const char* text) {
    if (!text) return nullptr;
    const std::size_t n = std::strlen(text);
    // Allocated with new[] to match the delete[] in FreeCompoundHoleText, through which the caller
    // has to give the text back.
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    return copy;
}

int CopyName(const char* name, char* buffer, int size) {
    if (!buffer || size < 1) return 0;
    const std::size_t n = name ? std::strlen(name) : 0;
    // One byte is kept for the terminator: with size 4 the name "depth" is cut to "dep". Cutting
    // is not reported, the result is still 1. A null name gives an empty string.
    const std::size_t kept = n < static_cast<std::size_t>(size - 1) ? n : static_cast<std::size_t>(size - 1);
    if (kept) std::memcpy(buffer, name, kept);
    buffer[kept] = '\0';
    return 1;
}

template <class T, class Work>
T Guarded(T none, Work work) {
    try {
        return work();
    } catch (...) {
        // The exception ends here: the application is notified with the category code and the
        // caller gets the value passed as none.
        int data = 0;
        aqv_notify_application(make_category_error_code(COMMON_EVENT_CATEGORY, kCompoundAqvException), &data);
        return none;
    }
}

}  // namespace

int GetCompoundHoleSegmentCount(const AQV_Lin_List* list, int index) {
    return Guarded(0, [&] {
        const QVCompoundHole* record = RecordAt(list, index);
        // A result of 0 can mean a record without segments, a bad index or an exception; the
        // caller cannot tell these apart.
        return record ? record->GetSegmentCount() : 0;
    });
}

int GetCompoundHoleSegmentCount2(const AQV_Lin_List* list, int index) { return GetCompoundHoleSegmentCount(list, index); }

int GetCompoundHoleName(const AQV_Lin_List* list, int index, char* buffer, int size) {
    return Guarded(0, [&] {
        const QVCompoundHole* record = RecordAt(list, index);
        return record ? CopyName(record->GetName(), buffer, size) : 0;
    });
}

int GetCompoundHoleDirection(const AQV_Lin_List* list, int index, double out[3]) {
    return Guarded(0, [&] {
        const QVCompoundHole* record = RecordAt(list, index);
        // The array is written only when the result is 1, and otherwise keeps its contents.
        if (!record || !out) return 0;
        const QVVector& d = record->GetDirection();
        out[0] = d.x();
        out[1] = d.y();
        out[2] = d.z();
        return 1;
    });
}

char* GetCompoundHoleParameterText(const AQV_Lin_List* list, int index) {
    // The type is named because it would be deduced as std::nullptr_t from the null argument.
    return Guarded<char*>(nullptr, [&]() -> char* {
        const QVCompoundHole* record = RecordAt(list, index);
        return record ? NewText(record->GetText().c_str()) : nullptr;
    });
}

int FreeCompoundHoleText(const char* text) {
    delete[] text;
    return 1;
}

int GetCompoundHoleParameterCount(const AQV_Lin_List* list, int index) {
    return Guarded(0, [&] {
        const QVCompoundHole* record = RecordAt(list, index);
        int count = 0;
        // The count is also the highest position that the two parameter readers accept.
        for (const QVCompoundHoleParam* node = record ? record->GetParams() : nullptr; node; node = node->GetNext())
            ++count;
        return count;
    });
}

int GetCompoundHoleParameter(const AQV_Lin_List* list, int index, int position, char* buffer, int size,
                             double* value) {
    return Guarded(0, [&] {
        const QVCompoundHoleParam* node = ParamAt(RecordAt(list, index), position);
        // The name buffer is required: without one the call returns 0 and value is left unwritten,
        // even if the parameter exists.
        if (!node || !CopyName(node->GetName(), buffer, size)) return 0;
        // Only kind 2 delivers its real number here; other kinds give 0.0, so a caller who must
        // tell them from a true zero needs GetCompoundHoleParameterValue.
        if (value) *value = node->GetKind() == 2 ? node->GetReal() : 0.0;
        return 1;
    });
}

int GetCompoundHoleParameterValue(const AQV_Lin_List* list, int index, int position, char* buffer, int size,
                                  QVCompoundHoleValue* value) {
    return Guarded(0, [&] {
        const QVCompoundHoleParam* node = ParamAt(RecordAt(list, index), position);
        if (!node || !CopyName(node->GetName(), buffer, size)) return 0;
        if (value) {
            *value = QVCompoundHoleValue();
            value->kind = node->GetKind();
            value->intValue = node->GetInt();
            value->realValue = node->GetReal();
            // Only kind 3 gets a text, a new copy that the caller releases with
            // FreeCompoundHoleText. For other kinds the pointer is null.
            value->text = node->GetKind() == 3 ? NewText(node->GetText()) : nullptr;
        }
        return 1;
    });
}
