// The last steps from a filled pocket candidate to a pocket feature: its machining axis, its far
// faces, rim blends and corner edges, the rejection tests and the feature made by the context.
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include <cmath>

#include "MIL/para/MDL/AqvNotification.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "featuremodel/QVOutcome.h"
#include "ffeature/topology/RecognitionAttributes.h"
#include "holes/recognizer/QVHoleRecognizer.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketEvents.h"
#include "pockets/model/McPocketRunCache.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include <vector>

#include "geometry/QVPlanarIntersect.h"
#include "modelutil/GeomUtil.h"
#include "parameterizers/QVPocketParameterizer.h"
#include "parameterizers/QVUtilPocketFeature.h"

namespace {

// Returns 1 when the vectors match component by component within QV_RESABS, or when their sum is
// zero to the same tolerance. For (0,0,1) and (0,0,-1) the z difference is 2, so "same" fails, but
// the z sum is 0 and the result is 1.
int SameOrOpposite(const QVVector& a, const QVVector& b) {
    const bool same = std::abs(a.x() - b.x()) < QV_RESABS && std::abs(a.y() - b.y()) < QV_RESABS &&
                      std::abs(a.z() - b.z()) < QV_RESABS;
    const bool opposite = std::abs(a.x() + b.x()) < QV_RESABS && std::abs(a.y() + b.y()) < QV_RESABS &&
                          std::abs(a.z() + b.z()) < QV_RESABS;
    return same || opposite ? 1 : 0;
}

} // namespace

// A result of 1 means "carry on", not "axis found": it also comes back for a null candidate, with
// the C-axis setting off and with search 0. A result of 0 means the radial direction was asked for
// and could not be had, and the candidate is then left as it was, since its fields are written
// after the last test.
int McBlindPocketRecognizer::ComputePocketAxis(McPocketRecord* candidate, int search) {
    if (!candidate || m_settings.GetCAxisFeatures() == 0 || search == 0)
        return 1;
    // The pocket as the parameterizer sees it: walls, the first face of each blend, the far faces
    // and the bottom faces.
    AQVList<int> walls(candidate->WallFaces);
    // Blends without data or without blend faces are passed over, so this list can be shorter than
    // Blends.
    AQVList<int> blendFaces;
    for (int i = 0; i < candidate->Blends.GetCount(); ++i) {
        CflFeature* x = candidate->Blends[i];
        if (x && x->GetData() && x->GetData()->GetBlendFaces().GetCount() > 0)
            blendFaces.AddUnique(x->GetData()->GetBlendFaces()[0]);
    }
    AQVList<int> far;
    candidate->CollectFaces6And5(far);
    AQVList<int> floors(candidate->FloorFaces);
    const AQVList<int> none;
    QVUtilPocketFeature description(walls, none, floors, far, blendFaces, none, candidate->Kind);
    // A pocket whose floor and the face above it are coaxial cylinders is machined along a radius
    // of that cylinder: the radial chords between its walls' opposite edges give the direction
    // toward the axis, and the longest of them, the radial distance from the face above down to the
    // floor, is the pocket's depth. The pocket carries both as its own (HasDepth), since no planar
    // floor gives them.
    QVPocketParameterizer parameterizer;
    QVUnitVector axis;
    double largest = 0.0;
    // A set unit vector has length 1, so a length under 0.5 shows that no direction was filled in,
    // even if the call reported success.
    if (parameterizer.ComputeRadialDirection(&description, axis, 0, largest) == 0 || axis.len() < 0.5)
        return 0;
    candidate->HasDepth = 1;
    candidate->Axis = axis;
    candidate->AxisMeasure = largest;
    candidate->Depth = largest;
    return 1;
}

