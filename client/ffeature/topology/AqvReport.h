// Failure reports of the recognition core: "AQV : <text>" with the source and line, sent to the
// application as the "Common" category's AQV_CALLBACK_MESSAGE.
#pragma once

// The text as sent, for the given source file name and line.
void aqv_format_report(char* buffer, int size, const char* text, const char* file, int line);
// Formats the text and notifies the application; returns the reply.
int aqv_report(const char* text, const char* file, int line);
// The global code of a named entry of the "Common" or "AQV" event category; -1 when absent.
int aqv_common_code(const char* name);
int aqv_event_code(const char* name);
