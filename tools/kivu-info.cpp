// Prints the version of the build and the modules it holds.
#include <cerrno>
#include <cstdio>
#include <cstring>

int main() {
    std::printf("Kivu %s\n", KIVU_VERSION);
    std::printf("modules: %s\n", KIVU_MODULE_LIST);
    // Output that did not reach standard output (a full disk, a closed file) is a failure.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "kivu-info: the output could not be written: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