// Turns a filled candidate into a feature, or returns 0 without one. Finishing comes first because
// the tests after it read lists, such as Faces6, that the finishing steps fill.
int McBlindPocketRecognizer::AcceptPocketCandidate(McPocketRecord* candidate, int loop,
                                                   QVMcPocketFeature*& feature, int regrown, int keepBare) {
    if (!candidate)
        return 0;
    FinishPocketCandidate(candidate, regrown);
    // A candidate with neither Faces6 nor Faces5 is dropped when all four excuses are missing:
    // loop, keepBare, IsOpen and IsMillTurnFlat. Any one of them lets it go on to the rejection
    // tests. Leaving here does not record the floor in m_rejectedFaces.
    if (candidate->Faces6.GetCount() == 0 && candidate->Faces5.GetCount() == 0 && loop == 0 && keepBare == 0 &&
        candidate->IsOpen == 0 && candidate->IsMillTurnFlat == 0)
        return 0;
    // A rejected candidate makes no feature, in the regrowth pass too: the faces that form a hole
    // or a step without support stay free for the recognizers that follow. Only outside the
    // regrowth pass is the floor kept for a later retry, so that a retry cannot repeat itself.
    if (IsPocketRejected(candidate)) {
        if (regrown == 0 && candidate->FloorFaces.GetCount() > 0)
            m_rejectedFaces.AddUnique(candidate->FloorFaces[0]);
        return 0;
    }
    // The candidate that trips the stop test gets no feature itself. The flag is not cleared here,
    // so while it stays 1 later candidates end at the next check as well, even if the settings
    // skip the stop test.
    if (m_settings.GetSkipRejectionTests() == 0 && m_context.StopTest(candidate))
        m_stopFeatures = 1;
    if (m_stopFeatures == 1)
        return 0;
    return m_context.BuildPocketFeature(*candidate, feature);
}

// The order matters. Regrown is set first because the search across walls reads it to allow a
// second attempt, and CollectKindFourEdges must follow FindCornerEdges because it compares the
// number of corner edges found there with Faces9.
void McBlindPocketRecognizer::FinishPocketCandidate(McPocketRecord* candidate, int regrown) {
    if (!candidate)
        return;
    if (regrown)
        candidate->Regrown = 1;
    FindCandidateFarFaces(candidate);
    AbsorbRimBlends(candidate);
    MatchInnerRim(candidate);
    FindCornerEdges(candidate);
    CollectKindFourEdges(candidate);
    FinishCandidate(candidate);
}

// Far faces are sought in up to three ways, each later one for a candidate whose Faces6 is still
// empty: FindFarFaces with 0, then with 1, then the walk across the walls, which makes that
// emptiness check itself. Nothing is sought unless FindOpening returns 1 and leaves split at 0.
void McBlindPocketRecognizer::FindCandidateFarFaces(McPocketRecord* candidate) {
    int split = 0;
    if (FindOpening(candidate, split) != 1 || split != 0)
        return;
    FindFarFaces(candidate, 0);
    if (candidate->Faces6.GetCount() == 0)
        FindFarFaces(candidate, 1);
    FindFarFacesAcrossWalls(candidate);
}

// Works outward from the first floor face: from each outer floor edge to the wall beside it, over
// that wall to its opposite edge, and across that edge to the face beyond, which joins Faces6.
// Walls that are not among Faces2 and Faces7 are skipped, and a step that finds nothing gives up
// that edge, not the whole search.
void McBlindPocketRecognizer::FindFarFacesAcrossWalls(McPocketRecord* candidate) {
    if (!candidate || candidate->Faces6.GetCount() > 0 || candidate->FloorFaces.GetCount() == 0)
        return;
    AQVList<int> tangent;
    candidate->CollectFaces2And7(tangent);
    if (tangent.GetCount() == 0)
        return;
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(QVFace(candidate->FloorFaces[0]), &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i) {
        QVCoEdge resolved;
        CflFeature* blend = nullptr;
        int mark = 0;
        if (!m_context.ResolveBlendedConcaveEdge(QVCoEdge(outer[i]), resolved, blend, mark, 0, 1) ||
            resolved.IsNull() || !tangent.Find(resolved.GetFace().GetTag()))
            continue;
        QVCoEdge opposite;
        m_context.FindOppositeCoEdgeAcrossBlends(resolved, opposite, 0, 0, 0, 0);
        // A regrown candidate gets a second search with the first flag set; for others a failed
        // first search ends the matter for this edge.
        if (opposite.IsNull() && candidate->Regrown != 0)
            m_context.FindOppositeCoEdgeAcrossBlends(resolved, opposite, 1, 0, 0, 0);
        if (opposite.IsNull())
            continue;
        QVCoEdge beyond;
        CflFeature* x = nullptr;
        int n = 0;
        if (m_context.ResolveBlendedEdge(opposite, beyond, x, n, 1) && !beyond.IsNull())
            candidate->Faces6.AddUnique(beyond.GetFace().GetTag());
    }
}

