// Helpers shared by the mill-turn profile tests.
#pragma once

namespace mttest {

// The number of parts (bodies) in the kernel session.
int SessionParts();
// The cylindrical or conical face of largest radius whose normal points away from the Z axis.
int OuterSeed(int body);

}  // namespace mttest
