// Profile face re-mapping, stacked slot merging and the merge of an island's outline into its
// pocket: the passes that build a new bottom profile sheet for a feature from two outlines and
// carry the old sheets' face lists and edge-to-face maps over to it.
#include <unordered_set>

#include "MIL/para/MDL/MILCurve.h"
#include "MIL/para/MDL/QVEdge.h"
#include "featuremodel/CMfgShape.h"
#include "grouping/CMfgFeatureGrouper.h"
#include "grouping/GrouperSupport.h"
#include "modelutil/FaceInsidePoints.h"
#include "parameterizers/CMfgMillingFeatureParameterizer.h"

namespace gs = groupingsupport;

namespace {

// Chains behind a feature are followed this far at most.
constexpr int kMaxStackChain = 100000;

std::vector<int> SheetEdges(int sheet) {
    std::vector<int> edges;
    if (sheet == 0) return edges;
    QVTagList tags;
    QVBody(sheet).GetAllEdges(tags);
    for (int i = 0; i < tags.num_entry(); ++i) edges.push_back(tags[i]);
    return edges;
}

// The members of the chain that starts at f: f, its next feature, and so on (each once).
std::vector<CMfgFeature*> StackChain(CMfgFeature* f) {
    std::vector<CMfgFeature*> chain;
    std::unordered_set<CMfgFeature*> seen;
    for (CMfgFeature* x = f; x && seen.insert(x).second && static_cast<int>(chain.size()) < kMaxStackChain;) {
        chain.push_back(x);
        CMfgFeature* next = nullptr;
        x->GetNextFeature(next);
        x = next;
    }
    return chain;
}

int IsBlind(CMfgFeature* f) {
    CMfgMillingFeature* m = gs::AsMilling(f);
    return m && m->GetEndType() == 1 ? 1 : 0;
}

int UnitDirectionOf(CMfgFeature* f, QVUnitVector& d) {
    double v[3] = {0, 0, 0};
    if (!f || !f->GetDirection(v)) return 0;
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l <= QV_RESNOR) return 0;
    d = QVUnitVector(v[0] / l, v[1] / l, v[2] / l);
    return 1;
}

// 1 when the projection of an inner point of face `other` on the plane of the planar face lies
// outside that face (the two outlines do not overlap there).
int ProjectsOffFace(int face, int other) {
    QVUnitVector n;
    if (!gs::PlaneNormalOf(face, n)) return 0;
    const QVPosition b = gs::InnerPointOf(face);
    const QVPosition q = gs::OnPlane(gs::InnerPointOf(other), b, n);
    return IsPointOnFace(QVFace(face), q, 0) ? 0 : 1;
}

// 1 unless the unit vector from a point inside the planar face a to the projection of a point
// inside face b on a's normal line points along that normal.
int NotAlongNormal(int a, int b) {
    QVUnitVector m;
    if (!gs::PlaneNormalOf(a, m)) return 0;
    const MILResult<QVPosition> pa = GetPointInsideFace(MILFace(a));
    const MILResult<QVPosition> pb = GetPointInsideFace(MILFace(b));
    const QVPosition p = pa.GetStatus() == MIL_OK ? pa.GetValue() : gs::InnerPointOf(a);
    const QVPosition q0 = pb.GetStatus() == MIL_OK ? pb.GetValue() : gs::InnerPointOf(b);
    const QVPosition q = gs::OnLine(q0, p, m);
    const QVVector u = normalise(q - p);
    const double d = u % QVVector(m);
    return d > 1.0 - QV_RESABS && d < 1.0 + QV_RESABS ? 0 : 1;
}

