// The generator's clean-up of one planar region sheet before it is stored in the profile sheet or
// turned. Sections, imprints and unions of sheets leave edges far shorter than the part's features
// and small notches where two sheets of almost the same extent meet; the notches at the corners of
// the outer loop are bridged and each run of short edges becomes one curve. Every replacement is
// tested against the edges it replaces: the rebuilt region must hold each of their points, so a
// clean-up can fill a notch but never cut a corner off the region, whose revolved body must still
// hold the part.
#include <algorithm>
#include <vector>

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/CurveGeometryQueries.h"
#include "MIL/para/MDL/QVEdge.h"
#include "MIL/para/MDL/QVLoop.h"
#include "modelutil/CoEdgeSamples.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/generator/GeneratorSupport.h"
#include "turning/generator/TqvTurnProfileGenerator.h"

namespace {

using namespace turngen;

// The stretches a replaced coedge is tested at: its ends and the points between.
constexpr int kGuardPieces = 4;

double EdgeLength(const QVCoEdge& coedge) { return coedge.GetTag() ? coedge.GetEdge().GetLength() : 0.0; }

// 1 when every point of the coedges lies on the sheet's first face to within the tolerance.
int SheetHoldsCoEdges(const QVBody& sheet, const std::vector<int>& coedges, double tolerance) {
    const QVFace face = sheet.GetTag() ? sheet.GetFirstFace() : QVFace();
    if (face.GetTag() == 0) return 0;
    for (const int tag : coedges) {
        const QVCoEdge coedge(tag);
        double t0 = 0.0, t1 = 0.0;
        QVPosition start, end;
        std::vector<QVPosition> points;
        if (CoEdgeParamRange(coedge, t0, t1, &start, &end)) {
            points.push_back(start);
            for (int k = 1; k < kGuardPieces; ++k)
                points.push_back(CoEdgePositionAtParam(coedge, t0 + (t1 - t0) * k / kGuardPieces));
            points.push_back(end);
        } else {
            points = {GetCoEdgeStartPos(coedge), GetCoEdgeEndPos(coedge)};
        }
        for (const QVPosition& p : points)
            if (face.GetDistanceTo(p) > tolerance) return 0;
    }
    return 1;
}

// The coedges of the loop in loop order, at most as many as the loop lists.
std::vector<int> LoopOrder(const QVLoop& loop) {
    QVTagList listed;
    if (loop.GetTag() == 0 || loop.GetCoEdges(listed) == 0) return {};
    std::vector<int> order;
    const QVCoEdge first = loop.GetFirstCoEdge();
    QVCoEdge c = first;
    for (int i = 0; i < listed.GetCount() && c.GetTag(); ++i) {
        order.push_back(c.GetTag());
        c = c.GetNext();
        if (c.GetTag() == first.GetTag()) break;
    }
    return order;
}

// One stretch of a rebuilt loop: a coedge kept as it is, or a run of short coedges.
struct Stretch {
    std::vector<int> coedges;
    double length = 0.0;
    bool run = false;
    bool keepOwn = false;
};

// Each curve the sheet builder takes starts at its corner.
void AddOwnCurves(const std::vector<int>& coedges, std::vector<int>& curves, std::vector<QVPosition>& corners) {
    for (const int tag : coedges) {
        const QVCoEdge coedge(tag);
        QVCurve curve;
        TqvTurnProfileGenerator::MakeTrimmedCoEdgeCurve(coedge, curve);
        curves.push_back(curve.GetTag());
        corners.push_back(GetCoEdgeStartPos(coedge));
    }
}

// The bridge stored under the coedge; a bridge it replaces is deleted once no coedge of the loop
// has it any more.
void StoreBridge(const QVTagList& coedges, int coedge, int curve, TqvTurnProfileGenerator::BridgeMap& bridges) {
    int old = 0;
    const int had = bridges.Lookup(coedge, old);
    bridges.SetAt(coedge, curve);
    if (!had || old == curve) return;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        int other = 0;
        if (bridges.Lookup(coedges[i], other) && other == old) return;
    }
    QVCurve spare(old);
    DeleteCurveEntity(spare);
}

}  // namespace

int TqvTurnProfileGenerator::ClassifyCornerTurn(const QVCoEdge& a, const QVCoEdge& b, const QVVector& d) {
    const QVVector turn = QVVector(a.GetEndTangent()) * QVVector(b.GetStartTangent());
    const int along = parallel(QVVector(normalise(turn)), d);
    return along == 1 ? 1 : along == -1 ? 3 : 2;
}

void TqvTurnProfileGenerator::ClassifyLoopCorners(const QVTagList& coedges, const QVUnitVector& normal,
                                                  LoopCornerMap& corners) {
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge c(coedges[i]);
        if (c.GetTag() == 0) continue;
        LoopCorner corner;
        corner.startKind = ClassifyCornerTurn(CoEdgePrevious(c), c, QVVector(normal));
        corner.endKind = ClassifyCornerTurn(c, c.GetNext(), QVVector(normal));
        corner.start = GetCoEdgeStartPos(c);
        corner.end = GetCoEdgeEndPos(c);
        corners[c.GetTag()] = corner;
    }
}

