// The numbers a face node of a user-defined feature graph carries: fourteen DTS numbers that count
// the convex and concave neighbours of the face loop by loop, a surface type code, an axis (a plane's
// normal) with a point on it, a volume sense for cylinders and cones and the outer boundary's length;
// and the entity-id attribute ("UDF_ENTITY_ID_ATTRIB") that ties faces and edges to node ids.
//
// DTS numbers: 1 and 2 convex and concave counts of the outer loops; 3 convex count of the inner
// loops with only convex coedges, 7 their number; 4 concave count of the inner loops with only
// concave coedges, 8 their number; 5 and 6 the counts of the other inner loops, 9 their number;
// 10 the number of outer loops; 11 the convexity changes along the outer loops; 13 the runs of
// tangent junctions along them; 12 and 14 are always 0.
//
// Surface type codes: 0 plane, 1 cone, 2 cylinder, 3 torus, 4 sphere, 5 free-form, 6 anything else.
// Free-form faces take the analytic kind their simplified surface gives, so that a B-surface copy of
// a part gives the graph of the part.
#pragma once

#include "MIL/para/MDL/MILAttrib.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "containers/AQVList.h"
#include "geometry/QVPosition.h"
#include "geometry/QVVector.h"

// Counts the live objects of a record type, so that tests can tell a leak.
template <class T> class UdfLiveCount {
public:
    static int GetLiveCount() { return s_live; }

protected:
    UdfLiveCount() { ++s_live; }
    UdfLiveCount(const UdfLiveCount&) { ++s_live; }
    UdfLiveCount& operator=(const UdfLiveCount&) = default;
    ~UdfLiveCount() { --s_live; }

private:
    static inline int s_live = 0;
};

struct udf_face_values : UdfLiveCount<udf_face_values> {
    int dts[14] = {};
    int surfaceType = -1;
    QVVector axisDirection;     // null when the face has no axis
    QVPosition axisPoint;       // the origin when the face has no axis
    int volumeSense = 0;        // 1 boss-like, -1 hole-like, 0 neither
    // Measured when first asked (a negative value until then): lengths of B-curves take an
    // integration, and only some readers want them.
    double outerLoopLength = 0.0;
};

// K from 1 to 14; other K read 0 and write nothing.
int GetDtsNumber(const udf_face_values& values, int k);
void SetDtsNumber(udf_face_values& values, int k, int value);

// A face and the values measured on it. The values belong to the graph node that holds the entry;
// copies of an entry share the pointer and never free it.
class udf_face_entry {
public:
    udf_face_entry() = default;
    explicit udf_face_entry(const QVFace& face, udf_face_values* values = nullptr) : m_face(face), m_values(values) {}

    const QVFace& GetFace() const { return m_face; }
    int GetFaceTag() const { return m_face.GetTag(); }
    // The kernel's persistent identifier of the face; 0 when it has none.
    int GetFaceIdentifier() const;
    udf_face_values* GetValues() const { return m_values; }
    void SetValues(udf_face_values* values) { m_values = values; }

    // Each tolerates a missing record: 0, the null vector, the origin.
    int GetFaceDtsNumber(int k) const { return m_values ? GetDtsNumber(*m_values, k) : 0; }
    int GetSurfaceType() const { return m_values ? m_values->surfaceType : 0; }
    int GetVolumeSense() const { return m_values ? m_values->volumeSense : 0; }
    QVVector GetAxisDirection() const { return m_values ? m_values->axisDirection : QVVector(); }
    QVPosition GetAxisPoint() const { return m_values ? m_values->axisPoint : QVPosition(); }
    // Measures the length on first request when building left it for later.
    double GetOuterLoopLength() const;
    // dts1 + dts2 + dts4 + dts5 + dts6, plus dts3 when the flag is 0.
    int SumConvexityDts(int flag) const;
    // dts8 + dts9, plus dts7 when the flag is 0.
    int SumLoopCountDts(int flag) const;

    // Two entries are equal when they share one values record.
    bool operator==(const udf_face_entry& other) const { return m_values == other.m_values; }

private:
    QVFace m_face;
    udf_face_values* m_values = nullptr;
};

