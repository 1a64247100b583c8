/*
 * Moves values between dialog members and Qt widgets in the direction given by m_bSaveAndValidate,
 * and checks saved values against limits. The DDX_ routines look the control up through
 * PrepareCtrl or PrepareEditCtrl, which also record its number in the exchange. A DDV_ check takes
 * no number, so it must directly follow the DDX_ call for the same value, or Fail moves the focus
 * to another control. Fail throws, so the routines after a failing one do not run, and
 * CWnd::UpdateData turns the exception into FALSE.
 */
#include "afx/afxdd_.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QListWidget>

#include "afx/afxctrls.h"

namespace {

void AfxDataExchangeMessage(const std::string& text) {
    AfxMessageBox(text.c_str(), MB_OK | MB_ICONWARNING);
}

// Replaces the first occurrence of each placeholder; text without %2 ignores the second argument,
// so one-argument messages pass "". "between %1 and %2" with "1" and "9" gives "between 1 and 9".
std::string AfxReplaceArguments(std::string text, const std::string& first, const std::string& second) {
    const std::size_t one = text.find("%1");
    if (one != std::string::npos)
        text.replace(one, 2, first);
    const std::size_t two = text.find("%2");
    if (two != std::string::npos)
        text.replace(two, 2, second);
    return text;
}

std::string AfxIntText(long long value) {
    return std::to_string(value);
}

// Stops at the terminating zero as well, so for blank text the result points at '\0', which the
// parsers use to refuse empty input.
const char* AfxSkipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t')
        ++p;
    return p;
}

