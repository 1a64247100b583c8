// The rebuild of a pocket on a planar floor face: the faces met across the floor's outer edges are
// sorted into walls, open sides, blend walls and neighbouring bottom faces; the depth is the
// greatest height of the walls' far edges above the floor; neighbouring bottom faces and faces
// tied to the floor by blends are grown again, and one kind-7 pocket is made of the floor, its
// direction the reversed floor normal, carrying a sheet bounded by the floor's scanned edges.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "MIL/para/MDL/QVModelOps.h"
#include "featuremodel/CflFeatureData.h"
#include "featuremodel/CflRecords.h"
#include "geometry/QVTolerance.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/QVPocketParameterizer.h"
#include "parameterizers/QVUtilPocketFeature.h"
#include "pockets/blind/McBlindChains.h"
#include "pockets/blind/McBlindPocketRecognizer.h"
#include "pockets/model/McPocketAttribs.h"
#include "pockets/model/QVMcPocketFeature.h"

namespace {

// A missing coedge gets 8, which is none of the codes 0, 2 and 5 that the callers look for, so it
// fails their tests without a null check there.
int FloorCode(const QVCoEdge& c) {
    return c.IsNull() ? 8 : McPocketRunCache::GetEdgeConvexity(c.GetEdge());
}

QVTagList FloorOuterCoEdges(const QVFace& face) {
    QVTagList coedges;
    const QVLoop loop = face.GetOuterLoop();
    if (!loop.IsNull())
        loop.GetCoEdges(coedges);
    return coedges;
}

int FloorIsBlendFace(McPocketRecognitionContext& context, int face) {
    CflFeature* blend = nullptr;
    return face != 0 && context.GetFaceCflFeature(face, blend) && blend ? 1 : 0;
}

// The absolute radius of a constant-radius fillet face; 0 when the face is none.
double FloorFilletRadius(McPocketRecognitionContext& context, int face) {
    CflFeature* blend = nullptr;
    if (!context.GetFaceCflFeature(face, blend) || !blend || blend->GetType() != 1)
        return 0.0;
    const auto* geom = dynamic_cast<const CflConstEdgeFillet*>(blend->GetGeom());
    return geom ? std::fabs(geom->GetRadius()) : 0.0;
}

// Removes the pocket of the face from the feature list and deletes it.
void FloorDeleteFacePocket(int face, AQVList<QVMcPocketFeature*>& features) {
    // The marks come off while the pocket still exists, since the call is given the pocket itself.
    // A face without a pocket is left alone, so callers need not test first.
    QVMcPocketFeature* pocket = GetPocketFeature(face);
    if (!pocket)
        return;
    features.Remove(pocket);
    RemoveMcPocketFeatureMarks(pocket);
    delete pocket;
}

// The radius rule of a floor fillet: the first constant radius met sets the floor's radius; a
// fillet of another radius leaves its floor edge out of the measurement.
int FloorApplyRadius(double radius, int fillet, const QVCoEdge& s, McPocketWallScan& scan) {
    // A stored radius within 1e-8 of zero counts as not set. With fillets of 3, 3 and 5, the first
    // sets 3, the second matches and the third gives 0: its edge still joins the sheet, but no
    // wall or height is taken from it.
    if (std::fabs(scan.filletRadius) <= 1e-8 || std::fabs(scan.filletRadius - radius) <= 1e-8) {
        scan.filletRadius = radius;
        scan.filletFaces.AddUnique(fillet);
        return 1;
    }
    scan.floorCoEdges.AddUnique(s.GetTag());
    return 0;
}

// The scan holds the pair by a raw pointer. RebuildPocketOnFloorFace deletes each pair after
// reading it, so a return put in before that loop would leak them.
void FloorAddPair(McPocketWallScan& scan, int wallSide, int blend) {
    auto* pair = new AQVList<int>;
    pair->Add(wallSide);
    pair->Add(blend);
    scan.facePairs.Add(pair);
}

} // namespace

// Accepts a planar face whose outer loop has both an edge that resolves as convex and one that
// resolves as concave, blends being looked through. If there are inner loops, at least one of
// their edges must pass the convex test too.
int McBlindPocketRecognizer::IsRebuildableFloorFace(const QVFace& face) {
    if (face.IsNull() || GetFaceSurfaceKind(face) != 0)
        return 0;
    QVTagList outer;
    QVTagList inner;
    McPocketRunCache::GetFaceLoopEdges(face, &outer, &inner);
    int convex = 0;
    int concave = 0;
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVCoEdge c(outer[i]);
        QVCoEdge r;
        CflFeature* x = nullptr;
        int n = 0;
        if (!convex && m_context.ResolveBlendedEdge(c, r, x, n, 1))
            convex = 1;
        if (!concave && m_context.ResolveBlendedConcaveEdge(c, r, x, n, 1, 1))
            concave = 1;
    }
    if (!convex || !concave)
        return 0;
    if (inner.num_entry() == 0)
        return 1;
    for (int i = 0; i < inner.num_entry(); ++i) {
        QVCoEdge r;
        CflFeature* x = nullptr;
        int n = 0;
        if (m_context.ResolveBlendedEdge(QVCoEdge(inner[i]), r, x, n, 1))
            return 1;
    }
    return 0;
}

// Gives 1 with the wall coedge and its blend when the edge leads to a wall. It gives 0 when the
// edge is settled here: an open side, which still bounds the sheet, or a blend that leads to no
// wall, which aborts.
int McBlindPocketRecognizer::ClassifyFloorEdge(const QVCoEdge& s, McPocketRecord& candidate, McPocketWallScan& scan,
                                               QVCoEdge& wall, CflFeature*& blend) {
    int n = 0;
    blend = nullptr;
    if (m_context.ResolveBlendedConcaveEdge(s, wall, blend, n, 0, 1))
        return 1;
    const int across = GetPartnerCoEdge(s).GetFace().GetTag();
    if (FloorIsBlendFace(m_context, across)) {
        // Abort ends the rim scan and later makes MakeFloorSheet refuse, so no kind-7 pocket is
        // made, though neighbours found so far are still grown again.
        scan.abort = 1;
    } else {
        candidate.Faces3.AddUnique(across);
        candidate.Faces9.AddUnique(across);
        scan.floorCoEdges.AddUnique(s.GetTag());
        scan.edgeFaces.SetAt(s.GetEdge().GetTag(), across);
    }
    return 0;
}

// A result of 1 lets the caller go on to sort the wall; 0 means the edge was settled here or the
// scan aborted. An edge without a blend goes straight through, and a blend without a constant
// radius aborts.
int McBlindPocketRecognizer::CheckBlendedFloorEdge(const QVCoEdge& s, const QVCoEdge& wall, CflFeature* blend,
                                                   McPocketWallScan& scan) {
    if (!blend)
        return 1;
    const int fillet = GetPartnerCoEdge(s).GetFace().GetTag();
    double radius = FloorFilletRadius(m_context, fillet);
    if (radius <= 0.0) {
        scan.abort = 1;
        return 0;
    }
    AQVList<int> fifth;
    if (blend->GetData())
        fifth = blend->GetData()->GetFifthIdList();
    // Two ids tie the wall to the floor as a pair, one id is judged by what lies beyond it, and
    // any other count falls to the radius rule.
    if (fifth.GetCount() == 2) {
        FloorAddPair(scan, wall.GetFace().GetTag(), fillet);
        scan.floorCoEdges.AddUnique(s.GetTag());
        return 0;
    }
    if (fifth.GetCount() == 1)
        return CheckBlendAcross(s, wall, fifth, radius, scan);
    return FloorApplyRadius(radius, fillet, s, scan);
}

// Looks past the support coedge to the far edge. Another constant fillet there hands its radius to
// the rule: a floor fillet of 3 with one of 5 beyond is judged as 5. Only a far edge of code 0
// without such a fillet makes a pair; a far edge that is not found has code 8 and goes to the
// radius rule.
int McBlindPocketRecognizer::CheckBlendAcross(const QVCoEdge& s, const QVCoEdge& wall, const AQVList<int>& support,
                                              double& radius, McPocketWallScan& scan) {
    const int fillet = GetPartnerCoEdge(s).GetFace().GetTag();
    const QVCoEdge c(support[0]);
    QVCoEdge opposite;
    m_context.FindOppositeCoEdgeAcrossBlends(c, opposite, 1, 0, 0, 0);
    const int beyond = GetPartnerCoEdge(opposite).GetFace().GetTag();
    const double other = beyond != 0 ? FloorFilletRadius(m_context, beyond) : 0.0;
    if (other > 0.0 || FloorCode(opposite) != 0) {
        if (other > 0.0)
            radius = other;
        return FloorApplyRadius(radius, fillet, s, scan);
    }
    FloorAddPair(scan, wall.GetFace().GetTag(), fillet);
    scan.floorCoEdges.AddUnique(s.GetTag());
    return 0;
}

