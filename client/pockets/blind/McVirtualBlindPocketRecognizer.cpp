/*
 * Builds pocket features from fillet blends, starting at the blends instead of at a floor face.
 * The blends are cloned and joined into chains; a chain of several blends and a blend standing
 * alone take separate routes, but both fill a McPocketRecord and end in MakeVirtualPocket, which
 * turns the record into a feature. The steps share that record and read what earlier ones wrote,
 * so axis, walls and side faces must be set before the far faces are collected. Faces, edges and
 * coedges are passed around as integer tags, with 0 for none. The registration functions at the
 * end connect the recognizer to the pocket pipeline.
 */
#include "pockets/blind/McVirtualBlindPocketRecognizer.h"

#include <cmath>
#include <unordered_set>

#include "Chamfil/Recognise/CflChains.h"
#include "Chamfil/Recognise/CflRecognition.h"
#include "MIL/para/MDL/MILFace.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "MIL/para/MDL/QVSurface.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/McPocketRecognitionContext.h"
#include "pockets/model/QVMcPocketFeature.h"
#include "pockets/pipeline/McPocketPipeline.h"
#include "profiles/QVFaceUtil.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"

namespace {

QVCoEdge VirtualPartner(const QVCoEdge& coedge) {
    return QVCoEdge(coedge.GetPartner().GetTag());
}

// Gives the tag of the face on the other side of the coedge's edge; callers take 0 to mean that
// there is none.
int VirtualAcrossFace(int coedge) {
    return QVCoEdge(coedge).GetAdjacentFace().GetTag();
}

// Codes 1 and 3 count as concave and 0 as convex. The tests for a code other than 0 elsewhere are
// wider than this one: they also let through codes that are neither.
int VirtualConcaveCode(int code) {
    return code == 1 || code == 3 ? 1 : 0;
}

// The first blend face of the feature; 0 without a data record or faces.
int VirtualBlendFace(const CflFeature* feature) {
    if (!feature || !feature->GetData())
        return 0;
    AQVList<int>& faces = feature->GetData()->GetBlendFaces();
    return faces.GetCount() > 0 ? faces[0] : 0;
}

// The chamfer or fillet feature that the face's mark holds, or null.
CflFeature* VirtualMarkedFeature(int face) {
    const McPocketCflFaceAttribute* mark = GetMcPocketCflFaceAttribute(face);
    return mark ? mark->GetCflFeature() : nullptr;
}

int VirtualSharesFace(const AQVList<int>& a, const AQVList<int>& b) {
    for (int i = 0; i < a.GetCount(); ++i)
        if (b.Find(a[i]))
            return 1;
    return 0;
}

// The coedges of the outer loops of the face.
AQVList<int> VirtualOuterLoopCoEdges(const QVFace& face) {
    McPocketRecognitionContext context;
    QVTagList outer;
    QVTagList inner;
    context.CollectFaceLoopCoEdges(face, outer, inner);
    AQVList<int> out;
    for (int i = 0; i < outer.num_entry(); ++i)
        out.Add(outer[i]);
    return out;
}

// The starting value 7 is what callers see if the call leaves the type unset; it differs from the
// 5 they look for.
int VirtualSimplifiedType(int face) {
    int type = 7;
    int fromCache = 0;
    QVFace(face).GetSimplifiedSurfaceType(type, fromCache);
    return type;
}

// The faces of the region of the walls joined across the convex edges of every boundary, skipping
// side faces, blend faces and, with an axis, edges running along it.
void CollectFarFacesOfWallRegion(McPocketRecord* candidate, bool skipSides) {
    AQVList<QVRegion*> regions;
    // The regions are allocated for this method and released at its end, so the loops below must
    // skip with continue and never return.
    GroupFacesIntoRegions(candidate->WallFaces, regions, 1);
    for (int r = 0; r < regions.GetCount(); ++r) {
        AQVList<QVBoundary*>& boundaries = regions[r]->GetBoundaryList();
        for (int b = 0; b < boundaries.GetCount(); ++b) {
            QVBoundary* boundary = boundaries[b];
            if (!boundary)
                continue;
            for (int k = 0; k < boundary->GetCount(); ++k) {
                const QVCoEdge& coedge = (*boundary)[k]->GetCoEdge();
                if (McPocketRunCache::GetCoEdgeConvexity(coedge) != 0)
                    continue;
                const int face = coedge.GetAdjacentFace().GetTag();
                if (!face || (skipSides && candidate->Faces3.Find(face)) || VirtualMarkedFeature(face))
                    continue;
                // An edge along the axis bounds the wall sideways, so the face across it is a
                // neighbour of the wall and not one at its far end.
                if (parallel(coedge.GetMidTangent(), candidate->Axis) != 0)
                    continue;
                candidate->Faces6.AddUnique(face);
            }
        }
    }
    DeleteRegionList(regions);
}

} // namespace

// The 0 for a feature without geometry matters to callers: it fails the tests for sense 1 but
// passes those that only shut out sense 2.
int GetCflBlendSense(const CflFeature* feature) {
    if (!feature || !feature->GetGeom())
        return 0;
    return feature->GetGeom()->GetAngleType();
}

// Works in two steps, from the parameters to a position and from there to the curvatures. On a
// result of 0 the values in k1 and k2 must not be used.
int GetPrincipalCurvatures(int face, double u, double v, double& k1, double& k2) {
    const QVSurface surface = GetSurfaceOfFace(QVFace(face));
    QVPosition position;
    QVUnitVector normal;
    if (!surface.Evaluate(u, v, position, normal))
        return 0;
    QVVector d1;
    QVVector d2;
    return surface.EvalAtPos(position, d1, k1, d2, k2, normal) ? 1 : 0;
}

