// Simplified curve and surface records and their one-line texts.
//
// A free-form edge curve or face surface whose shape is an analytic one within the fitting
// tolerance is described by a small record: a line, circle, ellipse or parabola for curves; a
// plane, cylinder, cone, torus, sphere, extrusion or surface of revolution for surfaces. A record
// writes itself as one line of text, the simplified-geometry text, which the cache keeps on the
// edge or face; the readers below take the parameters back out of such a text.
//
// Text form: the kind code as a decimal integer, then every value after exactly one space; reals
// in "%.16lf", integers in "%d", vectors and positions as x y z. Surface texts written through the
// recognizer route carry the kind code plus 100. "0" (and "100") means that nothing fits.
//
// Texts are allocated with new[] by the writers and released by the caller with delete[].
// Surface reader kinds: plane 1, cylinder and cone 2 and 3, torus 4, sphere 5, extrusion 6,
// revolution 7; curve reader kinds: line 1, circle 2, ellipse 3.
#pragma once

#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// ---------------------------------------------------------------------------------------------
// Curve records.
// ---------------------------------------------------------------------------------------------

class CSimGeomCurve {
public:
    virtual ~CSimGeomCurve() = default;
    // The kind code: 1 line, 2 circle, 3 ellipse, 4 parabola (0 for the base).
    virtual int GetType() const { return 0; }
    // 1 when code is the record's kind code.
    virtual int IsType(int code) const { return code == GetType() ? 1 : 0; }
    // A new text (delete[]) holding the record's simplified-geometry text; returns 1.
    virtual int WriteText(char** text) const = 0;
};

class CSimGeomLinearCurve : public CSimGeomCurve {
public:
    CSimGeomLinearCurve(const QVPosition& point, const QVUnitVector& direction, const QVPosition& start,
                        const QVPosition& end, const QVPosition& middle)
        : m_point(point), m_direction(direction), m_start(start), m_end(end), m_middle(middle) {}
    int GetType() const override { return 1; }
    int WriteText(char** text) const override;
    int GetParams(QVPosition& point, QVUnitVector& direction, QVPosition& start, QVPosition& end,
                  QVPosition& middle) const;

private:
    QVPosition m_point;
    QVUnitVector m_direction;
    QVPosition m_start;
    QVPosition m_end;
    QVPosition m_middle;
};

class CSimGeomCircularCurve : public CSimGeomCurve {
public:
    // radiusVector runs from the centre to the first sample of the edge; its length is the radius.
    CSimGeomCircularCurve(const QVPosition& centre, const QVVector& radiusVector, const QVUnitVector& normal,
                          const QVPosition& start, const QVPosition& end, const QVPosition& middle)
        : m_centre(centre), m_radiusVector(radiusVector), m_normal(normal), m_start(start), m_end(end),
          m_middle(middle) {}
    int GetType() const override { return 2; }
    // The radius written is the distance from the centre to the start position.
    int WriteText(char** text) const override;
    int GetParams(QVPosition& centre, QVVector& radiusVector, QVUnitVector& normal, QVPosition& start,
                  QVPosition& end, QVPosition& middle) const;

private:
    QVPosition m_centre;
    QVVector m_radiusVector;
    QVUnitVector m_normal;
    QVPosition m_start;
    QVPosition m_end;
    QVPosition m_middle;
};

class CSimGeomEllipticalCurve : public CSimGeomCurve {
public:
    CSimGeomEllipticalCurve(const QVPosition& centre, const QVVector& semiAxis, const QVUnitVector& normal,
                            double ratio, const QVPosition& start, const QVPosition& end, const QVPosition& middle)
        : m_centre(centre), m_semiAxis(semiAxis), m_normal(normal), m_ratio(ratio), m_start(start), m_end(end),
          m_middle(middle) {}
    int GetType() const override { return 3; }
    // The text puts the normal before the semi-axis vector.
    int WriteText(char** text) const override;
    int GetParams(QVPosition& centre, QVVector& semiAxis, QVUnitVector& normal, double& ratio, QVPosition& start,
                  QVPosition& end, QVPosition& middle) const;

private:
    QVPosition m_centre;
    QVVector m_semiAxis;
    QVUnitVector m_normal;
    double m_ratio;
    QVPosition m_start;
    QVPosition m_end;
    QVPosition m_middle;
};

