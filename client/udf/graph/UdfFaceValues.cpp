/*
 * Turns a kernel face into the numbers a graph node carries and ties integer ids to faces and
 * edges. ComputeFaceValues reads the surface once, sorts the loops into outer and inner, and
 * passes both to helpers that walk the coedges; the outer length waits for its first reader.
 * Questions about edges, junctions and loops go through UdfMeasureScope, whose outermost object
 * owns a store reached through one file-level pointer. Answers are keyed by tag and kept until it
 * dies, so the model must not change meanwhile. The id functions find and attach nothing until
 * InitUdfEntityIdAttribDef has run.
 */
#include "udf/graph/UdfFaceValues.h"

#include <cmath>
#include <unordered_map>

#include "Chamfil/Recognise/QVEdgeClassifier.h"
#include "MIL/para/MDL/KernelGeometryOps.h"
#include "MIL/para/MDL/MDLAttribDef.h"
#include "MIL/para/MDL/ModelGeometryQueries.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVTolerance.h"
#include "modelutil/CoEdgeJunction.h"
#include "modelutil/TopologyAccessors.h"

struct UdfMeasureScope::Answers {
    std::unordered_map<int, double> lengths;
    std::unordered_map<int, int> convexities;  // edge tag: the edge classifier's code
    std::unordered_map<long long, int> junctions;
    std::unordered_map<int, int> coedgeClasses;  // coedge tag: class of its convexity
    // Here 0 is a kept answer too: no outer loop was found.
    std::unordered_map<int, int> outerLoops;
    std::unordered_map<int, int> external;  // loop tag: the kernel's outer-loop answer
};

