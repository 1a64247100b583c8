// Detaching one feature from all its relatives so that it can be deleted alone.
#pragma once

class CMfgFeature;

// Removes the feature from the child lists of its parents and from the parent lists of its
// children (and empties its own lists), takes its islands off its island list with their parent
// links to it, removes it from the island lists of the milling features that hold it, and removes
// the interacting links both ways. A null feature is ignored.
void UnlinkFeatureFromRelatives(CMfgFeature* feature);
