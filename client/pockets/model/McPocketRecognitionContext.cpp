/*
 * Answers what lies beyond a coedge of the part: whether its edge is convex or concave, which
 * coedge follows behind a chamfer or fillet, and which one lies opposite on a face. The Resolve
 * queries combine the edge's code with the blend feature of the face across, then cross through
 * GetCoEdgeAcrossBlend and CollectCoEdgesAcrossBlend; a concave crossing must also pass
 * ConfirmBlendCrossing. The opposite search can walk over several faces, recording them in
 * visitedFaces, which its public entry empties afterwards. Edge codes, surface comparisons and
 * opposite coedges go through the run cache.
 */
#include "pockets/model/McPocketRecognitionContext.h"

#include <cmath>

#include "Chamfil/Recognise/QVEdgeClassifier.h"
#include "MIL/para/MDL/QVHandleUtil.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/model/McPocketCflLookup.h"
#include "pockets/model/McPocketRunCache.h"
#include "profiles/QVFaceUtil.h"

namespace {

const double kTwoPi = 2.0 * 3.14159265358979;

QVCoEdge Partner(const QVCoEdge& e) {
    return e.IsNull() ? QVCoEdge() : GetPartnerCoEdge(e);
}
QVFace FaceOf(const QVCoEdge& e) {
    return e.IsNull() ? QVFace() : e.GetFace();
}
QVFace Across(const QVCoEdge& e) {
    return FaceOf(Partner(e));
}

// The answer is 0 without a feature or geometry, which matches neither class 2, wanted by the
// convex query, nor class 1, wanted by the concave one.
int SignClass(const CflFeature* x) {
    return x && x->GetGeom() ? x->GetGeom()->GetAngleType() : 0;
}
// A null feature or one without data also answers 0, so a negated test is true for those as well.
int IsPlain(CflFeature* x) {
    CflFeatureData* data = x ? x->GetData() : nullptr;
    return data && data->HasSupportOtherThan1Or4() == 0 ? 1 : 0;
}
int IsFillet(const CflFeature* x) {
    return x && x->GetType() == 1 ? 1 : 0;
}

void AddTag(QVTagList& list, const QVCoEdge& c) {
    if (!c.IsNull())
        list.PushUnique(c.GetTag());
}

int InList(const AQVList<int>& list, int tag) {
    return tag != 0 && list.Find(tag) ? 1 : 0;
}

// The neighbours of a coedge in its loop.
int AreLoopNeighbours(int a, int b) {
    const QVCoEdge ca(a);
    return ca.GetNext().GetTag() == b || CoEdgePrevious(ca).GetTag() == b ? 1 : 0;
}

// 1 when the opposite-coedge search may take its shortcut for the coedge: its face has one outer
// loop and four outer coedges, the coedge among them. Elsewhere the flag that turns the shortcut
// off changes nothing.
int MayTakeQuadShortcut(const QVCoEdge& e) {
    const QVFace face = e.GetFace();
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    return outer.num_entry() == 4 && outer.find(e.GetTag()) && GetFaceNumOuterLoops(face) == 1 ? 1 : 0;
}

} // namespace

McPocketRecognitionContext::McPocketRecognitionContext() {
    McPocketConvexityCodes::Make(codes, 1);
}

McPocketRecognitionContext* init_pocket_recognition_context(McPocketRecognitionContext* context) {
    if (!context)
        return context;
    context->settings = McPocketRecognitionSettings();
    McPocketConvexityCodes::Make(context->codes, 1);
    context->visitedFaces.clear();
    return context;
}

void free_pocket_recognition_context(McPocketRecognitionContext* context) {
    if (!context)
        return;
    context->visitedFaces.clear();
    context->settings = McPocketRecognitionSettings();
}

int McPocketRecognitionContext::GetFaceCflFeature(int face, CflFeature*& feature) {
    return ::GetFaceCflFeature(settings, face, feature);
}

