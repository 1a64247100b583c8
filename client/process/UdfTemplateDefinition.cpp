/*
 * Stores the template's name in a fixed buffer, under the length rules the header gives.
 */
#include "process/UdfTemplateDefinition.h"

#include <cstring>

void UdfTemplateDefinition::SetName(const char* name) {
    if (!name || !*name) {
        m_name[0] = '\0';
        return;
    }
    const std::size_t n = std::strlen(name);
    if (n > static_cast<std::size_t>(kMaxNameLength)) return;
    // n + 1 takes the terminator along, so 127 characters fill all 128 bytes.
    std::memcpy(m_name, name, n + 1);
}
