// The passes over an OCCT shape once it is built from a body: the same-parameter pass with the
// tolerances harmonised (ShapeTolerances.cpp), and the p-curves of edges on planes made once
// (ShapePlanePCurves.cpp), both over one walk of the shape. Internal to the bridge: includes OCCT
// headers.
#pragma once

#include <vector>

#include "pk/bridge/Bridge.h"
#include "pk/bridge/BridgeUtil.h"
#include "pk/bridge/ConversionTally.h"
#include "pk/bridge/PCurveCache.h"
#include "pk/bridge/SurfacePoints.h"
#include "pk/geometry/OcctCache.h"
#include "pk/geometry/Point.h"
#include "pk/geometry/TopolGeom.h"
#include "pk/store/PartOps.h"

#include <BRep_ListIteratorOfListOfCurveRepresentation.hxx>
#include <BRep_TEdge.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Iterator.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Vertex.hxx>

namespace kivu::pk::bridge::shape_passes {

// The sub-shapes of a shape as TopExp_Explorer finds them (depth first, orientations and locations
// composed), gathered in one walk with the shape iterator, whose stack needs no heap: every edge
// occurrence with the vertices under it, the edges of every face occurrence, and the vertices under
// no edge.
struct ShapeWalk {
  struct FaceUse {
    TopoDS_Face face;
    size_t first = 0, last = 0;  // its edges: edges[first, last)
  };
  std::vector<TopoDS_Edge> edges;
  std::vector<size_t> vertex_begin;  // the vertices of edges[i]: vertices[vertex_begin[i], vertex_begin[i + 1])
  std::vector<TopoDS_Vertex> vertices;
  std::vector<FaceUse> faces;
  std::vector<TopoDS_Vertex> free_vertices;
  // Some face, edge, vertex or curve of an edge carries a location: sub-shapes are then not the same
  // exactly when their TShapes are.
  bool located = false;

  // Room is made first for the edge and face occurrences the caller expects (none when it does not
  // know).
  explicit ShapeWalk(const TopoDS_Shape& shape, size_t edges_expected = 0, size_t faces_expected = 0) {
    edges.reserve(edges_expected);
    vertex_begin.reserve(edges_expected + 1);
    vertices.reserve(2 * edges_expected);
    faces.reserve(faces_expected);
    Visit(shape);
    vertex_begin.push_back(vertices.size());
  }

 private:
  void Visit(const TopoDS_Shape& x) {
    switch (x.ShapeType()) {
      case TopAbs_EDGE: {
        const TopoDS_Edge& e = TopoDS::Edge(x);
        located |= !e.Location().IsIdentity();
        const Handle(BRep_TEdge)& te = *reinterpret_cast<const Handle(BRep_TEdge)*>(&e.TShape());
        if (!te.IsNull())
          for (BRep_ListIteratorOfListOfCurveRepresentation it(te->Curves()); it.More(); it.Next())
            located |= !it.Value()->Location().IsIdentity();
        edges.push_back(e);
        vertex_begin.push_back(vertices.size());
        for (TopoDS_Iterator vx(e); vx.More(); vx.Next()) {
          located |= !vx.Value().Location().IsIdentity();
          vertices.push_back(TopoDS::Vertex(vx.Value()));
        }
        return;
      }
      case TopAbs_VERTEX:
        located |= !x.Location().IsIdentity();
        free_vertices.push_back(TopoDS::Vertex(x));
        return;
      case TopAbs_FACE: {
        located |= !x.Location().IsIdentity();
        const size_t first = edges.size();
        for (TopoDS_Iterator it(x); it.More(); it.Next()) Visit(it.Value());
        faces.push_back(FaceUse{TopoDS::Face(x), first, edges.size()});
        return;
      }
      default:
        for (TopoDS_Iterator it(x); it.More(); it.Next()) Visit(it.Value());
    }
  }
};

// SameParameterEdges over a walked shape.
void SameParameterWalked(const TopoDS_Shape& shape, const ShapeWalk& w);

// AddPlanePCurves over a walked shape: its faces and their edges are those TopExp_Explorer finds,
// in its order.
void AddPlanePCurvesWalked(const ShapeWalk& w);

// The passes over a built shape: same-parameter, the p-curves kept, the p-curves on planes; the
// shape has about `edge_uses` edge occurrences in `faces` faces.
void FinishShape(const TopoDS_Shape& shape, size_t edge_uses, size_t faces);

}  // namespace kivu::pk::bridge::shape_passes
