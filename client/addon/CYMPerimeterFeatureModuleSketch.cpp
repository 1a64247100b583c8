// Sketches drawn as straight segments of a host 3-D sketch entity.
#include <cmath>
#include <cstdlib>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/FaceLoopQueries.h"
#include "MIL/para/MDL/QVCurve.h"
#include "addon/CYMPerimeterFeatureModule.h"
#include "featuremodel/QVSketch.h"
#include "geometry/QVInterval.h"
#include "geometry/QVTolerance.h"
#include "interfaces/IKIVUEnt.h"

namespace {

const float kSketchDrawGreen[4] = {0.0f, 1.0f, 0.0f, 1.0f};

// The curve point nearest p with its parameter; p itself and 0 when the kernel finds none.
QVPosition SketchDrawClosest(const MILCurve& curve, const QVPosition& p, double& t) {
    // Both outputs get their fallback values before the query runs, so a caller has a defined
    // point and parameter even when the kernel finds nothing.
    QVPosition closest = p;
    t = 0.0;
    if (!GetClosestPointOnCurve(curve, p, closest, &t)) closest = p;
    return closest;
}

// The point between start and end that a circle or an ellipse was built through (from its own
// definition, which copies of a sketch keep); the base middle for other entities.
QVPosition SketchDrawMiddle(const QVSketchEntity& entity) {
    // GetMidPos fills mid first, so an entity that is neither a circle nor an ellipse keeps that
    // value. For those two kinds GetDefinition replaces it; the other outputs are needed only to
    // make the call.
    QVPosition centre, major, minor, start, end, mid = entity.GetMidPos();
    if (auto* circle = dynamic_cast<const QVSketchCircle*>(&entity)) circle->GetDefinition(centre, start, end, mid);
    if (auto* ellipse = dynamic_cast<const QVSketchEllipse*>(&entity))
        ellipse->GetDefinition(centre, major, minor, start, end, mid);
    return mid;
}

// 30 segments and one more per unit of the parameter span, truncated.
int SketchDrawCount(double span) { return 30 + static_cast<int>(std::fabs(span)); }

}  // namespace

void CYMPerimeterFeatureModule::AddSketchLine(const QVPosition& start, const QVPosition& end, IKIVUEnt* drawing) {
    if (!drawing) return;
    // The entity takes its six coordinates in one run: start x, y, z, then end x, y, z.
    const double points[6] = {start.x(), start.y(), start.z(), end.x(), end.y(), end.z()};
    drawing->CreateSketchEntity(101, points);
}

void CYMPerimeterFeatureModule::DrawSketch(const QVSketch& sketch, IKIVUEnt* drawing) {
    if (!drawing) return;
    AQVList<QVSketchEntity*> entities;
    sketch.GetEntities(entities);
    // Colour and material are set once, before the loop, because the segments of all entities go
    // into this one drawing.
    drawing->SetColor(kSketchDrawGreen);
    drawing->SetOwnMaterial(1);
    for (int i = 0; i < entities.GetCount(); ++i) {
        const QVSketchEntity* entity = entities[i];
        if (!entity) continue;
        switch (entity->GetType()) {
        case 2: DrawSketchLine(*entity, drawing); break;
        case 3: DrawSketchCircle(*entity, drawing); break;
        case 4: DrawSketchEllipse(*entity, drawing); break;
        case 0:
        case 5: DrawSketchCurve(*entity, drawing); break;
        default: break;  // points
        }
    }
}

// The type code alone does not prove the class. When the cast fails, the end points known to the
// base class give the segment instead.
void CYMPerimeterFeatureModule::DrawSketchLine(const QVSketchEntity& entity, IKIVUEnt* drawing) {
    if (auto* line = dynamic_cast<const QVSketchLine*>(&entity)) {
        QVPosition start, end;
        line->GetEnds(start, end);
        AddSketchLine(start, end, drawing);
    } else {
        AddSketchLine(entity.GetStartPos(), entity.GetEndPos(), drawing);
    }
}

// Equal ends mean a full circle, drawn as a closed polygon of 36 sides. Different ends mean an
// arc, and the point it was built through then decides which way round is drawn. A zero curve tag
// leaves nothing to evaluate, so the entity is skipped.
void CYMPerimeterFeatureModule::DrawSketchCircle(const QVSketchEntity& entity, IKIVUEnt* drawing) {
    if (!drawing || !entity.GetCurveTag()) return;
    const QVCurve curve(entity.GetCurveTag());
    const QVPosition start = entity.GetStartPos();
    const QVPosition end = entity.GetEndPos();
    if (start != end) {
        DrawRefinedArc(curve, start, end, SketchDrawMiddle(entity), drawing);
        return;
    }
    // Starting at the parameter of the start point, not at 0, puts the first corner there. Each
    // step is a 36th of a full turn, ten degrees, so the last step closes the polygon. This relies
    // on the curve's parameter being an angle in radians.
    double t = 0.0;
    QVPosition previous = SketchDrawClosest(curve, start, t);
    const double step = 6.28318530717958 / 36;
    for (int i = 0; i < 36; ++i) {
        t += step;
        const QVPosition next = EvalCurveAt(curve, t);
        AddSketchLine(previous, next, drawing);
        previous = next;
    }
}