// Both sheets swept a unit length along n and united; the face of the union facing against n made
// into a new sheet (in the first sheet's partition) and moved into the plane through b normal to n.
// 0 when the union fails or has no such face; the swept bodies are always deleted.
//
// A sweep lies in its sheet's partition, and the two sheets may come from different partitions: the
// family mappers make their features' sheets from faces of the manager's working copy, outside the
// run's working partition, while features mapped again during the run (the boss pocket pass's local
// recognition on a copy of the reference body) get theirs inside it. The kernel unites bodies of one
// partition only, so the second sweep joins the first's partition before the union.
int UnitedFloorSheet(int first, int second, const QVUnitVector& n, const QVPosition& b, int moveAlways) {
    QVBody a, c;
    if (!QVBody(first).SweepWithTaper(QVVector(n), 0.0, a) || a.IsNull()) return 0;
    if (!QVBody(second).SweepWithTaper(QVVector(n), 0.0, c) || c.IsNull()) {
        a.DeleteBody();
        return 0;
    }
    const int united = c.MoveIntoPartitionOf(a) && a.Unite(c);
    if (!c.IsNull()) c.DeleteBody();
    if (!united || a.IsNull()) {
        if (!a.IsNull()) a.DeleteBody();
        return 0;
    }
    const int face = gs::FaceFacing(a, n, -1);
    QVBody sheet;
    QVPosition t;
    if (face != 0) {
        sheet = CreateFaceSheetBody(QVFace(face));
        t = gs::InnerPointOf(face);
    }
    a.DeleteBody();
    if (sheet.IsNull()) return 0;
    const QVVector move = b - gs::OnLine(t, b, n);
    if (moveAlways || move.len() > QV_RESABS) gs::MoveBody(sheet, move);
    return sheet.GetTag();
}

AQVOrderedMap<int, int> SheetMap(CMfgFeatureGrouper& g, int sheet, const AQVList<int>& faces) {
    AQVOrderedMap<int, int> map;
    g.MapSheetEdgesToFaces(sheet, faces, map);
    return map;
}

