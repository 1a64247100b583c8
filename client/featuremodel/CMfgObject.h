// Root of the machining feature model: features, the feature container and the feature-model
// manager derive from it. It carries no data.
#pragma once

class CMfgObject {
public:
    CMfgObject() = default;
    virtual ~CMfgObject() = default;
};
