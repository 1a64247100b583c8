#include "udf/UdfTemplateBase.h"

#include <cstring>
#include <ostream>
#include <string>

#include "udf/UdfTextSource.h"

UdfTemplateDataBase::UdfTemplateDataBase(const UdfTemplateDataBase& other) { SetFeatureName(other.m_name); }

UdfTemplateDataBase::~UdfTemplateDataBase() {
    delete[] m_name;
    m_name = nullptr;
}

void UdfTemplateDataBase::SetFeatureName(const char* text) {
    if (!text) return;
    const std::size_t n = std::strlen(text);
    char* copy = new char[n + 1];
    std::memcpy(copy, text, n + 1);
    delete[] m_name;
    m_name = copy;
}

int UdfTemplateDataBase::ReadData(UdfTextSource* source) {
    if (!source) return 1;
    std::string token;
    while (source->Next(token, kMaxNameToken)) {
        // The end of the data section ends a section without a name element too, so that the
        // sections after it are not read as part of the name.
        if (token == "</feature_name>" || token == "</feature_data>") break;
        if (token != "<feature_name>") continue;
        // With nothing after the tag, the tag itself stays the name.
        std::string name = token;
        if (source->Next(token, kMaxNameToken)) name = token;
        SetFeatureName(name.c_str());
        if (name == "</feature_name>") break;
    }
    return source->Failed() ? 0 : 1;
}

void UdfTemplateDataBase::WriteData(std::ostream* out) {
    if (!out || !m_name || !*m_name) return;
    *out << "     <feature_name> " << m_name << " </feature_name>\n";
}

UdfTemplateBase::~UdfTemplateBase() {
    delete m_recognizer;
    m_recognizer = nullptr;
    delete m_data;
    m_data = nullptr;
}