// While a graph is built, the edge lengths and the junction classes of consecutive coedges are
// measured once and kept, since every edge is asked about from both its faces and its arc. Outside
// such a scope each question is answered afresh. Scopes nest; the outermost one keeps the answers.
class UdfMeasureScope {
public:
    UdfMeasureScope();
    ~UdfMeasureScope();
    UdfMeasureScope(const UdfMeasureScope&) = delete;
    UdfMeasureScope& operator=(const UdfMeasureScope&) = delete;

    static double EdgeLength(const QVEdge& edge);
    // The edge classifier's convexity code of the edge: its cache sits in a kernel attribute of
    // the edge, which every face and arc along the edge would otherwise look up again.
    static int EdgeConvexity(const QVEdge& edge);
    // The junction class of a coedge with the next one in its loop (ModelQueryCoEdges).
    static int Junction(const QVCoEdge& coedge, const QVCoEdge& next);
    // The tag of the face's outer loop: telling a free-form face's loops apart costs a
    // classification of each, which every arc along the face would otherwise repeat.
    static int OuterLoop(const QVFace& face);
    // The kernel's answer whether the loop is an outer loop, asked once a loop.
    static int IsExternalLoop(const MILLoop& loop);
    // Records a loop known to be outer (the only loop of a plane, a cylinder or a cone).
    static void KnowExternalLoop(const MILLoop& loop);

    struct Answers;

private:
    Answers* m_answers = nullptr;
};

// The tag of the face across the coedge's edge; 0 for a coedge without a partner (an edge with one
// side), asked without a kernel failure.
int FaceAcrossTag(const QVCoEdge& coedge);

// Replaces the entry's values pointer by a new record (the caller's node owns it) and fills it.
void CreateFaceValues(udf_face_entry& entry);
// Makes the record when the entry has none, then fills it.
void ComputeFaceValues(udf_face_entry& entry);
// The DTS numbers of the face; with a filter only coedges of the listed edges count. Nothing for a
// null face.
void ComputeDtsNumbers(udf_face_values& values, const QVFace& face, const AQVList<int>* filter);
int ComputeFaceSurfaceType(const QVFace& face);
// 1 with the axis point and direction (reversed on a reversed face) for planes, cylinders, cones
// and tori; else 0 with the origin and the null vector.
int ComputeFaceAxis(const QVFace& face, QVPosition& point, QVVector& direction);
int ComputeFaceVolumeSense(const QVFace& face, int surfaceType);
double ComputeOuterLoopLength(const QVFace& face);

// The entity-id attribute.
class UdfEntityIdAttrib : public MOD_ATTRIB {
public:
    UdfEntityIdAttrib(const MILEntity& owner, const MDLAttribDef* definition, int id)
        : MOD_ATTRIB(owner, definition), m_id(id) {}
    ~UdfEntityIdAttrib() override = default;
    int GetId() const { return m_id; }

private:
    int m_id;
};

// Creates the definition unless it exists; deletes and forgets it.
void InitUdfEntityIdAttribDef();
void FreeUdfEntityIdAttribDef();
// Null without the definition or without such an attribute on the entity.
UdfEntityIdAttrib* FindUdfEntityIdAttrib(const MILEntity& entity);
// A new attribute on an entity with a kernel tag (null otherwise, or without the definition).
UdfEntityIdAttrib* NewUdfEntityIdAttrib(const MILEntity& entity, int id);
// The existing attribute, unchanged, or a new one.
UdfEntityIdAttrib* AttachUdfEntityIdAttrib(const MILEntity& entity, int id);
void DeleteUdfEntityIdAttrib(const MILEntity& entity);

// -1 for a null face or edge or one without the attribute; an entity that has one keeps its id.
int GetFaceNodeId(const QVFace& face);
void SetFaceNodeId(const QVFace& face, int id);
void RemoveFaceNodeId(const QVFace& face);
int GetEdgeEntityId(const QVEdge& edge);
void SetEdgeEntityId(const QVEdge& edge, int id);
void RemoveEdgeEntityId(const QVEdge& edge);
