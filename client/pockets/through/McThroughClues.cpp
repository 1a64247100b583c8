// Through pocket clues: the openings found at the inner loops of a face and at the runs of its
// outer loop that it shares with a neighbour on the same surface. From every coedge of such a loop
// the wall met there is followed to its far edge; the coedge counts when both the entry edge and
// the far edge are convex (directly or across a chamfer or fillet), that is when the wall leaves
// the part at both ends.
#include <cmath>
#include <vector>

#include "Chamfil/Recognise/CflParams.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "MIL/para/MDL/QVEdge.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVPosition.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/FaceLoops.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketCflLookup.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/McPocketRunCache.h"
#include "pockets/through/McThroughPocketRecognizer.h"

namespace {

// 1 when the face is a cylinder or a cone of half angle exactly 0 by its simplified type.
int IsStraightCylinder(const QVFace& face) {
    if (face.IsNull())
        return 0;
    // The type and the half angle start at values that fail their tests, 7 and 1.0, so a call that
    // succeeds without setting them still gives 0.
    int type = 7;
    int fromCache = 0;
    if (face.GetSimplifiedSurfaceType(type, fromCache).GetStatus() != MIL_OK || type != 1)
        return 0;
    QVPosition position;
    QVUnitVector axis;
    double radius = 0.0;
    double half = 1.0;
    if (face.GetConeParams(position, radius, half, axis).GetStatus() != MIL_OK)
        return 0;
    // The comparison is exact: a cone of half angle 1e-9 gives 0 here, although
    // RecognizeLoopBlends, with its tolerance of 1e-8, takes the same face for a cylinder.
    return half == 0.0 ? 1 : 0;
}

// Uses the plane normal when the face has one, that is when its length is above 0.5; otherwise it
// takes the normal at one inner point, which on a curved face holds for that point only.
QVUnitVector OutwardNormal(const QVFace& face) {
    const QVUnitVector plane = face.GetPlaneNormal();
    if (plane.len() > 0.5)
        return plane;
    return face.GetNormalAtPos(McPocketRunCache::GetFaceInnerPoint(face));
}

// The runs of the outer loop's coedges between the edges the face shares with the neighbour: each
// run joins two shared edges along the rest of the loop.
void GetSharedOuterLoopRuns(const QVLoop& loop, const QVFace& neighbour, AQVList<AQVList<int>*>& runs) {
    QVTagList coedges;
    loop.GetCoEdges(coedges);
    const int n = coedges.num_entry();
    if (n < 2)
        return;
    std::vector<int> shared(static_cast<size_t>(n), 0);
    int first = -1;
    for (int i = 0; i < n; ++i) {
        if (QVCoEdge(coedges[i]).GetAdjacentFace().GetTag() == neighbour.GetTag()) {
            shared[static_cast<size_t>(i)] = 1;
            if (first < 0)
                first = i;
        }
    }
    if (first < 0)
        return;
    AQVList<int>* run = nullptr;
    // The walk starts just after the first shared coedge and ends on it, so a run that passes
    // index 0 stays whole. With n = 6 and coedges 1 and 4 shared it visits 2, 3, 4, 5, 0, 1 and
    // gives the runs {2, 3} and {5, 0}.
    for (int k = 1; k <= n; ++k) {
        const int i = (first + k) % n;
        if (shared[static_cast<size_t>(i)]) {
            if (run) {
                runs.Add(run);
                run = nullptr;
            }
            continue;
        }
        if (!run)
            run = new AQVList<int>;
        run->Add(coedges[i]);
    }
    delete run; // a run not closed by a shared edge joins nothing
}

} // namespace

int McThroughPocketRecognizer::IsStraightCylinderFace(const QVFace& face) {
    return IsStraightCylinder(face);
}

// Appends to clues without clearing it. Two separate lists put the inner loop clues of all the
// faces ahead of the outer loop clues, whatever the order of the faces.
void McThroughPocketRecognizer::CollectClues(const AQVList<int>& faces, AQVList<McThroughPocketClue*>& clues) {
    AQVList<McThroughPocketClue*> inner;
    AQVList<McThroughPocketClue*> outer;
    for (int i = 0; i < faces.GetCount(); ++i) {
        const QVFace face(faces[i]);
        if (face.IsNull())
            continue;
        QVTagList outerLoops;
        QVTagList innerLoops;
        ClassifyFaceLoops(face, &outerLoops, &innerLoops);
        CollectInnerLoopClues(face, innerLoops, inner);
        CollectOuterLoopClues(face, outerLoops, outer);
    }
    clues.AddAll(inner);
    clues.AddAll(outer);
}