// Recognises a torus by its curvatures, not by a stored type. Round the axis (u) both curvatures
// stay the same; round the tube (v) only the tube's own does. For a tube of radius 2 at distance
// 10 from the axis, that one is 1/2 everywhere, while the other has the size 1/12 on the outside
// and 1/8 on the inside. The test expects u to be the direction round the axis.
int IsTorusLikeFace(int face) {
    if (GetFaceSurfaceKind(QVFace(face)) != 4)
        return 0;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    if (!GetFaceUVBox(QVFace(face), u0, u1, v0, v1))
        return 0;
    const double u = 0.5 * (u0 + u1), v = 0.5 * (v0 + v1);
    const double du = u1 - u0, dv = v1 - v0;
    // Samples at a quarter, the middle and three quarters of the range, which keeps clear of the
    // face's borders: a range from 0 to 8 gives 2, 4 and 6.
    const double us[3] = {u - du / 4, u, u + du / 4};
    const double vs[3] = {v - dv / 4, v, v + dv / 4};
    double ku1[3], ku2[3], kv1[3], kv2[3];
    for (int i = 0; i < 3; ++i) {
        if (!GetPrincipalCurvatures(face, us[i], v, ku1[i], ku2[i]) ||
            !GetPrincipalCurvatures(face, u, vs[i], kv1[i], kv2[i]))
            return 0;
    }
    auto same = [](double a, double b) { return std::fabs(a - b) < QV_RESABS; };
    if (!same(ku1[0], ku1[1]) || !same(ku1[1], ku1[2]))
        return 0;
    if (!same(ku2[0], ku2[1]) || !same(ku2[1], ku2[2]))
        return 0;
    // Equal curvatures mean a sphere-like patch, which would otherwise pass the tests for
    // constancy.
    if (std::fabs(ku1[1] - ku2[1]) <= QV_RESABS)
        return 0;
    const bool k1AlongV = same(kv1[0], kv1[1]) && same(kv1[1], kv1[2]);
    const bool k2AlongV = same(kv2[0], kv2[1]) && same(kv2[1], kv2[2]);
    // Either curvature may be the constant one along v, because the order in which the surface
    // reports the two is not relied on.
    return k1AlongV || k2AlongV ? 1 : 0;
}

// --- Run and chains -------------------------------------------------------------------------------

void McVirtualBlindPocketRecognizer::Recognize(const AQVList<CflFeature*>& blends,
                                               AQVList<QVMcPocketFeature*>& pockets) {
    // The chains are built on clones, so the caller's blends are not the objects worked on. This
    // run owns the clones and must release them on every way out.
    AQVList<CflFeature*> clones;
    std::unordered_set<const CflFeature*> seen;
    for (int i = 0; i < blends.GetCount(); ++i) {
        const CflFeature* blend = blends[i];
        // The test for data comes before the insertion, and a blend listed twice is cloned once; a
        // second clone would enter the chains as a blend of its own.
        if (!blend || !blend->GetData() || !seen.insert(blend).second)
            continue;
        if (CflFeature* clone = cfl_feature_clone(blend))
            clones.Add(clone);
    }
    AQVList<CflChain*> chains;
    try {
        aqv_cfl_build_chains(clones, chains, nullptr);
        // Borrows its pointers from the full list of chains, so it must not be deleted as well.
        AQVList<CflChain*> kept;
        SelectFilletChains(chains, kept);
        ProcessFilletChains(kept, pockets);
    } catch (...) {
        // The chains refer to the clones and are therefore deleted first. The exception is passed
        // on after the clean-up, and pockets already added stay in the caller's list.
        chains.DeleteAll();
        clones.DeleteAll();
        throw;
    }
    chains.DeleteAll();
    // The pockets made hold clones of their own.
    clones.DeleteAll();
}

// The type is read from the first feature only, while one usable blend anywhere is enough to keep
// the chain. Empty chains are dropped here, so later steps find at least one feature in each.
void McVirtualBlindPocketRecognizer::SelectFilletChains(const AQVList<CflChain*>& chains, AQVList<CflChain*>& kept) {
    for (int i = 0; i < chains.GetCount(); ++i) {
        CflChain* chain = chains[i];
        if (!chain)
            continue;
        const AQVList<CflFeature*> features = chain->GetFeatures();
        if (features.GetCount() == 0 || !features[0] || features[0]->GetType() != 1)
            continue;
        bool usable = false;
        for (int k = 0; k < features.GetCount() && !usable; ++k) {
            const CflFeature* f = features[k];
            usable = f && f->GetData() && f->GetData()->HasSupportOtherThan1Or4() && GetCflBlendSense(f) == 1;
        }
        if (usable)
            kept.Add(chain);
    }
}

// Chains of two or more blends are handled at once, in order; lone blends are gathered and handled
// after the last chain. All kept chains are passed along, since a chain needs the others to find
// its leaf chains.
void McVirtualBlindPocketRecognizer::ProcessFilletChains(const AQVList<CflChain*>& kept,
                                                         AQVList<QVMcPocketFeature*>& pockets) {
    AQVList<CflFeature*> single;
    for (int i = 0; i < kept.GetCount(); ++i) {
        const AQVList<CflFeature*> features = kept[i]->GetFeatures();
        if (features.GetCount() > 1) {
            AQVList<int> faces;
            if (CollectLeafChainFaces(kept, features, faces))
                BuildChainPocket(features, faces, pockets);
        } else {
            single.AddAll(features);
        }
    }
    BuildSingleBlendPockets(single, pockets);
}

