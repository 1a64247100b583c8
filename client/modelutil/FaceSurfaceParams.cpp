/*
 * Finds the kind of a face's surface and its parameters by several routes: the simplified type,
 * the kernel surface alone, a fit at a given tolerance, or the shape recognizer. Most answers pair
 * a status with a value and put the geometry into output arguments. The simplified geometry text
 * held for a face's entity is shared state: GetRevolutionParams reads it, GetSimplifiedPlaneKind
 * reads and rewrites it, and ClearSimplifiedSurface drops it. Fits also depend on a global
 * tolerance and mode, which are set just before they run. The other functions forward to the face
 * or return a constant.
 */
#include "modelutil/FaceSurfaceParams.h"

#include "MIL/para/MDL/CSimGeom.h"
#include "MIL/para/MDL/CSimGeomCache.h"
#include "MIL/para/MDL/MILSurface.h"
#include "MIL/para/MDL/MILSurfaceFit.h"
#include "MIL/para/MDL/SrRecognizer.h"
#include "geometry/QVTolerance.h"

#include <cfloat>
#include <cmath>

namespace {

// Reads the parameters of one kind through the face handle; the failing query's status is kept.
MILResult<int> ReadKindParams(const MILFace& face, int kind, QVPosition& position, QVUnitVector& direction,
                              double& first, double& second) {
    // Each kind fills only the arguments it has: a plane sets no radii, a sphere no direction, and
    // an extrusion only direction and second. The rest keep what the caller put there, which is
    // why GetFaceSurfaceParamsEx clears them beforehand.
    switch (kind) {
        case MIL_SURFACE_PLANE: return face.GetPlaneParams(position, direction);
        case MIL_SURFACE_CONE: return face.GetConeParams(position, first, second, direction);
        case MIL_SURFACE_SPHERE: return face.GetSphereParams(position, first);
        case MIL_SURFACE_TORUS: return face.GetTorusParams(position, first, second, direction);
        case MIL_SURFACE_EXTRUSION: return face.GetExtrusionParams(direction, second);
        case MIL_SURFACE_REVOLUTION: return GetRevolutionParams(face, direction, position);
        // A kind without parameters here, such as a free-form one, is no failure; the kind alone
        // is then the answer.
        default: return MILResult<int>(1);
    }
}

}  // namespace

MILResult<int> GetFaceSurfaceParamsEx(const MILFace& face, int& kind, int& approximated, QVPosition& position,
                                      QVUnitVector& direction, double& first, double& second) {
    approximated = 0;
    kind = MIL_SURFACE_UNKNOWN;
    position = QVPosition(0.0, 0.0, 0.0);
    direction = QVUnitVector();
    first = 0.0;
    second = 0.0;
    MILResult<int> result = face.GetSimplifiedSurfaceType(kind, approximated);
    if (result.GetStatus() != MIL_OK) {
        // A failed type query leaves no half-set kind behind, and the original result object is
        // returned with its status.
        kind = MIL_SURFACE_UNKNOWN;
        result.SetValue(0);
        return result;
    }
    const MILResult<int> params = ReadKindParams(face, kind, position, direction, first, second);
    // Here kind keeps the recognised type although its parameters could not be read, so callers
    // must test the status before they use the geometry.
    if (params.GetStatus() != MIL_OK) return MILResult<int>(0, params.GetStatus());
    return MILResult<int>(kind == MIL_SURFACE_UNKNOWN ? 0 : 1);
}

MILResult<int> GetRevolutionParams(const MILFace& face, QVUnitVector& axis, QVPosition& axisPoint) {
    int kind = MIL_SURFACE_UNKNOWN;
    int approximated = 0;
    const MILResult<int> typed = face.GetSimplifiedSurfaceType(kind, approximated);
    if (typed.GetStatus() != MIL_OK) return MILResult<int>(0, typed.GetStatus());
    // The text is read only once the simplified type is known to be a revolution; other kinds get
    // MIL_NOT_APPLICABLE, which sets them apart from a failed type query.
    if (kind != MIL_SURFACE_REVOLUTION) return MILResult<int>(0, MIL_NOT_APPLICABLE);
    char* text = GetFaceSimGeomText(face.GetEntity());
    // A missing text and one that does not describe a revolved surface end the same way, with read
    // at 0. The array is released on both paths, and delete[] accepts null.
    const int read = text ? ReadRevolvedSurfaceText(text, axisPoint, axis) : 0;
    delete[] text;
    if (!read) return MILResult<int>(0, MIL_NOT_APPLICABLE);
    return MILResult<int>(1);
}

