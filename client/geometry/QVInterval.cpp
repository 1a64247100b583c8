// One-dimensional ranges of doubles.
#include "geometry/QVInterval.h"

#include <algorithm>

namespace {

// The fixed tolerance of the overlap, intersection and containment tests; not a unit-scaled
// tolerance.
constexpr double kIntervalTol = 1e-6;

} // namespace

QVInterval::QVInterval() : m_low(1.0), m_high(0.0), m_type(INTERVAL_FINITE) {}

QVInterval::QVInterval(double x) : m_low(x), m_high(x), m_type(INTERVAL_FINITE) {}

QVInterval::QVInterval(double a, double b)
    : m_low(a <= b ? a : b), m_high(a <= b ? b : a), m_type(INTERVAL_FINITE) {}

QVInterval::QVInterval(eQVIntervalType kind, const double* low, const double* high)
    : m_low(1.0), m_high(0.0), m_type(kind) {
    if (kind == INTERVAL_BY_BOUNDS) {
        if (low && high) {
            m_type = INTERVAL_FINITE;
            m_low = *low;
            m_high = *high;
            if (m_high < m_low)
                std::swap(m_low, m_high);
        } else if (low) {
            m_type = INTERVAL_FINITE_BELOW;
            m_low = *low;
            m_high = 0.0;
        } else if (high) {
            m_type = INTERVAL_FINITE_ABOVE;
            m_low = 1.0;
            m_high = *high;
        } else {
            m_type = INTERVAL_INFINITE;
        }
        return;
    }
    if (low && high) {
        m_low = *low;
        m_high = *high;
        if (kind == INTERVAL_FINITE && m_high < m_low)
            std::swap(m_low, m_high);
    } else if (low) {
        m_low = m_high = *low;
    } else if (high) {
        m_low = m_high = *high;
    }
}

QVInterval::QVInterval(double low, double high, eQVIntervalType kind) : m_low(low), m_high(high), m_type(kind) {}

eQVIntervalType QVInterval::KindFromBounds(bool boundedBelow, bool boundedAbove) {
    if (boundedBelow && boundedAbove)
        return INTERVAL_FINITE;
    if (boundedBelow)
        return INTERVAL_FINITE_BELOW;
    if (boundedAbove)
        return INTERVAL_FINITE_ABOVE;
    return INTERVAL_INFINITE;
}

eQVIntervalType QVInterval::MirroredKind(eQVIntervalType kind) {
    if (kind == INTERVAL_FINITE_BELOW)
        return INTERVAL_FINITE_ABOVE;
    if (kind == INTERVAL_FINITE_ABOVE)
        return INTERVAL_FINITE_BELOW;
    return kind;
}

double QVInterval::length() const {
    if (empty())
        return -1.0;
    if (unbounded())
        return -2.0;
    return m_high - m_low;
}

QVInterval& QVInterval::operator+=(double x) {
    m_low += x;
    m_high += x;
    return *this;
}

QVInterval& QVInterval::operator-=(double x) {
    m_low -= x;
    m_high -= x;
    return *this;
}

QVInterval& QVInterval::operator*=(double x) {
    if (empty())
        return *this;
    if (x >= 0.0) {
        m_low *= x;
        m_high *= x;
    } else {
        double low = m_high * x;
        m_high = m_low * x;
        m_low = low;
        m_type = MirroredKind(m_type);
    }
    return *this;
}

QVInterval& QVInterval::operator/=(double x) {
    if (empty())
        return *this;
    if (x == 0.0) {
        m_type = INTERVAL_INFINITE;
    } else if (x > 0.0) {
        m_low /= x;
        m_high /= x;
    } else {
        double low = m_high / x;
        m_high = m_low / x;
        m_low = low;
        m_type = MirroredKind(m_type);
    }
    return *this;
}

QVInterval& QVInterval::operator+=(const QVInterval& b) {
    if (empty())
        return *this;
    if (b.empty())
        return *this = b;
    bool below = bounded_below() && b.bounded_below();
    bool above = bounded_above() && b.bounded_above();
    m_low += b.m_low;
    m_high += b.m_high;
    m_type = KindFromBounds(below, above);
    return *this;
}

QVInterval& QVInterval::operator-=(const QVInterval& b) {
    if (empty())
        return *this;
    if (b.empty())
        return *this = b;
    bool below = bounded_below() && b.bounded_above();
    bool above = bounded_above() && b.bounded_below();
    m_low -= b.m_high;
    m_high -= b.m_low;
    m_type = KindFromBounds(below, above);
    return *this;
}

QVInterval& QVInterval::operator|=(const QVInterval& b) {
    if (empty())
        return *this = b;
    if (b.empty())
        return *this;
    bool below = bounded_below() && b.bounded_below();
    bool above = bounded_above() && b.bounded_above();
    m_low = std::min(m_low, b.m_low);
    m_high = std::max(m_high, b.m_high);
    m_type = KindFromBounds(below, above);
    return *this;
}

