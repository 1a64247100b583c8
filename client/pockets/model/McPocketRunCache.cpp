/*
 * Answers geometry and topology queries about one body from maps kept while a run lasts, and
 * passes the question to the plain query when no run is open or an entity is not on that body. A
 * Scope publishes its cache through a static pointer that the static queries fetch at every call,
 * and puts the previous pointer back when it ends. If the innermost open Share is for the same
 * body, the cache works on that share's Store, so later runs find the answers of earlier ones. On
 * a miss the answer is stored by tag or by ordered key and then replayed into the caller's lists.
 * Scopes, like shares, must close in the reverse order of opening, and the body must stay
 * unchanged while its answers are kept.
 */
#include "pockets/model/McPocketRunCache.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Chamfil/Recognise/QVEdgeClassifier.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVUtilEdgeAttrib.h"
#include "MIL/para/MDL/QVVertex.h"
#include "modelutil/CoEdgeJunction.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "profiles/QVFaceUtil.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

namespace {

// The convexity code an edge's attribute holds until the edge is measured.
constexpr int kUnmeasuredConvexity = 8;

// Returned by reference so that Scope can replace the pointer as well as read it. It does not own
// the cache: the Scope that published it does.
McPocketRunCache*& ActiveCache() {
    static McPocketRunCache* active = nullptr;
    return active;
}

// Tag 0 gives body 0, which matches no run, since a cache is made only for a nonzero body.
int BodyOfFace(int face) {
    return face ? QVFace(face).GetBody().GetTag() : 0;
}

int BodyOfCoEdge(int coedge) {
    return coedge ? BodyOfFace(QVCoEdge(coedge).GetFace().GetTag()) : 0;
}

// The vector area of the polygon through `points`, taken from the first point.
QVVector PolygonArea(const std::vector<QVPosition>& points, const QVPosition& origin) {
    // Each term is the cross product of two spokes from the origin, twice a triangle's vector
    // area, hence the half at the end. For the unit square (0,0), (1,0), (1,1), (0,1), (0,0) taken
    // from its first corner the terms are 0, 1, 1 and 0, which gives an area of 1. A list of fewer
    // than two points gives zero.
    QVVector sum(0.0, 0.0, 0.0);
    for (size_t i = 0; i + 1 < points.size(); ++i)
        sum += (points[i] - origin) * (points[i + 1] - origin);
    return 0.5 * sum;
}

// Bounds of the area of a planar face from its boundary: every coedge is sampled evenly in its own
// direction (the loops run with the face on their left, holes against the outer loop) and the
// polygons' vector areas summed, with 8 and 16 chords per coedge. The finer sum, corrected by a third
// of the change from the coarser one (the chords' error falls as the square of their length), lies
// within that change of the area for a boundary the chords follow; the bounds are ten times that wide,
// for boundaries the chords follow less closely than the estimate assumes. Where they cannot follow it
// (a change beyond a tenth of the area) nothing is given. False also for a coedge without a parameter
// range and on any failed evaluation.
bool PlanarFaceAreaBounds(const QVFace& face, double& low, double& high) {
    // The caller has already checked that the face is planar; nothing here tests it. The bounds
    // are written only on success, so a false answer leaves low and high as they were.
    QVTagList coedges;
    if (face.GetCoEdges(coedges).GetStatus() != MIL_OK || coedges.num_entry() == 0)
        return false;
    constexpr int kFine = 16;
    QVVector coarse(0.0, 0.0, 0.0);
    QVVector fine(0.0, 0.0, 0.0);
    // All coedges are measured from one common origin. A single coedge is an open chain whose
    // share of the area depends on the origin; only the sum around closed loops does not, so an
    // origin per coedge would give a wrong total.
    bool haveOrigin = false;
    QVPosition origin;
    double reach = 0.0;
    std::vector<QVPosition> all(kFine + 1);
    // Every second fine sample serves as a coarse one, so the 8-chord polygon needs no evaluations
    // of its own.
    std::vector<QVPosition> even(kFine / 2 + 1);
    for (int c = 0; c < coedges.num_entry(); ++c) {
        const QVCoEdge coedge(coedges[c]);
        double t0 = 0.0;
        double t1 = 0.0;
        QVPosition start;
        QVPosition end;
        // The range may run downwards, as only its width is tested. A range of almost no width
        // would put all samples on one point and add nothing to the area, so the whole estimate is
        // given up instead.
        if (coedge.GetStartEndParamsPos(&t0, &t1, &start, &end).GetStatus() != MIL_OK || !std::isfinite(t0) ||
            !std::isfinite(t1) || std::fabs(t1 - t0) < 1e-12)
            return false;
        for (int k = 0; k <= kFine; ++k) {
            // The last sample takes t1 itself, because the interpolated value could round to just
            // outside the range.
            const double t = k == kFine ? t1 : t0 + (t1 - t0) * static_cast<double>(k) / kFine;
            if (coedge.GetParamInfo(t, &all[static_cast<size_t>(k)], nullptr).GetStatus() != MIL_OK)
                return false;
        }
        if (!haveOrigin) {
            origin = all[0];
            haveOrigin = true;
        }
        for (int k = 0; k <= kFine; ++k) {
            // The largest distance of a sample from the origin gives the size of the face, which
            // scales the absolute part of the slack below.
            reach = std::max(reach, (all[static_cast<size_t>(k)] - origin).len());
            if (k % 2 == 0)
                even[static_cast<size_t>(k / 2)] = all[static_cast<size_t>(k)];
        }
        fine += PolygonArea(all, origin);
        coarse += PolygonArea(even, origin);
    }
    // Only lengths are compared, so the result does not depend on which way the loops turn about
    // the normal. Hole loops have already been subtracted in the vector sums, because they run
    // against the outer loop.
    const double a = fine.len();
    const double change = (fine - coarse).len();
    if (!std::isfinite(a) || !std::isfinite(change) || change > 0.1 * a)
        return false;
    // For a unit circle on one coedge sampled at equal angles, the coarse area is 2.828 and the
    // fine one 3.061, a change of 0.233. That passes the limit of 0.306, and the corrected area is
    // 3.139 against the true 3.142. The slack is about 2.33, so the bounds are roughly 0.81 and
    // 5.47.
    const QVVector corrected = fine + (fine - coarse) / 3.0;
    // The loops meet only to the model's resolution, and a free-form face lies in its plane to it.
    const double slack = 10.0 * change + 1e-6 * a + 1e-9 * reach * reach;
    low = corrected.len() - slack;
    high = corrected.len() + slack;
    return true;
}

// The key of an answer about an ordered pair of faces.
std::uint64_t FacePairKey(const QVFace& face, const QVFace& other) {
    // The casts through 32 unsigned bits stop a negative tag from spreading its sign into the
    // other half. Faces 3 and 7 give 12884901895, while 7 and 3 give 30064771075, so the two
    // orders are separate entries.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(face.GetTag())) << 32) |
           static_cast<std::uint32_t>(other.GetTag());
}

} // namespace

