// Fixture bodies and a recording graphical output, shared by the tests of faceting, rendering,
// measurement, checks and creation.
#pragma once

#include <vector>

#include "pk/api/pk_ops.h"
#include "pk/api/pk_types.h"

namespace kivu::pk::opstest {

constexpr double kPi = 3.14159265358979323846;

// A solid cylinder of radius r from z = 0 to z = h about the z axis.
PK_BODY_t Cylinder(double r, double h);
// A solid sphere of radius r about the origin.
PK_BODY_t Sphere(double r);

// One call of a graphical-output entry, as recorded by the recording frustrum.
struct GoCall {
  char entry = 0;  // 'o' open, 's' output, 'c' close
  int segtyp = 0;
  std::vector<int> tags;
  int ngeom = 0;
  std::vector<double> geom;  // the doubles handed over (3 per vector for facets and polylines)
  std::vector<int> lntp;
};

// Registers graphical-output entries that record every call (restarting the session, which must be
// empty), and takes them away again when destroyed. `fault` is the fault word the entries answer.
class RecordingFrustrum {
 public:
  explicit RecordingFrustrum(int fault = 0);
  ~RecordingFrustrum();
  std::vector<GoCall>& calls();
};

}  // namespace kivu::pk::opstest