void McVirtualBlindPocketRecognizer::CollectSideCoEdges(const AQVList<CflFeature*>& blends, AQVList<int>& coedges) {
    for (int i = 0; i < blends.GetCount(); ++i) {
        const CflFeature* f = blends[i];
        if (!f || !f->GetData())
            continue;
        coedges.AddAllUnique(f->GetData()->GetSide1Edges());
        coedges.AddAllUnique(f->GetData()->GetSide2Edges());
    }
}

void McVirtualBlindPocketRecognizer::CollectBlendFaces(const AQVList<CflFeature*>& blends, AQVList<int>& faces) {
    for (int i = 0; i < blends.GetCount(); ++i)
        if (const int face = VirtualBlendFace(blends[i]))
            faces.AddUnique(face);
}

// Steps over each convex side edge of the chain and looks for the leaf chain of another kept chain
// whose blend lies there. It succeeds only with at least two faces in total: no leaf chain, or
// leaf chains that yield a single face, mean that no pocket is built from this chain.
int McVirtualBlindPocketRecognizer::CollectLeafChainFaces(const AQVList<CflChain*>& kept,
                                                          const AQVList<CflFeature*>& chain, AQVList<int>& faces) {
    AQVList<int> coedges;
    CollectSideCoEdges(chain, coedges);
    AQVList<CflLeafChain*> leaves;
    for (int i = 0; i < coedges.GetCount(); ++i)
        if (McPocketRunCache::GetCoEdgeConvexity(QVCoEdge(coedges[i])) == 0)
            FindLeafChainOfFace(chain, kept, VirtualAcrossFace(coedges[i]), leaves);
    if (leaves.GetCount() == 0)
        return 0;
    for (int i = 0; i < leaves.GetCount(); ++i) {
        faces.AddAllUnique(leaves[i]->GetBlendFaces());
        faces.AddAllUnique(leaves[i]->GetSideFaces());
    }
    return faces.GetCount() > 1 ? 1 : 0;
}

void McVirtualBlindPocketRecognizer::FindLeafChainOfFace(const AQVList<CflFeature*>& chain,
                                                         const AQVList<CflChain*>& kept, int face,
                                                         AQVList<CflLeafChain*>& leaves) {
    if (!face)
        return;
    for (int c = 0; c < kept.GetCount(); ++c) {
        if (kept[c]->GetBlendType() != 1)
            continue;
        const AQVList<CflLeafChain*> leafChains = kept[c]->GetLeafChains();
        for (int l = 0; l < leafChains.GetCount(); ++l) {
            const AQVList<CflFeature*> features = leafChains[l]->GetFeatures();
            for (int k = 0; k < features.GetCount(); ++k) {
                CflFeature* f = features[k];
                // Blends of the chain itself are left out, otherwise the chain could find its own
                // leaf chain as its neighbour.
                if (!f || chain.Find(f) || GetCflBlendSense(f) == 2 || !f->GetData())
                    continue;
                if (VirtualBlendFace(f) == face) {
                    // The first match ends the search, so the order of the kept chains decides
                    // when several hold a blend with this face.
                    leaves.AddUnique(leafChains[l]);
                    return;
                }
            }
        }
    }
}

int McVirtualBlindPocketRecognizer::BuildChainPocket(const AQVList<CflFeature*>& chain, const AQVList<int>& faces,
                                                     AQVList<QVMcPocketFeature*>& pockets) {
    AQVList<int> bottoms;
    AQVList<CflFeature*> floorBlends;
    CollectBlendBottomFaces(chain, floorBlends, bottoms);
    // A chain without any bottom face passes this test and goes on as a pocket without a floor.
    if (!AreFacesOnOneSurface(bottoms))
        return 0;
    // These pockets belong to this method until the main pocket exists. On success they move to
    // the caller's list, otherwise they are deleted, so that no inner pocket remains without the
    // outer one.
    AQVList<QVMcPocketFeature*> sidePockets;
    if (AnyFaceHasNonConvexInnerEdge(bottoms))
        BuildBottomFaceLoopPockets(bottoms, sidePockets);
    if (BuildVirtualPocket(chain, bottoms, faces, floorBlends, pockets)) {
        for (int i = 0; i < sidePockets.GetCount(); ++i)
            if (sidePockets[i] && !pockets.Find(sidePockets[i]))
                pockets.Add(sidePockets[i]);
        return 1;
    }
    DeletePockets(sidePockets);
    return 0;
}

