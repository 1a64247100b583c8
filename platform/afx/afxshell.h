// Services of the desktop shell: opening a web page in the user's browser.
#pragma once

#include "afx/afx.h"

// Opens the address with the desktop's browser; TRUE when the desktop took it. A program without a
// desktop answers through the hook (AfxSetOpenUrlHook).
BOOL AfxOpenUrl(LPCTSTR address);

typedef BOOL (*AfxOpenUrlHook)(LPCTSTR address);
// Registers the hook (null removes it) and returns the one registered before.
AfxOpenUrlHook AfxSetOpenUrlHook(AfxOpenUrlHook hook);
