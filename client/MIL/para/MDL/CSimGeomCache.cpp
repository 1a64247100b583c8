#include "MIL/para/MDL/CSimGeomCache.h"

#include <cmath>

#include "MIL/para/MDL/MILAttrib.h"
#include "containers/AQVLinList.h"
#include "geometry/SimGeomCache.h"
#include "pk/api/pk.h"

namespace {

MOD_ATTRIB_DEF* g_curveDef = nullptr;
MOD_ATTRIB_DEF* g_surfaceDef = nullptr;

double g_fitTolerance = 0.001;
double g_angularTolerance = 0.0001;

constexpr double kRelativeLengthFactor = 0.001;
constexpr double kAbsoluteLength = 1e-08;
constexpr double kAbsoluteAngle = 1e-11;

int Relative() { return GetSimGeomCompareMode() != 0 ? 1 : 0; }

// 1 while the definition's kernel tag still names an attribute definition: a kernel session that
// was stopped and started again has none of the definitions made before.
int IsLiveDefinition(const MDLAttribDef* definition) {
    if (!definition || definition->GetTag() == 0) return 0;
    PK_LOGICAL_t is = PK_LOGICAL_false;
    return PK_ATTDEF_is(definition->GetTag(), &is) == PK_ERROR_no_errors && is ? 1 : 0;
}

// Releases the definitions when the library is unloaded (only the definition objects are
// deleted; the kernel definitions are the session's).
struct DefinitionsAtUnload {
    ~DefinitionsAtUnload() {
        SetSimGeomAttribDefsReleaser(nullptr);
        ReleaseSimGeomCacheAttribDefs();
    }
};
DefinitionsAtUnload g_atUnload;

}  // namespace

void EnsureSimGeomAttribDefs() {
    if (g_curveDef && !IsLiveDefinition(g_curveDef)) ReleaseSimGeomCacheAttribDefs();
    if (g_curveDef) return;
    // The release of the geometry values (the manager's clean-up) reaches these definitions.
    SetSimGeomAttribDefsReleaser(&ReleaseSimGeomCacheAttribDefs);
    g_curveDef = CreateModAttribDef("TRX_AQV_MIL_CURVE_ATTRIB_DEF");
    if (!g_surfaceDef) g_surfaceDef = CreateModAttribDef("TRX_AQV_MIL_SURFACE_ATTRIB_DEF");
}

void ReleaseSimGeomCacheAttribDefs() {
    DeleteModAttribDef(g_curveDef);
    DeleteModAttribDef(g_surfaceDef);
}

// The definitions are the session's, not the body's: the body only names where the cache is about
// to be used.
void PrepareSimGeomAttribDefs(const MILBody& /*body*/) { EnsureSimGeomAttribDefs(); }

MDLAttribDef* GetSimGeomCurveAttribDef() { return g_curveDef; }

MDLAttribDef* GetSimGeomSurfaceAttribDef() { return g_surfaceDef; }

void SetEdgeSimGeomText(const char* text, const MILEntity& edge) {
    EnsureSimGeomAttribDefs();
    AttachStringAttrib(text, edge, g_curveDef);
}

void SetFaceSimGeomText(const char* text, const MILEntity& face) {
    EnsureSimGeomAttribDefs();
    AttachStringAttrib(text, face, g_surfaceDef);
}

char* GetEdgeSimGeomText(const MILEntity& edge) {
    EnsureSimGeomAttribDefs();
    return GetStringAttrib(edge, g_curveDef);
}

char* GetFaceSimGeomText(const MILEntity& face) {
    EnsureSimGeomAttribDefs();
    return GetStringAttrib(face, g_surfaceDef);
}

int DeleteEdgeSimGeomText(const MILEntity& edge) {
    EnsureSimGeomAttribDefs();
    return RemoveStringAttribs(edge, g_curveDef);
}

int DeleteFaceSimGeomText(const MILEntity& face) {
    EnsureSimGeomAttribDefs();
    return RemoveStringAttribs(face, g_surfaceDef);
}

void ClearBodySimGeomCache(const MILBody& body) {
    QVTagList faces;
    QVTagList edges;
    const int nFaces = body.GetAllFaces(faces).GetValue();
    const int nEdges = body.GetAllEdges(edges).GetValue();
    for (int i = 0; i < nFaces && i < faces.num_entry(); ++i) DeleteFaceSimGeomText(MILEntity(faces[i]));
    for (int i = 0; i < nEdges && i < edges.num_entry(); ++i) DeleteEdgeSimGeomText(MILEntity(edges[i]));
}

int SetSimGeomFitTolerance(double tolerance, int force) {
    if (force == 0 && tolerance > 0.01) tolerance = 0.01;
    g_fitTolerance = tolerance;
    g_angularTolerance = tolerance / 10.0;
    return 1;
}

double GetSimGeomFitTolerance() { return g_fitTolerance; }

double GetSimGeomAngularTolerance() { return g_angularTolerance; }

// Every test asks whether a magnitude is within its bound; a NaN argument (a fit over degenerate
// or unreadable values) never compares within a bound, so it answers no.
int SimGeomLengthsEqual(double a, double b) {
    const double bound = Relative() ? b * kRelativeLengthFactor : kAbsoluteLength;
    return std::fabs(a - b) <= bound ? 1 : 0;
}

int SimGeomLengthWithin(double a, double b) {
    const double bound = b < kAbsoluteLength ? kAbsoluteLength : b;
    return a <= bound ? 1 : 0;
}

int SimGeomAnglesEqual(double a, double b) {
    const double bound = Relative() ? b * g_angularTolerance : kAbsoluteAngle;
    return std::fabs(a - b) <= bound ? 1 : 0;
}

int SimGeomIsZeroLength(double x) {
    const double bound = Relative() ? g_fitTolerance : kAbsoluteLength;
    return std::fabs(x) <= bound ? 1 : 0;
}

int SimGeomIsZeroAngle(double x) {
    const double bound = Relative() ? g_angularTolerance : kAbsoluteAngle;
    return std::fabs(x) <= bound ? 1 : 0;
}
