/*
 * Edits the values, attributes and relations that a node record owns, and looks up relations by
 * kind. A node's DTS numbers exist twice, in its face values and in its attributes, and the copy
 * and refresh operations keep the two in step. The clear and add helpers are the building blocks
 * of the copy.
 */
#include "udf/graph/UdfRecordOps.h"

void CopyNodeData(const udf_node* from, udf_node* to) {
    // Copying a node onto itself would clear its attributes before they are read. This and the
    // checks below come before the first write, so a refused copy leaves the target as it was.
    if (!from || !to || from == to)
        return;
    if (from->GetFace().GetTag() != to->GetFace().GetTag())
        return;
    const udf_face_values* source = from->GetEntry().GetValues();
    udf_face_values* target = to->GetEntry().GetValues();
    if (!source || !target)
        return;
    for (int k = 1; k <= 14; ++k)
        SetDtsNumber(*target, k, GetDtsNumber(*source, k));
    target->surfaceType = source->surfaceType;
    target->axisDirection = source->axisDirection;
    target->axisPoint = source->axisPoint;
    target->volumeSense = source->volumeSense;
    target->outerLoopLength = source->outerLoopLength;
    ClearNodeAttributes(to);
    for (const auto& attrib : from->GetAttribs()) {
        udf_attrib<udf_node>* copy = attrib->clone();
        // The clone is set to the target node before it is added there.
        copy->set_entity(to);
        AddNodeAttribute(to, copy);
    }
    ClearNodeRelations(to);
    for (const auto& relation : from->GetRelations())
        AddNodeRelation(to, relation->clone());
}

void RefreshDtsAttributes(const udf_graph& graph, udf_node* node) {
    if (!node || !node->GetEntry().GetValues())
        return;
    AQVList<int> edges;
    for (const GTL::edge e : graph.adj_edges(node->GetKitNode()))
        if (const udf_arc* arc = graph.GetArc(e))
            edges.Add(arc->GetData().GetEdge().GetTag());
    // Counted into a separate record, so that the stored numbers are still there to compare with.
    udf_face_values fresh;
    ComputeDtsNumbers(fresh, node->GetFace(), &edges);
    udf_face_values& stored = *node->GetEntry().GetValues();
    for (const auto& attrib : node->GetAttribs()) {
        const int k = attrib->kind_number();
        // Kinds 10 and 12 have no attribute to refresh, and number 14 is left alone here.
        if (!attrib->is_in_category(4) || k < 1 || k > 13 || k == 10 || k == 12)
            continue;
        auto* dts = dynamic_cast<udf_dts*>(attrib.get());
        if (!dts)
            continue;
        const int now = GetDtsNumber(fresh, k);
        if (GetDtsNumber(stored, k) == now)
            continue;
        // An attribute whose number is unchanged keeps its value and level. With 3 stored and 2
        // counted now, the attribute becomes 2 at level 2 and the stored number 2.
        dts->set_value(now);
        dts->set_level(2);
        SetDtsNumber(stored, k, now);
    }
}

void RecomputeFaceValues(udf_node* node) {
    if (node)
        ComputeFaceValues(node->GetEntry());
}

// Destroys the attributes as well, so pointers taken from the list earlier become invalid.
void ClearNodeAttributes(udf_node* node) {
    if (node)
        node->GetAttribs().clear();
}

void ClearNodeRelations(udf_node* node) {
    if (node)
        node->GetRelations().clear();
}

// Ownership passes with the call even when it fails: without a node the attribute is deleted, so
// the caller must not delete it in either case.
void AddNodeAttribute(udf_node* node, udf_attrib<udf_node>* attrib) {
    if (node && attrib)
        node->GetAttribs().emplace_back(attrib);
    else
        delete attrib;
}

void AddNodeRelation(udf_node* node, udf_relation<udf_node>* relation) {
    if (node && relation)
        node->GetRelations().emplace_back(relation);
    else
        delete relation;
}

// Compares the kind only; which nodes the relations join plays no part.
int HasNodeRelationOfType(const udf_node* node, const udf_relation<udf_node>& relation) {
    if (!node)
        return 0;
    for (const auto& r : node->GetRelations())
        if (r->type_id() == relation.type_id())
            return 1;
    return 0;
}

int HasArcRelationOfType(const udf_arc* arc, const udf_relation<udf_arc>& relation) {
    if (!arc)
        return 0;
    for (const auto& r : arc->GetRelations())
        if (r->type_id() == relation.type_id())
            return 1;
    return 0;
}
