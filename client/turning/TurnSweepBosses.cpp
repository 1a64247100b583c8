// Sweep bosses on turned regions: a ring of unexplained faces that the residual recognition peels
// off is run through the sweep recognition; a sweep of one straight path becomes a boss, extruded
// along its path from the larger bottom profile to the smaller top profile. A boss whose first
// side face faces the boss's own axis (a recess rather than a protrusion) is refused.
#include <cmath>
#include <utility>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/MDLReport.h"
#include "MIL/para/MDL/MDLSurface.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCoEdge.h"
#include "MIL/para/MDL/QVCodeCategory.h"
#include "MIL/para/MDL/QVCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVFace.h"
#include "SweepFeature/SweepEntries.h"
#include "SweepFeature/WQCSweepFeature.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "featuremodel/CMfgFeatureFactory.h"
#include "featuremodel/CMfgFeatureUnlink.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "geometry/QVInterval.h"
#include "geometry/QVTolerance.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "profiles/QVFin.h"
#include "profiles/QVRegion.h"
#include "turning/TurnRegionResidualContext.h"
#include "turning/TurnRegionResidue.h"

namespace {

int IsPlanarFace(const QVFace& face) { return IsFacePlanar(MILFace(face.GetTag())).GetValue() == 1 ? 1 : 0; }

}  // namespace

// Sorts the sweep's two sheets into bottom and top by the area of their first faces and turns its
// single sketch curve into a wire body. The sheets are written before the path is checked, so a
// result of 0 can still carry both tags, and the caller has to take care of them. The path stays 0
// unless the result is 1.
int GetBossSheetsAndPath(WQCSweepFeature* sweep, int& top, int& bottom, int& path) {
    top = bottom = path = 0;
    if (!sweep || sweep->GetStartSheet() == 0 || sweep->GetEndSheet() == 0) return 0;
    const int first = sweep->GetStartSheet(), second = sweep->GetEndSheet();
    const double firstArea = QVBody(first).GetFirstFace().GetArea(0.1);
    const double secondArea = QVBody(second).GetFirstFace().GetArea(0.1);
    // The first sheet is the bottom only if it is larger by more than the tolerance. Areas 50 and
    // 20 make the first the bottom; 20 and 50, or two equal areas, make the second the bottom and
    // set reversed.
    const int reversed = !(firstArea > secondArea + QV_RESABS);
    top = reversed ? first : second;
    bottom = reversed ? second : first;
    if (sweep->GetSketches().GetCount() != 1 || !sweep->GetSketches()[0]) return 0;
    const WQCSweepSketch* sketch = sweep->GetSketches()[0];
    QVCurve curve(sketch->GetCurveTag());
    QVPosition start(sketch->GetStart()), end(sketch->GetEnd());
    QVCurve reversedCurve;
    // When the roles are swapped, the curve and its end points are turned round with them, so that
    // path and sheets keep the same sense.
    if (reversed) {
        reversedCurve = curve.GetReversed();
        if (reversedCurve.IsNull()) return 0;
        curve = reversedCurve;
        std::swap(start, end);
    }
    QVInterval range;
    QVBody wire;
    const int made = GetCurveInterval(curve, range, &start, &end) && MakeCurveWireBody(curve, range, wire);
    // The reversed curve is this function's own and goes whether or not the wire was made; the
    // sketch's curve is left alone.
    if (!reversedCurve.IsNull()) DeleteCurveEntity(reversedCurve);
    if (!made || wire.IsNull()) return 0;
    if (GetCurveKind(wire.GetFirstEdge().GetCurve()) != 0) {
        // No caller learns of this wire, since path is still 0, so it has to be deleted here.
        wire.DeleteBody();
        return 0;
    }
    path = wire.GetTag();
    return 1;
}

// Gives each edge of the sheet the side face it lies on, found from the edge's middle point. An
// edge that matches no face is still entered, with face 0, and ClassifyProfileEdges then counts it
// as not convex.
int MapSheetEdgesToFaces(const AQVList<int>& sideFaces, int sheet, AQVOrderedMap<int, int>& map) {
    QVTagList edges;
    QVBody(sheet).GetAllEdges(edges);
    for (int i = 0; i < edges.GetCount(); ++i) {
        const QVPosition middle = QVEdge(edges[i]).GetMidPos();
        int best = 0;
        double nearest = 1e30;
        for (int k = 0; k < sideFaces.GetCount(); ++k) {
            const QVFace face(sideFaces[k]);
            QVPosition onSurface;
            const MDLSurface surface(GetSurfaceOfFace(face).GetTag());
            // The surface is unbounded, so this only sorts out faces whose surface misses the
            // point; several faces on one surface can all pass.
            if (surface.GetClosestPoint(middle, onSurface).GetValue() != 1 || !(onSurface == middle)) continue;
            // A planar face is taken at once and ends the search, even if a curved face was
            // already noted.
            if (IsPlanarFace(face)) {
                best = sideFaces[k];
                break;
            }
            // Among curved faces the distance to the bounded face decides: with 0.5 and then 0.0
            // the second wins. A tie within the tolerance keeps the earlier face, and a negative
            // distance is ignored.
            const double d = face.GetDistanceTo(middle);
            if (d >= 0.0 && d < nearest - QV_RESABS) {
                nearest = d;
                best = sideFaces[k];
            }
        }
        map.SetAt(edges[i], best);
    }
    return 1;
}

// Derives the end faces from the side faces already stored on the boss, so SetCSFs must come
// first. Unless the sides form exactly one connected region, the boss gets an empty list.
void SetBossEndFaces(CMfgMillingFeature* boss) {
    AQVList<int> sides, ends;
    boss->GetCSFs(sides);
    AQVList<QVRegion*> sets;
    GroupFacesIntoRegions(sides, sets, 1);
    if (sets.GetCount() == 1 && sets[0]) {
        for (int l = 0; l < sets[0]->GetBoundaryList().GetCount(); ++l) {
            const QVBoundary* loop = sets[0]->GetBoundaryList()[l];
            if (!loop) continue;
            // A boundary counts only if all its edges are convex and lead to one and the same
            // planar face; an empty boundary fails from the start.
            int endFace = 0, passes = loop->GetCount() > 0;
            for (int i = 0; i < loop->GetCount() && passes; ++i) {
                const QVFin* fin = (*loop)[i];
                const QVCoEdge coedge = fin ? fin->GetCoEdge() : QVCoEdge();
                const QVFace across = coedge.IsNull() ? QVFace() : coedge.GetAdjacentFace();
                passes = !coedge.IsNull() && coedge.GetConvexity() == 0 && !across.IsNull() && IsPlanarFace(across) &&
                         (endFace == 0 || endFace == across.GetTag());
                if (passes) endFace = across.GetTag();
            }
            if (passes && endFace) ends.AddUnique(endFace);
        }
    }
    DeleteRegionList(sets);
    boss->SetCEFs(ends);
}

// Returns 1 if every profile edge is convex, -1 if none is and 0 for a mixture: of four edges,
// four convex give 1, three give 0. An empty map gives 1.
int ClassifyProfileEdges(const AQVOrderedMap<int, int>& edgeFaces, const AQVOrderedMap<int, int>& edgeEdges) {
    int total = 0, convex = 0;
    for (auto pos = edgeFaces.GetStartPosition(); pos;) {
        int sheetEdge = 0, face = 0;
        edgeFaces.GetNextAssoc(pos, sheetEdge, face);
        ++total;
        int modelEdge = 0;
        if (!edgeEdges.Lookup(sheetEdge, modelEdge) || modelEdge == 0 || face == 0) continue;
        const QVCoEdge first = GetEdgeFirstCoEdge(QVEdge(modelEdge));
        // Convexity is read from the coedge that lies on the mapped side face; if neither of the
        // two does, the edge counts as not convex.
        for (const QVCoEdge& coedge : {first, first.IsNull() ? QVCoEdge() : GetPartnerCoEdge(first)}) {
            if (coedge.IsNull() || coedge.GetFace().GetTag() != face) continue;
            // Convex or smooth convex.
            const int code = coedge.GetConvexity();
            if (code == 0 || code == 2) ++convex;
            break;
        }
    }
    if (convex == total) return 1;
    return convex == 0 ? -1 : 0;
}

// Compares the first side face's normal with the direction pointing away from the axis through the
// top profile position. With axis z, top (0,0,10) and face point (5,0,4), the foot is (0,0,4) and
// the outward direction (1,0,0); a normal of (1,0,0) is accepted, (-1,0,0) refused. A boss without
// side faces is refused too.
int IsOutwardBoss(CMfgMillingFeature* boss) {
    AQVList<int> sides;
    boss->GetCSFs(sides);
    if (sides.GetCount() == 0) return 0;
    const QVFace first(sides[0]);
    const QVPosition inside = GetFaceInteriorPoint(first);
    QVPosition top;
    boss->GetTopProfilePosition(top);
    double axis[3];
    boss->GetDirection(axis);
    const QVVector a = normalise(QVVector(axis[0], axis[1], axis[2]));
    const QVPosition foot = top + ((inside - top) % a) * a;
    const QVVector u = normalise(inside - foot);
    return QVVector(first.GetNormalAtPos(inside)) % u > QV_RESABS ? 1 : 0;
}