// The maps that several runs may use in common. McPocketRunCache binds a reference to each of
// them, so a map added here also needs its reference member and its initializer there. Answers
// held directly in the cache, such as adjacentFaces, tangentJunctions and regionBoundaries, still
// end with each run, even under a share.
struct McPocketRunCache::Share::Store {
    // Faces and coedges are looked up in this one map, so a tag must name a single entity
    // whichever kind it is.
    std::unordered_map<int, bool> owned;
    std::unordered_map<std::uint64_t, int> oppositeCoEdges;
    std::unordered_map<int, std::vector<int>> vertexEdges;
    std::unordered_map<int, std::vector<int>> faceVertices;
    std::unordered_map<int, double> edgeLengths;
    std::unordered_map<int, double> faceAreas;
    std::unordered_map<int, std::pair<std::vector<int>, std::vector<int>>> faceLoopEdges;
    std::unordered_map<int, std::pair<int, double>> coedgeConvexities;
    std::unordered_map<int, std::pair<int, double>> edgeConvexities;
    std::unordered_map<int, QVPosition> faceInnerPoints;
    std::unordered_map<int, QVUnitVector> facePlaneNormals;
    std::unordered_map<std::uint64_t, int> coedgesBetweenFaces;
    std::unordered_map<std::uint64_t, std::vector<int>> sharedEdges;
    std::unordered_map<std::uint64_t, int> sameSurfaces;
};

namespace {

// Kept apart from the active cache, so a share can be open with no run under way and runs can come
// and go inside it.
McPocketRunCache::Share*& ActiveShare() {
    static McPocketRunCache::Share* active = nullptr;
    return active;
}

} // namespace

