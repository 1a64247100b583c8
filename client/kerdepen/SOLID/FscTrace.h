// Traces of the feature-solid methods: "AQV : <text>" with the source and line, sent to the
// application as the "Common" category's AQV_CALLBACK_MESSAGE; the reply is not looked at.
#pragma once

void fsc_trace(const char* text, const char* file, int line);

#define FSC_TRACE(text) fsc_trace((text), __FILE__, __LINE__)
