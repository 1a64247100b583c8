// The "Parameter"/"Value" rows of a selected item as text: one row per line, name, tab, value. The
// presenters receive a display by value, append their rows and hand it back; Show writes the rows
// into the host's list pane.
#pragma once

#include "afx/afx.h"

class CListCtrl;

class CDisplay {
public:
    CDisplay() = default;
    CDisplay(const CDisplay& other) = default;
    CDisplay& operator=(const CDisplay& other) = default;
    virtual ~CDisplay() = default;

    void AddString(const char* name, const char* value);
    // The value formatted with "%d".
    void AddInt(const char* name, int value);
    // The value formatted with "%f".
    void AddDouble(const char* name, double value);
    // A row with an empty value.
    void AddLabel(const char* name);
    // Three rows: the name with "X: [x]", then "Y: [y]" and "Z: [z]" with empty names.
    void AddPosition(const char* name, double x, double y, double z);

    const CString& GetText() const { return m_text; }
    // The number of rows (lines) held.
    int GetRowCount() const;
    // Row i split at its first tab; false when there is no such row.
    bool GetRow(int i, CString& name, CString& value) const;

    // Empties the list pane and gives it the columns "Parameter" (100 pixels) and "Value" (117).
    static void ResetPanel(CListCtrl* list);
    // ResetPanel, then one line per row; the number of rows written (0 without rows or list).
    int Show(CListCtrl* list) const;

private:
    CString m_text;
};
