// The abstract recognizer of a user-defined feature template: what a template asks of the object
// that knows how to find it on a part. The template owns its recognizer; the recognizer owns its
// grammar. Besides its type, a template's text holds the recognizer's section, written and read
// here.
#pragma once

#include <iosfwd>

class UdfTextSource;

class UdfRecognizerBase {
public:
    UdfRecognizerBase() = default;
    UdfRecognizerBase(const UdfRecognizerBase&) = delete;
    UdfRecognizerBase& operator=(const UdfRecognizerBase&) = delete;
    virtual ~UdfRecognizerBase() = default;

    virtual int GetRecognizerType() = 0;
    // The grammar's summary; nothing for a null stream or without a grammar.
    virtual void PrintGrammar(std::ostream* out) { (void)out; }
    // The recognizer section of the template text, "<feature_grammar>" to "</feature_grammar>";
    // nothing for a null stream.
    virtual void WriteText(std::ostream* out) { (void)out; }
    // Reads up to and including "</feature_recognizer>"; 0 with the source's error recorded when the
    // section does not read.
    virtual int ReadText(UdfTextSource* source) {
        (void)source;
        return 1;
    }
};
