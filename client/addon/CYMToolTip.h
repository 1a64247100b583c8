// The balloon tooltip of the add-on's option pages and dialogs: one tip per control, its text taken
// from the add-on's string table by number, grey background, white text and a title naming the page.
#pragma once

#include "afx/afxctrls.h"

class CYMToolTip : public CToolTipCtrl {
public:
    // Adds the control as a tool with the text of the string entry (no rectangle, tool id 0) and
    // makes the tips wrap at 256 pixels; FALSE when there is no such string or control.
    BOOL AddStringTool(CWnd* control, UINT stringId);
    // Background RGB(150,150,150), text RGB(255,255,255), then the title with the icon.
    void SetTitleAndColors(UINT icon, LPCTSTR title);

    // The common steps of a page's or dialog's initialisation: create the tip over the dialog
    // (always-tip and balloon), one tool per (control number, string entry) pair, the title and
    // colours, activation. FALSE, with nothing done, when the tooltip cannot be created.
    BOOL Install(CWnd* dialog, const char* title, const UINT (*tools)[2], int count);
};
