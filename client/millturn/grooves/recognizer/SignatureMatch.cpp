// One signature laid along one candidate chain from a start position on: the constraint walk of a
// named signature or the convexity walk of "Generic Groove", the groove built from the stretch it
// covers and the acceptance tests that decide whether the stretch becomes a groove.
#include <cmath>
#include <cstring>

#include "geometry/QVTolerance.h"
#include "millturn/grooves/AaqvConstraint.h"
#include "millturn/grooves/AaqvEntity.h"
#include "millturn/grooves/AaqvFeature.h"
#include "millturn/grooves/AaqvGrooveTemplates.h"
#include "millturn/grooves/AaqvProfilePlane.h"
#include "millturn/grooves/recognizer/AaqvGrooveRecogniser.h"
#include "millturn/grooves/recognizer/GrooveTests.h"

namespace {

bool NameIs(const char* name, const char* what) { return name && std::strcmp(name, what) == 0; }

bool IsContourName(const char* name) {
    return NameIs(name, "OD Contour Groove") || NameIs(name, "ID Contour Groove") ||
           NameIs(name, "RF Contour Groove") || NameIs(name, "LF Contour Groove");
}

bool IsBlendEdge(const AaqvEntity* e) {
    return e && e->IsKind(1) && static_cast<const AaqvEdge*>(e)->isCornerBlend;
}

// The number of chain entities that the generic convexity walk covers from s: > 0 a match, 0 no
// match here, -1 the whole scan stops.
int GenericWalk(const AaqvFeature* chain, int s, int total) {
    // The stretch is a convex vertex, one or more concave vertices and a closing vertex, with the
    // edges between them. With V0 convex, V2 and V4 concave and V6 not concave, c goes 1, 3, 5 and
    // then 7, covering entities 0 to 6.
    const AaqvConstraint convex(1), concave(0);
    const AaqvEntity* first = chain->GetEntity(s);
    if (!first || !first->Matches(&convex)) return 0;
    int c = 1, j = s;
    // A corner blend right behind the opening vertex belongs to the same corner, so the walk steps
    // over it and its far vertex.
    if (IsBlendEdge(chain->GetEntity(j + 1))) {
        j += 2;
        c += 2;
    }
    bool inner = false;
    while (j + 2 < total && chain->GetEntity(j + 2) && chain->GetEntity(j + 2)->Matches(&concave)) {
        j += 2;
        c += 2;
        inner = true;
    }
    c += 2;
    // The chain ran out before a closing vertex was found. A later start would run out in the same
    // way, so the whole scan ends.
    if (j + 2 >= total) return -1;
    if (!inner) return 0;
    if (j + 3 < total && IsBlendEdge(chain->GetEntity(j + 3))) c += 2;
    if (s + c - 2 >= total) return -1;
    return c;
}

// The number of chain entities that the named signature covers from s, as above.
int NamedWalk(const AaqvFeature* chain, const aaqv::AaqvSignature* signature, int s, int total) {
    const AQVList<AaqvConstraint*>& constraints = signature->GetConstraints();
    const int n = constraints.GetCount();
    const bool contour = IsContourName(signature->GetName());
    int c = 0;
    // Here i counts constraints and c counts chain entities; they drift apart by two for each
    // chamfer or fillet taken in.
    for (int i = 0; i < n; ++i, ++c) {
        const AaqvConstraint* constraint = constraints[i];
        if (!constraint) continue;
        AaqvVertexConstraint spare(0);
        // Contour signatures are looser at their two ends: the first and last vertex may match the
        // spare constraint instead of their own.
        const bool hasSpare = contour && constraint->GetType() == 1 && (i == 0 || i == n - 1);
        if (s + c >= total) return 0;
        AaqvEntity* e = chain->GetEntity(s + c);
        if (!e) return 0;
        if (constraint->GetType() == 6) {
            if (!e->IsKind(1)) return 0;
            // An edge constraint of type 6 carries a list of alternatives, and matching one of
            // them is enough.
            const auto& alternatives = static_cast<const AaqvEdgeRelaxedConstraint*>(constraint)->GetAlternatives();
            bool any = false;
            for (int k = 0; k < alternatives.GetCount() && !any; ++k) any = e->Matches(alternatives[k]) != 0;
            if (!any) return 0;
        } else if (!e->Matches(constraint) && !(hasSpare && e->Matches(&spare))) {
            return 0;
        }
        if (constraint->GetType() == 1) {
            if (!e->IsKind(2)) return -1;
            // A chamfer or fillet behind the vertex, of the constraint's convexity, is taken in.
            AaqvEntity* x = e->next;
            // The extra two skip the blend edge and its far vertex. With the vertex at s + 2 and a
            // blend at s + 3, the next constraint is tested at s + 5. After the last constraint
            // this can push the count past the chain's end, which the caller checks.
            if (x && chain->FindEntity(x, nullptr) && x->IsKind(1) && x->Matches(constraint)) c += 2;
        }
    }
    return c;
}

bool IsTangentRadiusName(const char* name) {
    return NameIs(name, "OD Tangent Radius Groove") || NameIs(name, "ID Tangent Radius Groove");
}

}  // namespace