// The previous share is read before the constructor body replaces it. An inner share hides the
// outer one completely: with a share for body 5 outside and one for body 0 inside, a run over body
// 5 keeps its own answers.
McPocketRunCache::Share::Share(int body)
    : m_body(body), m_previous(ActiveShare()), m_store(body != 0 ? std::make_shared<Store>() : nullptr) {
    ActiveShare() = this;
}

McPocketRunCache::Share::~Share() {
    // A cache still open over the share's body holds the store through its own shared pointer, so
    // its references stay valid after the share has gone.
    ActiveShare() = m_previous;
}

// Members are initialized in the order of their declaration, not of this list. The map references
// come before m_store and so bind while the parameter still holds the store; m_owned comes after
// it and must go through m_store, since the parameter has been moved from by then. Moving the
// pointer does not move the maps, so the references stay good. Changing the order of the
// declarations in the class would break this.
McPocketRunCache::McPocketRunCache(int body, std::shared_ptr<Share::Store> store)
    : oppositeCoEdges(store->oppositeCoEdges), vertexEdges(store->vertexEdges), faceVertices(store->faceVertices),
      edgeLengths(store->edgeLengths), faceAreas(store->faceAreas),
      faceLoopEdges(store->faceLoopEdges), coedgeConvexities(store->coedgeConvexities),
      edgeConvexities(store->edgeConvexities), faceInnerPoints(store->faceInnerPoints),
      facePlaneNormals(store->facePlaneNormals), coedgesBetweenFaces(store->coedgesBetweenFaces),
      sharedEdges(store->sharedEdges), sameSurfaces(store->sameSurfaces), m_body(body),
      m_store(std::move(store)), m_owned(m_store->owned) {}

McPocketRunCache::Scope::Scope(int body) : m_previous(ActiveCache()) {
    if (body != 0) {
        // The innermost share decides: a run over its body takes its answers, any other run keeps
        // answers of its own.
        const Share* share = ActiveShare();
        std::shared_ptr<Share::Store> store =
            share && share->m_body == body && share->m_store ? share->m_store : std::make_shared<Share::Store>();
        // The cache's constructor is private, so std::make_unique could not call it; the nested
        // Scope can.
        m_cache.reset(new McPocketRunCache(body, std::move(store)));
    }
    // This runs for body 0 too and publishes null, so a scope without a body also hides the cache
    // of an outer run.
    ActiveCache() = m_cache.get();
}

McPocketRunCache::Scope::~Scope() {
    // The destructor body runs before m_cache is destroyed, so the pointer has left this scope's
    // cache by the time the cache goes.
    ActiveCache() = m_previous;
}

McPocketRunCache* McPocketRunCache::Active() {
    return ActiveCache();
}

std::uint64_t McPocketRunCache::OppositeKey(int coedge, int noShortcut, int nearest) {
    // The coedge fills the upper 32 bits, noShortcut the next 16 and nearest the lowest 16. Coedge
    // 5 with flags 1 and 0 gives 21474902016. A flag is cut to 16 bits, so values 65536 apart
    // would share a key.
    return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(coedge)) << 32) |
           (static_cast<std::uint64_t>(static_cast<std::uint16_t>(noShortcut)) << 16) |
           static_cast<std::uint16_t>(nearest);
}

bool McPocketRunCache::Owns(int tag, int bodyOfTag) {
    // A no is stored as well as a yes, so a sheet's face or coedge is also asked for its body only
    // once, and its tag stays refused for as long as the store lasts.
    const bool owned = tag != 0 && bodyOfTag == m_body;
    m_owned.emplace(tag, owned);
    return owned;
}

bool McPocketRunCache::OwnsFace(int face) {
    const auto it = m_owned.find(face);
    // The body is computed only on a miss, because the conditional evaluates one branch; passing
    // it to Owns up front would ask the kernel at every call.
    return it != m_owned.end() ? it->second : Owns(face, BodyOfFace(face));
}

bool McPocketRunCache::OwnsCoEdge(int coedge) {
    const auto it = m_owned.find(coedge);
    return it != m_owned.end() ? it->second : Owns(coedge, BodyOfCoEdge(coedge));
}

