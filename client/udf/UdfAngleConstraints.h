// The face-pair angle constraints of a faceset template. A template may name reference faces and
// variable-angle faces whose mutual angles a recognized feature must keep: the table measures once
// every qualifying pair of those template faces (within the variable-angle faces, and from each
// reference face to each variable-angle face), each with the allowance the template options give,
// and a candidate holds when the planar pairs that do not share an edge keep their angle within
// the allowance plus a slack of 0.01 degree.
#pragma once

#include <cstdint>
#include <vector>

#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVList.h"
#include "graph/graph.h"

class UdfFacesetTemplateData;
class UdfFeatureGraph;
class UdfEntityIdMap;

struct UdfFacePairAngle {
    QVFace face_a;
    QVFace face_b;
    int adjacent = 0;
    // Two planes: the angle between their outward normals, in [0, pi]; otherwise the convexity
    // angle at their first shared edge.
    double angle = 0.0;
    double tolerance = 0.0;
    int convexity = 8;  // 8: not measured
    int kind_a = 5;     // surface kinds; 5: not measured
    int kind_b = 5;
    std::int64_t id_a = 0;
    std::int64_t id_b = 0;

    // 1 when the pair is one the table keeps: at least one face a plane, cylinder, cone or torus,
    // and, unless both are planes, a shared edge to measure at.
    int Measure(double tolerance);
};

class UdfAngleConstraintTable {
public:
    // Builds at once.
    UdfAngleConstraintTable(UdfFacesetTemplateData* data, UdfFeatureGraph* targetGraph);

    void Build();
    int GetPairCount() const { return static_cast<int>(pairs.size()); }
    const UdfFacePairAngle* GetPair(int i) const {
        return i >= 0 && i < GetPairCount() ? &pairs[static_cast<std::size_t>(i)] : nullptr;
    }
    int HasFailed() const { return failed; }
    double GetSlack() const { return slack; }
    // 1 when every stored pair that does not share an edge holds on the part faces the entity map
    // gives (pairs whose part faces are missing, or that are not two planes, are not checked).
    int Check(const UdfEntityIdMap& entityMap) const;

private:
    void AddPairsWithin(const AQVList<int>& faces, double tolerance);
    void AddPairsAcross(const AQVList<int>& a, const AQVList<int>& b, double tolerance);
    void AddPair(int a, int b, double tolerance);
    // Groups of alike plane feature nodes (first node first); and the faces of large groups that
    // touch no other face of their group, taken out of the list.
    std::vector<std::vector<GTL::node>> GroupAlikeNodes(const std::vector<GTL::node>& nodes) const;
    int AreNodesAlike(GTL::node a, GTL::node b) const;
    void RemoveIsolatedGroupFaces(const std::vector<std::vector<GTL::node>>& groups, AQVList<int>& faces) const;

    double slack;
    int built = 0;
    int failed = 0;
    std::vector<UdfFacePairAngle> pairs;
    UdfFacesetTemplateData* template_data;  // not owned
    UdfFeatureGraph* target_graph;          // not owned
};