namespace {

MOD_ATTRIB_DEF* g_entityIdDef = nullptr;
// Null outside a scope; otherwise the store of the outermost UdfMeasureScope, which alone creates
// and deletes it.
UdfMeasureScope::Answers* g_answers = nullptr;

// 2 convex (codes 0, 2, 5), 1 concave (1, 3, 6), 0 neither.
int ConvexityClass(int code) {
    return ClassifyEdgeConvexity(code);
}

int EdgeCode(const QVEdge& edge) { return UdfMeasureScope::EdgeConvexity(edge); }

bool Listed(const AQVList<int>* filter, int edgeTag) {
    return !filter || filter->Find(edgeTag);
}

std::vector<QVCoEdge> LoopCoEdges(const QVLoop& loop) {
    QVTagList tags;
    loop.GetCoEdges(tags);
    std::vector<QVCoEdge> coedges;
    coedges.reserve(static_cast<std::size_t>(tags.num_entry()));
    for (int i = 0; i < tags.num_entry(); ++i)
        coedges.emplace_back(tags[i]);
    return coedges;
}

// The convex count a and the concave count b of one loop: a coedge whose next coedge borders the
// same neighbouring face is one run with it and counts once, unless that would leave nothing.
void CountLoopConvexConcave(const AQVList<int>* filter, const QVLoop& loop, int& a, int& b) {
    a = b = 0;
    // Runs are tallied apart and taken off at the end. Four convex coedges of which two neighbours
    // border one face give a = 4 and one run, so 3; if all four border the same face there are 4
    // runs, nothing would be left, and a stays 4.
    int convexRuns = 0, concaveRuns = 0;
    const std::vector<QVCoEdge> coedges = LoopCoEdges(loop);
    const std::size_t n = coedges.size();
    for (std::size_t i = 0; i < n; ++i) {
        const QVCoEdge& c = coedges[i];
        const QVEdge edge = c.GetEdge();
        if (!Listed(filter, edge.GetTag()))
            continue;
        const int cls = ConvexityClass(EdgeCode(edge));
        if (cls == 0)
            continue;
        const QVCoEdge& next = coedges[(i + 1) % n];
        const int across = FaceAcrossTag(c);
        // The next coedge is asked only for its neighbouring face, not for its convexity or the
        // filter. Tag 0 means no face across, so one-sided edges form no run.
        const bool sameRun = n > 1 && across != 0 && across == FaceAcrossTag(next);
        if (cls == 2) {
            ++a;
            convexRuns += sameRun ? 1 : 0;
        } else {
            ++b;
            concaveRuns += sameRun ? 1 : 0;
        }
    }
    if (a - convexRuns > 0)
        a -= convexRuns;
    if (b - concaveRuns > 0)
        b -= concaveRuns;
}

// Compares each coedge with its successor, the last with the first. Classes 2, 2, 1, 1 give 2
// changes, one in the middle and one at the wrap. Class 0 is a class of its own, so 2, 0, 2 also
// gives 2. The filter is asked about the first edge of a pair only.
int CountConvexityChanges(const AQVList<int>* filter, const QVTagList& outer) {
    int changes = 0;
    for (int l = 0; l < outer.num_entry(); ++l) {
        const std::vector<QVCoEdge> coedges = LoopCoEdges(QVLoop(outer[l]));
        const std::size_t n = coedges.size();
        for (std::size_t i = 0; i < n; ++i) {
            if (!Listed(filter, coedges[i].GetEdge().GetTag()))
                continue;
            if (ConvexityClass(EdgeCode(coedges[i].GetEdge())) !=
                ConvexityClass(EdgeCode(coedges[(i + 1) % n].GetEdge())))
                ++changes;
        }
    }
    return changes;
}

int CountTangentRuns(const AQVList<int>* filter, const QVTagList& outer) {
    int runs = 0;
    for (int l = 0; l < outer.num_entry(); ++l) {
        const std::vector<QVCoEdge> coedges = LoopCoEdges(QVLoop(outer[l]));
        const std::size_t n = coedges.size();
        int previous = 2;
        for (std::size_t i = 0; i < n; ++i) {
            const QVCoEdge& next = coedges[(i + 1) % n];
            // The filter looks at the edge the junction leads to. A skipped junction leaves the
            // previous class as it was, so 1, skipped, 1 is one run, while 0, 1, 0, 1 holds two.
            if (!Listed(filter, next.GetEdge().GetTag()))
                continue;
            const int cls = UdfMeasureScope::Junction(coedges[i], next);
            if (cls == 1 && previous != 1)
                ++runs;
            previous = cls;
        }
    }
    return runs;
}

// The face's surface kind and parameters (free-form faces through their simplified surface).
struct SurfaceData {
    // Zero when the parameters could not be read. The kind may be known even then, so
    // SurfaceTypeOf goes by the kind, while the axis and the volume sense also need this flag.
    int read = 0;
    int kind = 5;  // 0 plane, 1 cylinder or cone, 2 sphere, 3 torus, 4 free-form, 5 not determined
    QVPosition point;
    QVUnitVector axis;
    double second = 0.0;  // a cone's half-angle
};

SurfaceData ReadSurface(const QVFace& face) {
    SurfaceData d;
    int approximated = 0;
    double first = 0.0;
    d.read = GetFaceSurfaceData(face, d.kind, approximated, d.point, d.axis, first, d.second);
    return d;
}

// The outer and inner loops of the face. The only loop of a plane, a cylinder or a cone is its outer
// loop (a loop about the axis comes with a second one), which saves classifying it on its surface.
void SplitLoops(const QVFace& face, const SurfaceData& d, QVTagList& outer, QVTagList& inner) {
    if (d.read && (d.kind == 0 || d.kind == 1)) {
        QVTagList loops;
        GetFaceLoops(face, loops);
        if (loops.num_entry() == 1) {
            outer.push(loops[0]);
            // Lets a later IsExternalLoop or OuterLoop in the same scope skip the kernel; outside
            // a scope it does nothing.
            UdfMeasureScope::KnowExternalLoop(MILLoop(loops[0]));
            return;
        }
    }
    // The face's proper loops in order, outer or inner by the kernel's answer (asked once a loop).
    QVTagList loops;
    GetFaceLoops(face, loops);
    for (int i = 0; i < loops.num_entry(); ++i)
        (UdfMeasureScope::IsExternalLoop(MILLoop(loops[i])) ? outer : inner).push(loops[i]);
}

// Maps the kinds to the graph's codes, which are numbered differently: a sphere is kind 2 but code
// 4. Kind 1 is split by the half-angle: within QV_RESNOR of 0 it is a cylinder (2), otherwise a
// cone (1).
int SurfaceTypeOf(const SurfaceData& d) {
    switch (d.kind) {
    case 0: return 0;
    case 1:
        // A cylinder-or-cone face whose parameters cannot be read counts as a cylinder.
        return !d.read || (d.second > -QV_RESNOR && d.second < QV_RESNOR) ? 2 : 1;
    case 2: return 4;
    case 3: return 3;
    case 4: return 5;
    default: return 6;
    }
}

// The outputs are written only when 1 is returned, so a caller that needs defined values on
// failure sets them first, as ComputeFaceAxis does. The length test turns away a null axis, since
// a unit vector has length 1.
int AxisOf(const QVFace& face, const SurfaceData& d, QVPosition& point, QVVector& direction) {
    if (!d.read || (d.kind != 0 && d.kind != 1 && d.kind != 3) || d.axis.len() < 0.5)
        return 0;
    QVVector axis(d.axis.x(), d.axis.y(), d.axis.z());
    if (face.GetSense().GetValue() == 0)
        axis = -axis;
    point = d.point;
    direction = axis;
    return 1;
}

// On a cylinder or cone the outward normal leans toward the axis (a hole) or away from it (a boss)
// alike at every point of the face, so the middle of a boundary coedge serves.
int VolumeSenseOf(const QVFace& face, const SurfaceData& d, int surfaceType, const QVTagList& outer) {
    if ((surfaceType != 1 && surfaceType != 2) || !d.read || d.kind != 1 || d.axis.len() < 0.5)
        return 0;
    QVPosition p;
    QVUnitVector n;
    bool found = false;
    for (int l = 0; l < outer.num_entry() && !found; ++l)
        for (const QVCoEdge& c : LoopCoEdges(QVLoop(outer[l]))) {
            const MILResult<QVPosition> mid = c.MILCoEdge::GetMidPos();
            const MILResult<QVUnitVector> normal = c.GetMidFaceNormal();
            if (mid.GetStatus() == MIL_OK && normal.GetStatus() == MIL_OK && normal.GetValue().len() > 0.5) {
                p = mid.GetValue();
                n = normal.GetValue();
                found = true;
                break;
            }
        }
    if (!found) {
        p = GetFaceInteriorPoint(face);
        n = face.GetNormalAtPos(p);
    }
    const QVVector a(d.axis.x(), d.axis.y(), d.axis.z());
    // Drops the point onto the axis and compares the normal with the way there. For a cylinder
    // about z through the origin and p = (5, 0, 3), q is (0, 0, 3) and the way to the axis (-5, 0,
    // 0). The normal (1, 0, 0) gives dot -1, so the result is 1, a boss; (-1, 0, 0) gives dot 1
    // and the result -1, a hole.
    const QVPosition q = d.point + a * ((p - d.point) % a);
    const QVVector toAxis = q - p;
    // A point on the axis, such as a cone's apex, has no direction towards it to normalise.
    if (toAxis.len() < 1e-12)
        return 0;
    const double dot = QVVector(n) % QVVector(normalise(toAxis));
    if (std::fabs(dot) < 1e-8)
        return 0;
    return dot < 0 ? 1 : -1;
}

// Adds one edge length per coedge, so an edge that a loop runs along on both sides counts twice.
double LoopLength(const QVTagList& outer) {
    double length = 0.0;
    for (int i = 0; i < outer.num_entry(); ++i)
        if (outer[i] != 0)
            for (const QVCoEdge& c : LoopCoEdges(QVLoop(outer[i])))
                length += UdfMeasureScope::EdgeLength(c.GetEdge());
    return length;
}

// Numbers 1 to 11 and 13 are cleared first, so a record can be counted again; 12 and 14 are left
// as they are. Below, the array is indexed from 0: d[2] is number 3 and d[12] is number 13.
void CountDtsNumbers(udf_face_values& values, const QVTagList& outer, const QVTagList& inner,
                     const AQVList<int>* filter) {
    for (int k = 1; k <= 11; ++k)
        SetDtsNumber(values, k, 0);
    SetDtsNumber(values, 13, 0);
    int* d = values.dts;
    for (int i = 0; i < inner.num_entry(); ++i) {
        if (inner[i] == 0)
            continue;
        int a = 0, b = 0;
        CountLoopConvexConcave(filter, QVLoop(inner[i]), a, b);
        // An inner loop joins one of three groups. Counts (4, 0) add 4 to number 3 and 1 to number
        // 7; (0, 4) go to numbers 4 and 8; (2, 1) add 2 to number 5, 1 to number 6 and 1 to number
        // 9. A loop with neither kind, (0, 0), raises number 9 alone.
        if (b == 0 && a > 0) {
            d[2] += a;
            d[6] += 1;
        } else if (a == 0 && b > 0) {
            d[3] += b;
            d[7] += 1;
        } else {
            d[4] += a;
            d[5] += b;
            d[8] += 1;
        }
    }
    for (int i = 0; i < outer.num_entry(); ++i) {
        if (outer[i] == 0)
            continue;
        int a = 0, b = 0;
        CountLoopConvexConcave(filter, QVLoop(outer[i]), a, b);
        d[0] += a;
        d[1] += b;
        d[9] += 1;
    }
    d[10] = CountConvexityChanges(filter, outer);
    d[12] = CountTangentRuns(filter, outer);
}

}  // namespace

