// Blend classification: a pocket's chamfers and fillets sorted into bottom blends (against the
// FaceIds5 faces), top blends (against the FaceIds6 faces), side blends (between walls) and the
// other blends that fit no class.
#include <cmath>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVLoop.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "geometry/QVUnitVector.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/mapping/CMfgMcPocketInfo.h"
#include "pockets/mapping/CMfgMcPocketMapper.h"

namespace {

// Null blends and blends without data give 0, so a caller may ask before it tests the pointer, as
// the write-back loop of ClassifyPocketBlends does.
int BlendFace(CflFeature* blend) {
    return blend && blend->GetData() ? blend->GetData()->GetBlendFaces().FirstOrZero() : 0;
}

// Side 1 comes before side 2 and a face on both sides is listed once, so the count is a number of
// distinct faces.
AQVList<int> SupportFaces(CflFeature* blend) {
    AQVList<int> faces;
    if (!blend || !blend->GetData())
        return faces;
    faces.AddAllUnique(blend->GetData()->GetSide1Faces());
    faces.AddAllUnique(blend->GetData()->GetSide2Faces());
    return faces;
}

int Sense(CflFeature* blend) {
    return blend && blend->GetGeom() ? blend->GetGeom()->GetAngleType() : 0;
}

// Gives 8 when the faces share no co-edge, a value outside the codes 0 to 3 that phase 1 compares
// with the blend sense.
int ConvexityBetween(int face, int other) {
    const QVCoEdge coedge = GetCoEdgeBetweenFaces(QVFace(face), QVFace(other), nullptr);
    return coedge.IsNull() ? 8 : coedge.GetConvexity();
}

// The outer-loop co-edges of a face.
QVTagList OuterCoEdges(int face) {
    QVTagList outer;
    GetFaceLoopEdges(QVFace(face), &outer, nullptr);
    return outer;
}

// The work lists of one classification; faces and features at one index belong together in the
// other lists.
struct BlendClasses {
    AQVList<int> bottomFaces, topFaces, sideFaces, otherFaces;
    AQVList<CflFeature*> bottom, top, side, other;

    // Both removals must use the same k, or faces and features of the other lists no longer match.
    // Entries behind k move down by one, so an index found earlier must be looked up again. The
    // target face list takes a face once while its feature list takes every feature, so those two
    // are not paired by index.
    void MoveOther(int k, AQVList<int>& faces, AQVList<CflFeature*>& features) {
        faces.AddUnique(otherFaces[k]);
        features.Add(other[k]);
        otherFaces.remove(k);
        other.remove(k);
    }
};

// Removes the blends of a class whose blend face is in the class and whose support faces all lie
// among the end faces (a blend without support face stays).
void DropBlendsOnEndFaces(AQVList<int>& faces, AQVList<CflFeature*>& features, const AQVList<int>& ends) {
    // Runs backwards so that a removal does not shift the entries still to be visited.
    for (int i = features.GetCount() - 1; i >= 0; --i) {
        CflFeature* blend = features[i];
        const int face = BlendFace(blend);
        if (!faces.Find(face))
            continue;
        const AQVList<int> supports = SupportFaces(blend);
        if (supports.GetCount() == 0 || !ends.ContainsAll(supports))
            continue;
        features.remove(i);
        faces.Remove(face);
    }
}

} // namespace

