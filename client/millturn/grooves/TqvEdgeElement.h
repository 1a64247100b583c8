// The edge element of a turned profile: what the turn feature mapping needs of one profile edge's
// piece of the part, namely the part face it lies on, the turned-body face that face is mapped to
// with the faces coincident with it, the edge's curve in the profile coedge's sense (a kernel copy
// the element owns) and the coedge's end points. The groove recognizer makes and owns the
// elements; edges and groove records only point at them.
#pragma once

#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"

class TqvEdgeElement {
public:
    TqvEdgeElement() = default;
    // Deletes the curve in the kernel.
    virtual ~TqvEdgeElement();
    TqvEdgeElement(const TqvEdgeElement&) = delete;
    TqvEdgeElement& operator=(const TqvEdgeElement&) = delete;

    // Keeps a kernel copy of the curve (the caller keeps its own); the copy held before is deleted.
    void SetCurve(const QVCurve& source);
    void SetFace(const QVFace& face) { firstFace = face; }
    void SetStartPosition(const QVPosition& p) { start = p; }
    void SetEndPosition(const QVPosition& p) { end = p; }
    QVFace GetFace() const { return firstFace; }
    QVFace GetSecondFace() const { return secondFace; }

    QVFace firstFace;   // the part face the profile edge lies on
    QVFace secondFace;  // the turned-body face the part face is mapped to
    QVFace thirdFace;   // spare
    AQVList<int> faceTags;  // the faces coincident with the second face
    QVCurve curve;
    QVPosition start;
    QVPosition end;
};