void TqvTurnProfileGenerator::FindTwoEdgeNotches(const QVTagList& coedges, const LoopCornerMap& corners,
                                                 BridgeMap& bridges) const {
    double width = m_shortEdgeLength;
    if (0.15 * m_modelUnit - 1e-8 > m_shortEdgeLength) width = 0.15 * m_modelUnit;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge c(coedges[i]);
        int bridge = 0;
        if (c.GetTag() == 0 || bridges.Lookup(c.GetTag(), bridge)) continue;
        const auto rc = corners.find(c.GetTag());
        if (rc == corners.end()) continue;
        const LoopCorner& cc = rc->second;
        if (cc.startKind == cc.endKind || cc.startKind == 2 || cc.endKind == 2) continue;
        const QVCoEdge p = CoEdgePrevious(c), n = c.GetNext();
        const auto rp = corners.find(p.GetTag()), rn = corners.find(n.GetTag());
        if (rp == corners.end() || rn == corners.end()) continue;
        QVCoEdge from, to;
        QVPosition a, b;
        if (cc.endKind == 1) {
            if (rp->second.startKind != 1) continue;
            from = p;
            to = c;
            a = rp->second.start;
            b = cc.end;
        } else {
            if (rn->second.endKind != 1) continue;
            from = c;
            to = n;
            a = cc.start;
            b = rn->second.end;
        }
        if (a.distance(b) > width + 1e-8) continue;
        const QVCurve curve = FitCurveThroughPoints({a, b}, 0);
        if (curve.GetTag() == 0) continue;
        for (const QVCoEdge& e : {from, to}) StoreBridge(coedges, e.GetTag(), curve.GetTag(), bridges);
    }
}

void TqvTurnProfileGenerator::FindThreeEdgeNotches(const QVTagList& coedges, const LoopCornerMap& corners,
                                                   BridgeMap& bridges) const {
    double width = m_shortEdgeLength - 0.1 * m_modelUnit;
    if (0.15 * m_modelUnit - 1e-8 > m_shortEdgeLength) width = 0.15 * m_modelUnit;
    for (int i = 0; i < coedges.GetCount(); ++i) {
        const QVCoEdge c(coedges[i]);
        int bridge = 0;
        if (c.GetTag() == 0 || bridges.Lookup(c.GetTag(), bridge)) continue;
        const auto rc = corners.find(c.GetTag());
        if (rc == corners.end() || rc->second.startKind != 3 || rc->second.endKind != 3) continue;
        const QVCoEdge p = CoEdgePrevious(c), n = c.GetNext();
        if (bridges.Lookup(p.GetTag(), bridge) || bridges.Lookup(n.GetTag(), bridge)) continue;
        if (EdgeLength(c) > width + 1e-8) continue;
        const auto rp = corners.find(p.GetTag()), rn = corners.find(n.GetTag());
        if (rp == corners.end() || rn == corners.end()) continue;
        const QVPosition a = rp->second.start, b = rn->second.end;
        if (a.distance(b) > width + 1e-8) continue;
        const QVCurve curve = FitCurveThroughPoints({a, b}, 0);
        if (curve.GetTag() == 0) continue;
        for (const QVCoEdge& e : {p, c, n}) StoreBridge(coedges, e.GetTag(), curve.GetTag(), bridges);
    }
}

int TqvTurnProfileGenerator::BridgeSmallNotches(QVBody& sheet) const {
    const QVFace face = sheet.GetTag() ? sheet.GetFirstFace() : QVFace();
    if (face.GetTag() == 0) return 0;
    const QVLoop outer = face.GetOuterLoop();
    if (outer.GetTag() == 0) return 0;
    // The rebuild keeps the first face alone: the other faces of a sheet would be lost.
    if (sheet.GetNumFaces() != 1) return 1;
    const QVUnitVector normal = face.GetPlaneNormal();
    const std::vector<int> order = LoopOrder(outer);
    if (order.size() < 2) return 1;
    QVTagList coedges;
    for (const int tag : order) coedges.push(tag);
    LoopCornerMap corners;
    ClassifyLoopCorners(coedges, normal, corners);
    BridgeMap bridges;
    FindTwoEdgeNotches(coedges, corners, bridges);
    FindThreeEdgeNotches(coedges, corners, bridges);
    if (bridges.GetCount() == 0) return 1;
    std::vector<int> bridged;
    std::vector<int> curves;
    std::vector<QVPosition> starts;
    for (const int tag : order) {
        int bridge = 0;
        if (bridges.Lookup(tag, bridge)) {
            bridged.push_back(tag);
            if (std::find(curves.begin(), curves.end(), bridge) == curves.end()) {
                curves.push_back(bridge);
                starts.push_back(GetCurveStartPos(QVCurve(bridge)));
            }
        } else {
            AddOwnCurves({tag}, curves, starts);
        }
    }
    QVBody rebuilt = SheetOfCurves(curves, starts, normal);
    if (rebuilt.GetTag() == 0) return 0;
    if (!SheetHoldsCoEdges(rebuilt, bridged, 0.001 * m_modelUnit)) {
        DeleteQuietly(rebuilt);
        return 0;
    }
    DeleteQuietly(sheet);
    sheet = rebuilt;
    RemoveBodyRedundantTopology(sheet);
    return 1;
}

