// The profile entities of a turned region: the closed chain of vertices and edges of the outer loop
// of a planar profile face, in the profile plane (turning axis X, radial direction Y, normal Z).
// Every entity is classified once, after the chain is linked, into a convexity (1 convex or
// straight, 0 concave) and, for edges, a direction letter; groove templates are laid over the
// chain by asking each entity whether it satisfies a constraint.
#pragma once

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

class AaqvConstraint;
class TqvEdgeElement;

// The direction letter of a vector from its x and y: "A" +X, "C" +Y, "E" -X, "G" -Y (each within
// QV_RESABS radians) and "B", "D", "F", "H" the open quadrants between them.
char AaqvDirectionCode(const QVVector& v);

// The curve kind of a profile coedge: 0 line, 1 circle (centre and radius written to the outputs
// given), else the kernel's kind. A free-form curve that runs on a line or a circle within 1e-7
// (a B-curve copy of one) answers 0 or 1 with the circle it runs on.
int AaqvCurveKind(const QVCoEdge& coedge, QVPosition* centre, double* radius);

class AaqvEntity {
public:
    AaqvEntity() = default;
    virtual ~AaqvEntity() = default;
    AaqvEntity(const AaqvEntity&) = default;
    AaqvEntity& operator=(const AaqvEntity&) = delete;

    virtual void Classify() = 0;
    // 1 edge, 2 vertex, 3 line (also chamfer), 4 arc (also fillet).
    virtual int GetKind() const = 0;
    // 1 for k = 1 on edges, for k = 2 on vertices.
    virtual int IsKind(int k) const = 0;
    virtual int Matches(const AaqvConstraint* constraint) const;

    AaqvEntity* next = nullptr;
    AaqvEntity* prev = nullptr;
    int convexity = 0;
};

class AaqvVertex;

class AaqvEdge : public AaqvEntity {
public:
    explicit AaqvEdge(const QVCoEdge& coedge);
    AaqvEdge(const AaqvEdge& other);

    void Classify() override;
    int GetKind() const override { return 1; }
    int IsKind(int k) const override { return k == 1 ? 1 : 0; }
    int Matches(const AaqvConstraint* constraint) const override;
    virtual AaqvEntity*& NextRef() { return next; }
    virtual AaqvEntity*& NextNextRef() { return next->next; }
    virtual AaqvEntity*& PrevRef() { return prev; }
    virtual AaqvEntity*& PrevPrevRef() { return prev->prev; }

    QVCoEdge GetCoEdge() const { return coEdge; }
    void SetCoEdge(const QVCoEdge& coedge) { coEdge = coedge; }
    // The part face across the profile edge.
    QVFace GetAdjacentFace() const;
    // The part face that the adjacent face is linked to; null without a link.
    QVFace GetLinkedPartFace() const;
    QVUnitVector GetFaceNormalAt(const QVPosition& position) const;
    // normalise(Z x n) with n the adjacent face's normal at the position.
    QVUnitVector GetProfileTangentAt(const QVPosition& position) const;
    double GetLength() const;
    int GetBlendKind() const { return blendKind; }
    int GetCurveType() const { return curveType; }
    int GetCornerBlend() const { return isCornerBlend; }
    QVFace GetModelFace() const { return modelFace; }
    void SetModelFace(const QVFace& face) { modelFace = face; }
    void GetElements(AQVList<TqvEdgeElement*>& list) const;
    void SetElements(const AQVList<TqvEdgeElement*>& list);
    void AddElement(TqvEdgeElement* element);
    AQVList<int> GetFaceTags() const { return faceTags; }
    void SetFaceTags(const AQVList<int>& tags) { faceTags = tags; }

    QVCoEdge coEdge;
    int curveType = 8;
    char directionCode = 'Z';
    int isCornerBlend = 0;
    int blendKind = 2;
    AQVList<TqvEdgeElement*> elements;
    QVTagList sameSurfaceFaces;
    QVFace modelFace;
    AQVList<int> faceTags;

protected:
    // Start, middle and end of the coedge and the vertices' positions; 0 when a vertex is missing.
    int ArcPoints(QVPosition& s, QVPosition& m, QVPosition& t) const;

private:
    void CollectSameSurfaceFaces();
};

class AaqvArc : public AaqvEdge {
public:
    explicit AaqvArc(const QVCoEdge& coedge);
    AaqvArc(const AaqvArc& other) = default;
    void Classify() override;
    int GetKind() const override { return 4; }

    QVPosition centre;
    QVUnitVector turnNormal;
    double radius = 0.0;
};

class AaqvLine : public AaqvEdge {
public:
    explicit AaqvLine(const QVCoEdge& coedge) : AaqvEdge(coedge), direction(QVVector(0.0, 0.0, 0.0)) { curveType = 0; }
    AaqvLine(const AaqvLine& other) = default;
    // The edge's classification, then the direction from start to end and its letter.
    void Classify() override;
    int GetKind() const override { return 3; }

    QVUnitVector direction;
};

// A line standing in place of a corner of the profile: a copy of the line entity with the
// convexity of the corner it replaces, which classifying again keeps.
class AaqvChamfer : public AaqvLine {
public:
    AaqvChamfer(const AaqvLine& line, int cornerConvexity);
    void Classify() override;

