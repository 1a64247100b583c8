// Reversal of a milling feature, the end-face relation of two features and the narrowest width of
// a face.
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVBody.h"
#include "MIL/para/MDL/QVCurve.h"
#include "geometry/QVInterval.h"
#include "featuremodel/CMfgMillingFeature.h"
#include "modelutil/GeomUtil.h"
#include "modelutil/TopologyAccessors.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"

namespace {

// The path wire running the other way. The body's own reversal turns the edges of sheets only, so
// a wire whose edge it leaves as it was is made again over the reversed curve (the old wire is
// deleted); when that cannot be made the wire stays as it was.
int ReversePathWire(int path) {
    QVBody wire(path);
    QVPosition s0, e0;
    // The ends are read before the reversal because the body is changed in place and the old
    // direction could not be recovered afterwards.
    const int read = GetEdgeEndPoints(wire.GetFirstEdge(), &s0, &e0) == 2;
    wire.ReverseSheet();
    QVPosition s1, e1;
    // The new start equal to the old end shows that the reversal took effect. If the ends cannot
    // be read there is nothing to compare, and the wire is kept.
    if (!read || GetEdgeEndPoints(wire.GetFirstEdge(), &s1, &e1) != 2 || s1 == e0) return wire.GetTag();
    QVCurve reversed = GetCurveOfEdge(wire.GetFirstEdge()).GetReversed();
    if (reversed.IsNull()) return wire.GetTag();
    QVInterval interval;
    QVBody remade;
    // The old end and start are passed in exchanged order because the interval has to run along
    // the reversed curve.
    const int made = GetCurveInterval(reversed, interval, &e0, &s0) && MakeCurveWireBody(reversed, interval, remade) &&
                     !remade.IsNull();
    DeleteCurveEntity(reversed);
    if (!made) return wire.GetTag();
    // The old wire is deleted once its replacement exists, so the caller must store the returned
    // tag and drop the one it passed in.
    wire.DeleteBody();
    return remade.GetTag();
}

}  // namespace

// Turns the direction round and exchanges what belongs to the top with what belongs to the bottom.
// Both halves of a pair are read before either is written, as the first write would otherwise
// destroy the value the second one needs.
void CMfgMillingFeatureParameterizer::FlipMillingFeature(CMfgMillingFeature* feature) {
    if (!feature) return;
    double d[3] = {0, 0, 0};
    feature->GetDirection(d);
    const double reversed[3] = {-d[0], -d[1], -d[2]};
    feature->SetAxis(reversed);

    CMfgShape* topShape = feature->GetTopShape();
    CMfgShape* bottomShape = feature->GetBottomShape();
    feature->SetBottomShape(topShape);
    feature->SetTopShape(bottomShape);

    const int topSheet = feature->GetTopProfileSheet(), bottomSheet = feature->GetBottomProfileSheet();
    feature->SetBottomProfileSheet(topSheet);
    feature->SetTopProfileSheet(bottomSheet);

    // These maps are keyed by the edges of the profile sheets, so they have to change sides
    // together with the sheets. Moving one without the other would leave keys that are not on the
    // sheet.
    AQVOrderedMap<int, int> topEdges, bottomEdges, topFaces, bottomFaces;
    feature->GetTopEdgeEdgeMap(topEdges);
    feature->GetBottomEdgeEdgeMap(bottomEdges);
    feature->SetBottomEdgeEdgeMap(topEdges);
    feature->SetTopEdgeEdgeMap(bottomEdges);
    feature->GetTopProfile(topFaces);
    feature->GetBottomProfile(bottomFaces);
    feature->SetBottomEdgeFaceMap(topFaces);
    feature->SetTopEdgeFaceMap(bottomFaces);

    CMfgPtrList topBlends, bottomBlends;
    feature->GetTopFilletFeatures(topBlends);
    feature->GetBottomFilletFeatures(bottomBlends);
    feature->SetBottomFilletFeatures(topBlends);
    feature->SetTopFilletFeatures(bottomBlends);

    AQVList<int> tffs, bffs, ends5, ends6;
    feature->GetTFFs(tffs);
    feature->GetBFFs(bffs);
    feature->SetTFFs(bffs);
    feature->SetBFFs(tffs);

    // The wire's tag can change when it has to be rebuilt, so the result is stored even though the
    // path is the same curve.
    if (const int path = feature->GetPathWireBody()) feature->SetPathWireBody(ReversePathWire(path));

    feature->GetFaceIds5(ends5);
    feature->GetFaceIds6(ends6);
    feature->SetFaceIds5(ends6);
    feature->SetFaceIds6(ends5);
}

// Returns 1 when a CEF of the other feature is among this one's SEFs, 0 when a CSF of it is, and
// -1 for neither or a null feature. The CEFs are tried first, so they win when both match.
// Exchanging the arguments asks a different question.
int CMfgMillingFeatureParameterizer::CompareEndFaces(CMfgMillingFeature* feature, CMfgMillingFeature* other) {
    if (!feature || !other) return -1;
    AQVList<int> ends, floors, walls;
    feature->GetSEFs(ends);
    other->GetCEFs(floors);
    for (int i = 0; i < floors.GetCount(); ++i)
        if (ends.Find(floors[i])) return 1;
    other->GetCSFs(walls);
    for (int i = 0; i < walls.GetCount(); ++i)
        if (ends.Find(walls[i])) return 0;
    return -1;
}

// Takes, for each boundary coedge, the distance to its nearest opposite coedge and keeps the
// smallest: 6, 4 and 9 give 4. Coedges with nothing opposite do not count. A width of 0 comes with
// the return value 0.
int CMfgMillingFeatureParameterizer::ComputeMinimumFaceWidth(QVFace face, double& width) {
    QVTagList outer, inner;
    GetFaceLoopEdges(face, &outer, &inner);
    AQVList<int> coedges;
    for (int i = 0; i < outer.num_entry(); ++i) coedges.Append(outer[i]);
    for (int i = 0; i < inner.num_entry(); ++i) coedges.AddUnique(inner[i]);
    const GeomUtil util;
    double w = 0.0;
    int found = 0;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge c(coedges[i]);
        QVTagList opposite;
        util.FindOppositeCoEdges(c, &opposite, 1, 0, 0);
        if (opposite.num_entry() == 0) continue;
        double x = 0.0;
        if (util.FindNearestCoEdge(c, opposite, &x, nullptr).IsNull()) continue;
        // The flag lets the first distance in, since no positive distance is below the starting 0.
        if (!found || x < w) {
            w = x;
            found = 1;
        }
    }
    width = w;
    return w != 0.0 ? 1 : 0;
}
