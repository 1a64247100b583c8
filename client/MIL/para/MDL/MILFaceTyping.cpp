// Face typing through the simplified-geometry cache: a face whose kernel surface is free-form is
// typed, and given analytic parameters, by the simplified geometry fitted to it once and kept on the
// face.
#include <cmath>

#include "MIL/para/MDL/CSimGeom.h"
#include "MIL/para/MDL/CSimGeomCache.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILSurfaceFit.h"
#include "MIL/para/MDL/SrRecognizer.h"
#include "geometry/QVTolerance.h"

namespace {

// Offset between two series of codes in the cached entries: 1 to 7 name a type directly, and 101
// to 107 name the same types with the offset added. A bare 100 reads as "other" in both mappings
// of this code.
constexpr int kRoute = 100;

// The MIL type of a cached code as the fitting query reads it.
int PlainType(int code) {
    // Codes outside 1 to 5 once the offset is off end in the default: 103 becomes 3 and answers
    // cone, 106 becomes 6 and answers other. An entry that holds an extrusion or a revolution is
    // therefore still "other" to GetSurfaceType.
    switch (code % kRoute == 0 ? -1 : (code > kRoute ? code - kRoute : code)) {
        case 1: return MIL_SURFACE_PLANE;
        case 2:
        case 3: return MIL_SURFACE_CONE;
        case 4: return MIL_SURFACE_TORUS;
        case 5: return MIL_SURFACE_SPHERE;
        default: return MIL_SURFACE_OTHER;
    }
}


// Reads the code FitSimplifiedSurface returns, not a cached one. It has to agree with PlainType
// for the same geometry, since the first GetSurfaceType call on a face answers from here and later
// calls from the entry.
int FitCodeType(int code) {
    switch (code) {
        case SIMGEOM_FIT_PLANE: return MIL_SURFACE_PLANE;
        case SIMGEOM_FIT_CYLINDER:
        case SIMGEOM_FIT_CONE: return MIL_SURFACE_CONE;
        case SIMGEOM_FIT_TORUS: return MIL_SURFACE_TORUS;
        case SIMGEOM_FIT_SPHERE: return MIL_SURFACE_SPHERE;
        default: return MIL_SURFACE_OTHER;
    }
}

QVPosition PositionOf(const double p[3]) { return QVPosition(p[0], p[1], p[2]); }
QVUnitVector UnitOf(const double p[3]) { return QVUnitVector(QVVector(p[0], p[1], p[2])); }

// The simplified surface the recognizer finds for the surface, with its MIL type; null when none.
CSimGeomSurface* Recognize(const MILSurface& surface, int& type) {
    const SrAppSurface app(surface);
    // The recognizer is given the address of app, so app is declared first and outlives it.
    SrRecognizer recognizer(&app);
    recognizer.Build();
    double p[3] = {0, 0, 0}, a[3] = {0, 0, 0};
    double r1 = 0.0, r2 = 0.0;
    // Zero from both the test and the getter counts as a match. The order runs from special to
    // general: cylinders, spheres and tori are also surfaces of revolution, and planes are also
    // extrusions, so trying the last two kinds earlier could lose the analytic type.
    if (recognizer.IsPlane() == 0 && recognizer.GetPlane(p, a) == 0) {
        type = MIL_SURFACE_PLANE;
        return new CSimGeomPlanarSurface(PositionOf(p), UnitOf(a));
    }
    if (recognizer.IsCone() == 0 && recognizer.GetCone(p, a, &r1, &r2) == 0) {
        const QVUnitVector axis = UnitOf(a);
        // An axis along X, either way round, has a zero cross product with X, which cannot be
        // normalised, so Y is used there. Axis (0, 0, 1) crossed with X gives (0, 1, 0); axis (1,
        // 0, 0) crossed with Y gives (0, 0, 1).
        const bool alongX = std::fabs(std::fabs(axis.x()) - 1.0) < QV_RESABS && std::fabs(axis.y()) < QV_RESABS &&
                            std::fabs(axis.z()) < QV_RESABS;
        const QVUnitVector across = alongX ? normalise(axis * QVYAxis) : normalise(axis * QVXAxis);
        type = MIL_SURFACE_CONE;
        // The radius goes in as a vector perpendicular to the axis, and the half-angle r2, in
        // radians, as its sine and cosine. A cylinder is the case r2 = 0, with sine 0 and cosine
        // 1.
        return new CSimGeomConicalSurface(PositionOf(p), r1 * across, axis, std::sin(r2), std::cos(r2), 1);
    }
    if (recognizer.IsSphere() == 0 && recognizer.GetSphere(p, &r1) == 0) {
        type = MIL_SURFACE_SPHERE;
        return new CSimGeomSphericalSurface(PositionOf(p), r1, 1);
    }
    if (recognizer.IsTorus() == 0 && recognizer.GetTorus(p, a, &r1, &r2) == 0) {
        type = MIL_SURFACE_TORUS;
        return new CSimGeomToroidalSurface(PositionOf(p), UnitOf(a), r1, r2, 1);
    }
    if (recognizer.IsRevolution() == 0 && recognizer.GetRevolution(p, a, nullptr, nullptr, nullptr) == 0) {
        type = MIL_SURFACE_REVOLUTION;
        return new CSimGeomRevolvedSurface(UnitOf(a), PositionOf(p));
    }
    if (recognizer.IsTaperedExtrusion() == 0 && recognizer.GetTaperedExtrusion(a, &r2, nullptr, nullptr, nullptr) == 0) {
        type = MIL_SURFACE_EXTRUSION;
        return new CSimGeomExtrudeSurface(UnitOf(a), r2);
    }
    // type is left as the caller set it, which is why GetSimplifiedSurfaceType starts it at
    // "other".
    return nullptr;
}

}  // namespace

