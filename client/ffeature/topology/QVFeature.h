// The polymorphic base of the recognizers' result objects, with the named-value list of QVObject.
#pragma once

#include "featuremodel/QVObject.h"

class QVFeature : public QVObject {
public:
    QVFeature() = default;
    ~QVFeature() override = default;
};
