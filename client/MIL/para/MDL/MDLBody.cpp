#include "MIL/para/MDL/MDLBody.h"

#include "MIL/para/MDL/MDLReport.h"

#define MDL_SOURCE_FILE MDL_SOURCE_PATH("MDLBody")

MILResult<MDLEntity> MDLBody::GetEntity() const {
    MILResult<MDLEntity> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    result.SetValue(MDLEntity(GetTag()));
    return result;
}

MILResult<int> MDLBody::GetMassProperties(QVPosition* centre, double* amount, double* periphery, double* mass,
                                          double* Ixx, double* Iyy, double* Izz, double* Ixy, double* Ixz,
                                          double* Iyz) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    PK_TOPOL_eval_mass_props_o_t options;
    PK_TOPOL_eval_mass_props_o_m(options);
    options.mass = PK_mass_m_of_i_c;
    options.periphery = PK_mass_periphery_yes_c;
    options.bound = PK_mass_bound_no_c;
    options.use_facets = PK_LOGICAL_false;
    options.is_density = PK_LOGICAL_false;
    options.density = 0.0;
    options.single_1 = PK_mass_single_c;
    options.single_2 = PK_mass_single_c;
    const PK_TOPOL_t body = GetTag();
    double volume = 0.0, weight = 0.0, area = 0.0;
    PK_VECTOR_t gravity;
    double inertia[9];
    MDL_KERNEL(PK_TOPOL_eval_mass_props(1, &body, 0.999, &options, &volume, &weight, &gravity, inertia, &area), result,
               "PS API Failure: [ PK_TOPOL_eval_mass_props in MDLBody::GetMassProperties() ]");
    if (centre) *centre = MDLToPosition(gravity);
    if (amount) *amount = volume;
    if (periphery) *periphery = area;
    if (mass) *mass = weight;
    if (Ixx) *Ixx = inertia[0];
    if (Iyy) *Iyy = inertia[4];
    if (Izz) *Izz = inertia[8];
    if (Ixy) *Ixy = inertia[1];
    if (Ixz) *Ixz = inertia[2];
    if (Iyz) *Iyz = inertia[5];
    result.SetValue(1);
    return result;
}

MILResult<QVBox> MDLBody::GetBox() const {
    MILResult<QVBox> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    PK_BOX_t box;
    MDL_KERNEL(PK_TOPOL_find_box(GetTag(), &box), result, "PS API Failure: [ PK_TOPOL_find_box in MDLBody::GetBox() ]");
    result.SetValue(QVBox(QVPosition(box.coord[0], box.coord[1], box.coord[2]),
                          QVPosition(box.coord[3], box.coord[4], box.coord[5])));
    return result;
}

MILResult<int> MDLBody::GetNumFaces() const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    int n = 0;
    MDL_KERNEL(PK_BODY_ask_faces(GetTag(), &n, nullptr), result,
               "PS API Failure: [ PK_BODY_ask_faces in MDLBody::GetNumFaces() ]");
    result.SetValue(n);
    return result;
}

MILResult<MDLFace> MDLBody::GetFirstFace() const {
    MILResult<MDLFace> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    PK_FACE_t face = PK_ENTITY_null;
    MDL_KERNEL(PK_BODY_ask_first_face(GetTag(), &face), result,
               "PS API Failure: [ PK_BODY_ask_first_face in MDLBody::GetFirstFace() ]");
    result.SetValue(MDLFace(face));
    return result;
}

MILResult<int> MDLBody::GetAllFaces(AqvLinkList<int>& faces) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    int n = 0;
    PK_FACE_t* found = nullptr;
    MDL_KERNEL(PK_BODY_ask_faces(GetTag(), &n, &found), result,
               "PS API Failure: [ PK_BODY_ask_faces in MDLBody::GetAllFaces() ]");
    MDLAppendAndFree(faces, n, found);
    result.SetValue(n);
    return result;
}

MILResult<MDLEdge> MDLBody::GetFirstEdge() const {
    MILResult<MDLEdge> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    PK_EDGE_t edge = PK_ENTITY_null;
    MDL_KERNEL(PK_BODY_ask_first_edge(GetTag(), &edge), result,
               "PS API Failure: [ PK_BODY_ask_first_edge in MDLBody::GetFirstEdge() ]");
    result.SetValue(MDLEdge(edge));
    return result;
}

