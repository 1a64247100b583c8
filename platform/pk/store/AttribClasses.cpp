#include "pk/store/AttribClasses.h"

namespace kivu::pk::store {

namespace {

constexpr int N = static_cast<int>(AttAction::DoNothing);
constexpr int D = static_cast<int>(AttAction::Delete);
constexpr int T = static_cast<int>(AttAction::Transform);
constexpr int P = static_cast<int>(AttAction::Propagate);
constexpr int K = static_cast<int>(AttAction::KeepSubDominant);
constexpr int E = static_cast<int>(AttAction::KeepIfEqual);

// Per class, the actions on: rotate, scale, translate, reflect, split, merge, transfer, change.
//  1  left alone by every event; kept on every face or edge a split makes, the dominant one kept on a merge
//  2  deleted by any change of its owner
//  3  transformed with its owner
//  4  deleted when its owner moves or changes; kept on every face or edge a split makes
//  5  deleted by scaling; left alone by rigid motions
//  6  left alone by every event; kept on every face or edge a split makes, kept on a merge when equal
//  7  transformed with its owner; kept on every face or edge a split makes, kept on a merge when equal
constexpr std::array<std::array<int, 8>, 7> kActions = {{
    {N, N, N, N, P, K, N, N},
    {D, D, D, D, D, D, D, D},
    {T, T, T, T, P, K, N, N},
    {D, D, D, D, P, K, D, D},
    {N, D, N, N, P, K, N, N},
    {N, N, N, N, P, E, N, N},
    {T, T, T, T, P, E, N, N},
}};

constexpr PK_ATTDEF_class_t kClassTokens[7] = {PK_ATTDEF_class_01_c, PK_ATTDEF_class_02_c, PK_ATTDEF_class_03_c,
                                               PK_ATTDEF_class_04_c, PK_ATTDEF_class_05_c, PK_ATTDEF_class_06_c,
                                               PK_ATTDEF_class_07_c};

struct FieldToken {
  PK_ATTRIB_field_t token;
  FieldType type;
};
constexpr FieldToken kFields[] = {
    {PK_ATTRIB_field_integer_c, FieldType::Integer},      {PK_ATTRIB_field_real_c, FieldType::Real},
    {PK_ATTRIB_field_string_c, FieldType::String},        {PK_ATTRIB_field_vector_c, FieldType::Vector},
    {PK_ATTRIB_field_coordinate_c, FieldType::Coordinate}, {PK_ATTRIB_field_direction_c, FieldType::Direction},
    {PK_ATTRIB_field_axis_c, FieldType::Axis},            {PK_ATTRIB_field_tag_c, FieldType::Tag},
    {PK_ATTRIB_field_pointer_c, FieldType::Pointer},      {PK_ATTRIB_field_unicode_c, FieldType::UString},
};

}  // namespace

bool ActionsOfClass(PK_ATTDEF_class_t cls, std::array<int, 8>& actions) {
  for (int i = 0; i < 7; ++i)
    if (kClassTokens[i] == cls) {
      actions = kActions[static_cast<std::size_t>(i)];
      return true;
    }
  return false;
}

PK_ATTDEF_class_t ClassOfActions(const std::array<int, 8>& actions) {
  for (int i = 0; i < 7; ++i)
    if (kActions[static_cast<std::size_t>(i)] == actions) return kClassTokens[i];
  return PK_ATTDEF_class_01_c;
}

bool FieldTypeOfToken(PK_ATTRIB_field_t token, FieldType& type) {
  for (const FieldToken& f : kFields)
    if (f.token == token) {
      type = f.type;
      return true;
    }
  return false;
}

PK_ATTRIB_field_t TokenOfFieldType(FieldType type) {
  for (const FieldToken& f : kFields)
    if (f.type == type) return f.token;
  return PK_ATTRIB_field_integer_c;
}

PK_CLASS_t ClassOfOwnerIndex(int index) {
  switch (static_cast<OwnerIndex>(index)) {
    case OwnerIndex::Assembly: return PK_CLASS_assembly;
    case OwnerIndex::Instance: return PK_CLASS_instance;
    case OwnerIndex::Body: return PK_CLASS_body;
    case OwnerIndex::Shell: return PK_CLASS_shell;
    case OwnerIndex::Face: return PK_CLASS_face;
    case OwnerIndex::Loop: return PK_CLASS_loop;
    case OwnerIndex::Edge: return PK_CLASS_edge;
    case OwnerIndex::Vertex: return PK_CLASS_vertex;
    case OwnerIndex::Group: return PK_CLASS_group;
    case OwnerIndex::Surface: return PK_CLASS_surf;
    case OwnerIndex::Curve: return PK_CLASS_curve;
    case OwnerIndex::Point: return PK_CLASS_point;
    case OwnerIndex::Region: return PK_CLASS_region;
    case OwnerIndex::Fin: return PK_CLASS_fin;
    default: return PK_CLASS_null;
  }
}

}  // namespace kivu::pk::store