// Only the scope that finds no store makes one. A nested scope keeps m_answers null, which is how
// the destructor knows to leave the shared store alone.
UdfMeasureScope::UdfMeasureScope() {
    if (!g_answers) {
        m_answers = new Answers;
        g_answers = m_answers;
    }
}

UdfMeasureScope::~UdfMeasureScope() {
    if (m_answers) {
        g_answers = nullptr;
        delete m_answers;
    }
}

int UdfMeasureScope::EdgeConvexity(const QVEdge& edge) {
    if (!g_answers || edge.IsNull())
        return static_cast<int>(QVEdgeClassifier().GetEdgeConvexityCached(edge));
    // One lookup serves both cases: try_emplace inserts a placeholder 0 and reports it as fresh,
    // or finds the kept code and inserts nothing. The other cached questions follow the same
    // pattern.
    const auto [it, fresh] = g_answers->convexities.try_emplace(edge.GetTag(), 0);
    if (fresh)
        it->second = static_cast<int>(QVEdgeClassifier().GetEdgeConvexityCached(edge));
    return it->second;
}

double UdfMeasureScope::EdgeLength(const QVEdge& edge) {
    if (edge.IsNull())
        return 0.0;
    if (!g_answers)
        return edge.GetLength();
    const auto [it, fresh] = g_answers->lengths.try_emplace(edge.GetTag(), 0.0);
    if (fresh)
        it->second = edge.GetLength();
    return it->second;
}

