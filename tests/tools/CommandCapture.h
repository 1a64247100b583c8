// The recognize command run on a command line in this process, with what it writes to its two
// streams captured.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "recognize/RecognizeCommand.h"

namespace toolstest {

struct Captured {
    int status = 0;
    std::string out, err;
};

// The whole text written to the temporary file; the file is closed.
inline std::string Drain(std::FILE* f) {
    std::string text;
    std::rewind(f);
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
}

inline Captured RunCommandLine(const std::vector<std::string>& args) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    Captured c;
    c.status = kivu::recognize::RunCommand(args, out, err);
    c.out = Drain(out);
    c.err = Drain(err);
    return c;
}

} // namespace toolstest
