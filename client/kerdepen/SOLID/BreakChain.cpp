// The break chain: an AFF that describes a chain of features extracted as one (a hole and its
// counterbore, say) is split into one AFF per segment, and its feature solid is cut at the
// junctions by planes normal to the chain into one solid per segment, whose faces are mapped back
// to the segment's entries. The pieces replace the chain; on failure the chain stays whole.
#include <cmath>
#include <set>

#include "MIL/para/MDL/MDLSurface.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVSurface.h"
#include "geometry/QVTolerance.h"
#include "ffeature/control/AqvAff.h"
#include "ffeature/topology/AqvGlobals.h"
#include "kerdepen/SOLID/DeleteFaceTopology.h"
#include "kerdepen/SOLID/FeatureSolid.h"
#include "kerdepen/SOLID/FscTrace.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"

using namespace deleteface;

namespace {

const char* const kFile = "kerdepen/SOLID/BRKCHAIN";

void FreeAff(AQV_AFF* aff) {
    if (!aff) return;
    aff->FreeContents();
    delete aff;
}

struct Chain {
    AQV_AFF* parent = nullptr;
    std::set<int> junctions;  // part faces of the parent's junction list
    bool Junction(const AQV_AFF_FACE* e) const { return e && junctions.count(e->face) != 0; }
};

int SurfaceKind(int face) {
    int type = MIL_SURFACE_UNKNOWN;
    const int surface = FaceSurface(QVFace(face));
    if (surface == 0) return MIL_SURFACE_UNKNOWN;
    QVSurface(surface).MILSurface::GetType(&type);
    return type;
}

// Five points along the coedge in its own direction, and the two normals of the first and last
// three.
int CoEdgeNormals(const QVCoEdge& c, QVVector& u, QVVector& w) {
    const QVEdge edge(EdgeOf(c));
    const MILResult<double> t0 = edge.MILEdge::GetStartParam(), t1 = edge.MILEdge::GetEndParam();
    if (!t0.IsOk() || !t1.IsOk()) return 0;
    QVPosition p[5];
    for (int i = 0; i < 5; ++i) {
        const MILResult<QVPosition> at = c.MILCoEdge::GetPosAtParam(t0.GetValue() + (t1.GetValue() - t0.GetValue()) * i / 4.0);
        if (!at.IsOk()) return 0;
        p[i] = at.GetValue();
    }
    // The points in the coedge's direction: its tangent at the first against the way they run.
    const MILResult<QVUnitVector> tangent = c.MILCoEdge::GetTangentAtParam(t0.GetValue());
    if (!tangent.IsOk()) return 0;
    const QVUnitVector tv = tangent.GetValue();
    const QVVector way = p[1] - p[0];
    if (tv.x() * way.x() + tv.y() * way.y() + tv.z() * way.z() < 0.0)
        for (int i = 0; i < 2; ++i) std::swap(p[i], p[4 - i]);
    u = (p[1] - p[0]) * (p[2] - p[1]);
    w = (p[3] - p[2]) * (p[4] - p[3]);
    if (u.len() <= QV_RESABS || w.len() <= QV_RESABS) return 0;
    u = u / u.len();
    w = w / w.len();
    return 1;
}

bool SameWay(const QVVector& a, const QVVector& b) { return (a * b).len() <= QV_RESNOR && a % b > 0.0; }

AQV_AFF* NewPiece(const AQV_AFF& parent, int id, int subtype) {
    auto* piece = new AQV_AFF;
    piece->Init(id);
    piece->kind = 1;
    piece->category = subtype;
    piece->sense = parent.sense;
    piece->solidMethod = 4;
    piece->chainId = parent.id;
    return piece;
}

void AddFeature(AQV_AFF* piece, const AQV_AFF_FACE* e, int role) { piece->AddFirstFace(e->face, e->otherFace, role); }

// From c on: junction entries go to the feature faces and the junction list, the first other entry
// to the feature faces, and the junction entries after it too; c ends on the last one taken that is
// not followed by a junction. 0 when the chain ends inside the walk.
int TakeSegment(const Chain& chain, AQV_AFF* piece, const AQV_AFF_FACE*& c) {
    while (c && chain.Junction(c)) {
        AddFeature(piece, c, 0);
        piece->AddBlendFace(c->face, c->otherFace, 0);
        c = c->next;
    }
    if (!c) return 0;
    AddFeature(piece, c, 0);
    while (c->next && chain.Junction(c->next)) {
        c = c->next;
        AddFeature(piece, c, 0);
        piece->AddBlendFace(c->face, c->otherFace, 0);
    }
    return 1;
}

AQV_AFF* FirstPiece(const Chain& chain, const AQV_AFF_FACE*& cursor) {
    const AQV_AFF& parent = *chain.parent;
    const AQV_AFF_FACE* start = parent.GetFirstEnd();
    if (!start) return nullptr;
    const AQV_AFF_FACE* c = start->next;
    if (parent.category == 1 && c) c = c->next;
    if (!c) return nullptr;
    AQV_AFF* piece = NewPiece(parent, parent.id, 0);
    AddFeature(piece, start, 1);
    if (!TakeSegment(chain, piece, c) || !c->next) {
        FreeAff(piece);
        return nullptr;
    }
    piece->AddSecondFace(c->next->face, c->next->otherFace, 5);
    cursor = c;
    return piece;
}

AQV_AFF* NextPiece(const Chain& chain, const AQV_AFF_FACE*& cursor) {
    const AQV_AFF& parent = *chain.parent;
    const AQV_AFF_FACE* c = cursor->next;
    if (cursor->type == 4) {
        c = nullptr;
        for (const AQV_AFF_FACE* e = parent.firstFaces; e && !c; e = e->next)
            if (e != cursor && e->IsAdjacentTo(cursor)) c = e;
    }
    if (!c || !aqv_glob_ptr) return nullptr;
    AQV_AFF* piece = NewPiece(parent, aqv_glob_ptr->aqv_get_fea_id(), 2);
    piece->AddSecondFace(cursor->face, cursor->otherFace, 4);
    const AQV_AFF_FACE* end = nullptr;
    if (TakeSegment(chain, piece, c)) end = c->next ? c->next : parent.GetSecondEnd();
    if (!end) {
        FreeAff(piece);
        return nullptr;
    }
    piece->AddSecondFace(end->face, end->otherFace, end->type == 0 ? 5 : end->type);
    cursor = c;
    return piece;
}

// The loop of the face whose first coedge's partner lies on the other face.
QVLoop JunctionLoop(int face, int other) {
    for (int l : FaceLoops(QVFace(face))) {
        const std::vector<int> coedges = LoopCoEdges(QVLoop(l));
        if (!coedges.empty() && FaceOf(Partner(QVCoEdge(coedges.front()))) == other) return QVLoop(l);
    }
    return QVLoop();
}

int LoopStart(const QVLoop& loop, QVPosition& p) {
    const std::vector<int> coedges = LoopCoEdges(loop);
    if (coedges.empty()) return 0;
    const QVCoEdge c(coedges.front());
    if (VertexPosition(StartVertex(c), p)) return 1;
    // A ring edge has no vertex: the point at its start parameter.
    const MILResult<double> t0 = QVEdge(EdgeOf(c)).MILEdge::GetStartParam();
    if (!t0.IsOk()) return 0;
    const MILResult<QVPosition> at = c.MILCoEdge::GetPosAtParam(t0.GetValue());
    if (!at.IsOk()) return 0;
    p = at.GetValue();
    return 1;
}

// The part of the solid behind the plane, when it is one body; the solid itself is not changed.
QVBody Behind(QVBody solid, const QVPosition& point, const QVVector& normal) {
    QVTagList front, back;
    if (!solid.Section(point, normal, front, back)) return QVBody();
    for (int i = 0; i < front.GetCount(); ++i) QVBody(front[i]).DeleteBody();
    if (back.GetCount() != 1) {
        for (int i = 0; i < back.GetCount(); ++i) QVBody(back[i]).DeleteBody();
        return QVBody();
    }
    return QVBody(back[0]);
}

int PlaneNormal(int face, QVVector& n) {
    if (SurfaceKind(face) != MIL_SURFACE_PLANE) return 0;
    const QVBox box = QVFace(face).GetBox();
    const QVPosition mid = box.low() + (box.high() - box.low()) * 0.5;
    n = QVFace(face).GetNormalAtPos(mid);
    return 1;
}

QVBody PieceSolid(const Chain& chain, AQV_AFF* piece, bool first, bool last) {
    AQV_AFF_FACE *start = nullptr, *end = nullptr, *inner = nullptr;
    if (piece->category == 0) {
        start = piece->firstFaces;
        end = piece->secondFaces;
        inner = start ? start->next : nullptr;
    } else {
        start = piece->secondFaces;
        end = start ? start->next : nullptr;
        inner = piece->firstFaces;
    }
    if (!start || !end || !inner) return QVBody();
    std::vector<AQV_AFF_FACE*> taken{inner};
    AQV_AFF_FACE* lastInner = inner;
    AQV_AFF_FACE* e = inner->next;
    for (; e && chain.Junction(e); e = e->next) taken.push_back(lastInner = e);
    if (e) {
        taken.push_back(e);
        for (e = e->next; e && chain.Junction(e); e = e->next) taken.push_back(lastInner = e);
    }
    const QVLoop startLoop = JunctionLoop(inner->otherFace, start->otherFace);
    const QVLoop endLoop = JunctionLoop(lastInner->otherFace, end->otherFace);
    if (startLoop.GetTag() == 0 || endLoop.GetTag() == 0) return QVBody();
    QVVector nS, nE;
    const int hasS = GetLoopNormal(startLoop, nS), hasE = GetLoopNormal(endLoop, nE);
    if ((!hasS && !first) || (!hasE && !last)) return QVBody();
    nS = nS * -1.0;
    nE = nE * -1.0;
    QVBody body(chain.parent->solid);
    if (first && last) {
        body = body.Copy();
    } else {
        QVPosition p;
        if (!first) body = LoopStart(startLoop, p) ? Behind(body, p, nS) : QVBody();
        if (!last && body.GetTag()) {
            const QVBody cut = LoopStart(endLoop, p) ? Behind(body, p, nE) : QVBody();
            if (!first) body.DeleteBody();
            body = cut;
        }
    }
    if (body.GetTag() == 0) return body;
    QVTagList faces;
    body.GetAllFaces(faces);
    std::vector<int> caps;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const int s = faces[i];
        if (FaceLoops(QVFace(s)).size() != 2) {
            PushUnique(caps, s);
            continue;
        }
        for (AQV_AFF_FACE* t : taken) {
            if (!chain.Junction(t)) {
                t->otherFace = s;
            } else if (t->otherFace && AreFacesOnSameSurface(QVFace(s), QVFace(t->otherFace))) {
                const QVBox box = QVFace(s).GetBox();
                if (IsPointOnFace(QVFace(t->otherFace), box.low() + (box.high() - box.low()) * 0.5, 1)) t->otherFace = s;
            }
        }
    }
    if (caps.size() != 2) {
        body.DeleteBody();
        return QVBody();
    }
    QVVector n0;
    const int plane0 = PlaneNormal(caps[0], n0);
    auto equal = [](const QVVector& a, const QVVector& b) {
        return std::fabs(a.x() - b.x()) <= QV_RESABS && std::fabs(a.y() - b.y()) <= QV_RESABS &&
               std::fabs(a.z() - b.z()) <= QV_RESABS;
    };
    if (plane0 && hasS && equal(n0, nS)) {
        start->otherFace = caps[0];
        end->otherFace = caps[1];
    } else if (plane0 && hasE && equal(n0, nE)) {
        end->otherFace = caps[0];
        start->otherFace = caps[1];
    } else {
        QVVector n1;
        if (PlaneNormal(caps[1], n1) && hasS && equal(n1, nS)) {
            start->otherFace = caps[1];
            end->otherFace = caps[0];
        } else if (PlaneNormal(caps[1], n1) && hasE && equal(n1, nE)) {
            end->otherFace = caps[1];
            start->otherFace = caps[0];
        }
    }
    return body;
}

