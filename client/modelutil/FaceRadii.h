// Ends and radius ranges of faces that turn about an axis (cylinders and cones, spheres, tori and
// surfaces of revolution), measured on the face itself.
//
// End pair: the axis point and radius of the end towards the axis direction first, then of the
// end against it. Each operation returns value 1 when the face has the kind it measures and the
// measurement was made, value 0 (status 0) otherwise, and the status of a failing kind query.
#pragma once

#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILResult.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// Kind 1, from the face's extreme positions along its axis.
MILResult<int> GetConicalFaceEndRadii(const MILFace& face, QVPosition& firstAxisPoint, QVPosition& secondAxisPoint,
                                      double& firstRadius, double& secondRadius);
// Kind 3, from the extreme positions along the axis.
MILResult<int> GetToroidalFaceExtremeRadii(const MILFace& face, QVPosition& firstAxisPoint,
                                           QVPosition& secondAxisPoint, double& firstRadius, double& secondRadius);
// Kind 3, from the closest points to probes two minor radii above and below the centre.
MILResult<int> GetToroidalFaceEndRadii(const MILFace& face, QVPosition& firstAxisPoint, QVPosition& secondAxisPoint,
                                       double& firstRadius, double& secondRadius);
// Kind 2, about the axis through the centre along the direction.
MILResult<int> GetSphericalFaceEndRadii(const MILFace& face, const QVVector& direction, QVPosition& firstAxisPoint,
                                        QVPosition& secondAxisPoint, double& firstRadius, double& secondRadius);
// Kind 6.
MILResult<int> GetRevolvedFaceEndRadii(const MILFace& face, QVPosition& firstAxisPoint, QVPosition& secondAxisPoint,
                                       double& firstRadius, double& secondRadius);

// Sampled ranges: the caller's smallest and largest radius are the starting values (start them
// very large and very small, or carry a range over from earlier faces). Both counts must exceed 1;
// counts beyond 256 count as 256.
MILResult<int> GetRevolvedFaceRadiusRange(const MILFace& face, QVPosition& smallestAt, double& smallest,
                                          QVPosition& largestAt, double& largest, int uCount, int vCount);
MILResult<int> GetToroidalFaceRadiusRange(const MILFace& face, QVPosition& smallestAt, double& smallest,
                                          QVPosition& largestAt, double& largest, int uCount, int vCount);
MILResult<int> GetSphericalFaceRadiusRange(const MILFace& face, const QVVector& direction, QVPosition& smallestAt,
                                           double& smallest, QVPosition& largestAt, double& largest);
MILResult<int> GetConicalFaceRadiusRange(const MILFace& face, QVPosition& smallestAt, double& smallest,
                                         QVPosition& largestAt, double& largest);
