// Data exchange routines: each moves one value between a member and the control with the number,
// in the direction of the exchange, and the validation routines check a value just saved. A value
// that does not parse or lies outside its range is answered by the library's standard message, the
// focus goes back to the control and the exchange ends (CDataExchange::Fail).
//
// Standard messages: "Please enter an integer.", "Please enter a number.", "Please enter an integer
// between %1 and %2.", "Please enter a number between %1 and %2.", "Please enter no more than %1
// characters." and, for the checks of strictly positive values, "Please enter an integer greater
// than %1." and "Please enter a number greater than %1.".
#pragma once

#include "afx/afxwin.h"

// Edit controls (and the edit field of an editable combo box): integers as "%d", reals with 15
// significant digits, text as it stands. Leading and trailing blanks are allowed around numbers.
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Text(CDataExchange* dx, int id, CString& value);
// Check boxes: 0 unchecked, 1 checked. Loading any other value unchecks the box.
void DDX_Check(CDataExchange* dx, int id, int& value);
// A radio group starting at the control with the number: the index of the checked button counted
// over the radio buttons that follow in template order up to the next control that starts a group
// (other controls in between do not count); -1 when none is checked. Loading -1 or an index beyond
// the group unchecks them all.
void DDX_Radio(CDataExchange* dx, int id, int& value);
// Binds the window object to the control the first time (the object then works the control).
void DDX_Control(CDataExchange* dx, int id, CWnd& control);
// Combo boxes and list boxes: the index of the current item, -1 for none.
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);

// Range checks of a value just saved; nothing while loading.
void DDV_MinMaxInt(CDataExchange* dx, int value, int minimum, int maximum);
void DDV_MinMaxDouble(CDataExchange* dx, double value, double minimum, double maximum);
void DDV_MaxChars(CDataExchange* dx, const CString& value, int count);
// The value must be greater than the bound.
void DDV_GreaterInt(CDataExchange* dx, int value, int bound);
void DDV_GreaterDouble(CDataExchange* dx, double value, double bound);

// The text a real is shown with in an edit ("%.15g").
CString AfxFormatReal(double value);
