// The working memory of one chamfer and fillet recognition run, kept on the kernel entities: the
// face attribute (states, blend angle, boundary curvature; declared with the feature model) and the
// edge attribute with one record per edge (the local geometry of both sides, roles, widths, side
// reasons and cached smoothness and angle). Tests reach them through value handles of a face or a
// coedge, which find or create the attribute; nothing here owns what the handles point to. In a
// work scope that holds the runs' data (CflWorkScope.h) the edge records are the scope's instead of
// kernel attributes, and the side geometry is taken from the scope when it has it.
//
// Edge roles (`CflEdgeRole`) of one side of an edge: 0 none, 1 spring, 2 sharp side, 3 open side,
// 4 spring between two blends, 5 support side of a neighbouring blend, 6 cross, 7 partly tangent.
// Side reasons (`CflSideReason`): 1 across curvature not above along curvature, 2 radius above the
// largest, 3 both sides of one curvature, 7 undecidable convex/concave pair (fillet); 4 width above
// the largest, 5 width ratio above the limit, 6 edge angle out of range (chamfer); 0 none.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/MILAttrib.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVList.h"
#include "featuremodel/CflFaceAttrib.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

typedef int CflEdgeRole;
typedef int CflSideReason;

// The geometry of one side of an edge at one point of its coedge.
struct CflSideGeom {
    QVPosition point;
    QVUnitVector tangent;  // in the coedge's direction
    double curvature1 = -1.0;  // principal curvatures, signed for the face's sense
    QVUnitVector direction1;
    double curvature2 = -1.0;
    QVUnitVector direction2;
    QVUnitVector normal;  // the face's normal
    double u = 0.0, v = 0.0;
    QVUnitVector uDirection, vDirection;  // unit first derivatives of the surface
    int computed = 0;
    int principalAlong = -1;  // 1 or 2: the principal direction nearer the tangent
    int paramAlong = -1;      // +-1 along u, +-2 along v; negative against it
    QVVector paramTangent;    // (t . du, t . dv, 0) normalised
    double uIsoCurvature = 0.0;  // of the line along which u varies
    double vIsoCurvature = 0.0;

    int GetPrincipalAlongIndex() const { return principalAlong; }
    int GetParamAlongIndex() const { return paramAlong < 0 ? -paramAlong : paramAlong; }
    QVUnitVector GetParamDirAlong() const { return GetParamAlongIndex() == 1 ? uDirection : vDirection; }
    QVUnitVector GetPrincipalDirAlong() const { return principalAlong == 1 ? direction1 : direction2; }
    QVUnitVector GetPrincipalDirAcross() const { return principalAlong == 1 ? direction2 : direction1; }
    double GetAlongCurvature() const { return principalAlong == 1 ? curvature1 : curvature2; }
    double GetAcrossCurvature() const { return principalAlong == 1 ? curvature2 : curvature1; }
    // The curvature belonging to the u and to the v direction.
    double GetCurvature1() const { return GetParamAlongIndex() == 1 ? GetAlongCurvature() : GetAcrossCurvature(); }
    double GetCurvature2() const { return GetParamAlongIndex() == 2 ? GetAlongCurvature() : GetAcrossCurvature(); }
};

// Evaluates the side of a coedge at its middle parameter, or at t; a null coedge leaves the record
// as it is. Failed kernel evaluations leave their outputs at the initial values.
void ComputeSideGeom(const QVCoEdge& coedge, CflSideGeom& geom);
void ComputeSideGeomAt(const QVCoEdge& coedge, double t, CflSideGeom& geom);

// The working data of one edge; side 1 is the coedge it was made for, side 2 its partner.
class CflEdgeData {
public:
    explicit CflEdgeData(const QVCoEdge& first);

    const QVCoEdge& GetFirstCoEdge() const { return m_first; }
    const CflSideGeom& GetSide1Geom();
    const CflSideGeom& GetSide2Geom();
    // 1 when the side normals lie within 0.1 (sine) of each other and face the same way. Kept until
    // the face or surface of a side changes, then computed again with fresh side geometry (while
    // the shape revision stays the one the faces were read at, they cannot have changed).
    int IsSmooth();
    // atan2(|N1 x N2|, N1 . N2), negative when (N1 x N2) . T1 < 0; kept once computed.
    double GetAngle();
    // The same angle at the start / end of the first coedge (not kept).
    double GetStartAngle() const;
    double GetEndAngle() const;

