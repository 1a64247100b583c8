/*
 * Hands each query to the MIL layer and passes on only the value or the tag, so the status that
 * would tell why a call failed is dropped here.
 */
#include "MIL/para/MDL/QVBody.h"

QVBody QVBody::Copy() const { return QVBody(MILBody::Copy().GetTag()); }

int QVBody::GetNumFaces() const { return MILBody::GetNumFaces().GetValue(); }

int QVBody::GetMassProperties(QVPosition* centre, double* amount, double* periphery, double* mass, double* Ixx,
                              double* Iyy, double* Izz, double* Ixy, double* Ixz, double* Iyz) const {
    return MILBody::GetMassProperties(centre, amount, periphery, mass, Ixx, Iyy, Izz, Ixy, Ixz, Iyz).GetValue();
}

QVBody& QVBody::CopyOrNull(QVBody& out) const {
    out = IsNull() ? QVBody() : Copy();
    return out;
}
