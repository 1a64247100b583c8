#include "pockets/model/McPocketCflLookup.h"

// The chamfer and fillet library's feature-face attribute is read here; no face carries one yet.
int McPocketFindAttachedCflFeature(int, CflFeature*&) {
    return 0;
}
