#include "Chamfil/Recognise/CflWorkScope.h"

#include <cstring>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "Chamfil/Recognise/CflWorkAttribs.h"
#include "MIL/para/MDL/MDLShapeRevision.h"
#include "featuremodel/CflFaceAttrib.h"

namespace {

// A side geometry's key: the coedge, and the bits of its parameter (none for the middle).
struct SideKey {
    int coedge = 0;
    bool middle = true;
    std::uint64_t t = 0;
    bool operator==(const SideKey& other) const {
        return coedge == other.coedge && middle == other.middle && t == other.t;
    }
};

struct SideKeyHash {
    std::size_t operator()(const SideKey& k) const {
        return std::hash<std::uint64_t>()(k.t * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint64_t>(k.coedge) ^
                                          (k.middle ? 0x5555ull : 0));
    }
};

SideKey KeyOf(const QVCoEdge& coedge, const double* t) {
    SideKey key;
    key.coedge = coedge.GetTag();
    if (t) {
        key.middle = false;
        std::memcpy(&key.t, t, sizeof key.t);
    }
    return key;
}

CflWorkScope* g_active = nullptr;

}  // namespace

struct CflWorkScope::State {
    int body = 0;
    Counts counts;

    // The side geometries, taken while the shape revision was `sideRevision`.
    std::uint64_t sideRevision = 0;
    std::unordered_map<SideKey, CflSideGeom, SideKeyHash> sides;
    // The widths across their faces by coedge tag, taken at the same revision as the sides.
    std::unordered_map<int, double> widths;
    // The smooth coedges of a face's loops by (face, list kind), taken at the same revision.
    std::unordered_map<std::uint64_t, std::vector<int>> smoothCoEdges;
    // The chamfer spring tests' answers (the result and the width found), at the same revision.
    std::map<cfl_work::SpringTestKey, std::pair<int, double>> springTests;

    // While `holding`, the runs' working data is the scope's: the edge records (owned) and the face
    // attributes made or found (owned by the kernel attributes), all taken while the shape revision
    // was `workRevision`. Records dropped while a run goes on stay alive in `retired` until its
    // clean-up, since handles of the run may still point at them.
    bool holding = false;
    std::uint64_t workRevision = 0;
    std::unordered_map<int, std::unique_ptr<CflEdgeRecords>> edges;
    std::unordered_map<int, CflFaceAttrib*> faces;
    std::vector<std::unique_ptr<CflEdgeRecords>> retired;

    // Drops what a change of the shapes since it was taken may have made wrong.
    void Follow() {
        const std::uint64_t now = MDLShapeRevision();
        if (sideRevision != now) {
            if (sideRevision != 0) ++counts.revisionChanges;
            sides.clear();
            widths.clear();
            smoothCoEdges.clear();
            springTests.clear();
            sideRevision = now;
        }
        if (holding && workRevision != now) StopHolding();
    }

    // The face attributes listed may belong to faces gone since: they are no longer trusted, and
    // the body is walked at the next clean-up.
    void StopHolding() {
        holding = false;
        faces.clear();
        for (auto& [edge, records] : edges) retired.push_back(std::move(records));
        edges.clear();
    }
};

CflWorkScope::CflWorkScope(int body) : m_previous(g_active) {
    if (body == 0 || (g_active && g_active->m_state && g_active->m_state->body == body)) return;
    m_state = std::make_unique<State>();
    m_state->body = body;
    g_active = this;
}

CflWorkScope::~CflWorkScope() {
    if (!m_state) return;
    // Attributes a run made and did not clean up stay on the body, as they would without a scope;
    // the edge records, which have no kernel attribute, go.
    g_active = m_previous;
}

CflWorkScope::Counts CflWorkScope::GetCounts() {
    const State* state = ActiveState();
    return state ? state->counts : Counts();
}

CflWorkScope::State* CflWorkScope::ActiveState() { return g_active ? g_active->m_state.get() : nullptr; }

namespace cfl_work {

bool FindSideGeom(const QVCoEdge& coedge, const double* t, CflSideGeom& geom) {
    CflWorkScope::State* state = CflWorkScope::ActiveState();
    if (!state) return false;
    state->Follow();
    const auto found = state->sides.find(KeyOf(coedge, t));
    if (found == state->sides.end()) return false;
    geom = found->second;
    ++state->counts.sideGeomsKept;
    return true;
}

std::uint64_t SideGeomRevision() {
    CflWorkScope::State* state = CflWorkScope::ActiveState();
    if (!state) return 0;
    state->Follow();
    return state->sideRevision;
}

void KeepSideGeom(const QVCoEdge& coedge, const double* t, const CflSideGeom& geom, std::uint64_t revision) {
    CflWorkScope::State* state = CflWorkScope::ActiveState();
    if (!state || revision == 0) return;
    state->Follow();
    // An evaluation that changed the shapes vouches for nothing.
    if (state->sideRevision != revision) return;
    state->sides[KeyOf(coedge, t)] = geom;
    ++state->counts.sideGeomsMade;
}

bool FindAcrossWidth(int coedge, double& width) {
    CflWorkScope::State* state = CflWorkScope::ActiveState();
    if (!state || coedge == 0) return false;
    state->Follow();
    const auto found = state->widths.find(coedge);
    if (found == state->widths.end()) return false;
    width = found->second;
    ++state->counts.widthsKept;
    return true;
}

void KeepAcrossWidth(int coedge, double width, std::uint64_t revision) {
    CflWorkScope::State* state = CflWorkScope::ActiveState();
    if (!state || coedge == 0 || revision == 0) return;
    state->Follow();
    if (state->sideRevision != revision) return;
    state->widths[coedge] = width;
    ++state->counts.widthsMade;
}

namespace {

std::uint64_t SmoothKey(int face, int list) {
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(face)) << 8) | static_cast<std::uint8_t>(list);
}

}  // namespace

