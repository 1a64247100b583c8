// The definition from which the recognition process makes a user feature template: the body, the
// faces picked on it, two further face subsets (faces whose angles are relaxed), the template's
// name and, when given, the user-defined feature options to make it with.
#pragma once

#include "containers/AQVList.h"
#include "featuremodel/CMfgRecognitionOptions.h"

class UdfTemplateDefinition {
public:
    // The longest name stored.
    static constexpr int kMaxNameLength = 127;

    UdfTemplateDefinition() = default;
    ~UdfTemplateDefinition() = default;

    void SetBody(int body) { m_body = body; }
    int GetBody() const { return m_body; }
    void SetFaces(const AQVList<int>& faces) { m_faces = faces; }
    const AQVList<int>& GetFaces() const { return m_faces; }
    void SetFurtherFaces(const AQVList<int>& first, const AQVList<int>& second) {
        m_firstFurther = first;
        m_secondFurther = second;
    }
    const AQVList<int>& GetFirstFurtherFaces() const { return m_firstFurther; }
    const AQVList<int>& GetSecondFurtherFaces() const { return m_secondFurther; }
    // A name longer than kMaxNameLength is not stored (the old one stays); null or an empty name
    // clears it.
    void SetName(const char* name);
    const char* GetName() const { return m_name; }
    void SetOptions(const UdfRecognitionOptions& options) {
        m_options = options;
        m_hasOptions = 1;
    }
    // Copies the options out and returns 1 only when they were set.
    int GetOptions(UdfRecognitionOptions& options) const {
        if (!m_hasOptions) return 0;
        options = m_options;
        return 1;
    }

private:
    int m_body = 0;
    AQVList<int> m_faces;
    AQVList<int> m_firstFurther;
    AQVList<int> m_secondFurther;
    char m_name[kMaxNameLength + 1] = {};
    UdfRecognitionOptions m_options;
    int m_hasOptions = 0;
};
