#include "udf/UdfAngleConstraints.h"

#include <cmath>

#include "geometry/QVTolerance.h"
#include "geometry/QVVector.h"
#include "modelutil/TopologyAccessors.h"
#include "udf/UdfTemplateData.h"
#include "udf/graph/UdfFeatureGraph.h"

namespace {

int IsConstrainableKind(int kind) { return kind == 0 || kind == 1 || kind == 3 ? 1 : 0; }

// The angle between the outward normals of two planar faces; 0 when either has no normal.
int PlaneAngle(const QVFace& a, const QVFace& b, double& angle) {
    const QVVector na = a.GetPlaneNormal();
    const QVVector nb = b.GetPlaneNormal();
    return na.angle(nb, angle);
}

}  // namespace

int UdfFacePairAngle::Measure(double allowance) {
    tolerance = allowance;
    kind_a = GetFaceSurfaceKind(face_a);
    kind_b = GetFaceSurfaceKind(face_b);
    if (!IsConstrainableKind(kind_a) && !IsConstrainableKind(kind_b)) return 0;
    const QVTagList shared = GetSharedEdges(face_a, face_b);
    if (shared.GetCount() > 0) adjacent = 1;
    if (kind_a == 0 && kind_b == 0) {
        PlaneAngle(face_a, face_b, angle);
        return 1;
    }
    if (shared.GetCount() == 0) return 0;
    const QVCoEdge coedge = GetEdgeFirstCoEdge(QVEdge(shared[0]));
    double measured = 0.0;
    convexity = coedge.GetConvexity(&measured);
    angle = measured;
    return 1;
}

UdfAngleConstraintTable::UdfAngleConstraintTable(UdfFacesetTemplateData* data, UdfFeatureGraph* targetGraph)
    : slack(0.01 * QV_DEGREE_TO_RADIAN), template_data(data), target_graph(targetGraph) {
    Build();
}

void UdfAngleConstraintTable::Build() {
    if (built) return;
    built = 1;
    if (!template_data) {
        failed = 1;
        return;
    }
    const double across = template_data->GetOptions().GetReferenceAngleTolerance();
    const double within = template_data->GetOptions().GetVariableAngleTolerance();
    AQVList<int> reference, variable;
    template_data->GetAngleFaceSets(reference, variable);

    std::vector<GTL::node> planes;
    if (target_graph) {
        std::vector<GTL::node> feature;
        target_graph->CollectFeatureNodes(feature);
        for (const GTL::node n : feature)
            if (const udf_node* record = target_graph->GetNode(n))
                if (record->GetEntry().GetSurfaceType() == 0) planes.push_back(n);
    }
    AQVList<int> thinned(variable);
    RemoveIsolatedGroupFaces(GroupAlikeNodes(planes), thinned);
    AddPairsWithin(thinned, within);
    AddPairsAcross(reference, variable, across);

    UdfEntityIdMap* ids = template_data->GetIdMap(0);
    if (!ids || ids->GetCount() == 0) {
        failed = 1;
        return;
    }
    for (UdfFacePairAngle& pair : pairs) {
        pair.id_a = ids->GetId(pair.face_a.GetTag());
        pair.id_b = ids->GetId(pair.face_b.GetTag());
    }
}

void UdfAngleConstraintTable::AddPair(int a, int b, double tolerance) {
    UdfFacePairAngle pair;
    pair.face_a = QVFace(a);
    pair.face_b = QVFace(b);
    if (pair.Measure(tolerance)) pairs.push_back(pair);
}

void UdfAngleConstraintTable::AddPairsWithin(const AQVList<int>& faces, double tolerance) {
    if (std::fabs(tolerance) <= QV_RESABS || faces.GetCount() == 0) return;
    for (int i = 0; i < faces.GetCount(); ++i) {
        if (!IsConstrainableKind(GetFaceSurfaceKind(QVFace(faces[i])))) continue;
        for (int j = i + 1; j < faces.GetCount(); ++j) AddPair(faces[i], faces[j], tolerance);
    }
}

