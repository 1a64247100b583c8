#include "modelutil/KernelIntersections.h"

#include "pk/api/pk.h"

namespace {

int IsLive(int tag) {
    PK_LOGICAL_t is = PK_LOGICAL_false;
    return PK_ENTITY_is(tag, &is) == PK_ERROR_no_errors && is == PK_LOGICAL_true ? 1 : 0;
}

void Free(void* p) {
    if (p) PK_MEMORY_free(p);
}

QVPosition* CopyPoints(int n, const PK_VECTOR_t* vectors) {
    QVPosition* points = new QVPosition[n];
    for (int i = 0; i < n; ++i) points[i] = QVPosition(vectors[i].coord[0], vectors[i].coord[1], vectors[i].coord[2]);
    return points;
}

}  // namespace

int QVGeomUtil::SurfaceSurfaceXn(const QVSurface& a, const QVSurface& b, QVTagList& curves) const {
    if (!IsLive(a.GetTag()) || !IsLive(b.GetTag())) return 0;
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
        for (int i = 0; i < nCurves && found; ++i) curves.push(found[i]);
    }
    Free(vectors);
    Free(found);
    Free(bounds);
    Free(types);
    return result;
}

int QVGeomUtil::SurfaceCurveXn(const QVSurface& surface, const QVCurve& curve, int& count, QVPosition*& points) const {
    if (!IsLive(surface.GetTag()) || !IsLive(curve.GetTag())) return 0;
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
    int result = 0;
    if (err == PK_ERROR_no_errors && n > 0 && vectors) {
        count = n;
        points = CopyPoints(n, vectors);
        result = 1;
    }
    Free(vectors);
    Free(uvs);
    Free(ts);
    Free(types);
    return result;
}

int QVGeomUtil::CurveCurveXn(const QVCurve& a, const QVCurve& b, int& count, QVPosition*& points) const {
    if (!IsLive(a.GetTag()) || !IsLive(b.GetTag())) return 0;
    PK_INTERVAL_t ia, ib;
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
    int result = 0;
    if (err == PK_ERROR_no_errors && n > 0 && vectors) {
        count = n;
        points = CopyPoints(n, vectors);
        result = 1;
    }
    Free(vectors);
    Free(ts1);
    Free(ts2);
    Free(types);
    return result;
}
