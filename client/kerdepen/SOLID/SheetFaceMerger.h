// Merging the faces of a sheet body into as few faces as its edges allow: the interior edges of
// the sheet's faces and the redundant vertices they leave are removed with the kernel's Euler
// operations, inside a partition mark that is rolled back when the merge throws. A sheet made by
// uniting one sheet per profile face thus becomes the single profile face of a sweep sketch.
#pragma once

#include "MIL/para/MDL/QVBody.h"

class SheetFaceMerger {
public:
    SheetFaceMerger() = default;
    ~SheetFaceMerger() = default;

    // 1 when the merge ran through (whatever the number of faces left), 0 when it threw (the body
    // is then as it was) or for a null body.
    int MergeSheetFaces(const QVBody& sheet);
    // The worker: faces_out receives the faces still present; 1.
    int MergeFaces(const QVTagList& faces, QVTagList& facesOut);
    // Hooks around the merge.
    int BeforeMerge(const QVBody&, const QVTagList&) { return 1; }
    int AfterMerge(const QVTagList&, const QVBody&) { return 1; }
};