int McPocketRunCache::GetVertexEdges(int vertex, QVTagList& edges) {
    McPocketRunCache* cache = Active();
    if (!cache)
        return QVVertex(vertex).GetAllEdges(edges);
    // Looked up without asking for the owner, because only vertices of the run's body are ever
    // stored.
    const auto it = cache->vertexEdges.find(vertex);
    if (it != cache->vertexEdges.end()) {
        for (const int edge : it->second)
            edges.push(edge);
        return static_cast<int>(it->second.size());
    }
    // Listed into an empty list first, since the caller's list may already hold edges that must
    // not be kept as this vertex's.
    QVTagList found;
    const int n = QVVertex(vertex).GetAllEdges(found);
    std::vector<int> kept;
    for (int i = 0; i < found.num_entry(); ++i) {
        edges.push(found[i]);
        kept.push_back(found[i]);
    }
    // A vertex belongs to the body of any edge at it.
    if (n > 0 && n == found.num_entry() && cache->OwnsCoEdge(QVEdge(found[0]).GetFirstCoEdge().GetTag()))
        cache->vertexEdges.emplace(vertex, std::move(kept));
    // The number of edges at this vertex, not the length of the caller's list. The branch for a
    // kept vertex returns the same number, because an answer is stored only when the count and the
    // list agree.
    return n;
}

int McPocketRunCache::GetAdjacentFacesByLoop(const QVFace& face, QVTagList& all, QVTagList* outer,
                                             QVTagList* inner) {
    McPocketRunCache* cache = Active();
    if (!cache || face.IsNull() || !cache->OwnsFace(face.GetTag()))
        return ::GetAdjacentFacesByLoop(face, all, outer, inner);
    auto it = cache->adjacentFaces.find(face.GetTag());
    if (it == cache->adjacentFaces.end()) {
        AdjacentFaces found;
        const MILResult<int> r = GetAdjacentFacesByLoopKind(face, &found.outer, &found.inner);
        // A failed query appends nothing and is asked again.
        if (r.GetStatus() != MIL_OK)
            return r.GetValue();
        found.count = r.GetValue();
        it = cache->adjacentFaces.emplace(face.GetTag(), std::move(found)).first;
    }
    // The lists are only appended to, outer faces before inner ones in the combined list. The
    // count returned is the one the query gave, whatever the lists held before.
    all.PushAll(it->second.outer);
    all.PushAll(it->second.inner);
    if (outer)
        outer->PushAll(it->second.outer);
    if (inner)
        inner->PushAll(it->second.inner);
    return it->second.count;
}

int McPocketRunCache::ClassifyTangentCoEdgeJunction(const QVCoEdge& first, const QVCoEdge& second) {
    McPocketRunCache* cache = Active();
    if (!cache || first.IsNull() || second.IsNull() || !cache->OwnsCoEdge(first.GetTag()) ||
        !cache->OwnsCoEdge(second.GetTag()))
        return ModelQueryCoEdges().ClassifyTangentCoEdgeJunction(first, second);
    // The order of the two coedges is part of the key, so a swapped pair is classified separately.
    // Both must be on the run's body, because a sheet's tag may later name another coedge and
    // would then find an old answer.
    const std::uint64_t key = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(first.GetTag())) << 32) |
                              static_cast<std::uint32_t>(second.GetTag());
    auto it = cache->tangentJunctions.find(key);
    if (it == cache->tangentJunctions.end())
        it = cache->tangentJunctions
                 .emplace(key, ModelQueryCoEdges().ClassifyTangentCoEdgeJunction(first, second))
                 .first;
    return it->second;
}

int McPocketRunCache::GetFaceVertices(const QVFace& face, QVTagList& vertices) {
    McPocketRunCache* cache = Active();
    // The leading colons reach the free function of the same name; without them the member would
    // call itself without end.
    if (!cache || face.IsNull() || !cache->OwnsFace(face.GetTag()))
        return ::GetFaceVertices(face, vertices);
    auto it = cache->faceVertices.find(face.GetTag());
    if (it == cache->faceVertices.end()) {
        QVTagList found;
        const MILResult<int> listed = GetVertexTags(face, found);
        // A failed listing adds nothing to the caller's list and is not stored, so the next call
        // tries again.
        if (listed.GetStatus() != MIL_OK)
            return listed.GetValue();
        std::vector<int> kept;
        for (int i = 0; i < found.num_entry(); ++i)
            kept.push_back(found[i]);
        it = cache->faceVertices.emplace(face.GetTag(), std::move(kept)).first;
    }
    // The face's edges push their ends uniquely: the unique list pushed uniquely adds the same.
    for (const int vertex : it->second)
        vertices.PushUnique(vertex);
    // The length of the caller's whole list, unlike the count from GetVertexEdges. If the list
    // held 4 vertices and the face has 4, of which 2 were already there, the answer is 6.
    return vertices.num_entry();
}

