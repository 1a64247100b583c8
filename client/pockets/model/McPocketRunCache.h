// The answers of pocket queries that depend only on the part's own faces, edges and vertices, kept
// while one recognition run lasts so that a question asked again for the next candidate is paid
// once.
//
// A run makes sheets of its own, deletes them and may roll a refused operation back (the tags of
// rolled-back entities are handed out again), but it changes no face of the part. So an answer is
// kept only for an entity of the part's body, never for a sheet's, and everything is dropped when
// the run ends. Outside a run (no scope open) every query is answered afresh.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "containers/AQVLinList.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"

class McPocketCflFaceAttribute;
class QVCoEdge;
class QVEdge;
class QVFace;

class McPocketRunCache {
public:
    // Opens the cache of a run over the body (tag 0: no cache while the scope lasts). A nested run
    // keeps a cache of its own and gives the outer one back when it ends.
    class Scope {
    public:
        explicit Scope(int body);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        McPocketRunCache* m_previous;
        std::unique_ptr<McPocketRunCache> m_cache;
    };

    // Keeps the answers about the part's geometry and topology (all but those that depend on the
    // chamfer/fillet marks) across the runs over the body opened while it lasts: the recognizers
    // of one pipeline run look at the same unchanged part one after the other, and each would
    // otherwise ask the kernel the same questions again. A run over another body keeps its own.
    class Share {
    public:
        explicit Share(int body);
        ~Share();
        Share(const Share&) = delete;
        Share& operator=(const Share&) = delete;

    private:
        friend class McPocketRunCache;
        struct Store;
        int m_body;
        Share* m_previous;
        std::shared_ptr<Store> m_store;
    };

    // The cache of the run under way, or null.
    static McPocketRunCache* Active();

    // 1 when the face or coedge belongs to the run's body (checked once per tag).
    bool OwnsFace(int face);
    bool OwnsCoEdge(int coedge);

    // The opposite coedge across a coedge's face, per (coedge, shortcut flag, nearest flag): the
    // tag, 0 when there is none.
    std::unordered_map<std::uint64_t, int>& oppositeCoEdges;
    // Face -> the faces that continue it smoothly on the same kind of surface.
    std::unordered_map<int, std::vector<int>> smoothContinuations;
    // (the faces in their order, the settings the hole test reads) -> whether the hole recognizer
    // takes the faces for holes (IsHoleFaceSet), for face sets of the part.
    std::map<std::pair<std::vector<int>, std::vector<double>>, int> holeFaceSets;
    // Face -> the faces reached across a blend from its outer coedges, in loop order, as far as a
    // query has walked them (complete once `walked` is set).
    struct BlendReach {
        std::vector<int> faces;
        int next = 0;
        bool walked = false;
    };
    std::unordered_map<int, BlendReach> blendReaches;
    // (the faces in their order) -> the coedges of each boundary of the region they make, as
    // QVRegion(faces, 1) lists them, for face sets of the part.
    std::map<std::vector<int>, std::vector<std::vector<int>>> regionBoundaries;
    // Face -> the faces across its outer loops and across its inner loops, and the count the query
    // answered with.
    struct AdjacentFaces {
        int count = 0;
        QVTagList outer;
        QVTagList inner;
    };
    std::unordered_map<int, AdjacentFaces> adjacentFaces;
    // (coedge, the next or previous coedge) -> the class of their junction.
    std::unordered_map<std::uint64_t, int> tangentJunctions;
    // (coedge, the reference direction's bits, all zero without one) -> the wall direction the rim
    // walk finds at the coedge: whether there is one, and the direction.
    struct WallDirectionKey {
        int coedge = 0;
        bool referenced = false;
        std::array<std::uint64_t, 3> reference{};
        bool operator<(const WallDirectionKey& other) const {
            return std::tie(coedge, referenced, reference) <
                   std::tie(other.coedge, other.referenced, other.reference);
        }
    };
    std::map<WallDirectionKey, std::pair<int, QVUnitVector>> wallDirections;
    // Vertex -> the edges at it.
    std::unordered_map<int, std::vector<int>>& vertexEdges;

    // Face -> its vertices (as GetFaceVertices lists them into an empty list).
    std::unordered_map<int, std::vector<int>>& faceVertices;
    // Edge -> its length.
    std::unordered_map<int, double>& edgeLengths;
    // Face -> its area (to the tolerance 0.1 of the pocket tests).
    std::unordered_map<int, double>& faceAreas;
    // Face -> its outer and inner coedges.
    std::unordered_map<int, std::pair<std::vector<int>, std::vector<int>>>& faceLoopEdges;
    // Coedge -> its convexity code and angle at the middle of its edge.
    std::unordered_map<int, std::pair<int, double>>& coedgeConvexities;
    // Edge -> its convexity code and angle as the edge classifier gives them.
    std::unordered_map<int, std::pair<int, double>>& edgeConvexities;
    // Face -> the point inside it that GetFaceInnerPoint finds.
    std::unordered_map<int, QVPosition>& faceInnerPoints;
    // Face -> the normal of its plane as the face-property cache gives it.
    std::unordered_map<int, QVUnitVector>& facePlaneNormals;
    // (face, other face) -> the first coedge of the face toward the other, 0 when there is none.
    std::unordered_map<std::uint64_t, int>& coedgesBetweenFaces;
    // (face, other face) -> the coedges of the face toward the other.
    std::unordered_map<std::uint64_t, std::vector<int>>& sharedEdges;
    // (face, other face) -> whether they lie on the same surface.
    std::unordered_map<std::uint64_t, int>& sameSurfaces;