// Replaces the corner edges of a kind 4 candidate by a walk round the floor's single inner loop
// when the counts disagree. A closed ring of four faces has four places where neighbours meet, so
// four Faces9 with three corner edges start the walk, while four with four leave the list alone.
void McBlindPocketRecognizer::CollectKindFourEdges(McPocketRecord* candidate) {
    if (!candidate || candidate->Kind != 4 || candidate->FloorFaces.GetCount() == 0)
        return;
    QVTagList inner;
    GetFaceOuterInnerLoops(QVFace(candidate->FloorFaces[0]), nullptr, &inner);
    if (inner.num_entry() == 1 && candidate->Faces6.GetCount() > 1 &&
        candidate->CornerEdges.GetCount() != candidate->Faces9.GetCount())
        CollectLoopCornerEdges(candidate, inner);
}

// Pairs the faces along the first loop in coedge order and gathers the edges where neighbours
// meet; further loops are not read. The result replaces CornerEdges rather than adding to it, so
// earlier entries are lost even if the walk finds none.
void McBlindPocketRecognizer::CollectLoopCornerEdges(McPocketRecord* candidate, const QVTagList& loops) {
    if (!candidate || candidate->AuxFlag4 != 0 || candidate->FloorFaces.GetCount() == 0 || loops.num_entry() == 0)
        return;
    QVTagList coedges;
    QVLoop(loops[0]).GetCoEdges(coedges);
    AQVList<int> kept;
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const int code = m_context.GetCode(QVCoEdge(coedges[i]));
        // Dropping the other coedges closes the gaps they leave: the faces before and after a
        // dropped coedge become neighbours in the pairing below.
        if (code == 1 || code == 3)
            kept.Add(coedges[i]);
    }
    AQVList<int> edges;
    for (int i = 0; i < kept.GetCount(); ++i) {
        const QVFace a = QVCoEdge(kept[i]).GetAdjacentFace();
        // The index wraps so that the last face is paired with the first: four kept coedges give
        // the pairs 0-1, 1-2, 2-3 and 3-0. With two kept, the same pair comes up twice and
        // AddUnique absorbs the repeat.
        const QVFace b = QVCoEdge(kept[(i + 1) % kept.GetCount()]).GetAdjacentFace();
        CflFeature* fa = nullptr;
        CflFeature* fb = nullptr;
        m_context.GetFaceCflFeature(a.GetTag(), fa);
        m_context.GetFaceCflFeature(b.GetTag(), fb);
        // Two blend faces are matched through the side faces of their blends. If just one of the
        // two belongs to a blend, the pair is treated like plain faces and needs a direct common
        // edge.
        if (fa && fb)
            AddBlendPairEdges(candidate, fa, fb, edges);
        else
            AddSharedEdge(a.GetTag(), b.GetTag(), edges);
    }
    candidate->CornerEdges = edges;
}

// Takes the edge only if it is the single one between the faces. Two faces meeting along two edges
// do not tell which is the corner, so neither is added.
void McBlindPocketRecognizer::AddSharedEdge(int a, int b, AQVList<int>& edges) {
    const QVTagList shared = McPocketRunCache::GetSharedEdges(QVFace(a), QVFace(b));
    if (shared.num_entry() == 1)
        edges.AddUnique(shared[0]);
}

// Tries each side face of one blend against each of the other, as long as both are in Faces9.
// Unlike AddSharedEdge it takes all the edges a pair shares; a pair that shares none may still be
// joined by a corner blend, which AddBlendCornerEdges looks for.
void McBlindPocketRecognizer::AddBlendPairEdges(McPocketRecord* candidate, CflFeature* a, CflFeature* b,
                                                AQVList<int>& edges) {
    if (!a || !b || !a->GetData() || !b->GetData())
        return;
    AQVList<int> sidesA(a->GetData()->GetSide1Faces());
    sidesA.AddAllUnique(a->GetData()->GetSide2Faces());
    AQVList<int> sidesB(b->GetData()->GetSide1Faces());
    sidesB.AddAllUnique(b->GetData()->GetSide2Faces());
    for (int i = 0; i < sidesA.GetCount(); ++i) {
        if (!candidate->Faces9.Find(sidesA[i]))
            continue;
        for (int j = 0; j < sidesB.GetCount(); ++j) {
            if (!candidate->Faces9.Find(sidesB[j]))
                continue;
            const QVTagList shared = McPocketRunCache::GetSharedEdges(QVFace(sidesA[i]), QVFace(sidesB[j]));
            for (int k = 0; k < shared.num_entry(); ++k)
                edges.AddUnique(shared[k]);
            if (shared.num_entry() == 0)
                AddBlendCornerEdges(candidate, sidesA[i], sidesB[j], edges);
        }
    }
}