void ReplaceShape(CMfgMillingFeature* x, int sheet, int top) {
    const int face = gs::FirstFaceOf(sheet);
    if (face == 0) return;
    CMfgShape* shape = nullptr;
    CMfgMillingFeatureParameterizer().CreateMfgShapeFromFace(QVFace(face), shape);
    if (top) {
        delete x->GetTopShape();
        x->SetTopShape(shape);
    } else {
        delete x->GetBottomShape();
        x->SetBottomShape(shape);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Profile face re-mapping.
// ---------------------------------------------------------------------------------------------

void CMfgFeatureGrouper::MapSheetEdgesToFaces(int sheet, const AQVList<int>& faces, AQVOrderedMap<int, int>& map) {
    const int first = gs::FirstFaceOf(sheet);
    QVUnitVector n;
    if (first == 0 || !gs::PlaneNormalOf(first, n)) return;
    const QVPosition P = gs::InnerPointOf(first);
    for (int E : SheetEdges(sheet)) {
        const QVPosition m = QVEdge(E).GetMidPos();
        const QVCurve curve = GetCurveOfEdge(QVEdge(E));
        for (int i = 0; i < faces.GetCount(); ++i) {
            const int F = faces[i];
            if (IsPointOnFace(QVFace(F), m, 0)) {
                map[E] = F;
                break;
            }
            // A wall standing on the edge whose boundary misses the midpoint still carries it when
            // its inner point, dropped onto the sheet's plane, lies on the edge's curve.
            const QVPosition q = gs::OnPlane(gs::InnerPointOf(F), P, n);
            if (!curve.IsNull() && curve.IsPointOnCurve(q).GetValue() == 1) {
                map[E] = F;
                break;
            }
        }
    }
}

void CMfgFeatureGrouper::CollectMappedFaces(int sheet, AQVList<int>& faces, const AQVOrderedMap<int, int>& map) {
    const int first = gs::FirstFaceOf(sheet);
    QVUnitVector n;
    if (first == 0 || !gs::PlaneNormalOf(first, n)) return;
    const QVPosition P = gs::InnerPointOf(first);
    const std::vector<int> edges = SheetEdges(sheet);
    AQVOrderedMap<int, int>::POSITION pos = map.GetStartPosition();
    while (pos) {
        int E = 0, F = 0;
        map.GetNextAssoc(pos, E, F);
        const QVPosition p = gs::OnPlane(QVEdge(E).GetMidPos(), P, n);
        for (int e : edges) {
            if (!QVEdge(e).IsOnEdge(p)) continue;
            int face = 0;
            if (map.Lookup(E, face) && face != 0) faces.AddUnique(face);
            break;
        }
    }
}

int CMfgFeatureGrouper::RemapProfileFaces(CMfgFeature* X, CMfgFeature* Y, int sheet, int useSsf) {
    CMfgMillingFeature* x = gs::AsMilling(X);
    CMfgMillingFeature* y = gs::AsMilling(Y);
    if (!x || !y) return 0;
    const int BX = x->GetBottomProfileSheet(), BY = y->GetBottomProfileSheet();
    if (BX == 0 || BY == 0) return 0;

    AQVOrderedMap<int, int> sides;
    MapSheetEdgesToFaces(BX, gs::Ssf(x), sides);
    MapSheetEdgesToFaces(BY, gs::Ssf(y), sides);
    AQVList<int> ssf;
    CollectMappedFaces(sheet, ssf, sides);
    x->SetSSFs(ssf);

    AQVOrderedMap<int, int> profile;
    MapSheetEdgesToFaces(BX, gs::SheetFaces(x), profile);
    MapSheetEdgesToFaces(BY, gs::SheetFaces(y), profile);
    AQVList<int> sheetFaces;
    CollectMappedFaces(sheet, sheetFaces, profile);
    x->SetProfileSheetFaces(sheetFaces);

    const AQVList<int> yVsf = gs::Vsf(y);
    if (gs::Sef(x).GetCount() == 0 && yVsf.GetCount() > 0) {
        AQVOrderedMap<int, int> vertical;
        MapSheetEdgesToFaces(BY, yVsf, vertical);
        AQVList<int> T;
        CollectMappedFaces(sheet, T, vertical);
        if (useSsf)
            x->SetSSFs(gs::UnionOf(gs::Ssf(x), T));
        else
            x->SetCSFs(gs::UnionOf(gs::Csf(x), T));
    }
    return 1;
}

int CMfgFeatureGrouper::ReplaceProfiles(CMfgFeature* X, int sheet) {
    CMfgMillingFeature* x = gs::AsMilling(X);
    if (!x || sheet == 0) return 0;
    const int oldBottom = x->GetBottomProfileSheet();
    if (oldBottom == 0) return 0;

    ReplaceShape(x, sheet, 0);
    x->SetBottomProfileSheet(sheet);
    x->SetBottomEdgeFaceMap(SheetMap(*this, sheet, gs::SheetFaces(x)));
    if (oldBottom != sheet) gs::DeleteSheet(oldBottom);

    const int oldTop = x->GetTopProfileSheet();
    if (oldTop == 0) return 0;
    const int first = gs::FirstFaceOf(sheet);
    QVUnitVector n;
    if (first == 0 || !gs::PlaneNormalOf(first, n)) return 0;
    const QVPosition p = gs::InnerPointOf(first);
    const QVPosition t = gs::InnerPointOf(gs::FirstFaceOf(oldTop));
    QVBody top = QVBody(sheet).Copy();
    if (top.IsNull()) return 0;
    gs::MoveBody(top, gs::OnLine(t, p, n) - p);
    ReplaceShape(x, top.GetTag(), 1);
    x->SetTopProfileSheet(top.GetTag());
    x->SetTopEdgeFaceMap(SheetMap(*this, top.GetTag(), gs::SheetFaces(x)));
    gs::DeleteSheet(oldTop);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Stacked slot merging.
// ---------------------------------------------------------------------------------------------

void CMfgFeatureGrouper::MergeStackedSlots(CMfgPtrList& features) {
    for (CMfgFeature* F : gs::Items(features)) {
        if (F->GetType() != 6) continue;
        CMfgPtrList visited;
        CollectStackedSlots(F, visited);
    }
}

void CMfgFeatureGrouper::CollectStackedSlots(CMfgFeature* F, CMfgPtrList& visited) {
    const std::vector<CMfgFeature*> children = gs::ChildrenOf(F);
    if (children.empty()) return;
    visited.AddTail(F);
    for (CMfgFeature* K : children) {
        if (visited.Find(K) || K->GetType() != 6 || !HaveAlignedBlindMembers(F, K)) continue;
        // Deeper pairs merge first.
        CollectStackedSlots(K, visited);
        MergeSlotPair(F, K);
    }
}

int CMfgFeatureGrouper::HaveAlignedBlindMembers(CMfgFeature* F, CMfgFeature* K) {
    if (gs::KindOf(F) != 6 || gs::KindOf(K) != 6) return 0;
    for (CMfgFeature* X : StackChain(F)) {
        QVUnitVector dX;
        if (!IsBlind(X) || !UnitDirectionOf(X, dX)) continue;
        for (CMfgFeature* Y : StackChain(K)) {
            QVUnitVector dY;
            if (!IsBlind(Y) || !UnitDirectionOf(Y, dY)) continue;
            const double d = QVVector(dX) % QVVector(dY);
            if (d > 1.0 - QV_RESABS && d < 1.0 + QV_RESABS) return 1;
        }
    }
    return 0;
}

void CMfgFeatureGrouper::MergeSlotPair(CMfgFeature* F, CMfgFeature* K) {
    for (CMfgFeature* X : StackChain(F)) {
        if (!IsBlind(X)) continue;
        for (CMfgFeature* Y : StackChain(K))
            if (IsBlind(Y)) MergeSlotProfiles(X, Y);
    }
}

int CMfgFeatureGrouper::CanStackSlots(CMfgFeature* X, CMfgFeature* Y) {
    CMfgMillingFeature* x = gs::AsMilling(X);
    CMfgMillingFeature* y = gs::AsMilling(Y);
    if (!x || !y) return 0;
    const int BX = gs::FirstFaceOf(x->GetBottomProfileSheet());
    const int TY = gs::FirstFaceOf(y->GetTopProfileSheet());
    if (!gs::IsPlaneFace(BX) || !gs::IsPlaneFace(TY)) return 0;
    if (!ProjectsOffFace(BX, TY)) return 0;
    const AQVList<int> cx = gs::Cef(x), cy = gs::Cef(y);
    if (cx.GetCount() == 0 || cy.GetCount() == 0 || !gs::IsPlaneFace(cx[0]) || !gs::IsPlaneFace(cy[0])) return 0;
    return NotAlongNormal(cx[0], cy[0]);
}

int CMfgFeatureGrouper::MergeSlotProfiles(CMfgFeature* X, CMfgFeature* Y) {
    CMfgMillingFeature* x = gs::AsMilling(X);
    CMfgMillingFeature* y = gs::AsMilling(Y);
    if (!x || !y || x == y || x->GetSubType() != 0 || x->GetDraftType() != 1 || !CanStackSlots(X, Y)) return 0;
    const int BX = gs::FirstFaceOf(x->GetBottomProfileSheet());
    const int TY = gs::FirstFaceOf(y->GetTopProfileSheet());
    QVUnitVector nB, nT;
    if (!gs::PlaneNormalOf(BX, nB) || !gs::PlaneNormalOf(TY, nT) || !gs::EitherSenseParallel(nB, nT)) return 0;

    // Y's top outline brought down into X's floor plane.
    const QVPosition b = gs::InnerPointOf(BX);
    QVBody moved = QVBody(y->GetTopProfileSheet()).Copy();
    if (moved.IsNull()) return 0;
    gs::MoveBody(moved, b - gs::OnLine(gs::InnerPointOf(TY), b, nB));

    const int sheet = UnitedFloorSheet(x->GetBottomProfileSheet(), moved.GetTag(), nB, b, 1);
    moved.DeleteBody();
    if (sheet == 0) return 0;
    if (!RemapProfileFaces(X, Y, sheet, 0)) {
        gs::DeleteSheet(sheet);
        return 1;
    }
    // The walls that X's walls meet in Y move over to X.
    const AQVList<int> xCsf = gs::Csf(x), yCsf = gs::Csf(y);
    AQVList<int> W;
    for (int i = 0; i < xCsf.GetCount(); ++i) {
        QVTagList all;
        GetAdjacentFacesByLoop(QVFace(xCsf[i]), all, nullptr, nullptr);
        for (int j = 0; j < all.num_entry(); ++j)
            if (yCsf.Find(all[j])) W.AddUnique(all[j]);
    }
    if (gs::Without(W, xCsf).GetCount() > 0) {
        x->SetCSFs(gs::UnionOf(xCsf, W));
        y->SetCSFs(gs::Without(yCsf, W));
        y->SetVSFs(gs::UnionOf(gs::Vsf(y), W));
        x->SetProfileSheetFaces(gs::UnionOf(gs::SheetFaces(x), W));
    }
    if (!ReplaceProfiles(X, sheet) && x->GetBottomProfileSheet() != sheet) gs::DeleteSheet(sheet);
    CMfgMillingFeatureParameterizer parameterizer;
    parameterizer.SetOptions(m_pOptions);
    parameterizer.Recompute(X, 1);
    parameterizer.Recompute(X, 0);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// An island's outline merged into its pocket's.
// ---------------------------------------------------------------------------------------------

int CMfgFeatureGrouper::CanMergeIslandProfile(CMfgFeature* P, CMfgFeature* S) {
    CMfgMillingFeature* p = gs::AsMilling(P);
    CMfgMillingFeature* s = gs::AsMilling(S);
    if (!p || !s) return 0;
    const int BP = gs::FirstFaceOf(p->GetBottomProfileSheet());
    const int BS = gs::FirstFaceOf(s->GetBottomProfileSheet());
    if (!gs::IsPlaneFace(BP) || !gs::IsPlaneFace(BS) || !ProjectsOffFace(BP, BS)) return 0;
    const AQVList<int> cef = gs::Cef(p), sef = gs::Sef(s);
    if (cef.GetCount() == 0 || sef.GetCount() == 0) return 0;
    for (int i = 0; i < sef.GetCount(); ++i)
        if (cef.Find(sef[i])) return 1;
    if (!gs::IsPlaneFace(cef[0]) || !gs::IsPlaneFace(sef[0])) return 0;
    return NotAlongNormal(cef[0], sef[0]);
}

int CMfgFeatureGrouper::MergeProfileWithIsland(CMfgFeature* P, CMfgFeature* S) {
    CMfgMillingFeature* p = gs::AsMilling(P);
    CMfgMillingFeature* s = gs::AsMilling(S);
    if (!p || !s || p == s || p->GetSubType() != 0 || p->GetDraftType() != 1 || !CanMergeIslandProfile(P, S))
        return 0;
    const int BP = gs::FirstFaceOf(p->GetBottomProfileSheet());
    const int BS = gs::FirstFaceOf(s->GetBottomProfileSheet());
    QVUnitVector nP, nS;
    if (!gs::PlaneNormalOf(BP, nP) || !gs::PlaneNormalOf(BS, nS) || !gs::EitherSenseParallel(nP, nS)) return 0;
    const QVPosition b = gs::InnerPointOf(BP);
    const int sheet = UnitedFloorSheet(p->GetBottomProfileSheet(), s->GetBottomProfileSheet(), nP, b, 0);
    if (sheet == 0) return 0;
    if (!RemapProfileFaces(P, S, sheet, 1)) {
        gs::DeleteSheet(sheet);
        return 1;
    }
    if (!ReplaceProfiles(P, sheet) && p->GetBottomProfileSheet() != sheet) gs::DeleteSheet(sheet);
    CMfgMillingFeatureParameterizer parameterizer;
    parameterizer.SetOptions(m_pOptions);
    parameterizer.Recompute(P, 1);
    parameterizer.Recompute(P, 0);
    return 1;
}
