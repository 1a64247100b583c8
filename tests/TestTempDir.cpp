#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace kivu::test {
namespace {
std::string& Folder() {
    static std::string folder;
    return folder;
}

pid_t& Owner() {
    static pid_t owner = 0;
    return owner;
}

// A forked child (a death test's) that exits normally runs the handlers too: only the process
// that made the folder removes it.
void RemoveFolder() {
    if (::getpid() != Owner())
        return;
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
}
}  // namespace

const char* ProcessTempDir() {
    std::string& folder = Folder();
    if (folder.empty() || Owner() != ::getpid()) {
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("kivu-test-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        folder = dir.string();
        if (Owner() == 0)
            std::atexit(RemoveFolder);
        Owner() = ::getpid();
    }
    return folder.c_str();
}
}  // namespace kivu::test
