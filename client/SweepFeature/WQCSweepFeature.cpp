/*
 * Stores a recognized sweep by copying points and face tags and by taking over sketch pointers.
 * Point setters ignore a null address and keep the old value, while list setters replace the whole
 * content. Since sketches are held by pointer, replacing or clearing the list also decides which
 * of them are deleted.
 */
#include "SweepFeature/WQCSweepFeature.h"

namespace {

void Copy3(const double* from, double* to) {
    for (int i = 0; i < 3; ++i) to[i] = from[i];
}

}  // namespace

WQCSweepSketch::WQCSweepSketch(const int* curve, const double* start, const double* end) {
    curveTag = curve ? *curve : 0;
    if (start) Copy3(start, startPoint);
    if (end) Copy3(end, endPoint);
}

void WQCSweepSketch::SetStart(const double* p) {
    if (p) Copy3(p, startPoint);
}

void WQCSweepSketch::SetEnd(const double* p) {
    if (p) Copy3(p, endPoint);
}

int CheckIndexRange(int first, int index, int last) {
    if (index < first) return -1;
    if (index > last) return 1;
    return 0;
}

int RemoveSketchAt(AQVList<WQCSweepSketch*>& sketches, int index) {
    // An empty list makes the upper limit -1, so index 0 already lies above it and is refused.
    // With three sketches, indexes 0 to 2 pass.
    if (CheckIndexRange(0, index, sketches.GetCount() - 1) != 0) return 0;
    return sketches.remove(index);
}

WQCSweepFeature::WQCSweepFeature(const int* start, const int* end, const double* from, const double* to, int kind)
    : startSheet(start ? *start : 0), endSheet(end ? *end : 0), remainderKind(kind) {
    if (from) Copy3(from, startPoint);
    if (to) Copy3(to, endPoint);
}

WQCSweepFeature::~WQCSweepFeature() { DeleteSketches(); }

void WQCSweepFeature::SetFaces(const AQVList<int>& list) {
    // The getter returns a reference to this very list. Without the test, passing it back would
    // empty the list before it is copied.
    if (&list == &faces) return;
    faces.RemoveAll();
    for (int i = 0; i < list.GetCount(); ++i) faces.Append(list[i]);
}

void WQCSweepFeature::SetStartPoint(const double* p) {
    if (p) Copy3(p, startPoint);
}

void WQCSweepFeature::SetEndPoint(const double* p) {
    if (p) Copy3(p, endPoint);
}

void WQCSweepFeature::SetSketches(const AQVList<WQCSweepSketch*>& list) {
    if (&list == &sketches) return;
    // Sketches held before and not handed over again would be lost: they go.
    for (int i = 0; i < sketches.GetCount(); ++i)
        if (!list.Find(sketches[i])) delete sketches[i];
    sketches.RemoveAll();
    // The pointers themselves are taken over, so the caller must not delete these sketches
    // afterwards.
    for (int i = 0; i < list.GetCount(); ++i) sketches.Append(list[i]);
}

void WQCSweepFeature::DeleteSketches() {
    for (int i = 0; i < sketches.GetCount(); ++i) delete sketches[i];
    // Clearing the list keeps a later call, or the destructor, from deleting the same sketches
    // again.
    sketches.RemoveAll();
}

void WQCSweepFeature::SetProfileNormal(const double* n) {
    if (n) Copy3(n, profileNormal);
}

void WQCSweepFeature::GetProfileNormal(double* n) const {
    if (n) Copy3(profileNormal, n);
}
