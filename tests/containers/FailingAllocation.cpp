/*
 * Backs the global new and delete with malloc and free; FailNextAllocation sets a flag that the
 * next new clears before it throws.
 */
#include "FailingAllocation.h"

#include <cstdlib>
#include <new>

namespace {
bool g_failNext = false;
}

void FailNextAllocation() { g_failNext = true; }

void* operator new(std::size_t size) {
    if (g_failNext) {
        g_failNext = false;
        throw std::bad_alloc();
    }
    // A request for zero bytes asks for one, since new must not return null.
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
