/*
 * Empties a curve record on destruction, items first, then the handle.
 */
#include "MIL/para/MDL/CflCurveRecord.h"

CflCurveRecord::~CflCurveRecord() {
    m_items.clear();
    m_curve = MILCurve();
}