// Both depth and Faces6 carry over from wall to wall and end as the greatest height and the planar
// top faces at that height. Heights of 10, 25 and 25 leave 25 and the last two tops.
void McBlindPocketRecognizer::MeasureWallHeight(const QVFace& floor, const QVCoEdge& wall, McPocketRecord& candidate,
                                                double& depth) {
    const QVFace face = wall.GetFace();
    QVPosition planePoint;
    QVUnitVector normal;
    m_context.GetFacePlane(floor, planePoint, normal);
    const QVTagList outer = FloorOuterCoEdges(face);
    for (int i = 0; i < outer.num_entry(); ++i) {
        const QVCoEdge s(outer[i]);
        const int code = FloorCode(s);
        if (code != 0 && code != 2 && code != 5)
            continue;
        QVCoEdge opposite;
        m_context.FindOppositeCoEdgeAcrossBlends(s, opposite, 1, 0, 0, 0);
        // Only an edge lying opposite the floor's own wall coedge is a far edge; this leaves out
        // the wall's side edges.
        if (opposite != wall)
            continue;
        QVCoEdge c = GetPartnerCoEdge(s);
        QVFace top = c.GetFace();
        // A rounded top is stepped over, so the height is taken at the edge of the face behind the
        // blend. A wall of 18 with a rounding that rises 2 more measures 20.
        if (FloorIsBlendFace(m_context, top.GetTag())) {
            QVCoEdge beyond;
            m_context.FindOppositeCoEdgeAcrossBlends(c, beyond, 1, 0, 0, 0);
            const int beyondCode = FloorCode(beyond);
            if (beyond.IsNull() || (beyondCode != 0 && beyondCode != 2))
                continue;
            c = GetPartnerCoEdge(beyond);
            top = c.GetFace();
        }
        if (top.IsNull() || GetFaceSurfaceKind(top) != 0)
            continue;
        const double height = std::fabs((c.GetMidPos() - planePoint) % normal);
        if (height > depth + 1e-8) {
            depth = height;
            candidate.Faces6.RemoveAll();
            candidate.Faces6.Add(top.GetTag());
        } else if (std::fabs(height - depth) <= 1e-8) {
            candidate.Faces6.AddUnique(top.GetTag());
        }
    }
}

void McBlindPocketRecognizer::ScanFloorFaceRim(const QVFace& floor, AQVList<McPocketBottomFace*>& records,
                                               const AQVList<int>& floorFaces, McPocketRecord& candidate,
                                               McPocketWallScan& scan) {
    AQVList<int> bottomTags;
    for (int i = 0; i < records.GetCount(); ++i)
        if (records[i])
            bottomTags.AddUnique(records[i]->Face.GetTag());
    // Starts below any height, so the first one measured is taken. If none is, this value goes
    // into the record and MakeFloorSheet refuses it.
    double depth = -DBL_MAX;
    const QVTagList outer = FloorOuterCoEdges(floor);
    for (int i = 0; i < outer.num_entry() && scan.abort == 0; ++i) {
        const QVCoEdge s(outer[i]);
        QVCoEdge wall;
        CflFeature* blend = nullptr;
        if (!ClassifyFloorEdge(s, candidate, scan, wall, blend))
            continue;
        if (!CheckBlendedFloorEdge(s, wall, blend, scan))
            continue;
        const int b = wall.GetFace().GetTag();
        if (FloorIsBlendFace(m_context, b)) {
            scan.blendWalls.AddUnique(b);
            candidate.Faces9.AddUnique(b);
            scan.edgeFaces.SetAt(s.GetEdge().GetTag(), b);
        } else if (!bottomTags.Find(b) || floorFaces.Find(b)) {
            // Reached by a face that is no recorded bottom, or by one that is also in floorFaces;
            // a recorded bottom outside floorFaces is a neighbour to be grown again.
            candidate.WallFaces.AddUnique(b);
            candidate.Faces9.AddUnique(b);
            scan.edgeFaces.SetAt(s.GetEdge().GetTag(), b);
        } else {
            for (int k = 0; k < records.GetCount(); ++k)
                if (records[k] && records[k]->Face.GetTag() == b)
                    scan.bottomFaces.AddUnique(records[k]);
            // CheckBlendedFloorEdge may have added this fillet. It is taken out so that the new
            // pocket does not claim its blend through this list. The edge still bounds the sheet,
            // but no height is measured.
            scan.filletFaces.Remove(GetPartnerCoEdge(s).GetFace().GetTag());
            scan.floorCoEdges.AddUnique(s.GetTag());
            continue;
        }
        MeasureWallHeight(floor, wall, candidate, depth);
        scan.floorCoEdges.AddUnique(s.GetTag());
    }
    // The blends of the floor fillets and blend walls, the depth and the blended-rim flag.
    AQVList<int> blendFaces(scan.filletFaces);
    blendFaces.AddAllUnique(scan.blendWalls);
    for (int i = 0; i < blendFaces.GetCount(); ++i) {
        CflFeature* feature = nullptr;
        if (m_context.GetFaceCflFeature(blendFaces[i], feature) && feature)
            candidate.Blends.AddUnique(feature);
    }
    candidate.Depth = depth;
    candidate.AuxFlag3 = scan.filletRadius > QV_RESABS ? 1 : 0;
}

