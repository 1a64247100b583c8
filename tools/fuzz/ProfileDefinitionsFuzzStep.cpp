/*
 * Writes the fuzzer's bytes to a scratch file, has the definition reader parse it into a list, and
 * turns a breach of the reader's contract into a sentence. A non-empty message counts as a refusal
 * and is judged by its form and by the list staying empty. Whatever the list holds is then checked
 * and freed, and the first problem found is the one returned.
 */
#include "ProfileDefinitionsFuzzStep.h"

#include <cctype>
#include <cmath>
#include <fstream>

#include "millturn/grooves/recognizer/TurnProfileDefinitions.h"

namespace kivu::millturn::fuzz {

namespace {

// With the path "a.txt", "a.txt:12: bad" passes, while "a.txt:: bad" has no digits and "a.txt:012:
// bad" starts with a zero, so both fail.
bool NamesFileAndLine(const std::string& message, const std::string& path) {
    if (message.rfind(path + ":", 0) != 0 || message.find('\n') != std::string::npos) return false;
    std::size_t at = path.size() + 1, digits = 0;
    while (at < message.size() && std::isdigit(static_cast<unsigned char>(message[at]))) ++at, ++digits;
    return digits > 0 && at < message.size() && message[at] == ':' && message[path.size() + 1] != '0';
}

std::string DefinitionProblem(QVTurnProfileDef& def) {
    for (int i = 0; i < def.GetNameCount(); ++i)
        if (!def.GetName(i)) return "a definition with a missing name";
    for (int i = 0; i < def.Segments().GetCount(); ++i) {
        const QVGenericProfileSegmentDef* s = def.Segments()[i];
        if (!s || (s->kind != 0 && s->kind != 1)) return "a segment that is neither line nor arc";
        // NaN compares false with every number, so a range test could let it through; isfinite
        // stops it and the infinities.
        if (!std::isfinite(s->start.x()) || !std::isfinite(s->start.y()) || !std::isfinite(s->end.x()) ||
            !std::isfinite(s->end.y()) || !std::isfinite(s->radius))
            return "a segment with a number that is not finite";
        if (s->trimLocation < 0 || s->trimLocation > 2 || (s->convexity != 0 && s->convexity != 1))
            return "a segment with an unknown trim or convexity";
    }
    return {};
}

}  // namespace

std::string ProfileDefinitionsReadCheck(const uint8_t* data, size_t size, const std::string& scratch) {
    {
        // The inner block ends the stream's life, which flushes and closes the file before the
        // reader opens it by name.
        std::ofstream out(scratch, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) return {};  // no room for the scratch file: nothing to check
    }
    AQVList<QVTurnProfileDef*> list;
    std::string message;
    const int count = aaqv::ReadProfileDefinitions(scratch.c_str(), list, message);
    std::string problem;
    if (count != list.GetCount()) problem = "a count other than the list's";
    else if (!message.empty() && !NamesFileAndLine(message, scratch))
        problem = "a refusal that is not one line with the file and line: " + message;
    else if (!message.empty() && list.GetCount() != 0) problem = "a refusal that adds definitions";
    // The loop runs to the end even once a problem is known, because the list's definitions are
    // deleted here.
    for (int i = 0; i < list.GetCount(); ++i) {
        if (problem.empty()) problem = DefinitionProblem(*list[i]);
        delete list[i];
    }
    return problem;
}

}  // namespace kivu::millturn::fuzz
