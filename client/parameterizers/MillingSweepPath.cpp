// The sweep path of a milling feature along the guide edge of its sweep.
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCurve.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "geometry/QVInterval.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"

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
