// The grid of cells an outline's facets are drawn into, in the plane of the outline, the tracing of
// the covered cells' boundary, and the meshing of the faces whose facets are drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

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

// The boundary of the covered cells as closed loops of grid corners (i, j), the covered side on the
// left, and loops of cells that touch at a corner kept apart.
std::vector<std::vector<std::pair<int, int>>> Trace(const Grid& g);

// Meshes the faces of the shape with OCCT's mesher and the given controls, leaving each face the
// nodes and triangles the whole mesher would, but the edges without their polygons on those meshes.
void MeshFaces(const TopoDS_Shape& shape, const IMeshTools_Parameters& p, const Message_ProgressRange& range);

}  // namespace kivu::pk::ops::outline