MILResult<int> GetKernelSurfaceParams(const MILFace& face, int& kind, QVPosition& position, QVUnitVector& direction,
                                      double& first, double& second) {
    // Only kind is reset here. The other outputs keep the caller's values unless the surface's
    // kind supplies them, so a sphere leaves direction and second alone.
    kind = MIL_SURFACE_UNKNOWN;
    const MILSurface surface = face.GetSurface();
    if (surface.IsNull()) return MILResult<int>(0, MIL_NULL_ENTITY);
    const MILResult<int> typed = surface.GetType(&kind);
    if (typed.GetStatus() != MIL_OK) return MILResult<int>(0, typed.GetStatus());
    MILResult<int> params(1);
    switch (kind) {
        case MIL_SURFACE_PLANE: params = surface.GetPlaneParams(position, direction); break;
        case MIL_SURFACE_CONE: params = surface.GetConeParams(position, first, second, direction); break;
        case MIL_SURFACE_SPHERE: params = surface.GetSphereParams(position, first); break;
        case MIL_SURFACE_TORUS: params = surface.GetTorusParams(position, first, second, direction); break;
        // Kinds other than these four give value 0 with an OK status, and kind still tells which
        // one it was.
        default: return MILResult<int>(0);
    }
    if (params.GetStatus() != MIL_OK) return MILResult<int>(0, params.GetStatus());
    return MILResult<int>(1);
}

MILResult<int> IsFacePlanar(const MILFace& face) {
    int kind = MIL_SURFACE_UNKNOWN;
    int approximated = 0;
    const MILResult<int> typed = face.GetSurfaceType(kind, approximated);
    if (typed.GetStatus() != MIL_OK) return MILResult<int>(0, typed.GetStatus());
    // Value 0 stands for a non-planar face and, above, for a failed query too; only the status
    // separates them.
    return MILResult<int>(kind == MIL_SURFACE_PLANE ? 1 : 0);
}

MILResult<int> IsPlanarFace(const MILFace& face) { return IsFacePlanar(face); }

// After this, GetSimplifiedPlaneKind finds no stored answer for a free-form face and runs the
// recognition again, even where "no simple surface" had been recorded.
void ClearSimplifiedSurface(const MILFace& face) { DeleteFaceSimGeomText(face.GetEntity()); }

MILResult<double> GetDistanceToFace(const MILFace& face, const QVPosition& position) {
    const MILResult<QVPosition> closest = face.GetClosestPointOn(position);
    // The 0.0 returned on failure is also the distance of a point lying on the face, so the status
    // has to be checked first.
    if (closest.GetStatus() != MIL_OK) return MILResult<double>(0.0, closest.GetStatus());
    return MILResult<double>((position - closest.Value()).len());
}

MILResult<int> GetFaceExtremePos(const MILFace& face, const QVVector& d1, const QVVector& d2, const QVVector& d3,
                                 QVPosition& extreme) {
    const MILResult<int> result = face.GetExtremePos(d1, d2, d3, extreme);
    if (result.GetStatus() != MIL_OK) return result;
    // Success is always value 1, whatever value the face's own query returned.
    return MILResult<int>(1);
}

MILResult<int> GetMassCentre(const MILFace& face, QVPosition& centre, double accuracy) {
    return face.GetMassCentre(&centre, accuracy);
}

MILResult<int> CheckFace(const MILFace& face) { return face.Check(); }

MILResult<int> FacetFace(const MILFace& face, double tolerance1, double tolerance2, MILFaceFacetSet& facets) {
    return face.Facet(tolerance1, tolerance2, facets);
}

MILResult<int> AcceptFace(const MILFace&) { return MILResult<int>(1); }

int AlwaysFalse(const MILFace&) { return 0; }

int AlwaysFalseWithFlag(const MILFace&, int) { return 0; }

MILResult<int> EmptyResult(const MILFace&, int, int) { return MILResult<int>(0); }

namespace {

// Cylinders and cones share one kind, a cylinder being a cone of half angle 0. Any other code
// becomes MIL_SURFACE_UNKNOWN, which the callers treat as "nothing fitted".
int KindOfFit(int code) {
    switch (code) {
        case SIMGEOM_FIT_PLANE: return MIL_SURFACE_PLANE;
        case SIMGEOM_FIT_CYLINDER:
        case SIMGEOM_FIT_CONE: return MIL_SURFACE_CONE;
        case SIMGEOM_FIT_TORUS: return MIL_SURFACE_TORUS;
        case SIMGEOM_FIT_SPHERE: return MIL_SURFACE_SPHERE;
        default: return MIL_SURFACE_UNKNOWN;
    }
}

// Runs a fit at the caller's tolerance in relative mode and puts the mode back.
template <class Fit>
void FitAtTolerance(double tolerance, Fit fit) {
    // The current mode is saved first so that it can be put back after the fit, whether it was on
    // or off. The fit runs inside this call, so the callers' lambdas may capture their locals by
    // reference.
    int relative = 0;
    GetQVGlobalMode(2, &relative);
    SetSimGeomFitTolerance(tolerance, 1);
    SetQVRelativeToleranceMode(1);
    fit();
    SetQVRelativeToleranceMode(relative);
}

}  // namespace