void UdfAngleConstraintTable::AddPairsAcross(const AQVList<int>& a, const AQVList<int>& b, double tolerance) {
    if (std::fabs(tolerance) <= QV_RESABS || a.GetCount() == 0 || b.GetCount() == 0) return;
    for (int i = 0; i < a.GetCount(); ++i) {
        if (!IsConstrainableKind(GetFaceSurfaceKind(QVFace(a[i])))) continue;
        for (int j = 0; j < b.GetCount(); ++j) AddPair(a[i], b[j], tolerance);
    }
}

std::vector<std::vector<GTL::node>> UdfAngleConstraintTable::GroupAlikeNodes(
    const std::vector<GTL::node>& nodes) const {
    std::vector<std::vector<GTL::node>> groups;
    if (nodes.size() < 2 || !target_graph) return groups;
    std::vector<int> taken(nodes.size(), 0);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        if (taken[i]) continue;
        taken[i] = 1;
        std::vector<GTL::node> group{nodes[i]};
        for (std::size_t j = i + 1; j < nodes.size(); ++j) {
            if (taken[j] || target_graph->degree(nodes[j]) != target_graph->degree(nodes[i])) continue;
            if (!AreNodesAlike(nodes[i], nodes[j])) continue;
            group.push_back(nodes[j]);
            taken[j] = 1;
        }
        if (group.size() > 1) groups.push_back(group);
    }
    return groups;
}

int UdfAngleConstraintTable::AreNodesAlike(GTL::node a, GTL::node b) const {
    const udf_node* na = target_graph->GetNode(a);
    const udf_node* nb = target_graph->GetNode(b);
    if (!na || !nb) return 0;
    for (const auto& attribute : na->GetAttribs())
        if (!attribute->holds_at_level(*nb, 1)) return 0;
    std::vector<const udf_arc*> unpaired;
    for (const GTL::edge e : target_graph->adj_edges(b))
        if (const udf_arc* arc = target_graph->GetArc(e)) unpaired.push_back(arc);
    for (const GTL::edge e : target_graph->adj_edges(a)) {
        const udf_arc* arc = target_graph->GetArc(e);
        if (!arc) continue;
        int measured = 0;
        for (const auto& attribute : arc->GetAttribs())
            if (!attribute->is_in_category(8)) measured = 1;
        if (!measured) continue;
        for (std::size_t k = 0; k < unpaired.size(); ++k) {
            int holds = 1;
            for (const auto& attribute : arc->GetAttribs())
                if (!attribute->is_in_category(8) && !attribute->holds_at_level(*unpaired[k], 1)) holds = 0;
            if (!holds) continue;
            unpaired.erase(unpaired.begin() + static_cast<std::ptrdiff_t>(k));
            break;
        }
    }
    return unpaired.empty() ? 1 : 0;
}

void UdfAngleConstraintTable::RemoveIsolatedGroupFaces(const std::vector<std::vector<GTL::node>>& groups,
                                                       AQVList<int>& faces) const {
    for (const std::vector<GTL::node>& group : groups) {
        if (group.size() <= 2) continue;
        std::vector<int> members;
        for (const GTL::node n : group)
            if (const udf_node* record = target_graph->GetNode(n)) members.push_back(record->GetFace().GetTag());
        std::vector<int> touches(members.size(), 0);
        for (std::size_t i = 0; i < members.size(); ++i)
            for (std::size_t j = i + 1; j < members.size(); ++j)
                if (GetSharedEdges(QVFace(members[i]), QVFace(members[j])).GetCount() > 0) touches[i] = touches[j] = 1;
        for (std::size_t i = 0; i < members.size(); ++i)
            if (!touches[i]) faces.Remove(members[i]);
    }
}

int UdfAngleConstraintTable::Check(const UdfEntityIdMap& entityMap) const {
    for (const UdfFacePairAngle& pair : pairs) {
        if (pair.adjacent) continue;
        const int a = entityMap.GetTag(pair.id_a);
        const int b = entityMap.GetTag(pair.id_b);
        if (a == 0 || b == 0 || pair.kind_a != 0 || pair.kind_b != 0) continue;
        double angle = 0.0;
        if (!PlaneAngle(QVFace(a), QVFace(b), angle)) return 0;
        if (!(std::fabs(angle - pair.angle) < pair.tolerance + slack)) return 0;
    }
    return 1;
}
