// The preparation and finishing steps of the groove recognizer: an edge element for every profile
// edge, kept under the part face beside it and shared by the edges beside one face; the element
// lists of result features; and the face tests of the mill-turn run.
#include <cmath>

#include "MIL/para/MDL/CurveEdgeQueries.h"
#include "MIL/para/MDL/QVLoop.h"
#include "geometry/QVTolerance.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/TqvEdgeElement.h"
#include "millturn/grooves/recognizer/AaqvGrooveRecogniser.h"
#include "modelutil/FaceSurfaceParams.h"
#include "modelutil/TopologyAccessors.h"
#include "turning/geometry/TurnAxisGeometry.h"

namespace {

// The part face across the profile edge: the part face linked to the working face there, or that
// face itself when it carries no link.
QVFace ModelFaceOf(const AaqvEdge* edge) {
    const QVFace linked = edge->GetLinkedPartFace();
    return linked.IsNull() ? edge->GetAdjacentFace() : linked;
}

}  // namespace

// Gives null for a missing edge or one without a coedge, so the result must be tested; otherwise
// the caller owns the new element. An element may also come back without a curve.
TqvEdgeElement* AaqvGrooveRecogniser::MakeEdgeElement(const AaqvEdge* edge) const {
    if (!edge || edge->GetCoEdge().IsNull()) return nullptr;
    const QVCoEdge coedge = edge->GetCoEdge();
    auto* element = new TqvEdgeElement;
    element->SetFace(ModelFaceOf(edge));
    element->SetStartPosition(coedge.GetStartPos().GetValue());
    element->SetEndPosition(coedge.GetEndPos().GetValue());
    const QVEdge modelEdge = coedge.GetEdge();
    const QVCurve curve = modelEdge.IsNull() ? QVCurve() : QVCurve(coedge.GetCurve());
    if (!curve.IsNull()) {
        // The copy runs the way the coedge runs.
        const int edgeAlongCurve = GetEdgeCurveOrientation(modelEdge);
        const int coedgeAlongEdge = coedge.GetSense().GetValue();
        // Two orientations combine here, edge against curve and coedge against edge. Equal flags
        // mean that the coedge follows the curve, since two reversals cancel out; with 1 and 0 it
        // runs against the curve, which must then be turned round.
        if ((edgeAlongCurve == 1) == (coedgeAlongEdge == 1)) {
            element->SetCurve(curve);
        } else {
            QVCurve reversed = curve.GetReversed();
            element->SetCurve(reversed);
            if (!reversed.IsNull()) reversed.DeleteCurve();
        }
    }
    return element;
}

int AaqvGrooveRecogniser::BuildEdgeElementMap() {
    if (!m_profile) return 0;
    // Vertices and edges alternate in the profile, with the edges at the odd positions.
    for (int i = 1; i < m_profile->GetEntityCount(); i += 2) {
        AaqvEntity* e = m_profile->GetEntity(i);
        if (!e || !e->IsKind(1)) continue;
        const auto* edge = static_cast<AaqvEdge*>(e);
        TqvEdgeElement* element = MakeEdgeElement(edge);
        if (!element) continue;
        const int key = element->GetFace().GetTag();
        TqvEdgeElement* old = nullptr;
        // The map holds one element for each face tag. When a second edge lies beside the same
        // face, its element replaces the earlier one, which is deleted here. This has to be over
        // before AttachEdgeElements hands the pointers out, or edges would keep a deleted element.
        if (m_elementsByFace.Lookup(key, old)) delete old;
        m_elementsByFace.SetAt(key, element);
    }
    return 1;
}

void AaqvGrooveRecogniser::AttachEdgeElements() {
    if (!m_profile) return;
    for (int i = 1; i < m_profile->GetEntityCount(); i += 2) {
        AaqvEntity* e = m_profile->GetEntity(i);
        if (!e || !e->IsKind(1)) continue;
        auto* edge = static_cast<AaqvEdge*>(e);
        // The edge names the part face it stands for; the region worker carries that face over to
        // the faces of the part the turned body was made from.
        const QVFace model = ModelFaceOf(edge);
        edge->SetModelFace(model);
        TqvEdgeElement* element = nullptr;
        // Edges with the same part face receive the same pointer, so an element must not be
        // deleted through one of them while others still use it.
        if (m_elementsByFace.Lookup(model.GetTag(), element)) edge->AddElement(element);
    }
}

