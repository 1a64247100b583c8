#include "millturn/grooves/RevolvedFaces.h"

#include <algorithm>

#include "modelutil/FaceSurfaceParams.h"

namespace {

// The face's larger surface size when it is a face of revolution; -1 otherwise.
double RevolvedSize(int tag) {
    int kind = 7, approximated = 0;
    QVPosition position;
    QVUnitVector direction;
    double first = 0.0, second = 0.0;
    GetFaceSurfaceParamsEx(MILFace(tag), kind, approximated, position, direction, first, second);
    if (kind != 1 && kind != 3 && kind != 6) return -1.0;
    return std::max(first, second);
}

}  // namespace

int FindLargestRevolvedFace(const QVTagList& faces, QVFace& out) {
    out = QVFace();
    if (faces.num_entry() < 2) return 0;
    double best = RevolvedSize(faces[0]);
    if (best < 0.0) return 0;
    for (int i = 1; i < faces.num_entry(); ++i) {
        const double size = RevolvedSize(faces[i]);
        if (size >= 0.0 && size > best) {
            best = size;
            out = QVFace(faces[i]);
        }
    }
    return out.IsNull() ? 0 : 1;
}
