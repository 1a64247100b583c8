// Outline sheets of a body seen along a direction: one planar sheet per outline loop, the largest
// one the outer outline; and the exact projection of one face's loops.
#include <vector>

#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVModelOpsSupport.h"
#include "geometry/QVTolerance.h"

using namespace modelops;

// Asks the kernel for the outline curves of a body along a direction and turns each closed run of
// them into a planar sheet facing that way. The sheet with the largest box diagonal becomes the
// outer outline and the others the inner ones. It is all or nothing: if one loop cannot be made
// into a sheet, those already made are deleted and 0 is returned. A second method projects a
// single face into one sheet through a kernel call.
int QVModelOps::MakeOutlineSheets(const QVBody& body, const QVPosition& point, const QVVector& direction,
                                  QVTagList& outer, QVTagList& inner) {
    const QVUnitVector d = normalise(direction);
    PK_BODY_make_curves_outline_o_t options;
    PK_BODY_make_curves_outline_o_m(options);
    options.point = ToVector(point);
    const PK_BODY_t tag = body.GetTag();
    int n = 0;
    PK_CURVE_t* curves = nullptr;
    PK_INTERVAL_t* intervals = nullptr;
    int* indices = nullptr;
    if (PK_BODY_make_curves_outline(1, &tag, nullptr, ToVector(d), &options, &n, &curves, &intervals, &indices) !=
            PK_ERROR_no_errors ||
        n == 0) {
        PK_MEMORY_free(curves);
        PK_MEMORY_free(intervals);
        PK_MEMORY_free(indices);
        return 0;
    }
    // Loops are runs of equal loop indices.
    std::vector<int> sizes;
    for (int i = 0; i < n; ++i) {
        // Loop indices 0, 0, 0, 1, 1 give the sizes 3 and 2.
        if (i > 0 && indices[i] == indices[i - 1]) ++sizes.back();
        else sizes.push_back(1);
    }
    QVTagList sheets;
    bool complete = true;
    double largest = 0.0;
    int outerPosition = 0;
    int at = 0;
    for (size_t loop = 0; loop < sizes.size(); ++loop) {
        const int m = sizes[loop];
        std::vector<int> tags(curves + at, curves + at + m);
        std::vector<QVInterval> bounds;
        QVTagList list;
        for (int k = 0; k < m; ++k) {
            bounds.emplace_back(intervals[at + k].value[0], intervals[at + k].value[1]);
            list.push(tags[static_cast<size_t>(k)]);
        }
        at += m;
        QVBody sheet = MakeSheetFromBoundedCurves(m, tags.data(), bounds.data(), d, 0.0);
        // The second builder gets the same curves and bounds when the first yields no sheet.
        if (sheet.IsNull()) sheet = MakeSheetFromCurveChain(list, d, bounds.data());
        if (sheet.IsNull()) {
            complete = false;
            break;
        }
        const std::vector<int> faces = BodyFaces(sheet.GetTag());
        const QVUnitVector normal = faces.empty() ? QVUnitVector() : QVFace(faces[0]).GetPlaneNormal();
        if (normal % d < 0.0) ReverseSheet(sheet.GetTag());
        sheets.PushUnique(sheet.GetTag());
        const double size = BodyBoxDiagonal(sheet.GetTag());
        // A later loop must be larger by more than kPosEps, so of two equal sheets the earlier
        // stays the outer one.
        if (size > largest + kPosEps) {
            largest = size;
            outerPosition = static_cast<int>(loop);
        }
    }
    // A failed loop leaves by break and not by return, so the kernel arrays are freed on that road
    // too.
    PK_MEMORY_free(curves);
    PK_MEMORY_free(intervals);
    PK_MEMORY_free(indices);
    if (complete) {
        // Loops and sheets share their numbering here, since each finished loop has added its
        // sheet.
        const int outerSheet = sheets[outerPosition];
        outer.push(outerSheet);
        sheets.remove(outerSheet);
        // Replaces what inner held, whereas outer is appended to.
        inner = sheets;
        return 1;
    }
    for (int i = 0; i < sheets.GetCount(); ++i) {
        int doomed = sheets[i];
        DeleteEntity(doomed);
    }
    return 0;
}

int QVModelOps::MakeProjectedFaceSheet(const QVFace& face, const QVPosition& point, const QVVector& direction,
                                       QVBody& out) {
    // Cleared first, so that a failed call leaves a null body.
    out = QVBody();
    if (face.IsNull() || !IsEntity(face.GetTag())) return 0;
    const QVUnitVector d = normalise(direction);
    PK_BODY_t sheet = 0;
    if (PK_FACE_make_projected_sheet(face.GetTag(), ToVector(point), ToVector(d), &sheet) != PK_ERROR_no_errors ||
        sheet == 0)
        return 0;
    out = QVBody(sheet);
    return 1;
}
