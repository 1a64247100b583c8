// The bundled sample part: a block with a counterbored through hole, a countersunk through hole and a
// blind drilled hole with a drill point, built with OCCT and brought into the kernel through the bridge.
#pragma once

#include <string>

namespace goldentest {

// Where the bundled part is stored in the repository.
std::string BundledPartPath();

// A new solid body of the bundled part in the running session (started when needed); 0 on failure.
// With `nurbs` every face and edge is converted to B-spline geometry first, as real exports often are.
int MakeBundledPart(bool nurbs = false);

}  // namespace goldentest
