// Small helpers shared by the feature-model tests: the kernel session, a cylinder to take faces
// from, and face lists built from and read back into plain values.
#pragma once

#include <initializer_list>
#include <vector>

#include "containers/AQVList.h"
#include "pk/api/pk.h"

namespace fmtest {

// Starts the kernel session when it is not running (a failed start fails the test).
void StartKernel();

// The frame at the origin with its axis along +z and its reference direction along +x.
PK_AXIS2_sf_t ZFrame();

// A solid cylinder about +z from the origin, in a running session; 0 when the kernel refuses it.
int MakeCylinder(double radius, double height);

// Every face of a body in kernel order.
AQVList<int> FacesOf(int body);

// A list of the given tags, and the entries of a list in order.
AQVList<int> Faces(std::initializer_list<int> tags);
std::vector<int> Items(const AQVList<int>& list);

}  // namespace fmtest