double McPocketRunCache::GetEdgeLength(const QVEdge& edge) {
    McPocketRunCache* cache = Active();
    if (!cache || edge.IsNull())
        return edge.GetLength();
    auto it = cache->edgeLengths.find(edge.GetTag());
    if (it == cache->edgeLengths.end()) {
        // An edge is taken to be on the body of its first coedge. An edge that is not owned is
        // measured at every call and never stored, which is why the lookup above can go first.
        if (!cache->OwnsCoEdge(edge.GetFirstCoEdge().GetTag()))
            return edge.GetLength();
        it = cache->edgeLengths.emplace(edge.GetTag(), edge.GetLength()).first;
    }
    return it->second;
}

void McPocketRunCache::GetFaceLoopEdges(const QVFace& face, QVTagList* outer, QVTagList* inner) {
    McPocketRunCache* cache = Active();
    if (!cache || !cache->OwnsFace(face.GetTag())) {
        ::GetFaceLoopEdges(face, outer, inner);
        return;
    }
    auto it = cache->faceLoopEdges.find(face.GetTag());
    if (it == cache->faceLoopEdges.end()) {
        // Both lists are filled even if this caller wants only one, so that the entry is complete
        // for a later caller who asks for the other.
        QVTagList o;
        QVTagList i;
        ::GetFaceLoopEdges(face, &o, &i);
        std::pair<std::vector<int>, std::vector<int>> loops;
        for (int k = 0; k < o.num_entry(); ++k)
            loops.first.push_back(o[k]);
        for (int k = 0; k < i.num_entry(); ++k)
            loops.second.push_back(i[k]);
        it = cache->faceLoopEdges.emplace(face.GetTag(), std::move(loops)).first;
    }
    if (outer)
        for (const int c : it->second.first)
            outer->PushUnique(c);
    if (inner)
        for (const int c : it->second.second)
            inner->PushUnique(c);
}

std::vector<std::vector<int>> McPocketRunCache::GetRegionBoundaryCoEdges(const AQVList<int>& faces) {
    McPocketRunCache* cache = Active();
    std::vector<int> key;
    // One face outside the run's body is enough to answer afresh and store nothing. The key keeps
    // the faces in the caller's order, so the same faces in another order are a separate entry.
    bool keep = cache != nullptr;
    for (int i = 0; i < faces.GetCount(); ++i) {
        key.push_back(faces[i]);
        if (keep && !cache->OwnsFace(faces[i]))
            keep = false;
    }
    if (keep) {
        const auto found = cache->regionBoundaries.find(key);
        if (found != cache->regionBoundaries.end())
            return found->second;
    }
    // The region is local, so the coedge tags are copied out as plain integers while it still
    // exists.
    QVRegion region(faces, 1);
    AQVList<QVBoundary*>& boundaries = region.GetBoundaryList();
    std::vector<std::vector<int>> out;
    for (int b = 0; b < boundaries.GetCount(); ++b) {
        AQVList<int> coedges;
        GetFinCoEdgeTags(*boundaries[b], coedges);
        // A boundary without coedges still gets its empty entry, so positions in the result match
        // the region's boundary list.
        out.emplace_back();
        for (int i = 0; i < coedges.GetCount(); ++i)
            out.back().push_back(coedges[i]);
    }
    if (keep)
        cache->regionBoundaries.emplace(std::move(key), out);
    return out;
}

double McPocketRunCache::GetFaceArea(const QVFace& face) {
    McPocketRunCache* cache = Active();
    if (!cache || !cache->OwnsFace(face.GetTag()))
        return face.GetArea(0.1);
    const auto it = cache->faceAreas.find(face.GetTag());
    if (it != cache->faceAreas.end())
        return it->second;
    // Stored even when GetFaceAreaBounds could have bounded the face; from then on that method
    // declines the face, because its measured area is at hand.
    const double area = face.GetArea(0.1);
    cache->faceAreas.emplace(face.GetTag(), area);
    return area;
}

