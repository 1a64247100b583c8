// QV handle of any kernel entity, the owner of the recognizers' attributes.
#pragma once

#include "MIL/para/MDL/MILEntity.h"

class QVEntity : public MILEntity {
public:
    MIL_HANDLE_BASICS(QVEntity, MILEntity)
    QVEntity(const MILEntity& other) : MILEntity(other.GetTag()) {}
};
