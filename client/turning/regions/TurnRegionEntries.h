// The region entries of the turn interface, over the turn region manager, and the add-on's region
// requests that announce them to the application and wrap each region in a region record.
#pragma once

#include "containers/AQVList.h"
#include "containers/CMfgPtrList.h"
#include "featuremodel/QVOutcome.h"
#include "featuremodel/TurnRegions.h"

// The regions between consecutive section edges (the list holds edge tags). A null axis gives the
// Tqv code 1401, a null body 1409 and a tag that is no kernel entity 1405, each leaving the list
// alone; a failed build gives 1402 and frees what it made. The regions become the caller's. The
// option is the end-extension switch.
QVOutcome aqv_turn_find_regions(int body, const AQVList<int>& sections, AQVList<TqvRegion*>& regions,
                                const double position[3], const double axis[3], int option);
// The same with section points (three doubles each, the caller's).
QVOutcome aqv_turn_find_regions_at_points(int body, const AQVList<double*>& points, AQVList<TqvRegion*>& regions,
                                          const double position[3], const double axis[3], int option);
// The regions of the whole body: sections where the part passes between stretches that a face of
// revolution about the axis covers and stretches that none covers (stock of boxes, say), neighbours
// that share faces merged, and each region marked 2 when it holds a face of revolution about the
// axis, else 0.
QVOutcome aqv_turn_find_body_regions(int body, AQVList<TqvRegion*>& regions, const double position[3],
                                     const double axis[3], int option);
// Deletes every region of the list and empties it.
void aqv_turn_delete_regions(AQVList<TqvRegion*>& regions);

// The section points of the whole body along the axis (new arrays of three doubles that the
// caller frees): the body's two axial ends and every change between covered and uncovered
// stretches. Also fills the faces of revolution about the axis.
void MakeBodySectionPoints(int body, const double position[3], const double axis[3], AQVList<double*>& points,
                           AQVList<int>& revolved);

// Append the regions as records to the caller's list. Nothing happens for a null axis, a body with
// at most one face, or when the application answers 0 to the announcement (event 23); event 24
// follows the turn operation.
void MakeTurnRegionsFromFaces(int* body, const AQVList<int>& sections, const double axis[3],
                              const double position[3], CMfgPtrList& records);
void MakeTurnRegionsAtPoints(int* body, int* count, const double* points, const double axis[3],
                             const double position[3], CMfgPtrList& records);
void MakeBodyTurnRegions(int* body, const double axis[3], const double position[3], CMfgPtrList& records);
// The main turning axis of a body: of the axes of its cylinders and cones (faces of revolution
// about coaxial lines counted as one axis), the one whose faces have the largest area; its point
// and unit direction, 1, or 0 when the body has no such face. With integrated, the number of faces
// whose area was integrated to choose goes there (none when all share one axis).
int FindMainTurningAxis(int body, double point[3], double axis[3], int* integrated = nullptr);
// The body's turn regions about its main turning axis, as the records of MakeBodyTurnRegions; none
// without a main axis. The records' count.
int MakeMainAxisTurnRegions(int* body, CMfgPtrList& records);
// The regions of the body between the picked edges as sections.
void MakeTurnRegionsWithEdges(int* body, const AQVList<int>& edges, const double axis[3], const double position[3],
                              CMfgPtrList& records);
