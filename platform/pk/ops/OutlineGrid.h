// The grid of cells an outline's facets are drawn into, in the plane of the outline, the tracing of
// the covered cells' boundary, and the meshing of the faces whose facets are drawn and the classifying
// of points of their parameters it asks for.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class BRepMesh_Classifier;
class Message_ProgressRange;
class TopoDS_Shape;
struct IMeshTools_Parameters;

namespace kivu::pk::ops::outline {

struct P2 {
  double u = 0.0, v = 0.0;
};

// nu x nv square cells of side h from (u0, v0), each covered or not, and the box of the cells
// drawn. The cells lie row by row, RowWords() words a row: cell i of row j is bit i % 64 of word
// i / 64 of the row, and the bits past the row's last cell are clear.
struct Grid {
  int nu = 0, nv = 0;
  double u0 = 0, v0 = 0, h = 1;
  uint64_t* cells = nullptr;
  int i_lo = 0, i_hi = -1, j_lo = 0, j_hi = -1;  // empty while i_hi < i_lo
  int RowWords() const { return (nu + 63) / 64; }
  bool At(int i, int j) const {
    return i >= 0 && j >= 0 && i < nu && j < nv && (cells[static_cast<size_t>(j) * RowWords() + i / 64] >> (i % 64) & 1u);
  }
};

// Covers the cells whose centres lie in the triangle (a, b, c), on its edges within a relative 1e-12
// of its area, and widens the box of the cells drawn to take them in.
void Draw(Grid& g, const P2& a, const P2& b, const P2& c);

// Draws the triangles, three points each in turn, as Draw of each in turn would.
void DrawAll(Grid& g, const std::vector<P2>& tri);

// The boundary of the covered cells as closed loops of grid corners (i, j), the covered side on the
// left, and loops of cells that touch at a corner kept apart.
std::vector<std::vector<std::pair<int, int>>> Trace(const Grid& g);

// The answers of OCCT's classifier of a face's discrete wires (BRepMesh_Classifier, the wires' points as
// the node insertion's meshing registers them) for points of the face's parameters, most of them found
// without it. The classifier asks each wire's CSLib_Class2d whether the point lies in it: a point
// outside the face's range (widened by the tolerance) is out of the wire, one within the tolerance of
// the wire (a corner within the tolerance along both parameters, or the wire within the tolerance
// along v at the point's u) is on it, and one whose crossing parity differs from that of a corner of
// its box of the tolerance is on it too; otherwise the point is in the wire or out of it by the
// parity of the wire's crossings of the line of constant v from the point on. The face's answer
// (in, or out when on a wire) then follows from each wire's by the wires' turning. A point inside
// the range, within none of the wires' tolerance boxes' reach (four tolerances, far more than the
// tolerance box's corners, its rounding and that of the parameters' scaling take), is in or out of
// each wire by its parity, found here from the wire's chords near its v; points with the same
// parities get the same answer, and the classifier is asked for the first point of each. Points
// near a wire or the range's sides, and faces whose range or tolerance is too small against the
// rounding, are asked of the classifier.
class WireClassifier {
 public:
  // The wires' points in order (each closed from its last point to its first), the tolerance along
  // u and v, and the corners of the face's range.
  WireClassifier(const std::vector<std::vector<P2>>& wires, const P2& tol, const P2& lo, const P2& hi);

  // Whether the classifier `exact`, made of the same wires, tolerance and range, puts the point in the face.
  bool In(const P2& p, const BRepMesh_Classifier& exact);

 private:
  static constexpr double kReach = 4.0;  // in tolerances
  struct Seg {
    P2 a, b;
    int wire;
  };

  int Band(double v) const { return std::clamp(static_cast<int>(std::floor((v - v0_) / bh_)), 0, bands_ - 1); }

  // Whether the point is inside the range and beyond the reach of every wire, and then the parity
  // of each wire's crossings (bit w for wire w).
  bool Far(const P2& p, uint64_t& parity) const;

  P2 tol_, lo_, hi_;
  bool usable_ = false;
  int wires_ = 0;
  std::vector<Seg> segs_;
  double v0_ = 0, bh_ = 1;
  int bands_ = 0;
  std::vector<int> start_, in_band_;  // the chords of band b: in_band_[start_[b]] to in_band_[start_[b + 1]]
  std::vector<std::pair<uint64_t, bool>> answers_;
};

// Meshes the faces of the shape with OCCT's mesher and the given controls, leaving each face the
// nodes and triangles the whole mesher would, but the edges without their polygons on those meshes.
void MeshFaces(const TopoDS_Shape& shape, const IMeshTools_Parameters& p, const Message_ProgressRange& range);

}  // namespace kivu::pk::ops::outline