// Stricter than PlainType: -1 means the entry settles nothing and the caller must recognize the
// surface again. So 0, 8 and 108 give -1, while 100 is a settled "other", and both 7 and 107 give
// revolution.
int SimplifiedTypeOfCachedCode(int code) {
    if (code == kRoute) return MIL_SURFACE_OTHER;
    if (code < 1 || code > kRoute + 7 || (code > 7 && code < kRoute + 1)) return -1;
    switch (code > kRoute ? code - kRoute : code) {
        case 1: return MIL_SURFACE_PLANE;
        case 2:
        case 3: return MIL_SURFACE_CONE;
        case 4: return MIL_SURFACE_TORUS;
        case 5: return MIL_SURFACE_SPHERE;
        case 6: return MIL_SURFACE_EXTRUSION;
        case 7: return MIL_SURFACE_REVOLUTION;
        default: return -1;
    }
}

// Answers the kernel type unless it is "other"; only then is the face's cache entry read or made.
// Although const, the first call on a free-form face stores an entry on it, and fromCache is 1 on
// that call too.
MILResult<int> MILFace::GetSurfaceType(int& type, int& fromCache) const {
    MILResult<int> result;
    type = MIL_SURFACE_UNKNOWN;
    fromCache = 0;
    int kernelType = MIL_SURFACE_UNKNOWN;
    const MILResult<int> typed = GetSurface().GetType(&kernelType);
    if (typed.GetStatus() != MIL_OK) {
        result.SetStatus(typed.GetStatus());
        return result;
    }
    type = kernelType;
    result.SetValue(1);
    if (kernelType != MIL_SURFACE_OTHER) return result;
    fromCache = 1;
    const MILEntity entity = GetEntity();
    if (char* text = GetFaceSimGeomText(entity)) {
        type = PlainType(ReadSimGeomSurfaceKind(text));
        delete[] text;
        return result;
    }
    // The tolerance is set before each fit rather than relied on from an earlier one.
    SetSimGeomFitTolerance(0.001, 0);
    CSimGeomSurface* record = nullptr;
    const int code = FitSimplifiedSurface(*this, 1, &record, 0);
    char* text = nullptr;
    if (record) {
        record->WriteText(&text, false);
    } else {
        // A failed fit is stored as well, so that the next call finds an entry and does not fit
        // again.
        WriteNoSimGeomSurfaceText(&text, false);
    }
    SetFaceSimGeomText(text, entity);
    delete[] text;
    delete record;
    type = FitCodeType(code);
    return result;
}

// Shares the cache entry with GetSurfaceType. An entry holding a type from 1 to 7 is accepted
// whichever query made it, so for such a face the query that ran first decides the answer of both.
MILResult<int> MILFace::GetSimplifiedSurfaceType(int& type, int& fromCache) const {
    MILResult<int> result;
    type = MIL_SURFACE_UNKNOWN;
    fromCache = 0;
    const MILSurface surface = GetSurface();
    int kernelType = MIL_SURFACE_UNKNOWN;
    const MILResult<int> typed = surface.GetType(&kernelType);
    if (typed.GetStatus() != MIL_OK) {
        result.SetStatus(typed.GetStatus());
        return result;
    }
    type = kernelType;
    result.SetValue(1);
    if (kernelType != MIL_SURFACE_OTHER) return result;
    fromCache = 1;
    const MILEntity entity = GetEntity();
    if (char* text = GetFaceSimGeomText(entity)) {
        const int mapped = SimplifiedTypeOfCachedCode(ReadSimGeomSurfaceKind(text));
        delete[] text;
        // Zero is a valid result here, being the plane, so the test must not become "greater than
        // 0".
        if (mapped >= 0) {
            type = mapped;
            return result;
        }
        // A plain "nothing fits" (or an unreadable entry) is recognized again.
        DeleteFaceSimGeomText(entity);
    }
    int found = MIL_SURFACE_OTHER;
    CSimGeomSurface* record = Recognize(surface, found);
    char* text = nullptr;
    if (record) {
        record->WriteText(&text, true);
    } else {
        // Written with true, where GetSurfaceType passes false, so that a "nothing found" from the
        // recognizer can be told from a plain one and is not tried again.
        WriteNoSimGeomSurfaceText(&text, true);
    }
    SetFaceSimGeomText(text, entity);
    delete[] text;
    delete record;
    type = found;
    return result;
}

