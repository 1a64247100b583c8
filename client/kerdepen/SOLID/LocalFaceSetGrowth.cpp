/*
 * Grows picked face tags into a larger set by crossing from the coedges of a face's loops to their
 * partners. One Grower serves all non-zero seeds of a call: OneStep fills a fresh list per seed,
 * which is then merged into the result, while Repeat works off a pending stack until it is empty
 * or the step bound is reached. Both take inner loops before outer ones, where OuterLoopClass
 * decides whether all faces across are taken or runs of coedges turning one way select them. The
 * order matters, because several rules skip faces already listed.
 */
#include "kerdepen/SOLID/LocalFaceSetGrowth.h"

#include <algorithm>
#include <cmath>

#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/QVFace.h"
#include "ffeature/control/AqvControls.h"
#include "geometry/QVTolerance.h"
#include "kerdepen/SOLID/DeleteFaceTopology.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/FaceSurfaceParams.h"

using namespace deleteface;

namespace {

// Faces a growth may visit: every face of the body at most once per pass, so a bound far beyond
// any body keeps a broken topology from running on.
constexpr int kMaxGrowthSteps = 1 << 22;

bool Has(const std::vector<int>& list, int tag) { return std::find(list.begin(), list.end(), tag) != list.end(); }

// Appends the face unless it is there: 1 when it was appended.
int AddNew(std::vector<int>& list, int face) {
    // Tag 0 means there is no face across, so it is turned away here and callers need not test for
    // it.
    if (face == 0 || Has(list, face)) return 0;
    list.push_back(face);
    return 1;
}

int IsConvex(const QVCoEdge& c) {
    const int code = c.GetConvexity();
    return code == 0 || code == 2 ? 1 : 0;
}

int IsOuter(int loop) { return loop != 0 && MILLoop(loop).IsExternal().GetValue() == 1 ? 1 : 0; }

int HasConvexCoEdge(int loop) {
    for (int c : LoopCoEdges(QVLoop(loop)))
        if (IsConvex(QVCoEdge(c))) return 1;
    return 0;
}

int AllConvex(int loop) {
    // A loop without coedges passes as all convex while HasConvexCoEdge gives 0 for it, so the
    // mixed-loop tests in OneStep and Repeat let it through.
    for (int c : LoopCoEdges(QVLoop(loop)))
        if (!IsConvex(QVCoEdge(c))) return 0;
    return 1;
}

int FaceAcross(const QVCoEdge& c) { return FaceOf(Partner(c)); }

// 1: every neighbour loop across is an outer loop without a convex join to it, or the first one
// decisive is a one-edge outer loop; 3: a neighbour loop across is an inner loop, or an outer loop
// of more edges met at a convex edge.
int OuterLoopClass(int loop) {
    // The first coedge that decides ends the walk, so the order of coedges can change the class.
    // The edge count is tested before convexity: a one-edge outer loop across gives 1 even when it
    // is met at a convex edge.
    for (int c : LoopCoEdges(QVLoop(loop))) {
        const QVCoEdge ce(c);
        const int across = LoopOf(Partner(ce));
        if (!IsOuter(across)) return 3;
        if (MILLoop(across).GetEdgeCount().GetValue() == 1) return 1;
        if (IsConvex(ce)) return 3;
    }
    return 1;
}

QVPosition StartOf(const QVCoEdge& c) { return c.MILCoEdge::GetStartPos().GetValue(); }
QVPosition EndOf(const QVCoEdge& c) { return c.MILCoEdge::GetEndPos().GetValue(); }

// 1 when a and b are not parallel and their turn, seen against the normal, is clockwise.
int TurnsAgainst(const QVVector& a, const QVVector& b, const QVVector& normal) {
    // With normal (0,0,1), a = (1,0,0) and b = (0,-1,0) the cross product is (0,0,-1), its dot
    // product with the normal is -1, and the result is 1; b = (0,1,0) gives +1 and 0. A zero
    // vector counts as parallel.
    const QVVector c = a * b;
    if (c.len() <= QV_RESNOR) return 0;
    return (c / c.len()) % normal <= -QV_RESABS ? 1 : 0;
}

int SharesEdge(int a, int b) { return a != 0 && b != 0 && AreFacesAdjacent(MILFace(a), MILFace(b)) ? 1 : 0; }

// Extends the chain of coedges of one loop backwards and forwards over coedges that keep turning
// the same way as the chain's chord, while the faces across them meet one another.
void ExtendCoEdgeChain(std::vector<int>& chain) {
    const QVFace owner(FaceOf(QVCoEdge(chain.front())));
    // Each round adds one coedge or returns, and no coedge enters twice, so the loop's coedge
    // count is enough rounds.
    const size_t bound = LoopCoEdges(QVLoop(LoopOf(QVCoEdge(chain.front())))).size();
    for (size_t round = 0; round <= bound; ++round) {
        const QVCoEdge first(chain.front()), last(chain.back());
        // The chord is taken anew each round, so a chain stops once it has turned too far. On a
        // unit square run clockwise about the normal, starting from (0,0)-(0,1), the two coedges
        // before it join; the chord then runs from (1,1) to (0,1), parallel to the fourth side,
        // and the chain ends at three, provided the faces across adjoin in turn.
        QVVector d = EndOf(last) - StartOf(first);
        if (d.len() > 0.0) d = d / d.len();
        const QVCoEdge p = Previous(first);
        if (p.GetTag() && !Has(chain, p.GetTag()) && SharesEdge(FaceAcross(first), FaceAcross(p))) {
            const QVVector m = owner.GetNormalAtPos(StartOf(first));
            // Backward growth compares the previous coedge's end tangent with the chord, and
            // forward growth is tried only in a round where this adds nothing.
            if (TurnsAgainst(p.GetEndTangent(), d, m)) {
                chain.insert(chain.begin(), p.GetTag());
                continue;
            }
        }
        const QVCoEdge n = Next(last);
        if (n.GetTag() && !Has(chain, n.GetTag()) && SharesEdge(FaceAcross(last), FaceAcross(n))) {
            const QVVector m = owner.GetNormalAtPos(EndOf(last));
            // Forward growth judges the next coedge by its own chord, not a tangent; a closed edge
            // has a zero chord and so does not join this way.
            QVVector e = EndOf(n) - StartOf(n);
            if (e.len() > 0.0) e = e / e.len();
            if (TurnsAgainst(d, e, m)) {
                chain.push_back(n.GetTag());
                continue;
            }
        }
        return;
    }
}

// A plane, or a free-form face whose simplified surface is one.
int IsPlanar(int face) {
    // A failed query counts as not planar, which makes OneStep take in the neighbours of that face
    // as well.
    const MILResult<int> planar = IsPlanarFace(MILFace(face));
    return planar.IsOk() && planar.GetValue() == 1 ? 1 : 0;
}

std::vector<int> GrowthNeighbours(int face) {
    std::vector<int> faces;
    for (int c : FaceCoEdges(QVFace(face))) {
        const int across = FaceAcross(QVCoEdge(c));
        if (across != face) AddNew(faces, across);
    }
    return faces;
}

class Grower {
public:
    Grower(int mode, const std::vector<int>& seeds) : m_mode(mode), m_seeds(seeds) {}