bool McPocketRunCache::GetFaceAreaBounds(const QVFace& face, double& low, double& high) {
    McPocketRunCache* cache = Active();
    if (!cache || face.IsNull() || !cache->OwnsFace(face.GetTag()) || cache->faceAreas.count(face.GetTag()) != 0)
        return false;
    // The kernel measures faces on planes exactly and at once: only a free-form surface in a plane is
    // worth bounding.
    int type = MIL_SURFACE_PLANE;
    const MILSurface surface = face.GetSurface();
    // The tests run from left to right and stop at the first failure, so the boundary is sampled
    // only for a planar face on a free-form surface. Starting type as a plane keeps an unanswered
    // type query from passing for a free-form one.
    return !surface.IsNull() && surface.GetType(&type).GetStatus() == MIL_OK && type == MIL_SURFACE_OTHER &&
           IsPlanarFace(face).GetValue() == 1 && PlanarFaceAreaBounds(face, low, high);
}

int McPocketRunCache::IsFaceAreaBelow(const QVFace& face, double limit) {
    double low = 0.0;
    double high = 0.0;
    // Bounds can only prove that the area is not below the limit; a face that looks smaller is
    // still measured, so high goes unused. With low at 0.81, a limit of 0.5 is settled at once
    // because 0.81 exceeds 0.505, while a limit of 1 leads to a measurement even if the true area
    // is 3.14. An area equal to the limit counts as not below.
    if (limit > 0.0 && GetFaceAreaBounds(face, low, high) && low > 1.01 * limit)
        return 0;
    return GetFaceArea(face) < limit ? 1 : 0;
}

int McPocketRunCache::GetCoEdgeConvexity(const QVCoEdge& coedge, double* angle) {
    McPocketRunCache* cache = Active();
    if (!cache || coedge.IsNull() || !cache->OwnsCoEdge(coedge.GetTag()))
        return coedge.GetConvexity(angle);
    auto it = cache->coedgeConvexities.find(coedge.GetTag());
    if (it == cache->coedgeConvexities.end()) {
        // The angle is always asked for and stored, even if this caller passed null, since a later
        // call may want it.
        double a = 0.0;
        const int code = coedge.GetConvexity(&a);
        it = cache->coedgeConvexities.emplace(coedge.GetTag(), std::make_pair(code, a)).first;
    }
    if (angle)
        *angle = it->second.second;
    return it->second.first;
}

int McPocketRunCache::GetEdgeConvexity(const QVEdge& edge, double* angle) {
    McPocketRunCache* cache = Active();
    if (!cache || edge.IsNull())
        return QVEdgeClassifier().GetEdgeConvexityCached(edge, angle);
    // Only edges of the part are kept, and they live as long as the run: a kept tag is looked up
    // before the edge's owner is asked.
    auto it = cache->edgeConvexities.find(edge.GetTag());
    if (it == cache->edgeConvexities.end()) {
        const int first = edge.GetFirstCoEdge().GetTag();
        if (!cache->OwnsCoEdge(first))
            return QVEdgeClassifier().GetEdgeConvexityCached(edge, angle);
        // The classifier answers from the edge's attribute when that holds a code (perhaps kept
        // without its angle); otherwise it measures the edge at its first coedge, which is the
        // coedge's own answer: one of the two measures serves the other.
        QVUtilEdgeAttrib* attrib = FindUtilEdgeAttrib(edge);
        // Read before the classifier is called, because it must describe the attribute as that
        // call will find it. It is true when there is no attribute or the attribute still holds 8,
        // so that the answer has to come from a measurement.
        const bool measured = !attrib || attrib->GetCachedConvexity() == kUnmeasuredConvexity;
        const auto known = measured ? cache->coedgeConvexities.find(first) : cache->coedgeConvexities.end();
        std::pair<int, double> answer;
        if (known != cache->coedgeConvexities.end()) {
            // With the attribute at 8 and the pair (2, 1.5) kept for the first coedge, the edge
            // answers 2 and 1.5 without a new measurement. Writing the pair to the attribute lets
            // the classifier find it there too.
            answer = known->second;
            if (attrib)
                attrib->SetCachedConvexity(answer.first, answer.second);
        } else {
            answer.first = QVEdgeClassifier().GetEdgeConvexityCached(edge, &answer.second);
            // Only a fresh measurement is passed on to the coedge. An answer read from the
            // attribute may lack its angle, and GetCoEdgeConvexity would then hand out that angle
            // as the coedge's own.
            if (measured)
                cache->coedgeConvexities.emplace(first, answer);
        }
        it = cache->edgeConvexities.emplace(edge.GetTag(), answer).first;
    }
    if (angle)
        *angle = it->second.second;
    return it->second.first;
}