// Looks across the side edges of the chain's blends for floors and further blends. One face can go
// both ways: if it carries a mark its feature joins the floor blends, and if its surface kind is 0
// the face also becomes a bottom.
void McVirtualBlindPocketRecognizer::CollectBlendBottomFaces(const AQVList<CflFeature*>& chain,
                                                             AQVList<CflFeature*>& floorBlends,
                                                             AQVList<int>& bottoms) {
    for (int i = 0; i < chain.GetCount(); ++i) {
        CflFeature* f = chain[i];
        if (!f || !f->GetData() || !f->GetGeom())
            continue;
        // This ends the whole collection, not just this blend. What earlier blends gave stays in
        // the lists, so the order of the chain has an effect.
        if (GetCflBlendSense(f) == 2)
            return;
        const int blend = VirtualBlendFace(f);
        if (!blend)
            continue;
        const int kind = GetFaceSurfaceKind(QVFace(blend));
        // Kind 4 alone is not enough; the face must also have the curvatures of a torus.
        if (!(kind == 3 || (kind == 4 && IsTorusLikeFace(blend))))
            continue;
        for (const AQVList<int>* side : {&f->GetData()->GetSide1Edges(), &f->GetData()->GetSide2Edges()})
            for (int k = 0; k < side->GetCount(); ++k) {
                if (McPocketRunCache::GetCoEdgeConvexity(QVCoEdge((*side)[k])) == 0)
                    continue;
                const int face = VirtualAcrossFace((*side)[k]);
                if (!face)
                    continue;
                if (CflFeature* x = VirtualMarkedFeature(face))
                    floorBlends.AddUnique(x);
                if (GetFaceSurfaceKind(QVFace(face)) == 0)
                    bottoms.AddUnique(face);
            }
    }
}

// Compares each pair, so three faces take up to three comparisons. An empty list or a single face
// counts as lying on one surface.
int McVirtualBlindPocketRecognizer::AreFacesOnOneSurface(const AQVList<int>& faces) {
    for (int i = 0; i < faces.GetCount(); ++i)
        for (int k = i + 1; k < faces.GetCount(); ++k)
            if (faces[i] != faces[k] && !AreFacesOnSameSurfaceEx(QVFace(faces[i]), QVFace(faces[k])))
                return 0;
    return 1;
}

int McVirtualBlindPocketRecognizer::AnyFaceHasNonConvexInnerEdge(const AQVList<int>& faces) {
    QVFaceUtil util;
    for (int i = 0; i < faces.GetCount(); ++i)
        if (util.FaceHasNonConvexInnerEdge(faces[i]))
            return 1;
    return 0;
}

void McVirtualBlindPocketRecognizer::BuildBottomFaceLoopPockets(const AQVList<int>& bottoms,
                                                                AQVList<QVMcPocketFeature*>& sidePockets) {
    // Only a lone bottom is handled, and one that already carries a pocket feature is left alone,
    // so it does not get inner pockets a second time.
    if (bottoms.GetCount() != 1 || GetMcPocketFeatureFaceAttrib(bottoms[0]))
        return;
    McBlindPocketRecognizer recognizer;
    int found = 0;
    const AQVList<QVMcPocketFeature*> made = recognizer.BuildInnerLoopPockets(QVFace(bottoms[0]), found, 0, 0, 0);
    sidePockets.AddAll(made);
}

// --- The chain pocket ------------------------------------------------------------------------------

void McVirtualBlindPocketRecognizer::CollectRimCoEdges(const AQVList<CflFeature*>& chain, const AQVList<int>& faces,
                                                       const AQVList<int>& bottoms, AQVList<int>& rim) {
    AQVList<int> blendFaces;
    CollectBlendFaces(chain, blendFaces);
    AQVList<int> around(faces);
    around.AddAllUnique(bottoms);
    QVFaceUtil util;
    QVTagList common;
    util.CollectCommonEdgesOfLists(blendFaces, around, common);
    for (int i = 0; i < common.num_entry(); ++i) {
        const QVCoEdge coedge(common[i]);
        // A common edge can be reported from either side. A coedge on a blend face is swapped for
        // its partner, so the rim holds coedges of the neighbouring faces; FillVirtualWalls relies
        // on this when it takes the partners back to find the blends' side coedges.
        const int onU = blendFaces.Find(coedge.GetFace().GetTag()) ? VirtualPartner(coedge).GetTag() : coedge.GetTag();
        if (onU)
            rim.AddUnique(onU);
    }
}

int McVirtualBlindPocketRecognizer::MakeVirtualPocket(McPocketRecord& candidate,
                                                      AQVList<QVMcPocketFeature*>& pockets) {
    AQVList<int> far;
    candidate.CollectFaces6And5(far);
    // A pocket needs at least one far face; without one nothing is built and the caller's list
    // stays as it was.
    if (far.GetCount() == 0)
        return 0;
    // The stop test of a fresh context (no record asks to stop yet).
    McPocketRecognitionContext context;
    if (context.StopTest(&candidate))
        return 0;
    // The feature keeps clones of the candidate's blends, in their order; its fillet and floor-blend
    // lists are pointed at those clones, so that it holds nothing of this run's own copies.
    const AQVList<CflFeature*> blends(candidate.Blends);
    QVMcPocketFeature* feature = nullptr;
    context.BuildPocketFeature(candidate, feature);
    if (!feature)
        return 0;
    // Blends and clones are matched by position: with the blends [a, b, c], a list holding c is
    // changed to hold the third clone.
    const AQVList<CflFeature*>& clones = feature->GetCflFeatures();
    for (AQVList<CflFeature*>* list : {&feature->GetBottomBlends(), &feature->GetSideBlends()}) {
        AQVList<CflFeature*> mapped;
        for (int i = 0; i < list->GetCount(); ++i) {
            int at = -1;
            for (int k = 0; k < blends.GetCount() && at < 0; ++k)
                if (blends[k] == (*list)[i])
                    at = k;
            // A blend that is absent from the record's list of blends has no position and is
            // dropped from the feature's list.
            if (at >= 0 && at < clones.GetCount())
                mapped.AddUnique(clones[at]);
        }
        *list = mapped;
    }
    pockets.AddUnique(feature);
    return 1;
}