// Walks the outer loop of the blend face and answers 1 when it meets a wall support over an edge
// of accepted convexity and also two ends. The lists sef and supports are taken by value because
// they are used up on the way. otherSupport is written only on success and only if a support
// besides the wall is left, so the caller must preset it.
int CMfgMcPocketMapper::IsThroughSideBlend(const AQVList<int>& bottomFaces, const AQVList<int>& topFaces,
                                           AQVList<int> sef, const AQVList<int>& walls, AQVList<int> supports,
                                           int blendFace, int& otherSupport) {
    int found = 0, firstEnd = 0, secondEnd = 0, wallSupport = 0;
    const int planar = IsFacePlanar(QVFace(blendFace)).GetValue() == 1;
    const QVTagList outer = OuterCoEdges(blendFace);
    for (int i = 0; i < outer.GetCount(); ++i) {
        const QVCoEdge coedge(outer[i]);
        const int s = coedge.GetAdjacentFace().GetTag();
        // Supports are tested first, so a support face can never count as an end, even if it is
        // also in an end list.
        if (supports.Find(s)) {
            if (!walls.Find(s))
                continue;
            const int n = coedge.GetConvexity();
            // Convexity 2 and 3 pass on any blend face, 0 on a planar one only.
            if ((planar && (n == 0 || n == 2)) || n == 2 || n == 3) {
                wallSupport = s;
                found = 1;
            }
        } else if ((bottomFaces.Find(s) || sef.Find(s)) && !firstEnd) {
            // A used SEF is taken out so that one face cannot stand for both ends. With SEFs 11
            // and 12 on the loop, 11 sets firstEnd, and 12 then falls through to the second branch
            // and sets secondEnd; 11 met again on another edge adds nothing through this list.
            sef.Remove(s);
            firstEnd = 1;
        } else if (topFaces.Find(s) || sef.Find(s)) {
            sef.Remove(s);
            secondEnd = 1;
        }
    }
    if (!(found && firstEnd && secondEnd))
        return 0;
    supports.Remove(wallSupport);
    if (supports.GetCount() > 0)
        otherSupport = supports[0];
    return 1;
}

// Can only raise the flag: it does nothing when the flag is already set and never clears it. The
// blend needs a wall among its fourth-list faces and, separately, an outer edge of curve kind 0
// towards a CSF.
void CMfgMcPocketMapper::IsSideBlendByCrossFace(const AQVList<int>& walls, const AQVList<int>& csf,
                                                CflFeature* blend, int& flag) {
    if (!blend || !blend->GetData())
        return;
    AQVList<int> cross;
    cross.AddAllUnique(blend->GetData()->GetFourthIdListFaces());
    for (int i = 0; i < cross.GetCount() && flag == 0; ++i) {
        if (!walls.Find(cross[i]))
            continue;
        const QVTagList outer = OuterCoEdges(BlendFace(blend));
        for (int c = 0; c < outer.GetCount(); ++c) {
            const QVCoEdge coedge(outer[c]);
            if (GetEdgeCurveKind(coedge.GetEdge()) != 0)
                continue;
            if (csf.Find(coedge.GetAdjacentFace().GetTag()) && blend->GetType() == 1 && Sense(blend) == 2) {
                flag = 1;
                break;
            }
        }
    }
}