int McThroughPocketRecognizer::CollectInnerLoopClues(const QVFace& face, const QVTagList& innerLoops,
                                                     AQVList<McThroughPocketClue*>& clues) {
    if (innerLoops.num_entry() == 0)
        return 0;
    // The test belongs to the start face, so it is made once for all the loops. Unless the C axis
    // setting is 1 it stays 0, and the clues then get flag 0.
    int cylinder = m_settings.GetCAxisFeatures() == 1 ? IsStraightCylinder(face) : 0;
    int count = 0;
    for (int i = 0; i < innerLoops.num_entry(); ++i) {
        const QVLoop loop(innerLoops[i]);
        // This can change the blend marks on the faces around the loop, so it comes before the
        // walls are followed across chamfers and fillets.
        RecognizeLoopBlends(loop);
        QVTagList tags;
        loop.GetCoEdges(tags);
        AQVList<int> entries;
        CopyTagListToIntList(tags, entries);
        count += MakeCluesFromCoEdges(face, loop, entries, cylinder, clues);
    }
    return count;
}

// Works only on a face with exactly one outer loop, of at least two coedges, and more than two
// adjacent faces. Each neighbour on the same surface cuts the loop into its own set of runs, and
// each run is tried as a separate opening.
int McThroughPocketRecognizer::CollectOuterLoopClues(const QVFace& face, const QVTagList& outerLoops,
                                                     AQVList<McThroughPocketClue*>& clues) {
    if (outerLoops.num_entry() != 1)
        return 0;
    const QVLoop loop(outerLoops[0]);
    if (loop.GetNumCoEdges() <= 1)
        return 0;
    QVTagList neighbours;
    loop.GetAdjacentFaces(neighbours);
    if (neighbours.num_entry() <= 2)
        return 0;
    int cylinder = m_settings.GetCAxisFeatures() == 1 ? IsStraightCylinder(face) : 0;
    int count = 0;
    for (int i = 0; i < neighbours.num_entry(); ++i) {
        const QVFace neighbour(neighbours[i]);
        if (McPocketRunCache::AreFacesOnSameSurface(face, neighbour) != 1)
            continue;
        AQVList<AQVList<int>*> runs;
        GetSharedOuterLoopRuns(loop, neighbour, runs);
        for (int r = 0; r < runs.GetCount(); ++r)
            count += MakeCluesFromCoEdges(face, QVLoop(), *runs[r], cylinder, clues);
        // The runs were allocated by GetSharedOuterLoopRuns and belong to this method. The clues
        // were built with a null loop, because a run is only a part of the outer loop.
        runs.DeleteAll();
    }
    return count;
}

// Gives blend recognition a second try on the faces next to the loop. One adjacent face of kind 0,
// or of kind 1 with a half angle below 1e-8, ends the whole method, and the candidates gathered up
// to then are dropped with it.
void McThroughPocketRecognizer::RecognizeLoopBlends(const QVLoop& loop) {
    McPocketRecognitionContext context;
    QVTagList coedges;
    loop.GetCoEdges(coedges);
    AQVList<int> candidates;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const QVCoEdge c(coedges[i]);
        const QVFace g = c.GetAdjacentFace();
        if (g.IsNull())
            continue;
        const int kind = GetFaceSurfaceKind(g);
        if (kind == 0)
            return;
        if (kind == 1) {
            QVPosition position;
            QVUnitVector axis;
            double radius = 0.0;
            double half = 1.0;
            if (g.GetConeParams(position, radius, half, axis).GetStatus() == MIL_OK && std::fabs(half) < 1e-8)
                return;
        }
        // The partner of c lies on g, so the search starts on g and r is the edge on its far side.
        // The face becomes a candidate only when both edges have convexity code 0 and the context
        // knows no feature for it.
        QVCoEdge r;
        context.FindOppositeCoEdgeAcrossBlends(GetPartnerCoEdge(c), r, 0, 0, 0, 0);
        if (r.IsNull())
            continue;
        CflFeature* feature = nullptr;
        if (McPocketRunCache::GetCoEdgeConvexity(c) == 0 && McPocketRunCache::GetCoEdgeConvexity(r) == 0 &&
            !context.GetFaceCflFeature(g.GetTag(), feature))
            candidates.AddUnique(g.GetTag());
    }
    if (candidates.GetCount() == 0)
        return;
    // The faces that the on-demand recognition with the default parameters left without a feature
    // are tried once more with chamfers whose support faces may be a little narrower.
    CflFilletParams filletParams;
    CflChamferParams chamferParams;
    init_cfl_fillet_params(&filletParams);
    init_cfl_chamfer_params(&chamferParams);
    chamferParams.widthRatio = 0.9;
    CflRecognitionFlag option = 2;
    for (int i = 0; i < candidates.GetCount(); ++i) {
        AQVList<int> faces;
        faces.Add(candidates[i]);
        AQVList<CflFeature*> found;
        // Mode 3 is global and is set to 1 for this one call only. The next line sets it to the
        // body orientation, not to a saved value, so an exit added between the two would leave the
        // mode changed for later code.
        SetQVGlobalMode(3, 1);
        aqv_cfl_recognize_chamfers_fillets(faces, found, &filletParams, &chamferParams, &option);
        SetQVGlobalMode(3, m_settings.GetBodyOrientation());
        if (found.GetCount() == 0)
            continue;
        if (m_settings.GetBodyOrientation() == 0)
            NegateCflFeatureSizes(found);
        // The candidate's bare mark goes; the blend faces of the features found get marks naming
        // them (a feature whose face is marked already is deleted).
        RemoveMcPocketCflFaceAttribute(candidates[i]);
        // The old mark must be gone by now, or the new feature would count as marked already and
        // be deleted. For the same reason found must not be read after this call, since some of
        // its features may no longer exist.
        MarkMcPocketCflFaces(faces, found);
    }
}

