/*
 * Copies names, options and integer lists into and out of a template request, and resets the
 * structural-feature options to zero.
 */
#include "MIL/para/MDL/RecognitionRecords.h"

#include <cstring>

int UdfTemplateRequest::SetName(const char* name) {
    if (!name || !*name) {
        m_name[0] = '\0';
        return 0;
    }
    const size_t length = std::strlen(name);
    // A name of 127 characters still fits with its terminator; one of 128 does not.
    if (length < static_cast<size_t>(kNameSize)) std::memcpy(m_name, name, length + 1);
    return 1;
}

int UdfTemplateRequest::GetOptions(UdfControlOptions& options) const {
    if (m_optionsSet != 1) return 0;
    options = m_options;
    return 1;
}

void UdfTemplateRequest::Assign(AQVList<int>& to, const AQVList<int>& from) {
    // Without this test, assigning a list to itself would empty it before the copy.
    if (&to == &from) return;
    if (to.GetCount() > 0) to.RemoveAll();
    for (int i = 0; i < from.GetCount(); ++i) to.Add(from[i]);
}

void StructuralFeatControlOptions::Clear() {
    m_direction[0] = m_direction[1] = m_direction[2] = 0.0;
    m_endCut = 0;
    m_lockingFeatures = 0;
    m_endSlots = 0;
}
