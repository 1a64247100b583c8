// The text of a template or feature file as a reader sees it: whitespace-separated tokens of a
// bounded length, the line each one came from, and the first error met, as one line that names the
// source and the line ("name:line: message").
//
// A file is read whole, up to kMaxFileBytes, so that no reader allocates more than the file holds;
// a longer file, a file with a NUL byte and a file that cannot be read are refused at opening.
#pragma once

#include <cstddef>
#include <sstream>
#include <string>

class UdfTextSource {
public:
    static constexpr std::size_t kMaxFileBytes = std::size_t(16) << 20;

    // Text already in memory; `name` is what the error lines call it.
    UdfTextSource(std::string text, std::string name);
    UdfTextSource(const UdfTextSource&) = delete;
    UdfTextSource& operator=(const UdfTextSource&) = delete;

    // 0 when the file cannot be opened (`opened` 0, no error) or is refused (`opened` 1, error set).
    // On success the source holds the file's text.
    static UdfTextSource* Open(const char* path, int& opened, std::string& error);

    // The next token into `token`: 0 at the end of the text or after an error. A token longer than
    // `maxLength` characters is an error.
    int Next(std::string& token, std::size_t maxLength);
    // Records the message with the current line unless an error is recorded already; 0.
    int Fail(const std::string& message);
    int Failed() const { return m_error.empty() ? 0 : 1; }
    const std::string& Error() const { return m_error; }
    // The 1-based line of the read position.
    int Line();
    // The stream under the tokens, for readers of nested sections (which report through Fail).
    std::istream& Stream() { return m_in; }
    const std::string& Name() const { return m_name; }

private:
    std::string m_text;
    std::string m_name;
    std::istringstream m_in;
    std::string m_error;
};