// Gives 0 when a sheet was made and 1 when not. An aborted scan, no scanned edge or a depth below
// tolerance is refused before any curve is made.
int McBlindPocketRecognizer::MakeFloorSheet(const QVFace& floor, McPocketRecord& candidate, McPocketWallScan& scan,
                                            QVBody& sheet) {
    sheet = QVBody();
    if (scan.floorCoEdges.GetCount() == 0 || scan.abort != 0 || candidate.Depth < QV_RESABS + 1e-8)
        return 1;
    // The sheet runs along the floor's outer loop through the scanned coedges, in loop order from
    // the first one that follows a coedge left out (so that an open run is one chain).
    const QVTagList outer = FloorOuterCoEdges(floor);
    const int n = outer.num_entry();
    int from = 0;
    for (int i = 0; i < n; ++i) {
        // With coedges 0 to 5 and 0, 1, 4 and 5 scanned, 4 is the first whose predecessor is left
        // out, so the chain runs 4, 5, 0, 1 and is not broken at the loop's start. If all are
        // scanned, from stays 0.
        if (scan.floorCoEdges.Find(outer[i]) && !scan.floorCoEdges.Find(outer[(i + n - 1) % n])) {
            from = i;
            break;
        }
    }
    AQVList<int> chain;
    for (int k = 0; k < n; ++k)
        if (scan.floorCoEdges.Find(outer[(from + k) % n]))
            chain.Add(outer[(from + k) % n]);
    std::vector<int> curves;
    std::vector<double> corners;
    int count = 0;
    if (chain.GetCount() == scan.floorCoEdges.GetCount() &&
        GetProfileCurvesFromCoEdges(chain, curves, corners, count) &&
        std::find(curves.begin(), curves.end(), 0) == curves.end())
        sheet = TheModelOps().MakeSheetFromCurveList(count, curves.data(), corners.data(), floor.GetPlaneNormal());
    // Curves made before the failure belong to no sheet, so they are deleted here and do not stay
    // in the model.
    if (sheet.IsNull()) {
        for (int curve : curves) {
            QVCurve made(curve);
            if (curve)
                DeleteCurveEntity(made);
        }
    }
    return sheet.IsNull() ? 1 : 0;
}

