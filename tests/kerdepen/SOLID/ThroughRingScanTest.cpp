// The ring scan of the through-feature clues on hand-made link rings (faces, loops and co-edges
// with their convexities and corner kinds set, so that nothing asks the kernel): the runs of one
// class are handed to the builder from the run of the ring's first link on, once each and only
// when a link qualifies; the first builder answer ends the scan; skipped links join the run they
// lie in and never qualify; later rings are scanned while they are outer loops.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ffeature/control/AqvControls.h"
#include "ffeature/topology/AqvCoEdge.h"
#include "ffeature/topology/AqvFace.h"
#include "kerdepen/SOLID/ThroughRingScan.h"

namespace {

// A link of a hand-made ring: its class (convexity 1 or 0), whether it qualifies (start corner
// kind 1) and whether it has a face across (a partner on a second face).
struct Link {
    int cls;
    bool qualifies = false;
    bool across = true;
};

// A face with one loop per ring (the first and those marked outer are outer loops); the faces
// across are kept beside it.
struct RingFace {
    std::unique_ptr<AQV_FACE> face = std::make_unique<AQV_FACE>(0, 0, 0);
    std::vector<std::unique_ptr<AQV_FACE>> across;
    std::vector<std::vector<AQV_COEDGE*>> links;

    void AddRing(const std::vector<Link>& ring, bool outer) {
        auto* loop = new AQV_LOOP(0);
        loop->m_face = face.get();
        loop->m_outer = outer ? 1 : 0;
        // A face across counts only with a tag; none of them is asked of the kernel.
        auto other = std::make_unique<AQV_FACE>(1000 + static_cast<int>(across.size()), 0, 0);
        auto* otherLoop = new AQV_LOOP(0);
        otherLoop->m_face = other.get();
        other->m_loops = otherLoop;
        std::vector<AQV_COEDGE*> made;
        AQV_COEDGE* previous = nullptr;
        AQV_COEDGE* otherPrevious = nullptr;
        for (const Link& l : ring) {
            auto* c = new AQV_COEDGE(0, previous, nullptr, l.cls);
            c->m_loop = loop;
            c->set_start_corner_kind(l.qualifies ? 1 : 0);
            c->set_end_corner_kind(0);
            if (!loop->m_ring) loop->m_ring = c;
            if (l.across) {
                auto* p = new AQV_COEDGE(0, otherPrevious, nullptr, l.cls);
                p->m_loop = otherLoop;
                p->set_start_corner_kind(0);
                p->set_end_corner_kind(0);
                if (!otherLoop->m_ring) otherLoop->m_ring = p;
                AQV_COEDGE::link(c, p);
                otherPrevious = p;
            }
            made.push_back(c);
            previous = c;
        }
        Close(loop);
        Close(otherLoop);
        if (!face->m_loops) {
            face->m_loops = loop;
        } else {
            AQV_LOOP* last = face->m_loops;
            while (last->m_next) last = last->m_next;
            last->m_next = loop;
        }
        across.push_back(std::move(other));
        links.push_back(made);
    }

    static void Close(AQV_LOOP* loop) {
        AQV_COEDGE* first = loop->m_ring;
        if (!first) return;
        AQV_COEDGE* last = first;
        while (last->m_next) last = last->m_next;
        last->set_next(first);
        first->set_previous(last);
    }

