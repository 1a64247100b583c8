// The planar outline classifier: the outer boundary of one planar face named "RECTANGLE",
// "OBROUND", "CIRCLE", "U", "TEE" or "IRREGULAR", with the shape's named parameters (lengths,
// widths, radii; angles in radians) and its location. Only straight lines and circular arcs of the
// outer loop are looked at; the first test that accepts decides, and "IRREGULAR" takes any face
// the others reject (an L, a face with holes).
#pragma once

#include "MIL/para/MDL/QVCoEdge.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// One named parameter; the name is an owned copy.
class QVShapeParameter {
public:
    QVShapeParameter() = default;
    QVShapeParameter(const QVShapeParameter&) = delete;
    QVShapeParameter& operator=(const QVShapeParameter&) = delete;
    ~QVShapeParameter() { delete[] m_name; }

    const char* GetName() const { return m_name; }
    void SetName(const char* name);
    double GetValue() const { return m_value; }
    void SetValue(double value) { m_value = value; }

private:
    char* m_name = nullptr;
    double m_value = 0.0;
};

// A classified outline: name, location (the face's centroid; the centre for "CIRCLE"), direction
// (the long axis of an "OBROUND", else zero) and the parameters in the shape's fixed order.
class QVOutlineShape {
public:
    explicit QVOutlineShape(int count);
    QVOutlineShape(const QVOutlineShape&) = delete;
    QVOutlineShape& operator=(const QVOutlineShape&) = delete;
    ~QVOutlineShape();

    const char* GetName() const { return m_name; }
    void SetName(const char* name);
    int GetParameterCount() const { return m_count; }
    // The entry at index 0 to count - 1 (no range check).
    QVShapeParameter* GetParameter(int index) const { return &m_parameters[index]; }
    QVPosition GetLocation() const { return m_location; }
    void SetLocation(const QVPosition& location) { m_location = location; }
    QVPosition GetDirection() const { return m_direction; }
    void SetDirection(const QVPosition& direction) { m_direction = direction; }

private:
    char* m_name = nullptr;
    QVPosition m_location;
    QVPosition m_direction;
    QVShapeParameter* m_parameters = nullptr;
    int m_count = 0;
};

// Classifies the face's outline. Face tag 0 leaves `shape` untouched; otherwise it is set to null
// and then to a new record (the caller deletes it) when a test accepts.
void ClassifyFaceOutline(const int* face, QVOutlineShape*& shape);
// The kind found (2 rectangle, 5 obround, 3 circle, 6 U, 7 tee, 4 irregular; 0 none) with the
// values in the kind's slots of P (20 doubles).
int FindOutlineShapeKind(const int* face, double P[20]);

int IsRoundedRectangleOutline(int face, double& length, double& width, double& corner, double radii[4]);
int IsObroundOutline(int face, double& length, double& width, double& corner, double* axis, double* centroid);
int IsCircleOutline(int face, double& x, double& y, double& z, double& radius);
int IsUOutline(int face, double values[8]);
int IsTeeOutline(int face, double values[13]);
int IsIrregularOutline(int face, double& corner);
// 1 for an arc of a corner: not turning right about the normal, and meeting each neighbour it
// turns left into tangentially.
int IsCornerArc(const QVCoEdge& coedge, const QVVector& normal);
// Which way b turns from a about n: 1 left, 2 right, 3 parallel, 0 neither.
int GetTurnSide(const QVVector& a, const QVVector& b, const QVVector& n);
// A face of four straight sides at right angles in one loop, with its longer and shorter side.
int IsSharpRectangleFace(int face, double& longer, double& shorter);