bool FindSmoothCoEdges(int face, int list, std::vector<int>& coedges) {
    CflWorkScope::State* state = CflWorkScope::ActiveState();
    if (!state || face == 0) return false;
    state->Follow();
    const auto found = state->smoothCoEdges.find(SmoothKey(face, list));
    if (found == state->smoothCoEdges.end()) return false;
    coedges = found->second;
    ++state->counts.smoothListsKept;
    return true;
}

void KeepSmoothCoEdges(int face, int list, const std::vector<int>& coedges, std::uint64_t revision) {
    CflWorkScope::State* state = CflWorkScope::ActiveState();
    if (!state || face == 0 || revision == 0) return;
    state->Follow();
    if (state->sideRevision != revision) return;
    state->smoothCoEdges[SmoothKey(face, list)] = coedges;
    ++state->counts.smoothListsMade;
}

bool SpringTestKey::operator<(const SpringTestKey& other) const {
    return std::tie(coedge, withRatio, minEdgeAngle, maxEdgeAngle, flatTolerance, maxWidth, widthRatio) <
           std::tie(other.coedge, other.withRatio, other.minEdgeAngle, other.maxEdgeAngle, other.flatTolerance,
                    other.maxWidth, other.widthRatio);
}

bool FindSpringTest(const SpringTestKey& key, int& result, double& width) {
    CflWorkScope::State* state = CflWorkScope::ActiveState();
    if (!state || key.coedge == 0) return false;
    state->Follow();
    const auto found = state->springTests.find(key);
    if (found == state->springTests.end()) return false;
    result = found->second.first;
    width = found->second.second;
    ++state->counts.springTestsKept;
    return true;
}

void KeepSpringTest(const SpringTestKey& key, int result, double width, std::uint64_t revision) {
    CflWorkScope::State* state = CflWorkScope::ActiveState();
    if (!state || key.coedge == 0 || revision == 0) return;
    state->Follow();
    if (state->sideRevision != revision) return;
    state->springTests[key] = {result, width};
    ++state->counts.springTestsMade;
}

bool HoldsWorkData() {
    CflWorkScope::State* state = CflWorkScope::ActiveState();
    if (!state || !state->holding) return false;
    state->Follow();
    return state->holding;
}

CflEdgeRecords* EdgeRecordsOf(const QVEdge& edge) {
    CflWorkScope::State* state = CflWorkScope::ActiveState();
    if (!state || edge.GetTag() == 0) return nullptr;
    std::unique_ptr<CflEdgeRecords>& records = state->edges[edge.GetTag()];
    if (!records) records = std::make_unique<CflEdgeRecords>(edge);
    return records.get();
}

CflFaceAttrib* FaceAttribOf(const QVFace& face) {
    CflWorkScope::State* state = CflWorkScope::ActiveState();
    if (!state || face.GetTag() == 0) return nullptr;
    CflFaceAttrib*& attrib = state->faces[face.GetTag()];
    if (!attrib) attrib = GetCflFaceAttrib(face);
    return attrib;
}

void ForgetEdge(int edge) {
    CflWorkScope::State* state = CflWorkScope::ActiveState();
    if (!state) return;
    const auto found = state->edges.find(edge);
    if (found == state->edges.end()) return;
    state->retired.push_back(std::move(found->second));
    state->edges.erase(found);
}

void ForgetFace(int face) {
    if (CflWorkScope::State* state = CflWorkScope::ActiveState()) state->faces.erase(face);
}

bool CleanUpRun(int body) {
    CflWorkScope::State* state = CflWorkScope::ActiveState();
    if (!state) return false;
    state->Follow();
    if (!state->holding || body != state->body) return false;
    for (const auto& [face, attrib] : state->faces) DeleteCflFaceAttrib(QVFace(face));
    state->faces.clear();
    state->edges.clear();
    state->retired.clear();
    ++state->counts.narrowCleanUps;
    return true;
}

void BodyCleanedUp(int body) {
    CflWorkScope::State* state = CflWorkScope::ActiveState();
    if (!state || body != state->body) return;
    ++state->counts.bodyCleanUps;
    // The walk removed every working attribute of the body: what the scope lists of it went too.
    state->faces.clear();
    state->edges.clear();
    state->retired.clear();
    state->holding = true;
    state->workRevision = MDLShapeRevision();
}

}  // namespace cfl_work
