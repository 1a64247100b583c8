/*
 * Rewraps MDLBody's copy as a MILBody and forwards imprinting to ImprintBodyOnCopies.
 */
#include "MIL/para/MDL/MILBody.h"

MILBody MILBody::Copy() const { return MILBody(MDLBody::Copy().GetValue().GetTag()); }

MILResult<int> MILBody::ImprintBody(const MILBody& tool, QVTagList& edges) const {
    return ImprintBodyOnCopies(*this, tool, edges);
}