// Returns the first accepted groove, owned by the caller, and writes start and end only then; on
// null both keep their values.
AaqvFeature* AaqvGrooveRecogniser::MatchSignatureAt(AaqvFeature* candidate, const aaqv::AaqvSignature* signature,
                                                    int& start, int& end) {
    if (!candidate || !signature) return nullptr;
    const bool generic = NameIs(signature->GetName(), "Generic Groove");
    const int n = generic ? 4 : signature->GetConstraints().GetCount();
    const int total = candidate->GetEntityCount();
    if (total < n) return nullptr;
    // Steps of two keep the walk on vertices, which needs an even start position.
    for (int s = start < 0 ? 0 : start; s < total - n + 1; s += 2) {
        int c = generic ? GenericWalk(candidate, s, total) : NamedWalk(candidate, signature, s, total);
        if (c < 0) return nullptr;
        if (c == 0) continue;
        if (s + c > total) continue;
        // A groove is never taken at an open end of the profile.
        AaqvEntity* firstEdge = candidate->GetEntity(s + 1);
        AaqvEntity* lastEdge = candidate->GetEntity(s + c - 2);
        // The links must reach one edge further on both sides, beyond the vertices that bound the
        // end edges.
        if (!firstEdge || !lastEdge || !firstEdge->IsKind(1) || !lastEdge->IsKind(1) || !firstEdge->prev ||
            !firstEdge->prev->prev || !lastEdge->next || !lastEdge->next->next)
            continue;
        int begin = s, first = 0;
        // A tangent radius groove of five entities loses one end pair. With s = 4, code 'G' on the
        // first edge leaves entities 6 to 8; otherwise 'C' on the second edge leaves 4 to 6.
        if (IsTangentRadiusName(signature->GetName()) && c == 5) {
            if (static_cast<AaqvEdge*>(firstEdge)->directionCode == 'G') {
                first = 2;
                begin = s + 2;
            } else if (candidate->GetEntity(s + 3) && candidate->GetEntity(s + 3)->IsKind(1) &&
                       static_cast<AaqvEdge*>(candidate->GetEntity(s + 3))->directionCode == 'C') {
                c -= 2;
            }
        }
        auto* groove = new AaqvFeature(signature->GetName());
        for (int k = s + first; k < s + c; ++k) groove->AddEntity(candidate->GetEntity(k), 0);
        groove->SetFeatureClass(0);
        int last = s + c - 1;
        groove->AssignWallIndices();
        if (!AcceptGroove(groove, candidate, generic ? 1 : 0)) {
            delete groove;
            continue;
        }
        if (std::fabs(m_endBlendRatio) > QV_RESABS) {
            int trimmedFirst = 0, trimmedLast = 0;
            double ratio = m_endBlendRatio;
            groove->TrimOversizedEndBlends(trimmedFirst, trimmedLast, ratio);
            // The reported range follows the trimming: a groove on entities 4 to 10 that loses
            // both end blends is reported as 6 to 8.
            if (trimmedLast) last -= 2;
            if (trimmedFirst) begin += 2;
        }
        start = begin;
        end = last;
        return groove;
    }
    return nullptr;
}

int AaqvGrooveRecogniser::AcceptGroove(AaqvFeature* groove, AaqvFeature* candidate, int generic) {
    int reject = 0;
    if (generic) {
        const int endSide = aaqv::GenericGrooveEndSide(groove, candidate);
        if (aaqv::IsGenericGrooveShapeRejected(groove, endSide)) reject = 1;
    }
    // The wall faces are tested only when a face map has been filled; with an empty map this
    // condition cannot reject.
    if (m_faceMap.GetCount() > 0 && !aaqv::CheckWallFacesMapped(groove, m_faceMap, m_regionFaces)) reject = 1;
    if (reject) return 0;
    aaqv::SetGrooveSideCode(groove);
    aaqv::SetGrooveReferenceIndex(groove, m_vGrooveSide);
    groove->ComputeOpeningDirection();
    QVPosition closing;
    groove->ComputeClosingPoint(closing);
    // Every test runs; any reject drops the groove.
    int pass = CheckGrooveWidthLimit(groove);
    pass &= CheckInclinedWallAngles(groove);
    pass &= CheckVGrooveAngle(groove);
    pass &= CheckRadiusGrooveConvexity(groove);
    pass &= CheckDoveTailSymmetry(groove);
    pass &= CheckVirtualInclinedWalls(groove);
    if (!pass) return 0;
    aaqv::RecordBoundaryElements(groove);
    return 1;
}