    void OneStep(int face, std::vector<int>& list);
    void Repeat(int face, std::vector<int>& out);

private:
    void GrowByChains(int loop, std::vector<int>& out, bool recurse);
    void WalkOuterLoop(int loop, std::vector<int>& out);
    void Add(std::vector<int>& out, int face);

    int m_mode;
    std::vector<int> m_seeds;
    std::vector<int> m_pending;  // faces of mode 2 still to grow from
    int m_steps = 0;
};

void Grower::Add(std::vector<int>& out, int face) {
    // Only a face new to out is queued, so a ring of faces that lead back to one another is still
    // grown from once each.
    if (m_mode == 2) {
        if (AddNew(out, face)) m_pending.push_back(face);
    } else {
        AddNew(out, face);
    }
}

void Grower::GrowByChains(int loop, std::vector<int>& out, bool recurse) {
    std::vector<int> used;
    for (int a : LoopCoEdges(QVLoop(loop))) {
        if (Has(used, a)) continue;
        std::vector<int> chain{a};
        ExtendCoEdgeChain(chain);
        // A coedge that forms no chain is not marked used, so a chain started from a later coedge
        // can still take it in.
        if (chain.size() <= 1) continue;
        for (int c : chain) {
            const int across = FaceAcross(QVCoEdge(c));
            if (recurse)
                Add(out, across);
            else
                AddNew(out, across);
            used.push_back(c);
        }
    }
}

void Grower::WalkOuterLoop(int loop, std::vector<int>& out) {
    // Class 1 takes every face across. In mode 1 this may repeat a face in the list;
    // GrowLocalFaceSet drops the repeats when it merges.
    if (OuterLoopClass(loop) == 1) {
        for (int c : LoopCoEdges(QVLoop(loop))) {
            const int across = FaceAcross(QVCoEdge(c));
            if (m_mode == 2) Add(out, across);
            else if (across) out.push_back(across);
        }
        return;
    }
    for (int c : LoopCoEdges(QVLoop(loop))) {
        const QVCoEdge r(c);
        const int g = FaceAcross(r);
        if (g == 0 || Has(out, g)) continue;
        const QVCoEdge partner = Partner(r);
        const int across = LoopOf(partner);
        auto addAcrossLoop = [&] {
            for (int k : LoopCoEdges(QVLoop(across))) Add(out, FaceAcross(QVCoEdge(k)));
        };
        // The face across is not added itself here: its loop is searched for a chain through the
        // shared edge, and only the faces beyond that chain are taken.
        if (IsOuter(across) && HasConvexCoEdge(across)) {
            std::vector<int> chain{partner.GetTag()};
            ExtendCoEdgeChain(chain);
            if (chain.size() > 1)
                for (int k : chain) Add(out, FaceAcross(QVCoEdge(k)));
        } else if (IsOuter(across)) {
            Add(out, g);
            addAcrossLoop();
        } else {
            // An inner loop across brings in the faces around that loop, while the face that
            // carries it is left out unless it is reached another way.
            addAcrossLoop();
        }
    }
}

void Grower::OneStep(int face, std::vector<int>& list) {
    QVTagList outerLoops, innerLoops;
    ClassifyFaceLoops(MILFace(face), &outerLoops, &innerLoops);
    std::vector<int> crossed;
    for (int l = 0; l < innerLoops.num_entry(); ++l) {
        const int loop = innerLoops[l];
        // An inner loop that mixes convex and other coedges is not crossed; one wholly of either
        // sort is.
        if (HasConvexCoEdge(loop) && !AllConvex(loop)) continue;
        std::vector<int> step;
        int seedAmong = 0;
        for (int c : LoopCoEdges(QVLoop(loop))) {
            const int across = FaceAcross(QVCoEdge(c));
            if (across == 0 || Has(list, across)) continue;
            // Recorded even when the switch below rejects the step, so a curved face that was
            // crossed but not accepted still passes its neighbours to the list.
            if (AddNew(step, across)) crossed.push_back(across);
            if (Has(m_seeds, across)) seedAmong = 1;
        }
        if (aqv_controls::getLocalFeatureFaceCheck() == 0 || seedAmong)
            for (int f : step) AddNew(list, f);
    }
    for (int f : crossed)
        if (!IsPlanar(f))
            for (int g : GrowthNeighbours(f)) AddNew(list, g);
    for (int l = 0; l < outerLoops.num_entry(); ++l) {
        const int loop = outerLoops[l];
        const std::vector<int> coedges = LoopCoEdges(QVLoop(loop));
        if (coedges.size() == 1) {
            const QVCoEdge partner = Partner(QVCoEdge(coedges.front()));
            if (IsOuter(LoopOf(partner))) AddNew(list, FaceOf(partner));
        } else if (HasConvexCoEdge(loop)) {
            GrowByChains(loop, list, false);
        }
    }
    for (int l = 0; l < outerLoops.num_entry(); ++l) WalkOuterLoop(outerLoops[l], list);
}

void Grower::Repeat(int face, std::vector<int>& out) {
    Add(out, face);
    // The stack is last in, first out: if a face queues 8 and then 9, 9 is grown next. The step
    // count carries over from seed to seed, so the bound holds for the whole call.
    while (!m_pending.empty() && ++m_steps < kMaxGrowthSteps) {
        const int f = m_pending.back();
        m_pending.pop_back();
        QVTagList outerLoops, innerLoops;
        ClassifyFaceLoops(MILFace(f), &outerLoops, &innerLoops);
        for (int l = 0; l < innerLoops.num_entry(); ++l) {
            const int loop = innerLoops[l];
            if (HasConvexCoEdge(loop) && !AllConvex(loop)) continue;
            for (int c : LoopCoEdges(QVLoop(loop))) Add(out, FaceAcross(QVCoEdge(c)));
        }
        for (int l = 0; l < outerLoops.num_entry(); ++l) {
            const int loop = outerLoops[l];
            // Chains are needed only for class 3, since WalkOuterLoop takes every face across a
            // class 1 loop anyway.
            if (OuterLoopClass(loop) != 1) GrowByChains(loop, out, true);
            WalkOuterLoop(loop, out);
        }
    }
}

}  // namespace

void GrowLocalFaceSet(const std::vector<int>& seeds, std::vector<int>& out, int mode) {
    if (mode != 1 && mode != 2) return;
    Grower grower(mode, seeds);
    for (int f : seeds) {
        if (f == 0) continue;
        if (mode == 1) {
            // A fresh list keeps one seed's finds from blocking another's step, as OneStep skips
            // faces already in its list.
            std::vector<int> list{f};
            grower.OneStep(f, list);
            for (int g : list) AddNew(out, g);
        } else {
            grower.Repeat(f, out);
        }
    }
}

void ExtendLocalFaceSet(AqvLinkList<int>& faces, int kind) {
    // This must come before the clear below, or an unknown kind would empty the caller's list
    // instead of leaving it alone.
    if (kind != 1 && kind != 2) return;
    std::vector<int> seeds;
    for (int i = 0; i < faces.GetCount(); ++i) seeds.push_back(faces[i]);
    std::vector<int> grown;
    GrowLocalFaceSet(seeds, grown, kind);
    faces.clear();
    for (int f : grown) faces.push(f);
}
