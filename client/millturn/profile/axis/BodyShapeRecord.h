// A record of a body's shape that names no tag: its faces, loops, fins, edges and vertices by their
// place in the body's lists, with each surface's and curve's class and points, each curve's interval
// and precision and each vertex's position and precision. A copy of a body, its entities listed in
// the same order and the copy moved as a whole (turned, shifted), has a record of the same shape; a
// body that changed in topology, geometry or orientation has another. Answers found from a body's
// shape alone, whatever its place, may be kept by its record and handed to a moved copy.
#pragma once

#include <cstdint>
#include <vector>

#include "containers/AQVList.h"

struct BodyShapeRecord {
    std::vector<std::int64_t> exact;  // topology, classes, senses and the outcomes of the reads
    std::vector<double> reals;        // curve intervals and edge and vertex precisions
    std::vector<double> points;       // positions, x y z after one another
    std::vector<int> faces;           // the body's faces in its order (tags of the body read)
};

// The record of the body; false (record left empty) when the body or one of its entities cannot be
// read.
bool RecordBodyShape(int body, BodyShapeRecord& record);

// True when the two records describe one shape: equal topology, classes and senses, each interval
// end and precision equal within a ten-billionth of it (or of 1), and one rigid motion (a turn and
// a shift, no mirror) taking every position of a to the one of b within a ten-billionth of a's size.
bool SameShapeMoved(const BodyShapeRecord& a, const BodyShapeRecord& b);

// The body that owns every face; 0 when there is none, a tag is no live face or the faces are of
// several bodies. Quiet: a dead tag raises no kernel failure.
int OwningBodyOfFaces(const AQVList<int>& faces);

// The modeller's unit, tolerances and tolerance modes, for the keys of answers kept for a body: an
// answer found under other tolerances is found again.
std::vector<double> ModelTolerances();
