#include "AllocationFailure.h"

#include <cstdlib>
#include <new>

namespace {
long g_allocations = 0;
long g_allocationsBeforeFailure = -1;
}  // namespace

namespace holetest {
long AllocationCount() { return g_allocations; }
void FailAllocationAfter(long n) { g_allocationsBeforeFailure = n; }
}  // namespace holetest

void* operator new(std::size_t size) {
    ++g_allocations;
    if (g_allocationsBeforeFailure >= 0 && g_allocationsBeforeFailure-- == 0) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

// The pair replaces the library's: memory from this operator new is released with free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop
