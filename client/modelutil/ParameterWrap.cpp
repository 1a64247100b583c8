#include "modelutil/ParameterWrap.h"

#include <cmath>

#include "geometry/QVTolerance.h"

namespace {

constexpr double kParamEps = 1e-11;
// More steps than this are replaced by one arithmetic jump, so that a far value or a tiny period
// cannot keep the shifting loop running.
constexpr int kMaxSteps = 64;

}  // namespace

double WrapParameterNear(double x, double reference, double period) {
    if (!(period > 0.0) || !std::isfinite(period) || !std::isfinite(x) || !std::isfinite(reference)) return x;
    const double half = period / 2.0;
    if (half > std::fabs(x - reference) - kParamEps) return x;
    if (std::fabs(x - reference) / period > kMaxSteps) {
        x -= std::floor((x - reference) / period) * period;
    }
    const double step = x > reference + kParamEps ? -period : period;
    for (int i = 0; i <= kMaxSteps + 2 && half < std::fabs(x - reference) - kParamEps; ++i) x += step;
    return x;
}

int IsParameterInInterval(double x, const QVInterval& interval) {
    return interval.start_pt() - QV_RESNOR < x && x < interval.end_pt() + QV_RESNOR ? 1 : 0;
}

double WrapParameterIntoInterval(const double& x, const QVInterval& interval) {
    if (IsParameterInInterval(x, interval)) return x;
    const double length = interval.end_pt() - interval.start_pt();
    if (std::fabs(length) < 1e-8 || !std::isfinite(length) || !std::isfinite(x)) return x;
    const double step = std::fabs(length);
    double y = x;
    // Jump close first so the stepping below needs only a few steps.
    if (std::fabs(y - interval.start_pt()) / step > kMaxSteps) {
        y -= std::floor((y - interval.start_pt()) / step) * step;
    }
    const double dir = y > interval.end_pt() ? -step : step;
    for (int i = 0; i <= kMaxSteps + 2 && !IsParameterInInterval(y, interval); ++i) y += dir;
    return y;
}

int IsParameterBetween(const double& a, const double& b, const double& c, const double& period) {
    const bool between = (a < b - kParamEps && b < c - kParamEps) || (a > b + kParamEps && b > c + kParamEps);
    return between && std::fabs(c - a) < period + kParamEps ? 1 : 0;
}
