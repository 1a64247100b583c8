#include "AllocationFailure.h"

#include <cstdlib>
#include <new>

namespace {
long g_allocations = 0;
long g_allocationsBeforeFailure = -1;

void* AllocateOrFail(std::size_t size) {
    ++g_allocations;
    if (g_allocationsBeforeFailure >= 0 && g_allocationsBeforeFailure-- == 0) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace

namespace holetest {
long AllocationCount() { return g_allocations; }
void FailAllocationAfter(long n) { g_allocationsBeforeFailure = n; }
}  // namespace holetest

// Every plain form of the global allocation functions is replaced, so that memory from any of them
// is released with free whichever form releases it (a sanitizer's own forms would not agree).
void* operator new(std::size_t size) { return AllocateOrFail(size); }
void* operator new[](std::size_t size) { return AllocateOrFail(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return AllocateOrFail(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return AllocateOrFail(size);
    } catch (...) {
        return nullptr;
    }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop
