/*
 * Decides which milling feature a shape descriptor becomes and builds the profile sheets for the
 * two ends of that feature. ComputeProfileSheets drives the rest: it sorts the shape's faces into
 * walls and ends, picks a point and a direction for each end, makes the two sheets and stores them
 * in the feature. The face set links the steps, because CollectShapeFaces writes paired faces into
 * its blend chain and MapSheetEdgesToFaces later searches them. The second sheet may be derived
 * from the first, so the first end has to be handled before the second.
 */
#include "parameterizers/descriptors/CMfgAQSAnalyzer.h"

#include <cmath>
#include <vector>

#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "featuremodel/CMfgShape.h"
#include "featuremodel/CflRecords.h"
#include "ffeature/topology/AqvFeatureFaceSet.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceComparisons.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "parameterizers/QVPocketParameterizer.h"
#include "parameterizers/QVUtilPocketFeature.h"
#include "parameterizers/descriptors/AQS.h"
#include "profiles/QVFaceUtil.h"
#include "profiles/builder/ProfileBuilder.h"

namespace {

int KindIn(int v, std::initializer_list<int> set) {
    for (int x : set)
        if (x == v)
            return 1;
    return 0;
}

// The first node of the chain whose face (or paired face) has the tag.
AQVFeatureFaceNode* NodeWithFace(const AQVFeatureFaceChain& chain, int tag, int paired) {
    AQVFeatureFaceNode* node = chain.GetHead();
    for (int i = 0; node && i < chain.GetCount(); ++i, node = node->GetNext())
        if ((paired ? node->GetPairedFace() : node->GetFace()).GetTag() == tag)
            return node;
    return nullptr;
}

// Stores the sheet, its edge-face map and the outline shape of its face (when one is made) as the
// feature's top end (top) or bottom end.
void SetProfileEnd(CMfgMillingFeatureParameterizer& parameterizer, CMfgMillingFeature* feature, bool top,
                   const QVBody& sheet, const AQVOrderedMap<int, int>& map) {
    CMfgShape* outline = nullptr;
    parameterizer.CreateMfgShapeFromFace(sheet.GetFirstFace(), outline);
    if (top) {
        feature->SetTopProfileSheet(sheet.GetTag());
        feature->SetTopEdgeFaceMap(map);
        if (outline)
            feature->SetTopShape(outline);
    } else {
        feature->SetBottomProfileSheet(sheet.GetTag());
        feature->SetBottomEdgeFaceMap(map);
        if (outline)
            feature->SetBottomShape(outline);
    }
}

// The array starts at zero, so a direction that GetDirection does not write comes back as the null
// vector.
QVVector FeatureDirection(CMfgMillingFeature* feature) {
    double d[3] = {0, 0, 0};
    feature->GetDirection(d);
    return QVVector(d[0], d[1], d[2]);
}

} // namespace

// The tests are ordered: end code 1 rules out a feature before anything else, and material flag 1
// then gives 8 whatever the kind of the set. Only after that does the kind choose between 4 and 6,
// and other kinds give 0.
int CMfgAQSAnalyzer::GetFeatureTypeCode(AQS* shape, AQV_Lin_List* shapes, int /*flag*/) {
    if (!shape || !shapes || !shape->GetFaceSet())
        return 0;
    const AQVFeatureFaceSet* set = shape->GetFaceSet();
    if (set->GetEndCode() == 1)
        return 0;
    if (set->GetMaterialFlag() == 1)
        return 8;
    const int kind = set->GetKind();
    if (KindIn(kind, {1, 5, 9}))
        return 4;
    if (KindIn(kind, {2, 3, 6, 7}))
        return 6;
    return 0;
}