// Gives 0 only when the floor does not qualify. After that it gives 1 even if no kind-7 pocket
// comes out, since neighbouring pockets may already have been replaced.
int McBlindPocketRecognizer::RebuildPocketOnFloorFace(const QVFace& floor, AQVList<McPocketBottomFace*>& records,
                                                      const AQVList<int>& floorFaces,
                                                      AQVList<QVMcPocketFeature*>& features, AQVList<int>& doneFaces) {
    if (!IsRebuildableFloorFace(floor))
        return 0;
    McPocketWallScan scan;
    McPocketRecord candidate;
    ScanFloorFaceRim(floor, records, floorFaces, candidate, scan);

    // The neighbouring bottom faces are grown again without their old pockets.
    for (int i = 0; i < scan.bottomFaces.GetCount(); ++i)
        if (scan.bottomFaces[i])
            FloorDeleteFacePocket(scan.bottomFaces[i]->Face.GetTag(), features);
    AQVList<QVMcPocketFeature*> regrown;
    AQVList<int> isolated;
    if (scan.bottomFaces.GetCount() > 0)
        RunPhaseOne(scan.bottomFaces, regrown, isolated);
    features.AddAllUnique(regrown);
    RemoveMcPocketFeatureFaceAttrib(floor.GetTag());
    // The floor stands in this member only while the neighbours grow. It is emptied after the last
    // walk, so a return put in between would leave it set for later calls.
    m_reprocessedFaces.AddUnique(floor.GetTag());

    // The faces that blends tie to the floor and a second face grow again by rim walks.
    AQVList<int> released;
    for (int i = 0; i < scan.facePairs.GetCount(); ++i) {
        AQVList<int>* pair = scan.facePairs[i];
        for (int k = 0; pair && k < pair->GetCount(); ++k) {
            const int face = (*pair)[k];
            candidate.Faces6.Remove(face);
            if (FloorIsBlendFace(m_context, face))
                continue;
            FloorDeleteFacePocket(face, features);
            released.AddUnique(face);
        }
        delete pair;
    }
    scan.facePairs.RemoveAll();
    for (int i = 0; i < released.GetCount(); ++i) {
        // A released face may by now belong to a kind-7 pocket, for instance from an earlier walk;
        // it is not grown twice.
        const QVMcPocketFeature* owner = GetPocketFeature(released[i]);
        if (owner && owner->GetKind() == 7)
            continue;
        AQVList<QVMcPocketFeature*> local;
        AQVList<int> one;
        one.Add(released[i]);
        FindWallChainPockets(one, local);
        regrown.AddAllUnique(local);
        features.AddAllUnique(local);
        // Cleared after every walk, so that the floor carries no mark when the next walk starts or
        // when its own pocket is built.
        RemoveMcPocketFeatureFaceAttrib(floor.GetTag());
    }
    m_reprocessedFaces.RemoveAll();
    for (int i = 0; i < regrown.GetCount(); ++i) {
        AQVList<int> faces;
        regrown[i]->CollectFaceLists1And4(faces);
        doneFaces.AddAllUnique(faces);
    }

    QVBody sheet;
    if (MakeFloorSheet(floor, candidate, scan, sheet))
        return 1;
    candidate.Kind = 7;
    candidate.Axis = -floor.GetPlaneNormal();
    candidate.HasDepth = 1;
    candidate.FloorFaces.AddUnique(floor.GetTag());
    // What a regrown pocket holds is taken out of the candidate, so that a face does not become a
    // wall of both. Walls 11, 12 and 13 with 12 regrown leave 11 and 13.
    for (int i = 0; i < regrown.GetCount(); ++i) {
        const AQVList<CflFeature*>& own = regrown[i]->GetCflFeatures();
        for (int k = 0; k < own.GetCount(); ++k)
            candidate.Blends.Remove(own[k]);
        AQVList<int> faces;
        regrown[i]->CollectFaceLists1And4(faces);
        candidate.WallFaces.RemoveList(faces);
        candidate.Faces9.RemoveList(faces);
    }
    for (int i = 0; i < candidate.WallFaces.GetCount(); ++i)
        FloorDeleteFacePocket(candidate.WallFaces[i], features);
    if (FailsWallAxisCheck(floor, sheet, candidate))
        return 1;
    AddKindSevenPocket(sheet, candidate, scan, features, doneFaces);
    return 1;
}

// Gives 1 when the check answers neither 1 nor 2. It then deletes the sheet body and clears the
// handle, so the caller can return at once.
int McBlindPocketRecognizer::FailsWallAxisCheck(const QVFace& floor, QVBody& sheet, McPocketRecord& candidate) {
    AQVList<int> walls(candidate.WallFaces);
    const AQVList<int> none;
    QVUtilPocketFeature record(walls, none, candidate.FloorFaces, none, none, none, 0);
    QVPocketParameterizer parameterizer;
    const int result = parameterizer.CheckPocketWallAxes(walls, &record, floor.GetPlaneNormal(), nullptr);
    if (result == 1 || result == 2)
        return 0;
    if (!sheet.IsNull())
        sheet.DeleteBody();
    sheet = QVBody();
    return 1;
}

// Takes charge of the sheet: a built feature receives its tag, and if building fails the body is
// deleted here, as nothing else would refer to it.
void McBlindPocketRecognizer::AddKindSevenPocket(QVBody& sheet, McPocketRecord& candidate, McPocketWallScan& scan,
                                                 AQVList<QVMcPocketFeature*>& features, AQVList<int>& doneFaces) {
    QVMcPocketFeature* feature = nullptr;
    if (!m_context.BuildPocketFeature(candidate, feature) || !feature) {
        if (!sheet.IsNull())
            sheet.DeleteBody();
        return;
    }
    feature->SetSheetBodyTag(sheet.GetTag());
    // The sheet's edges name the faces met across the floor edges they copy.
    QVTagList floorCoEdges;
    for (int i = 0; i < scan.floorCoEdges.GetCount(); ++i)
        floorCoEdges.push(scan.floorCoEdges[i]);
    MapSheetEdgesToFaces(feature, floorCoEdges, scan.edgeFaces);
    features.AddUnique(feature);
    AQVList<int> faces;
    feature->CollectFaceLists1And4(faces);
    doneFaces.AddAllUnique(faces);
}
