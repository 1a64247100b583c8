// Small bodies and features shared by the process tests.
#pragma once

#include <initializer_list>
#include <vector>

#include "containers/AQVList.h"
#include "featuremodel/CMfgMillingFeature.h"

namespace processtest {

// A 10 x 10 x 10 block at the origin; its faces in kernel order.
int MakeBlock();
// A block of the given size with the centre of its base at (x, y, z).
int Block(double x, double y, double z, double dx, double dy, double dz);
// A solid cylinder of radius 5 and height 10 about z.
int MakeCylinder();
// Splits the cylinder's side face into two halves.
void SplitCylinderSide(int body);
std::vector<int> Faces(int body);
int FaceWithNormal(int body, double x, double y, double z);

AQVList<int> List(std::initializer_list<int> tags);
std::vector<int> Items(const AQVList<int>& list);

// A milling feature of the class with the given CSFs, category and axis.
template <class T>
T* Milling(std::initializer_list<int> faces, int category = 0, double x = 0, double y = 0, double z = 1) {
    T* f = new T;
    f->SetCSFs(List(faces));
    f->SetCategory(category);
    const double axis[3] = {x, y, z};
    f->SetAxis(axis);
    return f;
}

}  // namespace processtest
