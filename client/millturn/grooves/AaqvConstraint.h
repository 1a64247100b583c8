// Groove template constraints: what one entity of a turned profile's chain must be where a groove
// template is laid over the chain. A vertex constraint asks for a corner of a convexity (1 convex
// or straight, 0 concave), optionally one through which the profile runs straight; an edge
// constraint asks for an edge of a convexity and a direction letter ("A" to "H" lines, "I" to "P"
// counter-clockwise arcs, "Q" to "X" clockwise arcs, "Z" any); a relaxed edge constraint holds
// alternatives of which any one may hold.
#pragma once

#include "containers/AQVList.h"

class AaqvConstraint {
public:
    explicit AaqvConstraint(int value) : m_value(value) {}
    virtual ~AaqvConstraint() = default;
    AaqvConstraint(const AaqvConstraint&) = delete;
    AaqvConstraint& operator=(const AaqvConstraint&) = delete;

    // 0 plain, 1 vertex, 2 edge, 6 relaxed edge constraint.
    virtual int GetType() const { return 0; }
    virtual const char* GetClassName() const { return "AaqvConstraint"; }
    int GetValue() const { return m_value; }

private:
    int m_value;
};

class AaqvEdgeConstraint : public AaqvConstraint {
public:
    AaqvEdgeConstraint(int value, int code) : AaqvConstraint(value), m_code(code) {}
    int GetType() const override { return 2; }
    const char* GetClassName() const override { return "AaqvEdgeConstraint"; }
    // The direction letter; only its low 8 bits count.
    int GetCode() const { return m_code; }

private:
    int m_code;
};

class AaqvVertexConstraint : public AaqvConstraint {
public:
    explicit AaqvVertexConstraint(int value) : AaqvConstraint(value) {}
    int GetType() const override { return 1; }
    const char* GetClassName() const override { return "AaqvVertexConstraint"; }
    // When set, only a vertex through which the profile runs straight (180 degrees) satisfies it.
    void SetStraightOnly(int flag) { m_straightOnly = flag; }
    int GetStraightOnly() const { return m_straightOnly; }

private:
    int m_straightOnly = 0;
};

// One (value, letter) alternative of a relaxed edge constraint.
struct AaqvEdgeAlternative {
    int value;
    char code;
};

// An edge constraint of value 1 whose alternatives (owned) are tried in turn by the matcher; an
// edge passes the constraint itself on its convexity alone.
class AaqvEdgeRelaxedConstraint : public AaqvConstraint {
public:
    AaqvEdgeRelaxedConstraint() : AaqvConstraint(1) {}
    ~AaqvEdgeRelaxedConstraint() override;
    int GetType() const override { return 6; }
    virtual const char* GetRelaxedClassName() const { return "AaqvEdgeRelaxedConstraint"; }
    // Adds an edge constraint for each pair, in order.
    void AddAlternatives(const AaqvEdgeAlternative* pairs, int count);
    const AQVList<AaqvEdgeConstraint*>& GetAlternatives() const { return m_alternatives; }

private:
    AQVList<AaqvEdgeConstraint*> m_alternatives;
};
