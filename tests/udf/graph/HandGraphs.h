// Attributed face graphs made by hand, without a body: nodes with chosen face values and arcs with
// chosen edge values, for the attribute, relation and matcher tests.
#pragma once

#include "udf/graph/UdfGraph.h"

namespace udfgraphtest {

constexpr double kHalfPi = 3.14159265358979 / 2;

struct NodeValues {
    int surfaceType = 0;
    QVVector axis;
    QVPosition point;
    int volumeSense = 0;
    int dts1 = 0;
};

inline udf_node* AddNode(udf_graph& g, const NodeValues& v) {
    auto* values = new udf_face_values;
    values->surfaceType = v.surfaceType;
    values->axisDirection = v.axis;
    values->axisPoint = v.point;
    values->volumeSense = v.volumeSense;
    values->dts[0] = v.dts1;
    return g.AddNodeRecord(g.new_node(), udf_face_entry(QVFace(), values));
}

struct ArcValues {
    int convexity = 0;
    double angle = 3.14159265358979 / 2;
    int curveType = 0;
    QVVector direction{1, 0, 0};
};

inline udf_arc* AddArc(udf_graph& g, udf_node* a, udf_node* b, const ArcValues& v) {
    udf_arc* arc = g.AddArcRecord(g.new_edge(a->GetKitNode(), b->GetKitNode()), udf_arc_data());
    auto* values = new udf_edge_values;
    values->convexity = v.convexity;
    values->isAngleConstant = 1;
    values->angle = v.angle;
    values->curveType = v.curveType;
    values->direction = v.direction;
    arc->GetData().SetValues(values);
    return arc;
}

// A graph that also carries node marks, as part and feature graphs do.
class MarkedGraph : public udf_graph, public UdfNodeMarks {};

}  // namespace udfgraphtest
