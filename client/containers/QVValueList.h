// A small property bag: named, typed values that the list owns, with typed set and get by name.
// Recognizer results keep one to attach flags and counters without widening their classes.
//
// A name keeps the kind it was first given: setting or getting it as another kind answers 0 and
// changes nothing. Names are compared exactly (byte by byte, case-sensitive).
#pragma once

#include <cstdint>

#include "containers/AQVList.h"
#include "containers/QVValue.h"

class QVValueList {
public:
    QVValueList() = default;
    // A copy holds its own copies of the values.
    QVValueList(const QVValueList& other);
    QVValueList& operator=(const QVValueList& other);
    ~QVValueList();

    // The first value, in list order, with the name; null when none (or for a null name).
    QVValue* FindValue(const char* name) const;

    int SetBoolValue(const char* name, std::int32_t value);
    int SetLongValue(const char* name, std::int64_t value);
    int SetDoubleValue(const char* name, double value);
    // The value keeps its own copy of the text.
    int SetStringValue(const char* name, const char* text);

    // 1 and the value written when the name holds a value of the asked kind; else 0, nothing written.
    int GetBoolValue(const char* name, std::int32_t* value) const;
    int GetLongValue(const char* name, std::int64_t* value) const;
    int GetDoubleValue(const char* name, double* value) const;
    // The pointer written is the value's own text, valid until the value is changed or removed.
    int GetStringValue(const char* name, const char** text) const;

    // Removes and deletes the value of that name: 1 when there was one, else 0.
    int RemoveValue(const char* name);

    // The values in insertion order.
    const AQVList<QVValue*>& GetValues() const { return m_values; }

private:
    template <class V, class X>
    int SetValue(const char* name, int kind, X value);
    template <class V, class X>
    int GetValue(const char* name, int kind, X* value) const;
    void DeleteValues();
    void CopyValues(const QVValueList& other);

    AQVList<QVValue*> m_values;
};