// Accepts " 42 " and refuses "", "4x" and "4.5", because after the digits nothing but blanks may
// follow. The value is written on success alone, so a failed save leaves the member as it was.
bool AfxParseInt(const char* text, int& value) {
    const char* p = AfxSkipBlanks(text);
    if (*p == '\0')
        return false;
    char* end = nullptr;
    // strtol reports overflow through errno but does not clear it, so a stale ERANGE would refuse
    // a good number.
    errno = 0;
    const long parsed = std::strtol(p, &end, 10);
    // end == p means that no digit was read. Where long is wider than int, the two comparisons
    // catch numbers that strtol accepts, such as 3000000000.
    if (end == p || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    if (*AfxSkipBlanks(end) != '\0')
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// Works like AfxParseInt but also takes fractions and exponents: "1e3" gives 1000, while "1e999"
// sets ERANGE and is refused. The decimal separator is that of the C locale in force.
bool AfxParseReal(const char* text, double& value) {
    const char* p = AfxSkipBlanks(text);
    if (*p == '\0')
        return false;
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(p, &end);
    if (end == p || errno == ERANGE)
        return false;
    if (*AfxSkipBlanks(end) != '\0')
        return false;
    value = parsed;
    return true;
}

QAbstractButton* AfxButtonOf(CWnd* dialog, int id) {
    CWnd* item = dialog ? dialog->GetDlgItem(id) : nullptr;
    return item ? qobject_cast<QAbstractButton*>(item->GetWidget()) : nullptr;
}

// The numbers of the radio buttons of the group that starts at the control, in template order.
std::vector<int> AfxRadioGroup(CWnd* dialog, int id) {
    std::vector<int> group;
    CDialog* owner = dynamic_cast<CDialog*>(dialog);
    const AfxDialogTemplate* dialogTemplate = owner ? AfxFindDialogResource(owner->GetTemplateId()) : nullptr;
    // Without a template the group is just the given control, so DDX_Radio can then save 0 or -1
    // and nothing else.
    if (!dialogTemplate) {
        group.push_back(id);
        return group;
    }
    bool inside = false;
    for (const AfxDialogControl& control : dialogTemplate->controls) {
        // The start control is accepted without testing WS_GROUP; if it carries that style itself,
        // the test would end the group before its first button.
        if (!inside) {
            if (control.id == id)
                inside = true;
            else
                continue;
        } else if (control.style & WS_GROUP) {
            break;
        }
        // Other kinds of control get no index: radio 10, edit 11, radio 12 give {10, 12}, so
        // button 12 has index 1.
        if (control.kind == AFX_CTRL_RADIOBUTTON)
            group.push_back(control.id);
    }
    return group;
}

} // namespace

CString AfxFormatReal(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return buffer;
}

void DDX_Text(CDataExchange* dx, int id, int& value) {
    // A missing control leaves the member untouched and is not treated as an error.
    if (!dx->PrepareEditCtrl(id))
        return;
    if (!dx->m_bSaveAndValidate) {
        dx->m_pDlgWnd->SetDlgItemText(id, AfxIntText(value).c_str());
        return;
    }
    CString text;
    dx->m_pDlgWnd->GetDlgItemText(id, text);
    if (!AfxParseInt(text, value)) {
        // The message has to come first, because Fail throws and does not return.
        AfxDataExchangeMessage("Please enter an integer.");
        dx->Fail();
    }
}

void DDX_Text(CDataExchange* dx, int id, double& value) {
    if (!dx->PrepareEditCtrl(id))
        return;
    if (!dx->m_bSaveAndValidate) {
        dx->m_pDlgWnd->SetDlgItemText(id, AfxFormatReal(value));
        return;
    }
    CString text;
    dx->m_pDlgWnd->GetDlgItemText(id, text);
    if (!AfxParseReal(text, value)) {
        AfxDataExchangeMessage("Please enter a number.");
        dx->Fail();
    }
}

// Nothing is parsed here, so saving text cannot fail; a length limit needs DDV_MaxChars right
// after it.
void DDX_Text(CDataExchange* dx, int id, CString& value) {
    if (!dx->PrepareEditCtrl(id))
        return;
    if (dx->m_bSaveAndValidate)
        dx->m_pDlgWnd->GetDlgItemText(id, value);
    else
        dx->m_pDlgWnd->SetDlgItemText(id, value);
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    // The cast gives null both for a missing control and for one that is not a button; the member
    // then keeps its value.
    QAbstractButton* button = qobject_cast<QAbstractButton*>(dx->PrepareCtrl(id));
    if (!button)
        return;
    if (dx->m_bSaveAndValidate)
        value = button->isChecked() ? 1 : 0;
    else
        button->setChecked(value == 1);
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
    // The returned widget is not needed; the call records the number, so that a check failing
    // afterwards focuses the first control of the group.
    dx->PrepareCtrl(id);
    const std::vector<int> group = AfxRadioGroup(dx->m_pDlgWnd, id);
    if (dx->m_bSaveAndValidate) {
        value = -1;
        for (std::size_t i = 0; i < group.size(); ++i) {
            QAbstractButton* button = AfxButtonOf(dx->m_pDlgWnd, group[i]);
            if (button && button->isChecked()) {
                value = static_cast<int>(i);
                break;
            }
        }
        return;
    }
    for (std::size_t i = 0; i < group.size(); ++i) {
        QAbstractButton* button = AfxButtonOf(dx->m_pDlgWnd, group[i]);
        if (!button)
            continue;
        // A value of -1 or past the end equals no index, so "on" is false for the whole group and
        // every button is cleared.
        const bool on = static_cast<int>(i) == value;
        QButtonGroup* exclusive = button->group();
        const bool wasExclusive = exclusive && exclusive->exclusive();
        // An exclusive QButtonGroup does not let its checked button be unchecked, so exclusivity
        // is lifted for that one step and restored below.
        if (exclusive && !on)
            exclusive->setExclusive(false);
        button->setChecked(on);
        if (exclusive && wasExclusive)
            exclusive->setExclusive(true);
    }
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // An object that already has a widget is left alone, so DDX_Control can run again with each
    // UpdateData.
    if (control.GetWidget())
        return;
    QWidget* widget = dx->PrepareCtrl(id);
    if (!widget)
        return;
    // OnAttached is called once the binding exists, and just for objects that also implement
    // CAfxAttachSink.
    if (control.SubclassDlgItem(static_cast<UINT>(id), dx->m_pDlgWnd))
        if (auto* sink = dynamic_cast<CAfxAttachSink*>(&control))
            sink->OnAttached();
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
    auto* combo = qobject_cast<QComboBox*>(dx->PrepareCtrl(id));
    if (!combo)
        return;
    if (dx->m_bSaveAndValidate)
        index = combo->currentIndex();
    else
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

void DDX_LBIndex(CDataExchange* dx, int id, int& index) {
    auto* list = qobject_cast<QListWidget*>(dx->PrepareCtrl(id));
    if (!list)
        return;
    if (dx->m_bSaveAndValidate) {
        index = list->currentRow();
    } else if (index >= 0 && index < list->count()) {
        list->setCurrentRow(index);
    } else {
        // The selection and the current row are separate in Qt; both are reset, so that nothing
        // stays highlighted and a later save reads -1.
        list->clearSelection();
        list->setCurrentRow(-1);
    }
}

void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum) {
    // Both limits are allowed values: with 1 and 9, the values 1 and 9 pass and 0 and 10 fail.
    if (!dx->m_bSaveAndValidate || (value >= minimum && value <= maximum))
        return;
    AfxDataExchangeMessage(AfxReplaceArguments("Please enter an integer between %1 and %2.", AfxIntText(minimum),
                                               AfxIntText(maximum)));
    dx->Fail();
}

void DDV_MinMaxDouble(CDataExchange* dx, double value, double minimum, double maximum) {
    // A NaN makes both comparisons false and is therefore refused when saving.
    if (!dx->m_bSaveAndValidate || (value >= minimum && value <= maximum))
        return;
    AfxDataExchangeMessage(AfxReplaceArguments("Please enter a number between %1 and %2.",
                                               AfxFormatReal(minimum).Str(), AfxFormatReal(maximum).Str()));
    dx->Fail();
}

void DDV_MaxChars(CDataExchange* dx, const CString& value, int count) {
    if (!dx->m_bSaveAndValidate || value.GetLength() <= count)
        return;
    AfxDataExchangeMessage(AfxReplaceArguments("Please enter no more than %1 characters.", AfxIntText(count), ""));
    dx->Fail();
}

void DDV_GreaterInt(CDataExchange* dx, int value, int bound) {
    // The bound itself is refused: with bound 0, the value 0 fails and 1 passes.
    if (!dx->m_bSaveAndValidate || value > bound)
        return;
    AfxDataExchangeMessage(AfxReplaceArguments("Please enter an integer greater than %1.", AfxIntText(bound), ""));
    dx->Fail();
}

void DDV_GreaterDouble(CDataExchange* dx, double value, double bound) {
    if (!dx->m_bSaveAndValidate || value > bound)
        return;
    AfxDataExchangeMessage(AfxReplaceArguments("Please enter a number greater than %1.", AfxFormatReal(bound).Str(), ""));
    dx->Fail();
}
