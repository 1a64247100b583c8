// The box test shared by the chain, cover-face and region tests: a position counts as inside when
// it lies within the box's ranges on at least two of the three axes.
#include "geometry/QVBox.h"
#include "geometry/QVInterval.h"
#include "pockets/blind/McBlindPocketRecognizer.h"

int BoxContainsPositionInTwoAxes(const QVBox& box, const QVPosition& position) {
    int inside = 0;
    inside += box.x_range() >> position.x() ? 1 : 0;
    inside += box.y_range() >> position.y() ? 1 : 0;
    inside += box.z_range() >> position.z() ? 1 : 0;
    return inside >= 2 ? 1 : 0;
}