int McPocketRecognitionContext::IsInAngleWindow(double angle) const {
    const double a = std::fabs(angle);
    const double t = settings.GetAngleTolerance();
    // Rejects angles close to 0 or to a full turn, in either sign. With a tolerance of 0.1 the
    // window runs from 0.1 to about 6.183, so -0.2 passes while 0.05 and 6.25 do not; both ends
    // are widened by QV_RESABS.
    return t - QV_RESABS <= a && a <= kTwoPi - t + QV_RESABS ? 1 : 0;
}

int McPocketRecognitionContext::GetCode(const QVCoEdge& coedge, double* angle) const {
    if (coedge.IsNull()) {
        if (angle)
            *angle = 0.0;
        // The answer for a null coedge differs from the literal codes 0, 1, 3 and 4 that the
        // queries below compare with.
        return 8;
    }
    // Within a recognition run the classifier's answer for an edge of the part is kept by the run.
    double a = 0.0;
    const int code = McPocketRunCache::GetEdgeConvexity(coedge.GetEdge(), &a);
    if (angle)
        *angle = a;
    return code;
}

int McPocketRecognitionContext::ResolveBlendedEdge(const QVCoEdge& e, QVCoEdge& r, CflFeature*& x, int& n,
                                                   int signOnly) {
    x = nullptr;
    r = Partner(e);
    // An edge with no partner counts as convex, with r null and no blend.
    if (r.IsNull())
        return 1;
    const int code = GetCode(e);
    const int convex = code == codes.ConvexCodes[0] || code == codes.ConvexCodes[1] ? 1 : 0;
    CflFeature* y = nullptr;
    // A feature without geometry has no sign class and is not crossed.
    if (settings.GetRecognizeBlends() == 1 && GetFaceCflFeature(Across(e).GetTag(), y) && y && y->GetGeom()) {
        const int sign = SignClass(y);
        // With signOnly the blend's own class decides. Otherwise a convex edge is enough to try
        // the crossing, whatever the class of the blend behind it.
        const bool wanted = signOnly == 1 ? sign == 2 : (convex || sign == 2);
        if (wanted) {
            r = GetCoEdgeAcrossBlend(e, x, n);
            // A null x means the blend was not crossed; r is then the partner again, so the edge
            // can be judged by its own code below.
            if (x)
                return 1;
        }
    }
    return convex;
}

int McPocketRecognitionContext::ResolveBlendedConcaveEdge(const QVCoEdge& e, QVCoEdge& r, CflFeature*& x,
                                                          int& n, int acceptAnyAngle, int signOnly) {
    x = nullptr;
    r = Partner(e);
    double angle = 0.0;
    const int code = GetCode(e, &angle);
    const int concave = code == codes.ConcaveCodes[0] || code == codes.ConcaveCodes[1] ? 1 : 0;
    const QVFace blend = Across(e);
    CflFeature* y = nullptr;
    if (settings.GetRecognizeBlends() == 1 && GetFaceCflFeature(blend.GetTag(), y) && y) {
        // Unlike in the convex query, a blend without geometry ends the search with 0 even when
        // the edge itself is concave.
        if (!y->GetGeom())
            return 0;
        const int sign = SignClass(y);
        const bool wanted = signOnly == 1 ? sign == 1 : (concave || sign == 1);
        if (wanted) {
            r = GetCoEdgeAcrossBlend(e, x, n);
            if (ConfirmBlendCrossing(x, r, e, blend) == 1)
                return 1;
        }
    }
    // The crossing was refused or not tried, so the edge counts by its own code and angle and r
    // returns to the partner. x may still name the refused blend.
    if (concave) {
        r = Partner(e);
        return acceptAnyAngle == 1 || IsInAngleWindow(angle) ? 1 : 0;
    }
    return 0;
}

int McPocketRecognitionContext::IsConcaveWallEdge(const QVCoEdge& e, QVCoEdge& r) {
    r = Partner(e);
    double angle = 0.0;
    const int code = GetCode(e, &angle);
    // The first concave code needs an angle inside the window, while the second counts at any
    // angle. ResolveBlendedConcaveEdge applies the window to both.
    if (code == codes.ConcaveCodes[0])
        return IsInAngleWindow(angle);
    if (code == codes.ConcaveCodes[1])
        return 1;
    return 0;
}

