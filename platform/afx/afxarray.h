// Arrays of the class library: a growable array of unsigned ints indexed from 0.
#pragma once

#include <vector>

#include "afx/afx.h"

class CUIntArray : public CObject {
public:
    CUIntArray() = default;
    ~CUIntArray() override = default;

    INT_PTR GetSize() const { return static_cast<INT_PTR>(m_data.size()); }
    INT_PTR GetCount() const { return GetSize(); }
    BOOL IsEmpty() const { return m_data.empty() ? TRUE : FALSE; }
    INT_PTR GetUpperBound() const { return GetSize() - 1; }
    // Grows with zeros or shrinks to the size.
    void SetSize(INT_PTR size) { m_data.resize(size > 0 ? static_cast<std::size_t>(size) : 0u); }
    // The index of the new element.
    INT_PTR Add(UINT value) {
        m_data.push_back(value);
        return GetSize() - 1;
    }
    void RemoveAll() { m_data.clear(); }
    void RemoveAt(INT_PTR index, INT_PTR count = 1);
    void InsertAt(INT_PTR index, UINT value);
    UINT GetAt(INT_PTR index) const { return m_data[static_cast<std::size_t>(index)]; }
    void SetAt(INT_PTR index, UINT value) { m_data[static_cast<std::size_t>(index)] = value; }
    UINT operator[](INT_PTR index) const { return GetAt(index); }
    UINT& operator[](INT_PTR index) { return m_data[static_cast<std::size_t>(index)]; }
    // Replaces the content by the other array's.
    void Copy(const CUIntArray& other) { m_data = other.m_data; }
    // Appends the other array's elements; the index of the first appended one.
    INT_PTR Append(const CUIntArray& other) {
        const INT_PTR first = GetSize();
        m_data.insert(m_data.end(), other.m_data.begin(), other.m_data.end());
        return first;
    }

private:
    std::vector<UINT> m_data;
};

inline void CUIntArray::RemoveAt(INT_PTR index, INT_PTR count) {
    if (index < 0 || count <= 0 || index >= GetSize()) return;
    const INT_PTR last = index + count > GetSize() ? GetSize() : index + count;
    m_data.erase(m_data.begin() + index, m_data.begin() + last);
}

inline void CUIntArray::InsertAt(INT_PTR index, UINT value) {
    if (index < 0) index = 0;
    if (index > GetSize()) index = GetSize();
    m_data.insert(m_data.begin() + index, value);
}