MILResult<int> MDLBody::GetAllEdges(AqvLinkList<int>& edges) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    int n = 0;
    PK_EDGE_t* found = nullptr;
    MDL_KERNEL(PK_BODY_ask_edges(GetTag(), &n, &found), result,
               "PS API Failure: [ PK_BODY_ask_edges in MDLBody::GetAllEdges() ]");
    MDLAppendAndFree(edges, n, found);
    result.SetValue(n);
    return result;
}

MILResult<int> MDLBody::GetAllVertices(AqvLinkList<int>& vertices) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    int n = 0;
    PK_VERTEX_t* found = nullptr;
    MDL_KERNEL(PK_BODY_ask_vertices(GetTag(), &n, &found), result,
               "PS API Failure: [ PK_BODY_ask_vertices in MDLBody::GetAllVertices() ]");
    MDLAppendAndFree(vertices, n, found);
    result.SetValue(n);
    return result;
}

MILResult<int> MDLBody::FindExtreme(QVPosition* point, QVVector first, QVVector second, QVVector third) const {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    PK_VECTOR_t found;
    PK_TOPOL_t where = PK_ENTITY_null;
    if (PK_BODY_find_extreme(GetTag(), MDLToVector(first), MDLToVector(second), MDLToVector(third), &found, &where) !=
        PK_ERROR_no_errors)
        return result;
    if (point) *point = MDLToPosition(found);
    result.SetValue(1);
    return result;
}

MILResult<int> MDLBody::MILCheck(int* valid) const {
    MILResult<int> result;
    if (valid) *valid = 0;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    PK_BODY_check_o_t options;
    PK_BODY_check_o_m(options);
    options.o_t_version = 4;
    options.max_faults = 10;
    options.geom = PK_check_geom_yes_c;
    options.bgeom = PK_check_bgeom_yes_c;
    options.mesh = PK_check_mesh_yes_c;
    options.top_geo = PK_check_top_geo_yes_c;
    options.size_box = PK_check_size_box_yes_c;
    options.fa_X = PK_check_fa_X_yes_c;
    options.loops = PK_check_loops_yes_c;
    options.fa_fa = PK_check_fa_fa_yes_c;
    options.sh = PK_check_sh_yes_c;
    options.corrupt = PK_check_corrupt_yes_c;
    options.nmnl_geom = PK_check_nmnl_geom_yes_c;
    options.self_int = PK_check_self_int_yes_c;
    options.tolerances = PK_check_tolerances_yes_c;
    int nFaults = 0;
    PK_check_fault_t* faults = nullptr;
    MDL_KERNEL(PK_BODY_check(GetTag(), &options, &nFaults, &faults), result,
               "PS API Failure: [ PK_BODY_check in MDLBody::MILCheck() ]");
    if (nFaults == 0 && valid) *valid = 1;
    PK_MEMORY_free(faults);
    result.SetValue(1);
    return result;
}

MILResult<int> MDLBody::CheckValid() const {
    MILResult<int> result;
    int valid = 0;
    const MILResult<int> checked = MILCheck(&valid);
    if (checked.GetStatus() == MIL_OK && checked.GetValue() == 1 && valid == 1) result.SetValue(1);
    return result;
}

MILResult<MDLBody> MDLBody::Copy() const {
    MILResult<MDLBody> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    PK_ENTITY_t copy = PK_ENTITY_null;
    MDL_KERNEL(PK_ENTITY_copy(GetTag(), &copy), result, "PS API Failure: [ PK_ENTITY_copy in MDLBody::Copy() ]");
    result.SetValue(MDLBody(copy));
    return result;
}

MILResult<int> MDLBody::DeleteBody() {
    MILResult<int> result;
    MDL_REQUIRE_ENTITY(GetTag(), result);
    const PK_ENTITY_t tag = GetTag();
    MDL_KERNEL(PK_ENTITY_delete(1, &tag), result, "PS API Failure: [ PK_ENTITY_delete in MDLBody::DeleteBody() ]");
    SetTag(PK_ENTITY_null);
    result.SetValue(1);
    return result;
}
