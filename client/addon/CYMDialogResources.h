// The dialog templates and tip strings of the option pages and of the add-on's option, selection,
// direction, sweep and About dialogs, registered under a module handle.
#pragma once

#include "afx/afxwin.h"

// Registers the templates 162, 174, 200, 205, 211, 221, 226, 227, 228, 235, 236, 240, 241, 242 and
// 243, the tip strings of their controls and the About box's picture 247 under the module.
void CYMRegisterDialogResources(HINSTANCE module);
