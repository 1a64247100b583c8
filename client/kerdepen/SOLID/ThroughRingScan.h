// The ring scan of the through-feature clues: the link rings of a recognised face (the co-edge
// rings of its loops, each co-edge linked to the face across it) are cut into runs of links of one
// class (the convexity through blends), and each run that holds a qualifying link (a smooth-marked
// co-edge) is handed to the through-feature builder until one builds a feature-volume update.
//
// The rings are taken in the face's loop order: the first always, each later one while it is an
// outer loop. A ring's runs are taken from the run that holds its first significant link on, in
// ring order. With the FilletedFeature switch on, links without a face across through blends are
// skipped: they belong to the run they lie in and never qualify.
#pragma once

#include <functional>

class AQV_COEDGE;
class AQV_FACE;
class WQCAffUpdate;

// Builds the through feature for the run from first to last (links of one ring) into out; its
// non-zero answer ends the scan.
using ThroughRunBuilder = std::function<int(AQV_COEDGE* first, AQV_COEDGE* last, WQCAffUpdate*& out)>;

// Sets out to null; the first non-zero builder answer, 0 when no run gives one, for a null face,
// one without loops, and a broken ring (a link without its next or previous).
int ScanThroughRings(AQV_FACE* face, WQCAffUpdate*& out, const ThroughRunBuilder& build);