QVInterval& QVInterval::operator&=(const QVInterval& b) {
    if (empty())
        return *this;
    if (b.empty())
        return *this = b;
    bool below = bounded_below() || b.bounded_below();
    bool above = bounded_above() || b.bounded_above();
    if (b.bounded_below())
        m_low = unbounded_below() ? b.m_low : std::max(m_low, b.m_low);
    if (b.bounded_above())
        m_high = unbounded_above() ? b.m_high : std::min(m_high, b.m_high);
    m_type = KindFromBounds(below, above);
    if (m_type == INTERVAL_FINITE && m_low > m_high) {
        if (m_low - m_high <= kIntervalTol) {
            // A nearly touching pair yields a single point.
            m_low = m_high = 0.5 * (m_low + m_high);
        } else {
            m_low = 1.0;
            m_high = 0.0;
        }
    }
    return *this;
}

QVInterval operator+(const QVInterval& i, double x) { return QVInterval(i) += x; }

QVInterval operator+(double x, const QVInterval& i) { return QVInterval(i) += x; }

QVInterval operator-(const QVInterval& i, double x) { return QVInterval(i) -= x; }

QVInterval operator-(double x, const QVInterval& i) {
    return QVInterval(x - i.m_high, x - i.m_low, QVInterval::MirroredKind(i.m_type));
}

QVInterval operator-(const QVInterval& i) {
    if (i.empty())
        return i;
    return QVInterval(-i.m_high, -i.m_low, QVInterval::MirroredKind(i.m_type));
}

QVInterval operator*(const QVInterval& i, double x) { return QVInterval(i) *= x; }

QVInterval operator*(double x, const QVInterval& i) { return QVInterval(i) *= x; }

QVInterval operator/(const QVInterval& i, double x) { return QVInterval(i) /= x; }

QVInterval operator+(const QVInterval& a, const QVInterval& b) { return QVInterval(a) += b; }

QVInterval operator-(const QVInterval& a, const QVInterval& b) { return QVInterval(a) -= b; }

QVInterval operator|(const QVInterval& a, const QVInterval& b) { return QVInterval(a) |= b; }

QVInterval operator&(const QVInterval& a, const QVInterval& b) { return QVInterval(a) &= b; }

int operator&&(const QVInterval& a, const QVInterval& b) {
    if (a.empty() || b.empty())
        return 0;
    const QVInterval* lower;
    const QVInterval* other;
    if (a.unbounded_below()) {
        if (b.unbounded_below())
            return 1;
        lower = &a;
        other = &b;
    } else if (b.unbounded_below()) {
        lower = &b;
        other = &a;
    } else if (a.low() < b.low()) {
        lower = &a;
        other = &b;
    } else {
        lower = &b;
        other = &a;
    }
    if (lower->unbounded_above())
        return 1;
    return lower->high() + kIntervalTol > other->low() ? 1 : 0;
}

int operator>>(const QVInterval& i, double x) {
    if (i.empty())
        return 0;
    return ((i.unbounded_below() || x >= i.low() - kIntervalTol) &&
            (i.unbounded_above() || x <= i.high() + kIntervalTol))
               ? 1
               : 0;
}

int operator>>(const QVInterval& a, const QVInterval& b) {
    if (b.empty())
        return 1;
    if (a.empty())
        return 0;
    if (a.bounded_below() && !(b.bounded_below() && b.low() >= a.low() - kIntervalTol))
        return 0;
    if (a.unbounded_above())
        return 1;
    if (!b.bounded_above())
        return 0;
    return b.high() <= a.high() + kIntervalTol ? 1 : 0;
}

int operator<<(double x, const QVInterval& i) { return i >> x; }

int operator<<(const QVInterval& a, const QVInterval& b) { return b >> a; }

int operator<(const QVInterval& a, const QVInterval& b) {
    return (a.bounded_above() && b.bounded_below() && a.high() < b.low()) ? 1 : 0;
}

int operator<=(const QVInterval& a, const QVInterval& b) {
    return (a.bounded_above() && b.bounded_below() && a.high() <= b.low()) ? 1 : 0;
}

int operator>(const QVInterval& a, const QVInterval& b) {
    return (a.bounded_below() && b.bounded_above() && a.low() > b.high()) ? 1 : 0;
}

int operator>=(const QVInterval& a, const QVInterval& b) {
    return (a.bounded_below() && b.bounded_above() && a.low() >= b.high()) ? 1 : 0;
}

int operator<(const QVInterval& i, double x) { return (i.bounded_above() && x > i.high()) ? 1 : 0; }

int operator<=(const QVInterval& i, double x) { return (i.bounded_above() && x >= i.high()) ? 1 : 0; }

int operator>(const QVInterval& i, double x) { return (i.bounded_below() && x < i.low()) ? 1 : 0; }

int operator>=(const QVInterval& i, double x) { return (i.bounded_below() && x <= i.low()) ? 1 : 0; }

int operator<(double x, const QVInterval& i) { return (i.bounded_below() && x < i.low()) ? 1 : 0; }

int operator<=(double x, const QVInterval& i) { return (i.bounded_below() && x <= i.low()) ? 1 : 0; }

int operator>(double x, const QVInterval& i) { return (i.bounded_above() && x > i.high()) ? 1 : 0; }

int operator>=(double x, const QVInterval& i) { return (i.bounded_above() && x >= i.high()) ? 1 : 0; }

int operator==(const QVInterval& a, const QVInterval& b) {
    return (a.type() == b.type() && a.low() == b.low() && a.high() == b.high()) ? 1 : 0;
}

int operator!=(const QVInterval& a, const QVInterval& b) { return (a == b) ? 0 : 1; }
