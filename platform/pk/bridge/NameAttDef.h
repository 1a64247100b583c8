// The system attribute definition of entity names, as the bridge and STEP import use it.
// Plain C++ (no OCCT).
#pragma once

#include "pk/store/Store.h"

namespace kivu::pk::bridge {

// The definition of the name attribute (SDL/TYSA_NAME, type 8017: one string field, allowed on most
// entities), made in the session when it does not exist yet. Names stay with their owner when it is
// transformed, split or changed (actions all "do nothing").
store::Tag NameAttDef(store::Session& session);

}  // namespace kivu::pk::bridge