class CSimGeomParabolicCurve : public CSimGeomCurve {
public:
    CSimGeomParabolicCurve(const QVPosition& secondPoint, const QVPosition& vertex, const QVUnitVector& normal,
                           const QVPosition& start, const QVPosition& end)
        : m_secondPoint(secondPoint), m_vertex(vertex), m_normal(normal), m_start(start), m_end(end) {}
    int GetType() const override { return 4; }
    // The text is the kind code alone.
    int WriteText(char** text) const override;
    int GetParams(QVPosition& secondPoint, QVPosition& vertex, QVUnitVector& normal, QVPosition& start,
                  QVPosition& end) const;

private:
    QVPosition m_secondPoint;
    QVPosition m_vertex;
    QVUnitVector m_normal;
    QVPosition m_start;
    QVPosition m_end;
};

// ---------------------------------------------------------------------------------------------
// Surface records.
// ---------------------------------------------------------------------------------------------

class CSimGeomSurface {
public:
    virtual ~CSimGeomSurface() = default;
    // The kind code: 1 plane, 2 cylinder, 3 cone, 4 torus, 5 sphere, 6 extrusion, 7 revolution.
    virtual int GetType() const { return 0; }
    virtual int IsType(int code) const { return code == GetType() ? 1 : 0; }
    // The axis direction and point of cylinders, cones and tori (the torus: its centre) with 1; 0
    // with both outputs unchanged for every other record.
    virtual int GetAxis(QVUnitVector& direction, QVPosition& point) const;
    // A new text (delete[]); the kind code written is the record's plus 100 when `route` is set.
    virtual int WriteText(char** text, bool route) const = 0;
};

class CSimGeomPlanarSurface : public CSimGeomSurface {
public:
    CSimGeomPlanarSurface(const QVPosition& point, const QVUnitVector& normal) : m_point(point), m_normal(normal) {}
    int GetType() const override { return 1; }
    int WriteText(char** text, bool route) const override;
    int GetParams(QVPosition& point, QVUnitVector& normal) const;

private:
    QVPosition m_point;
    QVUnitVector m_normal;
};

class CSimGeomCylindricalSurface : public CSimGeomSurface {
public:
    CSimGeomCylindricalSurface(const QVPosition& axisPoint, const QVVector& radiusVector, const QVUnitVector& axis,
                               int orientation)
        : m_axisPoint(axisPoint), m_radiusVector(radiusVector), m_axis(axis), m_orientation(orientation) {}
    int GetType() const override { return 2; }
    int GetAxis(QVUnitVector& direction, QVPosition& point) const override;
    // The half-angle place holds the real 0.
    int WriteText(char** text, bool route) const override;
    int GetParams(QVPosition& axisPoint, QVVector& radiusVector, QVUnitVector& axis, int& orientation) const;

private:
    QVPosition m_axisPoint;
    QVVector m_radiusVector;
    QVUnitVector m_axis;
    int m_orientation;
};

class CSimGeomConicalSurface : public CSimGeomSurface {
public:
    CSimGeomConicalSurface(const QVPosition& axisPoint, const QVVector& radiusVector, const QVUnitVector& axis,
                           double sinHalfAngle, double cosHalfAngle, int orientation)
        : m_axisPoint(axisPoint), m_radiusVector(radiusVector), m_axis(axis), m_sin(sinHalfAngle),
          m_cos(cosHalfAngle), m_orientation(orientation) {}
    int GetType() const override { return 3; }
    int GetAxis(QVUnitVector& direction, QVPosition& point) const override;
    // The half-angle written is |atan2(sine, cosine)|.
    int WriteText(char** text, bool route) const override;
    int GetParams(QVPosition& axisPoint, QVVector& radiusVector, QVUnitVector& axis, double& sinHalfAngle,
                  double& cosHalfAngle, int& orientation) const;

private:
    QVPosition m_axisPoint;
    QVVector m_radiusVector;
    QVUnitVector m_axis;
    double m_sin;
    double m_cos;
    int m_orientation;
};