// Follows all the entries and makes at most one clue from them, so the result is 0 or 1. The walls
// are gathered first, then the loop on the far side is looked for, and last it is decided whether
// the walls met make an opening.
int McThroughPocketRecognizer::MakeCluesFromCoEdges(const QVFace& face, const QVLoop& loop,
                                                    const AQVList<int>& entries, int& cylinder,
                                                    AQVList<McThroughPocketClue*>& clues,
                                                    const AQVList<int>* floorFaces) {
    if (entries.GetCount() == 0)
        return 0;
    const int cylinderSwitch = m_settings.GetCAxisFeatures() == 1 ? 1 : 0;
    const int normalSwitch = m_settings.GetMultilevelThrough() == 1 ? 1 : 0;
    const int planarWallSwitch = m_settings.GetNonUniformDraftAngle() == 1 ? 1 : 0;
    // The normal stays unset unless the multilevel setting is 1. HasConvexSideStop returns 0 for a
    // normal shorter than 0.5, so a start face without a plane normal never stops the walk.
    QVUnitVector normal;
    if (normalSwitch)
        normal = face.GetPlaneNormal();

    AQVList<int> walls;
    AQVList<int> exits;
    AQVOrderedMap<int, int> exitByWall;
    AQVOrderedMap<int, int> entryByWall;
    AQVList<int> wallCoEdges;
    AQVList<int> farCoEdges;
    int stop = 0;
    int exitCylinder = 0;
    for (int i = 0; i < entries.GetCount(); ++i) {
        const QVCoEdge e(entries[i]);
        QVCoEdge d;
        CflFeature* x = nullptr;
        int n = 0;
        if (!m_context.ResolveBlendedEdge(e, d, x, n, 0) || d.IsNull())
            continue;
        QVCoEdge p;
        m_context.FindOppositeCoEdgeAcrossBlends(d, p, 1, 0, 0, 0);
        if (p.IsNull())
            continue;
        // The far coedge is noted before it is known whether the wall leaves the part there, so
        // farCoEdges also covers walls that are rejected below.
        farCoEdges.Add(GetPartnerCoEdge(p).GetTag());
        QVCoEdge g;
        // Three tests in turn: the far edge itself, then a smooth continuation, then a ring of
        // blends. The ring test hands back no coedge, so g can be null; such a wall still counts
        // but records no exit face.
        int h = m_context.ResolveBlendedEdge(p, g, x, n, 0);
        if (!h)
            h = IsSmoothThroughEdge(p, g) == 1 ? 1 : IsBlendRingThroughEdge(p);
        const QVFace l = d.GetFace();
        QVTagList across;
        // Across a blend one entry can meet several wall coedges; without a blend the partner of e
        // is the only one. They are recorded even if the wall turns out not to be a through wall,
        // because the final count compares walls met with entries.
        m_context.CollectCoEdgesAcrossBlend(e, across, x, n);
        if (across.num_entry() == 0)
            across.push(GetPartnerCoEdge(e).GetTag());
        AQVList<int> m;
        for (int k = 0; k < across.num_entry(); ++k) {
            wallCoEdges.AddUnique(across[k]);
            m.AddUnique(QVCoEdge(across[k]).GetFace().GetTag());
        }
        if (!h && planarWallSwitch && GetFaceSurfaceKind(l) == 0)
            h = HasOppositeThroughEdges(d, g);
        if (h != 1)
            continue;
        // One stopped wall ends the walk for the whole opening. The walls found before it are
        // kept, but they give a clue only if the run of wall coedges is closed.
        if (normalSwitch && HasConvexSideStop(l, normal) == 1) {
            stop = 1;
            break;
        }
        walls.AddAllUnique(m);
        const QVFace v = g.IsNull() ? QVFace() : g.GetFace();
        if (v.IsNull())
            continue;
        if (cylinderSwitch)
            exitCylinder = IsStraightCylinder(v);
        exits.AddUnique(v.GetTag());
        // One entry is assigned to one wall only, the first that has none yet. If the first entry
        // meets {A} and the second {A, B}, A keeps the first entry and its exit, and B gets the
        // second.
        for (int k = 0; k < m.GetCount(); ++k) {
            if (entryByWall.Contains(m[k]))
                continue;
            exitByWall.SetAt(m[k], v.GetTag());
            entryByWall.SetAt(m[k], e.GetTag());
            break;
        }
    }

    QVLoop opposite;
    if (farCoEdges.GetCount() > 0) {
        const QVLoop candidate = QVCoEdge(farCoEdges[0]).GetLoop();
        QVTagList loopCoEdges;
        candidate.GetCoEdges(loopCoEdges);
        // The far loop is accepted only when its coedges and the far coedges match one for one.
        // Repeats are kept in farCoEdges, so a loop of 4 reached by 5 entries fails on the count.
        // The clue is then made with a null opposite loop.
        int all = loopCoEdges.num_entry() == farCoEdges.GetCount() ? 1 : 0;
        for (int k = 0; all && k < loopCoEdges.num_entry(); ++k)
            if (!farCoEdges.Find(loopCoEdges[k]))
                all = 0;
        if (all)
            opposite = candidate;
    }

    int count = 0;
    // Without a stop it is enough that at least as many wall coedges were met as there are
    // entries. After a stop, or when entries were skipped, the wall coedges must form a closed
    // run. In both cases at least one through wall is needed.
    if (((!stop && wallCoEdges.GetCount() >= entries.GetCount()) || IsWallRunClosed(wallCoEdges) == 1) &&
        walls.GetCount() > 0) {
        AQVList<int> exitFaces;
        AQVList<int> entryCoEdges;
        // Exit faces and entry coedges are listed in the order of the walls, each once. A wall
        // that got no entry in the maps adds nothing, so these lists can be shorter than the
        // walls.
        for (int k = 0; k < walls.GetCount(); ++k) {
            int value = 0;
            if (exitByWall.Lookup(walls[k], value))
                exitFaces.AddUnique(value);
            if (entryByWall.Lookup(walls[k], value))
                entryCoEdges.AddUnique(value);
        }
        const int flag = cylinderSwitch && exitCylinder == 1 && cylinder == 1 ? 1 : 0;
        clues.Add(new McThroughPocketClue(face, loop, opposite, walls, exitFaces, &entryCoEdges, flag, nullptr,
                                          floorFaces));
        ++count;
    }
    return count;
}

