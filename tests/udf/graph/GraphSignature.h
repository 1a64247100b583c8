// A text per node and per arc of a face graph that two graphs of one body share exactly when they
// stand for the same faces and edges with the same values: nodes by face with the face values,
// arcs by their two faces (in tag order) with the edge values. Kit ids and orders are left out.
#pragma once

#include <cstdio>
#include <set>
#include <string>

#include "udf/graph/UdfGraph.h"

namespace udfgraphtest {

inline std::string NodeSignature(const udf_node& node) {
    const udf_face_entry& entry = node.GetEntry();
    std::string s = "face " + std::to_string(entry.GetFaceTag());
    for (int k = 1; k <= 14; ++k) s += " " + std::to_string(entry.GetFaceDtsNumber(k));
    return s;
}

inline std::string ArcSignature(const udf_graph& g, const udf_arc& arc) {
    int a = g.GetNode(arc.GetSource())->GetEntry().GetFaceTag();
    int b = g.GetNode(arc.GetTarget())->GetEntry().GetFaceTag();
    if (a > b) std::swap(a, b);
    const udf_arc_data& d = arc.GetData();
    char text[256];
    std::snprintf(text, sizeof text, "arc %d %d convexity %d curve %d analytic %d %.9f", a, b, d.GetConvexity(),
                  d.GetCurveType(), d.IsAnalytic(), d.GetAnalyticAngle());
    return text;
}

struct GraphSignature {
    std::multiset<std::string> nodes;
    std::multiset<std::string> arcs;
    bool operator==(const GraphSignature&) const = default;
};

inline GraphSignature SignatureOf(const udf_graph& g) {
    GraphSignature s;
    for (const udf_node* node : g.GetNodes()) s.nodes.insert(NodeSignature(*node));
    for (const udf_arc* arc : g.GetArcs()) s.arcs.insert(ArcSignature(g, *arc));
    return s;
}

}  // namespace udfgraphtest