class CSimGeomToroidalSurface : public CSimGeomSurface {
public:
    CSimGeomToroidalSurface(const QVPosition& centre, const QVUnitVector& axis, double majorRadius, double minorRadius,
                            int orientation)
        : m_centre(centre), m_axis(axis), m_major(majorRadius), m_minor(minorRadius), m_orientation(orientation) {}
    int GetType() const override { return 4; }
    int GetAxis(QVUnitVector& direction, QVPosition& point) const override;
    int WriteText(char** text, bool route) const override;
    int GetParams(QVPosition& centre, QVUnitVector& axis, double& majorRadius, double& minorRadius,
                  int& orientation) const;

private:
    QVPosition m_centre;
    QVUnitVector m_axis;
    double m_major;
    double m_minor;
    int m_orientation;
};

class CSimGeomSphericalSurface : public CSimGeomSurface {
public:
    CSimGeomSphericalSurface(const QVPosition& centre, double radius, int orientation)
        : m_centre(centre), m_radius(radius), m_orientation(orientation) {}
    int GetType() const override { return 5; }
    int WriteText(char** text, bool route) const override;
    int GetParams(QVPosition& centre, double& radius, int& orientation) const;

private:
    QVPosition m_centre;
    double m_radius;
    int m_orientation;
};

class CSimGeomExtrudeSurface : public CSimGeomSurface {
public:
    CSimGeomExtrudeSurface(const QVUnitVector& direction, double halfAngle)
        : m_direction(direction), m_halfAngle(halfAngle) {}
    int GetType() const override { return 6; }
    int WriteText(char** text, bool route) const override;
    int GetParams(QVUnitVector& direction, double& halfAngle) const;

private:
    QVUnitVector m_direction;
    double m_halfAngle;
};

class CSimGeomRevolvedSurface : public CSimGeomSurface {
public:
    // The axis direction first, like the members; the text puts the point first.
    CSimGeomRevolvedSurface(const QVUnitVector& axis, const QVPosition& axisPoint)
        : m_axis(axis), m_axisPoint(axisPoint) {}
    int GetType() const override { return 7; }
    int WriteText(char** text, bool route) const override;
    int GetParams(QVUnitVector& axis, QVPosition& axisPoint) const;

private:
    QVUnitVector m_axis;
    QVPosition m_axisPoint;
};

// ---------------------------------------------------------------------------------------------
// No-fit texts and readers.
// ---------------------------------------------------------------------------------------------

// "0": the edge has no simplified curve. Returns 1.
int WriteNoSimGeomCurveText(char** text);
// "0", or "100" with the route flag: the face has no simplified surface. Returns 1.
int WriteNoSimGeomSurfaceText(char** text, bool route);

// 0 for a null text; the integer the text starts with (leading white space skipped); -1 when it
// does not start with one.
int ReadSimGeomCurveKind(const char* text);
int ReadSimGeomSurfaceKind(const char* text);

// Each reader returns 1 and writes its outputs for a text of its kind (the code less 100 on the
// recognizer route) that holds exactly the values of that kind, every real finite, with nothing
// but white space after them. A null, short, malformed or other-kind text answers 0 and leaves
// every output untouched: the texts come from attributes of part files. Flags are 1 when the
// text's last integer is 1, else 0. Unit vectors are read as written, not renormalised.
int ReadLinearCurveText(const char* text, QVPosition& point, QVUnitVector& direction);
int ReadCircularCurveText(const char* text, QVPosition& centre, QVVector& normal, double& radius);
int ReadEllipticalCurveText(const char* text, QVPosition& centre, QVVector& semiAxis, QVVector& normal,
                            double& ratio);
int ReadPlanarSurfaceText(const char* text, QVPosition& point, QVUnitVector& normal);
// Cylinders (half-angle 0) and cones.
int ReadConicalSurfaceText(const char* text, QVPosition& axisPoint, double axis[3], double& radius,
                           double& halfAngle, int& flag);
int ReadToroidalSurfaceText(const char* text, QVPosition& centre, double axis[3], double& majorRadius,
                            double& minorRadius, int& flag);
int ReadSphericalSurfaceText(const char* text, QVPosition& centre, double& radius, int& flag);
int ReadExtrudeSurfaceText(const char* text, QVUnitVector& direction, double& halfAngle);
int ReadRevolvedSurfaceText(const char* text, QVPosition& axisPoint, QVUnitVector& axis);
