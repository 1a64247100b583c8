#include "featuremodel/ProfileEdgeRecord.h"

#include "MIL/para/MDL/MDLCurve.h"

QVEdge& InitEdgeHandle(QVEdge& target, const MILEdge& source) {
    target = QVEdge(source.GetTag());
    return target;
}

ProfileEdgeRecord::~ProfileEdgeRecord() {
    int* copies[] = {&m_nFirstCurve, &m_nSecondCurve};
    for (int* tag : copies) {
        if (*tag == 0) continue;
        MDLCurve curve(*tag);
        curve.DeleteCurve();
        *tag = 0;
    }
}
