#include "MIL/para/MDL/MILBody.h"

MILBody MILBody::Copy() const { return MILBody(MDLBody::Copy().GetValue().GetTag()); }