QVBody TqvTurnProfileGenerator::MakeSheetMergingShortEdges(const QVLoop& loop, const QVUnitVector& normal) const {
    const std::vector<int> order = LoopOrder(loop);
    if (order.empty()) return QVBody();
    // The walk starts after the first coedge longer than shortEdgeLength past the loop's first.
    std::size_t s = 0;
    for (std::size_t i = 1; i < order.size() && s == 0; ++i)
        if (EdgeLength(QVCoEdge(order[i])) > m_shortEdgeLength + 1e-8) s = i;
    if (s == 0) return QVBody();
    std::vector<Stretch> stretches;
    Stretch run;
    run.run = true;
    for (std::size_t k = 1; k <= order.size(); ++k) {
        const int tag = order[(s + k) % order.size()];
        const double length = EdgeLength(QVCoEdge(tag));
        if (length < m_shortEdgeLength - 1e-8) {
            run.coedges.push_back(tag);
            run.length += length;
            continue;
        }
        if (!run.coedges.empty()) stretches.push_back(run);
        run.coedges.clear();
        run.length = 0.0;
        stretches.push_back({{tag}, 0.0, false, false});
    }
    const double dropLimit = m_shortEdgeLength / 30.0;
    const double tolerance = 0.001 * m_modelUnit;
    // A run whose curve leaves a point of it outside the rebuilt region keeps its own edges in the
    // next rebuild; each rebuild keeps at least one more run, so the runs bound the rebuilds.
    for (;;) {
        std::vector<int> curves;
        std::vector<QVPosition> corners;
        for (Stretch& st : stretches) {
            if (!st.run || st.keepOwn) {
                AddOwnCurves(st.coedges, curves, corners);
                continue;
            }
            const QVPosition start = GetCoEdgeStartPos(QVCoEdge(st.coedges.front()));
            const QVPosition end = GetCoEdgeEndPos(QVCoEdge(st.coedges.back()));
            QVCurve curve;
            if (st.length > dropLimit - 1e-8) {
                QVTagList chain;
                for (const int tag : st.coedges) chain.push(tag);
                curve = FitCurveToCoEdgeChain(chain);
            } else if (start.distance(end) > 1e-8) {
                // A run too short for a curve of its own: the straight line across it.
                curve = FitCurveThroughPoints({start, end}, 0);
            } else {
                continue;  // a run that closes on itself within 1e-8: its neighbours meet there
            }
            if (curve.GetTag() == 0) {
                st.keepOwn = true;
                AddOwnCurves(st.coedges, curves, corners);
                continue;
            }
            curves.push_back(curve.GetTag());
            corners.push_back(start);
        }
        QVBody sheet = SheetOfCurves(curves, corners, normal);
        if (sheet.GetTag() == 0) return QVBody();
        int failed = 0;
        for (Stretch& st : stretches)
            if (st.run && !st.keepOwn && !SheetHoldsCoEdges(sheet, st.coedges, tolerance)) {
                st.keepOwn = true;
                ++failed;
            }
        if (failed == 0) {
            RemoveBodyRedundantTopology(sheet);
            return sheet;
        }
        DeleteQuietly(sheet);
    }
}

int TqvTurnProfileGenerator::CleanRegionSheet(QVBody& sheet) const {
    if (sheet.GetTag() == 0) return 0;
    BridgeSmallNotches(sheet);
    const QVFace face = sheet.GetFirstFace();
    const QVLoop outer = face.GetTag() ? face.GetOuterLoop() : QVLoop();
    if (outer.GetTag() && sheet.GetNumFaces() == 1) {
        const std::vector<int> order = LoopOrder(outer);
        const bool hasShort = std::any_of(order.begin() + (order.empty() ? 0 : 1), order.end(), [&](int tag) {
            return EdgeLength(QVCoEdge(tag)) < m_shortEdgeLength - 1e-8;
        });
        if (hasShort) {
            QVBody rebuilt = MakeSheetMergingShortEdges(outer, face.GetPlaneNormal());
            if (rebuilt.GetTag()) {
                DeleteQuietly(sheet);
                sheet = rebuilt;
            }
        }
    }
    RemoveBodyRedundantTopology(sheet);
    return 1;
}
