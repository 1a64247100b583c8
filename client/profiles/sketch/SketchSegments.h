// Vertices and segments (lines, arcs, circles) of planar sketch profiles.
//
// Two parallel families: the EAQV classes are plain records (a type code and owned vertices), the
// AQV classes add the sketch behaviour: vertices that link the segments meeting there, reversal,
// comparison, cloning and chaining end to end. A sketch segment derives from AQVSegment, which
// holds its start and end vertex, and virtually from the record of its kind, which holds the
// centre (and the circle's radius); the start and end slots of that second record stay empty.
// Coordinates are compared with QVPosition equality (each coordinate within QV_RESABS).
#pragma once

#include "MIL/para/MDL/QVFace.h"
#include "geometry/QVPosition.h"
#include "profiles/millsets/GenericMillFaceSet.h"

class AQVSegment;

class EAQVVertex {
public:
    EAQVVertex() = default;
    EAQVVertex(const EAQVVertex& other) = default;
    virtual ~EAQVVertex() = default;
    // Copies the coordinates and returns a copy of the result.
    EAQVVertex operator=(const EAQVVertex& other);

    double GetX() const { return m_x; }
    double GetY() const { return m_y; }
    double GetZ() const { return m_z; }
    // Index 0, 1, 2 for x, y, z; 0 for any other index.
    double GetCoordinate(int index) const;
    QVPosition GetPosition() const { return QVPosition(m_x, m_y, m_z); }

protected:
    double m_x = 0.0;
    double m_y = 0.0;
    double m_z = 0.0;
};

class AQVVertex : public EAQVVertex {
public:
    AQVVertex() = default;
    AQVVertex(const double& x, const double& y, const double& z);
    AQVVertex(const EAQVVertex& other) : EAQVVertex(other) {}
    AQVVertex(const AQVVertex& other) = default;
    ~AQVVertex() override = default;
    AQVVertex operator=(const QVPosition& position);
    AQVVertex operator=(const EAQVVertex& other);
    AQVVertex& operator=(const AQVVertex& other) = default;

    // true when every coordinate differs from the other's by less than QV_RESABS.
    bool IsEqual(const EAQVVertex& other) const;
};

// A vertex of a sketch profile. At a segment's start vertex the previous-segment link names the
// segment that ends there; at its end vertex the next-segment link names the segment that goes on
// from there. The links are not owned; a new or copied vertex has none.
class AQVSketchVertex : public AQVVertex {
public:
    AQVSketchVertex() = default;
    AQVSketchVertex(const double& x, const double& y, const double& z) : AQVVertex(x, y, z) {}
    AQVSketchVertex(const EAQVVertex& other) : AQVVertex(other) {}
    // Copies the coordinates only: the links belong to the vertex's own place in a profile.
    AQVSketchVertex(const AQVSketchVertex& other) : AQVVertex(other) {}
    ~AQVSketchVertex() override;
    // Copies the coordinates, clears both links and returns a copy.
    AQVSketchVertex operator=(const EAQVVertex& other);
    AQVSketchVertex& operator=(const AQVSketchVertex& other);

    bool SetNextSegment(AQVSegment* segment);
    bool SetPrevSegment(AQVSegment* segment);
    AQVSegment* GetNextSegment() const { return m_next; }
    AQVSegment* GetPrevSegment() const { return m_prev; }

private:
    AQVSegment* m_prev = nullptr;
    AQVSegment* m_next = nullptr;
};

// Segment records: 0 line, 1 arc, 2 circle. A record owns its vertices.
class EAQVSegment {
public:
    EAQVSegment() = default;
    EAQVSegment(const EAQVSegment&) = delete;
    EAQVSegment& operator=(const EAQVSegment&) = delete;
    virtual int GetType() const = 0;
    virtual ~EAQVSegment();

    // Copies of the vertices; the origin for an empty slot.
    EAQVVertex GetStartVertex() const;
    EAQVVertex GetEndVertex() const;

protected:
    EAQVVertex* m_start = nullptr;
    EAQVVertex* m_end = nullptr;
};

class EAQVLine : public EAQVSegment {
public:
    int GetType() const override { return 0; }
};

class EAQVArc : public EAQVSegment {
public:
    int GetType() const override { return 1; }
    ~EAQVArc() override;
    // A copy of the centre; the origin when there is none.
    EAQVVertex GetCentre() const;

protected:
    EAQVVertex* m_centre = nullptr;
};

class EAQVCircle : public EAQVSegment {
public:
    int GetType() const override { return 2; }
    ~EAQVCircle() override;
    EAQVVertex GetCentre() const;
    double GetRadius() const { return m_radius; }

protected:
    EAQVVertex* m_centre = nullptr;
    double m_radius = 0.0;
};

class AQVSegment : public EAQVSegment {
public:
    // The segment makes sketch-vertex copies of both vertices.
    AQVSegment(const EAQVVertex& start, const EAQVVertex& end);
    ~AQVSegment() override;
    // A new segment of the same class with copies of the vertices (and the centre and radius);
    // its links are null. The caller owns it.
    virtual AQVSegment* Clone() const = 0;

