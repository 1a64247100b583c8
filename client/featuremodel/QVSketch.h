// Planar sketches: an owning list of typed entities with the plane they lie in and a transform.
//
// Entity type codes (GetType): 0 polyline of sampled points (also the base), 1 point, 2 line,
// 3 circle or arc, 4 ellipse or elliptical arc, 5 B-spline.
//
// Every entity keeps its own defining data, the start, end and mid positions it was built
// through, and the tag of a private kernel copy of the curve it came from (0 for none), which it
// deletes from the kernel with itself. A sketch owns its entities; an entity is held at most once
// and names the sketch that holds it.
#pragma once

#include "MIL/para/MDL/QVCurve.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTransf.h"
#include "geometry/QVVector.h"

class CSimGeomCurve;
class QVCoEdge;
class QVFace;
class QVSketch;

class QVSketchEntity {
public:
    QVSketchEntity() = default;
    virtual ~QVSketchEntity();
    virtual int GetType() const { return 0; }
    // A new unowned entity of the same class with the same own defining data and curve tag 0.
    virtual QVSketchEntity* Clone() const = 0;

    QVSketch* GetSketch() const { return m_sketch; }
    void SetSketch(QVSketch* sketch) { m_sketch = sketch; }
    int GetCurveTag() const { return m_curveTag; }
    void SetCurveTag(int tag) { m_curveTag = tag; }
    QVPosition GetStartPos() const { return m_start; }
    void SetStartPos(const QVPosition& p) { m_start = p; }
    QVPosition GetEndPos() const { return m_end; }
    void SetEndPos(const QVPosition& p) { m_end = p; }
    QVPosition GetMidPos() const { return m_mid; }
    void SetMidPos(const QVPosition& p) { m_mid = p; }

protected:
    // Copies carry no owner and no curve; the base positions stay at the origin.
    QVSketchEntity(const QVSketchEntity&) {}
    QVSketchEntity& operator=(const QVSketchEntity&) { return *this; }

private:
    QVSketch* m_sketch = nullptr;
    int m_curveTag = 0;
    QVPosition m_start;
    QVPosition m_end;
    QVPosition m_mid;
};

class QVSketchPoint : public QVSketchEntity {
public:
    QVSketchPoint() = default;
    explicit QVSketchPoint(const QVPosition& position) : m_position(position) {}
    QVSketchPoint(const QVSketchPoint& other) : QVSketchEntity(other), m_position(other.m_position) {}
    QVSketchPoint& operator=(const QVSketchPoint& other);
    int GetType() const override { return 1; }
    QVSketchEntity* Clone() const override { return new QVSketchPoint(*this); }
    QVPosition GetPosition() const { return m_position; }
    void SetPosition(const QVPosition& p) { m_position = p; }

private:
    QVPosition m_position;
};

class QVSketchLine : public QVSketchEntity {
public:
    QVSketchLine() = default;
    QVSketchLine(const QVPosition& start, const QVPosition& end) { SetEnds(start, end); }
    QVSketchLine(const QVSketchLine& other) : QVSketchEntity(other), m_start(other.m_start), m_end(other.m_end) {}
    QVSketchLine& operator=(const QVSketchLine& other);
    int GetType() const override { return 2; }
    QVSketchEntity* Clone() const override { return new QVSketchLine(*this); }
    void GetEnds(QVPosition& start, QVPosition& end) const;
    // Also writes the base start and end.
    void SetEnds(const QVPosition& start, const QVPosition& end);

private:
    QVPosition m_start;
    QVPosition m_end;
};

class QVSketchCircle : public QVSketchEntity {
public:
    QVSketchCircle() = default;
    QVSketchCircle(const QVPosition& centre, const QVPosition& start, const QVPosition& end, const QVPosition& mid);
    QVSketchCircle(const QVSketchCircle& other);
    QVSketchCircle& operator=(const QVSketchCircle& other);
    int GetType() const override { return 3; }
    QVSketchEntity* Clone() const override { return new QVSketchCircle(*this); }
    void GetDefinition(QVPosition& centre, QVPosition& start, QVPosition& end, QVPosition& mid) const;
    // Also writes the base start and end.
    void SetDefinition(const QVPosition& centre, const QVPosition& start, const QVPosition& end,
                       const QVPosition& mid);

private:
    QVPosition m_centre;
    QVPosition m_start;
    QVPosition m_mid;
    QVPosition m_end;
};

class QVSketchEllipse : public QVSketchEntity {
public:
    QVSketchEllipse() = default;
    // A full ellipse: start and end at the major-axis point, mid at the minor-axis point.
    QVSketchEllipse(const QVPosition& centre, const QVPosition& major, const QVPosition& minor);
    QVSketchEllipse(const QVPosition& centre, const QVPosition& major, const QVPosition& minor,
                    const QVPosition& start, const QVPosition& end, const QVPosition& mid);
    QVSketchEllipse(const QVSketchEllipse& other);
    QVSketchEllipse& operator=(const QVSketchEllipse& other);
    int GetType() const override { return 4; }
    QVSketchEntity* Clone() const override { return new QVSketchEllipse(*this); }
    void GetDefinition(QVPosition& centre, QVPosition& major, QVPosition& minor, QVPosition& start,
                       QVPosition& end, QVPosition& mid) const;
    // Also writes the base start and end.
    void SetDefinition(const QVPosition& centre, const QVPosition& major, const QVPosition& minor,
                       const QVPosition& start, const QVPosition& end, const QVPosition& mid);

private:
    QVPosition m_centre;
    QVPosition m_major;
    QVPosition m_minor;
    QVPosition m_start;
    QVPosition m_end;
    QVPosition m_mid;
};

