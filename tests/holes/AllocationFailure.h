// Allocation failure on request, for the paths that only an exception reaches: the test program's
// operator new counts allocations and, once armed, lets n more succeed and throws std::bad_alloc
// at the next one.
#pragma once

namespace holetest {

long AllocationCount();
// Arms the failure (n >= 0) or disarms it (n < 0).
void FailAllocationAfter(long n);

}  // namespace holetest
