/*
 * Builds oversized sheets from planar, cylindrical and conical feature faces and decides which
 * parts of imprinted sheets stay. Two walkers over the coedges of a face and the faces of a body
 * carry the edge collections and the adjacency tests. Each sheet edge holds a state that starts
 * undecided and is settled either from its partner on another sheet or from the edges shared by
 * the two feature faces. A settled boundary edge then passes its state to the other boundary edges
 * of the same sheet face. Entities travel as integer tags, with 0 standing for none.
 */
#include "Chamfil/Recognise/CflSheetExtension.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/KernelGeometryOps.h"
#include "MIL/para/MDL/MILCoEdge.h"
#include "MIL/para/MDL/MILEdge.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/MILLoop.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "MIL/para/MDL/QVSurface.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceLoops.h"

namespace {

// The list holds untyped pointers, so a tag is stored as the pointer value itself and is never
// dereferenced. EdgeOfItem turns it back.
void* ItemOf(int tag) {
    return reinterpret_cast<void*>(static_cast<std::intptr_t>(tag));
}

// A 0 tag is dropped, since it would enter the list as a null item.
void AddAbsent(AQV_Lin_List& list, int tag) {
    if (tag && !list.find(ItemOf(tag)))
        list.push(ItemOf(tag));
}

// Calls visit(coedge) for every coedge of every proper loop of the face; each loop walk ends at
// its first coedge again, at a null coedge or after as many steps as the loop can hold.
template <class Visit> void ForEachCoEdge(int face, Visit visit) {
    if (!face)
        return;
    for (MILLoop loop = GetFirstProperLoop(MILFace(face)); !loop.IsNull(); loop = loop.GetNext()) {
        const MILCoEdge first = loop.GetFirstCoEdge();
        MILCoEdge c = first;
        for (int guard = 0; !c.IsNull() && guard < 100000; ++guard) {
            visit(c);
            c = c.GetNext();
            if (c.GetTag() == first.GetTag())
                break;
        }
    }
}

template <class Visit> void ForEachFace(int body, Visit visit) {
    if (!body)
        return;
    const QVFace first = QVBody(body).GetFirstFace();
    int guard = 0;
    for (MILFace f(first.GetTag()); !f.IsNull() && guard < 1000000; f = f.GetNext(), ++guard)
        visit(f.GetTag());
}

// Gives 0 for a null coedge, so callers can compare the result with a face tag without a test of
// their own.
int FaceOfLoopOf(const MILCoEdge& c) {
    return c.IsNull() ? 0 : c.GetLoop().GetFace().GetTag();
}

// Measures against the bounded edge, not its endless curve: the closest point must lie nearer than
// QV_RESABS. A failed query counts as not on the edge.
bool OnEdge(int edge, const QVPosition& p) {
    QVPosition closest;
    double t = 0.0;
    const MILResult<int> r = MILEdge(edge).GetClosestPointOn(p, closest, t);
    return r.GetStatus() == MIL_OK && closest.distance(p) < QV_RESABS;
}

int EdgeOfItem(void* item) {
    return static_cast<int>(reinterpret_cast<std::intptr_t>(item));
}

// A coedge of one face borders the other.
bool Borders(int a, int b) {
    // A coedge that is its own partner is passed over, as it has no second face beside it. A 0 tag
    // for the first face visits nothing and gives false.
    bool borders = false;
    ForEachCoEdge(a, [&](const MILCoEdge& c) {
        const MILCoEdge p = c.GetPartner();
        if (!p.IsNull() && p.GetTag() != c.GetTag() && FaceOfLoopOf(p) == b)
            borders = true;
    });
    return borders;
}

} // namespace

FSC_SHEETEDGE::FSC_SHEETEDGE(int edge) : m_edge(edge) {
    const MILCoEdge first = MILEdge(edge).GetFirstCoEdge();
    m_face1 = FaceOfLoopOf(first);
    // For an edge without coedges both faces become 0, and the record then counts as a boundary
    // edge.
    const MILCoEdge partner = first.IsNull() ? MILCoEdge() : first.GetPartner();
    m_face2 = !partner.IsNull() && partner.GetTag() != first.GetTag() ? FaceOfLoopOf(partner) : 0;
}

// An inner edge set to 0 or 2 keeps its sides as they are, because the state alone does not tell
// which of the two faces stays. The partner record is not touched.
void FSC_SHEETEDGE::SetState(int v) {
    m_state = v;
    if (IsBoundary())
        m_side1 = v;
    else if (v == 1)
        m_side1 = m_side2 = 1;
}