namespace {

// The convexity class of a coedge (ClassifyEdgeConvexity of its own convexity): for the first
// coedge of its edge the edge classifier's cached code, which is that coedge's convexity and which
// the arcs read anyway; for any other coedge measured once within the scope.
int CoEdgeClass(const QVCoEdge& coedge, UdfMeasureScope::Answers& answers) {
    if (coedge.IsNull()) return ClassifyEdgeConvexity(coedge.GetConvexity());
    const QVEdge edge = coedge.GetEdge();
    if (!edge.IsNull() && QVCoEdge(edge.GetFirstCoEdge().GetTag()) == coedge)
        return ClassifyEdgeConvexity(EdgeCode(edge));
    const auto [it, fresh] = answers.coedgeClasses.try_emplace(coedge.GetTag(), 0);
    if (fresh) it->second = ClassifyEdgeConvexity(coedge.GetConvexity());
    return it->second;
}

// ModelQueryCoEdges::ClassifyTangentCoEdgeJunction with the convexities of the three edges at a
// tangent vertex taken from the scope: a tangent vertex is met from every loop through it and from
// the arcs on both sides, and a convexity on a free-form face costs a projection onto each face.
int ScopedJunction(const QVCoEdge& first, const QVCoEdge& second, UdfMeasureScope::Answers& answers) {
    return ClassifyTangentCoEdgeJunctionWith(first, second,
                                             [&answers](const QVCoEdge& c) { return CoEdgeClass(c, answers); });
}

}  // namespace

int UdfMeasureScope::Junction(const QVCoEdge& coedge, const QVCoEdge& next) {
    if (coedge.IsNull() || next.IsNull())
        return 0;
    if (!g_answers)
        return ModelQueryCoEdges().ClassifyTangentCoEdgeJunction(coedge, next);
    // The first tag fills the upper 32 bits and the next one the lower: 5 and 7 give 21474836487,
    // while 7 and 5 give another key. The unsigned cast keeps a negative tag from spreading its
    // sign over the upper half.
    const long long key = (static_cast<long long>(coedge.GetTag()) << 32) ^ static_cast<unsigned>(next.GetTag());
    const auto [it, fresh] = g_answers->junctions.try_emplace(key, 0);
    // The iterator stays usable because the nested questions insert into the convexity and coedge
    // maps only; an insertion into the junction map could rehash it and invalidate the iterator.
    if (fresh)
        it->second = ScopedJunction(coedge, next, *g_answers);
    return it->second;
}

int UdfMeasureScope::IsExternalLoop(const MILLoop& loop) {
    if (loop.IsNull())
        return 0;
    if (!g_answers)
        return loop.IsExternal().GetValue() == 1 ? 1 : 0;
    const auto [it, fresh] = g_answers->external.try_emplace(loop.GetTag(), 0);
    if (fresh)
        it->second = loop.IsExternal().GetValue() == 1 ? 1 : 0;
    return it->second;
}

