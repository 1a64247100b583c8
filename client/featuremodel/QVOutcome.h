// The status record that the library's status-returning functions give back: a code of the
// event and error-code registry (0 success) and an optional owned detail object.
#pragma once

#include <ostream>
#include <string>
#include <utility>

#include "MIL/para/MDL/QVCodeCategory.h"

// Detail objects of a failure.
class QVErrorInfo {
public:
    virtual ~QVErrorInfo() = default;
    virtual int GetKind() const = 0;
    virtual QVErrorInfo* Clone() const = 0;
};

// A detail that says in words what went wrong or what was not found, for the person who ran the
// recognition.
class QVTextErrorInfo : public QVErrorInfo {
public:
    explicit QVTextErrorInfo(std::string text) : m_text(std::move(text)) {}
    static constexpr int kKind = 1;
    int GetKind() const override { return kKind; }
    QVErrorInfo* Clone() const override { return new QVTextErrorInfo(m_text); }
    const std::string& GetText() const { return m_text; }

private:
    std::string m_text;
};

class QVOutcome;
// The words of an outcome's detail when it is a text detail, else empty.
std::string OutcomeText(const QVOutcome& outcome);

class QVOutcome {
public:
    explicit QVOutcome(int code = 0, QVErrorInfo* detail = nullptr) : code(code), detail(detail) {}
    QVOutcome(const QVOutcome& other) : code(other.code), detail(other.detail ? other.detail->Clone() : nullptr) {}
    QVOutcome& operator=(const QVOutcome& other);
    ~QVOutcome() { delete detail; }

    // Null keeps the current detail; otherwise the old one is deleted and the new one taken over.
    void SetDetail(QVErrorInfo* value);
    int GetCode() const { return code; }
    QVErrorInfo* GetDetail() const { return detail; }
    int IsOk() const { return code == 0 ? 1 : 0; }
    QVCodeEntry GetEntry() const { return LookupCode(code); }
    const char* GetDescription() const { return GetEntry().description; }
    const char* GetCategoryName() const;
    void Print(std::ostream& out) const;

    int code;
    QVErrorInfo* detail;  // owned
};

int aqv_status_ok(const QVOutcome& outcome);
