// Switch of the imprint's direct paths: outlines that lie wholly inside one face of the target, away
// from its edges, are added to the store without OCCT's general-fuse splitter. Off by default: the
// pieces, their loops and vertices are the splitter's, but each new loop starts at another fin than
// the splitter's loop does, and the pocket walls are ordered from that start. Tests turn it on to
// compare the direct result with the splitter's on the same shapes.
#pragma once

namespace kivu::pk::ops {

bool& ImprintDirectPaths();

}  // namespace kivu::pk::ops