    int role1 = 0, role2 = 0;
    int uncertain = 0;
    int springSide = 1;
    double width1 = 0.0, width2 = 0.0;
    int sideReason1 = 0, sideReason2 = 0;

private:
    // Drops the cached geometry and answers when a side now lies on another face or surface.
    void RefreshIfFacesChanged();
    double SideAngle(int atEnd) const;

    QVCoEdge m_first;
    CflSideGeom m_side1, m_side2;
    int m_smooth = -1;
    double m_angle = 0.0;
    int m_angleComputed = 0;
    // The faces and surfaces of both sides when the geometry was taken.
    int m_faces[2] = {0, 0};
    int m_surfaces[2] = {0, 0};
    // The shape revision at which the faces and surfaces above were read (0: not read yet).
    std::uint64_t m_readAt = 0;
};

// The working records of one edge, filed by coedge tag.
class CflEdgeRecords {
public:
    explicit CflEdgeRecords(const QVEdge& edge) : m_edge(edge) {}
    virtual ~CflEdgeRecords();
    CflEdgeRecords(const CflEdgeRecords&) = delete;
    CflEdgeRecords& operator=(const CflEdgeRecords&) = delete;

    const QVEdge& GetEdge() const { return m_edge; }
    // The record filed under the coedge's tag, made (and filed under both coedges) when missing.
    CflEdgeData* GetData(const QVCoEdge& coedge);

private:
    QVEdge m_edge;
    // Records by coedge tag: an edge has two coedges (more only once its topology changed), so a
    // short list searched in order serves better than a hash table.
    std::vector<std::pair<int, CflEdgeData*>> m_byCoEdge;
    std::vector<CflEdgeData*> m_records;  // owned, each once
};

// The records of an edge hung on the edge as a kernel attribute (outside a work scope, see
// CflWorkScope.h).
class CflEdgeAttrib : public MOD_ATTRIB, public CflEdgeRecords {
public:
    // A new attribute with no records for a non-null edge, or null.
    static CflEdgeAttrib* Create(const QVEdge& edge);
    ~CflEdgeAttrib() override = default;

private:
    CflEdgeAttrib(const QVEdge& edge, const MOD_ATTRIB_DEF* definition);
};

void InitCflEdgeAttribDef();
void FreeCflEdgeAttribDef();
CflEdgeAttrib* FindCflEdgeAttrib(const QVEdge& edge);
CflEdgeAttrib* GetOrCreateCflEdgeAttrib(const QVEdge& edge);
void RemoveCflEdgeAttrib(const QVEdge& edge);
// The face attribute by the names the recognizers use.
CflFaceAttrib* GetOrCreateCflFaceAttrib(const QVFace& face);

// While one lives, the face and coedge handles keep the attribute each face and edge gave them by
// tag and take it from there the next time: a kernel attribute query costs far more than a table
// look-up, and the recognition passes ask for the attributes of every face and edge several times.
// Removing an attribute through this module drops it from the table as well; attributes are made
// and removed through this module only, so the table answers as the kernel would. Nested scopes
// share the outermost one's table.
class CflAttribLookupScope {
public:
    CflAttribLookupScope();
    ~CflAttribLookupScope();
    CflAttribLookupScope(const CflAttribLookupScope&) = delete;
    CflAttribLookupScope& operator=(const CflAttribLookupScope&) = delete;

private:
    bool m_owner = false;
};
void RemoveCflFaceAttrib(const QVFace& face);
void RemoveEdgeAttribsOfFace(const QVFace& face);

class CoEdgeProxy;
typedef std::vector<CoEdgeProxy> CoEdgeProxyList;
class FaceProxy;
typedef std::vector<FaceProxy> FaceProxyList;

