// The edge element of a turned profile: what the turn feature mapping needs of one profile edge's
// piece of the part, namely the part faces it touches (the first is the linked part face of its
// edge), a list of further face tags, the edge's curve in the coedge's sense and the coedge's end
// points. The groove recognizer makes and owns the elements; edges and groove records only point
// at them.
#pragma once

#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"

class TqvEdgeElement {
public:
    TqvEdgeElement() = default;
    virtual ~TqvEdgeElement() = default;

    QVFace firstFace;
    QVFace secondFace;
    QVFace thirdFace;
    AQVList<int> faceTags;
    QVCurve curve;
    QVPosition start;
    QVPosition end;
};