// Sorts in phases that build on each other: direct contact with the end faces first, then
// neighbours of the blends found, then side blends, then a vote over the loop edges for what is
// left. A null record or an empty blend list leaves everything as it was.
void CMfgMcPocketMapper::ClassifyPocketBlends(AQVList<CflFeature*> blends, CMfgMcPocketInfo* record) {
    if (!record || blends.GetCount() == 0)
        return;
    const AQVList<int> ids5 = record->m_faceIds5, ids6 = record->m_faceIds6;
    const AQVList<int> csf = record->m_csfFaces, ssf = record->m_ssfFaces, vsf = record->m_vsfFaces,
                       sef = record->m_sefFaces;
    // Filled once and not updated, so a face that phase 4 takes out of the record's CSFs still
    // counts as a wall for the blends after it.
    AQVList<int> walls;
    walls.AddAllUnique(csf);
    walls.AddAllUnique(ssf);
    walls.AddAllUnique(vsf);
    BlendClasses c;
    // Side faces already known to the record take part in the later phases, whereas the side
    // features are gathered anew from the given blends.
    c.sideFaces = record->m_sffFaces;

    // Phase 1: bottom blends against the FaceIds5 faces, top blends against the FaceIds6 faces.
    for (int i = 0; i < blends.GetCount(); ++i) {
        CflFeature* x = blends[i];
        if (!x)
            continue;
        const int p = BlendFace(x);
        const AQVList<int> supports = SupportFaces(x);
        const int sense = Sense(x);
        int bottom = 0;
        for (int s = 0; s < supports.GetCount() && !bottom; ++s) {
            if (!ids5.Find(supports[s]))
                continue;
            const int n = ConvexityBetween(p, supports[s]);
            // The edge towards the end face must agree with the blend sense: convexity 3 with
            // sense 1 makes a bottom blend, convexity 3 with sense 2 does not. With body sense 0
            // touching a FaceIds5 face is enough.
            if (((n == 1 || n == 3) && sense == 1) || ((n == 0 || n == 2) && sense == 2) || m_bodySense == 0)
                bottom = 1;
        }
        if (!bottom && ssf.GetCount() == 0 && record->m_pocketKind == 1 && ids5.GetCount() > 0) {
            int onWalls = 0;
            for (int s = 0; s < supports.GetCount(); ++s)
                onWalls += csf.Find(supports[s]) ? 1 : 0;
            // A blend with one wall side whose other, convex springs lie in the end plane.
            if (onWalls == 1)
                bottom = CflSpringEdgeOnFacePlane(x, ids5[0]);
        }
        if (bottom) {
            c.bottomFaces.AddUnique(p);
            c.bottom.Add(x);
            continue;
        }
        // Reached only by blends that are not bottom blends, so one that rests on both FaceIds5
        // and FaceIds6 faces goes to the bottom when its convexity agrees.
        bool onTop = false;
        for (int s = 0; s < supports.GetCount() && !onTop; ++s)
            onTop = ids6.Find(supports[s]) != 0;
        bool top = false;
        if (onTop) {
            // The data is present here, since onTop needs a support face. The first cross co-edge
            // must not lead to a bottom blend; only those found earlier in this loop are known, so
            // the order of the given blends matters.
            const AQVList<int>& cross = x->GetData()->GetFourthIdList();
            top = cross.GetCount() == 0 || !c.bottomFaces.Find(QVCoEdge(cross[0]).GetAdjacentFace().GetTag());
        }
        if (top) {
            c.topFaces.AddUnique(p);
            c.top.Add(x);
        } else {
            // Added without a uniqueness test, since a skipped duplicate face would shift the
            // pairing with the features.
            c.otherFaces.Add(p);
            c.other.Add(x);
        }
    }

    // Phase 2: other blends beside top blends are top blends.
    const AQVList<CflFeature*> tops = c.top;
    // Walks the tops of phase 1 only, so the class spreads by one step: a blend moved here does
    // not pull in its own neighbours.
    for (int t = 0; t < tops.GetCount(); ++t) {
        const AQVList<int> neighbours = tops[t]->GetData()->GetFourthIdListFaces();
        for (int r = 0; r < neighbours.GetCount(); ++r) {
            int k = 0;
            if (c.otherFaces.Find(neighbours[r], &k))
                c.MoveOther(k, c.topFaces, c.top);
        }
    }

    // Phase 3: other blends beside bottom blends, under the rules for depressions.
    const AQVList<CflFeature*> bottoms = c.bottom;
    for (int t = 0; t < bottoms.GetCount(); ++t) {
        const int s = Sense(bottoms[t]);
        const AQVList<int> neighbours = bottoms[t]->GetData()->GetFourthIdListFaces();
        for (int r = 0; r < neighbours.GetCount(); ++r) {
            int k = 0;
            if (!c.otherFaces.Find(neighbours[r], &k))
                continue;
            CflFeature* y = c.other[k];
            if (!y)
                continue;
            // Unless the volume type is 2, a bottom blend of sense 2 takes only neighbours of
            // topological type 2, and a chamfer of topological type 1 is not taken at all. A
            // fillet of topological type 1 thus joins a bottom blend of sense 1 but not one of
            // sense 2.
            if (record->m_volumeType != 2) {
                if (s == 2 && y->GetTopologicalType() != 2)
                    continue;
                if (y->GetType() == 2 && y->GetTopologicalType() == 1)
                    continue;
            }
            c.MoveOther(k, c.bottomFaces, c.bottom);
        }
    }

    // Phase 4: side blends among the other blends.
    for (int k = 0; k < c.other.GetCount(); ++k) {
        CflFeature* x = c.other[k];
        if (!x || !x->GetData())
            continue;
        const int p = c.otherFaces[k];
        const AQVList<int> supports = SupportFaces(x);
        const AQVList<int> e = x->GetData()->GetSide1Faces(), d = x->GetData()->GetSide2Faces();
        if (e.GetCount() == 0 && d.GetCount() == 0)
            continue;
        // Judges one side of the blend: an empty side passes, and one wall face passes the side at
        // once. Without a wall the through test may decide, and it can add to the record's SSFs on
        // the way.
        auto sideFlag = [&](const AQVList<int>& faces) {
            int flag = faces.GetCount() == 0 ? 1 : 0;
            for (int i = 0; i < faces.GetCount(); ++i) {
                const int s = faces[i];
                if (walls.Find(s))
                    return 1;
                if ((record->m_endType == 3 && ssf.GetCount() == 0) || record->m_pocketKind == 7) {
                    // Side blends found so far count as walls here, so earlier results of this
                    // phase can help later blends.
                    AQVList<int> through = csf;
                    for (int v = 0; v < vsf.GetCount(); ++v)
                        through.Add(vsf[v]);
                    for (int v = 0; v < c.sideFaces.GetCount(); ++v)
                        through.Add(c.sideFaces[v]);
                    int q = 0;
                    const int r = IsThroughSideBlend(c.bottomFaces, c.topFaces, sef, through, supports, p, q);
                    if (r == 1 && record->m_endType == 3) {
                        // The support beyond the wall becomes an SSF of the record. The local ssf
                        // stays as it was, so the gate above and the end faces of phase 6 do not
                        // see the addition.
                        if (q)
                            record->m_ssfFaces.AddUnique(q);
                        flag = 1;
                    } else if (r == 0) {
                        flag = 0;
                    }
                } else {
                    flag = 0;
                }
            }
            return flag;
        };
        // Both sides must pass; the second is not judged, and its through test not run, when the
        // first fails.
        int side = sideFlag(e) && sideFlag(d) ? 1 : 0;
        if (side == 0)
            IsSideBlendByCrossFace(walls, record->m_csfFaces, x, side);
        // The face leaves the CSFs and VSFs so that the record does not list it both as a wall and
        // as a side blend.
        if (side == 1) {
            c.sideFaces.AddUnique(p);
            record->m_csfFaces.Remove(p);
            record->m_vsfFaces.Remove(p);
            c.side.Add(x);
            c.otherFaces.remove(k);
            c.other.remove(k);
            // The next entry has moved into place k, so the index steps back to meet it.
            --k;
        }
    }

    // Phase 5.
    if (c.otherFaces.GetCount() > 0)
        ClassifyRemainingBlends(c.bottomFaces, c.otherFaces, c.topFaces, c.sideFaces, c.other, c.bottom,
                                c.top);

    // Phase 6: write-back, without the blends that only rest on end faces.
    AQVList<int> ends = ssf;
    ends.AddAllUnique(sef);
    DropBlendsOnEndFaces(c.bottomFaces, c.bottom, ends);
    DropBlendsOnEndFaces(c.topFaces, c.top, ends);
    DropBlendsOnEndFaces(c.sideFaces, c.side, ends);
    record->m_bffFaces = c.bottomFaces;
    record->m_bottomFillets = c.bottom;
    record->m_tffFaces = c.topFaces;
    record->m_topFillets = c.top;
    record->m_sffFaces = c.sideFaces;
    record->m_sideFillets = c.side;
    record->m_otherBlendFaces.RemoveAll();
    record->m_extraFillets.RemoveAll();
    // Rebuilt from the given blends and not from the other list, so that blends just dropped for
    // resting on end faces are caught too.
    for (int i = 0; i < blends.GetCount(); ++i) {
        CflFeature* x = blends[i];
        const int p = BlendFace(x);
        if (!x || c.bottomFaces.Find(p) || c.topFaces.Find(p) || c.sideFaces.Find(p))
            continue;
        record->m_otherBlendFaces.Add(p);
        record->m_extraFillets.Add(x);
    }
}

