#include "millturn/grooves/TqvEdgeElement.h"

TqvEdgeElement::~TqvEdgeElement() {
    if (!curve.IsNull()) curve.DeleteCurve();
}

void TqvEdgeElement::SetCurve(const QVCurve& source) {
    if (!curve.IsNull()) curve.DeleteCurve();
    curve = source.IsNull() ? QVCurve() : source.Copy();
}
