/*
 * Keeps one factory pointer for the whole process; setting it again replaces the earlier one for
 * recognizers made afterwards.
 */
#include "turning/callback/TqvGrooveRecognizerPort.h"

namespace {
TqvGrooveRecognizerFactory s_factory = nullptr;
}

void SetGrooveRecognizerFactory(TqvGrooveRecognizerFactory factory) { s_factory = factory; }

TqvGrooveRecognizerFactory GetGrooveRecognizerFactory() { return s_factory; }

TqvGrooveRecognizerPort* MakeGrooveRecognizer(int body) { return s_factory ? s_factory(body) : nullptr; }