namespace {

// The cached text of a face typed from the cache, or null.
char* CachedText(const MILFace& face, int fromCache) {
    // The caller frees the text with delete[]. It must have run the typing query first, as that is
    // what makes the entry.
    return fromCache == 1 ? GetFaceSimGeomText(face.GetEntity()) : nullptr;
}

// Status of the type check of a parameter query: the typing's failure, 3 for another type, else 0.
MILResult<int> RequireType(const MILResult<int>& typed, int type, int wanted) {
    // With matching types the result stays at status 0 but carries no success value yet; the
    // callers set value 1 once the parameters are read.
    MILResult<int> result;
    if (typed.GetStatus() != MIL_OK) {
        result.SetStatus(typed.GetStatus());
    } else if (type != wanted) {
        result.SetStatus(MIL_NOT_APPLICABLE);
    }
    return result;
}

}  // namespace

// GetSurfaceType runs first, both to check the type and to make sure that a free-form face has its
// entry before the text is read.
MILResult<int> MILFace::GetPlaneParams(QVPosition& position, QVUnitVector& normal) const {
    int type = MIL_SURFACE_UNKNOWN, fromCache = 0;
    const MILResult<int> typed = GetSurfaceType(type, fromCache);
    MILResult<int> result = RequireType(typed, type, MIL_SURFACE_PLANE);
    if (result.GetStatus() != MIL_OK) return result;
    if (fromCache == 1) {
        // An entry that does not read back as the type's parameters answers nothing.
        char* text = CachedText(*this, fromCache);
        const int read = ReadPlanarSurfaceText(text, position, normal);
        delete[] text;
        // The "unknown" type never equals the wanted one, so this call is a short way to return
        // status 3. The other parameter queries use it likewise.
        if (!read) return RequireType(typed, MIL_SURFACE_UNKNOWN, MIL_SURFACE_PLANE);
    } else {
        const MILResult<int> plane = GetSurface().GetPlaneParams(position, normal);
        if (plane.GetStatus() != MIL_OK) return plane;
    }
    // Applies to both branches, because the cached plane and the kernel plane alike describe the
    // surface, not the face.
    if (GetSense().GetValue() == 0) normal = -normal;
    result.SetValue(1);
    return result;
}

// Serves cylinders and cones, which share one type. Unlike the plane normal, the axis is not
// turned by the face's sense.
MILResult<int> MILFace::GetConeParams(QVPosition& position, double& radius, double& halfAngle,
                                      QVUnitVector& axis) const {
    int type = MIL_SURFACE_UNKNOWN, fromCache = 0;
    const MILResult<int> typed = GetSurfaceType(type, fromCache);
    MILResult<int> result = RequireType(typed, type, MIL_SURFACE_CONE);
    if (result.GetStatus() != MIL_OK) return result;
    if (fromCache == 1) {
        char* text = CachedText(*this, fromCache);
        // The reader works on a plain array. It starts from the caller's axis, and the axis is
        // replaced only after a successful read.
        double a[3] = {axis.x(), axis.y(), axis.z()};
        int flag = 0;
        const int read = ReadConicalSurfaceText(text, position, a, radius, halfAngle, flag);
        delete[] text;
        if (!read) return RequireType(typed, MIL_SURFACE_UNKNOWN, MIL_SURFACE_CONE);
        axis = UnitOf(a);
    } else {
        const MILResult<int> cone = GetSurface().GetConeParams(position, radius, halfAngle, axis);
        if (cone.GetStatus() != MIL_OK) return cone;
    }
    result.SetValue(1);
    return result;
}

