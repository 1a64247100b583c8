// Sheets of the tests of booleans in one plane brought into the session, and a result body's area
// and edge length measured through its OCCT shape.
#pragma once

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Shape.hxx>
#include <gtest/gtest.h>

#include "BridgeTestSupport.h"
#include "pk/bridge/Bridge.h"

namespace kivu::pk::planarsheettest {

// The shape made a body of the session (0, with a test failure, when it cannot be).
inline store::Tag SheetBody(const TopoDS_Shape& shape) {
  bridge::FromShapeOptions options;
  store::Tag body = 0;
  EXPECT_TRUE(bridge::ShapeToBody(bridgetest::Session(), shape, options, body).ok());
  return body;
}

// The body's faces' area and its edges' total length.
struct AreaAndLength {
  double area = 0.0, length = 0.0;
};

inline AreaAndLength MeasureBody(store::Tag body) {
  AreaAndLength out;
  bridge::ShapeMap map;
  EXPECT_TRUE(bridge::BodyToShape(bridgetest::Session(), body, map).ok());
  GProp_GProps g;
  BRepGProp::SurfaceProperties(map.shape, g);
  out.area = g.Mass();
  TopTools_IndexedMapOfShape edges;
  TopExp::MapShapes(map.shape, TopAbs_EDGE, edges);
  for (int k = 1; k <= edges.Extent(); ++k) {
    GProp_GProps l;
    BRepGProp::LinearProperties(edges(k), l);
    out.length += l.Mass();
  }
  return out;
}

}  // namespace kivu::pk::planarsheettest
