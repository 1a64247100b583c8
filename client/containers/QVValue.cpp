#include "containers/QVValue.h"

#include <cstring>

namespace {

char* CopyText(const char* text) {
    if (!text) return nullptr;
    const std::size_t n = std::strlen(text) + 1;
    char* copy = new char[n];
    std::memcpy(copy, text, n);
    return copy;
}

}  // namespace

QVValue::QVValue(const QVValue& other) : m_name(CopyText(other.m_name)) {}

QVValue& QVValue::operator=(const QVValue& other) {
    if (this != &other) SetName(other.m_name);
    return *this;
}

QVValue::~QVValue() {
    delete[] m_name;
    m_name = nullptr;
}

void QVValue::SetName(const char* name) {
    char* copy = CopyText(name);
    delete[] m_name;
    m_name = copy;
}

QVStringVal::QVStringVal(const QVStringVal& other) : QVValue(other), m_value(CopyText(other.m_value)) {}

QVStringVal& QVStringVal::operator=(const QVStringVal& other) {
    if (this != &other) {
        QVValue::operator=(other);
        SetValue(other.m_value);
    }
    return *this;
}

QVStringVal::~QVStringVal() {
    delete[] m_value;
    m_value = nullptr;
}

void QVStringVal::SetValue(const char* text) {
    char* copy = CopyText(text);
    delete[] m_value;
    m_value = copy;
}