class QVSketchSpline : public QVSketchEntity {
public:
    QVSketchSpline() = default;
    // header {vertex dimension, order, vertex count, periodic}; the arrays are copied.
    QVSketchSpline(const int* header, const double* knots, const double* vertices);
    // The same, also setting the base start and end.
    QVSketchSpline(const int* header, const double* knots, const double* vertices, const QVPosition& start,
                   const QVPosition& end);
    QVSketchSpline(const QVSketchSpline& other);
    QVSketchSpline& operator=(const QVSketchSpline& other);
    ~QVSketchSpline() override;
    int GetType() const override { return 5; }
    QVSketchEntity* Clone() const override { return new QVSketchSpline(*this); }
    // order + vertex count; vertex dimension x vertex count (0 without data).
    int GetKnotCount() const;
    int GetVertexValueCount() const;
    // Copies the data into caller arrays of 4, GetKnotCount and GetVertexValueCount values; returns
    // the vertex value count.
    int GetData(int* header, double* knots, double* vertices) const;

private:
    void Assign(const int* header, const double* knots, const double* vertices);
    void Free();
    int* m_header = nullptr;
    double* m_knots = nullptr;
    double* m_vertices = nullptr;
};

class QVSketchUnknown : public QVSketchEntity {
public:
    QVSketchUnknown() = default;
    QVSketchUnknown(int count, const QVPosition* points);
    QVSketchUnknown(int count, const double* coordinates);
    QVSketchUnknown(const QVSketchUnknown& other);
    QVSketchUnknown& operator=(const QVSketchUnknown& other);
    ~QVSketchUnknown() override;
    QVSketchEntity* Clone() const override { return new QVSketchUnknown(*this); }
    int GetPointCount() const { return m_count; }
    // Copies the 3 x count coordinates into the caller's array.
    void GetPoints(double* coordinates) const;

private:
    void Assign(int count, const double* coordinates);
    double* m_points = nullptr;
    int m_count = 0;
};

class QVSketch {
public:
    QVSketch() = default;
    QVSketch(const QVSketch& other);
    QVSketch& operator=(const QVSketch& other);
    virtual ~QVSketch();

    // Deletes every entity and resets the plane and the transform.
    void Clear();

    void SetPlane(const QVPosition& origin, const QVUnitVector& normal);
    // origin := p1, normal := unit((p2 - p1) x (p3 - p1)).
    void SetPlaneFromPoints(const QVPosition& p1, const QVPosition& p2, const QVPosition& p3);
    QVPosition GetOrigin() const { return m_origin; }
    QVUnitVector GetNormal() const { return m_normal; }
    void SetTransform(const QVTransf& transform) { m_transform = transform; }
    QVTransf GetTransform() const { return m_transform; }

    // 0 for a null entity; otherwise appends it unless held already, takes ownership, 1.
    int AddEntity(QVSketchEntity* entity);
    // Removes and deletes the entity when held; 1 in every case.
    int RemoveEntity(QVSketchEntity* entity);
    // Appends the entity pointers (each unless present) to the caller's list; the sketch keeps them.
    void GetEntities(AQVList<QVSketchEntity*>& list) const;
    int GetEntityCount() const { return m_entities.GetCount(); }

    // An entity for the curve between the positions, with a private copy of the curve; 1 when one
    // was added.
    int AddCurve(const QVCurve& curve, const QVPosition& start, const QVPosition& end, const QVPosition& mid,
                 const QVCoEdge* coedge);
    int AddCurveSpan(const QVCurve& curve, double t0, double t1);
    int AddCoEdge(const QVCoEdge& coedge);
    int AddFaceBoundary(const QVFace& face);
    int AddSimplifiedCurve(const CSimGeomCurve* curve);
    // A line, circle or ellipse fitted to the curve (not added, no curve tag); the fit's answer.
    int MakeEntityFromCurve(const QVCurve& curve, const QVPosition& start, const QVPosition& end,
                            const QVPosition& mid, QVSketchEntity*& entity);
    int IsEqual(const QVSketch& other) const;
    int IsCurveOnCircle(const QVCurve& curve, const QVSketchEntity* entity) const;
    int IsCurveOnEllipse(const QVCurve& curve, const QVSketchEntity* entity) const;
    // Chains of adjacent entities that continue one another are merged: result gets the entities
    // of the merged sketch, made those of them that were newly created (owned by the caller).
    void MergeEntities(AQVList<QVSketchEntity*>& result, AQVList<QVSketchEntity*>& made) const;

private:
    AQVList<QVSketchEntity*> m_entities;
    QVPosition m_origin;
    QVUnitVector m_normal;
    QVTransf m_transform;
};
