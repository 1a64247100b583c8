// Process-wide tolerances, angle constants, global mode switches and the relative-or-absolute
// compare functions against which every geometry value of the library is compared.
//
// All values are plain process-wide variables; the library runs on one thread and nothing here is
// locked. A caller that changes a tolerance or a switch for the length of a computation saves the
// previous value and restores it afterwards.
#pragma once

#include <cstddef>

// ---------------------------------------------------------------------------------------------
// Exported tolerances.
// ---------------------------------------------------------------------------------------------

// Unit conversion factor last passed to ComputeQVTolerances (1.0 at load).
extern double UNIT_CONV_FACTOR;
// Absolute linear tolerance: the comparison band of positions, vectors, directions, intersections.
extern double QV_RESABS;
// Normalisation threshold: a vector shorter than this has no direction. Never changed.
extern double QV_RESNOR;
// Position tolerance on free-form curves and surfaces (QV_RESABS at load, scaled with it).
extern double QV_SPLINE_POS_TOL;
// Area tolerance (QV_RESABS at load, never scaled).
extern double QV_AREA_TOLERANCE;
// Volume tolerance (QV_RESABS at load, never scaled).
extern double QV_VOLUME_TOLERANCE;

// ---------------------------------------------------------------------------------------------
// Exported angle constants. Pi is the 15-digit value 3.14159265358979 on purpose: every angle
// constant of the library derives from it, and callers compare against these exact values.
// ---------------------------------------------------------------------------------------------

extern const double QV_PI;
extern const double PI;
extern const double QV_PI_2;
extern const double PI_2;
extern const double QV_PI_by_2;
extern const double PI_by_2;
extern double QV_DEGREE_TO_RADIAN;
extern double DEGREE_TO_RADIAN;
extern double QV_RADIAN_TO_DEGREE;
extern double RADIAN_TO_DEGREE;
// Largest apex angle of a cone (radians).
extern const double MAX_CONE_APEX_ANGLE;

// ---------------------------------------------------------------------------------------------
// Library-internal resolutions and comparison tolerances.
// ---------------------------------------------------------------------------------------------

// Lengths below this are zero; the absolute band of the linear compare functions.
extern double QV_LINEAR_RESOLUTION;
// The absolute band of the angular compare functions.
extern double QV_ANGULAR_RESOLUTION;
// 1: the compare functions work relative to the reference value; 0: absolute.
extern int QV_RELATIVE_TOLERANCE_MODE;
// Relative mode: the relative linear factor (0.001); absolute mode: a copy of QV_LINEAR_RESOLUTION.
extern double QV_LINEAR_COMPARE_TOL;
// Relative mode: the relative angular factor (0.0001); absolute mode: a copy of QV_ANGULAR_RESOLUTION.
extern double QV_ANGULAR_COMPARE_TOL;

// ---------------------------------------------------------------------------------------------
// Tolerance set-up.
// ---------------------------------------------------------------------------------------------

// QV_RESABS back to 0.0001 and QV_SPLINE_POS_TOL to the new QV_RESABS; nothing else changes.
void SetDefaultQVTolerances();
// Resets the tolerances, stores the factor in UNIT_CONV_FACTOR and scales QV_RESABS and
// QV_SPLINE_POS_TOL by it. Repeated calls do not compound. Any factor is accepted.
void ComputeQVTolerances(double factor);

// ---------------------------------------------------------------------------------------------
// Global mode switches 0..3 (1, 0, 1, 1 at load).
//   0: kept and reported (feature-volume update brackets).
//   1: kept and reported (solid-creation brackets).
//   2: relative comparison; also switches the compare functions and the simplified-geometry fitting.
//   3: orientation sense of the kernel interface layer.
// ---------------------------------------------------------------------------------------------

// value must be 0 or 1 and kind 0..3, else 0 and nothing changes; 1 when the switch now reads value.
int SetQVGlobalMode(int kind, int value);
// For kind 0..3 writes the switch into *value and returns 1; otherwise 0 and *value untouched.
int GetQVGlobalMode(int kind, int* value);

// ---------------------------------------------------------------------------------------------
// Relative or absolute comparison. All four compare inclusively.
// ---------------------------------------------------------------------------------------------

// Any non-zero value counts as on. Reached through SetQVGlobalMode with kind 2.
void SetQVRelativeToleranceMode(int on);
// |value - reference| <= reference * 0.001 (relative) or <= QV_LINEAR_RESOLUTION (absolute).
int IsQVLinearEqual(double value, double reference);
// |value - reference| <= reference * 0.0001 (relative) or <= QV_ANGULAR_RESOLUTION (absolute).
int IsQVAngularEqual(double value, double reference);
// |value| <= 0.001 (relative) or <= QV_LINEAR_RESOLUTION (absolute).
int IsQVLinearZero(double value);
// |value| <= 0.0001 (relative) or <= QV_ANGULAR_RESOLUTION (absolute).
int IsQVAngularZero(double value);

// ---------------------------------------------------------------------------------------------
// State flag and simplified-geometry hooks.
// ---------------------------------------------------------------------------------------------

// Stores *value in the state flag and returns the value it held before (0 at load).
int ExchangeQVStateFlag(int* value);
// Deletes both attribute definitions of the simplified-geometry cache; the feature-model manager
// calls it when it is released.
void ReleaseSimGeomDefinitions();

// ---------------------------------------------------------------------------------------------
// Numeric utilities.
// ---------------------------------------------------------------------------------------------

// Truncates toward zero to t; t + 1 only when the fraction x - t is above 0.5. So 2.5 gives 2,
// 2.51 gives 3, and every negative value is truncated toward zero (-2.7 gives -2).
int ConvertDoubleToNearestInt(double const& x);
// Exchanges elements i and j.
void SwapAtIndex(double* values, size_t i, size_t j);
// Stable in-place sort into increasing order by repeated adjacent-pair passes; returns values.
double* SortArrayIncreasing(double* values, int count);