// Same course as GetConeParams, with two radii in place of the radius and half-angle.
MILResult<int> MILFace::GetTorusParams(QVPosition& centre, double& majorRadius, double& minorRadius,
                                       QVUnitVector& axis) const {
    int type = MIL_SURFACE_UNKNOWN, fromCache = 0;
    const MILResult<int> typed = GetSurfaceType(type, fromCache);
    MILResult<int> result = RequireType(typed, type, MIL_SURFACE_TORUS);
    if (result.GetStatus() != MIL_OK) return result;
    if (fromCache == 1) {
        char* text = CachedText(*this, fromCache);
        double a[3] = {axis.x(), axis.y(), axis.z()};
        int flag = 0;
        const int read = ReadToroidalSurfaceText(text, centre, a, majorRadius, minorRadius, flag);
        delete[] text;
        if (!read) return RequireType(typed, MIL_SURFACE_UNKNOWN, MIL_SURFACE_TORUS);
        axis = UnitOf(a);
    } else {
        const MILResult<int> torus = GetSurface().GetTorusParams(centre, majorRadius, minorRadius, axis);
        if (torus.GetStatus() != MIL_OK) return torus;
    }
    result.SetValue(1);
    return result;
}

// A sphere has no axis, so there is no array to convert back after the read.
MILResult<int> MILFace::GetSphereParams(QVPosition& centre, double& radius) const {
    int type = MIL_SURFACE_UNKNOWN, fromCache = 0;
    const MILResult<int> typed = GetSurfaceType(type, fromCache);
    MILResult<int> result = RequireType(typed, type, MIL_SURFACE_SPHERE);
    if (result.GetStatus() != MIL_OK) return result;
    if (fromCache == 1) {
        char* text = CachedText(*this, fromCache);
        int flag = 0;
        const int read = ReadSphericalSurfaceText(text, centre, radius, flag);
        delete[] text;
        if (!read) return RequireType(typed, MIL_SURFACE_UNKNOWN, MIL_SURFACE_SPHERE);
    } else {
        const MILResult<int> sphere = GetSurface().GetSphereParams(centre, radius);
        if (sphere.GetStatus() != MIL_OK) return sphere;
    }
    result.SetValue(1);
    return result;
}

// Typed by GetSimplifiedSurfaceType because GetSurfaceType reports a cached extrusion as "other".
// The call can therefore replace a plain "nothing fits" entry on the face.
MILResult<int> MILFace::GetExtrusionParams(QVUnitVector& direction, double& taperAngle) const {
    int type = MIL_SURFACE_UNKNOWN, fromCache = 0;
    const MILResult<int> typed = GetSimplifiedSurfaceType(type, fromCache);
    MILResult<int> result = RequireType(typed, type, MIL_SURFACE_EXTRUSION);
    if (result.GetStatus() != MIL_OK) return result;
    // No kernel branch is needed: the extrusion type comes only from the cache, so an entry exists
    // by now.
    char* text = GetFaceSimGeomText(GetEntity());
    const int read = ReadExtrudeSurfaceText(text, direction, taperAngle);
    delete[] text;
    if (!read) return RequireType(typed, MIL_SURFACE_UNKNOWN, MIL_SURFACE_EXTRUSION);
    result.SetValue(1);
    return result;
}

// Works on the given record alone and neither reads nor changes the face's entry. Passing it
// through its text lets the same readers serve here as for cached entries.
MILResult<int> MILFace::GetSimplifiedParams(const CSimGeomSurface* surface, int type, QVPosition& position,
                                            QVUnitVector& vector, double& first, double& second) const {
    MILResult<int> result;
    char* text = nullptr;
    if (surface) {
        surface->WriteText(&text, false);
    } else {
        WriteNoSimGeomSurfaceText(&text, false);
    }
    // Seeded from vector, so that components a reader leaves alone come back as the caller's
    // direction, normalised.
    double a[3] = {vector.x(), vector.y(), vector.z()};
    int flag = 0;
    int value = 1;
    // first and second depend on the type: radius and half-angle for a cone, major and minor
    // radius for a torus. A sphere uses only first, an extrusion puts its taper angle in second,
    // and a plane or revolution uses neither.
    switch (type) {
        case MIL_SURFACE_PLANE: ReadPlanarSurfaceText(text, position, vector); break;
        case MIL_SURFACE_CONE:
            ReadConicalSurfaceText(text, position, a, first, second, flag);
            vector = UnitOf(a);
            break;
        case MIL_SURFACE_SPHERE: ReadSphericalSurfaceText(text, position, first, flag); break;
        case MIL_SURFACE_TORUS:
            ReadToroidalSurfaceText(text, position, a, first, second, flag);
            vector = UnitOf(a);
            break;
        case MIL_SURFACE_EXTRUSION: ReadExtrudeSurfaceText(text, vector, second); break;
        case MIL_SURFACE_REVOLUTION: ReadRevolvedSurfaceText(text, position, vector); break;
        default: value = 0; break;
    }
    delete[] text;
    result.SetValue(value);
    return result;
}
