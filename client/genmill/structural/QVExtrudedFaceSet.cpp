/*
 * Manages the lifetime and copying of a record that holds two kernel bodies as plain tags beside
 * its face and edge lists. Tag 0 stands for no body, and the destructor and the body copier test
 * for it before they touch the kernel. The body copier builds on plain assignment and then puts in
 * the tags of fresh copies.
 */
#include "genmill/structural/QVExtrudedFaceSet.h"

#include <cmath>

#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCodeCategory.h"

int IqvErrorCode(int index) { return make_category_error_code(IQV_ERROR_CATEGORY, index); }

QVExtrudedFaceSet::QVExtrudedFaceSet()
    : m_featureBody(0), m_profileBody(0), m_sweepVector(0.0, 0.0, 0.0), m_taperAngle(0.0) {}

QVExtrudedFaceSet::~QVExtrudedFaceSet() {
    if (m_featureBody != 0) QVBody(m_featureBody).DeleteBody();
    if (m_profileBody != 0) QVBody(m_profileBody).DeleteBody();
    m_featureBody = 0;
    m_profileBody = 0;
}

QVExtrudedFaceSet& QVExtrudedFaceSet::operator=(const QVExtrudedFaceSet& other) {
    if (this == &other) return *this;
    m_sweepVector = other.m_sweepVector;
    m_profileBody = other.m_profileBody;
    m_featureBody = other.m_featureBody;
    m_taperAngle = other.m_taperAngle;
    Replace(m_featureFaces, other.m_featureFaces);
    Replace(m_wallFaces, other.m_wallFaces);
    Replace(m_capFaces, other.m_capFaces);
    Replace(m_borderFaces, other.m_borderFaces);
    Replace(m_oppositeCapFaces, other.m_oppositeCapFaces);
    Replace(m_openWallFaces, other.m_openWallFaces);
    Replace(m_openCapFaces, other.m_openCapFaces);
    Replace(m_lateralEdges, other.m_lateralEdges);
    return *this;
}

void QVExtrudedFaceSet::Replace(AQVList<int>& field, const AQVList<int>& items) {
    // Emptying the field first would lose the items if both were the same list.
    if (&field == &items) return;
    field.RemoveAll();
    for (int i = 0; i < items.GetCount(); ++i) field.Add(items[i]);
}

double QVExtrudedFaceSet::GetDepth() const {
    return std::sqrt(m_sweepVector.x() * m_sweepVector.x() + m_sweepVector.y() * m_sweepVector.y() +
                     m_sweepVector.z() * m_sweepVector.z());
}

int QVExtrudedFaceSet::CopyWithBodies(const QVExtrudedFaceSet& source, QVExtrudedFaceSet& destination) {
    // The assignment has to come first: it brings over the source's tags, and until the next two
    // lines replace them both records name the same bodies, which each destructor would delete.
    destination = source;
    destination.m_featureBody = source.m_featureBody != 0 ? QVBody(source.m_featureBody).Copy().GetTag() : 0;
    destination.m_profileBody = source.m_profileBody != 0 ? QVBody(source.m_profileBody).Copy().GetTag() : 0;
    return 0;
}
