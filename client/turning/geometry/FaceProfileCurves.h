// A face of revolution seen through its profile: the isoparametric curve of its surface that runs
// across the circles about the turning axis, in a half plane of the axis. The mill-turn code asks
// whether the face's normal turns from facing the axis to facing away from it along the profile,
// which coedges lie at the two ends of the profile, and what the profile curve and its interval on
// the face are.
//
// The profile index k is 0 when the profile runs along u (the constant-u curves are the circles
// about the axis) and 1 when it runs along v. Curves made here are free kernel curves.
#pragma once

#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVList.h"
#include "containers/AQVLinList.h"
#include "geometry/QVInterval.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// closed := 1 with the period when the curve's two ends coincide (within QV_RESABS), else 0 with
// the period untouched. Always 1.
int GetClosedCurvePeriod(const QVCurve& curve, int& closed, double& period);
// The circle through five points spread over the curve: centre, unit normal and radius are written
// when a circle fits; 1 when its axis is the given axis (within 0.001 of its line), else 0.
int FitCircleAboutAxis(const QVCurve& curve, const QVUnitVector& axisDirection, const QVPosition& axisPoint,
                       QVPosition& centre, QVUnitVector& circleAxis, double& radius);
// The profile curve of the face about the axis (a new curve the caller owns), its interval on the
// face and the profile index: 1 when found. About the Z axis the profile lies in the XZ half plane
// on the side of positive x. Spheres give 0.
int GetFaceProfileCurve(const QVFace& face, const QVPosition& axisPoint, const QVUnitVector& axisDirection,
                        QVCurve& profile, QVInterval* interval, int& k);
// The interval of the profile curve that lies on the face, through the face's point (u, v); for a
// closed curve the arc that stays on the face. 0 only when no interval is given.
int GetFaceProfileInterval(const QVFace& face, const QVCurve& profile, double u, double v, int k,
                           QVInterval* interval);
// 1 when along the profile arc from a to b the face's normal changes from leaning toward the axis to
// leaning away from it (or back); a normal square to the radial direction or along it has no sign.
int ProfileArcNormalFlips(const QVCurve& profile, const QVFace& face, const QVPosition& a, const QVPosition& b,
                          const QVPosition& axisPoint, const QVUnitVector& axisDirection, int k);
// The same for a whole torus or surface of revolution, about the given axis or, with none, about
// the face's own axis (judged at the middles of its coedges).
int FaceNormalFlipsAboutAxis(const QVFace& face, const QVPosition* axisPoint, const QVUnitVector* axisDirection);
// The coedges at the low and at the high end of the profile of a torus or surface of revolution:
// 1 when both lists are filled.
int GetProfileEndCoEdges(const QVFace& face, QVTagList& low, QVTagList& high);