// The run of the first coedge along its loop, as far as the coedges are in the list, is closed when
// it goes all round its loop or its two free ends meet: the start of its first coedge is the end of
// its last. A run of one open coedge, or of coedges that merely follow each other, does not close;
// the points where neighbouring coedges of the run join are no ends.
int McThroughPocketRecognizer::IsWallRunClosed(const AQVList<int>& coedges) const {
    if (coedges.GetCount() == 0)
        return 0;
    // No more steps are taken than there are coedges in the list, which ends both walks even if
    // the links never lead back to the first coedge.
    const int limit = coedges.GetCount();
    const QVCoEdge first(coedges[0]);
    QVCoEdge end = first;
    for (int i = 0; i < limit; ++i) {
        const QVCoEdge next = end.GetNext();
        if (next.IsNull() || !coedges.Find(next.GetTag()))
            break;
        // A full circle is found here. A single coedge that is its own next, as on a circular
        // edge, returns 1 at the first step.
        if (next.GetTag() == first.GetTag())
            return 1;
        end = next;
    }
    // The first coedge may lie in the middle of its run, so the run is also extended backwards.
    // With a, b, c listed in a loop a, b, c, d and b first, the end moves to c and the start to a.
    QVCoEdge start = first;
    for (int i = 0; i < limit; ++i) {
        const QVCoEdge previous = CoEdgePrevious(start);
        if (previous.IsNull() || !coedges.Find(previous.GetTag()))
            break;
        start = previous;
    }
    return GetCoEdgeStartPos(start).ArePosSame(GetCoEdgeEndPos(end), 1e-7) ? 1 : 0;
}

