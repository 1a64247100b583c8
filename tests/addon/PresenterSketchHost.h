// A presenter test host whose view has a sketch manager: every 3-D sketch it makes records the
// sketch lines drawn into it.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "AddonUiFixtures.h"
#include "interfaces/IKIVUSketchMan.h"

namespace uitest {

// A 3-D sketch entity that keeps the lines (shape 101) drawn into it.
class RecordingSketch : public kivu::test::TestEnt {
public:
    RecordingSketch() : TestEnt(5, 0) {}
    IKIVUEnt* CreateSketchEntity(int shape, const double* points) override {
        if (shape == 101 && points) m_lines.push_back({points[0], points[1], points[2], points[3], points[4], points[5]});
        return nullptr;
    }
    void SetOwnMaterial(int value) override { m_ownMaterial = value; }
    std::vector<std::array<double, 6>> m_lines;
    int m_ownMaterial = 0;
};

class RecordingSketchManager : public IKIVUSketchMan {
public:
    IKIVUEnt* Create3DSketch() override {
        m_sketches.push_back(std::make_unique<RecordingSketch>());
        return m_sketches.back().get();
    }
    int ClearSketches() override {
        m_sketches.clear();
        return 1;
    }
    std::vector<std::unique_ptr<RecordingSketch>> m_sketches;
};

class SketchView : public kivu::test::TestView {
public:
    IKIVUSketchMan* GetSketchManager() override { return &m_manager; }
    RecordingSketchManager m_manager;
};

class SketchHost : public UiHost {
public:
    IKIVUView* GetActiveView() override { return &m_sketchView; }
    SketchView m_sketchView;
};

}  // namespace uitest