// For two faces that do not touch, finds a blend face in Faces9 that is adjacent to both and adds
// its edges with each, so a rounded corner yields the edges on both sides of the blend instead of
// one sharp edge.
void McBlindPocketRecognizer::AddBlendCornerEdges(McPocketRecord* candidate, int a, int b, AQVList<int>& edges) {
    QVTagList aroundA;
    QVTagList aroundB;
    GetAdjacentFacesByLoop(QVFace(a), aroundA, nullptr, nullptr);
    GetAdjacentFacesByLoop(QVFace(b), aroundB, nullptr, nullptr);
    for (int i = 0; i < aroundA.num_entry(); ++i) {
        const int c = aroundA[i];
        if (!c || !aroundB.find(c) || !candidate->Faces9.Find(c))
            continue;
        CflFeature* blend = nullptr;
        if (!m_context.GetFaceCflFeature(c, blend) || !blend)
            continue;
        for (int face : {a, b}) {
            const QVTagList shared = McPocketRunCache::GetSharedEdges(QVFace(c), QVFace(face));
            for (int k = 0; k < shared.num_entry(); ++k)
                edges.AddUnique(shared[k]);
        }
    }
}

// Returns 1 to reject. The order of the tests decides: kind 4 passes before the floor is looked
// at, so it may lack one, while any other kind without a floor is rejected.
int McBlindPocketRecognizer::IsPocketRejected(McPocketRecord* candidate) {
    if (!candidate)
        return 1;
    if (candidate->Kind == 4)
        return 0;
    if (candidate->FloorFaces.GetCount() == 0)
        return 1;
    AQVList<int> tangent;
    candidate->CollectFaces2And7(tangent);
    // With wall faces, without tangent faces, or on a marked support floor, the hole test alone
    // decides. Past this block the candidate has no walls and at least one tangent face, which is
    // what makes reading tangent[0] below valid.
    if (candidate->WallFaces.GetCount() > 0 || tangent.GetCount() == 0 ||
        GetMcPocketSupportFaceAttrib(candidate->FloorFaces[0])) {
        AQVList<int> faces(candidate->WallFaces);
        faces.AddAllUnique(tangent);
        return FacesFormHole(faces);
    }
    if (m_settings.GetMultilevelBlind() == 1) {
        const QVUnitVector normal = m_context.GetCachedPlaneNormal(QVFace(candidate->FloorFaces[0]));
        // The first tangent face stands for the rest: if it already belongs to a pocket whose axis
        // runs along the floor normal, in either sense, the candidate is kept.
        McPocketFeatureFaceAttrib* attrib = GetMcPocketFeatureFaceAttrib(tangent[0]);
        if (attrib && attrib->GetFeature() && SameOrOpposite(attrib->GetFeature()->GetAxis(), normal))
            return 0;
        if (ProbeStepAcrossWall(candidate))
            return 0;
    }
    // Both counts are whole numbers, so this asks for three or more faces together: one Faces3
    // entry with two tangent faces passes, one with one goes on to be rejected.
    if (static_cast<double>(candidate->Faces3.GetCount() + tangent.GetCount()) > 2.0 + QV_RESABS)
        return 0;
    // This is the one rejection reported to the application. The outcome is a local object passed
    // by address, so a handler must not keep the pointer after the call.
    QVOutcome outcome(McPocketErrorCode(MCPOCKET_RECOGNITION_FAILED_insufficient_data));
    aqv_notify_application(make_category_error_code(QV_BASE_CATEGORY, 0), &outcome);
    return 1;
}

