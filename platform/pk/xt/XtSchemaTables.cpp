// The node layouts of every schema this layer reads and writes, in one place.
//
// The newest table (schema 35102) lists every node type; each older schema lists only the types whose
// layout differs from the next newer schema (and the types it lacks). Supporting a new schema number is
// one more entry in kSchemas. Field syntax: "name:T" with T a type letter (see FieldDef), pointers as
// "pCLASS" (a node type or a node class; "p" alone accepts any node), "[n]" a fixed array and "[]" the
// variable-length last field.
#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "pk/xt/XtSchema.h"

namespace kivu::pk::xt {

namespace {

// One row of a layout table. The strings are literals, so the pointers stay valid for the whole
// run, and MakeLayout parses the field text into FieldDef objects that own their names.
struct TypeSpec {
  int type;
  const char* name;
  const char* fields;  // nullptr: the type does not exist in this schema
};

// One schema written as a set of changes. All() copies the layouts of the schema named by newer
// and applies the rows on top: a row replaces the inherited layout as a whole, a null row removes
// it, and a type without a row is inherited unchanged. A changed type therefore has to restate its
// full field list, including the fields that stay the same.
struct SchemaSpec {
  int number;
  // Has to name a schema placed earlier in the list, because All() fetches it with at(), which
  // throws when the entry is not there yet. The value 0 starts from an empty set of layouts.
  int newer;  // the schema this one is described against (0 for the newest)
  std::vector<TypeSpec> types;
};

// Leading fields shared by the curve nodes. These seven one-item fields fill offsets 0 to 6, so a
// curve's own data starts at 7: CIRCLE has centre at 7, normal at 10, x_axis at 13 and radius at
// 16, 17 items in all. The trailing space matters because adjacent literals are joined: without
// it, sense:c would run into the next field name and ParseFieldSpec would reject the result.
#define XT_CURVE_HEADER \
  "node_id:d attributes_features:p1019 owner:p1010 next:p1008 previous:p1008 geometric_owner:p141 sense:c "
// Has the same seven-item shape as the curve header, but owner takes class 1007 and the next and
// previous links take class 1006. The trailing space is needed here too. PLANE adds three vectors
// and so has 7 + 9 = 16 items.
#define XT_SURFACE_HEADER \
  "node_id:d attributes_features:p1019 owner:p1007 next:p1006 previous:p1006 geometric_owner:p141 sense:c "

// The layout of 10004-era bodies, the base of several older tables.
#define XT_BODY_10004                                                                                   \
  "highest_node_id:d attributes_features:p1019 attribute_chains:p70 surface:p1006 curve:p1008 point:p29 " \
  "key:p102 res_size:f res_linear:f ref_instance:p11 next:p1005 previous:p1005 state:u owner:p101 "     \
  "body_type:u nom_geom_state:u shell:p13 boundary_surface:p1006 boundary_curve:p1008 boundary_point:p29 " \
  "region:p19 edge:p16 vertex:p18"

// Entries go from the newest schema to the oldest, and the order matters because each one builds
// on an entry already built. Field order within a row matters as well, since Finish() derives the
// item offsets from it: tolerance of FACE is at offset 2 in 35102 but at offset 8 in 5059, where
// it follows sense.
const std::vector<SchemaSpec>& SchemaSpecs() {
  // A row also governs the older schemas further down the chain until another row for the same
  // type overrides it. HALFEDGE shows this: 32001, 20000, 13006 and 12006 inherit the 35102
  // layout, 10004 drops attributes_features, 9008 inherits that shorter form, and 5059 drops
  // next_at_vx and sense as well. Before editing a row, check which older schemas inherit it, and
  // give them a row of their own if they must keep the old layout.
  static const std::vector<SchemaSpec> specs = {
      {35102,
       0,
       {
           {10, "ASSEMBLY",
            "highest_node_id:d attributes_features:p1019 attribute_chains:p70 list:p70 lattice:p222 "
            "surface:p1006 curve:p1008 point:p29 mesh:p1006 polyline:p1008 key:p102 res_size:f res_linear:f "
            "ref_instance:p11 next:p1005 previous:p1005 state:u owner:p101 type:u sub_instance:p11 "
            "mesh_offset_data:p206"},
           {11, "INSTANCE",
            "node_id:d attributes_features:p1019 type:u part:p1005 transform:p100 assembly:p10 "
            "next_in_part:p11 prev_in_part:p11 next_of_part:p11 prev_of_part:p11"},
           {12, "BODY",
            "highest_node_id:d attributes_features:p1019 attribute_chains:p70 lattice:p222 surface:p1006 "
            "curve:p1008 point:p29 mesh:p1006 polyline:p1008 key:p102 res_size:f res_linear:f "
            "ref_instance:p11 next:p1005 previous:p1005 state:u owner:p1040 body_type:u nom_geom_state:u "
            "shell:p13 boundary_lattice:p222 boundary_surface:p1006 boundary_curve:p1008 boundary_point:p29 "
            "boundary_mesh:p1006 boundary_polyline:p1008 region:p19 edge:p16 vertex:p18 "
            "index_map_offset:d index_map:p82 node_id_index_map:p82 schema_embedding_map:p82 child:p12 "
            "lowest_node_id:d mesh_offset_data:p206"},
           {13, "SHELL",
            "node_id:d attributes_features:p1019 body:p12 next:p13 face:p14 edge:p16 vertex:p18 region:p19 "
            "front_face:p14"},
           {14, "FACE",
            "node_id:d attributes_features:p1019 tolerance:f next:p14 previous:p14 loop:p15 shell:p13 "
            "surface:p1006 sense:c next_on_surface:p14 previous_on_surface:p14 next_front:p14 "
            "previous_front:p14 front_shell:p13"},
           {15, "LOOP", "node_id:d attributes_features:p1019 halfedge:p17 face:p14 next:p15"},
           {16, "EDGE",
            "node_id:d attributes_features:p1019 tolerance:f halfedge:p17 previous:p16 next:p16 curve:p1008 "
            "next_on_curve:p16 previous_on_curve:p16 owner:p1029"},
           {17, "HALFEDGE",
            "attributes_features:p1019 loop:p15 forward:p17 backward:p17 vertex:p18 other:p17 edge:p16 "
            "curve:p1008 next_at_vx:p17 sense:c"},
           {18, "VERTEX",
            "node_id:d attributes_features:p1019 halfedge:p17 previous:p18 next:p18 point:p29 tolerance:f "
            "owner:p1029"},
           {19, "REGION",
            "node_id:d attributes_features:p1019 body:p12 next:p19 previous:p19 shell:p13 frame:p230 type:c "
            "owner:p12"},
           {29, "POINT", "node_id:d attributes_features:p1019 owner:p1011 next:p29 previous:p29 pvec:v"},
           {30, "LINE", XT_CURVE_HEADER "pvec:v direction:v"},
           {31, "CIRCLE", XT_CURVE_HEADER "centre:v normal:v x_axis:v radius:f"},
           {32, "ELLIPSE", XT_CURVE_HEADER "centre:v normal:v x_axis:v major_radius:f minor_radius:f"},
           {38, "INTERSECTION",
            XT_CURVE_HEADER "surface:p1006[2] chart:p40 start:p41 end:p41 intersection_data:p204"},
           {40, "CHART",
            "base_parameter:f base_scale:f chart_count:d chordal_error:f angular_error:f "
            "parameter_error:f[2] hvec:h[]"},
           {41, "LIMIT", "type:c term_use:c hvec:h[]"},
           {45, "BSPLINE_VERTICES", "vertices:f[]"},
           {50, "PLANE", XT_SURFACE_HEADER "pvec:v normal:v x_axis:v"},
           {51, "CYLINDER", XT_SURFACE_HEADER "pvec:v axis:v radius:f x_axis:v"},
           {52, "CONE",
            XT_SURFACE_HEADER "pvec:v axis:v radius:f sin_half_angle:f cos_half_angle:f x_axis:v"},
           {53, "SPHERE", XT_SURFACE_HEADER "centre:v radius:f axis:v x_axis:v"},
           {54, "TORUS", XT_SURFACE_HEADER "centre:v axis:v major_radius:f minor_radius:f x_axis:v"},
           {56, "BLENDED_EDGE",
            XT_SURFACE_HEADER "blend_type:c surface:p1006[2] spine:p1008 range:f[2] thumb_weight:f[2] "
                              "boundary:p59[2] start:p41 end:p41"},
           {59, "BLEND_BOUND", XT_SURFACE_HEADER "boundary:n blend:p1006"},
           {60, "OFFSET_SURF", XT_SURFACE_HEADER "check:c true_offset:l surface:p1006 offset:f scale:f"},
           {67, "SWEPT_SURF", XT_SURFACE_HEADER "section:p1008 sweep:v scale:f"},
           {68, "SPUN_SURF",
            XT_SURFACE_HEADER "profile:p1008 base:v axis:v start:v end:v start_param:f end_param:f "
                              "x_axis:v scale:f"},
           {70, "LIST",
            "node_id:d list_type:u notransmit:l owner:p1013 next:p70 previous:p70 list_length:d "
            "block_length:d finger_index:d finger_block:p1012 list_block:p74"},
           {74, "POINTER_LIS_BLOCK", "n_entries:d index_map_offset:d next_block:p74 entries:p[]"},
           {79, "ATT_DEF_ID", "string:c[]"},
           {80, "ATTRIB_DEF",
            "next:p80 identifier:p79 type_id:d actions:u[8] field_names:p99 legal_owners:l[16] fields:u[]"},
           {81, "ATTRIBUTE",
            "node_id:d definition:p80 owner:p1015 next:p1019 previous:p1019 next_of_type:p81 "
            "previous_of_type:p81 fields:p1018[]"},
           {82, "INT_VALUES", "values:d[]"},
           {83, "REAL_VALUES", "values:f[]"},
           {84, "CHAR_VALUES", "values:c[]"},
           {85, "POINT_VALUES", "values:v[]"},
           {86, "VECTOR_VALUES", "values:v[]"},
           {87, "AXIS_VALUES", "values:v[]"},
           {88, "TAG_VALUES", "values:d[]"},
           {89, "DIRECTION_VALUES", "values:v[]"},
           {90, "FEATURE",
            "node_id:d attributes_features:p1019 owner:p1005 next:p1019 previous:p1019 type:u "
            "first_member:p91"},
           {91, "MEMBER_OF_FEATURE",
            "dummy_node_id:d owning_feature:p90 owner:p1017 next:p1019 previous:p1019 next_member:p91 "
            "previous_member:p91"},
           {98, "UNICODE_VALUES", "values:w[]"},
           {99, "FIELD_NAMES", "names:p1037[]"},
           {100, "TRANSFORM",
            "node_id:d owner:p1023 next:p100 previous:p100 rotation_matrix:f[9] translation_vector:v "
            "scale:f flag:d perspective_vector:v precision:p229"},
           {101, "WORLD",
            "assembly:p10 attribute:p81 body:p12 transform:p100 lattice:p222 surface:p1006 curve:p1008 "
            "point:p29 mesh:p1006 polyline:p1008 alive:l attrib_def:p80 attdef_list:p70 highest_id:d "
            "current_id:d index_map_offset:d index_map:p82 schema_embedding_map:p82 mesh_offset_data:p206"},
           {102, "KEY", "string:c[]"},
           {120, "PE_SURF", XT_SURFACE_HEADER "type:c data:p1027 tf:p100 internal_geom:p1028[]"},
           {121, "INT_PE_DATA", "geom_type:d real_array:p83 int_array:p82"},
           {122, "EXT_PE_DATA", "key:p102 real_array:p83 int_array:p82"},
           {124, "B_SURFACE", XT_SURFACE_HEADER "nurbs:p126 data:p125"},
           {125, "SURFACE_DATA",
            "original_uint:i original_vint:i extended_uint:i extended_vint:i self_int:u original_u_start:c "
            "original_u_end:c original_v_start:c original_v_end:c extended_u_start:c extended_u_end:c "
            "extended_v_start:c extended_v_end:c analytic_form_type:c swept_form_type:c spun_form_type:c "
            "blend_form_type:c analytic_form:p163 swept_form:p spun_form:p blend_form:p"},
           {126, "NURBS_SURF",
            "u_periodic:l v_periodic:l u_degree:n v_degree:n n_u_vertices:d n_v_vertices:d u_knot_type:u "
            "v_knot_type:u n_u_knots:d n_v_knots:d rational:l u_closed:l v_closed:l surface_form:u "
            "vertex_dim:n bspline_vertices:p45 u_knot_mult:p127 v_knot_mult:p127 u_knots:p128 "
            "v_knots:p128"},
           {127, "KNOT_MULT", "mult:n[]"},
           {128, "KNOT_SET", "knots:f[]"},
           {130, "PE_CURVE", XT_CURVE_HEADER "type:c data:p1027 tf:p100 internal_geom:p1028[]"},
           {133, "TRIMMED_CURVE",
            XT_CURVE_HEADER "basis_curve:p1008 point_1:v point_2:v parm_1:f parm_2:f"},
           {134, "B_CURVE", XT_CURVE_HEADER "nurbs:p136 data:p135"},
           {135, "CURVE_DATA", "self_int:u analytic_form:p184"},
           {136, "NURBS_CURVE",
            "degree:n n_vertices:d vertex_dim:n n_knots:d knot_type:u periodic:l closed:l rational:l "
            "curve_form:u bspline_vertices:p45 knot_mult:p127 knots:p128"},
           {137, "SP_CURVE",
            XT_CURVE_HEADER "surface:p1006 b_curve:p134 original:p1008 tolerance_to_original:f"},
           {141, "GEOMETRIC_OWNER", "owner:p1003 next:p141 previous:p141 shared_geometry:p1003"},
           {163, "HELIX_SU_FORM", "axis_pt:v axis_dir:v hand:c turns:i pitch:f gap:f tol:f"},
           {176, "PART_XMT_BLOCK",
            "n_entries:d index_map_offset:d index_map:p82 schema_embedding_map:p82 mesh_offset_data:p206 "
            "entries:p1005[]"},
           {184, "HELIX_CU_FORM", "axis_pt:v axis_dir:v point:v hand:c turns:i pitch:f tol:f"},
           {185, "POLYLINE_DATA", "n_pvecs:d closed:l base_parm:f pvec:p85"},
           {200, "POLYLINE", XT_CURVE_HEADER "data:p185"},
           {201, "MESH",
            XT_SURFACE_HEADER "mesh_box:b transform:p100 rcv_key:p rcv_index:d psm_imesh:p pff_imesh:p"},
           {204, "INTERSECTION_DATA", "uv_type:u values:f[]"},
           {229, "TRANSFORM_PRECISION", "rotation_matrix:f[9] translation_vector:v"},
       }},
      {32001,
       35102,
       {
           {10, "ASSEMBLY",
            "highest_node_id:d attributes_features:p1019 attribute_chains:p70 list:p70 surface:p1006 "
            "curve:p1008 point:p29 mesh:p1006 polyline:p1008 key:p102 res_size:f res_linear:f "
            "ref_instance:p11 next:p1005 previous:p1005 state:u owner:p101 type:u sub_instance:p11 "
            "mesh_offset_data:p206"},
           {12, "BODY",
            "highest_node_id:d attributes_features:p1019 attribute_chains:p70 surface:p1006 curve:p1008 "
            "point:p29 mesh:p1006 polyline:p1008 key:p102 res_size:f res_linear:f ref_instance:p11 "
            "next:p1005 previous:p1005 state:u owner:p1040 body_type:u nom_geom_state:u shell:p13 "
            "boundary_surface:p1006 boundary_curve:p1008 boundary_point:p29 boundary_mesh:p1006 "
            "boundary_polyline:p1008 region:p19 edge:p16 vertex:p18 index_map_offset:d index_map:p82 "
            "node_id_index_map:p82 schema_embedding_map:p82 child:p12 lowest_node_id:d "
            "mesh_offset_data:p206"},
           {19, "REGION",
            "node_id:d attributes_features:p1019 body:p12 next:p19 previous:p19 shell:p13 type:c owner:p12"},
           {80, "ATTRIB_DEF",
            "next:p80 identifier:p79 type_id:d actions:u[8] field_names:p99 legal_owners:l[14] fields:u[]"},
           {100, "TRANSFORM",
            "node_id:d owner:p1023 next:p100 previous:p100 rotation_matrix:f[9] translation_vector:v "
            "scale:f flag:d perspective_vector:v"},
           {229, "TRANSFORM_PRECISION", nullptr},
       }},
      {20000,
       32001,
       {
           {10, "ASSEMBLY",
            "highest_node_id:d attributes_features:p1019 attribute_chains:p70 list:p70 surface:p1006 "
            "curve:p1008 point:p29 key:p102 res_size:f res_linear:f ref_instance:p11 next:p1005 "
            "previous:p1005 state:u owner:p101 type:u sub_instance:p11"},
           {12, "BODY",
            XT_BODY_10004 " index_map_offset:d index_map:p82 node_id_index_map:p82 schema_embedding_map:p82"},
           {19, "REGION",
            "node_id:d attributes_features:p1019 body:p12 next:p19 previous:p19 shell:p13 type:c"},
       }},
      {13006,
       20000,
       {
           {12, "BODY", XT_BODY_10004},
           {38, "INTERSECTION", XT_CURVE_HEADER "surface:p1006[2] chart:p40 start:p41 end:p41"},
           {41, "LIMIT", "type:c hvec:h[]"},
           {70, "LIST",
            "node_id:d owner:p1013 next:p70 previous:p70 list_type:d list_length:d block_length:d "
            "size_of_entry:d list_block:p74 finger_block:p74 finger_index:d notransmit:l"},
           {74, "POINTER_LIS_BLOCK", "n_entries:d next_block:p74 entries:p[]"},
       }},
      {12006,
       13006,
       {
           {80, "ATTRIB_DEF", "next:p80 identifier:p79 type_id:d actions:u[8] legal_owners:l[13] fields:u[]"},
       }},
      {10004,
       12006,
       {
           {17, "HALFEDGE",
            "loop:p15 forward:p17 backward:p17 vertex:p18 other:p17 edge:p16 curve:p1008 next_at_vx:p17 "
            "sense:c"},
       }},
      {9008,
       10004,
       {
           {12, "BODY",
            "highest_node_id:d attributes_features:p1019 attribute_chains:p70 surface:p1006 curve:p1008 "
            "point:p29 key:p102 res_size:f res_linear:f ref_instance:p11 next:p1005 previous:p1005 state:u "
            "owner:p101 body_type:u shell:p13 boundary_surface:p1006 boundary_curve:p1008 "
            "boundary_point:p29 region:p19 edge:p16 vertex:p18"},
       }},
      {5059,
       9008,
       {
           {12, "BODY",
            "highest_node_id:d attributes_features:p1019 attribute_chains:p70 surface:p1006 curve:p1008 "
            "point:p29 res_size:f res_linear:f key:p102 state:u ref_instance:p11 next:p1005 previous:p1005 "
            "body_type:u shell:p13 boundary_surface:p1006 boundary_curve:p1008 boundary_point:p29"},
           {13, "SHELL", "node_id:d attributes_features:p1019 body:p12 next:p13 face:p14 edge:p16 vertex:p18"},
           {14, "FACE",
            "node_id:d attributes_features:p1019 next:p14 previous:p14 loop:p15 shell:p13 surface:p1006 "
            "sense:c tolerance:f next_on_surface:p14 previous_on_surface:p14"},
           {16, "EDGE",
            "node_id:d attributes_features:p1019 halfedge:p17 previous:p16 next:p16 curve:p1008 "
            "tolerance:f next_on_curve:p16 previous_on_curve:p16"},
           {17, "HALFEDGE", "loop:p15 forward:p17 backward:p17 vertex:p18 other:p17 edge:p16 curve:p1008"},
           {18, "VERTEX",
            "node_id:d attributes_features:p1019 halfedge:p17 previous:p18 next:p18 point:p29 tolerance:f"},
           {19, "REGION", nullptr},
           {40, "CHART",
            "base_parameter:f chart_count:d chordal_error:f angular_error:f parameter_error:f[2] hvec:h[]"},
           {41, "LIMIT", "type:c hvec:h[]"},
           {70, "LIST",
            "node_id:d owner:p1013 next:p70 previous:p70 list_type:d list_length:d block_length:d "
            "size_of_entry:d list_block:p74 finger_block:p74 finger_index:d"},
           {80, "ATTRIB_DEF", "next:p80 type_id:d identifier:p79 actions:u[8] legal_owners:l[12] fields:u[]"},
       }},
  };
  return specs;
}

#undef XT_CURVE_HEADER
#undef XT_SURFACE_HEADER
#undef XT_BODY_10004

}  // namespace

// Builds the Schema objects from the specs above (once, on first use).
struct SchemaBuilder {
  // Turns one table row into a finished layout. A row that ParseFieldSpec or Finish() rejects
  // throws std::logic_error, so it shows up at the first schema lookup of the run, whichever
  // schema was asked for. The field string must not be null; All() deals with null rows before it
  // gets here.
  static LayoutPtr MakeLayout(const TypeSpec& spec) {
    auto layout = std::make_shared<NodeLayout>();
    layout->type = spec.type;
    layout->name = spec.name;
    // Views the literal without copying it; the loop shortens the view from the front until no
    // field is left.
    std::string_view rest(spec.fields);
    while (!rest.empty()) {
      const size_t start = rest.find_first_not_of(' ');
      // Reached when just spaces remain, as after a header macro with nothing behind it. Without
      // this exit the loop would go on with an npos offset.
      if (start == std::string_view::npos) break;
      rest.remove_prefix(start);
      // For the last field find gives npos, and min cuts that down to the remaining length. The
      // remove_prefix call below needs this, because removing more than the view holds is
      // undefined.
      const size_t end = std::min(rest.find(' '), rest.size());
      FieldDef field;
      // The spec handed over contains no spaces. For example, "surface:p1006[2]" yields name
      // surface, type p, ptrClass 1006 and count 2, which Finish() counts as two items.
      if (!ParseFieldSpec(rest.substr(0, end), field))
        throw std::logic_error("bad field in the layout table of " + layout->name);
      layout->fields.push_back(std::move(field));
      rest.remove_prefix(end);
    }
    // Has to run after the last push_back, since it sizes offset from fields and checks that a
    // variable-length field comes last. The returned pointer is to const, so the schemas sharing
    // the layout cannot change it through that pointer.
    if (!layout->Finish()) throw std::logic_error("variable field not last in " + layout->name);
    return layout;
  }

