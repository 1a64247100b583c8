// The two owned parts of every user-defined feature template: its data, whose base holds the
// feature name and writes and reads it as the "<feature_name>" element of the template text, and
// its recognizer. UdfTemplateBase owns both and deletes the recognizer, then the data.
#pragma once

#include <iosfwd>

#include "udf/UdfRecognizerBase.h"

class UdfTextSource;

class UdfTemplateDataBase {
public:
    // Tokens of the name element are at most this long.
    static constexpr int kMaxNameToken = 111;

    UdfTemplateDataBase() = default;
    UdfTemplateDataBase(const UdfTemplateDataBase& other);
    UdfTemplateDataBase& operator=(const UdfTemplateDataBase&) = delete;
    virtual ~UdfTemplateDataBase();

    // Reads tokens up to and including "</feature_name>" (or "</feature_data>", for data without a
    // name); the token after "<feature_name>" becomes the name (a later element replaces an earlier
    // one), other tokens are skipped. 0 when the source
    // reported an error (a token too long); the end of the text is no error.
    virtual int ReadData(UdfTextSource* source);
    // "     <feature_name> %s </feature_name>\n"; nothing for a null stream. A data object without a
    // name writes nothing, since no reader could tell an empty name from the end tag.
    virtual void WriteData(std::ostream* out);

    // A new copy of the text; null changes nothing.
    void SetFeatureName(const char* text);
    void CopyFeatureName(const UdfTemplateDataBase& other) { SetFeatureName(other.m_name); }
    // The owned text, whose identity marks the faces the template was made from; may be null.
    const char* GetFeatureName() const { return m_name; }

private:
    char* m_name = nullptr;
};

class UdfTemplateBase {
public:
    UdfTemplateBase() = default;
    UdfTemplateBase(const UdfTemplateBase&) = delete;
    UdfTemplateBase& operator=(const UdfTemplateBase&) = delete;
    // Deletes the recognizer, then the data.
    virtual ~UdfTemplateBase();

    virtual const char* GetTemplateType() = 0;
    // The data's feature name; null without data.
    virtual const char* GetFeatureName() { return m_data ? m_data->GetFeatureName() : nullptr; }
    virtual void TemplateHook(void*) {}
    // The template's text; the base reads and writes nothing. ReadTemplate answers 0 when the text
    // is malformed (the source holds the error).
    virtual int ReadTemplate(UdfTextSource* source) {
        (void)source;
        return 1;
    }
    virtual void WriteTemplate(std::ostream* out) { (void)out; }

    UdfTemplateDataBase* GetData() const { return m_data; }
    UdfRecognizerBase* GetRecognizer() const { return m_recognizer; }

protected:
    UdfTemplateDataBase* m_data = nullptr;
    UdfRecognizerBase* m_recognizer = nullptr;
};