QVCoEdge McPocketRecognitionContext::GetCoEdgeAcrossBlend(const QVCoEdge& e, CflFeature*& x, int& n) {
    QVTagList list;
    CollectCoEdgesAcrossBlend(e, list, x, n);
    // The list can be empty although x names a blend, when the partner is in neither spring list.
    // The partner is then the answer.
    if (list.num_entry() == 0)
        return Partner(e);
    return QVCoEdge(list[0]);
}

void McPocketRecognitionContext::CollectCoEdgesAcrossBlend(const QVCoEdge& e, QVTagList& list, CflFeature*& x,
                                                           int& n) {
    const QVFace f = FaceOf(e);
    const QVCoEdge r = Partner(e);
    const QVFace g = FaceOf(r);
    x = nullptr;
    CflFeature* blend = nullptr;
    if (!GetFaceCflFeature(g.GetTag(), blend) || !blend || !blend->GetData()) {
        AddTag(list, r);
        return;
    }
    const int k = GetCode(e);
    // A fillet reached over an edge of code 0 is not crossed; the partner is listed and x stays
    // null.
    if (IsFillet(blend) && k == 0) {
        AddTag(list, r);
        return;
    }
    CflFeatureData* data = blend->GetData();
    const AQVList<int> side1Faces(data->GetSide1Faces());
    const AQVList<int> side2Faces(data->GetSide2Faces());
    const AQVList<int> springs1(data->GetSide1Edges());
    const AQVList<int> springs2(data->GetSide2Edges());
    AQVList<int> s;
    if (data->GetSide1Support() == 2)
        s.AddAll(springs1);
    if (data->GetSide2Support() == 2)
        s.AddAll(springs2);
    int flag = 0;
    // The flag is raised when the face of e lies directly across a spring edge on a side whose
    // support is 2. It lets a code 1 edge through and opens the direct spring-to-spring crossing
    // below.
    for (int i = 0; i < s.GetCount() && !flag; ++i)
        if (!f.IsNull() && Across(QVCoEdge(s[i])).GetTag() == f.GetTag())
            flag = 1;
    const bool chamfer = blend->GetType() == 2;
    if (!(k != 1 || flag == 1 || chamfer)) {
        AddTag(list, r);
        return;
    }
    // A chamfer is crossed from one of its side faces only; coming from another neighbour, such as
    // one at its end, the search stops at the partner.
    if (chamfer && !InList(side1Faces, f.GetTag()) && !InList(side2Faces, f.GetTag())) {
        AddTag(list, r);
        return;
    }
    // From here on the blend is reported to the caller, even on the paths that list no more than
    // the partner.
    x = blend;
    if (IsPlain(blend) || flag == 1) {
        if (springs1.GetCount() == 0 || springs2.GetCount() == 0) {
            // Entering by a spring of one side leads out by the springs of the other. With
            // springs1 = {11}, springs2 = {21, 22} and r = 11, the list gets the partners of 21
            // and 22, which lie on the faces beyond the blend.
            AddTag(list, r);
        } else if (InList(springs1, r.GetTag())) {
            for (int i = 0; i < springs2.GetCount(); ++i)
                AddTag(list, Partner(QVCoEdge(springs2[i])));
        } else if (InList(springs2, r.GetTag())) {
            for (int i = 0; i < springs1.GetCount(); ++i)
                AddTag(list, Partner(QVCoEdge(springs1[i])));
        }
        return;
    }
    QVCoEdge q;
    // On success x has been replaced by the second fillet and q is that fillet's far spring, so
    // its partner lies beyond both.
    if (CrossAdjacentFilletPair(e, x, q, n)) {
        AddTag(list, Partner(q));
        return;
    }
    // n becomes 1 here and 0 when a fillet pair is crossed; on the other paths it keeps the
    // caller's value, so callers must set it first.
    if (springs1.GetCount() > 0 && springs2.GetCount() > 0 && !AreLoopNeighbours(springs1[0], springs2[0]))
        n = 1;
    AddTag(list, r);
}

