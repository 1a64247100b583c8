/*
 * Intersects two live kernel entities and hands the outcome over in the library's own types. Each
 * method checks both tags, calls the kernel with default options, copies out what it needs and
 * then returns the kernel's arrays through Free. The two methods that yield points share
 * TakePoints, which decides on success and allocates the caller's array.
 */
#include "MIL/para/MDL/KernelIntersections.h"

#include <initializer_list>

#include "MIL/para/MDL/MDLReport.h"
#include "pk/api/pk.h"

namespace {

// Returns the kernel's result arrays.
void Free(std::initializer_list<void*> arrays) {
    for (void* p : arrays) {
        // The callers start their array pointers at nullptr, so an array the kernel did not fill
        // is skipped.
        if (p) PK_MEMORY_free(p);
    }
}

// 1 with count and a new[] copy of the points of an intersection that succeeded and found some;
// else 0 with both untouched.
int TakePoints(PK_ERROR_code_t err, int n, const PK_VECTOR_t* vectors, int& count, QVPosition*& points) {
    if (err != PK_ERROR_no_errors || n <= 0 || !vectors) return 0;
    // Allocated only after the checks above, so a failure leaves nothing to free. An array that
    // points referred to before is overwritten, not released.
    points = new QVPosition[n];
    for (int i = 0; i < n; ++i) points[i] = QVPosition(vectors[i].coord[0], vectors[i].coord[1], vectors[i].coord[2]);
    count = n;
    return 1;
}

}  // namespace

int QVGeomUtil::SurfaceSurfaceXn(const QVSurface& a, const QVSurface& b, QVTagList& curves) const {
    if (!MDLIsEntity(a.GetTag()) || !MDLIsEntity(b.GetTag())) return 0;
    PK_SURF_intersect_surf_o_t options;
    PK_SURF_intersect_surf_o_m(options);
    int nVectors = 0, nCurves = 0;
    PK_VECTOR_t* vectors = nullptr;
    PK_CURVE_t* found = nullptr;
    PK_INTERVAL_t* bounds = nullptr;
    PK_intersect_curve_t* types = nullptr;
    const PK_ERROR_code_t err =
        PK_SURF_intersect_surf(a.GetTag(), b.GetTag(), &options, &nVectors, &vectors, &nCurves, &found, &bounds, &types);
    int result = 0;
    if (err == PK_ERROR_no_errors) {
        result = 1;
        // Only curves are handed on. Where a sphere touches a plane in a single point, that point
        // arrives in vectors and the method answers 1 with the list unchanged.
        for (int i = 0; i < nCurves && found; ++i) curves.push(found[i]);
    }
    // This frees the arrays, not the curves: their tags are already in the list.
    Free({vectors, found, bounds, types});
    return result;
}

int QVGeomUtil::SurfaceCurveXn(const QVSurface& surface, const QVCurve& curve, int& count, QVPosition*& points) const {
    if (!MDLIsEntity(surface.GetTag()) || !MDLIsEntity(curve.GetTag())) return 0;
    // Cleared after the tag check, so a dead tag leaves count as it was, while a failed interval
    // query or an empty intersection leaves it 0.
    count = 0;
    PK_INTERVAL_t interval;
    if (PK_CURVE_ask_interval(curve.GetTag(), &interval) != PK_ERROR_no_errors) return 0;
    PK_SURF_intersect_curve_o_t options;
    PK_SURF_intersect_curve_o_m(options);
    int n = 0;
    PK_VECTOR_t* vectors = nullptr;
    PK_UV_t* uvs = nullptr;
    double* ts = nullptr;
    PK_intersect_vector_t* types = nullptr;
    const PK_ERROR_code_t err =
        PK_SURF_intersect_curve(surface.GetTag(), curve.GetTag(), interval, &options, &n, &vectors, &uvs, &ts, &types);
    const int result = TakePoints(err, n, vectors, count, points);
    Free({vectors, uvs, ts, types});
    return result;
}

int QVGeomUtil::CurveCurveXn(const QVCurve& a, const QVCurve& b, int& count, QVPosition*& points) const {
    if (!MDLIsEntity(a.GetTag()) || !MDLIsEntity(b.GetTag())) return 0;
    PK_INTERVAL_t ia, ib;
    // Both intervals are asked before the kernel allocates any array, so these early returns have
    // nothing to free.
    if (PK_CURVE_ask_interval(a.GetTag(), &ia) != PK_ERROR_no_errors) return 0;
    if (PK_CURVE_ask_interval(b.GetTag(), &ib) != PK_ERROR_no_errors) return 0;
    PK_CURVE_intersect_curve_o_t options;
    PK_CURVE_intersect_curve_o_m(options);
    int n = 0;
    PK_VECTOR_t* vectors = nullptr;
    double* ts1 = nullptr;
    double* ts2 = nullptr;
    PK_intersect_vector_t* types = nullptr;
    const PK_ERROR_code_t err =
        PK_CURVE_intersect_curve(a.GetTag(), ia, b.GetTag(), ib, &options, &n, &vectors, &ts1, &ts2, &types);
    // Has to run before Free, because it copies out of vectors.
    const int result = TakePoints(err, n, vectors, count, points);
    Free({vectors, ts1, ts2, types});
    return result;
}
