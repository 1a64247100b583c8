// Switch of the imprint's direct paths: outlines that lie wholly inside one face of the target, away
// from its edges, are added to the store without OCCT's general-fuse splitter, with the faces, loops,
// fins and vertices the splitter gives, each new loop starting at the splitter's fin; curves
// projected along the normal onto a body lying in one plane are projected onto it exactly (lines and
// circles parallel to it moved, other curves through their poles) instead of by OCCT's normal
// projection, and curves asked for with no tolerance that lie in that plane are imprinted where they
// lie, each line or arc once; edges of a coplanar tool that the target has already (the same segment
// or arc) are left out of the splitter's tools, which would find them on the target's own and leave
// those as they are. On by default; tests turn it off to compare the direct result with the
// splitter's on the same shapes.
#pragma once

namespace kivu::pk::ops {

bool& ImprintDirectPaths();
// How many imprints the direct paths have made in this process.
long ImprintsMadeDirectly();

// Switch of the splitter's road through only the faces near the imprinted edges (the rest of the body
// passed by), on by default; tests turn it off to compare with the splitter on the whole body.
bool& ImprintLocalSplits();
// How many imprints the splitter has made on only some faces in this process.
long ImprintsSplitLocally();

// Switch of the direct road for the edges projected along the normal onto a plane sheet of one face
// when they close one loop inside it, away from its edges: the splitter's faces are made without it.
// On by default; tests turn it off to compare with the splitter on the same projected edges.
bool& ImprintProjectedLoopsDirectly();
// How many such loops the direct road has imprinted in this process.
long ProjectedLoopsMadeDirectly();

// The direct road intersects the edges of such a loop that meet, to see that they touch only at their
// ends; where two or more of those meetings involve B-curves and the first of them takes at least this
// long (2e-4 s by default), it intersects the others side by side on helper threads, with the same
// answers. Tests set 0 to take the threads on small loops. How many meetings were intersected so.
double& ThreadedMeetingSeconds();
long MeetingsIntersectedSideBySide();

}  // namespace kivu::pk::ops