// Fills one record step by step. The floor and side blends must be in place before the axis is
// set, and the walls must be known before the test for a blend between walls and before the
// completion. A record that fails a test is simply left behind, since no feature exists yet.
int McVirtualBlindPocketRecognizer::BuildVirtualPocket(const AQVList<CflFeature*>& chain, const AQVList<int>& bottoms,
                                                       const AQVList<int>& faces,
                                                       const AQVList<CflFeature*>& floorBlends,
                                                       AQVList<QVMcPocketFeature*>& pockets) {
    AQVList<int> rim;
    CollectRimCoEdges(chain, faces, bottoms, rim);
    McPocketRecord candidate;
    candidate.Kind = 1;
    candidate.UseBlendLists = 1;
    candidate.AuxFlag4 = 1;
    candidate.BottomBlends = chain;
    candidate.SideBlends = floorBlends;
    candidate.FloorFaces = bottoms;
    candidate.Blends = chain;
    candidate.Blends.AddAll(floorBlends);
    SetVirtualAxis(&candidate);
    FillVirtualWalls(&candidate, rim);
    AddBlendedFloorEdges(&candidate);
    // Checked before the completion, so the costlier repair steps do not run for a record that is
    // turned down.
    if (HasBlendBetweenWalls(&candidate))
        return 0;
    CompleteVirtualPocket(&candidate, rim);
    // Tests the blends passed in, not the record's side blends, which may have grown by now.
    // Without any, a pocket is made only if no wall was found, and the faces of the leaf chains
    // then serve as its far faces.
    if (floorBlends.GetCount() == 0) {
        if (candidate.WallFaces.GetCount() > 0)
            return 0;
        candidate.Faces6.AddAllUnique(faces);
    }
    return MakeVirtualPocket(candidate, pockets);
}

// Prefers the normal of the first floor face. Without a floor, the axis comes from the first side
// blend if its face has surface kind 1. If neither applies, the record keeps the axis it was
// created with.
void McVirtualBlindPocketRecognizer::SetVirtualAxis(McPocketRecord* candidate) {
    McPocketRecognitionContext context;
    if (candidate->FloorFaces.GetCount() > 0) {
        candidate->Axis = context.GetCachedPlaneNormal(QVFace(candidate->FloorFaces[0]));
        return;
    }
    if (candidate->SideBlends.GetCount() == 0)
        return;
    const int blend = VirtualBlendFace(candidate->SideBlends[0]);
    if (!blend || GetFaceSurfaceKind(QVFace(blend)) != 1)
        return;
    QVPosition position;
    double radius = 0, halfAngle = 0;
    QVUnitVector axis;
    if (QVFace(blend).GetConeParams(position, radius, halfAngle, axis).GetValue() == 1)
        candidate->Axis = axis;
}

void McVirtualBlindPocketRecognizer::FillVirtualWalls(McPocketRecord* candidate, const AQVList<int>& rim) {
    AQVList<int> sides;
    CollectSideCoEdges(candidate->BottomBlends, sides);
    // The rim lies on the neighbouring faces and the side coedges on the blends, hence the
    // partner. Removing them leaves the side edges that do not border the floor or the leaf faces,
    // and the walls are sought across those.
    for (int i = 0; i < rim.GetCount(); ++i)
        sides.Remove(VirtualPartner(QVCoEdge(rim[i])).GetTag());
    AQVList<int> walls;
    CollectConcaveSideFaces(sides, walls);
    AQVList<int> outer;
    // Blends that close into a connected chain get no outer faces; only an interrupted chain has
    // its rim searched for them.
    if (!AreBlendFacesConnected(candidate->BottomBlends))
        CollectOuterFacesOfRim(candidate->FloorFaces, rim, outer);
    // Assigns instead of adding, so this must come before every step that adds walls; run after
    // AddBlendedFloorEdges, it would discard the walls found there.
    candidate->WallFaces = walls;
    candidate->Faces3 = outer;
    candidate->Faces9.AddAll(walls);
    candidate->Faces9.AddAll(outer);
    AddBlendSupportWalls(candidate);
}

// Two faces need a stricter test than a longer chain, because sharing one edge does not make a
// ring. Two half rings round a floor meet along two edges, and joined they have an outer and an
// inner boundary; two blends that merely touch at one end have a single boundary and give 0.
int McVirtualBlindPocketRecognizer::AreBlendFacesConnected(const AQVList<CflFeature*>& blends) {
    AQVList<int> faces;
    CollectBlendFaces(blends, faces);
    QVFaceUtil util;
    if (faces.GetCount() == 2) {
        QVTagList common;
        util.GetCommonCoEdges(faces[0], faces[1], common);
        if (common.num_entry() < 2)
            return 0;
        AQVList<QVRegion*> regions;
        GroupFacesIntoRegions(faces, regions, 1);
        const int ok = regions.GetCount() > 0 && regions[0]->GetBoundaryList().GetCount() >= 2 ? 1 : 0;
        DeleteRegionList(regions);
        return ok;
    }
    AQVList<int> chain;
    return util.CollectConnectedFaces(faces, chain);
}

void McVirtualBlindPocketRecognizer::CollectConcaveSideFaces(const AQVList<int>& coedges, AQVList<int>& walls) {
    for (int i = 0; i < coedges.GetCount(); ++i)
        if (VirtualConcaveCode(McPocketRunCache::GetCoEdgeConvexity(QVCoEdge(coedges[i]))))
            if (const int face = VirtualAcrossFace(coedges[i]))
                walls.AddUnique(face);
}

