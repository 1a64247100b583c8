/*
 * Fills a relaxed edge constraint with heap-made alternatives in the order of the pairs and
 * deletes them with it; a null array adds nothing.
 */
#include "millturn/grooves/AaqvConstraint.h"

AaqvEdgeRelaxedConstraint::~AaqvEdgeRelaxedConstraint() {
    for (int i = 0; i < m_alternatives.GetCount(); ++i) delete m_alternatives[i];
    m_alternatives.RemoveAll();
}

void AaqvEdgeRelaxedConstraint::AddAlternatives(const AaqvEdgeAlternative* pairs, int count) {
    if (!pairs) return;
    for (int i = 0; i < count; ++i) {
        auto* alternative = new AaqvEdgeConstraint(pairs[i].value, pairs[i].code);
        if (m_alternatives.Find(alternative) == 0) m_alternatives.Append(alternative);
    }
}
