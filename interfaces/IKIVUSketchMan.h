// The sketch manager of a host view: 3-D sketches that the add-on draws profiles into.
#pragma once

class IKIVUEnt;

class IKIVUSketchMan {
public:
    virtual ~IKIVUSketchMan() {}

    // A new, empty 3-D sketch (identifier 0) kept by the manager.
    virtual IKIVUEnt* Create3DSketch() = 0;
    // Deletes every sketch, clears the active view's selection and redraws its sketches.
    virtual int ClearSketches() = 0;
};