void McVirtualBlindPocketRecognizer::CollectOuterFacesOfRim(const AQVList<int>& bottoms, const AQVList<int>& rim,
                                                            AQVList<int>& outer) {
    McPocketRecognitionContext context;
    for (int i = 0; i < rim.GetCount(); ++i) {
        const QVCoEdge coedge(rim[i]);
        const int code = McPocketRunCache::GetCoEdgeConvexity(coedge);
        // A convex rim edge gives the face directly across it. For a concave edge towards a
        // bottom, the search first crosses the blend and takes the face beyond only if the edge
        // reached there is convex.
        if (code == 0) {
            if (const int face = coedge.GetAdjacentFace().GetTag())
                outer.AddUnique(face);
        } else if (VirtualConcaveCode(code) && bottoms.Find(coedge.GetAdjacentFace().GetTag())) {
            QVCoEdge beyond;
            context.FindOppositeCoEdgeAcrossBlends(coedge, beyond, 1, 0, 0, 0);
            if (!beyond.IsNull() && McPocketRunCache::GetCoEdgeConvexity(beyond) == 0)
                if (const int face = beyond.GetAdjacentFace().GetTag())
                    outer.AddUnique(face);
        }
    }
}

void McVirtualBlindPocketRecognizer::AddBlendSupportWalls(McPocketRecord* candidate) {
    for (int i = 0; i < candidate->SideBlends.GetCount(); ++i) {
        const CflFeature* f = candidate->SideBlends[i];
        if (!f || !f->GetData())
            continue;
        for (const AQVList<int>* side : {&f->GetData()->GetSide1Edges(), &f->GetData()->GetSide2Edges()})
            for (int k = 0; k < side->GetCount(); ++k)
                if (McPocketRunCache::GetCoEdgeConvexity(QVCoEdge((*side)[k])) != 0)
                    if (const int face = VirtualAcrossFace((*side)[k]))
                        candidate->WallFaces.AddUnique(face);
    }
}

// Follows each outer edge of the single floor across its blend to the edge beyond. The blend
// crossed becomes a bottom blend. If the edge beyond is concave, the face it lies on is either a
// marked blend, which joins the side blends, or a plain face, which becomes a wall.
void McVirtualBlindPocketRecognizer::AddBlendedFloorEdges(McPocketRecord* candidate) {
    if (candidate->FloorFaces.GetCount() != 1)
        return;
    AQVList<CflFeature*> r1, r2;
    AQVList<int> w2;
    const AQVList<int> coedges = VirtualOuterLoopCoEdges(QVFace(candidate->FloorFaces[0]));
    for (int i = 0; i < coedges.GetCount(); ++i) {
        McPocketRecognitionContext context;
        QVCoEdge beyond;
        CflFeature* blend = nullptr;
        int n = 0;
        context.ResolveBlendedConcaveEdge(QVCoEdge(coedges[i]), beyond, blend, n, 0, 1);
        if (blend)
            r1.AddUnique(blend);
        if (beyond.IsNull() || !VirtualConcaveCode(McPocketRunCache::GetCoEdgeConvexity(beyond)))
            continue;
        const int face = beyond.GetFace().GetTag();
        if (!face)
            continue;
        if (CflFeature* x = VirtualMarkedFeature(face)) {
            // A blend already found next to the floor keeps its role as a bottom blend and is not
            // listed as a side blend too.
            if (!r1.Find(x))
                r2.AddUnique(x);
        } else {
            w2.AddUnique(face);
        }
    }
    candidate->BottomBlends.AddAllUnique(r1);
    candidate->SideBlends.AddAllUnique(r2);
    candidate->WallFaces.AddAllUnique(w2);
    candidate->Faces9.AddAllUnique(w2);
    // The list of blends has to contain the entries of both blend lists, because MakeVirtualPocket
    // finds a blend's clone by its position there.
    candidate->Blends.AddAllUnique(r1);
    candidate->Blends.AddAllUnique(r2);
}

// A blend with a wall on either side rounds the corner between two walls and does not lead from a
// wall to the floor. One such blend among the bottom blends, with support 1 on at least one side,
// is enough to turn the record down.
int McVirtualBlindPocketRecognizer::HasBlendBetweenWalls(McPocketRecord* candidate) {
    for (int i = 0; i < candidate->BottomBlends.GetCount(); ++i) {
        CflFeature* f = candidate->BottomBlends[i];
        if (!f || !f->GetData())
            continue;
        CflFeatureData* d = f->GetData();
        if ((d->GetSide1Support() == 1 || d->GetSide2Support() == 1) && VirtualSharesFace(d->GetSide1Faces(), candidate->WallFaces) &&
            VirtualSharesFace(d->GetSide2Faces(), candidate->WallFaces))
            return 1;
    }
    return 0;
}