void UdfMeasureScope::KnowExternalLoop(const MILLoop& loop) {
    if (g_answers && !loop.IsNull())
        g_answers->external[loop.GetTag()] = 1;
}

int UdfMeasureScope::OuterLoop(const QVFace& face) {
    if (face.IsNull())
        return 0;
    if (!g_answers)
        return face.GetOuterLoop().GetTag();
    // The placeholder 0 stays when no loop turns out to be outer, so that result is kept as well
    // and the walk is not repeated. The walk fills the external map, not this one, so the iterator
    // holds.
    const auto [it, fresh] = g_answers->outerLoops.try_emplace(face.GetTag(), 0);
    if (!fresh)
        return it->second;
    // The first loop the kernel calls outer, as QVFace::GetOuterLoop finds it, each loop asked once.
    const MILLoop first = face.GetFirstLoop();
    int steps = 0;
    // The walk ends at a null loop, at a failed step or on coming back to the first loop. The step
    // limit ends it on a chain that never returns there.
    for (MILLoop loop = first; !loop.IsNull() && steps < 100000; ++steps) {
        if (IsExternalLoop(loop)) {
            it->second = loop.GetTag();
            break;
        }
        const MILResult<MDLLoop> next = loop.MDLLoop::GetNext();
        if (!next.IsOk() || next.Value().GetTag() == first.GetTag())
            break;
        loop = MILLoop(next.Value().GetTag());
    }
    return it->second;
}

int FaceAcrossTag(const QVCoEdge& coedge) {
    if (coedge.IsNull())
        return 0;
    const QVCoEdge partner(coedge.GetPartner());
    return partner.IsNull() || partner.GetTag() == coedge.GetTag() ? 0 : partner.GetFace().GetTag();
}

int GetDtsNumber(const udf_face_values& values, int k) {
    return k >= 1 && k <= 14 ? values.dts[k - 1] : 0;
}

void SetDtsNumber(udf_face_values& values, int k, int value) {
    if (k >= 1 && k <= 14)
        values.dts[k - 1] = value;
}

int udf_face_entry::GetFaceIdentifier() const {
    return m_face.IsNull() ? 0 : GetEntityIdentifier(m_face.GetTag());
}

double udf_face_entry::GetOuterLoopLength() const {
    if (!m_values)
        return 0.0;
    // Negative means not measured yet. The method is const but writes to the record, which copies
    // of the entry share, so one measures for all. A new record starts at 0, which passes for
    // measured; ComputeFaceValues sets the -1.
    if (m_values->outerLoopLength < 0.0)
        m_values->outerLoopLength = ComputeOuterLoopLength(m_face);
    return m_values->outerLoopLength;
}

// A flag other than 0 leaves out the convex coedges of the all-convex inner loops; SumLoopCountDts
// leaves out the number of those loops in the same way.
int udf_face_entry::SumConvexityDts(int flag) const {
    int sum = GetFaceDtsNumber(1) + GetFaceDtsNumber(2) + GetFaceDtsNumber(4) + GetFaceDtsNumber(5) +
              GetFaceDtsNumber(6);
    return flag == 0 ? sum + GetFaceDtsNumber(3) : sum;
}

int udf_face_entry::SumLoopCountDts(int flag) const {
    const int sum = GetFaceDtsNumber(8) + GetFaceDtsNumber(9);
    return flag == 0 ? sum + GetFaceDtsNumber(7) : sum;
}

// The record held before is not freed here; that remains with its owner.
void CreateFaceValues(udf_face_entry& entry) {
    entry.SetValues(new udf_face_values);
    ComputeFaceValues(entry);
}

void ComputeFaceValues(udf_face_entry& entry) {
    if (!entry.GetValues())
        entry.SetValues(new udf_face_values);
    udf_face_values& v = *entry.GetValues();
    const QVFace& face = entry.GetFace();
    if (face.IsNull())
        return;
    // The loops and the surface are read once and shared by the measures below.
    const SurfaceData surface = ReadSurface(face);
    QVTagList outer, inner;
    SplitLoops(face, surface, outer, inner);
    CountDtsNumbers(v, outer, inner, nullptr);
    v.surfaceType = SurfaceTypeOf(surface);
    AxisOf(face, surface, v.axisPoint, v.axisDirection);
    // Uses the surface type set above, so the order of these lines matters.
    v.volumeSense = VolumeSenseOf(face, surface, v.surfaceType, outer);
    v.outerLoopLength = -1.0;  // measured on request
}

