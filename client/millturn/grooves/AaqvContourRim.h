// Rim points of contour grooves whose ends are arcs: the point where the groove leaves the
// surrounding surface, the arc's extreme point in the direction the groove opens (OD +Y, ID -Y,
// RF +X, LF -X). Each routine first tries the arc's point straight out from its centre and accepts
// it when it lies on the arc at least as far out as both ends; otherwise it takes the extreme point
// of a small sheet bounded by the arc. The out position is written only on success.
#pragma once

#include "geometry/QVPosition.h"

class AaqvEdge;
class AaqvFeature;

int GetContourRimPointOD(const AaqvFeature* feature, const AaqvEdge* edge, QVPosition& out);
int GetContourRimPointID(const AaqvFeature* feature, const AaqvEdge* edge, QVPosition& out);
int GetContourRimPointRF(const AaqvFeature* feature, const AaqvEdge* edge, QVPosition& out);
int GetContourRimPointLF(const AaqvFeature* feature, const AaqvEdge* edge, QVPosition& out);
// The routine of the feature's orientation: OD, ID and RF contour grooves by name, LF otherwise.
int GetContourRimPoint(const AaqvFeature* feature, const AaqvEdge* edge, QVPosition& out);

// Whether the rim of an OD (ID) contour groove lies on an end arc's apex: 1 when the first end's
// rim radius rFirst lies above (below) both vertices of the first edge by more than 1e-8, else the
// same for the last end. Sets and answers the feature's rimOnArcApex; 0 for other names.
int CheckContourRimApex(AaqvFeature* feature, const AaqvEdge* last, const AaqvEdge* first, double rLast,
                        double rFirst);