    // Face -> its chamfer/fillet mark as GetMcPocketCflFaceAttribute finds it (null for none), for a
    // face of the part. The marks are made and removed while runs last: the answers are this run's
    // own and hold only while the marks' version is `cflMarksVersion` (see McPocketAttribs).
    std::unordered_map<int, McPocketCflFaceAttribute*> cflFaceMarks;
    unsigned cflMarksVersion = 0;

    // The face's area as QVFace::GetArea(0.1) measures it, once per run for a face of the part.
    static double GetFaceArea(const QVFace& face);
    // 1 when GetFaceArea(face) < limit. The kernel measures a planar face on a free-form surface
    // through a conversion of the whole part, wasted where only a small limit is asked about: in a
    // run, bounds of its area from its boundary answer when they lie surely above a positive limit,
    // and only otherwise is the area measured.
    static int IsFaceAreaBelow(const QVFace& face, double limit);
    // Bounds of GetFaceArea(face) without measuring it: true in a run for a planar face of the part on
    // a free-form surface whose area is not known yet and whose boundary gives them; else false.
    static bool GetFaceAreaBounds(const QVFace& face, double& low, double& high);
    // The edges at a vertex appended to the list (as QVVertex::GetAllEdges does), with their count.
    static int GetVertexEdges(int vertex, QVTagList& edges);
    // The face's vertices added uniquely to the list, with the list's count, as GetFaceVertices
    // gives them: listed once per run for a face of the part.
    static int GetFaceVertices(const QVFace& face, QVTagList& vertices);
    // The edge's length as QVEdge::GetLength gives it, measured once per run for an edge of the part.
    static double GetEdgeLength(const QVEdge& edge);
    // The faces across the face's loops appended to the lists as GetAdjacentFacesByLoop appends them,
    // with its answer: found once per run for a face of the part.
    static int GetAdjacentFacesByLoop(const QVFace& face, QVTagList& all, QVTagList* outer, QVTagList* inner);
    // The class of the junction of two consecutive coedges as ModelQueryCoEdges gives it, asked once
    // per run for an ordered pair of the part's coedges.
    static int ClassifyTangentCoEdgeJunction(const QVCoEdge& first, const QVCoEdge& second);
    // The face's outer and inner coedges added uniquely to the lists (either may be null), as
    // GetFaceLoopEdges gives them: each loop classified by the kernel once per run.
    static void GetFaceLoopEdges(const QVFace& face, QVTagList* outer, QVTagList* inner);

    // The coedge's convexity code (and angle) as QVCoEdge::GetConvexity gives them, once per run
    // for a coedge of the part.
    static int GetCoEdgeConvexity(const QVCoEdge& coedge, double* angle = nullptr);
    // The edge's convexity code (and angle) as QVEdgeClassifier::GetEdgeConvexityCached gives
    // them, once per run for an edge of the part.
    static int GetEdgeConvexity(const QVEdge& edge, double* angle = nullptr);
    // The point inside the face as GetFaceInnerPoint finds it, once per run for a face of the part.
    static QVPosition GetFaceInnerPoint(const QVFace& face);
    // The normal of the face's plane as QVFaceUtil::GetFacePlaneNormalCached gives it, asked of that
    // cache once per run for a face of the part (the cache checks at every call that the face is
    // unchanged, which a face of the part is while the run lasts).
    static QVUnitVector GetFacePlaneNormal(const QVFace& face);

    // The coedges of each boundary of the region the faces make (QVRegion with outer boundaries,
    // GetFinCoEdgeTags), boundary by boundary in the region's order: found once per run for a list
    // of the part's faces (the same list in the same order).
    static std::vector<std::vector<int>> GetRegionBoundaryCoEdges(const AQVList<int>& faces);
    // The first coedge of the face toward the other face as GetCoEdgeBetweenFaces finds it (null
    // when none), once per run for a pair of the part's faces.
    static QVCoEdge GetCoEdgeBetweenFaces(const QVFace& face, const QVFace& other);
    // The coedges of the face toward the other face as GetSharedEdges gives them, once per run for a
    // pair of the part's faces.
    static QVTagList GetSharedEdges(const QVFace& face, const QVFace& other);
    // 1 when the two faces lie on the same surface, as AreFacesOnSameSurface answers, once per run
    // for a pair of the part's faces.
    static int AreFacesOnSameSurface(const QVFace& face, const QVFace& other);

    // The key of an opposite-coedge answer.
    static std::uint64_t OppositeKey(int coedge, int noShortcut, int nearest);

private:
    McPocketRunCache(int body, std::shared_ptr<Share::Store> store);
    int m_body;
    // The answers about the part's geometry, the run's own or those shared with the other runs.
    std::shared_ptr<Share::Store> m_store;
    std::unordered_map<int, bool>& m_owned; // entity tag -> on the run's body
    bool Owns(int tag, int bodyOfTag);
};
