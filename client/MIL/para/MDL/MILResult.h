// The result of every operation of the kernel interface layers: a status and a value.
//
// Status 0 is success; the value is meaningful only then. The other statuses are those of
// MILStatus below. A result starts with the value it is given (0, the null handle or the value
// type's default when none is given) and an operation sets the value only on success, so a
// failed operation hands back its initial value. Results own nothing and are copied freely.
#pragma once

// Status values of the kernel interface layers.
enum MILStatus : int {
    MIL_OK = 0,              // success
    MIL_KERNEL_FAILED = 1,   // a kernel call returned an error
    MIL_NULL_ENTITY = 2,     // the handle holds the null tag
    MIL_NOT_APPLICABLE = 3,  // the entity is not of the kind asked about, or nothing was found
    MIL_NO_BODY_LEFT = 4,    // a subtraction succeeded but left no body
    MIL_NOT_AN_ENTITY = 6,   // the tag names no live kernel entity
    MIL_INVALID_INPUT = 7    // a required output is missing, or a measured size is zero
};

template <class T>
class MILResult {
public:
    MILResult() : m_status(MIL_OK), m_value() {}
    explicit MILResult(const T& value, int status = MIL_OK) : m_status(status), m_value(value) {}
    MILResult(const MILResult&) = default;
    MILResult& operator=(const MILResult&) = default;

    int GetStatus() const { return m_status; }
    T GetValue() const { return m_value; }
    const T& Value() const { return m_value; }
    void SetStatus(int status) { m_status = status; }
    void SetValue(const T& value) { m_value = value; }
    // 1 when the status is 0.
    int IsOk() const { return m_status == MIL_OK ? 1 : 0; }

private:
    int m_status;
    T m_value;
};