// Decides by counting which classes lie across the outer edges of the blend face. A decision
// extends the class lists at once and so helps blends later in the list, but earlier undecided
// ones are not visited again. Side faces are only read; a blend can become bottom, top or stay.
void CMfgMcPocketMapper::ClassifyRemainingBlends(AQVList<int>& bottomFaces, AQVList<int>& otherFaces,
                                                 AQVList<int>& topFaces, const AQVList<int>& sideFaces,
                                                 AQVList<CflFeature*>& otherFeatures,
                                                 AQVList<CflFeature*>& bottomFeatures,
                                                 AQVList<CflFeature*>& topFeatures) {
    GeomUtil util;
    for (int k = 0; k < otherFeatures.GetCount(); ++k) {
        CflFeature* x = otherFeatures[k];
        if (!x)
            continue;
        const bool chamfer = x->GetType() == 2;
        const int p = otherFaces[k];
        const AQVList<int> supports = SupportFaces(x);
        const QVTagList outer = OuterCoEdges(p);
        const int n = outer.GetCount();
        AQVList<int> loopNeighbours;
        int kindP = 7, approx = 0;
        QVPosition point;
        QVUnitVector axis;
        double first = 0.0, second = 0.0;
        GetFaceSurfaceData(QVFace(p), kindP, approx, point, axis, first, second);
        const double radius = first;
        int nb = 0, ns = 0, nt = 0;
        AQVList<int> bottomCoEdges, topCoEdges;
        for (int i = 0; i < n; ++i) {
            const QVCoEdge coedge(outer[i]);
            const int g = coedge.GetAdjacentFace().GetTag();
            loopNeighbours.AddUnique(g);
            if (kindP == 1) {
                int kindG = 7;
                double major = 0.0, minor = 0.0;
                GetFaceSurfaceData(QVFace(g), kindG, approx, point, axis, major, minor);
                // A neighbour of kind 3 counts only if one of its two values matches the radius
                // within 1e-8: for radius 5, the values 20 and 5 count, 20 and 3 do not. A skipped
                // edge is still part of n, so the tests for a full loop then fail.
                if (kindG == 3 && !(std::fabs(radius - major) < 1e-8 || std::fabs(radius - minor) < 1e-8))
                    continue;
            }
            if (bottomFaces.Find(g)) {
                ++nb;
                bottomCoEdges.Add(outer[i]);
            } else if (sideFaces.Find(g)) {
                ++ns;
            } else if (topFaces.Find(g)) {
                ++nt;
                topCoEdges.Add(outer[i]);
            }
        }
        const bool smoothB = util.AnyCoEdgeSmooth(bottomCoEdges) != 0;
        const bool smoothT = util.AnyCoEdgeSmooth(topCoEdges) != 0;
        const bool loose =
            supports.GetCount() == 0 || x->GetTopologicalType() == 2 || loopNeighbours.GetCount() == 3;
        int decided = 0; // 1 bottom, 2 top
        // With n = 4, one bottom and three side edges fill the loop; two bottom edges suffice
        // whatever the rest. The bottom is asked first, so with two bottom and two top edges a
        // fillet without a smooth bottom edge stays undecided and the top is not tried.
        if (nb + ns == n || bottomCoEdges.GetCount() >= 2) {
            if (smoothB || chamfer)
                decided = 1;
        } else if (ns + nt == n || topCoEdges.GetCount() >= 2) {
            if (smoothT || chamfer)
                decided = 2;
        } else if (nt == 1 && ns == 1 && loose) {
            // One top and one side edge are thin evidence, so the blend must also be loose, for
            // example have exactly three distinct neighbours round its loop.
            decided = 2;
        } else if (nb == 1 && ns == 1 && loose) {
            decided = 1;
        }
        if (decided == 0)
            continue;
        (decided == 1 ? bottomFaces : topFaces).AddUnique(p);
        (decided == 1 ? bottomFeatures : topFeatures).Add(x);
        // Face and feature go together to keep the lists paired, and k steps back because the next
        // entry has moved up.
        otherFaces.remove(k);
        otherFeatures.remove(k);
        --k;
    }
}