// Sorts paired faces by chain and node kind, separates the blends, and then checks each wall blend
// against the blend feature it came from. The out lists are not cleared, so walls already present
// on entry also end up in faces.
int CMfgAQSAnalyzer::CollectShapeFaces(AQS* shape, AQVList<int>& walls, AQVList<int>& faces,
                                       AQVList<int>& loop) {
    if (!shape)
        return 0;
    // A shape without a face set works on this empty one, so the run still goes through and
    // returns 1 with nothing collected.
    AQVFeatureFaceSet empty;
    AQVFeatureFaceSet* set = shape->GetFaceSet() ? shape->GetFaceSet() : &empty;
    AQVList<int> BW, BE, CSW, CE, SW, SE, WB, EB;
    AQVFeatureFaceChain& blend = set->BlendChain();
    AQVFeatureFaceNode* node = blend.GetHead();
    for (int i = 0; node && i < blend.GetCount(); ++i, node = node->GetNext()) {
        const int f = node->GetFace().GetTag();
        if (f == 0)
            continue;
        // Blend faces are split by the role of their node, wall or end. Kinds in neither set are
        // left out, and the chain nodes below then match no blend through them.
        if (KindIn(node->GetKind(), {0, 3, 8, 10}))
            BW.AddUnique(f);
        if (KindIn(node->GetKind(), {1, 4, 5, 6, 7, 9, 11}))
            BE.AddUnique(f);
    }
    for (int c = 0; c < 2; ++c) {
        const AQVFeatureFaceChain& chain = c == 0 ? set->FirstChain() : set->SecondChain();
        node = chain.GetHead();
        for (int i = 0; node && i < chain.GetCount(); ++i, node = node->GetNext()) {
            const int f = node->GetFace().GetTag(), p = node->GetPairedFace().GetTag(), k = node->GetKind();
            // The same kind number is read differently in the two chains: 0 is a wall only in the
            // first, while 3, 8 and 10 are walls only in the second. Nodes that are neither wall
            // nor end are skipped.
            const int wall = c == 0 ? k == 0 : KindIn(k, {3, 8, 10});
            const int end = c == 0 ? KindIn(k, {1, 11}) : KindIn(k, {2, 4, 5, 6, 7, 9});
            if (!wall && !end)
                continue;
            (wall ? (c == 0 ? CSW : SW) : (c == 0 ? CE : SE)).AddUnique(p);
            if (f != 0 && (wall ? BW : BE).Find(f)) {
                (wall ? WB : EB).AddUnique(p);
                // The blend node receives the paired face so that it can be found by that tag
                // later, both in the check of the wall blends below and in MapSheetEdgesToFaces.
                if (AQVFeatureFaceNode* b = NodeWithFace(blend, f, 0))
                    b->SetPairedFace(QVFace(p));
            }
        }
    }
    // Blends were also entered in the plain lists above. Taking them out keeps the plain walls and
    // ends apart from the blends in the record passed to WalkWallLoop.
    AQVList<int> blends;
    blends.AddAll(WB);
    blends.AddAll(EB);
    for (int i = 0; i < blends.GetCount(); ++i) {
        AQVList<int>* lists[4] = {&CSW, &CE, &SW, &SE};
        for (AQVList<int>* l : lists)
            if (l->Remove(blends[i]))
                break;
    }
    // Tw holds the faces, not the paired faces, of the walls that remain after the blends are
    // taken out. The side faces of the blend features are compared with these.
    AQVList<int> Tw;
    for (int c = 0; c < 2; ++c) {
        const AQVFeatureFaceChain& chain = c == 0 ? set->FirstChain() : set->SecondChain();
        const AQVList<int>& own = c == 0 ? CSW : SW;
        node = chain.GetHead();
        for (int i = 0; node && i < chain.GetCount(); ++i, node = node->GetNext())
            if (own.Find(node->GetPairedFace().GetTag()))
                Tw.AddUnique(node->GetFace().GetTag());
    }
    const AQVList<CflFeature*>& cfl = shape->GetBlendFeatures();
    // A wall blend stays one only if every side face of its feature is in Tw or lies on the same
    // surface as a face in Tw. With Tw holding 5 and 6, sides 5 and 9 pass if 9 is on the surface
    // of 6; otherwise the blend moves to EB. A blend without a matching feature stays, and one
    // whose feature has no side faces moves.
    for (int i = 0; i < WB.GetCount();) {
        const int f = WB[i];
        AQVFeatureFaceNode* b = NodeWithFace(blend, f, 1);
        const int x = b ? b->GetFace().GetTag() : 0;
        CflFeature* found = nullptr;
        for (int k = 0; x != 0 && k < cfl.GetCount() && !found; ++k) {
            CflFeatureData* data = cfl[k] ? cfl[k]->GetData() : nullptr;
            if (data && data->GetBlendFaces().FirstOrZero() == x)
                found = cfl[k];
        }
        if (!found) {
            ++i;
            continue;
        }
        AQVList<int> sides;
        sides.AddAllUnique(found->GetData()->GetSide1Faces());
        sides.AddAllUnique(found->GetData()->GetSide2Faces());
        int ok = 1;
        for (int k = 0; k < sides.GetCount() && ok; ++k) {
            const int s = sides[k];
            if (Tw.Find(s))
                continue;
            ok = 0;
            for (int t = 0; t < Tw.GetCount() && !ok; ++t)
                if (AreFacesOnSameSurface(QVFace(Tw[t]), QVFace(s)))
                    ok = 1;
        }
        if (ok && sides.GetCount() > 0) {
            ++i;
            continue;
        }
        EB.AddUnique(f);
        // The index is not advanced here, because the next entry moves into this position.
        WB.remove(i);
    }
    walls.AddAllUnique(CSW);
    walls.AddAllUnique(SW);
    walls.AddAllUnique(WB);
    faces.AddAllUnique(walls);
    faces.AddAllUnique(CE);
    faces.AddAllUnique(SE);
    faces.AddAllUnique(EB);
    // The record keeps the six groups separate for the walk along the walls, which fills loop. It
    // must be filled after the wall blends have been checked, or moved blends would still count as
    // walls.
    QVUtilPocketFeature record;
    record.SetWalls(CSW);
    record.SetSideFaces(SW);
    record.SetFloors(CE);
    record.SetEndFaces(SE);
    record.SetWallBlends(WB);
    record.SetEndBlends(EB);
    QVPocketParameterizer().WalkWallLoop(&record, loop);
    return 1;
}

