// Typed named values: a small heap object with a name and one value of one kind. Named-value
// lists keep them and decide by the kind code whether a stored value may be read or replaced.
//
// Kind codes (GetType): 0 the base, 1 flag (QVBoolVal), 2 64-bit integer (QVLongVal),
// 3 double (QVDoubleVal), 4 text (QVStringVal).
//
// A value owns a private copy of its name, and a text value a private copy of its text; deleting
// a value, also through a QVValue pointer, frees both.
#pragma once

#include <cstdint>

class QVValue {
public:
    QVValue() : m_name(nullptr) {}
    QVValue(const QVValue& other);
    QVValue& operator=(const QVValue& other);
    virtual ~QVValue();

    virtual int GetType() const { return 0; }

    // The stored name (the value's own text, not a copy); null until set.
    const char* GetName() const { return m_name; }
    // Stores a private copy of the text (null clears the name).
    void SetName(const char* name);

private:
    char* m_name;
};

class QVBoolVal : public QVValue {
public:
    QVBoolVal() : m_value(0) {}
    int GetType() const override { return 1; }
    std::int32_t GetValue() const { return m_value; }
    void SetValue(std::int32_t value) { m_value = value; }

private:
    std::int32_t m_value;
};

class QVLongVal : public QVValue {
public:
    QVLongVal() : m_value(0) {}
    int GetType() const override { return 2; }
    std::int64_t GetValue() const { return m_value; }
    void SetValue(std::int64_t value) { m_value = value; }

private:
    std::int64_t m_value;
};

class QVDoubleVal : public QVValue {
public:
    QVDoubleVal() : m_value(0.0) {}
    int GetType() const override { return 3; }
    double GetValue() const { return m_value; }
    void SetValue(double value) { m_value = value; }

private:
    double m_value;
};

class QVStringVal : public QVValue {
public:
    QVStringVal() : m_value(nullptr) {}
    QVStringVal(const QVStringVal& other);
    QVStringVal& operator=(const QVStringVal& other);
    ~QVStringVal() override;
    int GetType() const override { return 4; }
    // The held text itself, not a copy; null until set.
    const char* GetValue() const { return m_value; }
    // Replaces the text by a private copy of the given one (null clears it).
    void SetValue(const char* text);

private:
    char* m_value;
};
