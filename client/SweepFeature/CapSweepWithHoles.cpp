// A hollow sweep between two cap faces with holes: the outer wall and every inner wall are each
// recognized as a sweep, each inner wall's path must run at a constant distance from the outer
// wall's, and the holes are cut out of the outer wall's profile sheets.
//
// The inner walls' features, the hole sheets and a profile sheet replaced by a cap's sheet are
// deleted with their bodies and curves once they have served; a feature given up on the way goes
// with its sheets and curves.
#include <cmath>

#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "SweepFeature/SweepSectionSupport.h"
#include "SweepFeature/WQCSweepFeature.h"
#include "SweepFeature/WQCSweepRecognizer.h"
#include "geometry/QVTolerance.h"
#include "modelutil/TopologyAccessors.h"

using namespace sweep_section;

namespace {

// The parameter of the curve's closest point to the position; 0 when it cannot be had.
int ClosestOnCurve(const QVCurve& curve, const QVPosition& p, QVPosition& closest, double& t) {
    return curve.GetClosestPoint(p, closest, &t).IsOk() ? 1 : 0;
}

// 1 when the piece of curve A between its two points keeps one distance from the piece of curve B
// between its two points, within the relative tolerance: every sample of A lies that far from B,
// its nearest point on B lies within B's piece, and the ends of the pieces face each other.
int IsConstantOffsetPiece(const QVCurve& a, const QVPosition& sa, const QVPosition& ea, const QVCurve& b,
                          const QVPosition& sb, const QVPosition& eb, double tolerance) {
    if (a.IsNull() || b.IsNull()) return 0;
    double ta0 = 0.0, ta1 = 0.0, tb0 = 0.0, tb1 = 0.0;
    QVPosition c;
    if (!ClosestOnCurve(a, sa, c, ta0) || !ClosestOnCurve(a, ea, c, ta1)) return 0;
    if (!ClosestOnCurve(b, sb, c, tb0) || !ClosestOnCurve(b, eb, c, tb1)) return 0;
    const double lowB = std::fmin(tb0, tb1) - 1e-9, highB = std::fmax(tb0, tb1) + 1e-9;
    const int samples = 9;
    double reference = -1.0;
    for (int i = 0; i < samples; ++i) {
        QVPosition p;
        QVUnitVector tangent;
        if (!a.EvalAtParam(ta0 + (ta1 - ta0) * i / (samples - 1), p, tangent).IsOk()) return 0;
        QVPosition q;
        double t = 0.0;
        if (!ClosestOnCurve(b, p, q, t)) return 0;
        // A closed piece (one point for both ends) spans the whole curve.
        if (sb.distance(eb) > QV_RESABS && (t < lowB || t > highB)) return 0;
        const double d = p.distance(q);
        if (reference < 0.0) {
            reference = d;
            continue;
        }
        if (std::fabs(d - reference) > tolerance * std::fmax(reference, QV_RESABS)) return 0;
    }
    return 1;
}

}  // namespace

void WQCSweepRecognizer::DeleteSweepFeature(WQCSweepFeature* feature) { delete feature; }

int WQCSweepRecognizer::CollectLoopSideFaces(const AQVList<int>& caps, const QVLoop& loop, AQVList<int>& out) {
    out.RemoveAll();
    if (loop.IsNull() || caps.GetCount() != 2) return 0;
    QVTagList across;
    loop.GetAdjacentFaces(across);
    AQVList<int> ring;
    for (int i = 0; i < across.num_entry(); ++i)
        if (across[i] != caps[0] && across[i]) ring.AddUnique(across[i]);
    out.AddAll(ring);
    // Each ring adds faces not yet collected, so the body's faces bound the rings.
    while (ring.GetCount() > 0) {
        AQVList<int> next;
        for (int i = 0; i < ring.GetCount(); ++i) {
            QVTagList around;
            GetAdjacentFacesByLoop(QVFace(ring[i]), around, nullptr, nullptr);
            for (int k = 0; k < around.num_entry(); ++k) {
                const int face = around[k];
                if (!face || face == caps[0] || face == caps[1] || out.Find(face)) continue;
                next.AddUnique(face);
            }
        }
        out.AddAll(next);
        ring = next;
    }
    return out.GetCount() > 0 ? 1 : 0;
}

int WQCSweepRecognizer::MatchOffsetSketches(const AQVList<WQCSweepSketch*>& first,
                                            const AQVList<WQCSweepSketch*>& second, double tolerance) {
    AQVList<WQCSweepSketch*> searched = first;
    AQVList<WQCSweepSketch*> walked = second;
    if (first.GetCount() < second.GetCount()) {
        searched = second;
        walked = first;
    }
    for (int i = 0; i < walked.GetCount(); ++i) {
        const WQCSweepSketch* w = walked[i];
        if (!w) return 0;
        int match = -1;
        for (int k = 0; k < searched.GetCount() && match < 0; ++k) {
            const WQCSweepSketch* s = searched[k];
            if (!s) return 0;
            if (IsConstantOffsetPiece(QVCurve(w->GetCurveTag()), QVPosition(w->GetStart()), QVPosition(w->GetEnd()),
                                      QVCurve(s->GetCurveTag()), QVPosition(s->GetStart()), QVPosition(s->GetEnd()),
                                      tolerance))
                match = k;
        }
        if (match < 0) return 0;
        searched.Remove(searched[match]);
    }
    return 1;
}