// Goes from the partner of e to the first spring on the other side of its fillet, over that edge
// to a second fillet on the same surface, and on to the first spring of that one's other side.
int McPocketRecognitionContext::CrossAdjacentFilletPair(const QVCoEdge& e, CflFeature*& x, QVCoEdge& r,
                                                        int& n) {
    if (!IsFillet(x) || IsPlain(x) || !x->GetData())
        return 0;
    const QVCoEdge p = Partner(e);
    const QVFace b = FaceOf(p);
    const AQVList<int>& springs1 = x->GetData()->GetSide1Edges();
    const AQVList<int>& springs2 = x->GetData()->GetSide2Edges();
    if (springs1.GetCount() == 0 || springs2.GetCount() == 0)
        return 0;
    QVCoEdge s2;
    if (InList(springs1, p.GetTag()))
        s2 = QVCoEdge(springs2[0]);
    else if (InList(springs2, p.GetTag()))
        s2 = QVCoEdge(springs1[0]);
    // If p is in neither spring list, s2 stays null and the null face g ends the attempt.
    const QVFace g = Across(s2);
    if (b.IsNull() || g.IsNull() || !McPocketRunCache::AreFacesOnSameSurface(b, g))
        return 0;
    CflFeature* z = nullptr;
    if (!GetFaceCflFeature(g.GetTag(), z) || !z)
        return 0;
    const int k = GetCode(s2);
    if (k == 0 || k == 1)
        return 0;
    if (!IsFillet(z) || IsPlain(z) || !z->GetData())
        return 0;
    const AQVList<int>& z1 = z->GetData()->GetSide1Edges();
    const AQVList<int>& z2 = z->GetData()->GetSide2Edges();
    if (z1.GetCount() == 0 || z2.GetCount() == 0)
        return 0;
    const int back = Partner(s2).GetTag();
    QVCoEdge q;
    if (InList(z1, back))
        q = QVCoEdge(z2[0]);
    else if (InList(z2, back))
        q = QVCoEdge(z1[0]);
    const int kq = GetCode(q);
    if (kq != 1 && kq != 3)
        return 0;
    // The outputs are written only once the tests have passed, so after a refusal the caller still
    // has its first fillet in x.
    r = q;
    x = z;
    n = 0;
    return 1;
}

int McPocketRecognitionContext::ConfirmBlendCrossing(CflFeature* x, const QVCoEdge& across, const QVCoEdge& e,
                                                     const QVFace& blend) {
    if (!x || across.IsNull() || e.IsNull())
        return 0;
    // Blends of another surface kind are accepted at once. For kind 4 the coedges opposite the
    // landing coedge and opposite e's partner are compared, and if either is missing the crossing
    // stands.
    if (GetFaceSurfaceKind(blend) != 4)
        return 1;
    QVCoEdge p3;
    QVCoEdge p2;
    FindOppositeCoEdgeAcrossBlends(across, p3, 0, 0, 0, 0);
    FindOppositeCoEdgeAcrossBlends(Partner(e), p2, 0, 0, 0, 0);
    if (p3.IsNull() || p2.IsNull())
        return 1;
    return AcceptCrossedCoEdgePair(p3, p2);
}

int McPocketRecognitionContext::AcceptCrossedCoEdgePair(const QVCoEdge& a, const QVCoEdge& b) {
    // Refuses just one pattern: code 3 at a with code 0 at b, where the face across a has no blend
    // feature, or has one of class 1 with a's partner among its springs.
    if (GetCode(a) != 3 || GetCode(b) != 0)
        return 1;
    CflFeature* w = nullptr;
    if (GetFaceCflFeature(Across(a).GetTag(), w) && w) {
        if (SignClass(w) != 1)
            return 1;
        const int pa = Partner(a).GetTag();
        CflFeatureData* data = w->GetData();
        if (!data || (!InList(data->GetSide1Edges(), pa) && !InList(data->GetSide2Edges(), pa)))
            return 1;
    }
    return 0;
}

