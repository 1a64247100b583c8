#include "containers/QVValueList.h"

#include <cstring>

QVValueList::QVValueList(const QVValueList& other) : m_values() { CopyValues(other); }

QVValueList& QVValueList::operator=(const QVValueList& other) {
    if (this != &other) {
        DeleteValues();
        CopyValues(other);
    }
    return *this;
}

QVValueList::~QVValueList() { DeleteValues(); }

void QVValueList::DeleteValues() {
    for (int i = 0; i < m_values.GetCount(); ++i) delete m_values[i];
    m_values.RemoveAll();
}

void QVValueList::CopyValues(const QVValueList& other) {
    for (int i = 0; i < other.m_values.GetCount(); ++i) {
        const QVValue* v = other.m_values[i];
        if (!v) continue;
        QVValue* copy = nullptr;
        switch (v->GetType()) {
            case 1: copy = new QVBoolVal(*static_cast<const QVBoolVal*>(v)); break;
            case 2: copy = new QVLongVal(*static_cast<const QVLongVal*>(v)); break;
            case 3: copy = new QVDoubleVal(*static_cast<const QVDoubleVal*>(v)); break;
            case 4: copy = new QVStringVal(*static_cast<const QVStringVal*>(v)); break;
            default: copy = new QVValue(*v); break;
        }
        m_values.Add(copy);
    }
}

QVValue* QVValueList::FindValue(const char* name) const {
    if (!name) return nullptr;
    for (int i = 0; i < m_values.GetCount(); ++i) {
        QVValue* v = m_values[i];
        if (v && v->GetName() && std::strcmp(v->GetName(), name) == 0) return v;
    }
    return nullptr;
}

template <class V, class X>
int QVValueList::SetValue(const char* name, int kind, X value) {
    if (!name) return 0;
    if (QVValue* found = FindValue(name)) {
        if (found->GetType() != kind) return 0;
        static_cast<V*>(found)->SetValue(value);
        return 1;
    }
    V* created = new V;
    created->SetValue(value);
    created->SetName(name);
    m_values.Add(created);
    return 1;
}

template <class V, class X>
int QVValueList::GetValue(const char* name, int kind, X* value) const {
    const QVValue* found = FindValue(name);
    if (!found || found->GetType() != kind) return 0;
    if (value) *value = static_cast<const V*>(found)->GetValue();
    return 1;
}

int QVValueList::SetBoolValue(const char* name, std::int32_t value) { return SetValue<QVBoolVal>(name, 1, value); }

int QVValueList::SetLongValue(const char* name, std::int64_t value) { return SetValue<QVLongVal>(name, 2, value); }

int QVValueList::SetDoubleValue(const char* name, double value) { return SetValue<QVDoubleVal>(name, 3, value); }

int QVValueList::SetStringValue(const char* name, const char* text) { return SetValue<QVStringVal>(name, 4, text); }

int QVValueList::GetBoolValue(const char* name, std::int32_t* value) const {
    return GetValue<QVBoolVal>(name, 1, value);
}

int QVValueList::GetLongValue(const char* name, std::int64_t* value) const {
    return GetValue<QVLongVal>(name, 2, value);
}

int QVValueList::GetDoubleValue(const char* name, double* value) const {
    return GetValue<QVDoubleVal>(name, 3, value);
}

int QVValueList::GetStringValue(const char* name, const char** text) const {
    return GetValue<QVStringVal>(name, 4, text);
}

int QVValueList::RemoveValue(const char* name) {
    QVValue* found = FindValue(name);
    if (!found) return 0;
    m_values.remove(found, nullptr);
    delete found;
    return 1;
}
