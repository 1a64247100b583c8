// Prints the version of the build and the modules it holds.
#include <cstdio>

int main() {
    std::printf("Kivu %s\n", KIVU_VERSION);
    std::printf("modules: %s\n", KIVU_MODULE_LIST);
    return 0;
}