void McVirtualBlindPocketRecognizer::CompleteVirtualPocket(McPocketRecord* candidate, const AQVList<int>& rim) {
    // Without a floor there is no rim to repair and nothing to sort walls against, so only the
    // corner edges and the far faces are collected.
    if (candidate->FloorFaces.GetCount() == 0) {
        CollectWallEdges(candidate);
        CollectFarFacesAcrossWalls(candidate);
        return;
    }
    McBlindPocketRecognizer recognizer(m_settings);
    // The steps build on each other: blend faces leave the rim lists before the rim is repaired,
    // and the far faces are sought last, when walls and orientation are settled.
    recognizer.RemoveRimBlendFaces(candidate);
    recognizer.RepairRim(candidate, rim);
    recognizer.FindCornerEdges(candidate);
    // BuildVirtualPocket sets the kind to 1, so a 4 at this point was set by one of the steps
    // before.
    if (candidate->Kind != 4)
        recognizer.SortWallFaces(candidate);
    recognizer.AdoptChamferFaces(candidate);
    McPocketRecognitionContext context;
    QVTagList rimTags;
    for (int i = 0; i < rim.GetCount(); ++i)
        rimTags.push(rim[i]);
    context.OrientPocketWallPair(*candidate, rimTags);
    recognizer.FindCandidateFarFaces(candidate);
}

void McVirtualBlindPocketRecognizer::CollectWallEdges(McPocketRecord* candidate) {
    QVFaceUtil util;
    const AQVList<int>& walls = candidate->WallFaces;
    for (int i = 0; i < walls.GetCount(); ++i)
        for (int k = i + 1; k < walls.GetCount(); ++k) {
            QVTagList common;
            util.GetCommonCoEdges(walls[i], walls[k], common);
            // Stores the edge and not the coedge, so the two coedges of a shared edge give one
            // entry.
            for (int c = 0; c < common.num_entry(); ++c)
                candidate->CornerEdges.AddUnique(QVCoEdge(common[c]).GetEdge().GetTag());
        }
}

// The faces in Faces3 are not skipped on this route, so one of them can also become a far face.
void McVirtualBlindPocketRecognizer::CollectFarFacesAcrossWalls(McPocketRecord* candidate) {
    CollectFarFacesOfWallRegion(candidate, false);
}

// Deletes each pocket once even if it is listed several times, and sets every entry to null so
// that no dangling pointer remains. The list keeps its length, and the result counts the distinct
// pockets: [p, p, null] gives 1.
int McVirtualBlindPocketRecognizer::DeletePockets(AQVList<QVMcPocketFeature*>& pockets) {
    int count = 0;
    std::unordered_set<QVMcPocketFeature*> deleted;
    for (int i = 0; i < pockets.GetCount(); ++i) {
        if (pockets[i] && deleted.insert(pockets[i]).second) {
            delete pockets[i];
            ++count;
        }
        pockets[i] = nullptr;
    }
    return count;
}

// Looks one blend further than the floor's own fillets. It takes bottom blends that touch the
// floor on one side but no wall or side blend on either, and adopts the marked blends on their
// other side if those reach a wall or a side blend.
void McVirtualBlindPocketRecognizer::AdoptNeighbourBlends(McPocketRecord* candidate) {
    if (candidate->FloorFaces.GetCount() != 1)
        return;
    AQVList<int> floorBlendFaces;
    CollectBlendFaces(candidate->SideBlends, floorBlendFaces);
    AQVList<int> d2(candidate->WallFaces);
    d2.AddAllUnique(floorBlendFaces);
    // Adopted blends are gathered apart and added at the end, so one adopted blend does not cause
    // the next to be adopted in the same call.
    AQVList<CflFeature*> adopted;
    for (int i = 0; i < candidate->BottomBlends.GetCount(); ++i) {
        CflFeature* f = candidate->BottomBlends[i];
        if (!f || !f->GetData() || GetCflBlendSense(f) != 1)
            continue;
        AQVList<int>& s1 = f->GetData()->GetSide1Faces();
        AQVList<int>& s2 = f->GetData()->GetSide2Faces();
        if (s1.GetCount() == 0 || s2.GetCount() == 0 || VirtualSharesFace(s1, d2) || VirtualSharesFace(s2, d2))
            continue;
        const AQVList<int>* examined = nullptr;
        // Picks the side away from the floor. If both sides share a face with the floor, the first
        // test wins and side 2 is examined.
        if (VirtualSharesFace(s1, candidate->FloorFaces))
            examined = &s2;
        else if (VirtualSharesFace(s2, candidate->FloorFaces))
            examined = &s1;
        if (!examined)
            continue;
        for (int k = 0; k < examined->GetCount(); ++k) {
            CflFeature* x = (*examined)[k] ? VirtualMarkedFeature((*examined)[k]) : nullptr;
            if (!x || !x->GetData())
                continue;
            AQVList<int>& x1 = x->GetData()->GetSide1Faces();
            AQVList<int>& x2 = x->GetData()->GetSide2Faces();
            if (VirtualSharesFace(x1, floorBlendFaces) || VirtualSharesFace(x2, floorBlendFaces) ||
                VirtualSharesFace(x1, candidate->WallFaces) || VirtualSharesFace(x2, candidate->WallFaces))
                adopted.AddUnique(x);
        }
    }
    candidate->SideBlends.AddAllUnique(adopted);
}

// --- Single blends --------------------------------------------------------------------------------