int McPocketRecognitionContext::AnyCoEdgeResolvesConcave(const QVTagList& coedges, int acceptAnyAngle,
                                                         int signOnly) {
    for (int i = 0; i < coedges.num_entry(); ++i) {
        QVCoEdge r;
        CflFeature* x = nullptr;
        int n = 0;
        if (ResolveBlendedConcaveEdge(QVCoEdge(coedges[i]), r, x, n, acceptAnyAngle, signOnly))
            return 1;
    }
    return 0;
}

int McPocketRecognitionContext::AnyCoEdgeResolvesConvex(const QVTagList& coedges) {
    for (int i = 0; i < coedges.num_entry(); ++i) {
        QVCoEdge r;
        CflFeature* x = nullptr;
        int n = 0;
        if (ResolveBlendedEdge(QVCoEdge(coedges[i]), r, x, n, 1))
            return 1;
    }
    return 0;
}

int McPocketRecognitionContext::AllFaceCoEdgesResolveConvex(const QVFace& face, CflFeature*& x, int& n) {
    QVTagList outer;
    QVTagList inner;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, &inner);
    // A face without loop edges answers 0 rather than passing for lack of a counterexample.
    if (outer.num_entry() == 0 && inner.num_entry() == 0)
        return 0;
    for (int i = 0; i < outer.num_entry(); ++i) {
        QVCoEdge r;
        if (!ResolveBlendedEdge(QVCoEdge(outer[i]), r, x, n, 1))
            return 0;
    }
    for (int i = 0; i < inner.num_entry(); ++i) {
        QVCoEdge r;
        // Inner loops use scratch outputs, so x and n keep what the outer loop left. As x is reset
        // for each coedge, it describes the last outer one tested, and is null if no blend was
        // crossed there.
        CflFeature* scratch = nullptr;
        int m = 0;
        if (!ResolveBlendedEdge(QVCoEdge(inner[i]), r, scratch, m, 1))
            return 0;
    }
    return 1;
}

void McPocketRecognitionContext::CollectConvexFaceCoEdges(const QVFace& face, QVTagList& list) {
    QVTagList outer;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, nullptr);
    for (int i = 0; i < outer.num_entry(); ++i)
        if (codes.IsConvexCode(GetCode(QVCoEdge(outer[i]))))
            list.PushUnique(outer[i]);
}

void McPocketRecognitionContext::FindOppositeCoEdgeOnFace(const QVCoEdge& e, QVCoEdge& r) {
    if (e.IsNull())
        return;
    // The farthest of the opposite candidates without the shortcut flag, as the run keeps it.
    FindOppositeCoEdge(e, 0, 0, r);
}

void McPocketRecognitionContext::FindOppositeCoEdgeAcrossBlends(const QVCoEdge& e, QVCoEdge& r, int follow,
                                                                int noShortcut, int nearest, int crossed) {
    FollowOpposite(e, r, follow, noShortcut, nearest, crossed);
    // Emptied after every search, so this entry must not be called from inside a walk: the record
    // of faces passed would be lost and a closed chain might not end.
    visitedFaces.clear();
}