// Accepts a far edge that is no convex edge itself but only divides a smooth wall: the edge
// opposite to it must resolve, and the faces on its two sides must be of one kind with equal
// normals along it. g is written before the normals are compared, so it can be set even when the
// result is 0.
int McThroughPocketRecognizer::IsSmoothThroughEdge(const QVCoEdge& p, QVCoEdge& g) {
    QVCoEdge r;
    m_context.FindOppositeCoEdgeAcrossBlends(p, r, 0, 0, 0, 0);
    if (r.IsNull())
        return 0;
    CflFeature* x = nullptr;
    int n = 0;
    const QVFace a = p.GetFace();
    const QVFace b = p.GetAdjacentFace();
    if (!m_context.ResolveBlendedEdge(r, g, x, n, 0) || GetFaceSurfaceKind(a) != GetFaceSurfaceKind(b))
        return 0;
    // Interior samples a fifth of the coedge apart, placed on the edge from its chord.
    const QVPosition start = GetCoEdgeStartPos(p);
    const QVPosition end = GetCoEdgeEndPos(p);
    // The samples lie at 0.2, 0.4, 0.6 and 0.8 of the chord and are moved onto the edge, so a
    // curved edge is measured on itself. The normals must agree in direction and sign; opposite
    // normals fail.
    for (int k = 1; k < 5; ++k) {
        const double f = k / 5.0;
        const QVPosition at(start.x() + (end.x() - start.x()) * f, start.y() + (end.y() - start.y()) * f,
                            start.z() + (end.z() - start.z()) * f);
        QVPosition on;
        if (!GetClosestPointOnEdge(p.GetEdge(), at, on, nullptr))
            return 0;
        const QVUnitVector na = a.GetNormalAtPos(on);
        const QVUnitVector nb = b.GetNormalAtPos(on);
        if (std::fabs(na.x() - nb.x()) > QV_RESABS || std::fabs(na.y() - nb.y()) > QV_RESABS ||
            std::fabs(na.z() - nb.z()) > QV_RESABS)
            return 0;
    }
    return 1;
}

// Accepts a circular edge between two blend faces of the same feature type. From there it looks
// for an edge that resolves across the next blend, or across one more, and in the second case the
// face of that last edge must belong to a feature too.
int McThroughPocketRecognizer::IsBlendRingThroughEdge(const QVCoEdge& p) {
    if (p.GetSimpleCurveKind(nullptr, nullptr) != 1)
        return 0;
    const QVFace a = p.GetFace();
    const QVFace b = p.GetAdjacentFace();
    CflFeature* fa = nullptr;
    CflFeature* fb = nullptr;
    if (!m_context.GetFaceCflFeature(a.GetTag(), fa) || !fa || !m_context.GetFaceCflFeature(b.GetTag(), fb) || !fb)
        return 0;
    if (fa->GetType() != fb->GetType())
        return 0;
    QVCoEdge r;
    m_context.FindOppositeCoEdgeAcrossBlends(GetPartnerCoEdge(p), r, 0, 0, 0, 0);
    if (r.IsNull())
        return 0;
    QVCoEdge g;
    CflFeature* x = nullptr;
    int n = 0;
    if (m_context.ResolveBlendedEdge(r, g, x, n, 0))
        return 1;
    const QVCoEdge q = GetPartnerCoEdge(r);
    QVCoEdge r2;
    m_context.FindOppositeCoEdgeAcrossBlends(q, r2, 0, 0, 0, 0);
    if (r2.IsNull() || !m_context.ResolveBlendedEdge(r2, g, x, n, 0))
        return 0;
    CflFeature* f2 = nullptr;
    return m_context.GetFaceCflFeature(r2.GetFace().GetTag(), f2) && f2 ? 1 : 0;
}