int McVirtualBlindPocketRecognizer::BuildSingleBlendPockets(const AQVList<CflFeature*>& blends,
                                                            AQVList<QVMcPocketFeature*>& pockets) {
    for (int i = 0; i < blends.GetCount(); ++i) {
        CflFeature* g = blends[i];
        if (!g || !g->GetData() || !g->GetGeom() || !g->GetData()->HasSupportOtherThan1Or4() ||
            GetCflBlendSense(g) == 2)
            continue;
        AQVList<int> walls;
        // The first test fills the walls and ensures there is exactly one, which the steps below
        // rely on when they read the axis from it.
        if (!FindSingleExtrusionFace(g, walls) || !IsOpenBlendRegion(g, walls))
            continue;
        McPocketRecord candidate;
        candidate.Kind = 1;
        candidate.UseBlendLists = 1;
        candidate.AuxFlag4 = 1;
        candidate.BottomBlends.Add(g);
        candidate.Blends.Add(g);
        candidate.WallFaces.AddAll(walls);
        candidate.Faces9.AddAll(walls);
        GetExtrusionAxis(walls, candidate.Axis);
        AddBlendRimFaces(g, &candidate);
        // Has to come after the axis and the rim faces: it skips edges along the axis and the
        // faces in Faces3. Run earlier, it would take the side faces for far faces.
        CollectFarFacesBeyondWalls(&candidate);
        MakeVirtualPocket(candidate, pockets);
    }
    // Counts the blends looked at, not the pockets made; a blend that was skipped or turned down
    // counts as well.
    return blends.GetCount();
}

// Collects the faces of simplified type 5 across the blend's edges that are not convex. Two
// different ones are as unsuitable as none, since the axis must come from a single face; one face
// met over several edges counts once.
int McVirtualBlindPocketRecognizer::FindSingleExtrusionFace(CflFeature* blend, AQVList<int>& walls) {
    if (!blend || !blend->GetData())
        return 0;
    for (const AQVList<int>* side : {&blend->GetData()->GetSide1Edges(), &blend->GetData()->GetSide2Edges()})
        for (int k = 0; k < side->GetCount(); ++k) {
            if (McPocketRunCache::GetCoEdgeConvexity(QVCoEdge((*side)[k])) == 0)
                continue;
            const int face = VirtualAcrossFace((*side)[k]);
            if (face && VirtualSimplifiedType(face) == 5)
                walls.AddUnique(face);
        }
    return walls.GetCount() == 1 ? 1 : 0;
}

// Joins the wall and the blend into one region and looks at its outer edge: a concave edge there
// means that more material rises beside the pair, so it is not open. Faces that fall into separate
// regions give 0.
int McVirtualBlindPocketRecognizer::IsOpenBlendRegion(CflFeature* blend, const AQVList<int>& walls) {
    AQVList<int> faces(walls);
    if (const int face = VirtualBlendFace(blend))
        faces.AddUnique(face);
    AQVList<QVRegion*> regions;
    GroupFacesIntoRegions(faces, regions, 1);
    int ok = 0;
    if (regions.GetCount() == 1) {
        // With a single boundary that one is the outer boundary, so the search for it is needed
        // only when the region has holes.
        QVBoundary* outer = regions[0]->GetBoundaryList().GetCount() == 1 ? regions[0]->GetBoundaryList()[0]
                                                                         : regions[0]->GetOuterBoundary();
        if (outer) {
            QVTagList coedges;
            for (int k = 0; k < outer->GetCount(); ++k)
                coedges.push((*outer)[k]->GetCoEdge().GetTag());
            GeomUtil util;
            ok = util.AnyCoEdgeConcave(coedges) ? 0 : 1;
        }
    }
    DeleteRegionList(regions);
    return ok;
}

// Leaves the axis untouched when the type does not fit or the parameters cannot be read. The taper
// is read only because the call returns it.
void McVirtualBlindPocketRecognizer::GetExtrusionAxis(const AQVList<int>& walls, QVUnitVector& axis) {
    if (walls.GetCount() == 0 || VirtualSimplifiedType(walls[0]) != 5)
        return;
    QVUnitVector direction;
    double taper = 0;
    if (QVFace(walls[0]).GetExtrusionParams(direction, taper).GetValue() == 1)
        axis = direction;
}

// The faces across the convex outer edges of the blend are its side faces. Putting them in Faces3
// is also what lets the far face search skip them.
void McVirtualBlindPocketRecognizer::AddBlendRimFaces(CflFeature* blend, McPocketRecord* candidate) {
    const int face = VirtualBlendFace(blend);
    if (!face)
        return;
    const AQVList<int> coedges = VirtualOuterLoopCoEdges(QVFace(face));
    for (int i = 0; i < coedges.GetCount(); ++i) {
        if (McPocketRunCache::GetCoEdgeConvexity(QVCoEdge(coedges[i])) != 0)
            continue;
        if (const int across = VirtualAcrossFace(coedges[i])) {
            candidate->Faces3.AddUnique(across);
            candidate->Faces9.AddUnique(across);
        }
    }
}

void McVirtualBlindPocketRecognizer::CollectFarFacesBeyondWalls(McPocketRecord* candidate) {
    CollectFarFacesOfWallRegion(candidate, true);
}

// --- Registration ---------------------------------------------------------------------------------

void RegisterMcVirtualBlindPocketRecognizer() {
    RegisterMcPocketVirtualBlindRecognizer([](const McPocketRecognitionSettings& settings,
                                              AQVList<CflFeature*>& blends, AQVList<QVMcPocketFeature*>& pockets) {
        // Each run gets a recognizer of its own, so nothing carries over between runs except what
        // the model's marks hold. The 1 is returned whether or not pockets were found.
        McVirtualBlindPocketRecognizer recognizer(settings);
        recognizer.Recognize(blends, pockets);
        return 1;
    });
}

void UnregisterMcVirtualBlindPocketRecognizer() {
    // Registers an empty callback in place of the recognizer.
    RegisterMcPocketVirtualBlindRecognizer(McPocketVirtualBlindRun());
}