void WQCSweepRecognizer::GetSingleFacePlane(const QVBody& body, QVVector& normal, QVPosition& point) {
    if (body.IsNull() || body.GetNumFaces() != 1) return;
    const QVFace face = body.GetFirstFace();
    int kind = 5, approximated = 0;
    GetFaceSurfaceKindAndApprox(face, kind, approximated);
    if (kind != 0) return;
    QVUnitVector n;
    if (!GetPlaneSurfaceParams(GetSurfaceOfFace(face), point, n)) return;
    normal = face.GetPlaneNormal();
}

int WQCSweepRecognizer::RecognizeCapSweepWithHoles(const AQVList<int>& faces, WQCSweepFeature** out) {
    if (faces.GetCount() != 2) return 0;
    const double tolerance = settings.GetTolerance();
    const QVFace startCap(faces[0]);
    const QVFace endCap(faces[1]);
    QVTagList startOuter, startInner, endOuter, endInner;
    GetFaceOuterInnerLoops(startCap, &startOuter, &startInner);
    GetFaceOuterInnerLoops(endCap, &endOuter, &endInner);
    if (startOuter.num_entry() != 1) return 0;
    AQVList<int> sides;
    if (!CollectLoopSideFaces(faces, QVLoop(startOuter[0]), sides) || sides.GetCount() == 0) return 0;
    endFaces = faces;
    shellFaces = sides;
    settings.SetEndFaceCheck(0);
    WQCSweepFeature* outer = nullptr;
    if (!RecognizeRegions(sides, &outer) || !outer) return 0;

    QVBody profileBody(outer->GetStartSheet());
    QVBody secondBody(outer->GetEndSheet());
    QVVector profileNormal, endNormal;
    QVPosition profilePoint, endPoint;
    if (!profileBody.IsNull()) GetSingleFacePlane(profileBody, profileNormal, profilePoint);
    if (!secondBody.IsNull()) GetSingleFacePlane(secondBody, endNormal, endPoint);
    AQVList<int> accumulated = outer->GetFaces();
    const auto giveUp = [&]() {
        outer->SetStartSheet(profileBody.GetTag());
        outer->SetEndSheet(secondBody.GetTag());
        DiscardSweepFeature(outer);
        return 0;
    };

    for (int i = 0; i < startInner.num_entry(); ++i) {
        AQVList<int> wall;
        if (!CollectLoopSideFaces(faces, QVLoop(startInner[i]), wall) || wall.GetCount() == 0) return giveUp();
        WQCSweepFeature* inner = nullptr;
        if (!RecognizeRegions(wall, &inner) || !inner) return giveUp();
        int matched = MatchOffsetSketches(inner->GetSketches(), outer->GetSketches(), tolerance);
        if (!matched) {
            AQVList<WQCSweepSketch*> reversed;
            for (int k = inner->GetSketches().GetCount() - 1; k >= 0; --k) reversed.Append(inner->GetSketches()[k]);
            matched = MatchOffsetSketches(reversed, outer->GetSketches(), tolerance);
        }
        if (!matched) {
            DiscardSweepFeature(inner);
            return giveUp();
        }
        for (int k = 0; k < inner->GetFaces().GetCount(); ++k) accumulated.AddUnique(inner->GetFaces()[k]);
        DiscardSweepFeature(inner);

        // The hole's own profiles at the two profile planes, cut out of the outer wall's sheets.
        const auto cutHole = [&](const QVFace& cap, const QVTagList& capInner, const QVVector& normal,
                                 const QVPosition& point, QVBody& sheet) {
            if (sheet.IsNull() || i >= capInner.num_entry()) return;
            QVTagList across;
            QVLoop(capInner[i]).GetAdjacentFaces(across);
            AQVList<int> holeFaces;
            for (int k = 0; k < across.num_entry(); ++k)
                if (across[k] && across[k] != cap.GetTag()) holeFaces.AddUnique(across[k]);
            // The section plane passes through the hole's own loop: a wall of one face closed on
            // itself is cut from a point on it, which the plane's point need not be.
            QVPosition at = point;
            const QVCoEdge first = QVLoop(capInner[i]).GetFirstCoEdge();
            const QVUnitVector unit = normalise(normal);
            if (!first.IsNull() && !(unit == QVNullVector)) {
                const QVPosition onLoop = GetCoEdgeStartPos(first);
                at = onLoop - QVVector(unit) * ((onLoop - point) % QVVector(unit));
            }
            QVBody hole;
            if (!GetProfileBody(holeFaces, at, normal, hole) || hole.IsNull()) return;
            if (!sheet.TrySubtract(hole)) {
                DeleteBodyIfAlive(sheet);
                sheet = CreateFaceSheetBody(cap);
            }
            DeleteBodyIfAlive(hole);
        };
        cutHole(startCap, startInner, profileNormal, profilePoint, profileBody);
        cutHole(endCap, endInner, endNormal, endPoint, secondBody);
    }

    QVTagList all;
    GetBodyOfFace(startCap).GetAllFaces(all);
    if (accumulated.GetCount() + 2 != all.num_entry()) return giveUp();
    outer->SetFaces(accumulated);
    outer->SetStartSheet(profileBody.GetTag());
    outer->SetEndSheet(secondBody.GetTag());
    if (out)
        *out = outer;
    else
        DiscardSweepFeature(outer);
    return 1;
}
