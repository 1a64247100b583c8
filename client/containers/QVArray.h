// A plain growable array over one storage block that the array owns (doubles and positions in
// the profile code). Elements are made with new T[]: class elements are default-constructed,
// doubles are left as allocated.
#pragma once

#include <cstddef>

template <class T>
class QVArray {
public:
    // n <= 0: storage for one element and size 0; otherwise n elements, size and capacity n.
    explicit QVArray(int n = 0) {
        const std::size_t count = n <= 0 ? 1 : static_cast<std::size_t>(n);
        m_begin = new T[count];
        m_end = m_begin + (n <= 0 ? 0 : count);
        m_limit = m_begin + count;
    }
    QVArray(const QVArray& other) : QVArray(0) {
        Reserve(other.GetCapacity());
        for (int i = 0; i < other.GetSize(); ++i) Add(other[i]);
    }
    QVArray& operator=(const QVArray& other) {
        if (this != &other) {
            QVArray copy(other);
            Swap(copy);
        }
        return *this;
    }
    ~QVArray() { delete[] m_begin; }

    // Element i; no range check.
    T& operator[](int i) { return m_begin[i]; }
    const T& operator[](int i) const { return m_begin[i]; }

    int GetSize() const { return static_cast<int>(m_end - m_begin); }
    int GetCapacity() const { return static_cast<int>(m_limit - m_begin); }

    // Appends, doubling the storage first when it is full.
    void Add(const T& value) {
        if (m_end == m_limit) {
            const T copy = value;
            Reserve(2 * GetSize());
            *m_end++ = copy;
            return;
        }
        *m_end++ = value;
    }
    void Append(const T& value) { Add(value); }

    // Nothing when the capacity is already n or more; otherwise new storage of n elements with
    // the elements in use copied over in order.
    void Reserve(int n) {
        if (n <= GetCapacity()) return;
        T* fresh = new T[static_cast<std::size_t>(n)];
        const int size = GetSize();
        for (int i = 0; i < size; ++i) fresh[i] = m_begin[i];
        delete[] m_begin;
        m_begin = fresh;
        m_end = fresh + size;
        m_limit = fresh + n;
    }

    T* GetData() { return m_begin; }
    const T* GetData() const { return m_begin; }

private:
    void Swap(QVArray& other) {
        T* b = m_begin;
        T* e = m_end;
        T* l = m_limit;
        m_begin = other.m_begin;
        m_end = other.m_end;
        m_limit = other.m_limit;
        other.m_begin = b;
        other.m_end = e;
        other.m_limit = l;
    }

    T* m_begin;
    T* m_end;
    T* m_limit;
};

// The same array under the name the kernel layer uses.
template <class T>
using AQVArray = QVArray<T>;
