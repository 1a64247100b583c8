#include "kerdepen/SOLID/FscTrace.h"

#include "ffeature/topology/AqvReport.h"

void fsc_trace(const char* text, const char* file, int line) { (void)aqv_report(text, file, line); }