    // "r:i-j" for a run of ring r from link i to link j.
    std::string Name(AQV_COEDGE* first, AQV_COEDGE* last) const {
        for (std::size_t r = 0; r < links.size(); ++r)
            for (std::size_t i = 0; i < links[r].size(); ++i)
                if (links[r][i] == first)
                    for (std::size_t j = 0; j < links[r].size(); ++j)
                        if (links[r][j] == last) return std::to_string(r) + ":" + std::to_string(i) + "-" + std::to_string(j);
        return "?";
    }
};

class ThroughRingScan : public ::testing::Test {
protected:
    void SetUp() override { aqv_get_control_state(AQV_CTRL_FilletedFeature, m_filleted); }
    void TearDown() override { aqv_set_control_state(AQV_CTRL_FilletedFeature, m_filleted); }
    int m_filleted = 0;
};

TEST_F(ThroughRingScan, QualifyingRunsGoToTheBuilderOnceEachFromTheRunOfTheFirstLink) {
    struct Case {
        const char* name;
        std::vector<std::vector<Link>> rings;  // the first outer; later ones outer unless listed inner
        int innerFrom;                         // rings from this index on are inner loops
        bool filleted;
        int answerAt;  // the builder's call (from 1) that answers 7; 0: it never answers
        std::vector<std::string> calls;
    };
    const Link a{1}, aq{1, true}, b{0}, bq{0, true};
    const Link skippedQualifying{1, true, false};
    const std::vector<Case> cases = {
        {"one class: one run, one call", {{a, a, aq, a}}, 9, false, 0, {"0:0-3"}},
        {"no qualifying link: no call", {{a, a, b, b}}, 9, false, 0, {}},
        {"the run round the first link comes first", {{a, aq, bq, b, a}}, 9, false, 0, {"0:4-1", "0:2-3"}},
        {"runs in ring order, those without a qualifying link passed over",
         {{b, aq, a, b, bq, a}}, 9, false, 0, {"0:1-2", "0:3-4"}},
        {"the first answer ends the scan", {{a, aq, bq, b, a}, {aq, b}}, 9, false, 1, {"0:4-1"}},
        {"a skipped link joins its run and does not qualify",
         {{a, skippedQualifying, a, b}, {aq, skippedQualifying, a, bq}}, 9, true, 0, {"1:0-2", "1:3-3"}},
        {"without the switch nothing is skipped", {{a, skippedQualifying, a, b}}, 9, false, 0, {"0:0-2"}},
        {"later outer rings are scanned, the scan stops at an inner one",
         {{a, b}, {aq, b}, {bq, a}, {aq, aq}}, 2, false, 0, {"1:0-0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aqv_set_control_state(AQV_CTRL_FilletedFeature, c.filleted ? 1 : 0);
        RingFace part;
        for (std::size_t r = 0; r < c.rings.size(); ++r) part.AddRing(c.rings[r], static_cast<int>(r) < c.innerFrom);
        std::vector<std::string> calls;
        WQCAffUpdate* out = reinterpret_cast<WQCAffUpdate*>(&part);
        const int r = ScanThroughRings(part.face.get(), out, [&](AQV_COEDGE* first, AQV_COEDGE* last, WQCAffUpdate*&) {
            calls.push_back(part.Name(first, last));
            return static_cast<int>(calls.size()) == c.answerAt ? 7 : 0;
        });
        EXPECT_EQ(r, c.answerAt ? 7 : 0);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(out, nullptr);
    }
}

TEST_F(ThroughRingScan, NoFaceNoLoopsOrARingLessLoopGiveNothing) {
    aqv_set_control_state(AQV_CTRL_FilletedFeature, 0);
    int calls = 0;
    auto build = [&](AQV_COEDGE*, AQV_COEDGE*, WQCAffUpdate*&) { return ++calls; };
    WQCAffUpdate* out = nullptr;
    EXPECT_EQ(ScanThroughRings(nullptr, out, build), 0);
    AQV_FACE bare(0, 0, 0);
    EXPECT_EQ(ScanThroughRings(&bare, out, build), 0);
    // A first loop without a ring and no further loop.
    AQV_FACE ringless(0, 0, 0);
    auto* loop = new AQV_LOOP(0);
    loop->m_face = &ringless;
    loop->m_outer = 1;
    ringless.m_loops = loop;
    out = reinterpret_cast<WQCAffUpdate*>(&ringless);
    EXPECT_EQ(ScanThroughRings(&ringless, out, build), 0);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(calls, 0);
}

}  // namespace