// A side of 1 beside a still undecided side leaves the state alone. On a fresh inner edge,
// SetSide1(1) keeps state 2, and SetSide2(0) after it gives state 0.
void FSC_SHEETEDGE::SetSide1(int v) {
    m_side1 = v;
    if (v == 0 || m_side2 == 0)
        m_state = 0;
    else if (v == 1 && (IsBoundary() || m_side2 == 1))
        m_state = 1;
}

void FSC_SHEETEDGE::SetSide2(int v) {
    m_side2 = v;
    if (m_side1 == 0 || v == 0)
        m_state = 0;
    else if (m_side1 == 1 && v == 1)
        m_state = 1;
}

// The returned pointer stays valid while the sheet lives, even as more edges are added: the vector
// moves its owning pointers when it grows, not the records.
FSC_SHEETEDGE* FSC_SHEET::AddSheetEdge(std::unique_ptr<FSC_SHEETEDGE> edge) {
    edge->SetSheet(this);
    m_edges.push_back(std::move(edge));
    return m_edges.back().get();
}

// An edge is taken where the walk meets its first coedge, so one whose first coedge lies in no
// visited loop is not listed.
void CollectBodyEdges(int body, AqvLinkList<int>& list) {
    ForEachFace(body, [&](int face) {
        ForEachCoEdge(face, [&](const MILCoEdge& c) {
            const MILEdge e = c.GetEdge();
            if (!e.IsNull() && e.GetFirstCoEdge().GetTag() == c.GetTag())
                list.PushUnique(e.GetTag());
        });
    });
}

void CollectBodyEdges(int body, AQV_Lin_List& list) {
    ForEachFace(body, [&](int face) {
        ForEachCoEdge(face, [&](const MILCoEdge& c) {
            const MILEdge e = c.GetEdge();
            if (!e.IsNull() && e.GetFirstCoEdge().GetTag() == c.GetTag())
                AddAbsent(list, e.GetTag());
        });
    });
}

// There is no first-coedge test here, unlike the body version: the first coedge of an edge may
// belong to the neighbouring face, and the edge would be missed.
void CollectFaceEdges(int face, AqvLinkList<int>& list) {
    ForEachCoEdge(face, [&](const MILCoEdge& c) {
        if (!c.GetEdge().IsNull())
            list.PushUnique(c.GetEdge().GetTag());
    });
}

int CountBodyFaces(int body) {
    int count = 0;
    ForEachFace(body, [&](int) { ++count; });
    return count;
}

void CollectCommonEdges(int faceA, int faceB, AQV_Lin_List& list) {
    if (!faceA || !faceB)
        return;
    ForEachCoEdge(faceA, [&](const MILCoEdge& c) {
        const MILCoEdge p = c.GetPartner();
        if (!p.IsNull() && p.GetTag() != c.GetTag() && FaceOfLoopOf(p) == faceB)
            AddAbsent(list, c.GetEdge().GetTag());
    });
}

// Overwrites the state of the sheet's own edges whatever it was, but changes a partner only while
// that is undecided. It goes no further than the partner: other edges of the partner's sheet keep
// their state.
void PropagateSheetEdgeState(FSC_SHEET* sheet, int face, int state) {
    if (!sheet)
        return;
    for (const auto& e : sheet->GetSheetEdges()) {
        if (!e->IsBoundary() || e->GetFace1() != face)
            continue;
        e->SetState(state);
        FSC_SHEETEDGE* q = e->GetPartner();
        if (q && q->IsBoundary() && q->GetState() == 2)
            q->SetState(state);
    }
}

int ResolveSheetEdgesFromPartners(FSC_SHEET* sheet) {
    if (!sheet)
        return 0;
    // A sheet still in one piece has no parts to choose between, so its edges stay undecided and
    // the call still returns 1.
    if (CountBodyFaces(sheet->GetBody()) == 1)
        return 1;
    for (const auto& owned : sheet->GetSheetEdges()) {
        FSC_SHEETEDGE* l = owned.get();
        FSC_SHEETEDGE* q = l->GetPartner();
        // Propagation further down may settle edges that this loop has not reached yet. They are
        // skipped here, so the order of the sheet edges matters.
        if (l->GetState() != 2 || !q)
            continue;
        if (q->GetState() == 1) {
            l->SetState(1);
        } else if (q->GetState() == 0 && q->IsBoundary()) {
            if (l->IsBoundary()) {
                l->SetState(0);
                continue;
            }
            // Face 1 belongs to the first coedge, so the direction of that coedge tells which side
            // of the partner's edge face 1 lies on. If l runs from A to B and the partner from B
            // to A, side 1 becomes 1 and side 2 becomes 0. With equal directions it is the
            // reverse. Either way the state ends as 0 and each face passes its own side value on.
            const MILCoEdge cl = MILEdge(l->GetEdge()).GetFirstCoEdge();
            const MILCoEdge cq = MILEdge(q->GetEdge()).GetFirstCoEdge();
            const bool opposite = cq.GetStartPos().GetValue() == cl.GetEndPos().GetValue() &&
                                  cq.GetEndPos().GetValue() == cl.GetStartPos().GetValue();
            const int first = opposite ? 1 : 0;
            l->SetSide1(first);
            l->SetSide2(1 - first);
            PropagateSheetEdgeState(sheet, l->GetFace1(), first);
            PropagateSheetEdgeState(sheet, l->GetFace2(), 1 - first);
        }
    }
    return 1;
}