class FaceProxy {
public:
    FaceProxy() = default;
    // The face and its attribute, made when missing.
    explicit FaceProxy(const QVFace& face);
    FaceProxy(CflFaceAttrib* attrib, const QVFace& face) : m_face(face), m_attrib(attrib) {}

    const QVFace& GetFace() const { return m_face; }
    CflFaceAttrib* GetAttrib() const { return m_attrib; }
    bool operator==(const FaceProxy& other) const { return m_attrib == other.m_attrib; }

    int IsFillet() const { return m_attrib && m_attrib->filletState > 0 ? 1 : 0; }
    int IsFilletTested() const { return m_attrib && m_attrib->filletState >= 0 ? 1 : 0; }
    void SetFilletState(int state) const {
        if (m_attrib) m_attrib->filletState = state;
    }
    int IsChamfer() const { return m_attrib && m_attrib->chamferState > 0 ? 1 : 0; }
    int IsChamferTested() const { return m_attrib && m_attrib->chamferState >= 0 ? 1 : 0; }
    void SetChamferState(int state) const {
        if (m_attrib) m_attrib->chamferState = state;
    }
    int GetTopologicalKind() const { return m_attrib ? m_attrib->topologicalKind : 0; }
    void SetTopologicalKind(int kind) const {
        if (m_attrib) m_attrib->topologicalKind = kind;
    }
    int IsRelaxedChamfer() const { return m_attrib && m_attrib->relaxedChamfer == 1 ? 1 : 0; }
    void SetRelaxedChamfer(int flag) const {
        if (m_attrib) m_attrib->relaxedChamfer = flag;
    }
    // The same by the attempt of the chamfer test that accepted the face: 0 the first, 1 the
    // second (relaxed) one; the face's topological type under its own name (1 edge blend, 2 vertex
    // blend).
    void SetChamferPass(int pass) const { SetRelaxedChamfer(pass); }
    int IsChamferSecondPass() const { return IsRelaxedChamfer(); }
    int GetTopologicalType() const { return GetTopologicalKind(); }
    void SetTopologicalType(int type) const { SetTopologicalKind(type); }
    double GetBlendAngle() const { return m_attrib ? m_attrib->blendAngle : 0.0; }
    void SetBlendAngle(double angle) const {
        if (m_attrib) m_attrib->blendAngle = angle;
    }

    // The boundary coedges: of the only loop, else of every outer loop, in loop order.
    void GetCoEdges(CoEdgeProxyList& out) const;
    // The coedges of every loop.
    void GetAllCoEdges(CoEdgeProxyList& out) const;
    void GetCoEdgesOfRole(int role, CoEdgeProxyList& out) const;
    // Boundary coedges of roles 1, 4, 2, 3, 5, group by group.
    void GetSupportCoEdges(CoEdgeProxyList& out) const;
    // The spring that orients the blend: one whose neighbours round a cross coedge lead to one
    // face, else the spring across from the face of the lowest surface kind; a null proxy for none.
    CoEdgeProxy GetReferenceSpring() const;
    // 1 when a face across a cross coedge differs from this one in being a chamfer or a fillet.
    int HasMixedCrossNeighbour() const;
    // The boundary curvature summary, computed on the first request that finds a boundary.
    const CflFaceCurvature& GetCurvature(double relativeTolerance, int samplesPerCoEdge) const;

private:
    QVFace m_face;
    CflFaceAttrib* m_attrib = nullptr;
};

// A face with the attribute that remembers its chamfer and fillet tests.
typedef FaceProxy CflFaceRecord;

int ContainsFaceProxy(const FaceProxyList& list, const FaceProxy& proxy);

class CoEdgeProxy {
public:
    CoEdgeProxy() = default;
    // The coedge and the attribute of its edge, made when missing.
    explicit CoEdgeProxy(const QVCoEdge& coedge);
    CoEdgeProxy(CflEdgeRecords* attrib, const QVCoEdge& coedge) : m_coedge(coedge), m_attrib(attrib) {}

