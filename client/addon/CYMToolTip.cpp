#include "addon/CYMToolTip.h"

BOOL CYMToolTip::AddStringTool(CWnd* control, UINT stringId) {
    CString text;
    if (!control || !AfxLoadString(stringId, text)) return FALSE;
    if (text.IsEmpty()) return FALSE;
    const BOOL added = AddTool(control, text, nullptr, 0);
    SetMaxTipWidth(256);
    return added;
}

void CYMToolTip::SetTitleAndColors(UINT icon, LPCTSTR title) {
    SetTipBkColor(RGB(150, 150, 150));
    SetTipTextColor(RGB(255, 255, 255));
    SetTitle(icon, title);
}

BOOL CYMToolTip::Install(CWnd* dialog, const char* title, const UINT (*tools)[2], int count) {
    if (!dialog || !Create(dialog, TTS_ALWAYSTIP | TTS_BALLOON)) return FALSE;
    for (int i = 0; i < count; ++i) AddStringTool(dialog->GetDlgItem(static_cast<int>(tools[i][0])), tools[i][1]);
    SetTitleAndColors(1, title);
    Activate(TRUE);
    return TRUE;
}
