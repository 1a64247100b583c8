// The wall face that stands on a coedge of a bottom face with edge maps (a region or a
// partly visible floor's sheet).
#include "pockets/blind/McBlindPocketRecognizer.h"

void GetBottomFaceEdgeWall(const QVCoEdge& coedge, const McPocketBottomFace& bottom, QVFace& face) {
    face = QVFace();
    if (coedge.IsNull())
        return;
    const int edge = coedge.GetEdge().GetTag();
    int found = 0;
    if (bottom.Map1.Lookup(edge, found) || bottom.Map2.Lookup(edge, found))
        face = QVFace(found);
}
