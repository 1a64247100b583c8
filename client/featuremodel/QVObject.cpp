#include "featuremodel/QVObject.h"

QVObject::~QVObject() {
    delete m_pValueList;
    m_pValueList = nullptr;
}

QVValueList* QVObject::GetValueList() {
    if (!m_pValueList) m_pValueList = new QVValueList();
    return m_pValueList;
}