// Refines by halving: the middle of each chord is moved to the nearest curve point and inserted
// between its ends. The list grows from 3 points to 5, 9 and 17, which gives 16 segments. Without
// the middle point, start and end alone could not tell an arc from its complement.
void CYMPerimeterFeatureModule::DrawRefinedArc(const MILCurve& curve, const QVPosition& start, const QVPosition& end,
                                               const QVPosition& middle, IKIVUEnt* drawing) {
    if (!drawing || !curve.GetTag()) return;
    AQVList<QVPosition> points;
    points.Append(start);
    points.Append(middle);
    points.Append(end);
    for (int pass = 0; pass < 3; ++pass) {
        int k = 0;
        for (int j = 0; j < (2 << pass); ++j) {
            // These are copies, not references, because the insertion below changes the list they
            // come from.
            const QVPosition a = points[k], b = points[k + 1];
            const QVPosition half((a.x() + b.x()) / 2, (a.y() + b.y()) / 2, (a.z() + b.z()) / 2);
            double t = 0.0;
            points.InsertAt(SketchDrawClosest(curve, half, t), k + 1);
            // Steps over the end just used and the point just inserted, so k again marks the start
            // of an unsplit chord.
            k += 2;
        }
    }
    for (int i = 0; i + 1 < points.GetCount(); ++i) AddSketchLine(points[i], points[i + 1], drawing);
}

void CYMPerimeterFeatureModule::SampleCurve(const MILCurve& curve, double t1, double t2, int count,
                                            IKIVUEnt* drawing) {
    // A count of zero would divide by zero in the step below.
    if (!drawing || count <= 0) return;
    const QVCurve sampled(curve);
    QVPosition previous = EvalCurveAt(sampled, t1);
    const double step = (t2 - t1) / count;
    for (int i = 1; i <= count; ++i) {
        // Each parameter is computed from t1, so rounding does not add up along the curve. When t2
        // is below t1 the step is negative and the curve is walked backwards.
        const QVPosition next = EvalCurveAt(sampled, t1 + i * step);
        AddSketchLine(previous, next, drawing);
        previous = next;
    }
}

void CYMPerimeterFeatureModule::DrawSketchEllipse(const QVSketchEntity& entity, IKIVUEnt* drawing) {
    if (!drawing || !entity.GetCurveTag()) return;
    const QVCurve curve(entity.GetCurveTag());
    double t1 = 0.0, t2 = 0.0, t3 = 0.0;
    const QVPosition start = SketchDrawClosest(curve, entity.GetStartPos(), t1);
    const QVPosition end = SketchDrawClosest(curve, entity.GetEndPos(), t2);
    SketchDrawClosest(curve, SketchDrawMiddle(entity), t3);
    const double eps = QV_RESABS;
    // The middle must lie between the ends; otherwise the arc runs the other way round.
    if (!((t1 + eps < t3 && t3 + eps < t2) || (t2 < t3 - eps && t3 < t1 - eps))) {
        t1 += 3.14159265358979;
        t2 += 3.14159265358979;
    }
    if (start != end) {
        // The count grows with the span in either direction: a quarter turn of 1.57 gives 31
        // segments, a full turn of 6.28 gives 36.
        SampleCurve(curve, t1, t2, SketchDrawCount(t2 - t1), drawing);
        return;
    }
    // Coinciding ends mean the entire ellipse, so the range comes from the curve itself; without
    // one nothing is drawn.
    QVInterval whole;
    if (!GetCurveInterval(curve, whole)) return;
    SampleCurve(curve, whole.low(), whole.high(), SketchDrawCount(whole.length()), drawing);
}

void CYMPerimeterFeatureModule::DrawSketchCurve(const QVSketchEntity& entity, IKIVUEnt* drawing) {
    if (!drawing || !entity.GetCurveTag()) return;
    const QVCurve curve(entity.GetCurveTag());
    double t1 = 0.0, t2 = 0.0;
    SketchDrawClosest(curve, entity.GetStartPos(), t1);
    SketchDrawClosest(curve, entity.GetEndPos(), t2);
    // Parameters are compared here, not points. Ends that project to the same parameter would give
    // an empty range, so the curve's whole interval is sampled instead.
    if (t1 != t2) {
        SampleCurve(curve, t1, t2, SketchDrawCount(t2 - t1), drawing);
        return;
    }
    QVInterval whole;
    if (!GetCurveInterval(curve, whole)) return;
    SampleCurve(curve, whole.low(), whole.high(), SketchDrawCount(whole.length()), drawing);
}
