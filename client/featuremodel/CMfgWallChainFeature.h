// A cross-section of a feature's walls in one plane: the wire bodies made for it (owned) and the
// edges of the chain in walking order (not owned). A feature owns its wall chain.
#pragma once

#include "containers/AQVList.h"
#include "containers/CMfgPtrList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVUnitVector.h"

class CMfgFeature;
class CMfgHoleFeature;
class CMfgMillingFeature;

// A section plane: a point, the unit normal and the kernel plane surface made for them (0 when
// none was made).
struct WallSectionPlane {
    QVPosition point;
    QVUnitVector normal;
    int surface = 0;
};

// The topology queries of the wall-chain pass, answered from the kernel by default. Tags of 0
// stand for no entity.
class WallChainTopology {
public:
    virtual ~WallChainTopology() = default;
    // The co-edges of all loops of the face, loop by loop, each loop in loop order.
    virtual void GetLoopWalk(int face, AQVList<int>& coedges);
    virtual int GetPartner(int coedge);
    virtual int GetFace(int coedge);
    // The co-edges of the same face that lie opposite the given one (inner loops included).
    virtual void GetOppositeCoEdges(int coedge, AQVList<int>& opposite);
    virtual QVPosition GetCoEdgeStart(int coedge);
    virtual QVPosition GetCoEdgeEnd(int coedge);
    virtual void GetFaceEdges(int face, AQVList<int>& edges);
    virtual int GetEdgeFirstCoEdge(int edge);
    virtual QVPosition GetEdgeStart(int edge);
    virtual QVPosition GetEdgeEnd(int edge);
    // The face's outward unit normal at the position.
    virtual QVUnitVector GetFaceNormal(int face, const QVPosition& position);
    // A position on the face near its middle.
    virtual QVPosition GetFaceInteriorPoint(int face);
    virtual QVPosition GetCoEdgeMidPos(int coedge);
    // The point of the co-edge's edge closest to the position; the position itself when the
    // kernel finds none.
    virtual QVPosition GetClosestPointOnEdge(int coedge, const QVPosition& position);
    // The folded surface kind of the face (1 cylinder or cone, 4 free-form, 5 any other kind).
    virtual int GetFaceSurfaceKind(int face);
    // The point of a cylindrical or conical face's axis at the face's extreme along the negative
    // axis direction; the origin when the face has no axis.
    virtual QVPosition GetFaceAxialEnd(int face);
    // The kernel plane surface through the point with the normal; 0 when it cannot be made.
    virtual int CreatePlane(const QVPosition& point, const QVUnitVector& normal);
    // The wire bodies of the pieces of the face's section by the plane that run from a to b (see
    // CMfgWallChainFeature::MakeSectionSegment); body tags are appended to bodies and their first
    // edges to edges.
    virtual void MakeSectionSegment(int face, const WallSectionPlane& plane, const QVPosition& a,
                                    const QVPosition& b, AQVList<int>& bodies, AQVList<int>& edges);
};

class CMfgWallChainFeature {
public:
    CMfgWallChainFeature();
    CMfgWallChainFeature(const CMfgWallChainFeature&) = delete;
    CMfgWallChainFeature& operator=(const CMfgWallChainFeature&) = delete;
    // Deletes every wire body of the bodies list; failures are ignored.
    virtual ~CMfgWallChainFeature();

    void SetBodies(AQVList<int>& bodies);
    void SetEdges(AQVList<int>& edges);
    // Copy the list into the caller's list, replacing its content.
    void GetBodies(AQVList<int>& bodies);
    void GetEdges(AQVList<int>& edges);
    void SetOriginAndDirection(const double origin[3], const double direction[3]);
    void GetOriginAndDirection(double origin[3], double direction[3]) const;

    // Attaches wall chains to the suitable features of the list; 0 for an empty list, else 1.
    int BuildWallChains(CMfgPtrList& features);
    int BuildWallChains(CMfgPtrList& features, WallChainTopology& topology);

    // Steps of the pass.
    static int IsWallChainCandidate(CMfgMillingFeature* feature, WallChainTopology& topology);
    static int HasUniformWallAngle(const AQVList<int>& faces, const double direction[3], WallChainTopology& topology);
    // 1 when the first count blends are all fillets or all chamfers with equal second values.
    static int HasUniformBlends(CMfgPtrList& fillets, int count);
    // The chain of model edges round the walls from the feature's far end faces; 1 when found.
    static int FindEndFaceEdgeChain(CMfgMillingFeature* pocket, WallChainTopology& topology, QVPosition& point,
                                    QVUnitVector& normal, AQVList<int>& edges);
    // The first edge of face r that is no edge of face q and has an end at a; a moves to its other end.
    static int NextEdgeAtVertex(int q, QVPosition& a, int r, WallChainTopology& topology);
    static int IsPlanarEdgeChain(const AQVList<int>& edges, WallChainTopology& topology, QVPosition& point,
                                 QVUnitVector& normal);
    static void AttachWallChain(const AQVList<int>& bodies, const AQVList<int>& edges, const QVPosition& origin,
                                const double direction[3], CMfgFeature* feature);

    // The pocket path, else the general path: a chain of new wire bodies cut from the walls by a
    // plane through the feature's direction.
    static void BuildMillingWallChain(CMfgMillingFeature* feature, WallChainTopology& topology);
    // One chain per segment of the hole chain; each segment's section continues from the point
    // where the previous one ended.
    static void BuildHoleWallChain(CMfgFeature* chain, WallChainTopology& topology);
    // The first face of the list, the first co-edge of its loop walk whose face is in the list and
    // that co-edge's start point; 0 (outputs at 0 and the origin) when there is none.
    static int FindHoleStartPoint(const AQVList<int>& faces, WallChainTopology& topology, int& face, int& coedge,
                                  QVPosition& point);
    // The plane through the segment's start point containing its axis; the start co-edge is written.
    static WallSectionPlane MakeHoleSectionPlane(CMfgHoleFeature* segment, WallChainTopology& topology,
                                                 int& coedge);
    // Walks across the faces of the list from co-edge to opposite co-edge, cutting one section
    // piece per face; carried is where the last piece ended. Each co-edge is crossed once.
    static void WalkHoleSection(const AQVList<int>& faces, const WallSectionPlane& plane, int coedge,
                                const QVPosition& origin, QVPosition& carried, int segmentIndex,
                                WallChainTopology& topology, AQVList<int>& bodies, AQVList<int>& edges);

private:

    double m_Origin[3];
    double m_Direction[3];
    AQVList<int> m_Bodies;
    AQVList<int> m_Edges;
};