// 1 when some entry's part face has two loops, one of them a lone vertex, and its solid face a loop
// of one closed edge first (or second): the chain begins at a cone's apex, whose first piece has no
// junction loop of its own.
int ConeAtApex(const AQV_AFF& parent) {
    int n = 0;
    for (const AQV_AFF_FACE* e = parent.firstFaces; e && n < parent.firstCount; e = e->next, ++n) {
        const std::vector<int> partLoops = FaceLoops(QVFace(e->face));
        if (partLoops.size() != 2 || !e->otherFace) continue;
        // The apex: one of the part face's two loops is a lone vertex.
        if (!LoopCoEdges(QVLoop(partLoops[0])).empty() && !LoopCoEdges(QVLoop(partLoops[1])).empty()) continue;
        const std::vector<int> loops = FaceLoops(QVFace(e->otherFace));
        for (size_t i = 0; i < loops.size() && i < 2; ++i) {
            const std::vector<int> coedges = LoopCoEdges(QVLoop(loops[i]));
            if (coedges.size() != 1) continue;
            const QVCoEdge c(coedges.front());
            if (StartVertex(c) == EndVertex(c)) return 1;
        }
    }
    return 0;
}

// The chain's axis: a cylinder or cone among its volume faces, or a round junction loop.
int HasChainAxis(const AQV_AFF& parent, const AQV_AFF_FACE* start) {
    for (const AQV_AFF_FACE* e = start; e; e = e->next)
        if (e->type == 0 && e->otherFace && SurfaceKind(e->otherFace) == MIL_SURFACE_CONE) return 1;
    const AQV_AFF_FACE* after = start->next;
    if (!after || !after->otherFace) return 0;
    for (int l : FaceLoops(QVFace(after->otherFace))) {
        const std::vector<int> coedges = LoopCoEdges(QVLoop(l));
        if (coedges.size() != 1 || FaceOf(Partner(QVCoEdge(coedges.front()))) != start->otherFace) continue;
        QVVector n;
        return GetLoopNormal(QVLoop(l), n);
    }
    (void)parent;
    return 0;
}

