// The simplified-geometry cache and the fitting tolerances.
//
// The answer of a fit of a free-form edge curve or face surface is kept on the edge or face itself,
// as a kernel attribute whose string field holds the simplified-geometry text (CSimGeom.h): the
// curve definition "TRX_AQV_MIL_CURVE_ATTRIB_DEF" for edges and the surface definition
// "TRX_AQV_MIL_SURFACE_ATTRIB_DEF" for faces (each behind the attribute-name prefix). Entries are
// addressed through the generic entity handle of the edge or face.
//
// The fitting routines compare against one process-wide fitting tolerance (0.001 at start), an
// angular tolerance of a tenth of it, and the comparison mode of geometry/SimGeomCache.h (1
// relative, 0 absolute).
#pragma once

#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MILBody.h"
#include "MIL/para/MDL/MILEntity.h"

// ---------------------------------------------------------------------------------------------
// Cache.
// ---------------------------------------------------------------------------------------------

// Creates the curve definition and then the surface definition when the curve definition is not
// there yet. Every store, fetch and delete calls it first.
void EnsureSimGeomAttribDefs();
// Deletes each existing definition object and empties its slot; the next cache operation makes
// them again (the kernel definitions stay in the session and are found by name). The geometry
// values' ReleaseSimGeomAttribDefs (geometry/SimGeomCache.h) forwards here once the definitions
// exist; it runs in the recognition manager's clean-up, and the definitions are released again
// when the library is unloaded.
void ReleaseSimGeomCacheAttribDefs();
// Makes sure both definitions exist before the cache is used on the body's faces and edges (the
// body is taken as a generic entity; any body, even none, gives the same definitions).
void PrepareSimGeomAttribDefs(const MILBody& body);
// The definitions as they are (null before the first cache operation).
MDLAttribDef* GetSimGeomCurveAttribDef();
MDLAttribDef* GetSimGeomSurfaceAttribDef();

// Attaches a new entry holding the text (an existing entry is not looked at). Nothing happens for
// an entity that is no live kernel entity.
void SetEdgeSimGeomText(const char* text, const MILEntity& edge);
void SetFaceSimGeomText(const char* text, const MILEntity& face);
// A new copy (delete[]) of the text of the first entry, or null.
char* GetEdgeSimGeomText(const MILEntity& edge);
char* GetFaceSimGeomText(const MILEntity& face);
// Deletes every entry: 1 when there was a text, else 0 (nothing deleted).
int DeleteEdgeSimGeomText(const MILEntity& edge);
int DeleteFaceSimGeomText(const MILEntity& face);
// Deletes the entries of every face and then of every edge of the body.
void ClearBodySimGeomCache(const MILBody& body);

// The MIL surface type of a face's cached surface code as the simplified query reads it (the kind
// codes of the records, 100 more on the recognizer route; 100 alone means that the recognizer found
// nothing: MIL_SURFACE_OTHER); -1 for a code to analyse again: the plain "nothing fits" of the
// fitting route and unreadable codes.
int SimplifiedTypeOfCachedCode(int code);

// ---------------------------------------------------------------------------------------------
// Tolerances and comparisons.
// ---------------------------------------------------------------------------------------------

// With force 0 a tolerance above 0.01 is lowered to 0.01. The fitting tolerance becomes the value
// and the angular tolerance a tenth of it. Returns 1.
int SetSimGeomFitTolerance(double tolerance, int force);
double GetSimGeomFitTolerance();
double GetSimGeomAngularTolerance();

// Each comparison answers 1 for yes and 0 for no; a NaN argument is within no bound and answers 0.
// |a - b| <= 0.001 b (relative mode) or <= 1e-8 (absolute mode).
int SimGeomLengthsEqual(double a, double b);
// a <= b; a <= 1e-8 when b is below 1e-8 (both modes).
int SimGeomLengthWithin(double a, double b);
// |a - b| <= b times the angular tolerance (relative) or <= 1e-11 (absolute).
int SimGeomAnglesEqual(double a, double b);
// |x| <= the fitting tolerance (relative) or <= 1e-8 (absolute).
int SimGeomIsZeroLength(double x);
// |x| <= the angular tolerance (relative) or <= 1e-11 (absolute).
int SimGeomIsZeroAngle(double x);
