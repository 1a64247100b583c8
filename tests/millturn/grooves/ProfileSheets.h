// Planar profile sheets in the XY plane (+Z normal) for the groove tests: corners joined by lines,
// or by the minor arc about a centre.
#pragma once

#include <vector>

#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVModelOps.h"

namespace groovetest {

struct Corner {
    double x, y;
    bool arc = false;  // the segment from this corner to the next is an arc about (cx, cy)
    double cx = 0.0, cy = 0.0, r = 0.0;
};

inline QVBody MakeSheet(const std::vector<Corner>& corners) {
    std::vector<QVPosition> points, centres;
    std::vector<int> kinds;
    std::vector<double> radii;
    for (const Corner& c : corners) {
        points.emplace_back(c.x, c.y, 0.0);
        centres.emplace_back(c.cx, c.cy, 0.0);
        kinds.push_back(c.arc ? 1 : 0);
        radii.push_back(c.r);
    }
    QVModelOps ops;
    return ops.MakeSheetFromProfile(static_cast<int>(points.size()), points.data(), QVUnitVector(0.0, 0.0, 1.0),
                                    kinds.data(), radii.data(), centres.data());
}

}  // namespace groovetest