void Release(AQV_Lin_List& pieces) {
    for (int i = 0; i < pieces.num_entry(); ++i) FreeAff(static_cast<AQV_AFF*>(pieces[i]));
    pieces.clear();
}

}  // namespace

int GetLoopNormal(const QVLoop& loop, QVVector& out) {
    const std::vector<int> coedges = LoopCoEdges(loop);
    if (coedges.empty()) return 0;
    QVVector u, w;
    if (coedges.size() == 1) {
        if (!CoEdgeNormals(QVCoEdge(coedges.front()), u, w)) return 0;
        if (std::fabs(u.x() - w.x()) >= QV_RESABS || std::fabs(u.y() - w.y()) >= QV_RESABS ||
            std::fabs(u.z() - w.z()) >= QV_RESABS)
            return 0;
        out = u;
        return 1;
    }
    std::vector<QVVector> normals;
    for (int c : coedges) {
        if (!CoEdgeNormals(QVCoEdge(c), u, w) || !SameWay(u, w)) return 0;
        normals.push_back(u);
    }
    for (size_t i = 0; i + 1 < normals.size(); ++i)
        if (!SameWay(normals[i], normals[i + 1])) return 0;
    out = normals.front();
    return 1;
}

int IsBreakChainCandidate(const AQV_AFF* aff) { return aff && aff->kind == 1 && aff->chainValue != 0 ? 1 : 0; }