// Tells whether the wall beside the floor leads into a closed ring of step edges. It goes from the
// floor edge toward the wall's opposite edge, picks the nearest wall edge ahead of the halfway
// point, and hands that edge to IsStepChainCounterClockwise. Any link that cannot be found gives
// 0.
int McBlindPocketRecognizer::ProbeStepAcrossWall(McPocketRecord* candidate) {
    if (!candidate || candidate->FloorFaces.GetCount() == 0)
        return 0;
    AQVList<int> tangent;
    candidate->CollectFaces2And7(tangent);
    if (tangent.GetCount() == 0)
        return 0;
    const QVFace bottom(candidate->FloorFaces[0]);
    const QVFace wall(tangent[0]);
    QVCoEdge p = McPocketRunCache::GetCoEdgeBetweenFaces(wall, bottom);
    // The coedge may come back on either of the two faces; the search for the opposite edge has to
    // start on the wall's side, so one lying on the floor is swapped for its partner.
    if (!p.IsNull() && p.GetFace().GetTag() == bottom.GetTag())
        p = GetPartnerCoEdge(p);
    if (p.IsNull())
        return 0;
    QVCoEdge across;
    m_context.FindOppositeCoEdgeAcrossBlends(p, across, 0, 0, 0, 0);
    if (across.IsNull())
        return 0;
    const QVPosition m = p.GetMidPos();
    QVPosition q;
    if (!GetClosestPointOnEdge(across.GetEdge(), m, q, nullptr))
        return 0;
    const QVVector towards = q - m;
    // Edges that touch at this point give no direction, and a zero vector cannot be normalised.
    if (towards.len() < QV_RESNOR)
        return 0;
    const QVUnitVector direction(towards.x(), towards.y(), towards.z());
    const QVPosition start = m + 0.5 * towards;
    // The coedges of the wall across from p's edge, seen from the start point; the nearest of those
    // that lie ahead along the direction is the one met.
    QVTagList across2;
    GeomUtil().FindOppositeCoEdgesOnFace(wall, &across2, start, p.GetMidTangent(), 1);
    QVCoEdge first;
    double nearest = 0.0;
    for (int i = 0; i < across2.num_entry(); ++i) {
        const QVCoEdge c(across2[i]);
        QVPosition hit;
        if (c.IsNull() || !GetClosestPointOnEdge(c.GetEdge(), start, hit, nullptr))
            continue;
        // The dot product gives the signed distance along the direction, so edges behind the start
        // point come out negative. Of hits at -2, 3 and 8 the one at 3 is chosen.
        const double ahead = (hit - start) % direction;
        if (ahead > QV_RESABS && (first.IsNull() || ahead < nearest)) {
            first = c;
            nearest = ahead;
        }
    }
    if (first.IsNull())
        return 0;
    QVTagList outer;
    GetFaceOuterInnerLoops(first.GetFace(), &outer, nullptr);
    const QVCoEdge partner = GetPartnerCoEdge(first);
    QVTagList partnerOuter;
    GetFaceOuterInnerLoops(partner.GetFace(), &partnerOuter, nullptr);
    if (!outer.find(first.GetLoop().GetTag()) || partner.IsNull() ||
        !partnerOuter.find(partner.GetLoop().GetTag()))
        return 0;
    return IsStepChainCounterClockwise(first.GetEdge().GetTag(), candidate);
}

