// How the interface's attribute-definition classes and field-type tokens map onto the store's
// definitions: the class of a definition fixes what happens to its attributes on each event.
#pragma once

#include <array>

#include "pk/api/pk_tokens.h"
#include "pk/store/Store.h"

namespace kivu::pk::store {

// The actions (per AttEvent) of an attribute-definition class token; false for an unknown token.
bool ActionsOfClass(PK_ATTDEF_class_t cls, std::array<int, 8>& actions);
// The class token whose actions are `actions`, or PK_ATTDEF_class_01_c when none matches exactly
// (definitions read from part files keep the file's actions).
PK_ATTDEF_class_t ClassOfActions(const std::array<int, 8>& actions);

bool FieldTypeOfToken(PK_ATTRIB_field_t token, FieldType& type);
PK_ATTRIB_field_t TokenOfFieldType(FieldType type);

// The entity class of an owner index (abstract PK_CLASS_surf / PK_CLASS_curve for geometry; 0 for
// the unnamed indices).
PK_CLASS_t ClassOfOwnerIndex(int index);

}  // namespace kivu::pk::store
