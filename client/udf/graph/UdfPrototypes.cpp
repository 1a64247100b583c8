/*
 * Holds four process-wide lists that own one default object per attribute and relation kind. Init
 * fills them and Term empties them, so graph evaluation that relies on the prototypes belongs
 * between the two calls.
 */
#include "udf/graph/UdfPrototypes.h"

// The list is built on the first call, so it can be used whatever order the program's other
// statics are set up in.
UdfNodeAttribPrototypes& udf_node_attrib_prototypes() {
    static UdfNodeAttribPrototypes list;
    return list;
}

UdfArcAttribPrototypes& udf_arc_attrib_prototypes() {
    static UdfArcAttribPrototypes list;
    return list;
}

UdfNodeRelationPrototypes& udf_node_relation_prototypes() {
    static UdfNodeRelationPrototypes list;
    return list;
}

UdfArcRelationPrototypes& udf_arc_relation_prototypes() {
    static UdfArcRelationPrototypes list;
    return list;
}

void RegisterUdfNodeAttributes() {
    auto& list = udf_node_attrib_prototypes();
    // A new kind placed in the middle shifts those after it in the stored and written order. There
    // is no prototype for the numbers 10 and 12.
    list.emplace_back(new udf_surface_type);
    list.emplace_back(new udf_dts1);
    list.emplace_back(new udf_dts2);
    list.emplace_back(new udf_dts3);
    list.emplace_back(new udf_dts4);
    list.emplace_back(new udf_dts5);
    list.emplace_back(new udf_dts6);
    list.emplace_back(new udf_dts7);
    list.emplace_back(new udf_dts8);
    list.emplace_back(new udf_dts9);
    list.emplace_back(new udf_dts11);
    list.emplace_back(new udf_dts13);
    list.emplace_back(new udf_volume_sense);
}

void RegisterUdfArcAttributes() {
    auto& list = udf_arc_attrib_prototypes();
    list.emplace_back(new udf_convexity);
    list.emplace_back(new udf_angle);
    list.emplace_back(new udf_analytic_angle);
    list.emplace_back(new udf_right_angle);
    list.emplace_back(new udf_right_analytic_angle);
    list.emplace_back(new udf_arc_length);
}

void RegisterUdfNodeRelations() {
    auto& list = udf_node_relation_prototypes();
    list.emplace_back(new udf_coaxial);
    list.emplace_back(new udf_codefined);
}

void RegisterUdfArcRelations() {
    udf_arc_relation_prototypes().emplace_back(new udf_parallel_edge);
}

// Calling this twice without the Term call between doubles the lists: 13 node attributes become
// 26.
void InitUdfGraphVocabulary() {
    RegisterUdfNodeAttributes();
    RegisterUdfArcAttributes();
    RegisterUdfNodeRelations();
    RegisterUdfArcRelations();
}

// Deletes the prototypes, so pointers to them become invalid; the empty lists remain and can be
// filled again.
void TermUdfGraphVocabulary() {
    udf_node_attrib_prototypes().clear();
    udf_arc_attrib_prototypes().clear();
    udf_node_relation_prototypes().clear();
    udf_arc_relation_prototypes().clear();
}