int MapSweepToBoss(TurnRegionResidualContext&, WQCSweepFeature* sweep, CMfgMillingFeature* boss) {
    boss->SetCategory(1);
    int top = 0, bottom = 0, path = 0;
    const int complete = GetBossSheetsAndPath(sweep, top, bottom, path);
    // The boss owns the sheets from here on, also when it is refused (and deleted with them).
    boss->SetTopProfileSheet(top);
    boss->SetBottomProfileSheet(bottom);
    if (path) boss->SetPathWireBody(path);
    if (!complete || top == 0 || bottom == 0) return 0;
    QVPosition topPosition, bottomPosition;
    boss->GetTopProfilePosition(topPosition);
    boss->GetBottomProfilePosition(bottomPosition);
    // The axis points from bottom to top: positions (0,0,0) and (0,0,12) give direction (0,0,1)
    // and depth 12.
    const QVUnitVector axis = normalise(topPosition - bottomPosition);
    const double direction[3] = {axis.x(), axis.y(), axis.z()};
    boss->SetAxis(direction);
    boss->SetMaxDepth(topPosition.distance(bottomPosition));
    boss->SetVolumeType(2);
    boss->SetCSFs(sweep->GetFaces());
    SetBossEndFaces(boss);
    AQVOrderedMap<int, int> topMap, bottomMap;
    MapSheetEdgesToFaces(sweep->GetFaces(), top, topMap);
    MapSheetEdgesToFaces(sweep->GetFaces(), bottom, bottomMap);
    boss->SetTopEdgeFaceMap(topMap);
    boss->SetBottomEdgeFaceMap(bottomMap);
    boss->SetExtrusion(1);
    boss->SetSubType(0);
    CMfgMillingFeatureParameterizer parameterizer;
    CMfgShape* topShape = nullptr;
    CMfgShape* bottomShape = nullptr;
    parameterizer.CreateMfgShapeFromFace(QVBody(top).GetFirstFace(), topShape);
    parameterizer.CreateMfgShapeFromFace(QVBody(bottom).GetFirstFace(), bottomShape);
    boss->SetTopShape(topShape);
    boss->SetBottomShape(bottomShape);
    parameterizer.ComputeEdgeEdgeMap(boss, 1);
    parameterizer.ComputeEdgeEdgeMap(boss, 0);
    AQVOrderedMap<int, int> topEdges, bottomEdges;
    boss->GetTopEdgeEdgeMap(topEdges);
    boss->GetBottomEdgeEdgeMap(bottomEdges);
    const int t = ClassifyProfileEdges(topMap, topEdges);
    const int b = ClassifyProfileEdges(bottomMap, bottomEdges);
    if (t == -1 && b == 1 && std::fabs(boss->GetDraftAngle()) < QV_RESABS) parameterizer.FlipMillingFeature(boss);
    // Both profiles convex give 3, both without a convex edge 2, and everything else 1, including
    // the flipped case above.
    boss->SetEndType(t == 1 && b == 1 ? 3 : (t == -1 && b == -1 ? 2 : 1));
    return IsOutwardBoss(boss);
}

int RecognizeSweepBoss(TurnRegionResidualContext& context, const AQVList<int>& faces) {
    SweepRecognizerSettings settings;
    settings.SetTolerance(0.01);
    WQCSweepFeature* sweep = nullptr;
    QVOutcome status(0);
    if (faces.GetCount() > 0) status = aqv_sweep_recognize(faces, &sweep, &settings);
    if (aqv_status_ok(status) && sweep) {
        CMfgFeatureFactory factory;
        auto* boss = dynamic_cast<CMfgMillingFeature*>(factory.CreateFeature(8, nullptr));
        const int accepted = boss && MapSweepToBoss(context, sweep, boss);
        // The sweep's sheets are the caller's: those no boss took go with the sweep.
        for (int sheet : {sweep->GetStartSheet(), sweep->GetEndSheet()}) {
            // Compared with both slots, because area decides which sheet became the top. This must
            // run while the boss still exists, as a refused one is deleted below.
            const int taken = boss && (boss->GetTopProfileSheet() == sheet || boss->GetBottomProfileSheet() == sheet);
            if (sheet != 0 && !taken && MDLIsEntity(sheet)) QVBody(sheet).DeleteBody();
        }
        if (accepted) {
            context.newFeatures.AddTail(boss);
        } else {
            if (boss) UnlinkFeatureFromRelatives(boss);
            delete boss;
            // A refused boss turns the successful recognition into a failure, so the function
            // answers 0.
            status = QVOutcome(make_category_error_code(QV_BASE_CATEGORY, 0));
        }
    } else if (sweep) {
        // A failed recognition can still hand back a sweep; no boss was made from it, so its
        // sheets are deleted here.
        for (int sheet : {sweep->GetStartSheet(), sweep->GetEndSheet()})
            if (sheet != 0 && MDLIsEntity(sheet)) QVBody(sheet).DeleteBody();
    }
    delete sweep;
    return aqv_status_ok(status) ? 1 : 0;
}
