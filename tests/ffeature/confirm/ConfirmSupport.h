// Support of the clue and set-up tests: the recognition switches restored after each test, a
// classified recognition body over a fixture, and its faces found by position.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "ConfirmFixtures.h"
#include "ffeature/control/AqvControls.h"
#include "ffeature/topology/AqvBody.h"
#include "ffeature/topology/AqvGlobals.h"

namespace cftest {

// Saves every int switch and puts it back on destruction. Starts from the switches the automatic
// milling road sets: subtypes preferred, blind and through on, double blind off, the rest at their
// defaults.
class Switches {
public:
    Switches() {
        for (int c : Numbers()) {
            int v = 0;
            aqv_get_control_state(c, v);
            m_saved.emplace_back(c, v);
        }
        for (int c : Numbers()) aqv_set_control_state(c, Default(c));
        Set(AQV_CTRL_FeatureSubTypePreference, 1);
        Set(AQV_CTRL_BlindType, 1);
        Set(AQV_CTRL_ThroughType, 1);
    }
    ~Switches() {
        for (const auto& [c, v] : m_saved) aqv_set_control_state(c, v);
    }
    void Set(int control, int value) { aqv_set_control_state(control, value); }

    static std::vector<int> Numbers() {
        std::vector<int> out;
        for (int c = 0; c <= 5; ++c) out.push_back(c);
        for (int c = 100; c <= 107; ++c) out.push_back(c);
        for (int c = 150; c <= 154; ++c) out.push_back(c);
        for (int c = 200; c <= 202; ++c) out.push_back(c);
        for (int c = 300; c <= 306; ++c) out.push_back(c);
        for (int c = 400; c <= 413; ++c)
            if (c != 410) out.push_back(c);
        return out;
    }
    static int Default(int c) { return c == 404 || c == 407 ? 1 : 0; }

private:
    std::vector<std::pair<int, int>> m_saved;
};

// A fixture's recognition body, classified.
struct Classified {
    explicit Classified(int part) : tag(part), globals(std::make_unique<aqv_globals>()), body(std::make_unique<AQV_BODY>(part)) {
        EXPECT_EQ(body->init_dts(), 1);
    }
    // The recognition face of the kernel face nearest the point.
    AQV_FACE* At(double x, double y, double z) const { return body->find_face(FaceNear(tag, x, y, z)); }
    std::set<AQV_FACE*> AtAll(std::initializer_list<std::vector<double>> points) const {
        std::set<AQV_FACE*> out;
        for (const auto& p : points) out.insert(At(p[0], p[1], p[2]));
        return out;
    }

    int tag;
    std::unique_ptr<aqv_globals> globals;
    std::unique_ptr<AQV_BODY> body;
};

// The first inner loop of the face.
inline AQV_LOOP* InnerLoop(AQV_FACE* face) {
    for (AQV_LOOP* l = face->m_loops; l; l = l->m_next)
        if (!l->m_outer) return l;
    return nullptr;
}

inline std::set<AQV_FACE*> AsSet(AQV_Lin_List& list) {
    std::set<AQV_FACE*> out;
    for (int i = 0; i < list.num_entry(); ++i) out.insert(static_cast<AQV_FACE*>(list[i]));
    return out;
}

}  // namespace cftest