// Walks from edge to edge round the step: over a face to the opposite edge, then through that edge
// to the next face, until an edge already in the chain turns up. Returns 1 if the ring closes with
// at least three edges and their midpoints run counter-clockwise about the floor normal; a walk
// that breaks off gives 0.
int McBlindPocketRecognizer::IsStepChainCounterClockwise(int edge, McPocketRecord* candidate) {
    if (!candidate || candidate->FloorFaces.GetCount() == 0 || edge == 0)
        return 0;
    QVPosition point;
    QVUnitVector n;
    m_context.GetFacePlane(QVFace(candidate->FloorFaces[0]), point, n);
    if (n.len() < 0.5)
        return 0;
    const QVVector down(-n.x(), -n.y(), -n.z());
    QVCoEdge current(QVEdge(edge).GetFirstCoEdge());
    if (current.IsNull())
        return 0;
    // The two coedges of an edge run in opposite directions. Starting on the one that does not
    // point down keeps the walk regular: each next coedge must point down, and its partner, from
    // which the walk goes on, points up.
    if (QVVector(current.GetMidTangent()) == down)
        current = GetPartnerCoEdge(current);
    const QVPosition from = current.GetMidPos();
    AQVList<int> chain;
    chain.Add(edge);
    GeomUtil geom;
    int closed = 0;
    // Each full round adds an edge not yet in the chain, so on a body with finitely many edges the
    // walk must end.
    while (!current.IsNull()) {
        QVTagList opposite;
        geom.FindOppositeCoEdgesAtPoint(current, &opposite, from, 0);
        if (opposite.num_entry() == 0)
            break;
        const QVCoEdge next =
            opposite.num_entry() == 1 ? QVCoEdge(opposite[0]) : geom.FindFarthestCoEdge(current, opposite, nullptr, nullptr);
        // An edge that does not run straight along the floor normal breaks the ring, and closed
        // stays 0.
        if (next.IsNull() || !(QVVector(next.GetMidTangent()) == down))
            break;
        current = GetPartnerCoEdge(next);
        const int reached = current.IsNull() ? 0 : current.GetEdge().GetTag();
        if (reached == 0)
            break;
        if (chain.Find(reached)) {
            closed = 1;
            break;
        }
        chain.Add(reached);
    }
    if (!closed || chain.GetCount() <= 2)
        return 0;
    std::vector<QVPosition> points;
    for (int i = 0; i < chain.GetCount(); ++i) {
        const QVPosition mid = QVEdge(chain[i]).GetMidPos();
        // Midpoints may lie at different heights, so each is moved along n into the plane through
        // the origin before the area is taken. With n = (0,0,1) and a midpoint (4,2,7), h is 7 and
        // the point becomes (4,2,0). This relies on n having unit length.
        const double h = n % QVVector(mid.x(), mid.y(), mid.z());
        points.push_back(mid - h * QVVector(n));
    }
    return GetSignedAreaOfPolygon(static_cast<int>(points.size()), points.data(), n) > 0.0 ? 1 : 0;
}

// Runs the hole recognizer on the given faces as a trial and returns 1 when they make up one hole,
// which for IsPocketRejected means rejection. An empty list is no hole.
int McBlindPocketRecognizer::FacesFormHole(const AQVList<int>& faces) {
    if (faces.GetCount() == 0)
        return 0;
    // With the hole check on and an upper diameter limit of zero no hole can count, so the trial
    // run is spared.
    if (m_settings.GetHoleCheck() != 0 && m_settings.GetHoleUpperLimitDiameter() == 0.0)
        return 0;
    for (int i = 0; i < faces.GetCount(); ++i)
        if (GetFaceSurfaceKind(QVFace(faces[i])) == 0)
            return 0;
    // The hole run reports nothing to the application and leaves no marks on the faces.
    QVHoleRecognizer recognizer;
    // The recognizer gets its own copy, because the counting below needs the list exactly as it
    // was asked about.
    AQVList<int> work(faces);
    AQVList<QVHoleFeature*> holes;
    HoleGrowthSettings growth;
    growth.addAdjacentFaces = 0;
    {
        // The destructor turns notifications back on when the inner block ends, also if the
        // recognizer throws; without it the application would stay cut off for the rest of the
        // run.
        struct Quiet {
            Quiet() { aqv_stop_notify_application(); }
            ~Quiet() { aqv_restart_notify_application(); }
        } quiet;
        recognizer.RecognizeFacesWithNeighbours(work, holes, growth);
    }
    // The refusals of the faces are not read here.
    recognizer.ReleaseDiagnosisGroups();
    // The recognizer grows a hole into the hole faces next to it (the cone of a countersink, the
    // step of a counterbore) and hands those on as holes of their own: they are not among the
    // faces asked about and do not make these faces less of a hole. The faces form one hole when
    // exactly one hole holds any of them, and it holds them all.
    int holding = 0;
    // For faces A and B, holes {A,B,C} and {C} give holding 1 and whole 1, so the answer is 1.
    // Holes {A} and {B} give holding 2, and a lone {A} leaves whole at 0; both answer 0.
    int whole = 0;
    for (int i = 0; i < holes.GetCount(); ++i) {
        if (!holes[i])
            continue;
        const AQVList<int>& own = holes[i]->GetFaces();
        int held = 0;
        for (int k = 0; k < faces.GetCount(); ++k)
            if (own.Find(faces[k]))
                ++held;
        if (held == 0)
            continue;
        ++holding;
        if (held == faces.GetCount())
            whole = 1;
    }
    const int one = holding == 1 && whole ? 1 : 0;
    // The trial holes belong to this method and are freed once the verdict is fixed, since the
    // loop above reads their face lists by reference.
    for (int i = 0; i < holes.GetCount(); ++i)
        delete holes[i];
    return one;
}