int ResolveSheetEdgeOnCommonEdges(FSC_SHEETEDGE* l, const FSC_END_SHEETS& endSheets) {
    if (!l)
        return 0;
    FSC_SHEETEDGE* q = l->GetPartner();
    if (!q || !l->GetSheet() || !q->GetSheet())
        return 0;
    FSC_SHEET* sl = l->GetSheet();
    FSC_SHEET* sq = q->GetSheet();
    const int fl = sl->GetFeatureFace().face, fq = sq->GetFeatureFace().face;
    AQV_Lin_List common;
    CollectCommonEdges(fl, fq, common);
    if (common.num_entry() == 0)
        return 0;

    bool anyEnd = false, sqIsEnd = false;
    for (FSC_SHEET* e : endSheets.sheets) {
        if (e)
            anyEnd = true;
        if (e && e == sq)
            sqIsEnd = true;
    }
    // The strict test compares both ends of the sheet edge with the shared edges, the loose one
    // just the start point. Without end sheets it is strict. For a partner role of 0, 1 or 11 it
    // turns loose once an end sheet's face borders either feature face; for other roles it is
    // strict when the partner's sheet is itself an end sheet.
    bool strict = true;
    if (anyEnd) {
        const int role = sq->GetFeatureFace().role;
        if (role == 0 || role == 1 || role == 11) {
            for (FSC_SHEET* e : endSheets.sheets) {
                if (!e)
                    continue;
                const int f = e->GetFeatureFace().face;
                if (Borders(f, fl) || Borders(f, fq)) {
                    strict = false;
                    break;
                }
            }
        } else {
            strict = sqIsEnd;
        }
    }

    const MILCoEdge first = MILEdge(l->GetEdge()).GetFirstCoEdge();
    const QVPosition p0 = first.GetStartPos().GetValue();
    // A shared edge that misses an end of the sheet edge sets 1, but a later one that carries it
    // sets 0 and ends the search. With two shared edges, the first missing and the second fitting,
    // v goes 2, 1, 0.
    int v = 2;
    if (strict) {
        const QVPosition p1 = first.GetEndPos().GetValue();
        for (int i = 0; i < common.num_entry(); ++i) {
            const int edge = EdgeOfItem(common[i]);
            if (!IsPointOnEdgeCurve(QVEdge(edge), p0) || !OnEdge(edge, p0) || !OnEdge(edge, p1)) {
                v = 1;
                continue;
            }
            // Two different edges can join the same ends, as two arcs of a circle do, so for this
            // edge type the middle point must lie on the shared edge too. A mismatch leaves v as
            // it was.
            if (MatchesEdgeTypeToken(QVEdge(edge)) && !OnEdge(edge, first.GetMidPos().GetValue()))
                continue;
            v = 0;
            break;
        }
        // Still undecided is not a failure: 1 tells that the records and shared edges were there,
        // not that a state was set.
        if (v == 2)
            return 1;
    } else {
        // The loose test never gives 0: a start point on any shared curve leaves the edge
        // undecided, otherwise it becomes redundant.
        for (int i = 0; i < common.num_entry(); ++i)
            if (IsPointOnEdgeCurve(QVEdge(EdgeOfItem(common[i])), p0))
                return 1;
        v = 1;
    }
    l->SetState(v);
    q->SetState(v);
    if (l->IsBoundary())
        PropagateSheetEdgeState(sl, l->GetFace1(), v);
    if (q->IsBoundary())
        PropagateSheetEdgeState(sq, q->GetFace1(), v);
    return 1;
}

