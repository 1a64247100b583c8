// The profile of a set of faces of revolution: their section by a half-plane that contains the
// axis, built as a planar sheet body from the chain of profile edges and the face of each edge.
#pragma once

#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// Builds the sheet of the profile: the two ends of every face's section in the half-plane of its
// edge joined into a polyline, the ends whose closing line to the axis would cross the profile
// trimmed (not those of protected faces), and the profile closed back to the axis (closure mode 0)
// or along its larger radius (any other mode) unless closed is set. The first way builds the sheet
// from the edges' curves, the second from the edges and the section points. body := the sheet (the
// caller owns it) or 0; the edge and face lists may be shortened by the trimming. Returns &body.
int* MakeAxialSectionSheet(int& body, AqvLinkList<int>& edges, AQVList<int>& faces, const QVVector& normal,
                           int closed, const QVVector& axisDirection, const QVPosition& axisPoint,
                           const AQVList<int>* protectedFaces, int closureMode);

// The sheet bounded by the edges' curves, an open chain closed by radial lines from the axis to
// its ends (closure mode 0) or by an axial and a radial line on its larger radius. body := 0 when
// there are no edges or they do not chain.
void BuildSectionProfileSheet(int& body, const AqvLinkList<int>& edges, const QVVector& normal,
                              const QVVector& axisDirection, const QVPosition& axisPoint, int closureMode);

// The two ends along the axis of the section of the face's same-surface region, turned into the
// half-plane of the reference point: from its end circles about the axis, else from the points of
// the face nearest the axis at the two ends of its box along the axis. 1 when both were found.
int GetFaceSectionEnds(int face, const QVVector& axisDirection, const QVPosition& axisPoint,
                       const QVPosition& reference, QVPosition& first, QVPosition& second);

// The point at the axial level and radius of a, in the half-plane of r bounded by the axis through
// b. 0 for a null axis direction or a reference point on the axis.
int RotatePointIntoAxialHalfPlane(const QVPosition& a, const QVPosition& b, const QVVector& axisDirection,
                                  const QVPosition& r, QVPosition& result);

// Removes section ends whose closing line to the axis crosses the polyline, with the radial segment
// next to an end that points straight away from the axis; stops at an end of a protected face. The
// point array's start moves forward when the first end goes. The number of points removed.
int TrimOverhangingSectionEnds(AQVList<int>& faces, QVPosition*& points, AqvLinkList<int>& edges,
                               const QVVector& axisDirection, const QVPosition& axisPoint,
                               const AQVList<int>* protectedFaces);

// 1 when the radial line from the first (then the last) of the n + 1 points to the axis crosses a
// segment of the polyline; index := 0 for the first end, n - 1 for the last.
int FindOverhangingSectionEnd(const QVPosition* points, int n, const QVVector& axisDirection,
                              const QVPosition& axisPoint, int* index);

// 1 when the edge's start, end and middle lie on the line through the point along the direction.
int IsEdgeOnLine(int edge, const QVVector& direction, const QVPosition& point);

// For a surface of revolution (kind 6) in mode 1: false when two end fins of the face after the
// first stand off the axis point along the axis. true in every other case.
bool CheckFaceEndLevels(int face, const int* kind, int mode, const QVPosition& axisPoint,
                        const QVVector& axisDirection);