QVPosition McPocketRunCache::GetFaceInnerPoint(const QVFace& face) {
    McPocketRunCache* cache = Active();
    if (!cache || face.IsNull() || !cache->OwnsFace(face.GetTag()))
        return ::GetFaceInnerPoint(face);
    auto it = cache->faceInnerPoints.find(face.GetTag());
    // The face-property cache finds the same point and keeps it beyond the run: the pocket
    // features built later ask it there for their floors.
    if (it == cache->faceInnerPoints.end())
        it = cache->faceInnerPoints.emplace(face.GetTag(), QVFaceUtil().GetFaceInnerPointCached(face.GetTag())).first;
    return it->second;
}

QVUnitVector McPocketRunCache::GetFacePlaneNormal(const QVFace& face) {
    McPocketRunCache* cache = Active();
    if (!cache || face.IsNull() || !cache->OwnsFace(face.GetTag()))
        return QVFaceUtil().GetFacePlaneNormalCached(face.GetTag());
    // Both paths ask the same face-property cache, so this entry saves only the repeated calls to
    // it.
    auto it = cache->facePlaneNormals.find(face.GetTag());
    if (it == cache->facePlaneNormals.end())
        it = cache->facePlaneNormals.emplace(face.GetTag(), QVFaceUtil().GetFacePlaneNormalCached(face.GetTag())).first;
    return it->second;
}

QVCoEdge McPocketRunCache::GetCoEdgeBetweenFaces(const QVFace& face, const QVFace& other) {
    McPocketRunCache* cache = Active();
    if (!cache || !cache->OwnsFace(face.GetTag()) || !cache->OwnsFace(other.GetTag()))
        return ::GetCoEdgeBetweenFaces(face, other, nullptr);
    // The coedge found lies on the first face, so the reversed pair has a different answer and
    // needs its own key.
    const std::uint64_t key = FacePairKey(face, other);
    auto it = cache->coedgesBetweenFaces.find(key);
    if (it == cache->coedgesBetweenFaces.end())
        it = cache->coedgesBetweenFaces.emplace(key, ::GetCoEdgeBetweenFaces(face, other, nullptr).GetTag())
                 .first;
    // Only the tag is stored, and the coedge object is rebuilt from it at each call. A stored 0
    // means the search found nothing, so faces that do not meet are not searched again.
    return it->second ? QVCoEdge(it->second) : QVCoEdge();
}

QVTagList McPocketRunCache::GetSharedEdges(const QVFace& face, const QVFace& other) {
    McPocketRunCache* cache = Active();
    if (!cache || !cache->OwnsFace(face.GetTag()) || !cache->OwnsFace(other.GetTag()))
        return ::GetSharedEdges(face, other);
    const std::uint64_t key = FacePairKey(face, other);
    auto it = cache->sharedEdges.find(key);
    if (it == cache->sharedEdges.end()) {
        const QVTagList found = ::GetSharedEdges(face, other);
        // An empty result is stored too, so a pair without common edges is also asked only once.
        std::vector<int> kept;
        kept.reserve(static_cast<size_t>(found.num_entry()));
        for (int i = 0; i < found.num_entry(); ++i)
            kept.push_back(found[i]);
        it = cache->sharedEdges.emplace(key, std::move(kept)).first;
    }
    // Built anew at each call, so the caller may change the returned list without touching the
    // stored one.
    QVTagList coedges;
    for (int c : it->second)
        coedges.push(c);
    return coedges;
}

int McPocketRunCache::AreFacesOnSameSurface(const QVFace& face, const QVFace& other) {
    McPocketRunCache* cache = Active();
    if (!cache || !cache->OwnsFace(face.GetTag()) || !cache->OwnsFace(other.GetTag()))
        return ::AreFacesOnSameSurface(face, other);
    // The answer is kept for this order of the faces only; the reversed pair is asked once more
    // instead of relying on the test being symmetric.
    const std::uint64_t key = FacePairKey(face, other);
    auto it = cache->sameSurfaces.find(key);
    if (it == cache->sameSurfaces.end())
        it = cache->sameSurfaces.emplace(key, ::AreFacesOnSameSurface(face, other)).first;
    return it->second;
}
