// Loop helpers of the wall-chain and floor tests: a face's outer-loop coedges as a list, the
// coedge of a list nearest a position, and the floor of a part at z = 5.
#pragma once

#include <cmath>

#include "BlindFixtures.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVList.h"
#include "geometry/QVBox.h"
#include "modelutil/TopologyAccessors.h"

namespace blindtest {

inline AQVList<int> OuterCoEdges(int face) {
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    AQVList<int> list;
    for (int i = 0; i < outer.num_entry(); ++i)
        list.Add(outer[i]);
    return list;
}

inline QVCoEdge CoEdgeNear(const AQVList<int>& coedges, const QVPosition& p) {
    QVCoEdge best;
    double d = 1e300;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const double x = QVCoEdge(coedges[i]).GetMidPos().distance(p);
        if (x < d) {
            d = x;
            best = QVCoEdge(coedges[i]);
        }
    }
    return best;
}

// The upward planar face lying wholly at z = 5 (0 when none).
inline int FloorAtFive(const Part& part) {
    for (int f : part.faces) {
        const QVFace face(f);
        const QVBox box = face.GetBox();
        if (face.GetPlaneNormal() == QVVector(0, 0, 1) && std::fabs(box.low().z() - 5) < 1e-6 &&
            std::fabs(box.high().z() - 5) < 1e-6)
            return f;
    }
    return 0;
}

} // namespace blindtest
