// Process-wide tolerances, angle constants, mode switches and compare functions.
#include "geometry/QVTolerance.h"

#include <cmath>

#include "geometry/SimGeomCache.h"

namespace {

// Every tolerance below is constant-initialised from these literals, so code running during the
// static initialisation of other translation units already sees the load-time values.
constexpr double kDefaultResAbs = 0.0001;
constexpr double kLinearResolution = 1e-8;
constexpr double kAngularResolution = 1e-11;
constexpr double kRelativeLinearFactor = 0.001;
constexpr double kRelativeAngularFactor = 0.0001;
constexpr double kPi = 3.14159265358979;

int g_modeSwitches[4] = {1, 0, 1, 1};
int g_stateFlag = 0;

} // namespace

double UNIT_CONV_FACTOR = 1.0;
double QV_RESABS = kDefaultResAbs;
double QV_RESNOR = 1e-9;
double QV_SPLINE_POS_TOL = kDefaultResAbs;
double QV_AREA_TOLERANCE = kDefaultResAbs;
double QV_VOLUME_TOLERANCE = kDefaultResAbs;

const double QV_PI = kPi;
const double PI = kPi;
const double QV_PI_2 = 6.28318530717958;
const double PI_2 = 6.28318530717958;
const double QV_PI_by_2 = 1.5707963267949;
const double PI_by_2 = 1.5707963267949;
double QV_DEGREE_TO_RADIAN = kPi / 180.0;
double DEGREE_TO_RADIAN = kPi / 180.0;
double QV_RADIAN_TO_DEGREE = 180.0 / kPi;
double RADIAN_TO_DEGREE = 180.0 / kPi;
const double MAX_CONE_APEX_ANGLE = 1.5;

double QV_LINEAR_RESOLUTION = kLinearResolution;
double QV_ANGULAR_RESOLUTION = kAngularResolution;
int QV_RELATIVE_TOLERANCE_MODE = 1;
double QV_LINEAR_COMPARE_TOL = kRelativeLinearFactor;
double QV_ANGULAR_COMPARE_TOL = kRelativeAngularFactor;

void SetDefaultQVTolerances() {
    QV_RESABS = kDefaultResAbs;
    QV_SPLINE_POS_TOL = QV_RESABS;
}

void ComputeQVTolerances(double factor) {
    // Reset first, then store the factor, then scale from the reset values, so that repeated calls
    // do not compound.
    SetDefaultQVTolerances();
    UNIT_CONV_FACTOR = factor;
    QV_RESABS *= UNIT_CONV_FACTOR;
    QV_SPLINE_POS_TOL *= UNIT_CONV_FACTOR;
}

int SetQVGlobalMode(int kind, int value) {
    if (value != 0 && value != 1)
        return 0;
    if (kind < 0 || kind > 3)
        return 0;
    g_modeSwitches[kind] = value;
    if (kind == 2) {
        SetSimGeomCompareMode(value);
        SetQVRelativeToleranceMode(value);
    }
    return g_modeSwitches[kind] == value ? 1 : 0;
}

int GetQVGlobalMode(int kind, int* value) {
    if (kind < 0 || kind > 3 || !value)
        return 0;
    *value = g_modeSwitches[kind];
    return 1;
}

void SetQVRelativeToleranceMode(int on) {
    QV_RELATIVE_TOLERANCE_MODE = on;
    if (on) {
        QV_LINEAR_COMPARE_TOL = kRelativeLinearFactor;
        QV_ANGULAR_COMPARE_TOL = kRelativeAngularFactor;
    } else {
        QV_LINEAR_COMPARE_TOL = QV_LINEAR_RESOLUTION;
        QV_ANGULAR_COMPARE_TOL = QV_ANGULAR_RESOLUTION;
    }
}

// In relative mode the bound scales with the reference, which is used with its sign: callers pass a
// non-negative magnitude.
int IsQVLinearEqual(double value, double reference) {
    double tol = QV_RELATIVE_TOLERANCE_MODE ? reference * QV_LINEAR_COMPARE_TOL : QV_LINEAR_RESOLUTION;
    return std::fabs(value - reference) <= tol ? 1 : 0;
}

int IsQVAngularEqual(double value, double reference) {
    double tol = QV_RELATIVE_TOLERANCE_MODE ? reference * QV_ANGULAR_COMPARE_TOL : QV_ANGULAR_RESOLUTION;
    return std::fabs(value - reference) <= tol ? 1 : 0;
}

int IsQVLinearZero(double value) {
    double tol = QV_RELATIVE_TOLERANCE_MODE ? QV_LINEAR_COMPARE_TOL : QV_LINEAR_RESOLUTION;
    return std::fabs(value) <= tol ? 1 : 0;
}

int IsQVAngularZero(double value) {
    double tol = QV_RELATIVE_TOLERANCE_MODE ? QV_ANGULAR_COMPARE_TOL : QV_ANGULAR_RESOLUTION;
    return std::fabs(value) <= tol ? 1 : 0;
}

int ExchangeQVStateFlag(int* value) {
    int previous = g_stateFlag;
    if (value)
        g_stateFlag = *value;
    return previous;
}

void ReleaseSimGeomDefinitions() { ReleaseSimGeomAttribDefs(); }

int ConvertDoubleToNearestInt(double const& x) {
    int t = static_cast<int>(x);
    double f = x - t;
    // Exactly one half rounds down; a negative value never has a positive fraction, so it is
    // truncated toward zero.
    if (f > 0.5)
        return t + 1;
    return t;
}

void SwapAtIndex(double* values, size_t i, size_t j) {
    double tmp = values[i];
    values[i] = values[j];
    values[j] = tmp;
}

double* SortArrayIncreasing(double* values, int count) {
    if (!values || count < 2)
        return values;
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (int i = 1; i < count; ++i) {
            if (values[i - 1] > values[i]) {
                SwapAtIndex(values, static_cast<size_t>(i - 1), static_cast<size_t>(i));
                swapped = true;
            }
        }
    }
    return values;
}