    const QVCoEdge& GetCoEdge() const { return m_coedge; }
    int GetTag() const { return m_coedge.GetTag(); }
    // The records of the coedge's edge: its kernel attribute, or the work scope's records.
    CflEdgeRecords* GetAttrib() const { return m_attrib; }
    bool operator==(const CoEdgeProxy& other) const { return GetTag() == other.GetTag(); }
    bool operator!=(const CoEdgeProxy& other) const { return !(*this == other); }

    int IsFirstSide() const;
    int GetRole() const;
    int IsSpring() const { return GetRole() == 1 ? 1 : 0; }
    int IsCross() const { return GetRole() == 6 ? 1 : 0; }
    int IsPartlyTangentEdge() const { return GetRole() == 7 ? 1 : 0; }
    int IsSpringOnEitherSide() const;
    void SetRole(int role) const;
    void ClearRole() const { SetRole(0); }
    void SetSpring() const { SetRole(1); }
    void SetCrossBothSides() const { SetBothRoles(6); }
    void SetPartlyTangentBothSides() const { SetBothRoles(7); }
    int IsUncertain() const;
    void SetUncertain(int mark) const;
    int GetSpringSide() const;
    void SetSpringSide(int side) const;
    int IsSmooth() const;
    double GetAngle() const;
    // The side geometry at the middle parameter (kept with the edge's record), or null.
    const CflSideGeom* GetSideGeom() const;
    // The side geometry at a parameter, evaluated on each call.
    CflSideGeom GetSideGeomAt(double t) const;
    double GetWidth() const;
    void SetWidth(double width) const;
    int GetSideReason() const;
    void SetSideReason(int reason) const;

    CoEdgeProxy GetPartner() const;
    CoEdgeProxy GetNext() const;
    CoEdgeProxy GetPrevious() const;
    CoEdgeProxy GetNeighbour(int next) const { return next == 1 ? GetNext() : GetPrevious(); }
    FaceProxy GetFaceProxy() const { return FaceProxy(m_coedge.GetFace()); }

private:
    CflEdgeData* Data() const { return m_attrib ? m_attrib->GetData(m_coedge) : nullptr; }
    // 1 when the record was made for this coedge (its side 1), with the record already at hand.
    bool IsFirstSideOf(const CflEdgeData& d) const { return d.GetFirstCoEdge().GetTag() == GetTag(); }
    void SetBothRoles(int role) const;

    QVCoEdge m_coedge;
    CflEdgeRecords* m_attrib = nullptr;
};

void FilterSmoothCoEdges(const CoEdgeProxyList& source, CoEdgeProxyList& target);
// Which coedges of a face a smooth-coedge list is taken from (the key it is kept under).
enum class CflFaceCoEdgeList { AllLoops = 1, BoundaryLoops = 2 };
// The same for `source`, the coedges of the face's loops named by `list` in their order: the tags
// found smooth are kept by the work scope while the shapes stay as they were, so that the next run
// testing the face (a neighbour of the next face asked about) reads them instead of the smoothness
// of every coedge again. What is appended equals what FilterSmoothCoEdges appends.
void FilterSmoothCoEdgesOfFace(const QVFace& face, CflFaceCoEdgeList list, const CoEdgeProxyList& source,
                               CoEdgeProxyList& target);
// True when the work scope keeps the face's smooth-coedge list of kind `list` and it is empty.
bool IsKnownWithoutSmoothCoEdge(const QVFace& face, CflFaceCoEdgeList list);
void FilterCoEdgesByRole(const CoEdgeProxyList& source, int role, CoEdgeProxyList& target);
void AppendCoEdgeTags(const CoEdgeProxyList& list, AQVList<int>& tags);
// Splits by the parameter-space tangent against the first element's: along it to side 1, against
// it to side 2, nearly perpendicular to neither.
void SplitByParamDirection(const CoEdgeProxyList& list, CoEdgeProxyList& side1, CoEdgeProxyList& side2);
// Reorders the list into loop order starting after `start`: 1 on success; 0 when the walk comes
// back to `start` first, and then the list is left as it was.
int OrderAlongLoop(CoEdgeProxyList& list, const QVCoEdge& start);
int ContainsCoEdgeProxy(const CoEdgeProxyList& list, const CoEdgeProxy& proxy);
