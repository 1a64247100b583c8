// Hand-made parts for end-to-end tests, built straight into the store with its builder: a block, a
// block with a cylindrical through hole, a cone with its apex, a sphere, a torus, a B-spline sheet and
// an assembly of two instances. Each is built the way the part-file format describes a sound part:
// face normals out of the material, faces on the left of their loops, edge fins in ring order with
// the '+' fin first.
#pragma once

#include <vector>

#include "pk/api/pk_types.h"
#include "pk/geometry/Vec3.h"

namespace kivu::pk::fixtures {

using geom::Vec3;

// A planar solid from vertex positions and faces given as vertex index lists running anticlockwise
// about the outward normal. Edges run from the lower to the higher vertex index, on lines.
PK_BODY_t MakePolyhedron(const std::vector<Vec3>& vertices, const std::vector<std::vector<int>>& faces);

// The box [0, a] x [0, b] x [0, c].
PK_BODY_t MakeBlock(double a, double b, double c);

// The box [-h, h] x [-h, h] x [0, height] with a hole of the given radius along the z axis. The top
// and bottom faces each have an outer loop of four lines and an inner loop of one circle ring edge;
// the hole is one cylindrical face bounded by the two ring edges.
PK_BODY_t MakeBlockWithHole(double h, double height, double radius);

// The box [-h, h] x [-h, h] x [0, height] with a conical pit drilled into its top along the z axis:
// the top has an inner loop of one circle ring edge of the given radius, and the pit is one conical
// face bounded by that edge and a vertex loop at its point, `depth` below the top.
PK_BODY_t MakeBlockWithConicalPit(double h, double height, double radius, double depth);

// A solid cone with its base disc on z = 0 (radius r) and its apex at (0, 0, height): a planar face
// bounded by one circle ring edge and a conical face bounded by that edge and a vertex loop at the apex.
PK_BODY_t MakeCone(double r, double height);

// A solid sphere and a solid torus about the z axis: one face each, with no loops.
PK_BODY_t MakeSphere(const Vec3& centre, double radius);
PK_BODY_t MakeTorus(double major, double minor);

// A sheet body of one face on a bicubic B-surface over [0, 1] x [0, 1] (a gently curved square of
// side 2 centred on the origin), bounded by its four boundary B-curves.
PK_BODY_t MakeBSplineSheet();

// An assembly holding two instances of `part`, translated by t1 and t2.
PK_ASSEMBLY_t MakeAssemblyOfTwo(PK_PART_t part, const Vec3& t1, const Vec3& t2);

// Starts the kernel session when it is not running (the fixtures and the tests share one session).
void StartSession();

}  // namespace kivu::pk::fixtures
