// Point containment and ray picks on bodies. Internal to the kernel layer.
#pragma once

namespace kivu::pk::ops {

// Point containment (PK_BODY_contains_vector) keeps, for each converted body, boxes that surely hold
// its edges, faces and solid regions: an edge or face whose box the point lies outside is not
// measured, and a solid region's classifier is asked about one point outside its box only, the
// answer holding for every other point there. With the boxes off every edge and face is measured and
// every solid region classified. The answers are the same either way; the setting is there to compare
// the two. Returns the setting before.
bool SetContainmentBoxes(bool use);

}  // namespace kivu::pk::ops
