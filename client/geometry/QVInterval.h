// One-dimensional ranges of doubles with an explicit kind instead of infinities.
//
// The empty interval is a kind-1 interval whose low exceeds its high; the canonical empty interval
// is (1.0, 0.0). For kinds 2, 3 and 4 the stored value of an open side has no meaning but is carried
// along by the arithmetic. The overlap test, the intersection and the containment tests allow a
// fixed tolerance of 1e-6; every other comparison is exact.
#pragma once

enum eQVIntervalType : int {
    INTERVAL_BY_BOUNDS = 0,    // constructor by kind only: the kind follows from the bounds given
    INTERVAL_FINITE = 1,       // [low, high]
    INTERVAL_FINITE_BELOW = 2, // [low, +infinity)
    INTERVAL_FINITE_ABOVE = 3, // (-infinity, high]
    INTERVAL_INFINITE = 4      // unbounded on both sides
};

class QVInterval {
public:
    // The canonical empty interval (1.0, 0.0, kind 1).
    QVInterval();
    // The single-point interval [x, x].
    explicit QVInterval(double x);
    // Kind 1 from the smaller to the larger value.
    QVInterval(double a, double b);
    // By kind; either bound may be absent (null).
    QVInterval(eQVIntervalType kind, const double* low, const double* high);
    QVInterval(const QVInterval&) = default;
    QVInterval(QVInterval&&) = default;
    QVInterval& operator=(const QVInterval&) = default;
    QVInterval& operator=(QVInterval&&) = default;

    double low() const { return m_low; }
    double high() const { return m_high; }
    void set_low(double v) { m_low = v; }
    void set_high(double v) { m_high = v; }
    double start_pt() const { return m_low; }
    double end_pt() const { return m_high; }
    eQVIntervalType type() const { return m_type; }

    int finite() const { return m_type == INTERVAL_FINITE; }
    int bounded() const { return m_type == INTERVAL_FINITE; }
    int finite_below() const { return m_type == INTERVAL_FINITE_BELOW; }
    int finite_above() const { return m_type == INTERVAL_FINITE_ABOVE; }
    int infinite() const { return m_type == INTERVAL_INFINITE; }
    int bounded_below() const { return m_type == INTERVAL_FINITE || m_type == INTERVAL_FINITE_BELOW; }
    int bounded_above() const { return m_type == INTERVAL_FINITE || m_type == INTERVAL_FINITE_ABOVE; }
    int unbounded() const { return m_type != INTERVAL_FINITE; }
    int unbounded_below() const { return m_type == INTERVAL_FINITE_ABOVE || m_type == INTERVAL_INFINITE; }
    int unbounded_above() const { return m_type == INTERVAL_FINITE_BELOW || m_type == INTERVAL_INFINITE; }
    int empty() const { return m_type == INTERVAL_FINITE && m_low > m_high; }
    int scalar() const { return m_type == INTERVAL_FINITE && m_low == m_high; }

    // -1.0 when empty, -2.0 when unbounded, else high - low.
    double length() const;
    double mid_pt() const { return 0.5 * (m_low + m_high); }
    double interpolate(double t) const { return (1.0 - t) * m_low + t * m_high; }

    QVInterval& operator+=(double x);
    QVInterval& operator-=(double x);
    QVInterval& operator*=(double x);
    QVInterval& operator/=(double x);
    QVInterval& operator+=(const QVInterval& b);
    QVInterval& operator-=(const QVInterval& b);
    // Union hull.
    QVInterval& operator|=(const QVInterval& b);
    // Intersection; a nearly touching pair (apart by at most 1e-6) gives a single point.
    QVInterval& operator&=(const QVInterval& b);

    friend QVInterval operator-(double x, const QVInterval& i);
    friend QVInterval operator-(const QVInterval& i);

private:
    QVInterval(double low, double high, eQVIntervalType kind);
    static eQVIntervalType KindFromBounds(bool boundedBelow, bool boundedAbove);
    // The negation of the bounds' kind: 2 and 3 exchanged.
    static eQVIntervalType MirroredKind(eQVIntervalType kind);

    double m_low;
    double m_high;
    eQVIntervalType m_type;
};

QVInterval operator+(const QVInterval& i, double x);
QVInterval operator+(double x, const QVInterval& i);
QVInterval operator-(const QVInterval& i, double x);
// (x - high, x - low), kinds 2 and 3 exchanged.
QVInterval operator-(double x, const QVInterval& i);
// An empty interval is returned unchanged.
QVInterval operator-(const QVInterval& i);
QVInterval operator*(const QVInterval& i, double x);
QVInterval operator*(double x, const QVInterval& i);
QVInterval operator/(const QVInterval& i, double x);
QVInterval operator+(const QVInterval& a, const QVInterval& b);
QVInterval operator-(const QVInterval& a, const QVInterval& b);
QVInterval operator|(const QVInterval& a, const QVInterval& b);
QVInterval operator&(const QVInterval& a, const QVInterval& b);
// 1 when the intervals overlap, touch, or lie apart by less than 1e-6.
int operator&&(const QVInterval& a, const QVInterval& b);

// i contains x (within 1e-6).
int operator>>(const QVInterval& i, double x);
// a contains b (within 1e-6); the empty interval lies in every interval.
int operator>>(const QVInterval& a, const QVInterval& b);
int operator<<(double x, const QVInterval& i);
int operator<<(const QVInterval& a, const QVInterval& b);

// Whole-interval order tests, exact.
int operator<(const QVInterval& a, const QVInterval& b);
int operator<=(const QVInterval& a, const QVInterval& b);
int operator>(const QVInterval& a, const QVInterval& b);
int operator>=(const QVInterval& a, const QVInterval& b);
int operator<(const QVInterval& i, double x);
int operator<=(const QVInterval& i, double x);
int operator>(const QVInterval& i, double x);
int operator>=(const QVInterval& i, double x);
int operator<(double x, const QVInterval& i);
int operator<=(double x, const QVInterval& i);
int operator>(double x, const QVInterval& i);
int operator>=(double x, const QVInterval& i);

// Same kind and exactly the same bounds.
int operator==(const QVInterval& a, const QVInterval& b);
int operator!=(const QVInterval& a, const QVInterval& b);
