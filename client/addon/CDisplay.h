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

    // A row whose value is empty.
    void AddCaption(const char* name) { AddLabel(name); }

    const CString& GetText() const { return m_text; }
    // The number of rows (lines) held.
    int GetRowCount() const;
    // Row i split at its first tab; false when there is no such row.
    bool GetRow(int i, CString& name, CString& value) const;

    // Deletes every item of the list and then its columns; the number of columns deleted.
    static int ClearList(CListCtrl* list);
    // Empties the list and gives it the columns "Parameter" (100 pixels) and "Value" (117).
    static void ResetPanel(CListCtrl* list);
    // The same on the parameter list of the active host document, reached anew at each call.
    static void ResetList();
    // Rebuilds the list from the text and consumes it: a line feed ends a row, a tab moves to the
    // other column (a third piece of a row goes back to the first column and replaces it). 1 when
    // rows were shown, 0 when the text was empty (the list is then emptied and keeps its columns).
    int Show(CListCtrl* list);
    // The same on the parameter list of the active host document; 0 without one.
    int Show();

private:
    CString m_text;
};