int BreakAffChain(AQV_AFF* parent, AQV_Lin_List* out) {
    if (!parent || !out || parent->solid == 0) return 0;
    Chain chain;
    chain.parent = parent;
    for (const AQV_AFF_FACE* e = parent->blendFaces; e; e = e->next) chain.junctions.insert(e->face);
    const AQV_AFF_FACE* start = parent->firstFaces;
    if (parent->category == 0 && start && start->next) start = start->next;
    if (!start || !HasChainAxis(*parent, start)) return 0;
    if (ConeAtApex(*parent)) {
        fsc_trace("ERROR: in breakchain, invalid cone-at-apex AFF", kFile, 1000);
        return 0;
    }
    AQV_Lin_List pieces;
    const AQV_AFF_FACE* cursor = nullptr;
    if (parent->category != 2) {
        AQV_AFF* first = FirstPiece(chain, cursor);
        if (!first) {
            fsc_trace("BREAKCHAIN: error creating first AFF", kFile, 1739);
            return 0;
        }
        pieces.push(first);
    } else {
        cursor = parent->GetFirstEnd();
    }
    // Each piece takes at least one entry, so the walk ends within the parent's entries.
    for (int guard = 0; cursor && (cursor->next || (guard == 0 && parent->category == 2)) &&
                        guard <= parent->firstCount + parent->secondCount;
         ++guard) {
        AQV_AFF* next = NextPiece(chain, cursor);
        if (!next) {
            fsc_trace("BREAKCHAIN: error creating next AFF", kFile, 1759);
            Release(pieces);
            return 0;
        }
        pieces.push(next);
    }
    if (cursor && cursor->next) {
        Release(pieces);
        return 0;
    }
    const int m = pieces.num_entry();
    if (m == 0) return 0;
    for (int k = 0; k < m; ++k) {
        auto* piece = static_cast<AQV_AFF*>(pieces[k]);
        piece->angleFlag = 0;
        piece->angle = 0.0;
        const QVBody solid = PieceSolid(chain, piece, k == 0, k == m - 1);
        if (solid.GetTag() == 0) {
            Release(pieces);
            return 0;
        }
        piece->solid = solid.GetTag();
    }
    for (int k = 0; k < m; ++k) out->push(pieces[k]);
    FreeAff(parent);
    return 1;
}