// Takes the highest and lowest point of each outer-loop coedge along the direction and compares
// every pair across the two faces. A null feature leaves both out points untouched.
void CMfgAQSAnalyzer::FindExtremeEdgePoints(QVFace first, QVFace second, QVPosition& secondPoint,
                                            QVPosition& firstPoint, CMfgMillingFeature* feature) {
    if (!feature)
        return;
    const QVUnitVector d = normalise(FeatureDirection(feature));
    std::vector<QVPosition> points[2];
    const QVFace ends[2] = {first, second};
    for (int k = 0; k < 2; ++k) {
        QVTagList outer;
        GetFaceOuterInnerLoops(ends[k], &outer, nullptr);
        for (int l = 0; l < outer.num_entry(); ++l) {
            QVTagList coedges;
            QVLoop(outer[l]).GetCoEdges(coedges);
            for (int c = 0; c < coedges.num_entry(); ++c) {
                QVPosition high, low;
                if (!GetCoEdgeExtremesAlongDir(QVCoEdge(coedges[c]), d, high, low))
                    continue;
                points[k].push_back(high);
                points[k].push_back(low);
            }
        }
    }
    double best = 0.0;
    for (const QVPosition& q1 : points[0])
        for (const QVPosition& q2 : points[1]) {
            const double x = std::fabs((q2 - q1) % d);
            // The distance is absolute, so either face may be the higher one, and the margin keeps
            // the earlier pair when two are nearly equal. For first points at heights 0 and 2 and
            // second points at 10 and 12, the pair 0 and 12 wins with a distance of 12.
            if (x > best + 1e-6) {
                best = x;
                secondPoint = q2;
                firstPoint = q1;
            }
        }
}