    double chamferAngle = 0.0;  // radians
    double chamferLength = 0.0;
};

// An arc standing in place of a corner of the profile: a copy of the arc entity.
class AaqvFillet : public AaqvArc {
public:
    explicit AaqvFillet(const AaqvArc& arc);

    int nonTangent = 0;       // 0 when tangent to both neighbours
    double sweepAngle = 0.0;  // radians: arc length over radius
};

namespace aaqv {

// The process-wide switch and limit (degrees) of profile vertex matching: with the switch on, a
// vertex whose angle exceeds the limit less QV_RESABS satisfies a vertex constraint of value 1
// even where its convexity does not. Both keep their values (0 and 0.0 at load) until set; a null
// argument leaves its value as it is.
void SetVertexAngleLimit(const int* on, const double* limit);
int GetVertexAngleLimitOn();
double GetVertexAngleLimit();

}  // namespace aaqv

class AaqvVertex : public AaqvEntity {
public:
    explicit AaqvVertex(const QVPosition& position) : m_position(position) {}
    // Convexity from the turning of the profile at the vertex: 1 for a left turn of the
    // counter-clockwise loop (convex), 0 for a right turn (concave); where the profile runs
    // straight through, 0 when a clockwise arc meets it there, else 1.
    void Classify() override;
    int GetKind() const override { return 2; }
    int IsKind(int k) const override { return k == 2 ? 1 : 0; }
    // A vertex constraint's value against the convexity (with the vertex angle allowance for
    // value 1 while the angle switch is on); with its straight-only flag, whether the profile runs
    // straight through the vertex.
    int Matches(const AaqvConstraint* constraint) const override;
    virtual AaqvEntity*& NextRef() { return next; }
    virtual AaqvEntity*& NextNextRef() { return next->next; }
    virtual AaqvEntity*& PrevRef() { return prev; }
    virtual AaqvEntity*& PrevPrevRef() { return prev->prev; }

    QVPosition GetPosition() const { return m_position; }
    // The angle between the two edges on the material's side, in degrees: below 180 at a convex
    // corner, 180 where the profile runs straight, above 180 at a concave corner.
    double GetAngle() const { return m_angle; }

private:
    QVPosition m_position;
    double m_angle = 180.0;
};

// The closed chain of a planar profile face's outer loop: a vertex at the start of each coedge and
// an edge entity for it (a line, an arc for a circle, a plain edge otherwise), linked, in the list
// V0 E0 V1 E1 ... The chain begins at the lowest point of the profile's right end, so that along
// the outer side of a part it runs from larger to smaller x; the start edge is the one that ends at
// the leftmost point. The profile owns the entities in its list.
class AaqvProfile {
public:
    explicit AaqvProfile(const QVFace& face);
    ~AaqvProfile();
    AaqvProfile(const AaqvProfile&) = delete;
    AaqvProfile& operator=(const AaqvProfile&) = delete;

    // The entity at a list position; null outside the list.
    AaqvEntity* GetEntity(int index) const;
    // The vertex at list position 0; null for a face without an outer loop.
    AaqvVertex* GetFirst() const;
    int GetEntityCount() const { return static_cast<int>(m_entities.GetCount()); }
    AaqvEdge* GetStartEdge() const { return m_startEdge; }
    int GetStartMoved() const { return m_startMoved; }
    const QVTagList& GetCoEdgeTags() const { return m_coedgeTags; }
    // Makes the start edge the incoming edge of the leftmost, then lowest vertex (QV_RESABS).
    void ResetStartEdge();
    // The largest coedge length among the edges; 0 without edges.
    double GetLongestEdgeLength() const;
    // Classifies every edge, then every vertex (vertex convexity needs the edges' curve kinds),
    // then turns the profile's edge breaks into chamfers and fillets (ApplyBlends); 1 when the
    // profile has entities.
    int Update();
    // The blend pass over a stretch of the profile's entities (vertex, edge, vertex, ...; the
    // profile's own list or a part of it): every edge with both vertices off the axis that is a
    // chamfer or a fillet by the blend settings is replaced, in the given list and in the
    // profile's, by its blend entity, and deleted. A missing vertex ends the pass.
    void ApplyBlends(AQVList<AaqvEntity*>& list);
    // The same classification without the answer, for callers that only need the chain read.
    void ClassifyAll() { Update(); }
    // Puts the entity into the list just before the vertex; at the end when the vertex is the first
    // entry; nothing when it is not in the list. Always 0.
    int InsertBefore(AaqvEntity* entity, AaqvVertex* vertex);
    // Takes the entity out of the list without deleting it (the caller owns it then); removing the
    // start edge moves the start to the next edge. 1 when removed, 0 when not in the list.
    int Remove(AaqvEntity* entity);

    // Blend settings, stored by the recognizer before Update.
    double largestFilletRadius = 0.0;
    double chamferLengthRatio = 0.0;
    int chamferAngleMode = 0;
    int skipShapeTests = 0;

private:
    AaqvEdge* m_startEdge = nullptr;
    int m_startMoved = 0;
    QVTagList m_coedgeTags;
    AQVList<AaqvEntity*> m_entities;
};