MILResult<int> FitSurfaceParams(const MILFace& face, int& kind, QVPosition& position, QVUnitVector& direction,
                                double& first, double& second) {
    // The tolerance is set for this fit each time, so one left by an earlier FitAtTolerance call
    // has no influence.
    SetSimGeomFitTolerance(0.001, 0);
    CSimGeomSurface* surface = nullptr;
    const int code = FitSimplifiedSurface(face, 1, &surface, 1);
    kind = KindOfFit(code);
    if (kind == MIL_SURFACE_UNKNOWN) {
        // An unsuccessful fit is reported as free-form with value 0, unlike
        // GetSurfaceKindAtTolerance, which leaves MIL_SURFACE_UNKNOWN. The fitted surface belongs
        // to this function and is deleted on both paths.
        kind = MIL_SURFACE_OTHER;
        delete surface;
        return MILResult<int>(0);
    }
    face.GetSimplifiedParams(surface, kind, position, direction, first, second);
    delete surface;
    return MILResult<int>(1);
}

MILResult<int> GetSurfaceKindAtTolerance(const MILFace& face, double tolerance, int& kind) {
    kind = MIL_SURFACE_UNKNOWN;
    if (tolerance < 0.0) return MILResult<int>(0);
    // Tolerance 0 asks for the face's simplified type and runs no fit here; a negative tolerance
    // has already been refused with value 0.
    if (tolerance == 0.0) {
        int approximated = 0;
        return MILResult<int>(face.GetSimplifiedSurfaceType(kind, approximated).GetValue());
    }
    FitAtTolerance(tolerance, [&] {
        CSimGeomSurface* surface = nullptr;
        kind = KindOfFit(FitSimplifiedSurface(face, 0, &surface, 1));
        delete surface;
    });
    // Value 1 means that the fit was run, not that it found something; kind is MIL_SURFACE_UNKNOWN
    // if nothing fitted.
    return MILResult<int>(1);
}

MILResult<int> GetPlaneAtTolerance(const MILFace& face, double tolerance, QVPosition& point, QVUnitVector& normal) {
    point = QVPosition(0.0, 0.0, 0.0);
    normal = QVUnitVector();
    if (tolerance < 0.0) return MILResult<int>(0);
    if (tolerance == 0.0) return MILResult<int>(face.GetPlaneParams(point, normal).GetValue());
    int value = 0;
    FitAtTolerance(tolerance, [&] {
        // The fit writes into locals, so a failed one leaves the zero point and default normal in
        // the outputs.
        QVPosition p;
        QVUnitVector n;
        if (FitPlaneToFace(face, p, n, 1)) {
            point = p;
            normal = n;
            value = 1;
        }
    });
    return MILResult<int>(value);
}

MILResult<int> GetConeAtTolerance(const MILFace& face, double tolerance, QVPosition& point, double& radius,
                                  double& halfAngle, QVUnitVector& axis) {
    point = QVPosition(0.0, 0.0, 0.0);
    axis = QVUnitVector();
    // DBL_MAX marks radius and half angle as not found, since 0 is a real half angle, that of a
    // cylinder.
    radius = halfAngle = DBL_MAX;
    if (tolerance < 0.0) return MILResult<int>(0);
    if (tolerance == 0.0) return MILResult<int>(face.GetConeParams(point, radius, halfAngle, axis).GetValue());
    int value = 0;
    FitAtTolerance(tolerance, [&] {
        QVPosition p;
        QVVector radial;
        QVUnitVector a;
        double sine = 0.0, cosine = 0.0;
        int convex = 0;
        if (FitConeToFace(face, p, radial, a, sine, cosine, convex, 1)) {
            point = p;
            radius = radial.len();
            // The angle comes from its sine and cosine and loses its sign: sine -0.5 with cosine
            // 0.866 gives -0.524 and is returned as 0.524 radians.
            halfAngle = std::fabs(std::atan2(sine, cosine));
            axis = a;
            value = 1;
        } else if (FitCylinderToFace(face, p, radial, a, convex, 1)) {
            point = p;
            radius = radial.len();
            halfAngle = 0.0;
            axis = a;
            value = 1;
        }
    });
    return MILResult<int>(value);
}

namespace {

QVPosition PositionOf(const double p[3]) { return QVPosition(p[0], p[1], p[2]); }
QVUnitVector UnitOf(const double p[3]) { return QVUnitVector(QVVector(p[0], p[1], p[2])); }

}  // namespace