// Run this once per map: the entries change from paired faces to faces, and a second run would
// search for the wrong tags.
void CMfgAQSAnalyzer::MapSheetEdgesToFaces(QVBody sheet, AQVOrderedMap<int, int>& map, AQS* shape) {
    if (!shape)
        return;
    AQVFeatureFaceSet* set = shape->GetFaceSet();
    QVTagList edges;
    sheet.GetAllEdges(edges);
    for (int i = 0; i < edges.num_entry(); ++i) {
        const int key = edges[i];
        const int v = map[key];
        int value = 0;
        if (set) {
            // The chains are searched in this order and the first match wins, so a blend node is
            // used only if neither of the other chains has the paired face.
            const AQVFeatureFaceChain* chains[3] = {&set->FirstChain(), &set->SecondChain(),
                                                    &set->BlendChain()};
            for (const AQVFeatureFaceChain* chain : chains) {
                if (AQVFeatureFaceNode* n = NodeWithFace(*chain, v, 1)) {
                    value = n->GetFace().GetTag();
                    break;
                }
            }
        }
        map.RemoveKey(key);
        map.SetAt(key, value);
    }
}

// S is the paired face of the first end and is required; R, that of the second end, may be null.
// Failing to make a sheet is not an error: that end is just not stored, and the result is still 1.
int CMfgAQSAnalyzer::ComputeProfileSheets(AQS* shape, CMfgMillingFeature* feature) {
    if (!shape || !feature || !shape->GetFaceSet())
        return 0;
    AQVFeatureFaceSet* set = shape->GetFaceSet();
    const int hasTFFs = feature->HasTFFs(), hasBFFs = feature->HasBFFs();
    AQVFeatureFaceNode* firstNode = set->FindFirstEndNode();
    AQVFeatureFaceNode* secondNode = set->FindSecondEndNode();
    const QVFace S = firstNode ? firstNode->GetPairedFace() : QVFace();
    const QVFace R = secondNode ? secondNode->GetPairedFace() : QVFace();
    if (S.IsNull())
        return 0;
    (void)hasTFFs;
    const int T = feature->GetType();
    AQVList<int> W, F, L;
    CollectShapeFaces(shape, W, F, L);
    ProfileBuilder builder;
    AQV_Lin_List sections;
    // The sections serve both ends and are released by DeleteSectionRecords at the bottom, so a
    // new early return below this line would skip that release.
    builder.FindFacesAtEdgeLoopCorners(L, W, sections);
    QVFaceUtil util;
    const QVBox box = util.FaceListBox(F);
    const int n = W.GetCount();
    const QVVector d = FeatureDirection(feature);
    QVPosition P1, P2;
    QVUnitVector D1, D2;
    CMfgMillingFeatureParameterizer parameterizer;
    const int subType = feature->GetSubType();
    int frames = 0;
    // P1 and D1 belong to the end S, P2 and D2 to the end R. Subtypes 0 and 3 take the farthest
    // edge points, with the two directions opposed along the feature's axis.
    if (subType == 0 || subType == 3) {
        FindExtremeEdgePoints(S, R, P2, P1, feature);
        D1 = normalise(d);
        D2 = normalise(-d);
    } else if (subType == 1) {
        // Both frames must be found. If either fails, the block below replaces all four values
        // with an inner point and the plane normal of each face.
        frames = parameterizer.FindProfileReferenceFrame(R, P2, D2, feature) &&
                 parameterizer.FindProfileReferenceFrame(S, P1, D1, feature);
    }
    if (subType == 2 || (subType == 1 && !frames)) {
        P1 = util.GetFaceInnerPointCached(S.GetTag());
        D1 = util.GetFacePlaneNormalCached(S.GetTag());
        P2 = util.GetFaceInnerPointCached(R.GetTag());
        D2 = util.GetFacePlaneNormalCached(R.GetTag());
    }
    // direct means that the first sheet is made from the face S itself. It is considered only
    // without BFFs and is dropped if the face kind of S is not 0.
    int direct = 0;
    if (!hasBFFs) {
        direct = 1;
        AQVList<int> O;
        feature->GetBFFs(O);
        feature->GetTFFs(O);
        feature->GetSFFs(O);
        const AQVList<CflFeature*>& cfl = shape->GetBlendFeatures();
        if (util.GetFaceKindCached(S.GetTag()) != 0) {
            direct = 0;
        } else if (O.GetCount() < cfl.GetCount()) {
            AQVList<int> H;
            feature->GetFaceIds5(H);
            // A blend whose first blend face is not in O rules out the direct way as soon as one
            // of its side faces is in H. The test of the normal of S against d applies only when O
            // has at least as many entries as there are blend features.
            for (int k = 0; k < cfl.GetCount() && direct; ++k) {
                CflFeatureData* data = cfl[k] ? cfl[k]->GetData() : nullptr;
                if (!data || O.Find(data->GetBlendFaces().FirstOrZero()))
                    continue;
                for (int s = 0; s < data->GetSide1Faces().GetCount() && direct; ++s)
                    if (H.Find(data->GetSide1Faces()[s]))
                        direct = 0;
                for (int s = 0; s < data->GetSide2Faces().GetCount() && direct; ++s)
                    if (H.Find(data->GetSide2Faces()[s]))
                        direct = 0;
            }
        } else if (parallel(util.GetFacePlaneNormalCached(S.GetTag()), d) == 0) {
            direct = 0;
        }
    }
    QVBody B1, B2;
    AQVOrderedMap<int, int> M1, M2;
    int made1 = 0;
    if (direct) {
        // W is needed again for the second end, so the call works on a copy.
        AQVList<int> walls(W);
        made1 = parameterizer.MakeProfileSheetFromFace(walls, S, B1, M1);
    } else if (n == 1) {
        made1 = parameterizer.MakeProfileSheetFromIntersection(D1, W, S, B1, M1);
    } else {
        const int blindDepression = feature->GetVolumeType() == 1 && feature->GetEndType() == 1 ? 1 : 0;
        made1 =
            parameterizer.MakeProfileSheetFromSections(sections, box, P1, D1, B1, M1, 0, 0, blindDepression);
    }
    // This copy must be taken before MapSheetEdgesToFaces rewrites M1. The translated and tapered
    // sheets below start from the paired faces, and their own maps are rewritten afterwards.
    const AQVOrderedMap<int, int> M1c(M1);
    if (!B1.IsNull() && made1) {
        MapSheetEdgesToFaces(B1, M1, shape);
        // For type 8 the first end is the top and the second the bottom; for other types it is the
        // reverse.
        SetProfileEnd(parameterizer, feature, T == 8, B1, M1);
    }
    const double a = feature->GetDraftAngle();
    // Both shortcuts from the first sheet need that sheet, subtype 0 and draft type 1. An angle
    // within QV_RESABS of zero counts as straight, and any other as drafted.
    const int planarDraft = !B1.IsNull() && subType == 0 && feature->GetDraftType() == 1;
    const int straight = planarDraft && -QV_RESABS < a && a < QV_RESABS;
    const int drafted = planarDraft && !straight;
    int made2 = 0;
    if (straight) {
        QVVector V;
        if (R.IsNull()) {
            V = normalise(d) * (-feature->GetMaxDepth());
        } else {
            const QVUnitVector u = normalise(d);
            // Only the part of P2 - P1 along the axis is kept, so the sheet does not shift
            // sideways. With P1 = (0,0,0), P2 = (3,0,-20) and u = (0,0,1) the product is -20 and V
            // = (0,0,-20). Without R, a maximum depth of 20 gives the same V.
            V = (P1 + u * ((P2 - P1) % u)) - P1;
        }
        made2 = parameterizer.MakeTranslatedProfileSheet(V, B1, M1c, B2, M2);
    } else if (n == 1) {
        made2 = parameterizer.MakeProfileSheetFromIntersection(D2, W, R, B2, M2);
    } else {
        made2 = parameterizer.MakeProfileSheetFromSections(sections, box, P2, D2, B2, M2, 0, 0, 0);
    }
    // The tapered sheet is a fallback for drafted walls, tried only when the intersection or the
    // sections gave no second sheet. A failed translation has no such fallback.
    if (!made2 && drafted)
        made2 = parameterizer.MakeTaperedProfileSheet(feature, B1, M1c, B2, M2);
    if (!B2.IsNull() && made2) {
        MapSheetEdgesToFaces(B2, M2, shape);
        SetProfileEnd(parameterizer, feature, T != 8, B2, M2);
    }
    ProfileBuilder::DeleteSectionRecords(sections);
    return 1;
}
