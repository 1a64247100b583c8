// Index accessors of the compound-hole results: a list (AQV_Lin_List) of match records
// (QVCompoundHole), one per recognized compound hole, read by a 0-based record index. Every accessor
// answers 0 (or null) and does nothing else for a null list, an index outside the list or a null
// record; each runs under an exception guard that reports a caught exception to the application
// (the "Common" AQV_EXCEPTION event with a pointer to an int 0) and answers 0 (null).
#pragma once

#include "holes/compound/QVCompoundHole.h"

class AQV_Lin_List;

int GetCompoundHoleSegmentCount(const AQV_Lin_List* list, int index);
int GetCompoundHoleSegmentCount2(const AQV_Lin_List* list, int index);
// The record's name into the buffer of `size` bytes: at most size - 1 characters, terminated; 1.
int GetCompoundHoleName(const AQV_Lin_List* list, int index, char* buffer, int size);
int GetCompoundHoleDirection(const AQV_Lin_List* list, int index, double out[3]);
// The record in its one-line text form, a new text the caller frees with FreeCompoundHoleText.
char* GetCompoundHoleParameterText(const AQV_Lin_List* list, int index);
// 1; a null text too.
int FreeCompoundHoleText(const char* text);
int GetCompoundHoleParameterCount(const AQV_Lin_List* list, int index);
// The parameter at `position` (from 1, newest first, at most the count): its name into the buffer
// as above and, in `value`, its real value when it is of kind 2, else 0; 1.
int GetCompoundHoleParameter(const AQV_Lin_List* list, int index, int position, char* buffer, int size,
                             double* value);
// The same with the parameter's kind and value; a text value comes as a new copy that the caller
// frees with FreeCompoundHoleText.
int GetCompoundHoleParameterValue(const AQV_Lin_List* list, int index, int position, char* buffer, int size,
                                  QVCompoundHoleValue* value);