MILResult<int> AnalyseSurfaceParams(const MILFace& face, int& kind, QVPosition& position, QVUnitVector& direction,
                                    double& first, double& second) {
    // Free-form is the answer unless a branch below recognises more. The function then still
    // returns value 1, with the geometry outputs untouched.
    kind = MIL_SURFACE_OTHER;
    const MILSurface surface = face.GetSurface();
    // Without a surface there is nothing to analyse: a failure, not a free-form answer.
    if (surface.IsNull()) {
        kind = MIL_SURFACE_UNKNOWN;
        return MILResult<int>(0, MIL_NULL_ENTITY);
    }
    // The recognizer is given the address of app, so app is declared first and outlives it. Build
    // comes before the queries.
    const SrAppSurface app(surface);
    SrRecognizer recognizer(&app);
    recognizer.Build();
    double p[3] = {0, 0, 0}, a[3] = {0, 0, 0};
    double r1 = 0.0, r2 = 0.0;
    // The recognizer's calls return 0 for success. A kind is taken only if both its test and its
    // parameter query succeed; otherwise the next kind is tried.
    if (recognizer.IsPlane() == 0 && recognizer.GetPlane(p, a) == 0) {
        kind = MIL_SURFACE_PLANE;
        position = PositionOf(p);
        direction = UnitOf(a);
    } else if (recognizer.IsCone() == 0 && recognizer.GetCone(p, a, &r1, &r2) == 0) {
        kind = MIL_SURFACE_CONE;
        position = PositionOf(p);
        direction = UnitOf(a);
        first = r1;
        second = r2;
    } else if (recognizer.IsSphere() == 0 && recognizer.GetSphere(p, &r1) == 0) {
        kind = MIL_SURFACE_SPHERE;
        position = PositionOf(p);
        first = r1;
    } else if (recognizer.IsTorus() == 0 && recognizer.GetTorus(p, a, &r1, &r2) == 0) {
        kind = MIL_SURFACE_TORUS;
        position = PositionOf(p);
        direction = UnitOf(a);
        first = r1;
        second = r2;
    } else if (recognizer.IsRevolution() == 0 && recognizer.GetRevolution(p, a, nullptr, nullptr, nullptr) == 0) {
        kind = MIL_SURFACE_REVOLUTION;
        position = PositionOf(p);
        direction = UnitOf(a);
    } else if (recognizer.IsTaperedExtrusion() == 0 &&
               recognizer.GetTaperedExtrusion(a, &r2, nullptr, nullptr, nullptr) == 0) {
        kind = MIL_SURFACE_EXTRUSION;
        direction = UnitOf(a);
        second = r2;
    }
    return MILResult<int>(1);
}

MILResult<int> GetSimplifiedPlaneKind(const MILFace& face, int& kind, int& approximated) {
    kind = MIL_SURFACE_UNKNOWN;
    approximated = 0;
    const MILSurface surface = face.GetSurface();
    if (surface.IsNull()) return MILResult<int>(0, MIL_NULL_ENTITY);
    const MILResult<int> typed = surface.GetType(&kind);
    if (typed.GetStatus() != MIL_OK) return MILResult<int>(0, typed.GetStatus());
    // A definite kernel kind is final and leaves approximated at 0. Only a free-form surface goes
    // further, and approximated is then 1 even if no plane is found.
    if (kind != MIL_SURFACE_OTHER) return MILResult<int>(1);
    approximated = 1;
    const MILEntity entity = face.GetEntity();
    if (char* text = GetFaceSimGeomText(entity)) {
        const int cached = SimplifiedTypeOfCachedCode(ReadSimGeomSurfaceKind(text));
        delete[] text;
        // A stored kind is taken as it is, plane or not. A negative code means the text gives no
        // usable kind, so it is deleted and the recognition below replaces it.
        if (cached >= 0) {
            kind = cached;
            return MILResult<int>(1);
        }
        DeleteFaceSimGeomText(entity);
    }
    const SrAppSurface app(surface);
    SrRecognizer recognizer(&app);
    recognizer.Build();
    double p[3] = {0, 0, 0}, n[3] = {0, 0, 0};
    char* text = nullptr;
    if (recognizer.IsPlane() == 0 && recognizer.GetPlane(p, n) == 0) {
        kind = MIL_SURFACE_PLANE;
        CSimGeomPlanarSurface(PositionOf(p), UnitOf(n)).WriteText(&text, true);
    } else {
        // A negative outcome is recorded as well, so that a later call can answer from the text
        // without building the recognizer again; kind stays MIL_SURFACE_OTHER.
        WriteNoSimGeomSurfaceText(&text, true);
    }
    SetFaceSimGeomText(text, entity);
    delete[] text;
    return MILResult<int>(1);
}
