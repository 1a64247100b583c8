// A surface or curve parameter value. Arithmetic with parameters yields plain doubles; the order
// comparisons are exact.
#pragma once

class QVParameter {
public:
    QVParameter() = default;
    QVParameter(double value) : m_value(value) {}
    QVParameter(const QVParameter&) = default;
    QVParameter(QVParameter&&) = default;
    QVParameter& operator=(const QVParameter&) = default;
    QVParameter& operator=(QVParameter&&) = default;

    operator double() const { return m_value; }

    // Unary minus keeps the parameter type.
    QVParameter operator-() const { return QVParameter(-m_value); }
    // Compound operators return a copy holding the new value.
    QVParameter operator+=(double x);
    QVParameter operator-=(double x);
    QVParameter operator*=(double x);
    QVParameter operator/=(double x);

private:
    double m_value = 0.0;
};

double operator+(const QVParameter& a, const QVParameter& b);
double operator+(const QVParameter& a, double b);
double operator+(double a, const QVParameter& b);
double operator-(const QVParameter& a, const QVParameter& b);
double operator-(const QVParameter& a, double b);
double operator-(double a, const QVParameter& b);
double operator*(const QVParameter& a, const QVParameter& b);
double operator*(const QVParameter& a, double b);
double operator*(double a, const QVParameter& b);
double operator/(const QVParameter& a, const QVParameter& b);
double operator/(const QVParameter& a, double b);
double operator/(double a, const QVParameter& b);

int operator<(const QVParameter& a, const QVParameter& b);
int operator<(const QVParameter& a, double b);
int operator<(double a, const QVParameter& b);
int operator<=(const QVParameter& a, const QVParameter& b);
int operator<=(const QVParameter& a, double b);
int operator<=(double a, const QVParameter& b);
int operator>(const QVParameter& a, const QVParameter& b);
int operator>(const QVParameter& a, double b);
int operator>(double a, const QVParameter& b);
int operator>=(const QVParameter& a, const QVParameter& b);
int operator>=(const QVParameter& a, double b);
int operator>=(double a, const QVParameter& b);