int McPocketRecognitionContext::FindOppositeCoEdge(const QVCoEdge& e, int noShortcut, int nearest,
                                                   QVCoEdge& r) {
    // The opposite coedge depends on the part's geometry only: a run asks it once per coedge, and
    // once for both settings of the shortcut flag where the shortcut is not open to it.
    McPocketRunCache* cache = McPocketRunCache::Active();
    std::uint64_t key = 0;
    // The key is built from these two values; outside 0 to 0xFFFF the search bypasses the cache
    // for both reading and storing.
    if (cache && (noShortcut < 0 || noShortcut > 0xFFFF || nearest < 0 || nearest > 0xFFFF))
        cache = nullptr;
    if (cache) {
        const int shortcutFlag = noShortcut != 0 && MayTakeQuadShortcut(e) ? noShortcut : 0;
        key = McPocketRunCache::OppositeKey(e.GetTag(), shortcutFlag, nearest);
        const auto it = cache->oppositeCoEdges.find(key);
        if (it != cache->oppositeCoEdges.end()) {
            // Stored values are -1 for no opposite coedge, 0 for a search that succeeded with a
            // null coedge, and otherwise the tag. A -1 leaves r untouched, as a fresh search
            // without candidates does.
            if (it->second < 0)
                return 0;
            r = it->second ? QVCoEdge(it->second) : QVCoEdge();
            return 1;
        }
    }
    QVTagList candidates;
    GeomUtil util;
    util.FindOppositeCoEdges(e, &candidates, 0, noShortcut, nearest);
    const int found = candidates.num_entry() > 0 ? 1 : 0;
    if (found) {
        r = QVCoEdge(candidates[0]);
        if (candidates.num_entry() > 1)
            r = util.FindFarthestCoEdge(e, candidates, nullptr, nullptr);
        // Tested last so that it overrides the farthest choice made above.
        if (nearest == 1)
            r = util.FindNearestCoEdge(e, candidates, nullptr, nullptr);
    }
    // Results for coedges the run does not own are not stored, so those are searched again at each
    // call.
    if (cache && cache->OwnsCoEdge(e.GetTag()))
        cache->oppositeCoEdges.emplace(key, !found ? -1 : r.IsNull() ? 0 : r.GetTag());
    return found;
}

void McPocketRecognitionContext::FollowOpposite(const QVCoEdge& e, QVCoEdge& r, int follow, int noShortcut,
                                                int nearest, int crossed) {
    if (e.IsNull())
        return;
    // r keeps the last coedge found: when a deeper call finds nothing, the walk ends with the
    // result of the face before.
    if (!FindOppositeCoEdge(e, noShortcut, nearest, r))
        return;
    if (follow != 1)
        return;
    const int k = GetCode(r);
    const QVFace v = FaceOf(r);
    const QVFace nface = Across(r);
    const int same = !v.IsNull() && !nface.IsNull() && McPocketRunCache::AreFacesOnSameSurface(v, nface) ? 1 : 0;
    // Every continuation records the face it leaves, so that a chain of faces that closes on
    // itself (a cylinder split into halves along smooth edges) ends where a face repeats.
    if (k == 4) {
        // A code 4 edge is passed when both faces share a surface or both are of surface kind 0.
        // The walk goes on with crossed at 0, so a later edge of another code may be crossed
        // again.
        if (same || (GetFaceSurfaceKind(v) == 0 && GetFaceSurfaceKind(nface) == 0)) {
            if (!visitedFaces.PushUnique(v.GetTag()))
                return;
            FollowOpposite(Partner(r), r, follow, 0, 0, 0);
        }
        return;
    }
    // The previous step already crossed an edge of a code other than 4, and a second such crossing
    // in a row is not made.
    if (crossed != 0)
        return;
    if (k == 3) {
        CflFeature* fv = nullptr;
        CflFeature* fn = nullptr;
        // A code 3 edge is passed only between two blends that are not plain and lie on one
        // surface, such as a fillet continued by a second one.
        if (GetFaceCflFeature(v.GetTag(), fv) && fv && GetFaceCflFeature(nface.GetTag(), fn) && fn &&
            !IsPlain(fv) && !IsPlain(fn) && same) {
            if (!visitedFaces.PushUnique(v.GetTag()))
                return;
            FollowOpposite(Partner(r), r, follow, 0, 0, 1);
        }
        return;
    }
    if (!visitedFaces.PushUnique(v.GetTag()))
        return;
    // The same face lies beyond both ends of v, so going on would lead back to where the walk came
    // from.
    if (Across(e).GetTag() == nface.GetTag())
        return;
    if (same)
        FollowOpposite(Partner(r), r, follow, 0, 0, 1);
}