// Writes only DTS numbers, so the type, axis, volume sense and length of an existing record
// survive a recount with a filter.
void ComputeDtsNumbers(udf_face_values& values, const QVFace& face, const AQVList<int>* filter) {
    if (face.IsNull())
        return;
    QVTagList outer, inner;
    GetFaceOuterInnerLoops(face, &outer, &inner);
    CountDtsNumbers(values, outer, inner, filter);
}

int ComputeFaceSurfaceType(const QVFace& face) {
    return face.IsNull() ? 6 : SurfaceTypeOf(ReadSurface(face));
}

int ComputeFaceAxis(const QVFace& face, QVPosition& point, QVVector& direction) {
    // Cleared first because AxisOf leaves them alone when it finds no axis.
    point = QVPosition();
    direction = QVVector();
    return face.IsNull() ? 0 : AxisOf(face, ReadSurface(face), point, direction);
}

int ComputeFaceVolumeSense(const QVFace& face, int surfaceType) {
    if (face.IsNull())
        return 0;
    QVTagList outer;
    GetFaceOuterInnerLoops(face, &outer, nullptr);
    return VolumeSenseOf(face, ReadSurface(face), surfaceType, outer);
}

double ComputeOuterLoopLength(const QVFace& face) {
    if (face.IsNull())
        return 0.0;
    QVTagList outer;
    GetFaceOuterInnerLoops(face, &outer, nullptr);
    return LoopLength(outer);
}

void InitUdfEntityIdAttribDef() {
    if (!g_entityIdDef)
        g_entityIdDef = CreateModAttribDef("UDF_ENTITY_ID_ATTRIB");
}

void FreeUdfEntityIdAttribDef() {
    DeleteModAttribDef(g_entityIdDef);
}

UdfEntityIdAttrib* FindUdfEntityIdAttrib(const MILEntity& entity) {
    if (entity.IsNull() || !g_entityIdDef)
        return nullptr;
    return dynamic_cast<UdfEntityIdAttrib*>(FindAttrib(entity, g_entityIdDef));
}

UdfEntityIdAttrib* NewUdfEntityIdAttrib(const MILEntity& entity, int id) {
    if (entity.IsNull() || !g_entityIdDef)
        return nullptr;
    return new UdfEntityIdAttrib(entity, g_entityIdDef, id);
}

// The first id wins: attaching 3 and then 7 leaves 3. To change an id, delete the attribute first
// and then attach the new one.
UdfEntityIdAttrib* AttachUdfEntityIdAttrib(const MILEntity& entity, int id) {
    if (UdfEntityIdAttrib* existing = FindUdfEntityIdAttrib(entity))
        return existing;
    return NewUdfEntityIdAttrib(entity, id);
}

void DeleteUdfEntityIdAttrib(const MILEntity& entity) {
    if (!entity.IsNull() && g_entityIdDef)
        DetachAttrib(entity, g_entityIdDef, 1, nullptr);
}

// The id sits on the kernel entity behind the face, not in the QVFace object. Since -1 means none,
// 0 remains usable as an id.
int GetFaceNodeId(const QVFace& face) {
    if (face.IsNull())
        return -1;
    const UdfEntityIdAttrib* attrib = FindUdfEntityIdAttrib(GetFaceEntity(face));
    return attrib ? attrib->GetId() : -1;
}

void SetFaceNodeId(const QVFace& face, int id) {
    if (!face.IsNull())
        AttachUdfEntityIdAttrib(GetFaceEntity(face), id);
}

void RemoveFaceNodeId(const QVFace& face) {
    if (!face.IsNull())
        DeleteUdfEntityIdAttrib(GetFaceEntity(face));
}

int GetEdgeEntityId(const QVEdge& edge) {
    if (edge.IsNull())
        return -1;
    const UdfEntityIdAttrib* attrib = FindUdfEntityIdAttrib(GetEdgeEntity(edge));
    return attrib ? attrib->GetId() : -1;
}

void SetEdgeEntityId(const QVEdge& edge, int id) {
    if (!edge.IsNull())
        AttachUdfEntityIdAttrib(GetEdgeEntity(edge), id);
}

void RemoveEdgeEntityId(const QVEdge& edge) {
    if (!edge.IsNull())
        DeleteUdfEntityIdAttrib(GetEdgeEntity(edge));
}