void ExtendPlanarFaceSheet(int surface, int face, double offset, const QVBox& featureBox, int& result) {
    const double d = (featureBox.high() - featureBox.low()).len();
    const QVPosition c = QVFace(face).GetBox().mid();
    const MILResult<int> sense = MDLFace(face).GetSense();
    QVPosition p;
    QVUnitVector n;
    if (sense.GetStatus() != MIL_OK || MDLSurface(surface).GetPlaneParams(p, n).GetStatus() != MIL_OK)
        return;
    const bool s = sense.GetValue() != 0;
    // Projects the box centre onto the plane. With p = (0,0,5), n = (0,0,1) and c = (2,3,1), e is
    // (2,3,5); an offset of 2 with sense 0 moves against n to (2,3,3).
    const QVPosition e = c + ((p - c) % n) * n;
    const QVUnitVector axis = s ? n : -n;
    const QVPosition centre = e + offset * axis;
    // The plane goes through the disc's centre, so that an offset disc still lies on its surface.
    QVModelOps& ops = TheModelOps();
    QVSurface plane;
    if (!ops.CreatePlane(centre, n, plane) || plane.IsNull())
        return;
    QVCurve circle = ops.CreateCircle(centre, axis, d * 0.5);
    QVBody disc;
    if (!circle.IsNull()) {
        QVTagList curves;
        curves.push(circle.GetTag());
        disc = ops.MakeSheetFromCurveChain(curves, axis, nullptr);
    }
    const QVFace discFace = disc.IsNull() ? QVFace() : disc.GetFirstFace();
    // The new plane is built with n, not with the axis, so the sense must be handed over for the
    // disc to face the same way as the original face.
    if (discFace.IsNull() || !ops.ReplaceFaceSurface(discFace, plane, s ? 1 : 0)) {
        // Nothing made on the way is left behind.
        if (!disc.IsNull())
            disc.DeleteBody();
        DeleteLiveEntity(circle.GetTag());
        DeleteLiveEntity(plane.GetTag());
        return;
    }
    result = discFace.GetTag();
}

void ExtendConicalFaceSheet(int surface, int face, const QVBox& featureBox, int& result) {
    (void)face;
    const double d = (featureBox.high() - featureBox.low()).len();
    QVPosition p;
    double r = 0.0;
    double alpha = 0.0;
    QVUnitVector a;
    if (MDLSurface(surface).GetConeParams(p, r, alpha, a).GetStatus() != MIL_OK)
        return;
    // The tangent is the change of radius per unit along the axis. It is 0 for a cylinder, which
    // the apex test must exclude before dividing by it.
    const double t = std::tan(alpha);
    QVPosition e = p - d * a;
    const QVPosition f = p + d * a;
    // A cone's apex within the extension ends it there; a cylinder's is at infinity.
    if (t > 0.0 && r / t <= p.distance(e))
        e = p - (r / t) * a;
    // With r = 2, t = 0.5 and d = 10, the apex lies r / t = 4 before p, so h is 4 and the radius
    // there is 0. At the far end l is 10 and the radius 7.
    const double h = p.distance(e);
    const double l = p.distance(f);
    // Any unit vector normal to the axis will do, since the surface is turned fully. A nonzero x
    // component keeps the square root above zero; otherwise the x direction is itself normal to
    // the axis.
    const QVVector radial = a.x() == 0.0
                                ? QVVector(1.0, 0.0, 0.0)
                                : QVVector(-a.y(), a.x(), 0.0) / std::sqrt(a.x() * a.x() + a.y() * a.y());
    const QVPosition start = e + std::max(0.0, r - h * t) * radial;
    const QVPosition end = f + (r + l * t) * radial;
    // The face of revolution of the generator from start to end: the whole turn of a copy of the
    // surface between the parameters of the generator's ends.
    const MILSurface copy = MILSurface(surface).Copy();
    if (copy.IsNull())
        return;
    double uvStart[2] = {0.0, 0.0};
    double uvEnd[2] = {0.0, 0.0};
    QVParBox range;
    QVBody sheet;
    // The u range is taken whole and must be periodic. The v range is ordered by min and max, as
    // the generator may run against the parameter.
    const bool made =
        copy.GetParam(start, uvStart).GetValue() == 1 && copy.GetParam(end, uvEnd).GetValue() == 1 &&
        copy.GetUVRange(range).GetStatus() == MIL_OK && copy.IsPeriodic_U() &&
        TheModelOps().MakeSheetFromSurface(
            copy,
            QVParBox(range.u_range(),
                     QVInterval(std::min(uvStart[1], uvEnd[1]), std::max(uvStart[1], uvEnd[1]))),
            sheet);
    if (!made || sheet.IsNull()) {
        DeleteLiveEntity(copy.GetTag());
        return;
    }
    if (sheet.GetNumFaces() != 1) {
        sheet.DeleteBody();
        return;
    }
    result = sheet.GetFirstFace().GetTag();
}
