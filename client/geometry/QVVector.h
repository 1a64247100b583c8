// Free vectors and unit vectors in model space.
//
// QVVector is three contiguous doubles x, y, z (a pointer to x is a pointer to an array of three).
// QVUnitVector derives from it without adding data: it holds a direction of length 1 or the zero
// vector, but only its constructors from components normalise; copies, negation, assignment and
// transformation keep the components as they are.
//
// Equality compares each component within QV_RESABS (an open band, per component and not by
// distance). Products with matrices and transforms are declared in QVMatrix.h and QVTransf.h.
#pragma once

class QVMatrix;
class QVTransf;
class QVUnitVector;

class QVVector {
public:
    constexpr QVVector() : m_x(0.0), m_y(0.0), m_z(0.0) {}
    constexpr QVVector(const QVVector&) = default;
    constexpr QVVector(double x, double y, double z) : m_x(x), m_y(y), m_z(z) {}
    explicit QVVector(const double* coords);
    QVVector& operator=(const QVVector&) = default;

    double& x() { return m_x; }
    double& y() { return m_y; }
    double& z() { return m_z; }
    double x() const { return m_x; }
    double y() const { return m_y; }
    double z() const { return m_z; }
    // Index 0, 1, 2 for x, y, z; not range-checked.
    double& operator[](int i) { return (&m_x)[i]; }
    double operator[](int i) const { return (&m_x)[i]; }
    double& component(int i) { return (&m_x)[i]; }
    double component(int i) const { return (&m_x)[i]; }

    void set_x(double v) { m_x = v; }
    void set_y(double v) { m_y = v; }
    void set_z(double v) { m_z = v; }
    void set_component(int i, double v) { (&m_x)[i] = v; }

    double* get_coords() { return &m_x; }
    const double* get_coords() const { return &m_x; }
    // Copies the three components into coords; nothing for a null pointer.
    void get_coords(double* coords) const;

    QVVector& operator+=(const QVVector& v);
    QVVector& operator-=(const QVVector& v);
    QVVector& operator*=(double s);
    QVVector& operator/=(double s);
    // v = v·M (row vector).
    QVVector& operator*=(const QVMatrix& m);
    // v = v·M, then v = v·s.
    QVVector& operator*=(const QVTransf& t);

    int operator!=(const QVVector& v) const;

    // sqrt(x² + y² + z²).
    double len() const;
    // The vector divided by its length when the length exceeds QV_RESABS, else the zero vector.
    // (The free function normalise uses the smaller threshold QV_RESNOR.)
    QVUnitVector normalize() const;
    // Angle in [0, pi] between the two directions. 0 with angle untouched when either vector is
    // null by operator==; else 1. The flag does not change the result.
    int angle(const QVVector& other, double& angle, int flag = 0) const;
    // Splits this vector into c1·a1 + c2·a2. 0 with c1, c2 untouched when the axes are parallel or
    // the vector leaves their plane.
    int GetComponentsAlongInclinedAxes(const QVUnitVector& a1, const QVUnitVector& a2, double& c1,
                                       double& c2) const;

private:
    double m_x;
    double m_y;
    double m_z;
};

class QVUnitVector : public QVVector {
public:
    constexpr QVUnitVector() = default;
    constexpr QVUnitVector(const QVUnitVector&) = default;
    constexpr QVUnitVector(QVUnitVector&&) = default;
    // Copies the components of any vector as they are, without normalising.
    constexpr explicit QVUnitVector(const QVVector& v) : QVVector(v) {}
    // Normalises: (0, 0, 0) when the length is below QV_RESNOR.
    QVUnitVector(double x, double y, double z);
    explicit QVUnitVector(const double* coords);
    QVUnitVector& operator=(const QVUnitVector&) = default;
    QVUnitVector& operator=(QVUnitVector&&) = default;

    // u = u·M, without scale and without renormalising.
    QVUnitVector& operator*=(const QVTransf& t);
    using QVVector::operator*=;
};

// Exported axis constants; immutable.
extern const QVUnitVector QVXAxis;
extern const QVUnitVector QVYAxis;
extern const QVUnitVector QVZAxis;
extern const QVUnitVector QVNullUnitVector;
extern const QVVector QVNullVector;

// ---------------------------------------------------------------------------------------------
// Vector arithmetic. No operation checks for a zero divisor.
// ---------------------------------------------------------------------------------------------

QVVector operator-(const QVVector& v);
QVVector operator+(const QVVector& a, const QVVector& b);
QVVector operator-(const QVVector& a, const QVVector& b);
// Scalar (dot) product.
double operator%(const QVVector& a, const QVVector& b);
// Vector (cross) product.
QVVector operator*(const QVVector& a, const QVVector& b);
QVVector operator*(double s, const QVVector& v);
QVVector operator*(const QVVector& v, double s);
QVVector operator/(const QVVector& v, double s);

// The negated components, without renormalising.
QVUnitVector operator-(const QVUnitVector& u);
// Dot product clamped to [-1, 1].
double operator%(const QVUnitVector& a, const QVUnitVector& b);

// ---------------------------------------------------------------------------------------------
// Comparisons and directions.
// ---------------------------------------------------------------------------------------------

// 1 when each component of a is within QV_RESABS of the same component of b.
int operator==(const QVVector& a, const QVVector& b);

// The vector divided by its length, or the zero vector when its length is below QV_RESNOR.
QVUnitVector normalise(const QVVector& v);

// 1 same direction, -1 opposite, 0 not parallel or either vector without direction.
int parallel(const QVVector& a, const QVVector& b);
// As above with tol in place of QV_RESABS in the cross-product test only.
int parallel(const QVVector& a, const QVVector& b, double tol);
// 1 when perpendicular within QV_RESABS; 0 otherwise and for a null vector.
int perpendicular(const QVVector& a, const QVVector& b);
// As above with tol in place of QV_RESABS in the dot-product test only.
int perpendicular(const QVVector& a, const QVVector& b, double tol);