// Looks on the outer loop of the wall for edges that run against d and face it. All of them must
// resolve, and one that does not gives 0, as does finding none. g ends up as the result for the
// last of them.
int McThroughPocketRecognizer::HasOppositeThroughEdges(const QVCoEdge& d, QVCoEdge& g) {
    const QVFace l = d.GetFace();
    const QVUnitVector t = d.GetMidTangent();
    const QVPosition s0 = GetCoEdgeStartPos(d);
    const QVPosition s1 = GetCoEdgeEndPos(d);
    QVTagList outer;
    GetCoEdgesByLoopKind(l, &outer, nullptr);
    int found = 0;
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVCoEdge q(outer[i]);
        if (q.GetTag() == d.GetTag())
            continue;
        const QVUnitVector tq = q.GetMidTangent();
        if (std::fabs((t % tq) + 1.0) > 1e-8)
            continue;
        const QVPosition qe = GetCoEdgeEndPos(q);
        const QVPosition qs = GetCoEdgeStartPos(q);
        // Measured along d, q must not end before d starts nor start after d ends. With d from 0
        // to 10 and q from 7 to 3 the products are 3 and -3 and q is taken; with q from 12 to 3
        // the second is 2 and it is passed over.
        const QVVector a(qe.x() - s0.x(), qe.y() - s0.y(), qe.z() - s0.z());
        const QVVector b(qs.x() - s1.x(), qs.y() - s1.y(), qs.z() - s1.z());
        if (!(a % t > -1e-8 && b % t < 1e-8))
            continue;
        found = 1;
        CflFeature* x = nullptr;
        int n = 0;
        if (!m_context.ResolveBlendedEdge(q, g, x, n, 0))
            return 0;
    }
    return found;
}

// Tells whether the wall is interrupted by other material. An edge of code 1, 3 or 6 on an inner
// loop is enough by itself; on the outer loop the edge must also run the right way, and the face
// beyond it must have a convex edge.
int McThroughPocketRecognizer::HasConvexSideStop(const QVFace& wall, const QVUnitVector& normal) {
    if (normal.len() < 0.5)
        return 0;
    QVTagList outer;
    QVTagList inner;
    GetCoEdgesByLoopKind(wall, &outer, &inner);
    for (int i = 0; i < inner.num_entry(); ++i) {
        const int code = McPocketRunCache::GetCoEdgeConvexity(QVCoEdge(inner[i]));
        if (code == 1 || code == 3 || code == 6)
            return 1;
    }
    const QVUnitVector wallNormal = OutwardNormal(wall);
    GeomUtil util;
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVCoEdge s(outer[i]);
        const int code = McPocketRunCache::GetCoEdgeConvexity(s);
        if (!(code == 1 || code == 3 || code == 6))
            continue;
        const QVVector cross = s.GetMidTangent() * normal;
        // An edge parallel to the start normal, such as a side edge between two walls, gives a
        // cross product of no length and cannot be normalised, so it is passed over.
        if (cross.len() < 1e-11)
            continue;
        const QVUnitVector c = normalise(cross);
        // This picks edges by their direction. For a start normal of (0, 0, 1) an edge along (1,
        // 0, 0) gives (0, -1, 0) and counts only on a wall with that normal; the same edge run
        // backwards gives (0, 1, 0) and does not.
        if (std::fabs(c.x() - wallNormal.x()) > QV_RESABS || std::fabs(c.y() - wallNormal.y()) > QV_RESABS ||
            std::fabs(c.z() - wallNormal.z()) > QV_RESABS)
            continue;
        // The wall beyond the concave edge rises above the start face when one of its edges is
        // convex.
        const QVCoEdge partner = GetPartnerCoEdge(s);
        QVTagList walk;
        QVLoop loop = partner.GetLoop();
        loop.GetCoEdges(walk);
        if (util.AnyCoEdgeConvex(walk))
            return 1;
    }
    return 0;
}

// Adds the faces of each clue to the list once, keeping what is there already. ResolveOverlaps
// sets m_extraFaces, so the faces it splits off a pocket are included only when this is called
// after it.
void McThroughPocketRecognizer::CollectClueFaces(const AQVList<McThroughPocketClue*>& clues, AQVList<int>& faces) {
    for (int i = 0; i < clues.GetCount(); ++i) {
        const McThroughPocketClue* clue = clues[i];
        if (!clue || clue->m_hasFace == 0)
            continue;
        faces.AddUnique(clue->m_face.GetTag());
        faces.AddAllUnique(clue->m_faces);
        faces.AddAllUnique(clue->m_endFaces);
        faces.AddAllUnique(clue->m_extraFaces);
    }
}