void AaqvGrooveRecogniser::CollectFeatureEdgeElements(AaqvFeature* feature) const {
    if (!feature) return;
    AQVList<TqvEdgeElement*> list;
    // AddUnique keeps an element at its first place: with first element A, edges giving A and B,
    // and last element C, the list becomes A, B, C.
    if (feature->GetFirstElement()) list.AddUnique(feature->GetFirstElement());
    for (int i = 0; i < feature->GetEdgeCount(); ++i) {
        const AaqvEdge* edge = feature->GetEdge(i);
        if (!edge) continue;
        AQVList<TqvEdgeElement*> elements;
        edge->GetElements(elements);
        for (int k = 0; k < elements.GetCount(); ++k) list.AddUnique(elements[k]);
    }
    if (feature->GetLastElement()) list.AddUnique(feature->GetLastElement());
    feature->SetElementList(list);
}

int AaqvGrooveRecogniser::HasNoCoaxialRevolutionFace(const AQVList<int>& faces, const QVUnitVector& axis,
                                                     const QVPosition& point) {
    // One coaxial face is enough for a 0; an empty face list gives 1.
    for (int i = 0; i < faces.GetCount(); ++i) {
        int kind = 0, approximated = 0;
        QVPosition p;
        QVUnitVector d;
        double first = 0.0, second = 0.0;
        GetFaceSurfaceParamsEx(QVFace(faces[i]), kind, approximated, p, d, first, second);
        // Only these surface kinds have their axis compared, and the approximated flag plays no
        // part in the answer.
        if ((kind == 1 || kind == 2 || kind == 3 || kind == 6) && AreAxesCollinear(d, p, axis, point)) return 0;
    }
    return 1;
}

// Collects the outer-loop coedges of convexity 0 or 2, then looks across each one for a planar
// face with inner loops. The answer is 1 when the partner coedge belongs to one of those inner
// loops, not merely to the outline of the planar face.
int AaqvGrooveRecogniser::TouchesPlanarInnerLoop(const QVFace& face) {
    if (face.IsNull()) return 0;
    const QVLoop outer = face.GetOuterLoop();
    if (outer.IsNull()) return 0;
    QVTagList coedges, kept;
    outer.GetCoEdges(coedges);
    for (int i = 0; i < coedges.num_entry(); ++i) {
        const int convexity = QVCoEdge(coedges[i]).GetConvexity();
        if ((convexity == 0 || convexity == 2) && !kept.find(coedges[i])) kept.push(coedges[i]);
    }
    for (int i = 0; i < kept.num_entry(); ++i) {
        const QVCoEdge k(kept[i]);
        const QVFace across = k.GetAdjacentFace();
        if (across.IsNull() || IsFacePlanar(across).GetValue() != 1 || across.GetNumInnerLoops() == 0) continue;
        const QVCoEdge partner = k.GetPartner();
        QVTagList loops;
        GetFaceLoops(across, loops);
        const QVLoop acrossOuter = across.GetOuterLoop();
        for (int l = 0; l < loops.num_entry(); ++l) {
            if (loops[l] == acrossOuter.GetTag()) continue;
            QVTagList inner;
            QVLoop(loops[l]).GetCoEdges(inner);
            if (inner.find(partner.GetTag())) return 1;
        }
    }
    return 0;
}

QVFace& AaqvGrooveRecogniser::FindLargestFace(QVFace& out, const QVTagList& faces) {
    QVFace best;
    double largest = -1.0;
    for (int i = 0; i < faces.num_entry(); ++i) {
        const double area = QVFace(faces[i]).GetArea();
        // A later face must be larger by more than the tolerance, so among nearly equal areas the
        // first in the list stays. The start value of -1 lets a face of zero area win, and an
        // empty list yields a default-constructed face.
        if (area > largest + QV_RESABS) {
            largest = area;
            best = QVFace(faces[i]);
        }
    }
    out = best;
    return out;
}
