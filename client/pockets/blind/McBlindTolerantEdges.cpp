// Tolerant edges keep their geometry on their coedges only: their lengths and sample curves are
// taken from the coedge so that no query goes to the edge's missing curve.
#include "MIL/para/MDL/QVCurve.h"
#include "modelutil/TopologyAccessors.h"
#include "pockets/blind/McBlindPocketRecognizer.h"

double GetCoEdgeCurveLength(const QVCoEdge& coedge) {
    if (coedge.IsNull())
        return 0.0;
    const QVEdge edge = coedge.GetEdge();
    if (edge.IsNull())
        return 0.0;
    if (!edge.GetCurve().IsNull())
        return McPocketRunCache::GetEdgeLength(edge);
    double t0 = 0.0;
    double t1 = 0.0;
    if (coedge.GetStartEndParamsPos(&t0, &t1, nullptr, nullptr).GetValue() != 1)
        return 0.0;
    const QVCurve curve = coedge.GetCurve();
    return curve.IsNull() ? 0.0 : curve.GetLength(t0, t1);
}

int GetEdgeSamplingCurve(const QVEdge& edge, MILCurve& curve, double& t0, double& t1) {
    if (edge.IsNull())
        return 0;
    curve = edge.GetCurve();
    if (!curve.IsNull()) {
        t0 = edge.GetStartParam().GetValue();
        t1 = edge.GetEndParam().GetValue();
        return 1;
    }
    const QVCoEdge coedge = GetEdgeFirstCoEdge(edge);
    if (coedge.IsNull() || coedge.GetStartEndParamsPos(&t0, &t1, nullptr, nullptr).GetValue() != 1)
        return 0;
    curve = coedge.GetCurve();
    return curve.IsNull() ? 0 : 1;
}