    // Copies of the vertices; the origin for an empty slot.
    AQVVertex GetStartVertex() const;
    AQVVertex GetEndVertex() const;

    // Swaps the start and end vertex objects (each keeps its links); true.
    bool Reverse();
    // end := 0 when the vertex equals the start, 1 when it equals the end (true); else 2 (false).
    bool WhichEnd(const EAQVVertex& vertex, int& end) const;
    // The first coinciding pair in the order (this start, other start), (this end, other start),
    // (this start, other end), (this end, other end) gives (0, 0), (1, 0), (0, 1) or (1, 1) and
    // true; none gives (2, 2) and false. A null other gives false with both outputs untouched.
    bool FindSharedEnds(const AQVSegment* other, int& thisEnd, int& otherEnd) const;
    // true when the other has the same type and the same start and end (IsSame) or the ends
    // exchanged (IsReversed); false for a null other.
    bool IsSame(const EAQVSegment* other) const;
    bool IsReversed(const EAQVSegment* other) const;
    // The same for a sketch segment given as such (its record part would be an ambiguous base).
    bool IsSame(const AQVSegment* other) const { return IsSame(static_cast<const EAQVSegment*>(other)); }
    bool IsReversed(const AQVSegment* other) const {
        return IsReversed(static_cast<const EAQVSegment*>(other));
    }
    // Links the other segment after this one: when the other's start is at this end it is taken as
    // it is, when its end is there it is reversed first; then this end vertex's next link names it.
    // false (nothing changed) for a null other or one that does not touch this end.
    bool ConnectAtEnd(AQVSegment* other);
    // The mirror: the other must end at this start (reversed when it starts there); then this start
    // vertex's previous link names it.
    bool ConnectAtStart(AQVSegment* other);
    // The end vertex's next link or the start vertex's previous link; false for a null segment.
    bool SetNextSegment(AQVSegment* segment);
    bool SetPrevSegment(AQVSegment* segment);
    AQVSegment* GetNextSegment() const;
    AQVSegment* GetPrevSegment() const;
    void SetMark(int mark) { m_mark = mark; }
    int GetMark() const { return m_mark; }

protected:
    AQVSketchVertex* StartVertex() const { return static_cast<AQVSketchVertex*>(m_start); }
    AQVSketchVertex* EndVertex() const { return static_cast<AQVSketchVertex*>(m_end); }

private:
    int m_mark = 0;
};

class AQVLine : public AQVSegment, public virtual EAQVLine {
public:
    AQVLine(const EAQVVertex& start, const EAQVVertex& end) : AQVSegment(start, end) {}
    int GetType() const override { return 0; }
    ~AQVLine() override = default;
    AQVSegment* Clone() const override;
    using AQVSegment::GetEndVertex;
    using AQVSegment::GetStartVertex;
};

class AQVArc : public AQVSegment, public virtual EAQVArc {
public:
    AQVArc(const EAQVVertex& start, const EAQVVertex& centre, const EAQVVertex& end);
    int GetType() const override { return 1; }
    ~AQVArc() override = default;
    AQVSegment* Clone() const override;
    using AQVSegment::GetEndVertex;
    using AQVSegment::GetStartVertex;
    AQVVertex GetCentre() const { return AQVVertex(EAQVArc::GetCentre()); }
};

class AQVCircle : public AQVSegment, public virtual EAQVCircle {
public:
    AQVCircle(const EAQVVertex& start, const EAQVVertex& centre, const EAQVVertex& end, double radius);
    int GetType() const override { return 2; }
    ~AQVCircle() override = default;
    AQVSegment* Clone() const override;
    using AQVSegment::GetEndVertex;
    using AQVSegment::GetStartVertex;
    AQVVertex GetCentre() const { return AQVVertex(EAQVCircle::GetCentre()); }
    double GetRadius() const { return m_radius; }
};

// The generic milling face-set record of a sketch: a direction and a point (three doubles each,
// zero at first) and a value. Variants may leave the direction or the point without storage; the
// operations that read them then do nothing.
class GenericMillSketchFaceSet : public GenericMillFaceSet {
public:
    GenericMillSketchFaceSet();
    GenericMillSketchFaceSet(const GenericMillSketchFaceSet&) = delete;
    GenericMillSketchFaceSet& operator=(const GenericMillSketchFaceSet&) = delete;
    ~GenericMillSketchFaceSet() override;

    double* GetDirection() const { return m_direction; }
    double* GetPoint() const { return m_point; }
    // Copy the three coordinates in; nothing when there is no storage.
    void SetDirection(const QVVector& direction);
    void SetPoint(const QVPosition& point);
    double GetValue() const { return m_value; }
    void SetValue(double value) { m_value = value; }

protected:
    double* m_direction = nullptr;
    double m_value = 0.0;
    double* m_point = nullptr;
};

// 1 when the two faces lie on the same surface (AreFacesOnSameSurfaceEx), else 0.
int FacesShareSurface(const QVFace& face, const QVFace& other);
