#include "addon/CDisplay.h"

#include <cstdio>
#include <string>

#include "addon/CYMApp.h"
#include "afx/afxcmn.h"
#include "interfaces/IKIVUApp.h"
#include "interfaces/IKIVUDoc.h"

namespace {

std::string DisplayFormat(const char* format, double value) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

}  // namespace

void CDisplay::AddString(const char* name, const char* value) {
    m_text += name;
    m_text += '\t';
    m_text += value;
    m_text += '\n';
}

void CDisplay::AddInt(const char* name, int value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d", value);
    AddString(name, buffer);
}

void CDisplay::AddDouble(const char* name, double value) { AddString(name, DisplayFormat("%f", value).c_str()); }

void CDisplay::AddLabel(const char* name) { AddString(name, ""); }

void CDisplay::AddPosition(const char* name, double x, double y, double z) {
    m_text += name;
    m_text += '\t';
    m_text += ("X: [" + DisplayFormat("%f", x) + "]\n").c_str();
    m_text += ("\tY: [" + DisplayFormat("%f", y) + "]\n").c_str();
    m_text += ("\tZ: [" + DisplayFormat("%f", z) + "]\n").c_str();
}

int CDisplay::GetRowCount() const {
    int rows = 0;
    for (char c : m_text.Str())
        if (c == '\n') ++rows;
    return rows;
}

bool CDisplay::GetRow(int i, CString& name, CString& value) const {
    if (i < 0) return false;
    const std::string& text = m_text.Str();
    std::size_t start = 0;
    for (int row = 0; row < i; ++row) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) return false;
        start = end + 1;
    }
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) return false;
    const std::string line = text.substr(start, end - start);
    const std::size_t tab = line.find('\t');
    name = CString(line.substr(0, tab));
    value = tab == std::string::npos ? CString() : CString(line.substr(tab + 1));
    return true;
}

int CDisplay::ClearList(CListCtrl* list) {
    if (!list) return 0;
    list->DeleteAllItems();
    const int columns = list->GetColumnCount();
    for (int i = 0; i < columns; ++i) list->DeleteColumn(0);
    return columns;
}

void CDisplay::ResetPanel(CListCtrl* list) {
    if (!list) return;
    ClearList(list);
    list->InsertColumn(0, "Parameter", LVCFMT_LEFT, 100);
    list->InsertColumn(1, "Value", LVCFMT_LEFT, 117);
}

namespace {

CListCtrl* DisplayActiveList() {
    IKIVUApp* host = GetHostApp();
    IKIVUDoc* doc = host ? host->GetActiveDoc() : nullptr;
    return doc && doc->GetPanelView() ? &doc->GetPanelView()->GetListCtrl() : nullptr;
}

}  // namespace

void CDisplay::ResetList() { ResetPanel(DisplayActiveList()); }

int CDisplay::Show(CListCtrl* list) {
    const std::string text = m_text.Str();
    m_text = CString();
    if (!list) return 0;
    ResetPanel(list);
    if (text.empty()) return 0;
    int row = 0, column = 0;
    std::string cell;
    list->InsertItem(0, "");
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            list->SetItemText(row, column, cell.c_str());
            column = 0;
            ++row;
            cell.clear();
            if (i + 1 < text.size()) list->InsertItem(row, "");
        } else if (c == '\t') {
            list->SetItemText(row, column, cell.c_str());
            column = column == 0 ? 1 : 0;
            cell.clear();
        } else {
            cell += c;
        }
    }
    // A last row without its line feed still shows what it holds.
    if (!cell.empty()) list->SetItemText(row, column, cell.c_str());
    return 1;
}

int CDisplay::Show() { return Show(DisplayActiveList()); }
