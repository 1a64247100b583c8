/*
 * Takes one input through read, write, read and write again, and returns a sentence for the first
 * step that goes wrong. A refused input is judged by its message and by having given no template;
 * an accepted one by comparing the texts of the two writings, so no template is compared directly.
 * The kernel and the library are started on demand and not stopped here, so later calls find them
 * running.
 */
#include "UdfFeatureFuzzStep.h"

#include <cctype>
#include <fstream>
#include <memory>
#include <sstream>

#include "featuremodel/QVOutcome.h"
#include "pk/api/pk.h"
#include "udf/UdfLibrary.h"
#include "udf/UdfTemplate.h"

namespace kivu::udf::fuzz {

namespace {

// Truncating keeps the tail of a longer earlier input out of a shorter one.
bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// "path:LINE: ..." on one line, LINE a positive number.
bool NamesFileAndLine(const std::string& message, const std::string& path) {
    // With path "a.udf", "a.udf:12: bad" passes: the scan starts at 6, counts two digits and stops
    // on the colon at 8. "a.udf:0: bad" and "a.udf:07: bad" fail on the leading zero.
    if (message.rfind(path + ":", 0) != 0 || message.find('\n') != std::string::npos) return false;
    std::size_t at = path.size() + 1, digits = 0;
    while (at < message.size() && std::isdigit(static_cast<unsigned char>(message[at]))) ++at, ++digits;
    return digits > 0 && at < message.size() && message[at] == ':' && message[path.size() + 1] != '0';
}

struct Read {
    QVOutcome outcome;
    std::unique_ptr<UdfFacesetTemplate> made;
};

Read ReadFeatureFile(const std::string& path) {
    Read r;
    UdfFacesetTemplate* made = nullptr;
    r.outcome = udf_read_feature_file(path.c_str(), &made);
    // Ownership is taken whatever the outcome, so a template given along with a refusal is both
    // noticed by the caller and freed.
    r.made.reset(made);
    return r;
}

}  // namespace

std::string UdfFeatureReadCheck(const uint8_t* data, size_t size, const std::string& scratch) {
    // The library sets up its kernel attribute definitions as it starts, so the kernel runs first.
    PK_LOGICAL_t running = PK_LOGICAL_false;
    PK_SESSION_is_running(&running);
    if (!running) {
        PK_SESSION_start_o_t options;
        PK_SESSION_start_o_m(options);
        if (PK_SESSION_start(&options) != PK_ERROR_no_errors) return "the kernel does not start";
    }
    if (!udf_is_initialized() && !udf_initialize().IsOk()) return "the library does not start";
    if (!WriteFile(scratch, data, size)) return {};  // no room for the scratch file: nothing to check
    Read first = ReadFeatureFile(scratch);
    if (!first.outcome.IsOk()) {
        if (first.made) return "a refusal that gives a template";
        const std::string message = OutcomeText(first.outcome);
        if (!NamesFileAndLine(message, scratch)) return "a refusal that is not one line with the file and line: " + message;
        return {};
    }
    if (!first.made) return {};
    // What was read is written, read back and written again: both writings are the same text.
    const std::string again = scratch + ".again";
    if (!udf_write_feature_file(first.made.get(), again.c_str()).IsOk()) return "a template read that does not write";
    // The first text must be held in memory, because the second writing goes to the same file.
    const std::string written = ReadFile(again);
    Read second = ReadFeatureFile(again);
    if (!second.outcome.IsOk() || !second.made)
        return "a written template that does not read back: " + OutcomeText(second.outcome);
    if (!udf_write_feature_file(second.made.get(), again.c_str()).IsOk()) return "a template read back that does not write";
    if (ReadFile(again) != written) return "a template read back that writes another text";
    return {};
}

}  // namespace kivu::udf::fuzz
