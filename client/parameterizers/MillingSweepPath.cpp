// Wall draft, sub-type and sweep path of milling features: the walls' taper, the kinds of an
// extrusion's walls or the curve of the sweep's guide edge, and the path along that edge.
#include <cmath>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCurve.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "geometry/QVInterval.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"
#include "parameterizers/QVPocketParameterizer.h"
#include "parameterizers/QVSweepParameterizer.h"
#include "parameterizers/QVUtilPocketFeature.h"
#include "profiles/QVFaceUtil.h"

int CMfgMillingFeatureParameterizer::SetSweepPathFromGuideEdge(CMfgMillingFeature* feature, const QVEdge& guide) {
    if (!feature || guide.IsNull()) return 0;
    QVPosition s, e;
    if (GetEdgeEndPoints(guide, &s, &e) != 2) return 0;
    QVCurve k = GetCurveOfEdge(guide);
    QVInterval interval;
    if (k.IsNull() || !GetCurveInterval(k, interval, &s, &e)) return 0;
    AQVList<int> ends;
    feature->GetFaceIds6(ends);
    if (ends.GetCount() == 0) return 0;
    const MILFace f(ends[0]);
    const MILResult<QVPosition> cs = f.GetClosestPointOn(s), ce = f.GetClosestPointOn(e);
    const double ds = s.distance(cs.GetValue()), de = e.distance(ce.GetValue());
    QVCurve reversed;
    if (de < ds) {
        reversed = k.GetReversed();
        if (!reversed.IsNull()) {
            k = reversed;
            if (!GetCurveInterval(k, interval, &e, &s)) {
                DeleteCurveEntity(reversed);
                return 0;
            }
        }
    }
    QVBody wire;
    const int made = MakeCurveWireBody(k, interval, wire) && !wire.IsNull();
    // The wire holds its own curve: the reversed copy made here is not needed after it.
    if (!reversed.IsNull()) DeleteCurveEntity(reversed);
    if (!made) return 0;
    feature->SetPathWireBody(wire.GetTag());
    return 1;
}

namespace {

// The wall faces whose surface kinds decide an extrusion's sub-type: CSF then SFF, each once; 3
// for a wall of a kind other than plane, cylinder or cone, extrusion and revolution, else 0.
int SweepPathWallKindSubType(CMfgMillingFeature* feature) {
    AQVList<int> walls;
    feature->GetCSFs(walls);
    feature->GetSFFs(walls);
    QVFaceUtil util;
    for (int i = 0; i < walls.GetCount(); ++i) {
        const int k = util.GetFaceSimplifiedTypeCached(walls[i]);
        if (k != 0 && k != 1 && k != 5 && k != 6) return 3;
    }
    return 0;
}

// The pocket record of the sweep-edge search: walls CSF; SSF and VSF; floors CEF; SEF; wall
// blends SFF; end blends TFF and BFF.
QVUtilPocketFeature* SweepPathRecord(CMfgMillingFeature* feature) {
    AQVList<int> walls, second, floors, ends, wallBlends, endBlends;
    feature->GetCSFs(walls);
    feature->GetSSFs(second);
    feature->GetVSFs(second);
    feature->GetCEFs(floors);
    feature->GetSEFs(ends);
    feature->GetSFFs(wallBlends);
    feature->GetTFFs(endBlends);
    feature->GetBFFs(endBlends);
    return new QVUtilPocketFeature(walls, second, floors, ends, wallBlends, endBlends, 0);
}

// The guide edge of the feature's sweep; the null edge when none is found.
QVEdge SweepPathGuideEdge(CMfgMillingFeature* feature, int* found) {
    QVUtilPocketFeature* record = SweepPathRecord(feature);
    QVEdge guide;
    const int ok = QVSweepParameterizer().FindSweepEdge(record, guide, nullptr, nullptr, 0);
    delete record;
    if (found) *found = ok;
    return ok ? guide : QVEdge();
}

// The sub-type from the guide edge's curve kind: for features other than pockets and bosses a
// curved guide gives sub-type 1 and a null axis, a straight one 0; pockets and bosses keep theirs
// unless the guide is straight.
void SweepPathSubTypeFromGuide(CMfgMillingFeature* feature, const QVEdge& guide) {
    const int k = GetEdgeCurveKind(guide);
    const int type = feature->GetType();
    if (type != 4 && type != 8) {
        if (k != 0) {
            const double none[3] = {0.0, 0.0, 0.0};
            feature->SetSubType(1);
            feature->SetAxis(none);
        } else {
            feature->SetSubType(0);
        }
    } else if (k == 0) {
        feature->SetSubType(0);
    }
}

}  // namespace