  // Gives the one map of schemas, keyed by number and built on first use. The lookups below only
  // read it, so the Schema pointers and references they hand out stay valid after the build.
  static std::map<int, Schema>& All() {
    static std::map<int, Schema> all;
    static std::once_flag once;
    // When several threads make the first call together, one builds and the others wait for it to
    // finish. If the build throws, the flag stays unset, the exception reaches the caller and the
    // next call tries again.
    std::call_once(once, [] {
      for (const SchemaSpec& spec : SchemaSpecs()) {
        Schema schema;
        // Schema has no public setters; the builder can write number_ and layouts_ because Schema
        // declares it a friend.
        schema.number_ = spec.number;
        // Copies the map but not the layouts behind it: the entries are shared pointers, so a type
        // that no row changes is one NodeLayout object used by several schemas. Replacing or
        // erasing an entry below touches this schema's map alone and leaves the newer schema as it
        // was.
        if (spec.newer != 0) schema.layouts_ = all.at(spec.newer).layouts_;
        for (const TypeSpec& t : spec.types) {
          // A null row takes an inherited type away, after which Find() gives null for it.
          // TRANSFORM_PRECISION (229) goes in 32001 and so is absent from the older schemas too;
          // REGION (19) goes in 5059.
          if (t.fields == nullptr)
            schema.layouts_.erase(t.type);
          else
            schema.layouts_[t.type] = MakeLayout(t);
        }
        // The entry has to be stored before the next round, which may copy from it. The map sorts
        // by number whatever the order of the entries, and NearestSchema and KnownSchemaNumbers
        // depend on that.
        all.emplace(spec.number, std::move(schema));
      }
    });
    return all;
  }
};

// Matches exact numbers only: 13006 is found, while 13007 gives null. The result points into the
// static map, so the caller does not own it and must not delete it.
const Schema* FindSchema(int number) {
  auto& all = SchemaBuilder::All();
  auto it = all.find(number);
  return it == all.end() ? nullptr : &it->second;
}

// Steps back one entry from the first newer schema. For 14000 that newer schema is 20000, so 13006
// is returned; 13006 itself also gives 13006; 40000 has no newer schema, and stepping back from
// the end gives 35102.
const Schema& NearestSchema(int number) {
  auto& all = SchemaBuilder::All();
  auto it = all.upper_bound(number);  // first schema newer than the number
  // The number is below every table, for example 4000, so the oldest schema, 5059, is returned.
  // The first entry has no predecessor, so std::prev must not be reached in this case.
  if (it == all.begin()) return it->second;
  return std::prev(it)->second;
}

// The ascending order comes from the map's keys, so the list starts with 5059 and ends with 35102.
// The caller gets its own copy.
std::vector<int> KnownSchemaNumbers() {
  std::vector<int> numbers;
  for (const auto& [n, s] : SchemaBuilder::All()) numbers.push_back(n);
  return numbers;
}

// The pointer is dereferenced without a test, so the tables must keep an entry for 13006. Changing
// the constant in the header calls for a matching entry.
const Schema& BaseSchema() { return *FindSchema(kBaseSchemaNumber); }
// Relies in the same way on an entry for 35102. NodeTypeName takes its names from this schema.
const Schema& CurrentSchema() { return *FindSchema(kCurrentSchemaNumber); }

// The count written after a base-schema key by current writers.
int MaxNodeTypes() { return 231; }

namespace {

// Lists exactly the types whose rows start with XT_SURFACE_HEADER. A new surface type needs adding
// here as well as in the table, otherwise ClassAccepts refuses it as the target of a p1006 field.
bool IsSurfaceType(int t) {
  switch (t) {
    case 50: case 51: case 52: case 53: case 54: case 56: case 59: case 60: case 67: case 68:
    case 120: case 124: case 201:
      return true;
    default:
      return false;
  }
}

// The counterpart for rows that start with XT_CURVE_HEADER; a new curve type has to be added here
// too, or p1008 fields will not accept it.
bool IsCurveType(int t) {
  switch (t) {
    case 30: case 31: case 32: case 38: case 130: case 133: case 134: case 137: case 200:
      return true;
    default:
      return false;
  }
}

// Covers the nodes whose single field is a variable-length values array. Type 98 stands apart
// because its number lies outside the run from 82 to 89.
bool IsValuesType(int t) { return (t >= 82 && t <= 89) || t == 98; }

}  // namespace

// Compares type numbers only and does not look at a schema, so it can accept a type that a given
// older schema has no layout for. Callers that need the layout must still test the result of
// Find(). For class 1006, type 52 (CONE) is accepted and type 31 (CIRCLE) is refused.
bool ClassAccepts(int ptrClass, int t) {
  if (ptrClass == 0) return true;
  // Below 1000 the class is itself a node type, so p15 accepts type 15 and nothing else.
  if (ptrClass < 1000) return t == ptrClass;
  switch (ptrClass) {
    // Used by both p1003 fields of GEOMETRIC_OWNER. Besides surfaces and curves it admits points
    // (29), transforms (100) and type 222.
    case 1003: return t == 222 || IsSurfaceType(t) || IsCurveType(t) || t == 29 || t == 100;
    case 1005: return t == 12 || t == 10;
    case 1006: return IsSurfaceType(t);
    // The owner of a surface can be a face, a body, an assembly or the world node. The owner
    // classes for curves (1010) and points (1011) keep the last three and replace the face with
    // edge or halfedge, and with vertex.
    case 1007: return t == 14 || t == 12 || t == 10 || t == 101;
    case 1008: return IsCurveType(t);
    case 1010: return t == 16 || t == 17 || t == 12 || t == 10 || t == 101;
    case 1011: return t == 18 || t == 12 || t == 10 || t == 101;
    // Newer LIST layouts write finger_block as p1012 and older ones as p74; both accept just type
    // 74, so the check gives the same answer for either.
    case 1012: return t == 74;
    case 1013: return t == 12 || t == 10 || t == 101;
    // The range 10 to 19 takes in the part, instance and topology nodes, including HALFEDGE (17).
    // Class 1017 below is narrower: it names its types one by one and leaves out 10, 12, 13 and
    // 17.
    case 1015:
      return (t >= 10 && t <= 19) || IsSurfaceType(t) || IsCurveType(t) || t == 29 || t == 90;
    case 1016: return t == 12 || t == 10;
    case 1017:
      return t == 11 || t == 14 || t == 19 || t == 15 || t == 16 || t == 18 || IsSurfaceType(t) ||
             IsCurveType(t) || t == 29 || t == 90;
    case 1018: return IsValuesType(t);
    // Attributes, features and feature members share this class, so a chain linked by p1019 fields
    // can mix the three. Code that walks such a chain must check the type of each node before
    // reading its fields.
    case 1019: return t == 81 || t == 90 || t == 91;
    case 1023: return t == 11 || t == 101;
    case 1027: return t == 121 || t == 122;
    case 1028: return IsSurfaceType(t) || IsCurveType(t);
    // Owner of an edge or vertex in the newer layouts: a shell or the body itself.
    case 1029: return t == 13 || t == 12;
    case 1037: return t == 84 || t == 98;
    // From 32001 on, a body can be owned by another body as well as by the world node; the older
    // layouts write the owner as p101, which admits the world alone.
    case 1040: return t == 101 || t == 12;
    // A class of 1000 or more without a case above accepts every type, so a true result for it
    // says nothing about whether the target fits.
    default:
      // Classes of mesh, lattice and schema-map data: not checked further.
      return true;
  }
}

// The name comes from the newest layouts whatever schema a file uses, so a type is named the same
// way for all files. A type without a layout there falls through to its number: 222 gives "type
// 222".
std::string NodeTypeName(int type) {
  // Type 1 has no row in the tables, so without this test it would come out as "type 1".
  if (type == 1) return "TERMINATOR";
  // Find() returns a reference to a null pointer for an unknown type, so the condition tests for a
  // missing layout and binds the found one in a single step.
  if (const LayoutPtr& layout = CurrentSchema().Find(type)) return layout->name;
  return "type " + std::to_string(type);
}

}  // namespace kivu::pk::xt
