// Replaces the global allocation functions of the test program so that a test can make the
// next allocation fail with std::bad_alloc.
#pragma once

void FailNextAllocation();