int CMfgMillingFeatureParameterizer::ComputeWallDraft(CMfgMillingFeature* feature) {
    if (!feature || feature->GetType() == 5) return 0;
    AQVList<int> walls, second, floors, ends, wallBlends, endBlends;
    feature->GetCSFs(walls);
    feature->GetVSFs(walls);
    feature->GetSSFs(second);
    feature->GetCEFs(floors);
    feature->GetSEFs(ends);
    feature->GetSFFs(wallBlends);
    feature->GetTFFs(endBlends);
    feature->GetBFFs(endBlends);
    QVUtilPocketFeature* record = new QVUtilPocketFeature(walls, second, floors, ends, wallBlends, endBlends, 0);
    double raw[3] = {0.0, 0.0, 0.0};
    feature->GetDirection(raw);
    QVVector d(raw[0], raw[1], raw[2]);
    if (std::fabs(d.x()) < QV_RESABS && std::fabs(d.y()) < QV_RESABS && std::fabs(d.z()) < QV_RESABS) {
        delete record;
        return 0;
    }
    QVPocketParameterizer pp;
    QVPocketTaperInfo* taper = new QVPocketTaperInfo;
    const int ok = pp.ComputeWallTaper(record, d, taper);
    if (!taper->IsUniform() && feature->GetEndType() == 3) {
        // Planar walls of a through feature may taper by one angle about another axis.
        QVUnitVector axis(d.x(), d.y(), d.z());
        if (pp.ComputeConicalTaper(record, axis, taper)) {
            const double a[3] = {axis.x(), axis.y(), axis.z()};
            feature->SetAxis(a);
            double depth = 0.0;
            if (!pp.ComputeDepth(record, axis, depth, nullptr, nullptr)) depth = 0.0;
            feature->SetMaxDepth(depth);
        }
    }
    if (ok) {
        feature->SetDraftType(taper->IsUniform());
        if (taper->IsUniform()) {
            feature->SetDraftAngle(taper->GetTaperAngle());
        } else {
            AQVList<QVFaceTaperInfo*>& infos = *taper->GetFaceTaperInfos();
            for (int i = 0; i < infos.GetCount(); ++i) {
                const QVFaceTaperInfo* info = infos[i];
                if (!info) continue;
                auto* entry = new CMfgDraftEntry;
                entry->angle = info->GetTaperAngle();
                entry->face = info->GetFace().GetTag();
                entry->measured = info->IsMeasured();
                feature->AddDraftEntry(entry);
            }
        }
    }
    delete record;
    delete taper;
    return ok ? 1 : 0;
}

void CMfgMillingFeatureParameterizer::ComputeSweepSubType(CMfgMillingFeature* feature) {
    if (!feature) return;
    if (feature->GetExtrusion()) {
        feature->SetSubType(SweepPathWallKindSubType(feature));
        return;
    }
    int found = 0;
    const QVEdge guide = SweepPathGuideEdge(feature, &found);
    // A single swept wall bounded only by its two rims (a round post's cylinder) is found without
    // a guide edge: no edge, no sub-type from it.
    if (!found || guide.IsNull()) return;
    SweepPathSubTypeFromGuide(feature, guide);
}

void CMfgMillingFeatureParameterizer::ComputeSweepPath(CMfgMillingFeature* feature) {
    if (!feature) return;
    const QVEdge guide = SweepPathGuideEdge(feature, nullptr);
    if (guide.IsNull()) return;
    SetSweepPathFromGuideEdge(feature, guide);
}

void CMfgMillingFeatureParameterizer::ComputeSubTypeAndSweepPath(CMfgMillingFeature* feature) {
    if (!feature) return;
    // One search for the guide edge serves both the sub-type and the path.
    const QVEdge guide = SweepPathGuideEdge(feature, nullptr);
    if (feature->GetExtrusion()) {
        feature->SetSubType(SweepPathWallKindSubType(feature));
    } else {
        if (guide.IsNull()) return;
        SweepPathSubTypeFromGuide(feature, guide);
    }
    if (!guide.IsNull()) SetSweepPathFromGuideEdge(feature, guide);
}
