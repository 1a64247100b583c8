/*
 * Loads a whole text into memory and hands it out token by token, keeping the first error with its
 * line. Next returns 0 both at the end and after an error, so a reader asks Failed to tell them
 * apart. Once an error is recorded, Next yields nothing more.
 */
#include "udf/UdfTextSource.h"

#include <algorithm>
#include <fstream>

// The stream is built from m_text because `text` has been moved from by then; this relies on
// m_text being declared before m_in.
UdfTextSource::UdfTextSource(std::string text, std::string name)
    : m_text(std::move(text)), m_name(std::move(name)), m_in(m_text) {}

// The source is made with new and belongs to the caller.
UdfTextSource* UdfTextSource::Open(const char* path, int& opened, std::string& error) {
    opened = 0;
    if (!path) return nullptr;
    std::ifstream file(path, std::ios::binary);
    if (!file) return nullptr;
    opened = 1;
    std::string text;
    char chunk[65536];
    // The last, short read fails but still delivers bytes, hence the gcount test: 70000 bytes
    // arrive as 65536 and then 4464.
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0) {
        const std::size_t n = static_cast<std::size_t>(file.gcount());
        // Tested before appending, so the text never grows past the limit; a file of exactly
        // kMaxFileBytes is accepted.
        if (text.size() + n > kMaxFileBytes) {
            error = std::string(path) + ":1: the file is larger than " + std::to_string(kMaxFileBytes >> 20) +
                    " MB";
            return nullptr;
        }
        text.append(chunk, n);
        if (file.eof()) break;
    }
    if (file.bad()) {
        error = std::string(path) + ":1: the file cannot be read";
        return nullptr;
    }
    const std::size_t nul = text.find('\0');
    if (nul != std::string::npos) {
        const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(nul), '\n'));
        error = std::string(path) + ":" + std::to_string(line) + ": binary data (a NUL byte) in a text file";
        return nullptr;
    }
    return new UdfTextSource(std::move(text), path);
}

int UdfTextSource::Next(std::string& token, std::size_t maxLength) {
    if (Failed() || !(m_in >> token)) return 0;
    if (token.size() > maxLength) {
        Fail("a token longer than " + std::to_string(maxLength) + " characters: '" + token.substr(0, 32) + "...'");
        return 0;
    }
    return 1;
}

int UdfTextSource::Line() {
    std::streamoff at = m_in.rdstate() & std::ios::failbit ? -1 : static_cast<std::streamoff>(m_in.tellg());
    if (at < 0 || at > static_cast<std::streamoff>(m_text.size())) at = static_cast<std::streamoff>(m_text.size());
    return 1 + static_cast<int>(std::count(m_text.begin(), m_text.begin() + at, '\n'));
}

// Later errors are dropped, as they often follow from the first. The constant 0 lets a reader
// return the call's result directly.
int UdfTextSource::Fail(const std::string& message) {
    if (m_error.empty()) {
        // A message of several lines keeps its first.
        const std::string first = message.substr(0, message.find('\n'));
        m_error = m_name + ":" + std::to_string(Line()) + ": " + first;
    }
    return 0;
}
