#include "featuremodel/QVOutcome.h"

QVOutcome& QVOutcome::operator=(const QVOutcome& other) {
    if (this == &other) return *this;
    code = other.code;
    QVErrorInfo* copy = other.detail ? other.detail->Clone() : nullptr;
    delete detail;
    detail = copy;
    return *this;
}

void QVOutcome::SetDetail(QVErrorInfo* value) {
    if (!value || value == detail) return;
    delete detail;
    detail = value;
}

const char* QVOutcome::GetCategoryName() const {
    const QVCodeCategory* category = GetCategoryOfCode(code);
    return category ? category->GetName() : nullptr;
}

void QVOutcome::Print(std::ostream& out) const {
    if (IsOk())
        out << "Outcome: ok\n";
    else
        out << "Outcome: error number " << code << "\n";
}

int aqv_status_ok(const QVOutcome& outcome) { return outcome.IsOk(); }

std::string OutcomeText(const QVOutcome& outcome) {
    const QVErrorInfo* detail = outcome.GetDetail();
    if (!detail || detail->GetKind() != QVTextErrorInfo::kKind) return std::string();
    return static_cast<const QVTextErrorInfo*>(detail)->GetText();
}
