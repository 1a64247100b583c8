// The named groove templates and the built-in library that hands them out. The turn callback's
// template base (AaqvSignature of the callback module) is what the template lists hold and what
// their release deletes; the templates here derive from it, so either release deletes them fully.
#pragma once

#include "containers/AQVList.h"
#include "turning/callback/AqvTurnCallback.h"

class AaqvConstraint;

namespace aaqv {

// A named groove template: constraints alternating vertex, edge, ..., vertex (owned).
class AaqvSignature : public ::AaqvSignature {
public:
    explicit AaqvSignature(const char* name);
    ~AaqvSignature() override;
    AaqvSignature(const AaqvSignature&) = delete;
    AaqvSignature& operator=(const AaqvSignature&) = delete;

    // Counts the constraint as a vertex constraint when an even number is held, else as an edge
    // constraint; appends it, or puts it first when atFront is 1.
    void AddConstraint(AaqvConstraint* constraint, int atFront);
    const char* GetName() const { return m_name; }
    const AQVList<AaqvConstraint*>& GetConstraints() const { return m_constraints; }
    int GetVertexCount() const { return m_vertexCount; }
    int GetEdgeCount() const { return m_edgeCount; }

private:
    char* m_name;
    AQVList<AaqvConstraint*> m_constraints;
    int m_vertexCount = 0;
    int m_edgeCount = 0;
};

// Template requests: 0 the 24 basic templates, 1 the 2 V grooves, 2 the 10 radius and tangent
// radius grooves, 3 the 4 contour grooves, 5 the 2 dovetail grooves (each appended to the list in
// its fixed order), 4 deletes every item of the list and empties it. Every other code, and a null
// list, changes nothing. The answer is always 1.
int aqv_groove_template_library(int code, AQV_Lin_List* list);

}  // namespace aaqv
